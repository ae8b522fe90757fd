/*
 * Tests the record of contents that a backup keeps in its archive, and the reading of it for the
 * list of backups. One test goes the whole way from findings through RunBackupAt and
 * ReadBackupSummary to RestoreArchive. Others use archives put together with WriteZip, to reach
 * cases that a fresh backup does not produce: no summary, a damaged one or a very large export.
 * The last one follows the progress calls of a restore. Registry work happens in a sandbox and
 * archives lie in a temporary folder.
 */
#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "ZipFiles.h"
#include "repair/Backup.h"
#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/BackupSummary.h"
#include "repair/RestoreArchive.h"

namespace {

// RunBackupAt needs a view to report to; these tests look only at its outcome, so the status texts
// are dropped.
class NoView : public IBackupView {
public:
    void SetStatus(const std::wstring&) override {}
};

// The third field is the day of the week: this is Wednesday, 3 February 2010, 09:05:07. It gives
// the name Backup20100203090507 expected below.
const SYSTEMTIME kTime = {2010, 2, 3, 3, 9, 5, 7, 0};

// Puts the little-endian byte order mark FF FE before the text. Two bytes a character holds
// because wchar_t is 16 bits wide on Windows; the closing null is not included.
std::string Utf16(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes;
}

// An export with a deletion line, a default value and a value over several
// lines.
const wchar_t kExport[] =
    L"Windows Registry Editor Version 5.00\r\n\r\n"
    L"[HKEY_CURRENT_USER\\Software\\Vt]\r\n@=\"default\"\r\n\"bin\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,\\\r\n"
    L"  0c,0d,0e\r\n\r\n"
    L"[-HKEY_CURRENT_USER\\Software\\Vt\\Old]\r\n\r\n"
    L"[HKEY_CURRENT_USER\\Software\\Vt\\Sub]\r\n\"multi\"=hex(7):5b,00,00,00,00,00\r\n\r\n";

// The backup records the keys and values of its export, the ticked findings
// and the scan they came from; the rescue list's texts are made from it.
TEST(BackupSummary, TheBackupRecordsWhatItsArchiveHolds) {
    RegistrySandbox reg;
    TempFolder temp;
    ScanModel model;
    ScanSession session(model);
    model.dataFolder = temp.Path();
    // Nine seconds before kTime, so that the scan's time and the backup's own time cannot be
    // mistaken for each other in the details text.
    model.scanStamp = L"20100203090458";
    // Three keys with four values: a, b, the default of Below, and c. The 33 bytes of c are enough
    // to make the export break the value over several lines.
    reg.Load(
        LR"([HKCU\Software\Vt\One]
"a"="1"
"b"=dword:00000002
[HKCU\Software\Vt\One\Below]
@="x"
[HKCU\Software\Vt\Two]
"c"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20)");
    // This finding names only One, yet Below is expected in the backup too, as its subkey.
    model.comResults.push_back(MakeFinding(1, L"HKEY_CURRENT_USER\\Software\\Vt\\One", L"a", L"1", L"REGISTRY_ERROR_1"));
    model.soundResults.push_back(MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt\\Two", L"", L"", L"REGISTRY_ERROR_27"));
    // Left out of the count of findings because it is not ticked; its key is not in the sandbox
    // either.
    ScanResult unticked = MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt\\Three", L"", L"", L"REGISTRY_ERROR_27");
    unticked.ticked = false;
    model.soundResults.push_back(unticked);
    NoView view;
    BackupOutcome outcome = RunBackupAt(model, view, kTime);
    // The rest works on outcome.archivePath, so a failed backup has to end the test here.
    ASSERT_TRUE(outcome.complete) << Narrow(outcome.problem);

    BackupSummary summary;
    ASSERT_TRUE(ReadBackupSummary(outcome.archivePath, summary));
    EXPECT_TRUE(summary.known);
    EXPECT_EQ(summary.keys, 3u);
    EXPECT_EQ(summary.values, 4u) << "the long binary value spans lines but is one value";
    EXPECT_EQ(summary.findings, 2u) << "only ticked findings are saved";
    EXPECT_EQ(summary.scanStamp, L"20100203090458");
    EXPECT_EQ(BackupDetailsText(outcome.archivePath, summary),
              L"Backup20100203090507 holds 3 keys and 4 values (2 findings) from the scan of February 03, 2010 "
              L"(09:04:58).");

    // The summary member is not an export: the restore passes it over.
    RestoreReport report;
    EXPECT_EQ(RestoreArchive(temp.Path(), outcome.archivePath, report), kRestoreDone)
        << Narrow(RestoreMessage(outcome.archivePath, report));
    // The restore has to write as much as the summary promised: 3 keys and 4 values.
    EXPECT_EQ(report.keysWritten, 3u);
    EXPECT_EQ(report.valuesWritten, 4u);
}

// Archives without a usable summary: what is cheap to read is counted, and
// what is not says so instead of holding up the list.
TEST(BackupSummary, ArchivesWithoutASummaryAreCountedWhenSmall) {
    TempFolder temp;
    // Counts as 2 keys and 3 values: the deletion line is no key, and the continued hex line
    // belongs to the value before it.
    std::string export5 = Utf16(kExport);
    std::string export4 = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"v\"=\"1\"\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\B]\r\n\r\n";
    // The value alone is as long as the limit, so the header and key around it push the export
    // past it.
    std::string huge = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"v\"=\"" +
                       std::string(static_cast<size_t>(kLargestCountedExport), 'x') + "\"\r\n";
    // One archive and what reading it must give. When known is false, both counts must stay 0. The
    // case without usable counts in its summary falls back to counting the export: 2 keys and 1
    // value.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> members;
        bool known;
        unsigned long keys, values;
    } cases[] = {
        {"an older archive's UTF-16 export", {{"Backup1.reg", export5}}, true, 2, 3},
        {"two exports, one of them REGEDIT4", {{"Backup1.reg", export5}, {"Backup2.reg", export4}}, true, 4, 4},
        {"a summary without its counts", {{"Backup1.reg", export4}, {"Summary.txt", "Keys=x\r\nScan=1\r\n"}}, true, 2, 1},
        {"a summary with later fields, LF lines", {{"Summary.txt", "Keys=1\nNew=what\nValues=1\n"}}, true, 1, 1},
        {"an export too large to read for the list", {{"Backup1.reg", huge}}, false, 0, 0},
        {"shortcuts only", {{"a.lnk", "link"}, {"ShortCuts.txt", Utf16(L"C:\\a.lnk\n")}}, false, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The running number is the last digit of a fourteen-digit time, 20100203090500 to
        // 20100203090505. An eleventh case would make the name a digit too long.
        std::wstring archive = temp.Path(L"Backup2010020309050" + std::to_wstring(n++) + L".zip");
        ASSERT_TRUE(WriteZip(archive, c.members)) << c.what;
        BackupSummary summary;
        EXPECT_EQ(ReadBackupSummary(archive, summary), c.known) << c.what;
        EXPECT_EQ(summary.known, c.known) << c.what;
        EXPECT_EQ(summary.keys, c.keys) << c.what;
        EXPECT_EQ(summary.values, c.values) << c.what;
        EXPECT_TRUE(summary.scanStamp.empty()) << c.what;
        std::wstring said = BackupDetailsText(archive, summary);
        if (c.known) {
            // Compared from " holds " on, as the archive's name before it changes with the case.
            // The sentence ends after the values, since neither findings nor a scan time are
            // known; the summary with one of each checks the singular forms.
            EXPECT_EQ(said.substr(said.find(L" holds ")), L" holds " + std::to_wstring(c.keys) +
                                                              (c.keys == 1 ? L" key and " : L" keys and ") +
                                                              std::to_wstring(c.values) +
                                                              (c.values == 1 ? L" value." : L" values."))
                << c.what;
        } else {
            EXPECT_NE(said.find(L"made before backups recorded"), std::wstring::npos) << c.what;
        }
    }
    BackupSummary unknown;
    EXPECT_FALSE(ReadBackupSummary(temp.MakeFile(L"junk.zip", "not an archive"), unknown));
    // No file of this name was made: the text comes from the path's name and the summary alone.
    EXPECT_EQ(BackupDetailsText(temp.Path(L"Backup20100203090507.zip"), unknown),
              L"Backup20100203090507 was made before backups recorded what they hold.");
}

TEST(BackupSummary, SummaryTextReadsBackAndRefusesWhatIsNotOne) {
    BackupSummary written;
    written.known = true;
    written.keys = 1200;
    written.values = 3400;
    written.findings = 56;
    written.scanStamp = L"20261215224501";
    BackupSummary read;
    // Written and read back without an archive, so that a failure here points to the text format.
    ASSERT_TRUE(ParseSummaryText(SummaryText(written), read));
    EXPECT_EQ(read.keys, 1200u);
    EXPECT_EQ(read.values, 3400u);
    EXPECT_EQ(read.findings, 56u);
    EXPECT_EQ(read.scanStamp, L"20261215224501");
    // Both counts are needed and neither may be negative: either one alone is refused.
    for (const char* bad : {"", "Keys=1\r\n", "Values=1\r\n", "Keys=-1\r\nValues=1\r\n", "garbage"}) {
        BackupSummary untouched;
        // A marker: a refused text must leave the caller's summary as it was, not half filled in.
        untouched.keys = 7;
        EXPECT_FALSE(ParseSummaryText(bad, untouched)) << bad;
        EXPECT_EQ(untouched.keys, 7u) << bad;
    }
    // A scan stamp that is not fourteen digits is not shown as a date.
    ASSERT_TRUE(ParseSummaryText("Keys=1\r\nValues=2\r\nScan=2010\r\n", read));
    // read still held 20261215224501 from the first parse, so this also shows that a bad stamp
    // clears an earlier one.
    EXPECT_TRUE(read.scanStamp.empty());
}

// Keeps the calls as pairs of done and total in the order they came, so that the test can check
// the whole course afterwards.
class ProgressLog : public IRestoreProgress {
public:
    void RestoreProgress(unsigned long done, unsigned long total) override { calls.push_back({done, total}); }
    std::vector<std::pair<unsigned long, unsigned long>> calls;
};

// The restore tells how far it is: from 0 to all keys of its exports, never
// backwards and never past the end.
TEST(BackupSummary, RestoreReportsProgressOverAllExports) {
    RegistrySandbox reg;
    TempFolder temp;
    std::wstring many = L"Windows Registry Editor Version 5.00\r\n\r\n";
    // With the two keys of the second export this makes 502, the total that must be reported from
    // the first call on, across both exports.
    for (int k = 0; k < 500; ++k)
        many += L"[HKEY_CURRENT_USER\\Software\\VtMany\\k" + std::to_wstring(k) + L"]\r\n\"v\"=\"1\"\r\n\r\n";
    std::wstring archive = temp.Path(L"Backup20100203090507.zip");
    std::string two = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\r\n[HKEY_CURRENT_USER\\Software\\B]\r\n";
    ASSERT_TRUE(WriteZip(archive, {{"Backup1.reg", Utf16(many)}, {"Backup2.reg", two}}));
    ProgressLog log;
    RestoreReport report;
    // Made by hand, without seal: restored with the keys it names agreed to.
    ASSERT_EQ(RestoreArchive(temp.Path(), archive, report), kRestoreUnsealed);
    // A copy, because report itself goes into the second call as its output. The log is passed
    // only there, so it holds the calls of that one run.
    std::vector<std::wstring> agreed = report.unsealedKeys;
    EXPECT_EQ(RestoreArchive(temp.Path(), archive, report, &log, &agreed), kRestoreDone)
        << Narrow(RestoreMessage(archive, report));
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls.front(), std::make_pair(0ul, 502ul));
    EXPECT_EQ(log.calls.back(), std::make_pair(502ul, 502ul));
    // Starts at 1 because each call is compared with the one before it; equal numbers are allowed,
    // smaller ones are not.
    for (size_t i = 1; i < log.calls.size(); ++i) {
        EXPECT_GE(log.calls[i].first, log.calls[i - 1].first) << i;
        EXPECT_EQ(log.calls[i].second, 502ul) << i;
    }
    EXPECT_GT(log.calls.size(), 20u) << "a long export reports on its way, not only at its end";
    EXPECT_LT(log.calls.size(), 400u) << "nor for every key";
}

}  // namespace
