// The export prepares its drawings (optimiser passes, merge, write orders)
// on several threads ahead of the frames that first show them, and builds
// the shapes from that in the frames' order. A movie of many drawings of every
// kind the export treats apart is exported with no threads (each drawing
// prepared where it is met, the reference) and with one to seven threads:
// the bytes, the size report and the palettes must be the same.
#include "SwfDenseArtScene.h"
#include "SwfDriverTestSupport.h"
#include "SwfExportTestSupport.h"
#include "SwfPaintedArt.h"

#include "document/colour/CM_Texture.h"
#include "swf/FL_DrawingOptimizer.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_SizeReporter.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QFile>

#include <functional>

using namespace swfdriver;

namespace {

using swfart::Points;
using swfart::Square;
using swfart::Strokes;

// A level showing each drawing on the frames given (first frame, count).
AS_VectorGraphicLevelObj* Cells(SceneBuilder& s, const char* name,
                                const std::vector<std::pair<GR_VectorDrawingObj*, std::vector<std::pair<unsigned, unsigned>>>>& cells)
{
    static int next = 7000;
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), DopeSheetLevelId(next++));
    for (const auto& [drawing, runs] : cells) {
        const DopeSheetDrawingId id = level->CreateDrawing();
        level->GetDrawing(id)->SetDrawingObj(drawing);
        for (const auto& [first, count] : runs)
            level->SetCellDrawingId(id, first, count);
    }
    s.Scene().AddLevel(level, false);
    return level;
}

constexpr unsigned kFrames = 30;

// Dense art over every frame; painted drawings sharing one fill object (solid,
// gradients, a texture), one shown again after another; a drawing beyond the
// shape range; a drawing with thin lines (copied, never read in place); a
// matte and what it clips.
void Build(SceneBuilder& s, bool withCopied)
{
    swfdense::DenseScene(s, kFrames);
    const GR_LineStyle thick(GR_LineStyle::ThickLine, s.Colour(CM_Rgba(20, 20, 20, 255))->GetColorId(), 6.0f, true);
    CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("Ramps"), UT_String("s"));
    const CM_Rgba blue(0, 40, 220, 255), black(10, 10, 10, 255);
    CM_Color* linear = rt::AddColour(palette, CM_Rgba(250, 220, 0, 255), CM_Color::LinearGradient, &blue);
    CM_Color* radial = rt::AddColour(palette, CM_Rgba(255, 255, 255, 255), CM_Color::RadialGradient, &black);
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(40 + x * 24, 150, 40 + y * 24));
    auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("Weave"), image, true, 9102);
    palette->AddColor(texture);
    GR_LineStyle edge = thick;
    edge.SetColorID(s.Colour(CM_Rgba(120, 0, 90, 255))->GetColorId());
    edge.SetThickness(8.0f);
    // One fill object in several drawings: its count is raised and dropped
    // on several threads at once.
    const UT_SharedPtr<GR_Color> green = GR_Color::CreateWith(s.Colour(CM_Rgba(0, 150, 60, 255))->GetColorId());
    const auto gradient = [](const CM_Color* c, double scale, double x, double y) {
        GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
        m.e = x, m.f = y;
        return GR_Color::CreateWith(c->GetColorId(), m);
    };
    std::vector<GR_VectorDrawingObj*> painted;
    for (int k = 0; k < 4; ++k) {
        auto* d = new GR_VectorDrawingObj;
        Square(*d, -1000 + 100 * k, 400, 600, gradient(linear, 1000, -1000, 400), edge);
        Square(*d, -500, 200 - 50 * k, 500, green, edge);
        Square(*d, 900, 400, 300 + 50 * k, gradient(radial, 500, 900, 400), edge);
        Square(*d, 1300, -300, 400, green, thick);
        if (k % 2 == 0)
            Square(*d, 0, -700, 500,
                   GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3::CreateScale(GR_Vector2d(60, 60))), edge);
        painted.push_back(d);
    }
    Cells(s, "painted",
          {{painted[0], {{0, 6}, {20, 4}}}, {painted[1], {{6, 6}}}, {painted[2], {{12, 8}}}, {painted[3], {{24, 6}}}});

    // Extent 640 / 250 = 2 (whole) x 20000 = 40000, above 32000: shrunk.
    auto* huge = new GR_VectorDrawingObj;
    Square(*huge, 0, 0, 20000, green, thick);
    auto* small = new GR_VectorDrawingObj;
    Square(*small, 200, 100, 300, green, thick);
    Cells(s, "huge", {{huge, {{3, 5}}}, {small, {{8, 3}}}});

    if (withCopied) {
        // Its copy's load recovers palettes: what was prepared before is
        // prepared again where it is met.
        auto* thin = new GR_VectorDrawingObj;
        const CM_ColorId_t ink = s.Colour(CM_Rgba(0, 90, 0, 255))->GetColorId();
        Square(*thin, 0, 0, 400, GR_Color::CreateWith(ink), thick);
        Strokes(*thin, {{{-500, -500}, {500, 500}}, {{-500, 500}, {500, -500}}},
                GR_LineStyle(GR_LineStyle::ThinLine, ink, 1.0f, true));
        Cells(s, "thin", {{thin, {{10, 10}}}});
    }

    AS_EffectLevel* clip = s.Effect("clip", new FX_ClipEffect);
    AS_ParamGroupLevel* group = s.Param("matte group");
    s.Parent(group, clip);
    const UT_SharedPtr<GR_Color> solid = GR_Color::CreateWith(s.Colour(CM_Rgba(0, 0, 0, 255))->GetColorId());
    std::vector<std::pair<GR_VectorDrawingObj*, std::vector<std::pair<unsigned, unsigned>>>> mattes;
    for (int k = 0; k < 3; ++k) {
        auto* d = new GR_VectorDrawingObj;
        Square(*d, -200 + 100 * k, 0, 400, solid, thick);
        Square(*d, 200, 100, 300, solid, thick);
        mattes.push_back({d, {{unsigned(10 * k), 10}}});
    }
    AS_VectorGraphicLevelObj* matte = Cells(s, "matte", mattes);
    s.Parent(matte, group);
    auto* clipped = new GR_VectorDrawingObj;
    Square(*clipped, -50, 0, 700, green, edge);
    s.Parent(Cells(s, "clipped", {{clipped, {{0, kFrames}}}}), clip);
}

std::string SizeReport(const FL_SizeReporter& sizes)
{
    // The header's first line names the file, which is new on every run.
    std::string header = sizes.GetHeader().utf8();
    header.erase(0, header.find('\n'));
    std::string out = header + "|" + std::to_string(sizes.GetTotalSize()) + "\n";
    for (auto it = sizes.BeginItems(); it != sizes.EndItems(); ++it)
        out += it->GetName().utf8() + " " + std::to_string(it->GetParent()) + " " + std::to_string(it->GetBitCount()) +
               "\n";
    return out;
}

struct Outcome {
    QByteArray bytes;
    std::string sizes, palettes;
    int preparedAhead = 0;
};

Outcome ExportOn(int threads, bool withCopied)
{
    Outcome out;
    SceneBuilder s;
    Build(s, withCopied);
    FL_ExportDrawing::SetPreparingThreads(threads);
    auto e = Export(s, Options{});
    FL_ExportDrawing::SetPreparingThreads(-1);
    EXPECT_TRUE(e->written);
    QFile file(e->path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    out.bytes = file.readAll();
    out.sizes = SizeReport(e->driver->GetSizeReporter());
    out.palettes = PaletteSummary(*s.Palettes());
    out.preparedAhead = e->driver->GetDrawingsPreparedAhead();
    return out;
}

} // namespace

TEST(SwfPreparedAhead, AnyNumberOfThreadsWritesTheMovieOfOneThread)
{
    const Outcome reference = ExportOn(0, true);
    EXPECT_EQ(reference.preparedAhead, 0);
    EXPECT_GT(reference.bytes.size(), 20000);
    EXPECT_GT(std::count(reference.sizes.begin(), reference.sizes.end(), '\n'), int(kFrames));
    for (const int threads : {1, 2, 3, 7}) {
        SCOPED_TRACE(threads);
        const Outcome run = ExportOn(threads, true);
        EXPECT_GT(run.preparedAhead, 0);
        EXPECT_TRUE(run.bytes == reference.bytes) << run.bytes.size() << " and " << reference.bytes.size() << " bytes";
        EXPECT_EQ(run.sizes, reference.sizes);
        EXPECT_EQ(run.palettes, reference.palettes);
    }
}

// While the palettes do not change, every drawing read in place is built
// from its preparation ahead (the dense art's alone are one a frame).
TEST(SwfPreparedAhead, WithoutPaletteChangesEveryDrawingIsPreparedAhead)
{
    const Outcome reference = ExportOn(0, false);
    const Outcome run = ExportOn(3, false);
    EXPECT_GT(run.preparedAhead, int(kFrames));
    EXPECT_TRUE(run.bytes == reference.bytes);
    EXPECT_EQ(run.sizes, reference.sizes);
    EXPECT_EQ(run.palettes, reference.palettes);
}

// A palette change between a drawing's preparation ahead and its first use
// (here a fill colour turned into a gradient, whose default placement the
// merge reads) makes it prepared again where it is met.
TEST(SwfPreparedAhead, APaletteChangeAfterThePreparationIsSeen)
{
    QByteArray bytes[2];
    for (const int threads : {0, 2}) {
        QTemporaryDir folder;
        flaMovie movie;
        movie.SetFrameSize(int(kW), int(kH));
        movie.CreateFrames(2);
        CM_PaletteList palettes;
        CM_Palette* palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        auto* fill = new CM_Color(style, UT_String("Fill"), CM_Color::Solid, 4101, true);
        fill->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(200, 10, 20, 255)));
        palette->AddColor(fill);
        auto* ink = new CM_Color(style, UT_String("Ink"), CM_Color::Solid, 4102, true);
        ink->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(0, 0, 90, 255)));
        palette->AddColor(ink);
        VS_Matrix exportMatrix;
        exportMatrix.IdentityMatrix();
        exportMatrix.Scale(1.0f / 5000.0f, -1.0f / 5000.0f, 1.0f);
        exportMatrix.Translate(0.5f, 0.5f * float(kH) / float(kW), 0.0f);
        FL_SizeReporter sizes(nullptr);
        FL_ExportBitmap bitmaps(movie, 90, exportMatrix, sizes);
        FL_ExportDrawing::SetPreparingThreads(threads);
        FL_ExportDrawing exporter(movie, bitmaps, palettes, exportMatrix, sizes, AS_DopeSheetId(1));
        FL_ExportDrawing::SetPreparingThreads(-1);

        SceneBuilder s;
        const GR_LineStyle line(GR_LineStyle::ThickLine, CM_ColorId_t(4102), 6.0f, true);
        std::vector<std::pair<GR_VectorDrawingObj*, std::vector<std::pair<unsigned, unsigned>>>> cells;
        for (unsigned cell = 0; cell < 2; ++cell) {
            auto* d = new GR_VectorDrawingObj;
            Square(*d, 100.0 * cell, 0, 800, GR_Color::CreateWith(CM_ColorId_t(4101)), line);
            cells.push_back({d, {{cell, 1}}});
        }
        AS_VectorGraphicLevelObj* level = Cells(s, "level", cells);
        std::vector<FL_ExportDrawing::PlannedDrawing> plan;
        for (unsigned cell = 0; cell < 2; ++cell)
            plan.push_back({FL_ExportDrawing::KeyOf(*level->GetDrawing(cell)), s.Scene().GetDopeSheetId(),
                            level->GetLevelId().GetId(), cell, 1.0f, false, &palettes, AS_DopeSheetId(1)});
        exporter.SetPlan(plan);
        exporter.SetWalkedScene(&s.Scene());
        const flaMatrix identity;
        unsigned depth = 1;
        ASSERT_TRUE(exporter.ExportLevel(*movie.GetFrame(0), depth, 0, &identity, *level, 0, flaColorXForm(), 0, 1.0f,
                                         false));
        fill->ChangeColorType(CM_Color::LinearGradient);
        fill->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(0, 0, 255, 255)));
        palettes.UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::ColorEdited, palette->GetPaletteId()));
        depth = 1;
        ASSERT_TRUE(exporter.ExportLevel(*movie.GetFrame(1), depth, 1, &identity, *level, 0, flaColorXForm(), 0, 1.0f,
                                         false));
        EXPECT_EQ(exporter.GetUsedAheadCount(), threads ? 1 : 0);
        const QString path = folder.filePath("movie.swf");
        ASSERT_TRUE(swfexport::WriteMovie(movie, path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes[threads ? 1 : 0] = file.readAll();
    }
    EXPECT_GT(bytes[0].size(), 100);
    EXPECT_TRUE(bytes[0] == bytes[1]) << bytes[0].size() << " and " << bytes[1].size() << " bytes";
}
