// Keys of an account's hive that Windows and packaged apps keep empty by
// design: there a key's existence is the information, and deleting it is
// wrong. The empty-key check reports none of them, and the repair deletes none.
// Three kinds: the subtrees listed here (below the hive's root, or below a
// class of the account's classes), the keys every new profile gets
// (checks/DefaultProfileKeys.h), and (a rule, not a list) every key with
// security of its own (registry/KeySecurity.h).
#pragma once

#include <string>

enum class SubtreeAnchor {
    kHiveRoot,  // path is below the account's hive root
    // path is below a class of the account's classes (Software\Classes, its
    // WOW6432Node view too): a CLSID entry ("CLSID\{...}") or a ProgID
    kClass,
};

struct StructuralSubtree {
    // A "*" component stands for any one name.
    const wchar_t* path;
    const wchar_t* reason;  // why an empty key there is not clutter
    bool keyOnly;           // the key itself is kept; keys below it are not covered
    SubtreeAnchor anchor = SubtreeAnchor::kHiveRoot;
};

// The list, kept as data in StructuralUserKeys.cpp.
const StructuralSubtree* StructuralSubtrees(size_t& count);

// Why a key with an access entry or integrity label of its own is kept.
const wchar_t* OwnSecurityReason();
// Why a key of the default profile is kept.
const wchar_t* NewProfileKeyReason();

// pathInHive: a key below HKEY_USERS\<account> ("Software\X"). For a
// "<sid>_Classes" hive the path is taken as the same key below
// "Software\Classes", which is where that hive appears in the account's own.
// Also true for a key every new profile has (checks/DefaultProfileKeys.h),
// for the key itself only.
bool IsInStructuralSubtree(const std::wstring& account, const std::wstring& pathInHive);

// The one decision where a key of an account's hive stays, empty or not,
// whatever a check or a repair says of it: the hive's root (pathInHive empty)
// and the keys kept by design (IsInStructuralSubtree). With the security
// rule, which needs the key itself (KeySecurity::HasOwnEntries), it decides
// what the empty-key check leaves out, where an empty tree's climb stops, and
// what no repair deletes.
bool IsKeptInHive(const std::wstring& account, const std::wstring& pathInHive);

// True for the hives of people's accounts ("S-1-5-21-..." and its
// "_Classes" hive); the system's accounts and ".DEFAULT" are nobody's profile.
bool IsUserAccountHive(const std::wstring& account);

// The signed-in user's account ("S-1-5-21-..."), read from the process's
// token: only its hives ("<sid>" and "<sid>_Classes") are cleaned; other
// loaded profiles belong to people who were not asked.
std::wstring SignedInAccount();
bool IsSignedInUserHive(const std::wstring& account);
// Tests name the account that counts as signed in ("" reads the token again).
void SetSignedInAccountForTests(const std::wstring& account);
