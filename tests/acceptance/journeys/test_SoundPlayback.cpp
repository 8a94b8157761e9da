// Sound heard from the exposure sheet and the timeline: an imported sound
// played from a selected frame sounds from that frame's time; the playback
// range plays it while the current frame advances. Xvfb has no sound output; the program's
// silent output appends every block it would have played to the file
// VZ_SOUND_RECORD names, which the journey compares with sox's rendering.

#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <algorithm>

#include <QFile>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class SoundPlayback : public ::testing::TestWithParam<AcBackend> {};

QByteArray RunTool(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

std::vector<int16_t> Samples(const QByteArray& raw)
{
    std::vector<int16_t> out(size_t(raw.size()) / 2);
    std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

} // namespace

TEST_P(SoundPlayback, PlayCurrentSoundSoundsFromTheSelectedFrame)
{
    AcSession s(GetParam(), AcTestName());
    const QString wav = s.Home() + "/Tone.wav";
    const QString heard = s.Home() + "/heard.raw";
    bool ok = false;
    RunTool("sox", {"-r", "22050", "-c", "2", "-n", "-b", "16", wav, "synth", "3", "sine", "300", "sine", "450", "gain",
                "-6"},
        &ok);
    ASSERT_TRUE(ok);
    const std::vector<int16_t> reference = Samples(RunTool(
        "sox", {"-D", "-V1", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-r", "22050", "-c", "2", "-"},
        &ok));
    ASSERT_TRUE(ok);
    qputenv("VZ_SOUND_RECORD", heard.toLocal8Bit());
    const bool started = AcStartWithNewProject(s).IsValid();
    qunsetenv("VZ_SOUND_RECORD");
    ASSERT_TRUE(started);

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(wav);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    EXPECT_FALSE(QFile::exists(heard)) << "sound before any playback";

    // The sound's cell on frame 5 selected, its menu's Play Current Sound
    // (third row from the foot): the sound from frame 5's time (4 / 24 s).
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const QRect first = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(first.isEmpty());
    const QPoint fifth = first.center() + QPoint(0, 4 * first.height());
    s.Click(fifth);
    s.WaitStill(cells.rect);
    const AcMenuEntry play = AcPopupItem(s, fifth, 3, "play-current-sound");
    ASSERT_TRUE(play.IsValid());
    EXPECT_TRUE(play.enabled);
    s.Click(play.at);
    s.WaitFor([&] { return QFileInfo(heard).size() >= 2 * 8192 * 4; }, 30000, "two blocks heard");
    QFile file(heard);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<int16_t> got = Samples(file.readAll());
    const size_t from = 2 * (22050 * 4 / 24);
    ASSERT_GE(got.size(), size_t(2 * 8192 * 2));
    ASSERT_GE(reference.size(), from + got.size());
    int worst = 0;
    for (size_t i = 0; i < 2 * 8192 * 2; ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(reference[from + i])));
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(s.Running());
}

TEST_P(SoundPlayback, ScrubbingTheTimelineRulerSoundsASliceAFrame)
{
    AcSession s(GetParam(), AcTestName());
    const QString wav = s.Home() + "/Tone.wav";
    const QString heard = s.Home() + "/heard.raw";
    bool ok = false;
    RunTool("sox", {"-r", "22050", "-c", "2", "-n", "-b", "16", wav, "synth", "3", "sine", "300", "sine", "450",
                    "gain", "-6"},
            &ok);
    ASSERT_TRUE(ok);
    const std::vector<int16_t> reference = Samples(RunTool(
        "sox", {"-D", "-V1", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-r", "22050", "-c", "2", "-"},
        &ok));
    ASSERT_TRUE(ok);
    qputenv("VZ_SOUND_RECORD", heard.toLocal8Bit());
    const bool started = AcStartWithNewProject(s).IsValid();
    qunsetenv("VZ_SOUND_RECORD");
    ASSERT_TRUE(started);
    AcNode timeline;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Match("", "^Timeline \\[")))
                if (node.role != "page tab" && node.rect.width() * node.rect.height() >
                                                   timeline.rect.width() * timeline.rect.height())
                    timeline = node;
            return timeline.IsValid();
        },
        20000, "the timeline");
    ASSERT_TRUE(timeline.IsValid());

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(wav);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    s.WaitStill(timeline.rect);

    // The current frame's marker (pure red) starts in the ruler: dragged
    // from there along the ruler, frame by frame.
    const QImage shot = s.Keep("timeline", timeline.rect);
    QPoint marker;
    for (int y = 0; y < shot.height() && marker.isNull(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                marker = QPoint(x, y + 4);
                break;
            }
        }
    ASSERT_FALSE(marker.isNull()) << "no current-frame marker";
    const QPoint from = timeline.rect.topLeft() + marker;
    s.Drag({from, from + QPoint(30, 0), from + QPoint(60, 0), from + QPoint(90, 0)});
    // Slices of about one frame at 24 fps (918 frames) each.
    s.WaitFor([&] { return QFileInfo(heard).size() >= 2 * 918 * 4; }, 30000, "two slices heard");
    QFile file(heard);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<int16_t> got = Samples(file.readAll());
    // The first slice heard is one frame's sound. A jump to frame j starts at
    // j x 22050 / 24 frames in; each following frame goes on where the last
    // slice ended (918 frames a slice). On a busy machine the pointer can
    // reach a later frame before the press's slice is heard: the slices not
    // yet heard are dropped, and the first heard continues a run begun at an
    // earlier jump.
    ASSERT_GE(got.size(), size_t(2 * 918));
    int best = INT_MAX;
    for (int j = 0; j < 70; ++j)
        for (int m = 0; j + m < 70; ++m) {
            const size_t from = 2 * (size_t(float(j) / 24.0f * 22050.0f) + 918 * size_t(m));
            int worst = 0;
            for (size_t i = 0; i < 2 * 918 && worst <= best; ++i)
                worst = std::max(worst, std::abs(int(got[i]) - int(reference[from + i])));
            best = std::min(best, worst);
        }
    EXPECT_LE(best, 2);
    EXPECT_TRUE(s.Running());
}

TEST_P(SoundPlayback, PlayRangeSoundsTheSceneWhileTheCurrentFrameAdvances)
{
    AcSession s(GetParam(), AcTestName());
    const QString wav = s.Home() + "/Tone.wav";
    const QString heard = s.Home() + "/heard.raw";
    bool ok = false;
    RunTool("sox", {"-r", "22050", "-c", "2", "-n", "-b", "16", wav, "synth", "3", "sine", "300", "sine", "450",
                    "gain", "-6"},
            &ok);
    ASSERT_TRUE(ok);
    const std::vector<int16_t> reference = Samples(RunTool(
        "sox", {"-D", "-V1", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-r", "22050", "-c", "2", "-"},
        &ok));
    ASSERT_TRUE(ok);
    qputenv("VZ_SOUND_RECORD", heard.toLocal8Bit());
    const bool started = AcStartWithNewProject(s).IsValid();
    qunsetenv("VZ_SOUND_RECORD");
    ASSERT_TRUE(started);
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    // The current frame as the timeline's title names it.
    auto frameShown = [&](int frame) {
        return s.WaitFor([&] { return s.Find(AcQuery::Match("", QString("\\[Frame %1\\]$").arg(frame))).IsValid(); },
                         20000, QString("frame %1 current").arg(frame));
    };

    // A 3 s sound from frame 1, and drawings on frames 1 and 24: the
    // playback range fits the drawn frames, 1 to 24.
    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(wav);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    // The drawing element's first cell, beside the sound's, made current.
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const QRect soundCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(soundCell.isEmpty());
    s.Click(soundCell.center() + QPoint(soundCell.width(), 0));
    s.WaitStill(cells.rect);
    s.Key("alt+shift+r");
    const QPoint c = view.Centre();
    s.Drag({c - QPoint(30, 30), c + QPoint(30, 30)});
    s.WaitStill(view.rect);
    for (int frame = 2; frame <= 24; ++frame) {
        s.Key("period");
        ASSERT_TRUE(frameShown(frame));
    }
    s.Drag({c - QPoint(50, 50), c + QPoint(50, 50)});
    s.WaitStill(view.rect);
    s.Choose({"Play", "Go to Start"});
    ASSERT_TRUE(frameShown(1));
    EXPECT_FALSE(QFile::exists(heard)) << "sound before any playback";

    // Played from the Play menu: the title says so while it plays, the
    // sound is heard from the range's start, and the range plays to its
    // end frame.
    s.Choose({"Play", "Play Range"});
    s.WaitFor([&] { return QFileInfo(heard).size() >= 8192 * 4; }, 30000, "a block heard");
    ASSERT_TRUE(frameShown(24)) << "the playback ends on the range's last frame";
    QFile file(heard);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<int16_t> got = Samples(file.readAll());
    ASSERT_GE(got.size(), size_t(2 * 8192));
    int worst = 0;
    for (size_t i = 0; i < 2 * 8192; ++i)
        worst = std::max(worst, std::abs(int(got[i]) - int(reference[i])));
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundPlayback, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
