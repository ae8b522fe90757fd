// A string list that sorts itself without regard to case and keeps each
// text once.
#pragma once

#include <string>
#include <vector>

class CSortStringArray {
public:
    void Add(const std::wstring& text) { items.push_back(text); }
    // Ascending by the C library's case-insensitive comparison; of texts that
    // compare equal only the first stays.
    void Sort();
    size_t GetSize() const { return items.size(); }
    const std::wstring& operator[](size_t index) const { return items[index]; }
    void RemoveAll() { items.clear(); }
    std::vector<std::wstring>::const_iterator begin() const { return items.begin(); }
    std::vector<std::wstring>::const_iterator end() const { return items.end(); }

private:
    std::vector<std::wstring> items;
};
