/*
 * Switches the current user's logon task on and off and replaces the older ways of starting at
 * logon with it. A switch builds a TaskXmlInput, turns it into XML and registers it through
 * CScheduledTask.
 */
#include "app/RunAtStartup.h"

#include "app/ScheduledTask.h"
#include "registry/NtRegistry.h"

const wchar_t kOlderStartupTaskName[] = L"Veltrane Startup";

std::wstring StartupTaskName() { return L"Start at Logon " + CScheduledTask::CurrentUserSid(); }

namespace {
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Veltrane";
}  // namespace

TaskXmlInput StartupTaskInput(const std::wstring& exePath, const std::wstring& userId) {
    TaskXmlInput input;
    input.trigger = TaskXmlInput::kLogon;
    input.userId = userId;
    input.command = exePath;
    // Keeps the last backslash: C:\Apps\V.exe gives C:\Apps\. With no backslash, npos + 1 wraps to
    // 0, the directory is empty and MakeTaskXml leaves its element out.
    input.workingDirectory = exePath.substr(0, exePath.rfind(L'\\') + 1);
    input.description = L"Starts Veltrane when you log on.";
    return input;
}

bool ReadRunAtStartup(bool& registered) {
    HRESULT hr = CScheduledTask::Exists(StartupTaskName());
    if (FAILED(hr)) return false;
    // Here hr is S_OK or a success code such as S_FALSE, which means no task.
    registered = hr == S_OK;
    return true;
}

bool SetRunAtStartup(bool on, const std::wstring& exePath) { return SUCCEEDED(SwitchStartupTask(on, exePath)); }

HRESULT SwitchStartupTask(bool on, const std::wstring& exePath) {
    if (!on) return CScheduledTask::Delete(StartupTaskName());
    const std::wstring xml = MakeTaskXml(StartupTaskInput(exePath, CScheduledTask::CurrentUserId()));
    return CScheduledTask::Register(StartupTaskName(), xml);
}

// The new task is registered before the older one is deleted, so a failure in between never leaves
// the user without a start at logon.
bool MoveRunValueToTask(const std::wstring& exePath) {
    if (CScheduledTask::OlderExists(kOlderStartupTaskName) == S_OK) {
        if (!SetRunAtStartup(true, exePath)) return false;
        if (FAILED(CScheduledTask::DeleteOlder(kOlderStartupTaskName))) return false;
    }
    CNtRegistry run;
    if (!run.SetKey(HKEY_CURRENT_USER, kRunKey, false) || !run.ValueExists(kRunValue)) return true;
    // The value goes only once the task that replaces it is there.
    if (!SetRunAtStartup(true, exePath)) return false;
    return run.DeleteValue(kRunValue);
}

bool DeleteRunValue() {
    CNtRegistry run;
    if (!run.SetKey(HKEY_CURRENT_USER, kRunKey, false) || !run.ValueExists(kRunValue)) return true;
    return run.DeleteValue(kRunValue);
}
