/*
 * Builds the description of the function being edited and owns what goes with it: the adapter
 * through which the curve is edited, and a duplicate of the live function taken at load. An Init
 * call for a level's function swaps in a new adapter, takes the duplicate and ends in a shared
 * step that sets labels, flags, units and title. That step also passes the units to the graph, and
 * FtoD and DtoF use the same ones. SetLevel has to come before an Init call.
 */
#include "panels/curves/FunctionDescription.h"

#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/C3DFunctionAdapter.h"
#include "panels/curves/CViewArea.h"
#include "panels/curves/CurveValueUnits.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("CFunctionEditor2", text)); }

using Notif = AS_DopeSheetUpdateData;

// The flags run enabled, interpolation, spline, velocity: here the menu is disabled and Spline is
// the one type offered.
constexpr CCurveTypeFlags kFixedSpline{false, false, true, false};
constexpr CCurveTypeFlags kScaleTypes{true, false, true, true};
constexpr CCurveTypeFlags kNoTypes{false, false, false, false};

} // namespace

const char* SPFunctionKindName(enSPFunctionType kind)
{
    static const char* const names[kSPFunctionKindCount] = {
        "None", "V-Scale", "H-Scale", "Rotation", "Skewing", "Velocity-based", "FOV", "Motion path", "Pivot path"};
    // A cast integer can lie outside the enum, so the index is checked. The names must stay in the
    // order of the enum values.
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kSPFunctionKindCount ? names[k] : "";
}

const char* SPCurveTypeName(enSPCurveType type)
{
    switch (type) {
    case kSPCurveNone:
        return "Interpolation";
    case kSPCurveSpline:
        return "Spline";
    case kSPCurveVelocityBased:
        return "Velocity-based";
    }
    return "";
}

CFunctionSpecEditor::CFunctionSpecEditor()
{
    // An editor starts with nothing to edit.
    InitForEmpty();
}

CFunctionSpecEditor::~CFunctionSpecEditor()
{
    // The graph is not told here, so a deriving class has to take the adapter off it in its own
    // destructor, before this one runs.
    delete m_spec.m_function;
    deleteBackups();
}

// Returns null both for a kind that does not move like a peg and for one without its peg part, so
// the Init methods test the result once and leave the description as it was.
AS_PegLevelBase* CFunctionSpecEditor::PegBehaviour(AS_DopeSheetLevelObj* level)
{
    if (!level)
        return nullptr;
    switch (level->GetLevelType().Get()) {
    case AS_DopeSheetLevelType::kVectorDrawing:
    case AS_DopeSheetLevelType::kBitmap:
    case AS_DopeSheetLevelType::kPeg:
    case AS_DopeSheetLevelType::kMediaLink: {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        // An element without its peg part has no functions to show.
        return peg && peg->GetCommonPegLevel() ? peg : nullptr;
    }
    default:
        return nullptr;
    }
}

AS_CameraLevelObj* CFunctionSpecEditor::Camera(AS_DopeSheetLevelObj* level)
{
    if (!level || level->GetLevelType().Get() != AS_DopeSheetLevelType::kCamera)
        return nullptr;
    return dynamic_cast<AS_CameraLevelObj*>(level);
}

void CFunctionSpecEditor::replaceAdapter(CFunctionBase* adapter)
{
    // The graph holds a plain pointer to the adapter, so it is cleared before the delete. The new
    // adapter is not handed to the graph here; ResetForCurrent in the editor does that.
    if (m_graph && m_graph->GetAdapter() == m_spec.m_function)
        m_graph->SetAdapter(nullptr);
    delete m_spec.m_function;
    m_spec.m_function = adapter;
}

void CFunctionSpecEditor::deleteBackups()
{
    delete m_backup;
    m_backup = nullptr;
    delete m_backupPath;
    m_backupPath = nullptr;
}

void CFunctionSpecEditor::finish(enSPFunctionType kind, int notification, const UT_String& verticalLabel,
                                 const CCurveTypeFlags& flags, bool oneDimensional, bool hideLock)
{
    // Kind, level, dimension and axis are set before the last two calls, because setupConversion
    // reads the kind, m_1d and m_pathAxis, and the title is built from the kind and level.
    m_spec.m_kind = kind;
    m_spec.m_level = kind == kSPFunctionNone ? nullptr : m_level;
    m_spec.m_updateData.m_category = Notif::ScenePlanningCategory;
    // A negative notification keeps the kind already in the update data.
    if (notification >= 0)
        m_spec.m_updateData.m_kind = static_cast<Notif::enNotifKind>(notification);
    m_spec.m_updateData.m_level = m_spec.m_level;
    m_spec.m_horizontalLabel = Tr("Frames");
    m_spec.m_verticalLabel = verticalLabel;
    m_curveTypes = flags;
    m_1d = oneDimensional;
    m_hideLockButton = hideLock;
    m_pathAxis = 0;
    setupConversion();
    RefreshWindowName();
}

void CFunctionSpecEditor::InitForEmpty()
{
    replaceAdapter(nullptr);
    deleteBackups();
    m_spec.m_pathOffset = C3DPoint(0.0f, 0.0f, 0.0f);
    finish(kSPFunctionNone, -1, UT_String(), kFixedSpline, false, false);
}

// Despite the name this also serves the camera's field of view, and it passes false for
// oneDimensional. It takes ownership of adapter, which works on the function's box, while live
// itself is duplicated so that the backup keeps the state before the first edit.
void CFunctionSpecEditor::initPeg1D(enSPFunctionType kind, CFunctionBase* live, CFunctionBase* adapter,
                                    int notification, const UT_String& verticalLabel, const CCurveTypeFlags& flags)
{
    replaceAdapter(adapter);
    deleteBackups();
    m_backup = live ? live->Duplicate(true) : nullptr;
    m_spec.m_pathOffset = C3DPoint(0.0f, 0.0f, 0.0f);
    finish(kind, notification, verticalLabel, flags, false, true);
}

void CFunctionSpecEditor::InitForScaling(bool horizontal)
{
    AS_PegLevelBase* peg = PegBehaviour(m_level);
    if (!peg)
        return;
    // Proportional scaling keeps both axes in the east-west function.
    if (peg->GetProportionalScaling())
        horizontal = true;
    // With proportional scaling a request for the vertical scale ends as kSPScaleEW, so the
    // resulting kind can differ from the one asked for.
    CFunctionBox* box = horizontal ? peg->GetPegScaleEWBox() : peg->GetPegScaleNSBox();
    CFunctionBase* live = horizontal ? peg->GetPegScaleEW() : peg->GetPegScaleNS();
    initPeg1D(horizontal ? kSPScaleEW : kSPScaleNS, live,
              new CScaleFunctionAdapter(box, peg->GetPegVelocityBox()), Notif::PegChanged, Tr(" S"), kScaleTypes);
}

void CFunctionSpecEditor::InitForRotation()
{
    AS_PegLevelBase* peg = PegBehaviour(m_level);
    if (!peg)
        return;
    CFunctionBox* box = peg->GetPegRotationAngleBox();
    initPeg1D(kSPRotationAngle, peg->GetPegRotationAngle(), new CRotationFunctionAdapter(box),
              Notif::PegChanged, angleUnitName(), kFixedSpline);
}

void CFunctionSpecEditor::InitForSkewing()
{
    AS_PegLevelBase* peg = PegBehaviour(m_level);
    if (!peg)
        return;
    CFunctionBox* box = peg->GetPegSkewingAngleBox();
    initPeg1D(kSPSkewingAngle, peg->GetPegSkewingAngle(), new CShearingFunctionAdapter(box),
              Notif::PegChanged, angleUnitName(), kFixedSpline);
}

void CFunctionSpecEditor::InitForVelocity()
{
    AS_PegLevelBase* peg = PegBehaviour(m_level);
    if (!peg)
        return;
    CFunctionBox* box = peg->GetPegVelocityBox();
    initPeg1D(kSPVelocity, peg->GetPegVelocity(), new CVelocityFunctionAdapter(box),
              Notif::SplinePointChanged, UT_String("%"), kFixedSpline);
}

void CFunctionSpecEditor::InitForFOV()
{
    AS_CameraLevelObj* camera = Camera(m_level);
    if (!camera)
        return;
    // A constant field of view has no curve to edit, so the description becomes empty instead of
    // keeping the previous one.
    if (camera->IsConstantFOV()) {
        InitForEmpty();
        return;
    }
    CFunctionBox* box = camera->GetFOVFunctionBox();
    initPeg1D(kSPFieldOfView, camera->GetFOVFunction(), new CFOVFunctionAdapter(box),
              Notif::CameraFOVChanged, angleUnitName(), kFixedSpline);
}

void CFunctionSpecEditor::initPath(enSPFunctionType kind, AS_PegLevelBase* peg, C3DFunctionBox* box,
                                   C3DFunction* live, bool hideLock)
{
    // The adapter starts on the x component, which matches the path axis 0 set by finish. peg must
    // not be null here; both callers have checked it.
    replaceAdapter(new C3DFunctionAdapter(box, false, C3DFunctionAdapter::kX));
    deleteBackups();
    m_backupPath = live ? live->Duplicate(true) : nullptr;
    m_spec.m_pathOffset = C3DPoint(static_cast<float>(peg->GetOffsetEW()), static_cast<float>(peg->GetOffsetNS()),
                                   static_cast<float>(peg->GetOffsetFB()));
    UT_String unit;
    GetPrefCoordinateString(unit);
    finish(kind, Notif::PegChanged, unit, kNoTypes, true, hideLock);
}

void CFunctionSpecEditor::InitForMotion()
{
    // Every kind that moves like a peg has a motion path.
    AS_PegLevelBase* peg = PegBehaviour(m_level);
    if (!peg)
        return;
    initPath(kSPMotionPath, peg, peg->GetPegMotionPathBox(), peg->GetPegMotionPath(), false);
}

void CFunctionSpecEditor::InitForPivotPath()
{
    AS_PegLevelBase* peg = PegBehaviour(m_level);
    if (!peg)
        return;
    initPath(kSPPivotPoint, peg, peg->GetPegPivotPointBox(), peg->GetPegPivotPoint(), true);
}

UT_String CFunctionSpecEditor::angleUnitName() const
{
    return PR_Preferences::GetInstance()->m_angleUnit != 0 ? Tr("Radians") : Tr("Degrees");
}

void CFunctionSpecEditor::GetPrefCoordinateString(UT_String& name) const
{
    switch (PR_Preferences::GetInstance()->m_coordinateUnit) {
    case 0:
        name = Tr("CM");
        break;
    case 1:
        name = Tr("Inch");
        break;
    case 2:
        name = Tr("WU");
        break;
    default:
        name = Tr("Fields");
        break;
    }
}

UT_String CFunctionSpecEditor::BuildWindowName() const
{
    static const char* const formats[kSPFunctionKindCount] = {
        "Function Editor",
        "Function Editor - Vertical Scale (%S)",
        "Function Editor - Horizontal Scale (%S)",
        "Function Editor - Rotation (%S)",
        "Function Editor - Skewing (%S)",
        "Function Editor - Velocity (%S)",
        "Function Editor - FOV (%S)",
        "1D Editor - Motion Path (%S)",
        "1D Editor - Pivot Point (%S)"};
    const int k = static_cast<int>(m_spec.m_kind);
    if (k <= 0 || k >= kSPFunctionKindCount)
        return Tr(formats[0]);
    QString text = QCoreApplication::translate("CFunctionEditor2", formats[k]);
    const QString name = m_spec.m_level ? m_spec.m_level->GetLevelName().ToQString() : QString();
    // The level name goes in after the translation, so it is not translated itself: a rotation on
    // a level named Arm gives "Function Editor - Rotation (Arm)".
    text.replace(QStringLiteral("%S"), name);
    return UT_String(text);
}

void CFunctionSpecEditor::RefreshWindowName()
{
    m_spec.m_title = BuildWindowName();
    ApplyWindowTitle(m_spec.m_title);
}

void CFunctionSpecEditor::setupConversion()
{
    // Everything is cleared first, so a kind without conversion does not inherit the units of the
    // one before it.
    m_conversionOn = false;
    m_angleConversion = false;
    m_storedUnit = 0;
    m_displayedUnit = 0;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const enSPFunctionType k = m_spec.m_kind;
    if (!m_1d) {
        // Angles are stored in degrees, so conversion is needed when radians are shown: a stored
        // 180 then reads about 3.1416. Scales and velocity are shown as stored.
        if ((k == kSPRotationAngle || k == kSPSkewingAngle || k == kSPFieldOfView) && prefs->m_angleUnit == 1) {
            m_conversionOn = true;
            m_angleConversion = true;
            m_storedUnit = UT_Angle::eDegrees;
            m_displayedUnit = UT_Angle::eRadians;
        }
    } else {
        m_conversionOn = true;
        m_storedUnit = UT_Coordinate::eWorldUnits;
        const int unit = prefs->m_coordinateUnit;
        // Preferences 0 to 2 are used directly as UT_Coordinate units. Other values mean fields,
        // where the unit depends on the axis: the field units must follow each other in the enum,
        // as axis 1 gives eEastWestFields + 1.
        if (unit >= 0 && unit <= 2)
            m_displayedUnit = static_cast<short>(unit);
        else
            m_displayedUnit = static_cast<short>(UT_Coordinate::eEastWestFields + std::clamp(m_pathAxis, 0, 2));
    }
    if (m_graph) {
        m_graph->SetConversionParameter(m_conversionOn, m_storedUnit, m_displayedUnit);
        m_graph->SetUseAngleForConversion(m_angleConversion);
    }
}

double CFunctionSpecEditor::FtoD(double stored) const
{
    return ConvertValue(stored, m_conversionOn, m_angleConversion, m_storedUnit, m_displayedUnit);
}

double CFunctionSpecEditor::DtoF(double displayed) const
{
    // The same conversion as FtoD with the two units exchanged.
    return ConvertValue(displayed, m_conversionOn, m_angleConversion, m_displayedUnit, m_storedUnit);
}

void CFunctionSpecEditor::ClipValue(double& value)
{
    value = std::clamp(value, -100000.0, 100000.0);
}
