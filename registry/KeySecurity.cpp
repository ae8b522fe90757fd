#include "registry/KeySecurity.h"

#include <cstring>

#include "base/OwnedHandle.h"

namespace {

const GENERIC_MAPPING kKeyRights = {KEY_READ, KEY_WRITE, KEY_EXECUTE, KEY_ALL_ACCESS};

// The mask of an access entry with its generic rights spelt out as key rights.
DWORD MappedMask(DWORD mask) {
    MapGenericMask(&mask, const_cast<GENERIC_MAPPING*>(&kKeyRights));
    return mask;
}

// One entry in a form that can be compared: type, mapped rights, and the
// bytes after the rights (the SID, and for object or callback entries their
// extra fields). Inheritance flags are left out: they say where the entry
// applies, not what it grants.
struct Entry {
    BYTE type = 0;
    BYTE flags = 0;
    DWORD mask = 0;
    const BYTE* rest = nullptr;
    size_t restSize = 0;

    bool SameGrant(const Entry& other) const {
        return type == other.type && mask == other.mask && restSize == other.restSize &&
               memcmp(rest, other.rest, restSize) == 0;
    }
};

std::vector<Entry> EntriesOf(PACL acl, bool labelsOnly) {
    std::vector<Entry> entries;
    if (!acl) return entries;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace)) break;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(ace);
        const size_t fixed = sizeof(ACE_HEADER) + sizeof(DWORD);
        if (header->AceSize < fixed) continue;
        const bool label = header->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE;
        if (label != labelsOnly) continue;
        Entry entry;
        entry.type = header->AceType;
        entry.flags = header->AceFlags;
        DWORD mask = 0;
        memcpy(&mask, static_cast<const BYTE*>(ace) + sizeof(ACE_HEADER), sizeof mask);
        entry.mask = label ? mask : MappedMask(mask);
        entry.rest = static_cast<const BYTE*>(ace) + fixed;
        entry.restSize = header->AceSize - fixed;
        entries.push_back(entry);
    }
    return entries;
}

// The medium label with no-write-up, which a key without a label has.
const BYTE kMediumLabelSid[] = {1, 1, 0, 0, 0, 0, 0, 16, 0x00, 0x20, 0, 0};

Entry DefaultLabel() {
    Entry entry;
    entry.type = SYSTEM_MANDATORY_LABEL_ACE_TYPE;
    entry.mask = SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;
    entry.rest = kMediumLabelSid;
    entry.restSize = sizeof kMediumLabelSid;
    return entry;
}

// Entries of `own` that are neither inherited nor held by `parent`.
bool AnyOwnEntry(const std::vector<Entry>& own, const std::vector<Entry>& parent) {
    for (const Entry& entry : own) {
        if (entry.flags & INHERITED_ACE) continue;
        bool given = false;
        for (const Entry& theirs : parent) given = given || entry.SameGrant(theirs);
        if (!given) return true;
    }
    return false;
}

PACL DaclOf(const std::vector<BYTE>& descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (descriptor.empty() ||
        !GetSecurityDescriptorDacl(const_cast<BYTE*>(descriptor.data()), &present, &acl, &defaulted) || !present)
        return nullptr;
    return acl;
}

PACL SaclOf(const std::vector<BYTE>& descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (descriptor.empty() ||
        !GetSecurityDescriptorSacl(const_cast<BYTE*>(descriptor.data()), &present, &acl, &defaulted) || !present)
        return nullptr;
    return acl;
}

std::wstring ParentPath(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool ReadAt(HKEY root, const std::wstring& path, KeySecurity& security) {
    if (path.empty()) return security.Read(root);
    OwnedKey key;
    if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL, key.Receive()) != ERROR_SUCCESS) return false;
    return security.Read(key.Get());
}

}  // namespace

bool KeySecurity::Read(HKEY key) {
    descriptor.clear();
    // The label is read with the access list: it needs no right beyond READ_CONTROL.
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    DWORD size = 256;
    for (int attempt = 0; attempt < 4; ++attempt) {
        descriptor.assign(size, 0);
        LONG status = RegGetKeySecurity(key, what, descriptor.data(), &size);
        if (status == ERROR_SUCCESS) {
            descriptor.resize(size ? size : descriptor.size());
            return true;
        }
        if (status != ERROR_INSUFFICIENT_BUFFER) break;
    }
    descriptor.clear();
    return false;
}

bool KeySecurity::Assign(PSECURITY_DESCRIPTOR source) {
    descriptor.clear();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!source || !GetSecurityDescriptorControl(source, &control, &revision)) return false;
    if (control & SE_SELF_RELATIVE) {
        const BYTE* bytes = static_cast<const BYTE*>(source);
        descriptor.assign(bytes, bytes + GetSecurityDescriptorLength(source));
        return true;
    }
    DWORD size = 0;
    MakeSelfRelativeSD(source, nullptr, &size);
    descriptor.assign(size, 0);
    if (size && MakeSelfRelativeSD(source, descriptor.data(), &size)) return true;
    descriptor.clear();
    return false;
}

bool KeySecurity::HasOwnEntries(const KeySecurity& parent) const {
    if (Empty()) return false;
    if (AnyOwnEntry(EntriesOf(DaclOf(descriptor), false), EntriesOf(DaclOf(parent.descriptor), false))) return true;
    std::vector<Entry> parentLabels = EntriesOf(SaclOf(parent.descriptor), true);
    if (parentLabels.empty()) parentLabels.push_back(DefaultLabel());
    return AnyOwnEntry(EntriesOf(SaclOf(descriptor), true), parentLabels);
}

bool KeyHasOwnSecurity(HKEY root, const std::wstring& path) {
    KeySecurity key, parent;
    if (!ReadAt(root, path, key)) return false;
    // A parent that cannot be read gives nothing: the key's entries are its own.
    ReadAt(root, ParentPath(path), parent);
    return key.HasOwnEntries(parent);
}
