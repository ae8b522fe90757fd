// What the value names of Windows' program-use lists name. These lists
// (Explorer's UserAssist, the per-user MuiCache, the Program Compatibility
// Assistant's store and compatibility layers) name a program by its path in
// the value name itself, in several shapes:
//
//   C:\Tools\app.exe                           a plain path
//   %windir%\app.exe                           with variables
//   {6D809377-6AF0-444B-8957-A3773F02200E}\App\app.exe   behind a known folder
//   C:\Tools\app.exe.FriendlyAppName           MuiCache, with the field's suffix
//   P:\Gbbyf\ncc.rkr                           UserAssist: all of it ROT13
//
// and beside them names that are not files at all (packaged apps' model ids
// such as "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", counters such as
// "UEME_CTLSESSION", "LangID", indirect strings "@shell32.dll,-1"). Only a
// name that reads as a full local path gives one.
#pragma once

#include <string>

// Letters turned by 13 places (A-Z, a-z); everything else kept.
std::wstring Rot13(const std::wstring& text);

// The folder a known-folder id ("{GUID}") stands for on this machine, as
// SHGetKnownFolderPath gives it; empty when the text is no GUID or the
// system does not know the folder (or it is not there).
std::wstring KnownFolderPath(const std::wstring& guidText);

// The full path a program-use entry names ("X:\..." after its known folder
// and variables are resolved), or empty when the text names no file.
std::wstring ProgramPathOf(const std::wstring& text);
// A UserAssist value name: ROT13, then ProgramPathOf.
std::wstring UserAssistProgramPath(const std::wstring& valueName);
// A MuiCache value name: "<path>.FriendlyAppName" and
// "<path>.ApplicationCompany" name <path>; a name without such a suffix
// (Windows 7) is the path itself.
std::wstring MuiCacheProgramPath(const std::wstring& valueName);

// True only when the system says there is no such file or folder, on a
// fixed local drive. A file on a removable, optical or network drive, or on
// a drive letter that is not there now, may come back with its medium; a
// path the system refuses to look at (access denied, a bad name) is not
// known to be gone either.
bool ProgramFileGone(const std::wstring& path);
