#include "app/RunAtStartup.h"

#include "registry/NtRegistry.h"

namespace {
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Veltrane";
}  // namespace

std::wstring RunValueData(const std::wstring& exePath) { return L"\"" + exePath + L"\""; }

bool ReadRunAtStartup(bool& registered) {
    CNtRegistry run;
    if (!run.SetKey(HKEY_CURRENT_USER, kRunKey, true)) return false;
    registered = run.ValueExists(kRunValue);
    return true;
}

bool SetRunAtStartup(bool registered, const std::wstring& exePath) {
    CNtRegistry run;
    if (!run.SetKey(HKEY_CURRENT_USER, kRunKey, true)) return false;
    run.DeleteValue(kRunValue);
    return !registered || run.WriteString(kRunValue, RunValueData(exePath));
}
