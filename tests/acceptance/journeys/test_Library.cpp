// Journey: a project whose local library holds a catalog, an image, a sound,
// a movie and a template is opened with File > Open, changed and saved; the
// library's catalog and item files come back byte for byte. Files dragged in
// from another program onto its exposure sheet: an image is taken and comes
// in as a new element, a text file refused.
#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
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
    ASSERT_TRUE(python.waitForFinished(30000));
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
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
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
    // The importer takes it: a new element, nothing to tell. Its progress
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

INSTANTIATE_TEST_SUITE_P(Backends, Library, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
