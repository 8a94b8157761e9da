// The import palette: styles of imported shapes as palette colours and
// colour references, and the palette tag of movies this program wrote
// bringing back the palettes, ids and names they came from.
#include "SwfImportTestSupport.h"
#include "SwfExportTestSupport.h"

#include "vector/EditHelpers.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_PaletteListObserver.h"
#include "document/colour/CM_Texture.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_Color.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace swfimport;

namespace {

// What the palette list told its observers.
struct Announcements : CM_PaletteListObserverInterface {
    // Registers with the list for as long as this object lives. The destructor calls back into the
    // list to unregister, so the list has to be declared before the observer and outlive it, as in
    // each test here.
    explicit Announcements(CM_PaletteList& list) : list(list) { list.AddObserver(this); }
    ~Announcements() { list.RemoveObserver(this); }
    // Keeps additions only. Other updates pass by unrecorded, so the tests can compare this vector
    // directly with the ids that FinalizeImport reports, order and repeats included.
    void OnUpdatePaletteList(const CM_PaletteListData& data) override
    {
        if (data.m_kind == CM_PaletteListData::PaletteAdded)
            added.push_back(data.m_firstId);
    }
    CM_PaletteList& list;
    std::vector<CM_ColorId_t> added;
};

// One import as the tests drive it: construct, call ImportShape for each shape, then
// FinalizeImport or ConvertColor. The palette works on the movie and list it is given, so both are
// declared ahead of the Import that uses them.
struct Import {
    // The name is the one asked for, not always the one given: with a "Movie" already in the list
    // the new palette becomes "Movie 2".
    Import(const flaMovie& movie, CM_PaletteList& list, const char* name = "Movie")
        : palette(movie, list, UT_String(name), 0), matrix(ImportMatrix())
    {
    }
    FL_FlashImportPalette palette;
    VS_Matrix matrix;
    // Both start empty and are passed to FinalizeImport, so what they hold afterwards is what that
    // call reported.
    std::vector<CM_ColorId_t> newPalettes, addedColours;
};

// Red fills and lines, equal gradients placed apart, and a shape with no style.
const char* kStyles = R"({"width": 500, "height": 400, "shapes": [
  {"id": 1, "version": 3, "fills": [{"type": "solid", "rgba": [255, 0, 0, 255]}],
   "records": [{"move": [0, 0], "fill1": 1}, {"edge": [1000, 0]}, {"edge": [0, 1000]}, {"edge": [-1000, -1000]}]},
  {"id": 2, "version": 2, "fills": [{"type": "solid", "rgba": [255, 0, 0]}], "lines": [{"width": 20, "rgba": [255, 0, 0]}],
   "records": [{"move": [0, 0], "fill1": 1, "line": 1}, {"edge": [1000, 0]}, {"edge": [0, 1000]}, {"edge": [-1000, -1000]}]},
  {"id": 3, "version": 3, "fills": [
     {"type": "linear", "matrix": [0.5, 0, 0, 0.5, 1000, 1000], "stops": [[0, 255, 0, 0, 255], [255, 0, 0, 255, 255]]},
     {"type": "linear", "matrix": [0.25, 0.1, 0, 0.25, 3000, 500], "stops": [[0, 255, 0, 0, 255], [255, 0, 0, 255, 255]]},
     {"type": "radial", "matrix": [0, 0, 0, 0, 2000, 4000], "stops": [[0, 0, 255, 0, 255], [255, 0, 0, 0, 255]]}],
   "records": [{"move": [0, 0], "fill1": 1}, {"edge": [1000, 0]}, {"edge": [0, 1000]}, {"edge": [-1000, -1000]},
               {"move": [2000, 0], "fill1": 2}, {"edge": [1000, 0]}, {"edge": [0, 1000]}, {"edge": [-1000, -1000]},
               {"move": [4000, 0], "fill1": 3}, {"edge": [1000, 0]}, {"edge": [0, 1000]}, {"edge": [-1000, -1000]}]},
  {"id": 4, "version": 1, "records": [{"move": [0, 0]}, {"edge": [1000, 0]}]}],
 "place": [{"id": 1, "depth": 1}]})";

// Maps a point given in frame widths into drawing space. The input is narrowed to float on the
// way, so callers compare with a tolerance of 1e-3 rather than exactly.
GR_Point2d Through(const VS_Matrix& m, double x, double y)
{
    const VS_Vector v = m.TransformVector(VS_Vector(float(x), float(y), 0));
    return {v.x, v.y};
}

} // namespace

// The edge cases of turning styles into palette colours, one movie for all.
TEST(FlashImportPalette, StylesBecomeSharedPaletteColours)
{
    QTemporaryDir folder;
    const std::unique_ptr<flaMovie> movie = ReadMovie(WriteFixture(folder, "styles", Json(kStyles)));
    // These pointers reach into the movie, which therefore has to live until the last block of the
    // test is done.
    const flaGeometry *red = Shape(*movie, 1), *redLined = Shape(*movie, 2), *ramps = Shape(*movie, 3),
                      *bare = Shape(*movie, 4);
    ASSERT_TRUE(red && redLined && ramps && bare);

    {
        SCOPED_TRACE("a red fill and a red line of two shapes add one colour \"0\"");
        CM_PaletteList list;
        Import i(*movie, list);
        i.palette.ImportShape(*red);
        i.palette.ImportShape(*redLined);
        const CM_Palette* p = list.GetPaletteByName(UT_String("Movie"));
        ASSERT_NE(p, nullptr);
        // Shape 1 brings a red fill, shape 2 a red fill and a red line: three styles, yet a single
        // name, so equality is judged by the colour and not by the shape or by fill against line.
        EXPECT_EQ(ColourNames(*p), std::vector<std::string>{"0"});
        const flaSubGeometry& part = *redLined->GetSubGeometries().at(0);
        const auto fill = i.palette.ConvertColor(part.GetFills().at(0), i.matrix);
        const auto line = i.palette.ConvertColor(part.GetLines().at(0), i.matrix);
        ASSERT_TRUE(fill && line);
        EXPECT_EQ(fill->GetColorID(), p->GetColors().front()->GetColorId());
        EXPECT_EQ(line->GetColorID(), fill->GetColorID());
        // Passes for a matrix that was never set and for one set to identity. Only a real
        // placement on a solid colour fails.
        EXPECT_FALSE(fill->IsMatrixInitialized() && !fill->GetMatrix().IsIdentity());
    }
    {
        SCOPED_TRACE("equal gradients share a colour, each with its own placement; a flat one still gets a frame");
        CM_PaletteList list;
        Import i(*movie, list);
        i.palette.ImportShape(*ramps);
        const CM_Palette* p = list.GetPaletteByName(UT_String("Movie"));
        ASSERT_NE(p, nullptr);
        // Three fills make two colours: the two linear ones have the same stops and differ only in
        // their matrix, which belongs to the reference, while the radial one has other stops.
        EXPECT_EQ(ColourNames(*p), (std::vector<std::string>{"0", "1"}));
        const flaColorList& fills = ramps->GetSubGeometries().at(0)->GetFills();
        const auto one = i.palette.ConvertColor(fills.at(0), i.matrix);
        const auto two = i.palette.ConvertColor(fills.at(1), i.matrix);
        const auto flat = i.palette.ConvertColor(fills.at(2), i.matrix);
        ASSERT_TRUE(one && two && flat);
        EXPECT_EQ(one->GetColorID(), two->GetColorID());
        EXPECT_NE(one->GetMatrix(), two->GetMatrix());
        // Compares addresses, not values: until ClearTemporaryMap is called, converting the same
        // style again has to hand back the very same reference.
        EXPECT_EQ(i.palette.ConvertColor(fills.at(0), i.matrix).get(), one.get()) << "one reference per style";
        // The middle of the colour's ramp (u = 0.5; v runs down from the top
        // edge) lands on the gradient's translation.
        const GR_Point2d centre = one->GetMatrix().Transform(GR_Point2d(0.5, -0.5));
        // The frame is 500 pixels, or 10000 twips, wide, and both axes are measured in widths. The
        // translation of 1000, 1000 twips is therefore the point 0.1, 0.1 before the import matrix
        // is applied.
        const GR_Point2d expected = Through(i.matrix, 1000 / 10000.0, 1000 / 10000.0);
        EXPECT_NEAR(centre.x, expected.x, 1e-3);
        EXPECT_NEAR(centre.y, expected.y, 1e-3);
        // Zero scale: a usable matrix at R's origin, the image of the translation.
        const GR_Matrix2x3& m = flat->GetMatrix();
        // The third fill's matrix has four zeros for its scale and skew. Passed on as it is it
        // would have determinant 0 and could not be inverted, so a non-zero, finite determinant
        // shows that a frame was put in its place.
        EXPECT_NE(m.Determinant(), 0.0);
        EXPECT_TRUE(std::isfinite(m.Determinant()));
        // Translation 2000, 4000 twips over the width of 10000 gives 0.2, 0.4. The y value is
        // divided by the width too, not by the height of 8000.
        const GR_Point2d origin = Through(i.matrix, 2000 / 10000.0, 4000 / 10000.0);
        EXPECT_NEAR(m.e, origin.x, 1e-3);
        EXPECT_NEAR(m.f, origin.y, 1e-3);
        // Clearing forgets the references handed out so far. The variable one still holds the old
        // object, so its address cannot be used again and the inequality below is a sound test for
        // a new one.
        i.palette.ClearTemporaryMap();
        EXPECT_NE(i.palette.ConvertColor(fills.at(0), i.matrix).get(), one.get());
    }
    {
        SCOPED_TRACE("one new palette, named after the element and unique, reported once; gone when unused");
        CM_PaletteList list;
        // Takes the name in advance, so the import has to find another. It happens before the
        // observer is attached, which keeps this palette out of the announcements.
        list.CreateNewPalette(UT_String("Movie"), UT_String("Normal"));
        const unsigned before = list.GetNumberOfPalettes();
        Announcements told(list);
        Import used(*movie, list);
        used.palette.ImportShape(*red);
        used.palette.ImportShape(*ramps);
        EXPECT_TRUE(used.palette.FinalizeImport(used.newPalettes, used.addedColours));
        ASSERT_EQ(used.newPalettes.size(), 1u);
        const CM_Palette* made = list.GetPalette(used.newPalettes[0]);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetName().utf8(), "Movie 2");
        // Red from the first shape takes "0", then the two ramps of the other shape take "1" and
        // "2": the counter runs on from one shape to the next.
        EXPECT_EQ(ColourNames(*made), (std::vector<std::string>{"0", "1", "2"}));
        EXPECT_EQ(told.added, used.newPalettes);
        // Colours that arrive inside a new palette are not listed again one by one; reporting the
        // palette covers them.
        EXPECT_TRUE(used.addedColours.empty());
        EXPECT_EQ(list.GetNumberOfPalettes(), before + 1);

        Import unused(*movie, list);
        unused.palette.ImportShape(*bare);
        // The palette is already in the list here although the shape brought no style: one more
        // for the first import, one for this. FinalizeImport then takes the unused one out, and
        // the count falls back to before + 1.
        EXPECT_EQ(list.GetNumberOfPalettes(), before + 2);
        EXPECT_FALSE(unused.palette.FinalizeImport(unused.newPalettes, unused.addedColours));
        EXPECT_TRUE(unused.newPalettes.empty());
        EXPECT_EQ(list.GetNumberOfPalettes(), before + 1);
        EXPECT_EQ(list.GetPaletteByName(UT_String("Movie 3")), nullptr);
        // Still the one announcement of the first import: the palette that came and went was never
        // told to observers.
        EXPECT_EQ(told.added.size(), 1u);
    }
}

// Colours and textures count on one name counter; a style of an unknown kind
// gets no colour and no reference.
TEST(FlashImportPalette, NamesAreSharedAndUnknownKindsGetNothing)
{
    QTemporaryDir folder;
    // Makes the 8 by 8 pixel JPEG that the fixture names, in the same folder and before the
    // fixture is written. It needs the ImageMagick convert program on the machine; without it the
    // test stops here.
    ASSERT_EQ(swftest::RunProgram("convert", {"-size", "8x8", "xc:#3080c0", folder.filePath("tile.jpg")}).exitCode, 0);
    const std::unique_ptr<flaMovie> movie = ReadMovie(WriteFixture(folder, "names", Json(R"({"width": 400, "height": 400,
      "bitmaps": [{"id": 10, "kind": "jpeg2", "jpeg": "tile.jpg"}],
      "shapes": [{"id": 1, "version": 3, "fills": [{"type": "solid", "rgba": [0, 0, 0, 255]},
          {"type": "bitmap", "bitmap": 10, "matrix": [20, 0, 0, 20, 0, 0]}, {"type": "solid", "rgba": [0, 255, 0, 255]}],
        "records": [{"move": [0, 0], "fill0": 1, "fill1": 2}, {"edge": [1000, 0]}, {"move": [0, 0], "fill1": 3}, {"edge": [0, 1000]}]}]})")));
    const flaGeometry* shape = Shape(*movie, 1);
    ASSERT_NE(shape, nullptr);
    CM_PaletteList list;
    Import i(*movie, list);
    i.palette.ImportShape(*shape);
    const CM_Palette* p = list.GetPaletteByName(UT_String("Movie"));
    ASSERT_NE(p, nullptr);
    // The bitmap is the second of three fills, so its texture takes "1" and the solid after it
    // goes on with "2". Separate counters would have given a repeated name.
    EXPECT_EQ(ColourNames(*p), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(p->GetColors().at(1)->GetKindOfColor(), 1);
    const auto texture = i.palette.ConvertColor(shape->GetSubGeometries().at(0)->GetFills().at(1), i.matrix);
    ASSERT_TRUE(texture);
    // The bitmap's 8 pixels at a 20-twip scale: 160 twips of a 400-pixel width.
    const GR_Vector2d x = texture->GetMatrix().Transform(GR_Vector2d(1, 0));
    // 160 / 8000 is 0.02 of the frame width, and at 5000 drawing units to a width the texture's x
    // axis is 100 units long.
    EXPECT_NEAR(x.x, 5000.0 * 160 / 8000, 1e-3);

    flaGeometry odd(7);
    flaSubGeometry* part = odd.AddChildGeometry();
    flaRGBA blue;
    blue.blue = 255;
    flaColor* strange = part->CreateSolidColour(blue, 0);
    // The colour is made as an ordinary blue solid and its kind overwritten afterwards, so the
    // kind is the only thing that can keep it out of the palette.
    strange->kind = static_cast<flaColor::ColorType>(7);
    const size_t before = p->Size();
    i.palette.ImportShape(odd);
    EXPECT_EQ(p->Size(), before);
    EXPECT_FALSE(i.palette.ConvertColor(strange, i.matrix));
    // A null style, as an edge has on an empty side, also converts to no reference.
    EXPECT_FALSE(i.palette.ConvertColor(nullptr, i.matrix));
}

// Palettes named by the palette tag are made, announced and reported in the
// order the shapes meet them, whatever the order of the tag's records.
TEST(FlashImportPalette, PalettesFollowTheOrderTheyAreMet)
{
    flaMovie movie;
    movie.SetFrameSize(400, 300);
    movie.m_paletteFlag = true;
    flaPalette* info = movie.GetPaletteInformation();
    flaGeometry shape(5);
    flaSubGeometry* part = shape.AddChildGeometry();
    const char* names[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int k = 0; k < 4; ++k) {
        flaRGBA c;
        // Reds of 0, 40, 80 and 120 keep the four fills different, so none of them can be merged
        // as equal colours.
        c.red = static_cast<unsigned char>(40 * k);
        flaColor* fill = part->CreateSolidColour(c, 0);
        // The key ties a style to its record through the shape's id, 5, and the style's number
        // counted from 1. In the first round the fill gets key 1 while the record made is number
        // 4, with id 904 in "Delta"; the record for key 1, "Alpha", comes last.
        fill->flashKey = flaPalette::CreateFlashKey(5, k + 1, false);
        // The records are created in the reverse order of use.
        info->AddColourIndex(flaPalette::CreateFlashKey(5, 4 - k, false), 900 + (4 - k), UT_String("c"),
                             UT_String(names[3 - k]));
    }
    CM_PaletteList list;
    Announcements told(list);
    Import i(movie, list);
    i.palette.ImportShape(shape);
    ASSERT_TRUE(i.palette.FinalizeImport(i.newPalettes, i.addedColours));
    std::vector<std::string> order;
    for (const CM_ColorId_t& id : i.newPalettes)
        order.push_back(list.GetPalette(id)->GetName().utf8());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
    // Observers hear of the palettes in the same order as the caller, once each.
    EXPECT_EQ(told.added, i.newPalettes);
}

// Movies written by the exporter with the palette tag: into the project they
// came from they add nothing; into a fresh project they bring back palettes
// of the stored names holding colours of the stored ids and names.
TEST(FlashImportPalette, PaletteTagRoundTrip)
{
    constexpr long long kRed = 501, kBlue = 502, kRamp = 503;
    CM_PaletteList origin;
    CM_Palette* characters = origin.CreateNewPalette(UT_String("Characters"), UT_String("Day"));
    CM_Palette* props = origin.CreateNewPalette(UT_String("Props"), UT_String("Day"));
    // Builds a colour for the palette's current style and hands it over. The stops go in before
    // AddColor, so the palette receives a finished colour, and nothing here deletes it.
    auto add = [](CM_Palette* p, long long id, const char* name, CM_Color::enColorType type,
                  std::vector<CM_GradientData> stops) {
        const CM_StyleId s = p->GetCurrentStyleId();
        auto* c = new CM_Color(s, UT_String(name), type, id, true);
        for (const CM_GradientData& stop : stops)
            c->AddColorMarker(s, stop);
        p->AddColor(c);
    };
    add(characters, kRed, "Red", CM_Color::Solid, {{0.0, CM_Rgba(200, 10, 20, 255)}});
    add(characters, kBlue, "Blue", CM_Color::Solid, {{0.0, CM_Rgba(0, 0, 255, 255)}});
    add(props, kRamp, "Ramp", CM_Color::LinearGradient, {{0.0, CM_Rgba(255, 0, 0, 255)}, {1.0, CM_Rgba(0, 0, 255, 255)}});

    // Two squares painted through the edit facade: one red with blue lines, one in the ramp.
    QTemporaryDir folder;
    // Declared outside the block below because the file outlives the exporting movie: everything
    // read back later comes from the file, not from objects left in memory.
    const QString path = folder.filePath("own.swf");
    {
        flaMovie movie;
        movie.SetFrameSize(640, 480);
        movie.CreateFrames(1);
        // Asks for the palette tag in the written movie. The check on
        // GetExistingPaletteInformation after reading depends on it.
        movie.m_paletteFlag = true;
        VS_Matrix exportMatrix;
        exportMatrix.IdentityMatrix();
        // Scales 5000 drawing units to one frame width and turns y over. The shift that follows,
        // 0.5 and 0.5 * 480 / 640 = 0.375, is half the frame's width and height, both measured in
        // widths.
        exportMatrix.Scale(1.0f / 5000, -1.0f / 5000, 1.0f);
        exportMatrix.Translate(0.5f, 0.5f * 480 / 640, 0.0f);
        FL_SizeReporter sizes(nullptr);
        FL_ExportBitmap bitmaps(movie, 90, exportMatrix, sizes);
        FL_ExportDrawing exporter(movie, bitmaps, origin, exportMatrix, sizes, AS_DopeSheetId(0));
        AS_DopeSheetDrawingObj owner;
        auto* vector = new GR_VectorDrawingObj();
        owner.SetDrawingObj(vector);
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(vector);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // Each tuple is the left edge, the fill's colour id and the line type. Only the first
        // square has visible lines, so blue reaches the movie through a line style alone, never
        // through a fill.
        for (const auto& [x, fill, line] : {std::tuple{-1500.0, kRed, 4}, std::tuple{500.0, kRamp, 0}}) {
            // The first corner is repeated as a fifth point, so that the fourth side, from p[3] to
            // p[4], closes the square without a special case.
            const TestPoint p[5] = {{x, 0}, {x + 1000, 0}, {x + 1000, 1000}, {x, 1000}, {x, 0}};
            for (int k = 0; k < 4; ++k) {
                // Each side is a stroke of its own with the colour on one side and nothing on the
                // other. The corners run the same way round in both squares, so the colour falls
                // on the same side of every edge.
                GR_StrokeData d = vt::Data(MakePath({p[k], p[k + 1]}), et::Colour(int(fill)), {});
                d.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(line), CM_ColorId_t(kBlue), 20.0f, true));
                access.Insert(d, layer);
            }
        }
        // Ends the group of inserts opened above; the export reads the drawing only after that.
        access.EndOperations(true);
        const flaMatrix identity;
        unsigned depth = 1;
        ASSERT_TRUE(exporter.ExportDrawing(*movie.GetFrame(0), depth, UT_String("Drawing"), &owner, &identity, 0,
                                           flaColorXForm(), 0, 1.0f, false));
        ASSERT_TRUE(swfexport::WriteMovie(movie, path));
    }
    const std::unique_ptr<flaMovie> movie = ReadMovie(path);
    ASSERT_NE(movie->GetExistingPaletteInformation(), nullptr);
    std::vector<const flaGeometry*> shapes;
    // The dictionary holds characters of other kinds as well, so the cast picks out the shapes and
    // skips the rest.
    for (flaCharacter* c : movie->GetDictionary())
        if (const auto* s = dynamic_cast<const flaGeometry*>(c))
            shapes.push_back(s);
    ASSERT_FALSE(shapes.empty());

    {
        SCOPED_TRACE("into the project it came from");
        const unsigned palettes = origin.GetNumberOfPalettes();
        const size_t colours = characters->Size() + props->Size();
        Import i(*movie, origin, "own");
        for (const flaGeometry* s : shapes)
            i.palette.ImportShape(*s);
        // False means nothing new was added: the stored ids were all found in the project, and the
        // palette name "own" is not used.
        EXPECT_FALSE(i.palette.FinalizeImport(i.newPalettes, i.addedColours));
        EXPECT_TRUE(i.newPalettes.empty());
        EXPECT_TRUE(i.addedColours.empty());
        EXPECT_EQ(origin.GetNumberOfPalettes(), palettes);
        EXPECT_EQ(characters->Size() + props->Size(), colours);
        // Every style finds its colour by id.
        std::set<long long> ids;
        for (const flaGeometry* s : shapes)
            for (const flaSubGeometry* part : s->GetSubGeometries())
                for (const flaColorList* styles : {&part->GetFills(), &part->GetLines()})
                    for (const flaColor* style : *styles)
                        if (const auto ref = i.palette.ConvertColor(style, i.matrix))
                            ids.insert(ref->GetColorID().Value());
        // Comparing whole sets checks both ways: each of the three ids is reached by some style,
        // and no style leads to a fourth colour.
        EXPECT_EQ(ids, (std::set<long long>{kRed, kBlue, kRamp}));
    }
    {
        SCOPED_TRACE("into a fresh project");
        CM_PaletteList fresh;
        Import i(*movie, fresh, "own");
        for (const flaGeometry* s : shapes)
            i.palette.ImportShape(*s);
        EXPECT_TRUE(i.palette.FinalizeImport(i.newPalettes, i.addedColours));
        // Palette name, then colour id, then colour name. The maps sort themselves, so this check
        // does not depend on the order in which palettes or colours were made.
        std::map<std::string, std::map<long long, std::string>> got;
        for (const CM_ColorId_t& id : i.newPalettes) {
            const CM_Palette* p = fresh.GetPalette(id);
            ASSERT_NE(p, nullptr);
            for (const CM_BaseColorObj* c : p->GetColors())
                got[p->GetName().utf8()][c->GetColorId().Value()] = c->GetName().utf8();
        }
        const std::map<std::string, std::map<long long, std::string>> expected = {
            {"Characters", {{kRed, "Red"}, {kBlue, "Blue"}}}, {"Props", {{kRamp, "Ramp"}}}};
        EXPECT_EQ(got, expected);
        EXPECT_EQ(fresh.GetPaletteByName(UT_String("own")), nullptr) << "no palette for styles without a record";
        const auto* ramp = dynamic_cast<const CM_Color*>(fresh.GetColor(0, CM_ColorId_t::FromInt64(kRamp)).m_color);
        ASSERT_NE(ramp, nullptr);
        EXPECT_EQ(ramp->GetColorType(), CM_Color::LinearGradient);
        // Both stops, at 0.0 and 1.0, came back with the gradient.
        EXPECT_EQ(ramp->Size(ramp->GetFirstStyle()), 2);
    }
}
