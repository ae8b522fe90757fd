// gui_driver.exe: drives a running Veltrane.exe from outside by window
// messages, for the GUI scripts. One command per run; prints what it finds
// and exits 0 when the command's condition holds.
//
//   gui_driver watch-splash 30000 | wait-main 20000 | page | checked 1008 | click 1002 | show-page 2
//   | rect | park-mouse | point x y | drag x y dx dy | minimize | state | close | wait-gone 20000 | task "Veltrane
//   Schedule" | delete-task "Veltrane Schedule"
// clang-format off
#include <windows.h>
#include <mstask.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageCommands.h"
#include "ScanCommands.h"

namespace {

const wchar_t kSplashClass[] = L"SplashScreenExClass";
const UINT kShowPageMessage = WM_APP + 1;

HWND MainWindow() { return FindMainWindow(); }

HWND VisiblePage(HWND main) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = L"";
        GetClassNameW(child, cls, 64);
        if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

std::wstring Text(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

bool WaitFor(bool (*condition)(), DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

bool SplashVisible() {
    HWND splash = FindWindowW(kSplashClass, nullptr);
    return splash && IsWindowVisible(splash);
}
bool SplashGone() { return !SplashVisible(); }
bool MainShown() {
    HWND main = MainWindow();
    return main && IsWindowVisible(main) && VisiblePage(main);
}
bool MainGone() { return MainWindow() == nullptr; }

int WatchSplash(DWORD timeoutMs) {
    std::printf("watching\n");
    std::fflush(stdout);
    DWORD start = GetTickCount();
    if (!WaitFor(SplashVisible, timeoutMs)) {
        std::printf("splash never appeared\n");
        return 1;
    }
    HWND splash = FindWindowW(kSplashClass, nullptr);
    RECT r = {};
    GetWindowRect(splash, &r);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int shaped = GetWindowRgn(splash, region);
    POINT corner = {1, 1}, middle = {(r.right - r.left) / 2, (r.bottom - r.top) / 2};
    bool cornerCut = shaped != ERROR && !PtInRegion(region, corner.x, corner.y);
    bool middleKept = shaped != ERROR && PtInRegion(region, middle.x, middle.y);
    DeleteObject(region);
    DWORD appeared = GetTickCount() - start;
    std::printf("splash appeared %ldx%ld corner-cut=%d middle-kept=%d\n", r.right - r.left, r.bottom - r.top, cornerCut,
                middleKept);
    if (!WaitFor(SplashGone, 10000)) {
        std::printf("splash stayed\n");
        return 1;
    }
    std::printf("splash gone after %lu ms\n", GetTickCount() - start - appeared);
    return cornerCut && middleKept ? 0 : 1;
}

int Click(int id) {
    HWND main = MainWindow();
    if (!main) return 1;
    HWND button = GetDlgItem(main, id);
    HWND page = VisiblePage(main);
    if (!button && page) button = GetDlgItem(page, id);
    if (!button) {
        std::printf("no control %d\n", id);
        return 1;
    }
    // BM_CLICK presses and releases the button as the mouse would.
    SendMessageW(button, BM_CLICK, 0, 0);
    return 0;
}

int PrintPage() {
    HWND main = MainWindow();
    HWND page = main ? VisiblePage(main) : nullptr;
    if (!page) {
        std::printf("none\n");
        return 1;
    }
    std::printf("%ls\n", Text(page).c_str());
    return 0;
}

int PrintRect() {
    HWND main = MainWindow();
    if (!main) return 1;
    RECT r = {};
    GetWindowRect(main, &r);
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return 0;
}

// Presses the left button at a client point of the main window, moves the
// cursor by (dx, dy) and releases; prints how far the window moved.
int Drag(int x, int y, int dx, int dy) {
    HWND main = MainWindow();
    if (!main) return 1;
    RECT before = {};
    GetWindowRect(main, &before);
    POINT at = {x, y};
    ClientToScreen(main, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Sleep(200);
    SetCursorPos(at.x + dx, at.y + dy);
    Sleep(400);
    PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
    Sleep(200);
    RECT after = {};
    GetWindowRect(main, &after);
    std::printf("moved %ld %ld\n", after.left - before.left, after.top - before.top);
    return 0;
}

int PrintState() {
    HWND main = MainWindow();
    if (!main) return 1;
    std::printf("iconic=%d foreground=%d\n", IsIconic(main) ? 1 : 0, GetForegroundWindow() == main ? 1 : 0);
    return 0;
}

int TaskInfo(const wchar_t* name, bool remove) {
    if (FAILED(CoInitialize(nullptr))) return 2;
    ITaskScheduler* scheduler = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                                  reinterpret_cast<void**>(&scheduler));
    if (FAILED(hr)) {
        std::printf("no task scheduler 0x%08lx\n", hr);
        return 2;
    }
    int result = 1;
    if (remove) {
        hr = scheduler->Delete(name);
        std::printf("delete 0x%08lx\n", hr);
        result = 0;
    } else {
        ITask* task = nullptr;
        hr = scheduler->Activate(name, IID_ITask, reinterpret_cast<IUnknown**>(&task));
        if (FAILED(hr)) {
            std::printf("no task 0x%08lx\n", hr);
        } else {
            ITaskTrigger* trigger = nullptr;
            TASK_TRIGGER t = {};
            t.cbTriggerSize = sizeof(t);
            WORD count = 0;
            task->GetTriggerCount(&count);
            if (count > 0 && SUCCEEDED(task->GetTrigger(0, &trigger))) {
                trigger->GetTrigger(&t);
                trigger->Release();
            }
            LPWSTR application = nullptr, comment = nullptr, parameters = nullptr;
            task->GetApplicationName(&application);
            task->GetComment(&comment);
            task->GetParameters(&parameters);
            SYSTEMTIME today;
            GetLocalTime(&today);
            std::printf("triggers=%u type=%d weeks=%u days=%u today=%u at=%02u:%02u\n", count, t.TriggerType,
                        t.Type.Weekly.WeeksInterval, t.Type.Weekly.rgfDaysOfTheWeek, 1u << today.wDayOfWeek,
                        t.wStartHour, t.wStartMinute);
            std::printf("application=%ls\ncomment=%ls\nparameters=%ls\n", application ? application : L"",
                        comment ? comment : L"", parameters ? parameters : L"");
            CoTaskMemFree(parameters);
            CoTaskMemFree(application);
            CoTaskMemFree(comment);
            bool weeklyToday = count == 1 && t.TriggerType == TASK_TIME_TRIGGER_WEEKLY &&
                               t.Type.Weekly.WeeksInterval == 1 &&
                               t.Type.Weekly.rgfDaysOfTheWeek == (1u << today.wDayOfWeek) && t.wStartHour == 19 &&
                               t.wStartMinute == 15;
            result = weeklyToday ? 0 : 1;
            task->Release();
        }
    }
    scheduler->Release();
    CoUninitialize();
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::wstring command = argv[1];
    DWORD timeout = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 10000;
    if (command == L"watch-splash") return WatchSplash(timeout);
    if (command == L"wait-main") return WaitFor(MainShown, timeout) ? 0 : 1;
    if (command == L"wait-gone") return WaitFor(MainGone, timeout) ? 0 : 1;
    if (command == L"page") return PrintPage();
    if (command == L"checked" && argc > 2) {
        HWND main = MainWindow();
        HWND page = main ? VisiblePage(main) : nullptr;
        if (!page) return 1;
        std::printf("%d\n", IsDlgButtonChecked(page, _wtoi(argv[2])));
        return 0;
    }
    if (command == L"click" && argc > 2) return Click(_wtoi(argv[2]));
    if (command == L"show-page" && argc > 2) {
        HWND main = MainWindow();
        return main && SendMessageW(main, kShowPageMessage, _wtoi(argv[2]), 0) ? 0 : 1;
    }
    if (command == L"rect") return PrintRect();
    if (command == L"park-mouse") return SetCursorPos(0, 0) ? 0 : 1;
    if (command == L"point" && argc > 3) {
        HWND main = MainWindow();
        POINT at = {_wtoi(argv[2]), _wtoi(argv[3])};
        return main && ClientToScreen(main, &at) && SetCursorPos(at.x, at.y) ? 0 : 1;
    }
    if (command == L"state") return PrintState();
    if (command == L"drag" && argc > 5) return Drag(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]));
    if (command == L"minimize") {
        HWND main = MainWindow();
        return main && ShowWindow(main, SW_MINIMIZE) >= 0 ? 0 : 1;
    }
    if (command == L"close") {
        HWND main = MainWindow();
        return main && PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == L"task" && argc > 2) return TaskInfo(argv[2], false);
    if (command == L"delete-task" && argc > 2) return TaskInfo(argv[2], true);
    if (command == L"hold-file" && argc > 3) {
        // Holds the file open without sharing (deleted at its close) for a while, as a repair holds its lock.
        HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        Sleep(wcstoul(argv[3], nullptr, 10));
        CloseHandle(file);
        return 0;
    }
    int result = RunPageCommand(command, argc, argv);
    if (result >= 0) return result;
    result = RunScanCommand(command, argc, argv);
    if (result >= 0) return result;
    std::printf("unknown command\n");
    return 2;
}
