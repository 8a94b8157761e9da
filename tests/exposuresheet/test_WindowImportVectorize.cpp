// The import-and-vectorise dialog in a real window: the threshold mapping,
// the filter flags, texture disabling the black-and-white settings, the last
// accepted settings, the files chosen in the real file dialog, and the
// preview made through the import provider's vectoriser and shown fitted.
#include "DialogTestSupport.h"
#include "RecordingVectorizer.h"

#include "bitmap/BM_System.h"
#include "exposuresheet/dialogs/DS_ImportVectorizeDlg.h"
#include "gui/dialogs/GUT_FileDialog.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// The order matters: a button's position here is its filter id, used below to index the expected
// flags and stored by the dialog as s_lastFilter.
const char* const kFilterButtons[] = {"m_noFilterButton", "m_mean5Button", "m_mean9Button", "m_highpassButton",
                                      "m_sharpeningButton"};

// Fixture for the vectorise dialog tests. The three pages have different sizes, so a test can tell
// from width and height which one the dialog loaded. The preview goes through a recording provider
// whose log shows what was asked for and how many vectorisers were made and deleted.
class WindowImportVectorize : public DialogTest {
protected:
    // The last accepted settings are static and outlive a dialog, so without this reset the result
    // of a test would depend on which tests ran before it.
    void SetUp() override
    {
        // As at program start.
        DS_ImportVectorizeDlg::s_lastThreshold = 70;
        DS_ImportVectorizeDlg::s_lastVectorizeType = 0;
        DS_ImportVectorizeDlg::s_lastFilter = 0;
        ASSERT_TRUE(dir.isValid());
        Magick({"-size", "30x20", "xc:white", "-fill", "black", "-draw", "line 2,2 27,17", Path("page1.png")});
        Magick({"-size", "50x40", "xc:white", Path("page2.png")});
        Magick({"-size", "20x60", "xc:white", Path("page3.png")});
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The caller owns the bitmap. The result can be null, so the tests assert it before use.
    std::unique_ptr<BM_Bitmap> Load(const char* name) const
    {
        return std::unique_ptr<BM_Bitmap>(
            BM_System::GetInstance()->Load(PL_FileSpec(UT_String(Path(name))), 0, false));
    }

    // Exec() of a file-mode dialog: the file dialog it opens first gets the
    // names; drive runs once the vectorise dialog is the active window again.
    int RunAfterBrowse(DS_ImportVectorizeDlg& dlg, const QStringList& names, const std::function<void()>& drive)
    {
        // The browse answer sets this flag and the condition below reads it. Both refer to this
        // local, which stays alive because Exec() does not return until the dialog has closed.
        bool answered = false;
        // Both answers are armed before Exec(), which blocks while they do their work.
        AnswerFileDialog(dir.path(), names, &answered);
        QDialog* dialog = dlg.GetDialog();
        bool driven = false;
        // The condition has three parts: the file dialog has been answered, it is no longer open,
        // and the modal dialog is the vectorise dialog itself. Without the first part the driver
        // could run before any file was chosen.
        WhenModal<QDialog>(
            [&](QDialog*) {
                drive();
                driven = true;
                // A driver that returns early, for example after a failed ASSERT, leaves the
                // dialog open. Rejecting it lets Exec() return, so the test fails and does not
                // hang.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the driver left the dialog open";
                    dlg.Reject();
                }
            },
            [dialog, &answered](QDialog* d) { return answered && !GUT_FileDialog::g_inFileDialog && d == dialog; });
        const int result = dlg.Exec();
        // Catches a dialog that closes before the driver had its turn, in which case none of the
        // driver's checks would have run.
        EXPECT_TRUE(driven);
        return result;
    }

    // Looks up push buttons and radio buttons alike, through their common base class.
    static QAbstractButton* Button(DS_ImportVectorizeDlg& dlg, const char* name)
    {
        return Child<QAbstractButton>(dlg, name);
    }
    // Radio buttons take clicks on their indicator and text only.
    static void Click(QAbstractButton* button)
    {
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
    static QPushButton* OK(DS_ImportVectorizeDlg& dlg)
    {
        // The OK button is reached through the widget that holds the OK and Cancel pair.
        return Child<UI_OKCancelButtons>(dlg, "m_OKCancelButtons")->getOKButton();
    }

    QTemporaryDir dir;
    // Lives as long as the test and starts with an empty log, so counts such as previews and made
    // begin at zero each time.
    RecordingImportProvider provider;
};

} // namespace

TEST_F(WindowImportVectorize, ThresholdFiltersAndTextureOnAGivenBitmap)
{
    std::unique_ptr<BM_Bitmap> scan = Load("page1.png");
    ASSERT_TRUE(scan);
    DS_ImportVectorizeDlg dlg(nullptr, false, scan.get());
    EXPECT_EQ(dlg.objectName(), "Import and Vectorize Dialog");
    // The dialog works on its own copy.
    ASSERT_NE(dlg.GetBitmap(), nullptr);
    EXPECT_NE(dlg.GetBitmap(), scan.get());
    // Frees the original early on purpose: if the dialog still used the caller's bitmap,
    // everything after this line would read freed memory.
    scan.reset();
    // The ids run from 0 to 4, so -1 and 5 are just outside on either side. Both fall back to 1,
    // the flag of no filter.
    EXPECT_EQ(DS_ImportVectorizeDlg::FilterFlags(-1), 1u);
    EXPECT_EQ(DS_ImportVectorizeDlg::FilterFlags(5), 1u);

    const int result = Run(dlg, [&] {
        // The scanner use: no file controls, a preview at once.
        EXPECT_FALSE(Child<QGroupBox>(dlg, "_filesSelectionGroup")->isVisible());
        EXPECT_FALSE(Child<QLineEdit>(dlg, "_filesTxt")->isVisible());
        EXPECT_FALSE(Button(dlg, "_browseBtn")->isVisible());
        EXPECT_TRUE(Button(dlg, "_previewBtn")->isEnabled());
        EXPECT_TRUE(OK(dlg)->isEnabled());
        EXPECT_FALSE(Button(dlg, "_zoomInBtn")->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(dlg, "_filesTxt")->isReadOnly());

        auto* spin = Child<QSpinBox>(dlg, "m_thresholdEdit");
        EXPECT_EQ(spin->minimum(), 0);
        EXPECT_EQ(spin->maximum(), 100);
        // The box holds a percentage and the dialog reports it on a byte scale, dropping the
        // fraction: 50 gives 127 from 127.5 and 70 gives 178 from 178.5. The top is 254 and not
        // 255. The entry 1 comes last, and its result of 2 is what the disabled box is checked
        // against further down.
        struct {
            const char* typed;
            int expected;
        } const thresholds[] = {{"0", 0}, {"50", 127}, {"70", 178}, {"100", 254}, {"1", 2}};
        for (const auto& t : thresholds) {
            Retype(spin, QString::fromLatin1(t.typed));
            EXPECT_EQ(int(dlg.GetThreshold()), t.expected) << t.typed;
        }

        // Expected flags by button id. They are separate bits and not the ids themselves.
        const unsigned int flags[] = {1, 2, 4, 32, 128};
        // From the last button back, so each click changes the choice.
        for (int id = 4; id >= 0; --id) {
            Click(Button(dlg, kFilterButtons[id]));
            EXPECT_TRUE(Button(dlg, kFilterButtons[id])->isChecked());
            EXPECT_EQ(dlg.GetFilter(), flags[id]) << kFilterButtons[id];
        }
        // Leaves the high-pass filter chosen, so the value reported after the buttons are disabled
        // is not the default.
        Click(Button(dlg, kFilterButtons[3]));
        EXPECT_EQ(dlg.GetVectorizeType(), 0);

        Click(Button(dlg, "_withTextureRBtn"));
        EXPECT_EQ(dlg.GetVectorizeType(), 1);
        for (const char* name : kFilterButtons)
            EXPECT_FALSE(Button(dlg, name)->isEnabled()) << name;
        EXPECT_FALSE(spin->isEnabled());
        // The threshold is still reported from the disabled box.
        EXPECT_EQ(int(dlg.GetThreshold()), 2);
        // Texture disables the filter buttons but does not clear the choice; the high-pass flag is
        // still reported.
        EXPECT_EQ(dlg.GetFilter(), 32u);

        Click(Button(dlg, "_blackNWhiteRBtn"));
        EXPECT_EQ(dlg.GetVectorizeType(), 0);
        for (const char* name : kFilterButtons)
            EXPECT_TRUE(Button(dlg, name)->isEnabled()) << name;
        EXPECT_TRUE(spin->isEnabled());
        ClickCancel(dlg);
    });
    EXPECT_EQ(result, 0);
    // The preview button was enabled and many settings changed, yet no preview was made, so
    // changes alone do not start one.
    EXPECT_TRUE(provider.log.previews.empty());
}

TEST_F(WindowImportVectorize, TheLastAcceptedSettingsOpenTheNextDialogAndCancelLeavesThem)
{
    std::unique_ptr<BM_Bitmap> scan = Load("page2.png");
    ASSERT_TRUE(scan);
    {
        DS_ImportVectorizeDlg first(nullptr, false, scan.get());
        EXPECT_EQ(Run(first, [&] {
                      EXPECT_EQ(Child<QSpinBox>(first, "m_thresholdEdit")->value(), 70);
                      EXPECT_TRUE(Button(first, "_blackNWhiteRBtn")->isChecked());
                      EXPECT_TRUE(Button(first, "m_noFilterButton")->isChecked());
                      Retype(Child<QSpinBox>(first, "m_thresholdEdit"), "40");
                      // The filter has to be clicked before the texture button, which disables the
                      // filter buttons. The threshold is typed first for the same reason.
                      Click(Button(first, "m_sharpeningButton"));
                      Click(Button(first, "_withTextureRBtn"));
                      ClickOK(first);
                  }),
                  1);
        // The getters still answer after the dialog has closed: 40 percent is 102.
        EXPECT_EQ(int(first.GetThreshold()), 102);
        EXPECT_EQ(first.GetFilter(), 128u);
        EXPECT_EQ(first.GetVectorizeType(), 1);
    }
    // The remembered values are those of the controls, not the converted ones: 40 and not 102, and
    // button id 4 and not flag 128.
    EXPECT_EQ(int(DS_ImportVectorizeDlg::s_lastThreshold), 40);
    EXPECT_EQ(DS_ImportVectorizeDlg::s_lastVectorizeType, 1);
    EXPECT_EQ(DS_ImportVectorizeDlg::s_lastFilter, 4);

    for (int round = 0; round < 2; ++round) {
        // The second round sees that the cancelled first round changed nothing.
        DS_ImportVectorizeDlg next(nullptr, false, scan.get());
        EXPECT_EQ(Run(next, [&] {
                      EXPECT_EQ(Child<QSpinBox>(next, "m_thresholdEdit")->value(), 40);
                      EXPECT_TRUE(Button(next, "_withTextureRBtn")->isChecked());
                      EXPECT_TRUE(Button(next, "m_sharpeningButton")->isChecked());
                      // The dialog opens with texture chosen, so the remembered filter is checked
                      // but cannot be clicked yet.
                      EXPECT_FALSE(Button(next, "m_sharpeningButton")->isEnabled());
                      // Black and white comes first because it enables the filter buttons and the
                      // threshold box that the next two steps use.
                      Click(Button(next, "_blackNWhiteRBtn"));
                      Click(Button(next, "m_mean5Button"));
                      Retype(Child<QSpinBox>(next, "m_thresholdEdit"), "10");
                      ClickCancel(next);
                  }),
                  0);
    }
    EXPECT_EQ(int(DS_ImportVectorizeDlg::s_lastThreshold), 40);
    EXPECT_EQ(DS_ImportVectorizeDlg::s_lastVectorizeType, 1);
    EXPECT_EQ(DS_ImportVectorizeDlg::s_lastFilter, 4);
}

TEST_F(WindowImportVectorize, ThreeFilesPreviewTheFirstThroughTheFactoryFitted)
{
    DS_ImportVectorizeDlg dlg(nullptr, true, nullptr);
    const int result = RunAfterBrowse(dlg, {"page1.png", "page2.png", "page3.png"}, [&] {
        EXPECT_TRUE(Child<QGroupBox>(dlg, "_filesSelectionGroup")->isVisible());
        EXPECT_EQ(Child<QLineEdit>(dlg, "_filesTxt")->text(), "page1.png, page2.png, page3.png, ");
        const std::vector<PL_FileSpec> files = dlg.GetFilesList();
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[2].GetName(true).utf8(), "page3.png");
        // Only the first file is loaded.
        ASSERT_NE(dlg.GetBitmap(), nullptr);
        // 30 by 20 is the size of page1.png alone among the three pages.
        EXPECT_EQ(dlg.GetBitmap()->GetWidth(), 30u);
        EXPECT_EQ(dlg.GetBitmap()->GetHeight(), 20u);
        EXPECT_TRUE(OK(dlg)->isEnabled());
        QAbstractButton* preview = Button(dlg, "_previewBtn");
        EXPECT_TRUE(preview->isEnabled());
        EXPECT_FALSE(Button(dlg, "_zoomInBtn")->isEnabled());
        // The item is created by the first preview, so there is none yet.
        EXPECT_EQ(dlg.PreviewItem(), nullptr);

        Retype(Child<QSpinBox>(dlg, "m_thresholdEdit"), "50");
        Click(Button(dlg, "m_mean9Button"));
        Click(preview);
        ASSERT_EQ(provider.log.previews.size(), 1u);
        // This reference points into a vector that grows with every preview, so it is used only
        // before the next one is made.
        const VectorizeLog::Preview& p = provider.log.previews[0];
        EXPECT_EQ(p.bitmapWidth, 30);
        EXPECT_EQ(p.bitmapHeight, 20);
        EXPECT_EQ(p.left, 0);
        EXPECT_EQ(p.top, 0);
        // The requested area is a fixed 1024 by 1024 and does not follow the 30 by 20 bitmap.
        EXPECT_EQ(p.width, 1024);
        EXPECT_EQ(p.height, 1024);
        EXPECT_EQ(p.threshold, 127);
        EXPECT_EQ(p.filter, 4u);
        EXPECT_EQ(p.texture, 0u);
        EXPECT_TRUE(p.progress);
        // The vectoriser lives for the preview only.
        EXPECT_EQ(provider.log.made, 1);
        EXPECT_EQ(provider.log.deleted, 1);

        // Shown: the vectoriser's picture, filling the view (the rest by scrolling).
        QGraphicsPixmapItem* item = dlg.PreviewItem();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        const QImage shown = item->pixmap().toImage();
        ASSERT_EQ(shown.size(), QSize(1024, 1024));
        // The recorded picture changes from black to white where the coordinate reaches the
        // threshold: at 127 here, and at 51 after the later change. The picture itself thus proves
        // which threshold arrived.
        EXPECT_EQ(QColor(shown.pixel(126, 126)), QColor(Qt::black));
        EXPECT_EQ(QColor(shown.pixel(127, 127)), QColor(Qt::white));
        auto* view = Child<QGraphicsView>(dlg, "_previewGV");
        EXPECT_EQ(view->sceneRect(), QRectF(0, 0, 1024, 1024));
        const QTransform fit = view->transform();
        EXPECT_DOUBLE_EQ(fit.m11(), fit.m22());
        const QSize port = view->viewport()->size();
        // Scroll bars take room from the viewport, so its size now may differ from its size when
        // the fit was made. The upper limit allows for one bar plus a few pixels.
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6;
        const double side = 1024 * fit.m11();
        // The scaled picture is measured against the longer side of the viewport, since it fills
        // the view and the excess is reached by scrolling.
        EXPECT_GE(side, std::max(port.width(), port.height()) - 6);
        EXPECT_LE(side, std::max(port.width(), port.height()) + bar);
        // The button doubles as a sign of staleness: it is off while the picture matches the
        // settings and comes back on with a change.
        EXPECT_FALSE(preview->isEnabled());
        EXPECT_TRUE(dlg.IsPreviewUpToDate());
        EXPECT_TRUE(Button(dlg, "_zoomInBtn")->isEnabled());
        Click(Button(dlg, "_zoomInBtn"));
        EXPECT_NEAR(view->transform().m11(), fit.m11() * 1.1, 1e-9);
        Click(Button(dlg, "_zoomOutBtn"));
        EXPECT_NEAR(view->transform().m11(), fit.m11(), 1e-9);

        // Any change makes the preview stale again.
        Click(Button(dlg, "m_highpassButton"));
        EXPECT_TRUE(preview->isEnabled());
        Click(preview);
        EXPECT_FALSE(preview->isEnabled());
        // 20 percent becomes 51. It is typed before texture is chosen, because texture disables
        // the box, and the third preview still uses it.
        Retype(Child<QSpinBox>(dlg, "m_thresholdEdit"), "20");
        EXPECT_TRUE(preview->isEnabled());
        Click(Button(dlg, "_withTextureRBtn"));
        Click(preview);
        ASSERT_EQ(provider.log.previews.size(), 3u);
        EXPECT_EQ(provider.log.previews[1].filter, 32u);
        EXPECT_EQ(provider.log.previews[1].threshold, 127);
        EXPECT_EQ(provider.log.previews[2].threshold, 51);
        EXPECT_EQ(provider.log.previews[2].texture, 1u);
        // The same item shows the new picture; the view keeps its zoom.
        EXPECT_EQ(dlg.PreviewItem(), item);
        EXPECT_EQ(QColor(item->pixmap().toImage().pixel(50, 50)), QColor(Qt::black));
        EXPECT_EQ(QColor(item->pixmap().toImage().pixel(51, 51)), QColor(Qt::white));
        EXPECT_NEAR(view->transform().m11(), fit.m11(), 1e-9);

        // A failed preview shows an empty picture and stays done until a change.
        provider.log.previewSucceeds = false;
        // The change back to black and white makes the preview stale, so the button can be clicked
        // for the run that fails.
        Click(Button(dlg, "_blackNWhiteRBtn"));
        Click(preview);
        EXPECT_TRUE(item->pixmap().isNull());
        EXPECT_FALSE(preview->isEnabled());
        Click(Button(dlg, "m_noFilterButton"));
        EXPECT_TRUE(preview->isEnabled());

        // The auto-refresh slot previews only when checked.
        provider.log.previewSucceeds = true;
        dlg.OnToggleAutoRefresh(Qt::Unchecked);
        dlg.OnToggleAutoRefresh(Qt::PartiallyChecked);
        // Four counts the failed preview as well; the two calls with an unchecked and a partly
        // checked state added nothing.
        EXPECT_EQ(provider.log.previews.size(), 4u);
        dlg.OnToggleAutoRefresh(Qt::Checked);
        ASSERT_EQ(provider.log.previews.size(), 5u);
        // Flag 1 belongs to the no-filter button clicked just before, so the refresh uses the
        // current settings and not those of the last preview.
        EXPECT_EQ(provider.log.previews[4].filter, 1u);
        EXPECT_FALSE(item->pixmap().isNull());
        EXPECT_FALSE(preview->isEnabled());
        ClickOK(dlg);
    });
    EXPECT_EQ(result, 1);
    // Every vectoriser was deleted, including the one whose preview failed.
    EXPECT_EQ(provider.log.made, provider.log.deleted);
    EXPECT_EQ(int(DS_ImportVectorizeDlg::s_lastThreshold), 20);
    EXPECT_EQ(DS_ImportVectorizeDlg::s_lastFilter, 0);
    EXPECT_EQ(DS_ImportVectorizeDlg::s_lastVectorizeType, 0);
}

TEST_F(WindowImportVectorize, WithoutABitmapOnlyCancelCloses)
{
    QFile bad(Path("broken.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an image at all");
    bad.close();

    // Two ways to end up without a bitmap. In the second a good file follows the broken one, which
    // shows that the dialog does not move on to the next file when the first cannot be read.
    struct {
        const char* label;
        QStringList files;
    } const cases[] = {{"nothing chosen", {}}, {"unreadable first file", {"broken.png", "page2.png"}}};
    for (const auto& c : cases) {
        DS_ImportVectorizeDlg dlg(nullptr, true, nullptr);
        const int result = RunAfterBrowse(dlg, c.files, [&] {
            EXPECT_EQ(dlg.GetBitmap(), nullptr) << c.label;
            // The list keeps the chosen names even when the first could not be loaded, so its size
            // says nothing about whether there is a bitmap.
            EXPECT_EQ(dlg.GetFilesList().size(), size_t(c.files.size())) << c.label;
            EXPECT_FALSE(OK(dlg)->isEnabled()) << c.label;
            EXPECT_FALSE(Button(dlg, "_previewBtn")->isEnabled()) << c.label;
            // With a bitmap, a changed filter would enable the preview button. Without one it must
            // stay off.
            Click(Button(dlg, "m_mean5Button"));
            EXPECT_FALSE(Button(dlg, "_previewBtn")->isEnabled()) << c.label;
            // Neither a click on OK nor Return closes it.
            Click(OK(dlg));
            QTest::keyClick(dlg.GetDialog(), Qt::Key_Return);
            EXPECT_TRUE(dlg.GetDialog()->isVisible()) << c.label;
            ClickCancel(dlg);
        });
        EXPECT_EQ(result, 0) << c.label;
    }
    // The scanner use without a bitmap is refused the same way.
    DS_ImportVectorizeDlg scan(nullptr, false, nullptr);
    // Run is enough here, because this use opens no file dialog first.
    EXPECT_EQ(Run(scan, [&] {
                  EXPECT_FALSE(OK(scan)->isEnabled());
                  EXPECT_FALSE(Button(scan, "_previewBtn")->isEnabled());
                  ClickCancel(scan);
              }),
              0);
    EXPECT_TRUE(provider.log.previews.empty());
    // Still the value from SetUp: none of the cancelled dialogs stored its settings.
    EXPECT_EQ(int(DS_ImportVectorizeDlg::s_lastThreshold), 70);
}
