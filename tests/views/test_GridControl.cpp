// The field grid and the plain grid: geometry shaded by the software
// rasteriser beside QPainter drawing the same coordinates, labels by zoom,
// the cached display list, the draw modes and the grid commands.
#include "views/RecordingRasterCanvas.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Font.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "gui/commands/GUT_CmdUI.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "support/ImagePSNR.h"
#include "views/canvas/CCanvasView.h"
#include "views/grid/CGridControl.h"

#include <QMetaObject>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// A render context whose device pixel of world point (x, y) is
// (w / 2 + k (x - cx), h / 2 - k (y - cy)); its discretisation scale is 1.25 k.
struct GridScene {
    // SetZoom() runs here before the canvas is bound, so its rebinding branch is skipped and the
    // first binding already sees the projection.
    GridScene(unsigned width, unsigned height, double k, double cx = 0, double cy = 0)
        : w(width), h(height), canvas(width, height)
    {
        ops.SetWindowCoord(0, 0, int(w), int(h));
        SetZoom(k, cx, cy);
        bound = std::make_unique<GR_GraphicOpsCanvas>(ops, &canvas);
    }
    void SetZoom(double zoom, double x = 0, double y = 0)
    {
        k = zoom;
        cx = x;
        cy = y;
        // The matrix maps world units to clip space. At k = 0.019 and w = 160, m[0] is 0.0002375,
        // so x = 2500 lands at 0.59375, which is 80 + 47.5 = 127.5 pixels, the same as Device()
        // gives.
        VS_Matrix p = VS_Matrix::CreateIdentity();
        p.m[0] = float(2 * k / w);
        p.m[5] = float(2 * k / h);
        p.m[12] = float(-cx * 2 * k / w);
        p.m[13] = float(-cy * 2 * k / h);
        ops.SetProjectionMatrix(p);
        if (bound) { // the canvas takes the new projection when bound again
            // The old binding has to be gone before the new one is made. Assigning directly would
            // construct the new one first and destroy the old one after it.
            bound.reset();
            bound = std::make_unique<GR_GraphicOpsCanvas>(ops, &canvas);
        }
    }
    QPointF Device(double x, double y) const { return QPointF(w / 2.0 + k * (x - cx), h / 2.0 - k * (y - cy)); }

    unsigned w, h;
    double k = 1, cx = 0, cy = 0;
    RecordingRasterCanvas canvas;
    CGraphicOps ops;
    // Declared last, so it is destroyed before the canvas and the ops it was made from.
    std::unique_ptr<GR_GraphicOpsCanvas> bound;
};

// The greys are written out here and not taken from the control, so a change of its colours lowers
// the PSNR instead of passing unseen.
const QColor kDark(140, 140, 140);
const QColor kLight(214, 214, 214);

// QPainter drawing lines given in world units on white.
struct Reference {
    explicit Reference(const GridScene& s) : scene(s), image(int(s.w), int(s.h), QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    void Pen(const QColor& c, double width)
    {
        // Widths are in pixels, because the points are already converted by Device(). Flat caps
        // keep the lines from running past their ends, and mitred joins keep the frame's corners
        // square.
        QPen pen(c, width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
    }
    void Line(double x0, double y0, double x1, double y1)
    {
        painter.drawLine(scene.Device(x0, y0), scene.Device(x1, y1));
    }
    void Closed(std::initializer_list<std::pair<double, double>> points)
    {
        QPolygonF poly;
        for (auto [x, y] : points)
            poly << scene.Device(x, y);
        painter.drawPolyline(poly);
    }
    QImage Done()
    {
        painter.end();
        return image;
    }
    const GridScene& scene;
    QImage image;
    QPainter painter;
};

struct FieldCase {
    const char* name;
    int fields;
    bool tv;
    bool ratio;
    // These half sizes feed the reference picture. Configure() ignores them, which is why tests
    // without a reference pass 0. A fields value other than 12 or 16 selects the plain grid.
    int a, b;
};

// The field guide as written down for a = half width, b = half height.
QImage FieldReference(const GridScene& s, const FieldCase& c)
{
    Reference r(s);
    const int a = c.a, b = c.b, n = c.fields;
    r.Pen(kDark, 1);
    r.Closed({{-a, -b}, {a, -b}, {a, b}, {-a, b}, {-a, -b}});
    for (int i = 1; i < n; ++i) {
        const int y = i * b / n;
        r.Line(-a, y, a, y);
        r.Line(-a, -y, a, -y);
    }
    for (int i = 1; i < n; ++i) {
        const int x = i * a / n;
        r.Line(x, -b, x, b);
        r.Line(-x, -b, -x, b);
    }
    // Later strokes cover earlier ones, so the order counts: the thick middle lines go over the
    // thin field lines, and the light diagonals go over both.
    r.Pen(kDark, 3);
    r.Line(0, -b, 0, b);
    r.Line(-a, 0, a, 0);
    r.Pen(kLight, 1);
    r.Line(-a, -b, a, b);
    r.Line(a, -b, -a, b);
    if (c.tv) {
        // Four fifths of the frame, cut to whole units: 2000 and 1500 for 12 fields, 2666 and 1999
        // for 16. Just the top and bottom edges are drawn.
        const int ax = int(0.8f * a), by = int(0.8f * b);
        r.Line(-ax, -by, ax, -by);
        r.Line(ax, by, -ax, by);
    }
    if (c.ratio) {
        // For a half width of 3333 the division gives 1874.8, cut to 1874.
        const int y = c.a == 2500 ? 1406 : int(c.a / 1.777777f);
        r.Line(-a, y, a, y);
        r.Line(-a, -y, a, -y);
    }
    return r.Done();
}

void Configure(CGridControl& grid, const FieldCase& c)
{
    grid.SetWorldSize(5000);
    if (c.fields == 16)
        grid.On16FieldGrid();
    else if (c.fields == 12)
        grid.On12FieldGrid();
    else
        grid.OnNormalGrid();
    // The options are toggles, so each is called just when the state differs; calling it blindly
    // could switch off what a case asks for. Visibility is handled the same way because its
    // default comes from the configuration.
    if (c.tv != grid.IsTVSafety())
        grid.OnTVSafety();
    if (c.ratio != grid.IsRatioField())
        grid.OnRatioField();
    if (!grid.IsVisible())
        grid.OnShowHideGrid();
}

TEST(GridControl, FieldFramesAndAspectRatios)
{
    CGridControl grid;
    grid.SetWorldSize(5000);
    int a = 0, b = 0;
    grid.On12FieldGrid();
    grid.FieldFrame(a, b);
    EXPECT_EQ(a, 2500);
    EXPECT_EQ(b, 1875);
    EXPECT_DOUBLE_EQ(grid.GetAspectRatio(), 1.3333333333333333);
    grid.On16FieldGrid();
    grid.FieldFrame(a, b);
    // Half of 5000 is 2500, and three quarters of that is 1875. For 16 fields, 2500 * 16 / 12 =
    // 3333.3 is cut to 3333, and three quarters of 3333, 2499.75, to 2499.
    EXPECT_EQ(a, 3333);
    EXPECT_EQ(b, 2499);
    EXPECT_DOUBLE_EQ(grid.GetAspectRatio(), 1.3333333333333333);
    grid.OnNormalGrid();
    EXPECT_DOUBLE_EQ(grid.GetAspectRatio(), 1.0);
}

TEST(GridControl, FieldGridsShadedBySoftwareMatchQPainter)
{
    const FieldCase cases[] = {
        {"12 fields", 12, false, false, 2500, 1875},
        {"16 fields", 16, false, false, 3333, 2499},
        {"12 fields, TV safety and 16:9", 12, true, true, 2500, 1875},
        {"16 fields, TV safety and 16:9", 16, true, true, 3333, 2499},
    };
    // Below the lowest label threshold: lines only.
    const double k = 0.019;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridScene scene(160, 120, k);
        CGridControl grid;
        Configure(grid, c);
        grid.Draw(scene.ops);
        ASSERT_FALSE(scene.canvas.primitives.empty());
        const QImage ours = scene.canvas.Shade();
        const QImage reference = FieldReference(scene, c);
        const double psnr = PSNR(ours, reference);
        ::testing::Test::RecordProperty(std::string("psnr ") + c.name, std::to_string(psnr));
        EXPECT_GT(psnr, 30.0);
        // The other field count's lines would not pass.
        FieldCase other = c;
        // The counter-check swaps the count and its frame size but keeps the options. It shows
        // that the PSNR limits tell the two grids apart, which a lower limit alone would not prove
        // on a mostly white picture.
        other.fields = c.fields == 12 ? 16 : 12;
        other.a = c.fields == 12 ? 3333 : 2500;
        other.b = c.fields == 12 ? 2499 : 1875;
        EXPECT_LT(PSNR(ours, FieldReference(scene, other)), 25.0);
    }
}

TEST(GridControl, RatioLinesOfTheTwelveFieldFrameLieAt1406)
{
    GridScene scene(160, 120, 0.019);
    CGridControl grid;
    Configure(grid, {"", 12, false, true, 0, 0});
    grid.Draw(scene.ops);
    int found = 0;
    for (const auto& p : scene.canvas.primitives)
        if (p.kind == VS_CanvasObjBuilder::LineList && p.colour == CGridControl::kLightGrey)
            for (size_t i = 4; i + 1 < p.points.size(); i += 2) {
                EXPECT_NEAR(std::abs(p.points[i].y() - scene.h / 2.0), 1406 * scene.k, 1e-3);
                ++found;
            }
    EXPECT_EQ(found, 2);
}

TEST(GridControl, PlainGridShadedBySoftwareMatchesQPainter)
{
    // The corner around (2300, 2300) at 0.1 pixel a unit: the lines every
    // 50 units, dark every 200, the border at 2500 and no compass letter.
    GridScene scene(200, 200, 0.1, 2300, 2300);
    CGridControl grid;
    Configure(grid, {"", 0, false, false, 0, 0});
    grid.Draw(scene.ops);
    const QImage ours = scene.canvas.Shade();
    Reference r(scene);
    const int h = 2500;
    // Dark strokes come second, so they win where a light line crosses a dark one. Every fourth
    // line is dark: 50, 100 and 150 are light, 200 is dark.
    for (const bool dark : {false, true}) {
        r.Pen(dark ? kDark : kLight, 1);
        for (int d = 50; d < 2500; d += 50) {
            if ((d % 200 == 0) != dark)
                continue;
            r.Line(d, -h, d, h);
            r.Line(-d, -h, -d, h);
            r.Line(-h, d, h, d);
            r.Line(-h, -d, h, -d);
        }
    }
    r.Pen(kDark, 3);
    r.Closed({{-h, h}, {h, h}, {h, -h}, {-h, -h}, {-h, h}});
    const QImage reference = r.Done();
    const double psnr = PSNR(ours, reference);
    ::testing::Test::RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GT(psnr, 30.0);
    // Every line dark would not pass.
    Reference wrong(scene);
    wrong.Pen(kDark, 1);
    // The window shows world 1300 to 3300 both ways, so the lines at negative positions can be
    // left out here: they would not be in the picture.
    for (int d = 50; d < 2500; d += 50) {
        wrong.Line(d, -h, d, h);
        wrong.Line(-h, d, h, d);
    }
    wrong.Pen(kDark, 3);
    wrong.Closed({{-h, h}, {h, h}, {h, -h}, {-h, -h}, {-h, h}});
    EXPECT_LT(PSNR(ours, wrong.Done()), 25.0);
}

// Closed contours of the outline font in text.
int Contours(const char* text)
{
    VS_Font& font = VS_Font::GetFont(1);
    int n = 0;
    for (const char* c = text; *c; ++c)
        if (const VS_GlyphRecord* glyph = font.GetGlyph(static_cast<unsigned char>(*c)))
            for (const auto& command : glyph->commands) {
                if (command[0] == 0 || command[0] == 4)
                    break;
                n += command[0] == 1;
            }
    return n;
}

TEST(GridControl, LabelsAppearOnlyAboveTheirZoomThresholds)
{
    // Contours of the labels each step adds.
    const int compass = Contours("NSEW");
    // Labels are counted as contours because the canvas records one polyline for each contour. At
    // the edges 12 appears four times and 1 to 11 eight times each; along the diagonals 1 to 11
    // appear four times each.
    int edges = 4 * Contours("12");
    int diagonals = 0;
    for (int i = 1; i < 12; ++i) {
        const std::string t = std::to_string(i);
        edges += 8 * Contours(t.c_str());
        diagonals += 4 * Contours(t.c_str());
    }
    // Without glyphs the expected counts would all be 0 and would agree with a grid that draws no
    // labels.
    ASSERT_GT(compass, 0);
    // The scales stand close on both sides of the steps at 0.025, 0.05 and 0.1.
    struct Case {
        double scale;
        int labels;
        bool inside; // some label inside the frame
    } cases[] = {
        {0.02, 0, false},
        {0.0249, 0, false},
        {0.0251, compass, false},
        {0.049, compass, false},
        {0.0501, compass + edges, false},
        {0.099, compass + edges, false},
        {0.1001, compass + edges + diagonals, true},
        {0.3, compass + edges + diagonals, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The discretisation scale is 1.25 times k, so the case's scale is divided by 1.25; the
        // assertion keeps a wrong conversion from testing another step. At high zoom the frame is
        // larger than the canvas, but recorded labels are counted whether or not they fall inside
        // it.
        GridScene scene(100, 100, c.scale / 1.25);
        ASSERT_NEAR(scene.ops.GetDiscretizationScale(), c.scale, 1e-5);
        CGridControl grid;
        Configure(grid, {"", 12, false, false, 0, 0});
        grid.Draw(scene.ops);
        // In pixels, lo is the frame's top left corner and hi its bottom right, as Device() flips
        // y.
        const QPointF lo = scene.Device(-2500, 1875), hi = scene.Device(2500, -1875);
        int labels = 0;
        bool inside = false;
        for (const auto& p : scene.canvas.primitives) {
            if (p.kind != VS_CanvasObjBuilder::Polyline || !(p.colour == CGridControl::kLightGrey))
                continue;
            ++labels;
            for (const QPointF& q : p.points)
                if (q.x() > lo.x() && q.x() < hi.x() && q.y() > lo.y() && q.y() < hi.y())
                    inside = true;
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(inside, c.inside);
    }
}

TEST(GridControl, CompassLettersSitOutsideTheMiddleOfEachSide)
{
    // 0.03 lies between the first two steps, so the light polylines are the compass letters alone.
    GridScene scene(100, 100, 0.03 / 1.25);
    CGridControl grid;
    Configure(grid, {"", 12, false, false, 0, 0});
    grid.Draw(scene.ops);
    // Boxes of the label contours, grouped by side.
    int below = 0, above = 0, left = 0, right = 0;
    const QPointF lo = scene.Device(-2500, 1875), hi = scene.Device(2500, -1875);
    const double mid = scene.w / 2.0;
    // Centred on their advance: within it of the middle.
    VS_Font& font = VS_Font::GetFont(1);
    const double near = 0.8 * std::max(font.GetAdvance('S'), font.GetAdvance('N')) * scene.k;
    for (const auto& p : scene.canvas.primitives) {
        if (p.kind != VS_CanvasObjBuilder::Polyline || !(p.colour == CGridControl::kLightGrey))
            continue;
        // QRectF's union ignores null rectangles, so each point is given a tiny size; with zero
        // size the box would never grow.
        QRectF box(p.points.front(), QSizeF(0, 0));
        for (const QPointF& q : p.points)
            box |= QRectF(q, QSizeF(0.001, 0.001));
        // Pixel y grows downwards, so a box whose top is past hi.y() lies under the frame. A
        // contour that is clear of no side reaches the failure branch.
        if (box.top() >= hi.y()) {
            ++below;
            EXPECT_NEAR(box.center().x(), mid, near);
        } else if (box.bottom() <= lo.y()) {
            ++above;
            EXPECT_NEAR(box.center().x(), mid, near);
        } else if (box.left() >= hi.x())
            ++right;
        else if (box.right() <= lo.x())
            ++left;
        else
            ADD_FAILURE() << "a letter overlaps the frame";
    }
    EXPECT_EQ(below, Contours("S"));
    EXPECT_EQ(above, Contours("N"));
    EXPECT_EQ(right, Contours("E"));
    EXPECT_EQ(left, Contours("W"));
}

TEST(GridControl, ZoomSweepRebuildsOnlyWhenTheDetailKeyChanges)
{
    GridScene scene(100, 100, 0.01);
    CGridControl grid;
    Configure(grid, {"", 12, false, false, 0, 0});
    const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(grid.GetCanvasObjId());
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    const double up[] = {0.01, 0.02, 0.0249, 0.0251, 0.03, 0.049, 0.0501, 0.07, 0.099, 0.1001, 0.2, 0.5, 2.0};
    // There is one build for each of four detail levels, the later ones at the first scale past
    // 0.025, 0.05 and 0.1. A step inside a level, such as 0.0251 to 0.049, reuses its list.
    const int builtAfter[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    for (size_t i = 0; i < std::size(up); ++i) {
        SCOPED_TRACE(up[i]);
        scene.SetZoom(up[i] / 1.25);
        grid.Draw(scene.ops);
        EXPECT_EQ(grid.GetBuildCount(), builtAfter[i]);
    }
    EXPECT_EQ(cache.Count(id), 4u);
    // Back down: every list is still cached.
    for (double s : {0.3, 0.06, 0.03, 0.01}) {
        // Each of the four scales belongs to a different level, so a list dropped on the way up
        // would raise the build count.
        scene.SetZoom(s / 1.25);
        grid.Draw(scene.ops);
    }
    EXPECT_EQ(grid.GetBuildCount(), 4);
    // A change of content drops them all and rebuilds at once.
    grid.OnTVSafety();
    // The list is invalid as soon as the option changes, but the new one is built by the next
    // draw; afterwards one list stands where there were four.
    EXPECT_FALSE(grid.IsCacheValid());
    grid.Draw(scene.ops);
    EXPECT_EQ(grid.GetBuildCount(), 5);
    EXPECT_EQ(cache.Count(id), 1u);
    // The same world size keeps the list, another one drops it.
    grid.SetWorldSize(5000);
    grid.Draw(scene.ops);
    EXPECT_EQ(grid.GetBuildCount(), 5);
    grid.SetWorldSize(4000);
    grid.Draw(scene.ops);
    EXPECT_EQ(grid.GetBuildCount(), 6);
    // The plain grid has one list for every zoom.
    grid.OnNormalGrid();
    for (double s : {0.01, 0.03, 0.06, 0.2}) {
        scene.SetZoom(s / 1.25);
        grid.Draw(scene.ops);
    }
    EXPECT_EQ(grid.GetBuildCount(), 7);
    // The grid's lists leave the cache with it.
    {
        auto gone = std::make_unique<CGridControl>();
        const VS_CanvasObjId goneId = VS_CanvasObjIdFriend::CreateCanvasObjId(gone->GetCanvasObjId());
        Configure(*gone, {"", 12, false, false, 0, 0});
        gone->Draw(scene.ops);
        EXPECT_EQ(cache.Count(goneId), 1u);
        gone.reset();
        EXPECT_EQ(cache.Count(goneId), 0u);
    }
}

TEST(GridControl, TogglesShowAtOnceAtEveryZoom)
{
    // The scales stand for no labels, edge labels and all labels, so each toggle is tried on three
    // different lists.
    for (double s : {0.02, 0.06, 0.2}) {
        SCOPED_TRACE(s);
        GridScene scene(100, 100, s / 1.25);
        CGridControl grid;
        Configure(grid, {"", 12, false, false, 0, 0});
        auto lightLines = [&] {
            // The canvas keeps primitives from draw to draw, so they are cleared before counting.
            // Labels are polylines and do not enter; two points make one line.
            scene.canvas.primitives.clear();
            grid.Draw(scene.ops);
            size_t n = 0;
            for (const auto& p : scene.canvas.primitives)
                if (p.kind == VS_CanvasObjBuilder::LineList && p.colour == CGridControl::kLightGrey)
                    n += p.points.size() / 2;
            return n;
        };
        // The two diagonals are there from the start; TV safety and the ratio add two lines each.
        EXPECT_EQ(lightLines(), 2u);
        grid.OnTVSafety();
        EXPECT_EQ(lightLines(), 4u);
        grid.OnRatioField();
        EXPECT_EQ(lightLines(), 6u);
        grid.OnTVSafety();
        EXPECT_EQ(lightLines(), 4u);
    }
}

TEST(GridControl, DrawModes)
{
    struct Case {
        bool visible;
        bool overlay;
        bool underlayDraws;
        bool overlayDraws;
    } cases[] = {
        {true, false, true, false},
        {true, true, false, true},
        {false, false, false, false},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.overlay);
        GridScene scene(100, 100, 0.02);
        CGridControl grid;
        Configure(grid, {"", 12, false, false, 0, 0});
        if (!c.visible)
            grid.OnShowHideGrid();
        if (c.overlay)
            grid.OnOverlayGrid();
        grid.DrawUnderlay(scene.ops);
        EXPECT_EQ(!scene.canvas.primitives.empty(), c.underlayDraws);
        scene.canvas.primitives.clear();
        grid.DrawOverlay(scene.ops);
        EXPECT_EQ(!scene.canvas.primitives.empty(), c.overlayDraws);
        scene.canvas.primitives.clear();
        // Draw() itself looks at visibility alone; the overlay flag counts in the two calls above.
        grid.Draw(scene.ops);
        EXPECT_EQ(!scene.canvas.primitives.empty(), c.visible);
    }
}

TEST(GridControl, VisibleByDefaultFollowsTheGuiConfiguration)
{
    auto& bools = UT_Config<GUT_ConfigGUI>::_boolConfigs;
    // The settings are shared by the process, so they are copied and put back. The checks in
    // between are EXPECTs, which do not leave the test when they fail and so do not skip the
    // restore.
    const auto saved = bools;
    bools[GUT_ConfigGUI::FieldGridShown] = false;
    EXPECT_FALSE(CGridControl().IsVisible());
    bools[GUT_ConfigGUI::FieldGridShown] = true;
    EXPECT_TRUE(CGridControl().IsVisible());
    bools = saved;
    CGridControl grid;
    EXPECT_EQ(grid.GetKind(), CGridControl::kFieldGrid);
    EXPECT_EQ(grid.GetFieldCount(), 12);
    EXPECT_FALSE(grid.IsOverlay());
    EXPECT_FALSE(grid.IsTVSafety());
    EXPECT_FALSE(grid.IsRatioField());
}

// Counts the repaint requests of the canvas's window.
class UpdateCounter : public PL_WindowAdapter {
public:
    QPaintDevice* PaintDevice(QWidget* widget) const override { return widget; }
    QSize Size(QWidget* widget) const override { return widget->size(); }
    void Update(QWidget* widget) const override { updated.push_back(widget); }
    QPoint MouseLocation(QWidget*) const override { return QPoint(); }
    // Update() is const in the base class, so the list it fills has to be mutable.
    mutable std::vector<QWidget*> updated;
};

TEST(GridControl, EveryCommandInvalidatesTheCanvas)
{
    UpdateCounter adapter;
    const PL_WindowAdapter* previous = PL_Window::GetAdapter();
    PL_Window::SetAdapter(&adapter);
    QWidget widget;
    CCanvas canvas;
    canvas.SetWindow(PL_Window(&widget), nullptr);
    CGridControl grid;
    const std::pair<const char*, void (CGridControl::*)()> commands[] = {
        {"show/hide", &CGridControl::OnShowHideGrid}, {"overlay", &CGridControl::OnOverlayGrid},
        {"12 fields", &CGridControl::On12FieldGrid},  {"16 fields", &CGridControl::On16FieldGrid},
        {"plain", &CGridControl::OnNormalGrid},       {"TV safety", &CGridControl::OnTVSafety},
        {"16:9", &CGridControl::OnRatioField},
    };
    for (auto [name, command] : commands) {
        SCOPED_TRACE(name);
        // Without a canvas nothing is asked; with one, one repaint.
        grid.SetCanvas(nullptr);
        (grid.*command)();
        EXPECT_TRUE(adapter.updated.empty());
        // Each command runs a second time here, now with a canvas. For toggles this restores the
        // first state; for the kind commands it repeats the kind already set, and a repaint is
        // asked for even so.
        grid.SetCanvas(&canvas);
        (grid.*command)();
        ASSERT_EQ(adapter.updated.size(), 1u);
        EXPECT_EQ(adapter.updated[0], &widget);
        adapter.updated.clear();
    }
    PL_Window::SetAdapter(previous);
}

// A canvas view with or without a grid control, as the drawing view makes it.
class GridView : public CCanvasView {
public:
    explicit GridView(bool withGrid) : CCanvasView(nullptr, false, "GridView")
    {
        if (withGrid)
            InitGridControl();
    }
    DT_ToolManager* GetToolManager() override { return nullptr; }
    void Draw(CGraphicOps&) override {}
};

struct Ui {
    bool enabled;
    bool check;
    bool checkInMenu;
    QString text;
};

Ui Update(QObject* view, const char* slot)
{
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    // invokeMethod() returns false when no slot fits the name and argument, so a misspelt slot
    // fails here. The view lives in the calling thread, so the call is direct and cmd is filled
    // when it returns.
    EXPECT_TRUE(QMetaObject::invokeMethod(view, slot, Q_ARG(GUT_CmdUI*, &cmd)));
    return {cmd.IsEnabled(), cmd.IsChecked(), cmd.IsCheckedInMenu(), cmd.GetText().ToQString()};
}

TEST(GridControl, CommandTextsAndMarksThroughTheView)
{
    GridView view(true);
    CGridControl* grid = view.GetGridControl();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWorldSize(), 5000);
    // The default comes from the configuration, so the starting state is set by hand.
    if (!grid->IsVisible())
        grid->OnShowHideGrid();

    // The text names what the command would do next, so a visible grid reads "Hide". The plain
    // slot also sets the mark, while the menu slot leaves it off.
    Ui ui = Update(&view, "OnUpdateShowHideGrid");
    EXPECT_EQ(ui.text, "Hide &Grid");
    EXPECT_TRUE(ui.check);
    EXPECT_FALSE(ui.checkInMenu);
    ui = Update(&view, "OnUpdateShowHideGridMenu");
    EXPECT_EQ(ui.text, "Hide &Grid");
    EXPECT_FALSE(ui.check);
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "OnShowHideGridMenu"));
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(Update(&view, "OnUpdateShowHideGrid").text, "Show &Grid");
    EXPECT_FALSE(Update(&view, "OnUpdateShowHideGrid").check);
    EXPECT_EQ(Update(&view, "OnUpdateShowHideGridMenu").text, "Show &Grid");
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "OnShowHideGrid"));
    EXPECT_TRUE(grid->IsVisible());

    ui = Update(&view, "OnUpdateOverlayGrid");
    EXPECT_EQ(ui.text, "Overla&y");
    EXPECT_FALSE(ui.check);
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "OnOverlayGrid"));
    EXPECT_TRUE(grid->IsOverlay());
    ui = Update(&view, "OnUpdateOverlayGrid");
    EXPECT_EQ(ui.text, "Underla&y");
    EXPECT_TRUE(ui.check);
    EXPECT_FALSE(ui.checkInMenu);
    ui = Update(&view, "OnUpdateOverlayGridMenu");
    EXPECT_EQ(ui.text, "Underla&y");
    EXPECT_FALSE(ui.check);
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "OnOverlayGridMenu"));
    EXPECT_FALSE(grid->IsOverlay());

    // The kind and option marks, shown in menus too.
    struct Mark {
        const char* command;
        bool twelve, sixteen, plain, tv, ratio;
    } marks[] = {
        {"On16FieldGrid", false, true, false, false, false},
        {"OnNormalGrid", false, false, true, false, false},
        {"On12FieldGrid", true, false, false, false, false},
        {"OnTVSafety", true, false, false, true, false},
        {"OnRatioField", true, false, false, true, true},
        {"OnTVSafety", true, false, false, false, true},
    };
    // The rows build on each other: options stay set when another option changes, so TV safety is
    // still marked in the OnRatioField row and goes off at its second call.
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.command);
        ASSERT_TRUE(QMetaObject::invokeMethod(&view, m.command));
        const std::pair<const char*, bool> expected[] = {{"OnUpdate12FieldGrid", m.twelve},
                                                         {"OnUpdate16FieldGrid", m.sixteen},
                                                         {"OnUpdateNormalGrid", m.plain},
                                                         {"OnUpdateTVSafety", m.tv},
                                                         {"OnUpdateRatioField", m.ratio}};
        for (auto [slot, on] : expected) {
            const Ui u = Update(&view, slot);
            EXPECT_EQ(u.check, on) << slot;
            EXPECT_EQ(u.checkInMenu, on) << slot;
            EXPECT_TRUE(u.enabled) << slot;
        }
    }
    EXPECT_DOUBLE_EQ(view.GetTargetAspectRatio(), 1.0); // the base view has no grid opinion
}

TEST(GridControl, WithoutAGridControlTheCommandsAreDisabled)
{
    GridView view(false);
    EXPECT_EQ(view.GetGridControl(), nullptr);
    for (const char* slot : {"OnUpdateShowHideGrid", "OnUpdateShowHideGridMenu", "OnUpdateNormalGrid",
                             "OnUpdate12FieldGrid", "OnUpdate16FieldGrid", "OnUpdateOverlayGrid",
                             "OnUpdateOverlayGridMenu", "OnUpdateTVSafety", "OnUpdateRatioField"}) {
        SCOPED_TRACE(slot);
        // The command went in enabled, so false proves that the slot handled the missing control.
        EXPECT_FALSE(Update(&view, slot).enabled);
    }
    // invokeMethod() reports that the slot was found and called; the commands have to return
    // without a grid to act on.
    for (const char* command : {"OnShowHideGrid", "OnShowHideGridMenu", "OnNormalGrid", "On12FieldGrid",
                                "On16FieldGrid", "OnOverlayGrid", "OnOverlayGridMenu", "OnTVSafety", "OnRatioField"})
        EXPECT_TRUE(QMetaObject::invokeMethod(&view, command)) << command;
}

} // namespace
