// Window-toolbar pieces that need no display: the icon loader (crop or scale,
// toggle look over the background or darkened without it, the cache), the
// icon data helpers, item lookup by identifier, and the tablet request.

#include "ToolbarTestSupport.h"

#include "core/geometry/VS_RGBA.h"
#include "gui/toolbars/TToolbarItem.h"
#include "gui/toolbars/UI_TabletResend.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The icon cache is static and outlives a test, while each test gets a new fixture object with its
// own res. Clearing the cache on both sides keeps an icon loaded under one test's resources from
// answering the same name in another.
class ToolbarIcons : public ::testing::Test {
protected:
    void SetUp() override { UI_CarbonToolBar::ForgetIcons(); }
    void TearDown() override { UI_CarbonToolBar::ForgetIcons(); }

    // Both helpers convert to ARGB32, so pixmaps and reference images are compared in one
    // unpremultiplied format.
    static QImage Large(const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32); }
    static QImage Small(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32); }

    // Columns in colour order, so crops and scales are told apart.
    static QImage Stripes(int w, int h)
    {
        // Red grows with x and green with y, so a pixel's colour tells which source column and row
        // it came from. The max guards against dividing by zero when a side is one pixel long.
        QImage image(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgba(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90, 255));
        return image;
    }

    TempResources res;
};

} // namespace

TEST_F(ToolbarIcons, LargeEntriesAreCroppedOrScaledSmallOnesScaled)
{
    // Of these sizes, only those above 32 on both sides are scaled. 40 x 20 and 20 x 40 exceed it
    // on one side and are cropped there and padded on the other, and 8 x 8 stays unscaled in the
    // top left corner.
    struct Case {
        QSize size;
        bool scaled;
    } cases[] = {{{40, 20}, false}, {{20, 40}, false}, {{64, 64}, true}, {{33, 33}, true},
                 {{32, 32}, false}, {{8, 8}, false}};
    for (const Case& c : cases) {
        const QImage source = Stripes(c.size.width(), c.size.height());
        // The size is part of the name, so each case gets its own cache entry instead of a hit on
        // the previous case's icon.
        const QString name = QString("icons/%1x%2.png").arg(c.size.width()).arg(c.size.height());
        res.PutImage(name, source);
        const QIcon icon = UI_CarbonToolBar::LoadIconRef(UT_String(name), false);
        const QImage expected = c.scaled ? source.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                         : source.copy(0, 0, 32, 32); // padded with transparent pixels
        EXPECT_EQ(ImageDifference(Large(icon), expected), "") << name.toStdString();
        // The 16 x 16 pixmap comes from the whole source, not from the cropped large one, and uses
        // smooth scaling where the large one uses fast scaling.
        EXPECT_EQ(ImageDifference(Small(icon), source.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                  "")
            << name.toStdString();
    }
    // The 40 x 20 image keeps its left 32 columns unchanged and no row below 20.
    const QImage wide = Large(UI_CarbonToolBar::LoadIconRef(UT_String("icons/40x20.png"), false));
    // Column 31 of 40 has red 31 * 255 / 39 = 202. Had the width been squeezed to 32, the last
    // column would come from near the source's right edge and be much redder.
    EXPECT_EQ(wide.pixel(31, 0), Stripes(40, 20).pixel(31, 0));
    EXPECT_EQ(qAlpha(wide.pixel(5, 25)), 0);
}

TEST_F(ToolbarIcons, MissingImagesGiveTransparentIconsAndTheCacheHolds)
{
    const QIcon none = UI_CarbonToolBar::LoadIconRef(UT_String("icons/missing.png"), false);
    QImage clear(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before it can serve as a reference.
    clear.fill(Qt::transparent);
    EXPECT_EQ(ImageDifference(Large(none), clear), "");
    EXPECT_EQ(Small(none).size(), QSize(16, 16));

    res.PutImage("icons/red.png", Qt::red, QSize(32, 32));
    const QIcon first = UI_CarbonToolBar::LoadIconRef(UT_String("icons/red.png"), false);
    // The file changes between the two loads. Comparing cacheKey checks that the very same icon
    // data comes back, which a reload would not give even for equal pixels.
    res.PutImage("icons/red.png", Qt::blue, QSize(32, 32));
    // A hit is returned unchanged, whatever the file says now; each look has its own entry.
    EXPECT_EQ(UI_CarbonToolBar::LoadIconRef(UT_String("icons/red.png"), false).cacheKey(), first.cacheKey());
    EXPECT_NE(UI_CarbonToolBar::LoadIconRef(UT_String("icons/red.png"), true).cacheKey(), first.cacheKey());
}

TEST_F(ToolbarIcons, ToggleLookOverTheBackgroundOrDarkened)
{
    // Half of the icon is transparent: the background shows there.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the image is stored and copied.
    QPainter(&icon).fillRect(QRect(0, 0, 16, 32), QColor(200, 100, 40));
    res.PutImage("icons/half.png", icon);

    // Without the background the icon is darkened.
    QImage dark = icon;
    // Changing the copy detaches it from icon, which stays as drawn for the plain-look comparison
    // at the end.
    GUT_DarkenImage(dark);
    EXPECT_EQ(ImageDifference(Large(UI_CarbonToolBar::LoadIconRef(UT_String("icons/half.png"), true)), dark), "");

    // The darkened toggle look of half.png is cached by now. Without this call the next load would
    // return it and never use the background.
    UI_CarbonToolBar::ForgetIcons();
    res.PutImage("tools/toggleBG.png", QColor(90, 90, 90), QSize(32, 32));
    const QImage over = Large(UI_CarbonToolBar::LoadIconRef(UT_String("icons/half.png"), true));
    // x = 4 lies in the opaque left half, where the icon covers the background; x = 28 lies in the
    // transparent half, where the background's grey shows.
    EXPECT_EQ(over.pixel(4, 4), QColor(200, 100, 40).rgba());
    EXPECT_EQ(over.pixel(28, 4), QColor(90, 90, 90).rgba());
    // The plain look is the icon itself.
    EXPECT_EQ(ImageDifference(Large(UI_CarbonToolBar::LoadIconRef(UT_String("icons/half.png"), false)), icon), "");
}

TEST_F(ToolbarIcons, TheAuthoredBackgroundExists)
{
    // This reads the image from the source tree, not from res, where other tests put a
    // plain-coloured substitute.
    const QImage bg(QString(VZ_SOURCE_ROOT) + "/resources/tools/toggleBG.png");
    ASSERT_FALSE(bg.isNull());
    EXPECT_EQ(bg.size(), QSize(32, 32));
}

TEST_F(ToolbarIcons, IconDataHelpers)
{
    QImage image(16, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(9, 0, qRgba(1, 2, 3, 7));
    image.setPixel(15, 1, qRgba(4, 5, 6, 128));

    // With an empty QSize the image's own size counts: 16 * 2 pixels of 4 bytes. The order is
    // alpha, red, green, blue, and the colour is not premultiplied, so the pixel with alpha 7
    // keeps 1, 2, 3.
    const QByteArray argb = UI_CarbonToolBar::Get32BitDataFromImage(image, QSize());
    ASSERT_EQ(argb.size(), 16 * 2 * 4);
    EXPECT_EQ(argb.left(4), QByteArray::fromHex("ff0a141e"));
    EXPECT_EQ(argb.mid(9 * 4, 4), QByteArray::fromHex("07010203"));

    const QByteArray alpha = UI_CarbonToolBar::Get8BitMaskFromImage(image, QSize());
    ASSERT_EQ(alpha.size(), 32);
    // Plain char may be signed, in which case 255 would read as -1 without the cast. Index 31 is
    // row 1, column 15.
    EXPECT_EQ(static_cast<unsigned char>(alpha[0]), 255);
    EXPECT_EQ(static_cast<unsigned char>(alpha[9]), 7);
    EXPECT_EQ(static_cast<unsigned char>(alpha[31]), 128);

    // Width x height / 4 bytes: two bytes a row, image half then mask half.
    const QByteArray bits = UI_CarbonToolBar::Get1BitMaskFromImage(image, QSize());
    // Each row is packed with its leftmost pixel in the highest bit. In row 0, pixel 0 gives 80
    // and pixel 9 gives 40 in the second byte; in row 1, pixel 15 gives 01. Even alpha 7 sets a
    // bit.
    EXPECT_EQ(bits, QByteArray::fromHex("80400001" "80400001"));
}

TEST_F(ToolbarIcons, ItemsAreFoundByTheTextAfterTheLastDot)
{
    TempPreferences prefs;
    QObject owner;
    UI_Accelerators reg;
    // The leading 1 is what Qt's SLOT macro puts before a signature, written out here by hand.
    auto* plain = ToolActions::Make(&owner, reg, "Plain", "Plain", "1OnPush()", "", false);
    auto* dotted = ToolActions::Make(&owner, reg, "a.b", "Dotted", "1OnPush()", "", false);
    // Declared after the owner and the registry, the bar is destroyed before them.
    UI_CarbonToolBar bar(nullptr, "lookup");
    bar.AddAllowedAction(plain, UT_String());
    bar.AddAllowedAction(dotted, UT_String());
    // Both names are asked for, so a missing item for "a.b" comes from the lookup and not from the
    // default set.
    bar.SetDefaultAction({"Plain", "a.b"});
    bar.Create(UT_String("lookup"));

    struct Case {
        QString identifier;
        const char* found; // element name, or null
    } cases[] = {
        {"com.vorlzask.lookup.Plain", "Plain"},
        {"Plain", nullptr},                       // no dot
        {"com.vorlzask.lookup.", nullptr},        // nothing after it
        {"com.vorlzask.lookup.a.b", nullptr},     // only "b" is looked up
        {"x." + QString(300, 'x') + ".Plain", nullptr}, // too long to convert
        {QString(240, 'x') + ".Plain", "Plain"},
    };
    // The last case has 246 characters and is found, while the one with 308 is not. It also shows
    // that the text before the last dot need not name this toolbar.
    for (const Case& c : cases) {
        const auto* e = bar.FindItemByIdetifier(c.identifier);
        if (c.found) {
            ASSERT_NE(e, nullptr) << c.identifier.toStdString();
            EXPECT_EQ(e->name, c.found);
        } else {
            EXPECT_EQ(e, nullptr) << c.identifier.toStdString();
        }
    }
    // The std::string overload takes the element name whole, so the dotted name that no identifier
    // can reach is found here.
    EXPECT_NE(bar.FindItemByIdetifier(std::string("a.b")), nullptr);
    // The dotted element is allowed but never becomes an item.
    ASSERT_EQ(bar.GetItems().size(), 1u);
    EXPECT_EQ(bar.GetItems()[0]->GetIdentifier(), "com.vorlzask.lookup.Plain");
}

TEST_F(ToolbarIcons, ItemKindsFollowTheElement)
{
    TempPreferences prefs;
    QObject owner;
    UI_Accelerators reg;
    ToolActions acts;
    acts.Make(&owner, reg);
    UI_CarbonToolBar bar(nullptr, "kinds");
    bar.AddAllowedAction(acts.push, UT_String());
    bar.AddAllowedAction(acts.flag, UT_String());
    bar.AddAllowedActionPopup("group", UT_String("Group"), {acts.a, acts.b});
    // A group of one toggle action is a toggle item; a group of none makes no item.
    bar.AddAllowedActionPopup("single", UT_String("Single"), {acts.c});
    bar.AddAllowedActionPopup("none", UT_String("None"), {});
    bar.Create(UT_String("kinds"));
    // CreateItem is called directly, so the test owns the items and holds them in unique_ptr.
    std::unique_ptr<TToolbarItem> push(bar.CreateItem("com.vorlzask.kinds.Push"));
    std::unique_ptr<TToolbarItem> toggle(bar.CreateItem("com.vorlzask.kinds.Flag"));
    std::unique_ptr<TToolbarItem> menu(bar.CreateItem("com.vorlzask.kinds.group"));
    ASSERT_TRUE(push && toggle && menu);
    EXPECT_EQ(push->GetKind(), TToolbarItem::kPush);
    EXPECT_EQ(toggle->GetKind(), TToolbarItem::kToggle);
    // A toggle item starts with its off icon.
    EXPECT_EQ(toggle->GetImage().cacheKey(), UI_CarbonToolBar::LoadIconRef(UT_String("icons/flag.png"), false).cacheKey());
    EXPECT_EQ(menu->GetKind(), TToolbarItem::kMenuButton);
    EXPECT_EQ(menu->GetItemMenu()->actions().size(), 2);
    // Before any validation the menu button carries the tooltip of its group's first action.
    EXPECT_EQ(menu->toolTip(), acts.a->toolTip());
    std::unique_ptr<TToolbarItem> single(bar.CreateItem("com.vorlzask.kinds.single"));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetKind(), TToolbarItem::kToggle);
    EXPECT_EQ(bar.CreateItem("com.vorlzask.kinds.none"), nullptr);
}

TEST_F(ToolbarIcons, TabletResendIsNotSupportedAndSendsNothing)
{
    // Installed on the application object, the filter sees events for any object in this thread.
    // Returning false lets them through, so counting does not change delivery.
    struct Counter : QObject {
        int events = 0;
        bool eventFilter(QObject*, QEvent*) override
        {
            ++events;
            return false;
        }
    } counter;
    // Events left over from earlier work are delivered before the filter goes in, or they would be
    // counted.
    QApplication::processEvents();
    qApp->installEventFilter(&counter);
    // The address starts with a nonzero value, so the zero signature below shows that the call
    // cleared it.
    UI_TabletDriverAddress address{42};
    EXPECT_EQ(GetTabletDriverTarget(&address), kTabletRequestNotSupported);
    EXPECT_EQ(address.signature, 0u);
    EXPECT_EQ(GetTabletDriverTarget(nullptr), kTabletRequestNotSupported);
    EXPECT_EQ(ResendLastTabletEventofType(kTabletProximityEventType), kTabletRequestNotSupported);
    // Posted events wait in the queue. Delivering them while the filter is still installed makes
    // the count cover posted events as well as sent ones.
    QCoreApplication::sendPostedEvents();
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.events, 0);
}
