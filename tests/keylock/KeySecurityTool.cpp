// key_security low-label|app-entry|read-only-policy KEY: gives the key (a full
// root name or HKLM, HKCU, HKU) security of its own, as Windows does to keys
// that low-integrity or packaged code may write, for the script tests. Under
// Wine it lasts as long as the running server.
#include <windows.h>

#include <cstdio>
#include <string>

#include "PlantedSecurity.h"

namespace {

bool Split(const std::wstring& full, HKEY& root, std::wstring& path) {
    const struct {
        const wchar_t* name;
        HKEY root;
    } roots[] = {{L"HKLM", HKEY_LOCAL_MACHINE}, {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                 {L"HKCU", HKEY_CURRENT_USER},  {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                 {L"HKU", HKEY_USERS},          {L"HKEY_USERS", HKEY_USERS}};
    const size_t slash = full.find(L'\\');
    const std::wstring name = full.substr(0, slash);
    for (const auto& r : roots) {
        if (name == r.name && slash != std::wstring::npos) {
            root = r.root;
            path = full.substr(slash + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const struct {
        const wchar_t* name;
        PlantedSecurity what;
    } kinds[] = {{L"low-label", PlantedSecurity::kLowLabel},
                 {L"app-entry", PlantedSecurity::kAppPackageEntry},
                 {L"read-only-policy", PlantedSecurity::kReadOnlyPolicy}};
    HKEY root;
    std::wstring path;
    const PlantedSecurity* what = nullptr;
    if (argc == 3)
        for (const auto& kind : kinds)
            if (std::wstring(argv[1]) == kind.name) what = &kind.what;
    if (!what || !Split(argv[2], root, path)) {
        fprintf(stderr, "usage: key_security low-label|app-entry|read-only-policy KEY\n");
        return 2;
    }
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key) != ERROR_SUCCESS) {
        fprintf(stderr, "cannot open the key\n");
        return 1;
    }
    const bool done = PlantSecurity(key, *what);
    RegCloseKey(key);
    if (!done) fprintf(stderr, "the security could not be set\n");
    return done ? 0 : 1;
}
