// The tension, continuity and bias sliders of the motion-path point panel: a
// drag previews in the views without history and commits once on release,
// with Shift held it acts on every point of the path; a click on the track or
// a key step commits at once.
#include "panels/scene/CSplineTabDlg.h"

#include "core/platform/PL_Keyboard.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/C3DFunction.h"
#include "motion/CCatmullCurve.h"

#include <QSlider>

namespace {

// Writes one of the three parameters to a point. The cast gives null both for a null point and for
// a point that is not a CCatmullPoint, so such points in a path are passed over unchanged.
void SetParameter(C3DFunctionPoint* point, DC_UpdateSplinePointCommand::enSplinePointDataType kind, float value)
{
    auto* catmull = dynamic_cast<CCatmullPoint*>(point);
    if (!catmull)
        return;
    switch (kind) {
    case DC_UpdateSplinePointCommand::eSplinePointTension:
        catmull->SetTension(value);
        break;
    case DC_UpdateSplinePointCommand::eSplinePointContinuity:
        catmull->SetContinuity(value);
        break;
    case DC_UpdateSplinePointCommand::eSplinePointBias:
        catmull->SetBias(value);
        break;
    default:
        break;
    }
}

} // namespace

// Tension and continuity are tested and everything else falls through to bias, so a caller must
// pass one of the three slider kinds: another kind would silently reach the bias value. The three
// selectors below follow the same rule.
float& CSplineTabDlg::Current(PointKind kind)
{
    return kind == PointCommand::eSplinePointTension      ? m_currentTension
           : kind == PointCommand::eSplinePointContinuity ? m_currentContinuity
                                                          : m_currentBias;
}

float& CSplineTabDlg::Reference(PointKind kind)
{
    return kind == PointCommand::eSplinePointTension      ? m_refTension
           : kind == PointCommand::eSplinePointContinuity ? m_refContinuity
                                                          : m_refBias;
}

// The cast only lets the const getter share the selector; the value is returned by copy and
// nothing is written.
float CSplineTabDlg::CurrentValue(PointKind kind) const { return const_cast<CSplineTabDlg*>(this)->Current(kind); }
float CSplineTabDlg::ReferenceValue(PointKind kind) const
{
    return const_cast<CSplineTabDlg*>(this)->Reference(kind);
}

GUT_Number& CSplineTabDlg::Holder(PointKind kind)
{
    return kind == PointCommand::eSplinePointTension      ? m_tension
           : kind == PointCommand::eSplinePointContinuity ? m_continuity
                                                          : m_bias;
}

QSlider* CSplineTabDlg::Slider(PointKind kind) const
{
    return kind == PointCommand::eSplinePointTension      ? m_tensionSlider
           : kind == PointCommand::eSplinePointContinuity ? m_continuitySlider
                                                          : m_biasSlider;
}

// While m_sliderHeld is set, SliderChanged ignores value changes, so a drag is previewed through
// SliderMoved alone and not committed at each step.
void CSplineTabDlg::SliderPressed()
{
    m_sliderHeld = true;
    m_gesture = true;
}

// Acts only when the Shift state differs from m_multiPoint, so Shift may go down or up in the
// middle of a drag. Going down saves the parameter of the path's points; going up applies the
// saved values again, which takes the preview off the other points. It must run before the new
// preview value is written, or the snapshot would hold that value.
void CSplineTabDlg::CheckForMultiPointSlider(PointKind kind)
{
    C3DFunction* path = GetPath();
    if (!path)
        return;
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    if (shift && !m_multiPoint) {
        PointCommand::CopyAllPointParams(path->GetPointList(), m_savedPoints, kind);
        m_multiPoint = true;
    } else if (!shift && m_multiPoint) {
        PointCommand::ApplyAllPointParams(path->GetPointList(), m_savedPoints, kind);
        path->MakeDirty();
        m_savedPoints.clear();
        m_multiPoint = false;
    }
}

void CSplineTabDlg::SliderMoved(PointKind kind, int position)
{
    C3DFunctionPoint* point = GetSelectedPoint();
    C3DFunction* path = GetPath();
    if (!point || !path)
        return;
    // The selected point goes back to its starting value before the Shift check. With a start of 0
    // and a preview at 0.4, pressing Shift now would otherwise save 0.4 as that point's old value.
    SetParameter(point, kind, Reference(kind));
    CheckForMultiPointSlider(kind);
    const float value = SliderValue(position);
    Current(kind) = value;
    Holder(kind).SetValue(value);
    UpdateData(false);
    if (m_multiPoint) {
        // Each point takes the same absolute value, not an offset from its own.
        for (C3DFunctionPoint* p : path->GetPointList())
            SetParameter(p, kind, value);
    } else {
        SetParameter(point, kind, value);
    }
    path->MakeDirty();
    NotifyPreview();
}

// Handles a click or key step as a whole gesture, a preview followed at once by the commit. The
// end of a drag comes through here too, called from SliderReleased.
void CSplineTabDlg::SliderChanged(PointKind kind, int position)
{
    if (m_sliderHeld)
        return;
    m_gesture = true;
    SliderMoved(kind, position);
    if (GetSelectedPoint()) {
        QSlider* slider = Slider(kind);
        const float value = SliderValue(slider ? slider->value() : position);
        Current(kind) = value;
        Holder(kind).SetValue(value);
        PointCommand::splinePointData_t data;
        data.value = value;
        OnReleaseSlider(kind, data);
    }
    m_gesture = false;
}

void CSplineTabDlg::SliderReleased(PointKind kind)
{
    // Must be cleared before the call below, which would otherwise return at once and leave the
    // drag uncommitted.
    m_sliderHeld = false;
    QSlider* slider = Slider(kind);
    SliderChanged(kind, slider ? slider->value() : SliderPosition(Current(kind)));
    m_gesture = false;
}

// Takes the preview off the points, then hands the final value to one command. For a single point
// dragged from 0 to 0.4, the point returns to 0, the command carries 0.4, and 0.4 becomes the
// reference for the next gesture.
void CSplineTabDlg::OnReleaseSlider(PointKind& kind, PointCommand::splinePointData_t& data)
{
    C3DFunction* path = GetPath();
    C3DFunctionPoint* point = GetSelectedPoint();
    if (!path)
        return;
    if (m_multiPoint) {
        PointCommand::RestoreAndSetAllPointParams(path->GetPointList(), m_savedPoints, kind, data.value);
        // The saved values are copied into the command's data here because m_savedPoints is
        // emptied below.
        data.values = m_savedPoints;
        ExecutePointCommand(kind, true, data);
    } else if (point) {
        auto* catmull = dynamic_cast<CCatmullPoint*>(point);
        if (catmull) {
            catmull->SetTension(m_refTension);
            catmull->SetContinuity(m_refContinuity);
            catmull->SetBias(m_refBias);
        }
        data.pointNumber = point->GetPointNumber();
        ExecutePointCommand(kind, false, data);
    }
    m_refTension = m_currentTension;
    m_refContinuity = m_currentContinuity;
    m_refBias = m_currentBias;
    // Leaving multi-point mode makes the next gesture with Shift take a fresh snapshot instead of
    // reusing these values.
    m_savedPoints.clear();
    m_multiPoint = false;
}

// The slots only add the kind to the shared steps; a press needs none, as its flags serve all
// three sliders.
void CSplineTabDlg::OnTensionSliderChange(int position) { SliderChanged(PointCommand::eSplinePointTension, position); }
void CSplineTabDlg::OnTensionSliderPressed() { SliderPressed(); }
void CSplineTabDlg::OnTensionSliderMoved(int position) { SliderMoved(PointCommand::eSplinePointTension, position); }
void CSplineTabDlg::OnTensionSliderReleased() { SliderReleased(PointCommand::eSplinePointTension); }

void CSplineTabDlg::OnContinuitySliderChange(int position)
{
    SliderChanged(PointCommand::eSplinePointContinuity, position);
}
void CSplineTabDlg::OnContinuitySliderPressed() { SliderPressed(); }
void CSplineTabDlg::OnContinuitySliderMoved(int position)
{
    SliderMoved(PointCommand::eSplinePointContinuity, position);
}
void CSplineTabDlg::OnContinuitySliderReleased() { SliderReleased(PointCommand::eSplinePointContinuity); }

void CSplineTabDlg::OnBiasSliderChange(int position) { SliderChanged(PointCommand::eSplinePointBias, position); }
void CSplineTabDlg::OnBiasSliderPressed() { SliderPressed(); }
void CSplineTabDlg::OnBiasSliderMoved(int position) { SliderMoved(PointCommand::eSplinePointBias, position); }
void CSplineTabDlg::OnBiasSliderReleased() { SliderReleased(PointCommand::eSplinePointBias); }
