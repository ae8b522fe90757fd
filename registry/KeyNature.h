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

// The registry's own name of the open key ("\REGISTRY\MACHINE\SOFTWARE\X"):
// for a key opened as itself, the link's name, not its target's. Empty when
// the system cannot tell.
std::wstring KeyObjectName(HKEY key);

// The link key (opened as itself) belongs to the system or the administrators:
// one of the registry's own links (CurrentControlSet, a user's classes), not
// one a user could have made.
bool IsSystemLink(HKEY link);

// Creates or opens the path below root one name at a time, never following a
// link that a user could have made: such a link met on the way (or at the
// path itself, unless links is kAcceptLink) stops the walk. The registry's
// own links (IsSystemLink) are gone through as the system goes through them. Names longer than the registry allows,
// empty names, and paths longer than can be opened whole are refused before anything is made, never cut short.
enum KeyWalkResult { kKeyWalkDone, kKeyWalkFailed, kKeyWalkLink, kKeyWalkTooLong };
// Registry key names hold at most this many characters.
const size_t kLongestKeyName = 255;
// A full path ("HKEY_...\...") longer than this is refused: the system opens
// a key by a name of at most 32,767 characters, of which a root key's own
// name may take up to about 250 (a user's classes key).
const size_t kLongestKeyPath = 32767 - 256;
struct KeyWalk {
    KeyWalkResult result = kKeyWalkFailed;
    size_t linkEnd = 0;           // kKeyWalkLink: the length of the path below root up to the link's name
    LONG status = ERROR_SUCCESS;  // kKeyWalkFailed: why
};
KeyWalk CreateKeyNoFollow(HKEY root, const std::wstring& below, REGSAM access, HKEY& key, LinkRule links = kRefuseLink);

// The key opened as itself below parent under name is a registry link, and not
// a plain key that only holds a REG_LINK value named SymbolicLinkValue: the
// key the name leads to when followed is another key, or none.
bool IsLinkKeyAt(HKEY parent, const wchar_t* name, HKEY opened);

// Deletes the open key itself (NtDeleteKey): for a link opened as itself, the
// link. Fails for a key that has subkeys.
LONG DeleteOpenKey(HKEY key);

// Deletes the key below parent and everything below it without leaving the
// tree: a link inside is deleted as a link (its target stays), a volatile
// key is left alone (and so is every key above it). A link named by path is
// itself deleted. ERROR_SUCCESS when the key is gone.
LONG DeleteKeyTreeNoFollow(HKEY parent, const wchar_t* path);
