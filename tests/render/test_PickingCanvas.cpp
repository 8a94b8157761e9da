// The picking canvas on the picking canvases the two canvas frameworks make
// (the picking raster and the QPainter off-screen canvas): a painted grid of
// cells drawn in index colours and read back at pixels and on rings.

#include "render/GR_PickingCanvas.h"

#include "RenderHelpers.h"
#include "canvas/VS_Framework.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <utility>

namespace {

// The grid spans 20 to 140 in both directions, so an image of this size leaves empty background to
// the right of it and below it. The tests rely on that margin.
constexpr unsigned W = 200, H = 180;

enum class Kind { Raster, Painter };

GR_StrokeData Line(GR_Point2d a, GR_Point2d b)
{
    GR_StrokeData data;
    data.Append(a, true);
    data.Append(b, true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true));
    return data;
}

// A 3 × 3 grid of cells 40 units wide, each painted, drawn at (dx, dy).
struct Grid {
    // access is built from the address of ops, so ops has to be declared before it in the struct.
    Grid(Kind kind, double dx = 0, double dy = 0) : access(&ops)
    {
        // Both branches are cast to the base class because the conditional operator needs a common
        // type, and the two framework pointers have different ones.
        VS_Framework* fw = kind == Kind::Raster ? static_cast<VS_Framework*>(VS_FrameworkGL::GetInstance())
                                                : static_cast<VS_Framework*>(VS_FrameworkCG::GetInstance());
        canvas.reset(fw->CreatePickingCanvas(W, H));
        ops.AttachPalettes(&palettes.list, 0);
        rt::Place(ops, W, H, 1.0, dx, dy);
        rt::Attach(ops, canvas.get());
        access.SetCurrentDrawing(&drawing);
        layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // The eight lines go in as one fill operation and the contours are read after it ends.
        // Lines at 20, 60, 100 and 140 in each direction enclose nine cells.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int i = 0; i < 4; ++i) {
            const double v = 20 + 40 * i;
            access.Insert(Line({20, v}, {140, v}), layer);
            access.Insert(Line({v, 20}, {v, 140}), layer);
        }
        access.EndOperations(true);
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            if ((*it)->IsOutlineContour())
                continue;
            // The count so far serves as the cell's number, which gives each a colour of its own:
            // cell 0 gets (20, 200, 90) and cell 8 gets (180, 80, 90), all within a byte. cells
            // and values grow together, so values[i] is the colour of cells[i].
            const int n = int(cells.size());
            const CM_Rgba value(uint8_t(20 + 20 * n), uint8_t(200 - 15 * n), 90, 255);
            CM_Color* c = palettes.Add(value);
            UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(c->GetColorId());
            access.SetContourColor(*it, colour);
            cells.push_back(*it);
            values.push_back(value);
        }
    }
    ~Grid()
    {
        // The canvas objects sit in a manager shared by the whole process, under the layer's id.
        // They are destroyed here, while the layer can still be asked for that id, so that they
        // don't outlive this grid.
        rt::Attach(ops, nullptr);
        VS_CanvasObjManager::Instance().DestroyAllCanvasObj(
            VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId()));
    }
    // Draws the layer in index colours and leaves the canvas ready for BeginPicking. The pick mode
    // is set just for the draw itself, and a refused begin returns before anything is changed.
    bool PickDraw(GR_PickingCanvas& picking)
    {
        if (!picking.BeginDrawForPicking(canvas.get(), ops))
            return false;
        ops.m_pickMode = CGraphicOps::PickToolPass;
        renderer.Draw(ops, layer);
        ops.m_pickMode = CGraphicOps::NoPicking;
        picking.EndDraw();
        return true;
    }
    // The device pixel of a model point.
    std::pair<int, int> Pixel(double x, double y)
    {
        GR_Point2d d;
        ops.ModelToDevice(GR_Point2d(x, y), d);
        // Floor and not a plain cast, which rounds towards zero: -0.5 must become pixel -1, off
        // the image, and not pixel 0.
        return {int(std::floor(d.x)), int(std::floor(d.y))};
    }
    GR_Contour* Record(GR_PickableObj* o)
    {
        // Null can mean that nothing was hit or that the hit was not a cell, such as one of the
        // lines. Use Named where the two must be told apart.
        auto* c = dynamic_cast<GR_SolidContourData*>(o);
        return c ? c->m_contour : nullptr;
    }

    rt::Palettes palettes;
    CGraphicOps ops;
    std::unique_ptr<VS_Canvas> canvas;
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access;
    GR_Layer* layer = nullptr;
    GR_LayerRenderer renderer;
    std::vector<GR_Contour*> cells;
    std::vector<CM_Rgba> values;
};

class PickingCanvas : public ::testing::TestWithParam<Kind> {};

TEST_P(PickingCanvas, TheCentreOfEveryCellPicksThatCellsContour)
{
    Grid g(GetParam());
    ASSERT_EQ(g.cells.size(), 9u);
    GR_PickingCanvas picking;
    ASSERT_TRUE(g.PickDraw(picking));
    ASSERT_TRUE(picking.BeginPicking(g.canvas.get(), g.ops));
    for (GR_Contour* cell : g.cells) {
        const GR_Box2d& box = *cell;
        auto [x, y] = g.Pixel((box.GetMin().x + box.GetMax().x) / 2, (box.GetMin().y + box.GetMax().y) / 2);
        EXPECT_EQ(g.Record(picking.PickAt(x, y, 0)), cell) << x << "," << y;
    }
    // Index colours come back exact: every pixel is black or names an object.
    const size_t count = picking.GetPickingTransform().GetObjectCount();
    std::set<unsigned long> seen;
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x) {
            const VS_RGBA c = g.canvas->GetPixel(x, y);
            // Index 0 is the black background, and objects are numbered from 1 up to count.
            // Smoothing between two index colours can produce a colour that decodes to a number
            // past the end, which this catches pixel by pixel.
            const unsigned long n = GR_PickingColorTransform::IndexOf(c);
            ASSERT_LE(n, count) << "blended or smoothed pixel at " << x << "," << y;
            seen.insert(n);
        }
    EXPECT_GE(seen.size(), 10u) << "nine cells and the background";
    picking.EndPicking();
}

TEST_P(PickingCanvas, OnePixelOffTheEdgeIsFoundWithRadiusOne)
{
    Grid g(GetParam());
    GR_PickingCanvas picking;
    ASSERT_TRUE(g.PickDraw(picking));
    picking.BeginPicking(g.canvas.get(), g.ops);
    // The first empty pixel right of the grid on the middle row of cells.
    const int y = g.Pixel(0, 80).second;
    // Starts at the middle of the right-hand column and walks right until a pixel is empty, which
    // finds the edge without assuming how thick the border line is drawn. The width check stops
    // the walk if no pixel is empty.
    int x = g.Pixel(120, 0).first;
    while (x < int(W) && picking.PickAt(x, y, 0))
        ++x;
    ASSERT_LT(x, int(W));
    EXPECT_EQ(picking.PickAt(x, y, 0), nullptr);
    GR_PickableObj* near = picking.PickAt(x, y, 1);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near, picking.PickAt(x - 1, y, 0));
    // Radius 1 around x + 3 reaches left to x + 2, while the last painted pixel is x - 1.
    EXPECT_EQ(picking.PickAt(x + 3, y, 1), nullptr) << "out of reach";
}

TEST_P(PickingCanvas, TheTopRowAndLeftColumnPick)
{
    // The grid's top-left cell starts above and left of the image.
    Grid g(GetParam(), -30, -30);
    GR_PickingCanvas picking;
    ASSERT_TRUE(g.PickDraw(picking));
    picking.BeginPicking(g.canvas.get(), g.ops);
    // The shift of -30 moves the first cell from 20..60 to -10..30, so row 0 and column 0 both lie
    // inside it and must give the same contour as the pixel at (5, 5).
    GR_Contour* corner = g.Record(picking.PickAt(5, 5, 0));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(g.Record(picking.PickAt(5, 0, 0)), corner) << "top row";
    EXPECT_EQ(g.Record(picking.PickAt(0, 5, 0)), corner) << "left column";
    EXPECT_EQ(g.Record(picking.PickAt(0, 0, 0)), corner);
    for (auto [x, y] : {std::pair{-1, 5}, {5, -1}, {int(W), 5}, {5, int(H)}})
        EXPECT_EQ(picking.PickAt(x, y, 0), nullptr) << x << "," << y;
}

TEST_P(PickingCanvas, ARedrawInvalidatesAndAnOrdinaryDrawShowsThePalette)
{
    Grid g(GetParam());
    GR_PickingCanvas picking;
    EXPECT_FALSE(picking.IsValid(g.canvas.get()));
    ASSERT_TRUE(g.PickDraw(picking));
    EXPECT_TRUE(picking.IsValid(g.canvas.get()));
    EXPECT_FALSE(picking.IsValid(nullptr));
    EXPECT_EQ(g.ops.GetColorTransform(), CGraphicOps::GetDefaultColorTransform()) << "transform put back";

    // Nothing tells picking about this draw. IsValid has to notice from the canvas that its
    // content has been replaced since the picking draw.
    ASSERT_TRUE(g.canvas->BeginDraw(true, true, false));
    g.renderer.Draw(g.ops, g.layer);
    g.canvas->EndDraw(false);
    EXPECT_FALSE(picking.IsValid(g.canvas.get()));

    auto [x, y] = g.Pixel(40, 40);
    // The size of the list stands for "not found", so the assertion after the loop fails if no
    // cell contains the point.
    size_t first = g.cells.size();
    for (size_t i = 0; i < g.cells.size(); ++i)
        if (g.cells[i]->IsContaining(GR_Point2d(40, 40), GR_Constants::EvenOdd))
            first = i;
    ASSERT_LT(first, g.cells.size());
    const CM_Rgba want = g.values[first];
    EXPECT_EQ(g.canvas->GetPixel(unsigned(x), unsigned(y)), VS_RGBA(want.r, want.g, want.b, 255));
}

// What a pickable object names: a contour, a stroke, or nothing.
const void* Named(GR_PickableObj* o)
{
    // Returns the address of what was drawn and not of the pickable record, so hits from separate
    // picking draws can be compared.
    if (auto* c = dynamic_cast<GR_SolidContourData*>(o))
        return c->m_contour;
    if (auto* s = dynamic_cast<GR_StyledStrokeData*>(o))
        return s->m_stroke;
    return nullptr;
}

TEST_P(PickingCanvas, ARegionDrawPicksWhatTheWholeDrawPicksInsideItAndNothingOutside)
{
    Grid g(GetParam());
    // One entry per pixel, row after row: pixel (x, y) is at y * W + x. It keeps the answers of
    // the full draw, since each region draw below overwrites the canvas.
    std::vector<const void*> whole(size_t(W) * H);
    {
        GR_PickingCanvas picking;
        ASSERT_TRUE(g.PickDraw(picking));
        ASSERT_TRUE(picking.BeginPicking(g.canvas.get(), g.ops));
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                whole[y * W + x] = Named(picking.PickAt(int(x), int(y), 0));
        picking.EndPicking();
    }
    // Boxes on a lattice over the grid and its lines, one pixel to five wide.
    int named = 0, lines = 0;
    for (int cy = 2; cy < int(H) - 2; cy += 7) {
        for (int cx = 2; cx < int(W) - 2; cx += 9) {
            // Half widths cycle through 0, 1 and 2: at (2, 2) the sum is 4, so r is 1 and the box
            // covers 1 to 3. Starting at 2 and stopping 2 short of the far side keeps even the
            // widest box inside the image.
            const int r = (cx + cy) % 3;
            const UT_Rect box(cx - r, cy - r, cx + r, cy + r);
            GR_PickingCanvas picking;
            ASSERT_TRUE(picking.BeginDrawForPicking(g.canvas.get(), g.ops, box));
            g.ops.m_pickMode = CGraphicOps::PickToolPass;
            g.renderer.Draw(g.ops, g.layer);
            g.ops.m_pickMode = CGraphicOps::NoPicking;
            picking.EndDraw();
            ASSERT_TRUE(picking.BeginPicking(g.canvas.get(), g.ops));
            for (int y = box.Top(); y <= box.Bottom(); ++y)
                for (int x = box.Left(); x <= box.Right(); ++x) {
                    const void* want = whole[size_t(y) * W + size_t(x)];
                    ASSERT_EQ(Named(picking.PickAt(x, y, 0)), want) << x << "," << y << " in the box at " << cx
                                                                     << "," << cy;
                    named += want != nullptr;
                    // Counts hits that have no contour, which are the strokes. Both counters are
                    // checked after the loops, so the comparisons can't pass merely because the
                    // boxes met empty background.
                    lines += want && !g.Record(picking.PickAt(x, y, 0));
                }
            // Outside the box nothing is found, even on a ring reaching out.
            EXPECT_EQ(picking.PickAt(box.Right() + 1, cy, 0), nullptr);
            EXPECT_EQ(picking.PickAt(box.Left() - 1, cy, 0), nullptr);
            // Widening the search by 6 pixels beyond the box must not change the answer, because
            // pixels outside the box hold nothing to find.
            EXPECT_EQ(Named(picking.PickAt(cx, cy, r + 6)), Named(picking.PickAt(cx, cy, r)));
            picking.EndPicking();
        }
    }
    EXPECT_GT(named, 100) << "the boxes met the cells";
    EXPECT_GT(lines, 3) << "and the lines";

    if (GetParam() == Kind::Painter) {
        // Paths wholly outside the box are left out: a far cell stays black.
        int x = 0, y = 0;
        // Picks the cell whose centre has the largest x + y, the bottom-right one, as the farthest
        // from the small box at (2, 2).
        for (GR_Contour* cell : g.cells) {
            const GR_Box2d& b = *cell;
            auto [px, py] = g.Pixel((b.GetMin().x + b.GetMax().x) / 2, (b.GetMin().y + b.GetMax().y) / 2);
            if (px + py > x + y)
                std::tie(x, y) = std::pair{px, py};
        }
        ASSERT_GT(x + y, 150);
        GR_PickingCanvas picking;
        ASSERT_TRUE(picking.BeginDrawForPicking(g.canvas.get(), g.ops, UT_Rect(2, 2, 3, 3)));
        g.ops.m_pickMode = CGraphicOps::PickToolPass;
        g.renderer.Draw(g.ops, g.layer);
        g.ops.m_pickMode = CGraphicOps::NoPicking;
        picking.EndDraw();
        // Shows that the full draw does paint this pixel, so black in the region draw means that
        // the cell was left out.
        ASSERT_NE(whole[size_t(y) * W + size_t(x)], nullptr);
        EXPECT_EQ(g.canvas->GetPixel(unsigned(x), unsigned(y)), VS_RGBA(0, 0, 0, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Frameworks, PickingCanvas, ::testing::Values(Kind::Raster, Kind::Painter),
                         [](const auto& info) { return info.param == Kind::Raster ? "Raster" : "Painter"; });

// A canvas whose pixels are a table, logging every read.
struct TableCanvas : rt::DepthCanvas {
    std::vector<std::pair<unsigned, unsigned>> reads;
    std::map<std::pair<unsigned, unsigned>, VS_RGBA> pixels;
    bool refuse = false;
    VS_RGBA background{10, 20, 30, 255};
    bool BeginDraw(bool, bool, bool) override
    {
        if (refuse)
            return false;
        // The draw counter moves only when a draw is accepted, so a refused begin doesn't look
        // like new content.
        ++m_drawCounter;
        return true;
    }
    void SetBackground(const VS_RGBA& c) override { background = c; }
    VS_RGBA GetBackground() override { return background; }
    VS_RGBA GetPixel(unsigned x, unsigned y) override
    {
        // Every read is logged before the lookup, in the order of the calls. A pixel missing from
        // the table reads as opaque black, which is the background index.
        reads.emplace_back(x, y);
        auto it = pixels.find({x, y});
        return it == pixels.end() ? VS_RGBA(0, 0, 0, 255) : it->second;
    }
};

TEST(PickingCanvasRings, ProbesTopRowThenBottomRowThenTheSides)
{
    TableCanvas canvas;
    CGraphicOps ops;
    GR_PickingCanvas picking;
    ASSERT_TRUE(picking.BeginDrawForPicking(&canvas, ops));
    picking.EndDraw();
    picking.BeginPicking(&canvas, ops);
    canvas.reads.clear();
    EXPECT_EQ(picking.PickAt(10, 10, 2), nullptr);
    // With nothing to hit, the search runs through every ring: 1 pixel, then 8, then 16, so 25
    // reads. Top and bottom rows are probed in turn, column by column, and the corners belong to
    // them, not to the sides.
    const std::vector<std::pair<unsigned, unsigned>> order = {
        {10, 10},
        // ring 1: columns 9..11, top then bottom; then rows 10, left then right
        {9, 9}, {9, 11}, {10, 9}, {10, 11}, {11, 9}, {11, 11}, {9, 10}, {11, 10},
        // ring 2
        {8, 8}, {8, 12}, {9, 8}, {9, 12}, {10, 8}, {10, 12}, {11, 8}, {11, 12}, {12, 8}, {12, 12},
        {8, 9}, {12, 9}, {8, 10}, {12, 10}, {8, 11}, {12, 11}};
    EXPECT_EQ(canvas.reads, order);

    // Probes off the image are not read; radius 0 reads the pixel only.
    canvas.reads.clear();
    // Of the nine pixels around the corner, just (0, 0), (1, 0), (0, 1) and (1, 1) are on the
    // image.
    picking.PickAt(0, 0, 1);
    EXPECT_EQ(canvas.reads.size(), 4u);
    canvas.reads.clear();
    picking.PickAt(50, 50, 0);
    EXPECT_EQ(canvas.reads.size(), 1u);
    // A negative radius behaves like 0. The log isn't cleared before this call, so its single read
    // brings the total to 2.
    picking.PickAt(50, 50, -3);
    EXPECT_EQ(canvas.reads.size(), 2u);
}

TEST(PickingCanvasRings, TheFirstObjectOnTheRingWinsAndBeyondTheListIsNull)
{
    TableCanvas canvas;
    CGraphicOps ops;
    GR_PickingCanvas picking;
    ASSERT_TRUE(picking.BeginDrawForPicking(&canvas, ops));
    auto& t = picking.GetPickingTransform();
    // The two objects take indices 1 and 2 in order of registration. Nothing is drawn; their
    // colours are put into the pixel table by hand below.
    GR_PickingColorTransform::Context a = t.BeginPickableObj(new GR_TextLayerData(nullptr));
    t.EndPickableObj(a);
    GR_PickingColorTransform::Context b = t.BeginPickableObj(new GR_TextLayerData(nullptr));
    t.EndPickableObj(b);
    picking.EndDraw();
    // On ring 1 this pixel is probed sixth, as the last of the rows, and (9, 10) seventh, as the
    // first of the sides. So object 1 must win.
    canvas.pixels[{11, 11}] = GR_PickingColorTransform::IndexColor(1); // bottom row, right
    canvas.pixels[{9, 10}] = GR_PickingColorTransform::IndexColor(2);  // left side
    picking.BeginPicking(&canvas, ops);
    GR_PickableObj* hit = picking.PickAt(10, 10, 1);
    EXPECT_EQ(hit, t.At(GR_PickingColorTransform::IndexColor(1))) << "rows before sides";
    canvas.pixels[{12, 10}] = GR_PickingColorTransform::IndexColor(7);
    EXPECT_EQ(picking.PickAt(12, 10, 0), nullptr) << "an index past the list";
}

TEST(PickingCanvasRings, ARefusingCanvasKeepsItsSettings)
{
    TableCanvas canvas;
    canvas.refuse = true;
    canvas.SetSmoothing(true);
    CGraphicOps ops;
    GR_GraphicOpsColorTransform* before = ops.GetColorTransform();
    GR_PickingCanvas picking;
    EXPECT_FALSE(picking.BeginDrawForPicking(&canvas, ops));
    EXPECT_EQ(canvas.background, VS_RGBA(10, 20, 30, 255));
    EXPECT_TRUE(canvas.GetSmoothing());
    EXPECT_TRUE(canvas.GetTransparency());
    EXPECT_EQ(ops.GetColorTransform(), before);
    EXPECT_FALSE(picking.IsDrawing());

    // A canvas that draws gets black, no smoothing, no blending for the
    // picking draw and its own settings back afterwards.
    canvas.refuse = false;
    ASSERT_TRUE(picking.BeginDrawForPicking(&canvas, ops));
    EXPECT_EQ(canvas.background, VS_RGBA(0, 0, 0, 255));
    EXPECT_FALSE(canvas.GetSmoothing());
    EXPECT_FALSE(canvas.GetTransparency());
    EXPECT_EQ(ops.GetColorTransform(), &picking.GetPickingTransform());
    // Ending the draw must bring back all four settings: background, smoothing, transparency and
    // the colour transform.
    picking.EndDraw();
    EXPECT_EQ(canvas.background, VS_RGBA(10, 20, 30, 255));
    EXPECT_TRUE(canvas.GetSmoothing());
    EXPECT_TRUE(canvas.GetTransparency());
    EXPECT_EQ(ops.GetColorTransform(), before);
}

} // namespace
