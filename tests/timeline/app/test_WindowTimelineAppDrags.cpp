// Real drags in the program's main window, the pointer the X server's
// (XTest): cells of the exposure sheet dropped on a timeline track, cells of
// a track dropped on the sheet, image files dragged in by another program
// onto the timeline's layers side, and a peg's bar stretched by its end. Each
// is one undo step that undo takes back to the project's stored bytes and
// redo gives again. Every test starts from a new project.

#include "timeline/app/AppTimelineFixture.h"

#include "gui/widgets/UI_OKCancelButtons.h"
#include "motion/AS_PegLevelObj.h"
#include "support/TempDir.h"
#include "timeline/drops/DropTestSupport.h"
#include "timeline/views/TL_TracksControl.h"
#include "timeline/views/TL_TracksView.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace {

class WindowTimelineAppDrags : public AppTimelineDrawingTest {
protected:
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(3000);
        }
        AppTimelineTest::TearDown();
    }
    QPoint SheetGlobal(int frame, int column) { return Grid()->viewport()->mapToGlobal(SheetCell(frame, column)); }

    TestTempDir dir;
    QProcess peer;
};

// Frames 1 and 2 of the sheet dropped at frame 8 of the drawing's track: a
// copy (a drag from elsewhere) written over the empty frames, the exposure
// before it extended up to the drop.
TEST_F(WindowTimelineAppDrags, CellsFromTheSheetOntoATrackAreOneStep)
{
    const int column = Column(drawing);
    const int row = Row(drawing);
    SelectOnSheet(1, column, 2, column);
    Step([&] {
        RealDrag(SheetGlobal(1, column), Tracks()->mapToGlobal(TrackAt(row, 8)),
                 [&] { return Cells(drawing, 11).substr(16) != ". . ."; });
    }, "&Copy");
    EXPECT_EQ(Cells(drawing, 11), ". 1 1 1 1 1 1 1 1 1 .");
    ExpectSheetFollows("after the drop");
    EXPECT_EQ(SheetCells(drawing, 11), Cells(drawing, 11));
}

// Frames 2 and 3 of the track dropped at frame 8 of the sheet's column: a
// copy written over the empty frames.
TEST_F(WindowTimelineAppDrags, CellsFromATrackOntoTheSheetAreOneStep)
{
    const int column = Column(drawing);
    const int row = Row(drawing);
    Click(Tracks(), TrackAt(row, 2));
    Click(Tracks(), TrackAt(row, 3), Qt::ShiftModifier);
    Step([&] {
        RealDrag(Tracks()->mapToGlobal(TrackAt(row, 2)), SheetGlobal(8, column),
                 [&] { return Cells(drawing, 11).substr(16) != ". . ."; });
    }, "Copy");
    EXPECT_EQ(Cells(drawing, 11), ". 1 1 1 . . . . 1 1 .");
    ExpectSheetFollows("after the drop");
    EXPECT_EQ(SheetCells(drawing, 11), Cells(drawing, 11));
}

// A picture file dragged by another program onto the lower edge of the
// drawing's row: a new element right after the drawing. The importer and its
// formats are the tests' own (the program has no importer of its own yet).
TEST_F(WindowTimelineAppDrags, ImageFilesFromAnotherProgramOntoTheLayersAreOneStep)
{
    CacheFolder cache;
    RecordingImporter importer;
    ImporterFormats formats;
    const std::string image = dir.file("sky.png");
    ASSERT_TRUE(WritePng(image));
    const std::string list = dir.file("drag.bin");
    {
        QFile out(QString::fromStdString(list));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QUrl::fromLocalFile(QString::fromStdString(image)).toEncoded() + "\r\n");
    }
    const int size = Order()->GetSize();
    const int at = IndexOf(drawing);
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    // The program asks for the image's import options once it takes the
    // drop: OK is pressed in the dialog as it shows (a timer fires inside
    // the dialog's own event loop too).
    int asked = 0;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() &&
                                                           dialog->windowTitle() == QStringLiteral("Import Options"))
                if (auto* buttons = dialog->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"))) {
                    ++asked;
                    buttons->getOKButton()->click();
                }
    });
    answer.start();
    Step([&] {
        peer.start(VZ_DD_PEER, {"drag", "text/uri-list", QString::fromStdString(list)});
        ASSERT_TRUE(peer.waitForStarted(5000));
        QByteArray line;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            while (peer.canReadLine()) {
                line = peer.readLine().trimmed();
                if (line.startsWith("ready "))
                    return true;
            }
            return false;
        }, 10000));
        const QList<QByteArray> parts = line.split(' ');
        ASSERT_GE(parts.size(), 3);
        const QPoint from(parts[1].toInt(), parts[2].toInt());
        const QPoint below = Layers()->mapToGlobal(LayerAt(Row(drawing), 150) + QPoint(0, kRow / 2 - 2));
        RealDrag(from, below,
                 [&] { return Order()->GetSize() == size + 1 && !List().GetPendingExtFileDrop().pending; }, false);
        // The other program waits for the drop to be finished: it has its data to give till then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 20000));
        const QByteArray said = peer.readAllStandardOutput();
        EXPECT_TRUE(said.contains("drag ended 1")) << said.toStdString();
    }, "Insert Files");
    answer.stop();
    EXPECT_EQ(asked, 1) << "the import options were not asked once";
    for (const auto& record : messages.records)
        ADD_FAILURE() << "message: " << record.text.utf8();
    ASSERT_EQ(Order()->GetSize(), size + 1);
    AS_DopeSheetLevelObj* added = Order()->GetLevelPtr(static_cast<unsigned>(at + 1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetLevelName().utf8(), "sky.png");
    EXPECT_EQ(importer.calls, std::vector<std::string>{"image sky.png"});
    ExpectSheetFollows("after the files");
}

// A peg given keys at frames 5 and 10 and a duration of 12 from its track's menu,
// its bar's end then dragged with the mouse three frames further: one
// "Change Duration" step, the bar 16 frames long from the same start.
TEST_F(WindowTimelineAppDrags, APegBarStretchedByItsEndIsOneStep)
{
    const int size = Order()->GetSize();
    List().AddPegElement();
    ASSERT_EQ(Order()->GetSize(), size + 1);
    AS_PegLevelObj* peg = nullptr;
    for (int i = 0; !peg && i < Order()->GetSize(); ++i)
        peg = dynamic_cast<AS_PegLevelObj*>(Order()->GetLevelPtr(static_cast<unsigned>(i)));
    ASSERT_NE(peg, nullptr);
    // Keys at frames 5 and 10: a motion six frames long.
    for (int frame : {5, 10}) {
        Click(Tracks(), TrackAt(Row(peg), frame));
        MenuOn(Tracks(), TrackAt(Row(peg), frame), [](QMenu* menu) { Choose(menu, "insertKeyframe"); });
    }
    ASSERT_EQ(LayerOf(peg)->GetTrack()->GetStartFrame(), 5) << Label();
    ASSERT_EQ(LayerOf(peg)->GetTrack()->GetNumberOfFrames(), 6) << Label();
    int row = Row(peg);
    Click(Layers(), LayerAt(row));
    modals.Then([](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << dialog->metaObject()->className();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "12");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    MenuOn(Tracks(), TrackAt(row, 0), [](QMenu* menu) { Choose(menu, "extendPegDuration"); });
    VZ_WAIT_TRUE(modals.Pending() == 0);
    ASSERT_EQ(Label(), "Change Duration");
    row = Row(peg);
    const int first = LayerOf(peg)->GetTrack()->GetStartFrame();
    ASSERT_EQ(LayerOf(peg)->GetTrack()->GetNumberOfFrames(), 12);

    // Zoomed out until the stretched bar fits the tracks view.
    for (int i = 0; i < 20 && (first + 16) * CellWidth() >= Tracks()->width() - 10; ++i)
        timeline->GetTracksView().OnZoomOut();
    Refresh();
    const int cw = CellWidth();
    ASSERT_LT((first + 16) * cw, Tracks()->width() - 10);
    ASSERT_GE(cw, 6);
    const QPoint end = Tracks()->mapToGlobal(QPoint((first + 12) * cw - 2, TrackAt(row, 0).y()));
    const QPoint to = Tracks()->mapToGlobal(QPoint((first + 15) * cw + cw / 2, TrackAt(row, 0).y()));
    TL_TracksControl& control = timeline->GetTracksView().GetTracksControl();
    bool stretching = false;
    Step([&] {
        window->raise();
        window->activateWindow();
        StepScript script;
        script.Add("to the bar's end", [&] { pointer.MoveTo(end); }, 80);
        script.Add("press", [&] { pointer.Press(1); }, 120);
        script.Add("check", [&] { stretching = control.IsStretching(); }, 40);
        for (int step = 1; step <= 4; ++step)
            script.Add("drag", [&, step] { pointer.MoveTo(end + (to - end) * step / 4); }, 80);
        script.Add("release", [&] { pointer.Release(1); }, 80);
        script.Add("ended", [] {}, 60, [&] { return !control.IsStretching(); });
        script.Start(20000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Finished(); }, 40000)) << "the stretch did not end";
        EXPECT_EQ(script.Failure(), "");
    }, "Change Duration");
    EXPECT_TRUE(stretching) << "the press was not on the bar's end";
    EXPECT_EQ(LayerOf(peg)->GetTrack()->GetStartFrame(), first);
    EXPECT_EQ(LayerOf(peg)->GetTrack()->GetNumberOfFrames(), 16);
    ExpectSheetFollows("after the stretch");
}

} // namespace
