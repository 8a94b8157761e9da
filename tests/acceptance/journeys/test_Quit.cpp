// Journey: Ctrl+Q on a project with nothing to save. The quit popup (its
// "Thank you!" message) never keeps the program from ending: Return, Escape
// or closing its window each end the process at once, as its Close does.
#include "acceptance/journeys/AcJourneys.h"

namespace {

class Quit : public ::testing::TestWithParam<AcBackend> {};

TEST_P(Quit, ThePopupEndsTheProgramOnReturnEscapeOrClosingItsWindow)
{
    AcSession s(GetParam(), AcTestName());
    for (const QString& ending : {QString("Return"), QString("Escape"), QString("alt+F4")}) {
        SCOPED_TRACE(ending.toStdString());
        ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
        s.Key("ctrl+q");
        const AcNode close = s.WaitNode(AcQuery::Role("push button", "Close"), 30000);
        ASSERT_TRUE(close.IsValid()) << "no quit popup";
        s.Key(ending);
        EXPECT_TRUE(s.WaitExit(30000)) << "the program lives on after " << ending.toStdString();
        if (s.Running()) {
            s.Click(close);
            ASSERT_TRUE(s.WaitExit(60000));
        }
        EXPECT_EQ(s.ExitCode(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Quit, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
