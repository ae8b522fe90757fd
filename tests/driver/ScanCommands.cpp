/*
 * Measures a scan from outside the program, through its windows and its process counters. TimeScan
 * checks that the home page is up, finds the button and the results page, presses the button and
 * polls until the results page is visible. The memory figure is read from the process that owns
 * the main window, after the scan for time-scan and at once for peak-memory. Failures print a
 * reason in TimeScan and give 1.
 */
#include "ScanCommands.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <cstdio>

#include "PageCommands.h"

namespace {

const int kStartScanButton = 1001;

// Gives the title of the first visible child of the dialog class #32770, or empty text when there
// is none, which then fails the test for the home page.
std::wstring VisiblePageName(HWND main) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = L"", text[64] = L"";
        GetClassNameW(child, cls, 64);
        if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(child)) continue;
        GetWindowTextW(child, text, 64);
        return text;
    }
    return L"";
}

// Megabytes of the peak working set of the process that owns the window; -1 when unknown.
double PeakMegabytes(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return -1;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof(counters));
    CloseHandle(process);
    // Bytes to megabytes: 52428800 gives 50.0.
    return ok ? counters.PeakWorkingSetSize / (1024.0 * 1024.0) : -1;
}

// The counter's zero point is arbitrary, so only the difference of two calls means anything.
double Seconds() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / frequency.QuadPart;
}

int TimeScan(DWORD timeoutMs, DWORD pollMs) {
    HWND main = FindMainWindow();
    if (!main || VisiblePageName(main) != L"Home") {
        std::printf("the home page is not shown\n");
        return 1;
    }
    HWND page = nullptr;
    for (HWND child = GetWindow(main, GW_CHILD); child && !page; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child) && GetDlgItem(child, kStartScanButton)) page = child;
    HWND button = page ? GetDlgItem(page, kStartScanButton) : nullptr;
    if (!button) {
        std::printf("no Start Scan button\n");
        return 1;
    }
    HWND results = nullptr;
    // The results page has to exist, though hidden, before the press: its handle is all that the
    // poll asks about.
    for (HWND child = GetWindow(main, GW_CHILD); child && !results; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = L"";
        GetWindowTextW(child, text, 64);
        if (lstrcmpW(text, L"ScanResult") == 0) results = child;
    }
    if (!results) {
        std::printf("no results page\n");
        return 1;
    }
    // Taken before the press, so the time the press itself needs is counted.
    double start = Seconds();
    PressButton(button, true);
    // Each look at another process's window is a round trip to the Wine
    // server that the scan needs too: one question a poll, every 20 ms.
    while (!IsWindowVisible(results)) {
        // A main window that has gone ends the wait early, with the same message as a timeout.
        if ((Seconds() - start) * 1000 > timeoutMs || !IsWindow(main)) {
            std::printf("the results page never showed\n");
            return 1;
        }
        Sleep(pollMs);
    }
    // Taken before the memory is read, so that query is not counted; the poll interval limits how
    // exact it is.
    double elapsed = Seconds() - start;
    std::printf("scan_ms=%.0f peak_mb=%.1f\n", elapsed * 1000, PeakMegabytes(main));
    return 0;
}

}  // namespace

int RunScanCommand(const std::wstring& command, int argc, wchar_t** argv) {
    // Without arguments the wait lasts up to an hour (3600000 ms) with a look every 20 ms.
    if (command == L"time-scan")
        return TimeScan(argc > 2 ? wcstoul(argv[2], nullptr, 10) : 3600000,
                        argc > 3 ? wcstoul(argv[3], nullptr, 10) : 20);
    if (command == L"peak-memory") {
        HWND main = FindMainWindow();
        if (!main) return 1;
        std::printf("peak_mb=%.1f\n", PeakMegabytes(main));
        return 0;
    }
    return -1;
}
