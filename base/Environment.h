// Reading this process's environment.
#pragma once

#include <string>

// The value of the environment variable; empty when it is not set (or was
// changed while being read).
std::wstring EnvironmentVariable(const wchar_t* name);
