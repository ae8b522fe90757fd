// File paths in the forms the file functions take, also past the classic
// 260-character limit.
//
//   CreateFileW(FileApiPath(path).c_str(), ...);
#pragma once

#include <string>

// The absolute, normalised form of a path ("." and ".." parts resolved,
// trailing dots and spaces of the last part dropped, as the system does),
// without a length limit; empty when the system cannot form it.
std::wstring FullPathOf(const std::wstring& path);
// A full path in the form that file functions accept beyond the classic
// 260-character limit: "\\?\C:\..." or "\\?\UNC\server\...". Shorter paths,
// relative ones and those already in that form are returned unchanged. The
// form turns off the system's own normalisation, so give it FullPathOf texts.
std::wstring LongPathForm(const std::wstring& fullPath);
// The text to hand to the file functions: the path itself while it is short,
// its full long form near or past the limit.
std::wstring FileApiPath(const std::wstring& path);
