// Small helpers for the tests that run one registry check alone.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

// Replaces every "<dir>" of a registry text by the folder's path, with its
// backslashes escaped for the quoted strings of RegistrySandbox::Load.
inline std::wstring WithFolder(std::wstring text, const TempFolder& folder) {
    std::wstring escaped;
    for (wchar_t ch : folder.Path()) {
        escaped += ch;
        if (ch == L'\\') escaped += ch;
    }
    for (size_t at; (at = text.find(L"<dir>")) != std::wstring::npos;) text.replace(at, 5, escaped);
    return text;
}

inline std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Sets a process environment variable for the life of the object.
class EnvironmentScope {
public:
    EnvironmentScope(const wchar_t* name, const std::wstring& value) : name(name) {
        wchar_t old[32767];
        DWORD n = GetEnvironmentVariableW(name, old, 32767);
        hadValue = n > 0 && n < 32767;
        if (hadValue) previous.assign(old, n);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvironmentScope() { SetEnvironmentVariableW(name, hadValue ? previous.c_str() : nullptr); }

private:
    const wchar_t* name;
    std::wstring previous;
    bool hadValue = false;
};

// Fills the ignore list for the life of the object.
class IgnoreListScope {
public:
    explicit IgnoreListScope(const std::vector<std::wstring>& entries) { App().ignoreList = entries; }
    ~IgnoreListScope() { App().ignoreList.clear(); }
};

// Signals the stop event the first time the check shows an item that starts
// with the prefix (the item itself is still examined).
class StopOnItemView : public RecordingView {
public:
    explicit StopOnItemView(const std::wstring& prefix) : prefix(prefix) {}
    void ItemExamined(const std::wstring& text) override {
        RecordingView::ItemExamined(text);
        if (text.compare(0, prefix.size(), prefix) == 0) Session().RequestStop();
    }

private:
    std::wstring prefix;
};
