// The small history the repair leaves in the settings file (section
// "ScanLog"): the last backup's stamp and the group counters.
#pragma once

#include <string>

struct ScanModel;

// Writes "LastScanTime" (the repair's backup stamp), "Error1".."Error3" (the
// model's group counters) and "Cleaned1".."Cleaned3" (what the repair deleted
// per group) into iniPath; false when a line could not be
// written (the profile functions take no "\\?\" form, so a settings file
// past the classic path limit fails on Windows).
bool WriteScanHistory(const std::wstring& iniPath, const ScanModel& model, const std::wstring& backupStamp,
                      const int cleaned[3]);

// Whether the profile functions can be given iniPath at all: they take no
// "\\?\" form and stop at the classic path limit (on Windows they fail; Wine
// goes on with an unset path buffer and may write or read another file), so a
// longer path is treated as a settings file that cannot be used.
bool SettingsPathUsable(const std::wstring& iniPath);

// The text that tells the user the settings file could not be written.
std::wstring SettingsNotSavedText(const std::wstring& iniPath);

// Reads the group counters back into the current model and returns the
// last-scan text, for example "February 03, 2010 (09:05:07)".
std::wstring LoadScanHistory(const std::wstring& iniPath);

// The current local time as a fourteen-digit stamp, "%Y%m%d%H%M%S".
std::wstring CurrentStamp();

// "January".."December" for 1..12, otherwise empty.
std::wstring MonthName(int month);

// Both build "<month name> <day>, <year> (<hh>:<mm>:<ss>)" from fields cut out
// of the text by position, unchecked. The history takes the seconds from the
// last two characters, a backup archive's row from characters 13 and 14.
std::wstring LastScanText(const std::wstring& stamp);
std::wstring BackupDateText(const std::wstring& stamp);
