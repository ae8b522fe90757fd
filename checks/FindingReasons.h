// Plain-language reasons for the checks' error codes, and what the repair
// does with a finding, for the review page and the console.
#pragma once

#include <string>

#include "scan/ScanResult.h"

struct FindingReasonEntry {
    const wchar_t* errorCode;
    const wchar_t* reason;
};

// Every code that a check can record, with its sentence.
const FindingReasonEntry* FindingReasonTable(size_t& count);

// The sentence for a code; nullptr when the table has none.
const wchar_t* ReasonForCode(const std::wstring& errorCode);
// The sentence for a finding; a code without one reads as the code itself.
std::wstring FindingReason(const ScanResult& finding);
// "Deletes the value", "Deletes the key" or, for a shortcut, "Deletes the file";
// "Leaves it alone" for a key Windows protects.
std::wstring FindingAction(const ScanResult& finding, bool shortcut = false);
