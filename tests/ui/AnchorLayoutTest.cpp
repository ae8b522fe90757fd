// The anchored layout: where a control goes as its window grows (or is
// made smaller than designed), and a real window's children following it.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/AnchorLayout.h"

namespace {

// One window size and the rectangle expected at it; name appears in the failure message.
struct AnchorCase {
    const char* name;
    UINT anchors;
    SIZE size;
    RECT expected;
};

TEST(AnchorLayout, EachAnchoringPlacesTheControl) {
    // A control at (10, 20)-(60, 40) in a window designed 200 x 100.
    const RECT designed = {10, 20, 60, 40};
    // Expected values follow from the growth against this size. At 400 x 300 both axes grow by
    // 200: a moving edge goes from 10 to 210, a stretched right edge from 60 to 260, and a centred
    // control shifts by 100.
    const SIZE designedSize = {200, 100};
    // At 201 x 103 the growth is 1 and 3, whose halves round to 0 and 1, hence (10, 21). At 100 x
    // 60 the stretched edges would land at 60 - 100 = -40 and 40 - 40 = 0, before the left and top
    // edges, so they stop at 10 and 20 and leave an empty rectangle.
    const AnchorCase cases[] = {
        {"designed size: every anchoring leaves it", kAnchorAll, {200, 100}, {10, 20, 60, 40}},
        {"designed size, centred", kAnchorCentre, {200, 100}, {10, 20, 60, 40}},
        {"top left stays", kAnchorTopLeft, {400, 300}, {10, 20, 60, 40}},
        {"all four stretch both ways", kAnchorAll, {400, 300}, {10, 20, 260, 240}},
        {"bottom right moves with the corner", kAnchorBottomRight, {400, 300}, {210, 220, 260, 240}},
        {"bottom left moves down only", kAnchorBottomLeft, {400, 300}, {10, 220, 60, 240}},
        {"top wide stretches across only", kAnchorTopWide, {400, 300}, {10, 20, 260, 40}},
        {"bottom wide stretches across and moves down", kAnchorBottomWide, {400, 300}, {10, 220, 260, 240}},
        {"centred moves by half the growth", kAnchorCentre, {400, 300}, {110, 120, 160, 140}},
        {"odd growth: centred rounds toward the designed place", kAnchorCentre, {201, 103}, {10, 21, 60, 41}},
        {"one axis grows only", kAnchorAll, {200, 150}, {10, 20, 60, 90}},
        {"smaller than designed: moves back", kAnchorBottomRight, {180, 90}, {-10, 10, 40, 30}},
        {"far smaller than designed: stretched control is never inverted", kAnchorAll, {100, 60}, {10, 20, 10, 20}},
    };
    for (const AnchorCase& c : cases) {
        RECT placed = AnchoredRect(designed, designedSize, c.size, c.anchors);
        EXPECT_TRUE(EqualRect(&placed, &c.expected))
            << c.name << ": got " << placed.left << "," << placed.top << "-" << placed.right << "," << placed.bottom;
    }
}

// A plain parent window (client 200 x 100) with three static children.
class AnchoredWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A popup without border or caption has a client area as large as the window, so the sizes
        // given here and in Resize are client sizes too.
        parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        list = Child(1, {10, 10, 190, 60});
        button = Child(2, {120, 70, 190, 90});
        picture = Child(3, {50, 70, 80, 90});
    }
    // Destroying the parent destroys its children as well.
    void TearDown() override { DestroyWindow(parent); }
    HWND Child(int id, RECT at) {
        // For a child window the menu argument carries the control id, by which Attach names the
        // children.
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, at.left, at.top, at.right - at.left,
                               at.bottom - at.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                               nullptr);
    }
    RECT Place(HWND child) {
        RECT r = {};
        GetWindowRect(child, &r);
        // GetWindowRect answers in screen coordinates; the rectangle is mapped as two points into
        // the parent's client area to compare with the designed places.
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void Resize(int width, int height) {
        SetWindowPos(parent, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND parent = nullptr, list = nullptr, button = nullptr, picture = nullptr;
};

TEST_F(AnchoredWindow, ChildrenFollowTheSizeAndComeBack) {
    CAnchorLayout layout;
    // Child 3 is not listed and so gets the centred default. Attach must come before the first
    // Resize, as the designed size is taken from the window here.
    layout.Attach(parent, {{1, kAnchorAll}, {2, kAnchorBottomRight}}, kAnchorCentre);
    EXPECT_EQ(layout.DesignedSize().cx, 200);
    EXPECT_EQ(layout.DesignedSize().cy, 100);

    Resize(500, 400);
    layout.Apply();
    // Both axes grow by 300: the list's far corner moves from (190, 60) to (490, 360), the button
    // shifts by 300 and the picture by 150, from (50, 70) to (200, 220).
    RECT expected[3] = {{10, 10, 490, 360}, {420, 370, 490, 390}, {200, 220, 230, 240}};
    HWND children[3] = {list, button, picture};
    for (int i = 0; i < 3; ++i) {
        RECT now = Place(children[i]);
        EXPECT_TRUE(EqualRect(&now, &expected[i])) << "child " << i + 1 << " at " << now.left << "," << now.top;
    }

    // A picture that sized itself meanwhile keeps its own size; back at the
    // designed size everything is where the template put it.
    SetWindowPos(picture, nullptr, 0, 0, 40, 10, SWP_NOMOVE | SWP_NOZORDER);
    Resize(200, 100);
    layout.Apply();
    // The picture returns to (50, 70) but keeps 40 x 10, so it ends at (90, 80) and not at the
    // original (80, 90).
    RECT designed[3] = {{10, 10, 190, 60}, {120, 70, 190, 90}, {50, 70, 90, 80}};
    for (int i = 0; i < 3; ++i) {
        RECT now = Place(children[i]);
        EXPECT_TRUE(EqualRect(&now, &designed[i])) << "child " << i + 1 << " at " << now.left << "," << now.top;
    }
}

}  // namespace
