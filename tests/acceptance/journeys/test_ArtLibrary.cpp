// Journey: the art-library panel, which no menu opens, started with the
// program's "--art-library" switch: its own window with the strip of
// library covers (Next and Previous wrap around) above the chosen
// library's items. A stroke selected in the drawing view and exported from
// the panel becomes a template of the chosen library, which the library
// window (Window > Library) lists too.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class ArtLibrary : public ::testing::TestWithParam<AcBackend> {};

// The showing node of that name inside another, or an invalid node.
AcNode ShowingIn(AcSession& s, const AcNode& within, const AcQuery& query)
{
    for (const AcNode& node : s.FindAll(query, within))
        if (node.Showing())
            return node;
    return AcNode();
}

TEST_P(ArtLibrary, SelectionExportedFromThePanelReachesTheLibraryWindow)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s, AcProjectTitle("Untitled"), {"--art-library"});
    ASSERT_TRUE(c.IsValid());

    // The panel in a window of its own: covers, the item list, its buttons.
    const AcWindow panel = s.WaitWindow(QRegularExpression("^Art Library$"), 30000);
    ASSERT_TRUE(panel.IsValid()) << "no art-library window";
    s.Activate(panel);
    const AcNode strip = s.WaitNode(AcQuery::Role("", "Libraries"), 20000);
    ASSERT_TRUE(strip.IsValid()) << "no strip of covers";
    const AcNode items = s.WaitNode(AcQuery::Role("", "Art Library Items"), 20000);
    ASSERT_TRUE(items.IsValid()) << "no item list";
    const AcNode local = s.WaitNode(AcQuery::Role("push button", "Local"), 20000, strip);
    ASSERT_TRUE(local.IsValid()) << "no cover for the local library";
    EXPECT_TRUE(s.WaitNode(AcQuery::Role("push button", "Global"), 20000, strip).IsValid()) << "no global cover";
    const AcNode next = s.WaitNode(AcQuery::Role("push button", "Next Library"));
    const AcNode previous = s.WaitNode(AcQuery::Role("push button", "Previous Library"));
    AcNode exporting = s.WaitNode(AcQuery::Role("push button", "Export Template"));
    ASSERT_TRUE(next.IsValid() && previous.IsValid() && exporting.IsValid());
    s.Keep("panel");

    // The chosen cover is centred; Previous from the first wraps to the
    // last cover, Next from there comes back to the first.
    const int middle = strip.rect.center().x();
    auto centred = [&](const QString& name) {
        const AcNode cover = s.Refresh(s.Find(AcQuery::Role("push button", name), strip));
        return cover.IsValid() && std::abs(cover.rect.center().x() - middle) < cover.rect.width() / 2;
    };
    EXPECT_TRUE(s.WaitFor([&] { return centred("Local"); }, 10000, "Local centred at first"));
    s.Click(previous);
    EXPECT_TRUE(s.WaitFor([&] { return !centred("Local"); }, 10000, "Previous chooses another cover"));
    s.Keep("previous");
    s.Click(next);
    EXPECT_TRUE(s.WaitFor([&] { return centred("Local"); }, 10000, "Next comes back to Local"));

    // Export stays off until a stroke is selected.
    EXPECT_FALSE(s.Refresh(exporting).Enabled()) << "export without a drawing selection";
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    const QPoint a = m + QPoint(-120, 0), b = m + QPoint(120, 0);
    s.Activate(s.MainWindow());
    c.Tool("Pencil Tool");
    c.Drag({a, m, b});
    c.Look("drawn");
    c.Tool("Select Tool");
    c.Click(m + QPoint(-60, 0));
    c.Look("selected");
    ASSERT_TRUE(s.WaitFor([&] { return s.Refresh(exporting).Enabled(); }, 10000, "export enabled by the selection"));
    // The panel's window comes to the front over the main window first.
    s.Activate(panel);
    s.WaitStill();
    exporting = s.Refresh(exporting);
    s.Click(exporting);
    AcNode made;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            made = ShowingIn(s, items, AcQuery::Match("", "\\.vzt$"));
            return made.IsValid();
        },
        20000, "the exported template in the panel's list"));
    const QString name = made.name;
    s.Keep("exported");

    // The library window lists it under the local library.
    s.Activate(s.MainWindow());
    s.Choose({"Window", "Library"});
    s.WaitStill();
    const AcNode list = s.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    ASSERT_TRUE(list.IsValid()) << "no library window";
    AcNode tree;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Role("", "Local")))
                if (node.Showing() && node.role != QLatin1String("push button")) {
                    tree = node;
                    return true;
                }
            return false;
        },
        20000, "Local in the library window");
    ASSERT_TRUE(tree.IsValid());
    s.Click(tree);
    EXPECT_TRUE(s.WaitFor([&] { return ShowingIn(s, list, AcQuery::Role("", name)).IsValid(); }, 20000,
                          "the template in the library window"))
        << name.toStdString();
    s.Keep("library-window");
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, ArtLibrary, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
