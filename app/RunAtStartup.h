// The start at logon: the task "Veltrane Startup" of the Task Scheduler 2.0,
// which starts the window program elevated when the current user logs on.
// Older versions wrote the value "Veltrane" under HKEY_CURRENT_USER's Run key,
// which Windows does not start for a program that requires elevation: it is
// moved over to the task once. COM must be initialised on the thread.
#pragma once

#include <windows.h>

#include <string>

#include "app/TaskXml.h"

extern const wchar_t kStartupTaskName[];

// The logon task's description for the program at exePath.
TaskXmlInput StartupTaskInput(const std::wstring& exePath, const std::wstring& userId);
// True when the task exists; false also when the Task Scheduler cannot be
// asked (then registered is left as it was and the result is false).
bool ReadRunAtStartup(bool& registered);
// Registers the task anew (on) or deletes it (off).
bool SetRunAtStartup(bool on, const std::wstring& exePath);
// The same with the Task Scheduler's answer (CScheduledTask::FailureReason says it).
HRESULT SwitchStartupTask(bool on, const std::wstring& exePath);
// An older version's Run value becomes the logon task and is deleted; false
// when a value was found and could not be moved (it is then kept).
bool MoveRunValueToTask(const std::wstring& exePath);
// Deletes the Run value; true also when there is none.
bool DeleteRunValue();
