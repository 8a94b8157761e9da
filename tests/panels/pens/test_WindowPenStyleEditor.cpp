// The pen-style editor in a window with a project's pen list: slider drags,
// typed sizes, the minimum and maximum rules, adding, renaming and deleting
// pens, and line-style mode. Undo is checked by the pen list's stored bytes.
#include "panels/pens/PenPanelTestSupport.h"

#include "gui/fields/FieldTestSupport.h"
#include "gui/fields/GUT_LineEdit.h"

#include <QSignalSpy>

namespace {

// The two pens differ in every column, so a value read from the wrong pen shows up at once.
const std::vector<PenValues> kTwoPens = {{3, 12, 2, 0, "Pen 1"}, {5, 30, 4, 1, "Pen 2"}};
const std::vector<PenValues> kThreePens = {{3, 12, 2, 0, "Pen 1"}, {5, 30, 4, 1, "Pen 2"}, {7, 40, 6, 5, "Pen 3"}};

// The three blocks given to Run check the state after the action, after undo and after redo.
TEST_F(PenEditorTest, WindowAMaximumSliderDragIsOneStepAndUndoRestoresTheList)
{
    Open(kTwoPens);
    // Open leaves row 0 selected without a click, which the tests that edit Pen(0) straight away
    // rely on.
    ASSERT_EQ(ListBox()->currentRow(), 0);
    ASSERT_EQ(Field("m_maxLineEdit")->text(), "12");
    UndoRoundTrip trip(*doc.project);
    const Bytes before = ListBytes();
    // Filled in the first block and compared in the last, so it has to be declared outside both.
    Bytes after;
    trip.Run([&] { DragSlider(Slider("m_maxSlider"), 20); },
             {[&] {
                  after = ListBytes();
                  EXPECT_EQ(Pen(0).GetMaxSize(), 20u);
                  EXPECT_EQ(Current().GetMaxSize(), 20u);
                  EXPECT_EQ(Field("m_maxLineEdit")->text(), "20");
                  // The release must have ended the drag, not merely stopped the handle.
                  EXPECT_EQ(editor->Phase(), CPenStyleEditorDlg::kIdle);
                  EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Edit Pen");
              },
              [&] {
                  EXPECT_TRUE(ListBytes() == before) << "undo gives back the pen list's bytes";
                  EXPECT_EQ(Pen(0).GetMaxSize(), 12u);
                  EXPECT_EQ(Field("m_maxLineEdit")->text(), "12");
                  // Undo has to bring back the widgets as well as the stored pen.
                  EXPECT_EQ(Slider("m_maxSlider")->value(), 12);
              },
              [&] { EXPECT_TRUE(ListBytes() == after); }});
    // Without this, a drag that changed nothing would pass both byte comparisons above.
    EXPECT_NE(before, after);
}

TEST_F(PenEditorTest, WindowATypedSizeCommitsOnceOnReturnOrLeavingTheField)
{
    Open(kTwoPens);
    // Counts are taken relative to this one, so steps already recorded do not matter.
    const size_t steps = Undo().GetUndoCount();
    // Typing 15 passes through 1: only the whole value counts.
    Type("m_maxLineEdit", "15");
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    // Had the 1 been committed, a maximum below the minimum of 3 would have pulled the minimum
    // down to 1, and the later 5 would not have brought it back.
    EXPECT_EQ(Pen(0).GetMinSize(), 3u) << "the minimum never saw the 1";
    EXPECT_EQ(Pen(0).GetMaxSize(), 15u);
    // Leaving the field without typing commits nothing more.
    Field("m_smoothLineEdit")->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(Field("m_smoothLineEdit")->hasFocus());
    sink->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(sink->hasFocus());
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    // A value left by the focus alone commits as well.
    QLineEdit* smooth = Field("m_smoothLineEdit");
    smooth->setFocus(Qt::MouseFocusReason);
    VZ_WAIT_TRUE(smooth->hasFocus());
    // Selecting the old text makes the 7 replace the 2 instead of joining it as a second digit. No
    // Return follows, so only the loss of focus can commit.
    smooth->selectAll();
    QTest::keyClicks(smooth, "7");
    sink->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(sink->hasFocus());
    // One step from the typed maximum and one from the smoothing.
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(Pen(0).GetSmoothing(), 7u);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Edit Pen");
}

// One edit and its outcome. Since currentMin is compared with the effective minimum, it equals
// currentMax in the rows without pressure, whatever minimum the pen stores.
struct SizeRow {
    const char* name;
    bool pressure;
    const char* field;
    const char* text;
    unsigned currentMin, currentMax;  // the current pen afterwards
    unsigned listMin, listMax;        // the list's pen afterwards
    const char *shownMin, *shownMax;
};

TEST_F(PenEditorTest, WindowTheMinimumAndMaximumFollowEachOtherAndThePressure)
{
    Open(kTwoPens);
    // Without pressure the current pen (its minimum is its maximum) is no
    // longer one of the list's: edits go to it alone, still one step each.
    const std::vector<SizeRow> rows = {
        {"minimum above the maximum raises it", true, "m_minLineEdit", "20", 20, 20, 20, 20, "20", "20"},
        {"maximum below the minimum lowers it", true, "m_maxLineEdit", "2", 2, 2, 2, 2, "2", "2"},
        {"maximum above the minimum keeps it", true, "m_maxLineEdit", "40", 3, 40, 3, 40, "3", "40"},
        {"without pressure the minimum shows the maximum", false, "m_maxLineEdit", "40", 40, 40, 3, 12, "40", "40"},
        {"without pressure, smaller too", false, "m_maxLineEdit", "2", 2, 2, 3, 12, "2", "2"},
        {"without pressure a minimum raises the maximum", false, "m_minLineEdit", "20", 20, 20, 3, 12, "20", "20"},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from 3 and 12, written straight into the list because the row
        // before may have changed this pen.
        Pen(0).SetMinSize(3);
        Pen(0).SetMaxSize(12);
        // Row 0 is already current, so the way over row 1 makes the selection really change and
        // the editor load the pen just reset.
        ClickRow(1);
        ClickRow(0);
        ASSERT_EQ(editor->CurrentRow(), 0);
        if (!row.pressure) {
            // The setter alone does not tell the editor; the notification does, and its true keeps
            // list mode on.
            Current().SetPressure(false);
            NotifyPressureOrListMode(true);
            EXPECT_EQ(Field("m_minLineEdit")->text(), "12") << "the minimum shows the maximum";
            EXPECT_EQ(Slider("m_minSlider")->value(), 12);
        }
        const size_t steps = Undo().GetUndoCount();
        Type(row.field, row.text);
        EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
        // The first row types a minimum of 20 over a maximum of 12, so both become 20 in both
        // pens. The fourth types a maximum of 40 without pressure: the current pen reads 40 and
        // 40, the list's pen stays at 3 and 12.
        EXPECT_EQ(Current().GetMaxSize(), row.currentMax);
        EXPECT_EQ(Current().GetEffectiveMinSize(), row.currentMin);
        EXPECT_EQ(Pen(0).GetMinSize(), row.listMin);
        EXPECT_EQ(Pen(0).GetMaxSize(), row.listMax);
        EXPECT_EQ(Field("m_minLineEdit")->text().toStdString(), row.shownMin);
        EXPECT_EQ(Field("m_maxLineEdit")->text().toStdString(), row.shownMax);
        // An edit of the sizes must not switch the pressure on or off.
        EXPECT_EQ(Current().GetPressure(), row.pressure);
    }
}

TEST_F(PenEditorTest, WindowRemoveIsDisabledWhileOnePenIsLeft)
{
    Open(kTwoPens);
    EXPECT_TRUE(Button("removeButton")->isEnabled());
    // Row 0 is selected here, so Pen 1 goes and one pen is left, which the editor has to keep.
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    EXPECT_EQ(list->Size(), 1u);
    EXPECT_FALSE(Button("removeButton")->isEnabled());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(list->Size(), 2u);
    // The button must follow the list's size after an undo too, not only after its own click.
    EXPECT_TRUE(Button("removeButton")->isEnabled());
}

TEST_F(PenEditorTest, WindowANewPenIsNamedPen3AfterPen1AndPen2AndTakesTheCurrentPensSizes)
{
    Open(kTwoPens);
    // With the second pen current, the sizes 5, 30, 4 and 1 expected below cannot have come from
    // the first pen.
    ClickRow(1);
    ASSERT_EQ(Current().GetName().utf8(), "Pen 2");
    UndoRoundTrip trip(*doc.project);
    const Bytes before = ListBytes();
    Bytes after;
    trip.Run([&] { QTest::mouseClick(Button("addButton"), Qt::LeftButton); },
             {[&] {
                  after = ListBytes();
                  // An assertion, so the block ends here rather than asking for a row 2 that does
                  // not exist.
                  ASSERT_EQ(list->Size(), 3u);
                  EXPECT_EQ(Pen(2).GetName().utf8(), "Pen 3");
                  EXPECT_EQ(Pen(2).GetMinSize(), 5u);
                  EXPECT_EQ(Pen(2).GetMaxSize(), 30u);
                  EXPECT_EQ(Pen(2).GetSmoothing(), 4u);
                  EXPECT_EQ(Pen(2).GetShape(), 1);
                  EXPECT_EQ(ListBox()->count(), 3);
                  // The new pen goes to the end of the list and is selected there, so the next
                  // edit applies to it.
                  EXPECT_EQ(ListBox()->currentRow(), 2);
                  EXPECT_EQ(editor->CurrentRow(), 2);
                  EXPECT_EQ(Current().GetName().utf8(), "Pen 3");
                  EXPECT_EQ(Undo().GetUndoLabel().utf8(), "New Pen");
              },
              [&] {
                  EXPECT_TRUE(ListBytes() == before);
                  EXPECT_EQ(ListBox()->count(), 2);
              },
              [&] {
                  EXPECT_TRUE(ListBytes() == after);
                  EXPECT_EQ(ListBox()->count(), 3);
              }});
}

TEST_F(PenEditorTest, WindowADoubleClickRenamesInPlaceRefusingAnotherPensNameInOtherCase)
{
    Open(kTwoPens);
    // Lives through the whole test, so the count at the end covers the refused name and the
    // accepted one together.
    RecordingMessages messages;
    QTest::mouseClick(ListBox()->viewport(), Qt::LeftButton, {}, RowPoint(1));
    QTest::mouseDClick(ListBox()->viewport(), Qt::LeftButton, {}, RowPoint(1));
    GUT_LineEdit* name = ListBox()->NameEditor();
    ASSERT_NE(name, nullptr);
    VZ_WAIT_TRUE(name->isVisible());
    EXPECT_EQ(ListBox()->EditedRow(), 1);
    EXPECT_EQ(name->geometry(), ListBox()->NameEditorRect(1));
    EXPECT_EQ(name->text(), "Pen 2");
    // The whole name is selected on opening, so the keys typed below replace it.
    EXPECT_EQ(name->selectedText(), "Pen 2");
    VZ_WAIT_TRUE(name->hasFocus());
    const size_t steps = Undo().GetUndoCount();
    QTest::keyClicks(name, "PEN 1");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"This name already exists."});
    EXPECT_TRUE(name->isVisible()) << "the editor opens again";
    EXPECT_EQ(name->text(), "PEN 1") << "with the typed text";
    // A refused name leaves neither an undo step nor a change in the pen.
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Pen(1).GetName().utf8(), "Pen 2");
    // The pen's own name in other case is no clash.
    UndoRoundTrip trip(*doc.project);
    // Taken after the refusal, so these bytes still hold "Pen 2" and undo has to return to that.
    const Bytes before = ListBytes();
    trip.Run([&] {
        // The editor still holds the refused text, which has to be replaced as a whole.
        name->selectAll();
        QTest::keyClicks(name, "pen 2");
        QTest::keyClick(name, Qt::Key_Return);
    },
             {[&] {
                  EXPECT_EQ(Pen(1).GetName().utf8(), "pen 2");
                  // The renamed row is the selected one, so the pen in force has to take the new
                  // name as well.
                  EXPECT_EQ(Current().GetName().utf8(), "pen 2");
                  EXPECT_FALSE(name->isVisible());
                  // -1 means that no row is being renamed.
                  EXPECT_EQ(ListBox()->EditedRow(), -1);
                  EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Rename Pen");
              },
              [&] {
                  EXPECT_TRUE(ListBytes() == before);
                  EXPECT_EQ(Pen(1).GetName().utf8(), "Pen 2");
              },
              {}});
    // Still the one message from the clash: the change of case raised none.
    EXPECT_EQ(messages.messages.size(), 1u);
}

// Removing row r selects row r - 1, or row 0 when r is 0. The three cases here are 2 to 1, 0 to 0,
// and 1 to 0.
TEST_F(PenEditorTest, WindowAfterADeletionTheSelectedRowIsThePenEdited)
{
    Open(kThreePens);
    const Bytes before = ListBytes();
    ClickRow(2);
    ASSERT_EQ(Current().GetName().utf8(), "Pen 3");
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    ASSERT_EQ(list->Size(), 2u);
    EXPECT_EQ(ListBox()->currentRow(), 1) << "the new last row";
    EXPECT_EQ(editor->CurrentRow(), 1);
    // The selected row, the working copy, the pen in force and the fields all have to move to the
    // same pen, or the next edit would change a pen other than the one shown.
    EXPECT_EQ(editor->WorkingCopy().GetName().utf8(), "Pen 2");
    EXPECT_EQ(Current().GetName().utf8(), "Pen 2");
    EXPECT_EQ(Field("m_maxLineEdit")->text(), "30");
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Delete Pen");
    // The list is now Pen 1 and Pen 2. Removing row 0 leaves the row number at 0 while the pen in
    // it becomes Pen 2, so the editor has to reload even though the number is unchanged.
    ClickRow(0);
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    ASSERT_EQ(list->Size(), 1u);
    EXPECT_EQ(ListBox()->currentRow(), 0) << "the new row 0";
    EXPECT_EQ(editor->CurrentRow(), 0);
    EXPECT_EQ(editor->WorkingCopy().GetName().utf8(), "Pen 2");
    EXPECT_EQ(Current().GetName().utf8(), "Pen 2");
    // A middle row: the row before it.
    ASSERT_TRUE(Undo().Undo());
    // Two deletions need two undos; the equal bytes then show that both pens are back in their old
    // places.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(ListBytes() == before);
    // Picks the middle row explicitly, so the case does not depend on what the undos left
    // selected.
    ClickRow(1);
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    EXPECT_EQ(ListBox()->currentRow(), 0);
    EXPECT_EQ(editor->CurrentRow(), 0);
    EXPECT_EQ(Current().GetName().utf8(), "Pen 1");
}

TEST_F(PenEditorTest, WindowInLineStyleModeEditsChangeTheCurrentPenOnlyAndRecordNothing)
{
    Open(kTwoPens);
    // False turns list mode off, which leaves only the maximum open to editing.
    NotifyPressureOrListMode(false);
    EXPECT_TRUE(editor->LineStyleMode());
    for (const char* off : {"m_minLineEdit", "m_smoothLineEdit"})
        EXPECT_FALSE(Field(off)->isEnabled()) << off;
    for (const char* off : {"m_minSlider", "m_smoothSlider"})
        EXPECT_FALSE(Slider(off)->isEnabled()) << off;
    EXPECT_FALSE(Child<GTL_ShapeComboBox>("shapeComboBox")->isEnabled());
    EXPECT_TRUE(Child<GTL_ShapeComboBox>("shapeComboBox")->linStyleMode());
    EXPECT_TRUE(Field("m_maxLineEdit")->isEnabled());
    const size_t steps = Undo().GetUndoCount();
    const Bytes before = ListBytes();
    Type("m_maxLineEdit", "30");
    // The drag starts from the typed 30, so both ways of editing are tried before the undo count
    // and the list are checked.
    DragSlider(Slider("m_maxSlider"), 25);
    EXPECT_EQ(Current().GetMaxSize(), 25u);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_TRUE(ListBytes() == before) << "no pen of the list changed";
    // Back in list mode: the list's pen is the current pen again.
    NotifyPressureOrListMode(true);
    EXPECT_FALSE(editor->LineStyleMode());
    EXPECT_TRUE(Field("m_minLineEdit")->isEnabled());
    // The 25 set in line-style mode is dropped: the pen in force takes the list's 12 again.
    EXPECT_EQ(Current().GetMaxSize(), 12u);
    EXPECT_EQ(Field("m_maxLineEdit")->text(), "12");
}

TEST_F(PenEditorTest, WindowPickingAShapeEditsTheSelectedPen)
{
    Open(kTwoPens);
    auto* box = Child<GTL_ShapeComboBox>("shapeComboBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), 0);
    const size_t steps = Undo().GetUndoCount();
    // Setting the index stands in for the user's choice and has to reach both the list's pen and
    // the pen in force.
    box->setCurrentIndex(7);
    EXPECT_EQ(Pen(0).GetShape(), 7);
    EXPECT_EQ(Current().GetShape(), 7);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    ClickRow(1);
    EXPECT_EQ(box->currentIndex(), 1) << "the box shows the selected pen's shape";
    ClickRow(0);
    // Coming back from the other pen shows 7, so the choice was kept in the list and not just in
    // the box.
    EXPECT_EQ(box->currentIndex(), 7);
}

} // namespace
