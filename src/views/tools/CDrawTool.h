#pragma once
// The base of every drawing tool: it receives the pointer and key events the
// drawing tool manager passes on, draws its own feedback and answers what
// the manager asks before it routes edit commands. A tool reaches the view,
// canvas, render context, undo manager, pen and current drawing only through
// its context, fixed at construction.

#include "core/base/UT_SharedPtr.h"
#include "core/geometry/UT_Rect.h"
#include "core/platform/PL_Keyboard.h"
#include "core/strings/UT_String.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CPenStyle.h"

#include <stdexcept>

class CCanvas;
class CGraphicOps;
class CGraphicOpsRend;
class CPersistentStore;
class DT_Cursor;
class DT_ToolContext;
class GR_DrawingAccess;
class GR_Layer;
struct OB_ElementStyleUpdateData;
class OB_FontPropUpdateData;
class UT_Id;

// Raised by a tool that needs its view's canvas when there is none; caught
// where a tool message starts and reported through the message gateway.
class DT_InvalidCanvasError : public std::runtime_error {
public:
    DT_InvalidCanvasError() : std::runtime_error("Invalid canvas abort") {}
};

class CDrawTool {
public:
    // What a tool supports; the manager asks for one bit at a time.
    enum Feature : unsigned {
        kDelete = 1,
        kSmooth = 2,
        kClipboard = 4,
        kOwnsSelection = 8,
        kTransformations = 16,
        kViewTool = 32,
        kPageElements = 64,
    };
    // The masks of the tool classes that have their own.
    static constexpr unsigned kBaseMask = kPageElements;
    static constexpr unsigned kCanvasToolMask = kViewTool;
    static constexpr unsigned kSelectToolMask = kDelete | kSmooth | kClipboard | kOwnsSelection | kTransformations;
    static constexpr unsigned kContourEditingToolMask = kDelete | kSmooth | kOwnsSelection;
    static constexpr unsigned kCutterToolMask = kDelete | kClipboard | kOwnsSelection | kPageElements;
    static constexpr unsigned kEditTransformToolMask = kClipboard | kOwnsSelection;
    static constexpr unsigned kLatticeToolMask = kOwnsSelection | kPageElements;
    static constexpr unsigned kTextToolMask = kOwnsSelection | kPageElements;

    explicit CDrawTool(DT_ToolContext* context);
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;
    virtual ~CDrawTool();

    virtual void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure);
    virtual void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point);
    virtual void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                             unsigned count);
    virtual void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point);
    virtual void OnRButtonUp(PL_Keyboard::Flags flags, const UT_Point& point);
    // Abandons any operation in progress.
    virtual void ResetTool() = 0;
    // The tool became the current or the override tool.
    virtual void ActivateTool();
    // Copies the context's pen style into the tool's.
    virtual void SetToolContext();
    virtual bool OnKeyUp(PL_Keyboard::Key key);
    virtual bool OnKeyDown(PL_Keyboard::Key key, bool repeat);
    virtual void Draw(CGraphicOps& ops) = 0;
    // True when the tool drew the current drawing itself.
    virtual bool DrawCurrentDrawing(CGraphicOps& ops);
    // The tool's one cursor object, its id set to GetCursor(point).
    virtual UT_SharedPtr<DT_Cursor> GetToolCursor(const UT_Point& point);
    virtual int GetCursor(const UT_Point& point);
    virtual void SetPenStyle(const CPenStyle& pen, const OB_PenStyleUpdateData& data) const;
    virtual void SetElementStyle(const UT_Id& id, const OB_ElementStyleUpdateData& data) const;
    virtual void GetPenStyle();
    // The selection for the clipboard, and pasting from a clipboard stream.
    virtual void SerializeToStore(CPersistentStore& store);
    virtual bool AddFromStore(CPersistentStore& store);
    virtual void SetFontProperties(const OB_FontPropUpdateData& data);
    virtual bool SelectionExist() const;
    virtual void SetEmptySelection();
    virtual bool SelectAll();
    virtual void DeleteSelection(const UT_String& undoLabel);
    virtual void SmoothSelection();
    // True when every bit of feature is in FeatureMask() (0 always is).
    virtual bool IsSupportingFeature(Feature feature) const;
    virtual UT_String GetClipboardFormat() const;
    // Whether the tool may work while the current drawing is locked.
    virtual bool LockedDrawingAware() const;
    virtual bool StoreSelection(CPersistentStore& store);
    virtual bool RestoreSelection(CPersistentStore& store);

    DT_ToolContext* GetCurrentToolContext() const { return m_context; }
    CGraphicOps* GetCurrentGrOps() const;
    CGraphicOpsRend* GetCurrentGrOpsRend() const;
    GR_DrawingAccess& GetDrawingAccess() const;
    // Throws DT_InvalidCanvasError when the context has no canvas.
    CCanvas* GetCanvas() const;
    // Whether point lies more than 2 pixels from the anchor in x or in y.
    bool TestDelta(const UT_Point& point) const;
    // start plus the vector start->end turned to the nearest multiple of 15
    // degrees, its length kept, each component truncated toward zero.
    UT_Point ConstraintLineAt15degrees(const UT_Point& start, const UT_Point& end) const;
    // point - anchor in model units of the current render context; with
    // Shift held now, the point first snaps to a 15-degree direction.
    GR_Vector2d GetWorldDelta(const UT_Point& point) const;
    // Draws a layer the tool has just added and applies the layer policy.
    void UpdateAndDrawLayerObject(GR_Layer* layer) const;

    const CPenStyle& GetToolPenStyle() const { return m_penStyle; }
    const UT_Point& GetAnchorPoint() const { return m_anchor; }
    void SetAnchorPoint(const UT_Point& point) { m_anchor = point; }

protected:
    // The class's feature bits.
    virtual unsigned FeatureMask() const { return kBaseMask; }

    CPenStyle m_penStyle;
    UT_SharedPtr<DT_Cursor> m_cursor;
    DT_ToolContext* m_context;
    UT_Point m_anchor;
};
