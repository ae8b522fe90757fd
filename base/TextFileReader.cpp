#include "base/TextFileReader.h"

#include <windows.h>

#include <cstring>

#include "base/FilePath.h"

namespace {

const size_t kReadBlock = 1 << 16;

std::wstring MultiByteToWide(UINT codePage, DWORD flags, const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring text(n, L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

bool IsAsciiBytes(const std::string& bytes) {
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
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

// The encoding a text file's first bytes announce, and the length of its mark.
TextFileReader::Encoding EncodingOf(const unsigned char* head, size_t got, size_t& skip) {
    skip = 0;
    if (got >= 4 && head[0] == 0xFF && head[1] == 0xFE && head[2] == 0 && head[3] == 0)
        return skip = 4, TextFileReader::kUtf32Le;
    if (got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 0xFE && head[3] == 0xFF)
        return skip = 4, TextFileReader::kUtf32Be;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return skip = 3, TextFileReader::kUtf8;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) return skip = 2, TextFileReader::kUtf16Le;
    if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) return skip = 2, TextFileReader::kUtf16Be;
    return TextFileReader::kOem;
}

}  // namespace

bool TextFileReader::Open(const std::wstring& path) {
    Close();
    file = _wfopen(FileApiPath(path).c_str(), L"rb");
    if (!file) return false;
    buffer.resize(kReadBlock);
    position = filled = 0;
    oemIsAscii = OemCodePageKeepsAscii();
    Fill();
    size_t skip = 0;
    encoding = EncodingOf(reinterpret_cast<const unsigned char*>(buffer.data()), filled, skip);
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
