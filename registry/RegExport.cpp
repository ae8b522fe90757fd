// The export writer: keys and everything below them as registry editor text.
#include "registry/KeyEnumerator.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"

namespace {

const size_t kOutputUnits = 65536;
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
    OwnedKey key;
    if (OpenKeyByPath(*key.Receive(), path, kOpenKey) != 0) {
        FlushExport();
        return false;
    }
    size_t lastSeparator = path.rfind(L'\\');
    if (lastSeparator != std::wstring::npos && IsLinkKey(key.Get())) {
        // Told apart from a plain key holding a value of that name by its parent.
        std::wstring parentPath = path.substr(0, lastSeparator);
        OwnedKey parent;
        if (OpenKeyByPath(*parent.Receive(), parentPath, kOpenKey) == 0 && parent &&
            IsLinkKeyAt(parent.Get(), path.c_str() + lastSeparator + 1, key.Get()))
            exportedLinks.push_back(path);
    }
    ExportTree(key.Get(), path);
    FlushExport();
    return true;
}

void CNtRegistry::ExportTree(HKEY key, std::wstring& path) {
    EmitChar(L'[');
    for (wchar_t ch : path) EmitChar(ch);
    EmitText(L"]\n");

    // The counts spare the registry the final "no more items" question of
    // each list; a key that cannot tell them is walked until it says so.
    const KeyFigures figures = QueryKeyFigures(key);
    // The value buffers serve every key in turn: the values are written
    // before the walk goes deeper.
    KeyEnumerator values(key, KeyEnumerator::kValues, valueBuffers, figures);
    while (values.Next()) {
        const ValueView value = values.Value();
        if (!WritableName(value.name, value.nameLength)) {
            ++omissions;
            continue;
        }
        EmitValue(value.name, value.nameLength, value.type, value.data, value.size);
        EmitChar(L'\n');
        if (writeFailed) return;
    }
    if (values.Failed()) ++omissions;
    EmitChar(L'\n');

    EnumBuffers names;
    KeyEnumerator subKeys(key, KeyEnumerator::kSubKeys, names, figures);
    const size_t parentLength = path.size();
    while (subKeys.Next()) {
        const wchar_t* name = subKeys.Name();
        if (!WritableName(name, subKeys.NameLength())) {
            ++omissions;
            continue;
        }
        OwnedKey child;
        // A link is written as what it is, its SymbolicLinkValue, never as its
        // target's content under its name; the import makes it a link again.
        if (!OpenKeyNoFollow(key, name, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, *child.Receive(), kAcceptLink))
            continue;
        path.push_back(L'\\');
        path.append(name, subKeys.NameLength());
        if (IsLinkKeyAt(key, name, child.Get())) exportedLinks.push_back(path);
        ExportTree(child.Get(), path);
        path.resize(parentLength);
        if (writeFailed) return;
    }
    if (subKeys.Failed()) ++omissions;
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
