// registry_walk.exe: the baseline of the window and console scan benchmark.
// Opens every key of the registry once (HKEY_LOCAL_MACHINE and HKEY_USERS,
// which hold every other root), reads its values with their data, lists its
// subkeys and closes it. Prints "RESULT walk_s=S keys=K values=V".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/RawWalk.h"

namespace {

void Walk(HKEY root, const std::wstring& path, RawWalkCounts& counts) {
    std::vector<std::wstring> subKeys;
    if (!RawWalkKey(root, path, counts, &subKeys)) return;
    for (const std::wstring& s : subKeys) Walk(root, path.empty() ? s : path + L"\\" + s, counts);
}

}  // namespace

int wmain() {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    RawWalkCounts counts;
    Walk(HKEY_LOCAL_MACHINE, L"", counts);
    Walk(HKEY_USERS, L"", counts);
    QueryPerformanceCounter(&end);
    std::printf("RESULT walk_s=%.3f keys=%ld values=%ld\n", double(end.QuadPart - start.QuadPart) / frequency.QuadPart,
                counts.keys, counts.values);
    return 0;
}
