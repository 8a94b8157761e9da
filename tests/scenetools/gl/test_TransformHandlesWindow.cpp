// The handles of the transform tools in the real scene views (OpenGL under
// Xvfb): which handles the picking raster holds (box handles, Alt's skew
// squares, the rotation zones outside the corners, the skew strips along the
// edges), what a press on each starts, none in the top and side views or for
// an element turned along its path, the colours of each tool's squares, the
// cursors, and the screen compared with a plain QPainter drawing of the
// layout (box, squares, arm, knob, pivot).
#include "TransformWindowSupport.h"

#include "support/EditorFixture.h"

#include "document/elements/AS_PegLevelBase.h"

#include <QPainter>

#include <cstdlib>

namespace {

using H = SP_CanvasTransformTool;

// The screen positions of the box corners and edge middles, and the pivot.
struct Layout {
    QPointF topLeft, topRight, bottomRight, bottomLeft;
    QPointF pivot;
    QPointF Mid(const QPointF& a, const QPointF& b) const { return (a + b) / 2; }
};

// What the tool's layout draws, by plain QPainter, as a mask of touched pixels.
QImage Reference(const QSize& size, const Layout& l, bool alt)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({l.topLeft, l.topRight, l.bottomRight, l.bottomLeft}));
    auto square = [&p](const QPointF& c) {
        p.setBrush(Qt::black);
        p.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
    };
    const QPointF top = l.Mid(l.topLeft, l.topRight), bottom = l.Mid(l.bottomLeft, l.bottomRight);
    const QPointF left = l.Mid(l.topLeft, l.bottomLeft), right = l.Mid(l.topRight, l.bottomRight);
    if (alt) {
        for (const QPointF& c : {top, bottom, left, right})
            square(c);
    } else {
        for (const QPointF& c : {l.topLeft, l.topRight, l.bottomRight, l.bottomLeft, top, bottom, left, right})
            square(c);
        // The arm: 40 pixels out of the right edge's middle, a knob of 8.
        const QPointF end = right + QPointF(40, 0);
        p.drawLine(right, end);
        p.setBrush(Qt::white);
        p.drawEllipse(end, 4, 4);
    }
    // The pivot: about 7 pixels in radius.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(l.pivot, 7, 7);
    return image;
}

// The fraction of set pixels of a that have a set pixel of b within r.
double Covered(const std::vector<QPoint>& a, const QImage& bMask, int r)
{
    if (a.empty())
        return 0.0;
    int hit = 0;
    for (const QPoint& p : a) {
        bool found = false;
        for (int dy = -r; dy <= r && !found; ++dy)
            for (int dx = -r; dx <= r && !found; ++dx) {
                const int x = p.x() + dx, y = p.y() + dy;
                found = x >= 0 && y >= 0 && x < bMask.width() && y < bMask.height() && qAlpha(bMask.pixel(x, y)) > 0;
            }
        hit += found;
    }
    return double(hit) / double(a.size());
}

} // namespace

class TransformHandlesWindow : public TransformWindowTest {
protected:
    Layout LayoutOf()
    {
        SP_CanvasTransformTool* tool = Tool();
        const CDRect r = tool->GetBoxRect();
        const float z = float(tool->GetBoxDepth());
        Layout l;
        auto at = [this, z](double x, double y) {
            const QPoint d = Device(w->camera, VS_Vector(float(x), float(y), z));
            return QPointF(d);
        };
        l.topLeft = at(r.left, r.top);
        l.topRight = at(r.right, r.top);
        l.bottomRight = at(r.right, r.bottom);
        l.bottomLeft = at(r.left, r.bottom);
        l.pivot = QPointF(Device(w->camera, tool->GetWorldPivot()));
        return l;
    }
    // A press, what handle it took, and a release where it was (no move).
    int HandleAtPress(const QPoint& p)
    {
        Press(CameraWidget(), p);
        const int handle = Tool()->GetSelectedHandle();
        const bool grabbed = Tool()->InInteractiveMode();
        Release(CameraWidget(), p);
        if (!grabbed)
            return -100;
        return handle;
    }
    // Zooms the camera view in on the box so that a world unit covers more
    // than a pixel, the box's centre in the middle of the view.
    void ZoomOnTheBox()
    {
        VL_View* params = w->cameraParams;
        for (int i = 0; i < 40; ++i) {
            const CDRect r = Tool()->GetBoxRect();
            const float z = float(Tool()->GetBoxDepth());
            const QPoint a = Device(w->camera, VS_Vector(float(r.left), float(r.top), z));
            const QPoint b = Device(w->camera, VS_Vector(float(r.left + 100), float(r.top), z));
            if (std::abs(b.x() - a.x()) >= 130)
                break;
            const QPoint centre =
                Device(w->camera, VS_Vector(float((r.left + r.right) / 2), float((r.top + r.bottom) / 2), z));
            params->ZoomInWithFixedPoint(w->camera->GetGrOps(), UT_Point(centre.x(), centre.y()), Frame());
            // Bring the centre to the middle of the view.
            GR_Point2d from, to;
            w->camera->GetGrOps()->DeviceToUnzoomedNormalizedDevice(GR_Point2d(centre.x(), centre.y()), from);
            const QSize size = CameraWidget()->size();
            w->camera->GetGrOps()->DeviceToUnzoomedNormalizedDevice(GR_Point2d(size.width() / 2, size.height() / 2),
                                                                    to);
            params->MoveViewPosition(to.x - from.x, to.y - from.y);
            Refresh();
        }
        Refresh();
    }
};

TEST_F(TransformHandlesWindow, BoxHandlesAltSkewSquaresAndNoneInTheTopAndSideViews)
{
    Select({w->red});
    {
        TransformPickMap map(w->camera);
        for (int id : {H::kPivot, H::kRotation, H::kScaleVertical, H::kScaleHorizontal, H::kScaleDiagonalUp,
                       H::kScaleDiagonalDown, H::kSkewHorizontal, H::kSkewVertical})
            EXPECT_GT(map.HandleCount(id), 0) << id;
    }
    for (CSceneView* view : {w->top, w->side}) {
        TransformPickMap map(view);
        EXPECT_EQ(map.Count([](SP_PickableObject* o) { return TransformPickMap::HandleOf(o) >= 1; }), 0)
            << "handles or pivot in a top or side view";
    }

    // With Alt: four skew squares instead of the scale squares and the arm.
    {
        XTestModifiers alt(Qt::AltModifier);
        VZ_WAIT_TRUE(PL_Keyboard::Flags(true).IsAlternatePressed());
        Refresh();
        TransformPickMap map(w->camera);
        for (int id : {H::kRotation, H::kScaleVertical, H::kScaleHorizontal, H::kScaleDiagonalUp,
                       H::kScaleDiagonalDown})
            EXPECT_EQ(map.HandleCount(id), 0) << id;
        EXPECT_GT(map.HandleCount(H::kSkewHorizontal), 0);
        EXPECT_GT(map.HandleCount(H::kSkewVertical), 0);
        EXPECT_GT(map.HandleCount(H::kPivot), 0);
    }
    VZ_WAIT_TRUE(!PL_Keyboard::Flags(true).IsAlternatePressed());
    Refresh();
    {
        TransformPickMap map(w->camera);
        EXPECT_GT(map.HandleCount(H::kScaleDiagonalUp), 0) << "released Alt did not restore the scale squares";
        EXPECT_GT(map.HandleCount(H::kRotation), 0);
    }

    // An element turned along its path: box and pivot, no handles.
    w->red->SetRotationOrientedToPath(true);
    Refresh();
    {
        TransformPickMap map(w->camera);
        EXPECT_GT(map.HandleCount(H::kPivot), 0);
        for (int id = H::kRotation; id <= H::kSkewVertical; ++id)
            EXPECT_EQ(map.HandleCount(id), 0) << id;
    }
    w->red->SetRotationOrientedToPath(false);
}

TEST_F(TransformHandlesWindow, APressOutsideACornerRotatesOnItScalesAndOnAnEdgeSkews)
{
    // 120 units wide, so that a zoom of more than a pixel per unit keeps it in view.
    w->red->SetPegStaticScaleEW(0.1);
    w->red->SetPegStaticScaleNS(0.1);
    Select({w->red});
    ZoomOnTheBox();
    const Layout l = LayoutOf();
    const QPoint topLeft = l.topLeft.toPoint();
    ASSERT_TRUE(CameraWidget()->rect().adjusted(20, 20, -20, -20).contains(topLeft)) << "corner off screen";
    EXPECT_EQ(HandleAtPress(topLeft), H::kScaleDiagonalDown);
    EXPECT_EQ(HandleAtPress(topLeft + QPoint(-12, -12)), H::kRotation) << "17 pixels out of the corner";
    EXPECT_EQ(HandleAtPress(l.topRight.toPoint() + QPoint(12, -12)), H::kRotation);
    EXPECT_EQ(HandleAtPress(l.bottomRight.toPoint()), H::kScaleDiagonalDown);
    EXPECT_EQ(HandleAtPress(l.bottomLeft.toPoint()), H::kScaleDiagonalUp);

    // Along the top edge: 30 units from its end a skew, 10 from its middle not.
    const CDRect r = Tool()->GetBoxRect();
    const float z = float(Tool()->GetBoxDepth());
    const QPoint skew = Device(w->camera, VS_Vector(float(r.left + 30), float(r.top), z));
    EXPECT_EQ(HandleAtPress(skew), H::kSkewHorizontal);
    const QPoint nearMiddle = Device(w->camera, VS_Vector(float((r.left + r.right) / 2 + 10), float(r.top), z));
    EXPECT_NE(HandleAtPress(nearMiddle), H::kSkewHorizontal);
    const QPoint side = Device(w->camera, VS_Vector(float(r.right), float(r.top - 30), z));
    EXPECT_EQ(HandleAtPress(side), H::kSkewVertical);

    // The cursors over the handles and during their drags.
    SP_ToolContext& context = Context();
    struct Case {
        int id;
        int cursor;
    };
    for (const Case& c : {Case{H::kPivot, 3}, Case{H::kRotation, 5}, Case{H::kScaleVertical, 57},
                          Case{H::kScaleHorizontal, 51}, Case{H::kScaleDiagonalUp, 54},
                          Case{H::kScaleDiagonalDown, 60}, Case{H::kSkewHorizontal, 51}, Case{H::kSkewVertical, 57},
                          Case{H::kCameraFOV, 7}}) {
        SP_PickableHandle handle(c.id, 0);
        EXPECT_EQ(Tool()->GetCursor(context, &handle), c.cursor) << c.id;
    }
    UseTool(M::kTransform);
    SP_PickableHandle fov(H::kCameraFOV, 0);
    EXPECT_EQ(Tool()->GetCursor(context, &fov), 1);
    EXPECT_EQ(Tool()->GetCursor(context, nullptr), 1);

    // Over a selected level: the drag cursor, the arrow while a band is pending.
    SP_PickableBaseLevelObj red(w->red);
    EXPECT_EQ(Tool()->GetCursor(context, &red), 3);
    SP_PickableBaseLevelObj blue(w->blue);
    EXPECT_EQ(Tool()->GetCursor(context, &blue), 2);
    const QPoint empty(5, 5);
    Press(CameraWidget(), empty, Qt::ShiftModifier);
    ASSERT_TRUE(Tool()->IsBandPending());
    EXPECT_EQ(Tool()->GetCursor(context, &red), 1);
    Release(CameraWidget(), empty, Qt::ShiftModifier);
}

TEST_F(TransformHandlesWindow, ToolThreeSquaresAreBlackToolTwoWhite)
{
    for (int number : {int(M::kStaticTransform), int(M::kTransform)}) {
        SCOPED_TRACE(number);
        UseTool(number);
        Select({w->red});
        const Layout l = LayoutOf();
        const QPoint left = ((l.topLeft + l.bottomLeft) / 2).toPoint();
        const QImage image = SceneWindows::Grab(w->camera);
        if (std::getenv("VZ_KEEP_IMAGES"))
            image.save(QString("/tmp/transform_squares_%1.png").arg(number));
        auto grey = [&image](const QPoint& p) {
            const QRgb c = image.pixel(p);
            return (qRed(c) + qGreen(c) + qBlue(c)) / 3;
        };
        const int level = grey(left);
        // The outline: the brightest and darkest pixels 3 to 4 pixels out.
        int brightest = 0, darkest = 255;
        for (int d = 3; d <= 4; ++d)
            for (const QPoint& o : {QPoint(d, 0), QPoint(-d, 0), QPoint(0, d), QPoint(0, -d)}) {
                brightest = std::max(brightest, grey(left + o));
                darkest = std::min(darkest, grey(left + o));
            }
        if (number == M::kStaticTransform) {
            EXPECT_LT(level, 40);
            EXPECT_GT(brightest, 200);
        } else {
            EXPECT_GT(level, 215);
            EXPECT_LT(darkest, 60);
        }
    }
}

TEST_F(TransformHandlesWindow, TheScreenAgreesWithAPlainDrawingOfTheLayout)
{
    struct Case {
        const char* name;
        int tool;
        bool alt;
    };
    for (const Case& c : {Case{"tool 3", M::kStaticTransform, false}, Case{"tool 2", M::kTransform, false},
                          Case{"Alt", M::kStaticTransform, true}}) {
        SCOPED_TRACE(c.name);
        Select({w->red});
        // The scene without the tool's overlay: the grabber draws nothing.
        UseTool(M::kGrabber);
        Select({w->red});
        const QImage bare = SceneWindows::Grab(w->camera);
        UseTool(c.tool);
        Select({w->red});
        XTestModifiers held(c.alt ? Qt::AltModifier : Qt::NoModifier);
        if (c.alt)
            VZ_WAIT_TRUE(PL_Keyboard::Flags(true).IsAlternatePressed());
        const QImage shown = SceneWindows::Grab(w->camera);
        const QImage reference = Reference(shown.size(), LayoutOf(), c.alt);
        if (std::getenv("VZ_KEEP_IMAGES")) {
            shown.save(QString("/tmp/transform_shown_%1.png").arg(c.name));
            reference.save(QString("/tmp/transform_reference_%1.png").arg(c.name));
        }
        // What the tool added to the screen, and what the reference drew.
        QImage added(shown.size(), QImage::Format_ARGB32);
        added.fill(Qt::transparent);
        std::vector<QPoint> addedPixels, drawnPixels;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = bare.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) >
                    60) {
                    added.setPixel(x, y, qRgba(0, 0, 0, 255));
                    addedPixels.emplace_back(x, y);
                }
                if (qAlpha(reference.pixel(x, y)) > 0)
                    drawnPixels.emplace_back(x, y);
            }
        ASSERT_GT(addedPixels.size(), 100u) << "the tool drew nearly nothing";
        EXPECT_GT(Covered(addedPixels, reference, 3), 0.9) << "the screen shows what the layout does not";
        EXPECT_GT(Covered(drawnPixels, added, 3), 0.8) << "the layout has what the screen does not show";
    }
}
