// The application object: one copy per desktop, the options in Veltrane.ini
// in the user's data folder (repair/DataFolders.h), the weekly scheduled task (whose start, with
// kScanSwitch, scans at once), the start at logon (RunAtStartup.h), and the
// main window run as a modal dialog.
// It owns the scan's results model and the scan session over it (the
// session every scan of the window runs in).
#pragma once

#include <string>

#include "repair/DeploymentSettings.h"
#include "scan/ScanResult.h"
#include "ui/Dialog.h"

#include "app/TaskXml.h"

// The command-line switch of the weekly task's start.
const wchar_t kScanSwitch[] = L"/scan";
// Removes the current user's weekly and logon tasks, and an older version's
// tasks and Run value, and ends without a window: exit code 0 when all are
// gone, else 1.
const wchar_t kUnregisterSwitch[] = L"/unregister";
// The same for every user's tasks (the whole task folder): the uninstaller's.
const wchar_t kUnregisterAllSwitch[] = L"/unregister-all";

// The older versions' weekly task in the root folder (and as a 1.0 task).
extern const wchar_t kOlderWeeklyTaskName[];
// "Weekly Scan <SID>", the current user's weekly task.
std::wstring WeeklyTaskName();
// The weekly task: today's weekday at 19:15, the program with kScanSwitch.
TaskXmlInput WeeklyScanTaskInput(const std::wstring& exePath, const std::wstring& userId, const SYSTEMTIME& today);

class CDEFApp : public IMessageHook {
public:
    CDEFApp();
    ~CDEFApp() override;
    static CDEFApp* Instance() { return instance; }

    // Returns false so that the program ends after it (the main window has
    // then run and closed, or this is a second copy).
    bool InitInstance();
    int ExitInstance();

    void LoadOptions();
    // False when the settings file could not be written.
    bool SaveOptions();
    // What the start does with the tasks: an older version's 1.0 task gives
    // way to the 2.0 one; a policy's choice is applied at every start; the
    // first start (no "Schedule Task" 0 in the settings yet) registers the
    // weekly scan and the start at logon as the installer's defaults say.
    // "Schedule Task" 0 is written only once that worked.
    void RegisterSchedule();
    // The user's weekly task, which starts the program with kScanSwitch.
    bool WeeklyScanRegistered() const;
    // Registers or removes the weekly task as the user asked, which settles
    // the first start's work; false when that failed (weeklyScanProblem then says why).
    bool SetWeeklyScan(bool on);
    // Registers or removes the logon task; false when that failed (startupProblem says why).
    bool SetStartupTask(bool on);
    // The home page's line about the weekly scan, as the Task Scheduler has it.
    std::wstring WeeklyScanSummary() const;
    // What kUnregisterSwitch does; true when nothing of the user's is left.
    bool Unregister() const;
    // What kUnregisterAllSwitch does; true when no task of any user is left.
    bool UnregisterAll() const;
    bool PreTranslateMessage(MSG& msg) override;

    // The caption of every message box is the application title.
    int ShowMessage(HWND owner, const std::wstring& text, UINT flags) const;
    // The help page installed beside the program.
    std::wstring HelpFilePath() const;
    // Opens the help page installed beside the program, or says why not.
    void ShowHelp(HWND owner) const;
    // Opens the vendor's download page, or tells the version where there is none.
    void ShowDownloadPage(HWND owner) const;
    // Empty when the settings name no vendor's site.
    std::wstring DownloadPageAddress() const;

    ScanModel model;
    ScanSession session;

    std::wstring exeName;  // the executable's base name: semaphore, window property, title
    std::wstring exePath;
    std::wstring programFolder;  // the program's own folder (the help page), with its trailing backslash
    std::wstring iniPath;
    std::wstring taskName;
    std::wstring vendorHost;
    int startup = 0;
    int scheduleTask = 1;
    // What an administrator set: policies and the installer's defaults (read at the start).
    DeploymentSettings deployment;
    // The last failed call on each task, in plain words with the reason;
    // empty when the last call worked.
    std::wstring weeklyScanProblem, startupProblem;
    // Started by the weekly task (kScanSwitch): the window scans at once.
    bool scanAtStart = false;
    // Where an older version's data went, and what the start removed of an
    // interrupted backup or restore; the main window shows it once.
    std::wstring leftoverNotice;

private:
    bool ActivateRunningCopy();
    // True when this copy is the one that runs, after waiting a few seconds
    // for a copy that is closing.
    bool ClaimSingleInstance();
    HRESULT SaveWeeklyTask() const;
    // An older version's weekly and logon tasks and Run value; true when none is left.
    static bool RemoveOlderTasks();
    // SetWeeklyScan without settling the first start's work.
    bool SwitchWeeklyTask(bool on);

    static CDEFApp* instance;
    HANDLE singleInstance = nullptr;
    bool oleReady = false;
    bool optionsLoaded = false;
    int exitCode = 0;
};
