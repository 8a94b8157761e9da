// The selection manipulator's pick of the front-most object in the editor
// window: the upper layer's zone wins where two zones overlap, the overlay
// object is drawn into the same picking pass, empty paper gives nothing, and
// the picking canvas is kept until flushed.

#include "views/gl/drawtools/DrawToolsSupport.h"

#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Backend = EditorFixture::Backend;

// Qt reads this attribute when the application object is built, so it is set from a
// namespace-scope initialiser, which runs before any test body.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Records the pick mode of every pass it is drawn into.
class RecordingOverlay : public CCanvasObj {
public:
    // It draws nothing itself, so a pick can only return what the drawing put into the pass.
    void Draw(CGraphicOps& ops) override { modes.push_back(ops.m_pickMode); }
    std::vector<CGraphicOps::PickMode> modes;
};

class FrontMostPick : public testing::TestWithParam<Backend> {};

TEST_P(FrontMostPick, TheUpperZoneWinsWhereZonesOverlapAndTheOverlayJoinsThePass)
{
    dtt::ToolRows toolRows;
    dtt::ToolEditor t(GetParam(), DT_DrawingToolManager::kDropper);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    auto* context = dynamic_cast<DT_VectorToolContext*>(t.editor.DrawingTools().GetToolContext(1));
    ASSERT_NE(context, nullptr);
    GR_DrawingAccess& a = context->GetCurrentDrawingAccess();
    // Device squares: lower (20..100, 20..100), upper (60..140, 20..100).
    auto square = [&](GR_Layer* layer, int x, int y, int s) {
        const QPoint p[5] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
        const GR_Point2d m0 = t.ToModel(p[0]), m1 = t.ToModel(p[1]), m2 = t.ToModel(p[2]);
        // The cross product of the first two edges, taken in model space, tells which side of the
        // path is the inside. A mapping that keeps the axes gives 80 * 80 > 0 and colour index 0;
        // one that flips y gives a negative value and index 1.
        const bool leftInside = (m1.x - m0.x) * (m2.y - m1.y) - (m1.y - m0.y) * (m2.x - m1.x) > 0;
        // Four two-point strokes make the outline. p[4] repeats p[0], so i + 1 stays in range and
        // the last edge closes the square.
        for (int i = 0; i < 4; ++i) {
            GR_StrokeData d;
            d.Append(t.ToModel(p[i]), true);
            d.Append(t.ToModel(p[i + 1]), true);
            d.SetColor(GR_Color::CreateWith(t.ink), leftInside ? 0 : 1);
            d.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
            a.Insert(d, layer);
        }
    };
    GR_Layer* lower = a.CreateLayerAbove(GR_Layer::General, nullptr);
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    square(lower, 20, 20, 80);
    a.EndOperations(true);
    // Created against the lower layer's node, which puts it above that layer; the order decides
    // the pick at (80, 60).
    GR_Layer* upper = a.CreateLayerAbove(GR_Layer::General, lower->GetLayerNode());
    a.BeginOperations(GR_DrawingAccess::TopologicalFill);
    square(upper, 60, 20, 80);
    a.EndOperations(true);
    t.editor.Grab();

    struct Row {
        QPoint at;
        GR_Layer* layer;  // null: nothing
    };
    // x = 40 lies in the lower square only, 80 in both (60..100 is shared), 120 in the upper only,
    // and (250, 200) outside both.
    const Row rows[] = {{{40, 60}, lower}, {{80, 60}, upper}, {{120, 60}, upper}, {{250, 200}, nullptr}};
    // One manipulator and one overlay serve all rows, so the canvas can be seen to last between
    // picks and the recorded modes add up.
    DT_SelectionManipulator manipulator;
    RecordingOverlay overlay;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.at.x() << "," << row.at.y());
        GR_ManipulableObj* picked = manipulator.GetFrontMostObject(UT_Point(row.at.x(), row.at.y()), *context, overlay);
        auto* zone = dynamic_cast<GR_SolidContourData*>(picked);
        if (!row.layer) {
            EXPECT_EQ(picked, nullptr);
        } else {
            // Must be fatal: the next two lines dereference the zone.
            ASSERT_NE(zone, nullptr);
            EXPECT_EQ(zone->m_layer, row.layer);
            EXPECT_TRUE(zone->m_contour->IsContaining(t.ToModel(row.at), GR_Constants::EvenOdd));
        }
        EXPECT_TRUE(manipulator.HasPickingCanvas()) << "kept between picks";
    }
    // One pass for each of the four rows, the empty-paper row included.
    ASSERT_EQ(overlay.modes.size(), 4u);
    for (CGraphicOps::PickMode mode : overlay.modes)
        EXPECT_EQ(mode, CGraphicOps::PickToolPass);
    manipulator.FlushPicking();
    EXPECT_FALSE(manipulator.HasPickingCanvas());

    // Without a picking canvas nothing is found and the overlay is not drawn.
    VS_Canvas* canvas = context->GetPickingCanvas();
    // The pointer is saved first and put back at the end, so the context leaves the test as it
    // was. The point (40, 60) gave the lower zone above, so a null result here comes from the
    // missing canvas.
    context->SetPickingCanvas(nullptr);
    EXPECT_EQ(manipulator.GetFrontMostObject(UT_Point(40, 60), *context, overlay), nullptr);
    EXPECT_EQ(overlay.modes.size(), 4u);
    context->SetPickingCanvas(canvas);
}

// The name generator makes the backend, not an index, the suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Backends, FrontMostPick, testing::Values(Backend::OpenGL, Backend::Painter),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Painter"; });

} // namespace
