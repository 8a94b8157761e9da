/*
 * Lets the user drag handles that place a texture or gradient inside a filled contour. A press
 * picks a handle or a contour, moves put a trial matrix into m_preview, and the release commits it
 * to the drawing as one undo step; a paste takes the same commit path. m_current holds the matrix
 * a drag starts from, and it and m_preview are made and dropped as a pair. The drawing can change
 * between calls, so the handlers call dropIfStale before they use the held contour pointer.
 */
#include "edittools/transform/DT_EditTransformTool.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "core/store/CPersistentStore.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorVersion.h"
#include "document/drawings/AS_DrawingKey.h"
#include "render/CCanvas.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"

#include <QCoreApplication>

#include <cstdint>
#include <typeinfo>

namespace {

const char* const kPayloadHeader = "vzs/texturematrix";

UT_String Label() { return UT_String(QCoreApplication::translate("DT_EditTransformTool", "Edit Transform Tool")); }

enum class Kind { None, Texture, Linear, Radial };

// Which handle set a palette colour takes.
Kind KindOf(const CM_BaseColorObj* colour)
{
    if (!colour)
        return Kind::None;
    if (colour->GetKindOfColor() == 1)
        return Kind::Texture;
    if (colour->GetKindOfColor() != 0)
        return Kind::None;
    // Kind 0 covers plain colours and gradients alike; only the two gradient types have a matrix
    // to edit, so the rest get no handles.
    const auto* plain = dynamic_cast<const CM_Color*>(colour);
    if (!plain)
        return Kind::None;
    switch (plain->GetColorType()) {
    case CM_Color::LinearGradient: return Kind::Linear;
    case CM_Color::RadialGradient: return Kind::Radial;
    default: return Kind::None;
    }
}

std::unique_ptr<DT_TransformManipulator> Make(Kind kind, const GR_Matrix2x3& matrix)
{
    switch (kind) {
    case Kind::Texture: return std::make_unique<DT_TextureManipulator>(matrix);
    case Kind::Linear: return std::make_unique<DT_LinearGradientManipulator>(matrix);
    case Kind::Radial: return std::make_unique<DT_RadialGradientManipulator>(matrix);
    default: return nullptr;
    }
}

// Kind::None would fall into the radial case, so callers must rule it out first, as SelectContour
// does.
const std::type_info& TypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Texture: return typeid(DT_TextureManipulator);
    case Kind::Linear: return typeid(DT_LinearGradientManipulator);
    default: return typeid(DT_RadialGradientManipulator);
    }
}

GR_Layer* LayerOf(const GR_Contour* contour)
{
    GR_VectorStroke* stroke = contour ? contour->GetFirstAccess().GetStroke() : nullptr;
    if (!stroke)
        return nullptr;
    // A stroke without a layer of its own is placed by its to-layer, and both may be null.
    return stroke->GetLayer() ? stroke->GetLayer() : stroke->GetToLayer();
}

} // namespace

DT_EditTransformTool::DT_EditTransformTool(DT_ToolContext* context) : CDrawTool(context) {}

DT_EditTransformTool::~DT_EditTransformTool()
{
    // ResetTool's work without the virtual call.
    m_contour = nullptr;
    m_preview.reset();
    m_current.reset();
    m_state = kIdle;
    m_selection.Clear();
}

// ---------------------------------------------------------------- names and features

UT_String DT_EditTransformTool::GetTextureClipboardFormat() { return UT_String("Vorl Zask Studio Texture Mapping 3.5"); }

UT_String DT_EditTransformTool::GetClipboardFormat() const { return GetTextureClipboardFormat(); }

UT_String DT_EditTransformTool::GetCopyClipboardName() const { return UT_String(kPayloadHeader); }

const std::vector<UT_String>& DT_EditTransformTool::GetSupportedClipboardNames() const
{
    static std::vector<UT_String> names;
    if (names.empty())
        names.push_back(UT_String(kPayloadHeader));
    return names;
}

bool DT_EditTransformTool::IsSupportingFeature(Feature feature) const
{
    // Each bit of the feature must lie inside the mask: one bit outside it makes the result false,
    // and a feature of 0 is supported.
    return (unsigned(feature) & ~kEditTransformToolMask) == 0;
}

bool DT_EditTransformTool::SelectionExist() const { return m_current != nullptr && holdsLiveContour(); }

void DT_EditTransformTool::SetEmptySelection() { ResetTool(); }

void DT_EditTransformTool::ResetTool()
{
    m_contour = nullptr;
    m_layer = nullptr;
    m_drawing = nullptr;
    m_preview.reset();
    m_current.reset();
    m_state = kIdle;
    m_overlayPending = false;
    m_selection.Clear();
}

// Leaves m_selection and m_drawing alone, so the outline can stay drawn without handles; ResetTool
// clears those too.
void DT_EditTransformTool::dropManipulators()
{
    m_preview.reset();
    m_current.reset();
    m_contour = nullptr;
    m_layer = nullptr;
}

// m_contour and m_layer may point at freed objects here, so they are only compared as addresses
// until the walk finds them in the current drawing.
bool DT_EditTransformTool::holdsLiveContour() const
{
    const auto* drawing = m_context ? dynamic_cast<const GR_VectorDrawingObj*>(m_context->GetDrawingObj()) : nullptr;
    if (!drawing || drawing != m_drawing)
        return false;
    // With no contour held, an outline alone is judged by the drawing it belongs to.
    if (!m_contour)
        return true;
    for (const GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        if (n->GetLayer() != m_layer)
            continue;
        for (int i = 0; i < m_layer->GetNumContours(); ++i)
            if (*m_layer->GetContourByNdx(i) == m_contour)
                return m_contour->GetSerial() == m_contourSerial;
        return false;
    }
    return false;
}

void DT_EditTransformTool::dropIfStale()
{
    // With neither a contour nor an outline there is nothing to go stale, and the walk over the
    // layers is skipped.
    if ((m_contour || !m_selection.IsEmpty()) && !holdsLiveContour())
        ResetTool();
}

// ---------------------------------------------------------------- selecting

void DT_EditTransformTool::SelectContour(GR_Contour* contour)
{
    // A null contour yields a null colour, hence Kind::None, so SelectContour(nullptr) just drops
    // the handles.
    const UT_SharedPtr<GR_Color> colour = contour ? contour->GetInsideColor() : UT_SharedPtr<GR_Color>();
    const CGraphicOps* ops = GetCurrentGrOps();
    const Kind kind = colour && ops ? KindOf(ops->GetColor(colour->GetColorID()).m_color) : Kind::None;
    if (kind == Kind::None) {
        dropManipulators();
        return;
    }
    const GR_Matrix2x3& matrix = colour->GetMatrix();
    // The same handle set stays; another replaces it.
    if (!m_current || typeid(*m_current) != TypeOf(kind)) {
        m_current = Make(kind, matrix);
        m_preview = Make(kind, matrix);
    }
    m_contour = contour;
    // Kept beside the pointer so that holdsLiveContour can recognise a reused address.
    m_contourSerial = contour->GetSerial();
    m_layer = LayerOf(contour);
    m_drawing = m_context ? dynamic_cast<const GR_VectorDrawingObj*>(m_context->GetDrawingObj()) : nullptr;
    // Needed even when the handle set was kept: going from one linear gradient to another, the
    // pair still carries the first area's matrix.
    m_current->SetMatrix(matrix);
    m_preview->SetMatrix(matrix);
}

GR_ManipulableObj* DT_EditTransformTool::GetFrontMostObject(const UT_Point& point)
{
    if (!m_context || !m_picking.Begin(*m_context))
        return nullptr;
    // The art is drawn first and the handles last, so that a handle lying over the art can be
    // picked. The pick itself has to fall between End and Terminate.
    m_picking.Draw(*m_context);
    if (m_current) {
        CCanvasObjAdapter<DT_TransformManipulator> handles(m_current.get());
        m_picking.Draw(handles);
    }
    m_picking.End();
    GR_ManipulableObj* picked = m_picking.PickAt(point);
    m_picking.Terminate(*m_context);
    return picked;
}

// ---------------------------------------------------------------- pointer

void DT_EditTransformTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_overlayPending = false;
    dropIfStale();
    GR_ManipulableObj* object = GetFrontMostObject(point);
    if (auto* anchor = dynamic_cast<GR_AnchorData<DT_TransformManipulator::Pickable>*>(object)) {
        // The handle is copied out of the picked object, because GetCursor and matrixForPoint need
        // it for the whole drag, long after the Flush below.
        m_picked = anchor->m_value;
        m_state = kDragging;
        SetAnchorPoint(point);
    } else if (object && DT_DrawingSelection::IsSelectable(object)) {
        // Everything of the last selection goes but the manipulators, which
        // SelectContour keeps when the new area's colour is of their kind.
        m_selection.Clear();
        m_contour = nullptr;
        m_state = kIdle;
        // SelectContour returns before it sets m_drawing when the colour has no handles. Without
        // this line the next dropIfStale would find a different drawing and clear the new outline.
        m_drawing = m_context ? dynamic_cast<const GR_VectorDrawingObj*>(m_context->GetDrawingObj()) : nullptr;
        if (auto* solid = dynamic_cast<GR_SolidContourData*>(object)) {
            m_selection.AddToSelection(GetDrawingAccess(), object);
            SelectContour(solid->m_contour);
        } else {
            // A selectable object that is not a filled contour is not added, so the press ends
            // with neither outline nor handles.
            dropManipulators();
        }
    } else {
        // The outline of the last selection stays; its handles go.
        dropManipulators();
    }
    // Has to follow the last use of object, which came from m_picking.
    m_picking.Flush();
    // Opened on every press, whatever was hit; OnLButtonUp closes it before doing anything else.
    GetCanvas()->BeginOverlay();
}

// Works from the press point and the unchanged m_current each time, so moves do not add up:
// pressed at x 10 and moved through 15 to 30, the last call maps 10 to 30, not 15 to 30. Returns
// false, leaving out untouched, without graphics ops or handles.
bool DT_EditTransformTool::matrixForPoint(const UT_Point& point, GR_Matrix2x3& out) const
{
    const CGraphicOps* ops = GetCurrentGrOps();
    if (!ops || !m_current)
        return false;
    GR_Point2d from, to;
    ops->DeviceToModel(GetAnchorPoint(), from);
    ops->DeviceToModel(point, to);
    out = m_current->MoveManipulator(m_picked, from, to);
    return true;
}

void DT_EditTransformTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    dropIfStale();
    if (m_state != kDragging || !m_current || !m_preview || count == 0)
        return;
    // Only the newest point of a batch matters, since each matrix is computed from the press
    // point; with count 3 that is points[2].
    const UT_Point& point = points[count - 1];
    if (!TestDelta(point))
        return;
    GR_Matrix2x3 matrix;
    if (!matrixForPoint(point, matrix))
        return;
    m_preview->SetMatrix(matrix);
    drawPreview();
}

void DT_EditTransformTool::drawPreview()
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    CCanvas* canvas = GetCanvas();
    CCanvasObjAdapter<DT_TransformManipulator> preview(m_preview.get());
    if (canvas->DrawOverlay(*ops, *ops, preview, false))
        return;
    // A canvas that draws only while the view paints shows it through Draw.
    m_overlayPending = true;
    canvas->Invalidate();
}

void DT_EditTransformTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    CCanvas* canvas = GetCanvas();
    canvas->EndOverlay();
    // If the contour has gone, this resets the tool, m_current is null, and neither branch below
    // runs.
    dropIfStale();
    if (m_state == kDragging && m_current && m_preview && TestDelta(point)) {
        GR_Matrix2x3 matrix;
        if (matrixForPoint(point, matrix)) {
            m_preview->SetMatrix(matrix);
            ModifySelectionPermenantly();
            // The commit calls dropIfStale itself and may have reset the tool, so the pair is
            // checked again before use.
            if (m_current && m_preview)
                m_current->SetMatrix(m_preview->GetMatrix());
        }
    } else if (m_current && m_preview) {
        // A drag that changed nothing leaves no preview behind.
        m_preview->SetMatrix(m_current->GetMatrix());
    }
    m_state = kIdle;
    m_overlayPending = false;
    canvas->Invalidate();
}

// ---------------------------------------------------------------- the commit

void DT_EditTransformTool::ModifySelectionPermenantly()
{
    // Must come before m_contour is dereferenced below. The equality test after it keeps an
    // unchanged matrix from making an empty undo step.
    dropIfStale();
    if (!m_current || !m_preview || !m_contour || m_preview->GetMatrix() == m_current->GetMatrix())
        return;
    const GR_Matrix2x3 matrix = m_preview->GetMatrix();
    // A singular placement never reaches the drawing.
    if (!DT_TransformManipulator::IsUsablePlacement(matrix))
        return;
    const UT_SharedPtr<GR_Color> old = m_contour->GetInsideColor();
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    if (!old || !vector)
        return;
    // A new colour object with the same colour ID and the new matrix replaces the old one, which
    // is not altered in place.
    UT_SharedPtr<GR_Color> placed = GR_Color::CreateWith(old->GetColorID(), matrix);
    GR_DrawingAccess& access = vector->GetCurrentDrawingAccess();
    vector->BeginUndo(Label());
    // The undo step is closed on both paths; an exception from the edit is passed on only after
    // EndUndo, so no step stays open.
    try {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.SetContourAndChildrenColor(m_contour, placed);
        access.EndOperations(true);
    } catch (...) {
        vector->EndUndo();
        throw;
    }
    vector->EndUndo();
}

// ---------------------------------------------------------------- clipboard

void DT_EditTransformTool::WritePayload(CPersistentStore& store, const GR_Matrix2x3* matrix)
{
    // The layout is the header, a flag of 1 or 0, then the six matrix values a to f only when the
    // flag is 1. ReadPayload relies on this order.
    store << UT_String(kPayloadHeader);
    store << int32_t(matrix ? 1 : 0);
    if (matrix)
        store << matrix->a << matrix->b << matrix->c << matrix->d << matrix->e << matrix->f;
}

bool DT_EditTransformTool::ReadPayload(CPersistentStore& store, GR_Matrix2x3& matrix)
{
    UT_String header;
    store >> header;
    if (header != UT_String(kPayloadHeader))
        return false;
    int32_t present = 0;
    store >> present;
    if (present == 0)
        return false;
    // Same order as written: a and b form the first vector, c and d the second, e and f the
    // origin.
    double v[6];
    for (double& x : v)
        store >> x;
    const GR_Matrix2x3 read(GR_Vector2d(v[0], v[1]), GR_Vector2d(v[2], v[3]), GR_Point2d(v[4], v[5]));
    // The clipboard is anyone's: what no drag could make is refused.
    if (!DT_TransformManipulator::IsUsablePlacement(read))
        return false;
    // Assigned only after every check, so the caller's matrix is unchanged whenever this returns
    // false.
    matrix = read;
    return true;
}

void DT_EditTransformTool::SerializeToStore(CPersistentStore& store)
{
    dropIfStale();
    // Copies m_current, so a drag in progress does not affect the payload. Without handles the
    // flag is 0, which ReadPayload later refuses.
    WritePayload(store, m_current ? &m_current->GetMatrix() : nullptr);
}

bool DT_EditTransformTool::AddFromStore(CPersistentStore& store)
{
    dropIfStale();
    // A paste needs an area with handles already selected. The kind of fill is not part of the
    // payload, so a matrix copied from a texture can be put on a gradient.
    if (!m_preview)
        return false;
    GR_Matrix2x3 matrix;
    if (!ReadPayload(store, matrix))
        return false;
    m_preview->SetMatrix(matrix);
    ModifySelectionPermenantly();
    if (m_current && m_preview)
        m_current->SetMatrix(m_preview->GetMatrix());
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
    // True means the payload was accepted, even if its matrix equalled the current one and nothing
    // was committed.
    return true;
}

// ---------------------------------------------------------------- keys, drawing, cursor

bool DT_EditTransformTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    // Other keys are reported as not handled.
    if (!key.escapeKey())
        return false;
    ResetTool();
    if (CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr)
        canvas->Invalidate();
    return true;
}

void DT_EditTransformTool::Draw(CGraphicOps& ops)
{
    dropIfStale();
    if (!m_selection.IsEmpty())
        m_selection.Draw(ops);
    if (m_current)
        m_current->Draw(ops);
    // Drawn here only when the canvas refused the overlay in drawPreview; otherwise the overlay
    // already shows the preview.
    if (m_overlayPending && m_state == kDragging && m_preview)
        m_preview->Draw(ops);
}

int DT_EditTransformTool::GetCursor(const UT_Point& point)
{
    using Cursor = RM_CursorManagerInterface;
    DT_TransformManipulator::Id handle = DT_TransformManipulator::kNone;
    dropIfStale();
    const CGraphicOps* ops = GetCurrentGrOps();
    if (m_state == kDragging) {
        // During a drag the pressed handle decides, even when the pointer is no longer over it.
        handle = m_picked.GetId();
    } else {
        if (!m_current)
            return Cursor::kSelect;
        handle = ops ? m_current->IsOverManipulator(point, *ops) : DT_TransformManipulator::kNone;
    }
    switch (handle) {
    case DT_TransformManipulator::kNone: return Cursor::kSelect;
    case DT_TransformManipulator::kMove: return Cursor::kDrag;
    case DT_TransformManipulator::kRotate: return Cursor::kRotateC;
    case DT_TransformManipulator::kScaleFirst:
    case DT_TransformManipulator::kScaleSecond:
    case DT_TransformManipulator::kScaleBoth: {
        // Taken from the preview, so the resize arrow turns along with the handles while they are
        // dragged.
        const double angle = m_preview && ops ? m_preview->GetAngleInDegreeForManipulator(handle, *ops) : 0.0;
        return Cursor::GetClosestDirectionnalCursor(angle);
    }
    case DT_TransformManipulator::kSkewSecond:
    case DT_TransformManipulator::kSkewFirst: return Cursor::kPerspectiveAction;
    default: return Cursor::kNoCursor;
    }
}

// ---------------------------------------------------------------- the tool record

bool DT_EditTransformTool::StoreSelection(CPersistentStore& store)
{
    store << m_context->GetCurrentDrawingId();
    // A stale contour is recorded as no selection; unlike the handlers, this does not reset the
    // tool.
    GR_Layer* layer = m_current && m_contour && holdsLiveContour() ? m_layer : nullptr;
    int32_t index = -1;
    // A contour is recorded by its layer's position and its index there, since pointers mean
    // nothing in a record. A layer without a node has no position, so index stays -1 and the flag
    // becomes 0.
    if (layer && layer->GetLayerNode())
        for (int i = 0; i < layer->GetNumContours(); ++i)
            if (*layer->GetContourByNdx(i) == m_contour)
                index = i;
    store << int32_t(index >= 0 ? 1 : 0);
    if (index >= 0) {
        store << UT_NodePosition(layer->GetLayerNode());
        store << index;
    }
    return true;
}

bool DT_EditTransformTool::RestoreSelection(CPersistentStore& store)
{
    // Done first, so the early returns below leave the tool empty.
    ResetTool();
    AS_DrawingKey key;
    store >> key;
    int32_t present = 0;
    store >> present;
    // A record without a contour is a valid one, so this counts as success.
    if (!present)
        return true;
    UT_NodePosition position;
    store >> position;
    int32_t index = -1;
    store >> index;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context->GetDrawingObj());
    // Checked only after the position and index are read, so that a mismatch still leaves the
    // store past the whole record.
    if (key != m_context->GetCurrentDrawingId() || !drawing)
        return false;
    GR_Layer* layer = drawing->GetLayerAt(position);
    // The layer may have gone or hold fewer contours than when stored: index 3 in a layer that now
    // has 3 contours is refused.
    if (!layer || index < 0 || index >= layer->GetNumContours())
        return false;
    GR_Contour* contour = *layer->GetContourByNdx(index);
    if (!DT_DrawingSelection::IsSelectableContour(contour))
        return false;
    // Stands in for a mouse pick, so the contour enters the selection by the same call as in
    // OnLButtonDown.
    GR_SolidContourData picked(contour, layer);
    m_selection.AddToSelection(GetDrawingAccess(), &picked);
    SelectContour(contour);
    // False when the contour was found but its colour has no handles.
    return m_current != nullptr;
}

// ---------------------------------------------------------------- the tool table

void DT_AddEditTransformToolRow()
{
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kEditTexture, [](DT_ToolContext& context) -> CDrawTool* {
        return new DT_EditTransformTool(&context);
    });
}

namespace {

// The initialiser adds the row during static initialisation, so the tool needs no explicit
// registration call; the bool only gives it something to initialise.
const bool g_registered = [] {
    DT_AddEditTransformToolRow();
    return true;
}();

} // namespace
