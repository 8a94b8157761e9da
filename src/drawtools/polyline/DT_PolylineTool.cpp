/*
 * Builds a chain of Bezier segments from presses and drags, writing each finished segment into the
 * drawing at once. m_state leads the way: 0 idle, 1 dragging the first handle, 2 waiting for a
 * press, 3 dragging the new anchor's handles, 4 building on release, then back to 2.
 * BuildLastSegment moves m_segment into m_lines, and ModifyDrawingPermenantly works out cuts and
 * inserts, which ChangeDrawing applies. m_chainCommand gathers the commands from these changes, so
 * the whole chain can be taken back and put in again when an earlier part of it changes.
 */
#include "drawtools/polyline/DT_PolylineTool.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "render/VU_Shapes.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/undo/DT_UndoListener.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace {

// The model grid that pointer positions are rounded to. Anchors are compared with == and !=
// further down, so coordinates must not differ by tiny fractions.
constexpr double kGrid = 1.0 / 1024.0;
// Snap distances in screen pixels: this one for the chain's own anchors and lines, the next for
// strokes already in the drawing.
constexpr double kAnchorPixels = 6.0;
constexpr double kStrokePixels = 5.0;

UT_String Label()
{
    return UT_String(QCoreApplication::translate("DT_PolylineTool", "Polyline Tool"));
}

GR_Point2d Rounded(GR_Point2d p)
{
    p.Round(kGrid);
    return p;
}

double Degrees(const GR_Vector2d& v)
{
    return std::atan2(v.y, v.x) * 180.0 / M_PI;
}

// Brings an angle into -180 to 180, with both ends left as they are. Directions 170 and -170
// differ by 340, which becomes -20, the short way round.
double Normalised(double d)
{
    while (d > 180.0)
        d -= 360.0;
    while (d < -180.0)
        d += 360.0;
    return d;
}

GR_BezierPath2d PathOf(const GR_Bezier2d& segment)
{
    GR_BezierPath2d path;
    path.Append(segment);
    return path;
}

// The anchors of a path, in order.
std::vector<GR_Point2d> Anchors(const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> out;
    for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k)
        out.push_back(path.GetPoint(path.GetOnCurveIndex(k)));
    return out;
}

} // namespace

DT_PolylineTool::DT_PolylineTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_PolylineTool::~DT_PolylineTool()
{
    // The tool owns both raw pointers; ResetTool frees them the same way.
    delete m_chainCommand;
    delete m_snapshot;
}

GR_Point2d DT_PolylineTool::toModel(const UT_Point& point) const
{
    GR_Point2d p(0.0, 0.0);
    if (CGraphicOps* ops = m_context->GetGrOps())
        ops->DeviceToModel(point, p);
    return Rounded(p);
}

double DT_PolylineTool::GetScreenDelta(const GR_Point2d& a, const GR_Point2d& b) const
{
    CGraphicOps* ops = m_context->GetGrOps();
    // Without graphic ops the distance is 0, so a caller's nearness test passes.
    if (!ops)
        return 0.0;
    GR_Point2d da, db;
    ops->WorldToDevice(a, da);
    ops->WorldToDevice(b, db);
    return (db - da).GetLength();
}

// ---------------------------------------------------------------- snapping

bool DT_PolylineTool::SnapOnAnchor(GR_Point2d& p) const
{
    // Before the first segment is finished, the only anchor is the start of the pending one.
    if (m_lines.empty() && m_state == 2) {
        if (GetScreenDelta(p, m_segment.GetPoint(0)) < kAnchorPixels) {
            p = m_segment.GetPoint(0);
            return true;
        }
        return false;
    }
    // The limit shrinks with each hit, and the strict comparison lets the earlier line win a tie.
    // p is written only after the search, because the distances are measured from it.
    double best = kAnchorPixels;
    bool found = false;
    GR_Point2d candidate;
    for (const Line& line : m_lines)
        for (const GR_Point2d& anchor : Anchors(line.first)) {
            const double d = GetScreenDelta(p, anchor);
            if (d < best) {
                best = d;
                candidate = anchor;
                found = true;
                break;
            }
        }
    if (found)
        p = candidate;
    return found;
}

bool DT_PolylineTool::FindLineToSnapOn(const GR_Point2d& p, size_t& line, double& t) const
{
    CGraphicOps* ops = m_context->GetGrOps();
    if (!ops)
        return false;
    const double r = VU_RendUtils::ScreenSizeToWorld(*ops, kAnchorPixels);
    // The limit is handed over as a squared length: a radius of 3 model units is passed as 9.
    double best = r * r;
    bool found = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        double lineT = 0.0;
        if (m_lines[i].first.GetClosestPoint(p, best, lineT)) {
            line = i;
            t = lineT;
            found = true;
        }
    }
    return found;
}

bool DT_PolylineTool::SnapOnLine(GR_Point2d& p)
{
    size_t line = 0;
    double t = 0.0;
    if (!FindLineToSnapOn(p, line, t))
        return false;
    p = m_lines[line].first.EvaluateAndRound(t);
    // Remembers that this press landed on one of the chain's own lines. BuildLastSegment reads the
    // bit to join the segment there, and the release clears it.
    m_snapFlags |= 1;
    return true;
}

bool DT_PolylineTool::SnapOnDrawing(GR_Point2d& p) const
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    CGraphicOps* ops = m_context->GetGrOps();
    if (!vector || !ops || !dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj()))
        return false;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    const double r = VU_RendUtils::ScreenSizeToWorld(*ops, kStrokePixels);
    std::pair<GR_VectorStroke*, double> hit{nullptr, 0.0};
    if (!access.GetClosestPoint(p, r * r, hit) || !hit.first)
        return false;
    p = hit.first->GetPath().EvaluateAndRound(hit.second);
    return true;
}

bool DT_PolylineTool::Snap(GR_Point2d& p)
{
    // The order is the priority: own anchors, own lines, then strokes of the drawing. The first
    // hit ends the search, so a point on an own anchor does not set the line bit.
    return SnapOnAnchor(p) || SnapOnLine(p) || SnapOnDrawing(p);
}

// ---------------------------------------------------------------- input

void DT_PolylineTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    delete m_snapshot;
    // Taken before anything changes, so that the undo step opened in ChangeDrawing can carry the
    // selection as it was at the press.
    m_snapshot = nullptr;
    if (DT_DrawingToolManager* manager = m_context->GetManager())
        m_snapshot = DT_VectorDrawingCommand::StoreCurrentToolSelection(*manager);

    GR_Point2d p = toModel(point);
    GR_Point2d snapped = p;
    // Snapping is tried on a copy, and the result is used only when the setting asks for it.
    Snap(snapped);
    if (m_context->GetSettings() && m_context->GetSettings()->m_snapToContour)
        p = snapped;

    if (flags.IsShiftPressed() && RemoveAnchorIfCloseEnough(p)) {
        // Removing an anchor alters a line already in the drawing, so the whole chain is put in
        // again rather than just its last line.
        ModifyDrawingPermenantly(false);
        if (CCanvas* canvas = m_context->GetCanvas())
            canvas->Invalidate();
    } else {
        switch (m_state) {
        case 0:
            // The handle starts on the anchor itself, so a click without a drag leaves it with no
            // length.
            m_segment.SetPoint(0, p);
            m_segment.SetPoint(1, p);
            m_state = 1;
            if (CCanvas* canvas = m_context->GetCanvas())
                canvas->Invalidate();
            break;
        case 2:
            if (GetScreenDelta(p, m_segment.GetPoint(0)) < kAnchorPixels) {
                // A press on the pending start ends the chain without adding a segment. m_lines
                // stays, so the next press starts a new run beside the finished one.
                m_state = 0;
            } else {
                m_segment.SetPoint(3, p);
                m_segment.SetPoint(2, p);
                // Both handles start on the anchor. OnMove treats the zero incoming handle as a
                // sign to mirror the outgoing one.
                m_outHandle = p;
                m_state = 3;
            }
            break;
        default:
            break;
        }
    }
    if (CCanvas* canvas = m_context->GetCanvas()) {
        // Closed by EndOverlay in OnLButtonUp.
        canvas->BeginOverlay();
        if (m_state == 3)
            drawInteractive();
    }
}

// Chooses the vector that the incoming handle is mirrored from. a is the outgoing handle before
// the move, c after it, and b is the direction the incoming handle gives now. Returning c keeps
// the two handles in line; returning b leaves the incoming one where it is.
GR_Vector2d DT_PolylineTool::CheckColinearityBreak(const GR_Vector2d& a, const GR_Vector2d& b, const GR_Vector2d& c,
                                                   bool breakHandle)
{
    if (b.x == 0.0 && b.y == 0.0)
        return c;
    if (breakHandle)
        return b;
    const double e = Normalised(Degrees(c) - Degrees(a));
    const double g = Normalised(Degrees(b) - Degrees(a));
    // The handles join again when the outgoing one sweeps over b, with 5 degrees to spare. With a
    // at 0 and c at 10, a b at 3 lies within -5 to 15 and gives c; a b at 40 stays broken. The
    // second half does the same for a turn the other way.
    if ((e >= 0.0 && g >= -5.0 && g <= e + 5.0) || (e < 0.0 && g >= e - 5.0 && g <= 5.0))
        return c;
    return b;
}

bool DT_PolylineTool::OnMove(PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (!TestDelta(point))
        return false;
    UT_Point q = point;
    // Shift holds the drag to steps of 15 degrees around the point where the button went down.
    if (flags.IsShiftPressed())
        q = ConstraintLineAt15degrees(GetAnchorPoint(), q);
    GR_Point2d p(0.0, 0.0);
    if (CGraphicOps* ops = m_context->GetGrOps())
        ops->DeviceToModel(q, p);
    const GR_Point2d to = m_segment.GetPoint(3);
    const GR_Vector2d v = p - to;
    if (m_state == 1) {
        m_segment.SetPoint(1, Rounded(p));
        return true;
    }
    if (m_state == 3) {
        // The old handle must be saved before it is overwritten, since the collinearity test
        // compares the two.
        const GR_Point2d previous = m_outHandle;
        m_outHandle = Rounded(to + v);
        const GR_Vector2d w =
            CheckColinearityBreak(previous - to, to - m_segment.GetPoint(2), v, flags.ContourEditorBreakHandle());
        // The incoming handle lies opposite to w, seen from the anchor.
        m_segment.SetPoint(2, Rounded(to - w));
        return true;
    }
    return false;
}

void DT_PolylineTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (count == 0)
        return;
    // The handle simply follows the pointer, so only the newest point of the batch matters.
    if (OnMove(flags, points[count - 1]))
        drawInteractive();
}

// Repeats the move at the current pointer position when a key goes down or up, so a changed
// modifier can act without the mouse moving. It matters only while a handle is being dragged.
void DT_PolylineTool::OnModifier()
{
    CCanvas* canvas = m_context->GetCanvas();
    if (!canvas || (m_state != 1 && m_state != 3))
        return;
    if (OnMove(PL_Keyboard::Flags(true), canvas->GetWindow().GetMouseLocation()))
        drawInteractive();
}

bool DT_PolylineTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (key.escapeKey()) {
        // Escape forgets the chain in the tool; segments already written to the drawing are not
        // touched by ResetTool.
        ResetTool();
        if (CCanvas* canvas = m_context->GetCanvas())
            canvas->Invalidate();
        return false;
    }
    if (key.returnKey())
        return FinishChain();
    OnModifier();
    return false;
}

bool DT_PolylineTool::FinishChain()
{
    // The button is still down in these states, and the release needs the chain.
    if (m_state == 1 || m_state == 3)
        return false;
    ResetTool();
    if (CCanvas* canvas = m_context->GetCanvas())
        canvas->Invalidate();
    return true;
}

void DT_PolylineTool::OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point&)
{
    // The double-click's first click placed the last anchor.
    FinishChain();
}

bool DT_PolylineTool::OnKeyUp(PL_Keyboard::Key)
{
    OnModifier();
    return false;
}

void DT_PolylineTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    CCanvas* canvas = m_context->GetCanvas();
    if (canvas)
        canvas->EndOverlay();
    // Takes in the final pointer position before the segment is built; the result does not matter,
    // as the canvas is repainted below.
    OnMove(flags, point);
    if (m_state == 1) {
        m_state = 2;
    } else if (m_state == 3) {
        // BuildLastSegment runs only in state 4 and moves on to 2 itself. It clears join when it
        // has altered an older line, which makes the next call put in the whole chain.
        m_state = 4;
        bool join = true;
        BuildLastSegment(join);
        ModifyDrawingPermenantly(join);
    }
    // Frees the snapshot if ChangeDrawing did not hand it on.
    delete m_snapshot;
    m_snapshot = nullptr;
    if (canvas)
        canvas->Invalidate();
    m_snapFlags = 0;
}

void DT_PolylineTool::ResetTool()
{
    delete m_chainCommand;
    m_chainCommand = nullptr;
    m_lines.clear();
    delete m_snapshot;
    m_snapshot = nullptr;
    m_state = 0;
    m_snapFlags = 0;
}

// ---------------------------------------------------------------- building

void DT_PolylineTool::BuildLastSegment(bool& join)
{
    if (m_state != 4)
        return;
    const bool snapping = m_context->GetSettings() && m_context->GetSettings()->m_snapToContour;
    const bool joinOwn = snapping && !m_lines.empty() && (m_snapFlags & 1);
    // False after a chain was ended and a new one begun elsewhere, so the new segment is not taken
    // as a continuation of the last line.
    const bool continues = !m_lines.empty() && m_lines.back().first.GetToPoint() == m_segment.GetPoint(0);
    if (joinOwn) {
        size_t line = 0;
        double t = 0.0;
        if (FindLineToSnapOn(m_segment.GetPoint(3), line, t)) {
            GR_BezierPath2d& path = m_lines[line].first;
            path.InsertPoint(t);
            // The parameter counts segments from the start of the path, so after inserting a point
            // at 1.4 the new anchor is number 2, which is 1.4 rounded up. The segment must end
            // exactly on that anchor.
            m_segment.SetPoint(3, path.EvaluateAndRound(std::ceil(t)));
            join = false;
        }
    }
    const GR_LineStyle style = m_context->GetPenStyle().GetLineStyle();
    GR_Bezier2d segment(m_segment);
    // Only the copy is straightened; m_segment keeps its points for the next segment.
    segment.Straighten();
    if (joinOwn && continues && m_lines.back().second == style) {
        m_lines.back().first.Append(segment);
        m_lines.back().fourth = true;
    } else {
        // third and fourth tell whether the start and the end are to be matched with strokes of
        // the drawing. A shared anchor takes the flag of the previous line's end, so both sides
        // agree; an end joined to an own line is not looked up.
        const bool fromSnapped = continues ? m_lines.back().fourth : snapping;
        m_lines.emplace_back(PathOf(segment), style, fromSnapped, snapping && !joinOwn);
    }
    // The next segment starts at this end, and the outgoing handle becomes its first control
    // point. Its other two points are placeholders until the next press.
    m_segment.SetPoint(0, m_segment.GetPoint(3));
    m_segment.SetPoint(1, m_outHandle);
    m_outHandle = GR_Point2d(0.0, 0.0);
    m_segment.SetPoint(2, m_outHandle);
    m_segment.SetPoint(3, m_outHandle);
    m_snapFlags &= ~1;
    m_state = 2;
}

void DT_PolylineTool::ModifyDrawingPermenantly(bool justLast)
{
    // An empty chain still goes on when there are earlier changes to take back, as after removing
    // an anchor from the only line when that line had just two.
    if (m_lines.empty() && (justLast || !m_chainCommand))
        return;
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (manager && !manager->IsSelectionEmpty())
        manager->FlushSelection();
    // For a full rebuild the old chain must be out of the drawing before strokes are searched, or
    // the lines would match against their own earlier form.
    DoPreModification(justLast);
    m_inserts.clear();
    m_erases.clear();
    if (dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj()) && !m_lines.empty()) {
        CutSet cuts;
        if (justLast)
            SeekSnappedLine(m_lines.size() - 1, true, cuts);
        else
            SeekAllSnappedLine(cuts);
        CutVectorStrokes(cuts);
    }
    const UT_NodePosition position = GetInsertionPosition();
    auto at = [](unsigned index) { return UT_NodePosition{0, index}; };
    unsigned index = position.Indexes().back();
    if (justLast) {
        // By default the line gets a new layer on top. If it continues the previous line in the
        // same style it shares that line's layer: with 3 children the index drops from 3 to 2.
        const size_t n = m_lines.size();
        if (n >= 2 && m_lines[n - 1].first.GetFromPoint() == m_lines[n - 2].first.GetToPoint() &&
            m_lines[n - 1].second == m_lines[n - 2].second && index > 0)
            --index;
        GR_StrokeData data;
        data.GetPath() = m_lines.back().first;
        data.SetLineStyle(m_lines.back().second);
        m_inserts[at(index)].push_back(data);
    } else {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            // Neighbouring lines of one style share a layer. Styles A, A, B over 3 existing
            // children get the indexes 3, 3 and 4.
            if (i > 0 && !(m_lines[i].second == m_lines[i - 1].second))
                ++index;
            GR_StrokeData data;
            data.GetPath() = m_lines[i].first;
            data.SetLineStyle(m_lines[i].second);
            m_inserts[at(index)].push_back(data);
        }
    }
    DoModification(justLast);
}

void DT_PolylineTool::DoPreModification(bool justLast)
{
    // The mark opened here is closed in DoModification under the same condition, so taking the
    // chain back and putting it in again make one undo step.
    if (justLast || !m_chainCommand)
        return;
    if (UT_UndoRedoManager* undo = m_context->GetUndoManager()) {
        undo->OpenUndoMark();
        undo->ExecuteCommand(m_chainCommand, Label());
    }
}

void DT_PolylineTool::DoModification(bool justLast)
{
    UT_Command* command = ChangeDrawing();
    if (!justLast && m_chainCommand) {
        if (UT_UndoRedoManager* undo = m_context->GetUndoManager())
            undo->CloseUndoMark(Label());
        delete m_chainCommand;
        // This command has been used up above. Clearing it makes the rebuild's own command the
        // only one for the chain.
        m_chainCommand = nullptr;
    }
    if (!command)
        return;
    if (!m_chainCommand) {
        m_chainCommand = command;
    } else {
        // Wraps old and new, so one command still covers the whole chain; a third change nests the
        // pair once more.
        auto* complex = new UT_ComplexCommand;
        complex->AddCommand(m_chainCommand);
        complex->AddCommand(command);
        m_chainCommand = complex;
    }
}

UT_Command* DT_PolylineTool::ChangeDrawing()
{
    if (m_inserts.empty() && m_erases.empty())
        return nullptr;
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    if (!vector)
        return nullptr;
    bool existed = false;
    if (!m_context->LoadDrawingObj(&existed))
        return nullptr;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return nullptr;
    DT_Util::UndoListener listener;
    // The listener is a local object. It must be removed again before the function returns, so no
    // early return may be added between here and RemoveListener.
    access.AddListener(&listener);
    DT_DrawingUndoRedo* capture = nullptr;
    // Without a drawing that was there before, no undo step is opened here.
    if (existed && m_context->GetManager()) {
        capture = &m_context->GetManager()->GetUndoRedo(access);
        capture->BeginUndo(Label(), m_snapshot);
        // BeginUndo was given the pointer; clearing it keeps OnLButtonUp from deleting it.
        m_snapshot = nullptr;
    }
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (auto& [position, strokes] : m_inserts) {
        GR_Layer* layer = drawing->GetLayerAt(position);
        if (!layer)
            if (GR_LayerNode* node = access.CreateLayerNodeAt(GR_Layer::LayerType(6), position))
                layer = node->GetLayer();
        // If no layer can be found or made, the strokes for this position are skipped and the
        // others still go in.
        if (!layer)
            continue;
        for (const GR_StrokeData& data : strokes)
            access.Insert(data, layer);
    }
    for (GR_VectorStroke* stroke : m_erases)
        access.Erase(stroke);
    access.EndOperations(true);
    if (capture)
        capture->EndUndo();
    access.RemoveListener(&listener);
    m_inserts.clear();
    m_erases.clear();
    return listener.Retrieve();
}

UT_NodePosition DT_PolylineTool::GetInsertionPosition() const
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
    const unsigned children = drawing && drawing->GetRootnode() ? drawing->GetRootnode()->CountImmediateChildren() : 0;
    // One past the last child of the root, so nothing is there yet; without a drawing it is the
    // first position.
    return UT_NodePosition{0, children};
}

// ---------------------------------------------------------------- cutting

void DT_PolylineTool::SeekSnappedLine(size_t i, bool checkFrom, CutSet& cuts)
{
    Line& line = m_lines[i];
    if (checkFrom && line.third) {
        GR_Point2d p = line.first.GetFromPoint();
        if (FindClosestStrokesAndCut(p, cuts)) {
            // The neighbour's end moves along to keep the two lines joined. This must be tested
            // before the line's own start is changed, because the test compares the old points.
            if (i > 0 && m_lines[i - 1].first.GetToPoint() == line.first.GetFromPoint())
                m_lines[i - 1].first.SetToPoint(p);
            line.first.SetFromPoint(p);
        }
    }
    if (line.fourth) {
        GR_Point2d p = line.first.GetToPoint();
        if (FindClosestStrokesAndCut(p, cuts)) {
            if (i + 1 < m_lines.size() && m_lines[i + 1].first.GetFromPoint() == line.first.GetToPoint())
                m_lines[i + 1].first.SetFromPoint(p);
            line.first.SetToPoint(p);
        }
    }
}

void DT_PolylineTool::SeekAllSnappedLine(CutSet& cuts)
{
    bool checkFrom = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if ((checkFrom && line.fourth) || (!checkFrom && (line.third || line.fourth)))
            SeekSnappedLine(i, checkFrom, cuts);
        checkFrom = m_lines[i].fourth;
    }
}

// Moves p onto the nearest stroke within reach and notes where that stroke has to be cut. The
// result tells only whether p moved: a point already on a stroke gives false, yet its cut is
// recorded.
bool DT_PolylineTool::FindClosestStrokesAndCut(GR_Point2d& p, CutSet& cuts)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    CGraphicOps* ops = m_context->GetGrOps();
    if (!vector || !ops)
        return false;
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    const double r = VU_RendUtils::ScreenSizeToWorld(*ops, kStrokePixels);
    std::pair<GR_VectorStroke*, double> hit{nullptr, 0.0};
    if (!access.GetClosestPoint(p, r * r, hit) || !hit.first)
        return false;
    const GR_BezierPath2d& path = hit.first->GetPath();
    const GR_Point2d q = path.EvaluateAndRound(hit.second);
    const bool moved = q != p;
    p = q;
    const double last = double(path.GetNumPointsOnCurve()) - 1.0;
    // A stroke with 3 anchors runs from 0 to 2. A hit at 0 or 2 is one of its ends and needs no
    // cut, while a hit at 0.7 does.
    if (hit.second > 0.0 && hit.second < last) {
        GR_VectorStroke::StrokeSet sharing;
        hit.first->GetSharingStrokes(sharing);
        // Strokes that share this one's path are cut at the same place. The set keeps the stroke
        // from being listed twice.
        sharing.insert(hit.first);
        for (GR_VectorStroke* s : sharing)
            cuts[s].insert(hit.second);
    }
    return moved;
}

// Replaces each cut stroke by its pieces. Nothing is changed in the drawing yet: the pieces and
// the old strokes are queued for ChangeDrawing.
void DT_PolylineTool::CutVectorStrokes(CutSet& cuts)
{
    for (auto& [stroke, ts] : cuts) {
        if (ts.empty())
            continue;
        GR_StrokeData whole;
        stroke->GetStrokeData(whole);
        const double end = double(whole.GetPath().GetNumPointsOnCurve()) - 1.0;
        // The parameters must be in ascending order. A stroke with 4 anchors cut at 0.5 and 2.25
        // gives the bounds 0, 0.5, 2.25, 3 and so three pieces.
        std::vector<double> bounds{0.0};
        bounds.insert(bounds.end(), ts.begin(), ts.end());
        bounds.push_back(end);
        const UT_NodePosition position(stroke->GetLayer() ? stroke->GetLayer()->GetLayerNode() : nullptr);
        for (size_t k = 0; k + 1 < bounds.size(); ++k) {
            // Starting from a copy of the whole stroke, each piece keeps the rest of its data, and
            // it goes to the layer the stroke came from.
            GR_StrokeData piece(whole);
            piece.GetPath().TruncateAndRound(bounds[k], bounds[k + 1]);
            m_inserts[position].push_back(piece);
        }
        m_erases.push_back(stroke);
    }
}

// ---------------------------------------------------------------- removing anchors

bool DT_PolylineTool::RemoveAnchorIfCloseEnough(const GR_Point2d& p)
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        GR_BezierPath2d& path = m_lines[i].first;
        const unsigned n = path.GetNumPointsOnCurve();
        for (unsigned k = 0; k < n; ++k) {
            const unsigned index = path.GetOnCurveIndex(k);
            // The match is exact, so p hits an anchor only if it was snapped to it or falls on the
            // same coordinates.
            if (path.GetPoint(index) != p)
                continue;
            if (k == 0) {
                if (n > 2) {
                    // Drops everything before the second anchor, which becomes the new start. The
                    // indexes have to be recomputed after each Erase because the points have moved
                    // up.
                    path.Erase(0, path.GetOnCurveIndex(1));
                    path.RecomputeIndices();
                } else {
                    // One anchor alone makes no line. path refers into m_lines and is invalid from
                    // here on, so the function returns at once.
                    m_lines.erase(m_lines.begin() + long(i));
                }
                return true;
            }
            auto eraseInterior = [](GR_BezierPath2d& q, unsigned kk) {
                // The anchor with the control point before and after it, so its
                // two segments become one.
                const unsigned at = q.GetOnCurveIndex(kk);
                // Control points exist only beside a cubic segment. With two cubics the points are
                // 0 to 6 and the middle anchor is 3; 2, 3 and 4 go, and 0, 1, 5, 6 remain as one
                // cubic.
                const unsigned first = q.GetDegree(kk - 1) == 3 ? at - 1 : at;
                const unsigned last = q.GetDegree(kk) == 3 ? at + 1 : at;
                q.Erase(first, last + 1);
                q.RecomputeIndices();
            };
            if (k + 1 < n) {
                eraseInterior(path, k);
                return true;
            }
            // The last anchor of a line.
            if (i + 1 < m_lines.size() && m_lines[i + 1].first.GetFromPoint() == p &&
                m_lines[i + 1].second == m_lines[i].second) {
                // Lines A-B and B-C of one style become a single line when B is removed: the next
                // line's points are appended, then B is erased as an inner anchor, leaving A-C.
                const GR_BezierPath2d next = m_lines[i + 1].first;
                // The next line without its first point, which is this anchor.
                for (unsigned j = 1; j < next.GetNumPoints(); ++j)
                    path.Append(next.GetPoint(j), next.IsOnCurve(int(j)));
                eraseInterior(path, k);
                m_lines.erase(m_lines.begin() + long(i + 1));
                return true;
            }
            // The pending segment started at this anchor, so it steps back to the one before, with
            // that anchor's outgoing control point as its handle. This reads the path and must
            // come before the erase below. k is at least 1 here, so n - 2 cannot wrap round.
            if (m_state == 2 && p == m_segment.GetPoint(0)) {
                const GR_Point2d previous = path.GetPoint(path.GetOnCurveIndex(n - 2));
                m_segment.SetPoint(0, previous);
                m_segment.SetPoint(1, path.GetDegree(n - 2) == 3 ? path.GetPoint(path.GetOnCurveIndex(n - 2) + 1)
                                                                 : previous);
            }
            if (n > 2) {
                // Removes the last segment, that is, its control points and the anchor, and keeps
                // the previous anchor as the end.
                path.Erase(path.GetOnCurveIndex(n - 2) + 1, index + 1);
                path.RecomputeIndices();
            } else {
                m_lines.erase(m_lines.begin() + long(i));
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- drawing

GR_ComplexCanvasObj* DT_PolylineTool::DrawInteractivePart() const
{
    // Nothing is pending when idle. Otherwise the caller owns the returned object, and both
    // callers hold it in a unique_ptr.
    if (m_state == 0)
        return nullptr;
    auto* part = new GR_ComplexCanvasObj;
    if (m_state >= 3)
        part->Append(new DT_Util::DT_DrawBezierPath(PathOf(m_segment)));
    // Until a second anchor exists, the start is the one shown as selected; after that, the new
    // end is.
    const auto fromStyle = m_state <= 2 ? DT_Util::DT_DrawAnchorPoint::kSelected : DT_Util::DT_DrawAnchorPoint::kNormal;
    part->Append(new DT_Util::DT_DrawAnchorPoint(m_segment.GetPoint(0), m_segment.GetPoint(1), m_segment.GetPoint(1),
                                                 fromStyle));
    if (m_state >= 3)
        part->Append(new DT_Util::DT_DrawAnchorPoint(m_segment.GetPoint(3), m_segment.GetPoint(2), m_outHandle,
                                                     DT_Util::DT_DrawAnchorPoint::kSelected));
    return part;
}

void DT_PolylineTool::drawInteractive()
{
    CCanvas* canvas = m_context->GetCanvas();
    CGraphicOps* ops = m_context->GetGrOps();
    std::unique_ptr<GR_ComplexCanvasObj> part(DrawInteractivePart());
    if (canvas && ops && part)
        canvas->DrawObject(*ops, *part, false);
}

void DT_PolylineTool::Draw(CGraphicOps& ops)
{
    for (const Line& line : m_lines)
        DT_Util::DT_DrawBezierPath(line.first).Draw(ops);
    for (const Line& line : m_lines)
        for (const GR_Point2d& anchor : Anchors(line.first))
            DT_Util::DT_DrawPoint(anchor, DT_Util::DT_DrawPoint::kPlain, false).Draw(ops);
    // While the new anchor is dragged, its segment is drawn by drawInteractive instead.
    if (m_state != 3 && m_state != 4)
        if (std::unique_ptr<GR_ComplexCanvasObj> part(DrawInteractivePart()); part)
            part->Draw(ops);
}

int DT_PolylineTool::GetCursor(const UT_Point& point)
{
    if (m_state == 1 || m_state == 3)
        return RM_CursorManagerInterface::kPolyDrag;
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    const GR_Point2d p = toModel(point);
    GR_Point2d q = p;
    if (SnapOnAnchor(q)) {
        if (m_state == 2 && q == m_segment.GetPoint(0))
            return shift ? RM_CursorManagerInterface::kPolyDel : RM_CursorManagerInterface::kPolyEnd;
        return shift ? RM_CursorManagerInterface::kPolyDel : RM_CursorManagerInterface::kPolySnap;
    }
    // With lines present, SnapOnAnchor looks only at their anchors, so a new run's pending start
    // has to be tested here.
    if (m_state == 2 && GetScreenDelta(p, m_segment.GetPoint(0)) < kAnchorPixels)
        return RM_CursorManagerInterface::kPolyEnd;
    // Hovering must not leave the line bit set by SnapOnLine, or the next segment could be joined
    // to a line the user only passed over.
    const int flags = m_snapFlags;
    q = p;
    const bool onSomething = SnapOnLine(q) || SnapOnDrawing(q);
    m_snapFlags = flags;
    return onSomething ? RM_CursorManagerInterface::kPolyAdd : RM_CursorManagerInterface::kPoly;
}

// ---------------------------------------------------------------- the tool record

bool DT_PolylineTool::StoreSelection(CPersistentStore& store)
{
    // RestoreSelection reads the same fields in the same order; a change to one needs the matching
    // change to the other.
    store << m_context->GetCurrentDrawingId();
    DT_Util::StoreCommand(store, m_chainCommand);
    store << uint32_t(m_lines.size());
    for (const Line& line : m_lines)
        store << line.first << line.second << line.third << line.fourth;
    for (unsigned i = 0; i < 4; ++i)
        store << m_segment.GetPoint(i).x << m_segment.GetPoint(i).y;
    store << m_outHandle.x << m_outHandle.y;
    store << int32_t(m_state) << int32_t(m_snapFlags);
    return true;
}

bool DT_PolylineTool::RestoreSelection(CPersistentStore& store)
{
    // Frees the old command before the loaded one takes its place.
    ResetTool();
    AS_DrawingKey key;
    store >> key;
    m_chainCommand = DT_Util::LoadCommand(store);
    const uint32_t count = store.ReadCount(8);
    for (uint32_t i = 0; i < count; ++i) {
        Line line;
        store >> line.first >> line.second >> line.third >> line.fourth;
        m_lines.push_back(line);
    }
    for (unsigned i = 0; i < 4; ++i) {
        GR_Point2d p;
        store >> p.x >> p.y;
        m_segment.SetPoint(i, p);
    }
    store >> m_outHandle.x >> m_outHandle.y;
    int32_t state = 0, flags = 0;
    store >> state >> flags;
    // A value outside the known states falls back to idle, so 7 becomes 0.
    m_state = state >= 0 && state <= 4 ? state : 0;
    m_snapFlags = flags;
    // Compared only after the whole record has been read, so the store stands behind it either
    // way. A record made for another drawing is dropped, including its loaded command.
    if (key != m_context->GetCurrentDrawingId()) {
        ResetTool();
        return false;
    }
    return true;
}
