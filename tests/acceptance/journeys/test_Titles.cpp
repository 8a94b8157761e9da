// Journey: what the titles, labels and undo items say. The back ends are
// offered by their own names. What they say follows the document by
// itself: An image imported into a new project marks the main window's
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

// Preferences > Display > Renderer names the QPainter back end for what it
// is here, on either back end's run.
TEST_P(Titles, TheRendererListNamesTheQPainterBackEnd)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    s.Choose({"Edit", "Preferences..."});
    const AcNode display = s.WaitNode(AcQuery::Role("page tab", "Display"), 30000);
    ASSERT_TRUE(display.IsValid());
    s.Click(display);
    // The list shows the current back end; the other is read with it open.
    if (GetParam() == AcBackend::OpenGL)
        for (const AcNode& combo : s.FindAll(AcQuery::Role("combo box")))
            if (combo.Showing() && (combo.name == "OpenGL" || s.Text(combo) == "OpenGL")) {
                s.Click(combo);
                break;
            }
    EXPECT_TRUE(s.WaitFor([&] { return s.Find(AcQuery::Role("", "QPainter (software)")).IsValid(); }, 20000,
                          "the renderer named QPainter (software)"));
    EXPECT_FALSE(s.Find(AcQuery::Role("", "Quartz2D")).IsValid()) << "a renderer named Quartz2D";
    if (GetParam() == AcBackend::OpenGL)
        AcCloseList(s, "QPainter (software)");
    s.Key("Escape");
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Preferences")));
}

INSTANTIATE_TEST_SUITE_P(Backends, Titles, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
