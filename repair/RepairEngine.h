// Deletes what the scan found: every finding's value or key, then the
// shortcut files. Reads the model's result lists and leaves them as they are.
#pragma once

#include "repair/FixView.h"

struct ScanModel;

class RepairGuard;

// What one repair did with the ticked registry findings.
struct RepairCounts {
    int fixed = 0;
    int failed = 0;   // "Fixed Unsuccess"
    int skipped = 0;  // "Skipped: changed since the scan"
    int cleaned[3] = {0, 0, 0};  // deleted per group, for the scan history
};

const wchar_t kSkippedPrefix[] = L"Skipped: changed since the scan: ";

// The status texts of one record, as the fixing page shows them.
std::wstring FixedStatusText(bool success, int kind, const std::wstring& keyPath, const std::wstring& valueName,
                             const std::wstring& valueData);

// With a guard, a finding it does not clear (RepairGuard::MayDelete) is left
// alone and reported with kSkippedPrefix.
RepairCounts RepairFindings(const ScanModel& model, IFixView& view, const RepairGuard* guard = nullptr);
