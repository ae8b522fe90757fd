// The scan commands of gui_driver.exe: time a scan as the user starts it, and
// read the memory of the program's process.
#pragma once

#include <string>

// Runs one of the commands below; -1 when the command is not one of them.
//   time-scan MS [POLL]  press Start Scan on the home page and wait until the results page shows
//                        (looking every POLL ms, default 20); prints "scan_ms=N peak_mb=M" (the program's peak working
//                        set so far)
//   peak-memory    prints "peak_mb=M" of the program's process
int RunScanCommand(const std::wstring& command, int argc, wchar_t** argv);
