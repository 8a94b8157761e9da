// The motion-path point panel's "add point" button with its real modal
// dialog, answered by key presses and clicks from a timer: refused frames,
// the two key-frame warnings (each followed by point 0 selected and the
// dialog again with what was typed), cancel, and the points added.
#include "SplinePanelTestSupport.h"

#include "gui/ModalAnswerer.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace {

// Adds scripted answers to the panel fixture. Each helper returns a function that the answerer
// calls when a dialog is up; it notes what it saw in shown or warnings and then closes the dialog,
// so the order of the answers must match the order of the dialogs.
class WindowAddControlPoint : public SplinePanelTest {
protected:
    void SetUp() override
    {
        SplinePanelTest::SetUp();
        // From here on warnings open as real message boxes, so a test that expects one must also
        // queue an answer for it.
        setter = std::make_unique<UT_MsgHandlerSetter>(&messages);
    }
    void TearDown() override
    {
        // Taken out before the base class tears down, while the handler it refers to is still a
        // live member.
        setter.reset();
        SplinePanelTest::TearDown();
    }

    // Types the frame, picks the kind and presses OK.
    ModalAnswerer::Answer Enter(const char* frame, int kind)
    {
        // Runs later than the call to Enter, when the dialog is open. The frame text is kept as a
        // pointer, so it must outlive the dialog, as string literals do.
        return [this, frame, kind](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>("frame");
            auto* type = dialog->findChild<QComboBox*>("type");
            if (!field || !type) {
                ADD_FAILURE() << "the dialog lacks its fields";
                return;
            }
            // Noted before anything is typed, so the entry holds what the dialog opened with and
            // which point was selected at that moment.
            shown.push_back({field->text().toStdString(), type->currentIndex(), Selected()});
            field->setFocus();
            // The field opens filled in. Without clearing it, typing 25 into a field that holds 11
            // would not give 25.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(frame));
            // Kind 0 is a control point that is free in time, kind 1 a key frame.
            type->setCurrentIndex(kind);
            ModalAnswerer::Click(ModalAnswerer::Button(dialog, "OK"));
        };
    }
    ModalAnswerer::Answer Cancel()
    {
        return [this](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>("frame");
            auto* type = dialog->findChild<QComboBox*>("type");
            // Cancel notes the dialog's state too, so that a test can see what the last reopening
            // offered. Missing fields are entered as an empty text and -1.
            shown.push_back({field ? field->text().toStdString() : "", type ? type->currentIndex() : -1, Selected()});
            ModalAnswerer::Click(ModalAnswerer::Button(dialog, "Cancel"));
        };
    }
    ModalAnswerer::Answer Warning()
    {
        return [this](QWidget* box) {
            if (auto* m = qobject_cast<QMessageBox*>(box))
                warnings.push_back(m->text().toStdString());
            // Return presses the box's default button, so the box closes whatever its wording; the
            // text is compared afterwards.
            QTest::keyClick(box, Qt::Key_Return);
        };
    }
    // The click does not return until the modal dialogs it opens are closed, as they run inside
    // it. All answers must therefore be queued before this call, and the results may be read right
    // after it.
    void ClickAdd()
    {
        auto* add = Child<QPushButton>("addPoint");
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        QApplication::processEvents();
    }

    struct Shown {
        std::string frame;
        int type;
        int selected;
    };
    // One entry for each time the dialog is entered or cancelled, in order. Warning boxes go to
    // the other list.
    std::vector<Shown> shown;
    std::vector<std::string> warnings;
    std::unique_ptr<UT_MsgHandlerSetter> setter;
};

// Compared word for word with the boxes, so a change of wording in the program has to be made here
// as well.
const char* const kInvalid = "You must enter a valid frame number.";
const char* const kExists = "A key frame already exists at this frame number.";
const char* const kInteger = "The frame number must be an integer.";

TEST_F(WindowAddControlPoint, FramesOutsideThePegAreRefusedAndAskedAgain)
{
    // With the start at 0, a typed frame n means path frame n - 1, so 1 to 24 are valid and 0 and
    // 25 are the nearest values outside.
    peg->SetStartFrame(0);
    ASSERT_NE(ShowPanel(2), nullptr);
    const auto before = UndoRoundTrip(*doc.project).Store();
    ModalAnswerer answers;
    answers.Then(Enter("0", 0));
    answers.Then(Warning());
    answers.Then(Enter("25", 1));
    answers.Then(Warning());
    answers.Then(Cancel());
    ClickAdd();
    // Five dialogs in all: two entries, a warning after each, and the cancel. Only three of them
    // are the frame dialog, hence three entries in shown.
    EXPECT_EQ(answers.Answered(), 5);
    EXPECT_TRUE(answers.Failures().empty());
    EXPECT_EQ(warnings, (std::vector<std::string>{kInvalid, kInvalid}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].frame, "1") << "the peg's first frame, counted from 1";
    EXPECT_EQ(shown[0].type, 0);
    EXPECT_EQ(shown[1].frame, "0") << "reopened with what was typed";
    EXPECT_EQ(shown[2].frame, "25");
    EXPECT_EQ(shown[2].type, 1);
    EXPECT_EQ(Selected(), 2) << "a refused frame keeps the selection";
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_TRUE(UndoRoundTrip(*doc.project).Store() == before);
}

TEST_F(WindowAddControlPoint, KeyFrameWarningsSelectPointZeroAndReopen)
{
    peg->SetStartFrame(0);
    ASSERT_NE(ShowPanel(2), nullptr);
    struct Row {
        const char* typed;
        int kind;
        const char* warning;
    };
    const Row rows[] = {
        {"3", 1, kExists},     // path frame 2 holds a key point
        {"7", 0, kExists},     // a control point exactly on the key at 6
        {"12.5", 1, kInteger}, // no key at path frame 11, but not whole
        {"1", 1, kExists},     // the path's first point
        {"24", 0, kExists},    // its last point
    };
    // No row adds a point, so all rows can share one panel and one path, and the path must still
    // have five points after each.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // The warning of the row before left point 0 selected. Starting again from point 2 makes
        // the change to 0 visible.
        SelectPoint(2);
        shown.clear();
        warnings.clear();
        ModalAnswerer answers;
        answers.Then(Enter(row.typed, row.kind));
        answers.Then(Warning());
        answers.Then(Cancel());
        ClickAdd();
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_TRUE(answers.Failures().empty());
        EXPECT_EQ(warnings, std::vector<std::string>{row.warning});
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].frame, row.typed) << "the dialog comes back with the values last typed";
        EXPECT_EQ(shown[1].type, row.kind);
        EXPECT_EQ(shown[1].selected, 0) << "point 0 is selected before the dialog reopens";
        EXPECT_EQ(Selected(), 0) << "cancel leaves point 0 selected";
        // Point 0 is at path frame 0 of a peg starting at 0, and the panel counts from 1.
        EXPECT_EQ(Text("frame"), "1");
        EXPECT_TRUE(recorded.empty());
        EXPECT_EQ(path()->GetPointCount(), 5);
    }
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowAddControlPoint, PointsAreAddedWhereThePathPasses)
{
    // The typed number is start + pathFrame + 1: 0 + 11.5 + 1 = 12.5 and 10 + 4 + 1 = 15. The
    // index is the new point's place among the keys 0, 2, 6, 12 and 23, so 4 goes in at index 2
    // and 11.5 at index 3.
    struct Row {
        int start;
        const char* typed;
        int kind;
        double pathFrame;
        bool locked;
        int index;
    };
    const Row rows[] = {
        {0, "12.5", 0, 11.5, false, 3}, // between path frames 11 and 12, free in time
        {0, "5", 1, 4, true, 2},        // a key frame at a whole frame
        {10, "15", 1, 4, true, 2},      // a peg starting at 10: scene frame 14 is path frame 4
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        peg->SetStartFrame(row.start);
        // The row before added a point, so the five keys are set afresh; otherwise the indices and
        // the final count of six would be off.
        SetPathKeys(path(), {{0, C3DPoint(0, 0, 0)},
                             {2, C3DPoint(10, 5, 0)},
                             {6, C3DPoint(20, -5, 1)},
                             {12, C3DPoint(30, 0, 2)},
                             {23, C3DPoint(40, 10, 0)}});
        path()->DiscretizeCurve(true);
        if (!panel)
            ASSERT_NE(ShowPanel(2), nullptr);
        SelectPoint(2);
        recorded.clear();
        const double x = row.start + row.pathFrame;
        // Sampled before the click, because the new point is to be compared with the path as it
        // ran without it. The frame here is a scene frame, 14 for the last row.
        const VS_Vector where = peg->GetPegMotionPathValueAt(row.locked ? std::floor(x) : x);
        ModalAnswerer answers;
        answers.Then(Enter(row.typed, row.kind));
        // The click runs inside the round trip, so the checks that follow also show that the point
        // is there once the trip has ended.
        const auto trip = UndoRoundTrip(*doc.project).Run([&] { ClickAdd(); });
        ASSERT_TRUE(trip.recorded);
        EXPECT_EQ(answers.Answered(), 1);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_TRUE(recorded[0].added);
        EXPECT_EQ(recorded[0].label, "Add Point");
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Add Point");
        ASSERT_EQ(path()->GetPointCount(), 6);
        EXPECT_EQ(Selected(), row.index) << "the new point is selected";
        C3DFunctionPoint* added = path()->GetFunctionPoint(short(row.index));
        ASSERT_NE(added, nullptr);
        // A point free in time is placed by its position along the path.
        EXPECT_NEAR(added->GetFrame(), row.pathFrame, row.locked ? 0 : 1e-3);
        EXPECT_EQ(added->GetLockedInTime(), row.locked);
        EXPECT_NEAR(added->GetPosition().x, where.x, 1e-4) << "where the path already passed";
        EXPECT_NEAR(added->GetPosition().y, where.y, 1e-4);
        EXPECT_NEAR(added->GetPosition().z, where.z, 1e-4);
        // The panel counts from 1, hence x + 1. Rounding to two decimals can shift the value by
        // 0.005, and the tolerance lies just above that.
        EXPECT_NEAR(Panel()->GetFrame(), x + 1, 0.006) << "shown with two decimals";
        // The next row replaces the path's keys directly, so the steps recorded on the old path
        // are dropped first.
        Undo().ClearAll();
    }
}

// The peg keeps its start at 10 here. Cancelling with no warning before it leaves the selection
// alone, unlike a cancel after a key-frame warning, which finds point 0 selected.
TEST_F(WindowAddControlPoint, CancelAddsNothing)
{
    ASSERT_NE(ShowPanel(1), nullptr);
    const auto before = UndoRoundTrip(*doc.project).Store();
    ModalAnswerer answers;
    answers.Then(Cancel());
    ClickAdd();
    EXPECT_EQ(answers.Answered(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].frame, "11") << "a peg starting at 10 offers frame 11";
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Selected(), 1);
    EXPECT_TRUE(UndoRoundTrip(*doc.project).Store() == before);
}

} // namespace
