// A hash that texts equal as lstrcmpiW compares them share, for lists that
// narrow their candidates by it and let lstrcmpiW decide each one.
//
//   CaseInsensitiveKey key;
//   key.Add(name);
//   if (key.Regular()) index.push_back({key.Hash(), position}); else others.push_back(position);
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

// The key of one text, or of several in turn (a list of parts). Regular while
// every character is printable ASCII (or a carriage return, left out): then texts that lstrcmpiW finds equal
// share the hash (case folded; hyphens and apostrophes, which the comparison
// weighs specially, left out). Texts with other characters may compare equal
// to texts that differ from them by more than case, so a hash of their
// characters says nothing: use LocaleKeyHash for them.
class CaseInsensitiveKey {
public:
    void Add(std::wstring_view text);
    uint64_t Hash() const { return hash; }
    bool Regular() const { return regular; }

private:
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    bool regular = true;
    bool first = true;
};

// The hash of the texts' sort keys in this thread's locale, ignoring case, as
// lstrcmpiW compares (each text up to a NUL): texts of any characters that
// compare equal, part by part, share it. Costs a call into the locale a text.
uint64_t LocaleKeyHash(std::initializer_list<std::wstring_view> texts);
