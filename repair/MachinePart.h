// Which findings are the signed-in user's own and which are the machine's,
// and the machine's part of a repair, restore or listing asked of the elevated
// helper (HelperChannel, MachineHelper). The user's own keys (HKEY_CURRENT_USER,
// HKEY_USERS\<own SID> and <own SID>_Classes) are repaired in the user's
// process, as the user; everything else (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT,
// whose merged view is the machine's classes, other hives, shortcut files) only
// by a process with administrator rights.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "repair/HelperChannel.h"
#include "repair/RepairCounts.h"
#include "repair/RestoreArchive.h"
#include "scan/ScanResult.h"

// The machine's part was not asked for (a console run without --elevate).
#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif

// A key path ("HKEY_...\...") in the signed-in user's own hives.
bool IsSignedInUserKeyPath(const std::wstring& keyPath);
// A finding only administrators may repair.
bool IsMachineWideFinding(const ScanResult& finding);
// Ticked, not protected, machine-wide findings of the model.
int CountMachineWideTicked(const ScanModel& model);

// A finding as the helper is told of it: the list's name, kind, key path,
// value name, value data and code (six texts).
void AppendHelperItem(HelperMessage& message, const char* listName, const ScanResult& finding);

struct MachinePartOutcome {
    DWORD launch = ERROR_SUCCESS;  // ERROR_CANCELLED: the prompt was refused; nothing was asked
    std::wstring problem;          // why the helper did nothing (its backup failed...)
    RepairCounts counts;
    std::wstring archivePath;            // the machine's archive, empty when none was made
    std::vector<std::wstring> statuses;  // the helper's status lines, in order
    bool Ran() const { return launch == ERROR_SUCCESS && problem.empty(); }
};

// Asks the helper to repair the model's ticked machine-wide findings.
MachinePartOutcome RepairMachinePart(const ScanModel& model);
// The sentence the fix-completed page and the console show for the machine's part.
std::wstring MachinePartText(int ticked, const MachinePartOutcome& outcome);

// The machine's archives (file names, oldest first) through the helper;
// launch as above.
DWORD ListMachineBackupsThroughHelper(std::vector<std::wstring>& names, std::wstring& problem);
// Restores the machine's archive of that file name through the helper.
// Fills message with the text to show; returns the outcome (kRestoreRefused
// when the helper could not be asked: launch says why).
RestoreOutcome RestoreMachineBackupThroughHelper(const std::wstring& name, std::wstring& message, DWORD& launch);

// "The administrator's prompt was refused" and the like, for a launch error.
std::wstring HelperLaunchText(DWORD launch);
