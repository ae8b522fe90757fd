/*
 * Shortens a path by trying ever shorter tails behind "..." and returning the first that fits,
 * measured by a function or by a device context's font.
 */
#include "ui/KeyPathFit.h"

namespace {
const wchar_t kEllipsis[] = L"...";
}

std::wstring FitKeyPath(const std::wstring& text, int room, const std::function<int(const std::wstring&)>& width) {
    if (text.empty() || width(text) <= room) return text;
    const size_t firstSlash = text.find(L'\\');
    // The head keeps its backslash: HKEY_USERS\A\B\C is tried as HKEY_USERS\...\B\C, then as
    // HKEY_USERS\...\C.
    const std::wstring head = firstSlash == std::wstring::npos ? std::wstring() : text.substr(0, firstSlash + 1);
    // Whole parts from the end: the tail after each backslash, longest first.
    for (size_t at = text.find(L'\\', head.size()); at != std::wstring::npos; at = text.find(L'\\', at + 1)) {
        std::wstring fitted = head + kEllipsis + text.substr(at);
        if (width(fitted) <= room) return fitted;
    }
    // Not even the last part fits whole: its end, character by character.
    const size_t lastSlash = text.rfind(L'\\');
    // With no backslash, or nothing after the last one, the cutting starts at the whole text.
    size_t start = lastSlash == std::wstring::npos || lastSlash + 1 >= text.size() ? 0 : lastSlash + 1;
    for (; start < text.size(); ++start) {
        std::wstring fitted = kEllipsis + text.substr(start);
        if (width(fitted) <= room) return fitted;
    }
    // Returned even when the room is too small for the dots themselves.
    return kEllipsis;
}

std::wstring FitKeyPath(HDC dc, const std::wstring& text, int room) {
    return FitKeyPath(text, room, [dc](const std::wstring& part) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, part.c_str(), static_cast<int>(part.size()), &size);
        return static_cast<int>(size.cx);
    });
}
