/*
 * Changes one property of a scene-planning element and returns the command that puts the earlier
 * state back. Execute finds the level, GetReverseCommand records the present value, apply writes
 * the new one, and a notification follows whether or not the value differed. Scaling needs the
 * most care: under proportional scaling a write to one axis also writes the other, so the reverse
 * keeps the second axis's old scale in m_otherScale. A smaller command sets both scales at once
 * without consulting the proportional flag.
 */
#include "scenetools/DC_UpdateElementCommand.h"

#include "scenetools/DC_SceneCommandSupport.h"

#include <cmath>

namespace {

// Zero counts as positive, so the result is never 0 and multiplying a magnitude by it cannot lose
// the magnitude.
double signOf(double v) { return v >= 0 ? 1.0 : -1.0; }

// Works on its own copy of the point and replaces one coordinate: axis 0 is x, 1 is y, anything
// else z. The value is narrowed to float, the precision points are kept in.
VS_Vector withAxis(VS_Vector p, int axis, double value)
{
    const float v = static_cast<float>(value);
    if (axis == 0)
        p.x = v;
    else if (axis == 1)
        p.y = v;
    else
        p.z = v;
    return p;
}

VS_Vector pointOf(const DC_UpdateElementCommand::stElementData_t& d)
{
    return VS_Vector(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
}

void recordPoint(DC_UpdateElementCommand::stElementData_t& r, const VS_Vector& p)
{
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
}

} // namespace

// Builds a fresh context from the scene id; the other constructor takes a finished one, which lets
// a reverse carry the same context as the command it undoes.
DC_UpdateElementCommand::DC_UpdateElementCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                 enElementDataType kind, const stElementData_t& data,
                                                 const AS_DopeSheetId& scene)
    : DC_UpdateElementCommand(project, level, kind, data, GUT_CommandContext(scene))
{
}

DC_UpdateElementCommand::DC_UpdateElementCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                 enElementDataType kind, const stElementData_t& data,
                                                 const GUT_CommandContext& context)
    : m_kind(kind), m_data(data), m_level(level), m_project(project), m_context(context)
{
    // The string is copied and the pointer dropped, because the caller's name may not outlive the
    // call; GetReverseCommand passes the address of a local.
    if (m_data.name)
        m_name = *m_data.name;
    m_data.name = nullptr;
}

DC_UpdateElementCommand::stElementData_t DC_UpdateElementCommand::GetData() const
{
    stElementData_t d = m_data;
    // For a rename the record points into this command, so it must not be used after the command
    // is destroyed.
    if (m_kind == eElementRename)
        d.name = &m_name;
    return d;
}

const char* DC_UpdateElementCommand::GetLabelText(enElementDataType kind)
{
    switch (kind) {
    case eElementOffset: return "Move Drawing";
    case eElementRotation: return "Rotate";
    case eElementRotationPivotY:
    case eElementRotationPivotX:
    case eElementRotationPivotZ:
    case eElementRotationPivot: return "Move Rotation Pivot";
    case eElementScalingPivotY:
    case eElementScalingPivotX:
    case eElementScalingPivotZ:
    case eElementScalingPivot: return "Move Scaling Pivot";
    case eElementPegGhost: return "Move Peg Ghost";
    case eElementFlipVertical: return "Flip Vertical";
    case eElementFlipHorizontal: return "Flip Horizontal";
    case eElementScaleNS:
    case eElementScaleEW: return "Scale";
    case eElementType: return "Change Element Type";
    case eElementKeepProportions: return "Keep Proportions";
    case eElementSkew: return "Shear Peg";
    case eElementRename: break;
    }
    return "";
}

UT_String DC_UpdateElementCommand::GetLabel(enElementDataType kind)
{
    return DC_SceneCommand::Translate(GetLabelText(kind));
}

bool DC_UpdateElementCommand::ValidName(const UT_String& name) const
{
    return DC_SceneCommand::NameIsFree(m_project, name);
}

// Records just the fields that apply reads for the same kind, since the reverse keeps m_kind. It
// must run before apply changes the element.
DC_UpdateElementCommand* DC_UpdateElementCommand::GetReverseCommand(AS_BaseLevelElement& e) const
{
    stElementData_t r;
    UT_String name;
    switch (m_kind) {
    case eElementOffset:
        r.x = e.GetOffsetEW();
        r.y = e.GetOffsetNS();
        r.z = e.GetOffsetFB();
        break;
    case eElementRotation: r.value = e.GetPegStaticRotation(); break;
    case eElementRotationPivotY: r.value = e.GetRotationPivot().y; break;
    case eElementRotationPivotX: r.value = e.GetRotationPivot().x; break;
    case eElementRotationPivotZ: r.value = e.GetRotationPivot().z; break;
    case eElementRotationPivot: recordPoint(r, e.GetRotationPivot()); break;
    case eElementScalingPivotY: r.value = e.GetScalingPivot().y; break;
    case eElementScalingPivotX: r.value = e.GetScalingPivot().x; break;
    case eElementScalingPivotZ: r.value = e.GetScalingPivot().z; break;
    case eElementScalingPivot: recordPoint(r, e.GetScalingPivot()); break;
    case eElementPegGhost: recordPoint(r, e.GetPegGhostPosition()); break;
    case eElementFlipVertical:
    case eElementFlipHorizontal: break; // a flip undoes itself
    case eElementScaleNS: r.value = e.GetPegStaticScaleNS(); break;
    case eElementScaleEW: r.value = e.GetPegStaticScaleEW(); break;
    case eElementType: r.elementType = static_cast<AS_BaseLevelElement::enElementType_t>(e.GetElementType()); break;
    case eElementKeepProportions:
        r.keepProportions = e.GetProportionalScaling();
        // When proportions are kept now, the reverse switches them back on and takes the EW scale
        // from m_otherScale, so the 1.0 is not read. When they are not, value holds the EW scale
        // to return to.
        r.value = r.keepProportions ? 1.0 : e.GetPegStaticScaleEW();
        break;
    case eElementRename:
        name = e.GetLevelName();
        r.name = &name;
        break;
    case eElementSkew: r.value = e.GetPegStaticSkewing(); break;
    }
    auto* reverse = new DC_UpdateElementCommand(m_project, m_level, m_kind, r, m_context);
    // Under proportional scaling the old scale of the second axis cannot always be derived from
    // the first. With EW at 1 and NS at 2, setting NS to 3 makes EW 3; undoing from NS alone would
    // give EW 2, so the 1 is kept here.
    if (e.GetProportionalScaling() && m_kind == eElementScaleNS)
        reverse->m_otherScale = e.GetPegStaticScaleEW();
    else if (e.GetProportionalScaling() && m_kind == eElementScaleEW)
        reverse->m_otherScale = e.GetPegStaticScaleNS();
    else if (e.GetProportionalScaling() && m_kind == eElementKeepProportions)
        reverse->m_otherScale = e.GetPegStaticScaleEW();
    return reverse;
}

// Writes without comparing first and relies on Execute for an existing element and an accepted
// name.
void DC_UpdateElementCommand::apply(AS_BaseLevelElement& e)
{
    const stElementData_t& d = m_data;
    switch (m_kind) {
    case eElementOffset:
        e.SetElementOffsetEW(d.x);
        e.SetElementOffsetNS(d.y);
        e.SetElementOffsetFB(d.z);
        break;
    case eElementRotation: e.SetElementRotationAngle(d.value); break;
    // The single-axis kinds read the whole pivot, replace one coordinate and write it back, so the
    // other two keep their present values.
    case eElementRotationPivotY: e.SetRotationPivot(withAxis(e.GetRotationPivot(), 1, d.value)); break;
    case eElementRotationPivotX: e.SetRotationPivot(withAxis(e.GetRotationPivot(), 0, d.value)); break;
    case eElementRotationPivotZ: e.SetRotationPivot(withAxis(e.GetRotationPivot(), 2, d.value)); break;
    case eElementRotationPivot: e.SetRotationPivot(pointOf(d)); break;
    case eElementScalingPivotY: e.SetScalingPivot(withAxis(e.GetScalingPivot(), 1, d.value)); break;
    case eElementScalingPivotX: e.SetScalingPivot(withAxis(e.GetScalingPivot(), 0, d.value)); break;
    case eElementScalingPivotZ: e.SetScalingPivot(withAxis(e.GetScalingPivot(), 2, d.value)); break;
    case eElementScalingPivot: e.SetScalingPivot(pointOf(d)); break;
    case eElementPegGhost: e.SetPegGhostPosition(pointOf(d)); break;
    // A flip negates the present scale and uses nothing from the record, which is why running the
    // same kind twice restores it exactly: 2 becomes -2, then 2 again.
    case eElementFlipVertical: e.SetElementScaleNS(-e.GetPegStaticScaleNS()); break;
    case eElementFlipHorizontal: e.SetElementScaleEW(-e.GetPegStaticScaleEW()); break;
    case eElementScaleNS:
        // Proportional scaling keeps each axis's own sign, so a mirrored
        // element stays mirrored.
        if (m_otherScale)
            e.SetElementScaleEW(*m_otherScale);
        else if (e.GetProportionalScaling())
            e.SetElementScaleEW(signOf(e.GetPegStaticScaleEW()) * std::fabs(d.value));
        // The axis the command names takes the value with its sign, so a negative scale mirrors
        // this axis but not the other.
        e.SetElementScaleNS(d.value);
        break;
    case eElementScaleEW:
        if (m_otherScale)
            e.SetElementScaleNS(*m_otherScale);
        else if (e.GetProportionalScaling())
            e.SetElementScaleNS(signOf(e.GetPegStaticScaleNS()) * std::fabs(d.value));
        e.SetElementScaleEW(d.value);
        break;
    case eElementType: e.SetElementType(d.elementType); break;
    case eElementKeepProportions: {
        // The sign is read before either setter runs, so it belongs to the old scale. With EW -2
        // and NS 3, switching proportions on makes EW -3; the reverse holds off and -2, finds the
        // sign still negative and returns EW to -2.
        const double s = signOf(e.GetPegStaticScaleEW());
        e.SetElementProportionalScaling(d.keepProportions);
        if (d.keepProportions && m_otherScale)
            e.SetElementScaleEW(*m_otherScale);
        else
            e.SetElementScaleEW(s * std::fabs(d.keepProportions ? e.GetPegStaticScaleNS() : d.value));
        break;
    }
    case eElementRename: e.SetLevelName(m_name); break;
    case eElementSkew: e.SetElementSkewAngle(d.value); break;
    }
}

UT_Command* DC_UpdateElementCommand::Execute()
{
    auto* element = DC_SceneCommand::Find<AS_BaseLevelElement>(m_project, m_level);
    // A name taken (by another level or by the element itself, in any case)
    // or one the file layer cannot write, and a missing element, change
    // nothing: the history stays.
    if (!element || (m_kind == eElementRename && !DC_SceneCommand::AcceptsName(m_project, m_name))) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The order matters: after apply the old values are gone.
    DC_UpdateElementCommand* reverse = GetReverseCommand(*element);
    apply(*element);
    // The same notification kind serves all changes here, renames and type changes included, so an
    // observer cannot tell from it which property changed.
    DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                            AS_DopeSheetUpdateData::ElementMoved, element);
    return reverse;
}

// ---- both scales ----

DC_UpdateElementProportionalScaling::DC_UpdateElementProportionalScaling(CAnimationSetObj* project,
                                                                         DopeSheetLevelId level, double scaleEW,
                                                                         double scaleNS, const AS_DopeSheetId& scene)
    : m_level(level), m_project(project), m_scaleEW(scaleEW), m_scaleNS(scaleNS), m_context(scene)
{
}

UT_String DC_UpdateElementProportionalScaling::GetLabel() const { return DC_SceneCommand::Translate("Scale"); }

// The reverse is a command of the same class holding the two present scales, read before either is
// overwritten.
UT_Command* DC_UpdateElementProportionalScaling::Execute()
{
    auto* element = DC_SceneCommand::Find<AS_BaseLevelElement>(m_project, m_level);
    if (!element) {
        SetChangedNothing(true);
        return nullptr;
    }
    auto* reverse = new DC_UpdateElementProportionalScaling(m_project, m_level, element->GetPegStaticScaleEW(),
                                                            element->GetPegStaticScaleNS(), m_context.GetSceneId());
    // Both values are written as given, signs included, so the axes may end up with different
    // magnitudes.
    element->SetElementScaleEW(m_scaleEW);
    element->SetElementScaleNS(m_scaleNS);
    // Sent as CameraChanged, while DC_UpdateElementCommand sends ElementMoved, so a view that
    // shows element scales has to react to both.
    DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                            AS_DopeSheetUpdateData::CameraChanged, element);
    return reverse;
}
