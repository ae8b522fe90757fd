#include "base/CaseInsensitiveKey.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

const uint64_t kPrime = 1099511628211ull;

// Printable ASCII: beyond it the locale's case-insensitive comparison may do
// more than fold case (ignorable, expanded or specially weighted characters).
bool IsRegularChar(wchar_t ch) { return ch >= 0x20 && ch < 0x7F; }

uint64_t AddBytes(uint64_t hash, const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

}  // namespace

void CaseInsensitiveKey::Add(std::wstring_view text) {
    // A part after the first starts with a character no regular text has.
    if (!first) hash = (hash ^ 0xFFFFu) * kPrime;
    first = false;
    for (wchar_t ch : text) {
        // A carriage return (a CR LF line end kept in a text) is left out of
        // the hash: the comparison either weighs it as a character of its own
        // or ignores it, and both keep equal texts on one hash.
        if (ch == L'\r') continue;
        if (!IsRegularChar(ch)) regular = false;
        if (ch == L'-' || ch == L'\'') continue;
        if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
        hash = (hash ^ static_cast<uint64_t>(ch)) * kPrime;
    }
}

uint64_t LocaleKeyHash(std::initializer_list<std::wstring_view> texts) {
    const LCID locale = GetThreadLocale();
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    uint64_t hash = 14695981039346656037ull;
    std::vector<unsigned char> key;
    for (std::wstring_view part : texts) {
        const std::wstring text(part);  // NUL-terminated: the key ends where lstrcmpiW stops
        int size = LCMapStringW(locale, flags, text.c_str(), -1, nullptr, 0);
        key.resize(size > 0 ? size : 0);
        if (size > 0) size = LCMapStringW(locale, flags, text.c_str(), -1, reinterpret_cast<LPWSTR>(key.data()), size);
        if (size > 0)
            hash = AddBytes(hash, key.data(), static_cast<size_t>(size));  // each key ends with a zero byte
        else  // no sort key: the text itself, so that at least the same text shares the hash
            hash = AddBytes(AddBytes(hash, reinterpret_cast<const unsigned char*>(text.c_str()),
                                     wcslen(text.c_str()) * sizeof(wchar_t)),
                            reinterpret_cast<const unsigned char*>("\1"), 2);
    }
    return hash;
}
