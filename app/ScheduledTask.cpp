#include "app/ScheduledTask.h"

#define SECURITY_WIN32
#include <security.h>

// clang-format off
#include <mstask.h>
#include <taskschd.h>
// clang-format on

#include <cwctype>

namespace {

bool IsMissingTask(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Releases a COM pointer when it goes out of scope.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (pointer) pointer->Release();
    }
    T* operator->() const { return pointer; }
    T** Out() { return &pointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&pointer); }

private:
    T* pointer = nullptr;
};

// A BSTR for one call.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value); }
    operator BSTR() const { return value; }

private:
    BSTR value;
};

// The Task Scheduler's root folder on this computer.
HRESULT OpenRootFolder(ComRef<ITaskFolder>& root) {
    ComRef<ITaskService> service;
    HRESULT hr =
        CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.OutVoid());
    if (FAILED(hr)) return hr;
    VARIANT none;
    VariantInit(&none);
    if (FAILED(hr = service->Connect(none, none, none, none))) return hr;
    Bstr slash(L"\\");
    return service->GetFolder(slash, root.Out());
}

HRESULT OpenLegacyScheduler(ComRef<ITaskScheduler>& scheduler) {
    return CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                            scheduler.OutVoid());
}

}  // namespace

HRESULT CScheduledTask::Register(const std::wstring& name, const std::wstring& xml) {
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenRootFolder(root);
    if (FAILED(hr)) return hr;
    Bstr taskName(name), text(xml);
    VARIANT none;
    VariantInit(&none);
    ComRef<IRegisteredTask> task;
    return root->RegisterTask(taskName, text, TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN, none,
                              task.Out());
}

HRESULT CScheduledTask::Exists(const std::wstring& name) {
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenRootFolder(root);
    if (FAILED(hr)) return hr;
    Bstr taskName(name);
    ComRef<IRegisteredTask> task;
    hr = root->GetTask(taskName, task.Out());
    if (SUCCEEDED(hr)) return S_OK;
    return IsMissingTask(hr) ? S_FALSE : hr;
}

HRESULT CScheduledTask::Delete(const std::wstring& name) {
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenRootFolder(root);
    if (FAILED(hr)) return hr;
    Bstr taskName(name);
    hr = root->DeleteTask(taskName, 0);
    return IsMissingTask(hr) ? S_OK : hr;
}

HRESULT CScheduledTask::ReadXml(const std::wstring& name, std::wstring& xml) {
    xml.clear();
    ComRef<ITaskFolder> root;
    HRESULT hr = OpenRootFolder(root);
    if (FAILED(hr)) return hr;
    Bstr taskName(name);
    ComRef<IRegisteredTask> task;
    if (FAILED(hr = root->GetTask(taskName, task.Out()))) return hr;
    BSTR text = nullptr;
    hr = task->get_Xml(&text);
    if (SUCCEEDED(hr) && text) xml.assign(text, SysStringLen(text));
    SysFreeString(text);
    return hr;
}

std::wstring CScheduledTask::FailureReason(HRESULT hr) {
    std::wstring reason;
    switch (hr) {
        case SCHED_E_SERVICE_NOT_RUNNING:
            reason = L"the Task Scheduler service is not running";
            break;
        case E_ACCESSDENIED:
            reason = L"the Task Scheduler refused access";
            break;
        case REGDB_E_CLASSNOTREG:
            reason = L"this Windows has no Task Scheduler";
            break;
        default: {
            wchar_t* text = nullptr;
            if (FormatMessageW(
                    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                    nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) &&
                text) {
                reason = text;
                LocalFree(text);
            }
            // The system's sentence, without its full stop and line end, and starting in lower case.
            while (!reason.empty() &&
                   (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' || reason.back() == L'.'))
                reason.pop_back();
            if (reason.size() > 1 && iswupper(reason[0]) && !iswupper(reason[1])) reason[0] = towlower(reason[0]);
            if (reason.empty()) reason = L"the Task Scheduler reported an error";
        }
    }
    wchar_t code[16];
    wsprintfW(code, L" (0x%08X)", static_cast<unsigned>(hr));
    return reason + code;
}

std::wstring CScheduledTask::CurrentUserId() {
    wchar_t name[512] = L"";
    ULONG length = 512;
    if (GetUserNameExW(NameSamCompatible, name, &length)) return name;
    DWORD shortLength = 512;
    return GetUserNameW(name, &shortLength) ? name : L"";
}

HRESULT CScheduledTask::LegacyExists(const std::wstring& name) {
    ComRef<ITaskScheduler> scheduler;
    HRESULT hr = OpenLegacyScheduler(scheduler);
    if (FAILED(hr)) return hr;
    ComRef<ITask> task;
    hr = scheduler->Activate(name.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(task.Out()));
    if (SUCCEEDED(hr)) return S_OK;
    return IsMissingTask(hr) ? S_FALSE : hr;
}

HRESULT CScheduledTask::DeleteLegacy(const std::wstring& name) {
    ComRef<ITaskScheduler> scheduler;
    HRESULT hr = OpenLegacyScheduler(scheduler);
    if (FAILED(hr)) return hr;
    hr = scheduler->Delete(name.c_str());
    return IsMissingTask(hr) ? S_OK : hr;
}
