/*
 * Checks the stored form of a vector drawing: exact bytes for small drawings, hand-written records
 * of older versions, colour recovery from palettes, random round trips, and damaged input.
 * StoreBody and LoadBody write and read a drawing without its type tag, while Out spells records
 * field by field, so that reader and writer are tested apart from each other. Within a record,
 * colours and paths draw on one running index, and a later use names the index instead of
 * repeating the object. Damage has to surface as DB_Exception, with half-read layers and strokes
 * freed.
 */
#include "DrawingHelpers.h"
#include "core/store/CPersistentType.h"
#include "document/colour/CM_PaletteList.h"
#include "support/StoredTypeDoubles.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace vt;

namespace {

// Takes the pen block from the real writer, so the hand-written records below need not spell it
// out. The version is set before writing because the block depends on it.
Bytes PenBytes(const CPenStyle& pen, int version = 64)
{
    return Encode([&](CPersistentStore& s) {
        s.SetFileVersion(version);
        s << pen;
    });
}

// Writes the bare body; StoreObject, used further down, puts the type id in front of it.
Bytes StoreBody(const GR_VectorDrawingObj& d)
{
    return Encode([&](CPersistentStore& s) { d.Store(s); });
}

// The version is given to the reader from outside, as the body does not contain one. A
// DB_Exception passes through to the caller.
void LoadBody(GR_VectorDrawingObj& d, const Bytes& b, int version = 64)
{
    Reader r(b, version);
    d.Load(r.store);
}

TEST(DrawingRecord, EmptyDrawingGoldenBytes)
{
    GR_VectorDrawingObj d;
    // In order: self-merge mode, no layer tree, no text tree, and a 32-bit count of zero colour
    // recovery records.
    EXPECT_EQ(StoreBody(d), (Bytes{0x00, 0x00, 0x00, 0, 0, 0, 0}));
    GR_VectorDrawingObj back;
    LoadBody(back, StoreBody(d));
    EXPECT_EQ(back.GetLayerCount(), 0);
    EXPECT_EQ(back.GetSelfMergeMode(), 0);
}

// The layer node record of one layer holding one two-point straight stroke.
Bytes OneStrokeLayerNode(int strokes = 1)
{
    Out o;
    // Node tag 2 announces a layer; the 16-bit field is its type and the last one its stroke
    // count.
    o.u32(2).u8(1).u16(0).u32(uint32_t(strokes));
    for (int i = 0; i < strokes; ++i) {
        o.u8(0).f32(1.0f).u8(1).u64(0);       // line style
        o.u16(0).u32(0).u16(0).u32(0);         // two null colour references
        o.u8(0).u8(0);                          // cut flags
        o.bytes(PenBytes(CPenStyle()));
        if (i == 0) {
            // A leading 0 means that the path follows in full: a 16-bit point count, one flag bit
            // per point, then the coordinates as floats. 0x03 marks both points as lying on the
            // curve.
            o.u8(0).u16(2).u8(0x03).f32(0).f32(0).f32(1).f32(0);
        } else {
            // The path is already in the store: its index (1, the first entry).
            o.u8(1).u32(1);
        }
    }
    o.u32(0);  // reserved
    o.u32(0);  // children
    return o.b;
}

// Compares the writer with bytes put together by hand, then reads those same bytes back. Two
// identical strokes must give one full path and one reference, and still one shared path after
// loading.
TEST(DrawingRecord, OneStrokeGoldenBytes)
{
    for (int strokes : {1, 2}) {
        GR_VectorDrawingObj d;
        GR_Layer* l = AddLayer(d);
        for (int i = 0; i < strokes; ++i)
            ASSERT_NE(AddSegment(l, 0, 0, 1, 0), nullptr);
        Out expected;
        // The tree is a presence byte, then group tag 1 with one child, the layer. After it come
        // the absent text tree and the empty recovery map.
        expected.u8(0).u8(1).u32(1).u32(1).bytes(OneStrokeLayerNode(strokes)).u8(0).u32(0);
        EXPECT_EQ(StoreBody(d), expected.b) << strokes;
        GR_VectorDrawingObj back;
        LoadBody(back, expected.b);
        ASSERT_EQ(back.GetLayerCount(), 1);
        EXPECT_EQ(back.GetLayerAt(0u)->GetStrokeCount(), size_t(strokes));
        EXPECT_EQ(back.GetSharedPaths().size(), 1u);
    }
}

// The on-curve flags are packed eight to a byte, lowest bit first. Nine set flags fill byte 2 with
// 0xff and spill one bit into byte 3; bytes 0 and 1 hold the point count.
TEST(DrawingRecord, NinePointPathWritesTwoBitBytes)
{
    GR_BezierPath2d p;
    for (int i = 0; i < 9; ++i)
        p.Append(GR_Point2d(i, i % 2), true);
    const Bytes b = Encode([&](CPersistentStore& s) { s << p; });
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[2], 0xff);
    EXPECT_EQ(b[3], 0x01);
}

// ---- every readable version ----

// A colour reference written inline, in the form of the given version.
void InlineColour(Out& o, int version, long long id)
{
    // The 1 says that an object follows, and 205 is the type id of a colour. From version 32 on
    // come a byte and six doubles, here the identity matrix; before that there are four doubles.
    // The colour id ends both forms.
    o.u16(1).u16(205);
    if (version >= 32)
        o.u8(0).f64(1).f64(0).f64(0).f64(1).f64(0).f64(0);
    else
        o.f64(0).f64(0).f64(0).f64(0);
    o.u64(uint64_t(id));
}

// The flag byte between thickness and colour id exists only from version 60 on.
void LineStyle(Out& o, int version, unsigned type, float thickness, long long id)
{
    o.u8(type);
    o.f32(thickness);
    if (version >= 60)
        o.u8(1);
    o.u64(uint64_t(id));
}

void Path(Out& o, std::initializer_list<std::pair<float, float>> pts)
{
    // Sets one flag per point, so 2 points give 3. There is just one flag byte, which limits this
    // helper to eight points.
    o.u16(unsigned(pts.size())).u8((1u << pts.size()) - 1);
    for (auto [x, y] : pts)
        o.f32(x).f32(y);
}

// Writes the same two-layer drawing in the layout of version v: one layer with two strokes of
// equal colour and path, then one with a single stroke. The version tests inside mark where a
// field entered the format, so they must agree with the reader's.
Bytes VersionedBody(int v, const CPenStyle& pen)
{
    Out o;
    // The first stroke writes colour and path in full, the second refers back to them. Both kinds
    // share one numbering: the colour, read first, is 1 and the path is 2.
    auto strokeA = [&](Out& s, bool first) {
        LineStyle(s, v, 0, 1.0f, 0);
        if (first)
            InlineColour(s, v, 5);
        else
            s.u16(0).u32(1);  // the colour read first: index 1
        // The right side has no colour, and only the first stroke has its head cut.
        s.u16(0).u32(0).u8(first ? 1 : 0).u8(0);
        if (v >= 62)
            s.bytes(PenBytes(pen, v));
        if (v >= 32) {
            if (first) {
                s.u8(0);
                Path(s, {{0, 0}, {4, 0}});
            } else {
                s.u8(1).u32(2);  // the path registered after the colour
            }
        } else {
            // Before version 32 there are no path references, so both strokes repeat the points.
            // The reader is still expected to give them one shared path.
            Path(s, {{0, 0}, {4, 0}});
        }
    };
    // Type 4 with thickness 0.25 and colour id 0 is what the reader turns into a thin line, as
    // checked in the test below.
    auto strokeB = [&](Out& s) {
        LineStyle(s, v, 4, 0.25f, 0);
        s.u16(0).u32(0).u16(0).u32(0).u8(0).u8(1);
        if (v >= 62)
            s.bytes(PenBytes(pen, v));
        if (v >= 32)
            s.u8(0);
        Path(s, {{0, 0}, {0, 4}});
    };
    // From version 32 on the body holds the merge mode and a node tree: a presence byte, then a
    // group with two children.
    if (v >= 32) {
        o.u8(0).u8(1).u32(1).u32(2);
        o.u32(2).u8(1).u16(4).u32(2);
        strokeA(o, true);
        strokeA(o, false);
        // The reserved field closes the stroke list only from version 64 on; the child count after
        // it is always there.
        if (v >= 64)
            o.u32(0);
        o.u32(0);
        o.u32(2).u8(1).u16(7).u32(1);
        strokeB(o);
        if (v >= 64)
            o.u32(0);
        o.u32(0);
        // The byte that says whether a text tree follows came with version 52.
        if (v >= 52)
            o.u8(0);
    } else {
        // Older bodies have no tree: a layer count, then for each layer a number and its stroke
        // count, with no layer type.
        o.u32(2);
        o.u32(99).u32(2);
        strokeA(o, true);
        strokeA(o, false);
        o.u32(98).u32(1);
        strokeB(o);
    }
    o.u32(0);  // empty recovery map, or empty legacy colour map
    return o.b;
}

TEST(DrawingRecord, ReadsVersions30To31And51To64)
{
    std::vector<int> versions = {30, 31};
    for (int v = 51; v <= 64; ++v)
        versions.push_back(v);
    CPenStyle pen(2, 9, 4, 1, UT_String("Nib"));
    for (int v : versions) {
        SCOPED_TRACE(v);
        GR_VectorDrawingObj d;
        Reader r(VersionedBody(v, pen), v);
        ASSERT_NO_THROW(d.Load(r.store));
        // Nothing may be left over. A field read with the wrong width could still give plausible
        // values, but it would not end exactly here.
        EXPECT_EQ(r.file.Remaining(), 0u);
        ASSERT_EQ(d.GetLayerCount(), 2);
        GR_Layer* a = d.GetLayerAt(0u);
        GR_Layer* b = d.GetLayerAt(1u);
        // Types 4 and 7 come back as Rectangle and StrokeTool. The old layout stores no type, so
        // its layers become General, and the merge mode, absent as well, is read as 1.
        EXPECT_EQ(a->GetType(), v < 32 ? GR_Layer::General : GR_Layer::Rectangle);
        EXPECT_EQ(b->GetType(), v < 32 ? GR_Layer::General : GR_Layer::StrokeTool);
        EXPECT_EQ(d.GetSelfMergeMode(), v < 32 ? 1 : 0);
        // Legacy layers lie directly under the root in stored order.
        EXPECT_EQ(d.GetNodeAt(UT_NodePosition{0, 1}), b->GetLayerNode());
        ASSERT_EQ(a->GetStrokeCount(), 2u);
        GR_VectorStroke* s1 = a->GetStrokes().front();
        GR_VectorStroke* s2 = a->GetStrokes().back();
        ASSERT_TRUE(s1->GetColor(0));
        EXPECT_EQ(s1->GetColor(0)->GetColorID(), CM_ColorId_t(5));
        // The back reference must give the same colour object, not a second one with the same id.
        EXPECT_EQ(s1->GetColor(0), s2->GetColor(0));
        EXPECT_EQ(&s1->GetPath(), &s2->GetPath());
        EXPECT_TRUE(s1->GetAttributes().GetHeadCut());
        GR_VectorStroke* sb = b->GetStrokes().front();
        // Thickness 0.25 on a type 4 line: a thin line of thickness 0, its
        // colour id 0 read as "NoColor".
        EXPECT_EQ(sb->GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
        EXPECT_EQ(sb->GetLineStyle().GetRawThickness(), 0.0f);
        EXPECT_EQ(sb->GetLineStyle().GetColorID(), CM_ColorId_t(-1));
        EXPECT_TRUE(sb->GetAttributes().GetTailCut());
        const CPenStyle& read = s1->GetAttributes().GetPen();
        // Pens are stored per stroke from version 62 on; strokes from older records get the
        // default pen.
        if (v >= 62) {
            EXPECT_EQ(read.GetMaxSize(), 9u);
            EXPECT_EQ(read.GetSmoothing(), 4u);
        } else {
            EXPECT_EQ(read.GetMaxSize(), CPenStyle().GetMaxSize());
        }
    }
}

// In version 22 the thickness is a single byte and there is no flag byte. The 3 must arrive as
// 3.0, and the missing flag counts as set.
TEST(DrawingRecord, LegacyLineThicknessByte)
{
    Out o;
    o.u8(4).u8(3).u64(0);
    Reader r(o.b, 22);
    GR_LineStyle style;
    r.store >> style;
    EXPECT_EQ(style.GetThickness(), 3.0f);
    EXPECT_TRUE(style.GetLineFlag());
}

TEST(DrawingRecord, TextTreeAndPivot)
{
    GR_VectorDrawingObj d;
    AddSegment(AddLayer(d), 0, 0, 3, 3);
    // Text nodes have a tree and a root of their own, apart from the layer tree, so {0, 0} is free
    // here although a layer already exists.
    ASSERT_TRUE(d.InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(new GR_TextLayer())));
    EXPECT_EQ(d.GetTextLayerCount(), 1);
    EXPECT_TRUE(d.HasAnyLayer());
    const Bytes b = StoreBody(d);
    GR_VectorDrawingObj back;
    LoadBody(back, b);
    EXPECT_EQ(back.GetTextLayerCount(), 1);
    ASSERT_NE(back.GetTextLayerAt(0), nullptr);
    EXPECT_EQ(back.GetTextLayerAt(0)->GetTextNode(), back.GetBottomTextNode());
    // The text layer's record keeps no caret across a load; from then on the
    // bytes are stable.
    const Bytes again = StoreBody(back);
    // Only the length can be compared at this point; the bytes may differ in the caret. One more
    // load and store must then repeat them exactly.
    EXPECT_EQ(again.size(), b.size());
    GR_VectorDrawingObj third;
    LoadBody(third, again);
    EXPECT_EQ(StoreBody(third), again);
    // Erasing the last text node removes the text root and leaves the layers alone.
    EXPECT_TRUE(third.Erase(third.GetBottomTextNode()));
    EXPECT_EQ(third.GetTextRootnode(), nullptr);
    EXPECT_EQ(third.GetLayerCount(), 1);
    // A version 10005 body starts with the pivot.
    Out o;
    // A presence byte and two doubles make the pivot; the rest is an empty body like the one at
    // the top of these tests.
    o.u8(1).f64(2.5).f64(-1).u8(0).u8(0).u8(0).u32(0);
    GR_VectorDrawingObj pivoted;
    LoadBody(pivoted, o.b, 10005);
    EXPECT_TRUE(pivoted.HasPivot());
    EXPECT_EQ(pivoted.GetPivot(), GR_Point2d(2.5, -1));
}

// StoreObject writes a type id before the body, and LoadDynamic uses it to create the right class.
// The caller owns the result.
TEST(DrawingRecord, RegisteredUnderItsTypeId)
{
    RegisterStoredTypeDoubles();
    // The drawing (202) and the colour (205) have to be the real classes: a double under either id
    // would leave the real reader untested.
    EXPECT_FALSE(IsStoredTypeDouble(202));
    EXPECT_FALSE(IsStoredTypeDouble(205));
    GR_VectorDrawingObj d;
    AddSegment(AddLayer(d), 0, 0, 2, 0);
    const Bytes b = Encode([&](CPersistentStore& s) { s.StoreObject(&d); });
    Reader r(b);
    std::unique_ptr<CPersistentObjBase> back(r.store.LoadDynamic());
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(back.get());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetLayerCount(), 1);
}

// Takes the place of the global recovery hook for as long as it lives and puts the previous one
// back when destroyed, also when an assertion leaves the test early.
struct RecordingHook : CM_ColorRecoveryHook {
    RecordingHook() : previous(_instance) { _instance = this; }
    ~RecordingHook() override { _instance = previous; }
    // The hook takes over the colours in the records and must free them. The ids are noted in the
    // order of the map.
    void RecoverPalette(CM_PaletteList*, CM_ColorRecoveryMap& records, const AS_DopeSheetId&) override
    {
        for (auto& [id, info] : records) {
            ids.push_back(id);
            delete info.m_color;
        }
    }
    std::vector<CM_ColorId_t> ids;
    CM_ColorRecoveryHook* previous;
};

// Storing with a palette list adds a record for each colour the drawing uses, and loading with a
// list passes those records to the hook. That happens although both colours are still in the
// palette.
TEST(DrawingRecord, ColourRecoveryMapFromThePalettes)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("Pal"), UT_String("Day"));
    const CM_StyleId style = p->GetCurrentStyleId();
    auto* fill = new CM_Color(style, UT_String("fill"), CM_Color::Solid, 77, true);
    fill->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    p->AddColor(fill);
    auto* line = new CM_Color(style, UT_String("line"), CM_Color::Solid, 78, true);
    line->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(4, 5, 6, 255)));
    p->AddColor(line);

    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    AddStroke(l, Square(0, 0, 10, false), {}, GR_Color::CreateWith(CM_ColorId_t(77)));
    GR_StrokeData lined = Data(MakePath({{20, 0}, {30, 0}}));
    // Colour 78 is used by a line style only, 77 by a stroke side only; both kinds of use must be
    // collected.
    lined.SetLineStyle(GR_LineStyle(GR_LineStyle::Hairline, CM_ColorId_t(78), 0.0f, true));
    ASSERT_TRUE(l->Insert(lined));
    const Bytes b = Encode([&](CPersistentStore& s) {
        // The context must be set before Store, which looks up the colours' definitions through
        // it.
        s.SetColorContext(&list, 3);
        d.Store(s);
    });
    RecordingHook hook;
    Reader r(b);
    r.store.SetColorContext(&list, 3);
    GR_VectorDrawingObj back;
    back.Load(r.store);
    // The records arrive in ascending order of id.
    EXPECT_EQ(hook.ids, (std::vector<CM_ColorId_t>{CM_ColorId_t(77), CM_ColorId_t(78)}));
    // Without palettes the records' colours are freed (the leak checker watches).
    GR_VectorDrawingObj again;
    LoadBody(again, b);
    EXPECT_EQ(again.GetLayerCount(), 1);
}

// The drawing uses colour 90 alone, but 90 is defined as a correction of 77 and cannot be rebuilt
// without it. The record must therefore bring 77 along.
TEST(DrawingRecord, CorrectedColoursBringTheirOriginal)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("Pal"), UT_String("Day"));
    const CM_StyleId style = p->GetCurrentStyleId();
    auto* original = new CM_Color(style, UT_String("o"), CM_Color::Solid, 77, true);
    original->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    p->AddColor(original);
    auto* corrected = new CM_CorrectedColor(0.5, 0.5, 0.5, 1.0, style, &list, CM_ColorId_t(77));
    corrected->SetColorId(CM_ColorId_t(90));
    p->AddColor(corrected);

    GR_VectorDrawingObj d;
    AddStroke(AddLayer(d), Square(0, 0, 10, false), {}, GR_Color::CreateWith(CM_ColorId_t(90)));
    const Bytes b = Encode([&](CPersistentStore& s) {
        s.SetColorContext(&list, 0);
        d.Store(s);
    });
    RecordingHook hook;
    Reader r(b);
    r.store.SetColorContext(&list, 0);
    GR_VectorDrawingObj back;
    back.Load(r.store);
    EXPECT_EQ(hook.ids, (std::vector<CM_ColorId_t>{CM_ColorId_t(77), CM_ColorId_t(90)}));
}

TEST(DrawingRecord, LegacyColourMapDropsWhatIsNoColour)
{
    // A colour of version 53 with no versions at all (it has no first style),
    // then a tagged object that is no palette colour.
    unsigned short colourType = 0;
    // The type id is looked up, not written as a number, because the record below is put together
    // by hand and must name the registered class.
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(CM_Color), colourType));
    Out colour;
    // The key 5 comes first and again as the colour's own id at the end. The name is a length of 3
    // followed by 16-bit characters.
    colour.u64(5).u16(colourType).u32(0).u32(0).u32(0).u32(3).u16('o').u16('l').u16('d').u64(5);
    GR_Color notAPaletteColour(CM_ColorId_t(6));
    // The second entry is well formed and of a known type, but a drawing's colour is no palette
    // colour. It has to be read to its end and then dropped.
    const Bytes other = Encode([&](CPersistentStore& s) {
        s.SetFileVersion(53);
        s << CM_ColorId_t(6);
        s.StoreObject(&notAPaletteColour);
    });
    Bytes objects = colour.b;
    objects.insert(objects.end(), other.begin(), other.end());
    Out o;
    // Merge mode, no layer tree, no text tree, then a map of two entries.
    o.u8(0).u8(0).u8(0).u32(2).bytes(objects);
    CM_PaletteList list;
    RecordingHook hook;
    Reader r(o.b, 53);
    r.store.SetColorContext(&list, 0);
    GR_VectorDrawingObj d;
    d.Load(r.store);
    // Shows that the dropped entry was consumed as well, not merely skipped by stopping early.
    EXPECT_EQ(r.file.Remaining(), 0u);
    EXPECT_EQ(hook.ids, std::vector<CM_ColorId_t>{CM_ColorId_t(5)});
}

// ---- random drawings ----

struct RandomDrawing {
    // The seed decides the whole drawing, so the seed shown in a failure is enough to repeat it
    // with the same build. How the distribution maps the generator's output is left to the
    // standard library.
    explicit RandomDrawing(unsigned seed) : rng(seed) {}
    std::mt19937 rng;

    GR_BezierPath2d path()
    {
        // Quarters between -100 and 100, and eighths for control points, fall exactly on the 2^-10
        // grid and fit a float without loss. Paths can therefore be compared for equality after a
        // round trip.
        std::uniform_int_distribution<int> c(-400, 400);
        GR_BezierPath2d p;
        GR_Point2d at(c(rng) / 4.0, c(rng) / 4.0);
        p.Append(at, true);
        const int pieces = 1 + int(rng() % 4);
        for (int k = 0; k < pieces; ++k) {
            // A piece of degree n has n - 1 control points before its end point: none for a line,
            // two for a cubic. Four cubics give 13 points and so need a second flag byte.
            const unsigned degree = 1 + rng() % 3;
            for (unsigned i = 1; i < degree; ++i)
                p.Append(GR_Point2d(c(rng) / 8.0, c(rng) / 8.0), false);
            at = GR_Point2d(c(rng) / 4.0, c(rng) / 4.0);
            p.Append(at, true);
        }
        return p;
    }

    void fill(GR_VectorDrawingObj& d)
    {
        // No colour, two plain ones, and a second object with id 3 but another matrix. Objects
        // must be told apart by more than their id.
        std::vector<UT_SharedPtr<GR_Color>> colours = {
            {}, GR_Color::CreateWith(CM_ColorId_t(3)), GR_Color::CreateWith(CM_ColorId_t(4)),
            GR_Color::CreateWith(CM_ColorId_t(3), GR_Matrix2x3(2, 0, 0, 2, 1, 1))};
        std::vector<GR_BezierPath2d> used;
        const int layers = 1 + int(rng() % 4);
        for (int li = 0; li < layers; ++li) {
            GR_Layer* layer = new GR_Layer(&d, GR_Layer::LayerType(rng() % 11));
            auto* node = new GR_LayerNode(layer);
            // Sometimes inside a group.
            if (rng() % 3 == 0) {
                auto* group = new UT_Node();
                // The number of children is the first free place, so the node goes in last. An
                // empty drawing has no root to ask and starts at 0.
                const unsigned n = d.GetRootnode() ? d.GetRootnode()->CountImmediateChildren() : 0;
                d.InsertNodeAt(UT_NodePosition{0, n}, *group);
                d.InsertNodeAt(UT_NodePosition{0, n, 0}, *node);
            } else {
                const unsigned n = d.GetRootnode() ? d.GetRootnode()->CountImmediateChildren() : 0;
                d.InsertNodeAt(UT_NodePosition{0, n}, *node);
            }
            const int strokes = int(rng() % 8);
            for (int si = 0; si < strokes; ++si) {
                GR_StrokeData data;
                // About one stroke in four repeats an earlier path, perhaps from another layer, so
                // that path references occur in the record.
                if (!used.empty() && rng() % 4 == 0)
                    data.GetPath() = used[rng() % used.size()];
                else
                    data.GetPath() = path();
                used.push_back(data.GetPath());
                data.SetColor(colours[rng() % colours.size()], 0);
                data.SetColor(colours[rng() % colours.size()], 1);
                const auto type = GR_LineStyle::LineType(rng() % 5);
                data.SetLineStyle(GR_LineStyle(type, CM_ColorId_t(int(rng() % 3) + 10), float(rng() % 5), rng() % 2));
                data.SetHeadCut(rng() % 2);
                data.SetTailCut(rng() % 2);
                CPenStyle pen(rng() % 10, 10 + rng() % 10, rng() % 5, int(rng() % 3), UT_String("x"));
                data.SetPenAttributes(pen);
                // The result is not checked: a path without extent may be refused, and the round
                // trip compares whatever went in.
                layer->Insert(data);
            }
        }
        d.SetSelfMergeMode(uint8_t(rng() % 3));
    }
};

// Compares two drawings layer by layer and stroke by stroke, in order. The ASSERT lines return
// from this helper only; the calling test goes on.
void ExpectSameDrawing(const GR_VectorDrawingObj& a, const GR_VectorDrawingObj& b)
{
    ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
    EXPECT_EQ(a.GetSelfMergeMode(), b.GetSelfMergeMode());
    // Pairs each colour object of a with the one first met in its place in b. Every later use must
    // meet the same partner, which would fail if a shared colour had been loaded as several
    // copies.
    std::map<const GR_Color*, const GR_Color*> colours;
    for (int i = 0; i < a.GetLayerCount(); ++i) {
        const GR_Layer* la = a.GetLayerAt(unsigned(i));
        const GR_Layer* lb = b.GetLayerAt(unsigned(i));
        EXPECT_EQ(UT_NodePosition(la->GetLayerNode()), UT_NodePosition(lb->GetLayerNode()));
        EXPECT_EQ(la->GetType(), lb->GetType());
        ASSERT_EQ(la->GetStrokeCount(), lb->GetStrokeCount());
        auto ib = lb->GetStrokes().begin();
        for (const GR_VectorStroke* sa : la->GetStrokes()) {
            const GR_VectorStroke* sb = *ib++;
            EXPECT_EQ(sa->GetPath(), sb->GetPath());
            EXPECT_EQ(sa->GetLineStyle(), sb->GetLineStyle());
            EXPECT_EQ(sa->GetAttributes().GetHeadCut(), sb->GetAttributes().GetHeadCut());
            EXPECT_EQ(sa->GetAttributes().GetTailCut(), sb->GetAttributes().GetTailCut());
            EXPECT_EQ(sa->GetAttributes().GetPen().GetMinSize(), sb->GetAttributes().GetPen().GetMinSize());
            EXPECT_EQ(sa->GetAttributes().GetPen().GetShape(), sb->GetAttributes().GetPen().GetShape());
            for (int side = 0; side < 2; ++side) {
                const GR_Color* ca = sa->GetColor(side).get();
                const GR_Color* cb = sb->GetColor(side).get();
                // Either both sides have no colour or neither does; this must hold before the
                // pointers are used.
                ASSERT_EQ(ca == nullptr, cb == nullptr);
                if (!ca)
                    continue;
                EXPECT_EQ(ca->GetColorID(), cb->GetColorID());
                EXPECT_EQ(ca->GetMatrix(), cb->GetMatrix());
                // Sharing is kept: one object maps to one object.
                auto [it, fresh] = colours.emplace(ca, cb);
                EXPECT_EQ(it->second, cb);
            }
        }
    }
    EXPECT_EQ(a.GetSharedPaths().size(), b.GetSharedPaths().size());
}

TEST(DrawingRecord, RandomDrawingsRoundTrip)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        GR_VectorDrawingObj d;
        RandomDrawing(seed).fill(d);
        const Bytes b = StoreBody(d);
        GR_VectorDrawingObj back;
        LoadBody(back, b);
        ExpectSameDrawing(d, back);
        // Storing the loaded drawing again must repeat the record byte for byte, which also covers
        // fields that the comparison above does not look at.
        EXPECT_EQ(StoreBody(back), b);
    }
}

// ---- damaged records ----

Bytes SampleRecord()
{
    GR_VectorDrawingObj d;
    RandomDrawing(1234).fill(d);
    auto red = GR_Color::CreateWith(CM_ColorId_t(6));
    GR_Layer* l = AddLayer(d);
    // Two equal squares with a common colour guarantee at least one path reference and one colour
    // reference, whatever the random part holds.
    AddStroke(l, Square(0, 0, 10, false), red, red);
    AddStroke(l, Square(0, 0, 10, false), red, {});
    return StoreBody(d);
}

// Cuts the record at every length, from nothing to one byte short. Even the last cut must raise,
// as it falls into a field the reader still needs.
TEST(DrawingRecord, TruncatedRecordsRaise)
{
    const Bytes full = SampleRecord();
    ASSERT_GT(full.size(), 100u);
    for (size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + long(n));
        GR_VectorDrawingObj d;
        EXPECT_THROW(LoadBody(d, cut), DB_Exception) << n;
    }
}

// With one to three flipped bits a record may still be readable, so both a loaded drawing and a
// DB_Exception are accepted. Any other exception fails the test.
TEST(DrawingRecord, FlippedBitsGiveCleanResults)
{
    const Bytes full = SampleRecord();
    std::mt19937 rng(99);
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes b = full;
        const int flips = 1 + int(rng() % 3);
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
        GR_VectorDrawingObj d;
        try {
            LoadBody(d, b);
            // Whatever was read is a consistent drawing.
            for (int i = 0; i < d.GetLayerCount(); ++i)
                d.GetLayerAt(unsigned(i))->GetBox();
            // Computing the boxes and storing again makes use of what was loaded, so a broken link
            // or a dangling pointer has a chance to show.
            StoreBody(d);
        } catch (const DB_Exception&) {
        }
    }
}

TEST(DrawingRecord, HostileReferencesRaise)
{
    // A shared path index naming the colour read before it.
    Out o;
    // An ordinary start: mode, tree present, and a root layer with one stroke.
    o.u8(0).u8(1).u32(2).u8(1).u16(0).u32(1);
    LineStyle(o, 64, 0, 1.0f, 0);
    InlineColour(o, 64, 5);
    o.u16(0).u32(0).u8(0).u8(0).bytes(PenBytes(CPenStyle()));
    // Index 1 was taken by the colour just read. The reader has to check what kind of object an
    // index names before using it as a path.
    o.u8(1).u32(1);
    o.u32(0).u32(0).u8(0).u32(0);
    GR_VectorDrawingObj d;
    EXPECT_THROW(LoadBody(d, o.b), DB_Exception);

    // A colour index naming a path.
    Out p;
    p.u8(0).u8(1).u32(2).u8(1).u16(0).u32(2);
    // The first stroke has no colours, so its path becomes entry 1; the second stroke then names 1
    // as its colour.
    for (int i = 0; i < 2; ++i) {
        LineStyle(p, 64, 0, 1.0f, 0);
        if (i == 0)
            p.u16(0).u32(0);
        else
            p.u16(0).u32(1);
        p.u16(0).u32(0).u8(0).u8(0).bytes(PenBytes(CPenStyle()));
        if (i == 0) {
            p.u8(0);
            Path(p, {{0, 0}, {1, 0}});
        } else {
            p.u8(1).u32(1);
        }
    }
    p.u32(0).u32(0).u8(0).u32(0);
    EXPECT_THROW(LoadBody(d, p.b), DB_Exception);

    // An unknown node tag, a one-point path and a too-deep tree.
    EXPECT_THROW(LoadBody(d, Out().u8(0).u8(1).u32(4).u32(0).u8(0).u32(0).b), DB_Exception);
    Out single;
    single.u8(0).u8(1).u32(2).u8(1).u16(0).u32(1);
    LineStyle(single, 64, 0, 1.0f, 0);
    single.u16(0).u32(0).u16(0).u32(0).u8(0).u8(0).bytes(PenBytes(CPenStyle()));
    single.u8(0).u16(1).u8(1).f32(0).f32(0).u32(0).u32(0).u8(0).u32(0);
    EXPECT_THROW(LoadBody(d, single.b), DB_Exception);
    Out deep;
    deep.u8(0).u8(1);
    // 400 groups, each announcing one child, so that the reader goes one level deeper every time.
    for (int i = 0; i < 400; ++i)
        deep.u32(1).u32(1);
    EXPECT_THROW(LoadBody(d, deep.b), DB_Exception);
    // Drawings nested inside colour references.
    Out nested;
    // Each round opens a drawing whose first stroke has, as its colour, an inline object of type
    // 202. The next round is the body of that inner drawing.
    for (int i = 0; i < 50; ++i) {
        nested.u8(0).u8(1).u32(2).u8(1).u16(0).u32(1);
        LineStyle(nested, 64, 0, 1.0f, 0);
        nested.u16(1).u16(202);
    }
    EXPECT_THROW(LoadBody(d, nested.b), DB_Exception);
    // A layer whose refused stroke outlives it only until the damage is found.
    for (int version : {64, 31}) {
        Out refused;
        // Both layouts describe one layer with one stroke; the old one announces two layers, so
        // that the second can be cut short.
        if (version >= 32)
            refused.u8(0).u8(1).u32(2).u8(1).u16(0).u32(1);
        else
            refused.u32(2).u32(0).u32(1);
        LineStyle(refused, version, 0, 1.0f, 0);
        refused.u16(0).u32(0).u16(0).u32(0).u8(0).u8(0);
        if (version >= 62)
            refused.bytes(PenBytes(CPenStyle()));
        if (version >= 32)
            refused.u8(0);
        // Two points in the same place: the bytes are valid, but the layer refuses the stroke,
        // which then has no layer to free it.
        Path(refused, {{3, 3}, {3, 3}});
        if (version >= 64)
            refused.u32(0);
        // Damage after the layer: an unknown child tag, or a truncated second layer.
        if (version >= 32)
            refused.u32(1).u32(77);
        else
            refused.u32(0);
        EXPECT_THROW(LoadBody(d, refused.b, version), DB_Exception) << version;
    }
    // A self-merge mode nobody knows.
    EXPECT_THROW(LoadBody(d, Out().u8(9).u8(0).u8(0).u32(0).b), DB_Exception);
    // A huge stroke count.
    EXPECT_THROW(LoadBody(d, Out().u8(0).u8(1).u32(2).u8(1).u16(0).u32(0x7fffffff).u32(0).u32(0).u8(0).u32(0).b),
                 DB_Exception);
}

TEST(DrawingRecord, RefusedStrokesOfReadChildLayersGoBeforeTheirLayers)
{
    // A group whose first child layer holds a refused (one-point) stroke and
    // is read whole; the second child is damaged. The group goes, and the
    // finished child layer with it: its refused stroke must go first.
    auto refusedLayer = [](Out& o, uint32_t children) {
        // A complete layer record with one stroke. The caller chooses the child count, so that the
        // layer can also serve as a parent.
        o.u32(2).u8(1).u16(0).u32(1);
        LineStyle(o, 64, 0, 1.0f, 0);
        o.u16(0).u32(0).u16(0).u32(0).u8(0).u8(0).bytes(PenBytes(CPenStyle()));
        o.u8(0);
        Path(o, {{3, 3}, {3, 3}});
        o.u32(0).u32(children);
    };
    Out flat;
    // A root group with two children: the layer, then 77 where the tag of the second child is due.
    flat.u8(0).u8(1).u32(1).u32(2);
    refusedLayer(flat, 0);
    flat.u32(77);
    // Two levels down, under a layer that holds a refused stroke of its own.
    Out nested;
    nested.u8(0).u8(1);
    // The root is itself a layer with two children. The first is a group around another such
    // layer; the damage comes at the second, after the inner layer has been completed.
    refusedLayer(nested, 2);
    nested.u32(1).u32(1);
    refusedLayer(nested, 0);
    nested.u32(77);
    for (const Bytes& b : {flat.b, nested.b}) {
        GR_VectorDrawingObj d;
        EXPECT_THROW(LoadBody(d, b), DB_Exception);
        // Nothing of the failed load may remain in the drawing.
        EXPECT_EQ(d.GetLayerCount(), 0);
    }
}

TEST(DrawingRecord, RefusedStrokesGoWhenTheirLayerRecordEndsAfterTheStrokes)
{
    // The root layer's strokes are read (one refused), then its record ends
    // before the reserved field: the layer goes, its refused stroke first.
    Out o;
    o.u8(0).u8(1);
    o.u32(2).u8(1).u16(0).u32(1);
    LineStyle(o, 64, 0, 1.0f, 0);
    o.u16(0).u32(0).u16(0).u32(0).u8(0).u8(0).bytes(PenBytes(CPenStyle()));
    o.u8(0);
    // The record stops right after the points. The layer is still being read at that moment, so
    // both it and the refused stroke must be freed on the way out.
    Path(o, {{3, 3}, {3, 3}});
    GR_VectorDrawingObj d;
    EXPECT_THROW(LoadBody(d, o.b), DB_Exception);
    EXPECT_EQ(d.GetLayerCount(), 0);
}

} // namespace
