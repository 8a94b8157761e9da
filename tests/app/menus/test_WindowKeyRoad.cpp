// The main road again, by keyboard and through the real File menu: a new
// project, Ctrl+S with a name typed into the real Save As dialog, File >
// Close clicked, Ctrl+O with the saved file typed into the real open
// dialog; the reopened project is the saved one, named in the title.
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/DocumentTestSupport.h"
#include "app/menus/MenuTestSupport.h"
#include "app/shell/MainMainWindow.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "support/WindowWait.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>


namespace {

// Types text into the file name of the next file dialog that shows and
// accepts it; title tells which dialog it was.
class FileDialogTyper : public QObject {
public:
    explicit FileDialogTyper(const QString& text) : m_text(text) { qApp->installEventFilter(this); }
    ~FileDialogTyper() override { qApp->removeEventFilter(this); }
    QString title;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QFileDialog*>(object);
        if (!dialog || event->type() != QEvent::Show || !title.isEmpty())
            return false;
        title = dialog->windowTitle();
        const QString text = m_text;
        // A dialog that the typed name did not close would hold the key
        // press (and the test) in its event loop for ever.
        QTimer::singleShot(30000, dialog, [dialog] {
            ADD_FAILURE() << "the file dialog stayed open";
            dialog->reject();
        });
        QTimer::singleShot(100, dialog, [dialog, text] {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) {
                ADD_FAILURE() << "no file name field";
                dialog->reject();
                return;
            }
            // The field's completer pops up at the first "/" and, on a busy
            // machine, keys typed while it opens were lost: the dialog then
            // took "/" alone and went to the root. Without it every key
            // reaches the field; the text is checked before Return.
            name->setCompleter(nullptr);
            // Keys go to a field that has the focus, as a user's do: until
            // the dialog is the active window the field has none, and each
            // folder that a path typed then passes through stays selected in
            // the list, which the dialog takes before the typed text (it went
            // to "/", the first of them).
            if (!QTest::qWaitForWindowActive(dialog, 20000)) {
                ADD_FAILURE() << "the file dialog never became the active window";
                dialog->reject();
                return;
            }
            name->setFocus();
            if (!QTest::qWaitFor([&] { return name->hasFocus(); }, 20000)) {
                ADD_FAILURE() << "the file name field never had the focus";
                dialog->reject();
                return;
            }
            // A whole path typed at once lets the dialog select the file as
            // the keys arrive and put the file's own name in the field while
            // it still shows another folder. As a user does, the folder is
            // typed first (Return goes there), then the file's name.
            const QFileInfo file(text);
            if (file.isAbsolute()) {
                name->selectAll();
                QTest::keyClicks(name, file.absolutePath());
                QTest::keyClick(name, Qt::Key_Return);
                if (!QTest::qWaitFor([&] { return QDir(dialog->directory()) == file.absoluteDir(); }, 20000)) {
                    ADD_FAILURE() << "the dialog did not go to " << file.absolutePath().toStdString() << " but shows "
                                  << dialog->directory().absolutePath().toStdString() << ", field "
                                  << name->text().toStdString();
                    dialog->reject();
                    return;
                }
            }
            const QString typed = file.isAbsolute() ? file.fileName() : text;
            name->selectAll();
            QTest::keyClicks(name, typed);
            if (!QTest::qWaitFor([&] { return name->text() == typed; }, 20000)) {
                ADD_FAILURE() << "typed " << name->text().toStdString();
                dialog->reject();
                return;
            }
            QTest::keyClick(name, Qt::Key_Return);
        });
        return false;
    }

private:
    QString m_text;
};

class WindowKeyRoad : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        VZSWorkingDocument::Install();
        VZS_RecentFileList::Install();
        handler.reset();
        realMessages = std::make_unique<UT_MsgHandlerSetter>(&gui);
        GUT_SetUserFilePath("OpenSaveDoc", PL_FileSpec(UT_String(QString::fromStdString(dir.path()))));
    }
    void TearDown() override
    {
        VZSWorkingDocument::Set(nullptr);
        App()->SetupMainWindowTitle();
        realMessages.reset();
        DocumentTest::TearDown();
    }
    GUT_MessageHandler gui;
    std::unique_ptr<UT_MsgHandlerSetter> realMessages;
};

TEST_F(WindowKeyRoad, CtrlSSavesFileCloseClosesCtrlOReopens)
{
    MainMainWindow* window = App()->MainWindow();
    window->show();
    window->activateWindow();
    VZ_WAIT_ACTIVE(window);

    // File > New from the real menu.
    Choose(OpenTop("&File"), "New");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    VZSDocument* untitled = VZSWorkingDocument::Get();
    VZ_WAIT_EQ(window->windowTitle().toStdString(), std::string("Vorl Zask Studio 5.0 - Untitled"));

    // A change, then Ctrl+S: an untitled project asks where, in the real
    // dialog. (Save is disabled while nothing changed.)
    CAnimationSetObj* project = untitled->GetAnimationSet();
    project->SettingsChanged(30, project->GetCameraWidth(), project->GetCameraHeight());
    project->SetModified(true);
    window->setFocus();
    {
        FileDialogTyper typer("Run");
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(typer.title, "Save As");
    }
    ASSERT_EQ(VZSWorkingDocument::Get(), untitled);
    EXPECT_FALSE(untitled->IsDocumentDirty());
    const PL_FileSpec main = untitled->MainFile();
    EXPECT_EQ(main.GetFilePath().ToQString().toStdString(), dir.file("Run.vzpd") + "/Run.vzp");
    EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0 - Run");
    const FolderSnapshot saved = Snapshot(dir.file("Run.vzpd"));

    // A second Ctrl+S with nothing changed: Save is disabled, the key is
    // swallowed, nothing asks and nothing is written.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Snapshot(dir.file("Run.vzpd")) == saved);

    // File > Close in the real menu.
    Choose(OpenTop("&File"), "Close");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
    EXPECT_EQ(window->windowTitle(), "Vorl Zask Studio 5.0");

    // Ctrl+O: the saved main file typed into the real open dialog.
    window->activateWindow();
    VZ_WAIT_ACTIVE(window);
    window->setFocus();
    FileDialogTyper typer(main.GetFilePath().ToQString());
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    EXPECT_EQ(typer.title, "Open");
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), main);
    VZ_WAIT_EQ(window->windowTitle().toStdString(), std::string("Vorl Zask Studio 5.0 - Run"));
    EXPECT_EQ(VZS_RecentFileList::Application()->GetFileSpec(0), main);
}

} // namespace
