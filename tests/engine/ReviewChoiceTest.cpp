// The review step's engine: reasons for every code the checks record, the
// choice of findings that the backup and the repair act on, and ignore list
// entries written from the program.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/ClassCheckCommon.h"
#include "checks/FindingReasons.h"
#include "repair/BackupArchive.h"
#include "repair/FixJob.h"
#include "repair/RepairEngine.h"
#include "scan/FindingSelection.h"
#include "scan/IgnoreList.h"
#include "scan/IgnoreListFile.h"
#include "scan/PathUtil.h"

namespace {

// The source tree as Wine sees it (drive Z: is the root of the host).
std::wstring SourcePath(const std::wstring& relative) {
    std::string root = VELTRANE_SOURCE_DIR;
    std::wstring path = L"Z:" + std::wstring(root.begin(), root.end()) + L"/" + relative;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// Every error code literal that the checks' sources hand to a finding.
std::set<std::string> CodesInCheckSources() {
    // A set, because several sources may record the same code and the caller compares distinct
    // codes.
    std::set<std::string> codes;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(SourcePath(L"checks/*.cpp").c_str(), &data);
    EXPECT_NE(find, INVALID_HANDLE_VALUE) << "checks sources not found";
    // EXPECT_NE only notes the failure and carries on, so this return keeps the invalid handle
    // away from FindNextFileW and FindClose.
    if (find == INVALID_HANDLE_VALUE) return codes;
    // Only wide literals that consist wholly of a code match. Group 1 leaves out the prefix and
    // the quotes, so L"REGISTRY_ERROR_13" gives REGISTRY_ERROR_13.
    const std::regex code("L\"(REGISTRY_ERROR_[0-9]+|Empty win32 key)\"");
    do {
        std::string name = Narrow(data.cFileName);
        // Codes read from the table would count as used, and the search for stale reasons could
        // then never fail. In a do-while loop, continue still evaluates the condition, so the
        // search moves on to the next file.
        if (name == "FindingReasons.cpp") continue;  // the table itself
        std::string text = ReadBytesFile(SourcePath(L"checks/" + std::wstring(data.cFileName)));
        for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it) codes.insert((*it)[1]);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return codes;
}

// Compares the two sets in both directions: each code found in the sources needs a reason, and
// each table entry needs a code that is in use. A new code therefore has to be added to the table
// together with the check that records it, and a retired one has to leave both.
TEST(FindingReasons, EveryCodeTheChecksRecordHasAReasonAndNoReasonIsStale) {
    std::set<std::string> used = CodesInCheckSources();
    // A floor for the search itself. If the pattern or the path stopped matching, the loop over
    // the used codes would have little or nothing to compare and would pass.
    EXPECT_GE(used.size(), 31u);  // 1-8, 10-27, 29-33 and the type library's own text
    // Given by the reporter, for any check, to a finding in a key Windows protects.
    used.insert(Narrow(kProtectedFindingCode));
    for (const std::string& code : used)
        EXPECT_NE(ReasonForCode(std::wstring(code.begin(), code.end())), nullptr) << code << " has no reason";
    size_t count = 0;
    const FindingReasonEntry* table = FindingReasonTable(count);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(used.count(Narrow(table[i].errorCode))) << Narrow(table[i].errorCode) << " is never recorded";
        EXPECT_GT(wcslen(table[i].reason), 10u);
    }
    EXPECT_EQ(FindingReason(MakeFinding(0, L"HKEY_CURRENT_USER\\x", L"", L"", L"REGISTRY_ERROR_30")),
              L"The version pointer names a file class that does not exist");
    // A code without a table entry is shown as it stands, so the user still sees something to
    // identify the finding by.
    EXPECT_EQ(FindingReason(MakeFinding(0, L"HKEY_CURRENT_USER\\x", L"", L"", L"SOMETHING_NEW")), L"SOMETHING_NEW");
    // The action follows the finding's kind and not its code: REGISTRY_ERROR_27 deletes a value
    // for kind 1 and a key for kind 0.
    EXPECT_EQ(FindingAction(MakeFinding(1, L"HKEY_CURRENT_USER\\x", L"v", L"", L"REGISTRY_ERROR_27")),
              L"Deletes the value");
    EXPECT_EQ(FindingAction(MakeFinding(0, L"HKEY_CURRENT_USER\\x", L"", L"", L"REGISTRY_ERROR_27")),
              L"Deletes the key");
}

// A code that several situations share reads as the situation the finding is in.
TEST(FindingReasons, SharedCodesReadAsTheirSituation) {
    // The code alone cannot pick these texts. The rows for codes 13 and 12 keep the key fixed and
    // change only the data, from empty to a name that leads nowhere. The rows for code 27 are told
    // apart by their key path, and the two under OpenSaveMRU by whether they concern one value or
    // the whole key.
    const struct {
        int kind;
        const wchar_t *key, *value, *data, *code, *reason;
    } cases[] = {
        {1, L"HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", L"", L"", L"REGISTRY_ERROR_13",
         L"The COM class's program file entry is empty"},
        {1, L"HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", L"", L"C:\\gone\\a.dll", L"REGISTRY_ERROR_13",
         L"The program file of the COM class does not exist"},
        {0, L"HKEY_CLASSES_ROOT\\CLSID\\{A}\\TypeLib", L"", L"", L"REGISTRY_ERROR_12",
         L"The COM class's type library entry is empty"},
        {0, L"HKEY_CLASSES_ROOT\\CLSID\\{A}\\TypeLib", L"", L"{B}", L"REGISTRY_ERROR_12",
         L"The COM class names a type library that is not registered"},
        {1, L"HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\Close\\.Current", L"", L"gone.wav",
         L"REGISTRY_ERROR_27", L"The sound of the event names a file that does not exist"},
        {1, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\txt",
         L"a", L"C:\\gone.txt", L"REGISTRY_ERROR_27", L"The recently opened file no longer exists"},
        {0, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\txt",
         L"", L"", L"REGISTRY_ERROR_27", L"The list of recently opened files is empty"},
        {1, L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache", L"C:\\gone\\x.exe", L"X",
         L"REGISTRY_ERROR_27", L"The program that Windows recorded as used no longer exists"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindingReason(MakeFinding(c.kind, c.key, c.value, c.data, c.code)), c.reason) << Narrow(c.code);
}

// The stamp of the last repair's backup, as its history names it.
std::wstring HistoryStamp(const std::wstring& ini) {
    wchar_t stamp[64] = L"";
    // A missing entry yields the empty default, so the result is then an empty string and not an
    // error.
    GetPrivateProfileStringW(L"ScanLog", L"LastScanTime", L"", stamp, 64, ini.c_str());
    return stamp;
}

// Gives each test its own model, session and data folder. Calls such as TickAll and CountFindings
// take no model and work on the one the session was made with. The session holds a reference to
// the model, so the model has to be declared before it: members are built in that order and
// destroyed in reverse.
class ChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { model.dataFolder = folder.Path(); }
    void Add(ResultList& list, int group, const ScanResult& finding) {
        list.push_back(finding);
        // Groups are numbered from 1 and the array from 0. The counts are kept in step with the
        // list here because pushing a finding directly does not touch them.
        ++model.groupCounts[group - 1];
        ++model.totalCount;
    }
    ScanModel model;
    ScanSession session{model};
    TempFolder folder;
};

// Stands in for the repair page. It keeps the status texts and the last count it was given, and
// lets the page changes and warnings pass without waiting for anyone.
class SilentFix : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { texts.push_back(Narrow(text)); }
    void SetFixedCount(const std::wstring& text) override { count = Narrow(text); }
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring&) override {}
    void EndFixingPage() override {}
    std::vector<std::string> texts;
    std::string count;
};

// Plants four findings, unticks one in group 1 and one in group 3, and then follows the two that
// remain through the registry, the history and the backup archive.
TEST_F(ChoiceTest, BackupAndRepairTakeOnlyTheTickedFindingsAndTheHistoryCountsThem) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\Help]
"kept.hlp"="C:\\nowhere"
"gone.hlp"="C:\\nowhere"
[HKCU\AppEvents\Schemes\Apps\Ghost\Ding\.Current]
@="C:\\nowhere\\ding.wav"
[HKU\S-1-5-21\Empty])");
    // This value and the next one share a key, so the repair has to choose by value: deleting the
    // key, or everything in it, would take kept.hlp along.
    Add(model.helpFileResults, 1,
        MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help", L"kept.hlp", L"C:\\nowhere",
                    L"REGISTRY_ERROR_25"));
    Add(model.helpFileResults, 1,
        MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help", L"gone.hlp", L"C:\\nowhere",
                    L"REGISTRY_ERROR_25"));
    Add(model.soundResults, 3,
        MakeFinding(1, L"HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\Ghost\\Ding\\.Current", L"",
                    L"C:\\nowhere\\ding.wav", L"REGISTRY_ERROR_27"));
    Add(model.emptyUserKeyResults, 3, MakeFinding(0, L"HKEY_USERS\\S-1-5-21\\Empty", L"", L"", L"REGISTRY_ERROR_18"));
    model.helpFileResults[0].ticked = false;
    model.soundResults[0].ticked = false;
    EXPECT_EQ(CountFindings(), 4);
    EXPECT_EQ(CountTicked(), 2);

    SilentFix view;
    std::wstring ini = folder.Path(L"Veltrane.ini");
    // An ASSERT, since everything after it reads what the finished job left behind.
    ASSERT_EQ(RunFixJob(model, view, ini, RunBackup, FindAsPlanted(model)), kFixDone);

    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Microsoft\\Windows\\Help", L"kept.hlp"));
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Microsoft\\Windows\\Help", L"gone.hlp"));
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\AppEvents\\Schemes\\Apps\\Ghost\\Ding\\.Current", L""));
    EXPECT_FALSE(reg.KeyExists(L"HKU\\S-1-5-21\\Empty"));
    EXPECT_EQ(view.count, "2");
    // Unticked findings stay in the lists, ticked ones too (the lists are only read).
    EXPECT_EQ(CountFindings(), 4);
    // The default of -1 tells an entry that was never written from a written 0. Group 1 cleaned
    // gone.hlp, group 2 had no findings, and group 3 cleaned the empty user key while its sound
    // stayed.
    EXPECT_EQ(GetPrivateProfileIntW(L"ScanLog", L"Cleaned1", -1, ini.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileIntW(L"ScanLog", L"Cleaned2", -1, ini.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileIntW(L"ScanLog", L"Cleaned3", -1, ini.c_str()), 1);

    // The archive's export holds the ticked findings' keys and nothing else.
    const std::wstring stamp = HistoryStamp(ini);
    std::wstring archive = folder.Path(L"Backup\\Backup" + stamp + L".zip");
    // The closing backslash is needed because file names are appended to this string directly.
    std::wstring out = folder.MakeFolder(L"out") + L"\\";
    std::vector<std::wstring> written;
    ASSERT_TRUE(ExtractArchive(archive, out, written));
    std::string bytes = ReadBytesFile(out + L"Backup" + stamp + L".reg");
    // The export is UTF-16 with a two-byte mark in front. Skipping the mark leaves size - 2 bytes,
    // and half as many characters: 102 bytes hold 50.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(L"[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help]"), std::wstring::npos);
    EXPECT_NE(text.find(L"[HKEY_USERS\\S-1-5-21\\Empty]"), std::wstring::npos);
    // The unticked sound was the only finding under AppEvents, so any trace of that key would mean
    // the backup ignored the ticks.
    EXPECT_EQ(text.find(L"AppEvents"), std::wstring::npos);
}

TEST_F(ChoiceTest, NothingTickedSavesAndDeletesNothing) {
    RegistrySandbox reg;
    reg.Load(LR"([HKU\S-1-5-21\Empty])");
    Add(model.emptyUserKeyResults, 3, MakeFinding(0, L"HKEY_USERS\\S-1-5-21\\Empty", L"", L"", L"REGISTRY_ERROR_18"));
    TickAll(false);
    SilentFix view;
    const std::wstring ini = folder.Path(L"Veltrane.ini");
    // An empty choice is not a failure: the job still ends as done, with a count of 0.
    ASSERT_EQ(RunFixJob(model, view, ini, RunBackup, FindAsPlanted(model)), kFixDone);
    EXPECT_TRUE(reg.KeyExists(L"HKU\\S-1-5-21\\Empty"));
    EXPECT_EQ(view.count, "0");
    EXPECT_FALSE(FileExists(folder.Path(L"Backup\\Backup" + HistoryStamp(ini) + L".zip")));
}

TEST_F(ChoiceTest, OnlyListsTicksByNameAndRefusesUnknownNames) {
    Add(model.fontResults, 1, MakeFinding(1, L"HKEY_LOCAL_MACHINE\\F", L"a", L"", L"REGISTRY_ERROR_24"));
    Add(model.soundResults, 3, MakeFinding(1, L"HKEY_CURRENT_USER\\S", L"", L"", L"REGISTRY_ERROR_27"));
    Add(model.historyResults, 2, MakeFinding(1, L"HKEY_CURRENT_USER\\H", L"a", L"", L"REGISTRY_ERROR_27"));
    std::wstring unknown;
    ASSERT_TRUE(TickOnlyLists({L"fontResults", L"historyResults"}, unknown));
    EXPECT_TRUE(model.fontResults[0].ticked);
    EXPECT_FALSE(model.soundResults[0].ticked);
    EXPECT_TRUE(model.historyResults[0].ticked);
    // The second name differs from a real one only in case, which is enough to refuse it. The
    // valid first name must not take effect either: had it been applied, historyResults would have
    // lost its tick.
    EXPECT_FALSE(TickOnlyLists({L"fontResults", L"FontResults"}, unknown));
    EXPECT_EQ(unknown, L"FontResults");
    EXPECT_TRUE(model.historyResults[0].ticked) << "a refused choice changes nothing";
    EXPECT_FALSE(TickOnlyLists({L""}, unknown));
}

// A row kept from before the lists changed names no finding.
TEST_F(ChoiceTest, FindingAtChecksTheListAndTheIndex) {
    Add(model.fontResults, 1, MakeFinding(1, L"HKEY_LOCAL_MACHINE\\F", L"a", L"", L"REGISTRY_ERROR_24"));
    // The position of a list in the table is looked up and not written as a number, so the test
    // survives a reordering of the table.
    int fonts = 0;
    while (AllResultLists()[fonts].list != &ScanModel::fontResults) ++fonts;
    EXPECT_EQ(FindingAt({fonts, 0}), &model.fontResults[0]);
    // One past the last finding, and below it one before the first list and one past the last.
    // Each gives null and not a pointer outside the array.
    EXPECT_EQ(FindingAt({fonts, 1}), nullptr);
    EXPECT_EQ(FindingAt({-1, 0}), nullptr);
    EXPECT_EQ(FindingAt({static_cast<int>(AllResultLists().size()), 0}), nullptr);
    model.ResetForScan();
    // The same reference was good a moment ago. The reset emptied the list, so index 0 is now out
    // of range.
    EXPECT_EQ(FindingAt({fonts, 0}), nullptr);
}

TEST_F(ChoiceTest, RemovedFindingsLeaveTheirListsAndCounts) {
    for (int i = 0; i < 4; ++i)
        Add(model.fontResults, 1,
            MakeFinding(1, L"HKEY_LOCAL_MACHINE\\F", L"f" + std::to_wstring(i), L"", L"REGISTRY_ERROR_24"));
    Add(model.soundResults, 3, MakeFinding(1, L"HKEY_CURRENT_USER\\S", L"", L"", L"REGISTRY_ERROR_27"));
    std::vector<FindingRef> refs = AllFindingRefs();
    ASSERT_EQ(refs.size(), 5u);
    // References come in no order and with one repeated. Removing f1 first would move f3 from
    // index 3 to 2, so the result must not depend on the order given, and the repeated f1 must not
    // take f2 with it.
    RemoveFindings({refs[3], refs[1], refs[4], refs[1]});
    ASSERT_EQ(model.fontResults.size(), 2u);
    EXPECT_EQ(model.fontResults[0].valueName, L"f0");
    EXPECT_EQ(model.fontResults[1].valueName, L"f2");
    EXPECT_TRUE(model.soundResults.empty());
    // The counters start at 1, not 0. Group 1 had four findings added and two removed, 1 + 4 - 2 =
    // 3; group 3 gives 1 + 1 - 1 = 1, and the total 1 + 5 - 3 = 3.
    EXPECT_EQ(model.groupCounts[0], 3);
    EXPECT_EQ(model.groupCounts[2], 1);
    EXPECT_EQ(model.totalCount, 3);
}

TEST_F(ChoiceTest, IgnoreEntriesMatchWhatTheChecksAskAndRefuseBars) {
    CheckRun run;
    // A check that asks the ignore list with other data than it records.
    RecordUnlessIgnored(model.classResults, HKEY_CLASSES_ROOT, 1, L"txtfile\\OpenWithProgids", L"Word.8", L"ERR", L"",
                        L"REGISTRY_ERROR_29");
    ASSERT_EQ(model.classResults.size(), 1u);
    // An entry is split at its last two bars, so a bar in the key path does no harm, but one in
    // the name or the data would move the split: key A, name v|w and empty data would read back as
    // key A|v and name w. A line break would end the entry early in the file. The first row must
    // carry the empty data the check asks with, not the ERR it records.
    struct Case {
        ScanResult finding;
        const wchar_t* entry;  // nullptr: refused
    } cases[] = {
        {model.classResults[0], L"1;HKEY_CLASSES_ROOT\\txtfile\\OpenWithProgids|Word.8|"},
        {MakeFinding(0, L"HKEY_USERS\\S-1-5-21\\Empty", L"", L"", L"REGISTRY_ERROR_18"),
         L"1;HKEY_USERS\\S-1-5-21\\Empty|{Default}|"},
        {MakeFinding(1, L"HKEY_LOCAL_MACHINE\\A|B", L"v", L"C:\\x", L"REGISTRY_ERROR_25"),
         L"1;HKEY_LOCAL_MACHINE\\A|B|v|C:\\x"},
        {MakeFinding(1, L"HKEY_LOCAL_MACHINE\\A", L"v|w", L"", L"REGISTRY_ERROR_25"), nullptr},
        {MakeFinding(1, L"HKEY_LOCAL_MACHINE\\A", L"v", L"a|b", L"REGISTRY_ERROR_25"), nullptr},
        {MakeFinding(1, L"HKEY_LOCAL_MACHINE\\A", L"v", L"line\nbreak", L"REGISTRY_ERROR_25"), nullptr},
    };
    for (Case& c : cases) {
        std::wstring entry, problem;
        bool made = IgnoreEntryForFinding(c.finding, entry, problem);
        EXPECT_EQ(made, c.entry != nullptr) << Narrow(c.finding.keyPath);
        if (c.entry) {
            EXPECT_EQ(entry, c.entry);
        } else {
            EXPECT_FALSE(problem.empty());
        }
    }
    std::wstring entry, problem;
    EXPECT_FALSE(MakeIgnoreEntry(L"HKLM\\Software", L"", L"", entry, problem)) << "short root names never match";

    // Written to the file, loaded, and the same check no longer records it.
    IgnoreListFile file(folder.Path());
    ASSERT_TRUE(file.Load(problem));
    ASSERT_TRUE(IgnoreEntryForFinding(model.classResults[0], entry, problem));
    file.Append(entry);
    ASSERT_TRUE(file.Save(problem)) << Narrow(problem);
    // Saving goes to the file; this call brings the saved entries into the model's list, which the
    // check below then asks.
    LoadIgnoreList(folder.Path());
    EXPECT_FALSE(RecordUnlessIgnored(model.classResults, HKEY_CLASSES_ROOT, 1, L"txtfile\\OpenWithProgids", L"Word.8",
                                     L"ERR", L"", L"REGISTRY_ERROR_29"));
    WIN32_FIND_DATAW temporary;
    HANDLE found = FindFirstFileW(folder.Path(L"IgnoreList.dat.*tmp").c_str(), &temporary);
    EXPECT_EQ(found, INVALID_HANDLE_VALUE) << "temporary file left";
    if (found != INVALID_HANDLE_VALUE) FindClose(found);
}

TEST_F(ChoiceTest, RewritingKeepsEveryLoadedEntryAndTheUnendedLastLine) {
    // UTF-8 with a byte-order mark, an empty line and a last line without its line feed.
    folder.MakeFile(
        L"IgnoreList.dat",
        "\xEF\xBB\xBF"
        "1;HKEY_CURRENT_USER\\A|{Default}|\n\n1;HKEY_CURRENT_USER\\\xC3\xA9|x|y\n1;HKEY_CURRENT_USER\\C|z|");
    IgnoreListFile file(folder.Path());
    std::wstring problem;
    ASSERT_TRUE(file.Load(problem));
    // The empty line and the unended last line are not counted as entries.
    ASSERT_EQ(file.Entries().size(), 2u);
    file.Append(L"1;HKEY_CURRENT_USER\\D|{Default}|");
    ASSERT_TRUE(file.Save(problem));
    LoadIgnoreList(folder.Path());
    // The new entry goes after the loaded ones, and the bytes C3 A9 come back as the single
    // character é.
    std::vector<std::wstring> expected = {L"1;HKEY_CURRENT_USER\\A|{Default}|", L"1;HKEY_CURRENT_USER\\\u00e9|x|y",
                                          L"1;HKEY_CURRENT_USER\\D|{Default}|"};
    EXPECT_EQ(model.ignoreList, expected);
    // Matching ignores case in the key, the name and the data, beyond ASCII too: É finds é.
    EXPECT_TRUE(IsIgnored(HKEY_CURRENT_USER, L"\u00c9", L"X", L"Y"));
    EXPECT_FALSE(IsIgnored(HKEY_CURRENT_USER, L"C", L"z", L"")) << "the unended line must stay unloaded";

    IgnoreListFile again(folder.Path());
    ASSERT_TRUE(again.Load(problem));
    EXPECT_TRUE(again.Remove(0));
    // Two entries are left at this point, so index 5 names none; the call reports that and leaves
    // the list as it was.
    EXPECT_FALSE(again.Remove(5));
    ASSERT_TRUE(again.Save(problem));
    LoadIgnoreList(folder.Path());
    EXPECT_EQ(model.ignoreList, std::vector<std::wstring>(expected.begin() + 1, expected.end()));
    std::string bytes = ReadBytesFile(folder.Path(L"IgnoreList.dat"));
    // The text C|z| in UTF-16, low byte first, although the file began as UTF-8: saving changes
    // the encoding. The zeros inside the literal are why its length of 8 is given below; without
    // it the string would end after the C.
    const char kTail[] = "C\0|\0z\0|\0";
    // Guards the subtraction below: with fewer than 8 bytes the unsigned result would wrap round
    // and substr would throw.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(kTail, 8)) << "unended line kept last";

    // A file the reader cannot read is not rewritten.
    folder.MakeFile(L"IgnoreList.dat", std::string("\xFF\xFE\0\0", 4));
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the loader has to look at
    // all four bytes to tell them apart.
    IgnoreListFile utf32(folder.Path());
    EXPECT_FALSE(utf32.Load(problem));
    EXPECT_NE(problem.find(L"UTF-32"), std::wstring::npos);
}

TEST(IgnoreEntryParts, SplitLikeTheMatching) {
    // With a single bar the name starts right after the semicolon and the key path is empty. None
    // or one character before the semicolon is accepted, three are not. An entry that is not well
    // formed leaves all its parts empty.
    struct Case {
        const wchar_t* entry;
        bool wellFormed;
        const wchar_t *key, *name, *data;
    } cases[] = {
        {L"1;HKEY_USERS\\A|B|{Default}|d", true, L"HKEY_USERS\\A|B", L"{Default}", L"d"},
        {L";only|x", true, L"", L"only", L"x"},
        {L"123;HKEY_USERS\\A|v|d", false, L"", L"", L""},
        {L"1;no bars", false, L"", L"", L""},
    };
    for (const Case& c : cases) {
        IgnoreEntryParts parts = SplitIgnoreEntry(c.entry);
        EXPECT_EQ(parts.wellFormed, c.wellFormed) << Narrow(c.entry);
        EXPECT_EQ(parts.keyPath, c.key);
        EXPECT_EQ(parts.valueName, c.name);
        EXPECT_EQ(parts.data, c.data);
    }
}

}  // namespace
