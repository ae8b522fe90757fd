// Where Veltrane keeps its data: each user's own settings, ignore list and
// backups in %LOCALAPPDATA%\Veltrane\, the machine's archives and secret in
// %ProgramData%\Veltrane\. Nothing is kept beside the program.
#pragma once

#include <string>

// "%LOCALAPPDATA%\Veltrane\" (with the trailing backslash); empty when the
// system names no such folder. The folder itself is not made here.
std::wstring UserDataFolder();
// UserDataFolder(), made when missing (it inherits the profile's rights, which
// let only that user, the administrators and SYSTEM in); empty when it cannot be made.
std::wstring MadeUserDataFolder();
// "%ProgramData%\Veltrane\" (with the trailing backslash), or empty.
std::wstring MachineDataFolder();

// Test seam: folders that stand for the two above (empty: the system's).
void SetDataFoldersForTesting(const std::wstring& userFolder, const std::wstring& machineFolder);
