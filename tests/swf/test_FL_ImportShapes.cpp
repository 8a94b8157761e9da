// Shapes of imported movies as vector drawings: layers per sub-geometry,
// strokes per edge path with their fills and lines, which characters a movie
// shows at all, and the look of the drawings against the SVG rendering of the
// same movie.
#include "SwfImportTestSupport.h"
#include "SwfDriverTestSupport.h"

#include "motion/AS_CameraLevelObj.h"
#include "swf/flaSprite.h"
#include "swf/import/FL_FlashImportCharacter.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_Color.h"

#include <vector>

using namespace swfimport;

namespace {

// The cast gives null for a drawing of any other kind, so each caller asserts on the result before
// using it. The returned pointer owns the drawing.
std::unique_ptr<GR_VectorDrawingObj> Made(const flaGeometry& shape, FL_FlashImportPalette& palette,
                                          const VS_Matrix& matrix)
{
    return std::unique_ptr<GR_VectorDrawingObj>(
        dynamic_cast<GR_VectorDrawingObj*>(FL_FlashImportCharacter::CreateDrawing(shape, palette, matrix)));
}

// GetAllDataStrokes fills a vector of raw pointers, and each of them is wrapped here so that it is
// deleted with the result. The order is kept, because SubGeometriesBecomeLayers reads the front
// and the back stroke.
std::vector<std::unique_ptr<GR_StrokeData>> Strokes(const GR_VectorDrawingObj& drawing)
{
    std::vector<GR_StrokeData*> raw;
    drawing.GetAllDataStrokes(raw);
    std::vector<std::unique_ptr<GR_StrokeData>> out;
    for (GR_StrokeData* s : raw)
        out.emplace_back(s);
    return out;
}

} // namespace

// One edge path of each kind, in a 500-pixel movie imported at scale 5000.
TEST(FlashImportShapes, EdgePathsBecomeStrokes)
{
    flaMovie movie;
    // The width enters the line case below: 40 twips over 500 × 20 twips is 0.004 of the frame
    // width. At scale 5000 that is 20 units, and the expected thickness of 10 is half of it.
    movie.SetFrameSize(500, 400);
    const VS_Matrix matrix = ImportMatrix();
    flaRGBA red, black;
    red.red = 255;

    const struct {
        const char* what;
        int straight;
        std::vector<flaPoint> points;
        bool fill0, fill1;
        int line; // 0 none, 1 a 40-twip line, 2 a hairline, 3 a line of an unknown kind
        // Points on the curve, control points left out. The seven curved points are read in
        // threes, (0, 1, 2) and (3, 4, 5), where point 3 repeats point 2, so two segments have 3
        // points on the curve. On a straight path each point counts, the repeated closing one too,
        // which gives 4.
        unsigned onCurve;
        unsigned degree;
        GR_LineStyle::LineType lineType;
        // The expected raw thickness is 1 both for a hairline and where there is no line, so the
        // line type has to be checked beside it to tell the two apart.
        float thickness;
    } cases[] = {
        // A closed lens of two curves; the seventh point is left over.
        {"seven curved points: two quadratic segments", 0,
         {{0.1f, 0.1f}, {0.2f, 0.0f}, {0.3f, 0.1f}, {0.3f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.1f}, {0.5f, 0.5f}},
         false, true, 0, 3, 2, GR_LineStyle::NoLine, 1.0f},
        {"a closed straight path of four points", 1, {{0.1f, 0.1f}, {0.2f, 0.3f}, {0.3f, 0.1f}, {0.1f, 0.1f}},
         true, false, 0, 4, 1, GR_LineStyle::NoLine, 1.0f},
        {"a 40-twip line: thickness 10", 1, {{0.1f, 0.1f}, {0.3f, 0.2f}}, false, false, 1, 2, 1,
         GR_LineStyle::ThickLine, 10.0f},
        {"a hairline", 0, {{0.1f, 0.1f}, {0.2f, 0.0f}, {0.3f, 0.1f}}, false, false, 2, 2, 2, GR_LineStyle::Hairline,
         1.0f},
        {"a line without a palette colour is no line", 1, {{0.1f, 0.1f}, {0.3f, 0.2f}}, false, false, 3, 2, 1,
         GR_LineStyle::NoLine, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        flaGeometry shape(1);
        flaSubGeometry* part = shape.AddChildGeometry();
        flaColor* fill = part->CreateSolidColour(red, 0);
        // Kinds 2 and 3 both start as a line of width 0. The third is turned into something else
        // just below, so the kind is all that separates its line colour from the hairline's.
        flaColor* line = c.line == 1 ? part->CreateLineColour(40.0f / (500 * 20), black, 0)
                         : c.line >= 2 ? part->CreateLineColour(0.0f, black, 0)
                                       : nullptr;
        if (c.line == 3)
            line->kind = static_cast<flaColor::ColorType>(7);
        // The pointer is read again further down for the expected start point, so the shape it is
        // added to has to stay alive until the end of the case.
        auto* stroke = new flaStroke;
        for (const flaPoint& p : c.points)
            stroke->AddPoint(p.x, p.y);
        // A null pointer stands for a missing style. The first fill is expected back as the
        // stroke's colour 0 and the second as its colour 1, so mixing up the two sides would fail
        // the cases that fill one side alone.
        part->AddStroke(stroke, new flaStyle(c.straight, c.fill0 ? fill : nullptr, c.fill1 ? fill : nullptr, line));

        // A new list and palette for each case, so that no colour made for an earlier case can be
        // found by a later one.
        CM_PaletteList list;
        FL_FlashImportPalette palette(movie, list, UT_String("Movie"), 0);
        const auto drawing = Made(shape, palette, matrix);
        ASSERT_NE(drawing, nullptr);
        const auto strokes = Strokes(*drawing);
        // One edge path gives one stroke, however many segments it has: the lens has two curves
        // and is still a single stroke.
        ASSERT_EQ(strokes.size(), 1u);
        const GR_StrokeData& s = *strokes[0];
        EXPECT_EQ(s.GetPath().GetNumPointsOnCurve(), c.onCurve);
        EXPECT_EQ(s.GetPath().GetDegree(0), c.degree);
        // A tolerance is enough here, since the exact bits of the conversion have tests of their
        // own. What counts is that the path starts at its first point and went through the same
        // matrix.
        const GR_Point2d first = s.GetPath().GetPoint(0), expected = ConvertPoint(stroke->front(), matrix);
        EXPECT_NEAR(first.x, expected.x, 1e-3);
        EXPECT_NEAR(first.y, expected.y, 1e-3);
        EXPECT_EQ(bool(s.GetColor(0)), c.fill0) << "a missing style leaves its side uncoloured";
        EXPECT_EQ(bool(s.GetColor(1)), c.fill1);
        EXPECT_EQ(s.GetLineStyle().GetLineType(), c.lineType);
        EXPECT_FLOAT_EQ(s.GetLineStyle().GetRawThickness(), c.thickness);
        // Id 0 means no colour. The 40-twip line and the hairline must carry a palette colour,
        // while the absent line and the one of unknown kind must both end with id 0.
        EXPECT_EQ(s.GetLineStyle().GetColorID() != CM_ColorId_t(0), c.line == 1 || c.line == 2);
    }
}

// DefineShape 1 to 3: one layer of type 100 per sub-geometry, in order; the
// drawing is marked as imported, and one whose fills disagree across its
// edges has been through the edit facade's self-merge.
TEST(FlashImportShapes, SubGeometriesBecomeLayers)
{
    QTemporaryDir folder;
    const char* description = R"({"width": 500, "height": 400, "shapes": [%1]})";
    // A template filled by chained arg calls, each of which replaces the lowest marker left: first
    // the id, then the version, then the further records. The first path returns to its start, as
    // its steps add up to 0 in x (1000 - 500 - 500) and in y (1000 + 500 - 500 - 1000).
    const char* shape = R"({"id": %1, "version": %2, "bounds": [0, 5000, 0, 5000],
      "fills": [{"type": "solid", "rgba": [255, 0, 0]}, {"type": "solid", "rgba": [0, 0, 255]}],
      "lines": [{"width": 40, "rgba": [0, 0, 0]}],
      "records": [{"move": [500, 500], "fill1": 1, "line": 1}, {"edge": [1000, 0]}, {"edge": [0, 1000]},
                  {"curve": [-500, 500, -500, -500]}, {"edge": [0, -1000]} %3]})";
    // New fill and line styles in the middle of a shape begin a second sub-geometry. The file
    // format has such style changes from DefineShape2 on, so shape 1, of version 1, goes without
    // this part.
    const char* second = R"(, {"move": [3000, 3000], "fill1": 1, "line": 1,
        "newFills": [{"type": "solid", "rgba": [0, 200, 0]}], "newLines": [{"width": 0, "rgba": [0, 0, 0]}]},
        {"edge": [1000, 0]}, {"edge": [0, 1000]}, {"edge": [-1000, -1000]})";
    // A square whose edges give its inside two different fills.
    const char* mixed = R"({"id": 4, "version": 3, "bounds": [0, 5000, 0, 5000],
      "fills": [{"type": "solid", "rgba": [255, 0, 0]}, {"type": "solid", "rgba": [0, 0, 255]}],
      "records": [{"move": [500, 500], "fill1": 1}, {"edge": [1000, 0]}, {"edge": [0, 1000]},
                  {"fill1": 2}, {"edge": [-1000, 0]}, {"edge": [0, -1000]}]})";
    const QString shapes = QString(shape).arg(1).arg(1).arg("") + "," + QString(shape).arg(2).arg(2).arg(second) + "," +
                           QString(shape).arg(3).arg(3).arg(second) + "," + mixed;
    const std::unique_ptr<flaMovie> movie = ReadMovie(WriteFixture(folder, "layers", QString(description).arg(shapes).toUtf8()));
    const VS_Matrix matrix = ImportMatrix();

    const struct {
        int id;
        int layers;
        // False where the edges around one area disagree on its fill. In shape 4 two sides of the
        // square name red and the other two blue.
        bool coherent;
    } cases[] = {
        {1, 1, true},
        {2, 2, true},
        {3, 2, true},
        {4, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const flaGeometry* s = Shape(*movie, c.id);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(int(s->GetSubGeometries().size()), c.layers);
        // The list and palette are made anew for each shape, while the movie is shared, so the
        // cases do not depend on their order.
        CM_PaletteList list;
        FL_FlashImportPalette palette(*movie, list, UT_String("Movie"), 0);
        const auto drawing = Made(*s, palette, matrix);
        ASSERT_NE(drawing, nullptr);
        ASSERT_EQ(drawing->GetLayerCount(), c.layers);
        for (int k = 0; k < c.layers; ++k) {
            const GR_Layer* layer = drawing->GetLayerAt(unsigned(k));
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(int(layer->GetType()), 100);
            // The stroke count is compared with the movie's for coherent shapes alone. Shape 4 has
            // been through a merge, which may divide or join strokes, so its count is not held to
            // the movie's.
            if (c.coherent) {
                EXPECT_EQ(layer->GetStrokes().size(), s->GetSubGeometries()[size_t(k)]->GetStrokes().size());
            }
        }
        if (c.layers == 2) {
            const auto strokes = Strokes(*drawing);
            // Straight, curved and straight runs of the first path, then the triangle.
            ASSERT_EQ(strokes.size(), 4u);
            // The order of the sub-geometries shows in the lines: the first uses the width of 40
            // and the second the new line style of width 0, so a swap of the layers would exchange
            // these two types.
            EXPECT_EQ(strokes.back()->GetLineStyle().GetLineType(), GR_LineStyle::Hairline);
            EXPECT_EQ(strokes.front()->GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
        }
        EXPECT_EQ(drawing->GetSelfMergeMode(), c.coherent ? GR_VectorDrawingObj::ImportMerge : GR_VectorDrawingObj::NoMerge);
    }
}

// Shapes placed in some frame, directly or inside a sprite, are imported;
// defined but never shown ones and sprites are not. A shape's drawing is
// found again by the character.
TEST(FlashImportShapes, ImportableCharactersAndTheirDrawings)
{
    flaMovie movie;
    movie.SetFrameSize(400, 300);
    auto* placed = new flaGeometry(1);
    auto* inSprite = new flaGeometry(2);
    auto* unused = new flaGeometry(3);
    auto* sprite = new flaSprite(4, &movie);
    for (flaCharacter* c : std::initializer_list<flaCharacter*>{placed, inSprite, unused, sprite})
        movie.AddNewCharacter(c);
    // The frames have to be created before anything can be placed in them, in the sprite as in the
    // movie.
    sprite->CreateFrames(1);
    sprite->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(inSprite, 1));
    movie.CreateFrames(3);
    movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(placed, 1));
    // The sprite stands in the last frame and the middle one is left empty. A search that stopped
    // at the first frame, or did not go into sprites, would miss shape 2.
    movie.GetFrame(2)->PlaceNewCharacterInFrame(flaCharacterInfo(sprite, 2));

    CM_PaletteList list;
    FL_FlashImportPalette palette(movie, list, UT_String("Movie"), 0);
    const VS_Matrix matrix = ImportMatrix();
    // Made after all placements, so the answers do not depend on whether the frames are searched
    // here or at the first question.
    const FL_DrawingCharacterType types(movie, palette, matrix);
    EXPECT_TRUE(types.CanImport(placed));
    EXPECT_TRUE(types.CanImport(inSprite));
    EXPECT_FALSE(types.CanImport(unused));
    // The sprite itself is shown in a frame and still refused: being placed is not enough, as this
    // type takes shapes.
    EXPECT_FALSE(types.CanImport(sprite));

    FL_GeometryToDrawing drawings;
    // Id -1 is the answer for a shape that has no drawing.
    EXPECT_EQ(drawings.Find(placed), DopeSheetDrawingId(-1));
    drawings.Add(placed, DopeSheetDrawingId(7));
    // A second drawing for the same shape does not replace the first, so Find still gives 7 below.
    drawings.Add(placed, DopeSheetDrawingId(8));
    EXPECT_EQ(drawings.Find(placed), DopeSheetDrawingId(7));
    EXPECT_EQ(drawings.Find(inSprite), DopeSheetDrawingId(-1));
}

// The drawing made from each fixture shape (plain, gradient and bitmap
// fills, curves, lines), drawn by the frame renderer, against the SVG
// rendering of the same movie.
TEST(FlashImportShapes, DrawingsLookLikeTheMovie)
{
    using namespace swfdriver;
    // Lengths are in twips, 20 to a pixel: 640 × 480 pixels are 12800 × 9600. A gradient spans
    // 16384 units to each side of its centre, so the linear one at 0.15 reaches 2457 twips either
    // way and covers its square, 2000 twips from centre to edge. The bitmap matrix gives each of
    // 12 pixels 200 twips, which fills the side of 2400.
    const char* description = R"({"width": 640, "height": 480, "shapes": [
     {"id": 1, "version": 3, "bounds": [0, 12800, 0, 9600],
      "fills": [{"type": "solid", "rgba": [220, 30, 30, 255]}, {"type": "solid", "rgba": [30, 120, 220, 255]}],
      "lines": [{"width": 80, "rgba": [0, 0, 0, 255]}],
      "records": [{"move": [1000, 1000], "fill1": 1, "line": 1}, {"edge": [3000, 0]}, {"edge": [0, 3000]},
                  {"curve": [-1500, 1500, -1500, -1500]}, {"edge": [0, -3000]},
                  {"move": [6000, 1000], "fill1": 2, "line": 0}, {"curve": [3000, 0, 0, 3000]}, {"curve": [-3000, 0, 0, -3000]},
                  {"move": [2000, 6000], "fill1": 0, "line": 1}, {"edge": [8000, 2000]}]},
     {"id": 2, "version": 3, "bounds": [0, 12800, 0, 9600],
      "fills": [{"type": "linear", "matrix": [0.15, 0, 0, 0.15, 10500, 3000], "stops": [[0, 255, 200, 0, 255], [255, 0, 150, 60, 255]]},
                {"type": "radial", "matrix": [0.1, 0, 0, 0.1, 3000, 8000], "stops": [[0, 255, 255, 255, 255], [255, 120, 0, 160, 255]]}],
      "records": [{"move": [8500, 1000], "fill1": 1}, {"edge": [4000, 0]}, {"edge": [0, 4000]}, {"edge": [-4000, 0]}, {"edge": [0, -4000]},
                  {"move": [1500, 6500], "fill1": 2}, {"edge": [3000, 0]}, {"edge": [0, 3000]}, {"edge": [-3000, 0]}, {"edge": [0, -3000]}]}
,
     {"id": 3, "version": 3, "bounds": [0, 12800, 0, 9600],
      "fills": [{"type": "bitmap", "bitmap": 10, "matrix": [200, 0, 0, 200, 10000, 6000]}],
      "records": [{"move": [10000, 6000], "fill1": 1}, {"edge": [2400, 0]}, {"edge": [0, 2400]}, {"edge": [-2400, 0]},
                  {"edge": [0, -2400]}]}],
     "bitmaps": [{"id": 10, "kind": "jpeg2", "jpeg": "tile.jpg"}],
     "place": [{"id": 1, "depth": 1}, {"id": 2, "depth": 2}, {"id": 3, "depth": 3}]})";
    Exported e;
    // A 12 by 12 bitmap of four flat quarters, each pixel 10 screen pixels.
    ASSERT_EQ(swftest::RunProgram("convert", {"-size", "6x6", "xc:#d02020", "-size", "6x6", "xc:#20a040", "+append",
                                              "(", "-size", "6x6", "xc:#2040d0", "-size", "6x6", "xc:#e0c020",
                                              "+append", ")", "-append", "-quality", "95", e.folder.filePath("tile.jpg")})
                  .exitCode,
              0);
    // The description names tile.jpg, so the picture is made in the same folder before the fixture
    // is written.
    e.path = WriteFixture(e.folder, "look", Json(description));
    ASSERT_FALSE(e.path.isEmpty());
    e.json = NodeRead(e.path);
    const std::unique_ptr<flaMovie> movie = ReadMovie(e.path);

    SceneBuilder s;
    // The camera has the size of the reference pictures, kW by kH. The two pictures must agree in
    // size before they can be compared pixel by pixel.
    AS_CameraLevelObj* camera =
        AS_CameraLevelObj::BuildCamera(UT_String("camera"), DopeSheetLevelId(9000), 10, int(kW), int(kH));
    s.Scene().AddLevel(camera, false);
    s.Scene().SetCurrentCamera(camera);
    // The palette works on the scene's own list and id, so the colours the drawings refer to can
    // be found when the scene is rendered.
    FL_FlashImportPalette palette(*movie, *s.Palettes(), UT_String("look"), s.Scene().GetDopeSheetId());
    const VS_Matrix matrix = ImportMatrix();
    // The stacking can show in the picture: the free line of shape 1 runs through a corner of
    // shape 2's second square, from (4000, 6500) to (4500, 6625).
    for (int id : {1, 2, 3}) {
        const flaGeometry* shape = Shape(*movie, id);
        ASSERT_NE(shape, nullptr);
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(FL_FlashImportCharacter::CreateDrawing(*shape, palette, matrix));
        ASSERT_NE(drawing, nullptr);
        LevelOf(s, std::to_string(id).c_str(), drawing, 0, 0, 1);
    }
    // Called once, after the last drawing has asked for its colours and before anything is
    // rendered.
    std::vector<CM_ColorId_t> newPalettes, added;
    palette.FinalizeImport(newPalettes, added);

    ReferenceFrames reference(s.Scene());
    const QImage expected = reference.Frame(0);
    const QImage shown = MovieFrame(e, 0, "frame0");
    ASSERT_EQ(shown.size(), expected.size());
    const double psnr = Psnr(shown, expected);
    // For 8-bit pictures 28 dB is a mean squared error of about 103, some 10 levels of 255. That
    // leaves room for two renderers smoothing edges differently, but not for a missing shape of
    // any size.
    EXPECT_GT(psnr, 28.0) << "kept in " << e.folder.path().toStdString();
    // Written as a negation so that a result that is not a number also counts as a failure and
    // keeps the pictures.
    if (!(psnr > 28.0)) {
        e.folder.setAutoRemove(false);
        expected.save(e.folder.filePath("reference0.png"));
    }
}
