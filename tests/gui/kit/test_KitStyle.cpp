// The kit's image style: nine-slice frames compared with references composed
// by ImageMagick from the same pieces, margins and minimum sizes, scroll-bar
// geometry and drawing, slider handles, colour defaults.
#include "gui/GuiTestSupport.h"
#include "gui/kit/KitTestSupport.h"

#include "gui/kit/DUV_Style.h"

#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Piece files: corners carry a two-colour pattern (so a flipped or shifted
// corner shows), edges and arrows are solid (so any scaling filter agrees).
struct Pieces {
    TempResources res;
    QString tl, t, tr, l, r, bl, b, br, up, down, mask;

    // The sizes are part of the tests' arithmetic: the tests write out piece widths and heights as
    // plain numbers, so a changed size here means new expected margins, minimum sizes, arrow
    // rectangles and reference positions. The four corners differ in size from one another, so a
    // corner drawn in another's place shows up.
    Pieces()
    {
        tl = Corner("tl.png", QSize(4, 5), Qt::red);
        tr = Corner("tr.png", QSize(5, 3), Qt::green);
        bl = Corner("bl.png", QSize(3, 4), Qt::blue);
        br = Corner("br.png", QSize(6, 6), Qt::magenta);
        t = Solid("t.png", QSize(2, 3), QColor("#804000"));
        b = Solid("b.png", QSize(2, 2), QColor("#008040"));
        l = Solid("l.png", QSize(2, 2), QColor("#400080"));
        r = Solid("r.png", QSize(3, 2), QColor("#808000"));
        up = Solid("up.png", QSize(8, 6), QColor("#ff8000"));
        down = Solid("down.png", QSize(7, 5), QColor("#0080ff"));
        mask = Solid("mask.png", QSize(4, 4), QColor("#202020"));
    }
    QString Corner(const QString& name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        // White is used by no solid piece and no fill, so later tests find where a frame begins by
        // looking for a white pixel at its top-left.
        image.setPixel(0, 0, qRgb(255, 255, 255)); // marks the piece's own top-left
        res.PutImage(name, image);
        return res.Path(name);
    }
    QString Solid(const QString& name, QSize size, QColor colour)
    {
        res.PutImage(name, colour, size);
        return res.Path(name);
    }
    // Builds a style from a chosen subset of the pieces. A null path stands for a piece that is
    // not given. The two arrows are passed whatever the flags say, and the mask path is left null,
    // so tests that need the mask construct their style directly.
    std::unique_ptr<DUV_Style> Make(bool corners, bool edges, const QString& fill = QString()) const
    {
        const QString n;
        // The arguments are positional and nearly all strings, so the compiler won't notice two of
        // them swapped. The order is the eight frame pieces row by row, up arrow, down arrow,
        // mask, fill, alternate fill, text colour, alternate text colour, and last the no-focus
        // flag.
        return std::make_unique<DUV_Style>(corners ? tl : n, edges ? t : n, corners ? tr : n, edges ? l : n,
                                           edges ? r : n, corners ? bl : n, edges ? b : n, corners ? br : n, up,
                                           down, QString(), fill, QString(), QString(), QString(), false);
    }
};

// Whether every pixel is still fully transparent.
bool Untouched(const QImage& image)
{
    // Compares the whole ARGB value, not just alpha, with the 0 that a fill with Qt::transparent
    // leaves.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0u)
                return false;
    return true;
}

// Draws a frame on a transparent canvas. When the canvas is larger than r, a pixel painted outside
// r becomes visible in a comparison. An invalid colour as fill asks for a frame with no inside.
QImage DrawFrame(const DUV_Style& style, QSize canvas, const QRect& r, const QColor& fill)
{
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    style.drawFrame(&p, r, fill);
    return image;
}

// ImageMagick arguments placing a file at (x, y), scaled to w x h.
QStringList Place(const QString& file, int x, int y, int w = -1, int h = -1)
{
    // The parentheses keep -scale to this one file instead of the picture composed so far. The "!"
    // forces the exact size, ignoring the aspect ratio. Without w and h the file keeps its own
    // size. Place(f, 7, 2, 31, 3) yields ( f -scale 31x3! ) -geometry +7+2 -composite.
    QStringList a{"("};
    a << file;
    if (w > 0)
        a << "-scale" << QString("%1x%2!").arg(w).arg(h);
    a << ")" << "-geometry" << QString("+%1+%2").arg(x).arg(y) << "-composite";
    return a;
}

} // namespace

// Renders each case twice, once through drawFrame and once as a convert command line built from
// the same piece files, then compares the pixels. The reference positions are worked out here by
// hand, independently of the style's own geometry code.
TEST(KitStyle, DrawFrameMatchesImageMagickComposition)
{
    Pieces p;
    const QSize canvas(50, 40);
    const QRect r(3, 2, 40, 30); // left 3, top 2, right 42, bottom 31
    const QColor fill("#336699");
    const struct {
        const char* name;
        bool corners, edges, fill;
    } cases[] = {
        {"corners only, with fill", true, false, true},
        {"full set, with fill", true, true, true},
        {"full set, no fill", true, true, false},
        {"fill only", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto style = p.Make(c.corners, c.edges);
        // The default QColor is invalid, which is how "no fill" reaches drawFrame.
        const QImage ours = DrawFrame(*style, canvas, r, c.fill ? fill : QColor());

        QStringList args{"-size", "50x40", "xc:none"};
        // These are the edge thicknesses, by which the fill is inset. With edges it is 40-2-3 by
        // 30-3-2, so 35x25 at (5, 5). Without edges it covers the full 40x30 at (3, 2) and runs
        // beneath the corners, so it has to be composed before them.
        const int wl = c.edges ? 2 : 0, wr = c.edges ? 3 : 0, ht = c.edges ? 3 : 0, hb = c.edges ? 2 : 0;
        if (c.fill)
            args << "(" << "-size" << QString("%1x%2").arg(40 - wl - wr).arg(30 - ht - hb) << "xc:#336699" << ")"
                 << "-geometry" << QString("+%1+%2").arg(3 + wl).arg(2 + ht) << "-composite";
        // QRect's right and bottom are the last pixels inside, hence the +1: the top-right piece,
        // 5 wide, starts at 42-5+1 = 38, and the bottom-left one, 4 high, at 31-4+1 = 28.
        if (c.corners)
            args << Place(p.tl, 3, 2) << Place(p.tr, 42 - 5 + 1, 2) << Place(p.bl, 3, 31 - 4 + 1)
                 << Place(p.br, 42 - 6 + 1, 31 - 6 + 1);
        if (c.edges) {
            // Each edge is stretched between the two corners it joins, and those differ in size.
            // The top edge starts at 3+4 = 7 and is 40-4-5 = 31 wide; the left edge starts at 2+5
            // = 7 and is 30-5-4 = 21 high.
            const int wtl = c.corners ? 4 : 0, wtr = c.corners ? 5 : 0, htl = c.corners ? 5 : 0,
                      hbl = c.corners ? 4 : 0, htr = c.corners ? 3 : 0, hbr = c.corners ? 6 : 0,
                      wbl = c.corners ? 3 : 0, wbr = c.corners ? 6 : 0;
            args << Place(p.t, 3 + wtl, 2, 40 - wtl - wtr, 3) << Place(p.l, 3, 2 + htl, 2, 30 - htl - hbl)
                 << Place(p.r, 42 - 3 + 1, 2 + htr, 3, 30 - htr - hbr)
                 << Place(p.b, 3 + wbl, 31 - 2 + 1, 40 - wbl - wbr, 2);
        }
        // The pointer difference is the case's index, giving ref_0.png to ref_3.png. It depends on
        // the loop variable being a reference into the array; a copy would break it.
        const QString ref = p.res.Path(QString("ref_%1.png").arg(&c - cases));
        // The PNG32: prefix makes ImageMagick write full RGBA rather than reduce the few colours
        // to a palette or drop the alpha channel.
        args << "PNG32:" + ref;
        RunConvert(args);
        const QImage reference(ref);
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(ImageDifference(ours, reference), "");
    }
}

// Both margins come out one less than the piece's thickness: 2 wide gives 1, 3 high gives 2.
TEST(KitStyle, MarginsAndMinimumSizes)
{
    Pieces p;
    const auto full = p.Make(true, true);
    EXPECT_EQ(full->leftMargin(), 1); // left piece 2 wide
    EXPECT_EQ(full->topMargin(), 2);  // top piece 3 high
    EXPECT_EQ(full->margin(), 2);
    // Widths: top row 4+2+5, bottom row 3+2+6, sides 2+3.
    EXPECT_EQ(full->minWidth(false), 11);
    EXPECT_EQ(full->minWidth(true), 11);
    // Heights: right column 3+2+6, left column 5+2+4, top+bottom 3+2.
    EXPECT_EQ(full->minHeight(false), 11);
    EXPECT_EQ(full->minHeight(true), 11);

    // Without corners the top row is just the 2 wide top piece, while the two sides together need
    // 2+3 = 5, so the flag now changes the result. In the full set the rows' 11 outweighs that 5
    // and the flag makes no difference.
    const auto edges = p.Make(false, true);
    EXPECT_EQ(edges->minWidth(false), 2);
    EXPECT_EQ(edges->minWidth(true), 5) << "sides count only when asked";
    EXPECT_EQ(edges->minHeight(false), 2);
    EXPECT_EQ(edges->minHeight(true), 5);

    const auto none = p.Make(true, false);
    EXPECT_EQ(none->margin(), 0) << "no left and top pieces";
}

TEST(KitStyle, ColourDefaultsAndAttributes)
{
    // Without colour strings the two kinds of colour default differently: text becomes black,
    // whereas fill stays invalid, meaning nothing is filled.
    DUV_Style plain({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false);
    EXPECT_EQ(plain.textColor(false), QColor(0, 0, 0));
    EXPECT_EQ(plain.textColor(true), QColor(0, 0, 0));
    EXPECT_FALSE(plain.fillColor(false).isValid());
    EXPECT_FALSE(plain.fillColor(true).isValid());
    EXPECT_EQ(plain.offset(), 0);

    DUV_Style coloured({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "#102030", "lime", "red", QString(), true);
    EXPECT_EQ(coloured.fillColor(false), QColor("#102030"));
    EXPECT_EQ(coloured.fillColor(true), QColor(0, 255, 0));
    EXPECT_EQ(coloured.textColor(false), QColor(255, 0, 0));
    EXPECT_EQ(coloured.textColor(true), QColor(255, 0, 0)) << "no alternate text colour: the text colour";
    EXPECT_TRUE(coloured.noFocus());

    // No fill colour: drawFrame leaves the inside untouched.
    const QImage image = DrawFrame(plain, QSize(10, 10), QRect(0, 0, 10, 10), plain.fillColor(false));
    EXPECT_TRUE(Untouched(image));

    plain.addAttribute("offset", "4");
    EXPECT_EQ(plain.offset(), 4);
    // Text that is not a number reads as 0, the same result as having no offset at all.
    plain.addAttribute("offset", "four");
    EXPECT_EQ(plain.offset(), 0);
    plain.addAttribute("offset", QString());
    EXPECT_EQ(plain.attribute("offset", "gone"), "gone") << "a null value removes the attribute";

    auto* first = new QPixmap(3, 3);
    // The style stores the very pointer it is given, as the identity check below shows. A name
    // already taken keeps its image, so adding again is no way to replace one.
    plain.addImageAttribute("handle", first);
    plain.addImageAttribute("handle", new QPixmap(5, 5));
    EXPECT_EQ(plain.imageAttribute("handle"), first) << "the first image stays";
    EXPECT_EQ(plain.imageAttribute("missing"), nullptr);

    // A copy owns its own images.
    auto copy = std::make_unique<DUV_Style>(&plain);
    ASSERT_NE(copy->imageAttribute("handle"), nullptr);
    EXPECT_NE(copy->imageAttribute("handle"), first);
    // Destroying the copy first is the point: had it shared the pixmap, the size read next would
    // come from a deleted object.
    copy.reset();
    EXPECT_EQ(plain.imageAttribute("handle")->size(), QSize(3, 3));
}

// Checks the groove and arrow rectangles for a bar longer than the style's natural length, in both
// orientations, and for one shorter than it.
TEST(KitStyle, ScrollBarRectanglesUseOffsetAndCentreALongerBar)
{
    Pieces p;
    const auto style = p.Make(true, true);
    style->addAttribute("offset", "4");
    const int g = style->minWidth(true); // 11: the style's natural length
    const int e = style->minHeight(true);
    const struct {
        Qt::Orientation orientation;
        int length;
    } cases[] = {{Qt::Horizontal, 101}, {Qt::Vertical, 60}, {Qt::Horizontal, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QScrollBar bar(c.orientation);
        // QWidget::setStyle takes no ownership. The style belongs to the unique_ptr above, which
        // outlives every bar made in this loop.
        bar.setStyle(style.get());
        const bool h = c.orientation == Qt::Horizontal;
        const int natural = h ? g : style->minHeight(true);
        const int extent = h ? e : style->minWidth(true);
        bar.setGeometry(0, 0, h ? c.length : extent, h ? extent : c.length);
        // The option is null, so the bar itself is the one source for the orientation here.
        EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar), extent);
        QStyleOptionSlider opt;
        // initFrom fills in the general parts such as rectangle, state and palette, but not the
        // slider's orientation, which has to be set separately.
        opt.initFrom(&bar);
        opt.orientation = c.orientation;
        // The groove takes the natural length if there is room and is centred in the rest. For
        // length 101 that is 11 long at (101-11)/2 = 45; for length 8 it is 8 long at 0.
        const int len = std::min(natural, c.length);
        const int d = (c.length - len) / 2;
        const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, &bar);
        const QRect sub = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, &bar);
        const QRect add = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, &bar);
        // The offset of 4 moves both arrows inwards from the groove's ends, and each is centred
        // across the bar by its own size. For length 101 the up arrow starts at 45+4 = 49 and the
        // down arrow at 45+11-4-7 = 45, so they overlap. For length 8 the down arrow starts at -3:
        // positions are not clamped.
        if (h) {
            EXPECT_EQ(groove, QRect(d, 0, len, extent));
            EXPECT_EQ(sub, QRect(d + 4, (extent - 6) / 2, 8, 6));
            EXPECT_EQ(add, QRect(d + len - 4 - 7, (extent - 5) / 2, 7, 5));
        } else {
            EXPECT_EQ(groove, QRect(0, d, extent, len));
            EXPECT_EQ(sub, QRect((extent - 8) / 2, d + 4, 8, 6));
            EXPECT_EQ(add, QRect((extent - 7) / 2, d + len - 4 - 5, 7, 5));
        }
        // The kit's scroll bar has arrows but no draggable slider, which the style reports as an
        // empty rectangle.
        EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar).isEmpty());
        bar.setStyle(nullptr);
    }
}

TEST(KitStyle, ScrollBarDrawsFrameCentredAndPressedArrowShifted)
{
    Pieces p;
    const auto style = p.Make(true, true, "#336699");
    QScrollBar bar(Qt::Horizontal);
    bar.setStyle(style.get());
    QPalette palette = bar.palette();
    // The style paints the bar's area beside the groove in the widget's background role, so a
    // known colour there makes that area testable.
    palette.setColor(bar.backgroundRole(), QColor("#eeeeee"));
    bar.setPalette(palette);
    const int extent = style->minHeight(true);
    bar.setGeometry(0, 0, 61, extent);
    const int d = (61 - 11) / 2; // 25

    // An arrow counts as pressed when it is the active sub-control and the state is sunken; active
    // without sunken stands for hovering.
    auto draw = [&](QStyle::SubControls active, bool sunken) {
        QStyleOptionSlider opt;
        opt.initFrom(&bar);
        opt.orientation = Qt::Horizontal;
        opt.activeSubControls = active;
        if (sunken)
            opt.state |= QStyle::State_Sunken;
        QImage image(bar.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, &bar);
        return image;
    };
    const QImage normal = draw(QStyle::SC_None, false);
    // Outside the centred natural length: only the background.
    EXPECT_TRUE(AllPixels(normal, QRect(0, 0, d, extent), QColor("#eeeeee")));
    // The groove ends at 25+11 = 36, leaving 25 pixels on this side as on the other.
    EXPECT_TRUE(AllPixels(normal, QRect(d + 11, 0, 61 - d - 11, extent), QColor("#eeeeee")));
    // The frame's top-left corner marker at the groove's start.
    EXPECT_EQ(QColor(normal.pixel(d, 0)), QColor(255, 255, 255));

    // No offset is set here, so the up arrow sits at (25, 2), 8x6, and the down arrow at x =
    // 25+11-7 = 29. Just columns 25 to 28 of the up arrow stay visible, which is why the checks
    // below look at a strip 2 wide.
    const QRect sub = style->subControlRect(QStyle::CC_ScrollBar, nullptr, QStyle::SC_ScrollBarSubLine, &bar);
    const QImage pressed = draw(QStyle::SC_ScrollBarSubLine, true);
    const QImage hovered = draw(QStyle::SC_ScrollBarSubLine, false);
    EXPECT_EQ(ImageDifference(hovered, normal), "") << "only a pressed arrow moves";
    // The up arrow: at its rectangle normally, 2 px right and down when pressed.
    // (The down arrow, drawn later, covers the up arrow's right part in so short a groove.)
    const QRect upLeft(sub.x(), sub.y(), 2, sub.height());
    EXPECT_TRUE(AllPixels(normal, upLeft, QColor("#ff8000")));
    // Moved by 2, the strip covers columns 27 and 28, still left of the down arrow at 29.
    EXPECT_TRUE(AllPixels(pressed, upLeft.translated(2, 2), QColor("#ff8000")));
    // The spot the arrow left shows the frame's top-left corner piece again, so the arrow is drawn
    // moved and not drawn twice.
    EXPECT_NE(QColor(pressed.pixel(sub.topLeft())), QColor("#ff8000"));
    bar.setStyle(nullptr);
}

TEST(KitStyle, SliderHandleAtBothEndsInBothOrientations)
{
    DUV_Style style({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false);
    QPixmap handle(10, 6);
    handle.fill(Qt::red);
    style.addImageAttribute("handle", new QPixmap(handle));
    // The slider's length is taken from the handle image's width.
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SliderLength), 10);

    // Draws one slider and returns the bounding rectangle of its pure red pixels, or an empty
    // rectangle if there are none. No widget is passed, so the geometry has to come from the
    // option alone.
    auto handleRect = [&](Qt::Orientation o, int min, int max, int value, QSize size) {
        QStyleOptionSlider opt;
        opt.rect = QRect(QPoint(0, 0), size);
        opt.orientation = o;
        opt.minimum = min;
        opt.maximum = max;
        opt.sliderPosition = opt.sliderValue = value;
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style.drawComplexControl(QStyle::CC_Slider, &opt, &painter, nullptr);
        painter.end();
        QRect found;
        // Uniting with the initially null rectangle yields the first red pixel itself, so no
        // special start value is needed.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    found |= QRect(x, y, 1, 1);
        return found;
    };
    // The handle is centred across the slider, at (20-6)/2 = 7 or (20-10)/2 = 5, and travels the
    // length minus its own size: 100-10 = 90 or 80-6 = 74. A vertical slider counts upwards, so
    // its minimum is at the larger y.
    const struct {
        const char* name;
        Qt::Orientation o;
        int min, max, value;
        QSize size;
        QRect expected;
    } cases[] = {
        {"horizontal at minimum", Qt::Horizontal, 0, 10, 0, QSize(100, 20), QRect(0, 7, 10, 6)},
        {"horizontal at maximum", Qt::Horizontal, 0, 10, 10, QSize(100, 20), QRect(90, 7, 10, 6)},
        {"vertical at minimum: the bottom", Qt::Vertical, -5, 5, -5, QSize(20, 80), QRect(5, 74, 10, 6)},
        {"vertical at maximum: the top", Qt::Vertical, -5, 5, 5, QSize(20, 80), QRect(5, 0, 10, 6)},
        // An empty range used to give a NaN position; it rests at the minimum end.
        {"horizontal, maximum equals minimum", Qt::Horizontal, 3, 3, 3, QSize(100, 20), QRect(0, 7, 10, 6)},
        {"vertical, maximum equals minimum", Qt::Vertical, 3, 3, 3, QSize(20, 80), QRect(5, 74, 10, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = handleRect(c.o, c.min, c.max, c.value, c.size);
        // A vertical handle 6 high: its top is trunc(c - 3) and may leave rows off the image.
        EXPECT_EQ(r, c.expected.intersected(QRect(QPoint(0, 0), c.size)));
    }

    // Without a handle image the slider draws nothing.
    DUV_Style bare({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false);
    // The fields left alone default to horizontal, minimum 0 and position 0, a valid slider whose
    // handle would be visible if there were one.
    QStyleOptionSlider opt;
    opt.rect = QRect(0, 0, 50, 20);
    opt.maximum = 10;
    QImage image(50, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bare.drawComplexControl(QStyle::CC_Slider, &opt, &painter, nullptr);
    painter.end();
    EXPECT_TRUE(Untouched(image));
}

TEST(KitStyle, TabSizeAndMetrics)
{
    Pieces p;
    const auto style = p.Make(true, true);
    // The sides add 2+3 to the width, giving 35, above the minimum of 11. The height of 4 stays
    // below 11 even with the top and bottom pieces' 3+2 added, so the minimum applies. In the
    // second call both directions fall back to 11.
    const QSize s = style->sizeFromContents(QStyle::CT_TabBarTab, nullptr, QSize(30, 4));
    EXPECT_EQ(s, QSize(3 + 30 + 2, 11)) << "contents plus sides, at least the minimum height";
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_TabBarTab, nullptr, QSize(1, 1)), QSize(11, 11));
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal), 1);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonShiftVertical), 1);
    // With these two at 0, Qt reserves no frame or default-button border of its own around the
    // kit's pieces.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_DefaultFrameWidth), 0);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonDefaultIndicator), 0);
}

TEST(KitStyle, PushButtonFrameShiftsWhenDownAndTabsUseTheAlternateFill)
{
    Pieces p;
    // Corners, mask and both fills, but no edges: the fill then reaches the rectangle's border and
    // the corners are drawn over it.
    DUV_Style style(p.tl, QString(), p.tr, QString(), QString(), p.bl, QString(), p.br, QString(), QString(), p.mask,
                    "#336699", "#993366", QString(), QString(), false);
    QWidget owner;
    QPalette palette = owner.palette();
    palette.setColor(owner.backgroundRole(), QColor("#eeeeee"));
    owner.setPalette(palette);
    auto draw = [&](QStyle::ControlElement element, QStyle::State state) {
        QStyleOptionButton opt;
        opt.rect = QRect(0, 0, 30, 20);
        opt.state = QStyle::State_Enabled | state;
        // One pixel larger each way than the 30x20 button, so the pressed frame still fits after
        // its shift.
        QImage image(31, 21, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style.drawControl(element, &opt, &painter, &owner);
        return image;
    };
    const QImage up = draw(QStyle::CE_PushButton, {});
    const QImage down = draw(QStyle::CE_PushButton, QStyle::State_Sunken);
    EXPECT_EQ(QColor(up.pixel(0, 0)), QColor(255, 255, 255)) << "the corner's marker";
    EXPECT_EQ(QColor(down.pixel(1, 1)), QColor(255, 255, 255)) << "pressed: one pixel right and down";
    // The pixel the frame moved away from stays transparent, so the whole frame shifts, fill
    // included, and the mask piece this style also has brings in no background there.
    EXPECT_EQ(qAlpha(down.pixel(0, 0)), 0);
    // The centre is clear of the corner pieces, at most 6x6, so it shows the plain fill.
    EXPECT_EQ(QColor(up.pixel(15, 10)), QColor("#336699"));
    // With a mask piece (and no fill) the button's rectangle takes the widget's background.
    DUV_Style masked({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, p.mask, {}, {}, {}, {}, false);
    DUV_Style unmasked({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false);
    // The two styles differ in the mask piece alone, so any difference in the face comes from it.
    // The owner widget is passed because it supplies the background colour.
    for (const DUV_Style* s : {&masked, &unmasked}) {
        QStyleOptionButton opt;
        opt.rect = QRect(0, 0, 30, 20);
        opt.state = QStyle::State_Enabled;
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        s->drawControl(QStyle::CE_PushButton, &opt, &painter, &owner);
        painter.end();
        if (s == &masked)
            EXPECT_EQ(QColor(image.pixel(15, 10)), QColor("#eeeeee"));
        else
            EXPECT_EQ(qAlpha(image.pixel(15, 10)), 0) << "no mask: no face at all";
    }

    QStyleOptionTab tab;
    tab.rect = QRect(0, 0, 30, 20);
    // The tab is drawn as selected, and the expected colour is the style's second fill, not the
    // one the button showed.
    tab.state = QStyle::State_Enabled | QStyle::State_Selected;
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, nullptr);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(15, 10)), QColor("#993366"));
}
