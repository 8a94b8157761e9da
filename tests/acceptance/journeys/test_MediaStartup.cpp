// Journey: the media framework's check at start-up. With FFmpeg's libraries
// in place the program starts straight to its workspace; with one of them
// missing (the program's library seam hides it) the user reads which library
// is missing, and the program ends with -1 once the message is closed.
#include "acceptance/journeys/AcJourneys.h"

namespace {

class MediaStartup : public ::testing::TestWithParam<AcBackend> {};

// Hides libraries from the program started while it lives.
struct HiddenLibraries {
    explicit HiddenLibraries(const char* names) { qputenv("VZ_MEDIA_HIDE_LIBRARIES", names); }
    ~HiddenLibraries() { qunsetenv("VZ_MEDIA_HIDE_LIBRARIES"); }
};

} // namespace

TEST_P(MediaStartup, WithTheLibrariesTheCheckPassesSilently)
{
    AcSession s(GetParam(), AcTestName());
    // No message stands between the start page and the workspace.
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    EXPECT_FALSE(s.Log().contains("not installed"));
    EXPECT_FALSE(s.Log().contains("cannot run"));
    EXPECT_TRUE(AcQuit(s, true));
}

TEST_P(MediaStartup, WithoutLibavcodecTheUserReadsWhyAndTheProgramEnds)
{
    HiddenLibraries hidden("libavcodec");
    AcSession s(GetParam(), AcTestName());
    s.Start();
    const AcSession::Message message = s.WaitMessage();
    ASSERT_TRUE(message.IsValid());
    EXPECT_TRUE(message.text.contains("The media framework is not installed on this machine")) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains("libavcodec 59.37 (missing)")) << message.text.toStdString();
    EXPECT_FALSE(s.FindWindow(QRegularExpression("^Vorl Zask Studio -")).IsValid());
    s.Activate(message.window);
    s.Key("Return");
    ASSERT_TRUE(s.WaitExit(30000));
    EXPECT_EQ(static_cast<signed char>(s.ExitCode()), -1);
}

INSTANTIATE_TEST_SUITE_P(Backends, MediaStartup, ::testing::ValuesIn(AcBackends()), AcBackendRowName());
