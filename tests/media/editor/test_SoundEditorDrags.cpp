// Drags on the sound editor's level strip in a real window: a press, cursor
// moves the strip reads on its 10 ms pulses, a release. While the drag runs
// the edit data keeps the values of the press; the release writes once.

#include "media/editor/EditDataSupport.h"

#include "media/editor/SE_Ruler.h"
#include "media/editor/SE_ScrollerQt.h"
#include "media/editor/SE_SoundLevelView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <vector>

namespace {

constexpr int kFrameRate = 12;
constexpr float kZoom = 0.25f; // 249 pixels a second, 20.75 a frame
constexpr float kPpf = 20.75f;

// Clips on a level strip in a window.
struct LevelWindow {
    explicit LevelWindow(std::vector<editfx::Placement> placements) : cells(editfx::Cells(placements))
    {
        data.SetPars(&cells, streamed, kFrameRate, 0x00c08040);
        data.SetZoomFactor(kZoom);
        scroller = new SE_ScrollerQt(&top);
        top.resize(1000, SE_ScrollerQt::kHeight);
        scroller->resize(1000, SE_ScrollerQt::kHeight);
        level = new SE_SoundLevelView(&data, SE_ScrollerQt::kHeight);
        level->CreateInit();
        level->SetBinding({true, true, true, true});
        scroller->InstallView(level);
        level->UpdateDisplay();
        data.AddObserver(&recorder);
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    ~LevelWindow()
    {
        delete scroller;
        editfx::Release(cells);
    }
    // The left edge of clip i in the strip, as it is drawn.
    static int ClipX(long start) { return int(float(start + 1) * kPpf); }
    static constexpr int kClipY = SE_SoundLevelView::kRulerGap + 20;

    void MoveTo(int x)
    {
        const QPoint to = scroller->mapToGlobal(QPoint(x, kClipY));
        QCursor::setPos(to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == to; }, 2000));
    }
    void Press(int x)
    {
        MoveTo(x);
        QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(x, kClipY));
    }
    // Moves across a few pulses.
    void Hold(int x)
    {
        MoveTo(x);
        QTest::qWait(40);
    }
    void Release(int x) { QTest::mouseRelease(scroller, Qt::LeftButton, {}, QPoint(x, kClipY)); }
    std::vector<long> Starts() const
    {
        std::vector<long> s;
        for (int i = 0; i < data.GetNbOfBuffer(); ++i)
            s.push_back(data.GetStartFrame(i));
        return s;
    }
    std::vector<long> Stops() const
    {
        std::vector<long> s;
        for (int i = 0; i < data.GetNbOfBuffer(); ++i)
            s.push_back(data.GetStopFrame(i));
        return s;
    }
    // The frames the strip shows for clip i.
    std::pair<long, long> Shown(int i) const
    {
        long a = 0, b = 0;
        level->GetStartAndStopFrame(i, a, b);
        return {a, b};
    }

    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    editfx::Recorder recorder;
    QWidget top;
    SE_ScrollerQt* scroller;
    SE_SoundLevelView* level;
};

} // namespace

TEST(WindowSoundEditorLevelDrags, DragsKeepThePlacementRulesAndWriteOnRelease)
{
    struct Row {
        const char* what;
        std::vector<editfx::Placement> clips;
        int pressX; // strip pixels
        int moveX;  // -1: released where pressed
        std::vector<long> starts, stops; // after the release
        std::pair<long, long> shownWhileHeld; // the dragged clip, before the release
    };
    const int b = LevelWindow::ClipX(8); // clip B's left edge
    const Row rows[] = {
        // The start edge dragged far left stops at the clip before (A ends at 6).
        {"start edge", {{0, 6}, {8, 26}}, b + 2, 50, {0, 6}, {6, 26}, {6, 26}},
        // Pressed and released in place: the cell under the press.
        {"start edge, no move", {{0, 6}, {8, 26}}, b + 2, -1, {0, 8}, {6, 26}, {8, 26}},
        // The stop edge dragged right stops at the next clip (C starts at 30).
        {"stop edge", {{8, 26}, {30, 36}}, LevelWindow::ClipX(26) - 3, 900, {8, 30}, {30, 36}, {8, 30}},
        // The whole clip dragged onto its neighbour pushes it aside: C is
        // displaced least into the gap B left, and the clips are kept in
        // start order (A, C, B).
        {"clip onto C", {{0, 6}, {8, 26}, {30, 36}}, b + 100, b + 100 + int(18 * kPpf), {0, 20, 26}, {6, 26, 44},
         {26, 44}},
        // Left of frame 0 it stops at 0.
        {"clip left of 0", {{5, 10}}, LevelWindow::ClipX(5) + 50, 2, {0}, {5}, {0, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LevelWindow w(r.clips);
        const std::vector<long> startsBefore = w.Starts();
        w.Press(r.pressX);
        ASSERT_TRUE(w.level->InDrag());
        const int index = w.data.GetSelection();
        w.Hold(r.moveX < 0 ? r.pressX : r.moveX);
        EXPECT_EQ(w.Shown(index), r.shownWhileHeld);
        EXPECT_EQ(w.Starts(), startsBefore) << "the edit data changed before the release";
        const size_t noticesBefore = w.recorder.flags.size();
        w.Release(r.moveX < 0 ? r.pressX : r.moveX);
        EXPECT_FALSE(w.level->InDrag());
        EXPECT_EQ(w.Starts(), r.starts);
        EXPECT_EQ(w.Stops(), r.stops);
        // One write: at most one notice of clip frames (the range markers may follow).
        size_t frameNotices = 0;
        for (size_t i = noticesBefore; i < w.recorder.flags.size(); ++i)
            frameNotices += (w.recorder.flags[i] & 8u) != 0;
        EXPECT_LE(frameNotices, 1u);
    }
}

TEST(WindowSoundEditorLevelDrags, TheResizeCursorShowsOnlyNearASelectedClipsEdges)
{
    LevelWindow w({{0, 6}, {8, 26}});
    auto move = [&](int x) {
        const QPoint p(x, LevelWindow::kClipY);
        QMouseEvent event(QEvent::MouseMove, p, w.scroller->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w.scroller, &event);
        return w.scroller->testAttribute(Qt::WA_SetCursor) && w.scroller->cursor().shape() == Qt::SizeHorCursor;
    };
    const int left = LevelWindow::ClipX(8), right = left + int(18 * kPpf);
    EXPECT_FALSE(move(left + 2)) << "not selected";
    w.data.SetSelection(1);
    struct Row {
        int x;
        bool resize;
    } rows[] = {{left, true}, {left + 7, true}, {left + 8, false}, {left + 100, false}, {right - 8, false},
                {right - 7, true}, {right - 1, true}};
    for (const Row& r : rows)
        EXPECT_EQ(move(r.x), r.resize) << r.x - left;
}
