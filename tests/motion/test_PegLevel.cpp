// Peg levels: defaults, matrices, key queries, copies, cells and records.
#include "MotionLevelSupport.h"

#include "core/store/CPersistentType.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DInterpolation.h"
#include "motion/CCatmullCurve.h"
#include "motion/CInterpolation.h"
#include "motion/CSpline.h"

#include <memory>

namespace {

// BuildPeg hands back a raw pointer that the caller owns. Wrapping it at once frees the peg even
// when a failed ASSERT returns early from a test.
std::unique_ptr<AS_PegLevelObj> MakePeg(int duration, int id = 1)
{
    return std::unique_ptr<AS_PegLevelObj>(AS_PegLevelObj::BuildPeg(UT_String("Peg"), DopeSheetLevelId(id), duration));
}

// Maps a point, not a direction: TransformVector applies the translation too, so callers that want
// just the turning must subtract the peg's position first.
VS_Vector Apply(const VS_Matrix& m, float x, float y) { return m.TransformVector(VS_Vector(x, y, 0)); }

} // namespace

// The durations 0, 1 and 10 give the three possible key counts: none, one, and one at each end.
TEST(PegDefaults, FunctionsForEachDurationUnderBothPreferences)
{
    struct Row { bool linear, constant; };
    for (Row prefs : {Row{true, false}, Row{false, true}}) {
        // Has to be in place before MakePeg runs, because new keys take their constant flag and
        // handle positions from the preferences at that moment.
        ScenePrefs set(prefs.linear, prefs.constant);
        for (int d : {0, 1, 10}) {
            SCOPED_TRACE(testing::Message() << "duration " << d << " linear " << prefs.linear);
            auto peg = MakePeg(d);
            AS_CommonPegLevel* c = peg->GetPegCommon();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetPegDuration(), d);
            // Zero means "no duration yet"; negative durations count as unset too, as the setter
            // test further down shows.
            EXPECT_EQ(c->IsDurationUnset(), d == 0);
            // v0 and v1 are the values expected on the first and last key. Velocity is the
            // exception twice over: it runs from 0 to 100 instead of staying at its default, and
            // its keys are not constant even when the preference asks for constant keys.
            struct F { CFunctionBase* f; double def, v0, v1; bool constant; } fs[] = {
                {c->GetPegRotationAngle(), 0, 0, 0, prefs.constant}, {c->GetPegScaleNS(), 1, 1, 1, prefs.constant},
                {c->GetPegScaleEW(), 1, 1, 1, prefs.constant},       {c->GetPegSkewingAngle(), 0, 0, 0, prefs.constant},
                {c->GetPegVelocity(), 0, 0, 100, false}};
            for (const F& f : fs) {
                auto* s = dynamic_cast<CSpline*>(f.f);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->getDefaultValue(), f.def);
                // With one frame the first and last frame coincide, so a second key would land on
                // the same frame; a single key is expected.
                const int keys = d == 0 ? 0 : (d == 1 ? 1 : 2);
                ASSERT_EQ(s->GetPointCount(), keys);
                if (keys >= 1) {
                    EXPECT_EQ(s->SplineKey(0)->GetFrame(), 0);
                    EXPECT_EQ(s->SplineKey(0)->GetValue(), f.v0);
                    EXPECT_EQ(s->SplineKey(0)->IsConstantKeyFrame(), f.constant);
                }
                // Reached just for duration 10. Frames count from 0, so the last key sits on 9,
                // and a curved spline puts the first key's right handle a third of the way along
                // the span, at 9 / 3 = 3.
                if (keys == 2) {
                    EXPECT_EQ(s->SplineKey(1)->GetFrame(), d - 1);
                    EXPECT_EQ(s->SplineKey(1)->GetValue(), f.v1);
                    EXPECT_EQ(s->SplineKey(1)->IsConstantKeyFrame(), f.constant);
                    // Linear splines keep their handles on the keys.
                    EXPECT_EQ(s->SplineKey(0)->Right().GetFrame(), prefs.linear ? 0.0 : 3.0);
                }
            }
            auto* path = dynamic_cast<CCatmullCurve*>(c->GetPegMotionPath());
            auto* pivot = dynamic_cast<C3DInterpolation*>(c->GetPegPivotPoint());
            ASSERT_NE(path, nullptr);
            ASSERT_NE(pivot, nullptr);
            // The path must hold the same box as the peg, not an equal one. Otherwise it would not
            // follow a later change of the peg's velocity.
            EXPECT_EQ(path->GetVelocityBox(), c->GetPegVelocityBox());
            const int points = d == 0 ? 0 : (d == 1 ? 1 : 2);
            ASSERT_EQ(path->GetPointCount(), points);
            ASSERT_EQ(pivot->GetPointCount(), points);
            // Both casts go to the shared base, since a braced list needs one element type.
            for (C3DFunction* p : {static_cast<C3DFunction*>(path), static_cast<C3DFunction*>(pivot)})
                for (C3DFunctionPoint* k : p->GetPointList()) {
                    EXPECT_EQ(k->GetPosition(), C3DPoint(0, 0, 0));
                    EXPECT_EQ(k->IsConstant(), prefs.constant);
                }
            if (points == 2) {
                EXPECT_EQ(path->GetPointList()[1]->GetFrame(), d - 1);
                EXPECT_FALSE(path->IsDepthLocked());
                EXPECT_FALSE(pivot->IsDepthLocked());
            }
            EXPECT_EQ(c->GetPegStaticScaleEW(), 1.0);
            EXPECT_EQ(c->GetPegStaticScaleNS(), 1.0);
            EXPECT_EQ(c->GetPegStaticRotation(), 0.0);
            EXPECT_EQ(c->GetPegStaticSkewing(), 0.0);
            EXPECT_FALSE(c->IsVelocityScalingLinked() || c->GetProportionalScaling() ||
                         c->GetPivotAppliesToScaling() || c->IsRotationOrientedToPath());
            EXPECT_FALSE(c->IsBoundingCubeValid());
        }
    }
}

// The tolerance is zero, so the matrix must be exactly the identity. A peg of duration 0 has no
// keys at all, so its scale of 1 has to come from the functions' default value; a fallback of 0
// would collapse the drawing.
TEST(PegDefaults, NewPegIsTheIdentityAndItsVelocityClimbs)
{
    for (int d : {0, 10}) {
        auto peg = MakePeg(d);
        for (int f = 0; f < 10; ++f) {
            VS_Matrix m;
            peg->GetMatrix(m, f);
            ExpectMatrixNear(m, Identity(), 0.0f);
        }
    }
    auto peg = MakePeg(10);
    EXPECT_DOUBLE_EQ(peg->GetPegVelocityValueAt(0), 0.0);
    EXPECT_DOUBLE_EQ(peg->GetPegVelocityValueAt(9), 100.0);
    EXPECT_EQ(peg->Range(), 10);
    EXPECT_EQ(peg->FirstFrame(), 0);
    EXPECT_EQ(peg->LastFrame(), 9);
}

// A centre of rotation or scaling is the point the matrix leaves where it is, so the checks map
// the pivot (10, 0) itself. The pivot serves one of the two operations at a time, chosen by
// SetPivotAppliesToScaling.
TEST(PegMatrix, PivotCentresRotationOrScaling)
{
    auto peg = MakePeg(10);
    AS_CommonPegLevel* c = peg->GetPegCommon();
    c->SetConstantPivot(C3DPoint(10, 0, 0));
    c->SetPegStaticRotation(90);
    VS_Matrix m;
    peg->GetMatrix(m, 4);
    // Turning about the origin instead would carry this point to (0, -10).
    VS_Vector p = Apply(m, 10, 0);
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);

    c->SetPivotAppliesToScaling(true);
    // The rotation is cleared so that the next checks see the scaling alone.
    c->SetPegStaticRotation(0);
    c->SetPegStaticScaleEW(2);
    c->SetPegStaticScaleNS(2);
    peg->GetMatrix(m, 4);
    p = Apply(m, 10, 0);
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    // About the pivot, x becomes 10 + (0 - 10) * 2 = -10. About the origin the point would not
    // move.
    p = Apply(m, 0, 0);
    EXPECT_NEAR(p.x, -10, 1e-4); // scaled away from the pivot
    // Rotation now turns about the origin.
    c->SetPegStaticRotation(90);
    // Scaling comes first and keeps (10, 0) in place, then the turn about the origin takes it to
    // (0, -10). In the other order the result would be (-10, -20). The sign also shows that
    // positive angles turn clockwise when y points up.
    peg->GetMatrix(m, 4);
    p = Apply(m, 10, 0);
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, -10, 1e-3);
}

// 450 degrees is one full turn plus 90, so both pegs must give the same matrix.
TEST(PegMatrix, AnglesAreTakenModulo360AndOffsetsTranslate)
{
    auto a = MakePeg(10), b = MakePeg(10);
    a->GetPegCommon()->SetPegStaticRotation(450);
    b->GetPegCommon()->SetPegStaticRotation(90);
    VS_Matrix ma, mb;
    a->GetMatrix(ma, 3);
    b->GetMatrix(mb, 3);
    ExpectMatrixNear(ma, mb, 1e-6f);

    a->SetOffsetEW(5);
    a->SetOffsetNS(-2);
    a->SetOffsetFB(7);
    // The rotation of 450 is still set, but it turns about a pivot at the origin, so the origin
    // ends up exactly at the offsets: EW is x, NS is y and FB is z.
    a->GetTranslationRotationMatrix(ma, 3);
    VS_Matrix inverse;
    a->GetInvTranslationRotationMatrix(inverse, 3);
    ExpectMatrixNear(ma * inverse, Identity(), 1e-5f);
    const VS_Vector p = ma.TransformVector(VS_Vector(0, 0, 0));
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, -2, 1e-5);
    EXPECT_NEAR(p.z, 7, 1e-5);
}

// getNextKey searches from the given frame, that frame included, and returns -1 when nothing
// follows. Its flag decides whether velocity keys count: from frame 1 the search gives 9 without
// them and 5 with them.
TEST(PegKeys, NextFirstAndLastKeys)
{
    auto peg = MakePeg(10);
    AS_CommonPegLevel* c = peg->GetPegCommon();
    c->GetPegVelocity()->AddPoint(true, false, 5, 50, false);
    EXPECT_EQ(c->getNextKey(0, false), 0);
    EXPECT_EQ(c->getNextKey(1, false), 9);
    EXPECT_EQ(c->getNextKey(1, true), 5);
    EXPECT_EQ(c->getNextKey(10, true), -1);
    // The frame is cut down to 12, not rounded to 13. The key lies beyond the peg's ten frames and
    // still counts as the last one.
    c->GetPegRotationAngle()->AddPoint(true, false, 12.7, 3, false);
    EXPECT_EQ(c->getRelativeLastFrameWithKeyFrame(false), 12);
    EXPECT_EQ(c->getRelativeFirstFrameWithKeyFrame(true), 0);

    auto empty = MakePeg(0);
    EXPECT_EQ(empty->GetPegCommon()->getNextKey(0, true), -1);
    EXPECT_EQ(empty->GetPegCommon()->getRelativeFirstFrameWithKeyFrame(true), -1);
    EXPECT_EQ(empty->GetPegCommon()->getRelativeLastFrameWithKeyFrame(true), -1);
}

// A duplicate gets a common part of its own, while a clone points at the original's. Start frame,
// offsets and annotation belong to the element and are carried over in both cases.
TEST(PegCopies, DuplicatesAreIndependentAndClonesShare)
{
    auto peg = MakePeg(10, 1);
    peg->SetStartFrame(4);
    peg->SetOffsetEW(3);
    peg->SetAnnotation(UT_String("note"));
    peg->GetPegCommon()->SetPegStaticRotation(12);
    std::unique_ptr<AS_PegLevelObj> copy(static_cast<AS_PegLevelObj*>(peg->Duplicate(UT_String("Copy"), 2, false)));
    std::unique_ptr<AS_PegLevelObj> clone(static_cast<AS_PegLevelObj*>(peg->Clone(3, true)));
    EXPECT_NE(copy->GetPegCommon(), peg->GetPegCommon());
    EXPECT_EQ(clone->GetPegCommon(), peg->GetPegCommon());
    EXPECT_EQ(copy->GetLevelName(), "Copy");
    EXPECT_EQ(copy->GetCommonLevelId(), AS_CommonLevelId(2));
    for (AS_PegLevelObj* p : {copy.get(), clone.get()}) {
        EXPECT_EQ(p->GetStartFrame(), 4);
        EXPECT_EQ(p->GetOffsetEW(), 3);
        EXPECT_EQ(p->GetAnnotation(), "note");
        EXPECT_EQ(p->GetPegStaticRotation(), 12);
    }
    // The number in brackets is the clone number, which tells apart elements that share one name.
    EXPECT_EQ(peg->GetDecoratedLevelName(), "Peg(0)");
    EXPECT_EQ(clone->GetDecoratedLevelName(), "Peg(1)");

    // The copy is edited before the clone, so the original's count of 2 is checked while nothing
    // else could have changed it.
    copy->GetPegCommon()->GetPegRotationAngle()->AddPoint(true, false, 5, 45, false);
    copy->GetPegCommon()->SetPegStaticRotation(1);
    EXPECT_EQ(peg->GetPegCommon()->GetPegRotationAngle()->GetPointCount(), 2);
    EXPECT_EQ(peg->GetPegStaticRotation(), 12);
    // The copy's velocity-driven path follows the copy's own velocity.
    auto* path = dynamic_cast<CCatmullCurve*>(copy->GetPegCommon()->GetPegMotionPath());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetVelocityBox(), copy->GetPegCommon()->GetPegVelocityBox());

    // Goes through the shared common part, so the original sees the new key as well: 2 + 1 = 3.
    clone->GetPegCommon()->GetPegRotationAngle()->AddPoint(true, false, 5, 45, false);
    EXPECT_EQ(peg->GetPegCommon()->GetPegRotationAngle()->GetPointCount(), 3);
}

// CreateCells takes a frame of the sheet, not of the peg, so the outcome depends on where that
// frame falls relative to the start frame and duration.
TEST(PegCells, InsertingBeforeInsideAndAfterThePeg)
{
    auto peg = MakePeg(10);
    peg->SetStartFrame(5);
    peg->CreateCells(2, true, 3); // before: the peg moves later
    EXPECT_EQ(peg->GetStartFrame(), 8);
    EXPECT_EQ(peg->GetPegDuration(), 10);
    // The peg now covers frames 8 to 17, so 18 is the first frame past it.
    peg->CreateCells(18, true, 4); // at its end: nothing
    EXPECT_EQ(peg->GetPegDuration(), 10);
    peg->CreateCells(10, false, 4); // not creating: nothing
    EXPECT_EQ(peg->GetPegDuration(), 10);
    // Sheet frame 10 is peg frame 10 - 8 = 2. The key on 0 stays, the one on 9 moves by four to 13
    // with its value, and no key is added.
    peg->CreateCells(10, true, 4); // inside: frames inserted at 2
    EXPECT_EQ(peg->GetStartFrame(), 8);
    EXPECT_EQ(peg->GetPegDuration(), 14);
    CFunctionBase* v = peg->GetPegVelocity();
    ASSERT_EQ(v->GetPointCount(), 2);
    EXPECT_EQ(v->GetPointList()[1]->GetFrame(), 13);
    EXPECT_EQ(v->GetPointList()[1]->GetValue(), 100);
}

// The setters only swap the pointer, so the old function must be fetched beforehand and deleted
// after the swap; deleting it first would leave the peg pointing at freed memory.
TEST(PegCommon, SettersInstallWithoutDeletingAndReconnect)
{
    auto peg = MakePeg(10);
    AS_CommonPegLevel* c = peg->GetPegCommon();
    CFunctionBase* old = c->GetPegScaleNS();
    auto* v = new CVelocityBased();
    c->SetPegScaleNS(v);
    // Installing a velocity-based function also ties it to this peg's velocity, without a separate
    // call.
    EXPECT_EQ(v->GetReferenceFunction(), c->GetPegVelocityBox());
    delete old; // the caller owns the replaced function
    C3DFunction* oldPath = c->GetPegMotionPath();
    auto* path = new CCatmullCurve();
    c->SetPegMotionPath(path);
    EXPECT_EQ(path->GetVelocityBox(), c->GetPegVelocityBox());
    delete oldPath;
    // The value is stored as given, without clamping to zero.
    c->SetPegDuration(-3);
    EXPECT_EQ(c->GetPegDuration(), -3);
    EXPECT_TRUE(c->IsDurationUnset());
}

// The path runs straight up the y axis, so following it shows as a quarter turn, while the matrix
// without orientation leaves the x axis alone.
TEST(PegMatrix, RotationFollowsThePathOnlyWhenAsked)
{
    auto peg = MakePeg(10);
    AS_CommonPegLevel* c = peg->GetPegCommon();
    double frame = 9;
    // Point 1 is the last of the two default points, the one on frame 9.
    c->GetPegMotionPath()->MovePoint(1, C3DPoint(0, 90, 0), frame);
    c->SetRotationOrientedToPath(true);
    VS_Matrix with, without;
    peg->GetMatrix(with, 4);
    peg->GetMatrixWithoutOrientRotation(without, 4);
    // Taking away the peg's position leaves just what the matrix does to the direction (1, 0).
    const VS_Vector at = peg->GetPegMotionPathValueAt(4);
    const VS_Vector a = Apply(with, 1, 0) - at;
    const VS_Vector b = Apply(without, 1, 0) - at;
    EXPECT_NEAR(a.x, 0, 1e-5); // moving up the y axis turns the peg by -90 degrees
    EXPECT_NEAR(a.y, 1, 1e-5);
    EXPECT_NEAR(b.x, 1, 1e-5);
    EXPECT_NEAR(b.y, 0, 1e-5);
    // Comparable with the full matrix because this peg has scale 1 and no skew.
    VS_Matrix tr;
    peg->GetTranslationRotationMatrix(tr, 4); // never the orientation
    ExpectMatrixNear(tr, without, 1e-5f);
}
