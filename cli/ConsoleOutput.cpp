#include "cli/ConsoleOutput.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

// A console shows text in its own code page, not UTF-8: there the wide text
// goes to the console itself. Pipes and files get UTF-8 bytes.
bool WriteToConsole(FILE* stream, const std::wstring& text) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    fflush(stream);
    DWORD written = 0;
    return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

void Write(FILE* stream, const std::wstring& text) {
    if (text.empty() || WriteToConsole(stream, text)) return;
    std::string bytes = ToUtf8(text);
    fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void Out(const std::wstring& text) { Write(stdout, text); }

void OutLine(const std::wstring& text) { Write(stdout, text + L"\n"); }

void ErrLine(const std::wstring& text) {
    Write(stderr, text + L"\n");
    fflush(stderr);
}

std::string JsonString(const std::wstring& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t ch = text[i];
        switch (ch) {
        case L'"': out += "\\\""; break;
        case L'\\': out += "\\\\"; break;
        case L'\n': out += "\\n"; break;
        case L'\r': out += "\\r"; break;
        case L'\t': out += "\\t"; break;
        default:
            // Control characters and lone surrogates become \u escapes so the document stays valid UTF-8 JSON.
            bool highSurrogate = ch >= 0xD800 && ch <= 0xDBFF;
            bool pairedHigh = highSurrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (ch < 0x20 || (ch >= 0xD800 && ch <= 0xDFFF && !pairedHigh)) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(ch));
                out += buf;
            } else if (pairedHigh) {
                out += ToUtf8(text.substr(i, 2));
                ++i;
            } else {
                out += ToUtf8(std::wstring(1, ch));
            }
        }
    }
    return out + "\"";
}
