// Drags on the sound editor's two strips in a real window: a press, cursor
// moves the strip reads on its 10 ms pulses, a release. While the drag runs
// the edit data keeps the values of the press; the release writes once.

#include "media/editor/EditDataSupport.h"

#include "media/editor/SE_Ruler.h"
#include "media/editor/SE_ScrollerQt.h"
#include "media/editor/SE_SingleWaveView.h"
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

namespace {

// One clip, frames 0 to 18, of a 4 s stand-in sound on the sound strip at
// 249 pixels a second; the strip's clip area lies below the ruler.
struct SoundWindow {
    SoundWindow(float in, float out, const std::vector<float>& envelopeTimes = {})
        : cells(editfx::Cells({{0, 18, in, out, 4.0f}}))
    {
        if (!envelopeTimes.empty()) {
            SE_SoundBufferDesc d = cells[0].GetSoundBuffer()->GetProperties();
            for (float t : envelopeTimes)
                d.m_envelope.AddPoint({t, 1.0f, 1.0f});
            cells[0].GetSoundBuffer()->SetProperties(d);
        }
        data.SetPars(&cells, streamed, kFrameRate, 0x00c08040);
        data.SetZoomFactor(kZoom);
        data.SetSelection(0);
        scroller = new SE_ScrollerQt(&top);
        top.resize(1000, SE_ScrollerQt::kHeight);
        scroller->resize(1000, SE_ScrollerQt::kHeight);
        strip = new SE_SingleWaveView(SE_ScrollerQt::kHeight);
        strip->CreateInit();
        strip->SetBinding({true, true, true, true});
        scroller->InstallView(strip);
        strip->SetDisplayData(&data);
        strip->UpdateDisplay();
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    ~SoundWindow()
    {
        delete scroller;
        editfx::Release(cells);
    }
    // p in the clip area's image coordinates.
    QPoint At(QPoint p) const
    {
        const UT_Point at = strip->GetWaveView()->GetViewPosition();
        return p + QPoint(at.x, at.y);
    }
    void MoveTo(QPoint p)
    {
        const QPoint to = scroller->mapToGlobal(At(p));
        QCursor::setPos(to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == to; }, 2000));
        QTest::qWait(40);
    }
    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    QWidget top;
    SE_ScrollerQt* scroller;
    SE_SingleWaveView* strip;
};

} // namespace

TEST(WindowSoundEditorSoundDrags, DragsOfThePlayedPartTheStopFrameAndTheEnvelope)
{
    // The played part 1 s to 2 s spans x 249 to 499; the clip area's
    // rectangle runs from y 8 to 99: level-1 lines at y 8 and 58; the stop
    // frame 18 (1.5 s after the start frame) is drawn at x 622.
    struct Row {
        const char* what;
        float in, out;
        std::vector<float> envelope;
        std::vector<QPoint> path; // press, moves...; released at the last
        float start, stop;        // afterwards
        long stopFrame;
        std::vector<float> level2; // the envelope's second-channel levels afterwards
    };
    const float s = 1.0f / 249.0f; // a pixel in seconds
    const Row rows[] = {
        {"stop edge", 1, 2, {}, {{499, 70}, {549, 70}}, 1, 2 + 50 * s, 18, {}},
        {"start edge", 1, 2, {}, {{249, 70}, {200, 70}}, 1 - 49 * s, 2, 18, {}},
        {"both edges, left", 1, 1.02f, {}, {{251, 70}, {231, 70}}, 1 - 20 * s, 1.02f, 18, {}},
        {"both edges, right", 1, 1.02f, {}, {{251, 70}, {271, 70}}, 1, 1.02f + 20 * s, 18, {}},
        {"whole part past the end", 1, 2, {}, {{374, 70}, {874, 70}, {990, 70}}, 3, 4, 18, {}},
        {"whole part past the start", 1, 2, {}, {{374, 70}, {100, 70}, {5, 70}}, 0, 1, 18, {}},
        {"stop frame", 1, 2, {}, {{622, 70}, {672, 70}}, 1, 2, 20, {}},
        // A line press adds a point; 41 pixels below the rectangle it goes,
        // back inside it comes back at the cursor (half way down the band).
        {"envelope line", 1, 2, {}, {{374, 58}, {374, 140}, {374, 78}}, 1, 2, 18, {0.5f}},
        {"envelope line, 41 below", 1, 2, {}, {{374, 58}, {374, 140}}, 1, 2, 18, {}},
        {"envelope line, 41 above", 1, 2, {}, {{374, 58}, {374, -33}}, 1, 2, 18, {}},
        {"envelope line, 40 below", 1, 2, {}, {{374, 58}, {374, 139}}, 1, 2, 18, {0.0f}},
        // Eight points: the press adds none and nothing changes.
        {"eight points", 1, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, {{470, 58}, {470, 78}}, 1, 2, 18,
         {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SoundWindow w(r.in, r.out, r.envelope);
        SE_EnvelopeDesc before;
        w.data.GetEnvelope(0, before);
        w.MoveTo(r.path.front());
        QTest::mousePress(w.scroller, Qt::LeftButton, {}, w.At(r.path.front()));
        ASSERT_TRUE(w.strip->GetWaveView()->InDrag());
        for (size_t i = 1; i < r.path.size(); ++i)
            w.MoveTo(r.path[i]);
        // Nothing written before the release.
        EXPECT_FLOAT_EQ(w.data.GetStartTime(0), r.in);
        EXPECT_FLOAT_EQ(w.data.GetStopTime(0), r.out);
        EXPECT_EQ(w.data.GetStopFrame(0), 18);
        SE_EnvelopeDesc held;
        w.data.GetEnvelope(0, held);
        EXPECT_EQ(held.GetPoints(), before.GetPoints());
        QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, w.At(r.path.back()));
        EXPECT_FALSE(w.strip->GetWaveView()->InDrag());
        EXPECT_NEAR(w.data.GetStartTime(0), r.start, 1e-4);
        EXPECT_NEAR(w.data.GetStopTime(0), r.stop, 1e-4);
        EXPECT_EQ(w.data.GetStopFrame(0), r.stopFrame);
        SE_EnvelopeDesc after;
        w.data.GetEnvelope(0, after);
        std::vector<float> levels;
        for (const auto& p : after.GetPoints())
            levels.push_back(p.m_level2);
        ASSERT_EQ(levels.size(), r.level2.size());
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], r.level2[i], 0.03f);
    }
}

TEST(WindowSoundEditorSoundDrags, TheResizeCursorShowsOverEdgesAndTheStopFrameMarkerButNotOverHandles)
{
    struct Row {
        std::vector<float> envelope;
        QPoint at;
        bool resize;
    };
    const Row rows[] = {
        {{}, {249, 70}, true},   // the played part's left edge
        {{}, {249, 58}, false},  // ... at the second channel's default handle
        {{}, {249, 8}, false},   // ... at the first channel's
        {{}, {499, 70}, true},   // the right edge
        {{}, {622, 70}, true},   // the stop-frame marker
        {{}, {374, 70}, false},  // inside
        {{0.0f}, {249, 58}, false}, // an envelope point's handle
        {{0.0f}, {249, 70}, true},  // the left edge beside it
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.at.x() << "," << r.at.y() << " points " << r.envelope.size());
        SoundWindow w(1, 2, r.envelope);
        const QPoint p = w.At(r.at);
        QMouseEvent event(QEvent::MouseMove, p, w.scroller->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w.scroller, &event);
        EXPECT_EQ(w.scroller->testAttribute(Qt::WA_SetCursor) && w.scroller->cursor().shape() == Qt::SizeHorCursor,
                  r.resize);
    }
}
