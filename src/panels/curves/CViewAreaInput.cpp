// Mouse and keyboard of the function-curve graph: hit tests of keys, handles
// and frames, the selection, the three drag modes of a key, handle drags, the
// zoom and grabber tools and the tool cursors. Edits go straight to the
// adapter; the owner (the editor) turns each finished drag into an undo step.
#include "panels/curves/CViewArea.h"

#include "core/platform/PL_DeviceContext.h"
#include "core/platform/PL_Keyboard.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "motion/C3DFunction.h"
#include "motion/C3DFunctionAdapter.h"
#include "motion/CFunctionAdapter.h"
#include "panels/curves/CurveValueUnits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

namespace {

// Frames and values a drag may reach, in stored units.
constexpr double kDragLimit = 700000.0;

PL_Keyboard::Flags LiveKeys() { return PL_Keyboard::Flags(true); }

// Rounds halves away from zero, so positive and negative values behave alike: 1.237 becomes 123.7,
// then floor(124.2) = 124 and 1.24, while -1.237 goes through ceil(-124.2) = -124 to -1.24.
double RoundToHundredths(double v)
{
    const double q = v / 0.01;
    return (q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5)) * 0.01;
}

} // namespace

// ---------------------------------------------------------------- modifiers

bool CViewArea::key_addKeyPoint()
{
    // Each of the tests for adding, deleting and forced moving demands its exact set of modifiers.
    // At most one of them is true for a given keyboard state, so callers may ask in any order.
    const PL_Keyboard::Flags k = LiveKeys();
    return k.IsAlternatePressed() && !k.IsShiftPressed() && !k.IsControlPressed() && !k.IsCommandPressed();
}

bool CViewArea::key_deleteKeyPoint()
{
    const PL_Keyboard::Flags k = LiveKeys();
    return k.IsShiftPressed() && k.IsAlternatePressed() && !k.IsControlPressed() && !k.IsCommandPressed();
}

// The same modifier as for adding a key; the active tool decides which meaning applies.
bool CViewArea::key_zoomOut() { return key_addKeyPoint(); }

bool CViewArea::key_forceMovePoint()
{
    const PL_Keyboard::Flags k = LiveKeys();
    return k.IsCommandPressed() && !k.IsShiftPressed() && !k.IsControlPressed() && !k.IsAlternatePressed();
}

bool CViewArea::key_givePriorityToKeyPoint()
{
    // False whenever Shift and Alt are both down, whatever else is held. hitTestAt then prefers a
    // handle to a key lying under the same spot.
    const PL_Keyboard::Flags k = LiveKeys();
    return !(k.IsShiftPressed() && k.IsAlternatePressed());
}

// ---------------------------------------------------------------- cursor and owner

void CViewArea::UpdateCursor()
{
    RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance;
    if (!cursors)
        return;
    using C = RM_CursorManagerInterface;
    C::Cursor cursor = C::kNoCursor;
    switch (m_tool) {
    case SUI_FECommon::kSelect:
        // Outside the graph the modifiers do not change the select tool's cursor, which stays the
        // arrow.
        if (m_mouseInside && key_addKeyPoint())
            cursor = C::kFunctionAddControlPoint;
        else if (m_mouseInside && key_deleteKeyPoint())
            cursor = C::kFunctionDeleteControlPoint;
        else
            cursor = C::kArrow;
        break;
    case SUI_FECommon::kZoom: cursor = key_zoomOut() ? C::kZoomOut : C::kZoomIn; break;
    case SUI_FECommon::kGrabber: cursor = m_buttonDown ? C::kHandClose : C::kHandOpen; break;
    // The remaining tools leave the current cursor alone.
    default: return;
    }
    cursors->ChangeCursor(cursor, PL_Window(this));
}

CViewAreaOwner* CViewArea::owner() const
{
    // An owner set explicitly wins over the editor widget. The result is null when the editor does
    // not implement the interface, so every caller tests it.
    return m_owner ? m_owner : dynamic_cast<CViewAreaOwner*>(m_editor);
}

C3DFunctionAdapter* CViewArea::pathAdapter() const { return dynamic_cast<C3DFunctionAdapter*>(m_function); }

// ---------------------------------------------------------------- hit tests

int CViewArea::hitTestKeyPointAt(double x, double y, int tolerance, bool& hit)
{
    hit = false;
    if (!m_function)
        return -1;
    const CFunctionPointList& keys = m_function->GetPointList();
    double best = 999999.0;
    int result = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const VS_Vector d = WtoD(m_startFrame + keys[i]->GetFrame(), FtoD(keys[i]->GetValue()));
        const double dx = d.x - x, dy = d.y - y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        // The first hit must beat the tolerance and later ones the best distance so far. With a
        // tolerance of 6 and distances of 5, 3 and 4, key 1 wins; of equal distances the earlier
        // key stays. The comparison is strict, so a tolerance of 0 never hits, which SetSelection
        // relies on.
        const double limit = result < 0 ? tolerance : best;
        if (distance < limit) {
            result = static_cast<int>(i);
            hit = true;
            best = distance;
        }
    }
    if (result >= 0)
        return result;
    // Without a hit, the key on the frame under the mouse is returned however far away it is
    // vertically, and hit stays false so callers can tell the two cases apart. The comparison is
    // with a whole frame, so a key on a fractional frame is not found this way.
    const int frame = findNearestFrame(x) - m_startFrame;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]->GetFrame() == frame)
            return static_cast<int>(i);
    return -1;
}

int CViewArea::hitTestKeyPoint(const QPoint& point, int tolerance, bool& hit)
{
    return hitTestKeyPointAt(point.x(), point.y(), tolerance, hit);
}

int CViewArea::hitTestKeyPoint(const VS_Vector& point, int tolerance, bool& hit)
{
    return hitTestKeyPointAt(point.x, point.y, tolerance, hit);
}

int CViewArea::hitTestControlPoint(const QPoint& point)
{
    // Cleared before every test, so a miss also drops the handle selected earlier.
    m_selectedHandle = -1;
    if (!m_function || m_selectedKey < 0)
        return -1;
    CFunctionPoint* key = m_function->GetKeyPoint(static_cast<short>(m_selectedKey));
    if (!key)
        return -1;
    // Together with the handle's rectangle below this gives the reach of a hit: the two overlap
    // when mouse and handle are at most 13 pixels apart on each axis. For instance, the handle's
    // left side hx - 6 meets the mouse's right side x + 7 up to hx - x = 13.
    const QRect mouse(QPoint(point.x() - 5, point.y() - 5), QPoint(point.x() + 7, point.y() + 7));
    auto under = [&](const CUIControlPoint* h) {
        if (!h)
            return false;
        const VS_Vector d = WtoD(m_startFrame + h->GetFrame(), FtoD(h->GetValue()));
        const int hx = DevicePixel(d.x), hy = DevicePixel(d.y);
        if (!QRect(QPoint(hx - 6, hy - 6), QPoint(hx + 8, hy + 8)).intersects(mouse))
            return false;
        m_selectedHandle = h->GetControlPointID();
        return true;
    };
    // The left handle is tested first and wins when both lie under the mouse. A lone key is first
    // and last at once, so neither of its handles can be hit.
    if (m_selectedKey > 0 && under(key->GetLeftControlPoint()))
        return m_selectedKey;
    if (m_selectedKey < m_function->GetPointCount() - 1 && under(key->GetRightControlPoint()))
        return m_selectedKey;
    return -1;
}

int CViewArea::hitTestAt(double x, double y, const QPoint& whole, int tolerance, bool keyPriority)
{
    // Despite its name, m_handleHit also records that a key lies within the tolerance. It means
    // that something was hit directly, and the drag code reads it that way; it is false when a key
    // was merely found by its frame.
    int k = hitTestKeyPointAt(x, y, tolerance, m_handleHit);
    // Looks at the handles of the key selected so far, not of the key just found, so a key has to
    // be selected before its handles can be picked.
    int c = m_oneDimensional ? -1 : hitTestControlPoint(whole);
    if (k >= 0 && c >= 0) {
        // When both are found, the key wins if it was hit directly and has priority. A key that
        // merely shares the frame gives way to the handle.
        if (m_handleHit && keyPriority)
            c = -1;
        else
            k = -1;
    }
    if (k >= 0) {
        m_selectionType = kSelectKey;
        return k;
    }
    if (c >= 0) {
        m_handleHit = true;
        m_selectionType = kSelectHandle;
        return c;
    }
    // The return value depends on the selection type set here: a key number for a key, the number
    // of the handle's own key for a handle, and an absolute frame for a frame.
    m_selectionType = kSelectFrame;
    return findNearestFrame(x);
}

int CViewArea::hitTest(const QPoint& point, int tolerance, bool keyPriority)
{
    return hitTestAt(point.x(), point.y(), point, tolerance, keyPriority);
}

int CViewArea::hitTest(const VS_Vector& point, int tolerance, bool keyPriority)
{
    // Keys are tested at the unrounded position, handles at the nearest whole pixel.
    return hitTestAt(point.x, point.y, QPoint(DevicePixel(point.x), DevicePixel(point.y)), tolerance, keyPriority);
}

// ---------------------------------------------------------------- selection

void CViewArea::CheckSelection(const QPoint& point, int tolerance, bool keyPriority, bool fromSweep)
{
    if (!m_function)
        return;
    const int r = hitTest(point, tolerance, keyPriority);
    switch (m_selectionType) {
    case kSelectKey:
        // r is a key number in this case. If the function has no such key, the previous key and
        // frame stay selected.
        if (CFunctionPoint* key = m_function->GetKeyPoint(static_cast<short>(r))) {
            m_selectedKey = r;
            m_selectedFrame = m_startFrame + static_cast<int>(key->GetFrame());
        }
        Refresh();
        break;
    case kSelectHandle:
        // A press on a handle counts as a drag at once, without the distance test a key gets in
        // mouseMoveEvent. A sweep passing over a handle must not start one.
        if (!fromSweep)
            m_dragged = true;
        break;
    case kSelectFrame:
        // r is an absolute frame here. Dropping the key also removes its handles from the next hit
        // test.
        m_selectedFrame = r;
        m_selectedKey = -1;
        Refresh();
        break;
    default: break;
    }
    emit ViewAreaSelChanged(static_cast<uint>(m_selectionType));
}

void CViewArea::CheckSelection(const VS_Vector& point, int tolerance, bool keyPriority, bool fromSweep)
{
    if (!m_function)
        return;
    const int r = hitTest(point, tolerance, keyPriority);
    // Leaves key and frame as they were and emits nothing, unlike the overload for whole pixels,
    // which has no such test. hitTest has already set the selection type by then.
    if (r == -1)
        return;
    switch (m_selectionType) {
    case kSelectKey:
        if (CFunctionPoint* key = m_function->GetKeyPoint(static_cast<short>(r))) {
            m_selectedKey = r;
            m_selectedFrame = m_startFrame + static_cast<int>(key->GetFrame());
        }
        Refresh();
        break;
    case kSelectHandle:
        if (!fromSweep)
            m_dragged = true;
        break;
    case kSelectFrame:
        m_selectedFrame = r;
        m_selectedKey = -1;
        Refresh();
        break;
    default: break;
    }
    // Listeners hear of the change when a frame is selected; the overload for whole pixels emits
    // without this condition.
    if (m_selectedFrame >= 0)
        emit ViewAreaSelChanged(static_cast<uint>(m_selectionType));
}

void CViewArea::SetSelection(double frame, double value, bool useValue)
{
    if (!m_function)
        return;
    // frame is absolute while ValueAt counts from the function's start, hence the subtraction. A
    // given value is taken as already being in the displayed unit.
    const double y = useValue ? value : FtoD(m_function->ValueAt(frame - m_startFrame));
    const VS_Vector p = WtoD(frame, y);
    // With no key selected, hitTestControlPoint finds nothing, so the result is a key or a frame
    // and never a handle.
    m_selectedKey = -1;
    m_selectedHandle = -1;
    // A tolerance of 0 rules out a direct hit, so the key is found by its frame alone and
    // m_handleHit stays false. A selection made here therefore does not count as a key grabbed by
    // the mouse.
    CheckSelection(p, 0, true, false);
}

// ---------------------------------------------------------------- drag modes

void CViewArea::CheckSelectionModifier()
{
    if (!m_function || m_selectedFrame < 0)
        return;
    // A key found through its frame does not count; the mouse has to be on the key itself to start
    // a drag mode.
    const bool keyHit = m_selectionType == kSelectKey && m_handleHit;
    // An unlocked path key has no frame of its own to copy or re-time from.
    C3DFunctionAdapter* path = pathAdapter();
    const bool refused = keyHit && path && !path->GetLockedInTime(static_cast<short>(m_selectedKey));
    CViewAreaOwner* o = owner();
    // On a key this modifier starts a duplicating drag, elsewhere it asks the owner to add a key.
    if (key_addKeyPoint()) {
        if (keyHit) {
            if (!refused)
                StartInteractiveDuplicateMode();
        } else if (o) {
            o->OnToolBtnClicked(SUI_FECommon::kAdd);
        }
    } else if (key_forceMovePoint()) {
        // A refused key does nothing here and does not fall through to move mode, although an
        // unlocked key can still have its value moved without a modifier.
        if (keyHit && !refused)
            StartInteractiveTimingMode();
    } else if (key_deleteKeyPoint()) {
        if (o)
            o->OnToolBtnClicked(SUI_FECommon::kDelete);
    } else if (keyHit) {
        // Reached with no modifier and also with combinations not tested above, such as Shift
        // alone.
        StartInteractiveMoveMode();
    }
}

// The graph owns both snapshots. Clearing the pointers makes repeated calls harmless, and
// restoreSnapshot takes null as nothing to restore.
void CViewArea::deleteSnapshots()
{
    delete m_functionSnapshot;
    m_functionSnapshot = nullptr;
    delete m_pathSnapshot;
    m_pathSnapshot = nullptr;
}

// Begins a drag mode by copying the function underneath the adapter, not the adapter itself, so
// the adapter and the pointer to it remain valid during the drag. The flag is set even if there
// was nothing to copy.
void CViewArea::startMode(bool& flag, bool timed)
{
    if (!m_function)
        return;
    flag = true;
    // The start frame stays fixed as the source of the key, while m_modeFrame follows the last
    // frame handled. As they begin equal, nothing happens until the mouse reaches another frame.
    if (timed)
        m_modeStartFrame = m_modeFrame = m_selectedFrame;
    deleteSnapshots();
    if (C3DFunctionAdapter* path = pathAdapter()) {
        if (C3DFunction* p = path->Path())
            m_pathSnapshot = p->Duplicate(true);
    } else if (auto* adapter = dynamic_cast<CFunctionAdapter*>(m_function)) {
        if (CFunctionBase* f = adapter->Function())
            m_functionSnapshot = f->Duplicate(true);
    }
}

void CViewArea::StartInteractiveMoveMode() { startMode(m_moveMode, false); }
void CViewArea::StartInteractiveDuplicateMode() { startMode(m_duplicateMode, true); }
void CViewArea::StartInteractiveTimingMode() { startMode(m_timingMode, true); }

void CViewArea::EndInteractiveMode()
{
    if (m_moveMode) {
        m_moveMode = false;
        deleteSnapshots();
    } else if (m_duplicateMode || m_timingMode) {
        m_duplicateMode = m_timingMode = false;
        deleteSnapshots();
        // Move mode does not use these two frames, so its branch leaves them alone.
        m_modeStartFrame = m_modeFrame = -1;
    }
}

// Puts the function back to its state at the start of the mode, so that a step works from the
// original and changes do not add up over a drag.
void CViewArea::restoreSnapshot()
{
    if (C3DFunctionAdapter* path = pathAdapter()) {
        if (m_pathSnapshot && path->GetBox()) {
            C3DFunction* old = path->GetBox()->Get();
            // A copy of the snapshot goes in, because the snapshot itself is needed again for the
            // next step. The old function is deleted after the box holds the new one, so the box
            // never points at a deleted function. handleArrowTool looks its key up after this call
            // for the same reason.
            path->GetBox()->Set(m_pathSnapshot->Duplicate(true));
            delete old;
            path->RebuildPointList();
        }
    } else if (auto* adapter = dynamic_cast<CFunctionAdapter*>(m_function)) {
        if (m_functionSnapshot && adapter->GetBox()) {
            CFunctionBase* old = adapter->GetBox()->Get();
            adapter->GetBox()->Set(m_functionSnapshot->Duplicate(true));
            delete old;
        }
    }
}

// Applies one drag step for an absolute frame and a value in the displayed unit. What it does
// follows from the selection type and, for a key, from the active mode; the owner is told before
// and after each edit.
void CViewArea::handleArrowTool(double frame, double value)
{
    if (!m_function)
        return;
    const double rel = frame - m_startFrame;
    // The limit applies in the stored unit, so the conversion has to come before the clamp.
    const double v = std::clamp(DtoF(value), -kDragLimit, kDragLimit);
    CViewAreaOwner* o = owner();
    C3DFunctionAdapter* path = pathAdapter();
    auto* adapter = dynamic_cast<CFunctionAdapter*>(m_function);
    // A copy made at r takes the value the curve had there, as the adapter allows.
    auto validateAt = [&](int r) {
        if (!adapter || m_selectedKey < 0)
            return;
        double val = m_function->ValueAt(r);
        // The adapter may change val here; the key is moved only if the result differs from what
        // the curve already has at r.
        adapter->ValidateKeyPointMove(static_cast<short>(m_selectedKey), val);
        if (m_function->ValueAt(r) != val) {
            double out = r;
            m_function->MovePoint(static_cast<short>(m_selectedKey), val, out);
        }
    };
    if (m_selectionType == kSelectKey) {
        // Rounds to the nearest frame for positive values: 12.6 becomes 13 and 12.4 becomes 12.
        // The cast cuts towards zero, so -1.2 + 0.5 = -0.7 gives frame 0, while -1.6 gives -1 and
        // is turned away by the tests for r >= 0.
        const int r = static_cast<int>(rel + 0.5);
        const int a = m_startFrame + r;
        const int from = m_modeStartFrame - m_startFrame;
        if (m_timingMode) {
            // Re-timing depends on the frame alone, so mouse moves within the frame handled last
            // are skipped.
            if (r >= 0 && a != m_modeFrame) {
                restoreSnapshot();
                // Back on the starting frame the restored function is already the result. Going on
                // would copy the key onto its own frame and then remove the key there.
                if (r != from) {
                    if (o)
                        o->ViewAreaSelectionWillMove(true);
                    if (path) {
                        int number = m_selectedKey;
                        path->DuplicatePoint(from, r, true, number);
                        m_selectedKey = number;
                    } else {
                        m_selectedKey = m_function->DuplicatePoint(from, r, true);
                    }
                    // The original goes after the copy has been made from it. It is looked up by
                    // frame because inserting a copy before it shifts its number.
                    m_function->RemovePoint(m_function->GetKeyPointNumber(from));
                    // Removing a key in front of the copy moves the copy down by one. With keys at
                    // 0, 10, 20 and 30, dragging 10 to 25 puts the copy at number 3; once number 1
                    // is gone it is number 2. A copy placed before the original keeps its number.
                    if (r > from)
                        --m_selectedKey;
                    // Must follow the removal and the correction above, since it moves the key by
                    // its final number.
                    if (!path)
                        validateAt(r);
                    if (o)
                        o->ViewAreaSelectionHasMoved(true);
                }
                m_modeFrame = m_selectedFrame = a;
            }
        } else if (m_duplicateMode) {
            if (r >= 0 && a != m_modeFrame) {
                restoreSnapshot();
                // False tells the owner that this step adds a key; the other kinds of drag pass
                // true.
                if (o)
                    o->ViewAreaSelectionWillMove(false);
                if (path) {
                    int number = m_selectedKey;
                    path->DuplicatePoint(from, r, true, number);
                    m_selectedKey = number;
                } else {
                    m_selectedKey = m_function->DuplicatePoint(from, r, true);
                    validateAt(r);
                }
                if (o)
                    o->ViewAreaSelectionHasMoved(false);
                m_modeFrame = a;
            }
        } else if (m_moveMode) {
            // No test for a changed frame here, because the value follows every mouse move.
            restoreSnapshot();
            if (o)
                o->ViewAreaSelectionWillMove(true);
            if (CFunctionPoint* key = m_function->GetKeyPoint(static_cast<short>(m_selectedKey))) {
                double moved = v;
                // The key's own frame is passed back, so the drag changes the value and not the
                // time.
                double keyFrame = key->GetFrame();
                m_function->MovePoint(static_cast<short>(m_selectedKey), moved, keyFrame);
            }
            if (o)
                o->ViewAreaSelectionHasMoved(true);
        }
    } else {
        if (o)
            o->ViewAreaSelectionWillMove(true);
        // A handle drag has no snapshot and works on the live function. Holding the modifier for a
        // forced move asks for kC1 in place of kG0, and it is read at each step, so it can change
        // during the drag. The frame is passed unrounded, so handles may stand between frames.
        const auto mode = key_forceMovePoint() ? CFunctionBase::kC1 : CFunctionBase::kG0;
        m_function->MoveControlPoint(static_cast<short>(m_selectedHandle), mode, rel, v);
        if (o)
            o->ViewAreaSelectionHasMoved(true);
    }
    Refresh();
}

// ---------------------------------------------------------------- tools

void CViewArea::handleSingleZoomTool() { Zoom(key_zoomOut(), false); }

void CViewArea::handleRubberBandZoomTool(bool dragging, const QPoint& position)
{
    const bool option = LiveKeys().IsAlternatePressed();
    if (dragging) {
        // While Option is held the band keeps its last shape and is hidden below.
        if (!option)
            m_zoomBand = QRect(m_bandOrigin, position).normalized();
        // The band spans both corner pixels: a drag of 14 pixels makes it 15 wide.
        m_smallZoomDrag = m_zoomBand.height() - 1 <= 14 && m_zoomBand.width() - 1 <= 14;
        // A band of one pixel means the mouse has not left the press position, so nothing is shown
        // yet.
        if (m_zoomBand.width() > 1 || m_zoomBand.height() > 1) {
            if (!m_rubberBand)
                m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
            m_rubberBand->setGeometry(m_zoomBand);
            if (m_rubberBand->isHidden())
                m_rubberBand->show();
        }
        if (option && m_rubberBand)
            m_rubberBand->hide();
        return;
    }
    if (option)
        return;
    handleRubberBandZoomTool(false, QRect(m_bandOrigin, position));
}

// ---------------------------------------------------------------- events

void CViewArea::mousePressEvent(QMouseEvent* event)
{
    // Key events reach the widget that has the focus, and the cursor follows the modifiers through
    // them.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_buttonDown = true;
    // A click without any mouse move never reaches the band code, so it has to start out as a
    // small drag to zoom once at the release.
    m_smallZoomDrag = true;
    m_lastMouse = pos;
    UpdateCursor();
    switch (m_tool) {
    case SUI_FECommon::kSelect:
        // The margin of 5 pixels lets keys on the very edge of the area be grabbed from just
        // outside it.
        if (m_area.adjusted(-5, -5, 5, 5).contains(pos)) {
            CheckSelection(pos, 6, key_givePriorityToKeyPoint(), false);
            // Must follow CheckSelection, which sets the selection type, the key and m_handleHit
            // that choose the drag mode.
            CheckSelectionModifier();
        }
        break;
    case SUI_FECommon::kZoom:
        m_bandOrigin = pos;
        m_zoomBand = QRect(pos, pos);
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        break;
    default: break;
    }
    event->accept();
}

void CViewArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    switch (m_tool) {
    case SUI_FECommon::kZoom: handleRubberBandZoomTool(true, pos); break;
    case SUI_FECommon::kGrabber:
        m_dragged = true;
        handleGrabberTool(pos.x(), pos.y());
        break;
    case SUI_FECommon::kSelect:
        // A press that hit neither key nor handle turns the drag into a sweep that selects what
        // lies under the mouse. Once begun it lasts until the button is released, even when it
        // passes directly over a key.
        if (m_sweeping || m_selectedFrame < 0 || m_selectionType == kSelectFrame || !m_handleHit) {
            m_lastMouse = pos;
            CheckSelection(pos, 6, true, true);
            Refresh();
            m_sweeping = true;
        } else {
            const VS_Vector w = DtoW(pos.x(), pos.y());
            // Rounded in the displayed unit, before handleArrowTool converts it to the stored one.
            const double value = RoundToHundredths(w.y);
            if (m_selectionType == kSelectKey && !m_dragged) {
                bool hit = false;
                // The first step of a key drag has to find the selected key again, either as the
                // nearest within 10 pixels or by its frame. Otherwise this move is ignored; once
                // m_dragged is set the mouse may go anywhere.
                if (hitTestKeyPoint(pos, 10, hit) != m_selectedKey)
                    break;
            }
            m_dragged = true;
            handleArrowTool(w.x, value);
        }
        break;
    default: break;
    }
    event->accept();
}

void CViewArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Comes before the button test, so releasing any button hides the band.
    if (m_rubberBand)
        m_rubberBand->hide();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_dragged)
        Refresh();
    m_dragged = false;
    m_buttonDown = false;
    UpdateCursor();
    switch (m_tool) {
    case SUI_FECommon::kSelect:
        // Mirrors the condition in mouseMoveEvent, so a sweep ends without telling the owner. A
        // plain click on a key does get here, even though nothing moved.
        if (!m_sweeping && m_selectedFrame >= 0 && m_selectionType != kSelectFrame && m_handleHit) {
            if (CViewAreaOwner* o = owner())
                o->ViewAreaSelectionEndMove(m_moveMode);
            // Has to come after the call to the owner, which is passed m_moveMode before this
            // clears it.
            EndInteractiveMode();
        }
        break;
    case SUI_FECommon::kZoom:
        if (m_smallZoomDrag)
            handleSingleZoomTool();
        else
            handleRubberBandZoomTool(false, event->position().toPoint());
        break;
    default: break;
    }
    // Reset after the switch, because the select case still needs to know whether this was a
    // sweep.
    m_sweeping = false;
    event->accept();
}

void CViewArea::keyPressEvent(QKeyEvent* event)
{
    // A held key repeats without changing the modifiers, so one update per press is enough. The
    // event is then ignored so that it goes on to the parent widget.
    if (!event->isAutoRepeat())
        UpdateCursor();
    event->ignore();
}

void CViewArea::keyReleaseEvent(QKeyEvent* event)
{
    // Letting go of a modifier has to bring back the tool's plain cursor even if the mouse does
    // not move.
    UpdateCursor();
    event->ignore();
}
