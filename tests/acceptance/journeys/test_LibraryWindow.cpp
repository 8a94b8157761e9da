// Journey: Window > Library shows the docked library window (its tab is
// behind the colour palette at start: one choice brings it forward) with the
// project and its libraries; an image imported into the local library from
// the item list's context menu, renamed in place, dragged onto the exposure
// sheet, and a shipped template dragged there too, each undone with
// Edit > Undo (the status bar names none of the elements taken away); the project saved and opened again still holds the item.
#include "acceptance/journeys/AcJourneys.h"

#include "acceptance/driver/AcImage.h"

#include <QImage>

namespace {

class LibraryWindow : public ::testing::TestWithParam<AcBackend> {};

// The texts the main window's status bar shows, one after the other.
QString StatusText(AcSession& s)
{
    QString text;
    const AcNode bar = s.Find(AcQuery::Role("status bar"));
    if (bar.IsValid())
        for (const AcNode& label : s.FindAll(AcQuery::Role("label"), bar))
            text += s.Text(label) + QLatin1Char('|');
    return text;
}

bool ListHas(AcSession& s, const AcNode& list, const QString& name)
{
    for (const AcNode& node : s.FindAll(AcQuery::Role("", name), list))
        if (node.Showing())
            return true;
    return false;
}

TEST_P(LibraryWindow, ImportRenameAndDragEachUndone)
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
    ASSERT_TRUE(AcLibraryListItem(s, list, "Sky.png", 30000).IsValid()) << "the image was not imported";
    EXPECT_EQ(AcUndoText(s), "Undo Import Image...");
    s.Choose({"Edit", AcUndoText(s)});
    EXPECT_TRUE(s.WaitFor([&] { return !ListHas(s, list, "Sky.png"); }, 10000, "the import undone"));
    s.Key("ctrl+shift+z");
    AcNode item = AcLibraryListItem(s, list, "Sky.png", 10000);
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
    ASSERT_TRUE(AcLibraryListItem(s, list, "Night.png", 10000).IsValid()) << "the item was not renamed";
    EXPECT_EQ(AcUndoText(s), "Undo Rename");
    s.Choose({"Edit", AcUndoText(s)});
    item = AcLibraryListItem(s, list, "Sky.png", 10000);
    ASSERT_TRUE(item.IsValid()) << "the rename undone";

    // Dragged onto the exposure sheet right of its last column, where new
    // elements go: the image item, then a template of the shipped library,
    // each one "Copy" step that Edit > Undo takes back.
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"), 5000);
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const QPoint emptyColumns(cells.rect.right() - 30, cells.rect.top() + 40);
    // The columns, without the status line under them (it names the last
    // element the pointer passed).
    const QRect columns(cells.rect.topLeft(), QSize(cells.rect.width(), cells.rect.height() - 50));
    const auto dragOntoSheet = [&](const QString& name, bool asksImportOptions) {
        SCOPED_TRACE(name.toStdString());
        const QString undoBefore = AcUndoText(s);
        s.WaitStill(cells.rect);
        const QImage before = s.Keep("sheet-before-" + name, columns);
        const AcNode dragged = AcLibraryListItem(s, list, name, 10000);
        ASSERT_TRUE(dragged.IsValid());
        s.Drag({dragged.Centre(), dragged.Centre() + QPoint(12, 0), emptyColumns}, 16);
        if (asksImportOptions) {
            EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options for the dropped image";
        }
        EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Copy"; }, 60000, "the Copy step"))
            << "the drop left " << AcUndoText(s).toStdString();
        s.WaitNoWindow(QRegularExpression("^Import$"), 60000);
        for (const AcWindow& window : s.Windows())
            EXPECT_FALSE(window.dialog) << "the drop said something: " << window.title.toStdString();
        s.WaitStill(cells.rect);
        const QRect added = AcChangedBox(before, s.Keep("sheet-dropped-" + name, columns));
        EXPECT_FALSE(added.isEmpty()) << "the dropped item did not come in";
        s.Choose({"Edit", "Undo Copy"});
        EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the drop undone"));
        s.WaitStill(cells.rect);
        // The status bar no longer names an element the undo took away.
        const QString stem = name.section(QLatin1Char('.'), 0, 0);
        EXPECT_FALSE(StatusText(s).contains(stem)) << StatusText(s).toStdString();
        // Undone, the new columns are gone; the sheet's cursor may stay where the drop put it.
        const QRect left = AcChangedBox(before, s.Keep("sheet-undone-" + name, columns));
        EXPECT_TRUE(left.isEmpty() || left.right() < added.right()) << "the undone drop still shows";
    };
    dragOntoSheet("Sky.png", true);
    const AcNode shipped = s.WaitNode(AcQuery::Role("", "Vorl Zask Templates"), 10000);
    ASSERT_TRUE(shipped.IsValid()) << "the shipped library is not shown";
    s.Click(shipped);
    s.WaitStill();
    dragOntoSheet("Ball.vzt", false);

    // Saved, closed and opened again: the imported item is in the project's
    // local library.
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Skies");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Skies"), 60000).IsValid());
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    ASSERT_TRUE(AcQuit(s));
    s.Start();
    ASSERT_TRUE(s.MainWindow().IsValid());
    s.Choose({"File", "Open..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Open$")).IsValid());
    s.Type(s.Home() + "/Skies.vzpd/Skies.vzp");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Skies"), 60000).IsValid());
    s.WaitStill();
    // Shown unless it opened as a tab behind another panel.
    const bool shown = s.MenuItem({"Window", "Library"}).Checked();
    s.CloseMenus();
    if (!shown) {
        s.Choose({"Window", "Library"});
        s.WaitStill();
    }
    const AcNode reopened = s.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    ASSERT_TRUE(reopened.IsValid()) << "no library window after opening";
    const AcNode localAgain = s.WaitNode(AcQuery::Role("", "Local"), 10000);
    ASSERT_TRUE(localAgain.IsValid());
    s.Click(localAgain);
    s.WaitStill();
    s.Keep("reopened");
    EXPECT_TRUE(AcLibraryListItem(s, reopened, "Sky.png", 10000).IsValid()) << "the item did not survive the save";

    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryWindow, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
