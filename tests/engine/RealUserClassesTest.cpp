#include <gtest/gtest.h>

#include <string>

#include "ClassCheckTestSupport.h"
#include "RealHives.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "registry/NtRegistry.h"

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// On a real user's classes, the class and extension walks report nothing
// that Windows keeps on purpose: no packaged app's icon resource, nothing
// below Local Settings.
TEST(RealUserClasses, PackagedAppsAndLocalSettingsAreNotReported) {
    RegistrySandbox reg;
    TempFolder folder;
    // The user's classes (UsrClass.dat) as HKEY_CLASSES_ROOT, where Windows shows them.
    ASSERT_EQ(ImportRealHive("usrclass", folder, "HKEY_CURRENT_USER\\Software\\Classes", "HKEY_CLASSES_ROOT"), "");
    CheckRun run;
    run.Run(CheckShellExtensions);
    const ResultList classes = App().classResults;
    run.Run(CheckFileExtensions);
    const ResultList extensions = App().fileExtResults;

    // The data holds 124 packaged apps' icons ("@{...}"), and 2,127 keys
    // below Local Settings.
    ASSERT_TRUE(reg.ValueExists(L"HKCR\\AppX04g0mbrz4mkc6e879rpf6qk6te730jfv\\DefaultIcon", L""));
    ASSERT_TRUE(reg.KeyExists(L"HKCR\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel"));
    for (const ResultList* list : {&classes, &extensions}) {
        for (const ScanResult& f : *list) {
            EXPECT_FALSE(StartsWith(f.valueData, L"@{")) << Narrow(f.keyPath);
            EXPECT_FALSE(StartsWith(f.subKey, L"Local Settings")) << Narrow(f.keyPath);
        }
    }
}

}  // namespace
