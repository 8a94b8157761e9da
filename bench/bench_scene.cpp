// One frame of a scene of 200 painted vector elements (under 10 pegs, at
// several depths) composed and drawn by the scene compositor and renderer,
// alone and with 5 onion-skin frames merged, on the QPainter canvas and on the
// OpenGL canvas (off-screen; run under xvfb-run). Beside each, QPainter fills
// the same flattened squares directly (paths made once, outside the timing):
// the counters give ms per frame and the ratio of our time to that peer's.
//
//   xvfb-run -a build/bench/bin/bench_scene

#include "canvas/VS_RenderContext.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "support/OffscreenCanvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include "BenchPaintedSquares.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Times one full frame of a scene: composing the level records, then drawing them. The scene is
// built once and kept; as each element is painted, its half side and colour are noted by position,
// and its level id is chosen to lead back to that position. A frame is composed into fresh render
// data and drawn through a Target, which ties the ops to an off-screen canvas. The QPainter peer
// is made from records composed the same way plus those notes, and paints its squares in the order
// of the records.
constexpr unsigned W = 1024, H = 768;
constexpr int kLevels = 200, kPegs = 10, kOnion = 5;

struct Scene {
    Scene()
    {
        scene.Initialize(1, UT_String("S"), &palettes);
        colours = AddEightColourPalette(palettes, palette);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(40, W - 40), y(40, H - 40), z(-400, 400);
        std::vector<AS_PegLevelObj*> pegs;
        // Peg ids start at 1000, apart from the elements' 1 to 200, and their offsets run 0, 2 and
        // so on up to 18. The pegs go in first because the elements look them up by level id when
        // they are placed under them.
        for (int p = 0; p < kPegs; ++p) {
            pegs.push_back(AS_PegLevelObj::BuildPeg(UT_String("peg"), DopeSheetLevelId(1000 + p), 30));
            pegs.back()->SetOffsetEW(p * 2.0);
            scene.AddLevel(pegs.back(), false);
        }
        AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
        for (int i = 0; i < kLevels; ++i) {
            // QtPeer finds a level's size and colour at id - 1, so the ids must run from 1 in step
            // with i, and Square has to run exactly once per level.
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("e"), DopeSheetLevelId(i + 1));
            const DopeSheetDrawingId id = level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            level->GetDrawing(id)->SetDrawingObj(drawing);
            level->SetCellDrawingId(id, 0, 20);
            // Half sides cycle through 20, 24, 28, 32 and 36.
            Square(*drawing, 20 + (i % 5) * 4, colours[size_t(i) % colours.size()]);
            level->SetOffsetEW(x(random));
            level->SetOffsetNS(y(random));
            level->SetOffsetFB(z(random));
            scene.AddLevel(level, false);
            // Both places are looked up again by level id at each turn, after AddLevel has put the
            // level in the scene. Element i = 13 goes under peg 13 % 10 = 3.
            order->ChangeParent(order->GetIdxFromLevelId(level->GetLevelId()),
                                order->GetIdxFromLevelId(pegs[size_t(i % kPegs)]->GetLevelId()));
        }
    }
    void Square(GR_VectorDrawingObj& drawing, double half, CM_Color* colour)
    {
        PaintSquare(drawing, half, colour, scratch);
        halves.push_back(half);
        rgb.push_back(colour->GetColor(palette->GetCurrentStyleId()).Packed());
    }

    // Declared ahead of scene, which is given its address, so that it is destroyed after it.
    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    std::vector<CM_Color*> colours;
    CDopeSheetObj scene;
    CGraphicOps scratch;
    std::vector<double> halves;
    std::vector<uint32_t> rgb;
};

Scene& TheScene()
{
    static Scene s;
    return s;
}

enum CanvasKind { Painter = 0, GL = 1 };

struct Target {
    explicit Target(int kind) : surface(kind == GL ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, W, H)
    {
        if (!surface.Valid())
            return;
        canvas = surface.canvas();
        ops.AttachPalettes(&TheScene().palettes, 1);
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(canvas);
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // Depth is shrunk so far that a value of 400 becomes 0.04, well inside the clip range of
        // -1 to 1. The negative y factor turns the picture over so that y grows downward.
        p.Scale(2.0f / W, -2.0f / H, 1.0f / 10000.0f);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        ops.SetRenderMode(false);
    }
    ~Target() { CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr); }
    OffscreenCanvas surface;
    VS_Canvas* canvas = nullptr;
    CGraphicOps ops;
};

// Composes the current frame and, with onion skins, kOnion frames around it.
void ComposeFrame(AS_DopeSheetRenderData& data, bool onion)
{
    AS_DopeSheetCompositor compositor;
    AS_SPCompositionOrder* order = TheScene().scene.GetSPCompositionOrder();
    compositor.Compose(&data, order, 10, DopeSheetLevelId(-1), nullptr, false, false, false, true,
                       VL_ViewType::CameraView);
    if (!onion)
        return;
    for (int k = 1; k <= kOnion; ++k) {
        AS_DopeSheetRenderData other;
        // k = 1 to 5 gives frames 9, 8, 11, 12 and 13: two before frame 10 and three after it.
        const int frame = k <= 2 ? 10 - k : 10 + (k - 2);
        compositor.Compose(&other, order, frame, DopeSheetLevelId(-1), nullptr, false, false, false, true,
                           VL_ViewType::CameraView);
        // The second argument grows by one whole composition order per merged frame: with 210
        // entries it would be 210, 420 and so on up to 1050, a different value for each frame.
        data.Merge(other, unsigned(k * order->GetSize()));
    }
}

// The peer: the same squares, flattened by their level matrices, filled by QPainter.
struct QtPeer {
    explicit QtPeer(const AS_DopeSheetRenderData& data)
    {
        const Scene& s = TheScene();
        for (const auto& r : data.GetRenderingList()) {
            // Records of other levels have no square to fill, and a peg's id would point past the
            // notes: 1000 would give index 999.
            auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(r.m_level);
            if (!level)
                continue;
            const size_t i = size_t(level->GetLevelId().GetId()) - 1;
            const double h = s.halves[i];
            QPainterPath path;
            const double pts[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
            for (int k = 0; k < 5; ++k) {
                double x = 0, y = 0;
                r.m_levelMatrix.TransformVector2D(pts[k][0], pts[k][1], &x, &y);
                // The level matrix places each corner, so the painter needs no transform of its
                // own. The fifth point repeats the first to close the outline.
                k == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
            }
            paths.push_back(path);
            const uint32_t c = s.rgb[i];
            // Red is read from the low byte: 0x00C8501E gives red 30, green 80, blue 200.
            colours.emplace_back(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    void Draw(QImage& image) const
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < paths.size(); ++i)
            painter.fillPath(paths[i], colours[i]);
    }
    std::vector<QPainterPath> paths;
    std::vector<QColor> colours;
};

void BM_SceneFrame(benchmark::State& state)
{
    Target t(int(state.range(0)));
    if (!t.canvas) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    const bool onion = state.range(1) != 0;
    std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    // Composing, drawing and reading a pixel back are all timed. The renderer is made anew for
    // each frame, so what the first frame caches has to live outside it.
    auto frame = [&] {
        AS_DopeSheetRenderData data;
        ComposeFrame(data, onion);
        t.canvas->BeginDraw(true, true, false);
        AS_DopeSheetRenderer renderer;
        if (onion)
            renderer.Draw(t.ops, data, frames, nullptr);
        else
            renderer.Draw(t.ops, data, nullptr);
        t.canvas->EndDraw(false);
        benchmark::DoNotOptimize(t.canvas->GetPixel(1, 1)); // waits for the frame
    };
    frame(); // display lists built and cached
    for (auto _ : state)
        frame();
    const double ours = Millis(frame);
    AS_DopeSheetRenderData data;
    ComposeFrame(data, onion);
    // The paths are made before the peer's clock starts. With onion skins the list holds the
    // merged frames too, so the peer paints their squares as well.
    const QtPeer peer(data);
    QImage image(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    const double qt = Millis([&] { peer.Draw(image); });
    state.counters["ms_per_frame"] = ours;
    state.counters["records"] = double(data.GetRenderingList().size());
    state.counters["vs_QPainter_paths"] = ours / qt;
}

} // namespace

BENCHMARK(BM_SceneFrame)
    ->ArgNames({"gl", "onion"})
    ->Args({Painter, 0})
    ->Args({Painter, 1})
    ->Args({GL, 0})
    ->Args({GL, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
