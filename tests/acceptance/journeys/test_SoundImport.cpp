// Journey: sounds brought into a new project. File > Import Files... takes a
// WAV and an MP3 (written by sox and ffmpeg for the journey); each is
// decoded and placed on the exposure sheet as one "Insert Files" step, and
// the sheet shows the sound on as many cells as it lasts frames at the new
// project's 12 frames a second (duration x rate + 1, whole frames): 0.3 s
// of WAV on 4 cells, 0.24 s of MP3 on 3 (with its encoder delay and
// padding it would reach a fourth); the first names the sound, the others
// are numbered, the cells after stay empty.
//
// A sound loud in its first half and silent in its second shows that
// waveform in the timeline once inserted: tall columns over the loud half,
// the baseline alone over the silent half; saved, the project holds its
// overview beside it, the upper bytes of sox's 1500 Hz rendering.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"
#include "support/RunQueueClock.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstdlib>

namespace {

class SoundImport : public ::testing::TestWithParam<AcBackend> {};

bool Make(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
}

// Rows of the box holding text: dark pixels, but fewer than a grid line's.
int TextRuns(const QImage& sheet, const QRect& box)
{
    int runs = 0;
    bool inText = false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int dark = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            if (QColor(sheet.pixel(x, y)).lightness() < 110)
                ++dark;
        const bool text = dark > 0 && dark < box.width() * 6 / 10;
        if (text && !inText)
            ++runs;
        inText = text;
    }
    return runs;
}

// Columns of the shot holding a dark vertical run of at least `tall`
// pixels (the timeline draws waveform columns black from a baseline up).
std::vector<bool> TallDarkColumns(const QImage& shot, int tall)
{
    std::vector<bool> columns(size_t(shot.width()), false);
    for (int x = 0; x < shot.width(); ++x) {
        int run = 0;
        for (int y = 0; y < shot.height() && !columns[size_t(x)]; ++y) {
            run = QColor(shot.pixel(x, y)).lightness() < 40 ? run + 1 : 0;
            columns[size_t(x)] = run >= tall;
        }
    }
    return columns;
}

// The longest run of set columns: (first, length).
std::pair<int, int> LongestRun(const std::vector<bool>& columns)
{
    std::pair<int, int> best{-1, 0};
    for (int x = 0, start = -1; x <= int(columns.size()); ++x) {
        const bool set = x < int(columns.size()) && columns[size_t(x)];
        if (set && start < 0)
            start = x;
        if (!set && start >= 0) {
            if (x - start > best.second)
                best = {start, x - start};
            start = -1;
        }
    }
    return best;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_P(SoundImport, TheInsertedSoundShowsItsWaveformAndKeepsItsOverview)
{
    AcSession s(GetParam(), AcTestName());
    const QString wav = s.Home() + "/Wave.wav";
    // 1 s of stereo: loud low tones (faded out, so that no step rings in
    // the resamplers), then as long silent.
    ASSERT_TRUE(Make("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", wav, "synth", "0.5", "sine", "110", "sine",
                             "70", "gain", "-1", "fade", "t", "0", "0.5", "0.04", "pad", "0", "0.5"}));
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    // The timeline panel: the largest node named by its title.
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
    s.WaitStill(timeline.rect);
    const QImage before = s.Keep("timeline-before", timeline.rect);

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(wav);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    s.WaitStill(timeline.rect);
    const QRect changed = AcChangedBox(before, s.Keep("timeline-sound", timeline.rect));
    ASSERT_FALSE(changed.isEmpty()) << "the timeline shows no new element";
    // The waveform command, third from the foot of the tracks' menu (no
    // element selected): hidden, then shown again, which computes them.
    const QPoint empty(timeline.rect.left() + timeline.rect.width() * 7 / 10,
                       timeline.rect.top() + timeline.rect.height() * 7 / 10);
    s.Click(empty);
    s.WaitStill(timeline.rect);
    const QImage deselected = s.Keep("timeline-deselected", timeline.rect);
    EXPECT_LT(LongestRun(TallDarkColumns(deselected, 6)).second, 20) << "a waveform before the command";
    for (const char* step : {"hide", "show"}) {
        s.Click(empty, 3);
        s.WaitStill(timeline.rect.adjusted(0, 0, 300, 300));
        s.Keep(QString("menu-") + step, timeline.rect.adjusted(0, 0, 300, 300));
        for (int i = 0; i < 3; ++i)
            s.Key("Up");
        s.Key("Return");
        s.WaitStill(timeline.rect);
    }
    // Sampling the sound takes a moment: the waveform shows once it is done.
    s.WaitFor([&] { return LongestRun(TallDarkColumns(s.Shot(timeline.rect), 6)).second >= 20; }, 30000,
              "the waveform");
    s.WaitStill(timeline.rect);
    const QImage after = s.Keep("timeline-waveform", timeline.rect);
    EXPECT_FALSE(AcChangedBox(deselected, after).isEmpty()) << "the waveform command changed nothing";
    // The loud half: one run of tall columns; right after it, as wide
    // again, the silent half leaves only the baseline.
    const std::vector<bool> tall = TallDarkColumns(after, 6);
    const auto [first, width] = LongestRun(tall);
    ASSERT_GE(width, 20) << "no waveform over the loud half";
    int dots = 0;
    for (int x = first + width + 2; x < std::min(after.width(), first + 2 * width - 2); ++x) {
        EXPECT_FALSE(tall[size_t(x)]) << "a tall column over the silent half at " << x;
        for (int y = 0; y < after.height(); ++y)
            if (QColor(after.pixel(x, y)).lightness() < 40 && y > changed.top() && y <= changed.bottom()) {
                ++dots;
                break;
            }
    }
    EXPECT_GE(dots, width / 2) << "the silent half shows no baseline";

    // The exposure sheet's thumbnails (Show Thumbnails, fourth from the foot
    // of its menu beside the frame numbers): the sound's cells draw the
    // overview, a loud frame as black bars either side of each channel's axis.
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect);
    const QImage plain = s.Keep("sheet-plain", AcSheetArea(s, cells));
    const AcMenuEntry show = AcPopupItem(s, QPoint(cells.rect.left() - 12, cells.rect.top() + 30), 4, "sheet");
    ASSERT_TRUE(show.IsValid());
    ASSERT_TRUE(show.enabled);
    s.Click(show.at);
    s.WaitFor([&] { return !AcChangedBox(plain, s.Shot(AcSheetArea(s, cells))).isEmpty(); }, 30000, "the thumbnails");
    s.WaitStill(cells.rect);
    const QImage thumbnails = s.Keep("sheet-thumbnails", AcSheetArea(s, cells));
    const QRect current = AcSheetCurrentCell(s, cells).translated(-cells.rect.topLeft());
    ASSERT_FALSE(current.isEmpty());
    int black = 0;
    // Above the cell's text strip (its last 20 rows).
    for (int y = current.top(); y < current.bottom() - 20; ++y)
        for (int x = current.left(); x <= current.right(); ++x)
            black += QColor(thumbnails.pixel(x, y)).lightness() < 30;
    EXPECT_GE(black, 300) << "the first frame's cell shows no waveform";

    // Saved: the overview lies beside the sound, one pair per 1/1500 s.
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Waves");
    s.Key("Return");
    QString wff;
    s.WaitFor(
        [&] {
            QDirIterator it(s.Home() + "/Waves.vzpd", {"*.wff"}, QDir::Files, QDirIterator::Subdirectories);
            wff = it.hasNext() ? it.next() : QString();
            return !wff.isEmpty();
        },
        30000, "the saved overview");
    ASSERT_FALSE(wff.isEmpty());
    QProcess sox;
    sox.start("sox", {"-V1", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-r", "1500", "-c", "2", "-"});
    ASSERT_TRUE(vztest::WaitForFinished(sox, 60000));
    const QByteArray ref = sox.readAllStandardOutput();
    QByteArray ours;
    s.WaitFor([&] { return (ours = ReadAll(wff)).size() == 4 + ref.size() / 2; }, 30000, "the whole overview file");
    ASSERT_EQ(ours.left(4), QByteArray("BINW"));
    ASSERT_EQ(ours.size(), 4 + ref.size() / 2);
    int most = 0, where = -1;
    // The first and last pairs are each resampler's own filter edge.
    for (int i = 4; i + 4 < ref.size() / 2; ++i) {
        const int16_t sample = int16_t(uint8_t(ref[2 * i]) | (uint8_t(ref[2 * i + 1]) << 8));
        const int d = std::abs(int(static_cast<signed char>(ours[4 + i])) - (sample >> 8));
        if (d > most) {
            most = d;
            where = i;
        }
    }
    EXPECT_LE(most, 1) << "at byte " << where << " of " << ref.size() / 2;
    EXPECT_TRUE(s.Running());
}

TEST_P(SoundImport, WavAndMp3ShowTheirLengthInFrames)
{
    AcSession s(GetParam(), AcTestName());
    const QString wav = s.Home() + "/Tone.wav";
    const QString source = s.Home() + "/voice.wav";
    const QString mp3 = s.Home() + "/Voice.mp3";
    ASSERT_TRUE(Make("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", wav, "synth", "0.3", "sine", "440"}));
    ASSERT_TRUE(Make("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "0.24", "sawtooth", "140",
                             "tremolo", "4", "90"}));
    ASSERT_TRUE(Make("ffmpeg", {"-y", "-v", "error", "-i", source, "-c:a", "libmp3lame", "-b:a", "96k", mp3}));

    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());

    const struct {
        QString file;
        int frames;
    } sounds[] = {{wav, 4}, {mp3, 3}};
    for (const auto& sound : sounds) {
        const QString name = sound.file.section('/', -1);
        s.WaitStill(cells.rect);
        const QImage before = s.Keep("sheet-before-" + name, AcSheetArea(s, cells));
        ASSERT_TRUE(s.MenuItem({"File", "Import Files..."}).Enabled());
        s.CloseMenus();
        s.Choose({"File", "Import Files..."});
        ASSERT_TRUE(s.WaitDialog().IsValid()) << "no file dialog for " << name.toStdString();
        s.Key("ctrl+a");
        s.Type(sound.file);
        s.Key("Return");
        s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step of " + name);
        for (const AcWindow& window : s.Windows())
            EXPECT_FALSE(window.dialog) << name.toStdString() << ": " << window.title.toStdString();
        s.WaitStill(cells.rect);
        const QImage after = s.Keep("sheet-" + name, AcSheetArea(s, cells));
        ASSERT_FALSE(AcChangedBox(before, after).isEmpty()) << name.toStdString() << " left the sheet as it was";
        // The new sound's first cell is the current one (its name); the
        // cells below it are numbered 2 to the sound's length, then empty.
        const QRect first = AcSheetCurrentCell(s, cells).translated(-cells.rect.topLeft());
        ASSERT_FALSE(first.isEmpty());
        const QRect below(first.left(), first.bottom() + 2, first.width(), after.height() - first.bottom() - 3);
        ASSERT_GT(below.height(), first.height() * sound.frames) << "the sheet shows too few rows";
        EXPECT_EQ(TextRuns(after, below) + 1, sound.frames) << name.toStdString();
        s.Choose({"Edit", "Undo Insert Files"});
        s.WaitFor([&] { return AcUndoText(s) != "Undo Insert Files"; }, 30000, "the undo of " + name);
    }
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundImport, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
