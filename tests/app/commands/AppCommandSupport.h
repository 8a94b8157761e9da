#pragma once
// What the tests of the application's own commands share: recording twin
// tool managers (tool ids, tool in use, which one is current, every call in
// one log), a recording observer of the global cursor, and a fixture that
// opens a real new project with the editor doubles and these managers.

#include "app/editors/EditorDoubles.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"

#include <QStringList>

#include <utility>
#include <vector>

// Every call the recording managers saw, in order.
QStringList& ToolLog();

class RecordingSceneTools;

class RecordingDrawingTools : public DT_DrawingToolManagerInterface {
public:
    RecordingDrawingTools();
    ~RecordingDrawingTools() override;
    static RecordingDrawingTools* Last();

    void SetTwinToolManager(VZS_ToolManager* twin) override;
    void SetCurrentToolManager(bool current) override;
    bool IsCurrentToolManager() const override { return current; }
    void OnInteractivePlaybackStart() override { ToolLog() << "drawing tools playback start"; }
    void OnInteractivePlaybackStop() override { ToolLog() << "drawing tools playback stop"; }
    int GetDrawingToolID() const override { return toolId; }
    bool isGrabbingKeyBoard() const override { return false; }
    bool ToolInUse() const override { return inUse; }
    // Between the zoom tool (24) and the hand tool (1); the manager becomes
    // the current one, as with each of its own tool commands.
    void OnCycleZoom() override;
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&) override {}
    void OnUpdateZoomTool(GUT_CmdUI* cmd) override;
    void OnUpdateGrabberTool(GUT_CmdUI* cmd) override;
    void OnZoomTool() override;
    void OnGrabberTool() override;
    void SetDrawingView(CCanvasViewInterface* view) override { m_view = view; }
    CCanvasViewInterface* GetDrawingView() const override { return m_view; }

    int toolId = 0;
    bool inUse = false;
    bool current = true;
    bool disabled = false; // its update slots disable the item

private:
    RecordingSceneTools* m_twin = nullptr;
    CCanvasViewInterface* m_view = nullptr;
};

class RecordingSceneTools : public SP_ScenePlanningToolManagerInterface {
public:
    explicit RecordingSceneTools(SPO_SettingsMgr* settings);
    ~RecordingSceneTools() override;
    static RecordingSceneTools* Last();

    void SetTwinToolManager(VZS_ToolManager* twin) override;
    void SetCurrentToolManager(bool current) override;
    bool IsCurrentToolManager() const override { return current; }
    void OnInteractivePlaybackStart() override { ToolLog() << "scene tools playback start"; }
    void OnInteractivePlaybackStop() override { ToolLog() << "scene tools playback stop"; }
    int GetCurrentToolID() const override { return toolId; }
    // Zoom 9, hand 8; the manager becomes the current one.
    void OnSceneZoomTool() override;
    void OnSceneGrabberTool() override;
    void OnUpdateSceneZoomTool(GUT_CmdUI* cmd) override;
    void OnUpdateSceneGrabberTool(GUT_CmdUI* cmd) override;
    void SetCameraView(CSceneViewInterface*) override {}
    void SetTopView(CSceneViewInterface*) override {}
    void SetSideView(CSceneViewInterface*) override {}
    void SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface*) override {}
    SPO_SettingsMgr* GetSettingsMgr() const override { return m_settings; }

    int toolId = 0;
    bool current = false;
    bool disabled = false;

private:
    friend class RecordingDrawingTools;
    RecordingDrawingTools* m_twin = nullptr;
    SPO_SettingsMgr* m_settings;
};

// What the global cursor's channel sent: (state, second field) pairs.
class CursorRecorder : public AS_CellIteratorObserverInterface {
public:
    CursorRecorder() { AS_GlobalCellIteratorObservable.AddObserver(this); }
    ~CursorRecorder() override { AS_GlobalCellIteratorObservable.RemoveObserver(this); }
    CursorRecorder(const CursorRecorder&) = delete;
    CursorRecorder& operator=(const CursorRecorder&) = delete;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        notices.emplace_back(int(data.m_state), int(data.m_value));
    }
    std::vector<std::pair<int, int>> notices;
};

class AppCommandTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A drawing element added to the current scene with cells written as
    // letters ('.' an empty cell); the cursor is bound to the scene again.
    AS_VectorGraphicLevelObj* AddDrawing(const char* name, const std::string& cells);
    // The cursor's visible index of an element (-1 when absent).
    static int IndexOf(AS_DopeSheetLevelObj* level);

    RecordingDrawingTools* drawing() const { return RecordingDrawingTools::Last(); }
    RecordingSceneTools* scene() const { return RecordingSceneTools::Last(); }
    CCanvasViewInterface* DrawingCanvas() const;
    CCanvasViewInterface* CameraCanvas() const;
};
