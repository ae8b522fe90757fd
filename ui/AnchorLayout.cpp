/*
 * Moves and stretches child windows as their parent's client area changes, working from a stored
 * layout instead of the last positions, so that rounding does not build up over many resizes.
 * Attach records the client size and the children's rectangles, and Apply passes them through
 * AnchoredRect, which handles the two axes separately with Place. Rescale rewrites the stored
 * layout for another scale. Attach has to come first, since Apply returns at once while no window
 * is set.
 */
#include "ui/AnchorLayout.h"

namespace {
// One axis: the near and far edges for a growth of `grow` pixels.
void Place(LONG& nearEdge, LONG& farEdge, LONG grow, bool nearAnchored, bool farAnchored) {
    if (nearAnchored && farAnchored) {
        farEdge += grow;
    } else if (farAnchored) {
        nearEdge += grow;
        farEdge += grow;
    } else if (!nearAnchored) {
        // Both edges move by the same truncated half, so the size is kept: a growth of 5 moves
        // them by 2, a growth of -5 by -2.
        nearEdge += grow / 2;
        farEdge += grow / 2;
    }
}
}  // namespace

RECT AnchoredRect(const RECT& designed, SIZE designedSize, SIZE size, UINT anchors) {
    RECT placed = designed;
    // The growth is negative when the client area is smaller than designed; stretched controls
    // then shrink and far-anchored ones move back.
    Place(placed.left, placed.right, size.cx - designedSize.cx, (anchors & kAnchorLeft) != 0,
          (anchors & kAnchorRight) != 0);
    Place(placed.top, placed.bottom, size.cy - designedSize.cy, (anchors & kAnchorTop) != 0,
          (anchors & kAnchorBottom) != 0);
    // Never narrower than nothing, however small the window is made.
    if (placed.right < placed.left) placed.right = placed.left;
    if (placed.bottom < placed.top) placed.bottom = placed.top;
    return placed;
}

void CAnchorLayout::Attach(HWND parent, const std::vector<Rule>& rules, UINT others) {
    window = parent;
    items.clear();
    RECT client = {};
    GetClientRect(window, &client);
    designedSize = SIZE{client.right, client.bottom};
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Item item = {child, {}, others};
        GetWindowRect(child, &item.designed);
        // Passing the rectangle as two points turns both corners from screen into client
        // coordinates, the space AnchoredRect works in.
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&item.designed), 2);
        int id = GetDlgCtrlID(child);
        for (const Rule& rule : rules) {
            // The search does not stop at a match, so the last of several rules for one id wins.
            if (rule.id == id) item.anchors = rule.anchors;
        }
        items.push_back(item);
    }
}

void CAnchorLayout::Apply() {
    if (!window || !IsWindow(window)) return;
    RECT client = {};
    GetClientRect(window, &client);
    SIZE size = {client.right, client.bottom};
    HDWP moves = BeginDeferWindowPos(static_cast<int>(items.size()));
    bool moved = false;
    for (Item& item : items) {
        // A child may have been destroyed since Attach; its entry stays in the list and is passed
        // over.
        if (!IsWindow(item.control)) continue;
        RECT now = {};
        GetWindowRect(item.control, &now);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&now), 2);
        // On an axis without stretching, the current size replaces the stored one while the stored
        // near edge stays: with left at 10 and a width now of 60, right becomes 70.
        if (!((item.anchors & kAnchorLeft) && (item.anchors & kAnchorRight)))
            item.designed.right = item.designed.left + (now.right - now.left);
        if (!((item.anchors & kAnchorTop) && (item.anchors & kAnchorBottom)))
            item.designed.bottom = item.designed.top + (now.bottom - now.top);
        RECT placed = AnchoredRect(item.designed, designedSize, size, item.anchors);
        // Children already in place are left out, so a call that changes nothing causes no redraw.
        if (EqualRect(&placed, &now)) continue;
        moved = true;
        // DeferWindowPos may return a different handle, so its result has to be carried into the
        // next call.
        if (moves)
            moves = DeferWindowPos(moves, item.control, nullptr, placed.left, placed.top, placed.right - placed.left,
                                   placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves) EndDeferWindowPos(moves);
    // Static texts and lines are not drawn again in full when they only
    // grow, and controls moved together over each other's old places can
    // leave stale pixels between them: all of it is drawn again.
    if (moved) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Moves no window; the new layout shows at the next Apply. MulDiv rounds to nearest, so from 96 to
// 144 an edge at 75 goes to 113.
void CAnchorLayout::Rescale(int from, int to) {
    if (from <= 0 || to <= 0 || from == to) return;
    designedSize = SIZE{MulDiv(designedSize.cx, to, from), MulDiv(designedSize.cy, to, from)};
    for (Item& item : items) {
        RECT& r = item.designed;
        r = RECT{MulDiv(r.left, to, from), MulDiv(r.top, to, from), MulDiv(r.right, to, from), MulDiv(r.bottom, to, from)};
    }
}
