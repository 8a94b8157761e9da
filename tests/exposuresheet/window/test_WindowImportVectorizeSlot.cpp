// The window's import-and-vectorise action: enabled on one cell of a vector
// element; the dialog opens on the window with its file chooser, and the
// files, threshold, filter and type accepted there reach the import
// provider's vectoriser, which converts them with a progress window.
#include "../DialogTestSupport.h"
#include "../RecordingVectorizer.h"
#include "SheetWindowFixture.h"

#include "exposuresheet/dialogs/DS_ImportVectorizeDlg.h"
#include "gui/dialogs/GUT_FileDialog.h"

#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Each test queues its answers before starting the action, because the modal dialogs block the
// call until something inside them reacts. Answer arms two watchers, one for the file chooser and
// one for the dialog under it, and a shared flag keeps them in sequence. The action then runs by
// slot name, and the outcome is read from the log of the recording provider, so no real
// vectorising is needed.
class WindowImportVectorizeSlot : public SheetWindowTest {
protected:
    void SetUp() override
    {
        // The dialog's last-used values are static and outlive a test. Resetting them keeps the
        // tests independent of their order, and 70 differs from the 50 entered below, so an unread
        // spin box would show.
        SheetWindowTest::SetUp();
        DS_ImportVectorizeDlg::s_lastThreshold = 70;
        DS_ImportVectorizeDlg::s_lastVectorizeType = 0;
        DS_ImportVectorizeDlg::s_lastFilter = 0;
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"scan1.png", "scan2.png", "scan3.png"})
            Magick({"-size", "24x16", "xc:white", "-fill", "black", "-draw", "line 1,1 20,12",
                    dir.filePath(QString::fromLatin1(name))});
    }
    bool Enabled()
    {
        GUT_CmdUI record;
        window->OnUpdateImportAndVectorize(&record);
        return record.IsEnabled();
    }
    // Answers the file chooser with names, then the vectorise dialog with act.
    void Answer(const QStringList& names, const std::function<void(QDialog*)>& act)
    {
        // The flag must be cleared before the chooser's watcher gets its address, or a second use
        // would start with the old answer.
        answered = false;
        AnswerFileDialog(dir.path(), names, &answered);
        WhenModal<QDialog>(act, [this](QDialog* d) {
            // The vectorise dialog is already modal while its chooser is open on top. Waiting for
            // the answer, for the chooser to end and for two named children keeps act from running
            // too early or on another dialog.
            return answered && !GUT_FileDialog::g_inFileDialog && d->findChild<QWidget*>("m_filtersGroup") && d->findChild<QWidget*>("_previewGV");
        });
    }

    RecordingImportProvider provider;
    QTemporaryDir dir;
    bool answered = false;
};

} // namespace

TEST_F(WindowImportVectorizeSlot, EnabledOnOneCellOfAVectorElement)
{
    MakeWindow();
    SelectCells(a, 2, 2);
    EXPECT_TRUE(Enabled());
    SelectCells(a, 2, 4);
    // Frames 2 to 4 are three cells of the same element that was enabled with one, so only the
    // size of the selection differs.
    EXPECT_FALSE(Enabled());
    SelectCells(b, 0, 0);
    EXPECT_TRUE(Enabled());
}

TEST_F(WindowImportVectorizeSlot, AcceptedFilesReachTheVectoriser)
{
    MakeWindow()->show();
    SelectCells(a, 1, 1);
    Answer({"scan1.png", "scan2.png", "scan3.png"}, [](QDialog* d) {
        auto* spin = d->findChild<QSpinBox*>("m_thresholdEdit");
        ASSERT_NE(spin, nullptr);
        spin->setValue(50);
        auto* highpass = d->findChild<QRadioButton*>("m_highpassButton");
        // The click lands near the left edge, on the button's indicator, since a radio button
        // ignores clicks beyond its indicator and label.
        QTest::mouseClick(highpass, Qt::LeftButton, {}, QPoint(8, highpass->height() / 2));
        auto* pair = d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
        ASSERT_NE(pair, nullptr);
        ASSERT_TRUE(pair->getOKButton()->isEnabled());
        QTest::mouseClick(pair->getOKButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnImportAndVectorize"));
    ASSERT_EQ(provider.log.imports.size(), 1u);
    const VectorizeLog::FileImport& import = provider.log.imports[0];
    EXPECT_EQ(import.files, (std::vector<std::string>{"scan1.png", "scan2.png", "scan3.png"}));
    // The spin box holds a percentage and the vectoriser gets a byte level: 50 * 255 / 100 is
    // 127.5, cut to 127.
    EXPECT_EQ(import.threshold, 127);
    EXPECT_EQ(import.filter, 32u);
    EXPECT_EQ(import.type, 0);
    EXPECT_EQ(import.project, project.get());
    ASSERT_EQ(provider.log.runs.size(), 1u);
    EXPECT_EQ(provider.log.runs[0].bitmaps, 3u);
    EXPECT_FALSE(provider.log.runs[0].flag);
    EXPECT_TRUE(provider.log.runs[0].progress);
    // Equal counts show that the window deleted each vectoriser it had made.
    EXPECT_EQ(provider.log.made, provider.log.deleted);
    EXPECT_TRUE(provider.log.previews.empty());
}

TEST_F(WindowImportVectorizeSlot, CancelledDialogConvertsNothing)
{
    MakeWindow()->show();
    SelectCells(a, 1, 1);
    Answer({"scan2.png"}, [](QDialog* d) {
        QTest::mouseClick(d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getCancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnImportAndVectorize"));
    EXPECT_TRUE(provider.log.imports.empty());
    EXPECT_TRUE(provider.log.runs.empty());
    // The 70 from SetUp must survive, as cancelling may not store values for the next opening.
    EXPECT_EQ(int(DS_ImportVectorizeDlg::s_lastThreshold), 70);
}
