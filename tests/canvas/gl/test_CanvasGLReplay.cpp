// Display lists replayed on the OpenGL canvas of an off-screen host: shapes
// sent to the driver in runs and frames taken from the copy kept after a
// large list give the frames (colour, depth and stencil) of drawing every
// shape one by one, and a cleared frame starts from the background in every
// channel whatever masks the frame before left.

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/opengl/VS_GLHost.h"
#include "vector/graphics/CGraphicOps.h"

#include <QOpenGLContext>

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Mesa keeps its software driver loaded (see test_CanvasGL.cpp).
const bool g_driverKept = [] {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
            return true;
    return false;
}();

constexpr unsigned W = 96, H = 72;

VS_Matrix PixelProjection()
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(2.0f / W, -2.0f / H, 1);
    m.Translate(-1, 1, 0);
    return m;
}

struct Ops : CGraphicOps {
    explicit Ops(VS_Canvas* canvas) { VS_RendPart::Of(*this)->SetVisualCanvas(canvas); }
    ~Ops() { VS_RendPart::Of(*this)->SetVisualCanvas(nullptr); }
};

// Everything a frame holds: colours, and depth (high 24 bits) with stencil
// (low 8) per pixel.
struct Frame {
    std::vector<unsigned char> colour;
    std::vector<uint32_t> depthStencil;
    bool operator==(const Frame& o) const { return colour == o.colour && depthStencil == o.depthStencil; }
    size_t Differing(const Frame& o) const
    {
        size_t n = 0;
        for (size_t i = 0; i < colour.size() && i < o.colour.size(); ++i)
            n += colour[i] != o.colour[i];
        for (size_t i = 0; i < depthStencil.size() && i < o.depthStencil.size(); ++i)
            n += depthStencil[i] != o.depthStencil[i];
        return n;
    }
    unsigned Stencil(size_t i) const { return depthStencil[i] & 0xFFu; }
};

Frame Read()
{
    Frame f;
    f.colour.resize(size_t(W) * H * 4);
    f.depthStencil.assign(size_t(W) * H, 0xDEADBEEFu);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, f.colour.data());
    glReadPixels(0, 0, W, H, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, f.depthStencil.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return f;
}

// Art recorded as the layer renderer records it: fills in runs of one
// colour, then lines under a mask that draws each pixel once, translucent
// ones among them; shapes of every kind the back end batches.
VS_CanvasObj* Record(VS_Canvas& canvas, int seed, int fills = 24, int lines = 120)
{
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> x(-4.0f, float(W) + 4.0f), y(-4.0f, float(H) + 4.0f), d(-9.0f, 9.0f);
    const VS_RGBA palette[4] = {VS_RGBA(200, 30, 30, 255), VS_RGBA(30, 160, 40, 255), VS_RGBA(20, 20, 200, 120),
                                VS_RGBA(90, 90, 90, 255)};
    canvas.Begin(false);
    canvas.SetBlendMode(VS_CanvasObjBuilder::BlendNormal);
    unsigned id = 0;
    // Indexed fills, three in a row of each colour.
    canvas.BeginGroupOfIndexedPrimitives();
    std::vector<VS_Vector> points;
    for (int i = 0; i < fills; ++i) {
        const VS_Vector a(x(rng), y(rng), 0);
        points.push_back(a);
        points.push_back(VS_Vector(a.x + d(rng), a.y + d(rng), 0));
        points.push_back(VS_Vector(a.x + d(rng), a.y + d(rng), 0));
        points.push_back(VS_Vector(a.x + d(rng), a.y + d(rng), 0));
    }
    for (int i = 0; i < fills; ++i) {
        canvas.BeginFlatObject(VS_Vector(-10, -10, 0), VS_Vector(W + 10, H + 10, 0), ++id, 1);
        canvas.AddColor(palette[(i / 3) % 4]);
        canvas.BeginIndexedTriangleSet();
        for (int k : {0, 1, 2, 0, 2, 3})
            canvas.AddIndex(4 * i + k);
        canvas.EndObject();
        canvas.EndFlatObject();
    }
    for (const VS_Vector& p : points)
        canvas.AddVertice(p);
    canvas.EndGroupOfIndexedPrimitives();
    // Lines: triangle lists, fans, strips and polylines.
    canvas.BeginClippingMask(false, 1);
    for (int i = 0; i < lines; ++i) {
        const VS_RGBA colour = palette[(i / 4) % 4];
        const VS_Vector a(x(rng), y(rng), 0);
        const VS_Vector b(a.x + d(rng), a.y + d(rng), 0), c(a.x + d(rng), a.y + d(rng), 0);
        const VS_Vector e(b.x + d(rng), b.y + d(rng), 0);
        // Some boxes lie off the window: those shapes are culled.
        const bool off = i % 17 == 0;
        const VS_Vector lo = off ? VS_Vector(-50, -50, 0) : VS_Vector(-20, -20, 0);
        const VS_Vector hi = off ? VS_Vector(-40, -40, 0) : VS_Vector(W + 20, H + 20, 0);
        canvas.BeginFlatObject(lo, hi, ++id, 3);
        canvas.AddColor(colour);
        switch ((i / 8) % 5) {
        case 0:
        case 1:
            canvas.BeginTriangleList();
            for (const VS_Vector& v : {a, b, c, b, c, e})
                canvas.AddVertice(v);
            if (i % 10 == 1)
                canvas.AddVertice(e); // a stray vertex the list leaves undrawn
            break;
        case 2:
            canvas.BeginTriangleDuv();
            for (const VS_Vector& v : {a, b, e, c})
                canvas.AddVertice(v);
            break;
        case 3:
            canvas.BeginTriangleStrip();
            for (const VS_Vector& v : {a, b, c, e})
                canvas.AddVertice(v);
            break;
        default:
            canvas.BeginPolyline();
            for (const VS_Vector& v : {a, b, e, c})
                canvas.AddVertice(v);
            break;
        }
        canvas.EndObject();
        canvas.EndFlatObject();
    }
    canvas.EndClippingMask(1);
    canvas.ClearClippingMask(VS_Vector(0, 0, 0), VS_Vector(W, H, 0), 1);
    return canvas.End();
}

class GLReplay : public ::testing::Test {
public:
    void SetUp() override
    {
        host = std::make_unique<VS_GLOffscreenHost>(QSize(int(W), int(H)));
        if (!host->IsValid())
            GTEST_SKIP() << "no OpenGL context can be made here";
        canvas = std::make_unique<VS_CanvasGLQt>();
        canvas->Create(host.get());
        canvas->SetWindowPos(0, 0, W, H);
        canvas->SetBackground(VS_RGBA(250, 250, 240, 255));
        canvas->SetTransparency(true);
        // Binding the canvas to a render context loads the context's
        // matrices: the window's pixels are set again after.
        ops = std::make_unique<Ops>(canvas.get());
        canvas->SetProjectionMatrix(PixelProjection());
        canvas->SetModelMatrix(VS_Matrix::CreateIdentity());
        threshold = VS_CanvasGLQt::FrameMemoThreshold();
        VS_CanvasGLQt::SetFrameMemoThreshold(200);
    }
    void TearDown() override
    {
        VS_CanvasGLQt::SetFrameMemoThreshold(threshold);
        VS_CanvasGLQt::SetFrameMemo(true);
        VS_CanvasGL::SetBatching(true);
        ops.reset();
        canvas.reset();
        host.reset();
    }
    void Quad(float x0, float y0, float x1, float y1, VS_RGBA colour)
    {
        std::vector<VS_Vector> v{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        canvas->SetArray(v.data(), v.size(), colour);
        canvas->RenderVertices(VS_CanvasObjBuilder::TriangleDuv, 4, 0, nullptr, nullptr);
        canvas->ClearArrays();
    }
    void Replay(VS_CanvasObj& list, VS_ColorTransform* transform = nullptr)
    {
        list.Draw(*ops, transform, false, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0), 17);
    }

    std::unique_ptr<VS_GLOffscreenHost> host;
    std::unique_ptr<VS_CanvasGLQt> canvas;
    std::unique_ptr<Ops> ops;
    size_t threshold = 0;
    // What the frames of FramesFromTheKeptCopyEqualTheFramesDrawn draw.
    VS_RGBA under{240, 200, 0, 255};
    VS_Matrix model = VS_Matrix::CreateIdentity();
    bool transformed = false;
};

// Brightens every colour: a transform the list cannot be taken as a whole with.
struct Brighter : VS_ColorTransform {
    bool ShadeTexture() const override { return false; }
    void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) override
    {
        for (; begin != end; ++begin, ++out)
            *out = ApplyColorTransform(*begin);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override
    {
        return VS_RGBA(uint8_t(c.red / 2 + 100), uint8_t(c.green / 2 + 100), uint8_t(c.blue / 2 + 100), c.alpha);
    }
    bool NeedReference() override { return false; }
    void SetReference(unsigned) override {}
    int GetColorId() override { return 0; }
};

} // namespace

TEST_F(GLReplay, RunsOfShapesDrawTheFramesOfShapesDrawnOneByOne)
{
    VS_CanvasGLQt::SetFrameMemo(false);
    std::unique_ptr<VS_CanvasObj> list(Record(*canvas, 3));
    ASSERT_TRUE(list);
    Frame frames[2];
    unsigned long long calls[2] = {0, 0};
    for (int batching : {0, 1}) {
        VS_CanvasGL::SetBatching(batching != 0);
        ASSERT_TRUE(canvas->BeginDraw(true, true, false));
        Quad(10, 10, 60, 50, VS_RGBA(240, 200, 0, 255));
        const unsigned long long before = VS_CanvasGL::DrawCalls();
        Replay(*list);
        calls[batching] = VS_CanvasGL::DrawCalls() - before;
        // Translucent art over itself, through a brightening transform.
        Brighter brighter;
        Replay(*list, &brighter);
        frames[batching] = Read();
        canvas->EndDraw(false);
    }
    EXPECT_TRUE(frames[0] == frames[1]) << frames[0].Differing(frames[1]) << " bytes differ";
    // 24 fills and 112 lines (8 culled) one by one; runs of one colour and kind.
    EXPECT_EQ(calls[0], 24u + 112u);
    EXPECT_LT(calls[1], calls[0] / 2);
    EXPECT_GT(calls[1], 0u);
}

TEST_F(GLReplay, FramesFromTheKeptCopyEqualTheFramesDrawn)
{
    struct Row {
        std::string change;
        // Done before the third frame.
        std::function<void(GLReplay&, VS_CanvasObj&)> apply;
        // Frames that draw the list from the copy: the second, and the
        // third when the change left the list and what is under it alone,
        // and the fourth.
        unsigned long long hits;
        // Whether the change shows in the frame.
        bool shows;
    };
    const std::vector<Row> rows = {
        {"nothing", [](GLReplay&, VS_CanvasObj&) {}, 3, false},
        {"the frame under the list", [](GLReplay& t, VS_CanvasObj&) { t.under = VS_RGBA(0, 120, 250, 255); }, 2, true},
        {"the list recoloured",
         [](GLReplay&, VS_CanvasObj& list) {
             // Fills and lines.
             VS_ArrayType<VS_ColorRef> refs;
             for (unsigned id = 1; id <= 60; id += 3) {
                 VS_ColorRef ref(id);
                 ref.colour = VS_RGBA(10, 250, 250, 255);
                 refs.Add(ref);
             }
             list.ChangeColors(refs, false);
         },
         2, true},
        {"the list's vertices moved",
         [](GLReplay&, VS_CanvasObj& list) {
             VS_ArrayType<VS_Vector>& v = list.Vertices();
             for (size_t i = 0; i < v.size(); i += 7)
                 v[i].x += 3.0f;
         },
         2, true},
        {"the model matrix", [](GLReplay& t, VS_CanvasObj&) { t.model = VS_Matrix::CreateTranslate(VS_Vector(1, 2, 0)); },
         2, true},
        {"the background", [](GLReplay& t, VS_CanvasObj&) { t.canvas->SetBackground(VS_RGBA(0, 0, 0, 255)); }, 2, true},
        {"the line width left by the frame before",
         [](GLReplay& t, VS_CanvasObj&) {
             ASSERT_TRUE(t.canvas->BeginDraw(true, false, false));
             t.canvas->SetLineWidth(3.0f);
             t.canvas->EndDraw(false);
         },
         2, true},
        {"a frame drawn over the last without clearing",
         [](GLReplay& t, VS_CanvasObj&) {
             ASSERT_TRUE(t.canvas->BeginDraw(true, false, false));
             t.Quad(0, 0, 30, 30, VS_RGBA(0, 0, 0, 255));
             t.canvas->EndDraw(false);
         },
         3, false},
        // Keyed with the colours the transform makes: drawn at the third
        // frame, taken from its own copy at the fourth.
        {"the list drawn through a transform", [](GLReplay& t, VS_CanvasObj&) { t.transformed = true; }, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        Frame frames[2][4];
        unsigned long long hits[2] = {0, 0};
        for (int memo : {0, 1}) {
            VS_CanvasGLQt::SetFrameMemo(memo != 0);
            under = VS_RGBA(240, 200, 0, 255);
            model = VS_Matrix::CreateIdentity();
            transformed = false;
            canvas->SetBackground(VS_RGBA(250, 250, 240, 255));
            canvas->SetModelMatrix(model);
            canvas->Current();
            canvas->SetLineWidth(1.0f);
            std::unique_ptr<VS_CanvasObj> list(Record(*canvas, 5));
            // A small list: drawn, never copied.
            std::unique_ptr<VS_CanvasObj> added(Record(*canvas, 6, 2, 8));
            ASSERT_LT(added->Vertices().size(), VS_CanvasGLQt::FrameMemoThreshold());
            ASSERT_GE(list->Vertices().size(), VS_CanvasGLQt::FrameMemoThreshold());
            const unsigned long long before = VS_CanvasGLQt::FrameMemoHits();
            for (int k = 0; k < 4; ++k) {
                if (k == 2)
                    row.apply(*this, *list);
                canvas->SetModelMatrix(model);
                ASSERT_TRUE(canvas->BeginDraw(true, true, false));
                Quad(10, 10, 60, 50, under);
                Brighter brighter;
                Replay(*list, transformed ? &brighter : nullptr);
                // From the second frame on, a list drawn on top (a new layer).
                if (k >= 1)
                    Replay(*added);
                Quad(70, 5, 90, 20, VS_RGBA(0, 0, 0, 255));
                frames[memo][k] = Read();
                canvas->EndDraw(true);
            }
            hits[memo] = VS_CanvasGLQt::FrameMemoHits() - before;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(frames[0][k] == frames[1][k])
                << "frame " << k << ": " << frames[0][k].Differing(frames[1][k]) << " bytes differ";
        EXPECT_FALSE(frames[1][0] == frames[1][1]) << "the list on top shows";
        EXPECT_EQ(!(frames[0][1] == frames[0][2]), row.shows);
        EXPECT_EQ(hits[0], 0u);
        EXPECT_EQ(hits[1], row.hits) << "frames drawn from the copy";
    }
}

TEST_F(GLReplay, EachOfTwoLargeListsComesFromItsCopy)
{
    Frame frames[2][4];
    unsigned long long hits = 0, copies = 0;
    for (int memo : {0, 1}) {
        VS_CanvasGLQt::SetFrameMemo(memo != 0);
        std::unique_ptr<VS_CanvasObj> lower(Record(*canvas, 7)), upper(Record(*canvas, 8));
        const unsigned long long hitsBefore = VS_CanvasGLQt::FrameMemoHits();
        const unsigned long long copiesBefore = VS_CanvasGLQt::FrameMemoCopies();
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(canvas->BeginDraw(true, true, false));
            Replay(*lower);
            Replay(*upper);
            frames[memo][k] = Read();
            canvas->EndDraw(true);
        }
        hits = VS_CanvasGLQt::FrameMemoHits() - hitsBefore;
        copies = VS_CanvasGLQt::FrameMemoCopies() - copiesBefore;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(frames[0][k] == frames[1][k]) << "frame " << k;
    // The first frame copies after each list; then both come from the copies.
    EXPECT_EQ(copies, 2u);
    EXPECT_EQ(hits, 6u);
}

namespace {

// Tints every colour towards one, as the onion skin and light table do.
struct Tint : VS_ColorTransform {
    explicit Tint(VS_RGBA c) : to(c) {}
    bool ShadeTexture() const override { return false; }
    void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) override
    {
        for (; begin != end; ++begin, ++out)
            *out = ApplyColorTransform(*begin);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override
    {
        return VS_RGBA(uint8_t((c.red + to.red) / 2), uint8_t((c.green + to.green) / 2),
                       uint8_t((c.blue + to.blue) / 2), uint8_t(c.alpha * to.alpha / 255));
    }
    bool NeedReference() override { return false; }
    void SetReference(unsigned) override {}
    int GetColorId() override { return 0; }
    VS_RGBA to;
};

// Colours each object by its id, as picking does: what it makes is not
// fixed by the list's colours.
struct ByObject : VS_ColorTransform {
    bool ShadeTexture() const override { return false; }
    void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) override
    {
        for (; begin != end; ++begin, ++out)
            *out = ApplyColorTransform(*begin);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& c) override
    {
        return VS_RGBA(uint8_t(id * 40), uint8_t(255 - id * 3), c.blue, 255);
    }
    bool NeedReference() override { return true; }
    void SetReference(unsigned reference) override { id = reference; }
    int GetColorId() override { return int(id); }
    unsigned id = 0;
};

} // namespace

TEST_F(GLReplay, ListsUnderColourTransformsComeFromTheirCopies)
{
    enum Through { None, Tinted, Faded, Picked };
    struct Row {
        std::string what;
        // How each large list is drawn, lowest first.
        std::vector<Through> lists;
        // The faded list's tint from the third frame on.
        VS_RGBA fadedLater;
        // Lists put back from copies over the four frames, copies made.
        unsigned long long hits, copies;
    };
    const VS_RGBA fade(250, 250, 240, 90);
    const std::vector<Row> rows = {
        // The onion skin's drawings, then the current one.
        {"two transformed lists under a plain one", {Tinted, Faded, None}, fade, 9, 3},
        // The faded list and the one over it drawn again at the third frame.
        {"a transform that changes", {Tinted, Faded, None}, VS_RGBA(0, 120, 250, 90), 7, 5},
        // Signed shape by shape: the list over it still comes from its copy.
        {"a transform that depends on the object", {Tinted, Picked, None}, fade, 6, 2},
        // The lowest four keep their copies; the fifth is drawn every time.
        {"more large lists than copies", {None, Tinted, None, Faded, None}, fade, 12, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Frame frames[2][4];
        unsigned long long hits = 0, copies = 0;
        for (int memo : {0, 1}) {
            VS_CanvasGLQt::SetFrameMemo(memo != 0);
            std::vector<std::unique_ptr<VS_CanvasObj>> lists;
            for (size_t i = 0; i < row.lists.size(); ++i)
                lists.emplace_back(Record(*canvas, 20 + int(i)));
            const unsigned long long hitsBefore = VS_CanvasGLQt::FrameMemoHits();
            const unsigned long long copiesBefore = VS_CanvasGLQt::FrameMemoCopies();
            for (int k = 0; k < 4; ++k) {
                Tint tinted(VS_RGBA(255, 0, 0, 255)), faded(k >= 2 ? row.fadedLater : fade);
                ByObject picked;
                ASSERT_TRUE(canvas->BeginDraw(true, true, false));
                Quad(10, 10, 60, 50, under);
                for (size_t i = 0; i < lists.size(); ++i) {
                    VS_ColorTransform* through[] = {nullptr, &tinted, &faded, &picked};
                    Replay(*lists[i], through[row.lists[i]]);
                }
                frames[memo][k] = Read();
                canvas->EndDraw(true);
            }
            hits = VS_CanvasGLQt::FrameMemoHits() - hitsBefore;
            copies = VS_CanvasGLQt::FrameMemoCopies() - copiesBefore;
            if (memo == 0) {
                EXPECT_EQ(hits, 0u);
                EXPECT_EQ(copies, 0u);
            }
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(frames[0][k] == frames[1][k])
                << "frame " << k << ": " << frames[0][k].Differing(frames[1][k]) << " bytes differ";
        EXPECT_EQ(frames[0][1] == frames[0][2], row.fadedLater == fade) << "the changed tint shows";
        EXPECT_EQ(hits, row.hits) << "lists put back from copies";
        EXPECT_EQ(copies, row.copies) << "copies made";
    }
}

TEST_F(GLReplay, AClearedFrameStartsFromTheBackgroundInEveryChannel)
{
    // A frame that leaves alpha and the stencil bits write-protected.
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::BlendAlphaReplace);
    Quad(0, 0, float(W), float(H), VS_RGBA(0, 0, 0, 10));
    canvas->BeginClippingMaskImpl(false);
    Quad(0, 0, 40, 40, VS_RGBA(0, 0, 0, 10));
    canvas->EndClippingMaskImpl();
    canvas->ClearClippingMaskImpl();
    canvas->SetBlendModeImpl(VS_CanvasObjBuilder::BlendNormal);
    glStencilMask(0);
    canvas->EndDraw(false);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    ASSERT_EQ(mask[3], GL_FALSE);

    canvas->SetBackground(VS_RGBA(10, 20, 30, 255));
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    const Frame f = Read();
    for (size_t i = 0; i < size_t(W) * H; ++i) {
        ASSERT_EQ(f.colour[4 * i], 10) << i;
        ASSERT_EQ(f.colour[4 * i + 3], 255) << "alpha at " << i;
        ASSERT_EQ(f.Stencil(i), 0u) << "stencil at " << i;
        ASSERT_EQ(f.depthStencil[i] >> 8, 0xFFFFFFu) << "depth at " << i;
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[3], GL_FALSE) << "the masks themselves are left as they were";
    canvas->EndDraw(false);
}
