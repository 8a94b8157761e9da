/*
 * Replays editing operations on a live editor scene and reads the resulting state back as stored
 * bytes or as text. The constructor builds two drawing elements and a peg, draws art into the
 * cells and clears the history. RandomOps turns a seed into operations, and Apply plays one of
 * them through mouse events, tool calls, the timeline binding or a command given to the project's
 * undo manager. An operation's numbers are reduced against the scene as it stands, and one that
 * finds nothing to act on is skipped, so a sequence can still be replayed after some of its items
 * are dropped. Sheet commands read the global cell iterator, which must be placed first.
 */
#include "undo/UndoWorld.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "edittools/manipulators/DT_SelectableObjectManipulator.h"
#include "edittools/select/DT_SelectTool.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "timeline/base/TL_Selection.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/CPenStyle.h"
#include "views/tools/CDrawTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QTest>
#include <QWidget>

#include <sstream>

namespace {

using Tools = DT_DrawingToolManager;

// The palette's fixed "DefaultColor".
const CM_ColorId_t kInk = CM_ColorId_t(2);

// Given to DropSelectionBars by MoveBar: an empty flag value, so the bars drop as with no modifier
// key held.
const PL_Keyboard::Flags kNoKeys(0);

// Gives the word Describe prints for a kind. The switch has no default label, so a compiler that
// checks enum switches can point out a new kind that has no name yet.
const char* Name(UndoOpKind kind)
{
    switch (kind) {
    case UndoOpKind::Pencil: return "Pencil";
    case UndoOpKind::Brush: return "Brush";
    case UndoOpKind::Line: return "Line";
    case UndoOpKind::Rectangle: return "Rectangle";
    case UndoOpKind::Ellipse: return "Ellipse";
    case UndoOpKind::Eraser: return "Eraser";
    case UndoOpKind::Paint: return "Paint";
    case UndoOpKind::SelectMove: return "SelectMove";
    case UndoOpKind::SelectScale: return "SelectScale";
    case UndoOpKind::SelectFlip: return "SelectFlip";
    case UndoOpKind::SelectRotate: return "SelectRotate";
    case UndoOpKind::SelectDelete: return "SelectDelete";
    case UndoOpKind::InsertBlankCell: return "InsertBlankCell";
    case UndoOpKind::NumberedCell: return "NumberedCell";
    case UndoOpKind::DeleteCells: return "DeleteCells";
    case UndoOpKind::RenameDrawing: return "RenameDrawing";
    case UndoOpKind::AddKey: return "AddKey";
    case UndoOpKind::RemoveKey: return "RemoveKey";
    case UndoOpKind::AddExposure: return "AddExposure";
    case UndoOpKind::RemoveExposure: return "RemoveExposure";
    case UndoOpKind::SetExposure: return "SetExposure";
    case UndoOpKind::MoveBar: return "MoveBar";
    case UndoOpKind::InsertFrames: return "InsertFrames";
    case UndoOpKind::ClearDrawing: return "ClearDrawing";
    case UndoOpKind::RemoveDrawing: return "RemoveDrawing";
    }
    // Reached by a value that matches none of the cases, so a bad kind still prints instead of
    // running off the end of the function.
    return "?";
}

// What the random runs draw from: every kind.
constexpr UndoOpKind kRandomKinds[] = {
    UndoOpKind::Pencil,          UndoOpKind::Brush,         UndoOpKind::Line,           UndoOpKind::Rectangle,
    UndoOpKind::Ellipse,         UndoOpKind::Eraser,        UndoOpKind::Paint,          UndoOpKind::SelectMove,
    UndoOpKind::SelectScale,     UndoOpKind::SelectFlip,    UndoOpKind::SelectRotate,   UndoOpKind::SelectDelete,
    UndoOpKind::InsertBlankCell, UndoOpKind::NumberedCell,  UndoOpKind::DeleteCells,    UndoOpKind::RenameDrawing,
    UndoOpKind::AddKey,          UndoOpKind::RemoveKey,     UndoOpKind::AddExposure,    UndoOpKind::RemoveExposure,
    UndoOpKind::SetExposure,     UndoOpKind::MoveBar,       UndoOpKind::InsertFrames,   UndoOpKind::ClearDrawing,
    UndoOpKind::RemoveDrawing,
};
// Taken from the array, so it follows the list. RandomOps reduces a draw modulo this count: with
// 25 entries a draw of 27 picks index 2, Line. Adding, removing or reordering entries therefore
// changes what every seed produces.
constexpr unsigned kKinds = sizeof(kRandomKinds) / sizeof(kRandomKinds[0]);

// Lays drawings on the cells from frame 0: 0 is an empty cell, n the n-th
// drawing made for the element.
void Lay(AS_DrawingLevelObj* level, const std::vector<int>& cells)
{
    // Drawings in the order they are made; number n in the cells list is made[n - 1].
    std::vector<DopeSheetDrawingId> made;
    level->CreateCells(0, false, static_cast<int>(cells.size()));
    for (size_t f = 0; f < cells.size(); ++f) {
        // Leaves the cell as CreateCells made it, without a drawing.
        if (cells[f] == 0)
            continue;
        // Makes drawings up to the number asked for, so a number seen before reuses its drawing.
        // {1, 1, 2, 3, 3, 3, 0, 4} makes four drawings: the first is on frames 0 and 1, the third
        // on frames 3 to 5, and frame 6 stays empty.
        while (static_cast<int>(made.size()) < cells[f]) {
            made.push_back(level->CreateDrawing());
            level->GetDrawing(made.back())->CreateDrawing();
        }
        level->SetCellDrawingId(made[static_cast<size_t>(cells[f] - 1)], static_cast<unsigned>(f), 1);
    }
}

} // namespace

// Prints the numbers as drawn, before Apply reduces them, so the text is enough to write the
// operation down again by hand: Pencil{Ink frame 5, 100, 200, 300, 400}.
std::string Describe(const UndoOp& op)
{
    // Indexed directly by op.column, which must be 0, 1 or 2. The order has to match Column and
    // Level.
    static const char* const kColumns[] = {"Vector", "Ink", "Peg"};
    std::ostringstream out;
    out << Name(op.kind) << "{" << kColumns[op.column] << " frame " << op.frame << ", " << op.p[0] << ", "
        << op.p[1] << ", " << op.p[2] << ", " << op.p[3] << "}";
    return out.str();
}

// One line for each operation, numbered from 1 in the order they are applied. An empty sequence
// gives an empty string.
std::string Describe(const std::vector<UndoOp>& ops)
{
    std::string out;
    for (size_t i = 0; i < ops.size(); ++i)
        out += "  " + std::to_string(i + 1) + ". " + Describe(ops[i]) + "\n";
    return out;
}

// Draws the kind, then the column, the frame and the numbers in p, whatever the kind needs. Each
// operation thus uses up the same number of draws, and a smaller count with the same seed gives
// the start of the longer sequence. Changing the order of the draws changes every seed's result.
std::vector<UndoOp> RandomOps(uint32_t seed, int count)
{
    // The engine's output is fixed by the standard; the draws below use it
    // directly, so a seed gives the same operations everywhere.
    std::mt19937 engine(seed);
    std::vector<UndoOp> ops;
    for (int i = 0; i < count; ++i) {
        UndoOp op;
        op.kind = kRandomKinds[engine() % kKinds];
        // Keys and bar moves on any element, the rest on the drawing elements.
        const bool anyElement = op.kind == UndoOpKind::AddKey || op.kind == UndoOpKind::RemoveKey ||
                                op.kind == UndoOpKind::MoveBar;
        // 2 is the peg, which has no cells to draw on, so it comes up just for the kinds that
        // Apply resolves through Level.
        op.column = static_cast<int>(engine() % (anyElement ? 3 : 2));
        // 0 to 11, which can lie past an element's cells: they start with eight and five. Apply
        // wraps the frame where it needs an existing cell.
        op.frame = static_cast<int>(engine() % 12);
        // 0 to 999. Apply uses these as thousandths of the canvas for Point, or takes a remainder
        // to make a choice.
        for (int& p : op.p)
            p = static_cast<int>(engine() % 1000);
        ops.push_back(op);
    }
    return ops;
}

// ---------------------------------------------------------------- the world

UndoWorld::UndoWorld()
{
    CDopeSheetObj* scene = editor.Scene();
    m_vector = dynamic_cast<AS_DrawingLevelObj*>(editor.Vector());
    // The id is asked for just before each element is added, so that the peg's request below comes
    // when the ink element is already in the scene.
    m_ink = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), scene->GetNextLevelId());
    scene->AddLevel(m_ink, false);
    m_peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 12);
    scene->AddLevel(m_peg, false);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // Puts the vector element under the peg. Both must be in the scene by now, as LayerIndex looks
    // them up in its composition order.
    order->ChangeParent(LayerIndex(m_vector), LayerIndex(m_peg));
    Lay(m_vector, {1, 1, 2, 3, 3, 3, 0, 4});
    Lay(m_ink, {1, 2, 2, 0, 3});
    // Comes after the elements and their cells are in place, since Cursor and the timeline binding
    // work through this iterator.
    AS_GlobalCellIteratorObservable.Initialize(scene, order);

    m_pen = std::make_unique<CPenStyle>();
    m_pen->SetMinSize(4);
    m_pen->SetMaxSize(12);
    m_pen->SetSmoothing(2);
    m_pen->SetColorID(kInk);
    // A second colour for the paint bucket.
    CM_Palette* palette =
        editor.Project()->GetMainPaletteList()->CreateNewPalette(UT_String("Tools"), UT_String("Normal"));
    // The colour gets its marker before it joins the palette. Its id is kept in m_paint, so Paint
    // can switch the pen to it and then back to kInk.
    auto* colour = new CM_Color(palette->GetCurrentStyleId(), UT_String("paint"), CM_Color::Solid, 0, false);
    colour->AddColorMarker(palette->GetCurrentStyleId(), CM_GradientData(0.0, CM_Rgba(20, 160, 60, 255)));
    palette->AddColor(colour);
    m_paint = colour->GetColorId();
    // The global holds a plain pointer to a pen this object owns, so the earlier value is kept for
    // the destructor to put back.
    m_previousPen = GR_GlobalPenStyleObservable().m_penInForce;
    GR_GlobalPenStyleObservable().m_penInForce = m_pen.get();

    binding.ConnectToDataSet(editor.Project(), &AS_GlobalCellIteratorObservable, nullptr);

    // Art in every drawing, drawn with the pencil, then the project as saved:
    // no history.
    for (int column = 0; column < 2; ++column)
        for (int frame = 0; frame < Cells(column); ++frame) {
            // Works by cell, not by drawing: one shown in several cells gets a stroke for each of
            // them. The vector element's third drawing gets three, from frames 3, 4 and 5, while
            // empty cells are passed over. The coordinates shift with frame and column so that the
            // strokes differ.
            editor.Goto(Column(column), frame);
            if (editor.CurrentDrawing()) {
                UseTool(Tools::kPencil);
                Drag({Point(100 + 60 * frame, 200 + 90 * column), Point(400, 300 + 50 * frame),
                      Point(700 - 40 * frame, 700 - 60 * column)});
            }
        }
    editor.DrawingTools().SelectTool(Tools::kPencil);
    Undo().ClearAll();

    CDopeSheetObj* s = scene;
    // Counters that hand out ids. Each entry pairs a getter with a setter for the same value,
    // widened to long long so that all fit one list. The lambdas hold plain pointers to the scene
    // and its elements, which must outlive them.
    m_counters.push_back({"last level id", [s] { return static_cast<long long>(s->GetLastLevelId()); },
                          [s](long long v) { s->SetLastLevelId(static_cast<int32_t>(v)); }});
    // The editor's page element is included if it is a drawing element; otherwise the cast gives
    // null and it is skipped. The order here is the order of the values from Counters.
    for (AS_DrawingLevelObj* level : {m_vector, m_ink, dynamic_cast<AS_DrawingLevelObj*>(editor.Page())}) {
        if (!level)
            continue;
        m_counters.push_back(
            {"drawing ids of " + level->GetLevelName().utf8(),
             [level] { return static_cast<long long>(level->GetCommon()->GetNextDrawingId()); },
             [level](long long v) { level->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }});
    }
}

// Detaches the binding from the project and gives the global pen its earlier value. Without the
// second step the global would point to a pen freed with this object.
UndoWorld::~UndoWorld()
{
    binding.ConnectToDataSet(nullptr, nullptr, nullptr);
    GR_GlobalPenStyleObservable().m_penInForce = m_previousPen;
}

// The project's own manager, the same one that Apply hands its sheet commands to.
UT_UndoRedoManager& UndoWorld::Undo() const
{
    return *editor.Project()->GetUndoRedoManager();
}

// A snapshot in the order of m_counters. Stored matches values by position, so pass it back
// unsorted and whole.
std::vector<long long> UndoWorld::Counters() const
{
    std::vector<long long> values;
    for (const UndoIdCounter& c : m_counters)
        values.push_back(c.get());
    return values;
}

// Stores the project, if asked with the id counters at earlier values, so that two states can be
// compared without a difference that comes from ids handed out in between. Without putBack the
// counters stay as they are and ok is not written.
UndoWorld::Bytes UndoWorld::Stored(const std::vector<long long>* putBack, bool* ok)
{
    UndoRoundTrip trip(*editor.Project());
    if (!putBack)
        return trip.Store();
    // Kept so the live counters can be put back after storing.
    const std::vector<long long> now = Counters();
    bool advancedOnly = true;
    // Say a counter was 7 in putBack and is 9 now: it is stored as 7 and counts as advanced. Had
    // it dropped to 6, ok would become false, though the bytes are still returned. putBack needs a
    // value for each counter.
    for (size_t i = 0; i < m_counters.size(); ++i) {
        advancedOnly = advancedOnly && now[i] >= (*putBack)[i];
        m_counters[i].set((*putBack)[i]);
    }
    Bytes bytes = trip.Store();
    // Later operations must go on from the current values; left at the old ones, the counters
    // could hand out ids already in use.
    for (size_t i = 0; i < m_counters.size(); ++i)
        m_counters[i].set(now[i]);
    if (ok)
        *ok = advancedOnly;
    return bytes;
}

// A readable form of the state, for telling what differs when the stored bytes do not match. It
// gives one line for each of the vector, ink and peg elements.
std::string UndoWorld::Summary() const
{
    std::ostringstream out;
    for (AS_DopeSheetLevelObj* element : {Level(0), Level(1), Level(2)}) {
        out << element->GetLevelName().utf8();
        if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(element)) {
            out << " next " << level->GetCommon()->GetNextDrawingId() << " cells:";
            for (size_t f = 0; f < level->GetCells().size(); ++f) {
                AS_DopeSheetDrawingObj* d = level->GetDrawing(static_cast<unsigned>(f));
                // Each cell prints its drawing's name suffix and id, or a dash when empty. The id
                // tells a renamed drawing from another one, and repeats over the cells that share
                // a drawing.
                out << " " << (d ? d->GetNameSuffix().utf8() + "#" + std::to_string(d->GetDrawingId().GetId()) : "-");
            }
        }
        // Tested apart from the drawing branch, so an element that passes both casts prints its
        // cells and its keys on the same line.
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(element)) {
            // Generic because the peg's functions have different types. -1 means there is no
            // function at all, which is kept apart from a function with 0 points.
            auto count = [](auto* f) { return f ? static_cast<int>(f->GetPointCount()) : -1; };
            out << " keys: path " << count(peg->GetPegMotionPath()) << " rotation " << count(peg->GetPegRotationAngle())
                << " scale " << count(peg->GetPegScaleEW()) << " skew " << count(peg->GetPegSkewingAngle())
                << " velocity " << count(peg->GetPegVelocity()) << " pivot " << count(peg->GetPegPivotPoint())
                << " loop " << peg->GetLoopType() << "/" << peg->GetLoopValue() << " duration " << peg->GetPegDuration()
                << " start " << peg->GetStartFrame();
            // The frames of the path's points (* a key locked in time) and
            // the velocity's keys.
            if (C3DFunction* path = peg->GetPegMotionPath()) {
                out << " path at";
                for (const C3DFunctionPoint* point : path->GetPointList())
                    out << " " << point->GetFrame() << (point->GetLockedInTime() ? "*" : "");
            }
            if (CFunctionBase* velocity = peg->GetPegVelocity()) {
                out << " velocity at";
                for (const CFunctionPoint* point : velocity->GetPointList())
                    out << " " << point->GetFrame() << "=" << point->GetValue();
            }
        }
        out << "\n";
    }
    return out.str();
}

// Any column but 0 gives the ink element, so a column that may be the peg has to go through Level
// instead.
AS_DrawingLevelObj* UndoWorld::Column(int column) const
{
    return column == 0 ? m_vector : m_ink;
}

AS_DopeSheetLevelObj* UndoWorld::Level(int column) const
{
    if (column == 2)
        return m_peg;
    return Column(column);
}

// Read afresh at each call, because operations add and remove cells. It can be 0, which callers
// must rule out before taking a remainder by it.
int UndoWorld::Cells(int column) const
{
    return static_cast<int>(Column(column)->GetCells().size());
}

// The position in the composition order, looked up from the level id at each call instead of being
// stored.
int UndoWorld::LayerIndex(AS_DopeSheetLevelObj* level) const
{
    return editor.Scene()->GetSPCompositionOrder()->GetIdxFromLevelId(level->GetLevelId());
}

// Selects cells first to last, both included, in one column and makes first the current one. Apply
// calls this before it copies the global iterator into a command, as the copy is how the command
// learns which cells to work on.
void UndoWorld::Cursor(AS_DopeSheetLevelObj* level, int first, int last)
{
    AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
    const AS_COVisIdx column = editor.Scene()->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup,
                                                                                              level->GetLevelId());
    it.SetSelection(first, column, last, column);
    it.SetCurrentPos(first, column);
    // Sent after both the selection and the position are set, so observers see the two in
    // agreement.
    it.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
}

// Selects count cells of one layer in the timeline, starting at first. A count of 0 selects the
// layer with no cells, as MoveBar needs.
void UndoWorld::TimelineSelect(AS_DopeSheetLevelObj* level, int first, int count)
{
    // Brings the binding up to date with the scene first, since an earlier operation may have
    // changed it and the selection below goes by layer index.
    binding.MarkForUpdate(true);
    binding.Update(true);
    const int layer = LayerIndex(level);
    AS_GlobalCellIteratorObservable.SetCurrentPos(first, AS_COVisIdx(AS_COVisIdx::AllGroup, layer));
    TL_Selection selection;
    selection.AddLayer(layer, count > 0 ? TL_CellsSelection(first, count) : TL_CellsSelection());
    selection.SetCurrentSelectedLayer(layer);
    binding.SetInternalSelection(selection);
    binding.NotifySelectionListeners();
}

// Moves the editor to a cell for a tool to work on. It returns false when the column has no cells,
// or when drawingOnly is set and no cell holds a drawing; otherwise an empty cell is accepted.
bool UndoWorld::ToolsOn(int column, int frame, bool drawingOnly)
{
    const int cells = Cells(column);
    if (cells == 0)
        return false;
    editor.DrawingTools().deselect();
    AS_DrawingLevelObj* level = Column(column);
    // Wraps the frame into the column: frame 11 with eight cells gives 3. The search below also
    // wraps and takes at most one full round, so a column of empty cells ends it too, and the
    // return value then reports the failure.
    int at = frame % cells;
    // The first cell from there on with a drawing in it.
    for (int k = 0; drawingOnly && k < cells && !level->GetDrawing(static_cast<unsigned>(at)); ++k)
        at = (at + 1) % cells;
    editor.Goto(level, at);
    return !drawingOnly || editor.CurrentDrawing() != nullptr;
}

// Hands m_pen to the tool's context at each selection. A change to m_pen therefore reaches the
// tool after another call to this, which is why Paint calls it twice.
void UndoWorld::UseTool(int tool)
{
    DT_DrawingToolManager& tools = editor.DrawingTools();
    tools.SelectTool(static_cast<Tools::ToolEnum>(tool));
    if (CDrawTool* current = tools.GetDrawingTool()) {
        current->GetCurrentToolContext()->SetPenStyle(*m_pen);
        current->SetToolContext();
    }
}

// Maps thousandths to canvas pixels with a margin of 20 on each side. On a canvas 640 wide, a =
// 500 gives 20 + 500 * 600 / 1000 = 320. Multiplying before dividing keeps the precision in whole
// numbers.
QPoint UndoWorld::Point(int a, int b) const
{
    const QSize size = editor.Canvas()->size();
    return QPoint(20 + a * (size.width() - 40) / 1000, 20 + b * (size.height() - 40) / 1000);
}

// Presses at the first point, moves through the others and releases at the last. The list must not
// be empty.
void UndoWorld::Drag(const std::vector<QPoint>& points)
{
    QWidget* canvas = editor.Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        // Short steps, as a hand moves.
        const QPoint from = points[i - 1], to = points[i];
        // Four moves for each leg; the fourth lands exactly on its end, so a leg of 40 pixels goes
        // 10, 20, 30, 40.
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(canvas, from + (to - from) * k / 4);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.back());
}

// Picks the select tool first, as the selection is then read from that tool. False means nothing
// got selected, as with a drawing that has no art.
bool UndoWorld::SelectAll()
{
    UseTool(Tools::kSelect);
    editor.DrawingTools().selectAll();
    auto* tool = dynamic_cast<DT_SelectTool*>(editor.DrawingTools().GetDrawingTool());
    return tool && tool->SelectionExist();
}

// The canvas points where the current drawing's strokes start, for a click that should hit a line.
// No drawing gives an empty list.
std::vector<QPoint> UndoWorld::ArtPoints() const
{
    std::vector<QPoint> points;
    GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
    if (!drawing)
        return points;
    CGraphicOps& ops = *editor.DrawingTools().GetToolContext(1)->GetGrOps();
    // Leaves out a border of 8 pixels, so strokes that start off the canvas or right at its edge
    // are not offered for a click.
    const QRect inside = editor.Canvas()->rect().adjusted(8, 8, -8, -8);
    for (int i = 0; i < drawing->GetLayerCount(); ++i)
        for (GR_VectorStroke* stroke : drawing->GetLayerAt(unsigned(i))->GetStrokes()) {
            GR_Point2d device;
            ops.ModelToDevice(stroke->GetPath().GetFromPoint(), device);
            // Adding 0.5 and truncating rounds positive coordinates. Negative ones truncate
            // towards zero instead, but those fall outside the border anyway.
            const QPoint p(static_cast<int>(device.x + 0.5), static_cast<int>(device.y + 0.5));
            if (inside.contains(p))
                points.push_back(p);
        }
    return points;
}

// Finds the start of the first selected stroke that lies inside the border. It needs the select
// tool to be active, and at is written just when the result is true.
bool UndoWorld::PointOnSelection(QPoint& at)
{
    auto* tool = dynamic_cast<DT_SelectTool*>(editor.DrawingTools().GetDrawingTool());
    GR_VectorDrawingObj* drawing = editor.CurrentDrawing();
    if (!tool || !drawing)
        return false;
    CGraphicOps& ops = *editor.DrawingTools().GetToolContext(1)->GetGrOps();
    const QRect inside = editor.Canvas()->rect().adjusted(8, 8, -8, -8);
    for (int i = 0; i < drawing->GetLayerCount(); ++i)
        for (GR_VectorStroke* stroke : drawing->GetLayerAt(unsigned(i))->GetStrokes()) {
            if (!tool->GetSelection()->IsInSelection(stroke))
                continue;
            GR_Point2d device;
            ops.ModelToDevice(stroke->GetPath().GetFromPoint(), device);
            const QPoint p(static_cast<int>(device.x + 0.5), static_cast<int>(device.y + 0.5));
            if (inside.contains(p)) {
                at = p;
                return true;
            }
        }
    return false;
}

// Plays one operation. Remainders turn its numbers into choices that fit the present scene. An
// early break means there is nothing to act on, and it still leads to the deselect at the end.
void UndoWorld::Apply(const UndoOp& op)
{
    CAnimationSetObj* project = editor.Project();
    CDopeSheetObj* scene = editor.Scene();
    DT_DrawingToolManager& tools = editor.DrawingTools();
    const int* p = op.p;
    // A tool that draws makes the drawing in an empty cell.
    const auto stroke = [&](int tool) {
        // The eraser needs a drawing to work on. For the pencil and brush an odd p[3] asks for one
        // too, while an even p[3] lets them start in an empty cell.
        if (!ToolsOn(op.column, op.frame, tool == Tools::kEraser || p[3] % 2))
            return;
        UseTool(tool);
        // A bent stroke of three points. With p = 100, 200, 900, 600 it runs from (100, 200)
        // through (500, 600) to (900, 400), in thousandths.
        Drag({Point(p[0], p[1]), Point((p[0] + p[2]) / 2, p[3]), Point(p[2], (p[1] + p[3]) / 2)});
    };
    switch (op.kind) {
    case UndoOpKind::Pencil:
        stroke(Tools::kPencil);
        break;
    case UndoOpKind::Brush:
        stroke(Tools::kBrush);
        break;
    case UndoOpKind::Eraser:
        stroke(Tools::kEraser);
        break;
    case UndoOpKind::Line:
    case UndoOpKind::Rectangle:
    case UndoOpKind::Ellipse: {
        if (!ToolsOn(op.column, op.frame, p[0] % 2))
            break;
        UseTool(op.kind == UndoOpKind::Line ? Tools::kLine
                                            : op.kind == UndoOpKind::Rectangle ? Tools::kRectangle : Tools::kEllipse);
        Drag({Point(p[0], p[1]), Point(p[2], p[3])});
        break;
    }
    case UndoOpKind::Paint: {
        if (!ToolsOn(op.column, op.frame, true))
            break;
        // In the second colour, on a line of the art (a recolour) or anywhere
        // (a fill when the point is in a closed area).
        UseTool(Tools::kPaint);
        QPoint at = Point(p[0], p[1]);
        // An odd p[2] aims at the start of a stroke, chosen by p[3]: 437 with five points takes
        // index 2. If no stroke qualifies, the point computed above stays.
        if (p[2] % 2) {
            std::vector<QPoint> ends = ArtPoints();
            if (!ends.empty())
                at = ends[static_cast<size_t>(p[3]) % ends.size()];
        }
        // The tool is selected again after the colour changes, or its context would still have the
        // ink colour at the click. The pen goes back to ink afterwards, so later strokes do not
        // use the paint colour.
        m_pen->SetColorID(m_paint);
        UseTool(Tools::kPaint);
        QTest::mouseClick(editor.Canvas(), Qt::LeftButton, {}, at);
        m_pen->SetColorID(kInk);
        break;
    }
    case UndoOpKind::SelectMove: {
        QPoint at;
        // The order matters: the cell is opened, its art selected, and a point looked up in that
        // selection. The drag has to start on selected art to move it.
        if (!ToolsOn(op.column, op.frame, true) || !SelectAll() || !PointOnSelection(at))
            break;
        // Each offset runs from -50 to 49 pixels, so 730 moves by 23 and 500 by nothing.
        Drag({at, at + QPoint((p[0] - 500) / 10, (p[1] - 500) / 10)});
        break;
    }
    case UndoOpKind::SelectScale: {
        if (!ToolsOn(op.column, op.frame, true) || !SelectAll())
            break;
        // The frame's handle the numbers choose, found where the tool finds it.
        auto* tool = dynamic_cast<DT_SelectTool*>(tools.GetDrawingTool());
        // The tool cannot be null here, since SelectAll returns true just for a DT_SelectTool.
        CGraphicOps& ops = *tools.GetToolContext(1)->GetGrOps();
        const GR_Box2d box = tool->GetSelection()->GetBoundingBox();
        const GR_Point2d pivot = box.GetCenter();
        // 1 to 9: a p[0] of 17 gives 1 + 8 = 9.
        const unsigned wanted = 1 + static_cast<unsigned>(p[0]) % 9;
        const QSize size = editor.Canvas()->size();
        bool found = false;
        QPoint handle;
        // Asks the manipulator about each pixel, row by row, and stops at the first that answers
        // with the wanted value. If none does, no drag is made.
        for (int y = 4; y < size.height() - 4 && !found; ++y)
            for (int x = 4; x < size.width() - 4 && !found; ++x) {
                float angle = 0.0f;
                if (DT_SelectableObjectManipulator::AnalyzePoint(UT_Point(x, y), ops, box, pivot, false, angle) ==
                    wanted) {
                    handle = QPoint(x, y);
                    found = true;
                }
            }
        if (found)
            Drag({handle, handle + QPoint((p[1] - 500) / 20, (p[2] - 500) / 20)});
        break;
    }
    case UndoOpKind::SelectFlip:
        if (ToolsOn(op.column, op.frame, true) && SelectAll()) {
            if (p[0] % 2)
                tools.OnFlipHorizontal();
            else
                tools.OnFlipVertical();
        }
        break;
    case UndoOpKind::SelectRotate:
        if (ToolsOn(op.column, op.frame, true) && SelectAll()) {
            if (p[0] % 3 == 0)
                tools.OnRotate90Clockwise();
            else if (p[0] % 3 == 1)
                tools.OnRotate90CounterClockwise();
            else
                tools.OnRotate180();
        }
        break;
    case UndoOpKind::SelectDelete: {
        if (!ToolsOn(op.column, op.frame, true))
            break;
        // An odd p[0] deletes all the art, an even one a single stroke. In the second case
        // everything is selected first just so that PointOnSelection has strokes to search; the
        // selection is then dropped and the point clicked.
        if (p[0] % 2) {
            if (!SelectAll())
                break;
        } else {
            // One stroke picked with a click.
            UseTool(Tools::kSelect);
            if (!SelectAll())
                break;
            QPoint at;
            if (!PointOnSelection(at))
                break;
            tools.deselect();
            QTest::mouseClick(editor.Canvas(), Qt::LeftButton, {}, at);
        }
        tools.OnClear();
        break;
    }
    case UndoOpKind::InsertBlankCell:
    case UndoOpKind::NumberedCell: {
        // As the sheet's menu does it, at the cursor.
        AS_DrawingLevelObj* level = Column(op.column);
        // The extra 1 allows the place after the last cell, and keeps the divisor above zero when
        // the column is empty.
        const int frame = op.frame % (Cells(op.column) + 1);
        Cursor(level, frame, frame);
        const unsigned count = 1 + static_cast<unsigned>(p[0]) % 3;
        const bool numbered = op.kind == UndoOpKind::NumberedCell;
        DC_CreateCellsCommand command(project, true, count, numbered, AS_CellIterator(AS_GlobalCellIteratorObservable),
                                      DD_DropMode(DD_DropMode::kInsert), scene->GetDopeSheetId());
        Undo().ExecuteCommand(&command, UT_String(numbered ? "Create Numbered Cell" : "Insert Blank Cell"));
        break;
    }
    case UndoOpKind::DeleteCells: {
        const int cells = Cells(op.column);
        if (cells == 0)
            break;
        const int first = op.frame % cells;
        // Takes one to three cells, cut off at the last. With eight cells, first = 6 and p[0] =
        // 302, the sum is 8, so cells 6 and 7 go.
        const int last = std::min(cells - 1, first + p[0] % 3);
        // The sheet's Delete: the cells go, the ones below move up.
        Cursor(Column(op.column), first, last);
        DD_DropMode mode;
        mode.SetReadMode(DD_DropMode::kRemove);
        mode.SetCreateKeyframe(true);
        DC_RemoveCellsCommand command(project, true, AS_CellIterator(AS_GlobalCellIteratorObservable), mode,
                                      scene->GetDopeSheetId(), -1);
        Undo().ExecuteCommand(&command, UT_String("Delete Cell"));
        break;
    }
    case UndoOpKind::RenameDrawing: {
        AS_DrawingLevelObj* level = Column(op.column);
        const int cells = Cells(op.column);
        if (cells == 0)
            break;
        Cursor(level, op.frame % cells, op.frame % cells);
        const AS_CellIterator at(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* drawing = at.GetDrawing();
        // Fifty possible names, r0 to r49, so two operations can well ask for the same one.
        const UT_String name(("r" + std::to_string(p[0] % 50)).c_str());
        // As the rename dialog's answer is taken: a name in use is refused.
        if (!drawing || level->GetDrawing(name))
            break;
        DC_RenameDrawingCommand command(project, true, scene->GetDopeSheetId(), level->GetLevelId(),
                                        drawing->GetDrawingId(), name, at, scene->GetDopeSheetId());
        Undo().ExecuteCommand(&command, UT_String("Rename Drawing"));
        break;
    }
    case UndoOpKind::AddKey:
        // The frame is not wrapped, as the element may be the peg, and a key may be asked for past
        // the last cell.
        TimelineSelect(Level(op.column), op.frame, 1 + p[0] % 3);
        binding.AddKeyframe();
        break;
    case UndoOpKind::RemoveKey:
        TimelineSelect(Level(op.column), op.frame, 1 + p[0] % 3);
        binding.RemoveKeyframe();
        break;
    case UndoOpKind::AddExposure:
    case UndoOpKind::RemoveExposure:
    case UndoOpKind::SetExposure: {
        const int cells = Cells(op.column);
        if (cells == 0)
            break;
        const int first = op.frame % cells;
        // Sets both the sheet's cursor and the timeline's selection to the same cell before the
        // binding acts.
        Cursor(Column(op.column), first, first);
        TimelineSelect(Column(op.column), first, 1);
        if (op.kind == UndoOpKind::AddExposure)
            binding.AddExposure();
        else if (op.kind == UndoOpKind::RemoveExposure)
            binding.RemoveExposure();
        else
            binding.SetExposureTo(1 + p[0] % 4);
        break;
    }
    case UndoOpKind::MoveBar: {
        AS_DopeSheetLevelObj* level = Level(op.column);
        TimelineSelect(level, 0, 0);
        // Shifts by -3 to 3 frames. A p[0] of 3 drops the bar where it started, and a low frame
        // can give a target before frame 0.
        binding.DropSelectionBars(op.frame, op.frame + (p[0] % 7) - 3, kNoKeys);
        break;
    }
    case UndoOpKind::InsertFrames: {
        // As with new cells, one past the end is allowed and an empty column gives frame 0.
        const int frame = op.frame % (Cells(op.column) + 1);
        Cursor(Column(op.column), frame, frame);
        AS_CellIterator cells(AS_GlobalCellIteratorObservable);
        binding.AddFrame(cells, 1 + p[0] % 3, p[1] % 2);
        break;
    }
    case UndoOpKind::ClearDrawing: {
        // The sheet's Clear Drawing on the cell: the drawing keeps its name
        // and cells, its art goes.
        const int cells = Cells(op.column);
        if (cells == 0)
            break;
        // An empty cell is not skipped here or in RemoveDrawing: the command is run on it too.
        Cursor(Column(op.column), op.frame % cells, op.frame % cells);
        DC_ClearDrawingCommand command(project, true, AS_CellIterator(AS_GlobalCellIteratorObservable),
                                       scene->GetDopeSheetId());
        Undo().ExecuteCommand(&command, UT_String("Clear Drawing"));
        break;
    }
    case UndoOpKind::RemoveDrawing: {
        // The sheet's Delete Drawing on the cell: the drawing goes with every
        // cell that showed it.
        const int cells = Cells(op.column);
        if (cells == 0)
            break;
        Cursor(Column(op.column), op.frame % cells, op.frame % cells);
        DC_RemoveDrawingCommand command(project, true, AS_CellIterator(AS_GlobalCellIteratorObservable),
                                        scene->GetDopeSheetId());
        Undo().ExecuteCommand(&command, UT_String("Delete Drawing"));
        break;
    }
    }
    // Reached from every case, because the return in the stroke lambda leaves just the lambda. No
    // selection carries over into the next operation.
    tools.deselect();
}
