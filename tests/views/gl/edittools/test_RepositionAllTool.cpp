// The reposition-all tool in the editor window: an element with three
// drawings over five frames (one exposed twice, one locked, one with strokes
// only in an upper layer and an empty bottom layer); a move, a scale and a
// rotation by the handles change every unlocked drawing once as one step,
// text through its own entries; in perspective mode the lattice warps them
// all and the rotation and pivot handles do nothing; undo gives back every
// stored record.
#include "views/gl/PaintToolSupport.h"
#include "views/gl/TextToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "edittools/reposition/DT_RepositionAllDrawingTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/text/GR_TextLayer.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace painttest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using M = DT_SelectableObjectManipulator;
using Record = std::vector<unsigned char>;

struct RepositionSetup {
    RepositionSetup() : editor(EditorFixture::Backend::Painter)
    {
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        width = float(2.0 * Unit(editor));
        level = dynamic_cast<AS_DrawingLevelObj*>(editor.Vector());
        // Frame 2: the locked drawing.
        editor.Goto(editor.Vector(), 2);
        locked = editor.MakeDrawing();
        AddStrokes(editor, {Line(QPoint(150, 50), QPoint(200, 50))});
        // Frame 3: an empty bottom layer, the art in the layer above.
        editor.Goto(editor.Vector(), 3);
        upper = editor.MakeDrawing();
        Context(editor).GetCurrentDrawingAccess().CreateLayerAbove(GR_Layer::General, nullptr);
        AddStrokes(editor, {Line(QPoint(100, 180), QPoint(180, 200))});
        // Frame 0: the current drawing, with a text layer.
        editor.Goto(editor.Vector(), 0);
        current = editor.MakeDrawing();
        AddStrokes(editor, {Line(QPoint(80, 80), QPoint(200, 80)), Line(QPoint(80, 140), QPoint(200, 160))});
        const GR_Point2d at = ToModel(editor, QPoint(90, 120));
        // In the palette's ink: a fixed colour of the palette list would be
        // recovered into a palette of its own when the text's drawing is read.
        auto* text = new GR_TextLayer;
        text->setFillColor(ink.Value());
        text->insertString(UT_String("note"));
        text->translate(GR_Vector2d(at.x, at.y));
        current->InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text));
        // Exposures: current on 0 and 1, locked on 2, upper on 3 and 4.
        level->CreateCells(int(level->GetCells().size()), false, 5 - int(level->GetCells().size()));
        level->SetCellDrawingId(Cell(0)->GetDrawingId(), 1, 1);
        level->SetCellDrawingId(Cell(3)->GetDrawingId(), 4, 1);
        Cell(2)->LockDrawing(true);
        editor.Goto(editor.Vector(), 0);
        editor.DrawingTools().SelectTool(DT_DrawingToolManager::kRepositionAll);
    }
    AS_DopeSheetDrawingObj* Cell(unsigned frame) const { return level->GetDrawing(frame); }
    DT_RepositionAllDrawingTool& Tool()
    {
        return dynamic_cast<DT_RepositionAllDrawingTool&>(*editor.DrawingTools().GetDrawingTool());
    }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    GR_StrokeData Line(const QPoint& a, const QPoint& b)
    {
        return Stroke({ToModel(editor, a), ToModel(editor, b)}, ink, GR_LineStyle::ThickLine, width);
    }
    // The device ends of every stroke of a drawing, bottom layer first.
    std::vector<std::pair<QPoint, QPoint>> Ends(const GR_VectorDrawingObj& d)
    {
        std::vector<std::pair<QPoint, QPoint>> out;
        for (const GR_LayerNode* n = d.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes())
                out.emplace_back(ToDevice(editor, s->GetPath().GetFromPoint()),
                                 ToDevice(editor, s->GetPath().GetToPoint()));
        return out;
    }
    // A device point over the given part of the frame around the drawing.
    QPoint Over(unsigned part)
    {
        CGraphicOps& ops = *Context(editor).GetGrOps();
        const GR_Box2d box = Tool().GetSelectionBoundingBox();
        const GR_Point2d pivot((box.GetMin().x + box.GetMax().x) / 2, (box.GetMin().y + box.GetMax().y) / 2);
        for (int y = 5; y < 235; ++y)
            for (int x = 5; x < 315; ++x) {
                float angle = 0.0f;
                if (M::AnalyzePoint(UT_Point(x, y), ops, box, pivot, false, angle) == part)
                    return QPoint(x, y);
            }
        ADD_FAILURE() << "no frame part " << part;
        return QPoint();
    }
    Record Stored(const GR_VectorDrawingObj* d) const { return StoredDrawingRecord(*d); }

    const bool rows = (DT_AddRepositionAllToolRow(), true);
    EditorFixture editor;
    AS_DrawingLevelObj* level = nullptr;
    GR_VectorDrawingObj* current = nullptr;
    GR_VectorDrawingObj* locked = nullptr;
    GR_VectorDrawingObj* upper = nullptr;
    CM_ColorId_t ink;
    float width = 1.0f;
};

double Length(const std::pair<QPoint, QPoint>& e) { return std::hypot(e.second.x() - e.first.x(), e.second.y() - e.first.y()); }
double Angle(const std::pair<QPoint, QPoint>& e) { return std::atan2(e.second.y() - e.first.y(), e.second.x() - e.first.x()); }

} // namespace

TEST(RepositionAllTool, ADrawingWithArtInAnyLayerOrTextIsNotEmpty)
{
    struct Row {
        const char* drawing;
        std::function<void(GR_VectorDrawingObj&)> build;
        bool empty;
    };
    auto layerWithStroke = [](GR_VectorDrawingObj& d) {
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&d);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_Layer* layer = access.CreateLayerAbove(GR_Layer::General, nullptr);
        access.Insert(Stroke({GR_Point2d(0, 0), GR_Point2d(10, 0)}, CM_ColorId_t(1)), layer);
        access.EndOperations(true);
    };
    auto emptyLayer = [](GR_VectorDrawingObj& d) {
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&d);
        access.CreateLayerAbove(GR_Layer::General, nullptr);
    };
    const std::vector<Row> table = {
        {"no layer", [](GR_VectorDrawingObj&) {}, true},
        {"an empty layer", emptyLayer, true},
        {"strokes in the bottom layer", layerWithStroke, false},
        {"strokes only above an empty bottom layer",
         [&](GR_VectorDrawingObj& d) {
             emptyLayer(d);
             layerWithStroke(d);
         },
         false},
        {"a text node alone",
         [](GR_VectorDrawingObj& d) { d.InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("t")); },
         false},
    };
    for (const Row& row : table) {
        GR_VectorDrawingObj d;
        row.build(d);
        EXPECT_EQ(DT_RepositionAllDrawingTool::IsDrawingEmpty(d), row.empty) << row.drawing;
    }
}

TEST(RepositionAllToolWindow, EachHandleDragChangesEveryUnlockedDrawingOnceAsOneStep)
{
    RepositionSetup s;
    ASSERT_EQ(s.upper->GetLayerCount(), 2);
    ASSERT_TRUE(s.upper->GetBottomLayerNode()->GetLayer()->GetStrokes().empty());
    ASSERT_TRUE(s.Cell(1) == s.Cell(0) && s.Cell(4) == s.Cell(3));
    EXPECT_EQ(s.Tool().AffectedDrawings(), (std::vector<AS_DopeSheetDrawingObj*>{s.Cell(0), s.Cell(3)}));
    ASSERT_FALSE(s.Tool().IsSelectionEmpty());
    EXPECT_EQ(s.Tool().GetSelection()->GetLayers().size(), size_t(s.current->GetLayerCount()))
        << "every layer of the current drawing";

    struct Row {
        const char* drag;
        std::function<void()> act;
        // Checks one stroke before and after: true when changed as expected.
        std::function<bool(const std::pair<QPoint, QPoint>&, const std::pair<QPoint, QPoint>&)> moved;
    };
    const std::vector<Row> table = {
        {"move by the art", [&] { Drag(s.editor, QPoint(110, 145), QPoint(130, 155)); },
         [](const auto& a, const auto& b) {
             return (b.first - a.first - QPoint(20, 10)).manhattanLength() <= 1 &&
                    (b.second - a.second - QPoint(20, 10)).manhattanLength() <= 1;
         }},
        {"scale by a corner",
         [&] {
             const QPoint h = s.Over(M::kBottomRight);
             Drag(s.editor, h, h + QPoint(30, 20));
         },
         [](const auto& a, const auto& b) { return std::abs(Length(b) / Length(a) - 1.0) > 0.05; }},
        {"rotate by the handle",
         [&] {
             const QPoint h = s.Over(M::kRotationHandle);
             Drag(s.editor, h, h + QPoint(60, 40));
         },
         [](const auto& a, const auto& b) {
             return std::abs(Angle(b) - Angle(a)) > 0.05 && std::abs(Length(b) - Length(a)) <= 2.0;
         }},
    };
    UndoRoundTrip trip(*s.editor.Project());
    for (const Row& row : table) {
        const auto currentEnds = s.Ends(*s.current), upperEnds = s.Ends(*s.upper);
        const Record lockedBefore = s.Stored(s.locked);
        const GR_TextLayer* text = s.current->GetTextLayerAt(0);
        ASSERT_NE(text, nullptr);
        const GR_Matrix2x3 textBefore = text->getTransform();
        const auto result = trip.Run(row.act);
        EXPECT_TRUE(result.recorded) << row.drag << ": one step";
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Reposition all drawings")) << row.drag;
        EXPECT_EQ(s.Stored(s.locked), lockedBefore) << row.drag << ": the locked drawing stays";
        const auto currentAfter = s.Ends(*s.current), upperAfter = s.Ends(*s.upper);
        // Every old layer went, the empty one too: one new layer per layer with art.
        EXPECT_EQ(s.upper->GetLayerCount(), 1) << row.drag;
        EXPECT_EQ(s.current->GetLayerCount(), 1) << row.drag;
        ASSERT_EQ(currentAfter.size(), currentEnds.size()) << row.drag;
        ASSERT_EQ(upperAfter.size(), upperEnds.size()) << row.drag;
        // Layers are rebuilt bottom to top in their order: strokes pair up.
        for (size_t i = 0; i < currentEnds.size(); ++i)
            EXPECT_TRUE(row.moved(currentEnds[i], currentAfter[i]))
                << row.drag << " current stroke " << i << ": " << currentEnds[i].first.x() << ","
                << currentEnds[i].first.y() << "-" << currentEnds[i].second.x() << "," << currentEnds[i].second.y()
                << " to " << currentAfter[i].first.x() << "," << currentAfter[i].first.y() << "-"
                << currentAfter[i].second.x() << "," << currentAfter[i].second.y();
        for (size_t i = 0; i < upperEnds.size(); ++i)
            EXPECT_TRUE(row.moved(upperEnds[i], upperAfter[i])) << row.drag << " upper-layer drawing stroke " << i;
        // The same change everywhere, once: the drawing exposed twice moved
        // exactly as much as the one exposed once.
        if (!currentEnds.empty() && !upperEnds.empty())
            EXPECT_NEAR(Length(currentAfter[0]) / Length(currentEnds[0]), Length(upperAfter[0]) / Length(upperEnds[0]),
                        0.03)
                << row.drag;
        const GR_TextLayer* textAfter = s.current->GetTextLayerAt(0);
        ASSERT_NE(textAfter, nullptr);
        EXPECT_FALSE(textAfter->getTransform() == textBefore) << row.drag << ": the text follows";
    }
}

// A text in the palette list's fixed "DefaultColor" moves with the rest:
// undo and redo give the bytes of before and after, palettes included (no
// palette gained on the way that redo would not bring again).
TEST(RepositionAllToolWindow, ATextInTheDefaultColourRedoesToTheBytesOfTheDoingPalettesIncluded)
{
    RepositionSetup s;
    GR_TextLayer* text = s.current->GetTextLayerAt(0);
    ASSERT_NE(text, nullptr);
    text->selectAll();
    ASSERT_TRUE(text->setFillColor(static_cast<long long>(kCM_DefaultColorId.Value())));
    CM_PaletteList* palettes = s.editor.Project()->GetMainPaletteList();
    UndoRoundTrip scenes(*s.editor.Project());
    UndoRoundTrip trip(*s.editor.Project());
    trip.SetStore([&] {
        UndoRoundTrip::Bytes bytes = scenes.Store();
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            EXPECT_TRUE(store.StoreObject(palettes));
        }
        bytes.insert(bytes.end(), file.GetBuffer(), file.GetBuffer() + file.GetLength());
        return bytes;
    });
    const unsigned count = palettes->GetNumberOfPalettes();
    const GR_Matrix2x3 before = text->getTransform();
    const auto result = trip.Run([&] { Drag(s.editor, QPoint(110, 145), QPoint(130, 155)); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(palettes->GetNumberOfPalettes(), count) << "no palette made for the colour";
    ASSERT_NE(s.current->GetTextLayerAt(0), nullptr);
    EXPECT_FALSE(s.current->GetTextLayerAt(0)->getTransform() == before) << "the text moved";
}

TEST(RepositionAllToolWindow, InPerspectiveModeTheLatticeWarpsAllAndRotationAndPivotDoNothing)
{
    RepositionSetup s;
    XTestModifiers held(Qt::AltModifier);
    ASSERT_TRUE(s.Tool().PerspectiveMode());
    // The lattice is laid at activation and at each paint.
    s.editor.Grab();
    ASSERT_TRUE(s.Tool().GetLatticeManipulator().HasLattice());

    // The rotation handle and the pivot: no step, nothing changes.
    const Record before = s.Stored(s.current), upperBefore = s.Stored(s.upper);
    const size_t steps = s.Undo().GetUndoCount();
    int tried = 0;
    for (unsigned part : {unsigned(M::kRotationHandle), unsigned(M::kPivotHandle)}) {
        held.Release();
        const QPoint h = s.Over(part);
        held.Hold(Qt::AltModifier);
        s.editor.Grab();
        // Only handles away from the lattice's anchors count here.
        if (s.Tool().GetLatticeManipulator().IsOverAManipulator(*Context(s.editor).GetGrOps(),
                                                                 UT_Point(h.x(), h.y())) != 0)
            continue;
        ++tried;
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, h);
        QTest::mouseMove(s.editor.Canvas(), h + QPoint(20, 30));
        QTest::mouseMove(s.editor.Canvas(), h + QPoint(40, 60));
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, h + QPoint(40, 60));
        EXPECT_EQ(s.Undo().GetUndoCount(), steps) << "part " << part;
        EXPECT_EQ(s.Stored(s.current), before) << "part " << part;
        EXPECT_EQ(s.Stored(s.upper), upperBefore) << "part " << part;
    }
    EXPECT_EQ(tried, 2) << "both handles lie away from the lattice's anchors";

    // A corner of the lattice dragged: every unlocked drawing warped.
    s.editor.Grab();
    ASSERT_TRUE(s.Tool().GetLatticeManipulator().HasLattice());
    const QPoint corner = ToDevice(s.editor, s.Tool().GetLatticeManipulator().GetCurrentLattice()[2]);
    const Record lockedBefore = s.Stored(s.locked);
    UndoRoundTrip trip(*s.editor.Project());
    const auto result = trip.Run([&] {
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, corner);
        QTest::mouseMove(s.editor.Canvas(), corner + QPoint(15, 10));
        QTest::mouseMove(s.editor.Canvas(), corner + QPoint(30, 20));
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, corner + QPoint(30, 20));
    });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Reposition all drawings"));
    EXPECT_NE(s.Stored(s.current), before);
    EXPECT_NE(s.Stored(s.upper), upperBefore);
    EXPECT_EQ(s.Stored(s.locked), lockedBefore);
}

TEST(RepositionAllToolWindow, APressOnALockedDrawingStartsNoDragAndTheCursorFallsBackToTheArrow)
{
    RepositionSetup s;
    s.editor.Goto(s.editor.Vector(), 2);
    s.editor.DrawingTools().SelectTool(DT_DrawingToolManager::kRepositionAll);
    ASSERT_TRUE(s.editor.DrawingTools().IsLocked());
    const Record before = s.Stored(s.current);
    const size_t steps = s.Undo().GetUndoCount();
    s.Tool().OnLButtonDown(PL_Keyboard::Flags(false), UT_Point(175, 50), 1.0f);
    EXPECT_EQ(s.Tool().GetObjectManipulator().GetMode(), unsigned(M::kIdle));
    s.Tool().OnLButtonUp(PL_Keyboard::Flags(false), UT_Point(175, 50));
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_EQ(s.Stored(s.current), before);
    // Away from the frame the base has no cursor: the arrow.
    s.editor.Goto(s.editor.Vector(), 0);
    s.editor.DrawingTools().SelectTool(DT_DrawingToolManager::kRepositionAll);
    EXPECT_EQ(s.Tool().GetCursor(UT_Point(2, 2)), 2);
}
