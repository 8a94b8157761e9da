// Journey: a drawing copied from one project and pasted into another brings
// the colour it was drawn in (which the other project's palettes lack) into
// that project's palettes. Seen in the drawing view (the pasted rectangle
// shows at once, in its colour) and in the saved palettes; Undo takes both
// out again.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>

namespace {

class ColourRecovery : public ::testing::TestWithParam<AcBackend> {};

// The current cell of the exposure sheet clicked, so that the sheet has the
// focus for Edit > Copy Cell and Edit > Paste Cell.
bool ClickCurrentCell(AcSession& s)
{
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    if (!cells.IsValid())
        return false;
    const QRect selected = AcSheetCurrentCell(s, cells);
    if (selected.isEmpty())
        return false;
    s.Click(selected.center());
    return true;
}

QImage ViewPicture(AcSession& s, const QString& name)
{
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    s.WaitStill(view.rect);
    return s.Keep(name, view.rect);
}

void SaveAs(AcSession& s, const QString& path, const QString& title)
{
    s.Choose({"File", "Save As..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(path);
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle(title), 60000).IsValid());
}

TEST_P(ColourRecovery, ADrawingPastedFromAnotherProjectBringsItsColourAndUndoTakesItOut)
{
    AcSession s(GetParam(), AcTestName());

    // The project pasted into, saved empty.
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const QString target = s.Home() + "/Target.vzpd";
    SaveAs(s, s.Home() + "/Target", "Target");
    ASSERT_FALSE(HasFailure());
    const QImage emptyView = ViewPicture(s, "target-empty");
    const AcFolderBytes saved = AcSnapshot(target);
    ASSERT_TRUE(AcQuit(s));

    // The other project: a rectangle drawn in its palette's colour, its cell
    // copied.
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    AcChooseTool(s, "Rectangle Tool");
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    const QPoint c = view.Centre();
    s.Drag({c - QPoint(120, 80), c + QPoint(120, 80)});
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Untitled", true)).IsValid());
    const QImage drawn = ViewPicture(s, "source");
    ASSERT_FALSE(AcSameImage(drawn, emptyView));
    ASSERT_TRUE(ClickCurrentCell(s));
    s.Choose({"Edit", "Copy Cell"});

    // The first project opened again; the changed one is not kept.
    s.Choose({"File", "Open Recent", "Target"});
    const AcNode dontSave = s.WaitNode(AcQuery::Role("push button", "Don't Save"), 30000);
    ASSERT_TRUE(dontSave.IsValid()) << "opening another project asked nothing about the changed one";
    s.Click(dontSave);
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Target"), 60000).IsValid());

    // Pasted into its first cell: the rectangle shows in the colour it was
    // drawn in, and the saved palettes hold that colour.
    ASSERT_TRUE(ClickCurrentCell(s));
    s.Choose({"Edit", "Paste Cell"});
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Target", true)).IsValid()) << "the paste changed nothing";
    const QImage pasted = ViewPicture(s, "pasted");
    EXPECT_TRUE(AcSameImage(pasted, drawn)) << "the pasted drawing does not show as it was drawn";
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Target"), 60000).IsValid());
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    const AcFolderBytes withColour = AcSnapshot(target);
    const QString mainFile = "Target.vzp";
    ASSERT_TRUE(withColour.count(mainFile));
    EXPECT_GT(withColour.at(mainFile).size(), saved.at(mainFile).size()) << "the palettes gained no colour";

    // Edit > Undo Paste takes the drawing and its colour out again: the view
    // is empty at once and the palettes saved now are as they were. (A removed
    // drawing's file stays on disk unlisted, as after any drawing removal.)
    s.Choose({"Edit", "Undo Paste"});
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Target", true)).IsValid()) << "the undo changed nothing";
    EXPECT_TRUE(AcSameImage(ViewPicture(s, "undone"), emptyView)) << "the undone paste still shows";
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Target"), 60000).IsValid());
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    const AcFolderBytes undone = AcSnapshot(target);
    ASSERT_TRUE(undone.count(mainFile));
    EXPECT_EQ(undone.at(mainFile).size(), saved.at(mainFile).size()) << "the palettes or the element kept the paste";

    EXPECT_TRUE(AcQuit(s)) << "Quit asked something after saving";
}

INSTANTIATE_TEST_SUITE_P(Backends, ColourRecovery, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
