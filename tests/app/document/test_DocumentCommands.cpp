// The application's own document commands with a real working document:
// the newest recent project reopened through the handed-over path, a
// vanished one doing nothing, the new-project dialog (Cancel keeps the open
// project as it was), the libraries saved on close where the product asks
// for it, and the start page placed in the middle of the main window or of
// the primary screen.
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/DocumentTestSupport.h"
#include "app/shell/AppTestSupport.h"
#include "app/shell/MainMainWindow.h"

#include "core/settings/UT_ConfigCore.h"
#include "document/project/CAnimationSetObj.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class DocumentCommands : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        VZSWorkingDocument::Install();
        VZS_ComponentFactory::DocumentSteps steps;
        steps.buildMenus = [this] { calls << "BuildMenus"; };
        VZS_ComponentFactory::Instance().documentSteps = steps;
        // A start page without commands of its own: the shell's run.
        VZS_ComponentFactory::DocumentCommands commands;
        commands.startPage = [this] { return startPage.data(); };
        VZS_ComponentFactory::Instance().documentCommands = commands;
    }
    void TearDown() override
    {
        VZSWorkingDocument::Set(nullptr);
        delete startPage;
        App()->MainWindow()->SetupTitle();
        DocumentTest::TearDown();
    }

    // A saved project, listed newest in the program's recent files; its main file.
    PL_FileSpec ListedProject(const std::string& name)
    {
        PL_FileSpec main;
        {
            auto doc = SavedProject(dir.file(name));
            main = doc->MainFile();
        }
        VZS_RecentFileList::Application()->Add(main);
        return main;
    }
    // An open, saved project as the working document.
    VZSDocument* OpenProject(const std::string& name)
    {
        auto doc = SavedProject(dir.file(name));
        VZSDocument* raw = doc.release();
        VZSWorkingDocument::Set(raw);
        App()->SetupMainWindowTitle();
        return raw;
    }

    QStringList calls;
    QPointer<QWidget> startPage;
};

TEST_F(DocumentCommands, TheLastDocumentReopensThroughTheHandedOverPath)
{
    const PL_FileSpec walk = ListedProject("Walk");
    QWidget holder;
    startPage = new QWidget(&holder);
    startPage->show();

    App()->OpenLastDocuement();
    // The open waits for the next turn of the event loop; the start page is
    // already out of the way.
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(App()->HandedOverDocument(), walk.GetFilePath().ToQString());
    EXPECT_TRUE(startPage->isHidden());
    EXPECT_EQ(startPage->parentWidget(), nullptr);

    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), walk);
    EXPECT_TRUE(App()->HandedOverDocument().isEmpty());
    EXPECT_TRUE(startPage->isHidden());
    EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Walk");
    EXPECT_EQ(VZS_RecentFileList::Application()->GetFileSpec(0), walk);
}

TEST_F(DocumentCommands, AVanishedRecentProjectDoesNothing)
{
    const PL_FileSpec gone = ListedProject("Gone");
    PL_FileSpec folder(gone);
    folder.Up();
    ASSERT_TRUE(QDir(folder.GetFilePath().ToQString()).removeRecursively());
    VZSDocument* open = OpenProject("Open");
    Change(*static_cast<TestDocument*>(open));

    App()->OpenRecent(0);
    App()->OpenRecent(57);
    QTest::qWait(20);
    // Not even the save question: the open project stays as it was.
    EXPECT_TRUE(messages.records.empty());
    EXPECT_EQ(VZSWorkingDocument::Get(), open);
    EXPECT_TRUE(open->IsDocumentDirty());
    EXPECT_TRUE(App()->HandedOverDocument().isEmpty());
}

TEST_F(DocumentCommands, AHandedOverFolderOpensItsMainFileAndAFailureBringsTheStartPage)
{
    PL_FileSpec main;
    {
        auto doc = SavedProject(dir.file("Cat"));
        main = doc->MainFile();
    }
    PL_FileSpec folder(main);
    folder.Up();
    App()->HandOverDocument(folder.GetFilePath().ToQString());
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), main);
    EXPECT_TRUE(App()->HandedOverDocument().isEmpty());

    // A folder that is no project: the open fails, nothing stays open and
    // the start page (its menus first) comes back.
    const QString plain = QString::fromStdString(dir.file("Plain"));
    ASSERT_TRUE(QDir().mkpath(plain));
    calls.clear();
    App()->HandOverDocument(plain);
    VZ_WAIT_EQ(calls, QStringList{"BuildMenus"});
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_FALSE(messages.records.empty());
}

// The new-project dialog: what it answers, whether the open project has
// changes and how the save question is answered decide what is open after.
TEST_F(DocumentCommands, NewProjectFromTheDialog)
{
    struct Row {
        bool create;        // the dialog's answer
        bool dirty;         // the open project has changes
        int saveAnswer;     // to the save question: 0 cancel, 2 don't save
        bool replaced;      // a new project is open afterwards
        size_t questions;
    };
    const Row rows[] = {
        {false, true, 0, false, 0},  // Cancel: untouched, no question
        {false, false, 0, false, 0}, //
        {true, true, 0, false, 1},   // Create, then the save question cancelled
        {true, true, 2, true, 1},    // Create, changes dropped
        {true, false, 0, true, 0},   // Create over an unchanged project
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "create " << row.create << " dirty " << row.dirty << " answer "
                                          << row.saveAnswer);
        VZSDocument* open = OpenProject("Open");
        if (row.dirty)
            Change(*static_cast<TestDocument*>(open), 30);
        const int rateBefore = open->GetAnimationSet()->GetFrameRate();
        messages.saveAnswers = {row.saveAnswer};
        messages.records.clear();
        int asked = 0;
        bool shown = false;
        VZS_ComponentFactory::NewProjectDialog dialog;
        dialog.run = [&](QWidget* parent, bool show, VZS_NewProjectParams& params) {
            ++asked;
            shown = show;
            EXPECT_EQ(parent, static_cast<QWidget*>(App()->MainWindow()));
            params = VZS_NewProjectParams{UT_String("Cat"), 24, 640, 480};
            return row.create;
        };
        VZS_ComponentFactory::Instance().newProjectDialog = dialog;

        App()->OnFileNewWizard();
        EXPECT_EQ(asked, 0); // after the menu closed
        VZ_WAIT_EQ(asked, 1);
        QTest::qWait(10);
        EXPECT_TRUE(shown);
        EXPECT_EQ(messages.records.size(), row.questions);
        VZSDocument* now = VZSWorkingDocument::Get();
        ASSERT_NE(now, nullptr);
        if (row.replaced) {
            EXPECT_NE(now, open);
            const CAnimationSetObj* project = now->GetAnimationSet();
            EXPECT_EQ(project->Get_AnimationSet_Name(), UT_String("Cat"));
            EXPECT_EQ(project->GetFrameRate(), 24);
            EXPECT_EQ(project->GetCameraWidth(), 640);
            EXPECT_EQ(project->GetCameraHeight(), 480);
            EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Cat");
        } else {
            EXPECT_EQ(now, open);
            EXPECT_EQ(now->IsDocumentDirty(), row.dirty);
            EXPECT_EQ(now->GetAnimationSet()->GetFrameRate(), rateBefore);
            // The name stays; the changed mark follows the last refresh of
            // the title, which this test does not drive.
            QString title = App()->MainWindow()->windowTitle();
            if (title.endsWith('*'))
                title.chop(1);
            EXPECT_EQ(title, "Vorl Zask Studio 5.0 - Open");
        }
        VZSWorkingDocument::Set(nullptr);
        QDir(QString::fromStdString(dir.file("Open"))).removeRecursively();
    }
}

class RecordingTemplates : public TB_TemplateMgr {
public:
    void SaveTemplates(bool globalsOnly, bool ask) override
    {
        calls << QStringLiteral("save %1 %2").arg(globalsOnly).arg(ask);
    }
    void SaveWasSuccessfull(bool globalsOnly) override { calls << QStringLiteral("saved %1").arg(globalsOnly); }
    QStringList calls;
};

TEST_F(DocumentCommands, LibrariesAreSavedOnCloseOnlyWhereTheProductWantsIt)
{
    using Core = UT_Config<UT_ConfigCore>;
    const bool before = Core::GetConfig(UT_ConfigCore::kBool27_SaveLibrariesOnClose);
    EXPECT_FALSE(before); // this product leaves them to the user
    TB_TemplateMgr* installed = TB_TemplateMgr::GetInstance();
    RecordingTemplates templates;
    TB_TemplateMgr::SetInstance(&templates);

    struct Row {
        bool key;
        bool open;
        int saveAnswer;
        bool closed;
        QStringList calls;
    };
    const QStringList saved = {"save 0 0", "save 0 0", "saved 1"};
    const Row rows[] = {
        // The changes are dropped (2) or the question cancelled (0), so only
        // the close step itself saves libraries.
        {false, true, 2, true, {}},
        {true, true, 2, true, saved},
        {true, true, 0, false, saved}, // saved even when the project then stays open
        {true, false, 2, true, {}},    // nothing open: nothing to save
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "key " << row.key << " open " << row.open);
        Core::_boolConfigs[UT_ConfigCore::kBool27_SaveLibrariesOnClose] = row.key;
        if (row.open)
            Change(*static_cast<TestDocument*>(OpenProject("Lib")));
        messages.saveAnswers = {row.saveAnswer};
        templates.calls.clear();
        EXPECT_EQ(App()->CloseWorkingDoc(false), row.closed);
        EXPECT_EQ(templates.calls.join(", ").toStdString(), row.calls.join(", ").toStdString());
        EXPECT_EQ(VZSWorkingDocument::Get() == nullptr, row.closed);
        VZSWorkingDocument::Set(nullptr);
        QDir(QString::fromStdString(dir.file("Lib"))).removeRecursively();
    }
    Core::_boolConfigs[UT_ConfigCore::kBool27_SaveLibrariesOnClose] = before;
    TB_TemplateMgr::SetInstance(installed);
}

TEST_F(DocumentCommands, TheStartPageSitsInTheMiddle)
{
    bool docking = false;
    VZS_ComponentFactory::Instance().layoutManager =
        VZS_ComponentFactory::LayoutManager{{}, {}, {}, [&docking] { return docking; }};
    startPage = new QWidget;
    startPage->resize(301, 201);

    // Floating: on the primary screen's free area, halves rounded down.
    App()->LayoutProjectWizard();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(startPage->pos(), QPoint(area.x() + (area.width() - 301) / 2, area.y() + (area.height() - 201) / 2));
    EXPECT_EQ(startPage->size(), QSize(301, 201));
    EXPECT_TRUE(startPage->isWindow());

    // Docking: inside the main window's central area between two stretches.
    docking = true;
    App()->LayoutProjectWizard();
    QWidget* central = App()->MainWindow()->centralWidget();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(startPage->parentWidget(), central);
    auto* box = qobject_cast<QVBoxLayout*>(central->layout());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_NE(box->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(box->itemAt(1)->widget(), startPage.data());
    EXPECT_EQ(box->itemAt(1)->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_NE(box->itemAt(2)->spacerItem(), nullptr);
    // Placing it again keeps one layout with the page once.
    App()->LayoutProjectWizard();
    EXPECT_EQ(qobject_cast<QVBoxLayout*>(central->layout())->count(), 3);
    delete startPage;
    delete central->layout();
}

} // namespace

namespace {

class GlobalTemplates : public TB_TemplateMgr {
public:
    bool AreGlobalsTemplateModified() const override { return modified; }
    void SaveTemplates(bool globalsOnly, bool ask) override
    {
        calls << QStringLiteral("save %1 %2").arg(globalsOnly).arg(ask);
    }
    bool modified = false;
    QStringList calls;
};

TEST_F(DocumentCommands, GlobalLibrariesAreSavedAndReloadedOnlyThroughTheBrowser)
{
    TB_TemplateMgr* installed = TB_TemplateMgr::GetInstance();
    GlobalTemplates templates;
    TB_TemplateMgr::SetInstance(&templates);
    OpenProject("Lib");
    bool browser = false;
    int reloads = 0;
    VZS_ComponentFactory::TemplateLibrary library;
    library.browserExists = [&browser] { return browser; };
    library.reloadTemplates = [&reloads] { ++reloads; };
    VZS_ComponentFactory::Instance().templateLibrary = library;

    struct Row {
        bool browser;
        bool modified;
        bool enabled;
    };
    for (const Row& row : {Row{false, false, false}, Row{false, true, false}, Row{true, false, false},
                           Row{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "browser " << row.browser << " modified " << row.modified);
        browser = row.browser;
        templates.modified = row.modified;
        GUT_CmdUI cmd;
        cmd.SetEnabled(!row.enabled);
        App()->OnUpdateSaveGlobalTemplates(&cmd);
        EXPECT_EQ(cmd.IsEnabled(), row.enabled);

        templates.calls.clear();
        reloads = 0;
        App()->OnSaveGlobalTemplates();
        App()->OnReloadVZSTemplates();
        // The document's save of the changed global libraries alone.
        EXPECT_EQ(templates.calls.join(", ").toStdString(),
                  row.browser && row.modified ? "save 1 1, save 1 0" : "");
        EXPECT_EQ(reloads, row.browser ? 1 : 0);
    }
    VZSWorkingDocument::Set(nullptr);
    TB_TemplateMgr::SetInstance(installed);
}

TEST_F(DocumentCommands, ADismissedStartPageTearsTheSetUpDownAndComesBack)
{
    QPointer<VZSDocument> open = OpenProject("Open");
    VZS_ComponentFactory::Instance().layoutManager = VZS_ComponentFactory::LayoutManager{{}, {}, {}, [] { return false; }};
    QDialog page;
    startPage = &page;
    App()->DocumentTrace().clear();

    // Ended with a result: nothing happens.
    page.setResult(1);
    App()->OnProjectWizardDone();
    EXPECT_TRUE(App()->DocumentTrace().isEmpty());
    EXPECT_TRUE(calls.isEmpty());

    // Rejected (or never ended): the document's set-up goes, menus and
    // start page come back.
    page.setResult(0);
    App()->OnProjectWizardDone();
    ASSERT_FALSE(App()->DocumentTrace().isEmpty());
    EXPECT_EQ(App()->DocumentTrace().front(), "close 1 colour picker");
    EXPECT_EQ(App()->DocumentTrace().back(), "close 11 drop-down menus");
    EXPECT_EQ(calls, QStringList{"BuildMenus"});
    EXPECT_FALSE(page.isHidden());
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_TRUE(open.isNull()) << "the document is closed and deleted, not only let go";
    page.hide();
    startPage = nullptr;
}

} // namespace
