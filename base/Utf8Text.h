// UTF-8 to and from the program's UTF-16 strings, for the files it writes
// (reports, archive member names, manifests, journals).
#pragma once

#include <string>

std::string Utf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
