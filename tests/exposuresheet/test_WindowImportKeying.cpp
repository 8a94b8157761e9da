// The import-with-keying dialog in a real window: files chosen in the real
// file dialog, an unreadable one reported and skipped, the kind enabling its
// controls, the bounds pushing each other back, passes handed over in order,
// the slider drag on a reduced grab, the eye dropper on the preview and the
// checkerboard box.
#include "DialogTestSupport.h"

#include "exposuresheet/dialogs/DS_ImportKeyingDlg.h"
#include "gui/forms/CUI_EyeDropper.h"
#include "gui/forms/UI_ColorLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

namespace {

// Fixture for the keying dialog tests, which gives each test its own folder with one good and one
// unreadable picture. The pixel checks below rest on the layout of green.png: the white strip
// fills rows 0 to 3, the red subject spans x 12 to 27 and y 9 to 20, and the rest is pure green.
// Moving a rectangle therefore means moving the sampled points too.
class WindowImportKeying : public DialogTest {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against paths in a folder that does not exist.
        ASSERT_TRUE(dir.isValid());
        // A red subject on a green screen with a white strip along the top.
        Magick({"-size", "40x30", "xc:#00ff00", "-fill", "#c03020", "-draw", "rectangle 12,9 27,20", "-fill",
                "white", "-draw", "rectangle 0,0 39,3", Path("green.png")});
        // The name ends in .png but the content is plain text, so the file can be chosen like a
        // picture and fails only when it is read.
        QFile bad(Path("a_bad.png"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("this is not a picture");
        // Closing flushes the text to disk before a dialog opens the file.
        bad.close();
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Answers the next file dialog with the given names of dir (none cancels).
    void AnswerFiles(const QStringList& names) { AnswerFileDialog(dir.path(), names); }

    static void Choose(QComboBox* combo, int row)
    {
        combo->setCurrentIndex(row);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is
        // emitted by hand to reach slots that listen for it.
        emit combo->activated(row);
    }

    QTemporaryDir dir;
};

// Reads one pixel of the picture the dialog shows, in picture coordinates and not widget ones, so
// zoom and scrolling do not matter. The point must lie inside the picture.
QRgb ShownAt(const DS_ImportKeyingDlg& dlg, int x, int y) { return dlg.ShownPixmap().toImage().pixel(x, y); }

} // namespace

TEST_F(WindowImportKeying, NothingChosenLeavesAnEmptyDialog)
{
    DS_ImportKeyingDlg dlg(nullptr);
    AnswerFiles({});
    // The answer has to be armed before this call, because the file dialog it opens is modal and
    // has to be answered while the call is still running.
    dlg.LaunchBrowser();
    EXPECT_EQ(DS_ImportKeyingDlg::CacheLimitKB(), 79101);
    Run(dlg, [&] {
        EXPECT_EQ(Child<QLabel>(dlg, "_lblCurrentImage")->text(), "0/0");
        EXPECT_FALSE(Child<QComboBox>(dlg, "_keyingTypeComboBox")->isEnabled());
        EXPECT_TRUE(dlg.ShownPixmap().isNull());
        EXPECT_FALSE(Child<QPushButton>(dlg, "_zoomInBtn")->isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(dlg, "_lumaCorrection")->isEnabled());
        EXPECT_TRUE(Child<QCheckBox>(dlg, "_damier")->isChecked());
        // The bounds start at 5 and 20. The next test relies on that 20 when it pushes the minimum
        // against it.
        EXPECT_EQ(Child<QSlider>(dlg, "_minimumSlider")->value(), 5);
        EXPECT_EQ(Child<QSlider>(dlg, "_maximumSlider")->value(), 20);
        // The label's colour and the key colour are separate values: one starts black, the other
        // white. The eye dropper test depends on the same split.
        EXPECT_EQ(Child<UI_ColorLabel>(dlg, "_pickedColour")->GetColor(), QColor(Qt::black));
        EXPECT_EQ(dlg.KeyColor(), QColor(Qt::white));
        ClickCancel(dlg);
    });
}

TEST_F(WindowImportKeying, KindsBoundsPassesAndBackdrop)
{
    DS_ImportKeyingDlg dlg(nullptr);
    AnswerFiles({"a_bad.png", "green.png"});
    dlg.LaunchBrowser();
    // The unreadable file was named first, so exactly one message followed by a loaded green.png
    // shows that a failure does not end the loading of the rest.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].type, 0);
    EXPECT_EQ(recorder.messages[0].title, "Error");
    EXPECT_EQ(recorder.messages[0].text, "Cannot import file a_bad.png");
    // Declared outside the driver because they are filled only after the dialog has closed.
    std::vector<DS_ImportKeyingDlg::PixmapInfo> images;
    std::list<DS_ImportKeyingDlg::KeyingParameters> passes;
    int result = Run(dlg, [&] {
        // Rows of this box, as the passes read back at the end confirm: 1 is chroma YUV, 2 is
        // chroma RGB and 3 is luma YUV. Row 0 is what the box returns to after a pass is applied.
        auto* kind = Child<QComboBox>(dlg, "_keyingTypeComboBox");
        auto* effect = Child<QComboBox>(dlg, "_effectComboBox");
        auto* intensity = Child<QComboBox>(dlg, "_effectFilterIntensityCB");
        auto* luma = Child<QCheckBox>(dlg, "_lumaCorrection");
        auto* pick = Child<QToolButton>(dlg, "_pickColourToolButton");
        auto* minimum = Child<QSlider>(dlg, "_minimumSlider");
        auto* maximum = Child<QSlider>(dlg, "_maximumSlider");
        auto* damier = Child<QCheckBox>(dlg, "_damier");
        EXPECT_EQ(Child<QLabel>(dlg, "_lblCurrentImage")->text(), "1/1");
        EXPECT_EQ(Child<QLabel>(dlg, "_lblImageTitle")->text(), "green.png");
        // Each accepted name is followed by a comma and a space, the last one included, and the
        // skipped file leaves no trace in the text.
        EXPECT_EQ(Child<QLineEdit>(dlg, "_filesTxt")->text(), "green.png, ");
        EXPECT_FALSE(Child<QPushButton>(dlg, "_previousImageButton")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(dlg, "_nextImageButton")->isEnabled());
        EXPECT_TRUE(kind->isEnabled());
        EXPECT_EQ(dlg.CachedPixmapCount(), 1);
        const QRgb strip = ShownAt(dlg, 4, 0);
        EXPECT_EQ(strip, qRgb(255, 255, 255));

        // A chroma kind alone does not re-key; its controls are on.
        Choose(kind, 2);
        // The point (1, 15) lies on the green screen left of the subject and is still plain green,
        // so choosing the kind has not keyed anything yet.
        EXPECT_EQ(ShownAt(dlg, 1, 15), qRgb(0, 255, 0));
        EXPECT_TRUE(pick->isEnabled());
        EXPECT_FALSE(luma->isEnabled());
        EXPECT_TRUE(minimum->isEnabled());
        EXPECT_FALSE(intensity->isEnabled());
        // The intensity only has a meaning with a filter, so it follows the effect box: on for row
        // 4, off again for row 0, which is no effect.
        Choose(effect, 4);
        EXPECT_TRUE(intensity->isEnabled());
        Choose(effect, 0);
        EXPECT_FALSE(intensity->isEnabled());

        // Luma enables the correction, not the picking, and keys the white strip at once.
        Choose(kind, 3);
        EXPECT_TRUE(luma->isEnabled());
        EXPECT_FALSE(pick->isEnabled());
        EXPECT_EQ(ShownAt(dlg, 4, 0), qRgb(192, 192, 192)); // the backdrop shows through
        EXPECT_EQ(ShownAt(dlg, 20, 15), qRgb(0xc0, 0x30, 0x20));
        // The checkerboard box hides and shows the backdrop.
        QTest::mouseClick(damier, Qt::LeftButton);
        EXPECT_FALSE(damier->isChecked());
        // Without the backdrop the keyed pixel is truly transparent, so the alpha is checked here
        // and not the colour.
        EXPECT_EQ(qAlpha(ShownAt(dlg, 4, 0)), 0);
        QTest::mouseClick(damier, Qt::LeftButton);
        EXPECT_EQ(ShownAt(dlg, 4, 0), qRgb(192, 192, 192));

        // The bounds push each other back by one.
        minimum->setValue(20);
        // The minimum must stay below the maximum. Asking for 20 while the maximum is 20 gives 19,
        // and the slider being moved is the one that yields.
        EXPECT_EQ(minimum->value(), 19);
        EXPECT_EQ(dlg.Minimum(), 19.0);
        maximum->setValue(19);
        // The same rule from the other side: 19 would meet the minimum of 19, so the maximum ends
        // at 20. The 60 set next is clear of the minimum and is kept as it is.
        EXPECT_EQ(maximum->value(), 20);
        EXPECT_EQ(dlg.Maximum(), 20.0);
        maximum->setValue(60);
        EXPECT_EQ(dlg.Maximum(), 60.0);

        // First pass: luma 19..60; second: chroma RGB with a chosen colour and a filter.
        QTest::mouseClick(Child<QPushButton>(dlg, "_applyAllButton"), Qt::LeftButton);
        // Applying a pass puts the kind back to row 0, so every further pass has to choose its
        // kind again.
        EXPECT_EQ(kind->currentIndex(), 0);
        EXPECT_EQ(qAlpha(ShownAt(dlg, 4, 0)), 0); // the saved pass keys without backdrop
        Choose(kind, 2);
        // Sets the key colour directly; picking it with the mouse is covered by the eye dropper
        // test.
        dlg.OnColorChanged(QColor(0, 255, 0));
        Choose(effect, 2);
        Choose(intensity, 1);
        EXPECT_EQ(dlg.Intensity(), 2.0);
        QTest::mouseClick(Child<QPushButton>(dlg, "_applyAllButton"), Qt::LeftButton);
        EXPECT_EQ(qAlpha(ShownAt(dlg, 1, 15)), 0);
        // This third kind is chosen but never applied. OK still hands it over as the last pass,
        // which is why three passes come back after two clicks on apply.
        Choose(kind, 1);
        ClickOK(dlg);
    });
    EXPECT_EQ(result, 1);
    dlg.GetPixmapInfoAndKeyingParameters(images, passes);
    ASSERT_EQ(images.size(), 1u);
    // The index counts loaded images, not chosen files: green.png was second in the selection and
    // still gets 0.
    EXPECT_EQ(images[0].index, 0);
    EXPECT_EQ(images[0].file.GetName(true).utf8(), "green.png");
    ASSERT_EQ(passes.size(), 3u);
    auto it = passes.begin();
    EXPECT_EQ(it->colorSpace, IMA_Filters::eLumaYUV);
    EXPECT_EQ(it->minimum, 19.0);
    EXPECT_EQ(it->maximum, 60.0);
    EXPECT_EQ(it->effect, IMA_Filters::eNoEffect);
    ++it;
    EXPECT_EQ(it->colorSpace, IMA_Filters::eChromaRGB);
    EXPECT_EQ(it->keyColor, QColor(0, 255, 0));
    EXPECT_EQ(it->effect, IMA_Filters::eMean);
    EXPECT_EQ(it->intensity, 2.0);
    ++it;
    EXPECT_EQ(it->colorSpace, IMA_Filters::eChromaYUV);

    // Browsing again starts over: no passes, the new images only.
    AnswerFiles({"green.png"});
    dlg.OnBrowse();
    // The vector still holds the image from the first call, so a size of one also shows that the
    // call refills it and does not append. The list of passes is emptied in the same way.
    dlg.GetPixmapInfoAndKeyingParameters(images, passes);
    EXPECT_EQ(images.size(), 1u);
    EXPECT_TRUE(passes.empty());
}

TEST_F(WindowImportKeying, EyeDropperPicksFromThePreview)
{
    DS_ImportKeyingDlg dlg(nullptr);
    AnswerFiles({"green.png"});
    dlg.LaunchBrowser();
    Run(dlg, [&] {
        auto* kind = Child<QComboBox>(dlg, "_keyingTypeComboBox");
        auto* pick = Child<QToolButton>(dlg, "_pickColourToolButton");
        auto* view = Child<QGraphicsView>(dlg, "_previewGV");
        QTest::qWait(300); // the refit that follows the file chooser
        // A kind is chosen before picking so that the test can see it set aside while the dropper
        // is active and brought back afterwards.
        Choose(kind, 1);
        QTest::mouseClick(pick, Qt::LeftButton);
        ASSERT_NE(dlg.EyeDropper(), nullptr);
        EXPECT_EQ(kind->currentIndex(), 0);
        // The half pixel aims at the middle of pixel (20, 15), inside the subject, so rounding to
        // view coordinates does not land on a neighbour. The second point is the middle of (2,
        // 15), on the green screen. Both depend on the current fit, so they are taken after the
        // wait.
        const QPoint subject = view->mapFromScene(QPointF(20.5, 15.5));
        const QPoint screen = view->mapFromScene(QPointF(2.5, 15.5));
        QTest::mouseMove(view->viewport(), subject);
        VZ_WAIT_EQ(Child<UI_ColorLabel>(dlg, "_pickedColour")->GetColor(), QColor(0xc0, 0x30, 0x20));
        EXPECT_EQ(dlg.KeyColor(), QColor(Qt::white)); // hovering does not choose
        // The click lands on the green screen although the last hover was over the red subject, so
        // the chosen colour must come from the click position.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, screen);
        EXPECT_EQ(dlg.KeyColor(), QColor(0, 255, 0));
        EXPECT_FALSE(pick->isChecked());
        // The dropper need not be gone the moment the click returns, so this polls. The restored
        // kind and drag mode are checked only after that.
        VZ_WAIT_TRUE(dlg.EyeDropper() == nullptr);
        EXPECT_EQ(kind->currentIndex(), 1);
        EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
        EXPECT_EQ(qAlpha(ShownAt(dlg, 2, 15)), 255); // checkerboard behind
        EXPECT_EQ(ShownAt(dlg, 2, 15), qRgb(192, 192, 192));
        EXPECT_EQ(ShownAt(dlg, 20, 15), qRgb(0xc0, 0x30, 0x20));
        ClickCancel(dlg);
    });
}

TEST_F(WindowImportKeying, SliderDragKeysAGrabThenTheFullImage)
{
    Magick({"-size", "1600x1200", "xc:#00ff00", "-fill", "#c03020", "-draw", "rectangle 400,300 1199,899",
            Path("large.png")});
    DS_ImportKeyingDlg dlg(nullptr);
    AnswerFiles({"large.png"});
    dlg.LaunchBrowser();
    Run(dlg, [&] {
        auto* kind = Child<QComboBox>(dlg, "_keyingTypeComboBox");
        auto* minimum = Child<QSlider>(dlg, "_minimumSlider");
        auto* view = Child<QGraphicsView>(dlg, "_previewGV");
        QTest::qWait(300); // the refit that follows the file chooser
        dlg.OnColorChanged(QColor(0, 255, 0));
        Choose(kind, 2);
        // A scale below one half means the viewport shows far fewer pixels than the image has, the
        // case in which keying a grab of the view saves work.
        const double fitted = view->transform().m11();
        EXPECT_LT(fitted, 0.5);
        dlg.OnZoomInPreview();
        dlg.OnZoomInPreview();
        const QTransform zoomed = view->transform();
        // Each zoom step multiplies the scale by 1.1, so two steps give 1.21 times the fitted
        // scale.
        EXPECT_NEAR(zoomed.m11(), fitted * 1.21, 1e-9);
        // setSliderDown emits the pressed and released signals of a real drag without depending on
        // where the handle is drawn.
        minimum->setSliderDown(true);
        EXPECT_TRUE(dlg.IsDragging());
        EXPECT_TRUE(dlg.IsReduced());
        // The viewport grabbed without the view's frame.
        const QSize grabbed = view->viewport()->size() + QSize(2, 2) * view->frameWidth();
        EXPECT_EQ(dlg.CurrentImage().size(), grabbed);
        minimum->setValue(8);
        // While the slider is held, the new bound is keyed on the grab, so the result has the size
        // of the viewport and not of the file.
        EXPECT_EQ(dlg.ShownPixmap().size(), grabbed);
        minimum->setSliderDown(false);
        EXPECT_FALSE(dlg.IsDragging());
        EXPECT_FALSE(dlg.IsReduced());
        EXPECT_EQ(dlg.CurrentImage().size(), QSize(1600, 1200));
        EXPECT_EQ(dlg.ShownPixmap().size(), QSize(1600, 1200));
        // Swapping the grab for the full image must not disturb the zoom the user had before the
        // drag.
        EXPECT_EQ(view->transform(), zoomed);
        EXPECT_EQ(qAlpha(ShownAt(dlg, 10, 10)), 255);
        // This point was green in the file and shows a white square of the checkerboard, so the
        // full image was keyed again on release. Other checks hit a grey square, 192.
        EXPECT_EQ(ShownAt(dlg, 10, 10), qRgb(255, 255, 255)); // checkerboard where keyed
        EXPECT_EQ(dlg.Minimum(), 8.0);
        ClickCancel(dlg);
    });
}
