/*
 * Decodes text files into lines of wide characters in two ways: TextFileReader streams a file
 * through a buffer, while ReadTextFileLines loads it whole and returns spans into one text. Both
 * choose the encoding from the first bytes with EncodingOf. In the reader, Open fills the buffer
 * and steps over the mark; ReadLine then takes bytes from position up to filled, and Fill brings
 * in more when they run out. OEM and UTF-8 files are split into lines as bytes and converted
 * afterwards, UTF-16 files are split by 16-bit units. A change to the line rules of one way has to
 * be made in the other too.
 */
#include "base/TextFileReader.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "base/FilePath.h"

namespace {

const size_t kReadBlock = 1 << 16;

std::wstring MultiByteToWide(UINT codePage, DWORD flags, const std::string& bytes) {
    // An empty text returns early because MultiByteToWideChar treats a length of 0 as an error.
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

// Converts all 128 ASCII bytes at once and checks that each comes back as itself. Only then may
// OEM lines be widened without a conversion.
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
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so it has to be tested first;
    // otherwise such a file would be taken for UTF-16.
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
    // Filled before the encoding is chosen, since the mark is looked for in the buffer. An empty
    // file leaves filled at 0 and counts as OEM, and its first ReadLine returns false.
    Fill();
    size_t skip = 0;
    encoding = EncodingOf(reinterpret_cast<const unsigned char*>(buffer.data()), filled, skip);
    // The mark was found within the filled bytes, so position stays at or below filled; the
    // unsigned filled - position used throughout relies on that.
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
    // Moves the unread rest to the front: with position 65535 and filled 65536, one byte goes to
    // index 0 and the next block follows from index 1. Pointers into the buffer taken before this
    // call no longer hold.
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
    // A 16-bit unit may lie across two blocks; Fill keeps its first byte and puts the second
    // behind it.
    while (filled - position < count)
        if (!Fill()) {
            position = filled;  // a partial unit at the end is dropped
            return false;
        }
    memcpy(out, buffer.data() + position, count);
    position += count;
    return true;
}

// Gathers a line piece by piece, so it may be longer than the buffer. On false, bytes holds what
// followed the last line feed.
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
        // Taken out before Fill, which then has nothing to carry over, so the buffer does not grow
        // with the length of the line.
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
                // Compared as a whole unit, not byte by byte: U+010A contains the byte 0A but ends
                // no line. A carriage return before the feed is kept here, as it is in byte lines.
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

namespace {

// Every byte is below 0x80, eight at a time.
bool AsciiOnly(const char* bytes, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        memcpy(&word, bytes + i, 8);
        // The mask keeps the top bit of each of the eight bytes, so the result is nonzero as soon
        // as one is 0x80 or above, whatever the byte order. Of 20 bytes, two words cover 16 and
        // the loop below checks the other 4.
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < count; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE file =
        CreateFileW(FileApiPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size = {};
    // Files of 0x7FFFFFFF bytes or more are refused, which keeps every length within the int that
    // MultiByteToWide casts to.
    bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart < 0x7FFFFFFF;
    if (ok) bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t got = 0;
    while (ok && got < bytes.size()) {
        DWORD read = 0;
        // One call may deliver less than was asked for, so the loop goes on from got until the
        // size measured above is reached.
        ok = ReadFile(file, &bytes[got], static_cast<DWORD>(bytes.size() - got), &read, nullptr) != 0;
        if (read == 0) break;  // the file shrank meanwhile
        got += read;
    }
    CloseHandle(file);
    bytes.resize(got);
    return ok;
}

}  // namespace

bool ReadTextFileLines(const std::wstring& path, std::wstring& text, std::vector<TextLineSpan>& lines) {
    text.clear();
    lines.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    size_t skip = 0;
    const TextFileReader::Encoding encoding =
        EncodingOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), skip);
    const char* data = bytes.data();
    const size_t end = bytes.size();
    switch (encoding) {
        case TextFileReader::kOem:
        case TextFileReader::kUtf8: {
            const bool asciiKept = encoding == TextFileReader::kUtf8 || OemCodePageKeepsAscii();
            // ASCII text is widened as it stands; a line with other bytes is converted alone, as ReadLine does.
            const bool allAscii = asciiKept && AsciiOnly(data + skip, end - skip);
            text.reserve(end - skip);
            std::string lineBytes;
            for (size_t at = skip; at < end;) {
                const char* feed = static_cast<const char*>(memchr(data + at, '\n', end - at));
                if (!feed) break;  // a last line without its line feed is not a line
                const size_t count = static_cast<size_t>(feed - (data + at));
                const size_t start = text.size();
                // The test is made again per line when the file as a whole is not ASCII, so only
                // lines with other bytes pay for a conversion.
                if (allAscii || (asciiKept && AsciiOnly(data + at, count))) {
                    text.resize(start + count);
                    for (size_t i = 0; i < count; ++i) text[start + i] = static_cast<unsigned char>(data[at + i]);
                } else {
                    lineBytes.assign(data + at, count);
                    text += encoding == TextFileReader::kUtf8 ? MultiByteToWide(CP_UTF8, 0, lineBytes)
                                                              : MultiByteToWide(CP_OEMCP, MB_PRECOMPOSED, lineBytes);
                }
                // The length is what text grew by, not count: the UTF-8 bytes C3 A9 count 2 but
                // give one character. From "ab", feed, "cd", feed the text becomes "abcd" with
                // spans {0, 2} and {2, 2}.
                lines.push_back({start, text.size() - start});
                at += count + 1;
            }
            return true;
        }
        case TextFileReader::kUtf16Le:
        case TextFileReader::kUtf16Be: {
            const bool bigEndian = encoding == TextFileReader::kUtf16Be;
            // An odd byte at the end is dropped by the division, as ReadBytes drops a partial
            // unit.
            const size_t units = (end - skip) / 2;
            // Here the whole text is decoded first, line feeds included, and the spans leave them
            // out; in the byte encodings above, the feeds never enter text. Callers therefore have
            // to go by the spans.
            text.resize(units);
            for (size_t i = 0; i < units; ++i) {
                const unsigned char lo = data[skip + 2 * i + (bigEndian ? 1 : 0)];
                const unsigned char hi = data[skip + 2 * i + (bigEndian ? 0 : 1)];
                text[i] = static_cast<wchar_t>(lo | (hi << 8));
            }
            for (size_t at = 0; at < units;) {
                const size_t feed = text.find(L'\n', at);
                if (feed == std::wstring::npos) break;
                size_t count = feed - at;
                // Big-endian lines lose the unit before the line feed, as ReadLine reads them.
                if (bigEndian && count > 0) --count;
                // For big-endian "ab", carriage return, feed: the feed is at 3, count falls from 3
                // to 2, and the span {0, 2} is "ab". The next search starts at 4.
                lines.push_back({at, count});
                at = feed + 1;
            }
            return true;
        }
        default:
            return true;  // UTF-32 files yield no lines
    }
}
