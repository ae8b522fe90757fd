#include "base/DllSearch.h"

#include <windows.h>

bool LimitDllSearchToSystem32() {
    // Looked up, not imported: a Windows 7 without the update still starts.
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto set = kernel ? reinterpret_cast<SetDirectories>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                      : nullptr;
    // Without it, at least the current folder is left out of the search.
    if (!set) return SetDllDirectoryW(L"") != 0;
    return set(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
}
