// Services whose ImagePath names a program or driver file that is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "registry/NtRegistry.h"
#include "scan/CommandLine.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services";
const wchar_t kImagePath[] = L"ImagePath";

std::wstring InWindowsFolder(const std::wstring& path, const std::wstring& windowsFolder) {
    std::wstring file = TrimLeadingBackslashes(path);
    if (!Contains(file, L":\\")) file = windowsFolder + file;
    return file;
}

// A program text in the notations of the service control manager: relative
// to the Windows folder, starting with a SystemRoot element, ".exe" added to
// a name without an extension.
bool ImageFileExists(std::wstring text, const std::wstring& windowsFolder) {
    text = LowerCase(text);
    if (!Contains(text, L"%")) ReplaceAll(text, L"systemroot", L"%systemroot%");
    return FileExists(InWindowsFolder(AddDefaultExtension(NormalizePath(text), L".exe"), windowsFolder));
}

// ImagePath is a command line (quoted or not, mostly followed by arguments),
// and may start with "\??\"; the command line reader splits it as the
// service control manager's CreateProcess does.
bool ServiceImageExists(std::wstring text, const std::wstring& windowsFolder) {
    ReplaceAll(text, L"\\??\\", L"");
    return ReadCommandLine(text,
                           [&](const std::wstring& candidate) { return ImageFileExists(candidate, windowsFolder); })
        .Found();
}

}  // namespace

void CheckServices() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    if (!SelectKey(reg, HKEY_LOCAL_MACHINE, kServicesKey)) return;
    StringList services;
    reg.EnumSubKeys(services);
    const std::wstring windowsFolder = WindowsFolder();
    const size_t count = services.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        const std::wstring servicePath = std::wstring(kServicesKey) + L'\\' + services[i];
        ShowCurrentItem(FullKeyPath(HKEY_LOCAL_MACHINE, servicePath));
        if (!SelectKey(reg, HKEY_LOCAL_MACHINE, servicePath)) continue;
        StringList values;
        reg.EnumValueNames(values);
        if (!HasValueNamed(values, kImagePath)) continue;
        const std::optional<std::wstring> text = reg.ReadText(kImagePath);
        if (!text || text->empty() || ServiceImageExists(*text, windowsFolder)) continue;
        ReportFinding(App().serviceResults, kGroupShared,
                      {0, HKEY_LOCAL_MACHINE, servicePath, kImagePath, *text, L"REGISTRY_ERROR_26", 1});
    }
}
