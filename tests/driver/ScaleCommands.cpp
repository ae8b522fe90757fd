/*
 * Lets a separate process ask where a control of the main window lies, and send that window a
 * change of DPI. RunScaleCommand picks the function by command name and turns the text arguments
 * into numbers. Both functions look the main window up anew, so nothing is kept between runs. They
 * return 0 or 1 as the outcome, which leaves -1 for a command that is not handled here.
 */
#include "ScaleCommands.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "PageCommands.h"

namespace {

// The visible page, or the main window's page of that name; or null.
HWND Page(HWND main, const std::wstring& name) {
    // The children come in Z order, so the topmost wins when several dialogs match.
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[16] = L"", text[64] = L"";
        GetClassNameW(child, kind, 16);
        GetWindowTextW(child, text, 64);
        if (lstrcmpW(kind, L"#32770") != 0) continue;
        if (name.empty() ? IsWindowVisible(child) != FALSE : name == text) return child;
    }
    return nullptr;
}

int PrintControlRect(int id, const std::wstring& pageName) {
    HWND main = FindMainWindow();
    if (!main) return 1;
    HWND page = Page(main, pageName);
    HWND control = page ? GetDlgItem(page, id) : nullptr;
    // Only without a page name: a named page that lacks the control is a failure.
    if (!control && pageName.empty()) control = GetDlgItem(main, id);
    RECT area = {};
    if (!control || !GetWindowRect(control, &area)) return 1;
    RECT window = {};
    GetWindowRect(main, &window);
    // Both rectangles are in screen coordinates, so the offset counts from the window's outer
    // corner, frame included: a control at 130 in a window at 100 prints 30.
    std::printf("%ld %ld %ld %ld\n", area.left - window.left, area.top - window.top, area.right - area.left,
                area.bottom - area.top);
    return 0;
}

int SendDpiChange(int dpi, int width, int height) {
    HWND main = FindMainWindow();
    if (!main || dpi <= 0 || width <= 0 || height <= 0) return 1;
    RECT window = {};
    GetWindowRect(main, &window);
    RECT suggested = {window.left, window.top, window.left + width, window.top + height};
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return 1;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(suggested), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool sent = false;
    if (remote && WriteProcessMemory(process, remote, &suggested, sizeof(suggested), nullptr)) {
        DWORD_PTR answer = 0;
        // Both halves of wParam carry the DPI, one for each axis: 144 gives 0x00900090.
        sent = SendMessageTimeoutW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                                   SMTO_NORMAL, 30000, &answer) != 0;
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!sent) return 1;
    // 300 looks 100 ms apart give the window about 30 seconds to reach exactly this size.
    for (int wait = 0; wait < 300; ++wait) {
        GetWindowRect(main, &window);
        if (window.right - window.left == width && window.bottom - window.top == height) return 0;
        Sleep(100);
    }
    std::printf("window is %ldx%ld\n", window.right - window.left, window.bottom - window.top);
    return 1;
}

}  // namespace

int RunScaleCommand(const std::wstring& command, int argc, wchar_t** argv) {
    // A missing argument becomes empty text, which _wtoi reads as 0; SendDpiChange refuses that.
    auto arg = [&](int i) { return i < argc ? std::wstring(argv[i]) : std::wstring(); };
    if (command == L"control-rect") return PrintControlRect(_wtoi(arg(2).c_str()), arg(3));
    if (command == L"dpi-change")
        return SendDpiChange(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()), _wtoi(arg(4).c_str()));
    return -1;
}
