// A run of edits in the program's main window, the timeline and the
// exposure sheet docked side by side: a drawing and a peg added with the
// timeline's header buttons and a camera from its context menu, the drawing
// parented under the peg by dragging its row onto the peg's, its bar moved
// and stretched with the mouse, cells cut and pasted, the drawing hidden and
// shown, a keyframe set on the peg and the playback range changed. After
// each step the sheet shows the same columns, cells, current frame and
// selection; an edit made in the sheet shows in the timeline. Undoing every
// step gives back the project's stored bytes of the start; redone, saved and
// opened again, the project shows the same timeline.

#include "timeline/app/AppTimelineFixture.h"

#include "app/document/VZSDocument.h"
#include "core/settings/UT_MessageHandler.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/SPO_Settings.h"
#include "gui/ModalAnswerer.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "support/TempDir.h"
#include "timeline/views/TL_TracksView.h"

#include <QFileDialog>

#include <set>

namespace {

class WindowTimelineEditRun : public AppTimelineTest {
protected:
    WindowTimelineEditRun() { freshProject = true; }
    // The element the last step added (none or several: null).
    AS_DopeSheetLevelObj* Added(const std::set<int32_t>& before) const
    {
        AS_DopeSheetLevelObj* found = nullptr;
        for (int i = 0; i < Order()->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = Order()->GetLevelPtr(static_cast<unsigned>(i));
            if (!before.count(level->GetLevelId().GetId())) {
                if (found)
                    return nullptr;
                found = level;
            }
        }
        return found;
    }
    std::set<int32_t> Ids() const
    {
        std::set<int32_t> ids;
        for (int i = 0; i < Order()->GetSize(); ++i)
            ids.insert(Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelId().GetId());
        return ids;
    }
    // One more undo step, labelled so.
    void ExpectStep(size_t& steps, const char* label)
    {
        EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << label;
        EXPECT_EQ(Label(), label);
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
        steps = Undo().GetUndoCount();
    }
    // The sheet's cells of the drawing read what the document holds.
    void ExpectSheetCells(AS_DrawingLevelObj* drawing, int frames)
    {
        EXPECT_EQ(SheetCells(drawing, frames), Cells(drawing, frames));
    }
    // The cursor's cell block and the grid's selection.
    void ExpectSheetSelects(int f0, int c0, int f1, int c1)
    {
        int top = -1, left = -1, bottom = -1, right = -1;
        Grid()->GetCellRange(top, left, bottom, right);
        EXPECT_EQ(top, f0);
        EXPECT_EQ(left, c0);
        EXPECT_EQ(bottom, f1);
        EXPECT_EQ(right, c1);
        EXPECT_EQ(Grid()->currentFrame(), f0);
        EXPECT_EQ(Grid()->currentLevel(), c0);
    }
    QPoint HeaderButton(TL_LayersView::Region region)
    {
        return QPoint(timeline->GetLayersView().GetIconX(region) + 6, TL_LayersView::kHeaderHeight / 2);
    }

    TestTempDir dir;
};

TEST_F(WindowTimelineEditRun, EveryStepShowsInTheSheetAndUndoingAllGivesBackTheStart)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const UndoRoundTrip::Bytes start = Stored();
    const size_t first = Undo().GetUndoCount();
    size_t steps = first;
    const int columns = Columns();
    ExpectSheetFollows("at the start");

    // ---- a drawing from the header's button: a new column in the sheet
    std::set<int32_t> before = Ids();
    Click(Layers(), HeaderButton(TL_LayersView::kAddDrawingElement));
    ExpectStep(steps, "Add new Elements");
    auto* drawing = dynamic_cast<AS_VectorGraphicLevelObj*>(Added(before));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(Columns(), columns + 1);
    ExpectSheetFollows("drawing added");
    ASSERT_GE(Column(drawing), 0);
    EXPECT_EQ(Cells(drawing, 4), ". . . .");
    ExpectSheetCells(drawing, 4);
    ASSERT_GE(Row(drawing), 0);
    EXPECT_EQ(LayerOf(drawing)->GetTrack()->GetNumberOfFrames(), 0);

    // ---- a peg from the header's button
    before = Ids();
    Click(Layers(), HeaderButton(TL_LayersView::kAddPegElement));
    ExpectStep(steps, "Add new Elements");
    AS_DopeSheetLevelObj* peg = Added(before);
    ASSERT_NE(dynamic_cast<AS_PegLevelObj*>(peg), nullptr);
    ExpectSheetFollows("peg added");
    EXPECT_EQ(Column(peg), -1) << "the sheet shows no peg column";
    EXPECT_EQ(Columns(), columns + 1);

    // ---- a camera from the layers' context menu, with nothing selected
    Click(Tracks(), QPoint(5, Tracks()->height() - 5)); // below the rows: no selection
    before = Ids();
    const int below = TL_LayersView::kHeaderHeight + kRow * List().GetNumberOfLayers() + 8;
    ASSERT_LT(below, Layers()->height() - 4);
    MenuOn(Layers(), QPoint(120, below), [](QMenu* menu) {
        QMenu* add = Submenu(menu, "New");
        ASSERT_NE(add, nullptr);
        Choose(add, "addCameraElement");
    });
    ExpectStep(steps, "Add new Elements");
    AS_DopeSheetLevelObj* camera = Added(before);
    ASSERT_NE(dynamic_cast<AS_CameraLevelObj*>(camera), nullptr);
    ExpectSheetFollows("camera added");

    // ---- the drawing's row dragged onto the peg's: the peg's child
    {
        const int from = Row(drawing), onto = Row(peg);
        ASSERT_GE(from, 0);
        ASSERT_GE(onto, 0);
        Click(Layers(), LayerAt(from));
        RealDrag(Layers()->mapToGlobal(LayerAt(from)), Layers()->mapToGlobal(LayerAt(onto)),
                 [&] { return Order()->GetParentIdx(IndexOf(drawing)) == IndexOf(peg); });
        ExpectStep(steps, "Move");
        EXPECT_EQ(Order()->GetParentIdx(IndexOf(drawing)), IndexOf(peg));
        ASSERT_NE(LayerOf(drawing), nullptr);
        EXPECT_EQ(LayerOf(drawing)->GetDepth(), LayerOf(peg)->GetDepth() + 1);
        ExpectSheetFollows("drawing under the peg");
    }

    // ---- in the sheet, a cell with a new drawing after the last exposed
    // frame (frame 1): the timeline shows its bar
    {
        const int column = Column(drawing);
        ASSERT_GE(column, 0);
        Grid()->setCurrentCell(0, column);
        Grid()->selectCells(0, column, 0, column);
        SheetImpl()->SelectionChange();
        QApplication::processEvents();
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(sheet, "OnInsertCellAndDrawing"));
        ExpectStep(steps, "Create Page");
        EXPECT_EQ(Cells(drawing, 4), ". 1 . .");
        ExpectSheetCells(drawing, 4);
        // The timeline, at its next paint, shows the cell the sheet made.
        Tracks()->repaint();
        QApplication::processEvents();
        EXPECT_EQ(LayerOf(drawing)->GetTrack()->GetStartFrame(), 1);
        EXPECT_EQ(LayerOf(drawing)->GetTrack()->GetNumberOfFrames(), 1);
    }

    // ---- from the track's context menu on that cell: held three frames
    {
        const int row = Row(drawing);
        Click(Tracks(), TrackAt(row, 1));
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 1);
        ExpectSheetFollows("cell 1 selected");
        ExpectSheetSelects(1, Column(drawing), 1, Column(drawing));
        MenuOn(Tracks(), TrackAt(row, 1), [](QMenu* menu) {
            QMenu* exposure = Submenu(menu, "Exposure");
            ASSERT_NE(exposure, nullptr);
            Choose(exposure, "dopesheetSetExposure3");
        });
        ExpectStep(steps, "Change Exposure");
        EXPECT_EQ(Cells(drawing, 6), ". 1 1 1 . .");
        EXPECT_EQ(LayerOf(drawing)->GetTrack()->GetNumberOfFrames(), 3);
        ExpectSheetFollows("held three frames");
        ExpectSheetCells(drawing, 6);
    }

    // ---- the bar moved three frames on with the mouse
    {
        const int row = Row(drawing);
        Click(Layers(), LayerAt(row)); // the whole layer
        RealDrag(Tracks()->mapToGlobal(TrackAt(row, 1)), Tracks()->mapToGlobal(TrackAt(row, 4)),
                 [&] { return LayerOf(drawing)->GetTrack()->GetStartFrame() == 4; });
        EXPECT_EQ(Cells(drawing, 8), ". . . . 1 1 1 .");
        ExpectStep(steps, "Move");
        EXPECT_EQ(LayerOf(drawing)->GetTrack()->GetStartFrame(), 4);
        ExpectSheetFollows("bar moved");
        ExpectSheetCells(drawing, 8);
    }

    // ---- cells 5 and 6 cut, pasted from frame 10; the timeline has the keyboard
    {
        const int row = Row(drawing);
        TimelineDock()->activateWindow();
        Tracks()->setFocus();
        Click(Tracks(), TrackAt(row, 5));
        Click(Tracks(), TrackAt(row, 6), Qt::ShiftModifier);
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 5);
        ExpectSheetFollows("cells selected");
        ExpectSheetSelects(5, Column(drawing), 6, Column(drawing));
        ASSERT_TRUE(QMetaObject::invokeMethod(TimelineDock(), "cut"));
        ExpectStep(steps, "Cu&t");
        EXPECT_EQ(Cells(drawing, 8), ". . . . 1 . . .");
        ExpectSheetFollows("cells cut");
        ExpectSheetCells(drawing, 8);
        Click(Tracks(), TrackAt(row, 10));
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 10);
        ExpectSheetFollows("frame 10");
        ExpectSheetSelects(10, Column(drawing), 10, Column(drawing));
        ASSERT_TRUE(QMetaObject::invokeMethod(TimelineDock(), "paste"));
        ExpectStep(steps, "Paste");
        EXPECT_EQ(Cells(drawing, 13), ". . . . 1 . . . . . 1 1 .");
        ExpectSheetFollows("cells pasted");
        ExpectSheetCells(drawing, 13);
    }

    // ---- hidden and shown again with the row's eye
    {
        const int row = Row(drawing);
        const int index = IndexOf(drawing);
        ASSERT_TRUE(Order()->IsSceneVisible(index));
        Click(Layers(), LayerAt(row, 12));
        ExpectStep(steps, "Hide");
        EXPECT_FALSE(Order()->IsSceneVisible(index));
        EXPECT_FALSE(LayerOf(drawing)->IsShown());
        ExpectSheetFollows("hidden");
        Click(Layers(), LayerAt(Row(drawing), 12));
        ExpectStep(steps, "Show");
        EXPECT_TRUE(Order()->IsSceneVisible(index));
        EXPECT_TRUE(LayerOf(drawing)->IsShown());
        ExpectSheetFollows("shown");
    }

    // ---- a keyframe on the peg at frame 6, through the timeline's command handler
    {
        const int row = Row(peg);
        Click(Tracks(), TrackAt(row, 6));
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 6);
        ExpectSheetFollows("peg at frame 6");
        const UndoRoundTrip::Bytes unkeyed = Stored();
        ASSERT_TRUE(QMetaObject::invokeMethod(Handler(), "OnAddDefaultKeyframe"));
        ExpectStep(steps, "Add Default Keyframe");
        EXPECT_TRUE(Stored() != unkeyed) << "no key was added";
        ExpectSheetFollows("keyframe");
    }

    // ---- the playback range: freed, its end dragged to frame 15
    {
        SPO_SettingsMgr* settings = VZSWorkingDocument::Get()->GetSPOSettingMgr();
        ASSERT_NE(settings, nullptr);
        timeline->SetPlaybackFreeRange(true, true);
        TL_TimelineRuler& ruler = timeline->GetTracksView().GetRuler();
        ASSERT_TRUE(ruler.IsPlaybackRangeFree());
        const int cw = CellWidth();
        const int endFrame = ruler.GetEndFrameRange();
        TL_RangeBar& bar = ruler.GetRangeBar();
        // The bar's origin in the window.
        const UT_Rect placed = bar.GetBaseVisibleRectangle(UT_Rect(0, 0, bar.GetWidth(), bar.GetHeight()));
        const QPoint at(placed.Left() + (endFrame + 1) * cw - 1, placed.Top() + bar.GetHeight() / 2);
        const QPoint to(placed.Left() + 15 * cw + cw / 2, at.y());
        QTest::mousePress(Tracks(), Qt::LeftButton, {}, at);
        QTest::mouseMove(Tracks(), at + QPoint(-cw, 0));
        QTest::mouseMove(Tracks(), to);
        QTest::mouseRelease(Tracks(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
        EXPECT_EQ(ruler.GetEndFrameRange(), 15);
        EXPECT_EQ(settings->GetPlaybackEndFrame(), 15);
    }

    // ---- every step undone: the stored bytes of the start
    const UndoRoundTrip::Bytes done = Stored();
    const std::string shownDone = TimelinePicture();
    while (Undo().GetUndoCount() > first)
        ASSERT_TRUE(Undo().Undo()) << Label();
    EXPECT_TRUE(Stored() == start) << "undoing every step did not give back the start";
    EXPECT_EQ(Columns(), columns);
    ExpectSheetFollows("all undone");
    while (Undo().GetRedoCount() > 0)
        ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(Stored() == done) << "redoing every step did not give the edits back";
    EXPECT_EQ(TimelinePicture(), shownDone);
    EXPECT_TRUE(messages.records.empty()) << messages.records.front().text.utf8();

    // The picture, for whoever looks at it.
    window->repaint();
    QApplication::processEvents();
    if (!qEnvironmentVariableIsEmpty("VZ_TIMELINE_APP_SHOT"))
        window->grab().save(qEnvironmentVariable("VZ_TIMELINE_APP_SHOT"));

    // ---- saved as a new project, closed and opened again: the same timeline
    const std::string saved = dir.file("Run");
    modals.Then([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr) << dialog->metaObject()->className();
        files->selectFile(QString::fromStdString(saved));
        QMetaObject::invokeMethod(files, "accept");
    });
    VZSDocument* document = VZSWorkingDocument::Get();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->saveAs());
    const PL_FileSpec file = document->MainFile();
    ASSERT_TRUE(file.IsValid());
    ShellApp()->fileOpen(file);
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr && CAnimationSetObj::s_pAS != project &&
                 ShellApp()->Timeline() != nullptr);
    project = CAnimationSetObj::s_pAS;
    timeline = dynamic_cast<TL_WebVorlTimeline*>(ShellApp()->Timeline());
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->GetWebVorlLayerList().GetAnimationSet(), project);
    EXPECT_EQ(TimelinePicture(), shownDone);
}

} // namespace
