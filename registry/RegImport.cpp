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

// UTF-16 after a byte-order mark, otherwise the thread's ANSI code page.
class FileTextSource : public IRegTextSource {
public:
    explicit FileTextSource(HANDLE file) : file(file), bytes(kReadBlock + 8) {}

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
        if (!ReadFile(file, bytes.data() + held, kReadBlock, &got, nullptr)) {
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

    HANDLE file;
    std::vector<BYTE> bytes;
    size_t held = 0;
    bool started = false, wide = false, ended = false, failed = false;
};

std::wstring Wide(const RegText& text) { return std::wstring(text.begin(), text.end()); }

class RegistrySink : public IRegImportSink {
public:
    RegistrySink(RegImportReport& report, const std::function<void()>& keyReached)
        : report(report), keyReached(keyReached) {}
    ~RegistrySink() override { CloseKey(); }
    void Begin(RegFormat fileFormat) override { format = fileFormat; }
    bool OpenKey(const RegText& path) override {
        if (keyReached) keyReached();
        CloseKey();
        std::wstring text = Wide(path);
        underVolatile = false;
        currentPath = text;
        bool opened = CNtRegistry::OpenKeyByPath(current, text, CNtRegistry::kCreateKey) == 0 && current;
        if (!opened && GetLastError() == ERROR_CHILD_MUST_BE_VOLATILE) {
            // Its values are counted with it, not as lost with a key that failed.
            report.keysUnderVolatile.push_back(text);
            underVolatile = true;
            return true;
        }
        ++(opened ? report.keysWritten : report.keysFailed);
        return opened;
    }
    void CloseKey() override {
        if (current) RegCloseKey(current);
        current = nullptr;
    }
    void DeleteKey(const RegText& path) override {
        std::wstring text = Wide(path);
        HKEY none;
        if (CNtRegistry::OpenKeyByPath(none, text, CNtRegistry::kDeleteKey) == 0) ++report.deletionsApplied;
    }
    void SetValue(const RegText& name, uint32_t type, const RegBytes& data) override {
        if (underVolatile) ++report.valuesUnderVolatile;
        if (!current) return;
        std::wstring wideName = Wide(name);
        if (type == REG_LINK && lstrcmpiW(wideName.c_str(), L"SymbolicLinkValue") == 0 && !BecomeLink()) {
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
            Count(RegSetValueExA(current, ansiName.c_str(), 0, type, bytes, size));
            return;
        }
        Count(RegSetValueExW(current, wideName.c_str(), 0, type, bytes, size));
    }
    void DeleteValue(const RegText& name) override {
        if (current && RegDeleteValueW(current, Wide(name).c_str()) == ERROR_SUCCESS) ++report.deletionsApplied;
    }
    void SetClassDefault(const RegText& path, const RegText& text) override {
        HKEY key;
        if (RegCreateKeyW(HKEY_CLASSES_ROOT, Wide(path).c_str(), &key) != ERROR_SUCCESS) {
            ++report.keysFailed;
            return;
        }
        ++report.keysWritten;
        RegBytes data = RegTextBytes(text, true);
        Count(RegSetValueExW(key, nullptr, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())));
        RegCloseKey(key);
    }

private:
    void Count(LONG status) { ++(status == ERROR_SUCCESS ? report.valuesWritten : report.valuesFailed); }

    // A key exported as its SymbolicLinkValue was a registry link: the empty
    // key made for it is made that link again. A key that holds anything
    // already is not replaced, and gets no link value either.
    bool BecomeLink() {
        if (IsLinkKey(current)) return true;
        DWORD subKeys = 1, values = 1;
        if (RegQueryInfoKeyW(current, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS ||
            subKeys || values || DeleteOpenKey(current) != ERROR_SUCCESS)
            return false;
        CloseKey();
        std::wstring path = currentPath;
        return CNtRegistry::OpenKeyByPath(current, path, CNtRegistry::kCreateLink) == 0 && current;
    }

    RegImportReport& report;
    const std::function<void()>& keyReached;
    HKEY current = nullptr;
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

}  // namespace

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
    HANDLE file = CreateFileW(LongPathForm(fullPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportOpenFailure(GetLastError());
        return false;
    }
    report.opened = true;
    FileTextSource source(file);
    RegistrySink sink(report, importKeyCall);
    RegParser parser(source, sink, applyDeletions);
    report.format = parser.Run();
    CloseHandle(file);
    const RegParseCounts& counts = parser.Counts();
    report.readFailed = source.Failed();
    report.skippedLines = counts.skippedLines;
    report.firstSkippedLine = counts.firstSkippedLine;
    report.valuesWithoutKey = counts.valuesWithoutKey;
    report.refusedDeletions = counts.refusedDeletions;
    return true;
}
