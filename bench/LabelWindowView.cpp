#include "bench/LabelWindowView.h"

namespace {

const int kLabelIds[] = {kCurrentItemLabel, kGroupCountLabels[0], kGroupCountLabels[1], kGroupCountLabels[2],
                         kTotalCountLabel};

}  // namespace

LabelWindow::LabelWindow() {
    QueryPerformanceFrequency(&frequency);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    window = CreateWindowExW(0, L"STATIC", L"Veltrane bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300,
                             nullptr, nullptr, instance, nullptr);
    int y = 4;
    for (int id : kLabelIds) {
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 4, y, 480, 18, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        y += 22;
    }
}

LabelWindow::~LabelWindow() {
    if (window) DestroyWindow(window);
}

void LabelWindow::Write(int controlId, const std::wstring& text) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    SendMessageW(GetDlgItem(window, controlId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    QueryPerformanceCounter(&b);
    ++writes;
    seconds += double(b.QuadPart - a.QuadPart) / frequency.QuadPart;
}

void LabelWindowView::SetText(ScanPage page, int controlId, const std::wstring& text) {
    if (page == kScanPage) labels.Write(controlId, text);
}

void FixLabelView::SetStatus(const std::wstring& text) { labels.Write(kCurrentItemLabel, text); }
