// The vendor's web pages. The host comes from the settings file, so it is
// only ever used as a plain host name inside a fixed https:// address.
#pragma once

#include <windows.h>

#include <string>

extern const wchar_t kDefaultVendorHost[];
extern const wchar_t kHelpPagePath[];      // "/help.html?from=Veltrane"
extern const wchar_t kDownloadPagePath[];  // "/download.html?from=Veltrane"

// Letters, digits, dots and hyphens; labels neither empty nor starting or
// ending with a hyphen; at most 253 characters.
bool IsPlainHostName(const std::wstring& host);
// https://<host><path>, with the default host when the given one is not plain.
std::wstring VendorPageAddress(const std::wstring& host, const std::wstring& path);
// Opens the address with the shell's "open"; false when nothing could open
// it, including a handler that ends with an error within handlerWaitMs
// (window messages are served meanwhile).
bool OpenWebPage(const std::wstring& address, DWORD handlerWaitMs = 4000);
