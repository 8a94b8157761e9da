/*
 * Shows the current level element in text fields and controls, and turns user edits into commands.
 * FinishCreate must run first, since it finds the widgets and builds the table that pairs a field
 * name with its edit and value holder. Refresh then loads the holders from the element and writes
 * them to the fields. When a field loses focus, its text goes back through the holder, and a
 * command is built only if the value moved. Edits aim at the level remembered by the last Refresh,
 * not at whatever is current when the edit ends.
 */
#include "panels/scene/CElementTabDlg.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/project/AS_CompositionOrder.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "motion/SP_Utils.h"
#include "scenetools/DC_UpdateElementCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// Runs during static initialisation, so the factory can build the dialog by its class name; the
// bool only gives that call a place.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CElementTabDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CElementTabDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

constexpr double kScaleLimit = 9999.0;

// The bound works on both sides, so negative scales are allowed: -12000 becomes -9999, while -2
// passes unchanged.
double ClampScale(double v) { return std::clamp(v, -kScaleLimit, kScaleLimit); }

using Units = UT_Coordinate::Units;

} // namespace

CElementTabDlg::CElementTabDlg(QWidget* parent, const char* name) : CScenePanelBase(parent, name) {}

CElementTabDlg::~CElementTabDlg() = default;

// Expects the form's child widgets to exist already, because they are looked up by object name; a
// missing one yields a null pointer.
void CElementTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetAxisIcon("NS", "icons/SceneUILib/NS_on.png");
    SetAxisIcon("EW", "icons/SceneUILib/EW_on.png");
    SetAxisIcon("FB", "icons/SceneUILib/FB_on.png");

    m_propScale = findChild<QCheckBox*>(QStringLiteral("propScale"));
    const std::pair<const char*, GUT_NumericalData*> fields[] = {
        {"offsetNS", &m_offsetNS},         {"offsetEW", &m_offsetEW},         {"offsetFB", &m_offsetFB},
        {"rotPivotNS", &m_rotPivotNS},     {"rotPivotEW", &m_rotPivotEW},     {"scalePivotNS", &m_scalePivotNS},
        {"scalePivotEW", &m_scalePivotEW}, {"scaleNS", &m_scaleNS},           {"scaleEW", &m_scaleEW},
    };
    // An entry is added even when its edit is not found, so fieldNamed still succeeds for it and
    // callers must test edit separately.
    for (const auto& [name, holder] : fields)
        m_fieldList.push_back({name, findChild<QLineEdit*>(QString::fromLatin1(name)), holder});
    m_elementType = findChild<QComboBox*>(QStringLiteral("elementType"));
    m_fieldList.push_back({"rotation", findChild<QLineEdit*>(QStringLiteral("rotation")), &m_rotation});
    m_fieldList.push_back({"skew", findChild<QLineEdit*>(QStringLiteral("skew")), &m_skew});
    m_name = findChild<QLabel*>(QStringLiteral("elementName"));
    m_startFrame = findChild<QLabel*>(QStringLiteral("elementStartFrame"));
    m_duration = findChild<QLabel*>(QStringLiteral("elementDuration"));

    if (m_propScale)
        connect(m_propScale, &QCheckBox::toggled, this, &CElementTabDlg::OnPropScaling);
    for (const Field& f : m_fieldList)
        WatchField(f.edit);
    // The scaleEW entry was added above whether or not its widget exists, so the lookup result can
    // be dereferenced. Refresh blocks this signal and sets the enabled state through
    // enableForPivotLink instead.
    if (QLineEdit* scaleEW = fieldNamed(QStringLiteral("scaleEW"))->edit; m_propScale && scaleEW)
        connect(m_propScale, &QCheckBox::toggled, scaleEW, &QWidget::setDisabled);
    if (m_elementType)
        connect(m_elementType, qOverload<int>(&QComboBox::activated), this, &CElementTabDlg::OnSelchangeElemType);

    BindVelocityButton("m_btnEditVelocity");

    for (GUT_Coordinate* c : {&m_offsetEW, &m_rotPivotEW, &m_scalePivotEW})
        c->SetUnit(UT_Coordinate::eEastWestFields);
    for (GUT_Coordinate* c : {&m_offsetNS, &m_rotPivotNS, &m_scalePivotNS})
        c->SetUnit(UT_Coordinate::eNorthSouthFields);
    m_offsetFB.SetUnit(UT_Coordinate::eForwardBackFields);
    for (GUT_Number* n : {&m_scaleEW, &m_scaleNS})
        n->SetUnit(UT_Number::eDecimal);
    for (GUT_Angle* a : {&m_rotation, &m_skew}) {
        a->SetUnit(UT_Angle::eDegrees);
        a->ShowUnit(true);
    }
    for (const Field& f : m_fieldList)
        if (f.edit)
            f.edit->setText(QStringLiteral("0.00"));

    UI_DialogController::CorrectCustomFont(this);
    UpdateFieldUnits();
}

// The pointer leads into m_fieldList and would dangle if the vector grew, so look fields up only
// after FinishCreate has added them all. Names match exactly, case included; an unknown one gives
// null.
CElementTabDlg::Field* CElementTabDlg::fieldNamed(const QString& name)
{
    for (Field& f : m_fieldList)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

void CElementTabDlg::UpdateFieldUnits()
{
    const ScenePanelUnits units = ScenePanelUnits::Current();
    GUT_Coordinate* coordinates[] = {&m_offsetNS,   &m_offsetEW,   &m_offsetFB,    &m_rotPivotEW,
                                     &m_rotPivotNS, &m_scalePivotEW, &m_scalePivotNS};
    for (GUT_Coordinate* c : coordinates)
        c->ShowUnit(units.showUnits);
    const UT_Angle::Units angle = units.angleUnit == 0 ? UT_Angle::eDegrees : UT_Angle::eRadians;
    m_rotation.SetUnit(angle);
    m_skew.SetUnit(angle);
    // Values 0 to 2 are used directly as the UT_Coordinate unit for all seven holders. Value 3
    // selects a field unit that differs by axis: east-west, north-south or forward-back. Another
    // value leaves the units as they were.
    if (units.coordinateUnit >= 0 && units.coordinateUnit <= 2) {
        for (GUT_Coordinate* c : coordinates)
            c->SetUnit(static_cast<Units>(units.coordinateUnit));
    } else if (units.coordinateUnit == 3) {
        for (GUT_Coordinate* c : {&m_offsetEW, &m_rotPivotEW, &m_scalePivotEW})
            c->SetUnit(UT_Coordinate::eEastWestFields);
        for (GUT_Coordinate* c : {&m_offsetNS, &m_rotPivotNS, &m_scalePivotNS})
            c->SetUnit(UT_Coordinate::eNorthSouthFields);
        m_offsetFB.SetUnit(UT_Coordinate::eForwardBackFields);
    }
}

void CElementTabDlg::UpdateData(bool fromFields)
{
    for (const Field& f : m_fieldList) {
        if (fromFields)
            ReadValue(f.edit, *f.holder);
        else
            ShowValue(f.edit, *f.holder);
    }
    // A scale beyond the limits is held at the limit, so an unchanged one
    // shows the limit again.
    if (fromFields)
        for (GUT_Number* n : {&m_scaleEW, &m_scaleNS})
            n->SetValue(ClampScale(n->GetValue()));
}

AS_BaseLevelElement* CElementTabDlg::GetElement() const { return dynamic_cast<AS_BaseLevelElement*>(ResolveLevel()); }

// With no current element it returns early and leaves both the display and the remembered level as
// they were.
void CElementTabDlg::Refresh()
{
    AS_BaseLevelElement* element = AS_GlobalCellIteratorObservable.GetCurrentBaseLevelElementPtr();
    if (!element)
        return;
    RememberLevel(element);
    UpdateFieldUnits();

    if (m_name) {
        UT_String name = element->GetDecoratedLevelName();
        const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        if (order && order->IsNoteLevel(order->GetIdxFromLevelId(element->GetLevelId())))
            name = UT_String(tr("Annotation")) + UT_String("-") + name;
        m_name->setText(name.ToQString());
    }
    // Frames count from zero in the element and from one on screen: first frame 0 shows as 1.
    if (m_startFrame)
        m_startFrame->setText(QString::number(element->FirstFrame() + 1));
    if (m_duration)
        m_duration->setText(QString::number(element->Range()));
    if (m_elementType) {
        signalBlockerHelper<QComboBox> guard(m_elementType);
        guard->setCurrentIndex(element->GetElementType());
    }
    const bool proportional = element->GetProportionalScaling();
    // The blocker keeps setChecked from firing toggled, which would run OnPropScaling and send a
    // command merely because the panel was refreshed.
    if (m_propScale) {
        signalBlockerHelper<QCheckBox> guard(m_propScale);
        guard->setChecked(proportional);
    }

    m_rotation.SetValue(element->GetPegStaticRotation(), UT_Angle::eDegrees);
    m_skew.SetValue(element->GetPegStaticSkewing(), UT_Angle::eDegrees);
    m_offsetNS.SetValue(element->GetOffsetNS(), UT_Coordinate::eWorldUnits);
    m_offsetEW.SetValue(element->GetOffsetEW(), UT_Coordinate::eWorldUnits);
    m_offsetFB.SetValue(element->GetOffsetFB(), UT_Coordinate::eWorldUnits);
    const VS_Vector& rotPivot = element->GetRotationPivot();
    const VS_Vector& scalePivot = element->GetScalingPivot();
    // The pivots pass through float, so a coordinate keeps about seven significant digits: 0.1 as
    // a double becomes roughly 0.1000000015. Pivot x belongs to east-west and y to north-south.
    m_rotPivotEW.SetValue(static_cast<double>(static_cast<float>(rotPivot.x)), UT_Coordinate::eWorldUnits);
    m_rotPivotNS.SetValue(static_cast<double>(static_cast<float>(rotPivot.y)), UT_Coordinate::eWorldUnits);
    m_scalePivotEW.SetValue(static_cast<double>(static_cast<float>(scalePivot.x)), UT_Coordinate::eWorldUnits);
    m_scalePivotNS.SetValue(static_cast<double>(static_cast<float>(scalePivot.y)), UT_Coordinate::eWorldUnits);
    m_scaleNS.SetValue(element->GetPegStaticScaleNS());
    m_scaleEW.SetValue(element->GetPegStaticScaleEW());
    UpdateData(false);

    bool firstChild = false;
    enableForPivotLink(SP_Utils::HasPivotLinkedParent(element, firstChild), proportional);
}

// A pivot-linked parent locks the listed fields and the proportional box; the four pivot fields
// are not touched. The scaleEW field depends on the proportional flag alone.
void CElementTabDlg::enableForPivotLink(bool linked, bool proportional)
{
    for (const char* name : {"rotation", "skew", "offsetNS", "offsetEW", "offsetFB", "scaleNS"})
        if (Field* f = fieldNamed(QString::fromLatin1(name)); f && f->edit)
            f->edit->setEnabled(!linked);
    if (m_propScale)
        m_propScale->setEnabled(!linked);
    if (Field* f = fieldNamed(QStringLiteral("scaleEW")); f && f->edit)
        f->edit->setEnabled(!proportional);
}

// Tries the holder types in turn, since GUT_NumericalData is only their common base. Coordinates
// and angles come back in their display unit, so two results can be compared only if the unit did
// not change between them.
double CElementTabDlg::heldValue(const Field& field) const
{
    if (auto* c = dynamic_cast<const GUT_Coordinate*>(field.holder))
        return c->GetValue(c->GetUnit());
    if (auto* a = dynamic_cast<const GUT_Angle*>(field.holder))
        return a->GetValue(a->GetUnit());
    if (auto* n = dynamic_cast<const GUT_Number*>(field.holder))
        return n->GetValue();
    return 0.0;
}

// Has a side effect: for a known field all holders are overwritten from the text, so the old value
// must be taken before UpdateData(true). With 9999 held and 12000 typed, the new value is held at
// 9999, no change is reported, and OnEditLostFocus writes the limit back into the field. A null or
// unknown name returns false without reading anything.
bool CElementTabDlg::IsDataChanged(const char* objectName)
{
    Field* field = fieldNamed(QString::fromUtf8(objectName ? objectName : ""));
    if (!field)
        return false;
    const double before = heldValue(*field);
    UpdateData(true);
    double after = heldValue(*field);
    if (dynamic_cast<const GUT_Number*>(field->holder))
        after = ClampScale(after);
    return Differs(before, after);
}

void CElementTabDlg::OnEditLostFocus()
{
    const QString sender = EditSenderName();
    if (!IsDataChanged(sender.toUtf8().constData())) {
        UpdateData(false);
        return;
    }
    // The edit goes to the element the user saw; when it is gone, nowhere.
    AS_BaseLevelElement* element = GetElement();
    if (!element)
        return;
    using C = DC_UpdateElementCommand;
    C::stElementData_t data;
    C::enElementDataType kind;
    if (sender == QLatin1String("rotation")) {
        kind = C::eElementRotation;
        data.value = m_rotation.GetValue(UT_Angle::eDegrees);
    } else if (sender == QLatin1String("skew")) {
        kind = C::eElementSkew;
        data.value = m_skew.GetValue(UT_Angle::eDegrees);
    } else if (sender == QLatin1String("offsetEW") || sender == QLatin1String("offsetNS") ||
               sender == QLatin1String("offsetFB")) {
        // The offset command takes all three axes together, so the two that were not edited come
        // from the element rather than from their field text. East-west is x, north-south y and
        // forward-back z.
        kind = C::eElementOffset;
        data.x = element->GetOffsetEW();
        data.y = element->GetOffsetNS();
        data.z = element->GetOffsetFB();
        if (sender == QLatin1String("offsetEW"))
            data.x = m_offsetEW.GetValue(UT_Coordinate::eWorldUnits);
        else if (sender == QLatin1String("offsetNS"))
            data.y = m_offsetNS.GetValue(UT_Coordinate::eWorldUnits);
        else
            data.z = m_offsetFB.GetValue(UT_Coordinate::eWorldUnits);
    } else if (sender == QLatin1String("rotPivotNS")) {
        kind = C::eElementRotationPivotY;
        data.value = m_rotPivotNS.GetValue(UT_Coordinate::eWorldUnits);
    } else if (sender == QLatin1String("rotPivotEW")) {
        kind = C::eElementRotationPivotX;
        data.value = m_rotPivotEW.GetValue(UT_Coordinate::eWorldUnits);
    } else if (sender == QLatin1String("scalePivotNS")) {
        kind = C::eElementScalingPivotY;
        data.value = m_scalePivotNS.GetValue(UT_Coordinate::eWorldUnits);
    } else if (sender == QLatin1String("scalePivotEW")) {
        kind = C::eElementScalingPivotX;
        data.value = m_scalePivotEW.GetValue(UT_Coordinate::eWorldUnits);
    } else if (sender == QLatin1String("scaleNS")) {
        kind = C::eElementScaleNS;
        data.value = ClampScale(m_scaleNS.GetValue());
    } else if (sender == QLatin1String("scaleEW")) {
        kind = C::eElementScaleEW;
        data.value = ClampScale(m_scaleEW.GetValue());
    } else {
        return;
    }
    C command(GetProject(), RememberedLevelId(), kind, data, RememberedSceneId());
    Execute(command, command.GetLabel());
}

void CElementTabDlg::OnSelchangeElemType(int index)
{
    AS_BaseLevelElement* element = GetElement();
    if (!element)
        return;
    using C = DC_UpdateElementCommand;
    C::stElementData_t data;
    // Indexes 1 and 2 pass through; anything else, such as -1 for no selection, becomes type 0.
    data.elementType = static_cast<AS_BaseLevelElement::enElementType_t>(index == 1 || index == 2 ? index : 0);
    C command(GetProject(), RememberedLevelId(), C::eElementType, data, RememberedSceneId());
    Execute(command, command.GetLabel());
}

void CElementTabDlg::OnPropScaling(bool on)
{
    AS_BaseLevelElement* element = GetElement();
    if (!element)
        return;
    using C = DC_UpdateElementCommand;
    C::stElementData_t data;
    data.keepProportions = on;
    // When the link is released, the command also carries the element's present east-west scale;
    // when it is set, value is left as stElementData_t made it.
    if (!on)
        data.value = element->GetPegStaticScaleEW();
    C command(GetProject(), RememberedLevelId(), C::eElementKeepProportions, data, RememberedSceneId());
    Execute(command, command.GetLabel());
}
