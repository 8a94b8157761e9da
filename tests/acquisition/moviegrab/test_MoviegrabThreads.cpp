// Sessions opened, used and closed in random order while their delivery and
// background threads run; also built under ThreadSanitizer (make tsan).
#include "MoviegrabSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace moviegrab_test;

// Each cycle opens a session or does one random thing to a random open one. The socket is declared
// first, so it outlives the sessions that send to it.
TEST(MoviegrabThreads, RandomOpenPreviewCaptureAndClose)
{
    TestSocket socket;
    // The fixed seed gives the same sequence of actions on each run; only the timing of the
    // threads differs.
    std::mt19937 random(20261217);
    std::vector<std::unique_ptr<IMAQT_Session>> sessions;
    std::vector<IMA_PixelDataPtr> buffers;
    const unsigned long long formats[] = {IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_ARGB32,
                                          IMA_PIXELFORMAT_FRAME_OBJECT};
    const char* sources[] = {"testsrc=size=48x32:rate=60", "smptebars=size=32x24:rate=50"};
    int opened = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        // 0 to 7: 0 opens a session, 7 falls to the default and destroys one. With no session
        // open, any number opens one.
        const int action = int(random() % 8);
        if (sessions.empty() || action == 0) {
            sessions.push_back(OpenLavfi(socket, sources[random() % 2]));
            ASSERT_TRUE(sessions.back());
            ++opened;
            continue;
        }
        IMAQT_Session& session = *sessions[random() % sessions.size()];
        IMA_PixelDataPtr pixels = MakePixels(formats[random() % 3]);
        IMA_ParametersImpl in;
        in.setUInteger(IMA_KEY_ASYNC, random() % 2, 0);
        // 0 to 39 covers the default at 0 and wishes above the limit of 30.
        in.setDouble(IMA_KEY_FREQUENCE, double(random() % 40), 0);
        switch (action) {
        case 1: session.startPreviewing(&in, nullptr, pixels.p); break;
        case 2: session.stopPreviewing(nullptr, nullptr); break;
        case 3: session.capture(&in, nullptr, pixels.p); break;
        case 4: session.preview(&in, nullptr, pixels.p); break;
        // A closed session stays in the list, so later cycles may go on using it.
        case 5: session.close(nullptr); break;
        case 6: {
            IMA_ParametersImpl list;
            session.queryPropertyList(&list);
            IMA_ParametersImpl out;
            if (random() % 4 == 0)
                session.queryProperties(&list, &out);
            break;
        }
        default: {
            auto it = sessions.begin() + long(random() % sessions.size());
            sessions.erase(it);
            break;
        }
        }
        buffers.push_back(pixels);
        // Only the last 16 buffers are kept here. An older one may then be held by nothing but a
        // session's own reference.
        if (buffers.size() > 16)
            buffers.erase(buffers.begin());
        if (random() % 16 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
    }
    // The sessions go first and the recorded answers after them, as both may hold buffers; then
    // only the list's own reference may be left.
    sessions.clear();
    EXPECT_GT(opened, 10);
    EXPECT_GT(socket.answerCount(), 0u);
    // Every buffer the sessions held was let go with them.
    socket.takeAnswers();
    for (const IMA_PixelDataPtr& p : buffers)
        EXPECT_EQ(Pixels(p)->refs(), 1);
}

TEST(MoviegrabThreads, DestroyedRightAfterOpening)
{
    TestSocket socket;
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<IMAQT_Session> session = OpenLavfi(socket, "testsrc=size=32x24:rate=100");
        ASSERT_TRUE(session);
    }
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<IMAQT_Session> session = FedSession(socket);
        // Odd rounds leave a queued capture and running previews behind. No frame ever comes, so
        // the destructor has to drop them unanswered, and the answer count stays 0.
        if (i % 2) {
            IMA_ParametersImpl in;
            in.setUInteger(IMA_KEY_ASYNC, 1, 0);
            IMA_PixelDataPtr pixels = MakePixels(IMA_PIXELFORMAT_BGRX32);
            session->capture(&in, nullptr, pixels.p);
            session->startPreviewing(&in, nullptr, pixels.p);
        }
    }
    EXPECT_EQ(socket.answerCount(), 0u);
}
