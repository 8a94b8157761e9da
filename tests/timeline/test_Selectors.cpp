// The drag selector and the current-frame selector: notification orders,
// clamping to the cell indexes, capture.

#include "timeline/toolkit/TL_Selectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Keeps the codes in order of arrival, so a test can compare whole sequences.
struct Codes : TL_Listener {
    std::vector<int> codes;
    void OnNotified(TL_Notifier*, int code) override { codes.push_back(code); }
};

// Sets up a selector of 1000 by 20 pixels with the default cell width, 8 in these tests. The
// listener is added last, so the setup leaves no codes behind.
template <typename S>
struct Rig {
    S selector;
    Codes codes;
    Rig(int min, int max)
    {
        selector.SetSize(1000, 20);
        selector.SetMinCellIndex(min);
        selector.SetMaxCellIndex(max);
        selector.AddListener(codes);
    }
};

const PL_Keyboard::Flags none(0);

} // namespace

TEST(ToolkitSelectors, PressSelectsTheCellUnderThePointerWithinTheIndexes)
{
    struct Case {
        // With 8 pixels to a cell, 23 is in cell 2, and 7 and 8 fall on either side of the first
        // boundary. 999 would be cell 124 and is held at 20; -5 is held at the minimum.
        int x, min, max, cell;
    } cases[] = {{23, 0, 100, 2}, {-5, 0, 100, 0}, {-5, 3, 100, 3}, {999, 0, 20, 20}, {8, 0, 100, 1}, {7, 0, 100, 0}};
    for (const Case& c : cases) {
        Rig<TL_DragSelector> s(c.min, c.max);
        // A press outside the selector isn't taken, so it gets an x of at least 0. The raw x then
        // goes straight to the positioning.
        s.selector.OnLeftButtonDown(std::max(c.x, 0), 5, none);
        s.selector.SetNewVisualPos(c.x);
        EXPECT_EQ(s.selector.GetCursorPosition(), c.cell) << c.x;
    }
}

TEST(ToolkitSelectors, NotificationOrdersOfBothKinds)
{
    Rig<TL_DragSelector> drag(0, 100);
    EXPECT_EQ(drag.selector.OnLeftButtonDown(3, 5, none), &drag.selector); // cell 0: unchanged
    EXPECT_EQ(drag.codes.codes, (std::vector<int>{9898}));
    drag.selector.OnMouseMove(17, 5, none, &drag.selector);
    drag.selector.OnMouseMove(18, 5, none, &drag.selector); // same cell
    drag.selector.OnLeftButtonUp(40, 5, none, &drag.selector);
    // The drag selector sends 2 when the cell changes: 17 is cell 2, 18 adds nothing, and the
    // release at 40 gives cell 5. Its 9899 comes before that last 2.
    EXPECT_EQ(drag.codes.codes, (std::vector<int>{9898, 2, 9899, 2}));
    EXPECT_EQ(drag.selector.GetCursorPosition(), 5);

    Rig<TL_CurrentFrameSelector> frame(0, 100);
    EXPECT_EQ(frame.selector.OnLeftButtonDown(3, 5, none), &frame.selector);
    EXPECT_EQ(frame.codes.codes, (std::vector<int>{9898, 2})); // reported though unchanged
    frame.selector.OnMouseTimer(17, 5, none, &frame.selector);
    frame.selector.OnLeftButtonUp(40, 5, none, &frame.selector);
    // The current-frame selector sends 2 for press, timer and release alike, and 9899 closes the
    // sequence after the last 2.
    EXPECT_EQ(frame.codes.codes, (std::vector<int>{9898, 2, 2, 2, 9899}));

    // Outside: nothing captured, nothing sent.
    frame.codes.codes.clear();
    // The width and height are exclusive: x 1000 and y 20 are already outside.
    EXPECT_EQ(frame.selector.OnLeftButtonDown(1000, 5, none), nullptr);
    EXPECT_EQ(frame.selector.OnLeftButtonDown(10, 20, none), nullptr);
    EXPECT_TRUE(frame.codes.codes.empty());
}

TEST(ToolkitSelectors, ClampedDragsAndOtherCapturesSendNothingMore)
{
    Rig<TL_DragSelector> s(10, 20);
    TL_DragSelector other;
    s.selector.OnLeftButtonDown(100, 5, none);
    EXPECT_EQ(s.selector.GetCursorPosition(), 12);
    // Cell 30 is held at 20. The moves to 31 and 40 end on 20 again, so there is no change to
    // tell.
    s.selector.OnMouseMove(30 * 8, 5, none, &s.selector);
    EXPECT_EQ(s.selector.GetCursorPosition(), 20);
    const size_t sent = s.codes.codes.size();
    s.selector.OnMouseMove(31 * 8, 5, none, &s.selector);
    s.selector.OnMouseMove(40 * 8, 5, none, &s.selector);
    EXPECT_EQ(s.codes.codes.size(), sent);
    // The last argument names the control that holds the capture; with another one there, move and
    // release are ignored.
    s.selector.OnMouseMove(0, 5, none, &other);
    s.selector.OnLeftButtonUp(0, 5, none, &other);
    EXPECT_EQ(s.selector.GetCursorPosition(), 20);
    EXPECT_EQ(s.codes.codes.size(), sent);
    // The handle covers the current cell, here 20: x from 160 to 167 and y from 0 to 19.
    EXPECT_TRUE(s.selector.TestIfOverSelector(160, 0));
    EXPECT_TRUE(s.selector.toSelect(167, 19));
    EXPECT_FALSE(s.selector.TestIfOverSelector(168, 0));
    EXPECT_FALSE(s.selector.TestIfOverSelector(160, 20));
}
