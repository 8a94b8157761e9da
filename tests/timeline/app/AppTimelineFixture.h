#pragma once
// The program with a new project, its main window 1240 x 960 with the
// timeline and the exposure sheet docked side by side in the bottom area (as
// a user drags the sheet's tab out beside the timeline), both showing the
// project's current scene. Points of the timeline's two panes and of the
// sheet's grid, the sheet as it shows its columns and cells, the project's
// stored bytes for undo round trips (one edit as one step through the shared
// harness), a new project for test classes that ask for one, a drawing to
// edit, and a real pointer through XTest for drags the toolkit runs in its
// own loop.

#include "timeline/shell/DockedTimeline.h"

#include "gui/ModalAnswerer.h"
#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "timeline/binding/TL_WebVorlLayerList.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_LayersView.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class AppTimelineTest : public ::testing::Test {
protected:
    static constexpr int kRow = 19;

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_app)";
        ASSERT_TRUE(pointer.IsOpen());
        if (freshProject)
            NewProject();
        ShowDockedTimeline(timeline);
        ASSERT_NE(timeline, nullptr);
        window = ShellApp()->MainWindow();
        ASSERT_NE(window, nullptr);
        window->resize(1240, 960);
        // On the screen, where the pointer can reach every part of it.
        window->move(0, 0);
        VZ_WAIT_TRUE(OnScreen());
        project = CAnimationSetObj::s_pAS;
        ASSERT_NE(project, nullptr);
        auto* view = dynamic_cast<CDopeSheetView*>(ShellApp()->DopeSheetView());
        ASSERT_NE(view, nullptr);
        sheet = view;
        QDockWidget* timelineDock = DockOf(ShellApp()->TimelineDockWindow()->GetNativeWindow());
        QDockWidget* sheetDock = DockOf(sheet);
        ASSERT_TRUE(timelineDock && sheetDock);
        // The user closes the curve editor and the side panels, takes the
        // timeline out of the bottom tab group and puts the sheet beside it.
        for (QDockWidget* other : window->findChildren<QDockWidget*>())
            if (other != timelineDock && other != sheetDock &&
                (other->objectName() == "FonctionEditorWindow" ||
                 window->dockWidgetArea(other) == Qt::RightDockWidgetArea))
                other->hide();
        if (!(timelineDock->geometry().right() < sheetDock->geometry().left() &&
              window->dockWidgetArea(timelineDock) == Qt::BottomDockWidgetArea &&
              window->dockWidgetArea(sheetDock) == Qt::BottomDockWidgetArea &&
              window->rect().contains(timelineDock->geometry()))) {
            window->addDockWidget(Qt::BottomDockWidgetArea, timelineDock);
            window->splitDockWidget(timelineDock, sheetDock, Qt::Horizontal);
        }
        timelineDock->show();
        sheetDock->show();
        // Sized once the window has laid out its new size.
        VZ_WAIT_TRUE([&] {
            window->resizeDocks({timelineDock}, {560}, Qt::Vertical);
            window->resizeDocks({timelineDock, sheetDock}, {760, 470}, Qt::Horizontal);
            QApplication::processEvents();
            return timelineDock->height() >= 500 && timelineDock->width() >= 700;
        }());
        VZ_WAIT_TRUE(sheet->isVisible() && Tracks()->isVisible() && Grid()->viewport()->isVisible());
        // Both laid out inside the window, side by side.
        const QRect inside = window->rect();
        QTest::qWaitFor([&] { return inside.contains(timelineDock->geometry()) && inside.contains(sheetDock->geometry()); }, 5000);
        VZ_WAIT_TRUE(inside.contains(timelineDock->geometry()) && inside.contains(sheetDock->geometry()));
        VZ_WAIT_TRUE(timelineDock->geometry().right() < sheetDock->geometry().left());
        window->raise();
        window->activateWindow();
        QTest::qWaitForWindowActive(window);
        // Zoomed in: cells wide enough to point at.
        for (int i = 0; i < 60 && CellWidth() < 20; ++i)
            timeline->GetTracksView().OnZoomIn();
        Refresh();
        ASSERT_GE(CellWidth(), 20);
    }

    void TearDown() override
    {
        pointer.Release(1);
        for (const std::string& failure : modals.Failures())
            ADD_FAILURE() << failure;
        // Whatever a failed step left open closes.
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
    }

    // File > New as a user chooses it, the open project's changes not kept:
    // whatever an earlier test left goes with it.
    void NewProject()
    {
        QPointer<VZSDocument> open = VZSWorkingDocument::Get();
        if (!open)
            return;
        UT_RecordingMessageHandler answers;
        answers.saveReply = 2; // "Don't Save"
        UT_MsgHandlerSetter setter(&answers);
        ASSERT_TRUE(QMetaObject::invokeMethod(ShellApp(), "OnFileNew"));
        VZ_WAIT_TRUE(open.isNull() && VZSWorkingDocument::Get() != nullptr &&
                     ShellApp()->Timeline() != nullptr && CAnimationSetObj::s_pAS != nullptr &&
                     CAnimationSetObj::s_pAS->GetUndoRedoManager()->GetUndoCount() == 0);
        QApplication::processEvents();
    }

    // The window's client area lies on the screen, as the X server has it.
    bool OnScreen() const
    {
        const QPoint origin = pointer.WindowOrigin(window->winId());
        const QRect screen = window->screen()->geometry();
        return screen.contains(origin) && window->mapToGlobal(QPoint(0, 0)) == origin &&
               screen.contains(window->mapToGlobal(QPoint(window->width() - 1, window->height() - 1)));
    }

    static QDockWidget* DockOf(QWidget* widget)
    {
        QWidget* up = widget ? widget->parentWidget() : nullptr;
        while (up && !qobject_cast<QDockWidget*>(up))
            up = up->parentWidget();
        return qobject_cast<QDockWidget*>(up);
    }

    // ---- the document
    CDopeSheetObj* Scene() const { return project->GetCurrentDopeSheet(); }
    AS_SPCompositionOrder* Order() const { return Scene()->GetSPCompositionOrder(); }
    UT_UndoRedoManager& Undo() const { return *project->GetUndoRedoManager(); }
    std::string Label() const { return Undo().GetUndoLabel().utf8(); }
    AS_DopeSheetLevelObj* Named(const std::string& name) const
    {
        for (int i = 0; i < Order()->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = Order()->GetLevelPtr(static_cast<unsigned>(i));
            if (level && level->GetLevelName().utf8() == name)
                return level;
        }
        return nullptr;
    }
    int IndexOf(const AS_DopeSheetLevelObj* level) const
    {
        return level ? Order()->GetIdxFromLevelId(level->GetLevelId()) : -1;
    }
    // The project's stored bytes as reading them back gives them: elements
    // settled as read, removed ones purged; the scenes' element-id counters
    // left out (they only ever move on).
    UndoRoundTrip::Bytes Stored()
    {
        for (CDopeSheetObj* each : project->GetDopeSheetOrder()) {
            AS_SPCompositionOrder* order = each->GetSPCompositionOrder();
            for (int i = 0; order && i < order->GetSize(); ++i)
                Settle(order->GetLevelPtr(static_cast<unsigned>(i)));
            each->PurgeDeletedLevels();
        }
        std::vector<int32_t> counters;
        for (CDopeSheetObj* each : project->GetDopeSheetOrder()) {
            counters.push_back(each->GetLastLevelId());
            each->SetLastLevelId(0);
        }
        const UndoRoundTrip::Bytes bytes = UndoRoundTrip(*project).Store();
        size_t i = 0;
        for (CDopeSheetObj* each : project->GetDopeSheetOrder())
            each->SetLastLevelId(counters[i++]);
        return bytes;
    }
    // An element with a common peg part turns a cycle loop into a fixed
    // length of its range when it is read back.
    static void Settle(AS_DopeSheetLevelObj* level)
    {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        if (peg && peg->GetCommonPegLevel() && peg->GetLoopType() != AS_PegLevelBase::LoopFixedLength) {
            peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
            peg->SetLoopValue(0);
        }
    }

    // ---- the timeline
    TL_WebVorlLayerList& List() { return timeline->GetWebVorlLayerList(); }
    static QWidget* WidgetOf(TL_BasicWindow& view)
    {
        return static_cast<QWidget*>(static_cast<TL_BasicWindowQT*>(view.GetImplementation())->GetQTWindow());
    }
    QWidget* Tracks() { return WidgetOf(timeline->GetTracksView()); }
    QWidget* Layers() { return WidgetOf(timeline->GetLayersView()); }
    QWidget* TimelineDock() { return ShellApp()->TimelineDockWindow()->GetNativeWindow(); }
    // The timeline rebuilt from the document, as its next paint does.
    void Refresh()
    {
        List().Update(true);
        timeline->Update();
        QApplication::processEvents();
    }
    int Row(const AS_DopeSheetLevelObj* level)
    {
        Refresh();
        return List().GetVisibleIndex(IndexOf(level));
    }
    TL_Layer* LayerOf(const AS_DopeSheetLevelObj* level)
    {
        const int row = Row(level);
        return row >= 0 ? List().GetLayer(row) : nullptr;
    }
    int CellWidth() { return timeline->GetTracksView().GetRuler().GetCellWidth(); }
    int RulerHeight() { return timeline->GetTracksView().GetRuler().GetHeight(); }
    // Tracks-view point of a frame's cell in a row (dx from the cell's middle).
    QPoint TrackAt(int row, int frame, int dx = 0)
    {
        return QPoint(frame * CellWidth() + CellWidth() / 2 + dx, RulerHeight() + kRow * row + kRow / 2);
    }
    // Layers-view point of a row, x from the row's left.
    QPoint LayerAt(int row, int x = 150) { return QPoint(x, TL_LayersView::kHeaderHeight + kRow * row + kRow / 2); }
    // What the timeline shows of each row: name, depth, shown, bar.
    std::string TimelinePicture()
    {
        Refresh();
        std::ostringstream out;
        for (int r = 0; r < List().GetNumberOfLayers(); ++r) {
            TL_Layer* layer = List().GetLayer(r);
            if (!layer)
                continue;
            out << layer->GetName().utf8() << " icon " << layer->GetLayerImageId() << " depth " << layer->GetDepth()
                << (layer->IsShown() ? " shown" : " hidden") << " bar " << layer->GetTrack()->GetStartFrame() << "+"
                << layer->GetTrack()->GetNumberOfFrames() << "\n";
        }
        return out.str();
    }

    // ---- the exposure sheet
    DS_DopeSheetViewImpl* SheetImpl() const { return sheet->GetController(); }
    DS_DopeSheetGrid* Grid() const { return SheetImpl()->GetGrid(); }
    DS_DopeSheetGridItem* GridItem() const { return dynamic_cast<DS_DopeSheetGridItem*>(Grid()->GetCellSource()); }
    int Columns() const { return Order()->GetVisibleSize(AS_COVisIdx::ColumnGroup); }
    int Column(const AS_DopeSheetLevelObj* level) const
    {
        return Order()->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, IndexOf(level));
    }
    // The sheet's header labels, as its grid shows them.
    std::vector<std::string> SheetColumns() const
    {
        std::vector<std::string> names;
        for (int c = 0; c < Grid()->numLevels(); ++c)
            names.push_back(GridItem()->HeaderLabel(c).toStdString());
        return names;
    }
    // The sheet's text in a column over frames [0, frames), "." for an empty cell.
    std::string SheetCells(const AS_DopeSheetLevelObj* level, int frames) const
    {
        const int column = Column(level);
        AS_DopeSheetLevelObj* shown = column >= 0 ? GridItem()->LevelAt(column) : nullptr;
        if (!shown)
            return "(no column)";
        std::string out;
        std::string held;
        for (int f = 0; f < frames; ++f) {
            // The sheet writes the element's name before the drawing's.
            std::string text = GridItem()->GetDrawingText(shown, f).utf8();
            const std::string prefix = shown->GetLevelName().utf8() + "-";
            if (text.rfind(prefix, 0) == 0)
                text = text.substr(prefix.size());
            // A held drawing shows as a bar under its first cell.
            if (text == "|" && !held.empty())
                text = held;
            held = text;
            out += (text.empty() ? std::string(".") : text) + (f + 1 < frames ? " " : "");
        }
        return out;
    }
    // The drawing names of a drawing element's cells [0, frames), "." for none.
    static std::string Cells(AS_DrawingLevelObj* level, int frames)
    {
        std::string out;
        for (int f = 0; f < frames; ++f) {
            AS_DopeSheetDrawingObj* drawing =
                f < static_cast<int>(level->GetCells().size()) ? level->GetDrawing(level->GetCellDrawingId(f)) : nullptr;
            out += (drawing ? drawing->GetNameSuffix().utf8() : std::string(".")) + (f + 1 < frames ? " " : "");
        }
        return out;
    }
    // Grid viewport points.
    QPoint SheetCell(int frame, int column) const
    {
        return Grid()->frameCellGeometry(frame, column).center() - Grid()->contentsOffset();
    }
    // The sheet's own grid, its columns, current cell and selection, agree
    // with the document and the cursor.
    void ExpectSheetFollows(const char* step)
    {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        EXPECT_EQ(Grid()->numLevels(), Columns());
        std::vector<std::string> names;
        for (int c = 0; c < Columns(); ++c) {
            const DopeSheetLevelId id = Order()->GetVisibleLevelId(AS_COVisIdx(AS_COVisIdx::ColumnGroup, c));
            AS_DopeSheetLevelObj* level = id.IsValid() ? Scene()->GetLevelPtr(id) : nullptr;
            names.push_back(level ? level->GetLevelName().utf8() : "?");
            EXPECT_EQ(GridItem()->LevelAt(c), level) << "column " << c;
        }
        std::vector<std::string> shown = SheetColumns();
        for (size_t i = 0; i < shown.size() && i < names.size(); ++i)
            EXPECT_NE(shown[i].find(names[i]), std::string::npos) << "column " << i << " shows " << shown[i];
        // The current cell: the cursor's, when its element is a column.
        const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        const int level = cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
        if (level >= 0) {
            EXPECT_EQ(Grid()->currentFrame(), cursor.GetCurrentFrame());
            EXPECT_EQ(Grid()->currentLevel(), level);
        } else {
            EXPECT_EQ(Grid()->currentLevel(), -1) << "the cursor is on an element the sheet does not show";
        }
    }

    // ---- a drawing to edit, in a new project
    // A drawing element added from the timeline with drawing 1 exposed on
    // frames 1 to 3 (made in the sheet, held from the timeline's handler).
    AS_VectorGraphicLevelObj* AddDrawingOnOneToThree()
    {
        AS_VectorGraphicLevelObj* made = nullptr;
        std::set<int32_t> before;
        for (int i = 0; i < Order()->GetSize(); ++i)
            before.insert(Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelId().GetId());
        List().AddVectorElement(false);
        for (int i = 0; !made && i < Order()->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = Order()->GetLevelPtr(static_cast<unsigned>(i));
            if (!before.count(level->GetLevelId().GetId()))
                made = dynamic_cast<AS_VectorGraphicLevelObj*>(level);
        }
        EXPECT_NE(made, nullptr);
        if (!made)
            return nullptr;
        const int column = Column(made);
        EXPECT_GE(column, 0);
        SelectOnSheet(0, column, 0, column);
        EXPECT_TRUE(QMetaObject::invokeMethod(sheet, "OnInsertCellAndDrawing"));
        SelectOnSheet(1, column, 1, column);
        EXPECT_TRUE(QMetaObject::invokeMethod(Handler(), "OnSetExposureTo3"));
        EXPECT_EQ(Cells(made, 6), ". 1 1 1 . .");
        Refresh();
        return made;
    }
    TL_TimelineCommandHandlerQT* Handler()
    {
        return dynamic_cast<TL_TimelineCommandHandlerQT*>(ShellApp()->TimelineCommandHandler());
    }
    // As a click on the first cell and a shift-click on the last leave it.
    void SelectOnSheet(int f0, int c0, int f1, int c1)
    {
        Grid()->setCurrentCell(f0, c0);
        Grid()->selectCells(f0, c0, f1, c1);
        SheetImpl()->SelectionChange();
        QApplication::processEvents();
    }
    // The counters an edit may move on, which an undo leaves where they
    // are: each drawing element's next drawing id (the scenes' element-id
    // counters are left out of Stored()).
    std::vector<UndoIdCounter> Counters()
    {
        std::vector<UndoIdCounter> counters;
        for (int i = 0; i < Order()->GetSize(); ++i) {
            auto* level = dynamic_cast<AS_DrawingLevelObj*>(Order()->GetLevelPtr(static_cast<unsigned>(i)));
            AS_CommonDrawingLevel* common = level ? level->GetCommon() : nullptr;
            if (common)
                counters.push_back({level->GetLevelName().utf8() + " next drawing id",
                                    [common] { return static_cast<long long>(common->GetNextDrawingId()); },
                                    [common](long long v) { common->SetNextDrawingId(static_cast<int32_t>(v)); }});
        }
        return counters;
    }
    // The edit as one undo step under label: done, undone to the stored
    // bytes before, redone to those after (the shared round trip).
    UndoRoundTrip::Result Step(const std::function<void()>& edit, const char* label)
    {
        UndoRoundTrip trip(*project, Counters());
        trip.SetStore([this] { return Stored(); });
        const UndoRoundTrip::Result result = trip.Run([&] {
            edit();
            EXPECT_EQ(Label(), label);
            EXPECT_FALSE(Undo().IsUndoMarkOpen());
        });
        EXPECT_TRUE(result.done != result.before) << label << " changed nothing";
        // With VZ_DEBUG_DIFF naming a folder, a failed undo leaves both stores there.
        if (!qEnvironmentVariableIsEmpty("VZ_DEBUG_DIFF") && result.undone != result.before) {
            const QString folder = qEnvironmentVariable("VZ_DEBUG_DIFF");
            for (const auto& [name, bytes] : {std::pair{"before", &result.before}, {"undone", &result.undone}}) {
                QFile out(folder + "/" + name + ".bin");
                if (out.open(QIODevice::WriteOnly))
                    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<qint64>(bytes->size()));
            }
        }
        return result;
    }

    // ---- input
    // A click with the timeline's window active.
    void Click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
        QApplication::processEvents();
    }
    // A right click; script runs on the menu that opens, then whatever is
    // open closes.
    void MenuOn(QWidget* widget, QPoint at, const std::function<void(QMenu*)>& script)
    {
        bool ran = false;
        QTimer opened;
        opened.setInterval(10);
        int ticks = 0;
        QObject::connect(&opened, &QTimer::timeout, [&] {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu && ++ticks < 500)
                return;
            opened.stop();
            ran = true;
            EXPECT_NE(menu, nullptr) << "no menu opened";
            if (menu)
                script(menu);
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        opened.start();
        QTest::mousePress(widget, Qt::RightButton, {}, at);
        QTest::mouseRelease(widget, Qt::RightButton, {}, at);
        VZ_WAIT_TRUE(ran);
        QApplication::processEvents();
    }
    static QAction* Item(const QMenu* menu, const QString& id)
    {
        for (QAction* a : menu->actions())
            if (!a->menu() && a->objectName() == id)
                return a;
        return nullptr;
    }
    static QMenu* Submenu(const QMenu* menu, const QString& title)
    {
        for (QAction* a : menu->actions())
            if (a->menu() && a->menu()->title().remove('&') == QString(title).remove('&'))
                return a->menu();
        return nullptr;
    }
    // Chooses an item of a menu (or of its submenu) with the keyboard, as a user does.
    static void Choose(QMenu* menu, const QString& id)
    {
        QAction* item = Item(menu, id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        ASSERT_TRUE(item->isEnabled()) << id.toStdString() << " disabled";
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    // A real drag: presses at from (global), leaves the press point, goes to
    // to in steps, rests and lets go; the toolkit's drag loop sees only the
    // X server's events.
    // With raise, the main window comes to the front first (not for a drag
    // from another program's window).
    void RealDrag(QPoint from, QPoint to, const std::function<bool()>& until = {}, bool raise = true)
    {
        if (raise) {
            window->raise();
            window->activateWindow();
        }
        QApplication::processEvents();
        StepScript script;
        script.Add("to the source", [&] { pointer.MoveTo(from); }, 60);
        script.Add("press", [&] { pointer.Press(1); }, 150);
        for (int d : {4, 8, 12})
            script.Add("leave the press point", [&, d] { pointer.MoveTo(from + QPoint(d, 0)); }, 80);
        for (int step = 1; step <= 5; ++step)
            script.Add("approach", [&, step] { pointer.MoveTo(from + (to - from) * step / 5 + QPoint(5 - step, 0)); },
                       80);
        script.Add("rest", [&] { pointer.MoveTo(to); }, 200);
        script.Add("rest more", [&] { pointer.MoveTo(to + QPoint(0, 1)); }, 200);
        script.Add("rest at the target", [&] { pointer.MoveTo(to); }, 150);
        script.Add("release", [&] { pointer.Release(1); }, 100);
        script.Start(20000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Finished(); }, 40000)) << "the drag did not end";
        EXPECT_EQ(script.Failure(), "");
        if (until) {
            EXPECT_TRUE(QTest::qWaitFor(until, 10000)) << "the drop did not arrive";
        }
        QTest::qWait(50);
    }

    // Set by a test class whose tests each start from a new project.
    bool freshProject = false;
    TL_WebVorlTimeline* timeline = nullptr;
    MainMainWindow* window = nullptr;
    CAnimationSetObj* project = nullptr;
    CDopeSheetView* sheet = nullptr;
    XTestDriver pointer;
    // No window the run does not expect stays open: one left unanswered is
    // closed after a while and reported.
    ModalAnswerer modals{15000};
};

// Each test from a new project holding one drawing exposed on frames 1 to 3.
class AppTimelineDrawingTest : public AppTimelineTest {
protected:
    AppTimelineDrawingTest() { freshProject = true; }
    void SetUp() override
    {
        AppTimelineTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Undo().GetUndoCount(), 0u) << "not a new project";
        drawing = AddDrawingOnOneToThree();
        ASSERT_NE(drawing, nullptr);
    }

    AS_VectorGraphicLevelObj* drawing = nullptr;
};
