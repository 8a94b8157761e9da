/*
 * Runs text editing on the canvas as a state machine over m_mode. A press picks the mode from what
 * lies under the point, moves change either the cached box corners or the text selection, and the
 * release hands the result to the text access and returns to typing. The access comes from the
 * tool context and is fetched again at the start of most interactions, because the current drawing
 * can change between events. In m_corners the edge from 0 to 1 gives the width and corner 2
 * carries the handle. While typing, the tool holds the keyboard and a timer alternately draws and
 * erases the caret on an overlay.
 */
#include "drawtools/text/DT_TextTool.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "core/base/UT_Logging.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "core/store/CPersistentStore.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VU_Shapes.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/text/GR_TextLayer.h"
#include "views/overlay/DT_OverlayWindow.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolTable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_TextTool", text)); }

// Handle and border reach, in model units.
constexpr double kHandleReach = 40.0;
constexpr double kBorderReach = 20.0;
// No text box is made or dragged narrower than this.
constexpr double kMinimumWidth = 100.0;

double Dot(const GR_Vector2d& a, const GR_Vector2d& b) { return a.x * b.x + a.y * b.y; }

// Projects p onto the line through a and b and clamps the parameter to the segment, so points past
// an end measure to that end. With a = (0,0), b = (100,0) and p = (130,40), t is 1.3, clamped to
// 1, and the distance is 50. A segment of zero length uses t = 0 and gives the distance to a.
double DistanceToSegment(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b)
{
    const GR_Vector2d ab = b - a;
    const double length2 = Dot(ab, ab);
    double t = length2 > 0.0 ? Dot(p - a, ab) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.GetDistance(a + ab * t);
}

void DrawClosedPolyline(CGraphicOps& ops, const GR_Point2d corners[4], const VS_RGBA& colour)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas)
        return;
    canvas->AddColor(colour);
    canvas->BeginPolyline();
    // Five vertices for four corners: index 4 wraps to corner 0 and closes the outline.
    for (int i = 0; i <= 4; ++i) {
        const GR_Point2d& c = corners[i % 4];
        canvas->AddVertice(VS_Vector(float(c.x), float(c.y), 0.0f));
    }
    canvas->EndObject();
}

// Registers the tool during static initialisation, so no explicit call is needed to add its row to
// the tool table.
const bool s_registered = [] {
    DT_TextTool::RegisterInToolTable();
    return true;
}();

}  // namespace

DT_TextTool::DT_TextTool(DT_ToolContext* context) : CDrawTool(context)
{
    // The timer is a member as well as a child. Members are destroyed before the QObject base, so
    // it leaves the child list before the base would delete its children.
    m_blink.setParent(this);
    connect(&m_blink, &QTimer::timeout, this, &DT_TextTool::OnBlinkTimeout);
}

DT_TextTool::~DT_TextTool()
{
    m_blink.stop();
    // StartTyping grabbed the keyboard, so a tool destroyed while typing has to give it back.
    if (m_mode == kTyping)
        if (DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr)
            manager->releaseKeyboard();
}

void DT_TextTool::RegisterInToolTable()
{
    (void)s_registered;
    DT_ToolTable::Instance().AddRow(1, DT_DrawingToolManager::kText,
                                    [](DT_ToolContext& context) -> CDrawTool* { return new DT_TextTool(&context); });
}

// ---------------------------------------------------------------- helpers

GR_Point2d DT_TextTool::toModel(const UT_Point& point) const
{
    // Without graphic ops the device coordinates are returned unchanged.
    GR_Point2d p(point.x, point.y);
    if (CGraphicOps* ops = GetCurrentGrOps())
        ops->DeviceToModel(point, p);
    return p;
}

DT_TextAccess* DT_TextTool::currentAccess() const
{
    // The cast yields null for a null context as well as for one that is not a vector context, so
    // callers test only the result.
    auto* vector = dynamic_cast<DT_VectorToolContext*>(m_context);
    return vector ? vector->GetCurrentTextAccess() : nullptr;
}

void DT_TextTool::refreshCorners()
{
    // Without an access the old corners stay as they are.
    if (m_access)
        m_access->GetCurrentBox(m_corners);
}

void DT_TextTool::invalidate() const
{
    if (DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr)
        manager->InvalidateView();
}

void DT_TextTool::showCaretNow()
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
    if (!manager || !manager->GetDrawingView() || !canvas || !canvas->GetCanvas())
        return;
    // Forces the drawing phase, so the caret appears at once instead of at the next tick.
    // OnBlinkTimeout then flips the phase, and restarting the timer keeps the caret visible for a
    // whole interval.
    m_phase = true;
    OnBlinkTimeout();
    if (m_blink.isActive())
        m_blink.start();
}

bool DT_TextTool::PointIsOnHandle(const GR_Point2d& p) const
{
    // Corner 2 is also where Draw paints the handle, so the two must change together.
    return p.GetDistance(m_corners[2]) <= kHandleReach;
}

bool DT_TextTool::PointIsOnBorder(const GR_Point2d& p) const
{
    // The modulo adds the closing edge from corner 3 back to corner 0. Only the outline counts: a
    // point deep inside the box is not on the border.
    for (int i = 0; i < 4; ++i)
        if (DistanceToSegment(p, m_corners[i], m_corners[(i + 1) % 4]) <= kBorderReach)
            return true;
    return false;
}

// ---------------------------------------------------------------- typing

void DT_TextTool::StartTyping()
{
    m_mode = kTyping;
    if (DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr)
        manager->grabKeyboard();
    // The flash time covers a full on and off cycle, so each tick gets half of it: 1000 ms gives a
    // tick every 500 ms. The lower bound keeps the interval from becoming zero or negative.
    m_blink.start(std::max(1, QGuiApplication::styleHints()->cursorFlashTime() / 2));
}

// Leaves the tool in kIdle whatever the mode was before. The current text layer is not touched;
// ResetTool clears that.
void DT_TextTool::StopTyping()
{
    m_blink.stop();
    if (DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr)
        manager->releaseKeyboard();
    m_mode = kIdle;
}

// Reached from the timer and directly from showCaretNow, so it checks everything it needs itself.
void DT_TextTool::OnBlinkTimeout()
{
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = m_context ? m_context->GetCanvas() : nullptr;
    if (!manager || !ops || !canvas)
        return;
    GR_GraphicOpsCanvas bound(*ops, canvas->GetCanvas());
    if (CCanvasViewInterface* view = manager->GetDrawingView())
        if (DT_OverlayWindow* overlay = view->CreateOverlayWindow())
            DrawTextCursor(*overlay);
}

void DT_TextTool::DrawTextCursor(DT_OverlayWindow& overlay)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_mode != kTyping || !m_access || !ops)
        return;
    GR_Point2d a, b;
    if (!m_access->GetTextCursorWPos(a, b))
        return;
    UT_Point da, db;
    ops->ModelToDevice(a, da);
    ops->ModelToDevice(b, db);
    if (m_phase)
        overlay.DrawTextCursor(*ops, da, db);
    else
        overlay.EraseTextCursor(*ops, da, db);
    // Flips only after the caret was really drawn or erased. The early returns leave the phase
    // alone, so a skipped tick does not upset the alternation.
    m_phase = !m_phase;
}

// ---------------------------------------------------------------- pointer

void DT_TextTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure)
{
    const GR_Point2d p = toModel(point);
    m_access = currentAccess();
    if (!m_access)
        return;
    if (m_mode == kTyping) {
        // Typing may have changed the box since the corners were last read, and the hit tests
        // below rely on them.
        refreshCorners();
        // The order of the tests matters because the areas overlap. A point 15 units from corner 2
        // is within reach of both handle and border, and must resize rather than move; a point
        // just inside the border must move rather than select.
        if (PointIsOnHandle(p)) {
            m_mode = kWidthHandle;
            m_anchorPoint = m_corners[0];
            // Starts from the corner, not from the pressed point, so the first move brings the
            // edge level with the pointer.
            m_lastDrag = m_corners[2];
            m_handlePoint = m_corners[2];
        } else if (PointIsOnBorder(p)) {
            m_mode = kMoving;
            // Starts from the pressed point, so the box keeps its offset to the pointer and does
            // not jump.
            m_lastDrag = p;
            m_anchorPoint = m_corners[0];
            m_handlePoint = m_corners[2];
            m_access->BeginMove();
        } else if (m_access->PointIsOnText(p, false)) {
            m_access->StartHighlighting(p);
            m_mode = kSelecting;
            refreshCorners();
        } else {
            // A press outside the box only ends the edit. It takes another press, now in kIdle, to
            // create a new text object.
            StopTyping();
            m_access->StopEditing();
            ResetTool();
        }
    } else if (m_access->PointIsOnText(p, false)) {
        m_access->StartHighlighting(p);
        m_mode = kSelecting;
        refreshCorners();
    } else {
        m_mode = kCreating;
        m_anchorPoint = p;
        UT_UndoRedoManager* undo = m_context->GetUndoManager();
        // The mark opens before the drawing is loaded and closes after the text is created, so
        // whatever either step records falls within one mark.
        if (undo)
            undo->OpenUndoMark();
        bool existed = false;
        m_context->LoadDrawingObj(&existed);
        // Fetched again because LoadDrawingObj may have just created the drawing.
        m_access = currentAccess();
        // The text is recorded by itself only if the drawing already existed; the label of the
        // mark follows the same flag.
        GR_TextNode* created = m_access ? m_access->CreateNewTextObject(p, p, existed, nullptr, GR_Vector2d(0, 0))
                                        : nullptr;
        if (undo)
            undo->CloseUndoMark(existed ? Tr("New Text Object") : Tr("Create Drawing"));
        // The undo mark is already closed here, so giving up leaves none open.
        if (!created) {
            m_mode = kIdle;
            return;
        }
        m_creationBox = m_access->GetCurrentBox();
        refreshCorners();
        // The box actually created replaces the pressed point as the reference for the width.
        m_anchorPoint = m_corners[0];
        m_handlePoint = m_corners[2];
    }
    // Handles the press as a first move, which in kCreating already widens the outline to the
    // minimum.
    OnMouseMove(flags, &point, &pressure, 1);
}

void DT_TextTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (count == 0 || !m_access)
        return;
    // Only the newest point of a batch is used; the drags need the latest position, not the path
    // to it.
    const GR_Point2d p = toModel(points[count - 1]);
    switch (m_mode) {
    case kWidthHandle: {
        const GR_Vector2d edge = m_corners[1] - m_corners[0];
        const double length = std::sqrt(Dot(edge, edge));
        // An edge without length has no direction and would divide by zero below.
        if (length <= 0.0)
            break;
        const GR_Vector2d direction = edge / length;
        // Keeps only the part of the drag along the width edge, so rotated boxes resize properly
        // too. With corners 0 and 1 at (0,0) and (300,0), a drag from (300,80) to (320,95) gives v
        // = (20,0) and a width of 320.
        const GR_Vector2d v = direction * Dot(p - m_lastDrag, direction);
        const GR_Point2d moved = m_corners[1] + v;
        // Never narrower than the minimum, never turned over.
        if (moved.GetDistance(m_corners[0]) >= kMinimumWidth && Dot(moved - m_corners[0], edge) >= 0.0) {
            m_corners[1] = moved;
            m_corners[2] = m_corners[2] + v;
            // Advances only with an accepted step. At width 150, a pointer going from x = 150 to
            // 40 is refused; coming back to 120 gives v = -30 from the old point and a width of
            // 120, so edge and pointer stay aligned.
            m_lastDrag = p;
        }
        break;
    }
    case kCreating:
        // Only x changes. With the anchor at 200, a pointer at 250 gives 300, while one at 420
        // gives 420.
        m_handlePoint.x = std::max(p.x, m_anchorPoint.x + kMinimumWidth);
        m_corners[1].x = m_handlePoint.x;
        m_corners[2].x = m_handlePoint.x;
        qCDebug(lcTools) << "Current Point : " << p.x;
        break;
    case kSelecting:
        m_access->ContinueHighlighting(p);
        break;
    case kMoving: {
        const GR_Vector2d v = p - m_lastDrag;
        m_lastDrag = p;
        // The cached corners move by the same step as the text object, so the outline keeps up
        // without reading the box again.
        for (GR_Point2d& c : m_corners)
            c += v;
        m_access->MoveTextObject(v);
        break;
    }
    default:
        break;
    }
    invalidate();
}

void DT_TextTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    const GR_Point2d p = toModel(point);
    switch (m_mode) {
    case kWidthHandle:
        // During the drag only m_corners changed; the text block gets its new width here, once.
        if (m_access)
            m_access->SetCurrentTextBlockWidth(m_corners[0].GetDistance(m_corners[1]));
        StartTyping();
        break;
    case kCreating:
        // Strictly greater, so a click or a short drag sets no width. Anchor 200 and handle 300
        // differ by 100 and are skipped; a handle at 420 sets 220.
        if (m_access && m_handlePoint.x - m_anchorPoint.x > kMinimumWidth)
            m_access->SetCurrentTextBlockWidth(m_handlePoint.x - m_anchorPoint.x);
        StartTyping();
        break;
    case kSelecting:
        if (m_access)
            m_access->StopHighlighting(p);
        StartTyping();
        break;
    case kMoving:
        StartTyping();
        if (m_access)
            m_access->EndMove();
        break;
    default:
        StopTyping();
        break;
    }
    invalidate();
    // Has to follow the mode change, since the caret is drawn only in kTyping.
    showCaretNow();
}

void DT_TextTool::OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point& point)
{
    const GR_Point2d p = toModel(point);
    m_access = currentAccess();
    if (!m_access)
        return;
    if (m_mode == kTyping) {
        refreshCorners();
        // A double-click on the handle ends fixed width mode. There is no return, so if the point
        // is also on text, that text is selected as well.
        if (PointIsOnHandle(p) && m_access->IsCurrentInFixedWidthMode())
            m_access->SetFixedWidthMode(false);
    }
    // Hit-tests with select on, so the text under the pointer is current before SelectAll acts on
    // it.
    if (m_access->PointIsOnText(p, true)) {
        m_access->SelectAll();
        if (m_mode == kIdle)
            StartTyping();
    }
    invalidate();
}

// ---------------------------------------------------------------- keys

bool DT_TextTool::OnKeyDown(PL_Keyboard::Key key, bool repeat)
{
    return OnKeyDown(key, repeat, UT_String());
}

// Returns false on every path, even for a key that was used, so the result tells the caller
// nothing. Keys are ignored during a drag.
bool DT_TextTool::OnKeyDown(PL_Keyboard::Key key, bool, const UT_String& text)
{
    if (m_mode == kIdle) {
        invalidate();
        return false;
    }
    if (m_mode != kTyping)
        return false;
    // The drawing may have gone meanwhile (an undo of its creation).
    m_access = currentAccess();
    if (key.escapeKey() || key.code() == Qt::Key_Escape) {
        StopTyping();
        if (m_access)
            m_access->StopEditing();
        ResetTool();
    } else if (m_access) {
        m_access->ManageKeyboardInput(key, text);
    }
    invalidate();
    // Shows the caret at its new place right after the key. After Escape the mode is kIdle and
    // nothing is drawn.
    showCaretNow();
    return false;
}

// ---------------------------------------------------------------- state

void DT_TextTool::ResetTool()
{
    // Clears the layer on the access used so far, before switching to the one the context has now.
    if (m_access)
        m_access->SetCurrentTextLayer(nullptr);
    if (DT_TextAccess* access = currentAccess())
        m_access = access;
    StopTyping();
    DT_DrawingToolManager* manager = m_context ? m_context->GetManager() : nullptr;
    if (manager && manager->GetDrawingView())
        manager->GetDrawingView()->ReleaseOverlayWindow();
    // The next caret must begin by being drawn, not erased.
    m_phase = true;
}

void DT_TextTool::Draw(CGraphicOps& ops)
{
    static const VS_RGBA kEditedBox(0, 200, 255, 255);
    static const VS_RGBA kBox(64, 128, 255, 255);
    static const VS_RGBA kWhite(255, 255, 255, 255);
    switch (m_mode) {
    case kTyping: {
        m_access = currentAccess();
        if (!m_access || !m_access->GetCurrentTextLayer())
            return;
        m_access->DrawCurrentWithSelection(ops);
        // Read again on each paint, so the outline and handle fit the text as it is now.
        refreshCorners();
        DrawClosedPolyline(ops, m_corners, kEditedBox);
        const VS_Vector handle(float(m_corners[2].x), float(m_corners[2].y), 0.0f);
        // The shape of the handle shows the width mode: a square for fixed width, a circle
        // otherwise.
        if (m_access->IsCurrentInFixedWidthMode())
            VU_RendUtils::DrawFixedSizeFilledSquare(ops, handle, 0.0, kBox, kWhite, 7.0);
        else
            VU_RendUtils::DrawFixedSizeFilledCircle(ops, handle, kBox, kWhite, 8.0);
        break;
    }
    case kSelecting:
        if (m_access)
            m_access->DrawCurrentWithSelection(ops);
        DrawClosedPolyline(ops, m_corners, kBox);
        break;
    case kWidthHandle:
    case kCreating:
    case kMoving:
        // In these modes only the outline is drawn here, from the corners the drag has updated.
        DrawClosedPolyline(ops, m_corners, kBox);
        break;
    default:
        break;
    }
}

int DT_TextTool::GetCursor(const UT_Point& point)
{
    enum { kDrag = 3, kLeftRight = 63, kTextAdd = 66, kTextEdit = 67 };
    const GR_Point2d p = toModel(point);
    switch (m_mode) {
    case kTyping:
        // The box follows the text typed since the last paint.
        m_access = currentAccess();
        refreshCorners();
        if (PointIsOnHandle(p))
            return kLeftRight;
        if (PointIsOnBorder(p))
            return kDrag;
        [[fallthrough]];
    case kIdle:
    case kCreating: {
        // Before the first press m_access may still be null, so the context is asked without
        // storing the result.
        DT_TextAccess* access = m_access ? m_access : currentAccess();
        return access && access->PointIsOnText(p, false) ? kTextEdit : kTextAdd;
    }
    case kSelecting:
        return kTextEdit;
    case kWidthHandle:
        return kLeftRight;
    case kMoving:
        return kDrag;
    default:
        return kTextAdd;
    }
}

void DT_TextTool::SetFontProperties(const OB_FontPropUpdateData& data)
{
    if (m_access)
        m_access->SetFontProperties(data, true);
    invalidate();
}

void DT_TextTool::SetPenStyle(const CPenStyle&, const OB_PenStyleUpdateData& data) const
{
    if (data.kind != OB_PenStyleUpdateData::PenColourChanged)
        return;
    if (m_access) {
        // Only the colour follows the pen; applied without an undo step.
        m_access->SetFontProperties(OB_FontPropUpdateData(OB_FontPropUpdateData::kFillColor, false), false);
    } else {
        // With no text access to take the colour, it goes into the global font properties. They
        // are copied, changed and set back, so the other properties survive.
        FUI_GlobalFontPropObservable& observable = FUI_GlobalFontPropObservableInstance();
        OB_FontProperties updated = observable.GetFontProperties();
        const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
        updated.m_colorId = pen ? pen->GetColorID() : m_context->GetPenStyle().GetColorID();
        observable.SetFontProperties(updated);
    }
    invalidate();
}

bool DT_TextTool::SelectionExist() const
{
    // False while a selection is still being dragged; it counts only once the release has returned
    // to kTyping.
    return m_mode == kTyping && m_access && m_access->HasSelection();
}

bool DT_TextTool::SelectAll()
{
    if (!m_access)
        return false;
    m_access->SelectAll();
    return true;
}

void DT_TextTool::SetEmptySelection() {}

bool DT_TextTool::StoreSelection(CPersistentStore& store)
{
    // The layout is the mode and, for kTyping only, the depth followed by that many indexes.
    // RestoreSelection reads the same order and widths, so both must change together.
    store << static_cast<int32_t>(m_mode);
    if (m_mode == kTyping) {
        const UT_NodePosition position = m_access ? m_access->GetCurrentPosition() : UT_NodePosition();
        store << static_cast<uint32_t>(position.Depth());
        for (unsigned index : position.Indexes())
            store << static_cast<uint32_t>(index);
    }
    return true;
}

bool DT_TextTool::RestoreSelection(CPersistentStore& store)
{
    int32_t mode = 0;
    store >> mode;
    m_access = currentAccess();
    // A state stored in the middle of a drag also comes back as idle, and has no position data to
    // read.
    if (mode != kTyping) {
        if (m_access)
            m_access->SetCurrentTextLayer(nullptr);
        ResetTool();
        return true;
    }
    const uint32_t depth = store.ReadCount(4);
    UT_NodePosition position;
    for (uint32_t i = 0; i < depth; ++i) {
        uint32_t index = 0;
        store >> index;
        position.Append(index);
    }
    // Tested only after all indexes are read, so the store is left behind this record even if the
    // position cannot be used.
    if (position.IsEmpty() || !m_access) {
        if (m_access)
            m_access->SetCurrentTextLayer(nullptr);
        ResetTool();
        return true;
    }
    StartTyping();
    m_access->SetCurrentPosition(position);
    // Forced, because there may be no current layer yet; the position must be set first, as the
    // layer is looked up from it.
    m_access->UpdateCurrentTextLayer(true);
    refreshCorners();
    return true;
}
