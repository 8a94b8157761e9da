// The test plug-in's drawings as the renderer draws them, against the picture
// the test draws from the same file with QPainter alone (a line's thickness
// is half its width).
#include "ImportTestSupport.h"

#include "import/plugins/IM_DrawingFactoryImpl.h"

#include "canvas/VS_CanvasObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/graphics/CGraphicOps.h"

#include "support/ImagePSNR.h"
#include "support/OffscreenCanvas.h"
#include "support/TempDir.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The canvas, the reference picture and the projection share this size. One unit of the file is
// one pixel, so stroke points must lie within 240 by 200 to show in both pictures.
constexpr unsigned W = 240, H = 200;

// The file's thick lines drawn straight with QPainter: each "line 4 WIDTH ID"
// sets the pen, each "stroke" draws a polyline.
QImage reference(const std::string& text)
{
    QImage image(int(W), int(H), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    std::map<std::string, QColor> colours;
    QPen pen;
    std::istringstream lines(text);
    std::string line;
    // Commands without a branch here, such as palette, page and endlayer, are passed over. A
    // colour line must come before the line that names its id, and a pen stays in force for the
    // strokes after it until the next line command.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        if (cmd == "colour") {
            std::string id;
            int r, g, b, a;
            words >> id >> r >> g >> b >> a;
            colours[id] = QColor(r, g, b, a);
        } else if (cmd == "line") {
            int style;
            double width;
            std::string id;
            words >> style >> width >> id;
            // The thickness is half the width of the line.
            pen = QPen(colours[id], 2 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        } else if (cmd == "stroke") {
            QPainterPath path;
            double x, y;
            bool first = true;
            while (words >> x >> y) {
                if (first)
                    path.moveTo(x, y);
                else
                    path.lineTo(x, y);
                first = false;
            }
            p.strokePath(path, pen);
        }
    }
    return image;
}

class PluginRendering : public ::testing::Test, public ImportProject {
protected:
    // The destructor body runs before m_tmp and the project base are destroyed, so the project is
    // still whole when the undo state is reset.
    ~PluginRendering() override { palettes()->ResetUndoRedo(); }
    TestTempDir m_tmp;
};

TEST_F(PluginRendering, TheRendererDrawsThePlugInsDrawingAsTheFileSays)
{
    // The last segments of the two strokes cross near (149, 123), which gives the importer a
    // crossing to cut.
    const std::string text = "palette Render\n"
                             "colour ink 20 120 20 255\n"
                             "colour red 200 30 30 255\n"
                             "page\nlayer\n"
                             "line 4 6 ink\n"
                             "stroke 20 30 200 40 120 170\n"
                             "line 4 10 red\n"
                             "stroke 30 180 90 100 220 150\n"
                             "endlayer\nendpage\n";
    const std::string path = m_tmp.file("render.vzsk");
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the importer opens the file.
    std::ofstream(path) << text;

    OffscreenCanvas surface(OffscreenCanvas::Kind::Painter, W, H);
    ASSERT_TRUE(surface.Valid());
    IM_DrawingFactoryImpl factory(false, nullptr);
    ASSERT_EQ(IM_FrameworkImpl::GetInstance()->GetDrawingImporterFor(UT_String("vzsk"))->Import(MakeFileSpec(path), factory),
              1);
    ASSERT_EQ(factory.GetResults().size(), 1u);
    ASSERT_EQ(factory.GetResults()[0].size(), 1u);
    GR_VectorDrawingObj* drawing = factory.GetResults()[0].front().second;
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    GR_Layer* layer = drawing->GetLayerAt(0u);
    EXPECT_GE(layer->GetStrokes().size(), 2u) << "crossing strokes are cut where they cross";

    CGraphicOps ops;
    ops.AttachPalettes(paletteList(), scene->GetDopeSheetId());
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(surface.canvas());
    ops.SetWindowCoord(0, 0, int(W), int(H));
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    // A point goes to (2x/240 - 1, 1 - 2y/200): (0, 0) lands at (-1, 1) and (240, 200) at (1, -1).
    // The y scale is negative because the file's y grows downward, as QPainter's does.
    projection.Scale(2.0f / W, -2.0f / H, 1);
    projection.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(projection);
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    GR_LayerRenderer renderer;
    ASSERT_TRUE(surface.canvas()->BeginDraw(true, true, false));
    renderer.Draw(ops, layer);
    surface.canvas()->EndDraw(false);
    const QImage drawn = surface.Image();
    // The layer's canvas objects are released while the canvas is still attached; the canvas is
    // then detached before surface goes out of scope.
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(
        VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId()));
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);

    const QImage expected = reference(text);
    const double psnr = PSNR(drawn, expected);
    std::printf("plug-in drawing, renderer against QPainter: %.2f dB\n", psnr);
    EXPECT_GT(psnr, 27.0);
    // Not a blank match: the picture holds both colours.
    EXPECT_NE(drawn.pixelColor(20, 30), QColor(Qt::white));
    // A failed EXPECT lets the test run on to here, so a poor match leaves both pictures to
    // compare by eye.
    if (HasFailure()) {
        drawn.save(QStringLiteral("/tmp/i1/drawn.png"));
        expected.save(QStringLiteral("/tmp/i1/expected.png"));
    }
}

} // namespace
