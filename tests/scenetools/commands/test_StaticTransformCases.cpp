// The static transform's own cases: static values against animated ones,
// the rotation reduced on record, cameras, proportional scaling, effects and
// animated scales of zero.

#include "TransformCommandSupport.h"

namespace {

// Checks how the static transform turns a dragged matrix into static values while the animated
// functions stay as they are. Each drag follows the same path: select the levels, Initialize to
// collect a record for each, ApplyTransform to preview, and Finalize with the same matrix to
// record. Some results appear only at the release, such as the reduced rotation and the
// proportional scale, so the tests look at both stages.
class StaticTransformTest : public TransformSceneTest {
protected:
    // A peg with constant functions: rotation 0, skew 0, scales as given.
    AS_PegLevelObj* PlainPeg(double scaleEW = 1, double scaleNS = 1)
    {
        AS_PegLevelObj* peg = MakePeg("Peg");
        // Two equal keys at the ends keep the value constant over the whole range, so a test can
        // pick any frame and know the animated part exactly.
        SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {19, 0.0}});
        SetKeys(peg->GetPegSkewingAngle(), {{0, 0.0}, {19, 0.0}});
        SetKeys(peg->GetPegScaleEW(), {{0, scaleEW}, {19, scaleEW}});
        SetKeys(peg->GetPegScaleNS(), {{0, scaleNS}, {19, scaleNS}});
        SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(0, 0, 0)}});
        return peg;
    }
};

} // namespace

TEST_F(StaticTransformTest, TheStaticScaleTakesTheChangeAndTheFunctionStays)
{
    AS_PegLevelObj* peg = PlainPeg(2, 1);
    Select({peg}, 5);
    const KeyList keys = Keys(peg->GetPegScaleEW());
    const VS_Vector origin = peg->GetPegMotionPathValueAt(5);
    DC_InteractiveStaticTransformCommand command;
    command.Initialize();
    // The scale is centred on the peg's own position on its path, so the drag changes the size
    // without also moving the peg.
    VS_Matrix m = ToVS(Drag(0, 0, 0, 0, 1.5, 1, Eigen::Vector2d(origin.x, origin.y)));
    command.ApplyTransform(context, m, false, false, true, false);
    command.Finalize(context, m, false, false, true);
    // The drag's factor goes into the static scale alone: with the animated 2 the total becomes 2
    // * 1.5 = 3. Had the total been stored, this would read 3.
    EXPECT_NEAR(peg->GetPegStaticScaleEW(), 1.5, 1e-5);
    EXPECT_NEAR(peg->GetPegStaticScaleNS(), 1.0, 1e-5);
    EXPECT_EQ(Keys(peg->GetPegScaleEW()), keys);
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_DOUBLE_EQ(peg->GetPegStaticScaleEW(), 1.0);
}

TEST_F(StaticTransformTest, ThePreviewedRotationIsReducedOnRecord)
{
    AS_PegLevelObj* peg = PlainPeg();
    peg->SetPegStaticRotation(-400);
    Select({peg}, 5);
    DC_InteractiveStaticTransformCommand command;
    command.Initialize();
    // An identity drag changes nothing itself, so the step from -400 in the preview to -40 after
    // the release (-400 + 360) can only come from the reduction.
    VS_Matrix m = ToVS(RowMatrix::Identity());
    command.ApplyTransform(context, m, false, false, true, false);
    EXPECT_NEAR(peg->GetPegStaticRotation(), -400, 1e-4);
    command.Finalize(context, m, false, false, true);
    EXPECT_NEAR(peg->GetPegStaticRotation(), -40, 1e-4);
}

TEST_F(StaticTransformTest, TheCurrentCameraInTheCameraViewTakesIncrements)
{
    // The camera starts at (100, 45, 7). Where moves add up, two of (10, 5) give 120 and 55;
    // elsewhere the second replaces the first, giving 110 and 50. Depth becomes 7 + 2 = 9 only
    // where it is enabled.
    struct Case {
        const char* name;
        bool current;
        int view;
        double x, y, z;
    };
    // Two moves of (10, 5, 2) each, depth off in the camera view.
    const Case cases[] = {{"current camera, camera view", true, 1, 120, 55, 7},
                          {"current camera, top view", true, 3, 110, 50, 9},
                          {"other camera, camera view", false, 1, 110, 50, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        AS_CameraLevelObj* camera = scene->Camera("Camera");
        AS_CameraLevelObj* other = scene->Camera("Other");
        scene->Bind();
        camera->SetPositionEW(100);
        camera->SetPositionNS(45);
        camera->SetPositionFB(7);
        scene->scene->SetCurrentCamera(c.current ? camera : other);
        Select({camera}, 0);
        context.m_viewType = c.view;
        const bool depth = c.view != 1;
        UndoRoundTrip(*Project()).Run([&] {
            DC_InteractiveStaticTransformCommand command;
            command.Initialize();
            ASSERT_EQ(command.GetRecords().size(), 1u);
            VS_Matrix m = ToVS(Drag(10, 5, 0, 0, 1, 1, Eigen::Vector2d(0, 0), 2));
            command.ApplyTransform(context, m, false, false, depth, false);
            command.ApplyTransform(context, m, false, false, depth, false);
            command.Finalize(context, m, false, false, depth);
        });
        // Makes sure the step is applied before the positions are read, whichever state the round
        // trip ended in.
        Undo()->Redo();
        EXPECT_NEAR(camera->GetPositionEW(), c.x, 1e-4);
        EXPECT_NEAR(camera->GetPositionNS(), c.y, 1e-4);
        EXPECT_NEAR(camera->GetPositionFB(), c.z, 1e-4);
    }
}

TEST_F(StaticTransformTest, ProportionalScalingIsBackAndBothScalesTakeTheVerticalOne)
{
    AS_PegLevelObj* peg = PlainPeg();
    peg->SetProportionalScaling(true);
    Select({peg}, 5);
    const VS_Vector origin = peg->GetPegMotionPathValueAt(5);
    DC_InteractiveStaticTransformCommand command;
    command.Initialize();
    VS_Matrix m = ToVS(Drag(0, 0, 0, 0, 2, 3, Eigen::Vector2d(origin.x, origin.y)));
    command.ApplyTransform(context, m, false, false, true, false);
    EXPECT_FALSE(peg->GetProportionalScaling()) << "off while the drag lasts";
    EXPECT_NEAR(peg->GetPegStaticScaleEW(), 2, 1e-4);
    // The previewed vertical scale is kept as the reference, so the checks after the release can
    // use a tighter tolerance than the one against the dragged 3.
    const double vertical = peg->GetPegStaticScaleNS();
    EXPECT_NEAR(vertical, 3, 1e-4);
    command.Finalize(context, m, false, false, true);
    EXPECT_TRUE(peg->GetProportionalScaling());
    // The horizontal 2 of the preview is given up at the release: once proportional scaling is
    // back on, both scales have to be equal, and the vertical value wins.
    EXPECT_NEAR(peg->GetPegStaticScaleEW(), vertical, 1e-6);
    EXPECT_NEAR(peg->GetPegStaticScaleNS(), vertical, 1e-6);
}

TEST_F(StaticTransformTest, AnEffectIsIgnoredHereWhileTheDynamicTransformMovesItsPeg)
{
    for (const TransformFamily& family : Families()) {
        SCOPED_TRACE(family.name);
        Reset();
        AS_PegLevelObj* peg = PlainPeg();
        AS_EffectLevel* effect = scene->Effect("Effect");
        scene->Bind();
        Parent(effect, peg);
        Select({effect}, 5);
        const UndoRoundTrip::Bytes before = Bytes();
        const RowMatrix drag = Drag(20, 0, 0, 0, 1, 1, Eigen::Vector2d(0, 0));
        // Computed before the drag, while the peg is still in place. Points are row vectors here,
        // so the drag is multiplied on the right and the translation sits in row 3.
        const RowMatrix expected = World(peg, 5) * drag;
        auto command = family.make();
        command->Initialize();
        VS_Matrix m = ToVS(drag);
        command->ApplyTransform(context, m, false, false, true, false);
        command->Finalize(context, m, false, false, true);
        // Both families record a step, even the static one, which changes nothing for an effect.
        // The undo count therefore can't tell them apart; the bytes do.
        EXPECT_EQ(Undo()->GetUndoCount(), 1u);
        if (std::string(family.name) == "static") {
            EXPECT_TRUE(Bytes() == before);
        } else {
            EXPECT_NEAR(World(peg, 5)(3, 0), expected(3, 0), 1e-3);
            EXPECT_FALSE(Bytes() == before);
        }
    }
}

TEST_F(StaticTransformTest, AnAnimatedScaleOfZeroLeavesTheStaticScale)
{
    // With an animated scale of 0 the total is 0 whatever the static scale is, so no static value
    // can be worked out from the dragged matrix by division. The command has to keep the existing
    // 1.25, in the preview as well as on record.
    AS_PegLevelObj* peg = PlainPeg(0, 1);
    peg->SetPegStaticScaleEW(1.25);
    Select({peg}, 5);
    DC_InteractiveStaticTransformCommand command;
    command.Initialize();
    VS_Matrix m = ToVS(Drag(3, 4, 20, 0.2, 1.5, 2, Eigen::Vector2d(2, 2)));
    command.ApplyTransform(context, m, false, false, true, false);
    EXPECT_DOUBLE_EQ(peg->GetPegStaticScaleEW(), 1.25);
    EXPECT_TRUE(AllFinite());
    command.Finalize(context, m, false, false, true);
    EXPECT_DOUBLE_EQ(peg->GetPegStaticScaleEW(), 1.25);
    EXPECT_TRUE(AllFinite());

    // A drag that collapses everything leaves nothing non-finite either.
    DC_InteractiveStaticTransformCommand collapse;
    collapse.Initialize();
    // Scale factors of zero make the matrix singular, so it has no inverse and its axes have no
    // length. The values stored from it must still be finite.
    VS_Matrix zero = ToVS(Drag(0, 0, 0, 0, 0, 0, Eigen::Vector2d(1, 1)));
    collapse.ApplyTransform(context, zero, false, false, true, false);
    collapse.Finalize(context, zero, false, false, true);
    EXPECT_TRUE(AllFinite());
}
