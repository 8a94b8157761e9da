// Real drags between toolkit windows, driven through XTest: a sibling holding
// the capture refuses drops, other windows take them, the starting window's
// undo mark is closed under the action taken (or cancelled), and
// OnExternalDrop reports what another window took.

#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "support/WaitFor.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/project/CAnimationSetObj.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DragObject.h"
#include "timeline/toolkit/TL_VisualControl.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Nothing : UT_Command {
    UT_Command* Execute() override { return new Nothing; }
};

struct Grip : TL_GenericVisualControl {
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

// A view that starts a drag when its press moves, and records drops.
struct DragWindow : TL_BasicWindow {
    std::string name;
    CAnimationSetObj* project = nullptr;
    Grip grip;
    bool dragging = false;
    int pressX = 0;
    std::vector<std::string>* log = nullptr;
    int continues = 0;
    int moves = 0;

    TL_VisualControl* OnLeftButtonDown(int x, int, PL_Keyboard::Flags) override
    {
        pressX = x;
        return &grip;
    }
    void OnMouseMove(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture) override
    {
        if (GetDragObject()) {
            ++moves;
            return;
        }
        if (capture == &grip && !dragging && std::abs(x - pressX) > 4) {
            dragging = true;
            auto payload = std::make_unique<DD_DragObject>(new DD_DragObjectDataList, new DD_DragVectorLevelDescriptor(1, true, false),
                                                           nullptr, DD_DragObject::kDefaultDataVersion);
            StartDrag(new TL_DDDragObject(std::move(payload), project));
            dragging = false;
            log->push_back(name + " drag ended" + (GetCaptureControl() ? " with capture" : ""));
        }
    }
    void OnContinueMouseOperation(int, int, PL_Keyboard::Flags, TL_VisualControl*) override { ++continues; }
    void OnLeftButtonUp(int, int, PL_Keyboard::Flags, TL_VisualControl* capture) override
    {
        auto* drag = dynamic_cast<TL_DDDragObject*>(GetDragObject());
        if (!drag)
            return;
        log->push_back(name + " drop" + (drag->GetNativeDragObject() ? " payload" : "") +
                       (capture == &grip ? " own" : "") + (GetDropMode().IsMove() ? " move" : "") +
                       (GetDropMode().IsCopy() ? " copy" : ""));
        // Something for the starting window's undo mark to hold.
        project->GetUndoRedoManager()->AddUndo(new Nothing, UT_String("inner"));
    }
    void OnExternalDrop(unsigned long actions) override
    {
        log->push_back(name + " external " + std::to_string(actions));
    }
};

class WindowToolkitDrops : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        ASSERT_TRUE(pointer.IsOpen());
        project = std::make_unique<CAnimationSetObj>();
        project->InitializeEmptyAnim("Scene");
        panel = std::make_unique<QWidget>();
        panel->setGeometry(60, 60, 420, 200);
        other = std::make_unique<QWidget>();
        other->setGeometry(560, 60, 220, 200);
        TL_DragObjectTypes types;
        types.AddDragObjectType(*DD_DragVectorLevelDescriptor::s_pObjectType);
        for (auto* w : {&tracks, &layers, &receiver}) {
            w->project = project.get();
            w->log = &log;
            w->SetImplementation(new TL_BasicWindowQT);
            w->SetDragObjectTypes(types);
        }
        tracks.name = "tracks";
        layers.name = "layers";
        receiver.name = "receiver";
        layers.AddDragExcludeWindow(&tracks);
        impl(tracks)->CreateQTWindow(panel.get(), 0);
        impl(layers)->CreateQTWindow(panel.get(), 1);
        impl(receiver)->CreateQTWindow(other.get(), 0);
        impl(tracks)->GetQTWindow()->setGeometry(0, 0, 200, 200);
        impl(layers)->GetQTWindow()->setGeometry(210, 0, 200, 200);
        impl(receiver)->GetQTWindow()->setGeometry(0, 0, 200, 200);
        // After creation: the drop-action masks live in the widgets.
        for (auto* w : {&tracks, &layers, &receiver})
            w->SetDragSupport(3);
        // Added after creation: no effect.
        receiver.AddDragExcludeWindow(&tracks);
        panel->show();
        other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
        QTest::qWait(150);
    }
    void TearDown() override { pointer.Release(1); }

    static TL_BasicWindowQT* impl(TL_BasicWindow& w) { return static_cast<TL_BasicWindowQT*>(w.GetImplementation()); }
    QPoint centre(TL_BasicWindow& w) const
    {
        QWidget* widget = impl(w)->GetQTWindow();
        return widget->mapToGlobal(widget->rect().center());
    }
    // Presses in the tracks view, moves (starting the drag) to the target, releases.
    void Drag(QPoint to, bool cancelWithEscape = false)
    {
        const QPoint from = centre(tracks);
        StepScript script;
        script.Add("to the source", [&] { pointer.MoveTo(from); });
        script.Add("press", [&] { pointer.Press(1); }, 80);
        for (int d : {6, 12, 18})
            script.Add("leave the press point", [&, d] { pointer.MoveTo(from + QPoint(d, d)); }, 60);
        for (int step = 1; step <= 4; ++step)
            script.Add("approach", [&, step] { pointer.MoveTo(from + (to - from) * step / 4 + QPoint(3 - step, 0)); },
                       60);
        script.Add("rest", [&] { pointer.MoveTo(to); }, 150);
        script.Add("rest more", [&] { pointer.MoveTo(to + QPoint(1, 1)); }, 150);
        (void)cancelWithEscape;
        script.Add("release", [&] { pointer.Release(1); }, 80);
        script.Add("ended", [] {}, 60, [&] {
            return std::find_if(log.begin(), log.end(), [](const std::string& s) {
                       return s.find("drag ended") != std::string::npos;
                   }) != log.end();
        });
        script.Start(15000);
        VZ_WAIT_TRUE_T(script.Finished(), 30000);
        EXPECT_EQ(script.Failure(), "");
        QTest::qWait(50);
    }

    XTestDriver pointer;
    std::unique_ptr<CAnimationSetObj> project;
    std::unique_ptr<QWidget> panel, other;
    DragWindow tracks, layers, receiver;
    std::vector<std::string> log;
};

} // namespace

TEST_F(WindowToolkitDrops, AnotherWindowTakesTheDropAndTheMarkIsClosedAsMove)
{
    Drag(centre(receiver));
    EXPECT_EQ(log, (std::vector<std::string>{"receiver drop payload move", "tracks external 1", "tracks drag ended"}));
    EXPECT_GT(receiver.continues, 0);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel(), UT_String("Move"));
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), 1u);
    EXPECT_EQ(impl(tracks)->GetCaptureControl(), nullptr);
    EXPECT_EQ(tracks.GetDragObject(), nullptr);
    EXPECT_EQ(receiver.GetDragObject(), nullptr);
}

TEST_F(WindowToolkitDrops, ASiblingHoldingTheCaptureRefusesAndTheMarkIsCancelled)
{
    Drag(centre(layers));
    EXPECT_EQ(log, (std::vector<std::string>{"tracks external 0", "tracks drag ended"}));
    EXPECT_EQ(layers.continues, 0);
    EXPECT_EQ(layers.moves, 0);
    EXPECT_TRUE(project->GetUndoRedoManager()->IsUndoListEmpty());
    EXPECT_FALSE(project->GetUndoRedoManager()->IsUndoMarkOpen());
}

TEST_F(WindowToolkitDrops, TheStartingWindowTakesItsOwnDropWithoutExternalCall)
{
    Drag(centre(tracks) + QPoint(40, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"tracks drop payload own move", "tracks drag ended"}));
    EXPECT_GT(tracks.moves, 0);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel(), UT_String("Move"));
}
