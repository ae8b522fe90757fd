/*
 * Asks first for the size the value needs, then copies it into a buffer with one character to
 * spare; a failure in either call gives an empty text.
 */
#include "base/Environment.h"

#include <windows.h>

#include <vector>

std::wstring EnvironmentVariable(const wchar_t* name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return std::wstring();
    std::vector<wchar_t> buffer(needed + 1);
    DWORD got = GetEnvironmentVariableW(name, buffer.data(), needed + 1);
    return got > 0 && got <= needed ? std::wstring(buffer.data(), got) : std::wstring();
}
