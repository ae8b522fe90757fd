// The keys Windows gives every new profile: the key paths of the machine's
// default profile (the NTUSER.DAT that Windows copies for each new user),
// read once per scan. Such a key is kept even when empty: programs open it
// without making it, and a user who sees "Run" listed as clutter stops
// trusting the list. Where the default profile cannot be read, a built-in
// list made from real Windows 10 default profiles stands in.
#pragma once

#include <windows.h>

#include <string>

// Reads the default profile again: the folder named by the "Default" value
// of ProfileList, its NTUSER.DAT copied to a temporary folder and the copy
// loaded read-only as an application hive (the original is never opened as
// a hive). True when the machine's own profile was read; false when the
// built-in list is used instead.
bool ReadDefaultProfileKeys();

// pathInHive: below a user's hive root ("Software\Microsoft\..."), any case.
// Reads the default profile first if no scan has.
bool IsDefaultProfileKey(const std::wstring& pathInHive);

// How many key paths the rule holds, and whether they came from the machine.
size_t DefaultProfileKeyCount();
bool DefaultProfileReadFromMachine();

// Loads a hive file read-only and gives its root (RegLoadAppKeyW by default).
// Tests replace it: Wine does not load Windows hive files.
typedef LONG (*HiveFileLoader)(const wchar_t* file, HKEY* root);
void SetHiveFileLoader(HiveFileLoader loader);
