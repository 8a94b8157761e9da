// Placement matrices of the export: a marker drawing placed through
// BuildMatrix lands where the frame renderer draws it (software rasteriser
// on a QImage canvas), through the drawing view and through the scene's
// camera; a level at or behind the camera plane gets no matrix.
#include "render/SceneTestSupport.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "swf/export/FL_ExportMatrix.h"
#include "swf/flaTypes.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr unsigned kW = 320, kH = 240; // the movie's aspect, 4:3
constexpr double kAspect = double(kW) / double(kH);
const CM_Rgba kRed(220, 30, 30, 255);

struct Point {
    double x = 0, y = 0;
    bool found = false;
};

// The centre of the red pixels, weighted by how red (and opaque) they are.
Point RedCentre(const QImage& image)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double w = std::max(0, qRed(p) - qGreen(p)) / 190.0 * qAlpha(p) / 255.0;
            sum += w;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
        }
    if (sum < 4)
        return {};
    return {sx / sum, sy / sum, true};
}

// Where the placement puts the centre of the marker's own drawing: its origin
// is (0.5, 0.5 / aspect) in movie units; pixels are movie units x width.
Point Placed(const flaMatrix& m)
{
    const double x = 0.5, y = 0.5 / kAspect;
    return {(m.a * x + m.c * y + m.tx) * kW, (m.b * x + m.d * y + m.ty) * kW, true};
}

struct Frame {
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer{false, false, false, false, true, true, false};
    VS_FrameRenderer fr;
};

} // namespace

TEST(ExportMatrix, DrawingViewPlacementMatchesTheRendering)
{
    st::SceneBuilder s;
    s.Drawing("marker", 0, 0, 0, 0, kRed, 100);
    const struct {
        int zoomLevel;
        double rotation, offsetX, offsetY;
    } cases[] = {
        {0, 0, 0, 0}, {0, 0, 0.3, -0.2}, {2, 30, 0.25, 0.1}, {-2, -75, -0.4, 0.3}, {4, 180, 0.1, 0.05},
    };
    for (const auto& c : cases) {
        VL_DrawingView view;
        view.SetZoomLevel(c.zoomLevel);
        view.SetRotation(c.rotation);
        view.SetViewOffset(c.offsetX, c.offsetY);
        Frame f;
        f.fr.Setup(false, kW, kH, &f.canvas, &view, &f.renderer, 32);
        f.fr.SetRenderScene(&s.Scene());
        f.fr.Render(0);
        const Point drawn = RedCentre(*f.canvas.GetImage());
        ASSERT_TRUE(drawn.found) << "zoom " << c.zoomLevel << " rotation " << c.rotation;

        FL_ExportMatrix exporter(nullptr, nullptr, kAspect);
        std::unique_ptr<flaMatrix> m(exporter.BuildMatrix(VS_Matrix::CreateIdentity(), view));
        ASSERT_TRUE(m);
        const Point placed = Placed(*m);
        EXPECT_NEAR(placed.x, drawn.x, 1.0) << "zoom " << c.zoomLevel << " rotation " << c.rotation;
        EXPECT_NEAR(placed.y, drawn.y, 1.0) << "zoom " << c.zoomLevel << " rotation " << c.rotation;
        // The zoom reaches the placement's scale (the 4:3 frame in a view
        // made for a square one: x 3/4), the rotation its terms.
        EXPECT_NEAR(std::hypot(m->a, m->b), 0.94 * std::pow(4.0 / 3.0, c.zoomLevel) * 0.75, 1e-3);
        const double angle = std::atan2(-m->b, m->a), expected = c.rotation * M_PI / 180.0;
        EXPECT_NEAR(std::cos(angle), std::cos(expected), 1e-4) << "rotation " << c.rotation;
        EXPECT_NEAR(std::sin(angle), std::sin(expected), 1e-4)
            << "rotation " << c.rotation;
    }
}

TEST(ExportMatrix, CameraPlacementMatchesTheRendering)
{
    const struct {
        double cameraX, cameraY, cameraZ, pegAngle;
        double levelX, levelY, levelZ;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {300, -200, 0, 0, 400, 250, 0},
        {0, 0, -3000, 0, -300, 100, -500},
        {-250, 150, 1500, 25, 200, -300, 300},
        {100, 100, 0, -60, -500, 0, -1500},
    };
    for (const auto& c : cases) {
        st::SceneBuilder s;
        auto* marker = s.Drawing("marker", c.levelX, c.levelY, c.levelZ, 0, kRed, 100);
        AS_CameraLevelObj* camera = s.Camera("camera");
        camera->SetPositionEW(c.cameraX);
        camera->SetPositionNS(c.cameraY);
        camera->SetPositionFB(camera->GetPositionFB() + c.cameraZ);
        if (c.pegAngle != 0) {
            AS_PegLevelObj* peg = s.Peg("turn");
            peg->SetPegStaticRotation(c.pegAngle);
            s.Parent(camera, peg);
        }
        s.Scene().SetCurrentCamera(camera);

        Frame f;
        f.fr.Setup(true, kW, kH, &f.canvas, nullptr, &f.renderer, 32);
        f.fr.SetRenderScene(&s.Scene());
        f.fr.Render(0);
        const Point drawn = RedCentre(*f.canvas.GetImage());
        ASSERT_TRUE(drawn.found) << "case at " << c.cameraX << ", " << c.cameraY;

        // The level's world matrix and the scene's cube, as the export composes them.
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        compositor.Compose(&data, s.Order(), 0, DopeSheetLevelId(-1), camera, false, false, false, true,
                           VL_ViewType::CameraView);
        SP_Cube cube;
        data.GetBoundingCube(cube);
        const VS_Matrix* level = nullptr;
        for (const auto& info : data.GetRenderingList())
            if (info.m_level == marker)
                level = &info.m_levelMatrix;
        ASSERT_NE(level, nullptr);

        FL_ExportMatrix exporter(camera, s.Order(), kAspect);
        std::unique_ptr<flaMatrix> m(exporter.BuildMatrix(*level, 0, cube));
        ASSERT_TRUE(m);
        const Point placed = Placed(*m);
        EXPECT_NEAR(placed.x, drawn.x, 1.0) << "camera " << c.cameraX << ", " << c.cameraY << ", " << c.cameraZ;
        EXPECT_NEAR(placed.y, drawn.y, 1.0) << "camera " << c.cameraX << ", " << c.cameraY << ", " << c.cameraZ;
    }
}

// Only the level at or behind the camera plane is dropped; the next level
// (or the same level in another frame) is placed again.
TEST(ExportMatrix, LevelAtOrBehindTheCameraGetsNoMatrix)
{
    st::SceneBuilder s;
    AS_CameraLevelObj* camera = s.Camera("camera");
    s.Scene().SetCurrentCamera(camera);
    const double eye = camera->GetPositionFB();
    SP_Cube cube;
    FL_ExportMatrix exporter(camera, s.Order(), kAspect);
    const struct {
        double z;
        bool placed;
    } cases[] = {{0, true}, {eye, false}, {eye + 400, false}, {eye - 0.01, false}, {eye - 40, true}, {0, true}};
    for (const auto& c : cases) {
        VS_Matrix level = VS_Matrix::CreateIdentity();
        level.Translate(0, 0, float(c.z));
        const VS_Matrix full = exporter.Compose(level, 0, cube);
        std::unique_ptr<flaMatrix> m(exporter.BuildMatrix(level, 0, cube));
        EXPECT_EQ(m != nullptr, c.placed) << "z " << c.z << " w " << full.Get(3, 3);
        EXPECT_EQ(full.Get(3, 3) >= FL_ExportMatrix::kMinimumW, c.placed) << "z " << c.z;
    }
}

TEST(ExportMatrix, ConvertDividesByW)
{
    VS_Matrix m(2, 4, 0, 0, 6, 8, 0, 0, 0, 0, 1, 0, 10, 12, 0, 2);
    std::unique_ptr<flaMatrix> f(Convert(m));
    EXPECT_EQ(*f, flaMatrix(1, 2, 3, 4, 5, 6));
}
