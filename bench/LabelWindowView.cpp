/*
 * Builds a window of five static labels and times each text written to them. Both views go through
 * LabelWindow::Write, which adds to one count and one sum of seconds per window. SendMessage waits
 * for the thread that created the window, so that thread must serve messages while another one
 * writes.
 */
#include "bench/LabelWindowView.h"

namespace {

// The labels of the scan page: the current item, the three group counts and the total.
const int kItemLabel = 101;
const int kGroupLabels[3] = {102, 103, 104};
const int kTotalLabel = 105;
const int kLabelIds[] = {kItemLabel, kGroupLabels[0], kGroupLabels[1], kGroupLabels[2], kTotalLabel};

}  // namespace

LabelWindow::LabelWindow() {
    QueryPerformanceFrequency(&frequency);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    window = CreateWindowExW(0, L"STATIC", L"Veltrane bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300,
                             nullptr, nullptr, instance, nullptr);
    int y = 4;
    for (int id : kLabelIds) {
        // For a child window the menu argument carries the control id, by which Write finds the
        // label.
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 4, y, 480, 18, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        y += 22;
    }
}

LabelWindow::~LabelWindow() {
    // Windows lets only the creating thread destroy a window, so this must run there; the child
    // labels go with it.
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

void LabelWindowView::Started() {
    labels.Write(kTotalLabel, L"0");
    labels.Write(kItemLabel, L"");
    for (int id : kGroupLabels) labels.Write(id, L"");
}

void LabelWindowView::ItemExamined(const std::wstring& item) { labels.Write(kItemLabel, item); }

void LabelWindowView::CountsChanged(int group, int groupCount, int totalCount) {
    // Groups count from 1: group 3 writes to label 104.
    labels.Write(kGroupLabels[group - 1], std::to_wstring(groupCount));
    labels.Write(kTotalLabel, std::to_wstring(totalCount));
}

void FixLabelView::SetStatus(const std::wstring& text) { labels.Write(kItemLabel, text); }
