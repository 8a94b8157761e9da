// The layers side in a real window over a project in memory: clicks with
// modifiers driven with QTest, the header's regions, icons, tool tips and
// scene menu.

#include "timeline/edits/EditFixture.h"
#include "support/WaitFor.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_LayersView.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_Menu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using Move = std::tuple<int, bool, bool>;

// The real binding; records what the rows ask of it, and can refuse moves.
class ProbeBinding : public EditBinding {
public:
    // Mutable because the binding asks through a const method, and that query has to be logged
    // too.
    mutable std::vector<Move> tests;
    std::vector<Move> moves;
    // Left empty, the real binding judges each move; a test that sets it takes over the verdict.
    std::function<bool(int, bool, bool)> accept;
    std::vector<int> shown;
    bool deletable = true;
    int deletes = 0;
    // False: moves are only recorded.
    bool perform = true;

    bool TestMoveSelectionOnLayer(int row, bool onto, bool below) const override
    {
        tests.emplace_back(row, onto, below);
        return accept ? accept(row, onto, below) : EditBinding::TestMoveSelectionOnLayer(row, onto, below);
    }
    void MoveSelectionOnLayer(int row, bool onto, bool below) override
    {
        moves.emplace_back(row, onto, below);
        if (perform)
            EditBinding::MoveSelectionOnLayer(row, onto, below);
    }
    // Replaces the binding's own handling, so a visibility click leaves nothing but the row number
    // here.
    void UpdateLayerShowState(int row) override { shown.push_back(row); }
    bool IsSelectionCanBeDeleted() const override { return deletable; }
    // Counts the request and leaves the scene alone, so one test can try several drops on the same
    // selection.
    void DeleteSelection() override { ++deletes; }
};

// Connects the probe to the fixture's project. The destructor body runs before the binding member
// and the base class are destroyed, so the binding lets go of the project while both still exist.
struct ProbeFixture : SceneFixture {
    ProbeBinding binding;
    ProbeFixture() { binding.ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, nullptr); }
    ~ProbeFixture() { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }
};

// Works on a copy because the walk keeps its position inside the selection object. A row of -1
// ends it, so an empty selection gives an empty vector. Sorting makes comparisons independent of
// the order in which rows were selected.
std::vector<int> Rows(const TL_Selection& selection)
{
    TL_Selection s = selection;
    std::vector<int> rows;
    for (int r = s.GetFirstLayer(); r != -1; r = s.GetNextLayer())
        rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Puts a layers view over the probe binding inside a shown top-level widget. Input goes to the
// inner Qt widget, in coordinates that include the header, and results are read back from the
// binding, its layers and the view.
class WindowLayersView : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<ProbeFixture>();
        // The rows are built before the view gets the list, so it starts with a complete set of
        // layers.
        list().MarkForUpdate(true);
        list().Update(true);
        top = std::make_unique<QWidget>();
        top->setGeometry(80, 80, 420, 300);
        view = std::make_unique<TL_LayersView>();
        impl = new TL_BasicWindowQT;
        view->SetImplementation(impl);
        // The Qt window has to be created before it can be fetched and sized; its 400 by 280
        // pixels are what the x and y positions in the tests rely on.
        impl->CreateQTWindow(top.get(), 0);
        widget = impl->GetQTWindow();
        widget->setGeometry(0, 0, 400, 280);
        view->SetLayerList(&list());
        view->OnSizeChanged();
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        QTest::qWait(30);
    }
    void TearDown() override
    {
        // The layers go first: their rename fields live in the view's widget.
        view->SetLayerList(nullptr);
        fixture.reset();
        view.reset();
        top.reset();
    }

    ProbeBinding& list() { return fixture->binding; }
    // Window y of the middle of a row.
    int RowY(int row, int within = 9) const { return TL_LayersView::kHeaderHeight + 19 * row + within; }
    // Sets the selection directly on the binding, without a click, so a test starts from a known
    // state. Listeners are told in a separate step after the selection is in place.
    void Select(const std::vector<int>& rows)
    {
        TL_Selection s;
        for (int r : rows)
            s.AddLayer(r);
        list().SetSelection(s);
        list().NotifySelectionListeners();
    }
    std::vector<int> Selected() { return Rows(list().GetSelection()); }
    // Press and release are separate helpers because several tests check the selection or the
    // capture while the button is still down.
    void Press(int x, int y, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(widget, Qt::LeftButton, mods, QPoint(x, y));
    }
    void Release(int x, int y, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(widget, Qt::LeftButton, mods, QPoint(x, y));
    }
    // Sends the move straight to the widget, so it is handled before the call returns and does not
    // depend on where the real pointer is. As a move is caused by no button, the button is
    // NoButton, while the held buttons always include the left one, even if the test pressed
    // nothing.
    void MoveTo(int x, int y, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::LeftButton, mods);
        QApplication::sendEvent(widget, &e);
    }

    std::unique_ptr<ProbeFixture> fixture;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<TL_LayersView> view;
    TL_BasicWindowQT* impl = nullptr;
    QWidget* widget = nullptr;
};

} // namespace

TEST_F(WindowLayersView, RowsStackNineteenPixelsAndFollowTheList)
{
    const int n = list().GetNumberOfLayers();
    ASSERT_GE(n, 6);
    // Heights and row positions here leave out the header; RowY adds it when a window coordinate
    // is needed.
    EXPECT_EQ(view->GetLayersControl().GetMinimalHeight(), 19 * n);
    for (int r = 0; r < n; ++r) {
        EXPECT_EQ(list().GetLayer(r)->GetPositionY(), 19 * r);
        EXPECT_EQ(list().GetLayer(r)->GetWidth(), view->GetLayersControl().GetWidth());
    }
    // All rows fit: the scroll stays at the top after a resize.
    view->SetYScrollPosition(19, false);
    view->OnSizeChanged();
    EXPECT_EQ(view->GetYScrollPosition(), 0);
}

TEST_F(WindowLayersView, APlainClickOnAMultipleSelectionKeepsItUntilRelease)
{
    Select({1, 2, 3});
    Press(150, RowY(2));
    // The press must not narrow the selection yet, since it may be the start of a drag of all the
    // selected rows. Without a drag, the release reduces {1, 2, 3} to the clicked row 2.
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    Release(150, RowY(2));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    // An unselected row is selected at the press.
    Press(150, RowY(4));
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    Release(150, RowY(4));
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(WindowLayersView, ShiftSelectsARangeFromTheFirstSelectedRow)
{
    struct Case {
        std::vector<int> before;
        int row;
        std::vector<int> after;
    };
    // The range runs in either direction between the clicked row and the lowest selected one: with
    // {4}, a click on 1 gives 1 to 4. With {3, 5}, a click on 5 starts from 3 and fills in row 4.
    // With nothing selected, the clicked row stands alone.
    const Case cases[] = {
        {{}, 2, {2}},
        {{1}, 4, {1, 2, 3, 4}},
        {{4}, 1, {1, 2, 3, 4}},
        {{3, 5}, 5, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        Select(c.before);
        Press(150, RowY(c.row), Qt::ShiftModifier);
        Release(150, RowY(c.row), Qt::ShiftModifier);
        EXPECT_EQ(Selected(), c.after) << "row " << c.row;
    }
}

TEST_F(WindowLayersView, OptionSelectsTheRowWithItsChildren)
{
    Select({});
    // Row 0 is the peg with two children.
    ASSERT_EQ(list().GetLayer(0)->GetDepth(), 1);
    ASSERT_EQ(list().GetLayer(1)->GetDepth(), 2);
    Press(150, RowY(0), Qt::AltModifier);
    Release(150, RowY(0), Qt::AltModifier);
    // Both deeper rows come along with row 0, and row 3 stays out.
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
}

TEST_F(WindowLayersView, AClickBelowTheRowsClearsTheSelectionAndCapturesNothing)
{
    Select({1, 2});
    // Four pixels into the place where one more row would be. The check that follows makes sure
    // this point still lies inside the widget, with 20 pixels to spare.
    const int below = RowY(list().GetNumberOfLayers(), 4);
    ASSERT_LT(below, widget->height() - 20);
    Press(150, below);
    EXPECT_EQ(impl->GetCaptureControl(), nullptr);
    Release(150, below);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(WindowLayersView, TheVisibilityToggleChangesOnlyVisibility)
{
    // A different row from the one clicked, so a click that also selected row 4 would show up in
    // the last check.
    Select({2});
    TL_Layer* layer = list().GetLayer(4);
    const bool shown = layer->IsShown();
    // The toggle sits at the row's left end.
    Press(12, RowY(4));
    Release(12, RowY(4));
    EXPECT_NE(layer->IsShown(), shown);
    // Exactly one notice, for the clicked row: the press and release together toggle once.
    EXPECT_EQ(list().shown, (std::vector<int>{4}));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
}

// A delete needs three things at once: the control holds the capture, the drop action is 1, and
// the binding says the selection can be deleted. Each of the first three calls lacks one of them,
// and the last call has them all.
TEST_F(WindowLayersView, DroppingOutsideEveryWindowDeletesTheSelectionOnlyWhenCaptured)
{
    TL_LayersControl& control = view->GetLayersControl();
    Select({3});
    control.OnExternalDrop(1);
    EXPECT_EQ(list().deletes, 0); // no capture
    Press(150, RowY(3));
    ASSERT_EQ(impl->GetCaptureControl(), &control);
    control.OnExternalDrop(2); // another window took a copy
    EXPECT_EQ(list().deletes, 0);
    // The capture from the press is still held, so deletability is the one condition that differs
    // from the final call.
    list().deletable = false;
    control.OnExternalDrop(1);
    EXPECT_EQ(list().deletes, 0);
    list().deletable = true;
    control.OnExternalDrop(1);
    EXPECT_EQ(list().deletes, 1);
    Release(150, RowY(3));
}

TEST_F(WindowLayersView, HeaderRegionsAndToolTipsFollowTheIcons)
{
    using V = TL_LayersView;
    const std::pair<V::Region, const char*> table[] = {
        {V::kShowHideAll, "Show/Hide All"},     {V::kSolo, "Solo Mode"},
        {V::kAddElement, "Add new Elements"},   {V::kDeleteElement, "Delete Element"},
        {V::kAddDrawingElement, "Add Drawing Element"}, {V::kAddPegElement, "Add Peg Element"},
        {V::kAddParentPeg, "Add Parent Peg Element"},   {V::kSceneMenu, "Scene List"},
        {V::kContextMenu, "Show Contextual Menu"},
    };
    int previousRight = 0;
    for (const auto& [region, tip] : table) {
        const int x = view->GetIconX(region);
        // One pixel inside the icon's left edge must map back to the same region, which ties the
        // drawn position to the clickable one.
        EXPECT_EQ(view->GetRegionAt(x + 1), region) << tip;
        EXPECT_STREQ(V::GetToolTip(region), tip);
        // The two menu icons are left out of the left-to-right comparison.
        if (region != V::kSceneMenu && region != V::kContextMenu) {
            EXPECT_GT(x, previousRight - 1) << tip; // left to right, no overlap
            previousRight = x;
        }
    }
    EXPECT_EQ(view->GetIconX(V::kShowHideAll), 10);
    // In a 400-pixel widget, x = 398 still belongs to the context menu and x = 399 to nothing.
    EXPECT_EQ(view->GetRegionAt(widget->width() - 2), V::kContextMenu);
    EXPECT_EQ(view->GetRegionAt(widget->width() - 1), V::kNoRegion);
    // Between the groups: no button.
    EXPECT_EQ(view->GetRegionAt(widget->width() / 2 + 60), V::kNoRegion);
    // One pixel left of the first icon, which starts at 10.
    EXPECT_EQ(view->GetRegionAt(9), V::kNoRegion);
}

TEST_F(WindowLayersView, TheEyeFollowsThePointerAcrossTheHeaderEdge)
{
    EXPECT_EQ(view->GetIconImage(TL_LayersView::kShowHideAll), TL_LayersView::kEye);
    // A point inside the header changes the eye image; moving down to a row changes it back.
    MoveTo(200, 5);
    EXPECT_FALSE(view->IsPointerBelowHeader());
    EXPECT_EQ(view->GetIconImage(TL_LayersView::kShowHideAll), TL_LayersView::kEyeRight);
    MoveTo(200, RowY(1));
    EXPECT_TRUE(view->IsPointerBelowHeader());
    EXPECT_EQ(view->GetIconImage(TL_LayersView::kShowHideAll), TL_LayersView::kEye);
}

TEST_F(WindowLayersView, SoloNeedsASelectionToTurnOnButAlwaysTurnsOff)
{
    const int x = view->GetIconX(TL_LayersView::kSolo) + 2;
    Select({});
    // With no selection and solo off, the icon is shown disabled and the click below has no
    // effect.
    EXPECT_EQ(view->GetIconImage(TL_LayersView::kSolo), TL_LayersView::kSoloDisabled);
    Press(x, 10);
    Release(x, 10);
    EXPECT_FALSE(list().IsInSoloMode());
    Select({3});
    EXPECT_EQ(view->GetIconImage(TL_LayersView::kSolo), TL_LayersView::kSoloOff);
    Press(x, 10);
    Release(x, 10);
    EXPECT_TRUE(list().IsInSoloMode());
    EXPECT_EQ(view->GetIconImage(TL_LayersView::kSolo), TL_LayersView::kSoloOn);
    // Emptying the selection while solo is on must not lock the user in: the same click that was
    // refused before now turns it off.
    Select({});
    Press(x, 10);
    Release(x, 10);
    EXPECT_FALSE(list().IsInSoloMode());
}

TEST_F(WindowLayersView, AnEmptyHeaderClickClearsTheSelectionAndPegButtonsReachTheList)
{
    Select({1, 3});
    const int x = widget->width() / 2 + 60;
    ASSERT_EQ(view->GetRegionAt(x), TL_LayersView::kNoRegion);
    Press(x, 10);
    Release(x, 10);
    EXPECT_TRUE(Selected().empty());
    // The layer's own flag has to follow the binding's selection, not just the selection object.
    EXPECT_FALSE(list().GetLayer(1)->IsSelected());

    // The button goes through the real binding, so its effect is measured as one more element in
    // the scene's order, here with nothing selected.
    const int before = fixture->Order()->GetSize();
    const int px = view->GetIconX(TL_LayersView::kAddPegElement) + 2;
    Press(px, 10);
    Release(px, 10);
    EXPECT_EQ(fixture->Order()->GetSize(), before + 1);
}

TEST_F(WindowLayersView, TheSceneMenuMarksTheCurrentSceneAndSwitchesOrCloses)
{
    std::vector<std::pair<QString, bool>> seen;
    // Starts at -1 to tell a callback that never saw a menu from a menu with no items.
    int itemsWhileOpen = -1;
    // Must be armed before the click: the menu is open only during the click, and nothing
    // afterwards waits for the timer. The flag is captured by value because the parameter is gone
    // when the timer fires.
    auto inspect = [&](bool pickFirst) {
        QTimer::singleShot(150, [&, pickFirst] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Read while the menu is open, as the items no longer exist after it closes.
            itemsWhileOpen = view->GetNumberOfSceneItems();
            seen.clear();
            for (QAction* a : menu->actions())
                seen.emplace_back(a->text(), a->isChecked());
            if (pickFirst)
                menu->actions().front()->trigger();
            // Needed in both cases, since triggering an action from code does not close the menu.
            menu->close();
        });
    };
    const int x = view->GetIconX(TL_LayersView::kSceneMenu) + 2;
    inspect(false);
    Press(x, 10);
    Release(x, 10);
    // Fatal, because the checks below index both entries; if no popup was found the list is still
    // empty.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(itemsWhileOpen, 2);
    EXPECT_EQ(seen[0], std::make_pair(QString("First"), false));
    EXPECT_EQ(seen[1], std::make_pair(QString("Timed"), true));
    EXPECT_EQ(view->GetNumberOfSceneItems(), 0); // deleted when it closed
    // Closing the menu without a choice leaves scene 1 current; the second round picks the first
    // entry and moves to scene 0.
    EXPECT_EQ(list().GetCurrentScene(), 1);
    inspect(true);
    Press(x, 10);
    Release(x, 10);
    EXPECT_EQ(list().GetCurrentScene(), 0);
    EXPECT_EQ(view->GetNumberOfSceneItems(), 0);
}
