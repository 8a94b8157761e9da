// Journey: files of other programs brought into a new project. File >
// Import Files... takes an image, a layered image, a vector-art file and an
// SWF movie (the first three after the import options dialog),
// each as one "Insert Files" step that the Edit menu names: the timeline
// gains the element, undone it looks as before. An image and the SWF movie
// dragged from another program (a file manager) onto the timeline are one
// such step each, and the movie dropped on the exposure sheet is one step.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"

#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

class Import : public ::testing::TestWithParam<AcBackend> {};


// The largest node of a panel's title ("Timeline [Scene-1] - [Frame 1]").
AcNode Panel(AcSession& s, const QString& name)
{
    static const QStringList kSmall = {"page tab", "menu item", "push button", "toggle button",
                                       "check box", "label", "menu", "list item"};
    AcNode best;
    const QString pattern = "^" + QRegularExpression::escape(name) + "( \\[.*)?$";
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Match("", pattern)))
                if (!kSmall.contains(node.role) &&
                    (!best.IsValid() || node.rect.width() * node.rect.height() > best.rect.width() * best.rect.height()))
                    best = node;
            return best.IsValid();
        },
        20000, name);
    return best;
}

QString Copy(AcSession& s, const QString& source, const QString& name)
{
    const QString to = s.Home() + "/" + name;
    QFile::remove(to);
    return QFile::copy(QString(VZ_SOURCE_ROOT) + "/" + source, to) ? to : QString();
}


} // namespace

TEST_P(Import, FilesComeInAsOneInsertFilesStepEach)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode timeline = Panel(s, "Timeline");
    ASSERT_TRUE(timeline.IsValid());

    QImage sky(96, 64, QImage::Format_RGB32);
    sky.fill(QColor(20, 60, 230));
    const QString image = s.Home() + "/Sky.png";
    ASSERT_TRUE(sky.save(image));
    const QString layered = Copy(s, "tests/import/data/layered/layers_rgb_rle.psd", "Layers.psd");
    const QString vectorArt = Copy(s, "tests/import/data/vectorart/ai8_shapes.ai", "Shapes.ai");
    // A movie of shapes, gradients and layers, as another program wrote it.
    const QString movie = Copy(s, "fuzz/corpus/swfcommand/fixture-layers-gradients", "Movie.swf");
    ASSERT_FALSE(layered.isEmpty());
    ASSERT_FALSE(vectorArt.isEmpty());
    ASSERT_FALSE(movie.isEmpty());

    s.WaitStill(timeline.rect);
    const QImage before = s.Keep("timeline-before", timeline.rect);
    const QString undoBefore = AcUndoText(s);
    for (const QString& file : {image, layered, vectorArt, movie}) {
        const QString name = file.section('/', -1);
        ASSERT_TRUE(s.MenuItem({"File", "Import Files..."}).Enabled()) << "no importer behind File > Import";
        s.CloseMenus();
        s.Choose({"File", "Import Files..."});
        ASSERT_TRUE(s.WaitDialog().IsValid()) << "no file dialog for " << name.toStdString();
        s.Key("ctrl+a");
        s.Type(file);
        s.Key("Return");
        // Images, layered images and vector art ask for the import options
        // first; an SWF movie has none.
        if (file != movie) {
            EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options for " << name.toStdString();
        }
        s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step of " + name);
        // Nothing to tell: no message box.
        for (const AcWindow& window : s.Windows())
            EXPECT_FALSE(window.dialog) << name.toStdString() << ": " << window.title.toStdString();
        s.WaitStill(timeline.rect);
        const QImage imported = s.Keep("timeline-" + name, timeline.rect);
        EXPECT_EQ(AcUndoText(s), "Undo Insert Files") << name.toStdString();
        EXPECT_FALSE(AcChangedBox(before, imported).isEmpty()) << name.toStdString() << " left the timeline as it was";
        s.Choose({"Edit", "Undo Insert Files"});
        s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo of " + name);
        s.WaitStill(timeline.rect);
        EXPECT_TRUE(AcSameImage(s.Keep("timeline-undone-" + name, timeline.rect), before))
            << name.toStdString() << " undone differs from before";
    }

#ifdef VZ_DD_PEER
    // An image from another program dropped on the timeline's layers.
    const QPoint layers(timeline.rect.left() + timeline.rect.width() / 6, timeline.rect.top() + timeline.rect.height() / 2);
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, image, layers), "drag ended 1") << "the timeline refused the image";
    // The image's options are asked once the drop is taken; an SWF movie has none.
    EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options for the dropped image";
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the drop's step"));
    s.WaitStill(timeline.rect);
    EXPECT_FALSE(AcChangedBox(before, s.Keep("timeline-dropped", timeline.rect)).isEmpty());
    s.Choose({"Edit", "Undo Insert Files"});
    s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo of the dropped image");
    s.WaitStill(timeline.rect);

    // The SWF movie dropped on the timeline's layers: its elements come in
    // as one "Insert Files" step, which one undo takes back.
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, movie, layers), "drag ended 1") << "the timeline refused the movie";
    EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the movie drop's step"));
    s.WaitNoWindow(QRegularExpression("^Import$"), 60000);
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "the movie drop said something: " << window.title.toStdString();
    s.WaitStill(timeline.rect);
    EXPECT_FALSE(AcChangedBox(before, s.Keep("timeline-movie-dropped", timeline.rect)).isEmpty())
        << "the dropped movie did not come in";
    s.Choose({"Edit", "Undo Insert Files"});
    s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo of the dropped movie");
    s.WaitStill(timeline.rect);
    EXPECT_TRUE(AcSameImage(s.Keep("timeline-movie-undone", timeline.rect), before))
        << "the dropped movie undone differs from before";

    // The same movie dropped right of the exposure sheet's last column,
    // where new elements go: one step too.
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const QRect sheet = AcSheetArea(s, cells);
    const QPoint emptyColumns(sheet.right() - 30, sheet.top() + 40);
    s.WaitStill(sheet);
    const QImage sheetBefore = s.Keep("sheet-before", sheet);
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, movie, emptyColumns), "drag ended 1") << "the sheet refused the movie";
    QString dropStep;
    EXPECT_TRUE(s.WaitFor([&] { return (dropStep = AcUndoText(s)) != undoBefore; }, 60000, "the sheet drop's step"));
    s.WaitNoWindow(QRegularExpression("^Import$"), 60000);
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "the sheet drop said something: " << window.title.toStdString();
    s.WaitStill(sheet);
    const QRect added = AcChangedBox(sheetBefore, s.Keep("sheet-movie-dropped", sheet));
    EXPECT_FALSE(added.isEmpty()) << "the movie dropped on the sheet did not come in";
    s.Choose({"Edit", dropStep});
    s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo of the sheet drop");
    s.WaitStill(sheet);
    // Undone, the movie's columns are gone; the sheet's cursor may stay on a cell of the columns before.
    const QRect left = AcChangedBox(sheetBefore, s.Keep("sheet-movie-undone", sheet));
    EXPECT_TRUE(left.isEmpty() || left.right() < added.right())
        << "the sheet drop undone still shows the movie's columns";
#endif
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, Import, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });

