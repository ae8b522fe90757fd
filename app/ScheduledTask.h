// The tasks of the Task Scheduler 2.0, registered from task XML (TaskXml.h)
// in the task folder "\Veltrane", one pair per user (each name ends in the
// user's SID, so two users' tasks never meet); the root folder's tasks of
// older versions and their Task Scheduler 1.0 tasks are only found and
// deleted. COM must be initialised on the thread.
//
//   CScheduledTask::Register(L"Weekly Scan " + CScheduledTask::CurrentUserSid(), MakeTaskXml(input));
//   if (CScheduledTask::Exists(name) == S_OK) ...;  CScheduledTask::Delete(name);
#pragma once

#include <windows.h>

#include <string>

class CScheduledTask {
public:
    // Creates the task in the task folder (made when missing) or replaces the
    // one of that name, to run under the current user's interactive token.
    static HRESULT Register(const std::wstring& name, const std::wstring& xml);
    // S_OK when a task of that name is in the task folder, S_FALSE when it is
    // not, else the failure.
    static HRESULT Exists(const std::wstring& name);
    // S_OK also when there is no such task.
    static HRESULT Delete(const std::wstring& name);
    // The registered task's XML as the Task Scheduler gives it back.
    static HRESULT ReadXml(const std::wstring& name, std::wstring& xml);
    // Deletes every task of the task folder (every user's) and the folder;
    // S_OK also when there is none.
    static HRESULT DeleteAll();

    // A task of an older version in the root folder ("Veltrane Schedule",
    // "Veltrane Startup"), which ran with the highest rights.
    static HRESULT OlderExists(const std::wstring& name);
    static HRESULT DeleteOlder(const std::wstring& name);

    // Why a call failed, in plain words for a page or a message (no full stop):
    // "the Task Scheduler service is not running (0x80041315)".
    static std::wstring FailureReason(HRESULT hr);

    // The user of this process's token (not of an elevated account that
    // started it), as DOMAIN\name for a task's principal and logon trigger,
    // or as the SID when the account's name cannot be looked up.
    static std::wstring CurrentUserId();
    // That user's SID, "S-1-5-21-...": the end of that user's task names.
    static std::wstring CurrentUserSid();
    // Test seam: the user the two above answer (empty: the process token's).
    static void SetUserForTesting(const std::wstring& sid, const std::wstring& userId);

    // A Task Scheduler 1.0 task (a .job file) of an older version.
    static HRESULT LegacyExists(const std::wstring& name);
    static HRESULT DeleteLegacy(const std::wstring& name);
};
