// The start-up command of gui_driver.exe, for the benchmarks: how long a
// program takes from its start to its main window shown and painted.
#pragma once

#include <string>

// Runs one of the commands below; -1 when the command is not one of them.
//   time-start CLASS PROGRAM [ARGUMENT]   start PROGRAM, wait until a top-level window of class CLASS
//                                         of its process shows with nothing left to paint (nor in
//                                         its shown child dialogs), print "start_ms=N", then close it
//                                         (WM_CLOSE) and wait for the process to end
int RunStartCommand(const std::wstring& command, int argc, wchar_t** argv);
