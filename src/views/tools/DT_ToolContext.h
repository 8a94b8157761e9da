#pragma once
// What a tool works in: one context per level kind (vector or page, bitmap,
// sound, media link), made and owned by the drawing tool manager. A context
// holds the view's render context, overlay and picking canvases, the
// project's undo manager and the pen style in force; the current drawing and
// the lock come from the manager.

#include "core/base/UT_Id.h"
#include "document/drawings/AS_DrawingKey.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CPenStyle.h"

#include <map>
#include <memory>
#include <utility>

class AS_DopeSheetDrawingObj;
class CCanvas;
class CGraphicOps;
class CPersistentObjBase;
class DT_DrawingToolManager;
class DT_Selection;
class DT_TextAccess;
class DT_ToolsSettings;
class UT_UndoRedoManager;
class VS_Canvas;
class VS_VectorizationCanvas;

class DT_ToolContext {
public:
    DT_ToolContext(DT_DrawingToolManager* manager, DT_ToolsSettings* settings, UT_UndoRedoManager* undo);
    DT_ToolContext(const DT_ToolContext&) = delete;
    DT_ToolContext& operator=(const DT_ToolContext&) = delete;
    virtual ~DT_ToolContext();
    virtual void SetGrOps(CGraphicOps* ops);
    virtual CGraphicOps* GetGrOps() const;

    DT_DrawingToolManager* GetManager() const { return m_manager; }
    DT_ToolsSettings* GetSettings() const { return m_settings; }
    CCanvas* GetCanvas() const { return m_canvas; }
    void SetCanvas(CCanvas* canvas) { m_canvas = canvas; }
    VS_Canvas* GetPickingCanvas() const { return m_pickingCanvas; }
    void SetPickingCanvas(VS_Canvas* canvas) { m_pickingCanvas = canvas; }
    UT_UndoRedoManager* GetUndoManager() const { return m_undo; }
    const CPenStyle& GetPenStyle() const { return m_penStyle; }
    void SetPenStyle(const CPenStyle& pen) { m_penStyle = pen; }
    bool IsPageMode() const { return m_pageMode; }
    void SetPageMode(bool on) { m_pageMode = on; }

    // Forwarded to the manager.
    CPersistentObjBase* LoadDrawingObj(bool* existed);
    CPersistentObjBase* GetDrawingObj() const;
    AS_DopeSheetDrawingObj* GetDopeSheetDrawingObj() const;
    AS_DrawingKey GetCurrentDrawingId() const;
    bool IsInOverrideMode() const;
    bool IsLocked() const;
    int GetCurrentFrame() const { return 0; }

private:
    DT_DrawingToolManager* m_manager;
    DT_ToolsSettings* m_settings;
    CGraphicOps* m_ops = nullptr;
    CCanvas* m_canvas = nullptr;
    VS_Canvas* m_pickingCanvas = nullptr;
    UT_UndoRedoManager* m_undo;
    CPenStyle m_penStyle;
    bool m_pageMode = false;
};

class DT_VectorToolContext : public DT_ToolContext {
public:
    using PasteOffsets = std::pair<GR_Vector2d, GR_Vector2d>;

    DT_VectorToolContext(DT_DrawingToolManager* manager, DT_ToolsSettings* settings, DT_Selection* selection,
                         UT_UndoRedoManager* undo);
    ~DT_VectorToolContext() override;
    // Also hands the render context to the drawing access.
    void SetGrOps(CGraphicOps* ops) override;

    DT_Selection* GetSelection() const { return m_selection; }
    VS_VectorizationCanvas* GetVectCanvas() const { return m_vectCanvas.get(); }
    // The drawing access bound to the current drawing (none when the
    // current drawing is no vector drawing).
    GR_DrawingAccess& GetCurrentDrawingAccess();
    // The access without rebinding (listeners are added to it once).
    GR_DrawingAccess& DrawingAccess() { return m_access; }

    // The text editing facade, bound to the current vector drawing (or the
    // current page element's drawing).
    DT_TextAccess* GetCurrentTextAccess();

    // The drawing-undo capture of the manager around edits through the access.
    void BeginUndo(const UT_String& label);
    void EndUndo();

    void SetPasteID(const UT_Id& id)
    {
        m_pasteId = id;
        m_pasteIdSet = true;
    }
    const UT_Id& GetPasteID() const { return m_pasteId; }
    bool IsPasteIDSet() const { return m_pasteIdSet; }
    bool GetPasteInfo(const AS_DrawingKey& key, PasteOffsets& out) const;
    void SetPasteOffsetMap(const AS_DrawingKey& key, const PasteOffsets& offsets) { m_pasteOffsets[key] = offsets; }
    void ClearPasteOffsetMap() { m_pasteOffsets.clear(); }

    // After a tool added a layer on top: with merge-with-top-layer, the new
    // layer merges with the one below it (when that one lies at most two
    // levels deep); else with draw-behind-layer it moves to (0, 0), behind
    // every other layer.
    void MergeLastTwoLayersPolicy();

private:
    GR_DrawingAccess m_access;
    std::unique_ptr<VS_VectorizationCanvas> m_vectCanvas;
    DT_Selection* m_selection;
    std::unique_ptr<DT_TextAccess> m_textAccess;
    UT_Id m_pasteId;
    bool m_pasteIdSet = false;
    std::map<AS_DrawingKey, PasteOffsets> m_pasteOffsets;
};

// Bitmap, sound and media-link elements: their tools only move, zoom and
// rotate the view.
class DT_BitmapToolContext : public DT_ToolContext {
public:
    using DT_ToolContext::DT_ToolContext;
};
class DT_SoundToolContext : public DT_ToolContext {
public:
    using DT_ToolContext::DT_ToolContext;
};
class DT_MediaToolContext : public DT_ToolContext {
public:
    using DT_ToolContext::DT_ToolContext;
};

// The vector context's drawing access bound to the current drawing; only
// vector tools call it (a context of another kind is a programming error).
GR_DrawingAccess& SafeCurrentDrawingAccess(DT_ToolContext& context);
