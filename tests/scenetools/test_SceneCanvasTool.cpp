// The scene tool base: the line constraints of Shift-drags, and the default
// selection slots every tool keeps unless it overrides them.
#include "SceneCommandTestSupport.h"
#include "SceneToolTestSupport.h"

#include "canvas/VS_RenderContext.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The least tool: only what every tool must give.
class BareTool : public SP_CanvasTool {
public:
    // Empty or false bodies, so whatever a test below observes through a BareTool is the behaviour
    // of SP_CanvasTool itself.
    void OnLButtonDown(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&, float) override {}
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override {}
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override { return false; }
    bool InInteractiveMode() override { return false; }
    void ResetTool(SP_ToolContext&) override {}
};

// Angle in the xy plane, in degrees from -180 to 180; z plays no part. The casts make the
// subtraction run in double, so that no further float rounding is added to the coordinates' own.
double DegreesOf(const VS_Vector& from, const VS_Vector& to)
{
    return std::atan2(double(to.y) - from.y, double(to.x) - from.x) * 180.0 / kPi;
}

// The drag end at the angle from `from` (z elsewhere). Float coordinates
// cannot hold every angle: y is nudged up until the drag's angle is not
// below the one asked for (angles within ±90 degrees).
VS_Vector AtDegrees(const VS_Vector& from, double degrees, double length)
{
    const double r = degrees * kPi / 180.0;
    // The z lies 50 above that of `from`, so a constraint that passed the drag end's z through
    // would fail the z checks of the tables.
    VS_Vector to(static_cast<float>(from.x + std::cos(r) * length), static_cast<float>(from.y + std::sin(r) * length),
                 from.z + 50.0f);
    // Raising y raises the angle only while the drag points to the right, hence the strict bounds:
    // from 90 degrees on it would not, and the loop might never end. The nudge matters for ties: a
    // request for 7.5 stored as 7.4999999 would belong to 0, not to the 15 its row expects.
    if (degrees > -90.0 && degrees < 90.0)
        while (DegreesOf(from, to) < degrees)
            to.y = std::nextafter(to.y, 1e30f);
    return to;
}

TEST(SceneCanvasTool, FifteenDegreeConstraintTable)
{
    BareTool tool;
    const VS_Vector from(10, -4, 7);
    struct Row {
        double drag;    // degrees
        double snapped; // degrees
    };
    // The nearest multiple of 15, with a tie going to the higher angle: 7.5 lies midway between 0
    // and 15 and gives 15, while -7.5 lies midway between -15 and 0 and gives 0. The rows 7.4 and
    // -7.6 sit just below a midpoint.
    const std::vector<Row> rows = {
        {7.4, 0},     {7.5, 15},     {-7.5, 0},     {-7.6, -15},   {0, 0},    {22.4, 15}, {22.6, 30},
        {44.9, 45},   {90, 90},      {97.4, 90},    {-90, -90},    {172.6, 180}, {-172.6, -180},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drag);
        const VS_Vector to = AtDegrees(from, row.drag, 40.0);
        const VS_Vector got = tool.ConstraintLineAt15degrees(from, to);
        // A result at -180 where 180 is expected differs by -360, which the remainder folds to 0;
        // a plain difference would fail.
        const double angle = DegreesOf(from, got);
        // ±180 are the same direction.
        const double diff = std::remainder(angle - row.snapped, 360.0);
        EXPECT_NEAR(diff, 0.0, 1e-3);
        // Length and the z of `from` kept.
        EXPECT_NEAR(std::hypot(got.x - from.x, got.y - from.y), 40.0, 1e-3);
        EXPECT_EQ(got.z, from.z);
    }
}

TEST(SceneCanvasTool, AxesConstraintTable)
{
    BareTool tool;
    const VS_Vector from(0, 0, 3);
    const VS_Vector x(1, 0, 0), y(0, 1, 0);
    // A slanted pair as well: 30 degrees and 120 degrees.
    const VS_Vector a30(static_cast<float>(std::cos(kPi / 6)), static_cast<float>(std::sin(kPi / 6)), 0);
    const VS_Vector a120(static_cast<float>(std::cos(2 * kPi / 3)), static_cast<float>(std::sin(2 * kPi / 3)), 0);
    struct Row {
        const char* name;
        VS_Vector first, second;
        double drag, expected;
    };
    // Two axes offer four directions, and the one nearest to the drag is expected. For the slanted
    // pair a drag at 40 is 10 away from 30 and 80 from 120, so 30; a drag at -70 is 10 away from
    // -60, the opposite of 120. Ties go to the second axis: at 135 both 90 and 180 are 45 away,
    // and 90 is expected.
    const std::vector<Row> rows = {
        {"near the first axis", x, y, 10, 0},
        {"near the first axis' opposite", x, y, 170, 180},
        {"near the second axis", x, y, 80, 90},
        {"near the second axis' opposite", x, y, -100, -90},
        {"45 degrees between them: the second axis", x, y, 45, 90},
        {"135 degrees: a tie, the second pair", x, y, 135, 90},
        {"-45 degrees: the second pair, its negative direction", x, y, -45, -90},
        {"slanted pair, near the first", a30, a120, 40, 30},
        {"slanted pair, near the second's opposite", a30, a120, -70, -60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VS_Vector got = tool.ConstraintLineOnAxes(row.first, row.second, from, AtDegrees(from, row.drag, 25));
        EXPECT_NEAR(std::remainder(DegreesOf(from, got) - row.expected, 360.0), 0.0, 1e-3);
        EXPECT_NEAR(std::hypot(got.x - from.x, got.y - from.y), 25.0, 1e-3);
        EXPECT_EQ(got.z, from.z);
    }
}

TEST(SceneCanvasTool, SingleAxisConstraintTable)
{
    BareTool tool;
    const VS_Vector from(5, 5, -2);
    // The result must be as long as the drag, 12, not as the axis, 2, so the axis counts for its
    // direction alone.
    const VS_Vector axis(0, 2, 0); // any length
    struct Row {
        double drag, expected;
    };
    // The axis points to 90 degrees, so the result is either 90 or -90: a drag at 30 is 60 from
    // the one and 120 from the other. The drags at 0 and 180 are exact ties, because the tiny
    // error in the sine of pi is lost once the sum with 5 is stored as a float, leaving y equal to
    // that of `from`.
    const std::vector<Row> rows = {
        {90, 90},   {30, 90},  {-30, -90}, {-90, -90},
        // Exactly perpendicular: a tie, so the opposite of the axis.
        {0, -90},   {180, -90},
        // 89.6 against 90.4 in whole degrees: 89 < 90.
        {0.4, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drag);
        const VS_Vector got = tool.ConstraintLineOnAxis(axis, from, AtDegrees(from, row.drag, 12));
        EXPECT_NEAR(std::remainder(DegreesOf(from, got) - row.expected, 360.0), 0.0, 1e-3);
        EXPECT_NEAR(std::hypot(got.x - from.x, got.y - from.y), 12.0, 1e-3);
        EXPECT_EQ(got.z, from.z);
    }
}

TEST(SceneCanvasTool, DefaultsOfTheBase)
{
    BareTool tool;
    SP_ToolContext context;
    EXPECT_EQ(context.m_viewType, 1);
    EXPECT_EQ(context.m_project, nullptr);
    EXPECT_EQ(tool.GetSettingsMgr(), nullptr);
    EXPECT_EQ(tool.GetCurrentCameraDepth(), 0.0f);
    EXPECT_EQ(tool.GetInteractiveCursor(context, UT_Point(3, 4)), RM_CursorManagerInterface::kArrow);
    EXPECT_EQ(tool.GetCursor(context, nullptr), RM_CursorManagerInterface::kArrow);
    EXPECT_FALSE(tool.OnKeyUp(context, PL_Keyboard::Key(Qt::Key_Space)));
    EXPECT_FALSE(tool.GetDrawMotionPoints());
    EXPECT_FALSE(tool.CanPerformPastePoint());
    for (int cursor : {tool.GetHandleHoverCursor(2), tool.GetCameraHoverCursor(), tool.GetPegHoverCursor(true),
                       tool.GetDrawingHoverCursor(nullptr), tool.GetLinkHoverCursor(), tool.GetFramePointHoverCursor(4),
                       tool.GetSplinePointHoverCursor(1), tool.GetEffectHoverCursor()})
        EXPECT_EQ(cursor, RM_CursorManagerInterface::kArrow);

    SP_SplinePointPasteSpec spec;
    // Raised first, so that an empty spec afterwards shows GetPasteSpecs clearing the flags
    // instead of leaving the caller's values.
    spec.m_positionX = spec.m_bias = spec.m_scaleNS = spec.m_pivot = true;
    tool.GetPasteSpecs(spec);
    EXPECT_FALSE(spec.Any());
    SP_SplinePointClipboardInfo info;
    // A refused paste, in contrast, must leave the caller's spec as it was: the flag raised here
    // is still up afterwards.
    spec.m_rotation = true;
    EXPECT_FALSE(tool.PerformPastePoint(context, info, true, spec));
    EXPECT_TRUE(spec.m_rotation);
}

class SceneCanvasToolSelection : public SceneCommandTest {
protected:
    void SetUp() override
    {
        SceneCommandTest::SetUp();
        AS_GlobalCellIteratorObservable.AddObserver(&notes);
        tool.SetSettingsMgr(settings.get());
    }
    void TearDown() override
    {
        // The observable is global and outlives the fixture, which owns `notes`; left registered,
        // the next test's notifications would reach a destroyed object.
        AS_GlobalCellIteratorObservable.RemoveObserver(&notes);
        SceneCommandTest::TearDown();
    }
    // Null for an empty selection and also for several levels, so comparing with a level proves
    // that exactly one is selected.
    AS_DopeSheetLevelObj* Selected() const
    {
        const AS_LevelsSelection& selection = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
        if (selection.GetNumberOfLevels() != 1)
            return nullptr;
        return AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    }

    class Notes : public AS_CellIteratorObserverInterface {
    public:
        void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
        {
            EXPECT_EQ(data.m_state, AS_CellIteratorObserverData::SelectionChanged);
            EXPECT_EQ(data.m_value, -1);
            ++count;
        }
        int count = 0;
    } notes;
    BareTool tool;
};

TEST_F(SceneCanvasToolSelection, PointsOfAPathSelectThePegItself)
{
    tool.SetSelectedSplinePoint(peg, 2);
    EXPECT_EQ(Selected(), peg);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), AS_CellIterator::kPegLevel);
    // One notification for one call. The SetEmptySelection made directly on the observable next
    // adds none, which is why the count after the frame point is 2 and not 3.
    EXPECT_EQ(notes.count, 1);
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    tool.SetSelectedFramePoint(peg, 7);
    EXPECT_EQ(Selected(), peg);
    EXPECT_EQ(notes.count, 2);
    // The kinds the base leaves alone.
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    tool.SetSelectedCamera(camera);
    tool.SetSelectedEffectLevel(colour);
    tool.SetSelectedHandle(1);
    tool.SetSelectedGhostSpline(peg, element);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    EXPECT_EQ(notes.count, 2);
}

TEST_F(SceneCanvasToolSelection, AnElementIsSelectedOrInPegOnlyModeItsPeg)
{
    tool.SetSelectedBaseLevelElement(element);
    EXPECT_EQ(Selected(), element);
    EXPECT_EQ(notes.count, 1);

    // Peg-only mode, no peg above the element: nothing selected, still notified.
    settings->SetPegOnlyMode(true);
    // The element is still selected from the step above, so an empty result means that the old
    // selection was dropped, not left in place.
    tool.SetSelectedBaseLevelElement(element);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    EXPECT_EQ(notes.count, 2);

    // Under the peg: the peg.
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    ASSERT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(element->GetLevelId()),
                                    order->GetIdxFromLevelId(peg->GetLevelId())));
    tool.SetSelectedBaseLevelElement(element);
    EXPECT_EQ(Selected(), peg);
    EXPECT_EQ(notes.count, 3);

    // Without settings the element itself.
    tool.SetSettingsMgr(nullptr);
    // Peg-only mode is still on in `settings` and the element still hangs under the peg; what
    // changed is that the tool can no longer see the mode.
    tool.SetSelectedBaseLevelElement(element);
    EXPECT_EQ(Selected(), element);
}

TEST_F(SceneCanvasToolSelection, EmptyingTheSelectionNotifiesEveryone)
{
    AS_GlobalCellIteratorObservable.SetSelection(peg);
    tool.SetEmptySelection();
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    EXPECT_EQ(notes.count, 1);
}

} // namespace

namespace {

// World (0, 0) at the centre of a w x h device, one pixel per unit, y up.
void CentredCamera(CGraphicOps& ops, unsigned w, unsigned h)
{
    ops.SetWindowCoord(0, 0, int(w), int(h));
    VS_Matrix p = VS_Matrix::CreateIdentity();
    // The steps act in the order written. For w 120 and h 80, x = -40 becomes 20, then 0.333, then
    // -0.667, which is column 20; y = 20 becomes 60, then -1.5, then -0.5, which is row 60 counted
    // from the top.
    p.Translate(float(w) / 2, float(h) / 2, 0);
    p.Scale(2.0f / float(w), -2.0f / float(h), 1);
    p.Translate(-1, 1, 0);
    ops.SetProjectionMatrix(p);
    ops.SetViewMatrix(VS_Matrix::CreateIdentity());
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
}

bool Bluish(const VS_RGBA& c)
{
    return c.blue > 200 && c.red < 160 && c.green < 200 && c.blue > c.red + 60;
}

bool White(const VS_RGBA& c)
{
    return c.red > 245 && c.green > 245 && c.blue > 245;
}

} // namespace

TEST(SceneCanvasTool, TheTranslationLineHasADotAtEachEnd)
{
    constexpr unsigned W = 120, H = 80;
    VS_CanvasCG canvas(W, H, false);
    canvas.Create(W, H, 32);
    canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    CGraphicOps ops;
    CentredCamera(ops, W, H);
    ASSERT_NE(VS_RendPart::Of(ops), nullptr);
    VS_RendPart::Of(ops)->SetVisualCanvas(&canvas);
    ASSERT_TRUE(canvas.BeginDraw(true, true, false));
    BareTool tool;
    VS_Vector from(-40, 0, 0), to(40, 20, 0);
    tool.DrawTranslationLine(ops, from, to);
    canvas.EndDraw(false);
    VS_RendPart::Of(ops)->SetVisualCanvas(nullptr);

    // Device (y down): from at (20, 40), to at (100, 60). The line between
    // the dots in the line colour: the strongest pixel of its column.
    VS_RGBA strongest(255, 255, 255, 255);
    // At column 60, midway between 20 and 100, the line crosses row 50, and the scan reaches six
    // rows to each side. The least red pixel is the one the line covers most. If nothing was
    // drawn, `strongest` stays white and the check fails.
    for (unsigned y = 44; y <= 56; ++y)
        if (canvas.GetPixel(60, y).red < strongest.red)
            strongest = canvas.GetPixel(60, y);
    EXPECT_TRUE(Bluish(strongest)) << int(strongest.red) << " " << int(strongest.green) << " " << int(strongest.blue);
    // Each dot: white inside, the line colour on its rim (6 pixels across).
    for (const auto& [x, y] : {std::pair<unsigned, unsigned>{20, 40}, {100, 60}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_TRUE(White(canvas.GetPixel(x, y)));
        int rim = 0;
        // The 9 by 9 window is wider than the dot, so pixels of the line leaving it count too;
        // hence a lower bound and no exact number.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                rim += Bluish(canvas.GetPixel(unsigned(int(x) + dx), unsigned(int(y) + dy)));
        EXPECT_GE(rim, 8);
        // Nothing beyond the dot away from the line.
        EXPECT_TRUE(White(canvas.GetPixel(x, y + 8)));
    }
    EXPECT_TRUE(White(canvas.GetPixel(60, 20)));
}
