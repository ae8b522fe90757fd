/*
 * Holds at most one pending text for each label id behind a critical section, so the list grows
 * with the number of labels and not with the number of calls to Set.
 */
#include "scan/LatestLabelTexts.h"

LatestLabelTexts::LatestLabelTexts() { InitializeCriticalSection(&lock); }

LatestLabelTexts::~LatestLabelTexts() { DeleteCriticalSection(&lock); }

void LatestLabelTexts::Set(int id, const std::wstring& text) {
    EnterCriticalSection(&lock);
    bool found = false;
    for (LabelText& change : changes) {
        if (change.id != id) continue;
        change.text = text;
        found = true;
        break;
    }
    if (!found) changes.push_back(LabelText{id, text});
    LeaveCriticalSection(&lock);
}

std::vector<LabelText> LatestLabelTexts::TakeChanges() {
    std::vector<LabelText> taken;
    EnterCriticalSection(&lock);
    // The swap empties the list without copying texts, which keeps the lock short.
    taken.swap(changes);
    LeaveCriticalSection(&lock);
    return taken;
}
