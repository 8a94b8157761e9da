// A layer's list built again after an edit flattens and tessellates again
// only the strokes the edit touched; the others' points and lines come from
// the renderer's build before. Through a run of edits (strokes added across
// others, an eraser stroke through many, lines recoloured, thickened, turned
// hairline or plain-ended, strokes removed, a stroke moved to the other
// layer, the layers' order swapped, a zoom into another band and back, a
// translucent ink), the list such a renderer builds must equal, record for
// record, the one a renderer with no earlier build makes, and draw the same
// frame pixel for pixel, on the OpenGL canvas (tessellated lines) and the
// QPainter canvas (paths).

#include "render/GR_LayerRenderer.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "render/CGraphicOpsRend.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include "render/gl/GLDriverKept.h"
#include "support/OffscreenCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace layerrebuildtest {
namespace {

// At zoom 1 a model unit is one pixel, so the coordinates of the strokes below can be read as
// pixels of this frame.
constexpr unsigned W = 320, H = 240;
using Kind = OffscreenCanvas::Kind;

GR_StrokeData Line(const std::vector<GR_Point2d>& pts, const GR_LineStyle& style)
{
    GR_StrokeData data;
    for (const GR_Point2d& p : pts)
        data.Append(p, true);
    data.SetLineStyle(style);
    return data;
}

// The drawing under test with all it needs to be drawn. The constructor fills two layers, the
// edits change them through access, Frame draws them with a given renderer, and Content reads the
// lists which that Frame left in the canvas object manager. When the surface is not valid the
// constructor stops early and palette, colours and layers stay null, so surface.Valid() has to be
// asked before anything else is used.
struct Scene {
    explicit Scene(Kind kind) : surface(kind, W, H), access(&ops)
    {
        if (!surface.Valid())
            return;
        palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        ink = Colour(CM_Rgba(20, 40, 20, 255));
        red = Colour(CM_Rgba(200, 30, 30, 255));
        wash = Colour(CM_Rgba(30, 60, 220, 255));
        ops.AttachPalettes(&palettes, 0);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(surface.canvas());
        Zoom(1.0);
        access.SetCurrentDrawing(&drawing);
        // The index into layers is the order of making, not of stacking. Frame follows the nodes
        // of the drawing instead, since one of the edits swaps them.
        for (GR_Layer*& layer : layers) {
            layer = new GR_Layer(&drawing, GR_Layer::General);
            drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        }
        // A hatch of lines of several styles crossing each other in the
        // first layer, a painted square under it, a few lines in the second.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // The square from (30, 30) to (150, 150) ends at its first point, so it closes and has an
        // inside to paint.
        const GR_LineStyle thin(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
        access.Insert(Line({{30, 30}, {150, 30}, {150, 150}, {30, 150}, {30, 30}}, thin), layers[0]);
        // Upright lines stand at x = 12, 24 and so on to 288, each bent by up to 6 units, with the
        // style going round in fours. Every third i adds a line across in the same style, 8 in
        // all, which between them use each style twice. For i = 3 the upright is at x = 48, 0.8
        // thick, and the line across starts at y = 47.
        for (int i = 0; i < 24; ++i) {
            const double x = 12 + 12 * i, wobble = 6 * std::sin(i * 0.7);
            const GR_LineStyle style = i % 4 == 0   ? GR_LineStyle(GR_LineStyle::ThickLine, ink->GetColorId(), 2.5f, true)
                                       : i % 4 == 1 ? GR_LineStyle(GR_LineStyle::ThickLine, red->GetColorId(), 1.5f, false)
                                       : i % 4 == 2 ? GR_LineStyle(GR_LineStyle::Hairline, ink->GetColorId(), 0, true)
                                                    : GR_LineStyle(GR_LineStyle::ThickLine, ink->GetColorId(), 0.8f, true);
            access.Insert(Line({{x, 10}, {x + wobble, 120}, {x - wobble, 230}}, style), layers[0]);
            if (i % 3 == 0)
                access.Insert(Line({{5, 20 + 9.0 * i}, {160, 14 + 9.0 * i}, {315, 26 + 9.0 * i}}, style), layers[0]);
        }
        // These five are parallel, so they cross nothing within their own layer; they only lie
        // over or under the hatch.
        for (int i = 0; i < 5; ++i)
            access.Insert(Line({{40.0 + 50 * i, 200}, {60.0 + 50 * i, 60}},
                               GR_LineStyle(GR_LineStyle::ThickLine, wash->GetColorId(), 3.0f, true)),
                          layers[1]);
        access.EndOperations(true);
        // One unit inside the corner of the square; PaintAt picks the smallest face holding that
        // point.
        PaintAt(layers[0], GR_Point2d(31, 31), red);
    }
    // The lists sit in a manager shared by the whole program under the layers' ids, so they are
    // dropped here, while the surface and its context are still alive: members are destroyed only
    // after this body. The layers are null when the surface was not valid.
    ~Scene()
    {
        for (GR_Layer* layer : layers)
            if (layer)
                VS_CanvasObjManager::Instance().DestroyAllCanvasObj(Id(layer));
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
    }
    CM_Color* Colour(const CM_Rgba& c)
    {
        const CM_StyleId s = palette->GetCurrentStyleId();
        auto* colour = new CM_Color(s, UT_String("c"), CM_Color::Solid, 0, false);
        // The colour gets a single marker, for the current style; the last edit relies on this
        // when it changes entry 0 of that version.
        colour->AddColorMarker(s, CM_GradientData(0.0, c));
        palette->AddColor(colour);
        return colour;
    }
    void PaintAt(GR_Layer* layer, const GR_Point2d& p, CM_Color* colour)
    {
        GR_Contour* best = nullptr;
        // Of the contours that hold the point, outlines left out, the one of least area wins, so a
        // face nested in another is chosen over the one around it. On equal areas the first found
        // stays.
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            if (!(*it)->IsOutlineContour() && (*it)->IsContaining(p, GR_Constants::EvenOdd) &&
                (!best || (*it)->GetArea() < best->GetArea()))
                best = *it;
        // When no face holds the point this returns from PaintAt alone; the caller goes on with
        // the test marked as failed.
        ASSERT_NE(best, nullptr);
        UT_SharedPtr<GR_Color> inside = GR_Color::CreateWith(colour->GetColorId());
        access.SetContourColor(best, inside);
    }
    void Zoom(double z)
    {
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.Scale(2.0f / W, -2.0f / H, 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        VS_Matrix m = VS_Matrix::CreateIdentity();
        m.Scale(float(z), float(z), 1);
        ops.SetModelMatrix(m);
    }
    // Returns a copy of the pointers, so that an edit can walk it while it changes the layer's own
    // collection.
    std::vector<GR_VectorStroke*> Strokes(int layer) const
    {
        std::vector<GR_VectorStroke*> out;
        for (const GR_VectorStroke* s : layers[layer]->GetStrokes())
            out.push_back(const_cast<GR_VectorStroke*>(s));
        return out;
    }
    static VS_CanvasObjId Id(const GR_Layer* layer)
    {
        return VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId());
    }
    // The layers bottom to top, through the renderer, their lists made anew.
    QImage Frame(GR_LayerRenderer& renderer)
    {
        // With a list still cached, Draw could replay it and two renderers would be compared on
        // one and the same list. Once the lists are gone, all that can be used again is what the
        // renderer itself holds from earlier builds.
        for (GR_Layer* layer : layers)
            VS_CanvasObjManager::Instance().DestroyAllCanvasObj(Id(layer));
        EXPECT_TRUE(surface.canvas()->BeginDraw(true, true, false));
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            renderer.Draw(ops, node->GetLayer());
        surface.canvas()->EndDraw(false);
        return surface.Image();
    }
    // Every record, vertex, colour and index of the layer's cached list.
    std::string Content(const GR_Layer* layer, const GR_LayerRenderer& renderer)
    {
        // The lookup uses the scale for the current zoom, so call this after Frame, with the same
        // renderer, and before a new Zoom or Frame.
        SmPtr<VS_Shader> shader =
            VS_CanvasObjManager::Instance().GetCanvasObj(Id(layer), renderer.GetDiscretizationScale(ops), 1);
        const auto* list = dynamic_cast<const VS_CanvasObj*>(shader.get());
        if (!list)
            return "no list";
        // Joins the raw bytes of the records, then of the vertices, colours and indices, so that
        // one string comparison covers the whole list. The sizes given to add must match the
        // element types of the arrays.
        std::string bytes(reinterpret_cast<const char*>(list->RecordAt<char>(0)), list->PrimitiveEnd());
        auto add = [&bytes](const void* data, size_t n) { bytes.append(static_cast<const char*>(data), n); };
        add(list->Vertices().Items().data(), list->Vertices().size() * sizeof(VS_Vector));
        add(list->Colours().Items().data(), list->Colours().size() * sizeof(VS_RGBA));
        add(list->Indices().Items().data(), list->Indices().size() * sizeof(unsigned long));
        return bytes;
    }

    OffscreenCanvas surface; // made first: colours learn of the back end current when they are made
    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    CM_Color *ink = nullptr, *red = nullptr, *wash = nullptr;
    CGraphicOps ops;
    GR_VectorDrawingObj drawing;
    // Takes the address of ops, so it is declared after it: made later and destroyed earlier.
    GR_DrawingAccess access;
    GR_Layer* layers[2] = {nullptr, nullptr};
};

// One step of the run. All steps work on the same Scene, one after the other, and none is undone.
struct Edit {
    const char* what;
    std::function<void(Scene&)> change;
    // Fewer strokes tessellated (or flattened) again than the layer holds.
    bool partial;
};

// The order counts: each edit starts from what the ones before left, and the zoom back needs the
// zoom away before it.
std::vector<Edit> Edits()
{
    return {
        {"nothing changed", [](Scene&) {}, true},
        {"strokes added across others",
         [](Scene& s) {
             s.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
             s.access.Insert(Line({{0, 100}, {320, 110}}, GR_LineStyle(GR_LineStyle::ThickLine, s.ink->GetColorId(), 2.0f, true)),
                             s.layers[0]);
             s.access.Insert(Line({{200, 5}, {230, 235}}, GR_LineStyle(GR_LineStyle::Hairline, s.red->GetColorId(), 0, true)),
                             s.layers[0]);
             s.access.EndOperations(true);
         },
         true},
        {"an eraser stroke through many",
         [](Scene& s) {
             // Runs from x = 10 to 300, beyond the upright lines at 12 to 288, so it passes over
             // all 24 of them.
             GR_StrokeData eraser = Line({{10, 60}, {170, 75}, {300, 65}}, GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(0), 5.0f, true));
             std::vector<GR_StrokeData*> erasers{&eraser};
             s.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
             s.access.EraseStrokes(erasers);
             s.access.EndOperations(true);
         },
         true},
        {"lines recoloured, thickened, turned hairline and plain-ended",
         [](Scene& s) {
             const std::vector<GR_VectorStroke*> strokes = s.Strokes(0);
             s.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // Strokes 0, 7, 14 and 21 are recoloured, thickened to 4, made hairline and made
             // plain-ended in turn, and 28 starts again. A stroke of another type, such as a thin
             // one, is passed over but still uses up its turn, as k comes from i.
             for (size_t i = 0; i < strokes.size(); i += 7) {
                 const GR_LineStyle old = strokes[i]->GetLineStyle();
                 if (old.GetLineType() != GR_LineStyle::ThickLine && old.GetLineType() != GR_LineStyle::Hairline)
                     continue;
                 const int k = int(i / 7) % 4;
                 const GR_LineStyle style =
                     k == 0   ? GR_LineStyle(GR_LineStyle::ThickLine, s.wash->GetColorId(), old.GetThickness(), old.GetLineFlag())
                     : k == 1 ? GR_LineStyle(GR_LineStyle::ThickLine, old.GetColorID(), 4.0f, true)
                     : k == 2 ? GR_LineStyle(GR_LineStyle::Hairline, old.GetColorID(), 0, true)
                              : GR_LineStyle(GR_LineStyle::ThickLine, old.GetColorID(), 2.0f, false);
                 s.access.SetLineStyle(strokes[i], style);
             }
             s.access.EndOperations(true);
         },
         true},
        {"strokes removed",
         [](Scene& s) {
             const std::vector<GR_VectorStroke*> strokes = s.Strokes(0);
             s.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // Takes strokes 3, 8, 13 and so on, about a fifth of them, which leaves plenty of
             // untouched strokes to be taken from the build before.
             for (size_t i = 3; i < strokes.size(); i += 5)
                 s.access.Erase(strokes[i]);
             s.access.EndOperations(true);
         },
         true},
        {"a stroke moved to the other layer",
         [](Scene& s) {
             const std::vector<GR_VectorStroke*> strokes = s.Strokes(0);
             s.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
             // Changes both layers at once: one list loses a stroke and the other gains it.
             s.access.Move(strokes[strokes.size() / 2], s.layers[1]);
             s.access.EndOperations(true);
         },
         true},
        {"the layers' order swapped",
         [](Scene& s) {
             // The bottom layer is noted first, so that a move which reports success but leaves
             // the order as it was is caught as well.
             const GR_Layer* bottom = s.drawing.GetBottomLayerNode()->GetLayer();
             EXPECT_TRUE(s.access.MoveNode(UT_NodePosition{0, 2}, UT_NodePosition{0, 0}));
             EXPECT_NE(s.drawing.GetBottomLayerNode()->GetLayer(), bottom) << "the order changed";
         },
         true},
        {"zoomed into another band", [](Scene& s) { s.Zoom(2.3); }, false},
        {"and back", [](Scene& s) { s.Zoom(1.0); }, true},
        {"a translucent ink",
         [](Scene& s) { s.ink->GetVersion(s.palette->GetCurrentStyleId())[0].m_color = CM_Rgba(20, 40, 20, 120); },
         true},
    };
}

class Rebuild : public ::testing::TestWithParam<Kind> {};

// One renderer, partial, lives through the whole run and can build on its earlier work. After
// every edit a fresh one draws the same scene from nothing as the reference, and lists, pixels and
// the number of strokes made are compared.
TEST_P(Rebuild, ListBuiltAgainAfterEachEditEqualsAWholeBuild)
{
    Scene s(GetParam());
    if (!s.surface.Valid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    // These switches are static and so reach beyond this test; they are turned on again after the
    // last edit.
    VS_CanvasGLQt::SetFrameMemo(false);
    VS_CanvasCG::SetFrameMemo(false);
    GR_LayerRenderer partial;
    // Without this first build the step where nothing changes would have to make every stroke, and
    // its bound on strokes made would fail.
    s.Frame(partial); // the build the edits start from
    for (const Edit& e : Edits()) {
        e.change(s);
        // The counter is shared by all renderers and only differences of it mean anything. It is
        // read after the edit, so that just the drawing is counted.
        const uint64_t before = GR_LayerRenderer::StrokesMade();
        const QImage ours = s.Frame(partial);
        const uint64_t made = GR_LayerRenderer::StrokesMade() - before;
        // Read before the reference is drawn, because that Frame destroys the lists of partial.
        std::string lists[2];
        for (int i = 0; i < 2; ++i)
            lists[i] = s.Content(s.layers[i], partial);
        // Made anew in each round; a renderer kept from the last round would have an earlier build
        // to draw on and be no reference.
        GR_LayerRenderer whole;
        const uint64_t wholeBefore = GR_LayerRenderer::StrokesMade();
        const QImage reference = s.Frame(whole);
        const uint64_t all = GR_LayerRenderer::StrokesMade() - wholeBefore;
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(lists[i] == s.Content(s.layers[i], whole)) << e.what << ": list of layer " << i;
        // Fatal, because the loops below read reference at coordinates taken from ours.
        ASSERT_EQ(ours.size(), reference.size());
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                differing += ours.pixel(x, y) != reference.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << e.what;
        // Keeps the bounds below meaningful: with hardly any strokes, half of all would say
        // nothing. The figure is above the 38 lines the constructor inserts.
        EXPECT_GT(all, 40u) << e.what;
        // With 90 strokes in a whole build, at most 44 may be made again. The zoom back to 1.0
        // falls under this bound too, so the build from before the zoom must still be at hand
        // after another band was drawn.
        if (e.partial)
            EXPECT_LT(made, all / 2) << e.what << ": strokes made again";
        else
            EXPECT_GE(made, all) << e.what << ": a new band makes every stroke";
    }
    VS_CanvasGLQt::SetFrameMemo(true);
    VS_CanvasCG::SetFrameMemo(true);
}

INSTANTIATE_TEST_SUITE_P(Canvases, Rebuild, ::testing::Values(Kind::GL, Kind::Painter),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                             return std::string(i.param == Kind::GL ? "OpenGL" : "QPainter");
                         });

} // namespace
} // namespace layerrebuildtest
