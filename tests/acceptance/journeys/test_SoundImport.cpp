// Journey: sounds brought into a new project. File > Import Files... takes a
// WAV and an MP3 (written by sox and ffmpeg for the journey); each is
// decoded and placed on the exposure sheet as one "Insert Files" step, and
// the sheet shows the sound on as many cells as it lasts frames at the new
// project's 12 frames a second (duration x rate + 1, whole frames): 0.3 s
// of WAV on 4 cells, 0.24 s of MP3 on 3 (with its encoder delay and
// padding it would reach a fourth); the first names the sound, the others
// are numbered, the cells after stay empty.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"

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
    return p.waitForFinished(60000) && p.exitCode() == 0;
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

} // namespace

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
        const QImage before = s.Keep("sheet-before-" + name, cells.rect);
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
        const QImage after = s.Keep("sheet-" + name, cells.rect);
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
