/*
 * Starts a program and measures the time until its window is shown and painted. TimeStart launches
 * the process, then lists the top-level windows again and again through FindShown and tests the
 * match with Painted. The time runs from just before the launch to the first look that passes.
 * Afterwards the window is asked to close and the process is waited for, so that the next
 * measurement does not meet a leftover one.
 */
#include "StartCommands.h"

#include <windows.h>

#include <cstdio>

namespace {

struct Search {
    DWORD process;
    const wchar_t* type;
    HWND found;
};

// EnumWindows hands over the Search through data; returning FALSE ends the listing, so the first
// match stays in found.
BOOL CALLBACK FindShown(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t type[64] = L"";
    GetClassNameW(window, type, 64);
    // The process test keeps out a window of the same class from another running copy.
    if (owner == search.process && IsWindowVisible(window) && lstrcmpW(type, search.type) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Nothing waits to be painted in the window or in a shown dialog right below it (a page).
bool Painted(HWND window) {
    // A null rectangle only asks whether something waits to be painted, and FALSE causes no
    // erasing.
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) return false;
    }
    return true;
}

double Seconds() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / frequency.QuadPart;
}

int TimeStart(const wchar_t* type, const std::wstring& program, const std::wstring& argument) {
    std::wstring line = L"\"" + program + L"\"" + (argument.empty() ? L"" : L" " + argument);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    double begin = Seconds();
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::printf("cannot start %ls (%lu)\n", program.c_str(), GetLastError());
        return 1;
    }
    Search search = {started.dwProcessId, type, nullptr};
    double shown = 0;
    bool done = false;
    while (Seconds() - begin < 60) {
        // Cleared each round, so a window that has since closed is not asked again.
        search.found = nullptr;
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
        // Answered a message: the window's thread has run past its paint messages.
        DWORD_PTR answer = 0;
        // The second Painted catches areas that became invalid while the message was being
        // answered.
        if (search.found && Painted(search.found) &&
            SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) && Painted(search.found)) {
            shown = Seconds() - begin;
            done = true;
            break;
        }
        Sleep(1);
    }
    if (done)
        std::printf("start_ms=%.1f\n", shown * 1000);
    else
        std::printf("no painted window of class %ls\n", type);
    // Also done after a timeout, if the last round found a window; a process that stays 30 seconds
    // longer is ended by force.
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return done ? 0 : 1;
}

}  // namespace

int RunStartCommand(const std::wstring& command, int argc, wchar_t** argv) {
    if (command == L"time-start" && argc > 3) return TimeStart(argv[2], argv[3], argc > 4 ? argv[4] : L"");
    return -1;
}
