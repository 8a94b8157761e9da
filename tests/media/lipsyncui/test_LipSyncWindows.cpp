// The lip-sync progress window and mapping dialog in real windows (Xvfb).
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "media/MMX_MediaGateway.h"
#include "media/lipsync/LS_SoundConverter.h"
#include "media/lipsyncui/LS_LipSyncProgress.h"
#include "media/lipsyncui/LS_MappingDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Returns the first visible push button under the window, or nullptr if there is none. Because
// hidden buttons are skipped, it finds nothing until the window has been shown.
QPushButton* CancelOf(GUT_ProgressWnd* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible())
            return b;
    return nullptr;
}

// Each chunk owns 100 units of the bar and each SetMax call starts the next chunk. With 3 chunks
// the maximum is 300; step 1598 of 1598 in the first gives 100, and 799 of 1598 in the second
// gives 100 + 50 = 150.
TEST(WindowLipSyncProgress, ChunksShareOneBar)
{
    CLipSyncProgress progress(0, nullptr);
    GUT_ProgressWnd* window = progress.Window();
    EXPECT_EQ(window->windowTitle(), "Lip-sync");
    EXPECT_EQ(window->labelText(), "Computing lip-sync data...");
    EXPECT_TRUE(window->isModal());
    progress.SetBuffNumber(3);
    progress.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->maximum(), 300);
    progress.SetMax(1598);
    EXPECT_TRUE(progress.StepTo(1598));
    EXPECT_EQ(window->value(), 100);
    progress.SetMax(1598);
    EXPECT_TRUE(progress.StepTo(799));
    EXPECT_EQ(window->value(), 150);
    // A run taking more chunks than it expected holds the bar at its end.
    progress.SetMax(10);
    // This is the fourth SetMax against three announced chunks. Half of a fourth chunk would be
    // 350, so the value must stay at 300.
    progress.SetMax(10);
    EXPECT_TRUE(progress.StepTo(5));
    EXPECT_EQ(window->value(), 300);
    progress.Hide();
    EXPECT_FALSE(window->isVisible());
}

// Made-up speech for a run: a buzz with pauses, at the asked rate.
class Buzz : public SE_SoundDataIteratorInterface {
public:
    // Only the rate is kept; the samples are 16-bit mono whatever the two ints ask for.
    bool Begin(unsigned long rate, int, int) override
    {
        m_rate = rate;
        return true;
    }
    // Serves two seconds in total, 16000 samples at 8000 Hz, cutting the last block short. Once
    // all are served it sets frames to 0 and returns false, which ends the reading.
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        const unsigned long n = std::min(frames, 2 * m_rate - m_pos);
        for (unsigned long i = 0; i < n; ++i) {
            const double t = double(m_pos + i) / double(m_rate);
            // Every half second holds 0.3 s at amplitude 5000 and then 0.2 s at 50. At t = 0.7 the
            // remainder is 0.2, so the buzz is loud; at t = 0.9 it is 0.4, so it is quiet.
            static_cast<short*>(out)[i] = short((std::fmod(t, 0.5) < 0.3 ? 5000 : 50) * std::sin(2 * M_PI * 140 * t));
        }
        m_pos += n;
        frames = n;
        return n > 0;
    }

private:
    unsigned long m_rate = 8000;
    unsigned long m_pos = 0;
};

// Carries no sound data of its own: the samples come from the iterator that BuzzFactory hands out.
// Its out time of 2.0 matches the two seconds Buzz serves.
class BuzzBuffer : public SE_SoundBufferIntrf {
public:
    BuzzBuffer() : SE_SoundBufferIntrf(UT_SharedPtr<SE_SoundData>())
    {
        SE_SoundBufferDesc desc;
        desc.m_outTime = 2.0f;
        desc.m_stopFrame = 100;
        SetProperties(desc);
    }
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
};

class BuzzFactory : public SE_SoundBufferFactoryAbstract {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData>, const SE_SoundBufferDesc&) override { return nullptr; }
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData>, int) override { return nullptr; }
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf*) override { return nullptr; }
    // A new iterator for each call, so both cells read the buzz from its start.
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf*) override { return new Buzz; }
};

// Counts the frame steps after Cancel was clicked.
class WatchedProgress : public CLipSyncProgress {
public:
    WatchedProgress() : CLipSyncProgress(0, nullptr) {}
    bool StepTo(int frame) override
    {
        // Tested before the click below can set the flag, so the step that makes the click is not
        // counted.
        if (clicked)
            ++stepsAfterClick;
        const bool go = CLipSyncProgress::StepTo(frame);
        // The base class has already answered for step 20 when the click is made, so that step
        // still returns its earlier result and the refusal shows up on the following one.
        if (!clicked && frame == 20) {
            QPushButton* cancel = CancelOf(Window());
            if (cancel) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                clicked = true;
            }
        }
        if (!go)
            ++refusals;
        return go;
    }
    bool clicked = false;
    int stepsAfterClick = 0;
    int refusals = 0;
};

TEST(WindowLipSyncProgress, CancelStopsTheRunAfterTheCurrentFrameStep)
{
    BuzzFactory factory;
    SE_SoundBufferFactoryAbstract* previous = SE_SoundBufferFactoryAbstract::m_impl;
    SE_SoundBufferFactoryAbstract::m_impl = &factory;
    BuzzBuffer a, b;
    AS_DopeSheetSoundCell first(&a), second(&b);
    // Gives the second cell a mouth before the run, so the test can tell that a cancelled run
    // leaves earlier results alone as well as adding none to the first cell.
    second.SetLipSyncInfo(0, 6, false);
    std::vector<AS_DopeSheetSoundCell*> cells{&first, &second};
    WatchedProgress progress;
    LipSyncAlgorithm().CoreLipSyncCompute(cells, 24.0, &progress);
    // Restored ahead of the assertions: a failing ASSERT returns at once, and the global pointer
    // would be left on a factory that dies with this test.
    SE_SoundBufferFactoryAbstract::m_impl = previous;
    ASSERT_TRUE(progress.clicked);
    // The click lands on the step it was made in: the next one reports it.
    EXPECT_EQ(progress.stepsAfterClick, 1);
    EXPECT_EQ(progress.refusals, 1);
    EXPECT_TRUE(first.GetMouths().empty());
    EXPECT_EQ(second.GetMouths(), std::vector<char>{6});
    // The test itself never hides the window, so the run has to do it even when cancelled.
    EXPECT_FALSE(progress.Window()->isVisible());
}

TEST(WindowLipSyncProgress, TheGatewayMakesTheWindow)
{
    std::unique_ptr<SE_SoundConverterProgressIntrf> made(MMX_MediaGateway::Instance().CreateLipSyncProgress(nullptr));
    EXPECT_NE(dynamic_cast<CLipSyncProgress*>(made.get()), nullptr);
}

class WindowLipSyncMapping : public ::testing::Test {
protected:
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void Open()
    {
        dialog = std::make_unique<LipSyncMappingDlg>(UT_String("Voice"), names, selected, mapping, nullptr);
        dialog->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetDialog()));
    }
    QLineEdit* Edit(const char* name) { return dialog->GetDialog()->findChild<QLineEdit*>(name); }
    void ClickOK()
    {
        auto* buttons = dialog->GetDialog()->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->getOKButton(), Qt::LeftButton);
    }
    std::vector<UT_String> names{UT_String("Mouths"), UT_String("Head"), UT_String("Eyes")};
    // 99 and "old" are values no accepted answer contains, so a result the dialog failed to write
    // back is noticed.
    unsigned long selected = 99;
    std::vector<UT_String> mapping{UT_String("old")};
    // Declared last so that it is destroyed first, while the names, index and mapping it was given
    // still exist.
    std::unique_ptr<LipSyncMappingDlg> dialog;
};

TEST_F(WindowLipSyncMapping, ShowsTheSoundTheElementsAndTheMouths)
{
    Open();
    QDialog* d = dialog->GetDialog();
    EXPECT_EQ(Edit("m_soundEdit")->text(), "Voice");
    auto* combo = d->findChild<QComboBox*>("m_destinationComboBox");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Mouths");
    EXPECT_EQ(combo->itemText(1), "Head");
    EXPECT_EQ(combo->itemText(2), "Eyes");
    EXPECT_EQ(combo->currentIndex(), 0);
    for (const char* label : {"m_soundPixmapLabel", "m_destinationPixmapLabel", "m_aPixmapLabel", "m_bPixmapLabel",
                              "m_cPixmapLabel", "m_dPixmapLabel", "m_ePixmapLabel", "m_fPixmapLabel", "m_gPixmapLabel",
                              "m_xPixmapLabel"}) {
        auto* l = d->findChild<QLabel*>(label);
        ASSERT_NE(l, nullptr) << label;
        // A picture that could not be loaded leaves a null pixmap, so this catches missing icons
        // as well as unset labels.
        EXPECT_FALSE(l->pixmap().isNull()) << label;
    }
}

// Accepting always yields eight entries in the order A to G, then X. A cleared edit gives an empty
// string in its own place, so clearing D empties entry 3 without shifting the rest, and choosing
// entry 2 of the combo returns index 2.
TEST_F(WindowLipSyncMapping, AcceptedAnswers)
{
    const struct {
        const char* what;
        const char* cleared;  // an edit emptied first, or null
        int choose;
        std::vector<const char*> expected;
        unsigned long index;
    } cases[] = {
        {"without edits", nullptr, -1, {"A", "B", "C", "D", "E", "F", "G", "X"}, 0},
        {"a cleared edit", "m_dEdit", 2, {"A", "B", "C", "", "E", "F", "G", "X"}, 2},
    };
    for (const auto& c : cases) {
        Open();
        if (c.cleared) {
            QLineEdit* edit = Edit(c.cleared);
            edit->setFocus();
            edit->selectAll();
            // With the whole text selected, one Backspace empties the edit through the same key
            // handling a user's typing takes.
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        if (c.choose >= 0)
            dialog->GetDialog()->findChild<QComboBox*>("m_destinationComboBox")->setCurrentIndex(c.choose);
        ClickOK();
        EXPECT_EQ(dialog->Result(), 1) << c.what;
        ASSERT_EQ(mapping.size(), 8u) << c.what;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(mapping[i].utf8(), c.expected[i]) << c.what << " " << i;
        EXPECT_EQ(selected, c.index) << c.what;
        // Closes this case's dialog before the next Open, which would otherwise build the new one
        // while the old still stood.
        dialog.reset();
    }
}

TEST_F(WindowLipSyncMapping, TheGatewayRunsItModally)
{
    int chosen = -1;
    std::vector<UT_String> answer;
    // The gateway call below blocks until the dialog closes, so the click is queued beforehand and
    // runs from the dialog's own event loop. The poll repeats every 20 ms until the dialog is
    // visible.
    QTimer::singleShot(0, [] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* buttons = w->isVisible() ? w->findChild<UI_OKCancelButtons*>("m_OKCancelButtons") : nullptr;
                // The m_xEdit field tells the mapping dialog from other windows with the same
                // buttons.
                if (buttons && w->findChild<QLineEdit*>("m_xEdit")) {
                    // Deferred because the timer is still running this very handler.
                    poll->deleteLater();
                    QTest::mouseClick(buttons->getCancelButton(), Qt::LeftButton);
                    return;
                }
            }
        });
        poll->start(20);
    });
    EXPECT_FALSE(MMX_MediaGateway::Instance().LipSyncMapping(nullptr, UT_String("Voice"), names, chosen, answer));
    // Cancelling must leave both outputs as the caller set them.
    EXPECT_EQ(chosen, -1);
    EXPECT_TRUE(answer.empty());
}

} // namespace
