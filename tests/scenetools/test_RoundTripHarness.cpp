// The round-trip harness itself: it passes a command whose undo is exact and
// reports one whose undo leaves something behind or whose redo differs.
#include "PegTestSupport.h"

#include <gtest/gtest-spi.h>

namespace {

// Moves the peg; its inverse moves it back to a given place.
class MoveTo : public UT_Command {
public:
    MoveTo(AS_PegLevelObj* peg, double to, double back, double redoTo)
        : m_peg(peg), m_to(to), m_back(back), m_redoTo(redoTo)
    {
    }
    UT_Command* Execute() override
    {
        m_peg->SetOffsetEW(m_to);
        return new MoveTo(m_peg, m_back, m_redoTo, m_redoTo);
    }

private:
    AS_PegLevelObj* m_peg;
    double m_to, m_back, m_redoTo;
};

int Failures(const std::function<void()>& run)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        run();
    }
    return results.size();
}

} // namespace

TEST_F(PegProjectTest, HarnessReportsInexactUndoAndRedo)
{
    ASSERT_EQ(peg->GetOffsetEW(), 0);
    // Exact: undo back to 0, redo to 5.
    EXPECT_EQ(Failures([&] { UndoRoundTrip(*project).RunCommand(std::make_unique<MoveTo>(peg, 5, 0, 5), UT_String("m")); }), 0);
    project->GetUndoRedoManager()->ClearAll();
    peg->SetOffsetEW(0);
    // Undo leaves the peg at 1.
    EXPECT_EQ(Failures([&] { UndoRoundTrip(*project).RunCommand(std::make_unique<MoveTo>(peg, 5, 1, 5), UT_String("m")); }), 1);
    project->GetUndoRedoManager()->ClearAll();
    peg->SetOffsetEW(0);
    // Redo goes to 6.
    EXPECT_EQ(Failures([&] { UndoRoundTrip(*project).RunCommand(std::make_unique<MoveTo>(peg, 5, 0, 6), UT_String("m")); }), 1);
}

TEST_F(PegProjectTest, HarnessLetsNamedCountersAdvanceOnly)
{
    // A counter kept in the stored bytes: here the peg's front-back offset
    // stands in for one; the doing advances it and undo keeps it advanced.
    UndoIdCounter counter{"offsetFB", [&] { return static_cast<long long>(peg->GetOffsetFB()); },
                          [&](long long v) { peg->SetOffsetFB(static_cast<double>(v)); }};
    auto advanceAndMove = [&](double fbAfterUndo) {
        return [&, fbAfterUndo] {
            UndoRoundTrip(*project, {counter}).Run([&] {
                peg->SetOffsetFB(peg->GetOffsetFB() + 1);
                project->GetUndoRedoManager()->ExecuteCommand(std::make_unique<MoveTo>(peg, 5, 0, 5).get(), UT_String("m"));
            },
                                                   {{}, [&, fbAfterUndo] { peg->SetOffsetFB(fbAfterUndo); }, {}});
        };
    };
    EXPECT_EQ(Failures(advanceAndMove(1)), 0) << "an advanced counter is allowed";
    project->GetUndoRedoManager()->ClearAll();
    peg->SetOffsetFB(0);
    peg->SetOffsetEW(0);
    EXPECT_GE(Failures(advanceAndMove(-1)), 1) << "a counter that went back is reported";
    // Without naming it, the advanced counter is a difference.
    project->GetUndoRedoManager()->ClearAll();
    peg->SetOffsetFB(0);
    peg->SetOffsetEW(0);
    EXPECT_EQ(Failures([&] {
                  UndoRoundTrip(*project).Run([&] {
                      peg->SetOffsetFB(1);
                      project->GetUndoRedoManager()->ExecuteCommand(std::make_unique<MoveTo>(peg, 5, 0, 5).get(),
                                                                    UT_String("m"));
                  });
              }),
              1);
}
