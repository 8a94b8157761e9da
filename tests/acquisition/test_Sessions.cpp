// Sessions against the test driver: synchronous flatbed and feeder captures,
// asynchronous ones answered from the plug-in's thread, cancelling, results
// that arrive while one is being emitted, noise reduction, properties.
#include "FakeDriverFixture.h"

#include "acquisition/IMA_PixelData_QImage.h"
#include "bitmap/IMA_Filters.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <set>

namespace {

// Gives each test an open session on the test driver's "scan" device and a log of what it emits.
// SetUp connects the recorder before the test body runs, so the log starts with the first
// capture's "begin". Tests then command the driver, capture, and compare the log as a whole, which
// checks the order of signals as well as their number.
class SessionTest : public FakeDriverFixture {
protected:
    void SetUp() override
    {
        FakeDriverFixture::SetUp();
        // A failed ASSERT in the base class returns only from the base's SetUp, so without this
        // check the code below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        device = Announce(QStringLiteral("scan"));
        ASSERT_NE(device, nullptr);
        session = device->openSession();
        ASSERT_NE(session, nullptr);
        record();
    }

    // Every signal of a capture, in order.
    void record()
    {
        // These connections name no context object, so each lambda runs directly in the emitting
        // thread and the log has the order of emission.
        QObject::connect(session, &IMA_Session::captureBegin, [this] { log << "begin"; });
        // The signal has two overloads, one with pixel data and one with an image. A delivered
        // page logs both, "pixels" first.
        QObject::connect(session, qOverload<IMA_PixelData*>(&IMA_Session::captured), [this](IMA_PixelData* p) {
            log << (p ? "pixels" : "no pixels");
        });
        QObject::connect(session, qOverload<QImage>(&IMA_Session::captured), [this](const QImage& image) {
            // The null test has to come first, since PageOf reads a pixel. Blue is one byte, so
            // page numbers can be told apart up to 3 (210); 4 x 70 = 280 no longer fits.
            log << (image.isNull() ? QStringLiteral("null") : QStringLiteral("page %1").arg(PageOf(image)));
        });
        QObject::connect(session, &IMA_Session::captureStatus,
                         [this](double v) { log << QStringLiteral("status %1").arg(v); });
        QObject::connect(session, &IMA_Session::captureCancelled, [this] { log << "cancelled"; });
        QObject::connect(session, &IMA_Session::captureEnd, [this] { log << "end"; });
    }
    // The test driver writes blue = 70 x page at the first pixel.
    static int PageOf(const QImage& image) { return qBlue(image.pixel(0, 0)) / 70; }
    // For tests that pin the order of pages and endings but not the progress reports between them.
    QStringList withoutStatus() const
    {
        QStringList kept;
        for (const QString& line : log)
            if (!line.startsWith(QLatin1String("status")))
                kept << line;
        return kept;
    }

    // Runs a nested event loop instead of sleeping, so timers and queued results are still handled
    // while the caller is inside a slot. The slow receivers below depend on that.
    void Wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    IMA_Device* device = nullptr;
    IMA_Session* session = nullptr;
    QStringList log;
};

TEST_F(SessionTest, SynchronousFlatbed)
{
    const QImage image = session->capture();
    EXPECT_EQ(image.size(), QSize(6, 5));
    // No wait is needed: a synchronous capture has emitted everything by the time it returns.
    EXPECT_EQ(log, QStringList({"begin", "pixels", "page 1", "end"}));
}

struct FeederCase {
    const char* name;
    int pages;
    // Number of the first page sent without an image; 0 for none.
    int blankFrom;
    QStringList expected;
};

class FeederTest : public SessionTest, public ::testing::WithParamInterface<FeederCase> {};

TEST_P(FeederTest, PagesUntilThePluginStops)
{
    const FeederCase& c = GetParam();
    Command(session->interfacePtr(), {{"pages", c.pages}, {"blank_from", c.blankFrom}});
    EXPECT_TRUE(session->sourceIsFeeder());
    session->capture();
    // In a synchronous feeder run a status follows a page when another is still to be asked for.
    // So three pages have two of them, and so has the run whose third page is blank: the blank
    // ends it and emits neither "pixels" nor "null".
    EXPECT_EQ(log, c.expected);
}

// The case names become test names, where GoogleTest takes no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Feeders, FeederTest,
    ::testing::Values(FeederCase{"ThreePages", 3, 0,
                                 {"begin", "pixels", "page 1", "status 0.01", "pixels", "page 2", "status 0.01",
                                  "pixels", "page 3", "end"}},
                      FeederCase{"ThirdPageBlank", 3, 3,
                                 {"begin", "pixels", "page 1", "status 0.01", "pixels", "page 2", "status 0.01", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, FirstShotWithoutImageIsStillEmitted)
{
    Command(session->interfacePtr(), {{"blank_from", 1}});
    // Unlike a blank page after good ones, a blank first shot is delivered, so a receiver gets one
    // captured signal with a null image between "begin" and "end".
    EXPECT_TRUE(session->capture().isNull());
    EXPECT_EQ(log, QStringList({"begin", "pixels", "null", "end"}));
}

TEST_F(SessionTest, AsynchronousFeeder)
{
    Command(session->interfacePtr(), {{"pages", 2}});
    // The second argument makes the capture asynchronous: the call returns a null image after
    // emitting "begin", and the pages arrive once the event loop turns in qWaitFor.
    EXPECT_TRUE(session->capture(true, true).isNull());
    EXPECT_EQ(log, QStringList({"begin"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("end"); }, 5000));
    // Each page's progress precedes its image; nothing is being delivered then.
    EXPECT_EQ(log, QStringList({"begin", "status 0.5", "pixels", "page 1", "status 1", "pixels", "page 2", "end"}));
}

TEST_F(SessionTest, CancelDuringAsynchronousScan)
{
    // Gated, the driver holds its pages until a step command releases that many. This puts the
    // cancel reliably between page 1 and page 2 instead of leaving it to timing.
    Command(session->interfacePtr(), {{"pages", 3}, {"gated", 1}});
    session->capture(true, true);
    Command(session->interfacePtr(), {{"step", 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("page 1"); }, 5000));
    EXPECT_TRUE(session->cancelCapture());
    EXPECT_TRUE(session->isCaptureCancelled());
    // The page in hand still comes, with its image, as the last.
    Command(session->interfacePtr(), {{"step", 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("end"); }, 5000));
    // Page 2 never reaches the log: after page 1 come only "cancelled" and "end". The cancelled
    // flag outlives the end, so it can still be asked for afterwards.
    EXPECT_EQ(withoutStatus(), QStringList({"begin", "pixels", "page 1", "cancelled", "end"}));
    EXPECT_TRUE(session->isCaptureCancelled());

    log.clear();
    session->capture(); // the next capture clears it
    EXPECT_FALSE(session->isCaptureCancelled());
    EXPECT_EQ(log.last(), "end");
}

struct SlowReceiverCase {
    const char* name;
    std::set<int> slowPages; // pages whose captured slot turns the loop for 200 ms
    bool dispatchInsideSlot; // page 2's slot also runs the delayed dispatch
};

class SlowReceiverTest : public SessionTest, public ::testing::WithParamInterface<SlowReceiverCase> {};

TEST_P(SlowReceiverTest, HeldResultsComeLaterInOrder)
{
    const SlowReceiverCase& c = GetParam();
    Command(session->interfacePtr(), {{"pages", 3}, {"gated", 1}});
    QList<int> pages;
    QElapsedTimer clock;
    clock.start();
    qint64 firstEnded = 0;
    qint64 secondBegan = 0;
    // Connected after the fixture's recorder, and Qt calls slots in the order of connection, so a
    // page is already in the log when this slot starts.
    QObject::connect(session, qOverload<QImage>(&IMA_Session::captured), [&](const QImage& image) {
        const int page = PageOf(image);
        pages << page;
        if (page == 2)
            secondBegan = clock.elapsed();
        if (page == 1)
            Command(session->interfacePtr(), {{"step", 2}}); // pages 2 and 3 arrive during this slot
        if (page == 2 && c.dispatchInsideSlot) {
            // A delayed dispatch while this delivery is still emitting returns
            // at once and leaves page 3 held.
            QMetaObject::invokeMethod(session, "sessionCaptureDelayed", Qt::DirectConnection);
            // Page 2 has left the queue for the delivery in progress, so page 3 is the one still
            // counted. Were it delivered here, it would arrive inside page 2's slot.
            EXPECT_EQ(session->pendingCaptureCount(), 1);
        }
        if (c.slowPages.count(page))
            Wait(200);
        if (page == 1) {
            // The 200 ms in the event loop let pages 2 and 3 reach the session while page 1 was
            // being emitted. Both must be held, not emitted from within this slot, hence 2.
            EXPECT_EQ(session->pendingCaptureCount(), c.slowPages.count(1) ? 2 : 0);
            // Taken after the wait, so the gap checked at the end runs from the close of page 1's
            // slot to the start of page 2's.
            firstEnded = clock.elapsed();
        }
    });
    session->capture(true, true);
    Command(session->interfacePtr(), {{"step", 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("end"); }, 5000));
    EXPECT_EQ(pages, QList<int>({1, 2, 3}));
    // Holding results back must not repeat the end or let it overtake a page.
    EXPECT_EQ(log.count("end"), 1);
    EXPECT_EQ(session->pendingCaptureCount(), 0);
    if (c.slowPages.count(1))
        EXPECT_GE(secondBegan - firstEnded, 50) << "held for the delay after the first delivery";
}

INSTANTIATE_TEST_SUITE_P(Receivers, SlowReceiverTest,
                         ::testing::Values(SlowReceiverCase{"SlowFirst", {1}, false},
                                           SlowReceiverCase{"SlowFirstAndSecond", {1, 2}, false},
                                           SlowReceiverCase{"DispatchWhileEmitting", {1, 2}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The driver's frame for one capture call, as it writes it.
QImage DriverFrame(int shot)
{
    QImage image(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // Sums wrap at 256: red at the first pixel is 82 for shot 1 but 294 - 256 = 38 for
            // shot 5. Red and green change with the shot and blue does not. The formula has to
            // stay equal to the driver's, or the averages below no longer match.
            const unsigned r = (unsigned(x) * 37u + unsigned(y) * 11u + unsigned(shot) * 53u + 29u) & 0xffu;
            const unsigned g = (unsigned(x) * 13u + unsigned(y) * 41u + unsigned(shot) * 17u) & 0xffu;
            const unsigned b = (unsigned(x) * 5u + unsigned(y) * 3u + 70u) & 0xffu;
            image.setPixel(x, y, qRgba(int(r), int(g), int(b), 0xc0));
        }
    return image;
}

// Names the shots the driver leaves blank, as a comma-separated list, and the ones that remain for
// the average, counted from 1.
struct NoiseCase {
    const char* name;
    const char* blankShots;
    std::vector<int> keptShots;
};

class NoiseReductionTest : public SessionTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(NoiseReductionTest, AveragesTheKeptFrames)
{
    const NoiseCase& c = GetParam();
    Command(session->interfacePtr(), {{"blank_shots", c.blankShots}});
    // The third argument turns on noise reduction. The driver is asked for five shots however many
    // turn out blank, and blank ones are left out of the average.
    const QImage result = session->capture(true, false, true);
    EXPECT_EQ(session->sessionProperty(QStringLiteral("shots")).toInt(), 5);
    if (c.keptShots.empty()) {
        EXPECT_TRUE(result.isNull());
        EXPECT_EQ(log, QStringList({"begin", "pixels", "null", "end"}));
        return;
    }
    std::vector<QImage> blurred;
    for (int shot : c.keptShots) {
        QImage b;
        // Each frame is blurred before averaging. The order matters for an exact comparison,
        // because blurring the average would round at other points.
        IMA_Filters::fastBlur(DriverFrame(shot), b, 3);
        blurred.push_back(b.convertToFormat(QImage::Format_ARGB32));
    }
    ASSERT_EQ(result.size(), QSize(6, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            double r = 0, g = 0, b = 0;
            for (const QImage& frame : blurred) {
                r += qRed(frame.pixel(x, y));
                g += qGreen(frame.pixel(x, y));
                b += qBlue(frame.pixel(x, y));
            }
            const double n = double(blurred.size());
            // Channels are summed in full and cut to whole numbers once: 82, 188 and 38 make 308,
            // and 308 / 3 gives 102, not 103. The divisor is the number of kept frames, not five.
            // Alpha is the driver's constant 0xc0.
            const QRgb expected = qRgba(int(r / n), int(g / n), int(b / n), 0xc0);
            ASSERT_EQ(result.pixel(x, y), expected) << x << "," << y;
        }
    // Five shots make one delivery. It logs as page 1 because blue in the driver's frames lies
    // between 70 and 107, which divided by 70 gives 1.
    EXPECT_EQ(log, QStringList({"begin", "pixels", "page 1", "end"}));
}

INSTANTIATE_TEST_SUITE_P(Kept, NoiseReductionTest,
                         ::testing::Values(NoiseCase{"Five", "", {1, 2, 3, 4, 5}},
                                           NoiseCase{"Three", "2,4", {1, 3, 5}},
                                           NoiseCase{"None", "1,2,3,4,5", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionAveraging, NoFrameLeavesTheResultAsItIs)
{
    QImage result(3, 2, QImage::Format_ARGB32);
    result.fill(qRgba(10, 20, 30, 40));
    // With no frames there is nothing to divide by, so the image passed in comes back unchanged.
    EXPECT_EQ(IMA_Session::averageFrames(result, {}), result);
    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(Qt::white);
    EXPECT_EQ(IMA_Session::averageFrames(result, {other}), result) << "a frame of another size is not averaged";
}

TEST_F(SessionTest, Properties)
{
    // Setting a property the driver does not answer counts as success; only a refusal gives false.
    // Reading the same property further down gives an invalid value.
    EXPECT_TRUE(session->setSessionProperty(QStringLiteral("unanswered"), 1));
    EXPECT_FALSE(session->setSessionProperty(QStringLiteral("refuse_me"), 1));
    EXPECT_EQ(session->maxWidthPixel(), 640);
    EXPECT_EQ(session->maxHeightPixel(), 480);
    EXPECT_EQ(session->maxDepth(), 32);
    EXPECT_EQ(session->resolutions(), QList<double>({75, 300}));
    EXPECT_EQ(session->resolutionScale(), "dpi");
    EXPECT_EQ(session->defaultPreviewResolution(), 75);
    EXPECT_EQ(session->defaultCaptureResolution(), 300);
    EXPECT_EQ(session->sources(), QStringList({"Flatbed", "Document Feeder"}));
    EXPECT_EQ(session->maxFps(), 30);
    EXPECT_EQ(session->imageSizes(), QList<QSize>({QSize(320, 240), QSize(640, 480)}));
    EXPECT_TRUE(session->hasPropertiesDialog());
    EXPECT_FALSE(session->previewTriggerUI());
    EXPECT_TRUE(session->captureTriggerUI());
    EXPECT_EQ(session->sessionPropertyList(), QStringList({"resolution", "source", "size_px"}));
    EXPECT_FALSE(session->sessionProperty(QStringLiteral("unanswered")).isValid());

    // Each setter is checked by reading the value back through its getter.
    session->setResolution(600);
    session->setSource(QStringLiteral("Document Feeder"));
    session->setImageSize(QSize(640, 480));
    EXPECT_EQ(session->resolution(), 600);
    EXPECT_EQ(session->source(), "Document Feeder");
    EXPECT_EQ(session->imageSize(), QSize(640, 480));
}

TEST_F(SessionTest, PreviewsAndTheSettingsDialog)
{
    session->startPreviewing();
    // Without an argument previewing asks for a frequency of 8; a given one is passed on as it is.
    EXPECT_EQ(session->sessionProperty(QStringLiteral("asked_frequence")).toDouble(), 8.0);
    session->startPreviewing(25);
    EXPECT_EQ(session->sessionProperty(QStringLiteral("asked_frequence")).toDouble(), 25.0);
    session->stopPreviewing();

    QSignalSpy previewed(session, qOverload<QImage>(&IMA_Session::previewed));
    EXPECT_EQ(session->preview().size(), QSize(6, 5));
    EXPECT_EQ(previewed.size(), 1);
    // With false the image is returned but not emitted, so the count stays at 1. The asynchronous
    // call after it does the reverse: a null image now, and the signal once the event loop turns.
    EXPECT_EQ(session->preview(false).size(), QSize(6, 5));
    EXPECT_EQ(previewed.size(), 1);
    EXPECT_TRUE(session->preview(true, true).isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewed.size() == 2; }, 5000));

    QWidget window;
    auto* child = new QWidget(&window);
    session->showPropertiesDialog(child);
    // The driver gets the id of the top-level window, not of the child passed in; without a widget
    // it gets 0.
    EXPECT_EQ(session->sessionProperty(QStringLiteral("last_window")).toULongLong(),
              static_cast<qulonglong>(window.winId()));
    session->showPropertiesDialog();
    EXPECT_EQ(session->sessionProperty(QStringLiteral("last_window")).toULongLong(), 0u);
    session->close();
}

} // namespace
