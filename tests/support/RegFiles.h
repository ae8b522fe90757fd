// Test support for export files: writing them, exporting a key into text, and
// a flat picture of a key tree for byte-for-byte comparisons.
#pragma once

#include <windows.h>

#include <map>
#include <string>

// Exports the key (a full path) the way the backup does and returns the text
// after the byte-order mark; empty when the file had none.
std::wstring ExportText(const std::wstring& fullKeyPath);
// Writes the text as UTF-16 with byte-order mark.
void WriteUtf16File(const std::wstring& path, const std::wstring& text);
void WriteBytesFile(const std::wstring& path, const std::string& bytes);
std::string ReadBytesFile(const std::wstring& path);

// "key path relative to the top" -> "" for keys, and
// "key path|value name" -> "type:hex bytes" for values.
typedef std::map<std::wstring, std::string> RegPicture;
RegPicture PictureOf(HKEY root, const std::wstring& path);
