#include "app/ScheduledTask.h"

CScheduledTask::CScheduledTask() { ntFamily = GetVersion() < 0x80000000; }

void CScheduledTask::SetStartDateTime(const SYSTEMTIME& value) {
    start = value;
    start.wSecond = 0;
    start.wMilliseconds = 0;
}

void CScheduledTask::SetEndDate(const SYSTEMTIME& value) { end = value; }

TASK_TRIGGER CScheduledTask::MakeTrigger() const {
    TASK_TRIGGER trigger = {};
    trigger.cbTriggerSize = sizeof(TASK_TRIGGER);
    trigger.wBeginYear = start.wYear;
    trigger.wBeginMonth = start.wMonth;
    trigger.wBeginDay = start.wDay;
    trigger.wStartHour = start.wHour;
    trigger.wStartMinute = start.wMinute;
    if (end.wYear != 0) {
        trigger.wEndYear = end.wYear;
        trigger.wEndMonth = end.wMonth;
        trigger.wEndDay = end.wDay;
        trigger.rgFlags |= TASK_TRIGGER_FLAG_HAS_END_DATE;
    }
    switch (frequency) {
        case kOnce:
            trigger.TriggerType = TASK_TIME_TRIGGER_ONCE;
            break;
        case kDaily:
            trigger.TriggerType = TASK_TIME_TRIGGER_DAILY;
            trigger.Type.Daily.DaysInterval = 1;
            break;
        case kWeekly:
            trigger.TriggerType = TASK_TIME_TRIGGER_WEEKLY;
            trigger.Type.Weekly.WeeksInterval = 1;
            trigger.Type.Weekly.rgfDaysOfTheWeek = static_cast<WORD>(1u << start.wDayOfWeek);
            break;
        case kMonthly:
            trigger.TriggerType = TASK_TIME_TRIGGER_MONTHLYDATE;
            trigger.Type.MonthlyDate.rgfDays = start.wDay ? 1u << (start.wDay - 1) : 0;
            trigger.Type.MonthlyDate.rgfMonths = 0xFFF;
            break;
    }
    return trigger;
}

HRESULT CScheduledTask::FillTask(ITask* task) const {
    HRESULT hr = task->SetApplicationName(program.c_str());
    if (FAILED(hr)) return hr;
    if (!parameters.empty() && FAILED(hr = task->SetParameters(parameters.c_str()))) return hr;
    if (!workingFolder.empty() && FAILED(hr = task->SetWorkingDirectory(workingFolder.c_str()))) return hr;
    if (!comment.empty() && FAILED(hr = task->SetComment(comment.c_str()))) return hr;
    DWORD flags =
        TASK_FLAG_RUN_ONLY_IF_LOGGED_ON | TASK_FLAG_KILL_IF_GOING_ON_BATTERIES | TASK_FLAG_DONT_START_IF_ON_BATTERIES;
    if (ntFamily) flags |= TASK_FLAG_INTERACTIVE;
    if (FAILED(hr = task->SetFlags(flags))) return hr;
    if (ntFamily) {
        wchar_t user[260] = L"";
        DWORD length = 260;
        GetUserNameW(user, &length);
        if (FAILED(hr = task->SetAccountInformation(user, nullptr))) return hr;
    }
    WORD index = 0;
    ITaskTrigger* trigger = nullptr;
    if (FAILED(hr = task->CreateTrigger(&index, &trigger))) return hr;
    TASK_TRIGGER description = MakeTrigger();
    hr = trigger->SetTrigger(&description);
    trigger->Release();
    if (FAILED(hr)) return hr;
    IPersistFile* file = nullptr;
    if (FAILED(hr = task->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return hr;
    hr = file->Save(nullptr, FALSE);
    file->Release();
    return hr;
}

HRESULT CScheduledTask::SaveTask(const std::wstring& taskName, bool failIfExists) const {
    if (start.wYear == 0 || taskName.empty() || program.empty()) return E_FAIL;
    ITaskScheduler* scheduler = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                                  reinterpret_cast<void**>(&scheduler));
    if (FAILED(hr)) return hr;
    ITask* existing = nullptr;
    if (SUCCEEDED(scheduler->Activate(taskName.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&existing)))) {
        existing->Release();
        if (failIfExists) {
            scheduler->Release();
            return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
        }
        if (FAILED(hr = scheduler->Delete(taskName.c_str()))) {
            scheduler->Release();
            return hr;
        }
    }
    ITask* task = nullptr;
    hr = scheduler->NewWorkItem(taskName.c_str(), CLSID_CTask, IID_ITask, reinterpret_cast<IUnknown**>(&task));
    if (SUCCEEDED(hr)) {
        hr = FillTask(task);
        task->Release();
    }
    scheduler->Release();
    return hr;
}

namespace {
// The Task Scheduler, or null with the failure in hr.
ITaskScheduler* OpenScheduler(HRESULT& hr) {
    ITaskScheduler* scheduler = nullptr;
    hr = CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                          reinterpret_cast<void**>(&scheduler));
    return SUCCEEDED(hr) ? scheduler : nullptr;
}

bool IsMissingTask(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}
}  // namespace

HRESULT CScheduledTask::TaskExists(const std::wstring& taskName) {
    HRESULT hr;
    ITaskScheduler* scheduler = OpenScheduler(hr);
    if (!scheduler) return hr;
    ITask* task = nullptr;
    hr = scheduler->Activate(taskName.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&task));
    if (task) task->Release();
    scheduler->Release();
    if (SUCCEEDED(hr)) return S_OK;
    return IsMissingTask(hr) ? S_FALSE : hr;
}

HRESULT CScheduledTask::DeleteTask(const std::wstring& taskName) {
    HRESULT hr;
    ITaskScheduler* scheduler = OpenScheduler(hr);
    if (!scheduler) return hr;
    hr = scheduler->Delete(taskName.c_str());
    scheduler->Release();
    return IsMissingTask(hr) ? S_OK : hr;
}

HRESULT CScheduledTask::ReadParameters(const std::wstring& taskName, std::wstring& parameters) {
    parameters.clear();
    HRESULT hr;
    ITaskScheduler* scheduler = OpenScheduler(hr);
    if (!scheduler) return hr;
    ITask* task = nullptr;
    hr = scheduler->Activate(taskName.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&task));
    if (SUCCEEDED(hr)) {
        LPWSTR text = nullptr;
        hr = task->GetParameters(&text);
        if (SUCCEEDED(hr) && text) parameters = text;
        CoTaskMemFree(text);
        task->Release();
    }
    scheduler->Release();
    return hr;
}

HRESULT CScheduledTask::WriteParameters(const std::wstring& taskName, const std::wstring& parameters) {
    HRESULT hr;
    ITaskScheduler* scheduler = OpenScheduler(hr);
    if (!scheduler) return hr;
    ITask* task = nullptr;
    hr = scheduler->Activate(taskName.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&task));
    if (SUCCEEDED(hr)) {
        hr = task->SetParameters(parameters.c_str());
        IPersistFile* file = nullptr;
        if (SUCCEEDED(hr) && SUCCEEDED(hr = task->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            hr = file->Save(nullptr, FALSE);
            file->Release();
        }
        task->Release();
    }
    scheduler->Release();
    return hr;
}
