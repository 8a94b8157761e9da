// Live-video sessions: captures beside ffmpeg's own frames, the frame-object
// hand-over, properties, synchronous and queued requests, periodic previews
// and the converter's reuse.
#include "MoviegrabSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace moviegrab_test;

namespace {

// Request parameters holding nothing but the async value. 1 asks for a queued answer through the
// socket; the tests below show 0 and 2 being answered within the call.
std::unique_ptr<IMA_ParametersImpl> Async(unsigned long long value)
{
    auto in = std::make_unique<IMA_ParametersImpl>();
    in->setUInteger(IMA_KEY_ASYNC, value, 0);
    return in;
}

} // namespace

// One session serves all four layouts in turn, each into a new buffer, so a converter state left
// over from the previous layout would show up as wrong pixels.
TEST(MoviegrabCapture, EqualsFfmpegPixelForPixelInEachLayout)
{
    const std::string source = "smptebars=size=320x240";
    const std::vector<std::uint8_t> bgra = FfmpegReference(source);
    ASSERT_EQ(bgra.size(), 320u * 240u * 4u);
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = OpenLavfi(socket, source);
    ASSERT_TRUE(session);

    // The two big-endian layouts hold each pixel's four bytes the other way round.
    const struct {
        unsigned long long format;
        bool reversed;
        // Extra room at the end of the buffer's rows. The comparison uses the packed rows, so a
        // converter that ignored the stride would shift every row after the first.
        unsigned padding;
    } layouts[] = {{IMA_PIXELFORMAT_BGRX32, false, 0},
                   {IMA_PIXELFORMAT_BGRA32, false, 12},
                   {IMA_PIXELFORMAT_XRGB32, true, 0},
                   {IMA_PIXELFORMAT_ARGB32, true, 36}};
    for (const auto& layout : layouts) {
        // The reference is in B, G, R, A order. For the reversed layouts each group of four is
        // turned round: 10 20 30 ff becomes ff 30 20 10.
        std::vector<std::uint8_t> expected = bgra;
        if (layout.reversed)
            for (size_t i = 0; i < expected.size(); i += 4)
                std::reverse(expected.begin() + long(i), expected.begin() + long(i) + 4);
        IMA_PixelDataPtr pixels = MakePixels(layout.format, layout.padding);
        IMA_ParametersImpl out;
        session->capture(nullptr, &out, pixels.p);
        // No async entry in the answer means the picture was delivered before capture returned.
        EXPECT_EQ(out.getVectorSize(IMA_KEY_ASYNC), 0u);
        ASSERT_EQ(pixels->width(), 320u);
        ASSERT_EQ(pixels->height(), 240u);
        EXPECT_TRUE(Pixels(pixels)->packed() == expected) << std::hex << layout.format;
        // Sized and written only under the buffer's lock.
        EXPECT_EQ(Pixels(pixels)->unlockedAccesses(), 0) << std::hex << layout.format;
    }
    EXPECT_EQ(session->supportedPixelFormats()[0], IMA_PIXELFORMAT_FRAME_OBJECT);
    // Written as plain numbers, so a changed constant in the interface header is noticed. The
    // closing 0 is compared as well, which makes a longer list fail.
    const unsigned long long listed[] = {1, 0x200103, 0x200102, 0x200203, 0x200202, 0};
    EXPECT_TRUE(std::equal(std::begin(listed), std::end(listed), session->supportedPixelFormats()));
}

// The frame is handed in through onNewVideoFrame, so the test holds the very frame the session
// received and can compare its data pointer.
TEST(MoviegrabCapture, FrameObjectBufferReceivesTheFrame)
{
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = FedSession(socket);
    IMAQT_FramePtr frame = DecodeFirstFrame("testsrc=size=64x48");
    ASSERT_TRUE(frame);
    session->onNewVideoFrame(frame.get(), 1, 25);
    IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_FRAME_OBJECT);
    session->capture(nullptr, nullptr, pixels.p);
    auto* handed = static_cast<AVFrame*>(pixels->getObject());
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->width, 64);
    EXPECT_EQ(handed->height, 48);
    EXPECT_EQ(handed->data[0], frame->data[0]) << "the decoded frame itself, no pixels copied";
    // The pixel buffer is never sized for this format; width and height are read from the AVFrame.
    EXPECT_EQ(pixels->width(), 0u);
}

TEST(MoviegrabSession, PropertiesGiveSizeDepthAndMeasuredRate)
{
    TestSocket socket;
    // 30000/1001 is 29.97003 frames a second, which the check below accepts within 0.001 of 29.97.
    std::unique_ptr<IMAQT_Session> session = OpenLavfi(socket, "testsrc=size=160x120:rate=30000/1001");
    ASSERT_TRUE(session);
    IMA_ParametersImpl list;
    ASSERT_TRUE(session->queryPropertyList(&list));
    // The list comes back under the same key that queryProperties reads its request from, so the
    // object can be passed straight on.
    ASSERT_EQ(list.getVectorSize(IMA_KEY_PROPERTIES), 5u);
    IMA_ParametersImpl out;
    session->queryProperties(&list, &out);
    EXPECT_EQ(out.getDouble(IMA_KEY_MAX_WIDTH_PX, 0), 160.0);
    EXPECT_EQ(out.getDouble(IMA_KEY_MAX_HEIGHT_PX, 0), 120.0);
    // The depth must come as an unsigned integer, although width, height and rate are read as
    // doubles.
    EXPECT_EQ(out.parameterType(IMA_KEY_MAX_DEPTH, 0), IMA_TYPE_UINTEGER);
    EXPECT_EQ(out.getUInteger(IMA_KEY_MAX_DEPTH, 0), 32u);
    EXPECT_NEAR(out.getDouble(IMA_KEY_MAX_FPS, 0), 29.97, 0.001);
    EXPECT_EQ(out.getUInteger(IMA_KEY_HAS_PROPERTIES_DIALOG, 0), 0u);
    EXPECT_EQ(session->mediaStarded(), IMA_SessionInterface::eMediaNotStarted);
    EXPECT_FALSE(session->cancelCapture(nullptr, nullptr));

    // No settings dialog: the input stops and starts again, frames keep coming.
    session->showProperties(nullptr);
    IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_BGRX32);
    // A synchronous capture has to get its picture from the input as it runs after the restart; if
    // none came, the width would not be 160.
    session->capture(nullptr, nullptr, pixels.p);
    EXPECT_EQ(pixels->width(), 160u);
    EXPECT_TRUE(socket.errors.empty());
}

// Width is known only from a frame, so without one it is left out of the answer altogether and not
// given as 0. Depth does not depend on a frame and is still 32.
TEST(MoviegrabSession, FrameSizePropertiesAreSkippedWithoutAFrame)
{
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = FedSession(socket);
    IMA_ParametersImpl in;
    in.setString(IMA_KEY_PROPERTIES, IMA_KEY_MAX_WIDTH_PX, IMA_APPEND);
    in.setString(IMA_KEY_PROPERTIES, IMA_KEY_MAX_DEPTH, IMA_APPEND);
    IMA_ParametersImpl out;
    session->queryProperties(&in, &out);
    EXPECT_EQ(out.getVectorSize(IMA_KEY_MAX_WIDTH_PX), 0u);
    EXPECT_EQ(out.getUInteger(IMA_KEY_MAX_DEPTH, 0), 32u);
}

TEST(MoviegrabSession, RateAndPreviewRules)
{
    const struct {
        // A frame lasts value/scale seconds, so the rate is scale/value: 512 and 12800 give 25. A
        // duration of zero or less gives rate 0, and the pair 1, 0 gives 1.
        long long value, scale;
        double rate;
    } rates[] = {{1001, 30000, 30000.0 / 1001.0}, {1, 25, 25}, {512, 12800, 25}, {1, 0, 1}, {0, 25, 0}, {-1, 25, 0}};
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(IMAQT_Session::FrameRate(r.value, r.scale), r.rate) << r.value << "/" << r.scale;

    const struct {
        // Wishes are held between 1 and 30 a second: 0.5 and -3 become 1, 45 and 1e300 become 30.
        // Zero and NaN count as no wish and become 8.
        double asked, frequency;
        // A thousand million nanoseconds divided by the frequency, fraction dropped: 12 a second
        // gives 83,333,333.
        long long periodNs;
    } previews[] = {{0, 8, 125'000'000},   {0.5, 1, 1'000'000'000}, {12, 12, 83'333'333},
                    {45, 30, 33'333'333},  {-3, 1, 1'000'000'000},  {std::nan(""), 8, 125'000'000},
                    {1e300, 30, 33'333'333}};
    for (const auto& p : previews) {
        EXPECT_EQ(IMAQT_Session::PreviewFrequency(p.asked), p.frequency) << p.asked;
        EXPECT_EQ(IMAQT_Session::PreviewPeriodNs(p.frequency), p.periodNs) << p.asked;
    }
    // Frequency 0, which a session reports once its previews are stopped, still has a period of
    // 100 ms, so there is no division by zero.
    EXPECT_EQ(IMAQT_Session::PreviewPeriodNs(0), 100'000'000);
}

// No frame is ever fed here, so both calls run into the empty case: preview returns at once,
// capture waits for a frame and then leaves the buffer as it was.
TEST(MoviegrabSession, PreviewNeverWaitsCaptureGivesUpAfterASecond)
{
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = FedSession(socket);
    IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_BGRX32);

    Clock::time_point start = Clock::now();
    session->preview(nullptr, nullptr, pixels.p);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

    std::unique_ptr<IMA_ParametersImpl> sync = Async(2); // anything but 1 is synchronous
    start = Clock::now();
    session->capture(sync.get(), nullptr, pixels.p);
    // The bound lies a little below one second, so that timer rounding cannot fail the test.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(Pixels(pixels)->setSizes(), 0) << "the buffer stays untouched";
    EXPECT_EQ(socket.answerCount(), 0u);
}

TEST(MoviegrabSession, AsyncTwoIsAnsweredAtOnce)
{
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = FedSession(socket);
    IMAQT_FramePtr frame = DecodeFirstFrame("smptebars=size=64x48");
    ASSERT_TRUE(frame);
    session->onNewVideoFrame(frame.get(), 1, 25);
    for (unsigned long long async : {0ull, 2ull}) {
        IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_BGRX32);
        std::unique_ptr<IMA_ParametersImpl> in = Async(async);
        IMA_ParametersImpl out;
        session->capture(in.get(), &out, pixels.p);
        EXPECT_EQ(pixels->width(), 64u) << async;
        EXPECT_EQ(out.getVectorSize(IMA_KEY_ASYNC), 0u) << async;
    }
    // Time for a wrongly queued request to be answered through the socket; two requests were made
    // and neither may turn up there.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(socket.answerCount(), 0u);
}

// The preview is asked for first and the capture second, so the order of the answers shows that
// captures go ahead of previews and not simply first come, first served.
TEST(MoviegrabSession, QueuedRequestsWaitForTheFirstFrameCapturesFirst)
{
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = FedSession(socket);
    IMA_PixelDataPtr previewPixels = MakePixels(IMA_PIXELFORMAT_BGRX32);
    IMA_PixelDataPtr capturePixels = MakePixels(IMA_PIXELFORMAT_XRGB32);
    std::unique_ptr<IMA_ParametersImpl> in = Async(1);
    IMA_ParametersImpl previewOut;
    IMA_ParametersImpl captureOut;
    session->preview(in.get(), &previewOut, previewPixels.p);
    session->capture(in.get(), &captureOut, capturePixels.p);
    // The 1 in the answer tells the caller that the request was queued and that the picture will
    // come through the socket.
    EXPECT_EQ(previewOut.getUInteger(IMA_KEY_ASYNC, 0), 1u);
    EXPECT_EQ(captureOut.getUInteger(IMA_KEY_ASYNC, 0), 1u);
    EXPECT_EQ(Pixels(previewPixels)->refs(), 2) << "the queue holds its own reference";

    // No frame: both stay queued through several passes.
    EXPECT_FALSE(socket.waitForAnswers(1, std::chrono::milliseconds(350)));

    IMAQT_FramePtr frame = DecodeFirstFrame("smptebars=size=64x48");
    ASSERT_TRUE(frame);
    session->onNewVideoFrame(frame.get(), 1, 25);
    ASSERT_TRUE(socket.waitForAnswers(2, std::chrono::seconds(5)));
    std::vector<TestSocket::Answer> answers = socket.takeAnswers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].type, IMA_CAPTURE_TYPE_CAPTURE);
    EXPECT_EQ(answers[0].pixels.p, capturePixels.p);
    EXPECT_EQ(answers[1].type, IMA_CAPTURE_TYPE_PREVIEW);
    EXPECT_EQ(answers[1].pixels.p, previewPixels.p);
    EXPECT_EQ(answers[0].session, session.get());
    EXPECT_EQ(capturePixels->width(), 64u);
    // The answers hold references to the same buffers. They have to go before the count below can
    // fall to 1, the test's own reference.
    answers.clear();
    // The background thread lets go of an answered entry just after sending it.
    for (int i = 0; i < 200 && Pixels(previewPixels)->refs() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Pixels(previewPixels)->refs(), 1) << "answered entries let go of their buffers";
}

TEST(MoviegrabSession, PeriodicPreviewsStopWhenAsked)
{
    TestSocket socket;
    std::unique_ptr<IMAQT_Session> session = FedSession(socket);
    IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_BGRX32);
    IMA_ParametersImpl in;
    // 45 is above the upper limit, so the session reports 30.
    in.setDouble(IMA_KEY_FREQUENCE, 45, 0);
    session->startPreviewing(&in, nullptr, pixels.p);
    EXPECT_EQ(session->previewFrequency(), 30);
    // No frame yet: nothing is sent, the thread retries.
    EXPECT_FALSE(socket.waitForAnswers(1, std::chrono::milliseconds(250)));

    IMAQT_FramePtr frame = DecodeFirstFrame("testsrc=size=32x24");
    ASSERT_TRUE(frame);
    session->onNewVideoFrame(frame.get(), 1, 25);
    ASSERT_TRUE(socket.waitForAnswers(4, std::chrono::seconds(5)));
    for (const TestSocket::Answer& a : socket.takeAnswers()) {
        EXPECT_EQ(a.type, IMA_CAPTURE_TYPE_PREVIEW);
        EXPECT_EQ(a.pixels.p, pixels.p);
    }
    // The preview thread writes into this one buffer again and again, so each sizing and each
    // write has to happen under its lock.
    EXPECT_EQ(Pixels(pixels)->unlockedAccesses(), 0);

    session->stopPreviewing(nullptr, nullptr);
    EXPECT_EQ(session->previewFrequency(), 0);
    // About three periods at 30 a second, for a preview already being made to finish. It is then
    // drained, and the next 400 ms, room for twelve more, must stay empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    socket.takeAnswers();
    EXPECT_FALSE(socket.waitForAnswers(1, std::chrono::milliseconds(400)));
}

// The builds counter tells whether the converter set itself up anew. Going through the steps it
// reads 1, 1, 2, 2, 3, 3, 4: each change of frame size or row padding costs one build and each
// repeat costs none.
TEST(MoviegrabConverter, SizeChangeRebuildsSameSizeReuses)
{
    IMAQT_FramePtr large = DecodeFirstFrame("testsrc=size=64x48");
    IMAQT_FramePtr small = DecodeFirstFrame("testsrc=size=32x24");
    ASSERT_TRUE(large && small);
    IMAQT_ImageConverter converter;
    IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_BGRX32);
    const struct {
        const AVFrame* frame;
        unsigned padding; // a new stride when it changes
        unsigned long long builds;
    } steps[] = {{large.get(), 0, 1}, {large.get(), 0, 1}, {small.get(), 0, 2}, {small.get(), 0, 2},
                 {small.get(), 8, 3}, {small.get(), 8, 3}, {large.get(), 8, 4}};
    unsigned padding = 0;
    for (const auto& step : steps) {
        // Padding is set only when it differs from the last step, so the repeated steps leave the
        // buffer entirely alone.
        if (step.padding != padding)
            Pixels(pixels)->setPadding(padding = step.padding);
        EXPECT_TRUE(converter.process(step.frame, pixels.p));
        EXPECT_EQ(converter.builds(), step.builds);
        EXPECT_EQ(pixels->width(), unsigned(step.frame->width));
    }
    // A format without pixels of ours changes nothing.
    IMA_PixelDataPtr other = MakePixels(IMA_PIXELFORMAT_IMAGE_OBJECT);
    // The refusal has to come before the buffer is sized, which the count of setSize calls
    // confirms.
    EXPECT_FALSE(converter.process(large.get(), other.p));
    EXPECT_EQ(Pixels(other)->setSizes(), 0);
}
