// The exposure sheet's background thumbnail refresh in a real window: the
// toggle (waveforms computed under "Computing thumbnails...", 80-pixel
// rows, each element's pictures reset from frame 0; off: every picture
// dropped and the timer stopped), the queue filled nearest the current cell
// first, one cell per 1000 ms tick, a whole exposure run refreshed at once,
// colour changes, "update all", and nothing done while hidden or while the
// grid lays out another scene.

#include "render/RenderHelpers.h"
#include "render/SceneTestSupport.h"
#include "sheetcommands/SheetTestSupport.h"

#include "core/base/UT_Progress.h"
#include "document/sound/SE_SoundBuffer.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/lighttable/DS_SLTListBox.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "gui/commands/GUT_CmdUI.h"
#include "sheetcommands/DS_RefreshThumbSys.h"
#include "support/WaitFor.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>; // (column, frame)

// A sound buffer that notes what the window showed while its waveform was computed.
class WatchingBuffer : public SE_SoundBufferIntrf {
public:
    // Registering with the factory is how the window finds this buffer when it computes waveforms;
    // the test hands it over nowhere else. It carries no sound data.
    WatchingBuffer() : SE_SoundBufferIntrf(UT_SharedPtr<SE_SoundData>()) { SE_SoundBufferFactoryAbstract::Register(this); }
    // Leaving the factory on destruction keeps a later test from reaching a dead buffer.
    ~WatchingBuffer() override { SE_SoundBufferFactoryAbstract::Unregister(this); }
    void ComputeFormat() override {}
    void ComputeWaveForm(UT_Progress* progress) override
    {
        ++computed;
        // The progress object is cast across to QWidget. A null progress, one that is not a
        // widget, or a hidden one is still counted in computed but leaves no caption.
        auto* shown = dynamic_cast<QWidget*>(progress);
        if (shown && shown->isVisible())
            captions.push_back(shown->windowTitle());
    }
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
    int computed = 0;
    std::vector<QString> captions;
};

// Seven vector elements C0..C6, each with its own drawing on every frame
// 0..20 (red on even frames, green on odd ones), and "Run": drawing "r" on
// frames 4..9, "s" on 10..12. All columns 60 pixels wide.
class WindowThumbnailRefresh : public ::testing::Test, public SheetProject {
protected:
    void SetUp() override
    {
        // The tests depend on a window that is really exposed and painted, so another platform
        // plugin fails at once with a hint on how to run them.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest exposuresheet_window)";
        // These stored preferences are read from outside the test, so they are fixed before a
        // window is made and each test starts from the same layout.
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 0);
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 0);
        red = build.Colour(CM_Rgba(220, 30, 30, 255));
        green = build.Colour(CM_Rgba(30, 170, 40, 255));
        blue = build.Colour(CM_Rgba(30, 40, 210, 255));
        for (int c = 0; c < 7; ++c) {
            AS_VectorGraphicLevelObj* level = AddVector(QString("C%1").arg(c).toLatin1().constData());
            // A separate drawing is created for each frame, 21 per element, so refreshing one cell
            // of C0 to C6 does not refresh its neighbours.
            for (int f = 0; f <= 20; ++f)
                Expose(level, Painted(level, f % 2 == 0 ? red : green), static_cast<unsigned>(f), 1);
            columns.push_back(level);
        }
        run = AddVector("Run");
        r = Painted(run, green);
        s = Painted(run, green);
        // The last two arguments are the first frame and the length: the empty id covers frames 0
        // to 3, r covers 4 to 9 and s covers 10 to 12.
        Expose(run, DopeSheetDrawingId(), 0, 4);
        Expose(run, r, 4, 6);
        Expose(run, s, 10, 3);
        // Column looks up visible indices, so the visible levels are brought up to date before the
        // first lookup.
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        for (AS_DopeSheetLevelObj* level : AllLevels())
            project->GetTimelineSettings()->SetColumnWidth(*level, 60);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        // Elements are added on top: C0..C6 by grid column, left to right.
        std::sort(columns.begin(), columns.end(),
                  [this](AS_DopeSheetLevelObj* p, AS_DopeSheetLevelObj* q) { return Column(p) < Column(q); });
        // Test columns count from here, and the check below makes sure that the seven elements are
        // adjacent. Without that, base + c would point at the wrong element.
        base = Column(columns[0]);
        for (int c = 0; c < 7; ++c)
            ASSERT_EQ(Column(columns[c]), base + c);
        Select(0, 0, 0, 0, 0, 0);
    }
    void TearDown() override { window.reset(); }

    std::vector<AS_DopeSheetLevelObj*> AllLevels() const
    {
        std::vector<AS_DopeSheetLevelObj*> all(columns.begin(), columns.end());
        all.push_back(run);
        return all;
    }
    // Makes a new drawing holding one square in the given colour. The caller must expose the
    // returned id before the drawing shows on a frame.
    DopeSheetDrawingId Painted(AS_DrawingLevelObj* level, CM_Color* colour)
    {
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* art = new GR_VectorDrawingObj;
        level->GetDrawing(id)->SetDrawingObj(art);
        rt::AddPaintedSquare(*art, 40, colour, ops);
        return id;
    }
    // Takes the drawing exposed at the frame, so the frame must have one; for "Run" that rules out
    // frames 0 to 3.
    static GR_VectorDrawingObj* Art(AS_DrawingLevelObj* level, int frame)
    {
        return dynamic_cast<GR_VectorDrawingObj*>(level->GetDrawing(static_cast<unsigned>(frame))->GetDrawingObj());
    }
    // The grid's absolute column. Select, MarkStale and Queued use numbers relative to base, so
    // the two must not be mixed.
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }
    // The cursor selects frames f0..f1 of columns c0..c1, current (cf, cc).
    void Select(int f0, int c0, int f1, int c1, int cf, int cc)
    {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        cursor.SetSelection(f0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, base + c0), f1,
                            AS_COVisIdx(AS_COVisIdx::ColumnGroup, base + c1));
        // The current position is set separately from the selection and may lie outside it, which
        // one of the queue order cases uses.
        cursor.SetCurrentPos(cf, AS_COVisIdx(AS_COVisIdx::ColumnGroup, base + cc));
    }
    void MakeWindow(bool thumbnails)
    {
        // The setting is stored before the window is constructed, so the window opens with
        // thumbnails already on or off and no toggle is involved.
        project->GetTimelineSettings()->SetShowThumbnail(thumbnails);
        window = std::make_unique<CDopeSheetView>();
        window->resize(640, 1000);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Gives layout and paint events still pending after the exposure time to run, before a
        // test counts renders or repainted cells.
        QTest::qWait(50);
    }
    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    DS_DopeSheetGrid* Grid() const { return Impl()->GetGrid(); }
    DS_RefreshThumbSys* Queue() const { return Impl()->GetRefreshThumbSys(); }
    // The queued cells as (column, frame), front first.
    Cells Queued() const
    {
        Cells cells;
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // The queue names cells by level id and frame. They are turned back into columns relative
        // to base so that expected lists can be written with small numbers.
        for (const ColRow& cell : Queue()->GetQueue())
            cells.emplace_back(order->GetVisIdxFromLevelId(AS_COVisIdx::ColumnGroup, cell.m_level).GetIndex() - base,
                               static_cast<int>(cell.m_frame));
        return cells;
    }
    // Every cell of the area known to the queue as stale.
    void MarkStale(int f0, int c0, int f1, int c1)
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int c = c0; c <= c1; ++c)
            for (int f = f0; f <= f1; ++f)
                Queue()->UpdateGlobal(order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, base + c)->GetLevelId(), f,
                                      false);
    }
    // Rows first..first+n-1 at the top of the grid.
    void ScrollToFrame(int frame)
    {
        // The scroll bar works in pixels, so the frame is first converted to its row position.
        Grid()->verticalScrollBar()->setValue(Grid()->rowPos(frame));
        QTest::qWait(20);
    }
    CThumbnailDrawingMgr* Cache() const { return Impl()->GetThumbnailMgr(); }
    bool Synchronized(AS_DrawingLevelObj* level, int frame) const
    {
        // The cache is asked about the drawing exposed at the frame, so all frames of a held
        // drawing give the same answer.
        return Cache()->IsSynchronizedThumbnail(scene->GetDopeSheetId(), level->GetCommonLevelId(),
                                                level->GetDrawing(static_cast<unsigned>(frame)));
    }

    st::SceneBuilder build{scene->GetDopeSheetId(), scene, project->GetMainPaletteList()};
    CGraphicOps ops;
    CM_Color* red = nullptr;
    CM_Color* green = nullptr;
    CM_Color* blue = nullptr;
    std::vector<AS_VectorGraphicLevelObj*> columns;
    AS_VectorGraphicLevelObj* run = nullptr;
    DopeSheetDrawingId r, s;
    std::unique_ptr<CDopeSheetView> window;
    int base = 0;
};

TEST_F(WindowThumbnailRefresh, SwitchedOnComputesWaveformsAndResetsFromFrameZeroSwitchedOffDropsEverything)
{
    // The buffer has to exist before thumbnails are switched on, because waveforms are computed
    // during that call.
    WatchingBuffer sound;
    MakeWindow(false);
    EXPECT_FALSE(Impl()->GetRefreshTimer()->isActive());
    EXPECT_EQ(Grid()->rowHeight(), 20);
    EXPECT_EQ(Cache()->CachedCount(), 0u);
    GUT_CmdUI check;
    window->OnUpdateDopeSheetShowBmp(&check);
    EXPECT_FALSE(check.IsChecked());
    GUT_CmdUI all;
    window->OnUpdateUpdateallthumbnails(&all);
    EXPECT_FALSE(all.IsEnabled());

    const long renders = CThumbnail::RenderCount();
    // The modified mark is cleared first, so finding it set afterwards proves that the toggle
    // marked the settings as changed.
    project->GetTimelineSettings()->SetModified(false);
    window->OnDopeSheetShowBmp();
    EXPECT_TRUE(Impl()->m_showThumbnails);
    EXPECT_TRUE(project->GetTimelineSettings()->GetShowThumbnail());
    EXPECT_TRUE(project->GetTimelineSettings()->IsModified());
    // One caption means one computation while the progress window was visible; the null progress
    // checked next shows that the window is gone when the call returns.
    EXPECT_EQ(sound.captions, (std::vector<QString>{"Computing thumbnails..."}));
    EXPECT_EQ(Impl()->GetThumbnailProgress(), nullptr);
    EXPECT_EQ(Grid()->rowHeight(), 80);
    ASSERT_TRUE(Impl()->GetRefreshTimer()->isActive());
    EXPECT_EQ(Impl()->GetRefreshTimer()->interval(), 1000);
    // Each drawing element's picture at frame 0 made at once ("Run" has
    // none there); the others wait for the queue.
    EXPECT_GE(CThumbnail::RenderCount() - renders, 7);
    for (AS_VectorGraphicLevelObj* level : columns)
        EXPECT_TRUE(Synchronized(level, 0));
    window->OnUpdateDopeSheetShowBmp(&check);
    EXPECT_TRUE(check.IsChecked());
    window->OnUpdateUpdateallthumbnails(&all);
    EXPECT_TRUE(all.IsEnabled());
    // The grid paints its visible cells' pictures.
    Grid()->viewport()->repaint();
    // More than the seven pictures of frame 0 must be cached, which shows that painting adds
    // entries for other visible cells.
    EXPECT_GT(Cache()->CachedCount(), 7u);

    window->OnDopeSheetShowBmp();
    EXPECT_FALSE(Impl()->m_showThumbnails);
    EXPECT_FALSE(project->GetTimelineSettings()->GetShowThumbnail());
    EXPECT_EQ(Cache()->CachedCount(), 0u);
    EXPECT_FALSE(Impl()->GetRefreshTimer()->isActive());
    EXPECT_EQ(Grid()->rowHeight(), 20);
    // Still one after both toggles: switching off does not compute waveforms again.
    EXPECT_EQ(sound.computed, 1);
}

TEST_F(WindowThumbnailRefresh, NothingIsComputedNorTickedWhileHiddenOrWhileAnotherSceneIsLaidOut)
{
    MakeWindow(false);
    MarkStale(0, 0, 20, 6);
    const long renders = CThumbnail::RenderCount();
    QSignalSpy ticks(Impl()->GetRefreshTimer(), &QTimer::timeout);
    Select(5, 0, 15, 6, 10, 3);
    Impl()->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshGeneral, CM_ColorId_t(0));
    EXPECT_EQ(Queue()->QueueSize(), 0u);
    // A cell is put into the queue by hand, so the two refresh calls that follow have work they
    // could do and must decline because thumbnails are off.
    Queue()->UpdateCurrent(columns[3]->GetLevelId(), 10, false, false);
    Impl()->UpdateRandomThumbnail();
    Impl()->UpdateAllunSynchronizedThumbnails();
    // Longer than the 1000 ms interval, so a running timer would have ticked at least once.
    QTest::qWait(1300);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(CThumbnail::RenderCount(), renders);
    EXPECT_FALSE(Impl()->GetRefreshTimer()->isActive());

    // Shown, but the current scene is not the one the grid laid out.
    window->OnDopeSheetShowBmp();
    CDopeSheetObj* other = AddScene("Other");
    // The grid still shows the old scene, while the project now names another one as current.
    // Refreshing must wait until the two agree.
    project->SetCurrentDopeSheet(other, CAnimationSetObj::ProjectScene);
    MarkStale(0, 0, 20, 6);
    // Empties the queue again, so a count of 0 after UpdateRefreshList shows that this call added
    // nothing.
    Queue()->ResetCurrent();
    const long shown = CThumbnail::RenderCount();
    Impl()->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshGeneral, CM_ColorId_t(0));
    EXPECT_EQ(Queue()->QueueSize(), 0u);
    Queue()->UpdateCurrent(columns[3]->GetLevelId(), 10, false, false);
    Impl()->UpdateRandomThumbnail();
    // The cell stays queued: with the wrong scene current, the refresh neither renders it nor
    // throws it away.
    EXPECT_EQ(Queue()->QueueSize(), 1u);
    EXPECT_EQ(CThumbnail::RenderCount(), shown);
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
}

TEST_F(WindowThumbnailRefresh, TheQueueFavoursTheCellsNearTheCurrentCell)
{
    MakeWindow(true);
    ScrollToFrame(5);
    int f0 = 0, c0 = 0, f1 = 0, c1 = 0;
    Grid()->GetVisibleCellRange(f0, c0, f1, c1);
    // Only visible cells are queued, so the window must show the whole area of frames 5 to 15 and
    // the seven columns, or the expected lists would be too long.
    ASSERT_LE(f0, 5);
    ASSERT_GE(f1, 15);
    ASSERT_GE(c1, base + 6);
    struct Row {
        const char* what;
        int f0, c0, f1, c1, cf, cc;
        Cells expected;
    };
    // Columns spread out from 3 and change sides at each distance: 2 before 4, then 5 before 1,
    // then 0 before 6.
    const std::vector<int> columnOrder = {3, 2, 4, 5, 1, 0, 6};
    // Frames spread out from 10 with the earlier one first at each distance: 9 before 11, 8 before
    // 12.
    const std::vector<int> frameOrder = {10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15};
    Cells both;
    // The column is the outer loop: all eleven frames of column 3 come before the first cell of
    // column 2, giving 77 cells in all.
    for (int c : columnOrder)
        for (int f : frameOrder)
            both.emplace_back(c, f);
    Cells columnsOnly, framesOnly;
    for (int c : columnOrder)
        columnsOnly.emplace_back(c, 10);
    for (int f : frameOrder)
        framesOnly.emplace_back(3, f);
    const Row rows[] = {
        {"column 3 of columns 0 to 6", 10, 0, 10, 6, 10, 3, columnsOnly},
        {"frame 10 of frames 5 to 15", 5, 3, 15, 3, 10, 3, framesOnly},
        {"both", 5, 0, 15, 6, 10, 3, both},
        // The current cell outside the area: its top-left cell starts.
        {"outside", 6, 1, 8, 2, 0, 5, Cells{{1, 6}, {1, 7}, {1, 8}, {2, 6}, {2, 7}, {2, 8}}},
        {"first column", 7, 0, 8, 3, 7, 0, Cells{{0, 7}, {0, 8}, {1, 7}, {1, 8}, {2, 7}, {2, 8}, {3, 7}, {3, 8}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // ClearAll also forgets the recorded states, so the cells are marked stale again after it
        // and not before.
        Queue()->ClearAll();
        MarkStale(0, 0, 20, 6);
        Select(row.f0, row.c0, row.f1, row.c1, row.cf, row.cc);
        Impl()->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshScroll, CM_ColorId_t(0));
        EXPECT_EQ(Queued(), row.expected);
    }
    // Settled cells are not queued again; the grid's scroll report fills the queue too.
    // No tick may take the current cell meanwhile (a loaded machine can be a second late here).
    Impl()->GetRefreshTimer()->stop();
    Queue()->ClearAll();
    // Only three of the 77 selected cells are stale, so a longer queue would mean that settled
    // cells were queued again.
    MarkStale(9, 3, 11, 3);
    Select(5, 0, 15, 6, 10, 3);
    // Moving to frame 4 first makes the later scroll to 5 a real change of value; a scroll bar set
    // to the value it already has sends no signal.
    Grid()->verticalScrollBar()->setValue(Grid()->rowPos(4));
    QTest::qWait(50);
    ScrollToFrame(5);
    EXPECT_EQ(Queued(), (Cells{{3, 10}, {3, 9}, {3, 11}}));
}

TEST_F(WindowThumbnailRefresh, OneCellPerTickTheCurrentCellFirst)
{
    MakeWindow(true);
    ScrollToFrame(5);
    // Painting brings the visible pictures up to date, so the square added below is what makes the
    // current cell stale.
    Grid()->viewport()->repaint();
    Select(5, 0, 15, 6, 10, 3);
    Queue()->ClearAll();
    MarkStale(5, 2, 15, 4);
    Impl()->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshGeneral, CM_ColorId_t(0));
    const size_t queued = Queue()->QueueSize();
    // Three columns of eleven frames each.
    ASSERT_EQ(queued, 33u);
    // The current cell's drawing changed: it is refreshed first, then the
    // front of the queue (also the current cell, now done) gives the next one.
    rt::AddPaintedSquare(*Art(columns[3], 10), 10, blue, ops);
    ASSERT_FALSE(Synchronized(columns[3], 10));
    Impl()->m_repaintedThumbnailCells.clear();
    QSignalSpy ticks(Impl()->GetRefreshTimer(), &QTimer::timeout);
    VZ_WAIT_TRUE_T(ticks.count() >= 1, 3000);
    // The first tick refreshes the changed current cell and also takes one cell from the queue.
    // Frame 10 heads the queue but is already done, so the next one, frame 9, is taken.
    EXPECT_EQ(Impl()->m_repaintedThumbnailCells, (Cells{{base + 3, 10}, {base + 3, 9}}));
    EXPECT_TRUE(Synchronized(columns[3], 10));
    // Frames 10 and 9 have left the queue, so 31 cells remain and frame 11 is at the front.
    EXPECT_EQ(Queue()->QueueSize(), queued - 2);
    EXPECT_EQ(Queued().front(), (std::pair<int, int>{3, 11}));
    // The next tick: one more cell, a second later.
    Impl()->m_repaintedThumbnailCells.clear();
    VZ_WAIT_TRUE_T(ticks.count() >= 2, 3000);
    // The current cell is synchronized by now, so this tick takes just the front of the queue.
    EXPECT_EQ(Impl()->m_repaintedThumbnailCells, (Cells{{base + 3, 11}}));
    EXPECT_EQ(Queue()->QueueSize(), queued - 3);
}

TEST_F(WindowThumbnailRefresh, ACellOfAHeldDrawingRefreshesTheWholeRun)
{
    MakeWindow(true);
    Grid()->viewport()->repaint();
    const int col = Column(run);
    // All of frames 0 to 14 are queued, including those without a drawing, to see which ones a
    // refresh at frame 6 takes out.
    for (int f = 0; f <= 14; ++f)
        Queue()->UpdateCurrent(run->GetLevelId(), f, false, false);
    Impl()->m_repaintedThumbnailCells.clear();
    Impl()->UpdateCurrentThumbnail(col, 6, true);
    // The asked cell comes first, then the run backwards to its start at frame 4, then forwards to
    // its end at frame 9.
    EXPECT_EQ(Impl()->m_repaintedThumbnailCells, (Cells{{col, 6}, {col, 5}, {col, 4}, {col, 7}, {col, 8}, {col, 9}}));
    Cells left;
    // Frames 4 to 9 are gone together, since they share drawing r; the frames on either side keep
    // their places.
    for (int f : {0, 1, 2, 3, 10, 11, 12, 13, 14})
        left.emplace_back(col - base, f);
    EXPECT_EQ(Queued(), left);
    // A synchronized picture without force: nothing.
    Impl()->m_repaintedThumbnailCells.clear();
    // The forced refresh above has synchronized this picture, so the same call without force does
    // nothing. A negative column and one far past the last element are ignored even with force.
    Impl()->UpdateCurrentThumbnail(col, 6, false);
    Impl()->UpdateCurrentThumbnail(-1, 6, true);
    Impl()->UpdateCurrentThumbnail(40, 6, true);
    EXPECT_TRUE(Impl()->m_repaintedThumbnailCells.empty());
}

TEST_F(WindowThumbnailRefresh, AColourChangeQueuesTheVisibleCellsUsingItAndMarksTheOthers)
{
    MakeWindow(true);
    ScrollToFrame(5);
    Select(5, 0, 15, 6, 10, 3);
    Queue()->ClearAll();
    // The current cell (frame 10) uses red: its picture is made stale.
    Grid()->viewport()->repaint();
    ASSERT_TRUE(Synchronized(columns[3], 10));
    CM_ColorUpdateData data{CM_ColorId_t(0), red->GetColorId(), CM_StyleId()};
    // The change is broadcast to the observers and not passed to the window directly, so this also
    // covers the window's own registration.
    CM_GlobalColorEditorObservable.UpdateAllObserver(nullptr, data);
    EXPECT_FALSE(Synchronized(columns[3], 10));
    Cells expected;
    // The usual outward order with the odd frames left out, because those are green: five frames
    // in each of seven columns make 35 cells.
    for (int c : {3, 2, 4, 5, 1, 0, 6})
        for (int f : {10, 8, 12, 6, 14})
            expected.emplace_back(c, f);
    EXPECT_EQ(Queued(), expected);
    // Outside the area: every red cell marked stale, none queued; green
    // cells untouched.
    const auto& states = Queue()->GetStates();
    // The states are keyed by frame and level. False marks a stale cell, while a missing entry
    // means that nothing was recorded for it.
    for (AS_VectorGraphicLevelObj* level : columns)
        for (int f : {0, 2, 4, 16, 18, 20}) {
            const auto found = states.find(ColRow(f, level->GetLevelId()));
            ASSERT_NE(found, states.end()) << f;
            EXPECT_FALSE(found->second) << f;
        }
    // Frame 1 of C0 and frame 4 of "Run" are both green, so a change of red must not even create
    // an entry for them.
    EXPECT_EQ(states.count(ColRow(1, columns[0]->GetLevelId())), 0u);
    EXPECT_EQ(states.count(ColRow(4, run->GetLevelId())), 0u);
}

TEST_F(WindowThumbnailRefresh, UpdateAllRefreshesEveryStaleCellAndRestartsTheTimer)
{
    MakeWindow(true);
    Grid()->viewport()->repaint();
    MarkStale(0, 0, 2, 1);
    // Frame 11 lies inside the run of s, so this single stale cell brings in frames 10, 11 and 12.
    Queue()->UpdateGlobal(run->GetLevelId(), 11, false);
    Impl()->m_repaintedThumbnailCells.clear();
    // The timer is stopped by hand, so finding it active at the end shows that the command started
    // it again.
    Impl()->GetRefreshTimer()->stop();
    window->OnUpdateallthumbnails();
    Cells refreshed = Impl()->m_repaintedThumbnailCells;
    // Both lists are sorted because this test checks which cells are refreshed and not in which
    // order.
    std::sort(refreshed.begin(), refreshed.end());
    Cells expected{{base, 0}, {base, 1}, {base, 2}, {base + 1, 0}, {base + 1, 1}, {base + 1, 2}, {Column(run), 10}, {Column(run), 11}, {Column(run), 12}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(refreshed, expected);
    EXPECT_EQ(Queue()->QueueSize(), 0u);
    EXPECT_TRUE(Queue()->GetStates().empty());
    EXPECT_TRUE(Impl()->GetRefreshTimer()->isActive());
}

TEST_F(WindowThumbnailRefresh, ADrawingEditedThroughTheEditFacadeShowsItsNewPictureAfterTheNextTick)
{
    MakeWindow(true);
    ScrollToFrame(5);
    Select(10, 3, 10, 3, 10, 3);
    Impl()->UpdateSelection(false);
    // Lets the selection highlight be painted before the first grab, so that the later difference
    // comes from the drawing.
    QTest::qWait(50);
    // The cell geometry is in content coordinates; subtracting the scroll offset gives the
    // rectangle inside the viewport that grab expects.
    const QRect cell = Grid()->frameCellGeometry(10, base + 3).translated(-Grid()->contentsOffset());
    const QImage before = Grid()->viewport()->grab(cell).toImage();
    rt::AddPaintedSquare(*Art(columns[3], 10), 25, blue, ops);
    QSignalSpy ticks(Impl()->GetRefreshTimer(), &QTimer::timeout);
    VZ_WAIT_TRUE_T(ticks.count() >= 1, 3000);
    // The tick refreshes the picture, and this wait leaves time for the repaint that follows
    // before the second grab.
    QTest::qWait(50);
    const QImage after = Grid()->viewport()->grab(cell).toImage();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before, after);
    // Somewhere in the cell the blue of the new square shows, and it did not before.
    const auto hasBlue = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The new square's blue (30, 40, 210) passes these limits, while the red (220, 30,
                // 30) of frame 10 fails both the blue and the red one. The margins allow for
                // colours mixed at the edges.
                if (qBlue(p) > 180 && qRed(p) < 80 && qGreen(p) < 80)
                    return true;
            }
        return false;
    };
    EXPECT_FALSE(hasBlue(before));
    EXPECT_TRUE(hasBlue(after));
}

} // namespace
