/*
 * Keeps the time and per-group counts of a scan in one section of an ini file and turns the time
 * stamp into readable text. CurrentStamp builds a stamp of 14 digits, year first and seconds last,
 * which DateText later cuts apart by position. WriteScanHistory stores the stamp it is given with
 * both sets of counts; LoadScanHistory brings the error counts back into the model that App()
 * returns, and gives the date text.
 */
#include "repair/ScanHistory.h"

#include <windows.h>

#include <cstdlib>

#include "scan/ScanResult.h"

namespace {

const wchar_t kSection[] = L"ScanLog";
const wchar_t* const kErrorKeys[3] = {L"Error1", L"Error2", L"Error3"};
const wchar_t* const kCleanedKeys[3] = {L"Cleaned1", L"Cleaned2", L"Cleaned3"};

// Substring that clamps to the text instead of failing.
std::wstring Mid(const std::wstring& text, size_t start, size_t count) {
    // substr throws when start lies beyond the end, so a short or damaged stamp yields empty parts
    // instead.
    if (start >= text.size()) return std::wstring();
    return text.substr(start, count);
}

std::wstring Right(const std::wstring& text, size_t count) {
    return count >= text.size() ? text : text.substr(text.size() - count);
}

// The callers pick the seconds; the rest comes from fixed positions: 20240309140507 with seconds
// 07 gives "March 09, 2024 (14:05:07)".
std::wstring DateText(const std::wstring& stamp, const std::wstring& seconds) {
    std::wstring month = MonthName(_wtoi(Mid(stamp, 4, 2).c_str()));
    wchar_t text[256];
    _snwprintf(text, 256, L"%s %s, %s (%s:%s:%s)", month.c_str(), Mid(stamp, 6, 2).c_str(), Mid(stamp, 0, 4).c_str(),
               Mid(stamp, 8, 2).c_str(), Mid(stamp, 10, 2).c_str(), seconds.c_str());
    // _snwprintf leaves no terminator when the text fills the buffer.
    text[255] = 0;
    return text;
}

bool WriteNumber(const std::wstring& iniPath, const wchar_t* key, int number) {
    wchar_t text[16];
    wsprintfW(text, L"%d", number);
    return WritePrivateProfileStringW(kSection, key, text, iniPath.c_str()) != 0;
}

}  // namespace

std::wstring CurrentStamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[32];
    wsprintfW(text, L"%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

std::wstring MonthName(int month) {
    static const wchar_t* const names[12] = {L"January",   L"February", L"March",    L"April",
                                             L"May",       L"June",     L"July",     L"August",
                                             L"September", L"October",  L"November", L"December"};
    // _wtoi gives 0 for a part without digits, which ends here as an empty name.
    return month >= 1 && month <= 12 ? names[month - 1] : L"";
}

// Takes the last two characters as seconds, whatever the stamp's length; BackupDateText reads
// positions 12 and 13. Both agree on 14 digits.
std::wstring LastScanText(const std::wstring& stamp) { return DateText(stamp, Right(stamp, 2)); }

std::wstring BackupDateText(const std::wstring& stamp) { return DateText(stamp, Mid(stamp, 12, 2)); }

bool SettingsPathUsable(const std::wstring& iniPath) { return !iniPath.empty() && iniPath.size() < MAX_PATH; }

bool WriteScanHistory(const std::wstring& iniPath, const ScanModel& model, const std::wstring& backupStamp,
                      const int cleaned[3]) {
    if (!SettingsPathUsable(iniPath)) return false;
    bool written = WritePrivateProfileStringW(kSection, L"LastScanTime", backupStamp.c_str(), iniPath.c_str()) != 0;
    // WriteNumber stands left of && so that the remaining counts are still written after a
    // failure.
    for (int g = 0; g < 3; ++g) written = WriteNumber(iniPath, kErrorKeys[g], model.groupCounts[g]) && written;
    for (int g = 0; g < 3; ++g) written = WriteNumber(iniPath, kCleanedKeys[g], cleaned[g]) && written;
    return written;
}

std::wstring SettingsNotSavedText(const std::wstring& iniPath) {
    return L"The settings file " + iniPath + L" could not be written.";
}

std::wstring LoadScanHistory(const std::wstring& iniPath) {
    ScanModel& model = App();
    std::wstring now = CurrentStamp();
    if (!SettingsPathUsable(iniPath)) {
        for (int g = 0; g < 3; ++g) model.groupCounts[g] = 0;
        return LastScanText(now);
    }
    wchar_t stamp[256];
    // Without a stored time, the current one is the default.
    GetPrivateProfileStringW(kSection, L"LastScanTime", now.c_str(), stamp, 256, iniPath.c_str());
    for (int g = 0; g < 3; ++g)
        model.groupCounts[g] = GetPrivateProfileIntW(kSection, kErrorKeys[g], 0, iniPath.c_str());
    return LastScanText(stamp);
}
