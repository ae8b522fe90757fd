// A borderless pop-up showing a bitmap, shaped by a key colour, that hides
// itself after the display time. Allocate it with new: it deletes itself
// when its window is gone.
//
//   auto* splash = new CSplashScreenEx;
//   splash->Create(parent, L"", 500, CSplashScreenEx::kCenterScreen);
//   splash->SetBitmap(239, 255, 0, 255);  splash->Show();
#pragma once

#include <string>

#include "ui/Window.h"

class CSplashScreenEx : public CWindow {
public:
    enum StyleFlags { kDropShadow = 4, kCenterScreen = 8, kCenterParent = 16 };
    static const wchar_t kClassName[];

    CSplashScreenEx() {}
    CSplashScreenEx(const CSplashScreenEx&) = delete;
    CSplashScreenEx& operator=(const CSplashScreenEx&) = delete;

    bool Create(HWND parent, const std::wstring& text, DWORD displayTimeMs, int styleFlags);
    // A PNG picture of the program's resources, or a bitmap file. A key
    // component of -1 keeps the whole rectangle.
    bool SetBitmap(int resourceId, int red, int green, int blue);
    bool SetBitmap(const std::wstring& fileName, int red, int green, int blue);
    void SetText(const std::wstring& text);
    void SetTextFont(int size, const std::wstring& face, bool bold, bool italic, bool underline);
    void SetTextRect(const RECT& rect);
    void SetTextColor(COLORREF color);
    void SetTextFormat(UINT format);
    void Show();
    // Also the way to give up an object whose Create failed.
    void Hide();

private:
    ~CSplashScreenEx() override;
    bool UseBitmap(HBITMAP loaded, int red, int green, int blue);
    void Paint();
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

    HWND parent = nullptr;
    HBITMAP bitmap = nullptr;
    SIZE size = {0, 0};
    POINT position = {0, 0};
    DWORD displayTime = 2000;
    int style = 0;
    std::wstring text;
    HFONT font = nullptr;
    bool ownFont = false;
    COLORREF textColor = RGB(0, 0, 0);
    RECT textRect = {0, 0, 0, 0};
    UINT textFormat = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
};
