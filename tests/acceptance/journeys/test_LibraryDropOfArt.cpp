// Journey: selected art dragged onto the library's item list. No template is
// made from a drag of drawn art (Export Template does that), and the art
// stays where it was: the drag is not a move.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class LibraryDropOfArt : public ::testing::TestWithParam<AcBackend> {};

TEST_P(LibraryDropOfArt, SelectedArtDraggedOntoTheLibraryListStaysInItsDrawing)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    c.Tool("Rectangle Tool");
    c.Drag({m - QPoint(50, 40), m + QPoint(50, 40)});
    const QImage drawn = c.Look("drawn");
    const QRect before = AcInkBox(drawn);
    ASSERT_FALSE(before.isEmpty()) << "no rectangle drawn";

    s.Choose({"Window", "Library"});
    s.WaitStill();
    const AcNode list = s.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    ASSERT_TRUE(list.IsValid()) << "no library window";
    const AcNode local = s.WaitNode(AcQuery::Role("", "Local"), 10000);
    ASSERT_TRUE(local.IsValid()) << "the local library is not shown";
    s.Click(local);
    s.WaitStill();
    const AcNode shownList = s.Refresh(list);
    ASSERT_FALSE(shownList.rect.isEmpty());

    // The art selected with the selection tool's marquee, then taken by its
    // outline and dropped on the list.
    AcChooseTool(s, "Select Tool");
    c.Drag({m - QPoint(90, 80), m + QPoint(90, 80)});
    // As selected (the selection shows its box around the art).
    const QRect selected = AcInkBox(c.Look("selected"));
    const QPoint grip = c.At(QPoint(m.x(), before.top()));
    s.Drag({grip, grip + QPoint(0, 20), shownList.rect.center()}, 16);
    s.WaitStill();
    s.Keep("dropped");

    // Nothing was moved: no move to undo, and the rectangle stands where it was.
    EXPECT_NE(AcUndoText(s), "Undo Move");
    const QImage after = c.Look("after");
    EXPECT_EQ(AcInkBox(after), selected) << "the art moved";
    // And nothing came into the library list.
    EXPECT_TRUE(s.FindAll(AcQuery::Role("", "Drawing.vzt"), list).isEmpty()) << "a template came from the drop";
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryDropOfArt, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
