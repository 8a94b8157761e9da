// The snapshot in real windows (Xvfb, openbox): the dialog's remembered
// path and its warning, the one frame it names, the picture written on
// first use against the frame renderer's picture of that frame (ImageMagick),
// JPEG chosen in the picture settings window, and failures that end in
// false without an exception.
#include "MovieTestSupport.h"
#include "gui/ModalAnswerer.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/sound/QT_Exception.h"
#include "export/EX_SnapshotExporter.h"
#include "export/dialogs/EX_ExportSnapshotDlg.h"
#include "export/dialogs/EX_MovieSettingsDialog.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "render/VL_View.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using extest::Messages;
using mvtest::RunTool;

// The preference group in which the dialog keeps UserPath. SetUp deletes this same group, so a
// path stored by one test is not seen by the next.
const UT_String kSnapshot("ExportSnapshot");

class WindowSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no window is opened on
        // another platform plugin, where focus and exposure behave differently.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest export_window)";
        // Stored values outlive a single test. Without this the "nothing stored" and first-use
        // expectations would depend on which tests ran before.
        for (const char* group : {"ExportSnapshot", "ExportQuickTime", "UserFilePath"})
            PR_Preferences::DeleteUserPref(UT_String(group));
        EX_MovieSettingsDialog::Install();
        // The cursor is a global object that the next lines point at this test's own scene, so its
        // old value is copied first. TearDown puts it back while the project still exists;
        // otherwise the global would go on referring to a destroyed scene.
        m_savedCursor = AS_GlobalCellIteratorObservable;
        CDopeSheetObj* scene = squares.project.GetCurrentDopeSheet();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    }
    void TearDown() override
    {
        AS_GlobalCellIteratorObservable = m_savedCursor;
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();
    }
    std::unique_ptr<EX_ExportSnapshotDlg> Open()
    {
        auto d = std::make_unique<EX_ExportSnapshotDlg>(&exporter, &squares.project, nullptr);
        // A marker that neither button path leaves behind: OK gives 1 and cancelling gives 0. A
        // result that is still 3 shows the dialog was not closed.
        d->SetResult(3);
        d->Show();
        // EXPECT rather than ASSERT, because the gtest ASSERT macros return void and cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d->GetDialog()));
        return d;
    }
    static void ClickOK(EX_ExportSnapshotDlg& d)
    {
        ModalAnswerer::Click(d.GetDialog()->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton());
    }
    // The frame renderer's own picture of a scene frame through the camera.
    QImage Render(int frame)
    {
        SR_BitMapCanvasQImage canvas;
        EXPECT_TRUE(canvas.Create(mvtest::kWidth, mvtest::kHeight, 32));
        SR_BitMapRenderer renderer(true, true, true, true, true, true, true);
        VL_CameraView view(VL_CameraView::NoFixedViewPoint, 1.0f);
        VS_FrameRenderer frames;
        frames.Setup(true, mvtest::kWidth, mvtest::kHeight, &canvas, &view, &renderer, 32);
        frames.SetRenderScene(squares.project.GetCurrentDopeSheet());
        frames.Render(frame);
        frames.SetRenderScene(nullptr);
        // The canvas is local and ends with this function, so a deep copy of its pixels is
        // returned.
        return canvas.GetImage()->copy();
    }
    // Prepares and writes the snapshot the dialog names.
    bool Export(EX_ExportSnapshotDlg& d)
    {
        // File, frame range and settings are all taken from the dialog, so a test that calls this
        // covers what the dialog hands over as well as what the exporter does with it. False can
        // come from either the preparation or the export itself.
        PL_FileSpec file;
        d.GetFileSpec(file);
        AS_SceneExportIterator range;
        d.GetIterator(range);
        if (!exporter.PrepareExport(EX_SnapshotExporter::kGraphicsExporter, file, range, nullptr,
                                    d.GetExporterSettings(), nullptr, 0))
            return false;
        extest::Progress progress;
        return exporter.DoExport(&progress, nullptr, 0);
    }

    // Declared first and therefore destroyed last: the folder outlives the project and the
    // exporter that may still refer to files in it.
    TestTempDir tmp;
    mvtest::GrowingSquares squares;
    EX_SnapshotExporter exporter;
    ModalAnswerer answerer;
    AS_CellIterator m_savedCursor;
};

TEST_F(WindowSnapshot, ThePathIsRememberedAndABadFolderWarns)
{
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    auto d = Open();
    PL_FileSpec file;
    d->GetFileSpec(file);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // With no stored path the dialog falls back to the name "output" in the user's movies folder,
    // with no extension yet.
    EXPECT_EQ(file.GetFilePath().ToQString(), QDir(movies).filePath("output")) << "nothing stored";
    auto* name = d->GetDialog()->findChild<QLineEdit*>("filename");
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isReadOnly()) << "a path may be typed";
    EXPECT_EQ(name->text(), file.GetDisplayFilePath(true).ToQString());

    // The folder "missing" is never created, so the path is well formed but its parent does not
    // exist.
    PR_Preferences::StoreUserPref(kSnapshot, UT_String("UserPath"),
                                  UT_String(QString::fromStdString(tmp.file("missing/shot.png"))));
    // The new dialog is built and shown before the assignment destroys the old one, and it reads
    // the preference stored just above.
    d = Open();
    ClickOK(*d);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Invalid File Name parameter.\nThe folder \"" +
                                                       tmp.file("missing") + "\" does not exist."});
    // The marker from Open() is untouched and the window is still visible: a refused path leaves
    // the dialog open for another try.
    EXPECT_EQ(d->Result(), 3);
    EXPECT_TRUE(d->GetDialog()->isVisible());

    // The file dialog's answer is shown and stored on acceptance.
    answerer.Then([&](QWidget* window) {
        auto* edit = window->findChild<QLineEdit*>("fileNameEdit");
        edit->setText(QString::fromStdString(tmp.file("shot")));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The earlier pointer belonged to the first dialog, which has been replaced, so the field is
    // looked up again.
    name = d->GetDialog()->findChild<QLineEdit*>("filename");
    ModalAnswerer::Click(d->GetDialog()->findChild<QPushButton*>("browse"));
    // The answer was queued before the click, because the click opens a modal window. Zero pending
    // answers proves that window appeared and was answered.
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_EQ(name->text().toStdString(), tmp.file("shot.png")) << "the picture format's extension";
    ClickOK(*d);
    EXPECT_EQ(d->Result(), 1);
    EXPECT_EQ(PR_Preferences::LoadUserPref(kSnapshot, UT_String("UserPath"), UT_String()).utf8(), tmp.file("shot.png"));
    // Still the single warning about the missing folder: accepting a good path adds no message.
    EXPECT_EQ(messages.shown.size(), 1u);
    d = Open();
    d->GetFileSpec(file);
    EXPECT_EQ(file.GetFilePath().utf8(), tmp.file("shot.png"));

    QTest::keyClick(d->GetDialog(), Qt::Key_Escape);
    EXPECT_EQ(d->Result(), 0) << "closing the window cancels";

    // A typed path is the file; a bare name gets the picture format's
    // extension.
    QDir().mkpath(QString::fromStdString(tmp.file("typed")));
    d = Open();
    name = d->GetDialog()->findChild<QLineEdit*>("filename");
    d->GetDialog()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d->GetDialog()));
    // Focus is granted by the window system some time after it is asked for, so the test waits up
    // to five seconds before it types.
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([name] { return name->hasFocus(); }, 5000));
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(tmp.file("typed/frame")));
    // Tab moves the focus away, and losing focus is what makes a QLineEdit report its edit as
    // finished.
    QTest::keyClick(name, Qt::Key_Tab);
    d->GetFileSpec(file);
    EXPECT_EQ(file.GetFilePath().utf8(), tmp.file("typed/frame.png"));
    ClickOK(*d);
    EXPECT_EQ(d->Result(), 1);
    EXPECT_EQ(PR_Preferences::LoadUserPref(kSnapshot, UT_String("UserPath"), UT_String()).utf8(),
              tmp.file("typed/frame.png"));
}

TEST_F(WindowSnapshot, FirstUseWritesThePngOfTheCurrentFrame)
{
    const int current = 12; // the second square: one frame less shows the first
    // Set before the dialog opens, so that the frame it names is 12; the picture is compared with
    // a rendering of that frame further down.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(current);
    PR_Preferences::StoreUserPref(kSnapshot, UT_String("UserPath"), UT_String(QString::fromStdString(tmp.file("shot.png"))));
    auto d = Open();
    AS_SceneExportIterator range;
    d->GetIterator(range);
    EXPECT_EQ(range.GetTotalNbOfFrames(), 1);
    EXPECT_TRUE(range.InScenePlanning());
    EXPECT_FALSE(range.ExportFullAnimation());
    ClickOK(*d);
    ASSERT_TRUE(Export(*d));
    EXPECT_EQ(exporter.Depth(), 32) << "PNG with no depth set takes alpha";
    // SetUp deleted this group, so a non-empty value must have been stored during this test.
    EXPECT_FALSE(PR_Preferences::LoadUserBinaryPref(UT_String("ExportQuickTime"), UT_String("xerg")).empty());

    const QString shot = QString::fromStdString(tmp.file("shot.png"));
    const mvtest::ToolRun id = RunTool("identify", {"-format", "%m %w %h %A", shot});
    const QString info = QString::fromUtf8(id.out).toLower();
    EXPECT_TRUE(info.startsWith("png 160 120 ")) << info.toStdString();
    EXPECT_TRUE(info.endsWith("true") || info.endsWith("blend")) << info.toStdString() << " (alpha kept)";
    // Hidden files and folders are listed too, so a leftover temporary file of either kind would
    // show. The check has to come before reference.png is saved into the same folder.
    EXPECT_EQ(QDir(QString::fromStdString(tmp.file(""))).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs |
                                                                    QDir::NoDotAndDotDot),
              QStringList{"shot.png"})
        << "no scratch left";

    const QImage reference = Render(current);
    const QImage before = Render(current - 1);
    // If two neighbouring frames looked the same, a snapshot of the wrong one would pass the
    // comparison below.
    ASSERT_NE(reference, before) << "the fixture tells the frames apart";
    const QString ref = QString::fromStdString(tmp.file("reference.png"));
    ASSERT_TRUE(reference.save(ref));
    // AE counts the pixels that differ, and compare prints the count to stderr, hence compare.err.
    // The fuzz of 0.4% of 255 is 1.02, so a channel that is off by 1 passes and one that is off by
    // 2 is counted. The null: output discards the difference picture.
    const mvtest::ToolRun compare =
        RunTool("compare", {"-metric", "AE", "-fuzz", "0.4%", shot, ref, "null:"});
    EXPECT_EQ(compare.err.trimmed(), "0") << "pixels beyond 1 of 255 differ";
}

TEST_F(WindowSnapshot, JpegChosenInTheSettingsWindowGivesA24BitFile)
{
    PR_Preferences::StoreUserPref(kSnapshot, UT_String("UserPath"), UT_String(QString::fromStdString(tmp.file("shot.jpg"))));
    auto d = Open();
    bool hidden = false;
    // Queued before the click that opens the window. The lambda holds references to hidden and d,
    // which both outlive the click.
    answerer.Then([&](QWidget* window) {
        hidden = !d->GetDialog()->isVisible();
        auto* codec = window->findChild<QComboBox*>("m_cbCodec");
        const int jpeg = codec->findData(EX_FourCC("jpeg"));
        codec->setFocus();
        // Each key press moves one row, up or down depending on which side of the JPEG row the
        // selection stands, so the order of the codec list does not matter.
        while (codec->currentIndex() != jpeg)
            QTest::keyClick(codec, codec->currentIndex() < jpeg ? Qt::Key_Down : Qt::Key_Up);
        ModalAnswerer::Click(ModalAnswerer::Button(window, "OK"));
    });
    ModalAnswerer::Click(d->GetDialog()->findChild<QPushButton*>("customize"));
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_TRUE(hidden) << "the dialog steps aside for the settings window";
    EXPECT_TRUE(d->GetDialog()->isVisible());
    ClickOK(*d);
    ASSERT_TRUE(Export(*d));
    // JPEG has no alpha channel, so the depth is 24 here, against 32 for the PNG in the test
    // above.
    EXPECT_EQ(exporter.Depth(), 24);
    const mvtest::ToolRun id =
        RunTool("identify", {"-format", "%m %w %h %[channels] %z", QString::fromStdString(tmp.file("shot.jpg"))});
    EXPECT_EQ(id.out.trimmed().toStdString(), "JPEG 160 120 srgb 8") << "three 8-bit channels";
}

// A source maker that fails as the picture component would.
class FailingSources : public EX_MovieSourceFactory {
public:
    std::unique_ptr<MMX_TrackSource> CreateVideoSource(int, int, int, const AS_SceneExportIterator&, VL_View*) override
    {
        // QT_Exception stands for a failure the exporter knows about. The int thrown otherwise
        // matches no exception class, so only a catch-all handler can stop it.
        if (standard)
            throw QT_Exception(-108);
        throw 42;
    }
    bool standard = true;
};

TEST_F(WindowSnapshot, AFailingExportEndsInFalseAndNothingEscapes)
{
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    PR_Preferences::StoreUserPref(kSnapshot, UT_String("UserPath"), UT_String(QString::fromStdString(tmp.file("shot.png"))));
    auto d = Open();
    ClickOK(*d);
    FailingSources failing;
    // The factory is a global pointer and the replacement is a local object, so the old value must
    // be put back before this test returns. The loop uses EXPECT for that reason: a failing ASSERT
    // would return early and leave the pointer dangling.
    EX_MovieSourceFactory* previous = EX_MovieSourceFactory::_instance;
    EX_MovieSourceFactory::_instance = &failing;
    for (bool standard : {true, false}) {
        failing.standard = standard;
        // Starts as true, so that an exception, which skips the assignment, also fails the check
        // for false.
        bool result = true;
        EXPECT_NO_THROW(result = Export(*d)) << standard;
        EXPECT_FALSE(result);
    }
    EX_MovieSourceFactory::_instance = previous;
    // ASSERT, because the next line indexes the list.
    ASSERT_EQ(messages.shown.size(), 1u) << "a standard failure is silent, another one warns once";
    EXPECT_EQ(messages.shown[0], "The snapshot could not be written: an unexpected error stopped the export.");

    // A folder that goes away before the export.
    QDir().mkpath(QString::fromStdString(tmp.file("gone")));
    PL_FileSpec gone(UT_String(QString::fromStdString(tmp.file("gone/shot.png"))));
    AS_SceneExportIterator range;
    d->GetIterator(range);
    // Preparation must succeed while the folder still exists; the failure wanted here is the one
    // that first shows when the file is written.
    ASSERT_TRUE(exporter.PrepareExport(EX_SnapshotExporter::kGraphicsExporter, gone, range, nullptr,
                                       EX_ExporterBase::kStoredSettings, nullptr, 0));
    // rmdir removes only an empty folder, so this step also relies on the preparation having left
    // nothing in it.
    QDir().rmdir(QString::fromStdString(tmp.file("gone")));
    bool written = true;
    EXPECT_NO_THROW(written = exporter.DoExport(nullptr, nullptr, 0));
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(tmp.file("gone/shot.png"))));
}

} // namespace
