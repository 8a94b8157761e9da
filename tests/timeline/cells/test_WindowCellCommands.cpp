// The cell, exposure and peg commands as a user reaches them: the bound
// timeline in a real window, the program's actions file and the timeline's
// own command handler. Each command is chosen from the real context menu of
// a layer or a track (or, where no menu offers it, sent to the handler by
// the command router), its dialog answered with QTest keys, and the edit is
// one undo step whose undo and redo give back the project's stored bytes. A
// cancelled dialog changes nothing and records nothing.

#include "exposuresheet/DialogTestSupport.h"
#include "sheetcommands/templates/TemplateLibraryDouble.h"
#include "timeline/cells/CellsSupport.h"
#include "timeline/document/BoundTimelineFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/media/AS_MediaObj.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/CFunctionBase.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_Track.h"
#include "timeline/panel/TL_LayersView.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRow = 19;

QMenu* SubmenuOf(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

QAction* ItemOf(const QMenu* menu, const QString& id)
{
    for (QAction* a : menu->actions())
        if (!a->menu() && a->objectName() == id)
            return a;
    return nullptr;
}

// Chooses an item of the open popup with the keys: onto it, then Return.
void Choose(QMenu* menu, const QString& id)
{
    QAction* item = ItemOf(menu, id);
    ASSERT_NE(item, nullptr) << id.toStdString();
    ASSERT_TRUE(item->isEnabled()) << id.toStdString();
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
}

// Into the submenu with Right, then the item with Return.
void ChooseIn(QMenu* menu, const QString& title, const QString& id)
{
    QMenu* sub = SubmenuOf(menu, title);
    ASSERT_NE(sub, nullptr) << title.toStdString();
    menu->setActiveAction(sub->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    VZ_WAIT_TRUE(sub->isVisible());
    Choose(sub, id);
}

// Answers the next modal dialog with the keys: `typed` into the field (all of it replaced), then Return; no
// field: only the key. Escape cancels.
void AnswerWithKeys(const char* field, const QString& typed, Qt::Key key = Qt::Key_Return, int* shown = nullptr)
{
    WhenModal<QDialog>([field, typed, key, shown](QDialog* d) {
        QWidget* target = d;
        if (field) {
            if (auto* edit = d->findChild<QLineEdit*>(field); edit && !qobject_cast<QSpinBox*>(edit->parent())) {
                target = edit;
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            } else if (auto* spin = d->findChild<QSpinBox*>(field)) {
                target = spin;
                if (shown)
                    *shown = spin->value();
                spin->setFocus();
                QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            } else {
                ADD_FAILURE() << "no field " << field;
            }
            QTest::keyClick(target, Qt::Key_Backspace);
            QTest::keyClicks(target, typed);
        }
        QTest::keyClick(target, key);
    });
}

// The one-number prompt of the timeline: its only line edit.
void AnswerPrompt(const QString& typed, Qt::Key key = Qt::Key_Return, QString* shown = nullptr)
{
    WhenModal<QDialog>([typed, key, shown](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        if (shown)
            *shown = edit->text();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, key);
    });
}

class WindowCellCommands : public BoundTimelineTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        BoundTimelineTest::SetUp();
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        TL_BasicWindowQT::SetAccelerators(&registry);
        handler = std::make_unique<TL_TimelineCommandHandlerQT>();
        Connect();
        handler->SetTimeline(timeline.get());
        Refresh();
    }
    void TearDown() override
    {
        handler.reset();
        TL_BasicWindowQT::SetAccelerators(nullptr);
        BoundTimelineTest::TearDown();
        EXPECT_TRUE(errors.records.empty()) << errors.records.front().text.utf8();
    }

    SceneFixture& f() { return *scene; }
    TL_WebVorlLayerList& list() { return timeline->GetWebVorlLayerList(); }
    UT_UndoRedoManager& Undo() { return *f().project->GetUndoRedoManager(); }
    std::string UndoLabel() { return Undo().GetUndoLabel().utf8(); }
    int Index(const AS_DopeSheetLevelObj* level) { return f().Index(level); }
    std::string Cells(int count = 10) { return CellsOf(f().vector, f().drawings, 0, count); }

    // The scene changed behind the timeline: rebuild and repaint.
    void Refresh()
    {
        list().MarkForUpdate(true);
        list().Update(true);
        timeline->Update();
        QTest::qWait(20);
    }
    // Internal layers selected (the first current) with cells, the cursor at frame.
    void Select(const std::vector<int>& layers, int frame, TL_CellsSelection cells = TL_CellsSelection())
    {
        Refresh();
        AS_GlobalCellIteratorObservable.SetCurrentPos(frame,
                                                      AS_COVisIdx(AS_COVisIdx::AllGroup, layers.empty() ? 0 : layers[0]));
        TL_Selection selection;
        for (int layer : layers)
            selection.AddLayer(layer, cells);
        selection.SetCurrentSelectedLayer(layers.empty() ? -1 : layers.front());
        list().SetInternalSelection(selection);
        list().NotifySelectionListeners();
        timeline->Update();
        QTest::qWait(10);
    }

    QWidget* layersWidget() { return widget(timeline->GetLayersView()); }
    QPoint RowPoint(int internal)
    {
        const int row = list().GetVisibleIndex(internal);
        EXPECT_GE(row, 0);
        return {std::min(150, layersWidget()->width() / 2), TL_LayersView::kHeaderHeight + kRow * row + 9};
    }
    QPoint CellPoint(int internal, int frame)
    {
        const int row = list().GetVisibleIndex(internal);
        EXPECT_GE(row, 0);
        return {frame * cellWidth() + cellWidth() / 2, timeline->GetTracksView().GetRuler().GetHeight() + kRow * row + 9};
    }
    static QMenu* OpenPopup()
    {
        for (int i = 0; i < 200; ++i) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible())
                return menu;
            QTest::qWait(10);
        }
        return nullptr;
    }
    // A right click at p of w; script runs on the popup while it is open; whatever stays open closes.
    void RightClick(QWidget* w, QPoint p, const std::function<void(QMenu*)>& script)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            QMenu* menu = OpenPopup();
            EXPECT_NE(menu, nullptr);
            if (menu)
                script(menu);
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        QTest::mousePress(w, Qt::RightButton, {}, p);
        QTest::mouseRelease(w, Qt::RightButton, {}, p);
        VZ_WAIT_TRUE(ran);
        QTest::qWait(20);
    }
    void RowMenu(int internal, const std::function<void(QMenu*)>& script)
    {
        RightClick(layersWidget(), RowPoint(internal), script);
    }
    void TrackMenu(int internal, int frame, const std::function<void(QMenu*)>& script)
    {
        RightClick(tracksWidget(), CellPoint(internal, frame), script);
    }
    // A left click on a cell: that cell alone selected.
    void ClickCell(int internal, int frame)
    {
        QTest::mouseClick(tracksWidget(), Qt::LeftButton, {}, CellPoint(internal, frame));
        QTest::qWait(20);
    }

    std::vector<UndoIdCounter> Counters()
    {
        CDopeSheetObj* s = f().scene;
        std::vector<UndoIdCounter> counters{{"last level id", [s] { return static_cast<long long>(s->GetLastLevelId()); },
                                             [s](long long v) { s->SetLastLevelId(static_cast<int32_t>(v)); }}};
        for (AS_DrawingLevelObj* level : drawingLevels())
            counters.push_back({"drawing ids",
                                [level] { return static_cast<long long>(level->GetCommon()->GetNextDrawingId()); },
                                [level](long long v) {
                                    level->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v));
                                }});
        return counters;
    }
    std::vector<AS_DrawingLevelObj*> drawingLevels()
    {
        std::vector<AS_DrawingLevelObj*> out;
        for (int i = 0; i < f().Order()->GetSize(); ++i)
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(f().Order()->GetLevelPtr(static_cast<unsigned>(i))))
                out.push_back(level);
        return out;
    }

    // One undo step under label: do, undo, redo compared by the stored bytes.
    UndoRoundTrip::Result Step(const std::function<void()>& edit, const std::string& label)
    {
        for (int i = 0; i < f().Order()->GetSize(); ++i)
            SettleAsReloaded(f().Order()->GetLevelPtr(static_cast<unsigned>(i)));
        UndoRoundTrip trip(*f().project, Counters());
        const size_t steps = Undo().GetUndoCount();
        UndoRoundTrip::Result r = trip.Run([&] {
            edit();
            EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
            EXPECT_EQ(UndoLabel(), label);
        });
        EXPECT_TRUE(r.recorded);
        Refresh();
        return r;
    }
    // Nothing changes and nothing is recorded: undo and redo histories as they were.
    void NoStep(const std::function<void()>& edit)
    {
        UndoRoundTrip trip(*f().project);
        const auto before = trip.Store();
        const size_t undo = Undo().GetUndoCount();
        const size_t redo = Undo().GetRedoCount();
        edit();
        EXPECT_EQ(Undo().GetUndoCount(), undo);
        EXPECT_EQ(Undo().GetRedoCount(), redo);
        EXPECT_TRUE(trip.Store() == before);
        Refresh();
    }
    // A step done and undone, so that both histories hold one.
    void History()
    {
        // The bitmap element's own motion: no test here looks at it.
        dynamic_cast<AS_PegLevelBase*>(f().bitmap)->SetOffsetEW(1.0);
        list().ClearPeg(f().bitmap->GetLevelId(), nullptr);
        list().ClearPeg(f().bitmap->GetLevelId(), nullptr);
        ASSERT_TRUE(Undo().Undo());
        ASSERT_EQ(Undo().GetRedoCount(), 1u);
        Refresh();
    }
    // The handler's command through the router, as a key or the application's menu sends it.
    void Send(const char* slot)
    {
        GUT_ActionTarget target("TimeLine");
        ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
        ASSERT_EQ(target.GetObject(), handler.get());
        GUT_NullTarget::PerformAction(target.GetObject(), std::string("1") + slot);
    }
    bool Enabled(const char* slot)
    {
        GUT_CmdUI record;
        const std::string s = std::string("1") + slot;
        GUT_NullTarget::ValidateAction(handler.get(), s, GUT_NullTarget::GenerateUpdateSlotName(s), record);
        return record.IsEnabled();
    }

    QObject owner;
    UI_Accelerators registry;
    std::unique_ptr<TL_TimelineCommandHandlerQT> handler;
    UT_RecordingMessageHandler errors;
    UT_MsgHandlerSetter setter{&errors};
    BlankCellDrawings blankCells{false};
};

} // namespace

// ---- cells and exposure ----

TEST_F(WindowCellCommands, InsertBlankCellFromTheTrackMenu)
{
    ASSERT_EQ(Cells(), "001222-3--");
    ClickCell(Index(f().vector), 2);
    Step([&] { TrackMenu(Index(f().vector), 2, [](QMenu* m) { Choose(m, "insertBlankFrame"); }); },
         "Insert Blank Cell");
    EXPECT_EQ(Cells(), "00-1222-3-");
}

// Exposures 1, 2 and 3 over the selected cells; the custom one proposes the exposure of the top frame.
TEST_F(WindowCellCommands, SetExposureFromTheExposureSubmenu)
{
    struct Case {
        const char* id;
        const char* typed; // the dialog's answer, for the custom item
        const char* after;
    };
    const Case cases[] = {{"dopesheetSetExposure1", nullptr, "012-3-------"},
                          {"dopesheetSetExposure2", nullptr, "001122-3----"},
                          {"dopesheetSetExposure3", nullptr, "000111222-3-"},
                          {"dopesheetSetExposureCustom", "2", "001122-3----"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        f().vector->SetCellDrawingId(f().drawings[0], 0, 2);
        f().vector->SetCellDrawingId(f().drawings[1], 2, 1);
        f().vector->SetCellDrawingId(f().drawings[2], 3, 3);
        Select({Index(f().vector)}, 0, TL_CellsSelection(0, 6));
        ASSERT_EQ(Cells(), "001222-3--");
        int shown = 0;
        if (c.typed)
            AnswerWithKeys("m_framesEdit", c.typed, Qt::Key_Return, &shown);
        Step([&] { TrackMenu(Index(f().vector), 0, [&](QMenu* m) { ChooseIn(m, "Exposure", c.id); }); },
             "Change Exposure");
        EXPECT_EQ(Cells(12), c.after);
        if (c.typed) {
            EXPECT_EQ(shown, 2);
        }
        ASSERT_TRUE(Undo().Undo());
    }
}

// A drawing exposed 4 frames proposes 4; Escape cancels and records nothing.
TEST_F(WindowCellCommands, CustomExposureProposesTheExposureAndCancelsCleanly)
{
    f().vector->SetCellDrawingId(f().drawings[2], 2, 4);
    Select({Index(f().vector)}, 2, TL_CellsSelection(2, 1));
    int shown = 0;
    History();
    Select({Index(f().vector)}, 2, TL_CellsSelection(2, 1));
    AnswerWithKeys(nullptr, QString(), Qt::Key_Escape);
    NoStep([&] {
        TrackMenu(Index(f().vector), 2, [&](QMenu* m) { ChooseIn(m, "Exposure", "dopesheetSetExposureCustom"); });
    });
    AnswerWithKeys("m_framesEdit", "1", Qt::Key_Return, &shown);
    Step([&] {
        TrackMenu(Index(f().vector), 2, [&](QMenu* m) { ChooseIn(m, "Exposure", "dopesheetSetExposureCustom"); });
    },
         "Change Exposure");
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(Cells(7), "002-3--");
}

TEST_F(WindowCellCommands, CreateCycleAsksTheCount)
{
    Select({Index(f().vector)}, 0, TL_CellsSelection(0, 3));
    History();
    Select({Index(f().vector)}, 0, TL_CellsSelection(0, 3));
    AnswerWithKeys(nullptr, QString(), Qt::Key_Escape);
    NoStep([&] { TrackMenu(Index(f().vector), 0, [](QMenu* m) { Choose(m, "createCycle"); }); });
    AnswerWithKeys("m_cycleEdit", "3");
    Step([&] { TrackMenu(Index(f().vector), 0, [](QMenu* m) { Choose(m, "createCycle"); }); }, "Create Cycle");
    // Inserted: the three frames three times, the rest after them.
    EXPECT_EQ(Cells(14), "001001001222-3");
}

TEST_F(WindowCellCommands, ExtendExposureAsksTheLastFrame)
{
    ClickCell(Index(f().vector), 7);
    AnswerWithKeys(nullptr, QString(), Qt::Key_Escape);
    NoStep([&] { TrackMenu(Index(f().vector), 7, [](QMenu* m) { Choose(m, "extendExposure"); }); });
    // Shown one-based: frame 10 is the tenth cell.
    AnswerWithKeys("m_frameEdit", "10");
    Step([&] { TrackMenu(Index(f().vector), 7, [](QMenu* m) { Choose(m, "extendExposure"); }); }, "Change Exposure");
    EXPECT_EQ(Cells(11), "001222-333-");
}

// ---- pegs ----

TEST_F(WindowCellCommands, ClearPegAndKeyframeIntervalsFromTheMenus)
{
    CFunctionBase* rotation = f().peg->GetPegRotationAngle();
    ASSERT_NE(rotation, nullptr);
    rotation->MakeKeyPoint(5, 40.0, false, 0, false);
    Select({Index(f().peg)}, 3);
    ASSERT_NE(f().peg->GetPegRotationAngle()->GetSegmentKeyPoint(3), nullptr);
    Step([&] { TrackMenu(Index(f().peg), 3, [](QMenu* m) { Choose(m, "pegSetConstantInterval"); }); },
         "Toggle constant interval");
    EXPECT_TRUE(f().peg->GetPegRotationAngle()->GetSegmentKeyPoint(3)->IsConstantKeyFrame());
    Select({Index(f().peg)}, 3);
    Step([&] { TrackMenu(Index(f().peg), 3, [](QMenu* m) { Choose(m, "pegSetNonConstantInterval"); }); },
         "Toggle constant interval");
    EXPECT_FALSE(f().peg->GetPegRotationAngle()->GetSegmentKeyPoint(3)->IsConstantKeyFrame());

    Step([&] { RowMenu(Index(f().peg), [](QMenu* m) { Choose(m, "clearPegsSP"); }); }, "Clear Peg");
    CFunctionBase* cleared = f().peg->GetPegRotationAngle();
    EXPECT_TRUE(!cleared || !cleared->IsKeyPoint(5));
}

// Default keys: no menu offers them; the command reaches the handler through the router.
TEST_F(WindowCellCommands, AddDefaultKeyframeThroughTheRouter)
{
    Select({Index(f().peg)}, 4);
    // Only the transform tool offers it; the command itself keys what is selected.
    EXPECT_FALSE(Enabled("OnAddDefaultKeyframe()"));
    Step([&] { Send("OnAddDefaultKeyframe()"); }, "Add Default Keyframe");
    EXPECT_TRUE(f().peg->GetPegRotationAngle()->IsKeyPoint(4));
}

// ---- the bar prompts ----

TEST_F(WindowCellCommands, BarPromptsFromThePegsTrackMenu)
{
    // A peg of 5 frames looping a motion of 3.
    f().peg->SetPegDuration(3);
    f().peg->SetLoopFlag(true);
    f().peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
    f().peg->SetLoopValue(5);
    Select({Index(f().peg)}, 0);
    QString shown;
    AnswerPrompt("3", Qt::Key_Return, &shown);
    Step([&] { TrackMenu(Index(f().peg), 0, [](QMenu* m) { Choose(m, "changeLoops"); }); }, "Change Duration");
    EXPECT_EQ(shown, "2");
    EXPECT_EQ(f().peg->PegRange(), 7);

    Select({Index(f().peg)}, 0);
    AnswerPrompt("5", Qt::Key_Return, &shown);
    Step([&] { TrackMenu(Index(f().peg), 0, [](QMenu* m) { Choose(m, "changeStartFrame"); }); },
         "Change the Start Frame");
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(f().peg->GetStartFrame(), 4);

    Select({Index(f().peg)}, 4);
    AnswerPrompt("9", Qt::Key_Return, &shown);
    Step([&] { TrackMenu(Index(f().peg), 4, [](QMenu* m) { Choose(m, "extendPegDuration"); }); }, "Change Duration");
    EXPECT_EQ(shown, "7");
    EXPECT_EQ(f().peg->PegRange(), 9);
    EXPECT_EQ(f().peg->GetPegDuration(), 3);

    // Cancelled: nothing.
    History();
    Select({Index(f().peg)}, 4);
    AnswerPrompt("12", Qt::Key_Escape);
    NoStep([&] { TrackMenu(Index(f().peg), 4, [](QMenu* m) { Choose(m, "changeStartFrame"); }); });
}

// A loop of no frames and a bar without room for two frames: the items show disabled and nothing opens.
TEST_F(WindowCellCommands, ImpossibleBarPromptsShowDisabled)
{
    f().peg->SetPegDuration(1);
    f().peg->SetLoopFlag(true);
    f().peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
    f().peg->SetLoopValue(6);
    Select({Index(f().peg)}, 0);
    bool seen = false;
    NoStep([&] {
        TrackMenu(Index(f().peg), 0, [&](QMenu* m) {
            QAction* loops = ItemOf(m, "changeLoops");
            ASSERT_NE(loops, nullptr);
            EXPECT_FALSE(loops->isEnabled());
            EXPECT_TRUE(ItemOf(m, "extendPegDuration")->isEnabled());
            seen = true;
        });
    });
    EXPECT_TRUE(seen);
    // The command sent anyway opens nothing.
    NoStep([&] { Send("OnChangeNumberOfLoops()"); });

    f().peg->SetLoopFlag(false);
    f().peg->SetPegDuration(2);
    f().peg->SetStartFrame(15999);
    Select({Index(f().peg)}, 15999);
    EXPECT_FALSE(Enabled("OnChangeDuration()"));
    EXPECT_TRUE(Enabled("OnChangeBarStartFrame()"));
    NoStep([&] { Send("OnChangeDuration()"); });
}

// ---- drawings ----

// Frame 3 of a drawing exposed on frames 1 to 6: frames 3 to 6 hold a new drawing with the same art.
TEST_F(WindowCellCommands, DuplicateDrawingFromTheTrackMenu)
{
    const DopeSheetDrawingId old = f().drawings[0];
    f().vector->SetCellDrawingId(old, 0, 6);
    GiveArt(f().vector, old, 2, 30.0);
    const QByteArray art = ArtBytes(f().vector, old);
    ClickCell(Index(f().vector), 2);
    EXPECT_TRUE(Enabled("OnDuplicateDrawing()"));
    Step([&] { TrackMenu(Index(f().vector), 2, [](QMenu* m) { Choose(m, "duplicateDrawingSP"); }); },
         "Duplicate Drawing Exposure");
    EXPECT_EQ(Cells(8), "00nnnn-3");
    AS_DopeSheetDrawingObj* fresh = f().vector->GetDrawing(2u);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(f().vector->GetDrawing(5u), fresh);
    EXPECT_EQ(ArtBytes(f().vector, fresh->GetDrawingId()), art);
    // An empty cell offers nothing to duplicate.
    ClickCell(Index(f().vector), 6);
    EXPECT_FALSE(Enabled("OnDuplicateDrawing()"));
}

// A template whose drawing changed: the validation dialog lists it; Return updates, Escape records nothing.
TEST_F(WindowCellCommands, UpdateDrawingsFromATemplateWhoseDrawingChanged)
{
    auto* media = dynamic_cast<AS_MediaManager*>(f().project->GetMediaManager());
    ASSERT_NE(media, nullptr);
    CDopeSheetObj* library = other;
    AS_VectorGraphicLevelObj* walk = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Walk"), library->GetNextLevelId());
    library->AddLevel(walk, false);
    for (int i = 0; i < 2; ++i) {
        const DopeSheetDrawingId id = walk->CreateDrawing();
        GiveArt(walk, id, 1 + i, 5.0 * (i + 1));
        walk->CreateCells(static_cast<int>(walk->GetCells().size()), false, 1);
        walk->SetCellDrawingId(id, static_cast<unsigned>(i), 1);
    }
    auto cells = [&](int last) {
        const AS_COVisIdx column =
            library->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, walk->GetLevelId());
        return DD_CellItrDragAdapter(*library, *library->GetSPCompositionOrder(), {column}, 0, last, DD_DragMode());
    };
    auto node = std::make_unique<StoredTemplate>(UT_String("walk"), cells(1));
    media->InsertTemplateNode(node.get());
    {
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        node->GetDragLevelList(levels, descriptors, bitmaps, version);
        DD_CellItrDragAdapter adapter(levels.release(), descriptors.release(), bitmaps.release());
        DD_DropMode mode(DD_DropMode::kInsert);
        mode.SetCopy(true);
        mode.SetTemplateSource(node->GetId(), node->GetVersionId());
        std::unique_ptr<UT_Command> undo(adapter.DropToDopsheetObject(
            f().project.get(), *f().scene, *f().Order(), mode, true, AS_COVisIdx(AS_COVisIdx::AllGroup, 0), 0, false));
    }
    AS_DrawingLevelObj* target = nullptr;
    for (AS_DrawingLevelObj* level : drawingLevels())
        if (level->GetLevelName().utf8() == "Walk")
            target = level;
    ASSERT_NE(target, nullptr);
    // The template's first drawing changes and a third one comes.
    GiveArt(walk, walk->GetDrawing(0u)->GetDrawingId(), 4, 70.0);
    {
        const DopeSheetDrawingId id = walk->CreateDrawing();
        GiveArt(walk, id, 3, 40.0);
        walk->CreateCells(2, false, 1);
        walk->SetCellDrawingId(id, 2u, 1);
    }
    node->SetContent(cells(2));
    Undo().ClearUndoList();

    Select({Index(target)}, 0);
    EXPECT_TRUE(Enabled("OnUpdateDrawingsFromTemplate()"));
    History();
    Select({Index(target)}, 0);
    AnswerWithKeys(nullptr, QString(), Qt::Key_Escape);
    NoStep([&] { Send("OnUpdateDrawingsFromTemplate()"); });

    const size_t drawings = target->GetCommon()->GetDrawingCount();
    int rows = 0;
    int checked = 0;
    WhenModal<QDialog>([&](QDialog* d) {
        auto* listView = d->findChild<QTreeWidget*>("m_listView");
        ASSERT_NE(listView, nullptr);
        rows = listView->topLevelItemCount();
        // The drawings to update are checked; the new one is the user's to check, with the space bar.
        for (int i = 0; i < rows; ++i) {
            if (listView->topLevelItem(i)->checkState(0) == Qt::Checked) {
                ++checked;
                continue;
            }
            listView->setFocus();
            listView->setCurrentItem(listView->topLevelItem(i));
            QTest::keyClick(listView, Qt::Key_Space);
        }
        QTest::keyClick(d, Qt::Key_Return);
    });
    Step([&] { Send("OnUpdateDrawingsFromTemplate()"); }, "Update Drawings");
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(target->GetCommon()->GetDrawingCount(), drawings + 1);
    // The changed drawing has the template's new art.
    ASSERT_NE(target->GetDrawing(0u), nullptr);
    EXPECT_EQ(ArtBytes(target, target->GetDrawing(0u)->GetDrawingId()),
              ArtBytes(walk, walk->GetDrawing(0u)->GetDrawingId()));
    media->RemoveTemplateNode(node->GetId());
}

// ---- sound ----

TEST_F(WindowCellCommands, EditSoundElementWithAnInstalledEditor)
{
    // Without an editor the item is there and does nothing.
    ASSERT_EQ(SE_SoundLevelEditing::GetInstance(), nullptr);
    History();
    Select({Index(f().sound)}, 0);
    NoStep([&] { RowMenu(Index(f().sound), [](QMenu* m) { Choose(m, "editSound"); }); });

    SoundEditorDouble editor;
    Select({Index(f().sound)}, 0);
    AnswerWithKeys("name", "Voice", Qt::Key_Escape);
    NoStep([&] { RowMenu(Index(f().sound), [](QMenu* m) { Choose(m, "editSound"); }); });
    EXPECT_EQ(editor.dialogs, 1);

    Select({Index(f().sound)}, 0);
    AnswerWithKeys("name", "Voice");
    Step([&] { TrackMenu(Index(f().sound), 0, [](QMenu* m) { Choose(m, "editSound"); }); }, "Edit Sound Element");
    EXPECT_EQ(f().sound->GetLevelName().utf8(), "Voice");
    EXPECT_TRUE(RenameSoundCommand::hadProgress);
    EXPECT_TRUE(RenameSoundCommand::hadDialog);
    const TL_Layer* layer = list().GetInternalLayer(Index(f().sound));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(RenameSoundCommand::lastColour, layer->GetTrack()->GetBarColor());
}
