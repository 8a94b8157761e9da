/*
 * Turns a plug-in's calls into vector drawings and then places them in the cells of a project. One
 * drawing at a time is open; the current colours, line style and path gather in m_strokeData, and
 * an insertion sends them through m_access into a layer of that drawing. Ending a drawing or a
 * layer moves it to the newest list in m_results, which TakeResults hands to the caller and
 * InsertDrawings spreads over frames and elements. Plug-ins hold layers, strokes and shaders as
 * bare addresses, so layer and stroke handles are matched against the open drawing before they are
 * used.
 */
#include "import/plugins/IM_DrawingFactoryImpl.h"

#include "import/plugins/IM_FrameworkImpl.h"

#include "core/base/UT_Progress.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_LevelIds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <QCoreApplication>

namespace {

// Handles are the objects' own addresses under another type: no wrapper is made and no reference
// is taken, so a handle says nothing about whether its object still exists.
SDK_LayerID* fromLayer(GR_Layer* l) { return reinterpret_cast<SDK_LayerID*>(l); }
GR_VectorStroke* toStroke(SDK_StrokeID* s) { return reinterpret_cast<GR_VectorStroke*>(s); }
SDK_StrokeID* fromStroke(GR_VectorStroke* s) { return reinterpret_cast<SDK_StrokeID*>(s); }
GR_Color* toShader(SDK_ShaderID* s) { return reinterpret_cast<GR_Color*>(s); }
const CM_BaseColorObj* toColor(const void* c) { return static_cast<const CM_BaseColorObj*>(c); }

// Handles come back from plug-ins, and a batch's clean-up may have removed
// the layer or stroke behind one: they are looked up by address among the
// open drawing's layers, strokes and pending strokes, never read before.
GR_Layer* liveLayer(GR_VectorDrawingObj* drawing, SDK_LayerID* handle)
{
    if (!drawing || !handle)
        return nullptr;
    for (int i = 0; i < drawing->GetLayerCount(); ++i)
        if (drawing->GetLayerAt(static_cast<unsigned>(i)) == reinterpret_cast<GR_Layer*>(handle))
            return drawing->GetLayerAt(static_cast<unsigned>(i));
    return nullptr;
}

// Takes the stroke as a plain address because it may already be gone; only the pointers in the
// layer's own list are returned.
GR_VectorStroke* held(GR_Layer* layer, const void* stroke)
{
    if (!layer || !stroke)
        return nullptr;
    for (GR_VectorStroke* s : layer->GetStrokes())
        if (s == stroke)
            return s;
    return nullptr;
}

GR_VectorStroke* liveStroke(GR_VectorDrawingObj* drawing, const GR_DrawingAccess& access, SDK_StrokeID* handle)
{
    if (!drawing || !handle)
        return nullptr;
    // Strokes of an open batch can still be waiting here, so the pending operations are searched
    // as well as the layers.
    for (const auto& op : access.GetPendingOperations())
        if (op.first == reinterpret_cast<GR_VectorStroke*>(handle))
            return op.first;
    for (int i = 0; i < drawing->GetLayerCount(); ++i)
        if (GR_VectorStroke* s = held(drawing->GetLayerAt(static_cast<unsigned>(i)), handle))
            return s;
    return nullptr;
}

GR_Matrix2x3 toMatrix(const SDK_Matrix2x3& m) { return GR_Matrix2x3(m.a, m.b, m.c, m.d, m.e, m.f); }

// Only the id is taken from the palette colour, joined with the placement matrix. A null colour
// gives an empty pointer, which leaves that side of the stroke without a colour.
UT_SharedPtr<GR_Color> colourFor(const CM_BaseColorObj* colour, const GR_Matrix2x3& matrix)
{
    if (!colour)
        return UT_SharedPtr<GR_Color>();
    return GR_Color::CreateWith(colour->GetColorId(), matrix);
}

UT_String nameOf(const unsigned short* name) { return name ? UT_String(name) : UT_String(); }

// Commands need a scene id even when the iterator has no sheet; a default id stands in then.
AS_DopeSheetId sceneOf(const AS_CellIterator& at)
{
    return at.GetDopeSheet() ? at.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId();
}

} // namespace

// m_access is built from the pointer m_ops owns. Members are initialised in the order the class
// declares them, so m_ops has to be declared before m_access.
IM_DrawingFactoryImpl::IM_DrawingFactoryImpl(bool multiLayer, UT_Progress* progress)
    : m_ops(std::make_unique<CGraphicOps>()), m_access(m_ops.get()), m_progress(progress), m_multiLayer(multiLayer)
{
}

IM_DrawingFactoryImpl::~IM_DrawingFactoryImpl()
{
    // The factory owns the open drawing and every result that was not taken. The access object is
    // detached first so that it does not keep a pointer to a deleted drawing.
    if (m_drawing) {
        m_access.SetCurrentDrawing(nullptr);
        delete m_drawing;
    }
    for (auto& list : m_results)
        for (Entry& e : list)
            delete e.second;
}

// Ownership of the drawings passes to the caller. The swap leaves m_results empty, so the
// destructor does not delete them a second time, and a later drawing needs a new BeginDrawing to
// have a list to go into.
IM_DrawingFactoryImpl::Results IM_DrawingFactoryImpl::TakeResults()
{
    Results out;
    out.swap(m_results);
    return out;
}

// Runs for each drawing that is opened, so the drawing works with the palette list and current
// scene of that moment. Without a project or scene, a default scene id is used.
void IM_DrawingFactoryImpl::attachPalettes()
{
    IM_FrameworkImpl* framework = IM_FrameworkImpl::GetInstance();
    CAnimationSetObj* project = framework->GetCurrentProject();
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    m_ops->AttachPalettes(framework->GetPaletteList(), scene ? scene->GetDopeSheetId() : AS_DopeSheetId());
    m_access.SetGrOps(m_ops.get());
}

void IM_DrawingFactoryImpl::openDrawing()
{
    attachPalettes();
    m_drawing = new GR_VectorDrawingObj();
    m_access.SetCurrentDrawing(m_drawing);
}

// Ends a batch the plug-in left open, or operations still pending, so that their strokes reach the
// drawing before it is counted and stored.
void IM_DrawingFactoryImpl::settle()
{
    if (m_drawing && (m_access.IsInBatch() || !m_access.GetPendingOperations().empty()))
        m_access.EndOperations(true);
}

void IM_DrawingFactoryImpl::BeginDrawing()
{
    // A drawing left open is ended unnamed: what it holds is kept.
    if (m_drawing)
        endCurrent(nullptr, true);
    // One list per BeginDrawing: whatever is ended from here to the next call lands in it.
    // InsertDrawings later gives each list its own frame, even an empty one.
    m_results.emplace_back();
    ++m_begun;
    m_clipLayers.clear();
    openDrawing();
}

// Needs an open drawing; the callers check for it. The name may be null, and whole tells a
// complete drawing from a single layer of one.
void IM_DrawingFactoryImpl::endCurrent(const unsigned short* name, bool whole)
{
    // The order matters: pending strokes are settled while the access object still points to the
    // drawing, and only then is it detached. The layer count is read after that, so a drawing left
    // without layers by the clean-up is deleted instead of stored.
    settle();
    m_access.SetCurrentDrawing(nullptr);
    if (m_drawing->GetLayerCount() > 0 && !m_results.empty())
        m_results.back().emplace_back(SLayerInfo(nameOf(name), whole), m_drawing);
    else
        delete m_drawing;
    m_drawing = nullptr;
    m_clipLayers.clear();
}

void IM_DrawingFactoryImpl::EndDrawing(const unsigned short* name)
{
    if (!m_drawing)
        return;
    endCurrent(name, true);
}

// In multi-layer mode each layer becomes a drawing of its own. The usual run is BeginDrawing, then
// BeginLayer and EndLayer for each layer, then EndDrawing, which finds nothing open and returns.
// Otherwise the layer calls do nothing and all strokes share the one drawing.
void IM_DrawingFactoryImpl::BeginLayer()
{
    if (!m_multiLayer)
        return;
    // The drawing opened by BeginDrawing gives way to a fresh one here, and what it held is
    // dropped, not stored.
    if (m_drawing) {
        m_access.SetCurrentDrawing(nullptr);
        delete m_drawing;
        m_drawing = nullptr;
    }
    m_clipLayers.clear();
    openDrawing();
}

void IM_DrawingFactoryImpl::EndLayer(const unsigned short* name)
{
    if (!m_multiLayer || !m_drawing)
        return;
    endCurrent(name, false);
}

// Sets the colour that later insertions use; strokes already inserted keep theirs. Side 1 goes to
// slot 1 and side 0 to slot 0.
void IM_DrawingFactoryImpl::SetCurrentColor(StrokeSide s, const SDK_ColorID* color)
{
    m_strokeData.SetColor(colourFor(toColor(color), GR_Matrix2x3()), s == 1 ? 1 : 0);
}

void IM_DrawingFactoryImpl::SetCurrentColor(StrokeSide s, const SDK_GradientID* gradient, const SDK_Matrix2x3& matrix)
{
    m_strokeData.SetColor(colourFor(toColor(gradient), toMatrix(matrix)), s == 1 ? 1 : 0);
}

void IM_DrawingFactoryImpl::SetCurrentColor(StrokeSide s, const SDK_TextureID* texture, const SDK_Matrix2x3& matrix)
{
    m_strokeData.SetColor(colourFor(toColor(texture), toMatrix(matrix)), s == 1 ? 1 : 0);
}

void IM_DrawingFactoryImpl::setCurrentShader(StrokeSide s, SDK_ShaderID* shader)
{
    m_strokeData.SetColor(UT_SharedPtr<GR_Color>(toShader(shader)), s == 0 ? 0 : 1);
}

// The handle is borrowed from the current stroke data: no reference is handed over, so setting
// another colour on that side may end it.
SDK_ShaderID* IM_DrawingFactoryImpl::getCurrentColor(StrokeSide s)
{
    return reinterpret_cast<SDK_ShaderID*>(m_strokeData.GetColor(s == 0 ? 0 : 1).get());
}

void IM_DrawingFactoryImpl::SetCurrentStrokeStyle(StrokeStyle style)
{
    const int v = static_cast<int>(style);
    // A style outside 0 to 4 is ignored and the current one stays.
    if (v < 0 || v > 4)
        return;
    // Type, colour and thickness live in one line style, so each setter reads it, changes its own
    // part and writes it back; building a new one would lose the other two.
    GR_LineStyle line = m_strokeData.GetLineStyle();
    line.SetLineType(static_cast<GR_LineStyle::LineType>(v));
    m_strokeData.SetLineStyle(line);
}

void IM_DrawingFactoryImpl::SetCurrentStrokeColor(const SDK_ColorID* color)
{
    GR_LineStyle line = m_strokeData.GetLineStyle();
    // No colour is written as id -1, so the line does not keep the colour of an earlier call.
    line.SetColorID(color ? toColor(color)->GetColorId() : CM_ColorId_t(-1));
    m_strokeData.SetLineStyle(line);
}

void IM_DrawingFactoryImpl::SetCurrentStrokeWidth(float width)
{
    GR_LineStyle line = m_strokeData.GetLineStyle();
    line.SetThickness(width);
    m_strokeData.SetLineStyle(line);
}

// Empties the path only; colours and line style stay for the next stroke. Insertion does not call
// this, so a plug-in that builds strokes point by point has to do so between them.
void IM_DrawingFactoryImpl::clearStrokeData()
{
    m_strokeData.GetPath().Clear();
}

void IM_DrawingFactoryImpl::AppendPoint(const SDK_Point& point, bool knot)
{
    m_strokeData.GetPath().Append(GR_Point2d(point.x, point.y), knot);
}

// True only when this call closed the path. Fewer than two points, or ends that already meet, give
// false. The ends are compared exactly: a last point of 10.001 against a first of 10 still counts
// as open.
bool IM_DrawingFactoryImpl::closePath()
{
    GR_BezierPath2d& path = m_strokeData.GetPath();
    const size_t n = path.GetNumPoints();
    if (n < 2)
        return false;
    const GR_Point2d& first = path.GetPoint(0);
    const GR_Point2d& last = path.GetPoint(n - 1);
    if (first.x == last.x && first.y == last.y)
        return false;
    path.ClosePath();
    return true;
}

GR_VectorStroke* IM_DrawingFactoryImpl::insert(GR_Layer* layer)
{
    if (!m_drawing || !layer)
        return nullptr;
    // Inside a batch the stroke is left to that batch, and the plug-in's endOperations completes
    // it.
    if (m_access.IsInBatch())
        return m_access.Insert(m_strokeData, layer);
    // Outside a batch the stroke would wait for one that may never come.
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_VectorStroke* stroke = m_access.Insert(m_strokeData, layer);
    m_access.EndOperations(true);
    // Ending the batch may have removed the new stroke or even its layer, so both are looked up
    // again by address. The result is null when either is gone.
    return held(liveLayer(m_drawing, fromLayer(layer)), stroke);
}

SDK_StrokeID* IM_DrawingFactoryImpl::InsertStroke(SDK_LayerID* layer)
{
    return fromStroke(insert(liveLayer(m_drawing, layer)));
}

// Builds a path from points, where knots holds the indices of the on-curve points and those
// between are control points. With knots 0, 3, 6 the loop appends 0, 1, 2 and then 3, 4, 5,
// marking 0 and 3 as knots, and the end point 6 is added after it. The indices must rise and lie
// within points, whose length the call does not carry. Colours and line style come from the
// current stroke data.
SDK_StrokeID* IM_DrawingFactoryImpl::AddStroke(SDK_LayerID* layer, int count, const int* knots, SDK_Point* points)
{
    if (clipAll() || count < 2 || !knots || !points)
        return nullptr;
    GR_BezierPath2d& path = m_strokeData.GetPath();
    path.Clear();
    for (int i = 0; i + 1 < count; ++i)
        for (int j = knots[i]; j <= knots[i + 1] - 1; ++j)
            path.Append(GR_Point2d(points[j].x, points[j].y), j == knots[i]);
    const SDK_Point& end = points[knots[count - 1]];
    path.Append(GR_Point2d(end.x, end.y), true);
    return fromStroke(insert(liveLayer(m_drawing, layer)));
}

// Loads an existing stroke into the current data, so the next insertion starts from it. An unknown
// handle leaves the current data as it was.
void IM_DrawingFactoryImpl::getStrokeData(SDK_StrokeID* stroke)
{
    if (GR_VectorStroke* s = liveStroke(m_drawing, m_access, stroke))
        s->GetStrokeData(m_strokeData);
}

// Both handles must be live. Outside a batch the copy gets one of its own and is looked up again
// afterwards, as in insert.
SDK_StrokeID* IM_DrawingFactoryImpl::copyStroke(SDK_LayerID* layer, SDK_StrokeID* stroke)
{
    GR_Layer* to = liveLayer(m_drawing, layer);
    GR_VectorStroke* from = liveStroke(m_drawing, m_access, stroke);
    if (!to || !from)
        return nullptr;
    if (m_access.IsInBatch())
        return fromStroke(m_access.Copy(from, to));
    m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_VectorStroke* copy = m_access.Copy(from, to);
    m_access.EndOperations(true);
    return fromStroke(held(liveLayer(m_drawing, layer), copy));
}

// Gives the stroke a wholly new line style with colour id 0 and thickness 1; neither its former
// style nor the current one is carried over.
void IM_DrawingFactoryImpl::changeLineStyle(SDK_StrokeID* stroke, StrokeStyle style)
{
    m_access.SetLineStyle(liveStroke(m_drawing, m_access, stroke),
                          GR_LineStyle(static_cast<GR_LineStyle::LineType>(static_cast<int>(style)), CM_ColorId_t(0),
                                       1.0f, true));
}

void IM_DrawingFactoryImpl::setShader(SDK_StrokeID* stroke, StrokeSide s, SDK_ShaderID* shader)
{
    UT_SharedPtr<GR_Color> colour(toShader(shader));
    m_access.SetColor(liveStroke(m_drawing, m_access, stroke), colour, s == 0 ? GR_VectorStroke::Left : GR_VectorStroke::Right);
}

// Returns 0 for a handle that is not a layer of the open drawing.
int IM_DrawingFactoryImpl::getLayerType(SDK_LayerID* layer)
{
    GR_Layer* l = liveLayer(m_drawing, layer);
    return l ? static_cast<int>(l->GetType()) : 0;
}

// While this batch is open, insert and copyStroke add to it instead of ending one for each stroke.
// A batch still open when the drawing ends is closed by settle.
void IM_DrawingFactoryImpl::beginOperations()
{
    if (m_drawing)
        m_access.BeginOperations(GR_DrawingAccess::TopologicalFill);
}

void IM_DrawingFactoryImpl::endOperations()
{
    if (m_drawing)
        m_access.EndOperations(true);
}

SDK_LayerID* IM_DrawingFactoryImpl::createLayerAbove(int type)
{
    if (!m_drawing)
        return nullptr;
    return fromLayer(m_access.CreateLayerAbove(static_cast<GR_Layer::LayerType>(type), nullptr));
}

SDK_LayerID* IM_DrawingFactoryImpl::getDrawingLayer(int index)
{
    if (!m_drawing || index < 0 || index >= m_drawing->GetLayerCount())
        return nullptr;
    return fromLayer(m_drawing->GetLayerAt(static_cast<unsigned>(index)));
}

int IM_DrawingFactoryImpl::getNumLayer()
{
    return m_drawing ? m_drawing->GetLayerCount() : 0;
}

SDK_StrokeID* IM_DrawingFactoryImpl::getFirstStroke(SDK_LayerID* layer)
{
    GR_Layer* l = liveLayer(m_drawing, layer);
    if (!l || l->GetStrokes().empty())
        return nullptr;
    return fromStroke(l->GetStrokes().front());
}

// Finds the stroke by address from the front of the list and returns its successor; null means it
// was the last one or is not in this layer.
SDK_StrokeID* IM_DrawingFactoryImpl::getNextStroke(SDK_LayerID* layer, SDK_StrokeID* stroke)
{
    GR_Layer* l = liveLayer(m_drawing, layer);
    if (!l || !stroke)
        return nullptr;
    auto& strokes = l->GetStrokes();
    for (auto it = strokes.begin(); it != strokes.end(); ++it) {
        if (*it == toStroke(stroke)) {
            ++it;
            return it == strokes.end() ? nullptr : fromStroke(*it);
        }
    }
    return nullptr;
}

// The plug-in gets a bare pointer, so m_shaders keeps a reference that holds the shader alive
// after the local one is gone. An empty pointer is kept too and gives a null handle.
SDK_ShaderID* IM_DrawingFactoryImpl::keep(UT_SharedPtr<GR_Color> shader)
{
    m_shaders.push_back(shader);
    return reinterpret_cast<SDK_ShaderID*>(shader.get());
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(const CM_BaseColorObj* color, const GR_Matrix2x3& matrix)
{
    return keep(colourFor(color, matrix));
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(const SDK_ColorID* color)
{
    return createShaderWith(toColor(color), GR_Matrix2x3());
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(const SDK_GradientID* gradient, const SDK_Matrix2x3& matrix)
{
    return createShaderWith(toColor(gradient), toMatrix(matrix));
}

SDK_ShaderID* IM_DrawingFactoryImpl::createShaderWith(const SDK_TextureID* texture, const SDK_Matrix2x3& matrix)
{
    return createShaderWith(toColor(texture), toMatrix(matrix));
}

SDK_ShaderID* IM_DrawingFactoryImpl::fixedShader(long long id)
{
    return keep(GR_Color::CreateWith(CM_ColorId_t(static_cast<int>(id))));
}

SDK_ShaderID* IM_DrawingFactoryImpl::createEraser() { return fixedShader(1); }
SDK_ShaderID* IM_DrawingFactoryImpl::createClipShader() { return fixedShader(2); }

SDK_Framework* IM_DrawingFactoryImpl::GetFramework() { return IM_FrameworkImpl::GetInstance(); }

bool IM_DrawingFactoryImpl::CancelImport()
{
    // The pump comes before the flag is read, so a cancel that is still waiting can count. Without
    // a progress object the logger's shared flag answers.
    if (m_progress) {
        m_progress->PeekAndPump();
        return m_progress->Cancelled();
    }
    return UT_ProgressLogger::Canceled();
}

SDK_box IM_DrawingFactoryImpl::getModelBox()
{
    // The first value marks the box as empty; the four coordinates are only extents when it is
    // false.
    if (!m_drawing)
        return SDK_box(true, 0, 0, 0, 0);
    const GR_Box2d box = m_drawing->GetBox();
    return SDK_box(box.IsEmpty(), box.GetMin().x, box.GetMin().y, box.GetMax().x, box.GetMax().y);
}

// ---- placing ----

void IM_DrawingFactoryImpl::InsertDrawingIntoCell(CAnimationSetObj* project, AS_CellIterator& at,
                                                  GR_VectorDrawingObj* drawing)
{
    // Past this check the drawing belongs to this method: it ends up in the cell or is deleted. On
    // this early return it stays with the caller.
    if (!project || !drawing)
        return;
    at.SetSelectionToCurrentPos();
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    const UT_String label = UT_String("Import Drawing");
    DC_CreateCellsCommand create(project, true, 1, true, at, mode, sceneOf(at));
    if (!undo->ExecuteCommand(&create, label)) {
        delete drawing;
        return;
    }
    AS_DopeSheetDrawingObj* cell = at.GetDrawing();
    if (!cell) {
        delete drawing;
        return;
    }
    // The new cell's own content has to go before the imported drawing takes its place.
    cell->DeleteDrawing();
    cell->SetDrawingObj(drawing);
    // The create command knows nothing of the drawing set by hand, so that step gets its own undo
    // entry, under the same label.
    undo->AddUndo(new DC_RemoveDrawingCommand(project, true, at, sceneOf(at)), label);
}

bool IM_DrawingFactoryImpl::AddVectorLevel(CAnimationSetObj* project, AS_CellIterator& at, const UT_String& name,
                                           bool first)
{
    // The position is read from a copy taken before the command runs, because the command may move
    // the shared cursor.
    const AS_CellIterator copy(at);
    AS_COVisIdx column = copy.GetCurrentPos().m_visIdx;
    // With an empty selection the new element is placed from the start of the same group.
    if (AS_GlobalCellIteratorObservable.IsEmptySelection())
        column = AS_COVisIdx(column.GetGroup(), 0);
    DC_CreateLevelCommand create(project, true, 1, name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing),
                                 false, column, 1, sceneOf(at), first);
    project->GetUndoRedoManager()->ExecuteCommand(&create, UT_LoadString(UT_String("Illustrator Import"), nullptr));
    // The command puts the shared cursor on the new element when the cursor
    // shows this scene; otherwise the element sits before or after the column.
    AS_COVisIdx made(column.GetGroup(), first ? column.GetIndex() : column.GetIndex() + 1);
    if (AS_GlobalCellIteratorObservable.GetCompositionOrder() == copy.GetCompositionOrder() &&
        !AS_GlobalCellIteratorObservable.IsEmptySelection())
        made = AS_GlobalCellIteratorObservable.GetCurrentPos().m_visIdx;
    at.SetCurrentPos(copy.GetCurrentFrame(), made);
    at.SetSelectionToCurrentPos();
    return true;
}

// Places whole drawings in the current element first, on successive frames, and then gives the
// single layers elements of their own. The drawings in results are used up by this.
void IM_DrawingFactoryImpl::InsertDrawings(CAnimationSetObj* project, AS_CellIterator& at, const Results& results)
{
    if (!project)
        return;
    const size_t n = results.size();
    const UT_String base = at.GetCurrentLevelName();
    CDopeSheetObj* scene = at.GetDopeSheet();

    std::vector<GR_VectorDrawingObj*> whole(n, nullptr);
    bool anyWhole = false;
    // Picks the first whole drawing of each list; a list without one keeps null, and its frame is
    // passed over below.
    for (size_t i = 0; i < n; ++i)
        for (const Entry& e : results[i])
            if (e.first.wholeDrawing) {
                whole[i] = e.second;
                anyWhole = anyWhole || e.second != nullptr;
                break;
            }

    AS_CellIterator copy(at);
    if (anyWhole) {
        for (size_t i = 0; i < n; ++i) {
            if (whole[i])
                InsertDrawingIntoCell(project, copy, whole[i]);
            copy.SetCurrentPos(copy.GetCurrentFrame() + 1, copy.GetCurrentPos().m_visIdx);
        }
    }
    // A whole drawing past the first of its list is not placed: it goes.
    for (size_t i = 0; i < n; ++i)
        for (const Entry& e : results[i])
            if (e.first.wholeDrawing && e.second != whole[i])
                delete e.second;

    // Back to the starting frame and column for the layers. When whole drawings took the current
    // element, each layer needs a new one; otherwise the first layer placed takes over the current
    // element by renaming it.
    copy = at;
    bool created = anyWhole;
    for (size_t i = 0; i < n; ++i) {
        const std::list<Entry>& list = results[i];
        int k = 0;
        // Runs from the last layer to the first, so the last one ended is placed first. k also
        // counts the entries that are skipped, so the numbers follow the position in the list.
        for (auto it = list.rbegin(); it != list.rend(); ++it, ++k) {
            if (it->first.wholeDrawing || !it->second)
                continue;
            UT_String name = base;
            // The bracket is left open here and closed below. For a base of "A", page 2 of several
            // gives "A (p.2)" with one layer and "A (p.2-1)", "A (p.2-2)" with two; a single page
            // with two layers gives "A (1)" and "A (2)".
            if (n > 1)
                name = UT_FormatMessage("%S (p.%d", name.c_str(), static_cast<int>(i + 1));
            if (list.size() > 1)
                name = UT_FormatMessage(n < 2 ? "%S (%d)" : "%S-%d)", name.c_str(), k + 1);
            else if (n > 1)
                name += ")";
            // Comes after the numbering, so the complete name is what is made unique within the
            // scene.
            if (scene)
                name = scene->UniqLevelName(name);
            if (!created) {
                DC_RenameLevelCommand rename(project, false, copy.GetCurrentLevelId(), name, sceneOf(copy));
                project->GetUndoRedoManager()->ExecuteCommand(&rename, UT_String("Rename"));
            } else {
                // Only the very first layer may go before the column, and only when whole drawings
                // hold the current element; the others follow the element made last.
                AddVectorLevel(project, copy, name, i == 0 && k == 0);
            }
            InsertDrawingIntoCell(project, copy, it->second);
            created = true;
        }
        // The frame moves on but the column stays at the last element made, so the next page's
        // layers go after it.
        copy.SetCurrentPos(copy.GetCurrentFrame() + 1, copy.GetCurrentPos().m_visIdx);
    }
    // Leaves the caller's iterator in its own column, one frame past the last list: a start at
    // frame 5 with three lists ends at frame 8.
    at.SetCurrentPos(copy.GetCurrentFrame(), at.GetCurrentPos().m_visIdx);
    at.SetSelectionToCurrentPos();
}
