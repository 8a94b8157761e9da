// The tracks control over the document binding of a real scene: clicks
// select cells or layers and move the document's current frame, Alt and the
// old-selection preference swap the two, Shift and Command build layer
// selections, presses near a bar's end stretch it (one undo step, dropped
// with the press's modifiers), clicks below the rows clear the selection and
// the red current-frame line is drawn at its cell.

#include "timeline/edits/EditFixture.h"

#include "core/settings/PR_Preferences.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/views/TL_TracksControl.h"

#include "document/payloads/DD_DropMode.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QImage>
#include <QPainter>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Drives a TL_TracksControl through direct mouse calls at pixel positions and reads the outcome
// from the binding, the global cell iterator and the layers' ghosts. TracksFixture joins the
// control to the binding, and its Click hands the capture returned by the press on to the release.
// The cursor and drag tests also attach a DragWindow, whose DragImpl records what the control asks
// for, and detach it before the window is destroyed. The document's frame and the selection
// preference are global state, shared beyond a single control.
const PL_Keyboard::Flags kPlain(0);
const PL_Keyboard::Flags kAlt(int(Qt::AltModifier));
const PL_Keyboard::Flags kShift(int(Qt::ShiftModifier));
const PL_Keyboard::Flags kCmd(int(Qt::ControlModifier));
const PL_Keyboard::Flags kAltShift(int(Qt::AltModifier | Qt::ShiftModifier));
const PL_Keyboard::Flags kAltCmd(int(Qt::AltModifier | Qt::ControlModifier));
constexpr int kCw = 8;
constexpr int kH = 19;

// Holds the global preference for the life of the object. The destructor writes false whatever the
// value was before, also when an assertion leaves the scope early.
struct OldSelection {
    explicit OldSelection(bool on) { PR_Preferences::GetInstance()->m_oldTimelineSelection = on; }
    ~OldSelection() { PR_Preferences::GetInstance()->m_oldTimelineSelection = false; }
};

struct TracksFixture : EditFixture {
    // Destroyed before the inherited binding it points to, because derived members go first.
    TL_TracksControl control{nullptr, kCw};

    TracksFixture()
    {
        // The rows must be there before the height is taken from them: GetMinimalHeight is the row
        // count times kH.
        Rebuild();
        control.SetLayerList(&binding);
        control.SetCellWidth(kCw);
        control.SetSize(100 * kCw, control.GetMinimalHeight());
    }
    int Row(const char* name)
    {
        for (int r = 0; r < binding.GetNumberOfLayers(); ++r)
            if (binding.GetLayer(r)->GetName().ToQString() == name)
                return r;
        // Records the failure without stopping the test, which goes on with row 0.
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // Press and release at a cell of a row.
    TL_VisualControl* Click(int row, int cell, PL_Keyboard::Flags flags)
    {
        // Three pixels into the cell is just beyond the two-pixel reach of a bar's end at the
        // cell's left edge, so a click selects and does not stretch. Cell 5 of row 1 gives x = 43,
        // y = 24.
        const int x = cell * kCw + 3, y = row * kH + 5;
        TL_VisualControl* capture = control.OnLeftButtonDown(x, y, flags);
        control.OnLeftButtonUp(x, y, flags, capture);
        return capture;
    }
    std::vector<int> Rows()
    {
        TL_Selection s = binding.GetSelection();
        std::vector<int> rows;
        for (int r = s.GetFirstLayer(); r != -1; r = s.GetNextLayer())
            rows.push_back(r);
        // Sorted so that the expected lists do not depend on the order in which the selection
        // walks its layers.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    TL_CellsSelection Cells(int row)
    {
        TL_Selection s = binding.GetSelection();
        return s.GotoLayer(row) ? s.GetCells() : TL_CellsSelection(-1, -1);
    }
    // Read from the global iterator and not from the control, so a match shows that the click
    // reached the document.
    int DocumentFrame() const { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }
};

// The window's side of a drag, recorded: cursors, the drag started, the
// feedback asked for.
struct DragImpl : TL_BasicWindowImplementation {
    int cursors = 0;
    // The last drag actions reported, with -1 for no report yet. Tests write -1 back to tell a
    // fresh report from an old one.
    int support = -1;
    std::unique_ptr<TL_DragObject> drag;
    DD_DropMode mode;
    int GetWidth() const override { return 800; }
    int GetHeight() const override { return 400; }
    void SetRectangleMask(const UT_Rect&) override {}
    UT_Rect GetRectangleMask() const override { return {}; }
    void StartTimer() override {}
    void StopTimer() override {}
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined) override
    {
        return nullptr;
    }
    TL_VisualControlImplementation* CreateScrollBarImplementation() override { return nullptr; }
    TL_VisualControlImplementation* CreateButtonImplementation() override { return nullptr; }
    void Invalidate(const UT_Rect&) override {}
    void Update() override {}
    void ChangeCursor(Cursor) override { ++cursors; }
    TL_VisualControl* GetCaptureControl() override { return nullptr; }
    void StartMouseCapture() override {}
    // Takes ownership of the drag object; GetDragObject hands out the same one, so later moves
    // find the drag that was started.
    void StartDrag(TL_DragObject* d) override { drag.reset(d); }
    void SetDragObjectTypes(TL_DragObjectTypes&) override {}
    void SetDragSupport(unsigned long actions) override { support = static_cast<int>(actions); }
    TL_DragObject* GetDragObject() override { return drag.get(); }
    DD_DropMode& GetDropMode() override { return mode; }
    void AddDragExcludeWindow(TL_BasicWindow*) override {}
    bool ShowIntegerInputDialog(const UT_String&, const UT_String&, int, int, int&) override { return false; }
    void ShowToolTip(const UT_String*) override {}
    void ShowContextualMenu(int, int) override {}
};

struct DragWindow : TL_BasicWindow {
    void OnExternalDrop(unsigned long) override {}
};

} // namespace

TEST(TimelineTracksControl, APlainClickSelectsTheCellAndMovesTheDocumentsFrame)
{
    TracksFixture f;
    const int a = f.Row("A");
    f.Click(a, 5, kPlain);
    EXPECT_EQ(f.Rows(), std::vector<int>{a});
    EXPECT_EQ(f.Cells(a).GetStartCell(), 5);
    EXPECT_EQ(f.Cells(a).GetNumberOfCells(), 1);
    EXPECT_EQ(f.DocumentFrame(), 5);
    EXPECT_TRUE(f.binding.GetLayer(a)->IsSelected());

    // A drag from there spans a rectangle of cells over two rows.
    const int b = f.Row("B");
    // x = 17 lies in cell 2 and the move to x = 49 in cell 6, so the rectangle takes cells 2 to 6,
    // five in all, on both rows.
    TL_VisualControl* capture = f.control.OnLeftButtonDown(2 * kCw + 1, a * kH + 3, kPlain);
    ASSERT_EQ(capture, &f.control);
    EXPECT_TRUE(f.control.IsCellSelecting());
    f.control.OnMouseMove(6 * kCw + 1, b * kH + 3, kPlain, capture);
    f.control.OnLeftButtonUp(6 * kCw + 1, b * kH + 3, kPlain, capture);
    EXPECT_FALSE(f.control.IsCellSelecting());
    EXPECT_EQ(f.Rows(), (std::vector<int>{a, b}));
    EXPECT_EQ(f.Cells(b).GetStartCell(), 2);
    EXPECT_EQ(f.Cells(b).GetNumberOfCells(), 5);
    // The frame follows the column of the press, not cell 6 where the button was released.
    EXPECT_EQ(f.DocumentFrame(), 2);
}

TEST(TimelineTracksControl, AltAndTheOldSelectionPreferenceSwapCellsForLayers)
{
    // Cells are expected when the preference and Alt are both off or both on; one of them alone
    // gives the whole layer. The frame moves in all four cases.
    struct Case {
        bool old;
        PL_Keyboard::Flags flags;
        bool cells;
    } cases[] = {{false, kPlain, true}, {false, kAlt, false}, {true, kPlain, false}, {true, kAlt, true}};
    for (const Case& c : cases) {
        TracksFixture f;
        OldSelection pref(c.old);
        const int a = f.Row("A");
        f.Click(a, 3, c.flags);
        EXPECT_EQ(f.Rows(), std::vector<int>{a}) << c.old;
        EXPECT_EQ(f.Cells(a).IsCell(), c.cells) << c.old << " " << c.flags.bits();
        EXPECT_EQ(f.DocumentFrame(), 3) << c.old;
    }
}

TEST(TimelineTracksControl, ShiftRangesAndCommandAddsAndRemovesLayers)
{
    TracksFixture f;
    ASSERT_GE(f.binding.GetNumberOfLayers(), 5);
    f.Click(1, 2, kAlt);
    // Row 1 is the first selected layer, so the range runs from 1 to 3.
    f.Click(3, 2, kAltShift);
    EXPECT_EQ(f.Rows(), (std::vector<int>{1, 2, 3}));
    f.Click(0, 2, kAltShift); // upward from the first selected layer
    // Rows 2 and 3 drop out: Shift replaces the selection with the range between row 1 and the
    // click, it does not add to it.
    EXPECT_EQ(f.Rows(), (std::vector<int>{0, 1}));
    // Now row 0 is the first selected layer, so rows 0 to 3 are selected before row 2 is taken
    // out.
    f.Click(3, 2, kAltShift);
    f.Click(2, 2, kCmd); // a selected row leaves at the release
    EXPECT_EQ(f.Rows(), (std::vector<int>{0, 1, 3}));
    f.Click(4, 2, kAltCmd); // an unselected row joins at the press
    EXPECT_EQ(f.Rows(), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_TRUE(f.binding.GetLayer(4)->IsSelected());
    EXPECT_FALSE(f.binding.GetLayer(2)->IsSelected());

    f.Click(4, 2, kAlt);
    f.Click(4, 2, kCmd); // never the last one
    EXPECT_EQ(f.Rows(), std::vector<int>{4});
}

TEST(TimelineTracksControl, AClickBelowTheRowsClearsTheSelection)
{
    TracksFixture f;
    f.Click(f.Row("A"), 3, kAlt);
    ASSERT_FALSE(f.Rows().empty());
    const int below = f.binding.GetNumberOfLayers() * kH + 4;
    EXPECT_EQ(f.control.OnLeftButtonDown(20, below, kPlain), nullptr);
    EXPECT_TRUE(f.Rows().empty());

    // Selects again, so that the right button has something to clear.
    f.Click(f.Row("A"), 3, kAlt);
    f.control.OnRightButtonDown(20, below, kPlain);
    EXPECT_TRUE(f.Rows().empty());
    f.control.OnRightButtonDown(20, f.Row("B") * kH + 2, kPlain); // an unselected row: only it
    EXPECT_EQ(f.Rows(), std::vector<int>{f.Row("B")});
}

TEST(TimelineTracksControl, APressNearABarsEndStretchesWithThePressModifiers)
{
    TracksFixture f;
    const int p = f.Row("P");
    ASSERT_FALSE(f.binding.GetLayer(p)->IsCollapsed());
    ASSERT_EQ(f.peg->GetPegDuration(), 12);
    // The bar's 12 frames end at x = 96, so a press at 99 misses the end and one at 94 hits it.
    const int end = 12 * kCw;
    // Outside the two pixels: no stretch.
    TL_VisualControl* capture = f.control.OnLeftButtonDown(end + 3, p * kH + 5, kCmd);
    f.control.OnLeftButtonUp(end + 3, p * kH + 5, kCmd, capture);
    EXPECT_FALSE(f.control.IsStretching());

    // The result holds the states before and after the edit and after undo and redo. A failed
    // ASSERT inside the lambda leaves only the lambda, so the checks below still run.
    const auto result = f.Step(
        [&] {
            TL_VisualControl* c = f.control.OnLeftButtonDown(end - 2, p * kH + 5, kCmd);
            ASSERT_EQ(c, &f.control);
            EXPECT_TRUE(f.control.IsStretching());
            // x = 123 lies in cell 15. The length includes that cell, which makes 16 frames.
            f.control.OnMouseMove(15 * kCw + 3, p * kH + 5, kPlain, c);
            EXPECT_EQ(f.binding.GetLayer(p)->GetGhostNumberOfFrames(), 16);
            f.control.OnLeftButtonUp(15 * kCw + 3, p * kH + 5, kPlain, c); // the press's Command still counts
            EXPECT_FALSE(f.control.IsStretching());
        },
        "Change Duration");
    EXPECT_TRUE(result.undone == result.before);
    EXPECT_TRUE(result.redone == result.done);
    // Both lengths are checked because they part here: the range takes the new 16 frames while the
    // duration stays at 12.
    EXPECT_EQ(f.peg->PegRange(), 16);
    EXPECT_EQ(f.peg->GetPegDuration(), 12) << "a Command stretch keeps the motion's length";
}

TEST(TimelineTracksControl, TheCurrentFrameLineIsRedAtItsCell)
{
    TracksFixture f;
    f.control.SetCurrentFrame(4, false);
    const int n = f.binding.GetNumberOfLayers();
    // Ten pixels higher than the rows need, so the test can see that the line stops at the last
    // row.
    QImage image(100 * kCw, n * kH + 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    TL_GraphicToolbox toolbox(&painter, nullptr);
    f.control.Draw(&toolbox, 0, 0, 0, 0, image.width(), n * kH);
    painter.end();
    // For cell 4 this is 32 + 3 = 35.
    const int x = 4 * kCw + (kCw - 2) / 2;
    // The top pixel, one inside the second row and the last pixel of the last row. The left
    // neighbour must not be red, which fixes the line's left edge.
    for (int y : {0, kH + 3, n * kH - 1}) {
        EXPECT_EQ(image.pixelColor(x, y), QColor(255, 0, 0)) << y;
        EXPECT_NE(image.pixelColor(x - 1, y), QColor(255, 0, 0)) << y;
    }
    EXPECT_EQ(image.pixelColor(x, n * kH + 2), QColor(Qt::black));
    EXPECT_EQ(f.control.GetMinimalHeight(), n * kH);
}

TEST(TimelineTracksControl, HoverNearABarsEndShowsTheResizeCursor)
{
    TracksFixture f;
    DragWindow window;
    auto* impl = new DragImpl;
    window.SetImplementation(impl);
    f.control.SetBasicWindow(&window);
    const int p = f.Row("P");
    const int end = 12 * kCw;
    // Both sides of the end at 96: 94 and 98 are within reach, 93 and 99 are not, and 48 is the
    // middle of the bar.
    struct Case {
        int x;
        bool cursor;
    } cases[] = {{end - 2, true}, {end + 2, true}, {end - 3, false}, {end + 3, false}, {end / 2, false}};
    for (const Case& c : cases) {
        impl->cursors = 0;
        // The null capture makes this a hover and not a drag.
        f.control.OnMouseMove(c.x, p * kH + 5, kPlain, nullptr);
        EXPECT_EQ(impl->cursors > 0, c.cursor) << c.x;
    }
    // The window is declared after the fixture and so destroyed first; the control has to let go
    // of it here.
    f.control.SetBasicWindow(nullptr);
}

TEST(TimelineTracksControl, DraggingSelectedBarsStartsAtTheFirstMoveWithGhostFeedback)
{
    TracksFixture f;
    DragWindow window;
    auto* impl = new DragImpl;
    window.SetImplementation(impl);
    f.control.SetBasicWindow(&window);
    const int a = f.Row("A");
    f.Click(a, 3, kAlt); // the whole layer
    ASSERT_FALSE(f.Cells(a).IsCell());

    // The layer is already selected, so the press may become a drag: nothing starts until the
    // pointer moves.
    TL_VisualControl* capture = f.control.OnLeftButtonDown(4 * kCw + 2, a * kH + 5, kPlain);
    ASSERT_EQ(capture, &f.control);
    EXPECT_EQ(f.Rows(), std::vector<int>{a}) << "the press keeps the selection";
    EXPECT_EQ(impl->drag, nullptr);
    f.control.OnMouseMove(5 * kCw + 2, a * kH + 5, kPlain, capture);
    ASSERT_NE(impl->drag, nullptr) << "no distance threshold";
    EXPECT_EQ(impl->support, 1);

    // Each move over the tracks shows where the bars would go.
    TL_Layer* layer = f.binding.GetLayer(a);
    for (int cell : {6, 9}) {
        impl->support = -1;
        f.control.OnContinueMouseOperation(cell * kCw + 2, a * kH + 5, kPlain, capture);
        EXPECT_EQ(impl->support, 1) << cell;
        // The ghost starts at the cell under the pointer, 6 and then 9.
        EXPECT_EQ(layer->GetGhostStartFrame(), cell) << cell;
        EXPECT_GT(layer->GetGhostNumberOfFrames(), 0) << cell;
    }
    // Past the last column: refused, the ghost cleared.
    f.control.OnContinueMouseOperation(f.control.GetWidth() + 20, a * kH + 5, kPlain, capture);
    // Zero is a report of its own, unlike -1: the control answered and allowed no action.
    EXPECT_EQ(impl->support, 0);
    EXPECT_EQ(layer->GetGhostNumberOfFrames(), 0);
    f.control.OnPauseMouseOperation(capture);
    f.control.SetBasicWindow(nullptr);
}
