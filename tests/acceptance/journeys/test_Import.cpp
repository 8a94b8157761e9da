// Journey: files of other programs brought into a new project. File >
// Import Files... takes an image, a layered image, a vector-art file and an
// SWF movie,
// each as one "Insert Files" step that the Edit menu names: the timeline
// gains the element, undone it looks as before. An image dragged from
// another program (a file manager) onto the timeline is one such step too.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"

#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

class Import : public ::testing::TestWithParam<AcBackend> {};

// The Edit menu's Undo item text (without its shortcut), read with the menu
// open, then closed.
QString UndoText(AcSession& s)
{
    const AcNode edit = s.MenuItem({"Edit"});
    if (!edit.IsValid())
        return QString();
    s.Click(edit);
    AcNode menu;
    s.WaitFor(
        [&] {
            for (const AcNode& child : s.Children(edit))
                if (child.role == QLatin1String("popup menu") && child.Showing()) {
                    menu = child;
                    return true;
                }
            return false;
        },
        10000, "the Edit menu open");
    QString undo;
    for (const AcNode& item : menu.IsValid() ? s.Children(menu) : QList<AcNode>()) {
        const QString text = item.name.section(QLatin1Char('\t'), 0, 0);
        if (item.role == QLatin1String("menu item") && text.startsWith("Undo")) {
            undo = text;
            break;
        }
    }
    s.CloseMenus();
    return undo;
}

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

#ifdef VZ_DD_PEER
// Drags a file from another program (a URI list, as a file manager offers
// it) and drops it at the point; what that program said of the drag's end.
QByteArray DragFileFromAnotherProgram(AcSession& s, const QString& file, QPoint to)
{
    const QString list = s.Home() + "/dragged.uris";
    QFile uris(list);
    if (!uris.open(QIODevice::WriteOnly))
        return QByteArray();
    uris.write("file://" + QFile::encodeName(file) + "\r\n");
    uris.close();
    QProcess peer;
    QProcessEnvironment env = s.Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    peer.setProcessEnvironment(env);
    peer.start(VZ_DD_PEER, {"drag", "text/uri-list", list});
    QByteArray said;
    QPoint from;
    s.WaitFor(
        [&] {
            peer.waitForReadyRead(50);
            said += peer.readAllStandardOutput();
            const int at = said.indexOf("ready ");
            if (at < 0 || said.indexOf('\n', at) < 0)
                return false;
            const QList<QByteArray> parts = said.mid(at, said.indexOf('\n', at) - at).split(' ');
            from = QPoint(parts.value(1).toInt(), parts.value(2).toInt());
            return true;
        },
        20000, "the other program's window");
    if (from.isNull())
        return QByteArray();
    QList<QPoint> path{from, from + QPoint(-18, -18), to};
    for (int i = 0; i < 6; ++i)
        path << to + QPoint(i % 2, 0);
    s.Drag(path, 10);
    s.WaitFor(
        [&] {
            peer.waitForReadyRead(50);
            said += peer.readAllStandardOutput();
            return said.contains("drag ended");
        },
        20000, "the drag's end");
    peer.waitForFinished(5000);
    return said.mid(said.indexOf("drag ended")).trimmed();
}
#endif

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
    const QString undoBefore = UndoText(s);
    for (const QString& file : {image, layered, vectorArt, movie}) {
        const QString name = file.section('/', -1);
        ASSERT_TRUE(s.MenuItem({"File", "Import Files..."}).Enabled()) << "no importer behind File > Import";
        s.CloseMenus();
        s.Choose({"File", "Import Files..."});
        ASSERT_TRUE(s.WaitDialog().IsValid()) << "no file dialog for " << name.toStdString();
        s.Key("ctrl+a");
        s.Type(file);
        s.Key("Return");
        s.WaitFor([&] { return UndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step of " + name);
        // Nothing to tell: no message box.
        for (const AcWindow& window : s.Windows())
            EXPECT_FALSE(window.dialog) << name.toStdString() << ": " << window.title.toStdString();
        s.WaitStill(timeline.rect);
        const QImage imported = s.Keep("timeline-" + name, timeline.rect);
        EXPECT_EQ(UndoText(s), "Undo Insert Files") << name.toStdString();
        EXPECT_FALSE(AcChangedBox(before, imported).isEmpty()) << name.toStdString() << " left the timeline as it was";
        s.Choose({"Edit", "Undo Insert Files"});
        s.WaitFor([&] { return UndoText(s) == undoBefore; }, 30000, "the undo of " + name);
        s.WaitStill(timeline.rect);
        EXPECT_TRUE(AcSameImage(s.Keep("timeline-undone-" + name, timeline.rect), before))
            << name.toStdString() << " undone differs from before";
    }

#ifdef VZ_DD_PEER
    // An image from another program dropped on the timeline's layers.
    const QPoint layers(timeline.rect.left() + timeline.rect.width() / 6, timeline.rect.top() + timeline.rect.height() / 2);
    EXPECT_EQ(DragFileFromAnotherProgram(s, image, layers), "drag ended 1") << "the timeline refused the image";
    EXPECT_TRUE(s.WaitFor([&] { return UndoText(s) == "Undo Insert Files"; }, 60000, "the drop's step"));
    s.WaitStill(timeline.rect);
    EXPECT_FALSE(AcChangedBox(before, s.Keep("timeline-dropped", timeline.rect)).isEmpty());
#endif
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, Import, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
