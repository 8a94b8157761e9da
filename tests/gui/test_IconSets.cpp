// Icon sets: which image fills which mode and state of the three kinds of set.
#include "gui/GuiTestSupport.h"
#include "gui/resource/RM_GuiResource.h"

#include <QApplication>
#include <QHash>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {

// A row of an expected table: ExpectSlots renders the icon at this mode and state and wants the
// colour made from the file name. The name is given without the "icons/" folder, which ExpectSlots
// adds.
struct Slot {
    QIcon::Mode mode;
    QIcon::State state;
    const char* file; // the image expected in that slot
};

// A distinct colour per file name.
QColor ColourOf(const QString& file)
{
    // The three low bytes of the hash become red, green and blue: 0x123456 gives red 0x56, green
    // 0x34 and blue 0x12. Qt may seed qHash differently in each process, so colours are comparable
    // only within one run and must not be written down as constants.
    const uint h = qHash(file);
    return QColor(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff));
}

// An icon may hand back a smaller pixmap than the 8 by 8 asked for, so a test image needs at least
// 5 pixels each way for pixel (4, 4) to exist.
QRgb CentreOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    return icon.pixmap(QSize(8, 8), 1.0, mode, state).toImage().pixel(4, 4);
}

class IconSets : public ::testing::Test {
protected:
    void PutAll(std::initializer_list<const char*> files)
    {
        // The colour is hashed from the path with its "icons/" prefix. Every expectation has to
        // hash the same prefixed string, or it compares against another colour.
        for (const char* f : files)
            res.PutImage(QString("icons/") + f, ColourOf(QString("icons/") + f));
    }
    void ExpectSlots(const QIcon& icon, const std::vector<Slot>& table)
    {
        // A fatal failure here leaves this helper only. The calling test goes on with its next
        // set.
        ASSERT_FALSE(icon.isNull());
        for (const Slot& s : table) {
            const QString file = QString("icons/") + s.file;
            EXPECT_EQ(CentreOf(icon, s.mode, s.state), ColourOf(file).rgb())
                << "mode " << s.mode << " state " << s.state << " expected " << s.file;
        }
    }
    // A new fixture is built for each test, so each one has to put in the images it needs before
    // it loads a set.
    TempResources res;
};

} // namespace

TEST_F(IconSets, EachSetFillsItsSixSlotsFromItsFiles)
{
    // All fifteen files exist, so every slot has its own source and no expected colour depends on
    // a fallback.
    PutAll({"a.png", "a_hover.png", "a_disabled.png", "t.png", "t_off.png", "t_hover_on.png", "t_hover_off.png",
            "t_disabled_on.png", "t_disabled_off.png", "off.png", "off_hover.png", "off_disabled.png", "on.png",
            "on_hover.png", "on_disabled.png"});
    using I = QIcon;
    // Three files cover six slots: a plain set shows the same picture for On and Off.
    ExpectSlots(RM_GuiResource::RM_LoadIconSet(UT_String("icons/a.png")),
                {{I::Normal, I::On, "a.png"},
                 {I::Normal, I::Off, "a.png"},
                 {I::Active, I::On, "a_hover.png"},
                 {I::Active, I::Off, "a_hover.png"},
                 {I::Disabled, I::On, "a_disabled.png"},
                 {I::Disabled, I::Off, "a_disabled.png"}});
    // With one name the bare file is Normal and On, while Normal and Off needs "_off". The other
    // four put the mode before the state, as in "_hover_on".
    ExpectSlots(RM_GuiResource::RM_LoadToggleIconSet(UT_String("icons/t.png")),
                {{I::Normal, I::On, "t.png"},
                 {I::Normal, I::Off, "t_off.png"},
                 {I::Active, I::On, "t_hover_on.png"},
                 {I::Active, I::Off, "t_hover_off.png"},
                 {I::Disabled, I::On, "t_disabled_on.png"},
                 {I::Disabled, I::Off, "t_disabled_off.png"}});
    // The off file is the first argument and the on file the second. Each then gets the plain
    // set's suffixes, "_hover" and "_disabled".
    ExpectSlots(RM_GuiResource::RM_LoadToggleIconSet(UT_String("icons/off.png"), UT_String("icons/on.png")),
                {{I::Normal, I::On, "on.png"},
                 {I::Normal, I::Off, "off.png"},
                 {I::Active, I::On, "on_hover.png"},
                 {I::Active, I::Off, "off_hover.png"},
                 {I::Disabled, I::On, "on_disabled.png"},
                 {I::Disabled, I::Off, "off_disabled.png"}});
    // The fade variants ignore the fade.
    ExpectSlots(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/a.png"), 50),
                {{I::Active, I::Off, "a_hover.png"}, {I::Disabled, I::On, "a_disabled.png"}});
    ExpectSlots(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String("icons/t.png"), 50),
                {{I::Normal, I::Off, "t_off.png"}, {I::Active, I::On, "t_hover_on.png"}});
    ExpectSlots(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String("icons/off.png"), UT_String("icons/on.png"), 50),
                {{I::Normal, I::On, "on.png"}, {I::Disabled, I::Off, "off_disabled.png"}});
}

TEST_F(IconSets, MissingStateFilesLeaveTheNormalImageInEveryState)
{
    PutAll({"plain.png"});
    const QIcon icon = RM_GuiResource::RM_LoadIconSet(UT_String("icons/plain.png"));
    const QPixmap normal = icon.pixmap(QSize(8, 8), 1.0, QIcon::Normal, QIcon::Off);
    // The reference is checked against the file's colour first, so the comparisons below cannot
    // pass by matching two equally wrong images.
    ASSERT_EQ(normal.toImage().pixel(4, 4), ColourOf("icons/plain.png").rgb());
    for (QIcon::State state : {QIcon::On, QIcon::Off}) {
        EXPECT_EQ(ImageDifference(icon.pixmap(QSize(8, 8), 1.0, QIcon::Active, state).toImage(), normal.toImage()), "");
        EXPECT_EQ(ImageDifference(icon.pixmap(QSize(8, 8), 1.0, QIcon::Normal, state).toImage(), normal.toImage()), "");
        // Disabled: the toolkit's own derivation from the normal image.
        QStyleOption option;
        // The expected picture is generated at run time, so it follows whichever style the
        // application uses.
        const QPixmap derived = QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
        EXPECT_EQ(ImageDifference(icon.pixmap(QSize(8, 8), 1.0, QIcon::Disabled, state).toImage(), derived.toImage()),
                  "");
    }
}

TEST_F(IconSets, MissingOrUnreadableImagesAreSkipped)
{
    const QString broken = res.Path("icons/broken.png");
    // Opening a file for writing does not create its folder, so the folder has to be made first.
    QDir().mkpath(QFileInfo(broken).absolutePath());
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    // Closing flushes the buffered text, so the loader meets a file with contents that are no
    // image, rather than an empty one.
    f.close();
    EXPECT_TRUE(RM_GuiResource::RM_LoadIconSet(UT_String("icons/broken.png")).isNull());
    EXPECT_TRUE(RM_GuiResource::RM_LoadIconSet(UT_String("icons/absent.png")).isNull());
    QIcon icon;
    // Calls the step that fills a single slot directly: a failed load must add nothing, so the
    // icon stays null.
    RM_GuiResource::AddToIconSet_priv(icon, UT_String("icons/absent.png"), QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(icon.isNull());
}

TEST_F(IconSets, SuffixGoesBeforeTheLastDotOfTheFileName)
{
    // The rows cover one dot, several dots, no dot, and a dot that belongs to the folder. In the
    // last case the suffix goes at the very end, not inside "folder.d".
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"tool.png", "tool_hover.png"},
        {"icons/tool.v2.png", "icons/tool.v2_hover.png"},
        {"a.b.c", "a.b_hover.c"},
        {"noextension", "noextension_hover"},
        {"folder.d/noextension", "folder.d/noextension_hover"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RM_GuiResource::SuffixedName(UT_String(c.name), "_hover").utf8(), c.expected) << c.name;

    // And through a set: only the file with the suffix before the last dot counts.
    PutAll({"tool.v2.png", "tool.v2_hover.png", "tool_hover.v2.png"});
    const QIcon icon = RM_GuiResource::RM_LoadIconSet(UT_String("icons/tool.v2.png"));
    // Inserting the suffix at the first dot would load tool_hover.v2.png and show that file's
    // colour here.
    EXPECT_EQ(CentreOf(icon, QIcon::Active, QIcon::Off), ColourOf("icons/tool.v2_hover.png").rgb());
}
