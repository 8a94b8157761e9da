// Real drags between toolkit windows, driven through XTest: a sibling holding
// the capture refuses drops, other windows take them, the starting window's
// undo mark is closed under the action taken (or cancelled), and
// OnExternalDrop reports what another window took.

#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "XKeys.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/project/CAnimationSetObj.h"
#include "core/settings/UT_MessageHandler.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DragObject.h"
#include "timeline/toolkit/TL_VisualControl.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Serves as an inert undo entry: executing it changes nothing and hands back another Nothing, so
// the tests can count entries without editing the project.
struct Nothing : UT_Command {
    UT_Command* Execute() override { return new Nothing; }
};

// Draws nothing. Its address is what matters: the handlers below compare the capture with &grip to
// learn whether the press was made in this same window.
struct Grip : TL_GenericVisualControl {
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

// A view that starts a drag when its press moves, and records drops.
struct DragWindow : TL_BasicWindow {
    std::string name;
    CAnimationSetObj* project = nullptr;
    Grip grip;
    // Set for as long as StartDrag runs, so that a move handled meanwhile cannot start a second
    // drag.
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
        // With a drag object present the move belongs to a drag already under way, so it is
        // counted and must not reach the code that starts one.
        if (GetDragObject()) {
            ++moves;
            return;
        }
        // Only horizontal travel counts. Drag() first moves 6 pixels from the press, and 6 > 4
        // starts the drag at once; a move of 4 would not.
        if (capture == &grip && !dragging && std::abs(x - pressX) > 4) {
            dragging = true;
            auto payload = std::make_unique<DD_DragObject>(new DD_DragObjectDataList, new DD_DragVectorLevelDescriptor(1, true, false),
                                                           nullptr, DD_DragObject::kDefaultDataVersion);
            // Returns only when the drag is over, which is why the "drag ended" entry follows the
            // drop and external entries in every expected log.
            StartDrag(new TL_DDDragObject(std::move(payload), project));
            dragging = false;
            // The expected logs hold the plain "drag ended" text, so a capture still held after
            // StartDrag would fail them through this suffix.
            log->push_back(name + " drag ended" + (GetCaptureControl() ? " with capture" : ""));
        }
    }
    void OnContinueMouseOperation(int, int, PL_Keyboard::Flags, TL_VisualControl*) override { ++continues; }
    void OnLeftButtonUp(int, int, PL_Keyboard::Flags, TL_VisualControl* capture) override
    {
        // The cast gives null when there is no drag object or it is of another kind, so an
        // ordinary button release leaves the log and the undo list alone.
        auto* drag = dynamic_cast<TL_DDDragObject*>(GetDragObject());
        if (!drag)
            return;
        // Builds one entry from what the window sees at the drop: a move from another window gives
        // "receiver drop payload move", one from itself "tracks drop payload own move".
        log->push_back(name + " drop" + (drag->GetNativeDragObject() ? " payload" : "") +
                       (capture == &grip ? " own" : "") + (GetDropMode().IsMove() ? " move" : "") +
                       (GetDropMode().IsCopy() ? " copy" : ""));
        // Something for the starting window's undo mark to hold.
        project->GetUndoRedoManager()->AddUndo(new Nothing, UT_String("inner"));
    }
    // The tests expect 1 after a move, 2 after a copy and 0 when the target refused.
    void OnExternalDrop(unsigned long actions) override
    {
        log->push_back(name + " external " + std::to_string(actions));
    }
};

class WindowToolkitDrops : public ::testing::Test {
protected:
    void SetUp() override
    {
        // XTest moves the pointer of an X server, so the windows have to live on one too.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        ASSERT_TRUE(pointer.IsOpen());
        project = std::make_unique<CAnimationSetObj>();
        project->InitializeEmptyAnim("Scene");
        panel = std::make_unique<QWidget>();
        // The panel ends at x = 480 and the other window starts at 560, so a drop point in one is
        // never covered by the other.
        panel->setGeometry(60, 60, 420, 200);
        other = std::make_unique<QWidget>();
        other->setGeometry(560, 60, 220, 200);
        TL_DDDragObjectTypes types;
        types.AddObjectType(*DD_DragVectorLevelDescriptor::s_pObjectType);
        for (auto* w : {&tracks, &layers, &receiver}) {
            w->project = project.get();
            w->log = &log;
            // The implementation has to be set before impl() is used below, as that casts whatever
            // GetImplementation() returns.
            w->SetImplementation(new TL_BasicWindowQT);
            w->SetDragObjectTypes(types);
        }
        tracks.name = "tracks";
        layers.name = "layers";
        receiver.name = "receiver";
        // Done before the widget of layers is created, unlike the call for receiver further down;
        // layers is the target expected to refuse.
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
    void TearDown() override
    {
        // Button and key state belong to the X server and outlive the test, so both are let go
        // even when a script stopped halfway.
        pointer.Release(1);
        keys.Alt(false);
    }

    static TL_BasicWindowQT* impl(TL_BasicWindow& w) { return static_cast<TL_BasicWindowQT*>(w.GetImplementation()); }
    QPoint centre(TL_BasicWindow& w) const
    {
        QWidget* widget = impl(w)->GetQTWindow();
        return widget->mapToGlobal(widget->rect().center());
    }
    // Presses in the tracks view, moves (starting the drag) to the target, releases.
    void Drag(QPoint to, bool alt = false, QPoint from = {}, const std::function<bool()>& ended = {})
    {
        // QPoint counts (0, 0) as null, so that screen position cannot be given as a starting
        // point.
        if (from.isNull())
            from = centre(tracks);
        // StartDrag holds up the handler that called it, so the remaining moves and the release
        // are queued as steps instead of being made in line.
        StepScript script;
        script.Add("to the source", [&] { pointer.MoveTo(from); });
        script.Add("press", [&] { pointer.Press(1); }, 80);
        // The steps run after this loop has ended, so d is captured by value; step below is
        // captured the same way.
        for (int d : {6, 12, 18})
            script.Add("leave the press point", [&, d] { pointer.MoveTo(from + QPoint(d, d)); }, 60);
        // Quarters of the way, with a shrinking offset of 2, 1, 0, -1 pixels. From x = 100 to 300
        // the stops are 152, 201, 250 and 299, so the "rest" step still moves the pointer.
        for (int step = 1; step <= 4; ++step)
            script.Add("approach", [&, step] { pointer.MoveTo(from + (to - from) * step / 4 + QPoint(3 - step, 0)); },
                       60);
        script.Add("rest", [&] { pointer.MoveTo(to); }, 150);
        script.Add("rest more", [&] { pointer.MoveTo(to + QPoint(1, 1)); }, 150);
        // Alt goes down only once the pointer rests on the target and stays down until the drag
        // has ended, so it is still held at the release.
        script.Add("keys", [&] { keys.Alt(alt); }, 60);
        script.Add("release", [&] { pointer.Release(1); }, 80);
        // By default a "drag ended" entry from any window will do. A drag begun in another program
        // writes none here, so that test passes its own condition.
        script.Add("ended", [] {}, 60, ended ? ended : [&] {
            return std::find_if(log.begin(), log.end(), [](const std::string& s) {
                       return s.find("drag ended") != std::string::npos;
                   }) != log.end();
        });
        script.Add("keys up", [&] { keys.Alt(false); }, 30);
        script.Start(15000);
        VZ_WAIT_TRUE_T(script.Finished(), 30000);
        EXPECT_EQ(script.Failure(), "");
        QTest::qWait(50);
    }

    XTestDriver pointer;
    XKeys keys;
    std::unique_ptr<CAnimationSetObj> project;
    std::unique_ptr<QWidget> panel, other;
    // Declared after the project and the parent widgets and so destroyed before them; each window
    // keeps a bare pointer to the project.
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
    // The receiver added an "inner" entry during the drop, yet one entry labelled "Move" remains:
    // the mark has taken it in.
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), 1u);
    EXPECT_EQ(impl(tracks)->GetCaptureControl(), nullptr);
    EXPECT_EQ(tracks.GetDragObject(), nullptr);
    EXPECT_EQ(receiver.GetDragObject(), nullptr);
}

TEST_F(WindowToolkitDrops, ASiblingHoldingTheCaptureRefusesAndTheMarkIsCancelled)
{
    Drag(centre(layers));
    EXPECT_EQ(log, (std::vector<std::string>{"tracks external 0", "tracks drag ended"}));
    // Both counters stay at zero although the pointer rested over layers, so the refusal holds
    // during the hover and not just at the release.
    EXPECT_EQ(layers.continues, 0);
    EXPECT_EQ(layers.moves, 0);
    EXPECT_TRUE(project->GetUndoRedoManager()->IsUndoListEmpty());
    EXPECT_FALSE(project->GetUndoRedoManager()->IsUndoMarkOpen());
}

TEST_F(WindowToolkitDrops, TheStartingWindowTakesItsOwnDropWithoutExternalCall)
{
    // The offset stays inside the 200 by 200 view, whose centre is (99, 99): the drop lands at
    // (139, 129).
    Drag(centre(tracks) + QPoint(40, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"tracks drop payload own move", "tracks drag ended"}));
    EXPECT_GT(tracks.moves, 0);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel(), UT_String("Move"));
}

TEST_F(WindowToolkitDrops, ACopyClosesTheMarkAsCopy)
{
    Drag(centre(receiver), true);
    EXPECT_EQ(log, (std::vector<std::string>{"receiver drop payload copy", "tracks external 2", "tracks drag ended"}));
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel(), UT_String("Copy"));
}

TEST_F(WindowToolkitDrops, ADamagedPayloadFromAnotherProgramIsRefused)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    DD_DragObject payload(new DD_DragObjectDataList, new DD_DragVectorLevelDescriptor(1, true, false), nullptr,
                          DD_DragObject::kDefaultDataVersion);
    DD_DropMode mode;
    mode.SetCopy(true);
    mode.SetMove(true);
    const float preview[6] = {};
    const QByteArray good = DD_MimeWrapper::Write(payload, mode, preview, UT_Id(3));
    TestTempDir temp;
    const QString file = QString::fromStdString(temp.path() + "/drag.bin");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The header whole (read at enter), the data cut short (read at the drop).
    QByteArray damaged;
    // Cuts one more byte off the end each time and stops at the first cut that leaves a readable
    // header, so as little as possible is lost.
    for (int cut = 1; cut < good.size() && damaged.isEmpty(); ++cut) {
        DD_MimeHeader header;
        if (DD_MimeWrapper::ReadHeader(good.left(good.size() - cut), header, nullptr))
            damaged = good.left(good.size() - cut);
    }
    ASSERT_FALSE(damaged.isEmpty());
    out.write(damaged);
    // Closing writes out buffered bytes before the other program is started on the file.
    out.close();
    QProcess peer;
    peer.start(VZ_DD_PEER, {"drag", DD_MimeWrapper::MimeType(), file});
    ASSERT_TRUE(peer.waitForStarted(5000));
    QByteArray line;
    // Lines before the "ready" one are read and dropped. It carries the screen position to press
    // at: "ready 300 120" gives (300, 120).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        while (peer.canReadLine()) {
            line = peer.readLine().trimmed();
            if (line.startsWith("ready "))
                return true;
        }
        return false;
    }, 10000));
    const QList<QByteArray> parts = line.split(' ');
    const QPoint at(parts[1].toInt(), parts[2].toInt());
    QByteArray said;
    Drag(centre(receiver), false, at, [&] {
        // Output may arrive in pieces, so it is gathered across calls; "drag ended" split over two
        // reads is still found.
        said += peer.readAllStandardOutput();
        return said.contains("drag ended");
    });
    // The other program waits for the drop to be finished: it has its data to give till then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 20000));
    // The drag was accepted while hovering, as the header could be read; the empty log then shows
    // that the drop never reached OnLeftButtonUp.
    EXPECT_GT(receiver.continues, 0);
    EXPECT_TRUE(log.empty()) << log.front();
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("nothing was changed"), std::string::npos);
    EXPECT_EQ(receiver.GetDragObject(), nullptr);
    EXPECT_TRUE(project->GetUndoRedoManager()->IsUndoListEmpty());
}
