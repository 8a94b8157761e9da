// The replay cache on the OpenGL canvas of an off-screen host: batches that
// redraw the overlay list and then a growing stroke give the frames of the
// full replay, take the objects under the overlays from the kept copy while
// nothing changed, and replay them again after whatever could change them.

#include "render/CCanvasReplayCache.h"

#include "canvas/VS_RenderContext.h"
#include "canvas/opengl/VS_CanvasGL.h"
#include "canvas/opengl/VS_GLHost.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"

#include "render/gl/GLDriverKept.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned W = 160, H = 120;

struct Box : CCanvasObj {
    Box(CDRect r, VS_RGBA c) : rect(r), colour(c) {}
    void Draw(CGraphicOps& ops) override
    {
        ++draws;
        VU_RendUtils::DrawRectangle(ops, VS_RendPart::VisualCanvas(ops), rect, true, colour, true, colour, 1);
    }
    CDRect rect;
    VS_RGBA colour;
    int draws = 0;
};

// An object that leaves the canvas's model matrix moved.
struct Mover : CCanvasObj {
    void Draw(CGraphicOps& ops) override
    {
        if (VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops))
            canvas->SetModelMatrix(VS_Matrix::CreateTranslate(VS_Vector(float(++draws), 0.0f, 0.0f)));
    }
    int draws = 0;
};

struct GLView {
    GLView() : host(QSize(int(W), int(H)))
    {
        if (!host.IsValid())
            return;
        gl.Create(&host);
        gl.SetWindowPos(0, 0, W, H);
        gl.SetBackground(VS_RGBA(255, 255, 255, 255));
        gl.SetTransparency(true);
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.Scale(2.0f / W, -2.0f / H, 1);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        view.SetWindow(PL_Window(), &gl);
        under = new Box(CDRect(10, 10, 90, 70), VS_RGBA(220, 40, 40, 255));
        over = new Box(CDRect(100, 20, 150, 110), VS_RGBA(40, 40, 220, 255));
        view.AddCanvasObj(under);
        view.AddCanvasObj(nullptr);
        view.AddCanvasObj(over);
        view.SetOverlayStart(2);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(&gl);
    }
    ~GLView() { CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr); }
    bool Valid() { return host.IsValid(); }
    // One batch: the list, then the stroke of n steps (it only grows).
    void Batch(CCanvasReplayCache& cache, int n)
    {
        ASSERT_TRUE(gl.BeginDraw(true, false, false));
        cache.Replay(ops, view);
        Box stroke(CDRect(5, 50, 5 + 9 * n, 60 + n), VS_RGBA(0, 140, 0, 255));
        stroke.Draw(ops);
        gl.EndDraw(true);
    }
    std::vector<VS_RGBA> Image()
    {
        std::vector<VS_RGBA> out;
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x) {
                VS_RGBA c = gl.GetPixel(x, H - 1 - y);
                c.alpha = 255;
                out.push_back(c);
            }
        return out;
    }
    VS_GLOffscreenHost host;
    VS_CanvasGLQt gl;
    CGraphicOps ops;
    CCanvas view;
    Box* under = nullptr;
    Box* over = nullptr;
};

struct Row {
    const char* what;
    // Done between the third and the fourth batch.
    std::function<void(GLView&)> change;
    bool replayedAgain;
    // Draws of the objects the change itself made.
    int changeDraws = 0;
};

// Frames of six batches with a change before the fourth, and the cache's
// counts; the objects under the overlays drawn how often.
struct Series {
    std::vector<std::vector<VS_RGBA>> frames;
    int hits = 0, fills = 0, underDraws = 0;
};

Series Batches(const Row& row, bool cached)
{
    Series run;
    GLView v;
    if (!v.Valid())
        return run;
    CCanvasReplayCache::SetEnabled(cached);
    CCanvasReplayCache cache;
    v.view.Draw(v.ops);
    v.under->draws = 0;
    for (int n = 1; n <= 6; ++n) {
        if (n == 4 && row.change)
            row.change(v);
        v.Batch(cache, n);
        run.frames.push_back(v.Image());
    }
    run.hits = cache.Hits();
    run.fills = cache.Fills();
    run.underDraws = v.under->draws;
    cache.Drop(&v.gl);
    CCanvasReplayCache::SetEnabled(true);
    return run;
}

TEST(CanvasReplayCacheGL, BatchesEqualTheFullReplayAndReplayAgainAfterChanges)
{
    {
        GLView probe;
        if (!probe.Valid())
            GTEST_SKIP() << "no OpenGL context can be made here";
    }
    const std::vector<Row> rows = {
        {"nothing changes", nullptr, false},
        {"the list is drawn in between", [](GLView& v) { v.view.Draw(v.ops); }, true, 1},
        {"the view's matrix changes",
         [](GLView& v) { v.ops.SetModelMatrix(VS_Matrix::CreateTranslate(VS_Vector(6, 3, 0))); }, true},
        {"an object is added", [](GLView& v) { v.view.AddCanvasObj(nullptr); }, true},
        {"the overlay start moves", [](GLView& v) { v.view.SetOverlayStart(1); }, true},
        {"the window moves", [](GLView& v) { v.gl.SetWindowPos(0, 0, W, H - 1); }, true},
        {"the canvas's model matrix changes",
         [](GLView& v) { v.gl.SetModelMatrix(VS_Matrix::CreateTranslate(VS_Vector(0, 2, 0))); }, true},
        {"the transparency changes", [](GLView& v) { v.gl.SetTransparency(false); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Series full = Batches(row, false);
        const Series kept = Batches(row, true);
        ASSERT_EQ(full.frames.size(), 6u);
        ASSERT_EQ(kept.frames.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            size_t differing = 0;
            for (size_t p = 0; p < full.frames[i].size(); ++p)
                differing += !(full.frames[i][p] == kept.frames[i][p]);
            EXPECT_EQ(differing, 0u) << "batch " << i + 1;
        }
        EXPECT_EQ(full.hits + full.fills, 0);
        EXPECT_EQ(full.underDraws, 6 + row.changeDraws);
        // One copy at the first batch, one more after a change that could
        // alter the objects under the overlays; those are drawn only then.
        const int fills = row.replayedAgain ? 2 : 1;
        EXPECT_EQ(kept.fills, fills);
        EXPECT_EQ(kept.hits, 6 - fills);
        EXPECT_EQ(kept.underDraws, fills + row.changeDraws);
    }
}

TEST(CanvasReplayCacheGL, ATranslucentObjectIsNotBlendedAgainAtEachBatch)
{
    // Replaying without clearing blends a translucent object over its own
    // earlier replay at every batch; from the copy it stays as the first
    // batch drew it.
    auto pixels = [](bool cached) {
        std::vector<VS_RGBA> out;
        GLView v;
        if (!v.Valid())
            return out;
        v.under->colour = VS_RGBA(220, 40, 40, 100);
        CCanvasReplayCache::SetEnabled(cached);
        CCanvasReplayCache cache;
        v.view.Draw(v.ops);
        for (int n = 1; n <= 4; ++n) {
            v.Batch(cache, n);
            VS_RGBA c = v.gl.GetPixel(30, H - 1 - 20);
            c.alpha = 255;
            out.push_back(c);
        }
        cache.Drop(&v.gl);
        CCanvasReplayCache::SetEnabled(true);
        return out;
    };
    const std::vector<VS_RGBA> kept = pixels(true), full = pixels(false);
    if (kept.empty())
        GTEST_SKIP() << "no OpenGL context can be made here";
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_TRUE(kept[0] == full[0]) << "the first batch replays every object";
    for (size_t i = 1; i < kept.size(); ++i)
        EXPECT_TRUE(kept[i] == kept[0]) << "batch " << i + 1;
    EXPECT_FALSE(full[3] == full[0]) << "the full replay darkens it";
}

TEST(CanvasReplayCacheGL, ObjectsLeavingTheTransformsMovedAreReplayedEveryTime)
{
    GLView v;
    if (!v.Valid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    auto* mover = new Mover;
    // Under the overlays, before the red box.
    CCanvas list;
    list.SetWindow(PL_Window(), &v.gl);
    list.AddCanvasObj(mover);
    list.SetOverlayStart(1);
    CCanvasReplayCache cache;
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(v.gl.BeginDraw(true, false, false));
        v.gl.SetModelMatrix(VS_Matrix::CreateIdentity());
        cache.Replay(v.ops, list);
        v.gl.EndDraw(true);
    }
    EXPECT_EQ(mover->draws, 4);
    EXPECT_EQ(cache.Hits(), 0);
    EXPECT_EQ(cache.Fills(), 0);
}

TEST(CanvasReplayCacheGL, TheKeptFrameComesBackAsItWas)
{
    GLView v;
    if (!v.Valid())
        GTEST_SKIP() << "no OpenGL context can be made here";
    ASSERT_TRUE(v.view.Draw(v.ops));
    const std::vector<VS_RGBA> drawn = v.Image();
    ASSERT_TRUE(v.gl.BeginDraw(true, false, false));
    EXPECT_FALSE(v.gl.RestoreBackFrame()) << "nothing kept yet";
    EXPECT_TRUE(v.gl.KeepBackFrame());
    Box cover(CDRect(0, 0, W, H), VS_RGBA(0, 0, 0, 255));
    cover.Draw(v.ops);
    EXPECT_TRUE(v.gl.RestoreBackFrame());
    v.gl.EndDraw(true);
    EXPECT_TRUE(v.Image() == drawn);
    // Outside a frame being drawn, and once dropped, nothing comes back.
    EXPECT_FALSE(v.gl.RestoreBackFrame());
    ASSERT_TRUE(v.gl.BeginDraw(true, false, false));
    v.gl.DropBackFrame();
    EXPECT_FALSE(v.gl.RestoreBackFrame());
    v.gl.EndDraw(true);
}

} // namespace
