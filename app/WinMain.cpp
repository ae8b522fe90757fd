// Veltrane.exe: the window program.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    (void)instance;
    MessageBoxW(nullptr, L"Veltrane", L"Veltrane", MB_OK);
    return 0;
}
