// The tasks of the Task Scheduler 2.0, registered from task XML (TaskXml.h)
// in the root folder, and the Task Scheduler 1.0 tasks of older versions,
// which are only found and deleted. COM must be initialised on the thread.
//
//   CScheduledTask::Register(L"Veltrane Schedule", MakeTaskXml(input));
//   if (CScheduledTask::Exists(name) == S_OK) ...;  CScheduledTask::Delete(name);
#pragma once

#include <windows.h>

#include <string>

class CScheduledTask {
public:
    // Creates the task or replaces the one of that name, to run under the
    // current user's interactive token.
    static HRESULT Register(const std::wstring& name, const std::wstring& xml);
    // S_OK when a task of that name exists, S_FALSE when it does not, else the failure.
    static HRESULT Exists(const std::wstring& name);
    // S_OK also when there is no such task.
    static HRESULT Delete(const std::wstring& name);
    // The registered task's XML as the Task Scheduler gives it back.
    static HRESULT ReadXml(const std::wstring& name, std::wstring& xml);

    // Why a call failed, in plain words for a page or a message (no full stop):
    // "the Task Scheduler service is not running (0x80041315)".
    static std::wstring FailureReason(HRESULT hr);

    // The current user as DOMAIN\name, for a task's principal and logon trigger.
    static std::wstring CurrentUserId();

    // A Task Scheduler 1.0 task (a .job file) of an older version.
    static HRESULT LegacyExists(const std::wstring& name);
    static HRESULT DeleteLegacy(const std::wstring& name);
};
