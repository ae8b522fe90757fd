// The ticked findings of one repair, planned before anything is deleted. A
// finding whose key lies at or below another ticked finding's key (a value
// in it, a key under it) is repaired by that key's deletion: the two are one
// operation, led by the outermost key. Keys are compared by the registry's
// own name (HKEY_CURRENT_USER\X and HKEY_USERS\<sid>\X are one key).
#pragma once

#include <string>
#include <vector>

#include "scan/ScanResult.h"

class RepairPlan {
public:
    struct Entry {
        const ScanResult* finding;
        int group;
        std::wstring name;          // the key's registry name, upper-cased (its path when it cannot be opened)
        int parent = -1;            // the nearest ticked key finding above it (or the first of the same key)
        std::vector<int> children;  // the entries whose parent this is, in the repair's order
    };

    // The ticked findings of the registry lists, in the order the repair takes them.
    RepairPlan(const ScanModel& model, const std::vector<ResultList ScanModel::*>& order);

    const std::vector<Entry>& Entries() const { return entries; }
    // The entries no other one holds, in the repair's order.
    const std::vector<int>& Roots() const { return roots; }
    // Every entry below index (its children, theirs, ...), parents before children.
    std::vector<int> Below(int index) const;

private:
    std::vector<Entry> entries;
    std::vector<int> roots;
};

// The registry's own name of the finding's key (opened as itself, never
// through a link in its last name), upper-cased; empty when it cannot be opened.
std::wstring FindingKeyName(const ScanResult& finding);
