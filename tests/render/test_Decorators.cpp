// Drawing decorators: what each kind of drawing hands to the renderer
// adaptor, in which order, under which colour transform and pick mode.

#include "render/GR_DrawingDecorators.h"

#include "RenderHelpers.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "render/GR_RendererAdaptor.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records every call with the name a test gives the object, the pick mode
// and, when a constant transform is in force, its colour.
struct TraceAdaptor : GR_RendererAdaptor {
    // Tests replace this with a lambda that compares addresses. It takes a plain const void
    // pointer so that layers and text layers go through the same lookup; an object the test did
    // not name shows up as "?".
    std::function<std::string(const void*)> name = [](const void*) { return std::string("?"); };
    Log log;
    std::vector<GR_PickableObj*> pickables;
    // Builds the suffix of a vector or text entry, for instance " m1 #2" for pick mode 1 under the
    // second pickable. It reads the ops at the moment of the call, so the log holds the state in
    // force then, not the state after the drawing is done.
    std::string state(CGraphicOps& ops)
    {
        std::string s = " m" + std::to_string(int(ops.m_pickMode));
        // The probe colour 9,9,9,9 is arbitrary: a constant transform answers its own colour
        // whatever goes in, so the log shows that colour, alpha included.
        if (auto* c = dynamic_cast<GR_GraphicOpsConstantColorTransform*>(ops.GetColorTransform()))
            s += " c" + Str(c->ApplyColorTransform(VS_RGBA(9, 9, 9, 9)));
        // The picking colour is turned back into its index, since an index can be predicted in a
        // test. It is left out when no picking is going on, even if a picking transform is set.
        if (GR_PickingColorTransform* p = ops.GetPickingTransform())
            if (ops.m_pickMode != CGraphicOps::NoPicking)
                s += " #" + std::to_string(GR_PickingColorTransform::IndexOf(p->GetCurrentColor()));
        return s;
    }
    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override
    {
        log.push_back("vector " + name(layer) + state(ops));
    }
    void DrawImage(CGraphicOps&, BM_VZTBitmap*) override { log.push_back("image"); }
    void DrawImageBoundingBox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA c) override { log.push_back("box " + Str(c)); }
    void DrawText(CGraphicOps& ops, const GR_TextLayer* text) override
    {
        log.push_back("text " + name(text) + state(ops));
    }
    void BeginStencil(bool maskOnly) override { log.push_back(maskOnly ? "stencil mask" : "stencil"); }
    void EndStencil() override { log.push_back("stencil end"); }
    void ClearStencil() override { log.push_back("stencil clear"); }
};

// Puts the trace adaptor into the render part of its own graphic ops for the length of a test. The
// destructor body runs before the members go, so the ops get the previous adaptor back while the
// trace adaptor still exists.
struct Context {
    Context()
    {
        part = CGraphicOpsRend::Of(ops);
        previous = part->m_adaptor;
        part->m_adaptor = &adaptor;
    }
    ~Context() { part->m_adaptor = previous; }
    CGraphicOps ops;
    CGraphicOpsRend* part = nullptr;
    GR_RendererAdaptor* previous = nullptr;
    TraceAdaptor adaptor;
};

// The layer is created for the drawing and wrapped in a node before insertion. The tests do not
// delete the returned pointer; they use it to add strokes and to recognise the layer in the log.
GR_Layer* AddLayer(GR_VectorDrawingObj& d, unsigned at)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    d.InsertNodeAt(UT_NodePosition{0, at}, *new GR_LayerNode(layer));
    return layer;
}

// Texts have positions of their own, apart from the layers: a test can insert a layer and a text
// both at 0.
GR_TextLayer* AddText(GR_VectorDrawingObj& d, unsigned at)
{
    auto* text = new GR_TextLayer();
    d.InsertTextNodeAt(UT_NodePosition{0, at}, *new GR_TextNode(text));
    return text;
}

TEST(Decorators, FactoryPicksTheDecoratorByKind)
{
    // The casts choose the overload, as a bare nullptr would fit both. A null of either type
    // yields no decorator, so a caller has to check the result before drawing.
    EXPECT_EQ(GR_DrawingObjDecoratorFactory::GetDecorator(static_cast<GR_DrawingObj*>(nullptr)), nullptr);
    EXPECT_EQ(GR_DrawingObjDecoratorFactory::GetDecorator(static_cast<GR_PageElementObj*>(nullptr)), nullptr);
    GR_VectorDrawingObj vector;
    GR_BitmapDrawingObj bitmap;
    GR_PageObj page;
    auto* v = GR_DrawingObjDecoratorFactory::GetDecorator(&vector);
    auto* b = GR_DrawingObjDecoratorFactory::GetDecorator(&bitmap);
    auto* p = GR_DrawingObjDecoratorFactory::GetDecorator(&page);
    EXPECT_NE(dynamic_cast<GR_VectorDrawingDecorator*>(v), nullptr);
    EXPECT_NE(dynamic_cast<GR_BitmapDrawingDecorator*>(b), nullptr);
    EXPECT_NE(dynamic_cast<GR_PageDrawingDecorator*>(p), nullptr);
    GR_VectorDrawingObj other;
    EXPECT_EQ(GR_DrawingObjDecoratorFactory::GetDecorator(&other), v) << "one shared decorator per kind";
}

TEST(Decorators, LayersBottomUpThenTextsAndBothReversedInsideAFlattenGroup)
{
    Context c;
    GR_VectorDrawingObj d;
    GR_Layer* a = AddLayer(d, 0);
    GR_Layer* b = AddLayer(d, 1);
    GR_Layer* l3 = AddLayer(d, 2);
    GR_TextLayer* t1 = AddText(d, 0);
    GR_TextLayer* t2 = AddText(d, 1);
    // Pins which end is the bottom: position 0 is the lowest layer and the lowest text, so the
    // expected logs below can be read against the order of insertion.
    ASSERT_EQ(d.GetBottomLayerNode()->GetLayer(), a);
    ASSERT_EQ(d.GetBottomTextNode()->GetTextLayer(), t1);
    c.adaptor.name = [&](const void* p) -> std::string {
        return p == a ? "A" : p == b ? "B" : p == l3 ? "C" : p == t1 ? "T1" : p == t2 ? "T2" : "?";
    };
    GR_DrawingObjDecoratorFactory::GetDecorator(&d)->Draw(c.ops);
    EXPECT_EQ(c.adaptor.log, (Log{"vector A m0", "vector B m0", "vector C m0", "text T1 m0", "text T2 m0"}));

    c.adaptor.log.clear();
    // Flattening reverses the two groups separately. Layers A B C become C B A and texts T1 T2
    // become T2 T1, but the texts still follow the layers.
    c.ops.SetFlatten(true);
    GR_DrawingObjDecoratorFactory::GetDecorator(&d)->Draw(c.ops);
    c.ops.SetFlatten(false);
    EXPECT_EQ(c.adaptor.log, (Log{"vector C m0", "vector B m0", "vector A m0", "text T2 m0", "text T1 m0"}));
}

TEST(Decorators, BitmapDrawingsDrawTheirPayloadOnlyWithAnImage)
{
    Context c;
    auto* map = new BM_PixelMap<BM_PixelRgba32>(4, 3);
    GR_BitmapDrawingObj withImage(new BM_VZTBitmap(map));
    // A bitmap object without a pixel map is a different case from a drawing with no bitmap object
    // at all; both must draw nothing.
    GR_BitmapDrawingObj empty(new BM_VZTBitmap());
    GR_BitmapDrawingObj none;
    for (GR_BitmapDrawingObj* d : {&withImage, &empty, &none}) {
        GR_DrawingObjDecoratorBase* dec = GR_DrawingObjDecoratorFactory::GetDecorator(d);
        dec->Draw(c.ops);
        dec->DrawOutline(c.ops, VS_RGBA(1, 2, 3, 4));
        dec->DrawOutline(c.ops, VS_RGBA(5, 6, 7, 8), 9.0f);
    }
    // Nine calls go in, three for each drawing, and only the three for the drawing with pixels
    // reach the adaptor. Both forms of the outline end in the same bounding box call, where just
    // the colour is passed on.
    EXPECT_EQ(c.adaptor.log, (Log{"image", "box 1,2,3,4", "box 5,6,7,8"}));
}

TEST(Decorators, VectorOutlinesDrawEveryStrokesCentreLine)
{
    rt::DepthCanvas canvas;
    CGraphicOps ops;
    rt::Attach(ops, &canvas);
    GR_VectorDrawingObj d;
    GR_Layer* a = AddLayer(d, 0);
    GR_Layer* b = AddLayer(d, 1);
    // Layer b is listed twice on purpose. It gets two strokes and a gets one, so the total of 3
    // tells a line per stroke from a line per layer, which would give 2.
    for (GR_Layer* l : {a, b, b}) {
        GR_StrokeData data;
        data.GetPath() = rt::Polyline({{0, 0}, {10, 0}, {10, 10}});
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(0), 2.0f, true));
        GR_LayerFriend::InsertInLayer(l, data);
    }
    // Forget whatever was recorded while the drawing was built, so that the count below belongs to
    // the outline alone.
    canvas.drawn.clear();
    GR_DrawingObjDecoratorFactory::GetDecorator(&d)->DrawOutline(ops, VS_RGBA(7, 7, 7, 255));
    rt::Attach(ops, nullptr);
    ASSERT_EQ(canvas.drawn.size(), 3u) << "one centre line per stroke";
    for (const auto& p : canvas.drawn) {
        EXPECT_EQ(p.colours.front(), VS_RGBA(7, 7, 7, 255));
        // The path has three points, so its centre line needs at least three vertices; more are
        // accepted.
        EXPECT_GE(p.vertices.size(), 3u);
    }
}

// ---- pages --------------------------------------------------------------------------

GR_BezierPath2d Rect(double x0, double y0, double x1, double y1)
{
    // Repeats the first corner as the fifth point, which closes the contour.
    return rt::Polyline({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
}

const UT_Id kFrame = UT_Id::FromInt64(7100);

// A page with two elements whose frames share one style with the sheet. The style repository is a
// single instance for the whole process, so it is emptied both before and after use to keep tests
// independent.
struct Page {
    Page()
    {
        auto& repo = GR_PageElementStyleRepository::Instance();
        repo.RemoveAll();
        auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(1));
        style->SetFrameCountour({Rect(0, 0, 100, 50)});
        style->SetBackgroundColor(VS_RGBA(10, 20, 30, 255));
        // The style is registered before the sheet and the elements refer to it by its id.
        repo.AddStyleWithID(style, kFrame);
        page = std::make_unique<GR_PageObj>();
        page->GetFrame().SetStyleID(kFrame, false);
        for (int i = 0; i < 2; ++i) {
            auto* content = new GR_VectorDrawingObj;
            contentLayers.push_back(AddLayer(*content, 0));
            GR_PageElementObj* e = page->CreatePageElement(content);
            e->SetStyleID(kFrame, false);
            // This pen sets the element borders apart from the sheet's border, which the log shows
            // in black.
            e->SetElementPen(GR_PageElmPenStyle(VS_RGBA(1, 2, 3, 255), 2));
            elements.push_back(e);
        }
    }
    ~Page()
    {
        // The page refers to its style by id, so it is destroyed before the repository is emptied.
        page.reset();
        GR_PageElementStyleRepository::Instance().RemoveAll();
    }
    // Recognises a layer by its address, asking the page for its backgrounds and borders anew at
    // each call. This works only as long as the getters return the same drawing that is being
    // rendered; otherwise the entry reads "?".
    std::string Name(CGraphicOps& ops, const void* p)
    {
        // A missing background or border becomes null, which matches no layer that is really
        // drawn.
        auto layerOf = [](GR_VectorDrawingObj* d) -> const void* { return d ? d->GetLayerAt(0u) : nullptr; };
        if (p == layerOf(page->GetFrame().GetBackground(ops)))
            return "sheet.bg";
        if (p == layerOf(page->GetFrame().GetBorder(ops)))
            return "sheet.border";
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::string n = "e" + std::to_string(i);
            if (p == layerOf(elements[i]->GetBackground(ops)))
                return n + ".bg";
            if (p == layerOf(elements[i]->GetBorder(ops)))
                return n + ".border";
            if (p == contentLayers[i])
                return n + ".content";
        }
        return "?";
    }
    std::unique_ptr<GR_PageObj> page;
    std::vector<GR_PageElementObj*> elements;
    std::vector<GR_Layer*> contentLayers;
};

TEST(Decorators, PageElementsBackToFrontAndTheSheetLeftOutByTheFrameRenderer)
{
    Context c;
    Page p;
    c.adaptor.name = [&](const void* x) { return p.Name(c.ops, x); };
    // The element made last is at the front.
    ASSERT_EQ(p.page->GetZOrder().front(), p.elements[1]->GetID());
    GR_DrawingObjDecoratorFactory::GetDecorator(p.page.get())->Draw(c.ops);
    const std::string bg = " c10,20,30,255", pen = " c1,2,3,255";
    // The background is drawn twice: once in colour, once as the stencil mask for the content. The
    // border comes after the stencil is cleared, so the mask does not cut it.
    const Log element0 = {"vector e0.bg m0" + bg, "stencil mask", "vector e0.bg m0" + bg, "stencil end",
                          "vector e0.content m0", "stencil clear", "vector e0.border m0" + pen};
    // The sheet goes through the same steps as an element, with nothing between the end of the
    // mask and its clearing.
    Log expected = {"vector sheet.bg m0" + bg, "stencil mask", "vector sheet.bg m0" + bg, "stencil end",
                    "stencil clear", "vector sheet.border m0 c0,0,0,255"};
    expected.insert(expected.end(), element0.begin(), element0.end());
    // The second element must repeat the first one's sequence. Only the name is swapped; stencil
    // entries contain no "e0" and are copied as they are.
    for (const std::string& s : element0) {
        std::string t = s;
        if (t.find("e0") != std::string::npos)
            t.replace(t.find("e0"), 2, "e1");
        expected.push_back(t);
    }
    EXPECT_EQ(c.adaptor.log, expected);

    c.adaptor.log.clear();
    c.part->m_frameRender = true;
    GR_DrawingObjDecoratorFactory::GetDecorator(p.page.get())->Draw(c.ops);
    c.part->m_frameRender = false;
    // Seven entries for each of the two elements. With the sheet's six the full page gives 20.
    ASSERT_EQ(c.adaptor.log.size(), 14u);
    EXPECT_EQ(c.adaptor.log.front(), "vector e0.bg m0" + bg) << "no sheet";
}

TEST(Decorators, PickModesOfPageElements)
{
    Context c;
    Page p;
    c.adaptor.name = [&](const void* x) { return p.Name(c.ops, x); };
    GR_PickingColorTransform picking;
    c.ops.SetColorTransform(&picking);

    // Object picking: no background, content as itself, border one pickable.
    c.ops.m_pickMode = CGraphicOps::PickToolPass;
    GR_DrawingObjDecoratorFactory::GetDecorator(p.page.get())->Draw(c.ops);
    // Content keeps mode 2 and index 0, as no pickable is registered for it here. Each border
    // switches to mode 1 and registers its element, so the indices 1 and 2 follow the drawing
    // order. No stencil is used.
    EXPECT_EQ(c.adaptor.log, (Log{"vector e0.content m2 #0", "vector e0.border m1 #1", "vector e1.content m2 #0",
                                  "vector e1.border m1 #2"}));
    ASSERT_EQ(picking.GetObjectCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto* data = dynamic_cast<GR_PageElementData*>(picking.At(GR_PickingColorTransform::IndexColor(i + 1)));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_element, p.elements[i]);
    }
    EXPECT_EQ(c.ops.m_pickMode, CGraphicOps::PickToolPass) << "restored";

    // Page-element picking: background and border, two pickables each
    // answering the element; no content, no sheet.
    picking.ClearPickingObjCol();
    c.adaptor.log.clear();
    c.ops.m_pickMode = CGraphicOps::PickToolPassAlt;
    GR_DrawingObjDecoratorFactory::GetDecorator(p.page.get())->Draw(c.ops);
    EXPECT_EQ(c.adaptor.log, (Log{"vector e0.bg m1 #1", "vector e0.border m1 #2", "vector e1.bg m1 #3",
                                  "vector e1.border m1 #4"}));
    ASSERT_EQ(picking.GetObjectCount(), 4u);
    for (unsigned long n = 1; n <= 4; ++n) {
        auto* data = dynamic_cast<GR_PageElementData*>(picking.At(GR_PickingColorTransform::IndexColor(n)));
        ASSERT_NE(data, nullptr);
        // Two consecutive indices belong to one element: n of 1 and 2 gives element 0, n of 3 and
        // 4 gives element 1.
        EXPECT_EQ(data->m_element, p.elements[(n - 1) / 2]);
    }
    c.ops.m_pickMode = CGraphicOps::NoPicking;
    // The picking transform is a local declared after the context and is destroyed first, so the
    // ops must let go of it here.
    c.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
}

TEST(Decorators, PageOutlinesAreTheElementsBorderOutlines)
{
    rt::DepthCanvas canvas;
    CGraphicOps ops;
    rt::Attach(ops, &canvas);
    Page p;
    canvas.drawn.clear();
    GR_DrawingObjDecoratorFactory::GetDecorator(p.page.get())->DrawOutline(ops, VS_RGBA(4, 4, 4, 255), 3.0f);
    rt::Attach(ops, nullptr);
    // The expected number is taken from the border drawings themselves, so the test holds for any
    // number of strokes a border is built from.
    size_t strokes = 0;
    for (GR_PageElementObj* e : p.elements)
        strokes += e->GetBorder(ops)->GetLayerAt(0u)->GetStrokes().size();
    // Without this check an empty border would let the comparison below pass as 0 equal to 0.
    ASSERT_GT(strokes, 0u);
    EXPECT_EQ(canvas.drawn.size(), strokes) << "every border stroke, no sheet, no content";
    for (const auto& d : canvas.drawn)
        EXPECT_EQ(d.colours.front(), VS_RGBA(4, 4, 4, 255));
}

} // namespace
