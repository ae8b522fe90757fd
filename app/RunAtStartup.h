// The run-at-start-up registration: value "Veltrane" under HKEY_CURRENT_USER's
// Run key.
#pragma once

#include <string>

// The value's data: the program's path in double quotes, so that a path with
// spaces cannot be read as another program followed by arguments.
std::wstring RunValueData(const std::wstring& exePath);
// True when the value exists; false also when the key cannot be selected
// (then registered is left as it was and the result is false).
bool ReadRunAtStartup(bool& registered);
// Removes the value, then writes it anew when register is true.
bool SetRunAtStartup(bool registered, const std::wstring& exePath);
