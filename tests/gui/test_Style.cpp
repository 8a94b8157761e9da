// The application style: Fusion with larger tool-bar icons, forgiving
// sub-menus, a dropped list for the shape combo box only, and the docking tab
// bars' own labels and base. Rendering is compared with reference images
// drawn with QPainter from the same option.
#include "gui/GuiTestSupport.h"
#include "gui/docking/GUT_MainWindowDock.h"
#include "gui/style/UI_VorlZaskStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>

#include <memory>

// A stand-in recognised by class name, as the brush-shape combo box of a
// higher library is.
class GTL_ShapeComboBox : public QComboBox {
    Q_OBJECT
};

namespace {

// Ink() takes this exact colour to mean nothing was drawn, so Canvas() has to fill with the same
// value.
const QColor kBackground(255, 255, 255);

// Holds the style under test and a separate Fusion instance, so a test can ask both the same
// question or draw the same option with both and compare.
class Style : public ::testing::Test {
protected:
    // The factory returns a new style that the caller owns, hence the unique_ptr.
    Style() : fusion(QStyleFactory::create("Fusion")) {}

    // Builds the option by hand instead of taking it from a tab bar, so the style and the expected
    // drawing work from identical, known input.
    QStyleOptionTab Tab(QTabBar::Shape shape, QRect rect, bool selected, const QIcon& icon = QIcon()) const
    {
        QStyleOptionTab opt;
        opt.rect = rect;
        opt.shape = shape;
        opt.text = "Layers";
        opt.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        opt.palette = QApplication::palette();
        // Fixes the text colour to match the black pen in ReferenceLabel(), whatever palette the
        // application has.
        opt.palette.setColor(QPalette::WindowText, Qt::black);
        opt.icon = icon;
        opt.iconSize = icon.isNull() ? QSize(-1, -1) : QSize(16, 16);
        return opt;
    }

    static QImage Canvas(QSize size)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBackground);
        return image;
    }

    // The widget argument matters most: the style picks its docking or its Fusion drawing by it,
    // so tests pass a docking bar, a plain tab bar or null with the same option.
    QImage Label(QStyle* s, const QStyleOptionTab& opt, const QWidget* widget, QSize size) const
    {
        QImage image = Canvas(size);
        QPainter p(&image);
        s->drawControl(QStyle::CE_TabBarTabLabel, &opt, &p, widget);
        return image;
    }

    // The docking tab label as it should look.
    QImage ReferenceLabel(const QStyleOptionTab& opt, QSize size) const
    {
        QImage image = Canvas(size);
        QPainter p(&image);
        QRect tr = opt.rect;
        const bool west = opt.shape == QTabBar::RoundedWest || opt.shape == QTabBar::TriangularWest;
        const bool east = opt.shape == QTabBar::RoundedEast || opt.shape == QTabBar::TriangularEast;
        if (west || east) {
            p.save();
            if (east) {
                // Puts the origin at the top right corner, with the text axis running down. For a
                // 24x140 tab the origin is (24, 0), and a point 8 along the label lands at y 8.
                p.translate(opt.rect.width(), opt.rect.top());
                p.rotate(90);
            } else {
                // Puts the origin at the bottom left corner, with the text axis running up.
                // bottom() is the last row inside, 139 for a height of 140, so the added 1 gives
                // 140, and a point 8 along the label lands at y 132.
                p.translate(0, opt.rect.bottom() + 1);
                p.rotate(-90);
            }
            // In rotated coordinates width and height change places, so a 24x140 tab is laid out
            // as 140x24 and the code below serves all shapes.
            tr = QRect(0, 0, opt.rect.height(), opt.rect.width());
        }
        if (!(opt.state & QStyle::State_Selected)) {
            // Only the far edges move. The left edge stays, and the vertically centred text shifts
            // by about half the vertical metric.
            tr.setRight(tr.right() + style.pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, &opt));
            tr.setBottom(tr.bottom() + style.pixelMetric(QStyle::PM_TabBarTabShiftVertical, &opt));
        }
        tr.setLeft(tr.left() + 8);
        if (!opt.icon.isNull()) {
            const QPixmap pm = opt.icon.pixmap(QSize(16, 16));
            // For a 140x24 tab the icon lands at x 8 + 6 = 14. The centre row of 0 to 23 is 11,
            // and 11 - 8 gives y 3.
            p.drawPixmap(tr.left() + 6, tr.center().y() - 8, pm);
            // The text rectangle then starts at 8 + 16 + 4 = 28; the icon's own 6 pixel inset is
            // not part of this sum.
            tr.setLeft(tr.left() + 16 + 4);
        }
        p.setPen(Qt::black);
        // The hint is asked of the style under test, so the expected text treats mnemonics the
        // same way as the drawn one.
        const int mnemonic = style.styleHint(QStyle::SH_UnderlineShortcut, &opt) ? Qt::TextShowMnemonic
                                                                                   : Qt::TextHideMnemonic;
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | mnemonic, opt.text);
        if (west || east)
            p.restore();
        return image;
    }

    // The bounding box of the pixels that differ from the background.
    static QRect Ink(const QImage& image, QRgb only = 0)
    {
        // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. An image
        // without ink returns it unchanged, which is why callers check isEmpty() before using the
        // edges.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                // Zero for `only` accepts any colour but the background. It cannot clash with a
                // colour wanted here, since an opaque pixel has a nonzero alpha.
                if (px != kBackground.rgb() && (only == 0 || px == only))
                    box |= QRect(x, y, 1, 1);
            }
        return box;
    }

    UI_VorlZaskStyle style;
    std::unique_ptr<QStyle> fusion;
};

} // namespace

TEST_F(Style, ToolBarIconsAre32AndOtherMetricsFusions)
{
    QToolBar bar;
    // setStyle() does not take ownership; the style belongs to the fixture and outlives the bar.
    bar.setStyle(&style);
    EXPECT_EQ(bar.iconSize(), QSize(32, 32));
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ToolBarIconSize), 32);
    // Shows that 32 is this style's own answer and not one that Fusion gives anyway.
    EXPECT_NE(fusion->pixelMetric(QStyle::PM_ToolBarIconSize), 32);
    for (QStyle::PixelMetric m : {QStyle::PM_SmallIconSize, QStyle::PM_ButtonMargin, QStyle::PM_TabBarTabShiftVertical})
        EXPECT_EQ(style.pixelMetric(m), fusion->pixelMetric(m)) << m;
}

TEST_F(Style, MenusHaveSloppySubMenus)
{
    QMenu menu;
    QWidget plain;
    // The answer depends on the widget passed in: a menu gets 1, while any other widget must get
    // whatever Fusion says.
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_SloppySubMenus, nullptr, &menu), 1);
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_SloppySubMenus, nullptr, &plain),
              fusion->styleHint(QStyle::SH_Menu_SloppySubMenus, nullptr, &plain));
}

TEST_F(Style, OnlyTheShapeComboBoxDropsAList)
{
    QStyleOptionComboBox opt;
    opt.editable = false;
    QComboBox plain;
    GTL_ShapeComboBox shape;
    const int fusionAnswer = fusion->styleHint(QStyle::SH_ComboBox_Popup, &opt, &plain);
    ASSERT_NE(fusionAnswer, 0); // Fusion pops up a menu-like list
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup, &opt, &plain), fusionAnswer);
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup, &opt, &shape), 0);
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup, &opt, nullptr),
              fusion->styleHint(QStyle::SH_ComboBox_Popup, &opt, nullptr));
}

TEST_F(Style, DockingTabLabelsAreLeftAlignedEightPixelsIn)
{
    GUT_MainWindowTabBar dock;
    const QSize size(140, 24);
    // Both states are needed, because only an unselected tab takes the shift metrics into account.
    for (bool selected : {true, false}) {
        const QStyleOptionTab opt = Tab(QTabBar::RoundedNorth, QRect(QPoint(0, 0), size), selected);
        const QImage drawn = Label(&style, opt, &dock, size);
        EXPECT_EQ(ImageDifference(drawn, ReferenceLabel(opt, size)), "") << "selected " << selected;
        const QRect ink = Ink(drawn);
        ASSERT_FALSE(ink.isEmpty());
        // The margin is 8 pixels; the upper limit leaves up to 3 more for the empty space that a
        // font puts before the first letter.
        EXPECT_GE(ink.left(), 8);
        EXPECT_LE(ink.left(), 11);
    }
}

TEST_F(Style, AFocusedDockingTabFramesItsWholeRectangle)
{
    GUT_MainWindowTabBar dock;
    const QSize size(140, 24);
    QStyleOptionTab opt = Tab(QTabBar::RoundedNorth, QRect(QPoint(0, 0), size), true);
    opt.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange; // Fusion frames keyboard focus only
    QImage reference = ReferenceLabel(opt, size);
    {
        QPainter p(&reference);
        // With a frame width of 2 the offset is 3, and the frame becomes x 4, y 3, width 133 and
        // height 18. It follows the whole tab and not the text.
        const int offset = 1 + fusion->pixelMetric(QStyle::PM_DefaultFrameWidth);
        QStyleOptionFocusRect focus;
        // Naming the base operator copies the common part, such as state and palette, from an
        // option of another type. It copies the rectangle too, so the frame's own has to be set
        // afterwards.
        focus.QStyleOption::operator=(opt);
        focus.rect = QRect(1 + offset, offset, 140 - 1 - 2 * offset, 24 - 2 * offset);
        fusion->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, &dock);
    }
    const QImage drawn = Label(&style, opt, &dock, size);
    EXPECT_EQ(ImageDifference(drawn, reference), "");
    // Draws once more without focus. If both images were equal, the comparison above would have
    // passed with no visible frame.
    opt.state &= ~QStyle::State_HasFocus;
    EXPECT_NE(ImageDifference(Label(&style, opt, &dock, size), drawn), "") << "the frame should show";
}

TEST_F(Style, DockingTabIconsSitSixPixelsIntoTheLabel)
{
    GUT_MainWindowTabBar dock;
    QPixmap red(16, 16);
    // One solid colour lets Ink() find the icon by its exact pixel value and leave the black text
    // out.
    red.fill(Qt::red);
    const QSize size(140, 24);
    const QStyleOptionTab opt = Tab(QTabBar::RoundedNorth, QRect(QPoint(0, 0), size), true, QIcon(red));
    const QImage drawn = Label(&style, opt, &dock, size);
    EXPECT_EQ(ImageDifference(drawn, ReferenceLabel(opt, size)), "");
    // 8 pixels of label margin, then 6 more; centred vertically.
    EXPECT_EQ(Ink(drawn, QColor(Qt::red).rgb()), QRect(14, 3, 16, 16));
    // The text follows the icon with 4 pixels between.
    QImage textOnly = drawn.copy();
    // Blanks columns 0 to 33, which hold the icon at 14 to 29, so that what remains to be measured
    // is text.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 34; ++x)
            textOnly.setPixel(x, y, kBackground.rgb());
    EXPECT_GE(Ink(textOnly).left(), 8 + 16 + 4);
}

TEST_F(Style, VerticalDockingTabsDrawTheLabelRotated)
{
    GUT_MainWindowTabBar dock;
    const QSize size(24, 140);
    for (QTabBar::Shape shape : {QTabBar::RoundedWest, QTabBar::TriangularWest, QTabBar::RoundedEast,
                                 QTabBar::TriangularEast}) {
        const QStyleOptionTab opt = Tab(shape, QRect(QPoint(0, 0), size), true);
        const QImage drawn = Label(&style, opt, &dock, size);
        EXPECT_EQ(ImageDifference(drawn, ReferenceLabel(opt, size)), "") << "shape " << shape;
        const QRect ink = Ink(drawn);
        ASSERT_FALSE(ink.isEmpty());
        const bool west = shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest;
        if (west) { // reads upwards from the bottom
            // The same 8 to 11 pixel window as for horizontal tabs, counted from the last row: the
            // lowest ink must lie between rows 128 and 131.
            EXPECT_LE(ink.bottom(), 140 - 1 - 8);
            EXPECT_GE(ink.bottom(), 140 - 1 - 11);
        } else { // reads downwards from the top
            EXPECT_GE(ink.top(), 8);
            EXPECT_LE(ink.top(), 11);
        }
        EXPECT_GT(ink.height(), ink.width()); // the word runs along the tab
    }
}

TEST_F(Style, PlainTabBarsAndWidgetlessRequestsAreFusions)
{
    QTabBar plain;
    GUT_MainWindowTabBar dock;
    const QSize size(140, 24);
    const QStyleOptionTab opt = Tab(QTabBar::RoundedNorth, QRect(QPoint(0, 0), size), true);
    const QImage fusionLabel = Label(fusion.get(), opt, &plain, size);
    EXPECT_EQ(ImageDifference(Label(&style, opt, &plain, size), fusionLabel), "");
    // Without a widget the style cannot tell a docking bar, so it has to fall back to Fusion.
    EXPECT_EQ(ImageDifference(Label(&style, opt, nullptr, size), Label(fusion.get(), opt, nullptr, size)), "");
    // Fusion centres the label, so the docking bar's differs.
    EXPECT_NE(ImageDifference(Label(&style, opt, &dock, size), fusionLabel), "");
    // A centred label starts well beyond the 8 to 11 pixels of a docking tab, which confirms that
    // the two drawings really differ in position.
    EXPECT_GT(Ink(fusionLabel).left(), 20);

    QStyleOptionTabBarBase base;
    base.rect = QRect(0, 0, 60, 30);
    base.shape = QTabBar::RoundedNorth;
    base.palette = QApplication::palette();
    plain.resize(60, 30);
    for (const QWidget* w : {static_cast<const QWidget*>(&plain), static_cast<const QWidget*>(nullptr)}) {
        QImage ours = Canvas(QSize(60, 30)), theirs = Canvas(QSize(60, 30));
        QPainter p1(&ours), p2(&theirs);
        style.drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &p1, w);
        fusion->drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &p2, w);
        // Both painters are finished before their images are read for the comparison.
        p1.end();
        p2.end();
        EXPECT_EQ(ImageDifference(ours, theirs), "");
    }
}

TEST_F(Style, DockingTabBarBaseIsTiledLessAPixelEachSide)
{
    // The tile is read from the source tree through a path fixed at build time, so the expected
    // pixels do not pass through the style's own loading.
    const QImage tile(QStringLiteral(VZ_SOURCE_ROOT "/resources/MacTabBarBG.png"));
    ASSERT_FALSE(tile.isNull());
    GUT_MainWindowTabBar dock;
    dock.resize(60, 50); // taller than the tile: it repeats
    QStyleOptionTabBarBase base;
    base.rect = QRect(0, 0, 60, 50);
    base.shape = QTabBar::RoundedNorth;
    QImage image(60, 50, QImage::Format_ARGB32);
    // Magenta marks the pixels that the style leaves alone; columns 0 and 59 must still have it
    // afterwards.
    image.fill(Qt::magenta);
    {
        QPainter p(&image);
        style.drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &p, &dock);
    }
    // The canvas and the tile need the same pixel format for their values to be compared directly.
    const QImage t = tile.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 50; ++y) {
        EXPECT_EQ(image.pixel(0, y), QColor(Qt::magenta).rgba()) << y;
        EXPECT_EQ(image.pixel(59, y), QColor(Qt::magenta).rgba()) << y;
        // The pattern is anchored at x 0 although drawing starts at x 1, so column 1 shows tile
        // column 1 and not column 0. ASSERT stops at the first mismatch instead of reporting
        // thousands.
        for (int x = 1; x < 59; ++x)
            ASSERT_EQ(image.pixel(x, y), t.pixel(x % t.width(), y % t.height())) << x << "," << y;
    }
}

TEST_F(Style, TheCheckBoxSizeIsMeasuredOnce)
{
    const QSize first = UI_VorlZaskStyle::CheckBoxSizeHint();
    ASSERT_TRUE(first.isValid());
    EXPECT_GT(first.width(), 0);
    // Larger indicators from now on: a new measurement would differ.
    qApp->setStyleSheet("QCheckBox::indicator { width: 40px; height: 40px; }");
    // Created after the style sheet is set, so its hint shows what a fresh measurement would give.
    QCheckBox now;
    const QSize measuredNow = now.sizeHint();
    const QSize second = UI_VorlZaskStyle::CheckBoxSizeHint();
    // The style sheet belongs to the whole application and would change the sizes seen by later
    // tests.
    qApp->setStyleSheet(QString());
    // Proves that the style sheet does change the size; otherwise equal results below would say
    // nothing about measuring once.
    EXPECT_NE(measuredNow, first);
    EXPECT_EQ(second, first);
}

#include "test_Style.moc"
