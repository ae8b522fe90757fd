// registry_walk.exe: the baseline of the window and console scan benchmark.
// Opens every key of the registry once (HKEY_LOCAL_MACHINE and HKEY_USERS,
// which hold every other root), reads its values with their data, lists its
// subkeys and closes it. Prints "RESULT walk_s=S keys=K values=V".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Counts {
    long keys = 0, values = 0;
};

void Walk(HKEY root, const std::wstring& path, Counts& counts) {
    HKEY key;
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    ++counts.keys;
    DWORD subCount = 0, maxSub = 0, valueCount = 0, maxName = 0, maxData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subCount, &maxSub, nullptr, &valueCount, &maxName, &maxData,
                     nullptr, nullptr);
    std::vector<wchar_t> name(maxName + 2);
    std::vector<BYTE> data(maxData + 2);
    // Every loop ends on any error: some keys answer every index with one.
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size()), dataLength = static_cast<DWORD>(data.size()), type;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) != ERROR_SUCCESS)
            break;
        ++counts.values;
    }
    std::vector<std::wstring> subKeys;
    std::vector<wchar_t> sub(maxSub + 2);
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(sub.size());
        if (RegEnumKeyExW(key, i, sub.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subKeys.emplace_back(sub.data(), length);
    }
    RegCloseKey(key);
    for (const std::wstring& s : subKeys) Walk(root, path.empty() ? s : path + L"\\" + s, counts);
}

}  // namespace

int wmain() {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Counts counts;
    Walk(HKEY_LOCAL_MACHINE, L"", counts);
    Walk(HKEY_USERS, L"", counts);
    QueryPerformanceCounter(&end);
    std::printf("RESULT walk_s=%.3f keys=%ld values=%ld\n", double(end.QuadPart - start.QuadPart) / frequency.QuadPart,
                counts.keys, counts.values);
    return 0;
}
