// The scan page's labels as the scan thread last set them, for the window
// thread to take at display rate. A scan shows thousands of items a second:
// the scan thread only stores each text under a lock (no window message, no
// repaint), and the window thread takes what changed on its timer.
//
//   scan thread:    texts.Set(1030, L"HKEY_CLASSES_ROOT\\.txt");
//   window thread:  for (const LabelText& change : texts.TakeChanges()) SetDlgItemTextW(page, change.id, ...);
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct LabelText {
    int id;
    std::wstring text;
};

class LatestLabelTexts {
public:
    LatestLabelTexts();
    ~LatestLabelTexts();
    LatestLabelTexts(const LatestLabelTexts&) = delete;
    LatestLabelTexts& operator=(const LatestLabelTexts&) = delete;

    // Keeps the text as the label's latest; earlier texts not yet taken are dropped.
    void Set(int id, const std::wstring& text);
    // The labels set since the last call, each with its latest text, in the
    // order they were first set; empty when nothing changed.
    std::vector<LabelText> TakeChanges();

private:
    CRITICAL_SECTION lock;
    std::vector<LabelText> changes;
};
