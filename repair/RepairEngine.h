// Deletes what the scan found: every ticked finding's value or key, then the
// shortcut files. Reads the model's result lists and leaves them as they are.
#pragma once

#include "repair/FixView.h"
#include "repair/RepairCounts.h"

struct ScanModel;

class RepairGuard;

const wchar_t kSkippedPrefix[] = L"Skipped: changed since the scan: ";
const wchar_t kAlreadyGonePrefix[] = L"Already gone: ";
const wchar_t kEmptiedKeyPrefix[] = L"Removed, left empty by the repair: ";

// The status texts of one record, as the fixing page shows them.
std::wstring FixedStatusText(bool success, int kind, const std::wstring& keyPath, const std::wstring& valueName,
                             const std::wstring& valueData);

// The whole selection is planned first (RepairPlan): a key's deletion repairs
// the ticked findings below it too. A finding that is not there any more is
// counted as already gone. With a guard, an operation whose findings it does
// not all clear (RepairGuard) is left alone and reported with kSkippedPrefix,
// and the findings below its key are taken one by one. Afterwards, keys of a
// user's hive that the deletions left empty, and that the empty-key check
// would report, are removed as well (kEmptiedKeyPrefix).
RepairCounts RepairFindings(const ScanModel& model, IFixView& view, const RepairGuard* guard = nullptr);
