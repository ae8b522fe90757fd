// The export writer: keys and everything below them as registry editor text.
#include "registry/NtRegistry.h"

#include "registry/KeyNature.h"

namespace {

const size_t kOutputUnits = 65536;
const DWORD kInitialDataBytes = 16384;
const DWORD kLongestName = 16384;  // registry names are at most 16383 units
const int kWrapColumn = 75;

// Names that the text format cannot carry: a line break would end the line
// early (and could start a line of its own), a NUL cannot be set back.
bool WritableName(const wchar_t* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (name[i] == L'\r' || name[i] == L'\n' || name[i] == L'\0') return false;
    return true;
}

// Quoted text gives back the text and one terminating NUL, nothing else.
bool SurvivesAsQuotedText(const BYTE* data, DWORD size) {
    if (size < 2 || size % 2) return false;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
    size_t length = size / 2 - 1;
    return text[length] == L'\0' && WritableName(text, length);
}

const wchar_t kHexDigits[] = L"0123456789abcdef";

}  // namespace

void CNtRegistry::BeginExport(HANDLE file) {
    outputFile = file;
    if (outputBuffer.size() != kOutputUnits) outputBuffer.assign(kOutputUnits, L'\0');
    fillCount = 0;
    column = 0;
    writeFailed = false;
    omissions = 0;
    exportedLinks.clear();
}

bool CNtRegistry::StartExportFile(HANDLE file) {
    BeginExport(file);
    static const BYTE kMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    if (!WriteFile(file, kMark, 2, &written, nullptr) || written != 2) writeFailed = true;
    EmitText(L"Windows Registry Editor Version");
    EmitText(L" ");
    EmitText(L"5.00");
    EmitText(L"\n\n");
    return !writeFailed;
}

void CNtRegistry::EmitChar(wchar_t ch) {
    if (fillCount + 2 > outputBuffer.size()) FlushExport();
    if (ch == L'\n') {
        outputBuffer[fillCount++] = L'\r';
        column = 0;
    } else {
        ++column;
    }
    outputBuffer[fillCount++] = ch;
}

void CNtRegistry::EmitText(const wchar_t* text) {
    while (*text) EmitChar(*text++);
}

void CNtRegistry::FlushExport() {
    if (fillCount == 0) return;
    DWORD bytes = static_cast<DWORD>(fillCount * sizeof(wchar_t));
    DWORD written = 0;
    if (writeFailed || outputFile == INVALID_HANDLE_VALUE || !outputFile ||
        !WriteFile(outputFile, outputBuffer.data(), bytes, &written, nullptr) || written != bytes)
        writeFailed = true;
    fillCount = 0;
}

bool CNtRegistry::ExportKey(const std::wstring& fullPath) {
    if (outputFile == INVALID_HANDLE_VALUE || !outputFile) return false;
    if (outputBuffer.size() != kOutputUnits) outputBuffer.assign(kOutputUnits, L'\0');
    if (fullPath.empty()) {
        bool any = ExportKey(L"HKEY_LOCAL_MACHINE");
        return ExportKey(L"HKEY_USERS") || any;
    }
    std::wstring path = fullPath;
    HKEY key;
    if (OpenKeyByPath(key, path, kOpenKey) != 0) {
        FlushExport();
        return false;
    }
    size_t lastSeparator = path.rfind(L'\\');
    if (lastSeparator != std::wstring::npos && IsLinkKey(key)) {
        // Told apart from a plain key holding a value of that name by its parent.
        std::wstring parentPath = path.substr(0, lastSeparator);
        HKEY parent = nullptr;
        if (OpenKeyByPath(parent, parentPath, kOpenKey) == 0 && parent) {
            if (IsLinkKeyAt(parent, path.c_str() + lastSeparator + 1, key)) exportedLinks.push_back(path);
            RegCloseKey(parent);
        }
    }
    ExportTree(key, path);
    RegCloseKey(key);
    FlushExport();
    return true;
}

void CNtRegistry::ExportTree(HKEY key, std::wstring& path) {
    EmitChar(L'[');
    for (wchar_t ch : path) EmitChar(ch);
    EmitText(L"]\n");

    // The counts spare the registry the final "no more items" question of
    // each list; a key that cannot tell them is walked until it says so.
    DWORD subKeys = MAXDWORD, longestSubKey = 0, values = MAXDWORD, longestValueName = 0, largestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey, nullptr, &values, &longestValueName,
                         &largestData, nullptr, nullptr) != ERROR_SUCCESS)
        subKeys = values = MAXDWORD;
    if (valueName.size() < longestValueName + 1) valueName.resize(longestValueName + 1);
    if (valueData.size() < largestData || valueData.size() < kInitialDataBytes)
        valueData.resize(largestData > kInitialDataBytes ? largestData : kInitialDataBytes);

    for (DWORD index = 0; index < values;) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD size = static_cast<DWORD>(valueData.size());
        DWORD type = 0;
        LONG status = RegEnumValueW(key, index, valueName.data(), &nameLength, nullptr, &type, valueData.data(), &size);
        if (status == ERROR_MORE_DATA) {
            // The value grew since the key was queried: make room for the largest possible name and the data.
            if (valueName.size() >= kLongestName && size <= valueData.size()) {
                ++omissions;
                break;
            }
            valueName.resize(kLongestName);
            if (size > valueData.size()) valueData.resize(size);
            continue;
        }
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            ++omissions;
            break;
        }
        ++index;
        if (!WritableName(valueName.data(), nameLength)) {
            ++omissions;
            continue;
        }
        EmitValue(valueName.data(), nameLength, type, valueData.data(), size);
        EmitChar(L'\n');
        if (writeFailed) return;
    }
    EmitChar(L'\n');

    std::vector<wchar_t> name(longestSubKey + 1);
    size_t parentLength = path.size();
    for (DWORD index = 0; index < subKeys;) {
        DWORD length = static_cast<DWORD>(name.size());
        LONG status = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA && name.size() < kLongestName) {
            name.resize(kLongestName);
            continue;
        }
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            ++omissions;
            break;
        }
        ++index;
        if (!WritableName(name.data(), length)) {
            ++omissions;
            continue;
        }
        HKEY child;
        // A link is written as what it is, its SymbolicLinkValue, never as its
        // target's content under its name; the import makes it a link again.
        if (!OpenKeyNoFollow(key, name.data(), KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, child, kAcceptLink)) continue;
        path.push_back(L'\\');
        path.append(name.data(), length);
        if (IsLinkKeyAt(key, name.data(), child)) exportedLinks.push_back(path);
        ExportTree(child, path);
        path.resize(parentLength);
        RegCloseKey(child);
        if (writeFailed) return;
    }
}

void CNtRegistry::EmitValue(const wchar_t* name, DWORD nameLength, DWORD type, const BYTE* data, DWORD size) {
    if (nameLength == 0) {
        EmitChar(L'@');
    } else {
        EmitChar(L'"');
        EmitQuoted(name, nameLength);
        EmitChar(L'"');
    }
    EmitChar(L'=');
    if (type == REG_SZ && SurvivesAsQuotedText(data, size)) {
        EmitChar(L'"');
        EmitQuoted(reinterpret_cast<const wchar_t*>(data), size / 2 - 1);
        EmitChar(L'"');
    } else if (type == REG_DWORD && size == 4) {
        DWORD number = *reinterpret_cast<const DWORD*>(data);
        wchar_t text[16];
        wsprintfW(text, L"dword:%08x", number);
        EmitText(text);
    } else if (type == REG_BINARY) {
        EmitText(L"hex:");
        EmitBytes(data, size);
    } else {
        wchar_t text[24];
        wsprintfW(text, L"hex(%x):", type);
        EmitText(text);
        EmitBytes(data, size);
    }
}

void CNtRegistry::EmitQuoted(const wchar_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == L'"' || text[i] == L'\\') EmitChar(L'\\');
        EmitChar(text[i]);
    }
}

void CNtRegistry::EmitBytes(const BYTE* data, DWORD size) {
    for (DWORD i = 0; i < size; ++i) {
        if (i > 0) {
            if (column > static_cast<size_t>(kWrapColumn))
                EmitText(L",\\\n  ");
            else
                EmitChar(L',');
        }
        EmitChar(kHexDigits[data[i] >> 4]);
        EmitChar(kHexDigits[data[i] & 15]);
    }
}
