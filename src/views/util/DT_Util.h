#pragma once
// Small services of the drawing tools: a recorder of drawing edits made
// outside the begin/end capture, the stream form of recorded commands, and
// fixed-size feedback objects (bezier path, point, anchor with handles).

#include "core/base/AS_DopeSheetId.h"
#include "render/CCanvas.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_BezierPath2d.h"

class CPersistentStore;
class DB_MemFile;
class DT_VectorDrawingCommand;
class UT_Command;

namespace DT_Util {

// Records every change reported while attached into one command.
class UndoListener : public GR_DrawingAccess::GR_Listener {
public:
    UndoListener();
    UndoListener(DB_MemFile* file, const AS_DopeSheetId& scene, bool flag);
    ~UndoListener() override;
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
    // The recorded command (null when nothing changed); the caller owns it.
    DT_VectorDrawingCommand* Retrieve();

private:
    DT_VectorDrawingCommand* m_command = nullptr;
    bool m_explicit = false;
    DB_MemFile* m_file = nullptr;
    AS_DopeSheetId m_scene = -1;
    bool m_flag = false;
};

// 0 for none, 1 and the record for a drawing command, else the count of a
// complex command and each part in turn.
void StoreCommand(CPersistentStore& store, const UT_Command* command);
UT_Command* LoadCommand(CPersistentStore& store);

class DT_DrawBezierPath : public CCanvasObj {
public:
    explicit DT_DrawBezierPath(const GR_BezierPath2d& path) : m_path(path) {}
    void Draw(CGraphicOps& ops) override;
    const GR_BezierPath2d& GetPath() const { return m_path; }

private:
    GR_BezierPath2d m_path;
};

class DT_DrawPoint : public CCanvasObj {
public:
    enum Style : int { kPlain = 0, kHandle = 1, kHighlighted = 2 };
    DT_DrawPoint(const GR_Point2d& centre, Style style, bool circle)
        : m_style(style), m_circle(circle), m_centre(centre)
    {
    }
    void Draw(CGraphicOps& ops) override;
    Style GetStyle() const { return m_style; }
    bool IsCircle() const { return m_circle; }
    const GR_Point2d& GetCentre() const { return m_centre; }

private:
    Style m_style;
    bool m_circle;
    GR_Point2d m_centre;
};

class DT_DrawAnchorPoint : public CCanvasObj {
public:
    enum Style : int { kNormal = 0, kSelected = 1 };
    DT_DrawAnchorPoint(const GR_Point2d& anchor, const GR_Point2d& handle1, const GR_Point2d& handle2, Style style);
    void Draw(CGraphicOps& ops) override;
    const DT_DrawBezierPath& GetLine() const { return m_line; }
    const DT_DrawPoint& GetFirstHandle() const { return m_handle1; }
    const DT_DrawPoint& GetSecondHandle() const { return m_handle2; }
    const DT_DrawPoint& GetAnchor() const { return m_anchor; }

private:
    DT_DrawBezierPath m_line;
    DT_DrawPoint m_handle1;
    DT_DrawPoint m_handle2;
    DT_DrawPoint m_anchor;
};

}  // namespace DT_Util

// Two straight segments a-b and b-c.
GR_BezierPath2d Sg_BuilLinkedLine(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c);
