#include "repair/KeyDeletionGuard.h"

#include <vector>

#include "base/OwnedHandle.h"
#include "checks/StructuralUserKeys.h"
#include "registry/KeyEnumerator.h"
#include "registry/KeyNature.h"
#include "registry/KeySecurity.h"

namespace {

// Where a key lies in a user's hive: the account ("" for the current user's
// own hive) and the path below the hive's root.
class UserHivePlace {
public:
    UserHivePlace(HKEY root, const std::wstring& subKey) {
        if (root == HKEY_CURRENT_USER) {
            inUserHive = true;
            pathInHive = subKey;
        } else if (root == HKEY_USERS) {
            inUserHive = true;
            const size_t slash = subKey.find(L'\\');
            account = subKey.substr(0, slash);
            if (slash != std::wstring::npos) pathInHive = subKey.substr(slash + 1);
            // Another person's profile is not the signed-in user's to clean.
            otherAccount = IsUserAccountHive(account) && !IsSignedInUserHive(account);
        }
    }
    // path: below the key the place was made for ("" for that key itself).
    bool Protected(const std::wstring& below) const {
        if (!inUserHive) return false;
        if (otherAccount) return true;
        const std::wstring path = below.empty()        ? pathInHive
                                  : pathInHive.empty() ? below.substr(1)
                                                       : pathInHive + below;
        return IsKeptInHive(account, path);
    }

private:
    bool inUserHive = false;
    bool otherAccount = false;
    std::wstring account, pathInHive;
};

struct Level {
    OwnedKey key;
    KeySecurity security;
    std::vector<std::wstring> children;
    size_t next;
    size_t pathLength;
};

void ReadChildren(HKEY key, std::vector<std::wstring>& names) {
    EnumBuffers buffers;
    KeyEnumerator subKeys(key, KeyEnumerator::kSubKeys, buffers);
    while (subKeys.Next()) names.emplace_back(subKeys.Name(), subKeys.NameLength());
}

}  // namespace

bool KeyTreeMayBeDeleted(HKEY root, const std::wstring& subKey) {
    const UserHivePlace place(root, subKey);
    if (place.Protected(L"")) return false;
    if (KeyHasOwnSecurity(root, subKey)) return false;
    OwnedKey top;
    // A key that cannot be read is left to the deletion, which fails or not by
    // the same rights; a link is deleted as itself, so what it names is not read.
    if (!OpenKeyNoFollow(root, subKey.c_str(), KEY_READ, *top.Receive())) return true;
    // Depth first, each key opened below its parent: trees thousands of levels deep fit.
    std::vector<Level> levels;
    std::wstring below;  // "\a\b": the path of the current key below subKey
    levels.push_back({std::move(top), KeySecurity(), {}, 0, 0});
    levels.back().security.Read(levels.back().key.Get());
    ReadChildren(levels.back().key.Get(), levels.back().children);
    bool allowed = true;
    while (allowed && !levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children.size()) {
            levels.pop_back();
            continue;
        }
        below.resize(level.pathLength);
        below += L'\\';
        below += level.children[level.next++];
        if (place.Protected(below)) {
            allowed = false;
            break;
        }
        OwnedKey child;
        // A link inside is deleted as a link: its target is not walked.
        if (!OpenKeyNoFollow(level.key.Get(), below.c_str() + below.rfind(L'\\') + 1, KEY_READ, *child.Receive()))
            continue;
        KeySecurity security;
        security.Read(child.Get());
        if (security.HasOwnEntries(level.security)) {
            allowed = false;
            break;
        }
        // `level` is not used past this point: the push may move it.
        const size_t pathLength = below.size();
        levels.push_back({std::move(child), security, {}, 0, pathLength});
        ReadChildren(levels.back().key.Get(), levels.back().children);
    }
    return allowed;
}
