// Quitting, the last-window rules, handed-over documents, the preference
// sets at shutdown and the main window's close question, driven through the
// program's own application object.
#include "app/shell/AppTestSupport.h"

#include "app/shell/MainMainWindow.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "support/TempDir.h"

#include <QCloseEvent>
#include <QTabBar>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileOpenEvent>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// These tests act on the program's shared application object and then read what its components
// were asked to do. SetUp() fills the component factory with recording components, which append a
// line to log.calls for each call they report, while recorder answers and keeps the save
// questions. A test sets up windows or a document, triggers one command or event, lets the event
// loop run if the work is deferred, and compares the log, often as a whole list so that order and
// extra calls count too. The later fixture swaps in temporary preference stores, and the shutdown
// test deletes the application in a child process.
class Events : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        log.InstallAll();
    }
    // A working document with unsaved changes whose save question the
    // recorder answers: 0 cancel, 1 save, 2 do not save.
    void OpenDocumentAnswering(int reply)
    {
        // Works only after log.InstallAll(), because workingDocument is used without a check.
        // Replies 1 and 2 both let the document close, as anything but 0 counts as consent. The
        // logged flag tells a quit ("can close 1") from a mere close ("can close 0").
        log.documentOpen = true;
        recorder.saveReply = reply;
        VZS_ComponentFactory::Instance().workingDocument->canClose = [this](bool quitting) {
            log.calls << QStringLiteral("can close %1").arg(quitting);
            return UT_AskSaveChange(quitting, UT_String("Scene"), UT_String("Save changes?")) != 0;
        };
    }
};

TEST_F(Events, QuitClosesTheDocumentLeavesFullScreenShowsTheQuitMessageAndClosesTheWebMessages)
{
    OpenDocumentAnswering(2);
    App()->OnQuit();
    // The document is asked and destroyed first, so a refusal can still stop the quit before full
    // screen or the web messages are touched.
    const QStringList expected{"can close 1",  "document destroyed", "full screen 0",
                               "web supports 2", "web dialog 2",      "web close"};
    EXPECT_EQ(log.calls, expected);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.records[0].quitting);
}

TEST_F(Events, QuitIsRefusedByACancelledSaveQuestion)
{
    OpenDocumentAnswering(0);
    App()->OnQuit();
    // The single entry shows that a cancel ends the quit at once: the document is not destroyed
    // and the later steps of a full quit are missing.
    EXPECT_EQ(log.calls, QStringList{"can close 1"});
    EXPECT_TRUE(log.documentOpen);
}

TEST_F(Events, QuitIsIgnoredUnderAModalDialog)
{
    // Reply 2 would let the quit through, so an empty log and an unasked question can only come
    // from the modal dialog.
    OpenDocumentAnswering(2);
    VZS_ComponentFactory::Instance().layoutManager.reset(); // no modal-mode calls in the log
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    VZ_ASSERT_MODAL(dialog);
    App()->OnQuit();
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(", ").toStdString();
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(Events, TheSystemsQuitRequestGoesThroughTheQuitCommand)
{
    OpenDocumentAnswering(0);
    // A new QCloseEvent counts as accepted, so finding it not accepted below proves that the
    // application refused it. The request is answered with "no" and the quit command follows on
    // its own.
    QCloseEvent close;
    EXPECT_TRUE(QCoreApplication::sendEvent(App(), &close));
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(log.calls.isEmpty()) << "the quit runs 1 ms later";
    // The delayed quit needs a running event loop; 30 ms leaves ample room for its 1 ms delay.
    QTest::qWait(30);
    EXPECT_EQ(log.calls, QStringList{"can close 1"});
}

// The four cases build on each other. Each one shows and closes a window so that it becomes the
// last closed one, then calls OnLastWindowClosed() directly. The wait after the call lets deferred
// work reach the log before it is read.
TEST_F(Events, ClosingTheLastWindowFollowsTheStartPageRules)
{
    QWidget startPage, documentWindow;
    log.startPage = &startPage;

    // The start page was the last window: the program quits.
    startPage.show();
    startPage.close();
    // The rules depend on which window closed last, so the test stops here if the application did
    // not notice the close.
    ASSERT_EQ(App()->LastClosedWindow(), &startPage);
    App()->OnLastWindowClosed();
    QTest::qWait(20);
    EXPECT_TRUE(log.calls.contains("web close")) << log.calls.join(", ").toStdString();
    EXPECT_FALSE(log.calls.contains("run OnOpenProjectWizard()"));

    // A document window: the start page comes back.
    log.calls.clear();
    documentWindow.show();
    documentWindow.close();
    App()->OnLastWindowClosed();
    QTest::qWait(20);
    EXPECT_EQ(log.calls, QStringList{"run OnOpenProjectWizard()"});

    // The document may not close: the closed window comes back.
    log.calls.clear();
    // The cancelling answer stays in force for the start-page case further down as well.
    OpenDocumentAnswering(0);
    documentWindow.show();
    documentWindow.close();
    ASSERT_FALSE(documentWindow.isVisible());
    App()->OnLastWindowClosed();
    QTest::qWait(20);
    EXPECT_TRUE(documentWindow.isVisible());
    // The flag is 0 here: closing the last document window asks the document without announcing a
    // quit.
    EXPECT_EQ(log.calls, QStringList{"can close 0"});

    // ... unless it is the start page.
    log.calls.clear();
    startPage.show();
    startPage.close();
    App()->OnLastWindowClosed();
    QTest::qWait(20);
    EXPECT_FALSE(startPage.isVisible());
    // The refused close above brought this window back, so it is still on screen.
    documentWindow.hide();
}

TEST_F(Events, AHandedOverDocumentOpensAtOnceAfterStartUpAndOnlyWithoutAModalWindow)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QFileOpenEvent open(file.fileName());
    QCoreApplication::sendEvent(App(), &open);
    // The name is held as soon as the event is delivered, while the open itself shows up in the
    // log only after the event loop has run.
    EXPECT_EQ(App()->HandedOverDocument(), file.fileName());
    QTest::qWait(20);
    EXPECT_EQ(log.calls, QStringList{"run OnFileOpenRegistered() " + file.fileName()});
    // The open took the file: the next command is not handed it again.
    EXPECT_TRUE(App()->HandedOverDocument().isEmpty());
    log.calls.clear();
    // This command would carry the file name in its log entry, as the open above does, if the name
    // were still held. The bare entry proves that the first open used it up.
    App()->OpenLastDocuement();
    EXPECT_EQ(log.calls, QStringList{"run OpenLastDocuement()"});

    log.calls.clear();
    VZS_ComponentFactory::Instance().layoutManager.reset(); // no modal-mode calls in the log
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    VZ_ASSERT_MODAL(dialog);
    // The file need not exist: the event has to be dropped because of the modal dialog, before the
    // name matters.
    QFileOpenEvent ignored(QStringLiteral("/elsewhere/other.vzp"));
    QCoreApplication::sendEvent(App(), &ignored);
    QTest::qWait(20);
    EXPECT_TRUE(App()->HandedOverDocument().isEmpty()) << "the ignored file is not kept for later";
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(Events, ClosingTheMainWindowAsksTheSaveQuestionAndACancelKeepsItOpen)
{
    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    OpenDocumentAnswering(0);
    // QWidget::close() returns false when the window ignores its close event, which is how a
    // cancelled save question arrives here. The logged 1 shows that closing the main window is
    // treated as quitting.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(log.calls, QStringList{"can close 1"});
    EXPECT_TRUE(log.documentOpen);
}

TEST_F(Events, TheMainWindowHasNoContextMenuAndMakesTheProgramsTabBars)
{
    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
    // Sent straight to the window, so no real mouse click is needed; a menu opened by the handler
    // would be the active popup afterwards.
    QCoreApplication::sendEvent(window, &menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTabBar* bar = window->CreateTabBar(window);
    // The cast gives null for a null bar and for a plain QTabBar, so this one check covers both.
    EXPECT_NE(dynamic_cast<VZS_MainWindowTabBarEx*>(bar), nullptr);
    delete bar;
}

TEST_F(Events, TheOffsetAndTintDialogKeepsTheFloatingWindowsOtherModalDialogsHideThem)
{
    ASSERT_NE(App()->MainWindow(), nullptr);
    App()->MainWindow()->show();
    EXPECT_FALSE(App()->ShouldHideFloatingWindow());
    // One exempt name, one other name and an unnamed dialog: the exemption goes by the object name
    // alone, and a dialog without a name hides the floating windows like the rest.
    for (const char* name : {"CUI_OffsetTintDlg", "PreferencesDlg", ""}) {
        // Made a std::string so that the texts are compared and not the pointers.
        const bool hides = std::string(name) != "CUI_OffsetTintDlg";
        log.calls.clear();
        QDialog dialog;
        dialog.setObjectName(name);
        dialog.setModal(true);
        dialog.show();
        VZ_ASSERT_MODAL(dialog);
        EXPECT_EQ(App()->ShouldHideFloatingWindow(), hides) << name;
        if (hides)
            VZ_WAIT_TRUE(log.calls.contains("modal mode 1"));
        dialog.hide();
        // Leaving modal mode is reported for the exempt dialog too. Once this entry is there the
        // dialog's round is over, so the next check can tell that "modal mode 1" was never sent
        // and is not merely late.
        VZ_WAIT_TRUE(log.calls.contains("modal mode 0"));
        EXPECT_EQ(log.calls.contains("modal mode 1"), hides) << name;
    }
}

TEST_F(Events, TheToolbarOfCanvasWindowsFollowsTheLayoutMode)
{
    EXPECT_FALSE(App()->DoScrollDrawViewHaveToolBar()) << "docking layout";
    // Replaced between two calls on the same application object: the layout mode is asked for
    // anew, not remembered from the first answer.
    VZS_ComponentFactory::Instance().layoutManager->isDockingMode = [] { return false; };
    EXPECT_TRUE(App()->DoScrollDrawViewHaveToolBar()) << "floating layout";
    VZS_ComponentFactory::Instance().layoutManager.reset();
    EXPECT_FALSE(App()->DoScrollDrawViewHaveToolBar()) << "no workspace manager";
}

TEST_F(Events, ShowHideShowsAHiddenWindowAndHidesAShownOne)
{
    QWidget window;
    // A null window must be accepted without effect.
    App()->ShowHide(nullptr);
    App()->ShowHide(&window);
    EXPECT_TRUE(window.isVisible());
    App()->ShowHide(&window);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Events, SheetsGoWithTheirWindow)
{
    QWidget a, b;
    a.show();
    b.show();
    // Declared after their parents, so they are destroyed first and no parent is left to delete a
    // child that lives on the stack.
    QDialog sheetA(&a), sheetB(&b);
    for (QDialog* s : {&sheetA, &sheetB})
        s->setWindowModality(Qt::WindowModal);
    // The modality is set before this point because Qt does not apply a change to a visible
    // window. The order of showing matters as well: sheetB comes last and so is the frontmost one.
    sheetA.show();
    sheetB.show();
    QTest::qWait(10);
    // Only the frontmost sheet counts.
    EXPECT_TRUE(App()->DoesWidgetHaveSheets(&b));
    EXPECT_FALSE(App()->DoesWidgetHaveSheets(&a));
    EXPECT_FALSE(App()->DoesWidgetHaveSheets(&sheetA)) << "a sheet has no sheet";
    // Hiding works by parent and not by front position: sheetA goes although it was not counted as
    // a sheet of its window above.
    App()->HideWidgetSheets(&a);
    EXPECT_FALSE(sheetA.isVisible());
    EXPECT_TRUE(sheetB.isVisible());
    // Hiding a window hides its sheet through the event filter.
    b.hide();
    EXPECT_FALSE(sheetB.isVisible());
}

// ---------------------------------------------------------------- preferences at exit

class StoredPreferences : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UserSettings::SetStoreFolders(m_user.path(), m_machine.path());
    }
    void TearDown() override
    {
        // The temporary folders are given up before the base class tears down and before m_user
        // and m_machine are destroyed with the fixture.
        UserSettings::SetStoreFolders("", "");
        ShellTest::TearDown();
    }
    // Gives the raw bytes of the user's store, so a test can show that nothing at all was
    // rewritten. A store that cannot be opened reads as empty, which is why the caller first
    // checks that its starting bytes are not empty.
    QByteArray StoreBytes() const
    {
        QFile f(QString::fromStdString(m_user.path() + "/" + UserSettings::StoreFileName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestTempDir m_user, m_machine;
};

TEST_F(StoredPreferences, SetsThatWereNeverLoadedStoreNothing)
{
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
    PR_Preferences::StoreUserPref(UT_String("General"), UT_String("onionSkinPrev"), 3);
    const QByteArray before = StoreBytes();
    ASSERT_FALSE(before.isEmpty());
    {
        // What the destructor does after a start-up that failed before step 2.
        PR_Preferences unloaded;
        PR_PrefsRend unloadedRend;
        // Neither set has had LoadAllPreferences() called. Storing still reports success, but must
        // leave the file alone; writing defaults here would replace the 13 and the 3 stored above.
        EXPECT_TRUE(unloaded.StoreAllPreferences());
        EXPECT_TRUE(unloadedRend.StoreAllPreferences());
    }
    EXPECT_EQ(StoreBytes(), before);
    {
        // Loaded sets write back what they hold.
        PR_Preferences loaded;
        loaded.LoadAllPreferences();
        loaded.SetRendererType(15);
        loaded.StoreAllPreferences();
    }
    // The fallback 0 differs from both stored values, so a lost entry would show. The renderer
    // type went from 13 to 15 through the loaded set, while the untouched 3 was written back as it
    // was read.
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("Renderer"), UT_String("Type"), 0), 15);
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("General"), UT_String("onionSkinPrev"), 0), 3);
}

} // namespace

namespace {

// The destructor's order, watched in a child process that ends right after it.
TEST(Shutdown, StoresThenTearsDownInOrder)
{
    // In this style the child starts the test program afresh instead of going on from a fork,
    // which matters when threads may already be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only the child deletes the application; the parent keeps its own. The calls go to the error
    // output because that is what a death test matches. The closing semicolon is part of the
    // pattern, so a call after "gl destroy" would fail it. _Exit() skips static destructors and
    // exit handlers, which keeps the result to what the destructor did.
    EXPECT_EXIT(
        {
            ComponentLog log;
            log.InstallAll();
            // Start-up made the shared context through the kind it found.
            delete App();
            std::fprintf(stderr, "calls: %s;\n", log.calls.join(", ").toUtf8().constData());
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "calls: gui prefs store, recent write, picker destroy, panels destroyed, save main window state, "
        "gl destroy;");
}

} // namespace
