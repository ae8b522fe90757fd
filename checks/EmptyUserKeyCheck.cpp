// Keys of the loaded user hives that hold neither values nor subkeys.
#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/KeyTreeWalk.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

std::vector<std::wstring> accountNames;

class EmptyLeafReport : public KeyTreeWalk::LeafHandler {
public:
    void OnLeaf(const KeyTreeWalk::Leaf& leaf) override {
        if (leaf.valueCount == 0)
            ReportFinding(App().emptyUserKeyResults, kGroupOther,
                          {0, HKEY_USERS, leaf.path, L"", L"", L"REGISTRY_ERROR_18", 1});
    }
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
    const size_t count = accountNames.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        if (!walk.Run(accountNames[i])) return;
        Sleep(0);
    }
}
