// The toolkit pieces that need no window: notifications, control trees and
// their refresh rectangles, colour arithmetic, clamping and the menu model.

#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/toolkit/TL_Menu.h"
#include "timeline/toolkit/TL_Notifier.h"
#include "timeline/toolkit/TL_VisualControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Packs the code and the listener's tag into one number, so a shared log shows who was told what
// and in which order: 9898 for tag 1 becomes 98981.
struct Recorder : TL_Listener {
    std::vector<std::pair<TL_Notifier*, int>>* log;
    int tag;
    Recorder(std::vector<std::pair<TL_Notifier*, int>>* l, int t) : log(l), tag(t) {}
    void OnNotified(TL_Notifier* n, int code) override { log->push_back({n, code * 10 + tag}); }
};

// Overrides the form without a code. The using line keeps the two-argument form visible, which the
// override would otherwise hide.
struct PlainListener : TL_Listener {
    int oneArgument = 0;
    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier*) override { ++oneArgument; }
};

// A window implementation that records invalidations only.
struct RecordingImpl : TL_BasicWindowImplementation {
    std::vector<UT_Rect> invalidated;
    int GetWidth() const override { return 500; }
    int GetHeight() const override { return 300; }
    void SetRectangleMask(const UT_Rect&) override {}
    UT_Rect GetRectangleMask() const override { return {}; }
    void StartTimer() override {}
    void StopTimer() override {}
    TL_BitmapImplementation* CreateBitmapImplementation(TL_BitmapImplementation::Predefined) override
    {
        // The factory methods give null, so these tests must stay with controls that need no
        // bitmap, scroll bar or button.
        return nullptr;
    }
    TL_VisualControlImplementation* CreateScrollBarImplementation() override { return nullptr; }
    TL_VisualControlImplementation* CreateButtonImplementation() override { return nullptr; }
    void Invalidate(const UT_Rect& r) override { invalidated.push_back(r); }
    void Update() override {}
    void ChangeCursor(Cursor) override {}
    TL_VisualControl* GetCaptureControl() override { return nullptr; }
    void StartMouseCapture() override {}
    void StartDrag(TL_DragObject*) override {}
    void SetDragObjectTypes(TL_DragObjectTypes&) override {}
    void SetDragSupport(unsigned long) override {}
    TL_DragObject* GetDragObject() override { return nullptr; }
    // The return type is a reference and there is no object to refer to, so a call throws.
    DD_DropMode& GetDropMode() override { throw std::logic_error("unused"); }
    void AddDragExcludeWindow(TL_BasicWindow*) override {}
    bool ShowIntegerInputDialog(const UT_String&, const UT_String&, int, int, int&) override { return false; }
    void ShowToolTip(const UT_String*) override {}
    void ShowContextualMenu(int, int) override {}
};

struct Window : TL_BasicWindow {
    void OnExternalDrop(unsigned long) override {}
};

// A control with an empty Draw, enough for tests of tree and geometry.
struct Box : TL_GenericVisualControl {
    using TL_GenericVisualControl::TL_GenericVisualControl;
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

// Shows its content shifted by a scroll offset and clipped to its size.
struct Shifted : Box {
    int dx = 0;
    using Box::Box;
    // Takes a rectangle in content coordinates, moves it left by dx and cuts it to the control's
    // own size. The result is still relative to this control, and empty when nothing is in sight.
    UT_Rect GetVisibleRectangle(const UT_Rect& r) const override
    {
        UT_Rect out(r.Left() - dx, r.Top(), r.Right() - dx, r.Bottom());
        return out.Intersect(UT_Rect(0, 0, GetWidth(), GetHeight()));
    }
};

} // namespace

TEST(ToolkitNotifier, ListenersInOrderOnceEach)
{
    std::vector<std::pair<TL_Notifier*, int>> log;
    Recorder a(&log, 1), b(&log, 2);
    TL_Notifier n;
    n.AddListener(a);
    n.AddListener(b);
    // Adding a listener a second time neither calls it twice nor changes its place.
    n.AddListener(a);
    n.NotifyListeners(9898);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].second, 98981);
    EXPECT_EQ(log[1].second, 98982);
    EXPECT_EQ(log[0].first, &n);

    PlainListener plain;
    n.AddListener(plain);
    // Both codes reach the listener through the form without a code, 0 as well as 2, hence the
    // count of two.
    n.NotifyListeners(0);
    n.NotifyListeners(2);
    EXPECT_EQ(plain.oneArgument, 2);
}

TEST(ToolkitControls, IsAncestorOf)
{
    // Parents are declared before their children, so the children are destroyed first.
    Box root, mid(&root), leaf(&mid), other;
    EXPECT_TRUE(root.IsAncestorOf(leaf));
    EXPECT_TRUE(mid.IsAncestorOf(leaf));
    EXPECT_TRUE(root.IsAncestorOf(mid));
    // A control doesn't count as its own ancestor.
    EXPECT_FALSE(leaf.IsAncestorOf(leaf));
    EXPECT_FALSE(leaf.IsAncestorOf(root));
    EXPECT_FALSE(other.IsAncestorOf(leaf));
}

TEST(ToolkitControls, RefreshRectanglesOfRootAndScrolledControls)
{
    Window window;
    // The pointer is kept beside the window because the test reads the recorded rectangles through
    // it.
    auto* impl = new RecordingImpl;
    window.SetImplementation(impl);
    EXPECT_EQ(impl->GetBasicWindow(), &window);

    Box lonely;
    lonely.SetSize(10, 10);
    lonely.Refresh(); // no window: nothing
    EXPECT_TRUE(impl->invalidated.empty());

    Box root;
    root.SetBasicWindow(&window);
    root.SetPosition(40, 50);
    root.SetSize(100, 60);
    root.Refresh();
    ASSERT_EQ(impl->invalidated.size(), 1u);
    EXPECT_EQ(impl->invalidated[0], UT_Rect(0, 0, 100, 60)); // a root ignores its position

    Shifted viewport;
    viewport.SetPosition(20, 10);
    viewport.SetSize(200, 100);
    viewport.dx = 300;
    Box child(&viewport);
    // The child has the window set directly; the viewport gets none and serves to translate and
    // clip.
    child.SetBasicWindow(&window);
    child.SetPosition(350, 5);
    child.SetSize(30, 20);
    child.Refresh();
    ASSERT_EQ(impl->invalidated.size(), 2u);
    // The child spans x 350 to 380 in the content. Less the scroll of 300 that is 50 to 80, and
    // the viewport's position adds 20 and 10, giving 70 to 100 and 15 to 35.
    EXPECT_EQ(impl->invalidated[1], UT_Rect(70, 15, 100, 35));

    child.SetPosition(150, 5); // scrolled out of view on the left
    child.Refresh();
    // Shifted by 300, the child spans -150 to -120, so clipping leaves an empty rectangle at 0, 0.
    // The viewport's position is still added, and the empty rectangle is still passed to the
    // window.
    EXPECT_EQ(impl->invalidated[2], UT_Rect(20, 10, 20, 10));
}

TEST(ToolkitControls, ReferencePassesSizeAndEventsOn)
{
    // Returns itself from the press, so the caller can tell which control took it.
    struct Taker : Box {
        int presses = 0;
        TL_VisualControl* OnLeftButtonDown(int, int, PL_Keyboard::Flags) override
        {
            ++presses;
            return this;
        }
    };
    Taker inner;
    TL_ReferenceVisualControl ref;
    // Setting the reference also makes ref the parent, which is why it counts as an ancestor
    // below. Size and position set afterwards are passed on to the inner control.
    ref.SetReference(&inner);
    EXPECT_EQ(inner.GetParent(), &ref);
    ref.SetSize(40, 30);
    ref.SetPosition(3, 4);
    EXPECT_EQ(inner.GetWidth(), 40);
    EXPECT_EQ(inner.GetPositionY(), 4);
    // The result is the inner control and not the reference, so the capture goes to the one that
    // handled the press.
    EXPECT_EQ(ref.OnLeftButtonDown(1, 1, PL_Keyboard::Flags(0)), &inner);
    EXPECT_TRUE(ref.IsAncestorOf(inner));
}

TEST(ToolkitToolbox, ColourArithmetic)
{
    // Each channel moves by 64 and stops at 0 or 255. For 0x0064C8 made lighter, C8 stops at FF,
    // 64 becomes A4 and 00 becomes 40. The last case shows that the top byte is dropped: 128 - 64
    // = 64.
    struct Case {
        unsigned long in;
        bool darker;
        unsigned long out;
    } cases[] = {
        {16777215, true, 0xBFBFBF}, {0x282828, true, 0},          {0, false, 0x404040},
        {0x0064C8, false, 0x40A4FF}, {12895487, true, 0x8484BF}, {0xFF000000ul | 128, true, 64},
    };
    for (const Case& c : cases) {
        const unsigned long got =
            c.darker ? TL_GraphicToolbox::CreateDarkerColor(c.in) : TL_GraphicToolbox::CreateLighterColor(c.in);
        EXPECT_EQ(got, c.out) << std::hex << c.in;
    }
    // Red is in the lowest byte, the reverse of the usual RGB hex order. 12895487 is 0xC4C4FF, so
    // red is 255 and green and blue are 196; the way back gives the same number.
    EXPECT_EQ(TL_GraphicToolbox::ToQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(TL_GraphicToolbox::ToQColor(128), QColor(128, 0, 0));
    EXPECT_EQ(TL_GraphicToolbox::ToQColor(12895487), QColor(255, 196, 196));
    EXPECT_EQ(TL_GraphicToolbox::FromQColor(QColor(255, 196, 196)), 12895487ul);
}

TEST(ToolkitToolbox, Clamping)
{
    struct Case {
        // The range is lopsided: -32768 is allowed, but the upper limit is 32766, so 32767 is
        // already clamped.
        int in, out;
    } cases[] = {{40000, 32766}, {32767, 32766}, {32766, 32766}, {-40000, -32768}, {-32768, -32768}, {5, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(QSafeRect::ClipCoordinate(c.in), c.out) << c.in;
    // The edges are clamped, not the width. The right edge would be -40000 + 100000 = 60000 and
    // becomes 32766; QRect counts its right and bottom as inside, hence 32765 and 10 + 5 - 1 = 14.
    const QSafeRect far(-40000, 10, 100000, 5);
    EXPECT_EQ(far.left(), -32768);
    EXPECT_EQ(far.right(), 32765); // first pixel past it clamped to 32766
    EXPECT_EQ(far.top(), 10);
    EXPECT_EQ(far.bottom(), 14);
}

TEST(ToolkitMenu, ItemsAreTheCallersAndTheSeparatorShared)
{
    TL_SimpleMenuItem plain(7);
    TL_SimpleMenuItem action(UT_String("OnTimelineCopy"));
    // An item made from a name has no numeric command, marked by -1.
    EXPECT_EQ(action.m_commandId, -1);
    TL_Menu sub(UT_String("More"));
    TL_Menu menu;
    // The menu keeps pointers to the items, as the comparison with &plain shows, so the items have
    // to outlive it. They are declared before it here.
    menu.AddItem(plain);
    menu.AddItem(TL_MenuSeparator::GetGlobalInstance());
    menu.AddItem(TL_MenuSeparator::GetGlobalInstance());
    menu.AddItem(sub);
    EXPECT_EQ(menu.GetNumberOfItems(), 4);
    // Adding the shared separator twice makes two entries with the same pointer.
    EXPECT_EQ(menu.GetItem(1), menu.GetItem(2));
    EXPECT_EQ(menu.GetItem(0), &plain);
    // Indexes past either end give null.
    EXPECT_EQ(menu.GetItem(4), nullptr);
    EXPECT_EQ(menu.GetItem(-1), nullptr);
    EXPECT_EQ(sub.GetItemName(), UT_String("More"));
    EXPECT_TRUE(menu.GetItemName().empty());
}
