// A key that exists but refuses to be read is recorded as skipped, at any
// depth: a start key, a key a check selects below one, a key deep in a walked
// tree. Keys that do not exist are not counted. A key that may be read but
// not changed is checked (its findings are protected). The refusal is real:
// the tests lock the keys with security descriptors.
#include <gtest/gtest.h>

#include "CheckTestUtil.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"

namespace {

TEST(SkippedKeys, UnreadableKeysAreNamedOnceAtAnyDepth) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\gone.exe]
@="C:\\no\\such\\gone.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\locked.exe]
@="C:\\no\\such\\locked.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\gone32.exe]
@="C:\\no\\such\\gone32.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\readonly.exe]
@="C:\\no\\such\\readonly.exe"
[HKCR\AppID]
[HKCR\CLSID\{GONE}\InprocServer32]
@="C:\\no\\such\\gone.dll"
[HKU\S-1-5-21-7\Software\Empty]
[HKU\S-1-5-21-7\Software\Deep\Locked\Below]
[HKU\S-1-5-21-7\Software\Deep\Open\Leaf]
[HKU\S-1-5-21-9\Software\Empty])");
    reg.MakeUnreadable(L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
    reg.MakeUnreadable(L"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\locked.exe");
    reg.MakeReadOnly(L"HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\readonly.exe");
    reg.MakeUnreadable(L"HKCR\\CLSID");
    reg.MakeUnreadable(L"HKU\\S-1-5-21-7\\Software\\Deep\\Locked");
    // Another account's profile is not walked: its refusal is not the user's concern.
    reg.MakeUnreadable(L"HKU\\S-1-5-21-9");

    CheckRun run;
    // Twice: a key skipped again, by the same check or another, is one key.
    for (auto check : {CheckAppPaths, CheckComRegistration, CheckEmptyUserKeys, CheckSharedDlls, CheckComRegistration})
        run.Run(check);
    EXPECT_EQ(
        Sorted([] {
            std::vector<std::string> keys;
            for (const std::wstring& key : App().skippedKeys) keys.push_back(Narrow(key));
            return keys;
        }()),
        Sorted({
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
            "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\locked.exe",
            "HKEY_CLASSES_ROOT\\CLSID",
            "HKEY_USERS\\S-1-5-21-7\\Software\\Deep\\Locked",
        }));
    // What could be read was still checked: the read-only program key too.
    ASSERT_EQ(App().appPathResults.size(), 2u);
    EXPECT_EQ(Narrow(App().appPathResults[0].subKey),
              "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gone32.exe");
    EXPECT_EQ(Narrow(App().appPathResults[1].subKey),
              "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\readonly.exe");
    EXPECT_EQ(Narrow(App().appPathResults[1].errorCode), "REGISTRY_PROTECTED");
    EXPECT_TRUE(App().comResults.empty());
    // Empty trees at their tops; the unreadable key keeps Deep from being one.
    ASSERT_EQ(App().emptyUserKeyResults.size(), 2u);
    EXPECT_EQ(Narrow(App().emptyUserKeyResults[0].subKey), "S-1-5-21-7\\Software\\Deep\\Open");
    EXPECT_EQ(Narrow(App().emptyUserKeyResults[1].subKey), "S-1-5-21-7\\Software\\Empty");

    // A new scan starts with none.
    App().ResetForScan();
    EXPECT_TRUE(App().skippedKeys.empty());
}

}  // namespace
