// The empty-key check leaves the subtrees that Windows keeps empty by design
// alone, on planted keys and on the real hives of a Windows 10 user.
#include <gtest/gtest.h>
#include <zlib.h>

#include <set>

#include "CheckTestUtil.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "checks/StructuralUserKeys.h"
#include "registry/NtRegistry.h"

namespace {

TEST(StructuralUserKeys, SubtreeMatching) {
    const struct {
        const wchar_t* account;
        const wchar_t* path;
        bool structural;
    } cases[] = {
        {L"S-1-5-21-7", L"Software\\Policies", true},
        {L"S-1-5-21-7", L"SOFTWARE\\POLICIES\\Microsoft\\SystemCertificates\\CA\\CRLs", true},
        {L"S-1-5-21-7", L"Software\\PoliciesX", false},
        {L"S-1-5-21-7", L"Software\\Polic", false},
        {L"S-1-5-21-7", L"Software\\Microsoft\\SystemCertificates\\Root\\CTLs", true},
        {L"S-1-5-21-7", L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.x\\OpenWithList", false},
        {L"S-1-5-21-7", L"Software\\Classes\\ActivatableClasses\\Package\\P\\Server", true},
        // The classes hive: its keys are the account's Software\Classes.
        {L"S-1-5-21-7_Classes", L"ActivatableClasses\\Package\\P\\Server", true},
        {L"S-1-5-21-7_Classes",
         L"Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppContainer\\Storage\\app", true},
        {L"S-1-5-21-7_Classes", L"Software\\Policies", false},
        {L"S-1-5-21-7", L"ActivatableClasses", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInStructuralSubtree(c.account, c.path), c.structural) << Narrow(c.account) << " " << Narrow(c.path);

    size_t count = 0;
    const StructuralSubtree* subtrees = StructuralSubtrees(count);
    for (size_t i = 0; i < count; ++i) EXPECT_GT(wcslen(subtrees[i].reason), 20u) << Narrow(subtrees[i].path);
}

TEST(StructuralUserKeys, EmptyKeyCheckSkipsThemInBothHives) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Policies]
[HKU\S-1-5-21-7\Software\Microsoft\SystemCertificates\My\CRLs]
[HKU\S-1-5-21-7\Software\Junk]
[HKU\S-1-5-21-7_Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\Repository\Packages\P]
[HKU\S-1-5-21-7_Classes\.junk])");
    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    std::vector<std::string> found;
    for (const ScanResult& f : App().emptyUserKeyResults) found.push_back(Narrow(f.subKey));
    EXPECT_EQ(Sorted(found), Sorted({"S-1-5-21-7\\Software\\Junk", "S-1-5-21-7_Classes\\.junk"}));
}

const char kAccount[] = "S-1-5-21-1000";

// Loads a gzip-compressed export file of the test data below HKEY_USERS\<kAccount>
// in place of HKEY_CURRENT_USER.
void ImportRealHive(const char* name, const TempFolder& folder) {
    const std::string source = std::string(VELTRANE_TEST_DATA) + "/real-hives/" + name + ".reg.gz";
    gzFile in = gzopen(source.c_str(), "rb");
    ASSERT_NE(in, nullptr) << source;
    std::string text;
    char buffer[65536];
    for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    gzclose(in);
    const std::string from = "[HKEY_CURRENT_USER", to = std::string("[HKEY_USERS\\") + kAccount;
    std::string out;
    size_t at = 0;
    for (size_t next; (next = text.find(from, at)) != std::string::npos; at = next + from.size())
        out.append(text, at, next - at).append(to);
    out.append(text, at, std::string::npos);
    const std::wstring path = folder.Path(std::wstring(name, name + strlen(name)) + L".reg");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    CloseHandle(file);
    CNtRegistry importer;
    ASSERT_TRUE(importer.ImportFile(path));
}

TEST(StructuralUserKeys, RealWindows10Hives) {
    RegistrySandbox reg;
    TempFolder folder;
    ImportRealHive("ntuser", folder);
    ImportRealHive("usrclass", folder);
    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    std::set<std::string> found;
    for (const ScanResult& f : App().emptyUserKeyResults) found.insert(Narrow(f.subKey).substr(sizeof kAccount));

    // Of about a thousand empty keys in the two hives, 551 lie in the structural subtrees.
    EXPECT_EQ(found.size(), 444u);
    const char* const structural[] = {
        "SOFTWARE\\Microsoft\\SystemCertificates\\Root\\CRLs",
        "SOFTWARE\\Policies\\Microsoft\\SystemCertificates\\CA\\CTLs",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\BackgroundAccessApplications\\Microsoft.LockApp_cw5n1h2txyewy",
        "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppContainer\\Storage\\"
        "microsoft.windowsstore_8wekyb3d8bbwe\\Internet Explorer\\DOMStorage",
    };
    for (const char* key : structural) EXPECT_EQ(found.count(key), 0u) << key;
    // Clutter that stays reported: empty per-extension lists that Explorer makes again when needed.
    EXPECT_EQ(found.count("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.3g2\\OpenWithList"), 1u);
    for (const std::string& key : found)
        EXPECT_FALSE(IsInStructuralSubtree(std::wstring(kAccount, kAccount + strlen(kAccount)),
                                           std::wstring(key.begin(), key.end())))
            << key;
}

}  // namespace
