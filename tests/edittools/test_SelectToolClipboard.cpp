// The select tool's clipboard stream: its bytes, reading it back (also in
// older versions), refusing damaged streams without leaving anything behind,
// re-inserting pasted layers, and the cascade of paste placement.
#include "SelectionFixture.h"
#include "views/DrawingEditSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/DB_Exception.h"
#include "document/colour/CM_Color.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "vector/graphics/CGraphicOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using Clip = DT_SelectToolClipboard;

std::string Bytes(const std::function<void(CPersistentStore&)>& write)
{
    // Runs the writer on a store in memory and returns what it wrote. The string is made with an
    // explicit length, so zero bytes inside the data are kept.
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        write(store);
    }
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

GR_StrokeData* Data(std::initializer_list<TestPoint> pts, int colour = 0)
{
    // Colour 0 stands for no colour at all and passes an empty pointer. The stroke data is a plain
    // allocation that the caller, or the container it is put into, has to free.
    return new GR_StrokeData(et::Line(pts, 2, colour ? et::Colour(colour) : UT_SharedPtr<GR_Color>()));
}

Clip::ColorMap TwoColours()
{
    Clip::ColorMap map;
    // Entered as 9 and then 4 on purpose: the map sorts by id, so a stream has to carry 4 first
    // whatever the order of insertion.
    for (int id : {9, 4})
        map.emplace(CM_ColorId_t(id), CM_ColorRecoveryInfo(UT_String("p"), false,
                                                           new CM_Color(CM_StyleId(), UT_String("c"), CM_Color::Solid,
                                                                        id, true),
                                                           CM_StyleId(), UT_String("s")));
    return map;
}

void FreeColours(Clip::ColorMap& map)
{
    // The map entries hold their colours as plain pointers, so the colours are deleted before the
    // entries are cleared.
    for (auto& [id, info] : map)
        delete info.m_color;
    map.clear();
}

// One small selection: a layer at top-level node 3 and two layers of the
// group at top-level node 5; a text layer; a page element.
struct SmallSelection {
    SmallSelection()
    {
        // A position is a path of indices from the root: 0 is the root itself, the second number
        // the top-level node, a third one a layer inside that group. Strokes and types have to use
        // the same positions.
        strokes[UT_NodePosition{0, 3}].strokes = {Data({{0, 0}, {10, 0}}, 4)};
        strokes[UT_NodePosition{0, 5, 0}].strokes = {Data({{0, 5}, {10, 5}}), Data({{0, 6}, {10, 7}}, 9)};
        strokes[UT_NodePosition{0, 5, 1}].strokes = {Data({{3, 3}, {4, 4}})};
        types[UT_NodePosition{0, 3}] = GR_Layer::Brush;
        types[UT_NodePosition{0, 5, 0}] = GR_Layer::Pencil;
        types[UT_NodePosition{0, 5, 1}] = GR_Layer::Line;
        text.insertString(UT_String("abc"));
        // The list holds the address of a member, and so does the element container below, so a
        // SmallSelection has to stay where it was built.
        texts.push_back(&text);
        elements.insert(&element, nullptr);
        colours = TwoColours();
    }
    ~SmallSelection()
    {
        // Frees the stroke data that no stream has taken. After Stream() the containers are
        // already empty and only the colours are left to free.
        Clip::FreeStrokes(strokes);
        FreeColours(colours);
    }
    // Good for one call: writing frees the stroke data, and a second call would find layers
    // without strokes.
    std::string Stream(int version = CPersistentStore::kCurrentVersion)
    {
        return Bytes([&](CPersistentStore& s) {
            s.SetFileVersion(version);
            Clip::WriteStream(s, id, AS_DrawingKey(), colours, strokes, types, texts, elements);
        });
    }
    UT_Id id = UT_Id::FromInt64(77);
    Clip::ContainerMap strokes;
    Clip::TypeMap types;
    GR_TextLayer text;
    Clip::TextVector texts;
    GR_PageElementObj element;
    DT_DrawingSelection::PageElementContainer elements;
    Clip::ColorMap colours;
};

// Reads a stream as a store of the given version would.
bool Read(const std::string& bytes, Clip::PasteContent& out, int version = CPersistentStore::kCurrentVersion)
{
    DB_MemFile file;
    // An empty input leaves the file empty, which the truncation test needs for its length 0.
    // Otherwise the file is set back to its start, since writing has moved it to the end.
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    file.Reset();
    CPersistentStore store(&file, true);
    // Set before reading, because the version decides which sections ReadStream expects and how
    // the drawing key is laid out.
    store.SetFileVersion(version);
    return Clip::ReadStream(store, out);
}

} // namespace

TEST(SelectToolClipboardStream, BytesFollowTheFieldOrder)
{
    SmallSelection sel;
    // Independent expectation: the same records, written field by field.
    std::vector<std::string> strokeRecords;
    // The records have to be taken before Stream() is called, which frees the data. In map order,
    // record 0 belongs to node 3, records 1 and 2 to the first layer of the group and record 3 to
    // its second.
    for (auto& [p, c] : sel.strokes)
        for (GR_StrokeData* d : c.strokes)
            strokeRecords.push_back(Bytes([&](CPersistentStore& s) { d->Store(s, true); }));
    const std::string expected = Bytes([&](CPersistentStore& s) {
        // The header is the paste id, the name of the tool and the drawing key. The name is what a
        // reader uses to tell its own streams from others.
        s << UT_Id::FromInt64(77) << UT_String("DT_SelectTool") << AS_DrawingKey();
        // A count and then the colours by ascending id, although 9 was entered before 4.
        s << uint32_t(2);
        for (int id : {4, 9})
            s << CM_ColorId_t(id) << sel.colours.at(CM_ColorId_t(id));
        s << uint32_t(3);
        // Top-level 3 becomes 0, the group's 5 becomes 1 for both of its layers.
        s << uint32_t(2) << uint32_t(0) << uint32_t(0) << uint16_t(GR_Layer::Brush) << uint32_t(1);
        // A layer is written as the number of its indices, the indices, a 16-bit type and the
        // stroke count, followed by the strokes. The position {0, 0} therefore takes the three
        // numbers 2, 0, 0.
        s.StoreBuffer(reinterpret_cast<const unsigned char*>(strokeRecords[0].data()), strokeRecords[0].size());
        // Three indices this time: root, the renumbered group 1 and the layer inside it. That
        // inner index keeps its value and only the top-level one is made dense.
        s << uint32_t(3) << uint32_t(0) << uint32_t(1) << uint32_t(0) << uint16_t(GR_Layer::Pencil) << uint32_t(2);
        for (int i : {1, 2})
            s.StoreBuffer(reinterpret_cast<const unsigned char*>(strokeRecords[i].data()), strokeRecords[i].size());
        s << uint32_t(3) << uint32_t(0) << uint32_t(1) << uint32_t(1) << uint16_t(GR_Layer::Line) << uint32_t(1);
        s.StoreBuffer(reinterpret_cast<const unsigned char*>(strokeRecords[3].data()), strokeRecords[3].size());
        s << uint32_t(1);
        sel.text.Store(s);
        s << uint32_t(1);
        // Elements go through StoreObject while texts store themselves directly, so an element
        // record has to be checked for its class when it is read.
        s.StoreObject(&sel.element);
    });
    const std::string written = sel.Stream();
    // Compares whole strings, so an extra field, a changed width or a swapped order each shows as
    // a difference.
    EXPECT_EQ(written, expected);
    // The stroke data were freed as they were written.
    for (auto& [p, c] : sel.strokes)
        EXPECT_TRUE(c.strokes.empty());
}

TEST(SelectToolClipboardStream, ReadsBackEverySectionAndOlderVersions)
{
    SmallSelection sel;
    const std::string full = sel.Stream();
    Clip::PasteContent content;
    ASSERT_TRUE(Read(full, content));
    EXPECT_EQ(content.pasteId, UT_Id::FromInt64(77));
    ASSERT_EQ(content.strokes.size(), 3u);
    // Node 3 was copied but position 0 comes back, since the stream numbers top-level nodes from
    // zero. Both layers of group 5 return under 1.
    EXPECT_EQ(content.strokes.begin()->first, (UT_NodePosition{0, 0}));
    EXPECT_EQ(content.types.at(UT_NodePosition{0, 1, 0}), GR_Layer::Pencil);
    EXPECT_EQ(content.strokes.at(UT_NodePosition{0, 1, 0}).strokes.size(), 2u);
    // The second stroke of this layer was the one made with colour 9, so this also shows that the
    // strokes kept their order.
    EXPECT_EQ(content.strokes.at(UT_NodePosition{0, 1, 0}).strokes[1]->GetColor(0)->GetColorID(), CM_ColorId_t(9));
    ASSERT_EQ(content.colors.size(), 2u);
    EXPECT_EQ(content.colors.begin()->first, CM_ColorId_t(4));
    ASSERT_EQ(content.texts.size(), 1u);
    ASSERT_EQ(content.elements.size(), 1u);
    // A pasted element is a new one.
    EXPECT_NE(content.elements.byZOrder().begin()->second->GetID(), sel.element.GetID());

    // Version 58 streams end after the text section, 51 after the strokes.
    // (The records' own older layouts belong to their classes: these streams
    // carry none, only the section counts.)
    // The drawing key of those versions: scene, element, drawing only.
    const std::string v51 = Bytes([](CPersistentStore& s) {
        const AS_DrawingKey key;
        // After the header come two zero counts, for colours and for strokes, and the stream ends.
        s << UT_Id() << UT_String("DT_SelectTool") << static_cast<int32_t>(key.GetDopeSheetId())
          << key.GetCommonLevelId() << key.GetDrawingId() << uint32_t(0) << uint32_t(0);
    });
    // One more zero is the text count, and that is all that separates the two layouts.
    const std::string v58 = v51 + Bytes([](CPersistentStore& s) { s << uint32_t(0); });
    Clip::PasteContent older;
    EXPECT_TRUE(Read(v58, older, 58));
    EXPECT_TRUE(Read(v51, older, 51));
    // Read as version 58, the shorter stream ends where the text count should stand. A missing
    // section is an error and is not taken for an empty one.
    EXPECT_THROW(Read(v51, older, 58), DB_Exception);
    EXPECT_THROW(Read(v58, older, 58 + 1), DB_Exception);
    // The current version needs both sections.
    EXPECT_THROW(Read(v51, older), DB_Exception);
}

TEST(SelectToolClipboardStream, OtherHeaderIsRefusedQuietly)
{
    // A stream of another tool gives false and no exception. Callers can so tell foreign contents,
    // which are no error, from a damaged stream, which throws.
    const std::string other = Bytes([](CPersistentStore& s) { s << UT_Id() << UT_String("DT_CutterTool") << uint32_t(0); });
    Clip::PasteContent content;
    EXPECT_FALSE(Read(other, content));
    EXPECT_TRUE(content.IsEmpty());
}

TEST(SelectToolClipboardStream, EveryTruncationIsRefusedAndLeavesTheContent)
{
    SmallSelection sel;
    const std::string full = sel.Stream();
    // Filled once by a good read and then passed to each failing one, so that a partial result
    // would show in its contents.
    Clip::PasteContent kept;
    ASSERT_TRUE(Read(full, kept));
    const auto before = kept.strokes.size();
    // Covers each length from 0 to one byte short of the whole, so the cut falls inside each field
    // and also between sections, where a short stream looks most complete.
    for (std::size_t n = 0; n < full.size(); ++n) {
        EXPECT_THROW(Read(full.substr(0, n), kept), DB_Exception) << n;
        // The earlier content has to survive a failed read. What is read can therefore replace it
        // only after the last section has been accepted.
        ASSERT_EQ(kept.strokes.size(), before);
        ASSERT_EQ(kept.texts.size(), 1u);
        ASSERT_EQ(kept.elements.size(), 1u);
    }
}

TEST(SelectToolClipboardStream, UnsafeFormsAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(CPersistentStore&)> strokes;
    };
    // Writes one layer record and takes over the stroke data. Without data it writes a layer with
    // a stroke count of 0, enough for the cases where the position or the type is what has to be
    // refused.
    auto layer = [](CPersistentStore& s, UT_NodePosition p, int type, GR_StrokeData* d) {
        s << p << uint16_t(type) << uint32_t(d ? 1 : 0);
        if (d)
            d->Store(s, true);
        delete d;
    };
    const Case cases[] = {
        {"position not under the root", [&](CPersistentStore& s) { s << uint32_t(1); layer(s, {1, 0}, 0, nullptr); }},
        {"position without top-level index", [&](CPersistentStore& s) { s << uint32_t(1); layer(s, {0}, 0, nullptr); }},
        {"group index past the stream's layers",
         [&](CPersistentStore& s) { s << uint32_t(1); layer(s, {0, 0, 5}, 0, nullptr); }},
        {"unknown layer type", [&](CPersistentStore& s) { s << uint32_t(1); layer(s, {0, 0}, 57, nullptr); }},
        {"non-finite point",
         [&](CPersistentStore& s) { s << uint32_t(1); layer(s, {0, 0}, 0, Data({{0, 0}, {12345, 1}})); }},
        {"layer count past the bytes", [&](CPersistentStore& s) { s << uint32_t(100000); }},
        {"a colour in the element section", [&](CPersistentStore& s) {
             // No layers and no texts, then an element count of 1 followed by an object of another
             // class. The object itself is well formed, so only a check of its class can refuse
             // it.
             s << uint32_t(0) << uint32_t(0) << uint32_t(1);
             GR_Color c(CM_ColorId_t(3));
             s.StoreObject(&c);
         }},
    };
    for (const Case& c : cases) {
        const std::string bytes = Bytes([&](CPersistentStore& s) {
            // The header and an empty colour section are valid, so the refusal has to come from
            // what the case writes after them.
            s << UT_Id() << UT_String("DT_SelectTool") << AS_DrawingKey() << uint32_t(0);
            c.strokes(s);
            // Closes the stream with empty text and element sections, so that a case with one bad
            // layer is not refused merely for ending early.
            s << uint32_t(0) << uint32_t(0);
        });
        // The writer refuses non-finite points: the sentinel is patched in.
        std::string patched = bytes;
        const float sentinel = 12345.0f, bad = std::numeric_limits<float>::quiet_NaN();
        // The four bytes of the float are searched for as text and replaced by those of a NaN.
        // This relies on coordinates being stored as plain floats in the machine's byte order; in
        // another form nothing would be patched and the case would fail, as the stream would be
        // valid.
        const std::string from(reinterpret_cast<const char*>(&sentinel), 4), to(reinterpret_cast<const char*>(&bad), 4);
        for (std::size_t at = patched.find(from); at != std::string::npos; at = patched.find(from, at + 4))
            patched.replace(at, 4, to);
        Clip::PasteContent content;
        EXPECT_THROW(Read(patched, content), DB_Exception) << c.what;
        // A refused stream must leave the content as it was, here empty, so records read before
        // the bad one may not stay behind.
        EXPECT_TRUE(content.IsEmpty()) << c.what;
    }
}

// ---------------------------------------------------------------- paste into a drawing

class SelectToolClipboardPaste : public SelectionFixture {
public:
    // Each layer's stroke records, sorted, bottom to top.
    static std::vector<std::vector<std::string>> Records(const GR_VectorDrawingObj& d)
    {
        std::vector<std::vector<std::string>> out;
        // Layers are taken in their stacking order and not sorted, so two drawings with the same
        // layers in another order compare as different.
        for (const GR_LayerNode* n = d.GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
            std::vector<std::string> layer;
            for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
                GR_StrokeData data;
                s->GetStrokeData(data);
                layer.push_back(Bytes([&](CPersistentStore& st) { data.Store(st, true); }));
            }
            // Within a layer the order of the strokes does not count, so the records are sorted
            // before two drawings are compared.
            std::sort(layer.begin(), layer.end());
            out.push_back(layer);
        }
        return out;
    }
    std::string CopySelection()
    {
        DT_SelectionManipulator m;
        Clip::ContainerMap containers;
        // Copies the selected strokes into containers by layer position. WriteStream frees them
        // while writing, so nothing is left to free here.
        m.GetOriginalStrokes(Sel(), containers);
        Clip::TypeMap types;
        Clip::CollectLayerTypes(*drawing, containers, types);
        // Colours, texts and elements stay empty and are written as zero counts; these tests
        // follow layers only.
        Clip::ColorMap colours;
        Clip::TextVector texts;
        DT_DrawingSelection::PageElementContainer elements;
        return Bytes([&](CPersistentStore& s) {
            Clip::WriteStream(s, UT_Id(), AS_DrawingKey(), colours, containers, types, texts, elements);
        });
    }
    std::vector<UT_NodePosition> Paste(const std::string& bytes, const GR_Vector2d& offset)
    {
        Clip::PasteContent content;
        EXPECT_TRUE(Read(bytes, content));
        // Returns the positions of the new nodes in the current drawing. With the selection passed
        // along, the pasted layers are also selected.
        return Clip::ReinsertSelectionFromStore(content.strokes, content.types, offset, *access, &Sel());
    }

    AS_DopeSheetDrawingObj other;
};

TEST_F(SelectToolClipboardPaste, RoundTripIntoAnotherDrawingGivesTheSameArt)
{
    GR_Layer* a = FilledSquare(NewLayer(), 0, 0, 100);
    GR_Layer* b = NewLayer();
    Stroke(b, {{200, 0}, {300, 50}}, 2);
    Sel().AddToSelection(*a);
    Sel().AddToSelection(*b);
    // Taken before the other cell is put in use, because afterwards drawing means the new, empty
    // drawing.
    const auto source = Records(*drawing);
    const std::string bytes = CopySelection();

    other.SetDrawingId(DopeSheetDrawingId(2));
    other.SetDrawingObj(new GR_VectorDrawingObj);
    UseCell(other);
    // Emptied so that the layers counted at the end can only be the pasted ones.
    Sel().Clear();
    // A zero offset, so the pasted records can be equal to the source byte for byte.
    const auto made = Paste(bytes, GR_Vector2d(0, 0));
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(Records(*drawing), source);
    EXPECT_EQ(Sel().GetLayers().size(), 2u);
}

TEST_F(SelectToolClipboardPaste, PastedLayersGoAfterEveryTopLevelNodeAndMove)
{
    GR_Layer* a = NewLayer();
    Stroke(a, {{0, 0}, {10, 0}}, 2);
    Sel().AddToSelection(*a);
    const std::string bytes = CopySelection();
    // Counted before the paste: indices start at 0, so the count is the first index after the
    // existing nodes.
    const unsigned topLevel = drawing->GetConstRootnode()->CountImmediateChildren();
    Sel().Clear();
    const auto made = Paste(bytes, GR_Vector2d(7, -3));
    ASSERT_EQ(made.size(), 1u);
    // Index 0 of a position is the root, so the top-level place is at index 1.
    EXPECT_EQ(made[0].Indexes()[1], topLevel);
    const auto* node = dynamic_cast<const GR_LayerNode*>(made[0].GetNode(drawing->GetConstRootnode()));
    ASSERT_NE(node, nullptr);
    const GR_VectorStroke* s = *node->GetLayer()->GetStrokes().begin();
    GR_StrokeData data;
    s->GetStrokeData(data);
    // The line from (0, 0) to (10, 0) moved by (7, -3) runs from (7, -3) to (17, -3), so both ends
    // have moved and the length is kept.
    EXPECT_EQ(data.GetFromPoint(), GR_Point2d(7, -3));
    EXPECT_EQ(data.GetToPoint(), GR_Point2d(17, -3));
}

TEST(SelectToolClipboardOffsets, SharedGradientStaysSharedAndMoves)
{
    const UT_SharedPtr<GR_Color> gradient = GR_Color::CreateWith(CM_ColorId_t(3), GR_Matrix2x3());
    ASSERT_TRUE(gradient->IsMatrixInitialized());
    const UT_SharedPtr<GR_Color> flat = et::Colour(4);
    DT_DrawingSelection::StrokeDataContainer c;
    // The same gradient object serves as colour 0 of the first stroke and as colour 1 of the
    // second, next to a flat colour that has nothing to move.
    c.strokes = {new GR_StrokeData(et::Line({{0, 0}, {1, 0}}, 2, gradient)),
                 new GR_StrokeData(et::Line({{0, 1}, {1, 1}}, 2, flat, gradient))};
    // Remembers which moved colour stands for which original. Passed along through a paste, it
    // lets a second stroke find the copy made for the first instead of making its own.
    Clip::MovedColors moved;
    Clip::ApplyOffsetToObjects(GR_Vector2d(10, 20), c, moved);
    EXPECT_EQ(c.strokes[0]->GetColor(0), c.strokes[1]->GetColor(1));
    // The original may still be used by the strokes that were copied, so its matrix is not touched
    // and the moved strokes get a new colour.
    EXPECT_NE(c.strokes[0]->GetColor(0), gradient);
    EXPECT_EQ(c.strokes[1]->GetColor(0), flat);
    // The gradient has to travel with the art. Its identity matrix becomes a translation by (10,
    // 20), which takes the origin to that point.
    EXPECT_EQ(c.strokes[0]->GetColor(0)->GetMatrix().Transform(GR_Point2d(0, 0)), GR_Point2d(10, 20));
    EXPECT_EQ(c.strokes[1]->GetFromPoint(), GR_Point2d(10, 21));
    for (GR_StrokeData* d : c.strokes)
        delete d;
}

// ---------------------------------------------------------------- placement

namespace {

// One device pixel per drawing unit, model (x, y) at device (256 + x, 128 - y).
struct UnitView {
    UnitView()
    {
        ops.SetWindowCoord(0, 0, 512, 256);
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // A scale of 2/512 takes x = 256 to 1, the right edge at pixel 512. In y, 128 goes to the
        // top edge, so offsets and pixels can be compared without conversion.
        p.m[0] = float(2.0 / 512);
        p.m[5] = float(2.0 / 256);
        ops.SetProjectionMatrix(p);
    }
    CGraphicOps ops;
    UT_Rect view{0, 0, 512, 256};
};

// The tolerance allows for results that pass through the float projection matrix.
bool Near(const GR_Vector2d& a, double x, double y) { return std::abs(a.x - x) < 1e-3 && std::abs(a.y - y) < 1e-3; }

} // namespace

TEST(SelectToolClipboardPlacement, CascadeColumnsRestartAndCentre)
{
    struct Row {
        const char* what;
        GR_Point2d centre;
        bool repeated;
        // The pair before the call: a is the start of the column, b the steps taken within it.
        // newA and newB are the pair afterwards, and in each row the offset is their sum.
        GR_Vector2d a, b;
        bool changed;
        GR_Vector2d offset, newA, newB;
    };
    // Steps are (5, -5) and columns 15 apart. In the third row the next step from 252 is 257, and
    // 256 + 257 = 513 lies past the width of 512, so the column moves to 15 and b starts again at
    // (5, -5), together (20, -5). In the fourth row a new column at 252 + 15 would lie outside
    // too, so the column returns to 0. A centre at 1000 is out of view and is brought to the
    // middle by -1000.
    const Row rows[] = {
        {"first paste elsewhere lands in place", {0, 0}, false, {0, 0}, {0, 0}, true, {0, 0}, {0, 0}, {0, 0}},
        {"repeat cascades one step", {0, 0}, true, {0, 0}, {5, -5}, true, {10, -10}, {0, 0}, {10, -10}},
        {"leaving the view starts a column", {0, 0}, true, {0, 0}, {252, -5}, true, {20, -5}, {15, 0}, {5, -5}},
        {"then restarts at the left", {0, 0}, true, {252, 0}, {0, 0}, true, {10, -10}, {0, 0}, {10, -10}},
        {"then centres", {1000, 0}, false, {0, 0}, {0, 0}, true, {-1000, 0}, {0, 0}, {-1000, 0}},
        {"centring to the same place is no change", {1000, 0}, false, {0, 0}, {-1000, 0}, false, {-1000, 0},
         {0, 0}, {-1000, 0}},
    };
    UnitView v;
    for (const Row& r : rows) {
        // The pair is both input and output. Each row gets its own, so the rows do not depend on
        // their order.
        Clip::PasteOffsets pair{r.a, r.b};
        GR_Vector2d offset(0, 0);
        EXPECT_EQ(Clip::CalculateFinalPastePos(v.ops, r.centre, v.view, r.repeated, pair, offset), r.changed)
            << r.what;
        EXPECT_TRUE(Near(offset, r.offset.x, r.offset.y)) << r.what << " " << offset.x << "," << offset.y;
        EXPECT_TRUE(Near(pair.first, r.newA.x, r.newA.y)) << r.what;
        EXPECT_TRUE(Near(pair.second, r.newB.x, r.newB.y)) << r.what;
    }
}

TEST_F(SelectToolClipboardPaste, RepeatedPastesCascadeAfterACopy)
{
    UnitView v;
    Clip::ContainerMap strokes;
    // The stroke is centred on the origin, the middle of the view, so three small steps stay well
    // inside and no column starts.
    strokes[UT_NodePosition{0, 0}].strokes = {Data({{-10, -10}, {10, 10}})};
    Clip::TextVector texts;
    const AS_DrawingKey key = context->GetCurrentDrawingId();
    // A copy leaves a zero pair for its drawing: the first paste moves one step.
    context->ClearPasteOffsetMap();
    context->SetPasteOffsetMap(key, {GR_Vector2d(0, 0), GR_Vector2d(0, 0)});
    // Each call also stores the advanced pair in the context, which is why the same arguments give
    // (5, -5), then (10, -10), then (15, -15).
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Near(Clip::OffsetForPastedObjects(*context, v.ops, v.view, strokes, texts), 5 * i, -5 * i)) << i;
    // Another drawing (no pair yet) gets the copied place first.
    context->ClearPasteOffsetMap();
    // With no pair stored the paste is not a repeat and lands at its original place. The call
    // leaves a pair behind, so the next one already moves a step.
    EXPECT_TRUE(Near(Clip::OffsetForPastedObjects(*context, v.ops, v.view, strokes, texts), 0, 0));
    EXPECT_TRUE(Near(Clip::OffsetForPastedObjects(*context, v.ops, v.view, strokes, texts), 5, -5));
    // Working out the offset only reads the strokes, so they are still ours to free.
    Clip::FreeStrokes(strokes);
}

// ---------------------------------------------------------------- whole paste

namespace {

std::string DrawingRecord(GR_VectorDrawingObj& d)
{
    // The whole drawing as stored, not just its strokes. Comparing it shows whether a refused
    // paste left an empty layer or any other stored trace.
    return Bytes([&](CPersistentStore& s) { d.Store(s); });
}

} // namespace

class SelectToolClipboardUndo : public DrawingEditFixture {
protected:
    // The stream of the manager's painted-zone selection of the drawing.
    std::string SelectionStream(GR_VectorDrawingObj& drawing, DT_DrawingSelection& sel)
    {
        DT_SelectionManipulator m;
        Clip::ContainerMap containers;
        // Fills the containers from the selection; WriteStream frees the strokes again while
        // writing them.
        m.GetOriginalStrokes(sel, containers);
        Clip::TypeMap types;
        Clip::CollectLayerTypes(drawing, containers, types);
        Clip::ColorMap colours;
        Clip::TextVector texts;
        DT_DrawingSelection::PageElementContainer elements;
        return Bytes([&](CPersistentStore& s) {
            Clip::WriteStream(s, UT_Id(), AS_DrawingKey(), colours, containers, types, texts, elements);
        });
    }
    // The bytes pasted into the current drawing; false when refused.
    bool Paste(const std::string& bytes)
    {
        DB_MemFile file;
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
        file.Reset();
        CPersistentStore store(&file, true);
        try {
            // Runs the whole paste: reading, inserting and recording the undo step. A foreign
            // header comes back as false and a damaged stream as an exception, and both end as
            // false here.
            return Clip::PasteIntoContext(*context, store, UT_Rect(0, 0, 512, 256));
        } catch (const DB_Exception&) {
            return false;
        }
    }
};

TEST_F(SelectToolClipboardUndo, PasteIsOneUndoStepAndDamageChangesNothing)
{
    GR_VectorDrawingObj* drawing = MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    GR_Layer* a = AddStrokeLayer(0);
    DT_DrawingSelection& sel = manager->GetSelection().GetPaintedZoneSelection();
    sel.AddToSelection(*a);
    const std::string bytes = SelectionStream(*drawing, sel);
    UT_UndoRedoManager& undo = Undo();
    // Taken after the layer has been added, so that steps from the setup are not counted as those
    // of the paste.
    const std::size_t steps = undo.GetUndoCount();
    const std::string before = DrawingRecord(*drawing);

    // Truncations: refused, nothing changed, no undo step, no mark left open.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
        // Seven bytes apart is enough here, as the reader is tested on its own with each length.
        // This loop looks at what a refusal leaves in the drawing and in the history.
        ASSERT_FALSE(Paste(bytes.substr(0, n))) << n;
        ASSERT_EQ(DrawingRecord(*drawing), before) << n;
        ASSERT_EQ(undo.GetUndoCount(), steps) << n;
        ASSERT_FALSE(undo.IsUndoMarkOpen()) << n;
    }

    ASSERT_TRUE(Paste(bytes));
    const std::string after = DrawingRecord(*drawing);
    EXPECT_NE(after, before);
    // Inserting layers and strokes has to count as one step, so that a single undo takes back the
    // whole paste.
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    EXPECT_EQ(undo.GetUndoLabel(), UT_String("P&aste"));
    // The pasted art ends up selected in the manager's own selection, ready to be moved.
    EXPECT_FALSE(sel.GetLayers().empty());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(DrawingRecord(*drawing), before);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(DrawingRecord(*drawing), after);
}

TEST_F(SelectToolClipboardUndo, FlippedBytesNeverCrashAndRefusalsChangeNothing)
{
    GR_VectorDrawingObj* drawing = MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    GR_Layer* a = AddStrokeLayer(0);
    GR_Layer* b = AddStrokeLayer(40);
    DT_DrawingSelection& sel = manager->GetSelection().GetPaintedZoneSelection();
    sel.AddToSelection(*a);
    sel.AddToSelection(*b);
    const std::string bytes = SelectionStream(*drawing, sel);
    UT_UndoRedoManager& undo = Undo();
    const std::size_t steps = undo.GetUndoCount();
    const std::string before = DrawingRecord(*drawing);
    // The seed is fixed and the generator is defined by the standard, so each run makes the same
    // flips and the index in a failure message names one certain stream.
    std::mt19937 random(2024);
    // Counts the pastes that went through. At zero the branch with the undo would never have run,
    // and the test would have covered refusals only.
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string flipped = bytes;
        // The value is from 1 to 255 and never 0, so the exclusive or changes the byte each time.
        flipped[random() % flipped.size()] ^= char(1 + random() % 255);
        const bool pasted = Paste(flipped);
        ASSERT_FALSE(undo.IsUndoMarkOpen()) << i;
        if (pasted) {
            ++accepted;
            ASSERT_EQ(undo.GetUndoCount(), steps + 1) << i;
            // An accepted paste is taken back at once, so each round starts from the same drawing
            // and the checks below hold for accepted and refused streams alike.
            ASSERT_TRUE(undo.Undo()) << i;
        }
        ASSERT_EQ(undo.GetUndoCount(), steps) << i;
        ASSERT_EQ(DrawingRecord(*drawing), before) << i;
    }
    // Flips inside coordinates and ids still paste.
    EXPECT_GT(accepted, 0);
}
