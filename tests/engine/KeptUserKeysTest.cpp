// What the empty-key check and the repair keep in a user's profile: COM and
// OLE registration markers, the keys every new profile gets (read from the
// machine's default profile, or the built-in list), and everything in another
// person's profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"
#include "checks/DefaultProfileKeys.h"
#include "checks/StructuralUserKeys.h"
#include "repair/KeyDeletionGuard.h"

namespace {

std::vector<std::string> ReportedKeys() {
    std::vector<std::string> keys;
    for (const ScanResult& finding : App().emptyUserKeyResults) keys.push_back(Narrow(finding.subKey));
    std::sort(keys.begin(), keys.end());
    return keys;
}

const wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(KeptUserKeys, RegistrationMarkersNewProfileKeysAndOtherAccountsAreKept) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKU\S-1-5-21-7_Classes\CLSID\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\Insertable]
[HKU\S-1-5-21-7_Classes\CLSID\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\Implemented Categories\{40FC6ED3-2438-11CF-A3DB-080036F12502}]
[HKU\S-1-5-21-7_Classes\CLSID\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\Gone]
[HKU\S-1-5-21-7_Classes\WOW6432Node\CLSID\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\Insertable]
[HKU\S-1-5-21-7_Classes\CLSID\{AAAAAAAA-0000-0000-0000-000000000001}\Control]
[HKU\S-1-5-21-7_Classes\CLSID\{AAAAAAAA-0000-0000-0000-000000000001}\Programmable]
[HKU\S-1-5-21-7_Classes\CLSID\{AAAAAAAA-0000-0000-0000-000000000001}\Required Categories\{0DE86A53-2BAA-11CF-A229-00AA003D7352}]
[HKU\S-1-5-21-7_Classes\CLSID\Insertable]
[HKU\S-1-5-21-7_Classes\Paint.Picture\Insertable]
[HKU\S-1-5-21-7_Classes\Paint.Picture\Junk]
[HKU\S-1-5-21-7\Software\Classes\CLSID\{AAAAAAAA-0000-0000-0000-000000000002}\Implemented Categories\{7DD95801-9882-11CF-9FA9-00AA006C42C4}]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\Run]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\RunOnce]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts]
[HKU\S-1-5-21-7\Software\Microsoft\Windows NT\CurrentVersion\Winlogon]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\RunOnce\Stale]
[HKU\S-1-5-21-8\Software\Empty]
[HKU\S-1-5-21-8_Classes\.junk])");

    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    // The markers, the new profile's keys and the other account stay off the
    // list; an empty key below a class that marks nothing, and one below a
    // kept key, are reported.
    EXPECT_EQ(ReportedKeys(), (std::vector<std::string>{
                                  "S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\Stale",
                                  "S-1-5-21-7_Classes\\CLSID\\Insertable",
                                  "S-1-5-21-7_Classes\\CLSID\\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\\Gone",
                                  "S-1-5-21-7_Classes\\Paint.Picture\\Junk",
                              }));

    // The repair deletes none of them either, nor a key that holds one.
    const struct {
        const wchar_t* key;
        bool mayDelete;
    } cases[] = {
        {L"S-1-5-21-7_Classes\\CLSID\\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\\Implemented Categories", false},
        {L"S-1-5-21-7_Classes\\CLSID\\{D3E34B21-9D75-101A-8C3D-00AA001A1652}\\Insertable", false},
        {L"S-1-5-21-7_Classes\\Paint.Picture", false},
        {L"S-1-5-21-7_Classes\\Paint.Picture\\Junk", true},
        {L"S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", false},
        {L"S-1-5-21-7\\Software\\Microsoft\\Windows NT", false},
        {L"S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\Stale", true},
        {L"S-1-5-21-8\\Software\\Empty", false},
        {L"S-1-5-21-8_Classes\\.junk", false},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyTreeMayBeDeleted(HKEY_USERS, c.key), c.mayDelete) << Narrow(c.key);
}

// The test's stand-in for RegLoadAppKeyW: takes the copy it is given for the
// planted hive file and opens the planted keys of HKLM\PlantedDefault as its root.
std::wstring loadedFile;
std::string loadedBytes;
LONG LoadPlantedHive(const wchar_t* file, HKEY* root) {
    loadedFile = file;
    HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ERROR_FILE_NOT_FOUND;
    char bytes[64] = {};
    DWORD read = 0;
    ReadFile(handle, bytes, sizeof bytes - 1, &read, nullptr);
    CloseHandle(handle);
    loadedBytes.assign(bytes, read);
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"PlantedDefault", 0, KEY_READ, root);
}

LONG FailToLoad(const wchar_t*, HKEY*) { return ERROR_CALL_NOT_IMPLEMENTED; }

class LoaderScope {
public:
    explicit LoaderScope(HiveFileLoader loader) { SetHiveFileLoader(loader); }
    ~LoaderScope() { SetHiveFileLoader(nullptr); }
};

TEST(KeptUserKeys, TheMachinesDefaultProfileIsReadFromACopy) {
    RegistrySandbox reg;
    TempFolder tmp;
    const std::wstring hive = tmp.MakeFile(L"Users\\Default\\NTUSER.DAT", "planted hive");
    EnvironmentOverride drive(L"VT_PROFILES", tmp.Path(L"Users").c_str());
    reg.Load(
        LR"([HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList]
"Default"=expand:"%VT_PROFILES%\\Default"
[HKLM\PlantedDefault\Software\Vendor\Kept]
[HKLM\PlantedDefault\Software\Microsoft\Windows\CurrentVersion\Explorer]
[HKU\S-1-5-21-7\Software\Vendor\Kept]
[HKU\S-1-5-21-7\Software\Vendor\Other]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\Explorer\Empty]
[HKU\S-1-5-21-7\Software\Microsoft\Windows\CurrentVersion\Run])");

    LoaderScope loader(LoadPlantedHive);
    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    // The machine's profile decides: it has Vendor\Kept and no Run key.
    EXPECT_TRUE(DefaultProfileReadFromMachine());
    EXPECT_EQ(DefaultProfileKeyCount(), 7u);
    EXPECT_EQ(ReportedKeys(), (std::vector<std::string>{
                                  "S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Empty",
                                  "S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                  "S-1-5-21-7\\Software\\Vendor\\Other",
                              }));
    // A copy was loaded, never the profile's own file, and it is gone again.
    EXPECT_EQ(loadedBytes, "planted hive");
    EXPECT_NE(lstrcmpiW(loadedFile.c_str(), hive.c_str()), 0);
    EXPECT_EQ(GetFileAttributesW(loadedFile.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(loadedFile.substr(0, loadedFile.rfind(L'\\')).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(hive.c_str()), INVALID_FILE_ATTRIBUTES);

    // A hive that cannot be loaded, and a profile folder without one: the built-in list.
    for (bool withHive : {true, false}) {
        if (!withHive) DeleteFileW(hive.c_str());
        LoaderScope failing(FailToLoad);
        CheckRun again;
        again.Run(CheckEmptyUserKeys);
        EXPECT_FALSE(DefaultProfileReadFromMachine());
        EXPECT_EQ(ReportedKeys(), (std::vector<std::string>{
                                      "S-1-5-21-7\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Empty",
                                      // Neither child is kept now: Vendor is one empty tree.
                                      "S-1-5-21-7\\Software\\Vendor",
                                  }))
            << withHive;
    }
}

TEST(KeptUserKeys, TheBuiltInListHasTheKeysEveryProfileStartsWith) {
    RegistrySandbox reg;
    TempFolder tmp;
    // A file that is no hive: the system's own loader refuses it (Wine loads none).
    tmp.MakeFile(L"Default\\NTUSER.DAT", "not a hive");
    reg.SetString(L"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", L"Default",
                  tmp.Path(L"Default"));
    EXPECT_FALSE(ReadDefaultProfileKeys());
    EXPECT_GT(DefaultProfileKeyCount(), 500u);
    for (const wchar_t* key :
         {kRun, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
          L"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\WINLOGON",
          L"Software\\Microsoft\\Windows NT\\CurrentVersion", L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
          L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts", L"Control Panel\\Desktop"}) {
        EXPECT_TRUE(IsDefaultProfileKey(key)) << Narrow(key);
        EXPECT_TRUE(IsInStructuralSubtree(L"S-1-5-21-7", key)) << Narrow(key);
    }
    for (const wchar_t* key : {L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Tool", L"Software\\Vendor",
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt"})
        EXPECT_FALSE(IsDefaultProfileKey(key)) << Narrow(key);
    EXPECT_GT(wcslen(NewProfileKeyReason()), 20u);
}

TEST(KeptUserKeys, TheSignedInAccountIsTheTokensUser) {
    SetSignedInAccountForTests(L"");
    const std::wstring own = SignedInAccount();
    EXPECT_EQ(own.rfind(L"S-1-5-21-", 0), 0u) << Narrow(own);
    EXPECT_TRUE(IsSignedInUserHive(own));
    EXPECT_TRUE(IsSignedInUserHive(own + L"_Classes"));
    EXPECT_FALSE(IsSignedInUserHive(own + L"1"));
    EXPECT_FALSE(IsSignedInUserHive(L"S-1-5-18"));
    EXPECT_FALSE(IsSignedInUserHive(L".DEFAULT"));
    SetSignedInAccountForTests(L"S-1-5-21-7");
    EXPECT_TRUE(IsSignedInUserHive(L"s-1-5-21-7_classes"));
    EXPECT_FALSE(IsSignedInUserHive(own));
    SetSignedInAccountForTests(L"");
}

}  // namespace
