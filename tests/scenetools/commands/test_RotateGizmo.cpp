// The rotation gizmo drawn into a recording canvas: its primitives and
// colours in order, the 50-pixel arm, the arc and arrowhead thresholds, the
// children's arms and the depth axis, the depth limit, and in a picking pass
// the handle ids the picture is drawn in (a hidden child keeping its place,
// a pivot that applies to scaling leaving only the arm squares).

#include "RotateTestSupport.h"

#include "scenetools/picking/SP_PickableLevelObj.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <sstream>

namespace {

bool Same(const VS_RGBA& c, int r, int g, int b) { return c.red == r && c.green == g && c.blue == b; }

std::string Describe(const std::vector<TraceCanvas::Drawn>& drawn)
{
    std::ostringstream s;
    for (const auto& d : drawn)
        s << d.kind << ":" << d.vertices.size() << ":" << (d.colours.empty() ? std::string("-") : Str(d.colours[0]))
          << " ";
    return s.str();
}

class RotateGizmoTest : public RotateSceneTest {
protected:
    std::unique_ptr<DC_InteractiveRotatePegCommand> Command(AS_DopeSheetLevelObj* level)
    {
        auto c = std::make_unique<DC_InteractiveRotatePegCommand>(settings.get());
        EXPECT_TRUE(c->SetLevelObj(level));
        return c;
    }
    const std::vector<TraceCanvas::Drawn>& Drawn() const { return canvas->drawn; }
    // The primitives of the rotation cue: after the arm and the rest arm,
    // up to the anchor (the first black triangle strip).
    std::vector<const TraceCanvas::Drawn*> Cue() const
    {
        std::vector<const TraceCanvas::Drawn*> out;
        for (size_t i = 2; i < Drawn().size(); ++i) {
            const auto& d = Drawn()[i];
            if (d.kind == VS_CanvasObjBuilder::TriangleStrip && Same(d.colours[0], 0, 0, 0))
                break;
            out.push_back(&d);
        }
        return out;
    }
    // Handle ids in the order the picking pass registered them.
    std::vector<int> PickedIds(DC_InteractiveRotatePegCommand& c, bool onlyPivot,
                               std::map<int, VS_RGBA>* colours = nullptr)
    {
        GR_PickingColorTransform picking;
        GR_GraphicOpsColorTransform* kept = ops.SetColorTransform(&picking);
        ops.m_pickMode = CGraphicOps::PickSceneObjects;
        c.SetPickingPass(true);
        canvas->drawn.clear();
        if (onlyPivot)
            c.DrawOnlyPivot(ops);
        else
            c.Draw(ops, true);
        std::vector<int> ids;
        for (size_t k = 1; k <= picking.GetObjectCount(); ++k) {
            auto* handle = dynamic_cast<SP_PickableHandle*>(picking.At(GR_PickingColorTransform::IndexColor(k)));
            ids.push_back(handle ? handle->GetHandle() : -1);
            if (handle && colours)
                (*colours)[handle->GetHandle()] = GR_PickingColorTransform::IndexColor(k);
        }
        // The picture: every primitive is the background or a handle's colour.
        for (const auto& d : Drawn())
            for (const VS_RGBA& colour : d.colours) {
                if (Same(colour, 0, 0, 0))
                    continue;
                EXPECT_NE(dynamic_cast<SP_PickableHandle*>(picking.At(colour)), nullptr) << Describe(Drawn());
            }
        ops.m_pickMode = CGraphicOps::NoPicking;
        ops.SetColorTransform(kept);
        c.SetPickingPass(false);
        return ids;
    }
    // The mean of the vertices drawn in a colour (world primitives only).
    VS_Vector CentreOf(const VS_RGBA& colour) const
    {
        double x = 0, y = 0;
        int n = 0;
        for (const auto& d : Drawn())
            if (!d.colours.empty() && d.colours[0] == colour)
                for (const VS_Vector& v : d.vertices) {
                    x += v.x;
                    y += v.y;
                    ++n;
                }
        return n ? VS_Vector(float(x / n), float(y / n), 0) : VS_Vector(1e9f, 1e9f, 0);
    }
    // A peg with three children in scan order: one at depth -5, one hidden,
    // one at depth 10.
    AS_PegLevelObj* PegWithChildren(AS_VectorGraphicLevelObj** hidden = nullptr, double depthA = -5,
                                    double depthC = 10)
    {
        settings->SetShowElementArms(true);
        AS_PegLevelObj* peg = MakePeg("P", 1800, 900, 20, 40.0, C3DPoint(-600, 0, 0));
        AS_VectorGraphicLevelObj* a = MakeElement("A", 600, 200, depthA);
        AS_VectorGraphicLevelObj* b = MakeElement("B", -500, 300, 0);
        AS_VectorGraphicLevelObj* c = MakeElement("C", 300, -400, depthC);
        for (auto* child : {a, b, c})
            Parent(child, peg);
        scene->Order()->SetSceneVisible(scene->Index(b), false);
        if (hidden)
            *hidden = b;
        Select(peg, 5);
        return peg;
    }
};

} // namespace

TEST_F(RotateGizmoTest, PrimitivesAndColoursInOrder)
{
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 40.0, C3DPoint(-1500, 0, 0));
    Select(peg, 5);
    auto c = Command(peg);
    Draw(*c);
    const auto& d = Drawn();
    ASSERT_GE(d.size(), 7u) << Describe(d);
    const VS_Vector centre = c->GetPivotWorld();
    const VS_Vector end = c->GetArmEnd();
    // The arm ends on the peg's origin, long enough not to be stretched.
    const VS_Vector origin = World(peg, 5).TransformVector(VS_Vector(0, 0, 0));
    EXPECT_NEAR(Distance2D(end, origin), 0.0, 1e-2);
    EXPECT_GE(Distance2D(Device(end), Device(centre)), 50.0);
    const double armLength = Distance2D(end, centre);

    // The arm, black.
    EXPECT_EQ(d[0].kind, unsigned(VS_CanvasObjBuilder::Polyline));
    ASSERT_EQ(d[0].vertices.size(), 2u);
    EXPECT_TRUE(Same(d[0].colours[0], 0, 0, 0));
    EXPECT_EQ(d[0].vertices[0], centre);
    EXPECT_EQ(d[0].vertices[1], end);
    // The rest arm, grey, turned back by the rotation.
    EXPECT_EQ(d[1].kind, unsigned(VS_CanvasObjBuilder::Polyline));
    ASSERT_EQ(d[1].vertices.size(), 2u);
    EXPECT_TRUE(Same(d[1].colours[0], 192, 192, 192));
    const VS_Vector rest = d[1].vertices[1] - centre, arm = end - centre;
    EXPECT_NEAR(std::hypot(rest.x, rest.y), armLength, 1e-2);
    const double turned = std::atan2(arm.y, arm.x) - std::atan2(rest.y, rest.x);
    // A positive rotation turns clockwise: the arm lies 40 degrees clockwise
    // of its rest position.
    EXPECT_NEAR(std::remainder(turned * 180 / kPi, 360.0), -40.0, 1e-3);
    // The arc (one segment per 2 degrees) at half the arm, and the arrowhead.
    const auto cue = Cue();
    ASSERT_EQ(cue.size(), 2u) << Describe(d);
    EXPECT_EQ(cue[0]->kind, unsigned(VS_CanvasObjBuilder::Polyline));
    EXPECT_EQ(cue[0]->vertices.size(), 21u);
    EXPECT_TRUE(Same(cue[0]->colours[0], 192, 192, 192));
    for (const VS_Vector& v : cue[0]->vertices)
        EXPECT_NEAR(Distance2D(v, centre), armLength / 2, 1e-1);
    EXPECT_EQ(cue[1]->kind, unsigned(VS_CanvasObjBuilder::TriangleStrip));
    EXPECT_EQ(cue[1]->vertices.size(), 3u);
    EXPECT_TRUE(Same(cue[1]->colours[0], 192, 192, 192));
    // The arrowhead's tip lies on the middle of the arm.
    const VS_Vector middle = centre + arm * 0.5f;
    EXPECT_NEAR(Distance2D(cue[1]->vertices[2], middle), 0.0, 1e-2);
    // Then the anchor, the circle (circle green), the pivot (pivot green) and
    // the square at the arm's end (black).
    size_t i = 2 + cue.size();
    EXPECT_EQ(d[i].kind, unsigned(VS_CanvasObjBuilder::TriangleStrip));
    ++i;
    ASSERT_LT(i, d.size());
    EXPECT_EQ(d[i].kind, unsigned(VS_CanvasObjBuilder::Polyline));
    EXPECT_EQ(d[i].vertices.size(), 129u);
    EXPECT_TRUE(Same(d[i].colours[0], 0, 128, 0)) << Describe(d);
    for (const VS_Vector& v : d[i].vertices)
        EXPECT_NEAR(Distance2D(v, centre), armLength, 1e-1);
    bool pivotGreen = false, blackAfter = false;
    for (size_t k = i + 1; k < d.size(); ++k) {
        if (Same(d[k].colours[0], 0, 150, 0))
            pivotGreen = true;
        else if (pivotGreen && Same(d[k].colours[0], 0, 0, 0))
            blackAfter = true;
        else
            ADD_FAILURE() << "unexpected primitive " << k << ": " << Describe(d);
    }
    EXPECT_TRUE(pivotGreen);
    EXPECT_TRUE(blackAfter);
    EXPECT_EQ(c->GetChildArmEnds().size(), 0u) << "element arms are off";
}

TEST_F(RotateGizmoTest, AShortArmIsDrawnFiftyPixelsLongWithTheDarkGreenCircle)
{
    struct Row {
        const char* name;
        C3DPoint pivot;
    };
    for (const Row& row : {Row{"pivot on the origin", C3DPoint(0, 0, 0)}, Row{"short arm", C3DPoint(-150, 60, 0)}}) {
        SCOPED_TRACE(row.name);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 200, 100, 20, 40.0, row.pivot);
        Select(peg, 5);
        auto c = Command(peg);
        Draw(*c);
        const VS_Vector centre = Device(c->GetPivotWorld());
        const VS_Vector end = Device(c->GetArmEnd());
        EXPECT_NEAR(Distance2D(end, centre), 50.0, 0.05);
        if (row.pivot.x == 0) {
            // The rest direction, turned by -40 degrees on screen (y down).
            EXPECT_NEAR((end.x - centre.x) / 50.0, std::cos(40 * kPi / 180), 1e-3);
            EXPECT_NEAR((end.y - centre.y) / 50.0, std::sin(40 * kPi / 180), 1e-3);
        } else {
            // Along the arm it stretches.
            const VS_Vector origin = Device(World(peg, 5).TransformVector(VS_Vector(0, 0, 0)));
            const double along = std::atan2(origin.y - centre.y, origin.x - centre.x);
            EXPECT_NEAR(std::atan2(end.y - centre.y, end.x - centre.x), along, 1e-3);
        }
        int darkGreen = 0, green = 0;
        for (const auto& d : Drawn()) {
            darkGreen += Same(d.colours[0], 0, 64, 0);
            green += Same(d.colours[0], 0, 128, 0);
        }
        EXPECT_EQ(darkGreen, 1) << Describe(Drawn());
        EXPECT_EQ(green, 0);
    }
}

TEST_F(RotateGizmoTest, TheArcAndArrowheadThresholds)
{
    struct Row {
        double angle;
        size_t arcVertices; // 0: no arc
        bool fullCircle;
        bool arrow;
    };
    const Row rows[] = {{0, 0, false, false},    {2.9, 0, false, false}, {5, 3, false, false},
                        {12.9, 7, false, false}, {13, 7, false, true},   {-40, 21, false, true},
                        {359, 180, false, true}, {360, 0, true, true},   {-725, 0, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, row.angle, C3DPoint(-1500, 0, 0));
        Select(peg, 5);
        auto c = Command(peg);
        Draw(*c);
        const auto cue = Cue();
        size_t arc = 0, circle = 0, arrows = 0;
        for (const auto* d : cue) {
            EXPECT_TRUE(Same(d->colours[0], 192, 192, 192));
            if (d->kind == VS_CanvasObjBuilder::TriangleStrip)
                ++arrows;
            else if (d->vertices.size() == 129 && d->vertices.front() == d->vertices.back())
                ++circle;
            else
                arc = d->vertices.size();
        }
        EXPECT_EQ(arc, row.arcVertices) << Describe(Drawn());
        EXPECT_EQ(circle, row.fullCircle ? 1u : 0u);
        EXPECT_EQ(arrows, row.arrow ? 1u : 0u);
    }
}

TEST_F(RotateGizmoTest, ChildrenArmsAndTheDepthAxis)
{
    AS_VectorGraphicLevelObj* hidden = nullptr;
    AS_PegLevelObj* peg = PegWithChildren(&hidden);
    // A camera close to the scene spreads 15 units of depth over many pixels.
    view.GetCamera()->SetPositionFB(150);
    Look(view.GetCamera());
    auto c = Command(peg);
    Draw(*c);
    ASSERT_EQ(c->GetChildArmEnds().size(), 3u) << "the hidden child keeps its entry";
    EXPECT_EQ(c->GetChildArmEnds()[1], VS_Vector(0, 0, 0));
    const VS_Matrix world = [&] {
        VS_Matrix own, parent, w;
        peg->GetTranslationRotationMatrix(own, 5);
        SP_Utils::GetParentMatrix(parent, 5, peg);
        w.MatrixMult(own, parent);
        return w;
    }();
    EXPECT_NEAR(Distance2D(c->GetChildArmEnds()[0], world.TransformVector(VS_Vector(600, 200, -5))), 0, 1e-2);
    EXPECT_NEAR(Distance2D(c->GetChildArmEnds()[2], world.TransformVector(VS_Vector(300, -400, 10))), 0, 1e-2);

    // Grey child arms from the pivot at the child's depth to its origin.
    int childArms = 0;
    for (const auto& d : Drawn())
        if (d.kind == VS_CanvasObjBuilder::Polyline && d.vertices.size() == 2 && Same(d.colours[0], 192, 192, 192) &&
            (d.vertices[1] == c->GetChildArmEnds()[0] || d.vertices[1] == c->GetChildArmEnds()[2]))
            ++childArms;
    EXPECT_EQ(childArms, 2);

    // The axis from depth -5 to 10 through the pivot: a white disc with a teal
    // rim every 4 pixels of its length on screen.
    const VS_Vector a = world.TransformVector(VS_Vector(-600, 0, -5));
    const VS_Vector b = world.TransformVector(VS_Vector(-600, 0, 10));
    const int markers = int(Distance2D(Device(a), Device(b)) / 4);
    ASSERT_GT(markers, 0) << "the scene must spread the axis over a few pixels";
    int rims = 0, discs = 0, tealLines = 0;
    for (const auto& d : Drawn()) {
        if (Same(d.colours[0], 0, 150, 150))
            (d.vertices.size() == 2 ? tealLines : rims) += 1;
        if (Same(d.colours[0], 255, 255, 255))
            ++discs;
    }
    EXPECT_EQ(rims, markers) << Describe(Drawn());
    EXPECT_EQ(discs, markers);
    EXPECT_EQ(tealLines, 0);
}

TEST_F(RotateGizmoTest, ChildrenAtTheLevelsDepthGiveNoAxis)
{
    AS_PegLevelObj* peg = PegWithChildren(nullptr, 0, 0);
    auto c = Command(peg);
    Draw(*c);
    for (const auto& d : Drawn()) {
        EXPECT_FALSE(Same(d.colours[0], 0, 150, 150)) << Describe(Drawn());
        EXPECT_FALSE(Same(d.colours[0], 255, 255, 255));
    }
}

TEST_F(RotateGizmoTest, PickIdsFollowTheChildrenAHiddenOneKeepingItsPlace)
{
    AS_PegLevelObj* peg = PegWithChildren();
    auto c = Command(peg);
    std::map<int, VS_RGBA> colours;
    EXPECT_EQ(PickedIds(*c, false, &colours), (std::vector<int>{3, 4, 7, 8, 1, 2}));
    // The pivot markers are drawn where the handles the command moves are.
    EXPECT_NEAR(Distance2D(CentreOf(colours[1]), c->GetPivotWorld()), 0.0, 0.5);
    VS_Matrix own, parent, world;
    peg->GetTranslationRotationMatrix(own, 5);
    SP_Utils::GetParentMatrix(parent, 5, peg);
    world.MatrixMult(own, parent);
    EXPECT_NEAR(Distance2D(CentreOf(colours[3]), world.TransformVector(VS_Vector(-600, 0, -5))), 0.0, 0.5);
    EXPECT_NEAR(Distance2D(CentreOf(colours[7]), world.TransformVector(VS_Vector(-600, 0, 10))), 0.0, 0.5);
    // The pivots alone, for the skew tool.
    EXPECT_EQ(PickedIds(*c, true), (std::vector<int>{3, 7, 1}));
    EXPECT_EQ(c->GetChildArmEnds().size(), 3u);
}

TEST_F(RotateGizmoTest, APivotThatScalesLeavesOnlyTheArmSquaresPickable)
{
    AS_PegLevelObj* peg = PegWithChildren();
    peg->SetPivotAppliesToScaling(true);
    auto c = Command(peg);
    EXPECT_EQ(PickedIds(*c, false), (std::vector<int>{4, 8, 2}));
    EXPECT_TRUE(PickedIds(*c, true).empty());
    // Drawn normally its pivot markers are grey.
    Draw(*c);
    int pivotGreen = 0;
    for (const auto& d : Drawn())
        pivotGreen += Same(d.colours[0], 0, 150, 0);
    EXPECT_EQ(pivotGreen, 0);
}

TEST_F(RotateGizmoTest, ALevelBeyondTheDepthLimitShowsOnlyItsPivotAlone)
{
    AS_PegLevelObj* peg = MakePeg("P", 100, 100, 20, 20.0, C3DPoint(-900, 0, 0));
    peg->SetOffsetFB(300);
    Select(peg, 5);
    auto c = Command(peg);
    c->SetDepthLimit(299);
    Draw(*c);
    EXPECT_TRUE(Drawn().empty()) << Describe(Drawn());
    c->SetDepthLimit(301);
    Draw(*c);
    EXPECT_FALSE(Drawn().empty());
    c->SetDepthLimit(299);
    canvas->drawn.clear();
    c->DrawOnlyPivot(ops);
    ASSERT_FALSE(Drawn().empty());
    for (const auto& d : Drawn())
        EXPECT_TRUE(Same(d.colours[0], 0, 150, 0)) << Describe(Drawn());
    // The pivot alone leaves the arm end at the origin.
    EXPECT_NEAR(Distance2D(c->GetArmEnd(), World(peg, 5).TransformVector(VS_Vector(0, 0, 0))), 0, 1e-2);
}

TEST_F(RotateGizmoTest, NothingOutsideTheCameraView)
{
    AS_PegLevelObj* peg = MakePeg("P", 100, 100, 20, 20.0);
    Select(peg, 5);
    VL_TopView top;
    top.SetCamera(view.GetCamera());
    top.SetupGraphicOps(ops, 5);
    auto c = Command(peg);
    c->Draw(ops, true);
    c->DrawOnlyPivot(ops);
    EXPECT_TRUE(Drawn().empty());
}
