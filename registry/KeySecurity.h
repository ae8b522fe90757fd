// Whether a registry key carries security of its own: an access entry or an
// integrity label that its parent does not give it. Windows and packaged apps
// set such keys up so that low-integrity or app-container code may write
// there; a key made again by an ordinary process gets only its parent's
// rights, and an export file cannot carry security, so such a key is never
// deleted.
//
//   KeySecurity parent, key;
//   if (parent.Read(parentKey) && key.Read(childKey) && key.HasOwnEntries(parent)) ...
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class KeySecurity {
public:
    // Reads the key's access list and integrity label (the handle needs
    // READ_CONTROL). False, with nothing held, when they cannot be read.
    bool Read(HKEY key);
    // Takes a copy of a descriptor held elsewhere (self-relative or absolute).
    bool Assign(PSECURITY_DESCRIPTOR source);
    bool Empty() const { return descriptor.empty(); }

    // True when an access entry or the integrity label of this descriptor is
    // neither marked inherited nor one that the parent holds (same type, SID
    // and rights, generic rights mapped). A parent that could not be read
    // gives nothing; one without a label has the default medium label.
    bool HasOwnEntries(const KeySecurity& parent) const;

private:
    std::vector<BYTE> descriptor;  // self-relative
};

// The key below root and its parent (root itself for a key directly below
// it), read and compared; false when the key cannot be read.
bool KeyHasOwnSecurity(HKEY root, const std::wstring& path);
