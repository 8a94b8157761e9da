// The timeline's Import command through the real (non-native) file dialog,
// answered with QTest (Escape to cancel, a click on Open): the folder is remembered under "LastImport",
// the import options are asked with the kinds the chosen files call for,
// vector art comes in first under the picture progress window, then the
// other files, as one "Insert Files" step; a cancelled dialog changes
// nothing; collected import errors are always shown, then cleared.

#include "exposuresheet/DialogTestSupport.h"
#include "timeline/drops/DropTestSupport.h"
#include "timeline/edits/EditFixture.h"

#include "gui/dialogs/GUT_FileDialog.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMessageBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class WindowFileImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        f.project->SettingsChanged(f.project->GetFrameRate(), 640, 480);
        folder = QString::fromStdString(dir.file("art"));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"sky.png", "hills.png", "a.png", "b.png"})
            ASSERT_TRUE(WritePng((folder + "/" + name).toStdString()));
        for (const char* name : {"a.mov", "b.mov", "v.svg", "bad.svg", "p.psd", "throw.png"}) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("bytes");
        }
        // Imports go to the start of the scene.
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
    }

    // Answers the next file dialog: the quoted names in its folder and a
    // click on Open; no names: the Escape key. openedIn: the folder the
    // dialog showed when it opened.
    void Answer(const QStringList& names)
    {
        WhenModal<QFileDialog>([this, names](QFileDialog* dialog) {
            openedIn = dialog->directory().absolutePath();
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            if (names.isEmpty()) {
                QTest::keyClick(edit, Qt::Key_Escape);
                return;
            }
            // In the folder, the names each quoted in the name field (the
            // completion of typed text would take them), then a click on Open.
            dialog->setDirectory(folder);
            QString typed;
            for (const QString& n : names)
                typed += QStringLiteral("\"%1\" ").arg(n);
            edit->setText(typed.trimmed());
            if (QCompleter* completer = edit->completer(); completer && completer->popup())
                completer->popup()->hide();
            auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(box, nullptr);
            QPushButton* open = box->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 5000));
            QTest::mouseClick(open, Qt::LeftButton);
        });
    }

    // The import run with a dialog answer; it must record nothing and leave no mark.
    void ImportNothing(const QStringList& names)
    {
        f.NoStep([&] {
            Answer(names);
            TL_WebVorlLayerList::FileImport();
        });
    }

    CacheFolder cache;
    TestTempDir dir;
    QString folder;
    QString openedIn;
    RecordingImporter importer;
    RecordingOptions options;
    EditFixture f;
};

} // namespace

// The import options dialog's kinds for the chosen files, in the dialog's
// order (grouped by name): images only 8; an image after a movie does not
// set 8, before it it does; vector art 2; plug-in formats 4 and 8. Each
// dialog is refused: nothing changes and no mark stays open.
TEST_F(WindowFileImport, TheOptionKindsOfTheChosenFilesAsATable)
{
    struct Case {
        const char* what;
        QStringList names;
        int kinds;
    };
    const Case cases[] = {
        {"images only", {"b.png", "a.png"}, UT_ImportOptionDlg::kImage},
        {"a movie, then an image", {"a.mov", "b.png"}, UT_ImportOptionDlg::kMovie},
        {"an image, then a movie", {"a.png", "b.mov"}, UT_ImportOptionDlg::kImage | UT_ImportOptionDlg::kMovie},
        {"vector art", {"v.svg"}, UT_ImportOptionDlg::kLayeredDrawing},
        {"a plug-in format", {"p.psd"}, UT_ImportOptionDlg::kLayeredBitmap | UT_ImportOptionDlg::kImage},
        {"vector art and an image", {"v.svg", "sky.png"}, UT_ImportOptionDlg::kLayeredDrawing | UT_ImportOptionDlg::kImage},
    };
    options.accept = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.kinds.clear();
        options.madeWith.clear();
        ImportNothing(c.names);
        EXPECT_EQ(options.kinds, std::vector<int>{c.kinds});
        EXPECT_EQ(options.madeWith, std::vector<int>{c.kinds});
        EXPECT_TRUE(importer.calls.empty());
    }
}

// A cancelled file dialog asks nothing more and changes nothing; the next
// dialog opens where the last accepted one chose its files ("LastImport").
TEST_F(WindowFileImport, ACancelledDialogChangesNothingAndTheFolderIsRemembered)
{
    ImportNothing({});
    EXPECT_TRUE(options.kinds.empty());
    EXPECT_TRUE(importer.calls.empty());

    options.accept = false;
    ImportNothing({"sky.png"});
    EXPECT_EQ(GUT_GetUserFilePath("LastImport", PL_FileSpec()).GetFilePath().ToQString(), folder);
    ImportNothing({});
    EXPECT_EQ(openedIn, folder);
}

// Vector art and two images: the vector art first, under the picture
// progress window with its steps logged, then the images in the dialog's
// order, all one "Insert Files" step, with the options the dialog gave.
TEST_F(WindowFileImport, VectorArtFirstThenTheImagesAsOneStep)
{
    options.keepVectorArt = true;
    const int size = f.Order()->GetSize();
    f.Step([&] {
        Answer({"sky.png", "v.svg", "hills.png"});
        TL_WebVorlLayerList::FileImport();
    }, "Insert Files", f.LevelIdCounter());
    EXPECT_EQ(importer.calls, (std::vector<std::string>{"vector-art v.svg keep logged new picture-window",
                                                         "image hills.png", "image sky.png"}));
    EXPECT_EQ(options.kinds, std::vector<int>{UT_ImportOptionDlg::kLayeredDrawing | UT_ImportOptionDlg::kImage});
    EXPECT_EQ(f.Order()->GetSize(), size + 3);
    EXPECT_FALSE(f.Undo().IsUndoMarkOpen());
    EXPECT_TRUE(importer.GetErrors().empty());
}

// Plug-in formats are kept in layers unless the dialog says otherwise, and
// scale with the images.
TEST_F(WindowFileImport, PlugInFilesTakeTheirOptions)
{
    options.keepPlugIn = false;
    options.scale = true;
    f.Step([&] {
        Answer({"p.psd"});
        TL_WebVorlLayerList::FileImport();
    }, "Insert Files", f.LevelIdCounter());
    EXPECT_EQ(importer.calls, (std::vector<std::string>{"plug-in p.psd flat new scaled"}));
}

// Errors the vector-art import collected are shown under the heading even
// when the images after it fail as damage does, and the list is emptied;
// only vector art that fails records nothing.
TEST_F(WindowFileImport, CollectedErrorsAreAlwaysShownThenCleared)
{
    MessageRecorder messages;
    UT_MsgHandlerSetter setter(&messages);
    // The element made for the damaged image goes again; only the id counter moved on.
    UndoRoundTrip trip(*f.project);
    const UndoRoundTrip::Bytes before = trip.Store();
    const int32_t lastId = f.scene->GetLastLevelId();
    const size_t steps = f.Undo().GetUndoCount();
    Answer({"bad.svg", "throw.png"});
    TL_WebVorlLayerList::FileImport();
    EXPECT_EQ(f.Undo().GetUndoCount(), steps);
    EXPECT_FALSE(f.Undo().IsUndoMarkOpen());
    f.scene->PurgeDeletedLevels();
    f.scene->SetLastLevelId(lastId);
    EXPECT_TRUE(trip.Store() == before);
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("damaged image throw.png"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1].rfind("Following errors occurred during insertion:", 0), 0u) << texts[1];
    EXPECT_NE(texts[1].find("Cannot import file bad.svg"), std::string::npos) << texts[1];
    EXPECT_TRUE(importer.GetErrors().empty());

    messages.messages.clear();
    f.NoStep([&] {
        Answer({"bad.svg"});
        TL_WebVorlLayerList::FileImport();
    });
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Cannot import file bad.svg"), std::string::npos);
    EXPECT_TRUE(importer.GetErrors().empty());
}
