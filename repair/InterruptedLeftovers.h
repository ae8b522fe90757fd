// What a backup or a restore that was cut off (the process killed, the
// machine switched off) leaves in the Backup folder: the export file being
// written ("Backup<stamp>.reg"), the shortcut list, an archive that was never
// completed, and a restore folder with its extracted members. The program
// removes them at its next start, while no repair or restore runs.
#pragma once

#include <string>
#include <vector>

struct LeftoverCleanup {
    // Another repair or restore of the program folder holds its lock: its
    // files may be in the middle of being written, so nothing was touched.
    bool folderBusy = false;
    std::vector<std::wstring> removed;  // full paths, files and folders
    std::vector<std::wstring> kept;     // leftovers that could not be removed
};

// programFolder with its trailing backslash. Removes only files named as the
// backup names its own (Backup<14 digits>[_<number>] with .reg, .ShortCuts.txt,
// or .zip when the archive cannot be read) and folders directly inside the
// Backup folder that hold nothing but a restore's extracted members.
LeftoverCleanup RemoveInterruptedLeftovers(const std::wstring& programFolder);

// The sentence that tells the user once what was removed (empty when nothing was).
std::wstring LeftoverCleanupText(const std::wstring& programFolder, const LeftoverCleanup& cleanup);
