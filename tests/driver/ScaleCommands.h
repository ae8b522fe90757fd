// The scale commands of gui_driver.exe: where the main window's controls are
// (their size is their picture's), and a monitor change as Windows reports it.
#pragma once

#include <string>

// Runs one of the commands below; -1 when the command is not one of them.
//   control-rect ID [PAGE]   print "x y width height" of the control on the visible page (or the page
//                            of that name, else the main window) in the main window's coordinates
//   dpi-change DPI W H       send the main window WM_DPICHANGED for DPI with a suggested rectangle of
//                            W x H at its place (written into the program's memory, where the message
//                            expects it); waits until the window has that size (its pictures follow
//                            on a posted message)
int RunScaleCommand(const std::wstring& command, int argc, wchar_t** argv);
