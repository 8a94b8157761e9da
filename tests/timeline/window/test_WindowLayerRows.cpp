// Layer rows and frame symbols drawn by a real toolkit window, each grab
// compared with a reference drawn with QPainter from the model at the rows'
// and symbols' geometry. Tolerance: symbols and the row's boxes, triangles
// and markers must match exactly (no pixel differs); the areas the style and
// the font draw (check box, icons, name) are masked out of the comparison
// and probed for their colours instead.

#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "support/WaitFor.h"
#include "timeline/layers/TL_FrameSymbols.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/toolkit/TL_ScrollControls.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Renders the layer rows and frame symbols in a live widget and checks the pixels, then checks
// what double clicks on a row do. A test puts its drawing into the PaintWindow's paint callback,
// Grab turns the widget into an image, and a Reference of the same size draws the expected scene
// independently. Differences counts the pixels that disagree, while CountNear probes for a colour
// inside an area. Both images start from this background, so untouched pixels agree as well.
// Colours are packed with red in the low byte: 0x28 = 40 red, 0x3C = 60 green, 0x50 = 80 blue.
constexpr unsigned long kBack = 0x503C28; // (40, 60, 80)
constexpr int kH = 19;

QColor Q(unsigned long c) { return TL_GraphicToolbox::ToQColor(c); }

// A window whose painting and double-click handling are supplied by the running test. The
// callbacks capture the test's locals by reference, so they are valid only until the test body
// returns.
struct PaintWindow : TL_BasicWindow {
    std::function<void(TL_GraphicToolbox*)> paint;
    std::function<void(int, int)> doubleClick;
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect&) override
    {
        // Larger than the 500 x 240 widget, so the whole surface is reset to the background before
        // a callback draws. Without it, pixels the callback leaves alone would not match the
        // reference's own fill.
        toolbox->DrawSolidRectangle(0, 0, 2000, 2000, kBack);
        if (paint)
            paint(toolbox);
    }
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags) override
    {
        if (doubleClick)
            doubleClick(x, y);
    }
    void OnExternalDrop(unsigned long) override {}
};

// The reference painter: the toolbox's primitives as the geometry states them.
class Reference {
public:
    // The painter is open from construction until Done, so drawing calls belong between the two.
    explicit Reference(QSize size) : image(size, QImage::Format_RGB32)
    {
        image.fill(Q(kBack));
        painter.begin(&image);
    }
    QImage Done()
    {
        // Ending the painter first completes the drawing before the image is handed out; nothing
        // can be drawn on this Reference afterwards.
        painter.end();
        return image;
    }
    void Line(int x1, int y1, int x2, int y2, unsigned long c)
    {
        // With a one-pixel square-capped pen both end points are painted, so a line from x1 to x2
        // covers |x2 - x1| + 1 pixels, also when x2 is smaller than x1. The peg caps at 6 px rely
        // on this.
        painter.setPen(QPen(Q(c), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(x1, y1, x2, y2);
    }
    void Rect(int x, int y, int w, int h, unsigned long c)
    {
        // Narrow symbols can produce zero or negative sizes, for example w - 4 at a width of 4 or
        // less; those draw nothing.
        if (w > 0 && h > 0)
            painter.fillRect(QRect(x, y, w, h), Q(c));
    }
    void Polygon(std::initializer_list<QPoint> points, unsigned long c)
    {
        // The fill is drawn without a pen and the outline is then added as a polyline. A polyline
        // is not closed, so the edge from the last point back to the first gets no outline and the
        // order of the points matters.
        QPolygon polygon(points);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Q(c));
        painter.drawPolygon(polygon);
        painter.setPen(QPen(Q(c), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polygon);
    }
    // A box with light left and top edges and dark right and bottom ones.
    void Box(int x, int y, int w, int h, unsigned long light, unsigned long face, unsigned long dark)
    {
        // The order of the four edges decides the corners: the top line is drawn after the right
        // one, so the top right corner is light, and the bottom line comes last, so the bottom
        // left corner is dark.
        Rect(x, y, w, h, face);
        Line(x, y, x, y + h - 1, light);
        Line(x + w - 1, y, x + w - 1, y + h - 1, dark);
        Line(x, y, x + w - 1, y, light);
        Line(x, y + h - 1, x + w - 1, y + h - 1, dark);
    }

    // Declared before the painter so that it is destroyed after it; a painter must not outlive the
    // image it paints on.
    QImage image;
    QPainter painter;
};

// Pixels inside area (minus the masks) that differ between two images.
int Differences(const QImage& a, const QImage& b, const QRect& area, const std::vector<QRect>& masks = {})
{
    // QRect's bottom and right are the last coordinates inside the area, hence the inclusive
    // loops. The area must lie within both images. Both are Format_RGB32, so whole pixel values
    // can be compared.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool masked = false;
            for (const QRect& m : masks)
                masked = masked || m.contains(x, y);
            if (!masked && a.pixel(x, y) != b.pixel(x, y))
                ++n;
        }
    return n;
}

// Counts the pixels whose red, green and blue each lie within the tolerance of the wanted colour.
// Tolerance 0 asks for an exact match; text needs a wider one because its edges are blended with
// the background.
int CountNear(const QImage& image, const QRect& area, unsigned long colour, int tolerance)
{
    const QColor want = Q(colour);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
                std::abs(c.blue() - want.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Builds a shown top-level widget with the toolkit window's widget inside it. The two unique_ptrs
// own their objects; impl and widget are plain pointers that the fixture never deletes itself.
class WindowLayerRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = std::make_unique<QWidget>();
        top->resize(520, 260);
        window = std::make_unique<PaintWindow>();
        impl = new TL_BasicWindowQT;
        window->SetImplementation(impl);
        // The widget is created here, after the implementation has been attached to the window,
        // and can only be fetched afterwards.
        impl->CreateQTWindow(top.get(), 0);
        widget = impl->GetQTWindow();
        widget->setGeometry(0, 0, 500, 240);
        top->show();
        // A fatal failure here makes the test framework skip the test body, so no grab is taken of
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    }
    void TearDown() override
    {
        // The accelerators are set through a static function and may point to a local of the test
        // body, which is already gone at this point. Clearing them keeps the next test from using
        // a dangling pointer.
        TL_BasicWindowQT::SetAccelerators(nullptr);
        window.reset();
        top.reset();
    }
    QImage Grab()
    {
        // Pending events, layout and paints included, are handled before the grab, which then
        // renders the widget once more. The paint callback can therefore run several times per
        // call and must give the same picture each time.
        widget->update();
        QApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A toolbox without a painter, used just to ask for the widget's colours. Tests that change
    // the palette do so before calling this.
    TL_GraphicToolbox Colours() const { return TL_GraphicToolbox(nullptr, widget); }

    std::unique_ptr<QWidget> top;
    std::unique_ptr<PaintWindow> window;
    TL_BasicWindowQT* impl = nullptr;
    QWidget* widget = nullptr;
};

// ---- symbols ----

// The peg symbol of the four channels as the geometry states it.
void ReferencePeg(Reference& r, int L, int T, int w, int h, int path, int rotation, int scale, int child, bool selected)
{
    // For path, rotation and scale, 0 means nothing, 1 a thin bar or line, and 2 a key with its
    // thicker shape. A child value of 1 gets past this check but adds no shape of its own.
    if (!path && !rotation && !scale && !child)
        return;
    auto colour = [selected](int type) -> unsigned long { return selected ? 0xFFFFFF : (type == 2 ? 0 : 0x646464); };
    unsigned long pc = colour(path);
    bool key = path == 2;
    // A child key shows as a red block where the path has no key of its own, and this replaces the
    // path's colour even when selected. With path 1 and child 2, the last cell of the test, the
    // block is drawn instead of the thin bar.
    if (path != 2 && child == 2) {
        pc = 0x0000C0;
        key = true;
    }
    if (key)
        r.Rect(L + 2, T + 6, w - 4, h - 12, pc);
    else if (path == 1)
        r.Rect(L, T + 7, w, h - 15, pc);
    if (rotation == 2) {
        // The shorter cap line needs a width above 5. At 5 px it would run from L + 3 back to L +
        // 1 and, since reversed lines are painted too, would add three unwanted pixels; at 6 px it
        // runs from L + 3 to L + 2 and gives two.
        if (L + 2 < L + w - 3)
            r.Line(L + 3, T + 2, L + w - 4, T + 2, colour(rotation));
        r.Line(L + 2, T + 3, L + w - 3, T + 3, colour(rotation));
    } else if (rotation == 1) {
        r.Line(L, T + 3, L + w - 1, T + 3, colour(rotation));
    }
    if (scale == 2) {
        // The scale caps mirror the rotation's: the longer line lies nearer the centre and the
        // shorter one outside it, with the same width limit.
        r.Line(L + 2, T + h - 4, L + w - 3, T + h - 4, colour(scale));
        if (L + 2 < L + w - 3)
            r.Line(L + 3, T + h - 3, L + w - 4, T + h - 3, colour(scale));
    } else if (scale == 1) {
        r.Line(L, T + h - 5, L + w - 1, T + h - 5, colour(scale));
    }
}

TEST_F(WindowLayerRows, PegSymbolsMatchTheirReference)
{
    using F = TL_PegSymbol::FrameType;
    // The first four numbers use the values that ReferencePeg reads as 0, 1 and 2; they are cast
    // to the symbol's enum when drawing.
    struct Cell {
        int path, rotation, scale, child, width;
        bool selected;
    };
    const std::vector<Cell> cells = {
        {0, 0, 0, 2, 12, false}, // child peg only: a red block
        {0, 0, 0, 2, 12, true},  // red even when selected
        {2, 2, 2, 0, 12, false}, // keys everywhere: block and two-line caps
        {2, 2, 2, 0, 5, false},  // at 5 px only the second cap line
        {2, 2, 2, 0, 6, false},  // at 6 px both
        {1, 1, 1, 0, 12, false}, // in between: thin grey lines
        {2, 1, 0, 1, 12, true},  // selected: white
        {0, 0, 0, 0, 12, false}, // nothing
        {1, 2, 1, 2, 9, false},
    };
    window->paint = [&](TL_GraphicToolbox* t) {
        // Cells start 20 pixels apart and are at most 12 wide, so a symbol that paints beyond its
        // cell shows up as a difference in the gap.
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            TL_PegSymbol symbol(nullptr, F(c.path), F(c.rotation), F(c.scale), F(c.child));
            symbol.SetSelectMode(c.selected);
            symbol.Draw(t, 10 + 20 * static_cast<int>(i), 30, 0, 0, c.width, kH);
        }
    };
    const QImage grab = Grab();
    Reference r(grab.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        ReferencePeg(r, 10 + 20 * static_cast<int>(i), 30, c.width, kH, c.path, c.rotation, c.scale, c.child,
                     c.selected);
    }
    const QImage reference = r.Done();
    EXPECT_EQ(Differences(grab, reference, QRect(0, 0, 240, 80)), 0);

    // The child-only cell holds its 8 x 7 red block and nothing else.
    EXPECT_EQ(CountNear(grab, QRect(10, 30, 12, kH), 0x0000C0, 0), 8 * 7);
    // The remaining 12 * 19 - 56 = 172 pixels must still be background, which rules out stray caps
    // or lines.
    EXPECT_EQ(CountNear(grab, QRect(10, 30, 12, kH), kBack, 0), 12 * kH - 8 * 7);
    // At 5 px the rotation cap is one pixel on one line: only (L + 2, T + 3) of rows T + 2 .. T + 3.
    EXPECT_EQ(CountNear(grab, QRect(70, 32, 5, 2), 0, 0), 1);
    // Cell 3 starts at L = 70 and T = 30, so (L + 2, T + 3) is (72, 33).
    EXPECT_EQ(grab.pixelColor(72, 33), QColor(0, 0, 0));
    // At 6 px both lines: (L + 3 .. L + 2) is two pixels, (L + 2 .. L + 3) too.
    EXPECT_EQ(CountNear(grab, QRect(90, 32, 6, 1), 0, 0), 2);
    EXPECT_EQ(CountNear(grab, QRect(90, 33, 6, 1), 0, 0), 2);
}

TEST_F(WindowLayerRows, DrawingKeyAndExposureSymbolsMatchTheirReference)
{
    window->paint = [&](TL_GraphicToolbox* t) {
        // Widths on both sides of the symbol's limits: 2 and 3 need the stem moved, and 7 and 8
        // lie either side of the second stem line.
        const int widths[] = {2, 3, 7, 8, 12};
        for (int i = 0; i < 5; ++i) {
            TL_DrawingSymbol start(nullptr, TL_DrawingSymbol::kDrawingStart);
            start.Draw(t, 10 + 20 * i, 20, 0, 0, widths[i], kH);
            TL_DrawingSymbol repeat(nullptr, TL_DrawingSymbol::kRepetition);
            repeat.SetSelectMode(i == 4);
            repeat.Draw(t, 10 + 20 * i, 50, 0, 0, widths[i], kH);
        }
        TL_KeyFrameSymbol key;
        key.Draw(t, 120, 20, 0, 0, 10, kH);
        key.SetSelectMode(true);
        key.Draw(t, 140, 20, 0, 0, 10, kH);
        // A block of three selected frames, a single frame, and an unselected block.
        const TL_ExposureSymbol::SymbolType types[] = {TL_ExposureSymbol::kFirst, TL_ExposureSymbol::kInside,
                                                       TL_ExposureSymbol::kLast, TL_ExposureSymbol::kSingle,
                                                       TL_ExposureSymbol::kNone};
        for (int i = 0; i < 5; ++i) {
            TL_ExposureSymbol selected(nullptr, types[i]);
            selected.SetSelectMode(true);
            selected.Draw(t, 10 + 10 * i, 90, 0, 0, 10, kH);
            TL_ExposureSymbol plain(nullptr, types[i]);
            plain.Draw(t, 10 + 10 * i, 130, 0, 0, 10, kH);
        }
    };
    const QImage grab = Grab();
    Reference r(grab.size());
    const int widths[] = {2, 3, 7, 8, 12};
    for (int i = 0; i < 5; ++i) {
        const int L = 10 + 20 * i;
        const int w = widths[i];
        // The stem stands left of the middle. For w = 2 or 3 the first formula gives L, which
        // would put the stem at L - 1, outside the cell, so c moves to L + 1 and the stem lands on
        // L. For w = 8, c is L + 3 and the stem's lines are at L + 2 and L + 1.
        int c = L + w / 2 - 1;
        if (c == L)
            c = L + w / 2;
        r.Line(c - 1, 25, c - 1, 20 + kH - 6, 0);
        if (w > 7)
            r.Line(c - 2, 25, c - 2, 20 + kH - 6, 0);
        r.Line(c, 20 + kH / 2, L + w - 1, 20 + kH / 2, 0);
        // At w = 2 this runs from L + 1 back to L and fills both pixels; at w = 3 it is the single
        // pixel L + 1.
        r.Line(L + 1, 50 + kH / 2, L + w - 2, 50 + kH / 2, i == 4 ? 0xFFFFFF : 0);
    }
    r.Rect(122, 26, 6, kH - 13, 0);
    r.Rect(142, 26, 6, kH - 13, 0xFFFFFF);
    // Stops before the fifth type, kNone, which must draw nothing even when selected; the
    // comparison area covers its cell.
    for (int i = 0; i < 4; ++i) {
        // B is T + kH, one row below the 19 rows of the cell, so the frame's bottom line lies
        // outside the height passed to Draw.
        const int L = 10 + 10 * i, T = 90, R = L + 9, B = T + kH;
        r.Line(L, T, R, T, 0xFFFFFF);
        r.Line(L, B, R, B, 0xFFFFFF);
        if (i == 0 || i == 3)
            r.Line(L, T, L, B, 0xFFFFFF);
        if (i == 2 || i == 3)
            r.Line(R, T, R, B, 0xFFFFFF);
        // A first or inside frame continues to the right, so instead of a full right edge it gets
        // a four-pixel tick from B - 3 to B.
        if (i == 0 || i == 1)
            r.Line(R, B - 3, R, B, 0xFFFFFF);
    }
    const QImage reference = r.Done();
    EXPECT_EQ(Differences(grab, reference, QRect(0, 0, 200, 170)), 0);

    // One vertical line at 7 px, two at 8: count the columns holding the 9-pixel stem.
    auto stems = [&](int left, int width) {
        // The stem covers rows 25 to 33, which is kH - 10 = 9 pixels. The horizontal line adds one
        // black pixel to the columns it crosses, so those do not reach nine and are not counted.
        int n = 0;
        for (int x = left; x < left + width; ++x)
            n += CountNear(grab, QRect(x, 25, 1, kH - 10), 0, 0) == kH - 10;
        return n;
    };
    EXPECT_EQ(stems(50, 7), 1);
    EXPECT_EQ(stems(70, 8), 2);
    // Unselected exposure symbols draw nothing.
    EXPECT_EQ(CountNear(grab, QRect(10, 130, 60, kH + 1), kBack, 0), 60 * (kH + 1));
}

// ---- rows ----

struct RowCase {
    const char* what;
    // The cases are filled in by position, so the order of these flags must match the tables that
    // use them.
    bool selected, current, locked, note, excluded, childSelected, collapsed, hasChildren;
    TL_Layer::LineMode line;
};

// The row's drawing without the style's and the font's parts.
void ReferenceRow(Reference& r, const TL_GraphicToolbox& colours, TL_Layer& row, int left, int top, int L)
{
    // left is where the row itself starts and moves with scrolling; L is where the toggle column
    // starts and stays put. Without scrolling both are the same.
    const int w = row.GetWidth();
    const int h = row.GetHeight();
    const int W = row.GetVisibilityToggle().GetWidth();
    const unsigned long bg = row.GetRowBackgroundColor(colours);
    const unsigned long light = colours.GetHilightColor();
    const unsigned long dark = colours.GetShadowColor();
    // The drawing order matters: the row's box comes first, then the triangle, then the toggle
    // column, which covers whatever has scrolled beneath it, and the marker line last, on top of
    // both boxes.
    r.Box(left, top, w, h, light, bg, dark);
    const TL_CollapseExpandControl& c = row.GetCollapseControl();
    const int X = left + c.GetPositionX();
    const int Y = top + c.GetPositionY();
    const unsigned long fill = colours.GetSelectionColor();
    const unsigned long shadow = colours.GetDarkShadowColor();
    // A control in neither state, as for a row without children, gets no triangle.
    if (c.GetState() == TL_CollapseExpandControl::kExpanded) {
        r.Polygon({{X, Y + 3}, {X + 13, Y + 3}, {X + 6, Y + 10}}, fill);
        r.Line(X, Y + 3, X + 13, Y + 3, shadow);
        r.Line(X, Y + 4, X + 7, Y + 11, shadow);
        r.Line(X + 13, Y + 3, X + 7, Y + 9, light);
    } else if (c.GetState() == TL_CollapseExpandControl::kCollapsed) {
        r.Polygon({{X + 3, Y}, {X + 3, Y + 13}, {X + 10, Y + 6}}, fill);
        r.Line(X + 3, Y, X + 3, Y + 13, shadow);
        r.Line(X + 4, Y, X + 11, Y + 7, shadow);
        r.Line(X + 4, Y + 12, X + 10, Y + 6, light);
    }
    r.Box(L, top, W + 12, h, light, bg, dark);
    // Removes the dark right edge the box has just drawn, so the column runs into the row without
    // a seam. The two short lines below then restore the light top and dark bottom edges across
    // the join, reaching one pixel into the row.
    r.Rect(L + W + 11, top, 1, h, bg);
    r.Line(L + W + 11, top, L + W + 12, top, light);
    r.Line(L + W + 10, top + h - 1, L + W + 12, top + h - 1, dark);
    // The marker ends at left + w, one pixel past the row's box. For the rows at x = 20 with a
    // width of 360 that is x = 380, still inside the compared area.
    if (row.GetLineMode() == TL_Layer::kLineTop)
        r.Line(left, top, left + w, top, fill);
    else if (row.GetLineMode() == TL_Layer::kLineBottom)
        r.Line(left, top + h - 1, left + w, top + h - 1, fill);
}

// What the style and the font draw: the check box, the icons and the name.
std::vector<QRect> RowMasks(TL_Layer& row, int left, int top, int L)
{
    // The check box and the note icon are placed from L and stay in the toggle column, while the
    // kind's icon and the name are placed from left and scroll. Both bitmaps are read for rows
    // with and without a note, so neither may be null.
    const TL_RadioButton& toggle = row.GetVisibilityToggle();
    const TL_Bitmap* icon = row.GetLayerImage();
    const TL_Bitmap* note = row.GetAnnotationImage();
    const int h = row.GetHeight();
    return {QRect(L + toggle.GetPositionX(), top + toggle.GetPositionY(), toggle.GetWidth(), toggle.GetHeight()),
            QRect(left + row.GetIconX(), top + (h - icon->GetHeight()) / 2, icon->GetWidth(), icon->GetHeight()),
            // The name's descenders may reach over the row's bottom edge.
            QRect(left + row.GetNameX(), top + 1, row.GetWidth() - row.GetNameX() - 1, h),
            QRect(L + toggle.GetWidth() + 2, top + (h - note->GetHeight()) / 2, note->GetWidth(), note->GetHeight())};
}

TEST_F(WindowLayerRows, RowsMatchTheirReferenceInEveryState)
{
    // A face colour with a channel above 223, so an excluded row shows 255 there.
    QPalette palette = widget->palette();
    // The palette must be set before the rows are drawn and before the toolbox is asked for its
    // colours, since the expected backgrounds are worked out from this face colour.
    palette.setColor(QPalette::Button, QColor(230, 100, 50));
    widget->setPalette(palette);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // The preferences are a shared instance, so the value is saved and later put back for other
    // tests.
    const bool savedPreference = prefs->m_selectionAlwaysVisible;
    prefs->m_selectionAlwaysVisible = false;

    const RowCase cases[] = {
        {"plain expanded", false, false, false, false, false, false, false, true, TL_Layer::kLineNone},
        {"selected", true, false, false, false, false, false, true, true, TL_Layer::kLineTop},
        {"selected current", true, true, false, false, false, false, false, false, TL_Layer::kLineBottom},
        {"locked", false, false, true, false, false, false, false, false, TL_Layer::kLineNone},
        {"note", false, false, false, true, false, false, false, false, TL_Layer::kLineNone},
        {"locked note", true, false, true, true, false, false, false, false, TL_Layer::kLineNone},
        {"excluded", false, false, false, false, true, false, false, false, TL_Layer::kLineNone},
        {"hidden child selected", false, false, false, false, false, true, true, true, TL_Layer::kLineNone},
        {"excluded child selected", false, false, false, false, true, true, true, true, TL_Layer::kLineNone},
    };
    std::vector<std::unique_ptr<TL_Layer>> rows;
    for (const RowCase& c : cases) {
        auto row = std::make_unique<TL_MediaLayer>(nullptr, UT_String("Clip layer"), 2, true, c.hasChildren,
                                                   c.collapsed, true, 0, 10, 0, 0, false, 0,
                                                   UT_String(c.note ? "a note" : ""), c.excluded, c.locked);
        row->SetBasicWindow(window.get());
        row->SetSize(360, kH);
        row->SetSelectedMode(c.selected);
        row->SetCurrentMode(c.current);
        row->SetNoteLevel(c.note);
        row->SetChildSelectedMode(c.childSelected);
        row->SetLineMode(c.line);
        // The size is read before the row is added, so it is this row's index. Rows are 19 pixels
        // high and 22 apart, which leaves three pixels of background where painting outside a row
        // would be noticed.
        row->SetPosition(20, 5 + 22 * static_cast<int>(rows.size()));
        rows.push_back(std::move(row));
    }
    window->paint = [&](TL_GraphicToolbox* t) {
        for (auto& row : rows)
            row->Draw(t, 0, 0, 0, 0, 360, kH);
    };
    const QImage grab = Grab();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // otherwise skip this.
    prefs->m_selectionAlwaysVisible = savedPreference;
    const TL_GraphicToolbox colours = Colours();
    Reference r(grab.size());
    std::vector<QRect> masks;
    for (auto& row : rows) {
        const int top = row->GetPositionY();
        ReferenceRow(r, colours, *row, 20, top, 20);
        for (const QRect& m : RowMasks(*row, 20, top, 20))
            masks.push_back(m);
    }
    const QImage reference = r.Done();
    EXPECT_EQ(Differences(grab, reference, QRect(0, 0, 400, 5 + 22 * static_cast<int>(rows.size())), masks), 0);

    const unsigned long face = colours.GetFaceColor();
    // Confirms that the palette reached the toolbox: (230, 100, 50) packs to 0x3264E6. The fixed
    // values in the table below make no sense with another face colour.
    ASSERT_EQ(face, 0x3264E6u);
    // One entry per case, in the same order. An excluded row is its normal background plus 32 in
    // each channel, capped at 255: (230, 100, 50) becomes (255, 132, 82), which is 0x5284FF. In
    // the last pair 0xA5E09C becomes 0xC5FFBC, with green going from 224 to 255.
    const unsigned long expectedBackground[] = {face,     0x0094DD, colours.GetSelectionColor(), face,    face,
                                                0x0094DD, 0x5284FF, 0xA5E09C,                    0xC5FFBC};
    const unsigned long red = 0x4040FF, blue = 0xFF4040;
    // The sixth case is selected, locked and has a note, and expects red: the lock wins over both
    // the note's blue and the selected text colour.
    const unsigned long expectedText[] = {colours.GetTextColor(), colours.GetSelectedTextColor(),
                                          colours.GetSelectedTextColor(), red, blue, red,
                                          colours.GetTextColor(), colours.GetTextColor(), colours.GetTextColor()};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        TL_Layer& row = *rows[i];
        const int top = row.GetPositionY();
        EXPECT_EQ(row.GetRowBackgroundColor(colours), expectedBackground[i]);
        EXPECT_EQ(row.GetRowTextColor(colours), expectedText[i]);
        // The row's far end shows the background.
        EXPECT_EQ(grab.pixelColor(20 + 340, top + 8), Q(expectedBackground[i]));
        // The name is written in the text colour, and locked notes are not blue.
        const QRect name(20 + row.GetNameX(), top + 1, 120, kH - 2);
        // Blending leaves few pixels in the pure text colour, so at least five within 40 per
        // channel are enough.
        EXPECT_GT(CountNear(grab, name, expectedText[i], 40), 4);
        if (cases[i].locked)
            EXPECT_EQ(CountNear(grab, name, blue, 40), 0);
    }
}

TEST_F(WindowLayerRows, TheToggleColumnStaysWhenScrolledSideways)
{
    TL_MediaLayer row(nullptr, UT_String("A rather long layer name that scrolls away"), 3, true, true, false, true, 0,
                      10, 0, 0, false, 0, UT_String(), false, false);
    // The portion is a 200-pixel viewport onto the 600-pixel row. It refers to the row by pointer,
    // so the row is declared first and outlives it.
    TL_PortionVisualControl portion;
    portion.SetReference(&row);
    portion.SetBasicWindow(window.get());
    portion.SetPosition(30, 40);
    portion.SetSize(200, kH);
    row.SetSize(600, kH);
    window->paint = [&](TL_GraphicToolbox* t) { portion.Draw(t, 0, 0, 0, 0, 200, kH); };

    const TL_GraphicToolbox colours = Colours();
    for (int scroll : {0, 37, 150}) {
        SCOPED_TRACE(scroll);
        portion.SetXPortionPosition(scroll);
        const QImage grab = Grab();
        // At a scroll of 150 the row starts at x = -120 while the toggle column is still expected
        // at 30.
        const int left = 30 - scroll;
        Reference r(grab.size());
        // The reference does not clip to the viewport and draws the full 600-pixel row, which is
        // why only the viewport's rectangle is compared.
        ReferenceRow(r, colours, row, left, 40, 30);
        const QImage reference = r.Done();
        // Compared inside the viewport, without check box, icon and name.
        EXPECT_EQ(Differences(grab, reference, QRect(30, 40, 200, kH), RowMasks(row, left, 40, 30)), 0);
        EXPECT_EQ(row.GetLastDrawX(), left);
    }
}

TEST_F(WindowLayerRows, DoubleClicksRenameOnTheNameAndAnnotateOnTheNoteIcon)
{
    // A hidden child of the test's window stands for the command: it shows when run.
    QWidget& target = *new QWidget(top.get());
    target.setObjectName("annotationTarget");
    target.hide();
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&target);
    UI_Accelerators accelerators;
    auto* action = new GUT_Action(QStringLiteral("Annotate"), QKeySequence(), top.get(), "annotate");
    // The target is named by the object name set above. The leading 1 is how Qt's SLOT macro marks
    // a slot, so running the action calls show() on the target.
    action->Connect(GUT_ActionTarget("annotationTarget"), "1show()");
    accelerators.Add(QStringLiteral("insertElementAnnotation"), UI_Accelerators::Global, QStringLiteral("Element"),
                     QStringLiteral("Annotate"), action);
    TL_BasicWindowQT::SetAccelerators(&accelerators);

    TL_MediaLayer row(nullptr, UT_String("Clip"), 2, true, false, false, true, 0, 10, 0, 0, false, 0,
                      UT_String("a note"), false, false);
    TL_PortionVisualControl portion;
    portion.SetReference(&row);
    portion.SetBasicWindow(window.get());
    portion.SetPosition(0, 30);
    portion.SetSize(400, kH);
    row.SetSize(400, kH);
    window->paint = [&](TL_GraphicToolbox* t) { portion.Draw(t, 0, 0, 0, 0, 400, kH); };
    // Turns window coordinates into the portion's own by removing its offset of 30. The portion
    // moves to 41 at the end of the test, after the last click.
    window->doubleClick = [&](int x, int y) { portion.OnLeftDoubleClick(x, y - 30, PL_Keyboard::Flags(0)); };
    // The image is not needed; the call makes sure the row has been drawn at its place before
    // clicks are aimed at it.
    Grab();

    const TL_Bitmap* note = row.GetAnnotationImage();
    // With an empty bitmap, the click at the icon's centre below would prove nothing.
    ASSERT_GT(note->GetWidth(), 0);
    const int W = row.GetVisibilityToggle().GetWidth();

    // On the kind's icon, left of the name: nothing happens.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(row.GetIconX() + 1, 30 + 9));
    QApplication::processEvents();
    EXPECT_FALSE(row.GetRenameEdit()->IsActive());
    EXPECT_FALSE(target.isVisible());

    // On the note icon: the annotation command runs.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(W + 2 + note->GetWidth() / 2, 30 + 9));
    VZ_WAIT_TRUE(target.isVisible());
    EXPECT_FALSE(row.GetRenameEdit()->IsActive());
    // Hidden again so that the later check can tell whether the click on the name ran the command
    // too.
    target.hide();

    // On the name: the rename field lies over it, to the viewport's right edge.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(row.GetNameX() + 4, 30 + 9));
    QApplication::processEvents();
    GUT_RenameLineEdit* edit = row.GetRenameEdit();
    ASSERT_TRUE(edit->IsActive());
    EXPECT_EQ(edit->parentWidget(), widget);
    EXPECT_EQ(edit->geometry().left(), row.GetNameX());
    EXPECT_EQ(edit->geometry().top(), 30);
    EXPECT_EQ(edit->geometry().height(), kH - 1);
    // Placed to the viewport's edge (399); a paint since then keeps it 2 px inside (398).
    EXPECT_GE(edit->geometry().right(), 398);
    EXPECT_LE(edit->geometry().right(), 399);
    EXPECT_FALSE(target.isVisible());

    // While active it follows the row: scrolled down by 11 pixels, it moves with it.
    portion.SetPosition(0, 41);
    // The field's position is updated by painting the row, so a new grab is needed before its
    // geometry is read.
    Grab();
    EXPECT_EQ(edit->geometry().top(), 41);
    EXPECT_EQ(edit->geometry().right(), 400 - 2);
    // Ends the editing while the row and the portion still exist, as both are locals of this test.
    edit->Desactivate();
}

} // namespace
