// The light-table strip in the exposure-sheet window on screen: selections
// sent to it (once per drawing, the 5 s poll restarted), removals and the
// poll, tiles following the document (scene and element deletion, renamed
// and cleared drawings), clicks on a tile's zones, its two context menus and
// their commands, reordering, and a real drag of cells from the sheet onto
// the strip (XTest through xdotool).

#include "exposuresheet/lighttable/LightTableFixture.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/lighttable/DS_SLTListBox.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_ButtonBar.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "core/settings/PR_Preferences.h"
#include "document/payloads/DD_DragSource.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that puts a real window on top of the shared project data. The tests look at two sides
// and expect them to agree: the tiles in the strip widget and the entries in `control`.
class WindowLightTable : public ::testing::Test, public LightTableProject {
protected:
    // The order matters: preferences are stored before the window is built, the actions are loaded
    // into the registry before CreateMenus gets it, and the window must be exposed before a test
    // measures or clicks tiles.
    void SetUp() override
    {
        // A fatal assertion here leaves SetUp early with `window` still null. GoogleTest then
        // skips the test body but still runs TearDown.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest exposuresheet_window)";
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 0);
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 1);
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        window = std::make_unique<CDopeSheetView>();
        window->resize(700, 500);
        // The window is given a plain pointer to the fixture's own control, so the tests can read
        // entries directly and the control has to outlive the window.
        window->SetLightTableCtrl(&control);
        Strip()->CreateMenus(registry);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // `window` is null when SetUp stopped at the platform check, and Strip() would dereference
        // it. A menu still open is closed while its strip exists.
        if (window)
            if (QMenu* menu = Strip()->LastShownMenu())
                menu->close();
        // Destroyed here, while the control, the registry and the action owner are still alive.
        window.reset();
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 0);
    }
    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    // Valid only while `window` exists, as it is reached through the window's controller.
    DS_SLTListBox* Strip() const { return Impl()->GetLightTableList(); }
    // The keys of the tiles, strip order.
    std::vector<AS_DrawingKey> Tiles() const
    {
        // Read from the list widget, not from the control, so a comparison with this result checks
        // what is shown and in which order. The control keeps an order of its own.
        std::vector<AS_DrawingKey> keys;
        for (int i = 0; i < Strip()->count(); ++i)
            keys.push_back(Strip()->Tile(i)->GetElement()->m_key);
        return keys;
    }
    // A point of tile i, in tile coordinates, as a viewport point.
    QPoint At(int i, QPoint local) const
    {
        // visualItemRect is in viewport coordinates, so the result fits both mouseClick and
        // RightClick. Ask again after a removal or a move, since the tile at index i may then be
        // another one.
        return Strip()->visualItemRect(Strip()->item(i)).topLeft() + local;
    }
    // Returns the title of the menu that opened, or an empty string when none is visible. On the
    // way the strip records which tile was hit, and commands such as OnRemove act on that record.
    QString RightClick(QPoint viewportPoint)
    {
        // A menu left open by an earlier call would still be visible and could pass for the answer
        // to this click.
        if (QMenu* open = Strip()->LastShownMenu())
            open->close();
        QWidget* vp = Strip()->viewport();
        QContextMenuEvent e(QContextMenuEvent::Mouse, viewportPoint, vp->mapToGlobal(viewportPoint));
        // sendEvent delivers before it returns, so the menu can be looked up on the next line
        // without waiting.
        QApplication::sendEvent(vp, &e);
        QMenu* shown = Strip()->LastShownMenu();
        return shown && shown->isVisible() ? shown->title() : QString();
    }
    // Runs one update handler on a fresh record, so the state set for one command cannot leak into
    // the answer for the next.
    bool Enabled(void (DS_SLTListBox::*update)(GUT_CmdUI*))
    {
        GUT_CmdUI record;
        (Strip()->*update)(&record);
        return record.IsEnabled();
    }

    QObject owner;
    UI_Accelerators registry;
    DS_StaticLightTableControl control;
    // Declared last, so it would also be destroyed first if TearDown had not already released it.
    std::unique_ptr<CDopeSheetView> window;
};

// Eight cells hold only two different drawings, so the repeats within one selection are dropped as
// well as those of the second sending.
TEST_F(WindowLightTable, TheSameSelectionTwiceAddsEachDrawingOnceAndRestartsThePoll)
{
    ASSERT_TRUE(Strip()->isVisible());
    EXPECT_EQ(Strip()->objectName(), "SLTListBox");
    EXPECT_EQ(Strip()->GetAnimationSet(), project.get());
    EXPECT_FALSE(Strip()->GetTimer()->isActive());
    SelectCells(a, 0, 7);
    window->OnSendSelectionToSLT();
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(a, one), Key(a, two)}));
    // Named as the cells show them.
    EXPECT_EQ(Strip()->Tile(0)->GetElement()->m_name, UT_String("A-1"));
    EXPECT_EQ(Strip()->Tile(1)->GetElement()->m_name, UT_String("A-2"));
    ASSERT_TRUE(Strip()->GetTimer()->isActive());
    EXPECT_EQ(Strip()->GetTimer()->interval(), 5000);
    // The tiles are the strip's fixed 70 x 112 pictures in one row.
    EXPECT_EQ(Strip()->visualItemRect(Strip()->item(0)).width(), 70);
    EXPECT_GE(Strip()->visualItemRect(Strip()->item(0)).height(), 112);
    EXPECT_EQ(Strip()->visualItemRect(Strip()->item(1)).top(), Strip()->visualItemRect(Strip()->item(0)).top());
    // QRect::right() is left + width - 1: a 70 pixel tile starting at 0 has its right edge at 69,
    // and the next tile starts at 70 with no gap.
    EXPECT_EQ(Strip()->visualItemRect(Strip()->item(1)).left(), Strip()->visualItemRect(Strip()->item(0)).right() + 1);

    // The poll is a coarse timer: Qt may let it run up to 5 % late, so the
    // margins here leave room for that.
    QTest::qWait(1200);
    // About 3800 ms of the 5000 should be left after 1200 ms. A timer running 5 % late adds 250
    // ms, which gives 4050 and still passes.
    EXPECT_LT(Strip()->GetTimer()->remainingTime(), 4100);
    SelectCells(a, 0, 7);
    // True although no tile is added: the result says that the selection held drawings, not that
    // the strip grew.
    EXPECT_TRUE(Strip()->OnAddDopeSheetSelection());
    EXPECT_EQ(Strip()->count(), 2);
    // Without a restart at most about 4050 ms would be left, so 4500 separates a restarted timer
    // from one that kept running.
    EXPECT_GT(Strip()->GetTimer()->remainingTime(), 4500);

    // Queued drawings come in through the window, once.
    window->Add2Slt(Key(b, x));
    window->Add2Slt(Key(b, x));
    // The element has no drawing with this id, and the strip takes no tile for it.
    window->Add2Slt(Key(b, DopeSheetDrawingId(99)));
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(a, one), Key(a, two), Key(b, x)}));
    EXPECT_EQ(Strip()->Tile(2)->GetElement()->m_colour, Strip()->BaseColour());
}

TEST_F(WindowLightTable, EmptyCellsAddNothingAndStartNoPoll)
{
    // Frames 6 and 7 of this element hold no drawing.
    SelectCells(a, 6, 7);
    window->OnSendSelectionToSLT();
    EXPECT_EQ(Strip()->count(), 0);
    EXPECT_FALSE(Strip()->GetTimer()->isActive());
    // The direct call is used as well because it reports the result: false for a selection without
    // drawings.
    EXPECT_FALSE(Strip()->OnAddDopeSheetSelection());
    EXPECT_TRUE(control.GetElements().empty());
    // Drawings queued without a selection are not polled.
    window->Add2Slt(Key(a, one));
    EXPECT_EQ(Strip()->count(), 1);
    EXPECT_FALSE(Strip()->GetTimer()->isActive());
}

// The poll follows the number of tiles: it runs on while one is left and stops with the last,
// whether they go singly or all at once.
TEST_F(WindowLightTable, RemovingTheLastTileStopsThePollOneOfTwoKeepsIt)
{
    SelectCells(a, 0, 5);
    window->OnSendSelectionToSLT();
    ASSERT_EQ(Strip()->count(), 2);
    EXPECT_EQ(RightClick(At(0, QPoint(30, 60))), "sltElement");
    // OnRemove takes no argument. It removes the tile whose index the right click stored here.
    EXPECT_EQ(control.GetContextIndex(), 0);
    Strip()->OnRemove();
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(a, two)}));
    EXPECT_EQ(control.Find(Key(a, one)), nullptr);
    EXPECT_TRUE(Strip()->GetTimer()->isActive());
    // The remaining tile has moved up to index 0 and has to be right-clicked itself before the
    // next removal.
    EXPECT_EQ(RightClick(At(0, QPoint(30, 60))), "sltElement");
    Strip()->OnRemove();
    EXPECT_EQ(Strip()->count(), 0);
    EXPECT_TRUE(control.GetElements().empty());
    EXPECT_FALSE(Strip()->GetTimer()->isActive());

    // Filling the emptied strip again shows that a stopped poll can be started anew, and gives
    // OnRemoveAll a running one to stop.
    SelectCells(a, 0, 5);
    window->OnSendSelectionToSLT();
    ASSERT_TRUE(Strip()->GetTimer()->isActive());
    Strip()->OnRemoveAll();
    EXPECT_EQ(Strip()->count(), 0);
    EXPECT_TRUE(control.GetElements().empty());
    EXPECT_FALSE(Strip()->GetTimer()->isActive());
}

// The strip shrinks from four tiles to three, one and none, each time through a document
// notification or command and never through the strip's own remove commands.
TEST_F(WindowLightTable, DeletingASceneOrAnElementTakesItsTilesAway)
{
    SelectCells(a, 0, 5);
    window->OnSendSelectionToSLT();
    window->Add2Slt(Key(b, x));
    // The only tile from the other scene, which lets the removal of a scene be told apart from the
    // removal of an element.
    window->Add2Slt(Key(other, c, cc));
    ASSERT_EQ(Strip()->count(), 4);

    // The other scene goes: only its tile.
    project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRemoving, *other);
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(a, one), Key(a, two), Key(b, x)}));
    EXPECT_TRUE(Strip()->GetTimer()->isActive());

    // Element "A" goes: both of its tiles.
    DC_RemoveLevelCommand remove(project.get(), true, scene->GetDopeSheetId(), {a->GetLevelId()});
    // Execute hands back the undo command, which the test owns. It is never run, so the element
    // stays deleted for the following steps.
    std::unique_ptr<UT_Command> undo(remove.Execute());
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(b, x)}));
    // The control's entries go together with the tiles. One left behind would still be there to
    // draw without a tile to remove it by.
    EXPECT_EQ(control.GetElements().size(), 1u);
    EXPECT_TRUE(Strip()->GetTimer()->isActive());

    // The last tile's element goes: the poll stops.
    DC_RemoveLevelCommand removeB(project.get(), true, scene->GetDopeSheetId(), {b->GetLevelId()});
    std::unique_ptr<UT_Command> undoB(removeB.Execute());
    EXPECT_EQ(Strip()->count(), 0);
    EXPECT_FALSE(Strip()->GetTimer()->isActive());
}

TEST_F(WindowLightTable, ARenamedDrawingRenamesItsTileAClearedOneIsRenderedAgain)
{
    window->Add2Slt(Key(a, one));
    window->Add2Slt(Key(b, x));
    DC_RenameDrawingCommand rename(project.get(), true, scene->GetDopeSheetId(), a->GetLevelId(), one,
                                   UT_String("Ann"), AS_GlobalCellIteratorObservable, scene->GetDopeSheetId());
    std::unique_ptr<UT_Command> undoRename(rename.Execute());
    ASSERT_NE(undoRename, nullptr);
    EXPECT_EQ(Strip()->Tile(0)->GetElement()->m_name, a->GetDrawing(one)->GetName());
    // The command was given only "Ann". The tile shows the full cell name, with the element's name
    // in front.
    EXPECT_EQ(Strip()->Tile(0)->GetElement()->m_name, UT_String("A-Ann"));
    EXPECT_EQ(Strip()->Tile(1)->GetElement()->m_name, UT_String("B-x"));

    // Kept for its address. The picture is read once, before the clear; afterwards the pointer is
    // only compared, because the strip may have replaced the thumbnail.
    const CThumbnail* before = Strip()->Tile(0)->GetElement()->m_thumbnail;
    EXPECT_LE(ChannelGap(CentreOf(*before), qRgb(220, 30, 30)), 2);
    DC_ClearDrawingCommand clear(project.get(), true, Select(a, 0, 0), scene->GetDopeSheetId());
    std::unique_ptr<UT_Command> undoClear(clear.Execute());
    ASSERT_NE(undoClear, nullptr);
    CThumbnail* after = Strip()->Tile(0)->GetElement()->m_thumbnail;
    // The notification alone already makes a new thumbnail, but at that moment the drawing still
    // has its old content.
    EXPECT_NE(after, before);
    // The clear is told before it is made: the picture is made again once
    // the command is through.
    QTest::qWait(20);
    // Fetched again, since the second rendering may have replaced the thumbnail `after` pointed
    // to.
    after = Strip()->Tile(0)->GetElement()->m_thumbnail;
    // Cleared: the strip's base colour only.
    const QColor base = Strip()->palette().color(QPalette::Base);
    EXPECT_LE(ChannelGap(CentreOf(*after), base.rgb()), 2);
    EXPECT_EQ(Strip()->Tile(1)->GetElement()->m_thumbnail != nullptr, true);
}

// The clicks go to the second tile, so a hit test that forgot to subtract the tile's position
// would fail.
TEST_F(WindowLightTable, ClicksOnATileToggleVisibilityOrLayerOrNothing)
{
    window->Add2Slt(Key(a, one));
    window->Add2Slt(Key(b, x));
    DS_StaticLightTableElement* e = Strip()->Tile(1)->GetElement();
    struct Row {
        QPoint local;
        bool visible;
        unsigned layer;
    };
    // The rows build on each other, starting from visible and layer 0. (34,24) hides, (0,0) shows
    // again, (35,0) sets layer 1 and (69,24) returns it to 0; the last two do nothing. The corners
    // mark the zones: x 0 to 34 is visibility, x 35 to 69 is layer, both for y 0 to 24.
    const Row rows[] = {
        {QPoint(34, 24), false, 0}, {QPoint(0, 0), true, 0},   {QPoint(35, 0), true, 1},
        {QPoint(69, 24), true, 0},  {QPoint(50, 40), true, 0}, {QPoint(10, 25), true, 0},
    };
    for (const Row& row : rows) {
        QTest::mouseClick(Strip()->viewport(), Qt::LeftButton, Qt::NoModifier, At(1, row.local));
        EXPECT_EQ(e->m_visible, row.visible) << row.local.x() << "," << row.local.y();
        EXPECT_EQ(e->m_layer, row.layer) << row.local.x() << "," << row.local.y();
    }
    // The other tile, and the right button, change nothing.
    EXPECT_TRUE(Strip()->Tile(0)->GetElement()->m_visible);
    // The same point hid the tile in the first row with the left button.
    QTest::mouseClick(Strip()->viewport(), Qt::RightButton, Qt::NoModifier, At(1, QPoint(34, 24)));
    EXPECT_TRUE(e->m_visible);
    // The shared check-box rectangle is centred near (17, 12).
    ASSERT_NE(DS_SLTListBoxItem::VisibilityRect(), nullptr);
    // The visibility zone covers x 0 to 34 and y 0 to 24, so its middle is (17, 12). One pixel is
    // allowed for rounding.
    EXPECT_LE(std::abs(DS_SLTListBoxItem::VisibilityRect()->center().x() - 17), 1);
    EXPECT_LE(std::abs(DS_SLTListBoxItem::VisibilityRect()->center().y() - 12), 1);
}

TEST_F(WindowLightTable, MenusOnATileAndOnEmptySpace)
{
    ASSERT_NE(Strip()->GetStripMenu(), nullptr);
    ASSERT_NE(Strip()->GetTileMenu(), nullptr);
    // Every action of both menus is one of the strip's commands.
    for (QMenu* menu : {Strip()->GetStripMenu(), Strip()->GetTileMenu()})
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                EXPECT_FALSE(action->text().isEmpty());
    // With no tiles, commands for the whole strip and for one tile are both disabled.
    EXPECT_FALSE(Enabled(&DS_SLTListBox::OnUpdateRemoveAll));
    EXPECT_FALSE(Enabled(&DS_SLTListBox::OnUpdateShowHideElement));

    SelectCells(a, 0, 5);
    window->OnSendSelectionToSLT();
    window->Add2Slt(Key(b, x));
    // Three tiles are enough to enable everything. No tile has been right-clicked yet, and the
    // single-tile commands are enabled all the same.
    for (auto update : {&DS_SLTListBox::OnUpdateRemove, &DS_SLTListBox::OnUpdateRemoveAll,
                        &DS_SLTListBox::OnUpdateUnderLayAll, &DS_SLTListBox::OnUpdateOverLayAll,
                        &DS_SLTListBox::OnUpdateShowAll, &DS_SLTListBox::OnUpdateHideAll,
                        &DS_SLTListBox::OnUpdateShowHideElement, &DS_SLTListBox::OnUpdateHideAllOthers})
        EXPECT_TRUE(Enabled(update));

    // On empty space: the strip's menu; the element commands do nothing.
    EXPECT_EQ(RightClick(QPoint(Strip()->viewport()->width() - 5, 40)), "sltAll");
    // -1 stands for a click beside the tiles, and the three element commands below must leave the
    // strip alone while it is set.
    EXPECT_EQ(control.GetContextIndex(), -1);
    Strip()->OnShowHideElement();
    Strip()->OnHideAllOthers();
    Strip()->OnRemove();
    EXPECT_EQ(Strip()->count(), 3);
    for (const auto& [key, e] : control.GetElements())
        EXPECT_TRUE(e->m_visible);

    // On the second tile: its menu, whose commands act on that tile.
    EXPECT_EQ(RightClick(At(1, QPoint(30, 60))), "sltElement");
    EXPECT_EQ(control.GetContextIndex(), 1);
    Strip()->OnHideAllOthers();
    EXPECT_TRUE(control.Find(Key(a, two))->m_visible);
    EXPECT_FALSE(control.Find(Key(a, one))->m_visible);
    EXPECT_FALSE(control.Find(Key(b, x))->m_visible);
    // Toggles the one tile still shown. Now all three are hidden, so "Show All" below has
    // something to change on each.
    Strip()->OnShowHideElement();
    EXPECT_FALSE(control.Find(Key(a, two))->m_visible);

    // The menus' actions reach the strip through the command router.
    QAction* showAll = nullptr;
    QAction* overlayAll = nullptr;
    for (QAction* action : Strip()->GetTileMenu()->actions()) {
        // text() returns a copy, so removing the mnemonic marks for the comparison leaves the
        // action's own label as it is.
        if (action->text().remove('&') == "Show All")
            showAll = action;
        if (action->text().remove('&') == "Overlay All")
            overlayAll = action;
    }
    ASSERT_NE(showAll, nullptr);
    ASSERT_NE(overlayAll, nullptr);
    // Triggered from the tile's menu, yet these two act on every entry, not just on the tile last
    // right-clicked.
    showAll->trigger();
    overlayAll->trigger();
    for (const auto& [key, e] : control.GetElements()) {
        EXPECT_TRUE(e->m_visible);
        EXPECT_EQ(e->m_layer, DS_StaticLightTableElement::kOverlay);
    }
    // Called directly, and starting from all shown and all overlay, so both commands have to
    // change every entry.
    Strip()->OnUnderLayAll();
    Strip()->OnHideAll();
    for (const auto& [key, e] : control.GetElements()) {
        EXPECT_FALSE(e->m_visible);
        EXPECT_EQ(e->m_layer, DS_StaticLightTableElement::kUnderlay);
    }
}

// Two orders are kept apart: tiles stand in the order they were added or moved to, while the
// control's entries stay sorted by key.
TEST_F(WindowLightTable, ReorderedTilesKeepTheDrawingOrderInTheView)
{
    window->Add2Slt(Key(b, x));
    window->Add2Slt(Key(a, two));
    window->Add2Slt(Key(a, one));
    const std::vector<AS_DrawingKey> drawOrder = {Key(a, one), Key(a, two), Key(b, x)};
    const auto keyOrder = [&] {
        std::vector<AS_DrawingKey> keys;
        for (const auto& [key, e] : control.GetElements())
            keys.push_back(key);
        return keys;
    };
    EXPECT_EQ(keyOrder(), drawOrder);
    // The list asks to move the first tile to the end.
    emit Strip()->ItemMoved(0, 3);
    // The target counts positions before the tile is taken out. With three tiles, 3 means behind
    // the last one, and the moved tile ends up at index 2.
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(a, two), Key(a, one), Key(b, x)}));
    emit Strip()->ItemMoved(2, 0);
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(b, x), Key(a, two), Key(a, one)}));
    // Moving tiles about must not change which drawing is painted over which.
    EXPECT_EQ(keyOrder(), drawOrder);
}

// OnTimer is called directly instead of waiting 5 seconds. An unchanged thumbnail address means
// nothing was rendered.
TEST_F(WindowLightTable, ThePollRendersAChangedDrawingAgain)
{
    SelectCells(a, 0, 2);
    window->OnSendSelectionToSLT();
    const CThumbnail* before = Strip()->Tile(0)->GetElement()->m_thumbnail;
    Strip()->OnTimer();
    EXPECT_EQ(Strip()->Tile(0)->GetElement()->m_thumbnail, before);
    // The square is added straight to the art and not through a document command, so the next poll
    // has to find the change itself.
    rt::AddPaintedSquare(*ArtOf(a, one), 15, blue, ops);
    Strip()->OnTimer();
    EXPECT_NE(Strip()->Tile(0)->GetElement()->m_thumbnail, before);
    EXPECT_LE(ChannelGap(CentreOf(*Strip()->Tile(0)->GetElement()->m_thumbnail), qRgb(30, 40, 210)), 2);
    // A colour-editor notification renders every loaded drawing again.
    const CThumbnail* polled = Strip()->Tile(0)->GetElement()->m_thumbnail;
    CM_ColorUpdateData data{CM_ColorId_t(0), red->GetColorId(), CM_StyleId()};
    CM_GlobalColorEditorObservable.UpdateAllObserver(nullptr, data);
    // OnTimer was not called in between, so the new picture comes from the notification itself.
    EXPECT_NE(Strip()->Tile(0)->GetElement()->m_thumbnail, polled);
}

// Runs an xdotool command line without waiting for it.
void Xdotool(const QStringList& args) { QProcess::startDetached("xdotool", args); }

// A separate xdotool process moves the pointer, because the drag call blocks the test's own thread
// until the button is released.
TEST_F(WindowLightTable, ADragOfCellsFromTheSheetOntoTheStripAddsTheSelection)
{
    SelectCells(a, 0, 5);
    // Brings the selection into the grid, which the assertion below confirms. A press on an
    // unselected cell would not drag this selection.
    Impl()->UpdateSelection(false);
    DS_DopeSheetGrid* grid = Impl()->GetGrid();
    ASSERT_TRUE(grid->isSelected(1, Column(a)));
    // The press lands on a selected cell of the sheet; the drag runs
    // through the sheet's drag source while the pointer travels to the strip.
    const QPoint from = grid->viewport()->mapToGlobal(grid->frameCellGeometry(1, Column(a)).center() -
                                                      grid->contentsOffset());
    const QPoint to = Strip()->viewport()->mapToGlobal(QPoint(Strip()->viewport()->width() / 2, 50));
    // Records which route ran the drag. `taken` is filled only by the test's own call, so it is
    // checked only when this is true.
    bool ran = false;
    DD_DropMode taken;
    const auto runDrag = [&] {
        // The sheet's own drag start (the grid's report of the move) may be
        // running the drag already, or have run it: one drag only.
        if (ran || Strip()->DropCount() > 0 || Impl()->IsDoDrag())
            return;
        ran = true;
        DD_CellItrDragAdapter payload(AS_GlobalCellIteratorObservable, DD_DragMode());
        DD_DragSource source;
        source.SetNativeDragSource(new DD_QtDragSource(source, window.get()));
        // Copy, move and link are all offered, which leaves the choice to the strip. The check at
        // the end expects link.
        DD_DropMode offered = DD_DropMode::GetClipBoardDefault();
        offered.SetCopy(true);
        offered.SetMove(true);
        offered.SetLink(true);
        Impl()->SetInDragAndDrop(true);
        // Blocks until the drop or a cancel, so the payload and the source may live on the stack.
        // The flag around it marks the sheet as dragging for just that time.
        taken = source.DoDragAndDrop(offered, payload);
        Impl()->SetInDragAndDrop(false);
    };
    Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    // xdotool was started without waiting for it. Pressing before the pointer has arrived would
    // put the button down somewhere else.
    VZ_WAIT_TRUE(QCursor::pos() == from);
    Xdotool({"mousedown", "1"});
    // Gives the press time to reach the grid before the first move.
    QTest::qWait(200);
    QString script;
    for (int step = 1; step <= 8; ++step) {
        // Eight equal steps, the last landing exactly on the target: over 400 pixels each step is
        // 50. Multiplying before dividing keeps rounding errors from adding up.
        const QPoint p = from + (to - from) * step / 8;
        script += QString("mousemove %1 %2 sleep 0.08 ").arg(p.x()).arg(p.y());
    }
    // Two more pixels give the strip a further move while the pointer is already over it, then 0.3
    // s pass before the release.
    script += QString("mousemove %1 %2 sleep 0.3 mouseup 1").arg(to.x() + 2).arg(to.y());
    // Runs from the event loop that the wait below turns. The script has to start before runDrag,
    // which does not return until the pointer has been moved and released.
    QTimer::singleShot(0, [&] {
        QProcess::startDetached("xdotool", script.split(' ', Qt::SkipEmptyParts));
        runDrag();
    });
    // Both conditions are needed: the drop is counted while the drag call may still be unwinding,
    // and the checks should see its result.
    VZ_WAIT_TRUE_T(Strip()->DropCount() > 0 && !Impl()->IsDoDrag(), 20000);
    QTest::qWait(100);
    // Same tiles and same running poll as when the selection is sent by command.
    EXPECT_EQ(Tiles(), (std::vector<AS_DrawingKey>{Key(a, one), Key(a, two)}));
    EXPECT_TRUE(Strip()->GetTimer()->isActive());
    if (ran)
        EXPECT_TRUE(taken.IsLink());
    // Nothing changed in the sheet.
    EXPECT_EQ(a->GetCellDrawingId(0), one);
    // A move was on offer too, yet the cells at frames 0 and 3 still hold their drawings.
    EXPECT_EQ(a->GetCellDrawingId(3), two);
}

} // namespace
