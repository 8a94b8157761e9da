// The icon view and the details table in a real window: clicks select and
// a second click renames after the delay, right clicks never rename, the
// selection at the time the delay ends decides, and Return and Enter stay
// with an open editor instead of reaching the dialog's default button.
#include "gui/GuiTestSupport.h"
#include "gui/ViewsTestSupport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks when a click leads to renaming and how the editor closes again, using real waits around
// the delay. SetUp builds a dialog with three entries and a default OK button connected to
// accept(), so a Return that slips past the editor would close the dialog. The helpers send clicks
// to the icon view's viewport and find the editor through the focus. The pauses matter: they
// either outlast the rename delay or stay well inside it.
class WindowIconView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        // The last argument switches the names under the icons on;
        // NamelessEntriesAreIconSizedInTheWindow turns it off. It is set before the view is
        // created.
        config = std::make_unique<ScopedIconConfig>(80, 80, true);
        dialog = std::make_unique<QDialog>();
        dialog->setWindowTitle("icon view");
        auto* layout = new QVBoxLayout(dialog.get());
        view = new UI_MultipleListView(dialog.get(), "library list");
        view->addColumn("Name", 140);
        view->addColumn("Kind", 80);
        layout->addWidget(view);
        okButton = new QPushButton("OK", dialog.get());
        okButton->setDefault(true);
        layout->addWidget(okButton);
        QObject::connect(okButton, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        for (const char* name : {"walk", "run", "jump"}) {
            auto* item = new CountedItem(view, name);
            item->setText(1, "cycle");
            item->setPixmaps(SolidPixmap(20, Qt::darkGreen), SolidPixmap(80, Qt::darkBlue));
            item->setRenameEnabled(0, true);
            item->setRenameEnabled(1, true);
            items.push_back(item);
        }
        view->setSelectionMode(UI_MultipleListView::Extended);
        dialog->resize(420, 360);
        dialog->move(80, 80);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTest::qWait(50);
    }
    void TearDown() override
    {
        // Destroys the dialog and its child widgets while the icon configuration is still in
        // place.
        dialog.reset();
    }

    QWidget* Viewport() const { return view->iconView()->viewport(); }
    QPoint Centre(UI_MultipleListViewItem* item) const
    {
        // Asked for anew on each call, since layout can move an entry. The rectangle is in
        // viewport coordinates, which the mouse events also use.
        return view->iconView()->visualItemRect(item->iconEntry()).center();
    }
    void Click(UI_MultipleListViewItem* item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {})
    {
        // Pressed and released as a hand would, not within one instant.
        QTest::mousePress(Viewport(), button, mods, Centre(item));
        QTest::qWait(60);
        QTest::mouseRelease(Viewport(), button, mods, Centre(item));
    }
    bool Editing() const { return view->iconView()->isEditing(); }
    // The open editor holds the focus, so it is found that way. The result is null when something
    // other than a line edit has the focus, so callers check it first.
    QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    std::unique_ptr<ScopedIconConfig> config;
    std::unique_ptr<QDialog> dialog;
    UI_MultipleListView* view = nullptr;
    QPushButton* okButton = nullptr;
    std::vector<CountedItem*> items;
};

TEST_F(WindowIconView, SecondClickRenamesAfterTheDelay)
{
    QSignalSpy renamed(view, &UI_MultipleListView::itemRenamed);
    Click(items[1]);
    EXPECT_TRUE(items[1]->isSelected());
    QTest::qWait(1000);
    EXPECT_FALSE(Editing()) << "a click on an unselected entry only selects it";

    Click(items[1]);
    QElapsedTimer since;
    // Time counts from the end of the click. With 500 ms waited and up to 1500 ms more allowed,
    // the editor has to open between 800 ms and about two seconds.
    since.start();
    QTest::qWait(500);
    EXPECT_FALSE(Editing()) << "not before the delay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Editing(); }, 1500));
    EXPECT_GE(since.elapsed(), 800);
    EXPECT_TRUE(view->iconView()->isRenaming());

    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // With the old name selected, typing replaces "run" instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "sprint");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_FALSE(Editing());
    EXPECT_FALSE(view->iconView()->isRenaming());
    EXPECT_EQ(items[1]->iconEntry()->text(), "sprint");
    // accept() would set the result to 1. Since 0 is also the value of a rejected dialog, the
    // visibility is checked as well.
    EXPECT_EQ(dialog->result(), 0) << "Return stayed with the editor";
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_GE(renamed.count(), 1);
    // The last signal carries the entry, the column and the new text. Earlier ones are allowed.
    EXPECT_EQ(renamed.last()[0].value<UI_MultipleListViewItem*>(), items[1]);
    EXPECT_EQ(renamed.last()[1].toInt(), 0);
    EXPECT_EQ(renamed.last()[2].toString(), "sprint");
}

TEST_F(WindowIconView, RightClickNeverRenames)
{
    QSignalSpy right(view, &UI_MultipleListView::rightButtonPressed);
    QSignalSpy button(view, &UI_MultipleListView::mouseButtonPressed);
    Click(items[0]);
    // The pause keeps the two presses from being taken for a double click.
    QTest::qWait(600);
    // The entry is already selected, so a left click here would start the rename delay.
    Click(items[0], Qt::RightButton);
    QTest::qWait(1100);
    EXPECT_FALSE(Editing());
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right[0][0].value<UI_MultipleListViewItem*>(), items[0]);
    EXPECT_EQ(right[0][1].toPoint(), Viewport()->mapToGlobal(Centre(items[0])));
    // mouseButtonPressed reports the left and the right click, rightButtonPressed just the second.
    // Index 1 is therefore the right button.
    ASSERT_EQ(button.count(), 2);
    EXPECT_EQ(button[1][0].toInt(), int(Qt::RightButton));
}

TEST_F(WindowIconView, TheSelectionWhenTheDelayEndsDecides)
{
    // Two entries selected when the delay ends: no editor.
    Click(items[0]);
    QTest::qWait(600);
    Click(items[0]);
    QTest::qWait(200);
    // Lands roughly 200 ms after the rename click, well inside the delay. Control adds "jump" to
    // the selection, which makes two entries.
    Click(items[2], Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view->iconView()->selectedItems().size(), 2);
    QTest::qWait(1100);
    EXPECT_FALSE(Editing());

    // One other entry selected when it ends: that one is edited.
    Click(items[1]);
    QTest::qWait(600);
    Click(items[1]);
    QTest::qWait(200);
    Click(items[2]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Editing(); }, 1500));
    ASSERT_NE(Editor(), nullptr);
    // The delay was started by "run", but "jump" is selected when it ends and so gets the editor.
    EXPECT_EQ(Editor()->text(), "jump");
    QTest::keyClick(Editor(), Qt::Key_Escape);
}

TEST_F(WindowIconView, EnterAndEditKeyStayWithTheEditor)
{
    view->setCurrentItem(items[2]);
    view->setSelected(items[2], true);
    view->iconView()->setFocus();
    QTest::qWait(50);
    QTest::keyClick(view->iconView(), Qt::Key_F2);
    // The 500 ms limit is shorter than the click delay, so this passes only if F2 opens the editor
    // without it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Editing(); }, 500));
    EXPECT_TRUE(view->iconView()->isRenaming());
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "leap");
    // The keypad's Enter is a different key code from Return and needs its own check.
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(50);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(items[2]->iconEntry()->text(), "leap");
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(dialog->isVisible());

    // Return on the view itself, without an editor, is reported.
    QSignalSpy ret(view, &UI_MultipleListView::returnPressed);
    view->iconView()->setFocus();
    QTest::keyClick(view->iconView(), Qt::Key_Return);
    // The spy was made after the editor had closed, so the Enter that ended the renaming is not
    // counted.
    ASSERT_EQ(ret.count(), 1);
    EXPECT_EQ(ret[0][0].value<UI_MultipleListViewItem*>(), items[2]);
}

TEST_F(WindowIconView, DetailsRenameKeepsReturnFromTheDialog)
{
    view->setMode(UI_MultipleListView::Details);
    QSignalSpy renamed(view, &UI_MultipleListView::itemRenamed);
    items[0]->setRenameEnabled(1, false);
    items[0]->rename(1);
    EXPECT_FALSE(view->listView()->isRenaming()) << "column 1 may not be renamed";
    items[0]->setRenameEnabled(1, true);
    items[0]->rename(1);
    ASSERT_TRUE(view->listView()->isRenaming());
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "loop");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_FALSE(view->listView()->isRenaming());
    EXPECT_EQ(items[0]->listEntry()->text(1), "loop");
    // The icon shows column 0, which a rename in column 1 leaves alone.
    EXPECT_EQ(items[0]->iconEntry()->text(), "walk");
    EXPECT_EQ(dialog->result(), 0);
    // Exactly one signal: the refused attempt on the locked column sent none.
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed[0][1].toInt(), 1);
    EXPECT_EQ(renamed[0][2].toString(), "loop");
}

TEST_F(WindowIconView, NamelessEntriesAreIconSizedInTheWindow)
{
    // Two entries with different names look the same once names are off.
    auto cells = [&] {
        // A highlight or focus frame on one entry would make the two pictures differ, so both are
        // cleared before the grab.
        view->setCurrentItem(nullptr);
        view->clearSelection();
        view->iconView()->doItemsLayout();
        QTest::qWait(50);
        const QImage shot = Viewport()->grab().toImage();
        const QRect a = view->iconView()->visualItemRect(items[0]->iconEntry());
        const QRect b = view->iconView()->visualItemRect(items[1]->iconEntry());
        return std::make_pair(shot.copy(a), shot.copy(b));
    };
    view->setMode(UI_MultipleListView::LargeIcons);
    const auto named = cells();
    // ImageDifference gives an empty text for equal pictures, so a non-empty one means that the
    // names are visible.
    EXPECT_FALSE(ImageDifference(named.first, named.second).empty()) << "names drawn";
    EXPECT_GT(view->iconView()->visualItemRect(items[0]->iconEntry()).height(), 90);

    ScopedIconConfig noNames(80, 80, false);
    // Leaving the mode and coming back makes the view set up its large icons again under the new
    // configuration.
    view->setMode(UI_MultipleListView::List);
    view->setMode(UI_MultipleListView::LargeIcons);
    // The 80 pixel icon with 3 pixels added gives 83 in both directions.
    EXPECT_EQ(view->iconView()->gridSize(), QSize(83, 83));
    const auto nameless = cells();
    EXPECT_EQ(ImageDifference(nameless.first, nameless.second), "");
    EXPECT_LE(view->iconView()->visualItemRect(items[0]->iconEntry()).height(), 83);
}

} // namespace
