// The looks the pages share: title, total line, small buttons. The pages
// name their controls and pictures (the program's resource ids):
//
//   StyleTitle(title, hwnd, IDC_PAGE_TITLE);
//   StyleSmallButton(button, hwnd, IDC_PAGE_BUTTON, L"Restore", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
#pragma once

#include <windows.h>

#include "ui/FontStatic.h"
#include "ui/XButton.h"

const COLORREF kTitleColor = RGB(0x14, 0x81, 0xAC);
const COLORREF kCountColor = RGB(200, 0, 0);
const COLORREF kNotScannedColor = RGB(0x70, 0x70, 0x70);

void StyleTitle(CFontStatic& title, HWND page, int id);
void StyleTotal(CFontStatic& caption, CFontStatic& count, HWND page, int captionId, int countId);
// Style 5 with the plain and hover pictures, grey and blue text, Verdana -13 bold.
void StyleSmallButton(CXButton& button, HWND page, int id, const wchar_t* caption, int picture, int hoverPicture);
