// Older versions kept the settings file, the ignore list and the Backup
// folder's archives beside the program, one set for every user. They move
// once into the user's data folder (DataFolders.h): never over a file already
// there, and a file the user may not remove beside the program (one installed
// below Program Files) is copied and left where it was. The data folder's
// settings file then holds "Older Data Moved" 1, so nothing is tried again.
#pragma once

#include <string>
#include <vector>

struct OlderDataMove {
    // Names as found beside the program: "Veltrane.ini", "IgnoreList.dat",
    // "Backup\Backup20260101120000.zip".
    std::vector<std::wstring> moved;
    std::vector<std::wstring> copied;    // in the data folder now; the original could not be removed
    std::vector<std::wstring> notMoved;  // a file of that name was already there, or the copy failed
    bool Any() const { return !moved.empty() || !copied.empty() || !notMoved.empty(); }
};

// Both folders with their trailing backslash. Does nothing when they are the
// same folder or the move was done before.
OlderDataMove MoveOlderData(const std::wstring& programFolder, const std::wstring& dataFolder);

// What the user is told once (empty when nothing was found): where the data
// went, and what stayed beside the program.
std::wstring OlderDataMoveText(const std::wstring& programFolder, const std::wstring& dataFolder,
                               const OlderDataMove& move);
