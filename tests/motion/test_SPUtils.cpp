// Scene-planning geometry: the standard composition, its inverse and the
// reverse decomposition, parent matrices over a composition order, pivot
// links, object offsets, cubes, and the motion functions the document uses.
#include "MotionLevelSupport.h"

#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_MotionFunctions.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/elements/FX_Effects.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CSpline.h"
#include "motion/SP_Cube.h"
#include "motion/SP_SceneAccess.h"
#include "motion/SP_Utils.h"

#include <cmath>
#include <memory>

namespace {

// A vector drawing element with a fixed matrix.
class TestDrawingLevel : public AS_DopeSheetLevelObj {
public:
    explicit TestDrawingLevel(int id) : AS_DopeSheetLevelObj(DopeSheetLevelId(id), AS_DopeSheetLevelType::kVectorDrawing)
    {
        matrix.IdentityMatrix();
    }
    AS_CommonLevelId GetCommonLevelId() const override { return AS_CommonLevelId(); }
    UT_String GetLevelName() const override { return UT_String("d"); }
    UT_String GetDecoratedLevelName() const override { return UT_String("d"); }
    void SetLevelName(const UT_String&) override {}
    void ClearModifiedFlag(bool) override {}
    long Range() const override { return 0; }
    long FirstFrame() const override { return 0; }
    long LastFrame() const override { return 0; }
    DD_DragDataStore* CreateLevelProperties() override { return nullptr; }
    void GetMatrix(VS_Matrix& m, double) override { m = matrix; }
    VS_Matrix matrix;
    VS_Vector pivot;
};

// Drawing pivots come from the test levels; the cursor is a test object.
class TestAccess : public SP_SceneAccess, public SP_CellIterator {
public:
    TestAccess() { SP_SceneAccess::Set(this); }
    ~TestAccess() override { SP_SceneAccess::Set(nullptr); }
    VS_Vector GetVectorDrawingPivot(AS_DopeSheetLevelObj* level, int) override
    {
        return static_cast<TestDrawingLevel*>(level)->pivot;
    }
    SP_CellIterator* GetGlobalCellIterator() override { return this; }
    AS_DopeSheetLevelObj* GetCurrentLevelPtr() const override { return current; }
    void SetSelection(AS_DopeSheetLevelObj* level) override { current = level; }
    void SetEmptySelection() override { current = nullptr; }
    AS_SPCompositionOrder* GetSPCompositionOrder() const override { return order; }
    void AddObserver(AS_CellIteratorObserverInterface*) override {}
    void RemoveObserver(AS_CellIteratorObserverInterface*) override {}
    AS_DopeSheetLevelObj* current = nullptr;
    AS_SPCompositionOrder* order = nullptr;
};

// Peg A at the top, peg B under it, drawing E under B.
struct SmallScene {
    SmallScene() : order(&scene)
    {
        a.reset(AS_PegLevelObj::BuildPeg(UT_String("A"), 1, 10));
        b.reset(AS_PegLevelObj::BuildPeg(UT_String("B"), 2, 10));
        a->SetOffsetEW(10);
        a->SetOffsetNS(2);
        a->GetPegCommon()->SetPegStaticRotation(90);
        a->GetPegCommon()->SetPegStaticScaleEW(3);
        b->SetOffsetEW(5);
        b->GetPegCommon()->SetPegStaticRotation(30);
        b->GetPegCommon()->SetPegStaticScaleNS(2);
        b->GetPegCommon()->SetPegStaticSkewing(15);
        e.matrix.TranslateMatrix(1, 1, 0);
        for (AS_DopeSheetLevelObj* l : {static_cast<AS_DopeSheetLevelObj*>(a.get()),
                                        static_cast<AS_DopeSheetLevelObj*>(b.get()),
                                        static_cast<AS_DopeSheetLevelObj*>(&e)})
            scene.levels[l->GetLevelId().GetId()] = l;
        order.AddLevel(3, true);
        order.AddLevel(2, true);
        order.AddLevel(1, true);
        order.ChangeParent(order.GetIdxFromLevelId(2), order.GetIdxFromLevelId(1));
        order.ChangeParent(order.GetIdxFromLevelId(3), order.GetIdxFromLevelId(2));
        b->SetCompositionOrder(&order);
    }
    void add(TestDrawingLevel& level, int parent)
    {
        scene.levels[level.GetLevelId().GetId()] = &level;
        order.AddLevel(level.GetLevelId(), true);
        order.ChangeParent(order.GetIdxFromLevelId(level.GetLevelId()), order.GetIdxFromLevelId(parent));
    }
    TestScene scene;
    AS_SPCompositionOrder order;
    std::unique_ptr<AS_PegLevelObj> a, b;
    TestDrawingLevel e{3};
};

VS_Matrix Compose(VS_Vector p, double r, double k, VS_Vector s, VS_Vector a = VS_Vector(), VS_Vector b = VS_Vector())
{
    VS_Matrix m;
    SP_Utils::ComposeStandardMatrix(m, p, r, k, s, a, b);
    return m;
}

// A document element that moves like a peg.
class TestElement : public AS_BaseLevelElement {
public:
    TestElement() : AS_BaseLevelElement(nullptr, DopeSheetLevelId(8), AS_DopeSheetLevelType(0)) {}
    long Range() const override { return 0; }
    long FirstFrame() const override { return 0; }
    long LastFrame() const override { return 0; }
    DD_DragDataStore* CreateLevelProperties() override { return nullptr; }
};

} // namespace

TEST(StandardMatrix, IdentityQuarterTurnAndInverse)
{
    ExpectMatrixNear(Compose(VS_Vector(), 0, 0, VS_Vector(1, 1, 0)), Identity(), 0.0f);
    const VS_Vector p = Compose(VS_Vector(), 90, 0, VS_Vector(1, 1, 0)).TransformVector(VS_Vector(1, 0, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
    struct Row { VS_Vector p; double r, k; VS_Vector s, a, b; } rows[] = {
        {VS_Vector(3, -4, 7), 30, 10, VS_Vector(2, 3, 0), VS_Vector(1, 2, 0), VS_Vector(-3, 5, 0)},
        {VS_Vector(0, 0, 0), 400, -20, VS_Vector(0, 2, 0), VS_Vector(4, 0, 0), VS_Vector(0, 0, 0)},
        {VS_Vector(1, 1, 1), -75, 0, VS_Vector(0, 0, 0), VS_Vector(), VS_Vector(2, 2, 0)},
    };
    for (const Row& r : rows) {
        VS_Matrix inverse;
        SP_Utils::ComposeStandardMatrixInverse(inverse, r.p, r.r, r.k, r.s, r.a, r.b);
        // Zero factors (0.001 forward, 1000 back) cost float precision.
        ExpectMatrixNear(Compose(r.p, r.r, r.k, r.s, r.a, r.b) * inverse, Identity(), 1e-3f);
    }
    // A zero factor is 0.001: the matrix stays invertible.
    const VS_Matrix flat = Compose(VS_Vector(), 0, 0, VS_Vector(0, 1, 0));
    EXPECT_NEAR(flat.Get(0, 0), 0.001f, 1e-9);
}

TEST(StandardMatrix, ExtractComponentsRecomposes)
{
    double r = 0, k = 0;
    VS_Vector s;
    SP_Utils::ExtractComponents(Compose(VS_Vector(5, 5, 0), 30, 10, VS_Vector(2, 3, 0)), false, false, r, k, s);
    EXPECT_NEAR(r, 30, 1e-4);
    EXPECT_NEAR(k, 10, 1e-4);
    EXPECT_NEAR(s.x, 2, 1e-5);
    EXPECT_NEAR(s.y, 3, 1e-5);
    EXPECT_EQ(s.z, 0);
    struct Row { double r, k; VS_Vector s; bool fx, fy; } rows[] = {
        {-120, 25, VS_Vector(0.5f, 4, 0), false, false},
        {45, 0, VS_Vector(-2, 1, 0), true, false},
        {10, -30, VS_Vector(1.5f, -2, 0), false, true},
    };
    for (const Row& row : rows) {
        const VS_Matrix m = Compose(VS_Vector(), row.r, row.k, row.s);
        SP_Utils::ExtractComponents(m, row.fx, row.fy, r, k, s);
        EXPECT_EQ(s.x < 0, row.fx);
        EXPECT_EQ(s.y < 0, row.fy);
        ExpectMatrixNear(Compose(VS_Vector(), r, k, s), m, 1e-5f);
    }
    VS_Matrix zero = Identity();
    zero[0] = 0;
    zero[1] = 0;
    SP_Utils::ExtractComponents(zero, false, false, r, k, s);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(s, VS_Vector(0, 0, 0));
}

TEST(ParentMatrix, EachKindOverASmallOrder)
{
    SmallScene w;
    const double f = 4;
    VS_Matrix MA, MB, TRA, TRB, TA, TB, IA, IB, NB;
    w.a->GetMatrix(MA, f);
    w.b->GetMatrix(MB, f);
    w.a->GetTranslationRotationMatrix(TRA, f);
    w.b->GetTranslationRotationMatrix(TRB, f);
    w.a->GetTranslationMatrix(TA, f);
    w.b->GetTranslationMatrix(TB, f);
    w.a->GetInvTranslationRotationMatrix(IA, f);
    w.b->GetInvTranslationRotationMatrix(IB, f);
    w.b->GetMatrixWithoutOrientRotation(NB, f);
    struct Row { int kind; VS_Matrix expected; } rows[] = {
        {0, MB * MA}, {1, TRB * TRA}, {2, TB * TRA}, {3, IA * IB}, {4, TB * TA}, {5, TB * MA}, {6, NB * MA}, {9, MB * MA},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        VS_Matrix out;
        SP_Utils::GetParentMatrix(&w.order, 4, 3, r.kind, out, -1);
        ExpectMatrixNear(out, r.expected, 1e-4f);
    }
    // Kind 3 undoes kind 1.
    VS_Matrix forward, back;
    SP_Utils::GetParentMatrix(&w.order, 4, 3, 1, forward, -1);
    SP_Utils::GetParentMatrix(&w.order, 4, 3, 3, back, -1);
    ExpectMatrixNear(forward * back, Identity(), 1e-4f);
    // Stopping at B takes B alone; a drawing between contributes its matrix.
    VS_Matrix out;
    SP_Utils::GetParentMatrix(&w.order, 4, 3, 0, out, 2);
    ExpectMatrixNear(out, MB, 1e-5f);
    TestDrawingLevel x(4);
    w.add(x, 3);
    SP_Utils::GetParentMatrix(&w.order, 4, 4, 0, out, 2);
    ExpectMatrixNear(out, w.e.matrix * MB, 1e-4f);
    SP_Utils::GetParentMatrix(&w.order, 4, 4, 0, out, -1);
    ExpectMatrixNear(out, w.e.matrix * MB * MA, 1e-4f);
    // The top level has no parent.
    SP_Utils::GetParentMatrix(&w.order, 4, 1, 0, out, -1);
    ExpectMatrixNear(out, Identity(), 0.0f);
}

TEST(ParentMatrix, TheCursorStandsInForAMissingOrderAndLevel)
{
    SmallScene w;
    VS_Matrix out, expected, MA, MB;
    SP_Utils::GetParentMatrix(out, 4, nullptr); // no cursor: identity
    ExpectMatrixNear(out, Identity(), 0.0f);
    TestAccess access;
    access.order = &w.order;
    access.current = &w.e;
    w.a->GetMatrix(MA, 4);
    w.b->GetMatrix(MB, 4);
    SP_Utils::GetParentMatrix(out, 4, nullptr);
    ExpectMatrixNear(out, MB * MA, 1e-4f);
    SP_Utils::GetParentMatrix(nullptr, 4, 2, 0, out, -1);
    ExpectMatrixNear(out, MA, 1e-5f);
}

TEST(PivotLinks, FirstVectorChildAndItsPivot)
{
    SmallScene w;
    TestAccess access;
    access.order = &w.order;
    TestDrawingLevel second(5);
    w.add(second, 2);
    bool first = true;
    EXPECT_FALSE(SP_Utils::HasPivotLinkedParent(&w.order, &w.e, first));
    EXPECT_FALSE(first);
    w.b->SetUseDrawingPivot(true);
    EXPECT_TRUE(SP_Utils::HasPivotLinkedParent(&w.order, &w.e, first));
    EXPECT_TRUE(first);
    EXPECT_TRUE(SP_Utils::HasPivotLinkedParent(&second, first));
    EXPECT_FALSE(first);
    EXPECT_EQ(SP_Utils::GetFirstVectorDrawingChild(&w.order, 2), &w.e);
    EXPECT_EQ(SP_Utils::GetFirstVectorDrawingChild(&w.order, 1), nullptr); // B is a peg

    w.e.pivot = VS_Vector(2, 3, 0);
    C3DPoint pivot;
    EXPECT_FALSE(SP_Utils::GetChildPivot(nullptr, 2, 0, pivot));
    EXPECT_FALSE(SP_Utils::GetChildPivot(&w.order, 1, 0, pivot));
    ASSERT_TRUE(SP_Utils::GetChildPivot(&w.order, 2, 0, pivot));
    EXPECT_EQ(pivot, C3DPoint(3, 4, 0)); // moved by the child's matrix
    // The peg base takes it through the installed motion functions.
    const VS_Vector p = w.b->GetPegPivotPointValueAt(0, false);
    EXPECT_EQ(p, VS_Vector(3, 4, 0));
    EXPECT_EQ(w.b->GetPegPivotPointValueAt(0, true), VS_Vector(0, 0, 0));
}

TEST(ObjectOffset, PegsElementsAndCameras)
{
    SmallScene w;
    C3DPoint o;
    ASSERT_TRUE(SP_Utils::GetObjectOffset(w.a.get(), o));
    EXPECT_EQ(o, C3DPoint(10, 2, 0));
    std::unique_ptr<AS_CameraLevelObj> cam(AS_CameraLevelObj::BuildCamera(UT_String("C"), 9, 10, 0, 0));
    cam->SetPositionEW(-1);
    cam->SetPositionNS(6);
    ASSERT_TRUE(SP_Utils::GetObjectOffset(cam.get(), o));
    EXPECT_EQ(o, C3DPoint(-1, 6, static_cast<float>(cam->GetPositionFB())));
    TestElement element;
    element.SetOffsetFB(-8);
    ASSERT_TRUE(SP_Utils::GetObjectOffset(&element, o));
    EXPECT_EQ(o, C3DPoint(0, 0, -8));
    EXPECT_FALSE(SP_Utils::GetObjectOffset(&w.e, o));
    EXPECT_FALSE(SP_Utils::GetObjectOffset(nullptr, o));
}

TEST(Cube, UnionAndTransform)
{
    SP_Cube empty, other;
    EXPECT_TRUE(empty.Union(other).IsEmpty());
    SP_Cube box;
    box.SetFromCorners(VS_Vector(0, 0, 0), VS_Vector(1, 1, 0));
    EXPECT_FALSE(box.IsEmpty());
    VS_Vector lo, hi;
    for (const SP_Cube& u : {empty.Union(box), box.Union(empty)}) {
        u.GetMinCorner(lo);
        u.GetMaxCorner(hi);
        EXPECT_EQ(lo, VS_Vector(0, 0, 0));
        EXPECT_EQ(hi, VS_Vector(1, 1, 0));
    }
    SP_Cube far;
    far.ExtendToInclude(VS_Vector(-2, 5, 3));
    SP_Cube both = box.Union(far);
    both.GetMinCorner(lo);
    both.GetMaxCorner(hi);
    EXPECT_EQ(lo, VS_Vector(-2, 0, 0));
    EXPECT_EQ(hi, VS_Vector(1, 5, 3));

    VS_Matrix turn = Compose(VS_Vector(), 45, 0, VS_Vector(1, 1, 0));
    box.TransformCube(turn);
    box.GetMinCorner(lo);
    box.GetMaxCorner(hi);
    const float h = std::sqrt(2.0f) / 2;
    EXPECT_NEAR(lo.x, 0, 1e-6);
    EXPECT_NEAR(hi.x, std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(lo.y, -h, 1e-6);
    EXPECT_NEAR(hi.y, h, 1e-6);
    box.Reset();
    EXPECT_TRUE(box.IsEmpty());
}

TEST(Cube, PegBoundingCubeOfTheSampledPath)
{
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("P"), 1, 10));
    C3DFunction* path = peg->GetPegCommon()->GetPegMotionPath();
    double frame = 9;
    path->MovePoint(1, C3DPoint(100, 50, 0), frame);
    path->DiscretizeCurve(true);
    VS_Matrix shift;
    shift.TranslateMatrix(0, 0, 5);
    SP_Cube cube;
    peg->GetBoundingCube(cube, shift);
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    EXPECT_EQ(lo, VS_Vector(0, 0, 5));
    EXPECT_EQ(hi, VS_Vector(100, 50, 5));
    EXPECT_TRUE(peg->GetPegCommon()->IsBoundingCubeValid());
}

TEST(DocumentFunctions, ElementsAndColourTransformsWorkOnRealFunctions)
{
    ASSERT_NE(AS_MotionFunctions::GetInstance(), nullptr);
    TestElement element;
    AS_CommonPegLevelBase* peg = element.GetCommonPegLevel();
    ASSERT_NE(dynamic_cast<AS_CommonPegLevel*>(peg), nullptr);
    peg->GetPegScaleEW(); // a spline without keys at 1
    EXPECT_DOUBLE_EQ(element.GetPegScaleEWValueAt(3), 1.0);
    auto* rotation = new CSpline(0.0f, 0, 0.0, 9, 90.0, true);
    delete peg->GetPegRotationAngle();
    peg->SetPegRotationAngle(rotation);
    peg->SetPegDuration(10);
    EXPECT_NEAR(element.GetPegRotationAngleValueAt(9), 90.0, 1e-9);
    VS_Matrix m;
    element.GetMatrix(m, 9);
    const VS_Vector p = m.TransformVector(VS_Vector(1, 0, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);

    FX_ColorTransform transform;
    float mult[4], add[4];
    transform.GetColorTransform(mult, add, 5);
    EXPECT_EQ(mult[0], 1.0f);
    EXPECT_EQ(add[3], 0.0f);
    EXPECT_EQ(transform.Range(), 20);
}
