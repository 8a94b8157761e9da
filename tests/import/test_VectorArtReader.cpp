// The vector-art reader: header checks and their warnings, the PDF hand-off,
// page-to-drawing coordinates, strokes, layers and gradients, skipped
// features, undo, and the look of the fixtures against Ghostscript.
#include "ImportTestSupport.h"

#include "import/plugins/IM_FrameworkImpl.h"
#include "import/plugins/IM_PaletteManagerImpl.h"
#include "import/vectorart/IM_VectorArtReader.h"

#include "canvas/VS_CanvasObj.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Palette.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include "support/ImagePSNR.h"
#include "support/OffscreenCanvas.h"
#include "support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(VZ_TEST_DATA) + "/vectorart/";
const char kAi8[] = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%EndSetup\n";
const char kLayer[] = "%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n";
const char kFreeHand[] = "%!PS-Adobe-3.0\n%%Creator: FreeHand\n%%EndSetup\n";

std::string str(const UT_String& s) { return s.ToQString().toStdString(); }

class VectorArtReader : public ::testing::Test, public ImportProject {
protected:
    ~VectorArtReader() override { palettes()->ResetUndoRedo(); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = m_tmp.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // One run over the files at frame 0 of Walk, as one undo step; the
    // messages it gave are in handler.
    int run(const std::vector<std::string>& paths, UT_Progress* progress = nullptr)
    {
        std::vector<PL_FileSpec> files;
        for (const std::string& p : paths)
            files.emplace_back(UT_String(p.c_str()));
        UT_MsgHandlerSetter setter(&handler);
        IM_VectorArtReader reader(At(0), files, project.get());
        EXPECT_TRUE(reader.IsReady());
        return reader.Import(true, progress, false);
    }

    std::vector<std::string> warnings() const
    {
        std::vector<std::string> out;
        for (const auto& r : handler.records)
            if (r.title.empty())
                out.push_back(str(r.text));
        return out;
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const auto& r : handler.records)
            if (!r.title.empty())
                out.push_back(str(r.title) + "|" + str(r.text));
        return out;
    }

    GR_VectorDrawingObj* drawingAt(unsigned frame) const
    {
        AS_DopeSheetDrawingObj* cell = walk->GetDrawing(walk->GetCellDrawingId(frame));
        return cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetLoadedDrawingObj()) : nullptr;
    }

    UT_RecordingMessageHandler handler;
    TestTempDir m_tmp;
};

TEST_F(VectorArtReader, HeaderChecksAndTheirWarnings)
{
    const std::string path = std::string(kLayer) + "0 0 m 10 0 l 10 10 l S\n%%PageTrailer\n";
    struct Case {
        const char* name;
        std::string text;
        int read;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"plain.ai", "hello\n%%Creator: Adobe Illustrator(R) 8.0\n", 0, {"The file plain.ai is not an Illustrator file."}},
        {"nocreator.ai", "%!PS-Adobe-3.0\n%%Title: x\n%%EndSetup\n" + path, 0,
         {"The file nocreator.ai is not an Illustrator file."}},
        {"other.ai", "%!PS-Adobe-3.0\n%%Creator: Some Drawing Program 8.0\n%%EndSetup\n" + path, 0,
         {"The file other.ai is not an Illustrator or Freehand file."}},
        {"v9.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 9.0\n%%EndSetup\n" + path, 0, {"Illustrator"}},
        {"v4.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator 4.0\n%%EndSetup\n" + path, 0, {"Illustrator"}},
        {"noversion.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R)\n%%EndSetup\n" + path, 0,
         {"Could not read Illustrator version for file noversion.ai."}},
        {"v8.ai", std::string(kAi8) + path, 1, {}},
        {"v5.ai", "%!PS-Adobe-2.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%EndSetup\n" + path, 1, {}},
        {"freehand.ai", std::string(kFreeHand) + "0 0 m 10 0 l 10 10 l S\n%%PageTrailer\n", 1, {}},
        {"nosetup.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n" + path, 0, {"Error"}},
        {"nolayer.ai", std::string(kAi8) + "0 0 m 10 0 l S\n%%PageTrailer\n", 0, {"Error"}},
        {"syntax.ai", std::string(kAi8) + kLayer + "0 0 m 10 0 l 0 g S\n%%PageTrailer\n", 0, {"Illustrator"}},
        {"trailer.ai", std::string(kFreeHand) + "%%PageTrailer\n", 0, {"Illustrator"}},
        {"cut.ai", std::string(kAi8) + kLayer + "0 0 m 10 0 l S\n", 0, {"Illustrator"}},
        {"huge.ai", std::string(kFreeHand) + "0 0 m 1000000000 0 l S\n%%PageTrailer\n", 0, {"Illustrator"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.records.clear();
        const QByteArray before = StoredAll();
        const size_t steps = Undo().GetUndoCount();
        EXPECT_EQ(run({write(c.name, c.text)}), c.read);
        EXPECT_EQ(warnings(), c.warnings);
        if (c.read == 0) {
            // Nothing read: the palette is gone and no step recorded.
            EXPECT_EQ(Undo().GetUndoCount(), steps);
            EXPECT_EQ(StoredAll(), before);
        } else {
            EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
            EXPECT_EQ(str(Undo().GetUndoLabel()), "Illustrator Import");
        }
    }
    handler.records.clear();
    EXPECT_EQ(run({m_tmp.file("missing.ai")}), 0) << "a file that does not open is skipped silently";
    EXPECT_TRUE(handler.records.empty());
}

TEST_F(VectorArtReader, PdfFilesGoToThePlugInThatClaimsThem)
{
    const std::string sketch = "%PDF-1.4\npalette Pdf\ncolour ink 0 0 0 255\npage\nlayer\nline 4 3 ink\n"
                               "stroke 0 0 100 100\nendlayer\nendpage\n";
    const DopeSheetDrawingId old = walk->GetCellDrawingId(0u);
    const size_t steps = Undo().GetUndoCount();
    // With the extension ".ai" no plug-in claims it: nothing read, nothing said.
    EXPECT_EQ(run({write("doc.ai", sketch)}), 0);
    EXPECT_TRUE(handler.records.empty());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(walk->GetCellDrawingId(0u), old);
    // As ".pdf" the test plug-in reads it into a new cell.
    EXPECT_EQ(run({write("doc.pdf", sketch)}), 1);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_NE(walk->GetCellDrawingId(0u), old);
    EXPECT_EQ(walk->GetCellDrawingId(1u), old);
    GR_VectorDrawingObj* drawing = drawingAt(0);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetLayerCount(), 1);
}

TEST_F(VectorArtReader, PagePointsStrokesAndClosingSegments)
{
    IM_VectorArtReader reader(At(0), {}, project.get());
    reader.ClearPath();
    reader.InsertPointIntoPath(308.5, 394.5, true);
    reader.InsertPointIntoPath(309.5, 394.5, true);
    ASSERT_EQ(reader.GetCurrentPath().GetNumPoints(), 2u);
    EXPECT_EQ(reader.GetCurrentPath().GetPoint(0), GR_Point2d(0, 0));
    EXPECT_EQ(reader.GetCurrentPath().GetPoint(1), GR_Point2d(4.800000190734863, 0)) << "points are floats";
    EXPECT_EQ(reader.GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);

    auto scaled = [](double x, double y) { return GR_Point2d(float((x - 308.5) * 4.8), float((y - 394.5) * 4.8)); };
    struct Case {
        const char* ending;
        GR_LineStyle::LineType type;
        bool filled;
    };
    for (const Case& c : std::vector<Case>{{"f", GR_LineStyle::NoLine, true},
                                           {"S", GR_LineStyle::ThickLine, false},
                                           {"b", GR_LineStyle::ThickLine, true}}) {
        SCOPED_TRACE(c.ending);
        reader.cleanUp();
        const std::string body = std::string("0 0 0 1 k 2 w\n100 100 m 200 100 l 200 200 l ") + c.ending +
                                 "\n%%PageTrailer\n";
        std::FILE* in = fmemopen(const_cast<char*>(body.data()), body.size(), "rb");
        ASSERT_EQ(VA_Parse(in, '\n', reader), 0);
        std::fclose(in);
        ASSERT_EQ(reader.GetCurves().size(), 1u);
        const auto& curve = reader.GetCurves().front();
        const GR_StrokeData& stroke = *curve.first.stroke;
        ASSERT_EQ(stroke.GetNumPoints(), 3u);
        EXPECT_EQ(stroke.GetPoint(0), scaled(100, 100));
        EXPECT_EQ(stroke.GetPoint(2), scaled(200, 200));
        EXPECT_EQ(stroke.GetLineStyle().GetLineType(), c.type);
        EXPECT_EQ(stroke.GetLineStyle().GetRawThickness(), 9.0f);
        EXPECT_EQ(bool(stroke.GetColor(0)), c.filled);
        EXPECT_FALSE(stroke.GetColor(1));
        // The invisible segment back to the start closes the fill.
        ASSERT_TRUE(curve.second);
        EXPECT_EQ(curve.second->GetNumPoints(), 2u);
        EXPECT_EQ(curve.second->GetPoint(0), scaled(200, 200));
        EXPECT_EQ(curve.second->GetPoint(1), scaled(100, 100));
        EXPECT_EQ(curve.second->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
        EXPECT_EQ(curve.second->GetColor(0).get(), stroke.GetColor(0).get());
    }
    // A closed path needs no closing segment.
    reader.cleanUp();
    const std::string closed = "0 0 m 10 0 l 10 10 l 0 0 l f\n%%PageTrailer\n";
    std::FILE* in = fmemopen(const_cast<char*>(closed.data()), closed.size(), "rb");
    ASSERT_EQ(VA_Parse(in, '\n', reader), 0);
    std::fclose(in);
    ASSERT_EQ(reader.GetCurves().size(), 1u);
    EXPECT_FALSE(reader.GetCurves().front().second);
}

TEST_F(VectorArtReader, OneLayerAPathCompoundPathsShareOne)
{
    auto triangle = [](int x, int y) {
        return std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 40) + " " + std::to_string(y) +
               " l " + std::to_string(x + 20) + " " + std::to_string(y + 40) + " l f\n";
    };
    const std::string square = "300 300 m 400 300 l 400 400 l 300 400 l 300 300 l f\n"
                               "330 330 m 330 370 l 370 370 l 370 330 l 330 330 l f\n";
    struct Case {
        const char* name;
        std::string body;
        int layers;
    };
    const std::vector<Case> cases = {
        {"three paths", triangle(100, 100) + triangle(200, 100) + triangle(100, 200), 3},
        {"path, compound, path", triangle(100, 100) + "*u\n" + square + "*U\n" + triangle(500, 500), 3},
        {"two compound paths", "*u\n" + triangle(100, 100) + triangle(150, 100) + "*U\n*u\n" + square + "*U\n", 2},
        {"dropped paths make none", "0 0 m 10 10 l n\n" + triangle(100, 100), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run({write("layers.ai", std::string(kFreeHand) + "0.5 0 0 0 k\n" + c.body + "%%PageTrailer\n")}), 1);
        GR_VectorDrawingObj* drawing = drawingAt(0);
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(drawing->GetLayerCount(), c.layers);
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            EXPECT_EQ(drawing->GetLayerAt(unsigned(i))->GetType(), GR_Layer::ImportedArt);
    }
}

TEST_F(VectorArtReader, SkippedFeaturesAreListedOnceAfterTheirFile)
{
    ASSERT_EQ(run({kData + "fh_compound.ai", kData + "ai8_shapes.ai"}), 2);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error|Illustrator- Raster Objects\r- Swatch\r- Text\r"});
    EXPECT_NE(drawingAt(0), nullptr);
    EXPECT_NE(drawingAt(1), nullptr);
}

TEST_F(VectorArtReader, GradientDefinitions)
{
    const std::string path = write("gradients.ai", std::string("%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n") +
        "%AI5_BeginGradient: (Black)\n(Black) 0 2 Bd\n[\n0 0 0 0 1 50 0 %_Bs\n0 0 0 1 1 50 100 %_Bs\nBD\n%AI5_EndGradient\n"
        "%AI5_BeginGradient: (Ten)\n(Ten) 1 10 Bd\n"
        "0.0 0 50 0 %_Bs\n0.1 0 50 10 %_Bs\n0.2 0 50 20 %_Bs\n0.3 0 50 30 %_Bs\n0.4 0 50 40 %_Bs\n"
        "0.5 0 50 50 %_Bs\n0.6 0 50 60 %_Bs\n0.7 0 50 70 %_Bs\n0.8 0 50 80 %_Bs\n0.9 0 50 90 %_Bs\nBD\n%AI5_EndGradient\n"
        "%AI5_BeginGradient: (Rgb)\n(Rgb) 0 3 Bd\n0 0 0 0 1 0 0 2 50 0 %_Bs\n0 0 0 0 0 0 1 2 50 100 %_Bs\n"
        "%AI5_EndGradient\n0 0 0 0 0 1 0 2 50 50 %_Bs\n"
        "%AI5_BeginGradient: (Bad)\n(Bad) 0 1 Bd\n0 0 0 0 7 50 100 %_Bs\n%AI5_EndGradient\n"
        "%%EndSetup\n");
    IM_VectorArtReader reader(At(0), {}, project.get());
    ASSERT_TRUE(reader.OpenFile(PL_FileSpec(UT_String(path.c_str()))));
    IM_ColorPalette* palette = reader.GetPalette();

    ASSERT_TRUE(reader.ExtractGradientInfo(UT_String("(Black)")));
    const IM_GradientContainer* black = palette->GetContainerFromMap(UT_String("(Black)"));
    ASSERT_EQ(black->stops.size(), 2u);
    EXPECT_EQ(black->kind, 1);
    EXPECT_EQ(black->stops.front().m_position, 0.0);
    EXPECT_EQ(black->stops.front().m_color, CM_Rgba(255, 255, 255, 255));
    EXPECT_EQ(black->stops.back().m_position, 1.0);
    EXPECT_EQ(black->stops.back().m_color, CM_Rgba(0, 0, 0, 255));

    ASSERT_TRUE(reader.ExtractGradientInfo(UT_String("(Ten)")));
    const IM_GradientContainer* ten = palette->GetContainerFromMap(UT_String("(Ten)"));
    EXPECT_EQ(ten->kind, 2);
    ASSERT_EQ(ten->stops.size(), 8u);
    EXPECT_EQ(ten->stops.back().m_position, 0.7);
    EXPECT_EQ(ten->stops.back().m_color, CM_Rgba(179, 179, 179, 255)) << "grey 0.7 is the CMYK (0, 0, 0, 76)";

    // The definition's end ends its stops: the stop after it is not taken.
    ASSERT_TRUE(reader.ExtractGradientInfo(UT_String("(Rgb)")));
    const IM_GradientContainer* rgb = palette->GetContainerFromMap(UT_String("(Rgb)"));
    ASSERT_EQ(rgb->stops.size(), 2u);
    EXPECT_EQ(rgb->stops.back().m_color, CM_Rgba(0, 0, 255, 255));

    EXPECT_FALSE(reader.ExtractGradientInfo(UT_String("(Bad)"))) << "an unknown stop style";
    EXPECT_FALSE(reader.ExtractGradientInfo(UT_String("(Missing)")));
    EXPECT_FALSE(reader.ExtractGradientInfo(UT_String("(Blac")));
    EXPECT_EQ(palette->GetGradientCount(), 3u);

    // An instance: the fill becomes a new gradient colour of the palette,
    // placed from the instance; an unknown name leaves the fill alone.
    reader.ProcessGradient("(Black)", 100, 200, 90, 50, GR_Vector2d(1, 0), GR_Vector2d(0, 1), GR_Point2d(0, 0));
    const UT_SharedPtr<GR_Color> fill = reader.GetFillColor();
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->IsMatrixInitialized());
    const GR_Point2d start = fill->GetMatrix().Transform(GR_Point2d(0, 0));
    const GR_Point2d end = fill->GetMatrix().Transform(GR_Point2d(1, 0));
    EXPECT_NEAR(start.x, (100 - 308.5) * 4.8, 1e-9);
    EXPECT_NEAR(start.y, (200 - 394.5) * 4.8, 1e-9);
    EXPECT_NEAR(end.x, (100 - 308.5) * 4.8, 1e-9);
    EXPECT_NEAR(end.y, (250 - 394.5) * 4.8, 1e-9);
    reader.ProcessGradient("(Nothing)", 0, 0, 0, 1, GR_Vector2d(1, 0), GR_Vector2d(0, 1), GR_Point2d(0, 0));
    EXPECT_EQ(reader.GetFillColor().get(), fill.get());
}

TEST_F(VectorArtReader, TwentyThousandPathsAreImportedWhole)
{
    std::string body = kFreeHand;
    body += "0 0.5 1 0 k\n";
    for (int i = 0; i < 20000; ++i) {
        const int x = 20 + (i % 200) * 3, y = 20 + (i / 200) * 7;
        body += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 2) + " " + std::to_string(y) +
                " l " + std::to_string(x + 1) + " " + std::to_string(y + 2) + " l f\n";
    }
    body += "%%PageTrailer\n";
    ASSERT_EQ(run({write("many.ai", body)}), 1);
    EXPECT_TRUE(warnings().empty());
    GR_VectorDrawingObj* drawing = drawingAt(0);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetLayerCount(), 20000);
}

TEST_F(VectorArtReader, OneUndoStepPerRunGivesBackTheStoredBytes)
{
    UndoRoundTrip trip(*project, Counters());
    trip.SetStore([this] {
        const QByteArray bytes = StoredAll();
        return UndoRoundTrip::Bytes(bytes.begin(), bytes.end());
    });
    const UndoRoundTrip::Result r = trip.Run([this] {
        EXPECT_EQ(run({kData + "ai8_shapes.ai", kData + "ai7_cr_gradients.ai", kData + "nothing-here.ai"}), 2);
    });
    EXPECT_TRUE(r.recorded);
    EXPECT_NE(r.done, r.before);
    EXPECT_EQ(str(Undo().GetUndoLabel()), "Illustrator Import");
    // Two new cells before Walk's drawing, one palette with the colours.
    EXPECT_NE(drawingAt(0), nullptr);
    EXPECT_NE(drawingAt(1), nullptr);
    CM_Palette* palette = paletteList()->GetPaletteByName(UT_String("Illustrator"));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Size(), 7u) << "five plain colours of the shapes, a gradient colour for each gradient instance";
}

// ---- the look: our renderer against Ghostscript ----

constexpr int kPageW = 616, kPageH = 788, kDpi = 54;
constexpr int kW = kPageW * kDpi / 72, kH = kPageH * kDpi / 72;

QImage ghostscript(const std::string& file, const std::string& out)
{
    QProcess gs;
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
              QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(kDpi),
              QStringLiteral("-dDEVICEWIDTHPOINTS=%1").arg(kPageW), QStringLiteral("-dDEVICEHEIGHTPOINTS=%1").arg(kPageH),
              QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dGraphicsAlphaBits=4"),
              QStringLiteral("-sOutputFile=") + QString::fromStdString(out), QString::fromStdString(file)});
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return QImage();
    return QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
}

class VectorArtLook : public VectorArtReader, public ::testing::WithParamInterface<const char*> {};

TEST_P(VectorArtLook, TheDrawingLooksAsGhostscriptDrawsTheFile)
{
    const std::string file = kData + GetParam();
    const QImage expected = ghostscript(file, m_tmp.file("gs.png"));
    ASSERT_FALSE(expected.isNull()) << "Ghostscript could not draw " << file;
    ASSERT_EQ(expected.size(), QSize(kW, kH));

    // The canvas framework first: gradient colours get their shaders when
    // they are made, as in the program.
    OffscreenCanvas surface(OffscreenCanvas::Kind::Painter, kW, kH);
    ASSERT_TRUE(surface.Valid());
    ASSERT_EQ(run({file}), 1);
    GR_VectorDrawingObj* drawing = drawingAt(0);
    ASSERT_NE(drawing, nullptr);
    CGraphicOps ops;
    ops.AttachPalettes(paletteList(), scene->GetDopeSheetId());
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(surface.canvas());
    ops.SetWindowCoord(0, 0, kW, kH);
    // Drawing units back to the page (the reader's origin and scale), then
    // the page onto the picture.
    VS_Matrix projection = VS_Matrix::CreateIdentity();
    projection.Scale(float(2.0 / (4.8 * kPageW)), float(2.0 / (4.8 * kPageH)), 1);
    projection.Translate(float(2.0 * 308.5 / kPageW - 1.0), float(2.0 * 394.5 / kPageH - 1.0), 0);
    ops.SetProjectionMatrix(projection);
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    GR_LayerRenderer renderer;
    ASSERT_TRUE(surface.canvas()->BeginDraw(true, true, false));
    for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        renderer.Draw(ops, n->GetLayer());
    surface.canvas()->EndDraw(false);
    const QImage drawn = surface.Image().convertToFormat(QImage::Format_RGB32);
    for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        VS_CanvasObjManager::Instance().DestroyAllCanvasObj(
            VS_CanvasObjIdFriend::CreateCanvasObjId(n->GetLayer()->GetCanvasObjId()));
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);

    const double psnr = PSNR(drawn, expected);
    std::printf("%s, renderer against Ghostscript: %.2f dB\n", GetParam(), psnr);
    EXPECT_GT(psnr, 25.0);
    if (HasFailure()) {
        drawn.save(QString::fromStdString("/tmp/vectorart-" + std::string(GetParam()) + "-drawn.png"));
        expected.save(QString::fromStdString("/tmp/vectorart-" + std::string(GetParam()) + "-gs.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VectorArtLook,
                         ::testing::Values("ai8_shapes.ai", "ai5_crlf.ai", "ai7_cr_gradients.ai", "fh_compound.ai"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
