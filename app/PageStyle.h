// The looks the pages share: title, total line, group lines, small buttons.
#pragma once

#include <windows.h>

#include "ui/FontStatic.h"
#include "ui/XButton.h"

const COLORREF kTitleColor = RGB(0x14, 0x81, 0xAC);
const COLORREF kCountColor = RGB(200, 0, 0);
const COLORREF kNotScannedColor = RGB(0x70, 0x70, 0x70);

void StyleTitle(CFontStatic& title, HWND page);
void StyleTotal(CFontStatic& caption, CFontStatic& count, HWND page);
void StyleGroups(CFontStatic (&captions)[3], CFontStatic (&texts)[3], CFontStatic (&counts)[3], HWND page);
// Style 5 with bitmaps 365/366, grey and blue text, Verdana -13 bold.
void StyleSmallButton(CXButton& button, HWND page, int id, const wchar_t* caption);
