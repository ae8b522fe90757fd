/*
 * Runs RepairFindings against a sandboxed registry and checks what it deletes, what it reports and
 * what it counts. A test loads registry text into the sandbox, puts findings into the lists of the
 * model that App() returns, runs the repair with a recording view, and then compares the status
 * texts, the RepairCounts and the keys and values left behind. The model is shared by the whole
 * process, so the fixture resets it around each test. Registry state must be loaded before the
 * repair runs, since a finding whose key or value is missing counts as already gone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PlantedSecurity.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "repair/RepairEngine.h"
#include "scan/ScanResult.h"

namespace {

// Takes the place of the fixing page and keeps what the repair tells it. Status texts go into a
// list of their own, so a test can compare that list exactly, order included, without page, count
// or warning calls mixed in.
class StatusRecorder : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { statuses.push_back(Narrow(text)); }
    void SetFixedCount(const std::wstring& text) override { events.push_back("count:" + Narrow(text)); }
    // Pages other than kFixCompleted are recorded alike, as the results page.
    void ShowPage(FixEndPage page) override { events.push_back(page == kFixCompleted ? "page:done" : "page:results"); }
    void ShowWarning(const std::wstring& text) override { events.push_back("warning:" + Narrow(text)); }
    void EndFixingPage() override { events.push_back("end"); }
    std::vector<std::string> statuses;
    std::vector<std::string> events;
};

// gtest builds a new fixture object for each test, so the sandbox and the recorder start fresh.
// The model behind App() outlives the fixture and has to be reset by hand.
class RepairEngineTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps findings of an earlier test out of this one, and findings of
    // this one out of whatever runs next.
    void SetUp() override { App().ResetForScan(); }
    void TearDown() override { App().ResetForScan(); }
    RegistrySandbox reg;
    StatusRecorder view;
};

// One finding from each of four lists: two whole keys, a named value and a default value. The
// first argument of MakeFinding tells them apart here: 0 goes with deleting a key, 1 with deleting
// a single value in it.
TEST_F(RepairEngineTest, DeletesValuesAndKeysWithStatusTextsAndCounts) {
    reg.Load(
        LR"([HKLM\Software\Stale]
"Gone"="C:\\gone.dll"
"Keep"="x"
[HKLM\Software\Stale\Sub\Deeper]
"a"="b"
[HKCU\Software\Mru]
@="C:\\old.txt"
"MRUList"="a"
[HKCR\CLSID\{1}]
@="x")");
    ScanModel& m = App();
    m.comResults.push_back(MakeFinding(0, L"HKEY_CLASSES_ROOT\\CLSID\\{1}", L"", L"", L"REGISTRY_ERROR_1"));
    m.sharedDllResults.push_back(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Stale", L"Gone", L"C:\\gone.dll", L""));
    // An empty value name means the key's default value, written as @ in the loaded text. Its
    // status line therefore has nothing between the bar and the colon.
    m.historyResults.push_back(MakeFinding(1, L"HKEY_CURRENT_USER\\Software\\Mru", L"", L"C:\\old.txt", L"", 3));
    // Sub holds no value of its own but has the subkey Deeper with one. Deleting the finding's key
    // must take the subtree along, while the parent Stale stays because Keep is still in it.
    m.emptyUserKeyResults.push_back(MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Stale\\Sub", L"", L"", L""));

    RepairCounts counts = RepairFindings(App(), view);

    EXPECT_FALSE(reg.KeyExists(L"HKCR\\CLSID\\{1}"));
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Keep"));
    EXPECT_FALSE(reg.ValueExists(L"HKCU\\Software\\Mru", L""));
    EXPECT_FALSE(reg.KeyExists(L"HKLM\\Software\\Stale\\Sub"));
    EXPECT_TRUE(reg.KeyExists(L"HKLM\\Software\\Stale"));
    // Lists in the repair's order: COM, shared DLLs, history, empty user keys.
    std::vector<std::string> expected = {
        "Fixed Success: HKEY_CLASSES_ROOT\\CLSID\\{1}",
        "Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Stale | Gone : C:\\gone.dll",
        "Fixed Success: HKEY_CURRENT_USER\\Software\\Mru |  : C:\\old.txt",
        "Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Stale\\Sub",
    };
    // Compares whole texts and their order. A key finding shows its path alone; a value finding
    // adds the value's name and data, as in "Stale | Gone : C:\\gone.dll".
    EXPECT_EQ(view.statuses, expected);
    EXPECT_EQ(counts.fixed, 4);
    // m refers to the same model the repair worked on, so this sees the list as the repair left
    // it.
    EXPECT_EQ(m.comResults.size(), 1u) << "the lists keep their records";
}

// Findings nested in another's key are one deletion, whatever the order the
// checks reported them in: the outermost key goes, and everything ticked
// below it is repaired with it. A user's key the deletions left empty goes too.
TEST_F(RepairEngineTest, NestedFindingsAreRepairedByTheOutermostKeysDeletion) {
    reg.Load(
        LR"([HKCR\TypeLib\{5EB1A3C2-0000-4000-8000-000000000001}\1.0]
@="VT Library"
[HKCR\TypeLib\{5EB1A3C2-0000-4000-8000-000000000001}\1.0\0\win32]
[HKCR\vtfile]
@="VT file"
[HKCR\vtfile\shell\open\command]
@="C:\\nowhere\\vt.exe %1"
[HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer]
"keep"="1"
[HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.vtx\OpenWithProgids]
"vt.stale"=hex(0):)");
    const std::wstring typeLib = L"HKEY_CLASSES_ROOT\\TypeLib\\{5EB1A3C2-0000-4000-8000-000000000001}\\1.0\\0";
    const std::wstring verbs = L"HKEY_CLASSES_ROOT\\vtfile\\shell";
    const std::wstring fileExts =
        L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
    const std::wstring entry = fileExts + L"\\.vtx";
    ScanModel& m = App();
    // The inner key comes before the outer one on purpose. Deleted in this order, each would be a
    // deletion of its own; the repair has to find the outermost key first.
    m.comResults = {MakeFinding(0, typeLib + L"\\win32", L"", L"", L""), MakeFinding(0, typeLib, L"", L"", L"")};
    m.classResults = {MakeFinding(0, verbs + L"\\open\\command", L"", L"", L""),
                      MakeFinding(0, verbs + L"\\open", L"", L"", L""), MakeFinding(0, verbs, L"", L"", L"")};
    // Three levels of nesting that mix kinds: a value, the key that holds it, and that key's
    // parent. Deleting the parent settles all three.
    m.fileExtResults = {MakeFinding(1, entry + L"\\OpenWithProgids", L"vt.stale", L"", L""),
                        MakeFinding(0, entry + L"\\OpenWithProgids", L"", L"", L""),
                        MakeFinding(0, entry, L"", L"", L"")};

    RepairCounts counts = RepairFindings(App(), view);

    // The lists keep their order, but inside each the outermost key is reported first and a value
    // after its key. For the class list, reported as command, open, shell, the statuses read
    // shell, open, command. The value has no data, so its text ends in a colon and a space.
    std::vector<std::string> expected;
    for (const std::wstring& done :
         {typeLib, typeLib + L"\\win32", verbs, verbs + L"\\open", verbs + L"\\open\\command", entry,
          entry + L"\\OpenWithProgids", entry + L"\\OpenWithProgids | vt.stale : "})
        expected.push_back("Fixed Success: " + Narrow(done));
    // FileExts, left empty, stays: every new profile has it.
    EXPECT_EQ(view.statuses, expected);
    EXPECT_EQ(counts.fixed, 8);
    // Two COM, three class and three file type findings make eight. Those removed along with an
    // outer key count as fixed just like the outer key itself.
    EXPECT_EQ(counts.Ticked(), 8);
    EXPECT_EQ(counts.emptiedKeys, 0);
    // Findings from all three lists are added up in the same first slot.
    EXPECT_EQ(counts.cleaned[0], 8);
    EXPECT_FALSE(reg.KeyExists(L"HKCR\\TypeLib\\{5EB1A3C2-0000-4000-8000-000000000001}\\1.0\\0"));
    // The deletion stops at the outermost finding: the key above it and its default value are
    // untouched.
    EXPECT_TRUE(reg.ValueExists(L"HKCR\\TypeLib\\{5EB1A3C2-0000-4000-8000-000000000001}\\1.0", L""));
    EXPECT_FALSE(reg.KeyExists(L"HKCR\\vtfile\\shell"));
    EXPECT_TRUE(reg.ValueExists(L"HKCR\\vtfile", L""));
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts"));
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", L"keep"));
}

// Keys of a user's hive that the deletions leave empty go too, up to the
// first that holds something else; a key the user unticked or ignores stays.
TEST_F(RepairEngineTest, KeysLeftEmptyGoUnlessUntickedOrIgnored) {
    // Each of the three branches ends in a key with one stale value. Keep has a value that no
    // finding names, so Software never becomes empty and the removal of emptied keys stops below
    // it.
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Keep]
"v"="1"
[HKU\S-1-5-21-7\Software\A\B]
"stale"="x"
[HKU\S-1-5-21-7\Software\Unticked\D]
"stale"="x"
[HKU\S-1-5-21-7\Software\Ignored\F]
"stale"="x")");
    const std::wstring software = L"HKEY_USERS\\S-1-5-21-7\\Software\\";
    ScanModel& m = App();
    for (const wchar_t* key : {L"A\\B", L"Unticked\\D", L"Ignored\\F"})
        m.historyResults.push_back(MakeFinding(1, software + key, L"stale", L"x", L""));
    // An unticked finding does two things here: it is not repaired, so fixed stays at 3, and it
    // keeps its key from being removed once D below it is gone.
    m.emptyUserKeyResults.push_back(MakeFinding(0, software + L"Unticked", L"", L"", L""));
    m.emptyUserKeyResults.back().ticked = false;
    // The entry names the key Ignored alone. F below it may still be removed when it becomes
    // empty.
    m.ignoreList = {L";" + software + L"Ignored|{Default}|"};

    RepairCounts counts = RepairFindings(App(), view);
    // Emptied by the test itself, so that the entry cannot reach a later test through the shared
    // model.
    m.ignoreList.clear();

    EXPECT_EQ(counts.fixed, 3);
    // B, then A above it, then D and F. Unticked and Ignored end up empty too but are kept, and
    // they are not counted.
    EXPECT_EQ(counts.emptiedKeys, 4);
    for (const wchar_t* gone : {L"A\\B", L"A", L"Unticked\\D", L"Ignored\\F"})
        EXPECT_FALSE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\" + std::wstring(gone))) << Narrow(gone);
    for (const wchar_t* kept : {L"Unticked", L"Ignored", L"Keep"})
        EXPECT_TRUE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\" + std::wstring(kept))) << Narrow(kept);
}

// What is not there any more when the repair comes to it is counted and
// named; a second finding of a key, or a value in it, goes with the key.
TEST_F(RepairEngineTest, FindingsAlreadyGoneAreCountedAndNamed) {
    // Held exists but has no values, so a value finding in it can be missing while its key is
    // there. NeverWas is not created at all.
    reg.Load(
        LR"([HKLM\Software\Twice]
"v"="1"
[HKLM\Software\Held])");
    ScanModel& m = App();
    // The same key twice: the first finding deletes it. The second, and the value finding below,
    // then meet a missing key, yet count as fixed because this repair removed it.
    m.uninstallResults.push_back(MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Twice", L"", L"", L""));
    m.uninstallResults.push_back(MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Twice", L"", L"", L""));
    m.fontResults.push_back(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Twice", L"v", L"1", L""));
    m.fontResults.push_back(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Held", L"missing", L"d", L""));
    m.driverResults.push_back(MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\NeverWas", L"", L"", L""));
    m.driverResults.push_back(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\NeverWas", L"x", L"y", L""));

    RepairCounts counts = RepairFindings(App(), view);

    std::vector<std::string> expected = {
        "Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Twice",
        "Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Twice",
        "Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Twice | v : 1",
        "Already gone: HKEY_LOCAL_MACHINE\\Software\\Held | missing : d",
        "Already gone: HKEY_LOCAL_MACHINE\\Software\\NeverWas",
        "Already gone: HKEY_LOCAL_MACHINE\\Software\\NeverWas | x : y",
    };
    EXPECT_EQ(view.statuses, expected);
    EXPECT_EQ(counts.fixed, 3);
    EXPECT_EQ(counts.alreadyGone, 3);
    // Three fixed and three already gone: Ticked() covers findings that needed no deletion as
    // well.
    EXPECT_EQ(counts.Ticked(), 6);
    EXPECT_FALSE(reg.KeyExists(L"HKLM\\Software\\Twice"));
}

// A refused deletion must show up both in the status text and in the failed count, and must leave
// the value in place.
TEST_F(RepairEngineTest, ReadOnlyKeyIsCountedAsNotRepaired) {
    reg.Load(
        LR"([HKLM\Software\Locked]
"v"="1")");
    reg.MakeReadOnly(L"HKLM\\Software\\Locked");
    App().serviceResults.push_back(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Locked", L"v", L"1", L""));
    RepairCounts counts = RepairFindings(App(), view);
    EXPECT_EQ(view.statuses, std::vector<std::string>{"Fixed Unsuccess: HKEY_LOCAL_MACHINE\\Software\\Locked | v : 1"});
    EXPECT_EQ(counts.fixed, 0);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Locked", L"v"));
}

// Whatever a finding says, no key with security of its own, or that a user's
// hive keeps by design, is deleted, nor a key with one below it.
TEST_F(RepairEngineTest, KeysWithTheirOwnSecurityOrKeptByDesignAreNotDeleted) {
    // Labelled and AppEntry get security planted below. The other branches are kept, or not,
    // because of where they lie in the hive.
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Labelled]
[HKU\S-1-5-21-7\Software\Parent\AppEntry]
[HKU\S-1-5-21-7\Software\AppDataLow\Software\Gone]
[HKU\S-1-5-21-7\Software\Microsoft\Active Setup\Installed Components\{A}]
[HKCU\AppEvents\Schemes\Apps\App\Event]
[HKU\S-1-5-21-7\Software\Plain\Deeper])");
    // Paths are relative to HKEY_USERS, which is the root they are opened under.
    const struct {
        const wchar_t* path;
        PlantedSecurity what;
    } planted[] = {{L"S-1-5-21-7\\Software\\Labelled", PlantedSecurity::kLowLabel},
                   {L"S-1-5-21-7\\Software\\Parent\\AppEntry", PlantedSecurity::kAppPackageEntry}};
    for (const auto& p : planted) {
        HKEY key = nullptr;
        // Changing a label takes WRITE_OWNER and changing the access list takes WRITE_DAC. Both
        // are requested so that one handle serves either kind of planting.
        ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, p.path, 0, READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key), ERROR_SUCCESS);
        ASSERT_TRUE(PlantSecurity(key, p.what));
        RegCloseKey(key);
    }
    // Six of these are refused: Labelled, Parent because of AppEntry below it, AppDataLow, Active
    // Setup, App and the hive's root. Gone and Plain are deleted, Plain together with its subkey
    // Deeper.
    const wchar_t* const keys[] = {
        L"HKEY_USERS\\S-1-5-21-7\\Software\\Labelled",
        L"HKEY_USERS\\S-1-5-21-7\\Software\\Parent",
        L"HKEY_USERS\\S-1-5-21-7\\Software\\AppDataLow\\Software\\Gone",
        L"HKEY_USERS\\S-1-5-21-7\\Software\\AppDataLow",
        L"HKEY_USERS\\S-1-5-21-7\\Software\\Microsoft\\Active Setup",
        L"HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\App",
        L"HKEY_USERS\\S-1-5-21-7",
        L"HKEY_USERS\\S-1-5-21-7\\Software\\Plain",
    };
    for (const wchar_t* key : keys) App().emptyUserKeyResults.push_back(MakeFinding(0, key, L"", L"", L""));

    RepairCounts counts = RepairFindings(App(), view);

    // The hive's root holds the others: refused, each finding below it is taken on its own.
    std::vector<std::string> expected;
    for (const wchar_t* key : keys) {
        // Each of the two words occurs in exactly one of the paths, so a plain substring search
        // picks the two deletable keys.
        const bool deleted = wcsstr(key, L"Gone") || wcsstr(key, L"Plain");
        expected.push_back((deleted ? "Fixed Success: " : "Fixed Unsuccess: ") + Narrow(key));
    }
    // AppDataLow's Software, left empty, goes too; AppDataLow itself is kept.
    const std::string emptied =
        "Removed, left empty by the repair: HKEY_USERS\\S-1-5-21-7\\Software\\AppDataLow\\Software";
    // The calls to back() and end() - 1 below need at least one element, so the test has to stop
    // here if there is none.
    ASSERT_FALSE(view.statuses.empty());
    EXPECT_EQ(view.statuses.back(), emptied);
    // The text about the emptied key comes last and was checked on its own. The rest is compared
    // sorted, so this test fixes no order among the findings.
    std::vector<std::string> got(view.statuses.begin(), view.statuses.end() - 1);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(counts.fixed, 2);
    EXPECT_EQ(counts.failed, 6);
    EXPECT_EQ(counts.emptiedKeys, 1);
    EXPECT_TRUE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\Parent\\AppEntry"));
    EXPECT_TRUE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\AppDataLow"));
    EXPECT_FALSE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\AppDataLow\\Software"));
    EXPECT_FALSE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\Plain"));
}

// A shortcut finding carries a file path where others carry a registry key. Such files are deleted
// silently: no status text, and nothing added to the fixed count.
TEST_F(RepairEngineTest, ShortcutFilesAreDeletedEvenReadOnlyWithoutStatusOrCount) {
    TempFolder folder;
    std::wstring plain = folder.MakeFile(L"Start\\a.lnk");
    std::wstring locked = folder.MakeFile(L"Start\\b.lnk");
    // Windows refuses to delete a file with this attribute, so the repair must clear it first.
    // Without that step b.lnk would survive.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    App().shortcutResults.push_back(MakeFinding(0, plain, L"", L"", L""));
    App().shortcutResults.push_back(MakeFinding(0, locked, L"", L"", L""));
    // A file that was never there. It must not produce a status text or a count either.
    App().shortcutResults.push_back(MakeFinding(0, folder.Path(L"Start\\none.lnk"), L"", L"", L""));
    RepairCounts counts = RepairFindings(App(), view);
    EXPECT_EQ(GetFileAttributesW(plain.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(locked.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(view.statuses.empty());
    EXPECT_EQ(counts.fixed, 0);
}

}  // namespace
