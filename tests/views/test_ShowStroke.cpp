// The show-strokes overlay: which stroke ends and junctions it marks, read
// back as colours from a software-rasterised overlay; the page cell through
// its current element; the empty cell; and how the manager builds the
// overlay lazily and drops it when the drawing changes.
#include "views/DrawingEditSupport.h"

#include "canvas/painter/VS_CanvasCG.h"
#include "render/RenderHelpers.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "views/overlay/DT_ShowStroke.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned kSize = 200;
const VS_RGBA kWhite(255, 255, 255, 255);

enum class Mark { None, Red, Green, Blue };

// Turns a pixel into the kind of mark it belongs to. Red and green must match one of two exact
// tones each, so a blended edge pixel of a mark counts as None.
Mark Classify(const VS_RGBA& c)
{
    if (c == VS_RGBA(255, 0, 0, 255) || c == VS_RGBA(128, 0, 0, 255))
        return Mark::Red;
    if (c == VS_RGBA(0, 128, 0, 255) || c == VS_RGBA(0, 64, 0, 255))
        return Mark::Green;
    // Blue is matched by range because the strokes may blend with the background: (128, 128, 255)
    // still counts, while white fails on its red value of 255.
    if (c.blue > 200 && c.red < 150)
        return Mark::Blue;
    return Mark::None;
}

// Builds a drawing in the current cell, rasterises the overlay over white and reads the marks back
// by pixel position.
class ShowStroke : public DrawingEditFixture {
public:
    void SetUp() override
    {
        DrawingEditFixture::SetUp();
        // Model units are pixels, the origin at (0, 0) of the overlay.
        rt::Place(ops, kSize, kSize, 1.0);
        surface.Create(kSize, kSize, 32);
        surface.SetBackground(kWhite);
    }
    void TearDown() override
    {
        // The style repository is a singleton, so styles left in it would reach the tests that
        // follow.
        GR_PageElementStyleRepository::Instance().RemoveAll();
        DrawingEditFixture::TearDown();
    }
    // Inserts all paths as one operation. Without a given layer each call creates a new one;
    // passing a layer lets the strokes meet the content already there.
    void Strokes(std::initializer_list<std::initializer_list<TestPoint>> paths, bool coloured, GR_Layer* into = nullptr)
    {
        GR_DrawingAccess& a = Access();
        GR_Layer* layer = into ? into : a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const auto& path : paths)
            a.Insert(coloured ? et::Line(path, 2, et::Colour(3), et::Colour(3)) : et::Line(path, 2), layer);
        a.EndOperations(true);
    }
    // The overlay as the manager draws it (every stroke, coloured points skipped).
    void Render(DT_ShowStroke& overlay)
    {
        // The surface is attached to the graphic operations only while the overlay draws, so later
        // calls on them no longer reach it.
        rt::Attach(ops, &surface);
        ASSERT_TRUE(surface.BeginDraw(true, true, false));
        overlay.Draw(ops, true, false);
        surface.EndDraw(false);
        rt::Attach(ops, nullptr);
    }
    Mark At(int x, int y) { return Classify(surface.GetPixel(unsigned(x), unsigned(y))); }
    // Scans the whole surface, so an expected count of 0 also rules out marks at places no test
    // samples.
    int Count(Mark mark)
    {
        int n = 0;
        for (unsigned y = 0; y < kSize; ++y)
            for (unsigned x = 0; x < kSize; ++x)
                n += Classify(surface.GetPixel(x, y)) == mark;
        return n;
    }

    VS_CanvasCG surface{kSize, kSize, false};
};

TEST_F(ShowStroke, AnOpenStrokeHasARedMarkAtEachEnd)
{
    MakeDrawing();
    Strokes({{{20, 100}, {180, 100}}}, false);
    DT_ShowStroke overlay;
    overlay.Build(ops);
    EXPECT_EQ(overlay.GetStrokes().size(), 1u);
    ASSERT_EQ(overlay.GetInterestPoints().size(), 2u);
    for (const auto& point : overlay.GetInterestPoints()) {
        // The third member flags a junction and the second a point with colour on every side; a
        // free end of a colourless stroke has neither.
        EXPECT_FALSE(point.third);
        EXPECT_FALSE(point.second);
    }
    Render(overlay);
    EXPECT_EQ(At(20, 100), Mark::Red);
    EXPECT_EQ(At(180, 100), Mark::Red);
    EXPECT_EQ(At(100, 100), Mark::Blue);
    EXPECT_EQ(Count(Mark::Green), 0);
    // This pixel lies 40 pixels off the stroke and shows that the background stays unmarked.
    EXPECT_EQ(At(100, 60), Mark::None);
}

TEST_F(ShowStroke, AClosedStrokeHasNoMark)
{
    MakeDrawing();
    // The path returns to its first point (50, 50), which leaves no free end to report.
    Strokes({{{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}}}, false);
    DT_ShowStroke overlay;
    overlay.Build(ops);
    EXPECT_EQ(overlay.GetStrokes().size(), 1u);
    EXPECT_TRUE(overlay.GetInterestPoints().empty());
    Render(overlay);
    EXPECT_EQ(Count(Mark::Red), 0);
    EXPECT_EQ(Count(Mark::Green), 0);
    EXPECT_EQ(At(100, 50), Mark::Blue);
}

TEST_F(ShowStroke, AJunctionOfThreeStrokesIsGreenUnlessEverySideIsColoured)
{
    // Three strokes from one point (a junction and three free ends) inside a
    // square that is filled or not.
    for (bool coloured : {false, true}) {
        SCOPED_TRACE(coloured ? "every side coloured" : "colourless");
        // Each pass uses its own cell, so the coloured pass does not start with the strokes of the
        // colourless one.
        Goto(project.vector, coloured ? 2 : 1);
        MakeDrawing();
        GR_DrawingAccess& a = Access();
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        et::Square(a, layer, 10, 10, 180, coloured ? et::Colour(3) : UT_SharedPtr<GR_Color>());
        a.EndOperations(true);
        // The strokes go into the square's layer, so its fill surrounds them in the coloured pass.
        Strokes({{{100, 100}, {30, 100}}, {{100, 100}, {170, 100}}, {{100, 100}, {100, 170}}}, coloured, layer);
        DT_ShowStroke overlay;
        overlay.Build(ops);
        // The three lines count beside four strokes for the square.
        EXPECT_EQ(overlay.GetStrokes().size(), 7u);
        int junctions = 0;
        for (const auto& point : overlay.GetInterestPoints()) {
            junctions += point.third;
            EXPECT_EQ(point.second, coloured);
        }
        EXPECT_EQ(junctions, 1);
        // One junction and three free ends make four points; the corners of the square add none.
        EXPECT_EQ(overlay.GetInterestPoints().size(), 4u);
        surface.SetBackground(kWhite);
        Render(overlay);
        // Render skips points with colour on every side, so the plain blue stroke shows where the
        // mark would be.
        EXPECT_EQ(At(100, 100), coloured ? Mark::Blue : Mark::Green);
        EXPECT_EQ(At(30, 100), coloured ? Mark::Blue : Mark::Red);
        EXPECT_EQ(At(100, 170), coloured ? Mark::Blue : Mark::Red);
        if (coloured) {
            EXPECT_EQ(Count(Mark::Green), 0);
            EXPECT_EQ(Count(Mark::Red), 0);
        }
    }
}

TEST_F(ShowStroke, StrokesOfSeveralLayersAreAnalysedTogether)
{
    // Two strokes in two layers meeting end to end: one line, two free ends.
    MakeDrawing();
    Strokes({{{20, 100}, {100, 100}}}, false);
    Strokes({{{100, 100}, {180, 100}}}, false);
    DT_ShowStroke overlay;
    overlay.Build(ops);
    // Analysed layer by layer, the two strokes would report four free ends. Taken together, the
    // two ends at (100, 100) meet and cancel out, and two joined strokes do not make a junction.
    EXPECT_EQ(overlay.GetInterestPoints().size(), 2u);
    Render(overlay);
    EXPECT_EQ(At(100, 100), Mark::Blue);
    EXPECT_EQ(At(20, 100), Mark::Red);
}

TEST_F(ShowStroke, APageCellIsAnalysedThroughItsCurrentElementAndAnEmptyCellBuildsNothing)
{
    Goto(project.vector, 9);  // empty
    DT_ShowStroke empty;
    empty.Build(ops);
    EXPECT_TRUE(empty.GetStrokes().empty());
    EXPECT_TRUE(empty.GetInterestPoints().empty());

    Goto(project.page, 0);
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
    cell->CreateDrawing();
    auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* element = page->CreatePageElement(nullptr);
    page->AddPageElement(element, true);
    DT_ShowStroke none;
    // Adding an element does not make it current, so the page still has nothing to analyse.
    none.Build(ops);
    EXPECT_TRUE(none.GetStrokes().empty()) << "no current element";

    page->SetCurrentPageElement(element);
    GR_DrawingAccess a(&ops);
    // The access is pointed at the element's own content, since the strokes must land in the
    // element and not in the page around it.
    a.SetCurrentDrawing(element->GetContent());
    GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    a.Insert(et::Line({{40, 40}, {90, 40}}, 2), layer);
    a.EndOperations(false);
    DT_ShowStroke overlay;
    overlay.Build(ops);
    EXPECT_EQ(overlay.GetStrokes().size(), 1u);
    EXPECT_EQ(overlay.GetInterestPoints().size(), 2u);
}

TEST_F(ShowStroke, TheManagerBuildsTheOverlayOnceAndDropsItWhenTheDrawingChanges)
{
    MakeDrawing();
    Strokes({{{20, 100}, {180, 100}}}, false);
    ASSERT_FALSE(manager->CurrentDrawingDrawnInWashMode());
    manager->DrawDrawingOverlay(ops);
    // With the mode off, drawing the overlay must not build it.
    EXPECT_EQ(manager->GetShowStrokeDrawer(), nullptr);

    manager->OnCommandShowHideStroke();
    ASSERT_TRUE(manager->CurrentDrawingDrawnInWashMode());
    rt::Attach(ops, &surface);
    ASSERT_TRUE(surface.BeginDraw(true, true, false));
    manager->DrawDrawingOverlay(ops);
    surface.EndDraw(false);
    rt::Attach(ops, nullptr);
    DT_ShowStroke* built = manager->GetShowStrokeDrawer();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(At(20, 100), Mark::Red);
    manager->DrawDrawingOverlay(ops);
    // The same pointer after a second draw shows that the overlay was kept and not analysed again.
    EXPECT_EQ(manager->GetShowStrokeDrawer(), built);

    // An edit through the vector context drops it.
    Strokes({{{20, 20}, {60, 20}}}, false);
    EXPECT_EQ(manager->GetShowStrokeDrawer(), nullptr);
    manager->DrawDrawingOverlay(ops);
    ASSERT_NE(manager->GetShowStrokeDrawer(), nullptr);
    // Two strokes prove that the new overlay was built from the edited drawing.
    EXPECT_EQ(manager->GetShowStrokeDrawer()->GetStrokes().size(), 2u);
    // So does a change of cell.
    Goto(project.vector, 3);
    EXPECT_EQ(manager->GetShowStrokeDrawer(), nullptr);
    // The second toggle undoes the first, so the mode ends as the test found it.
    manager->OnCommandShowHideStroke();
}

} // namespace
