// A long registry key (or file path) cut to a width in its middle, so that
// the end that names the entry stays: the root, "...", then as many of the
// last parts as fit ("HKEY_USERS\...\Software\Gone [value]").
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The text as it is when it fits; otherwise its first part (up to the first
// backslash), "...", and the longest tail that fits, whole parts first.
// width measures a text in pixels.
std::wstring FitKeyPath(const std::wstring& text, int room, const std::function<int(const std::wstring&)>& width);

// The same, measured with the font selected into dc.
std::wstring FitKeyPath(HDC dc, const std::wstring& text, int room);
