#include "scan/IgnoreList.h"

#include <algorithm>
#include <mutex>

#include "base/CaseInsensitiveKey.h"
#include "registry/NtRegistry.h"
#include "scan/ScanResult.h"

namespace {

// lstrcmpiW compares up to the first NUL.
std::wstring_view UpToNul(std::wstring_view text) { return text.substr(0, text.find(L'\0')); }

// The parts that matching compares.
struct Compared {
    std::wstring_view path, name, data;
};

Compared ComparedParts(const IgnoreEntry& entry) {
    return Compared{UpToNul(entry.keyPath), UpToNul(entry.valueName), UpToNul(entry.data)};
}

CaseInsensitiveKey FoldedKey(const Compared& parts) {
    CaseInsensitiveKey key;
    key.Add(parts.path);
    key.Add(parts.name);
    key.Add(parts.data);
    return key;
}

uint64_t LocaleKey(const Compared& parts) { return LocaleKeyHash({parts.path, parts.name, parts.data}); }

bool SameText(std::wstring_view a, std::wstring_view b) {
    return lstrcmpiW(std::wstring(a).c_str(), std::wstring(b).c_str()) == 0;
}

// A hash and the line of the entry that has it, sorted by hash.
struct Keyed {
    uint64_t hash;
    uint32_t line;
    bool operator<(const Keyed& other) const { return hash != other.hash ? hash < other.hash : line < other.line; }
};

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
    entry.keyPath = nameBar == std::wstring_view::npos ? std::wstring_view() : rest.substr(0, nameBar);
    entry.valueName = nameBar == std::wstring_view::npos ? rest : rest.substr(nameBar + 1);
    return true;
}

// The lines, and two indexes of hashes that narrow the entries a candidate
// is compared with: the case-folded key of the regular entries (printable
// ASCII only), and the locale's sort key of the others. A candidate that is
// not regular may still equal a regular entry (ignorable characters,
// expansions such as "ss"): the first such candidate adds the sort keys of
// the regular entries too.
class IgnoreList::Index {
public:
    // The lines end to end in one text, each given by its span.
    Index(std::wstring joined, std::vector<TextLineSpan> spans) : text(std::move(joined)), spans(std::move(spans)) {
        folded.reserve(this->spans.size());
        for (size_t i = 0; i < this->spans.size(); ++i) {
            IgnoreEntry entry;
            if (!ParseIgnoreEntry(Line(i), entry)) continue;  // can never match
            const Compared parts = ComparedParts(entry);
            CaseInsensitiveKey key = FoldedKey(parts);
            if (key.Regular())
                folded.push_back({key.Hash(), static_cast<uint32_t>(i)});
            else
                byLocale.push_back({LocaleKey(parts), static_cast<uint32_t>(i)});
        }
        std::sort(folded.begin(), folded.end());
        std::sort(byLocale.begin(), byLocale.end());
        anyIrregular = !byLocale.empty();
    }

    static std::shared_ptr<const Index> FromLines(const std::vector<std::wstring>& lines) {
        std::wstring joined;
        std::vector<TextLineSpan> spans;
        spans.reserve(lines.size());
        for (const std::wstring& line : lines) {
            spans.push_back({joined.size(), line.size()});
            joined += line;
        }
        return std::make_shared<Index>(std::move(joined), std::move(spans));
    }

    size_t Size() const { return spans.size(); }
    std::wstring_view Line(size_t i) const { return std::wstring_view(text).substr(spans[i].start, spans[i].length); }

    bool Matches(const Compared& candidate) const {
        if (spans.empty()) return false;
        CaseInsensitiveKey key = FoldedKey(candidate);
        if (key.Regular() && AnyEqual(folded, key.Hash(), candidate)) return true;
        if (key.Regular() && !anyIrregular) return false;
        std::lock_guard<std::mutex> lock(localeMutex);
        if (!key.Regular() && !regularByLocale) {
            for (const Keyed& entry : folded) {
                IgnoreEntry parsed;
                ParseIgnoreEntry(Line(entry.line), parsed);
                byLocale.push_back({LocaleKey(ComparedParts(parsed)), entry.line});
            }
            std::sort(byLocale.begin(), byLocale.end());
            regularByLocale = true;
        }
        return AnyEqual(byLocale, LocaleKey(candidate), candidate);
    }

private:
    // An entry of that hash in the index equals the candidate, part by part.
    bool AnyEqual(const std::vector<Keyed>& index, uint64_t hash, const Compared& candidate) const {
        for (auto it = std::lower_bound(index.begin(), index.end(), Keyed{hash, 0});
             it != index.end() && it->hash == hash; ++it) {
            IgnoreEntry entry;
            ParseIgnoreEntry(Line(it->line), entry);
            const Compared parts = ComparedParts(entry);
            if (SameText(parts.path, candidate.path) && SameText(parts.name, candidate.name) &&
                SameText(parts.data, candidate.data))
                return true;
        }
        return false;
    }

    std::wstring text;
    std::vector<TextLineSpan> spans;
    std::vector<Keyed> folded;
    bool anyIrregular = false;
    mutable std::mutex localeMutex;
    mutable std::vector<Keyed> byLocale;
    mutable bool regularByLocale = false;
};

IgnoreList::IgnoreList() { Assign({}); }

void IgnoreList::Assign(std::vector<std::wstring> lines) { index = Index::FromLines(lines); }

void IgnoreList::LoadFile(const std::wstring& path) {
    // One read and one pass: the lines stay end to end in the file's text.
    std::wstring text;
    std::vector<TextLineSpan> lines;
    if (!ReadTextFileLines(path, text, lines)) lines.clear();
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const TextLineSpan& line) { return line.length == 0; }),
                lines.end());
    index = std::make_shared<Index>(std::move(text), std::move(lines));
}

size_t IgnoreList::Size() const { return index->Size(); }

std::wstring IgnoreList::Line(size_t i) const { return std::wstring(index->Line(i)); }

std::vector<std::wstring> IgnoreList::Lines() const {
    std::vector<std::wstring> lines;
    lines.reserve(Size());
    for (size_t i = 0; i < Size(); ++i) lines.emplace_back(Line(i));
    return lines;
}

bool IgnoreList::Matches(const std::wstring& fullPath, const std::wstring& valueName, const std::wstring& data) const {
    std::wstring_view name = valueName.empty() ? std::wstring_view(L"{Default}") : std::wstring_view(valueName);
    std::wstring_view value = data == L"ERR" ? std::wstring_view() : std::wstring_view(data);
    return index->Matches(Compared{UpToNul(fullPath), UpToNul(name), UpToNul(value)});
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

// Read before the scan starts, on the caller's thread: a list of ten thousand
// entries costs a few milliseconds, and a loading thread racing the scan's
// first lookups was not worth its waits.
void LoadIgnoreList(const std::wstring& dataFolder) { App().ignoreList.LoadFile(dataFolder + L"IgnoreList.dat"); }
