/*
 * Shows the current peg's static transform and switches, and turns changes into commands through
 * one private method, send. FinishCreate binds the widgets and must come before Refresh, which
 * fills the value holders from the peg and then the fields from the holders. A finished text edit
 * is read back through IsDataChanged and sent only if the value differs, while the switches send a
 * flag. Commands target the peg remembered by the last Refresh.
 */
#include "panels/scene/CPegTabDlg.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "motion/CCatmullCurve.h"
#include "scenetools/DC_UpdatePegCommand.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CPegTabDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CPegTabDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

constexpr double kScaleLimit = 9999.0;

} // namespace

CPegTabDlg::CPegTabDlg(QWidget* parent, const char* name) : CScenePanelBase(parent, name) {}

CPegTabDlg::~CPegTabDlg() = default;

void CPegTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetAxisIcon("NS", "icons/SceneUILib/NS_on.png");
    SetAxisIcon("EW", "icons/SceneUILib/EW_on.png");

    m_editScaleNS = findChild<QLineEdit*>(QStringLiteral("scaleNS"));
    m_editScaleEW = findChild<QLineEdit*>(QStringLiteral("scaleEW"));
    m_editRotation = findChild<QLineEdit*>(QStringLiteral("rotation"));
    m_editSkewing = findChild<QLineEdit*>(QStringLiteral("skewing"));
    for (QLineEdit* field : {m_editScaleNS, m_editScaleEW, m_editRotation, m_editSkewing})
        WatchField(field);

    m_propScale = findChild<QCheckBox*>(QStringLiteral("propScale"));
    if (m_propScale)
        connect(m_propScale, &QCheckBox::toggled, this, &CPegTabDlg::OnPropScaling);

    auto* box = findChild<QGroupBox*>(QStringLiteral("pivotApplyToScaling"));
    // The group is created even without the box, so the connect below has a sender in either case.
    // The box owns it when there is one, otherwise the panel does. Ids 0 and 1 are what
    // OnTogglePivotAppliesToScaling receives and what Refresh looks up.
    m_pivotModes = new QButtonGroup(box ? static_cast<QObject*>(box) : this);
    if (box) {
        if (auto* b = box->findChild<QRadioButton*>(QStringLiteral("radioButton1")))
            m_pivotModes->addButton(b, 0);
        if (auto* b = box->findChild<QRadioButton*>(QStringLiteral("radioButton2")))
            m_pivotModes->addButton(b, 1);
    }
    connect(m_pivotModes, &QButtonGroup::idClicked, this, &CPegTabDlg::OnTogglePivotAppliesToScaling);

    m_constantZ = findChild<QCheckBox*>(QStringLiteral("constantZ"));
    if (m_constantZ)
        connect(m_constantZ, &QCheckBox::toggled, this, &CPegTabDlg::OnConstantZ);
    m_orientRotation = findChild<QCheckBox*>(QStringLiteral("orientRotation"));
    if (m_orientRotation)
        connect(m_orientRotation, &QCheckBox::toggled, this, &CPegTabDlg::OnRotationOrientedToPath);

    BindVelocityButton("m_btnEditVelocity");
    m_name = findChild<QLabel*>(QStringLiteral("name"));
    m_start = findChild<QLabel*>(QStringLiteral("start"));
    m_durationLabel = findChild<QLabel*>(QStringLiteral("duration"));
    m_looped = findChild<QLabel*>(QStringLiteral("looped"));

    for (GUT_Angle* a : {&m_rotation, &m_skewing}) {
        a->SetUnit(UT_Angle::eDegrees);
        a->ShowUnit(true);
    }
    for (GUT_Number* n : {&m_scaleEW, &m_scaleNS})
        n->SetUnit(UT_Number::eDecimal);
    for (QLineEdit* field : {m_editScaleNS, m_editScaleEW, m_editRotation, m_editSkewing})
        if (field)
            field->setText(QStringLiteral("0.00"));
    m_startFrame = 0;
    m_duration = 0;
    UpdateFieldUnits();
    UI_DialogController::CorrectCustomFont(this);
}

void CPegTabDlg::UpdateFieldUnits()
{
    const ScenePanelUnits units = ScenePanelUnits::Current();
    m_rotation.ShowUnit(units.showUnits);
    // Skewing always shows its unit, while rotation follows the preference.
    m_skewing.ShowUnit(true);
    const UT_Angle::Units angle = units.angleUnit == 0 ? UT_Angle::eDegrees : UT_Angle::eRadians;
    m_rotation.SetUnit(angle);
    m_skewing.SetUnit(angle);
}

// Transfers all four values at once. Reading does not clamp the scales; OnEditLostFocus does that
// when it sends them.
void CPegTabDlg::UpdateData(bool fromFields)
{
    const std::pair<QLineEdit*, GUT_NumericalData*> fields[] = {
        {m_editRotation, &m_rotation}, {m_editSkewing, &m_skewing}, {m_editScaleEW, &m_scaleEW},
        {m_editScaleNS, &m_scaleNS}};
    for (const auto& [edit, holder] : fields) {
        if (fromFields)
            ReadValue(edit, *holder);
        else
            ShowValue(edit, *holder);
    }
}

AS_PegLevelBase* CPegTabDlg::GetPeg() const { return dynamic_cast<AS_PegLevelBase*>(ResolveLevel()); }

// Without a current peg the panel keeps its previous contents and target.
void CPegTabDlg::Refresh()
{
    AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    if (!peg)
        return;
    RememberLevel(dynamic_cast<AS_DopeSheetLevelObj*>(peg));
    UpdateFieldUnits();

    if (m_name)
        m_name->setText(peg->GetDecoratedLevelName().ToQString());
    // m_startFrame holds the displayed, one-based frame: a peg starting at 0 gives 1 here and in
    // ShownStartFrame.
    m_startFrame = peg->GetStartFrame() + 1;
    m_duration = peg->GetPegDuration();
    if (m_start)
        m_start->setText(QString::number(m_startFrame));
    if (m_durationLabel)
        m_durationLabel->setText(QString::number(m_duration));
    m_rotation.SetValue(peg->GetPegStaticRotation(), UT_Angle::eDegrees);
    m_skewing.SetValue(peg->GetPegStaticSkewing(), UT_Angle::eDegrees);
    if (m_looped)
        m_looped->setText(peg->GetLoopFlag() ? tr("Looped over %1 frames").arg(peg->PegRange()) : tr("Not Looped"));
    if (m_pivotModes)
        if (QAbstractButton* button = m_pivotModes->button(peg->GetPivotAppliesToScaling() ? 1 : 0)) {
            signalBlockerHelper<QAbstractButton> guard(button);
            guard->setChecked(true);
        }
    m_scaleNS.SetValue(peg->GetPegStaticScaleNS());
    m_scaleEW.SetValue(peg->GetPegStaticScaleEW());
    const bool proportional = peg->GetProportionalScaling();
    if (m_propScale) {
        // Signals are blocked on the check boxes because toggled is connected to slots that send
        // commands; without this, merely showing another peg could edit it.
        signalBlockerHelper<QCheckBox> guard(m_propScale);
        guard->setChecked(proportional);
    }
    if (m_editScaleEW)
        m_editScaleEW->setEnabled(!proportional);
    if (m_constantZ) {
        // Constant Z is known only for a CCatmullCurve path; another path type, or none, shows the
        // box unchecked.
        auto* curve = dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath());
        signalBlockerHelper<QCheckBox> guard(m_constantZ);
        guard->setChecked(curve && curve->IsConstantZ());
    }
    if (m_orientRotation) {
        signalBlockerHelper<QCheckBox> guard(m_orientRotation);
        guard->setChecked(peg->IsRotationOrientedToPath());
    }
    UpdateData(false);
}

// Takes the old value first, because UpdateData(true) overwrites all four holders. Angles are
// compared in degrees whatever unit is displayed. A null or unknown name returns false and leaves
// the holders alone.
bool CPegTabDlg::IsDataChanged(const char* objectName)
{
    const QString name = QString::fromUtf8(objectName ? objectName : "");
    if (name == QLatin1String("rotation") || name == QLatin1String("skewing")) {
        GUT_Angle& holder = name == QLatin1String("rotation") ? m_rotation : m_skewing;
        const double before = holder.GetValue(UT_Angle::eDegrees);
        UpdateData(true);
        return Differs(before, holder.GetValue(UT_Angle::eDegrees));
    }
    if (name == QLatin1String("scaleNS") || name == QLatin1String("scaleEW")) {
        GUT_Number& holder = name == QLatin1String("scaleNS") ? m_scaleNS : m_scaleEW;
        const double before = holder.GetValue();
        UpdateData(true);
        return Differs(before, holder.GetValue());
    }
    return false;
}

void CPegTabDlg::OnEditLostFocus()
{
    const QString sender = EditSenderName();
    if (!IsDataChanged(sender.toUtf8().constData())) {
        UpdateData(false);
        return;
    }
    using C = DC_UpdatePegCommand;
    // A scale is clamped only on its way into the command: 12000 typed is sent as 9999, and the
    // holder keeps 12000 until it is next set. Angles go out in degrees.
    if (sender == QLatin1String("rotation"))
        send(C::ePegStaticRotation, m_rotation.GetValue(UT_Angle::eDegrees), false);
    else if (sender == QLatin1String("skewing"))
        send(C::ePegStaticSkewing, m_skewing.GetValue(UT_Angle::eDegrees), false);
    else if (sender == QLatin1String("scaleNS"))
        send(C::ePegStaticScaleNS, std::clamp(m_scaleNS.GetValue(), -kScaleLimit, kScaleLimit), false);
    else if (sender == QLatin1String("scaleEW"))
        send(C::ePegStaticScaleEW, std::clamp(m_scaleEW.GetValue(), -kScaleLimit, kScaleLimit), false);
}

// The kind must be a DC_UpdatePegCommand::enPegDataType value, as the cast from int is not
// checked. Text edits use value and pass false for flag; switches use flag and pass 0.0, except
// that releasing proportional scaling also passes a scale.
void CPegTabDlg::send(int kind, double value, bool flag)
{
    // The edit goes to the peg the user saw; when it is gone, nowhere.
    if (!GetPeg())
        return;
    using C = DC_UpdatePegCommand;
    C::stPegData_t data;
    data.value = value;
    data.flag1 = flag;
    C command(GetProject(), RememberedLevelId(), static_cast<C::enPegDataType>(kind), data, RememberedSceneId());
    Execute(command, command.GetLabel());
}

void CPegTabDlg::OnPropScaling(bool on)
{
    AS_PegLevelBase* peg = GetPeg();
    if (!peg)
        return;
    if (m_editScaleEW)
        m_editScaleEW->setEnabled(!on);
    // With an east-west scale of 2, releasing the link sends 2.0 and false, so the command knows
    // the present scale; setting it sends 0.0 and true.
    send(DC_UpdatePegCommand::ePegKeepProportions, on ? 0.0 : peg->GetPegStaticScaleEW(), on);
}

void CPegTabDlg::OnGroupOnExport(bool on) { send(DC_UpdatePegCommand::ePegGroupOnExport, 0.0, on); }

void CPegTabDlg::OnAddCompositeForGroup(bool on) { send(DC_UpdatePegCommand::ePegAddCompositeForGroup, 0.0, on); }

// Copies text only, and only while the link is checked: 1.5 for north-south puts 1.5 in the
// east-west field, and m_scaleEW gets it at the next UpdateData(true).
void CPegTabDlg::OnChangeScaleNS(const QString& text)
{
    if (m_propScale && m_propScale->isChecked() && m_editScaleEW)
        m_editScaleEW->setText(text);
}

// Id 1 means the pivot applies to scaling, the same mapping Refresh uses to pick the button.
void CPegTabDlg::OnTogglePivotAppliesToScaling(int id) { send(DC_UpdatePegCommand::ePegPivotType, 0.0, id == 1); }

// The slot drops the argument of toggled and asks the box, which already has its new state when
// the signal fires. Field text is read into the holders first, but the command carries only the
// flag.
void CPegTabDlg::OnConstantZ()
{
    UpdateData(true);
    send(DC_UpdatePegCommand::ePegConstantZ, 0.0, m_constantZ && m_constantZ->isChecked());
}

// Works as OnConstantZ does; a missing box counts as off.
void CPegTabDlg::OnRotationOrientedToPath()
{
    UpdateData(true);
    send(DC_UpdatePegCommand::ePegRotationOrientedToPath, 0.0, m_orientRotation && m_orientRotation->isChecked());
}
