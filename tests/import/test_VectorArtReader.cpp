// The vector-art reader: header checks and their warnings, the PDF hand-off,
// page-to-drawing coordinates, strokes, layers and gradients, skipped
// features, undo, and the look of the fixtures against Ghostscript.
#include "ImportTestSupport.h"

#include "import/plugins/IM_FrameworkImpl.h"
#include "import/plugins/IM_PaletteManagerImpl.h"
#include "import/vectorart/IM_VectorArtReader.h"

#include "canvas/VS_CanvasObj.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_LayerRenderer.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include "support/ImagePSNR.h"
#include "support/OffscreenCanvas.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// VZ_TEST_DATA comes from the build and must be a string literal. The slash at the end lets a
// fixture's name be appended directly.
const std::string kData = std::string(VZ_TEST_DATA) + "/vectorart/";
const char kAi8[] = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%EndSetup\n";
const char kLayer[] = "%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n";
const char kFreeHand[] = "%!PS-Adobe-3.0\n%%Creator: FreeHand\n%%EndSetup\n";

std::string str(const UT_String& s) { return s.ToQString().toStdString(); }

class VectorArtReader : public ::testing::Test, public ImportProject {
protected:
    // Runs before handler, m_tmp and the project base are destroyed, so the project is still whole
    // when the undo state is reset.
    ~VectorArtReader() override { palettes()->ResetUndoRedo(); }

    // Binary mode keeps the line ends as given. A name used again replaces the earlier file, as
    // the loops that write "layers.ai" rely on.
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
        // Declared before reader and so destroyed after it: messages given while the reader is
        // taken down still reach handler.
        UT_MsgHandlerSetter setter(&handler);
        IM_VectorArtReader reader(At(0), files, project.get());
        EXPECT_TRUE(reader.IsReady());
        // The result is the number of files read: two good files and a missing one give 2.
        return reader.Import(true, progress, false);
    }

    // The reader's warnings arrive with an empty title and the list of skipped features with a
    // title, so the title alone separates this list from boxes(). A message belongs to exactly one
    // of the two.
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

    // Looks the cell up afresh on each call, because an import puts new cells in front and so
    // changes which drawing a frame shows. Null means that the frame has no drawing or that its
    // loaded drawing is not a vector drawing.
    GR_VectorDrawingObj* drawingAt(unsigned frame) const
    {
        AS_DopeSheetDrawingObj* cell = walk->GetDrawing(walk->GetCellDrawingId(frame));
        return cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetLoadedDrawingObj()) : nullptr;
    }

    // Collects over several runs. A test that compares messages inside a loop has to clear the
    // records before each run.
    UT_RecordingMessageHandler handler;
    TestTempDir m_tmp;
};

TEST_F(VectorArtReader, HeaderChecksAndTheirWarnings)
{
    // Starts with the two layer lines, so the rows with Illustrator's header add nothing between
    // header and path. Rows that need another body write it out in full.
    const std::string path = std::string(kLayer) + "0 0 m 10 0 l 10 10 l S\n%%PageTrailer\n";
    struct Case {
        const char* name;
        std::string text;
        int read;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"plain.ai", "hello\n%%Creator: Adobe Illustrator(R) 8.0\n", 0,
         {"The file plain.ai is not an Illustrator file: its first line has no %!PS-Adobe."}},
        {"nocreator.ai", "%!PS-Adobe-3.0\n%%Title: x\n%%EndSetup\n" + path, 0,
         {"The file nocreator.ai is not an Illustrator file: it has no %%Creator: line."}},
        {"other.ai", "%!PS-Adobe-3.0\n%%Creator: Some Drawing Program 8.0\n%%EndSetup\n" + path, 0,
         {"The file other.ai is not an Illustrator or Freehand file: its creator is Some Drawing Program 8.0."}},
        {"v9.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 9.0\n%%EndSetup\n" + path, 0,
         {"The file v9.ai was written by Illustrator 9: versions 5 to 8 are read."}},
        {"v4.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator 4.0\n%%EndSetup\n" + path, 0,
         {"The file v4.ai was written by Illustrator 4: versions 5 to 8 are read."}},
        {"noversion.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R)\n%%EndSetup\n" + path, 0,
         {"Could not read Illustrator version for file noversion.ai."}},
        {"v8.ai", std::string(kAi8) + path, 1, {}},
        {"v5.ai", "%!PS-Adobe-2.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%EndSetup\n" + path, 1, {}},
        {"freehand.ai", std::string(kFreeHand) + "0 0 m 10 0 l 10 10 l S\n%%PageTrailer\n", 1, {}},
        {"nosetup.ai", "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n" + path, 0,
         {"The file nosetup.ai has no %%EndSetup line: where its drawing starts cannot be found."}},
        {"nolayer.ai", std::string(kAi8) + "0 0 m 10 0 l S\n%%PageTrailer\n", 0,
         {"The file nolayer.ai has no %AI5_BeginLayer line: where its drawing starts cannot be found."}},
        {"syntax.ai", std::string(kAi8) + kLayer + "0 0 m 10 0 l 0 g S\n%%PageTrailer\n", 0,
         {"The file syntax.ai cannot be read: line 6 has g where it is not expected."}},
        {"trailer.ai", std::string(kFreeHand) + "%%PageTrailer\n", 0,
         {"The file trailer.ai cannot be read: line 4 has %%PageTrailer where it is not expected."}},
        {"cut.ai", std::string(kAi8) + kLayer + "0 0 m 10 0 l S\n", 0,
         {"The file cut.ai ends on line 6 before its drawing is complete."}},
        {"huge.ai", std::string(kFreeHand) + "0 0 m 1000000000 0 l S\n%%PageTrailer\n", 0,
         {"The file huge.ai holds a value out of range on line 4, at l."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.records.clear();
        // Both are taken anew for each row, because the rows that succeed add a step and change
        // what is stored.
        const QByteArray before = StoredAll();
        const size_t steps = Undo().GetUndoCount();
        EXPECT_EQ(run({write(c.name, c.text)}), c.read);
        EXPECT_EQ(warnings(), c.warnings);
        if (c.read == 0) {
            // Nothing read: the palette is gone and no step recorded.
            EXPECT_EQ(Undo().GetUndoCount(), steps);
            EXPECT_EQ(StoredAll(), before);
        } else {
            // One step covers the whole run, the palette and the new cell together, under the
            // reader's own label.
            EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
            EXPECT_EQ(str(Undo().GetUndoLabel()), "Illustrator Import");
        }
    }
    // The last row left its warning in the handler, which would spoil the check for silence.
    handler.records.clear();
    EXPECT_EQ(run({m_tmp.file("missing.ai")}), 0) << "a file that does not open is skipped silently";
    EXPECT_TRUE(handler.records.empty());
}

TEST_F(VectorArtReader, PdfFilesGoToThePlugInThatClaimsThem)
{
    // The first line marks the text as PDF and so sends it past the Illustrator checks. The rest
    // is in the test plug-in's own language.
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
    // The new cell goes in at frame 0 and pushes the old one to frame 1; the old drawing is not
    // replaced.
    EXPECT_NE(walk->GetCellDrawingId(0u), old);
    EXPECT_EQ(walk->GetCellDrawingId(1u), old);
    GR_VectorDrawingObj* drawing = drawingAt(0);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetLayerCount(), 1);
}

TEST_F(VectorArtReader, PagePointsStrokesAndClosingSegments)
{
    // With an empty file list the reader serves as a plain builder, so that paths can be fed to it
    // by hand or by VA_Parse without an import.
    IM_VectorArtReader reader(At(0), {}, project.get());
    reader.ClearPath();
    // The page point (308.5, 394.5) is the origin of the drawing and one page point is 4.8 drawing
    // units, so a step of 1 to the right gives x = 4.8.
    reader.InsertPointIntoPath(308.5, 394.5, true);
    reader.InsertPointIntoPath(309.5, 394.5, true);
    ASSERT_EQ(reader.GetCurrentPath().GetNumPoints(), 2u);
    EXPECT_EQ(reader.GetCurrentPath().GetPoint(0), GR_Point2d(0, 0));
    EXPECT_EQ(reader.GetCurrentPath().GetPoint(1), GR_Point2d(4.800000190734863, 0)) << "points are floats";
    EXPECT_EQ(reader.GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);

    // Does the conversion as the reader does, down to the rounding to float, so the points can be
    // compared for equality. (100, 100) gives about (-1000.8, -1413.6).
    auto scaled = [](double x, double y) { return GR_Point2d(float((x - 308.5) * 4.8), float((y - 394.5) * 4.8)); };
    struct Case {
        const char* ending;
        GR_LineStyle::LineType type;
        bool filled;
    };
    // f fills without a line, S draws a line without a fill, and b does both. The path is the same
    // open one in the three rounds, so differences come from the operator alone.
    for (const Case& c : std::vector<Case>{{"f", GR_LineStyle::NoLine, true},
                                           {"S", GR_LineStyle::ThickLine, false},
                                           {"b", GR_LineStyle::ThickLine, true}}) {
        SCOPED_TRACE(c.ending);
        // Drops the curves of the round before; without it the check for exactly one curve would
        // fail from the second round on.
        reader.cleanUp();
        const std::string body = std::string("0 0 0 1 k 2 w\n100 100 m 200 100 l 200 200 l ") + c.ending +
                                 "\n%%PageTrailer\n";
        // fmemopen takes a pointer to non-const memory, hence the cast; the stream is opened for
        // reading, so body is not written. body must live until the fclose.
        std::FILE* in = fmemopen(const_cast<char*>(body.data()), body.size(), "rb");
        ASSERT_EQ(VA_Parse(in, '\n', reader), 0);
        std::fclose(in);
        ASSERT_EQ(reader.GetCurves().size(), 1u);
        // first holds the drawn stroke, second the segment that closes an open path, which is null
        // when the path ends where it began.
        const auto& curve = reader.GetCurves().front();
        const GR_StrokeData& stroke = *curve.first.stroke;
        ASSERT_EQ(stroke.GetNumPoints(), 3u);
        EXPECT_EQ(stroke.GetPoint(0), scaled(100, 100));
        EXPECT_EQ(stroke.GetPoint(2), scaled(200, 200));
        EXPECT_EQ(stroke.GetLineStyle().GetLineType(), c.type);
        // The 2 of "2 w" times 4.5. The thickness is kept even after f, where the line type alone
        // makes the outline invisible.
        EXPECT_EQ(stroke.GetLineStyle().GetRawThickness(), 9.0f);
        // A fill is held on side 0 and side 1 stays empty. After S both sides are empty, as the
        // colour set with k belongs to fills.
        EXPECT_EQ(bool(stroke.GetColor(0)), c.filled);
        EXPECT_FALSE(stroke.GetColor(1));
        // The invisible segment back to the start closes the fill.
        ASSERT_TRUE(curve.second);
        EXPECT_EQ(curve.second->GetNumPoints(), 2u);
        EXPECT_EQ(curve.second->GetPoint(0), scaled(200, 200));
        EXPECT_EQ(curve.second->GetPoint(1), scaled(100, 100));
        EXPECT_EQ(curve.second->GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
        // The pointers are compared: both strokes share one colour object, or both have none after
        // S.
        EXPECT_EQ(curve.second->GetColor(0).get(), stroke.GetColor(0).get());
    }
    // A closed path needs no closing segment.
    reader.cleanUp();
    // The last point repeats the first, (0, 0), so there is no gap left to close.
    const std::string closed = "0 0 m 10 0 l 10 10 l 0 0 l f\n%%PageTrailer\n";
    std::FILE* in = fmemopen(const_cast<char*>(closed.data()), closed.size(), "rb");
    ASSERT_EQ(VA_Parse(in, '\n', reader), 0);
    std::fclose(in);
    ASSERT_EQ(reader.GetCurves().size(), 1u);
    EXPECT_FALSE(reader.GetCurves().front().second);
}

TEST_F(VectorArtReader, OneLayerAPathCompoundPathsShareOne)
{
    // A triangle with a base and a height of 40 and its lower left corner at (x, y): (100, 100)
    // gives "100 100 m 140 100 l 120 140 l f".
    auto triangle = [](int x, int y) {
        return std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 40) + " " + std::to_string(y) +
               " l " + std::to_string(x + 20) + " " + std::to_string(y + 40) + " l f\n";
    };
    // Two closed squares, the inner one wound against the outer one. Both belong to the same shape
    // when they stand between *u and *U.
    const std::string square = "300 300 m 400 300 l 400 400 l 300 400 l 300 300 l f\n"
                               "330 330 m 330 370 l 370 370 l 370 330 l 330 330 l f\n";
    struct Case {
        const char* name;
        std::string body;
        int layers;
    };
    // A path by itself counts as one layer and a *u ... *U pair as one, whatever number of paths
    // it holds: triangle, pair, triangle makes 3. The path ended by n is not painted and adds
    // nothing.
    const std::vector<Case> cases = {
        {"three paths", triangle(100, 100) + triangle(200, 100) + triangle(100, 200), 3},
        {"path, compound, path", triangle(100, 100) + "*u\n" + square + "*U\n" + triangle(500, 500), 3},
        {"two compound paths", "*u\n" + triangle(100, 100) + triangle(150, 100) + "*U\n*u\n" + square + "*U\n", 2},
        {"dropped paths make none", "0 0 m 10 10 l n\n" + triangle(100, 100), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written again for each row and the result goes into a new cell at frame 0,
        // so drawingAt(0) shows the drawing of this row.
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
    // The files land in cells in the order given, the first at frame 0 and the second at frame 1.
    ASSERT_EQ(run({kData + "fh_compound.ai", kData + "ai8_shapes.ai"}), 2);
    EXPECT_TRUE(warnings().empty());
    // A single box for the run, although the scanner reports a feature at each place it meets it.
    // The names are expected once, each followed by a carriage return.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error|Illustrator- Raster Objects\r- Swatch\r- Text\r"});
    EXPECT_NE(drawingAt(0), nullptr);
    EXPECT_NE(drawingAt(1), nullptr);
}

TEST_F(VectorArtReader, GradientDefinitions)
{
    // A Bd line holds the name, the kind and the number of stops. A stop line ends in its colour
    // style, a middle value of 50 and its position in percent: style 0 has one grey before it,
    // style 1 four CMYK values, and style 2 CMYK and then RGB. (Rgb) announces 3 stops but holds 2
    // before its end, and (Bad) uses style 7.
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
    // The definitions are read from the opened file, so this must succeed before
    // ExtractGradientInfo is called.
    ASSERT_TRUE(reader.OpenFile(PL_FileSpec(UT_String(path.c_str()))));
    IM_ColorPalette* palette = reader.GetPalette();

    ASSERT_TRUE(reader.ExtractGradientInfo(UT_String("(Black)")));
    // The map is keyed by the name with its parentheses, as the scanner delivers it.
    const IM_GradientContainer* black = palette->GetContainerFromMap(UT_String("(Black)"));
    ASSERT_EQ(black->stops.size(), 2u);
    // The kind is the file's number plus one: 0 in (Black) becomes 1, and 1 in (Ten) becomes 2.
    EXPECT_EQ(black->kind, 1);
    EXPECT_EQ(black->stops.front().m_position, 0.0);
    EXPECT_EQ(black->stops.front().m_color, CM_Rgba(255, 255, 255, 255));
    // Positions go from percent to the range 0 to 1, so the stop at 100 sits at 1.0.
    EXPECT_EQ(black->stops.back().m_position, 1.0);
    EXPECT_EQ(black->stops.back().m_color, CM_Rgba(0, 0, 0, 255));

    ASSERT_TRUE(reader.ExtractGradientInfo(UT_String("(Ten)")));
    const IM_GradientContainer* ten = palette->GetContainerFromMap(UT_String("(Ten)"));
    EXPECT_EQ(ten->kind, 2);
    // The definition has ten stops and the first eight are kept, so the last one is at 70 percent,
    // with grey 0.7.
    ASSERT_EQ(ten->stops.size(), 8u);
    EXPECT_EQ(ten->stops.back().m_position, 0.7);
    // The black part is (1 - 0.7) * 255 = 76.5, cut to 76, and 255 - 76 gives 179 for red, green
    // and blue.
    EXPECT_EQ(ten->stops.back().m_color, CM_Rgba(179, 179, 179, 255)) << "grey 0.7 is the CMYK (0, 0, 0, 76)";

    // The definition's end ends its stops: the stop after it is not taken.
    ASSERT_TRUE(reader.ExtractGradientInfo(UT_String("(Rgb)")));
    const IM_GradientContainer* rgb = palette->GetContainerFromMap(UT_String("(Rgb)"));
    ASSERT_EQ(rgb->stops.size(), 2u);
    EXPECT_EQ(rgb->stops.back().m_color, CM_Rgba(0, 0, 255, 255));

    EXPECT_FALSE(reader.ExtractGradientInfo(UT_String("(Bad)"))) << "an unknown stop style";
    EXPECT_FALSE(reader.ExtractGradientInfo(UT_String("(Missing)")));
    // Names must match whole: the beginning of "(Black)" does not find it.
    EXPECT_FALSE(reader.ExtractGradientInfo(UT_String("(Blac")));
    // (Black), (Ten) and (Rgb). The three failed look-ups leave no half-filled entry behind.
    EXPECT_EQ(palette->GetGradientCount(), 3u);

    // An instance: the fill becomes a new gradient colour of the palette,
    // placed from the instance; an unknown name leaves the fill alone.
    reader.ProcessGradient("(Black)", 100, 200, 90, 50, GR_Vector2d(1, 0), GR_Vector2d(0, 1), GR_Point2d(0, 0));
    const UT_SharedPtr<GR_Color> fill = reader.GetFillColor();
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->IsMatrixInitialized());
    // The matrix takes the unit gradient to drawing units: (0, 0) is the start, at about (-1000.8,
    // -933.6), and (1, 0) the end, at about (-1000.8, -693.6).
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
    // The triangles are 2 wide and 2 high on a grid of 3 by 7, with 200 in a row and 100 rows, so
    // they do not touch and cannot be cut or joined by a neighbour.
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
    // One layer for each path, so a path lost on the way would show in the count.
    EXPECT_EQ(drawing->GetLayerCount(), 20000);
}

TEST_F(VectorArtReader, OneUndoStepPerRunGivesBackTheStoredBytes)
{
    UndoRoundTrip trip(*project, Counters());
    // The round trip compares what this function returns, so it has to cover the whole stored
    // project and not just the cells.
    trip.SetStore([this] {
        const QByteArray bytes = StoredAll();
        return UndoRoundTrip::Bytes(bytes.begin(), bytes.end());
    });
    // Run performs the import and keeps the stored bytes from before and after it. The checks
    // below need the import to be in place once Run has returned.
    const UndoRoundTrip::Result r = trip.Run([this] {
        // The third file does not exist; it is passed over without lowering the count of the other
        // two.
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
    // Five plain colours and two gradient instances make the 7. Both files feed the same palette.
    EXPECT_EQ(palette->Size(), 7u) << "five plain colours of the shapes, a gradient colour for each gradient instance";
}

// ---- files from the converters packaged for this system ----

// Runs a program to its end; its standard error when it fails.
bool runTool(const QString& program, const QStringList& arguments, std::string* error)
{
    // error is written on failure alone and must not be null. The exit status is tested before the
    // code, because the code of a program that crashed means nothing.
    QProcess tool;
    tool.start(program, arguments);
    if (!vztest::WaitForFinished(tool, 120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = program.toStdString() + ": " + tool.errorString().toStdString() + " " +
                 tool.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty string, so callers check the text before they use
// it.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line (from 1) of the first line of text holding what.
int lineOf(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    return at == std::string::npos ? 0 : 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// Changes the first occurrence only, in a copy of the text. If from is missing, the test is marked
// as failed here, since the unchanged file would test nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ConvertedVectorArt : public VectorArtReader {
protected:
    // Three filled shapes (red, blue, green) and the green one's black
    // outline, drawn by cairo into an EPS and converted by pstoedit.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing converter is
        // reported here and not as a wrong import.
        const std::string svg = m_tmp.file("shapes.svg");
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' viewBox='0 0 200 200'>"
                              "<rect x='20' y='20' width='60' height='50' fill='#ff0000'/>"
                              "<circle cx='140' cy='60' r='30' fill='#0000ff'/>"
                              "<path d='M20 150 L180 150 L100 190 Z' fill='#00ff00' stroke='#000000' "
                              "stroke-width='3'/></svg>\n";
        const QString eps = QString::fromStdString(m_tmp.file("shapes.eps"));
        std::string error;
        ASSERT_TRUE(runTool("rsvg-convert", {"-f", "eps", "-o", eps, QString::fromStdString(svg)}, &error)) << error;
        // Makes sure that the EPS came from cairo, as the expected layers and colours depend on
        // how the shapes were written.
        ASSERT_TRUE(readAll(eps.toStdString()).find("%%Creator: cairo") != std::string::npos);
        for (const char* format : {"ps2ai", "plot-ai"}) {
            const std::string out = m_tmp.file(std::string(format) + ".ai");
            ASSERT_TRUE(runTool("pstoedit", {"-q", "-f", format, eps, QString::fromStdString(out)}, &error)) << error;
            // Held as text under the format's name, so that the tests can damage copies of it
            // without running the converters again.
            converted[format] = readAll(out);
            ASSERT_FALSE(converted[format].empty()) << format;
        }
    }

    // Per layer from the bottom: the fill colour of its first stroke as
    // "#rrggbb" ("-" for none), "+line #rrggbb" when it draws a line.
    std::vector<std::string> layers(GR_VectorDrawingObj* drawing)
    {
        // Without the palette the colours are named "?", so a comparison fails with a readable
        // text and no null pointer is followed.
        CM_Palette* palette = paletteList()->GetPaletteByName(UT_String("Illustrator"));
        auto name = [palette](const CM_ColorId_t& id) {
            auto* colour = palette ? dynamic_cast<CM_Color*>(palette->GetColor(id)) : nullptr;
            if (!colour)
                return std::string("?");
            const CM_Rgba v = colour->GetColor(palette->GetCurrentStyleId());
            // '#', six hex digits and the closing zero fill the eight characters exactly.
            char text[8];
            std::snprintf(text, sizeof text, "#%02x%02x%02x", v.r, v.g, v.b);
            return std::string(text);
        };
        std::vector<std::string> out;
        for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
            const GR_Layer* layer = n->GetLayer();
            if (layer->GetStrokeCount() == 0) {
                out.push_back("empty");
                continue;
            }
            // The fill may sit on either side of any of the layer's strokes.
            std::set<std::string> fills, lines;
            // Sets are used because the import cuts strokes into pieces: the same colour found on
            // several pieces or sides counts once, and the order of the pieces does not matter.
            for (const GR_VectorStroke* stroke : layer->GetStrokes()) {
                for (int side : {0, 1})
                    if (stroke->GetColor(side))
                        fills.insert(name(stroke->GetColor(side)->GetColorID()));
                // A stroke may carry a line colour and still draw nothing, if its type is NoLine
                // or its thickness is 0. Such lines are left out.
                if (stroke->GetLineStyle().GetLineType() != GR_LineStyle::NoLine &&
                    stroke->GetLineStyle().GetRawThickness() > 0)
                    lines.insert(name(stroke->GetLineStyle().GetColorID()));
            }
            std::string text;
            for (const std::string& f : fills)
                text += (text.empty() ? "" : " ") + f;
            if (text.empty())
                text = "-";
            for (const std::string& l : lines)
                text += " +line " + l;
            out.push_back(text);
        }
        return out;
    }

    std::map<std::string, std::string> converted;
};

TEST_F(ConvertedVectorArt, FilesFromPstoeditImportWithTheirShapesAndColours)
{
    // The green shape gives two layers, its fill and above that its outline, which has no fill of
    // its own. That makes four layers and four colours.
    const std::vector<std::string> shapes = {"#ff0000", "#0000ff", "#00ff00", "- +line #000000"};
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> layers;
        size_t colours;
    };
    const std::string plot = converted["plot-ai"];
    const std::vector<Case> cases = {
        // ps2ai writes no layers and a clipping path first: the clip is no shape.
        {"ps2ai.ai", converted["ps2ai"], shapes, 4},
        {"plot-ai.ai", plot, shapes, 4},
        // The same body under Illustrator's own name: its dash operators
        // ("[] 0.0000 d") are read as the numbers they are.
        {"plot-ai-as-illustrator.ai",
         replaced(plot, "%%Creator: GNU libplot drawing library 4.4", "%%Creator: Adobe Illustrator(R) 8.0"), shapes, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler keeps the messages of the row before, which would count against this one.
        handler.records.clear();
        const size_t steps = Undo().GetUndoCount();
        const int read = run({write(c.name, c.text)});
        EXPECT_EQ(warnings(), std::vector<std::string>{});
        EXPECT_EQ(read, 1);
        // Goes on to the next row, since without a new cell the checks below would look at an
        // older drawing. The count has already been reported as wrong.
        if (read != 1)
            continue;
        EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
        GR_VectorDrawingObj* drawing = drawingAt(0);
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(layers(drawing), c.layers);
        CM_Palette* palette = paletteList()->GetPaletteByName(UT_String("Illustrator"));
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->Size(), c.colours);
        // Undone, the import takes its palette along: the next file starts afresh.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(paletteList()->GetPaletteByName(UT_String("Illustrator")), nullptr);
    }
}

TEST_F(ConvertedVectorArt, DamagedFilesAreRefusedWithTheCheckOrLineThatStoppedThem)
{
    const std::string plot = converted["plot-ai"];
    const std::string ps2ai = converted["ps2ai"];
    // The fill of the red shape: no cyan, full magenta and yellow, no black. The line end is part
    // of the text, so the replacements must bring their own to keep the later line numbers.
    const std::string colour = "0.0000 1.0000 1.0000 0.0000 k\n";
    // Ends the file just before a coordinate, in the middle of a path. The text must occur in the
    // file: with npos the whole file would be kept.
    const std::string half = plot.substr(0, plot.find("127.5000 92.5742"));
    const std::string l = std::to_string(lineOf(plot, colour));
    struct Case {
        const char* name;
        std::string text;
        std::string warning;
    };
    // Expected line numbers are worked out from the converted text, as its length depends on the
    // converter. In cut.ai the last character is left out of the count, so that a line end there
    // does not add a line. In token.ai k finds three numbers where it needs four, and the parser
    // stops at k itself. ps2ai-cut.ai is cut after the line end before "*u", and lineOf names the
    // line which that line end closes.
    const std::vector<Case> cases = {
        {"cut.ai", half,
         "The file cut.ai ends on line " + std::to_string(1 + std::count(half.begin(), half.end() - 1, '\n')) +
             " before its drawing is complete."},
        {"token.ai", replaced(plot, colour, "0.0000 1.0000 1.0000 k\n"),
         "The file token.ai cannot be read: line " + l + " has k where it is not expected."},
        {"radix.ai", replaced(plot, colour, "0.0000 1.0000 1.0000 16#1G k\n"),
         "The file radix.ai cannot be read: line " + l + " has 16#1G where it is not expected."},
        {"range.ai", replaced(plot, "60.0000 97.5000 L", "6e9 97.5000 L"),
         "The file range.ai holds a value out of range on line " + std::to_string(lineOf(plot, "60.0000 97.5000 L")) +
             ", at L."},
        {"ps2ai-cut.ai", ps2ai.substr(0, ps2ai.find("\n*u\n") + 1),
         "The file ps2ai-cut.ai ends on line " + std::to_string(lineOf(ps2ai, "\n*u\n")) + " before its drawing is complete."},
        {"signature.ai", replaced(plot, "%!PS-Adobe-3.0", "%!PS"),
         "The file signature.ai is not an Illustrator file: its first line has no %!PS-Adobe."},
        {"nocreator.ai", replaced(plot, "%%Creator:", "%%Maker:"),
         "The file nocreator.ai is not an Illustrator file: it has no %%Creator: line."},
        {"creator.ai", replaced(plot, "GNU libplot drawing library 4.4", "Some Drawing Program 1.0"),
         "The file creator.ai is not an Illustrator or Freehand file: its creator is Some Drawing Program 1.0."},
        {"version.ai", replaced(plot, "GNU libplot drawing library 4.4", "Adobe Illustrator(R) 9.0"),
         "The file version.ai was written by Illustrator 9: versions 5 to 8 are read."},
        {"nolayer.ai", replaced(plot, "%AI5_BeginLayer", "%AI5_Layer"),
         "The file nolayer.ai has no %AI5_BeginLayer line: where its drawing starts cannot be found."},
        {"nosetup.ai", replaced(ps2ai, "%%EndSetup", "%%Setup"),
         "The file nosetup.ai has no %%EndSetup line: where its drawing starts cannot be found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.records.clear();
        const QByteArray before = StoredAll();
        const size_t steps = Undo().GetUndoCount();
        EXPECT_EQ(run({write(c.name, c.text)}), 0);
        // Exactly one warning: the check that refuses the file also ends the work on it.
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
        EXPECT_EQ(Undo().GetUndoCount(), steps);
        EXPECT_EQ(StoredAll(), before) << "a refused file leaves the project as it was";
    }
}

// ---- the look: our renderer against Ghostscript ----

constexpr int kPageW = 616, kPageH = 788, kDpi = 54;
// 616 * 54 / 72 = 462 and 788 * 54 / 72 = 591. Both divide without a remainder, so the canvas and
// Ghostscript's picture get the same size.
constexpr int kW = kPageW * kDpi / 72, kH = kPageH * kDpi / 72;

QImage ghostscript(const std::string& file, const std::string& out)
{
    // The fixed page size keeps the file from choosing its own, which would shift the picture
    // against the renderer's. Four alpha bits smooth the edges, so that they can be compared with
    // smoothed ones.
    QProcess gs;
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
              QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(kDpi),
              QStringLiteral("-dDEVICEWIDTHPOINTS=%1").arg(kPageW), QStringLiteral("-dDEVICEHEIGHTPOINTS=%1").arg(kPageH),
              QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dGraphicsAlphaBits=4"),
              QStringLiteral("-sOutputFile=") + QString::fromStdString(out), QString::fromStdString(file)});
    // Failure is reported as a null image, which the caller tests. A picture that does not load
    // ends up null as well.
    if (!vztest::WaitForFinished(gs, 60000) || gs.exitCode() != 0)
        return QImage();
    return QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
}

// Takes the project and helpers from the reader's fixture and a fixture file's name as the
// parameter.
class VectorArtLook : public VectorArtReader, public ::testing::WithParamInterface<const char*> {};

TEST_P(VectorArtLook, TheDrawingLooksAsGhostscriptDrawsTheFile)
{
    const std::string file = kData + GetParam();
    const QImage expected = ghostscript(file, m_tmp.file("gs.png"));
    ASSERT_FALSE(expected.isNull()) << "Ghostscript could not draw " << file;
    // Checked ahead of the import, because the two pictures are compared pixel by pixel.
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
    // The page's left edge is -308.5 * 4.8 = -1480.8 in drawing units. Scaled by 2 / (4.8 * 616)
    // and moved by 2 * 308.5 / 616 - 1 it lands at -1, and the right edge lands at 1. The y scale
    // is positive, as y grows upward on the page.
    projection.Scale(float(2.0 / (4.8 * kPageW)), float(2.0 / (4.8 * kPageH)), 1);
    projection.Translate(float(2.0 * 308.5 / kPageW - 1.0), float(2.0 * 394.5 / kPageH - 1.0), 0);
    ops.SetProjectionMatrix(projection);
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    GR_LayerRenderer renderer;
    ASSERT_TRUE(surface.canvas()->BeginDraw(true, true, false));
    // From the bottom layer up, so that later shapes cover earlier ones as they do in the file.
    for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        renderer.Draw(ops, n->GetLayer());
    surface.canvas()->EndDraw(false);
    // Brought to the format of Ghostscript's picture, so that the comparison sees the same pixel
    // layout on both sides.
    const QImage drawn = surface.Image().convertToFormat(QImage::Format_RGB32);
    // Drawing made canvas objects under each layer's id. They are released while the canvas is
    // still attached, and before it is detached and destroyed.
    for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        VS_CanvasObjManager::Instance().DestroyAllCanvasObj(
            VS_CanvasObjIdFriend::CreateCanvasObjId(n->GetLayer()->GetCanvasObjId()));
    CGraphicOpsRend::Of(ops)->SetVisualCanvas(nullptr);

    const double psnr = PSNR(drawn, expected);
    // Printed on success too, so the log shows how far a fixture stays above the limit of 25.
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
                             // Test names in GoogleTest may hold letters, digits and underscores,
                             // so the dot has to go: "ai8_shapes.ai" becomes "ai8_shapes". Two
                             // fixtures must therefore differ before their first dot.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
