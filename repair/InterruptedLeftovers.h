// What a backup or a restore that was cut off (the process killed, the
// machine switched off) leaves in the Backup folder: exactly what its journal
// (LeftoverJournal) names, the export file being written, the shortcut list,
// an archive that was never completed, a restore folder with its extracted
// members. The program removes them at its next start, while no repair or
// restore runs; a file or folder that only looks like one is never touched.
#pragma once

#include <string>
#include <vector>

struct LeftoverCleanup {
    // Another repair or restore of the data folder holds its lock: its
    // files may be in the middle of being written, so nothing was touched.
    bool folderBusy = false;
    std::vector<std::wstring> removed;  // full paths, files and folders
    std::vector<std::wstring> kept;     // leftovers that could not be removed
};

// dataFolder with its trailing backslash. Removes the files and folders
// that the journals of cut-off runs name (an archive only when it cannot be
// read: a complete one is a backup), then the journals.
LeftoverCleanup RemoveInterruptedLeftovers(const std::wstring& dataFolder);

// The sentence that tells the user once what was removed (empty when nothing was).
std::wstring LeftoverCleanupText(const std::wstring& dataFolder, const LeftoverCleanup& cleanup);
