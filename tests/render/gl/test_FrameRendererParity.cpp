// One scene rendered by the frame renderer three ways: in software, and
// through the screen adaptor on the OpenGL canvas (off-screen, under Xvfb)
// and on the QPainter canvas. Painted squares, a gradient, a texture, text,
// hairlines and translucent pencil lines that overlap: the frames agree but
// for edges, and the overlapping pencil lines cover their crossing once on
// all three. A texture tiled 4 x 3 times over a square shows in every cell on
// all three.

#include "render/SceneTestSupport.h"
#include "render/PinnedFonts.h"
#include "render/SoftwareTestSupport.h"

#include "render/frame/VS_FrameRenderer.h"

#include "vector/text/FontManager.h"
#include "vector/text/GR_TextLayer.h"

#include "render/gl/GLDriverKept.h"
#include "support/ImagePSNR.h"
#include "support/OffscreenCanvas.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace st;

namespace {

constexpr unsigned W = 240, H = 180;

using rt::Book;

enum class Kind { Software, Painter, GL };

// ImageMagick's PSNR of the two frames written as PNG files (-1 when it fails).
double ComparePSNR(const QImage& a, const QImage& b)
{
    TestTempDir dir;
    const QString fa = QString::fromStdString(dir.file("a.png")), fb = QString::fromStdString(dir.file("b.png"));
    if (!a.save(fa, "PNG") || !b.save(fb, "PNG"))
        return -1;
    QProcess p;
    p.start("compare", {"-metric", "PSNR", fa, fb, "null:"});
    if (!vztest::WaitForFinished(p, 30000))
        return -1;
    bool ok = false;
    const double v = QString::fromUtf8(p.readAllStandardError()).trimmed().toDouble(&ok);
    return ok ? v : -1;
}

// Whether the pixel lies on an edge of the frame: its 3 x 3 neighbourhood in
// the reference frame is not of one colour.
bool OnEdge(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int u = std::clamp(x + dx, 0, image.width() - 1), v = std::clamp(y + dy, 0, image.height() - 1);
            if (sw::Distance(image.pixel(u, v), c) > 8)
                return true;
        }
    return false;
}

const QRgb kOrange = qRgb(240, 120, 0), kDark = qRgb(20, 20, 20);

// 8 x 8 pixels: orange and dark quarters, orange top left.
QImage Checker()
{
    QImage checker(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.setPixel(x, y, (x / 4 + y / 4) % 2 ? kDark : kOrange);
    return checker;
}

// Model units: the camera frame is about 2,400 units wide at depth 0.
struct ParityScene {
    ParityScene()
    {
        s.Drawing("back", 0, 0, 500, 2, CM_Rgba(235, 235, 220, 255), 6000);
        s.Drawing("red", -700, 300, 0, 0, CM_Rgba(210, 40, 40, 255), 250);
        auto* art = s.Drawing("art", 0, 0, 0, 0, CM_Rgba(40, 160, 60, 255), 60);
        s.Scene().SetCurrentCamera(s.Camera("camera"));

        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(art->GetDrawing(0u)->GetDrawingObj());
        CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("G"), UT_String("s"));
        const CM_Rgba blue(30, 60, 220, 255);
        CM_Color* gradient = rt::AddColour(palette, CM_Rgba(250, 200, 0, 255), CM_Color::LinearGradient, &blue);
        auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("t"), Checker(), false);
        palette->AddColor(texture);
        const CM_ColorId_t ink = s.Colour(CM_Rgba(20, 20, 120, 128))->GetColorId();
        const CM_ColorId_t hair = s.Colour(CM_Rgba(0, 0, 0, 255))->GetColorId();

        GR_Layer* fills = rt::AddLayer(*drawing);
        rt::AddRing(fills, {{200, -600}, {1000, -600}, {1000, -200}, {200, -200}});
        rt::AddRing(fills, {{-1000, -700}, {-400, -700}, {-400, -200}, {-1000, -200}});
        Paint(fills, GR_Point2d(600, -400),
              GR_Color::CreateWith(gradient->GetColorId(), GR_Matrix2x3(800, 0, 0, 800, 200, -600)));
        Paint(fills, GR_Point2d(-700, -450),
              GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3(600, 0, 0, 500, -1000, -700)));
        GR_Layer* lines = rt::AddLayer(*drawing);
        // One chain of pencil lines crossing itself.
        const GR_LineStyle pencil(GR_LineStyle::ThickLine, ink, 40.0f, true);
        rt::AddStroke(lines, rt::Polyline({{100, 100}, {1100, 700}}), pencil);
        rt::AddStroke(lines, rt::Polyline({{1100, 700}, {1100, 100}}), pencil);
        rt::AddStroke(lines, rt::Polyline({{1100, 100}, {100, 700}}), pencil);
        rt::AddStroke(lines, rt::Polyline({{-1100, 600}, {-200, 750}}),
                      GR_LineStyle(GR_LineStyle::Hairline, hair, 0.0f, false));
        Text(*drawing);
    }
    // A text in the art drawing.
    void Text(GR_VectorDrawingObj& drawing)
    {
        auto* text = new GR_TextLayer();
        auto* node = new GR_TextNode(text);
        if (!drawing.InsertTextNodeAt(UT_NodePosition{0, 0}, *node))
            delete node;
        text->setFont(Book());
        text->setSize(100);
        text->insertString(UT_String("Hi"));
        text->selectAll();
        text->setFillColor(static_cast<long long>(s.Colour(CM_Rgba(20, 120, 40, 255))->GetColorId().Value()));
        text->setTransform(GR_Matrix2x3(1, 0, 0, 1, -300, -1050));
    }
    // The texture's square's top-left and bottom-right corners.
    static std::vector<GR_Point2d> Points() { return {GR_Point2d(-1000, -200), GR_Point2d(-400, -700)}; }

    static void Paint(GR_Layer* layer, const GR_Point2d& at, const UT_SharedPtr<GR_Color>& colour)
    {
        if (const GR_Contour* face = rt::FaceAt(layer, at))
            const_cast<GR_Contour*>(face)->SetContourColor(colour);
    }

    MediaDrop drop;
    SceneBuilder s;
};

// A square of 2,400 x 1,800 units painted with an 8 x 8 checker tiled in
// 4 x 3 cells of 600 units.
struct TiledScene {
    static constexpr double kLeft = -1200, kBottom = -900, kCell = 600;
    TiledScene()
    {
        auto* art = s.Drawing("art", 0, 0, 0, 0, CM_Rgba(40, 160, 60, 255), 60);
        s.Scene().SetCurrentCamera(s.Camera("camera"));
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(art->GetDrawing(0u)->GetDrawingObj());
        CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("T"), UT_String("s"));
        auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("t"), Checker(), true);
        palette->AddColor(texture);
        GR_Layer* fills = rt::AddLayer(*drawing);
        const double right = kLeft + 4 * kCell, top = kBottom + 3 * kCell;
        rt::AddRing(fills, {{kLeft, kBottom}, {right, kBottom}, {right, top}, {kLeft, top}});
        if (const GR_Contour* face = rt::FaceAt(fills, GR_Point2d(0, 0)))
            const_cast<GR_Contour*>(face)->SetContourColor(
                GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3(kCell, 0, 0, kCell, kLeft, kBottom)));
    }
    // Per cell, row by row from the bottom: points a quarter of the cell in
    // from its left and its right side, at a quarter of its height, either
    // side of the checker's middle column.
    static std::vector<GR_Point2d> Points()
    {
        std::vector<GR_Point2d> points;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                const double x = kLeft + i * kCell, y = kBottom + (j + 0.25) * kCell;
                points.emplace_back(x + kCell / 4, y);
                points.emplace_back(x + kCell * 3 / 4, y);
            }
        return points;
    }

    MediaDrop drop;
    SceneBuilder s;
};

// Device pixels of the pencil lines' crossing and of a point on one line
// only, and those of the scene's own points.
struct Probes {
    GR_Point2d crossing, single;
    std::vector<GR_Point2d> points;
};

template <class Scene>
QImage Render(Kind kind, bool& valid, Probes* probes = nullptr)
{
    valid = true;
    std::optional<OffscreenCanvas> screen;
    std::unique_ptr<VS_Canvas> bitmap;
    std::unique_ptr<SR_BitMapRenderer> software;
    VS_Canvas* canvas = nullptr;
    if (kind == Kind::Software) {
        bitmap = std::make_unique<SR_BitMapCanvasQImage>();
        software = std::make_unique<SR_BitMapRenderer>(true, true, false, false, true, true, false);
        canvas = bitmap.get();
    } else {
        screen.emplace(kind == Kind::GL ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, W, H);
        if (!screen->Valid()) {
            valid = false;
            return {};
        }
        canvas = screen->canvas();
    }
    // Made after the framework, which learns of the colours as they are made.
    Scene scene;
    QImage image(int(W), int(H), QImage::Format_RGB32);
    {
        VS_FrameRenderer fr;
        fr.Setup(true, W, H, canvas, nullptr, software.get(), 32);
        canvas->SetWindowPos(0, 0, W, H);
        fr.SetRenderScene(&scene.s.Scene());
        // Opaque, so that the three canvases are read alike.
        canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
        fr.Render(0);
        if (kind == Kind::GL) {
            // The frame renderer draws to the front buffer; pixels are read from the back.
            auto* gl = static_cast<VS_CanvasGLQt*>(canvas);
            gl->Current();
            gl->CopyFrontToBackBuffer();
        }
        if (probes) {
            fr.GetGraphicOps()->WorldToDevice(GR_Point2d(600, 400), probes->crossing);
            fr.GetGraphicOps()->WorldToDevice(GR_Point2d(350, 250), probes->single);
            for (const GR_Point2d& p : Scene::Points()) {
                GR_Point2d device;
                fr.GetGraphicOps()->WorldToDevice(p, device);
                probes->points.push_back(device);
            }
        }
        image = screen ? screen->Image()
                       : static_cast<SR_BitMapCanvasQImage*>(canvas)->GetImage()->convertToFormat(QImage::Format_RGB32);
        fr.SetRenderScene(nullptr);
    }
    return image;
}

} // namespace

TEST(FrameRendererParity, SoftwareGLAndQPainterAgree)
{
    bool valid = true;
    Probes at;
    const QImage software = Render<ParityScene>(Kind::Software, valid, &at);
    const QImage painter = Render<ParityScene>(Kind::Painter, valid);
    const QImage gl = Render<ParityScene>(Kind::GL, valid);
    if (std::getenv("VZ_WRITE_PARITY")) {
        software.save("/tmp/parity_software.png");
        painter.save("/tmp/parity_painter.png");
        if (valid)
            gl.save("/tmp/parity_gl.png");
    }
    // The texture's checker, magnified about three times, has its edges
    // sampled otherwise by the QPainter canvas: a little under GL's figure.
    EXPECT_GT(PSNR(software, painter), 29.0) << "software and QPainter";
    EXPECT_NEAR(ComparePSNR(software, painter), PSNR(software, painter), 0.5) << "as ImageMagick reads the PNGs";
    if (valid) {
        EXPECT_GT(PSNR(software, gl), 30.0) << "software and GL";
        EXPECT_GT(ComparePSNR(software, gl), 30.0);
    }
    // The texture shows its checker on every canvas.
    ASSERT_EQ(at.points.size(), 2u);
    const GR_Point2d min = at.points[0], max = at.points[1];
    const int qx = int((min.x * 3 + max.x) / 4), qy = int((min.y * 3 + max.y) / 4);
    const int rx = int((min.x + max.x * 3) / 4);
    for (const QImage* image : {&software, &painter, &gl}) {
        if (image == &gl && !valid)
            continue;
        const char* which = image == &software ? "software" : image == &gl ? "GL" : "QPainter";
        EXPECT_LE(sw::Distance(image->pixel(qx, qy), kOrange), 8) << which << ": the checker's top-left quarter";
        EXPECT_LE(sw::Distance(image->pixel(rx, qy), kDark), 8) << which << ": its top-right quarter";
    }

    for (const QImage* other : {&painter, &gl}) {
        if (other == &gl && !valid)
            continue;
        int offEdge = 0;
        for (int y = 0; y < int(H); ++y)
            for (int x = 0; x < int(W); ++x)
                if (sw::Distance(software.pixel(x, y), other->pixel(x, y)) > 40 && !OnEdge(software, x, y))
                    ++offEdge;
        EXPECT_LE(offEdge, 0) << (other == &gl ? "GL" : "QPainter") << ": differences away from edges";
    }

    // Translucent pencil lines of one colour cover their crossing once.
    const int cx = int(at.crossing.x), cy = int(at.crossing.y);
    const int sx = int(at.single.x), sy = int(at.single.y);
    ASSERT_TRUE(cx > 0 && cx < int(W) && cy > 0 && cy < int(H));
    for (const QImage* image : {&software, &painter, &gl}) {
        if (image == &gl && !valid)
            continue;
        const char* which = image == &software ? "software" : image == &gl ? "GL" : "QPainter";
        const QRgb one = image->pixel(sx, sy), both = image->pixel(cx, cy);
        EXPECT_GT(sw::Distance(one, image->pixel(2, 2)), 30) << which << ": the line shows";
        EXPECT_LE(sw::Distance(one, both), 6) << which;
    }
}

TEST(FrameRendererParity, ATiledTextureFillsEveryCellOnEveryCanvas)
{
    bool valid = true;
    Probes at;
    const QImage software = Render<TiledScene>(Kind::Software, valid, &at);
    const QImage painter = Render<TiledScene>(Kind::Painter, valid);
    const QImage gl = Render<TiledScene>(Kind::GL, valid);
    ASSERT_EQ(at.points.size(), 24u);
    for (const QImage* image : {&software, &painter, &gl}) {
        if (image == &gl && !valid)
            continue;
        const char* which = image == &software ? "software" : image == &gl ? "GL" : "QPainter";
        for (size_t c = 0; c < 12; ++c) {
            const GR_Point2d& l = at.points[2 * c];
            const GR_Point2d& r = at.points[2 * c + 1];
            const QRgb a = image->pixel(int(l.x), int(l.y)), b = image->pixel(int(r.x), int(r.y));
            // The cell's lower row of quarters: dark then orange.
            EXPECT_LE(sw::Distance(a, kDark), 8) << which << ", cell " << c << " left";
            EXPECT_LE(sw::Distance(b, kOrange), 8) << which << ", cell " << c << " right";
        }
    }
}
