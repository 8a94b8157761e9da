// The application's commands that reach the desktop or run dialogs, on a
// real display: help resources and the home page through a recording
// stand-in of the desktop's opener, the SWF preview's player page as a
// percent-encoded file address, What's This giving the focus back, the
// preferences dialog hiding the property tabs window for its time, the
// about box refused over another modal dialog, and the animation settings
// as one undo step on a real project.
#include "gui/commands/GUT_CmdUI.h"
#include "app/commands/AppCommandSupport.h"
#include "app/document/VZSDocument.h"
#include "app/shell/XdgOpenStandIn.h"
#include "app/menus/MenuTestSupport.h"

#include "app/shell/MainMainWindow.h"
#include "app/workspace/TUI_Layout.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PL_UserSettings.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "motion/SPO_Settings.h"
#include "support/TempDir.h"
#include "support/WindowWait.h"

#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

#include <functional>

namespace {

// The parent folders come first because QFile::open does not create them. The assertion leaves
// only this helper, so a failure is recorded while the calling test runs on.
void WriteFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
}

// Runs a command; once a modal dialog is up, user acts on it (and it is
// rejected if still open).
bool RunWithModal(const std::function<void()>& command, const std::function<void(QDialog*)>& user)
{
    bool seen = false;
    // The timer is armed before the command, since a modal dialog keeps command() blocked in an
    // event loop of its own, and that loop is what runs the lambda.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000))
            return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        user(dialog);
        // Ends the dialog's loop if user left it open; otherwise command() would not return. A
        // user that clicked OK has already hidden the dialog, so its result is kept.
        if (dialog->isVisible())
            dialog->reject();
    });
    command();
    return seen;
}

// The project's frame rate and camera size as an undoable command, in
// place of the exposure-sheet library's.
class AnimationPropertiesDouble : public UT_Command {
public:
    AnimationPropertiesDouble(CAnimationSetObj* project, int rate, int width, int height)
        : m_project(project), m_rate(rate), m_width(width), m_height(height)
    {
    }
    // Applies the stored values and returns the command that takes them back. With the project at
    // 12 and 640 x 480, executing 25, 720, 540 returns a command holding 12, 640, 480; executing
    // that one swaps them again.
    UT_Command* Execute() override
    {
        // The inverse reads the project's values before SettingsChanged overwrites them; built
        // afterwards it would hold the new values and undo nothing.
        auto* inverse = new AnimationPropertiesDouble(m_project, m_project->GetFrameRate(),
                                                      m_project->GetCameraWidth(), m_project->GetCameraHeight());
        m_project->SettingsChanged(m_rate, m_width, m_height);
        return inverse;
    }
    size_t GetSize() const override { return sizeof(*this); }

private:
    // Not owned: the project has to outlive each command that points to it.
    CAnimationSetObj* m_project;
    int m_rate, m_width, m_height;
};

class WindowAppCommands : public AppCommandTest {};

TEST_F(WindowAppCommands, HelpResourcesAndTheHomePageReachTheDesktop)
{
    XdgOpenStandIn desktop;
    const QString help = resources.filePath("English.lproj/help/Vorl_Zask_Studio_v5_Help_System.pdf");
    // Only this document is written, so of the five validators below just OnUpdateHelp may enable
    // its command.
    WriteFile(help);
    // A missing document's command is disabled; reached all the same it
    // opens nothing.
    const std::pair<void (MainApplication::*)(GUT_CmdUI*), bool> validators[] = {
        {&MainApplication::OnUpdateHelp, true},
        {&MainApplication::OnUpdateHelpPDF, false},
        {&MainApplication::OnUpdateGettingStarted, false},
        {&MainApplication::OnUpdateMoreClipArtPage, false},
        {&MainApplication::UpdateShowQuickStartVideo, false},
    };
    for (const auto& [validator, shipped] : validators) {
        // A fresh record for each validator, so that no enabled state carries over from the one
        // before.
        GUT_CmdUI record;
        (App()->*validator)(&record);
        EXPECT_EQ(record.IsEnabled(), shipped);
    }
    App()->OnGettingStarted();
    App()->OnMoreClipArtPage();
    App()->OnHelpPDF();
    // Nothing can be waited for when nothing should happen, so a fixed pause gives an opener
    // started by mistake the time to record its call.
    QTest::qWait(300);
    EXPECT_TRUE(desktop.Recorded().isEmpty());
    EXPECT_TRUE(recorder.records.empty());

    App()->OnHelp();
    VZ_WAIT_EQ(desktop.Recorded().size(), 1);
    // Both sides are compared as real paths: canonicalFilePath resolves links in the temporary
    // folder's own path.
    EXPECT_EQ(QUrl(desktop.Recorded().at(0)).toLocalFile(), QFileInfo(help).canonicalFilePath());
    App()->OnProductHomePage();
    VZ_WAIT_EQ(desktop.Recorded().size(), 2);
    EXPECT_EQ(desktop.Recorded().at(1), "https://www.vorlzask.example/studio/");

    // The same command was disabled above while the file was missing, so the validator has to
    // notice a file that appears while the application runs.
    WriteFile(resources.filePath("English.lproj/help/Varevo5_getting_started.pdf"));
    GUT_CmdUI record;
    App()->OnUpdateGettingStarted(&record);
    EXPECT_TRUE(record.IsEnabled()) << "shipped now";
    App()->OnGettingStarted();
    VZ_WAIT_EQ(desktop.Recorded().size(), 3);
    EXPECT_TRUE(desktop.Recorded().at(2).endsWith("/Varevo5_getting_started.pdf"));
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(WindowAppCommands, TheSwfPreviewsPlayerPageOpensAsAnEncodedFileAddress)
{
    XdgOpenStandIn desktop;
    TestTempDir tmp;
    // Folder and page names hold a space, '#', '%' and '?'. Left unencoded in a URL, '#' would
    // start a fragment, '?' a query and '%' an escape, and the path would be cut or misread.
    const QString folder = QString::fromStdString(tmp.file("quick play #1"));
    const QString page = folder + "/player 100%?.html";
    WriteFile(page);
    class Exporter : public EX_PreviewExporterInterface {
    public:
        // Keeps the target's path, because DoExport is not given one.
        bool PrepareExport(uint32_t, const PL_FileSpec& file, const AS_SceneExportIterator&, VL_View*) override
        {
            m_file = file.GetFilePath().ToQString();
            return true;
        }
        bool DoExport(UT_Progress*, UT_String*) override
        {
            // Creating an empty file is enough for a successful export; the folder is there
            // already because WriteFile made it for the page.
            QFile out(m_file);
            return out.open(QIODevice::WriteOnly);
        }

    private:
        QString m_file;
    };
    VZS_ComponentFactory::Exporters exporters;
    exporters.newFlashExporter = [] { return new Exporter; };
    VZS_ComponentFactory::Instance().exporters = exporters;
    VZS_ComponentFactory::PlaybackDialogs dialogs;
    // The hooks capture by value because the factory keeps them, and they must not refer to locals
    // of this test.
    dialogs.swfPreviewFile = [folder] { return PL_FileSpec(UT_String(folder + "/movie.swf")); };
    dialogs.swfPlayerPage = [page](const PL_FileSpec&, const UT_String*) { return UT_String(page); };
    VZS_ComponentFactory::Instance().playbackDialogs = dialogs;
    // Four frames, 0 to 3, which the free playback range below covers exactly.
    AddDrawing("A", "AAAA");
    SPO_SettingsMgr* settings = App()->GetWorkingDoc()->GetSPOSettingMgr();
    settings->SetPlaybackFreeRange(true);
    settings->SetPlaybackStartFrame(0);
    settings->SetPlaybackEndFrame(3);

    App()->OnQuickFlashExport();
    VZ_WAIT_EQ(desktop.Recorded().size(), 1);
    const QString url = desktop.Recorded().at(0);
    EXPECT_TRUE(url.startsWith("file:///") && !url.startsWith("file:////")) << url.toStdString();
    // Space becomes %20, '#' %23, '%' %25 and '?' %3F, so "player 100%?.html" reads
    // "player%20100%25%3F.html". The next check decodes the URL back to the real file.
    EXPECT_TRUE(url.endsWith("/quick%20play%20%231/player%20100%25%3F.html")) << url.toStdString();
    EXPECT_EQ(QUrl(url).toLocalFile(), QFileInfo(page).canonicalFilePath());
}

TEST_F(WindowAppCommands, WhatsThisGivesTheFocusBack)
{
    QWidget* main = static_cast<QWidget*>(App()->MainWindow());
    main->show();
    main->activateWindow();
    auto* edit = new QLineEdit(main);
    edit->show();
    edit->setFocus();
    // The focus must really be in the edit before the command runs, or there would be nothing to
    // give back.
    VZ_WAIT_TRUE(QApplication::focusWidget() == edit);
    App()->OnContextHelp();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // A help popup shows and took the focus away; the user clicks it away.
    QWhatsThis::leaveWhatsThisMode();
    QWhatsThis::showText(QPoint(10, 10), "help text", main);
    QWidget* popup = nullptr;
    // The popup is a private class of Qt, so it is found by class name among the top-level
    // widgets. The lambda is called anew at each poll until the popup is visible.
    VZ_WAIT_TRUE((popup = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QWhatsThat") && w->isVisible())
                return w;
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<QWidget*>(nullptr);
    }()) != nullptr);
    // Takes the focus from the edit on purpose. Without this and the assertion after it, the last
    // check could pass simply because the edit had never lost the focus.
    main->setFocus();
    ASSERT_NE(QApplication::focusWidget(), edit);
    QTest::mouseClick(popup, Qt::LeftButton);
    VZ_WAIT_TRUE(QApplication::focusWidget() == edit);
    // The edit is a child of the main window, which this test did not create, so it is removed
    // here instead of staying in it.
    delete edit;
}

TEST_F(WindowAppCommands, PreferencesHideThePropertyTabsWindowOnlyForTheirTime)
{
    // The property tabs exist in the floating layout.
    CloseDocument();
    NewDocument(TUI_Layout::kFloating);
    CPropertyTabsWindowInterface* tabs = App()->PropertyTabsWindow();
    ASSERT_NE(tabs, nullptr);
    TestTempDir store;
    UserSettings::SetStoreFolders(store.file("user"), store.file("machine"));
    // The visible round proves that the window comes back, the hidden round that the command does
    // not show a window the user had closed.
    for (bool visible : {true, false}) {
        tabs->widget()->setVisible(visible);
        // Starts false, so a dialog that never opens fails the check below as well.
        bool hiddenDuring = false;
        const bool seen = RunWithModal([] { App()->OnShowPreferences(); }, [&](QDialog* dialog) {
            hiddenDuring = tabs->widget()->isHidden();
            QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(),
                              Qt::LeftButton);
        });
        EXPECT_TRUE(seen);
        EXPECT_TRUE(hiddenDuring) << visible;
        EXPECT_EQ(tabs->widget()->isVisible(), visible) << "shown after only if it was visible";
    }
    tabs->widget()->hide();
    UserSettings::SetStoreFolders("", "");
}

TEST_F(WindowAppCommands, TheAboutBoxIsRefusedWhileAModalDialogIsOpen)
{
    QDialog other(static_cast<QWidget*>(App()->MainWindow()));
    other.setModal(true);
    QString opened;
    // Runs inside other.exec(), once that dialog is the active modal one; the command is therefore
    // tried from within its event loop.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &other; }, 10000))
            return;
        // Armed before OnAppAbout because an about box that did open would block there, and its
        // loop would run this probe, which notes the box's name. If the command is refused, the
        // probe runs during the qWait below, still finds other on top and leaves opened empty.
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget() != &other)
                opened = QApplication::activeModalWidget()->objectName();
        });
        App()->OnAppAbout();
        QTest::qWait(50);
        // Ends other.exec(), so that the second half starts with no modal dialog open.
        other.reject();
    });
    other.exec();
    EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
    const bool seen = RunWithModal([] { App()->OnAppAbout(); }, [](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "SU_AboutDlg");
    });
    EXPECT_TRUE(seen) << "without one it opens";
}

// Types through key events, as setText would bypass the field's validator and not emit textEdited.
// The assertion leaves only this helper, not the dialog callback that called it.
void RetypeIn(QDialog* dialog, const char* name, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

TEST_F(WindowAppCommands, AcceptedAnimationSettingsAreOneUndoStepUnchangedNone)
{
    CAnimationSetObj* project = App()->GetWorkingDoc()->GetAnimationSet();
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    // The starting values all differ from those typed later, so each comparison shows a real
    // change. The history is cleared afterwards so that the count begins at zero.
    project->SettingsChanged(12, 640, 480);
    undo->ClearAll();
    undo->SetAnimationSetUnmodifiedMarker();
    VZS_ComponentFactory::Instance().animationPropertiesCommand = VZS_ComponentFactory::AnimationPropertiesCommand{
        [](CAnimationSetObj* p, int rate, int width, int height) -> UT_Command* {
            return new AnimationPropertiesDouble(p, rate, width, height);
        }};
    TestTempDir store;
    UserSettings::SetStoreFolders(store.file("user"), store.file("machine"));

    // Accepted as shown: no step, the history as it was.
    bool seen = RunWithModal([] { App()->OnShowAnimProperties(); }, [](QDialog* dialog) {
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(undo->IsUndoListEmpty());

    seen = RunWithModal([] { App()->OnShowAnimProperties(); }, [](QDialog* dialog) {
        RetypeIn(dialog, "m_frameRateEdit", "25");
        RetypeIn(dialog, "m_cameraWidthEdit", "720");
        RetypeIn(dialog, "m_cameraHeightEdit", "540");
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    // Three edited fields and one OK must give a single step, not one for each field.
    EXPECT_EQ(undo->GetUndoCount(), 1u);
    EXPECT_EQ(undo->GetUndoLabel(), "Change Animation Properties");
    EXPECT_EQ(project->GetFrameRate(), 25);
    EXPECT_EQ(project->GetCameraWidth(), 720);
    EXPECT_EQ(project->GetCameraHeight(), 540);
    // Runs the inverse that the double built during the change, holding 12, 640 and 480.
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(project->GetFrameRate(), 12);
    EXPECT_EQ(project->GetCameraWidth(), 640);
    // Back where it began: the document closes without a question.
    undo->ClearAll();
    undo->SetAnimationSetUnmodifiedMarker();
    undo->SetGlobalTemplatesUnmodifiedMarker();
    UserSettings::SetStoreFolders("", "");
}

TEST_F(WindowAppCommands, TheMenusRunTheCommandsWithTheirLiveTexts)
{
    QWidget* main = static_cast<QWidget*>(App()->MainWindow());
    main->show();
    main->activateWindow();
    VZ_WAIT_ACTIVE(main);
    // Off, with counts of 1: the wait after "Turn On Onion Skin" expects this 1 back as the number
    // of next drawings.
    App()->SetOnionSkinState(false, 1, 1);
    // Seven frames, 0 to 6: A on 0 and 1, B on 2 and 3, C on 6. The frame commands below rely on
    // this layout.
    AS_VectorGraphicLevelObj* a = AddDrawing("A", "AABB..C");
    // Starts at frame 4, so that "First Frame" has somewhere to move from.
    AS_GlobalCellIteratorObservable.SetCurrentPos(4, AS_COVisIdx(AS_COVisIdx::AllGroup, IndexOf(a)));

    // The onion item reads what it will do, never with a check mark.
    QMenu* view = OpenTop("&View");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ItemTexts(view).contains("Turn On Onion Skin")) << ItemTexts(view).join("|").toStdString();
    Choose(view, "Turn On Onion Skin");
    VZ_WAIT_TRUE(App()->GetOnionSkinNextDrawing() == 1);
    // The menu is opened again so that its texts are read after the state changed.
    view = OpenTop("&View");
    ASSERT_NE(view, nullptr);
    for (QAction* item : view->actions())
        if (item->text().startsWith("Turn Off Onion Skin"))
            EXPECT_FALSE(item->isChecked());
    // Also guards the loop above, which checks nothing if no item bears the new text.
    EXPECT_TRUE(ItemTexts(view).contains("Turn Off Onion Skin"));
    QMenu* previous = OpenSub(view, "Previous Drawings");
    Choose(previous, "Three Previous Drawings");
    VZ_WAIT_TRUE(App()->GetOnionSkinPreviousDrawing() == 3);

    // Frame commands from the Play menu.
    Choose(OpenTop("&Play"), "First Frame");
    VZ_WAIT_TRUE(AS_GlobalCellIteratorObservable.GetCurrentFrame() == 0);
    Choose(OpenTop("&Play"), "Forward Three Frames");
    VZ_WAIT_TRUE(AS_GlobalCellIteratorObservable.GetCurrentFrame() == 3);
    // From frame 3, the second B, the next drawing is C on frame 6, past the two dots on 4 and 5.
    Choose(OpenTop("&Play"), "Next Drawing");
    VZ_WAIT_TRUE(AS_GlobalCellIteratorObservable.GetCurrentFrame() == 6);
    QMenu* play = OpenTop("&Play");
    ASSERT_NE(play, nullptr);
    for (QAction* item : play->actions())
        if (item->text().startsWith("Last Frame"))
            EXPECT_FALSE(item->isEnabled()) << "already at the last visible frame";
    // No item was chosen from this menu, so it has to be closed by hand.
    play->close();
    App()->SetOnionSkinState(false, 1, 1);
}

} // namespace
