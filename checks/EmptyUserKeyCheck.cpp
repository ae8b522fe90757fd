// Trees of the loaded user hives that hold no value at all, each reported
// once, at its top: deleting it leaves no empty parent for the next scan.
// Keys that stay (empty by design, StructuralUserKeys.cpp; with security of
// their own, registry/KeySecurity.h; ignored; volatile) and keys the walk
// cannot enter are not empty trees, and neither is any key above them.
#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/DefaultProfileKeys.h"
#include "checks/KeyTreeWalk.h"
#include "checks/StructuralUserKeys.h"
#include "registry/KeyNature.h"
#include "registry/KeySecurity.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

class EmptyTreeReport : public KeyTreeWalk::LeafHandler {
public:
    // The account whose hive is walked now.
    void SetAccount(const std::wstring& name) {
        account = name;
        open.clear();
    }

    void OnLeaf(const KeyTreeWalk::Leaf& leaf) override {
        if (IsHiveRoot(leaf.path)) return;
        const bool empty = leaf.valueCount == 0 && !Stays(leaf);
        AddToParent(leaf.path, empty);
    }

    void OnBranchDone(const KeyTreeWalk::Leaf& branch) override {
        Frame frame;
        if (!open.empty() && open.back().pathLength == branch.path.size()) {
            frame = std::move(open.back());
            open.pop_back();
        }
        if (IsHiveRoot(branch.path)) {
            Report(frame.tops);  // a hive's root cannot be deleted
            return;
        }
        const bool empty = frame.empty && branch.listedWhole && branch.valueCount == 0 && !Stays(branch);
        // Only the tree's top is reported: the tops found below it go with it.
        if (!empty) Report(frame.tops);
        AddToParent(branch.path, empty);
    }

    void OnPassedOver(const std::wstring& path) override {
        if (!IsHiveRoot(path)) AddToParent(path, false);
    }

private:
    // A key whose subkeys are being walked: whether all of them so far are
    // empty trees, and their tops, which wait for this key's own verdict. The
    // frames are the walk's current key and the keys above it, so the length
    // of the path tells which one a frame is.
    struct Frame {
        size_t pathLength = 0;
        bool empty = true;
        std::vector<std::wstring> tops;
    };

    bool IsHiveRoot(const std::wstring& path) const { return path.size() <= account.size(); }

    Frame& ParentFrame(const std::wstring& path) {
        const size_t parentLength = path.rfind(L'\\');
        if (open.empty() || open.back().pathLength != parentLength) {
            open.emplace_back();
            open.back().pathLength = parentLength;
            // Below a hive's root every verdict is final at once.
            open.back().empty = parentLength > account.size();
        }
        return open.back();
    }

    void AddToParent(const std::wstring& path, bool emptyTree) {
        Frame& parent = ParentFrame(path);
        if (emptyTree && parent.empty) {
            parent.tops.push_back(path);
            return;
        }
        // The parent is no empty tree: what waited in it is reported now.
        if (parent.empty) {
            parent.empty = false;
            Report(parent.tops);
            parent.tops.clear();
        }
        if (emptyTree) Report({path});
    }

    void Report(const std::vector<std::wstring>& tops) {
        for (const std::wstring& path : tops)
            ReportFinding(App().emptyUserKeyResults, kGroupOther,
                          {0, HKEY_USERS, path, L"", L"", L"REGISTRY_ERROR_18", 1});
    }

    // leaf.path is "<account>\<path in the hive>".
    bool Stays(const KeyTreeWalk::Leaf& key) {
        if (IsKeptInHive(account, key.path.substr(account.size() + 1))) return true;
        if (IsIgnored(HKEY_USERS, key.path, L"", L"") || IsVolatileKey(key.key)) return true;
        return HasOwnSecurity(key);
    }

    bool HasOwnSecurity(const KeyTreeWalk::Leaf& leaf) {
        KeySecurity security;
        if (!security.Read(leaf.key)) return false;
        const std::wstring parent = leaf.path.substr(0, leaf.path.rfind(L'\\'));
        // Empty keys often share their parent (a folder of empty keys).
        if (parent != parentPath) {
            parentPath = parent;
            parentSecurity = KeySecurity();
            if (leaf.parent) parentSecurity.Read(leaf.parent);
        }
        return security.HasOwnEntries(parentSecurity);
    }

    std::wstring account;
    std::vector<Frame> open;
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
    EmptyTreeReport report;
    KeyTreeWalk walk(HKEY_USERS, report);
    CNtRegistry reg;
    const size_t count = accountNames.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        // A hive the user may not open (another account's) is counted, not passed over.
        if (!SelectStartKey(reg, HKEY_USERS, accountNames[i])) continue;
        report.SetAccount(accountNames[i]);
        if (!walk.Run(accountNames[i])) return;
        YieldScanThread();
    }
}
