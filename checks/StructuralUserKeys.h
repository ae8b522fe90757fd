// Keys of an account's hive that Windows and packaged apps keep empty by
// design: there a key's existence is the information, and deleting it is
// wrong. The empty-key check reports none of them, and the repair deletes none.
// Two kinds: the subtrees listed here, and (a rule, not a list) every key with
// security of its own (registry/KeySecurity.h).
#pragma once

#include <string>

struct StructuralSubtree {
    // Below the account's hive root; a "*" component stands for any one name.
    const wchar_t* path;
    const wchar_t* reason;  // why an empty key there is not clutter
    bool keyOnly;           // the key itself is kept; keys below it are not covered
};

// The list, kept as data in StructuralUserKeys.cpp.
const StructuralSubtree* StructuralSubtrees(size_t& count);

// Why a key with an access entry or integrity label of its own is kept.
const wchar_t* OwnSecurityReason();

// pathInHive: a key below HKEY_USERS\<account> ("Software\X"). For a
// "<sid>_Classes" hive the path is taken as the same key below
// "Software\Classes", which is where that hive appears in the account's own.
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
