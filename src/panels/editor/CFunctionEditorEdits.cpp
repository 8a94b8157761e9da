// The curve editing operations of the function-curve editor: the graph's
// selection shown in the fields and buttons, typed values, handles, presets,
// curve types, the constant box, keys added, removed, made uniform and
// locked in time, drags closed into undo steps and the path projections.
#include "panels/editor/CFunctionEditor2.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "panels/controls/CCurveSelectors.h"
#include "panels/controls/CProjectionReshape.h"
#include "panels/controls/CToolsDlg.h"
#include "panels/curves/CViewArea.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "scenetools/SP_Keyframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <cmath>
#include <numbers>

namespace {

using Tools = SUI_FECommon::enFEDTools_t;
constexpr double kPi = std::numbers::pi;

// The hook lives in a function-local static, so it exists from the first call on, whichever
// function asks first. It is returned by reference because SetBeepHook assigns through it and Beep
// calls through it.
CFunctionEditor2::BeepHook& BeepSlot()
{
    static CFunctionEditor2::BeepHook hook;
    return hook;
}

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("CFunctionEditor2", text)); }

// Read from the preferences at each call, so a changed angle unit takes effect at the next
// conversion. Any nonzero unit counts as radians.
bool Radians() { return PR_Preferences::GetInstance()->m_angleUnit != 0; }

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
double RoundHalfAway(double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); }

// Shape code of each preset button after Constant (button 0).
constexpr short kShapeOfButton[8] = {-1, 1, 2, 0, 5, 6, 4, 3};

} // namespace

// ---------------------------------------------------------------- beep

CFunctionEditor2::BeepHook CFunctionEditor2::SetBeepHook(BeepHook hook)
{
    // The old hook is copied out before the slot is overwritten, so a test can hand it back to
    // SetBeepHook when it is done.
    BeepHook previous = BeepSlot();
    BeepSlot() = std::move(hook);
    return previous;
}

void CFunctionEditor2::Beep()
{
    if (BeepSlot())
        BeepSlot()();
    else
        QApplication::beep();
}

// ---------------------------------------------------------------- helpers

CFunctionPoint* CFunctionEditor2::selectedKey() const
{
    // A negative point number means that no key is selected. A non-null result also proves that
    // m_current is set, and callers such as DeleteKeyPoint rely on this instead of testing
    // m_current themselves.
    const int n = m_graph->GetPointNumber();
    return m_current && n >= 0 ? m_current->GetKeyPoint(static_cast<short>(n)) : nullptr;
}

// Finds the edited level in the composition order by comparing pointers. The result is the index
// that SP_Keyframe needs to build its commands; it is -1 without an order or a level, or when the
// level is not in the order.
int CFunctionEditor2::levelIndex() const
{
    AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (!order || !GetLevel())
        return -1;
    for (int i = 0; i < order->GetSize(); ++i)
        if (order->GetLevelPtr(static_cast<unsigned>(i)) == GetLevel())
            return i;
    return -1;
}

// EW holds the frame and NS the stored value. Values are converted to displayed units before they
// are subtracted, while frames are taken as they are, so 3 frames and 4 displayed units give a
// length of 5.
double CFunctionEditor2::Distance(const C2DPoint* a, const C2DPoint* b) const
{
    const double df = b->GetEW() - a->GetEW();
    const double dv = FtoD(b->GetNS()) - FtoD(a->GetNS());
    return std::sqrt(df * df + dv * dv);
}

// The sign is turned against the mathematical angle: a point one frame later and one displayed
// unit higher is at -45 degrees. MoveControlPoint turns the sign back, so the two must change
// together.
double CFunctionEditor2::Angle(const C2DPoint* a, const C2DPoint* b) const
{
    const double angle = -std::atan2(FtoD(b->GetNS()) - FtoD(a->GetNS()), b->GetEW() - a->GetEW());
    return Radians() ? angle : angle * 180.0 / kPi;
}

// ---------------------------------------------------------------- selection shown

void CFunctionEditor2::OnViewAreaSelChanged(uint selectionType)
{
    SyncFrame();
    if (Is1DEditor())
        OnSelChanged1DEditor(selectionType);
    else
        OnSelChangedFunctionEditor(selectionType);
}

// Fills the window's readout and the value fields from one key. Key frames count from the start of
// the function, the fields from frame 1 of the scene: with a start frame of 10, a key at frame 4
// is shown as 15.
void CFunctionEditor2::DisplayFunctionEditorValues(int n, CFunctionPoint* key)
{
    if (!key)
        return;
    const double shown = m_startFrame + key->GetFrame() + 1;
    const double value = FtoD(key->GetValue());
    if (m_window)
        m_window->UpdateFrameValue(shown, value);
    if (!m_values)
        return;
    m_values->SetField(CValuesDlg::eFrame, shown, false);
    m_values->SetField(CValuesDlg::eValue, value, false);
    // The first key has nothing on its left, so its left fields are set to 0 with the last
    // argument true, even if the curve reports a left handle.
    const CUIControlPoint* left = key->GetLeftControlPoint();
    if (left && n > 0) {
        m_values->SetField(CValuesDlg::eDist1, Distance(&key->GetPosition(), &left->GetPosition()), false);
        m_values->SetField(CValuesDlg::eAngle1, Angle(&key->GetPosition(), &left->GetPosition()), false);
    } else {
        m_values->SetField(CValuesDlg::eDist1, 0, true);
        m_values->SetField(CValuesDlg::eAngle1, 0, true);
    }
    const CUIControlPoint* right = key->GetRightControlPoint();
    // The constant box goes with the right-hand side of the key, since that is the segment the key
    // begins. The last key begins none, so its box is unchecked whatever the key itself says.
    if (right && m_current && n != m_current->GetPointCount() - 1) {
        m_values->SetField(CValuesDlg::eDist2, Distance(&key->GetPosition(), &right->GetPosition()), false);
        m_values->SetField(CValuesDlg::eAngle2, Angle(&key->GetPosition(), &right->GetPosition()), false);
        if (m_constantBox)
            m_constantBox->setChecked(key->IsConstantKeyFrame());
    } else {
        m_values->SetField(CValuesDlg::eDist2, 0, true);
        m_values->SetField(CValuesDlg::eAngle2, 0, true);
        if (m_constantBox)
            m_constantBox->setChecked(false);
    }
}

void CFunctionEditor2::OnSelChangedFunctionEditor(uint selectionType)
{
    if (!m_current)
        return;
    // Null when the function is not an adapter. The constant box then stays disabled, as the
    // adapter is what tells whether constant keys are allowed.
    auto* adapter = dynamic_cast<CFunctionAdapterBase*>(m_current);
    // Used when no key is selected. The loop runs from eDist1 to eAngle2 and so depends on the
    // handle fields having consecutive enum values.
    auto blankHandles = [this] {
        if (m_values)
            for (int f = CValuesDlg::eDist1; f <= CValuesDlg::eAngle2; ++f)
                m_values->SetField(static_cast<CValuesDlg::enFields_t>(f), 0, true);
        if (m_constantBox) {
            m_constantBox->setChecked(false);
            m_constantBox->setEnabled(false);
        }
    };
    switch (selectionType) {
    case CViewArea::kSelectKey:
    case CViewArea::kSelectHandle: {
        // A selected handle is shown through the key it belongs to, so both selections share this
        // branch. If the key cannot be found, the fields and buttons stay as they were.
        CFunctionPoint* key = selectedKey();
        if (!key)
            return;
        const int n = m_graph->GetPointNumber();
        if (m_values) {
            m_values->EnableField(CValuesDlg::eValue, true);
            m_values->EnableBezierFields(m_current->AllowReshape());
        }
        if (m_constantBox)
            m_constantBox->setEnabled(adapter && adapter->AllowConstantKeyFrame());
        // A key already stands at this place, so adding is off. Deleting needs a point number
        // within the current list, from 0 to the count less one.
        if (m_tools) {
            m_tools->EnableButton(SUI_FECommon::kAdd, false);
            m_tools->EnableButton(SUI_FECommon::kDelete, n >= 0 && n < m_current->GetPointCount());
        }
        DisplayFunctionEditorValues(n, key);
        break;
    }
    case CViewArea::kSelectFrame: {
        // The curve is evaluated at the frame relative to its start, but the field shows the scene
        // frame counted from 1. Mixing up the two would shift the value by the start frame.
        const int relative = m_graph->GetRelativeFrameNumber();
        const double value = FtoD(m_current->ValueAt(relative));
        const int shown = m_graph->GetAbsoluteFrameNumber() + 1;
        if (m_values) {
            // Between keys the value is just a reading of the curve. It is shown, but there is no
            // key that a typed value could move, so the field is disabled.
            m_values->EnableField(CValuesDlg::eValue, false);
            m_values->EnableBezierFields(false);
            m_values->SetField(CValuesDlg::eFrame, shown, false);
            m_values->SetField(CValuesDlg::eValue, value, false);
        }
        if (m_window)
            m_window->UpdateFrameValue(shown, value);
        blankHandles();
        // Frames before the scene cannot take a key. Velocity is stricter and must stay inside its
        // own duration: with a duration of 10, relative frames 0 to 9 are accepted and 10 is not.
        bool add = m_graph->GetAbsoluteFrameNumber() >= 0;
        if (GetSpec().m_kind == kSPVelocity)
            add = add && relative >= 0 && relative < m_current->GetDuration();
        if (m_tools) {
            m_tools->EnableButton(SUI_FECommon::kAdd, add);
            m_tools->EnableButton(SUI_FECommon::kDelete, false);
        }
        break;
    }
    default:
        blankHandles();
        if (m_values) {
            m_values->EnableField(CValuesDlg::eValue, false);
            m_values->EnableBezierFields(false);
        }
        if (m_tools) {
            m_tools->EnableButton(SUI_FECommon::kAdd, false);
            m_tools->EnableButton(SUI_FECommon::kDelete, false);
        }
        break;
    }
    RefreshReshapeButtons();
}

// The one-axis counterpart of DisplayFunctionEditorValues. The value passes through
// displayedPathValue, so it includes the axis offset. With boxFromKey false the constant box is
// unchecked without regard to the key.
void CFunctionEditor2::show1DKey(CFunctionPoint* key, bool boxFromKey)
{
    const double shown = m_startFrame + key->GetFrame() + 1;
    const double value = displayedPathValue(key->GetValue());
    if (m_window)
        m_window->UpdateFrameValue(shown, value);
    if (m_values1D) {
        m_values1D->SetField(C1DValuesDlg::eFrame, shown, false);
        m_values1D->SetField(C1DValuesDlg::eValue, value, false);
    }
    if (m_constantBox)
        m_constantBox->setChecked(boxFromKey && key->IsConstantKeyFrame());
}

// Handles have no fields in this editor, so a selected handle is treated like an empty selection
// and ends in the last branch.
void CFunctionEditor2::OnSelChanged1DEditor(uint selectionType)
{
    if (!m_current)
        return;
    auto* adapter = dynamic_cast<CFunctionAdapterBase*>(m_current);
    auto* path = dynamic_cast<C3DFunctionAdapter*>(m_current);
    auto boxOff = [this] {
        if (m_constantBox) {
            m_constantBox->setEnabled(false);
            m_constantBox->setChecked(false);
        }
    };
    auto buttons = [this](bool add, bool del, bool lock) {
        if (!m_tools)
            return;
        m_tools->EnableButton(SUI_FECommon::kAdd, add);
        m_tools->EnableButton(SUI_FECommon::kDelete, del);
        m_tools->EnableButton(SUI_FECommon::kLockInTime, lock);
    };
    if (selectionType == CViewArea::kSelectKey) {
        CFunctionPoint* key = selectedKey();
        if (!key)
            return;
        const int n = m_graph->GetPointNumber();
        // False for a function that is not a path, which also leaves the constant box disabled
        // here.
        const bool locked = path && path->GetLockedInTime(static_cast<short>(n));
        if (m_values1D)
            m_values1D->EnableField(C1DValuesDlg::eValue, true);
        if (adapter && adapter->AllowConstantKeyFrame()) {
            // On a path, a key can be made constant only while it is locked in time; for an
            // unlocked key the box is disabled and shown unchecked.
            if (m_constantBox)
                m_constantBox->setEnabled(locked);
            show1DKey(key, locked);
        } else {
            boxOff();
            show1DKey(key, false);
        }
        // The first and last keys get no lock button, matching LockInTime, which does not unlock
        // them. A single key is both first and last.
        const bool end = n == 0 || n == m_current->GetPointCount() - 1;
        buttons(false, true, !end);
        // Enabling and toggling are separate: an end key's button can be disabled and still show
        // that the key is locked.
        if (m_tools)
            m_tools->ToggleButton(SUI_FECommon::kLockInTime, locked);
    } else if (selectionType == CViewArea::kSelectFrame) {
        const int shown = m_graph->GetAbsoluteFrameNumber() + 1;
        const double value = displayedPathValue(m_current->ValueAt(m_graph->GetRelativeFrameNumber()));
        if (m_values1D) {
            m_values1D->EnableField(C1DValuesDlg::eValue, false);
            m_values1D->SetField(C1DValuesDlg::eFrame, shown, false);
            m_values1D->SetField(C1DValuesDlg::eValue, value, false);
        }
        if (m_window)
            m_window->UpdateFrameValue(shown, value);
        boxOff();
        buttons(m_graph->GetAbsoluteFrameNumber() >= 0, false, false);
    } else {
        if (m_values1D)
            m_values1D->EnableField(C1DValuesDlg::eValue, false);
        boxOff();
        buttons(false, false, false);
    }
    RefreshReshapeButtons();
}

// After loads and drags: the selected key's values and the constant box.
void CFunctionEditor2::RefreshControls()
{
    // Done before the early return below, so the preset buttons are updated even when no key is
    // selected.
    RefreshReshapeButtons();
    auto* adapter = dynamic_cast<CFunctionAdapterBase*>(m_current);
    CFunctionPoint* key = selectedKey();
    if (!m_current || !key) {
        if (m_constantBox) {
            m_constantBox->setEnabled(false);
            m_constantBox->setChecked(false);
        }
        return;
    }
    if (m_constantBox)
        m_constantBox->setEnabled(adapter && adapter->AllowConstantKeyFrame());
    const int n = m_graph->GetPointNumber();
    if (Is1DEditor()) {
        auto* path = dynamic_cast<C3DFunctionAdapter*>(m_current);
        // A function that is not a path counts as locked here, so the box follows the key's own
        // constant flag.
        show1DKey(key, !path || path->GetLockedInTime(static_cast<short>(n)));
    } else {
        DisplayFunctionEditorValues(n, key);
    }
}

// Finds the segment that a preset acts on and returns the number of the key that starts it.
// Callers must use id only when the result is true, because it can be written on a failure too.
bool CFunctionEditor2::GetSegRightMostKeyPointId(short& id)
{
    if (!m_current || m_current->GetPointCount() == 0)
        return false;
    const int count = m_current->GetPointCount();
    switch (m_graph->GetSelectionType()) {
    case CViewArea::kSelectKey:
    case CViewArea::kSelectHandle: {
        const int n = m_graph->GetPointNumber();
        if (n < 0)
            return false;
        // A key stands for the segment on its right. The last key has none and falls back to the
        // one before it: of four keys, key 1 gives segment 1 and key 3 gives segment 2. A lone key
        // would give -1, which is refused.
        id = static_cast<short>(n == count - 1 ? n - 1 : n);
        return id >= 0;
    }
    case CViewArea::kSelectFrame: {
        const double f = m_graph->GetRelativeFrameNumber();
        const CFunctionPointList& keys = m_current->GetPointList();
        // The first match wins, so a frame lying exactly on an inner key belongs to the segment
        // that ends there. With keys at 0, 5 and 10, frame 5 gives segment 0. Frames outside the
        // keys have no segment.
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            if (keys[i]->GetFrame() <= f && f <= keys[i + 1]->GetFrame()) {
                id = static_cast<short>(i);
                return true;
            }
        return false;
    }
    default: return false;
    }
}

// Decides from the adapter and the selection which presets can be pressed. Constant has its own
// permission, while the other seven share one.
void CFunctionEditor2::RefreshReshapeButtons()
{
    if (!m_reshape)
        return;
    m_reshape->setEnabled(GetSpec().m_kind != kSPFunctionNone);
    auto* adapter = dynamic_cast<CFunctionAdapterBase*>(m_current);
    bool reshape = adapter && adapter->AllowReshape();
    bool constant = adapter && adapter->AllowReshapeConstant();
    short segment = 0;
    // Without a segment there is nothing to reshape. Both permissions are cleared as well, so the
    // individual buttons agree with the disabled panel.
    if (!GetSegRightMostKeyPointId(segment)) {
        m_reshape->setEnabled(false);
        reshape = constant = false;
    }
    // The third argument tells whether Constant and the other presets are in the same state. It is
    // computed after the segment test, since that test can make them equal.
    m_reshape->EnableReshape(CReshapeDlg::eConstant, constant, reshape == constant);
    for (int b = 1; b <= 7; ++b)
        m_reshape->EnableReshape(static_cast<CReshapeDlg::enReshape_t>(b), reshape, reshape == constant);
}

// Takes the level of the flat curve from whatever is selected: the curve at the frame, the handle
// or the key. The value is in stored units, as ReshapeConstant expects, and is left untouched when
// the result is false.
bool CFunctionEditor2::GetReshapeConstantValue(double& value)
{
    bool found = false;
    if (m_current) {
        switch (m_graph->GetSelectionType()) {
        case CViewArea::kSelectFrame:
            value = m_current->ValueAt(m_graph->GetRelativeFrameNumber());
            found = true;
            break;
        case CViewArea::kSelectHandle:
            if (CUIControlPoint* h = m_current->GetControlPoint(static_cast<short>(m_graph->GetControlPointNumber()))) {
                value = h->GetValue();
                found = true;
            }
            break;
        case CViewArea::kSelectKey:
            if (CFunctionPoint* key = selectedKey()) {
                value = key->GetValue();
                found = true;
            }
            break;
        default: break;
        }
    }
    update();
    return found;
}

// ---------------------------------------------------------------- presets, curve type, constant box

void CFunctionEditor2::OnReshapeClicked(int button, bool allSegments)
{
    // The upper limit also protects kShapeOfButton, which has eight entries and is indexed by the
    // button below.
    if (!m_current || button < 0 || button > 7)
        return;
    bool changed = false;
    short segment = 0;
    // Constant differs from the other presets in that it needs a level as well as a segment. If
    // the selection gives no level, nothing is changed, even with allSegments set.
    if (button == CReshapeDlg::eConstant) {
        double value = 0;
        if (GetReshapeConstantValue(value)) {
            if (allSegments) {
                m_current->ReshapeConstant(value);
                changed = true;
            } else if (GetSegRightMostKeyPointId(segment)) {
                m_current->ReshapeConstantOneSegment(segment, value);
                changed = true;
            }
        }
    } else if (allSegments) {
        // The table turns the button's position into a shape code: button 3 passes 0 and button 7
        // passes 3. Button 0 was handled above, so its -1 is not passed on.
        m_current->Reshape(kShapeOfButton[button]);
        changed = true;
    } else if (GetSegRightMostKeyPointId(segment)) {
        m_current->ReshapeOneSegment(segment, kShapeOfButton[button]);
        changed = true;
    }
    // The curve is edited in place first and then closed into one undo step, so a preset applied
    // to all segments is undone at once. A refusal makes no step, just the beep.
    if (changed) {
        ApplyChanges(true);
        m_graph->Refresh();
    } else {
        Beep();
    }
    m_graph->SetSelection(m_graph->GetAbsoluteFrameNumber(), 0, false);
}

void CFunctionEditor2::OnCurveTypeChanged(int index)
{
    auto* adapter = dynamic_cast<CFunctionAdapterBase*>(m_current);
    if (!adapter || !m_curveType)
        return;
    // The index is a position in the selector, not a curve type, so the selector translates it.
    // The adapter is used again after ApplyChanges, so this depends on an apply leaving the
    // adapter object in place.
    adapter->ChangeCurveType(m_curveType->GetCurveType(index));
    ApplyChanges(true);
    // Whether constant keys and handles are allowed depends on the curve type, so the controls are
    // set again from the adapter once the type has changed.
    if (m_constantBox)
        m_constantBox->setEnabled(adapter->AllowConstantKeyFrame());
    if (m_values)
        m_values->EnableBezierFields(adapter->AllowReshape());
    RefreshReshapeButtons();
    m_graph->SetSelection(m_graph->GetAbsoluteFrameNumber(), 0, false);
    m_graph->ResetTransform();
    m_graph->Refresh();
}

void CFunctionEditor2::OnCheckBoxConstantKeyframe()
{
    CFunctionPoint* key = selectedKey();
    if (!key || !m_constantBox)
        return;
    // The box has already taken its new state when this runs, so that state is written to the key
    // as it stands.
    m_current->SetConstantKeyFrame(static_cast<short>(m_graph->GetPointNumber()), m_constantBox->isChecked());
    ApplyChanges(true);
}

// ---------------------------------------------------------------- typed values

void CFunctionEditor2::selectTypedFrame(double typed, bool oneDimensional)
{
    // Turns a scene frame counted from 1 into a frame of the function. With a start frame of 10, a
    // typed 15.6 gives 4.6, which rounds to 5 and is written back to the field as 16. The callers
    // have already checked m_current.
    int f = static_cast<int>(RoundHalfAway(typed - m_startFrame - 1));
    // A frame before the function goes to its first frame: with a start frame of 10, typing 3
    // gives -8, then 0, and the field shows 11. There is no upper limit here.
    if (f < 0)
        f = 0;
    const double shown = m_startFrame + f + 1;
    m_graph->SetSelection(m_startFrame + f, FtoD(m_current->ValueAt(f)), true);
    if (oneDimensional && m_values1D)
        m_values1D->SetField(C1DValuesDlg::eFrame, shown, false);
    else if (!oneDimensional && m_values)
        m_values->SetField(CValuesDlg::eFrame, shown, false);
}

// Turns a length and an angle in displayed units into a frame and a stored value, moves the handle
// there and then measures where it ended up. The caller must have checked m_current.
void CFunctionEditor2::MoveControlPoint(int id, C2DPoint* key, double& length, double& angle, bool leftHandle)
{
    const bool radians = Radians();
    // The shown angle has the opposite sign to the one used by cos and sin. In degrees, whole
    // turns are dropped first, so a typed 405 becomes 45 and a is -45 degrees expressed in
    // radians.
    double a = radians ? -angle : -std::fmod(angle, 360.0) * kPi / 180.0;
    // A handle stays on its own side of the key.
    if (leftHandle) {
        if (a >= 0.0 && a < kPi / 2)
            a = kPi / 2;
        else if (a > 3 * kPi / 2)
            a = 3 * kPi / 2;
    } else {
        if (a > kPi / 2 && a <= kPi)
            a = kPi / 2;
        else if (a > kPi && a <= 3 * kPi / 2)
            a = 3 * kPi / 2;
    }
    const double frame = key->GetEW() + length * std::cos(a);
    // The length is measured in displayed units, as in Distance, so the key's value is converted
    // to them, shifted and converted back. Adding the shift to the stored value directly would mix
    // two scales.
    double value = DtoF(FtoD(key->GetNS()) + length * std::sin(a));
    ClipValue(value);
    m_current->MoveControlPoint(static_cast<short>(id), CFunctionBase::kG0, frame, value);
    // The curve may place the handle elsewhere than asked, and ClipValue may have changed the
    // value. Length and angle are therefore measured again from the handle itself.
    if (const CUIControlPoint* h = m_current->GetControlPoint(static_cast<short>(id))) {
        length = Distance(key, &h->GetPosition());
        const double now = std::atan2(FtoD(h->GetValue()) - FtoD(key->GetNS()), h->GetFrame() - key->GetEW());
        // A handle lying on its key has no direction, and atan2 gives 0 for it. The requested
        // angle is kept then, so typing a length of 0 does not wipe out the angle field.
        if (std::fabs(now) > 0.0001)
            a = now;
    }
    // Undoes the sign and unit conversion made at the top, so the caller can put the result
    // straight into the field.
    angle = radians ? -a : -a * 180.0 / kPi;
}

void CFunctionEditor2::OnValuesChanged(CValuesDlg::enFields_t field, double x)
{
    if (!m_current || !m_values)
        return;
    const int n = m_graph->GetPointNumber();
    switch (field) {
    // Typing a frame moves the selection and leaves the curve alone, so no undo step is made.
    case CValuesDlg::eFrame: selectTypedFrame(x, false); break;
    case CValuesDlg::eValue: {
        CFunctionPoint* key = selectedKey();
        if (!key)
            break;
        // The field holds displayed units and the curve stored ones. Clipping comes after the
        // conversion because the limit applies to the stored value.
        double value = DtoF(x);
        ClipValue(value);
        double frame = key->GetFrame();
        m_current->MovePoint(static_cast<short>(n), value, frame);
        ApplyChanges(true);
        // The key is looked up again by number, because functions are exchanged at an apply and
        // the earlier pointer should not be relied on. The field then shows the value the curve
        // really kept.
        if (CFunctionPoint* now = m_current->GetKeyPoint(static_cast<short>(n)))
            value = now->GetValue();
        m_values->SetField(CValuesDlg::eValue, FtoD(value), false);
        break;
    }
    default: {
        // The remaining fields are the four handle values. They are edited in pairs, a length with
        // its angle, for the left or the right side.
        const bool left = field == CValuesDlg::eDist1 || field == CValuesDlg::eAngle1;
        const auto distField = left ? CValuesDlg::eDist1 : CValuesDlg::eDist2;
        const auto angleField = left ? CValuesDlg::eAngle1 : CValuesDlg::eAngle2;
        // The first key has no left handle, the last no right one.
        if (left ? n == 0 : n == m_current->GetPointCount() - 1) {
            m_values->SetField(field, 0, true);
            break;
        }
        CFunctionPoint* key = selectedKey();
        if (!key)
            break;
        // One half of the pair is the value just typed and the other is read from its field, so
        // changing the length keeps the angle shown, and the reverse.
        double length = field == distField ? x : m_values->GetField(distField);
        double angle = field == angleField ? x : m_values->GetField(angleField);
        const int id = left ? key->GetLeftControlPointID() : key->GetRightControlPointID();
        // A copy of the key's position, so MoveControlPoint measures from the same point before
        // and after it moves the handle.
        C2DPoint position = key->GetPosition();
        MoveControlPoint(id, &position, length, angle, left);
        ApplyChanges(true);
        // Both fields are rewritten, not just the edited one, since limiting the handle can change
        // the length and the angle together.
        m_values->SetField(distField, length, false);
        m_values->SetField(angleField, angle, false);
        break;
    }
    }
    m_graph->Refresh();
}

void CFunctionEditor2::On1DValuesChanged(C1DValuesDlg::enFields_t field, double x)
{
    if (!m_current || !m_values1D)
        return;
    if (field == C1DValuesDlg::eFrame) {
        selectTypedFrame(x, true);
    } else if (CFunctionPoint* key = selectedKey()) {
        const int n = m_graph->GetPointNumber();
        // The reverse of displayedPathValue, which adds the offset before converting for display.
        // With a stored offset of 2, a key stored as 3 is shown as the display form of 5, and
        // typing that number must store 3 again.
        double value = DtoF(x) - m_pathAxisOffset;
        ClipValue(value);
        double frame = key->GetFrame();
        m_current->MovePoint(static_cast<short>(n), value, frame);
        ApplyChanges(true);
        // As in OnValuesChanged, the key is fetched afresh after the apply and the field shows
        // what was kept, with the offset added back.
        if (CFunctionPoint* now = m_current->GetKeyPoint(static_cast<short>(n)))
            value = now->GetValue();
        m_values1D->SetField(C1DValuesDlg::eValue, displayedPathValue(value), false);
    }
    m_graph->Refresh();
}

// ---------------------------------------------------------------- tools and keys

void CFunctionEditor2::OnToolBtnClicked(SUI_FECommon::enFEDTools_t tool)
{
    switch (tool) {
    case SUI_FECommon::kSelect:
    case SUI_FECommon::kZoom:
    case SUI_FECommon::kGrabber:
        // These three are modes that last until another is chosen, so they are remembered, passed
        // to the graph and shown as pressed. The other buttons act once and leave the current tool
        // as it is.
        m_currentTool = tool;
        m_graph->SetTool(tool);
        if (m_tools)
            m_tools->ToggleButton(tool, true);
        break;
    case SUI_FECommon::kToggleGrid: m_graph->SetGrid(!m_graph->m_showGrid); break;
    case SUI_FECommon::kFitToWindow:
        if (m_current) {
            m_graph->ResetTransform();
            InitSliders();
            InitScrollbars();
            OnViewAreaExpand();
        }
        break;
    case SUI_FECommon::kAdd: AddKeyPoint(); break;
    case SUI_FECommon::kDelete: DeleteKeyPoint(); break;
    case SUI_FECommon::kLockInTime: {
        // The answer is not needed here, as LockInTime ends by refreshing the button through
        // OnSelChanged1DEditor.
        bool locked = false;
        LockInTime(locked);
        break;
    }
    default: break;
    }
}

void CFunctionEditor2::AddKeyPoint()
{
    const int absolute = m_graph->GetAbsoluteFrameNumber();
    if (!m_current || absolute < 0)
        return;
    const enSPFunctionType kind = GetSpec().m_kind;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    // On a peg level, SP_Keyframe builds the command and it goes straight to the undo manager,
    // without ApplyChanges. On a camera the live function is edited here and ApplyChanges makes
    // the undo step.
    if (PegBehaviour(GetLevel())) {
        if (kind == kSPFunctionNone || kind == kSPFieldOfView)
            return;
        // The flags name the functions that get the key. Both scale kinds set the same flag, so
        // adding a key while either scale is shown makes the same request.
        UT_ComplexCommand* command = SP_Keyframe::AddKeyFrame(
            absolute, levelIndex(), true, false, false, kind == kSPMotionPath, kind == kSPRotationAngle,
            kind == kSPScaleNS || kind == kSPScaleEW, kind == kSPSkewingAngle, kind == kSPVelocity,
            kind == kSPPivotPoint, prefs->m_createConstantKeyFrame);
        // A null command means there is nothing to undo, so no step is recorded.
        if (command && m_project)
            m_project->GetUndoRedoManager()->AddUndo(command, UT_LoadString(UT_String("Add Keyframe"), "Localizable"));
        m_graph->SetSelection(absolute, 0, false);
    } else if (Camera(GetLevel())) {
        const int relative = absolute - m_startFrame;
        // The new key takes the value the curve already has at that frame, so the curve still
        // passes through the same point there.
        const double value = m_current->ValueAt(relative);
        m_current->AddPoint(prefs->m_useLinearSpline, prefs->m_createConstantKeyFrame, relative, value, true);
        ApplyChanges(true);
        m_graph->SetSelection(m_startFrame + relative, FtoD(value), true);
        m_graph->Refresh();
    }
}

void CFunctionEditor2::DeleteKeyPoint()
{
    CFunctionPoint* key = selectedKey();
    if (!key)
        return;
    const enSPFunctionType kind = GetSpec().m_kind;
    if (PegBehaviour(GetLevel())) {
        // The command finds the key by its scene frame, whereas the camera branch below removes it
        // by its number in the curve.
        const int absolute = m_graph->GetAbsoluteFrameNumber();
        UT_ComplexCommand* command = SP_Keyframe::DeleteKeyframe(
            absolute, levelIndex(), kind == kSPMotionPath, kind == kSPRotationAngle,
            kind == kSPScaleNS || kind == kSPScaleEW, kind == kSPSkewingAngle, kind == kSPVelocity,
            kind == kSPPivotPoint);
        if (command && m_project)
            m_project->GetUndoRedoManager()->AddUndo(command,
                                                     UT_LoadString(UT_String("Remove Keyframe"), "Localizable"));
        m_graph->SetSelection(absolute, 0, false);
    } else if (Camera(GetLevel())) {
        // The frame is read before the removal, because the key pointer must not be used once its
        // point is gone. It is needed afterwards to select the place where the key was.
        const int frame = static_cast<int>(key->GetFrame());
        m_current->RemovePoint(static_cast<short>(m_graph->GetPointNumber()));
        ApplyChanges(true);
        m_graph->SetSelection(m_startFrame + frame, 0, false);
        m_graph->Refresh();
    }
}

void CFunctionEditor2::OnClear() { DeleteKeyPoint(); }

void CFunctionEditor2::AddKeyFrame(bool left, bool right)
{
    if (!m_current || GetSpec().m_kind == kSPFunctionNone)
        return;
    // The keys are added directly to the live function. Nothing here reports whether any was
    // added; ApplyChanges finds that out by comparing with the backup.
    SP_Keyframe::AddKeyframeToFunction(m_current, m_graph->GetRelativeFrameNumber(), left, right,
                                       PR_Preferences::GetInstance()->m_createConstantKeyFrame);
    m_graph->Refresh();
    ApplyChanges(true);
}

void CFunctionEditor2::OnAddLeftKeyframe() { AddKeyFrame(true, false); }
void CFunctionEditor2::OnAddRightKeyframe() { AddKeyFrame(false, true); }
void CFunctionEditor2::OnAddBothKeyframe() { AddKeyFrame(true, true); }

// Works on the level's own function instead of m_current, because a path shown on one axis is just
// an adapter and the path as a whole has to be changed.
void CFunctionEditor2::UniformKeyFrame(bool left, bool right)
{
    const enSPFunctionType kind = GetSpec().m_kind;
    if (!m_current || kind == kSPFunctionNone)
        return;
    const int frame = m_graph->GetRelativeFrameNumber();
    // Null when the level is not a peg. The peg cases then find no function, and the method
    // returns before it refreshes or applies anything.
    AS_PegLevelBase* peg = PegBehaviour(GetLevel());
    CFunctionBase* live = nullptr;
    C3DFunction* path = nullptr;
    switch (static_cast<int>(kind)) {
    case kSPScaleNS: live = peg ? peg->GetPegScaleNS() : nullptr; break;
    case kSPScaleEW: live = peg ? peg->GetPegScaleEW() : nullptr; break;
    case kSPRotationAngle: live = peg ? peg->GetPegRotationAngle() : nullptr; break;
    case kSPSkewingAngle: live = peg ? peg->GetPegSkewingAngle() : nullptr; break;
    case kSPVelocity: live = peg ? peg->GetPegVelocity() : nullptr; break;
    // This kind is served by the camera's FOV function. Without a camera, live stays null and
    // nothing happens.
    case 6:
        if (AS_CameraLevelObj* camera = Camera(GetLevel()))
            live = camera->GetFOVFunction();
        break;
    case kSPMotionPath: path = peg ? peg->GetPegMotionPath() : nullptr; break;
    case kSPPivotPoint: path = peg ? peg->GetPegPivotPoint() : nullptr; break;
    default: break;
    }
    // At most one of the two pointers is set, since each kind fills either live or path.
    if (live)
        SP_Keyframe::UniformKeyframeToFunction(live, frame, left, right);
    else if (path)
        SP_Keyframe::UniformKeyframeTo3DFunction(path, frame, left, right);
    else
        return;
    m_graph->Refresh();
    ApplyChanges(true);
}

void CFunctionEditor2::OnUniformLeftKeyframe() { UniformKeyFrame(true, false); }
void CFunctionEditor2::OnUniformRightKeyframe() { UniformKeyFrame(false, true); }

// Switches the lock of the selected path key. Locking moves the key to a whole frame; unlocking
// leaves it where it is. On return locked tells the new state, but it is not touched when there is
// no path or no selected key.
void CFunctionEditor2::LockInTime(bool& locked)
{
    auto* path = dynamic_cast<C3DFunctionAdapter*>(m_current);
    CFunctionPoint* key = selectedKey();
    if (!path || !key)
        return;
    const short n = static_cast<short>(m_graph->GetPointNumber());
    const double x = key->GetFrame();
    locked = path->GetLockedInTime(n);
    const bool end = n == 0 || n == m_current->GetPointCount() - 1;
    bool changed = false;
    // A locked first or last key matches neither branch: it stays locked, without a beep or an
    // undo step.
    if (locked && !end) {
        path->SetLockedInTime(n, x, false);
        locked = false;
        changed = true;
    } else if (!locked) {
        const double whole = std::floor(x);
        // The nearer whole frame is tried first and the one on the other side second. A key at 4.6
        // tries 5 and then 4, a key at 4.3 tries 4 and then 5, and a half goes up.
        const double nearer = x - whole >= 0.5 ? whole + 1 : whole;
        const double other = nearer == whole ? whole + 1 : whole;
        for (double frame : {nearer, other})
            if (path->GetKeyPointNumber(frame) < 0) {
                path->SetLockedInTime(n, frame, true);
                locked = true;
                changed = true;
                break;
            }
        if (!changed)
            Beep();
    }
    if (changed)
        ApplyChanges(true);
    m_graph->Refresh();
    OnSelChanged1DEditor(m_graph->GetSelectionType());
}

// ---------------------------------------------------------------- drags

void CFunctionEditor2::ViewAreaSelectionWillMove(bool move)
{
    // Cleared first, so that the answer from an earlier drag cannot carry over into this one.
    m_snapPending = false;
    AS_PegLevelBase* peg = PegBehaviour(GetLevel());
    // Whether the last frame should follow is decided before the drag changes anything, and the
    // answer holds for the whole drag. Dragging the last key itself does not snap, as that would
    // work against the user's own move.
    if (move && peg && m_current && m_current->GetPointCount() > 0 && !selectedKeyIsLast())
        m_snapPending = peg->ShouldSnapLastFrame(GetSpec().m_kind);
}

void CFunctionEditor2::ViewAreaSelectionHasMoved(bool move)
{
    if (!move)
        return;
    // Snapping comes before RefreshControls, so the fields are filled after the last frame has
    // been adjusted.
    if (AS_PegLevelBase* peg = PegBehaviour(GetLevel()); peg && m_snapPending)
        peg->SnapLastFrame(GetSpec().m_kind);
    RefreshControls();
}

// A drag is applied here and not while it moves, so all its steps together become one undo step.
void CFunctionEditor2::ViewAreaSelectionEndMove(bool checkLastKey) { ApplyChanges(checkLastKey); }

void CFunctionEditor2::OnViewAreaTab()
{
    // The value field is enabled for a key, so without one the focus stays in the graph.
    if (!selectedKey())
        return;
    QLineEdit* edit = nullptr;
    if (Is1DEditor())
        edit = m_values1D ? reinterpret_cast<QLineEdit*>(m_values1D->GetLineEdit(C1DValuesDlg::eValue)) : nullptr;
    else
        edit = m_values ? reinterpret_cast<QLineEdit*>(m_values->GetLineEdit(CValuesDlg::eValue)) : nullptr;
    if (!edit)
        return;
    edit->setFocus(Qt::TabFocusReason);
    // The whole value is selected, so typing replaces it at once.
    edit->selectAll();
}

// ---------------------------------------------------------------- projections

void CFunctionEditor2::OnProjectionChanged(int axis) { ReflectProjection(axis); }

void CFunctionEditor2::ReflectProjection(int axis)
{
    // The selector follows the axis even when no function is loaded, so this stands before the
    // early return.
    if (m_projection)
        m_projection->SelectProjection(axis);
    if (!m_current)
        return;
    const bool motion = GetSpec().m_kind == kSPMotionPath;
    // The graph still carries the offset of the old axis. It has to come off before the axis and
    // the offset change, or the new offset would be added on top of it.
    if (motion)
        m_graph->RemovePegOffset();
    m_projectionAxis = axis;
    auto* path = dynamic_cast<C3DFunctionAdapter*>(m_current);
    const C3DPoint& offsets = GetSpec().m_pathOffset;
    double offset = 0;
    switch (axis) {
    // The projection number is not the path axis number: 0, 1 and 2 stand for Y, X and Z, which
    // SetPathAxis receives as 1, 0 and 2. The adapter, the labels and the offset must all change
    // to the same axis.
    case 1:
        if (path)
            path->SetAxis(C3DFunctionAdapter::kX);
        m_graph->SetNegPosLabel(true, Tr(" W"), Tr(" E"));
        offset = offsets.x;
        SetPathAxis(0);
        break;
    case 2:
        if (path)
            path->SetAxis(C3DFunctionAdapter::kZ);
        m_graph->SetNegPosLabel(true, Tr(" B"), Tr(" F"));
        offset = offsets.z;
        SetPathAxis(2);
        break;
    // Takes projection 0, and any other number is shown in the same way.
    default:
        if (path)
            path->SetAxis(C3DFunctionAdapter::kY);
        m_graph->SetNegPosLabel(true, Tr(" S"), Tr(" N"));
        offset = offsets.y;
        SetPathAxis(1);
        break;
    }
    // Pivot points and other functions are shown without an offset, so a value left from a motion
    // path has to be reset to 0 here.
    m_pathAxisOffset = motion ? offset : 0.0;
    if (motion) {
        // The new offset is set before it is added, completing the exchange begun by
        // RemovePegOffset.
        m_graph->SetPegOffset(m_pathAxisOffset);
        m_graph->AddPegOffset();
    }
    m_graph->SetSelection(m_graph->GetAbsoluteFrameNumber(), 0, false);
    // The same frame has another value on the new axis, so the fields and buttons are filled again
    // after the selection is set.
    OnSelChanged1DEditor(m_graph->GetSelectionType());
    m_graph->Refresh();
}
