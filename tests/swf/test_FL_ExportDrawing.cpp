// Vector drawings of the export: painted through the edit facade, exported
// into one-frame movies by the object library's writer and read back with
// swf-parser.
#include "SwfDriverTestSupport.h"

#include "vector/EditHelpers.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaGeometry.h"
#include "swf/flaPalette.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/text/FontManager.h"
#include "vector/text/GR_TextLayer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <optional>

using namespace swfexport;

namespace {

// One movie unit is the frame's width, so a movie unit is 640 * 20 = 12800 twips and a drawing
// unit 12800 / 5000 = 2.56 twips. The expected values in the tests rest on this 2.56.
constexpr int kWidth = 640, kHeight = 480;
// Movie units per drawing unit, then twips per movie unit.
constexpr double kUnit = 1.0 / 5000, kTwips = kWidth * 20.0;

// Strokes and palettes meet through these ids. They are non-zero because Painted::Add reads 0 as
// "no fill on this side".
enum : long long { kRed = 101, kBlue = 102, kLinear = 103, kRadial = 104, kMany = 105, kTexture = 106 };

// Maps drawing units to movie units: the scale comes first and turns y downwards, then the move
// puts the drawing origin at the frame's centre, (0.5, 0.375). Drawing point (1000, 1000) becomes
// (0.7, 0.175).
VS_Matrix ExportMatrix()
{
    VS_Matrix m;
    m.IdentityMatrix();
    m.Scale(float(kUnit), float(-kUnit), 1.0f);
    m.Translate(0.5f, 0.5f * kHeight / kWidth, 0.0f);
    return m;
}

// One movie with a palette holding a colour of each kind, and the exporters that write into it.
// Every test, and every row of a table test, builds its own, so no cached shape or character
// passes from one to the next.
struct Movie {
    Movie()
    {
        movie.SetFrameSize(kWidth, kHeight);
        // The frames add up over calls: a test that later calls CreateFrames(2) has three.
        movie.CreateFrames(1);
        // Solid and Gradient fill whatever palette this points at, so a test can direct them to a
        // second palette by assigning it.
        palette = palettes.CreateNewPalette(UT_String("Characters"), UT_String("Day"));
        const CM_StyleId s = palette->GetCurrentStyleId();
        Solid(kRed, "Red", {200, 10, 20, 255});
        Solid(kBlue, "Blue", {0, 0, 255, 255});
        Gradient(kLinear, CM_Color::LinearGradient, {{0.0, {255, 0, 0, 255}}, {1.0, {0, 0, 255, 255}}});
        Gradient(kRadial, CM_Color::RadialGradient, {{0.0, {255, 255, 0, 255}}, {0.5, {0, 255, 0, 255}}, {1.0, {0, 0, 0, 255}}});
        // Ten stops at i / 9 with red at i * 25, so 0 to 225: two more than the eight the export
        // is expected to keep.
        std::vector<CM_GradientData> many;
        for (int i = 0; i < 10; ++i)
            many.push_back({i / 9.0, CM_Rgba(static_cast<unsigned char>(i * 25), 0, 0, 255)});
        Gradient(kMany, CM_Color::LinearGradient, many);
        // Eight by four, not square, so that the two scales of a texture fill's matrix differ and
        // a swap of width and height shows.
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(QColor(30, 160, 90));
        palette->AddColor(new CM_Texture(s, UT_String("Grass"), image, true, kTexture));
    }
    // A solid colour is a colour with a single marker at position 0. The id is given explicitly so
    // that strokes can refer to it.
    void Solid(long long id, const char* name, const CM_Rgba& value)
    {
        const CM_StyleId s = palette->GetCurrentStyleId();
        auto* c = new CM_Color(s, UT_String(name), CM_Color::Solid, id, true);
        c->AddColorMarker(s, CM_GradientData(0.0, value));
        palette->AddColor(c);
    }
    // Adds the stops as markers in the order given. Every gradient has the name "Ramp", so they
    // are told apart by id alone.
    void Gradient(long long id, CM_Color::enColorType type, const std::vector<CM_GradientData>& stops)
    {
        const CM_StyleId s = palette->GetCurrentStyleId();
        auto* c = new CM_Color(s, UT_String("Ramp"), type, id, true);
        for (const CM_GradientData& stop : stops)
            c->AddColorMarker(s, stop);
        palette->AddColor(c);
    }
    // Saves the movie as it stands and returns what the reader makes of it. A failed write is
    // recorded but doesn't end the test, so the checks that follow may then fail as well.
    QJsonObject WriteAndRead()
    {
        const QString path = folder.filePath("movie.swf");
        EXPECT_TRUE(WriteMovie(movie, path));
        return NodeRead(path);
    }
    // Places the drawing in one frame and returns whether there was anything to place. Two
    // drawings in the same frame need different depths, since an SWF depth holds one character at
    // a time; the text tests pass 5 for the second one.
    bool Export(AS_DopeSheetDrawingObj& drawing, int frame = 0, const flaMatrix* matrix = nullptr, unsigned depth = 1)
    {
        const flaMatrix identity;
        return exporter.ExportDrawing(*movie.GetFrame(frame), depth, UT_String("Drawing"), &drawing,
                                      matrix ? matrix : &identity, 0, flaColorXForm(), 0, 1.0f, false);
    }

    // Removed with its contents when the fixture goes, so the movie file has to be read before
    // that.
    QTemporaryDir folder;
    flaMovie movie;
    // Members are initialised in the order they are declared, and bitmaps and exporter below are
    // built from the ones above them. Moving either of them up would hand it objects that don't
    // exist yet.
    VS_Matrix exportMatrix = ExportMatrix();
    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    FL_SizeReporter sizes{nullptr};
    FL_ExportBitmap bitmaps{movie, 90, exportMatrix, sizes};
    FL_ExportDrawing exporter{movie, bitmaps, palettes, exportMatrix, sizes, AS_DopeSheetId(0)};
};

// A drawing of one layer painted through the edit facade.
struct Painted {
    // Paints into the caller's drawing when one is given, otherwise into one of its own. The
    // facade needs its current drawing set before it can create the layer.
    explicit Painted(AS_DopeSheetDrawingObj* into = nullptr)
    {
        if (into)
            owner = into;
        else {
            own = std::make_unique<AS_DopeSheetDrawingObj>();
            owner = own.get();
        }
        // Goes to the owning drawing object on the next line. The pointer kept here is for access,
        // and Painted doesn't delete it.
        vector = new GR_VectorDrawingObj();
        owner->SetDrawingObj(vector);
        access.SetCurrentDrawing(vector);
        layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
    }
    // Inserts one stroke in an operation of its own. A colour id of 0 leaves that side without a
    // fill, so Add can't paint with colour 0, whereas Square can.
    void Add(const GR_BezierPath2d& path, int lineType, long long left, long long right = 0, float thickness = 1.0f,
             long long lineColour = kBlue)
    {
        GR_StrokeData data = vt::Data(path, left ? et::Colour(int(left)) : UT_SharedPtr<GR_Color>(),
                                      right ? et::Colour(int(right)) : UT_SharedPtr<GR_Color>());
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(lineColour), thickness, true));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(data, layer);
        access.EndOperations(true);
    }
    // A square with its fill inside, counterclockwise.
    void Square(double x, double y, double s, long long fill, int lineType = 0, float thickness = 1.0f,
                long long lineColour = kBlue)
    {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // The fifth point repeats the first to close the outline. Walking right, then up, keeps
        // the inside on the left, which is why the fill goes in as the left colour below.
        const TestPoint p[5] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
        // The sides go in as four separate strokes, but within one operation, so the fill is
        // worked out for the closed square and not for a loose side.
        for (int i = 0; i < 4; ++i) {
            // The fill id is used even when it is 0, unlike in Add: the palette information test
            // needs a real reference to colour 0.
            GR_StrokeData d = vt::Data(MakePath({p[i], p[i + 1]}), et::Colour(int(fill)), {});
            d.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(lineColour), thickness, true));
            access.Insert(d, layer);
        }
        access.EndOperations(true);
    }
    // Empty when the caller supplied the drawing. As members are destroyed in reverse order, the
    // facade below goes before the drawing it edits.
    std::unique_ptr<AS_DopeSheetDrawingObj> own;
    AS_DopeSheetDrawingObj* owner = nullptr;
    GR_VectorDrawingObj* vector = nullptr;
    GR_DrawingAccess access{nullptr};
    GR_Layer* layer = nullptr;
};

// Expects exactly one shape. With none it returns an empty object, on which the later JSON lookups
// give empty arrays and zeros instead of crashing.
QJsonObject OnlyShape(const QJsonObject& json)
{
    const std::vector<QJsonObject> shapes = TagsNamed(json, "DefineShape");
    EXPECT_EQ(shapes.size(), 1u);
    return shapes.empty() ? QJsonObject() : shapes[0];
}

// What the checks need from a shape's records: counts of the edge kinds and style changes, the
// style changes themselves, and the path of the pen.
struct Edges {
    int straight = 0, curved = 0, styleChanges = 0;
    std::vector<QJsonObject> changes;
    // Anchors in twips along the pen's path.
    std::vector<QPointF> anchors;
};

// Replays the records with a pen, because edges are stored as deltas and have no position of their
// own. A move to (6400, 4800) followed by a delta of (2560, 0) gives the anchors (6400, 4800) and
// (8960, 4800).
Edges ReadEdges(const QJsonObject& shape)
{
    Edges e;
    double x = 0, y = 0;
    for (const QJsonValue& v : shape["records"].toArray()) {
        const QJsonObject r = v.toObject();
        if (r["typeName"].toString() == "StyleChange") {
            ++e.styleChanges;
            e.changes.push_back(r);
            // A style change need not move the pen. Without a move the next edge goes on from
            // where the last one ended.
            if (r.contains("moveTo")) {
                x = r["moveTo"].toObject()["x"].toDouble();
                y = r["moveTo"].toObject()["y"].toDouble();
                e.anchors.push_back({x, y});
            }
            continue;
        }
        // A curved edge's deltas are both taken from its start.
        if (r.contains("controlDelta")) {
            ++e.curved;
        } else {
            ++e.straight;
        }
        // The delta leads to the edge's end for both kinds, so a curve adds its end point to the
        // anchors and its control point is left out. A missing axis reads as 0.
        x += r["delta"].toObject()["x"].toDouble();
        y += r["delta"].toObject()["y"].toDouble();
        e.anchors.push_back({x, y});
    }
    return e;
}

// Every fill style of the shape: the first list, then those of later
// style-change records (one list per layer).
QJsonArray Fills(const QJsonObject& shape)
{
    // Absent keys give empty arrays here, so a shape without styles, or the empty object from
    // OnlyShape, has no fills.
    QJsonArray fills = shape["shape"].toObject()["initialStyles"].toObject()["fill"].toArray();
    for (const QJsonValue& r : shape["records"].toArray())
        for (const QJsonValue& f : r.toObject()["newStyles"].toObject()["fill"].toArray())
            fills.append(f);
    return fills;
}
QJsonArray Lines(const QJsonObject& shape)
{
    // Reads the first style list alone, unlike Fills. That is enough for drawings whose lines are
    // on one layer.
    return shape["shape"].toObject()["initialStyles"].toObject()["line"].toArray();
}
double Fixed(const QJsonObject& matrix, const char* key)
{
    // Matrix factors are 16.16 fixed-point numbers, read as whole steps of 1/65536: 81920 steps
    // are 1.25.
    return matrix[key].toObject()["epsilons"].toDouble() / 65536.0;
}

// The twips of a drawing point.
QPointF Twips(double x, double y)
{
    // Written out by hand instead of going through ExportMatrix, so that the expected values don't
    // depend on the matrix given to the exporter. (0, 0) gives (6400, 4800) and (1000, 0) gives
    // (8960, 4800).
    return {(0.5 + x * kUnit) * kTwips, (0.5 * kHeight / kWidth - y * kUnit) * kTwips};
}

GR_BezierPath2d Cubic(TestPoint a, TestPoint b, TestPoint c, TestPoint d)
{
    // Ctl marks the two middle points as control points; plain points are anchors the path goes
    // through.
    return MakePath({a, Ctl(b.x, b.y), Ctl(c.x, c.y), d});
}
GR_BezierPath2d Quad(TestPoint a, TestPoint b, TestPoint c) { return MakePath({a, Ctl(b.x, b.y), c}); }

UT_SharedPtr<GR_Color> Placed(long long id, double scale)
{
    // The scale is the size of the colour's unit square in drawing units: at 1000, its middle
    // (0.5, 0.5) lies at drawing point (500, 500).
    return GR_Color::CreateWith(CM_ColorId_t(id), GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale)));
}

// A triangle filled inside with a placed colour.
void Triangle(Painted& d, long long id, double scale)
{
    // One closed stroke running counterclockwise, so its left side is the inside and takes the
    // colour. The stroke gets no line style, and the checks that use it look at the fill alone.
    d.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    d.access.Insert(vt::Data(MakePath({{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}), Placed(id, scale)), d.layer);
    d.access.EndOperations(true);
}

// The fill kinds as swf-parser numbers them.
enum { kBitmapFill = 0, kLinearFill = 2, kRadialFill = 3, kSolidFill = 4 };

} // namespace

// Each row paints a drawing and checks the exported shape. A fatal assertion inside a check leaves
// just that lambda, so the remaining rows still run.
TEST(ExportDrawing, DrawingsBecomeShapesAsTheyWerePainted)
{
    // The check gets the whole movie as well as the shape, because a texture fill refers to a
    // bitmap character stored in a tag of its own.
    struct Case {
        const char* name;
        std::function<void(Painted&)> paint;
        std::function<void(const QJsonObject& json, const QJsonObject& shape, const Edges&)> check;
    };
    const Case cases[] = {
        {"filled square without line", [](Painted& d) { d.Square(0, 0, 1000, kRed, 0); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges& e) {
             ASSERT_EQ(Fills(shape).size(), 1);
             const QJsonObject fill = Fills(shape)[0].toObject();
             EXPECT_EQ(fill["type"].toInt(), kSolidFill);
             EXPECT_EQ(fill["color"].toObject()["r"].toInt(), 200);
             EXPECT_EQ(fill["color"].toObject()["g"].toInt(), 10);
             EXPECT_TRUE(Lines(shape).isEmpty());
             EXPECT_EQ(e.straight, 4);
             EXPECT_EQ(e.curved, 0);
             const QJsonObject bounds = shape["bounds"].toObject();
             // In twips the square runs from x 6400 to 8960. Its top edge is at 4800 - 2560 =
             // 2240, which is yMin because y grows downwards in the movie.
             EXPECT_NEAR(bounds["xMin"].toInt(), Twips(0, 0).x(), 1);
             EXPECT_NEAR(bounds["xMax"].toInt(), Twips(1000, 0).x(), 1);
             EXPECT_NEAR(bounds["yMin"].toInt(), Twips(0, 1000).y(), 1);
         }},
        {"quadratic segment", [](Painted& d) { d.Add(Quad({0, 0}, {500, 1000}, {1000, 0}), 4, 0); },
         [](const QJsonObject&, const QJsonObject&, const Edges& e) {
             // How many curves the segment is cut into is left open. What counts is that all
             // pieces are curves and that the path starts and ends on the segment's ends.
             EXPECT_GE(e.curved, 1);
             EXPECT_EQ(e.straight, 0);
             ASSERT_FALSE(e.anchors.empty());
             const QPointF a = e.anchors.front(), b = e.anchors.back();
             const QPointF p = Twips(0, 0), q = Twips(1000, 0);
             const auto near = [](QPointF u, QPointF v) { return std::hypot(u.x() - v.x(), u.y() - v.y()) < 2; };
             // The export may run the stroke in either direction, so both pairings of the ends are
             // accepted.
             EXPECT_TRUE((near(a, p) && near(b, q)) || (near(a, q) && near(b, p)));
         }},
        {"cubic segment stays on its curve",
         [](Painted& d) { d.Add(Cubic({0, 0}, {0, 1500}, {1500, 1500}, {1500, 0}), 4, 0); },
         [](const QJsonObject&, const QJsonObject&, const Edges& e) {
             EXPECT_GE(e.curved + e.straight, 2) << "one cubic, several pieces";
             for (const QPointF& a : e.anchors) {
                 double best = 1e9;
                 // The curve moves at most 4500 drawing units, or 11520 twips, per unit of t, so
                 // neighbouring samples are at most 5.76 twips apart and a point on the curve is
                 // within 2.88 of one. Fewer samples would break the limit of 3 for correct
                 // anchors.
                 for (int i = 0; i <= 2000; ++i) {
                     const double t = i / 2000.0, u = 1 - t;
                     // The Bernstein form without its zero terms: x has weight on the last two
                     // points, y on the middle two. At t = 0.5 this is drawing point (750, 1125).
                     const QPointF p = Twips(3 * u * t * t * 1500 + t * t * t * 1500,
                                             3 * u * u * t * 1500 + 3 * u * t * t * 1500);
                     best = std::min(best, std::hypot(p.x() - a.x(), p.y() - a.y()));
                 }
                 EXPECT_LT(best, 3.0) << a.x() << "," << a.y();
             }
         }},
        {"line type 4 is twice its thickness wide on screen",
         [](Painted& d) { d.Add(MakePath({{0, 0}, {1000, 200}}), 4, 0, 0, 10.0f); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges&) {
             ASSERT_EQ(Lines(shape).size(), 1);
             // 10 * 2 * 2.56 = 51.2 twips. The root stands for the matrix's scale as a length,
             // which is positive although the matrix flips y.
             EXPECT_NEAR(Lines(shape)[0].toObject()["width"].toInt(), std::sqrt(kUnit * kUnit) * 10 * 2 * kTwips, 1);
             EXPECT_EQ(Lines(shape)[0].toObject()["fill"].toObject()["color"].toObject()["b"].toInt(), 255);
         }},
        {"line type 3 is a hairline", [](Painted& d) { d.Add(MakePath({{0, 0}, {1000, 200}}), 3, 0, 0, 10.0f); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges&) {
             // A zero-width line: the writer's one-twip hairline.
             ASSERT_EQ(Lines(shape).size(), 1);
             EXPECT_EQ(Lines(shape)[0].toObject()["width"].toInt(), 1);
         }},
        {"line type 2 draws no line", [](Painted& d) { d.Square(0, 0, 1000, kRed, 2, 10.0f); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges&) {
             // The strokes still bound the fill, so the red square is exported although its
             // outline isn't drawn.
             EXPECT_TRUE(Lines(shape).isEmpty());
             EXPECT_EQ(Fills(shape).size(), 1);
         }},
        {"fills on both sides",
         [](Painted& d) {
             // The two squares meet along x = 1000. Each brings its own stroke there with the fill
             // on its own side.
             d.Square(0, 0, 1000, kRed);
             d.Square(1000, 0, 1000, kBlue);
         },
         [](const QJsonObject&, const QJsonObject& shape, const Edges& e) {
             ASSERT_EQ(Fills(shape).size(), 2);
             int both = 0;
             int left = 0, right = 0;
             // A style change lists just what it changes, so the fills in force are carried along
             // from one record to the next. Looking at single records would miss an edge whose two
             // sides were set at different times.
             for (const QJsonObject& c : e.changes) {
                 left = c.contains("leftFill") ? c["leftFill"].toInt() : left;
                 right = c.contains("rightFill") ? c["rightFill"].toInt() : right;
                 both += left != 0 && right != 0 && left != right;
             }
             EXPECT_GE(both, 1) << "the shared edge has red on one side and blue on the other";
         }},
        {"a style change starts a new stroke",
         [](Painted& d) {
             // The strokes join at (1000, 0) and differ in colour alone, so the second style
             // change can't be put down to a gap in the path.
             d.Add(MakePath({{0, 0}, {1000, 0}}), 4, 0, 0, 1.0f, kRed);
             d.Add(MakePath({{1000, 0}, {1000, 1000}}), 4, 0, 0, 1.0f, kBlue);
         },
         [](const QJsonObject&, const QJsonObject& shape, const Edges& e) {
             EXPECT_EQ(Lines(shape).size(), 2);
             EXPECT_EQ(e.styleChanges, 2);
             EXPECT_EQ(e.straight, 2);
         }},
        {"linear gradient", [](Painted& d) { Triangle(d, kLinear, 1000); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges&) {
             ASSERT_EQ(Fills(shape).size(), 1);
             const QJsonObject fill = Fills(shape)[0].toObject();
             EXPECT_EQ(fill["type"].toInt(), kLinearFill);
             // An SWF gradient square is 32768 twips wide, which is 1638.4 pixels. The scale is
             // 640 / 1638.4 * 1000 / 5000 = 0.078125, and 32768 * 0.078125 = 2560 twips, the 1000
             // drawing units asked for.
             EXPECT_NEAR(Fixed(fill["matrix"].toObject(), "scaleX"), kWidth / 1638.4 * 1000 * kUnit, 1e-4);
             EXPECT_NEAR(Fixed(fill["matrix"].toObject(), "scaleY"), kWidth / 1638.4 * 1000 * kUnit, 1e-4);
             // The gradient's middle, (0.5, 0.5) of its square, lands on drawing point (500, 500).
             EXPECT_NEAR(fill["matrix"].toObject()["translateX"].toInt(), Twips(500, 500).x(), 2);
             EXPECT_NEAR(fill["matrix"].toObject()["translateY"].toInt(), Twips(500, 500).y(), 2);
             const QJsonArray stops = fill["gradient"].toObject()["colors"].toArray();
             ASSERT_EQ(stops.size(), 2);
             EXPECT_EQ(stops[0].toObject()["ratio"].toInt(), 0);
             EXPECT_EQ(stops[1].toObject()["ratio"].toInt(), 255);
             EXPECT_EQ(stops[1].toObject()["color"].toObject()["b"].toInt(), 255);
         }},
        {"radial gradient", [](Painted& d) { Triangle(d, kRadial, 500); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges&) {
             ASSERT_EQ(Fills(shape).size(), 1);
             const QJsonObject fill = Fills(shape)[0].toObject();
             EXPECT_EQ(fill["type"].toInt(), kRadialFill);
             // For a radial gradient the placement's scale is the radius, so half the gradient
             // square, 819.2 pixels, counts: 640 / 819.2 * 500 / 5000 = 0.078125, and 16384 *
             // 0.078125 = 1280 twips, or 500 drawing units.
             EXPECT_NEAR(Fixed(fill["matrix"].toObject(), "scaleX"), kWidth / 819.2 * 500 * kUnit, 1e-4);
             // The centre of a radial gradient sits on the origin of its placement, not on the
             // middle of a unit square as with the linear one.
             EXPECT_NEAR(fill["matrix"].toObject()["translateX"].toInt(), Twips(0, 0).x(), 2);
             const QJsonArray stops = fill["gradient"].toObject()["colors"].toArray();
             ASSERT_EQ(stops.size(), 3);
             // 255.9999 * 0.5 is just below 128 and is cut to 127. The factor makes position 1.0
             // give 255 without ever reaching 256.
             EXPECT_EQ(stops[1].toObject()["ratio"].toInt(), int(255.9999 * 0.5));
         }},
        {"at most 8 gradient steps", [](Painted& d) { Triangle(d, kMany, 1000); },
         [](const QJsonObject&, const QJsonObject& shape, const Edges&) {
             ASSERT_EQ(Fills(shape).size(), 1);
             const QJsonArray stops = Fills(shape)[0].toObject()["gradient"].toObject()["colors"].toArray();
             ASSERT_EQ(stops.size(), 8);
             // The first eight stops keep their own positions and the last two are dropped.
             // Nothing is stretched to fill the range, so the last ratio is 255.9999 * 7 / 9 cut
             // to 199.
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(stops[i].toObject()["ratio"].toInt(), int(255.9999 * (i / 9.0))) << i;
         }},
        {"texture fill names one JPEG character", [](Painted& d) { Triangle(d, kTexture, 100); },
         [](const QJsonObject& json, const QJsonObject& shape, const Edges&) {
             ASSERT_EQ(Fills(shape).size(), 1);
             const QJsonObject fill = Fills(shape)[0].toObject();
             EXPECT_EQ(fill["type"].toInt(), kBitmapFill);
             EXPECT_TRUE(fill["repeating"].toBool());
             // A bitmap fill's matrix maps pixels to twips. The picture is 100 drawing units, 256
             // twips, on each side: 256 / 8 = 32 twips per pixel across and 256 / 4 = 64 down.
             EXPECT_NEAR(Fixed(fill["matrix"].toObject(), "scaleX"), 20.0 * kWidth / 8 * 100 * kUnit, 1e-3);
             EXPECT_NEAR(Fixed(fill["matrix"].toObject(), "scaleY"), 20.0 * kWidth / 4 * 100 * kUnit, 1e-3);
             const std::vector<QJsonObject> bitmaps = TagsNamed(json, "DefineBitmap");
             ASSERT_EQ(bitmaps.size(), 1u);
             // The fill refers to the bitmap by character id, so the single DefineBitmap has to
             // carry the same id.
             EXPECT_EQ(fill["bitmapId"].toInt(), bitmaps[0]["id"].toInt());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Movie m;
        Painted d;
        c.paint(d);
        // In the test body itself a fatal failure ends the whole table, not just this row.
        ASSERT_TRUE(m.Export(*d.owner));
        const QJsonObject json = m.WriteAndRead();
        const QJsonObject shape = OnlyShape(json);
        c.check(json, shape, ReadEdges(shape));
    }
}

// A shape too large for the coordinate range is divided by the shape scale, and its placement
// multiplies it back. The test checks both halves and that their product is the size drawn.
TEST(ExportDrawing, DrawingBeyondTheShapeRangeIsShrunkAndPlacedAtItsTrueSize)
{
    Movie m;
    Painted d;
    d.Square(0, 0, 20000, kRed);
    ASSERT_TRUE(m.Export(*d.owner));
    // Extent: 640 / 250 = 2 (whole) x 20000 = 40000, above 32000.
    EXPECT_NEAR(m.exporter.GetShapeScale(*d.owner), 40000.0 / 32000.0, 1e-6);
    const QJsonObject json = m.WriteAndRead();
    const QJsonObject bounds = OnlyShape(json)["bounds"].toObject();
    const double shapeWidth = bounds["xMax"].toInt() - bounds["xMin"].toInt();
    // 0.8 is 1 / 1.25. The shape is stored 20000 * 0.8 * 2.56 = 40960 twips wide, and the
    // placement's 1.25 brings it back to 51200.
    EXPECT_NEAR(shapeWidth, 20000 * 0.8 * kUnit * kTwips, 2);
    const std::vector<QJsonObject> places = TagsNamed(json, "PlaceObject");
    ASSERT_EQ(places.size(), 1u);
    const QJsonObject matrix = places[0]["matrix"].toObject();
    EXPECT_NEAR(Fixed(matrix, "scaleX"), 1.25, 1e-4);
    EXPECT_NEAR(Fixed(matrix, "scaleY"), 1.25, 1e-4);
    // Grown about the drawing origin: the left edge stays where it was drawn.
    EXPECT_NEAR(bounds["xMin"].toInt() * 1.25 + matrix["translateX"].toInt(), Twips(0, 0).x(), 2);
    EXPECT_NEAR(shapeWidth * 1.25, 20000 * kUnit * kTwips, 3);
}

TEST(ExportDrawing, OnlyInvisibleStrokesGiveNoShape)
{
    Movie m;
    Painted d;
    // Put in the layer as it is: the facade would erase it at once.
    vt::AddStroke(d.layer, MakePath({{0, 0}, {1000, 0}}));
    // A false result means nothing was placed. It isn't an error, and the movie can still be
    // written.
    EXPECT_FALSE(m.Export(*d.owner));
    bool known = false;
    // A null shape alone can't tell a drawing never exported from one that was exported and draws
    // nothing; the second argument does.
    EXPECT_EQ(m.exporter.FindShape(*d.owner, &known), nullptr);
    EXPECT_TRUE(known) << "recorded as drawing nothing";
    EXPECT_EQ(m.movie.GetFrame(0)->GetCharacterCount(), 0);
    EXPECT_TRUE(TagsNamed(m.WriteAndRead(), "DefineShape").empty());

    // A cell without a vector drawing places nothing either.
    AS_DopeSheetDrawingObj empty;
    EXPECT_FALSE(m.Export(empty));
}

TEST(ExportDrawing, SameDrawingInManyFramesIsOneCharacter)
{
    Movie m;
    // Makes three frames together with the one from the fixture.
    m.movie.CreateFrames(2);
    Painted d;
    d.Square(0, 0, 1000, kRed, 4);
    // The second frame places the drawing elsewhere. The placement belongs to the frame and not to
    // the shape, so it must not lead to a second character.
    const flaMatrix moved(1, 0, 0, 1, 0.1f, 0.0f);
    ASSERT_TRUE(m.Export(*d.owner, 0));
    ASSERT_TRUE(m.Export(*d.owner, 1, &moved));
    ASSERT_TRUE(m.Export(*d.owner, 2));
    EXPECT_EQ(m.sizes.GetItemCount(), 2u) << "Other and the drawing";
    const QJsonObject json = m.WriteAndRead();
    // Three placements share one definition. This would count more if the shape were looked up by
    // frame or matrix as well as by drawing.
    EXPECT_EQ(TagsNamed(json, "DefineShape").size(), 1u);
    EXPECT_EQ(json["header"].toObject()["frameCount"].toInt(), 3);
}

// The driver frees drawings while the exporter lives on; a new drawing built
// in the same storage is a different picture.
TEST(ExportDrawing, NewDrawingInTheStorageOfAFreedOneGetsItsOwnShape)
{
    Movie m;
    m.movie.CreateFrames(1);
    // Building both drawings in this buffer makes them share an address for certain, which two
    // heap allocations wouldn't guarantee. The alignment has to be asked for, as a char array has
    // none of its own.
    alignas(AS_DopeSheetDrawingObj) unsigned char storage[sizeof(AS_DopeSheetDrawingObj)];
    auto* first = new (storage) AS_DopeSheetDrawingObj();
    {
        // The inner block ends the life of the edit facade before the drawing it works on is
        // destroyed below.
        Painted d(first);
        d.Square(0, 0, 1000, kRed);
        ASSERT_TRUE(m.Export(*first, 0));
    }
    // Objects built with placement new need their destructor called by hand; the buffer is merely
    // storage.
    first->~AS_DopeSheetDrawingObj();
    auto* second = new (storage) AS_DopeSheetDrawingObj();
    // The premise of the test: if the addresses differed, a cache keyed by address would pass as
    // well.
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    {
        Painted d(second);
        d.Square(0, 0, 2000, kBlue);
        ASSERT_TRUE(m.Export(*second, 1));
    }
    second->~AS_DopeSheetDrawingObj();

    // Written after both drawings are gone, so the movie has to hold everything it needs by then.
    const QJsonObject json = m.WriteAndRead();
    const std::vector<QJsonObject> shapes = TagsNamed(json, "DefineShape");
    ASSERT_EQ(shapes.size(), 2u);
    // The definitions come in the order of the exports. Size and colour both differ, so a reused
    // first shape would show up here as well as in the count.
    EXPECT_EQ(Fills(shapes[0])[0].toObject()["color"].toObject()["r"].toInt(), 200);
    EXPECT_EQ(Fills(shapes[1])[0].toObject()["color"].toObject()["b"].toInt(), 255);
}

// Palette information: every coloured style of a shape names its colour once
// with the colour id, the colour name and the name of the first palette
// holding it; a colour of id 0 (a palette's, or a texture line's) is never
// named; nothing at all when the tag is off.
TEST(ExportDrawing, PaletteInformationNamesEachColouredStyleOnce)
{
    // Continues the ids of the fixture's colours. This one is added to the second palette alone.
    enum : long long { kWood = 108 };
    struct Named {
        // What the movie is expected to say about one style: the colour's id, its name and the
        // name of its palette.
        long long id;
        const char* name;
        const char* palette;
    };
    const struct {
        const char* what;
        bool tag;
        long long fill;
        int lineType;
        long long line;
        std::optional<Named> fillInfo, lineInfo; // none: no information for the style
    } cases[] = {
        {"held by two palettes: the first one names it", true, kRed, 4, kBlue, Named{kRed, "Red", "Characters"},
         Named{kBlue, "Blue", "Characters"}},
        {"held by the second palette alone", true, kWood, 4, kWood, Named{kWood, "Wood", "Props"},
         Named{kWood, "Wood", "Props"}},
        {"colour id 0: a palette's fill and a texture line", true, 0, 4, kTexture, std::nullopt, std::nullopt},
        {"tag off", false, kRed, 4, kBlue, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Movie m;
        // Set before the export, since the information is gathered while the drawing is exported.
        m.movie.m_paletteFlag = c.tag;
        // Colour 0 exists in the palette and is painted with, so its missing name comes from the
        // id and not from a failed lookup.
        m.Solid(0, "Zero", {10, 10, 10, 255});
        // A second palette after the first, sharing one colour id with it.
        m.palette = m.palettes.CreateNewPalette(UT_String("Props"), UT_String("Day"));
        // The same id as the first palette's "Red" under another name. If the second palette won,
        // the information would read "Crimson" from "Props".
        m.Solid(kRed, "Crimson", {150, 0, 0, 255});
        m.Solid(kWood, "Wood", {120, 80, 40, 255});
        Painted d;
        d.Square(0, 0, 1000, c.fill, c.lineType, 1.0f, c.line);
        ASSERT_TRUE(m.Export(*d.owner));
        // The styles are checked on the shape in memory, as the information is found by a style's
        // key there.
        const flaGeometry* shape = m.exporter.FindShape(*d.owner);
        ASSERT_NE(shape, nullptr);
        // Asks for the information without creating it, so null means that no colour was named.
        const flaPalette* info = m.movie.GetExistingPaletteInformation();
        if (!c.tag) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        // Made with the first colour it names.
        EXPECT_EQ(info != nullptr, c.fillInfo || c.lineInfo);
        // Looks the style up by its key and compares id, colour name and palette name. With
        // nothing expected, the entry itself must be absent; an empty one would fail.
        const auto expect = [&](const flaColor* style, const std::optional<Named>& named, const char* kind) {
            const flaPalette::ColourInfo* found = info ? info->GetColourInformation(style->flashKey) : nullptr;
            if (!named) {
                EXPECT_EQ(found, nullptr) << kind << " named " << (found ? found->GetName().utf8() : "")
                                          << ", colour " << (found ? found->GetColourId() : 0);
                return;
            }
            // Leaves just this lambda, so the other styles of the shape are still checked.
            ASSERT_NE(found, nullptr) << kind;
            EXPECT_EQ(found->GetColourId(), named->id) << kind;
            EXPECT_EQ(found->GetName().utf8(), named->name) << kind;
            EXPECT_EQ(found->GetPaletteName().utf8(), named->palette) << kind;
        };
        int fills = 0, lines = 0;
        for (const flaSubGeometry* child : shape->GetSubGeometries()) {
            for (const flaColor* fill : child->GetFills()) {
                ++fills;
                expect(fill, c.fillInfo, "fill");
            }
            for (const flaColor* line : child->GetLines()) {
                ++lines;
                expect(line, c.lineInfo, "line");
            }
        }
        EXPECT_EQ(fills, 1) << "one style, named once";
        // Line type 4 gives visible lines, and their number is left open. Every one of them has
        // already been checked against the same expected name.
        if (c.lineType == 4) {
            EXPECT_GE(lines, 1);
        } else {
            EXPECT_EQ(lines, 0);
        }
    }
}

// The bitmap exporter's shape and fill caches follow the same rule.
TEST(ExportDrawing, NewBitmapDrawingInTheStorageOfAFreedOneGetsItsOwnShape)
{
    Movie m;
    m.movie.CreateFrames(1);
    // Makes a picture in a single colour. The pixel map is released to the bitmap and the bitmap
    // goes to the drawing object, so the lambda keeps nothing.
    const auto image = [](unsigned w, unsigned h, unsigned char red) {
        auto map = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(w, h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                map->SetPixelAt(x, y, BM_PixelRgb24{red, 40, 40});
        return new GR_BitmapDrawingObj(new BM_VZTBitmap(map.release()));
    };
    alignas(AS_DopeSheetDrawingObj) unsigned char storage[sizeof(AS_DopeSheetDrawingObj)];
    auto* first = new (storage) AS_DopeSheetDrawingObj();
    // This picture and the 32 by 8 one below both have 256 pixels, so their pixel count can't tell
    // them apart; their sides and colours do.
    first->SetDrawingObj(image(16, 16, 200));
    // Goes straight to the bitmap exporter, whose caches are separate from those of the drawing
    // exporter.
    ASSERT_TRUE(m.bitmaps.ExportBitmap(*m.movie.GetFrame(0), 1, UT_String("A"), first, nullptr, 0, flaColorXForm(), 0));
    first->~AS_DopeSheetDrawingObj();
    auto* second = new (storage) AS_DopeSheetDrawingObj();
    second->SetDrawingObj(image(32, 8, 20));
    ASSERT_TRUE(m.bitmaps.ExportBitmap(*m.movie.GetFrame(1), 1, UT_String("B"), second, nullptr, 0, flaColorXForm(), 0));
    second->~AS_DopeSheetDrawingObj();

    const QJsonObject json = m.WriteAndRead();
    const std::vector<QJsonObject> shapes = TagsNamed(json, "DefineShape");
    ASSERT_EQ(shapes.size(), 2u);
    const QJsonObject a = shapes[0]["bounds"].toObject(), b = shapes[1]["bounds"].toObject();
    // Compares width minus height: nothing for the square picture, a clear difference for the wide
    // one. A first shape reused for the second drawing would give equal values.
    EXPECT_NE(a["xMax"].toInt() - a["xMin"].toInt() - (a["yMax"].toInt() - a["yMin"].toInt()),
              b["xMax"].toInt() - b["xMin"].toInt() - (b["yMax"].toInt() - b["yMin"].toInt()))
        << "a square picture, then a wide one";
    EXPECT_NE(Fills(shapes[0])[0].toObject()["bitmapId"].toInt(), Fills(shapes[1])[0].toObject()["bitmapId"].toInt());
}

// The look: drawings painted through the edit facade, exported through the
// driver into one-frame movies, drawn from swf-parser's reading by
// tests/tools/swf_to_svg.py and rasterised by rsvg-convert, against the frame
// renderer's picture of the same scene.
TEST(ExportDrawing, MovieLooksLikeTheFrameRenderer)
{
    // Adds a text layer to the drawing. Its assertion ends just this lambda, so the loop below has
    // to ask whether one failed.
    const auto text = [](Painted& d, const char* words, long long colour, int size) {
        GR_TextLayer* layer = d.access.CreateTextLayerAboveNoUndo(nullptr);
        const unsigned font = swfdriver::DejaVuSans();
        ASSERT_TRUE(layer && font != ~0u) << "DejaVu Sans (fonts-dejavu-core) is needed";
        layer->setFont(font);
        layer->setSize(size);
        layer->setFillColor(colour);
        layer->insertString(UT_String(words));
    };
    const struct {
        const char* what;
        std::function<void(Painted&)> paint;
    } cases[] = {
        {"painted art, gradients, a texture and a pencil line",
         [](Painted& d) {
             d.Square(-1500, -1000, 1000, kRed);
             Triangle(d, kLinear, 1000);
             d.access.BeginOperations(GR_DrawingAccess::TopologicalFill);
             d.access.Insert(vt::Data(MakePath({{-1500, 500}, {-500, 500}, {-500, 1500}, {-1500, 500}}),
                                      Placed(kTexture, 100)),
                             d.layer);
             // Placed by a full matrix: the radius is 600 and the centre (1000, -1100), inside the
             // triangle. Placed() could only put the centre on the drawing origin.
             d.access.Insert(vt::Data(MakePath({{500, -1500}, {1500, -1500}, {1000, -500}, {500, -1500}}),
                                      GR_Color::CreateWith(CM_ColorId_t(kRadial),
                                                           GR_Matrix2x3(600, 0, 0, 600, 1000, -1100))),
                             d.layer);
             d.access.EndOperations(true);
             // Thickness 20 gives a line of 20 * 2 * 2.56 = 102.4 twips, about five pixels, wide
             // enough for a missing line to count in the comparison.
             d.Add(MakePath({{-2000, -1700}, {1500, -1700}}), 4, 0, 0, 20.0f, kBlue);
             d.Add(Cubic({-2000, 1700}, {-1000, 2500}, {0, 900}, {1500, 1700}), 4, 0, 0, 8.0f, kRed);
         }},
        {"text beside painted art",
         [&](Painted& d) {
             d.Square(-1800, -1200, 600, kBlue);
             text(d, "Vorl AV", kRed, 96);
         }},
        {"text in a drawing shrunk to the shape range",
         [&](Painted& d) {
             // The far square makes the drawing 17000 units wide: 34000
             // twips, so its shape is shrunk and placed grown back.
             d.Square(-17000, 0, 500, kBlue);
             // The frame reaches 2500 drawing units to either side of the origin, so the far
             // square is out of view. This one and the text show whether growing the shape back
             // puts things in their place.
             d.Square(300, -1200, 900, kRed);
             text(d, "Big", kBlue, 120);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Movie m;
        // The scene uses the fixture's palettes, so the colour ids in the drawing mean the same
        // here. The fixture's own movie and exporters aren't used in this test.
        st::SceneBuilder s(1, nullptr, &m.palettes);
        s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
        AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("art"), DopeSheetLevelId(77));
        const DopeSheetDrawingId id = level->CreateDrawing();
        level->SetCellDrawingId(id, 0, 1);
        s.Scene().AddLevel(level, false);
        // Paints into the level's own drawing, so that the renderer and the export both work from
        // the same object.
        Painted d(level->GetDrawing(id));
        c.paint(d);
        // A fatal assertion inside paint returns from the lambda alone. Without this the loop
        // would go on and compare a picture that lacks its text.
        if (HasFatalFailure())
            return;
        auto e = swfdriver::Export(s);
        ASSERT_TRUE(e->written);
        ASSERT_EQ(e->frames.size(), 1u);
        // Antialiased edges and the JPEG texture differ a little; a misplaced,
        // missing or miscoloured part costs far more than this allows.
        swfdriver::ExpectFramesLookLikeTheRenderer(*e, s.Scene(), 1, 28.0, c.what);
    }
}

namespace {

// A font is referred to by its place in the list of available fonts. Without a list or a matching
// name the result is ~0u, which callers must test before using it.
unsigned FontIndex(const char* name)
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    for (unsigned i = 0; list && i < list->size(); ++i)
        if ((*list)[i].first == name)
            return i;
    return ~0u;
}

// One text layer of one run in a new drawing.
struct Texted : Painted {
    // Fatal assertions can't be used in a constructor, so a missing layer or font leaves ok false
    // and the drawing without text. Tests assert ok before they export.
    Texted(const char* text, bool kerning, long long colour, unsigned size = 72)
    {
        GR_TextLayer* layer = access.CreateTextLayerAboveNoUndo(nullptr);
        font = FontIndex("DejaVu Sans book");
        if (!layer || font == ~0u)
            return;
        layer->setFont(font);
        layer->setSize(size);
        layer->setKerning(kerning);
        layer->setFillColor(colour);
        layer->insertString(UT_String(text));
        ok = true;
    }
    unsigned font = ~0u;
    bool ok = false;
};

// One advance for each glyph, in order over all records, so a text split into several records
// compares like one in a single record.
std::vector<int> Advances(const QJsonObject& text)
{
    std::vector<int> out;
    for (const QJsonValue& r : text["records"].toArray())
        for (const QJsonValue& e : r.toObject()["entries"].toArray())
            out.push_back(e.toObject()["advance"].toInt());
    return out;
}

} // namespace

TEST(ExportDrawing, TextRunsBecomeTextCharactersWithTheirGlyphsOnce)
{
    Movie m;
    m.movie.CreateFrames(1);
    // Equal words, but different kerning and colours. Characters shared by their text alone would
    // merge these two.
    Texted kerned("AVAV", true, kLinear), plain("AVAV", false, kRed);
    ASSERT_TRUE(kerned.ok && plain.ok) << "DejaVu Sans (fonts-dejavu-core) is needed";
    ASSERT_TRUE(m.Export(*kerned.owner, 0));
    ASSERT_TRUE(m.Export(*kerned.owner, 1)) << "the same run again";
    // Frame 1 already holds the first text at depth 1, so this one goes to depth 5.
    ASSERT_TRUE(m.Export(*plain.owner, 1, nullptr, 5)) << "equal text, another run";
    EXPECT_EQ(m.exporter.GetTextCount(), 2);

    const QJsonObject json = m.WriteAndRead();
    // Either kind of text tag is accepted, as the rest of the test depends on the records and not
    // on the tag's name.
    const std::vector<QJsonObject> texts = TagsNamed(json, "DefineDynamicText").empty()
                                               ? TagsNamed(json, "DefineText")
                                               : TagsNamed(json, "DefineDynamicText");
    ASSERT_EQ(texts.size(), 2u);
    std::vector<QJsonObject> fonts;
    for (const char* name : {"DefineFont", "DefineGlyphFont", "DefineFontInfo"})
        for (const QJsonObject& f : TagsNamed(json, name))
            fonts.push_back(f);
    ASSERT_GE(fonts.size(), 1u);
    // Both texts use the same font and the same letters, so their glyphs have to be shared. A font
    // for each text would give 2.
    EXPECT_EQ(TagsNamed(json, "DefineGlyphFont").size() + TagsNamed(json, "DefineFont").size(), 1u)
        << "one font for DejaVu Sans, plain";
    // Texts come in the order they were first exported, so the kerned one is first.
    const std::vector<int> withKerning = Advances(texts[0]), without = Advances(texts[1]);
    ASSERT_EQ(withKerning.size(), 4u);
    ASSERT_EQ(without.size(), 4u);
    EXPECT_NE(withKerning, without) << "A and V kern";
    // A text at the drawing's origin starts at the middle of the frame.
    const std::vector<QJsonObject> places = TagsNamed(json, "PlaceObject");
    ASSERT_FALSE(places.empty());
    // The placement and the first record's offset each hold a part of the position; together they
    // give the frame's middle, 6400 twips, within one pixel.
    EXPECT_NEAR(places[0]["matrix"].toObject()["translateX"].toInt() + texts[0]["records"].toArray()[0].toObject()["offsetX"].toInt(),
                kTwips / 2, 20);
    // Gradient text takes its first marker's colour.
    const QJsonObject a = texts[0]["records"].toArray()[0].toObject()["color"].toObject();
    // The first marker of the linear gradient is pure red and the last pure blue, so red 255 with
    // blue 0 rules out both the last stop and a mixture.
    EXPECT_EQ(a["r"].toInt(), 255);
    EXPECT_EQ(a["b"].toInt(), 0);
}

// A pair's kerning in the movie grows with the text's size as the drawing
// sets it: at half the size, half the change to the advance.
TEST(ExportDrawing, TextKerningScalesOnceWithTheSize)
{
    std::vector<int> deltas;
    // The larger size comes first, so deltas[0] is the full change and deltas[1] the one expected
    // to be half of it.
    for (unsigned size : {72u, 36u}) {
        Movie m;
        m.movie.CreateFrames(1);
        Texted kerned("AV", true, kLinear, size), plain("AV", false, kRed, size);
        ASSERT_TRUE(kerned.ok && plain.ok) << "DejaVu Sans (fonts-dejavu-core) is needed";
        ASSERT_TRUE(m.Export(*kerned.owner, 0));
        ASSERT_TRUE(m.Export(*plain.owner, 0, nullptr, 5));
        const QJsonObject json = m.WriteAndRead();
        const std::vector<QJsonObject> texts = TagsNamed(json, "DefineDynamicText").empty()
                                                   ? TagsNamed(json, "DefineText")
                                                   : TagsNamed(json, "DefineDynamicText");
        ASSERT_EQ(texts.size(), 2u);
        const std::vector<int> withKerning = Advances(texts[0]), without = Advances(texts[1]);
        ASSERT_EQ(withKerning.size(), 2u);
        ASSERT_EQ(without.size(), 2u);
        // The kerning of a pair is added to the advance of its first glyph, so entry 0 carries it.
        // Subtracting the text without kerning leaves the kerning alone.
        deltas.push_back(withKerning[0] - without[0]);
    }
    // Without this a movie that ignores kerning would pass, since 0 is half of 0.
    ASSERT_NE(deltas[0], 0) << "A and V kern";
    // Advances are whole numbers, so each difference carries rounding. Scaling twice would give a
    // quarter instead of half.
    EXPECT_NEAR(double(deltas[1]), deltas[0] / 2.0, 2.0) << "at 72 pt " << deltas[0] << ", at 36 pt " << deltas[1];
}

// Every contour of a glyph's outline reaches the font whole: each starts
// with a move and closes on its start, as many as the outline has (a
// contour's last run of edges is kept when the next contour begins).
TEST(ExportDrawing, GlyphsKeepEveryContourWhole)
{
    Movie m;
    // Letters made of several contours, such as the dot and stem of i or the two holes of B. Five
    // different characters are expected to give five glyphs.
    const char* const text = "iBgo%";
    Texted t(text, false, kRed);
    ASSERT_TRUE(t.ok) << "DejaVu Sans (fonts-dejavu-core) is needed";
    ASSERT_TRUE(m.Export(*t.owner, 0));
    const QJsonObject json = m.WriteAndRead();
    const std::vector<QJsonObject> fonts = TagsNamed(json, "DefineFont");
    ASSERT_EQ(fonts.size(), 1u);
    // The two arrays run in parallel: the code unit at g tells which character the glyph at g
    // draws.
    const QJsonArray glyphs = fonts[0]["glyphs"].toArray(), codes = fonts[0]["codeUnits"].toArray();
    ASSERT_EQ(glyphs.size(), 5);
    ASSERT_EQ(codes.size(), 5);
    for (int g = 0; g < glyphs.size(); ++g) {
        const unsigned short code = static_cast<unsigned short>(codes[g].toInt());
        SCOPED_TRACE(std::string(1, char(code)));
        FM_const_StrokeIterator begin, end;
        // The reference outline comes from the font manager by the same font index and plain
        // style. A result of 0 means that the iterators are set.
        ASSERT_EQ(FontManager::getChar(t.font, FontManager::PLAIN, code, begin, end), 0);
        int outlineContours = 0;
        // An element of type 0 begins a contour, so counting them gives the number of contours.
        for (FM_const_StrokeIterator it = begin; it != end; ++it)
            outlineContours += it.type() == 0;
        int contours = 0;
        double x = 0, y = 0, startX = 0, startY = 0;
        for (const QJsonValue& v : glyphs[g].toObject()["records"].toArray()) {
            const QJsonObject r = v.toObject();
            if (r.contains("moveTo")) {
                // Each move is also the end of the contour before it, so the pen must be back at
                // that one's start. The first move has none before it.
                if (contours > 0) {
                    EXPECT_NEAR(x, startX, 1.0) << "contour " << contours << " closes";
                    EXPECT_NEAR(y, startY, 1.0) << "contour " << contours << " closes";
                }
                x = startX = r["moveTo"].toObject()["x"].toDouble();
                y = startY = r["moveTo"].toObject()["y"].toDouble();
                ++contours;
            } else if (r.contains("delta")) {
                x += r["delta"].toObject()["x"].toDouble();
                y += r["delta"].toObject()["y"].toDouble();
            }
        }
        // No move follows the last contour, so its closing is checked after the loop. A glyph
        // without records passes here with all zeros and is caught by the contour count.
        EXPECT_NEAR(x, startX, 1.0) << "the last contour closes";
        EXPECT_NEAR(y, startY, 1.0) << "the last contour closes";
        EXPECT_EQ(contours, outlineContours);
    }
}

TEST(ExportDrawing, ColourContextAndMergedDrawings)
{
    Movie m;
    m.movie.CreateFrames(1);
    // Another scene's palettes: the same colour id, another value.
    CM_PaletteList other;
    CM_Palette* palette = other.CreateNewPalette(UT_String("Night"), UT_String("Dark"));
    auto* dark = new CM_Color(palette->GetCurrentStyleId(), UT_String("Red"), CM_Color::Solid, kRed, true);
    dark->AddColorMarker(palette->GetCurrentStyleId(), CM_GradientData(0.0, CM_Rgba(90, 0, 0, 255)));
    palette->AddColor(dark);
    // Replaces the palettes the exporter was built with. From here on kRed stands for the dark red
    // of the other list.
    m.exporter.SetColorContext(other, AS_DopeSheetId(0));
    EXPECT_EQ(m.exporter.GetPalette(), &other);
    EXPECT_EQ(m.exporter.GetDopeSheetId(), AS_DopeSheetId(0));

    // Merged through a placement (the optimiser's merge): twice the size,
    // moved by (100, 0).
    Painted source;
    source.Square(0, 0, 500, kRed);
    Painted target;
    VS_Matrix placement = VS_Matrix::CreateIdentity();
    // Scale first, then move: the corner at 500 goes to 500 * 2 + 100 = 1100. The other way round
    // the box would run from 200 to 1200.
    placement.Scale(2, 2, 1);
    placement.Translate(100, 0, 0);
    m.exporter.MergeDrawings(source.vector, target.vector, placement);
    const GR_Box2d box = target.vector->GetBox();
    EXPECT_NEAR(box.GetMin().x, 100, 1e-6);
    EXPECT_NEAR(box.GetMax().x, 1100, 1e-6);
    // Counts the filled sides over all strokes and layers, both sides of each stroke. Four strokes
    // filled on the inside give 4; a fill lost or spread to the outside would change the sum.
    int coloured = 0;
    for (int i = 0; i < target.vector->GetLayerCount(); ++i)
        for (const GR_VectorStroke* s : target.vector->GetLayerAt(unsigned(i))->GetStrokes())
            coloured += (s->GetColor(0) ? 1 : 0) + (s->GetColor(1) ? 1 : 0);
    EXPECT_EQ(coloured, 4) << "the square's four inner sides keep their fill";

    ASSERT_TRUE(m.Export(*target.owner, 0));
    const QJsonObject json = m.WriteAndRead();
    const QJsonArray fills = Fills(OnlyShape(json));
    ASSERT_EQ(fills.size(), 1);
    const QJsonObject fill = fills[0].toObject();
    // The fixture's own palette has 200 for the same id, so 90 shows that the colour was looked up
    // in the new context at export time.
    EXPECT_EQ(fill["color"].toObject()["r"].toInt(), 90) << "the colour of the context in force";
}
