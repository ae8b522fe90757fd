// Type libraries: empty platform, FLAGS and HELPDIR keys. The walk runs to its
// end once begun; a stop takes effect in the interface walk.
#include "checks/CheckText.h"
#include "checks/ComRegistrationWalks.h"
#include "scan/ScanDriver.h"

namespace {

// Tests one version key, such as TypeLib\{id}\1.0. Its subkeys are all tried as locales, FLAGS and
// HELPDIR too, but one without a win32 subkey yields nothing in that loop.
void TestVersion(ComScanContext& com, const std::wstring& versionPath) {
    if (!SelectKey(com.reg, HKEY_CLASSES_ROOT, versionPath)) return;
    StringList locales;
    com.reg.EnumSubKeys(locales);
    for (const std::wstring& locale : locales) {
        const std::wstring localePath = versionPath + L"\\" + locale;
        // IsKeyWithoutValues selects another key in com.reg, which is why the locale names were
        // gathered beforehand.
        if (IsKeyWithoutValues(com.reg, localePath + L"\\win32")) {
            // An empty win32 key gives two findings, first for the key itself and then for the
            // locale key above it.
            com.reporter.Report(0, localePath + L"\\win32", L"", L"", L"Empty win32 key");
            com.reporter.Report(0, localePath, L"", L"", L"REGISTRY_ERROR_2");
        }
        YieldScanThread();
    }
    for (const wchar_t* name : {L"FLAGS", L"HELPDIR"}) {
        const std::wstring path = versionPath + L"\\" + name;
        if (IsKeyWithoutValues(com.reg, path)) com.reporter.Report(0, path, L"", L"", L"REGISTRY_ERROR_2");
    }
}

}  // namespace

void WalkTypeLibraries(ComScanContext& com) {
    if (!SelectStartKey(com.reg, HKEY_CLASSES_ROOT, com.Key(L"TypeLib"))) return;
    StringList libraries;
    // The names are copied out first, since the loop below moves com.reg to other keys.
    com.reg.EnumSubKeys(libraries);
    for (const std::wstring& library : libraries) {
        const std::wstring libraryPath = com.Key(L"TypeLib\\" + library);
        // A library that cannot be selected is passed over, and the walk goes on with the next.
        if (SelectKey(com.reg, HKEY_CLASSES_ROOT, libraryPath)) {
            ShowCurrentItem(ClassesRootItem(libraryPath));
            StringList versions;
            com.reg.EnumSubKeys(versions);
            for (const std::wstring& version : versions) {
                TestVersion(com, libraryPath + L"\\" + version);
                YieldScanThread();
            }
        }
        YieldScanThread();
    }
}
