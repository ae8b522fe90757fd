#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "registry/NtRegistry.h"

namespace {

// Loads the real Windows 10 user's classes (UsrClass.dat) as
// HKEY_CLASSES_ROOT, which is where Windows shows them to the user.
void ImportRealUserClasses(const TempFolder& folder) {
    const std::string source = std::string(VELTRANE_TEST_DATA) + "/real-hives/usrclass.reg.gz";
    gzFile in = gzopen(source.c_str(), "rb");
    ASSERT_NE(in, nullptr) << source;
    std::string text;
    char buffer[65536];
    for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    gzclose(in);
    const std::string from = "[HKEY_CURRENT_USER\\Software\\Classes", to = "[HKEY_CLASSES_ROOT";
    std::string out;
    size_t at = 0;
    for (size_t next; (next = text.find(from, at)) != std::string::npos; at = next + from.size())
        out.append(text, at, next - at).append(to);
    out.append(text, at, std::string::npos);
    const std::wstring path = folder.Path(L"usrclass.reg");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    CNtRegistry importer;
    ASSERT_TRUE(importer.ImportFile(path));
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// On a real user's classes, the class and extension walks report nothing
// that Windows keeps on purpose: no packaged app's icon resource, nothing
// below Local Settings.
TEST(RealUserClasses, PackagedAppsAndLocalSettingsAreNotReported) {
    RegistrySandbox reg;
    TempFolder folder;
    ImportRealUserClasses(folder);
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
