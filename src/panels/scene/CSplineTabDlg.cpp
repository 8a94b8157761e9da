#include "panels/scene/CSplineTabDlg.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/commands/GUT_Action.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/C3DFunction.h"
#include "motion/CCatmullCurve.h"
#include "motion/CFunctionBase.h"
#include "panels/scene/AddControlPointDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CSplineTabDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        return new CSplineTabDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

QIcon IconOf(const char* image)
{
    const QImage picture = RM_RenderResource::RM_LoadFadeWhiteImage(UT_String(image), RM_RenderResource::kNoFade, 0);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

bool Apart(double a, double b) { return std::fabs(a - b) > 0.001; }

} // namespace

CSplineTabDlg::CSplineTabDlg(QWidget* parent, const char* name) : CScenePanelBase(parent, name) {}

CSplineTabDlg::~CSplineTabDlg() = default;

// ---------------------------------------------------------------- creation

void CSplineTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetAxisIcon("NS", "icons/SceneUILib/NS_on.png");
    SetAxisIcon("EW", "icons/SceneUILib/EW_on.png");
    SetAxisIcon("FB", "icons/SceneUILib/FB_on.png");

    const auto edit = [this](const char* n) { return findChild<QLineEdit*>(QString::fromLatin1(n)); };
    m_editOffsetNS = edit("offsetNS");
    m_editOffsetEW = edit("offsetEW");
    m_editOffsetFB = edit("offsetFB");
    m_editPivotNS = edit("pivotNS");
    m_editPivotEW = edit("pivotEW");
    m_editScaleNS = edit("scaleNS");
    m_editScaleEW = edit("scaleEW");
    m_editRotation = edit("rotation");
    m_editTension = edit("tension");
    m_editContinuity = edit("continuity");
    m_editBias = edit("bias");
    m_editFrame = edit("frame");
    QLineEdit* const fields[] = {m_editOffsetNS, m_editOffsetEW, m_editOffsetFB, m_editPivotNS,
                                 m_editPivotEW,  m_editScaleNS,  m_editScaleEW,  m_editRotation,
                                 m_editTension,  m_editContinuity, m_editBias,   m_editFrame};
    for (QLineEdit* field : fields)
        WatchField(field);

    const auto button = [this](const char* n) { return findChild<QPushButton*>(QString::fromLatin1(n)); };
    m_addPoint = button("addPoint");
    m_removePoint = button("removePoint");
    m_nextPoint = button("nextPoint");
    m_previousPoint = button("previousPoint");
    const std::pair<QPushButton*, const char*> icons[] = {{m_addPoint, "icons/add.png"},
                                                           {m_removePoint, "icons/delete.png"},
                                                           {m_nextPoint, "icons/next.png"},
                                                           {m_previousPoint, "icons/previous.png"}};
    for (const auto& [b, image] : icons)
        if (b)
            b->setIcon(IconOf(image));
    if (m_addPoint)
        connect(m_addPoint, &QPushButton::clicked, this, &CSplineTabDlg::OnAddControlPoint);
    if (m_removePoint)
        connect(m_removePoint, &QPushButton::clicked, this, &CSplineTabDlg::OnRemoveControlPoint);
    if (m_nextPoint)
        connect(m_nextPoint, &QPushButton::clicked, this, &CSplineTabDlg::OnNextControlPoint);
    if (m_previousPoint)
        connect(m_previousPoint, &QPushButton::clicked, this, &CSplineTabDlg::OnPreviousControlPoint);

    m_lockInTime = findChild<QCheckBox*>(QStringLiteral("lockInTime"));
    m_constantKeyFrame = findChild<QCheckBox*>(QStringLiteral("constantKeyFrame"));
    if (m_lockInTime)
        connect(m_lockInTime, &QCheckBox::toggled, this, &CSplineTabDlg::OnLockInTime);
    if (m_constantKeyFrame)
        connect(m_constantKeyFrame, &QCheckBox::toggled, this, &CSplineTabDlg::OnConstantKeyFrame);

    m_name = findChild<QLabel*>(QStringLiteral("name"));
    m_tensionSlider = findChild<QSlider*>(QStringLiteral("tensionSlider"));
    m_continuitySlider = findChild<QSlider*>(QStringLiteral("continuitySlider"));
    m_biasSlider = findChild<QSlider*>(QStringLiteral("biasSlider"));
    if (QSlider* s = m_tensionSlider) {
        connect(s, &QSlider::valueChanged, this, &CSplineTabDlg::OnTensionSliderChange);
        connect(s, &QSlider::sliderPressed, this, &CSplineTabDlg::OnTensionSliderPressed);
        connect(s, &QSlider::sliderMoved, this, &CSplineTabDlg::OnTensionSliderMoved);
        connect(s, &QSlider::sliderReleased, this, &CSplineTabDlg::OnTensionSliderReleased);
    }
    if (QSlider* s = m_continuitySlider) {
        connect(s, &QSlider::valueChanged, this, &CSplineTabDlg::OnContinuitySliderChange);
        connect(s, &QSlider::sliderPressed, this, &CSplineTabDlg::OnContinuitySliderPressed);
        connect(s, &QSlider::sliderMoved, this, &CSplineTabDlg::OnContinuitySliderMoved);
        connect(s, &QSlider::sliderReleased, this, &CSplineTabDlg::OnContinuitySliderReleased);
    }
    if (QSlider* s = m_biasSlider) {
        connect(s, &QSlider::valueChanged, this, &CSplineTabDlg::OnBiasSliderChange);
        connect(s, &QSlider::sliderPressed, this, &CSplineTabDlg::OnBiasSliderPressed);
        connect(s, &QSlider::sliderMoved, this, &CSplineTabDlg::OnBiasSliderMoved);
        connect(s, &QSlider::sliderReleased, this, &CSplineTabDlg::OnBiasSliderReleased);
    }

    m_offsetEW.SetUnit(UT_Coordinate::eEastWestFields);
    m_offsetFB.SetUnit(UT_Coordinate::eForwardBackFields);
    m_offsetNS.SetUnit(UT_Coordinate::eNorthSouthFields);
    m_pivotNS.SetUnit(UT_Coordinate::eNorthSouthFields);
    m_pivotEW.SetUnit(UT_Coordinate::eEastWestFields);
    m_rotation.SetUnit(UT_Angle::eDegrees);
    for (GUT_Number* n : {&m_scaleEW, &m_scaleNS, &m_tension, &m_continuity, &m_bias})
        n->SetUnit(UT_Number::eDecimal);
    for (QLineEdit* field : fields)
        if (field)
            field->setText(QStringLiteral("0.00"));
    m_frameText = UT_String("0.00");
    UpdateFieldUnits();
    UI_DialogController::CorrectCustomFont(this);

    if (m_editTension) {
        const int width = QFontMetrics(m_editTension->font()).horizontalAdvance(QStringLiteral("-0.00  ")) + 4;
        for (QLineEdit* field : {m_editTension, m_editContinuity, m_editBias})
            if (field)
                field->setMinimumWidth(width);
    }
}

void CSplineTabDlg::UpdateFieldUnits()
{
    const ScenePanelUnits units = ScenePanelUnits::Current();
    m_rotation.ShowUnit(true);
    GUT_Coordinate* const coordinates[] = {&m_offsetEW, &m_offsetFB, &m_offsetNS, &m_pivotNS, &m_pivotEW};
    for (GUT_Coordinate* c : coordinates)
        c->ShowUnit(units.showUnits);
    m_rotation.SetUnit(units.angleUnit != 0 ? UT_Angle::eRadians : UT_Angle::eDegrees);
    if (units.coordinateUnit >= 0 && units.coordinateUnit <= 2) {
        for (GUT_Coordinate* c : coordinates)
            c->SetUnit(static_cast<UT_Coordinate::Units>(units.coordinateUnit));
    } else if (units.coordinateUnit == 3) {
        m_offsetEW.SetUnit(UT_Coordinate::eEastWestFields);
        m_pivotEW.SetUnit(UT_Coordinate::eEastWestFields);
        m_offsetNS.SetUnit(UT_Coordinate::eNorthSouthFields);
        m_pivotNS.SetUnit(UT_Coordinate::eNorthSouthFields);
        m_offsetFB.SetUnit(UT_Coordinate::eForwardBackFields);
    }
}

// ---------------------------------------------------------------- values

void CSplineTabDlg::UpdateData(bool read)
{
    const std::pair<QLineEdit*, GUT_NumericalData*> fields[] = {
        {m_editOffsetNS, &m_offsetNS}, {m_editOffsetEW, &m_offsetEW}, {m_editOffsetFB, &m_offsetFB},
        {m_editPivotNS, &m_pivotNS},   {m_editPivotEW, &m_pivotEW},   {m_editScaleNS, &m_scaleNS},
        {m_editScaleEW, &m_scaleEW},   {m_editRotation, &m_rotation}, {m_editTension, &m_tension},
        {m_editContinuity, &m_continuity}, {m_editBias, &m_bias}};
    for (const auto& [field, holder] : fields) {
        if (read)
            ReadValue(field, *holder);
        else
            ShowValue(field, *holder);
    }
    if (!m_editFrame)
        return;
    if (read) {
        m_frameText = FieldText(m_editFrame);
    } else {
        signalBlockerHelper<QLineEdit> guard(m_editFrame);
        guard->setText(m_frameText.ToQString());
    }
}

double CSplineTabDlg::GetOffsetNS()
{
    UpdateData(true);
    return m_offsetNS.GetValue(UT_Coordinate::eWorldUnits);
}
double CSplineTabDlg::GetOffsetEW()
{
    UpdateData(true);
    return m_offsetEW.GetValue(UT_Coordinate::eWorldUnits);
}
double CSplineTabDlg::GetOffsetFB()
{
    UpdateData(true);
    return m_offsetFB.GetValue(UT_Coordinate::eWorldUnits);
}
double CSplineTabDlg::GetPivPntNS()
{
    UpdateData(true);
    return m_pivotNS.GetValue(UT_Coordinate::eWorldUnits);
}
double CSplineTabDlg::GetPivPntEW()
{
    UpdateData(true);
    return m_pivotEW.GetValue(UT_Coordinate::eWorldUnits);
}
double CSplineTabDlg::GetScaleNS()
{
    UpdateData(true);
    return m_scaleNS.GetValue();
}
double CSplineTabDlg::GetScaleEW()
{
    UpdateData(true);
    return m_scaleEW.GetValue();
}
double CSplineTabDlg::GetRotationAngle()
{
    UpdateData(true);
    return m_rotation.GetValue(UT_Angle::eDegrees);
}
float CSplineTabDlg::GetTension()
{
    UpdateData(true);
    return static_cast<float>(m_tension.GetValue());
}
float CSplineTabDlg::GetContinuity()
{
    UpdateData(true);
    return static_cast<float>(m_continuity.GetValue());
}
float CSplineTabDlg::GetBias()
{
    UpdateData(true);
    return static_cast<float>(m_bias.GetValue());
}
double CSplineTabDlg::GetFrame() { return UT_W2Float(GetFrameStr()); }
UT_String CSplineTabDlg::GetFrameStr()
{
    UpdateData(true);
    return m_frameText;
}

void CSplineTabDlg::SetOffsetNS(double v)
{
    m_offsetNS.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}
void CSplineTabDlg::SetOffsetEW(double v)
{
    m_offsetEW.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}
void CSplineTabDlg::SetOffsetFB(double v)
{
    m_offsetFB.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}
void CSplineTabDlg::SetPivPntNS(double v)
{
    m_pivotNS.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}
void CSplineTabDlg::SetPivPntEW(double v)
{
    m_pivotEW.SetValue(v, UT_Coordinate::eWorldUnits);
    UpdateData(false);
}
void CSplineTabDlg::SetScaleNS(double v)
{
    m_scaleNS.SetValue(v);
    UpdateData(false);
}
void CSplineTabDlg::SetScaleEW(double v)
{
    m_scaleEW.SetValue(v);
    UpdateData(false);
}
void CSplineTabDlg::SetRotationAngle(double v)
{
    m_rotation.SetValue(v, UT_Angle::eDegrees);
    UpdateData(false);
}

void CSplineTabDlg::SetTension(float v)
{
    if (v == m_currentTension)
        return;
    if (m_tensionSlider) {
        signalBlockerHelper<QSlider> guard(m_tensionSlider);
        guard->setValue(SliderPosition(v));
    }
    m_tension.SetValue(v);
    m_currentTension = v;
    UpdateData(false);
}
void CSplineTabDlg::SetContinuity(float v)
{
    if (v == m_currentContinuity)
        return;
    if (m_continuitySlider) {
        signalBlockerHelper<QSlider> guard(m_continuitySlider);
        guard->setValue(SliderPosition(v));
    }
    m_continuity.SetValue(v);
    m_currentContinuity = v;
    UpdateData(false);
}
void CSplineTabDlg::SetBias(float v)
{
    if (v == m_currentBias)
        return;
    if (m_biasSlider) {
        signalBlockerHelper<QSlider> guard(m_biasSlider);
        guard->setValue(SliderPosition(v));
    }
    m_bias.SetValue(v);
    m_currentBias = v;
    UpdateData(false);
}

void CSplineTabDlg::SetFrame(double frame)
{
    m_frameText = frame == std::floor(frame) ? UT_FormatMessage("%.0f", frame) : UT_FormatMessage("%.2f", frame);
    UpdateData(false);
}

void CSplineTabDlg::SetName(const UT_String& name)
{
    if (m_name)
        m_name->setText(name.ToQString());
}

void CSplineTabDlg::SetLockInTime(bool on)
{
    if (!m_lockInTime)
        return;
    signalBlockerHelper<QCheckBox> guard(m_lockInTime);
    guard->setChecked(on);
}

void CSplineTabDlg::SetConstantKeyframe(bool on)
{
    if (!m_constantKeyFrame)
        return;
    signalBlockerHelper<QCheckBox> guard(m_constantKeyFrame);
    guard->setChecked(on);
}

int CSplineTabDlg::SliderPosition(float value) { return static_cast<int>(std::trunc((value + 1.0) * 1000.0 * 0.5)); }

float CSplineTabDlg::SliderValue(int position) { return static_cast<float>(position / 500.0 - 1.0); }

// ---------------------------------------------------------------- model access

AS_PegLevelBase* CSplineTabDlg::GetPeg() const { return dynamic_cast<AS_PegLevelBase*>(ResolveLevel()); }

C3DFunction* CSplineTabDlg::GetPath() const
{
    AS_PegLevelBase* peg = GetPeg();
    return peg ? peg->GetPegMotionPath() : nullptr;
}

int CSplineTabDlg::SelectedIndex() const { return AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(); }

C3DFunctionPoint* CSplineTabDlg::GetSelectedPoint() const
{
    // The cursor names a point of the level it shows; the panel's level is
    // the one it showed the user, found again by its ids.
    AS_PegLevelBase* peg = GetPeg();
    if (!peg || dynamic_cast<AS_PegLevelBase*>(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()) != peg)
        return nullptr;
    C3DFunction* path = peg->GetPegMotionPath();
    const int index = SelectedIndex();
    return path && index >= 0 ? path->GetFunctionPoint(static_cast<short>(index)) : nullptr;
}

void CSplineTabDlg::NotifyPreview()
{
    CAnimationSetObj* project = GetProject();
    if (!project)
        return;
    AS_DopeSheetUpdateData data;
    data.m_scene = project->GetCurrentDopeSheet();
    data.m_level = ResolveLevel();
    data.m_category = AS_DopeSheetUpdateData::ScenePlanningCategory;
    data.m_kind = AS_DopeSheetUpdateData::SplinePointChanged;
    project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, data);
}

void CSplineTabDlg::NotifySelection()
{
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
}

void CSplineTabDlg::ExecutePointCommand(PointKind kind, bool allPoints, const PointCommand::splinePointData_t& data)
{
    CDopeSheetObj* scene = GetProject() ? GetProject()->GetCurrentDopeSheet() : nullptr;
    if (!scene || !GetPeg())
        return;
    PointCommand command(GetProject(), RememberedLevelId(), kind, allPoints, data, RememberedSceneId());
    Execute(command, command.GetLabel());
}

void CSplineTabDlg::ExecuteSplineCommand(DC_UpdateSplineCommand::enSplineDataType kind,
                                         const DC_UpdateSplineCommand::unSplineData_t& data)
{
    if (!GetPeg())
        return;
    DC_UpdateSplineCommand command(GetProject(), RememberedLevelId(), kind, data, RememberedSceneId());
    Execute(command, command.GetLabel());
}

// ---------------------------------------------------------------- refresh

void CSplineTabDlg::Refresh()
{
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    AS_PegLevelBase* peg = cursor.GetCurrentPegLevelBasePtr();
    if (!peg)
        return;
    RememberLevel(cursor.GetCurrentLevelPtr());
    if (cursor.GetSelectionType() != AS_CellIterator::kSplinePoint)
        return;
    UpdateFieldUnits();
    C3DFunction* path = peg->GetPegMotionPath();
    const int index = cursor.GetSelectedSplinePointIndex();
    C3DFunctionPoint* point = path && index >= 0 ? path->GetFunctionPoint(static_cast<short>(index)) : nullptr;
    if (!point)
        return;
    auto* catmull = dynamic_cast<CCatmullPoint*>(point);

    for (QLineEdit* field : {m_editFrame, m_editOffsetNS, m_editOffsetEW, m_editOffsetFB})
        if (field)
            field->setEnabled(true);
    const bool locked = point->GetLockedInTime();
    for (QLineEdit* field : {m_editRotation, m_editPivotNS, m_editPivotEW, m_editScaleNS})
        if (field)
            field->setEnabled(locked);
    if (m_editScaleEW)
        m_editScaleEW->setEnabled(locked && !peg->GetProportionalScaling());

    const double s = peg->GetStartFrame();
    const double f = point->GetFrame();
    const double at = s + f;
    m_frameText = UT_String(); // SetFrame below rewrites it
    m_rotation.SetValue(peg->GetPegStaticRotation() + peg->GetPegRotationAngleValueAt(at), UT_Angle::eDegrees);
    const C3DPoint& p = point->GetPosition();
    m_offsetEW.SetValue(p.x + peg->GetOffsetEW(), UT_Coordinate::eWorldUnits);
    m_offsetNS.SetValue(p.y + peg->GetOffsetNS(), UT_Coordinate::eWorldUnits);
    m_offsetFB.SetValue(p.z + peg->GetOffsetFB(), UT_Coordinate::eWorldUnits);
    const VS_Vector pivot = peg->GetPegPivotPointValueAt(at, false);
    m_pivotNS.SetValue(pivot.y, UT_Coordinate::eWorldUnits);
    m_pivotEW.SetValue(pivot.x, UT_Coordinate::eWorldUnits);
    m_scaleEW.SetValue(peg->GetPegStaticScaleEW() * peg->GetPegScaleEWValueAt(at));
    m_scaleNS.SetValue(peg->GetPegStaticScaleNS() * peg->GetPegScaleNSValueAt(at));
    SetFrame(at + 1);
    SetName(dynamic_cast<AS_DopeSheetLevelObj*>(peg) ? dynamic_cast<AS_DopeSheetLevelObj*>(peg)->GetDecoratedLevelName()
                                                      : UT_String());
    SetLockInTime(locked);
    SetConstantKeyframe(point->IsConstant());
    SetBias(catmull ? catmull->GetBias() : 0.0f);
    SetContinuity(catmull ? catmull->GetContinuity() : 0.0f);
    SetTension(catmull ? catmull->GetTension() : 0.0f);
    UpdateData(false);

    if (!m_gesture) {
        m_refTension = m_currentTension;
        m_refContinuity = m_currentContinuity;
        m_refBias = m_currentBias;
    }

    const bool first = f == 0;
    const bool last = f == peg->GetPegDuration() - 1;
    QWidget* const parameters[] = {m_tensionSlider, m_continuitySlider, m_biasSlider,
                                   m_editTension,   m_editContinuity,   m_editBias};
    if (first || last) {
        if (m_previousPoint)
            m_previousPoint->setEnabled(!first);
        if (m_nextPoint)
            m_nextPoint->setEnabled(first);
        for (QWidget* w : parameters)
            if (w)
                w->setEnabled(false);
        if (m_removePoint)
            m_removePoint->setEnabled(false);
        if (m_lockInTime)
            m_lockInTime->setEnabled(false);
        if (m_constantKeyFrame)
            m_constantKeyFrame->setEnabled(true);
    } else {
        for (QWidget* w : parameters)
            if (w)
                w->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(m_previousPoint), static_cast<QWidget*>(m_nextPoint),
                           static_cast<QWidget*>(m_removePoint), static_cast<QWidget*>(m_lockInTime)})
            if (w)
                w->setEnabled(true);
        if (m_constantKeyFrame)
            m_constantKeyFrame->setEnabled(m_lockInTime && m_lockInTime->isChecked());
    }
}

// ---------------------------------------------------------------- field commits

bool CSplineTabDlg::IsDataChanged(const char* fieldName)
{
    const QString name = QString::fromUtf8(fieldName ? fieldName : "");
    if (name == QLatin1String("frame")) {
        const UT_String before = m_frameText;
        UpdateData(true);
        return m_frameText != before;
    }
    const struct {
        const char* name;
        std::function<double()> held;
        std::function<double()> read;
    } doubles[] = {
        {"rotation", [this] { return m_rotation.GetValue(UT_Angle::eDegrees); }, [this] { return GetRotationAngle(); }},
        {"offsetNS", [this] { return m_offsetNS.GetValue(UT_Coordinate::eWorldUnits); }, [this] { return GetOffsetNS(); }},
        {"offsetEW", [this] { return m_offsetEW.GetValue(UT_Coordinate::eWorldUnits); }, [this] { return GetOffsetEW(); }},
        {"offsetFB", [this] { return m_offsetFB.GetValue(UT_Coordinate::eWorldUnits); }, [this] { return GetOffsetFB(); }},
        {"pivotNS", [this] { return m_pivotNS.GetValue(UT_Coordinate::eWorldUnits); }, [this] { return GetPivPntNS(); }},
        {"pivotEW", [this] { return m_pivotEW.GetValue(UT_Coordinate::eWorldUnits); }, [this] { return GetPivPntEW(); }},
        {"scaleNS", [this] { return m_scaleNS.GetValue(); }, [this] { return GetScaleNS(); }},
        {"scaleEW", [this] { return m_scaleEW.GetValue(); }, [this] { return GetScaleEW(); }},
    };
    for (const auto& d : doubles)
        if (name == QLatin1String(d.name)) {
            const double before = d.held();
            return Apart(before, d.read());
        }
    const struct {
        const char* name;
        GUT_Number* holder;
        float (CSplineTabDlg::*read)();
    } floats[] = {{"tension", &m_tension, &CSplineTabDlg::GetTension},
                  {"continuity", &m_continuity, &CSplineTabDlg::GetContinuity},
                  {"bias", &m_bias, &CSplineTabDlg::GetBias}};
    for (const auto& d : floats)
        if (name == QLatin1String(d.name)) {
            const float before = static_cast<float>(d.holder->GetValue());
            const float after = (this->*d.read)();
            return std::fabs(after - before) > 0.001f;
        }
    return false;
}

bool CSplineTabDlg::IsValidEntry(float value, float minimum, float maximum)
{
    if (value >= minimum && value <= maximum)
        return true;
    const bool below = value < minimum;
    const UT_String bound(QString::number(below ? minimum : maximum));
    const QString format = below ? tr("The minimum value is %S") : tr("The maximum value is %S");
    UT_WarningMessage(UT_FormatMessage(format.toUtf8().constData(), bound.c_str()));
    return false;
}

void CSplineTabDlg::OnEditLostFocus()
{
    AS_PegLevelBase* peg = GetPeg();
    if (!peg)
        return;
    const QString sender = EditSenderName();
    if (!IsDataChanged(sender.toUtf8().constData())) {
        UpdateData(false);
        return;
    }
    C3DFunctionPoint* point = GetSelectedPoint();
    if (!point)
        return;
    const int s = peg->GetStartFrame();
    const int F = static_cast<int>(std::trunc(s + point->GetFrame()));
    using S = DC_UpdateSplineCommand;
    const auto keyAt = [&](CFunctionBase* f) -> short { return f ? f->GetKeyPointNumber(F - s) : -1; };

    if (sender == QLatin1String("frame")) {
        SetNewFrame(GetFrame() - 1);
        return;
    }
    if (sender == QLatin1String("rotation")) {
        S::unSplineData_t d;
        d.frame = F;
        // The field shows the static rotation plus the keyed one: the key takes the rest.
        d.value = GetRotationAngle() - peg->GetPegStaticRotation();
        d.keyIndex = keyAt(peg->GetPegRotationAngle());
        ExecuteSplineCommand(S::eSplineRotation, d);
        return;
    }
    if (sender == QLatin1String("offsetNS") || sender == QLatin1String("offsetEW") ||
        sender == QLatin1String("offsetFB")) {
        PointCommand::splinePointData_t d;
        d.pointNumber = point->GetPointNumber();
        d.point = C3DPoint(static_cast<float>(GetOffsetEW() - peg->GetOffsetEW()),
                           static_cast<float>(GetOffsetNS() - peg->GetOffsetNS()),
                           static_cast<float>(GetOffsetFB() - peg->GetOffsetFB()));
        ExecutePointCommand(PointCommand::eSplinePointMove, false, d);
        return;
    }
    if (sender == QLatin1String("pivotNS") || sender == QLatin1String("pivotEW")) {
        S::unSplineData_t d;
        d.frame = F;
        C3DFunction* pivotPath = peg->GetPegPivotPoint();
        d.keyIndex = pivotPath ? pivotPath->GetKeyPointNumber(F - s) : -1;
        const VS_Vector now = peg->GetPegPivotPointValueAt(F, false);
        d.point = C3DPoint(static_cast<float>(GetPivPntEW()), static_cast<float>(GetPivPntNS()),
                           static_cast<float>(now.z));
        ExecuteSplineCommand(S::eSplinePivot, d);
        return;
    }
    if (sender == QLatin1String("scaleNS") || sender == QLatin1String("scaleEW")) {
        const bool ns = sender == QLatin1String("scaleNS");
        const double stat = ns ? peg->GetPegStaticScaleNS() : peg->GetPegStaticScaleEW();
        const double factor = (ns ? GetScaleNS() : GetScaleEW()) / stat;
        // A static scale of 0 leaves no factor to key: nothing is sent and the
        // field shows the held value again.
        if (stat == 0 || !std::isfinite(factor)) {
            Refresh();
            UpdateData(false);
            return;
        }
        S::unSplineData_t d;
        d.frame = F;
        const short key = keyAt(ns ? peg->GetPegScaleNS() : peg->GetPegScaleEW());
        S::enSplineDataType kind = ns ? S::eSplineScaleNS : S::eSplineScaleEW;
        if (ns) {
            d.keyIndexNS = key;
            d.valueNS = factor;
        } else {
            d.keyIndexEW = key;
            d.valueEW = factor;
        }
        if (peg->GetProportionalScaling()) {
            kind = S::eSplineScale;
            d.keyIndexNS = d.keyIndexEW = key;
            d.valueNS = d.valueEW = factor;
        }
        ExecuteSplineCommand(kind, d);
        return;
    }
    const struct {
        const char* name;
        PointKind kind;
    } parameters[] = {{"tension", PointCommand::eSplinePointTension},
                      {"continuity", PointCommand::eSplinePointContinuity},
                      {"bias", PointCommand::eSplinePointBias}};
    for (const auto& param : parameters) {
        if (sender != QLatin1String(param.name))
            continue;
        QLineEdit* field = param.kind == PointCommand::eSplinePointTension      ? m_editTension
                           : param.kind == PointCommand::eSplinePointContinuity ? m_editContinuity
                                                                                : m_editBias;
        const float value = static_cast<float>(Holder(param.kind).GetValue());
        if (IsValidEntry(value, -1.0f, 1.0f)) {
            Current(param.kind) = value;
            PointCommand::splinePointData_t d;
            d.pointNumber = point->GetPointNumber();
            d.value = value;
            Reference(param.kind) = Current(param.kind);
            ExecutePointCommand(param.kind, false, d);
        } else {
            if (field) {
                field->selectAll();
                field->setFocus(Qt::OtherFocusReason);
            }
            const float back = Reference(param.kind);
            Current(param.kind) = back;
            Holder(param.kind).SetValue(back);
            if (QSlider* slider = Slider(param.kind)) {
                signalBlockerHelper<QSlider> guard(slider);
                guard->setValue(SliderPosition(back));
            }
            if (auto* catmull = dynamic_cast<CCatmullPoint*>(point)) {
                if (param.kind == PointCommand::eSplinePointTension)
                    catmull->SetTension(back);
                else if (param.kind == PointCommand::eSplinePointContinuity)
                    catmull->SetContinuity(back);
                else
                    catmull->SetBias(back);
            }
            UpdateData(false);
            if (field)
                field->selectAll();
            NotifyPreview();
            Reference(param.kind) = Current(param.kind);
        }
        return;
    }
}

// ---------------------------------------------------------------- points

void CSplineTabDlg::SetNewFrame(double frame)
{
    AS_PegLevelBase* peg = GetPeg();
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path)
        return;
    const double s = peg->GetStartFrame();
    const double last = s + peg->GetPegDuration() - 1;
    frame = std::min(std::max(frame, s), last);
    short chosen;
    if (path->IsKeyPoint(frame - s)) {
        chosen = path->GetKeyPointNumber(frame - s);
    } else {
        const short previous = path->GetPreviousPoint(frame - s);
        const short next = path->GetNextPoint(frame - s);
        C3DFunctionPoint* before = previous >= 0 ? path->GetFunctionPoint(previous) : nullptr;
        C3DFunctionPoint* after = next >= 0 ? path->GetFunctionPoint(next) : nullptr;
        const double at0 = before ? s + before->GetFrame() : -99999.0;
        const double at1 = after ? s + after->GetFrame() : 99999.0;
        chosen = std::fabs(at1 - frame) > std::fabs(frame - at0) ? previous : next;
    }
    AS_GlobalCellIteratorObservable.SelectSplinePoint(dynamic_cast<AS_DopeSheetLevelObj*>(peg), chosen);
    NotifySelection();
}

void CSplineTabDlg::LockInTime(short pointNumber, double frame, bool lock)
{
    PointCommand::splinePointData_t d;
    d.pointNumber = pointNumber;
    d.frame = frame;
    d.locked = lock;
    ExecutePointCommand(PointCommand::eSplinePointLockInTime, false, d);
}

void CSplineTabDlg::OnLockInTime(bool on)
{
    C3DFunctionPoint* point = GetSelectedPoint();
    AS_PegLevelBase* peg = GetPeg();
    if (!point || !peg)
        return;
    C3DFunction* path = peg->GetPegMotionPath();
    const double s = peg->GetStartFrame();
    const double t = s + point->GetFrame();
    if (on) {
        const double a = std::floor(t);
        const double nearer = t - a < 0.5 ? a : a + 1;
        const double other = t - a < 0.5 ? a + 1 : a;
        if (!path->IsKeyPoint(nearer - s))
            LockInTime(point->GetPointNumber(), nearer, true);
        else if (!path->IsKeyPoint(other - s))
            LockInTime(point->GetPointNumber(), other, true);
        else
            QApplication::beep();
    } else {
        LockInTime(point->GetPointNumber(), t, false);
    }
    Refresh();
}

void CSplineTabDlg::OnConstantKeyFrame(bool on)
{
    C3DFunctionPoint* point = GetSelectedPoint();
    AS_PegLevelBase* peg = GetPeg();
    if (!point || !peg)
        return;
    PointCommand::splinePointData_t d;
    d.pointNumber = point->GetPointNumber();
    d.frame = peg->GetStartFrame() + point->GetFrame();
    d.constant = on;
    ExecutePointCommand(PointCommand::eSplinePointConstantInterval, false, d);
    Refresh();
}

void CSplineTabDlg::RunAction(const char* id)
{
    if (!GetSelectedPoint())
        return;
    if (UI_Accelerators* registry = UI_Accelerators::GetInstance())
        if (GUT_Action* action = registry->GetAction(QString::fromLatin1(id)))
            action->activateAction();
}

void CSplineTabDlg::OnRemoveControlPoint() { RunAction("deleteSplinePoint"); }
void CSplineTabDlg::OnNextControlPoint() { RunAction("navNextSplinePoint"); }
void CSplineTabDlg::OnPreviousControlPoint() { RunAction("navPrevSplinePoint"); }

short CSplineTabDlg::AddControlPoint(C3DPoint& position, double frame, bool lockedInTime)
{
    if (!GetPeg())
        return -1;
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool linear = prefs ? prefs->m_useLinearSpline : true;
    const bool constant = prefs ? prefs->m_createConstantKeyFrame : false;
    DC_AddSplinePointCommand command(GetProject(), RememberedLevelId(), position, frame, lockedInTime,
                                     RememberedSceneId(), constant, linear, false);
    Execute(command, command.GetLabel());
    return command.GetIndex();
}

void CSplineTabDlg::OnAddControlPoint()
{
    AS_PegLevelBase* peg = GetPeg();
    if (!GetSelectedPoint() || !peg)
        return;
    auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    const double s = peg->GetStartFrame();
    const double d = peg->GetPegDuration();
    auto dialog = std::make_unique<AddControlPointDlg>(this, s + 1);
    for (;;) {
        if (dialog->Exec() != 1)
            return;
        // The peg may have gone while the question was open.
        peg = GetPeg();
        C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
        if (!path)
            return;
        const double x = dialog->GetFrame() - 1;
        const int k = dialog->GetType();
        if (x < s || x > s + d - 1) {
            UT_WarningMessage(UT_String(tr("You must enter a valid frame number.")));
            continue;
        }
        const double r = x - s;
        if (k == 1) {
            if (path->GetKeyPointNumber(std::floor(r)) != -1) {
                UT_WarningMessage(UT_String(tr("A key frame already exists at this frame number.")));
            } else if (x != std::floor(x)) {
                UT_WarningMessage(UT_String(tr("The frame number must be an integer.")));
            } else {
                const VS_Vector v = peg->GetPegMotionPathValueAt(std::floor(x));
                C3DPoint position(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
                const short number = AddControlPoint(position, x, true);
                AS_GlobalCellIteratorObservable.SelectSplinePoint(level, number);
                NotifySelection();
                Refresh();
                return;
            }
        } else if (k == 0) {
            if (path->GetKeyPointNumber(r) != -1) {
                UT_WarningMessage(UT_String(tr("A key frame already exists at this frame number.")));
            } else {
                const VS_Vector v = peg->GetPegMotionPathValueAt(x);
                C3DPoint position(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
                const short number = AddControlPoint(position, x, false);
                AS_GlobalCellIteratorObservable.SelectSplinePoint(level, number);
                NotifySelection();
                Refresh();
                return;
            }
        }
        AS_GlobalCellIteratorObservable.SelectSplinePoint(level, 0);
        NotifySelection();
        Refresh();
    }
}
