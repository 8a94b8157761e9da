// Layers drawn on the real canvases: the QPainter canvas on an image (the
// path route) and the OpenGL canvas on an off-screen host under Xvfb (the
// triangulated route), on drawings made and painted through the edit facade.

#include "render/GR_LayerRenderer.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "render/CGraphicOpsRend.h"
#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/edit/GR_Paint.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include "render/gl/GLDriverKept.h"
#include "support/ImagePSNR.h"
#include "support/OffscreenCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The tests build a Scene, which ties an off-screen surface, a palette, a drawing and a layer
// renderer together, then draw a frame and read single pixels back. Frame is the ordinary route
// from layer to image; the picking test runs the same steps by hand with another colour transform
// in place. Colour changes are written straight into palette markers, and the cached canvas
// object's address is compared across frames to tell recolouring from rebuilding. A Scene whose
// surface is not valid stays half built, so the tests check a GL surface before they go on.
constexpr unsigned W = 240, H = 200;
const VS_RGBA kWhite(255, 255, 255, 255);

using Kind = OffscreenCanvas::Kind;

GR_StrokeData Line(const std::vector<GR_Point2d>& pts, const GR_LineStyle& style = GR_LineStyle())
{
    GR_StrokeData data;
    for (const GR_Point2d& p : pts)
        data.Append(p, true);
    data.SetLineStyle(style);
    return data;
}

// A drawing made through the edit facade: a square with a square hole and a
// triangle island in it, painted; pencil lines (round and plain) and a
// hairline over it.
struct Scene {
    // With no valid surface the constructor returns early: the palette and the three colours stay
    // null and no canvas is attached, so callers must test surface.Valid() before Paintings, Lines
    // or Frame.
    explicit Scene(Kind kind) : surface(kind, W, H), access(&ops)
    {
        if (!surface.Valid())
            return;
        palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        red = Colour(CM_Rgba(220, 30, 30, 255));
        blue = Colour(CM_Rgba(30, 30, 220, 255));
        ink = Colour(CM_Rgba(20, 120, 20, 255));
        ops.AttachPalettes(&palettes, 0);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(surface.canvas());
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // Drawing coordinates become pixels with y down: (0, 0) lands on (-1, 1) and (240, 200) on
        // (1, -1). The points given to Line, Paint and surface.At can therefore be the same
        // numbers.
        p.Scale(2.0f / W, -2.0f / H, 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        access.SetCurrentDrawing(&drawing);
    }
    ~Scene()
    {
        // Id() reads the layer, so a scene that never made one must not ask for it. The cached
        // objects live in a manager outside the scene and are dropped here, while the surface
        // still exists.
        if (layer)
            VS_CanvasObjManager::Instance().DestroyAllCanvasObj(Id());
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
    }
    // The marker is added under the palette's current style, the same style the tests later use to
    // find and change it.
    CM_Color* Colour(const CM_Rgba& c)
    {
        const CM_StyleId s = palette->GetCurrentStyleId();
        auto* colour = new CM_Color(s, UT_String("c"), CM_Color::Solid, 0, false);
        colour->AddColorMarker(s, CM_GradientData(0.0, c));
        palette->AddColor(colour);
        return colour;
    }
    // Builds three nested closed outlines: a square from 20 to 140, a hole from 50 to 110 and a
    // triangle within the hole. Only the outer ring and the triangle get a colour, so the hole
    // shows the background. The layer is stored in the scene because Paint, Id, Frame and the
    // destructor all work on it.
    GR_Layer* Paintings(bool withLines = false)
    {
        layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // Thin lines (drawn in picking passes only): the batch drops strokes
        // without line or colour.
        const GR_LineStyle thin(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Line({{20, 20}, {140, 20}, {140, 140}, {20, 140}, {20, 20}}, thin), layer);
        access.Insert(Line({{50, 50}, {110, 50}, {110, 110}, {50, 110}, {50, 50}}, thin), layer);
        access.Insert(Line({{60, 100}, {100, 100}, {80, 60}, {60, 100}}, thin), layer);
        access.EndOperations(true);
        // The lines keep clear of the square, which ends at 140: the pencils start at x = 160 and
        // the hairline at y = 170, so the sample points inside the square are unaffected.
        if (withLines)
            Lines();
        Paint(GR_Point2d(30, 30), red->GetColorId());
        Paint(GR_Point2d(80, 90), blue->GetColorId());
        return layer;
    }
    // Colours the face under a point and returns it, or null when no face holds the point.
    // Painting the same point again replaces the colour, which the gradient test relies on. The
    // optional placement is the matrix that positions a gradient on the face.
    GR_Contour* Paint(const GR_Point2d& at, const CM_ColorId_t& id,
                      const GR_Matrix2x3* placement = nullptr)
    {
        GR_Contour* c = FaceAt(at);
        if (!c)
            return nullptr;
        UT_SharedPtr<GR_Color> colour =
            placement ? GR_Color::CreateWith(id, *placement) : GR_Color::CreateWith(id);
        access.SetContourColor(c, colour);
        return c;
    }
    // Among the contours that contain the point the one with the smallest area wins, so a nested
    // shape is preferred to what surrounds it: at (80, 90) the triangle's outline encloses 800
    // against 3600 for the hole's. Outline contours are passed over, and the result is null if
    // nothing matches.
    GR_Contour* FaceAt(const GR_Point2d& p)
    {
        GR_Contour* best = nullptr;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->IsContaining(p, GR_Constants::EvenOdd) &&
                (!best || (*it)->GetArea() < best->GetArea()))
                best = *it;
        return best;
    }
    void Lines(uint8_t alpha = 255)
    {
        if (alpha != 255)
            ink->GetVersion(palette->GetCurrentStyleId())[0].m_color = CM_Rgba(20, 120, 20, alpha);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(Line({{160, 30}, {220, 60}, {170, 90}}, GR_LineStyle(GR_LineStyle::ThickLine, ink->GetColorId(), 5, true)),
                      layer);
        access.Insert(Line({{160, 120}, {225, 130}, {180, 180}}, GR_LineStyle(GR_LineStyle::ThickLine, ink->GetColorId(), 4, false)),
                      layer);
        access.Insert(Line({{10, 170}, {150, 190}}, GR_LineStyle(GR_LineStyle::Hairline, ink->GetColorId(), 0, true)),
                      layer);
        access.EndOperations(true);
    }
    VS_CanvasObjId Id() const { return VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId()); }
    // Looks the object up under the layer's id and the scale the renderer uses for the present
    // ops. The tests only compare the address: the same pointer after another draw means the
    // object was kept.
    VS_Shader* Cached() { return VS_CanvasObjManager::Instance().GetCanvasObj(Id(), renderer.GetDiscretizationScale(ops), 1).get(); }
    QImage Frame()
    {
        // An EXPECT lets the frame go on after a failed begin, and it can be used here because,
        // unlike an ASSERT, it does not return from a function that has a result.
        EXPECT_TRUE(surface.canvas()->BeginDraw(true, true, false));
        renderer.Draw(ops, layer);
        surface.canvas()->EndDraw(false);
        return surface.Image();
    }

    OffscreenCanvas surface; // made first: colours learn of the back end current when they are made
    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    CM_Color* red = nullptr;
    CM_Color* blue = nullptr;
    CM_Color* ink = nullptr;
    CGraphicOps ops;
    GR_VectorDrawingObj drawing;
    GR_DrawingAccess access;
    GR_Layer* layer = nullptr;
    GR_LayerRenderer renderer;
};

class Canvases : public ::testing::TestWithParam<Kind> {};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test body itself. It expands to two statements and leaves the last semicolon to the caller, and
// GetParam ties it to TEST_P.
#define SCENE(name)                                                                                                    \
    Scene name(GetParam());                                                                                            \
    if (!name.surface.Valid())                                                                                         \
    GTEST_SKIP() << "no OpenGL context can be made here"

TEST_P(Canvases, PaletteEditShowsOnTheNextDrawWithoutRebuild)
{
    SCENE(s);
    s.Paintings();
    s.Frame();
    EXPECT_EQ(s.surface.At(30, 30), VS_RGBA(220, 30, 30, 255));
    EXPECT_EQ(s.surface.At(80, 90), VS_RGBA(30, 30, 220, 255));
    // x = 52 is two pixels inside the hole's left edge, and at y = 80 the triangle only spans 70
    // to 90, so neither painted face reaches this point.
    EXPECT_EQ(s.surface.At(52, 80), kWhite) << "the hole";
    VS_Shader* list = s.Cached();
    ASSERT_NE(list, nullptr);

    // The marker is changed in place, so the canvas objects are told separately, by the call
    // below, that their colours are out of date.
    s.red->GetVersion(s.palette->GetCurrentStyleId())[0].m_color = CM_Rgba(250, 200, 0, 255);
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
    s.Frame();
    EXPECT_EQ(s.surface.At(30, 30), VS_RGBA(250, 200, 0, 255));
    EXPECT_EQ(s.Cached(), list) << "recoloured in place";
}

TEST_P(Canvases, ColourTurnedGradientKeepsItsTrianglesAndShowsTheStops)
{
    SCENE(s);
    s.Paintings();
    // The gradient's unit x axis across the square, left to right.
    const GR_Matrix2x3 across(120, 0, 0, 120, 20, 20);
    // Red is still a solid colour here, but the face already carries the gradient's placement when
    // the first frame builds its triangles. Turning the colour into a gradient later then needs no
    // new geometry.
    s.Paint(GR_Point2d(30, 30), s.red->GetColorId(), &across);
    s.Frame();
    VS_Shader* list = s.Cached();
    ASSERT_NE(list, nullptr);
    const CM_StyleId style = s.palette->GetCurrentStyleId();
    s.red->ChangeColorType(CM_Color::LinearGradient);
    s.red->Clear(style);
    s.red->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(255, 0, 0, 255)));
    s.red->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(0, 0, 255, 255)));
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
    s.Frame();
    EXPECT_EQ(s.Cached(), list) << "no rebuild";
    // The position along the gradient is (x - 20) / 120. At x = 24 that is 0.03, or about 246 red
    // and 9 blue; x = 136 mirrors it, and x = 80 is the midpoint at about 127 each. All three
    // points lie on the ring, outside the hole.
    const VS_RGBA left = s.surface.At(24, 80), right = s.surface.At(136, 80), middle = s.surface.At(80, 30);
    EXPECT_GT(left.red, 220);
    EXPECT_LT(left.blue, 35);
    EXPECT_GT(right.blue, 220);
    EXPECT_LT(right.red, 35);
    EXPECT_NEAR(middle.red, 127, 20);
    EXPECT_NEAR(middle.blue, 127, 20);
    EXPECT_EQ(s.surface.At(80, 90), VS_RGBA(30, 30, 220, 255)) << "the island keeps its colour";
}

TEST_P(Canvases, PickingPaintsPickablesAndTheNextDrawRestoresThePalette)
{
    SCENE(s);
    s.Paintings(true);
    s.Paint(GR_Point2d(53, 80), kCM_NoColorId); // unpainted: the empty colour
    s.Frame();
    EXPECT_EQ(s.surface.At(53, 80), kWhite);

    // Records which object was given which colour during the draw, so that At can turn a pixel
    // read from the surface back into the object drawn there.
    GR_PickingColorTransform picking;
    s.ops.SetColorTransform(&picking);
    s.ops.m_pickMode = CGraphicOps::PickToolPass;
    s.surface.canvas()->BeginDraw(true, true, false);
    s.renderer.Draw(s.ops, s.layer);
    s.surface.canvas()->EndDraw(false);
    // dynamic_cast passes a null through, so the assertions below catch both a pixel that belongs
    // to no object and one that belongs to an object of another type.
    auto* square = dynamic_cast<GR_SolidContourData*>(picking.At(s.surface.At(30, 30)));
    auto* island = dynamic_cast<GR_SolidContourData*>(picking.At(s.surface.At(80, 90)));
    ASSERT_NE(square, nullptr);
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(square->m_contour, s.FaceAt(GR_Point2d(30, 30)));
    EXPECT_EQ(island->m_contour, s.FaceAt(GR_Point2d(80, 90)));
    // (220, 60) is the corner of the line of thickness 5; the thickness tells it from the other
    // pencil line, which has 4.
    auto* pencil = dynamic_cast<GR_StyledStrokeData*>(picking.At(s.surface.At(220, 60)));
    ASSERT_NE(pencil, nullptr) << "a stroke group is one pickable";
    EXPECT_EQ(pencil->m_stroke->GetLineStyle().GetThickness(), 5.0f);
    // The unpainted hole (the empty colour) is drawn in picking passes only.
    auto* hole = dynamic_cast<GR_SolidContourData*>(picking.At(s.surface.At(53, 80)));
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->m_contour, s.FaceAt(GR_Point2d(53, 80)));
    EXPECT_EQ(hole->m_contour->GetInsideColor()->GetColorID(), kCM_NoColorId);
    EXPECT_EQ(picking.At(s.surface.At(200, 10)), nullptr) << "background";

    // Scene-planning picking: the whole layer in the level's one colour.
    picking.ClearPickingObjCol();
    s.ops.m_pickMode = CGraphicOps::PickSceneObjects;
    // The level is opened before the draw and closed after it with the context returned here. Its
    // colour is read while it is still open, since that is the colour the whole layer is expected
    // to take.
    GR_PickingColorTransform::Context level = picking.BeginPickableObj(new GR_TextLayerData(nullptr));
    const VS_RGBA levelColour = picking.GetCurrentColor();
    s.surface.canvas()->BeginDraw(true, true, false);
    s.renderer.Draw(s.ops, s.layer);
    s.surface.canvas()->EndDraw(false);
    picking.EndPickableObj(level);
    // Square, island, pencil line and a point one pixel inside the square's far corner.
    for (auto [x, y] : {std::pair{30u, 30u}, {80u, 90u}, {220u, 60u}, {139u, 139u}})
        EXPECT_EQ(s.surface.At(x, y), levelColour) << x << "," << y;

    // The picking transform is a local that is destroyed before the scene, so ops must not be left
    // pointing to it. The frame that follows also shows that the picking colours did not stay
    // behind in the renderer's objects.
    s.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
    s.ops.m_pickMode = CGraphicOps::NoPicking;
    s.Frame();
    EXPECT_EQ(s.surface.At(30, 30), VS_RGBA(220, 30, 30, 255));
    EXPECT_EQ(s.surface.At(220, 60), VS_RGBA(20, 120, 20, 255));
    EXPECT_EQ(s.surface.At(53, 80), kWhite);
}

// One coat of alpha 128 over white gives red 20 * 128/255 + 255 * 127/255, about 137; a second
// coat would bring it to about 78. Equal pixels on a single line and at the crossing therefore
// prove one coat.
TEST_P(Canvases, TranslucentPencilLinesCoverTheirOverlapOnce)
{
    SCENE(s);
    s.layer = new GR_Layer(&s.drawing, GR_Layer::General);
    s.drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(s.layer));
    s.ink->GetVersion(s.palette->GetCurrentStyleId())[0].m_color = CM_Rgba(20, 120, 20, 128);
    const GR_LineStyle pencil(GR_LineStyle::ThickLine, s.ink->GetColorId(), 6, true);
    // Two lines crossing at (100, 100), joined at (180, 100): one group.
    s.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    s.access.Insert(Line({{20, 100}, {180, 100}}, pencil), s.layer);
    s.access.Insert(Line({{180, 100}, {100, 20}, {100, 180}}, pencil), s.layer);
    s.access.EndOperations(true);
    s.Frame();
    const VS_RGBA single = s.surface.At(50, 100);
    EXPECT_NE(single, kWhite);
    EXPECT_LT(single.red, 200) << "half covered";
    EXPECT_EQ(s.surface.At(100, 100), single) << "the crossing is covered once";
    EXPECT_EQ(s.surface.At(100, 150), single);
}

TEST(RenderCanvasesGL, UnconnectedTranslucentPencilLinesShareTheMask)
{
    for (int stencil : {1, 0}) {
        // Stored before the scene is made, so that everything in this round of the loop sees the
        // same setting.
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("useStencilForPencils"), stencil);
        Scene s(Kind::GL);
        if (!s.surface.Valid())
            GTEST_SKIP() << "no OpenGL context can be made here";
        s.layer = new GR_Layer(&s.drawing, GR_Layer::General);
        s.drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(s.layer));
        s.ink->GetVersion(s.palette->GetCurrentStyleId())[0].m_color = CM_Rgba(20, 120, 20, 128);
        // Two lines of different widths (two groups) crossing without a joint:
        // added outside a batch, so nothing cuts them.
        GR_StrokeData a = Line({{20, 100}, {180, 100}}, GR_LineStyle(GR_LineStyle::ThickLine, s.ink->GetColorId(), 6, true));
        GR_StrokeData b = Line({{100, 20}, {100, 180}}, GR_LineStyle(GR_LineStyle::ThickLine, s.ink->GetColorId(), 7, true));
        ASSERT_TRUE(GR_LayerFriend::InsertInLayer(s.layer, a));
        ASSERT_TRUE(GR_LayerFriend::InsertInLayer(s.layer, b));
        s.Frame();
        const VS_RGBA single = s.surface.At(50, 100);
        if (stencil == 1)
            EXPECT_EQ(s.surface.At(100, 100), single) << "the mask keeps the crossing at one coat";
        else
            EXPECT_NE(s.surface.At(100, 100), single) << "without the mask the crossing is darker";
    }
    // The loop ends with the preference at 0. It is stored outside the scene, so without this line
    // the tests that run afterwards would draw without the mask.
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("useStencilForPencils"), 1);
}

TEST(RenderCanvases, PathRouteAndTriangulatedRouteAgree)
{
    Scene gl(Kind::GL);
    if (!gl.surface.Valid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    gl.Paintings(true);
    const QImage triangulated = gl.Frame();

    Scene painter(Kind::Painter);
    painter.Paintings(true);
    const QImage paths = painter.Frame();

    // The whole images are compared, edges included, where the two routes may smooth differently.
    // With a peak of 255, 24 dB allows a root mean square error of about 16 levels.
    const double psnr = PSNR(triangulated, paths);
    std::printf("PSNR path route / triangulated route: %.2f dB\n", psnr);
    EXPECT_GT(psnr, 24.0);
    // Inside the shapes the two agree exactly.
    EXPECT_EQ(gl.surface.At(30, 30), painter.surface.At(30, 30));
    EXPECT_EQ(gl.surface.At(80, 90), painter.surface.At(80, 90));
}

// The generator names the instances, so a test reads Both/Canvases.<test>/GL instead of ending in
// an index.
INSTANTIATE_TEST_SUITE_P(Both, Canvases, ::testing::Values(Kind::Painter, Kind::GL),
                         [](const auto& info) { return info.param == Kind::GL ? "GL" : "Painter"; });

} // namespace
