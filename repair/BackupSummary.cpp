/*
 * Records and reports how many keys, values and findings a backup holds. SummaryText and
 * ParseSummaryText are the two directions of the small text member kept in the archive, and
 * ReadBackupSummary looks for that member first. Without a usable one it counts the lines of the
 * archive's .reg exports with CountExportText, which CountExportFile also uses for an export on
 * disk. BackupDetailsText turns the outcome into a sentence, and depends on known to tell real
 * counts from none.
 */
#include "repair/BackupSummary.h"

#include <windows.h>

#include <cstdlib>

#include "base/OwnedHandle.h"
#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/RestoreArchive.h"
#include "repair/ScanHistory.h"
#include "scan/PathUtil.h"

namespace {

const unsigned long long kLargestSummary = 64 << 10;

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
    size_t n = wcslen(tail);
    // The length test comes first, since the pointer would otherwise lie before the start of the
    // text.
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

// Walks the text's lines by their first character.
template <class Unit>
void CountLines(const Unit* text, size_t length, unsigned long& keys, unsigned long& values) {
    bool lineStart = true;
    for (size_t i = 0; i < length; ++i) {
        Unit ch = text[i];
        if (lineStart) {
            // In a .reg file "[path]" opens a key while "[-path]" deletes one, so the second is
            // not counted. Values start with a quoted name or with '@' for the default value.
            // Continued hex lines are indented and so add nothing: "[K]", "@=...", "  00,01"
            // counts one key and one value.
            if (ch == '[' && !(i + 1 < length && text[i + 1] == '-'))
                ++keys;
            else if (ch == '"' || ch == '@')
                ++values;
        }
        lineStart = ch == '\n';
    }
}

std::wstring Plural(unsigned long n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
}

}  // namespace

std::string SummaryText(const BackupSummary& summary) {
    std::string text = "Keys=" + std::to_string(summary.keys) + "\r\nValues=" + std::to_string(summary.values) +
                       "\r\nFindings=" + std::to_string(summary.findings) + "\r\n";
    // The stamp is narrowed character by character, which suits the plain digits it consists of.
    // ParseSummaryText accepts it only with exactly fourteen.
    if (!summary.scanStamp.empty()) text += "Scan=" + std::string(summary.scanStamp.begin(), summary.scanStamp.end()) + "\r\n";
    return text;
}

// Keys and Values must both be there; Findings and Scan may be missing. Results gather in a local
// copy, so summary is untouched on false. Of repeated lines the last one counts.
bool ParseSummaryText(const std::string& text, BackupSummary& summary) {
    BackupSummary read;
    bool keys = false, values = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        // A value with anything but digits is passed over like an unknown line, so "Keys=-5" ends
        // in false unless another Keys line is good. Fourteen digits are let through for the scan
        // stamp.
        bool digits = !value.empty() && value.size() <= 14 && value.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) continue;
        // A stamp like 20100203090507 is too large for a 32-bit unsigned long, where strtoul stops
        // at the maximum; the Scan branch therefore copies the text and not this number.
        unsigned long number = strtoul(value.c_str(), nullptr, 10);
        if (name == "Keys") {
            read.keys = number;
            keys = true;
        } else if (name == "Values") {
            read.values = number;
            values = true;
        } else if (name == "Findings") {
            read.findings = number;
        } else if (name == "Scan" && value.size() == 14) {
            read.scanStamp.assign(value.begin(), value.end());
        }
    }
    if (!keys || !values) return false;
    read.known = true;
    summary = read;
    return true;
}

void CountExportText(const std::vector<unsigned char>& bytes, unsigned long& keys, unsigned long& values) {
    keys = values = 0;
    // FF FE is the byte order mark of UTF-16 little-endian; other content is counted byte by byte.
    // An odd last byte is dropped by the division. Copying avoids reading wchar_t from a byte
    // buffer that need not be aligned for it.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        if (!text.empty()) memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
        CountLines(text.data(), text.size(), keys, values);
    } else {
        CountLines(reinterpret_cast<const char*>(bytes.data()), bytes.size(), keys, values);
    }
}

bool CountExportFile(const std::wstring& path, unsigned long& keys, unsigned long& values) {
    keys = values = 0;
    OwnedHandle file(CreateFileW(FileApiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file.Get(), &size) && size.QuadPart <= static_cast<LONGLONG>(kLargestExportMember);
    std::vector<unsigned char> bytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file succeeds with both counts zero; a read that comes up short is a failure.
        ok = bytes.empty() || (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    file.Reset();
    if (ok) CountExportText(bytes, keys, values);
    return ok;
}

bool ReadBackupSummary(const std::wstring& archivePath, BackupSummary& summary) {
    // Cleared first, so that known does not keep an earlier archive's value when this returns
    // false.
    summary = BackupSummary();
    BackupArchiveReader reader;
    std::vector<ArchiveMember> members;
    if (!reader.Open(archivePath) || !reader.List(members)) return false;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < members.size(); ++i) {
        if (_wcsicmp(members[i].name.c_str(), kSummaryMember) != 0) continue;
        // A summary that is too large, damaged or unparsable does not end the search: further
        // members of that name are tried, then the exports are counted.
        if (reader.Read(i, bytes, kLargestSummary) == BackupArchiveReader::kExtracted &&
            ParseSummaryText(std::string(bytes.begin(), bytes.end()), summary))
            return true;
    }
    // An archive from before the summary: its exports, when small, are counted.
    unsigned long keys = 0, values = 0;
    bool counted = false;
    for (size_t i = 0; i < members.size(); ++i) {
        if (!IsPlainMemberName(members[i].name) || !EndsWithNoCase(members[i].name, L".reg")) continue;
        // One export that is too large or unreadable gives up the whole count, as a partial sum
        // would pass for the full contents. The stated size is tested before anything is read.
        if (members[i].size > kLargestCountedExport ||
            reader.Read(i, bytes, kLargestCountedExport) != BackupArchiveReader::kExtracted)
            return false;
        unsigned long k = 0, v = 0;
        CountExportText(bytes, k, v);
        keys += k;
        values += v;
        counted = true;
    }
    // Without a single export there is nothing to report, which differs from exports that hold
    // zero keys.
    if (!counted) return false;
    summary.known = true;
    summary.keys = keys;
    summary.values = values;
    return true;
}

std::wstring BackupDetailsText(const std::wstring& archivePath, const BackupSummary& summary) {
    std::wstring text = BackupRowName(archivePath);
    if (!summary.known) return text + L" was made before backups recorded what they hold.";
    text += L" holds " + Plural(summary.keys, L"key", L"keys") + L" and " +
            Plural(summary.values, L"value", L"values");
    // Zero findings are left out; counts taken from exports carry no findings or scan stamp of
    // their own.
    if (summary.findings) text += L" (" + Plural(summary.findings, L"finding", L"findings") + L")";
    if (!summary.scanStamp.empty()) text += L" from the scan of " + LastScanText(summary.scanStamp);
    return text + L".";
}
