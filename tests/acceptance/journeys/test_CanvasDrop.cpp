// Journey: an image file dragged from another program onto the drawing view.
// A new project's drawing holds no page, so the picture comes in as a new
// image element at the current frame: one step the Edit menu names, the
// drawing view shows the picture and the sheet the new column at once;
// undone, both look as before. A file that is no picture is refused and
// changes nothing.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>
#include <QImage>

namespace {

class CanvasDrop : public ::testing::TestWithParam<AcBackend> {};

const QColor kPicture(220, 0, 220);

} // namespace

TEST_P(CanvasDrop, AnImageFromAnotherProgramBecomesAnElementInOneStep)
{
#ifndef VZ_DD_PEER
    GTEST_SKIP() << "no program to drag from";
#else
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const QString image = s.Home() + "/Plum.png";
    QImage plum(160, 120, QImage::Format_RGB32);
    plum.fill(kPicture);
    ASSERT_TRUE(plum.save(image));
    const QString text = s.Home() + "/Notes.txt";
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture\n");
    notes.close();

    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    s.WaitStill(view.rect);
    s.WaitStill(cells.rect);
    const QImage viewBefore = s.Keep("view-before", view.rect);
    const QImage sheetBefore = s.Keep("sheet-before", AcSheetArea(s, cells));
    const QString undoBefore = AcUndoText(s);
    // Left of the view's centre: the other program's window stands in the
    // middle of the screen.
    const QPoint target(view.rect.left() + view.rect.width() / 5, view.rect.top() + view.rect.height() / 4);
    EXPECT_EQ(AcColourCount(viewBefore, viewBefore.rect(), kPicture), 0);

    // A file that is no picture: refused, nothing changes.
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, text, target), "drag ended 0") << "a text file was taken";
    s.WaitStill(view.rect);
    EXPECT_EQ(AcUndoText(s), undoBefore);

    EXPECT_EQ(AcDragFileFromAnotherProgram(s, image, target), "drag ended 1") << "the view refused the image";
    EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options for the dropped image";
    ASSERT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Internal drop to canvas command"; }, 60000,
                          "the drop's step"));
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "the drop said something: " << window.title.toStdString();
    s.WaitStill(view.rect);
    const QImage dropped = s.Keep("view-dropped", view.rect);
    EXPECT_GT(AcColourCount(dropped, dropped.rect(), kPicture), 500) << "the drawing view does not show the picture";
    s.WaitStill(cells.rect);
    EXPECT_GT(AcChangedPixels(sheetBefore, s.Keep("sheet-dropped", AcSheetArea(s, cells))), 50) << "the sheet shows no new element";

    s.Choose({"Edit", "Undo Internal drop to canvas command"});
    ASSERT_TRUE(s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo"));
    s.WaitStill(view.rect);
    EXPECT_TRUE(AcSameImage(s.Keep("view-undone", view.rect), viewBefore)) << "undone, the view differs from before";
    s.WaitStill(cells.rect);
    EXPECT_TRUE(AcSameImage(s.Keep("sheet-undone", AcSheetArea(s, cells)), sheetBefore)) << "undone, the sheet differs";
    EXPECT_TRUE(s.Running());
#endif
}

INSTANTIATE_TEST_SUITE_P(Backends, CanvasDrop, ::testing::ValuesIn(AcBackends()), AcBackendRowName());
