// The movie view and the movie playback dialog over a movie written here:
// letterboxing, play from the end, stepping at both ends, mute, the
// dialog's controls, times and transport.

#include "media/MMX_Movie.h"
#include "media/MMX_QuickTimePlaybackDlg.h"
#include "media/MMX_QuickTimeWnd.h"
#include "media/sound/ManualSink.h"
#include "support/ImagePSNR.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include "core/platform/PL_FileSpecs.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <memory>

namespace {

// A movie of frames whose first pixel's red value is 20 x the frame index.
std::unique_ptr<MMX_Movie> MakeMovie(const TestTempDir& tmp, int frames, int width, int height, int rate)
{
    // The name is fixed, so a second movie made in the same directory would replace the first.
    const std::string path = tmp.file("view.mov");
    MMX_MovieWriter writer;
    // The time scale is a hundred units per frame, and each frame lasts 100. At a rate of 10 the
    // scale is 1000 and a frame takes 0.1 s.
    writer.Open(UT_String(path.c_str()), MMX_MovieWriter::kAnimation, width, height, 24, rate * 100);
    for (int i = 0; i < frames; ++i) {
        QImage image(width, height, QImage::Format_ARGB32);
        // Red stays distinct up to index 12 (240); at 13 the value 260 would wrap to 4.
        image.fill(qRgb(20 * i, 100, 100));
        writer.AddFrame(image, int64_t(i) * 100, 100);
    }
    // Closed before the reader opens the path, so that it finds a finished file.
    writer.Close();
    return std::make_unique<MMX_Movie>(UT_String(path.c_str()));
}

// Searches the dialog's children at any depth by object name and type. The result is null when
// either differs, so the names used in these tests have to match the dialog's own.
template <typename T>
T* Child(QDialog* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(MovieView, TheOuterFrameLetterboxesTheMovie)
{
    TestTempDir tmp;
    auto movie = MakeMovie(tmp, 2, 320, 240, 10);
    const struct {
        bool withMovie;
        QSize frame;
        QRect inner;
    } cases[] = {
        {true, {400, 400}, {0, 50, 400, 300}},
        {true, {200, 100}, {33, 0, 133, 100}}, // too wide: the height fills the frame
        {true, {500, 200}, {117, 0, 266, 200}},
        {false, {200, 100}, {}}, // no movie: the inner frame stays as it was
    };
    // The movie is 4:3. In 400 x 400 the full width gives a height of 300, with 50 left above and
    // below. In 200 x 100 the full height gives a width of 133.3, cut to 133, and (200 - 133) / 2
    // puts it at 33. In 500 x 200 the width is cut to 266 and starts at 117.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.width());
        MMX_QuickTimeWnd view;
        if (c.withMovie) {
            view.SetMovie(movie.get());
            EXPECT_EQ(view.size(), QSize(320, 240)) << "the movie's natural size";
        }
        // Shown before the resize because Qt holds back the resize event of a hidden widget until
        // it is shown; the inner geometry could otherwise not be checked straight after.
        view.show();
        const QRect before = view.Inner()->geometry();
        view.resize(c.frame);
        EXPECT_EQ(view.Inner()->geometry(), c.withMovie ? c.inner : before);
    }
}

TEST(MovieView, StepsStopAtBothEndsAndPlayFromTheEndStartsOver)
{
    TestTempDir tmp;
    auto movie = MakeMovie(tmp, 3, 32, 24, 10);
    MMX_QuickTimeInnerWnd view;
    EXPECT_EQ(view.GetTimePointer(), 0.f);
    view.Play(); // without a movie: nothing
    EXPECT_FALSE(view.MovieIsPlaying());
    view.SetMovie(movie.get());
    EXPECT_EQ(view.ShownFrame(), 0);
    EXPECT_NEAR(view.GetPlayTime(), 0.3f, 1e-5);

    view.Step(-1);
    EXPECT_EQ(view.GetTimePointer(), 0.f) << "back from the first frame: the beginning";
    view.Step(1);
    EXPECT_EQ(view.ShownFrame(), 1);
    view.Step(1);
    EXPECT_EQ(view.ShownFrame(), 2);
    // The last picture starts at 0.2 s and the movie ends at 0.3 s. This step moves only the time,
    // as no further picture begins there.
    view.Step(1);
    EXPECT_NEAR(view.GetTimePointer(), 0.3f, 1e-5) << "forward from the last frame: the end";
    EXPECT_EQ(view.ShownFrame(), 2);
    // A step of zero must not pull the time back from the end to the start of the last picture.
    view.Step(0);
    EXPECT_NEAR(view.GetTimePointer(), 0.3f, 1e-5);

    view.SetTimePointer(0.25f); // within the last 0.1 s
    view.Play();
    EXPECT_TRUE(view.MovieIsPlaying());
    EXPECT_EQ(view.ShownFrame(), 0) << "starts from the beginning";
    VZ_WAIT_TRUE(!view.MovieIsPlaying());
    EXPECT_EQ(view.ShownFrame(), 2) << "ends on the last picture";
    EXPECT_NEAR(view.GetTimePointer(), 0.3f, 1e-5);
}

TEST(MovieView, MuteKeepsTheLevelUntilUnmuted)
{
    TestTempDir tmp;
    auto movie = MakeMovie(tmp, 1, 16, 16, 10);
    MMX_QuickTimeInnerWnd view;
    view.SetMovie(movie.get());
    // The level is the volume times 256, cut to a whole number: 0.33333334 gives 85. Muting keeps
    // that number and makes it negative, so a volume set while muted is stored as a negative
    // level, here -128, and unmuting only turns the sign back.
    EXPECT_FLOAT_EQ(view.InitVolume(), 0.33333334f);
    EXPECT_EQ(view.MovieVolume(), 85);
    view.Mute(true);
    EXPECT_EQ(view.MovieVolume(), -85);
    view.SetVolume(0.5f);
    EXPECT_EQ(view.MovieVolume(), -128) << "still silent";
    view.Mute(true);
    EXPECT_EQ(view.MovieVolume(), -128) << "muting twice changes nothing";
    view.Mute(false);
    EXPECT_EQ(view.MovieVolume(), 128);
}

TEST(MoviePlaybackDialog, TimesAreHoursMinutesSecondsAndHundredths)
{
    // The fractions .25 and .50 are exact in a float, so the expected hundredths do not depend on
    // rounding. 3725.5 s is 3600 + 2 x 60 + 5.5, hence 01:02:05.50.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0.f, "00:00:00.00"}, {65.25f, "00:01:05.25"}, {125.5f, "00:02:05.50"}, {3725.5f, "01:02:05.50"}};
    for (const auto& c : cases)
        EXPECT_EQ(MMX_QuickTimePlaybackDlg::FormatTime(c.seconds).utf8(), c.text);
}

TEST(MoviePlaybackDialog, ASilentMovieWithoutReportShowsOnlyTheTransport)
{
    TestTempDir tmp;
    auto movie = MakeMovie(tmp, 4, 64, 48, 4);
    // Four frames at 4 a second make one second in all. With false as the second argument the
    // dialog opens at rest and the step buttons work at once; the test of playing passes true.
    MMX_QuickTimePlaybackDlg dialog(movie.get(), false, true, nullptr, nullptr);
    QDialog* d = dialog.GetDialog();
    d->show();
    // Asks isHidden because it tells the widget's own state, whether or not the dialog around it
    // is on screen.
    EXPECT_TRUE(Child<QLabel>(d, "m_lVolume")->isHidden());
    EXPECT_TRUE(Child<QSlider>(d, "m_sldVolume")->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(d, "m_chMute")->isHidden());
    EXPECT_TRUE(Child<QPushButton>(d, "m_btnShowSizeReport")->isHidden());
    EXPECT_EQ(Child<QLabel>(d, "m_totalLabel")->text(), "Total : 00:00:01.00");
    EXPECT_FALSE(Child<QToolButton>(d, "m_btnPlayStop")->icon().isNull()) << "the transport has its icons";

    // Stepping shows the pictures in order; going to the end shows the
    // total time.
    auto* forward = Child<QToolButton>(d, "m_btnFor");
    // The slider counts thousandths of the movie's length, so each quarter-second frame moves it
    // by 250.
    for (int i = 1; i < 4; ++i) {
        forward->click();
        EXPECT_EQ(dialog.View()->Inner()->ShownFrame(), i);
        EXPECT_EQ(Child<QSlider>(d, "m_sldTime")->value(), i * 250);
    }
    // The end, at 1.00 s, lies after the last frame's start at 0.75 s. Stepping back from it
    // therefore lands on frame 3 and not on frame 2.
    Child<QToolButton>(d, "m_btnGoToLast")->click();
    EXPECT_EQ(Child<QLabel>(d, "m_timeLabel")->text(), "Time : 00:00:01.00");
    Child<QToolButton>(d, "m_btnRew")->click();
    EXPECT_EQ(dialog.View()->Inner()->ShownFrame(), 3) << "back from the end: the last frame's start";
    Child<QToolButton>(d, "m_btnGoToFirst")->click();
    EXPECT_EQ(dialog.View()->Inner()->ShownFrame(), 0);

    // The slider seeks.
    Child<QSlider>(d, "m_sldTime")->setValue(600);
    // Position 600 is 0.60 s, inside frame 2, which runs from 0.50 to 0.75 s.
    EXPECT_EQ(dialog.View()->Inner()->ShownFrame(), 2);
    EXPECT_EQ(Child<QLabel>(d, "m_timeLabel")->text(), "Time : 00:00:00.60");
}

TEST(MoviePlaybackDialog, PlayingDisablesNavigationUntilTheMovieEnds)
{
    TestTempDir tmp;
    auto movie = MakeMovie(tmp, 3, 32, 24, 20);
    // Three frames at 20 a second last 0.15 s, short enough to wait for the natural end.
    MMX_QuickTimePlaybackDlg dialog(movie.get(), true, true, nullptr, nullptr);
    QDialog* d = dialog.GetDialog();
    // Before the play has begun a step would be overrun by it.
    EXPECT_FALSE(Child<QToolButton>(d, "m_btnFor")->isEnabled());
    d->show();
    auto* play = Child<QToolButton>(d, "m_btnPlayStop");
    // Playing starts some time after the dialog is shown, so the button's state is waited for and
    // not read at once.
    VZ_WAIT_TRUE(play->isChecked());
    EXPECT_FALSE(Child<QToolButton>(d, "m_btnFor")->isEnabled());
    EXPECT_TRUE(dialog.PlaybackTimer()->isActive());
    VZ_WAIT_TRUE(!play->isChecked());
    EXPECT_TRUE(Child<QToolButton>(d, "m_btnFor")->isEnabled());
    EXPECT_FALSE(dialog.PlaybackTimer()->isActive());
    EXPECT_EQ(dialog.View()->Inner()->ShownFrame(), 2);

    // Looping plays on until stopped by the button.
    Child<QToolButton>(d, "m_btnLoop")->click();
    play->click();
    // More than twice the movie's 0.15 s, so a movie that did not loop would have ended by now.
    QTest::qWait(400);
    EXPECT_TRUE(play->isChecked()) << "still playing after more than the movie's length";
    play->click();
    // The click stops the movie, but the navigation comes back only with a later timer tick, hence
    // the wait.
    VZ_WAIT_TRUE(Child<QToolButton>(d, "m_btnFor")->isEnabled());
    EXPECT_FALSE(dialog.View()->Inner()->MovieIsPlaying());
}

TEST(MoviePlaybackDialog, TheSizeReportShowsAndHidesBesideTheMovie)
{
    TestTempDir tmp;
    auto movie = MakeMovie(tmp, 1, 32, 24, 10);
    // Handed over by address, so it is declared before the dialog and outlives it.
    const UT_String report("Frames: 1\nSize: 2 KB");
    MMX_QuickTimePlaybackDlg dialog(movie.get(), false, true, &report, nullptr);
    QDialog* d = dialog.GetDialog();
    d->show();
    auto* button = Child<QPushButton>(d, "m_btnShowSizeReport");
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), "Show Size Report");
    button->click();
    EXPECT_EQ(button->text(), "Hide Size Report");
    auto* text = Child<QPlainTextEdit>(d, "m_sizeReport");
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->toPlainText(), "Frames: 1\nSize: 2 KB");
    button->click();
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(button->text(), "Show Size Report");

    // An empty report counts as no report: the button is hidden, as it is for a null pointer.
    const UT_String empty;
    MMX_QuickTimePlaybackDlg second(movie.get(), false, true, &empty, nullptr);
    EXPECT_TRUE(Child<QPushButton>(second.GetDialog(), "m_btnShowSizeReport")->isHidden());
}

TEST(MoviePlaybackDialog, AFileThatIsNoMovieRaisesTheMediaError)
{
    TestTempDir tmp;
    // Nothing was written at this path. The error has to reach the caller, and Running must be
    // null afterwards, so the failed call leaves no dialog registered.
    EXPECT_THROW(MMX_QuickTimePlaybackDlg::DoPlayBack(PL_FileSpec(UT_String(tmp.file("none.mov").c_str())), true,
                                                      true, nullptr, nullptr),
                 QT_Exception);
    EXPECT_EQ(MMX_QuickTimePlaybackDlg::Running(), nullptr);
}

namespace {

// A movie with ffmpeg's test picture and a 440 Hz tone (or none).
std::unique_ptr<MMX_Movie> FfmpegMovie(const TestTempDir& tmp, double seconds, bool sound)
{
    // Returns null when ffmpeg cannot be started or exits with an error, so callers assert the
    // pointer before using it.
    const QString path = QString::fromStdString(tmp.file(sound ? "tone.mov" : "silent.mov"));
    const QString length = QString::number(seconds);
    // ffmpeg applies options to the next file named. Both inputs therefore come first, and the
    // codecs directly before the output path.
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=" + length};
    if (sound)
        args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=22050:duration=" + length << "-c:a"
             << "pcm_s16le";
    // PNG is lossless, so pictures read back from the movie can be compared closely with what
    // ffmpeg extracts.
    args << "-c:v" << "png" << path;
    if (QProcess::execute("ffmpeg", args) != 0)
        return nullptr;
    return std::make_unique<MMX_Movie>(UT_String(path));
}

// Replaces the static maker of audio sinks for as long as it lives, so it must exist before a
// movie with sound is given to a view. Whoever asks for a sink owns it; the list keeps plain
// pointers, valid only while that owner keeps the sink.
struct SinkCatcher {
    SinkCatcher()
    {
        MMX_AudioSink::s_maker = [this] {
            auto sink = std::make_unique<ManualSink>();
            sinks.push_back(sink.get());
            return sink;
        };
    }
    // The maker captured this object's address, so it is removed before the object goes away.
    ~SinkCatcher() { MMX_AudioSink::s_maker = nullptr; }
    std::vector<ManualSink*> sinks;
};

// The loudest sample of the blocks received from block `from` on.
int Loudest(const ManualSink& sink, size_t from)
{
    int loudest = 0;
    const auto received = sink.GetReceived();
    for (size_t i = from; i < received.size(); ++i)
        for (int16_t sample : received[i].samples)
            loudest = std::max(loudest, std::abs(int(sample)));
    return loudest;
}

} // namespace

TEST(MovieView, TheSoundPlaysAtTheMovieVolumeAndStaysSilentWhileMuted)
{
    TestTempDir tmp;
    SinkCatcher catcher;
    auto movie = FfmpegMovie(tmp, 2.0, true);
    ASSERT_TRUE(movie && movie->HasSound());
    MMX_QuickTimeInnerWnd view;
    view.SetMovie(movie.get());
    // Giving the view its movie creates exactly one sink, which all the rows below share.
    ASSERT_EQ(catcher.sinks.size(), 1u);
    ManualSink& sink = *catcher.sinks[0];
    view.InitVolume();

    // Each row plays from the beginning; the blocks heard are scaled by
    // the level, silent while muted whatever the volume was set to.
    const struct {
        const char* step;
        bool mute;
        // A negative value leaves the volume alone. The last row thus hears the 0.25 set while
        // muted, which is level 64.
        float volume;
        int level; // of 256
    } rows[] = {{"full volume", false, 1.0f, 256}, {"muted", true, 0.5f, 0}, {"still muted", true, 0.25f, 0},
                {"unmuted", false, -1.f, 64}};
    // Set by the first row and used as the measure for the others, so the full-volume row has to
    // stay first.
    int full = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.step);
        view.Mute(r.mute);
        if (r.volume >= 0.f)
            view.SetVolume(r.volume);
        // The sink keeps the blocks of earlier rows; starting from this count leaves them out.
        const size_t from = sink.GetReceived().size();
        view.GoToBeginning();
        view.Play();
        ASSERT_TRUE(sink.WaitForReceived(from + 1));
        EXPECT_TRUE(view.SoundIsPlaying());
        view.Stop();
        EXPECT_FALSE(view.SoundIsPlaying());
        const int loudest = Loudest(sink, from);
        if (r.level == 256)
            full = loudest;
        // Without this lower bound a movie with no sound at all would pass, since every expected
        // level would be 0.
        EXPECT_GT(full, 3000) << "the tone is heard";
        // Allows 2 percent of the full level: at level 64 the peak must lie within that of a
        // quarter of the full one.
        EXPECT_NEAR(loudest, full * r.level / 256, full / 50);
    }
}

TEST(MoviePlaybackDialog, ALongMovieShowsItsTotalAndDraggingTheSliderStopsThere)
{
    TestTempDir tmp;
    const std::string path = tmp.file("long.mov");
    MMX_MovieWriter writer;
    // A scale of 100 units a second makes each 50-unit frame half a second: 251 x 0.5 = 125.5 s.
    writer.Open(UT_String(path.c_str()), MMX_MovieWriter::kAnimation, 32, 24, 24, 100);
    QImage image(32, 24, QImage::Format_ARGB32);
    for (int i = 0; i < 251; ++i) { // 125.5 s in half seconds
        image.fill(qRgb(i % 256, 0, 0));
        writer.AddFrame(image, int64_t(i) * 50, 50);
    }
    writer.Close();
    MMX_Movie movie{UT_String(path.c_str())};
    MMX_QuickTimePlaybackDlg dialog(&movie, false, true, nullptr, nullptr);
    QDialog* d = dialog.GetDialog();
    d->show();
    EXPECT_EQ(Child<QLabel>(d, "m_totalLabel")->text(), "Total : 00:02:05.50");
    Child<QToolButton>(d, "m_btnGoToLast")->click();
    EXPECT_EQ(Child<QLabel>(d, "m_timeLabel")->text(), "Time : 00:02:05.50");
    Child<QToolButton>(d, "m_btnGoToFirst")->click();

    auto* play = Child<QToolButton>(d, "m_btnPlayStop");
    auto* forward = Child<QToolButton>(d, "m_btnFor");
    auto* slider = Child<QSlider>(d, "m_sldTime");
    play->click();
    ASSERT_TRUE(dialog.View()->Inner()->MovieIsPlaying());
    EXPECT_FALSE(forward->isEnabled());
    // A drag moves the slider through its positions.
    slider->setSliderDown(true);
    for (int value : {100, 300, 500})
        slider->setValue(value);
    // The release comes after the last value, 500 of 1000, so the movie must stand at half of
    // 125.5 s, which is 62.75 s, and must not play on.
    slider->setSliderDown(false);
    EXPECT_FALSE(dialog.View()->Inner()->MovieIsPlaying());
    EXPECT_NEAR(dialog.View()->Inner()->GetTimePointer(), 62.75f, 1e-3);
    VZ_WAIT_TRUE(forward->isEnabled()); // the next timer tick
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(slider->value(), 500);
    EXPECT_EQ(Child<QLabel>(d, "m_timeLabel")->text(), "Time : 00:01:02.75");

    // Stopping with the button re-enables the navigation within one tick.
    play->click();
    EXPECT_FALSE(forward->isEnabled());
    // No events are processed between here and the click that stops the movie, so the tick counted
    // is the first one after the stop.
    QSignalSpy ticks(dialog.PlaybackTimer(), &QTimer::timeout);
    play->click();
    EXPECT_FALSE(dialog.View()->Inner()->MovieIsPlaying());
    ASSERT_TRUE(ticks.wait());
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_TRUE(forward->isEnabled());
}

namespace {

// The picture ffmpeg's program extracts from the movie at t seconds.
QImage FfmpegFrame(const TestTempDir& tmp, const MMX_Movie& movie, double t)
{
    const QString out = QString::fromStdString(tmp.file("frame.png"));
    // Removes the picture of the previous call. Should ffmpeg write nothing, the image is then
    // null and its size fails the comparison, where an old picture might have passed.
    QFile::remove(out);
    // With -ss after the input, ffmpeg decodes from the start and drops pictures up to t, which is
    // slower than seeking but exact.
    QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", movie.Path().ToQString(), "-ss", QString::number(t, 'f', 3),
                                 "-frames:v", "1", out});
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(WindowMovieView, EachStepShowsTheFrameFfmpegExtractsAndLoopingRestarts)
{
    TestTempDir tmp;
    auto movie = FfmpegMovie(tmp, 1.0, false);
    ASSERT_TRUE(movie);
    MMX_QuickTimeInnerWnd view;
    view.SetMovie(movie.get());
    // At its natural size the movie is drawn unscaled, so the grabbed picture can be compared
    // pixel by pixel.
    view.resize(movie->NaturalSize());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Forward through every frame and past the end, then back to the start
    // and once more: each picture shown is the one at the new time.
    const int frames = movie->FrameCount();
    ASSERT_EQ(frames, 10);
    // Ten steps forward reach the end at 1.0 s, the tenth going past the last frame's start at 0.9
    // s. Of the eleven steps back, the first returns to 0.9 s, the tenth reaches 0, and the
    // eleventh must stay there.
    std::vector<int> steps(frames, 1);
    steps.insert(steps.end(), frames + 1, -1);
    for (size_t i = 0; i < steps.size(); ++i) {
        view.Step(steps[i]);
        const double t = view.GetTimePointer();
        SCOPED_TRACE(testing::Message() << "step " << i << " to " << t << " s");
        if (i + 1 == size_t(frames))
            EXPECT_NEAR(t, movie->Duration(), 1e-6) << "forward from the last frame: the end";
        if (i + 1 == steps.size())
            EXPECT_EQ(t, 0.0) << "back from the first frame: the beginning";
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // No picture starts at the movie's end, so the time asked for is held to the last frame's
        // start: for t = 1.0 it is 0.9 s.
        const QImage expected = FfmpegFrame(tmp, *movie, std::min(t + 1e-4, movie->FrameTimes().back()));
        ASSERT_EQ(shown.size(), expected.size());
        // 40 dB corresponds to a root mean square error of about 2.55 out of 255, which leaves
        // room for small colour rounding but not for a different frame.
        EXPECT_GE(PSNR(shown, expected), 40.0);
    }

    // Looping: the time passes the middle, then starts over.
    view.ToggleLooping();
    view.Play();
    // The later time is awaited first, because the movie starts below 0.4 s and the next wait
    // would otherwise succeed without any restart.
    VZ_WAIT_TRUE(view.GetTimePointer() > 0.6f);
    VZ_WAIT_TRUE(view.GetTimePointer() < 0.4f);
    EXPECT_TRUE(view.MovieIsPlaying());
    view.Stop();
}
