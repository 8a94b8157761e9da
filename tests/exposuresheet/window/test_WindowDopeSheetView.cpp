// The exposure-sheet window shown on screen (Xvfb under a window manager):
// its central area, the panes it keeps shown, the focus, the toolbar built
// from the action table, the scene list popup driven with keys, the next
// and previous element, and a colour picked in the picker seen on screen.

#include "SheetWindowFixture.h"

#include "document/project/PR_UserColorSettings.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/window/DS_ButtonBar.h"
#include "gui/commands/GUT_Action.h"
#include "gui/forms/UI_DialogColorPicker.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "support/WaitFor.h"
#include "support/WindowWait.h"

#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>

namespace {

// The tests show a real window and compare what the widgets display with what the scene, the
// cursor, the project and the stored preferences hold. Layout and toolbar are read from the
// widgets, while scene and element changes are also counted through the fixture's spy, which is
// cleared just before the step under test. Whatever depends on the event loop or the window
// manager, such as focus, resizing and repainting, is waited for rather than read at once.
// Preferences and the action table must be in place before ShowWindow, because the window takes
// them up when it is made.
class WindowDopeSheetView : public SheetWindowTest {
protected:
    // Makes the window anew on each call, so a test can call it twice to see what a fresh window
    // reads back. The exposure check is an EXPECT: a failure is recorded, but the test goes on.
    CDopeSheetView* ShowWindow(int width = 800, int height = 600)
    {
        MakeWindow(width, height);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window.get();
    }
};

// Answers the next popup menu with keys once it is shown.
void AnswerPopup(std::vector<int> keys)
{
    // Call this before the slot that opens the menu: the timer then fires while the popup is up
    // and the slot has not yet returned. Ticks without a visible popup do nothing, so the timer
    // keeps polling every 20 ms until it has one to answer.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, keys] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the keys go out, so that no later tick can send them to another popup.
        timer->stop();
        timer->deleteLater();
        for (int key : keys)
            QTest::keyClick(menu, static_cast<Qt::Key>(key));
    });
    timer->start(20);
}

} // namespace

TEST_F(WindowDopeSheetView, CentralAreaGridListAndStrip)
{
    // Both panes are switched on in the preferences first, since the sizes below need them
    // visible.
    PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 1);
    PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 1);
    ShowWindow(800, 600);
    QSplitter* vertical = Impl()->GetVerticalSplitter();
    QSplitter* horizontal = Impl()->GetHorizontalSplitter();
    ASSERT_EQ(window->centralWidget(), vertical);
    EXPECT_EQ(vertical->objectName(), "verticalSplitter");
    EXPECT_EQ(horizontal->objectName(), "horizontalSplitter");
    EXPECT_EQ(horizontal->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(horizontal->widget(0), Grid());
    EXPECT_EQ(horizontal->widget(1), Impl()->GetElementList());
    EXPECT_EQ(vertical->widget(0), horizontal);
    EXPECT_EQ(vertical->widget(1), Impl()->GetLightTableList());
    EXPECT_EQ(horizontal->width(), 800);
    // The list takes 110 pixels; the grid all the rest but the handle.
    const QList<int> across = horizontal->sizes();
    EXPECT_EQ(across[1], 110);
    // The list has 110 of the 800 pixels, which leaves 690 for the grid and the handle together.
    EXPECT_EQ(across[0] + horizontal->handleWidth(), 690);
    // Resizing keeps the list at its size.
    window->resize(1000, 600);
    // The resize reaches the splitter through events, so the new width is waited for before the
    // sizes are read.
    VZ_WAIT_EQ(horizontal->width(), 1000);
    EXPECT_EQ(horizontal->sizes()[1], 110);

    DS_SLTListBox* strip = Impl()->GetLightTableList();
    // Minimum and maximum are the same, which fixes the strip's height. With a scroll bar hint of
    // 16, for example, it would be 130 pixels.
    const int stripHeight = strip->horizontalScrollBar()->sizeHint().height() + 114;
    EXPECT_EQ(strip->minimumHeight(), stripHeight);
    EXPECT_EQ(strip->maximumHeight(), stripHeight);
    EXPECT_EQ(strip->height(), stripHeight);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(horizontal->isCollapsible(i)) << i;
        EXPECT_FALSE(vertical->isCollapsible(i)) << i;
    }
    // The toolbar is the window's and cannot be moved.
    ASSERT_NE(Impl()->GetButtonBar(), nullptr);
    EXPECT_EQ(Impl()->GetButtonBar()->objectName(), "xsheet_toolbar");
    EXPECT_FALSE(Impl()->GetButtonBar()->isMovable());
    EXPECT_EQ(window->toolBarArea(Impl()->GetButtonBar()), Qt::TopToolBarArea);
}

TEST_F(WindowDopeSheetView, PanesShownAsStoredAndTogglesStoreOneAndZero)
{
    ShowWindow();
    // Nothing is stored by this test yet, so both panes are expected to start hidden.
    EXPECT_FALSE(Impl()->GetElementList()->isVisible());
    EXPECT_FALSE(Impl()->GetLightTableList()->isVisible());
    // The same slot shows and hides the pane, and the preference is written on each call: 1 after
    // the first, 0 after the second.
    window->OnHideStaticLigthTable();
    EXPECT_TRUE(Impl()->GetLightTableList()->isVisible());
    EXPECT_EQ(StoredFlag(CDopeSheetView::kShowLightTableKey), 1);
    window->OnHideStaticLigthTable();
    EXPECT_FALSE(Impl()->GetLightTableList()->isVisible());
    EXPECT_EQ(StoredFlag(CDopeSheetView::kShowLightTableKey), 0);
    window->OnHideVZTListBox();
    EXPECT_TRUE(Impl()->GetElementList()->isVisible());
    EXPECT_EQ(StoredFlag(CDopeSheetView::kShowElementListKey), 1);

    // A new window reads the last values.
    ShowWindow();
    // The list was left at 1 and the light table at 0, so the two panes must come up differently;
    // equal values could not tell a stored flag from a default.
    EXPECT_TRUE(Impl()->m_showElementList);
    EXPECT_FALSE(Impl()->m_showLightTable);
    EXPECT_TRUE(Impl()->GetElementList()->isVisible());
    EXPECT_FALSE(Impl()->GetLightTableList()->isVisible());
}

TEST_F(WindowDopeSheetView, FocusGoesToTheGrid)
{
    ShowWindow();
    window->activateWindow();
    // A widget has the keyboard focus only in an active window, so activation must come before the
    // focus checks.
    VZ_WAIT_ACTIVE(window);
    window->setFocus(Qt::OtherFocusReason);
    VZ_WAIT_TRUE(Grid()->hasFocus());
    // Grid event 7 hands the focus back to the grid as well.
    Impl()->GetElementList()->show();
    // The list starts hidden and a hidden widget cannot hold the focus, hence the show before it.
    // Taking the focus away from the grid first makes the check after the event meaningful.
    Impl()->GetElementList()->setFocus();
    VZ_WAIT_TRUE(Impl()->GetElementList()->hasFocus());
    DS_WebVorlGridUpdateData focus;
    focus.kind = 7;
    Impl()->OnUpdateWebVorlGrid(focus);
    VZ_WAIT_TRUE(Grid()->hasFocus());
}

TEST_F(WindowDopeSheetView, ToolbarFromTheActionTableSkipsUnknownIds)
{
    UI_Accelerators table;
    QObject owner;
    // The id doubles as the action's text, which lets the toolbar's content be compared by id
    // below. The slot strings carry the leading "1" that Qt's SLOT macro puts before a signature.
    auto make = [&](const char* id, const char* slot) {
        auto* action = new GUT_Action(QString(id), QKeySequence(), &owner, id);
        action->Connect(GUT_ActionTarget("DopeSheetView"), slot);
        action->setToggleAction(true);
        table.Add(id, UI_Accelerators::Global, "Exposure Sheet", "", action);
        return action;
    };
    make("addVectorElement", "1OnAddVectorElement()");
    GUT_Action* slt = make("toggleSLT", "1OnHideStaticLigthTable()");
    make("toggleElementList", "1OnHideVZTListBox()");
    UI_Accelerators* previous = UI_Accelerators::GetInstance();
    // The table is swapped in only while the window is made, as the toolbar is filled then, and
    // the previous one is put back at once because the instance is shared.
    UI_Accelerators::SetInstance(&table);
    ShowWindow();
    UI_Accelerators::SetInstance(previous);

    DS_ButtonBar* bar = Impl()->GetButtonBar();
    QStringList shown;
    for (QAction* action : bar->actions())
        shown << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // Only three ids were registered, and the others leave neither an empty entry nor a doubled
    // separator. The last two entries come from the bar itself, not from the table.
    EXPECT_EQ(shown, (QStringList{"addVectorElement", "|", "toggleSLT", "toggleElementList", "Scene List",
                                  "Show Contextual Menu"}));
    EXPECT_EQ(bar->SceneListAction()->objectName(), "dopeSheetShowSceneList");
    EXPECT_EQ(bar->ContextMenuAction()->objectName(), "dopeSheetShowContextMenu");
    EXPECT_FALSE(bar->SceneListAction()->icon().isNull());
    EXPECT_FALSE(bar->ContextMenuAction()->icon().isNull());

    // The light-table action reaches the window by its target name.
    slt->validateAction();
    // Validation asks the window for the current state, so it must run before isEnabled and isOn
    // are read, and again after each activation.
    EXPECT_TRUE(slt->isEnabled());
    EXPECT_FALSE(slt->isOn());
    slt->activateAction();
    EXPECT_TRUE(Impl()->GetLightTableList()->isVisible());
    slt->validateAction();
    EXPECT_TRUE(slt->isOn());
    // A second activation hides the strip again.
    slt->activateAction();

    // Show-toolbar: disabled while the central area is hidden; the check
    // follows the toolbar.
    GUT_CmdUI record;
    bar->OnUpdateShowToolBar(&record);
    EXPECT_TRUE(record.IsEnabled());
    EXPECT_TRUE(record.IsChecked());
    window->centralWidget()->hide();
    bar->hide();
    // A fresh record, so that the enabled and checked state of the first cannot carry over.
    GUT_CmdUI hidden;
    bar->OnUpdateShowToolBar(&hidden);
    EXPECT_FALSE(hidden.IsEnabled());
    EXPECT_FALSE(hidden.IsChecked());
}

TEST_F(WindowDopeSheetView, SceneListChecksTheCurrentSceneAndSwitchesScenes)
{
    CDopeSheetObj* second = AddScene("Second");
    // One element against the first scene's two makes the switch visible in the grid's column
    // count.
    AS_VectorGraphicLevelObj* only = AddVector(second, "Solo");
    second->GetSPCompositionOrder()->UpdateVisibleLevels();
    ShowWindow();
    {
        // The caller owns the returned menu.
        std::unique_ptr<QMenu> menu(window->BuildSceneListMenu());
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), "Scene");
        EXPECT_TRUE(menu->actions()[0]->isChecked());
        EXPECT_EQ(menu->actions()[1]->text(), "Second");
        EXPECT_FALSE(menu->actions()[1]->isChecked());
    }
    ASSERT_EQ(Grid()->numLevels(), 2);

    // Cancelling, then choosing the current scene: nothing is sent.
    spy.Clear();
    AnswerPopup({Qt::Key_Escape});
    window->OnShowSceneList();
    // The popup opens with no entry highlighted, so one Down reaches the first scene, the current
    // one, and two Downs reach "Second".
    AnswerPopup({Qt::Key_Down, Qt::Key_Return});
    window->OnShowSceneList();
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene);

    // The other scene: current-scene changing, then changed; the grid shows it.
    AnswerPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    window->OnShowSceneList();
    EXPECT_EQ(project->GetCurrentDopeSheet(), second);
    // The order counts: observers hear of the change before it happens and again once it is done.
    EXPECT_EQ(spy.kinds, (std::vector<int>{AS_DopeSheetUpdateData::CurrentSceneChanging,
                                           AS_DopeSheetUpdateData::CurrentSceneChanged}));
    EXPECT_EQ(Grid()->numLevels(), 1);
    ASSERT_NE(Impl()->GetGridItem(), nullptr);
    EXPECT_EQ(Impl()->GetGridItem()->GetScene(), second);
    EXPECT_EQ(Impl()->GetGridItem()->LevelAt(0), only);
    EXPECT_EQ(window->GetCurrentScene(), 1);
}

TEST_F(WindowDopeSheetView, NextAndPreviousElementStopSilentlyAtTheEnds)
{
    ShowWindow();
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    cursor.SetSelection(AS_COVisIdx(AS_COVisIdx::ColumnGroup, 0));
    // Cleared after the starting selection, which would otherwise be counted as a notification.
    spy.Clear();
    window->PreviousLevel();
    EXPECT_TRUE(spy.cursorStates.empty());
    EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 0);

    window->NextLevel();
    // Exactly one notification for the step, although both the selection and the current element
    // move.
    EXPECT_EQ(spy.cursorStates, (std::vector<int>{AS_CellIteratorObserverData::SelectionChanged}));
    EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 1);
    EXPECT_TRUE(cursor.IsWholeLevelsSelection());
    EXPECT_TRUE(cursor.IsOneLevelSelection());
    // The grid follows on the next turn: the whole column selected.
    VZ_WAIT_TRUE(Grid()->isLevelSelected(1, true));
    EXPECT_EQ(Grid()->currentLevel(), 1);

    spy.Clear();
    // Column 1 is the last of two, so the step changes nothing and notifies nobody.
    window->NextLevel();
    EXPECT_TRUE(spy.cursorStates.empty());
    EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 1);
    window->PreviousLevel();
    EXPECT_EQ(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), 0);
    EXPECT_EQ(spy.cursorStates.size(), 1u);
}

TEST_F(WindowDopeSheetView, ColourPickedInThePickerRepaintsTheStripe)
{
    ShowWindow();
    // The colour command works on the current element, so a cell of the first one is selected
    // beforehand.
    SelectCells(a, 0, 0);
    Impl()->UpdateSelection(false);
    window->OnChangeElementColor();
    auto* picker = dynamic_cast<UI_DialogColorPicker*>(UI_SharedColorPicker::GetInstance());
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->Dialog(), nullptr);
    VZ_WAIT_TRUE(picker->Dialog()->isVisible());
    // The picker is not modal: the slot returns while it is open and the test can go on changing
    // its colour.
    EXPECT_FALSE(picker->Dialog()->isModal());

    const int column = Column(a);
    // Reads one pixel of the column's stripe, 3 right of and 10 below the corner of its cell on
    // frame 2. Cell geometry is in content coordinates, so the scroll offset is subtracted to
    // reach the grabbed viewport. RGB32 gives plain opaque colours to compare.
    auto stripe = [&] {
        const QImage shown = Grid()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect cell = Grid()->frameCellGeometry(2, column).translated(-Grid()->contentsOffset());
        return shown.pixelColor(cell.left() + 3, cell.top() + 10);
    };
    picker->Dialog()->setCurrentColor(QColor(0, 200, 0));
    VZ_WAIT_EQ(stripe(), QColor(0, 200, 0));
    // A second colour shows that the grid follows each change while the dialog stays open, not
    // just the first.
    picker->Dialog()->setCurrentColor(QColor(30, 40, 220));
    VZ_WAIT_EQ(stripe(), QColor(30, 40, 220));
    const PR_UserColorSettings::ColumnSettings s = project->GetTimelineSettings()->GetSettingForLevelObj(*a);
    // The last three values are the red, green and blue just picked, so the project holds the
    // later colour.
    EXPECT_EQ(s, (PR_UserColorSettings::ColumnSettings{100, 30, 40, 220}));
    // The other column keeps its colour.
    const QImage shown = Grid()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect other = Grid()->frameCellGeometry(0, Column(b)).translated(-Grid()->contentsOffset());
    EXPECT_NE(shown.pixelColor(other.left() + 3, other.top() + 10), QColor(30, 40, 220));
    // The picker is a shared instance that outlives this window, so it is hidden before the next
    // test.
    picker->Hide();
}
