// The program's main road in a real window, with the real message boxes and
// the real Save As dialog: a new default project from the start action,
// Save through the command router, a name typed into the dialog, File >
// Close and File > Open Recent clicked in the real menus (twice); the reopened
// project stores the same bytes every time, and quitting with changes asks
// the quitting question.
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/DocumentTestSupport.h"
#include "app/menus/MenuTestSupport.h"
#include "app/shell/AppTestSupport.h"
#include "app/shell/MainMainWindow.h"

#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MessageHandler.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace {

// Runs act on the next modal dialog of type T once it shows, from inside
// the event loop the dialog runs; a dialog that never comes fails the test.
template <class T>
void WhenModal(std::function<void(T*)> act, int ms = 20000)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, ms] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            // A dialog the action did not end fails the test instead of
            // hanging it.
            QTimer::singleShot(10000, dialog, [dialog] {
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            });
            act(dialog);
        } else if (clock->elapsed() > ms) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
        }
    });
    timer->start();
}

class WindowRoad : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The program's own kinds: its recent list and working document, the
        // real message boxes.
        VZSWorkingDocument::Install();
        VZS_RecentFileList::Install();
        handler.reset();
        realMessages = std::make_unique<UT_MsgHandlerSetter>(&gui);
        VZS_RecentFileList* list = VZS_RecentFileList::Application();
        while (list->GetSize() > 0)
            list->Remove(0);
        GUT_SetUserFilePath("OpenSaveDoc", PL_FileSpec(UT_String(QString::fromStdString(dir.path()))));
    }
    void TearDown() override
    {
        VZSWorkingDocument::Set(nullptr);
        App()->MainWindow()->SetupTitle();
        realMessages.reset();
        DocumentTest::TearDown();
    }

    GUT_MessageHandler gui;
    std::unique_ptr<UT_MsgHandlerSetter> realMessages;
};

TEST_F(WindowRoad, NewSaveCloseReopenFromTheRecentListAndQuitWithChanges)
{
    MainMainWindow* window = App()->MainWindow();
    window->show();
    VZ_WAIT_TRUE(window->isVisible());

    // The start action of "new default project".
    const char* start = MainApplication::StartActionSlot(false, 4);
    ASSERT_STREQ(start, "OnFileNew()");
    QMetaObject::invokeMethod(App(), "OnFileNew");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    VZSDocument* untitled = VZSWorkingDocument::Get();
    EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0 - Untitled");
    EXPECT_EQ(GUT_NullTarget::GetActiveDocument(), untitled);

    // Save, routed to the active document: an untitled project asks where.
    QString dialogTitle;
    WhenModal<QFileDialog>([&dialogTitle](QFileDialog* dialog) {
        dialogTitle = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, "Walk");
        QTest::keyClick(name, Qt::Key_Return);
    });
    GUT_NullTarget::PerformAction(nullptr, SLOT(save()));
    EXPECT_EQ(dialogTitle, "Save As");
    ASSERT_EQ(VZSWorkingDocument::Get(), untitled);
    EXPECT_FALSE(untitled->IsDocumentDirty());
    const PL_FileSpec main = untitled->MainFile();
    const std::string folder = dir.file("Walk.vzpd");
    EXPECT_EQ(main.GetFilePath().ToQString().toStdString(), folder + "/Walk.vzp");
    EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0 - Walk");
    const FolderSnapshot saved = Snapshot(folder);
    ASSERT_FALSE(saved.empty());

    // File > Close, then File > Open Recent, which names it first: twice.
    // The first open converts the element pegs' loop to a fixed length (the
    // reader does that for every element), so the stores match from the
    // first reopening on; every other item stays as saved.
    FolderSnapshot stored;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Choose(OpenTop("&File"), "Close"); // nothing to ask: the project is unchanged
        VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
        EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0");

        QMenu* recent = OpenSub(OpenTop("&File"), "Open &Recent");
        ASSERT_NE(recent, nullptr);
        ASSERT_FALSE(recent->actions().isEmpty());
        QAction* first = recent->actions().at(0);
        EXPECT_EQ(first->text(), "Walk");
        QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(first).center());
        VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
        EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), main);
        VZ_WAIT_EQ(window->windowTitle().toStdString(), std::string("Vorl Zask Studio 5.0 - Walk"));

        ASSERT_TRUE(VZSWorkingDocument::Get()->DoFileSave(false, true));
        const FolderSnapshot now = Snapshot(folder);
        if (round == 0) {
            FolderSnapshot others = now, savedOthers = saved;
            others.erase("Walk.vzp");
            savedOthers.erase("Walk.vzp");
            EXPECT_TRUE(others == savedOthers) << Differences(others, savedOthers);
            EXPECT_EQ(now.at("Walk.vzp").size(), saved.at("Walk.vzp").size());
            stored = now;
        } else {
            EXPECT_TRUE(now == stored) << Differences(now, stored);
        }
    }
    VZSDocument* reopened = VZSWorkingDocument::Get();
    ASSERT_NE(reopened, nullptr);

    // A change, then quitting: the question speaks of quitting; Cancel keeps
    // the program and the project.
    CAnimationSetObj* project = reopened->GetAnimationSet();
    project->SettingsChanged(30, project->GetCameraWidth(), project->GetCameraHeight());
    project->SetModified(true);
    QString question;
    WhenModal<QMessageBox>([&question](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    App()->OnQuit();
    EXPECT_EQ(question.toStdString(),
              "Do you want to save the changes you made in the document \u201cWalk\u201d before quitting?");
    EXPECT_EQ(VZSWorkingDocument::Get(), reopened);
    EXPECT_TRUE(reopened->IsDocumentDirty());
    EXPECT_TRUE(window->isVisible());
    // Nothing was saved: the main file holds what the last save wrote.
    EXPECT_TRUE(ReadBytes(folder + "/Walk.vzp") == stored.at("Walk.vzp"));
}

TEST_F(WindowRoad, FileOpenChoosesAProjectInTheRealOpenDialog)
{
    PL_FileSpec main;
    {
        auto doc = SavedProject(dir.file("Cat"));
        main = doc->MainFile();
    }
    App()->MainWindow()->show();
    QStringList filters;
    const QString typed = main.GetFilePath().ToQString();
    WhenModal<QFileDialog>([&filters, typed](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    App()->OnFileOpen();
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), main);
    EXPECT_EQ(App()->MainWindow()->windowTitle(), "Vorl Zask Studio 5.0 - Cat");
    EXPECT_TRUE(filters.contains("Vorl Zask Studio Documents (*.vzpd *.vzp)")) << filters.join("; ").toStdString();
    EXPECT_TRUE(App()->HandedOverDocument().isEmpty());
    EXPECT_EQ(VZS_RecentFileList::Application()->GetFileSpec(0), main);
}

} // namespace
