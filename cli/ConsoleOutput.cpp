#include "cli/ConsoleOutput.h"

#include <windows.h>

#include <cstdio>

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void Out(const std::wstring& text) {
    std::string bytes = ToUtf8(text);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void OutLine(const std::wstring& text) {
    Out(text);
    fputc('\n', stdout);
}

void ErrLine(const std::wstring& text) {
    std::string bytes = ToUtf8(text);
    fwrite(bytes.data(), 1, bytes.size(), stderr);
    fputc('\n', stderr);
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
