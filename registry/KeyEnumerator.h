// Reads a key's values or subkeys one at a time with RegEnumValueW or
// RegEnumKeyExW, growing the name and data buffers when the registry answers
// ERROR_MORE_DATA (an item added or grown since the key was asked its sizes)
// and ending on any other answer: a key that fails every index never loops.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// One value as the enumeration read it: name, type and data, read together.
struct ValueView {
    const wchar_t* name = nullptr;
    DWORD nameLength = 0;
    DWORD type = REG_NONE;
    const BYTE* data = nullptr;
    DWORD size = 0;

    std::wstring Name() const { return std::wstring(name, nameLength); }
    // The data of a REG_SZ or REG_EXPAND_SZ value as text, up to its first
    // NUL; nothing for any other type.
    std::optional<std::wstring> Text() const;
};

// The buffers an enumeration reads into; one set may serve enumeration after
// enumeration (never two at once) so that a long walk allocates once.
struct EnumBuffers {
    std::vector<wchar_t> name;
    std::vector<BYTE> data;
};

// What a key tells of itself; MAXDWORD counts when it cannot tell them.
struct KeyFigures {
    DWORD subKeys = MAXDWORD, values = MAXDWORD;
    DWORD longestSubKey = 0, longestValueName = 0, largestData = 0;
};
KeyFigures QueryKeyFigures(HKEY key);

class KeyEnumerator {
public:
    // kValueNames reads only the values' names.
    enum Items { kValues, kValueNames, kSubKeys };
    // The key must stay open while the enumerator is used. The buffers are
    // sized from the key's figures (asked here unless given); a known count
    // spares the registry the last "no more items" question.
    KeyEnumerator(HKEY key, Items items, EnumBuffers& buffers);
    KeyEnumerator(HKEY key, Items items, EnumBuffers& buffers, const KeyFigures& figures);
    KeyEnumerator(const KeyEnumerator&) = delete;
    KeyEnumerator& operator=(const KeyEnumerator&) = delete;

    // Reads the next item; false at the end or on an error.
    bool Next();
    // Next ended on an error, not at the end of the list.
    bool Failed() const { return status != ERROR_NO_MORE_ITEMS; }
    LONG Status() const { return status; }
    // How many items were read.
    DWORD Index() const { return index; }

    const wchar_t* Name() const { return buffers.name.data(); }
    DWORD NameLength() const { return nameLength; }
    // The value just read (its type and data with kValues only).
    ValueView Value() const { return {buffers.name.data(), nameLength, type, buffers.data.data(), size}; }

private:
    HKEY key;
    Items items;
    EnumBuffers& buffers;
    DWORD count;
    DWORD index = 0;
    DWORD nameLength = 0, type = REG_NONE, size = 0;
    LONG status = ERROR_SUCCESS;
};
