/*
 * Sorts the strings without regard to case, then drops repeats; the stable sort makes the spelling
 * added first the survivor.
 */
#include "repair/SortStringArray.h"

#include <wchar.h>

#include <algorithm>

void CSortStringArray::Sort() {
    auto less = [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; };
    std::stable_sort(items.begin(), items.end(), less);
    auto same = [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; };
    items.erase(std::unique(items.begin(), items.end(), same), items.end());
}
