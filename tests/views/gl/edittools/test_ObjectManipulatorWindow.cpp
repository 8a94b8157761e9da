// The selection handle frame in the editor window, on both back ends: the
// frame, its eight handles, the rotation handle on its stem and the pivot at
// their device sizes beside QPainter drawing the same shapes; nothing drawn
// while a drag runs or into a picking pass; the snapping guides of a page
// element that snaps against the other elements of its page.
#include "support/EditorFixture.h"
#include "support/ImagePSNR.h"

#include "edittools/manipulators/DT_SelectableObjectManipulator.h"
#include "render/CCanvas.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_SnapData.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "views/canvas/CCanvasView.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

using M = DT_SelectableObjectManipulator;

// Draws what the test says into the view's overlay list while switched on
// (the list owns it; the test switches it off before its objects go).
class TestOverlay : public CCanvasObj {
public:
    explicit TestOverlay(std::shared_ptr<std::function<void(CGraphicOps&)>> draw) : m_draw(std::move(draw)) {}
    void Draw(CGraphicOps& ops) override
    {
        if (*m_draw)
            (*m_draw)(ops);
    }

private:
    std::shared_ptr<std::function<void(CGraphicOps&)>> m_draw;
};

struct Window {
    explicit Window(EditorFixture::Backend backend) : editor(backend, QSize(320, 240))
    {
        editor.Goto(editor.Vector(), 0);
        editor.View().GetCanvas()->AddCanvasObj(new TestOverlay(draw));
        base = Shot();
    }
    ~Window() { *draw = nullptr; }
    CGraphicOps& Ops() const { return *editor.View().GetGrOps(); }
    QImage Shot() { return editor.Grab().convertToFormat(QImage::Format_RGB32).scaled(QSize(320, 240)); }
    GR_Point2d Model(double x, double y) const
    {
        GR_Point2d m;
        Ops().DeviceToModel(GR_Point2d(x, y), m);
        return m;
    }
    GR_Point2d Device(const GR_Point2d& m) const
    {
        GR_Point2d d;
        Ops().ModelToDevice(m, d);
        return d;
    }

    EditorFixture editor;
    std::shared_ptr<std::function<void(CGraphicOps&)>> draw = std::make_shared<std::function<void(CGraphicOps&)>>();
    QImage base;
};

// The frame (x0, y0) - (x1, y1) in device pixels drawn with QPainter on the
// picture: outline, stem and rotation handle, eight squares, the pivot.
QImage FrameReference(const QImage& under, double x0, double y0, double x1, double y1, QPointF pivot)
{
    QImage image = under.copy();
    QPainter p(&image);
    const QColor blue(64, 128, 255), white(255, 255, 255);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(blue, 1.0));
    p.setBrush(Qt::NoBrush);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    p.drawPolyline(QPolygonF({QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1), QPointF(x0, y0)}));
    p.drawLine(QPointF(x1, cy), QPointF(x1 + M::kRotationStem, cy));
    p.setBrush(white);
    const double r = M::kCircleDiameter / 2, s = M::kHandleSide / 2;
    p.drawEllipse(QPointF(x1 + M::kRotationStem, cy), r, r);
    for (double x : {x0, cx, x1})
        for (double y : {y0, cy, y1})
            if (x != cx || y != cy)
                p.drawRect(QRectF(x - s, y - s, 2 * s, 2 * s));
    p.drawEllipse(pivot, r, r);
    p.end();
    return image;
}

QImage Crop(const QImage& image, const QRect& r) { return image.copy(r); }

class ObjectManipulatorWindow : public testing::TestWithParam<EditorFixture::Backend> {};

TEST_P(ObjectManipulatorWindow, TheFrameAppearsAtItsDeviceSizesBesideQPainter)
{
    Window w(GetParam());
    // A selection whose frame lies on pixel centres.
    GR_Box2d box;
    box.AddClosed(w.Model(80.5, 150.5));
    box.AddClosed(w.Model(200.5, 60.5));
    M m;
    m.SetPivotOffset(w.Model(160.5, 90.5) - box.GetCenter());
    *w.draw = [&](CGraphicOps& ops) { m.Draw(ops, box, false); };
    const QImage shot = w.Shot();
    GR_Box2d frame;
    M::GetSelectionRect(box, w.Ops(), frame, false);
    ASSERT_NEAR(frame.GetMin().x, 80.5, 0.05);
    ASSERT_NEAR(frame.GetMax().y, 150.5, 0.05);
    const QImage reference = FrameReference(w.base, frame.GetMin().x, frame.GetMin().y, frame.GetMax().x,
                                            frame.GetMax().y, QPointF(160.5, 90.5));
    // Around the frame, stem and handles.
    const QRect region(60, 40, 180, 130);
    const double ours = PSNR(Crop(shot, region), Crop(reference, region));
    const double without = PSNR(Crop(shot, region), Crop(w.base, region));
    RecordProperty("psnr", std::to_string(ours));
    EXPECT_GT(ours, 24.0);
    EXPECT_GT(ours, without + 8.0);
    // A frame twice the size is another picture.
    const QImage bigger = FrameReference(w.base, frame.GetMin().x - 10, frame.GetMin().y - 10, frame.GetMax().x + 10,
                                         frame.GetMax().y + 10, QPointF(160.5, 90.5));
    EXPECT_LT(PSNR(Crop(shot, region), Crop(bigger, region)), ours - 6.0);
}

TEST_P(ObjectManipulatorWindow, NothingIsDrawnWhileDraggingOrIntoAPickingPass)
{
    Window w(GetParam());
    GR_Box2d box;
    box.AddClosed(w.Model(80.5, 150.5));
    box.AddClosed(w.Model(200.5, 60.5));
    M m;
    m.SetMode(M::kMove);
    *w.draw = [&](CGraphicOps& ops) { m.Draw(ops, box, false); };
    EXPECT_EQ(PSNR(w.Shot(), w.base), 99.0);
    m.SetMode(M::kRotate);
    EXPECT_EQ(PSNR(w.Shot(), w.base), 99.0);
    m.SetMode(M::kIdle);
    *w.draw = [&](CGraphicOps& ops) {
        CGraphicOps picking(ops);
        picking.m_pickMode = CGraphicOps::PickToolPass;
        m.Draw(picking, box, false);
    };
    EXPECT_EQ(PSNR(w.Shot(), w.base), 99.0);
    // Idle, in a plain pass, the frame shows.
    *w.draw = [&](CGraphicOps& ops) { m.Draw(ops, box, false); };
    EXPECT_LT(PSNR(w.Shot(), w.base), 40.0);
}

TEST_P(ObjectManipulatorWindow, SnappingGuidesAppearWhileAPageElementSnaps)
{
    Window w(GetParam());
    // A page of two elements; the selected one is dragged right until its
    // left side comes within 8 pixels of the other's.
    // Elements take their frame from a style: a unit square here.
    auto& styles = GR_PageElementStyleRepository::Instance();
    const bool hadStyles = !styles.GetStyleList().empty();
    const UT_Id styleId(7107);
    if (!styles.IsStyleExists(styleId)) {
        auto* style = new GR_PageElementStyle;
        GR_BezierPath2d square;
        square.Append(GR_Point2d(0, 0), true);
        square.Append(GR_Point2d(1, 0), true);
        square.Append(GR_Point2d(1, 1), true);
        square.Append(GR_Point2d(0, 1), true);
        square.ClosePath();
        style->SetFrameCountour({square});
        if (!styles.AddStyleWithID(style, styleId))
            delete style;
    }
    struct Cleanup {
        bool hadStyles;
        ~Cleanup()
        {
            if (!hadStyles)
                GR_PageElementStyleRepository::Instance().RemoveAll();
        }
    } cleanup{hadStyles};
    GR_PageObj page;
    auto element = [&](double x0, double y0, double x1, double y1) {
        GR_PageElementObj* e = page.CreatePageElement(nullptr);
        e->SetStyleID(styleId, false);
        GR_Box2d b;
        b.AddClosed(w.Model(x0, y0));
        b.AddClosed(w.Model(x1, y1));
        e->SetBBox(b);
        page.AddPageElement(e, true);
        return e;
    };
    // A quarter pixel off the pixel centres, so each line falls in one column.
    GR_PageElementObj* selected = element(40.25, 60.25, 100.25, 110.25);
    GR_PageElementObj* other = element(190.25, 150.25, 260.25, 200.25);
    M m;
    m.SetPageElementMode(true);
    page.GetSnapData(m.GetSnapData());
    m.GetSnapData().SetThreshold(int(w.Ops().DeviceToModel(M::kSnapThreshold)));
    m.GetSnapData().SetSnappingModes(GR_SnapData::Alignment);
    m.SetSnapping(true);
    const GR_Box2d box = selected->GetWorldBBox();
    CCanvas& list = *w.editor.View().GetCanvas();
    m.OnButtonDown(UT_Point(70, 85), list, w.Ops(), false);
    CGraphicOps preview;
    // 145 pixels right: the left side at 185.5, 5 pixels short of 190.5.
    m.OnMouseMove(UT_Point(215, 85), list, w.Ops(), box, GR_Rect2d(), preview);
    GR_SnapData::Result result = m.GetLastSnapResult();
    ASSERT_TRUE(result.bHasHorizontalSnap());
    GR_Box2d moved;
    for (const GR_Point2d& p : {box.GetMin(), box.GetMax()})
        moved.AddClosed(m.GetMatrix().Transform(p));
    EXPECT_NEAR(moved.GetMin().x, other->GetWorldBBox().GetMin().x, 1e-6);
    EXPECT_NEAR(w.Device(moved.GetMin()).x, 190.25, 0.5);
    *w.draw = [&](CGraphicOps& ops) { m.DrawSnapDecoration(ops, moved); };
    const QImage shot = w.Shot();
    // The guide runs down x = 190 between the two boxes' centres (y 85
    // to 175), translucent blue over the background (a pixel's latitude
    // for the back ends' line rules); between the boxes nothing else is
    // drawn on it.
    int bluish = 0, checked = 0;
    for (int y = 114; y <= 146; y += 4) {
        bool found = false;
        for (int x = 189; x <= 191; ++x) {
            const QRgb got = shot.pixel(x, y), was = w.base.pixel(x, y);
            found = found || (qBlue(got) >= qRed(got) + 20 && got != was);
        }
        ++checked;
        bluish += found;
    }
    EXPECT_EQ(bluish, checked);
    // Off the guide the background is untouched.
    EXPECT_EQ(shot.pixel(150, 130), w.base.pixel(150, 130));
    // Without snapping no guide is drawn.
    m.SetSnapping(false);
    const QImage plain = w.Shot();
    EXPECT_EQ(plain.pixel(190, 130), w.base.pixel(190, 130));
}

INSTANTIATE_TEST_SUITE_P(Backends, ObjectManipulatorWindow,
                         testing::Values(EditorFixture::Backend::OpenGL, EditorFixture::Backend::Painter));

}  // namespace
