// A check whose start key exists but refuses the access the scan asks for
// records it as skipped; the keys below a start key, and start keys that do
// not exist, are not counted. The refusal is real: the tests lock the key
// with a security descriptor that grants read access only.
#include <gtest/gtest.h>

#include "CheckTestUtil.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"

namespace {

TEST(SkippedKeys, LockedStartKeysAreCountedOnce) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\gone.exe]
@="C:\\no\\such\\gone.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\locked.exe]
@="C:\\no\\such\\locked.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\gone32.exe]
@="C:\\no\\such\\gone32.exe"
[HKCR\AppID]
[HKCR\CLSID\{GONE}\InprocServer32]
@="C:\\no\\such\\gone.dll"
[HKU\S-1-5-21-7\Software\Empty]
[HKU\S-1-5-21-9\Software\Empty])");
    reg.MakeReadOnly(L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
    reg.MakeReadOnly(L"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\locked.exe");
    reg.MakeReadOnly(L"HKCR\\CLSID");
    reg.MakeReadOnly(L"HKU\\S-1-5-21-9");

    CheckRun run;
    // Twice: a key skipped again, by the same check or another, is one key.
    for (auto check : {CheckAppPaths, CheckComRegistration, CheckEmptyUserKeys, CheckSharedDlls, CheckComRegistration})
        run.Run(check);
    EXPECT_EQ(Sorted([] {
                  std::vector<std::string> keys;
                  for (const std::wstring& key : App().skippedKeys) keys.push_back(Narrow(key));
                  return keys;
              }()),
              Sorted({
                  "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                  "HKEY_CLASSES_ROOT\\CLSID",
                  "HKEY_USERS\\S-1-5-21-9",
              }));
    // What could be opened was still checked; the locked program key below
    // an open start key is passed over as before.
    ASSERT_EQ(App().appPathResults.size(), 1u);
    EXPECT_EQ(Narrow(App().appPathResults[0].subKey),
              "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gone32.exe");
    EXPECT_TRUE(App().comResults.empty());
    ASSERT_EQ(App().emptyUserKeyResults.size(), 1u);
    // Software holds only the empty key: one empty tree, at its top.
    EXPECT_EQ(Narrow(App().emptyUserKeyResults[0].subKey), "S-1-5-21-7\\Software");

    // A new scan starts with none.
    App().ResetForScan();
    EXPECT_TRUE(App().skippedKeys.empty());
}

}  // namespace
