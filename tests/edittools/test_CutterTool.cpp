// The cutter on a drawing of a real project, without a window: a shape cuts
// a working copy (the drawing stays as stored until something is applied),
// strokes split along the shape with the fills kept on both sides, applying
// replaces the drawing's content as one undoable step, the cutting path
// follows the piece, delete and select all, the clipboard stream shared with
// the select tool, and the selection record.

#include "views/DrawingEditSupport.h"

#include "core/store/DB_Exception.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/cutter/DT_CutterTool.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/GR_Color.h"

#include <Qt>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Bytes = std::vector<unsigned char>;
using Clip = DT_SelectToolClipboard;

// The path is closed by repeating its first corner, so it has five points, which a later test
// counts. GetPoint(0) is (x0, y0), the corner the tests follow to see how far the cutting path has
// moved.
GR_BezierPath2d Rect(double x0, double y0, double x1, double y1)
{
    GR_BezierPath2d p;
    p.Append(GR_Point2d(x0, y0), true);
    p.Append(GR_Point2d(x1, y0), true);
    p.Append(GR_Point2d(x1, y1), true);
    p.Append(GR_Point2d(x0, y1), true);
    p.Append(GR_Point2d(x0, y0), true);
    return p;
}

// The fill id of the contour of a layer around a point (0: none).
int FillAt(const GR_Layer* layer, double x, double y) { return layer ? et::FillIdAt(layer, x, y) : -1; }

// Positions start at the root: the leading 0 is the root node and the next number is the child
// below it, so {0, 1} is the root's second child. A null drawing gives null, which FillAt turns
// into -1 and Has into false, so a missing layer fails an expectation instead of crashing the
// test.
const GR_Layer* LayerAt(const GR_VectorDrawingObj* d, std::initializer_list<unsigned> p)
{
    return d ? d->GetLayerAt(UT_NodePosition(p)) : nullptr;
}

// Returns what the callback wrote, as plain bytes. The inner scope ends the store's life before
// the file's buffer is read, so the bytes are taken once the writer has finished.
Bytes StreamBytes(const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        // ReadBytes sets the same version, so writer and reader agree on the format.
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        write(store);
    }
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Runs a reader over the given bytes and returns whatever the reader returns. An exception from
// the reader passes through to the caller, which the test with shortened streams relies on.
template <class F>
auto ReadBytes(const Bytes& bytes, F&& read)
{
    DB_MemFile file;
    // An empty vector may have a null data pointer, so nothing is written for it and the reader
    // meets an empty file.
    if (!bytes.empty())
        file.Write(bytes.data(), unsigned(bytes.size()));
    // The file was just written, so it has to be reset before the store can read it from its
    // start.
    file.Reset();
    CPersistentStore store(&file, true);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    return read(store);
}

} // namespace

// A filled square 0..100 (fill 5, visible lines), a stroke wholly inside it
// and a stroke far to the right, all in one layer; the cutter current.
class CutterTool : public DrawingEditFixture {
public:
    // gtest constructs the fixture before it calls SetUp, so the tool row is in place when SetUp
    // selects the cutter.
    CutterTool() { DT_AddCutterToolRow(); }
    void SetUp() override
    {
        // The base goes first, because the drawing, the access object and the tool manager used
        // below come from it.
        DrawingEditFixture::SetUp();
        drawing = MakeDrawing();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use drawing
        // and tool without checking them for null.
        ASSERT_NE(drawing, nullptr);
        GR_DrawingAccess& a = Access();
        layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        // The strokes are inserted between BeginOperations and EndOperations in topological fill
        // mode, so that the square's strokes and its fill are built as one operation.
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        et::Square(a, layer, 0, 0, 100, fill, 3);
        // This stroke lies inside the square and also inside the usual cut of x 50 to 150, so it
        // must change layers unsplit. The next one, at x 300, lies outside that cut and must stay.
        a.Insert(et::Line({{70, 40}, {80, 60}}, 3), layer);
        a.Insert(et::Line({{300, 0}, {300, 50}}, 3), layer);
        a.EndOperations(false);
        manager->SelectTool(DT_DrawingToolManager::kScissor);
        // The cast gives null if the manager has made another tool current, and the assertion
        // below stops the test there.
        tool = dynamic_cast<DT_CutterTool*>(manager->GetDrawingTool());
        ASSERT_NE(tool, nullptr);
    }
    // Makes a fresh cut along the path, whatever the tool held before. A failed ASSERT in here
    // returns from this helper alone and not from the test, so tests that need a piece assert the
    // state or the positions themselves.
    void Cut(const GR_BezierPath2d& path)
    {
        // Through the record of a cut: the tool cuts again along the path.
        tool->ResetTool();
        // The applied flag is false, which makes RestoreSelection cut the current drawing again
        // instead of taking over a stored piece.
        ASSERT_NO_THROW(tool->RestoreSelection(*recordFor(path, false)));
    }
    // A selection record as the tool writes it, for this drawing.
    std::unique_ptr<CPersistentStore> recordFor(const GR_BezierPath2d& path, bool applied)
    {
        // The returned store keeps a pointer to this file, so the fixture owns it and it outlives
        // the store. Each call replaces the file, so a store from an earlier call must be gone by
        // then.
        file = std::make_unique<DB_MemFile>();
        {
            CPersistentStore store(file.get(), true);
            // The order is fixed by what RestoreSelection reads: drawing id, path, applied flag,
            // then two floats. Writing the current drawing's id is what makes the tool accept the
            // record.
            store << context->GetCurrentDrawingId() << path << applied;
            store << 0.0f << 0.0f;
        }
        file->Reset();
        return std::make_unique<CPersistentStore>(file.get(), true);
    }
    // Looks for a stroke by its two end points, in either direction, because a split may leave a
    // stroke running the other way. The course between the ends is not compared. A null layer has
    // no strokes and gives false.
    static bool Has(const GR_Layer* l, double x0, double y0, double x1, double y1)
    {
        if (!l)
            return false;
        for (const GR_VectorStroke* s : l->GetStrokes()) {
            const GR_Point2d a = s->GetPath().GetFromPoint(), b = s->GetPath().GetToPoint();
            if ((a.GetDistance(GR_Point2d(x0, y0)) < 1e-6 && b.GetDistance(GR_Point2d(x1, y1)) < 1e-6) ||
                (b.GetDistance(GR_Point2d(x0, y0)) < 1e-6 && a.GetDistance(GR_Point2d(x1, y1)) < 1e-6))
                return true;
        }
        return false;
    }

    // The 5 is the id the tests expect back from FillAt at filled points.
    UT_SharedPtr<GR_Color> fill = et::Colour(5);
    GR_VectorDrawingObj* drawing = nullptr;
    GR_Layer* layer = nullptr;
    DT_CutterTool* tool = nullptr;
    // Backs the store that recordFor returns, so it has to live longer than that store.
    std::unique_ptr<DB_MemFile> file;
};

TEST_F(CutterTool, FeaturesAndTranslationTest)
{
    // The value is a set of bits and each bit has to be supported: 77 is 64 + 8 + 4 + 1 and
    // passes, while 3 is 2 + 1 and fails below because of the 2. Zero asks for nothing and passes.
    for (unsigned f : {1u, 4u, 8u, 64u, 0u, 5u, 77u})
        EXPECT_TRUE(tool->IsSupportingFeature(CDrawTool::Feature(f))) << f;
    for (unsigned f : {2u, 16u, 32u, 3u})
        EXPECT_FALSE(tool->IsSupportingFeature(CDrawTool::Feature(f))) << f;
    EXPECT_TRUE(IsTranslationMatrixOnly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(3, -4))));
    // The factor differs from 1 by a ten-millionth and must still count as a scale, so the check
    // may not use a loose tolerance.
    EXPECT_FALSE(IsTranslationMatrixOnly(GR_Matrix2x3::CreateScale(GR_Vector2d(1.0000001, 1))));
    EXPECT_FALSE(IsTranslationMatrixOnly(GR_Matrix2x3::CreateRotate(0.01)));
}

TEST_F(CutterTool, ACutSplitsTheArtOnAWorkingCopyAndKeepsBothFills)
{
    const Bytes before = DrawingRecord(*drawing);
    // The shape covers x 50 to 150 and y -20 to 120, so it takes the right half of the square and
    // reaches past its top, bottom and right edges. Its left side at x 50 is the one that crosses
    // the art.
    Cut(Rect(50, -20, 150, 120));
    EXPECT_EQ(DrawingRecord(*drawing), before) << "the drawing waits for an apply";
    ASSERT_EQ(tool->GetState(), DT_CutterTool::kCut);
    const GR_VectorDrawingObj* w = tool->GetWorkingDrawing();
    ASSERT_NE(w, nullptr);
    // What lies outside the shape keeps the old layer's position {0, 0}, and the piece gets a new
    // layer directly after it.
    ASSERT_EQ(tool->GetPiecePositions(), (std::set<UT_NodePosition>{UT_NodePosition{0, 1}}));
    const GR_Layer* outside = LayerAt(w, {0, 0});
    const GR_Layer* inside = LayerAt(w, {0, 1});
    ASSERT_NE(inside, nullptr);
    // Both halves closed and filled on their own side only.
    EXPECT_EQ(FillAt(outside, 25, 50), 5);
    // 0 means that the layer is there but has no fill at this point; a missing layer would give
    // -1.
    EXPECT_EQ(FillAt(outside, 75, 50), 0);
    EXPECT_EQ(FillAt(inside, 75, 50), 5);
    EXPECT_EQ(FillAt(inside, 25, 50), 0);
    // The boundary strokes are split at the cut; whole strokes stay or move.
    EXPECT_TRUE(Has(outside, 0, 0, 50, 0));
    // The square's edge along y 0 ran from x 0 to 100. The cut at x 50 makes two strokes of it, 0
    // to 50 outside and 50 to 100 inside.
    EXPECT_TRUE(Has(inside, 50, 0, 100, 0));
    EXPECT_TRUE(Has(inside, 70, 40, 80, 60)) << "wholly inside: moved up";
    EXPECT_TRUE(Has(outside, 300, 0, 300, 50)) << "wholly outside: stays";
    EXPECT_FALSE(Has(inside, 300, 0, 300, 50));
    EXPECT_FALSE(tool->GetCuttingPathPieces().empty());
    // The piece is selected and its box is that of the inner layer.
    EXPECT_FALSE(tool->IsSelectionEmpty());
    // The box follows the art and not the shape: it ends at x 100, where the square ends, although
    // the shape reaches to 150.
    const GR_Box2d box = tool->GetSelectionBoundingBox();
    EXPECT_NEAR(box.GetMin().x, 50, 1e-6);
    EXPECT_NEAR(box.GetMax().x, 100, 1e-6);
}

TEST_F(CutterTool, ApplyingIsOneUndoableStepAndFollowsTheMatrix)
{
    // The pivot is set before the cut and before the bytes are recorded, so it belongs to the
    // state that undo has to give back.
    drawing->SetPivot(12.5, -3.0);
    Cut(Rect(50, -20, 150, 120));
    const GR_Box2d box = tool->GetSelectionBoundingBox();
    const Bytes before = DrawingRecord(*drawing);
    const size_t steps = Undo().GetUndoCount();
    // The move adds (400, 10): the filled point (75, 50) is looked for at (475, 60), and the
    // stroke from (70, 40) to (80, 60) at (470, 50) to (480, 70).
    tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(400, 10)), true);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Cutter Tool"));
    const Bytes after = DrawingRecord(*drawing);
    EXPECT_NE(after, before);
    // The remaining part and the moved piece are each closed and filled.
    EXPECT_EQ(FillAt(LayerAt(drawing, {0, 0}), 25, 50), 5);
    EXPECT_EQ(FillAt(LayerAt(drawing, {0, 0}), 75, 50), 0);
    EXPECT_EQ(FillAt(LayerAt(drawing, {0, 1}), 475, 60), 5);
    EXPECT_TRUE(Has(LayerAt(drawing, {0, 1}), 470, 50, 480, 70));
    // The drawing's own attributes survive the content's replacement.
    EXPECT_TRUE(drawing->HasPivot());
    // The comparison is exact, because the pivot belongs to the drawing and the matrix of the
    // piece must not touch it.
    EXPECT_EQ(drawing->GetPivot().x, 12.5);
    EXPECT_EQ(drawing->GetPivot().y, -3.0);
    // A translation moves the cached box; the working copy is the drawing.
    EXPECT_FALSE(tool->GetCachedPieceBox().IsEmpty());
    // For a translation the cached box is shifted by the same vector, so it stays valid and
    // matches the old box plus 400 within rounding.
    EXPECT_NEAR(tool->GetCachedPieceBox().GetMin().x, box.GetMin().x + 400, 1e-9);
    EXPECT_NEAR(tool->GetCachedPieceBox().GetMax().y, box.GetMax().y + 10, 1e-9);
    EXPECT_EQ(DrawingRecord(*tool->GetWorkingDrawing()), after);
    // The cutting path went with it.
    EXPECT_NEAR(tool->GetCuttingPath().GetPoint(0).x, 450, 1e-6);

    // The second round shows that a redo leaves the drawing in a state that can be undone again,
    // and that repeated steps do not drift from the stored bytes.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(DrawingRecord(*drawing), before);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(DrawingRecord(*drawing), after);
    }

    // A scale or rotation marks the box for recomputation.
    tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2)), true);
    // An empty cached box means that it has to be computed again. GetSelectionBoundingBox then
    // works it out from the art: the left edge at 50 + 400 = 450 is doubled to 900.
    EXPECT_TRUE(tool->GetCachedPieceBox().IsEmpty());
    EXPECT_NEAR(tool->GetSelectionBoundingBox().GetMin().x, 2 * (box.GetMin().x + 400), 1e-6);
}

// An apply replaces every top-level node, whatever the tree holds beside the
// art: the drawing then stores as the working copy does, and undo and redo
// give back the stored bytes of before and after.
TEST_F(CutterTool, ApplyOverLayersGroupsAndEmptyLayersUndoesToTheSameBytes)
{
    struct Case {
        const char* name;
        std::function<void(GR_DrawingAccess&)> add;
    };
    // Adds a filled square of side 60 from x to x + 60, in an operation of its own. With x 120 it
    // spans 120 to 180 and the cut's edge at 150 splits it; with x 400 it lies outside the cut.
    auto squareLayer = [this](GR_DrawingAccess& a, GR_Layer* l, double x) {
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        et::Square(a, l, x, 10, 60, fill, 3);
        a.EndOperations(false);
    };
    // Each case adds to the tree the cases before it left.
    auto top = [this]() { return drawing->GetRootnode() ? drawing->GetRootnode()->CountImmediateChildren() : 0u; };
    const Case cases[] = {
        {"one layer", [](GR_DrawingAccess&) {}},
        {"a second layer across the cut",
         [&](GR_DrawingAccess& a) { squareLayer(a, a.CreateLayerAbove(GR_Layer::General, nullptr), 120); }},
        {"a group holding a layer",
         [&](GR_DrawingAccess& a) {
             // The number of children is also the index after the last one, so {0, n} appends to
             // the root and {0, n, 0} is the first child of the new group.
             const unsigned n = top();
             ASSERT_NE(a.CreateGroupNodeAt(UT_NodePosition{0, n}), nullptr);
             GR_LayerNode* layerNode = a.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, n, 0});
             ASSERT_NE(layerNode, nullptr);
             squareLayer(a, layerNode->GetLayer(), 120);
         }},
        {"an empty layer, then a group last",
         [&](GR_DrawingAccess& a) {
             // The empty layer goes to n and the group to n + 1, so the empty layer lies between
             // other nodes and the last top-level node is a group.
             const unsigned n = top();
             ASSERT_NE(a.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, n}), nullptr);
             ASSERT_NE(a.CreateGroupNodeAt(UT_NodePosition{0, n + 1}), nullptr);
             GR_LayerNode* layerNode = a.CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, n + 1, 0});
             ASSERT_NE(layerNode, nullptr);
             squareLayer(a, layerNode->GetLayer(), 400);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is extended before the cut, since the cut works on a copy of the drawing as it
        // is at that moment.
        c.add(Access());
        Cut(Rect(50, -20, 150, 120));
        ASSERT_FALSE(tool->GetPiecePositions().empty());
        // Taking the bytes after the cut is fine, because a cut leaves the drawing itself
        // unchanged.
        const Bytes before = DrawingRecord(*drawing);
        const size_t steps = Undo().GetUndoCount();
        tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(3, 7)), true);
        ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
        const Bytes after = DrawingRecord(*drawing);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, DrawingRecord(*tool->GetWorkingDrawing()));
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(Undo().Undo());
            EXPECT_EQ(DrawingRecord(*drawing), before);
            ASSERT_TRUE(Undo().Redo());
            EXPECT_EQ(DrawingRecord(*drawing), after);
        }
        // The loop ended on a redo. This last undo takes the apply back, so the next case starts
        // from the tree as the cases built it and not from a cut drawing.
        ASSERT_TRUE(Undo().Undo());
        ASSERT_EQ(DrawingRecord(*drawing), before);
        // After the undo the tool's working copy no longer matches the drawing, so it is dropped
        // before the next case changes the tree.
        tool->ResetTool();
    }
}

TEST_F(CutterTool, AnIdentityApplyLeavesTheGeometry)
{
    Cut(Rect(50, -20, 150, 120));
    tool->ModifySelectionPermenantly(GR_Matrix2x3(), true);
    // The first apply may change the bytes even with an identity matrix, because it stores the
    // split strokes and the new layer. The comparison therefore runs from here to the second
    // apply.
    const Bytes once = DrawingRecord(*drawing);
    const size_t steps = Undo().GetUndoCount();
    tool->ModifySelectionPermenantly(GR_Matrix2x3(), true);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << "still one step";
    EXPECT_EQ(DrawingRecord(*drawing), once) << "the geometry is unchanged";
}

TEST_F(CutterTool, GradientsInsideThePieceFollowIt)
{
    // A second square with a placed (gradient-like) fill, cut whole.
    const GR_Matrix2x3 placement = GR_Matrix2x3::CreateScale(GR_Vector2d(40, 40)) *
                                   GR_Matrix2x3::CreateTranslate(GR_Vector2d(500, 0));
    GR_DrawingAccess& a = Access();
    GR_Layer* g = a.CreateLayerAbove(GR_Layer::General, nullptr);
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    // The placement scales by 40 and then shifts x by 500, so it maps the unit square onto this
    // square of 500 to 540 by 0 to 40.
    et::Square(a, g, 500, 0, 40, GR_Color::CreateWith(CM_ColorId_t(9), placement), 3);
    a.EndOperations(false);
    // The shape surrounds the second square with room on every side, so that the square is taken
    // whole and its fill is not divided.
    Cut(Rect(480, -10, 560, 60));
    ASSERT_EQ(tool->GetState(), DT_CutterTool::kCut);
    // The square's centre (520, 20) goes to (490, 90), the point searched for below.
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-30, 70));
    tool->ModifySelectionPermenantly(move, true);
    bool found = false;
    // The search goes through the layers by index and recognises the fill by its colour id 9, so
    // it does not depend on where the apply put the piece.
    for (int i = 0; i < drawing->GetLayerCount(); ++i) {
        const GR_Layer* l = drawing->GetLayerAt(unsigned(i));
        const GR_Contour* c = l->FindContainingContour(GR_Point2d(490, 90));
        if (c && c->GetInsideColor() && c->GetInsideColor()->GetColorID() == CM_ColorId_t(9)) {
            found = true;
            // In this order the old placement acts first and the move second. The reverse product
            // would scale the move by 40 as well.
            EXPECT_TRUE(c->GetInsideColor()->GetMatrix() == placement * move);
        }
    }
    EXPECT_TRUE(found) << "the placed fill moved with the piece";
}

TEST_F(CutterTool, ANudgeMovesTheCuttingPathWithThePiece)
{
    Cut(Rect(50, -20, 150, 120));
    ASSERT_EQ(tool->GetState(), DT_CutterTool::kCut);
    // The base's arrow step: a translation while the manipulator's own
    // matrix is the identity.
    const GR_Matrix2x3 nudge = GR_Matrix2x3::CreateTranslate(GR_Vector2d(0, 200));
    // The first point of the path was (50, -20), so its y becomes -20 + 200 = 180.
    tool->ModifySelectionPermenantly(nudge, true);
    EXPECT_NEAR(tool->GetCuttingPath().GetPoint(0).y, 180, 1e-6);
    for (const GR_BezierPath2d& piece : tool->GetCuttingPathPieces())
        EXPECT_GT(piece.GetBox().GetMin().y, 150);
    // A copy outside states 3 and 4 cuts again along the stored path: it
    // takes the moved piece (75, 250), not what now lies at the old place.
    tool->ResetTool();
    // After the reset there is a path but no piece, so SerializeToStore has to cut the drawing
    // along this path.
    tool->SetCuttingPath(Rect(50, 180, 150, 320));
    const GR_BezierPath2d moved = Rect(50, 180, 150, 320);
    const Bytes stream = StreamBytes([&](CPersistentStore& s) { tool->SerializeToStore(s); });
    Clip::PasteContent content;
    ASSERT_TRUE(ReadBytes(stream, [&](CPersistentStore& s) { return Clip::ReadStream(s, content); }));
    GR_Box2d box;
    // The strokes are grouped by node position, so the box is gathered over every group. The moved
    // half spans y 200 to 300 and starts at x 50, where the old place would have given y 0.
    for (const auto& [p, c] : content.strokes)
        for (const GR_StrokeData* d : c.strokes)
            box.Add(d->GetPath().GetBox());
    EXPECT_NEAR(box.GetMin().y, 200, 1e-6);
    EXPECT_NEAR(box.GetMin().x, 50, 1e-6);
    (void)moved;
}

TEST_F(CutterTool, AnArrowKeyNudgesThroughTheBase)
{
    ops.SetWindowCoord(UT_Rect(0, 0, 400, 400));
    Cut(Rect(50, -20, 150, 120));
    const GR_BezierPath2d path = tool->GetCuttingPath();
    const GR_Box2d box = tool->GetSelectionBoundingBox();
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(tool->OnKeyDown(PL_Keyboard::Key(Qt::Key_Right), false));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    // The length of an arrow step is measured here and not assumed. The piece's box must then have
    // moved by the same amount.
    const double dx = tool->GetCuttingPath().GetPoint(0).x - path.GetPoint(0).x;
    EXPECT_GT(std::abs(dx), 0.0) << "the cutting path moved";
    EXPECT_NEAR(tool->GetSelectionBoundingBox().GetMin().x, box.GetMin().x + dx, 1e-4) << "as far as the piece";
}

TEST_F(CutterTool, DeleteSelectAllClickAndNoDrawing)
{
    Cut(Rect(50, -20, 150, 120));
    // The count is taken after the cut, so the difference below belongs to the delete alone.
    const size_t steps = Undo().GetUndoCount();
    tool->DeleteSelection(UT_String("Delete"));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    // The emptied piece leaves no layer behind: the one layer is what remained outside the shape.
    EXPECT_EQ(drawing->GetLayerCount(), 1);
    EXPECT_EQ(FillAt(LayerAt(drawing, {0, 0}), 25, 50), 5);
    EXPECT_FALSE(Has(LayerAt(drawing, {0, 0}), 70, 40, 80, 60)) << "the piece is gone";
    EXPECT_FALSE(tool->SelectionExist());
    EXPECT_EQ(tool->GetState(), DT_CutterTool::kNoPiece);
    // The undo brings back the drawing from before the cut, not merely the piece, so the stroke is
    // found in layer {0, 0} again.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Has(LayerAt(drawing, {0, 0}), 70, 40, 80, 60));

    // Select all cuts the drawing's whole box: everything is the piece.
    ASSERT_TRUE(tool->SelectAll());
    EXPECT_EQ(tool->GetState(), DT_CutterTool::kCut);
    // The box of the stored drawing is the measure, since SelectAll uses it as the cutting shape.
    const GR_Box2d all = drawing->GetBox();
    EXPECT_NEAR(tool->GetCuttingPath().GetBox().GetMin().x, all.GetMin().x, 1e-9);
    EXPECT_NEAR(tool->GetCuttingPath().GetBox().GetMax().x, all.GetMax().x, 1e-9);
    EXPECT_TRUE(tool->SelectionExist());

    // A click's path (one point) cuts nothing and the tool resets.
    GR_BezierPath2d click;
    // One point encloses no area, so the cut has no inside and no working copy is kept.
    click.Append(GR_Point2d(20, 20), true);
    Cut(click);
    EXPECT_FALSE(tool->SelectionExist());
    EXPECT_EQ(tool->GetWorkingDrawing(), nullptr);
    // A shape over empty paper gives no piece.
    Cut(Rect(1000, 1000, 1100, 1100));
    EXPECT_FALSE(tool->SelectionExist());

    // No vector drawing: no piece and SelectAll false.
    Goto(project.vector, 3);
    EXPECT_FALSE(tool->SelectAll());
    EXPECT_FALSE(tool->SelectionExist());
}

TEST_F(CutterTool, CopyWritesTheSelectToolStreamWithTheElementCount)
{
    Cut(Rect(50, -20, 150, 120));
    tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(0, 300)), true);
    const Bytes stream = StreamBytes([&](CPersistentStore& s) { tool->SerializeToStore(s); });
    // Guards the step back of eight bytes below, which would leave a shorter vector. Those bytes
    // are two counts of four bytes each, both zero, as the cutter copies neither texts nor page
    // elements.
    ASSERT_GE(stream.size(), 8u);
    // The text count and the page-element count close the stream.
    EXPECT_EQ(Bytes(stream.end() - 8, stream.end()), Bytes(8, 0));
    // The select tool reads it whole: the piece as it is after the move.
    Clip::PasteContent content;
    // ReadBytes would hide its file, and the read position is needed afterwards to show that the
    // reader stopped exactly at the end.
    DB_MemFile file;
    file.Write(stream.data(), unsigned(stream.size()));
    file.Reset();
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        ASSERT_TRUE(Clip::ReadStream(store, content));
    }
    EXPECT_EQ(file.GetPos(), file.GetLength()) << "nothing read past the end, nothing left";
    // The cut drawing had one layer, so the piece is one group of strokes.
    ASSERT_EQ(content.strokes.size(), 1u);
    GR_Box2d box;
    for (const GR_StrokeData* d : content.strokes.begin()->second.strokes)
        box.Add(d->GetPath().GetBox());
    EXPECT_NEAR(box.GetMin().x, 50, 1e-6);
    EXPECT_NEAR(box.GetMin().y, 300, 1e-6);
    EXPECT_TRUE(content.texts.empty());
    EXPECT_TRUE(content.elements.empty());

    // Every shorter stream is refused cleanly by the select tool's reader.
    for (size_t n = 0; n < stream.size(); n += 7) {
        Clip::PasteContent partial;
        Bytes cut(stream.begin(), stream.begin() + long(n));
        // A refusal may come as false or as a DB_Exception, and both leave this false. Any other
        // exception escapes and fails the test.
        bool read = false;
        try {
            read = ReadBytes(cut, [&](CPersistentStore& s) { return Clip::ReadStream(s, partial); });
        } catch (const DB_Exception&) {
        }
        EXPECT_FALSE(read) << n;
    }
}

TEST_F(CutterTool, CopyOutsideCutStatesCutsAgainAndPasteGivesAMovablePiece)
{
    // No piece, only a path: a fresh cut of the drawing.
    tool->SetCuttingPath(Rect(50, -20, 150, 120));
    const Bytes stream = StreamBytes([&](CPersistentStore& s) { tool->SerializeToStore(s); });
    ASSERT_FALSE(stream.empty());
    const Bytes before = DrawingRecord(*drawing);

    // Refusals change nothing: another header, no strokes.
    const Bytes other = StreamBytes([&](CPersistentStore& s) { s << UT_Id() << UT_String("DT_Other") << 0u; });
    EXPECT_FALSE(ReadBytes(other, [&](CPersistentStore& s) { return tool->AddFromStore(s); }));
    // Here the header is right but the stroke map is empty, so the refusal depends on the content.
    const Bytes empty = StreamBytes([&](CPersistentStore& s) {
        Clip::ContainerMap none;
        Clip::WriteStream(s, UT_Id(), AS_DrawingKey(), {}, none, {}, {}, {});
    });
    EXPECT_FALSE(ReadBytes(empty, [&](CPersistentStore& s) { return tool->AddFromStore(s); }));
    EXPECT_EQ(DrawingRecord(*drawing), before);
    EXPECT_EQ(tool->GetCuttingPath().GetNumPoints(), 5u) << "the tool is unchanged";

    const size_t steps = Undo().GetUndoCount();
    // Taken before the paste: the number of top-level nodes is the index the pasted layer will
    // get.
    const unsigned topLevel = drawing->GetRootnode()->CountImmediateChildren();
    ASSERT_TRUE(ReadBytes(stream, [&](CPersistentStore& s) { return tool->AddFromStore(s); }));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(tool->GetState(), DT_CutterTool::kCut);
    EXPECT_EQ(tool->GetPiecePositions(), (std::set<UT_NodePosition>{UT_NodePosition{0, topLevel}}))
        << "after the existing top-level nodes";
    ASSERT_NE(LayerAt(drawing, {0, topLevel}), nullptr) << "already part of the drawing";
    // Unlike a cut, a paste changes the drawing at once, so the working copy already equals it
    // before any apply.
    EXPECT_EQ(DrawingRecord(*tool->GetWorkingDrawing()), DrawingRecord(*drawing));
    // Movable: an apply moves the pasted layer.
    const GR_Box2d box = tool->GetSelectionBoundingBox();
    tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(0, -500)), true);
    EXPECT_NEAR(LayerAt(drawing, {0, topLevel})->GetBox().GetMin().y, box.GetMin().y - 500, 1e-6);
    // The first undo takes back the move and the second the paste, which brings back the bytes
    // from before both.
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(DrawingRecord(*drawing), before);
}

TEST_F(CutterTool, PastedGroupsStayTogether)
{
    // Two layers that shared a top-level group, and one on its own.
    Clip::ContainerMap strokes;
    Clip::TypeMap types;
    // The first two positions share the parent {0, 0} and so belong to one group, while {0, 1} is
    // a layer directly under the root.
    for (const UT_NodePosition& p : {UT_NodePosition{0, 0, 0}, UT_NodePosition{0, 0, 1}, UT_NodePosition{0, 1}}) {
        auto* d = new GR_StrokeData(et::Line({{double(p.Indexes().back()) * 10, 0}, {5, 5}}, 3));
        strokes[p].strokes.push_back(d);
        types[p] = GR_Layer::Pencil;
    }
    const Bytes stream = StreamBytes([&](CPersistentStore& s) {
        Clip::WriteStream(s, UT_Id(), AS_DrawingKey(), {}, strokes, types, {}, {});
    });
    const unsigned topLevel = drawing->GetRootnode()->CountImmediateChildren();
    ASSERT_TRUE(ReadBytes(stream, [&](CPersistentStore& s) { return tool->AddFromStore(s); }));
    // The positions name top-level nodes: three layers give two entries, one for the group and one
    // for the single layer.
    EXPECT_EQ(tool->GetPiecePositions(),
              (std::set<UT_NodePosition>{UT_NodePosition{0, topLevel}, UT_NodePosition{0, topLevel + 1}}));
    EXPECT_NE(LayerAt(drawing, {0, topLevel, 0}), nullptr);
    EXPECT_NE(LayerAt(drawing, {0, topLevel, 1}), nullptr);
    EXPECT_NE(LayerAt(drawing, {0, topLevel + 1}), nullptr);
    EXPECT_EQ(tool->GetSelection()->GetLayers().size(), 3u) << "the group's layers are the piece too";
}

TEST_F(CutterTool, TheSelectionRecordRestoresAppliedCutOrResets)
{
    Cut(Rect(50, -20, 150, 120));
    tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(0, 300)), true);
    ASSERT_EQ(tool->GetState(), DT_CutterTool::kCut) << "an apply alone keeps the state";
    // The release sets state 3; the record then carries the piece.
    tool->SetPerspectiveState(DT_CutterTool::kApplied);
    // Kept for comparison, because the reset below clears the tool and the restored values have to
    // come from the record.
    const std::set<UT_NodePosition> positions = tool->GetPiecePositions();
    const std::vector<GR_BezierPath2d> pieces = tool->GetCuttingPathPieces();
    DB_MemFile record;
    {
        CPersistentStore store(&record, true);
        // The false returned here and by RestoreSelection does not mean failure: the record is
        // written and read, as the state and positions checked below show.
        EXPECT_FALSE(tool->StoreSelection(store));
    }
    tool->ResetTool();
    record.Reset();
    {
        CPersistentStore store(&record, true);
        EXPECT_FALSE(tool->RestoreSelection(store));
    }
    EXPECT_EQ(tool->GetState(), DT_CutterTool::kApplied);
    EXPECT_EQ(tool->GetPiecePositions(), positions);
    EXPECT_EQ(tool->GetCuttingPathPieces().size(), pieces.size());
    ASSERT_NE(tool->GetWorkingDrawing(), nullptr);
    // The piece was already applied, so the drawing holds it, and the restored working copy is the
    // drawing as it stands with no new cut.
    EXPECT_EQ(DrawingRecord(*tool->GetWorkingDrawing()), DrawingRecord(*drawing));

    // Without the flag the piece is cut again from the stored path.
    DB_MemFile cut;
    {
        CPersistentStore store(&cut, true);
        // The moved half lies at x 50 to 100 and y 300 to 400, inside this shape. The box expected
        // below therefore starts at 50, the edge of the art, and not at 40, the edge of the shape.
        store << context->GetCurrentDrawingId() << Rect(40, 280, 150, 420) << false << 0.0f << 0.0f;
    }
    cut.Reset();
    {
        CPersistentStore store(&cut, true);
        tool->RestoreSelection(store);
    }
    EXPECT_EQ(tool->GetState(), DT_CutterTool::kCut);
    ASSERT_FALSE(tool->GetPiecePositions().empty());
    EXPECT_NEAR(tool->GetSelectionBoundingBox().GetMin().x, 50, 1e-6);

    // For another drawing the tool resets.
    DB_MemFile other;
    {
        CPersistentStore store(&other, true);
        // A default drawing key does not match the current drawing, so the path is not used
        // although the record is complete.
        store << AS_DrawingKey() << Rect(50, -20, 150, 120) << false << 0.0f << 0.0f;
    }
    other.Reset();
    {
        CPersistentStore store(&other, true);
        tool->RestoreSelection(store);
    }
    EXPECT_FALSE(tool->SelectionExist());
    EXPECT_EQ(tool->GetWorkingDrawing(), nullptr);

    // A damaged record raises and leaves the tool as it was.
    Cut(Rect(40, 280, 150, 420));
    ASSERT_EQ(tool->GetState(), DT_CutterTool::kCut);
    DB_MemFile damaged;
    {
        CPersistentStore store(&damaged, true);
        // The flag announces a stored piece, but the record ends right after the next number, so
        // reading the piece has to fail.
        store << context->GetCurrentDrawingId() << Rect(50, -20, 150, 120) << true << 0xffffffu;
    }
    damaged.Reset();
    {
        CPersistentStore store(&damaged, true);
        EXPECT_THROW(tool->RestoreSelection(store), DB_Exception);
    }
    // The record named this drawing and brought another path, yet the cut made before it is still
    // there. Values read from a record may thus be taken over only after the reading has
    // succeeded.
    EXPECT_EQ(tool->GetState(), DT_CutterTool::kCut);
}

TEST_F(CutterTool, ALatticeChangeIsOnePerspectiveStepAndWarpsThePath)
{
    ops.SetWindowCoord(UT_Rect(0, 0, 400, 400));
    Cut(Rect(50, -20, 150, 120));
    DT_SelectableLatticeManipulator& lattice = tool->GetLatticeManipulator();
    ASSERT_TRUE(lattice.HasLattice()) << "laid around the piece";
    const Bytes before = DrawingRecord(*drawing);
    const GR_BezierPath2d path = tool->GetCuttingPath();
    // The lattice as laid around the piece is backed up before a point moves, so that the warp has
    // an undistorted state to start from.
    lattice.BackupCurrentLattice();
    ASSERT_TRUE(lattice.Select(1));
    ASSERT_TRUE(lattice.MoveSelection(GR_Vector2d(-15, 10), false));
    // The warp is applied through a separate selection object built from the tool's own selection.
    DT_DrawingSelection copy(*tool->GetSelection());
    const size_t steps = Undo().GetUndoCount();
    tool->ModifyLatticeSelectionPermenantly(copy);
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
    // The label differs from that of a plain apply, which is "Cutter Tool", although both replace
    // the drawing's content in one step.
    EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Perspective Tool"));
    const Bytes after = DrawingRecord(*drawing);
    EXPECT_NE(after, before);
    EXPECT_EQ(DrawingRecord(*tool->GetWorkingDrawing()), after) << "the working copy is the drawing";
    EXPECT_TRUE(tool->SelectionExist()) << "the warped layers are the piece";
    EXPECT_EQ(FillAt(LayerAt(drawing, {0, 0}), 25, 50), 5) << "the rest keeps its fill";
    EXPECT_TRUE(tool->GetCuttingPath() != path) << "the path is warped with the piece";
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(DrawingRecord(*drawing), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(DrawingRecord(*drawing), after);
}

TEST_F(CutterTool, TheCursorIsTheRectangleOneWithoutAShape)
{
    // No cut has been made in this test, so the tool has no shape under the cursor's point.
    EXPECT_EQ(tool->GetCursor(UT_Point(5, 5)), int(RM_CursorManagerInterface::kPerspective));
}

TEST_F(CutterTool, APieceOfAnotherDrawingIsNeitherShownNorApplied)
{
    Cut(Rect(50, -20, 150, 120));
    ASSERT_TRUE(tool->SelectionExist());
    Goto(project.vector, 1);
    GR_VectorDrawingObj* other = MakeDrawing();
    ASSERT_NE(other, nullptr);
    // The check needs two different drawings; with the same one the piece would still be valid and
    // the expectations below would mean nothing.
    ASSERT_NE(other, drawing);
    const Bytes record = DrawingRecord(*other);
    // Counted after the second drawing is made, so steps recorded for making it do not disturb the
    // comparison.
    const size_t steps = Undo().GetUndoCount();
    EXPECT_FALSE(tool->DrawCurrentDrawing(ops)) << "the stale copy is not shown";
    // The piece still exists in the tool but belongs to the first drawing. Both the move and the
    // delete must do nothing here: no undo step and no changed byte in the other drawing.
    tool->ModifySelectionPermenantly(GR_Matrix2x3::CreateTranslate(GR_Vector2d(5, 5)), true);
    tool->DeleteSelection(UT_String("Delete"));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(DrawingRecord(*other), record);
}
