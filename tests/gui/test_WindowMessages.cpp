// Messages, prompts and progress windows on a real display, answered by
// clicking their buttons: the alert button rules, ask-to-save in both
// wordings, silenced messages read back from the stored preferences, the
// one-field prompts, and the progress windows' modality, minimising,
// cancellation and step display.
#include "ModalAnswerer.h"

#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers message boxes, prompts and progress windows and compares what they showed and returned.
// For boxes and prompts the answer is queued first, because the call that opens the window returns
// only once it is closed; the answer fills local variables that are checked afterwards. TearDown
// fails a test whose answers failed or were left over. Progress windows return control at once, so
// those tests step them directly and let events run in between. WindowProgress adds a main window,
// registered with GUT_MainWindow for as long as the test runs.
class WindowDialogsBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        ASSERT_TRUE(GUT_MessageHandler::CanShowWindows());
        // Silenced messages are kept in the user preferences, so the stores are moved into the
        // temporary folder before a message can be shown or stored.
        UserSettings::SetStoreFolders(tmp.file("prefs"), tmp.file("machine"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();
        EXPECT_EQ(answerer.Pending(), 0u);
        UserSettings::SetStoreFolders("", "");
    }

    TestTempDir tmp;
    ModalAnswerer answerer;
    GUT_MessageHandler handler;
};

// ---- Alerts ----

using WindowMessages = WindowDialogsBase;

// A copy of what a box showed, taken while it is open, since the test can look at the values only
// after the call has returned.
struct Seen {
    QStringList buttons;
    QString text, informative, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = false, onTop = false;
};

// Everything is read before the click, because the click closes the box. The Seen object is held
// by reference and must outlive the call. "Escape" stands for the key, other values for a button
// caption.
ModalAnswerer::Answer Record(Seen& seen, const QString& click)
{
    return [&seen, click](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        seen.buttons = ModalAnswerer::ButtonTexts(box);
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.modal = box->windowModality() == Qt::ApplicationModal;
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (click == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            ModalAnswerer::ClickButton(click)(box);
    };
}

TEST_F(WindowMessages, ButtonRulesAndResults)
{
    // One row per box: the arguments, the buttons and icon expected, how it is closed, and the
    // result. The first button gives 1, the second 0 and the third 2.
    struct Case {
        int type;
        const char* title;
        const char* text;
        const char* b1;
        const char* b2;
        const char* b3;
        // Listed in the order ButtonTexts returns them, not that of the arguments: Replace, Keep,
        // Both is expected as Both, Keep, Replace.
        QStringList buttons;
        QMessageBox::Icon icon;
        // Escape gives the result of the sole button in a one-button box, here 1, and that of the
        // second button in the Replace and Keep box, here 0.
        const char* click;
        int result;
    };
    const Case cases[] = {
        // Empty title and buttons: the text alone, one OK.
        {0, "", "Disk full", "", "", "", {"OK"}, QMessageBox::Critical, "OK", 1},
        {0, "", "Disk full", "", "", "", {"OK"}, QMessageBox::Critical, "Escape", 1},
        // Only the second button: ignored.
        {1, "", "Careful", "", "Later", "", {"OK"}, QMessageBox::Warning, "OK", 1},
        // A third without a second: ignored too.
        {2, "", "Note", "Go", "", "Other", {"Go"}, QMessageBox::Information, "Go", 1},
        // Type 3: a plain alert; the title is the main text.
        {3, "Title", "Details", "", "", "", {"OK"}, QMessageBox::NoIcon, "OK", 1},
        // Three buttons, each clicked.
        {2, "Replace it?", "An item has that name.", "Replace", "Keep", "Both", {"Both", "Keep", "Replace"},
         QMessageBox::Information, "Replace", 1},
        {2, "Replace it?", "An item has that name.", "Replace", "Keep", "Both", {"Both", "Keep", "Replace"},
         QMessageBox::Information, "Keep", 0},
        {2, "Replace it?", "An item has that name.", "Replace", "Keep", "Both", {"Both", "Keep", "Replace"},
         QMessageBox::Information, "Both", 2},
        {1, "Replace it?", "", "Replace", "Keep", "", {"Keep", "Replace"}, QMessageBox::Warning, "Escape", 0},
    };
    UT_MsgHandlerSetter install(&handler);
    for (const Case& c : cases) {
        Seen seen;
        answerer.Then(Record(seen, c.click));
        const int result = UT_MessageBox(UT_MessageHandler::MessageType(c.type), UT_String(c.title),
                                         UT_String(c.text), UT_String(c.b1), UT_String(c.b2), UT_String(c.b3));
        // Names the row in a failure message, as several rows share the same text and differ in
        // the click.
        const std::string row = std::string(c.text) + " / " + c.click;
        EXPECT_EQ(result, c.result) << row;
        EXPECT_EQ(seen.buttons, c.buttons) << row;
        EXPECT_EQ(seen.icon, c.icon) << row;
        EXPECT_TRUE(seen.modal && seen.onTop) << row;
        // With a title, the title is the main text and the text goes below it. Without one, the
        // text moves up and the lower part stays empty.
        if (*c.title) {
            EXPECT_EQ(seen.text, c.title) << row;
            EXPECT_EQ(seen.informative, c.text) << row;
        } else {
            EXPECT_EQ(seen.text, c.text) << row;
            EXPECT_EQ(seen.informative, "") << row;
        }
    }
    // One box for each row; a second box or a missing one would change the count.
    EXPECT_EQ(answerer.Answered(), int(std::size(cases)));
}

TEST_F(WindowMessages, AskToSaveInBothWordings)
{
    // The results are 1 for Save, 2 for Don't Save and 0 for Cancel, with Escape counting as
    // Cancel.
    struct Case {
        bool quitting;
        const char* click;
        int result;
        const char* wording;
    };
    const Case cases[] = {
        {true, "Don't Save", 2, "before quitting?"},
        {true, "Save", 1, "before quitting?"},
        {false, "Cancel", 0, "before closing?"},
        {false, "Don't Save", 2, "before closing?"},
        {false, "Escape", 0, "before closing?"},
    };
    UT_MsgHandlerSetter install(&handler);
    for (const Case& c : cases) {
        Seen seen;
        answerer.Then(Record(seen, c.click));
        EXPECT_EQ(UT_AskSaveChange(c.quitting, UT_String("Walk Cycle"), UT_String()), c.result) << c.click;
        // The document name is set in typographic quotation marks, so a plain quote in the text
        // would fail here.
        EXPECT_TRUE(seen.text.contains("\u201cWalk Cycle\u201d")) << seen.text.toStdString();
        EXPECT_TRUE(seen.text.endsWith(c.wording)) << seen.text.toStdString();
        EXPECT_EQ(seen.buttons, (QStringList{"Cancel", "Don't Save", "Save"}));
    }
    // A message of the caller replaces the explanation.
    Seen seen;
    answerer.Then(Record(seen, "Save"));
    // Calls the handler itself, not the global function. The explanation must be exactly the
    // caller's text, with nothing added.
    EXPECT_EQ(handler.AskSaveChange(false, UT_String("Walk"), UT_String("Libraries changed too.")), 1);
    EXPECT_EQ(seen.informative, "Libraries changed too.");
}

TEST_F(WindowMessages, SilencedMessageIsStoredAndNotShownAgain)
{
    UT_MsgHandlerSetter install(&handler);
    const UT_String tip("Hold Shift to constrain the angle.");
    // Clears earlier silencing so that the first box is sure to appear.
    ShowMeAllAnnoyingMessageAgain();

    // Unticked: answered 1, shown again next time.
    bool dontShow = true;
    answerer.Then(ModalAnswerer::ClickButton("OK"));
    EXPECT_EQ(handler.HandleAnnoyingMessage(UT_MessageHandler::kInformation, tip, dontShow), 1);
    // The variable went in as true, so false shows that the call wrote the state of the check box
    // back.
    EXPECT_FALSE(dontShow);

    // Ticked: still 1, and the flag comes back.
    QString boxText;
    answerer.Then([&](QWidget* dialog) {
        auto* box = qobject_cast<AnnoyingMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        boxText = box->text();
        ASSERT_EQ(box->CheckBox()->text(), "Don't show this again");
        // The box has to be ticked before OK is clicked, since OK closes it.
        ModalAnswerer::Click(box->CheckBox());
        ModalAnswerer::ClickButton("OK")(box);
    });
    EXPECT_EQ(handler.HandleAnnoyingMessage(UT_MessageHandler::kInformation, tip, dontShow), 1);
    EXPECT_TRUE(dontShow);
    EXPECT_EQ(boxText, tip.ToQString());

    // Through the gateway: ticked once, stored, then never shown.
    answerer.Then([](QWidget* dialog) {
        ModalAnswerer::Click(static_cast<AnnoyingMessageBox*>(dialog)->CheckBox());
        ModalAnswerer::ClickButton("OK")(dialog);
    });
    // This box still appears although the direct call before it came back ticked. The handler
    // merely reports the tick; storing it is the work of this function.
    UT_AnnoyingInfoMessage(tip);
    EXPECT_EQ(answerer.Answered(), 3);

    // The file is read directly to show that the choice reached the disk and is not just held in
    // memory.
    QFile store(QString::fromStdString(tmp.file("prefs") + "/" + UserSettings::StoreFileName()));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray stored = store.readAll();
    EXPECT_TRUE(stored.contains("AnnoyingMessage")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(tip.utf8().c_str())) << stored.toStdString();
    // The message text itself is the key in the "AnnoyingMessage" group. The default is 0, so 1
    // can only come from the stored value.
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("AnnoyingMessage"), tip, 0), 1);

    UT_AnnoyingInfoMessage(tip);
    // Gives a box that opens late the time to show up before the count is compared.
    QTest::qWait(150);
    EXPECT_EQ(answerer.Answered(), 3); // nothing appeared

    ShowMeAllAnnoyingMessageAgain();
    answerer.Then(ModalAnswerer::ClickButton("OK"));
    UT_AnnoyingInfoMessage(tip);
    EXPECT_EQ(answerer.Answered(), 4);
}

TEST_F(WindowMessages, SilenceableBoxSitsOnTheMainWindowUnlessThatIsDisabled)
{
    QWidget main;
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    GUT_MainWindow::Set(&main);
    for (bool enabled : {true, false}) {
        main.setEnabled(enabled);
        // Starts as the main window, so the null expected in the disabled case has to come from
        // the answer.
        QWidget* parentSeen = &main;
        bool boxEnabled = false;
        answerer.Then([&](QWidget* dialog) {
            parentSeen = dialog->parentWidget();
            boxEnabled = dialog->isEnabled();
            ModalAnswerer::ClickButton("OK")(dialog);
        });
        bool dontShow = false;
        EXPECT_EQ(handler.HandleAnnoyingMessage(UT_MessageHandler::kWarning, UT_String("Low memory"), dontShow), 1);
        EXPECT_EQ(parentSeen, enabled ? &main : nullptr);
        EXPECT_TRUE(boxEnabled);
    }
    // The main window is a local variable, so it is unregistered before it goes out of scope.
    GUT_MainWindow::Set(nullptr);
}

// ---- Prompts ----

using WindowPrompts = WindowDialogsBase;

// Keys are sent one by one so that a validator judges each of them, which setText would bypass.
// The old value is selected first and so replaced. The button is found by its object name, not its
// caption.
ModalAnswerer::Answer Type(const QString& text, const QString& button)
{
    return [text, button](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("value");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        ModalAnswerer::Click(dialog->findChild<QPushButton*>(button));
    };
}

TEST_F(WindowPrompts, NumberBelowTheMinimumStoresTheMinimum)
{
    // "0" can be typed although it is below the range, because QIntValidator treats it as an
    // unfinished entry and not as an invalid one.
    QIntValidator bounds(1, 100);
    struct Case {
        const char* typed;
        const char* button;
        bool accepted;
        int value;
    };
    // Typing 0 is accepted and stored as 1, the lower bound; 50 is stored as typed; 80 is
    // cancelled, so the starting value 7 remains.
    const Case cases[] = {{"0", "default", true, 1}, {"50", "default", true, 50}, {"80", "cancel", false, 7}};
    for (const Case& c : cases) {
        int value = 7;
        QString typedText;
        answerer.Then([&, c](QWidget* dialog) {
            Type(c.typed, c.button)(dialog);
        });
        EXPECT_EQ(GUT_ModalDialogs::AskForOneNumber(nullptr, UT_String("Frames"), UT_String("Number of frames:"),
                                                    value, &bounds),
                  c.accepted)
            << c.typed;
        EXPECT_EQ(value, c.value) << c.typed;
    }
}

TEST_F(WindowPrompts, StringPromptShowsItsTextAndKeepsTheValueOnCancel)
{
    // Permits letters, digits, underscore, space and hyphen. The line edit drops a key that would
    // break the pattern, so "Layout 2!" ends as "Layout 2".
    QRegularExpressionValidator names(QRegularExpression("[A-Za-z0-9_ -]+"));
    UT_String value("User Workspace");
    QString initial, title;
    answerer.Then([&](QWidget* dialog) {
        // Read before Type replaces the text. The answer made by Type is called on the spot here,
        // not queued.
        initial = dialog->findChild<QLineEdit*>("value")->text();
        title = dialog->windowTitle();
        Type("Layout 2!", "default")(dialog); // "!" is refused by the validator
    });
    EXPECT_TRUE(GUT_ModalDialogs::AskForOneString(nullptr, UT_String("Workspace Name"),
                                                  UT_String("Enter Workspace Name:"), value, &names));
    EXPECT_EQ(initial, "User Workspace");
    EXPECT_EQ(title, "Workspace Name");
    EXPECT_EQ(value.utf8(), "Layout 2");

    answerer.Then(Type("Other", "cancel"));
    EXPECT_FALSE(GUT_ModalDialogs::AskForOneString(nullptr, UT_String("Workspace Name"), UT_String("Name:"),
                                                   value, nullptr));
    // Still the value from the first prompt: the typed "Other" was discarded on cancel.
    EXPECT_EQ(value.utf8(), "Layout 2");
}

// ---- Progress windows ----

class WindowProgress : public WindowDialogsBase {
protected:
    void SetUp() override
    {
        WindowDialogsBase::SetUp();
        main = std::make_unique<QMainWindow>();
        main->setWindowTitle("Main");
        main->resize(500, 400);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        GUT_MainWindow::Set(main.get());
    }
    void TearDown() override
    {
        // Unregistered before it is destroyed, so GUT_MainWindow is not left with a window that is
        // gone. The base class checks the answers last.
        GUT_MainWindow::Set(nullptr);
        main.reset();
        WindowDialogsBase::TearDown();
    }
    std::unique_ptr<QMainWindow> main;
};

TEST_F(WindowProgress, ModalDialogStaysOpenAtItsMaximum)
{
    for (bool modal : {true, false}) {
        GUT_ProgressWnd progress(main.get(), "progress", modal);
        // From 0 to 10 in steps of 1, so the ten NextStep calls below arrive exactly at the
        // maximum.
        progress.SetRange(0, 10, 1);
        progress.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        EXPECT_EQ(progress.isModal(), modal);
        for (int i = 0; i < 10; ++i) {
            progress.NextStep();
            progress.PeekAndPump();
        }
        QTest::qWait(100);
        // At the maximum a modal window stays until Hide is called, while a modeless one
        // disappears by itself.
        EXPECT_EQ(progress.isVisible(), modal) << "modal " << modal;
        if (modal) {
            EXPECT_EQ(progress.GetPos(), 10u);
            progress.Hide();
            EXPECT_FALSE(progress.isVisible());
        }
    }
}

TEST_F(WindowProgress, MinimisingTakesTheMainWindowAlongAndRestoresItsState)
{
    // Maximised first, so that coming back in the normal size would show that the earlier state
    // was lost.
    main->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isMaximized(); }, 5000));

    // Without a parent (as Save As makes it) the window manager does not
    // tie the two windows together: the dialog itself takes the main window along.
    GUT_ProgressWnd progress(nullptr, "progress", true);
    progress.SetRange(0, 100, 1);
    progress.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));

    progress.showMinimized();
    // The window manager changes the state in its own time, so the test polls for it instead of
    // checking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isMinimized(); }, 5000));

    progress.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->isMinimized() && main->isMaximized(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    EXPECT_FALSE(progress.Cancelled());
}

TEST_F(WindowProgress, DisallowCancelMakesCloseHideAndEscapeNothing)
{
    {
        // Cancellable: Escape cancels.
        GUT_ProgressWnd progress(main.get(), "progress", true);
        progress.SetRange(0, 10, 1);
        progress.Show();
        // The window must be active before Escape is sent; the close test below needs it merely
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&progress));
        EXPECT_EQ(ModalAnswerer::Button(&progress, "Cancel") != nullptr, true);
        QTest::keyClick(&progress, Qt::Key_Escape);
        EXPECT_TRUE(progress.Cancelled());
    }
    {
        // Cancellable: the close box cancels.
        GUT_ProgressWnd progress(main.get(), "progress", true);
        progress.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        progress.close();
        EXPECT_TRUE(progress.Cancelled());
    }
    GUT_ProgressWnd progress(main.get(), "progress", true);
    progress.SetRange(0, 10, 1);
    // Called before Show, so the window comes up without its Cancel button.
    progress.DisallowCancel();
    progress.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&progress));
    EXPECT_EQ(ModalAnswerer::Button(&progress, "Cancel"), nullptr);

    QTest::keyClick(&progress, Qt::Key_Escape);
    // Leaves time for a delayed close, which an immediate check would miss.
    QTest::qWait(50);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(progress.Cancelled());

    progress.close();
    // Unlike Escape, an explicit close still hides the window, but it does not count as
    // cancelling.
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.Cancelled());
}

// Records what the headline showed each time it was painted.
class PaintedTexts : public QObject {
public:
    QStringList texts;
    // A filter runs before the label handles the event, so the text recorded is the one about to
    // be drawn.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* label = qobject_cast<QLabel*>(watched))
                texts << label->text();
        // Returning false passes the event on; otherwise the label would not paint.
        return false;
    }
};

TEST_F(WindowProgress, AdvancedWindowShowsHeadlineStepsAndCompletion)
{
    // Declared outside the inner block because it must outlive the window it watches and is read
    // after that window is gone.
    PaintedTexts painted;
    QElapsedTimer ending;
    {
        // The block ends the progress object's life at a known point, so that its closing phase
        // can be timed and inspected.
        GUT_AdvancedProgress progress;
        QPixmap picture(32, 32);
        picture.fill(Qt::darkGreen);
        progress.Show(picture, UT_String("Opening Project"), UT_String("Initializing the load process..."),
                      UT_String("Completed..."), false);
        GUT_AdvancedProgressWidget* window = progress.Window();
        EXPECT_TRUE(window->isVisible()); // at once
        EXPECT_TRUE(window->isModal());
        EXPECT_EQ(window->size(), QSize(410, 130));
        EXPECT_FALSE(window->cancelButton()->isVisible());
        EXPECT_EQ(window->windowTitle(), "Opening Project");
        EXPECT_EQ(window->mainText(), "Initializing the load process...");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->findChild<QLabel*>("mainLabel")->installEventFilter(&painted);

        // The static logger is given no window, yet the text arrives in this one: the progress
        // object is the logger's current implementation while it lives.
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, UT_String("Loading scenes"));
        EXPECT_EQ(window->mainText(), "Loading scenes");
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, UT_String("Scene 1"));
        EXPECT_EQ(window->stepText(), "Scene 1");
        UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, UT_String("Loading drawings"));
        EXPECT_EQ(window->stepText(), ""); // a headline clears the detail
        // Escape and the close request leave the window up.
        QTest::keyClick(window, Qt::Key_Escape);
        window->close();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(UT_ProgressLogger::Canceled());
        QTest::qWait(50);
        // Started as the last statement of the block, so the time measured is that of the
        // destructors.
        ending.start();
    }
    const qint64 took = ending.elapsed();
    // The destructor keeps the completion text up for at least half a second.
    EXPECT_GE(took, 500);
    ASSERT_FALSE(painted.texts.isEmpty());
    // Setting the text would not be enough; the label must have been painted with it before the
    // window went.
    EXPECT_EQ(painted.texts.last(), "Completed...");
    EXPECT_EQ(UT_ProgressLogger::GetImpl(), nullptr);
}

// Counts the callbacks for a cancelled progress. The inherited constructor takes the progress
// object to observe.
class CountCancels : public UT_CancelObserver {
public:
    using UT_CancelObserver::UT_CancelObserver;
    void CancelCallBack() override { ++calls; }
    int calls = 0;
};

TEST_F(WindowProgress, CancelShowsTheCancelTextsThenIgnoresLaterSteps)
{
    GUT_AdvancedProgress progress;
    // Created after the progress object and therefore destroyed before it.
    CountCancels observer(&progress);
    progress.Init(QPixmap(), UT_String("Import"), UT_String("Importing files"), UT_String(), true);
    progress.SetCancelMessage(UT_String("Cancelling the import"), UT_String("Finishing the current file"));
    EXPECT_FALSE(progress.Window()->isVisible());
    // Init leaves the window hidden, and the first logged step brings it up.
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, UT_String("file 1"));
    GUT_AdvancedProgressWidget* window = progress.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(UT_ProgressLogger::Canceled());

    ModalAnswerer::Click(window->cancelButton());
    EXPECT_TRUE(UT_ProgressLogger::Canceled());
    EXPECT_TRUE(progress.IsCancelled());
    // One click on Cancel gives exactly one callback.
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(window->mainText(), "Cancelling the import");
    EXPECT_EQ(window->stepText(), "Finishing the current file");

    // Work may go on logging for a while after the click. These steps must not overwrite the texts
    // that tell the user about the cancelling.
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, UT_String("Importing file 2"));
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, UT_String("file 2"));
    EXPECT_EQ(window->mainText(), "Cancelling the import");
    EXPECT_EQ(window->stepText(), "Finishing the current file");
}

} // namespace
