// Reads a text file line by line, recognising its encoding by its byte-order
// mark (none: the OEM code page; UTF-8, UTF-16 and UTF-32 marks).
//
//   TextFileReader reader; std::wstring line;
//   if (reader.Open(path)) while (reader.ReadLine(line)) Use(line);
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One line of ReadTextFileLines: where it starts in the text, and its length.
struct TextLineSpan {
    size_t start;
    size_t length;
};
// The whole file read in one go and decoded line by line as ReadLine decodes
// it: every line that a line feed ends, without it, empty ones too, kept end
// to end in text (no allocation per line). False when it cannot be opened or
// read; a UTF-32 file gives no lines.
bool ReadTextFileLines(const std::wstring& path, std::wstring& text, std::vector<TextLineSpan>& lines);

class TextFileReader {
public:
    enum Encoding { kOem, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

    TextFileReader() {}
    ~TextFileReader() { Close(); }
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    bool Open(const std::wstring& path);
    // Next line without its line feed; false when the end came first (the
    // text read before the end is still in line).
    bool ReadLine(std::wstring& line);
    void Close();
    Encoding GetEncoding() const { return encoding; }

private:
    bool ReadByteLine(std::string& bytes);
    // Reads the next count bytes (1 or 2) into out; false at the end of the file.
    bool ReadBytes(unsigned char* out, size_t count);
    bool Fill();
    void ToWide(const std::string& bytes, std::wstring& line) const;

    FILE* file = nullptr;
    Encoding encoding = kOem;
    bool oemIsAscii = false;  // the OEM code page maps bytes 0-127 onto the same characters
    std::vector<char> buffer;
    std::string lineBytes;
    size_t position = 0, filled = 0;
};
