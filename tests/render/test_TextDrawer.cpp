// The text layer drawer on glyph outlines from the font layer (DejaVu only,
// as the vector tests pin it): display lists per scale, rebuilds and
// recolours, the decorator route, the selection highlight on a QPainter
// render, object picking and the cache entry of a destroyed layer.

#include "render/GR_TextLayerDrawer.h"

#include "PinnedFonts.h"
#include "RenderHelpers.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_PickingCanvas.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "render/GR_PickingCanvas.h"
#include "render/GR_RendererAdaptor.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/text/FontManager.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using rt::Book;

constexpr unsigned W = 240, H = 120;

// A text layer drawn on a QPainter canvas, model units scaled by zoom.
struct Text {
    explicit Text(const char* s = "HI")
    {
        layer = std::make_unique<GR_TextLayer>();
        layer->setFont(Book());
        layer->setSize(72);
        layer->insertString(UT_String(s));
        colour = palettes.Add(CM_Rgba(200, 30, 30, 255));
        // The fill colour applies to the selection, so everything is selected first. The selection
        // stays in place, which is why a later insertString replaces the text instead of adding to
        // it.
        layer->selectAll();
        layer->setFillColor(static_cast<long long>(colour->GetColorId().Value()));
        ops.AttachPalettes(&palettes.list, 0);
        canvas.Create(W, H, 32);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        rt::Attach(ops, &canvas);
    }
    // Members are destroyed in reverse order, the canvas before ops. Detaching first keeps ops
    // from holding a pointer to a canvas that no longer exists.
    ~Text() { rt::Attach(ops, nullptr); }
    // The glyph box lands at (20, 20) on the image with the given zoom.
    void Place(double zoom)
    {
        const GR_Box2d box = layer->getPlainBox();
        // The offset cancels the scaled box corner: with a minimum of 100 and a zoom of 0.05 it is
        // 20 - 5 = 15, and 15 + 0.05 * 100 gives 20 again.
        rt::Place(ops, W, H, zoom, 20 - zoom * box.GetMin().x, 20 - zoom * box.GetMin().y);
    }
    // Without a zoom the previous view is kept, so the frame is a plain redraw. A failed ASSERT
    // here leaves only this helper, and the calling test goes on.
    void Frame(double zoom = 0)
    {
        if (zoom > 0)
            Place(zoom);
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        drawer()->Draw(layer.get(), ops);
        canvas.EndDraw(false);
    }
    GR_TextLayerDrawer* drawer() { return GR_TextLayerDrawer::GetInstance(); }
    size_t Lists() const
    {
        // Zero stands both for a layer the drawer has no entry for and for an entry without lists.
        const auto* m = GR_TextLayerDrawer::GetInstance()->CachedLists(layer.get());
        return m ? m->size() : 0;
    }
    VS_Shader* List() const
    {
        const auto* m = GR_TextLayerDrawer::GetInstance()->CachedLists(layer.get());
        // The first list in the map's order, not the newest, so the result is unambiguous only
        // while there is a single list. The drawer keeps ownership.
        return m && !m->empty() ? m->begin()->second.get() : nullptr;
    }
    size_t Count(const VS_RGBA& c)
    {
        size_t n = 0;
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                n += canvas.GetPixel(x, y) == c;
        return n;
    }

    // The palettes come first so that they are destroyed last, after the layer and ops that refer
    // to them.
    rt::Palettes palettes;
    CM_Color* colour = nullptr;
    std::unique_ptr<GR_TextLayer> layer;
    CGraphicOps ops;
    VS_CanvasCG canvas{W, H, false};
};

TEST(TextDrawer, IsInstalledForTheScreenAdaptor)
{
    EXPECT_EQ(GR_TextLayerDrawerIntrf::Installed(), GR_TextLayerDrawer::GetInstance());
    Text t;
    t.Place(0.05);
    ASSERT_TRUE(t.canvas.BeginDraw(true, true, false));
    // Goes through the default renderer instead of calling the drawer, which shows that the
    // installed drawer is the one reached.
    CGraphicOpsRend::DefaultRenderer()->DrawText(t.ops, t.layer.get());
    t.canvas.EndDraw(false);
    EXPECT_GT(t.Count(VS_RGBA(200, 30, 30, 255)), 50u) << "the glyphs in the text colour";
}

TEST(TextDrawer, OneListPerScaleRebuiltByAnEditRecolouredByAPaletteEdit)
{
    // ~0u is the value Book() gives when the font is missing; nothing below would make sense
    // without glyphs.
    ASSERT_NE(Book(), ~0u) << "DejaVu Sans is needed";
    Text t;
    t.Frame(0.05);
    ASSERT_EQ(t.Lists(), 1u);
    VS_Shader* first = t.List();
    const size_t red = t.Count(VS_RGBA(200, 30, 30, 255));
    EXPECT_GT(red, 50u);
    t.Frame();
    EXPECT_EQ(t.Lists(), 1u);
    EXPECT_EQ(t.List(), first) << "a redraw at the same zoom reuses the list";
    t.Frame(0.2);
    EXPECT_EQ(t.Lists(), 2u) << "zooming adds a list for the new scale";
    t.Frame(0.05);
    EXPECT_EQ(t.Lists(), 2u);

    // A palette edit: the same list, recoloured.
    t.colour->GetVersion(t.palettes.palette->GetCurrentStyleId())[0].m_color = CM_Rgba(20, 40, 220, 255);
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
    first->SetColorDirty(true);
    t.Frame();
    EXPECT_EQ(t.Count(VS_RGBA(200, 30, 30, 255)), 0u);
    // The same list at the same scale covers the same pixels, so the count must match exactly and
    // not just roughly.
    EXPECT_EQ(t.Count(VS_RGBA(20, 40, 220, 255)), red);
    EXPECT_EQ(t.Lists(), 2u);

    // An edit: the lists are dropped and the next draw builds one anew.
    t.layer->insertString(UT_String("X"));
    ASSERT_TRUE(t.layer->isChanged());
    t.Frame();
    EXPECT_FALSE(t.layer->isChanged());
    // From two lists to one: the edit drops the lists of both scales, and the draw rebuilds only
    // the one it needs.
    EXPECT_EQ(t.Lists(), 1u);
    EXPECT_NE(t.List(), nullptr);
    const size_t now = t.Count(VS_RGBA(20, 40, 220, 255));
    EXPECT_GT(now, 20u);
    EXPECT_NE(now, red) << "the typed X replaced the selected HI";
}

TEST(TextDrawer, ADestroyedTextLayerLeavesNoCacheEntry)
{
    GR_TextLayerDrawer* drawer = GR_TextLayerDrawer::GetInstance();
    // The drawer is a single shared instance that may hold entries from elsewhere, so counts are
    // compared with this starting value and not with zero.
    const size_t before = drawer->CachedLayerCount();
    {
        Text t;
        t.Frame(0.05);
        EXPECT_EQ(drawer->CachedLayerCount(), before + 1);
        // Kept as a lookup key only; it is not dereferenced after the layer is gone.
        const GR_TextLayer* address = t.layer.get();
        t.layer.reset();
        EXPECT_EQ(drawer->CachedLists(address), nullptr);
    }
    EXPECT_EQ(drawer->CachedLayerCount(), before);
    // Layers made one after another may get the same address, so a stale entry could be taken for
    // that of a new layer.
    for (int i = 0; i < 20; ++i) {
        Text t("A");
        t.Frame(0.05);
    }
    EXPECT_EQ(drawer->CachedLayerCount(), before) << "no growth over many layers";
}

// Records the texture switch at each layer the decorators hand over.
struct SwitchAdaptor : GR_RendererAdaptor {
    std::vector<bool> textures;
    void DrawVector(CGraphicOps& ops, const GR_Layer*) override { textures.push_back(ops.m_shadedFills); }
    void DrawImage(CGraphicOps&, BM_VZTBitmap*) override {}
    void DrawImageBoundingBox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA) override {}
    void DrawText(CGraphicOps&, const GR_TextLayer*) override {}
};

TEST(TextDrawer, DrawImageGoesThroughTheDecoratorsWithTexturesOnlyInADropShadow)
{
    Text t;
    SwitchAdaptor adaptor;
    CGraphicOpsRend* part = CGraphicOpsRend::Of(t.ops);
    GR_RendererAdaptor* previous = part->m_adaptor;
    // The adaptor is a local that is destroyed before t, so the previous one is put back before
    // the test ends.
    part->m_adaptor = &adaptor;
    // Each call starts with the switch opposite to what is expected: on for the plain image, which
    // must record false, and off for the shadow, which must record true. A drawer that left the
    // switch alone would fail both.
    t.ops.m_shadedFills = true;
    const VS_Matrix model = t.ops.GetModelMatrix();
    t.drawer()->DrawImage(t.layer.get(), t.ops);
    t.ops.m_drawingShadow = true;
    t.ops.m_shadedFills = false;
    t.drawer()->DrawImage(t.layer.get(), t.ops);
    part->m_adaptor = previous;
    EXPECT_EQ(adaptor.textures, (std::vector<bool>{false, true}));
    EXPECT_FALSE(t.ops.m_shadedFills) << "the switch is put back";
    EXPECT_EQ(std::memcmp(t.ops.GetModelMatrix().m, model.m, sizeof model.m), 0);
}

TEST(TextDrawer, SelectedTextIsWhiteGlyphsOnBlackBoxesOnePixelLarger)
{
    Text t;
    t.Place(0.05);
    t.layer->selectAll();
    std::vector<GR_Box2d> boxes;
    // The drawing itself is not used: the call is made for the boxes it fills in, and the drawing
    // is released before the real one is made.
    std::unique_ptr<GR_VectorDrawingObj> probe(t.layer->createSelectionDrawing(&boxes, &t.ops));
    ASSERT_TRUE(probe);
    ASSERT_EQ(boxes.size(), 1u);
    probe.reset();
    // Grey, so that neither the black boxes nor the white glyphs can be confused with the
    // background.
    t.canvas.SetBackground(VS_RGBA(128, 128, 128, 255));
    ASSERT_TRUE(t.canvas.BeginDraw(true, true, false));
    t.drawer()->DrawSelection(t.layer.get(), t.ops);
    t.canvas.EndDraw(false);

    GR_Point2d lo, hi;
    t.ops.ModelToDevice(t.layer->getTransform().Transform(boxes[0].GetMin()), lo);
    t.ops.ModelToDevice(t.layer->getTransform().Transform(boxes[0].GetMax()), hi);
    // The device's y axis runs opposite to the model's, so the transformed minimum need not be the
    // smaller value.
    const double x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
    const double y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
    const VS_RGBA black(0, 0, 0, 255), white(255, 255, 255, 255), grey(128, 128, 128, 255);
    const unsigned midY = unsigned((y0 + y1) / 2);
    // The box reaches one pixel past the selection on each side, no further.
    EXPECT_EQ(t.canvas.GetPixel(unsigned(std::floor(x0 - 0.5)), midY), black);
    EXPECT_EQ(t.canvas.GetPixel(unsigned(std::floor(x1 + 0.5)), midY), black);
    EXPECT_EQ(t.canvas.GetPixel(unsigned(std::floor(x0 - 2.5)), midY), grey) << "the background";
    EXPECT_EQ(t.canvas.GetPixel(unsigned(std::floor(x1 + 2.5)), midY), grey);
    size_t whiteInside = 0, blackInside = 0;
    // The range is drawn in by a pixel on each side, so the enlarged border adds nothing to the
    // counts.
    for (unsigned y = unsigned(y0 + 1); y < unsigned(y1 - 1); ++y)
        for (unsigned x = unsigned(x0 + 1); x < unsigned(x1 - 1); ++x) {
            const VS_RGBA c = t.canvas.GetPixel(x, y);
            whiteInside += c == white;
            blackInside += c == black;
        }
    EXPECT_GT(whiteInside, 50u) << "white glyphs";
    EXPECT_GT(blackInside, 50u) << "on black";
}

TEST(TextDrawer, ObjectPickingReturnsTheTextLayerAsAWhole)
{
    Text t;
    t.Place(0.05);
    VS_PickingCanvas raster(long(W), long(H), false);
    rt::Attach(t.ops, &raster);
    GR_PickingCanvas picking;
    ASSERT_TRUE(picking.BeginDrawForPicking(&raster, t.ops));
    // The mode is on only around the draw that records the pickable objects and is reset before
    // any lookup.
    t.ops.m_pickMode = CGraphicOps::PickToolPass;
    t.drawer()->Draw(t.layer.get(), t.ops);
    t.ops.m_pickMode = CGraphicOps::NoPicking;
    picking.EndDraw();
    picking.BeginPicking(&raster, t.ops);
    size_t hits = 0;
    // Scanning every pixel avoids having to know where the glyphs lie. Empty pixels give null, and
    // every hit must lead back to this one layer, whichever letter it falls on.
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            if (GR_PickableObj* o = picking.PickAt(int(x), int(y), 0)) {
                auto* data = dynamic_cast<GR_TextLayerData*>(o);
                ASSERT_NE(data, nullptr);
                EXPECT_EQ(data->m_textLayer, t.layer.get());
                ++hits;
            }
    EXPECT_GT(hits, 50u);
    EXPECT_EQ(picking.GetPickingTransform().GetObjectCount(), 1u) << "one pickable for every glyph";
    picking.EndPicking();
}

} // namespace
