// Journey: a template from drawn art. With art selected in the drawing view,
// the library's Export Template can be chosen and makes a template of it in
// the selected library, one undo step; chosen in the list, the template shows
// in the library's preview pane.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class LibraryFromSelection : public ::testing::TestWithParam<AcBackend> {};

TEST_P(LibraryFromSelection, SelectedArtBecomesATemplateThroughExportTemplate)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    c.Tool("Rectangle Tool");
    c.Drag({m - QPoint(50, 40), m + QPoint(50, 40)});
    c.Look("drawn");
    // The art selected with the selection tool's marquee.
    AcChooseTool(s, "Select Tool");
    c.Drag({m - QPoint(90, 80), m + QPoint(90, 80)});
    c.Look("selected");

    s.Choose({"Window", "Library"});
    s.WaitStill();
    const AcNode list = s.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    ASSERT_TRUE(list.IsValid()) << "no library window";
    const AcNode local = s.WaitNode(AcQuery::Role("", "Local"), 10000);
    ASSERT_TRUE(local.IsValid()) << "the local library is not shown";
    s.Click(local);
    s.WaitStill();
    s.Click(local.Centre(), 3);
    s.WaitStill();
    s.Keep("tree-menu");
    // Export Template is the menu's last item: Up from the top wraps to it,
    // and Return chooses it only when it is enabled.
    s.Key("Up");
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Export Template"; }, 20000, "the Export Template step"));
    s.Keep("exported");
    const AcNode made = AcLibraryListItem(s, list, "Drawing.vzt", 20000);
    ASSERT_TRUE(made.IsValid()) << "no template named after the element in the list";
    // The preview pane, above its "Preview" box, shows the chosen template:
    // the rectangle's ink.
    const AcNode previewBox = s.WaitNode(AcQuery::Role("check box", "Preview"), 10000);
    ASSERT_TRUE(previewBox.IsValid()) << "no preview pane";
    const QRect pane(local.rect.left(), previewBox.rect.top() - 160, local.rect.width(), 155);
    s.Click(made);
    EXPECT_TRUE(s.WaitFor([&] { return AcReddishCount(s.Shot(pane), pane.center() - pane.topLeft(), 75) > 10; }, 20000,
                          "the template in the preview pane"));
    s.Keep("template-chosen", pane);
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryFromSelection, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
