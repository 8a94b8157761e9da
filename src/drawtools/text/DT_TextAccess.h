#pragma once
// The editing facade of the text objects of the current vector drawing,
// owned by the vector tool context and shared by the text tool, the edit
// commands and the selection tools. It follows the current text object by
// its position in the drawing's text tree (so it survives undo, which
// replaces nodes), hit-tests text boxes, turns keys into edits, applies font
// properties, talks to the system clipboard and records every change as one
// DT_SwapTextLayerCommand on the context's undo manager.

#include "core/base/UT_Node.h"
#include "core/platform/PL_Keyboard.h"
#include "core/strings/UT_String.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "vector/geometry/GR_Geometry.h"
#include "views/fonts/FUI_FontProperties.h"

#include <memory>
#include <vector>

class CGraphicOps;
class DT_ToolContext;
class GR_BezierPath2d;
class GR_TextLayer;
class GR_TextNode;
class GR_VectorDrawingObj;

class DT_TextAccess {
public:
    explicit DT_TextAccess(DT_ToolContext* context);
    DT_TextAccess(const DT_TextAccess&) = delete;
    DT_TextAccess& operator=(const DT_TextAccess&) = delete;
    ~DT_TextAccess();

    // ---- the current object ----
    void SetCurrentDrawing(GR_VectorDrawingObj* drawing);
    GR_VectorDrawingObj* GetCurrentDrawing() const { return m_drawing; }
    void SetCurrentPosition(UT_NodePosition position);
    const UT_NodePosition& GetCurrentPosition() const { return m_position; }
    // The layer's node position; null clears the current layer.
    void SetCurrentTextLayer(const GR_TextLayer* layer);
    // With a current layer (or force), the text node at the current position
    // becomes current again.
    void UpdateCurrentTextLayer(bool force);
    GR_TextLayer* GetCurrentTextLayer();

    // ---- queries ----
    // The current layer's transformed box; four zero points without one.
    void GetCurrentBox(GR_Point2d corners[4]) const;
    GR_Rect2d GetCurrentBox() const;
    bool GetTextCursorWPos(GR_Point2d& a, GR_Point2d& b);
    bool IsCurrentInFixedWidthMode();
    bool HasSelection();
    // The topmost text whose box holds p; with select it becomes current.
    bool PointIsOnText(const GR_Point2d& p, bool select);
    static bool pointIsInsideBox(const GR_Point2d& p, const GR_Point2d corners[4]);
    // The text layers whose boxes' bounds meet the path's, bottom first.
    void GetIntersectingTextLayers(const GR_BezierPath2d& path, std::vector<const GR_TextLayer*>& out);

    // ---- caret and selection by pointer ----
    void StartHighlighting(const GR_Point2d& p);
    void ContinueHighlighting(const GR_Point2d& p);
    void StopHighlighting(const GR_Point2d& p);
    void SelectAll();

    // ---- edits ----
    void ManageKeyboardInput(PL_Keyboard::Key key, const UT_String& text);
    void SetFontProperties(const OB_FontPropUpdateData& data, bool giveFocusBack);
    void SetFixedWidthMode(bool on);
    void SetCurrentTextBlockWidth(double width);
    GR_TextNode* CreateNewTextObject(const GR_Point2d& at, const GR_Point2d& other, bool record,
                                     const GR_TextLayer* source, const GR_Vector2d& offset);
    void BeginMove();
    void MoveTextObject(const GR_Vector2d& v);
    void EndMove();
    void StopEditing();
    void Cut();
    void Copy();
    void Paste();
    void CopyText(GR_TextLayer* layer);
    void PasteText(GR_TextLayer* layer);
    // Reads the format at the caret into the font panel and the pen colour.
    void updateFontTab();

    // ---- undo ----
    // A copy of the current layer (the caller's).
    GR_TextLayer* BeginUndo();
    // Records the current node as it is, then gives it the content of edited
    // (deleted here).
    void EndUndo(GR_TextLayer* edited, const UT_String& label, DT_SwapTextLayerCommand::Type kind);

    void DrawCurrentWithSelection(CGraphicOps& ops);

    const OB_FontProperties& GetFontProperties() const { return m_properties; }
    bool IsTyping() const { return m_typing; }
    void EndTyping() { m_typing = false; }
    DT_ToolContext* GetContext() const { return m_context; }

private:
    void markModified();
    void applyProperty(GR_TextLayer& layer, int kind, const OB_FontProperties& global);
    DB_MemFile* storeToolSelection() const;

    GR_VectorDrawingObj* m_drawing = nullptr;
    OB_FontProperties m_properties;
    DT_ToolContext* m_context;
    GR_TextLayer* m_layer = nullptr;
    std::unique_ptr<GR_TextLayer> m_moveBackup;
    bool m_typing = false;
    UT_NodePosition m_position;
    bool m_shift = false;
    bool m_command = false;
    bool m_alt = false;
};
