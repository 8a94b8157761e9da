// Menu files read from a temporary resource folder: action items, inline
// items, sub-menus, separators, item ids and the element filter; then, in a
// real window, a menu bar whose item runs its slot on a registered target.

#include "gui/GuiTestSupport.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_PopupMenu.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

void Put(const TempResources& res, const QString& rel, const QString& text)
{
    QDir().mkpath(QFileInfo(res.Path(rel)).absolutePath());
    QFile f(res.Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The tests write a menu file, let RM_LoadMenus read it against a registry that knows the single
// action FileOpen, and examine the resulting menus or the error text.
class MenuFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        open = new GUT_Action(QString("Open"), QKeySequence("Ctrl+O"), &owner, "FileOpen");
        // The leading 1 is the mark that Qt's SLOT macro puts in front of a slot signature. The
        // target is given by name only, so an object of that name has to be registered before the
        // action can run; just the last test does so.
        open->Connect(GUT_ActionTarget("menuTarget"), "1OnOpen()");
        // The id given here is the one that action="FileOpen" refers to in the menu files.
        reg.Add("FileOpen", UI_Accelerators::Global, "File", "", open);
    }

    // Turns a std::runtime_error into its text, so an empty result means that the load succeeded
    // and one comparison covers both outcomes. Other exceptions are not caught and fail the test.
    std::string Load(const QString& content, QWidget* parent, std::map<UT_String, RM_GuiResource::tMenuBarElem>* map)
    {
        Put(res, "menus.xml", content);
        try {
            RM_GuiResource::RM_LoadMenus(UT_String("menus.xml"), reg, parent, map);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    TempResources res;
    QObject owner;
    UI_Accelerators reg;
    GUT_Action* open = nullptr;
};

} // namespace

TEST_F(MenuFiles, Errors)
{
    // The rows go from malformed XML, a root that is never closed, through a wrong root to errors
    // inside a menu. The bare element lacks both slot and text, and the slot is reported first. In
    // a sub-menu an id does not make up for a missing text.
    struct Case {
        QString content;
        std::string error;
    } cases[] = {
        {"<menu-def>", "error while parsing menu definition file"},
        {"<menus/>", "error while parsing menu definition file, invalid root element"},
        {"<menu-def><separator/></menu-def>", "error while parsing menu definition file, invalid element"},
        {"<menu-def><menu/></menu-def>", "menu with no text"},
        {"<menu-def><menu text=\"F\"><element action=\"Nope\"/></menu></menu-def>",
         "menu element with undefined action \"Nope\""},
        {"<menu-def><menu text=\"F\"><element/></menu></menu-def>", "action with no slot"},
        {"<menu-def><menu text=\"F\"><element slot=\"a()\"/></menu></menu-def>", "action with no text"},
        {"<menu-def><menu text=\"F\"><menu id=\"3\"/></menu></menu-def>", "menu with no text"},
        {"<menu-def><menu text=\"F\"><item/></menu></menu-def>", "error while parsing menu definition file, invalid element"},
    };
    std::map<UT_String, RM_GuiResource::tMenuBarElem> map;
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.content, nullptr, &map), c.error) << c.content.toStdString();
        // A null parent leaves the menus to the caller, so those stored in the map before the load
        // failed are deleted here.
        for (auto& [text, elem] : map)
            delete elem.menu;
    }
    try {
        // The name points one folder up, where the test has written nothing, so the load must fail
        // on opening and not on parsing. ADD_FAILURE catches a load that returns without throwing.
        RM_GuiResource::RM_LoadMenus(UT_String("../menus.xml"), reg, nullptr, &map);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot open menu definition file");
    }
}

TEST_F(MenuFiles, NullParentAndNoMapBuildNothing)
{
    // The invalid action id would throw if anything were built.
    EXPECT_EQ(Load("<menu-def><menu text=\"F\"><element action=\"Nope\"/></menu></menu-def>", nullptr, nullptr), "");
    EXPECT_TRUE(owner.findChildren<QMenu*>().isEmpty());
    // The root's children are still checked.
    EXPECT_EQ(Load("<menu-def><separator/></menu-def>", nullptr, nullptr),
              "error while parsing menu definition file, invalid element");
}

TEST_F(MenuFiles, ItemsSubMenusIdsAndTheFilter)
{
    // The stale entry shows that a load replaces the contents of the map and does not add to them.
    std::map<UT_String, RM_GuiResource::tMenuBarElem> map{{UT_String("stale"), {}}};
    QMenuBar bar;
    // The "Win only" menu holds an undefined action that would throw if it were read, so an empty
    // result also shows that a filtered element is skipped together with its children.
    ASSERT_EQ(Load("<menu-def>"
                   "<menu text=\"&amp;File\">"
                   "  <element action=\"FileOpen\"/>"
                   "  <!-- comment -->"
                   "  <separator/>"
                   "  <element text=\"Inline\" slot=\"OnInline()\" target=\"t\" accel=\"Ctrl+I\" id=\"12abc\"/>"
                   "  <element text=\"Minus\" slot=\"OnMinus()\" id=\"-7\"/>"
                   "  <element text=\"Zero\" slot=\"OnZero()\" id=\"abc\"/>"
                   "  <menu text=\"Recent\" id=\"40\"><element text=\"One\" slot=\"OnOne()\"/></menu>"
                   "  <menu text=\"Win only\" platform=\"windows\"><element action=\"Nope\"/></menu>"
                   "  <menu text=\"Mac only\" platform=\"macos\"><separator/></menu>"
                   "</menu>"
                   "<menu text=\"Lite\" product=\"lite\"/>"
                   "<menu text=\"Edit\"/>"
                   "<menu text=\"Edit\"/>"
                   "</menu-def>",
                   &bar, &map),
              "");
    // Four menus stand at the root, but "Lite" is filtered out and the two "Edit" menus share one
    // key, which leaves two entries.
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map.count(UT_String("&File")), 1u);
    auto* file = qobject_cast<GUT_PopupMenu*>(map[UT_String("&File")].menu);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->objectName(), "&File");
    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(file->parentWidget(), &bar);

    // Three entries on the bar, both "Edit" menus among them; the map keeps the last.
    const QList<QAction*> entries = bar.actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->menu(), file);
    EXPECT_EQ(entries[2]->menu(), map[UT_String("Edit")].menu);
    EXPECT_EQ(map[UT_String("Edit")].id, GUT_MenuItemId(entries[2]));
    EXPECT_NE(map[UT_String("Edit")].id, GUT_MenuItemId(entries[1]));

    const QList<QAction*> items = file->actions();
    // The seven are FileOpen, the separator, the three inline items, "Recent" and "Mac only". The
    // XML comment and the filtered menu leave no item behind.
    ASSERT_EQ(items.size(), 7);
    // The item is the registered action's own QAction and not a copy, so a change to the action
    // also reaches the menu.
    EXPECT_EQ(items[0], open->GetQAction());
    EXPECT_TRUE(items[1]->isSeparator());
    // Ids are read from the leading digits: "12abc" gives 12, "-7" keeps its sign, and "abc", with
    // no digits, gives 0.
    EXPECT_EQ(GUT_MenuItemId(items[2]), 12);
    // The shortcut is part of the text, after a tab, in the platform's own notation.
    EXPECT_EQ(items[2]->text(), "Inline\t" + QKeySequence("Ctrl+I").toString(QKeySequence::NativeText));
    EXPECT_EQ(GUT_MenuItemId(items[3]), -7);
    EXPECT_EQ(GUT_MenuItemId(items[4]), 0);
    EXPECT_EQ(GUT_MenuItemId(items[5]), 40);
    ASSERT_NE(items[5]->menu(), nullptr);
    EXPECT_EQ(items[5]->text(), "Recent");
    EXPECT_EQ(items[5]->menu()->actions().size(), 1);
    EXPECT_EQ(items[6]->text(), "Mac only");
    ASSERT_NE(items[6]->menu(), nullptr);
    EXPECT_TRUE(items[6]->menu()->actions().at(0)->isSeparator());
}

TEST_F(MenuFiles, ParentsThatAreMenusOrPlainWidgets)
{
    std::map<UT_String, RM_GuiResource::tMenuBarElem> map;
    // With a menu as parent, the loaded menu becomes a sub-menu entry, and that entry carries the
    // id stored in the map.
    GUT_PopupMenu popup(nullptr, "root");
    ASSERT_EQ(Load("<menu-def><menu text=\"Ctx\"><separator/></menu></menu-def>", &popup, &map), "");
    ASSERT_EQ(popup.actions().size(), 1);
    EXPECT_EQ(popup.actions()[0]->menu(), map[UT_String("Ctx")].menu);
    EXPECT_EQ(GUT_MenuItemId(popup.actions()[0]), map[UT_String("Ctx")].id);

    QWidget plain;
    ASSERT_EQ(Load("<menu-def><menu text=\"Ctx\"/></menu-def>", &plain, &map), "");
    // A plain widget has no entries to hold the menu, so it serves only as its parent, and the id
    // of -1 says that no item was made.
    EXPECT_EQ(map[UT_String("Ctx")].id, -1);
    EXPECT_EQ(map[UT_String("Ctx")].menu->parentWidget(), &plain);
    EXPECT_TRUE(plain.actions().isEmpty());

    // No parent: the caller owns the menus of the map.
    ASSERT_EQ(Load("<menu-def><menu text=\"Loose\"/></menu-def>", nullptr, &map), "");
    ASSERT_EQ(map.size(), 1u);
    // Takes over the menu, which has no parent to delete it.
    std::unique_ptr<QMenu> loose(map[UT_String("Loose")].menu);
    EXPECT_EQ(loose->parent(), nullptr);
}

namespace {

class MenuTarget : public QObject {
    Q_OBJECT
public:
    int opened = 0;
    int inlined = 0;
    bool openEnabled = true;
public slots:
    void OnOpen() { ++opened; }
    // Reports the flag's value at the moment the menu asks for it, so a test sets openEnabled
    // before it opens the menu.
    void OnUpdateOpen(GUT_CmdUI* ui) { ui->SetEnabled(openEnabled); }
    void OnInline() { ++inlined; }
};

} // namespace

// Opens the bar's first menu with a click on its title and clicks the item at row.
static void PickFromBar(QMainWindow& window, int row)
{
    // Works through widget events, as a user would. A failed ASSERT ends only this function, and
    // the caller's count check then shows that the item did not run.
    QMenuBar* bar = window.menuBar();
    QMenu* menu = bar->actions().at(0)->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
    QTest::qWait(50);
    // The row counts the menu's actions from 0, so a separator would take up a row too.
    QAction* item = menu->actions().at(row);
    const QPoint at = menu->actionGeometry(item).center();
    // The move comes first so that the item is already the highlighted one when the click arrives.
    QTest::mouseMove(menu, at);
    QTest::qWait(20);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    QTest::qWait(50);
    // A click on a disabled item leaves the menu open. Hiding it lets the next click on the title
    // open the menu again instead of closing it.
    if (menu->isVisible())
        menu->hide();
    QApplication::processEvents();
}

using WindowMenuFiles = MenuFiles;

TEST_F(WindowMenuFiles, MenuBarRunsItemsOnTheTarget)
{
    MenuTarget target;
    // This name matches the one in SetUp and the target attribute in the file below, which is how
    // both items reach this object.
    target.setObjectName("menuTarget");
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&target);

    QMainWindow window;
    Put(res, "menus.xml",
        "<menu-def><menu text=\"File\"><element action=\"FileOpen\"/>"
        "<element text=\"Inline\" slot=\"OnInline()\" target=\"menuTarget\"/></menu></menu-def>");
    // Called directly and not through Load, so an exception ends the test instead of becoming a
    // string. The menu bar keeps the menus, so no map is needed.
    RM_GuiResource::RM_LoadMenus(UT_String("menus.xml"), reg, window.menuBar(), nullptr);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    PickFromBar(window, 0);
    EXPECT_EQ(target.opened, 1);
    PickFromBar(window, 1);
    EXPECT_EQ(target.inlined, 1);

    // Disabled by its update slot when the menu opens: it cannot run.
    target.openEnabled = false;
    PickFromBar(window, 0);
    EXPECT_FALSE(open->isEnabled());
    // The count is still 1 from the first pick, so this last click did not run the slot.
    EXPECT_EQ(target.opened, 1);
}

#include "test_MenuFiles.moc"
