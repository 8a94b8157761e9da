// The New Project dialog around the new-project form: Create follows the
// form's validity, Return presses it and stores the values as the preset
// settings, Cancel stores nothing; forms that cannot be loaded.
#include "app/startup/NewProjectTestSupport.h"

#include "app/document/VZS_NewProjectDlg.h"
#include "app/startup/SU_NewProjectWidget.h"
#include "app/startup/SU_PageFormatDlg.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include "support/TypeInto.h"

#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <stdexcept>

namespace {

// Builds VZS_NewProjectDlg over form and preset files that each test prepares, then compares three
// things: the values the dialog answers, the last-used preset in the preferences, and the errors
// reported. Plain tests construct the dialog or call Ask without showing it. Window tests queue
// the user's actions first and then enter the modal loop, so the actions run while Execute or Ask
// is still blocking. Files must be changed before the dialog is made, since its constructor loads
// them.
const char* const kPresets = R"(<preset-def>
  <preset><id>a</id><text>A</text><frameRate>24</frameRate><width>1280</width><height>720</height><description>Aye</description></preset>
  <preset><id>b</id><text>B</text><frameRate>10</frameRate><width>320</width><height>240</height><description>Bee</description></preset>
</preset-def>)";

// Console lines of the toolkit's message handler while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        s_lines.clear();
        // The lambda captures nothing because qInstallMessageHandler takes a plain function
        // pointer. Messages are kept here and not passed on to the previous handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            s_lines << text;
        });
    }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }
    QString Text() const { return s_lines.join('\n'); }

private:
    // Static so that the captureless handler can reach it. All captures therefore share one list,
    // and constructing a new one empties it, so only one should live at a time.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

struct Params {
    QString name;
    int rate = 0, width = 0, height = 0;
};

// Works after the dialog has ended too, as long as the object lives; the tests use it to read the
// values left in the form after Execute returned.
Params Read(const VZS_NewProjectDlgInterface& dlg)
{
    UT_String name;
    Params p;
    dlg.GetNewProjectParams(name, p.rate, p.width, p.height);
    p.name = name.ToQString();
    return p;
}

// A copy of the five last-used preset settings at one moment. Taken before and after a dialog, two
// copies show whether anything was stored; the defaulted comparison covers every field.
struct LastUsed {
    QString id, description;
    int rate = 0, width = 0, height = 0;
    static LastUsed Now()
    {
        const PR_Preferences* p = PR_Preferences::GetInstance();
        return {p->m_lastUsedPresetName.ToQString(), p->m_lastUsedPresetDesc.ToQString(),
                p->m_lastUsedPresetFrameRate, p->m_lastUsedPresetCamWidth, p->m_lastUsedPresetCamHeight};
    }
    bool operator==(const LastUsed&) const = default;
};

class NewProjectDlgTest : public NewProjectTest {};

TEST_F(NewProjectDlgTest, ADialogFormThatCannotBeLoadedIsReportedAndThrows)
{
    QFile::remove(Res("forms/VZS_NewProjectDlg.ui"));
    // The dialog is declared inside the macro because the constructor itself must throw; no
    // half-made dialog is left to use.
    EXPECT_THROW(VZS_NewProjectDlg dlg(nullptr), std::runtime_error);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_NE(recorder.records[0].text.utf8().find("forms/VZS_NewProjectDlg.ui"), std::string::npos);
}

TEST_F(NewProjectDlgTest, APresetsFileThatCannotBeReadIsReportedAndThrows)
{
    // Well-formed XML with the wrong root element, so it is the check of the root that fails and
    // not the parser.
    WritePresets("<presets/>");
    EXPECT_THROW(VZS_NewProjectDlg dlg(nullptr), std::runtime_error);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].text.utf8(),
              "error while parsing animation preset definition file, invalid root element");
}

TEST_F(NewProjectDlgTest, ThePageFormatFormServesTheDialogToo)
{
    UseWidgetForm("SU_PageFormatWidget.ui");
    VZS_NewProjectDlg dlg(nullptr);
    auto* page = qobject_cast<SU_PageFormatDlg*>(dlg.NewProjectWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(dlg.Buttons()->getOKButton()->isEnabled());
    // The form brings its own Create and Cancel; they are hidden because the dialog's button row
    // does their work.
    EXPECT_TRUE(page->findChild<QPushButton*>("Create")->isHidden());
    EXPECT_TRUE(page->findChild<QPushButton*>("Cancel")->isHidden());
    const Params p = Read(dlg);
    EXPECT_EQ(p.name, "Untitled");
    EXPECT_EQ((std::array<int, 3>{p.rate, p.width, p.height}), (std::array<int, 3>{1, 640, 823}));
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(NewProjectDlgTest, AskingWithoutShowingAnswersTheInitialValues)
{
    WritePresets(kPresets);
    const LastUsed before = LastUsed::Now();
    UT_String name;
    int rate = 0, width = 0, height = 0;
    // With show false, Ask answers true at once with the form's starting values. These are 15 and
    // 800 x 600, which match neither preset A (24, 1280 x 720) nor preset B (10, 320 x 240), and
    // nothing is stored as last used.
    ASSERT_TRUE(VZS_NewProjectDlg::Ask(nullptr, false, name, rate, width, height));
    EXPECT_EQ(name.ToQString(), "Untitled");
    EXPECT_EQ((std::array<int, 3>{rate, width, height}), (std::array<int, 3>{15, 800, 600}));
    EXPECT_EQ(LastUsed::Now(), before);
}

// The command stops, with the error reported once, when the dialog cannot be made.
TEST_F(NewProjectDlgTest, AskingStopsWhenTheDialogCannotBeMade)
{
    WritePresets(kPresets);
    QFile::remove(Res("forms/VZS_NewProjectDlg.ui"));
    // Marker values: a failed Ask must leave the caller's variables as they were, so "kept" and 7
    // have to survive.
    UT_String name("kept");
    int rate = 7, width = 7, height = 7;
    ConsoleCapture console;
    EXPECT_FALSE(VZS_NewProjectDlg::Ask(nullptr, true, name, rate, width, height));
    // One record only: the constructor reports the missing form, and Ask adds no second message
    // when it gives up.
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(name.ToQString(), "kept");
    EXPECT_EQ(rate, 7);
}

// ---------------------------------------------------------------- in a real window

class WindowNewProjectDlg : public NewProjectDlgTest {
protected:
    // Runs the dialog; once it is the modal window the user acts in it.
    static int Run(VZS_NewProjectDlg& dlg, const std::function<void(QDialog*)>& user)
    {
        bool done = false;
        // Queued before Execute because Execute blocks until the dialog closes. The timer fires
        // inside the dialog's own event loop, and the wait covers the time until the dialog is the
        // active modal window. Capturing by reference works because Run's locals outlive that
        // loop.
        QTimer::singleShot(0, [&] {
            const bool modal =
                QTest::qWaitFor([&] { return QApplication::activeModalWidget() == dlg.GetDialog(); }, 5000);
            if (modal) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.GetDialog()));
                user(dlg.GetDialog());
            } else {
                ADD_FAILURE() << "the dialog did not become modal";
            }
            done = true;
            // Whatever the user left open closes as Cancel.
            if (dlg.GetDialog()->isVisible())
                dlg.GetDialog()->reject();
        });
        const int result = dlg.Execute();
        // Fails if the dialog ended before the user's part had finished, in which case the result
        // would say nothing about those actions.
        EXPECT_TRUE(done);
        return result;
    }
    // A missing field ends only this helper, not the calling test, which goes on with its next
    // step.
    static void Retype(QDialog* dialog, const char* field, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        VzRetype(edit, text);
    }
};

TEST_F(WindowNewProjectDlg, ReturnInTheNameWithValidValuesCreatesAndStoresThePreset)
{
    WritePresets(kPresets);
    VZS_NewProjectDlg dlg(nullptr);
    ASSERT_NE(qobject_cast<SU_NewProjectWidget*>(dlg.NewProjectWidget()), nullptr);
    EXPECT_EQ(dlg.GetDialog()->windowTitle(), "New Project");
    EXPECT_EQ(dlg.Buttons()->getOKButton()->text(), "Create");
    bool stillOpenBeforeReturn = false;
    const int result = Run(dlg, [&](QDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>("m_cmbPreset");
        combo->setFocus();
        // The list starts ahead of the presets, so the first Down selects A and the second B.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);  // preset B
        Retype(dialog, "m_projectName", "Walk cycle");
        // Shows that neither choosing a preset nor typing the name closes the dialog, which leaves
        // Return as the cause.
        stillOpenBeforeReturn = dialog->isVisible();
        QTest::keyClick(dialog->findChild<QLineEdit*>("m_projectName"), Qt::Key_Return);
    });
    EXPECT_TRUE(stillOpenBeforeReturn);
    EXPECT_EQ(result, 1);
    const Params p = Read(dlg);
    EXPECT_EQ(p.name, "Walk cycle");
    EXPECT_EQ((std::array<int, 3>{p.rate, p.width, p.height}), (std::array<int, 3>{10, 320, 240}));
    // Typing a name does not turn the preset into a custom one: the id stays "b" with B's
    // description and values.
    EXPECT_EQ(LastUsed::Now(), (LastUsed{"b", "Bee", 10, 320, 240}));
}

TEST_F(WindowNewProjectDlg, CancelAfterChangesReturnsZeroAndStoresNothing)
{
    WritePresets(kPresets);
    const LastUsed before = LastUsed::Now();
    // Both ways out, the Cancel button and Escape, must give 0 and leave the stored preset alone,
    // although the rate and the name were changed.
    for (const bool byEscape : {false, true}) {
        VZS_NewProjectDlg dlg(nullptr);
        const int result = Run(dlg, [&](QDialog* dialog) {
            Retype(dialog, "m_frameRate", "30");
            Retype(dialog, "m_projectName", "Changed");
            if (byEscape)
                QTest::keyClick(dialog->findChild<QLineEdit*>("m_projectName"), Qt::Key_Escape);
            else
                QTest::mouseClick(dlg.Buttons()->getCancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(result, 0) << byEscape;
        EXPECT_EQ(LastUsed::Now(), before) << byEscape;
    }
}

TEST_F(WindowNewProjectDlg, CreateIsDisabledWhileTheValuesAreInvalid)
{
    WritePresets(kPresets);
    VZS_NewProjectDlg dlg(nullptr);
    QPushButton* create = dlg.Buttons()->getOKButton();
    bool disabledAtZero = true, openAfterReturn = false, disabledWithoutName = true, enabledAgain = false;
    const int result = Run(dlg, [&](QDialog* dialog) {
        Retype(dialog, "m_frameRate", "0");
        disabledAtZero = !create->isEnabled();
        // Return must not get round the disabled button. The short wait gives a wrongly accepted
        // dialog time to close before its visibility is read.
        QTest::keyClick(dialog->findChild<QLineEdit*>("m_frameRate"), Qt::Key_Return);
        QTest::qWait(50);
        openAfterReturn = dialog->isVisible();
        // The rate is made valid again first, so the empty name alone is what disables Create in
        // the next check.
        Retype(dialog, "m_frameRate", "25");
        Retype(dialog, "m_projectName", "");
        disabledWithoutName = !create->isEnabled();
        QTest::keyClicks(dialog->findChild<QLineEdit*>("m_projectName"), "Ok");
        enabledAgain = create->isEnabled();
        QTest::mouseClick(create, Qt::LeftButton);
    });
    EXPECT_TRUE(disabledAtZero);
    EXPECT_TRUE(openAfterReturn);
    EXPECT_TRUE(disabledWithoutName);
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(result, 1);
    const Params p = Read(dlg);
    EXPECT_EQ(p.name, "Ok");
    EXPECT_EQ(p.rate, 25);
    // A rate typed by hand matches no chosen preset, so the values are stored under "custom";
    // width and height keep their starting 800 x 600.
    EXPECT_EQ(LastUsed::Now(), (LastUsed{"custom", "Custom", 25, 800, 600}));
}

// A widget form that is missing or builds no new-project form: a console
// line, no form, Create disabled, Cancel works.
TEST_F(WindowNewProjectDlg, AWidgetFormThatCannotBeLoadedLeavesCreateDisabled)
{
    WritePresets(kPresets);
    // The first pass deletes the widget form, the second puts a form of another kind in its place.
    // Both give the same console line, naming the usual form file.
    for (const char* form : {"", "PlainWidget.ui"}) {
        if (*form == '\0')
            QFile::remove(Res("forms/SU_NewProjectWidget.ui"));
        else
            UseWidgetForm(form);
        ConsoleCapture console;
        VZS_NewProjectDlg dlg(nullptr);
        // Unlike a missing dialog form, a missing widget form does not throw: the dialog exists,
        // and code using NewProjectWidget() must expect null.
        EXPECT_EQ(dlg.NewProjectWidget(), nullptr) << form;
        EXPECT_TRUE(console.Text().contains("forms/SU_NewProjectWidget.ui cannot be loaded")) << console.Text().toStdString();
        EXPECT_EQ(dlg.GetDialog()->findChild<QLineEdit*>("m_projectName"), nullptr) << form;
        bool createDisabled = false;
        const int result = Run(dlg, [&](QDialog*) {
            createDisabled = !dlg.Buttons()->getOKButton()->isEnabled();
            // Return comes first and must do nothing while Create is disabled; the Cancel click
            // then ends the dialog with 0.
            QTest::keyClick(dlg.GetDialog(), Qt::Key_Return);
            QTest::mouseClick(dlg.Buttons()->getCancelButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(createDisabled) << form;
        EXPECT_EQ(result, 0) << form;
        const Params p = Read(dlg);
        EXPECT_EQ(p.name, "");
        // With no form to ask, the dialog still answers: an empty name and fixed numbers that come
        // from neither the presets nor the form's usual start.
        EXPECT_EQ((std::array<int, 3>{p.rate, p.width, p.height}), (std::array<int, 3>{12, 500, 375}));
        // The failure goes to the console only; no message is reported to the user.
        EXPECT_TRUE(recorder.records.empty());
    }
}

// The command's question, answered in the dialog.
TEST_F(WindowNewProjectDlg, AskingRunsTheDialogAndAnswersOnCreateOnly)
{
    WritePresets(kPresets);
    // Create has to run first: it stores the custom preset that the check at the end of the Escape
    // pass still expects to find.
    for (const bool create : {true, false}) {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            // Ask makes its dialog internally, so there is no pointer to compare with, and any
            // modal QDialog is taken to be it.
            const bool modal = QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }, 5000);
            ASSERT_TRUE(modal);
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            Retype(dialog, "m_width", "1024");
            Retype(dialog, "m_projectName", "Intro");
            // Enter on the keypad must press Create just as Return does in the other tests.
            QTest::keyClick(dialog->findChild<QLineEdit*>("m_projectName"), create ? Qt::Key_Enter : Qt::Key_Escape);
            acted = true;
        });
        UT_String name;
        int rate = 0, width = 0, height = 0;
        EXPECT_EQ(VZS_NewProjectDlg::Ask(nullptr, true, name, rate, width, height), create);
        EXPECT_TRUE(acted);
        if (create) {
            EXPECT_EQ(name.ToQString(), "Intro");
            // Only the width was retyped, so the rate 15 and height 600 are the starting values.
            EXPECT_EQ((std::array<int, 3>{rate, width, height}), (std::array<int, 3>{15, 1024, 600}));
        }
        EXPECT_EQ(LastUsed::Now(), (LastUsed{"custom", "Custom", 15, 1024, 600}));
    }
}

} // namespace
