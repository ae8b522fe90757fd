// Keys of the loaded user hives that hold neither values nor subkeys, except
// those that are empty by design (StructuralUserKeys.cpp).
#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/KeyTreeWalk.h"
#include "checks/StructuralUserKeys.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

std::vector<std::wstring> accountNames;

class EmptyLeafReport : public KeyTreeWalk::LeafHandler {
public:
    // The account whose hive is walked now.
    void SetAccount(const std::wstring& name) { account = name; }

    void OnLeaf(const KeyTreeWalk::Leaf& leaf) override {
        if (leaf.valueCount != 0) return;
        // leaf.path is "<account>" or "<account>\<path in the hive>".
        if (leaf.path.size() > account.size() && IsInStructuralSubtree(account, leaf.path.substr(account.size() + 1)))
            return;
        ReportFinding(App().emptyUserKeyResults, kGroupOther,
                      {0, HKEY_USERS, leaf.path, L"", L"", L"REGISTRY_ERROR_18", 1});
    }

private:
    std::wstring account;
};

// The class hives of the local and network service accounts are left out.
bool IsServiceClassHive(const std::wstring& name) {
    return lstrcmpiW(name.c_str(), L"S-1-5-19_Classes") == 0 || lstrcmpiW(name.c_str(), L"S-1-5-20_Classes") == 0;
}

void ListAccounts() {
    accountNames.clear();
    CNtRegistry reg;
    StringList names;
    if (reg.SetKey(HKEY_USERS, L"", false)) reg.EnumSubKeys(names);
    for (const std::wstring& name : names)
        if (!IsServiceClassHive(name)) accountNames.push_back(name);
}

}  // namespace

void CheckEmptyUserKeys() {
    if (ScanStopRequested()) return;
    ListAccounts();
    EmptyLeafReport report;
    KeyTreeWalk walk(HKEY_USERS, report);
    CNtRegistry reg;
    const size_t count = accountNames.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        // A hive the user may not open (another account's, the system's) is counted, not passed over.
        if (!SelectStartKey(reg, HKEY_USERS, accountNames[i])) continue;
        report.SetAccount(accountNames[i]);
        if (!walk.Run(accountNames[i])) return;
        Sleep(0);
    }
}
