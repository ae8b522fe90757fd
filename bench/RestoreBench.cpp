// Times the restore of one backup archive in process, as the rescue page's
// Restore does it (extraction, import, shortcut copies):
//   restore_bench PROGRAM_FOLDER\ ARCHIVE.zip
#include <windows.h>

#include <cstdio>

#include "repair/RestoreArchive.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: restore_bench PROGRAM_FOLDER\\ ARCHIVE.zip\n");
        return 2;
    }
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    bool ok = RestoreArchive(argv[1], argv[2]) == kRestoreDone;
    QueryPerformanceCounter(&b);
    double seconds = double(b.QuadPart - a.QuadPart) / f.QuadPart;
    printf("restore: %s, %.2f s\n", ok ? "ok" : "failed", seconds);
    printf("RESULT restore_s=%.3f ok=%d\n", seconds, ok ? 1 : 0);
    return ok ? 0 : 1;
}
