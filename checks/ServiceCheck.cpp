// Services whose ImagePath names a program or driver file that is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";
const wchar_t kImagePath[] = L"ImagePath";

// ImagePath comes in the notations of the service control manager: relative
// to the Windows folder, behind "\??\", starting with a SystemRoot element,
// with %SystemRoot%, quoted, and mostly followed by arguments.
std::wstring ServiceImageFile(std::wstring text, const std::wstring& windowsFolder) {
    ReplaceAll(text, L"\\??\\", L"");
    text = CutBefore(text, L" -");
    text = CutBefore(text, L" /");
    if (!text.empty() && text.front() == L'"') {
        text = UnquoteSpaces(CutBehindClosingQuote(text));
        if (!Contains(text, L".")) text += L".exe";
        text = NormalizePath(text);
    } else {
        text = LowerCase(text);
        if (!Contains(text, L"%")) ReplaceAll(text, L"systemroot", L"%systemroot%");
        text = AddDefaultExtension(NormalizePath(text), L".exe");
    }
    text = TrimLeadingBackslashes(text);
    if (!Contains(text, L":\\")) text = windowsFolder + text;
    return text;
}

bool HasValueNamed(const StringList& names, const wchar_t* name) {
    for (const std::wstring& n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

void CheckServices() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    if (!reg.SetKey(HKEY_LOCAL_MACHINE, kServicesKey, false)) return;
    StringList services;
    reg.EnumSubKeys(services);
    const std::wstring windowsFolder = WindowsFolder();
    const size_t count = services.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        const std::wstring servicePath = std::wstring(kServicesKey) + L'\\' + services[i];
        ShowCurrentItem(FullKeyPath(HKEY_LOCAL_MACHINE, servicePath));
        if (!reg.SetKey(HKEY_LOCAL_MACHINE, servicePath, false)) continue;
        StringList values;
        reg.EnumValueNames(values);
        if (!HasValueNamed(values, kImagePath)) continue;
        const std::wstring text = reg.ReadString(kImagePath, L"ERR");
        if (text.empty() || text == L"ERR") continue;
        if (FileExists(ServiceImageFile(text, windowsFolder))) continue;
        ReportFinding(App().serviceResults, kGroupBrenmar,
                      {0, HKEY_LOCAL_MACHINE, servicePath, kImagePath, reg.ReadString(kImagePath, L"ERR"),
                       L"REGISTRY_ERROR_26", 1});
    }
}
