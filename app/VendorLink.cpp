#include "app/VendorLink.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "scan/ScanDriver.h"

const wchar_t kHelpFileName[] = L"VeltraneHelp.html";
const wchar_t kDownloadPagePath[] = L"/download.html?from=Veltrane";

bool IsPlainHostName(const std::wstring& host) {
    if (host.empty() || host.size() > 253) return false;
    size_t labelStart = 0;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == L'.') {
            size_t length = i - labelStart;
            if (length == 0 || length > 63) return false;
            if (host[labelStart] == L'-' || host[i - 1] == L'-') return false;
            labelStart = i + 1;
            continue;
        }
        wchar_t c = host[i];
        bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-';
        if (!plain) return false;
    }
    return true;
}

std::wstring VendorPageAddress(const std::wstring& host, const std::wstring& path) {
    return IsPlainHostName(host) ? L"https://" + host + path : std::wstring();
}

bool OpenWebPage(const std::wstring& address, DWORD handlerWaitMs) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    if (!info.hProcess) return true;  // handed to a running browser
    // A handler that finds no browser ends at once with an error; a browser
    // that opens the page keeps running or hands it on and ends with 0.
    bool opened = true;
    if (WaitServingMessages(info.hProcess, handlerWaitMs)) {
        DWORD code = 0;
        opened = GetExitCodeProcess(info.hProcess, &code) && code == 0;
    }
    CloseHandle(info.hProcess);
    return opened;
}
