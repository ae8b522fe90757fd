#include "scan/IgnoreList.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <unordered_set>

#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

const size_t kReadBlock = 1 << 16;
const uint32_t kNoLine = 0xFFFFFFFFu;

wchar_t FoldAscii(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + 32) : ch; }

// The ASCII characters that lstrcmpiW, in this thread's locale, tells apart
// from every other ASCII character but their other letter case and never
// passes over: texts made only of them are equal exactly when they are equal
// once A-Z are folded to a-z. Found by asking lstrcmpiW once per process.
class KeyableCharacters {
public:
    KeyableCharacters() {
        for (wchar_t c = 1; c < 128; ++c) {
            const wchar_t inside[] = {L'x', c, L'y', 0}, atEnd[] = {L'x', c, 0};
            bool keyable = lstrcmpiW(inside, L"xy") != 0 && lstrcmpiW(atEnd, L"x") != 0;
            for (wchar_t d = 1; d < 128 && keyable; ++d) {
                const wchar_t other[] = {L'x', d, L'y', 0};
                keyable = (lstrcmpiW(inside, other) == 0) == (FoldAscii(c) == FoldAscii(d));
            }
            table[c] = keyable;
        }
    }
    bool table[128] = {};
};

const bool* KeyableTable() {
    static const KeyableCharacters keyable;
    return keyable.table;
}

const uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;

bool AnyByteBelow(uint64_t word, unsigned char limit) { return ((word - kOnes * limit) & ~word & kHighBits) != 0; }

bool AsciiOnly(const char* bytes, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        memcpy(&word, bytes + i, 8);
        if (word & kHighBits) return false;
    }
    for (; i < count; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

// The first line feed in [start, end) (end when there is none), and whether
// every byte before it is ASCII; sixteen bytes a step (the msvcrt memchr of
// Wine goes a byte at a time). Reads up to 15 bytes past end: the buffer
// must have them.
const char* NextLineFeed(const char* start, const char* end, bool& ascii) {
    const __m128i feed = _mm_set1_epi8('\n');
    int high = 0;
    for (const char* at = start; at < end; at += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)));
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(block));
        size_t left = static_cast<size_t>(end - at);
        if (left < 16) {
            found &= (1u << left) - 1;
            bits &= (1u << left) - 1;
        }
        if (found) {
            unsigned before = (found & (0u - found)) - 1;  // the bits below the first line feed
            ascii = !(high | (bits & before));
            return at + __builtin_ctz(found);
        }
        high |= bits;
    }
    ascii = !high;
    return end;
}

// A-Z to a-z in eight ASCII bytes at once.
uint64_t FoldWord(uint64_t word) {
    uint64_t upper = (word + kOnes * (0x80 - 'A')) & ~(word + kOnes * (0x80 - 'Z' - 1)) & kHighBits;
    return word | (upper >> 2);
}

bool PlainBytes(const char* bytes, size_t count) {
    const bool* keyable = KeyableTable();
    for (size_t i = 0; i < count; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 128 || !keyable[byte]) return false;
    }
    return true;
}

const uint64_t kMixer = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * kMixer;
    return hash ^ (hash >> 31);
}

// The hash of plain texts (ASCII bytes), the same for texts that are equal
// once A-Z are folded to a-z; eight bytes a step.
class FoldedHash {
public:
    void Add(const char* bytes, size_t count) {
        size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t word;
            memcpy(&word, bytes + i, 8);
            hash = Mix(hash, FoldWord(word));
        }
        uint64_t tail = 0;
        memcpy(&tail, bytes + i, count - i);
        hash = Mix(Mix(hash, FoldWord(tail)), count);
    }
    // Add, when the bytes are all keyable ASCII characters other than NUL
    // (simple: every such character is keyable); false otherwise.
    bool AddIfPlain(const char* bytes, size_t count, bool simple) {
        size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            uint64_t word;
            memcpy(&word, bytes + i, 8);
            if (!PlainWord(word, bytes + i, 8, simple)) return false;
            hash = Mix(hash, FoldWord(word));
        }
        size_t rest = count - i;
        uint64_t tail = kOnes * ' ';  // the bytes past the end pass the test
        memcpy(&tail, bytes + i, rest);
        if (!PlainWord(tail, bytes + i, rest, simple)) return false;
        uint64_t kept = rest ? ~0ull >> (64 - 8 * rest) : 0;
        hash = Mix(Mix(hash, FoldWord(tail & kept)), count);
        return true;
    }
    // Spread the bits: the table's slot is taken from the low ones.
    uint64_t Finish() const {
        uint64_t h = hash;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }

private:
    static bool PlainWord(uint64_t word, const char* bytes, size_t count, bool simple) {
        if ((word & kHighBits) || AnyByteBelow(word, 1)) return false;
        return simple || PlainBytes(bytes, count);
    }

    uint64_t hash = 14695981039346656037ull;
};

// The printable ASCII characters are all keyable in most locales; then a
// printable text needs no look at the table.
bool PrintableAllKeyable() {
    static const bool all = [] {
        for (wchar_t c = 0x20; c < 0x7F; ++c)
            if (!KeyableTable()[c]) return false;
        return true;
    }();
    return all;
}

// Eight bytes at a time while they are printable (and all printable ASCII is
// keyable), each byte by the table otherwise.
bool PlainText(std::string_view text) {
    const bool printableKeyable = PrintableAllKeyable();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        memcpy(&word, text.data() + i, 8);
        bool printable = !(word & kHighBits) && !AnyByteBelow(word, 0x20) && !AnyByteBelow(word ^ (kOnes * 0x7F), 1);
        if (!(printable && printableKeyable) && !PlainBytes(text.data() + i, 8)) return false;
    }
    return PlainBytes(text.data() + i, text.size() - i);
}

bool PlainText(std::wstring_view text) {
    const bool* keyable = KeyableTable();
    for (wchar_t ch : text)
        if (ch >= 128 || !keyable[ch]) return false;
    return true;
}

template <class Char>
using View = std::basic_string_view<Char>;

// An entry's parts, split as ParseIgnoreEntry does.
template <class Char>
struct Parts {
    View<Char> path, name, data;
};

template <class Char>
bool ParseParts(View<Char> line, Parts<Char>& parts) {
    size_t semicolon = line.find(Char(';'));
    if (semicolon == View<Char>::npos || semicolon >= 3) return false;
    View<Char> rest = line.substr(semicolon + 1);
    size_t lastBar = rest.rfind(Char('|'));
    if (lastBar == View<Char>::npos) return false;
    parts.data = rest.substr(lastBar + 1);
    rest = rest.substr(0, lastBar);
    size_t nameBar = rest.rfind(Char('|'));
    if (nameBar == View<Char>::npos) {
        parts.path = View<Char>();
        parts.name = rest;
    } else {
        parts.path = rest.substr(0, nameBar);
        parts.name = rest.substr(nameBar + 1);
    }
    return true;
}

// lstrcmpiW compares up to the first NUL.
std::string_view UpToNul(std::string_view text) {
    const void* nul = memchr(text.data(), 0, text.size());
    return nul ? text.substr(0, static_cast<const char*>(nul) - text.data()) : text;
}

std::wstring_view UpToNul(std::wstring_view text) {
    size_t nul = text.find(L'\0');
    return nul == std::wstring_view::npos ? text : text.substr(0, nul);
}

template <class Char>
Parts<Char> ComparedParts(const Parts<Char>& parts) {
    return Parts<Char>{UpToNul(parts.path), UpToNul(parts.name), UpToNul(parts.data)};
}

template <class Char>
bool PlainParts(const Parts<Char>& parts) {
    return PlainText(parts.path) && PlainText(parts.name) && PlainText(parts.data);
}

// Plain wide text as its ASCII bytes.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }
std::wstring Widen(std::string_view text) { return std::wstring(text.begin(), text.end()); }
std::wstring_view Widen(std::wstring_view text) { return text; }

uint64_t PlainHash(const Parts<char>& parts) {
    FoldedHash hash;
    hash.Add(parts.path.data(), parts.path.size());
    hash.Add(parts.name.data(), parts.name.size());
    hash.Add(parts.data.data(), parts.data.size());
    return hash.Finish();
}

uint64_t PlainHash(const Parts<wchar_t>& parts) {
    std::string path = Narrow(parts.path), name = Narrow(parts.name), data = Narrow(parts.data);
    return PlainHash(Parts<char>{path, name, data});
}

// The last "|" in [first, last), or null; eight bytes a step.
const char* LastBar(const char* first, const char* last) {
    for (; last - first >= 8; last -= 8) {
        uint64_t word;
        memcpy(&word, last - 8, 8);
        uint64_t other = word ^ (kOnes * '|');
        // The high bit of each byte that is a bar (exact for every byte).
        uint64_t bars = ~(((other & ~kHighBits) + ~kHighBits) | other | ~kHighBits);
        if (bars) return last - 8 + (63 - __builtin_clzll(bars)) / 8;
    }
    while (last > first)
        if (*--last == '|') return last;
    return nullptr;
}

// Whether lstrcmpiW can skip or merge none of the characters 1 to 127 (true
// in most locales): then plain bytes need no look at the table.
bool AsciiAllKeyable() {
    static const bool all = [] {
        for (wchar_t c = 1; c < 128; ++c)
            if (!KeyableTable()[c]) return false;
        return true;
    }();
    return all;
}

// A byte line's hash when it is plainly a plain entry: ";" within the first
// three bytes, two bars after it, and in the parts only keyable ASCII bytes
// (no NUL). False when the line needs the general path.
bool QuickPlainHash(std::string_view line, uint64_t& hash) {
    size_t semicolon = 0;
    while (semicolon < 3 && semicolon < line.size() && line[semicolon] != ';') ++semicolon;
    if (semicolon == 3 || semicolon == line.size()) return false;
    const char* first = line.data() + semicolon + 1;
    const char* last = line.data() + line.size();
    const char* dataBar = LastBar(first, last);
    if (!dataBar) return false;
    const char* nameBar = LastBar(first, dataBar);
    if (!nameBar) return false;
    const bool simple = AsciiAllKeyable();
    FoldedHash folded;
    if (!folded.AddIfPlain(first, nameBar - first, simple) ||
        !folded.AddIfPlain(nameBar + 1, dataBar - nameBar - 1, simple) ||
        !folded.AddIfPlain(dataBar + 1, last - dataBar - 1, simple))
        return false;
    hash = folded.Finish();
    return true;
}

template <class Char>
bool SamePlainText(View<Char> a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<wchar_t>(a[i])) != FoldAscii(b[i])) return false;
    return true;
}

template <class Char>
bool SamePlainParts(const Parts<Char>& a, const Parts<wchar_t>& b) {
    return SamePlainText(a.path, b.path) && SamePlainText(a.name, b.name) && SamePlainText(a.data, b.data);
}

// The locale's sort key of the text, as lstrcmpiW compares it; each key ends
// with a zero byte, so keys of several parts can be joined.
void AppendSortKey(std::string& key, std::wstring_view part) {
    std::wstring text(part);
    LCID locale = GetThreadLocale();
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    int size = LCMapStringW(locale, flags, text.c_str(), -1, nullptr, 0);
    if (size > 0) {
        size_t at = key.size();
        key.resize(at + size);
        size = LCMapStringW(locale, flags, text.c_str(), -1, reinterpret_cast<LPWSTR>(&key[at]), size);
        key.resize(at + (size > 0 ? size : 0));
        if (size > 0) return;
    }
    // No sort key: the text itself, so that at least the same text matches.
    key += '\1';
    key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    key += '\0';
}

template <class Char>
std::string SortKeyOf(const Parts<Char>& parts) {
    std::string key;
    AppendSortKey(key, Widen(parts.path));
    AppendSortKey(key, Widen(parts.name));
    AppendSortKey(key, Widen(parts.data));
    return key;
}

std::wstring MultiByteToWide(UINT codePage, DWORD flags, const char* bytes, size_t count) {
    if (count == 0) return std::wstring();
    int n = MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(count), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring text(n, L'\0');
    MultiByteToWideChar(codePage, flags, bytes, static_cast<int>(count), &text[0], n);
    return text;
}

std::wstring MultiByteToWide(UINT codePage, DWORD flags, const std::string& bytes) {
    return MultiByteToWide(codePage, flags, bytes.data(), bytes.size());
}

bool IsAsciiBytes(const std::string& bytes) { return AsciiOnly(bytes.data(), bytes.size()); }

bool OemCodePageKeepsAscii() {
    char bytes[128];
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i);
    wchar_t wide[129] = {};
    if (MultiByteToWideChar(CP_OEMCP, MB_PRECOMPOSED, bytes, 128, wide, 129) != 128) return false;
    for (int i = 0; i < 128; ++i)
        if (wide[i] != static_cast<wchar_t>(i)) return false;
    return true;
}

// The encoding a text file's first bytes announce, and the length of its mark.
TextFileReader::Encoding EncodingOf(const unsigned char* head, size_t got, size_t& skip) {
    skip = 0;
    if (got >= 4 && head[0] == 0xFF && head[1] == 0xFE && head[2] == 0 && head[3] == 0)
        return skip = 4, TextFileReader::kUtf32Le;
    if (got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF)
        return skip = 4, TextFileReader::kUtf32Be;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return skip = 3, TextFileReader::kUtf8;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) return skip = 2, TextFileReader::kUtf16Le;
    if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) return skip = 2, TextFileReader::kUtf16Be;
    return TextFileReader::kOem;
}

}  // namespace

bool ParseIgnoreEntry(std::wstring_view line, IgnoreEntry& entry) {
    Parts<wchar_t> parts;
    if (!ParseParts(line, parts)) return false;
    entry.keyPath = parts.path;
    entry.valueName = parts.name;
    entry.data = parts.data;
    return true;
}

// The lines, an open-addressing table of the entries whose parts are all
// plain (keyed by their case-folded hash), and the sort keys of the others.
// Lines of ASCII bytes stay as read from the file; the others are held as
// wide text. A candidate that is not plain may still equal a plain entry in
// the locale's comparison (ignorable characters, expansions such as "ss"), so
// the sort keys of every entry are made the first time such a candidate is
// asked about.
class IgnoreList::Index {
public:
    void AddLine(std::wstring_view line) {
        lines.push_back(LineSpan{wide.size(), static_cast<uint32_t>(line.size()), true});
        wide += line;
    }
    // The lines of a file read whole (ASCII lines are kept where they are).
    void AddLines(std::unique_ptr<char[]> fileBytes, size_t size, size_t skip, TextFileReader::Encoding encoding);
    // Indexes the lines added.
    void Build();

    size_t Size() const { return lines.size(); }
    std::wstring Line(size_t i) const {
        const LineSpan& span = lines[i];
        if (span.wide) return std::wstring(wide, span.at, span.size);
        return Widen(std::string_view(bytes.get() + span.at, span.size));
    }

    bool Matches(std::wstring_view path, std::wstring_view name, std::wstring_view data) const {
        if (Size() == 0) return false;
        Parts<wchar_t> candidate = ComparedParts(Parts<wchar_t>{path, name, data});
        if (PlainParts(candidate)) {
            if (MatchesPlain(candidate)) return true;
            return !otherKeys.empty() && otherKeys.count(SortKeyOf(candidate)) != 0;
        }
        std::lock_guard<std::mutex> lock(allKeysMutex);
        if (!allKeysMade) {
            for (size_t i = 0; i < Size(); ++i) {
                std::wstring line = Line(i);
                Parts<wchar_t> parts;
                if (ParseParts<wchar_t>(line, parts)) allKeys.insert(SortKeyOf(ComparedParts(parts)));
            }
            allKeysMade = true;
        }
        return allKeys.count(SortKeyOf(candidate)) != 0;
    }

private:
    struct LineSpan {
        uint64_t at;  // in bytes, or in wide
        uint32_t size;
        bool wide;
    };
    // Open addressing: the slot is the hash's low bits, and holds its high bits.
    struct Slot {
        uint32_t hashHigh, line;
    };

    template <class Char>
    bool PlainHashOf(View<Char> line, uint64_t& hash);

    bool MatchesPlain(const Parts<wchar_t>& candidate) const {
        uint64_t hash = PlainHash(candidate);
        size_t mask = table.size() - 1;
        for (size_t slot = hash & mask; table[slot].line != kNoLine; slot = (slot + 1) & mask) {
            if (table[slot].hashHigh != static_cast<uint32_t>(hash >> 32)) continue;
            const LineSpan& span = lines[table[slot].line];
            if (span.wide) {
                Parts<wchar_t> parts;
                ParseParts(std::wstring_view(wide.data() + span.at, span.size), parts);
                if (SamePlainParts(ComparedParts(parts), candidate)) return true;
            } else {
                Parts<char> parts;
                ParseParts(std::string_view(bytes.get() + span.at, span.size), parts);
                if (SamePlainParts(ComparedParts(parts), candidate)) return true;
            }
        }
        return false;
    }

    std::unique_ptr<char[]> bytes;
    std::wstring wide;
    std::vector<LineSpan> lines;
    std::vector<Slot> table;
    std::unordered_set<std::string> otherKeys;
    mutable std::mutex allKeysMutex;
    mutable bool allKeysMade = false;
    mutable std::unordered_set<std::string> allKeys;
};

void IgnoreList::Index::AddLines(std::unique_ptr<char[]> fileBytes, size_t size, size_t skip,
                                 TextFileReader::Encoding encoding) {
    bytes = std::move(fileBytes);
    const char* start = bytes.get() + skip;
    const char* end = bytes.get() + size;
    lines.reserve(size / 64);
    while (start < end) {
        bool ascii;
        const char* feed = NextLineFeed(start, end, ascii);
        if (feed == end) break;  // a last line without a line feed is not taken
        size_t count = feed - start;
        if (ascii) {
            if (count)
                lines.push_back(
                    LineSpan{static_cast<uint64_t>(start - bytes.get()), static_cast<uint32_t>(count), false});
        } else {
            std::wstring line = encoding == TextFileReader::kUtf8
                                    ? MultiByteToWide(CP_UTF8, 0, start, count)
                                    : MultiByteToWide(CP_OEMCP, MB_PRECOMPOSED, start, count);
            if (!line.empty()) AddLine(line);
        }
        start = feed + 1;
    }
}

// The hash of a plain entry; false for a malformed line, and for an entry
// that is not plain, whose sort key is kept instead.
template <class Char>
bool IgnoreList::Index::PlainHashOf(View<Char> line, uint64_t& hash) {
    Parts<Char> parts;
    if (!ParseParts(line, parts)) return false;
    parts = ComparedParts(parts);
    if (!PlainParts(parts)) {
        otherKeys.insert(SortKeyOf(parts));
        return false;
    }
    hash = PlainHash(parts);
    return true;
}

void IgnoreList::Index::Build() {
    size_t slots = 16;
    while (slots < Size() * 2) slots *= 2;
    table.assign(slots, Slot{0, kNoLine});
    const size_t mask = slots - 1;
    auto insert = [&](uint64_t hash, uint32_t line) {
        size_t slot = hash & mask;
        while (table[slot].line != kNoLine) slot = (slot + 1) & mask;
        table[slot] = Slot{static_cast<uint32_t>(hash >> 32), line};
    };
    // Each slot is fetched a few entries before it is filled: a large table
    // is mostly waiting for memory.
    const size_t kAhead = 16;
    uint64_t aheadHash[kAhead];
    uint32_t aheadLine[kAhead];
    size_t hashed = 0;
    for (size_t i = 0; i < Size(); ++i) {
        const LineSpan& span = lines[i];
        uint64_t hash;
        bool plain = span.wide ? PlainHashOf(std::wstring_view(wide.data() + span.at, span.size), hash)
                               : QuickPlainHash(std::string_view(bytes.get() + span.at, span.size), hash) ||
                                     PlainHashOf(std::string_view(bytes.get() + span.at, span.size), hash);
        if (!plain) continue;
        __builtin_prefetch(&table[hash & mask], 1);
        size_t at = hashed++ % kAhead;
        if (hashed > kAhead) insert(aheadHash[at], aheadLine[at]);
        aheadHash[at] = hash;
        aheadLine[at] = static_cast<uint32_t>(i);
    }
    for (size_t n = hashed > kAhead ? hashed - kAhead : 0; n < hashed; ++n)
        insert(aheadHash[n % kAhead], aheadLine[n % kAhead]);
}

IgnoreList::IgnoreList() { Assign({}); }

void IgnoreList::Assign(std::vector<std::wstring> lines) {
    auto made = std::make_shared<Index>();
    for (const std::wstring& line : lines) made->AddLine(line);
    made->Build();
    index = made;
}

namespace {

// The whole file in one read; false when it cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::unique_ptr<char[]>& bytes, size_t& size) {
    HANDLE file = CreateFileW(FileApiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    bool read = GetFileSizeEx(file, &length) && static_cast<uint64_t>(length.QuadPart) < SIZE_MAX;
    if (read) {
        size = static_cast<size_t>(length.QuadPart);
        // With room for the line feed search to read a block past the end.
        bytes.reset(new (std::nothrow) char[size + 16]);
        read = bytes != nullptr;
        if (read) memset(bytes.get() + size, 0, 16);
    }
    for (size_t done = 0; read && done < size;) {
        DWORD got = 0;
        DWORD ask = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        read = ReadFile(file, bytes.get() + done, ask, &got, nullptr) && got > 0;
        done += got;
    }
    CloseHandle(file);
    return read;
}

void ReadIntoIndex(IgnoreList::Index& made, const std::wstring& path) {
    // Files of bytes whose ASCII stays ASCII are taken apart in place; the
    // others line by line.
    std::unique_ptr<char[]> bytes;
    size_t size = 0, skip = 0;
    if (ReadWholeFile(path, bytes, size)) {
        auto encoding = EncodingOf(reinterpret_cast<const unsigned char*>(bytes.get()), size, skip);
        if (encoding == TextFileReader::kUtf8 || (encoding == TextFileReader::kOem && OemCodePageKeepsAscii())) {
            made.AddLines(std::move(bytes), size, skip, encoding);
        } else {
            bytes.reset();
            TextFileReader reader;
            std::wstring line;
            if (reader.Open(path)) {
                while (reader.ReadLine(line))
                    if (!line.empty()) made.AddLine(line);
            }
        }
    }
    made.Build();
}

}  // namespace

void IgnoreList::LoadFile(const std::wstring& path) {
    auto made = std::make_shared<Index>();
    ReadIntoIndex(*made, path);
    index = made;
}

size_t IgnoreList::Size() const { return index->Size(); }

std::wstring IgnoreList::Line(size_t i) const { return index->Line(i); }

std::vector<std::wstring> IgnoreList::Lines() const {
    std::vector<std::wstring> lines;
    lines.reserve(Size());
    for (size_t i = 0; i < Size(); ++i) lines.emplace_back(Line(i));
    return lines;
}

bool IgnoreList::Matches(const std::wstring& fullPath, const std::wstring& valueName, const std::wstring& data) const {
    std::wstring_view name = valueName.empty() ? std::wstring_view(L"{Default}") : std::wstring_view(valueName);
    std::wstring_view value = data == L"ERR" ? std::wstring_view() : std::wstring_view(data);
    return index->Matches(fullPath, name, value);
}

bool operator==(const IgnoreList& list, const std::vector<std::wstring>& lines) {
    if (list.Size() != lines.size()) return false;
    for (size_t i = 0; i < lines.size(); ++i)
        if (list.Line(i) != lines[i]) return false;
    return true;
}

bool IsIgnored(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& data) {
    const IgnoreList& list = App().ignoreList;
    if (list.empty()) return false;
    return list.Matches(root ? RootKeyName(root) + L"\\" + keyPath : keyPath, valueName, data);
}

// Read before the scan starts, on the caller's thread: a list of a million
// entries costs a fraction of a second, and a loading thread racing the
// scan's first lookups was not worth its waits.
void LoadIgnoreList(const std::wstring& programFolder) { App().ignoreList.LoadFile(programFolder + L"IgnoreList.dat"); }

bool TextFileReader::Open(const std::wstring& path) {
    Close();
    file = _wfopen(FileApiPath(path).c_str(), L"rb");
    if (!file) return false;
    buffer.resize(kReadBlock);
    position = filled = 0;
    oemIsAscii = OemCodePageKeepsAscii();
    Fill();
    size_t skip = 0;
    encoding = EncodingOf(reinterpret_cast<const unsigned char*>(buffer.data()), filled, skip);
    position = skip;
    return true;
}

void TextFileReader::Close() {
    if (file) fclose(file);
    file = nullptr;
    position = filled = 0;
}

// Keeps whatever is left unread and appends up to a block behind it.
bool TextFileReader::Fill() {
    if (!file) return false;
    if (position > 0) {
        memmove(buffer.data(), buffer.data() + position, filled - position);
        filled -= position;
        position = 0;
    }
    if (buffer.size() < filled + kReadBlock) buffer.resize(filled + kReadBlock);
    size_t got = fread(buffer.data() + filled, 1, kReadBlock, file);
    filled += got;
    return got > 0;
}

bool TextFileReader::ReadBytes(unsigned char* out, size_t count) {
    while (filled - position < count)
        if (!Fill()) {
            position = filled;  // a partial unit at the end is dropped
            return false;
        }
    memcpy(out, buffer.data() + position, count);
    position += count;
    return true;
}

bool TextFileReader::ReadByteLine(std::string& bytes) {
    bytes.clear();
    for (;;) {
        const char* start = buffer.data() + position;
        const char* feed = static_cast<const char*>(memchr(start, '\n', filled - position));
        if (feed) {
            bytes.append(start, feed);
            position += feed - start + 1;
            return true;
        }
        bytes.append(start, filled - position);
        position = filled;
        if (!Fill()) return false;
    }
}

void TextFileReader::ToWide(const std::string& bytes, std::wstring& line) const {
    // Both code pages give ASCII bytes back as the same characters.
    if ((encoding == kUtf8 || oemIsAscii) && IsAsciiBytes(bytes)) {
        line.assign(bytes.begin(), bytes.end());
        return;
    }
    line = encoding == kUtf8 ? MultiByteToWide(CP_UTF8, 0, bytes) : MultiByteToWide(CP_OEMCP, MB_PRECOMPOSED, bytes);
}

bool TextFileReader::ReadLine(std::wstring& line) {
    line.clear();
    if (!file) return false;
    switch (encoding) {
        case kOem:
        case kUtf8: {
            bool ended = ReadByteLine(lineBytes);
            ToWide(lineBytes, line);
            return ended;
        }
        case kUtf16Le:
        case kUtf16Be: {
            bool bigEndian = encoding == kUtf16Be;
            unsigned char unit[2];
            bool ended = false;
            while (ReadBytes(unit, 2)) {
                wchar_t ch = bigEndian ? static_cast<wchar_t>((unit[0] << 8) | unit[1])
                                       : static_cast<wchar_t>(unit[0] | (unit[1] << 8));
                if (ch == L'\n') {
                    ended = true;
                    break;
                }
                line.push_back(ch);
            }
            // Big-endian lines lose the unit before the line feed (normally the carriage return).
            if (bigEndian && !line.empty()) line.pop_back();
            return ended;
        }
        default:
            return false;  // UTF-32 files yield no lines
    }
}
