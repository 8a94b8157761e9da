#pragma once
// The perspective tool (tool 12): strokes are selected by a click, a
// rectangle or a lasso (the lasso key held); a lattice is laid around them
// and its corners and edge middles are dragged. Each release applies the warp
// as one undo step "Perspective Tool", always from the untouched strokes: the
// first warp lifts copies of them, and every later one first takes the
// previous warp back (the revert command) and maps the copies again, so
// repeated adjustments never accumulate.
//
// Drag state: 0 idle, 1 corner drag, 2 mirrored drag, 3 applied.

#include "edittools/perspective/DT_SelectableLatticeManipulator.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/tools/CDrawTool.h"

#include <memory>

class DT_BezierPathRecorder;
class GR_DrawingAccess;
class GR_VectorDrawingObj;
class UT_Command;

class DB_MemFile;

// A listener registered on the drawing access for a scope, gone again
// however the scope ends.
class DT_AccessListening {
public:
    DT_AccessListening(GR_DrawingAccess& access, GR_DrawingAccess::GR_Listener& listener)
        : m_access(access), m_listener(listener)
    {
        m_access.AddListener(&m_listener);
    }
    ~DT_AccessListening() { m_access.RemoveListener(&m_listener); }
    DT_AccessListening(const DT_AccessListening&) = delete;
    DT_AccessListening& operator=(const DT_AccessListening&) = delete;

private:
    GR_DrawingAccess& m_access;
    GR_DrawingAccess::GR_Listener& m_listener;
};

class DT_LatticeTool : public CDrawTool {
public:
    enum DragState : int { kIdle = 0, kCornerDrag = 1, kMirroredDrag = 2, kApplied = 3 };

    explicit DT_LatticeTool(DT_ToolContext* context);
    ~DT_LatticeTool() override;

    // A warp written into the drawing inside an open capture: the mapped
    // strokes into new layers above their sources (the highest position
    // first; the access takes the data over), the untouched strokes read
    // back from their record into the selection and erased from those
    // sources; the selection ends empty. Returns the command that takes the
    // change back.
    static UT_Command* WriteWarp(DT_ToolContext& context, GR_DrawingAccess& access, GR_VectorDrawingObj& drawing,
                                 DT_DrawingSelection::ContainerMap& mapped, DB_MemFile& untouched,
                                 DT_DrawingSelection& selection, DT_DrawingSelection::ChangeListener& changes);

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;
    void ResetTool() override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    bool IsSupportingFeature(Feature feature) const override;
    // The drawing key, the drag state, the lifted strokes, the revert command
    // and the lattice record; a record of another drawing resets the tool.
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // Drops the selection alone, without reading it (its layers may be gone);
    // the lifted strokes, the revert command and the lattice stay.
    void ForgetSelection() { m_selection.Clear(); }

    // Applies the warp of the current lattice to the untouched strokes as one
    // undo step, replacing the previous warp.
    void ModifySelectionPermenantly();

    int GetDragState() const { return m_state; }
    const DT_DrawingSelection& GetSelection() const { return m_selection; }
    const DT_SelectableLatticeManipulator& GetLattice() const { return m_lattice; }
    const DT_DrawingSelection::ContainerMap& GetLiftedStrokes() const { return m_lifted; }
    const UT_Command* GetRevertCommand() const { return m_revert; }
    const DT_BezierPathRecorder* GetRecorder() const { return m_recorder.get(); }

protected:
    unsigned FeatureMask() const override { return kLatticeToolMask; }

private:
    void applyWarp(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing, DT_DrawingSelection::ContainerMap& mapped,
                   DT_DrawingSelection::ChangeListener& changes);
    void releaseLifted();
    void selectionChanged();
    void layLattice();
    void drawRecorder();
    void drawAsOverlay();

    DT_DrawingSelection m_selection;
    DT_DrawingSelection::ContainerMap m_lifted;
    UT_Command* m_revert = nullptr;
    DT_SelectableLatticeManipulator m_lattice;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    int m_state = kIdle;
    CCanvasObjAdapter<DT_LatticeTool> m_toolAdapter{this};
    CCanvasObjAdapter<DT_SelectableLatticeManipulator> m_latticeAdapter{&m_lattice};
};

// Puts the row of the perspective tool (12) into the tool table of vector
// elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddLatticeToolRow();
