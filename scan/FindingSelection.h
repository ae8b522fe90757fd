// The user's choice among the findings of App(): which are ticked for the
// repair, and findings taken out of the results (ignored) with their counts.
#pragma once

#include <string>
#include <vector>

#include "scan/ScanResult.h"

// One finding: the list's position in AllResultLists() and the index in it.
struct FindingRef {
    int list;
    size_t index;
};

// Every finding, list after list in AllResultLists() order.
std::vector<FindingRef> AllFindingRefs();
// The finding, or nullptr when the reference names no list or runs past the
// end of its list (a row kept from before the lists changed).
ScanResult* FindingAt(const FindingRef& ref);
int ListGroup(int list);

int CountFindings();
int CountTicked();
void TickAll(bool ticked);
// Ticks exactly the findings of the named lists (AllResultLists() names,
// compared exactly). False, with the first unknown name, when one is not a list.
bool TickOnlyLists(const std::vector<std::wstring>& names, std::wstring& unknown);
// Removes the findings from their lists and their counts (groupCounts,
// totalCount). References to other findings of the same lists move down.
void RemoveFindings(std::vector<FindingRef> refs);
