// veltrane-cli: the console front end on the same engine as the window
// program, for scripting, tests and benchmarks.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>

#include "cli/CliCommands.h"

int wmain(int argc, wchar_t** argv) {
    // UTF-8 bytes go out exactly as written.
    _setmode(_fileno(stdout), _O_BINARY);
    return RunCli(CliArgs(argv + 1, argv + argc));
}
