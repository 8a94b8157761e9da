// A reference scene composed and drawn through the screen adaptor on the
// OpenGL canvas (off-screen, under Xvfb) and on the QPainter canvas: elements
// of the three element types at several depths, a translucent flattened
// colour transform, a drop shadow, a clip with its matte, a media link, a peg
// and a camera. The two canvases agree, both match the reference image kept
// with the tests, and on the OpenGL canvas the flattened group covers its
// overlap once (its draw-and-mark stencil; the QPainter back end collects
// flattened paths only for groups with a colour of their own, drop shadows,
// so there a colour-transform group's overlap is painted twice).
//
// VZ_WRITE_REFERENCE=1 writes the QPainter frame as the new reference.

#include "render/SceneTestSupport.h"

#include "document/elements/AS_MotionFunctions.h"
#include "render/scene/AS_DopeSheetRenderer.h"

#include "render/gl/GLDriverKept.h"
#include "support/ImagePSNR.h"
#include "support/OffscreenCanvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace st;

namespace {

constexpr unsigned W = 240, H = 200;
const CM_Rgba kGrey(230, 230, 230, 255);

using Kind = OffscreenCanvas::Kind;

FX_ColorTransform* HalfAlpha()
{
    auto* t = new FX_ColorTransform;
    AS_MotionFunctions* f = AS_MotionFunctions::GetInstance();
    t->UpdateAlphaMultiplicative(f->CreateLinearFunction(0.5f, 0, 0.5, 19, 0.5));
    t->SetFlatten(true);
    return t;
}

// The reference scene, model units on pixels (y down).
struct ReferenceScene {
    ReferenceScene()
    {
        s.Drawing("background", 120, 100, 500, 2, kGrey, 110);
        s.Drawing("near", 70, 70, -100, 0, CM_Rgba(40, 170, 60, 255), 25);
        s.Drawing("far", 50, 50, 0, 0, CM_Rgba(210, 40, 40, 255), 25);
        s.Drawing("front", 60, 60, 300, 1, CM_Rgba(40, 60, 200, 255), 12);

        auto* group = s.Effect("group", HalfAlpha());
        auto* yellow = s.Drawing("yellow", 150, 45, 0, 0, CM_Rgba(250, 200, 0, 255), 25);
        auto* cyan = s.Drawing("cyan", 170, 65, 0, 0, CM_Rgba(0, 170, 220, 255), 25);
        s.Parent(yellow, group);
        s.Parent(cyan, group);

        auto* shadow = new FX_DropShadow;
        shadow->m_yAxis[0] = 0.0; // a plain offset, no shear
        shadow->m_origin[0] = 8;
        shadow->m_origin[1] = 8;
        shadow->m_opacity = 0.5f;
        auto* shadowed = s.Effect("shadow", shadow);
        auto* magenta = s.Drawing("magenta", 40, 150, 0, 0, CM_Rgba(200, 40, 160, 255), 20);
        s.Parent(magenta, shadowed);

        auto* clip = s.Effect("clip", new FX_ClipEffect);
        auto* param = s.Param("param");
        auto* matte = s.Drawing("matte", 120, 150, 0, 0, CM_Rgba(0, 0, 0, 255), 15);
        auto* member = s.Drawing("member", 120, 150, 0, 0, CM_Rgba(40, 40, 160, 255), 30);
        s.Parent(param, clip);
        s.Parent(matte, param);
        s.Parent(member, clip);
        s.Order()->SetSceneVisible(s.Index(param), true);

        AS_MediaObj* media = drop.Media("clip", 2147483000, [](SceneBuilder& m) {
            m.Drawing("purple", 0, 0, 0, 0, CM_Rgba(120, 40, 200, 255), 18);
        });
        s.Link("media", media, 10, 0, 200, 150);

        auto* peg = s.Peg("peg", 30, 0);
        auto* brown = s.Drawing("brown", 170, 110, 0, 0, CM_Rgba(140, 90, 40, 255), 15);
        s.Parent(brown, peg);
        camera = s.Camera("camera");
    }

    QImage Draw(OffscreenCanvas& surface)
    {
        CGraphicOps ops;
        CGraphicOpsRend::Of(ops)->m_adaptor = CGraphicOpsRend::DefaultRenderer();
        rt::Attach(ops, surface.canvas());
        ops.SetWindowCoord(0, 0, int(W), int(H));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.Scale(2.0f / W, -2.0f / H, 1.0f / 10000.0f);
        p.Translate(-1, 1, 0);
        ops.SetProjectionMatrix(p);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        ops.SetRenderMode(false);
        ops.AttachPalettes(s.Palettes(), s.Scene().GetDopeSheetId());
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        compositor.Compose(&data, s.Order(), 0, DopeSheetLevelId(-1), camera, false, false, false, true,
                           VL_ViewType::CameraView);
        EXPECT_TRUE(surface.canvas()->BeginDraw(true, true, false));
        AS_DopeSheetRenderer renderer;
        renderer.Draw(ops, data, nullptr);
        surface.canvas()->EndDraw(false);
        QImage image = surface.Image();
        rt::Attach(ops, nullptr);
        return image;
    }

    MediaDrop drop;
    SceneBuilder s;
    AS_CameraLevelObj* camera = nullptr;
};

QString ReferencePath() { return QString(VZ_TEST_DATA) + "/scene_reference.png"; }

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

TEST(SceneReference, GLAndQPainterAgreeAndMatchTheReference)
{
    QImage painter, gl;
    {
        OffscreenCanvas surface(Kind::Painter, W, H);
        ASSERT_TRUE(surface.Valid());
        ReferenceScene scene;
        painter = scene.Draw(surface);
    }
    {
        OffscreenCanvas surface(Kind::GL, W, H);
        if (!surface.Valid())
            GTEST_SKIP() << "no OpenGL context";
        ReferenceScene scene;
        gl = scene.Draw(surface);
    }
    if (std::getenv("VZ_WRITE_REFERENCE"))
        painter.save(ReferencePath());
    const QImage reference(ReferencePath());
    ASSERT_FALSE(reference.isNull()) << "reference image kept with the tests";
    const double agree = PSNR(gl, painter);
    EXPECT_GT(agree, 30.0) << "GL and QPainter";
    EXPECT_GT(PSNR(painter, reference.convertToFormat(QImage::Format_RGB32)), 35.0);
    EXPECT_GT(PSNR(gl, reference.convertToFormat(QImage::Format_RGB32)), 30.0);

    for (const QImage* image : {&painter, &gl}) {
        const char* which = image == &painter ? "QPainter" : "GL";
        // Depth order: near (green) under far (red) under front (blue).
        EXPECT_LE(Distance(image->pixel(85, 85), qRgb(40, 170, 60)), 3) << which;
        EXPECT_LE(Distance(image->pixel(65, 40), qRgb(210, 40, 40)), 3) << which;
        EXPECT_LE(Distance(image->pixel(60, 60), qRgb(40, 60, 200)), 3) << which;
        // The translucent group covers its overlap once: the overlap shows one
        // half-strong colour over the grey, the same as one square alone.
        const QRgb yellowOnly = image->pixel(135, 30), cyanOnly = image->pixel(185, 80);
        const QRgb overlap = image->pixel(160, 55);
        EXPECT_LE(Distance(yellowOnly, qRgb((250 + 230) / 2, (200 + 230) / 2, (0 + 230) / 2)), 3) << which;
        const bool once = Distance(overlap, yellowOnly) <= 3 || Distance(overlap, cyanOnly) <= 3;
        EXPECT_EQ(once, image == &gl) << which;
        // The shadow: half-black beside the square, the square itself unshaded.
        EXPECT_LE(Distance(image->pixel(64, 174), qRgb(115, 115, 115)), 3) << which;
        EXPECT_LE(Distance(image->pixel(40, 150), qRgb(200, 40, 160)), 3) << which;
        // The clip: the member only inside the matte.
        EXPECT_LE(Distance(image->pixel(120, 150), qRgb(40, 40, 160)), 3) << which;
        EXPECT_LE(Distance(image->pixel(145, 150), qRgb(230, 230, 230)), 3) << which;
        // The media link's drawing, and the element moved by its peg.
        EXPECT_LE(Distance(image->pixel(200, 150), qRgb(120, 40, 200)), 3) << which;
        EXPECT_LE(Distance(image->pixel(200, 110), qRgb(140, 90, 40)), 3) << which;
    }
}
