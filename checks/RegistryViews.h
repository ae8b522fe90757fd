// The registry views a check reads machine-wide software keys in: the native
// one, and on 64-bit Windows the 32-bit programs' one, whose keys lie below
// HKLM\Software\Wow6432Node and whose classes below HKCR\Wow6432Node.
// Findings carry those real paths, so backup, repair and restore need to know
// nothing of views.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scan/PathUtil.h"

struct RegistryView {
    PathView paths;       // how file references in its data are read
    const wchar_t* node;  // L"" or L"Wow6432Node"

    bool IsWow64() const { return paths == PathView::kWow64; }
    // "SOFTWARE\Microsoft\X" gives "SOFTWARE\Wow6432Node\Microsoft\X" in the
    // 32-bit view and itself in the native one.
    std::wstring SoftwareKey(const std::wstring& path) const;
    // A path below HKEY_CLASSES_ROOT: "CLSID" gives "Wow6432Node\CLSID" in the
    // 32-bit view ("" gives "Wow6432Node").
    std::wstring ClassesKey(const std::wstring& path) const;
};

extern const RegistryView kNativeView;
extern const RegistryView kWow64View;

// The native view, then the 32-bit one when HKLM\Software\Wow6432Node exists
// (a 32-bit Windows has none and is scanned in one view).
std::vector<RegistryView> MachineViews();

// The registry's own name of the key (as "\REGISTRY\MACHINE\SOFTWARE\X"),
// after any link was followed; empty when it cannot be opened or asked.
std::wstring RegistryKeyName(HKEY root, const std::wstring& path);

// True when path lies in the 32-bit view and is the native view's key itself.
// Windows shares some keys between the views (App Paths, AppID and TypeLib
// among them) and Wine links them: walked in both views, every entry there
// would be found twice.
bool IsSharedWithNativeView(HKEY root, const std::wstring& path);

// A path below HKEY_CLASSES_ROOT made relative to its view's classes root:
// "Wow6432Node\.txt\ShellNew" gives ".txt\ShellNew".
std::wstring WithinClassesView(const std::wstring& path);
