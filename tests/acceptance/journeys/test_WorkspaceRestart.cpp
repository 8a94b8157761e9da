// Journey: the workspace the user left comes back at the next start. The
// preference to keep it is found and set in the Preferences dialog; the
// Camera View, which the default workspace does not show, is opened before
// quitting and shows again after a restart.
#include "acceptance/journeys/AcJourneys.h"

namespace {

class WorkspaceRestart : public ::testing::TestWithParam<AcBackend> {};

const QString kKeepWorkspace = "Keep the workspace as it was left (saved automatically at quit)";

bool CameraViewShown(AcSession& s)
{
    for (const AcNode& node : s.FindAll(AcQuery::Role("", "Camera View")))
        if (node.Showing())
            return true;
    return false;
}

TEST_P(WorkspaceRestart, TheLayoutLeftAtQuitComesBackWithThePreferenceOn)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    ASSERT_FALSE(CameraViewShown(s)) << "the default workspace already shows the Camera View";

    s.Choose({"Edit", "Preferences..."});
    const AcNode keep = s.WaitNode(AcQuery::Role("check box", kKeepWorkspace), 30000);
    ASSERT_TRUE(keep.IsValid()) << "the preference is not in the Preferences dialog";
    if (!keep.Checked())
        s.Click(keep);
    EXPECT_TRUE(s.WaitFor([&] { return s.Refresh(keep).Checked(); }, 10000, "the preference checked"));
    s.Click(s.WaitNode(AcQuery::Role("push button", "OK")));
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Preferences")));

    s.Choose({"Window", "Camera View"});
    ASSERT_TRUE(s.WaitFor([&] { return CameraViewShown(s); }, 30000, "the Camera View open"));
    s.WaitStill();
    ASSERT_TRUE(AcQuit(s)) << "Quit asked something";

    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    EXPECT_TRUE(s.WaitFor([&] { return CameraViewShown(s); }, 30000, "the Camera View back after the restart"));
    ASSERT_TRUE(AcQuit(s));
}

INSTANTIATE_TEST_SUITE_P(Backends, WorkspaceRestart, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
