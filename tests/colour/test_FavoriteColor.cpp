// The favourite-colour pot (its painting at the three scales, selected and
// masked, against QPainter references), the form loader's polish of pots
// by their dynamic properties, and favourite colours read from XML files.
#include "FavouriteTestSupport.h"

#include "colour/favourites/CUI_FavoriteColor.h"
#include "colour/favourites/CUI_FavoriteColorBuilders.h"
#include "colour/favourites/CUI_MainColorPickerMgr.h"
#include "colour/painters/CUI_DrawHelperQt.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/kit/DUV_BuilderFactory.h"

#include <QBuffer>
#include <QEnterEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace favouritetest;

namespace {

QPixmap Skin(const char* name)
{
    // The skin is selected before the lookup, because the image path is resolved through the skins
    // manager.
    UseDefaultSkin();
    return UT_SkinsManager::GetInstance()->LoadPixmap(UT_String(name)); }

// Both sides of a comparison are brought to ARGB32, so that differences in pixel format don't
// count as differences in colour.
QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The swatch as the pot must compose it: the checkerboard swatch of the
// colour inside the mask, transparent elsewhere.
QPixmap ReferenceSwatch(const QPixmap& background, const QBitmap& mask, const CM_Rgba& colour)
{
    QPixmap out(background.size());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // The clip confines the swatch to the set bits of the mask. The rest keeps the transparent
    // fill, through which the pot's background shows.
    painter.setClipRegion(QRegion(mask));
    CUI_DrawHelperQt::DrawSolidColorRect(QRect(QPoint(0, 0), background.size()), painter, colour);
    return out;
}

QImage ReferencePot(const QWidget& pot, double s, const QPixmap& swatch, const QPixmap& frame)
{
    QImage out(pot.size(), QImage::Format_ARGB32_Premultiplied);
    // A grabbed widget includes its own background, so the reference starts from the same palette
    // colour.
    out.fill(pot.palette().color(pot.backgroundRole()));
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scale applies to the offset below as well as to the pixmaps, so the offset is in scaled
    // units.
    painter.scale(s, s);
    const int w = pot.width(), h = pot.height();
    // The offset is truncated to whole units. For a 24 pixel pot, scale 0.95 gives (24 - 22.8) / 2
    // = 0.6, so 0, and scale 0.90 gives 1.2, so 1. Rounding instead would shift the hovered
    // picture and fail the pixel comparison.
    const QPoint at(int((w - w * s) / 2), int((h - h * s) / 2));
    // The swatch goes down first and the frame over it. In the other order the colour would cover
    // the frame wherever the mask is set.
    painter.drawPixmap(at, swatch);
    painter.drawPixmap(at, frame);
    painter.end();
    return out.convertToFormat(QImage::Format_ARGB32);
}

// The properties must all be set before polishWidget, which is the step that turns them into
// images and a colour. The pot has no parent, so the returned pointer is its only owner.
std::unique_ptr<CUI_FavoriteColor> SkinnedPot(const CM_Rgba& colour)
{
    UseDefaultSkin();
    auto pot = std::make_unique<CUI_FavoriteColor>(nullptr, "pot");
    pot->setProperty("image", "colorPalette/pot.png");
    pot->setProperty("imageSelected", "colorPalette/potSelected.png");
    pot->setProperty("colorMask", "colorPalette/potMask.png");
    pot->setProperty("rgb", QColor(colour.r, colour.g, colour.b, colour.a));
    DUV_BuilderFactory::polishWidget(pot.get(), "favoriteColor");
    return pot;
}

TEST(FavoriteColorPot, PaintsTheMaskedSwatchUnderItsFrameAtEachScale)
{
    const CM_Rgba colour(200, 40, 90, 160); // not opaque: the checkerboard shows through
    auto pot = SkinnedPot(colour);
    // The test stops here if the images did not load, since the sizes and pictures checked below
    // depend on them.
    ASSERT_FALSE(pot->BackgroundImage().isNull()) << "skin images missing";
    EXPECT_EQ(pot->size(), QSize(24, 24));
    EXPECT_EQ(pot->minimumSize(), QSize(24, 24));
    EXPECT_EQ(pot->GetColor(), colour);
    const QPixmap swatch = ReferenceSwatch(Skin("colorPalette/pot.png"), Skin("colorPalette/potMask.png").mask(), colour);
    EXPECT_EQ(CountDifferences(pot->ComposedColor().toImage().convertToFormat(QImage::Format_ARGB32),
                               swatch.toImage().convertToFormat(QImage::Format_ARGB32), "swatch"),
              0);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    const struct {
        const char* what;
        bool hovered, pressed, selected;
        double scale;
    } cases[] = {
        {"plain", false, false, false, 1.0},
        {"selected", false, false, true, 1.0},
        {"hovered", true, false, false, 0.95},
        {"hovered and pressed", true, true, true, 0.90},
    };
    for (const auto& c : cases) {
        pot->setSelected(c.selected);
        // A leave event is sent for the cases that aren't hovered, so each case sets its own hover
        // state and takes nothing over from the one before.
        QApplication::sendEvent(pot.get(), c.hovered ? static_cast<QEvent*>(&enter) : &leave);
        // The button stays down while the state is read and the pot is grabbed. The release comes
        // only after the comparison, because the 0.90 scale belongs to the held press.
        if (c.pressed)
            QTest::mousePress(pot.get(), Qt::LeftButton, {}, QPoint(12, 12));
        EXPECT_EQ(pot->IsHovered(), c.hovered) << c.what;
        EXPECT_EQ(pot->IsPressed(), c.pressed) << c.what;
        EXPECT_DOUBLE_EQ(pot->Scale(), c.scale) << c.what;
        // Selection changes only the frame. The same swatch serves all four cases.
        const QPixmap frame = Skin(c.selected ? "colorPalette/potSelected.png" : "colorPalette/pot.png");
        EXPECT_EQ(CountDifferences(Grab(*pot), ReferencePot(*pot, c.scale, swatch, frame), c.what), 0) << c.what;
        if (c.pressed) {
            QTest::mouseRelease(pot.get(), Qt::LeftButton, {}, QPoint(12, 12));
            EXPECT_FALSE(pot->IsPressed());
        }
    }
}

TEST(FavoriteColorPot, ADoubleClickEmitsAfterTheButtonsOwnHandling)
{
    CUI_FavoriteColor pot(nullptr, "pot");
    // This pot is never polished and has no image to take a size from, so it is given one that
    // contains the click at (10, 10).
    pot.resize(20, 20);
    std::vector<std::string> heard;
    QObject::connect(&pot, &QAbstractButton::clicked, [&] { heard.push_back("clicked"); });
    QObject::connect(&pot, &CUI_FavoriteColor::doubleclicked, [&] { heard.push_back("double"); });
    // A simulated double click includes ordinary presses and releases, so "clicked" may be heard
    // more than once. The test therefore fixes only which signal comes last.
    QTest::mouseDClick(&pot, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "double");
    heard.clear();
    pot.Activated();
    // Activating from code counts as one click and must not be taken for a double click.
    EXPECT_EQ(heard, std::vector<std::string>{"clicked"});
}

TEST(FavoriteColorBuilder, PolishNeedsAllThreeImagesThenTakesRgbOrElseThePosition)
{
    UseDefaultSkin();
    const QColor rgb(10, 20, 30);
    // With all three images present, rgb wins over a position: the first case has both and its
    // position stays at (-1, -1). Without rgb the position is written even when no property gives
    // one, and it becomes (0, 0). If an image is missing, nothing is applied, neither the images
    // that are there nor the colour or position.
    const struct {
        const char* what;
        bool image, selected, mask, hasRgb, hasPos;
        bool skinned;
        QColor colour;      // afterwards (invalid: unchanged)
        UT_Point position;  // afterwards
    } cases[] = {
        {"all and rgb", true, true, true, true, true, true, rgb, {-1, -1}},
        {"all and a position", true, true, true, false, true, true, QColor(), {5, 7}},
        {"all, neither", true, true, true, false, false, true, QColor(), {0, 0}},
        {"no selected image", true, false, true, true, true, false, QColor(), {-1, -1}},
        {"no mask", true, true, false, true, true, false, QColor(), {-1, -1}},
        {"no image", false, true, true, false, true, false, QColor(), {-1, -1}},
    };
    for (const auto& c : cases) {
        CUI_FavoriteColor pot(nullptr, "pot");
        if (c.image)
            pot.setProperty("image", "colorPalette/pot.png");
        if (c.selected)
            pot.setProperty("imageSelected", "colorPalette/potSelected.png");
        if (c.mask)
            pot.setProperty("colorMask", "colorPalette/potMask.png");
        if (c.hasRgb)
            pot.setProperty("rgb", rgb);
        if (c.hasPos) {
            pot.setProperty("posX", 5);
            pot.setProperty("posY", 7);
        }
        DUV_BuilderFactory::polishWidget(&pot, "favoriteColor");
        // The three images are checked separately, so a pot that took over only some of them would
        // be noticed.
        EXPECT_EQ(!pot.BackgroundImage().isNull(), c.skinned) << c.what;
        EXPECT_EQ(!pot.SelectedBackgroundImage().isNull(), c.skinned) << c.what;
        EXPECT_EQ(!pot.ColorMask().isNull(), c.skinned) << c.what;
        EXPECT_EQ(pot.Color(), c.colour) << c.what;
        EXPECT_EQ(pot.GetColorPos(), c.position) << c.what;
    }
    // Other widgets are left alone.
    QPushButton other;
    // The button carries the same property as a pot and goes through the same builder, so only its
    // type can make the difference.
    other.setProperty("image", "colorPalette/pot.png");
    DUV_BuilderFactory::polishWidget(&other, "favoriteColor");
    EXPECT_TRUE(other.icon().isNull());
}

TEST(FavoriteColorBuilder, TheThreeTagsAreRegisteredAndTheFormLoaderBuildsAndPolishesPots)
{
    UseDefaultSkin();
    for (const char* tag : {"favoriteColor", "colorPreview", "colorSampling"})
        EXPECT_NE(DUV_BuilderFactory::builder(tag), nullptr) << tag;
    EXPECT_TRUE(UI_WidgetFactory::IsRegistered("CUI_FavoriteColor"));
    // The colour element has red, green and blue but no alpha, and the pot is expected to come out
    // opaque. The images and the colour reach the pot as properties of the form, the same ones the
    // tests above set by hand.
    QByteArray form = R"(<?xml version="1.0"?><ui version="4.0"><class>F</class>
      <widget class="QWidget" name="F"><layout class="QHBoxLayout" name="l">
      <item><widget class="CUI_FavoriteColor" name="a">
        <property name="image" stdset="0"><string>colorPalette/pot.png</string></property>
        <property name="imageSelected" stdset="0"><string>colorPalette/potSelected.png</string></property>
        <property name="colorMask" stdset="0"><string>colorPalette/potMask.png</string></property>
        <property name="rgb" stdset="0"><color><red>1</red><green>2</green><blue>3</blue></color></property>
      </widget></item></layout></widget>
      <customwidgets><customwidget><class>CUI_FavoriteColor</class><extends>QAbstractButton</extends></customwidget></customwidgets>
      </ui>)";
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    UI_WidgetFactory factory;
    // The loaded form has no parent, so the pointer owns it. The pot found below belongs to the
    // form and must not be deleted separately.
    std::unique_ptr<QWidget> root(factory.load(&buffer));
    ASSERT_NE(root, nullptr);
    auto* pot = root->findChild<CUI_FavoriteColor*>("a");
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(pot->GetColor(), CM_Rgba(1, 2, 3, 255));
    EXPECT_EQ(pot->size(), QSize(24, 24));
}

// ---------------------------------------------------------------- colours file

class FavoriteColorsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            // The pots are children of the owner widget, which deletes them. The vector only holds
            // plain pointers in the order in which the file's children are matched to them.
            pots.push_back(new CUI_FavoriteColor(&owner, "pot"));
            pots.back()->InitColor(kStart);
        }
        manager = std::make_unique<CUI_MainColorPickerMgr>(&owner, QList<CUI_FavoriteColor*>(pots.begin(), pots.end()));
    }
    UT_String Write(const QByteArray& bytes)
    {
        // The counter gives each call a new file name, so no case reads what another one wrote.
        const QString path = dir.filePath(QString("colors%1").arg(++m_files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file object closes as the function returns, so the bytes are flushed to disk before
        // the caller loads the path.
        return UT_String(path);
    }
    // This colour differs from those in the files and from black, which makes an untouched pot
    // distinguishable from an overwritten one.
    const CM_Rgba kStart{9, 9, 9, 255};
    QWidget owner;
    std::vector<CUI_FavoriteColor*> pots;
    // Declared after the owner, so it is destroyed before the owner and its pots.
    std::unique_ptr<CUI_MainColorPickerMgr> manager;
    QTemporaryDir dir;

private:
    int m_files = 0;
};

TEST_F(FavoriteColorsFile, ChildrenGoWithPotsInOrder)
{
    const CM_Rgba S = kStart;
    const CM_Rgba black(0, 0, 0, 255);
    // Each child node uses up one pot, whatever its kind: in the comment case the colour lands in
    // the second pot. A colour with an absent or empty attribute leaves its pot alone, while text
    // that is no decimal number counts as 0, "0x10" included. One channel out of range replaces
    // the whole colour, so the 300 gives opaque black although its alpha says 0. In the file cut
    // short the first colour is complete, yet no pot changes, so nothing is applied before the
    // whole file has parsed.
    const struct {
        const char* what;
        QByteArray file;
        std::vector<CM_Rgba> expected;
        bool reported = false; // the file does not parse
    } cases[] = {
        {"fewer colours than pots", R"(<colors><color r="1" g="2" b="3" a="255"/></colors>)",
         {{1, 2, 3, 255}, S, S}},
        {"a non-colour child skips its pot",
         R"(<c><color r="1" g="2" b="3" a="4"/><other r="5" g="5" b="5" a="5"/><color r="7" g="8" b="9" a="10"/></c>)",
         {{1, 2, 3, 4}, S, {7, 8, 9, 10}}},
        {"a comment uses up a pot", R"(<c><!-- first --><color r="1" g="2" b="3" a="255"/></c>)",
         {S, {1, 2, 3, 255}, S}},
        {"an attribute missing or empty", R"(<c><color r="1" g="2" b="3"/><color r="1" g="2" b="3" a=""/></c>)",
         {S, S, S}},
        {"not numbers count as 0", R"(<c><color r="x" g="12" b="0x10" a="255"/></c>)", {{0, 12, 0, 255}, S, S}},
        {"out of range is opaque black", R"(<c><color r="300" g="2" b="3" a="0"/></c>)", {black, S, S}},
        {"more colours than pots", R"(<c><color r="1" g="1" b="1" a="1"/><color r="2" g="2" b="2" a="2"/>
             <color r="3" g="3" b="3" a="3"/><color r="4" g="4" b="4" a="4"/></c>)",
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
        {"not XML", "r=1 g=2 b=3 a=4", {S, S, S}, true},
        {"cut short", R"(<colors><color r="1" g="2" b="3" a="255"/>)", {S, S, S}, true},
    };
    for (const auto& c : cases) {
        // All pots go back to the start colour, otherwise a pot skipped in this case would still
        // show the previous case's colour.
        for (CUI_FavoriteColor* pot : pots)
            pot->InitColor(kStart);
        UT_RecordingMessageHandler messages;
        // The setter is declared after the handler it refers to, so it goes first at the end of
        // each round.
        UT_MsgHandlerSetter setter(&messages);
        manager->Load(Write(c.file));
        for (size_t i = 0; i < pots.size(); ++i)
            EXPECT_EQ(pots[i]->GetColor(), c.expected[i]) << c.what << ", pot " << i;
        // The count is asserted before the first record is read below.
        ASSERT_EQ(messages.records.size(), c.reported ? 1u : 0u) << c.what;
        if (c.reported) {
            EXPECT_NE(messages.records[0].text.utf8().find("cannot be read"), std::string::npos);
        }
    }
    // No file (a project without favourite colours) is no error.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    manager->Load(UT_String(dir.filePath("missing").toUtf8().constData()));
    manager->Load(UT_String());
    // The pots aren't reset after the loop. They hold the start colour because the last case
    // leaves all of them alone, so a case that changes the first pot must not be put at the end of
    // the table.
    EXPECT_EQ(pots[0]->GetColor(), kStart);
    EXPECT_TRUE(messages.records.empty());
}

} // namespace
