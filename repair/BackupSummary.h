// What a backup archive holds, for the rescue list: a small "Summary.txt"
// member written with the archive (keys and values of its export, the
// findings it saved, the stamp of the scan they came from). An archive made
// before the summary existed is counted from its export when that is small
// enough to read at once; a larger one says only that it was not recorded.
#pragma once

#include <string>
#include <vector>

const wchar_t kSummaryMember[] = L"Summary.txt";

// Exports larger than this (stated size) are not read just to count them:
// a list of many old archives would take seconds to show.
const unsigned long long kLargestCountedExport = 4ull << 20;

struct BackupSummary {
    bool known = false;  // the counts below are true (recorded or counted)
    unsigned long keys = 0, values = 0;
    unsigned long findings = 0;  // recorded only; 0 when not
    std::wstring scanStamp;      // "%Y%m%d%H%M%S" of the scan; empty when not recorded
};

// "Keys=12\r\nValues=30\r\nFindings=6\r\nScan=20100203090458\r\n" (ASCII).
std::string SummaryText(const BackupSummary& summary);
// False when the text holds no key and value counts; unknown lines are
// passed over, so that later fields keep older readers working.
bool ParseSummaryText(const std::string& text, BackupSummary& summary);

// Counts the key lines ("[...]", not "[-...]" deletions) and value lines
// ('"' or '@' at the start) of an export's bytes, UTF-16 with its byte-order
// mark or 8-bit text.
void CountExportText(const std::vector<unsigned char>& bytes, unsigned long& keys, unsigned long& values);
// The same for an export file; false when it cannot be read.
bool CountExportFile(const std::wstring& path, unsigned long& keys, unsigned long& values);

// The archive's summary member, else its counted export (see above). False,
// summary unknown, when neither is there or readable.
bool ReadBackupSummary(const std::wstring& archivePath, BackupSummary& summary);

// The rescue page's line under the list and a row's info tip: "Backup20100203090507 holds 12 keys and 30 values
// (6 findings) from the scan of February 03, 2010 (09:04:58)."
std::wstring BackupDetailsText(const std::wstring& archivePath, const BackupSummary& summary);
