// The layers control over the binding of a real scene, its window a recording
// double: the press that may start a drag, the 4-pixel distance before a drag
// starts, the drop zones of a row turned into (target, onto, below), a
// refused move offered as a drop onto the row, the marker lines and depth,
// and the drop handed to the list on release.

#include "timeline/edits/EditFixture.h"

#include "document/payloads/DD_DropMode.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_LayersControl.h"
#include "timeline/toolkit/TL_BasicWindow.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Move = std::tuple<int, bool, bool>;
const PL_Keyboard::Flags kPlain(0);
constexpr int kH = 19;

// The real binding; records the moves asked of it and may refuse them.
class MoveProbe : public EditBinding {
public:
    mutable std::vector<Move> tests;
    std::vector<Move> moves;
    std::function<bool(int, bool, bool)> accept;
    bool perform = false;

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
};

struct ProbeScene : SceneFixture {
    MoveProbe binding;
    ProbeScene() { binding.ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, nullptr); }
    ~ProbeScene() { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }
};

// The window's side of a drag, recorded.
struct DragImpl : TL_BasicWindowImplementation {
    int support = -1;
    int drags = 0;
    std::unique_ptr<TL_DragObject> drag;
    DD_DropMode mode;
    int GetWidth() const override { return 300; }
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
    void ChangeCursor(Cursor) override {}
    TL_VisualControl* GetCaptureControl() override { return nullptr; }
    void StartMouseCapture() override {}
    void StartDrag(TL_DragObject* d) override
    {
        ++drags;
        drag.reset(d);
    }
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

struct ControlFixture {
    ProbeScene scene;
    DragWindow window;
    DragImpl* impl = new DragImpl;
    TL_LayersControl control;

    ControlFixture()
    {
        window.SetImplementation(impl);
        scene.binding.MarkForUpdate(true);
        scene.binding.Update(true);
        control.SetBasicWindow(&window);
        control.SetSize(300, 400);
        control.SetLayerList(&scene.binding);
    }
    ~ControlFixture()
    {
        // The layers belong to the binding: they forget this window first.
        for (int r = 0; r < scene.binding.GetNumberOfLayers(); ++r)
            scene.binding.GetLayer(r)->SetBasicWindow(nullptr);
    }
    MoveProbe& list() { return scene.binding; }
    void Select(const std::vector<int>& rows)
    {
        TL_Selection s;
        for (int r : rows)
            s.AddLayer(r);
        list().SetSelection(s);
        list().NotifySelectionListeners();
    }
    std::vector<int> Selected()
    {
        TL_Selection s = list().GetSelection();
        std::vector<int> rows;
        for (int r = s.GetFirstLayer(); r != -1; r = s.GetNextLayer())
            rows.push_back(r);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    int Mode(int row) { return list().GetLayer(row)->GetLineMode(); }
};

} // namespace

// Rows of the scene: 0 P (depth 1), 1 A (2), 2 B (2), 3 S (1), 4 C (1),
// 5 M (1), 6 E (1), 7 G (2), 8 Pg (1).
TEST(TimelineLayersControl, APressOnAThreeRowSelectionDragsAllThreeOnceFourPixelsArePassed)
{
    ControlFixture f;
    ASSERT_EQ(f.list().GetNumberOfLayers(), 9);
    f.Select({3, 4, 5});
    TL_VisualControl* capture = f.control.OnLeftButtonDown(120, 4 * kH + 9, kPlain);
    ASSERT_EQ(capture, &f.control);
    EXPECT_EQ(f.Selected(), (std::vector<int>{3, 4, 5}));
    for (auto [dx, dy] : {std::pair{4, 0}, {0, 4}, {-4, -4}, {4, 4}}) {
        f.control.OnMouseMove(120 + dx, 4 * kH + 9 + dy, kPlain, capture);
        EXPECT_EQ(f.impl->drags, 0) << dx << "," << dy;
    }
    f.control.OnMouseMove(125, 4 * kH + 9, kPlain, capture);
    ASSERT_EQ(f.impl->drags, 1);
    EXPECT_EQ(f.impl->support, 0) << "no drop before the pointer reaches a row";
    ASSERT_TRUE(f.impl->drag);
    EXPECT_EQ(f.list().GetDragObjectNumberOfLayers(*f.impl->drag), 3);
    EXPECT_EQ(f.Selected(), (std::vector<int>{3, 4, 5}));
}

TEST(TimelineLayersControl, DropZonesGiveTargetOntoAndBelowAndTheReleaseMovesThere)
{
    struct Case {
        int y;
        Move tested;
        int depth;
        std::vector<std::pair<int, int>> modes; // row, line mode
        Move moved;
    };
    using L = TL_Layer;
    const Case cases[] = {
        // Middle of a row: onto it.
        {3 * kH + 9, {3, true, false}, 2, {{2, L::kLineNone}, {3, L::kLineNone}, {4, L::kLineNone}}, {3, true, false}},
        // Top zone: above it.
        {3 * kH + 3, {3, false, false}, 1, {{2, L::kLineBottom}, {3, L::kLineTop}}, {3, false, false}},
        // Bottom zone, the next row as deep: below it.
        {3 * kH + 15, {3, false, true}, 1, {{3, L::kLineBottom}, {4, L::kLineTop}}, {3, false, true}},
        // Bottom zone of a parent followed by its deeper child: above the child.
        {0 * kH + 16, {1, false, false}, 2, {{0, L::kLineBottom}, {1, L::kLineTop}}, {1, false, false}},
        // Bottom zone of the last row: appended at the end.
        {8 * kH + 17, {-1, true, true}, 0, {{8, L::kLineBottom}}, {-1, true, true}},
        // Below the rows: clamped into the last row's bottom zone.
        {9 * kH + 40, {-1, true, true}, 0, {{8, L::kLineBottom}}, {-1, true, true}},
    };
    for (const Case& c : cases) {
        ControlFixture f;
        f.list().accept = [](int, bool, bool) { return true; };
        f.Select({5});
        TL_VisualControl* capture = f.control.OnLeftButtonDown(120, 5 * kH + 9, kPlain);
        f.control.OnMouseMove(130, 5 * kH + 9, kPlain, capture);
        ASSERT_EQ(f.impl->drags, 1);
        f.list().tests.clear();
        f.control.OnMouseMove(130, c.y, kPlain, capture);
        ASSERT_FALSE(f.list().tests.empty()) << c.y;
        EXPECT_EQ(f.list().tests.back(), c.tested) << c.y;
        EXPECT_TRUE(f.control.IsDropAllowed()) << c.y;
        EXPECT_EQ(f.impl->support, 1) << c.y;
        EXPECT_EQ(f.control.GetDropDepth(), c.depth) << c.y;
        EXPECT_EQ(f.control.GetMarkerX(0), 20 * (c.depth + 1) + 2) << c.y;
        for (auto [row, mode] : c.modes)
            EXPECT_EQ(f.Mode(row), mode) << c.y << " row " << row;
        f.control.OnLeftButtonUp(130, c.y, kPlain, capture);
        ASSERT_EQ(f.list().moves.size(), 1u) << c.y;
        EXPECT_EQ(f.list().moves.back(), c.moved) << c.y;
        EXPECT_EQ(f.control.GetDropTarget(), -1);
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(f.Mode(r), L::kLineNone) << "marker lines cleared, row " << r;
    }
}

TEST(TimelineLayersControl, ARefusedMoveBetweenRowsIsOfferedAsADropOntoTheRow)
{
    using L = TL_Layer;
    {
        ControlFixture f;
        f.list().accept = [](int, bool onto, bool) { return onto; };
        f.Select({5});
        TL_VisualControl* capture = f.control.OnLeftButtonDown(120, 5 * kH + 9, kPlain);
        f.control.OnMouseMove(130, 5 * kH + 9, kPlain, capture);
        f.list().tests.clear();
        f.control.OnMouseMove(130, 3 * kH + 2, kPlain, capture); // the top zone of S
        EXPECT_EQ(f.list().tests, (std::vector<Move>{{3, false, false}, {3, true, false}}));
        EXPECT_TRUE(f.control.IsDropAllowed());
        EXPECT_EQ(f.impl->support, 1);
        EXPECT_EQ(f.control.GetDropDepth(), 2) << "the row's depth + 1";
        EXPECT_EQ(f.Mode(3), L::kLineNone);
        EXPECT_EQ(f.Mode(2), L::kLineNone);
        f.control.OnLeftButtonUp(130, 3 * kH + 2, kPlain, capture);
        EXPECT_EQ(f.list().moves, (std::vector<Move>{{3, true, false}}));
    }
    {
        // Refused either way: no drop, and the release moves nothing.
        ControlFixture f;
        f.list().accept = [](int, bool, bool) { return false; };
        f.Select({5});
        TL_VisualControl* capture = f.control.OnLeftButtonDown(120, 5 * kH + 9, kPlain);
        f.control.OnMouseMove(130, 5 * kH + 9, kPlain, capture);
        f.control.OnMouseMove(130, 3 * kH + 2, kPlain, capture);
        EXPECT_FALSE(f.control.IsDropAllowed());
        EXPECT_EQ(f.impl->support, 0);
        f.control.OnLeftButtonUp(130, 3 * kH + 2, kPlain, capture);
        EXPECT_TRUE(f.list().moves.empty());
    }
}

// The whole gesture through the real binding: the three rows go above the
// peg in one undo step.
TEST(TimelineLayersControl, ADropAboveThePegMovesTheSelectionAsOneStep)
{
    ControlFixture f;
    f.list().perform = true;
    f.Select({3, 4, 5});
    UndoRoundTrip trip(*f.scene.project);
    const auto result = trip.Run([&] {
        TL_VisualControl* capture = f.control.OnLeftButtonDown(120, 4 * kH + 9, kPlain);
        f.control.OnMouseMove(130, 4 * kH + 9, kPlain, capture);
        f.control.OnMouseMove(130, 0 * kH + 2, kPlain, capture);
        ASSERT_TRUE(f.control.IsDropAllowed());
        f.control.OnLeftButtonUp(130, 0 * kH + 2, kPlain, capture);
    });
    EXPECT_TRUE(result.undone == result.before);
    EXPECT_TRUE(result.redone == result.done);
    EXPECT_FALSE(result.done == result.before);
    EXPECT_EQ(f.scene.Index(f.scene.sound), 0);
    EXPECT_EQ(f.scene.Index(f.scene.camera), 1);
    EXPECT_EQ(f.scene.Index(f.scene.media), 2);
    EXPECT_EQ(f.scene.Index(f.scene.peg), 3);
}
