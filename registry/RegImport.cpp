// The import: decodes an export file and applies the parsed lines to the registry.
#include <windows.h>
// After windows.h.
#include <shlwapi.h>

#include <cstdio>

#include "base/FilePath.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "registry/RegParser.h"

namespace {

const DWORD kReadBlock = 65536;

// Fills a buffer with the next bytes; false on a read error, got 0 at the end.
typedef std::function<bool(BYTE* into, DWORD room, DWORD& got)> ByteReader;

// UTF-16 after a byte-order mark, otherwise the thread's ANSI code page.
class FileTextSource : public IRegTextSource {
public:
    explicit FileTextSource(const ByteReader& reader) : reader(reader), bytes(kReadBlock + 8) {}

    size_t Read(char16_t* units, size_t capacity) override {
        if (!started) {
            started = true;
            Fill();
            if (held >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
                wide = true;
                Consume(2);
            }
        }
        for (;;) {
            size_t produced = wide ? TakeWide(units, capacity) : TakeAnsi(units, capacity);
            if (produced || ended) return produced;
            Fill();
        }
    }

private:
    void Fill() {
        if (ended) return;
        DWORD got = 0;
        if (!reader(bytes.data() + held, kReadBlock, got)) {
            ended = failed = true;
        } else if (got == 0) {
            ended = true;
        } else {
            held += got;
        }
    }

public:
    bool Failed() const { return failed; }

private:
    void Consume(size_t count) {
        std::copy(bytes.begin() + count, bytes.begin() + held, bytes.begin());
        held -= count;
    }
    size_t TakeWide(char16_t* units, size_t capacity) {
        size_t count = held / 2 < capacity ? held / 2 : capacity;
        for (size_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        Consume(count * 2);
        return count;
    }
    // A character split at the end of a block waits for the next block.
    size_t CompleteAnsiBytes() {
        UINT codePage = CP_THREAD_ACP;
        CPINFO info;
        if (!GetCPInfo(codePage, &info) || ended) return held;
        size_t i = 0;
        if (info.MaxCharSize == 2) {
            while (i < held) {
                if (IsDBCSLeadByteEx(GetACP(), bytes[i])) {
                    if (i + 1 >= held) break;
                    i += 2;
                } else {
                    ++i;
                }
            }
            return i;
        }
        if (info.MaxCharSize > 2) {  // UTF-8: keep back an unfinished sequence
            size_t back = 0;
            while (back < 4 && back < held && (bytes[held - 1 - back] & 0xC0) == 0x80) ++back;
            if (back < held) {
                BYTE lead = bytes[held - 1 - back];
                size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                if (need > back + 1) return held - 1 - back;
            }
        }
        return held;
    }
    size_t TakeAnsi(char16_t* units, size_t capacity) {
        size_t take = CompleteAnsiBytes();
        if (take > capacity) take = capacity;
        if (take == 0) {
            if (ended && held) take = held;  // a lone broken tail at the very end
            if (take == 0) return 0;
        }
        int count =
            MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(take),
                                reinterpret_cast<wchar_t*>(units), static_cast<int>(capacity));
        Consume(take);
        return count > 0 ? count : 0;
    }

    ByteReader reader;
    std::vector<BYTE> bytes;
    size_t held = 0;
    bool started = false, wide = false, ended = false, failed = false;
};

std::wstring Wide(const RegText& text) { return std::wstring(text.begin(), text.end()); }

bool SamePathNoCase(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

class RegistrySink : public IRegImportSink {
public:
    RegistrySink(RegImportReport& report, const std::function<void()>& keyReached,
                 const std::vector<std::wstring>& linkKeys)
        : report(report), keyReached(keyReached), linkKeys(linkKeys) {}
    ~RegistrySink() override { CloseKey(); }
    void Begin(RegFormat fileFormat) override { format = fileFormat; }
    bool OpenKey(const RegText& path) override {
        if (keyReached) keyReached();
        CloseKey();
        std::wstring text = Wide(path);
        underVolatile = false;
        currentPath = text;
        // Only a key the backup recorded as a link may be one; any other
        // link on the way stops the key, so that nothing is written through it.
        linkRecorded = false;
        for (const std::wstring& link : linkKeys) linkRecorded = linkRecorded || SamePathNoCase(link, text);
        std::wstring full = text;
        KeyWalk walk = CNtRegistry::CreateKeyByPath(*current.Receive(), full, linkRecorded ? kAcceptLink : kRefuseLink);
        bool opened = walk.result == kKeyWalkDone && current;
        if (walk.result == kKeyWalkLink) {
            report.keysBehindLinks.push_back(full);
            report.linksInTheWay.push_back(full.substr(0, walk.linkEnd));
        } else if (walk.result == kKeyWalkTooLong) {
            report.keysTooLong.push_back(full);
        }
        if (!opened && walk.result == kKeyWalkFailed && walk.status == ERROR_CHILD_MUST_BE_VOLATILE) {
            // Its values are counted with it, not as lost with a key that failed.
            report.keysUnderVolatile.push_back(text);
            underVolatile = true;
            return true;
        }
        ++(opened ? report.keysWritten : report.keysFailed);
        return opened;
    }
    void CloseKey() override { current.Reset(); }
    void DeleteKey(const RegText& path) override {
        std::wstring text = Wide(path);
        HKEY none;
        if (CNtRegistry::OpenKeyByPath(none, text, CNtRegistry::kDeleteKey) == 0) ++report.deletionsApplied;
    }
    void SetValue(const RegText& name, uint32_t type, const RegBytes& data) override {
        if (underVolatile) ++report.valuesUnderVolatile;
        if (!current) return;
        std::wstring wideName = Wide(name);
        // A link is made again only where the backup recorded one; anywhere
        // else the value is plain data of a plain key.
        if (linkRecorded && type == REG_LINK && lstrcmpiW(wideName.c_str(), L"SymbolicLinkValue") == 0 &&
            !BecomeLink()) {
            Count(ERROR_CANTWRITE);
            return;
        }
        const BYTE* bytes = data.empty() ? nullptr : data.data();
        DWORD size = static_cast<DWORD>(data.size());
        // The registry counts a NUL that follows string data as part of it
        // when the data itself does not end in one: offer none.
        RegBytes padded;
        bool stringType = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
        if (stringType && !data.empty() && !(size % 2 == 0 && data[size - 1] == 0 && data[size - 2] == 0)) {
            padded.reserve(size + 2);
            padded.assign(data.begin(), data.end());
            padded.insert(padded.end(), 2, 0xFF);
            bytes = padded.data();
        }
        if (format == kRegFormat4 && (type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            // REGEDIT4 files hold these as ANSI text; the registry converts it.
            int length = WideCharToMultiByte(CP_ACP, 0, wideName.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string ansiName(length > 0 ? length : 1, '\0');
            WideCharToMultiByte(CP_ACP, 0, wideName.c_str(), -1, &ansiName[0], length, nullptr, nullptr);
            Count(RegSetValueExA(current.Get(), ansiName.c_str(), 0, type, bytes, size));
            return;
        }
        Count(RegSetValueExW(current.Get(), wideName.c_str(), 0, type, bytes, size));
    }
    void DeleteValue(const RegText& name) override {
        if (current && RegDeleteValueW(current.Get(), Wide(name).c_str()) == ERROR_SUCCESS) ++report.deletionsApplied;
    }
    void SetClassDefault(const RegText& path, const RegText& text) override {
        OwnedKey key;
        if (CreateKeyNoFollow(HKEY_CLASSES_ROOT, Wide(path), MAXIMUM_ALLOWED, *key.Receive()).result != kKeyWalkDone) {
            ++report.keysFailed;
            return;
        }
        ++report.keysWritten;
        RegBytes data = RegTextBytes(text, true);
        Count(RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())));
    }

private:
    void Count(LONG status) { ++(status == ERROR_SUCCESS ? report.valuesWritten : report.valuesFailed); }

    // A key the backup recorded as a registry link: the empty key made for it
    // is made that link again. A key that holds anything already is not
    // replaced, and gets no link value either.
    bool BecomeLink() {
        if (IsLinkKey(current.Get())) return true;
        DWORD subKeys = 1, values = 1;
        if (RegQueryInfoKeyW(current.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            subKeys || values || DeleteOpenKey(current.Get()) != ERROR_SUCCESS)
            return false;
        CloseKey();
        std::wstring path = currentPath;
        return CNtRegistry::OpenKeyByPath(*current.Receive(), path, CNtRegistry::kCreateLink) == 0 && current;
    }

    RegImportReport& report;
    const std::function<void()>& keyReached;
    const std::vector<std::wstring>& linkKeys;
    bool linkRecorded = false;  // the open key is one the backup took as a link
    OwnedKey current;
    std::wstring currentPath;
    bool underVolatile = false;  // the open key could not be made below a volatile key
    RegFormat format = kRegFormatNone;
};

void ReportOpenFailure(DWORD error) {
    wchar_t line[80];
    wsprintfW(line, L"REGEDIT:  CreateFile failed, GetLastError() = %d\n", static_cast<int>(error));
    OutputDebugStringW(line);
}

// The file the import reads: an absolute path as given, a relative one
// looked up as the system's file search does it. Empty when not found.
std::wstring LocateImportFile(const std::wstring& path) {
    if (!PathIsRelativeW(path.c_str())) return FullPathOf(path);
    std::vector<wchar_t> found(MAX_PATH);
    for (;;) {
        DWORD length =
            SearchPathW(nullptr, path.c_str(), nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0) return std::wstring();
        if (length < found.size()) return std::wstring(found.data(), length);
        found.resize(length + 1);
    }
}

void RunImport(FileTextSource& source, RegImportReport& report, bool applyDeletions,
               const std::vector<std::wstring>& linkKeys, const std::function<void()>& keyCall) {
    RegistrySink sink(report, keyCall, linkKeys);
    RegParser parser(source, sink, applyDeletions);
    report.format = parser.Run();
    const RegParseCounts& counts = parser.Counts();
    report.readFailed = source.Failed();
    report.skippedLines = counts.skippedLines;
    report.firstSkippedLine = counts.firstSkippedLine;
    report.valuesWithoutKey = counts.valuesWithoutKey;
    report.refusedDeletions = counts.refusedDeletions;
}

// Only gathers the keys the text would write.
class KeyListSink : public IRegImportSink {
public:
    explicit KeyListSink(std::vector<std::wstring>& keys) : keys(keys) {}
    void Begin(RegFormat) override {}
    bool OpenKey(const RegText& path) override {
        keys.push_back(Wide(path));
        return false;
    }
    void CloseKey() override {}
    void DeleteKey(const RegText&) override {}
    void SetValue(const RegText&, uint32_t, const RegBytes&) override {}
    void DeleteValue(const RegText&) override {}
    void SetClassDefault(const RegText& path, const RegText&) override {
        keys.push_back(L"HKEY_CLASSES_ROOT\\" + Wide(path));
    }

private:
    std::vector<std::wstring>& keys;
};

FileTextSource MemorySource(const std::vector<unsigned char>& bytes, size_t& at) {
    return FileTextSource([&bytes, &at](BYTE* into, DWORD room, DWORD& got) {
        size_t left = bytes.size() - at;
        got = static_cast<DWORD>(left < room ? left : room);
        if (got) memcpy(into, bytes.data() + at, got);
        at += got;
        return true;
    });
}

}  // namespace

bool CNtRegistry::ListImportKeys(const std::vector<unsigned char>& bytes, std::vector<std::wstring>& keys) {
    keys.clear();
    size_t at = 0;
    FileTextSource source = MemorySource(bytes, at);
    KeyListSink sink(keys);
    RegParser parser(source, sink, false);
    return parser.Run() != kRegFormatNone;
}

bool CNtRegistry::ImportFile(const std::wstring& path) {
    RegImportReport report;
    return ImportFile(path, report);
}

bool CNtRegistry::ImportFile(const std::wstring& path, RegImportReport& report, bool applyDeletions) {
    report = RegImportReport();
    std::wstring fullPath = LocateImportFile(path);
    if (fullPath.empty()) {
        ReportOpenFailure(GetLastError());
        return false;
    }
    const OwnedHandle file(CreateFileW(LongPathForm(fullPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        ReportOpenFailure(GetLastError());
        return false;
    }
    report.opened = true;
    FileTextSource source(
        [&file](BYTE* into, DWORD room, DWORD& got) { return ReadFile(file.Get(), into, room, &got, nullptr) != 0; });
    RunImport(source, report, applyDeletions, std::vector<std::wstring>(), importKeyCall);
    return true;
}

bool CNtRegistry::ImportBytes(const std::vector<unsigned char>& bytes, RegImportReport& report, bool applyDeletions,
                              const std::vector<std::wstring>& linkKeys) {
    report = RegImportReport();
    report.opened = true;
    size_t at = 0;
    FileTextSource source = MemorySource(bytes, at);
    RunImport(source, report, applyDeletions, linkKeys, importKeyCall);
    return true;
}
