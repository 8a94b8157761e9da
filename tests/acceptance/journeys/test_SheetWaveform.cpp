// Journey: a sound's waveform in the exposure sheet. A two-second 220 Hz
// tone (sox) is imported into a new project; the sheet's Show Thumbnails
// toggle, on the sheet's tool bar, turns the sound column's cells into
// pictures of the waveform; the shot of the column is kept.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"
#include "support/RunQueueClock.h"

#include <QProcess>

namespace {

class SheetWaveform : public ::testing::TestWithParam<AcBackend> {};

bool SoxForWaveform(const QStringList& args)
{
    QProcess p;
    p.start("sox", args);
    return vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
}

} // namespace

TEST_P(SheetWaveform, ThumbnailsShowTheSoundsWaveform)
{
    AcSession s(GetParam(), AcTestName());
    const QString tone = s.Home() + "/Tone.wav";
    ASSERT_TRUE(SoxForWaveform({"-n", "-r", "22050", "-c", "1", "-b", "16", tone, "synth", "2", "sine", "220"}));

    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(tone);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    const QRect soundCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(soundCell.isEmpty());
    s.WaitStill(cells.rect);
    const QRect area = AcSheetArea(s, cells);
    const QRect column(soundCell.left(), area.top(), soundCell.width(), area.height());
    const QImage plain = s.Keep("column-plain", column);

    const AcNode toggle = s.WaitNode(AcQuery::Role("", "Show Thumbnails"));
    ASSERT_TRUE(toggle.IsValid()) << "no Show Thumbnails toggle";
    s.Click(toggle);
    s.WaitStill(cells.rect);
    const QImage waveform = s.Keep("column-waveform", column);
    EXPECT_FALSE(AcChangedBox(plain, waveform).isEmpty()) << "the sound column did not change";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, SheetWaveform, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
