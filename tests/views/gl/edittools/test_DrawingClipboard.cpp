// The drawing clipboard in the editor window against the X clipboard, with
// xclip reading and writing entries from outside the process: the select
// tool's copy is one entry of its stream, the studio's own format pastes as
// a version-51 stream, damaged entries change nothing, a cut deletes as one
// step and restarts the paste cascade, a locked drawing and playback keep
// art, and the text tool cuts, copies and pastes plain text.
#include "views/gl/PaintToolSupport.h"
#include "views/gl/TextToolSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "drawtools/text/DT_TextTool.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/contour/DT_ContourEditingTool.h"
#include "edittools/select/DT_SelectTool.h"
#include "gui/commands/GUT_CmdUI.h"
#include "support/WaitFor.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace painttest;

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

const QString kVector = QStringLiteral("Doodlia Vector 1.0");
const QString kStudio = QStringLiteral("Vorl Zask Studio Vector");

// xclip on the clipboard selection, run while the event loop serves it.
QByteArray XclipRead(const QString& target)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", target});
    const bool done = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    EXPECT_TRUE(done) << "xclip did not finish";
    if (!done)
        p.kill();
    p.waitForFinished(1000);
    return p.readAllStandardOutput();
}

QStringList XclipTargets() { return QString::fromLatin1(XclipRead(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts); }

// xclip takes the clipboard with one entry (it serves it from the
// background until another program takes the clipboard); returns once the
// toolkit sees the entry.
bool XclipWrite(const QString& target, const QByteArray& bytes)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", target, "-i"});
    if (!p.waitForStarted(10000))
        return false;
    p.write(bytes);
    p.closeWriteChannel();
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000))
        return false;
    return QTest::qWaitFor(
        [&] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(target) && data->data(target) == bytes;
        },
        20000);
}

GR_StrokeData* LineData(const std::vector<GR_Point2d>& points, const CM_ColorId_t& ink)
{
    auto* data = new GR_StrokeData;
    for (const GR_Point2d& p : points)
        data->GetPath().Append(p, true);
    data->SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, 2.0f, true));
    return data;
}

QByteArray Written(const std::function<void(CPersistentStore&)>& write, int version = 0)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        if (version)
            store.SetFileVersion(version);
        write(store);
    }
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), qsizetype(file.GetLength()));
}

// A clipboard entry of one stroke layer: a stream of the current version,
// or (version 51) the older stream the studio's own format carries: its
// drawing key has no element id, its line styles no flag, its strokes no
// pen, and it ends after the strokes.
QByteArray Entry(const std::vector<GR_Point2d>& points, const CM_ColorId_t& ink, int version)
{
    DT_SelectToolClipboard::ContainerMap strokes;
    strokes[UT_NodePosition{0, 0}].strokes.push_back(LineData(points, ink));
    DT_SelectToolClipboard::TypeMap types{{UT_NodePosition{0, 0}, GR_Layer::General}};
    QByteArray stream;
    if (version == 51) {
        const AS_DrawingKey key;
        stream = Written([&](CPersistentStore& s) {
            s << UT_Id() << DT_SelectToolClipboard::GetToolHeader() << static_cast<int32_t>(key.GetDopeSheetId())
              << key.GetCommonLevelId() << key.GetDrawingId() << uint32_t(0);
        });
        // The section as written now; its one record is last: the flag byte
        // after the type and thickness goes, the trailing pen is cut off.
        std::unique_ptr<GR_StrokeData> model(LineData(points, ink));
        const QByteArray record = Written([&](CPersistentStore& s) { model->Store(s, true); });
        const QByteArray pen = Written([&](CPersistentStore& s) { s << model->GetPen(); });
        QByteArray section = Written([&](CPersistentStore& s) {
            DT_SelectToolClipboard::SerializeDrawingSelectionToStore(strokes, types, s);
        });
        const qsizetype start = section.size() - record.size();
        section.remove(start + 5, 1);
        section.chop(pen.size());
        stream += section;
    } else {
        stream = Written([&](CPersistentStore& s) {
            DT_SelectToolClipboard::WriteStream(s, UT_Id(), AS_DrawingKey(), {}, strokes, types, {}, {});
        });
    }
    DT_SelectToolClipboard::FreeStrokes(strokes);
    return QByteArray(1, char(1)) + stream;
}

using Segment = std::pair<GR_Point2d, GR_Point2d>;

std::vector<Segment> Segments(const GR_VectorDrawingObj& drawing)
{
    std::vector<Segment> out;
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        for (GR_VectorStroke* s : drawing.GetLayerAt(unsigned(i))->GetStrokes())
            out.emplace_back(s->GetPath().GetFromPoint(), s->GetPath().GetToPoint());
    std::sort(out.begin(), out.end(), [](const Segment& a, const Segment& b) {
        return std::tie(a.first.x, a.first.y, a.second.x, a.second.y) <
               std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
    });
    return out;
}

bool Enabled(void (DT_DrawingToolManager::*update)(GUT_CmdUI*), DT_DrawingToolManager& manager)
{
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    (manager.*update)(&cmd);
    return cmd.IsEnabled();
}

struct ClipSetup {
    ClipSetup() : editor(EditorFixture::Backend::Painter)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        AddStrokes(editor, {Stroke({GR_Point2d(-40, 10), GR_Point2d(10, 10)}, ink),
                            Stroke({GR_Point2d(-40, 40), GR_Point2d(10, 60)}, ink)});
        Tools().OnSelectTool();
        QGuiApplication::clipboard()->clear();
    }
    ~ClipSetup() { QGuiApplication::clipboard()->clear(); }
    DT_DrawingToolManager& Tools() { return editor.DrawingTools(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    void SelectAll()
    {
        Tools().selectAll();
        ASSERT_TRUE(Tools().GetDrawingTool()->SelectionExist());
    }

    const bool rows = (DT_AddSelectToolRow(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink;
};

TEST(WindowDrawingClipboard, CopyGivesXclipOneEntryOfTheSelectToolsStream)
{
    ClipSetup s;
    s.SelectAll();
    ASSERT_TRUE(Enabled(&DT_DrawingToolManager::updateCopy, s.Tools()));
    s.Tools().copy();
    const QStringList targets = XclipTargets();
    EXPECT_EQ(targets.count(kVector), 1) << targets.join(',').toStdString();
    EXPECT_FALSE(targets.contains(kStudio));
    const QByteArray entry = XclipRead(kVector);
    ASSERT_GT(entry.size(), 1);
    EXPECT_EQ(entry.at(0), char(1));
    // The rest is the select tool's stream: it reads back whole.
    DB_MemFile file;
    file.Write(entry.constData() + 1, unsigned(entry.size() - 1));
    file.Reset();
    CPersistentStore store(&file, true);
    DT_SelectToolClipboard::PasteContent content;
    ASSERT_TRUE(DT_SelectToolClipboard::ReadStream(store, content));
    size_t strokes = 0;
    for (const auto& [position, container] : content.strokes)
        strokes += container.strokes.size();
    EXPECT_EQ(strokes, 2u);
    EXPECT_EQ(file.Remaining(), 0u);
}

TEST(WindowDrawingClipboard, TheStudioFormatWrittenByXclipPastesAsAVersion51Stream)
{
    ClipSetup s;
    const std::vector<Segment> before = Segments(*s.drawing);
    ASSERT_TRUE(XclipWrite(kStudio, Entry({GR_Point2d(100, -100), GR_Point2d(140, -90)}, s.ink, 51)));
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updatePaste, s.Tools()));
    const size_t steps = s.Undo().GetUndoCount();
    s.Tools().paste();
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    const std::vector<Segment> after = Segments(*s.drawing);
    ASSERT_EQ(after.size(), before.size() + 1);
    // The same entry read at the current version is refused: the studio's
    // format is the old stream.
    ASSERT_TRUE(XclipWrite(kVector, Entry({GR_Point2d(100, -100), GR_Point2d(140, -90)}, s.ink, 51)));
    const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
    s.Tools().paste();
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
}

TEST(WindowDrawingClipboard, WithBothFormatsBothPaste)
{
    ClipSetup s;
    auto* data = new QMimeData;
    data->setData(kVector, Entry({GR_Point2d(100, -100), GR_Point2d(140, -90)}, s.ink, 0));
    data->setData(kStudio, Entry({GR_Point2d(-100, -100), GR_Point2d(-60, -120)}, s.ink, 51));
    QGuiApplication::clipboard()->setMimeData(data);
    const size_t strokes = Segments(*s.drawing).size();
    const size_t steps = s.Undo().GetUndoCount();
    s.Tools().paste();
    EXPECT_EQ(Segments(*s.drawing).size(), strokes + 2);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 2);
}

TEST(WindowDrawingClipboard, TruncatedOrGarbledEntriesWrittenByXclipChangeNothing)
{
    ClipSetup s;
    const QByteArray good = Entry({GR_Point2d(100, -100), GR_Point2d(140, -90)}, s.ink, 0);
    QByteArray garbled = good;
    for (int i = 20; i < garbled.size(); i += 7)
        garbled[i] = char(~garbled[i]);
    QByteArray counts = good;
    for (int i = 1; i + 3 < counts.size() && i < 60; i += 4)
        counts[i] = char(0x7f);
    struct Case {
        const char* name;
        QString format;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"half", kVector, good.left(good.size() / 2)},
        {"one byte short", kVector, good.left(good.size() - 1)},
        {"marker only", kVector, good.left(1)},
        {"garbled", kVector, garbled},
        {"huge counts", kVector, counts},
        {"another first byte", kVector, QByteArray(1, char(2)) + good.mid(1)},
        {"studio half", kStudio, Entry({GR_Point2d(1, 1), GR_Point2d(9, 9)}, s.ink, 51).left(good.size() / 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(XclipWrite(c.format, c.bytes));
        const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
        const size_t steps = s.Undo().GetUndoCount();
        s.Tools().paste();
        EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
        EXPECT_EQ(s.Undo().GetUndoCount(), steps);
        EXPECT_FALSE(s.Undo().IsUndoMarkOpen());
    }
}

TEST(WindowDrawingClipboard, CutWritesTheEntryDeletesAsCutObjectAndTheNextPasteStartsAFreshCascade)
{
    ClipSetup s;
    const std::vector<Segment> original = Segments(*s.drawing);
    // Copy and paste: the paste cascades off the original.
    s.SelectAll();
    s.Tools().copy();
    s.Tools().paste();
    std::vector<Segment> cascaded = Segments(*s.drawing);
    ASSERT_EQ(cascaded.size(), 4u);
    ASSERT_TRUE(s.Undo().Undo());

    s.SelectAll();
    const size_t steps = s.Undo().GetUndoCount();
    s.Tools().cut();
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel().ToQString(), QStringLiteral("Cut Object"));
    EXPECT_TRUE(Segments(*s.drawing).empty());
    EXPECT_EQ(XclipTargets().count(kVector), 1);
    // The paste after the cut lands where the art was.
    s.Tools().paste();
    EXPECT_TRUE(Segments(*s.drawing) == original);
    // Whereas after a copy it moved.
    std::vector<Segment> moved;
    for (const Segment& seg : cascaded)
        if (std::find(original.begin(), original.end(), seg) == original.end())
            moved.push_back(seg);
    EXPECT_EQ(moved.size(), 2u);
    // The cut undoes to the drawing as it was.
    ASSERT_TRUE(s.Undo().Undo());
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_TRUE(Segments(*s.drawing) == original);
}

TEST(WindowDrawingClipboard, ALockedDrawingKeepsItsArtCopyWorksAndDuringPlaybackTheEditsAreOff)
{
    ClipSetup s;
    s.SelectAll();
    s.Tools().GetDopeSheetDrawingObj()->LockDrawing(true);
    const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
    const size_t steps = s.Undo().GetUndoCount();
    ASSERT_TRUE(XclipWrite(kVector, Entry({GR_Point2d(100, -100), GR_Point2d(140, -90)}, s.ink, 0)));
    s.Tools().cut();
    s.Tools().paste();
    s.Tools().OnClear();
    s.Tools().OnCommandSmoothSelection();
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::OnUpdateClear, s.Tools()));
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updateCut, s.Tools()));
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updatePaste, s.Tools()));
    // Copy still works: the clipboard now holds the selection.
    s.Tools().copy();
    const QByteArray entry = XclipRead(kVector);
    ASSERT_GT(entry.size(), 1);
    EXPECT_EQ(entry.at(0), char(1));
    s.Tools().GetDopeSheetDrawingObj()->LockDrawing(false);

    s.Tools().OnInteractivePlaybackStart();
    s.SelectAll();
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updateCut, s.Tools()));
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updateCopy, s.Tools()));
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::OnUpdateClear, s.Tools()));
    s.Tools().OnInteractivePlaybackStop();
    s.SelectAll();
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updateCut, s.Tools()));
}

TEST(WindowDrawingClipboard, TheTextToolCutsCopiesAndPastesPlainText)
{
    text_test::TextEditor t;
    DT_DrawingToolManager& tools = t.Tools();
    QGuiApplication::clipboard()->clear();
    t.Click(QPoint(150, 140));
    t.Type(QStringLiteral("hello"));
    ASSERT_EQ(text_test::TextOf(*t.Layer()), QStringLiteral("hello"));
    tools.selectAll();
    ASSERT_TRUE(tools.GetDrawingTool()->SelectionExist());
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updateCopy, tools));
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updateCut, tools));
    tools.copy();
    EXPECT_EQ(XclipRead(QStringLiteral("UTF8_STRING")), QByteArray("hello"));
    EXPECT_EQ(text_test::TextOf(*t.Layer()), QStringLiteral("hello"));
    tools.cut();
    EXPECT_EQ(text_test::TextOf(*t.Layer()), QString());
    EXPECT_EQ(XclipRead(QStringLiteral("UTF8_STRING")), QByteArray("hello"));

    // Paste is there exactly when plain text is.
    ASSERT_TRUE(XclipWrite(kVector, QByteArray(1, char(1))));
    EXPECT_FALSE(Enabled(&DT_DrawingToolManager::updatePaste, tools));
    ASSERT_TRUE(XclipWrite(QStringLiteral("text/plain"), QByteArray("world")));
    EXPECT_TRUE(Enabled(&DT_DrawingToolManager::updatePaste, tools));
    tools.paste();
    EXPECT_EQ(text_test::TextOf(*t.Layer()), QStringLiteral("world"));
    QGuiApplication::clipboard()->clear();
}

} // namespace

namespace {

// The real tools that have landed route by their own feature bits: the
// select tool copies art, the contour editor (no clipboard bit) leaves the
// clipboard alone, the text tool copies text.
TEST(WindowDrawingClipboard, TheRealToolsRouteByTheirFeatureBits)
{
    struct Rows {
        Rows()
        {
            DT_AddSelectToolRow();
            DT_AddContourEditingToolRow();
            DT_TextTool::RegisterInToolTable();
        }
    } rows;
    ClipSetup s;
    DT_DrawingToolManager& tools = s.Tools();
    using M = DT_DrawingToolManager;

    // Select tool: art on the clipboard, every edit item on.
    s.SelectAll();
    EXPECT_TRUE(Enabled(&M::updateCut, tools));
    EXPECT_TRUE(Enabled(&M::updateCopy, tools));
    EXPECT_TRUE(Enabled(&M::OnUpdateClear, tools));
    tools.copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(kVector));
    EXPECT_TRUE(Enabled(&M::updatePaste, tools));

    // Contour editor: no clipboard bit, so cut, copy and paste stay off and
    // copying writes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    tools.SelectTool(M::kContourEditor);
    ASSERT_EQ(tools.GetDrawingToolID(), int(M::kContourEditor));
    EXPECT_FALSE(Enabled(&M::updateCut, tools));
    EXPECT_FALSE(Enabled(&M::updateCopy, tools));
    tools.copy();
    tools.cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(kVector));
    auto* data = new QMimeData;
    data->setData(kVector, Entry({GR_Point2d(100, -100), GR_Point2d(140, -90)}, s.ink, 0));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(Enabled(&M::updatePaste, tools));
    const std::vector<unsigned char> record = StoredDrawingRecord(*s.drawing);
    tools.paste();
    EXPECT_TRUE(StoredDrawingRecord(*s.drawing) == record);
    EXPECT_EQ(Segments(*s.drawing).size(), 2u);
}

} // namespace
