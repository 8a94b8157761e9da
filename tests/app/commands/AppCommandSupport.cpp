/*
 * Replaces the application's drawing and scene tool managers with recorders that log each tool
 * command, and supplies the fixture that installs them. SetUp registers factories for the
 * recorders before it opens a document, and Last() then gives access to the latest instance of
 * each kind. The two recorders hold pointers to each other, so activating one marks the other as
 * not current. Both write to one shared log, whose order shows which manager received a command.
 */
#include "app/commands/AppCommandSupport.h"

#include "app/document/VZSDocument.h"
#include "app/workspace/TUI_Layout.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"

namespace {
RecordingDrawingTools* g_drawing = nullptr;
RecordingSceneTools* g_scene = nullptr;
} // namespace

// A function-local static is built on first use, so the log is ready whichever source file asks
// for it first.
QStringList& ToolLog()
{
    static QStringList log;
    return log;
}

// ---------------------------------------------------------------- drawing tools

RecordingDrawingTools::RecordingDrawingTools() { g_drawing = this; }

RecordingDrawingTools::~RecordingDrawingTools()
{
    // The twin's pointer back is cleared so that the pair can be destroyed in either order.
    if (m_twin)
        m_twin->m_twin = nullptr;
    // Cleared only if it still points here: when a newer recorder has already registered,
    // destroying the older one must not hide it.
    if (g_drawing == this)
        g_drawing = nullptr;
}

RecordingDrawingTools* RecordingDrawingTools::Last() { return g_drawing; }

// Linking from this side sets both pointers, while the scene side sets just its own. A null or
// foreign manager makes the cast yield null, and this side is unlinked.
void RecordingDrawingTools::SetTwinToolManager(VZS_ToolManager* twin)
{
    m_twin = dynamic_cast<RecordingSceneTools*>(twin);
    if (m_twin)
        m_twin->m_twin = this;
}

void RecordingDrawingTools::SetCurrentToolManager(bool on)
{
    // Turning this manager off is logged as the scene becoming current, so the entry names the
    // side that gains control.
    ToolLog() << (on ? "drawing current" : "scene current");
    current = on;
    if (m_twin)
        m_twin->current = !on;
}

void RecordingDrawingTools::OnCycleZoom()
{
    // From 24 the tool goes to 1; from any other tool it goes to 24.
    toolId = toolId == 24 ? 1 : 24;
    ToolLog() << QStringLiteral("drawing cycles to %1").arg(toolId);
    // The flags are set directly rather than through SetCurrentToolManager, which would add a
    // second log entry for one command.
    current = true;
    if (m_twin)
        m_twin->current = false;
}

void RecordingDrawingTools::OnZoomTool()
{
    toolId = 24;
    ToolLog() << "drawing zoom";
    current = true;
    if (m_twin)
        m_twin->current = false;
}

void RecordingDrawingTools::OnGrabberTool()
{
    toolId = 1;
    ToolLog() << "drawing hand";
    current = true;
    if (m_twin)
        m_twin->current = false;
}

void RecordingDrawingTools::OnUpdateZoomTool(GUT_CmdUI* cmd)
{
    // Being disabled only adds a SetEnabled(false); otherwise the command's enabled state is left
    // alone. The check mark follows the tool in both cases.
    if (disabled)
        cmd->SetEnabled(false);
    cmd->SetCheck(toolId == 24);
}

void RecordingDrawingTools::OnUpdateGrabberTool(GUT_CmdUI* cmd)
{
    if (disabled)
        cmd->SetEnabled(false);
    cmd->SetCheck(toolId == 1);
}

// ---------------------------------------------------------------- scene tools

RecordingSceneTools::RecordingSceneTools(SPO_SettingsMgr* settings) : m_settings(settings) { g_scene = this; }

RecordingSceneTools::~RecordingSceneTools()
{
    if (m_twin)
        m_twin->SetTwinToolManager(nullptr);
    if (g_scene == this)
        g_scene = nullptr;
}

RecordingSceneTools* RecordingSceneTools::Last() { return g_scene; }

void RecordingSceneTools::SetTwinToolManager(VZS_ToolManager* twin)
{
    m_twin = dynamic_cast<RecordingDrawingTools*>(twin);
}

void RecordingSceneTools::SetCurrentToolManager(bool on)
{
    ToolLog() << (on ? "scene current" : "drawing current");
    current = on;
    if (m_twin)
        m_twin->current = !on;
}

void RecordingSceneTools::OnSceneZoomTool()
{
    toolId = 9;
    ToolLog() << "scene zoom";
    current = true;
    if (m_twin)
        m_twin->current = false;
}

void RecordingSceneTools::OnSceneGrabberTool()
{
    toolId = 8;
    ToolLog() << "scene hand";
    current = true;
    if (m_twin)
        m_twin->current = false;
}

void RecordingSceneTools::OnUpdateSceneZoomTool(GUT_CmdUI* cmd)
{
    if (disabled)
        cmd->SetEnabled(false);
    cmd->SetCheck(toolId == 9);
}

void RecordingSceneTools::OnUpdateSceneGrabberTool(GUT_CmdUI* cmd)
{
    if (disabled)
        cmd->SetEnabled(false);
    cmd->SetCheck(toolId == 8);
}

// ---------------------------------------------------------------- fixture

void AppCommandTest::SetUp()
{
    EditorTest::SetUp();
    ToolLog().clear();
    // The factories must be in place before NewDocument, since the assertions below expect the new
    // document to have created both recorders.
    VZS_ComponentFactory::Instance().twinToolManagers = VZS_ComponentFactory::TwinToolManagers{
        [](CAnimationSetObj*) -> VZS_ToolManager* { return new RecordingDrawingTools; },
        [](CAnimationSetObj*, SPO_SettingsMgr* settings) -> VZS_ToolManager* {
            return new RecordingSceneTools(settings);
        }};
    NewDocument(TUI_Layout::kDocking);
    ASSERT_NE(App()->GetWorkingDoc(), nullptr);
    ASSERT_NE(drawing(), nullptr);
    ASSERT_NE(scene(), nullptr);
    // Whatever was logged while the document opened is dropped, so a test sees just its own
    // commands.
    ToolLog().clear();
}

void AppCommandTest::TearDown()
{
    CloseDocument();
    // The cell iterator is global and outlives the test, so its order, selection and position are
    // reset for the next one.
    AS_GlobalCellIteratorObservable.ResetCompOrder();
    AS_GlobalCellIteratorObservable.resetSelection();
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
    ToolLog().clear();
    EditorTest::TearDown();
}

// Each character is one frame: a letter gives the drawing number counted from A as 1, and a dot
// leaves the cell as created. "AB.C" puts drawings 1, 2 and 3 on frames 0, 1 and 3.
AS_VectorGraphicLevelObj* AppCommandTest::AddDrawing(const char* name, const std::string& cells)
{
    CDopeSheetObj* current = App()->GetWorkingDoc()->GetAnimationSet()->GetCurrentDopeSheet();
    auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), current->GetNextLevelId());
    level->CreateCells(0, false, static_cast<int>(cells.size()));
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != '.')
            level->SetCellDrawingId(DopeSheetDrawingId(cells[i] - 'A' + 1), static_cast<unsigned>(i));
    EXPECT_TRUE(current->AddLevel(level, false));
    // The composition order is read after AddLevel, so the global iterator covers the new level
    // and IndexOf can find it.
    AS_GlobalCellIteratorObservable.Initialize(current, current->GetSPCompositionOrder());
    return level;
}

int AppCommandTest::IndexOf(AS_DopeSheetLevelObj* level)
{
    // The search moves a separate iterator, not the global one. It tries positions 0 to 63 and
    // gives -1 if the level is at none of them.
    AS_CellIterator probe = AS_GlobalCellIteratorObservable;
    for (int i = 0; i < 64; ++i) {
        probe.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, i));
        if (probe.GetCurrentLevelPtr() == level)
            return i;
    }
    return -1;
}

// Null when there is no drawing environment, so callers have to check the result.
CCanvasViewInterface* AppCommandTest::DrawingCanvas() const
{
    return App()->DrawingEnvironment() ? App()->DrawingEnvironment()->GetCanvasView() : nullptr;
}

CCanvasViewInterface* AppCommandTest::CameraCanvas() const
{
    return App()->CameraEnvironment() ? App()->CameraEnvironment()->GetCanvasView() : nullptr;
}
