/*
 * Tests how entries of Windows' history lists are read, when the file they name counts as gone,
 * and what CheckHistoryLists and the repair then do with them. The path readers and
 * ProgramFileGone are tried directly on tables of cases, while the check runs on a sandboxed
 * registry filled by hand or from exported hives. Findings travel through the shared App() object:
 * the check fills historyResults, and RepairFindings works from the same object, so the check has
 * to run first. Expected and actual findings are compared as text made by Describe.
 */
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>

#include "EnvironmentOverride.h"
#include "RealHives.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"
#include "checks/HistoryEntryPaths.h"
#include "registry/NtRegistry.h"
#include "repair/RepairEngine.h"
#include "scan/PathUtil.h"

namespace {

const std::wstring kDialog = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const std::wstring kCache = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
// Values below this key are expected as findings whatever their name or data, unlike the two
// UserAssist lists further down, whose names are read as paths.
const std::wstring kCounter =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"
    L"\\Count";

// Kind 1 stands for a single value, kind 0 for a whole key, which then has an empty name and empty
// data.
std::string Finding(int kind, const std::wstring& key, const std::wstring& name, const std::wstring& data,
                    const wchar_t* code = L"REGISTRY_ERROR_27", int checked = 1) {
    return Describe(MakeFinding(kind, L"HKEY_CURRENT_USER\\" + key, name, data, code, checked));
}

TEST(HistoryListCheck, StaleEntriesEmptyListsAndEveryUsageCounter) {
    RegistrySandbox reg;
    TempFolder tmp;
    const std::wstring doc = tmp.MakeFile(L"docs\\kept.txt");
    const std::wstring prog = tmp.MakeFile(L"bin\\prog.exe");
    // Lets an entry reach the docs folder through a variable: "%VT_DOCS%\kept.txt" in quotes leads
    // to the same file as entry a, so neither is reported.
    EnvironmentOverride docs(L"VT_DOCS", tmp.Path(L"docs"));
    const std::wstring txt = kDialog + L"\\txt";
    reg.SetString(L"HKCU\\" + txt, L"a", doc);
    reg.SetString(L"HKCU\\" + txt, L"b", tmp.Path(L"docs\\gone.txt"));
    reg.SetString(L"HKCU\\" + txt, L"c", L"\"%VT_DOCS%\\kept.txt\"");
    reg.SetString(L"HKCU\\" + txt, L"d", L"%VT_DOCS%\\gone.txt", REG_EXPAND_SZ);  // not REG_SZ
    // Holds the order of the entries, not a path, so it must not be judged. The default value
    // below names a missing file and is passed over too.
    reg.SetString(L"HKCU\\" + txt, L"MRUList", L"dcba");
    reg.SetString(L"HKCU\\" + txt, L"", L"C:\\gone.txt");
    // A dialog subkey without values is one finding for the key itself.
    reg.CreateKey(L"HKCU\\" + kDialog + L"\\empty");
    // In this list the program's path is the value name and the data is only its title, so the
    // name decides whether the entry is stale.
    reg.SetString(L"HKCU\\" + kCache, prog, L"Program");
    reg.SetString(L"HKCU\\" + kCache, tmp.Path(L"bin\\gone.exe"), L"Gone Program");
    // A name starting with @ refers to a resource and is skipped, though its file is missing;
    // langid is skipped although its data looks like a missing path.
    reg.SetString(L"HKCU\\" + kCache, L"@C:\\gone\\shell32.dll,-8964", L"Resource");
    reg.SetString(L"HKCU\\" + kCache, L"langid", L"C:\\gone");
    reg.SetDword(L"HKCU\\" + kCounter, L"HRZR_EHACNGU", 1);
    // The finding for a counter has empty data, so this text must not appear in it.
    reg.SetString(L"HKCU\\" + kCounter, L"HRZR_PGYFRFFVBA", L"whatever");

    CheckRun run;
    run.Run(CheckHistoryLists);
    const std::vector<std::string> expected = {
        Finding(1, txt, L"b", tmp.Path(L"docs\\gone.txt")),
        Finding(0, kDialog + L"\\empty", L"", L""),
        Finding(1, kCache, tmp.Path(L"bin\\gone.exe"), L"Gone Program"),
        Finding(1, kCounter, L"HRZR_EHACNGU", L"", L"REGISTRY_ERROR_11", 3),
        Finding(1, kCounter, L"HRZR_PGYFRFFVBA", L"", L"REGISTRY_ERROR_11", 3),
    };
    std::vector<std::string> got = Describe(App().historyResults);
    // The three lists come in their order; inside the dialog list, by registry order.
    ASSERT_EQ(got.size(), expected.size());
    // Only the first two findings, from the subkeys txt and empty, may change places. The rest
    // must already be in order: cache first, then the counters.
    std::sort(got.begin(), got.begin() + 2);
    std::vector<std::string> want = expected;
    std::sort(want.begin(), want.begin() + 2);
    EXPECT_EQ(got, want);
    // Five findings go with a count of 6, so the group counter is not simply the number of
    // findings.
    EXPECT_EQ(App().groupCounts[1], 6);
}

TEST(HistoryListCheck, EmptyCacheIsOneFindingAndIgnoredEntriesAreSkipped) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKCU\\" + kCache);
    // An empty counter key yields no finding, whereas the empty cache key above yields one of kind
    // 0.
    reg.CreateKey(L"HKCU\\" + kCounter);
    reg.SetString(L"HKCU\\" + kDialog + L"\\bmp", L"a", L"C:\\gone\\a.bmp");
    // Ignoring its only entry must not make the bmp key look empty: no finding of kind 0 is
    // expected for it.
    App().ignoreList = {L";HKEY_CURRENT_USER\\" + kDialog + L"\\bmp|a|C:\\gone\\a.bmp"};

    CheckRun run;
    run.Run(CheckHistoryLists);
    App().ignoreList.clear();
    EXPECT_EQ(Describe(App().historyResults), std::vector<std::string>{Finding(0, kCache, L"", L"")});
}

const std::wstring kMuiCache = L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache";
// Ends in a backslash so that a list's id can be appended directly; kAppCompat does the same.
const std::wstring kUserAssist = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\";
const std::wstring kPrograms = kUserAssist + L"{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count";
const std::wstring kShortcuts = kUserAssist + L"{F4E57C4B-2036-45F0-A9AB-443BCFE33D9F}\\Count";
const std::wstring kAppCompat = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\";
const std::wstring kStore = kAppCompat + L"Compatibility Assistant\\Store";
const std::wstring kPersisted = kAppCompat + L"Compatibility Assistant\\Persisted";
const std::wstring kLayers = kAppCompat + L"Layers";

// Returns an empty string when the system cannot give the folder, so callers must test for that
// before they append to it.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder))) path = folder;
    // Freed on both outcomes: the shell asks for this even after a failure, and freeing a null
    // pointer does nothing.
    CoTaskMemFree(folder);
    return path;
}

// "X:\" for a drive letter that nothing is mapped to.
std::wstring AbsentDrive() {
    // Bit 0 stands for A, so D is bit 3 and Y is bit 24. The search goes down from Y to D and
    // returns an empty string if all of those are taken, which the callers assert against.
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Y'; letter >= L'D'; --letter)
        if (!(drives & (1u << (letter - L'A')))) return std::wstring(1, letter) + L":\\";
    return std::wstring();
}

// A folder of its own inside a known folder, removed with its files at the end.
class KnownFolderPlant {
public:
    explicit KnownFolderPlant(REFKNOWNFOLDERID id) {
        const std::wstring parent = KnownFolder(id);
        wchar_t name[64];
        // The process id keeps test processes running at the same time out of each other's folder.
        // Fourteen characters and at most ten digits fit the buffer easily.
        swprintf(name, 64, L"Veltrane test %lu", GetCurrentProcessId());
        relative = name;
        folder = parent + L"\\" + relative;
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    ~KnownFolderPlant() {
        // The files go first because RemoveDirectoryW only removes an empty folder. A file put
        // there by other means than MakeFile would keep the folder alive.
        for (const std::wstring& file : files) DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring MakeFile(const std::wstring& name) {
        const std::wstring path = folder + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << Narrow(path);
        // Closed at once, since the handle shares nothing and would block the deletion in the
        // destructor.
        CloseHandle(file);
        files.push_back(path);
        return path;
    }
    std::wstring relative;  // the folder's name inside the known folder
    std::wstring folder;

private:
    // Full paths of the files made here, which the destructor deletes.
    std::vector<std::wstring> files;
};

TEST(HistoryEntryPaths, NamesReadAsWindowsWritesThem) {
    EnvironmentOverride tools(L"VT_TOOLS", L"C:\\Tools");
    const std::wstring system = KnownFolder(FOLDERID_System);
    const std::wstring programFiles = KnownFolder(FOLDERID_ProgramFilesX64);
    // An empty folder would turn an expected path such as system + "\cmd.exe" into "\cmd.exe", so
    // the test stops here instead of comparing nonsense.
    ASSERT_FALSE(system.empty());
    ASSERT_FALSE(programFiles.empty());
    enum Form { kRot13, kMuiCache, kPath };
    // Each case goes to the reader its form selects. ROT13 leaves digits and punctuation alone, so
    // "{1NP14R77-...}\pzq.rkr" becomes "{1AC14E77-...}\cmd.exe", and the id is then replaced by
    // the system folder. Names that cannot be turned into a path on a drive, such as counters,
    // package ids, network paths, relative paths, streams and wildcards, must come back empty.
    const struct {
        Form form;
        std::wstring name;
        std::wstring path;  // empty: names no file
    } cases[] = {
        // UserAssist: the whole name in ROT13, a known folder's id included.
        {kRot13, L"P:\\Hfref\\Naan\\Qrfxgbc\\xncr.rkr", L"C:\\Users\\Anna\\Desktop\\kape.exe"},
        {kRot13, L"{1NP14R77-02R7-4R5Q-O744-2RO1NR5198O7}\\pzq.rkr", system + L"\\cmd.exe"},
        {kRot13, L"{6Q809377-6NS0-444O-8957-N3773S02200R}\\Npzr\\ncc.rkr", programFiles + L"\\Acme\\app.exe"},
        {kRot13, L"%IG_GBBYF%\\ncc.rkr", L"C:\\Tools\\app.exe"},  // %VT_TOOLS%\app.exe
        {kRot13, L"HRZR_PGYFRFFVBA", L""},
        {kRot13, L"HRZR_PGYPHNPbhag:pgbe", L""},
        {kRot13, L"Zvpebfbsg.JvaqbjfPnyphyngbe_8jrxlo3q8oojr!Ncc", L""},
        {kRot13, L"Zvpebfbsg.Jvaqbjf.Rkcybere", L""},
        {kRot13, L"{00000000-0000-0000-0000-000000000000}\\ncc.rkr", L""},  // a folder the system does not know
        {kRot13, L"{abg-n-thvq}\\ncc.rkr", L""},
        {kRot13, L"{1NP14R77-02R7-4R5Q-O744-2RO1NR5198O7}", L""},
        // MuiCache: one value per field, or the bare path (Windows 7).
        {kMuiCache, L"C:\\Tools\\app.exe.FriendlyAppName", L"C:\\Tools\\app.exe"},
        {kMuiCache, L"c:\\tools\\APP.EXE.applicationcompany", L"c:\\tools\\APP.EXE"},
        {kMuiCache, L"C:\\Tools\\app.exe", L"C:\\Tools\\app.exe"},
        {kMuiCache, L"LangID", L""},
        {kMuiCache, L"@%SystemRoot%\\system32\\shell32.dll,-8964", L""},
        {kMuiCache, L".FriendlyAppName", L""},
        // Compatibility records: the path as written, variables expanded.
        {kPath, L"%VT_TOOLS%\\app.exe", L"C:\\Tools\\app.exe"},
        {kPath, L"SIGN.MEDIA=1FF3254 setup64.exe", L""},
        {kPath, L"\\\\server\\share\\app.exe", L""},
        {kPath, L"Tools\\app.exe", L""},
        {kPath, L"C:\\Tools\\app.exe:stream", L""},
        {kPath, L"C:\\Tools\\*.exe", L""},
    };
    for (const auto& c : cases) {
        const std::wstring got = c.form == kRot13      ? UserAssistProgramPath(c.name)
                                 : c.form == kMuiCache ? MuiCacheProgramPath(c.name)
                                                       : ProgramPathOf(c.name);
        EXPECT_EQ(Narrow(got), Narrow(c.path)) << Narrow(c.name);
    }
}

// Folders below base that reach past the classic path limit, made and
// removed in their long form. Removed here, not left to TempFolder: the
// shell's folder deletion under Wine, given a tree past the limit, deletes
// the contents of the current folder instead.
class DeepFolders {
public:
    explicit DeepFolders(const std::wstring& base) : base(base), deepest(base) {
        // Each round adds 26 characters and creates that level, since CreateDirectoryW makes only
        // the last part of a path. With MAX_PATH at 260 the loop ends at 280 or more: a base of 60
        // characters takes nine rounds and reaches 294.
        while (deepest.size() < MAX_PATH + 20) {
            deepest += L"\\a-rather-long-folder-name";
            EXPECT_TRUE(CreateDirectoryW(LongPathForm(deepest).c_str(), nullptr)) << Narrow(deepest);
        }
        file = deepest + L"\\app.exe";
        HANDLE handle = CreateFileW(LongPathForm(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        CloseHandle(handle);
    }
    ~DeepFolders() {
        DeleteFileW(LongPathForm(file).c_str());
        // Walks from the deepest folder upwards, cutting off the last part each time, because a
        // folder must be empty to be removed. It stops at the length of base, which stays for its
        // owner to delete.
        for (std::wstring folder = deepest; folder.size() > base.size(); folder.erase(folder.rfind(L'\\')))
            RemoveDirectoryW(LongPathForm(folder).c_str());
    }
    const std::wstring base;
    // Kept in its plain form, so tests can hand it over as an ordinary path; LongPathForm is
    // applied at each Windows call in this class.
    std::wstring deepest;
    std::wstring file;  // deepest\app.exe
};

TEST(HistoryEntryPaths, GoneOnlyWhenTheSystemSaysSo) {
    TempFolder tmp;
    const std::wstring file = tmp.MakeFile(L"bin\\app.exe");
    // Declared after tmp and so destroyed before it: the long tree is gone by the time TempFolder
    // cleans up.
    DeepFolders deep(tmp.Path(L"bin"));
    const std::wstring deepFile = deep.file;
    const std::wstring absent = AbsentDrive();
    ASSERT_FALSE(absent.empty());
    // A missing file or a missing folder on a present drive counts as gone, even past the path
    // limit. An existing folder does not, and neither does a path on an absent drive, a relative
    // name or an empty string, because nothing proves the program was removed.
    const struct {
        std::wstring path;
        bool gone;
    } cases[] = {
        {file, false},
        {tmp.Path(L"bin"), false},
        {deepFile, false},
        {tmp.Path(L"bin\\gone.exe"), true},
        {tmp.Path(L"gone\\app.exe"), true},
        {deep.deepest + L"\\gone.exe", true},
        {absent + L"setup64.exe", false},  // a medium that is not in
        {L"app.exe", false},
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramFileGone(c.path), c.gone) << Narrow(c.path);
}

// Lets the repair run without a window. Status calls are swallowed, but a warning marks the test
// as failed without stopping it.
class SilentFixView : public IFixView {
public:
    void SetStatus(const std::wstring&) override {}
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring& text) override { ADD_FAILURE() << Narrow(text); }
    void EndFixingPage() override {}
};

TEST(HistoryListCheck, EntriesOfGoneProgramsInTodaysListsAndTheFixDeletesOnlyThose) {
    RegistrySandbox reg;
    TempFolder tmp;
    KnownFolderPlant programFiles(FOLDERID_ProgramFilesX64);
    const std::wstring live = tmp.MakeFile(L"bin\\live.exe");
    const std::wstring gone = tmp.Path(L"bin\\gone.exe");
    // Never created, and neither is the Start Menu folder around it, so the shortcut counts as
    // gone.
    const std::wstring goneShortcut = tmp.Path(L"Start Menu\\Gone.lnk");
    programFiles.MakeFile(L"live.exe");
    // Path as UserAssist stores it before ROT13: the id of the 64-bit Program Files folder, then
    // the planted folder. With live.exe it leads to an existing file; with gone.exe the finding
    // must show the real path, programFiles.folder + "\gone.exe".
    const std::wstring behindFolder = L"{6D809377-6AF0-444B-8957-A3773F02200E}\\" + programFiles.relative + L"\\";
    const std::wstring absent = AbsentDrive();
    ASSERT_FALSE(absent.empty());

    struct Entry {
        std::wstring root;  // "HKCU" or "HKLM"
        std::wstring key;
        std::wstring name;
        DWORD type;
        std::wstring data;
        // For a REG_SZ value this is the stored text, for other types the path read from the name.
        std::wstring shown;  // the finding's data; empty: not reported
    };
    // Left empty because the setup loop writes four fixed bytes for each type other than REG_SZ
    // and does not look at data.
    const std::wstring binary;  // binary data: a few bytes, whatever the name
    const std::vector<Entry> entries = {
        {L"HKCU", kMuiCache, live + L".FriendlyAppName", REG_SZ, L"Live", L""},
        {L"HKCU", kMuiCache, gone + L".FriendlyAppName", REG_SZ, L"Gone Program", L"Gone Program"},
        {L"HKCU", kMuiCache, gone + L".ApplicationCompany", REG_SZ, L"Acme", L"Acme"},
        {L"HKCU", kMuiCache, L"LangID", REG_BINARY, binary, L""},
        {L"HKCU", kMuiCache, L"@" + tmp.Path(L"gone\\res.dll") + L",-1", REG_SZ, L"Text", L""},
        {L"HKCU", kPrograms, Rot13(live), REG_BINARY, binary, L""},
        {L"HKCU", kPrograms, Rot13(gone), REG_BINARY, binary, gone},
        {L"HKCU", kPrograms, Rot13(behindFolder + L"live.exe"), REG_BINARY, binary, L""},
        {L"HKCU", kPrograms, Rot13(behindFolder + L"gone.exe"), REG_BINARY, binary,
         programFiles.folder + L"\\gone.exe"},
        {L"HKCU", kPrograms, L"HRZR_PGYFRFFVBA", REG_BINARY, binary, L""},
        {L"HKCU", kPrograms, Rot13(L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"), REG_BINARY, binary, L""},
        {L"HKCU", kPrograms, Rot13(absent + L"setup64.exe"), REG_BINARY, binary, L""},
        {L"HKCU", kShortcuts, Rot13(goneShortcut), REG_BINARY, binary, goneShortcut},
        {L"HKCU", kStore, live, REG_BINARY, binary, L""},
        {L"HKCU", kStore, gone, REG_BINARY, binary, gone},
        {L"HKCU", kStore, L"SIGN.MEDIA=1FF3254 setup64.exe", REG_BINARY, binary, L""},
        {L"HKCU", kPersisted, gone, REG_DWORD, binary, gone},
        {L"HKCU", kLayers, live, REG_SZ, L"~ RUNASADMIN", L""},
        {L"HKCU", kLayers, gone, REG_SZ, L"~ WIN7RTM", L"~ WIN7RTM"},
        {L"HKLM", kLayers, gone, REG_SZ, L"~ HIGHDPIAWARE", L"~ HIGHDPIAWARE"},
    };
    std::vector<std::string> expected;
    for (const Entry& e : entries) {
        if (e.type == REG_SZ) {
            reg.SetString(e.root + L"\\" + e.key, e.name, e.data);
        } else {
            // The same bytes serve both types: as REG_DWORD they read as 1, as REG_BINARY they are
            // just four bytes.
            const BYTE bytes[4] = {1, 0, 0, 0};
            reg.SetValue(e.root + L"\\" + e.key, e.name, e.type, bytes, sizeof bytes);
        }
        // The sandbox takes the short root name, but findings carry the long one.
        const std::wstring rootName = e.root == L"HKCU" ? L"HKEY_CURRENT_USER\\" : L"HKEY_LOCAL_MACHINE\\";
        if (!e.shown.empty())
            expected.push_back(Describe(MakeFinding(1, rootName + e.key, e.name, e.shown, L"REGISTRY_ERROR_27")));
    }

    CheckRun run;
    run.Run(CheckHistoryLists);
    std::vector<std::string> got = Describe(App().historyResults);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    // The repair deletes those values alone; a list's key stays while anything
    // is left in it (a user's key the repair left empty goes with the findings).
    SilentFixView view;
    // The repair works on the findings the run above left in App(), and each of them must count as
    // fixed.
    EXPECT_EQ(RepairFindings(App(), view).fixed, static_cast<int>(expected.size()));
    for (const Entry& e : entries) {
        // A missing key is only acceptable if this entry was itself reported. The shortcut list,
        // for example, held nothing but a gone program, so it may vanish whole.
        if (!reg.KeyExists(e.root + L"\\" + e.key)) {
            EXPECT_FALSE(e.shown.empty()) << "a key with a healthy entry went: " << Narrow(e.key);
            continue;
        }
        // One comparison covers both directions: a reported value must be gone, an unreported one
        // must still be there.
        EXPECT_EQ(reg.ValueExists(e.root + L"\\" + e.key, e.name), e.shown.empty()) << Narrow(e.name);
    }
    // Clears the shared state, so that findings already repaired are not left behind in App().
    App().ResetForScan();
}

// Loads a gzip-compressed export file of the test data as written, below
// HKEY_CURRENT_USER (the sandbox's).

// The program-use lists of a real Windows 10 user, each entry read by hand:
// the file it names on that machine. Here most of those files are missing,
// so what matters is that each name is read as that machine reads it.
TEST(HistoryListCheck, RealWindows10HivesReadAsThatMachineReadsThem) {
    RegistrySandbox reg;
    TempFolder folder;
    // An empty string means the import worked. Without both hives the lists below would be
    // incomplete, so the test stops.
    ASSERT_EQ(ImportRealHive("ntuser", folder), "");
    ASSERT_EQ(ImportRealHive("usrclass", folder), "");
    const std::wstring system = KnownFolder(FOLDERID_System);
    const std::wstring commonPrograms = KnownFolder(FOLDERID_CommonPrograms);
    const std::wstring pinned = KnownFolder(FOLDERID_UserPinned);  // may be missing here: then nothing
    ASSERT_FALSE(system.empty());
    ASSERT_FALSE(commonPrograms.empty());
    // Keeps an unknown folder from producing a path such as "\TaskBar\File Explorer.lnk". The
    // result is then empty, which is also what the reader must return when it cannot resolve the
    // id.
    auto behind = [](const std::wstring& folder, const wchar_t* rest) {
        return folder.empty() ? std::wstring() : folder + rest;
    };
    // Value names as Windows wrote them (UserAssist's decoded here) and the
    // file each names; every other name of these lists names no file (model
    // ids of packaged apps, counters, "LangID", "SIGN.MEDIA=..." records).
    const std::map<std::wstring, std::wstring> muiCache = {
        {L"C:\\Program Files (x86)\\Windows Media Player\\wmplayer.exe", L""},
        {L"C:\\Program Files\\Internet Explorer\\iexplore.exe", L""},
        {L"C:\\Program Files\\VMware\\VMware Tools\\VMwareHostOpen.exe", L""},
        {L"C:\\Program Files\\Windows NT\\Accessories\\WORDPAD.EXE", L""},
        {L"C:\\Windows\\Explorer.exe", L""},
        {L"C:\\Windows\\System32\\fsquirt.exe", L""},
        {L"C:\\Windows\\system32\\NOTEPAD.EXE", L""},
        {L"C:\\Windows\\system32\\OpenWith.exe", L""},
        {L"C:\\Windows\\system32\\WFS.exe", L""},
        {L"C:\\Windows\\system32\\explorerframe.dll", L""},
        {L"C:\\Windows\\system32\\mspaint.exe", L""},
        {L"C:\\Windows\\system32\\shell32.dll", L""},
        {L"D:\\setup64.exe", L""},
    };
    // The prefix keeps lists apart that may hold the same program: D:\setup64.exe occurs under
    // both mui and ua.
    std::map<std::wstring, std::wstring> named;  // "list|name as written" -> path
    // Only the map's keys are used. Each of the 13 programs has two values in the cache, one per
    // field, which makes 26 entries for the same 13 paths.
    for (const auto& program : muiCache) {
        named[L"mui|" + program.first + L".FriendlyAppName"] = program.first;
        named[L"mui|" + program.first + L".ApplicationCompany"] = program.first;
    }
    // Written in clear, since UserAssist names are decoded before they are looked up.
    const std::wstring systemId = L"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}";
    for (const wchar_t* file : {L"\\OpenWith.exe", L"\\SnippingTool.exe", L"\\WindowsPowerShell\\v1.0\\powershell.exe",
                                L"\\MusNotificationUx.exe", L"\\notepad.exe", L"\\cmd.exe", L"\\mspaint.exe"})
        named[L"ua|" + systemId + file] = system + file;
    named[L"ua|C:\\Users\\AndrewRathbun\\Desktop\\kape.exe"] = L"C:\\Users\\AndrewRathbun\\Desktop\\kape.exe";
    named[L"ua|D:\\setup64.exe"] = L"D:\\setup64.exe";
    named[L"ua|{0139D44E-6AFE-49F2-8690-3DAFCAE6FFB8}\\Accessories\\Paint.lnk"] =
        commonPrograms + L"\\Accessories\\Paint.lnk";
    named[L"ua|{0139D44E-6AFE-49F2-8690-3DAFCAE6FFB8}\\Accessories\\Snipping Tool.lnk"] =
        commonPrograms + L"\\Accessories\\Snipping Tool.lnk";
    named[L"ua|{9E3995AB-1F9C-4F13-B827-48B24B6C7174}\\TaskBar\\File Explorer.lnk"] =
        behind(pinned, L"\\TaskBar\\File Explorer.lnk");
    for (const wchar_t* version : {L"19.043.0304.0013", L"21.220.1024.0005", L"22.002.0103.0004"}) {
        const std::wstring path = std::wstring(L"C:\\Users\\AndrewRathbun\\AppData\\Local\\Microsoft\\OneDrive\\") +
                                  version + L"\\FileSyncConfig.exe";
        named[L"pca|" + path] = path;
    }
    named[L"pca|C:\\Users\\AndrewRathbun\\AppData\\Local\\Microsoft\\OneDrive\\Update\\OneDriveSetup.exe"] =
        L"C:\\Users\\AndrewRathbun\\AppData\\Local\\Microsoft\\OneDrive\\Update\\OneDriveSetup.exe";

    // Both UserAssist keys share the prefix ua. The Persisted and Layers lists are not walked
    // here, so a finding from them would make the final comparison fail.
    const struct {
        const wchar_t* list;
        std::wstring key;
    } lists[] = {{L"mui", kMuiCache}, {L"ua", kPrograms}, {L"ua", kShortcuts}, {L"pca", kStore}};
    std::vector<std::string> expected;
    size_t seen = 0, entries = 0;
    for (const auto& list : lists) {
        CNtRegistry key;
        ASSERT_TRUE(key.SetKey(HKEY_CURRENT_USER, list.key, false)) << Narrow(list.key);
        StringList names;
        key.EnumValueNames(names);
        entries += names.size();
        for (const std::wstring& name : names) {
            const bool userAssist = std::wstring(list.list) == L"ua";
            // Decoded only for the lookup and for messages; the reader and the expected finding
            // get the name as stored.
            const std::wstring written = userAssist ? Rot13(name) : name;
            const auto found = named.find(list.list + std::wstring(L"|") + written);
            // A name missing from the table is expected to name no file, so the reader must return
            // an empty string for it.
            const std::wstring path = found == named.end() ? L"" : found->second;
            seen += found != named.end();
            const std::wstring read = userAssist                          ? UserAssistProgramPath(name)
                                      : std::wstring(list.list) == L"mui" ? MuiCacheProgramPath(name)
                                                                          : ProgramPathOf(name);
            // Checked for each name, before the conditions below decide whether a finding is
            // expected too. They take the drive's root from the first three characters, so
            // "C:\Windows\Explorer.exe" is judged by "C:\".
            EXPECT_EQ(Narrow(read), Narrow(path)) << Narrow(written);
            // A drive that is not here (D: held that machine's set-up disc) is not judged.
            if (path.empty() || GetDriveTypeW(path.substr(0, 3).c_str()) != DRIVE_FIXED ||
                PathFileExistsW(path.c_str()))
                continue;
            DWORD size = 0;
            // Text values show their own data, such as a program's title in the cache; for other
            // types the finding shows the path read from the name.
            const std::wstring shown = key.GetValueInfo(name, size) == REG_SZ ? key.ReadString(name, L"") : path;
            expected.push_back(
                Describe(MakeFinding(1, L"HKEY_CURRENT_USER\\" + list.key, name, shown, L"REGISTRY_ERROR_27")));
        }
    }
    // The table holds 42 names: 26 from the cache, 12 from UserAssist and 4 from the compatibility
    // store. A misspelt one would not be found and would leave the sum short.
    EXPECT_EQ(seen, named.size());  // every entry read by hand is in the hives
    // Guards against an incomplete import: 58 names less the 42 in the table leaves 16 that must
    // read as no file.
    EXPECT_EQ(entries, 58u);

    CheckRun run;
    run.Run(CheckHistoryLists);
    std::vector<std::string> got = Describe(App().historyResults);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Programs that this Wine has too are not reported.
    for (const std::string& finding : got) {
        EXPECT_EQ(finding.find("NOTEPAD.EXE"), std::string::npos) << finding;
        EXPECT_EQ(finding.find("Explorer.exe"), std::string::npos) << finding;
        EXPECT_EQ(finding.find("cmd.exe"), std::string::npos) << finding;
    }
    // The user's own files are on no machine here: a download on the desktop,
    // and OneDrive's set-up and three of its old versions.
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& f) { return f.find("\\AndrewRathbun\\") != std::string::npos; }),
              5);
}

}  // namespace
