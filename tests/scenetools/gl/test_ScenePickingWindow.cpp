// Picking in real scene views (OpenGL under Xvfb): the picking raster holds
// exactly the index colours of the registered pickables (no smoothing,
// multisampling or colour transform); a motion-path point 2 pixels from the
// element under the pointer wins; of two overlapping elements the one
// exactly under the pointer wins; a click on empty space empties the
// selection and still notifies; sounds and parameter groups are never
// registered.
#include "SceneWindowsFixture.h"

#include "render/GR_PickingCanvas.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace {

// The ring of the 5-by-5 square around a pixel at distance 2.
const int kRingTwo[16][2] = {{2, 0},  {0, -2},  {-2, 0}, {0, 2},  {2, 1},  {2, -1}, {-2, 1}, {-2, -1},
                             {1, -2}, {-1, -2}, {1, 2},  {-1, 2}, {2, 2},  {2, -2}, {-2, 2}, {-2, -2}};

// What lies under each pixel of a view (radius 0), read once.
class PickMap {
public:
    // Takes a snapshot, so the tests can search for suitable pixels without picking again. The
    // stored pointers are borrowed from the view's picking canvas and are never deleted here.
    explicit PickMap(CSceneView* view)
    {
        EXPECT_TRUE(view->BuildPickingCanvas());
        GR_PickingCanvas* picking = view->GetPickingCanvas();
        const UT_Rect& window = view->GetGrOps()->GetWindowCoord();
        width = window.Width();
        height = window.Height();
        // PickAt is called between BeginPicking and EndPicking, so the whole raster is read inside
        // one such pair.
        picking->BeginPicking(view->GetVisualPickingCanvas(), *view->GetGrOps());
        at.resize(size_t(width * height));
        // Rows lie one after another: in a view 240 wide, pixel (3, 2) is entry 2 * 240 + 3 = 483.
        // Radius 0 asks for the exact pixel, and the cast leaves null where nothing of the scene
        // lies.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at[size_t(y * width + x)] = dynamic_cast<SP_PickableObject*>(picking->PickAt(x, y, 0));
        picking->EndPicking();
    }
    // A position outside the view reads as null, just like an empty pixel, so a caller may probe
    // neighbours without checking the bounds first.
    SP_PickableObject* Get(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? nullptr : at[size_t(y * width + x)];
    }
    // Null for an empty pixel and for a pickable that is no element, such as a path point; a
    // caller can pass on whatever Get returned.
    static const AS_DopeSheetLevelObj* Element(const SP_PickableObject* o)
    {
        auto* e = dynamic_cast<const SP_PickableBaseLevelObj*>(o);
        return e ? static_cast<const AS_DopeSheetLevelObj*>(e->GetElement()) : nullptr;
    }
    // False for null, so a search that found no candidate can be tested without a separate check.
    static bool IsPoint(const SP_PickableObject* o) { return dynamic_cast<const SP_PickableSplinePointObj*>(o); }

    int width = 0, height = 0;
    std::vector<SP_PickableObject*> at;
};

// Picks on every press through the manager, as the scene tools do, and
// keeps the base selection behaviour.
class PickOnPressTool : public SP_CanvasTool {
public:
    // The press is counted before the pick, and the tests wait on that count to know that the
    // click has arrived.
    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags, const UT_Point& p, float) override
    {
        ++presses;
        context.m_toolManager->PerformPicking(context, this, p, true);
    }
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override {}
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override { return false; }
    bool InInteractiveMode() override { return false; }
    void ResetTool(SP_ToolContext&) override {}
    // The overlay draws the motion-path points for this tool.
    bool GetDrawMotionPoints() override { return true; }
    // Notes the point and then passes it on, so the base class still carries out the selection.
    void SetSelectedSplinePoint(AS_DopeSheetLevelObj* peg, int point) override
    {
        pickedPoint = point;
        SP_CanvasTool::SetSelectedSplinePoint(peg, point);
    }
    int presses = 0;
    int pickedPoint = -1;
};

// Registers itself for its own lifetime with the global observable. The destructor has to remove
// it, or the observable would keep a pointer to a dead object after the test.
class SelectionHeard : public AS_CellIteratorObserverInterface {
public:
    SelectionHeard() { AS_GlobalCellIteratorObservable.AddObserver(this); }
    ~SelectionHeard() override { AS_GlobalCellIteratorObservable.RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        // Other states arrive through the same callback and must not count, since the tests
        // compare the count before and after a click.
        if (data.m_state == AS_CellIteratorObserverData::SelectionChanged)
            ++count;
    }
    int count = 0;
};

// The static-transform row (the initial tool) replaced for a test.
class ProbeRow {
public:
    // The rows are copied before the new one is added, so the copy still holds the original
    // static-transform row. The tests declare this object before SceneWindows: the replacement is
    // then in place while the windows are made, and is undone only after they are gone.
    ProbeRow() : m_saved(SP_ToolTable::Instance().GetRows())
    {
        SP_ToolTable::Instance().AddRow(SP_ScenePlanningToolManager::kStaticTransform,
                                        [] { return new PickOnPressTool; });
    }
    // The table is a singleton shared by the tests of the process, so the whole saved set goes
    // back.
    ~ProbeRow() { SP_ToolTable::Instance().SetRows(m_saved); }

private:
    SP_ToolTable::Rows m_saved;
};

} // namespace

TEST(ScenePickingWindow, ThePickingRasterHoldsExactlyTheRegisteredIndexColours)
{
    ProbeRow row;
    SceneWindows w;
    for (CSceneView* view : {w.camera, w.top, w.side}) {
        ASSERT_TRUE(view->BuildPickingCanvas());
        GR_PickingColorTransform& transform = view->GetPickingCanvas()->GetPickingTransform();
        // Indices run from 1 to this count, and 0 marks a pixel without a pickable. With a count
        // of 5, a pixel that reads 7 is a stray.
        const unsigned long count = transform.GetObjectCount();
        ASSERT_GT(count, 0u) << view->objectName().toStdString();
        VS_Canvas* raster = view->GetVisualPickingCanvas();
        const UT_Rect& window = view->GetGrOps()->GetWindowCoord();
        std::set<unsigned long> seen;
        int strays = 0;
        for (int y = 0; y < window.Height(); ++y)
            for (int x = 0; x < window.Width(); ++x) {
                // The raster is read directly here, not through PickAt, so a blended or converted
                // colour shows up as it was drawn.
                const VS_RGBA c = raster->GetPixel(unsigned(x), unsigned(y));
                const unsigned long index = GR_PickingColorTransform::IndexOf(c);
                if (index == 0)
                    continue;
                // Two ways to be wrong: an index beyond the count, or one within it for which the
                // transform has no object.
                if (index > count || !transform.At(c))
                    ++strays;
                else
                    seen.insert(index);
            }
        EXPECT_EQ(strays, 0) << view->objectName().toStdString() << ": colours that name no pickable";
        // A blank raster has no strays either; at least three different indices prove that
        // something was drawn.
        EXPECT_GE(seen.size(), 3u) << view->objectName().toStdString();
        // Every registered object is a scene pickable, and none stands for a
        // sound or a parameter group.
        for (unsigned long n = 1; n <= count; ++n) {
            // Goes through the registered indices rather than the pixels, so an object that is
            // hidden or outside the view is checked as well.
            GR_PickableObj* object = transform.At(GR_PickingColorTransform::IndexColor(n));
            EXPECT_NE(dynamic_cast<SP_PickableObject*>(object), nullptr) << n;
            if (auto* level = dynamic_cast<SP_PickableLevelObj*>(object)) {
                // Both sides are brought to the same base type, so the comparison is between
                // addresses of the same subobject.
                EXPECT_NE(level->GetLevelObj(), static_cast<AS_DopeSheetLevelObj*>(w.sound));
                EXPECT_NE(level->GetLevelObj(), static_cast<AS_DopeSheetLevelObj*>(w.param));
            }
        }
    }
}

TEST(ScenePickingWindow, APathPointTwoPixelsAwayBeatsTheElementUnderThePointer)
{
    ProbeRow row;
    SceneWindows w;
    const PickMap map(w.camera);
    // An element pixel with nothing above priority 1 within one pixel, whose
    // first priority-3 neighbour two pixels away (in the view's order) is a
    // motion-path point.
    bool found = false;
    // The margin of 2 keeps the 5-by-5 square inside the view, and both loops stop at the first
    // pixel that qualifies.
    for (int y = 2; y < map.height - 2 && !found; ++y)
        for (int x = 2; x < map.width - 2 && !found; ++x) {
            if (!PickMap::Element(map.Get(x, y)))
                continue;
            bool nearer = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The 3-by-3 block includes the pixel itself. A higher priority this close
                    // would win by being nearer, and the case at distance 2 would not be tested.
                    const SP_PickableObject* o = map.Get(x + dx, y + dy);
                    nearer = nearer || (o && o->GetPickingPriority() > 1);
                }
            if (nearer)
                continue;
            SP_PickableObject* first = nullptr;
            // The order of the table matters, because the first hit is the one expected from the
            // view. Around (10, 10) it looks at (12, 10), then (10, 8), then (8, 10).
            for (const auto& d : kRingTwo) {
                SP_PickableObject* o = map.Get(x + d[0], y + d[1]);
                if (o && o->GetPickingPriority() == 3) {
                    first = o;
                    break;
                }
            }
            // The first priority-3 neighbour may be some other kind of pickable, or there may be
            // none; either way the search goes on with the next pixel.
            if (!PickMap::IsPoint(first))
                continue;
            found = true;
            const UT_Point p(x, y);
            // The very same object is expected, not just one of the same kind. With the second
            // argument false, the same pixel gives an element instead.
            EXPECT_EQ(w.camera->PerformPicking(p, true), first) << x << "," << y;
            EXPECT_NE(dynamic_cast<SP_PickableBaseLevelObj*>(w.camera->PerformPicking(p, false)), nullptr);
        }
    // Without this the test would pass when no pixel qualified and nothing was compared.
    EXPECT_TRUE(found) << "no path point drawn over an element";
}

TEST(ScenePickingWindow, OfTwoOverlappingElementsTheOneUnderThePointerWins)
{
    SceneWindows w;
    // The blue square moves over the red one's corner.
    w.blue->SetOffsetEW(-1300);
    w.blue->SetOffsetNS(2000);
    // The move has to be drawn before the map is read, or the map would show the squares apart.
    w.camera->InvalidateCanvas();
    w.camera->Repaint();
    const PickMap map(w.camera);
    // Slot 0 counts pixels of the red square and slot 1 those of the blue. At most 20 of each are
    // picked, which keeps the number of view picks small.
    int checked[2] = {0, 0};
    for (int y = 2; y < map.height - 2; ++y)
        for (int x = 2; x < map.width - 2; ++x) {
            const AS_DopeSheetLevelObj* here = PickMap::Element(map.Get(x, y));
            if (!here)
                continue;
            const AS_DopeSheetLevelObj* other = here == w.red ? static_cast<AS_DopeSheetLevelObj*>(w.blue)
                                                              : static_cast<AS_DopeSheetLevelObj*>(w.red);
            // A useful pixel has the other square within 2 pixels and nothing above priority 1
            // there, since a path point would win and hide the rule between elements.
            bool neighbour = false, point = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    neighbour = neighbour || PickMap::Element(map.Get(x + dx, y + dy)) == other;
                    const SP_PickableObject* o = map.Get(x + dx, y + dy);
                    point = point || (o && o->GetPickingPriority() > 1);
                }
            if (!neighbour || point)
                continue;
            const int k = here == w.red ? 0 : 1;
            if (checked[k] >= 20)
                continue;
            ++checked[k];
            EXPECT_EQ(PickMap::Element(dynamic_cast<SP_PickableObject*>(w.camera->PerformPicking(UT_Point(x, y), true))),
                      here)
                << x << "," << y;
        }
    // Both directions must have been tried: a pick that always preferred the square on top would
    // fail on pixels of the lower one.
    EXPECT_GT(checked[0], 0);
    EXPECT_GT(checked[1], 0);
}

TEST(ScenePickingWindow, ClicksSelectWhatIsUnderThePointerAndEmptySpaceEmptiesTheSelection)
{
    ProbeRow row;
    SceneWindows w;
    // The cast succeeds only if the manager took its current tool from the replaced row.
    auto* tool = dynamic_cast<PickOnPressTool*>(w.manager->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    const PickMap map(w.camera);
    // A negative x means not found yet, so the first match in reading order is kept.
    UT_Point onBlue(-1, -1), empty(-1, -1);
    for (int y = 2; y < map.height - 2; ++y)
        for (int x = 2; x < map.width - 2; ++x) {
            // Both answers cover the full 25 pixels. One empty pixel is enough to clear onlyBlue,
            // because it has no element, so the chosen spots lie well away from any edge.
            bool anything = false, onlyBlue = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const SP_PickableObject* o = map.Get(x + dx, y + dy);
                    anything = anything || o;
                    onlyBlue = onlyBlue && PickMap::Element(o) == w.blue;
                }
            if (!anything && empty.x < 0)
                empty = UT_Point(x, y);
            if (onlyBlue && onBlue.x < 0)
                onBlue = UT_Point(x, y);
        }
    ASSERT_GE(onBlue.x, 0);
    ASSERT_GE(empty.x, 0);

    SelectionHeard heard;
    QWidget* widget = w.camera->GetWidget();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(onBlue.x, onBlue.y));
    VZ_WAIT_EQ(tool->presses, 1);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsLevelSelected(w.blue->GetLevelId()));
    EXPECT_FALSE(AS_GlobalCellIteratorObservable.IsLevelSelected(w.red->GetLevelId()));
    // At least one notification is required, not an exact number, since one click may announce
    // more than one change.
    EXPECT_GE(heard.count, 1);

    // Taken after the first click has been handled, so the later comparison sees only what the
    // second click announced.
    const int before = heard.count;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(empty.x, empty.y));
    // The counter runs on from the first click, hence 2.
    VZ_WAIT_EQ(tool->presses, 2);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    EXPECT_GT(heard.count, before) << "an emptied selection is announced too";
}
