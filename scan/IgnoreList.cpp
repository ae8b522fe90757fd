#include "scan/IgnoreList.h"

#include <vector>

#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::wstring MultiByteToWide(UINT codePage, DWORD flags, const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring text(n, L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

}  // namespace

bool IsIgnored(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& data) {
    const std::vector<std::wstring>& entries = App().ignoreList;
    if (entries.empty()) return false;
    std::wstring fullPath = root ? RootKeyName(root) + L"\\" + keyPath : keyPath;
    std::wstring name = valueName.empty() ? std::wstring(L"{Default}") : valueName;
    std::wstring value = data == L"ERR" ? std::wstring() : data;
    for (const std::wstring& entry : entries) {
        size_t semicolon = entry.find(L';');
        if (semicolon == std::wstring::npos || semicolon >= 3) continue;
        std::wstring rest = entry.substr(semicolon + 1);
        size_t lastBar = rest.rfind(L'|');
        if (lastBar == std::wstring::npos) continue;
        std::wstring dataPart = rest.substr(lastBar + 1);
        rest.erase(lastBar);
        size_t nameBar = rest.rfind(L'|');
        std::wstring pathPart, namePart;
        if (nameBar == std::wstring::npos) {
            namePart = rest;
        } else {
            pathPart = rest.substr(0, nameBar);
            namePart = rest.substr(nameBar + 1);
        }
        if (SameText(fullPath, pathPart) && SameText(name, namePart) && SameText(value, dataPart)) return true;
    }
    return false;
}

void LoadIgnoreList(const std::wstring& programFolder) {
    std::vector<std::wstring>& entries = App().ignoreList;
    std::wstring path = programFolder + L"IgnoreList.dat";
    entries.clear();
    if (!FileExists(path)) return;
    TextFileReader reader;
    if (!reader.Open(path)) return;
    std::wstring line;
    while (reader.ReadLine(line))
        if (!line.empty()) entries.push_back(line);
    reader.Close();
}

bool TextFileReader::Open(const std::wstring& path) {
    Close();
    file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    unsigned char head[4] = {0, 0, 0, 0};
    size_t got = fread(head, 1, 4, file);
    long skip = 0;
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
    fseek(file, skip, SEEK_SET);
    return true;
}

void TextFileReader::Close() {
    if (file) fclose(file);
    file = nullptr;
}

bool TextFileReader::ReadByteLine(std::string& bytes) {
    bytes.clear();
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '\n') return true;
        bytes.push_back(static_cast<char>(c));
    }
    return false;
}

bool TextFileReader::ReadLine(std::wstring& line) {
    line.clear();
    if (!file) return false;
    switch (encoding) {
    case kOem:
    case kUtf8: {
        std::string bytes;
        bool ended = ReadByteLine(bytes);
        line = encoding == kUtf8 ? MultiByteToWide(CP_UTF8, 0, bytes) : MultiByteToWide(CP_OEMCP, MB_PRECOMPOSED, bytes);
        return ended;
    }
    case kUtf16Le:
    case kUtf16Be: {
        bool bigEndian = encoding == kUtf16Be;
        unsigned char unit[2];
        bool ended = false;
        while (fread(unit, 1, 2, file) == 2) {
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
