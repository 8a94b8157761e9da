// The dropper in the editor window: it takes the colour of the line or fill
// exactly under the pointer (a corrected colour gives its original), leaves
// the pen alone on textures, empty paper and fills without colour, works on
// a locked drawing and records nothing; the picking object finds what lies
// a few pixels away.
#include "DrawToolsSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "drawtools/pick/DT_PickTool.h"
#include "drawtools/pick/DT_Picking.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

using M = DT_DrawingToolManager;
using Backend = EditorFixture::Backend;

// Runs before main for the sake of Qt, which takes this attribute into account only if it is set
// before the application object is constructed.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Collects the pen-style updates sent while it is in scope. The global observable outlives it, so
// the destructor has to take it off again, or a later update would reach a dead object.
class PenObserver : public GR_PenStyleObserverInterface {
public:
    PenObserver() { GR_GlobalPenStyleObservable().AddObserver(this); }
    ~PenObserver() override { GR_GlobalPenStyleObservable().RemoveObserver(this); }
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { told.push_back(data); }
    std::vector<OB_PenStyleUpdateData> told;
};

// The marker is given the same style id as the colour, the palette's current one. The colour is
// handed to the palette and not deleted here; callers use the returned pointer to read the id.
CM_Color* Solid(CM_Palette* palette, const char* name, const CM_Rgba& value)
{
    const CM_StyleId s = palette->GetCurrentStyleId();
    auto* c = new CM_Color(s, UT_String(name), CM_Color::Solid, 0, false);
    c->AddColorMarker(s, CM_GradientData(0.0, value));
    palette->AddColor(c);
    return c;
}

// A drawing holding, in device pixels: a red square (20..100, 20..100) with
// a blue line across it at y 60; a square filled with a corrected copy of
// green (120..200, 20..100); a textured square (220..300, 20..100); a square
// without fill (20..100, 130..210); and a blue line of width 2 at x 160
// from y 130 to 230 on empty paper.
struct Scene {
    explicit Scene(dtt::ToolEditor& t) : t(t)
    {
        CM_PaletteList* list = t.editor.Project()->GetMainPaletteList();
        palette = list->CreateNewPalette(UT_String("Dropper"), UT_String("Normal"));
        const CM_StyleId s = palette->GetCurrentStyleId();
        red = Solid(palette, "red", CM_Rgba(220, 30, 30, 255))->GetColorId();
        blue = Solid(palette, "blue", CM_Rgba(30, 30, 220, 255))->GetColorId();
        green = Solid(palette, "green", CM_Rgba(30, 200, 30, 255))->GetColorId();
        other = Solid(palette, "other", CM_Rgba(90, 90, 90, 255))->GetColorId();
        // The corrected colour refers to green by its id, so green has to be in the palette first.
        // Picking it is expected to give green's id, not correctedId.
        auto* corrected = new CM_CorrectedColor(1.0, 1.0, 1.0, 0.5, s, list, green);
        palette->AddColor(corrected);
        correctedId = corrected->GetColorId();
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(QColor(120, 80, 40));
        auto* texture = new CM_Texture(s, UT_String("wood"), image, true);
        palette->AddColor(texture);
        textureId = texture->GetColorId();

        drawing = t.editor.MakeDrawing();
        auto* context = dynamic_cast<DT_VectorToolContext*>(t.editor.DrawingTools().GetToolContext(1));
        GR_DrawingAccess& a = context->GetCurrentDrawingAccess();
        // The sixteen sides of the four squares go in as one batch, closed by EndOperations before
        // the line layer is created.
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_Layer* fills = a.CreateLayerAbove(GR_Layer::General, nullptr);
        Square(a, fills, 20, 20, 80, red);
        Square(a, fills, 120, 20, 80, correctedId);
        Square(a, fills, 220, 20, 80, textureId);
        Square(a, fills, 20, 130, 80, CM_ColorId_t(-1));
        a.EndOperations(true);
        // The first line runs from x 10 to 110 and so sticks out 10 pixels on either side of the
        // red square. Its layer is created after the fills, and a click where the two cross is
        // expected to give blue.
        std::vector<GR_StrokeData*> lines{Line({10, 60}, {110, 60}, 8.0f), Line({160, 130}, {160, 230}, 2.0f)};
        a.CreateLayerAbove(lines, GR_Layer::Line, nullptr);
        t.editor.Grab();
    }

    GR_StrokeData* Line(QPoint from, QPoint to, float width)
    {
        auto* d = new GR_StrokeData;
        d->Append(t.ToModel(from), true);
        d->Append(t.ToModel(to), true);
        d->SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, blue, width, true));
        return d;
    }

    // Four invisible sides with the fill on the inside (or none).
    void Square(GR_DrawingAccess& a, GR_Layer* layer, int x, int y, int s, const CM_ColorId_t& fill)
    {
        // The first corner is repeated at the end, so that side i always runs from p[i] to p[i +
        // 1] and the fourth side closes the square.
        const QPoint p[5] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
        // The inside lies left of the sides in model units: test the turn.
        const GR_Point2d m0 = t.ToModel(p[0]), m1 = t.ToModel(p[1]), m2 = t.ToModel(p[2]);
        // The sign of the cross product of the first two sides tells which way the corners turn.
        // With y flipped and a scale of 1, (20,20), (100,20), (100,100) become (20,-20),
        // (100,-20), (100,-100), which gives 80 * -80 = -6400, so the inside is on the right and
        // SetColor gets 1. Without the flip it is +6400 and SetColor gets 0.
        const bool leftInside = (m1.x - m0.x) * (m2.y - m1.y) - (m1.y - m0.y) * (m2.x - m1.x) > 0;
        // Stays null for the id -1, so the sides of the square without fill are inserted with no
        // colour on either side.
        UT_SharedPtr<GR_Color> colour;
        if (fill != CM_ColorId_t(-1))
            colour = GR_Color::CreateWith(fill);
        for (int i = 0; i < 4; ++i) {
            GR_StrokeData d;
            d.Append(t.ToModel(p[i]), true);
            d.Append(t.ToModel(p[i + 1]), true);
            d.SetColor(colour, leftInside ? 0 : 1);
            d.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
            a.Insert(d, layer);
        }
    }

    // Held by reference and used by Line and Square, so the editor has to outlive the scene; the
    // tests declare it first.
    dtt::ToolEditor& t;
    CM_Palette* palette = nullptr;
    // Nothing in the scene is painted with other. It is the pen's colour before each click, so
    // finding it afterwards means that nothing was picked.
    CM_ColorId_t red, blue, green, other, correctedId, textureId;
    GR_VectorDrawingObj* drawing = nullptr;
};

class Dropper : public testing::TestWithParam<Backend> {};

TEST_P(Dropper, TakesTheColourUnderThePointerOrLeavesThePenAlone)
{
    dtt::ToolEditor t(GetParam(), M::kDropper);
    Scene scene(t);
    ASSERT_NE(dynamic_cast<DT_PickTool*>(t.editor.DrawingTools().GetDrawingTool()), nullptr);
    struct Case {
        const char* what;
        QPoint at;
        CM_ColorId_t expected;  // the pen's colour afterwards
    };
    // The last point is 10 pixels from the middle of the line at x 160, farther than even the
    // picking object reaches. The point on the corrected colour expects green, the colour it was
    // made from.
    const std::vector<Case> cases = {
        {"the line over the fill", {60, 60}, scene.blue},
        {"the fill beside the line", {60, 35}, scene.red},
        {"a corrected colour", {160, 60}, scene.green},
        {"a texture", {260, 60}, scene.other},
        {"a fill without colour", {60, 170}, scene.other},
        {"empty paper", {250, 200}, scene.other},
        {"beside the thin line", {170, 180}, scene.other},
    };
    const auto before = StoredDrawingRecord(*scene.drawing);
    const size_t steps = t.Undo().GetUndoCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pen is reset before the observer is created, so the update that this may cause is
        // not counted as one from the click.
        t.SetPen(6, 2, scene.other);
        PenObserver observer;
        QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(t.pen.GetColorID(), c.expected);
        // For these cases an unchanged colour is not enough: the dropper must not even announce an
        // update.
        if (c.expected == scene.other) {
            EXPECT_TRUE(observer.told.empty());
            continue;
        }
        ASSERT_EQ(observer.told.size(), 1u);
        const OB_PenStyleUpdateData& d = observer.told[0];
        EXPECT_EQ(d.kind, OB_PenStyleUpdateData::PenColourChanged);
        EXPECT_TRUE(d.flags[0] && d.flags[1] && d.flags[2] && d.flags[3]);
        EXPECT_EQ(d.value1, 0);
        EXPECT_EQ(d.value2, 1);
        // The tools follow: their context has the new colour.
        EXPECT_EQ(t.editor.DrawingTools().GetToolContext(1)->GetPenStyle().GetColorID(), c.expected);
    }
    // Compared after all seven clicks, so those that did change the pen are covered too.
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(StoredDrawingRecord(*scene.drawing) == before);

    // Without a picking canvas the picking object does not begin.
    DT_ToolContext& context = *t.editor.DrawingTools().GetToolContext(1);
    // The canvas is kept and put back at the end, because the context belongs to the editor and
    // not to this check.
    VS_Canvas* canvas = context.GetPickingCanvas();
    context.SetPickingCanvas(nullptr);
    DT_Picking none(CGraphicOps::PickToolPass);
    EXPECT_FALSE(none.Begin(context));
    EXPECT_FALSE(none.HasPickingCanvas());
    // (60, 35) lies on the red fill, where the dropper found a colour above; without a successful
    // Begin the same point gives nothing.
    EXPECT_EQ(none.PickAt(UT_Point(60, 35)), nullptr);
    context.SetPickingCanvas(canvas);
}

TEST_P(Dropper, WorksOnALockedDrawing)
{
    dtt::ToolEditor t(GetParam(), M::kDropper);
    Scene scene(t);
    AS_DopeSheetDrawingObj* cell = t.editor.DrawingTools().GetDopeSheetDrawingObj();
    ASSERT_NE(cell, nullptr);
    cell->LockDrawing(true);
    // Makes sure that the manager sees the lock; otherwise the click below would prove nothing
    // about locked drawings.
    ASSERT_TRUE(t.editor.DrawingTools().IsLocked());
    t.SetPen(6, 2, scene.other);
    QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, QPoint(60, 35));
    EXPECT_EQ(t.pen.GetColorID(), scene.red);
    cell->LockDrawing(false);
}

TEST_P(Dropper, ThePickingObjectFindsALineFivePixelsAwayTheDropperOnlyExactlyUnder)
{
    dtt::ToolEditor t(GetParam(), M::kDropper);
    Scene scene(t);
    // Where the dropper takes the line: exactly under the pointer only.
    std::vector<int> exact;
    // The columns reach 12 pixels to either side of the line at x 160, and y 180 is halfway down
    // it, away from its ends.
    for (int x = 148; x <= 172; ++x) {
        t.SetPen(6, 2, scene.other);
        QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, QPoint(x, 180));
        if (t.pen.GetColorID() == scene.blue)
            exact.push_back(x);
        else
            EXPECT_EQ(t.pen.GetColorID(), scene.other) << x;
    }
    ASSERT_FALSE(exact.empty());
    ASSERT_LE(exact.size(), 6u) << "a thin line";
    // First and last column span exactly the number of hits only if there is no gap: 159, 160, 161
    // gives 3 for 3 hits, while 159 and 161 alone would give 3 for 2.
    EXPECT_EQ(exact.back() - exact.front() + 1, int(exact.size())) << "one run of pixels";

    // The picking object finds it up to 5 pixels beyond either side.
    DT_ToolContext& context = *t.editor.DrawingTools().GetToolContext(1);
    DT_Picking picking(CGraphicOps::PickToolPass);
    // Before Begin and Draw there is nothing to look up, even right on the line.
    EXPECT_EQ(picking.PickAt(UT_Point(160, 180)), nullptr);
    ASSERT_TRUE(picking.Begin(context));
    picking.Draw(context);
    picking.End();
    // Going 8 pixels out leaves columns beyond the pick radius on both sides, so the misses are
    // tested as well as the hits. If the dropper took 159 to 161, columns 151 to 169 are tried and
    // 154 to 166 must find the line.
    for (int x = exact.front() - 8; x <= exact.back() + 8; ++x) {
        SCOPED_TRACE(std::to_string(x));
        // The cast gives null both for no pick and for a pick of another kind, so only a styled
        // stroke counts as found.
        auto* stroke = dynamic_cast<GR_StyledStrokeData*>(picking.PickAt(UT_Point(x, 180)));
        const bool within = x >= exact.front() - DT_Picking::kPickRadius && x <= exact.back() + DT_Picking::kPickRadius;
        EXPECT_EQ(stroke != nullptr, within);
        if (stroke)
            EXPECT_EQ(DT_PickTool::ColourOfPick(t.Ops(), stroke), scene.blue);
    }
    // After Terminate and Flush the object is back where it was before Begin: no canvas, and no
    // answer from PickAt.
    picking.Terminate(context);
    picking.Flush();
    EXPECT_FALSE(picking.HasPickingCanvas());
    EXPECT_EQ(picking.PickAt(UT_Point(160, 180)), nullptr);
}

// Each TEST_P above runs once per back end, with the back end's name as suffix so that a failure
// shows which one it was.
INSTANTIATE_TEST_SUITE_P(Backends, Dropper, testing::Values(Backend::OpenGL, Backend::Painter),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Painter"; });

} // namespace
