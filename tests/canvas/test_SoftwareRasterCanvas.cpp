/*
 * Draws small frames through the software canvases and compares the stored pixels with values
 * worked out by hand. A test typically attaches a pixel map or creates a QImage, sets the
 * background, lets BeginDraw write that fill, builds a tree of layers and passes it to
 * SR_ShadeFrame. The last two flags of that call choose exact blending or screen door, and
 * anti-aliasing or a coverage threshold. Within a tree the layer added first lies at the back.
 * Helper layers draw nothing and instead note which rows or threads reached their Shade.
 */
#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Sampling.h"
#include "canvas/software/SR_Shader.h"

#include "bitmap/BM_PixelMap.h"

#include <QImage>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Corners are in pixel units and may be fractional, which is how tests get partly covered pixels:
// an x1 of 4.5 covers half of column 4. The far edges are exclusive, so a y range of 10 to 13
// fills rows 10, 11 and 12. The colour must be premultiplied.
SR_Polygon* Rect(float x0, float y0, float x1, float y1, const SR_Colour& c)
{
    auto* p = new SR_Polygon(false, new SR_ConstantShader(c));
    p->Add(x0, y0);
    p->Add(x1, y0);
    p->Add(x1, y1);
    p->Add(x0, y1);
    p->CloseOutline();
    return p;
}

SR_DrawingLayer* Layer(SR_Polygon* p)
{
    auto* l = new SR_DrawingLayer;
    l->GetPolygonContainer().Add(p);
    return l;
}

// Counts the calls that reach it.
class CountingLayer : public SR_Layer {
public:
    // The counter is borrowed, so the test's variable has to live until the frame has been shaded.
    explicit CountingLayer(int* n) : m_n(n) {}
    void Shade(SR_Sampling&) override { ++*m_n; }
    // An empty mask overload means this layer adds no coverage when it is asked for a shape
    // instead of colour.
    void Shade(SR_MaskLine&, SR_Sampling*) const override {}
    void Prepare(SR_BitMapCanvas*, const SR_Options&) override {}

private:
    int* m_n;
};

// Notes the rows that reach it; it draws (so it says) only in rows first to last.
class RangedLayer : public SR_Layer {
public:
    RangedLayer(int first, int last, std::vector<int>* rows) : m_first(first), m_last(last), m_rows(rows) {}
    void Shade(SR_Sampling& s) override { m_rows->push_back(s.GetRow()); }
    void Shade(SR_MaskLine&, SR_Sampling*) const override {}
    void Prepare(SR_BitMapCanvas*, const SR_Options&) override {}
    // Both ends are inclusive and may lie outside the canvas. The frame uses this answer to skip
    // the layer on other rows, so a range that is too narrow would lose drawing.
    void GetRowRange(int& first, int& last) const override
    {
        first = m_first;
        last = m_last;
    }

private:
    int m_first, m_last;
    std::vector<int>* m_rows;
};

// Gives the ascending list first to last, both included; it is empty when last is below first.
std::vector<int> Rows(int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back(i);
    return r;
}

// Components run blue, green, red, alpha and are premultiplied: the half red stores 255 * 0.5 =
// 127.5, so its straight colour is still a full 255 red.
const SR_Colour kRed(0, 0, 255, 1), kBlue(255, 0, 0, 1), kHalfRed(0, 0, 127.5f, 0.5f),
    kHalfBlue(127.5f, 0, 0, 0.5f);

QtMessageHandler g_previous = nullptr;
QStringList g_warnings;
// Qt takes a plain function pointer here, so the texts go to a namespace variable instead of a
// captured one. Messages of other types are dropped while this handler is installed.
void Capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

} // namespace

TEST(SoftwareRasterCanvas, BaseCanvasFields)
{
    SR_BitMapCanvasQImage c;
    EXPECT_EQ(c.GetImage(), nullptr);
    EXPECT_EQ(c.GetBackground(), VS_RGBA(0, 0, 0, 0));
    EXPECT_EQ(c.GetZProjected(), 0.0);
    c.SetWindowPos(3, 4, 5, 6);
    int x, y;
    unsigned w, h;
    c.GetWindowPos(x, y, w, h);
    EXPECT_EQ(x + y + static_cast<int>(w + h), 18);
    VS_Matrix m;
    m.TranslateMatrix(1, 2, 3);
    c.SetProjectionMatrix(m);
    VS_Matrix out;
    c.GetProjectionMatrix(out);
    EXPECT_EQ(out, m);
    c.SetDepthMode(true, false);
    EXPECT_TRUE(c.IsDepthModeEnabled());
    EXPECT_FALSE(c.IsDepthClippingEnabled());
    SR_BitMapCanvasBitmap b;
    // This canvas gets its pixels through SetRenderTarget, so Create reports false even for an
    // ordinary size and depth.
    EXPECT_FALSE(b.Create(10u, 10u, 32u));
}

TEST(SoftwareRasterCanvas, QImageTargetWarnsAt24BitsAndKeepsAlpha)
{
    SR_BitMapCanvasQImage c;
    g_warnings.clear();
    g_previous = qInstallMessageHandler(Capture);
    EXPECT_TRUE(c.Create(4u, 3u, 24u));
    // The old handler goes back before the first ASSERT, because a failing ASSERT leaves the
    // function at once and would keep Capture installed for later tests.
    qInstallMessageHandler(g_previous);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_EQ(g_warnings[0], "Error: cannot create QImage with 24 bit depth.  Will use 32 bit depth instead");
    ASSERT_NE(c.GetImage(), nullptr);
    EXPECT_EQ(c.GetImage()->format(), QImage::Format_ARGB32);
    EXPECT_EQ(c.GetChannelCount(), 4);
    // Format_ARGB32 is a 32-bit value with alpha in the top byte, which a little-endian machine
    // stores as blue, green, red, alpha; hence red at 2 and blue at 0.
    EXPECT_EQ(c.GetRedIndex(), 2);
    EXPECT_EQ(c.GetBlueIndex(), 0);
    // A translucent drawing with keep-alpha stays translucent in the image.
    c.SetBackground(VS_RGBA(0, 0, 0, 0));
    c.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    tree.Add(Layer(Rect(0, 0, 4, 3, kHalfRed)));
    SR_Options keep;
    // Without this option composed pixels come out opaque, and the alpha check below would read
    // 255.
    keep.keepAlpha = true;
    SR_ShadeFrame(c, tree, keep, true, true);
    const QRgb px = c.GetImage()->pixel(1, 1);
    // Alpha 0.5 * 255 = 127.5 is cut to 127. Red is divided by the alpha again, 127.5 / 0.5 = 255,
    // as this image format holds straight colours.
    EXPECT_EQ(qAlpha(px), 127);
    EXPECT_EQ(qRed(px), 255);
    EXPECT_FALSE(c.Create(4u, 3u, 16u));
}

TEST(SoftwareRasterCanvas, BackgroundFillBytes)
{
    struct Case {
        BM_UncompressedBitmap* map;
        // Listed in memory order, so the same background of red 10, green 20, blue 30, alpha 40
        // reads differently for each format.
        std::vector<int> bytes;  // the first pixel
        unsigned pixelBytes;
    };
    BM_PixelMap<BM_PixelBgra32> bgra(3, 2);
    BM_PixelMap<BM_PixelRgb24> rgb(3, 2);  // rows padded: bytes after the last pixel stay
    BM_PixelMap<BM_PixelArgb32> argb(3, 2);
    BM_PixelMap<BM_PixelGbar32> gbar(3, 2);
    const Case cases[] = {{&bgra, {30, 20, 10, 40}, 4},
                          {&rgb, {10, 20, 30}, 3},
                          {&argb, {40, 10, 20, 30}, 4},
                          {&gbar, {20, 30, 40, 10}, 4}};
    for (const Case& k : cases) {
        BM_BufferRef ref;
        unsigned char* d = k.map->GetData(ref);
        // 0xEE is 238, which differs from the four background values, so a byte the fill missed or
        // wrongly touched can be told apart.
        std::fill(d, d + k.map->GetRowBytes() * 2, 0xEE);
        SR_BitMapCanvasBitmap c;
        c.SetRenderTarget(*k.map);
        ASSERT_EQ(c.GetRenderTarget(), k.map);
        c.SetBackground(VS_RGBA(10, 20, 30, 40));
        EXPECT_TRUE(c.BeginDraw(false, true, false));
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x)
                for (size_t i = 0; i < k.bytes.size(); ++i)
                    EXPECT_EQ(d[y * k.map->GetRowBytes() + x * k.pixelBytes + i], k.bytes[i]);
        // Starts just past the last pixel of the first row: byte 9 for the three-byte format. The
        // fill must work by pixels and not by whole row lengths to leave these bytes alone.
        for (unsigned i = 3 * k.pixelBytes; i < k.map->GetRowBytes(); ++i)
            EXPECT_EQ(d[i], 0xEE);
    }
    BM_PixelMap<BM_PixelRgba64> deep(2, 1);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(deep);
    EXPECT_EQ(c.GetBitsPerChannel(), 16);
    c.SetBackground(VS_RGBA(255, 0, 0, 255));
    c.BeginDraw(false, true, false);
    const BM_PixelRgba64* p = deep.GetPixelAt(1u, 0u);
    // Full scale in these 16-bit channels is 32767, not 65535: 255 becomes 32767.
    EXPECT_EQ(p->r, 32767);
    EXPECT_EQ(p->g, 0);
    EXPECT_EQ(p->b, 0);
    EXPECT_EQ(p->a, 32767);
}

TEST(SoftwareRasterCanvas, RefusedTargetsAndTooWideCanvases)
{
    BM_PixelMap<BM_PixelRgba32> ok(5, 4);
    BM_PixelMap<BM_PixelGray8> grey(2, 2);
    BM_PixelMap<BM_PixelArgb16> argb16(2, 2);
    SR_BitMapCanvasBitmap c;
    // A target that is accepted comes first, so that the refusals below have an earlier size to
    // keep and an earlier target to drop.
    c.SetRenderTarget(ok);
    EXPECT_EQ(c.GetWidth(), 5u);
    for (BM_UncompressedBitmap* m : std::initializer_list<BM_UncompressedBitmap*>{&grey, &argb16}) {
        {
            BM_BufferRef ref;
            // A marker byte that is not among the background values 1 to 4 set below; if it
            // survives BeginDraw, the refused map was not filled.
            m->GetData(ref)[0] = 77;
        }
        c.SetRenderTarget(*m);
        EXPECT_EQ(c.GetRenderTarget(), nullptr);
        EXPECT_EQ(c.GetWidth(), 5u);  // the reported size keeps its value
        c.SetBackground(VS_RGBA(1, 2, 3, 4));
        // Having no target is not an error for BeginDraw: it returns true and has nothing to write
        // to.
        EXPECT_TRUE(c.BeginDraw(false, true, false));
        BM_BufferRef ref;
        EXPECT_EQ(m->GetData(ref)[0], 77);
    }
    // Beyond the fragment pool's 16-bit count: refused, not corrupted.
    g_previous = qInstallMessageHandler(Capture);
    SR_BitMapCanvasQImage q;
    EXPECT_FALSE(q.Create(70000u, 1u, 32u));
    // 65536 is the first width that a 16-bit count cannot hold.
    BM_PixelMap<BM_PixelRgb24> wide(65536, 1);
    c.SetRenderTarget(wide);
    qInstallMessageHandler(g_previous);
    EXPECT_EQ(c.GetRenderTarget(), nullptr);
    SR_BitMapCanvasQImage base;
    // The qualified name bypasses virtual dispatch and runs the base class's own Create, which
    // settles the channel count without making an image.
    EXPECT_TRUE(base.SR_BitMapCanvas::Create(10u, 10u, 64u));
    EXPECT_EQ(base.GetChannelCount(), 4);
    EXPECT_FALSE(base.SR_BitMapCanvas::Create(10u, 10u, 8u));
    // The refused depth of 8 still changes the count from 4 to 3, so callers have to look at the
    // result of Create before they trust the count.
    EXPECT_EQ(base.GetChannelCount(), 3);
}

TEST(SoftwareRasterCanvas, Rgba64ComposedValues)
{
    BM_PixelMap<BM_PixelRgba64> deep(4, 2);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(deep);
    c.SetBackground(VS_RGBA(255, 255, 255, 255));
    c.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    tree.Add(Layer(Rect(0, 0, 2, 2, kRed)));
    tree.Add(Layer(Rect(2, 0, 4, 2, kHalfRed)));  // (0,0,127.5) at 0.5 over white
    SR_ShadeFrame(c, tree, SR_Options(), true, true);
    const BM_PixelRgba64* a = deep.GetPixelAt(0u, 0u);
    EXPECT_EQ(a->r, 32767);
    EXPECT_EQ(a->g, 0);
    EXPECT_EQ(a->a, 32767);
    const BM_PixelRgba64* b = deep.GetPixelAt(3u, 1u);
    EXPECT_EQ(b->r, 32767);
    // Half red over white leaves green at 255 * 0.5 = 127.5, which scales to 127.5 / 255 * 32767 =
    // 16383.5 and is cut to 16383. Red sums to 127.5 + 127.5 = 255, full scale.
    EXPECT_EQ(b->g, 16383);
}

TEST(SoftwareRasterLayers, EarlyStopBehindAFullRow)
{
    BM_PixelMap<BM_PixelRgb24> map(6, 3);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    int behind = 0, front = 0;
    SR_LayerContainer tree;
    // Rows are shaded from the front layer to the back, so this layer is asked last, and only if
    // the row still has uncovered samples.
    tree.Add(new CountingLayer(&behind));
    tree.Add(Layer(Rect(0, 0, 6, 2, kBlue)));  // covers rows 0 and 1 entirely
    tree.Add(new CountingLayer(&front));
    SR_ShadeFrame(c, tree, SR_Options(), false, true);
    EXPECT_EQ(front, 3);
    EXPECT_EQ(behind, 1);  // only row 2 reaches the back layer
    // Looks at the last column of a stopped row, to show that the row really was filled and not
    // merely skipped.
    EXPECT_EQ(map.GetPixelAt(5u, 1u)->b, 255);
}

// Records the threads that shade its rows.
class ThreadsLayer : public SR_Layer {
public:
    void Shade(SR_Sampling&) override
    {
        // Rows may be shaded by several threads at once, and inserting into a std::set needs
        // exclusive access.
        std::lock_guard<std::mutex> lock(m_lock);
        m_threads.insert(std::this_thread::get_id());
    }
    void Shade(SR_MaskLine&, SR_Sampling*) const override {}
    void Prepare(SR_BitMapCanvas*, const SR_Options&) override {}
    // Returns a copy made under the lock, so the caller can compare it without holding anything.
    std::set<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_threads;
    }

private:
    mutable std::mutex m_lock;
    std::set<std::thread::id> m_threads;
};

// A thumbnail-sized frame costs less to shade than waking helpers does.
TEST(SoftwareRasterLayers, SmallFramesAreShadedOnTheCallingThread)
{
    BM_PixelMap<BM_PixelRgb24> map(80, 80);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    SR_LayerContainer tree;
    auto* layer = new ThreadsLayer;
    tree.Add(layer);
    SR_ShadeFrame(c, tree, SR_Options(), true, true);
    // Comparing the whole set also fails if no row was shaded, since the set would then be empty.
    EXPECT_EQ(layer->Threads(), std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(SoftwareRasterLayers, RowsVisitOnlyTheLayersThatReachThem)
{
    SR_SetThreadCount(1);  // the layers note rows without locking
    BM_PixelMap<BM_PixelRgb24> map(8, 40);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    std::vector<int> a, b, above, below, clipped, all;
    SR_LayerContainer tree;
    tree.Add(new RangedLayer(INT_MIN, INT_MAX, &all));  // a layer that cannot tell
    tree.Add(new RangedLayer(3, 5, &a));
    // The group has to report the range of its child, 17 to 30, for the frame to skip it
    // elsewhere.
    auto* group = new SR_FlattenLayer;
    group->Add(new RangedLayer(17, 30, &b));
    tree.Add(group);
    tree.Add(new RangedLayer(-10, -1, &above));
    tree.Add(new RangedLayer(38, 100, &below));
    auto* stencil = new SR_StencilLayer;
    stencil->Add(Layer(Rect(0, 10, 8, 13, kRed)));  // rows 10 to 12 (13 only touched at its top)
    // EndStencil switches where Add puts layers: those before it form the shape, those after it
    // are the content. Calling it later would turn the content into part of the mask.
    stencil->EndStencil();
    // The content claims the whole canvas, so rows 10 to 12 can only result from the stencil's own
    // range.
    stencil->Add(new RangedLayer(0, 39, &clipped));
    tree.Add(stencil);
    SR_ShadeFrame(c, tree, SR_Options(), true, true);
    // The thread count belongs to no canvas and would outlast this test, so it is set again before
    // the checks.
    SR_SetThreadCount(0);
    // Vector equality also demands ascending order and a single visit per row.
    EXPECT_EQ(a, Rows(3, 5));
    EXPECT_EQ(b, Rows(17, 30));
    EXPECT_TRUE(above.empty());
    EXPECT_EQ(below, Rows(38, 39));
    EXPECT_EQ(clipped, Rows(10, 12));
    EXPECT_EQ(all, Rows(0, 39));
}

TEST(SoftwareRasterLayers, StencilClipsItsContent)
{
    BM_PixelMap<BM_PixelRgb24> map(8, 6);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    c.SetBackground(VS_RGBA(0, 0, 0, 255));
    c.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    auto* stencil = new SR_StencilLayer;
    stencil->Add(Layer(Rect(2, 1, 4.5f, 3, kRed)));  // the shape (its colour is not drawn)
    EXPECT_TRUE(stencil->IsBuildingMask());
    stencil->EndStencil();
    stencil->Add(Layer(Rect(0, 0, 8, 6, kBlue)));  // the content covers everything
    EXPECT_EQ(stencil->GetMaskContainer().GetLayers().size(), 1u);
    EXPECT_EQ(stencil->GetLayers().size(), 1u);
    tree.Add(stencil);
    SR_ShadeFrame(c, tree, SR_Options(), true, true);
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            const BM_PixelRgb24* p = map.GetPixelAt(x, y);
            const bool inside = y >= 1 && y < 3 && x >= 2 && x < 4;
            // The shape ends at 4.5, so column 4 gets half of the blue over black: 127.5, cut to
            // 127.
            if (x == 4 && (y == 1 || y == 2)) {
                EXPECT_EQ(p->b, 127) << x << "," << y;  // half the pixel lies inside the stencil
            } else {
                EXPECT_EQ(p->b, inside ? 255 : 0) << x << "," << y;
            }
            EXPECT_EQ(p->r, 0);
        }
}

TEST(SoftwareRasterLayers, NestedStencilsIntersect)
{
    BM_PixelMap<BM_PixelRgb24> map(8, 2);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    SR_LayerContainer tree;
    auto* outer = new SR_StencilLayer;
    outer->Add(Layer(Rect(0, 0, 5, 2, kRed)));
    outer->EndStencil();
    auto* inner = new SR_StencilLayer;
    inner->Add(Layer(Rect(3, 0, 8, 2, kRed)));
    inner->EndStencil();
    inner->Add(Layer(Rect(0, 0, 8, 2, kBlue)));
    // The inner stencil is content of the outer one, so its mask is narrowed by the outer: 0 to 5
    // and 3 to 8 share columns 3 and 4.
    outer->Add(inner);
    tree.Add(outer);
    SR_ShadeFrame(c, tree, SR_Options(), false, true);
    for (unsigned x = 0; x < 8; ++x)
        EXPECT_EQ(map.GetPixelAt(x, 0u)->b, (x == 3 || x == 4) ? 255 : 0) << x;
}

TEST(SoftwareRasterLayers, FlattenGroupKeepsTheFrontShape)
{
    for (bool exact : {true, false}) {
        for (bool flatten : {false, true}) {
            BM_PixelMap<BM_PixelRgba32> map(6, 1);
            SR_BitMapCanvasBitmap c;
            c.SetRenderTarget(map);
            // A fully transparent background leaves the alpha of the result to the shapes alone.
            c.SetBackground(VS_RGBA(0, 0, 0, 0));
            c.BeginDraw(false, true, false);
            SR_LayerContainer tree;
            // Points at the tree or at the flatten layer, so both variants add the same shapes in
            // the same order.
            SR_LayerContainer* group = &tree;
            SR_FlattenLayer* f = nullptr;
            if (flatten) {
                f = new SR_FlattenLayer;
                group = f;
            }
            group->Add(Layer(Rect(2, 0, 6, 1, kHalfBlue)));  // behind
            group->Add(Layer(Rect(0, 0, 4, 1, kHalfRed)));   // in front
            if (f)
                tree.Add(f);
            SR_Options keep;
            keep.keepAlpha = true;
            SR_ShadeFrame(c, tree, keep, exact, true);
            const BM_PixelRgba32* overlap = map.GetPixelAt(3u, 0u);
            if (exact) {
                // Blended, the overlap has alpha 0.5 + 0.5 * 0.5 = 0.75, or 191, and straight red
                // 127.5 / 0.75 = 170. Flattened, only the front shape counts: alpha 127, red 127.5
                // / 0.5 = 255 and no blue.
                EXPECT_EQ(overlap->a, flatten ? 127 : 191) << flatten;
            } else {
                // Screen door: the second shape takes about half of the remaining samples.
                EXPECT_NEAR(overlap->a, flatten ? 127 : 191, flatten ? 0 : 12) << flatten;
                EXPECT_NEAR(overlap->r, flatten ? 255 : 170, flatten ? 0 : 12);
            }
            if (exact) {
                EXPECT_EQ(overlap->r, flatten ? 255 : 170);  // straight colour of the composite
            }
            if (flatten) {
                EXPECT_EQ(overlap->b, 0);
            }
            EXPECT_EQ(map.GetPixelAt(0u, 0u)->a, 127);
            EXPECT_EQ(map.GetPixelAt(5u, 0u)->b, 255);
        }
    }
}

TEST(SoftwareRasterLayers, StrokeGroupsUniteTheirCoverage)
{
    BM_PixelMap<BM_PixelRgba32> map(10, 10);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    c.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    auto* layer = new SR_DrawingLayer;
    // The number is a key: asking again with the same one returns the same container, so strokes
    // of one group can be added at different times.
    SR_PolyLineContainer& g = layer->GetPolyLineContainer(0x112233);
    g.SetColour(kHalfRed);
    for (int i = 0; i < 2; ++i) {  // two overlapping strokes of one translucent colour
        auto* l = new SR_PolyLine(1.0f, nullptr, false);
        l->Add(SR_Point(1, 5));
        l->Add(SR_Point(9, 5));
        g.Add(l);
    }
    // Within one drawing layer the polygons lie behind the stroke groups, even when they are added
    // later as here.
    layer->GetPolygonContainer().Add(Rect(0, 0, 10, 10, kBlue));  // behind the strokes
    tree.Add(layer);
    EXPECT_EQ(&layer->GetPolyLineContainer(0x112233), &g);
    SR_Options keep;
    keep.keepAlpha = true;
    SR_ShadeFrame(c, tree, keep, true, true);
    const BM_PixelRgba32* p = map.GetPixelAt(5u, 4u);
    // Row 4 spans y 4 to 5 and must be fully covered by strokes centred on y 5, so the 1.0 given
    // to each reaches that far to either side. Blending the two strokes one after the other would
    // give red 191 and blue 63 instead of 127 each.
    EXPECT_EQ(p->r, 127);  // one stroke's worth of red over the fill
    EXPECT_EQ(p->b, 127);
    EXPECT_EQ(p->a, 255);
    EXPECT_EQ(map.GetPixelAt(5u, 2u)->b, 255);
}

TEST(SoftwareRasterLayers, ThresholdWithoutAntiAliasing)
{
    BM_PixelMap<BM_PixelRgb24> map(4, 1);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    SR_LayerContainer tree;
    // Columns 0 and 2 are each covered by 0.4 and column 1 fully. Without anti-aliasing a pixel is
    // taken whole or not at all, and 0.4 is too little.
    tree.Add(Layer(Rect(0.6f, 0, 2.4f, 1, kRed)));
    SR_ShadeFrame(c, tree, SR_Options(), false, false);
    EXPECT_EQ(map.GetPixelAt(0u, 0u)->r, 0);    // 40 % covered
    EXPECT_EQ(map.GetPixelAt(1u, 0u)->r, 255);
    EXPECT_EQ(map.GetPixelAt(2u, 0u)->r, 0);
}

TEST(SoftwareRasterLayers, ScreenDoorFramesDoNotDependOnEarlierDrawing)
{
    auto frame = [](int extraThinning) {
        // Advances the process-wide order of screen door patterns before the frame starts; the
        // frame has to begin from a state of its own for the result to stay the same.
        for (int i = 0; i < extraThinning; ++i)
            SR_SamplingMask::GetNewOrder();  // what earlier drawing in the process did
        BM_PixelMap<BM_PixelRgb24> map(8, 4);
        SR_BitMapCanvasBitmap c;
        c.SetRenderTarget(map);
        c.SetBackground(VS_RGBA(255, 255, 255, 255));
        c.BeginDraw(false, true, false);
        SR_LayerContainer tree;
        // Fractional edges and two overlapping translucent colours make the pixels depend on which
        // samples each shape takes.
        tree.Add(Layer(Rect(0.3f, 0.2f, 7.1f, 3.6f, kHalfBlue)));
        tree.Add(Layer(Rect(1.5f, 0.7f, 6.2f, 3.9f, SR_Colour(0, 90, 0, 0.7f))));
        SR_ShadeFrame(c, tree, SR_Options(), false, true);
        std::vector<unsigned char> bytes;
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                const BM_PixelRgb24* p = map.GetPixelAt(x, y);
                // Copies the channels one by one, so that padding at the row ends does not enter
                // the comparison.
                bytes.insert(bytes.end(), {p->r, p->g, p->b});
            }
        return bytes;
    };
    // C++ leaves open which call runs first, and earlier tests may have moved the order as well;
    // the frames must match regardless.
    EXPECT_EQ(frame(0), frame(37));
}

TEST(SoftwareRasterLayers, ColourTransformTakesTheTranslucentPath)
{
    BM_PixelMap<BM_PixelRgb24> map(4, 1);
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    c.SetBackground(VS_RGBA(0, 0, 255, 255));
    c.BeginDraw(false, true, false);
    SR_GradientShader::ColourPos red;
    red.colour = SR_ColourNonPreMul(0, 0, 255, 1);
    // Two equal stops make the gradient one opaque red, so the shader starts out reporting no
    // alpha.
    auto* shader = new SR_GradientShaderDual(GR_Matrix2x3(), SR_Matrix(), {red, red}, false);
    EXPECT_FALSE(shader->MayProduceAlpha());
    const float factors[4] = {1, 1, 1, 0.5f}, terms[4] = {0, 0, 0, 0};
    // The factor of 0.5 applies to alpha alone. The shader must be treated as translucent from
    // here on; if it were still taken as opaque, the red would hide the background.
    SetShaderColourTransform(factors, terms, *shader);
    auto* p = new SR_Polygon(false, shader);
    p->Add(0, 0);
    p->Add(4, 0);
    p->Add(4, 1);
    p->Add(0, 1);
    SR_LayerContainer tree;
    tree.Add(Layer(p));
    SR_ShadeFrame(c, tree, SR_Options(), true, true);
    const BM_PixelRgb24* px = map.GetPixelAt(2u, 0u);
    // Red gives 255 * 0.5 = 127.5 and the blue behind it 255 * 0.5 = 127.5, both cut to 127.
    EXPECT_EQ(px->r, 127);  // half red over the blue background
    EXPECT_EQ(px->b, 127);
}

namespace {
// A zig-zag stroke group (pieces far apart in a row, others between them and
// overlapping at the joins) in front of a fill, in a stencil covering the
// whole canvas or without one.
void ZigZagFrame(BM_PixelMap<BM_PixelRgba32>& map, bool inStencil, const SR_Colour& colour, bool exact)
{
    SR_BitMapCanvasBitmap c;
    c.SetRenderTarget(map);
    c.SetBackground(VS_RGBA(255, 255, 255, 255));
    c.BeginDraw(false, true, false);
    SR_LayerContainer tree;
    auto* layer = new SR_DrawingLayer;
    SR_PolyLineContainer& g = layer->GetPolyLineContainer(7);
    g.SetColour(colour);
    for (int k = 0; k < 2; ++k) {
        auto* l = new SR_PolyLine(1.3f + k, nullptr, k == 0);
        // Nine points 7.1 apart run from x 4.3 to 61.1, with y switching between 27.6 and 4.2. The
        // second line is wider and 3.3 lower, so the two overlap at places along the way while a
        // row still meets them in separate pieces.
        for (int i = 0; i < 9; ++i)
            l->Add(SR_Point(4.3f + 7.1f * i, (i % 2 ? 4.2f : 27.6f) + 3.3f * k));
        g.Add(l);
    }
    auto* far = new SR_PolyLine(0.8f, nullptr, false);  // crosses the zig-zag's rows far off
    far->Add(SR_Point(2, 12.5f));
    far->Add(SR_Point(70, 14.1f));
    g.Add(far);
    layer->GetPolygonContainer().Add(Rect(0, 0, 72, 36, kHalfBlue));
    if (inStencil) {
        auto* stencil = new SR_StencilLayer;
        // Reaches past the 72 by 36 canvas on each side, so it clips nothing and only sends the
        // drawing through the masked path.
        stencil->Add(Layer(Rect(-5, -5, 80, 40, kRed)));
        stencil->EndStencil();
        stencil->Add(layer);
        tree.Add(stencil);
    } else {
        tree.Add(layer);
    }
    SR_ShadeFrame(c, tree, SR_Options(), exact, true);
}
} // namespace

// A stroke group's row is visited only where its pieces reach; under a mask
// every column of the row goes through the general path. Both give the same
// pixels.
TEST(SoftwareRasterLayers, StrokePiecesFarApartDrawAsUnderAMask)
{
    for (const SR_Colour& colour : {kRed, kHalfRed})
        for (bool exact : {true, false}) {
            // Both maps must have the size that the fill and the stencil in ZigZagFrame are laid
            // out for.
            BM_PixelMap<BM_PixelRgba32> a(72, 36), b(72, 36);
            ZigZagFrame(a, false, colour, exact);
            ZigZagFrame(b, true, colour, exact);
            int differing = 0, stroked = 0;
            for (unsigned y = 0; y < 36; ++y)
                for (unsigned x = 0; x < 72; ++x) {
                    const BM_PixelRgba32* p = a.GetPixelAt(x, y);
                    const BM_PixelRgba32* q = b.GetPixelAt(x, y);
                    // Adds 1 for a pixel that differs in at least one channel, so a mismatch shows
                    // up as one total per colour and mode instead of a message per pixel.
                    differing += p->r != q->r || p->g != q->g || p->b != q->b || p->a != q->a;
                    stroked += p->r > 0;
                }
            EXPECT_EQ(differing, 0) << colour.alpha << " " << exact;
            EXPECT_GT(stroked, 300);  // the strokes were drawn
        }
}
