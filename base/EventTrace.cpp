/*
 * Appends one UTF-8 line per event to a trace file, opening and closing it around each line while
 * a lock keeps this process's threads apart.
 */
#include "base/EventTrace.h"

#include <windows.h>

#include <mutex>

#include "base/Utf8Text.h"

namespace {
std::mutex traceLock;
}  // namespace

void TraceEvent(const std::wstring& text) {
    // Read once, at the first call: setting the variable later in the run changes nothing. A path
    // that does not fit in MAX_PATH turns tracing off.
    static const std::wstring path = [] {
        wchar_t buffer[MAX_PATH] = L"";
        DWORD length = GetEnvironmentVariableW(L"VELTRANE_TRACE", buffer, MAX_PATH);
        return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
    }();
    if (path.empty()) return;
    std::lock_guard<std::mutex> held(traceLock);
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string line = std::to_string(GetCurrentThreadId()) + " " + Utf8(text) + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}
