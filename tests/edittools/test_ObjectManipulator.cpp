// The handle frame of the selection tools: the handle box, the hit test as
// a table of pointer positions around a frame, every drag checked against
// affine maps worked out here from the view's scale and rotation (move with
// clamping and snapping, scaling per handle with Alt, Shift and mirroring,
// rotation with Alt and the 15-degree constraint, pivot drags), the pivot
// kept through a rotation, the undo labels, and what the frame draws.
#include "edittools/manipulators/DT_SelectableObjectManipulator.h"
#include "views/RecordingRasterCanvas.h"

#include "canvas/VS_Canvas.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 512;
constexpr int kH = 256;

using M = DT_SelectableObjectManipulator;

// A render context whose model point (x, y) shows at device pixel
// (w/2, h/2) + k (x cos r + y sin r, x sin r − y cos r): k pixels per unit,
// the view turned clockwise on screen by r.
struct View {
    explicit View(double pixelsPerUnit = 0.5, double rotationDegrees = 0.0)
        : k(pixelsPerUnit), r(rotationDegrees * kPi / 180.0)
    {
        ops.SetWindowCoord(0, 0, kW, kH);
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.m[0] = float(2 * k * std::cos(r) / kW);
        p.m[1] = float(-2 * k * std::sin(r) / kH);
        p.m[4] = float(2 * k * std::sin(r) / kW);
        p.m[5] = float(2 * k * std::cos(r) / kH);
        ops.SetProjectionMatrix(p);
    }
    GR_Point2d Dev(const GR_Point2d& m) const
    {
        return {kW / 2.0 + k * (m.x * std::cos(r) + m.y * std::sin(r)),
                kH / 2.0 + k * (m.x * std::sin(r) - m.y * std::cos(r))};
    }
    GR_Point2d Mod(const GR_Point2d& d) const
    {
        const double u = (d.x - kW / 2.0) / k, v = (d.y - kH / 2.0) / k;
        return {u * std::cos(r) + v * std::sin(r), u * std::sin(r) - v * std::cos(r)};
    }
    GR_Point2d Mod(const UT_Point& d) const { return Mod(GR_Point2d(d.x, d.y)); }

    double k;
    double r;
    CGraphicOps ops;
};

// Holds the modifier keys the test says, instead of the keyboard's.
class KeyedManipulator : public DT_SelectableObjectManipulator {
public:
    Qt::KeyboardModifiers keys = Qt::NoModifier;

protected:
    PL_Keyboard::Flags CurrentKeys() const override { return PL_Keyboard::Flags(int(keys)); }
};

GR_Box2d Box(double x0, double y0, double x1, double y1)
{
    GR_Box2d b;
    b.SetPoints(GR_Point2d(x0, y0), GR_Point2d(x1, y1));
    return b;
}

// The selection of most tests: 400 x 240 units about the origin, at 0.5
// pixel per unit the device frame (156, 68) - (356, 188).
const GR_Box2d kSelection = Box(-200, -120, 200, 120);

// Sample points spread over and around the selection.
const GR_Point2d kSamples[] = {{-200, -120}, {200, 120}, {-37, 91}, {150, -80}, {0, 0}, {333, -250}};

// The matrix maps each sample as the expected point map does.
template <class F>
void ExpectMaps(const GR_Matrix2x3& m, F expected, double tolerance = 1e-3)
{
    for (const GR_Point2d& p : kSamples) {
        const GR_Point2d got = m.Transform(p);
        const GR_Point2d want = expected(p);
        EXPECT_NEAR(got.x, want.x, tolerance) << "sample (" << p.x << ", " << p.y << ")";
        EXPECT_NEAR(got.y, want.y, tolerance) << "sample (" << p.x << ", " << p.y << ")";
    }
}

UT_String Label(const char* text) { return UT_String(QString::fromUtf8(text)); }

// ---- the handle box ---------------------------------------------------------------

TEST(ObjectManipulatorFrame, ATinyOrSinglePointSelectionGetsAFrameOfAtLeast32PixelsInWholeUnits)
{
    struct Case {
        double pixelsPerUnit;
        bool pageMode;
        double frameSide;  // in the frame's own space
    } cases[] = {
        {0.5, false, 32.0},          // 2 units a pixel: 64 units
        {0.5, true, 64.0},
        {1.0 / 1.3, false, 41.0 / 1.3},  // 41.6 units rounded down to 41
        {1.0 / 1.3, true, 41.0},
        {4.0, false, 32.0},          // 8 units
        {4.0, true, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixelsPerUnit) + (c.pageMode ? " page" : " device"));
        View view(c.pixelsPerUnit);
        GR_Box2d frame;
        M::GetSelectionRect(Box(10, 20, 10, 20), view.ops, frame, c.pageMode);
        ASSERT_FALSE(frame.IsEmpty());
        EXPECT_NEAR(frame.GetWidth(), c.frameSide, 1e-3);
        EXPECT_NEAR(frame.GetHeight(), c.frameSide, 1e-3);
        const GR_Point2d centre = c.pageMode ? GR_Point2d(10, 20) : view.Dev(GR_Point2d(10, 20));
        EXPECT_NEAR(frame.GetCenter().x, centre.x, 1e-3);
        EXPECT_NEAR(frame.GetCenter().y, centre.y, 1e-3);
    }
    // A large selection keeps its own box; device frames follow the screen (y down).
    View view;
    GR_Box2d frame;
    M::GetSelectionRect(kSelection, view.ops, frame, false);
    EXPECT_NEAR(frame.GetMin().x, 156, 1e-3);
    EXPECT_NEAR(frame.GetMin().y, 68, 1e-3);
    EXPECT_NEAR(frame.GetMax().x, 356, 1e-3);
    EXPECT_NEAR(frame.GetMax().y, 188, 1e-3);
    GR_Box2d empty;
    M::GetSelectionRect(GR_Box2d(), view.ops, empty, false);
    EXPECT_TRUE(empty.IsEmpty());
}

// ---- the hit test --------------------------------------------------------------------

// Frame (156, 68) - (356, 188) in device pixels: h = 4, corner reach 28,
// the rotation handle at x = 376. Points are where the test lands on screen.
struct HitCase {
    int x, y;
    unsigned handle;
    double angle;       // added to the base angle
    bool edge = false;  // exactly on an interval's end
};

const HitCase kHits[] = {
    // the eight handles, at and near their centres
    {156, 68, 1, -kPi / 4}, {156, 128, 2, 0}, {156, 188, 3, kPi / 4},
    {256, 68, 4, kPi / 2}, {256, 188, 5, kPi / 2},
    {356, 68, 6, kPi / 4}, {356, 128, 7, 0}, {356, 188, 8, -kPi / 4},
    {159, 71, 1, -kPi / 4}, {153, 65, 1, -kPi / 4}, {353, 191, 8, -kPi / 4}, {259, 185, 5, kPi / 2},
    // strict edges: h from a handle misses it
    {160, 68, 0, 0, true}, {152, 68, 0, 0, true}, {156, 132, 0, 0, true}, {260, 68, 0, 0, true},
    {161, 68, 0, 0}, {151, 128, 0, 0}, {256, 63, 0, 0},
    // corner rotation zones: more than h, less than 32 − h outside
    {151, 68, 9, 0}, {140, 55, 9, 0}, {129, 68, 9, 0}, {128, 68, 0, 0, true}, {127, 68, 0, 0},
    {156, 63, 9, 0}, {156, 41, 9, 0}, {156, 40, 0, 0, true}, {383, 215, 9, 0}, {384, 188, 0, 0, true},
    {354, 63, 9, 0}, {158, 193, 9, 0}, {340, 63, 0, 0}, {172, 193, 0, 0}, {151, 100, 0, 0},
    // the rotation handle 20 pixels right of the frame's middle
    {376, 128, 9, 0}, {379, 131, 9, 0}, {372, 128, 0, 0, true}, {380, 128, 0, 0, true},
    {376, 132, 0, 0, true}, {371, 128, 0, 0}, {376, 133, 0, 0},
    // edges between handles, inside, far away
    {206, 68, 0, 0}, {256, 100, 0, 0}, {30, 30, 0, 0},
    // the pivot at the centre
    {256, 128, 10, 0}, {258, 130, 10, 0},
};

TEST(ObjectManipulatorHitTest, TableOfPointsAroundAScreenFrame)
{
    View view;
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        float angle = 99.0f;
        // The press lands one pixel below the point the frame is tested at.
        const unsigned handle =
            M::AnalyzePoint(UT_Point(c.x, c.y + 1), view.ops, kSelection, GR_Point2d(0, 0), false, angle);
        EXPECT_EQ(handle, c.handle);
        EXPECT_NEAR(angle, c.angle, 1e-6);
    }
}

TEST(ObjectManipulatorHitTest, PageElementModeSwapsTheRowsSoTheSameScreenPlacesGiveTheSameHandles)
{
    // The frame is in model units (y up): the row at the frame's minimum y
    // is the bottom row on screen. h = 8 units (4 pixels), reach 56, rotation
    // handle 40 units out.
    // Interval ends are left out: model sizes come through the view's
    // single-precision conversion, a hair either side of whole units.
    View view;
    for (const HitCase& c : kHits) {
        if (c.edge)
            continue;
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        float angle = 99.0f;
        const unsigned handle =
            M::AnalyzePoint(UT_Point(c.x, c.y), view.ops, kSelection, GR_Point2d(0, 0), true, angle);
        EXPECT_EQ(handle, c.handle);
        // The cursor angle starts at the view's rotation minus a half turn.
        EXPECT_NEAR(angle, -kPi + c.angle, 1e-6);
    }
    // In raw frame terms the rows are swapped: (min x, min y) is handle 3,
    // where the screen frame has handle 1.
    float angle = 0;
    const GR_Point2d low = view.Dev(GR_Point2d(-200, -120));
    EXPECT_EQ(M::AnalyzePoint(UT_Point(int(low.x), int(low.y)), view.ops, kSelection, {}, true, angle), 3u);
    GR_Box2d frame;
    M::GetSelectionRect(kSelection, view.ops, frame, false);
    EXPECT_EQ(M::AnalyzePoint(UT_Point(int(frame.GetMin().x), int(frame.GetMin().y) + 1), view.ops, kSelection, {},
                              false, angle),
              1u);
}

TEST(ObjectManipulatorHitTest, PageElementHandlesAreAtLeastFourUnitsWhenZoomedIn)
{
    // 4 pixels a unit: 4 device pixels are one unit, so h is 4 units (16 pixels).
    View view(4.0);
    const GR_Box2d box = Box(-50, -30, 50, 30);
    const GR_Point2d corner = view.Dev(GR_Point2d(-50, 30));  // top-left on screen
    const UT_Point near(int(corner.x) + 14, int(corner.y));
    float angle = 0;
    EXPECT_EQ(M::AnalyzePoint(near, view.ops, box, GR_Point2d(0, 0), true, angle), 1u);
    EXPECT_EQ(M::AnalyzePoint(UT_Point(near.x, near.y + 1), view.ops, box, GR_Point2d(0, 0), false, angle), 0u);
}

TEST(ObjectManipulatorHitTest, ThePivotWinsWithinFourPixelsOfAHandle)
{
    View view;
    // Pivot 2 pixels right of handle 2.
    const GR_Point2d pivot = view.Mod(GR_Point2d(158, 128));
    float angle = 0;
    EXPECT_EQ(M::AnalyzePoint(UT_Point(156, 129), view.ops, kSelection, pivot, false, angle), 10u);
    EXPECT_EQ(M::AnalyzePoint(UT_Point(153, 129), view.ops, kSelection, pivot, false, angle), 2u);
    // Over a rotation zone too.
    const GR_Point2d outside = view.Mod(GR_Point2d(140, 55));
    EXPECT_EQ(M::AnalyzePoint(UT_Point(141, 56), view.ops, kSelection, outside, false, angle), 10u);
}

TEST(ObjectManipulatorHitTest, InARotatedViewPageFramesFollowTheModelAndTheCursorTurnsWithTheView)
{
    View view(0.5, 30.0);
    struct Case {
        GR_Point2d model;
        unsigned handle;
        double angle;
    } cases[] = {
        {{-200, 120}, 1, -kPi / 4}, {{-200, -120}, 3, kPi / 4}, {{0, 120}, 4, kPi / 2},
        {{200, 0}, 7, 0},          {{240, 0}, 9, 0},           {{0, 0}, 10, 0},
    };
    for (const Case& c : cases) {
        const GR_Point2d d = view.Dev(c.model);
        float angle = 0;
        EXPECT_EQ(M::AnalyzePoint(UT_Point(int(std::lround(d.x)), int(std::lround(d.y))), view.ops, kSelection,
                                  GR_Point2d(0, 0), true, angle),
                  c.handle);
        EXPECT_NEAR(angle, kPi / 6 - kPi + c.angle, 1e-5);
        EXPECT_NEAR(M::GetViewRotation(view.ops), kPi / 6, 1e-5);
    }
}

TEST(ObjectManipulatorHitTest, APressEntersTheModeOfTheHandleAndAMissChangesNothing)
{
    View view;
    struct Case {
        int x, y;
        unsigned mode;
    } cases[] = {
        {156, 68, M::kScaleBoth},       {156, 188, M::kScaleBoth},     {356, 68, M::kScaleBoth},
        {356, 188, M::kScaleBoth},      {156, 128, M::kScaleHorizontal}, {356, 128, M::kScaleHorizontal},
        {256, 68, M::kScaleVertical},   {256, 188, M::kScaleVertical}, {376, 128, M::kRotate},
        {140, 55, M::kRotate},          {256, 128, M::kMovePivot},
    };
    for (const Case& c : cases) {
        KeyedManipulator m;
        EXPECT_TRUE(m.GeometricPicking(UT_Point(c.x, c.y + 1), view.ops, kSelection));
        EXPECT_EQ(m.GetMode(), c.mode);
        const GR_Point2d press = view.Mod(UT_Point(c.x, c.y + 1));
        EXPECT_NEAR(m.GetPressPoint().x, press.x, 1e-3);
        EXPECT_NEAR(m.GetPressPoint().y, press.y, 1e-3);
        EXPECT_EQ(m.GetPressCenter(), GR_Point2d(0, 0));
    }
    KeyedManipulator m;
    m.SetMode(M::kMove);
    EXPECT_FALSE(m.GeometricPicking(UT_Point(206, 69), view.ops, kSelection));
    EXPECT_EQ(m.GetMode(), unsigned(M::kMove));
    EXPECT_EQ(m.GetHandle(), 0u);
    EXPECT_FALSE(m.GeometricPicking(UT_Point(156, 69), view.ops, GR_Box2d()));
}

// ---- moving ------------------------------------------------------------------------

TEST(ObjectManipulatorDrag, AMoveTranslatesByThePointerAndClampsIntoTheClientRectangle)
{
    View view;
    CCanvas canvas;
    const GR_Rect2d client(-300.0f, -200.0f, 300.0f, 200.0f);
    struct Case {
        UT_Point to;
        bool clamp;
        GR_Vector2d move;
    } cases[] = {
        {{286, 118}, false, {60, 20}},
        {{286, 118}, true, {60, 20}},
        {{456, 128}, false, {400, 0}},
        {{456, 128}, true, {300, 0}},
        {{0, 300}, true, {-300, -200}},
    };
    for (const Case& c : cases) {
        KeyedManipulator m;
        EXPECT_FALSE(m.OnButtonDown(UT_Point(256, 128), canvas, view.ops, false));
        EXPECT_EQ(m.GetMode(), unsigned(M::kMove));
        m.SetClamp(c.clamp);
        CGraphicOps preview;
        m.OnMouseMove(c.to, canvas, view.ops, kSelection, client, preview);
        ExpectMaps(m.GetMatrix(), [&](const GR_Point2d& p) { return p + c.move; });
        // The preview draws the selection where it would land.
        GR_Point2d shown;
        preview.ModelToDevice(GR_Point2d(0, 0), shown);
        const GR_Point2d want = view.Dev(GR_Point2d(c.move.x, c.move.y));
        EXPECT_NEAR(shown.x, want.x, 1e-3);
        EXPECT_NEAR(shown.y, want.y, 1e-3);
        EXPECT_EQ(m.TransformPoint(GR_Point2d(1, 2)), m.GetMatrix().Transform(GR_Point2d(1, 2)));
        EXPECT_EQ(m.GetUndoString(), Label("Move Object"));
    }
    // A press with an empty selection leaves the manipulator idle.
    KeyedManipulator m;
    EXPECT_TRUE(m.OnButtonDown(UT_Point(256, 128), canvas, view.ops, true));
    EXPECT_EQ(m.GetMode(), unsigned(M::kIdle));
}

TEST(ObjectManipulatorDrag, PageElementsSnapWithinEightPixels)
{
    // Selection (-100, -60) - (100, 60); another element (300, 100) - (400, 200).
    // Eight device pixels are 16 units at this zoom.
    View view;
    CCanvas canvas;
    const GR_Box2d selection = Box(-100, -60, 100, 60);
    struct Case {
        UT_Point to;  // pressed at the device centre, model (0, 0)
        bool snapping;
        GR_Vector2d move;
        bool snappedX, snappedY;
    } cases[] = {
        {{453, 128}, false, {394, 0}, false, false},
        {{453, 128}, true, {400, 0}, true, false},     // min x 294 goes to 300
        {{441, 128}, true, {370, 0}, false, false},    // 30 units away: no snap
        {{453, 60}, true, {400, 140}, true, true},     // max y 196 goes to 200
        {{443, 60}, true, {374, 140}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + ", " + std::to_string(c.to.y));
        KeyedManipulator m;
        m.SetPageElementMode(true);
        GR_SnapData& snap = m.GetSnapData();
        snap.Add(Box(300, 100, 400, 200));
        snap.SetThreshold(int(view.ops.DeviceToModel(M::kSnapThreshold)));
        snap.SetDistanceBetween(20);
        snap.SetSnappingModes(GR_SnapData::Alignment | GR_SnapData::Spacing);
        m.SetSnapping(c.snapping);
        m.OnButtonDown(UT_Point(256, 128), canvas, view.ops, false);
        CGraphicOps preview;
        m.OnMouseMove(c.to, canvas, view.ops, selection, GR_Rect2d(), preview);
        ExpectMaps(m.GetMatrix(), [&](const GR_Point2d& p) { return p + c.move; });
        GR_SnapData::Result result = m.GetLastSnapResult();
        EXPECT_EQ(result.bHasHorizontalSnap(), c.snappedX);
        EXPECT_EQ(result.bHasVerticalSnap(), c.snappedY);
        if (c.snappedX)
            EXPECT_EQ(result.kinds[GR_SnapData::MinX] & GR_SnapData::Alignment, GR_SnapData::Alignment);
    }
}

TEST(ObjectManipulatorDrag, AMoveWithoutSnappingClearsTheLastSnap)
{
    View view;
    CCanvas canvas;
    KeyedManipulator m;
    m.SetPageElementMode(true);
    m.GetSnapData().Add(Box(300, 100, 400, 200));
    m.GetSnapData().SetThreshold(16);
    m.GetSnapData().SetSnappingModes(GR_SnapData::Alignment);
    m.SetSnapping(true);
    m.OnButtonDown(UT_Point(256, 128), canvas, view.ops, false);
    CGraphicOps preview;
    m.OnMouseMove(UT_Point(453, 128), canvas, view.ops, Box(-100, -60, 100, 60), GR_Rect2d(), preview);
    GR_SnapData::Result snapped = m.GetLastSnapResult();
    ASSERT_TRUE(snapped.bHasSnap());
    m.SetSnapping(false);
    m.OnMouseMove(UT_Point(453, 128), canvas, view.ops, Box(-100, -60, 100, 60), GR_Rect2d(), preview);
    GR_SnapData::Result cleared = m.GetLastSnapResult();
    EXPECT_FALSE(cleared.bHasSnap());
}

// ---- scaling ------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    UT_Point at;       // the handle on screen (pressed one pixel lower)
    UT_Point to;       // the pointer
    Qt::KeyboardModifiers keys;
    GR_Vector2d pivotOffset;  // model units
    bool pageMode;
};

// The map a scaling drag should give, worked out in the frame's own space:
// fixed point, factors from the press and the pointer, Shift and Alt.
GR_Point2d ExpectedScale(const View& view, const ScaleCase& c, unsigned mode, const GR_Point2d& p)
{
    // The frame in its own space and the fixed point opposite the handle.
    auto own = [&](const GR_Point2d& model) { return c.pageMode ? model : view.Dev(model); };
    auto back = [&](const GR_Point2d& q) { return c.pageMode ? q : view.Mod(q); };
    const GR_Point2d lo = own(GR_Point2d(-200, 120)), hi = own(GR_Point2d(200, -120));  // top-left, bottom-right
    const GR_Point2d handle = own(view.Mod(GR_Point2d(c.at.x, c.at.y)));
    auto nearly = [](double a, double b) { return std::fabs(a - b) < 2; };
    GR_Point2d fixed;
    fixed.x = nearly(handle.x, lo.x) ? hi.x : nearly(handle.x, hi.x) ? lo.x : (lo.x + hi.x) / 2;
    fixed.y = nearly(handle.y, lo.y) ? hi.y : nearly(handle.y, hi.y) ? lo.y : (lo.y + hi.y) / 2;
    if (c.keys & Qt::AltModifier)
        fixed = own(GR_Point2d(c.pivotOffset.x, c.pivotOffset.y));
    const GR_Point2d from = own(view.Mod(UT_Point(c.at.x, c.at.y + (c.pageMode ? 0 : 1))));
    const GR_Point2d to = own(view.Mod(c.to));
    const bool sxOn = mode == M::kScaleHorizontal || mode == M::kScaleBoth;
    const bool syOn = mode == M::kScaleVertical || mode == M::kScaleBoth;
    auto factor = [](bool on, double f, double t) { return !on || f == 0 ? 1.0 : t == 0 ? 1.0 / f : t / f; };
    double sx = factor(sxOn, from.x - fixed.x, to.x - fixed.x);
    double sy = factor(syOn, from.y - fixed.y, to.y - fixed.y);
    if (c.keys & Qt::ShiftModifier) {
        const double big = std::max(std::fabs(sx), std::fabs(sy));
        if (mode == M::kScaleBoth) {
            sx = sx < 0 ? -big : big;
            sy = sy < 0 ? -big : big;
        } else if (mode == M::kScaleHorizontal) {
            sy = std::fabs(sx);
        } else {
            sx = std::fabs(sy);
        }
    }
    const GR_Point2d q = own(p);
    return back(GR_Point2d(fixed.x + sx * (q.x - fixed.x), fixed.y + sy * (q.y - fixed.y)));
}

TEST(ObjectManipulatorDrag, ScalingAboutTheFixedPointOfEachHandle)
{
    View view;
    CCanvas canvas;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const ScaleCase cases[] = {
        {"bottom-right corner", {356, 188}, {406, 219}, none, {}, false},
        {"top-left corner", {156, 68}, {120, 30}, none, {}, false},
        {"bottom-left corner", {156, 188}, {170, 240}, none, {}, false},
        {"top-right corner", {356, 68}, {300, 10}, none, {}, false},
        {"middle-left edge", {156, 128}, {106, 140}, none, {}, false},
        {"middle-right edge", {356, 128}, {380, 90}, none, {}, false},
        {"top edge", {256, 68}, {270, 38}, none, {}, false},
        {"bottom edge", {256, 188}, {200, 230}, none, {}, false},
        {"Alt moves the fixed point to the pivot", {256, 188}, {256, 250}, Qt::AltModifier, {40, 20}, false},
        {"Alt on a corner without a pivot offset: the centre", {156, 68}, {100, 20}, Qt::AltModifier, {}, false},
        {"Shift: the smaller factor takes the larger magnitude", {356, 68}, {456, 100}, Qt::ShiftModifier, {}, false},
        {"Shift keeps each sign when mirrored", {356, 188}, {106, 219}, Qt::ShiftModifier, {}, false},
        {"Shift on the middle-right edge", {356, 128}, {406, 128}, Qt::ShiftModifier, {}, false},
        {"Shift on the bottom edge, mirrored", {256, 188}, {256, 8}, Qt::ShiftModifier, {}, false},
        {"mirrored without Shift", {156, 68}, {400, 230}, none, {}, false},
        {"page element, top-left", {156, 68}, {130, 40}, none, {}, true},
        {"page element, bottom edge with Alt", {256, 188}, {250, 220}, Qt::AltModifier, {-30, 50}, true},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedManipulator m;
        m.SetPageElementMode(c.pageMode);
        m.SetPivotOffset(c.pivotOffset);
        m.keys = c.keys;
        const UT_Point press(c.at.x, c.at.y + (c.pageMode ? 0 : 1));
        ASSERT_TRUE(m.GeometricPicking(press, view.ops, kSelection));
        const unsigned mode = m.GetMode();
        ASSERT_TRUE(mode >= M::kScaleHorizontal && mode <= M::kScaleBoth);
        m.OnButtonDown(press, canvas, view.ops, false);
        EXPECT_EQ(m.GetMode(), mode);
        CGraphicOps preview;
        m.OnMouseMove(c.to, canvas, view.ops, kSelection, GR_Rect2d(), preview);
        ExpectMaps(m.GetMatrix(), [&](const GR_Point2d& p) { return ExpectedScale(view, c, mode, p); }, 0.05);
        EXPECT_EQ(m.GetUndoString(), Label("Scale Object"));
    }
}

TEST(ObjectManipulatorDrag, APointerOnTheFixedPointsXGivesOneOverDxFrom)
{
    View view;
    CCanvas canvas;
    KeyedManipulator m;
    ASSERT_TRUE(m.GeometricPicking(UT_Point(356, 129), view.ops, kSelection));  // middle-right
    ASSERT_EQ(m.GetMode(), unsigned(M::kScaleHorizontal));
    m.OnButtonDown(UT_Point(356, 129), canvas, view.ops, false);
    CGraphicOps preview;
    m.OnMouseMove(UT_Point(156, 140), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    // dxFrom is 200 device pixels: the factor is 1/200, not 0.
    const GR_Matrix2x3& t = m.GetMatrix();
    EXPECT_NEAR(t.a, 1.0 / 200.0, 1e-6);
    EXPECT_NEAR(t.d, 1.0, 1e-6);
    EXPECT_NE(t.Determinant(), 0.0);
    EXPECT_NEAR(t.Transform(GR_Point2d(-200, 5)).x, -200.0, 1e-3);
}

TEST(ObjectManipulatorDrag, ShiftAndAltAreReadAtEachMove)
{
    View view;
    CCanvas canvas;
    KeyedManipulator m;
    m.SetPivotOffset(GR_Vector2d(40, 20));
    ASSERT_TRUE(m.GeometricPicking(UT_Point(356, 189), view.ops, kSelection));
    m.OnButtonDown(UT_Point(356, 189), canvas, view.ops, false);
    CGraphicOps preview;
    m.OnMouseMove(UT_Point(406, 219), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    EXPECT_NEAR(m.GetFixedPoint().x, -200, 1e-3);
    EXPECT_NEAR(m.GetFixedPoint().y, 120, 1e-3);
    m.keys = Qt::AltModifier;
    m.OnMouseMove(UT_Point(406, 219), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    EXPECT_NEAR(m.GetFixedPoint().x, 40, 1e-3);
    EXPECT_NEAR(m.GetFixedPoint().y, 20, 1e-3);
    m.keys = Qt::NoModifier;
    m.OnMouseMove(UT_Point(406, 219), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    EXPECT_NEAR(m.GetFixedPoint().x, -200, 1e-3);
}

TEST(ObjectManipulatorDrag, ScalingSnapsTheMovingSidesOfPageElements)
{
    // Page element (-100, -60) - (100, 60) scaled from its right edge toward
    // an element whose left side is at 300; 16 units are 8 pixels.
    View view;
    CCanvas canvas;
    const GR_Box2d selection = Box(-100, -60, 100, 60);
    struct Case {
        int toX;
        bool shift;
        double right;  // where the right side lands
    } cases[] = {
        {390, false, 268},  // 32 units short of 300: no snap
        {402, false, 300},  // 292 snaps to 300
        {402, true, 292},   // Shift: no snapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toX);
        KeyedManipulator m;
        m.SetPageElementMode(true);
        m.GetSnapData().Add(Box(200, -300, 300, -200));
        m.GetSnapData().SetThreshold(16);
        m.GetSnapData().SetSnappingModes(GR_SnapData::Alignment);
        m.SetSnapping(true);
        if (c.shift)
            m.keys = Qt::ShiftModifier;
        const GR_Point2d right = view.Dev(GR_Point2d(100, 0));
        const UT_Point press(int(right.x), int(right.y));
        ASSERT_TRUE(m.GeometricPicking(press, view.ops, selection));
        ASSERT_EQ(m.GetMode(), unsigned(M::kScaleHorizontal));
        m.OnButtonDown(press, canvas, view.ops, false);
        CGraphicOps preview;
        m.OnMouseMove(UT_Point(c.toX, press.y), canvas, view.ops, selection, GR_Rect2d(), preview);
        EXPECT_NEAR(m.GetMatrix().Transform(GR_Point2d(100, 0)).x, c.right, 1e-3);
        EXPECT_NEAR(m.GetMatrix().Transform(GR_Point2d(-100, 0)).x, -100, 1e-3);
        GR_SnapData::Result result = m.GetLastSnapResult();
        EXPECT_EQ(result.bHasHorizontalSnap(), c.right == 300 && !c.shift);
    }
}

// ---- rotation ---------------------------------------------------------------------------

GR_Matrix2x3 RotationAbout(const GR_Point2d& c, double theta)
{
    return GR_Matrix2x3::CreateTranslate(GR_Vector2d(-c.x, -c.y)) * GR_Matrix2x3::CreateRotate(theta) *
           GR_Matrix2x3::CreateTranslate(GR_Vector2d(c.x, c.y));
}

double AngleBetween(const GR_Vector2d& a, const GR_Vector2d& b)
{
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

TEST(ObjectManipulatorDrag, RotationTurnsAboutThePivotOrWithAltAboutTheCentre)
{
    View view;
    CCanvas canvas;
    struct Case {
        const char* name;
        UT_Point press, to;
        Qt::KeyboardModifiers keys;
        GR_Vector2d pivotOffset;
        bool constrain;
        double minDegrees, maxDegrees;  // the pointer's angle, as a check of the case
        double expectDegrees;           // < -900: the pointer's own angle
    } cases[] = {
        {"about the pivot", {376, 129}, {350, 60}, Qt::NoModifier, {60, 40}, false, -90, 90, -1000},
        {"Alt: about the centre", {376, 129}, {350, 60}, Qt::AltModifier, {60, 40}, false, -90, 90, -1000},
        {"corner zone, a half turn", {140, 56}, {372, 200}, Qt::NoModifier, {}, false, -181, 181, -1000},
        {"constrained 7 degrees gives 0", {376, 129}, {375, 114}, Qt::NoModifier, {}, true, 6.5, 7.5, 0},
        {"constrained 8 degrees gives 15", {376, 129}, {375, 112}, Qt::NoModifier, {}, true, 7.5, 8.5, 15},
        {"constrained the other way", {376, 129}, {375, 145}, Qt::NoModifier, {}, true, -9, -7.5, -15},
        {"unconstrained 7 degrees", {376, 129}, {375, 114}, Qt::NoModifier, {}, false, 6.5, 7.5, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedManipulator m;
        m.SetPivotOffset(c.pivotOffset);
        m.keys = c.keys;
        ASSERT_TRUE(m.GeometricPicking(c.press, view.ops, kSelection));
        ASSERT_EQ(m.GetMode(), unsigned(M::kRotate));
        m.OnButtonDown(c.press, canvas, view.ops, false);
        m.SetConstrain(c.constrain);
        CGraphicOps preview;
        m.OnMouseMove(c.to, canvas, view.ops, kSelection, GR_Rect2d(), preview);
        const GR_Point2d fixed =
            (c.keys & Qt::AltModifier) ? GR_Point2d(0, 0) : GR_Point2d(c.pivotOffset.x, c.pivotOffset.y);
        const double pointer = AngleBetween(view.Mod(c.press) - fixed, view.Mod(c.to) - fixed);
        EXPECT_GT(pointer * 180 / kPi, c.minDegrees);
        EXPECT_LT(pointer * 180 / kPi, c.maxDegrees);
        const double theta = c.expectDegrees < -900 ? pointer : c.expectDegrees * kPi / 180;
        const GR_Matrix2x3 want = RotationAbout(fixed, theta);
        ExpectMaps(m.GetMatrix(), [&](const GR_Point2d& p) { return want.Transform(p); });
        EXPECT_EQ(m.GetUndoString(), Label("Rotate Object"));
    }
}

// ---- the pivot -----------------------------------------------------------------------------

TEST(ObjectManipulatorPivot, DraggingThePivotMovesItAndKeepsTheMatrixIdentity)
{
    View view;
    CCanvas canvas;
    KeyedManipulator m;
    ASSERT_TRUE(m.GeometricPicking(UT_Point(256, 129), view.ops, kSelection));
    ASSERT_EQ(m.GetMode(), unsigned(M::kMovePivot));
    m.OnButtonDown(UT_Point(256, 129), canvas, view.ops, false);
    CGraphicOps preview;
    m.OnMouseMove(UT_Point(300, 100), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    EXPECT_TRUE(m.GetMatrix().IsIdentity());
    const GR_Point2d want = view.Mod(UT_Point(300, 100));
    EXPECT_NEAR(m.GetPivotOffset().x, want.x, 1e-3);
    EXPECT_NEAR(m.GetPivotOffset().y, want.y, 1e-3);
    EXPECT_EQ(m.GetUndoString(), UT_String());
    m.OnButtonUp(kSelection);
    EXPECT_EQ(m.GetMode(), unsigned(M::kIdle));
    EXPECT_NEAR(m.GetPivotOffset().x, want.x, 1e-3);
}

// The box around the selection box mapped by m.
GR_Box2d Mapped(const GR_Box2d& box, const GR_Matrix2x3& m)
{
    GR_Box2d out;
    const GR_Point2d& lo = box.GetMin();
    const GR_Point2d& hi = box.GetMax();
    for (const GR_Point2d& p : {lo, GR_Point2d(hi.x, lo.y), hi, GR_Point2d(lo.x, hi.y)})
        out.AddClosed(m.Transform(p));
    return out;
}

TEST(ObjectManipulatorPivot, MovingThePivotThenRotatingOrScalingThenReleasingKeepsItOnThePage)
{
    View view;
    CCanvas canvas;
    struct Case {
        const char* name;
        UT_Point press, to;
    } cases[] = {
        {"rotation", {376, 129}, {300, 20}},
        {"scaling from a corner", {356, 189}, {420, 230}},
        {"mirrored scaling", {156, 129}, {420, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedManipulator m;
        GR_Box2d box = kSelection;
        CGraphicOps preview;
        // Move the pivot.
        ASSERT_TRUE(m.GeometricPicking(UT_Point(256, 129), view.ops, box));
        m.OnButtonDown(UT_Point(256, 129), canvas, view.ops, false);
        m.OnMouseMove(UT_Point(300, 100), canvas, view.ops, box, GR_Rect2d(), preview);
        m.OnButtonUp(box);
        const GR_Point2d pivot = box.GetCenter() + m.GetPivotOffset();
        // Drag a handle; the tool applies the matrix and reports the new box.
        ASSERT_TRUE(m.GeometricPicking(c.press, view.ops, box));
        m.OnButtonDown(c.press, canvas, view.ops, false);
        m.OnMouseMove(c.to, canvas, view.ops, box, GR_Rect2d(), preview);
        ASSERT_FALSE(m.GetMatrix().IsIdentity());
        box = Mapped(box, m.GetMatrix());
        m.OnButtonUp(box);
        EXPECT_EQ(m.GetMode(), unsigned(M::kIdle));
        const GR_Point2d after = box.GetCenter() + m.GetPivotOffset();
        EXPECT_NEAR(after.x, pivot.x, 1e-9);
        EXPECT_NEAR(after.y, pivot.y, 1e-9);
    }
    // After a move the pivot travels with the selection.
    KeyedManipulator m;
    m.SetPivotOffset(GR_Vector2d(30, -10));
    m.OnButtonDown(UT_Point(256, 128), canvas, view.ops, false);
    CGraphicOps preview;
    m.OnMouseMove(UT_Point(286, 128), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    m.OnButtonUp(Mapped(kSelection, m.GetMatrix()));
    EXPECT_EQ(m.GetPivotOffset(), GR_Vector2d(30, -10));
}

TEST(ObjectManipulatorPivot, ResetClearsTheMatrixAndThePivot)
{
    View view;
    CCanvas canvas;
    KeyedManipulator m;
    m.SetPivotOffset(GR_Vector2d(5, 6));
    m.OnButtonDown(UT_Point(256, 128), canvas, view.ops, false);
    CGraphicOps preview;
    m.OnMouseMove(UT_Point(266, 128), canvas, view.ops, kSelection, GR_Rect2d(), preview);
    m.OnButtonUp(kSelection);
    // The matrix stays until the next press or a reset.
    EXPECT_FALSE(m.GetMatrix().IsIdentity());
    m.ResetManipulator();
    EXPECT_TRUE(m.GetMatrix().IsIdentity());
    EXPECT_EQ(m.GetPivotOffset(), GR_Vector2d());
}

TEST(ObjectManipulatorPivot, IdleAndRubberBandModesIgnoreMoves)
{
    View view;
    CCanvas canvas;
    for (unsigned mode : {unsigned(M::kIdle), unsigned(M::kRubberBand)}) {
        KeyedManipulator m;
        m.SetMode(mode);
        CGraphicOps preview;
        preview.SetWindowCoord(0, 0, 10, 10);
        m.OnMouseMove(UT_Point(300, 100), canvas, view.ops, kSelection, GR_Rect2d(), preview);
        EXPECT_TRUE(m.GetMatrix().IsIdentity());
        EXPECT_EQ(preview.GetWindowCoord(), UT_Rect(0, 0, 10, 10));
    }
}

TEST(ObjectManipulatorLabels, EachModeNamesItsUndoStep)
{
    const struct {
        unsigned mode;
        const char* label;
    } cases[] = {
        {M::kIdle, ""},         {M::kMove, "Move Object"},   {M::kCopy, "Copy Object"},
        {M::kScaleHorizontal, "Scale Object"}, {M::kScaleVertical, "Scale Object"},
        {M::kScaleBoth, "Scale Object"},        {M::kRotate, "Rotate Object"},
        {M::kMovePivot, ""},    {M::kRubberBand, ""},
    };
    for (const auto& c : cases) {
        KeyedManipulator m;
        m.SetMode(c.mode);
        EXPECT_EQ(m.GetUndoString(), Label(c.label)) << c.mode;
    }
}

// ---- drawing ------------------------------------------------------------------------------

struct DrawScene {
    DrawScene() : canvas(kW, kH), bound(std::make_unique<GR_GraphicOpsCanvas>(view.ops, &canvas)) {}
    View view;
    RecordingRasterCanvas canvas;
    std::unique_ptr<GR_GraphicOpsCanvas> bound;
};

bool HasPointNear(const RecordingRasterCanvas::Primitive& p, double x, double y, double tolerance)
{
    for (const QPointF& q : p.points)
        if (std::fabs(q.x() - x) <= tolerance && std::fabs(q.y() - y) <= tolerance)
            return true;
    return false;
}

TEST(ObjectManipulatorDrawing, TheFrameItsHandlesTheStemAndThePivot)
{
    DrawScene s;
    KeyedManipulator m;
    m.SetPivotOffset(GR_Vector2d(40, 20));  // device (276, 118)
    m.Draw(s.view.ops, kSelection, false);
    const auto& prims = s.canvas.primitives;
    ASSERT_FALSE(prims.empty());
    // The frame: a closed polyline through the four device corners, blue.
    const auto& frame = prims.front();
    EXPECT_EQ(frame.kind, unsigned(VS_CanvasObjBuilder::Polyline));
    EXPECT_EQ(frame.colour, M::kFrameBlue);
    ASSERT_EQ(frame.points.size(), 5u);
    for (auto [x, y] : {std::pair{156, 68}, {356, 68}, {356, 188}, {156, 188}})
        EXPECT_TRUE(HasPointNear(frame, x, y, 1e-3)) << x << ", " << y;
    // The stem from the right edge's middle 20 pixels out.
    const auto& stem = prims[1];
    ASSERT_EQ(stem.points.size(), 2u);
    EXPECT_TRUE(HasPointNear(stem, 356, 128, 1e-3));
    EXPECT_TRUE(HasPointNear(stem, 376, 128, 1e-3));
    // Outlines of 6-pixel squares at the eight handles, 8-pixel circles at
    // the stem's end and the pivot, in the outline colour.
    auto outlinedAround = [&](double x, double y, double half) {
        int n = 0;
        for (const auto& p : prims) {
            if (p.kind != VS_CanvasObjBuilder::Polyline || p.colour != M::kFrameBlue || p.points.size() < 5)
                continue;
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
            for (const QPointF& q : p.points) {
                x0 = std::min(x0, q.x()); x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y()); y1 = std::max(y1, q.y());
            }
            if (std::fabs(x0 - (x - half)) < 0.05 && std::fabs(x1 - (x + half)) < 0.05 &&
                std::fabs(y0 - (y - half)) < 0.05 && std::fabs(y1 - (y + half)) < 0.05)
                ++n;
        }
        return n;
    };
    for (auto [x, y] : {std::pair{156, 68}, {156, 128}, {156, 188}, {256, 68}, {256, 188}, {356, 68}, {356, 128},
                        {356, 188}})
        EXPECT_EQ(outlinedAround(x, y, 3.0), 1) << "handle at " << x << ", " << y;
    EXPECT_EQ(outlinedAround(376, 128, 4.0), 1) << "rotation handle";
    EXPECT_EQ(outlinedAround(276, 118, 4.0), 1) << "pivot";
    EXPECT_EQ(outlinedAround(256, 128, 3.0), 0) << "no handle at the centre";

    // Inverted: the fills take the blue, the outlines the white.
    s.canvas.primitives.clear();
    m.Draw(s.view.ops, kSelection, true);
    int whiteOutlines = 0;
    for (const auto& p : s.canvas.primitives)
        whiteOutlines += p.kind == VS_CanvasObjBuilder::Polyline && p.colour == M::kFrameWhite;
    EXPECT_EQ(whiteOutlines, 10);
    EXPECT_EQ(s.canvas.primitives.front().colour, M::kFrameBlue);
}

TEST(ObjectManipulatorDrawing, NothingWhileDraggingOrInAPickingPass)
{
    DrawScene s;
    KeyedManipulator m;
    for (unsigned mode = M::kMove; mode <= M::kRubberBand; ++mode) {
        m.SetMode(mode);
        m.Draw(s.view.ops, kSelection, false);
    }
    EXPECT_TRUE(s.canvas.primitives.empty());
    m.SetMode(M::kIdle);
    for (auto pick : {CGraphicOps::PickSceneObjects, CGraphicOps::PickToolPass, CGraphicOps::PickToolPassAlt}) {
        s.view.ops.m_pickMode = pick;
        m.Draw(s.view.ops, kSelection, false);
    }
    EXPECT_TRUE(s.canvas.primitives.empty());
    s.view.ops.m_pickMode = CGraphicOps::NoPicking;
    m.Draw(s.view.ops, kSelection, false);
    EXPECT_FALSE(s.canvas.primitives.empty());
}

TEST(ObjectManipulatorDrawing, ThePivotAloneAndTheBoxAlone)
{
    DrawScene s;
    KeyedManipulator m;
    m.SetPivotOffset(GR_Vector2d(-40, 0));
    m.DrawPivotPoint(s.view.ops, kSelection);
    ASSERT_FALSE(s.canvas.primitives.empty());
    for (const auto& p : s.canvas.primitives)
        for (const QPointF& q : p.points)
            EXPECT_LT(std::hypot(q.x() - 236, q.y() - 128), 4.5);
    s.canvas.primitives.clear();
    M::ContourCanvasObj(kSelection, GR_Vector2d(), true, false, false).DrawOnlyBox(s.view.ops, M::kGuideGrey, 1);
    EXPECT_TRUE(s.canvas.primitives.empty());
    M::ContourCanvasObj(kSelection, GR_Vector2d(), false, false, true).DrawOnlyBox(s.view.ops, M::kGuideGrey, 2);
    ASSERT_EQ(s.canvas.primitives.size(), 1u);
    EXPECT_EQ(s.canvas.primitives[0].colour, M::kGuideGrey);
    EXPECT_EQ(s.canvas.primitives[0].width, 2.0f);
    EXPECT_TRUE(HasPointNear(s.canvas.primitives[0], 156, 188, 1e-3));
    s.canvas.primitives.clear();
    M::LineCanvasObj(GR_Point2d(0, 0), GR_Point2d(100, 0)).Draw(s.view.ops);
    ASSERT_EQ(s.canvas.primitives.size(), 1u);
    EXPECT_EQ(s.canvas.primitives[0].colour, M::kFrameBlue);
    EXPECT_TRUE(HasPointNear(s.canvas.primitives[0], 306, 128, 1e-3));
    s.canvas.primitives.clear();
    m.DrawRotatePath(s.view.ops, kSelection);
    EXPECT_TRUE(s.canvas.primitives.empty());
}

TEST(ObjectManipulatorDrawing, SnapGuidesForAlignmentAndSpacing)
{
    DrawScene s;
    CCanvas list;
    KeyedManipulator m;
    m.SetPageElementMode(true);
    GR_SnapData& snap = m.GetSnapData();
    snap.Add(Box(300, 100, 400, 200));     // its min x aligns with the moved box's
    snap.Add(Box(250, -300, 450, -180));   // 40 below the moved box: spacing
    snap.SetThreshold(16);
    snap.SetDistanceBetween(40);
    snap.SetSnappingModes(GR_SnapData::Alignment | GR_SnapData::Spacing);
    m.SetSnapping(true);
    const GR_Box2d selection = Box(-100, -60, 100, 60);
    m.OnButtonDown(UT_Point(256, 128), list, s.view.ops, false);
    CGraphicOps preview;
    // 394 right and 82 down: min x 294 → 300, min y -142 → -140 by spacing.
    m.OnMouseMove(UT_Point(453, 169), list, s.view.ops, selection, GR_Rect2d(), preview);
    GR_SnapData::Result result = m.GetLastSnapResult();
    ASSERT_TRUE(result.bHasHorizontalSnap());
    ASSERT_TRUE(result.bHasVerticalSnap());
    const GR_Box2d moved = Mapped(selection, m.GetMatrix());
    // The preview shares the view's canvas; the view binds it afresh when it paints.
    s.bound.reset();
    s.bound = std::make_unique<GR_GraphicOpsCanvas>(s.view.ops, &s.canvas);
    EXPECT_NEAR(moved.GetMin().x, 300, 1e-6);
    EXPECT_NEAR(moved.GetMin().y, -140, 1e-6);
    m.DrawSnapDecoration(s.view.ops, moved);
    const auto& prims = s.canvas.primitives;
    auto count = [&](const VS_RGBA& colour) {
        int n = 0;
        for (const auto& p : prims)
            n += p.colour == colour;
        return n;
    };
    // The previewed box and the two neighbours outlined in grey.
    EXPECT_GE(count(M::kGuideGrey), 3);
    // A blue guide along x = 300 from the moved box's centre (y -80) to the other's (150).
    bool guide = false;
    for (const auto& p : prims)
        if (p.colour == M::kGuideBlue && p.points.size() == 2) {
            const GR_Point2d a = s.view.Dev(GR_Point2d(300, -80)), b = s.view.Dev(GR_Point2d(300, 150));
            guide = guide || (HasPointNear(p, a.x, a.y, 1e-2) && HasPointNear(p, b.x, b.y, 1e-2));
        }
    EXPECT_TRUE(guide);
    // Red spacing lines from the neighbour's top (-180) to the moved box's bottom (-140), at both ends
    // of the overlap of their x extents (300 and 450), with a spacing mark at each end.
    int spacingLines = 0;
    for (double x : {300.0, 450.0})
        for (const auto& p : prims)
            if (p.colour == M::kMarkerOutline && p.points.size() == 2) {
                const GR_Point2d top = s.view.Dev(GR_Point2d(x, -180)), bottom = s.view.Dev(GR_Point2d(x, -140));
                spacingLines += HasPointNear(p, top.x, top.y, 1e-2) && HasPointNear(p, bottom.x, bottom.y, 1e-2);
            }
    EXPECT_EQ(spacingLines, 2);
    EXPECT_EQ(result.kinds[GR_SnapData::MinY], int(GR_SnapData::Spacing));
    EXPECT_EQ(result.kinds[GR_SnapData::MinX], int(GR_SnapData::Alignment));

    // Without snapping nothing but the outline of a last snap remains.
    s.canvas.primitives.clear();
    m.SetSnapping(false);
    m.DrawSnapDecoration(s.view.ops, moved);
    EXPECT_EQ(count(M::kGuideBlue), 0);
    EXPECT_EQ(count(M::kGuideGrey), 1);
}

}  // namespace
