// The cell commands in the running program: a new project, a drawing element
// in its scene, and the docked timeline's own context menu on one of its
// cells, through the program's actions and the timeline's command handler.
// Insert Blank Cell and Set Exposure (its dialog answered with keys) are one
// undo step each, undone and redone by the project's stored bytes.

#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "support/UndoRoundTrip.h"
#include "timeline/shell/DockedTimeline.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Finds a plain item by its object name, which does not depend on the visible text. Entries that
// open a submenu are skipped and submenus are not searched, so an item inside one needs
// FindSubmenu first. Returns null if there is no match, which callers assert on.
QAction* FindItem(const QMenu* menu, const QString& id)
{
    for (QAction* a : menu->actions())
        if (!a->menu() && a->objectName() == id)
            return a;
    return nullptr;
}

// Matches the visible title exactly, so a reworded title gives null.
QMenu* FindSubmenu(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// The drawings of cells 0..count-1 as their names, "-" for an empty cell.
std::string Names(AS_DrawingLevelObj* level, int count)
{
    std::string out;
    for (int f = 0; f < count; ++f) {
        // Cells past the end of the level count as empty, so count may be larger than the level
        // without reading outside it.
        AS_DopeSheetDrawingObj* drawing =
            f < static_cast<int>(level->GetCells().size()) ? level->GetDrawing(static_cast<unsigned>(f)) : nullptr;
        out += drawing ? drawing->GetNameSuffix().utf8() : std::string("-");
    }
    return out;
}

// Builds a level with known cells, then runs two menu commands on it, each inside an
// UndoRoundTrip. The second starts from the cells the first left behind, so the order of the two
// parts matters.
TEST(WindowCellCommandsInMainWindow, TheDockedTimelinesMenuInsertsABlankCellAndSetsAnExposure)
{
    // Installed before the program is started so that messages from the start onwards are recorded
    // too; the last loop goes through them all.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    TL_WebVorlTimeline* timeline = nullptr;
    ShowDockedTimeline(timeline);
    // An ASSERT inside ShowDockedTimeline leaves only that helper, so the null pointer is how this
    // test learns that it failed.
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(dynamic_cast<TL_TimelineCommandHandlerQT*>(ShellApp()->TimelineCommandHandler()), nullptr);

    // A drawing element at the front of the scene: drawings 1 1 2 2 2 3.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    ASSERT_NE(project, nullptr);
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Walk"), scene->GetNextLevelId());
    scene->AddLevel(level, false);
    level->CreateCells(0, false, 6);
    DopeSheetDrawingId ids[3];
    for (DopeSheetDrawingId& id : ids)
        id = level->CreateDrawing();
    // The arguments are drawing, first frame and number of frames: 2 + 3 + 1 fills the six cells
    // made above.
    level->SetCellDrawingId(ids[0], 0, 2);
    level->SetCellDrawingId(ids[1], 2, 3);
    level->SetCellDrawingId(ids[2], 5, 1);
    const std::string names = Names(level, 6);
    // The expected texts below cut this string by frame number, which works only if each cell
    // gives exactly one character.
    ASSERT_EQ(names.size(), 6u);
    // The order comes first, then the layer list, then the view; the row worked out below relies
    // on all three being up to date.
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    TL_WebVorlLayerList& list = timeline->GetWebVorlLayerList();
    list.MarkForUpdate(true);
    list.Update(true);
    timeline->Update();
    const int index = scene->GetSPCompositionOrder()->GetIdxFromLevelId(level->GetLevelId());
    const int row = list.GetVisibleIndex(index);
    // The clicks are placed by this row, so a layer that is not visible has to stop the test here.
    ASSERT_GE(row, 0);

    QWidget* tracks = static_cast<QWidget*>(
        static_cast<TL_BasicWindowQT*>(timeline->GetTracksView().GetImplementation())->GetQTWindow());
    VZ_WAIT_TRUE(tracks->isVisible());
    QTest::qWait(100);
    const int cell = timeline->GetTracksView().GetRuler().GetCellWidth();
    auto at = [&](int frame) {
        // Aims at the middle of a cell: with cells 10 wide, frame 2 gives x = 25. Rows are taken
        // as 19 high, so row 2 is hit 38 + 9 = 47 below the ruler.
        return QPoint(frame * cell + cell / 2, timeline->GetTracksView().GetRuler().GetHeight() + 19 * row + 9);
    };
    // A right click on a cell of the element; script on the popup, then whatever is open closes.
    auto menuOn = [&](int frame, const std::function<void(QMenu*)>& script) {
        QTest::mouseClick(tracks, Qt::LeftButton, {}, at(frame));
        QTest::qWait(50);
        bool ran = false;
        // Queued before the right click because a popup that runs its own event loop would keep
        // the click from returning. The timer then fires inside that loop and works on the open
        // menu.
        QTimer::singleShot(0, [&] {
            QMenu* menu = nullptr;
            // Waits at most about three seconds, 300 tries of 10 ms, for the popup to come up.
            for (int i = 0; i < 300 && !menu; ++i) {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    QTest::qWait(10);
            }
            ran = true;
            EXPECT_NE(menu, nullptr);
            if (menu)
                script(menu);
            // Also needed when a script stops early at an ASSERT, which leaves only the script: an
            // open popup would take the next clicks.
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        QTest::mousePress(tracks, Qt::RightButton, {}, at(frame));
        QTest::mouseRelease(tracks, Qt::RightButton, {}, at(frame));
        VZ_WAIT_TRUE(ran);
        QTest::qWait(50);
    };
    UT_UndoRedoManager& undo = *project->GetUndoRedoManager();

    UndoRoundTrip blank(*project);
    const UndoRoundTrip::Result r1 = blank.Run([&] {
        menuOn(2, [](QMenu* menu) {
            QAction* item = FindItem(menu, "insertBlankFrame");
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            // Makes the item current so that Return triggers it the way a keyboard user would.
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        EXPECT_EQ(undo.GetUndoLabel().utf8(), "Insert Blank Cell");
    });
    EXPECT_TRUE(r1.recorded);
    // With names "112223" the blank goes in at frame 2 and the rest moves one to the right:
    // "11-2223", seven cells.
    EXPECT_EQ(Names(level, 7), names.substr(0, 2) + "-" + names.substr(2));

    // Set Exposure: the dialog proposes the three frames of the drawing at frame 3; 1 is typed.
    int shown = 0;
    // The dialog blocks the code that opened it, so a timer looks for it every 20 ms and answers
    // it from inside the dialog's own event loop.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* spin = modal ? modal->findChild<QSpinBox*>("m_framesEdit") : nullptr;
        // The dialog is not up yet; the next tick looks again.
        if (!spin || !modal->isVisible())
            return;
        answer.stop();
        // Read before typing, as this is the value the dialog proposes.
        shown = spin->value();
        spin->setFocus();
        // The old value is selected and removed first; otherwise the typed 1 would be added to the
        // digits already there.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, "1");
        QTest::keyClick(spin, Qt::Key_Return);
    });
    UndoRoundTrip exposure(*project);
    const UndoRoundTrip::Result r2 = exposure.Run([&] {
        // Has to run before the menu is opened, because the dialog may hold up the call below
        // until it is answered.
        answer.start();
        menuOn(3, [](QMenu* menu) {
            QMenu* sub = FindSubmenu(menu, "Exposure");
            ASSERT_NE(sub, nullptr);
            // The submenu is opened with the Right key and must be visible before its item can be
            // picked.
            menu->setActiveAction(sub->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            VZ_WAIT_TRUE(sub->isVisible());
            QAction* item = FindItem(sub, "dopesheetSetExposureCustom");
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            sub->setActiveAction(item);
            QTest::keyClick(sub, Qt::Key_Return);
        });
        EXPECT_EQ(undo.GetUndoLabel().utf8(), "Change Exposure");
    });
    // Stops the timer if the dialog never came, so that it cannot type into a later one.
    answer.stop();
    EXPECT_TRUE(r2.recorded);
    EXPECT_EQ(shown, 3);
    // From "11-2223", the drawing at frame 3 shrinks from three frames to one and the following
    // drawing moves up from frame 6 to frame 4: "11-23".
    EXPECT_EQ(Names(level, 5), names.substr(0, 2) + "-" + names.substr(2, 1) + names.substr(5, 1));

    // Closed without saving: the question about saving is the only message.
    messages.saveReply = 2;
    QMetaObject::invokeMethod(ShellApp(), "OnFileClose");
    // Waits until the document is gone; the next test that calls ShowDockedTimeline then starts a
    // new project instead of finding this one.
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
    for (const UT_RecordingMessageHandler::Record& r : messages.records)
        EXPECT_EQ(r.kind, UT_RecordingMessageHandler::Kind::AskSaveChange) << r.text.utf8();
}

} // namespace
