// The QPainter canvas keeps its image after a large display list drawn at the
// top level and puts it back when the same list comes over a frame of the same
// signature: every frame equals the frame drawn in full, and only what did not
// change since is taken from the copy.

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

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

// Art as the layer renderer records it: fills, paths, then lines under a
// mask that draws each pixel once.
VS_CanvasObj* Record(VS_Canvas& canvas, int seed)
{
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> x(-4.0f, float(W) + 4.0f), y(-4.0f, float(H) + 4.0f), d(-9.0f, 9.0f);
    const VS_RGBA palette[3] = {VS_RGBA(200, 30, 30, 255), VS_RGBA(30, 160, 40, 255), VS_RGBA(20, 20, 200, 120)};
    canvas.Begin(false);
    canvas.SetBlendMode(VS_CanvasObjBuilder::BlendNormal);
    unsigned id = 0;
    for (int i = 0; i < 20; ++i) {
        const VS_Vector a(x(rng), y(rng), 0);
        canvas.BeginFlatObject(VS_Vector(-10, -10, 0), VS_Vector(W + 10, H + 10, 0), ++id, 1);
        canvas.AddColor(palette[i % 3]);
        canvas.BeginTriangleDuv();
        for (const VS_Vector& v : {a, VS_Vector(a.x + d(rng), a.y, 0), VS_Vector(a.x + d(rng), a.y + d(rng), 0),
                                   VS_Vector(a.x, a.y + d(rng), 0)})
            canvas.AddVertice(v);
        canvas.EndObject();
        canvas.EndFlatObject();
    }
    canvas.BeginClippingMask(false, 1);
    for (int i = 0; i < 40; ++i) {
        const VS_Vector a(x(rng), y(rng), 0);
        canvas.BeginFlatObject(VS_Vector(-20, -20, 0), VS_Vector(W + 20, H + 20, 0), ++id, 3);
        canvas.AddColor(palette[(i / 4) % 3]);
        canvas.BeginPolyline();
        for (const VS_Vector& v : {a, VS_Vector(a.x + d(rng), a.y + d(rng), 0), VS_Vector(a.x + d(rng), a.y, 0)})
            canvas.AddVertice(v);
        canvas.EndObject();
        canvas.EndFlatObject();
    }
    canvas.EndClippingMask(1);
    canvas.ClearClippingMask(VS_Vector(0, 0, 0), VS_Vector(W, H, 0), 1);
    return canvas.End();
}

// What a frame shows: a quad under the art, the art (or two lists of it), a
// quad over it.
struct Scene {
    VS_RGBA under{240, 200, 0, 255};
    VS_RGBA over{0, 0, 0, 255};
    VS_Matrix model = VS_Matrix::CreateIdentity();
    float lineWidth = 1.0f;
    // The art's lists from the bottom up, by the seed they are made from.
    std::vector<int> layers{1};
    bool overArt = true;
};

// One canvas with the kept frame on, one with it off, drawing the same scenes.
struct Pair {
    struct Side {
        explicit Side() : canvas(W, H, true)
        {
            canvas.Create(W, H, 32);
            canvas.SetBackground(VS_RGBA(250, 250, 240, 255));
            canvas.SetTransparency(true);
            ops = std::make_unique<Ops>(&canvas);
        }
        VS_CanvasCG canvas;
        std::unique_ptr<Ops> ops;
        std::map<int, std::unique_ptr<VS_CanvasObj>> lists;
        VS_CanvasObj& List(int seed)
        {
            std::unique_ptr<VS_CanvasObj>& l = lists[seed];
            if (!l)
                l.reset(Record(canvas, seed));
            return *l;
        }
    };
    Side memo, full;

    QImage Draw(Side& side, bool keep, const Scene& s)
    {
        VS_CanvasCG::SetFrameMemo(keep);
        VS_CanvasCG& c = side.canvas;
        // Recording goes through the canvas's state: lists are made first.
        for (int seed : s.layers)
            side.List(seed);
        EXPECT_TRUE(c.BeginDraw(true, true, false));
        c.SetProjectionMatrix(PixelProjection());
        c.SetModelMatrix(VS_Matrix::CreateIdentity());
        // The art's colours stay set after it: each frame starts from the same.
        c.SetFillColor(VS_RGBA(0, 0, 0, 255));
        c.SetStrokeColor(VS_RGBA(0, 0, 0, 255));
        Quad(c, 10, 10, 60, 50, s.under);
        c.SetModelMatrix(s.model);
        c.SetLineWidth(s.lineWidth);
        for (int seed : s.layers)
            side.List(seed).Draw(*side.ops, nullptr, false, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0), 17);
        c.SetModelMatrix(VS_Matrix::CreateIdentity());
        c.SetLineWidth(1.0f);
        if (s.overArt)
            Quad(c, 40, 30, 70, 60, s.over);
        c.EndDraw(true);
        VS_CanvasCG::SetFrameMemo(true);
        return c.GetImage().copy();
    }
    static void Quad(VS_Canvas& c, float x0, float y0, float x1, float y1, VS_RGBA colour)
    {
        std::vector<VS_Vector> v{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        c.SetArray(v.data(), v.size(), colour);
        c.RenderVertices(VS_CanvasObjBuilder::TriangleDuv, 4, 0, nullptr, nullptr);
        c.ClearArrays();
    }
};

class CanvasCGFrameMemo : public ::testing::Test {
public:
    void SetUp() override
    {
        threshold = VS_CanvasCG::FrameMemoThreshold();
        VS_CanvasCG::SetFrameMemoThreshold(50);
    }
    void TearDown() override
    {
        VS_CanvasCG::SetFrameMemoThreshold(threshold);
        VS_CanvasCG::SetFrameMemo(true);
    }
    size_t threshold = 0;
};

} // namespace

TEST_F(CanvasCGFrameMemo, FramesFromTheKeptCopyEqualTheFramesDrawn)
{
    // Each step changes the scene (or not) and says whether the art may come
    // from the copy kept after the frame before.
    struct Step {
        const char* what;
        std::function<void(Scene&)> change;
        // How many lists come from a copy.
        unsigned long long fromCopy;
    };
    VS_Matrix panned = VS_Matrix::CreateIdentity();
    panned.Translate(7, -3, 0);
    VS_Matrix zoomed = VS_Matrix::CreateIdentity();
    zoomed.Scale(1.5f, 1.5f, 1);
    const std::vector<Step> steps = {
        {"first frame", [](Scene&) {}, 0},
        {"same frame", [](Scene&) {}, 1},
        {"what lies over the art changes", [](Scene& s) { s.over = VS_RGBA(0, 90, 200, 255); }, 1},
        {"nothing over the art", [](Scene& s) { s.overArt = false; }, 1},
        {"what lies under the art changes", [](Scene& s) { s.under = VS_RGBA(20, 220, 220, 255); }, 0},
        {"again", [](Scene&) {}, 1},
        {"panned", [&](Scene& s) { s.model = panned; }, 0},
        {"panned again", [](Scene&) {}, 1},
        {"zoomed", [&](Scene& s) { s.model = zoomed; }, 0},
        {"wider lines", [](Scene& s) { s.lineWidth = 3.0f; }, 0},
        {"other art", [](Scene& s) { s.layers = {2}; }, 0},
        // The first list comes from the copy; only the new one is drawn.
        {"two lists over it", [](Scene& s) { s.layers = {2, 3, 4}; }, 1},
        {"three lists again", [](Scene&) {}, 3},
        // A changed layer: those under it come from their copies, it and
        // those over it are drawn.
        {"the middle list changes", [](Scene& s) { s.layers = {2, 5, 4}; }, 1},
        {"the top list changes", [](Scene& s) { s.layers = {2, 5, 6}; }, 2},
        {"the bottom list changes", [](Scene& s) { s.layers = {7, 5, 6}; }, 0},
        // Six copies are kept, the least recently used going first: of that
        // frame the top list's copy is gone, the two under it are there.
        {"an earlier frame again", [](Scene& s) { s.layers = {2, 5, 4}; }, 2},
        {"back to the first art", [](Scene& s) { s.layers = {1}; }, 0},
    };
    Pair pair;
    Scene scene;
    for (const Step& step : steps) {
        step.change(scene);
        const unsigned long long hits = VS_CanvasCG::FrameMemoHits();
        const QImage kept = pair.Draw(pair.memo, true, scene);
        const unsigned long long used = VS_CanvasCG::FrameMemoHits() - hits;
        const QImage drawn = pair.Draw(pair.full, false, scene);
        EXPECT_EQ(kept, drawn) << step.what;
        EXPECT_EQ(used, step.fromCopy) << step.what;
    }
}

TEST_F(CanvasCGFrameMemo, AnEditedListIsDrawnAgain)
{
    Pair pair;
    Scene scene;
    pair.Draw(pair.memo, true, scene);
    // The list recorded again with other art: its content (and memo) change.
    pair.memo.lists[1].reset(Record(pair.memo.canvas, 7));
    pair.full.lists[1].reset(Record(pair.full.canvas, 7));
    const unsigned long long hits = VS_CanvasCG::FrameMemoHits();
    EXPECT_EQ(pair.Draw(pair.memo, true, scene), pair.Draw(pair.full, false, scene));
    EXPECT_EQ(VS_CanvasCG::FrameMemoHits(), hits);
    // Its colours recoloured in place: the same content with other colours.
    VS_ArrayType<VS_RGBA>& colours = pair.memo.lists[1]->Colours();
    ASSERT_FALSE(colours.empty());
    for (VS_RGBA& c : colours)
        c = VS_RGBA(10, 10, 10, 255);
    VS_ArrayType<VS_RGBA>& fullColours = pair.full.lists[1]->Colours();
    for (VS_RGBA& c : fullColours)
        c = VS_RGBA(10, 10, 10, 255);
    EXPECT_EQ(pair.Draw(pair.memo, true, scene), pair.Draw(pair.full, false, scene));
    EXPECT_EQ(VS_CanvasCG::FrameMemoHits(), hits);
}
