// The help page installed beside the program, and the vendor's download
// page. The vendor's host comes from the settings file (there is none by
// default), so it is only ever used as a plain host name inside a fixed
// https:// address.
#pragma once

#include <windows.h>

#include <string>

extern const wchar_t kHelpFileName[];      // "VeltraneHelp.html", beside the program
extern const wchar_t kDownloadPagePath[];  // "/download.html?from=Veltrane"

// Letters, digits, dots and hyphens; labels neither empty nor starting or
// ending with a hyphen; at most 253 characters.
bool IsPlainHostName(const std::wstring& host);
// https://<host><path>; empty when the host is not plain (or not given).
std::wstring VendorPageAddress(const std::wstring& host, const std::wstring& path);
// Opens the address (a web address or a local file) with the shell's "open";
// false when nothing could open it, including a handler that ends with an
// error within handlerWaitMs (window messages are served meanwhile).
bool OpenWebPage(const std::wstring& address, DWORD handlerWaitMs = 4000);
