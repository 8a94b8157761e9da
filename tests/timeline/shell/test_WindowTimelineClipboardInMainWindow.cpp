// The cell clipboard of the timeline docked in the program's main window: on
// a new project, cells of a drawing element selected with the mouse, Copy
// and Paste chosen from the tracks' context menu (the program's own actions
// and command router) put the cells on the display's clipboard and paste
// them as one "Paste" step that undo takes back to the stored bytes.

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
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "support/UndoRoundTrip.h"
#include "timeline/shell/DockedTimeline.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

// Asks for the clipboard from a separate process, so the content has to travel over the display's
// clipboard and can't be answered from this program's own memory. The extra arguments pick what is
// printed, and the result is the raw standard output.
QByteArray Xclip(const QStringList& args)
{
    QProcess xclip;
    xclip.start("xclip", QStringList{"-selection", "clipboard", "-o"} + args);
    EXPECT_TRUE(xclip.waitForStarted(5000));
    QByteArray out;
    // The program that copied owns the selection and has to answer xclip's request from its event
    // loop. qWaitFor keeps that loop running, where a blocking wait for the process would leave
    // both sides waiting until the timeout.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            out += xclip.readAllStandardOutput();
            return xclip.state() == QProcess::NotRunning;
        },
        10000));
    // A last read takes what is still buffered when the wait ends, also after a timeout.
    return out + xclip.readAllStandardOutput();
}

TEST(WindowTimelineClipboardInMainWindow, CopyAndPasteFromTheDockedTimelinesMenu)
{
    // Installed before the project exists, so the loop at the end can check the messages of the
    // whole run. The setter is declared after the recorder and therefore goes first.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    TL_WebVorlTimeline* timeline = nullptr;
    ShowDockedTimeline(timeline);
    ASSERT_NE(timeline, nullptr);

    // A drawing element of the new scene exposes drawings 1 1 2 2.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    ASSERT_NE(project, nullptr);
    AS_CompositionOrder* order = project->GetCurrentDopeSheet()->GetSPCompositionOrder();
    AS_VectorGraphicLevelObj* element = nullptr;
    int index = -1;
    // The assignment inside the condition puts element back to null for a level of another kind,
    // so the search goes on. The index is kept for the first match and is a position in the
    // composition order, not yet a row on screen.
    for (int i = 0; i < order->GetSize() && !element; ++i)
        if ((element = dynamic_cast<AS_VectorGraphicLevelObj*>(order->GetLevelPtr(static_cast<unsigned>(i)))))
            index = i;
    ASSERT_NE(element, nullptr) << "a new project has a drawing element";
    element->CreateCells(0, false, 4);
    const DopeSheetDrawingId one = element->CreateDrawing(), two = element->CreateDrawing();
    element->SetCellDrawingId(one, 0, 2);
    element->SetCellDrawingId(two, 2, 2);
    TL_WebVorlLayerList& list = timeline->GetWebVorlLayerList();
    // The cells were set directly on the element, so the list is marked and updated before the
    // timeline and before any row is asked for.
    list.MarkForUpdate(true);
    list.Update(true);
    timeline->Update();

    QWidget* tracks = static_cast<TL_BasicWindowQT*>(timeline->GetTracksView().GetImplementation())->GetQTWindow();
    VZ_WAIT_TRUE(tracks->isVisible());
    QTest::qWait(100);
    TL_TimelineRuler& ruler = timeline->GetTracksView().GetRuler();
    const int row = list.GetVisibleIndex(index);
    ASSERT_GE(row, 0);
    // Gives the middle of a cell in widget coordinates. With cells 8 wide, frame 2 is at 2 * 8 + 4
    // = 20. Rows are 19 pixels high below the ruler, so 9 more pixels reach the middle of the row.
    auto cell = [&](int frame) {
        return QPoint(frame * ruler.GetCellWidth() + ruler.GetCellWidth() / 2, ruler.GetHeight() + 19 * row + 9);
    };
    // Frame 8 lies to the right of the frames clicked below, so those clicks land inside the
    // widget too.
    ASSERT_TRUE(tracks->rect().contains(cell(8))) << "the track is in sight";
    auto select = [&](int first, int last) {
        QTest::mousePress(tracks, Qt::LeftButton, {}, cell(first));
        QTest::mouseMove(tracks, cell(last));
        QTest::mouseRelease(tracks, Qt::LeftButton, {}, cell(last));
        QTest::qWait(20);
        list.Update(true);
    };
    // Chooses the item of id from the context menu of a right click on the frame, with the keys.
    auto choose = [&](int frame, const char* id) {
        // The timer is queued before the mouse press because a menu that runs its own event loop
        // holds up the code after the press until it closes. The queued function then works the
        // menu from inside that loop. It polls up to 300 times, 10 ms apart.
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            QMenu* menu = nullptr;
            for (int i = 0; i < 300 && !menu; ++i) {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    QTest::qWait(10);
            }
            // A failed assertion leaves just this inner function; chosen stays false and the check
            // after the click reports the id.
            ASSERT_NE(menu, nullptr) << "no context menu";
            for (QAction* a : menu->actions())
                if (a->objectName() == id && a->isEnabled()) {
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    chosen = true;
                    break;
                }
            // Closes what is still open, so a missing or disabled item can't leave a popup holding
            // the test.
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        QTest::mousePress(tracks, Qt::RightButton, {}, cell(frame));
        QTest::mouseRelease(tracks, Qt::RightButton, {}, cell(frame));
        QTest::qWait(20);
        EXPECT_TRUE(chosen) << id;
        list.Update(true);
    };

    // Cells 1 and 2 straddle the change of drawing, so the copy holds two different drawings. The
    // step count is read after selecting, which leaves the copy alone to be measured.
    select(1, 2);
    const size_t steps = project->GetUndoRedoManager()->GetUndoCount();
    choose(1, "editCopy");
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), steps) << "copying records nothing";
    // TARGETS is the X11 request for the list of offered formats, printed one to a line.
    const QByteArray targets = Xclip({"-t", "TARGETS"});
    EXPECT_TRUE(targets.split('\n').contains(DC_ClipBoardInfo::GetFormat().ToQString().toLatin1()))
        << targets.toStdString();

    // One selected cell is enough as the place to paste: the two copied cells fill 6 and 7.
    select(6, 6);
    // The next drawing id is handed over with a way to read and write it, so the round trip can
    // deal with this counter beside the project.
    UndoRoundTrip trip(*project, {{"next drawing id",
                                   [element] { return static_cast<long long>(element->GetCommon()->GetNextDrawingId()); },
                                   [element](long long v) { element->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }}});
    const auto result = trip.Run([&] {
        choose(6, "editPaste");
        EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Paste");
    });
    EXPECT_TRUE(result.recorded);
    // The pasted cells show the ids of the copied ones, so the paste reuses the drawings. Cell 0
    // checks that the source is untouched.
    EXPECT_EQ(element->GetCellDrawingId(6), one);
    EXPECT_EQ(element->GetCellDrawingId(7), two);
    EXPECT_EQ(element->GetCellDrawingId(0), one);

    // Closed without saving.
    QGuiApplication::clipboard()->setText("done");
    // The reply has to be in place before closing, since the close asks about saving.
    messages.saveReply = 2;
    QMetaObject::invokeMethod(ShellApp(), "OnFileClose");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
    for (const UT_RecordingMessageHandler::Record& r : messages.records)
        EXPECT_EQ(r.kind, UT_RecordingMessageHandler::Kind::AskSaveChange) << r.text.utf8();
}

} // namespace
