// Veltrane.exe: the window program.
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include "app/DEFApp.h"
#include "base/DllSearch.h"
#include "repair/MachineHelper.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    LimitDllSearchToSystem32();
    // The elevated helper: no window, nothing taken from its caller but the pipe's request.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && IsHelperCommandLine(argc, argv)) {
        int code = RunHelperMode(argv[2]);
        LocalFree(argv);
        return code;
    }
    if (argv) LocalFree(argv);
    CDialog::SetResourceInstance(instance);
    CDEFApp app;
    app.InitInstance();
    return app.ExitInstance();
}
