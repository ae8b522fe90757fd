#include "app/DEFApp.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <vector>

#include "Version.h"
#include "app/DEFDlg.h"
#include "app/RunAtStartup.h"
#include "app/ScheduledTask.h"
#include "app/TaskXml.h"
#include "app/VendorLink.h"
#include "registry/NtRegistry.h"
#include "repair/DataFolders.h"
#include "repair/InterruptedLeftovers.h"
#include "repair/OlderDataMove.h"
#include "repair/ScanHistory.h"
#include "res/resource.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

namespace {
const wchar_t kOptions[] = L"Options";
const wchar_t kProductName[] = L"Veltrane";
// How long a new copy waits for one that is closing to end.
const DWORD kClosingCopyWaitMs = 8000;

// True when the command line holds the switch, as /name or -name.
bool HasSwitch(const wchar_t* slashForm) {
    const std::wstring dashForm = std::wstring(L"-") + (slashForm + 1);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return false;
    bool found = false;
    for (int i = 1; i < count; ++i) {
        if (lstrcmpiW(arguments[i], slashForm) == 0 || lstrcmpiW(arguments[i], dashForm.c_str()) == 0) found = true;
    }
    LocalFree(arguments);
    return found;
}

std::wstring ModulePath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

int ReadOption(const std::wstring& ini, const wchar_t* key, int fallback) {
    if (!SettingsPathUsable(ini)) return fallback;
    return static_cast<int>(GetPrivateProfileIntW(kOptions, key, fallback, ini.c_str()));
}

bool WriteOption(const std::wstring& ini, const wchar_t* key, int value) {
    wchar_t text[16];
    wsprintfW(text, L"%d", value);
    return SettingsPathUsable(ini) && WritePrivateProfileStringW(kOptions, key, text, ini.c_str()) != 0;
}
}  // namespace

CDEFApp* CDEFApp::instance = nullptr;

CDEFApp::CDEFApp() : session(model) { instance = this; }

CDEFApp::~CDEFApp() {
    if (instance == this) instance = nullptr;
}

bool CDEFApp::ActivateRunningCopy() {
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window && IsWindow(window);
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (!GetPropW(window, exeName.c_str())) continue;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        SetForegroundWindow(GetLastActivePopup(window));
        return true;
    }
    return false;
}

bool CDEFApp::ClaimSingleInstance() {
    // The running copy owns the mutex until its very end, after its window
    // is gone and its options are written.
    singleInstance = CreateMutexW(nullptr, TRUE, exeName.c_str());
    if (!singleInstance) return false;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return true;
    // Another copy: a running one is brought forward; one that is closing
    // (its window already gone) is waited for, so that a start right after
    // closing the program is not lost.
    DWORD start = GetTickCount();
    for (;;) {
        if (ActivateRunningCopy()) break;
        DWORD waited = WaitForSingleObject(singleInstance, 100);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
        if (waited != WAIT_TIMEOUT || GetTickCount() - start >= kClosingCopyWaitMs) break;
    }
    CloseHandle(singleInstance);
    singleInstance = nullptr;
    return false;
}

bool CDEFApp::InitInstance() {
    taskName = WeeklyTaskName();
    if (HasSwitch(kUnregisterAllSwitch)) {
        // No window and no options: the installer runs this before it removes the files.
        exitCode = UnregisterAll() ? 0 : 1;
        return false;
    }
    if (HasSwitch(kUnregisterSwitch)) {
        exitCode = Unregister() ? 0 : 1;
        return false;
    }
    exePath = ModulePath();
    exeName = FileTitlePart(exePath);
    if (!ClaimSingleInstance()) return false;

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (FAILED(OleInitialize(nullptr))) return false;
    oleReady = true;
    // The one switch: the weekly task's start scans at once. Anything else is ignored.
    scanAtStart = HasSwitch(kScanSwitch);

    programFolder = exePath.substr(0, exePath.rfind(L'\\') + 1);
    // Each user's own data, never beside the program (which a user may not write,
    // and every user would share).
    model.dataFolder = MadeUserDataFolder();
    if (model.dataFolder.empty()) {
        ShowMessage(nullptr,
                    L"Veltrane could not make its data folder (%LOCALAPPDATA%\\Veltrane), where it keeps "
                    L"your settings and backups.",
                    MB_OK | MB_ICONERROR);
        return false;
    }
    iniPath = model.dataFolder + kProductName + L".ini";
    const std::wstring moveNotice =
        OlderDataMoveText(programFolder, model.dataFolder, MoveOlderData(programFolder, model.dataFolder));
    // An older version's Run value or elevated root-folder logon task becomes
    // this user's logon task.
    MoveRunValueToTask(NormalizedPath(exePath));
    deployment = DeploymentSettings::Read();
    LoadOptions();
    RegisterSchedule();
    LoadIgnoreList(model.dataFolder);
    leftoverNotice = LeftoverCleanupText(model.dataFolder, RemoveInterruptedLeftovers(model.dataFolder));
    if (!moveNotice.empty())
        leftoverNotice = moveNotice + (leftoverNotice.empty() ? L"" : L"\r\n\r\n") + leftoverNotice;

    CDEFDlg mainWindow(*this);
    mainWindow.DoModal(nullptr, this);
    return false;
}

int CDEFApp::ExitInstance() {
    // A second copy never loaded the options: it must not overwrite them.
    if (optionsLoaded && !SaveOptions()) ShowMessage(nullptr, SettingsNotSavedText(iniPath), MB_OK | MB_ICONWARNING);
    if (oleReady) OleUninitialize();
    oleReady = false;
    if (singleInstance) {
        ReleaseMutex(singleInstance);
        CloseHandle(singleInstance);
    }
    singleInstance = nullptr;
    return exitCode;
}

void CDEFApp::LoadOptions() {
    // A policy decides; else the user's choice; else the installer's default.
    const DeployedOption& automatic = deployment.autoRepair;
    model.autoRepair =
        automatic.Enforced() ? automatic.On(false) : ReadOption(iniPath, L"AutoRepair", automatic.On(false) ? 1 : 0);
    // The option follows the logon task, whatever the file says.
    bool registered = false;
    startup = ReadRunAtStartup(registered) && registered ? 1 : 0;
    wchar_t host[256] = L"";
    if (SettingsPathUsable(iniPath))
        GetPrivateProfileStringW(kOptions, L"VendorHost", L"", host, 256, iniPath.c_str());
    vendorHost = IsPlainHostName(host) ? host : L"";
    optionsLoaded = true;
}

bool CDEFApp::SaveOptions() {
    // "Schedule Task" is written by RegisterSchedule alone, once the first
    // start's tasks are there: a failed registration leaves it to the next start.
    bool saved = WriteOption(iniPath, L"AutoRepair", model.autoRepair);
    return WriteOption(iniPath, L"Startup", startup) && saved;
}

void CDEFApp::RegisterSchedule() {
    scheduleTask = ReadOption(iniPath, L"Schedule Task", 1);
    const bool firstStart = scheduleTask == 1;
    // An older version's weekly task (a Task Scheduler 1.0 task, or a 2.0
    // task in the root folder that ran with the highest rights) gives way to
    // this user's task, which is registered in its place.
    const bool legacy = CScheduledTask::LegacyExists(kOlderWeeklyTaskName) == S_OK;
    if (legacy) {
        HRESULT hr = CScheduledTask::DeleteLegacy(kOlderWeeklyTaskName);
        if (FAILED(hr)) {
            weeklyScanProblem =
                L"The older weekly scan could not be removed: " + CScheduledTask::FailureReason(hr) + L".";
            return;
        }
    }
    const bool olderElevated = CScheduledTask::OlderExists(kOlderWeeklyTaskName) == S_OK;
    HRESULT olderRemoved = olderElevated ? CScheduledTask::DeleteOlder(kOlderWeeklyTaskName) : S_OK;
    bool done = true;
    const DeployedOption& weekly = deployment.weeklyScan;
    const bool older = legacy || olderElevated;
    if (weekly.Enforced()) {
        // Only a change is written: a policy is applied at every start.
        const bool on = weekly.On(true);
        if (WeeklyScanRegistered() != on || older) done = SwitchWeeklyTask(on);
    } else if (older || firstStart) {
        // Registered anew, also over a task of a copy elsewhere.
        done = SwitchWeeklyTask(older || weekly.On(true));
    }
    // Said after the registration, which clears the problem when it works.
    if (FAILED(olderRemoved))
        weeklyScanProblem = L"The older weekly scan, which ran with administrator rights, could not be removed: " +
                            CScheduledTask::FailureReason(olderRemoved) + L". An administrator can delete the task " +
                            kOlderWeeklyTaskName + L" in the Task Scheduler.";
    const DeployedOption& logon = deployment.startAtLogon;
    if (logon.Enforced()) {
        bool registered = false;
        if (!ReadRunAtStartup(registered) || registered != logon.On(false))
            done = SetStartupTask(logon.On(false)) && done;
    } else if (firstStart && logon.On(false)) {
        done = SetStartupTask(true) && done;
    }
    if (firstStart && done) {
        scheduleTask = 0;
        WriteOption(iniPath, L"Schedule Task", 0);
    }
}

bool CDEFApp::WeeklyScanRegistered() const { return CScheduledTask::Exists(taskName) == S_OK; }

bool CDEFApp::SetWeeklyScan(bool on) {
    if (!SwitchWeeklyTask(on)) return false;
    // The user's choice: nothing is left for the next start to do.
    scheduleTask = 0;
    WriteOption(iniPath, L"Schedule Task", 0);
    return true;
}

bool CDEFApp::SwitchWeeklyTask(bool on) {
    HRESULT hr = on ? SaveWeeklyTask() : CScheduledTask::Delete(taskName);
    if (FAILED(hr)) {
        weeklyScanProblem =
            std::wstring(on ? L"The weekly scan could not be scheduled: " : L"The weekly scan could not be removed: ") +
            CScheduledTask::FailureReason(hr) + L".";
        return false;
    }
    weeklyScanProblem.clear();
    return true;
}

bool CDEFApp::SetStartupTask(bool on) {
    HRESULT hr = SwitchStartupTask(on, NormalizedPath(exePath));
    if (FAILED(hr)) {
        startupProblem = std::wstring(on ? L"The start at logon could not be scheduled: "
                                         : L"The start at logon could not be removed: ") +
                         CScheduledTask::FailureReason(hr) + L".";
        return false;
    }
    startupProblem.clear();
    startup = on ? 1 : 0;
    return true;
}

std::wstring CDEFApp::WeeklyScanSummary() const {
    if (!weeklyScanProblem.empty()) return weeklyScanProblem;
    HRESULT state = CScheduledTask::Exists(taskName);
    if (FAILED(state))
        return L"Whether a weekly scan is scheduled is not known: " + CScheduledTask::FailureReason(state) + L".";
    if (state == S_OK) return L"A scheduled weekly scan keeps you up to date.";
    if (deployment.weeklyScan.Enforced()) return L"Your administrator has turned the weekly scan off.";
    return L"No weekly scan is scheduled: Settings turns it on.";
}

const wchar_t kOlderWeeklyTaskName[] = L"Veltrane Schedule";

std::wstring WeeklyTaskName() { return L"Weekly Scan " + CScheduledTask::CurrentUserSid(); }

TaskXmlInput WeeklyScanTaskInput(const std::wstring& exePath, const std::wstring& userId, const SYSTEMTIME& today) {
    TaskXmlInput input;
    input.trigger = TaskXmlInput::kWeekly;
    input.start = today;
    input.start.wHour = 19;
    input.start.wMinute = 15;
    input.userId = userId;
    input.command = exePath;
    input.arguments = kScanSwitch;
    input.workingDirectory = exePath.substr(0, exePath.rfind(L'\\') + 1);
    input.description = L"Run " + std::wstring(kProductName) + L" at Scheduled Time.";
    return input;
}

HRESULT CDEFApp::SaveWeeklyTask() const {
    SYSTEMTIME today;
    GetLocalTime(&today);
    NormalizedPath program(exePath);
    const std::wstring xml = MakeTaskXml(WeeklyScanTaskInput(program, CScheduledTask::CurrentUserId(), today));
    return CScheduledTask::Register(taskName, xml);
}

bool CDEFApp::Unregister() const {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
    bool removed = SUCCEEDED(CScheduledTask::Delete(taskName));
    removed = SetRunAtStartup(false, std::wstring()) && removed;
    removed = RemoveOlderTasks() && removed;
    CoUninitialize();
    return removed;
}

bool CDEFApp::UnregisterAll() const {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
    bool removed = SUCCEEDED(CScheduledTask::DeleteAll());
    removed = RemoveOlderTasks() && removed;
    CoUninitialize();
    return removed;
}

bool CDEFApp::RemoveOlderTasks() {
    bool removed = SUCCEEDED(CScheduledTask::DeleteLegacy(kOlderWeeklyTaskName));
    removed = SUCCEEDED(CScheduledTask::DeleteOlder(kOlderWeeklyTaskName)) && removed;
    removed = SUCCEEDED(CScheduledTask::DeleteOlder(kOlderStartupTaskName)) && removed;
    return DeleteRunValue() && removed;
}

bool CDEFApp::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        // As the Help button: the main window says so when nothing opens it.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && GetPropW(root, exeName.c_str()))
            PostMessageW(root, WM_COMMAND, MAKEWPARAM(IDC_HELP_BUTTON, BN_CLICKED), 0);
        return true;
    }
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        // The main window decides what Enter and Esc do on each page; a held
        // key presses once.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (!root || !GetPropW(root, exeName.c_str())) return false;
        if (!(msg.lParam & (1 << 30))) SendMessageW(root, WM_APP_DIALOG_KEY, msg.wParam, 0);
        return true;
    }
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_UP || msg.wParam == VK_DOWN) &&
        (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0)) {
        // Win+Up and Win+Down, where no shell takes them first: maximise, and
        // restore (or minimise a restored window), as the shell does.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (!root || !GetPropW(root, exeName.c_str())) return false;
        WPARAM command = msg.wParam == VK_UP ? SC_MAXIMIZE : IsZoomed(root) ? SC_RESTORE : SC_MINIMIZE;
        PostMessageW(root, WM_SYSCOMMAND, command, 0);
        return true;
    }
    return false;
}

int CDEFApp::ShowMessage(HWND owner, const std::wstring& text, UINT flags) const {
    // The control that asked gets the keyboard back, unless the answer took
    // it away (a page switched, a button disabled): the main window does it.
    HWND focus = GetFocus();
    HWND root = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    int answer = MessageBoxW(owner, text.c_str(), exeName.c_str(), flags);
    if (root && IsWindow(root) && GetPropW(root, exeName.c_str()))
        SendMessageW(root, WM_APP_RESTORE_FOCUS, reinterpret_cast<WPARAM>(focus), 0);
    return answer;
}

std::wstring CDEFApp::HelpFilePath() const { return programFolder + kHelpFileName; }
std::wstring CDEFApp::DownloadPageAddress() const { return VendorPageAddress(vendorHost, kDownloadPagePath); }

void CDEFApp::ShowHelp(HWND hwnd) const {
    // The help is a page installed beside the program: it needs no network.
    std::wstring path = HelpFilePath();
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ShowMessage(hwnd, L"The help page is missing:\n" + path + L"\nInstalling Veltrane again puts it back.",
                        MB_OK | MB_ICONWARNING);
        return;
    }
    if (OpenWebPage(path)) return;
    ShowMessage(hwnd, L"No web browser could open the help page.\nYou can open it yourself:\n" + path,
                    MB_OK | MB_ICONINFORMATION);
}

void CDEFApp::ShowDownloadPage(HWND hwnd) const {
    std::wstring address = DownloadPageAddress();
    if (address.empty()) {
        ShowMessage(hwnd,
                        L"This is Veltrane " VELTRANE_VERSION_WSTRING L".\nNewer versions are published where you got "
                        L"Veltrane: its installer upgrades this copy and keeps your backups and settings.",
                        MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (OpenWebPage(address)) return;
    ShowMessage(hwnd, L"No web browser could open the download page.\nPlease visit it yourself:\n" + address,
                    MB_OK | MB_ICONINFORMATION);
}
