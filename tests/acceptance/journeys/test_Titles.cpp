// Journey: what the titles and the undo items say follows the document by
// itself. An image imported into a new project marks the main window's
// title changed and enables the toolbar's Undo with no further input (the
// title is read from the window manager, which sends the program nothing).
#include "acceptance/journeys/AcJourneys.h"

#include <QImage>

namespace {

class Titles : public ::testing::TestWithParam<AcBackend> {};

TEST_P(Titles, AnImportMarksTheTitleChangedAndEnablesUndoByItself)
{
    AcSession s(GetParam(), AcTestName());
    const QString image = s.Home() + "/Dot.png";
    QImage dot(32, 32, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(image));
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(image);
    s.Key("Return");
    EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options for the image";
    EXPECT_TRUE(s.WaitWindow(AcProjectTitle("Untitled", true), 30000).IsValid())
        << "the title shows no change after the import";
    // The button reads "Undo" and its tip names the step.
    const AcNode undo = s.WaitNode(AcQuery::Match("push button", "^Undo"));
    ASSERT_TRUE(undo.IsValid());
    EXPECT_TRUE(s.WaitFor([&] { return s.Refresh(undo).Enabled(); }, 20000, "the toolbar's Undo enabled"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Titles, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
