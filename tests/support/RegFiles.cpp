/*
 * Helpers for comparing registry contents and export files in tests. One group reads and writes
 * whole files as bytes or UTF-16 text, and ExportText uses it to return what the engine exports
 * for a key. PictureOf instead reads the registry directly and flattens a key tree into a map that
 * can be compared as a whole.
 */
#include "RegFiles.h"

#include <cstdio>
#include <vector>

#include "registry/NtRegistry.h"

namespace {

void PictureKey(HKEY key, const std::wstring& relative, RegPicture& picture) {
    // The empty text records the key itself, so a key without values still shows. Subkeys add
    // \name and values add |name: a REG_DWORD of 1 called n in Sub becomes "\Sub|n" with
    // "4:01000000".
    picture[relative] = "";
    std::vector<wchar_t> name(32768);
    std::vector<BYTE> data(1 << 20);
    for (DWORD i = 0;; ++i) {
        // The call overwrites both sizes with the lengths it found, so they are set afresh for
        // each value.
        DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        std::string text = std::to_string(type) + ":";
        char hex[4];
        for (DWORD b = 0; b < size; ++b) {
            snprintf(hex, sizeof hex, "%02x", data[b]);
            text += hex;
        }
        picture[relative + L"|" + std::wstring(name.data(), nameLength)] = text;
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::wstring child(name.data(), nameLength);
        HKEY sub;
        // A subkey that cannot be opened for reading leaves no entry in the picture.
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        PictureKey(sub, relative + L"\\" + child, picture);
        RegCloseKey(sub);
    }
}

}  // namespace

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadBytesFile(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char block[65536];
    DWORD got;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got) bytes.append(block, got);
    CloseHandle(file);
    return bytes;
}

void WriteBytesFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    // The UTF-16 little-endian byte order mark; "A" is written as FF FE 41 00, with no terminating
    // null.
    std::string bytes("\xff\xfe");
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    WriteBytesFile(path, bytes);
}

std::wstring ExportText(const std::wstring& fullKeyPath) {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vex", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CNtRegistry registry;
    registry.StartExportFile(file);
    registry.ExportKey(fullKeyPath);
    // Opened without sharing, so ReadBytesFile could not open the file before this.
    CloseHandle(file);
    std::string bytes = ReadBytesFile(path);
    DeleteFileW(path);
    // An export without the byte order mark counts as no text.
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xff\xfe") != 0) return L"";
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
}

RegPicture PictureOf(HKEY root, const std::wstring& path) {
    RegPicture picture;
    HKEY key;
    // A key that cannot be opened gives an empty map, while an existing empty key gives one entry.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return picture;
    PictureKey(key, L"", picture);
    RegCloseKey(key);
    return picture;
}
