// The Edit menu of the drawing tool manager routed by feature bits: with the
// select tool, the contour editor, the cutter, the edit-transform tool and
// the text tool current (recording tools with those masks), which tool acts
// on cut, copy, paste, delete, select all, deselect and smooth, and what the
// update slots say; the stream that goes to the clipboard and back; a cut
// whose copy was refused deletes nothing; locked drawings and playback; and
// the Drawing menu's commands on elements without vector art.
#include "views/ToolTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using M = DT_DrawingToolManager;

// These names must match to the character what the manager writes to the clipboard and looks for
// there, since the tests compare them with formats() and hasFormat().
const char* const kVector = "Doodlia Vector 1.0";
const char* const kStudio = "Vorl Zask Studio Vector";
const char* const kTexture = "Texture Mapping 1.0";

// A recording tool that also answers the edit calls: its stream is a
// marker and its id; reading records the stream's version and content.
class EditTool : public RecordingTextTool {
public:
    using RecordingTextTool::RecordingTextTool;
    void SerializeToStore(CPersistentStore& store) override
    {
        // The call is recorded before the throw, so a failed cut or copy still shows "serialize"
        // and a test can tell it from one that never reached the tool.
        calls.push_back("serialize");
        if (failWrite)
            throw DB_Exception("the selection could not be written");
        store << int32_t(4242) << int32_t(id);
    }
    bool AddFromStore(CPersistentStore& store) override
    {
        int32_t marker = 0, from = 0;
        // A short or empty stream must end as "junk" and not as an exception. The handler sets the
        // marker back to 0 because it may already have been read when the id fails: 4242 alone
        // would otherwise pass as an entry from tool 0.
        try {
            store >> marker >> from;
        } catch (...) {
            marker = 0;
        }
        calls.push_back("add v" + std::to_string(store.GetFileVersion()) + " " +
                        (marker == 4242 ? std::to_string(from) : std::string("junk")));
        return marker == 4242 && accept;
    }
    void DeleteSelection(const UT_String& label) override
    {
        calls.push_back("delete " + label.utf8());
        // Dropping the selection gives the cut test a second sign besides the recorded call:
        // hasSelection stays true when nothing was deleted.
        hasSelection = false;
    }
    void SmoothSelection() override { calls.push_back("smooth"); }
    bool SelectAll() override
    {
        calls.push_back("selectall");
        hasSelection = true;
        return true;
    }
    UT_String GetClipboardFormat() const override
    {
        return id == M::kEditTexture ? UT_String(kTexture) : CDrawTool::GetClipboardFormat();
    }
    bool accept = true;
    bool failWrite = false;
};

// The cutter takes the mask constant of the drawing tool class, the other ids the one from the
// shared test support. Routing is decided from these bits, so a wrong mask here shows up as a
// wrong actor in the tables.
unsigned MaskOf(int id)
{
    switch (id) {
    case M::kCutter:
        return CDrawTool::kCutterToolMask;
    default:
        return MaskOfTool(id);
    }
}

// The tool table with edit tools for every vector id and the view tools of
// the other kinds.
class EditToolTable {
public:
    EditToolTable()
    {
        DT_ToolTable& table = DT_ToolTable::Instance();
        // The table is one instance for the whole process. It is emptied first so that rows left
        // by earlier code cannot answer for the ids added here.
        table.Clear();
        // A factory can run long after this loop has ended, so each lambda holds its id by value;
        // a captured reference would point to a loop variable that is gone.
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26})
            table.AddRow(1, id, [id](DT_ToolContext& context) -> CDrawTool* {
                return new EditTool(&context, id, MaskOf(id), id == 1 || id == 24 || id == 25 || id == 19);
            });
        for (int type : {2, 3, 4})
            for (int id : {24, 1, 25})
                table.AddRow(type, id, [id](DT_ToolContext& context) -> CDrawTool* {
                    return new RecordingTool(&context, id, MaskOfTool(id), true);
                });
    }
    ~EditToolTable() { DT_ToolTable::Instance().Clear(); }
};

void PutOnClipboard(std::map<QString, QByteArray> entries)
{
    // The clipboard takes ownership of the QMimeData, so it is not deleted here. One call replaces
    // the whole content: putting kStudio alone also removes a kVector entry from before.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : entries)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// A byte 1, then a stream of the edit tool's marker and an id, written at
// the given version (0: the default).
QByteArray Entry(int32_t from)
{
    DB_MemFile file;
    {
        // The store lives in its own block so that it is finished with the file before the buffer
        // and its length are read below.
        CPersistentStore store(&file, true);
        store << int32_t(4242) << from;
    }
    // The first byte marks a valid entry: the paste test changes it to 2 and the tool then sees an
    // empty stream. append() copies the buffer, so the result outlives the local file.
    QByteArray bytes(1, char(1));
    bytes.append(reinterpret_cast<const char*>(file.GetBuffer()), qsizetype(file.GetLength()));
    return bytes;
}

// Each test starts with a vector drawing in the current cell and an empty clipboard. The manager
// is destroyed first, in TearDown, while the project, tool table, view and twin it was connected
// to still exist.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<M>(project.project.get());
        twin = std::make_unique<PlainManager>("ScenePlanningToolManager");
        manager->SetTwinToolManager(static_cast<VZS_ToolManager*>(twin.get()));
        twin->SetTwinToolManager(static_cast<VZS_ToolManager*>(manager.get()));
        manager->SetCurrentToolManager(true);
        manager->SetDrawingView(&view);
        // A drawing in the current cell of the vector element.
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
        ASSERT_NE(cell, nullptr);
        cell->CreateDrawing();
        // The drawing was made after the manager was built, so observers are told that the
        // selection changed; the assertion after it proves that the manager now holds a drawing.
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
        ASSERT_NE(manager->GetDrawingObj(), nullptr);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        manager.reset();
        // The clipboard belongs to the whole application, so entries left here would reach
        // whatever test runs next.
        QGuiApplication::clipboard()->clear();
    }
    EditTool* Tool(int id) const { return dynamic_cast<EditTool*>(manager->GetTool(1, id)); }
    void Select(int id)
    {
        // The tool is chosen first, then the five watched tools get a selection, and the recorded
        // calls are dropped last, so that calls made by the switch itself do not count. Setting
        // the selection again also undoes a delete from the case before.
        manager->SelectTool(M::ToolEnum(id));
        for (int t : {3, 4, 19, 22, 26})
            Tool(t)->hasSelection = true;
        for (int t : {3, 4, 19, 22, 26})
            Tool(t)->calls.clear();
    }
    // Which tool recorded a call starting with word since the last Select.
    int Actor(const std::string& word) const
    {
        // The result starts at 0 for no actor, becomes the tool's id at the first match and -1 at
        // a second, even when the same tool made both calls. Words match by their beginning, so
        // "add" finds "add v51 9".
        int found = 0;
        for (int t : {3, 4, 19, 22, 26})
            for (const std::string& c : Tool(t)->calls)
                if (c.rfind(word, 0) == 0)
                    found = found ? -1 : t;
        return found;
    }
    GUT_CmdUI Update(void (M::*slot)(GUT_CmdUI*))
    {
        GUT_CmdUI cmd;
        // The command starts enabled, so a disabled result must come from the slot.
        cmd.SetEnabled(true);
        (manager.get()->*slot)(&cmd);
        return cmd;
    }
    void Lock(bool on) { manager->GetDopeSheetDrawingObj()->LockDrawing(on); }

    GatewayDouble gateway;
    ToolProject project;
    EditToolTable table;
    ViewDouble view;
    std::unique_ptr<PlainManager> twin;
    std::unique_ptr<M> manager;
};

TEST_F(EditCommands, RoutingByFeatureBitsAsATable)
{
    struct Case {
        int tool;
        int cut, copy, paste, clear, selectAll, deselect, smooth; // the tool that acts, 0 none
    };
    const int S = M::kSelect, C = M::kContourEditor, X = M::kCutter, E = M::kEditTexture, T = M::kText;
    const Case cases[] = {
        {S, S, S, S, S, S, S, S},
        {C, 0, 0, 0, C, C, C, C},
        {X, X, X, X, X, X, X, 0},
        // The edit-transform tool copies and pastes its own; deleting falls
        // to the select tool, the tool of feature 1.
        {E, E, E, E, S, E, E, 0},
        // Text goes through the text access; deleting is the select tool's.
        {T, 0, 0, 0, S, T, T, 0},
    };
    struct Command {
        const char* name;
        std::function<void(M&)> run;
        // The word is the start of the call that proves the command arrived. Cut is judged by
        // "serialize" alone here; that it also deletes is tested separately. Deselect shows as
        // "empty".
        const char* word;
    };
    const Command commands[] = {
        {"cut", [](M& m) { m.cut(); }, "serialize"},
        {"copy", [](M& m) { m.copy(); }, "serialize"},
        {"paste", [](M& m) { m.paste(); }, "add"},
        {"clear", [](M& m) { m.OnClear(); }, "delete"},
        {"selectAll", [](M& m) { m.selectAll(); }, "selectall"},
        {"deselect", [](M& m) { m.deselect(); }, "empty"},
        {"smooth", [](M& m) { m.OnCommandSmoothSelection(); }, "smooth"},
    };
    for (const Case& c : cases) {
        // The order here must be that of commands[], since index k pairs the expected tool with
        // the command.
        const int want[] = {c.cut, c.copy, c.paste, c.clear, c.selectAll, c.deselect, c.smooth};
        for (size_t k = 0; k < std::size(commands); ++k) {
            SCOPED_TRACE(std::to_string(c.tool) + " " + commands[k].name);
            // Clipboard and selection are prepared again before each command, because copy and cut
            // replace the clipboard and clear drops the selection. Both formats are offered, and
            // Actor() would give -1 if a tool read both.
            PutOnClipboard({{kVector, Entry(7)}, {kTexture, Entry(8)}});
            Select(c.tool);
            commands[k].run(*manager);
            EXPECT_EQ(Actor(commands[k].word), want[k]);
        }
    }
}

TEST_F(EditCommands, UpdateSlotsAsATable)
{
    struct Case {
        int tool;
        bool cut, copy, paste, clear, selectAll, deselect, smooth;
        const char* copyText;
    };
    // The flags do not simply repeat the routing table: Delete is enabled for the contour editor,
    // although OnClear() reaches no tool there, and Cut is greyed for the edit-transform tool,
    // although cut() reaches it.
    const Case cases[] = {
        {M::kSelect, true, true, true, true, true, true, true, "&Copy Drawing Object"},
        {M::kContourEditor, false, false, false, true, true, true, true, "&Copy Drawing Object"},
        {M::kCutter, true, true, true, true, true, true, false, "&Copy Drawing Object"},
        {M::kEditTexture, false, true, true, true, true, true, false, "&Copy Texture mapping"},
        {M::kText, true, true, false, true, true, true, false, "&Copy Drawing Object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        PutOnClipboard({{kVector, Entry(7)}, {kTexture, Entry(8)}});
        Select(c.tool);
        const GUT_CmdUI cut = Update(&M::updateCut), copy = Update(&M::updateCopy), paste = Update(&M::updatePaste),
                        clear = Update(&M::OnUpdateClear);
        EXPECT_EQ(cut.IsEnabled(), c.cut);
        EXPECT_EQ(copy.IsEnabled(), c.copy);
        EXPECT_EQ(paste.IsEnabled(), c.paste);
        EXPECT_EQ(clear.IsEnabled(), c.clear);
        EXPECT_EQ(Update(&M::updateSelectAll).IsEnabled(), c.selectAll);
        EXPECT_EQ(Update(&M::updateDeselect).IsEnabled(), c.deselect);
        EXPECT_EQ(Update(&M::OnUpdateCommandSmoothSelection).IsEnabled(), c.smooth);
        EXPECT_EQ(cut.GetText().ToQString(), QStringLiteral("Cu&t Drawing Object"));
        EXPECT_EQ(copy.GetText().ToQString(), QString::fromUtf8(c.copyText));
        EXPECT_EQ(paste.GetText().ToQString(), QStringLiteral("&Paste Drawing Object"));
        EXPECT_EQ(clear.GetText().ToQString(), QStringLiteral("&Delete Drawing Object"));
    }
    // Without a selection: Delete is greyed under its short name.
    Select(M::kSelect);
    // The five watched tools all lose the selection, not just the current one, since a command may
    // go to another tool: Delete goes to the select tool while the text tool is current.
    for (int t : {3, 4, 19, 22, 26})
        Tool(t)->hasSelection = false;
    const GUT_CmdUI clear = Update(&M::OnUpdateClear);
    EXPECT_FALSE(clear.IsEnabled());
    EXPECT_EQ(clear.GetText().ToQString(), QStringLiteral("&Delete"));
    EXPECT_FALSE(Update(&M::updateCut).IsEnabled());
    EXPECT_FALSE(Update(&M::updateCopy).IsEnabled());
    // The text tool pastes exactly when plain text is there.
    Select(M::kText);
    PutOnClipboard({{kVector, Entry(7)}});
    EXPECT_FALSE(Update(&M::updatePaste).IsEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_TRUE(Update(&M::updatePaste).IsEnabled());
    // The studio's own format alone enables paste for the select tool.
    Select(M::kSelect);
    PutOnClipboard({{kStudio, Entry(3)}});
    EXPECT_TRUE(Update(&M::updatePaste).IsEnabled());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Update(&M::updatePaste).IsEnabled());
}

TEST_F(EditCommands, CopyWritesOneEntryOfTheToolsStreamAndPasteReadsBothFormats)
{
    Select(M::kSelect);
    manager->copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(kVector)});
    // The byte 1 in front comes from the manager, since the tool writes just the marker and its
    // id. Equality therefore checks the frame, the stream and which tool wrote it.
    EXPECT_EQ(data->data(QString::fromLatin1(kVector)), Entry(M::kSelect));

    // Both formats: both are read, the studio's as version 51.
    PutOnClipboard({{kVector, Entry(7)}, {kStudio, Entry(9)}});
    Select(M::kSelect);
    manager->paste();
    EXPECT_EQ(Tool(M::kSelect)->calls,
              (std::vector<std::string>{"add v" + std::to_string(CPersistentStore::kCurrentVersion) + " 7", "add v51 9"}));
    // An entry whose first byte is not 1 reads as an empty stream: the tool
    // refuses it and nothing is marked.
    QByteArray wrong = Entry(7);
    wrong[0] = char(2);
    PutOnClipboard({{kVector, wrong}});
    Select(M::kSelect);
    // The count is taken after Select(), so repaints caused by changing tools do not enter the
    // comparison.
    const int before = view.invalidations;
    manager->paste();
    EXPECT_EQ(Tool(M::kSelect)->calls, (std::vector<std::string>{"add v" + std::to_string(CPersistentStore::kCurrentVersion) + " junk"}));
    EXPECT_EQ(view.invalidations, before);
}

TEST_F(EditCommands, CutDeletesAsCutObjectOnlyOnceTheClipboardTookTheCopy)
{
    Select(M::kSelect);
    auto* context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
    ASSERT_NE(context, nullptr);
    // The offsets serve as a witness for both halves of the test: a successful cut has to remove
    // them, and a failed one has to leave them.
    context->SetPasteOffsetMap(AS_DrawingKey(), {GR_Vector2d(5, 5), GR_Vector2d(15, 0)});
    manager->cut();
    EXPECT_EQ(Tool(M::kSelect)->calls, (std::vector<std::string>{"serialize", "delete Cut Object"}));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kVector)));
    DT_VectorToolContext::PasteOffsets offsets;
    EXPECT_FALSE(context->GetPasteInfo(AS_DrawingKey(), offsets)) << "the next paste starts a fresh cascade";

    // A copy the clipboard never got (the stream could not be written):
    // nothing is deleted and the clipboard keeps what it had.
    Select(M::kSelect);
    // The clipboard gets a format that cut does not write for this tool, so a kVector entry there
    // afterwards would betray a write. The offsets are set again because the first cut removed
    // them.
    PutOnClipboard({{kStudio, Entry(3)}});
    context->SetPasteOffsetMap(AS_DrawingKey(), {GR_Vector2d(5, 5), GR_Vector2d(15, 0)});
    Tool(M::kSelect)->failWrite = true;
    manager->cut();
    EXPECT_EQ(Tool(M::kSelect)->calls, (std::vector<std::string>{"serialize"}));
    EXPECT_TRUE(Tool(M::kSelect)->hasSelection);
    EXPECT_TRUE(context->GetPasteInfo(AS_DrawingKey(), offsets));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QString::fromLatin1(kStudio)});
    // Copy fails the same way, quietly.
    manager->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QString::fromLatin1(kStudio)});
}

TEST_F(EditCommands, ALockedDrawingAndPlayback)
{
    Select(M::kSelect);
    Lock(true);
    PutOnClipboard({{kVector, Entry(7)}});
    // The commands that would change the drawing run first. The empty call list shows that cut
    // stops before it even asks the tool for its stream.
    manager->cut();
    manager->paste();
    manager->OnClear();
    manager->OnCommandSmoothSelection();
    EXPECT_EQ(Tool(M::kSelect)->calls, std::vector<std::string>{});
    manager->copy();
    EXPECT_EQ(Tool(M::kSelect)->calls, std::vector<std::string>{"serialize"});
    EXPECT_FALSE(Update(&M::updateCut).IsEnabled());
    EXPECT_TRUE(Update(&M::updateCopy).IsEnabled());
    EXPECT_FALSE(Update(&M::updatePaste).IsEnabled());
    EXPECT_TRUE(Update(&M::OnUpdateClear).IsEnabled()) << "Delete stays enabled on a locked drawing";
    EXPECT_FALSE(Update(&M::OnUpdateCommandSmoothSelection).IsEnabled());
    Lock(false);

    manager->OnInteractivePlaybackStart();
    // The lock is already off and the selection is set again, so neither can be the reason for the
    // greyed commands below; playback alone is left.
    Tool(M::kSelect)->hasSelection = true;
    EXPECT_FALSE(Update(&M::updateCut).IsEnabled());
    EXPECT_FALSE(Update(&M::updateCopy).IsEnabled());
    EXPECT_FALSE(Update(&M::OnUpdateClear).IsEnabled());
    manager->OnInteractivePlaybackStop();
    EXPECT_TRUE(Update(&M::updateCut).IsEnabled());
}

TEST_F(EditCommands, DrawingCommandsDoNothingOnBitmapSoundAndMediaElements)
{
    const char* updates[] = {"OnUpdateFlipHorizontal", "OnUpdateFlipVertical", "OnUpdateRotate90CounterClockwise",
                             "OnUpdateRotate180", "OnUpdateRotate90Clockwise", "OnUpdateSendToFront",
                             "OnUpdateSendToBack", "OnUpdateSendUpOneLayer", "OnUpdateSendDownOneLayer",
                             "OnUpdateMergeXLayersTo1", "OnUpdateMergeXLayersToN", "OnUpdateGroupSelection",
                             "OnUpdateUnGroupSelection"};
    const char* commands[] = {"OnFlipHorizontal", "OnFlipVertical", "OnRotate90CounterClockwise", "OnRotate180",
                           "OnRotate90Clockwise", "OnSendToFront", "OnSendToBack", "OnSendUpOneLayer",
                           "OnSendDownOneLayer", "OnMergeXLayersTo1", "OnMergeXLayersToN", "OnGroupSelection",
                           "OnUnGroupSelection"};
    UT_UndoRedoManager& undo = *project.project->GetUndoRedoManager();
    for (AS_DopeSheetLevelObj* level : {project.bitmap, project.sound, project.media}) {
        project.Choose(level);
        // If the chosen level did not become current, the vector type 1 would stay in place and
        // the checks below would test the wrong element.
        ASSERT_NE(manager->GetToolType(), 1);
        const size_t steps = undo.GetUndoCount();
        for (const char* update : updates) {
            GUT_CmdUI cmd;
            cmd.SetEnabled(true);
            // Qt's SLOT() macro puts a "1" before a signature, and the same form is built here by
            // hand, as in "1OnUpdateRotate180(GUT_CmdUI*)".
            const std::string signature = std::string("1") + update + "(GUT_CmdUI*)";
            ASSERT_TRUE(GUT_NullTarget::RespondsToSlot(manager.get(), signature.c_str())) << update;
            GUT_NullTarget::PerformSlotWithArg(manager.get(), signature.c_str(), static_cast<void*>(&cmd));
            EXPECT_FALSE(cmd.IsEnabled()) << update;
        }
        for (const char* slot : commands) {
            const std::string signature = std::string("1") + slot + "()";
            GUT_NullTarget::PerformSlot(manager.get(), signature.c_str());
        }
        EXPECT_EQ(undo.GetUndoCount(), steps);
    }
}

} // namespace
