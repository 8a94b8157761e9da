// The menu bar built from menu files: the fixed order of the top-level
// menus whatever the file's order, no gap for a missing menu, extra menus
// built but not shown, the equipped menus found at any depth, Preferences
// and About once, the recent list read anew at each build.
#include "app/commands/VZS_RecentFileList.h"
#include "app/menus/GUT_MenuHandlers.h"
#include "app/menus/MenuTestSupport.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_PopupMenu.h"

#include <QSignalSpy>

#include <stdexcept>

namespace {

// Builds the menu bar from the program's own menu file or from one written into a resource
// overlay, and reads the result back through the bar, the menu map and the menu handlers. A test
// writes its file first and then calls BuildMenus(), which reads it. The text here holds ten of
// the eleven standard menus out of order, leaves out Pages, adds Extra and nests Language inside a
// sub-menu of View, so it serves both the order and the depth tests. TearDown drops the overlay
// and builds again, so the next test starts from the program's own menus.
const char* const kScrambled = R"(<?xml version="1.0"?>
<menu-def>
  <menu text="&amp;Help"><element action="OnHelp"/></menu>
  <menu text="Extra"><element action="OnCycleZoom"/><menu text="Page format"/></menu>
  <menu text="&amp;Window"><element action="OnMinimizeWindow"/></menu>
  <menu text="Goodies"/>
  <menu text="&amp;View">
    <element action="OnShowStatusBar"/>
    <menu text="More"><menu text="Language"/></menu>
    <menu text="Skin"/>
  </menu>
  <menu text="&amp;File"><element action="OnFileOpen"/><menu text="Open &amp;Recent"/></menu>
  <menu text="Library"><element action="OnSaveGlobalTemplates"/></menu>
  <menu text="&amp;Tools"><element action="OnZoomTool"/></menu>
  <menu text="E&amp;lement"><element action="OnGlobalNextLevel"/></menu>
  <menu text="&amp;Play"><element action="OnPlayMovie"/></menu>
  <menu text="&amp;Edit"><element action="OnEditUndo"/></menu>
</menu-def>
)";

class MenuBar : public ShellTest {
protected:
    void TearDown() override
    {
        // Must come before the rebuild: the overlay's destructor puts the real resource folder
        // back, and with the overlay still there BuildMenus() would read the test's file again.
        // When no overlay was made this does nothing.
        m_overlay.reset();
        App()->BuildMenus(); // the program's own menus again
        ShellTest::TearDown();
    }
    // Creates the overlay on the first call and returns the same one afterwards. A test that never
    // calls it runs on the program's own resources.
    ResourceOverlay& Overlay()
    {
        if (!m_overlay)
            m_overlay = std::make_unique<ResourceOverlay>();
        return *m_overlay;
    }
    // ItemTexts() adds ">" only to sub-menus of a QMenu, so the bar's titles come back plain, with
    // their "&" kept as in the menu file.
    static QStringList BarTitles() { return ItemTexts(App()->GlobalMenuBar()); }

    std::unique_ptr<ResourceOverlay> m_overlay;
};

TEST_F(MenuBar, TheProgramsMenusComeInTheFixedOrderWithTheirEquippedMenus)
{
    App()->BuildMenus();
    EXPECT_EQ(BarTitles(), (QStringList{"&File", "&Edit", "&View", "&Play", "E&lement", "&Tools", "Library", "Pages",
                                        "Goodies", "&Window", "&Help"}));
    EXPECT_NE(App()->TutorialsMenuHandler(), nullptr);
    EXPECT_NE(App()->LanguageMenuHandler(), nullptr);
    EXPECT_NE(App()->SkinMenuHandler(), nullptr);
    EXPECT_NE(App()->PageFormatMenuHandler(), nullptr);
    ASSERT_NE(App()->RecentFileList(), nullptr);
    // Compares pointers: the list must be attached to the very sub-menu found in the File menu,
    // not to another one of the same title.
    EXPECT_EQ(App()->RecentFileList()->Menu(), GUT_PopupMenu::FindItem(TopMenu("&File"), "Open &Recent"));
    EXPECT_EQ(VZS_RecentFileList::Application(), App()->RecentFileList());
}

TEST_F(MenuBar, AnyFileOrderGivesTheFixedOrderNoGapAndNoExtraMenu)
{
    // Write() removes the linked entry before it creates the file, so the program's real menu file
    // stays untouched.
    Overlay().Write("default_menu_bar.xml", kScrambled);
    App()->BuildMenus();
    // No "Pages": the ten others close up; "Extra" is built but not shown.
    EXPECT_EQ(BarTitles(), (QStringList{"&File", "&Edit", "&View", "&Play", "E&lement", "&Tools", "Library", "Goodies",
                                        "&Window", "&Help"}));
    QMenu* extra = TopMenu("Extra");
    ASSERT_NE(extra, nullptr);
    // The map and the bar differ in two ways here. Extra has a menu but no entry in the bar, while
    // Pages below has a map entry whose menu is null, so code that walks the map has to test the
    // pointer.
    EXPECT_FALSE(App()->GlobalMenuBar()->actions().contains(extra->menuAction()));
    const auto pages = App()->MenuMap().find(UT_String("Pages"));
    ASSERT_NE(pages, App()->MenuMap().end());
    EXPECT_EQ(pages->second.menu, nullptr);
    // Each shown entry keeps the id the loader gave it.
    for (QAction* entry : App()->GlobalMenuBar()->actions()) {
        // The map is keyed by the title with its "&", the same text the bar entry carries, so the
        // entry can be looked up directly.
        const auto it = App()->MenuMap().find(UT_String(entry->text()));
        ASSERT_NE(it, App()->MenuMap().end());
        EXPECT_EQ(GUT_MenuItemId(entry), it->second.id);
    }
}

TEST_F(MenuBar, EquippedMenusAreFoundAtAnyDepth)
{
    Overlay().Write("default_menu_bar.xml", kScrambled);
    App()->BuildMenus();
    ASSERT_NE(App()->LanguageMenuHandler(), nullptr) << "Language lies two levels down in &View";
    ASSERT_NE(App()->SkinMenuHandler(), nullptr);
    ASSERT_NE(App()->PageFormatMenuHandler(), nullptr) << "Page format lies in the menu not shown";
    // The skin and page-format handlers fill their sub-menus when they open.
    QMenu* skin = GUT_PopupMenu::FindItem(TopMenu("&View"), "Skin");
    QMenu* format = GUT_PopupMenu::FindItem(TopMenu("Extra"), "Page format");
    ASSERT_TRUE(skin && format);
    // Emitting the signal by hand runs the handlers without a popup on the screen. Both sub-menus
    // are empty in the file, so the counts below come from the handlers alone.
    emit skin->aboutToShow();
    emit format->aboutToShow();
    EXPECT_EQ(skin->actions().size(), int(UT_SkinsManager::GetSkins().size()));
    EXPECT_EQ(format->actions().size(), 4);
    QMenu* language = GUT_PopupMenu::FindItem(TopMenu("&View"), "Language");
    ASSERT_NE(language, nullptr);
    emit language->aboutToShow();
    EXPECT_TRUE(language->actions().isEmpty()) << "the language menu gets no entries";
}

TEST_F(MenuBar, PreferencesEndsTheEditMenuAndAboutTheLastMenuOnceAcrossBuilds)
{
    // The second build would show an item that is added again instead of being replaced, as its
    // count would then be 2.
    for (int build = 0; build < 2; ++build) {
        App()->BuildMenus();
        QMenu* help = TopMenu("&Help");
        QMenu* edit = TopMenu("&Edit");
        ASSERT_NE(help, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(App()->GlobalMenuBar()->actions().last(), help->menuAction());
        const QStringList items = ItemTexts(help);
        EXPECT_EQ(items.count("About Vorl Zask Studio"), 1) << items.join("|").toStdString();
        const QStringList editItems = ItemTexts(edit);
        ASSERT_FALSE(editItems.isEmpty());
        EXPECT_EQ(editItems.last(), "Preferences...") << editItems.join("|").toStdString();
        EXPECT_EQ(editItems.count("Preferences..."), 1) << editItems.join("|").toStdString();
        // A separator must stand directly before Preferences, which is the last item.
        EXPECT_EQ(editItems.at(editItems.size() - 2), "-");
        // The key stays the same, shown beside the item.
        EXPECT_EQ(edit->actions().last()->text().section('\t', 1),
                  QKeySequence("Ctrl+,").toString(QKeySequence::NativeText));
        // Counts over the remaining menus, shown or not, so a stray copy in a menu outside the bar
        // is caught too. Entries with a null menu are skipped.
        int prefsInOthers = 0, aboutInOthers = 0;
        for (const auto& [title, elem] : App()->MenuMap()) {
            if (elem.menu && elem.menu != edit)
                prefsInOthers += int(ItemTexts(elem.menu).count("Preferences..."));
            if (elem.menu && elem.menu != help)
                aboutInOthers += int(ItemTexts(elem.menu).count("About Vorl Zask Studio"));
        }
        EXPECT_EQ(prefsInOthers, 0);
        EXPECT_EQ(aboutInOthers, 0);
    }
    // Qt uses these roles on macOS to move the two items into the application menu. They are read
    // from the registered actions, not from the menu entries.
    EXPECT_EQ(App()->Accelerators().GetAction("showPreferences")->GetQAction()->menuRole(),
              QAction::PreferencesRole);
    EXPECT_EQ(App()->Accelerators().GetAction("appAbout")->GetQAction()->menuRole(), QAction::AboutRole);
}

TEST_F(MenuBar, TheRecentListIsReadAnewAtEachBuild)
{
    TestTempDir dir;
    // The project folders must exist first, because opening a file for writing creates the file
    // but not its directory.
    QDir().mkpath(QString::fromStdString(dir.file("Walk.vzpd")));
    QDir().mkpath(QString::fromStdString(dir.file("Cat.vzpd")));
    const PL_FileSpec walk(UT_String(dir.file("Walk.vzpd/Walk.vzp")));
    const PL_FileSpec cat(UT_String(dir.file("Cat.vzpd/Cat.vzp")));
    for (const PL_FileSpec& f : {walk, cat}) {
        QFile file(f.GetFilePath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A second list over the same stored entries as the application's. What it adds reaches the
    // menu's list only when a build reads the store again.
    VZS_RecentFileList other(UT_String("Recent Files List"), UT_String("File%d"), 10, nullptr);
    other.ReadList();
    // Drops entries left by earlier runs, so that the sizes 1 and 2 expected below are exact.
    other.Clear();
    other.Add(walk);
    App()->BuildMenus();
    // A QPointer turns null when its object is destroyed, which lets the test see the old list go
    // without touching freed memory.
    QPointer<VZS_RecentFileList> first = App()->RecentFileList();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetSize(), 1u);
    EXPECT_EQ(first->GetFileSpec(0), walk);

    other.Add(cat); // stored at once; the menu's list does not know it yet
    App()->BuildMenus();
    // Objects released with deleteLater() wait for the event loop, so the pending deletions are
    // carried out here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the previous build's list is gone";
    VZS_RecentFileList* second = App()->RecentFileList();
    ASSERT_EQ(second->GetSize(), 2u);
    // The newest file comes first: Cat was added after Walk, so it takes index 0 and Walk moves to
    // 1.
    EXPECT_EQ(second->GetFileSpec(0), cat);
    EXPECT_EQ(second->GetFileSpec(1), walk);
    // Empties the store, so no paths into the temporary folder stay behind in the recent list.
    other.Clear();
}

TEST_F(MenuBar, ABrokenMenuFileReportsTheLoadersError)
{
    // This text never closes menu-def, so it is not well-formed XML. The next one is well-formed
    // and can fail only on its action.
    Overlay().Write("default_menu_bar.xml", "<menu-def><menu text=\"&amp;File\"><element action=\"NoSuch\"/></menu>");
    EXPECT_THROW(App()->BuildMenus(), std::runtime_error);
    Overlay().Write("default_menu_bar.xml",
                    "<menu-def><menu text=\"&amp;File\"><element action=\"NoSuchAction\"/></menu></menu-def>");
    try {
        App()->BuildMenus();
        FAIL() << "an undefined action must be refused";
    } catch (const std::runtime_error& e) {
        // The message must name the refused action, which tells this failure apart from a general
        // parse error.
        EXPECT_NE(std::string(e.what()).find("NoSuchAction"), std::string::npos) << e.what();
    }
}

} // namespace
