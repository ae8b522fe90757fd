// Keeps a dialog's controls where its template put them relative to the
// edges they are anchored to, as the dialog grows past its designed size.
//
//   layout.Attach(page, {{IDC_LIST, kAnchorAll}, {IDOK, kAnchorRight | kAnchorBottom}});
//   ... on WM_SIZE:  layout.Apply();
#pragma once

#include <windows.h>

#include <vector>

// Per axis: both edges anchored, the control stretches; only the far one
// (right, bottom), it moves with it; only the near one, it stays; neither,
// it keeps its place relative to the middle (moves by half the growth).
const UINT kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8;
const UINT kAnchorTopLeft = kAnchorLeft | kAnchorTop;
const UINT kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom;
const UINT kAnchorBottomRight = kAnchorRight | kAnchorBottom;
const UINT kAnchorTopWide = kAnchorLeft | kAnchorTop | kAnchorRight;
const UINT kAnchorBottomWide = kAnchorLeft | kAnchorBottom | kAnchorRight;
const UINT kAnchorBottomLeft = kAnchorLeft | kAnchorBottom;
const UINT kAnchorCentre = 0;

// Where a control designed at `designed` in a window whose client area was
// designed `designedSize` goes when the client area is `size`.
RECT AnchoredRect(const RECT& designed, SIZE designedSize, SIZE size, UINT anchors);

class CAnchorLayout {
public:
    struct Rule {
        int id;
        UINT anchors;
    };

    // Remembers the window's client size and every child's place as they
    // are now (the designed layout); a child without a rule gets `others`.
    void Attach(HWND window, const std::vector<Rule>& rules, UINT others = kAnchorTopLeft);
    bool Attached() const { return window != nullptr; }
    SIZE DesignedSize() const { return designedSize; }
    // Places the children for the window's client size now. A control that
    // does not stretch along an axis keeps its own size there (a picture
    // sized by what it shows).
    void Apply();
    // The designed layout as it is at another scale (`to` over `from`).
    void Rescale(int from, int to);

private:
    struct Item {
        HWND control;
        RECT designed;
        UINT anchors;
    };
    HWND window = nullptr;
    SIZE designedSize = {0, 0};
    std::vector<Item> items;
};
