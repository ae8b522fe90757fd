// A task of the Task Scheduler 1.0 described before it is saved.
//
//   CScheduledTask task;  task.SetProgram(exe);  task.SetFrequency(CScheduledTask::kWeekly);
//   task.SetStartDateTime(today);  HRESULT hr = task.SaveTask(L"Veltrane Schedule", false);
#pragma once

// clang-format off
#include <windows.h>
#include <mstask.h>
// clang-format on

#include <string>

class CScheduledTask {
public:
    enum Frequency { kOnce = 1, kDaily = 2, kWeekly = 3, kMonthly = 4 };

    CScheduledTask();

    // Seconds and milliseconds are cleared.
    void SetStartDateTime(const SYSTEMTIME& start);
    void SetEndDate(const SYSTEMTIME& end);
    void SetFrequency(Frequency value) { frequency = value; }
    void SetProgram(const std::wstring& path) { program = path; }
    void SetParameters(const std::wstring& text) { parameters = text; }
    void SetWorkingFolder(const std::wstring& path) { workingFolder = path; }
    void SetAccountName(const std::wstring& name) { accountName = name; }
    void SetPassword(const std::wstring& text) { password = text; }
    void SetComment(const std::wstring& text) { comment = text; }

    // The trigger the saved task gets (size 48, begin and start from the start date).
    TASK_TRIGGER MakeTrigger() const;
    HRESULT SaveTask(const std::wstring& taskName, bool failIfExists) const;

    // S_OK when a task of that name exists, S_FALSE when it does not, else the failure.
    static HRESULT TaskExists(const std::wstring& taskName);
    static HRESULT DeleteTask(const std::wstring& taskName);
    // The saved task's parameters (empty when it has none).
    static HRESULT ReadParameters(const std::wstring& taskName, std::wstring& parameters);
    static HRESULT WriteParameters(const std::wstring& taskName, const std::wstring& parameters);

private:
    HRESULT FillTask(ITask* task) const;

    SYSTEMTIME start = {};
    SYSTEMTIME end = {};
    Frequency frequency = kOnce;
    std::wstring program, parameters, workingFolder, accountName, password, comment;
    bool ntFamily = true;
};
