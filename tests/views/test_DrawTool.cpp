// The tool base: feature bits per tool class, the movement test, the
// 15-degree constraint, the cursor object, the typed error without a canvas,
// and the layer policy after a tool added a layer, on real drawings.
#include "views/ToolTestSupport.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "render/CCanvas.h"
#include "vector/EditHelpers.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/overlay/DT_Cursor.h"
#include "views/tools/DT_ToolsSettings.h"

#include <gtest/gtest.h>

namespace {

// The expected masks are written as numbers, so a changed constant fails here instead of silently
// changing what a tool class supports. The cutter's 77 is 64 + 8 + 4 + 1, for example.
TEST(DrawTool, FeatureMasksLockAwarenessAndClipboardFormatPerToolClass)
{
    struct Case {
        const char* toolClass;
        unsigned mask;
        bool lockAware;
        unsigned expectedMask;
    } classes[] = {
        {"base tool (brush, eraser, pencil, shapes, paint, stroke, close gap, ...)", CDrawTool::kBaseMask, false, 64},
        {"canvas tools (grabber, zoom, rotate)", CDrawTool::kCanvasToolMask, true, 32},
        {"select tool", CDrawTool::kSelectToolMask, true, 31},
        {"contour editing tool", CDrawTool::kContourEditingToolMask, false, 11},
        {"cutter tool", CDrawTool::kCutterToolMask, false, 77},
        {"edit transform tool", CDrawTool::kEditTransformToolMask, false, 12},
        {"lattice tool", CDrawTool::kLatticeToolMask, false, 72},
        {"text tool", CDrawTool::kTextToolMask, false, 72},
    };
    // Each feature is tested on its own against every mask, so an extra bit is noticed as well as
    // a missing one.
    const CDrawTool::Feature bits[] = {CDrawTool::kDelete,         CDrawTool::kSmooth,   CDrawTool::kClipboard,
                                       CDrawTool::kOwnsSelection,  CDrawTool::kTransformations,
                                       CDrawTool::kViewTool,       CDrawTool::kPageElements};
    for (const Case& c : classes) {
        SCOPED_TRACE(c.toolClass);
        EXPECT_EQ(c.mask, c.expectedMask);
        RecordingTool tool(nullptr, 0, c.mask, c.lockAware);
        for (CDrawTool::Feature bit : bits)
            EXPECT_EQ(tool.IsSupportingFeature(bit), (c.expectedMask & bit) != 0) << bit;
        // Asking for no feature is answered with yes for every mask, since no requested bit can be
        // absent.
        EXPECT_TRUE(tool.IsSupportingFeature(CDrawTool::Feature(0)));
        // Two bits at once: only when both are in the mask.
        EXPECT_EQ(tool.IsSupportingFeature(CDrawTool::Feature(CDrawTool::kDelete | CDrawTool::kPageElements)),
                  (c.expectedMask & 65) == 65);
        EXPECT_EQ(tool.GetClipboardFormat(), UT_String("Doodlia Vector 1.0"));
    }

    // The base class itself, without overrides.
    struct Bare : CDrawTool {
        // Supplies only ResetTool and Draw, so every answer checked below is the default that a
        // tool inherits when it overrides nothing.
        Bare() : CDrawTool(nullptr) {}
        void ResetTool() override {}
        void Draw(CGraphicOps&) override {}
    } bare;
    EXPECT_TRUE(bare.IsSupportingFeature(CDrawTool::kPageElements));
    for (CDrawTool::Feature bit : {CDrawTool::kDelete, CDrawTool::kSmooth, CDrawTool::kClipboard,
                                   CDrawTool::kOwnsSelection, CDrawTool::kTransformations, CDrawTool::kViewTool})
        EXPECT_FALSE(bare.IsSupportingFeature(bit)) << bit;
    EXPECT_FALSE(bare.LockedDrawingAware());
    // The default cursor value is 1 and not 0, the value a cursor manager reports when it has no
    // current cursor.
    EXPECT_EQ(bare.GetCursor(UT_Point(3, 4)), 1);
    EXPECT_FALSE(bare.SelectionExist());
    EXPECT_FALSE(bare.SelectAll());
}

// The limit applies to each axis separately, not to the distance: 2,2 is about 2.8 pixels away and
// does not count, while 3,0 does. A move must exceed 2 on at least one axis, in either direction.
TEST(DrawTool, TestDeltaCountsOnlyMovesBeyondTwoPixels)
{
    RecordingTool tool(nullptr, 0);
    // The deltas are measured from this anchor; a value away from the origin shows that it is
    // really subtracted.
    tool.SetAnchorPoint(UT_Point(100, 50));
    struct Case {
        int dx, dy;
        bool moved;
    } cases[] = {{0, 0, false}, {2, 2, false}, {-2, -2, false}, {2, -2, false}, {3, 0, true},
                 {0, -3, true}, {-3, 1, true}, {1, 3, true},   {0, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(tool.TestDelta(UT_Point(100 + c.dx, 50 + c.dy)), c.moved) << c.dx << "," << c.dy;
}

// The end point is turned around the start to the nearest multiple of 15 degrees with its length
// kept, then cut to whole pixels. For 10,3 the length is 10.44; at 15 degrees that gives 10.08 and
// 2.70, so 10,2.
TEST(DrawTool, ConstraintLineAt15degreesTurnsAndTruncates)
{
    RecordingTool tool(nullptr, 0);
    struct Case {
        UT_Point start, end, expected;
    } cases[] = {
        {{0, 0}, {10, 1}, {10, 0}},       // 5.7 degrees rounds to 0
        {{0, 0}, {10, 3}, {10, 2}},       // 16.7 to 15: 10.08, 2.70 truncated
        {{5, 5}, {15, 8}, {15, 7}},       // the same from another start
        {{0, 0}, {0, 10}, {0, 10}},       // straight down stays
        {{0, 0}, {10, 10}, {10, 10}},     // 45 degrees: 7.07 * sqrt 2 = 10 exactly rounds? kept by truncation below
        {{0, 0}, {-10, -3}, {-10, -2}},   // -163.3 to -165: -10.08, -2.70 toward zero
        {{0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const UT_Point got = tool.ConstraintLineAt15degrees(c.start, c.end);
        // Picks out the 45 degree row by its end point, which no other row shares, because its
        // result depends on floating point rounding.
        if (c.end == UT_Point(10, 10)) {
            // cos 45 * 14.142... is 9.9999999 or 10.0000001: truncation gives 9 or 10.
            EXPECT_TRUE(got.x == 9 || got.x == 10);
            // Whichever way the truncation falls, both axes must fall the same way, or the line
            // would leave the diagonal.
            EXPECT_EQ(got.x, got.y);
            continue;
        }
        EXPECT_EQ(got, c.expected) << c.end.x << "," << c.end.y << " -> " << got.x << "," << got.y;
    }
}

// The tool hands out the same object on every call and refreshes its value, so the handle taken
// first also reads 25 after the second call. Code that keeps a handle sees later changes.
TEST(DrawTool, GetToolCursorKeepsOneCursorObject)
{
    RecordingTool tool(nullptr, 0);
    tool.cursor = 13;
    const UT_SharedPtr<DT_Cursor> first = tool.GetToolCursor(UT_Point());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWindowsCursor(), 13);
    tool.cursor = 25;
    const UT_SharedPtr<DT_Cursor> second = tool.GetToolCursor(UT_Point());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->GetWindowsCursor(), 25);
}

// A manager over a project, a current drawing and a palette with an opaque
// and a transparent colour, its vector context on a canvas without back end.
class LayerPolicy : public ::testing::Test {
protected:
    // Builds the chain from the manager to its vector context and recording tool, then the
    // palette, and last the drawing. A fatal failure in here keeps the test body from running, so
    // the tests can use these pointers unchecked.
    void SetUp() override
    {
        manager = std::make_unique<DT_DrawingToolManager>(project.project.get());
        context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
        ASSERT_NE(context, nullptr);
        tool = Recording(manager->GetTool(1, 7));
        ASSERT_NE(tool, nullptr);

        CM_Palette* palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        // Makes a solid colour with a single marker, adds it to the palette and returns its id.
        // The two colours differ in alpha alone, 255 against 100, so the pen's transparency is the
        // only thing a test varies.
        auto add = [&](unsigned char alpha) {
            auto* colour = new CM_Color(style, UT_String("c"), CM_Color::Solid, 0, false);
            colour->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(10, 20, 30, alpha)));
            palette->AddColor(colour);
            return colour->GetColorId();
        };
        opaqueId = add(255);
        transparentId = add(100);
        ops.AttachPalettes(&palettes, 0);
        context->SetGrOps(&ops);
        context->SetCanvas(&canvas);

        // The drawing has to be in the cell before the cell becomes current. The access is fetched
        // after that, and the check below confirms that it works on this very drawing.
        cell.SetDrawingObj(new GR_VectorDrawingObj);
        manager->SetCurrentDrawing(&cell);
        drawing = dynamic_cast<GR_VectorDrawingObj*>(cell.GetDrawingObj());
        ASSERT_NE(drawing, nullptr);
        access = &context->GetCurrentDrawingAccess();
        ASSERT_EQ(access->GetCurrentDrawing(), drawing);
    }
    void TearDown() override
    {
        // The context gives up the canvas and graphics pointers while the manager still exists.
        // The manager is then reset by hand, since the cell, canvas and palettes are declared
        // after it and would otherwise be destroyed first.
        context->SetCanvas(nullptr);
        context->SetGrOps(nullptr);
        manager.reset();
    }
    // The pen goes into the context first and the tool is told afterwards; in the other order the
    // tool would be set up before the new pen is there.
    void UsePen(const CM_ColorId_t& id)
    {
        CPenStyle pen;
        pen.SetColorID(id);
        context->SetPenStyle(pen);
        tool->SetToolContext();
    }
    // A new layer with one stroke, added on top as a tool would.
    GR_Layer* AddLayer(double x)
    {
        // Passing no reference layer puts the new one on top. The stroke is inserted between the
        // begin and end of one operation, and each caller uses its own x, so strokes of different
        // layers lie apart and stay separate when merged.
        GR_Layer* layer = access->CreateLayerAbove(GR_Layer::General, nullptr);
        access->BeginOperations(GR_DrawingAccess::TopologicalFill);
        access->Insert(et::Line({{x, 0}, {x, 10}}, 2), layer);
        access->EndOperations(true);
        return layer;
    }

    ToolProject project;
    RecordingToolTable table;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_VectorToolContext* context = nullptr;
    RecordingTool* tool = nullptr;
    CM_PaletteList palettes;
    CM_ColorId_t opaqueId, transparentId;
    CGraphicOps ops;
    CCanvas canvas;
    AS_DopeSheetDrawingObj cell;
    GR_VectorDrawingObj* drawing = nullptr;
    GR_DrawingAccess* access = nullptr;
};

// The two strokes lie 20 apart, so a count of two in the one remaining layer shows that the merge
// moved the stroke over and lost nothing.
TEST_F(LayerPolicy, MergeWithTopLayerAndATransparentPenMergesTheNewLayerIntoTheOneBelow)
{
    manager->GrabToolSettings()->SetMergeWithTopLayer(true);
    UsePen(transparentId);
    AddLayer(0);
    GR_Layer* added = AddLayer(20);
    ASSERT_EQ(drawing->GetLayerCount(), 2);
    tool->UpdateAndDrawLayerObject(added);
    ASSERT_EQ(drawing->GetLayerCount(), 1);
    EXPECT_EQ(drawing->GetTopLayer()->GetStrokeCount(), 2u);
    manager->GrabToolSettings()->SetMergeWithTopLayer(false);
}

TEST_F(LayerPolicy, AnOpaquePenIsDrawnFirstAndMergedAfter)
{
    // Opaque: the layer is drawn first; the policy after drawing still
    // merges it, as the option says.
    manager->GrabToolSettings()->SetMergeWithTopLayer(true);
    UsePen(opaqueId);
    AddLayer(0);
    GR_Layer* added = AddLayer(20);
    tool->UpdateAndDrawLayerObject(added);
    EXPECT_EQ(drawing->GetLayerCount(), 1);
    manager->GrabToolSettings()->SetMergeWithTopLayer(false);
    // Without the option, nothing merges.
    AddLayer(40);
    GR_Layer* again = AddLayer(60);
    tool->UpdateAndDrawLayerObject(again);
    // The merge above left one layer and two more were added since. All three must still be there,
    // even though the same call merged them while the option was on.
    EXPECT_EQ(drawing->GetLayerCount(), 3);
}

// The option and the transparent pen are the same as in the merging test; just the place of the
// layer below differs. It sits inside a group at depth 3, whereas a layer directly in the top
// group would be at depth 2.
TEST_F(LayerPolicy, ALayerBelowDeeperThanTwoLevelsIsNotMerged)
{
    manager->GrabToolSettings()->SetMergeWithTopLayer(true);
    UsePen(transparentId);
    // A group at (0, 0) holding a layer at (0, 0, 0).
    ASSERT_NE(access->CreateGroupNodeAt(UT_NodePosition{0, 0}), nullptr);
    ASSERT_NE(access->CreateLayerNodeAt(GR_Layer::General, UT_NodePosition{0, 0, 0}), nullptr);
    GR_Layer* grouped = drawing->GetBottomLayer();
    access->BeginOperations(GR_DrawingAccess::TopologicalFill);
    access->Insert(et::Line({{0, 0}, {0, 10}}, 2), grouped);
    access->EndOperations(true);
    ASSERT_EQ(UT_NodePosition(drawing->GetBottomLayerNode()).Depth(), 3u);
    GR_Layer* added = AddLayer(20);
    ASSERT_EQ(drawing->GetLayerCount(), 2);
    tool->UpdateAndDrawLayerObject(added);
    EXPECT_EQ(drawing->GetLayerCount(), 2);
    // The added layer must also still be the top one, so it was neither merged nor moved.
    EXPECT_EQ(drawing->GetTopLayer(), added);
    manager->GrabToolSettings()->SetMergeWithTopLayer(false);
}

// From bottom to top the order starts as first, second, added and ends as added, first, second.
// The layer is moved and not merged, so the count stays 3 and the other two keep their order.
TEST_F(LayerPolicy, DrawBehindLeavesTheNewLayerAtTheBottom)
{
    manager->GrabToolSettings()->SetDrawBehindLayer(true);
    UsePen(opaqueId);
    GR_Layer* first = AddLayer(0);
    GR_Layer* second = AddLayer(20);
    GR_Layer* added = AddLayer(40);
    ASSERT_EQ(drawing->GetTopLayer(), added);
    tool->UpdateAndDrawLayerObject(added);
    ASSERT_EQ(drawing->GetLayerCount(), 3);
    EXPECT_EQ(UT_NodePosition(drawing->GetBottomLayerNode()), (UT_NodePosition{0, 0}));
    EXPECT_EQ(drawing->GetBottomLayer(), added);
    // Index 0 is the bottom layer, so 1 is the one just above the moved layer.
    EXPECT_EQ(drawing->GetLayerAt(1u), first);
    EXPECT_EQ(drawing->GetTopLayer(), second);
}

// Merging is on and the pen is transparent, so a real layer would be merged here; passing null
// must leave both layers as they are.
TEST_F(LayerPolicy, NoLayerChangesNothingAndNoCanvasRaisesTheTypedError)
{
    manager->GrabToolSettings()->SetMergeWithTopLayer(true);
    UsePen(transparentId);
    AddLayer(0);
    AddLayer(20);
    tool->UpdateAndDrawLayerObject(nullptr);
    EXPECT_EQ(drawing->GetLayerCount(), 2);
    manager->GrabToolSettings()->SetMergeWithTopLayer(false);

    context->SetCanvas(nullptr);
    try {
        // The call has to throw; if it returned, the next line would fail the test.
        tool->GetCanvas();
        FAIL() << "no error raised";
    } catch (const DT_InvalidCanvasError& e) {
        EXPECT_STREQ(e.what(), "Invalid canvas abort");
    }
    // Caught as a standard error where a message starts.
    EXPECT_THROW(tool->UpdateAndDrawLayerObject(drawing->GetTopLayer()), std::runtime_error);
}

// The two keys differ only in the drawing id, 3 against 4, so offsets stored for one must not be
// found for the other.
TEST_F(LayerPolicy, ThePasteOffsetsArePerDrawing)
{
    const AS_DrawingKey a(1, AS_CommonLevelId(2), DopeSheetDrawingId(3), UT_Id::FromInt64(9));
    const AS_DrawingKey b(1, AS_CommonLevelId(2), DopeSheetDrawingId(4), UT_Id::FromInt64(9));
    DT_VectorToolContext::PasteOffsets out;
    EXPECT_FALSE(context->GetPasteInfo(a, out));
    EXPECT_FALSE(context->IsPasteIDSet());
    context->SetPasteOffsetMap(a, {GR_Vector2d(1, 2), GR_Vector2d(3, 4)});
    // Setting the same key again replaces the stored pair: the lookup below returns 5 and 8, not 1
    // and 4.
    context->SetPasteOffsetMap(a, {GR_Vector2d(5, 6), GR_Vector2d(7, 8)});
    ASSERT_TRUE(context->GetPasteInfo(a, out));
    EXPECT_EQ(out.first.x, 5);
    EXPECT_EQ(out.second.y, 8);
    EXPECT_FALSE(context->GetPasteInfo(b, out));
    context->SetPasteID(UT_Id::FromInt64(77));
    EXPECT_TRUE(context->IsPasteIDSet());
    // After clearing, the lookup fails for the key that was found before, so a caller must check
    // the result before using the offsets.
    context->ClearPasteOffsetMap();
    EXPECT_FALSE(context->GetPasteInfo(a, out));
    EXPECT_EQ(context->GetCurrentFrame(), 0);
}

} // namespace
