/*
 * Shows the offsets, field of view and lens mode of a camera and turns edits into undoable-style
 * commands on it. Refresh takes the camera from the global cursor and remembers it; later edits go
 * to that remembered level. Each number lives twice, as text in a field and as a value with a unit
 * in a holder, and UpdateData copies all four one way or the other. An edit is noticed by
 * comparing the holder with the field, sent as a command, and followed by Refresh so the panel
 * shows what the camera really holds.
 */
#include "panels/scene/CCameraTabDlg.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_UpdateCameraCommand.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace {

// Runs during static initialisation, so that the form loader can create this class by name when a
// form mentions it.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CCameraTabDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CCameraTabDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

// The command data gets a duplicate, so it does not share the camera's own function object. A
// camera without a function gives null.
CFunctionBase* CopyOf(CFunctionBase* f) { return f ? f->Duplicate(true) : nullptr; }

} // namespace

CCameraTabDlg::CCameraTabDlg(QWidget* parent, const char* name) : CScenePanelBase(parent, name) {}

CCameraTabDlg::~CCameraTabDlg() = default;

void CCameraTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetAxisIcon("NS", "icons/SceneUILib/NS_on.png");
    SetAxisIcon("EW", "icons/SceneUILib/EW_on.png");
    SetAxisIcon("FB", "icons/SceneUILib/FB_on.png");

    m_editNS = findChild<QLineEdit*>(QStringLiteral("offsetNS"));
    m_editEW = findChild<QLineEdit*>(QStringLiteral("offsetEW"));
    m_editFB = findChild<QLineEdit*>(QStringLiteral("offsetFB"));
    m_editFOV = findChild<QLineEdit*>(QStringLiteral("staticFOV"));
    for (QLineEdit* field : {m_editNS, m_editEW, m_editFB, m_editFOV})
        WatchField(field);

    QWidget* box = findChild<QWidget*>(QStringLiteral("buttonGroup"));
    // The group is owned by the box that holds the buttons, or by the panel if the form has no
    // such box.
    m_modes = new QButtonGroup(box ? static_cast<QObject*>(box) : this);
    if (box) {
        // The ids carry meaning: 0 is the constant field of view and 1 the one that is not.
        // Refresh and OnChangeFOVType rely on the same numbers.
        if (auto* b = box->findChild<QRadioButton*>(QStringLiteral("radioButton1")))
            m_modes->addButton(b, 0);
        if (auto* b = box->findChild<QRadioButton*>(QStringLiteral("radioButton2")))
            m_modes->addButton(b, 1);
    }
    // QButtonGroup::idClicked comes from a user's click and not from setChecked, so Refresh can
    // set the buttons without starting a command.
    connect(m_modes, &QButtonGroup::idClicked, this, &CCameraTabDlg::OnChangeFOVType);
    m_name = findChild<QLabel*>(QStringLiteral("name"));
    m_resolution = findChild<QLabel*>(QStringLiteral("resolution"));

    // These starting units remain in force when the settings hold a unit number that
    // UpdateFieldUnits does not handle.
    m_offsetEW.SetUnit(UT_Coordinate::eEastWestFields);
    m_offsetNS.SetUnit(UT_Coordinate::eNorthSouthFields);
    m_offsetFB.SetUnit(UT_Coordinate::eForwardBackFields);
    m_fov.SetUnit(UT_Angle::eDegrees);
    for (QLineEdit* field : {m_editNS, m_editEW, m_editFB, m_editFOV})
        if (field)
            field->setText(QStringLiteral("0.00"));
    UpdateFieldUnits();
    m_fov.ShowUnit(true);
    const int angleUnit = ScenePanelUnits::Current().angleUnit;
    if (angleUnit == 0 || angleUnit == 1)
        m_fov.SetUnit(static_cast<UT_Angle::Units>(angleUnit));
    UI_DialogController::CorrectCustomFont(this);
}

void CCameraTabDlg::UpdateFieldUnits()
{
    const ScenePanelUnits units = ScenePanelUnits::Current();
    for (GUT_Coordinate* c : {&m_offsetEW, &m_offsetNS, &m_offsetFB})
        c->ShowUnit(units.showUnits);
    // Settings 0 to 2 give all three axes one common unit, while 3 gives each axis its own field
    // unit. Any other number leaves the holders' units as they are.
    if (units.coordinateUnit >= 0 && units.coordinateUnit <= 2) {
        for (GUT_Coordinate* c : {&m_offsetEW, &m_offsetNS, &m_offsetFB})
            c->SetUnit(static_cast<UT_Coordinate::Units>(units.coordinateUnit));
    } else if (units.coordinateUnit == 3) {
        m_offsetEW.SetUnit(UT_Coordinate::eEastWestFields);
        m_offsetNS.SetUnit(UT_Coordinate::eNorthSouthFields);
        m_offsetFB.SetUnit(UT_Coordinate::eForwardBackFields);
    }
    if (units.angleUnit == 0 || units.angleUnit == 1)
        m_fov.SetUnit(static_cast<UT_Angle::Units>(units.angleUnit));
}

void CCameraTabDlg::UpdateData(bool fromFields)
{
    // Both directions handle all four pairs. Writing therefore replaces text typed in any field
    // with the holder's value, and reading takes in every field, not just the one being asked
    // about.
    const std::pair<QLineEdit*, GUT_NumericalData*> fields[] = {
        {m_editNS, &m_offsetNS}, {m_editEW, &m_offsetEW}, {m_editFB, &m_offsetFB}, {m_editFOV, &m_fov}};
    for (const auto& [edit, holder] : fields) {
        if (fromFields)
            ReadValue(edit, *holder);
        else
            ShowValue(edit, *holder);
    }
}

void CCameraTabDlg::SetName(const UT_String& name)
{
    if (m_name)
        m_name->setText(name.ToQString());
}

void CCameraTabDlg::SetResolution(int width, int height)
{
    if (m_resolution)
        m_resolution->setText(tr("%1 x %2").arg(width).arg(height));
}

void CCameraTabDlg::SetOffsetNS(double v)
{
    // Offsets cross this interface in world units, whatever unit the field displays; the holder
    // converts between the two.
    m_offsetNS.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}

void CCameraTabDlg::SetOffsetEW(double v)
{
    m_offsetEW.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}

void CCameraTabDlg::SetOffsetFB(double v)
{
    m_offsetFB.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}

double CCameraTabDlg::GetOffsetNS()
{
    // The getter reads the fields first, so it returns what is typed now and overwrites the
    // holders as it does so.
    UpdateData(true);
    return m_offsetNS.GetValue(UT_Coordinate::eWorldUnits);
}

double CCameraTabDlg::GetOffsetEW()
{
    UpdateData(true);
    return m_offsetEW.GetValue(UT_Coordinate::eWorldUnits);
}

double CCameraTabDlg::GetOffsetFB()
{
    UpdateData(true);
    return m_offsetFB.GetValue(UT_Coordinate::eWorldUnits);
}

void CCameraTabDlg::SetStaticAngle(double degrees)
{
    m_fov.SetValue(degrees, UT_Angle::eDegrees);
    UpdateData(false);
}

double CCameraTabDlg::GetStaticAngle()
{
    UpdateData(true);
    return m_fov.GetValue(UT_Angle::eDegrees);
}

// Edits look up the level remembered by Refresh rather than the cursor's current one. The result
// is null when that level is gone or is no camera.
AS_CameraLevelObj* CCameraTabDlg::GetCamera() const { return dynamic_cast<AS_CameraLevelObj*>(ResolveLevel()); }

void CCameraTabDlg::Refresh()
{
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(AS_GlobalCellIteratorObservable.GetCurrentCameraLevelPtr());
    // With no current camera the panel keeps its old contents and its remembered level.
    if (!camera)
        return;
    RememberLevel(camera);
    // Units are settled before the values, so the setters below already write their text in the
    // unit now set.
    UpdateFieldUnits();
    SetName(camera->GetDecoratedLevelName());
    // Fractions are cut off, not rounded: a width of 1919.8 shows as 1919.
    SetResolution(static_cast<int>(std::trunc(camera->GetWidth())), static_cast<int>(std::trunc(camera->GetHeight())));
    SetOffsetNS(camera->GetPositionNS());
    SetOffsetEW(camera->GetPositionEW());
    SetOffsetFB(camera->GetPositionFB());
    SetStaticAngle(camera->GetFOV());
    const bool isStatic = camera->IsConstantFOV();
    if (m_modes)
        if (QAbstractButton* button = m_modes->button(isStatic ? 0 : 1)) {
            // Signals of the button are blocked while it is ticked, so that showing the camera's
            // mode is not taken for a choice by the user.
            signalBlockerHelper<QAbstractButton> guard(button);
            guard->setChecked(true);
        }
    // The angle can be typed only while the field of view is constant.
    if (m_editFOV)
        m_editFOV->setEnabled(isStatic);
}

bool CCameraTabDlg::IsDataChanged(const char* objectName)
{
    const QString name = QString::fromUtf8(objectName ? objectName : "");
    if (name == QLatin1String("offsetNS")) {
        // The old value must be taken in a statement of its own, because GetOffsetNS overwrites
        // the holder. With 2 in the holder and 3 typed, before is 2 and the getter returns 3. A
        // second call would find 3 on both sides and report no change. The other fields follow the
        // same pattern.
        const double before = m_offsetNS.GetValue(UT_Coordinate::eWorldUnits);
        return Differs(before, GetOffsetNS());
    }
    if (name == QLatin1String("offsetEW")) {
        const double before = m_offsetEW.GetValue(UT_Coordinate::eWorldUnits);
        return Differs(before, GetOffsetEW());
    }
    if (name == QLatin1String("offsetFB")) {
        const double before = m_offsetFB.GetValue(UT_Coordinate::eWorldUnits);
        return Differs(before, GetOffsetFB());
    }
    if (name == QLatin1String("staticFOV")) {
        const double before = m_fov.GetValue(UT_Angle::eDegrees);
        return Differs(before, GetStaticAngle());
    }
    // A name that is none of the four fields counts as unchanged.
    return false;
}

void CCameraTabDlg::OnEditLostFocus()
{
    const QString sender = EditSenderName();
    if (!IsDataChanged(sender.toUtf8().constData())) {
        // Nothing new was entered, so the fields are written again from the holders, which
        // restores the usual number format and unit.
        UpdateData(false);
        return;
    }
    AS_CameraLevelObj* camera = GetCamera();
    if (!camera)
        return;
    using C = DC_UpdateCameraCommand;
    C::stCAMERA_DATA_t data;
    C::enCameraDataType kind = C::eCameraOffset;
    if (sender == QLatin1String("staticFOV")) {
        // A field-of-view command carries the mode and the function along with the angle, so the
        // two that were not edited are filled in from the camera.
        kind = C::eCameraFOV;
        data.constantFOV = camera->IsConstantFOV();
        data.value = GetStaticAngle();
        data.function = CopyOf(camera->GetFOVFunction());
        SetStaticAngle(data.value);
    } else {
        // All three offsets start from the camera and only the edited one is replaced. With the
        // camera at EW 2, NS 3, FB 0, typing a value worth 5 world units in NS sends 2, 5, 0. The
        // untouched axes thus keep their exact values instead of the rounded text of their fields.
        data.offsetEW = camera->GetPositionEW();
        data.offsetNS = camera->GetPositionNS();
        data.offsetFB = camera->GetPositionFB();
        if (sender == QLatin1String("offsetEW")) {
            data.offsetEW = GetOffsetEW();
            SetOffsetEW(data.offsetEW);
        } else if (sender == QLatin1String("offsetNS")) {
            data.offsetNS = GetOffsetNS();
            SetOffsetNS(data.offsetNS);
        } else if (sender == QLatin1String("offsetFB")) {
            data.offsetFB = GetOffsetFB();
            SetOffsetFB(data.offsetFB);
        } else {
            return;
        }
    }
    // The ids remembered by Refresh name the target, so the command goes to the camera the panel
    // shows.
    C command(GetProject(), RememberedLevelId(), kind, data, RememberedSceneId());
    Execute(command, command.GetLabel());
    // The camera may have kept another value than the one typed (a clipped
    // field of view), and a command that changed nothing sends no news.
    Refresh();
}

void CCameraTabDlg::OnChangeFOVType(int id)
{
    AS_CameraLevelObj* camera = GetCamera();
    if (!camera)
        return;
    using C = DC_UpdateCameraCommand;
    C::stCAMERA_DATA_t data;
    if (id == 0) {
        // Clicking the mode the camera already has sends no command.
        if (camera->IsConstantFOV())
            return;
        if (m_editFOV)
            m_editFOV->setEnabled(true);
        data.constantFOV = true;
    } else {
        if (!camera->IsConstantFOV())
            return;
        if (m_editFOV)
            m_editFOV->setEnabled(false);
        data.constantFOV = false;
    }
    // The angle is read from the field even if it was just disabled, since a disabled line edit
    // keeps its text. It goes along in both modes, as does the copy of the function.
    data.value = GetStaticAngle();
    data.function = CopyOf(camera->GetFOVFunction());
    C command(GetProject(), RememberedLevelId(), C::eCameraFOV, data, RememberedSceneId());
    Execute(command, tr("Camera Mode"));
    // The buttons and the field's enabled state are set again from the camera, so they follow the
    // mode it ended up with.
    Refresh();
}
