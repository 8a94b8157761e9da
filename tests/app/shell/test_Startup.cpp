// The start-up sequence as it ran before the first test, the start-action
// table, the command-line rule, the style-sheet choice, the caches and the
// canvas back end.
#include "app/shell/AppTestSupport.h"

#include "app/shell/MainMainWindow.h"
#include "bitmap/BM_CacheableBitmapBuffer.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_Shader.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "core/settings/PR_Preferences.h"
#include "gui/GuiTestSupport.h"
#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/skins/UI_StyleSheet.h"
#include "vector/bitmaps/GR_CacheableCGImageRef.h"

#include <QFile>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTemporaryFile>

#include <list>

namespace {

// The whole list is compared at once, so a step added, dropped, renamed or moved fails here. The
// texts carry their numbers, so a step put in the middle means renumbering all that follow it.
TEST(StartupSequence, RunsItsTwentyOneStepsInOrder)
{
    const QStringList expected{"1 splash",         "2 preferences",     "3 media framework", "4 media components",
                               "5 layout editing", "6 fonts",           "7 help path",       "8 windows",
                               "9 canvas back end", "10 time units",    "11 actions",        "12 widget builders",
                               "13 start-up done", "14 quit connection", "15 style sheet",   "16 caches",
                               "17 refresh timer", "18 start action",   "19 splash finish",  "20 web messages",
                               "21 restore state"};
    EXPECT_EQ(App()->StartupTrace(), expected);
}

// An additional recorded call fails as surely as a missing one, because the lists must be equal.
// The last entry and StartAction() must name the same slot, which is the one the start-action
// table gives for behaviour 0 without a handed-over document.
TEST(StartupSequence, CallsTheComponentsInOrderAndRunsTheStartAction)
{
    // Default preferences: renderer 14 (OpenGL with the shared context),
    // start-up behaviour 0 (the start page), web messages fetched.
    const QStringList expected{"gui prefs load", "media initialise", "media installed", "canvas OpenGL",
                               "gl create", "web init 14133 1", "run OnOpenProjectWizard()"};
    EXPECT_EQ(Startup().calls, expected);
    EXPECT_EQ(App()->StartAction(), "OnOpenProjectWizard()");
}

TEST(StartupSequence, PrintsItsConsoleLinesInOrder)
{
    const std::string& out = Startup().console;
    const char* lines[] = {"Start ManageStartup\n", "Loaded preferences\n", "Check for media framework",
                           "Start Init application\n", "Finish init application\n", "Load Actions\n",
                           "Apply style sheet"};
    // Search position in the output. Moving it forward makes the lines appear in this order while
    // still allowing other output between them.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.find(line, at);
        // This has to stop the test: npos plus one wraps round to 0, and the next search would
        // start again from the beginning of the output.
        ASSERT_NE(found, std::string::npos) << line << " after offset " << at << " in:\n" << out;
        at = found + 1;
    }
}

TEST(StartupSequence, LeavesTheWindowsAndServicesInPlace)
{
    VZSApplication* app = App();
    EXPECT_TRUE(app->StartupDone());
    ASSERT_NE(app->MainWindow(), nullptr);
    EXPECT_EQ(app->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0");
    EXPECT_EQ(app->StatusBar(), app->MainWindow()->statusBar());
    EXPECT_NE(app->MainWindow()->menuWidget(), nullptr) << "the main window carries the menu bar";
    EXPECT_NE(app->StyleSheetEditor(), nullptr);
    // Qt's own default is true, so the start-up has to have turned this off; closing the last
    // window must not end the program by itself.
    EXPECT_FALSE(app->quitOnLastWindowClosed());
    // The splash was made from its image and shaped by the image's mask.
    ASSERT_NE(app->Splash(), nullptr);
    // An unshaped widget reports an empty region, so this tells a shaped splash from a merely
    // shown one.
    EXPECT_FALSE(app->Splash()->mask().isEmpty());
    // The actions file's commands, with their default shortcuts, reach the kit.
    ASSERT_NE(app->Accelerators().GetAction("OnQuit"), nullptr);
    EXPECT_NE(DUV_BuilderFactory::getAction("OnQuit"), nullptr);
    EXPECT_FALSE(app->StyleEditing());
    EXPECT_FALSE(app->LayoutEditing());
    EXPECT_FALSE(PR_Preferences::GetInstance()->EditSystemLayoutMode());
}

// The preferences 0 to 4 each have a slot, and values outside them, here 5 and -1, give null. A
// handed-over document overrides the preference even there: {true, -1} still gives
// OnFileOpenRegistered().
TEST(StartAction, FollowsTheTableAndAHandedOverDocumentWins)
{
    struct Row {
        bool handed;
        int preferred;
        // Null when no start action is expected. The text includes the parentheses and is compared
        // character for character.
        const char* slot;
    };
    const Row rows[] = {{false, 0, "OnOpenProjectWizard()"}, {false, 1, "OpenLastDocuement()"},
                        {false, 2, "OnFileOpen()"},          {false, 3, "OnStartingFileNewWizard()"},
                        {false, 4, "OnFileNew()"},           {false, 5, nullptr},
                        {false, -1, nullptr},                {true, 0, "OnFileOpenRegistered()"},
                        {true, 4, "OnFileOpenRegistered()"}, {true, 5, "OnFileOpenRegistered()"},
                        {true, -1, "OnFileOpenRegistered()"}};
    for (const Row& r : rows) {
        const char* slot = MainApplication::StartActionSlot(r.handed, r.preferred);
        // Null rows compare the pointer, the others the text, because two equal strings need not
        // share an address.
        if (r.slot == nullptr)
            EXPECT_EQ(slot, nullptr) << r.preferred;
        else
            EXPECT_STREQ(slot, r.slot) << r.handed << " " << r.preferred;
    }
}

// Index 0 is the program's name, so the word has to stand at index 1. It is matched whole and by
// case: "layouts" and "Layout" both give None. With "style" then "layout" the second word is
// ignored and the mode is Style.
TEST(CommandLine, OnlyTheExactFirstArgumentSetsAnEditingMode)
{
    using M = MainApplication::EditMode;
    struct Row {
        QStringList args;
        M mode;
    };
    const Row rows[] = {{{"vzstudio"}, M::None},
                        {{"vzstudio", "layout"}, M::Layout},
                        {{"vzstudio", "style"}, M::Style},
                        {{"vzstudio", "Layout"}, M::None},
                        {{"vzstudio", "layouts"}, M::None},
                        {{"vzstudio", "Style"}, M::None},
                        {{"vzstudio", "x", "layout"}, M::None},
                        {{"vzstudio", "x", "style"}, M::None},
                        {{"vzstudio", "style", "layout"}, M::Style}};
    for (const Row& r : rows)
        EXPECT_EQ(r.mode, MainApplication::EditModeOf(r.args)) << r.args.join(' ').toStdString();
}

// The first argument naming a path is handed over, there or not (opening a
// missing one says so).
TEST(CommandLine, TheFirstArgumentNamingAPathIsTheHandedOverDocument)
{
    QTemporaryFile a, b;
    // A QTemporaryFile has no name until it is opened, so both must be open before fileName() is
    // used below.
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    // Two existing files: the earlier argument wins, and the result is an absolute path.
    EXPECT_EQ(MainApplication::HandedOverFileOf({"vzstudio", a.fileName(), b.fileName()}),
              QFileInfo(a.fileName()).absoluteFilePath());
    // The missing nothere.vzp still wins over the existing file after it, so existence plays no
    // part in the choice. A relative name is resolved against the current folder.
    EXPECT_EQ(MainApplication::HandedOverFileOf({"vzstudio", "nothere.vzp", a.fileName()}),
              QFileInfo("nothere.vzp").absoluteFilePath());
    // An editing mode in first place is not taken for a path; the search goes on to the next
    // argument.
    EXPECT_EQ(MainApplication::HandedOverFileOf({"vzstudio", "style", b.fileName()}),
              QFileInfo(b.fileName()).absoluteFilePath());
    // The option -reverse is passed over, while a bare name without an extension counts as a path.
    EXPECT_EQ(MainApplication::HandedOverFileOf({"vzstudio", "-reverse", "nothere"}),
              QFileInfo("nothere").absoluteFilePath());
    // With nothing to hand over the result is an empty string, for a lone editing mode as for no
    // argument at all.
    EXPECT_TRUE(MainApplication::HandedOverFileOf({"vzstudio", "style"}).isEmpty());
    EXPECT_TRUE(MainApplication::HandedOverFileOf({"vzstudio"}).isEmpty());
}

// ---------------------------------------------------------------- style sheets

void PutSheet(const TempResources& res, const QString& folder, const QString& file, const QString& name,
              const QString& body)
{
    const QString path = res.Path("Styles/" + folder + "/" + file);
    // Opening a QFile for writing does not create folders, so the sheet's folder has to exist
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion leaves this helper only; the calling test carries on without the sheet.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name and platform stand inside a style-sheet comment, so Qt's parser skips them. The
    // fallback goes by this Name, not by the file's name: the sheet called Default_mac below is
    // stored as D.qss.
    f.write(("/* <VZS_METADATA><META name=\"Name\" content=\"" + name +
             "\"/><META name=\"Platform\" content=\"mac\"/></VZS_METADATA> */\n" + body + "\n")
                .toUtf8());
}

// The style sheet belongs to the one application object that all the tests share. It is saved
// before each test here and put back afterwards, so that later tests don't run under a sheet left
// over from these.
class StyleSheetChoice : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_before = App()->styleSheet();
    }
    void TearDown() override
    {
        // Restored before the base class tears down, the reverse of the order in SetUp().
        App()->setStyleSheet(m_before);
        ShellTest::TearDown();
    }
    QString m_before;
};

TEST_F(StyleSheetChoice, TakesTheNamedSheetElseDefaultMacElseTheFirstElseNone)
{
    {
        // Each block has a resource folder of its own, and the previous one is gone before the
        // next is made, so a sheet of one block cannot be found in another. The colours tell the
        // sheets apart: 010101 is Alpha, 020202 Default_mac, 030303 Beta.
        TempResources res;
        PutSheet(res, "A", "A.qss", "Alpha", "QLabel { color: #010101; }");
        PutSheet(res, "D", "D.qss", "Default_mac", "QLabel { color: #020202; }");
        PutSheet(res, "B", "B.qss", "Beta", "QLabel { color: #030303; }");
        // A colour that none of the three sheets uses, so an untouched style sheet can be
        // recognised.
        App()->setStyleSheet("QWidget { color: #777777; }");
        App()->ApplyStyleSheet(UT_String());
        EXPECT_EQ(App()->styleSheet(), "QWidget { color: #777777; }") << "an empty path changes nothing";

        // Beta is neither the fallback nor the sheet written first, so only a match on its path
        // can bring its colour.
        App()->ApplyStyleSheet(UT_String(res.Path("Styles/B/B.qss")));
        EXPECT_TRUE(App()->styleSheet().contains("#030303"));
        App()->ApplyStyleSheet(UT_String(res.Path("Styles/A/A.qss")));
        EXPECT_TRUE(App()->styleSheet().contains("#010101"));
        // A path that names no sheet. Alpha was written first, yet Default_mac is taken, so the
        // named fallback comes before the first sheet.
        App()->ApplyStyleSheet(UT_String(res.Path("Styles/X/none.qss")));
        EXPECT_TRUE(App()->styleSheet().contains("#020202")) << "no match: Default_mac";
    }
    {
        TempResources res;
        PutSheet(res, "A", "A.qss", "Alpha", "QLabel { color: #010101; }");
        App()->ApplyStyleSheet(UT_String(res.Path("Styles/X/none.qss")));
        EXPECT_TRUE(App()->styleSheet().contains("#010101")) << "no Default_mac: the first";
    }
    {
        TempResources res;
        // The Styles folder exists but holds nothing, which makes the list of sheets empty.
        QDir().mkpath(res.Path("Styles"));
        // Set again so that the empty result below shows a sheet being cleared. An empty path
        // leaves the sheet alone, whereas a path without any sheet to fall back on removes it.
        App()->setStyleSheet("QWidget { color: #777777; }");
        App()->ApplyStyleSheet(UT_String(res.Path("Styles/X/none.qss")));
        EXPECT_TRUE(App()->styleSheet().isEmpty()) << "no sheet at all: an empty style sheet";
    }
}

TEST_F(StyleSheetChoice, TheFallbackIsOnlyADefaultMacPassedBeforeTheMatch)
{
    // ChooseStyleSheet() returns a pointer to an element of this list, so the result is good only
    // while the list and that element live. The checks compare addresses, not contents.
    std::list<UI_StyleSheet> sheets;
    TempResources res;
    PutSheet(res, "A", "A.qss", "Alpha", "a{}");
    PutSheet(res, "D", "D.qss", "Default_mac", "d{}");
    sheets.emplace_back(PL_FileSpec(UT_String(res.Path("Styles/A/A.qss"))));
    sheets.emplace_back(PL_FileSpec(UT_String(res.Path("Styles/D/D.qss"))));
    // Alpha matches at the front, so the Default_mac behind it has no say.
    EXPECT_EQ(MainApplication::ChooseStyleSheet(sheets, UT_String(res.Path("Styles/A/A.qss"))), &sheets.front());
    // No path matches, and the result is the last element: the fallback is found by name, not by
    // its place in the list.
    EXPECT_EQ(MainApplication::ChooseStyleSheet(sheets, UT_String("elsewhere.qss")), &sheets.back());
    std::list<UI_StyleSheet> empty;
    EXPECT_EQ(MainApplication::ChooseStyleSheet(empty, UT_String("elsewhere.qss")), nullptr);

    std::list<UT_String> names;
    MainApplication::GetStyleList(names);
    // Sorted so that the check does not depend on the order in which the folder is read.
    names.sort();
    EXPECT_EQ(names, (std::list<UT_String>{UT_String("Alpha"), UT_String("Default_mac")}));
}

// ---------------------------------------------------------------- caches and back ends

TEST(Caches, ThreeCachesShareTheBudgetEqually)
{
    // The loops below use the bare numbers 1, 2 and 3; these checks tie the numbers to the three
    // classes that own the caches.
    EXPECT_EQ(BM_CacheableBitmapBuffer::kDefaultCacheType, 1);
    EXPECT_EQ(VS_Shader::kDefaultCacheType, 2);
    EXPECT_EQ(GR_CacheableCGImageRef::kDefaultCacheType, 3);
    UT_SimpleCacheMgr* caches = UT_SimpleCacheMgr::Instance();
    // Started with the preference's budget.
    const long started = PR_Preferences::GetInstance()->GetMaximumBitmapMemory() / UT_SimpleCacheMgr::kCostUnit / 3;
    for (int type : {1, 2, 3})
        EXPECT_EQ(caches->MaxCost(type), started) << type;

    // Three times 40 units gives each cache 40. A budget of 1000 is less than three units, so its
    // share is cut to 0, the same as for a budget of 0.
    const long long budgets[] = {3LL * 40 * UT_SimpleCacheMgr::kCostUnit, 1000, 0};
    const long shares[] = {40, 0, 0};
    for (size_t i = 0; i < std::size(budgets); ++i) {
        MainApplication::SetUpCaches(budgets[i]);
        for (int type : {1, 2, 3}) {
            // A share of 0 still has to leave the cache in place, only without room.
            ASSERT_TRUE(caches->HasCache(type));
            EXPECT_EQ(caches->MaxCost(type), shares[i]) << "budget " << budgets[i] << " type " << type;
        }
    }
    // The cache manager is a single instance, so the budget from the preferences is put back for
    // the tests that follow.
    MainApplication::SetUpCaches(PR_Preferences::GetInstance()->GetMaximumBitmapMemory());
}

class CanvasBackEnd : public ShellTest {};

TEST_F(CanvasBackEnd, Renderer13TakesThePainterBackEndAndRasterCanvases)
{
    log.InstallAll();
    // The return value and UsesOpenGL() must agree: false means the painter back end.
    EXPECT_FALSE(App()->SetUpCanvasBackEnd(13));
    EXPECT_FALSE(App()->UsesOpenGL());
    // dynamic_cast gives null for a null pointer too, so this also shows that a framework was
    // installed.
    EXPECT_NE(dynamic_cast<VS_FrameworkCG*>(VS_Framework::m_pInst), nullptr);
    EXPECT_EQ(log.calls, QStringList{"canvas raster"});
}
} // namespace
