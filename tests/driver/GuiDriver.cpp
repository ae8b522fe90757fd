// gui_driver.exe: drives a running Veltrane.exe from outside by window
// messages, for the GUI scripts. One command per run; prints what it finds
// and exits 0 when the command's condition holds.
//
//   gui_driver watch-splash 30000 | wait-main 20000 | page | checked 1008 | click 1002 | show-page 2
//   | rect | park-mouse | point x y | drag x y dx dy | minimize | state | close | wait-gone 20000 | task "Veltrane
//   Schedule" | delete-task "Veltrane Schedule" | legacy-task NAME | plant-legacy-task NAME
//   | user-sid (the SID that ends this user's task names: "Veltrane\\Weekly Scan <SID>")
//   | maximize | restore (through the system menu's commands) | resize W H | work-area | shape
//   | subkeys-having KEY PREFIX CHILD (below HKLM)
//   | hit x y (what a press at that client point would do) | double-click x y | size-drag x y dx dy
// clang-format off
#include <windows.h>
#include <mstask.h>
#include <sddl.h>
#include <taskschd.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AccessCommands.h"
#include "PageCommands.h"
#include "ScaleCommands.h"
#include "ScanCommands.h"
#include "StartCommands.h"

namespace {

// The splash is looked up by this class alone, without a title, so its caption may change freely
// but its class may not.
const wchar_t kSplashClass[] = L"SplashScreenExClass";
// The page index travels in wParam, and a nonzero answer counts as a successful switch. The
// time-page command in PageCommands.cpp writes the same value out as WM_APP + 1, so the two must
// change together.
const UINT kShowPageMessage = WM_APP + 1;

// Each call enumerates the top-level windows again, which is what lets the wait conditions below
// notice a window that came or went.
HWND MainWindow() { return FindMainWindow(); }

// Pages are child dialogs, so the dialog class sets them apart from the main window's own buttons.
// The first visible one in Z order wins; null when no page shows.
HWND VisiblePage(HWND main) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = L"";
        GetClassNameW(child, cls, 64);
        if (lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// For a window of another process this reads the stored caption without asking its thread, so a
// busy program cannot hold it up. Captions are cut at 511 characters.
std::wstring Text(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

// The condition is tested before the clock, so even a timeout of 0 gives it one chance. It is a
// plain function pointer: the conditions look up their windows themselves and capture nothing.
bool WaitFor(bool (*condition)(), DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 0x20, which is 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

// A splash that exists but is hidden counts as not visible, so SplashGone holds both for a hidden
// and for a destroyed window.
bool SplashVisible() {
    HWND splash = FindWindowW(kSplashClass, nullptr);
    return splash && IsWindowVisible(splash);
}
bool SplashGone() { return !SplashVisible(); }
// The frame alone is not enough: a visible page is asked for too, so that wait-main ends when the
// commands that read a page have one to read.
bool MainShown() {
    HWND main = MainWindow();
    return main && IsWindowVisible(main) && VisiblePage(main);
}
// FindMainWindow skips hidden windows, so this also holds for a main window that is hidden but not
// yet destroyed.
bool MainGone() { return MainWindow() == nullptr; }

// Waits for the splash, measures its size and shape while it is up, then waits for it to go. Exit
// 0 needs both a cut corner and a kept middle, so a plain rectangle fails although it came and
// went in time.
int WatchSplash(DWORD timeoutMs) {
    std::printf("watching\n");
    // Output to a pipe or file is buffered; without the flush a script waiting for this line
    // before it starts the program would not see it in time.
    std::fflush(stdout);
    DWORD start = GetTickCount();
    if (!WaitFor(SplashVisible, timeoutMs)) {
        std::printf("splash never appeared\n");
        return 1;
    }
    HWND splash = FindWindowW(kSplashClass, nullptr);
    RECT r = {};
    GetWindowRect(splash, &r);
    // GetWindowRgn copies into a region that must already exist, and answers ERROR when the window
    // has none.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int shaped = GetWindowRgn(splash, region);
    // A window region counts from the window's own top left corner, so the points are taken from
    // its size and not from the screen: a 400x300 splash is tested at (1, 1) and (200, 150).
    POINT corner = {1, 1}, middle = {(r.right - r.left) / 2, (r.bottom - r.top) / 2};
    bool cornerCut = shaped != ERROR && !PtInRegion(region, corner.x, corner.y);
    bool middleKept = shaped != ERROR && PtInRegion(region, middle.x, middle.y);
    DeleteObject(region);
    // Kept so that the last line can give the time on screen alone: started at 1000, seen at 1500
    // and gone at 3700, it prints 3700 - 1000 - 500 = 2200 ms.
    DWORD appeared = GetTickCount() - start;
    std::printf("splash appeared %ldx%ld corner-cut=%d middle-kept=%d\n", r.right - r.left, r.bottom - r.top, cornerCut,
                middleKept);
    // This limit is fixed; the caller's timeout covers the wait for the splash to appear.
    if (!WaitFor(SplashGone, 10000)) {
        std::printf("splash stayed\n");
        return 1;
    }
    std::printf("splash gone after %lu ms\n", GetTickCount() - start - appeared);
    return cornerCut && middleKept ? 0 : 1;
}

// Looks among the main window's own buttons first and then on the visible page, since GetDlgItem
// finds direct children alone. The press is sent, not posted, so it returns after the handler has
// finished; for a button that opens a modal box use post-click, or this run blocks until the box
// closes.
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
    return PressButton(button, false) ? 0 : 1;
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

// Prints size and then screen position, as in 800x600+100+50. A window past the left or top edge
// keeps its minus sign after the plus: +-8.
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
    // SetCursorPos takes screen coordinates, while the button messages carry client ones; hence
    // both forms of the same point.
    SetCursorPos(at.x, at.y);
    PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // Posted messages return at once, so the pause gives the window time to take the press before
    // the cursor moves.
    Sleep(200);
    // No move message is posted here, unlike in SizeDrag: the window learns of the movement
    // through the cursor itself.
    SetCursorPos(at.x + dx, at.y + dy);
    Sleep(400);
    PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
    Sleep(200);
    RECT after = {};
    GetWindowRect(main, &after);
    std::printf("moved %ld %ld\n", after.left - before.left, after.top - before.top);
    return 0;
}

// The window's state for resizing: maximised or not, and whether its
// corners are cut (a window region).
int PrintShape() {
    HWND main = MainWindow();
    if (!main) return 1;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // ERROR here means that no region is set, so the window is a full rectangle.
    bool shaped = GetWindowRgn(main, region) != ERROR;
    DeleteObject(region);
    std::printf("zoomed=%d shaped=%d\n", IsZoomed(main) ? 1 : 0, shaped ? 1 : 0);
    return 0;
}

// Asks the window itself through WM_NCHITTEST, which expects screen coordinates, so nothing is
// pressed or moved. A code outside the table is printed as its number; HTCAPTION, for one, comes
// out as 2.
int PrintHit(int x, int y) {
    HWND main = MainWindow();
    if (!main) return 1;
    POINT at = {x, y};
    ClientToScreen(main, &at);
    LRESULT hit = SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    const struct {
        LRESULT code;
        const char* name;
    } names[] = {{HTCLIENT, "client"},
                 {HTLEFT, "left"},
                 {HTRIGHT, "right"},
                 {HTTOP, "top"},
                 {HTBOTTOM, "bottom"},
                 {HTTOPLEFT, "top-left"},
                 {HTTOPRIGHT, "top-right"},
                 {HTBOTTOMLEFT, "bottom-left"},
                 {HTBOTTOMRIGHT, "bottom-right"}};
    for (const auto& name : names) {
        if (name.code == hit) {
            std::printf("%s\n", name.name);
            return 0;
        }
    }
    std::printf("%ld\n", static_cast<long>(hit));
    return 0;
}

// Presses the left button on the main window's frame at a client point (as
// the system's sizing starts there), moves the cursor by (dx, dy) and
// releases; prints the window's rectangle after.
int SizeDrag(int x, int y, int dx, int dy) {
    HWND main = MainWindow();
    if (!main) return 1;
    POINT at = {x, y};
    ClientToScreen(main, &at);
    // The press below must name the frame part it falls on, and that code decides which edge or
    // corner is sized, so the window is asked for it first.
    LRESULT hit = SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    SetCursorPos(at.x, at.y);
    // Non-client messages carry screen coordinates; the move and the release after it go back to
    // client ones.
    PostMessageW(main, WM_NCLBUTTONDOWN, hit, MAKELPARAM(at.x, at.y));
    Sleep(300);
    SetCursorPos(at.x + dx, at.y + dy);
    PostMessageW(main, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
    Sleep(300);
    PostMessageW(main, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
    Sleep(300);
    return PrintRect();
}

// Exit 0 says that the main window was found; the two states are printed for the script to
// compare. A minimised window still counts as visible, so the lookup finds it.
int PrintState() {
    HWND main = MainWindow();
    if (!main) return 1;
    std::printf("iconic=%d foreground=%d\n", IsIconic(main) ? 1 : 0, GetForegroundWindow() == main ? 1 : 0);
    return 0;
}

// The Task Scheduler 2.0's root folder, or null.
ITaskFolder* RootTaskFolder() {
    ITaskService* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(&service))))
        return nullptr;
    // Four empty variants connect to the local computer as the current user.
    VARIANT none;
    VariantInit(&none);
    ITaskFolder* root = nullptr;
    BSTR slash = SysAllocString(L"\\");
    // The folder pointer stays null when either step fails, so the caller has one thing to test.
    if (SUCCEEDED(service->Connect(none, none, none, none))) service->GetFolder(slash, &root);
    SysFreeString(slash);
    // The folder holds its own reference and outlives the service here; the caller releases it.
    service->Release();
    return root;
}

// The Task Scheduler 1.0 object, or null. COM must be initialised on this thread first, and the
// caller releases the result.
ITaskScheduler* LegacyScheduler() {
    ITaskScheduler* scheduler = nullptr;
    CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                     reinterpret_cast<void**>(&scheduler));
    return scheduler;
}

// task: prints the registered task's XML (Wine keeps its description and
// settings), exit 0 when it exists. delete-task: deletes it and a Task
// Scheduler 1.0 task of the name. legacy-task: exit 0 when a 1.0 task exists.
// plant-legacy-task: saves a 1.0 task as older versions did.
int TaskCommand(const std::wstring& command, const wchar_t* name) {
    if (FAILED(CoInitialize(nullptr))) return 2;
    // Failure is the default: a branch has to reach its success to turn this into 0, while 2
    // stands for a missing scheduler.
    int result = 1;
    ITaskFolder* root = RootTaskFolder();
    ITaskScheduler* legacy = LegacyScheduler();
    // The 2.0 calls take a BSTR and the 1.0 calls a plain string, which is why both forms of the
    // name are in use.
    BSTR taskName = SysAllocString(name);
    // Both schedulers are required, even for a command that uses just one of them.
    if (!root || !legacy) {
        std::printf("no task scheduler\n");
        result = 2;
    } else if (command == L"task") {
        IRegisteredTask* task = nullptr;
        HRESULT hr = root->GetTask(taskName, &task);
        if (FAILED(hr)) {
            std::printf("no task 0x%08lx\n", hr);
        } else {
            BSTR xml = nullptr;
            task->get_Xml(&xml);
            std::printf("%ls\n", xml ? xml : L"");
            SysFreeString(xml);
            task->Release();
            result = 0;
        }
    } else if (command == L"delete-task") {
        // Both deletions run whatever the other gives, and the exit code is 0 even when neither
        // task existed, so a script can clean up before it knows what is there. The two result
        // codes are printed.
        std::printf("delete 0x%08lx legacy 0x%08lx\n", root->DeleteTask(taskName, 0), legacy->Delete(name));
        result = 0;
    } else if (command == L"legacy-task") {
        ITask* task = nullptr;
        // The task is opened merely to learn whether it exists, and released at once.
        HRESULT hr = legacy->Activate(name, IID_ITask, reinterpret_cast<IUnknown**>(&task));
        if (task) task->Release();
        std::printf("legacy 0x%08lx\n", hr);
        result = SUCCEEDED(hr) ? 0 : 1;
    } else if (command == L"plant-legacy-task") {
        ITask* task = nullptr;
        // NewWorkItem makes the task in memory; it is stored when IPersistFile::Save runs below.
        HRESULT hr = legacy->NewWorkItem(name, CLSID_CTask, IID_ITask, reinterpret_cast<IUnknown**>(&task));
        IPersistFile* file = nullptr;
        // Each step stores its result in hr and the chain stops at the first failure, so the
        // printed code belongs to the step that failed.
        if (SUCCEEDED(hr) && SUCCEEDED(hr = task->SetApplicationName(L"C:\\Old\\Veltrane.exe")) &&
            SUCCEEDED(hr = task->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            // A null file name saves the task under the name it was created with.
            hr = file->Save(nullptr, FALSE);
            file->Release();
        }
        if (task) task->Release();
        std::printf("planted 0x%08lx\n", hr);
        result = SUCCEEDED(hr) ? 0 : 1;
    }
    SysFreeString(taskName);
    // The interfaces must be released before CoUninitialize, which may unload the code behind
    // them.
    if (root) root->Release();
    if (legacy) legacy->Release();
    CoUninitialize();
    return result;
}

}  // namespace

// Commands are tried here first and then in the other modules, so a name known in both places is
// served here. One given too few arguments fails its test and falls through. Exit code 2 stands
// for a missing or unknown command.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::wstring command = argv[1];
    // Parsed for every command but used by the waiting ones; text that is no number gives 0.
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
        // The message is sent, so the exit code comes from the window's own answer once the switch
        // is done.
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
        // ShowWindow tells whether the window was visible before, not whether it worked, so either
        // answer passes and the exit code depends on finding the window.
        return main && ShowWindow(main, SW_MINIMIZE) >= 0 ? 0 : 1;
    }
    if (command == L"maximize" || command == L"restore") {
        HWND main = MainWindow();
        WPARAM sys = command == L"maximize" ? SC_MAXIMIZE : SC_RESTORE;
        // The time limit keeps a window that does not answer from blocking the script for longer
        // than 10 seconds.
        return main && SendMessageTimeoutW(main, WM_SYSCOMMAND, sys, 0, SMTO_NORMAL, 10000, nullptr) ? 0 : 1;
    }
    if (command == L"resize" && argc > 3) {
        HWND main = MainWindow();
        // SWP_NOMOVE makes the two zeros irrelevant. The rectangle is printed afterwards because a
        // window may adjust the size it is given.
        if (!main || !SetWindowPos(main, nullptr, 0, 0, _wtoi(argv[2]), _wtoi(argv[3]),
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
            return 1;
        return PrintRect();
    }
    if (command == L"work-area") {
        RECT work = {};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 1;
        std::printf("%ldx%ld+%ld+%ld\n", work.right - work.left, work.bottom - work.top, work.left, work.top);
        return 0;
    }
    if (command == L"shape") return PrintShape();
    if (command == L"size-drag" && argc > 5)
        return SizeDrag(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]));
    if (command == L"hit" && argc > 3) return PrintHit(_wtoi(argv[2]), _wtoi(argv[3]));
    if (command == L"double-click" && argc > 3) {
        HWND main = MainWindow();
        LPARAM at = MAKELPARAM(_wtoi(argv[2]), _wtoi(argv[3]));
        // The double-click message stands for the second press, so a release has to follow it.
        return main && SendMessageTimeoutW(main, WM_LBUTTONDBLCLK, MK_LBUTTON, at, SMTO_NORMAL, 10000, nullptr) &&
                       PostMessageW(main, WM_LBUTTONUP, 0, at)
                   ? 0
                   : 1;
    }
    if (command == L"close") {
        HWND main = MainWindow();
        // Posted, so this returns before the window has closed; wait-gone tells when it has.
        return main && PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == L"user-sid") {
        HANDLE token = nullptr;
        // TokenUser writes a structure and, behind it, the SID it points to. A SID takes at most
        // 68 bytes, so both fit, and the buffer must live until the SID is converted.
        BYTE buffer[256];
        DWORD size = 0;
        wchar_t* sid = nullptr;
        bool ok = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                  GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size) &&
                  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid);
        if (token) CloseHandle(token);
        if (!ok) return 1;
        std::printf("%ls\n", sid);
        // ConvertSidToStringSidW allocates the text with LocalAlloc, so it is freed to match.
        LocalFree(sid);
        return 0;
    }
    if ((command == L"task" || command == L"delete-task" || command == L"legacy-task" ||
         command == L"plant-legacy-task") &&
        argc > 2)
        return TaskCommand(command, argv[2]);
    if (command == L"subkeys-having" && argc > 4) {
        // The subkeys of HKLM\KEY whose names start with PREFIX and that hold the key CHILD, one a line.
        HKEY parent = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, argv[2], 0, KEY_READ, &parent) != ERROR_SUCCESS) return 1;
        const size_t prefix = wcslen(argv[3]);
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            // RegEnumKeyExW replaces the length with that of the name it found, so it must be set
            // again for each key. A key name has at most 255 characters, which leaves room for the
            // closing zero.
            DWORD length = 256;
            if (RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // Compares the prefix alone and ignores case, as the registry does; an empty prefix
            // lets every subkey through.
            if (_wcsnicmp(name, argv[3], prefix) != 0) continue;
            HKEY child = nullptr;
            // Opening the child is the test for its existence; nothing is read from it.
            if (RegOpenKeyExW(parent, (std::wstring(name) + L"\\" + argv[4]).c_str(), 0, KEY_READ, &child) !=
                ERROR_SUCCESS)
                continue;
            RegCloseKey(child);
            std::printf("%ls\n", name);
        }
        RegCloseKey(parent);
        return 0;
    }
    if (command == L"hold-file" && argc > 3) {
        // Holds the file open without sharing (deleted at its close) for a while, as a repair holds its lock.
        HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        Sleep(wcstoul(argv[3], nullptr, 10));
        CloseHandle(file);
        return 0;
    }
    // Each module answers -1 for a command it does not know, so the first one to give 0 or more
    // has handled it and its answer becomes the exit code.
    int result = RunPageCommand(command, argc, argv);
    if (result >= 0) return result;
    result = RunScanCommand(command, argc, argv);
    if (result >= 0) return result;
    result = RunScaleCommand(command, argc, argv);
    if (result >= 0) return result;
    result = RunAccessCommand(command, argc, argv);
    if (result >= 0) return result;
    result = RunStartCommand(command, argc, argv);
    if (result >= 0) return result;
    std::printf("unknown command\n");
    return 2;
}
