#pragma once
// The polyline tool: a chain of straight or curved segments placed anchor by
// anchor. A click places an anchor, a drag from an anchor pulls out its
// handles, a click on the newest anchor ends the chain. Every finished
// segment is written into the drawing at once ("Polyline Tool"), in layers of
// type 6; anchors snap to the chain's own anchors and lines and to the
// drawing's strokes, which are cut where a segment ends on them. The tool
// keeps the command that takes the drawing back to its state before the
// chain, so that a change of the chain (an anchor inserted or removed) can
// revert and write the whole chain again as one step.

#include "core/base/UT_Node.h"
#include "drawtools/polyline/Quadruplet.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "render/CCanvas.h"
#include "vector/geometry/GR_Bezier2d.h"
#include "views/tools/CDrawTool.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class DB_MemFile;
class GR_VectorStroke;
class UT_Command;

class DT_PolylineTool : public CDrawTool {
public:
    using Line = Quadruplet<GR_BezierPath2d, GR_LineStyle, bool, bool>;

    explicit DT_PolylineTool(DT_ToolContext* context);
    ~DT_PolylineTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // The outgoing handle c, or the incoming b kept where it is when the
    // break-handle key is held or the handles are broken and c has not swept
    // across the incoming direction (5 degrees of tolerance).
    static GR_Vector2d CheckColinearityBreak(const GR_Vector2d& a, const GR_Vector2d& b, const GR_Vector2d& c,
                                             bool breakHandle);

    int GetState() const { return m_state; }
    const std::vector<Line>& GetLines() const { return m_lines; }
    const GR_Bezier2d& GetSegment() const { return m_segment; }
    const GR_Point2d& GetOutHandle() const { return m_outHandle; }
    const UT_Command* GetChainCommand() const { return m_chainCommand; }

private:
    using CutSet = std::map<GR_VectorStroke*, std::set<double>>;

    // Snapping of a model point; true when it moved.
    bool Snap(GR_Point2d& p);
    bool SnapOnAnchor(GR_Point2d& p) const;
    bool SnapOnLine(GR_Point2d& p);
    bool SnapOnDrawing(GR_Point2d& p) const;
    // The nearest own line within 6 pixels: its index and parameter.
    bool FindLineToSnapOn(const GR_Point2d& p, size_t& line, double& t) const;
    double GetScreenDelta(const GR_Point2d& a, const GR_Point2d& b) const;

    bool OnMove(PL_Keyboard::Flags flags, const UT_Point& point);
    void OnModifier();
    // Return and a double-click end the chain between anchors: what it wrote
    // stays in the drawing, its guides go. Nothing while an anchor is held.
    bool FinishChain();
    void BuildLastSegment(bool& join);
    void ModifyDrawingPermenantly(bool justLast);
    void DoPreModification(bool justLast);
    void DoModification(bool justLast);
    UT_Command* ChangeDrawing();
    UT_NodePosition GetInsertionPosition() const;
    void SeekSnappedLine(size_t line, bool checkFrom, CutSet& cuts);
    void SeekAllSnappedLine(CutSet& cuts);
    bool FindClosestStrokesAndCut(GR_Point2d& p, CutSet& cuts);
    void CutVectorStrokes(CutSet& cuts);
    bool RemoveAnchorIfCloseEnough(const GR_Point2d& p);
    GR_ComplexCanvasObj* DrawInteractivePart() const;
    void drawInteractive();
    GR_Point2d toModel(const UT_Point& point) const;

    int m_snapFlags = 0;
    UT_Command* m_chainCommand = nullptr;
    std::vector<Line> m_lines;
    GR_Bezier2d m_segment{3};
    GR_Point2d m_outHandle{0.0, 0.0};
    int m_state = 0;
    DB_MemFile* m_snapshot = nullptr;
    // What the next change writes: strokes per node position, strokes to erase.
    std::map<UT_NodePosition, std::vector<GR_StrokeData>> m_inserts;
    std::vector<GR_VectorStroke*> m_erases;
};

// Puts the row of the polyline tool (15) into the tool table of vector
// elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddPolylineToolRow();
