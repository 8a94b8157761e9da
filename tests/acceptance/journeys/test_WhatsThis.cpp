// Journey: Help > What's This? then a click on the Drawing View shows the
// view's explanation over it (the popup is no managed window: it is seen in
// the view's shots), and a click anywhere takes it away.
#include "acceptance/journeys/AcJourneys.h"

namespace {

class WhatsThis : public ::testing::TestWithParam<AcBackend> {};

TEST_P(WhatsThis, AClickOnTheDrawingViewExplainsIt)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    s.WaitStill(view.rect);
    const QImage before = s.Keep("before", view.rect);
    s.Choose({"Help", "What's This?"});
    s.Click(view.Centre());
    EXPECT_TRUE(s.WaitFor([&] { return AcChangedPixels(before, s.Shot(view.rect)) > 2000; }, 20000,
                          "the view's explanation over it"));
    s.Keep("explained", view.rect);
    s.Click(view.rect.topLeft() + QPoint(20, 20));
    EXPECT_TRUE(s.WaitFor([&] { return AcChangedPixels(before, s.Shot(view.rect)) < 200; }, 20000,
                          "the explanation gone"));
}

INSTANTIATE_TEST_SUITE_P(Backends, WhatsThis, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
