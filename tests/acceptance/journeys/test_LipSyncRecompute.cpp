// Journey: the mouths of a sound are detected again on demand. A sentence
// (the recogniser's held-out fixture, brought to 22.05 kHz by sox and cut
// to 2.57 s: 61.68 frames at 24 fps, so the mouths fill every frame of the
// clip and come out valid) is imported into a new project; "Lip-Sync" on its cell's menu computes the
// mouths; then "Recompute Lip-Sync" on the menu of a cell showing mouths is
// offered and, chosen, detects them again as a "Recompute Lip-Sync" step.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QProcess>

namespace {

class LipSyncRecompute : public ::testing::TestWithParam<AcBackend> {};

const char* const kRecomputeSpeech = VZ_SOURCE_ROOT "/tests/media/data/lipsync-heldout-flite.wav";

bool SoxForRecompute(const QStringList& args)
{
    QProcess p;
    p.start("sox", args);
    return vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
}

} // namespace

TEST_P(LipSyncRecompute, ShownMouthsCanBeDetectedAgain)
{
    AcSession s(GetParam(), AcTestName());
    const QString voice = s.Home() + "/Voice.wav";
    ASSERT_TRUE(SoxForRecompute({kRecomputeSpeech, "-r", "22050", "-c", "1", "-b", "16", voice, "trim", "0", "2.57"}));

    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(voice);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    const QRect soundCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(soundCell.isEmpty());

    // Lip-Sync, the last row of the sound cell's menu.
    const AcMenuEntry show = AcPopupItem(s, soundCell.center(), 1, "sound");
    ASSERT_TRUE(show.IsValid());
    s.Click(show.at);
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("push button", "Undo Show Lip-Sync"), 120000).IsValid());

    // Recompute Lip-Sync, eighth row from the foot of a mouth cell's menu.
    const AcMenuEntry recompute = AcPopupItem(s, soundCell.center(), 8, "lipsync");
    ASSERT_TRUE(recompute.IsValid());
    ASSERT_TRUE(recompute.enabled) << "Recompute Lip-Sync shows disabled while the mouths show";
    s.Click(recompute.at);
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("push button", "Undo Recompute Lip-Sync"), 120000).IsValid());
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "left open: " << window.title.toStdString();
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, LipSyncRecompute, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
