// The accessibility commands of gui_driver.exe: what a screen reader hears of
// the program's controls, read through oleacc as one reads it (the control's
// client object, its name), and the About box.
#pragma once

#include <string>

// Runs one of the commands below; -1 when the command is not one of them.
//   names [about]    print "ID<TAB>CLASS<TAB>NAME" for every shown control of the visible page and
//                    the main window's own buttons (or of the About box); exit 1 when a control
//                    that shows something has no name (an empty text static shows nothing)
//   about-menu       choose the main window's system menu command that opens the About box
//   about-shown MS   wait until the About box shows
//   about-key VK     press a key (a virtual-key code) in the About box
//   about-text ID    print the About box control's window text
int RunAccessCommand(const std::wstring& command, int argc, wchar_t** argv);
