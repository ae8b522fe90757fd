// Times the restore's registry import of one export file, in process:
// restore_bench FILE.reg
#include <windows.h>

#include <cstdio>

#include "registry/NtRegistry.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: restore_bench FILE.reg\n");
        return 2;
    }
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    CNtRegistry registry;
    bool ok = registry.ImportFile(argv[1]);
    QueryPerformanceCounter(&b);
    double seconds = double(b.QuadPart - a.QuadPart) / f.QuadPart;
    printf("restore import: %s, %.2f s\n", ok ? "ok" : "failed", seconds);
    printf("RESULT restore_s=%.3f ok=%d\n", seconds, ok ? 1 : 0);
    return ok ? 0 : 1;
}
