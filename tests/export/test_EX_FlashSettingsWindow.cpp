// The SWF settings dialog in a real window (Xvfb, openbox), driven with
// keys and clicks: the quality field and slider keep in step, each box
// reaches its setting, and the exporter runs the dialog and stores what the
// user accepts.
#include "ExportTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "export/dialogs/EX_FlashSettingsDialog.h"
#include "export/movie/EX_FlashExporter.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QDialog* Shown(EX_FlashSettingsDialog& d)
{
    d.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.GetDialog()));
    d.GetDialog()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.GetDialog()));
    return d.GetDialog();
}

// Runs act once the modal dialog is up, from inside its event loop.
void WhenShown(EX_FlashSettingsDialog& d, std::function<void()> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &d, act] {
        if (!d.GetDialog() || !d.GetDialog()->isVisible() || !QTest::qWaitForWindowExposed(d.GetDialog(), 0))
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(20);
}

} // namespace

// Typing 55 moves the slider at once; moving the slider with its keys
// rewrites the text; the field takes no letters.
TEST(WindowFlashSettings, QualityFieldAndSliderKeepInStep)
{
    EX_FlashSettingsDialog d(nullptr);
    Shown(d);
    QLineEdit* text = d.QualityText();
    QSlider* slider = d.QualitySlider();
    ASSERT_TRUE(text && slider);
    d.SetJpegQuality(80);
    EXPECT_EQ(text->text(), "80");

    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, "55");
    EXPECT_EQ(slider->value(), 55);
    EXPECT_EQ(d.GetJpegQuality(), 55);
    EXPECT_EQ(text->text(), "55");

    QTest::keyClicks(text, "x");
    EXPECT_EQ(text->text(), "55") << "letters are refused";

    text->selectAll();
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(slider->value(), 0) << "no number reads as 0";

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(text->text(), "100");
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(text->text(), "99");
    EXPECT_EQ(d.GetJpegQuality(), 99);
    d.Hide();
}

// Each box, clicked, reaches its own getter only; each setter ticks its box.
TEST(WindowFlashSettings, EachBoxReachesItsSetting)
{
    EX_FlashSettingsDialog d(nullptr);
    QDialog* dialog = Shown(d);
    struct Box {
        const char* name;
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    const Box boxes[] = {
        {"m_chProtect", [&] { return d.GetProtectMovie(); }, [&](bool on) { d.SetProtectMovie(on); }},
        {"m_chExportClip", [&] { return d.GetExportClip(); }, [&](bool on) { d.SetExportClip(on); }},
        {"m_chExportPalette", [&] { return d.GetExportPalette(); }, [&](bool on) { d.SetExportPalette(on); }},
        {"m_chCompress", [&] { return d.GetKompress(); }, [&](bool on) { d.SetKompress(on); }},
        {"m_chIncludePreloader", [&] { return d.GetIncludePreloader(); }, [&](bool on) { d.SetIncludePreloader(on); }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        auto* box = dialog->findChild<QCheckBox*>(b.name);
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(b.get());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(b.get());
        int ticked = 0;
        for (const Box& other : boxes)
            ticked += other.get();
        EXPECT_EQ(ticked, 1) << "one box, one setting";
        b.set(false);
        EXPECT_FALSE(box->isChecked());
        b.set(true);
        EXPECT_TRUE(box->isChecked());
        b.set(false);
    }
    d.Hide();
}

// Settings 2: the exporter opens the dialog with the stored values; OK
// stores what the user set there, Cancel stores nothing and stops the export.
TEST(WindowFlashSettings, ExporterOpensTheDialogAndStoresWhatIsAccepted)
{
    extest::TwoScenes p;
    const UT_String group("Export");
    PR_Preferences::DeleteUserPref(group);
    PR_Preferences::StoreUserPref(group, UT_String("FlashJpegQuality"), 42);
    PR_Preferences::StoreUserPref(group, UT_String("FlashPalette"), 1);
    const PL_FileSpec file(UT_String("/tmp/unused.swf"));

    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        EX_FlashSettingsDialog d(nullptr);
        bool acted = false;
        WhenShown(d, [&] {
            acted = true;
            EXPECT_EQ(d.QualityText()->text(), "42");
            EXPECT_TRUE(d.GetExportPalette());
            EXPECT_FALSE(d.GetKompress());
            d.QualityText()->setFocus();
            d.QualityText()->selectAll();
            QTest::keyClicks(d.QualityText(), "67");
            auto* compress = d.GetDialog()->findChild<QCheckBox*>("m_chCompress");
            QTest::mouseClick(compress, Qt::LeftButton, {}, QPoint(8, compress->height() / 2));
            auto* pair = d.GetDialog()->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
            QPushButton* button = accept ? pair->getOKButton() : pair->getCancelButton();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EX_FlashExporter exporter;
        EXPECT_EQ(exporter.PrepareExport(0, file, p.WholeAnimation(), nullptr, EX_ExporterBase::kCustomizationDialog,
                                         &d, 0),
                  accept);
        EXPECT_TRUE(acted);
        EXPECT_EQ(PR_Preferences::LoadUserPref(group, UT_String("FlashJpegQuality"), -1), accept ? 67 : 42);
        EXPECT_EQ(PR_Preferences::LoadUserPref(group, UT_String("FlashCompression"), -1), accept ? 1 : -1);
        EXPECT_EQ(PR_Preferences::LoadUserPref(group, UT_String("FlashPalette"), -1), 1);
    }
}
