#pragma once
// The reference grid of an editing view: the animator's field guide (a 4:3
// frame divided into 12 or 16 fields from its centre, with diagonals,
// compass letters and field numbers, optionally TV-safety and 16:9 lines)
// or a plain square grid, drawn under or over the artwork.
//
// The grid is built once into a display list and kept in the display-list
// cache under its own id and a detail key that follows the zoom (64, 16, 4
// or 1 for the field grid, looked up within a factor 2; 0 for the plain
// grid); it is rebuilt only when its content changes or the zoom crosses a
// threshold. Labels are left out at low zoom in three steps.

#include "core/geometry/VS_RGBA.h"

#include <vector>

class CCanvas;
class CGraphicOps;
class GUT_CmdUI;
class VS_CanvasObj;
class VS_CanvasObjBuilder;

class CGridControl {
public:
    enum Kind { kPlainGrid = 0, kFieldGrid = 1 };

    CGridControl();
    // Drops the grid's cached display lists.
    ~CGridControl();
    CGridControl(const CGridControl&) = delete;
    CGridControl& operator=(const CGridControl&) = delete;

    // The view's overlay list, invalidated after every command (may be null).
    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    // The width of the grid in world units; a change drops the cached list.
    void SetWorldSize(int size);
    // 4:3 for the field grid, 1 for the plain grid.
    double GetAspectRatio() const;

    // Nothing while hidden; otherwise the grid of the current kind.
    void Draw(CGraphicOps& ops);
    // Draw, in overlay mode only / in underlay mode only.
    void DrawOverlay(CGraphicOps& ops);
    void DrawUnderlay(CGraphicOps& ops);

    // Commands; each ends by invalidating the canvas.
    void OnShowHideGrid();
    void OnOverlayGrid();
    void On12FieldGrid();
    void On16FieldGrid();
    void OnNormalGrid();
    void OnTVSafety();
    void OnRatioField();
    // Their update slots. The show/hide and overlay texts name what a click
    // does ("Hide %S"/"Show %S" with "&Grid"; "Underla&y"/"Overla&y").
    void OnUpdateShowHideGrid(GUT_CmdUI* cmd);
    void OnUpdateShowHideGridMenu(GUT_CmdUI* cmd);
    void OnUpdateOverlayGrid(GUT_CmdUI* cmd);
    void OnUpdateOverlayGridMenu(GUT_CmdUI* cmd);
    void OnUpdate12FieldGrid(GUT_CmdUI* cmd);
    void OnUpdate16FieldGrid(GUT_CmdUI* cmd);
    void OnUpdateNormalGrid(GUT_CmdUI* cmd);
    void OnUpdateTVSafety(GUT_CmdUI* cmd);
    void OnUpdateRatioField(GUT_CmdUI* cmd);

    // State.
    bool IsVisible() const { return m_visible; }
    bool IsOverlay() const { return m_overlay; }
    int GetKind() const { return m_kind; }
    int GetFieldCount() const { return m_fieldCount; }
    int GetWorldSize() const { return m_worldSize; }
    bool IsTVSafety() const { return m_tvSafety; }
    bool IsRatioField() const { return m_ratioField; }
    bool IsCacheValid() const { return m_cacheValid; }
    int GetCanvasObjId() const { return m_id; }
    // How many times a display list was built (each cache miss).
    int GetBuildCount() const { return m_buildCount; }

    // The field grid's detail key for a discretisation scale.
    static float FieldDetailKey(double scale);
    // Half width and half height of the field frame.
    void FieldFrame(int& a, int& b) const;

    // Records the grid of the current kind at the discretisation scale into
    // builder (which must be recording) — what the cache keeps.
    void BuildFieldGrid(CGraphicOps& ops, VS_CanvasObjBuilder& builder, double scale) const;
    void BuildPlainGrid(CGraphicOps& ops, VS_CanvasObjBuilder& builder) const;

    static const VS_RGBA kDarkGrey;
    static const VS_RGBA kLightGrey;

private:
    void drawCached(CGraphicOps& ops);
    void invalidate();

    CCanvas* m_canvas = nullptr;
    int m_fieldCount = 12;
    int m_worldSize = 1;
    bool m_visible;
    bool m_overlay = false;
    int m_kind = kFieldGrid;
    bool m_tvSafety = false;
    bool m_ratioField = false;
    float m_safetyMargin = 0.2f;
    float m_ratio = 1.777777f;
    int m_id;
    bool m_cacheValid = false;
    int m_buildCount = 0;
};
