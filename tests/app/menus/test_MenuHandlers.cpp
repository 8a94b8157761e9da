// The menus that fill themselves as they open: page formats in both
// orientations with the current one checked, skins with the restart notice,
// goodies files grouped by name with the goodies page last.
#include "app/menus/GUT_MenuHandlers.h"
#include "app/menus/MenuTestSupport.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_PopupMenu.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTimer>

namespace {

using Type = GUT_DropDownButtonHandler::eDropDownType;

// The texts come back in menu order, and comparing them with a one-entry list proves two things at
// once: the expected item is checked and no other one is.
QStringList CheckedTexts(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        if (a->isChecked())
            out << a->text();
    return out;
}

// Separators are skipped, so an index into the result counts real items only and can differ from
// the index in actions().
QList<int> Ids(const QMenu& menu)
{
    QList<int> ids;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            ids << GUT_MenuItemId(a);
    return ids;
}

// The tests write straight into the shared PR_Preferences instance, so the fixture saves the three
// values they change and puts them back. A test that changes another preference must extend this
// list, or the value leaks into the tests that run after it.
class MenuHandlers : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_format = PR_Preferences::GetInstance()->m_pageFormat;
        m_orientation = PR_Preferences::GetInstance()->m_pageOrientation;
        m_skin = PR_Preferences::GetInstance()->m_skin;
    }
    void TearDown() override
    {
        // The values go back before the base class tears down, the reverse of the order in SetUp.
        PR_Preferences::GetInstance()->m_pageFormat = m_format;
        PR_Preferences::GetInstance()->m_pageOrientation = m_orientation;
        PR_Preferences::GetInstance()->m_skin = m_skin;
        ShellTest::TearDown();
    }
    int m_format = 0, m_orientation = 0;
    UT_String m_skin;
};

TEST_F(MenuHandlers, PageFormatsInBothOrientationsUnderIds2iAnd2iPlus1)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    prefs->m_pageFormat = UT_PageFormat::eA4;
    prefs->m_pageOrientation = UT_PageFormat::eLandscape;
    GUT_PageFormatMenuHandler handler(App());
    GUT_IdMenu menu;
    // An item left from before must be gone after populating; if the handler only appended, the id
    // and text lists below would have a fifth entry.
    menu.addAction("stale");
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::PageFormatMenu, &menu);
    // A format at position i of the list gets id 2i for portrait and 2i + 1 for landscape. A4 is
    // at position 1, so its landscape item is 2 * 1 + 1 = 3, the id activated below.
    EXPECT_EQ(Ids(menu), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(ItemTexts(&menu), (QStringList{"Letter - Portrait", "Letter - Landscape", "A4 - Portrait",
                                             "A4 - Landscape"}));
    EXPECT_EQ(CheckedTexts(menu), QStringList{"A4 - Landscape"});

    // The current one changes nothing; another is stored.
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::PageFormatMenu, 3);
    EXPECT_EQ(prefs->m_pageFormat, UT_PageFormat::eA4);
    EXPECT_EQ(prefs->m_pageOrientation, UT_PageFormat::eLandscape);
    // Id 0 differs from the stored pair in both parts, so this one call shows that format and
    // orientation are each written.
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::PageFormatMenu, 0);
    EXPECT_EQ(prefs->m_pageFormat, UT_PageFormat::eLetter);
    EXPECT_EQ(prefs->m_pageOrientation, UT_PageFormat::ePortrait);
    // The same menu is filled again, because the check mark is worked out from the preferences at
    // each opening.
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::PageFormatMenu, &menu);
    EXPECT_EQ(CheckedTexts(menu), QStringList{"Letter - Portrait"});

    // Other types and unknown ids are not its business.
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::SkinMenu, 3);
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::PageFormatMenu, 99);
    // Id 3 means A4 landscape in the page format menu, so a handler that ignored the menu type
    // would have moved the format away from Letter. Id 99 is beyond the four items and must leave
    // it alone too.
    EXPECT_EQ(prefs->m_pageFormat, UT_PageFormat::eLetter);
    GUT_IdMenu other;
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::GoodiesMenu, &other);
    EXPECT_TRUE(other.actions().isEmpty());
}

TEST_F(MenuHandlers, PageFormatsStayAloneWhileAModalWindowIsActive)
{
    GUT_PageFormatMenuHandler handler(App());
    GUT_IdMenu menu;
    QDialog dialog;
    QStringList seen;
    // The zero timer fires only once exec() runs the dialog's event loop, so the handler is called
    // while the dialog really is the active modal window. Called before exec(), it would see no
    // modal window.
    QTimer::singleShot(0, &dialog, [&] {
        handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::PageFormatMenu, &menu);
        seen << QString::number(menu.actions().size());
        const int before = PR_Preferences::GetInstance()->m_pageFormat;
        // The id always belongs to the format that is not stored: 0 is Letter, 2 is A4 portrait.
        // Choosing the current format would prove nothing, as that changes nothing anyway.
        handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::PageFormatMenu,
                                        before == UT_PageFormat::eA4 ? 0 : 2);
        seen << QString::number(PR_Preferences::GetInstance()->m_pageFormat == before);
        // Closing the dialog is what lets exec() return; without it the test would hang.
        dialog.reject();
    });
    dialog.exec();
    // "0" is the number of items added to the menu, "1" is true for an unchanged format.
    EXPECT_EQ(seen, (QStringList{"0", "1"}));
}

TEST_F(MenuHandlers, ChoosingAnotherSkinTellsOnceAndChecksItAtTheNextOpening)
{
    ResourceOverlay overlay;
    overlay.Unlink("Styles");
    overlay.Write("Styles/Night.skin/info.xml",
                  "<def-skin><local><lang value=\"en\"/><folder value=\"en\"/><localized value=\"Night\"/></local>"
                  "<local><lang value=\"fr\"/><folder value=\"fr\"/><localized value=\"Nuit\"/></local></def-skin>");
    UT_SkinsManager::GetInstance()->GetLocalizedSkins();
    PR_Preferences::GetInstance()->m_skin = UT_String("Default_mac");

    GUT_SkinMenuHandler handler(App());
    GUT_IdMenu menu;
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::SkinMenu, &menu);
    // The shipped skins and the one added here, by their English names.
    ASSERT_EQ(ItemTexts(&menu), (QStringList{"Dark", "Default", "Night"})) << "English names only";
    EXPECT_EQ(CheckedTexts(menu), QStringList{"Default"});
    // The positions are dependable because the assertion above has fixed the order as Dark,
    // Default, Night.
    const int defaultId = Ids(menu).at(1), nightId = Ids(menu).at(2);

    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::SkinMenu, defaultId);
    EXPECT_TRUE(recorder.records.empty()) << "the current skin says nothing";
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::SkinMenu, nightId);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].type, UT_MessageHandler::kInformation);
    EXPECT_EQ(recorder.records[0].title, "Appearance change");
    EXPECT_EQ(recorder.records[0].text,
              "Changes to the appearance setting will only take effect after restarting the application.");
    EXPECT_TRUE(recorder.records[0].button1.empty());
    // The preference holds the folder's name without its .skin ending.
    EXPECT_EQ(PR_Preferences::GetInstance()->m_skin, "Night");
    // Night is now the stored skin, so choosing it again counts as choosing the current one and
    // brings no second notice.
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::SkinMenu, nightId);
    EXPECT_EQ(recorder.records.size(), 1u) << "once";

    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::SkinMenu, &menu);
    EXPECT_EQ(CheckedTexts(menu), QStringList{"Night"});
    // The skins manager is a shared instance that the fixture does not restore, so the test sets
    // its skin and locale itself.
    UT_SkinsManager::GetInstance()->SetCurrentLocale(UT_String("Default_mac.skin"), UT_String("en"));
}

// Builds the text of one goodies file. A null name leaves the attribute out, which makes an
// unnamed file whose entries go directly into the top menu. Captions and targets are inserted
// unescaped, so callers must pass text that is already valid in XML.
std::string Goodies(const char* name, std::initializer_list<std::pair<const char*, std::string>> entries)
{
    std::string xml = std::string("<tutorials") + (name ? std::string(" name=\"") + name + "\"" : "") + ">";
    for (const auto& [caption, target] : entries)
        xml += std::string("<tutorial><caption>") + caption + "</caption><target>" + target + "</target></tutorial>";
    return xml + "</tutorials>";
}

TEST_F(MenuHandlers, GoodiesFilesOfOneNameShareASubMenuAndTheWebPageComesLast)
{
    ResourceOverlay overlay;
    overlay.Write("add-ons/a.xml", Goodies("Samples", {{"Walk cycle", "https://example.org/walk"}}));
    overlay.Write("add-ons/b.xml", Goodies(nullptr, {{"Home", "https://example.org/"}}));
    overlay.Write("add-ons/c.xml", Goodies("Samples", {{"Run cycle", "https://example.org/run"},
                                                       {"Gone", "/no/such/file.pdf"}}));
    // The only target here is a file that does not exist, so the name "Empty" must not appear as a
    // sub-menu.
    overlay.Write("add-ons/d.xml", Goodies("Empty", {{"Gone too", "/no/such/file.pdf"}}));
    overlay.Write("add-ons/e.xml", "not xml at all");

    GUT_TutorialsMenuHandler handler(App());
    GUT_IdMenu menu;
    for (int opening = 0; opening < 2; ++opening) {
        handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::GoodiesMenu, &menu);
        // The listing order of the folder decides where the unnamed file's
        // item goes; the sub-menu is made once either way.
        QStringList top = ItemTexts(&menu);
        // Samples, Home, a separator and the web page make four; the files d and e add nothing.
        ASSERT_EQ(top.size(), 4) << top.join("|").toStdString();
        EXPECT_EQ(top.mid(2), (QStringList{"-", "Get more Goodies online..."}));
        EXPECT_TRUE(top.contains("Samples>") && top.contains("Home")) << top.join("|").toStdString();
        EXPECT_EQ(GUT_MenuItemId(menu.actions().last()), GUT_TutorialsMenuHandler::kGoodiesOnlineId);
        QMenu* samples = GUT_PopupMenu::FindItem(&menu, "Samples");
        ASSERT_NE(samples, nullptr);
        QStringList inside = ItemTexts(samples);
        // Two files feed this sub-menu, one usable entry each, with a separator between them.
        // Either file may be read first, so the separator is removed and the rest sorted before
        // comparing.
        ASSERT_EQ(inside.size(), 3) << inside.join("|").toStdString();
        EXPECT_EQ(inside.at(1), "-");
        inside.removeAt(1);
        inside.sort();
        EXPECT_EQ(inside, (QStringList{"Run cycle", "Walk cycle"}));
        // Walk cycle, Home and Run cycle are kept; the two entries with missing files are not
        // counted.
        EXPECT_EQ(handler.Tutorials().size(), 3u);
        EXPECT_EQ(menu.findChildren<QMenu*>().size(), 1) << "the previous opening's sub-menu went";
    }
    // A choice in the sub-menu reaches the handler through the menu.
    QSignalSpy chosen(&menu, &GUT_IdMenu::activated);
    QMenu* samples = GUT_PopupMenu::FindItem(&menu, "Samples");
    // The first action is a real item, since the separator sits at index 1.
    samples->actions().first()->trigger();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), GUT_MenuItemId(samples->actions().first()));
}

TEST_F(MenuHandlers, WithoutGoodiesOnlyTheWebPage)
{
    ResourceOverlay overlay;
    GUT_TutorialsMenuHandler handler(App());
    GUT_IdMenu menu;
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::GoodiesMenu, &menu);
    // With no goodies listed the caption drops the word "more", and no separator precedes the
    // item.
    EXPECT_EQ(ItemTexts(&menu), QStringList{"Get Goodies online..."});
    EXPECT_EQ(Ids(menu), QList<int>{12345});
    EXPECT_TRUE(handler.Tutorials().empty());
}

TEST_F(MenuHandlers, TheLanguageMenuStaysEmpty)
{
    GUT_LanguageMenuHandler handler(App());
    GUT_IdMenu menu;
    // Unlike the page format handler, which clears the menu first, this one must leave an existing
    // item in place.
    menu.addAction("kept");
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::LanguageMenu, &menu);
    handler.OnDropDownMenuActivated(GUT_DropDownButtonHandler::LanguageMenu, 0);
    EXPECT_EQ(ItemTexts(&menu), QStringList{"kept"});
}

} // namespace
