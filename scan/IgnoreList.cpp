#include "scan/IgnoreList.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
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

const uint64_t kFnvOffset = 14695981039346656037ull, kFnvPrime = 1099511628211ull;

// The three parts of an entry or a candidate as lstrcmpiW compares them (up
// to the first NUL); plain when made only of keyable characters, and then
// known by the hash of their folded text.
struct ComparedParts {
    std::wstring_view path, name, data;
    bool plain = true;
    uint64_t hash = kFnvOffset;

    ComparedParts() {}
    ComparedParts(std::wstring_view fullPath, std::wstring_view valueName, std::wstring_view dataText) {
        Set(fullPath, valueName, dataText);
    }
    void Set(std::wstring_view fullPath, std::wstring_view valueName, std::wstring_view dataText) {
        const bool* keyable = KeyableTable();
        plain = true;
        hash = kFnvOffset;
        path = Take(fullPath, keyable);
        name = Take(valueName, keyable);
        data = Take(dataText, keyable);
        // Spread the bits: the table's slot is taken from the low ones.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        hash *= 0xc4ceb9fe1a85ec53ull;
        hash ^= hash >> 33;
    }

private:
    std::wstring_view Take(std::wstring_view part, const bool* keyable) {
        size_t i = 0;
        for (; i < part.size() && part[i]; ++i) {
            wchar_t ch = part[i];
            if (ch >= 128 || !keyable[ch]) plain = false;
            hash = (hash ^ FoldAscii(ch)) * kFnvPrime;
        }
        hash = (hash ^ 0x10000) * kFnvPrime;  // no character has this value
        return part.substr(0, i);
    }
};

bool SamePlainText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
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

std::string SortKeyOf(std::wstring_view path, std::wstring_view name, std::wstring_view data) {
    std::string key;
    AppendSortKey(key, path);
    AppendSortKey(key, name);
    AppendSortKey(key, data);
    return key;
}

bool ComparedPartsOf(std::wstring_view line, ComparedParts& parts) {
    IgnoreEntry entry;
    if (!ParseIgnoreEntry(line, entry)) return false;
    parts.Set(entry.keyPath, entry.valueName, entry.data);
    return true;
}

std::wstring MultiByteToWide(UINT codePage, DWORD flags, const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring text(n, L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

bool IsAsciiBytes(const std::string& bytes) {
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    return true;
}

bool OemCodePageKeepsAscii() {
    char bytes[128];
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i);
    wchar_t wide[129] = {};
    if (MultiByteToWideChar(CP_OEMCP, MB_PRECOMPOSED, bytes, 128, wide, 129) != 128) return false;
    for (int i = 0; i < 128; ++i)
        if (wide[i] != static_cast<wchar_t>(i)) return false;
    return true;
}

}  // namespace

bool ParseIgnoreEntry(std::wstring_view line, IgnoreEntry& entry) {
    size_t semicolon = line.find(L';');
    if (semicolon == std::wstring_view::npos || semicolon >= 3) return false;
    std::wstring_view rest = line.substr(semicolon + 1);
    size_t lastBar = rest.rfind(L'|');
    if (lastBar == std::wstring_view::npos) return false;
    entry.data = rest.substr(lastBar + 1);
    rest = rest.substr(0, lastBar);
    size_t nameBar = rest.rfind(L'|');
    if (nameBar == std::wstring_view::npos) {
        entry.keyPath = std::wstring_view();
        entry.valueName = rest;
    } else {
        entry.keyPath = rest.substr(0, nameBar);
        entry.valueName = rest.substr(nameBar + 1);
    }
    return true;
}

// The lines in one block of text, an open-addressing table of the entries
// whose parts are all printable ASCII (keyed by their case-folded hash), and
// the sort keys of the others. A candidate outside printable ASCII may still
// equal a plain entry in the locale's comparison (ignorable characters,
// expansions such as "ss"), so the sort keys of every entry are made the
// first time such a candidate is asked about.
class IgnoreList::Index {
public:
    // An index that another thread is still filling: every use waits for it.
    void SetPending() { ready = false; }
    void SetReady() {
        std::lock_guard<std::mutex> lock(readyMutex);
        ready = true;
        readyChanged.notify_all();
    }
    void WaitReady() const {
        if (ready) return;
        std::unique_lock<std::mutex> lock(readyMutex);
        readyChanged.wait(lock, [this] { return ready.load(); });
    }

    void Reserve(size_t characters) { text.reserve(characters); }
    void AddLine(std::wstring_view line) {
        starts.push_back(text.size());
        text += line;
    }
    // Adds the reader's next line when it is not empty and ended by a line
    // feed; false at the end of the file.
    bool AddLineFrom(TextFileReader& reader) {
        size_t start = text.size();
        if (!reader.AppendLine(text)) {
            text.resize(start);
            return false;
        }
        if (text.size() > start) starts.push_back(start);
        return true;
    }
    // Indexes the lines added.
    void Build() {
        starts.push_back(text.size());
        size_t slots = 16;
        while (slots < Size() * 2) slots *= 2;
        table.assign(slots, Slot{0, kNoLine});
        // The hashes first, then the slots, each fetched a few entries ahead:
        // a large table is mostly waiting for memory.
        std::vector<uint64_t> hashes(Size());
        std::vector<bool> plain(Size());
        for (size_t i = 0; i < Size(); ++i) {
            ComparedParts parts;
            if (!ComparedPartsOf(Line(i), parts)) continue;
            plain[i] = parts.plain;
            hashes[i] = parts.hash;
            if (!parts.plain) otherKeys.insert(SortKeyOf(parts.path, parts.name, parts.data));
        }
        const size_t kAhead = 16;
        for (size_t i = 0; i < Size(); ++i) {
            if (i + kAhead < Size()) __builtin_prefetch(&table[hashes[i + kAhead] & (slots - 1)], 1);
            if (!plain[i]) continue;
            size_t slot = hashes[i] & (slots - 1);
            while (table[slot].line != kNoLine) slot = (slot + 1) & (slots - 1);
            table[slot] = Slot{static_cast<uint32_t>(hashes[i] >> 32), static_cast<uint32_t>(i)};
        }
    }

    size_t Size() const { return starts.empty() ? 0 : starts.size() - 1; }
    std::wstring_view Line(size_t i) const {
        return std::wstring_view(text.data() + starts[i], starts[i + 1] - starts[i]);
    }

    bool Matches(std::wstring_view path, std::wstring_view name, std::wstring_view data) const {
        if (Size() == 0) return false;
        ComparedParts candidate(path, name, data);
        if (candidate.plain) {
            if (MatchesPlain(candidate)) return true;
            return !otherKeys.empty() &&
                   otherKeys.count(SortKeyOf(candidate.path, candidate.name, candidate.data)) != 0;
        }
        std::lock_guard<std::mutex> lock(allKeysMutex);
        if (!allKeysMade) {
            for (size_t i = 0; i < Size(); ++i) {
                ComparedParts parts;
                if (ComparedPartsOf(Line(i), parts)) allKeys.insert(SortKeyOf(parts.path, parts.name, parts.data));
            }
            allKeysMade = true;
        }
        return allKeys.count(SortKeyOf(candidate.path, candidate.name, candidate.data)) != 0;
    }

private:
    bool MatchesPlain(const ComparedParts& candidate) const {
        size_t mask = table.size() - 1;
        for (size_t slot = candidate.hash & mask; table[slot].line != kNoLine; slot = (slot + 1) & mask) {
            if (table[slot].hashHigh != static_cast<uint32_t>(candidate.hash >> 32)) continue;
            ComparedParts parts;
            ComparedPartsOf(Line(table[slot].line), parts);
            if (SamePlainText(parts.path, candidate.path) && SamePlainText(parts.name, candidate.name) &&
                SamePlainText(parts.data, candidate.data))
                return true;
        }
        return false;
    }

    std::atomic<bool> ready{true};
    mutable std::mutex readyMutex;
    mutable std::condition_variable readyChanged;
    std::wstring text;
    std::vector<size_t> starts;
    // Open addressing: the slot is the hash's low bits, and holds its high bits.
    struct Slot {
        uint32_t hashHigh, line;
    };
    std::vector<Slot> table;
    std::unordered_set<std::string> otherKeys;
    mutable std::mutex allKeysMutex;
    mutable bool allKeysMade = false;
    mutable std::unordered_set<std::string> allKeys;
};

IgnoreList::IgnoreList() { Assign({}); }

void IgnoreList::Assign(std::vector<std::wstring> lines) {
    auto made = std::make_shared<Index>();
    size_t total = 0;
    for (const std::wstring& line : lines) total += line.size();
    made->Reserve(total);
    for (const std::wstring& line : lines) made->AddLine(line);
    made->Build();
    index = made;
}

namespace {

void ReadIntoIndex(IgnoreList::Index& made, const std::wstring& path) {
    TextFileReader reader;
    if (FileExists(path) && reader.Open(path)) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0)
            made.Reserve(data.nFileSizeLow);  // at most one character a byte
        while (made.AddLineFrom(reader)) {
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

void IgnoreList::StartLoadingFile(const std::wstring& path) {
    auto made = std::make_shared<Index>();
    made->SetPending();
    try {
        std::thread([made, path] {
            ReadIntoIndex(*made, path);
            made->SetReady();
        }).detach();
    } catch (const std::system_error&) {
        ReadIntoIndex(*made, path);  // no thread to spare: read it now
        made->SetReady();
    }
    index = made;
}

size_t IgnoreList::Size() const {
    index->WaitReady();
    return index->Size();
}

std::wstring_view IgnoreList::Line(size_t i) const {
    index->WaitReady();
    return index->Line(i);
}

std::vector<std::wstring> IgnoreList::Lines() const {
    std::vector<std::wstring> lines;
    lines.reserve(Size());
    for (size_t i = 0; i < Size(); ++i) lines.emplace_back(Line(i));
    return lines;
}

bool IgnoreList::Matches(const std::wstring& fullPath, const std::wstring& valueName, const std::wstring& data) const {
    std::wstring_view name = valueName.empty() ? std::wstring_view(L"{Default}") : std::wstring_view(valueName);
    std::wstring_view value = data == L"ERR" ? std::wstring_view() : std::wstring_view(data);
    index->WaitReady();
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

void LoadIgnoreList(const std::wstring& programFolder) {
    App().ignoreList.StartLoadingFile(programFolder + L"IgnoreList.dat");
}

bool TextFileReader::Open(const std::wstring& path) {
    Close();
    file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    buffer.resize(kReadBlock);
    position = filled = 0;
    oemIsAscii = OemCodePageKeepsAscii();
    Fill();
    const unsigned char* head = reinterpret_cast<const unsigned char*>(buffer.data());
    size_t got = filled;
    size_t skip = 0;
    encoding = kOem;
    if (got >= 4 && head[0] == 0xFF && head[1] == 0xFE && head[2] == 0 && head[3] == 0) {
        encoding = kUtf32Le, skip = 4;
    } else if (got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF) {
        encoding = kUtf32Be, skip = 4;
    } else if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        encoding = kUtf8, skip = 3;
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        encoding = kUtf16Le, skip = 2;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        encoding = kUtf16Be, skip = 2;
    }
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

bool TextFileReader::AppendLine(std::wstring& text) {
    bool bytes = encoding == kOem || encoding == kUtf8;
    if (file && bytes && (encoding == kUtf8 || oemIsAscii)) {
        // A line of ASCII bytes that is whole in the buffer goes straight in.
        const char* start = buffer.data() + position;
        const char* feed = static_cast<const char*>(memchr(start, '\n', filled - position));
        if (feed) {
            size_t at = text.size(), count = feed - start;
            text.resize(at + count);
            wchar_t* out = &text[at];
            size_t i = 0;
            for (; i < count && static_cast<unsigned char>(start[i]) < 0x80; ++i)
                out[i] = static_cast<unsigned char>(start[i]);
            if (i == count) {
                position += count + 1;
                return true;
            }
            text.resize(at);
        }
    }
    std::wstring line;
    bool ended = ReadLine(line);
    text += line;
    return ended;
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
