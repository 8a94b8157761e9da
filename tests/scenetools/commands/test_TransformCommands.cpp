// What both transform commands share: a drag previews from the captures and
// ends as one undo step; the decomposition reproduces the drag exactly; the
// default colour; empty selections and commands deleted mid-drag.

#include "TransformCommandSupport.h"

#include "canvas/TraceCanvas.h"
#include "scenetools/commands/DC_InteractiveCommand.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

namespace {

// The drag at fraction t of the way to the final one.
RowMatrix Partial(double t)
{
    // At t = 1 this is Drag(30, -12, 25, 0.2, 1.3, 0.8, (5, 5), 4), the drag DragWith finishes
    // with. At t = 0.5 the scale factors are 1.15 and 0.9: they start from 1, the other amounts
    // from 0, and the pivot stays put.
    return Drag(30 * t, -12 * t, 25 * t, 0.2 * t, 1 + 0.3 * t, 1 - 0.2 * t, Eigen::Vector2d(5, 5), 4 * t);
}

// Tests call Reset, then Build, then DragWith, once for each transform family. Build refills the
// level pointers each time, so a pointer read before it belongs to the previous round.
class TransformPatternTest : public TransformSceneTest {
protected:
    // A parent peg, a child peg whose range (8..17) misses the current
    // frame 4 and which scales proportionally, and an element under the
    // parent; the child and the element are selected.
    void Build()
    {
        parent = MakePeg("Parent");
        parent->SetOffsetEW(15);
        parent->SetPegStaticRotation(20);
        child = MakePeg("Child", 8, 10);
        // The final drag scales by 1.3 and 0.8, two unequal factors, so this flag matters. Equal
        // static scales of 1.2 give the peg a proportional start.
        child->SetProportionalScaling(true);
        child->SetPegStaticScaleEW(1.2);
        child->SetPegStaticScaleNS(1.2);
        element = scene->Drawing("Element", 10, 5, 0, CM_Rgba(200, 0, 0, 255));
        scene->Bind();
        Parent(child, parent);
        Parent(element, parent);
        Select({child, element}, 4);
    }
    // A drag of the given number of moves, the moves checked for leaving
    // nothing behind; returns the stored bytes after Finalize.
    void DragWith(DC_InteractiveTransformCommand& command, int moves)
    {
        command.Initialize();
        EXPECT_TRUE(command.IsInInteractiveMode());
        PegNotes notes;
        // The observer goes on after Initialize and comes off before Finalize, so it hears the
        // moves alone. It also has to come off before notes, a local, goes out of scope.
        Project()->GetDopeSheetNotifProxy()->AddObserver(&notes);
        const size_t undoCount = Undo()->GetUndoCount();
        // The cast gives null for the other family, and the step checks are then skipped. The
        // count is taken after Initialize, so whatever the press added is already in the baseline.
        auto* dynamic = dynamic_cast<DC_InteractiveDynamicTransformCommand*>(&command);
        const size_t widenings = dynamic && dynamic->GetUndoStep() ? dynamic->GetUndoStep()->GetCount() : 0;
        for (int i = 1; i <= moves; ++i) {
            // Each matrix runs from the press, not from the previous move. Five moves give t =
            // 0.2, 0.4, 0.6, 0.8 and 1; without the double cast, integer division would give 0
            // until the last move.
            VS_Matrix m = ToVS(Partial(double(i) / moves));
            // The third argument is the flip flag, which the decomposition test works out from a
            // determinant. It is false here because both scale factors stay positive.
            command.ApplyTransform(context, m, false, false, true, false);
        }
        EXPECT_EQ(Undo()->GetUndoCount(), undoCount) << "nothing reaches the undo list during the moves";
        EXPECT_TRUE(notes.seen.empty()) << "no update command ran during the moves";
        if (dynamic)
            EXPECT_EQ(dynamic->GetUndoStep()->GetCount(), widenings) << "the step grows only at Finalize";
        Project()->GetDopeSheetNotifProxy()->RemoveObserver(&notes);
        VS_Matrix final = ToVS(Partial(1));
        command.Finalize(context, final, false, false, true);
        EXPECT_FALSE(command.IsInInteractiveMode());
    }

    AS_PegLevelObj* parent = nullptr;
    AS_PegLevelObj* child = nullptr;
    AS_VectorGraphicLevelObj* element = nullptr;
};

} // namespace

TEST_F(TransformPatternTest, TwentyMovesStoreWhatOneMoveStores)
{
    for (const TransformFamily& family : Families()) {
        SCOPED_TRACE(family.name);
        Reset();
        Build();
        const UndoRoundTrip::Bytes built = Bytes();
        auto one = family.make();
        DragWith(*one, 1);
        const UndoRoundTrip::Bytes afterOne = Bytes();
        // The undo has to return to the built state, hence the asserts: a second drag from
        // anywhere else would make the comparison with afterOne meaningless.
        ASSERT_TRUE(Undo()->Undo());
        ASSERT_TRUE(Bytes() == built);
        auto twenty = family.make();
        DragWith(*twenty, 20);
        EXPECT_TRUE(Bytes() == afterOne) << "the preview drifted with the number of moves";
    }
}

TEST_F(TransformPatternTest, OneUndoGivesBackThePressAndRedoTheDrag)
{
    for (const TransformFamily& family : Families()) {
        SCOPED_TRACE(family.name);
        Reset();
        Build();
        const bool dynamic = std::string(family.name) == "dynamic";
        auto command = family.make();
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(Undo()->GetUndoLabel().utf8(), "Transform");
            EXPECT_EQ(child->GetProportionalScaling(), !dynamic) << "only the dynamic transform leaves it off";
            if (dynamic) {
                EXPECT_EQ(child->GetStartFrame(), 4) << "the range was widened to the current frame";
                // Frames 8 to 17 become 4 to 17: the end stays where it was, so the length is 17 -
                // 4 + 1 = 14.
                EXPECT_EQ(child->GetPegDuration(), 14);
            }
        };
        hooks.afterUndo = [&] {
            EXPECT_TRUE(child->GetProportionalScaling());
            EXPECT_EQ(child->GetStartFrame(), 8);
            EXPECT_EQ(child->GetPegDuration(), 10);
        };
        const auto r = UndoRoundTrip(*Project()).Run([&] { DragWith(*command, 5); }, hooks);
        // Without this, a drag that did nothing would pass the round trip, as the states would
        // match trivially.
        EXPECT_FALSE(r.done == r.before) << "the drag changed the document";
    }
}

// For random drags about random pivots on random pegs and elements under
// random parents, the world matrix after the drag is the one before followed
// by the drag; the product is Eigen's.
TEST_F(TransformSceneTest, TheDecompositionReproducesTheDrag)
{
    // The fixed seed repeats the same scenes from run to run of one build. The generator lives
    // outside both loops, so a later family draws other scenes, and a round depends on the draws
    // ahead of it.
    std::mt19937 random(20261215);
    auto in = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    for (const TransformFamily& family : Families()) {
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(std::string(family.name) + " round " + std::to_string(round));
            Reset();
            AS_PegLevelObj* top = MakePeg("Top");
            top->SetOffsetEW(in(-50, 50));
            top->SetOffsetNS(in(-50, 50));
            top->SetPegStaticRotation(in(-180, 180));
            top->SetPegStaticSkewing(in(-20, 20));
            top->SetPegStaticScaleEW(in(0.5, 2));
            top->SetPegStaticScaleNS(in(0.5, 2));
            AS_PegLevelObj* peg = MakePeg("Peg");
            peg->SetOffsetEW(in(-30, 30));
            peg->SetOffsetNS(in(-30, 30));
            peg->SetPegStaticRotation(in(-90, 90));
            peg->SetPegStaticSkewing(in(-15, 15));
            // Rounds 0, 5, 10, 15 and 20 mirror the peg, so the decomposition also meets a
            // negative scale that was there before the drag.
            peg->SetPegStaticScaleEW(in(0.6, 1.6) * (round % 5 == 0 ? -1 : 1));
            peg->SetPegStaticScaleNS(in(0.6, 1.6));
            peg->SetPivotAppliesToScaling(round % 3 == 0);
            SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(float(in(-10, 10)), float(in(-10, 10)), 0)}});
            AS_VectorGraphicLevelObj* element = scene->Drawing("Element", in(-20, 20), in(-20, 20), 0,
                                                               CM_Rgba(0, 0, 200, 255));
            element->SetRotationPivot(VS_Vector(float(in(-10, 10)), float(in(-10, 10)), 0));
            element->SetScalingPivot(VS_Vector(float(in(-10, 10)), float(in(-10, 10)), 0));
            element->SetPegStaticRotation(in(-45, 45));
            element->SetPegStaticScaleEW(in(0.7, 1.4));
            scene->Bind();
            Parent(peg, top);
            Parent(element, peg);
            const int frame = 3 + round % 10;
            AS_DopeSheetLevelObj* target = round % 2 ? static_cast<AS_DopeSheetLevelObj*>(element) : peg;
            Select({target}, frame);

            // Rounds 1, 5, 9 and so on mirror the drag itself. Those are odd, so the target is
            // then the element, and in round 5 the peg above it is mirrored as well.
            const double mirror = round % 4 == 1 ? -1 : 1;
            const RowMatrix drag = Drag(in(-40, 40), in(-40, 40), in(-170, 170), in(-0.5, 0.5), mirror * in(0.5, 2),
                                        in(0.5, 2), Eigen::Vector2d(in(-60, 60), in(-60, 60)), in(-5, 5));
            const bool flipX = drag.topLeftCorner<2, 2>().determinant() < 0;
            // Taken before the command exists, since its previews change the levels. Points are
            // row vectors, so the factor on the right acts last: first the old world matrix, then
            // the drag.
            const RowMatrix expected = World(target, frame) * drag;

            auto command = family.make();
            command->Initialize();
            // An unrelated first move: if the next move started from this preview instead of the
            // captures, its effect would show in the result.
            VS_Matrix half = ToVS(Drag(3, 1, 10, 0, 1, 1, Eigen::Vector2d(0, 0)));
            command->ApplyTransform(context, half, false, false, true, false);
            VS_Matrix m = ToVS(drag);
            command->ApplyTransform(context, m, flipX, false, true, false);
            command->Finalize(context, m, flipX, false, true);

            const RowMatrix got = World(target, frame);
            for (int i = 0; i < 16; ++i) {
                const double e = expected(i / 4, i % 4);
                // The allowance grows with the entry: 0.002 for an entry of 0, about 0.12 for one
                // of 60.
                EXPECT_NEAR(got(i / 4, i % 4), e, 2e-3 * (1 + std::fabs(e))) << "entry " << i;
            }
        }
    }
}

TEST_F(TransformSceneTest, AnEmptySelectionRecordsAnEmptyTransformStep)
{
    for (const TransformFamily& family : Families()) {
        SCOPED_TRACE(family.name);
        Reset();
        scene->Sound("Sound");
        scene->Bind();
        // The selection lives in a global object, not in the scene, so it is cleared by hand.
        AS_GlobalCellIteratorObservable.resetSelection();
        const UndoRoundTrip::Bytes before = Bytes();
        auto command = family.make();
        command->Initialize();
        VS_Matrix m = ToVS(Drag(10, 10, 30, 0, 2, 2, Eigen::Vector2d(0, 0)));
        command->ApplyTransform(context, m, false, false, true, false);
        command->Finalize(context, m, false, false, true);
        // An absolute count, which relies on Reset leaving the undo list empty. The step is
        // recorded though it changes no bytes, so undoing it must succeed and change none either.
        EXPECT_EQ(Undo()->GetUndoCount(), 1u);
        EXPECT_EQ(Undo()->GetUndoLabel().utf8(), "Transform");
        EXPECT_TRUE(Bytes() == before);
        EXPECT_TRUE(Undo()->Undo());
        EXPECT_TRUE(Bytes() == before);
    }
}

TEST_F(TransformSceneTest, ACommandDeletedMidDragKeepsThePreviewAndRecordsNothing)
{
    for (const TransformFamily& family : Families()) {
        SCOPED_TRACE(family.name);
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg", 6, 5); // frame 2 lies outside: a widening is pending
        Select({peg}, 2);
        const UndoRoundTrip::Bytes before = Bytes();
        {
            // The inner scope destroys the command right after a move, without a Finalize.
            auto command = family.make();
            command->Initialize();
            VS_Matrix m = ToVS(Drag(10, 0, 0, 0, 1, 1, Eigen::Vector2d(0, 0)));
            command->ApplyTransform(context, m, false, false, true, false);
        }
        EXPECT_EQ(Undo()->GetUndoCount(), 0u);
        EXPECT_FALSE(Bytes() == before) << "the previewed state stays";
    }
}

TEST(InteractiveCommandColour, DefaultColourByPass)
{
    struct Case {
        const char* name;
        CGraphicOps::PickMode mode;
        bool pickingTransform;
        bool expectColour;
        bool expectPick;
    };
    // Black is the default outside picking. In a picking pass the open object's colour is used,
    // and without a picking transform there is none to give, so the canvas colour is left alone.
    const Case cases[] = {{"normal pass", CGraphicOps::NoPicking, false, true, false},
                          {"normal pass with a picking transform", CGraphicOps::NoPicking, true, true, false},
                          {"picking pass", CGraphicOps::PickSceneObjects, true, true, true},
                          {"picking pass without transform", CGraphicOps::PickSceneObjects, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphicOps ops;
        GR_PickingColorTransform picking;
        GR_PickingColorTransform::Context open{};
        VS_RGBA pick;
        GR_GraphicOpsColorTransform* previous = nullptr;
        if (c.pickingTransform) {
            previous = ops.SetColorTransform(&picking);
            picking.BeginPickableObj(new GR_PickableObj);
            open = picking.BeginPickableObj(new GR_PickableObj);
            pick = picking.GetCurrentColor();
        }
        ops.m_pickMode = c.mode;
        // The marker is laid down first and differs from opaque black in each channel, so a
        // command that adds no colour is told from one that adds black.
        const VS_RGBA marker(10, 200, 30, 77);
        for (int family = 0; family < 2; ++family) {
            TraceCanvas canvas;
            canvas.AddColor(marker);
            if (family == 0) {
                DC_InteractiveDynamicTransformCommand command;
                command.SetDefaultColor(&canvas, ops);
            } else {
                DC_InteractiveCommand command(nullptr);
                command.SetDefaultColor(&canvas, ops);
            }
            const VS_RGBA got = canvas.GetCurrentColor();
            if (!c.expectColour)
                EXPECT_EQ(got, marker) << "no colour added";
            else if (c.expectPick)
                EXPECT_EQ(got, pick) << "the open pickable object's colour";
            else
                EXPECT_EQ(got, VS_RGBA(0, 0, 0, 255)) << "opaque black";
        }
        // picking is declared after ops and so is destroyed first; putting the previous transform
        // back keeps ops from holding a pointer to a dead object.
        if (c.pickingTransform) {
            picking.EndPickableObj(open);
            ops.SetColorTransform(previous);
            picking.ClearPickingObjCol();
        }
    }
}

TEST_F(TransformSceneTest, TheLevelCommandBaseKeepsTheParentMatrixAndTheDragFlag)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(0, 0, 0)}});
    peg->SetOffsetEW(10);
    peg->SetOffsetNS(20);
    // Rotation and skew of 0 and scales of 1 leave the two offsets as the peg's only effect on its
    // child.
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}});
    SetKeys(peg->GetPegSkewingAngle(), {{0, 0.0}});
    SetKeys(peg->GetPegScaleEW(), {{0, 1.0}});
    SetKeys(peg->GetPegScaleNS(), {{0, 1.0}});
    SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}});
    AS_VectorGraphicLevelObj* element = scene->Drawing("Element", 0, 0, 0, CM_Rgba(0, 0, 0, 255));
    scene->Bind();
    Parent(element, peg);
    Select({element}, 0);
    // Select must come first: the command is handed no level, yet its parent matrix is ready at
    // once.
    DC_InteractiveCommand command(nullptr);
    EXPECT_TRUE(command.IsMatrixReady());
    // Entries 12 and 13 hold the x and y shift. A pure shift by (10, 20) has the inverse (-10,
    // -20), which the next checks read.
    EXPECT_FLOAT_EQ(command.GetParentMatrix()[12], 10);
    EXPECT_FLOAT_EQ(command.GetParentMatrix()[13], 20);
    EXPECT_FLOAT_EQ(command.GetInverseParentMatrix()[12], -10);
    EXPECT_FLOAT_EQ(command.GetInverseParentMatrix()[13], -20);
    EXPECT_EQ(command.Execute(), nullptr);
    EXPECT_FALSE(command.IsActive());
    command.Initialize(Project(), element);
    EXPECT_TRUE(command.IsActive());
    command.Finalize(context);
    EXPECT_FALSE(command.IsActive());
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
}
