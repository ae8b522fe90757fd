// The empty-key check leaves the subtrees that Windows keeps empty by design
// alone, on planted keys and on the real hives of a Windows 10 user.
#include <gtest/gtest.h>

#include <set>

#include "CheckTestUtil.h"
#include "PlantedSecurity.h"
#include "RealHives.h"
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
        // Per-user set-up markers: each component's key, in both views.
        {L"S-1-5-21-7",
         L"Software\\Microsoft\\Active Setup\\Installed Components\\{89820200-ECBD-11cf-8B85-00AA005B4340}", true},
        {L"S-1-5-21-7", L"SOFTWARE\\Wow6432Node\\Microsoft\\Active Setup\\Installed Components\\{X}", true},
        {L"S-1-5-21-7", L"Software\\Microsoft\\Active Setup\\Installed Components", false},
        {L"S-1-5-21-7", L"Software\\Microsoft\\Active Setup\\Other\\{X}", false},
        // Sound events and what lies below them; an application's own key is not covered.
        {L"S-1-5-21-7", L"AppEvents\\Schemes\\Apps\\.Default\\SystemAsterisk", true},
        {L"S-1-5-21-7", L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current", true},
        {L"S-1-5-21-7", L"AppEvents\\Schemes\\Apps\\GoneApp", false},
        {L"S-1-5-21-7", L"AppEvents\\Schemes\\Names\\.None", true},  // a new profile's key
        {L"S-1-5-21-7", L"AppEvents\\Schemes\\Names\\Mine", false},
        {L"S-1-5-21-7", L"System\\CurrentControlSet\\Policies", true},
        // A key every new profile has, and not what lies below it.
        {L"S-1-5-21-7", L"System\\CurrentControlSet\\Control", true},
        {L"S-1-5-21-7", L"System\\CurrentControlSet\\Control\\Gone", false},
        // Registration markers below a class: a CLSID entry or a ProgID, either view, either hive.
        {L"S-1-5-21-7_Classes", L"CLSID\\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\\Insertable", true},
        {L"S-1-5-21-7_Classes", L"Wow6432Node\\CLSID\\{X}\\Implemented Categories\\{40FC6ED3}", true},
        {L"S-1-5-21-7", L"Software\\Classes\\CLSID\\{X}\\Control", true},
        {L"S-1-5-21-7", L"SOFTWARE\\WOW6432NODE\\CLASSES\\CLSID\\{X}\\PROGRAMMABLE", true},
        {L"S-1-5-21-7_Classes", L"Paint.Picture\\Insertable", true},
        {L"S-1-5-21-7_Classes", L"Paint.Picture\\Required Categories\\{X}", true},
        {L"S-1-5-21-7_Classes", L"CLSID\\{X}\\Implemented Categories", false},
        {L"S-1-5-21-7_Classes", L"CLSID\\{X}\\InprocServer32", false},
        {L"S-1-5-21-7_Classes", L"CLSID\\Insertable", false},
        {L"S-1-5-21-7_Classes", L"Insertable", false},
        {L"S-1-5-21-7_Classes", L"Paint.Picture\\Shell\\Insertable", false},
        {L"S-1-5-21-7", L"Software\\Vendor\\CLSID\\{X}\\Control", false},
        // The low-integrity root itself, not what programs keep below it.
        {L"S-1-5-21-7", L"Software\\AppDataLow", true},
        {L"S-1-5-21-7", L"Software\\AppDataLow\\Software\\Gone", false},
        {L"S-1-5-21-7_Classes", L"AppDataLow", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInStructuralSubtree(c.account, c.path), c.structural) << Narrow(c.account) << " " << Narrow(c.path);

    size_t count = 0;
    const StructuralSubtree* subtrees = StructuralSubtrees(count);
    for (size_t i = 0; i < count; ++i) EXPECT_GT(wcslen(subtrees[i].reason), 20u) << Narrow(subtrees[i].path);
    EXPECT_GT(wcslen(OwnSecurityReason()), 20u);
}

TEST(StructuralUserKeys, UserAccountHives) {
    const struct {
        const wchar_t* account;
        bool user;
    } cases[] = {
        {L"S-1-5-21-1004336348-1177238915-682003330-1001", true},
        {L"s-1-5-21-1004336348-1177238915-682003330-1001_Classes", true},
        {L"S-1-5-18", false},
        {L"S-1-5-19", false},
        {L"S-1-5-20_Classes", false},
        {L".DEFAULT", false},
        {L"S-1-5-21-", false},
        {L"S-1-5-211-7", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUserAccountHive(c.account), c.user) << Narrow(c.account);
}

// Keys that Windows gives security of their own, planted as it does; what is
// made below them later has none and is clutter like any other empty key.
TEST(StructuralUserKeys, EmptyKeyCheckKeepsKeysWithSecurityOfTheirOwn) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Microsoft\Internet Explorer\Zoom]
[HKU\S-1-5-21-7\Software\Microsoft\TabletTip\1.7]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\Explorer\LowRegistry\Below]
[HKU\S-1-5-21-7\Software\Rewritten]
[HKU\S-1-5-21-7\Software\Plain]
[HKU\S-1-5-21-7_Classes\ReadOnly])");
    const struct {
        const wchar_t* path;
        PlantedSecurity what;
    } planted[] = {
        {L"S-1-5-21-7\\Software\\Microsoft\\Internet Explorer\\Zoom", PlantedSecurity::kAppPackageEntry},
        {L"S-1-5-21-7\\Software\\Microsoft\\TabletTip\\1.7", PlantedSecurity::kLowLabel},
        {L"S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\LowRegistry",
         PlantedSecurity::kLowLabel},
        {L"S-1-5-21-7\\Software\\Rewritten", PlantedSecurity::kParentsEntries},
        {L"S-1-5-21-7_Classes\\ReadOnly", PlantedSecurity::kReadOnlyPolicy},
    };
    for (const auto& p : planted) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, p.path, 0, READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key), ERROR_SUCCESS);
        EXPECT_TRUE(PlantSecurity(key, p.what)) << Narrow(p.path);
        RegCloseKey(key);
    }
    const std::string lowRegistry = "S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\LowRegistry";
    auto found = [] {
        CheckRun run;
        run.Run(CheckEmptyUserKeys);
        std::vector<std::string> keys;
        for (const ScanResult& f : App().emptyUserKeyResults) keys.push_back(Narrow(f.subKey));
        return Sorted(keys);
    };
    EXPECT_EQ(found(),
              Sorted({lowRegistry + "\\Below", "S-1-5-21-7\\Software\\Plain", "S-1-5-21-7\\Software\\Rewritten"}));
    // Once what was below it is gone, the labelled key is an empty leaf, and stays.
    reg.DeleteKey(L"HKU\\" + std::wstring(lowRegistry.begin(), lowRegistry.end()) + L"\\Below");
    EXPECT_EQ(found(), Sorted({"S-1-5-21-7\\Software\\Plain", "S-1-5-21-7\\Software\\Rewritten"}));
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

const char kAccount[] = "S-1-5-21-7";  // the signed-in user's, while a sandbox lives

TEST(StructuralUserKeys, RealWindows10Hives) {
    RegistrySandbox reg;
    TempFolder folder;
    // Below HKEY_USERS\<kAccount> in place of HKEY_CURRENT_USER.
    const std::string user = std::string("HKEY_USERS\\") + kAccount;
    ASSERT_EQ(ImportRealHive("ntuser", folder, "HKEY_CURRENT_USER", user), "");
    ASSERT_EQ(ImportRealHive("usrclass", folder, "HKEY_CURRENT_USER", user), "");
    // The security Windows gives three of its empty keys (an export file carries none).
    const struct {
        const char* path;
        PlantedSecurity what;
    } planted[] = {
        {"SOFTWARE\\Microsoft\\Internet Explorer\\Zoom", PlantedSecurity::kAppPackageEntry},
        {"SOFTWARE\\Microsoft\\TabletTip\\1.7", PlantedSecurity::kAppPackageEntry},
        {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\LowRegistry", PlantedSecurity::kLowLabel},
    };
    for (const auto& p : planted) {
        const std::string path = std::string(kAccount) + "\\" + p.path;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, std::wstring(path.begin(), path.end()).c_str(), 0,
                                READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key),
                  ERROR_SUCCESS)
            << p.path;
        EXPECT_TRUE(PlantSecurity(key, p.what)) << p.path;
        RegCloseKey(key);
    }
    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    std::set<std::string> found;
    for (const ScanResult& f : App().emptyUserKeyResults) found.insert(Narrow(f.subKey).substr(sizeof kAccount));

    // Of about a thousand empty keys in the two hives, 575 lie in the structural
    // subtrees (24 of them sound events, Active Setup markers and the policy
    // folder), 48 more are COM registration markers or keys every new profile
    // has, and 3 have security of their own. The others make 353 empty
    // trees, each reported once, at its top.
    EXPECT_EQ(found.size(), 353u);
    for (const std::string& key : found) {
        for (size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1))
            EXPECT_EQ(found.count(key.substr(0, slash)), 0u) << key << " lies in another empty tree";
    }
    for (const auto& p : planted) EXPECT_EQ(found.count(p.path), 0u) << p.path;
    const char* const structural[] = {
        "AppEvents\\Schemes\\Apps\\.Default\\SystemExit\\.Current",
        "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{89B4C1CD-B018-4511-B0A1-5476DBF70820}",
        "SOFTWARE\\Wow6432Node\\Microsoft\\Active Setup\\Installed Components\\{89B4C1CD-B018-4511-B0A1-5476DBF70820}",
        "System\\CurrentControlSet\\Policies",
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
