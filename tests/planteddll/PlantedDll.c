/* A library planted beside a program under a system library's name: when
   it is loaded it appends its own file name to the file that
   VELTRANE_PLANT_MARKER names. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char marker[MAX_PATH], self[MAX_PATH];
    if (!GetEnvironmentVariableA("VELTRANE_PLANT_MARKER", marker, MAX_PATH)) return TRUE;
    DWORD length = GetModuleFileNameA(instance, self, MAX_PATH - 2);
    self[length++] = '\n';
    HANDLE file = CreateFileA(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written;
        WriteFile(file, self, length, &written, NULL);
        CloseHandle(file);
    }
    return TRUE;
}
