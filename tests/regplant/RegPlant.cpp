// reg_plant: registry states that reg.exe cannot make, for the script tests.
//   reg_plant link KEY TARGET     KEY becomes a link to TARGET (\REGISTRY\... form)
//   reg_plant userlink KEY TARGET as link, owned by this user, as a user without
//                                 administrator rights would make it (Wine
//                                 runs every program as an administrator)
//   reg_plant islink KEY          exit 0 when KEY (opened as itself) is a link
//   reg_plant volatile KEY        makes KEY volatile (and any missing key above it)
//   reg_plant churn KEY SECONDS   adds and removes subkeys of KEY until the time is up
// KEY is HKLM\..., HKCU\..., HKCR\... or HKU\... (or the full root names).
#include <windows.h>
// After windows.h.
#include <aclapi.h>

#include <cstdio>
#include <string>

#include "KeyArgument.h"

namespace {

// The process's user becomes the key's owner.
LONG OwnByUser(HKEY key) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return static_cast<LONG>(GetLastError());
    BYTE buffer[256];
    DWORD size = 0;
    bool ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0;
    CloseHandle(token);
    if (!ok) return static_cast<LONG>(GetLastError());
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    return static_cast<LONG>(
        SetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, user, nullptr, nullptr, nullptr));
}

int MakeLink(HKEY root, const std::wstring& path, const std::wstring& target, bool userOwned = false) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                  KEY_ALL_ACCESS | KEY_CREATE_LINK | WRITE_OWNER, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS)
        status = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.c_str()),
                                static_cast<DWORD>(target.size() * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS && userOwned) status = OwnByUser(key);
    if (key) RegCloseKey(key);
    if (status != ERROR_SUCCESS) fprintf(stderr, "link: error %ld\n", status);
    return status == ERROR_SUCCESS ? 0 : 1;
}

int IsLink(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 2;
    DWORD type = REG_NONE;
    bool link = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
                type == REG_LINK;
    RegCloseKey(key);
    return link ? 0 : 1;
}

int MakeVolatile(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr);
    if (key) RegCloseKey(key);
    if (status != ERROR_SUCCESS) fprintf(stderr, "volatile: error %ld\n", status);
    return status == ERROR_SUCCESS ? 0 : 1;
}

// Names that sort first and last, so that every index of a reader moves.
int Churn(HKEY root, const std::wstring& path, DWORD seconds) {
    HKEY parent = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS) return 1;
    const DWORD end = GetTickCount() + seconds * 1000;
    unsigned long rounds = 0;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        wchar_t name[64];
        for (int i = 0; i < 40; ++i) {
            wsprintfW(name, i % 2 ? L"{00000000-0000-0000-0000-%012d}" : L"{FFFFFFFF-0000-0000-0000-%012d}", i);
            HKEY key = nullptr;
            if (rounds % 2 == 0) {
                if (RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
                    ERROR_SUCCESS)
                    RegCloseKey(key);
            } else {
                RegDeleteKeyW(parent, name);
            }
        }
        ++rounds;
    }
    for (int i = 0; i < 40; ++i) {
        wchar_t name[64];
        wsprintfW(name, i % 2 ? L"{00000000-0000-0000-0000-%012d}" : L"{FFFFFFFF-0000-0000-0000-%012d}", i);
        RegDeleteKeyW(parent, name);
    }
    RegCloseKey(parent);
    printf("%lu rounds\n", rounds);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    HKEY root;
    std::wstring path;
    if (argc < 3 || !SplitKeyArgument(argv[2], root, path)) {
        fprintf(stderr, "usage: reg_plant link|userlink|islink|volatile|churn KEY [TARGET|SECONDS]\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"link" && argc == 4) return MakeLink(root, path, argv[3]);
    if (command == L"userlink" && argc == 4) return MakeLink(root, path, argv[3], true);
    if (command == L"islink" && argc == 3) return IsLink(root, path);
    if (command == L"volatile" && argc == 3) return MakeVolatile(root, path);
    if (command == L"churn" && argc == 4) return Churn(root, path, static_cast<DWORD>(_wtoi(argv[3])));
    fprintf(stderr, "reg_plant: unknown command\n");
    return 2;
}
