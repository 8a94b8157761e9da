// Journey: a square drawn in a new project, then Play > Play Movie. The
// movie preview writes the scene as a QuickTime movie (Animation codec,
// the project's camera size and frame rate) that ffprobe reads while the
// preview dialog shows it; the file goes when the dialog closes. A second
// journey inserts a sound and exports through File > Export...: the movie
// holds both streams, the sound as long as the pictures.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Holds no state of its own: each test builds its own AcSession from the backend parameter and
// keeps its files under that session's home.
class MovieExport : public ::testing::TestWithParam<AcBackend> {};

// The newest non-empty preview movie under the folder; empty when none.
QString FindPreview(const QString& folder)
{
    QString found;
    QDirIterator it(folder, {"preview*.mov"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // An empty file is one whose writer has put nothing in it yet, so it does not count and
        // the caller's wait polls again.
        if (QFileInfo(path).size() == 0)
            continue;
        if (found.isEmpty() || QFileInfo(path).lastModified() > QFileInfo(found).lastModified())
            found = path;
    }
    return found;
}

// With -count_frames ffprobe decodes the streams, which is what fills nb_read_frames. If the run
// fails or prints no JSON, the object comes back empty, so the caller's format and video checks
// fail too.
QJsonObject Probe(const QString& path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,codec_name,width,height,nb_read_frames:format=format_name", "-of",
                            "json", path});
    vztest::WaitForFinished(probe, 120000);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

TEST_P(MovieExport, PlayMovieWritesAMovieThatFfprobeReads)
{
    AcSession s(GetParam(), AcTestName());
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());

    // A square with the rectangle tool, once it is current.
    AcChooseTool(s, "Rectangle Tool");
    const QPoint c = view.Centre();
    const QImage before = s.Shot(view.rect);
    s.Drag({c - QPoint(60, 60), c + QPoint(60, 60)});
    // The change is waited for before the stillness: the view is also still before the square
    // appears, so WaitStill alone could return too early.
    s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), before); }, 20000, "the square drawn");
    s.WaitStill(view.rect);

    s.Choose({"Play", "Play Movie"});
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Preview$"), 180000);
    ASSERT_TRUE(dialog.IsValid()) << "the preview dialog shows the written movie";
    s.Keep("preview");

    QString movie;
    s.WaitFor(
        [&] {
            // The path is kept outside the lambda because the checks after the wait need it.
            movie = FindPreview(s.Home());
            return !movie.isEmpty();
        },
        30000, "the preview movie on disk");
    ASSERT_FALSE(movie.isEmpty());
    const QJsonObject probe = Probe(movie);
    // ffprobe names this container by a comma-separated list of related formats, so the name is
    // searched for "mov" and not compared whole.
    EXPECT_TRUE(probe["format"].toObject()["format_name"].toString().contains("mov"));
    bool video = false, audio = false;
    for (const QJsonValue& v : probe["streams"].toArray()) {
        const QJsonObject stream = v.toObject();
        if (stream["codec_type"].toString() == "video") {
            video = true;
            // qtrle is ffmpeg's name for the QuickTime Animation codec.
            EXPECT_EQ(stream["codec_name"].toString(), "qtrle");
            EXPECT_GT(stream["width"].toInt(), 0);
            EXPECT_GT(stream["height"].toInt(), 0);
            // ffprobe writes this count as a JSON string; toInt() straight on the value would give
            // 0.
            EXPECT_GE(stream["nb_read_frames"].toString().toInt(), 1);
        }
        audio |= stream["codec_type"].toString() == "audio";
    }
    EXPECT_TRUE(video);
    // The movie shows the square: its first frame, decoded by ffmpeg, is not
    // one flat colour.
    const QString frame = s.Home() + "/first-frame.png";
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-y", "-i", movie, "-frames:v", "1", frame});
    vztest::WaitForFinished(decode, 120000);
    // A failed decode leaves no readable picture, so the null check below stands in for the exit
    // code and prints ffmpeg's own message.
    const QImage first(frame);
    ASSERT_FALSE(first.isNull()) << decode.readAllStandardError().toStdString();
    int marked = 0;
    // The top left pixel stands for the background, as the square was drawn around the middle of
    // the view. A flat frame counts 0.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            marked += first.pixel(x, y) != first.pixel(0, 0);
    EXPECT_GT(marked, 100) << "the movie's first frame does not show the square";
    EXPECT_FALSE(audio) << "a project without sound gives a movie without a sound track";
    // No temporary file of the writer stays beside it.
    QDirIterator left(QFileInfo(movie).dir().path(), {".preview*"}, QDir::Files | QDir::Hidden);
    EXPECT_FALSE(left.hasNext());

    // Closing comes last, since ffprobe, ffmpeg and the folder check above all need the movie
    // still on disk.
    s.Key("Escape");
    s.WaitNoWindow(QRegularExpression("^Preview$"));
    EXPECT_TRUE(s.Running());
}

TEST_P(MovieExport, ExportOfAProjectWithSoundHoldsBothStreamsOfOneLength)
{
    AcSession s(GetParam(), AcTestName());
    const QString wav = s.Home() + "/Tone.wav";
    QProcess sox;
    // Three seconds of 16-bit stereo, one sine per channel, at 22050 Hz. The movie is expected at
    // 44100 Hz, so the export has to convert the rate.
    sox.start("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", wav, "synth", "3.0", "sine", "330", "sine", "520",
                      "gain", "-6"});
    ASSERT_TRUE(vztest::WaitForFinished(sox, 60000) && sox.exitCode() == 0);
    // The preferences are seeded before the program starts. The path has no extension, yet the
    // movie is looked for as talk.mov.
    s.SeedPreference("Export", "UserPath", s.Home() + "/talk");
    s.SeedPreference("Export", "Format", "QuickTime Movie");
    s.SeedPreference("Export", "launchPlayer", 0);
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    // Selects what the file name field holds, so that the typed path replaces it.
    s.Key("ctrl+a");
    s.Type(wav);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");

    s.Choose({"File", "Export..."});
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Export$"));
    ASSERT_TRUE(dialog.IsValid());
    const AcNode ok = s.WaitNode(AcQuery::Role("push button", "OK"));
    ASSERT_TRUE(ok.IsValid());
    s.Click(ok);
    const QString movie = s.Home() + "/talk.mov";
    // The movie counts as written once two polls in a row see the same size above zero: sizes 0,
    // 0, 4096, 8192, 8192 end the wait at the fifth. Without the test for zero, a file not yet
    // there would pass at the second poll, as its size reads 0.
    qint64 last = -1;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            const qint64 size = QFileInfo(movie).size();
            const bool still = size > 0 && size == last;
            last = size;
            return still;
        },
        180000, "the movie written"));
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,nb_read_frames,duration,sample_rate", "-of", "json", movie});
    vztest::WaitForFinished(probe, 120000);
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object()["streams"].toArray();
    // A stream that is not found keeps -1, and a duration that is missing reads as 0; both fail
    // the ASSERT_GT checks below.
    double video = -1, audio = -1;
    for (const QJsonValue& v : streams) {
        const QJsonObject stream = v.toObject();
        if (stream["codec_type"].toString() == "video") {
            video = stream["duration"].toString().toDouble();
            EXPECT_GE(stream["nb_read_frames"].toString().toInt(), 1);
        } else if (stream["codec_type"].toString() == "audio") {
            audio = stream["duration"].toString().toDouble();
            EXPECT_EQ(stream["sample_rate"].toString(), "44100");
        }
    }
    ASSERT_GT(video, 0);
    ASSERT_GT(audio, 0) << "the inserted sound gives the movie a sound track";
    // The tolerance is 1024 samples at 44100 Hz, about 0.023 s: for pictures lasting 3.000 s,
    // sound from 2.977 to 3.023 s passes. The sound is measured against the pictures, not against
    // the tone's three seconds.
    EXPECT_NEAR(audio, video, 1024.0 / 44100.0) << "the sound lasts to the end of the last frame";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, MovieExport, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
