// The start at logon: the current user's task "Start at Logon <SID>" in the
// Task Scheduler 2.0's folder \Veltrane (ScheduledTask.h), which starts the
// window program with the user's own rights when that user logs on.
// Older versions wrote the value "Veltrane" under HKEY_CURRENT_USER's Run key,
// or registered "Veltrane Startup" in the root folder with the highest
// rights: both are moved over to the task once. COM must be initialised on
// the thread.
#pragma once

#include <windows.h>

#include <string>

#include "app/TaskXml.h"

// The older versions' logon task in the root folder.
extern const wchar_t kOlderStartupTaskName[];

// "Start at Logon <SID>", the current user's logon task.
std::wstring StartupTaskName();

// The logon task's description for the program at exePath.
TaskXmlInput StartupTaskInput(const std::wstring& exePath, const std::wstring& userId);
// True when the task exists; false also when the Task Scheduler cannot be
// asked (then registered is left as it was and the result is false).
bool ReadRunAtStartup(bool& registered);
// Registers the task anew (on) or deletes it (off).
bool SetRunAtStartup(bool on, const std::wstring& exePath);
// The same with the Task Scheduler's answer (CScheduledTask::FailureReason says it).
HRESULT SwitchStartupTask(bool on, const std::wstring& exePath);
// An older version's Run value or root-folder task becomes the logon task and
// is deleted; false when one was found and could not be moved (a Run value is
// then kept; a root-folder task another account registered may stay).
bool MoveRunValueToTask(const std::wstring& exePath);
// Deletes the Run value; true also when there is none.
bool DeleteRunValue();
