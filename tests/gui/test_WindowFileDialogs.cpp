// The file dialogs driven like a user: names typed into the toolkit's own
// dialog and its buttons clicked. Ordering of several chosen files, the
// cleaned filter, invalid and existing names on saving, remembered folders
// per key and the in-dialog flag.
#include "ModalAnswerer.h"

#include "core/settings/PL_UserSettings.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the open and save dialogs from start to finish. A test first queues its answers in the
// order the dialogs will appear, then calls GUT_FileDialog, and the answers run while that call is
// still in progress. Choose and Cancel append what they see to flagWhileOpen, shownFolders and
// filters, which the test compares after the calls have returned. The preference stores are
// pointed into the test's own temporary folder, so a folder remembered by one test does not reach
// the next.
class WindowFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once; GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
        UserSettings::SetStoreFolders(tmp.file("prefs"), tmp.file("machine"));
        for (const char* folder : {"shots", "sound", "image", "save"})
            QDir().mkpath(Folder(folder));
    }
    void TearDown() override
    {
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();
        // An answer still queued means that a dialog the test counted on did not open.
        EXPECT_EQ(answerer.Pending(), 0u);
        EXPECT_FALSE(GUT_FileDialog::g_inFileDialog);
        UserSettings::SetStoreFolders("", "");
    }

    QString Folder(const char* name) const { return QString::fromStdString(tmp.file(name)); }
    PL_FileSpec Spec(const QString& path) const { return PL_FileSpec(UT_String(path)); }
    // The assertion leaves only this helper, so the calling test goes on with a failure recorded.
    // QFile's destructor closes the file.
    void Touch(const QString& path) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // Types the name into the dialog and presses its accept button; records
    // the flag, the folder shown and the filters.
    ModalAnswerer::Answer Choose(const QString& typed)
    {
        // The answer runs after Choose has returned, so the typed name is captured by value. The
        // records are reached through the fixture, which outlives the answer.
        return [this, typed](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            flagWhileOpen.push_back(GUT_FileDialog::g_inFileDialog);
            shownFolders << files->directory().absolutePath();
            filters << files->nameFilters().join(";;");
            // This is the object name inside Qt's own widget dialog, as is "buttonBox" below. A
            // native platform dialog would have no such children.
            auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(typed);
            auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(box, nullptr);
            QPushButton* accept = box->button(files->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                            : QDialogButtonBox::Open);
            ASSERT_NE(accept, nullptr);
            // Qt ignores a click on a disabled button, so the answer waits up to five seconds for
            // the dialog to accept the typed name.
            ASSERT_TRUE(QTest::qWaitFor([&] { return accept->isEnabled(); }, 5000));
            ModalAnswerer::Click(accept);
        };
    }
    // Records the flag and the folder but no filter, so filters has entries from Choose alone.
    ModalAnswerer::Answer Cancel()
    {
        return [this](QWidget* dialog) {
            flagWhileOpen.push_back(GUT_FileDialog::g_inFileDialog);
            shownFolders << qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
            ModalAnswerer::ClickButton("Cancel")(dialog);
        };
    }
    ModalAnswerer::Answer Message(QString& text, const QString& click)
    {
        // The text goes to the caller's string by reference, so that string must live until the
        // dialog call returns. Main and informative text are joined with "|" so that one
        // comparison covers both.
        return [&text, click](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            text = box->text() + "|" + box->informativeText();
            ModalAnswerer::ClickButton(click)(box);
        };
    }

    TestTempDir tmp;
    ModalAnswerer answerer;
    GUT_MessageHandler handler;
    std::vector<bool> flagWhileOpen;
    QStringList shownFolders, filters;
};

std::vector<std::string> Names(const std::vector<PL_FileSpec>& files)
{
    std::vector<std::string> names;
    for (const PL_FileSpec& f : files)
        names.push_back(f.GetName(true).utf8());
    return names;
}

// Digits count as numbers here: a2 comes before a10, although plain text order would put a10 first
// because "1" sorts before "2". The names are typed in a mixed order so that keeping the typed
// order would fail.
TEST_F(WindowFileDialog, SeveralFilesComeBackInSequenceOrder)
{
    const QStringList chosen = {"b2.png", "a10.png", "a2.png", "b1.png"};
    for (const QString& n : chosen)
        Touch(Folder("shots") + "/" + n);

    // Several names go into Qt's file name field as quoted strings separated by spaces.
    answerer.Then(Choose("\"b2.png\" \"a10.png\" \"a2.png\" \"b1.png\""));
    const auto files = GUT_FileDialog::GetOpenFileName(true, Spec(Folder("shots")),
                                                       UT_String("Images-PNG \u00e9tap\u00e9 (*.png)"), nullptr,
                                                       "ImageImport", UT_String("Import Images"));
    const std::vector<std::string> expected = {"a2.png", "a10.png", "b1.png", "b2.png"};
    EXPECT_EQ(Names(files), expected);
    // The filter passed in had a hyphen and accented letters; the hyphen became a space and each
    // accented e a plain one.
    EXPECT_EQ(filters, QStringList{"Images PNG etape (*.png)"});
    EXPECT_EQ(flagWhileOpen, std::vector<bool>{true});

    // GNU sort's version order agrees.
    QProcess sort;
    sort.start("sort", {"-V"});
    ASSERT_TRUE(sort.waitForStarted());
    sort.write(chosen.join('\n').toUtf8() + "\n");
    // Closing the channel gives sort its end of input. Without it, sort would wait for more lines
    // and not finish.
    sort.closeWriteChannel();
    ASSERT_TRUE(vztest::WaitForFinished(sort, 20000));
    // Trimming drops the final line break, which split would otherwise turn into an empty fifth
    // name.
    EXPECT_EQ(QString::fromUtf8(sort.readAllStandardOutput()).trimmed().split('\n'),
              QStringList({"a2.png", "a10.png", "b1.png", "b2.png"}));

    // A single choice: shot before shot3 is the group rule; one file alone stays one.
    Touch(Folder("shots") + "/shot.png");
    Touch(Folder("shots") + "/shot3.png");
    answerer.Then(Choose("\"shot3.png\" \"shot.png\""));
    EXPECT_EQ(Names(GUT_FileDialog::GetOpenFileName(true, Spec(Folder("shots")), UT_String("Images (*.png)"),
                                                    nullptr, "ImageImport", UT_String())),
              (std::vector<std::string>{"shot.png", "shot3.png"}));
    answerer.Then(Choose("shot3.png"));
    EXPECT_EQ(Names(GUT_FileDialog::GetOpenFileName(false, Spec(Folder("shots")), UT_String("Images (*.png)"),
                                                    nullptr, "ImageImport", UT_String())),
              (std::vector<std::string>{"shot3.png"}));
}

TEST_F(WindowFileDialog, RememberedFoldersPerKeyAndTheFlagAfterCancel)
{
    Touch(Folder("sound") + "/voice.wav");
    Touch(Folder("image") + "/frame1.png");
    const PL_FileSpec fallback = Spec(Folder("shots"));

    // Cancel: nothing chosen, nothing remembered, the flag cleared.
    answerer.Then(Cancel());
    EXPECT_TRUE(GUT_FileDialog::GetOpenFileName(false, fallback, UT_String("Sounds (*.wav)"), nullptr,
                                                "SoundImport", UT_String()).empty());
    EXPECT_FALSE(GUT_FileDialog::g_inFileDialog);
    EXPECT_EQ(GUT_GetUserFilePath("SoundImport", fallback), fallback);

    // A full path is typed because the file lies outside the folder the dialog opens in. That
    // folder is recorded before the typing, so this answer still adds "shots".
    answerer.Then(Choose(Folder("sound") + "/voice.wav"));
    ASSERT_EQ(GUT_FileDialog::GetOpenFileName(false, fallback, UT_String("Sounds (*.wav)"), nullptr,
                                              "SoundImport", UT_String()).size(), 1u);
    answerer.Then(Choose(Folder("image") + "/frame1.png"));
    ASSERT_EQ(GUT_FileDialog::GetOpenFileName(true, fallback, UT_String("Images (*.png)"), nullptr,
                                              "ImageImport", UT_String()).size(), 1u);

    // Each key starts in its own folder.
    answerer.Then(Cancel());
    GUT_FileDialog::GetOpenFileName(false, fallback, UT_String("Sounds (*.wav)"), nullptr, "SoundImport",
                                    UT_String());
    answerer.Then(Cancel());
    GUT_FileDialog::GetOpenFileName(true, fallback, UT_String("Images (*.png)"), nullptr, "ImageImport",
                                    UT_String());
    // In order: the cancelled sound dialog, the sound choice and the image choice all open in the
    // fallback folder. The third does so although SoundImport already has a folder, which shows
    // that the keys are separate. The last two open where their own key left off.
    EXPECT_EQ(shownFolders, QStringList({Folder("shots"), Folder("shots"), Folder("shots"), Folder("sound"),
                                         Folder("image")}));
    EXPECT_EQ(flagWhileOpen, std::vector<bool>(5, true));
}

TEST_F(WindowFileDialog, ParentIsDisabledWhileOpen)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Starts as true, so the check after the call fails if the answer did not run or the parent
    // stayed enabled.
    bool enabledWhileOpen = true;
    answerer.Then([&](QWidget* dialog) {
        enabledWhileOpen = parent.isEnabled();
        EXPECT_TRUE(dialog->isEnabled());
        ModalAnswerer::ClickButton("Cancel")(dialog);
    });
    GUT_FileDialog::GetOpenFileName(false, Spec(Folder("shots")), UT_String("All (*)"), &parent, "LastImport",
                                    UT_String());
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(parent.isEnabled());
}

TEST_F(WindowFileDialog, InvalidNameShowsTheMessageAndTheDialogAgain)
{
    UT_MsgHandlerSetter install(&handler);
    QString message;
    answerer.Then(Choose("scene:one"));
    answerer.Then(Message(message, "OK"));
    answerer.Then(Choose("scene one"));
    const PL_FileSpec file = GUT_FileDialog::GetSaveAsFileName(Spec(Folder("save")), UT_String("Untitled"),
                                                               UT_String("All Files (*.*)"), UT_String("vzp"),
                                                               nullptr, "OpenSaveDoc", UT_String("Save As"));
    // The extension is passed without a dot and added to the typed name: "scene one" gives "scene
    // one.vzp".
    EXPECT_EQ(file.GetFilePath().ToQString(), Folder("save") + "/scene one.vzp");
    EXPECT_EQ(message, "Save As|scene:one\n\rThe above filename is invalid.");
    // Two file dialogs and one message box were answered. The flag list below has just two entries
    // because Message does not record it.
    EXPECT_EQ(answerer.Answered(), 3);
    EXPECT_EQ(flagWhileOpen, (std::vector<bool>{true, true}));
    // The folder is remembered for the key.
    EXPECT_EQ(GUT_GetUserFilePath("OpenSaveDoc", PL_FileSpec()).GetFilePath().ToQString(), Folder("save"));
}

TEST_F(WindowFileDialog, ExistingFileAsksAndNoReopensTheDialog)
{
    UT_MsgHandlerSetter install(&handler);
    Touch(Folder("save") + "/walk.vzp");
    QString first, second;
    answerer.Then(Choose("walk.txt")); // the extension is replaced: walk.vzp exists
    answerer.Then(Message(first, "No"));
    answerer.Then(Choose("walk"));
    answerer.Then(Message(second, "Yes"));
    const PL_FileSpec file = GUT_FileDialog::GetSaveAsFileName(Spec(Folder("save")), UT_String("walk"),
                                                               UT_String("All Files (*.*)"), UT_String("vzp"),
                                                               nullptr, "OpenSaveDoc", UT_String("Save As"));
    EXPECT_EQ(file.GetFilePath().ToQString(), Folder("save") + "/walk.vzp");
    // The question names walk.vzp although walk.txt was typed, so the extension is replaced before
    // the check for an existing file.
    EXPECT_EQ(first, "Save As|walk.vzp already exists.  Do you want to replace it?");
    // Typing "walk" the second time leads to the same file and therefore to the same question.
    EXPECT_EQ(second, first);

    // An empty extension removes the typed one; Cancel gives nothing.
    answerer.Then(Choose("notes.txt"));
    EXPECT_EQ(GUT_FileDialog::GetSaveAsFileName(Spec(Folder("save")), UT_String(""), UT_String("All (*)"),
                                                UT_String(), nullptr, "OpenSaveDoc", UT_String("Save As"))
                  .GetName(true)
                  .utf8(),
              "notes");
    answerer.Then(Cancel());
    // A cancelled save is reported as an invalid file specification, where a cancelled open gives
    // an empty list.
    EXPECT_FALSE(GUT_FileDialog::GetSaveAsFileName(Spec(Folder("save")), UT_String("x"), UT_String("All (*)"),
                                                   UT_String("vzp"), nullptr, "OpenSaveDoc", UT_String())
                     .IsValid());
}

} // namespace
