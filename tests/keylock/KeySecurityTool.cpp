// key_security low-label|app-entry|read-only-policy KEY: gives the key (a full
// root name or HKLM, HKCU, HKU) security of its own, as Windows does to keys
// that low-integrity or packaged code may write, for the script tests. Under
// Wine it lasts as long as the running server.
#include <windows.h>

#include <cstdio>
#include <string>

#include "KeyArgument.h"

#include "PlantedSecurity.h"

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
    if (!what || !SplitKeyArgument(argv[2], root, path) || path.empty()) {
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
