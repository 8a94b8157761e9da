// Journey: a project whose local library holds a catalog, an image, a sound,
// a movie and a template is opened with File > Open, changed and saved; the
// library's catalog and item files come back byte for byte. Files dragged in
// from another program onto its exposure sheet: an image is taken and comes
// in as a new element, a text file refused.
#include "acceptance/journeys/AcJourneys.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

class Library : public ::testing::TestWithParam<AcBackend> {};

// The library's catalog file written from the catalog file's layout (header,
// root type 100, catalogs 101, items 103 to 106), and its item files.
const char* kWriteLibrary = R"PY(
import os, struct, sys
folder = sys.argv[1]
def text(t):
    b = t.encode('utf-16-le')
    return struct.pack('<i', len(b) // 2) + b
def record(name, ident, ext, path, kind):
    return text(name) + struct.pack('<q', ident) + text(ext) + text(path) + struct.pack('<I', kind) + text('')
def item(type_id, name, ident, kind):
    return struct.pack('<H', type_id) + record(name, ident, name.rsplit('.', 1)[1], name, kind)
def catalog(type_id, name, ident, children, path=''):
    return (struct.pack('<HI', type_id, len(children)) + b''.join(children)
            + record(name, ident, '', path, 0xE833))
names = ['Sky.png', 'Song.wav', 'Clip.swf', 'Walk.vzt']
items = [item(106, names[0], 11, 0xE822), item(104, names[1], 12, 0xE823),
         item(103, names[2], 13, 0xE826), item(105, names[3], 14, 0xE825)]
root = catalog(100, 'Local', 1, [catalog(101, 'Animals', 2, items[:2]), items[2], items[3]], 'Local.vzc')
header = b'VorlZaskTechnologiesInc \0' + b'64\0' + struct.pack('<i', 3) + b'\x01'
os.makedirs(folder, exist_ok=True)
open(os.path.join(folder, 'Local.vzc'), 'wb').write(header + root)
for n in names:
    open(os.path.join(folder, n), 'wb').write(('bytes of ' + n).encode())
)PY";

void DrawRectangle(AcSession& s)
{
    AcChooseTool(s, "Rectangle Tool");
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    const QPoint c = view.Centre();
    s.Drag({c - QPoint(100, 60), c + QPoint(100, 60)});
}


TEST_P(Library, ALocalLibrarySurvivesOpenAndSave)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    DrawRectangle(s);
    const QString folder = s.Home() + "/Zoo.vzpd";
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Zoo");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Zoo")).IsValid());
    ASSERT_TRUE(AcQuit(s));

    const QString templates = folder + "/Templates";
    QProcess python;
    python.start("python3", {"-c", kWriteLibrary, templates});
    ASSERT_TRUE(vztest::WaitForFinished(python, 30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const AcFolderBytes library = AcSnapshot(templates);
    ASSERT_EQ(library.size(), 5u);

    // Opened from the start page with File > Open, changed and saved.
    s.Start();
    ASSERT_TRUE(s.MainWindow().IsValid());
    s.Choose({"File", "Open..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Open$")).IsValid());
    s.Type(folder + "/Zoo.vzp");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Zoo"), 60000).IsValid());
    DrawRectangle(s);

#ifdef VZ_DD_PEER
    // Files from another program dropped right of the sheet's last column,
    // where new elements go.
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"), 60000);
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const QPoint emptyColumns(cells.rect.right() - 30, cells.rect.top() + 40);
    const QString image = s.Home() + "/Sky.png";
    QImage sky(64, 48, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    ASSERT_TRUE(sky.save(image));
    s.WaitStill(cells.rect);
    const QImage sheetBefore = s.Shot(cells.rect);
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, image, emptyColumns), "drag ended 1") << "the image was not taken";
    // Its import options are asked once the drop is taken.
    EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options for the dropped image";
    // The importer takes it: a new element, nothing more to tell. Its progress
    // window can stay up for a while on a slow display, so wait for it to go.
    s.WaitNoWindow(QRegularExpression("^Import$"), 60000);
    s.WaitFor([&] { return !AcSameImage(s.Shot(cells.rect), sheetBefore); }, 30000, "the dropped image in the sheet");
    s.WaitStill(cells.rect);
    EXPECT_FALSE(AcSameImage(s.Keep("image-dropped", cells.rect), sheetBefore)) << "the dropped image did not come in";
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "the drop said something: " << window.title.toStdString();
    const QString text = s.Home() + "/notes.txt";
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture\n");
    notes.close();
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, text, emptyColumns), "drag ended 0") << "a text file was taken";
    EXPECT_TRUE(s.Running());
#endif
    EXPECT_TRUE(s.WaitWindow(AcProjectTitle("Zoo", true)).IsValid());
    s.Choose({"File", "Save"});
    EXPECT_TRUE(s.WaitWindow(AcProjectTitle("Zoo"), 60000).IsValid()) << "the save did not end";
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    s.WaitStill();
    EXPECT_TRUE(AcQuit(s)) << "Quit asked something after saving";
    EXPECT_EQ(AcDifferences(AcSnapshot(templates), library), "");
}

#ifdef VZ_DD_PEER
// Journey: template files dragged from a file manager onto the exposure
// sheet of a new project. The shipped "Sky" template (a drawing element and
// a bitmap element, written by this program) comes in as new elements, one
// undo step, its bitmap saved with the project; a damaged copy of it gives
// one message and leaves the sheet and the history as they were.
TEST_P(Library, TemplateFilesFromAFileManagerOntoTheSheet)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const QString shipped =
        QFileInfo(QStringLiteral(VZ_PROGRAM)).dir().filePath("resources/Templates/Sky.vzt");
    const QString sky = s.Home() + "/Sky.vzt";
    ASSERT_TRUE(QFile::copy(shipped, sky)) << shipped.toStdString();
    QFile whole(sky);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    const QString broken = s.Home() + "/Broken.vzt";
    QFile cut(broken);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();

    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"), 60000);
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    const QPoint emptyColumns(cells.rect.right() - 30, cells.rect.top() + 40);
    s.WaitStill(cells.rect);
    const QString undoBefore = AcUndoText(s);
    const QImage sheetBefore = s.Shot(cells.rect);

    EXPECT_EQ(AcDragFileFromAnotherProgram(s, sky, emptyColumns), "drag ended 1") << "the template was refused";
    s.WaitFor([&] { return !AcSameImage(s.Shot(cells.rect), sheetBefore); }, 30000, "the template's cells");
    s.WaitStill(cells.rect);
    const QImage sheetDropped = s.Keep("template-dropped", cells.rect);
    EXPECT_FALSE(AcSameImage(sheetDropped, sheetBefore)) << "the template's elements did not come in";
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "the drop said something: " << window.title.toStdString();
    const QString undoDropped = AcUndoText(s);
    EXPECT_NE(undoDropped, undoBefore) << "the drop is no undo step";

    // Damaged: one message, nothing changed.
    EXPECT_EQ(AcDragFileFromAnotherProgram(s, broken, emptyColumns), "drag ended 1");
    const AcSession::Message message = s.WaitMessage(30000);
    ASSERT_TRUE(message.IsValid()) << "the damaged template went by unmentioned";
    s.Keep("damaged-message");
    s.Activate(message.window);
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor([&] {
        for (const AcWindow& window : s.Windows())
            if (window.dialog)
                return false;
        return true;
    }, 20000, "the message closed")) << "a second message followed the first";
    s.WaitStill(cells.rect);
    EXPECT_TRUE(AcSameImage(s.Shot(cells.rect), sheetDropped)) << "the damaged template changed the sheet";
    EXPECT_EQ(AcUndoText(s), undoDropped) << "the damaged template left an undo step";

    // Saved, the project holds the template's bitmap.
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Skies");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Skies"), 60000).IsValid());
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    QStringList bitmaps;
    QDirIterator files(s.Home() + "/Skies.vzpd", QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains("/Bitmap/"))
            bitmaps << path;
    }
    EXPECT_EQ(bitmaps.size(), 1) << bitmaps.join(", ").toStdString();
    EXPECT_TRUE(AcQuit(s));
}
#endif

INSTANTIATE_TEST_SUITE_P(Backends, Library, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
