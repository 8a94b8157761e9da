// The scene-planning gizmos on the real canvases: a scene with two cameras, a
// looping peg with a ghost and an element frame, seen through the camera, top
// and side views on the QPainter canvas and on the OpenGL canvas under Xvfb.
// The two renders must agree with each other and with the reference images
// kept in tests/render/data (VZ_WRITE_REFERENCES=1 rewrites them).

#include "render/scene/SP_CameraDrawingObj.h"
#include "render/scene/SP_PegDrawingObj.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/SP_Cube.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "vector/graphics/CGraphicOps.h"

#include "support/OffscreenCanvas.h"

#include <QImage>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// One Scene is drawn through three views, each on two kinds of canvas, and the images are compared
// by their inked pixels. Render makes a fresh canvas and ops for each image but takes the scene
// and the view from the caller, so both canvases see the same camera and zoom. Covered then
// measures how much of one image's ink the other has nearby, which tolerates small differences in
// rasterising that an exact comparison would not.
const bool g_driverKept = [] {
    // This runs before main for its side effect: RTLD_NODELETE keeps the library mapped even after
    // it is closed elsewhere. The search stops at the first path that loads, and finding none is
    // not an error.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
            return true;
    return false;
}();

constexpr unsigned W = 320, H = 240;

struct Scene {
    Scene()
    {
        scene.Initialize(1, UT_String("S"), nullptr);
        peg = AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 30);
        double moved = 0;
        peg->GetPegMotionPath()->MovePoint(1, C3DPoint(900, 300, -400), moved);
        peg->SetLoopFlag(true);
        peg->SetLoopValue(2);
        element = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), 2);
        element->SetCellDrawingId(element->CreateDrawing(), 0, 60);
        element->SetOffsetEW(-300);
        element->SetOffsetNS(100);
        viewCamera = AS_CameraLevelObj::BuildCamera(UT_String("C1"), 3, 60, 640, 480);
        viewCamera->SetPositionFB(AS_CameraLevelObj::DefaultDistance());
        second = AS_CameraLevelObj::BuildCamera(UT_String("C2"), 4, 60, 640, 480);
        // The second camera stands 500 away in depth and 600 to the side, so its gizmo does not
        // fall on the view camera's.
        second->SetPositionFB(AS_CameraLevelObj::DefaultDistance() - 500);
        second->SetPositionEW(600);
        // The list type is spelled out because the four pointers have different types, from which
        // no common element type could be deduced.
        for (AS_DopeSheetLevelObj* level : std::initializer_list<AS_DopeSheetLevelObj*>{peg, element, viewCamera, second})
            scene.AddLevel(level, false);
        order = scene.GetSPCompositionOrder();
        // Parenting works on positions in the composition order, so the levels must have been
        // added first; the indices are then looked up from the level ids. The element then moves
        // with the peg.
        order->ChangeParent(order->GetIdxFromLevelId(element->GetLevelId()), order->GetIdxFromLevelId(peg->GetLevelId()));
        for (int i = 0; i < order->GetSize(); ++i)
            order->SetSceneVisible(i, true);
        AS_GlobalCellIteratorObservable.Initialize(&scene, order);
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            0, AS_COVisIdx(AS_COVisIdx::AllGroup, order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, 0)));
    }
    // The global iterator was given pointers to this scene and its order. The destructor body runs
    // before the members are destroyed, so the iterator lets go of them while they still exist.
    ~Scene()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
    }

    // The view sets up ops first, then the model matrix is chosen per gizmo: cameras and the peg's
    // curve are drawn in world space, the element's frame in its own space carried by its parent
    // peg. The matrix is put back to identity at the end.
    void Draw(CGraphicOps& ops, VL_View& view, int frame)
    {
        view.SetupGraphicOps(ops, frame);
        const VS_Matrix world = VS_Matrix::CreateIdentity();
        ops.SetModelMatrix(world);
        SP_CameraDrawingObj(viewCamera, viewCamera).DrawCamera(ops, short(frame), true, true, false, true);
        SP_CameraDrawingObj(second, viewCamera).DrawCamera(ops, short(frame), true, false, false, true);
        SP_PegDrawingObj(peg).DrawCatmullCurve(ops, true, true, true, frame, true, false);
        VS_Matrix p, e;
        peg->GetMatrix(p, frame);
        element->GetMatrix(e, frame);
        ops.SetModelMatrix(e * p);
        SP_ElementDrawingObj(element, GR_Rect2d(-200, -150, 200, 150)).DrawSelectionBox(ops, frame, false);
        ops.SetModelMatrix(world);
    }

    CDopeSheetObj scene;
    AS_SPCompositionOrder* order = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_VectorGraphicLevelObj* element = nullptr;
    AS_CameraLevelObj* viewCamera = nullptr;
    AS_CameraLevelObj* second = nullptr;
};

using Kind = OffscreenCanvas::Kind;

// One render of a view on one kind of canvas, as an image (y down).
bool Render(Kind kind, Scene& scene, VL_View& view, QImage& out)
{
    OffscreenCanvas surface(kind, W, H);
    if (!surface.Valid())
        return false;
    VS_Canvas* canvas = surface.canvas();
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, int(W), int(H));
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(canvas);
    const bool began = canvas->BeginDraw(true, true, false);
    if (began) {
        scene.Draw(ops, view, 5);
        canvas->EndDraw(false);
    }
    out = surface.Image();
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);
    return began;
}

// One channel below 225 is enough: (255, 255, 200) is ink, while (230, 230, 230) counts as
// background, so faint edge smoothing is ignored.
bool Ink(QRgb c) { return qRed(c) < 225 || qGreen(c) < 225 || qBlue(c) < 225; }

// The share of a's ink pixels that b inks within one pixel.
double Covered(const QImage& a, const QImage& b)
{
    int ink = 0, met = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!Ink(a.pixel(x, y)))
                continue;
            ++ink;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // The bounds are tested before the pixel is read, since neighbours of a border
                    // pixel, or a smaller b, can lie outside the image.
                    found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && Ink(b.pixel(u, v));
                }
            met += found;
        }
    return ink ? double(met) / ink : 1.0;
}

int InkCount(const QImage& a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += Ink(a.pixel(x, y));
    return n;
}

TEST(SceneGizmoCanvases, CameraTopAndSideViewsAgreeAcrossCanvasesAndWithTheReferences)
{
    Scene scene;
    VL_CameraView camera;
    camera.SetCamera(scene.viewCamera);
    // The scene's bounds hold the cameras' markers, so the near plane lets the
    // second camera's pyramid through.
    SP_Cube bounds, marker;
    SP_CameraDrawingObj(scene.viewCamera, scene.viewCamera).GetBoundingCube(bounds, 5, VL_ViewType::CameraView);
    SP_CameraDrawingObj(scene.second, scene.viewCamera).GetBoundingCube(marker, 5, VL_ViewType::CameraView);
    bounds = bounds.Union(marker);
    bounds.ExtendToInclude(VS_Vector(-1000, -1000, -1000));
    camera.SetSceneBounds(bounds);
    camera.ZoomOut();
    camera.ZoomOut();
    VL_TopView top;
    VL_SideView side;
    const std::pair<const char*, VL_View*> views[] = {{"camera", &camera}, {"top", &top}, {"side", &side}};
    for (auto [name, view] : views) {
        QImage painter, gl;
        // The painter image comes first because it is the one held against the reference and does
        // not need an OpenGL context.
        ASSERT_TRUE(Render(Kind::Painter, scene, *view, painter)) << name;
        EXPECT_GT(InkCount(painter), 200) << name << ": the gizmos are drawn";
        const QString ref = QString(VZ_TEST_DATA) + "/gizmos_" + name + ".png";
        // When references are written, the file is read back just below, so the comparison in that
        // run is with the image just saved.
        if (std::getenv("VZ_WRITE_REFERENCES"))
            painter.save(ref);
        QImage reference(ref);
        ASSERT_FALSE(reference.isNull()) << "missing reference " << ref.toStdString();
        reference = reference.convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(Covered(painter, reference), 0.97) << name;
        EXPECT_GT(Covered(reference, painter), 0.97) << name;
        if (!Render(Kind::GL, scene, *view, gl))
            GTEST_SKIP() << "no OpenGL context can be made here";
        // The dump is saved before the comparisons, so a failing run still leaves its picture to
        // look at.
        if (const char* dump = std::getenv("VZ_DUMP_RENDERS"))
            gl.save(QString(dump) + "/gl_" + name + ".png");
        // The limit is looser than the 0.97 above because two different rasterisers are compared.
        // Both directions matter: a blank GL image would score 1.0 in the first check and 0 in the
        // second.
        EXPECT_GT(Covered(gl, painter), 0.9) << name;
        EXPECT_GT(Covered(painter, gl), 0.9) << name;
        EXPECT_GT(Covered(gl, reference), 0.9) << name;
    }
}

} // namespace
