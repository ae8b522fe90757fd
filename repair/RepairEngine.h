// Deletes what the scan found: every finding's value or key, then the
// shortcut files. Reads the application object's result lists and leaves
// them as they are.
#pragma once

#include "repair/FixView.h"

// Successful registry repairs since the program started; never reset.
extern int fixedCount;

// The status texts of one record, as the fixing page shows them.
std::wstring FixedStatusText(bool success, int kind, const std::wstring& keyPath, const std::wstring& valueName,
                             const std::wstring& valueData);

void RepairFindings(IFixView& view);
