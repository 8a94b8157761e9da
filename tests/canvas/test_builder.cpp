/*
 * Checks how canvas calls become either immediate drawing or a recorded list. With no recording
 * open, EndObject draws at once, and the tests read the effect from the text log in calls and the
 * shapes captured in drawn. Between Begin and End the same calls fill a VS_CanvasObj instead,
 * whose arrays and records are then inspected. Both logs keep growing while a canvas lives, so a
 * test that checks a later step clears them first. Other cases cover view culling, the state
 * stack, matrix order, stencil masks and point squares.
 */
#include "TraceCanvas.h"

#include "bitmap/BM_PixelMap.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
const VS_RGBA kRed(255, 0, 0, 255);
const VS_RGBA kGreen(0, 255, 0, 255);
const VS_RGBA kBlue(0, 0, 255, 255);

// Runs body between Begin and End and hands the finished list to the caller, who then owns it. The
// plain function pointer accepts only lambdas without captures; the bodies below can still name
// the colours because those live at namespace scope.
std::unique_ptr<VS_CanvasObj> Record(TraceCanvas& canvas, bool perVertex, void (*body)(TraceCanvas&))
{
    canvas.Begin(perVertex);
    body(canvas);
    return std::unique_ptr<VS_CanvasObj>(canvas.End());
}
} // namespace

TEST(CanvasBuilder, PrimitiveWithoutColourDrawsInCurrentColour)
{
    TraceCanvas canvas;
    canvas.AddColor(kGreen); // outside a primitive: only the current colour
    canvas.BeginTriangleList();
    canvas.AddVertice(VS_Vector(0, 0, 0));
    canvas.AddVertice(VS_Vector(1, 0, 0));
    canvas.AddVertice(VS_Vector(0, 1, 0));
    canvas.EndObject();
    // The three vertices bring no colour, so one array of three greens is set, followed by kind 28
    // with 3 vertices from start 0. Comparing the whole log also shows that AddColor outside the
    // primitive drew nothing.
    std::vector<std::string> expected = {"SetArray 3 0,255,0,255", "RenderVertices 28 3 0", "ClearArrays"};
    EXPECT_EQ(canvas.calls, expected);
    EXPECT_EQ(canvas.GetCurrentKind(), 0u);
    EXPECT_EQ(canvas.GetCurrentColor(), kGreen);
}

TEST(CanvasBuilder, PerVertexColoursBindColourArray)
{
    TraceCanvas canvas;
    canvas.BeginTriangleDuv();
    for (int i = 0; i < 4; ++i) {
        canvas.AddVertice(VS_Vector(float(i), 0, 0));
        // Each vertex gets its colour right after it, so four colours meet four vertices and need
        // no padding. Even positions are blue and odd ones red, which would expose a shifted or
        // repeated colour.
        canvas.AddColor(i % 2 ? kRed : kBlue);
    }
    canvas.EndObject();
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_EQ(canvas.calls[0], "SetArrays");
    EXPECT_EQ(canvas.drawn[0].colours, (std::vector<VS_RGBA>{kBlue, kRed, kBlue, kRed}));
    EXPECT_EQ(canvas.drawn[0].kind, 29u);
}

TEST(CanvasBuilder, ColourPaddingWhenRecording)
{
    TraceCanvas canvas;
    // Colour per vertex: padded to one colour per vertex with the current colour.
    auto list = Record(canvas, true, [](TraceCanvas& c) {
        c.AddColor(kGreen);
        c.BeginTriangleList();
        c.AddVertice(VS_Vector(0, 0, 0));
        // The only colour inside the primitive arrives after the first vertex. It still lands in
        // slot 0, and as it is now the current colour it also pads slots 1 and 2. The green set
        // before the primitive takes no slot, so the count is 3 and not 4.
        c.AddColor(kRed);
        c.AddVertice(VS_Vector(1, 0, 0));
        c.AddVertice(VS_Vector(0, 1, 0));
        c.EndObject();
    });
    ASSERT_EQ(list->Colours().size(), 3u);
    EXPECT_EQ(list->Colours()[0], kRed);
    EXPECT_EQ(list->Colours()[1], kRed);
    EXPECT_EQ(list->Colours()[2], kRed);
    const auto* shape = list->RecordAt<VS_Record::Shape>(0);
    EXPECT_EQ(shape->tag, 28u);
    EXPECT_EQ(shape->vertexCount, 3u);
    EXPECT_EQ(shape->colourCount, 3u);
    EXPECT_EQ(shape->textureIndex, 0u);

    // One colour per primitive: a primitive without colour gets exactly one.
    auto flat = Record(canvas, false, [](TraceCanvas& c) {
        c.AddColor(kBlue);
        c.BeginPolyline();
        c.AddVertice(VS_Vector(0, 0, 0));
        c.AddVertice(VS_Vector(1, 0, 0));
        c.EndObject();
    });
    // Two vertices share a single stored colour here, so colourCount may be smaller than
    // vertexCount and a reader must not index colours by vertex in such a list.
    ASSERT_EQ(flat->Colours().size(), 1u);
    EXPECT_EQ(flat->Colours()[0], kBlue);
    EXPECT_EQ(flat->RecordAt<VS_Record::Shape>(0)->colourCount, 1u);
    EXPECT_TRUE(canvas.calls.empty()) << "recording draws nothing";
}

TEST(CanvasBuilder, SwapFlagExchangesRedAndBlue)
{
    TraceCanvas canvas(true);
    canvas.BeginPointList();
    // The exchange happens on entry: (1, 2, 3, 4) becomes (3, 2, 1, 4), with green and alpha
    // untouched. The current colour and the array sent for drawing both hold the exchanged form.
    canvas.AddColor(VS_RGBA(1, 2, 3, 4));
    EXPECT_EQ(canvas.GetCurrentColor(), VS_RGBA(3, 2, 1, 4));
    canvas.AddVertice(VS_Vector(0, 0, 0));
    canvas.EndObject();
    EXPECT_EQ(canvas.calls[0], "SetArray 1 3,2,1,4");
    EXPECT_EQ(canvas.calls[1], "Points 1 1");
}

TEST(CanvasBuilder, IndexBasesAndGroups)
{
    TraceCanvas canvas;
    canvas.Begin(false);
    for (int i = 0; i < 3; ++i)
        canvas.AddVertice(VS_Vector(float(i), 0, 0));
    // Without a group the index base is the vertex count at the primitive's start.
    canvas.BeginIndexedTriangleSet();
    canvas.AddIndex(0);
    canvas.AddIndex(1);
    canvas.AddIndex(2);
    canvas.EndObject();
    // In a group (base 3 here) the base stays the group's, whatever comes later.
    canvas.BeginGroupOfIndexedPrimitives();
    // This fourth vertex raises the count to 4. If the next group start took effect, the base
    // would move from 3 to 4 and the indices checked below would come out as 4 and 5.
    canvas.AddVertice(VS_Vector(9, 9, 0));
    canvas.BeginGroupOfIndexedPrimitives(); // ignored: the first base stays
    EXPECT_TRUE(canvas.InGroup());
    canvas.BeginIndexedTriangleSet();
    canvas.AddIndex(0);
    canvas.AddIndex(1);
    canvas.EndObject();
    canvas.EndGroupOfIndexedPrimitives();
    EXPECT_FALSE(canvas.InGroup());
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    ASSERT_EQ(list->Indices().size(), 5u);
    EXPECT_EQ(list->Indices()[0], 3u);
    EXPECT_EQ(list->Indices()[2], 5u);
    EXPECT_EQ(list->Indices()[3], 3u); // 0 + vertex start 0 + group base 3
    EXPECT_EQ(list->Indices()[4], 4u);
    // Records lie back to back, so the second one starts one record length of tag 23 after
    // position 0. Its indexStart is 3 because the first primitive used index slots 0 to 2.
    const auto* second = list->RecordAt<VS_Record::IndexedShape>(VS_Record::Length(23));
    EXPECT_EQ(second->tag, 23u);
    EXPECT_EQ(second->indexCount, 2u);
    EXPECT_EQ(second->indexStart, 3u);
}

TEST(CanvasBuilder, IndexedPrimitiveDrawsThroughIndices)
{
    TraceCanvas canvas;
    canvas.BeginIndexedTriangleSet();
    for (int i = 0; i < 4; ++i)
        canvas.AddVertice(VS_Vector(float(i), 0, 0));
    canvas.AddIndex(0);
    canvas.AddIndex(2);
    canvas.AddIndex(3);
    canvas.EndObject();
    // Entry 0 of the log is the colour set-up, so the draw is entry 1. Vertex 1 is never
    // referenced: the second drawn vertex comes from index 2 and therefore has x = 2.
    EXPECT_EQ(canvas.calls[1], "RenderIndexVertices 23 3 0 2 3");
    EXPECT_EQ(canvas.drawn[0].vertices[1].x, 2.0f);
}

TEST(CanvasBuilder, FlatObjectOutCodes)
{
    TraceCanvas canvas;
    // With identity matrices the view is the square from -1 to 1. A box is rejected when its four
    // corners all lie beyond one same side. The last two boxes have no corner inside, yet their
    // corners lie beyond different sides, so they must be kept.
    struct Case {
        VS_Vector min, max;
        bool visible;
    } cases[] = {
        {VS_Vector(-0.5f, -0.5f, 0), VS_Vector(0.5f, 0.5f, 0), true},   // inside
        {VS_Vector(0.5f, 0.5f, 0), VS_Vector(3, 3, 0), true},           // one corner inside
        {VS_Vector(-5, -0.5f, 0), VS_Vector(-2, 0.5f, 0), false},       // left of x = -1
        {VS_Vector(2, -0.5f, 0), VS_Vector(4, 0.5f, 0), false},         // right
        {VS_Vector(-0.5f, 2, 0), VS_Vector(0.5f, 3, 0), false},         // above
        {VS_Vector(-3, -3, 0), VS_Vector(-2, -2, 0), false},            // left and below
        {VS_Vector(-3, -3, 0), VS_Vector(3, 3, 0), true},               // covers the view
        {VS_Vector(-3, -0.5f, 0), VS_Vector(3, 0.5f, 0), true},         // crosses left to right
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas.BeginFlatObject(c.min, c.max, 7, 1), c.visible) << Str(c.min) << " " << Str(c.max);

    // Rotated a quarter turn less 45 degrees: one corner left only, one below
    // only, none inside and no side shared.
    VS_Matrix m;
    // At 45 degrees the corner (-1.6, 0.2) moves to about (-1.27, -0.99), which is left only, and
    // (-1.6, -0.2) to about (-0.99, -1.27), which is below only. No side is common to the four
    // corners, so the box is kept although it passes just outside the view's corner. The test may
    // keep too much, but must not drop a visible box.
    m.RotateZMatrix(0.78539816f);
    canvas.SetModelMatrix(m);
    EXPECT_TRUE(canvas.BeginFlatObject(VS_Vector(-2.2f, -0.2f, 0), VS_Vector(-1.6f, 0.2f, 0), 0, 1));
    EXPECT_FALSE(canvas.BeginFlatObject(VS_Vector(-4, -0.2f, 0), VS_Vector(-3, 0.2f, 0), 0, 1));
}

TEST(CanvasBuilder, SaveRestoreAgainstPushPop)
{
    TraceCanvas canvas;
    VS_Matrix moved;
    moved.TranslateMatrix(5, 6, 0);

    // PopMatrix after SaveGraphicState restores the whole state.
    canvas.SetTransparency(false);
    // The saved entry holds transparency off and the identity model matrix; the two setters after
    // it change both, so the pop has something to undo.
    canvas.SaveGraphicState();
    canvas.SetModelMatrix(moved);
    canvas.SetTransparency(true);
    canvas.calls.clear();
    canvas.PopMatrix();
    EXPECT_TRUE(canvas.Has("SetTransparencyImpl 0"));
    EXPECT_TRUE(canvas.Has("SetDepthMode 00"));
    EXPECT_TRUE(canvas.Has("SetDepthTestImpl 5"));
    EXPECT_TRUE(canvas.Has("SetSmoothingImpl 0"));
    EXPECT_EQ(canvas.Model(), VS_Matrix::CreateIdentity());
    EXPECT_FALSE(canvas.GetTransparency());

    // RestoreGraphicState after PushMatrix restores only the matrices.
    canvas.PushMatrix();
    canvas.SetModelMatrix(moved);
    canvas.SetTransparency(true);
    canvas.calls.clear();
    canvas.RestoreGraphicState();
    // What is restored depends on how the entry was saved, not on which call takes it off. The
    // exact list shows that no other state is sent, and transparency stays on.
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"SetModelMatrixImpl", "SetProjectionMatrixImpl"}));
    EXPECT_EQ(canvas.Model(), VS_Matrix::CreateIdentity());
    EXPECT_TRUE(canvas.GetTransparency());

    // An empty stack is left alone.
    canvas.calls.clear();
    canvas.PopMatrix();
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(CanvasBuilder, ModelAndPostProjectionMatrices)
{
    TraceCanvas canvas;
    VS_Matrix t, s;
    t.TranslateMatrix(1, 0, 0);
    s.ScaleMatrix(2, 2, 1);
    canvas.SetModelMatrix(t);
    canvas.AddModelMatrix(s); // s acts first
    // Vectors multiply from the left, so the left factor acts first. That is why the added model
    // matrix goes in front, the post-projection matrix goes behind, and the model stands before
    // the projection in the combined matrix.
    EXPECT_EQ(canvas.Model(), s * t);
    canvas.SetProjectionMatrix(t);
    canvas.AddPostProjectionMatrix(s); // s acts last
    EXPECT_EQ(canvas.Projection(), t * s);
    EXPECT_EQ(canvas.GetWorld2NormalizedDeviceMatrix(), (s * t) * (t * s));
}

TEST(CanvasBuilder, StencilMaskHelpers)
{
    TraceCanvas canvas;
    using S = VS_Canvas;
    canvas.Modes() = {S::StencilDrawAndMark, S::StencilTest, S::StencilDrawAndMark};
    // Level n owns bit n. Draw-and-mark levels 0 and 2 are written, giving 1 + 4 = 5; test level 1
    // must be set, giving 2; the comparison covers the three bits, giving 7.
    EXPECT_EQ(canvas.GetStencilWriteMask(), 5u);
    EXPECT_EQ(canvas.GetStencilFunctionValue(), 2u);
    EXPECT_EQ(canvas.GetStencilFunctionMask(), 7u);
    canvas.Modes() = {S::StencilDrawAndMark, S::StencilMaskOnly, S::StencilDrawAndMark, S::StencilTest,
                      S::StencilMaskOnly, S::StencilDrawAndMark};
    // Highest mask-only level 4, plus the draw-and-mark level 5 above it.
    EXPECT_EQ(canvas.GetStencilWriteMask(), 0x30u);
    // Levels 0 to 2 drop out of the masks. Only test level 3 must be set, giving 8, and the
    // comparison covers levels 3, 4 and 5: 8 + 16 + 32 = 0x38.
    EXPECT_EQ(canvas.GetStencilFunctionValue(), 8u);
    EXPECT_EQ(canvas.GetStencilFunctionMask(), 0x38u);
    canvas.Modes().clear();
    EXPECT_EQ(canvas.GetStencilWriteMask(), 0u);
    EXPECT_EQ(canvas.GetStencilFunctionMask(), 0u);
}

TEST(CanvasBuilder, ClippingMasksAndFlattenUseTheStencil)
{
    TraceCanvas canvas;
    canvas.BeginClippingMask(true, 1);
    canvas.EndClippingMask(1);
    canvas.ClearClippingMask(VS_Vector(), VS_Vector(), 1);
    // Each mask call reaches its Impl hook before the stencil call. Clearing also sends the
    // matrices, depth mode, transparency, depth test and smoothing again, after the stencil is
    // cleared.
    std::vector<std::string> expected = {"BeginClippingMaskImpl 1",
                                         "BeginStencil 1 none 0,0,0 0,0,0",
                                         "EndClippingMaskImpl",
                                         "EndStencil",
                                         "ClearClippingMaskImpl",
                                         "ClearStencil",
                                         "SetModelMatrixImpl",
                                         "SetProjectionMatrixImpl",
                                         "SetDepthMode 00",
                                         "SetTransparencyImpl 1",
                                         "SetDepthTestImpl 5",
                                         "SetSmoothingImpl 0"};
    EXPECT_EQ(canvas.calls, expected);

    CGraphicOps ops;
    canvas.calls.clear();
    canvas.BeginFlatten(ops, true);
    EXPECT_TRUE(ops.GetFlatten());
    // While flattening is open, one stencil level is active and writes bit 0. The flag on ops is
    // set and reset by the same pair of calls, so they must stay balanced.
    EXPECT_EQ(canvas.GetStencilWriteMask(), 1u);
    canvas.EndFlatten(ops, true, kRed);
    EXPECT_FALSE(ops.GetFlatten());
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"BeginStencil 0 none 0,0,0 0,0,0", "EndStencil", "ClearStencil"}));
}

TEST(CanvasBuilder, NestedBeginStartsOver)
{
    TraceCanvas canvas;
    canvas.Begin(false);
    canvas.PushMatrix();
    {
        LogCapture log;
        // The second Begin reports the error, drops what was recorded so far and starts an empty
        // list. The PushMatrix record is gone, which is why PrimitiveEnd is 0 below.
        canvas.Begin(false);
        EXPECT_EQ(log.Texts(), QStringList{"Error... nested canvas obj..."});
    }
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->PrimitiveEnd(), 0u);
    // End closed the recording, so a further End has no list to give and returns null.
    EXPECT_EQ(canvas.End(), nullptr);
    // An unfinished recording dies with the builder (no leak under ASan).
    canvas.Begin(true);
}

TEST(CanvasBuilder, Points2ColorsBorderSquares)
{
    // The viewport is 100 by 50 pixels, so one pixel measures 0.02 in x and 0.04 in y. A size of 4
    // reaches two pixels from the centre, 0.04 and 0.08, and the inner square one pixel less, 0.02
    // and 0.04. This leaves a border one pixel wide.
    TraceCanvas canvas(false, 100, 50);
    canvas.SetPointSize(4);
    const VS_Vector points[3] = {VS_Vector(0, 0, 0), VS_Vector(0.5f, 0, 1), VS_Vector(0, 0, -1)};
    // The colours come in pairs per point, border first and then inside, so three points need six.
    const VS_RGBA colours[6] = {kRed, kGreen, kRed, kGreen, kRed, kGreen};
    canvas.drawn.clear();
    canvas.Points2Colors(3, points, colours);
    ASSERT_EQ(canvas.drawn.size(), 2u) << "depth -1 and 1 are not drawn";
    const auto& outer = canvas.drawn[0];
    const auto& inner = canvas.drawn[1];
    EXPECT_EQ(outer.kind, 29u);
    EXPECT_FLOAT_EQ(outer.vertices[0].x, -0.04f);
    EXPECT_FLOAT_EQ(outer.vertices[0].y, -0.08f);
    EXPECT_FLOAT_EQ(outer.vertices[2].x, 0.04f);
    EXPECT_FLOAT_EQ(inner.vertices[2].x, 0.02f);
    EXPECT_FLOAT_EQ(inner.vertices[2].y, 0.04f);
    EXPECT_EQ(outer.colours[0], kRed);
    EXPECT_EQ(inner.colours[0], kGreen);

    // At size 2 the outer square reaches one pixel from the centre and the inner one shrinks to
    // nothing. It is still drawn, so the count stays at two shapes.
    canvas.SetPointSize(2);
    canvas.drawn.clear();
    canvas.Points2Colors(1, points, colours);
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.drawn[1].vertices[0], canvas.drawn[1].vertices[2]) << "empty inner square";
    EXPECT_EQ(canvas.Model(), VS_Matrix::CreateIdentity());
}

TEST(CanvasBuilder, AddBitmapDiscardsPendingAndRecordsNothingOfItsOwn)
{
    TraceCanvas canvas;
    BM_PixelMap<BM_PixelRgba32> image(2, 2);
    canvas.Begin(false);
    // This vertex belongs to no finished primitive when the bitmap arrives, so it is dropped
    // instead of being left in the list.
    canvas.AddVertice(VS_Vector(1, 1, 0));
    canvas.AddBitmap(image);
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    EXPECT_EQ(list->PrimitiveEnd(), 0u);
    EXPECT_TRUE(list->Vertices().empty()) << "pending arrays discarded";
    EXPECT_TRUE(canvas.Has("AddBitmapImpl"));
}
