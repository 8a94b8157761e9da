// The timeline's cell clipboard as the program wires it, in a real window on
// the X server: Copy, Cut, Paste and Delete chosen from the tracks' context
// menu with the keys, Cut Special, Paste Special and Paste Special Again
// through the dock's edit slots (Paste Special also as the application's
// action), their dialogs answered with QTest keys. Every edit is one undo step
// compared by the project's stored bytes; Copy and everything cancelled or
// refused leave the scene and the undo and redo history as they were. The
// display's real clipboard carries the cells (read back with xclip), and a
// damaged item offered by another program is refused with a message.

#include "timeline/clipboard/ClipboardTimelineFixture.h"

#include "document/payloads/DD_DragObject.h"

#include <QCheckBox>

#include <memory>
#include <random>

namespace {

using WindowTimelineClipboard = ClipboardTimelineTest;

QCheckBox* Box(QDialog& dialog, const char* name)
{
    auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
}

// Toggles a box with the space bar, as a user tabbing to it would.
void Toggle(QDialog& dialog, const char* name)
{
    QCheckBox* box = Box(dialog, name);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << name;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

void Invoke(QWidget* dock, const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(dock, slot)); }

} // namespace

TEST_F(WindowTimelineClipboard, CopyPutsTheCellsOnTheDisplaysClipboardAndLeavesTheHistory)
{
    FillHistory();
    const int a = scene->Index(scene->vector);
    QGuiApplication::clipboard()->setText("not cells");
    QTest::qWait(30);
    SelectCells(a, 1, 3);
    EXPECT_EQ(Selection(), "1:1+3 current 1");
    EXPECT_FALSE(Enabled(Cell(a, 2), "editPaste")) << "nothing to paste yet";

    NoStep([&] { Choose(Cell(a, 2), "editCopy"); });
    const QString format = DC_ClipBoardInfo::GetFormat().ToQString();
    const QByteArray targets = Xclip({"-t", "TARGETS"});
    EXPECT_TRUE(targets.split('\n').contains(format.toLatin1())) << targets.toStdString();
    const QByteArray item = Xclip({"-t", format});
    ASSERT_GT(item.size(), 1);
    EXPECT_EQ(item[0], '\1');
    EXPECT_EQ(Selection(), "1:1+3 current 1");
    EXPECT_TRUE(Enabled(Cell(a, 2), "editPaste"));
}

TEST_F(WindowTimelineClipboard, CutAndPasteFromTheMenuAreOneStepEachAndThePasteKeepsTheSelection)
{
    const int a = scene->Index(scene->vector);
    ASSERT_EQ(A(0, 7), "0 0 1 2 2 2 - 3");
    SelectCells(a, 0, 2);
    Step([&] { Choose(Cell(a, 1), "editCut"); }, "Cu&t");
    EXPECT_EQ(A(0, 7), "- - - 2 2 2 - 3");
    EXPECT_TRUE(Xclip({"-t", "TARGETS"}).split('\n').contains(DC_ClipBoardInfo::GetFormat().ToQString().toLatin1()));

    SelectCells(a, 4, 4);
    const std::string held = Selection();
    EXPECT_EQ(held, "1:4+1 current 1");
    Step(
        [&] {
            Choose(Cell(a, 4), "editPaste");
            EXPECT_EQ(Selection(), held) << "the selection held before the paste";
        },
        "Paste");
    EXPECT_EQ(A(0, 7), "- - - 2 0 0 1 3");

    // Delete empties the selected cells.
    SelectCells(a, 5, 6);
    Step([&] { Choose(Cell(a, 5), "editDelete"); }, "&Delete Cell");
    EXPECT_EQ(A(0, 7), "- - - 2 0 - - 3");
}

TEST_F(WindowTimelineClipboard, PasteWithNothingSelectedPastesIntoTheCurrentElementAtTheCurrentFrame)
{
    const int a = scene->Index(scene->vector);
    SelectCells(a, 0, 1);
    Choose(Cell(a, 0), "editCopy");
    Deselect();
    ASSERT_EQ(list().GetInternalSelection().GetNumberOfLayers(), 0);
    AS_GlobalCellIteratorObservable.SetCurrentPos(3, AS_COVisIdx(AS_COVisIdx::AllGroup, a));
    // The edit menu's Paste reaches the handler through the dock.
    Step([&] { Invoke(Dock(), "paste"); }, "Paste");
    EXPECT_EQ(A(0, 4), "0 0 1 0 0");
    EXPECT_EQ(A(7, 7), "3");
    EXPECT_EQ(Selection(), "current -1") << "still nothing selected";
}

TEST_F(WindowTimelineClipboard, PasteSpecialAgainAsksOnlyTheFirstTimeThenPastesWithTheRememberedOptions)
{
    const int a = scene->Index(scene->vector);
    SelectCells(a, 0, 1);
    Choose(Cell(a, 0), "editCopy");
    EXPECT_FALSE(list().IsPasteModeChosen());
    GUT_Action* pasteSpecial = registry.GetAction("CanvasPasteSpecial");
    ASSERT_NE(pasteSpecial, nullptr);
    // The application's Paste Special reaches the timeline when it has the focus.
    auto applicationPasteSpecial = [&] {
        // Without a window manager the window must be made active for the focus to land.
        Tracks()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Tracks()->window()));
        Tracks()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Tracks()->hasFocus(); }));
        pasteSpecial->validateAction();
        ASSERT_TRUE(pasteSpecial->isEnabled());
        pasteSpecial->activateAction();
    };
    bool proposed = false;

    // The first time it asks, proposing auto-extension: cells pasted past the end extend the exposure before them.
    SelectCells(a, 12, 12);
    Answer([&](QDialog& d) {
        QCheckBox* extend = Box(d, "m_chAutoExtendExposure");
        proposed = extend && extend->isChecked();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    Step([&] { Invoke(Dock(), "OnEditPasteSpecialAgain"); }, "Paste");
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(dialogTitles.back(), "Timeline Paste Special Preferences");
    EXPECT_TRUE(proposed);
    EXPECT_TRUE(list().IsPasteModeChosen());
    EXPECT_EQ(A(7, 13), "3 3 3 3 3 0 0");

    // Then it pastes at once with the same options.
    SelectCells(a, 16, 16);
    {
        NoDialog none;
        Step([&] { Invoke(Dock(), "OnEditPasteSpecialAgain"); }, "Paste");
    }
    EXPECT_EQ(A(14, 17), "0 0 0 0");

    // Paste Special always asks; what it chose is what Paste Special Again uses next.
    SelectCells(a, 20, 20);
    Answer([&](QDialog& d) {
        QCheckBox* extend = Box(d, "m_chAutoExtendExposure");
        proposed = extend && extend->isChecked();
        Toggle(d, "m_chAutoExtendExposure");
        QTest::keyClick(&d, Qt::Key_Return);
    });
    Step(applicationPasteSpecial, "Paste");
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(proposed);
    EXPECT_FALSE(list().GetRememberedPasteMode().IsAutoExtendExposure());
    EXPECT_EQ(A(18, 21), "- - 0 0");
    SelectCells(a, 24, 24);
    {
        NoDialog none;
        Step([&] { Invoke(Dock(), "OnEditPasteSpecialAgain"); }, "Paste");
    }
    EXPECT_EQ(A(22, 25), "- - 0 0");

    // A cancelled Paste Special changes nothing and keeps the remembered options.
    const DD_DropMode remembered = list().GetRememberedPasteMode();
    SelectCells(a, 28, 28);
    Answer([&](QDialog& d) {
        QCheckBox* extend = Box(d, "m_chAutoExtendExposure");
        proposed = extend && !extend->isChecked();
        Toggle(d, "m_chAutoExtendExposure");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    NoStep(applicationPasteSpecial);
    EXPECT_EQ(dialogs, 3);
    EXPECT_TRUE(proposed);
    EXPECT_TRUE(list().GetRememberedPasteMode() == remembered);
    EXPECT_TRUE(list().IsPasteModeChosen());
}

TEST_F(WindowTimelineClipboard, CutSpecialProposesThePreviousChoiceAndACancelChangesNothing)
{
    const int a = scene->Index(scene->vector);
    SelectCells(a, 0, 1);
    std::string first;
    Answer([&](QDialog& d) {
        QCheckBox* rotation = Box(d, "m_chRotation");
        ASSERT_NE(rotation, nullptr);
        EXPECT_TRUE(rotation->isChecked());
        Toggle(d, "m_chRotation");
        QTest::keyClick(&d, Qt::Key_Return);
    });
    Step([&] { Invoke(Dock(), "OnEditCutSpecial"); }, "Cu&t");
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(dialogTitles.back(), "Timeline Cut Special Preferences");
    EXPECT_EQ(A(0, 3), "- - 1 2");
    EXPECT_FALSE(list().GetRememberedCutMode().IsRotation());
    // The clipboard carries the cut with the chosen options.
    DD_DropMode carried;
    std::unique_ptr<DD_DragObject> object(DC_ClipBoardInfo::GetDragObjectFromClipboard(carried, false));
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(carried.IsRotation());

    SelectCells(a, 3, 4);
    bool proposed = false;
    Answer([&](QDialog& d) {
        QCheckBox* rotation = Box(d, "m_chRotation");
        proposed = rotation && !rotation->isChecked();
        Toggle(d, "m_chRotation");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    NoStep([&] { Invoke(Dock(), "OnEditCutSpecial"); });
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(proposed) << "the previous choice is proposed";
    EXPECT_FALSE(list().GetRememberedCutMode().IsRotation());
    EXPECT_EQ(A(0, 7), "- - 1 2 2 2 - 3");
}

TEST_F(WindowTimelineClipboard, ADamagedItemFromAnotherProgramIsRefusedWithAMessage)
{
    FillHistory();
    const int a = scene->Index(scene->vector);
    SelectCells(a, 0, 2);
    Choose(Cell(a, 1), "editCopy");
    const QByteArray good = Xclip({"-t", DC_ClipBoardInfo::GetFormat().ToQString()});
    ASSERT_GT(good.size(), 40);

    std::mt19937 random(117);
    auto noise = [&](int n, bool marked) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(static_cast<char>(random() & 0xff));
        if (marked)
            bytes[0] = '\1';
        return bytes;
    };
    const std::pair<const char*, QByteArray> items[] = {
        {"random bytes after the marker", noise(300, true)},
        {"random bytes without the marker", noise(64, false)},
        {"the marker alone", QByteArray(1, '\1')},
        {"a copy cut short", good.left(good.size() / 2)},
        {"a copy without its last bytes", good.left(good.size() - 5)},
    };
    for (const auto& [what, bytes] : items) {
        SCOPED_TRACE(what);
        OfferFromOutside(bytes);
        SelectCells(a, 4, 4);
        const std::string held = Selection();
        NoStep([&] { Choose(Cell(a, 4), "editPaste"); });
        ASSERT_EQ(messages.records.size(), 1u);
        EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
        EXPECT_EQ(messages.records[0].text.utf8().rfind("The clipboard holds data that could not be read; nothing was "
                                                        "pasted.",
                                                        0),
                  0u)
            << messages.records[0].text.utf8();
        messages.records.clear();
        EXPECT_EQ(Selection(), held);
    }
    EXPECT_EQ(A(0, 7), "0 0 1 2 2 2 - 3");
}

TEST_F(WindowTimelineClipboard, EditsThatFindNothingToDoLeaveTheHistoryAsItWas)
{
    FillHistory();
    const int a = scene->Index(scene->vector);
    SelectCells(a, 0, 1);
    Choose(Cell(a, 0), "editCopy");
    // Drawing cells refused by a sound element: the paste says so and records nothing.
    SelectCells(scene->Index(scene->sound), 2, 2);
    const std::string held = Selection();
    NoStep([&] { list().PasteCells(false, false); });
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Paste not allowed here.");
    messages.records.clear();
    EXPECT_EQ(Selection(), held);
    // Nothing selected: Delete, Cut, Copy and Insert Cells do nothing, and their commands are disabled.
    Deselect();
    NoDialog none;
    NoStep([&] {
        list().DeleteCells();
        list().CutCells(false);
        list().CopyCells();
        list().InsertCells();
    });
    for (void (TL_TimelineCommandHandlerQT::*update)(GUT_CmdUI*) :
         {&TL_TimelineCommandHandlerQT::OnUpdateDelete, &TL_TimelineCommandHandlerQT::OnUpdateCut,
          &TL_TimelineCommandHandlerQT::OnUpdateCopy, &TL_TimelineCommandHandlerQT::OnUpdateInsertCells}) {
        GUT_CmdUI record;
        record.SetEnabled(true);
        (handler.get()->*update)(&record);
        EXPECT_FALSE(record.IsEnabled());
    }
}
