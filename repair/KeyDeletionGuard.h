// The keys no repair deletes, whatever a check reported: a key with security
// of its own (registry/KeySecurity.h), a key a user's hive keeps by design
// (checks/StructuralUserKeys.h), a user hive's root, and anything in another
// person's profile. Deleting a key
// deletes everything below it, so the whole tree is looked at.
#pragma once

#include <windows.h>

#include <string>

// False when the key, or any key below it, is one of those.
bool KeyTreeMayBeDeleted(HKEY root, const std::wstring& subKey);
