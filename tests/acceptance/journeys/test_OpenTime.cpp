// Journey: a project of 1,000 drawings opened from the start page's
// Browse... link. The time from the Open dialog's Return to the first frame's
// art on screen is read from the screen and printed; the journey asserts
// what a user sees: the art drawn and no progress window left behind.
// Speed targets are the benchmark's (bench/bench_openproject.cpp).
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

class OpenTime : public ::testing::TestWithParam<AcBackend> {};

// The first frame's ink: the drawings' thick black square, its sides
// hundreds of pixels long. No text or icon has a black run that long, so
// the art is told on the main window's shots without asking the program where its
// view is (a walk of its accessibility tree takes seconds with 1,000 cells).
bool ArtShown(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            run = qRed(p) < 24 && qGreen(p) < 24 && qBlue(p) < 24 ? run + 1 : 0;
            if (run >= 120)
                return true;
        }
    }
    return false;
}

TEST_P(OpenTime, AThousandDrawingProjectOpensWithItsArtOnScreen)
{
    AcSession s(GetParam(), AcTestName());
    const QString folder = s.Home() + "/Thousand.vzpd";
    QProcess writer;
    // Font set-up leaks a little inside fontconfig, which the tests' leak
    // check passes over.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LSAN_OPTIONS", "suppressions=" VZ_SOURCE_ROOT "/tests/support/lsan.supp:print_suppressions=0");
    writer.setProcessEnvironment(env);
    writer.start(VZ_MAKE_PROJECT, {folder, "1000"});
    ASSERT_TRUE(vztest::WaitForFinished(writer, 120000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    s.Start();
    const AcWindow main = s.MainWindow();
    ASSERT_TRUE(main.IsValid());
    const AcNode browse = s.WaitNode(AcQuery::Role("", "Browse..."), 60000);
    ASSERT_TRUE(browse.IsValid()) << "the start page offers no Browse...";
    s.Click(browse);
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Open$")).IsValid());
    s.Type(folder + "/Thousand.vzp");
    QElapsedTimer clock;
    s.Key("Return");
    clock.start();

    const bool drawn =
        s.WaitFor([&] { return ArtShown(s.Shot(main.rect)); }, 120000, "the first frame's art in the main window");
    const qint64 ms = clock.elapsed();
    std::printf("[ OPEN     ] 1,000 drawings: art on screen %lld ms after Return (%s)\n", static_cast<long long>(ms),
                AcBackendName(GetParam()));
    RecordProperty("art_on_screen_ms", static_cast<int>(ms));
    ASSERT_TRUE(drawn);
    // In the drawing view.
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    ASSERT_TRUE(view.IsValid());
    EXPECT_TRUE(ArtShown(s.Keep("art", view.rect))) << "the art is not in the drawing view";
    EXPECT_TRUE(s.WaitWindow(AcProjectTitle("Thousand")).IsValid());
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Opening Project$"))) << "the progress window stays";
    EXPECT_TRUE(AcQuit(s)) << "Quit asked something";
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenTime, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
