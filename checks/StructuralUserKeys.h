// Subtrees of an account's hive that Windows and packaged apps keep empty by
// design: there a key's existence is the information, and deleting it is
// wrong. The empty-key check reports nothing at or below them.
#pragma once

#include <string>

struct StructuralSubtree {
    const wchar_t* path;    // below the account's hive root
    const wchar_t* reason;  // why an empty key there is not clutter
};

// The list, kept as data in StructuralUserKeys.cpp.
const StructuralSubtree* StructuralSubtrees(size_t& count);

// pathInHive: a key below HKEY_USERS\<account> ("Software\X"). For a
// "<sid>_Classes" hive the path is taken as the same key below
// "Software\Classes", which is where that hive appears in the account's own.
bool IsInStructuralSubtree(const std::wstring& account, const std::wstring& pathInHive);
