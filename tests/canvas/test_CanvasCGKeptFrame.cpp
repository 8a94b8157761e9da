// A window canvas drawing between paints on the frame its widget keeps: the
// rectangle it asks the widget to show again holds every pixel it changed,
// and no more than the shapes' neighbourhood.
#include "canvas/VS_CanvasObj.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/platform/PL_KeptFrameRegion.h"
#include "core/settings/PR_Preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The frame, the canvas window and the projection share this size, so vertex coordinates in the
// rows below are frame pixels, with y running down.
constexpr int W = 200, H = 120;

const VS_RGBA kRed(255, 0, 0, 255);
const VS_RGBA kBlue(0, 0, 255, 255);

// The views' adapter for one widget that keeps a frame.
struct KeepingAdapter : PL_WindowAdapter, PL_KeptFrameRegion {
    // Painting and the kept frame share one image, so whatever the canvas draws on ends up in the
    // pixels the test compares.
    QPaintDevice* PaintDevice(QWidget*) const override { return &frame; }
    QSize Size(QWidget*) const override { return frame.size(); }
    void Update(QWidget*) const override {}
    QPoint MouseLocation(QWidget*) const override { return QPoint(); }
    QPaintDevice* KeptFrame(QWidget*) const override { return &frame; }
    void ShowKeptFrame(QWidget*) const override { ++whole; }
    // Each requested rectangle is kept as it came, so the test can check how many there were as
    // well as their extent. The recording members are mutable because the adapter's overrides are
    // const.
    void ShowKeptFrameRect(QWidget*, const QRect& rect) const override { shown.push_back(rect); }
    mutable QImage frame{W, H, QImage::Format_ARGB32_Premultiplied};
    mutable int whole = 0;
    mutable std::vector<QRect> shown;
};

// The bounding box of the pixels that differ.
QRect Changed(const QImage& a, const QImage& b)
{
    // A default QRect is null, and uniting it with another rectangle gives that other one. Equal
    // images therefore return an empty box, which callers test with isEmpty(). Both images must
    // have the same size, as the loops use that of a.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

VS_Matrix PixelProjection()
{
    // Scaling comes before the shift: x = 200 becomes 2 and then 1, and y = 120 becomes -2 and
    // then -1. Pixel (0, 0) lands on (-1, 1) and the centre (100, 60) on (0, 0).
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(2.0f / W, -2.0f / H, 1);
    m.Translate(-1, 1, 0);
    return m;
}

void Vertices(VS_Canvas& c, unsigned kind, std::vector<VS_Vector> v, VS_RGBA colour)
{
    // The vector is a parameter taken by value, so its storage lasts from SetArray until
    // ClearArrays, and the canvas is left with no array when the call returns.
    c.SetArray(v.data(), v.size(), colour);
    c.RenderVertices(kind, static_cast<unsigned>(v.size()), 0, nullptr, nullptr);
    c.ClearArrays();
}

} // namespace

TEST(CanvasCGKeptFrame, ShowsAgainOnlyTheRectangleItDrewOn)
{
    KeepingAdapter adapter;
    // The adapter and the renderer type are shared by the whole process, so their earlier values
    // are saved here for the end of the test.
    const PL_WindowAdapter* previousAdapter = PL_Window::GetAdapter();
    PL_Window::SetAdapter(&adapter);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int renderer = prefs->RendererType();
    prefs->SetRendererType(13);

    static int token;
    QWidget* widget = reinterpret_cast<QWidget*>(&token); // a key for the adapter only
    // Declared after the adapter, the canvas is destroyed before it.
    std::unique_ptr<VS_Canvas> canvas(VS_FrameworkCG::GetInstance()->CreateCanvas());
    canvas->Create(PL_Window(widget));
    canvas->SetWindowPos(0, 0, W, H);
    canvas->SetProjectionMatrix(PixelProjection());
    canvas->SetBackground(VS_RGBA(255, 255, 255, 255));

    struct Row {
        const char* what;
        std::function<void(VS_Canvas&)> draw;
        // The limit is on the area, not on each side. The triangle's box is 40 by 30, so 50 * 40
        // leaves room for about five pixels on every side for antialiasing and rounding.
        int maxArea; // pixels the rectangle may cover at most
    };
    const std::vector<Row> rows = {
        {"a filled triangle",
         [](VS_Canvas& c) { Vertices(c, VS_CanvasObjBuilder::TriangleList, {{20, 20, 0}, {60, 20, 0}, {20, 50, 0}}, kRed); },
         50 * 40},
        {"a wide segment, as a brush's newest piece",
         [](VS_Canvas& c) {
             c.SetLineWidth(12);
             Vertices(c, VS_CanvasObjBuilder::LineList, {{100, 60, 0}, {130, 70, 0}}, kBlue);
             // The rows share one canvas, so each row that widens the line sets it back to 1 for
             // those after it.
             c.SetLineWidth(1);
         },
         50 * 40},
        {"a stroked path",
         [](VS_Canvas& c) {
             c.SetLineWidth(5);
             c.BeginPath();
             // The points span 40 by 30 pixels. The limit of 52 * 42 leaves six on each side, of
             // which half the line width takes 2.5.
             c.AddVertice(VS_Vector(150, 10, 0));
             c.AddVertice(VS_Vector(190, 30, 0));
             c.AddVertice(VS_Vector(170, 40, 0));
             c.EndObject();
             c.SetStrokeColor(kBlue);
             c.StrokePath();
             c.SetLineWidth(1);
         },
         52 * 42},
        {"a filled ellipse",
         [](VS_Canvas& c) {
             c.BeginPath();
             c.AddEllipse(VS_Vector(30, 80, 0), VS_Vector(70, 110, 0));
             c.SetFillColor(kRed);
             c.FillPath();
         },
         50 * 40},
        {"a segment of no length (drawn or not, its spot at most)",
         [](VS_Canvas& c) {
             c.SetLineWidth(6);
             Vertices(c, VS_CanvasObjBuilder::LineList, {{120, 100, 0}, {120, 100, 0}}, kRed);
             c.SetLineWidth(1);
         },
         20 * 20},
        {"nothing", [](VS_Canvas&) {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        adapter.frame.fill(Qt::white);
        adapter.shown.clear();
        adapter.whole = 0;
        // A deep copy, so the comparison has pixels that the drawing cannot reach.
        const QImage before = adapter.frame.copy();
        ASSERT_TRUE(canvas->BeginDraw(true, false, false));
        row.draw(*canvas);
        canvas->EndDraw(true);
        const QRect changed = Changed(before, adapter.frame);
        EXPECT_EQ(adapter.whole, 0) << "never the whole widget";
        if (changed.isEmpty()) {
            // Asking for a little more than was drawn costs little.
            for (const QRect& r : adapter.shown)
                EXPECT_LE(r.width() * r.height(), row.maxArea);
            // Only the row that draws nothing has a zero limit; it must ask for no rectangle at
            // all, while the segment of no length may ask for a small one.
            if (row.maxArea == 0)
                EXPECT_TRUE(adapter.shown.empty()) << "nothing drawn, nothing to show";
            continue;
        }
        // This has to stop the test on failure, since front() on an empty vector is undefined.
        ASSERT_EQ(adapter.shown.size(), 1u);
        const QRect shown = adapter.shown.front();
        EXPECT_TRUE(shown.contains(changed)) << "changed " << changed.x() << "," << changed.y() << " "
                                             << changed.width() << "x" << changed.height() << "; shown "
                                             << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                             << shown.height();
        EXPECT_LE(shown.width() * shown.height(), row.maxArea);
    }

    // A clear covers the canvas's rectangle: all of it is shown again.
    adapter.frame.fill(Qt::black);
    adapter.shown.clear();
    // The canvas now covers rows 40 to 119 of the black frame. Row 10 must stay black, and row 60
    // must take the white background set earlier.
    canvas->SetWindowPos(0, 40, W, 80);
    ASSERT_TRUE(canvas->BeginDraw(true, true, false));
    canvas->EndDraw(true);
    ASSERT_EQ(adapter.shown.size(), 1u);
    EXPECT_TRUE(adapter.shown.front().contains(QRect(0, 40, W, 80)));
    EXPECT_TRUE(QRect(0, 0, W, H).contains(adapter.shown.front()));
    EXPECT_EQ(adapter.frame.pixelColor(5, 10), QColor(Qt::black)) << "above the canvas, untouched";
    EXPECT_EQ(adapter.frame.pixelColor(5, 60), QColor(Qt::white));

    prefs->SetRendererType(renderer);
    // The adapter is a local object, so PL_Window must stop pointing to it before it goes out of
    // scope.
    PL_Window::SetAdapter(previousAdapter);
}

TEST(CanvasCGKeptFrame, AnAdapterWithoutRectanglesShowsTheWholeFrame)
{
    // It does not derive from PL_KeptFrameRegion, so the canvas has no rectangle call to make and
    // must use ShowKeptFrame.
    struct WholeAdapter : PL_WindowAdapter {
        QPaintDevice* PaintDevice(QWidget*) const override { return &frame; }
        QSize Size(QWidget*) const override { return frame.size(); }
        void Update(QWidget*) const override {}
        QPoint MouseLocation(QWidget*) const override { return QPoint(); }
        QPaintDevice* KeptFrame(QWidget*) const override { return &frame; }
        void ShowKeptFrame(QWidget*) const override { ++whole; }
        mutable QImage frame{W, H, QImage::Format_ARGB32_Premultiplied};
        mutable int whole = 0;
    } adapter;
    adapter.frame.fill(Qt::white);
    const PL_WindowAdapter* previousAdapter = PL_Window::GetAdapter();
    PL_Window::SetAdapter(&adapter);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int renderer = prefs->RendererType();
    prefs->SetRendererType(13);
    static int token;
    QWidget* widget = reinterpret_cast<QWidget*>(&token);
    std::unique_ptr<VS_Canvas> canvas(VS_FrameworkCG::GetInstance()->CreateCanvas());
    canvas->Create(PL_Window(widget));
    canvas->SetWindowPos(0, 0, W, H);
    canvas->SetProjectionMatrix(PixelProjection());
    // Even the pass that draws nothing expects one whole show, unlike the empty row of the test
    // above.
    for (int draws : {0, 1}) {
        SCOPED_TRACE(draws);
        adapter.whole = 0;
        ASSERT_TRUE(canvas->BeginDraw(true, false, false));
        if (draws)
            Vertices(*canvas, VS_CanvasObjBuilder::TriangleList, {{20, 20, 0}, {60, 20, 0}, {20, 50, 0}}, kRed);
        canvas->EndDraw(true);
        EXPECT_EQ(adapter.whole, 1) << "every draw between paints is shown, as before";
    }
    // The point is inside the triangle: 5/40 + 5/30 is about 0.29, below the 1 of its slanted
    // side.
    EXPECT_EQ(adapter.frame.pixelColor(25, 25), QColor(255, 0, 0));
    prefs->SetRendererType(renderer);
    PL_Window::SetAdapter(previousAdapter);
}
