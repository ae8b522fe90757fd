// Veltrane.exe: the window program.
#include <windows.h>

#include "app/DEFApp.h"
#include "base/DllSearch.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    LimitDllSearchToSystem32();
    CDialog::SetResourceInstance(instance);
    CDEFApp app;
    app.InitInstance();
    return app.ExitInstance();
}
