// veltrane-cli: the console front end on the same engine as the window
// program, for scripting, tests and benchmarks.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>

#include "base/DllSearch.h"
#include "cli/CliCommands.h"
#ifdef VELTRANE_TEST_HOOKS
#include "registry/KeyNature.h"
#endif

int wmain(int argc, wchar_t** argv) {
    LimitDllSearchToSystem32();
    // UTF-8 bytes go out exactly as written.
    _setmode(_fileno(stdout), _O_BINARY);
#ifdef VELTRANE_TEST_HOOKS
    // Wine tells no key's flags: the script tests' build can find volatile keys by probing them.
    if (GetEnvironmentVariableW(L"VELTRANE_TEST_VOLATILE_PROBE", nullptr, 0) > 0)
        SetVolatileKeyProbe(ProbeVolatileByChild);
#endif
    return RunCli(CliArgs(argv + 1, argv + argc));
}
