#include "registry/KeyEnumerator.h"

#include <cstring>

namespace {

const DWORD kNameCapacity = 256;    // enough for most names
const DWORD kLongestName = 16384;   // registry names are at most 16,383 units
const DWORD kDataCapacity = 16384;  // enough for most values' data

}  // namespace

std::optional<std::wstring> ValueView::Text() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // An odd last byte stands as a unit of its own, as when read into a
    // zeroed buffer.
    std::wstring text((size + 1) / 2, L'\0');
    if (size) std::memcpy(&text[0], data, size);
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    return text;
}

KeyFigures QueryKeyFigures(HKEY key) {
    KeyFigures figures;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &figures.subKeys, &figures.longestSubKey, nullptr,
                         &figures.values, &figures.longestValueName, &figures.largestData, nullptr,
                         nullptr) != ERROR_SUCCESS)
        figures = KeyFigures();
    return figures;
}

KeyEnumerator::KeyEnumerator(HKEY key, Items items, EnumBuffers& buffers)
    : KeyEnumerator(key, items, buffers, QueryKeyFigures(key)) {
    count = MAXDWORD;  // the figures only size the buffers: items may come meanwhile
}

KeyEnumerator::KeyEnumerator(HKEY key, Items items, EnumBuffers& buffers, const KeyFigures& figures)
    : key(key), items(items), buffers(buffers), count(items == kSubKeys ? figures.subKeys : figures.values) {
    DWORD longest = items == kSubKeys ? figures.longestSubKey : figures.longestValueName;
    DWORD largestData = figures.largestData;
    if (longest < kNameCapacity) longest = kNameCapacity;
    if (buffers.name.size() < longest + 1) buffers.name.resize(longest + 1);
    if (items == kValues) {
        if (largestData < kDataCapacity) largestData = kDataCapacity;
        if (buffers.data.size() < largestData) buffers.data.resize(largestData);
    }
}

bool KeyEnumerator::Next() {
    if (index >= count) {
        status = ERROR_NO_MORE_ITEMS;
        return false;
    }
    for (;;) {
        nameLength = static_cast<DWORD>(buffers.name.size());
        if (items == kValues) {
            size = static_cast<DWORD>(buffers.data.size());
            type = REG_NONE;
            status =
                RegEnumValueW(key, index, buffers.name.data(), &nameLength, nullptr, &type, buffers.data.data(), &size);
        } else if (items == kValueNames) {
            status = RegEnumValueW(key, index, buffers.name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        } else {
            status = RegEnumKeyExW(key, index, buffers.name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        }
        if (status != ERROR_MORE_DATA) break;
        // Added or grown since the key was asked: room for the longest name
        // and the data the registry asked for, unless there is already.
        const bool nameCanGrow = buffers.name.size() < kLongestName;
        const bool dataCanGrow = items == kValues && size > buffers.data.size();
        if (!nameCanGrow && !dataCanGrow) break;
        if (nameCanGrow) buffers.name.resize(kLongestName);
        if (dataCanGrow) buffers.data.resize(size);
    }
    if (status != ERROR_SUCCESS) return false;
    ++index;
    return true;
}
