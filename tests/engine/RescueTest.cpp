/*
 * Tests listing backup archives, restoring them, and clearing up after interrupted runs. The
 * restore tests write zip archives by hand into a temporary program folder, restore them into a
 * sandboxed registry, and compare the outcome, the report, the message and the files and keys that
 * result. RestoreAgreed carries most of them: it restores once, and where the archive turns out to
 * be unsealed, again with the keys it names agreed to. Further helpers read files back, make deep
 * folders, and plant directory links, by a Unix command under Wine and by a junction on Windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "ZipFiles.h"
// After windows.h.
#include <winioctl.h>

#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/InterruptedLeftovers.h"
#include "repair/RepairLock.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"

namespace {

// Gives the bytes of a UTF-16 little-endian text file: the mark FF FE, then two bytes for each
// wchar_t, as on Windows. L"A" becomes FF FE 41 00.
std::string Utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes;
}

// True for folders as well as files; the tests use it for both.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that cannot be opened reads as an empty string, just like an empty file. Comparing the
// result with expected content thus also fails when the file is missing.
std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string out;
    if (file == INVALID_HANDLE_VALUE) return out;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n) out.append(buffer, n);
    CloseHandle(file);
    return out;
}

// The archives here are made by hand, without seal, as earlier versions
// made them: each is restored as a user who agreed to the keys it names.
RestoreOutcome RestoreAgreed(const std::wstring& program, const std::wstring& archive, RestoreReport& report) {
    RestoreOutcome outcome = RestoreArchive(program, archive, report);
    // Any other outcome, such as a missing or locked archive, is final and goes straight back to
    // the test.
    if (outcome != kRestoreUnsealed) return outcome;
    // The second call gets the same report to fill, so the agreed keys are copied out of it first.
    std::vector<std::wstring> agreed = report.unsealedKeys;
    return RestoreArchive(program, archive, report, nullptr, &agreed);
}
RestoreOutcome RestoreAgreed(const std::wstring& program, const std::wstring& archive) {
    RestoreReport report;
    return RestoreAgreed(program, archive, report);
}

TEST(BackupFolderTest, ListsReadableZipFilesAndNamesRows) {
    TempFolder folder;
    // The entry put in beforehand tells two cases apart: a missing folder leaves the list alone,
    // while a successful search replaces it. The names compared further down no longer include
    // "kept".
    std::vector<std::wstring> archives = {L"kept"};
    EXPECT_FALSE(FindBackupArchives(folder.Path(L"Backup\\"), archives));
    EXPECT_EQ(archives.size(), 1u) << "a missing folder leaves the list as it is";

    folder.MakeFolder(L"Backup");
    ASSERT_TRUE(WriteZip(folder.Path(L"Backup\\Backup20100203090507.zip"), {{"a.reg", "x"}}));
    // The extension matches in any case.
    ASSERT_TRUE(WriteZip(folder.Path(L"Backup\\Notes.ZIP"), {{"a.reg", "x"}}));
    ASSERT_TRUE(WriteZip(folder.Path(L"Backup\\Cut.zip"), {{"a.reg", std::string(100, 'x')}}));
    // A zip file ends with a record of at least 22 bytes that leads to its directory. Cutting off
    // ten bytes breaks that record, so the file has the right name but cannot be read as an
    // archive.
    std::string whole = ReadAll(folder.Path(L"Backup\\Cut.zip"));
    folder.MakeFile(L"Backup\\Cut.zip", whole.substr(0, whole.size() - 10));
    folder.MakeFile(L"Backup\\Empty.zip", "");
    folder.MakeFile(L"Backup\\Junk.zip", "not an archive at all");
    folder.MakeFile(L"Backup\\Backup20100203090507.zip.bak");
    folder.MakeFile(L"Backup\\readme.txt");
    // A folder whose name ends in .zip must not be taken for an archive.
    folder.MakeFolder(L"Backup\\Folder.zip");
    ASSERT_TRUE(FindBackupArchives(folder.Path(L"Backup"), archives));
    std::vector<std::wstring> names;
    for (const std::wstring& a : archives) names.push_back(BackupRowName(a));
    // Sorted because the order of the list is not the matter here; the test of backups made in one
    // second covers it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Backup20100203090507", L"Notes"}));
    // The folder was passed without a trailing backslash, yet the paths that come back have it in
    // the right place.
    EXPECT_EQ(archives[0].find(folder.Path(L"Backup\\")), 0u);

    EXPECT_EQ(BackupRowName(L"C:\\x\\Backup\\Backup20100203090507.zip"), L"Backup20100203090507");
    EXPECT_EQ(BackupRowDate(L"C:\\x\\Backup\\Backup20100203090507.zip"), L"February 03, 2010 (09:05:07)");
    // A name without a timestamp is not refused. The same layout is filled with whatever
    // characters stand there, so month and day stay blank and "Note" lands in the place of the
    // year.
    EXPECT_EQ(BackupRowDate(L"C:\\x\\Notes.ZIP"), L" , Note (::)");
    // Rows run opposite to the list: the index is count - 1 - row. With three archives, row 0
    // shows index 2 and row 2 shows index 0.
    EXPECT_EQ(ArchiveIndexOfRow(3, 0), 2u);
    EXPECT_EQ(ArchiveIndexOfRow(3, 2), 0u);

    std::wstring gone = folder.Path(L"Backup\\Notes.ZIP");
    EXPECT_TRUE(RemoveBackupFile(gone));
    EXPECT_FALSE(Exists(gone));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(RemoveBackupFile(gone));
}

// Gives each test a sandboxed registry and a temporary folder with a program folder inside.
// Program() and Archive() merely build paths, so a test has to create the folders and archives it
// needs.
class RestoreTest : public ::testing::Test {
protected:
    // Ends in a backslash; tests append file names to it directly.
    std::wstring Program() { return folder.Path(L"Program\\"); }
    std::wstring Archive(const wchar_t* name) { return folder.Path(std::wstring(L"Program\\Backup\\") + name); }
    RegistrySandbox reg;
    TempFolder folder;
};

TEST_F(RestoreTest, ImportsExportsAndPutsShortcutsBack) {
    folder.MakeFolder(L"Program\\Backup");
    // Three kinds of value meet in one key: Listed is in the export with other data, Missing is in
    // the export alone, and Extra is in the registry alone.
    reg.Load(
        LR"([HKLM\Software\Kept]
"Listed"="changed"
"Extra"="stays")");
    std::wstring regText =
        L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kept]\r\n\"Listed\"=\"old\"\r\n"
        L"\"Missing\"=\"back\"\r\n\r\n";
    // Two shortcuts share the file name a.lnk, so the archive holds two members of the same name.
    // Their order has to match the order of the lines in ShortCuts.txt.
    std::wstring first = folder.Path(L"Start\\One\\a.lnk");
    std::wstring second = folder.Path(L"Start\\Two\\a.lnk");
    // Start\Two is left out deliberately, so the second shortcut has no folder to return to until
    // the restore makes it.
    folder.MakeFolder(L"Start\\One");
    // The second line's file was gone at backup time, so it has no member.
    std::wstring list = first + L"\n" + folder.Path(L"Start\\Three\\c.lnk") + L"\n" + second + L"\n";
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    ASSERT_TRUE(WriteZip(archive, {{"Backup20100203090507.reg", Utf16File(regText)},
                                   {"a.lnk", "first link"},
                                   {"a.lnk", "second link"},
                                   {"ShortCuts.txt", Utf16File(list)}}));

    RestoreReport report;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreDone) << Narrow(RestoreMessage(archive, report));
    EXPECT_EQ(report.keysWritten, 1u);
    // Listed is overwritten and Missing is added. Extra is neither counted nor touched, because an
    // import does not remove values the export lacks.
    EXPECT_EQ(report.valuesWritten, 2u);
    // Three lines but two members: the line for c.lnk is passed over and does not make the restore
    // incomplete.
    EXPECT_EQ(report.shortcutsRestored, 2u);
    EXPECT_EQ(RestoreMessage(archive, report),
              L"Restore OK!\nKeys written: 1, values written: 2. Shortcuts put back: 2.");

    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Kept", 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t data[64];
    DWORD size = sizeof(data);
    EXPECT_EQ(RegQueryValueExW(key, L"Listed", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, L"old");
    RegCloseKey(key);
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Kept", L"Missing"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Kept", L"Extra"));
    // Members of one name each go back to their own line; the missing last
    // folder is made.
    EXPECT_EQ(ReadAll(first), "first link");
    EXPECT_EQ(ReadAll(second), "second link");
    EXPECT_FALSE(Exists(folder.Path(L"Start\\Three\\c.lnk")));
    // The files are unpacked into a working folder under Backup, which has to be gone once the
    // restore ends.
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
    EXPECT_TRUE(Exists(archive));
}

TEST_F(RestoreTest, UnsafeMembersAreNotWrittenAnywhere) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    std::wstring regText = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Evil]\r\n\r\n";
    // Names that climb with either kind of slash, lie in a subfolder, or carry a drive prefix. The
    // registry export sits under such a name, so skipping it leaves the archive without an export.
    ASSERT_TRUE(WriteZip(archive, {{"..\\escaped.txt", "x"},
                                   {"../../escaped2.txt", "x"},
                                   {"sub/evil.reg", Utf16File(regText)},
                                   {"C:evil.txt", "x"},
                                   {"ok.txt", "fine"}}));
    RestoreReport report;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreIncomplete);
    EXPECT_EQ(report.problems, std::vector<std::wstring>{L"The archive holds no registry export."});
    // These are the places the names would reach from the restore folder: one level up is Backup,
    // two levels up is the program folder.
    EXPECT_FALSE(Exists(folder.Path(L"Program\\Backup\\escaped.txt")));
    EXPECT_FALSE(Exists(folder.Path(L"Program\\escaped2.txt")));
    EXPECT_FALSE(reg.KeyExists(L"HKLM\\Software\\Evil"));
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
}

// Whatever the archive's name or place, and whether it exists or not, nothing
// outside a restore folder made by the restore itself is deleted.
TEST_F(RestoreTest, NothingOutsideItsOwnFolderIsDeleted) {
    struct Case {
        const wchar_t* archive;  // below the program folder
        bool make;               // a readable archive stands there
        RestoreOutcome outcome;
    };
    // Dropping .zip from "...zip", "..zip" and ".zip" leaves "..", "." and nothing. Used as a
    // folder name, these would mean the program folder or Backup itself. Paths without the
    // extension are turned away as no archive, even where a folder of that name exists. Keep.zip
    // would unpack into a folder the user already has.
    const Case cases[] = {
        {L"Backup\\...zip", false, kRestoreArchiveMissing},
        {L"Backup\\..zip", false, kRestoreArchiveMissing},
        {L"Backup\\..", false, kRestoreNotAnArchive},
        {L"Backup\\.", false, kRestoreNotAnArchive},
        {L"Backup", false, kRestoreNotAnArchive},
        {L"Backup\\Keep", false, kRestoreNotAnArchive},
        {L"Backup\\.zip", false, kRestoreArchiveMissing},
        {L"Backup\\...zip", true, kRestoreDone},
        {L"Backup\\..zip", true, kRestoreDone},
        {L"Backup\\.zip", true, kRestoreDone},
        {L"Backup\\Keep\\Keep.zip", true, kRestoreDone},
        {L"Backup\\Keep.zip", true, kRestoreDone},
        {L"Backup\\x. . .zip", true, kRestoreDone},
        {L"Veltrane.zip", true, kRestoreDone},
    };
    std::wstring regText = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Back]\r\n\r\n";
    for (const Case& c : cases) {
        // A new folder for each case, so a loss in one cannot hide or cause a failure in another.
        TempFolder scratch;
        std::wstring program = scratch.Path(L"Program\\");
        std::vector<std::wstring> kept = {
            scratch.MakeFile(L"Program\\Veltrane.ini"),
            scratch.MakeFile(L"Program\\IgnoreList.dat"),
            scratch.MakeFile(L"Program\\Backup\\Keep\\Keep.zip.notes"),
            scratch.MakeFile(L"Program\\Backup\\Keep\\Sub\\deeper.txt"),
            scratch.MakeFile(L"Program\\Backup\\Backup20100203090507.zip"),
            scratch.MakeFile(L"Outside.txt"),
        };
        std::wstring archive = program + c.archive;
        if (c.make) {
            ASSERT_TRUE(WriteZip(archive, {{"Backup1.reg", Utf16File(regText)}})) << Narrow(c.archive);
            // The archive itself must also survive its own restore.
            kept.push_back(archive);
        }
        RestoreReport report;
        EXPECT_EQ(RestoreAgreed(program, archive, report), c.outcome)
            << Narrow(c.archive) << ": " << Narrow(RestoreMessage(archive, report));
        for (const std::wstring& path : kept)
            EXPECT_TRUE(Exists(path)) << Narrow(c.archive) << " lost " << Narrow(path);
        std::wstring restoreFolder = RestoreFolderOf(program, archive);
        // 7 is the length of "Backup\\". Whatever the archive is called, and wherever it lies, its
        // restore folder starts inside the program's Backup folder.
        EXPECT_EQ(restoreFolder.compare(0, program.size() + 7, program + L"Backup\\"), 0) << Narrow(restoreFolder);
        if (c.outcome == kRestoreDone) {
            EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\Back")) << Narrow(c.archive);
            EXPECT_TRUE(Exists(program + L"Backup\\Keep")) << Narrow(c.archive);
        }
        // The registry sandbox is shared by all the cases. Without this, the key of one case would
        // make the check of the next pass.
        reg.DeleteKey(L"HKCU\\Software\\Back");
    }
}

TEST(RestoreFolderTest, IsOnePlainNameInsideTheBackupFolder) {
    // Dots and blanks turn into underscores one for one: "x. .zip" loses .zip, and the remaining
    // "x. " gives "x__". An empty name becomes "Restore". Device names such as nul and COM1, which
    // Windows does not accept as ordinary folder names, get an underscore at the end. Of "a:b"
    // only the part after the colon is used.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\P\\Backup\\Backup20100203090507.zip", L"Backup20100203090507"},
        {L"C:\\P\\Backup\\...zip", L"__"},
        {L"C:\\P\\Backup\\..zip", L"_"},
        {L"C:\\P\\Backup\\.zip", L"Restore"},
        {L"C:\\P\\Backup\\x. .zip", L"x__"},
        {L"C:\\P\\Backup\\Keep\\Keep.zip", L"Keep"},
        {L"C:\\P\\Backup\\nul.zip", L"nul_"},
        {L"C:\\P\\Backup\\COM1.zip", L"COM1_"},
        {L"C:\\P\\Backup\\a:b.zip", L"b"},
        {L"C:\\P\\Backup\\Sicherung März.zip", L"Sicherung_März"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoreFolderOf(L"C:\\P\\", c.first), std::wstring(L"C:\\P\\Backup\\") + c.second + L"\\")
            << Narrow(c.first);
}

TEST_F(RestoreTest, ARestoreFolderThatIsThereAlreadyIsLeftAlone) {
    // The folder has exactly the name the restore would choose for this archive, and holds a file
    // of the user's.
    std::wstring stale = folder.MakeFile(L"Program\\Backup\\Backup20100203090507\\mine.txt");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    // The archive is not written yet. Even this early end must not clear the folder away.
    EXPECT_EQ(RestoreAgreed(Program(), archive), kRestoreArchiveMissing);
    EXPECT_TRUE(Exists(stale));
    std::wstring regText = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Back]\r\n\r\n";
    ASSERT_TRUE(WriteZip(archive, {{"Backup20100203090507.reg", Utf16File(regText)}}));
    EXPECT_EQ(RestoreAgreed(Program(), archive), kRestoreDone);
    EXPECT_TRUE(Exists(stale));
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\Back"));
    // The restore succeeded although its usual folder name was taken. A numbered folder beside it
    // must not be left over either.
    EXPECT_FALSE(Exists(folder.Path(L"Program\\Backup\\Backup20100203090507_2")));
}

// Every way an archive can fail to give its registry back is reported, with
// what was written nonetheless.
TEST_F(RestoreTest, FailuresAreReportedWithReasonAndCounts) {
    const std::wstring header = L"Windows Registry Editor Version 5.00\r\n\r\n";
    const std::wstring good = header + L"[HKEY_CURRENT_USER\\Software\\Fine]\r\n\"a\"=\"1\"\r\n\r\n";
    // One archive and what its restore must report. The counts matter for failed cases too, since
    // a restore keeps what it wrote before or beside the problem.
    struct Case {
        const char* what;
        Members members;
        RestoreOutcome outcome;
        const wchar_t* problem;  // a part of the first problem
        unsigned long keys, values;
    };
    const Case cases[] = {
        {"whole", {{"B.reg", Utf16File(good)}}, kRestoreDone, L"", 1, 1},
        {"header only", {{"B.reg", Utf16File(header)}}, kRestoreDone, L"", 0, 0},
        {"no export member", {{"notes.txt", "x"}}, kRestoreIncomplete, L"holds no registry export", 0, 0},
        {"export not a registry file",
         {{"B.reg", "MZ\x90\x00 junk"}},
         kRestoreIncomplete,
         L"not a registry export file",
         0,
         0},
        {"empty export", {{"B.reg", ""}}, kRestoreIncomplete, L"not a registry export file", 0, 0},
        {"malformed lines",
         {{"B.reg",
           Utf16File(good + L"[HKEY_CURRENT_USER\\Software\\Fine]\r\n\"b\"=dword:123456789\r\n\"c\"=\"2\"\r\n")}},
         kRestoreIncomplete,
         L"Skipped 1 malformed line of B.reg (the first is line 7)",
         2,
         2},
        {"delete lines",
         {{"B.reg",
           Utf16File(good + L"[-HKEY_CURRENT_USER\\Software\\Victim]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Victim]\r\n"
                            L"\"name\"=-\r\n\"added\"=\"yes\"\r\n")}},
         kRestoreIncomplete,
         L"Refused 2 delete lines of B.reg: a restore only adds keys and values.",
         2,
         2},
        {"second export damaged",
         {{"A.reg", Utf16File(good)}, {"B.reg", Utf16File(good)}},
         kRestoreIncomplete,
         L"The member B.reg is damaged",
         1,
         1},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, because the end of the loop deletes the key.
        reg.Load(
            LR"([HKCU\Software\Victim]
"name"="kept")");
        std::wstring archive = Archive(L"Backup20100203090507.zip");
        folder.MakeFolder(L"Program\\Backup");
        ASSERT_TRUE(WriteZip(archive, c.members)) << c.what;
        if (std::string(c.what) == "second export damaged") {
            // Flip a byte of the last member's data: its checksum no longer matches.
            std::string bytes = ReadAll(archive);
            // A zip names each member twice: before its data and again in the directory at the
            // end. The first search from the back finds the directory's entry, the second the one
            // before the data. Adding 5 passes the name "B.reg", and 10 more lands inside the
            // data.
            size_t at = bytes.rfind("B.reg");
            at = bytes.rfind("B.reg", at - 1) + 5 + 10;
            bytes[at] ^= 0x55;
            folder.MakeFile(L"Program\\Backup\\Backup20100203090507.zip", bytes);
        }
        RestoreReport report;
        EXPECT_EQ(RestoreAgreed(Program(), archive, report), c.outcome) << c.what;
        std::wstring message = RestoreMessage(archive, report);
        if (c.outcome == kRestoreDone) {
            EXPECT_TRUE(report.problems.empty()) << c.what << ": " << Narrow(message);
            // 12 is the length of "Restore OK!" with its line break.
            EXPECT_EQ(message.compare(0, 12, L"Restore OK!\n"), 0) << c.what;
        } else {
            ASSERT_FALSE(report.problems.empty()) << c.what;
            EXPECT_NE(report.problems[0].find(c.problem), std::wstring::npos) << c.what << ": " << Narrow(message);
            // The heading depends on whether anything was written: a single key or value makes it
            // "incomplete" rather than "failed".
            std::wstring first = c.keys || c.values ? L"Restore incomplete.\n" : L"Restore failed.\n";
            EXPECT_EQ(message.compare(0, first.size(), first), 0) << c.what << ": " << Narrow(message);
        }
        EXPECT_EQ(report.keysWritten, c.keys) << c.what;
        EXPECT_EQ(report.valuesWritten, c.values) << c.what;
        // The message states both counts in every case, zeros included.
        EXPECT_NE(message.find(L"Keys written: " + std::to_wstring(c.keys) + L", values written: " +
                               std::to_wstring(c.values) + L"."),
                  std::wstring::npos)
            << Narrow(message);
        // Delete lines never delete.
        EXPECT_TRUE(reg.ValueExists(L"HKCU\\Software\\Victim", L"name")) << c.what;
        EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive))) << c.what;
        reg.DeleteKey(L"HKCU\\Software\\Fine");
        reg.DeleteKey(L"HKCU\\Software\\Victim");
    }
}

TEST_F(RestoreTest, ArchivesThatCannotBeReadWriteNothing) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    ASSERT_TRUE(WriteZip(archive, {{"B.reg", std::string(4000, 'x')}}));
    std::string bytes = ReadAll(archive);
    // The closing record of a zip without a comment is 22 bytes long. Cutting 10 damages it,
    // cutting 22 removes it, and cutting everything leaves an empty file. All three count as
    // unreadable, not as missing.
    for (size_t cut : {size_t(10), size_t(22), bytes.size()}) {
        folder.MakeFile(L"Program\\Backup\\Backup20100203090507.zip", bytes.substr(0, bytes.size() - cut));
        RestoreReport report;
        EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreArchiveUnreadable) << cut;
        EXPECT_EQ(RestoreMessage(archive, report),
                  archive + L" is not a readable backup archive. Nothing was restored.");
        EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
    }
}

// Put in place of FreeSpaceOf below: whatever the path, the drive seems to have 1000 bytes left.
unsigned long long LittleFreeSpace(const std::wstring&) { return 1000; }

TEST_F(RestoreTest, MembersTooLargeForABackupOrTheDriveAreRefusedBeforeWriting) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    // 2 GiB of zeros as the archive states it; a few bytes really stored.
    ASSERT_TRUE(WriteRawZip(archive, "Backup20100203090507.reg", std::string("\x03\x00", 2), 2ull << 30, 0));
    RestoreReport report;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreIncomplete);
    ASSERT_EQ(report.problems.size(), 1u);
    // 2147483648 is 2 << 30, the size given to WriteRawZip. The refusal goes by the size the
    // archive states, so the few bytes really stored do not matter.
    EXPECT_EQ(report.problems[0],
              L"The member Backup20100203090507.reg states a size of 2147483648 bytes, more than a backup can hold "
              L"(512 MB).");
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));

    // 600 characters of two bytes each already make 1200 bytes, more than the 1000 the replaced
    // function will report.
    std::string text =
        Utf16File(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Big]\r\n\"v\"=\"" +
                  std::wstring(600, L'x') + L"\"\r\n");
    ASSERT_TRUE(WriteZip(archive, {{"Backup20100203090507.reg", text}}));
    // FreeSpaceOf is a global function pointer. It is put back before the next ASSERT, which could
    // leave the test early and hand the replacement on to later tests.
    unsigned long long (*saved)(const std::wstring&) = FreeSpaceOf;
    FreeSpaceOf = LittleFreeSpace;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreIncomplete);
    FreeSpaceOf = saved;
    // The same report is passed again. One problem, not two, shows that a restore starts it
    // afresh.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find(L"bytes of free space; the drive has 1000."), std::wstring::npos)
        << Narrow(report.problems[0]);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\Big"));
    // The same archive goes through with the real function, so lack of space was the sole
    // obstacle.
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreDone);
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\Big"));
}

// Shortcut lines are data: only .lnk files, only at paths that the backup
// could have copied the member from, are written.
TEST_F(RestoreTest, ShortcutsGoBackOnlyWhereTheBackupCouldHaveTakenThem) {
    // One line of ShortCuts.txt, the member packed with it, and whether the pair may be written.
    struct Case {
        std::wstring line;
        std::string member;
        bool written;
    };
    // Existing content, so that an overwrite would show and not just a new file.
    std::wstring victim = folder.MakeFile(L"Elsewhere\\victim.txt", "mine");
    // The extension may be in any case. Refused are other file types, a path that climbs with
    // "..", a trailing dot, which Windows drops from names, a colon that addresses a stream, a
    // relative path, a path with the device prefix, and a line whose file name differs from the
    // member's.
    const Case cases[] = {
        {folder.Path(L"Start\\good.lnk"), "good.lnk", true},
        {folder.Path(L"Start\\Menu\\other.LNK"), "other.LNK", true},
        {victim, "victim.txt", false},
        {folder.Path(L"Elsewhere\\probe_dropped.dll"), "probe_dropped.dll", false},
        {folder.Path(L"Start\\..\\Elsewhere\\up.lnk"), "up.lnk", false},
        {folder.Path(L"Start\\dot.lnk."), "dot.lnk.", false},
        {folder.Path(L"Start\\stream.txt:x.lnk"), "stream.txt:x.lnk", false},
        {L"relative\\rel.lnk", "rel.lnk", false},
        {L"\\\\?\\" + folder.Path(L"Start\\device.lnk"), "device.lnk", false},
        {folder.Path(L"Start\\named.lnk"), "other-name.lnk", false},
    };
    for (const Case& c : cases) {
        std::wstring archive = Archive(L"Backup20100203090507.zip");
        folder.MakeFolder(L"Program\\Backup");
        ASSERT_TRUE(WriteZip(archive, {{c.member, "LINK"}, {"ShortCuts.txt", Utf16File(c.line + L"\n")}}));
        RestoreReport report;
        RestoreOutcome outcome = RestoreAgreed(Program(), archive, report);
        // A refused line makes the restore incomplete; it is not passed over in silence.
        EXPECT_EQ(outcome, c.written ? kRestoreDone : kRestoreIncomplete)
            << Narrow(c.line) << ": " << Narrow(RestoreMessage(archive, report));
        // A missing file reads as empty, so this one comparison covers both results: the link's
        // content is there, or it is not.
        EXPECT_EQ(ReadAll(c.line) == "LINK", c.written) << Narrow(c.line);
        EXPECT_EQ(report.shortcutsRestored, c.written ? 1u : 0u) << Narrow(c.line);
    }
    EXPECT_EQ(ReadAll(victim), "mine");
    EXPECT_FALSE(Exists(folder.Path(L"Elsewhere\\probe_dropped.dll")));
    // Start\..\Elsewhere resolves to this place, so this is where the climbing line would have
    // ended up.
    EXPECT_FALSE(Exists(folder.Path(L"Elsewhere\\up.lnk")));
}

TEST_F(RestoreTest, ShortcutListIsOnlyUsedWithExtractedShortcuts) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring target = folder.Path(L"Elsewhere\\victim.lnk");
    std::wstring archive = Archive(L"Backup20100101000000.zip");
    // A list without any shortcut member copies nothing.
    ASSERT_TRUE(WriteZip(archive, {{"notes.txt", "data"}, {"ShortCuts.txt", Utf16File(target + L"\n")}}));
    // Unlike an archive with nothing but a text file, this one counts as restored without a
    // registry export, because it has a shortcut list.
    EXPECT_EQ(RestoreAgreed(Program(), archive), kRestoreDone);
    EXPECT_FALSE(Exists(target));
}

// The archive lies outside the program folder and Program has no Backup folder yet. The restore
// folder is still placed under Program\Backup, not next to the archive.
TEST_F(RestoreTest, AnArchiveElsewhereIsRestoredWithoutABackupFolder) {
    std::wstring archive = folder.Path(L"Elsewhere\\Backup20100203090507.zip");
    folder.MakeFolder(L"Elsewhere");
    folder.MakeFolder(L"Program");
    std::wstring regText = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Back]\r\n\r\n";
    ASSERT_TRUE(WriteZip(archive, {{"Backup20100203090507.reg", Utf16File(regText)}}));
    RestoreReport report;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreDone) << Narrow(RestoreMessage(archive, report));
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\Back"));
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
}

TEST_F(RestoreTest, MissingArchiveTouchesNothing) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    // A folder with the restore folder's own name, which an early exit must not tidy away.
    std::wstring stale = folder.MakeFile(L"Program\\Backup\\Backup20100203090507\\stale.reg");
    RestoreReport report;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreArchiveMissing);
    EXPECT_EQ(RestoreMessage(archive, report), archive + L" not Found.");
    EXPECT_TRUE(Exists(stale));
    EXPECT_EQ(RestoreFolderOf(Program(), archive), Program() + L"Backup\\Backup20100203090507\\");
}

// Creates every folder of a path in its long form.
void MakeDeepFolder(const std::wstring& path) {
    // Starts behind the drive's root and creates each parent in turn: for C:\ab\cd the loop makes
    // C:\ab and the call after it the full path. Parents that exist already make the call fail,
    // which does no harm, so its result is not read.
    for (size_t at = 3; (at = path.find(L'\\', at + 1)) != std::wstring::npos;)
        CreateDirectoryW(LongPathForm(path.substr(0, at)).c_str(), nullptr);
    CreateDirectoryW(LongPathForm(path).c_str(), nullptr);
}

// A program folder deep enough that the restore folder's files pass the
// classic 260-character limit, and one that passes it itself.
TEST_F(RestoreTest, WorksInProgramFoldersBeyondTheClassicPathLimit) {
    // With 215 characters the archive's path still fits: 215 + 7 + 24 = 246. The export unpacked
    // into the restore folder does not: 215 + 7 + 21 + 24 = 267. With 300 the program folder alone
    // is over the limit.
    for (size_t length : {size_t(215), size_t(300)}) {
        std::wstring program = folder.Path(L"");
        while (length - program.size() > 45) program += std::wstring(40, L'd') + L"\\";
        // The loop stops with 45 characters or fewer to go, and this last name fills up to the
        // exact length, backslash included. Spreading the length over several names keeps each
        // below the limit for a single name.
        program += std::wstring(length - program.size() - 1, L'e') + L"\\";
        MakeDeepFolder(program + L"Backup");
        std::wstring archive = program + L"Backup\\Backup20100203090507.zip";
        std::wstring shortcut = program + L"Start\\deep.lnk";
        std::wstring regText =
            L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Deep]\r\n\"v\"=\"1\"\r\n";
        ASSERT_TRUE(WriteZip(LongPathForm(archive), {{"Backup20100203090507.reg", Utf16File(regText)},
                                                     {"deep.lnk", "LINK"},
                                                     {"ShortCuts.txt", Utf16File(shortcut + L"\n")}}));
        std::vector<std::wstring> listed;
        ASSERT_TRUE(FindBackupArchives(program + L"Backup", listed)) << length;
        // The listing returns plain paths without the long-path prefix. The restore and the
        // removal below get plain paths as well and must add the prefix themselves.
        EXPECT_EQ(listed, std::vector<std::wstring>{archive}) << length;
        RestoreReport report;
        EXPECT_EQ(RestoreAgreed(program, archive, report), kRestoreDone)
            << length << ": " << Narrow(RestoreMessage(archive, report));
        EXPECT_EQ(report.valuesWritten, 1u) << length;
        EXPECT_TRUE(reg.ValueExists(L"HKCU\\Software\\Deep", L"v")) << length;
        EXPECT_EQ(ReadAll(LongPathForm(shortcut)), "LINK") << length;
        // Asked in the long form: a plain path over the limit would look missing even if the
        // folder were still there.
        EXPECT_EQ(GetFileAttributesW(LongPathForm(RestoreFolderOf(program, archive)).c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(RemoveBackupFile(archive)) << length;
        reg.DeleteKey(L"HKCU\\Software\\Deep");
    }
}

// Another process's repair holds the program folder's lock file open: the
// restore touches nothing and says why; once it is gone the restore runs.
TEST_F(RestoreTest, WaitsForNoRepairOfTheProgramFolder) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    std::wstring regText =
        L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Locked]\r\n\"v\"=\"1\"\r\n";
    ASSERT_TRUE(WriteZip(archive, {{"Backup20100203090507.reg", Utf16File(regText)}}));
    // Share mode 0 makes any other attempt to open the file fail. That holds between handles of
    // one process too, so the test needs no second process. The file disappears when the handle is
    // closed.
    HANDLE held = CreateFileW((Program() + kRepairLockName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RestoreReport report;
    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreLocked);
    EXPECT_EQ(RestoreMessage(archive, report), kRestoreBusyText);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\Locked"));
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
    CloseHandle(held);

    EXPECT_EQ(RestoreAgreed(Program(), archive, report), kRestoreDone) << Narrow(RestoreMessage(archive, report));
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\Software\\Locked", L"v"));
    EXPECT_FALSE(Exists(Program() + kRepairLockName)) << "the restore leaves the lock file behind";
}

TEST_F(RestoreTest, DeleteFolderTreeReportsAFolderItCouldNotRemove) {
    folder.MakeFile(L"Tree\\a.txt");
    folder.MakeFile(L"Tree\\Sub\\Deeper\\b.txt");
    EXPECT_TRUE(DeleteFolderTree(folder.Path(L"Tree")));
    EXPECT_FALSE(Exists(folder.Path(L"Tree")));

    std::wstring locked = folder.MakeFile(L"Held\\Sub\\c.txt");
    // A read-only file cannot be deleted as it is, and the function does not clear the attribute.
    // The file keeps its folders from being removed, and the result is false.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteFolderTree(folder.Path(L"Held\\")));
    EXPECT_TRUE(Exists(locked));
    // Cleared again so that the temporary folder can be deleted at the end.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Under Wine: the Unix name of a Windows path, empty elsewhere.
std::string UnixNameOf(const std::wstring& path) {
    // Wine's kernel32 exports this function and Windows does not, so the lookup also tells the two
    // apart. The name it returns is allocated on the process heap and has to be freed there.
    typedef char*(CDECL * UnixName)(const wchar_t*);
    UnixName unixName =
        reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name"));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    std::string out = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Runs a Unix program (Wine starts ELF files too) and waits until done says so:
// the handle of such a process is signalled at once.
void RunUnix(const std::string& command, bool (*done)(const std::wstring&), const std::wstring& path) {
    // Widens byte by byte, which is right for ASCII commands. The copy is also needed because
    // CreateProcessW may write to the command line it is given.
    std::wstring wide(command.begin(), command.end());
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process;
    // A failed start is not reported here. It shows when the caller looks for the link.
    if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Polls every 50 ms, at most 100 times, so it gives up after about five seconds.
    for (int i = 0; i < 100 && !done(path); ++i) Sleep(50);
}

// Present and Absent have the signature RunUnix takes for done: one waits for a link to appear,
// the other for it to go.
bool Present(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool Absent(const std::wstring& path) { return !Present(path); }

// A directory link at link pointing at target. Wine cannot make Windows links
// but shows a Unix symbolic link as one, so under Wine the test plants that.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    // Empty outside Wine, which selects the junction branch.
    std::string from = UnixNameOf(target);
    if (!from.empty()) {
        // The link does not exist yet, so the Unix name is taken of the folder that will hold it,
        // and the last part of the path is added to that.
        std::wstring folder = link.substr(0, link.rfind(L'\\'));
        std::string unixLink = UnixNameOf(folder) + "/" + Narrow(link.substr(folder.size() + 1));
        RunUnix("Z:\\bin\\ln -s \"" + from + "\" \"" + unixLink + "\"", Present, link);
    } else {
        // A junction needs no privilege.
        if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
        // A folder can be opened as a handle only with backup semantics. The second flag opens the
        // folder itself and not what a reparse point on it leads to.
        HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        // A junction stores its target in the form the NT kernel uses, with this prefix.
        std::wstring substitute = L"\\??\\" + target;
        // 16 bytes of header, then the prefixed target and the plain one, each with a closing
        // zero. For C:\T that is 16 + (8 + 4 + 2) * 2 = 44 bytes.
        std::vector<BYTE> data(16 + (substitute.size() + target.size() + 2) * 2);
        WORD* fields = reinterpret_cast<WORD*>(data.data() + 8);
        *reinterpret_cast<DWORD*>(data.data()) = IO_REPARSE_TAG_MOUNT_POINT;
        *reinterpret_cast<WORD*>(data.data() + 4) = static_cast<WORD>(data.size() - 8);
        // Lengths leave out the closing zero, while the offset of the second name counts it. For
        // C:\T the three fields are 16, 18 and 8. The first field, the offset of the first name,
        // stays 0.
        fields[1] = static_cast<WORD>(substitute.size() * 2);
        fields[2] = static_cast<WORD>((substitute.size() + 1) * 2);
        fields[3] = static_cast<WORD>(target.size() * 2);
        memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * 2);
        memcpy(data.data() + 16 + fields[2], target.c_str(), (target.size() + 1) * 2);
        DWORD got = 0;
        // The call's result is not read: the attribute check at the end decides whether the link
        // was made.
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()), nullptr, 0, &got,
                        nullptr);
        CloseHandle(handle);
    }
    DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Two positions of a link are tried: inside the tree, and as the root of the tree to delete.
// Following either would delete precious.txt in the linked folder.
TEST_F(RestoreTest, DeleteFolderTreeRemovesLinksWithoutFollowingThem) {
    std::wstring precious = folder.MakeFile(L"Elsewhere\\Inner\\precious.txt", "mine");
    folder.MakeFile(L"Tree\\a.txt");
    ASSERT_TRUE(MakeFolderLink(folder.Path(L"Tree\\link"), folder.Path(L"Elsewhere")));
    ASSERT_TRUE(MakeFolderLink(folder.Path(L"Top"), folder.Path(L"Elsewhere")));
    bool removed = DeleteFolderTree(folder.Path(L"Tree"));
    bool topRemoved = DeleteFolderTree(folder.Path(L"Top\\"));
    EXPECT_EQ(ReadAll(precious), "mine");
    // The ordinary file goes whether or not the link beside it could be removed.
    EXPECT_FALSE(Exists(folder.Path(L"Tree\\a.txt")));
    // Wine 8 cannot remove a Unix link to a folder that is not empty; Windows
    // removes the link itself.
    if (!GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")) {
        EXPECT_TRUE(removed);
        EXPECT_TRUE(topRemoved);
        EXPECT_FALSE(Exists(folder.Path(L"Tree")));
        EXPECT_FALSE(Exists(folder.Path(L"Top")));
    } else {
        EXPECT_FALSE(removed);
        EXPECT_FALSE(topRemoved);
        // Leave no link behind for the folder's own clean-up to follow.
        for (const wchar_t* link : {L"Tree\\link", L"Top"})
            RunUnix("Z:\\bin\\rm \"" + UnixNameOf(folder.Path(link)) + "\"", Absent, folder.Path(link));
    }
}

}  // namespace

// Fourteen backups of one second: the newest (_14) heads the list, and the
// numbers count as numbers (_10 after _9), whatever the folder's own order.
TEST(BackupFolderTest, BackupsOfOneSecondListNewestFirstByNumber) {
    TempFolder folder;
    folder.MakeFolder(L"Backup");
    // Written in mixed order, so neither creation order nor plain text order gives the expected
    // rows. The first backup of a second has no number.
    for (int n : {10, 2, 14, 1, 9, 11, 3, 13, 4, 12, 5, 8, 6, 7}) {
        std::wstring suffix = n == 1 ? L"" : L"_" + std::to_wstring(n);
        ASSERT_TRUE(WriteZip(folder.Path(L"Backup\\Backup20100203090507" + suffix + L".zip"), {{"a.reg", "x"}}));
    }
    // One second earlier but with a higher number: the time has to be compared before the number,
    // so this one comes last.
    ASSERT_TRUE(WriteZip(folder.Path(L"Backup\\Backup20100203090506_20.zip"), {{"a.reg", "x"}}));
    std::vector<std::wstring> archives;
    ASSERT_TRUE(FindBackupArchives(folder.Path(L"Backup"), archives));
    std::vector<std::wstring> rows;
    // The list runs from oldest to newest, and ArchiveIndexOfRow turns it around for display.
    for (size_t row = 0; row < archives.size(); ++row)
        rows.push_back(BackupRowName(archives[ArchiveIndexOfRow(archives.size(), row)]));
    std::vector<std::wstring> expected;
    for (int n = 14; n >= 2; --n) expected.push_back(L"Backup20100203090507_" + std::to_wstring(n));
    expected.push_back(L"Backup20100203090507");
    expected.push_back(L"Backup20100203090506_20");
    EXPECT_EQ(rows, expected);
}

// What a killed backup or restore leaves is removed, exactly what its
// journal names; archives, the user's own files and folders (however much
// they look like a backup's), and anything while another repair runs are kept.
TEST(InterruptedLeftovers, RemovesOnlyWhatTheJournalOfACutOffRunNames) {
    TempFolder folder;
    folder.MakeFolder(L"Backup");
    ASSERT_TRUE(WriteZip(folder.Path(L"Backup\\Backup20100203090507.zip"), {{"Backup20100203090507.reg", "x"}}));
    // Three files and a folder, four entries as the journal names them. The two files put into the
    // folder next go with it and are not counted on their own.
    std::vector<std::wstring> leftovers = {
        folder.MakeFile(L"Backup\\Backup20100203090507_2.reg", std::string(3000, 'r')),
        folder.MakeFile(L"Backup\\Backup20100203090507_2.zip", "PK\x03\x04 cut off"),
        folder.MakeFile(L"Backup\\Backup20100203090507_2.ShortCuts.txt"),
        folder.MakeFolder(L"Backup\\Backup20100203090507"),
    };
    folder.MakeFile(L"Backup\\Backup20100203090507\\0.reg");
    folder.MakeFile(L"Backup\\Backup20100203090507\\list.txt");
    // The last line was cut off while it was written: it names nothing.
    std::wstring journal =
        folder.MakeFile(L"Backup\\Veltrane-12-1.journal",
                        "Veltrane journal 1\r\nfile Backup20100203090507_2.zip\r\nfile Backup20100203090507_2.reg\r\n"
                        "file Backup20100203090507_2.ShortCuts.txt\r\nfolder Backup20100203090507\r\n"
                        "file Backup20100203090507.zip\r\nfile ..\\Repair.lock\r\nfolder Photos\r\nfile Notes");
    // The journal does name some of these: the first archive is complete, Photos is a file and not
    // a folder, and the line for Notes has no line end. The other journal file lacks the expected
    // first line, so it counts as one of the user's own.
    std::vector<std::wstring> kept = {
        folder.Path(L"Backup\\Backup20100203090507.zip"),
        folder.MakeFile(L"Backup\\Notes.reg"),
        folder.MakeFile(L"Backup\\Notes"),
        folder.MakeFile(L"Backup\\Damaged.zip", "not ours"),
        folder.MakeFile(L"Backup\\Photos", "a file, where the journal names a folder"),
        // Look-alikes of a backup's and a restore's leftovers that no journal names.
        folder.MakeFile(L"Backup\\Backup20261218014100.reg"),
        folder.MakeFile(L"Backup\\Backup20100203090507_3.zip", ""),
        folder.MakeFile(L"Backup\\My exports\\1.reg"),
        folder.MakeFile(L"Backup\\My exports\\list.txt"),
        folder.MakeFile(L"Backup\\Veltrane-13-1.journal", "my notes, not a journal"),
    };
    SetFileAttributesW(folder.Path(L"Backup\\Backup20261218014100.reg").c_str(), FILE_ATTRIBUTE_READONLY);

    // Another repair holds the folder: its files may be half written.
    std::wstring lockPath = folder.Path(kRepairLockName);
    HANDLE other = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // While the lock is held the call reports the folder as busy and removes nothing, even what
    // the journal names.
    LeftoverCleanup busy = RemoveInterruptedLeftovers(folder.Path());
    EXPECT_TRUE(busy.folderBusy);
    EXPECT_TRUE(busy.removed.empty());
    for (const std::wstring& path : leftovers) EXPECT_TRUE(FileExists(path)) << Narrow(path);
    CloseHandle(other);

    LeftoverCleanup cleanup = RemoveInterruptedLeftovers(folder.Path());
    // The journal is deleted as well, as checked below, but is not part of this count.
    EXPECT_EQ(cleanup.removed.size(), leftovers.size());
    // The list contains a folder too; FileExists is used for both kinds.
    for (const std::wstring& path : leftovers) EXPECT_FALSE(FileExists(path)) << Narrow(path);
    for (const std::wstring& path : kept) EXPECT_TRUE(FileExists(path)) << Narrow(path);
    EXPECT_FALSE(FileExists(journal));
    // Read-only was set on one of the look-alikes above. It is cleared so that the temporary
    // folder can be deleted.
    SetFileAttributesW(folder.Path(L"Backup\\Backup20261218014100.reg").c_str(), FILE_ATTRIBUTE_NORMAL);
    // The number in the text is the size of the removed list, 4 here.
    EXPECT_EQ(LeftoverCleanupText(folder.Path(), cleanup),
              L"A backup or restore that was interrupted had left 4 unfinished files or folders in " +
                  folder.Path(L"Backup\\") + L"; they were removed. Your backups are not affected.");
    // Told once: the next start finds nothing.
    EXPECT_EQ(LeftoverCleanupText(folder.Path(), RemoveInterruptedLeftovers(folder.Path())), L"");
}
