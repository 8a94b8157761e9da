// More of the select tool's drags and keys in the editor window: Option held
// during a scale drag turning it into a lattice drag, the selection and the
// pivot offset coming back with undo (as at the step) and redo (as at the
// undo), and Escape with a backup but nothing selected.
#include "views/gl/edittools/SelectToolSupport.h"

#include "support/UndoRoundTrip.h"

using namespace selecttest;

TEST(SelectToolDrags, OptionDuringAScaleDragTurnsItIntoALatticeDrag)
{
    struct Row {
        const char* drag;
        bool option;
        const char* label;
        int layers;
    };
    const std::vector<Row> table = {
        {"a plain scale drag", false, "Scale Object", 2},
        {"Option held from the middle of the drag", true, "Perspective Tool", 2},
    };
    for (const Row& row : table) {
        SelectSetup s;
        Click(s.editor, QPoint(120, 90));
        ASSERT_EQ(s.Selected(), "A") << row.drag;
        const QPoint h = s.Over(M::kBottomRight);
        UndoRoundTrip trip(*s.editor.Project());
        const auto result = trip.Run([&] {
            QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, h);
            QTest::mouseMove(s.editor.Canvas(), h + QPoint(10, 8));
            EXPECT_EQ(s.Tool().GetObjectManipulator().GetMode(), unsigned(M::kScaleBoth)) << row.drag;
            XTestModifiers held;
            Qt::KeyboardModifiers mods = Qt::NoModifier;
            if (row.option) {
                held.Hold(Qt::AltModifier);
                mods = Qt::AltModifier;
                EXPECT_TRUE(s.Tool().PerspectiveMode()) << row.drag;
            }
            QTest::mouseMove(s.editor.Canvas(), h + QPoint(20, 16), -1);
            QTest::mouseMove(s.editor.Canvas(), h + QPoint(30, 24), -1);
            QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, mods, h + QPoint(30, 24));
        });
        EXPECT_TRUE(result.recorded) << row.drag;
        EXPECT_EQ(s.Undo().GetUndoCount(), 1u) << row.drag;
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String(row.label)) << row.drag;
        EXPECT_EQ(s.drawing->GetLayerCount(), row.layers) << row.drag;
        EXPECT_EQ(s.Tool().GetObjectManipulator().GetMode(), unsigned(M::kIdle)) << row.drag;
        EXPECT_TRUE(s.Tool().SelectionExist()) << row.drag;
    }
}

TEST(SelectToolDrags, UndoAndRedoBringTheSelectionAndThePivotOffsetBack)
{
    SelectSetup s;
    Click(s.editor, QPoint(120, 90));
    ASSERT_EQ(s.Selected(), "A");
    const GR_Vector2d pivot(3.5, -2.25);
    s.Tool().GetObjectManipulator().SetPivotOffset(pivot);
    Drag(s.editor, s.Centre(), s.Centre() + QPoint(15, 25));
    ASSERT_EQ(s.Undo().GetUndoLabel(), UT_String("Move Object"));
    // What follows the step is not recorded: the selection and the pivot change.
    Click(s.editor, QPoint(130, 160));
    ASSERT_EQ(s.Selected(), "B");
    s.Tool().GetObjectManipulator().SetPivotOffset(GR_Vector2d(40.0, 40.0));
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.Selected(), "A") << "the selection of the step";
    EXPECT_TRUE(s.Tool().GetObjectManipulator().GetPivotOffset() == pivot);
    // Redo gives back the selection and the pivot of the moment the step
    // was undone.
    ASSERT_TRUE(s.Undo().Redo());
    EXPECT_EQ(s.Selected(), "B");
    EXPECT_TRUE(s.Tool().GetObjectManipulator().GetPivotOffset() == GR_Vector2d(40.0, 40.0));
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Move Object"));
}

TEST(SelectToolDrags, EscapeWithABackupButNothingSelectedKeepsTheBackup)
{
    SelectSetup s;
    Click(s.editor, QPoint(120, 90));
    s.Managed().Backup(Context(s.editor));
    ASSERT_TRUE(s.Managed().HasBackup());
    s.Selection().Clear();
    ASSERT_FALSE(s.Tool().SelectionExist());
    s.Tool().OnKeyDown(PL_Keyboard::Key(Qt::Key_Escape), false);
    EXPECT_TRUE(s.Managed().HasBackup()) << "nothing selected: Escape does nothing";
    EXPECT_FALSE(s.Tool().SelectionExist());
    // With the selection back, Escape empties it and its backup.
    s.Managed().Restore(Context(s.editor));
    ASSERT_EQ(s.Selected(), "A");
    s.Tool().OnKeyDown(PL_Keyboard::Key(Qt::Key_Escape), false);
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Managed().HasBackup());
}
