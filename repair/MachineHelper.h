// The elevated helper's side: what Veltrane.exe or veltrane-cli.exe does when
// started with kHelperSwitch. It takes from its caller nothing but a list:
// of findings to repair, of one archive name to restore, or a request for the
// machine's archives. Each finding is looked for again by its own check, run
// in this process; what that check does not report now (gone, healed, or
// never a finding) is left alone. Backups go to the machine's backup folder,
// %ProgramData%\Veltrane\Backup, sealed with the machine's secret.
#pragma once

#include <string>

#include "repair/HelperChannel.h"
#include "scan/ScanDriver.h"

const wchar_t kNotMachineWidePrefix[] = L"Skipped: not a machine-wide entry: ";
const wchar_t kNotFoundAgainPrefix[] = L"Skipped: its check does not find it now: ";

// Full access for Administrators and SYSTEM, nothing for anyone else, nothing
// inherited from %ProgramData% (which lets every user make folders there).
extern const wchar_t kMachineFolderSddl[];

// Makes %ProgramData%\Veltrane\ and its Backup folder with kMachineFolderSddl,
// or gives existing ones that access list again. Refuses a folder that is a
// link or whose owner is neither the administrators nor SYSTEM (made by a
// user before the first machine repair): false, with the reason.
bool PrepareMachineBackupFolder(std::wstring& problem);

// Answers one request ("repair" and items, "restore" and a name, "list").
HelperMessage HandleHelperRequest(const HelperMessage& request);
// The program's helper mode: serves the pipe named on the command line.
int RunHelperMode(const std::wstring& pipeName);
// The helper mode's arguments, when the command line is kHelperSwitch PIPE.
bool IsHelperCommandLine(int argc, wchar_t** argv);

// Test seam: the checks the helper runs (null: the standard ones).
void SetHelperChecksForTesting(const CheckGroups* checks);
