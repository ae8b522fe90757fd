// What a key is apart from its content: a registry link (a key whose
// SymbolicLinkValue names another key) or a volatile key (one that lives only
// until the system stops). Walks open keys with REG_OPTION_OPEN_LINK and use
// these to stay inside the tree they walk and away from what no backup can
// bring back; the deletions here never act on a link's target.
#pragma once

#include <windows.h>

#include <string>

// The key (opened with REG_OPTION_OPEN_LINK) is a link itself.
bool IsLinkKey(HKEY key);
// The system says the key is volatile. Windows 8 and later tell through the
// key's flags; where the system cannot tell (Wine answers no flags), the probe
// set below decides, and without one a key counts as lasting.
bool IsVolatileKey(HKEY key);
typedef bool (*VolatileKeyProbe)(HKEY key);
void SetVolatileKeyProbe(VolatileKeyProbe probe);
// A probe for systems that cannot tell: makes a lasting subkey, which a
// volatile key refuses, and removes it again. It writes to the registry, so
// only tests install it.
bool ProbeVolatileByChild(HKEY key);

// Opens path below parent without following a link in its last name. False
// when it cannot be opened, or when it is a link and links is kRefuseLink.
enum LinkRule { kRefuseLink, kAcceptLink };
bool OpenKeyNoFollow(HKEY parent, const wchar_t* path, REGSAM access, HKEY& key, LinkRule links = kRefuseLink);
// The same, refusing links, with the reason of a failure in status
// (ERROR_FILE_NOT_FOUND for a link).
bool OpenKeyNoFollow(HKEY parent, const wchar_t* path, REGSAM access, HKEY& key, LONG& status);

// Deletes the open key itself (NtDeleteKey): for a link opened as itself, the
// link. Fails for a key that has subkeys.
LONG DeleteOpenKey(HKEY key);

// Deletes the key below parent and everything below it without leaving the
// tree: a link inside is deleted as a link (its target stays), a volatile
// key is left alone (and so is every key above it). A link named by path is
// itself deleted. ERROR_SUCCESS when the key is gone.
LONG DeleteKeyTreeNoFollow(HKEY parent, const wchar_t* path);
