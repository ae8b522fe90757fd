/*
 * Reaches the result lists of App() through the table from AllResultLists(), whose rows hold a
 * pointer to a list member of the model, so the same loops serve every list. A FindingRef is a
 * position in that table and an index, so it can go stale when a list shrinks; FindingAt checks
 * both parts, while ListGroup needs a valid list position. The ticks are kept in the findings
 * themselves.
 */
#include "scan/FindingSelection.h"

#include <algorithm>
#include <cstring>

std::vector<FindingRef> AllFindingRefs() {
    std::vector<FindingRef> refs;
    const std::vector<ResultListInfo>& lists = AllResultLists();
    ScanModel& model = App();
    for (size_t l = 0; l < lists.size(); ++l) {
        size_t count = (model.*lists[l].list).size();
        for (size_t i = 0; i < count; ++i) refs.push_back({static_cast<int>(l), i});
    }
    return refs;
}

ScanResult* FindingAt(const FindingRef& ref) {
    const std::vector<ResultListInfo>& lists = AllResultLists();
    if (ref.list < 0 || static_cast<size_t>(ref.list) >= lists.size()) return nullptr;
    ResultList& list = App().*lists[ref.list].list;
    return ref.index < list.size() ? &list[ref.index] : nullptr;
}

int ListGroup(int list) { return AllResultLists()[list].group; }

int CountFindings() {
    int count = 0;
    for (const ResultListInfo& info : AllResultLists()) count += static_cast<int>((App().*info.list).size());
    return count;
}

int CountTicked() {
    int count = 0;
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : App().*info.list) count += finding.ticked ? 1 : 0;
    return count;
}

// Protected findings end up unticked whatever is asked, even if they were ticked before.
void TickAll(bool ticked) {
    for (const ResultListInfo& info : AllResultLists())
        for (ScanResult& finding : App().*info.list) finding.ticked = ticked && !IsProtectedFinding(finding);
}

bool TickOnlyLists(const std::vector<std::wstring>& names, std::wstring& unknown) {
    const std::vector<ResultListInfo>& lists = AllResultLists();
    // The names are all resolved before the first tick changes, so an unknown name leaves the
    // selection as it was. An empty set of names unticks everything.
    std::vector<bool> chosen(lists.size(), false);
    for (const std::wstring& name : names) {
        size_t l = 0;
        while (l < lists.size() && name != std::wstring(lists[l].name, lists[l].name + strlen(lists[l].name))) ++l;
        if (l == lists.size()) {
            unknown = name;
            return false;
        }
        chosen[l] = true;
    }
    for (size_t l = 0; l < lists.size(); ++l)
        for (ScanResult& finding : App().*lists[l].list) finding.ticked = chosen[l] && !IsProtectedFinding(finding);
    return true;
}

void RemoveFindings(std::vector<FindingRef> refs) {
    // From the back of each list, so that the indices still to remove hold.
    std::sort(refs.begin(), refs.end(), [](const FindingRef& a, const FindingRef& b) {
        return a.list != b.list ? a.list < b.list : a.index > b.index;
    });
    // Sorting put duplicates side by side. Without this step a second copy would erase the finding
    // that moved into the gap: 1, 3, 3 is sorted to 3, 3, 1 and becomes 3, 1.
    refs.erase(
        std::unique(refs.begin(), refs.end(),
                    [](const FindingRef& a, const FindingRef& b) { return a.list == b.list && a.index == b.index; }),
        refs.end());
    ScanModel& model = App();
    for (const FindingRef& ref : refs) {
        ResultList& list = model.*AllResultLists()[ref.list].list;
        if (ref.index >= list.size()) continue;
        list.erase(list.begin() + ref.index);
        // Groups are numbered from 1, their counts from index 0.
        int& groupCount = model.groupCounts[ListGroup(ref.list) - 1];
        if (groupCount > 1) --groupCount;
        if (model.totalCount > 1) --model.totalCount;
    }
}
