// Transforming the selection of a real drawing under a matrix, as the select
// tool does at the end of a drag (inside an undo mark under one label):
// replacing or copying painted zones and lines, with text objects and page
// elements following; each one undo step whose undo and redo give back the
// project's stored bytes.

#include "edittools/OperationsFixture.h"

#include "../support/UndoRoundTrip.h"
#include "edittools/operations/DT_SelectionUtil.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_ToolsSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a small drawing or page, selects part of it, sends the selection through
// DT_SelectionUtil::TransformSelection and checks the outcome after do, undo and redo. In the
// fixture, Art must run before SelectArt, which picks the zone and the stroke that Art left in its
// members, and Apply then runs the transform between one pair of undo mark calls. Each test passes
// Apply to UndoRoundTrip::Run along with hooks for the stages. Painted art, text and page elements
// are found again by point, position or id at each stage, so a check does not lean on a pointer
// from an earlier one.
GR_TextNode* TextNode(double x, double y)
{
    auto* layer = new GR_TextLayer;
    layer->insertString(UT_String("t"));
    layer->translate(GR_Vector2d(x, y));
    return new GR_TextNode(layer);
}

// Whether any layer holds a stroke whose path starts at the point.
bool HasLineAt(const GR_VectorDrawingObj& drawing, const GR_Point2d& p)
{
    // Points are compared exactly, without a tolerance. That works because the tests that use this
    // shift whole coordinates by whole amounts: (0, 40) moved by (40, -5) is exactly (40, 35).
    for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes())
            if (s->GetLineStyle().IsLine() && s->GetPath().GetPoint(0) == p)
                return true;
    return false;
}

int FillAnywhere(const GR_VectorDrawingObj& drawing, double x, double y)
{
    // Layers are walked from the bottom up and a later hit overwrites an earlier one, so the
    // topmost painted layer decides. The result is 0 when no layer has paint at the point, which
    // is how the tests ask whether a zone has gone.
    int id = 0;
    for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        if (int here = et::FillIdAt(n->GetLayer(), x, y))
            id = here;
    return id;
}

}  // namespace

class SelectionTransform : public OperationsFixture {
public:
    void TearDown() override
    {
        // The style repository is reached through a global instance, so a style registered by one
        // test would still be there for the next. It is emptied before the base fixture tears down
        // the project.
        GR_PageElementStyleRepository::Instance().RemoveAll();
        OperationsFixture::TearDown();
    }
    // A painted square and a line in one layer, a line alone above it.
    void Art()
    {
        Fresh();
        GR_DrawingAccess& a = Access();
        // This layer is a Brush layer while the one above is General, so the later check on the
        // type of the new layer can tell which of the two it was modelled on.
        art = a.CreateLayerAbove(GR_Layer::Brush, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        et::Square(a, art, 0, 0, 20, et::Colour(5), 2);
        line = a.Insert(et::Line({{0, 40}, {20, 50}}, 2), art);
        a.EndOperations(true);
        other = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(et::Line({{100, 0}, {100, 30}}, 2), other);
        a.EndOperations(true);
        ASSERT_EQ(et::FillIdAt(art, 10, 10), 5);
        // The stroke is looked up again by its start point once all operations have ended, so
        // SelectArt works with a stroke the layer holds now and not with the pointer Insert
        // returned in the middle of the edit.
        line = StrokeStartingAt(GR_Point2d(0, 40));
        ASSERT_NE(line, nullptr);
    }
    GR_VectorStroke* StrokeStartingAt(const GR_Point2d& p) const
    {
        // Takes the first match from the bottom layer up and does not ask for a line style, unlike
        // HasLineAt. The start point therefore has to be unique in the drawing, as (0, 40) is in
        // Art.
        for (GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            for (GR_VectorStroke* s : n->GetLayer()->GetStrokes())
                if (s->GetPath().GetPoint(0) == p)
                    return s;
        return nullptr;
    }
    void SelectArt()
    {
        // The zone is picked by a point inside it, the same (10, 10) where Art has just verified
        // colour 5. The contour is looked up on each call because edits may replace it.
        GR_SolidContourData zone(art->FindContainingContour(GR_Point2d(10, 10)), art);
        ASSERT_NE(zone.m_contour, nullptr);
        ASSERT_TRUE(Zones().AddToSelection(Access(), &zone));
        GR_StyledStrokeData stroke(line, art);
        ASSERT_TRUE(Zones().AddToSelection(Access(), &stroke));
    }
    // As the select tool applies a drag: one mark under the label.
    void Apply(const GR_Matrix2x3& m, bool replace)
    {
        // The mark has to be open before the transform and closed after it, so that everything the
        // transform records falls into a single undo step. Both calls carry the same label, which
        // the tests read back through GetUndoLabel.
        Undo().OpenUndoMark();
        DT_SelectionUtil::TransformSelection(*context, Selection(), m, replace, UT_String("Move"));
        Undo().CloseUndoMark(UT_String("Move"));
    }
    GR_PageObj* MakePage()
    {
        // Registers a 40 by 40 square frame as style 801 and returns the page object of a newly
        // created cell. The caller must have emptied the repository if 801 was registered before.
        // The checks in here are EXPECT and not ASSERT because gtest's fatal assertions only
        // compile in functions returning void.
        auto* style = new GR_PageElementStyle;
        GR_BezierPath2d frame;
        frame.Append(GR_Point2d(0, 0), true);
        frame.Append(GR_Point2d(40, 0), true);
        frame.Append(GR_Point2d(40, 40), true);
        frame.Append(GR_Point2d(0, 40), true);
        frame.ClosePath();
        style->SetFrameCountour({frame});
        EXPECT_TRUE(GR_PageElementStyleRepository::Instance().AddStyleWithID(style, UT_Id(801)));
        // The counter moves on with each call, so every page gets a frame of its own and does not
        // meet the cell made by the call before.
        Goto(project.page, frame_++);
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
        EXPECT_NE(cell, nullptr);
        cell->CreateDrawing();
        // The cast gives null if the cell's drawing is not a page, so callers test the result
        // before using it.
        return dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    }

    GR_Layer* art = nullptr;
    GR_Layer* other = nullptr;
    GR_VectorStroke* line = nullptr;
    int frame_ = 0;
};

TEST_F(SelectionTransform, ReplaceMovesZonesAndLinesIntoANewLayerAsOneStep)
{
    Art();
    SelectArt();
    const GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(40, -5));
    UndoRoundTrip trip(*project.project);
    // Shared by the do and redo stages. The square's inner point (10, 10) goes to (50, 5) and the
    // line's start (0, 40) to (40, 35), while the line at (100, 0) was never selected and must
    // still be found.
    auto moved = [&] {
        EXPECT_EQ(FillAnywhere(*drawing, 10, 10), 0) << "the zone left its place";
        EXPECT_EQ(FillAnywhere(*drawing, 50, 5), 5) << "and is painted where it went";
        EXPECT_FALSE(HasLineAt(*drawing, GR_Point2d(0, 40)));
        EXPECT_TRUE(HasLineAt(*drawing, GR_Point2d(40, 35)));
        EXPECT_TRUE(HasLineAt(*drawing, GR_Point2d(100, 0))) << "unselected art stays";
    };
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Move"));
        moved();
        // The new layer, of the source's type, directly above it, selected alone.
        ASSERT_EQ(Zones().GetLayers().size(), 1u);
        const GR_Layer* made = Zones().GetLayers().begin()->first;
        EXPECT_EQ(made->GetType(), GR_Layer::Brush);
        EXPECT_EQ(UT_NodePosition(made->GetLayerNode()), (UT_NodePosition{0, 1}));
        EXPECT_EQ(et::FillIdAt(made, 50, 5), 5);
        EXPECT_TRUE(Selection().HasBackup());
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(FillAnywhere(*drawing, 10, 10), 5);
        EXPECT_TRUE(HasLineAt(*drawing, GR_Point2d(0, 40)));
    };
    hooks.afterRedo = moved;
    // The drawing's own record, too: given back by undo, again by redo.
    const auto recordBefore = DrawingRecord(*drawing);
    // Filled by the do hook and read by the redo hook, both through a reference, so it has to
    // outlive the call to Run and is only meaningful once the do stage has passed.
    std::vector<unsigned char> recordDone;
    // The earlier hook is copied before hooks.afterDo is replaced. If the new lambda called
    // hooks.afterDo itself, it would call itself without end. The undo hook below gets the same
    // effect by copying into its capture.
    auto afterDo = hooks.afterDo;
    hooks.afterDo = [&] {
        afterDo();
        recordDone = DrawingRecord(*drawing);
        EXPECT_NE(recordDone, recordBefore);
    };
    hooks.afterUndo = [&, undone = hooks.afterUndo] {
        undone();
        EXPECT_EQ(DrawingRecord(*drawing), recordBefore);
    };
    hooks.afterRedo = [&] {
        moved();
        EXPECT_EQ(DrawingRecord(*drawing), recordDone);
    };
    const auto result = trip.Run([&] { Apply(m, true); }, hooks);
    EXPECT_TRUE(result.recorded);
    EXPECT_NE(result.done, result.before) << "the project's bytes hold the drawing";
}

TEST_F(SelectionTransform, CopyKeepsTheSourcesAndSelectsTheCopies)
{
    Art();
    SelectArt();
    // A rotation by a quarter turn about the square's centre.
    const GR_Matrix2x3 m = DT_SelectionUtil::BuildSelectionTransformationMatrix(
        Selection(), GR_Matrix2x3::CreateRotate(1.5707963267948966));
    // The placing matrix keeps the selection's centre where it is.
    const GR_Point2d centre = Zones().GetBoundingBox().GetCenter();
    EXPECT_NEAR(m.Transform(centre).x, centre.x, 1e-9);
    EXPECT_NEAR(m.Transform(centre).y, centre.y, 1e-9);
    const GR_Point2d square = m.Transform(GR_Point2d(10, 10));
    // The quarter turn carries (10, 10), about 15 units from the pivot, to a place some 15 units
    // away in x and 15 in y, a sum near 30. Were the pivot the square's own centre, the point
    // would map onto itself and the paint checks could not tell copy from source.
    ASSERT_GT(std::abs(square.x - 10) + std::abs(square.y - 10), 20.0) << "the copy lands apart from the source";

    UndoRoundTrip trip(*project.project);
    auto copied = [&] {
        EXPECT_EQ(FillAnywhere(*drawing, 10, 10), 5) << "the source stays";
        EXPECT_TRUE(HasLineAt(*drawing, GR_Point2d(0, 40)));
        EXPECT_EQ(FillAnywhere(*drawing, square.x, square.y), 5) << "the copy is painted";
    };
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        copied();
        ASSERT_EQ(Zones().GetLayers().size(), 1u);
        const GR_Layer* made = Zones().GetLayers().begin()->first;
        EXPECT_NE(made, art) << "the copies are selected, not the sources";
        EXPECT_EQ(et::FillIdAt(made, square.x, square.y), 5);
        // The new layer must hold the copy alone. Source paint carried along into it would show up
        // at (10, 10).
        EXPECT_EQ(et::FillIdAt(made, 10, 10), 0);
    };
    hooks.afterUndo = [&] { EXPECT_EQ(FillAnywhere(*drawing, square.x, square.y), 0); };
    hooks.afterRedo = copied;
    const auto result = trip.Run([&] { Apply(m, false); }, hooks);
    EXPECT_TRUE(result.recorded);
}

TEST_F(SelectionTransform, TextObjectsFollowInTheSameStep)
{
    Art();
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *TextNode(60, 60)));
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 1}, *TextNode(-60, 0)));
    // Looks the text up by position on every call, so the same helper serves before the edit,
    // after undo and after redo.
    auto textAt = [&](unsigned i) {
        return dynamic_cast<GR_TextNode*>(drawing->GetTextNodeAt(UT_NodePosition{0, i}))->GetTextLayer();
    };
    SelectArt();
    ASSERT_TRUE(Zones().AddToSelection(*textAt(0)));
    const GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(40, -5));
    UndoRoundTrip trip(*project.project);
    auto moved = [&] {
        EXPECT_EQ(textAt(0)->getLocation(), GR_Point2d(100, 55));
        EXPECT_EQ(textAt(1)->getLocation(), GR_Point2d(-60, 0)) << "the unselected text stays";
        EXPECT_EQ(FillAnywhere(*drawing, 50, 5), 5);
    };
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        moved();
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Move"));
        // The moved art and the text are selected together.
        EXPECT_EQ(Zones().GetLayers().size(), 1u);
        ASSERT_EQ(Zones().GetTextLayers().size(), 1u);
        EXPECT_EQ(Zones().GetTextLayers()[0], textAt(0));
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(textAt(0)->getLocation(), GR_Point2d(60, 60));
        EXPECT_EQ(FillAnywhere(*drawing, 10, 10), 5);
    };
    hooks.afterRedo = moved;
    const auto result = trip.Run([&] { Apply(m, true); }, hooks);
    EXPECT_TRUE(result.recorded);

    // Text alone moves as one step too.
    Zones().Clear();
    // The first step left this text at (-60, 0), so the same shift of (40, -5) must now bring it
    // to (-20, -5). With no painted art selected, HasObjects stays false afterwards.
    ASSERT_TRUE(Zones().AddToSelection(*textAt(1)));
    UndoRoundTripHooks alone;
    alone.afterDo = [&] {
        EXPECT_EQ(textAt(1)->getLocation(), GR_Point2d(-20, -5));
        ASSERT_EQ(Zones().GetTextLayers().size(), 1u);
        EXPECT_FALSE(Zones().HasObjects());
    };
    alone.afterUndo = [&] { EXPECT_EQ(textAt(1)->getLocation(), GR_Point2d(-60, 0)); };
    trip.Run([&] { Apply(m, true); }, alone);
}

TEST_F(SelectionTransform, PageElementsFollowTheirContentOnlyWhenAsked)
{
    struct Row {
        const char* name;
        GR_Matrix2x3 m;
        bool setting;
        bool replace;
        bool contentMoves;
    };
    const GR_Matrix2x3 shift = GR_Matrix2x3::CreateTranslate(GR_Vector2d(30, 10));
    const GR_Matrix2x3 scale = GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2));
    // A translation carries the content along even with the setting off, whereas a scale does so
    // only with the setting on. The last row shows that copying follows the same rule for a
    // translation.
    const std::vector<Row> rows = {
        {"translation, setting off", shift, false, true, true},
        {"scale, setting off", scale, false, true, false},
        {"scale, setting on", scale, true, true, true},
        {"translation, copy", shift, false, false, true},
    };
    UndoRoundTrip trip(*project.project);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row calls MakePage, which registers style 801 again, so the one from the row before
        // has to go first.
        GR_PageElementStyleRepository::Instance().RemoveAll();
        GR_PageObj* page = MakePage();
        ASSERT_NE(page, nullptr);
        GR_PageElementObj* element = page->CreatePageElement(nullptr);
        element->SetStyleID(UT_Id(801), true);
        ASSERT_NE(element->GetContent(), nullptr);
        ASSERT_TRUE(element->GetContent()->InsertTextNodeAt(UT_NodePosition{0, 0}, *TextNode(5, 5)));
        const UT_Id id = element->GetID();
        const GR_Matrix2x3 placed = element->GetTransformation();
        context->GetSettings()->SetTransformPanelContent(row.setting);
        Zones().Clear();
        ASSERT_TRUE(Zones().AddToSelection(element));

        auto contentText = [](GR_PageElementObj* e) {
            return e->GetContent()->GetTextLayerAt(0)->getLocation();
        };
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(page->GetElements().size(), row.replace ? 1u : 2u);
            ASSERT_EQ(Zones().GetPageElements().size(), 1u);
            GR_PageElementObj* result = Zones().GetPageElements().byZOrder().begin()->second;
            // The id tells the two modes apart: replacing keeps the element's id, while a copy
            // must come with a different one and leave the original id to the source.
            EXPECT_EQ(result->GetID() == id, row.replace) << "a copy is selected when copying";
            EXPECT_TRUE(result->GetTransformation() == placed * row.m);
            // The text starts at (5, 5) inside the element. The shift gives (35, 15), the scale
            // gives (10, 10) with the setting on, and with it off the text stays at (5, 5)
            // although the element's own matrix still changes.
            const GR_Point2d expected = row.contentMoves ? row.m.Transform(GR_Point2d(5, 5)) : GR_Point2d(5, 5);
            EXPECT_EQ(contentText(result), expected);
            if (!row.replace) {
                GR_PageElementObj* source = page->GetPageElementByID(id);
                ASSERT_NE(source, nullptr);
                EXPECT_TRUE(source->GetTransformation() == placed) << "the source stays";
            }
        };
        hooks.afterUndo = [&] {
            ASSERT_EQ(page->GetElements().size(), 1u);
            EXPECT_EQ(contentText(page->GetPageElementByID(id)), GR_Point2d(5, 5));
        };
        const auto result = trip.Run([&] { Apply(row.m, row.replace); }, hooks);
        EXPECT_TRUE(result.recorded);
    }
    // The last row already has the setting off. Setting it here keeps that true if the rows are
    // reordered or extended.
    context->GetSettings()->SetTransformPanelContent(false);
}
