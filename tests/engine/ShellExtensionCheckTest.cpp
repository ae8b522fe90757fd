/*
 * Plants small class trees in a registry sandbox, runs the shell extension check on them and
 * compares the findings it leaves in App() with exact expected lists. Each test loads its keys
 * first, then builds a CheckRun and runs the check, since the check reads the sandbox as it stands
 * at that moment. Findings stay in App() between runs of one CheckRun, so a test that runs the
 * check again resets them first. The last test swaps the session's event receiver to request a
 * stop in the middle of the walk.
 */
#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "scan/ScanDriver.h"

namespace {

const std::wstring kHandlers = L"*\\shellex\\ContextMenuHandlers\\";

// A handler is reported when its key has no values at all, when its default is empty, or when the
// default is a class identifier without a key below CLSID. Known passes although its identifier
// ends in "aa" and the key in "AA", so case does not matter. A key with only a named value, a
// default that is no identifier, and a default that is a number are left alone.
TEST(ShellExtensionCheck, HandlersMustNameARegisteredClassIdentifier) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\CLSID\{00000000-0000-0000-0000-0000000000AA}]
[HKCR\*\shellex\ContextMenuHandlers\Known]
@="{00000000-0000-0000-0000-0000000000aa}"
[HKCR\*\shellex\ContextMenuHandlers\Unknown]
@=expand:"{00000000-0000-0000-0000-0000000000BB}"
[HKCR\*\shellex\ContextMenuHandlers\NoValues]
[HKCR\*\shellex\ContextMenuHandlers\EmptyDefault]
@=""
[HKCR\*\shellex\ContextMenuHandlers\NamedOnly]
"x"="{00000000-0000-0000-0000-0000000000BB}"
[HKCR\*\shellex\ContextMenuHandlers\PlainName]
@="SomeHandler"
[HKCR\*\shellex\ContextMenuHandlers\{00000000-0000-0000-0000-0000000000CC}]
@=dword:00000000)");
    CheckRun run;
    run.Run(CheckShellExtensions);
    EXPECT_EQ(
        Describe(App().classResults),
        (Lines{Hkcr(0, kHandlers + L"EmptyDefault", L"", L"", L"REGISTRY_ERROR_21"),
               Hkcr(0, kHandlers + L"NoValues", L"", L"", L"REGISTRY_ERROR_21"),
               Hkcr(0, kHandlers + L"Unknown", L"", L"{00000000-0000-0000-0000-0000000000BB}", L"REGISTRY_ERROR_21")}));
    // The group count is pinned separately because it is not the number of findings: four here
    // against the three listed above.
    EXPECT_EQ(App().groupCounts[0], 4);

    // Clears the first run's findings so that the second list shows only what the ignore entries
    // let through. An entry holds key, value name and text, parted by bars; the default value is
    // written {Default} in either case, and a handler without a default has nothing after the last
    // bar.
    App().ResetForScan();
    IgnoreEntries ignore(
        {L"1;HKEY_CLASSES_ROOT\\" + kHandlers + L"NoValues|{Default}|",
         L"1;HKEY_CLASSES_ROOT\\" + kHandlers + L"Unknown|{default}|{00000000-0000-0000-0000-0000000000BB}"});
    run.Run(CheckShellExtensions);
    EXPECT_EQ(Describe(App().classResults),
              (Lines{Hkcr(0, kHandlers + L"EmptyDefault", L"", L"", L"REGISTRY_ERROR_21")}));
}

// With no CLSID key in the sandbox there is no list to compare with, so neither the handler nor
// the class's own CLSID value is reported. The CurVer finding, for a class cls.1 that does not
// exist, proves that the walk still ran.
TEST(ShellExtensionCheck, UnreadableClassIdListReportsNoIdentifiers) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\*\shellex\ContextMenuHandlers\Unknown]
@="{00000000-0000-0000-0000-0000000000BB}"
[HKCR\cls\CLSID]
@="{00000000-0000-0000-0000-0000000000BB}"
[HKCR\cls\CurVer]
@="cls.1")");
    CheckRun run;
    run.Run(CheckShellExtensions);
    EXPECT_EQ(Describe(App().classResults), (Lines{Hkcr(0, L"cls\\CurVer", L"", L"cls.1", L"REGISTRY_ERROR_30")}));
}

// Every planted DefaultIcon lacks a value, which is a finding for a class, so a key missing from
// the expected list was not walked as one. Only txtfile and Word.Document.8 remain, the name
// without a dot first.
TEST(ShellExtensionCheck, WalksPlainThenDottedClassesButNotExtensionsOrSystemKeys) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\Word.Document.8\DefaultIcon]
[HKCR\txtfile\DefaultIcon]
[HKCR\.txt\DefaultIcon]
[HKCR\CLSID\{00000000-0000-0000-0000-0000000000AA}\DefaultIcon]
[HKCR\Interface\DefaultIcon]
[HKCR\TypeLib\DefaultIcon]
[HKCR\Folder\DefaultIcon])");
    CheckRun run;
    run.Run(CheckShellExtensions);
    EXPECT_EQ(Describe(App().classResults),
              (Lines{Hkcr(0, L"txtfile\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5"),
                     Hkcr(0, L"Word.Document.8\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5")}));
    EXPECT_TRUE(App().fileExtResults.empty());
}

// Packaged apps name their icons as resources ("@{...}"), classic file types
// as a module's resource; and Windows' own per-user store below Local
// Settings is no class at all. None of it is reported by either class walk.
TEST(ShellExtensionCheck, PackagedAppsAndWindowsOwnStoreAreLeftAlone) {
    const std::wstring activation =
        L"[HKCR\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Launcher\\Activation"
        L"\\UWARegAssociationInteropProgId";
    RegistrySandbox reg;
    // The keys of the Windows store are planted empty, a state that is reported for an ordinary
    // class, as DefaultIcon is in the test above. The versionedfile icon is a plain string with a
    // variable and a ";v2" suffix, and must still resolve to shell32.dll.
    reg.Load(activation + L"\\shell\\open]\n" + activation + L"\\shell\\edit\\command]\n" + activation +
             L"\\DefaultIcon]\n" + activation + L"\\CurVer]\n" +
             LR"([HKCR\Local Settings\Software\Microsoft\Windows\Shell\MuiCache]
"C:\\gone\\app.exe.FriendlyAppName"="App"
[HKCR\.storeext]
@="AppXy7dz3ehy4h2tpzfw6ybsqc3bkmvtkpqa"
[HKCR\.storeext\DefaultIcon]
@="@{Microsoft.WindowsCalculator_10.2103.8.0_x64__8wekyb3d8bbwe?ms-resource://Microsoft.WindowsCalculator/Files/Assets/CalculatorAppList.png}"
[HKCR\AppXy7dz3ehy4h2tpzfw6ybsqc3bkmvtkpqa\DefaultIcon]
@="@{Microsoft.WindowsCalculator_10.2103.8.0_x64__8wekyb3d8bbwe?ms-resource://Microsoft.WindowsCalculator/Files/Assets/CalculatorAppList.png}"
[HKCR\classicfile\DefaultIcon]
@=expand:"@%SystemRoot%\\system32\\shell32.dll,-21787"
[HKCR\versionedfile\DefaultIcon]
@="@%SystemRoot%\\system32\\shell32.dll,-21787;v2"
[HKCR\brokenfile\DefaultIcon]
@="@C:\\gone\\x.dll,-1")");
    CheckRun run;
    run.Run(CheckShellExtensions);
    // Runs in the same CheckRun without a reset: the two checks write to separate result lists, so
    // both can be compared afterwards.
    run.Run(CheckFileExtensions);
    // The one module that is gone, and nothing else.
    EXPECT_EQ(Describe(App().classResults),
              (Lines{Hkcr(0, L"brokenfile\\DefaultIcon", L"", L"@C:\\gone\\x.dll,-1", L"REGISTRY_ERROR_4")}));
    EXPECT_EQ(Describe(App().fileExtResults), Lines{});
}

// Signals the stop as soon as the walk shows the given key.
class StoppingView : public RecordingView {
public:
    explicit StoppingView(const std::wstring& stopAt) : stopAt(stopAt) {}
    // Records the event before asking for the stop, so the key that triggers it still appears in
    // the view. The text must match in full; a key below stopAt does not trigger it.
    void ItemExamined(const std::wstring& text) override {
        RecordingView::ItemExamined(text);
        if (text == stopAt) Session().RequestStop();
    }

private:
    std::wstring stopAt;
};

TEST(ShellExtensionCheck, StopTakesEffectAtTheNextClassKey) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\aaa\DefaultIcon]
[HKCR\aaa\zzz\DefaultIcon]
[HKCR\bbb\DefaultIcon])");
    CheckRun run;
    // The stop is requested when aaa is shown, before its subkeys are done. Both aaa findings must
    // still appear, while bbb, which would give the same finding, must not.
    StoppingView view(L"HKEY_CLASSES_ROOT\\aaa");
    Session().SetEvents(&view);
    run.Run(CheckShellExtensions);
    // Puts the run's own view back, because the local view is destroyed before run is and the
    // session must not keep a pointer to it.
    Session().SetEvents(&run.view);
    // The class key that had begun is finished; the next one is not started.
    EXPECT_EQ(Describe(App().classResults), (Lines{Hkcr(0, L"aaa\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5"),
                                                   Hkcr(0, L"aaa\\zzz\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5")}));

    // Here the stop is already set when the check begins, so it must neither report a finding nor
    // show a single key.
    CheckRun stopped(true);
    stopped.Run(CheckShellExtensions);
    EXPECT_TRUE(App().classResults.empty());
    EXPECT_TRUE(stopped.view.Events().empty());
}

}  // namespace
