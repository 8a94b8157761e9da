/*
 * Runs the selection gestures of a vector drawing or page: a press picks an object, grips a handle
 * or starts a rubber band, moves feed whichever was started, and the release turns it into a new
 * selection or an edit. The press sets the manipulator's mode, and move and release choose their
 * path by it. When selection or strokes change, the cached strokes are dropped and the lattice is
 * laid again; a backup of the selection lets activation bring it back. Edits run inside an undo
 * step, and warping and smoothing then select the layers they made.
 */
#include "edittools/select/DT_SelectTool.h"
#include "core/base/UT_Logging.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/commands/UT_UndoStep.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/geometry/VS_Matrix.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "drawtools/text/DT_TextAccess.h"
#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "edittools/operations/DT_SelectionUtil.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "edittools/perspective/DT_LatticeTool.h"
#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "edittools/selection/DT_Selection.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/CPenStyle.h"
#include "views/fonts/FUI_FontProperties.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/util/DT_Util.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <list>
#include <set>

namespace {

using M = DT_SelectableObjectManipulator;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_SelectTool", text)); }

using MarkScope = UT_UndoStep;

// Stroke data with the path and the model's colours and line style.
GR_StrokeData* StrokeFrom(const GR_BezierPath2d& path, const GR_StrokeData& model)
{
    // Both side colours, 0 and 1, and the line style come from the model; only the path is new.
    // The result is a bare pointer that the caller has to hand on, as SmoothSelection does with
    // CreateLayerAbove.
    auto* data = new GR_StrokeData;
    data->GetPath() = path;
    data->SetColor(model.GetColor(0), 0);
    data->SetColor(model.GetColor(1), 1);
    data->SetLineStyle(model.GetLineStyle());
    return data;
}

} // namespace

// Splits a stroke at its corners and smooths each piece by itself, so that the fit does not round
// the corners off. The result is empty when no piece is left or none could be fitted;
// SmoothSelection then keeps a line stroke as it was.
std::vector<GR_BezierPath2d> DT_SelectTool::SmoothedSpans(const GR_BezierPath2d& path)
{
    GR_BezierPath2dFitter fitter(5.0, 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection, GR_BezierPath2dFitter::LinearResampling,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    GR_BezierPath2d polyline;
    std::vector<int> corners;
    fitter.FindCorners(path, polyline, corners);
    std::vector<GR_BezierPath2d> spans;
    // Corners are indexes into the polyline and each neighbouring pair bounds one span: corners 0,
    // 12 and 30 give the spans 0 to 12 and 12 to 30. Testing i + 1 < size, not i < size - 1, keeps
    // an empty list from wrapping the unsigned size round.
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        // Two corners at one point (a stroke of a single point) bound nothing.
        if (corners[i] >= corners[i + 1])
            continue;
        // Each span is cut from a fresh copy, because the cut changes the path it is called on and
        // the next span needs the whole polyline again.
        GR_BezierPath2d span(polyline);
        span.TruncateAndRound(double(corners[i]), double(corners[i + 1]));
        GR_BezierPath2d fitted;
        GR_BezierPath2dOperator::SmoothAndFit(fitted, span, 50, 5.0);
        // A fit without points is dropped here, so callers can rely on each returned path having
        // at least one point.
        if (fitted.GetNumPoints() > 0)
            spans.push_back(fitted);
    }
    return spans;
}

namespace {

bool OnPageLevel()
{
    // Also false while there is no current level, since dynamic_cast of a null pointer gives null.
    return dynamic_cast<AS_PageLevelObj*>(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()) != nullptr;
}

} // namespace

DT_SelectTool::DT_SelectTool(DT_DrawingSelection& selection, DT_ToolContext& context)
    : DT_BaseSelectionTool(context), m_pressPoint(0, 0), m_selection(selection)
{
}

DT_SelectTool::~DT_SelectTool() { m_recorder.reset(); }

DT_VectorToolContext* DT_SelectTool::vectorContext() const { return dynamic_cast<DT_VectorToolContext*>(m_context); }

void DT_SelectTool::invalidate() const
{
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
}

// Backs up the selection held by the vector context; with another kind of context, or one without
// a selection, nothing happens. ActivateTool restores from this backup, so code that changes the
// selection calls this once the new content is complete.
void DT_SelectTool::backupSelection()
{
    DT_VectorToolContext* vector = vectorContext();
    if (vector && vector->GetSelection())
        vector->GetSelection()->Backup(*vector);
}

// Fits the lattice to the selection as it is at this moment. An empty selection resets it, and
// without current graphics the lattice stays as it was.
void DT_SelectTool::layLattice()
{
    if (m_selection.IsEmpty()) {
        m_lattice.Reset();
        return;
    }
    if (CGraphicOps* ops = GetCurrentGrOps())
        m_lattice.Initialize(*ops, m_selection);
}

// The transformed-strokes cache goes with the selection it was taken from.
void DT_SelectTool::selectionEmptiedOrChanged()
{
    // Call this only after the selection has its final content, because the lattice is laid around
    // whatever m_selection holds now.
    DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
    layLattice();
}

// Accepts the feature values 0 to 31: the mask looks at the bits above the lowest five, so 31
// passes and 32 does not.
bool DT_SelectTool::IsSupportingFeature(Feature feature) const { return (unsigned(feature) & ~0x1fu) == 0; }

// ---------------------------------------------------------------- selection

void DT_SelectTool::SetEmptySelection()
{
    m_selection.Clear();
    // An empty selection leaves no backup.
    backupSelection();
}

GR_Rect2d DT_SelectTool::GetClientRect() const
{
    // With no page element selected, the box of the current page element is used instead. Without
    // such an element, or when its box is empty, the base class decides.
    if (!m_selection.HasPageElements()) {
        auto* element = dynamic_cast<GR_PageElementObj*>(AS_GlobalCellIteratorObservable.GetCurrentPageElement());
        if (element) {
            const GR_Box2d box = element->GetWorldBBox();
            if (!box.IsEmpty())
                return GR_Rect2d(box.GetMin(), box.GetMax());
        }
    }
    return DT_BaseSelectionTool::GetClientRect();
}

bool DT_SelectTool::StoreSelection(CPersistentStore& store)
{
    // Only the pivot offset is stored, as two floats with x first. RestoreSelection has to read
    // the same two in the same order, or whatever follows them in the store is read from the wrong
    // place.
    const GR_Vector2d& offset = m_manipulator.GetPivotOffset();
    store << float(offset.x) << float(offset.y);
    return false;
}

bool DT_SelectTool::RestoreSelection(CPersistentStore& store)
{
    float x = 0.0f, y = 0.0f;
    store >> x >> y;
    m_manipulator.SetPivotOffset(GR_Vector2d(x, y));
    UpdatePenEditor();
    selectionEmptiedOrChanged();
    return false;
}

void DT_SelectTool::ReinsertInSelection(DT_DrawingSelection* selection, std::vector<GR_Layer*>& layers)
{
    if (!selection)
        return;
    for (GR_Layer* layer : layers)
        if (layer)
            selection->AddToSelection(*layer);
}

// Returns false with the selection untouched when there is nothing to select from: a drawing
// without root nodes, a page with an empty z order, or another kind of object. Root nodes without
// children still count as handled: the selection ends up empty and the result is true.
bool DT_SelectTool::SelectAll()
{
    CPersistentObjBase* object = m_context ? m_context->GetDrawingObj() : nullptr;
    if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(object)) {
        UT_Node* layers = drawing->GetRootnode();
        UT_Node* texts = drawing->GetTextRootnode();
        if (!layers && !texts)
            return false;
        if (layers) {
            m_selection.Clear();
            for (UT_Node* node = layers->GetFirstChild(); node; node = node->GetNext())
                m_selection.AddToSelection(*node);
            UpdatePenEditor();
        }
        if (texts) {
            // If there was a layer root, the selection has been cleared already; clearing it again
            // here would throw out the layers just added.
            if (!layers)
                m_selection.Clear();
            for (UT_Node* node = texts->GetFirstChild(); node; node = node->GetNext())
                m_selection.AddToSelection(*node);
            UpdateFontTab();
        }
    } else if (auto* page = dynamic_cast<GR_PageObj*>(object)) {
        if (page->GetZOrder().empty())
            return false;
        m_selection.Clear();
        // An id in the z order for which the page returns no element is skipped.
        for (const UT_Id& id : page->GetZOrder())
            if (GR_PageElementObj* element = page->GetPageElementByID(id))
                m_selection.AddToSelection(element);
        UpdatePenEditor();
    } else {
        return false;
    }
    backupSelection();
    selectionEmptiedOrChanged();
    invalidate();
    return true;
}

// ---------------------------------------------------------------- clipboard

void DT_SelectTool::SerializeToStore(CPersistentStore& store)
{
    using Clip = DT_SelectToolClipboard;
    DT_VectorToolContext* vector = vectorContext();
    CPersistentObjBase* object = m_context ? m_context->GetDrawingObj() : nullptr;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(object);
    if (!vector || (!drawing && !dynamic_cast<GR_PageObj*>(object)))
        return;
    // The same id is set on the context and written to the stream, so both speak of the same copy.
    const UT_Id pasteId;
    // A copy restarts the cascade: its own drawing starts at zero offsets.
    const AS_DrawingKey source = m_context->GetCurrentDrawingId();
    // The map has to be emptied before the source drawing gets its entry; the other way round the
    // entry would be lost.
    vector->ClearPasteOffsetMap();
    vector->SetPasteID(pasteId);
    vector->SetPasteOffsetMap(source, {GR_Vector2d(0.0, 0.0), GR_Vector2d(0.0, 0.0)});

    // One map collects the colours of the selected strokes and then those of the drawing behind
    // each text layer, so that the stream can describe both.
    Clip::ColorMap colours;
    Clip::BuilSelectionColorMap(&m_selection, colours, store.GetPalettes(), store.GetDopeSheetId());
    CGraphicOps* ops = GetCurrentGrOps();
    Clip::TextVector texts(m_selection.GetTextLayers().begin(), m_selection.GetTextLayers().end());
    for (const GR_TextLayer* text : texts)
        if (text)
            Clip::BuilSelectionColorMap(const_cast<GR_TextLayer*>(text)->getDrawing(ops), colours,
                                        store.GetPalettes(), store.GetDopeSheetId());
    // Null entries were skipped while gathering colours and are taken out here, so WriteStream
    // gets a list without them.
    texts.erase(std::remove(texts.begin(), texts.end(), nullptr), texts.end());
    Clip::ContainerMap strokes;
    Clip::TypeMap types;
    // Strokes are gathered only for a vector drawing. On a page both maps stay empty, and the page
    // elements passed to WriteStream carry the content.
    if (drawing && m_selection.HasObjects()) {
        m_manipulator.GetOriginalStrokes(m_selection, strokes);
        Clip::CollectLayerTypes(*drawing, strokes, types);
    }
    // The colour records' colours are the palettes' own: only the map goes.
    try {
        Clip::WriteStream(store, pasteId, source, colours, strokes, types, texts, m_selection.GetPageElements());
    } catch (...) {
        // The gathered strokes belong to this call, so they are freed on both ways out, and the
        // exception goes on to the caller.
        Clip::FreeStrokes(strokes);
        throw;
    }
    Clip::FreeStrokes(strokes);
}

bool DT_SelectTool::AddFromStore(CPersistentStore& store)
{
    DT_VectorToolContext* vector = vectorContext();
    if (!vector)
        return false;
    // The canvas window's client area in device pixels.
    UT_Rect view;
    // Without a canvas widget the window coordinates of the current graphics are used; with
    // neither, view keeps its default value.
    DT_DrawingToolManager* manager = m_context->GetManager();
    CCanvasViewInterface* canvasView = manager ? manager->GetDrawingView() : nullptr;
    if (QWidget* widget = canvasView ? canvasView->GetWindowWidget() : nullptr)
        PL_Window(widget).GetClientRect(view);
    else if (CGraphicOps* ops = GetCurrentGrOps())
        view = ops->GetWindowCoord();
    const bool pasted =
        DT_SelectToolClipboard::PasteIntoContext(*vector, store, view, [this] { UpdatePenEditor(); });
    if (pasted) {
        selectionEmptiedOrChanged();
        invalidate();
    }
    return pasted;
}

// ---------------------------------------------------------------- pointer

GR_ManipulableObj* DT_SelectTool::pickFrontMost(const UT_Point& point)
{
    // The handles are drawn over the scene so that they cover what lies under them.
    DrawManipulator handles(m_manipulator, GetSelectionBoundingBox());
    return m_manipulator.GetFrontMostObject(point, *m_context, handles);
}

void DT_SelectTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    m_pressPoint = point;
    m_dragged = false;
    // Override mode changes what the keys mean: the lasso key is ignored here, and OnLButtonUp
    // asks for a different copy key.
    const bool overrideMode = m_context->GetManager() && m_context->IsInOverrideMode();
    const bool lasso = LiveKeys().IsLassoKeyPressed() && !overrideMode;
    const bool perspective = PerspectiveMode();
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();

    bool handleHit = false;
    if (ops && !GetSelectionBoundingBox().IsEmpty())
        handleHit = m_manipulator.GeometricPicking(point, *ops, GetSelectionBoundingBox());
    // In perspective mode a hit on the rotate or pivot handle is discarded and the press goes on
    // to picking as if it had met no handle. The mode has to return to idle as well, because move
    // and release act on it.
    if (handleHit && perspective &&
        (m_manipulator.GetMode() == M::kRotate || m_manipulator.GetMode() == M::kMovePivot)) {
        m_manipulator.SetMode(M::kIdle);
        handleHit = false;
    }
    // The lattice handle gripped by an earlier press is let go before the one under this point is
    // selected, so that two presses do not add up.
    m_lattice.FlushSelection();
    if (ops)
        m_lattice.Select(m_lattice.IsOverAManipulator(*ops, point));

    // True means that no handle drag may start. That covers the rubber band and also a press on
    // something that cannot be selected.
    bool band = false;
    if (!handleHit) {
        DT_DrawingToolManager* manager = m_context->GetManager();
        GR_ManipulableObj* object = nullptr;
        if (OnPageLevel() && manager) {
            // With Shift held and strokes or text selected, the current page element stays, so
            // that more objects can be added within it. Otherwise the manager first picks the page
            // element under the point.
            const bool keepElement = (m_selection.HasObjects() || m_selection.HasText()) && flags.IsShiftPressed();
            if (!keepElement)
                manager->PickCurrentPageElement(point, true, true);
            // The pick sees the current page element whole, as an element.
            const bool pageMode = m_context->IsPageMode();
            m_context->SetPageMode(true);
            // Page mode is forced on for this one pick. The old value is put back on the exception
            // path too, or the context would stay in page mode for everything that follows.
            try {
                object = pickFrontMost(point);
            } catch (...) {
                m_context->SetPageMode(pageMode);
                throw;
            }
            m_context->SetPageMode(pageMode);
        } else {
            object = pickFrontMost(point);
        }
        GR_DrawingAccess& access = GetDrawingAccess();
        const bool selectable = object && DT_DrawingSelection::IsSelectable(object);
        // A press on an object that is already selected leaves the whole selection alone, so that
        // the following drag moves all of it. With Shift the object is taken out instead.
        if (selectable && m_selection.IsInSelection(object)) {
            if (flags.IsShiftPressed()) {
                m_selection.RemoveFromSelection(access, object);
                selectionEmptiedOrChanged();
                UpdateFontTab();
                backupSelection();
            }
        } else if (selectable && !lasso) {
            if (!flags.IsShiftPressed()) {
                m_manipulator.ResetManipulator();
                m_selection.Clear();
                DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
                m_lattice.Reset();
            }
            const bool added = m_selection.AddToSelection(access, object);
            // Laid even when nothing was added, because without Shift the old selection has just
            // been cleared and the lattice reset.
            layLattice();
            if (added) {
                UpdateFontTab();
                backupSelection();
            }
        }
        // A press on nothing starts a band. So does a lasso press on an unselected object, since a
        // lasso must be able to begin on top of a stroke. If the object is selected, the lasso key
        // has no effect and the selection is dragged.
        if (!object || (selectable && lasso && !m_selection.IsInSelection(object))) {
            band = true;
            m_manipulator.SetMode(M::kRubberBand);
            if (lasso)
                m_recorder = std::make_unique<DT_LassoRecorder>();
            else
                m_recorder = std::make_unique<DT_RectRecorder>();
            m_recorder->OnLButtonDown(point);
        } else if (!selectable) {
            // Something that cannot be selected: no drag either.
            band = true;
        }
    }
    if (!band)
        startDrag(point);
    qCDebug(lcInput) << "select: press at" << point.x << point.y << "handle" << handleHit << "band" << band << "mode"
                     << m_manipulator.GetMode() << "selected" << !m_selection.IsEmpty();

    // Strokes cached for an earlier warp are void from this press on, so the next warp takes them
    // anew from the selection. The overlay begun below is ended by OnLButtonUp.
    DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
    m_perspectiveState = kPerspectiveIdle;
    m_manipulator.FlushPicking();
    canvas->BeginOverlay();
}

void DT_SelectTool::startDrag(const UT_Point& point)
{
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = GetCanvas();
    // Snap targets, threshold and modes are filled in before OnButtonDown, so that the drag begins
    // with them in place. The old data is cleared first, which also leaves no targets when the
    // selection has no page elements.
    GR_SnapData& snap = m_manipulator.GetSnapData();
    snap.Clear();
    // The page of the exposure, even while one of its elements is current.
    AS_DopeSheetDrawingObj* cell = m_context->GetDopeSheetDrawingObj();
    auto* page = cell ? dynamic_cast<GR_PageObj*>(cell->GetDrawingObj()) : nullptr;
    if (page && m_selection.HasPageElements())
        page->GetSnapData(snap);
    if (ops) {
        // The threshold is a device distance and is turned into model units, so that it covers the
        // same distance on screen at each zoom. The length of the mapped vector is taken because a
        // rotated view can tilt it: (3, 4) gives 5. The cast drops the fraction, so 4.6 becomes 4.
        GR_Vector2d threshold;
        ops->DeviceToModel(GR_Vector2d(M::kSnapThreshold, 0.0), threshold);
        snap.SetThreshold(int(std::hypot(threshold.x, threshold.y)));
    }
    // Alignment adds 1 and spacing adds 2, so both together give 3. Without settings the value
    // stays 0, which turns snapping off.
    int modes = 0;
    if (DT_ToolsSettings* settings = m_context->GetSettings()) {
        snap.SetDistanceBetween(settings->GetSpacingForAutoSnap());
        modes = settings->GetAutoAlignmentSnap() ? 1 : 0;
        if (settings->GetAutoSpacingSnapping())
            modes |= 2;
    }
    snap.SetSnappingModes(modes);
    m_manipulator.SetSnapping(modes != 0);
    if (ops)
        m_manipulator.OnButtonDown(point, *canvas, *ops, m_selection.IsEmpty());
    // While the context is locked, objects can still be picked, but idle mode keeps the release
    // from transforming them. This stands after OnButtonDown so that no mode chosen there
    // survives.
    if (m_context->IsLocked())
        m_manipulator.SetMode(M::kIdle);
    canvas->Invalidate();
}

void DT_SelectTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                                unsigned count)
{
    if (!points || count == 0)
        return;
    // The last point of the batch decides about the drag threshold and the anchor; the band
    // recorder still gets the full batch, so a lasso keeps its shape.
    const UT_Point& p = points[count - 1];
    // Small jitter after the press is ignored. With a press at (100, 100), a move to (102, 98)
    // does nothing, while (103, 100) starts the drag. Once started, the drag goes on even if the
    // pointer comes back within two units.
    if (!m_dragged) {
        if (std::abs(p.x - m_pressPoint.x) <= 2 && std::abs(p.y - m_pressPoint.y) <= 2)
            return;
        m_dragged = true;
    }
    if (m_manipulator.GetMode() == M::kRubberBand) {
        SetAnchorPoint(p);
        if (!m_recorder)
            return;
        m_recorder->OnMouseMove(points, count);
        // Without a view or graphics the band is still recorded and will select on release; it
        // just is not shown.
        DT_DrawingToolManager* manager = m_context->GetManager();
        CCanvasViewInterface* view = manager ? manager->GetDrawingView() : nullptr;
        CGraphicOps* ops = GetCurrentGrOps();
        if (view && ops)
            if (DT_OverlayWindow* overlay = view->CreateTemporaryOverlayWindow())
                m_recorder->Draw(*ops, *overlay);
        return;
    }
    // The lattice moves by the whole drag.
    if (PerspectiveMode())
        SetAnchorPoint(m_pressPoint);
    DT_BaseSelectionTool::OnMouseMove(flags, points, pressures, count);
}

void DT_SelectTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    SetAnchorPoint(point);
    CCanvas* canvas = GetCanvas();
    canvas->EndOverlay();
    canvas->Invalidate();
    // Read before anything below can change it. The copy case sets a new mode on the manipulator,
    // which is why the call to ModifySelectionPermenantly asks the manipulator again and does not
    // use this value.
    const unsigned mode = m_manipulator.GetMode();
    qCDebug(lcInput) << "select: release at" << point.x << point.y << "pressed at" << m_pressPoint.x << m_pressPoint.y
                     << "mode" << mode;
    if (mode != M::kRubberBand) {
        if (PerspectiveMode() && m_perspectiveState == kPerspectiveDrag) {
            // The copy has to be taken before the manager's selection is cleared, because the warp
            // still needs to know which strokes to write.
            DT_DrawingSelection copy(m_selection);
            if (DT_DrawingToolManager* manager = m_context->GetManager())
                if (!manager->GetSelection().IsEmpty())
                    manager->ClearSelection(true);
            m_perspectiveState = 3;
            ModifyLatticeSelectionPermenantly(copy);
        } else if (mode != M::kIdle && !(point == m_pressPoint)) {
            const bool overrideMode = m_context->GetManager() && m_context->IsInOverrideMode();
            // The copy key matters only for a plain move, which it turns into a copy. Other modes,
            // such as rotating, ignore it and change the selection in place.
            const bool copyKey =
                overrideMode ? flags.IsDragCopyDuringSelectOverrideKeyPressed() : flags.IsDragCopyKeyPressed();
            if (copyKey && mode == M::kMove)
                m_manipulator.SetMode(M::kCopy);
            const GR_Matrix2x3& matrix = m_manipulator.GetMatrix();
            // A matrix equal to a default-made one means the drag changed nothing, so no edit and
            // no undo step is made.
            if (!(matrix == GR_Matrix2x3()))
                ModifySelectionPermenantly(matrix, m_manipulator.GetMode() != M::kCopy);
            m_manipulator.OnButtonUp(GetSelectionBoundingBox());
        }
    } else if (m_recorder) {
        finishBand(flags, point);
    }

    // The steps from here on run after each kind of gesture, so that the next press starts idle
    // and without a recorder. The lattice is laid again around what is selected now, because an
    // edit may have moved it.
    m_manipulator.SetMode(M::kIdle);
    if (m_selection.IsEmpty()) {
        m_lattice.Reset();
        m_lattice.FlushSelection();
    } else {
        selectionEmptiedOrChanged();
    }
    m_manipulator.SetPageElementMode(m_selection.HasPageElements());
    m_recorder.reset();
    UpdatePenEditor();
}

void DT_SelectTool::finishBand(PL_Keyboard::Flags flags, const UT_Point& point)
{
    // The release point goes in before the path is read, so that the band reaches to where the
    // button came up. Without graphics the path stays empty.
    m_recorder->OnLButtonUp(point);
    GR_BezierPath2d path;
    if (CGraphicOps* ops = GetCurrentGrOps())
        m_recorder->GetPath(*ops, path);
    CPersistentObjBase* object = m_context->GetDrawingObj();
    if (dynamic_cast<GR_VectorDrawingObj*>(object)) {
        GR_DrawingAccess& access = GetDrawingAccess();
        GR_VectorStroke::StrokeSet strokes;
        access.GetIntersectingVectorStroke(path, strokes, false);
        std::vector<const GR_TextLayer*> texts;
        if (DT_VectorToolContext* vector = vectorContext())
            if (DT_TextAccess* text = vector->GetCurrentTextAccess())
                text->GetIntersectingTextLayers(path, texts);
        // Without Shift the band replaces the selection; with Shift its finds are added. The hits
        // are collected before the clear, so clearing does not affect what was found.
        if (!flags.IsShiftPressed()) {
            m_lattice.Reset();
            m_manipulator.ResetManipulator();
            m_selection.Clear();
        }
        m_selection.AddStrokesToSelection(access, std::set<GR_VectorStroke*>(strokes.begin(), strokes.end()));
        for (const GR_TextLayer* text : texts)
            if (const UT_Node* node = text ? DT_DrawingSelection::PrimaryNode(*text) : nullptr)
                m_selection.AddToSelection(*node);
        UpdateFontTab();
        backupSelection();
    } else if (auto* page = dynamic_cast<GR_PageObj*>(object)) {
        std::list<GR_PageElementObj*> elements;
        page->GetIntersectingPageElements(path, elements);
        if (!flags.IsShiftPressed()) {
            m_manipulator.ResetManipulator();
            m_selection.Clear();
        }
        for (GR_PageElementObj* element : elements)
            m_selection.AddToSelection(element);
        backupSelection();
    }
}

void DT_SelectTool::OnLButtonDblClk(PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (!m_selection.HasText())
        return;
    // Cleared before the pick because pickFrontMost draws the handles around the selection's box,
    // and they could cover the text under the pointer. If the pick then finds no text, the
    // selection stays empty.
    m_selection.Clear();
    GR_ManipulableObj* object = pickFrontMost(point);
    if (!dynamic_cast<GR_TextLayerData*>(object))
        return;
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (!manager)
        return;
    // From here on the code works through the manager and the tool it now reports, not through
    // this one. The press and release are replayed at the same point, so the text tool reacts as
    // if it had been clicked there itself.
    manager->OnTextTool();
    if (CDrawTool* tool = manager->GetDrawingTool()) {
        tool->OnLButtonDown(flags, point, 1.0f);
        tool->OnLButtonUp(flags, point);
    }
}

// ---------------------------------------------------------------- keys, cursor, drawing

bool DT_SelectTool::OnKeyDown(PL_Keyboard::Key key, bool repeat)
{
    DT_DrawingToolManager* manager = m_context->GetManager();
    if (key.escapeKey() && manager && !manager->GetSelection().IsEmpty()) {
        manager->FlushSelection();
        invalidate();
    }
    // Held modifiers can change what is drawn, for example the handles or the lattice, so the
    // canvas is redrawn. During a drag this is left to the drag itself.
    if (key.modifierKey() && m_manipulator.GetMode() == M::kIdle)
        invalidate();
    const bool result = DT_BaseSelectionTool::OnKeyDown(key, repeat);
    // The base class has handled the key by now and may have changed the selected strokes, so the
    // cache and lattice are renewed. Pressing a bare modifier must not do this, because it would
    // lay the lattice again.
    if (!key.modifierKey() && !m_selection.IsEmpty())
        selectionEmptiedOrChanged();
    return result;
}

bool DT_SelectTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (key.modifierKey() && m_manipulator.GetMode() == M::kIdle)
        invalidate();
    return DT_BaseSelectionTool::OnKeyUp(key);
}

int DT_SelectTool::GetCursor(const UT_Point& point)
{
    const int base = DT_BaseSelectionTool::GetCursor(point);
    if (base != RM_CursorManagerInterface::kNoCursor && base != RM_CursorManagerInterface::kSelect)
        return base;
    const bool overrideMode = m_context && m_context->GetManager() && m_context->IsInOverrideMode();
    // While a band is running, its recorder decides the cursor; the lasso key counts only when
    // there is none. Pressing the key halfway through a rectangle band therefore leaves the plain
    // select cursor.
    const bool lassoBand = m_recorder && dynamic_cast<DT_LassoRecorder*>(m_recorder.get());
    const bool lassoKey = !m_recorder && LiveKeys().IsLassoKeyPressed() && !overrideMode;
    m_cursor = lassoBand || lassoKey ? RM_CursorManagerInterface::kSelectLasso : RM_CursorManagerInterface::kSelect;
    return m_cursor;
}

void DT_SelectTool::Draw(CGraphicOps& ops)
{
    // Perspective mode is tested first, so the lattice is drawn even when page elements are
    // selected.
    if (PerspectiveMode()) {
        DrawPerspectiveTransform(ops);
        return;
    }
    if (m_selection.HasPageElements()) {
        DrawSelectionOutline(ops);
        m_manipulator.Draw(ops, GetSelectionBoundingBox(), true);
        return;
    }
    DT_BaseSelectionTool::Draw(ops);
}

void DT_SelectTool::DrawPerspectiveTransform(CGraphicOps& ops)
{
    // Shared by every select tool: the lattice follows the view.
    static VS_Matrix s_seen = VS_Matrix::CreateIdentity();
    const VS_Matrix projection = ops.GetProjectionMatrix();
    if (!(projection == s_seen)) {
        layLattice();
        s_seen = projection;
    }
    DT_DrawingSelection::ContainerMap shown;
    // Cached strokes, when there are any, are used in place of the selection's. Both are strokes
    // before the warp, so drawing many times does not add one warp to another.
    if (!m_transformedStrokes.empty())
        m_lattice.GetTransformedStrokes(m_transformedStrokes, shown);
    else
        m_lattice.GetTransformedStrokes(m_selection, shown);
    m_lattice.DrawStrokes(ops, shown);
    // These mapped strokes were made for this one drawing pass and are released here; the cache in
    // m_transformedStrokes stays.
    DT_SelectionManipulator::ClearContainer(shown);
    m_lattice.Draw(ops);
}

// ---------------------------------------------------------------- life cycle

void DT_SelectTool::ActivateTool()
{
    DT_VectorToolContext* vector = vectorContext();
    // The backup is restored only into an empty selection, so a live one is not overwritten. The
    // lattice comes afterwards, because it is laid around the restored content.
    if (vector && vector->GetSelection() && vector->GetSelection()->IsEmpty())
        vector->GetSelection()->Restore(*vector);
    layLattice();
    UpdatePenEditor();
}

void DT_SelectTool::ResetTool()
{
    DT_BaseSelectionTool::ResetTool();
    UpdatePenEditor();
    m_recorder.reset();
}

// ---------------------------------------------------------------- edits

void DT_SelectTool::ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move)
{
    // Nothing is changed, and no undo step opened, for an empty selection, a locked context or a
    // context without a vector selection.
    DT_VectorToolContext* vector = vectorContext();
    if (m_selection.IsEmpty() || !vector || !vector->GetSelection() || m_context->IsLocked())
        return;
    // One label names both the undo step and the transformation inside it. OnLButtonUp passes move
    // as false for a copy drag, which keeps the originals.
    const UT_String label = m_manipulator.GetUndoString();
    MarkScope mark(m_context->GetUndoManager(), label);
    DT_SelectionUtil::TransformSelection(*vector, *vector->GetSelection(), matrix, move, label);
}

void DT_SelectTool::ModifyLatticeSelectionPermenantly(DT_DrawingSelection& selection)
{
    // Despite its name, m_transformedStrokes holds the strokes as they were before the warp, and
    // the lattice maps them into a separate container. Strokes already cached are used again, not
    // read from the selection.
    if (m_transformedStrokes.empty())
        m_lattice.GetOriginalStrokes(selection, m_transformedStrokes);
    DT_DrawingSelection::ContainerMap mapped;
    m_lattice.GetTransformedStrokes(m_transformedStrokes, mapped);
    DT_VectorToolContext* vector = vectorContext();
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
    if (!vector || !drawing || mapped.empty() || m_context->IsLocked()) {
        DT_SelectionManipulator::ClearContainer(mapped);
        return;
    }
    const UT_String label = Tr("Perspective Tool");
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    DT_DrawingSelection::ChangeListener changes;
    DT_AccessListening listening(access, changes);
    // The swap is undone by a second one after the edit or in the exception handler. Each path
    // past this point must swap exactly twice, or the lattice and its backup would stay exchanged.
    m_lattice.SwapBackupWithCurrentLattice();
    {
        MarkScope mark(m_context->GetUndoManager(), label);
        vector->BeginUndo(label);
        try {
            // The unwarped strokes are saved before WriteWarp changes the drawing. The inner scope
            // ends the store before its memory file is handed on.
            DB_MemFile untouched;
            {
                CPersistentStore store(&untouched, true);
                DT_DrawingSelection::StoreStrokes(*m_context, store, m_transformedStrokes);
            }
            selection.Clear();
            // The select tool keeps no revert command: the step is the undo.
            delete DT_LatticeTool::WriteWarp(*m_context, access, *drawing, mapped, untouched, selection, changes);
        } catch (...) {
            DT_SelectionManipulator::ClearContainer(mapped);
            vector->EndUndo();
            m_lattice.SwapBackupWithCurrentLattice();
            throw;
        }
        vector->EndUndo();
    }
    // The warped strokes sit in new layers, which the listener recorded during the edit. Selecting
    // those layers lets the user go on working with the result.
    std::vector<GR_Layer*> created;
    changes.GetAllNewLayers(*drawing, created);
    ReinsertInSelection(&m_selection, created);
    m_lattice.SwapBackupWithCurrentLattice();
    DT_SelectionManipulator::ClearContainer(m_transformedStrokes);
    backupSelection();
}

void DT_SelectTool::DeleteSelection(const UT_String& label)
{
    DT_VectorToolContext* vector = vectorContext();
    if (!m_selection.IsEmpty() && vector && !m_context->IsLocked()) {
        UT_UndoRedoManager* undo = m_context->GetUndoManager();
        MarkScope mark(undo, label);
        // The deletion works from a copy, so m_selection keeps its content until it is cleared at
        // the end.
        DT_DrawingSelection copy(m_selection);
        if (!copy.HasPageElements()) {
            if (copy.HasObjects()) {
                GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
                vector->BeginUndo(label);
                try {
                    // The stroke deletion runs as one batch of the access inside its own undo
                    // bracket, which is closed on the exception path as well. Text is removed
                    // afterwards through commands of its own, under the same outer step.
                    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
                    DT_SelectionManipulator::DeleteSelection(access, copy);
                    access.EndOperations(true);
                } catch (...) {
                    vector->EndUndo();
                    throw;
                }
                vector->EndUndo();
            }
            auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
            if (drawing && undo) {
                // From the last text layer down, so earlier positions stay valid.
                std::vector<const UT_Node*> nodes;
                for (const GR_TextLayer* text : copy.GetTextLayers())
                    if (const UT_Node* node = text ? DT_DrawingSelection::PrimaryNode(*text) : nullptr)
                        nodes.push_back(node);
                // All positions are read before the first removal. With text at positions 1 and 3,
                // number 3 goes first and 1 still names the right layer.
                std::vector<std::pair<UT_NodePosition, const UT_Node*>> placed;
                for (const UT_Node* node : nodes)
                    placed.emplace_back(UT_NodePosition(node), node);
                std::sort(placed.begin(), placed.end(),
                          [](const auto& a, const auto& b) { return b.first < a.first; });
                for (const auto& [position, node] : placed) {
                    DT_SwapTextLayerCommand command(*node, position, *drawing, DT_SwapTextLayerCommand::kRemove,
                                                    nullptr, UT_NodePosition());
                    undo->ExecuteCommand(&command, Tr("Delete Text"));
                }
            }
        } else if (DT_DrawingToolManager* manager = m_context->GetManager()) {
            DT_PageElementCommand::ElementList elements;
            for (const auto& [z, element] : copy.GetPageElements().byZOrder())
                elements.push_back(element);
            const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
            // Without a current dope sheet the command is given the id -1.
            const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
            DT_RemovePageElementCommand command(scene, elements, *manager);
            if (undo)
                undo->ExecuteCommand(&command, Tr("Remove Page Element"));
        }
    }
    // From here on the selection is emptied in each case, also when the context is locked and
    // nothing was deleted. The earlier state is remembered so that the pen editor is refreshed
    // only if something had been selected.
    const bool had = !m_selection.IsEmpty();
    m_selection.Clear();
    if (had)
        UpdatePenEditor();
    backupSelection();
    selectionEmptiedOrChanged();
    invalidate();
}

// Replaces the selected strokes with smoothed ones: new layers are first made above the old ones,
// then the old strokes are deleted, and finally the new layers are selected. All of it is one undo
// step.
void DT_SelectTool::SmoothSelection()
{
    DT_VectorToolContext* vector = vectorContext();
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
    if (!vector || !drawing || m_selection.IsEmpty() || m_context->IsLocked())
        return;
    const UT_String label = Tr("Smooth Selection");
    DT_DrawingSelection copy(m_selection);
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    DT_DrawingSelection::ContainerMap original;
    m_manipulator.GetOriginalStrokes(copy, original);
    GR_DrawingAccess::GR_ChangeListener changes;
    std::vector<GR_Layer*> created;
    {
        MarkScope mark(m_context->GetUndoManager(), label);
        vector->BeginUndo(label);
        DT_AccessListening listening(access, changes);
        try {
            // Line strokes whose corner search gave no span stay as they are.
            std::set<const GR_VectorStroke*> kept;
            // Each new layer is made in its own batch of the access (batches
            // do not nest); the source layers below keep their positions.
            for (auto it = original.rbegin(); it != original.rend(); ++it) {
                // A position without a layer is passed over, so its strokes are not smoothed.
                GR_Layer* layer = drawing->GetLayerAt(it->first);
                if (!layer)
                    continue;
                const auto entry = copy.FindLayer(*layer);
                std::vector<const GR_VectorStroke*> lines;
                // The strokes of a layer are taken to be listed with zone outlines first and the
                // selected line strokes last. With 5 strokes and 2 lines, zoneStrokes is 3, so k =
                // 3 belongs to lines[0] and k = 4 to lines[1]. The std::min keeps the unsigned
                // subtraction from wrapping.
                size_t zoneStrokes = it->second.strokes.size();
                if (entry != copy.GetLayers().end()) {
                    lines.assign(entry->second.second.begin(), entry->second.second.end());
                    zoneStrokes -= std::min(zoneStrokes, lines.size());
                }
                std::vector<GR_StrokeData*> smoothed;
                for (size_t k = 0; k < it->second.strokes.size(); ++k) {
                    const GR_StrokeData& model = *it->second.strokes[k];
                    const std::vector<GR_BezierPath2d> spans = SmoothedSpans(model.GetPath());
                    // Only line strokes can be kept. Without a selection entry for the layer,
                    // zoneStrokes equals the stroke count, so the index into the empty lines is
                    // not reached.
                    if (spans.empty() && k >= zoneStrokes)
                        kept.insert(lines[k - zoneStrokes]);
                    for (const GR_BezierPath2d& span : spans)
                        smoothed.push_back(StrokeFrom(span, model));
                }
                // The access takes the stroke data over.
                if (!smoothed.empty())
                    access.CreateLayerAbove(smoothed, layer->GetType(), layer);
            }
            // The deletion gets its own batch, opened only after the loop above has finished
            // creating layers.
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            // With nothing to keep, the whole copy can be deleted at once. Otherwise each layer
            // loses its contours and just those line strokes that got a smoothed replacement.
            if (kept.empty()) {
                DT_SelectionManipulator::DeleteSelection(access, copy);
            } else {
                for (const auto& [layer, entry] : copy.GetLayers()) {
                    for (GR_Contour* contour : entry.first)
                        DT_SelectionManipulator::DeleteContour(access, *contour);
                    std::set<GR_VectorStroke*> gone;
                    for (GR_VectorStroke* stroke : entry.second)
                        if (!kept.count(stroke))
                            gone.insert(stroke);
                    // If all line strokes of the layer are kept, there is nothing further to
                    // delete in it.
                    if (gone.empty())
                        continue;
                    DT_DrawingSelection lines;
                    lines.AddStrokesToSelection(access, gone);
                    DT_SelectionManipulator::DeleteSelection(access, lines, *layer);
                }
            }
            access.EndOperations(true);
        } catch (...) {
            DT_SelectionManipulator::ClearContainer(original);
            vector->EndUndo();
            throw;
        }
        vector->EndUndo();
    }
    DT_SelectionManipulator::ClearContainer(original);
    // Only the new layers are selected afterwards; line strokes that were kept stay in the drawing
    // but leave the selection.
    m_selection.Clear();
    changes.GetAllNewLayers(*drawing, created);
    ReinsertInSelection(&m_selection, created);
    backupSelection();
    selectionEmptiedOrChanged();
    invalidate();
}

// ---------------------------------------------------------------- the tool table

void DT_AddSelectToolRow()
{
    // The row holds a function that makes the tool for a given context. It prefers the vector
    // context's own selection and falls back to the manager's; with neither it returns null, so no
    // tool is made.
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kSelect, [](DT_ToolContext& context) -> CDrawTool* {
        auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
        DT_Selection* selection = vector ? vector->GetSelection() : nullptr;
        if (!selection && context.GetManager())
            selection = &context.GetManager()->GetSelection();
        if (!selection)
            return nullptr;
        return new DT_SelectTool(selection->GetPaintedZoneSelection(), context);
    });
}

namespace {

// The variable exists for its initialiser, which adds the row when the library loads. The order of
// such initialisers across source files is not fixed, so it must not rely on another file's row
// being there already.
const bool g_registered = [] {
    DT_AddSelectToolRow();
    return true;
}();

} // namespace
