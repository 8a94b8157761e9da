#pragma once
// What the tools that act on a selection through handles share (the select
// tool, the cutter, the reposition-all tool): the object manipulator's frame
// (move, copy, scale, rotate, pivot) and the perspective lattice shown while
// Option is held, pointer moves turned into manipulator drags with a live
// overlay, the cursor chosen from what lies under the pointer, and the arrow
// keys moving the selection one undoable step at a time. The derived tools
// own the selection and make each transformation permanent.

#include "core/settings/RM_CursorManagerInterface.h"
#include "edittools/manipulators/DT_SelectableObjectManipulator.h"
#include "edittools/perspective/DT_SelectableLatticeManipulator.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "render/CCanvas.h"
#include "vector/geometry/GR_Geometry.h"
#include "views/tools/CDrawTool.h"

#include <cstdint>

class DT_BaseSelectionTool : public CDrawTool {
public:
    using Cursor = RM_CursorManagerInterface::Cursor;

    // Perspective drag states: idle, a lattice drag under way, the same with
    // mirrored handles forced. The select tool sets 3 after committing; other
    // values belong to the derived tools.
    enum PerspectiveState : int32_t { kPerspectiveIdle = 0, kPerspectiveDrag = 1, kPerspectiveMirroredDrag = 2 };

    // The handles around a box, for picking passes: tools hand it over so
    // the handles are drawn over the picked scene.
    class DrawManipulator : public CCanvasObj {
    public:
        DrawManipulator(DT_SelectableObjectManipulator& manipulator, const GR_Box2d& box)
            : m_manipulator(manipulator), m_box(box)
        {
        }
        void Draw(CGraphicOps& ops) override;

    private:
        DT_SelectableObjectManipulator& m_manipulator;
        GR_Box2d m_box;
    };

    explicit DT_BaseSelectionTool(DT_ToolContext& context);
    // Resets the tool first.
    ~DT_BaseSelectionTool() override;

    // Only the last point counts: in perspective mode it drags the lattice,
    // otherwise it drives the manipulator's drag (when one is under way).
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    // Manipulator and lattice back to rest, no cursor, no perspective drag.
    void ResetTool() override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    // A modifier re-sends the last pointer position during a drag; an arrow
    // moves the selection by half a device pixel (5 with Shift) as one step.
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    // The selection outline and the handles around it (and the drag's
    // overlay when the canvas could not draw it at once).
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    virtual bool IsSelectionEmpty() const = 0;
    virtual GR_Box2d GetSelectionBoundingBox() const = 0;
    // The view's device area in drawing coordinates.
    virtual GR_Rect2d GetClientRect() const;
    virtual void DrawSelectionOutline(CGraphicOps& ops) = 0;
    virtual void DrawPerspectiveTransform(CGraphicOps& ops) = 0;
    // move: the transformed objects take the place of the selected ones;
    // otherwise they are copies and the selected objects stay.
    virtual void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move) = 0;
    virtual void ModifyLatticeSelectionPermenantly(DT_DrawingSelection& selection) = 0;
    // Option held (live), no page element selected, no override tool, and
    // no drag other than a scaling under way.
    virtual bool PerspectiveMode() const;
    virtual DT_DrawingSelection* GetSelection() const = 0;

    // The resize cursor for a handle direction in degrees (a half turn in
    // 15-degree sectors); 1 (the arrow) for no number.
    static Cursor GetCursorFromAngle(double degrees);
    // The transient overlay of a drag: lattice preview, rotation or pivot
    // feedback, or the outline with the snapping guides.
    void DrawOnMouseMove(CGraphicOps& ops);

    Cursor GetCurrentCursor() const { return m_cursor; }
    DT_SelectableObjectManipulator& GetObjectManipulator() { return m_manipulator; }
    const DT_SelectableObjectManipulator& GetObjectManipulator() const { return m_manipulator; }
    DT_SelectableLatticeManipulator& GetLatticeManipulator() { return m_lattice; }
    const DT_SelectableLatticeManipulator& GetLatticeManipulator() const { return m_lattice; }
    int32_t GetPerspectiveState() const { return m_perspectiveState; }
    void SetPerspectiveState(int32_t state) { m_perspectiveState = state; }
    DT_DrawingSelection::ContainerMap& GetTransformedStrokes() { return m_transformedStrokes; }

protected:
    // The keyboard as it is now (Option, Command, Shift, the drag-copy key).
    static PL_Keyboard::Flags LiveKeys() { return PL_Keyboard::Flags(true); }
    // The last pointer position sent again as a one-point move, so a
    // modifier pressed or released mid-drag takes effect at once.
    void ResendLastPoint();
    bool ManipulatorDragActive() const;
    // The drag's overlay on the canvas, or at the view's next paint when the
    // canvas draws only then.
    void drawOverlay(CCanvas& canvas, CGraphicOps& ops, CGraphicOps& preview);

    Cursor m_cursor = RM_CursorManagerInterface::kNoCursor;
    DT_SelectableObjectManipulator m_manipulator;
    DT_SelectableLatticeManipulator m_lattice;
    int32_t m_perspectiveState = kPerspectiveIdle;
    // The strokes as they were before a perspective drag, for its preview.
    DT_DrawingSelection::ContainerMap m_transformedStrokes;
    // The overlay of the drag waits for the view's next paint.
    bool m_overlayPending = false;
};
