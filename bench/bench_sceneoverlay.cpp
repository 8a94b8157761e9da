// The scene views' picking and overlay in a 1920×1080 camera view: the
// picking-canvas rebuild and a 25-point hover pick (the pointer and the 24
// pixels around it, as a scene view's wide pick) over scenes of 100 and 1,000
// painted elements under pegs with motion paths, and the overlay paint with
// onion skins of 0, 3 and 6 frames on each side; on the QPainter canvas and
// the OpenGL canvas (off-screen; run under xvfb-run). Beside each, Qt's
// raster QPainter (antialiasing off) fills and outlines the same squares
// (paths made once, outside the timing) in a QImage of the same size; the
// counters give our time, the peer's and the ratio.
//
//   xvfb-run -a build/bench/bin/bench_sceneoverlay

#include "canvas/VS_RenderContext.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/SPO_Settings.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_PickingCanvas.h"
#include "render/VL_View.h"
#include "render/VZSAppRenderInterface.h"
#include "render/overlays/GR_OnionSkin.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "scenetools/overlay/SP_SceneCanvasAdapter.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"

#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "support/OffscreenCanvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include "BenchPaintedSquares.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

constexpr unsigned W = 1920, H = 1080;
// Frame 12 leaves room on both sides for the widest onion skin: with 6 frames each way the range
// is 6 to 18, inside the 30 frames each level is exposed for.
constexpr int kPegs = 10, kFrames = 30, kFrame = 12;

// The pointer's own pixel comes first, then its 8 neighbours, then the 16 pixels of the outer
// ring, which together make a full 5×5 block. Both the pick and its peer walk the whole table
// without stopping at a hit, so the order does not change the work measured.
const int kOffsets[25][2] = {{0, 0},   {0, -1}, {1, 0},  {0, 1},  {-1, 0}, {1, 1},   {-1, 1},  {-1, -1}, {1, -1},
                             {2, 0},   {0, -2}, {-2, 0}, {0, 2},  {2, 1},  {2, -1},  {-2, 1},  {-2, -1}, {1, -2},
                             {-1, -2}, {1, 2},  {-1, 2}, {2, 2},  {2, -2}, {-2, 2},  {-2, -2}};

// A scene of painted squares under pegs whose paths move them, seen by a camera.
struct Scene {
    explicit Scene(int elements)
    {
        scene.Initialize(1, UT_String("S"), &palettes);
        colours = AddEightColourPalette(palettes, palette);
        // One counter numbers the camera, the pegs and the elements, so no two levels share an id:
        // the camera gets 1, the pegs 2 to 11, and the elements start at 12.
        int id = 1;
        camera = AS_CameraLevelObj::BuildCamera(UT_String("camera"), DopeSheetLevelId(id++), kFrames, 1920, 1080);
        scene.AddLevel(camera, false);
        // The fixed seed gives the same layout on every run, so timings from different builds can
        // be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(-800, 800), y(-450, 450), z(-300, 300);
        std::vector<AS_PegLevelObj*> pegs;
        for (int p = 0; p < kPegs; ++p) {
            auto* peg = AS_PegLevelObj::BuildPeg(UT_String("peg"), DopeSheetLevelId(id++), kFrames);
            short n = 0;
            // Each peg gets a different point at frame 15: peg 0 goes to x = 0, peg 1 to 40, and
            // peg 9 to 360. Elements under different pegs therefore move apart, and onion frames
            // do not simply repeat one picture.
            peg->GetPegMotionPath()->AddPoint(false, C3DPoint(float(40 * p), 30, 0), kFrames / 2, n, false, false,
                                              0);
            peg->GetPegMotionPath()->DiscretizeCurve(true);
            scene.AddLevel(peg, false);
            pegs.push_back(peg);
        }
        AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
        for (int i = 0; i < elements; ++i) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("e"), DopeSheetLevelId(id++));
            const DopeSheetDrawingId drawingId = level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            level->GetDrawing(drawingId)->SetDrawingObj(drawing);
            level->SetCellDrawingId(drawingId, 0, kFrames);
            // Half sides cycle through 15, 19, 23, 27 and 31, and colours through the palette, so
            // neighbouring elements differ in both.
            Square(*drawing, 15 + (i % 5) * 4, colours[size_t(i) % colours.size()]);
            level->SetOffsetEW(x(random));
            level->SetOffsetNS(y(random));
            level->SetOffsetFB(z(random));
            scene.AddLevel(level, false);
            // ChangeParent takes positions in the composition order, not level ids, so the element
            // must already be in the scene before it can be looked up. Both positions are looked
            // up anew for each element, so nothing relies on them staying put as levels are added.
            // Elements are dealt out in turn: number 23 goes under peg 3.
            order->ChangeParent(order->GetIdxFromLevelId(level->GetLevelId()),
                                order->GetIdxFromLevelId(pegs[size_t(i % kPegs)]->GetLevelId()));
            // Remembers the first element, which View makes the selected level.
            first = first ? first : level;
        }
    }
    void Square(GR_VectorDrawingObj& drawing, double half, CM_Color* colour)
    {
        PaintSquare(drawing, half, colour, scratch);
    }

    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    std::vector<CM_Color*> colours;
    CDopeSheetObj scene;
    CGraphicOps scratch;
    // Plain pointers to levels that were handed to the scene; nothing in this struct deletes them.
    AS_CameraLevelObj* camera = nullptr;
    AS_DopeSheetLevelObj* first = nullptr;
};

// Answers the overlay's questions about the application while it exists, with the same number of
// onion frames before and after the current one. It replaces the global instance and puts the
// earlier one back on destruction, so objects of this type must be destroyed in the reverse order
// of their creation.
class OnionSkin : public VZSAppRenderInterface {
public:
    // m_frames is declared first and so is set before the object is published through SetInstance,
    // whose return value is the instance to restore.
    explicit OnionSkin(int frames) : m_frames(frames), m_previous(SetInstance(this)) {}
    ~OnionSkin() override { SetInstance(m_previous); }
    bool InPlayback() const override { return false; }
    int GetOnionSkinPreviousDrawing() const override { return m_frames; }
    int GetOnionSkinNextDrawing() const override { return m_frames; }
    bool AutoLightTableEnabled() const override { return false; }

private:
    int m_frames;
    VZSAppRenderInterface* m_previous;
};

// The camera view: its canvas, its picking canvas, its transform and the adapter.
struct View {
    View(Scene& s, int kind)
        : surface(kind == 1 ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, W, H),
          picking(kind == 1 ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, W, H,
                  OffscreenCanvas::Framework::Leave),
          settings(nullptr)
    {
        // Without a usable canvas the constructor returns early and leaves adapter null, which is
        // what Valid() tests. The object still counts as constructed, so the destructor runs in
        // that case too.
        if (!surface.Valid() || !picking.Valid())
            return;
        // The cell iterator is global state shared by every view. The destructor resets its
        // selection and order, so a second View alive at the same time would lose its scene when
        // the first one goes.
        AS_GlobalCellIteratorObservable.Initialize(&s.scene, s.scene.GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetCurrentFrame(kFrame);
        AS_GlobalCellIteratorObservable.SetSelection(s.first);
        params.SetCamera(s.camera);
        ops.AttachPalettes(&s.palettes, 1);
        CGraphicOpsRend::Of(ops)->m_adaptor = CGraphicOpsRend::DefaultRenderer();
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(surface.canvas());
        // The window has the size of the canvases, so device coordinates are canvas pixels; the
        // hover pick and the Qt peer both count on this.
        ops.SetWindowCoord(0, 0, int(W), int(H));
        ops.SetRenderMode(false);
        ops.SetDrawMode(1);
        adapter = std::make_unique<SP_SceneCanvasAdapter>(nullptr, nullptr, &settings, &params, &onion);
    }
    // Detaches the canvas and clears the global iterator before any member is destroyed, so
    // neither keeps a pointer to this view's surface or to the scene.
    ~View()
    {
        CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
    }
    bool Valid() const { return adapter != nullptr; }
    // Makes the same adapter call as Rebuild. What sets them apart is the canvas in use and
    // m_pickMode, which has to be NoPicking here.
    void Paint()
    {
        surface.canvas()->BeginDraw(true, true, false);
        adapter->Draw(ops);
        surface.canvas()->EndDraw(false);
    }
    // Redraws the scene into the picking canvas. If the canvas refuses, it returns false before
    // m_pickMode is touched; otherwise the mode is set just for the draw and put back, so a later
    // Paint is an ordinary one.
    bool Rebuild()
    {
        if (!pickingCanvas.BeginDrawForPicking(picking.canvas(), ops))
            return false;
        ops.m_pickMode = CGraphicOps::PickSceneObjects;
        adapter->Draw(ops);
        pickingCanvas.EndDraw();
        ops.m_pickMode = CGraphicOps::NoPicking;
        pickingCanvas.EndPicking();
        return true;
    }
    // Draws nothing: it reads what the last Rebuild left in the picking canvas, so a Rebuild must
    // have succeeded first. The result counts points that hit, not distinct objects, so one square
    // under all 25 points gives 25.
    int HoverPick(int x, int y)
    {
        int found = 0;
        pickingCanvas.BeginPicking(picking.canvas(), ops);
        for (const auto& d : kOffsets)
            found += pickingCanvas.PickAt(x + d[0], y + d[1], 0) != nullptr;
        pickingCanvas.EndPicking();
        return found;
    }

    OffscreenCanvas surface;
    OffscreenCanvas picking;
    SPO_SettingsMgr settings;
    COnionSkinControl onion;
    VL_CameraView params;
    CGraphicOps ops;
    GR_PickingCanvas pickingCanvas;
    // Declared last so that it is destroyed first, while the settings, camera parameters and onion
    // control it was given pointers to still exist.
    std::unique_ptr<SP_SceneCanvasAdapter> adapter;
};

// The peer: the squares of the composed frames (the current one and the
// onion frames), flattened by their matrices, filled and outlined by QPainter.
struct QtPeer {
    // Composes each frame and turns its squares into device-space paths, so none of that work
    // falls into the timing of Draw. It takes the matrix from the view's ops, which is why each
    // benchmark times the view's own calls before it builds the peer.
    QtPeer(Scene& s, View& v, int onion)
    {
        AS_DopeSheetCompositor compositor;
        AS_SPCompositionOrder* order = s.scene.GetSPCompositionOrder();
        // With onion at 0 this is frame 12 alone; with 3 it is frames 9 to 15, seven in all; with
        // 6 it is thirteen frames.
        for (int f = kFrame - onion; f <= kFrame + onion; ++f) {
            AS_DopeSheetRenderData data;
            compositor.Compose(&data, order, f, DopeSheetLevelId(-1), s.camera, true, false, false, true,
                               VL_ViewType::CameraView);
            const VS_Matrix toDevice = v.ops.GetMatrix();
            for (const auto& r : data.GetRenderingList()) {
                // The composed list can hold other kinds of level, and those have no square to
                // draw.
                auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(r.m_level);
                if (!level)
                    continue;
                const double h = 20;
                QPainterPath path;
                // The fifth point repeats the first, which closes the outline.
                const double pts[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
                for (int k = 0; k < 5; ++k) {
                    const VS_Vector world =
                        r.m_levelMatrix.TransformVector(VS_Vector(float(pts[k][0]), float(pts[k][1]), 0.0f));
                    const VS_Vector device = toDevice.TransformVector(world);
                    k == 0 ? path.moveTo(device.x, device.y) : path.lineTo(device.x, device.y);
                }
                paths.push_back(path);
                // The path has already been added, so the count starts at 1 and red runs 37, 74,
                // 111 and so on; the seventh is 259 % 255 = 4. Neighbouring paths thus get
                // different colours.
                colours.emplace_back(int(paths.size() * 37 % 255), 90, 160);
            }
        }
    }
    // Clearing the image is part of the measured work. The painter ends when the function returns,
    // so the image can be read straight afterwards.
    void Draw(QImage& image) const
    {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (size_t i = 0; i < paths.size(); ++i) {
            painter.fillPath(paths[i], colours[i]);
            painter.setPen(colours[i]);
            painter.drawPath(paths[i]);
        }
    }
    // Parallel lists: the path and the colour at one index belong together.
    std::vector<QPainterPath> paths;
    std::vector<QColor> colours;
};

Scene& SceneOf(int elements)
{
    // Kept until the process ends: the scenes outlive the application object.
    static auto* scenes = new std::map<int, std::unique_ptr<Scene>>;
    // A new key yields an empty pointer, so the scene is built on first request and shared by
    // later benchmarks of the same size. Callers ask for it before their timed loops.
    auto& s = (*scenes)[elements];
    if (!s)
        s = std::make_unique<Scene>(elements);
    return *s;
}

void Report(benchmark::State& state, double ours, double peer)
{
    state.counters["ours_ms"] = ours;
    state.counters["qpainter_ms"] = peer;
    // Above 1 means our code is slower: 6 ms against 2 ms gives 3.
    state.counters["vs_QPainter"] = ours / peer;
}

void BM_PickingRebuild(benchmark::State& state)
{
    Scene& s = SceneOf(int(state.range(0)));
    View v(s, int(state.range(1)));
    if (!v.Valid()) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state)
        if (!v.Rebuild())
            state.SkipWithError("the picking canvas refused to draw");
    // The loop above feeds the library's own figure. This separate measurement uses the same
    // Millis helper as the peer, so the two sides of the ratio are taken in the same way.
    const double ours = Millis([&] { v.Rebuild(); });
    QtPeer peer(s, v, 0);
    QImage image(int(W), int(H), QImage::Format_RGB32);
    const double theirs = Millis([&] { peer.Draw(image); });
    Report(state, ours, theirs);
}

void BM_HoverPick(benchmark::State& state)
{
    Scene& s = SceneOf(int(state.range(0)));
    View v(s, int(state.range(1)));
    // One rebuild serves all the picks below, and its cost stays outside the timing.
    if (!v.Valid() || !v.Rebuild()) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    int found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found += v.HoverPick(W / 2, H / 2));
    // A single pick is very short, so 100 are timed and averaged, moving one pixel right each time
    // from x = 960 to 1059. The counters are in milliseconds although this benchmark's own time is
    // shown in microseconds.
    const double ours = Millis([&] {
        for (int i = 0; i < 100; ++i)
            v.HoverPick(W / 2 + i, H / 2);
    }) / 100.0;
    // The peer reads the same 25 pixels of its own flat-coloured image.
    QtPeer peer(s, v, 0);
    QImage image(int(W), int(H), QImage::Format_RGB32);
    peer.Draw(image);
    QRgb sum = 0;
    // W and H are unsigned, so the halves are cast to int before the negative offsets are added.
    // The reads stay within x 958 to 1061 and y 538 to 542, well inside the image.
    const double theirs = Millis([&] {
        for (int i = 0; i < 100; ++i)
            for (const auto& d : kOffsets)
                sum += image.pixel(int(W / 2) + i + d[0], int(H / 2) + d[1]);
    }) / 100.0;
    // Using the sum keeps the compiler from dropping the pixel reads.
    benchmark::DoNotOptimize(sum);
    Report(state, ours, theirs);
}

void BM_OverlayPaint(benchmark::State& state)
{
    Scene& s = SceneOf(100);
    const int frames = int(state.range(0));
    // Must exist before the view paints and outlast it; declared first, it is destroyed after the
    // view.
    OnionSkin onion(frames);
    View v(s, int(state.range(1)));
    if (!v.Valid()) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    for (auto _ : state)
        v.Paint();
    const double ours = Millis([&] { v.Paint(); });
    QtPeer peer(s, v, frames);
    QImage image(int(W), int(H), QImage::Format_RGB32);
    const double theirs = Millis([&] { peer.Draw(image); });
    Report(state, ours, theirs);
}

} // namespace

// The first argument arrives as range(0), the second as range(1), where 1 selects the OpenGL
// canvas. The product gives four runs.
BENCHMARK(BM_PickingRebuild)->ArgNames({"elements", "gl"})->ArgsProduct({{100, 1000}, {0, 1}})->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_HoverPick)->ArgNames({"elements", "gl"})->ArgsProduct({{100, 1000}, {0, 1}})->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_OverlayPaint)->ArgNames({"onion", "gl"})->ArgsProduct({{0, 3, 6}, {0, 1}})->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
