// Single paths and outlines drawn straight onto the visual canvas for tools.

#include "RenderHelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace rt;

// Each use builds its own Direct, so the drawn lists of different cases never mix. The destructor
// detaches the canvas because members die in reverse order: canvas goes before ops, which would
// otherwise still be attached to a dead object.
struct Direct {
    Direct()
    {
        // With alpha 100 in the palette the opaque rule becomes visible: the style form must
        // report alpha 255, not 100.
        ink = pal.Add(CM_Rgba(10, 20, 30, 100));
        ops.AttachPalettes(&pal.list, 0);
        Attach(ops, &canvas);
        Place(ops, 200, 200, 1.1); // drawing-mode scale 1
    }
    ~Direct() { Attach(ops, nullptr); }
    size_t Count(unsigned kind) const
    {
        size_t n = 0;
        for (const auto& d : canvas.drawn)
            n += d.kind == kind;
        return n;
    }
    Palettes pal;
    CM_Color* ink;
    CGraphicOps ops;
    DepthCanvas canvas;
    GR_LayerRenderer renderer;
};

TEST(ToolPaths, BezierPathsTakeTheirStyleWithOpaqueColour)
{
    struct Case {
        GR_LineStyle::LineType type;
        float thickness;
        unsigned kind;  // what reaches the canvas
        VS_RGBA colour;
    };
    const Case cases[] = {
        {GR_LineStyle::ThickLine, 4, VS_CanvasObjBuilder::TriangleList, VS_RGBA(10, 20, 30, 255)},
        {GR_LineStyle::Hairline, 0, VS_CanvasObjBuilder::Polyline, VS_RGBA(10, 20, 30, 255)},
        // Not a visible line: one device pixel each side, in the fixed colour.
        {GR_LineStyle::NoLine, 0, VS_CanvasObjBuilder::TriangleList, VS_RGBA(64, 128, 255, 255)},
    };
    for (const Case& c : cases) {
        Direct d;
        d.renderer.DrawBezierPath(d.ops, Polyline({{10, 10}, {80, 40}, {150, 10}}),
                                  GR_LineStyle(c.type, d.ink->GetColorId(), c.thickness, true), 1.0f);
        // Calling front() on an empty list is undefined, so an empty result has to stop the test
        // here.
        ASSERT_FALSE(d.canvas.drawn.empty()) << c.type;
        EXPECT_EQ(d.canvas.drawn.front().kind, c.kind) << c.type;
        EXPECT_EQ(d.canvas.drawn.front().colours.front(), c.colour) << c.type;
    }

    // The colour form: always rounded, width as given.
    Direct d;
    // Unlike the style form, this one keeps the alpha it is given, 4 here. The thickness 3 counts
    // to each side of the path.
    d.renderer.DrawBezierPath(d.ops, Polyline({{10, 10}, {80, 40}}), VS_RGBA(1, 2, 3, 4), false, 3.0f, 1.0f);
    ASSERT_EQ(d.Count(VS_CanvasObjBuilder::TriangleList), 1u);
    // A capsule of w = 6: circle list 1 (four vectors) and four side points.
    EXPECT_EQ(d.canvas.drawn.front().vertices.size(), 3u * 6u);
    EXPECT_EQ(d.canvas.drawn.front().colours.front(), VS_RGBA(1, 2, 3, 4));
}

TEST(ToolPaths, OutlinesArePolylinesPerFlattenedPiece)
{
    Direct d;
    GR_VectorDrawingObj drawing;
    GR_Layer* layer = AddLayer(drawing);
    // The second ring lies inside the first and becomes a hole, so (5, 5), between the two, picks
    // the face bounded by both rings.
    AddRing(layer, {{0, 0}, {60, 0}, {60, 60}, {0, 60}});
    AddRing(layer, {{20, 20}, {40, 20}, {40, 40}, {20, 40}});
    const GR_Contour* face = FaceAt(layer, GR_Point2d(5, 5));
    ASSERT_NE(face, nullptr);
    d.renderer.DrawContourOutline(d.ops, face, VS_RGBA(200, 0, 0, 255));
    EXPECT_EQ(d.Count(VS_CanvasObjBuilder::Polyline), 8u) << "four sides and the hole's four";
    for (const auto& p : d.canvas.drawn)
        EXPECT_EQ(p.colours.front(), VS_RGBA(200, 0, 0, 255));
    EXPECT_TRUE(d.canvas.Has("SetLineWidthImpl 1.000000"));

    // Count runs over the whole drawn list, so it is emptied first; the 4 expected next would
    // otherwise read 12.
    d.canvas.drawn.clear();
    d.renderer.DrawSingleContourOutline(d.ops, face, VS_RGBA(200, 0, 0, 255));
    EXPECT_EQ(d.Count(VS_CanvasObjBuilder::Polyline), 4u);

    d.canvas.drawn.clear();
    GR_VectorStroke* s = AddStroke(layer, Polyline({{100, 0}, {120, 5}, {140, 0}, {160, 9}}), GR_LineStyle());
    d.renderer.DrawVectorStrokeCenterLine(d.ops, s, VS_RGBA(0, 0, 9, 255), 2.5f);
    // A centre line stays one polyline through its four points, where the outlines gave one
    // polyline per side.
    ASSERT_EQ(d.Count(VS_CanvasObjBuilder::Polyline), 1u);
    EXPECT_EQ(d.canvas.drawn.front().vertices.size(), 4u);
    EXPECT_TRUE(d.canvas.Has("SetLineWidthImpl 2.500000"));
}

} // namespace
