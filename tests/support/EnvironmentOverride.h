// Sets one process environment variable for the life of the object and puts
// back what it was (or removes it) afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class EnvironmentOverride {
public:
    // A null value removes the variable for the time being.
    EnvironmentOverride(const wchar_t* name, const wchar_t* value) : name(name) {
        DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
        if (needed > 0) {
            std::vector<wchar_t> buffer(needed + 1);
            DWORD got = GetEnvironmentVariableW(name, buffer.data(), needed + 1);
            hadValue = got <= needed;
            if (hadValue) saved.assign(buffer.data(), got);
        }
        SetEnvironmentVariableW(name, value);
    }
    EnvironmentOverride(const wchar_t* name, const std::wstring& value) : EnvironmentOverride(name, value.c_str()) {}
    ~EnvironmentOverride() { SetEnvironmentVariableW(name.c_str(), hadValue ? saved.c_str() : nullptr); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::wstring name;
    std::wstring saved;
    bool hadValue = false;
};
