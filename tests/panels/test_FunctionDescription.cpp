// The function-curve editor's function description: which function, adapter, holder,
// notification, labels, curve types, mode and title each kind gets from each
// kind of element, and the conversion of stored values to the user's unit.
#include "PanelsTestSupport.h"

#include "core/geometry/UT_Measure.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/CFunctionAdapter.h"
#include "panels/curves/FunctionDescription.h"
#include "panels/curves/CRuler.h"
#include "panels/curves/CViewArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>

namespace {

using Notif = AS_DopeSheetUpdateData;

// One value per Init call of the editor, except that VScale and HScale share InitForScaling and
// differ in its argument. Tables can then hold the operation as data.
enum class Op { Empty, VScale, HScale, Rotation, Skewing, Velocity, FOV, Motion, Pivot };

// Turns a table's Op into the editor call; for scaling, true asks for horizontal and false for
// vertical. An Op without a case here would leave the editor as it was, so a new value needs its
// own case.
void RunOp(CFunctionSpecEditor& e, Op op)
{
    switch (op) {
    case Op::Empty: e.InitForEmpty(); break;
    case Op::VScale: e.InitForScaling(false); break;
    case Op::HScale: e.InitForScaling(true); break;
    case Op::Rotation: e.InitForRotation(); break;
    case Op::Skewing: e.InitForSkewing(); break;
    case Op::Velocity: e.InitForVelocity(); break;
    case Op::FOV: e.InitForFOV(); break;
    case Op::Motion: e.InitForMotion(); break;
    case Op::Pivot: e.InitForPivotPath(); break;
    }
}

// Records the title the editor shows.
class TitledEditor : public CFunctionSpecEditor {
public:
    // The last title handed to ApplyWindowTitle, empty until an Init operation sends one.
    // Comparing it with m_title in the spec shows that the title was passed on as well as stored.
    UT_String shown;

protected:
    // Only records the text and does not call the base class.
    void ApplyWindowTitle(const UT_String& title) override { shown = title; }
};

// Gives a std::string, so that gtest compares contents with the literals and prints them on
// failure.
std::string S(const UT_String& s) { return s.ToQString().toStdString(); }

// The caller owns the peg. Each function set here has keys at 0 and 20, so a backup that lost its
// keys shows up in the point count. The velocity function gets no keys here.
AS_PegLevelObj* MakePeg()
{
    AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), DopeSheetLevelId(1), 30);
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {20, 90.0}});
    SetKeys(peg->GetPegScaleNS(), {{0, 1.0}, {20, 3.0}});
    SetKeys(peg->GetPegScaleEW(), {{0, 1.0}, {20, 2.0}});
    SetKeys(peg->GetPegSkewingAngle(), {{0, 0.0}, {20, 10.0}});
    SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {20, C3DPoint(300, 150, 0)}});
    // Both pivot keys lie on the same point: the path has two keys but no movement.
    SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(1, 1, 0)}, {20, C3DPoint(1, 1, 0)}});
    return peg;
}

// The caller owns the camera. The field of view gets its keys whatever constantFOV says, so when a
// constant camera yields no function, the flag is the cause and not an empty curve.
AS_CameraLevelObj* MakeCamera(bool constantFOV)
{
    AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), DopeSheetLevelId(2), 30, 640, 480);
    camera->SetConstantFOV(constantFOV);
    SetKeys(camera->GetFOVFunction(), {{0, 30.0}, {20, 60.0}});
    return camera;
}

// An element to build and what to expect of it: pegBehaviour stands for the scale, rotation,
// skewing, velocity, motion and pivot functions, camera for the field of view alone. With both
// false, every operation must end in None.
struct LevelCase {
    const char* name;
    std::function<AS_DopeSheetLevelObj*()> make;
    bool pegBehaviour;
    bool camera;
};

} // namespace

// Every Init operation on every kind of element (and on none): the kind built,
// or None where the element cannot have that function.
TEST(FunctionSpec, KindsOverEveryLevelKind)
{
    // The last row makes a null pointer, which sends an editor without an element through the same
    // loop as the others.
    const LevelCase levels[] = {
        {"peg", [] { return MakePeg(); }, true, false},
        {"vector", [] { return AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), DopeSheetLevelId(3)); }, true, false},
        {"bitmap", [] { return AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), DopeSheetLevelId(4)); }, true, false},
        {"media", [] { return AS_MediaLinkLevelObj::BuildLevel(UT_String("Clip"), DopeSheetLevelId(5)); }, true, false},
        {"camera", [] { return MakeCamera(false); }, false, true},
        {"sound", [] { return AS_SoundLevel::BuildLevel(UT_String("Voice"), DopeSheetLevelId(6)); }, false, false},
        {"effect", [] { return AS_EffectLevel::BuildLevel(UT_String("Blur"), DopeSheetLevelId(7), nullptr); }, false, false},
        {"group", [] { return AS_ParamGroupLevel::BuildLevel(UT_String("Group"), DopeSheetLevelId(8)); }, false, false},
        {"page", [] { return AS_PageLevelObj::BuildLevel(UT_String("Page"), DopeSheetLevelId(9)); }, false, false},
        {"none", []() -> AS_DopeSheetLevelObj* { return nullptr; }, false, false},
    };
    // Each operation with the kind it builds where the element allows it. Vertical scale is the
    // north-south function, horizontal the east-west one.
    const std::pair<Op, enSPFunctionType> ops[] = {
        {Op::Empty, kSPFunctionNone}, {Op::VScale, kSPScaleNS},       {Op::HScale, kSPScaleEW},
        {Op::Rotation, kSPRotationAngle}, {Op::Skewing, kSPSkewingAngle}, {Op::Velocity, kSPVelocity},
        {Op::FOV, kSPFieldOfView},   {Op::Motion, kSPMotionPath},     {Op::Pivot, kSPPivotPoint},
    };
    for (const LevelCase& lc : levels) {
        // One element serves all nine operations. It is declared outside the inner loop, so it
        // outlives each editor that points to it.
        std::unique_ptr<AS_DopeSheetLevelObj> level(lc.make());
        for (auto [op, kind] : ops) {
            SCOPED_TRACE(std::string(lc.name) + " " + SPFunctionKindName(kind));
            // A new editor for each operation is essential: an element that lacks a function
            // leaves the earlier description in place, so a reused editor would show the previous
            // kind instead of None.
            TitledEditor e;
            e.SetLevel(level.get());
            RunOp(e, op);
            // A camera asked for FOV takes lc.camera and is offered it; asked for rotation it
            // takes lc.pegBehaviour, false, and None is expected. A peg asked for FOV gives None
            // in the same way. Empty counts as offered, but its kind is None anyway.
            const bool offered = op == Op::Empty || (kind == kSPFieldOfView ? lc.camera : lc.pegBehaviour);
            const enSPFunctionType expected = offered ? kind : kSPFunctionNone;
            EXPECT_EQ(e.GetSpec().m_kind, expected);
            EXPECT_EQ(e.GetAdapter() != nullptr, expected != kSPFunctionNone);
            // With no function the spec names no element either, even though SetLevel was given
            // one.
            EXPECT_EQ(e.GetSpec().m_level, expected == kSPFunctionNone ? nullptr : level.get());
            if (expected == kSPFunctionNone) {
                EXPECT_EQ(S(e.GetSpec().m_title), "Function Editor");
                EXPECT_TRUE(e.GetSpec().m_verticalLabel.empty());
            }
        }
    }
}

// The description of each kind built from a peg (and FOV from a camera).
TEST(FunctionSpec, TableOfKinds)
{
    std::unique_ptr<AS_PegLevelObj> peg(MakePeg());
    // Three different offsets, so that a mix-up of axes would show. All three are exact as floats,
    // which lets the checks below compare with plain equality.
    peg->SetOffsetEW(12.0);
    peg->SetOffsetNS(-4.0);
    peg->SetOffsetFB(7.5);
    // The camera must not have a constant field of view, or the FOV row would get no function.
    std::unique_ptr<AS_CameraLevelObj> camera(MakeCamera(false));

    // Exactly one of holder and pathHolder is set in a row, and the null one decides which half of
    // the checks below runs. The type_info is held by reference because it cannot be copied.
    struct Row {
        Op op;
        AS_DopeSheetLevelObj* level;
        enSPFunctionType kind;
        CFunctionBox* holder;       // 2D kinds
        C3DFunctionBox* pathHolder; // 1D kinds
        const std::type_info& adapter;
        int notification;
        const char* vertical;
        CCurveTypeFlags flags;
        bool oneD;
        bool lockHidden;
        const char* title;
    };
    // fixed is also what the editor must return to once emptied, so the scale and path rows check
    // that their own flags do not linger.
    const CCurveTypeFlags fixed{false, false, true, false}, scale{true, false, true, true}, none{false, false, false, false};
    // Velocity and FOV have notifications of their own; the other kinds share PegChanged. Of the
    // two path kinds only the motion path keeps the lock button. "Degrees" and "Fields" depend on
    // the unit preferences, which this test does not set.
    const Row rows[] = {
        {Op::VScale, peg.get(), kSPScaleNS, peg->GetPegScaleNSBox(), nullptr, typeid(CScaleFunctionAdapter),
         Notif::PegChanged, " S", scale, false, true, "Function Editor - Vertical Scale (Peg)"},
        {Op::HScale, peg.get(), kSPScaleEW, peg->GetPegScaleEWBox(), nullptr, typeid(CScaleFunctionAdapter),
         Notif::PegChanged, " S", scale, false, true, "Function Editor - Horizontal Scale (Peg)"},
        {Op::Rotation, peg.get(), kSPRotationAngle, peg->GetPegRotationAngleBox(), nullptr,
         typeid(CRotationFunctionAdapter), Notif::PegChanged, "Degrees", fixed, false, true,
         "Function Editor - Rotation (Peg)"},
        {Op::Skewing, peg.get(), kSPSkewingAngle, peg->GetPegSkewingAngleBox(), nullptr,
         typeid(CShearingFunctionAdapter), Notif::PegChanged, "Degrees", fixed, false, true,
         "Function Editor - Skewing (Peg)"},
        {Op::Velocity, peg.get(), kSPVelocity, peg->GetPegVelocityBox(), nullptr, typeid(CVelocityFunctionAdapter),
         Notif::SplinePointChanged, "%", fixed, false, true, "Function Editor - Velocity (Peg)"},
        {Op::FOV, camera.get(), kSPFieldOfView, camera->GetFOVFunctionBox(), nullptr, typeid(CFOVFunctionAdapter),
         Notif::CameraFOVChanged, "Degrees", fixed, false, true, "Function Editor - FOV (Cam)"},
        {Op::Motion, peg.get(), kSPMotionPath, nullptr, peg->GetPegMotionPathBox(), typeid(C3DFunctionAdapter),
         Notif::PegChanged, "Fields", none, true, false, "1D Editor - Motion Path (Peg)"},
        {Op::Pivot, peg.get(), kSPPivotPoint, nullptr, peg->GetPegPivotPointBox(), typeid(C3DFunctionAdapter),
         Notif::PegChanged, "Fields", none, true, true, "1D Editor - Pivot Point (Peg)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(SPFunctionKindName(r.kind));
        TitledEditor e;
        // SetLevel comes first because the Init operation builds the description from the element
        // set at that moment.
        e.SetLevel(r.level);
        RunOp(e, r.op);
        const CFunctionSpec& spec = e.GetSpec();
        EXPECT_EQ(spec.m_kind, r.kind);
        EXPECT_EQ(spec.m_level, r.level);
        // Must stop the test on null, since the typeid below dereferences the pointer.
        ASSERT_NE(spec.m_function, nullptr);
        // Compares the exact dynamic type, so a base or derived adapter fails here where a
        // dynamic_cast would accept a derived one.
        EXPECT_EQ(typeid(*spec.m_function), r.adapter);
        if (r.holder) {
            auto* adapter = dynamic_cast<CFunctionAdapter*>(spec.m_function);
            ASSERT_NE(adapter, nullptr);
            // The adapter has to refer to the element's own box, not to a copy of it.
            EXPECT_EQ(adapter->GetBox(), r.holder);
            // The backup is a copy of the live function with its keys.
            ASSERT_NE(e.GetBackupFunction(), nullptr);
            // A different address means that edits to the live function leave the backup alone.
            // Only the number of points is compared, not their values.
            EXPECT_NE(e.GetBackupFunction(), r.holder->Get());
            EXPECT_EQ(e.GetBackupFunction()->GetPointCount(), r.holder->Get()->GetPointCount());
            EXPECT_EQ(e.GetBackupPath(), nullptr);
            // The peg has an east-west offset of 12, yet the offset must stay zero for a function
            // that is not a path.
            EXPECT_EQ(spec.m_pathOffset.x, 0.0f);
        } else {
            auto* adapter = dynamic_cast<C3DFunctionAdapter*>(spec.m_function);
            ASSERT_NE(adapter, nullptr);
            // The adapter works on the live path and starts on the x axis.
            EXPECT_EQ(adapter->Path(), r.pathHolder->Get());
            EXPECT_EQ(adapter->GetAxis(), C3DFunctionAdapter::kX);
            ASSERT_NE(e.GetBackupPath(), nullptr);
            EXPECT_NE(e.GetBackupPath(), r.pathHolder->Get());
            EXPECT_EQ(e.GetBackupPath()->GetPointList().size(), r.pathHolder->Get()->GetPointList().size());
            EXPECT_EQ(e.GetBackupFunction(), nullptr);
            // East-west goes to x, north-south to y and forward-back to z.
            EXPECT_EQ(spec.m_pathOffset.x, 12.0f);
            EXPECT_EQ(spec.m_pathOffset.y, -4.0f);
            EXPECT_EQ(spec.m_pathOffset.z, 7.5f);
        }
        EXPECT_EQ(spec.m_updateData.m_category, Notif::ScenePlanningCategory);
        EXPECT_EQ(int(spec.m_updateData.m_kind), r.notification);
        EXPECT_EQ(spec.m_updateData.m_level, r.level);
        EXPECT_EQ(S(spec.m_horizontalLabel), "Frames");
        EXPECT_EQ(S(spec.m_verticalLabel), r.vertical);
        EXPECT_EQ(e.GetCurveTypeFlags(), r.flags);
        EXPECT_EQ(e.Is1DEditor(), r.oneD);
        EXPECT_EQ(e.IsLockButtonHidden(), r.lockHidden);
        EXPECT_EQ(S(spec.m_title), r.title);
        EXPECT_EQ(S(e.shown), r.title);

        // Back to nothing: adapter and backups go, the notification kind stays.
        e.InitForEmpty();
        EXPECT_EQ(e.GetSpec().m_kind, kSPFunctionNone);
        EXPECT_EQ(e.GetAdapter(), nullptr);
        EXPECT_EQ(e.GetBackupFunction(), nullptr);
        EXPECT_EQ(e.GetBackupPath(), nullptr);
        EXPECT_EQ(int(e.GetSpec().m_updateData.m_kind), r.notification);
        // After a scale row this means the first and last flags were cleared; after a path row,
        // that the third was set again.
        EXPECT_EQ(e.GetCurveTypeFlags(), fixed);
        EXPECT_FALSE(e.Is1DEditor());
        EXPECT_FALSE(e.IsLockButtonHidden());
        EXPECT_EQ(S(e.shown), "Function Editor");
    }
}

TEST(FunctionSpec, ProportionalScalingAskedForVerticalGivesHorizontal)
{
    std::unique_ptr<AS_PegLevelObj> peg(MakePeg());
    // Set before InitForScaling, which chooses the function by this flag.
    peg->SetProportionalScaling(true);
    CFunctionSpecEditor e;
    e.SetLevel(peg.get());
    e.InitForScaling(false);
    EXPECT_EQ(e.GetSpec().m_kind, kSPScaleEW);
    auto* adapter = dynamic_cast<CScaleFunctionAdapter*>(e.GetAdapter());
    ASSERT_NE(adapter, nullptr);
    // The box shows that the function itself was exchanged, not just the kind and the title: edits
    // through this adapter reach the east-west scale.
    EXPECT_EQ(adapter->GetBox(), peg->GetPegScaleEWBox());
    EXPECT_EQ(S(e.GetSpec().m_title), "Function Editor - Horizontal Scale (Peg)");
}

TEST(FunctionSpec, ConstantFieldOfViewGivesNone)
{
    std::unique_ptr<AS_CameraLevelObj> camera(MakeCamera(true));
    std::unique_ptr<AS_PegLevelObj> peg(MakePeg());
    CFunctionSpecEditor e;
    // Even after another function was shown.
    e.SetLevel(peg.get());
    // Gives the editor something to lose, so that the None below is a real reset and not the
    // initial state.
    e.InitForRotation();
    ASSERT_EQ(e.GetSpec().m_kind, kSPRotationAngle);
    e.SetLevel(camera.get());
    // A camera with a constant field of view clears the description, unlike an element that has no
    // such function at all, which leaves it untouched.
    e.InitForFOV();
    EXPECT_EQ(e.GetSpec().m_kind, kSPFunctionNone);
    EXPECT_EQ(e.GetAdapter(), nullptr);
    EXPECT_TRUE(e.GetSpec().m_verticalLabel.empty());
    EXPECT_EQ(S(e.GetSpec().m_title), "Function Editor");
}

TEST(FunctionSpec, LevelWithoutTheFunctionKeepsThePreviousDescription)
{
    std::unique_ptr<AS_PegLevelObj> peg(MakePeg());
    std::unique_ptr<AS_SoundLevel> sound(AS_SoundLevel::BuildLevel(UT_String("Voice"), DopeSheetLevelId(6)));
    CFunctionSpecEditor e;
    e.SetLevel(peg.get());
    e.InitForSkewing();
    CFunctionBase* adapter = e.GetAdapter();
    // SetLevel alone does not touch the description; the three refused operations that follow must
    // not either.
    e.SetLevel(sound.get());
    e.InitForRotation();
    e.InitForMotion();
    e.InitForFOV();
    EXPECT_EQ(e.GetSpec().m_kind, kSPSkewingAngle);
    // The same pointer, so the adapter was neither dropped nor built anew.
    EXPECT_EQ(e.GetAdapter(), adapter);
    // Still the peg, although the editor's current element is now the sound.
    EXPECT_EQ(e.GetSpec().m_level, peg.get());
}

TEST(FunctionSpec, UnitNamesFollowThePreferences)
{
    std::unique_ptr<AS_PegLevelObj> peg(MakePeg());
    // Coordinate unit numbers and their labels. 7 matches no unit and falls back to fields.
    const std::pair<int, const char*> coordinates[] = {{0, "CM"}, {1, "Inch"}, {2, "WU"}, {3, "Fields"}, {7, "Fields"}};
    for (auto [unit, name] : coordinates) {
        // The first argument is the angle unit, here 1 for radians, the second the coordinate
        // unit.
        UnitPrefs prefs(1, unit);
        CFunctionSpecEditor e;
        e.SetLevel(peg.get());
        e.InitForMotion();
        EXPECT_EQ(S(e.GetSpec().m_verticalLabel), name) << unit;
        UT_String label;
        e.GetPrefCoordinateString(label);
        EXPECT_EQ(S(label), name);
        // The label now follows the angle unit, so it is the same for every coordinate unit in the
        // table.
        e.InitForRotation();
        EXPECT_EQ(S(e.GetSpec().m_verticalLabel), "Radians");
    }
}

// Stored values shown in the user's unit, through the editor and through the
// graph it tells.
TEST(FunctionSpec, StoredAndDisplayedValues)
{
    // Divided as floats and then widened, about 208.33. A division in doubles differs by some
    // 5e-6, far more than the 1e-9 tolerance used below.
    const double F = static_cast<double>(5000.0f / 24.0f); // world units per east-west field
    std::unique_ptr<AS_PegLevelObj> peg(MakePeg());
    std::unique_ptr<AS_CameraLevelObj> camera(MakeCamera(false));
    QWidget parent;
    CViewArea* graph = CViewArea::CreateWithRuler(&parent);

    struct Row {
        int angleUnit, coordinateUnit;
        Op op;
        double stored, displayed;
    };
    // Functions store degrees and world units. 2 * F, about 416.67, is one inch, so it shows as
    // 2.54, 1 or 2 depending on the unit; the unknown unit 9 counts as fields, so F shows as 1.
    const Row rows[] = {
        {1, 3, Op::Rotation, 180.0, std::numbers::pi},
        {1, 3, Op::Skewing, -90.0, -std::numbers::pi / 2},
        {0, 3, Op::Rotation, 180.0, 180.0},
        {1, 3, Op::VScale, 180.0, 180.0}, // only angles convert
        {1, 3, Op::Velocity, 50.0, 50.0},
        {0, 0, Op::Motion, 2 * F, 2.54},      // one inch of world in centimetres
        {0, 1, Op::Motion, 2 * F, 1.0},       // in inches
        {0, 2, Op::Motion, 2 * F, 2 * F},     // in world units
        {0, 3, Op::Motion, 2 * F, 2.0},       // in east-west fields
        {0, 9, Op::Pivot, F, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        UnitPrefs prefs(r.angleUnit, r.coordinateUnit);
        CFunctionSpecEditor e;
        // The graph is attached before the Init operation, which passes the conversion on to it;
        // the checks below expect the same numbers from both.
        e.SetGraph(graph);
        e.SetLevel(peg.get());
        RunOp(e, r.op);
        EXPECT_NEAR(e.FtoD(r.stored), r.displayed, 1e-9);
        EXPECT_NEAR(e.DtoF(r.displayed), r.stored, 1e-9);
        EXPECT_NEAR(graph->FtoD(r.stored), r.displayed, 1e-9);
        EXPECT_NEAR(graph->DtoF(r.displayed), r.stored, 1e-9);
        // The graph is shared by all rows and outlives e, so the adapter is taken from it while
        // the editor still exists.
        graph->SetAdapter(nullptr);
    }
    {
        // FOV needs the camera, while the rows above all use the peg. No graph is attached here.
        UnitPrefs prefs(1, 3);
        CFunctionSpecEditor e;
        e.SetLevel(camera.get());
        e.InitForFOV();
        EXPECT_NEAR(e.FtoD(90.0), std::numbers::pi / 2, 1e-12);
    }

    // The graph between any two units.
    UT_Coordinate c;
    // value is in the from unit and shown in the to unit. The angle flag tells which set of
    // constants the two shorts belong to.
    struct Unit {
        bool angle;
        short from, to;
        double value, shown;
    };
    // An east-west field is half an inch and a north-south field 0.375 inch, or 0.75 * F in world
    // units. Three east-west fields are thus 1.5 inches, which makes four north-south ones. The
    // forward-back sizes come from UT_Coordinate itself.
    const Unit units[] = {
        {true, UT_Angle::eDegrees, UT_Angle::eRadians, 180.0, std::numbers::pi},
        {true, UT_Angle::eRadians, UT_Angle::eDegrees, std::numbers::pi / 4, 45.0},
        {false, UT_Coordinate::eCentimeters, UT_Coordinate::eInches, 2.54, 1.0},
        {false, UT_Coordinate::eInches, UT_Coordinate::eCentimeters, 1.0, 2.54},
        {false, UT_Coordinate::eInches, UT_Coordinate::eWorldUnits, 1.0, 2 * F},
        {false, UT_Coordinate::eInches, UT_Coordinate::eEastWestFields, 1.0, 2.0},
        {false, UT_Coordinate::eInches, UT_Coordinate::eNorthSouthFields, 0.375, 1.0},
        {false, UT_Coordinate::eWorldUnits, UT_Coordinate::eNorthSouthFields, 0.75 * F, 1.0},
        {false, UT_Coordinate::eInches, UT_Coordinate::eForwardBackFields, c.GetForwardBackFieldInches(), 1.0},
        {false, UT_Coordinate::eWorldUnits, UT_Coordinate::eForwardBackFields, c.GetForwardBackFieldWorld(), 1.0},
        {false, UT_Coordinate::eEastWestFields, UT_Coordinate::eNorthSouthFields, 3.0, 4.0},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(std::to_string(u.from) + " to " + std::to_string(u.to));
        graph->SetConversionParameter(true, u.from, u.to);
        // Set for every row, since angle and coordinate rows follow each other on the same graph.
        graph->SetUseAngleForConversion(u.angle);
        // The tolerance grows with the value above 1: for 2 * F it is about 4.2e-7.
        EXPECT_NEAR(graph->FtoD(u.value), u.shown, 1e-9 * std::max(1.0, std::fabs(u.shown)));
        EXPECT_NEAR(graph->DtoF(u.shown), u.value, 1e-9 * std::max(1.0, std::fabs(u.value)));
    }
    // With conversion off the units must be ignored: inches to centimetres would turn -3.25 into
    // -8.255. Equality is exact, and 1e6 shows that the graph does not apply the limit of
    // ClipValue.
    graph->SetConversionParameter(false, UT_Coordinate::eInches, UT_Coordinate::eCentimeters);
    for (double v : {-3.25, 0.0, 1e6})
        EXPECT_EQ(graph->FtoD(v), v);
}

TEST(FunctionSpec, ClipValueHoldsTheRange)
{
    // Values beyond 100000 in either direction stop at the bound, the bound itself is kept, and
    // -99999.5 comes back without rounding.
    const std::pair<double, double> cases[] = {
        {250000.0, 100000.0}, {-250000.0, -100000.0}, {100000.0, 100000.0}, {-99999.5, -99999.5}, {0.0, 0.0}};
    for (auto [in, out] : cases) {
        // ClipValue changes its argument in place, so it gets a copy.
        double v = in;
        CFunctionSpecEditor::ClipValue(v);
        EXPECT_EQ(v, out) << in;
    }
}

TEST(FunctionSpec, NamesOfKindsAndCurveTypes)
{
    // Indexed by the enum value, so the order must match enSPFunctionType. The loop runs to
    // kSPFunctionKindCount: a new kind needs a name here, or the loop reads past the array.
    const char* kinds[] = {"None", "V-Scale", "H-Scale", "Rotation", "Skewing", "Velocity-based", "FOV",
                           "Motion path", "Pivot path"};
    for (int k = 0; k < kSPFunctionKindCount; ++k)
        EXPECT_STREQ(SPFunctionKindName(static_cast<enSPFunctionType>(k)), kinds[k]);
    // The absent curve type is named "Interpolation", whereas the absent function kind is "None".
    EXPECT_STREQ(SPCurveTypeName(kSPCurveNone), "Interpolation");
    EXPECT_STREQ(SPCurveTypeName(kSPCurveSpline), "Spline");
    EXPECT_STREQ(SPCurveTypeName(kSPCurveVelocityBased), "Velocity-based");
}
