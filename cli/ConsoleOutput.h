// UTF-8 output for the console front end.
#pragma once

#include <string>

std::string ToUtf8(const std::wstring& text);
void Out(const std::wstring& text);     // stdout, UTF-8, no line end added
void OutLine(const std::wstring& text);
void ErrLine(const std::wstring& text);  // stderr
std::string JsonString(const std::wstring& text);  // quoted and escaped
