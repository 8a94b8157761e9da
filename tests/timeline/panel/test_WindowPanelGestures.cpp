// The timeline panel in a real window over a project in memory, driven as a
// user does: Command-clicks on the rows, real drags of layers and of a bar's
// end through the X server (XTest), the header's tool tips on the screen, the
// insertion marker in a grab, a scene changed while the panel was hidden, and
// the window going before the layers.

#include "timeline/edits/EditFixture.h"

#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "XKeys.h"
#include "support/WaitFor.h"

#include "document/payloads/DD_DragLevelDescriptor.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_Timeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class GestureTimeline : public TL_Timeline {
public:
    using TL_Timeline::TL_Timeline;
    void AdjustPlaybackRange(bool) override {}
};

constexpr int kH = 19;
constexpr int kHeader = TL_LayersView::kHeaderHeight;

class WindowPanelGestures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        fixture = std::make_unique<EditFixture>();
        fixture->Rebuild();
        top = std::make_unique<QWidget>();
        top->setGeometry(40, 40, 1000, 300);
        auto* splitter = new TL_SplitterWindowQT(nullptr);
        panel = std::make_unique<GestureTimeline>(splitter);
        // The layers of a scene travel between the views.
        TL_DDDragObjectTypes types;
        types.AddObjectType(*DD_DragLevelDescriptor::s_pObjectType);
        panel->GetLayersView().SetDragObjectTypes(types);
        panel->GetTracksView().SetDragObjectTypes(types);
        splitter->SetParentNativeWindow(top.get());
        panel->Create();
        native = static_cast<QWidget*>(splitter->GetNativeWindow());
        native->setGeometry(0, 0, 1000, 300);
        panel->SetLayerList(&list());
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        panel->Update();
        QTest::qWait(50);
    }
    void TearDown() override
    {
        pointer.Release(1);
        keys.Control(false);
        if (panel)
            panel->SetLayerList(nullptr);
        fixture.reset();
        panel.reset();
        top.reset();
    }

    EditBinding& list() { return fixture->binding; }
    static QWidget* widget(TL_BasicWindow& view)
    {
        return static_cast<TL_BasicWindowQT*>(view.GetImplementation())->GetQTWindow();
    }
    QWidget* layersWidget() { return widget(panel->GetLayersView()); }
    QWidget* tracksWidget() { return widget(panel->GetTracksView()); }
    int RowY(int row, int within = 9) const { return kHeader + kH * row + within; }
    // Over a row's name, inside the layers view whatever the splitter gave it.
    int RowX() { return std::min(150, layersWidget()->width() / 2); }
    void Select(const std::vector<int>& rows)
    {
        TL_Selection s;
        for (int r : rows)
            s.AddLayer(r);
        list().SetSelection(s);
        list().NotifySelectionListeners();
    }
    std::vector<int> Selected()
    {
        TL_Selection s = list().GetSelection();
        std::vector<int> rows;
        for (int r = s.GetFirstLayer(); r != -1; r = s.GetNextLayer())
            rows.push_back(r);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The elements the document's cell cursor holds, as rows of the panel.
    std::vector<int> CursorRows()
    {
        std::vector<int> rows;
        AS_CellIterator walk = AS_GlobalCellIteratorObservable;
        if (walk.IsEmptySelection())
            return rows;
        for (bool more = walk.FirstLevel(); more; more = walk.NextLevel())
            rows.push_back(list().GetVisibleIndex(walk.GetCurrentLevelIdx(AS_COVisIdx::AllGroup)));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QPoint Global(QWidget* w, int x, int y) const { return w->mapToGlobal(QPoint(x, y)); }
    // Runs a script of real input steps and waits for its end.
    static void Run(StepScript& script)
    {
        script.Start(20000);
        VZ_WAIT_TRUE_T(script.Finished(), 40000);
        EXPECT_EQ(script.Failure(), "");
        QTest::qWait(50);
    }

    XTestDriver pointer;
    XKeys keys;
    std::unique_ptr<EditFixture> fixture;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<GestureTimeline> panel;
    QWidget* native = nullptr;
};

} // namespace

// Rows of the scene: 0 P (depth 1), 1 A (2), 2 B (2), 3 S (1), 4 C (1),
// 5 M (1), 6 E (1), 7 G (2), 8 Pg (1).
TEST_F(WindowPanelGestures, CommandAddsARowOnPressAndRemovesOneOnReleaseButNeverTheLast)
{
    QWidget* w = layersWidget();
    Select({1});
    // An unselected row: added at the press, still there after the release.
    QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier, QPoint(RowX(), RowY(3)));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::ControlModifier, QPoint(RowX(), RowY(3)));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(CursorRows(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(list().GetLayer(3)->IsSelected());
    // A selected row of several: kept while the button is down, removed at the release.
    QTest::mousePress(w, Qt::LeftButton, Qt::ControlModifier, QPoint(RowX(), RowY(1)));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::ControlModifier, QPoint(RowX(), RowY(1)));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    EXPECT_FALSE(list().GetLayer(1)->IsSelected());
    // The only selected row stays.
    QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, QPoint(RowX(), RowY(3)));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    // The document's cursor holds what the panel shows, also after a paint.
    panel->GetLayersView().Invalidate();
    QTest::qWait(50);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    EXPECT_EQ(CursorRows(), (std::vector<int>{3}));
}

// A plain press on a row of a three-row selection, a real drag through the
// X server to the top zone of the first row: the marker shows at the peg's
// depth while the pointer rests there, and the drop moves the three rows
// above the peg as one undo step.
TEST_F(WindowPanelGestures, ARealDragOfThreeRowsShowsTheMarkerAndMovesThemAsOneStep)
{
    ASSERT_TRUE(pointer.IsOpen());
    QWidget* w = layersWidget();
    TL_LayersControl& control = panel->GetLayersView().GetLayersControl();
    ASSERT_EQ(list().GetNumberOfLayers(), 9);
    Select({3, 4, 5});
    QTest::qWait(50);
    const QImage before = w->grab().toImage();
    QImage during;
    bool draggedEarly = false;
    const QPoint press = Global(w, RowX(), RowY(4));
    const QPoint target = Global(w, RowX(), RowY(0, 2));
    const auto result = fixture->Step(
        [&] {
            StepScript script;
            script.Add("to the row", [&] { pointer.MoveTo(press); });
            script.Add("press", [&] { pointer.Press(1); }, 100);
            script.Add("within four pixels", [&] { pointer.MoveTo(press + QPoint(3, 3)); }, 80);
            script.Add(
                "no drag yet",
                [&] {
                    draggedEarly = panel->GetLayersView().GetDragObject() != nullptr;
                    EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5}));
                },
                80);
            for (int d : {6, 12, 24})
                script.Add("leave the press point", [&, d] { pointer.MoveTo(press + QPoint(0, -d)); }, 60);
            for (int step = 1; step <= 4; ++step)
                script.Add("approach",
                           [&, step] { pointer.MoveTo(press + (target - press) * step / 4 + QPoint(step, 0)); }, 60);
            script.Add("rest", [&] { pointer.MoveTo(target); }, 120);
            script.Add("rest more", [&] { pointer.MoveTo(target + QPoint(1, 0)); }, 120);
            script.Add("grab", [&] { during = w->grab().toImage(); }, 60,
                       [&] { return control.GetDropTarget() == 0 && control.IsDropAllowed(); });
            script.Add("release", [&] { pointer.Release(1); }, 60);
            script.Add("ended", [] {}, 60, [&] { return panel->GetLayersView().GetDragObject() == nullptr; });
            Run(script);
        },
        "Move");
    EXPECT_FALSE(draggedEarly);
    EXPECT_TRUE(result.undone == result.before);
    EXPECT_TRUE(result.redone == result.done);
    EXPECT_EQ(fixture->Index(fixture->sound), 0);
    EXPECT_EQ(fixture->Index(fixture->camera), 1);
    EXPECT_EQ(fixture->Index(fixture->media), 2);
    EXPECT_EQ(fixture->Index(fixture->peg), 3);

    // The marker: a 2-pixel column at 20 x (depth 1 + 1) + 2 over the rows,
    // half its pixels black; the columns beside it as they were.
    ASSERT_FALSE(during.isNull());
    const qreal dpr = during.devicePixelRatio();
    auto pixel = [dpr](const QImage& image, int x, int y) {
        return image.pixelColor(int(x * dpr), int(y * dpr));
    };
    const int markerX = 20 * 2 + 2;
    int blackened = 0, column = 0;
    for (int y = RowY(2, 0); y < RowY(9, 0) && y < w->height(); ++y) {
        for (int x : {markerX, markerX + 1}) {
            ++column;
            if (pixel(during, x, y) == QColor(Qt::black) && pixel(before, x, y) != QColor(Qt::black))
                ++blackened;
        }
        for (int x : {markerX - 3, markerX + 4})
            EXPECT_EQ(pixel(during, x, y), pixel(before, x, y)) << x << "," << y;
    }
    EXPECT_GE(blackened, column / 3) << "of " << column;
    // Left of the toggle column nothing is drawn over.
    const int toggleRight = list().GetLayer(5)->GetRadioButtonExtent();
    ASSERT_LT(toggleRight, markerX);
}

// A real press within two pixels of the peg's bar end with Command held,
// Command let go, the pointer dragged four cells right and released: the
// stretch keeps the press's Command (the motion keeps its length) and is
// one undo step.
TEST_F(WindowPanelGestures, ARealStretchDragIsDroppedWithThePressModifiers)
{
    ASSERT_TRUE(pointer.IsOpen());
    ASSERT_TRUE(keys.IsOpen());
    QWidget* w = tracksWidget();
    TL_TracksView& view = panel->GetTracksView();
    const int cw = view.GetRuler().GetCellWidth();
    ASSERT_EQ(cw, 8);
    ASSERT_EQ(fixture->peg->GetPegDuration(), 12);
    const int p = fixture->binding.GetVisibleIndex(fixture->Index(fixture->peg));
    ASSERT_EQ(p, 0);
    const QPoint press = Global(w, 12 * cw - 2, RowY(p, 5));
    const QPoint end = Global(w, 15 * cw + 3, RowY(p, 5));
    bool stretching = false;
    int ghost = 0;
    const auto result = fixture->Step(
        [&] {
            StepScript script;
            script.Add("to the bar's end", [&] { pointer.MoveTo(press); });
            script.Add("command down", [&] { keys.Control(true); }, 80);
            script.Add("press", [&] { pointer.Press(1); }, 80);
            script.Add("command up", [&] { keys.Control(false); }, 80);
            script.Add("check", [&] { stretching = view.GetTracksControl().IsStretching(); }, 40);
            for (int step = 1; step <= 3; ++step)
                script.Add("drag", [&, step] { pointer.MoveTo(press + (end - press) * step / 3); }, 60);
            script.Add("ghost", [&] { ghost = list().GetLayer(p)->GetGhostNumberOfFrames(); }, 80);
            script.Add("release", [&] { pointer.Release(1); }, 60);
            script.Add("ended", [] {}, 60, [&] { return !view.GetTracksControl().IsStretching(); });
            Run(script);
        },
        "Change Duration");
    EXPECT_TRUE(stretching);
    EXPECT_EQ(ghost, 16);
    EXPECT_TRUE(result.undone == result.before);
    EXPECT_TRUE(result.redone == result.done);
    EXPECT_EQ(fixture->peg->PegRange(), 16);
    EXPECT_EQ(fixture->peg->GetPegDuration(), 12) << "the press's Command keeps the motion's length";
}

// The pointer resting over each header button shows its tool tip on the screen.
TEST_F(WindowPanelGestures, TheHeaderButtonsShowTheirToolTipsOnTheScreen)
{
    ASSERT_TRUE(pointer.IsOpen());
    using V = TL_LayersView;
    TL_LayersView& view = panel->GetLayersView();
    QWidget* w = layersWidget();
    const std::pair<V::Region, const char*> table[] = {
        {V::kShowHideAll, "Show/Hide All"},   {V::kSolo, "Solo Mode"},
        {V::kAddElement, "Add new Elements"}, {V::kDeleteElement, "Delete Element"},
        {V::kAddDrawingElement, "Add Drawing Element"}, {V::kAddPegElement, "Add Peg Element"},
        {V::kAddParentPeg, "Add Parent Peg Element"},   {V::kSceneMenu, "Scene List"},
        {V::kContextMenu, "Show Contextual Menu"},
    };
    for (const auto& [region, tip] : table) {
        const int x = view.GetIconX(region) + 2;
        ASSERT_EQ(view.GetRegionAt(x), region) << tip;
        pointer.MoveTo(Global(w, x, 8));
        QTest::qWait(30);
        pointer.MoveTo(Global(w, x + 1, 9));
        VZ_WAIT_TRUE_T(QToolTip::isVisible() && QToolTip::text() == QString(tip), 5000);
        EXPECT_EQ(QToolTip::text(), QString(tip));
    }
}

// A scene changed while the panel was hidden is shown at its next paint: the
// binding only marks itself, and the views' pre-paint notification rebuilds it.
TEST_F(WindowPanelGestures, ASceneChangedWhileHiddenShowsAtTheNextPaint)
{
    const int rows = list().GetNumberOfLayers();
    top->hide();
    QTest::qWait(30);
    const int rebuilds = list().GetRebuildCount();
    // A peg added to the scene, announced on the document's channel as the
    // document's commands do.
    fixture->scene->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Q"), fixture->scene->GetNextLevelId(), 5), false);
    fixture->project->GetDopeSheetNotifProxy()->NotifyCompositionOrder(
        nullptr, AS_DopeSheetUpdateData::CompositionOrderChanged, *fixture->scene);
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_EQ(fixture->Order()->GetSize(), rows + 1);
    EXPECT_EQ(list().GetRebuildCount(), rebuilds) << "no rebuild while hidden";
    EXPECT_EQ(list().GetNumberOfLayers(), rows);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    VZ_WAIT_EQ(list().GetNumberOfLayers(), rows + 1);
    EXPECT_EQ(list().GetRebuildCount(), rebuilds + 1);
    VZ_WAIT_EQ(panel->GetLayersView().GetLayersControl().GetMinimalHeight(), (rows + 1) * kH);
    // Every row has its place in the layers view, the new one drawn.
    for (int r = 0; r <= rows; ++r)
        EXPECT_EQ(list().GetLayer(r)->GetPositionY(), r * kH) << r;
    bool named = false;
    for (int r = 0; r <= rows; ++r)
        named = named || list().GetLayer(r)->GetName().utf8() == "Q";
    EXPECT_TRUE(named);
}

// The rename fields live in the view's widget; the window may go first, the
// layers after it, and each field is deleted once.
TEST_F(WindowPanelGestures, TheWindowMayGoBeforeTheLayers)
{
    TL_Layer* layer = list().GetLayer(3);
    ASSERT_NE(layer->GetRenameEdit(), nullptr);
    EXPECT_EQ(layer->GetRenameEdit()->parentWidget(), layersWidget());
    panel->SetLayerList(nullptr);
    top.reset(); // the widgets and the fields in them
    EXPECT_EQ(layer->GetRenameEdit(), nullptr);
    fixture.reset(); // the layers
    panel.reset();
}
