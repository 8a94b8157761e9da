#pragma once
// What the tool-framework tests share: tools that record what the manager
// makes them do, a tool table filled with them, a command gateway whose
// focus answers the test sets, a real project whose current element the
// test chooses, and held keys through QTest (the live modifier query and the
// space-bar tracker follow them).

#include "app/editors/VZSAppCommandInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "views/tools/CDrawTool.h"
#include "views/tools/DT_ToolManager.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"

#include <QTest>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Records every call as a short word.
class RecordingTool : public CDrawTool {
public:
    RecordingTool(DT_ToolContext* context, int id, unsigned mask = kBaseMask, bool lockAware = false)
        : CDrawTool(context), id(id), mask(mask), lockAware(lockAware)
    {
    }
    void ResetTool() override { calls.push_back("reset"); }
    void ActivateTool() override { calls.push_back("activate"); }
    void SetToolContext() override
    {
        calls.push_back("context");
        CDrawTool::SetToolContext();
    }
    void Draw(CGraphicOps&) override {}
    void OnLButtonDown(PL_Keyboard::Flags, const UT_Point&, float) override { calls.push_back("down"); }
    void OnLButtonUp(PL_Keyboard::Flags, const UT_Point&) override { calls.push_back("up"); }
    bool OnKeyDown(PL_Keyboard::Key, bool) override
    {
        calls.push_back("keydown");
        return true;
    }
    bool OnKeyUp(PL_Keyboard::Key) override
    {
        calls.push_back("keyup");
        return true;
    }
    int GetCursor(const UT_Point&) override { return cursor; }
    bool SelectionExist() const override { return hasSelection; }
    void SetEmptySelection() override
    {
        hasSelection = false;
        calls.push_back("empty");
    }
    bool LockedDrawingAware() const override { return lockAware; }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    int id;
    unsigned mask;
    bool lockAware;
    int cursor = 40;
    bool hasSelection = false;
    std::vector<std::string> calls;

protected:
    unsigned FeatureMask() const override { return mask; }
};

class RecordingTextTool : public RecordingTool, public DT_TextToolInterface {
public:
    using RecordingTool::RecordingTool;
    bool IsTyping() const override { return typing; }
    bool HandleTextKey(PL_Keyboard::Key key, bool, const UT_String&) override
    {
        calls.push_back(key.escapeKey() ? "text-escape" : "text-key");
        return true;
    }
    bool typing = false;
};

// The masks the tool classes of the tool ids have.
inline unsigned MaskOfTool(int id)
{
    switch (id) {
    case 1:
    case 24:
    case 25:
        return CDrawTool::kCanvasToolMask;
    case 19:
        return CDrawTool::kSelectToolMask;
    case 3:
        return CDrawTool::kContourEditingToolMask;
    case 23:
        return CDrawTool::kCutterToolMask;
    case 4:
        return CDrawTool::kEditTransformToolMask;
    case 12:
        return CDrawTool::kLatticeToolMask;
    case 26:
        return CDrawTool::kTextToolMask;
    default:
        return CDrawTool::kBaseMask;
    }
}

// Fills the tool table with recording tools for the given ids (every id of
// the vector kind but 14 and 17 by default; 1, 24, 25 for the others) and
// empties it again.
class RecordingToolTable {
public:
    explicit RecordingToolTable(std::vector<int> vectorIds = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                               15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26})
    {
        DT_ToolTable& table = DT_ToolTable::Instance();
        table.Clear();
        for (int id : vectorIds)
            table.AddRow(1, id, [id](DT_ToolContext& context) -> CDrawTool* {
                const bool aware = id == 1 || id == 24 || id == 25 || id == 13 || id == 19;
                if (id == 26)
                    return new RecordingTextTool(&context, id, MaskOfTool(id), aware);
                return new RecordingTool(&context, id, MaskOfTool(id), aware);
            });
        for (int type : {2, 3, 4})
            for (int id : {24, 1, 25})
                table.AddRow(type, id, [id](DT_ToolContext& context) -> CDrawTool* {
                    return new RecordingTool(&context, id, MaskOfTool(id), true);
                });
    }
    ~RecordingToolTable() { DT_ToolTable::Instance().Clear(); }
};

// The application's command gateway as the test wants it.
class GatewayDouble : public VZSAppCommandInterface {
public:
    GatewayDouble() : m_previous(_instance) { _instance = this; }
    ~GatewayDouble() override { _instance = m_previous; }
    CCanvasViewInterface* CanvasWndWithFocus() override { return focusView; }
    bool XSheetInFocus() override { return sheetFocus; }
    bool DrawingViewInFocus() override { return drawingFocus; }
    void EnableTabletContext(bool) override {}
    void RefreshAllEditors(CCanvasViewInterface*) override {}
    DT_ToolManagerInterface* GetCurrentToolManager() override { return nullptr; }
    DT_DrawingToolManagerInterface* GetDrawingToolManager() override { return nullptr; }
    UT_Progress* GetSoftenEdgesPars(int&, int&, bool& accepted) override
    {
        accepted = false;
        return nullptr;
    }
    bool InPlayback() override { return false; }
    bool LibraryIsVisible() override { return false; }
    void TextToolBrushSizeToolSwapper(bool) override {}

    CCanvasViewInterface* focusView = nullptr;
    bool sheetFocus = false;
    bool drawingFocus = false;

private:
    VZSAppCommandInterface* m_previous;
};

// A real project with one element of each kind a tool type stands for; the
// global cell iterator's current element is chosen by kind.
class ToolProject {
public:
    ToolProject()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), scene->GetNextLevelId());
        scene->AddLevel(vector, false);
        bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("B"), scene->GetNextLevelId());
        scene->AddLevel(bitmap, false);
        sound = AS_SoundLevel::BuildLevel(UT_String("S"), scene->GetNextLevelId());
        scene->AddLevel(sound, false);
        media = AS_MediaLinkLevelObj::BuildLevel(UT_String("M"), scene->GetNextLevelId());
        scene->AddLevel(media, false);
        page = AS_PageLevelObj::BuildLevel(UT_String("P"), scene->GetNextLevelId());
        scene->AddLevel(page, false);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        Choose(vector);
    }
    ~ToolProject()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    // The element becomes current (null: none), and the observers hear it.
    void Choose(AS_DopeSheetLevelObj* level)
    {
        if (level)
            AS_GlobalCellIteratorObservable.SetSelection(level);
        else
            AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_DopeSheetLevelObj* vector = nullptr;
    AS_DopeSheetLevelObj* bitmap = nullptr;
    AS_DopeSheetLevelObj* sound = nullptr;
    AS_DopeSheetLevelObj* media = nullptr;
    AS_DopeSheetLevelObj* page = nullptr;
};

// Held keys, sent through QTest to a plain widget: the modifiers (Qt's
// meanings) and the space bar.
class HeldKeys {
public:
    HeldKeys() { PL_Keyboard::InstallSpaceBarTracker(); }
    ~HeldKeys() { Release(); }
    void Hold(Qt::KeyboardModifiers modifiers, bool space = false)
    {
        Release();
        m_modifiers = modifiers;
        m_space = space;
        // Spontaneous key events: the application takes their modifiers as
        // the live state; the space bar goes through the tracker.
        if (space)
            QTest::sendKeyEvent(QTest::Press, &m_widget, Qt::Key_Space, ' ', modifiers);
        else if (modifiers != Qt::NoModifier)
            QTest::sendKeyEvent(QTest::Press, &m_widget, Qt::Key_Shift, char(0), modifiers);
    }
    void Release()
    {
        if (m_space)
            QTest::sendKeyEvent(QTest::Release, &m_widget, Qt::Key_Space, ' ', Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, &m_widget, Qt::Key_Shift, char(0), Qt::NoModifier);
        m_modifiers = Qt::NoModifier;
        m_space = false;
    }

private:
    QWidget m_widget;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    bool m_space = false;
};

// The least manager: a twin that answers nothing itself.
class PlainManager : public DT_ToolManager {
public:
    explicit PlainManager(const char* name) : DT_ToolManager(name) {}
    bool OnKeyUp(PL_Keyboard::Key) override { return false; }
    bool OnKeyDown(PL_Keyboard::Key, bool, const UT_String&) override { return false; }
    bool HandleToolMessage(DrawingViewToolMessage, PL_Keyboard::Flags, const UT_Point*, float*, int,
                           const PL_Window&) override
    {
        return false;
    }
    void ResetCurrentTool() override {}
    void SetCurrentCursor(const UT_Point&) override {}
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
};

// A canvas view of a chosen kind that counts its repaints.
class ViewDouble : public CCanvasViewInterface {
public:
    explicit ViewDouble(VL_View* parameters = nullptr) : parameters(parameters) {}
    CGraphicOps* GetGrOps() override { return ops; }
    void InvalidateCanvas() override { ++invalidations; }
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    CCanvas* GetCanvas() override { return canvas; }
    VL_View* GetViewParameters() override { return parameters; }
    QWidget* GetWindowWidget() override { return &window; }
    DT_OverlayWindow* GetOverlayWindow() override { return overlay; }

    VL_View* parameters;
    DT_OverlayWindow* overlay = nullptr;
    CGraphicOps* ops = nullptr;
    CCanvas* canvas = nullptr;
    QWidget window;
    int invalidations = 0;
};

inline RecordingTool* Recording(CDrawTool* tool)
{
    return dynamic_cast<RecordingTool*>(tool);
}
