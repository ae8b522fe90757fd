// Which focused control Enter presses: push buttons only, whatever draws them.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/Page.h"

namespace {

// Real controls are created because the answer depends on both window class and button style. The
// class is spelt in several ways since Windows ignores case in class names, and STATIC and EDIT
// show that a style value of 0 alone is not enough.
TEST(EnterKey, PressesPushButtonsOnly) {
    HWND parent = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    const struct {
        const wchar_t* windowClass;
        DWORD style;
        bool pressed;
    } cases[] = {
        {L"BUTTON", BS_PUSHBUTTON, true},
        {L"Button", BS_DEFPUSHBUTTON, true},
        {L"button", BS_OWNERDRAW, true},  // the bitmap buttons
        {L"BUTTON", BS_AUTOCHECKBOX, false},
        {L"BUTTON", BS_CHECKBOX, false},
        {L"BUTTON", BS_AUTORADIOBUTTON, false},
        {L"BUTTON", BS_GROUPBOX, false},
        {L"STATIC", SS_LEFT, false},  // SS_LEFT is 0, as BS_PUSHBUTTON is
        {L"EDIT", ES_LEFT, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        HWND control =
            CreateWindowW(c.windowClass, L"x", WS_CHILD | c.style, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(control, nullptr) << "case " << row;
        EXPECT_EQ(EnterPresses(control), c.pressed) << "case " << row;
        DestroyWindow(control);
        ++row;
    }
    // With no focused control there is nothing to press, so null gives false.
    EXPECT_FALSE(EnterPresses(nullptr));
    DestroyWindow(parent);
}

}  // namespace
