/*
 * Writes a chosen kind of security onto an open registry key. PlantSecurity picks the helper and
 * its SDDL text, SID or rights; the helpers read what they need from the key or the text, write it
 * back and report success as a bool. Pointers to owners and access lists obtained along the way
 * point into descriptors that Windows allocated, so each descriptor is released only after the
 * write that uses it.
 */
#include "PlantedSecurity.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

// The key's owner and access list, with the label of sddlLabel ("S:(ML;...)").
bool SetLabel(HKEY key, const wchar_t* sddlLabel) {
    // Both owner and dacl will point into current, which is why only current is freed.
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &current) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR labelled = nullptr;
    bool done = false;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddlLabel, SDDL_REVISION_1, &labelled, nullptr)) {
        BOOL present = FALSE, defaulted = FALSE;
        PACL sacl = nullptr;
        // This descriptor holds just pointers to the owner, dacl and sacl, so current and labelled
        // must both outlive RegSetKeySecurity.
        SECURITY_DESCRIPTOR sd;
        // Wine takes the label only together with the owner and access list.
        done =
            GetSecurityDescriptorSacl(labelled, &present, &sacl, &defaulted) &&
            InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorOwner(&sd, owner, FALSE) && SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE) &&
            SetSecurityDescriptorSacl(&sd, TRUE, sacl, FALSE) &&
            RegSetKeySecurity(key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION,
                              &sd) == ERROR_SUCCESS;
        LocalFree(labelled);
    }
    LocalFree(current);
    return done;
}

// Merges one entry into the key's present list, so the entries already there are kept.
bool AddEntry(HKEY key, const wchar_t* sid, DWORD rights) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &current) !=
        ERROR_SUCCESS)
        return false;
    PSID trustee = nullptr;
    PACL updated = nullptr;
    bool done = false;
    if (ConvertStringSidToSidW(sid, &trustee)) {
        EXPLICIT_ACCESSW access = {};
        access.grfAccessPermissions = rights;
        // GRANT_ACCESS adds to rights the SID already has, where SET_ACCESS would replace them.
        access.grfAccessMode = GRANT_ACCESS;
        // Subkeys inherit the entry too.
        access.grfInheritance = CONTAINER_INHERIT_ACE;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.ptstrName = static_cast<LPWSTR>(trustee);
        // SetEntriesInAclW allocates a new list and leaves dacl alone. If it fails, updated stays
        // null, which LocalFree accepts.
        done = SetEntriesInAclW(1, &access, dacl, &updated) == ERROR_SUCCESS &&
               SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, updated, nullptr) ==
                   ERROR_SUCCESS;
        LocalFree(updated);
        LocalFree(trustee);
    }
    LocalFree(current);
    return done;
}

// Replaces the whole access list, unlike AddEntry.
bool SetProtectedList(HKEY key, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // Only the list itself is passed on, not the control bits of sd, so the P in the text has no
    // effect here. It is PROTECTED_DACL_SECURITY_INFORMATION that keeps the parent's entries from
    // being inherited.
    bool done = GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) &&
                SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(sd);
    return done;
}

// The access list as it is, written again explicitly.
bool RewriteList(HKEY key) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &current) !=
        ERROR_SUCCESS)
        return false;
    bool done = SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr) ==
                ERROR_SUCCESS;
    // dacl lies inside current, so this has to wait until the list is written.
    LocalFree(current);
    return done;
}

}  // namespace

bool PlantSecurity(HKEY key, PlantedSecurity what) {
    switch (what) {
        case PlantedSecurity::kLowLabel:
            return SetLabel(key, L"S:(ML;OICI;NW;;;LW)");
        case PlantedSecurity::kAppPackageEntry:
            return AddEntry(key, L"S-1-15-2-1", KEY_READ | KEY_WRITE);
        case PlantedSecurity::kReadOnlyPolicy:
            // Users (BU) get KEY_READ, while administrators (BA) and the system (SY) get full
            // access; CI passes each entry on to subkeys.
            return SetProtectedList(key, L"D:P(A;CI;KR;;;BU)(A;CI;KA;;;BA)(A;CI;KA;;;SY)");
        case PlantedSecurity::kParentsEntries:
            return RewriteList(key);
    }
    // Reached only for a value outside the enumeration.
    return false;
}

// The caller owns the returned block.
PSECURITY_DESCRIPTOR DescriptorFromText(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) return nullptr;
    return sd;
}
