// Journey: Window > Library shows the docked library window (its tab is
// behind the colour palette at start: one choice brings it forward) with the
// project and its libraries; an image imported into the local library from
// the item list's context menu and renamed in place, each undone with
// Edit > Undo.
#include "acceptance/journeys/AcJourneys.h"

#include <QImage>

namespace {

class LibraryWindow : public ::testing::TestWithParam<AcBackend> {};

// The item named in the list, or an invalid node.
AcNode ListItem(AcSession& s, const AcNode& list, const QString& name, int timeout = 10000)
{
    AcNode found;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Role("", name), list))
                if (node.Showing()) {
                    found = node;
                    return true;
                }
            return false;
        },
        timeout, qPrintable("the item " + name));
    return found;
}

bool ListHas(AcSession& s, const AcNode& list, const QString& name)
{
    for (const AcNode& node : s.FindAll(AcQuery::Role("", name), list))
        if (node.Showing())
            return true;
    return false;
}

TEST_P(LibraryWindow, ImportAndRenameEachUndone)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const QString image = s.Home() + "/Sky.png";
    QImage sky(64, 48, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    ASSERT_TRUE(sky.save(image));

    // Window > Library shows the docked window: the project and its libraries.
    const AcNode show = s.MenuItem({"Window", "Library"});
    ASSERT_TRUE(show.IsValid()) << "no Window > Library";
    EXPECT_TRUE(show.Enabled());
    // At start the library is a tab behind the colour palette: not checked.
    EXPECT_FALSE(show.Checked()) << "a tab behind another counts as shown";
    s.Keep("window-menu");
    s.CloseMenus();
    s.Choose({"Window", "Library"});
    s.WaitStill();
    s.Keep("library-shown");
    const AcNode list = s.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    ASSERT_TRUE(list.IsValid()) << "no library window";
    const AcNode local = s.WaitNode(AcQuery::Role("", "Local"), 10000);
    ASSERT_TRUE(local.IsValid()) << "the local library is not shown";
    EXPECT_TRUE(s.WaitNode(AcQuery::Role("", "Global"), 10000).IsValid()) << "no global library";
    s.Click(local);
    s.WaitStill();

    // Import an image from the list's context menu.
    s.Click(list.Centre() + QPoint(0, list.rect.height() / 3), 3);
    // The menu's first item is Import Image...
    s.WaitStill();
    s.Key("Down");
    s.Key("Return");
    ASSERT_TRUE(s.WaitDialog().IsValid()) << "no file dialog";
    s.Key("ctrl+a");
    s.Type(image);
    s.Key("Return");
    ASSERT_TRUE(ListItem(s, list, "Sky.png", 30000).IsValid()) << "the image was not imported";
    EXPECT_EQ(AcUndoText(s), "Undo Import Image...");
    s.Choose({"Edit", AcUndoText(s)});
    EXPECT_TRUE(s.WaitFor([&] { return !ListHas(s, list, "Sky.png"); }, 10000, "the import undone"));
    s.Key("ctrl+shift+z");
    AcNode item = ListItem(s, list, "Sky.png");
    ASSERT_TRUE(item.IsValid()) << "the import redone";

    // Rename in place from the context menu: no dot keeps the extension.
    s.Click(item);
    s.Click(item.Centre(), 3);
    s.WaitStill();
    // Rename Template is the menu's eighth item (the fifth enabled).
    for (int i = 0; i < 5; ++i)
        s.Key("Down");
    s.Key("Return");
    s.WaitStill();
    s.Key("ctrl+a");
    s.Type("Night");
    s.Key("Return");
    ASSERT_TRUE(ListItem(s, list, "Night.png").IsValid()) << "the item was not renamed";
    EXPECT_EQ(AcUndoText(s), "Undo Rename");
    s.Choose({"Edit", AcUndoText(s)});
    item = ListItem(s, list, "Sky.png");
    ASSERT_TRUE(item.IsValid()) << "the rename undone";

    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryWindow, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
