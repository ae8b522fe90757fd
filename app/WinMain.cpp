// Veltrane.exe: the window program.
#include <windows.h>

#include "app/DEFApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    CDialog::SetResourceInstance(instance);
    CDEFApp app;
    app.InitInstance();
    return app.ExitInstance();
}
