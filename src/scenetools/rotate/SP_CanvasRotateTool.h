#pragma once
// The rotate tool (tool 4) of the camera view. It shows the rotation gizmo
// of the current peg or element and lets the user turn it by its arm, move
// its pivot by the pivot marker, or, with Alt, drag one of its descendants so
// that the pivot moves and the descendant follows the pointer. A rotate
// command does the drawing, the preview and the undo step; the tool keeps one
// for the single current level (a bare one, doing nothing, for a level it
// cannot rotate), feeds it the picks and the pointer and chooses the cursors.

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/platform/PL_Keyboard.h"
#include "scenetools/tools/SP_CanvasTool.h"

#include <memory>

class AS_PegLevelBase;
class DC_InteractiveRotateCommand;

class SP_CanvasRotateTool : public SP_CanvasTool {
public:
    SP_CanvasRotateTool();
    ~SP_CanvasRotateTool() override;

    int GetInteractiveCursor(SP_ToolContext& context, const UT_Point& point) override;
    int GetCursor(SP_ToolContext& context, SP_PickableObject* picked) override;
    void OnLButtonDown(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point,
                       float pressure) override;
    void OnMouseMove(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point* points,
                     const float* pressures, unsigned count) override;
    void OnLButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnLButtonDblClk(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnRButtonUp(SP_ToolContext& context, PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(SP_ToolContext& context, PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    void SetSelectedHandle(int handle) override;
    void SetSelectedPeg(AS_DopeSheetLevelObj* peg) override;
    void SetSelectedBaseLevelElement(AS_BaseLevelElement* element) override;
    void SetSelectedFramePoint(AS_DopeSheetLevelObj* peg, int frame) override;
    int GetDrawingHoverCursor(AS_BaseLevelElement* element) override;
    int GetLinkHoverCursor() override;
    bool InInteractiveMode() override;
    void ResetTool(SP_ToolContext& context) override;

    // The command for the current single level (made or replaced as
    // needed), or null when the selection is not exactly one level.
    DC_InteractiveRotateCommand* RotateCommand();
    DC_InteractiveRotateCommand* CreateRotateCommand();
    // Whether the level is turned at least 10 degrees from upright, so that
    // dragging a descendant can move its pivot.
    bool CheckForDraggingAngle(AS_PegLevelBase* peg) const;
    // The device point lifted to the world at the device depth of the
    // command's pivot.
    VS_Vector ConvertPoint(SP_ToolContext& context, const UT_Point& point);

    DC_InteractiveRotateCommand* GetCommand() const { return m_command.get(); }
    AS_PegLevelBase* GetDraggedElement() const { return m_draggedElement; }

private:
    bool altHeld() const;
    void redraw(SP_ToolContext& context, bool fromStart);
    SPO_SettingsMgr* settingsFor() const;

    std::unique_ptr<DC_InteractiveRotateCommand> m_command;
    AS_PegLevelBase* m_draggedElement = nullptr; // not owned
    UT_Point m_pressPoint;
    UT_Point m_lastPoint;
    PL_Keyboard::Flags m_lastFlags{0};
    // The modifiers of the press being handled: the picking it runs asks
    // the selection slots, which have no flags of their own.
    PL_Keyboard::Flags m_pressFlags{0};
    bool m_inPress = false;
    SPO_SettingsMgr* m_contextSettings = nullptr;
};
