// Journey: a movie with its sound brought into a new project. File > Import
// Files... takes a one-second movie (12 pictures a second and a tone,
// written by ffmpeg for the journey); the import options dialog shows the
// movie's options alone and is accepted; the movie comes in as one "Insert
// Files" step: a bitmap element and a sound element on the timeline, saved
// as twelve pictures and the movie's sound; one undo takes both back.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"
#include "support/RunQueueClock.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>

namespace {

class MovieImport : public ::testing::TestWithParam<AcBackend> {};

bool MakeMovie(const QString& path)
{
    QProcess p;
    p.start("ffmpeg", {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=12:duration=1", "-f",
                       "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                       "-c:a", "pcm_s16le", "-shortest", path});
    return vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
}

} // namespace

TEST_P(MovieImport, MovieAndItsSoundComeInAsOneStep)
{
    AcSession s(GetParam(), AcTestName());
    const QString movie = s.Home() + "/Clip.mov";
    ASSERT_TRUE(MakeMovie(movie));
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode timeline = AcTimelinePanel(s);
    ASSERT_TRUE(timeline.IsValid());
    s.WaitStill(timeline.rect);
    const QImage before = s.Keep("timeline-before", timeline.rect);
    const QString undoBefore = AcUndoText(s);

    ASSERT_TRUE(s.MenuItem({"File", "Import Files..."}).Enabled());
    s.CloseMenus();
    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid()) << "no file dialog";
    s.Key("ctrl+a");
    s.Type(movie);
    s.Key("Return");
    // Only the movie's options apply: its opacity box, no layer or scale box.
    bool movieOnly = false;
    ASSERT_TRUE(AcWaitAndAnswerImportOptions(s, 30000, [&](const AcNode& dialog) {
        const AcNode opacity = s.WaitNode(AcQuery::Match("check box", "^Override opacity"), 10000, dialog);
        const AcNode layers = s.Find(AcQuery::Match("check box", "^Keep layers"), dialog);
        movieOnly = opacity.IsValid() && (!layers.IsValid() || !layers.Showing());
    })) << "no import options";
    EXPECT_TRUE(movieOnly) << "the options dialog shows more than the movie's options";

    ASSERT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 120000, "the Insert Files step"));
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "the import said something: " << window.title.toStdString();
    s.WaitStill(timeline.rect);
    const QImage imported = s.Keep("timeline-imported", timeline.rect);
    EXPECT_FALSE(AcChangedBox(before, imported).isEmpty()) << "the timeline shows no new element";

    // Saved, the project holds the twelve pictures and the movie's sound.
    const QString folder = s.Home() + "/Clip.vzpd";
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Clip");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Clip")).IsValid()) << "not saved";
    int pictures = 0;
    bool sound = false;
    s.WaitFor(
        [&] {
            pictures = 0;
            sound = false;
            for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QString file = it.next();
                const QString lower = file.section('/', -1).toLower();
                sound = sound || lower == "clip.mov";
                pictures += lower.endsWith(".tga") || lower.endsWith(".png") || lower.endsWith(".rdc") ||
                            lower.endsWith(".tvg") || lower.endsWith(".vzt");
            }
            return sound && pictures >= 12;
        },
        30000, "the saved pictures and sound");
    EXPECT_TRUE(sound) << "no sound file saved in " << folder.toStdString();
    EXPECT_GE(pictures, 12) << "the movie's pictures are not all saved";

    // One undo takes the bitmap and the sound element back.
    s.Choose({"Edit", "Undo Insert Files"});
    s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo of the movie");
    s.WaitStill(timeline.rect);
    EXPECT_TRUE(AcSameImage(s.Keep("timeline-undone", timeline.rect), before)) << "undone differs from before";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, MovieImport, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
