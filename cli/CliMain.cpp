// veltrane-cli: the console front end on the same engine as the window
// program, for scripting, tests and benchmarks.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "base/DllSearch.h"
#include "cli/CliCommands.h"
#include "repair/MachineHelper.h"
#ifdef VELTRANE_TEST_HOOKS
#include "registry/KeyNature.h"
#include "repair/ProcessElevation.h"
#endif

int wmain(int argc, wchar_t** argv) {
    LimitDllSearchToSystem32();
    // UTF-8 bytes go out exactly as written.
    _setmode(_fileno(stdout), _O_BINARY);
#ifdef VELTRANE_TEST_HOOKS
    // Wine tells no key's flags: the script tests' build can find volatile keys by probing them.
    if (GetEnvironmentVariableW(L"VELTRANE_TEST_VOLATILE_PROBE", nullptr, 0) > 0)
        SetVolatileKeyProbe(ProbeVolatileByChild);
    // Wine runs everything elevated and has no prompt: act as a user without
    // rights, and as one who refuses the administrator's prompt.
    if (GetEnvironmentVariableW(L"VELTRANE_TEST_NOT_ELEVATED", nullptr, 0) > 0) SetProcessElevationForTesting(0);
    if (GetEnvironmentVariableW(L"VELTRANE_TEST_REFUSE_PROMPT", nullptr, 0) > 0) SetHelperPromptRefusedForTesting(true);
#endif
    // The elevated helper takes nothing from its caller but the request on the pipe.
    if (IsHelperCommandLine(argc, argv)) return RunHelperMode(argv[2]);
    return RunCli(CliArgs(argv + 1, argv + argc));
}
