// Keys of the loaded user hives that hold neither values nor subkeys, except
// those that are empty by design (StructuralUserKeys.cpp) or carry security
// of their own (registry/KeySecurity.h).
#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/DefaultProfileKeys.h"
#include "checks/KeyTreeWalk.h"
#include "checks/StructuralUserKeys.h"
#include "registry/KeySecurity.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

class EmptyLeafReport : public KeyTreeWalk::LeafHandler {
public:
    // The account whose hive is walked now.
    void SetAccount(const std::wstring& name) { account = name; }

    void OnLeaf(const KeyTreeWalk::Leaf& leaf) override {
        if (leaf.valueCount != 0) return;
        // leaf.path is "<account>" or "<account>\<path in the hive>"; a hive's root cannot be deleted.
        if (leaf.path.size() <= account.size()) return;
        if (IsInStructuralSubtree(account, leaf.path.substr(account.size() + 1))) return;
        if (HasOwnSecurity(leaf)) return;
        ReportFinding(App().emptyUserKeyResults, kGroupOther,
                      {0, HKEY_USERS, leaf.path, L"", L"", L"REGISTRY_ERROR_18", 1});
    }

private:
    bool HasOwnSecurity(const KeyTreeWalk::Leaf& leaf) {
        KeySecurity security;
        if (!security.Read(leaf.key)) return false;
        const std::wstring parent = leaf.path.substr(0, leaf.path.rfind(L'\\'));
        // Empty leaves often share their parent (a folder of empty keys).
        if (parent != parentPath) {
            parentPath = parent;
            parentSecurity = KeySecurity();
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_USERS, parent.c_str(), 0, READ_CONTROL, &key) == ERROR_SUCCESS) {
                parentSecurity.Read(key);
                RegCloseKey(key);
            }
        }
        return security.HasOwnEntries(parentSecurity);
    }

    std::wstring account;
    std::wstring parentPath;
    KeySecurity parentSecurity;
};

// The signed-in user's hives only: other people's profiles were not asked
// about, and the service accounts' and the system's hives, and .DEFAULT,
// belong to no user.
std::vector<std::wstring> ListAccounts() {
    std::vector<std::wstring> accountNames;
    CNtRegistry reg;
    StringList names;
    if (reg.SetKey(HKEY_USERS, L"", false)) reg.EnumSubKeys(names);
    for (const std::wstring& name : names)
        if (IsSignedInUserHive(name)) accountNames.push_back(name);
    return accountNames;
}

}  // namespace

void CheckEmptyUserKeys() {
    if (ScanStopRequested()) return;
    // What this machine gives new profiles, read afresh for each scan.
    ReadDefaultProfileKeys();
    const std::vector<std::wstring> accountNames = ListAccounts();
    EmptyLeafReport report;
    KeyTreeWalk walk(HKEY_USERS, report);
    CNtRegistry reg;
    const size_t count = accountNames.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        // A hive the user may not open (another account's) is counted, not passed over.
        if (!SelectStartKey(reg, HKEY_USERS, accountNames[i])) continue;
        report.SetAccount(accountNames[i]);
        if (!walk.Run(accountNames[i])) return;
        Sleep(0);
    }
}
