// The application's settings commands: the preferences dialog run modally
// from the application, what follows its OK, its Cancel; the about box
// refused while another modal window is open; the application menu.
#include "app/preferences/PrefsTestSupport.h"

#include "app/shell/MainMainWindow.h"
#include "core/geometry/UT_TimeUnits.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The time unit and the numbering system live in process-wide objects, so a change made by one
// test would still be there for the next. The fixture puts them back after each test and records
// in m_calls which hooks the application called.
class WindowSettingsCommands : public PrefsStoreTest {
protected:
    void SetUp() override
    {
        PrefsStoreTest::SetUp();
        m_unit = PR_Preferences::GetInstance()->m_timeMeasurementUnit;
    }
    void TearDown() override
    {
        PR_Preferences::GetInstance()->m_timeMeasurementUnit = m_unit;
        // Unlike the unit, the numbering system is not saved in SetUp; it goes back to frames
        // whatever it was before.
        UT_TimeUnits::GetInstance()->SetNumberingSystem(UT_TimeUnits::eFrames);
        PrefsStoreTest::TearDown();
    }
    // Runs a command; once a modal dialog is up, user acts on it.
    static bool RunWithModal(const std::function<void()>& command, const std::function<void(QDialog*)>& user)
    {
        // The command blocks inside the dialog's own event loop, so the user's part has to be
        // queued before the command starts and then runs from within that loop. The lambda uses
        // locals of this function by reference, so the command must run an event loop before it
        // returns.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            // The timer may fire before the dialog is up, so this keeps handling events for up to
            // five seconds. A timeout needs no check of its own: the cast below then gives null
            // and seen stays false.
            QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            seen = true;
            user(dialog);
            // A dialog that user left open would keep the command from ever returning. After a
            // click on OK or Cancel it is already hidden and this is skipped.
            if (dialog->isVisible())
                dialog->reject();
        });
        command();
        return seen;
    }
    QStringList InstallLog()
    {
        VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
        f.onionSkin = VZS_ComponentFactory::OnionSkin{[this] { m_calls << "onion skin"; }};
        // These stubs record nothing, so m_calls holds nothing but the two notifications the tests
        // compare.
        f.workingDocument = VZS_ComponentFactory::WorkingDocument{[] { return true; }, [](bool) { return true; }, [] {}};
        VZS_ComponentFactory::ProjectSettings settings;
        settings.notifyPreferences = [this] { m_calls << "notify preferences"; };
        f.projectSettings = settings;
        // This is a copy taken before the hooks are used; the tests read m_calls itself
        // afterwards.
        return m_calls;
    }

    QStringList m_calls;
    int m_unit = 1;
};

TEST_F(WindowSettingsCommands, AcceptedPreferencesReachTheViewsAndTheTimeUnits)
{
    InstallLog();
    const bool seen = RunWithModal([] { App()->OnShowPreferences(); }, [](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "PR_PreferencesDlg");
        EXPECT_EQ(dialog->parentWidget(), static_cast<QWidget*>(App()->MainWindow()));
        // The combo box index is one less than the stored unit: index 1 gives unit 2, which the
        // checks below also expect as feet and frames.
        dialog->findChild<QComboBox*>("m_timeMeasurementComboBox")->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(PR_Preferences::GetInstance()->m_timeMeasurementUnit, 2);
    EXPECT_EQ(UT_TimeUnits::GetInstance()->GetNumberingSystem(), UT_TimeUnits::eFeetAndFrames);
    // The comparison covers order and number: the preferences notification comes first, then the
    // onion skin, each once.
    EXPECT_EQ(m_calls, (QStringList{"notify preferences", "onion skin"}));
}

TEST_F(WindowSettingsCommands, CancelledPreferencesChangeNothing)
{
    InstallLog();
    const bool seen = RunWithModal([] { App()->OnShowPreferences(); }, [](QDialog* dialog) {
        // The same choice as in the accepted case, so the button pressed is the one difference
        // between the two tests.
        dialog->findChild<QComboBox*>("m_timeMeasurementComboBox")->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getCancelButton(),
                          Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(PR_Preferences::GetInstance()->m_timeMeasurementUnit, m_unit);
    // Cancel must not only keep the unit but also leave the views alone, so neither hook may have
    // run.
    EXPECT_TRUE(m_calls.isEmpty());
}

TEST_F(WindowSettingsCommands, TheAboutBoxRunsModallyButNotOverAnotherModalDialog)
{
    bool seen = RunWithModal([] { App()->OnAppAbout(); }, [](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "SU_AboutDlg");
        EXPECT_EQ(dialog->parentWidget(), nullptr);
        // With CustomizeWindowHint the window shows just the title bar parts asked for, which is
        // what makes the missing maximize hint count.
        EXPECT_TRUE(dialog->windowFlags() & Qt::CustomizeWindowHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus can be checked only after this wait.
        QTest::qWaitForWindowActive(dialog);
        EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton*>("_closeButton"));
        // Close closes it.
        QTest::mouseClick(dialog->findChild<QPushButton*>("_closeButton"), Qt::LeftButton);
        // This has to be checked inside the callback, since RunWithModal rejects a dialog that is
        // still visible and would hide a failure to close.
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(seen);

    // With another modal dialog up, neither the about box nor the
    // preferences open.
    QDialog other;
    other.setModal(true);
    QStringList opened;
    // Queued before exec(), because exec() blocks; everything in here runs inside the event loop
    // of the other dialog.
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &other; }, 5000);
        for (auto command : {&MainApplication::OnAppAbout, &MainApplication::OnShowPreferences}) {
            // The probe is queued ahead of the command. If the command did open a dialog, the
            // probe would run in that dialog's loop and note its name. If the command returns at
            // once, the probe runs during the short wait below and finds the other dialog still on
            // top.
            QTimer::singleShot(0, [&] {
                if (QApplication::activeModalWidget() != &other)
                    opened << QApplication::activeModalWidget()->objectName();
            });
            (App()->*command)();
            QTest::qWait(20);
        }
        // Ends the exec() below, which would otherwise never return.
        other.reject();
    });
    other.exec();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
}

TEST_F(WindowSettingsCommands, PreferencesEndTheEditMenuAndTheAboutBoxTheLastMenu)
{
    const auto& menus = App()->MenuMap();
    const auto help = menus.find(UT_String("&Help"));
    const auto edit = menus.find(UT_String("&Edit"));
    const auto file = menus.find(UT_String("&File"));
    // The iterators and menus are dereferenced further down, so a missing one has to end the test
    // here.
    ASSERT_TRUE(help != menus.end() && help->second.menu && file != menus.end() && file->second.menu);
    ASSERT_TRUE(edit != menus.end() && edit->second.menu);
    // A menu text may carry its shortcut after a tab, so only the part before it is kept:
    // "Quit\tCtrl+Q" becomes "Quit". Separators turn into "-", so a menu that ends in one fails
    // the checks on the last entry.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text().section(QChar('\t'), 0, 0));
        return out;
    };
    const QStringList inHelp = texts(help->second.menu);
    // last() must not be called on an empty list, hence the assertion before it.
    ASSERT_GE(inHelp.size(), 1);
    EXPECT_EQ(inHelp.last(), "About Vorl Zask Studio");
    EXPECT_FALSE(inHelp.contains("Preferences...")) << "once only";
    const QStringList inEdit = texts(edit->second.menu);
    ASSERT_GE(inEdit.size(), 1);
    EXPECT_EQ(inEdit.last(), "Preferences...");
    const QStringList inFile = texts(file->second.menu);
    EXPECT_TRUE(inFile.contains("Animation Settings...")) << inFile.join("|").toStdString();
    EXPECT_EQ(inFile.last(), "Quit");
}

} // namespace
