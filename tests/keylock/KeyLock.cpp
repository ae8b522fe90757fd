// key_lock lock|hide|unlock KEY: gives the key (HKLM\... or a full root name) a
// security descriptor that grants everyone read access only (lock), no access
// but to its security (hide), or full access again, so that script tests can
// make a key refuse the repair's or the scan's access.
#include <aclapi.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "KeyArgument.h"

int wmain(int argc, wchar_t** argv) {
    HKEY root;
    std::wstring path;
    if (argc != 3 || !SplitKeyArgument(argv[2], root, path)) {
        fprintf(stderr, "usage: key_lock lock|hide|unlock KEY\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &key) != ERROR_SUCCESS) {
        fprintf(stderr, "cannot open the key\n");
        return 1;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = mode == L"lock"   ? KEY_READ
                                  : mode == L"hide" ? READ_CONTROL | WRITE_DAC
                                                    : KEY_ALL_ACCESS;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL acl = nullptr;
    SetEntriesInAclW(1, &access, nullptr, &acl);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    LONG status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
    LocalFree(acl);
    FreeSid(everyone);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : 1;
}
