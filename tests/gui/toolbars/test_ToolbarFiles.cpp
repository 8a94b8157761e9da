// Toolbar files read by the three readers: the errors each one raises, as a
// table over the same files, and what each builds from one file.

#include "ToolbarTestSupport.h"

#include "gui/commands/GUT_ToolBar.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/toolbars/TToolbarItem.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "gui/toolbars/UI_DrawingToolButton.h"

#include <QMainWindow>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Writes small XML definitions into a temporary resource folder and runs them through three
// readers: the native one fills an existing UI_CarbonToolBar, the docked one builds a GUT_ToolBar
// in a QMainWindow, the floating one returns a palette. Native, Docked and Floating reduce a run
// to its error text, so one table can hold the three results side by side; the later tests keep
// what was built and inspect it. SetUp registers the actions before any reading, because elements
// refer to them by id. Put rewrites the same bars/tools.xml, so a reader sees just the latest
// content.
class ToolbarFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        UI_CarbonToolBar::ForgetIcons();
        ToolIcons::Put(res);
        acts.Make(&owner, reg);
    }
    void TearDown() override { UI_CarbonToolBar::ForgetIcons(); }

    void Put(const QString& content) { PutText(res, "bars/tools.xml", content); }

    // Runs f and returns the message of a std::runtime_error, or an empty string when nothing was
    // thrown. Other exception types pass through and fail the test, so a reader that changes its
    // exception type is noticed.
    template <typename F>
    static std::string Error(F&& f)
    {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    // The bar is new on each call, so elements read from one file cannot affect the result for the
    // next.
    std::string Native(const char* file = "bars/tools.xml")
    {
        UI_CarbonToolBar bar(nullptr, "reader");
        return Error([&] { RM_GuiResource::RM_LoadToolBars(&bar, UT_String(file), reg); });
    }
    // The window lives for this one call and is the parent of the toolbar the reader builds, so
    // the toolbar is destroyed with it and the returned pointer can be dropped.
    std::string Docked(const char* file = "bars/tools.xml")
    {
        QMainWindow window;
        return Error([&] { RM_GuiResource::RM_LoadNotFloatingToolBar(&window, reg, UT_String(file)); });
    }
    std::string Floating(const char* file = "bars/tools.xml")
    {
        return Error([&] {
            // The palette is made without a parent, so the unique_ptr has to delete it; a null
            // result is fine here too.
            std::unique_ptr<UI_CarbonFloatingToolBar> p(
                RM_GuiResource::RM_LoadFloatingToolBar(nullptr, reg, UT_String(file)));
        });
    }

    // Members are destroyed in reverse order, so the preference store stays redirected until
    // everything declared below is gone.
    TempPreferences prefs;
    TempResources res;
    // Parent of the six actions and the one that deletes them; acts holds plain pointers. As reg
    // is declared after owner, it is destroyed while the actions still exist.
    QObject owner;
    UI_Accelerators reg;
    ToolActions acts;
};

// Messages are compared whole. This one ends in "invalid element"; a wrong root ends in "invalid
// root element" and is spelled out in the table.
const std::string kInvalid = "error while parsing toolbar definition file, invalid element";
const std::string kNoAction = "toolbar element with no action";
const std::string kUndefined = "toolbar element with undefined action";

} // namespace

TEST_F(ToolbarFiles, ErrorsOfEachReader)
{
    struct Case {
        const char* what;
        QString body; // inside <toolbar-def>, unless it starts with "!"
        // The expected message of each reader; an empty string means the file must be read without
        // an error.
        std::string native, docked, floating;
    } cases[] = {
        {"not well-formed", "!<toolbar-def>", "error while parsing toolbar definition file",
         "error while parsing toolbar definition file", "error while parsing toolbar definition file"},
        {"wrong root", "!<toolbars/>", "error while parsing toolbar definition file, invalid root element",
         "error while parsing toolbar definition file, invalid root element",
         "error while parsing toolbar definition file, invalid root element"},
        {"toolbar without id", "<toolbar><element action='ToolA'/></toolbar>", "toolbar with no id",
         "toolbar with no id", "toolbar with no id"},
        {"element without action", "<toolbar id='t'><element/></toolbar>", kNoAction, kNoAction, kNoAction},
        {"undefined action", "<toolbar id='t'><element action='Nope'/></toolbar>", kUndefined, kUndefined,
         kUndefined},
        {"two item toolbars",
         "<toolbar id='a'><element action='ToolA'/></toolbar><toolbar id='b'><element action='ToolB'/></toolbar>",
         kInvalid, "", ""},
        {"a broken second toolbar is never read by the first-only readers",
         "<toolbar id='a'><element action='ToolA'/></toolbar><toolbar><element action='Nope'/></toolbar>",
         "toolbar with no id", "", ""},
        {"dropdown", "<toolbar id='t'><dropdown id='dd' text='Scenes'/></toolbar>", kInvalid, "", ""},
        {"group_tool without id",
         "<toolbar id='t'><group_tool><element action='ToolA'/><element action='ToolB'/></group_tool></toolbar>",
         "group_tool with no id", "", ""},
        {"group element without action", "<toolbar id='t'><group_tool id='g'><element/></group_tool></toolbar>",
         kNoAction, kNoAction, kNoAction},
        {"foreign element in a group is read by the unfiltered readers",
         "<toolbar id='t'><group_tool id='g'><element action='ToolA'/>"
         "<element action='Nope' platform='windows'/></group_tool></toolbar>",
         kUndefined, "", kUndefined},
        {"foreign element of a toolbar: only the palette reads it",
         "<toolbar id='t'><element action='Nope' platform='windows'/></toolbar>", "", "", kUndefined},
        {"default element without name",
         "<toolbar id='t'><element action='ToolA'/></toolbar><toolbar id='default'><element/></toolbar>",
         "default toolbar element with no name", "", ""},
        {"default set first is read as the item toolbar",
         "<toolbar id='default'><element name='ToolA'/></toolbar>", kNoAction, kNoAction, kNoAction},
        {"root child other than toolbar", "<menu/><toolbar id='t'><element action='ToolA'/></toolbar>", "",
         kInvalid, ""},
        {"other child of a toolbar", "<toolbar id='t'><bogus/></toolbar>", kInvalid, kInvalid, ""},
        {"popup is ignored", "<toolbar id='t'><popup/><element action='ToolA'/></toolbar>", "", "", ""},
    };
    for (const Case& c : cases) {
        // A leading "!" is cut off and the rest is written as it stands, so "!<toolbar-def>"
        // becomes a root that is never closed. Other bodies are wrapped in the root element.
        Put(c.body.startsWith('!') ? c.body.mid(1) : "<toolbar-def>" + c.body + "</toolbar-def>");
        // EXPECT rather than ASSERT, so a failing row does not hide the rows after it; c.what
        // tells which row it was.
        EXPECT_EQ(Native(), c.native) << c.what;
        EXPECT_EQ(Docked(), c.docked) << c.what;
        EXPECT_EQ(Floating(), c.floating) << c.what;
    }
    // A missing name, a path leading out of the resource folder and an absolute path all give the
    // same message. It differs from the parsing error, which text that is not XML would raise once
    // it was read.
    for (const char* missing : {"bars/none.xml", "../tools.xml", "/etc/passwd"}) {
        EXPECT_EQ(Native(missing), "cannot open toolbar definition file") << missing;
        EXPECT_EQ(Docked(missing), "cannot open toolbar definition file") << missing;
        EXPECT_EQ(Floating(missing), "cannot open toolbar definition file") << missing;
    }
}

TEST_F(ToolbarFiles, NullTargetsReadNothingOrOnlyTheRoot)
{
    // No toolbar to fill: the file is not even opened.
    EXPECT_NO_THROW(RM_GuiResource::RM_LoadToolBars(nullptr, UT_String("bars/none.xml"), reg));
    // No window: the docked reader builds nothing but still checks the root's children.
    Put("<toolbar-def><toolbar id='t'><element action='Nope'/></toolbar></toolbar-def>");
    // The undefined action would raise kUndefined if the toolbar were built; without a window its
    // elements are not looked at.
    EXPECT_EQ(RM_GuiResource::RM_LoadNotFloatingToolBar(nullptr, reg, UT_String("bars/tools.xml")), nullptr);
    // The menu stands after the toolbar, so the check of the root's children must go on past the
    // first toolbar to find it.
    Put("<toolbar-def><toolbar id='t'/><menu/></toolbar-def>");
    EXPECT_EQ(Error([&] { RM_GuiResource::RM_LoadNotFloatingToolBar(nullptr, reg, UT_String("bars/tools.xml")); }),
              kInvalid);
    // A file without toolbars.
    Put("<toolbar-def><!-- none --></toolbar-def>");
    QMainWindow window;
    // A root without toolbars is no error: both building readers return null, so callers have to
    // test the result.
    EXPECT_EQ(RM_GuiResource::RM_LoadNotFloatingToolBar(&window, reg, UT_String("bars/tools.xml")), nullptr);
    EXPECT_EQ(RM_GuiResource::RM_LoadFloatingToolBar(&window, reg, UT_String("bars/tools.xml")), nullptr);
    UI_CarbonToolBar bar(nullptr, "empty");
    RM_GuiResource::RM_LoadToolBars(&bar, UT_String("bars/tools.xml"), reg);
    EXPECT_EQ(bar.GetToolBar(), nullptr); // never created
}

namespace {
// One file for three tests, with different results: three elements for the native reader, four
// entries for the docked one (once a drop-down is added) and four palette buttons. It mixes in
// children that are skipped (popup, note, other), a default name without an element (ghost) and
// filtered elements. The expected values hold only where platform "windows" and product "lite" are
// foreign.
const char* const kFullFile =
    "<toolbar-def>"
    " <toolbar id='main'>"
    "  <element action='Push' text='Run'/>"
    "  <popup/>"
    "  <group_tool id='tools' text='Tools' exclusive='true'>"
    "   <element action='ToolA'/><note/>"
    "   <element action='ToolB' platform='windows'/>"
    "   <element action='ToolC'/>"
    "  </group_tool>"
    "  <element action='ToolD' product='lite'/>"
    "  <element action='Flag'/>"
    " </toolbar>"
    " <toolbar id='default'>"
    "  <element name='Push'/><element name='separator'/><element name='tools'/>"
    "  <element name='flexible_space'/><element name='ghost'/><element name='space'/>"
    "  <element name='customize'/><element name='Flag'/><element name='ToolA' platform='windows'/><other/>"
    " </toolbar>"
    "</toolbar-def>";
} // namespace

TEST_F(ToolbarFiles, NativeReaderFillsAllowedItemsAndDefaultSet)
{
    Put(kFullFile);
    UI_CarbonToolBar bar(nullptr, "reader");
    RM_GuiResource::RM_LoadToolBars(&bar, UT_String("bars/tools.xml"), reg);
    ASSERT_NE(bar.GetToolBar(), nullptr);
    // The identifier is a fixed prefix followed by the toolbar's id, "main" here. Item identifiers
    // add the element name to it, as in "com.vorlzask.main.Push".
    EXPECT_EQ(bar.GetIdentifier(), "com.vorlzask.main");

    const auto& elements = bar.GetElements();
    // Push, the group and Flag. ToolD carries a foreign product and is dropped, since direct
    // children of the toolbar are filtered.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].name, "Push");
    EXPECT_EQ(elements[0].label, "Run");
    EXPECT_EQ(elements[0].actions, std::vector<GUT_Action*>{acts.push});
    EXPECT_EQ(elements[0].iconNames, std::vector<UT_String>{UT_String("icons/push.png")});
    // The group keeps its foreign element: its children are not filtered here.
    EXPECT_EQ(elements[1].name, "tools");
    EXPECT_EQ(elements[1].label, "Tools");
    EXPECT_EQ(elements[1].actions, (std::vector<GUT_Action*>{acts.a, acts.b, acts.c}));
    // One icon per action, although all three are toggle actions: a group does not add toggle icon
    // names as the single element Flag does below.
    EXPECT_EQ(elements[1].iconNames.size(), 3u);
    // A toggle action carries its toggle icon name (empty here) after its icon.
    EXPECT_EQ(elements[2].name, "Flag");
    EXPECT_EQ(elements[2].iconNames, (std::vector<UT_String>{UT_String("icons/flag.png"), UT_String()}));

    // The set keeps the file's order and does not check names against the elements, so "ghost"
    // stays. ToolA is filtered out by its platform and the unknown child is skipped, which leaves
    // eight names.
    EXPECT_EQ(bar.GetDefaultSet(), (std::vector<std::string>{"Push", "separator", "tools", "flexible_space", "ghost",
                                                             "space", "customize", "Flag"}));
    // Eight names give eight identifiers: the four standard words map to shared constants, the
    // others get the toolbar's prefix, "ghost" included.
    EXPECT_EQ(bar.DefaultIdentifiers(),
              (QStringList{"com.vorlzask.main.Push", UI_CarbonToolBar::kSeparatorId, "com.vorlzask.main.tools",
                           UI_CarbonToolBar::kFlexibleSpaceId, "com.vorlzask.main.ghost", UI_CarbonToolBar::kSpaceId,
                           UI_CarbonToolBar::kCustomizeId, "com.vorlzask.main.Flag"}));
    // Built from the elements, not from the default set: four standard identifiers first, then the
    // three elements in file order. That is why "ghost" is absent here.
    EXPECT_EQ(bar.AllowedIdentifiers(),
              (QStringList{UI_CarbonToolBar::kCustomizeId, UI_CarbonToolBar::kSeparatorId, UI_CarbonToolBar::kSpaceId,
                           UI_CarbonToolBar::kFlexibleSpaceId, "com.vorlzask.main.Push", "com.vorlzask.main.tools",
                           "com.vorlzask.main.Flag"}));

    // The default set laid out: "ghost" names no element and makes no item.
    const std::vector<TToolbarItem*> items = bar.GetItems();
    // Of the eight default identifiers, the four standard ones are not among these items and
    // "ghost" makes none, which leaves three.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetKind(), TToolbarItem::kPush);
    EXPECT_EQ(items[0]->GetLabel(), "Run");
    EXPECT_EQ(items[1]->GetKind(), TToolbarItem::kMenuButton);
    EXPECT_EQ(items[1]->GetLabel(), "Tools");
    // The kind follows the action: Flag was made with setToggleAction(true), Push with false.
    EXPECT_EQ(items[2]->GetKind(), TToolbarItem::kToggle);
    EXPECT_EQ(items[2]->GetLabel(), "Flag"); // no label given: the action's text
    // An identifier can be in the default list and still yield no item, so a caller of CreateItem
    // must expect null.
    EXPECT_EQ(bar.CreateItem("com.vorlzask.main.ghost"), nullptr);
}

TEST_F(ToolbarFiles, OnlyToolbarNamedDefaultBecomesTheItemToolbar)
{
    // The element uses "action", not "name", because the first toolbar is read for items whatever
    // its id. With "name" the same file raises kNoAction, as the error table shows.
    Put("<toolbar-def><toolbar id='default'><element action='ToolA'/></toolbar></toolbar-def>");
    UI_CarbonToolBar bar(nullptr, "reader");
    RM_GuiResource::RM_LoadToolBars(&bar, UT_String("bars/tools.xml"), reg);
    EXPECT_EQ(bar.GetIdentifier(), "com.vorlzask.default");
    EXPECT_EQ(bar.GetElements().size(), 1u);
    EXPECT_TRUE(bar.GetDefaultSet().empty());
}

TEST_F(ToolbarFiles, DockedReaderBuildsGroupButtonsAndDropDowns)
{
    // The drop-down is added for this test alone; in the shared text it would make the native
    // reader raise kInvalid.
    Put(QString(kFullFile).replace("<popup/>", "<popup/><dropdown id='sceneDropDown' text='Scenes'/>"));
    QMainWindow window;
    GUT_ToolBar* toolbar = RM_GuiResource::RM_LoadNotFloatingToolBar(&window, reg, UT_String("bars/tools.xml"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->objectName(), "main");
    EXPECT_EQ(toolbar->parent(), &window);
    const QList<QAction*> actions = toolbar->actions();
    // Push, the drop-down, the group, Flag (ToolD is filtered out).
    ASSERT_EQ(actions.size(), 4);
    // The toolbar shows the action's own QAction, not a copy, so its state is shared with other
    // places that use it.
    EXPECT_EQ(actions[0], acts.push->GetQAction());
    // The drop-down and the group are widgets, so their entries in actions() are only wrappers and
    // the button has to be fetched through widgetForAction.
    auto* dropdown = qobject_cast<QToolButton*>(toolbar->widgetForAction(actions[1]));
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->objectName(), "sceneDropDown");
    EXPECT_EQ(dropdown->text(), "Scenes");
    auto* group = qobject_cast<UI_DrawingToolButton*>(toolbar->widgetForAction(actions[2]));
    ASSERT_NE(group, nullptr);
    // The foreign-platform element is left out of the docked group only.
    EXPECT_EQ(group->GetActions(), (std::vector<GUT_Action*>{acts.a, acts.c}));
    EXPECT_TRUE(group->IsExclusive());
    // In this mode a click on the button runs its action and only the arrow opens the menu.
    EXPECT_EQ(group->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(actions[3], acts.flag->GetQAction());
}

TEST_F(ToolbarFiles, FloatingReaderAddsEveryElementUnfiltered)
{
    Put(kFullFile);
    // Without a parent the caller owns the palette.
    std::unique_ptr<UI_CarbonFloatingToolBar> palette(
        RM_GuiResource::RM_LoadFloatingToolBar(nullptr, reg, UT_String("bars/tools.xml")));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->objectName(), "main");
    const auto& buttons = palette->GetButtons();
    // Push, the group (with its foreign element), ToolD (not filtered), Flag.
    ASSERT_EQ(buttons.size(), 4u);
    // Even a single element becomes a button with a current action, so plain elements and groups
    // can be checked through one list.
    EXPECT_EQ(buttons[0]->GetCurrentAction(), acts.push);
    EXPECT_EQ(buttons[1]->GetActions(), (std::vector<GUT_Action*>{acts.a, acts.b, acts.c}));
    EXPECT_EQ(buttons[2]->GetCurrentAction(), acts.d);
    EXPECT_EQ(buttons[3]->GetCurrentAction(), acts.flag);
    EXPECT_EQ(palette->GetWindow()->height(), 160);
}
