// The actions file read from a temporary resource folder: the element
// filter, every error in the order it is checked, and what each action gets.

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "core/strings/UT_StringTables.h"
#include "gui/GuiTestSupport.h"
#include "gui/commands/GUT_Action.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QDomDocument>
#include <QFile>
#include <QObject>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Switches help texts on and names the string table the fixture writes.
class HelpTextsConfig : public GUT_ConfigGUI {
public:
    void Init(BoolMap& bools, IntMap& ints, StringMap& strings) override
    {
        // The base fills its values first; called last, it could overwrite the two set here.
        GUT_ConfigGUI::Init(bools, ints, strings);
        bools[ActionHelpTexts] = true;
        strings[HelpStringTable] = UT_String("UI_HelpStrings");
    }
};

// Creates the folders on the way and truncates, so a test can write the same file again and again.
// The file is closed when f goes out of scope, before a loader opens it. The function returns void
// because ASSERT_TRUE needs that, and a failed assertion leaves only this helper, not the calling
// test.
void Put(const TempResources& res, const QString& rel, const QString& text)
{
    QDir().mkpath(QFileInfo(res.Path(rel)).absolutePath());
    QFile f(res.Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Supplies valid outer elements, so an error from the wrapped text comes from the level inside the
// category.
QString Wrap(const QString& actions, const QString& mode = "global")
{
    return "<action-def><mode id=\"" + mode + "\"><category text=\"File\">" + actions +
           "</category></mode></action-def>";
}

// Config and string tables are process-wide, so the fixture sets them up for its temporary folder
// and puts the plain config back afterwards.
class ActionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        UT_Config<GUT_ConfigGUI>::Register(new HelpTextsConfig);
        Put(res, "UI_HelpStrings.strings",
            "\"open.tip\" = \"Opens a scene\";\n\"open.long\" = \"Opens a scene from disk\";\n"
            "\"open.what\" = \"What open does\";\n\"save.long\" = \"Table text\";\n");
        // The key save.long stands in both tables with different texts, so the status tip reveals
        // which table was used.
        Put(res, "overwr_UI_HelpStrings.strings", "\"save.long\" = \"Overwritten text\";\n");
        // Comes after both files are written, so that lookups start from them.
        UT_StringTables::Instance().Reset();
    }
    void TearDown() override
    {
        UT_Config<GUT_ConfigGUI>::Register(new GUT_ConfigGUI);
        UT_StringTables::Instance().Reset();
    }

    // The error text loading the file gives, or empty when it loads.
    std::string Load(const QString& content)
    {
        Put(res, "actions.xml", content);
        try {
            // The registry is the fixture's and is not emptied between calls, so the actions of
            // several loads add up. Only runtime_error becomes text; another exception type would
            // fail the test.
            RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), reg, &owner);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    TempResources res;
    // Declared before reg and therefore destroyed after it, so the loaded actions outlive the
    // registry that points at them.
    QObject owner;
    UI_Accelerators reg;
};

} // namespace

// An absent or empty attribute lets the element through. Otherwise the value must equal "macos" or
// "full" exactly, so "MacOS" and "Full" are refused. The two checks are independent: each looks at
// its own attribute only, as the "lite" row without a platform shows.
TEST(ActionFilter, PlatformAndProductTable)
{
    struct Case {
        const char* attrs;
        bool platform, product;
    } cases[] = {
        {"", true, true},
        {"platform=\"\" product=\"\"", true, true},
        {"platform=\"macos\"", true, true},
        {"platform=\"MacOS\"", false, true},
        {"platform=\"windows\"", false, true},
        {"product=\"full\"", true, true},
        {"product=\"lite\"", true, false},
        {"product=\"Full\"", true, false},
        {"platform=\"win\" product=\"lite\"", false, false},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString("<e ") + c.attrs + "/>"));
        EXPECT_EQ(RM_GuiResource::RM_IsOnValidPlatform(doc.documentElement()), c.platform) << c.attrs;
        EXPECT_EQ(RM_GuiResource::RM_IsValidProduct(doc.documentElement()), c.product) << c.attrs;
    }
}

// The rows go inward from unreadable XML through root, mode and category to the action. An element
// with several gaps reports the first one checked: an action with nothing at all is said to have
// no id. Mode ids are case-sensitive, so "Global" is invalid, and the last action row is complete
// and loads with no error.
TEST_F(ActionsFile, ErrorsInTheirOrder)
{
    struct Case {
        QString content;
        std::string error;
    } cases[] = {
        {"<action-def><mode", "error while parsing action definition file"},
        {"<actions/>", "error while parsing action definition file, invalid root element"},
        {"<action-def><category text=\"x\"/></action-def>", "error while parsing action definition file, invalid element"},
        {"<action-def><mode/></action-def>", "error while parsing action definition file, mode with no id"},
        {"<action-def><mode id=\"Global\"/></action-def>", "error while parsing action definition file, mode with invalid id"},
        {"<action-def><mode id=\"global\"><action id=\"a\"/></mode></action-def>",
         "error while parsing action definition file, invalid element"},
        {"<action-def><mode id=\"global\"><category/></mode></action-def>",
         "error while parsing action definition file, category with no text"},
        {Wrap("<separator/>"), "error while parsing action definition file, invalid element"},
        {Wrap("<action/>"), "action with no id"},
        {Wrap("<action text=\"T\"/>"), "action with no id"},
        {Wrap("<action id=\"a\" text=\"T\"/>"), "action with no slot"},
        {Wrap("<action id=\"a\" slot=\"s()\"/>"), "action with no text"},
        {Wrap("<action id=\"a\" slot=\"s()\" text=\"T\"/>"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.content), c.error) << c.content.toStdString();
    // An empty file gives the same message as malformed XML, not the one about the root element.
    EXPECT_EQ(Load(""), "error while parsing action definition file");
}

TEST_F(ActionsFile, MissingOrUnsafeFileCannotOpen)
{
    Put(res, "Styles/actions.xml", Wrap(""));
    for (const char* name : {"nothere.xml", "../actions.xml", "Styles/../actions.xml", "/etc/passwd"}) {
        try {
            RM_GuiResource::RM_LoadActions(UT_String(name), reg, &owner);
            // Reached only when the load returns normally; without it a name that opens would pass
            // unnoticed.
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            // One message serves all four names, so a caller cannot tell a missing file from a
            // refused path.
            EXPECT_STREQ(e.what(), "cannot open action definition file") << name;
        }
    }
}

// Loading is not undone on an error. Actions are registered as they are read, so "first" stays,
// and reading stops at the bad one, so "third" is never reached.
TEST_F(ActionsFile, FailureKeepsWhatWasLoaded)
{
    EXPECT_EQ(Load(Wrap("<action id=\"first\" slot=\"a()\" text=\"A\"/><action id=\"bad\" text=\"B\"/>"
                        "<action id=\"third\" slot=\"c()\" text=\"C\"/>")),
              "action with no slot");
    EXPECT_NE(reg.GetAction("first"), nullptr);
    EXPECT_EQ(reg.GetAction("third"), nullptr);
}

TEST_F(ActionsFile, ActionsGetTextKeysSlotsAndHelp)
{
    // Filtered elements are skipped before they are checked. The windows mode holds a category
    // with no text and the windows action has no id, and either would raise an error if it were
    // examined. Comments between elements are ignored as well.
    ASSERT_EQ(Load("<action-def>"
                   "<!-- a comment --> <mode id=\"other\" platform=\"windows\"><category/></mode>"
                   "<mode id=\"drawing-mode\"><category text=\"Edit\">"
                   "<action id=\"FileOpen\" text=\"&amp;Open &amp;&amp; Go\" slot=\"OnFileOpen()\" target=\"doc\""
                   " accel=\"Ctrl+O\" whatsthis=\"open.what\" short-desc=\"open.tip\" long-desc=\"open.long\"/>"
                   "<!-- between -->"
                   "<action platform=\"windows\"/>"
                   "<action product=\"lite\" id=\"Lite\" slot=\"x()\" text=\"L\"/>"
                   "<action id=\"Grid\" text=\"Grid\" slot=\"OnGrid()\" toggle=\"true\" long-desc=\"no.entry\"/>"
                   "<action id=\"Onion\" text=\"Onion\" slot=\"OnOnion()\" toggle=\"True\"/>"
                   "<action id=\"Save\" text=\"Save\" slot=\"OnSave()\" long-desc=\"save.long\"/>"
                   "</category></mode></action-def>"),
              "");
    // Complete and valid, but its product is "lite", so it is never registered.
    EXPECT_EQ(reg.GetAction("Lite"), nullptr);

    GUT_Action* open = reg.GetAction("FileOpen");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->parent(), &owner);
    EXPECT_EQ(open->objectName(), "FileOpen");
    EXPECT_EQ(open->text(), "Open  Go"); // every ampersand goes, doubled ones too
    EXPECT_EQ(open->accel(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // The leading "1" is the code Qt's SLOT() macro puts before a method signature, so the string
    // can go to a string-based connect.
    EXPECT_EQ(open->GetSlot(), "1OnFileOpen()");
    EXPECT_EQ(open->GetTarget().GetName(), "doc");
    EXPECT_EQ(open->whatsThis(), "What open does");
    EXPECT_EQ(open->toolTip(), "Opens a scene");
    EXPECT_EQ(open->statusTip(), "Opens a scene from disk");
    EXPECT_FALSE(open->isToggleAction());
    const UI_Accelerators::ActionInfo* info = reg.GetActionInfo(QString("FileOpen"));
    EXPECT_EQ(info->mode, UI_Accelerators::DrawingMode);
    EXPECT_EQ(info->category, "Edit");
    // The long description serves twice, as status tip and as the registry's description; the
    // short one became the tool tip.
    EXPECT_EQ(info->description, "Opens a scene from disk");
    EXPECT_EQ(info->defaultShortcut, QKeySequence(Qt::CTRL | Qt::Key_O));

    // A help key without an entry: the key as status tip, the text as description.
    GUT_Action* grid = reg.GetAction("Grid");
    EXPECT_TRUE(grid->isToggleAction());
    EXPECT_EQ(grid->statusTip(), "no.entry");
    EXPECT_EQ(reg.GetActionInfo(QString("Grid"))->description, "Grid");
    EXPECT_TRUE(grid->GetTarget().GetName().isEmpty());

    GUT_Action* onion = reg.GetAction("Onion");
    EXPECT_FALSE(onion->isToggleAction()); // only "true" exactly
    // Onion has no long-desc at all, so its description is empty. Falling back to the action's
    // text, as for Grid, happens when a key is given but has no entry.
    EXPECT_EQ(reg.GetActionInfo(QString("Onion"))->description, "");
    EXPECT_TRUE(onion->accel().isEmpty());

    // The "overwr_" table comes first.
    EXPECT_EQ(reg.GetAction("Save")->statusTip(), "Overwritten text");
    EXPECT_EQ(reg.GetActionInfo(QString("Save"))->description, "Overwritten text");
}

// The plain config replaces the fixture's for this test. The what's-this text then stays empty
// although open.what has an entry, while the status tip is still looked up and set.
TEST_F(ActionsFile, HelpTextsOffLeaveTipsButNotStatus)
{
    UT_Config<GUT_ConfigGUI>::Register(new GUT_ConfigGUI);
    ASSERT_EQ(Load(Wrap("<action id=\"a\" text=\"A\" slot=\"s()\" short-desc=\"open.tip\" whatsthis=\"open.what\""
                        " long-desc=\"open.long\"/>")),
              "");
    GUT_Action* a = reg.GetAction("a");
    EXPECT_TRUE(a->whatsThis().isEmpty());
    EXPECT_EQ(a->statusTip(), "Opens a scene from disk");
}

// The second "dup" takes over the record with its own mode and text. The first action remains a
// child of the owner, hence two children by that name, but its F2 is no longer found because key
// lookup covers registered actions only.
TEST_F(ActionsFile, DuplicateIdReplacesTheEntryBothActionsLive)
{
    ASSERT_EQ(Load("<action-def><mode id=\"global\"><category text=\"A\">"
                   "<action id=\"dup\" text=\"First\" slot=\"a()\" accel=\"F2\"/></category></mode>"
                   "<mode id=\"sceneplanning-mode\"><category text=\"B\">"
                   "<action id=\"dup\" text=\"Second\" slot=\"b()\"/></category></mode></action-def>"),
              "");
    EXPECT_EQ(reg.GetAction("dup")->text(), "Second");
    EXPECT_EQ(reg.GetActionInfo(QString("dup"))->mode, UI_Accelerators::ScenePlanningMode);
    EXPECT_EQ(owner.findChildren<GUT_Action*>("dup").size(), 2);
    EXPECT_EQ(reg.GetActionInfo(QKeySequence("F2")), nullptr);
}

// Two commands share the menu text "Add Keyframe": the peg's key that holds
// the values on both sides and the timeline's. Their menu tips tell them apart.
TEST(ProgramActions, TheTwoAddKeyframeCommandsHaveTipsThatTellThemApart)
{
    // No fixture and no temporary folder here, so config and tables are set by hand, and
    // actions.xml is the one the program's resources provide.
    UT_Config<GUT_ConfigGUI>::Register(new HelpTextsConfig);
    UT_StringTables::Instance().Reset();
    QObject owner;
    UI_Accelerators reg;
    RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), reg, &owner);
    GUT_Action* peg = reg.GetAction("OnAddBothKeyframe");
    GUT_Action* timeline = reg.GetAction("insertKeyframe");
    ASSERT_NE(peg, nullptr);
    ASSERT_NE(timeline, nullptr);
    // The premise of the test: with equal menu texts, only the tips can tell the two commands
    // apart.
    EXPECT_EQ(peg->text(), timeline->text());
    const QString pegTip = peg->statusTip();
    const QString timelineTip = timeline->statusTip();
    EXPECT_NE(pegTip, timelineTip);
    // Each names what it keys: the peg's (with its hold on both sides), the
    // timeline's its selected element.
    EXPECT_TRUE(pegTip.contains("peg", Qt::CaseInsensitive)) << pegTip.toStdString();
    EXPECT_TRUE(pegTip.contains("both sides", Qt::CaseInsensitive)) << pegTip.toStdString();
    EXPECT_TRUE(timelineTip.contains("timeline", Qt::CaseInsensitive)) << timelineTip.toStdString();
    EXPECT_FALSE(timelineTip.contains("both sides", Qt::CaseInsensitive)) << timelineTip.toStdString();
    // Undoes the setup by hand, as there is no TearDown to restore the shared config and tables.
    UT_Config<GUT_ConfigGUI>::Register(new GUT_ConfigGUI);
    UT_StringTables::Instance().Reset();
}
