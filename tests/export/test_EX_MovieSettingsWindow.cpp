// The movie settings window in a real window (Xvfb, openbox): choices made
// with keys and clicks are stored per format code and shown again the next
// time; a cancel keeps the stored ones.
#include "MovieTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/dialogs/EX_MovieSettingsDialog.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace mvtest;

namespace {

// The deletion at the start and the loads later use this same group, so the test sees just what
// the exporter stored there.
const UT_String kGroup("ExportQuickTime");

// Runs the window through the component as the exporter does, and acts on it
// from inside its event loop once it is up.
struct Driver {
    // Runs inside the window's own event loop, so it has to press OK or Cancel; otherwise Exec()
    // does not return. Set it before each prepare(): calling an empty std::function throws.
    std::function<void(EX_MovieSettingsDialog&)> act;
    int shown = 0;
    QPixmap sample;

    Driver()
    {
        // The callback captures this and stays installed until the destructor runs, so a Driver
        // must stay where it was built and outlive the exports that open the window.
        EX_MovieExportComponent::InstallDialog([this](EX_MovieExportComponent& c, const QImage& image, bool& cancelled) {
            EX_MovieSettingsDialog d(c, image, nullptr);
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, poll, [poll, &d, this] {
                // With a timeout of 0 this is a quick check, not a wait; a window that is not up
                // yet is looked at again on the next tick, 20 ms later.
                if (!d.GetDialog() || !d.GetDialog()->isVisible() || !QTest::qWaitForWindowExposed(d.GetDialog(), 0))
                    return;
                // Stopped before act(), whose simulated input can let events through: a further
                // tick would run act() twice. deleteLater() is needed because the timer's own slot
                // is still running.
                poll->stop();
                poll->deleteLater();
                ++shown;
                // Taken before act(), which closes the window.
                if (d.Sample() && !d.Sample()->pixmap().isNull())
                    sample = d.Sample()->pixmap();
                act(d);
            });
            poll->start(20);
            // Only a result of 1 counts as accepted. On a cancel the component is left without new
            // settings, and the flag tells the caller why 0 came back.
            cancelled = d.Exec() != 1;
            return cancelled ? 0 : c.SetSettingsFromAtomContainer(d.Settings());
        });
    }
    // Replaces the callback, which would otherwise point to a destroyed Driver.
    ~Driver() { EX_MovieSettingsDialog::Install(); }
};

void Click(QDialog* dialog, bool ok)
{
    auto* buttons = dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(ok ? buttons->getOKButton() : buttons->getCancelButton(), Qt::LeftButton);
}

void ChooseWithKeys(QComboBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Home goes to the first entry, so Down alone can reach the rest: an entry at index 2 takes
    // two presses. The count bounds the loop, and a text that is not in the list fails the check
    // at the end.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), text);
}

} // namespace

TEST(WindowMovieSettings, ChoicesAreStoredPerFormatAndShownAgainCancelKeepsThem)
{
    Installed installed;
    installed.gateway.withSound = false;
    GrowingSquares p;
    TestTempDir tmp;
    // Settings left from an earlier run would replace the defaults that the first window is
    // expected to show.
    PR_Preferences::DeleteUserPref(kGroup);
    Driver driver;
    // Each call builds a new exporter, so choices shown again later were not carried over in the
    // exporter object.
    auto prepare = [&](uint32_t format) {
        EX_QuickTimeExporter e;
        return e.PrepareExport(format, PL_FileSpec(UT_String(tmp.file("m").c_str())), p.WholeAnimation(), nullptr,
                               EX_ExporterBase::kCustomizationDialog, nullptr, 0);
    };

    // 'MooV': PNG, 32 bits, 10 frames a second, accepted.
    driver.act = [](EX_MovieSettingsDialog& d) {
        EXPECT_EQ(d.Codec()->currentText(), "Animation") << "the defaults are shown first";
        EXPECT_FALSE(d.Standard()->isVisible());
        ChooseWithKeys(d.Codec(), "PNG");
        ChooseWithKeys(d.Depth(), "Millions of Colours+");
        d.FrameRate()->setFocus();
        // Selecting first makes the typed digits replace the old rate instead of being added to
        // it.
        d.FrameRate()->selectAll();
        QTest::keyClicks(d.FrameRate(), "10");
        Click(d.GetDialog(), true);
    };
    ASSERT_TRUE(prepare(EX_MovieExportComponent::kQuickTimeMovie));
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(driver.sample.isNull()) << "a sample frame is shown";
    // The key is the format code with its four bytes reversed: 'MooV' is stored under "VooM", and
    // 'dvc!' below under "!cvd".
    const std::string stored = PR_Preferences::LoadUserBinaryPref(kGroup, UT_String("VooM"));
    EXPECT_EQ(EX_QuickTimeExporter::TryGetCodecType(stored), EX_FourCC("png "));
    EXPECT_EQ(EX_QuickTimeExporter::TryGetDepth(stored, 0), 32);
    EX_TemporalSettings tp;
    ASSERT_TRUE(EX_TemporalSettings::Read(stored, tp));
    // The rate is fixed point with 16 fraction bits: 10 frames a second is 655360.
    EXPECT_EQ(tp.frameRate, 10 << 16);

    // 'dvc!': its own settings; PAL chosen, then cancelled: nothing stored
    // for it, the 'MooV' choices untouched.
    driver.act = [](EX_MovieSettingsDialog& d) {
        EXPECT_TRUE(d.Standard()->isVisible());
        EXPECT_FALSE(d.Width()->isVisible());
        ChooseWithKeys(d.Standard(), d.Standard()->itemText(1));
        Click(d.GetDialog(), false);
    };
    EXPECT_FALSE(prepare(EX_MovieExportComponent::kDVStream)) << "a cancel ends the preparation";
    EXPECT_TRUE(PR_Preferences::LoadUserBinaryPref(kGroup, UT_String("!cvd")).empty());
    EXPECT_EQ(PR_Preferences::LoadUserBinaryPref(kGroup, UT_String("VooM")), stored);

    // 'MooV' again: the stored choices are shown; a cancel keeps them.
    driver.act = [](EX_MovieSettingsDialog& d) {
        EXPECT_EQ(d.Codec()->currentText(), "PNG");
        EXPECT_EQ(d.Depth()->currentText(), "Millions of Colours+");
        EXPECT_EQ(d.FrameRate()->value(), 10);
        // Changes the codec first, so that a cancel that stored it by mistake would alter the
        // bytes compared below.
        ChooseWithKeys(d.Codec(), "Animation");
        Click(d.GetDialog(), false);
    };
    EXPECT_FALSE(prepare(EX_MovieExportComponent::kQuickTimeMovie));
    EXPECT_EQ(PR_Preferences::LoadUserBinaryPref(kGroup, UT_String("VooM")), stored);
    // The checks inside act() count only if it ran; three windows for three calls show that none
    // was skipped.
    EXPECT_EQ(driver.shown, 3);
}
