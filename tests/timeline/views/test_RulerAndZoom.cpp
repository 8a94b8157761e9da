// The ruler with its playback range bar and the zoom bar: handle zones,
// clamped drags, locked ranges, frame/cell mapping across zooms, labels in
// both numbering systems, slider values and zoom steps.

#include "core/geometry/UT_TimeUnits.h"
#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/views/TL_TimelineBar.h"
#include "timeline/views/TL_TimelineRuler.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the codes in order; the sender is not kept.
struct Codes : TL_Listener {
    std::vector<int> codes;
    void OnNotified(TL_Notifier*, int code) override { codes.push_back(code); }
};

const PL_Keyboard::Flags none(0);
// The modifier that turns the wheel into a zoom in the zoom bar test.
const PL_Keyboard::Flags command(int(Qt::ControlModifier));

// Builds a range bar of 2000 by 23 pixels in one go. The listener comes last, so the setup sends
// nothing into the record.
struct RangeRig {
    TL_RangeBar bar;
    Codes codes;
    RangeRig(int cw, int min, int max, bool locked)
    {
        bar.SetSize(2000, 23);
        bar.SetCellWidth(cw);
        bar.SetMinCellIndex(min);
        bar.SetMaxCellIndex(max);
        bar.SetLocked(locked);
        bar.AddListener(codes);
    }
};

// The numbering system belongs to a shared instance, so it is put back on leaving the scope, also
// when a test ends early. Later tests would otherwise see feet and frames.
struct UnitsGuard {
    ~UnitsGuard() { UT_TimeUnits::GetInstance()->SetNumberingSystem(UT_TimeUnits::eFrames); }
};

} // namespace

TEST(TimelineRuler, HandleZonesAreTheSmallerOfHalfACellAndFour)
{
    // Range cells 3..6: start edge at 3 cw, end edge at 7 cw.
    struct Case {
        // A zone reaches as far before its edge as the limit and stops one pixel short of it
        // behind. With cells of 8 the limit is 4, so the zone at 24 is 20 to 27. With cells of 5
        // it is 5 / 2 = 2, so the zone at 15 is 13 to 16. With cells of 30 it stays at 4.
        int cw, x;
        bool locked, over;
    } cases[] = {
        {8, 24 - 4, false, true},  {8, 24 + 3, false, true},  {8, 24 + 4, false, false}, {8, 24 - 5, false, false},
        {8, 56 - 4, false, true},  {8, 56 + 3, false, true},  {8, 56 + 4, false, false}, {8, 40, false, false},
        {5, 15 - 2, false, true},  {5, 15 + 1, false, true},  {5, 15 + 2, false, false}, {5, 15 - 3, false, false},
        {5, 35 - 2, false, true},  {5, 35 + 2, false, false}, {30, 90 - 4, false, true}, {30, 90 - 5, false, false},
        {8, 56, true, false},      {8, 24, true, true},  // locked: the end zone is off, the start zone is not
    };
    for (const Case& c : cases) {
        RangeRig r(c.cw, 3, 6, c.locked);
        EXPECT_EQ(r.bar.TestIfOverSelector(c.x, 10), c.over) << c.cw << " " << c.x << " " << c.locked;
    }
    RangeRig r(8, 3, 6, false);
    // The x is on the end handle, so the height alone decides: 23 is one past the bar's last row.
    EXPECT_FALSE(r.bar.TestIfOverSelector(56, 23));
    EXPECT_FALSE(r.bar.TestIfOverSelector(56, -1));
}

TEST(TimelineRuler, DraggedEndsStopAtEachOtherAndNotifyEachMove)
{
    RangeRig r(8, 3, 6, false);
    ASSERT_EQ(r.bar.OnLeftButtonDown(24, 5, none), &r.bar); // start handle
    // 33 is in cell 4. The move to 200 would be cell 25 but stops at the end, so the range shrinks
    // to the single cell 6 and doesn't turn over.
    r.bar.OnMouseMove(33, 5, none, &r.bar);
    EXPECT_EQ(r.bar.GetMinCellIndex(), 4);
    r.bar.OnMouseMove(200, 5, none, &r.bar); // past the end
    EXPECT_EQ(r.bar.GetMinCellIndex(), 6);
    EXPECT_EQ(r.bar.GetMaxCellIndex(), 6);
    r.bar.OnMouseMove(-50, 5, none, &r.bar); // before 0: cell 0
    r.bar.OnLeftButtonUp(-50, 5, none, &r.bar);
    EXPECT_EQ(r.bar.GetMinCellIndex(), 0);
    // The start changes three times, to 4, 6 and 0, and the whole drag sends four codes.
    EXPECT_EQ(r.codes.codes, (std::vector<int>{0, 0, 0, 0}));

    r.codes.codes.clear();
    // A click anywhere on the end handle, even just past its edge, leaves the end where it is.
    for (const int x : {52, 55, 56, 59}) {
        // 52 to 59 is the full zone around the edge at 56. A press that doesn't move the end sends
        // no code at all.
        ASSERT_EQ(r.bar.OnLeftButtonDown(x, 5, none), &r.bar) << x;
        r.bar.OnMouseMove(x, 5, none, &r.bar);
        r.bar.OnLeftButtonUp(x, 5, none, &r.bar);
        EXPECT_EQ(r.bar.GetMaxCellIndex(), 6) << x;
    }
    EXPECT_TRUE(r.codes.codes.empty());
    ASSERT_EQ(r.bar.OnLeftButtonDown(56, 5, none), &r.bar); // end handle
    // The end is the cell before the nearest cell edge: 60 goes to the edge at 64, so cell 7, and
    // 64 gives the same. 59 still goes to 56, which is why the clicks above kept cell 6.
    r.bar.OnMouseMove(60, 5, none, &r.bar);                 // one cell on: cell 7
    r.bar.OnMouseMove(64, 5, none, &r.bar);                 // same cell: ignored
    EXPECT_EQ(r.bar.GetMaxCellIndex(), 7);
    // Moves the start during the drag, so the next move has a new limit to stop at. The setter
    // itself sends no code.
    r.bar.SetMinCellIndex(5);
    r.bar.OnMouseMove(9, 5, none, &r.bar); // before the start
    EXPECT_EQ(r.bar.GetMaxCellIndex(), 5);
    r.bar.OnMouseMove(5000, 5, none, &r.bar); // held inside the bar
    EXPECT_EQ(r.bar.GetMaxCellIndex(), 1999 / 8);
    EXPECT_EQ(r.codes.codes, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(r.bar.OnLeftButtonDown(40 * 8, 5, none), nullptr); // nowhere near a handle
}

TEST(TimelineRuler, LockedRangeHasNoHandlesAndThePressFallsThrough)
{
    TL_TimelineRuler ruler;
    Codes codes;
    ruler.AddListener(codes);
    ruler.SetCellWidth(8);
    ruler.SetStartFrameRange(3);
    ruler.SetEndFrameRange(6);
    ruler.SetCurrentFrame(10, false);
    // The range is locked unless it is freed, and setting its frames works all the same.
    ASSERT_FALSE(ruler.IsPlaybackRangeFree());
    EXPECT_EQ(ruler.GetRangeBar().OnLeftButtonDown(24, 5, none), nullptr);
    // Over the locked start handle, away from the playhead: nothing at all.
    EXPECT_EQ(ruler.OnLeftButtonDown(24, 5, none), nullptr);
    EXPECT_EQ(ruler.GetStartFrameRange(), 3);
    EXPECT_EQ(ruler.GetCurrentFrame(), 10);
    EXPECT_TRUE(codes.codes.empty());
    // Elsewhere the playhead takes the press.
    EXPECT_EQ(ruler.OnLeftButtonDown(100, 5, none), &ruler.GetSelector());
    // 100 / 8 is cell 12, and with one frame to a cell that is frame 12.
    EXPECT_EQ(ruler.GetCurrentFrame(), 12);
    ruler.OnLeftButtonUp(100, 5, none, &ruler.GetSelector());
    // The ruler's listeners hear of the new frame before 9898, and once more before the closing
    // 9899.
    EXPECT_EQ(codes.codes, (std::vector<int>{2, 9898, 2, 9899}));

    // Free: the same press drags the start.
    ruler.SetPlaybackRangeFree(true);
    EXPECT_TRUE(ruler.IsPlaybackRangeFree());
    // The control returned by the press has to be passed to the moves and the release, since it
    // tells the ruler which part is being dragged.
    TL_VisualControl* capture = ruler.OnLeftButtonDown(24, 5, none);
    EXPECT_EQ(capture, &ruler.GetRangeBar());
    ruler.OnMouseMove(41, 5, none, capture);
    ruler.OnLeftButtonUp(41, 5, none, capture);
    EXPECT_EQ(ruler.GetStartFrameRange(), 5);
    EXPECT_EQ(ruler.GetEndFrameRange(), 6);
    // The playhead's handle wins over a range handle under it.
    ruler.SetCurrentFrame(6, false);
    // The playhead on cell 6 covers x 48 to 55 and the end handle 52 to 59, so 52 lies in both.
    EXPECT_EQ(ruler.OnLeftButtonDown(52, 5, none), &ruler.GetSelector());
}

TEST(TimelineRuler, RangeCellsMapBackToTheirFirstFrames)
{
    // Declared before the ruler, which is given its address.
    TL_TimelineMapper mapper;
    mapper.SetFramesPerCell(2);
    TL_TimelineRuler ruler;
    ruler.SetMapper(&mapper);
    ruler.SetCellWidth(8);
    ruler.SetPlaybackRangeFree(true);
    // With two frames to a cell, 4 / 2 = 2 and 9 / 2 = 4. The end edge is behind cell 4, at 5 * 8
    // = 40, and that is where the press goes.
    ruler.SetStartFrameRange(4); // cell 2
    ruler.SetEndFrameRange(9);   // cell 4
    EXPECT_EQ(ruler.GetRangeBar().GetMinCellIndex(), 2);
    EXPECT_EQ(ruler.GetRangeBar().GetMaxCellIndex(), 4);
    TL_VisualControl* capture = ruler.OnLeftButtonDown(40, 5, none); // end edge
    ASSERT_EQ(capture, &ruler.GetRangeBar());
    ruler.OnMouseMove(60, 5, none, capture); // cell 7
    // Cell 7 holds frames 14 and 15, and the drag gives the first of them. The start keeps its
    // frame because its handle wasn't moved.
    EXPECT_EQ(ruler.GetEndFrameRange(), 14);
    EXPECT_EQ(ruler.GetStartFrameRange(), 4);
}

TEST(TimelineRuler, ZoomKeepsTheFramesAndRemapsTheCells)
{
    TL_TimelineRuler ruler;
    ruler.SetCellWidth(8);
    ruler.SetCurrentFrame(37, false);
    ruler.SetStartFrameRange(5);
    ruler.SetEndFrameRange(40);
    ruler.SetLastFrame(30);
    // The frames were set at width 8 and have to survive the new width. The ruler stays 2000 wide,
    // so the last cell index becomes 2000 / 20 - 1 = 99.
    ruler.SetCellWidth(20);
    EXPECT_EQ(ruler.GetCellWidth(), 20);
    EXPECT_EQ(ruler.GetWidth(), 2000);
    EXPECT_EQ(ruler.GetSelector().GetCellWidth(), 20);
    EXPECT_EQ(ruler.GetSelector().GetMaxCellIndex(), 99);
    EXPECT_EQ(ruler.GetSelector().GetCursorPosition(), 37);
    EXPECT_EQ(ruler.GetRangeBar().GetCellWidth(), 20);
    EXPECT_EQ(ruler.GetRangeBar().GetMinCellIndex(), 5);
    EXPECT_EQ(ruler.GetRangeBar().GetMaxCellIndex(), 40);
    EXPECT_EQ(ruler.GetRangeBar().GetLastCell(), 30);
    // The width has to reach the furthest of the current frame 37, the range end 40 and the last
    // frame 30. With the current frame at 70 that one decides.
    EXPECT_EQ(ruler.GetMinimalWidth(), 20 * 40 + 1);
    ruler.SetCurrentFrame(70, false);
    EXPECT_EQ(ruler.GetMinimalWidth(), 20 * 70 + 1);
}

TEST(TimelineRuler, LabelsFollowTheNumberingSystem)
{
    UnitsGuard guard;
    const int cw = 30;
    for (auto system : {UT_TimeUnits::eFrames, UT_TimeUnits::eFeetAndFrames}) {
        UT_TimeUnits::GetInstance()->SetNumberingSystem(system);
        TL_Ruler ruler;
        ruler.SetCellWidth(cw);
        ruler.SetSize(40 * cw, 23);
        // The image is filled with white first, so a pixel of another colour must have been drawn
        // by the ruler.
        QImage image(40 * cw, 23, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TL_GraphicToolbox toolbox(&painter, nullptr);
        const QColor ink = TL_GraphicToolbox::ToQColor(toolbox.GetShadowColor());
        ruler.Draw(&toolbox, 0, 0, 0, 0, 40 * cw, 23);
        // The painter is ended before the pixels are read.
        painter.end();
        for (int cell = 0; cell < 40; ++cell) {
            // Text only above the ticks; the tick sits in the cell's last column.
            bool ink_found = false;
            // Leaves out the cell's last column and the bottom 6 rows, where a tick would pass for
            // text.
            for (int x = cell * cw; x < cell * cw + cw - 1; ++x)
                for (int y = 0; y < 23 - 6; ++y)
                    ink_found = ink_found || image.pixelColor(x, y) != QColor(Qt::white);
            EXPECT_EQ(ink_found, UT_TimeUnits::GetInstance()->ShouldLabelCell(cell)) << system << " " << cell;
            // Row 19 is on the tick and row 15 above it, which bounds the tick's height from both
            // sides.
            EXPECT_EQ(image.pixelColor(cell * cw + cw - 1, 23 - 4), ink) << cell;
            EXPECT_EQ(image.pixelColor(cell * cw + cw - 1, 23 - 8), QColor(Qt::white)) << cell;
        }
    }
}

TEST(TimelineZoomBar, ValuesCellWidthsAndSteps)
{
    TL_TimelineBar bar;
    Codes codes;
    bar.AddListener(codes);
    EXPECT_EQ(bar.GetWidth(), 82);
    EXPECT_EQ(bar.GetHeight(), 16);
    TL_ScaleFactorSelector& s = bar.GetSelector();
    struct Case {
        // 21 is where the slider starts within the bar. Its travel runs from 5 to 53, 48 pixels:
        // offset 29 gives 24 * 100 / 48 = 50, and the cell width is 5 + 50 * 25 / 100 = 17,
        // rounded down. Offsets 2 and 60 are held at the ends.
        int x, value, cw;
    } cases[] = {{21 + 5, 0, 5}, {21 + 29, 50, 17}, {21 + 53, 100, 30}, {21 + 60, 100, 30}, {21 + 2, 0, 5}};
    for (const Case& c : cases) {
        TL_VisualControl* capture = bar.OnLeftButtonDown(c.x, 6, none);
        ASSERT_EQ(capture, &s) << c.x;
        bar.OnLeftButtonUp(c.x, 6, none, capture);
        EXPECT_EQ(s.GetCurrentValue(), c.value) << c.x;
        EXPECT_EQ(bar.GetCellWidth(), c.cw) << c.x;
    }
    EXPECT_EQ(bar.OnLeftButtonDown(10, 6, none), nullptr);      // the icon
    EXPECT_EQ(bar.OnLeftButtonDown(21 + 10, 14, none), nullptr); // below the slider

    bar.SetCellWidth(8);
    // The way back: (8 - 5) * 100 / 25 = 12, and 5 + 12 * 25 / 100 = 8 gives the same width again.
    EXPECT_EQ(s.GetCurrentValue(), 12);
    EXPECT_EQ(bar.GetCellWidth(), 8);

    codes.codes.clear();
    // Starts less than a zoom step from the end, so the step is cut off at 100. Setting the value
    // directly sends no code; the two codes checked below come from the two zooms that changed it.
    s.SetCurrentValue(98);
    bar.OnZoomIn();
    EXPECT_EQ(s.GetCurrentValue(), 100);
    bar.OnZoomIn(); // at the top: nothing sent
    s.SetCurrentValue(2);
    bar.OnZoomOut();
    EXPECT_EQ(s.GetCurrentValue(), 0);
    bar.OnZoomOut();
    EXPECT_EQ(codes.codes, (std::vector<int>{0, 0}));

    bar.OnMouseWheel(30, 6, 120, 0, none); // the window scrolls instead
    EXPECT_EQ(s.GetCurrentValue(), 0);
    // One wheel notch of 120 moves the value by 4, and the opposite notch takes it back.
    bar.OnMouseWheel(30, 6, 120, 0, command);
    EXPECT_EQ(s.GetCurrentValue(), 4);
    bar.OnMouseWheel(30, 6, -120, 0, command);
    EXPECT_EQ(s.GetCurrentValue(), 0);

    bar.SetSize(82, 30);
    // The slider is centred again in the new height, at 6 + 1 = 7, while its x stays.
    EXPECT_EQ(s.GetPositionY(), (30 - 16 - 1) / 2 + 1);
    EXPECT_EQ(s.GetPositionX(), 21);
}

TEST(TimelineZoomBar, SteppedModeSnapsAndNeverDividesByZero)
{
    TL_ScaleFactorSelector s;
    s.SetContinuousMode(false);
    s.SetNumberOfSteps(3);
    // Three steps make two segments of 24 pixels, whatever the distance between their values.
    // Position 12 is half of 0 to 10, so 5, and position 15 is 15 * 10 / 24 = 6, rounded down.
    s.SetStepValue(0, 0);
    s.SetStepValue(1, 10);
    s.SetStepValue(2, 100);
    s.SetStepValue(5, 7); // out of order: ignored
    s.SetNewVisualPos(12); // half of the first segment
    EXPECT_EQ(s.GetCurrentValue(), 5);
    // 5 is equally far from 0 and 10, and the tie goes to the lower step.
    EXPECT_EQ(s.GetSteppedCurrentValue(), 0);
    s.SetNewVisualPos(15); // 6: nearer the second step
    EXPECT_EQ(s.GetCurrentValue(), 6);
    EXPECT_EQ(s.GetSteppedCurrentValue(), 10);
    s.SetNewVisualPos(48);
    EXPECT_EQ(s.GetCurrentValue(), 100);
    s.SetCurrentValue(500); // past every step: the last
    EXPECT_EQ(s.GetSteppedCurrentValue(), 100);

    // A single step leaves no segment to divide the travel by, so the positions tried here give
    // that step's value, 0.
    s.SetNumberOfSteps(1);
    EXPECT_EQ(s.GetNumberOfSteps(), 1);
    for (int p : {0, 20, 48}) {
        s.SetNewVisualPos(p);
        EXPECT_EQ(s.GetCurrentValue(), 0) << p;
    }
    EXPECT_EQ(s.GetSteppedCurrentValue(), 0);

    // 59 segments on 48 pixels would be less than a pixel each, which is 0 in whole numbers. A
    // segment counts as one pixel instead: position 20 is step 20 with value 40, and position 48
    // is step 48 with value 96, not the last step's 118.
    s.SetNumberOfSteps(60);
    for (int i = 0; i < 60; ++i)
        s.SetStepValue(i, i * 2);
    s.SetNewVisualPos(0);
    EXPECT_EQ(s.GetCurrentValue(), 0);
    s.SetNewVisualPos(20);
    EXPECT_EQ(s.GetCurrentValue(), 40);
    s.SetNewVisualPos(48);
    EXPECT_EQ(s.GetCurrentValue(), 96);
    EXPECT_EQ(s.GetSteppedCurrentValue(), 96);
}
