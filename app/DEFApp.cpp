#include "app/DEFApp.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <vector>

#include "app/DEFDlg.h"
#include "app/ScheduledTask.h"
#include "app/VendorLink.h"
#include "registry/NtRegistry.h"
#include "repair/InterruptedLeftovers.h"
#include "repair/ScanHistory.h"
#include "res/resource.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

namespace {
const wchar_t kOptions[] = L"Options";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kProductName[] = L"Veltrane";
// How long a new copy waits for one that is closing to end.
const DWORD kClosingCopyWaitMs = 8000;

bool HasScanSwitch() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return false;
    bool found = false;
    for (int i = 1; i < count; ++i) {
        if (lstrcmpiW(arguments[i], kScanSwitch) == 0 || lstrcmpiW(arguments[i], L"-scan") == 0) found = true;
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

CDEFApp::CDEFApp() {
    instance = this;
    SetScanModel(this);
}

CDEFApp::~CDEFApp() {
    SetScanModel(nullptr);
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
    exePath = ModulePath();
    exeName = FileTitlePart(exePath);
    if (!ClaimSingleInstance()) return false;

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (FAILED(OleInitialize(nullptr))) return false;
    oleReady = true;
    // The one switch: the weekly task's start scans at once. Anything else is ignored.
    scanAtStart = HasScanSwitch();

    programFolder = exePath.substr(0, exePath.rfind(L'\\') + 1);
    iniPath = programFolder + kProductName + L".ini";
    LoadOptions();
    taskName = std::wstring(kProductName) + L" Schedule";
    RegisterSchedule();
    LoadIgnoreList(programFolder);
    leftoverNotice = LeftoverCleanupText(programFolder, RemoveInterruptedLeftovers(programFolder));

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
    return 0;
}

void CDEFApp::LoadOptions() {
    autoRepair = ReadOption(iniPath, L"AutoRepair", 0);
    startup = ReadOption(iniPath, L"Startup", 0);
    CNtRegistry run;
    startup = run.SetKey(HKEY_CURRENT_USER, kRunKey, true) && run.ValueExists(kProductName) ? 1 : 0;
    wchar_t host[256] = L"";
    if (SettingsPathUsable(iniPath))
        GetPrivateProfileStringW(kOptions, L"VendorHost", kDefaultVendorHost, host, 256, iniPath.c_str());
    vendorHost = IsPlainHostName(host) ? host : kDefaultVendorHost;
    optionsLoaded = true;
}

bool CDEFApp::SaveOptions() {
    bool saved = WriteOption(iniPath, L"AutoRepair", autoRepair);
    saved = WriteOption(iniPath, L"Startup", startup) && saved;
    return WriteOption(iniPath, L"Schedule Task", scheduleTask) && saved;
}

void CDEFApp::RegisterSchedule() {
    scheduleTask = ReadOption(iniPath, L"Schedule Task", 1);
    if (scheduleTask != 1) {
        // A task saved by an older version only opened the window.
        std::wstring parameters;
        if (SUCCEEDED(CScheduledTask::ReadParameters(taskName, parameters)) && parameters != kScanSwitch)
            CScheduledTask::WriteParameters(taskName, kScanSwitch);
        return;
    }
    if (SaveWeeklyTask()) {
        scheduleTask = 0;
        WriteOption(iniPath, L"Schedule Task", 0);
    }
}

bool CDEFApp::WeeklyScanRegistered() const { return CScheduledTask::TaskExists(taskName) == S_OK; }

bool CDEFApp::SetWeeklyScan(bool on) {
    if (!on) return SUCCEEDED(CScheduledTask::DeleteTask(taskName));
    if (!SaveWeeklyTask()) return false;
    // Registered now: nothing is left for the next start to do.
    scheduleTask = 0;
    WriteOption(iniPath, L"Schedule Task", 0);
    return true;
}

bool CDEFApp::SaveWeeklyTask() const {
    SYSTEMTIME start;
    GetLocalTime(&start);
    start.wHour = 19;
    start.wMinute = 15;
    CScheduledTask task;
    NormalizedPath program(exePath);
    task.SetProgram(program);
    task.SetParameters(kScanSwitch);
    task.SetWorkingFolder(programFolder);
    task.SetComment(L"Run " + std::wstring(kProductName) + L" at Scheduled Time.");
    task.SetFrequency(CScheduledTask::kWeekly);
    task.SetStartDateTime(start);
    return task.SaveTask(taskName, false) == S_OK;
}

bool CDEFApp::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        // As the Help button: the main window says so when no browser opens it.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        if (root && GetPropW(root, exeName.c_str()))
            PostMessageW(root, WM_COMMAND, MAKEWPARAM(IDC_HELP_BUTTON, BN_CLICKED), 0);
        return true;
    }
    return false;
}

int CDEFApp::ShowMessage(HWND owner, const std::wstring& text, UINT flags) const {
    return MessageBoxW(owner, text.c_str(), exeName.c_str(), flags);
}

std::wstring CDEFApp::HelpPageAddress() const { return VendorPageAddress(vendorHost, kHelpPagePath); }
std::wstring CDEFApp::DownloadPageAddress() const { return VendorPageAddress(vendorHost, kDownloadPagePath); }
