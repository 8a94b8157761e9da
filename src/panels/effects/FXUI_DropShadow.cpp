#include "panels/effects/FXUI_DropShadow.h"

#include "core/geometry/VS_RGBA.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "scenetools/DC_SceneCommandSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {

using DS = FX_UpdateDropShadowCommand;

const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("FXUI_DropShadow", [](QWidget* parent, const QString& name) -> QWidget* {
        return new FXUI_DropShadow(parent, name.toUtf8().constData());
    });
    return true;
}();

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("FXUI_DropShadow", text));
}

double Limit(double v, double low, double high)
{
    return std::clamp(v, low, high);
}

void Show(QLineEdit* field, const GUT_NumericalData& value)
{
    if (!field)
        return;
    signalBlockerHelper<QLineEdit> guard(field);
    guard->setText(value.OutputValue().ToQString().trimmed());
}

void Read(const QLineEdit* field, GUT_NumericalData& value)
{
    if (field)
        value.InputValue(UT_String(field->text()));
}

} // namespace

FXUI_DropShadow::FXUI_DropShadow(QWidget* parent, const char* name) : CScenePanelBase(parent, name)
{
    for (GUT_Number* n : {&m_xAxisY, &m_xAxisX, &m_yAxisY, &m_yAxisX})
        n->SetUnit(UT_Number::eDecimal);
    m_alpha.SetUnit(UT_Number::eInteger);
}

FXUI_DropShadow::~FXUI_DropShadow() = default;

int FXUI_DropShadow::ShownOpacity(float opacity)
{
    return static_cast<int>(255.0f * opacity);
}

void FXUI_DropShadow::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    m_sliderPressed = false;
    if (findChild<QLineEdit*>(QStringLiteral("_xAxisXLE"))) {
        m_xAxisXLE = findChild<QLineEdit*>(QStringLiteral("_xAxisXLE"));
        m_xAxisYLE = findChild<QLineEdit*>(QStringLiteral("_xAxisYLE"));
        m_yAxisXLE = findChild<QLineEdit*>(QStringLiteral("_yAxisXLE"));
        m_yAxisYLE = findChild<QLineEdit*>(QStringLiteral("_yAxisYLE"));
        m_originXLE = findChild<QLineEdit*>(QStringLiteral("_originXLE"));
        m_originYLE = findChild<QLineEdit*>(QStringLiteral("_originYLE"));
        for (QLineEdit* field : {m_xAxisXLE, m_xAxisYLE, m_yAxisXLE, m_yAxisYLE, m_originXLE, m_originYLE})
            WatchField(field);
    }
    m_alphaSlider = findChild<QSlider*>(QStringLiteral("_alphaSlider"));
    if (QSlider* s = m_alphaSlider) {
        s->setRange(0, 255);
        connect(s, &QSlider::valueChanged, this, &FXUI_DropShadow::OnSliderChange);
        connect(s, &QSlider::sliderPressed, this, &FXUI_DropShadow::OnSliderPressed);
        connect(s, &QSlider::sliderMoved, this, &FXUI_DropShadow::OnSliderMoved);
        connect(s, &QSlider::sliderReleased, this, &FXUI_DropShadow::OnSliderReleased);
    }
    m_alphaLineEdit = findChild<QLineEdit*>(QStringLiteral("_alphaLineEdit"));
    WatchField(m_alphaLineEdit);
    m_hideElements = findChild<QCheckBox*>(QStringLiteral("_hideElements"));
    if (m_hideElements)
        connect(m_hideElements, &QCheckBox::stateChanged, this, &FXUI_DropShadow::OnHideElementsStateChanged);
    m_colorLabel = findChild<UI_ColorLabel*>(QStringLiteral("_colorLabel"));
    if (m_colorLabel) {
        m_colorLabel->SetColor(COLORREFToQColor(0));
        connect(m_colorLabel, &UI_ColorLabel::ColorChanged, this, &FXUI_DropShadow::OnColorChanged);
    }
    m_resetB = findChild<QPushButton*>(QStringLiteral("_resetB"));
    // On the press: the placement is back before the button is let go.
    if (m_resetB)
        connect(m_resetB, &QPushButton::pressed, this, &FXUI_DropShadow::OnReset);
    for (GUT_Number* n : {&m_xAxisY, &m_xAxisX, &m_yAxisY, &m_yAxisX})
        n->SetUnit(UT_Number::eDecimal);
    m_alpha.SetUnit(UT_Number::eInteger);
    UI_DialogController::CorrectCustomFont(this);
    UpdateFieldUnits();
}

void FXUI_DropShadow::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    CScenePanelBase::SetWorkingDoc(doc);
    if (!doc)
        m_effectLevel = nullptr;
}

void FXUI_DropShadow::UpdateFieldUnits()
{
    const ScenePanelUnits units = ScenePanelUnits::Current();
    m_originX.ShowUnit(units.showUnits);
    m_originY.ShowUnit(units.showUnits);
    switch (units.coordinateUnit) {
    case 0:
    case 1:
    case 2:
        m_originX.SetUnit(static_cast<UT_Coordinate::Units>(units.coordinateUnit));
        m_originY.SetUnit(static_cast<UT_Coordinate::Units>(units.coordinateUnit));
        break;
    case 3:
        m_originX.SetUnit(UT_Coordinate::eEastWestFields);
        m_originY.SetUnit(UT_Coordinate::eNorthSouthFields);
        break;
    default: break;
    }
}

AS_EffectLevel* FXUI_DropShadow::level() const
{
    return dynamic_cast<AS_EffectLevel*>(ResolveLevel());
}

FX_DropShadow* FXUI_DropShadow::effect() const
{
    AS_EffectLevel* l = level();
    return l ? dynamic_cast<FX_DropShadow*>(l->GetEffect()) : nullptr;
}

void FXUI_DropShadow::Refresh()
{
    AS_EffectLevel* current = AS_GlobalCellIteratorObservable.GetCurrentEffectLevelPtr();
    if (!current || !GetWorkingDoc() || !GetProject())
        return;
    UpdateFieldUnits();
    m_effectLevel = current;
    RememberLevel(current);
    auto* shadow = dynamic_cast<FX_DropShadow*>(current->GetEffect());
    if (!shadow)
        return;
    m_xAxisX.SetValue(shadow->m_xAxis[0]);
    m_xAxisY.SetValue(shadow->m_xAxis[1]);
    m_yAxisX.SetValue(shadow->m_yAxis[0]);
    m_yAxisY.SetValue(shadow->m_yAxis[1]);
    m_originX.SetValue(shadow->m_origin[0], UT_Coordinate::eWorldUnits);
    m_originY.SetValue(shadow->m_origin[1], UT_Coordinate::eWorldUnits);
    if (m_colorLabel) {
        signalBlockerHelper<UI_ColorLabel> guard(m_colorLabel);
        guard->SetColor(COLORREFToQColor(shadow->m_color));
    }
    if (m_hideElements) {
        signalBlockerHelper<QCheckBox> guard(m_hideElements);
        guard->setChecked(shadow->m_hideElements);
    }
    SetAlpha(m_sliderPressed ? m_lastAlpha : ShownOpacity(shadow->m_opacity));
    UpdateData(false);
}

void FXUI_DropShadow::SetAlpha(int opacity)
{
    if (opacity == m_lastAlpha)
        return;
    if (m_alphaSlider) {
        signalBlockerHelper<QSlider> guard(m_alphaSlider);
        guard->setValue(opacity);
    }
    m_alpha.SetValue(opacity);
    m_lastAlpha = opacity;
    UpdateData(false);
}

void FXUI_DropShadow::UpdateData(bool fromFields)
{
    if (fromFields) {
        if (HasPlacementFields()) {
            Read(m_xAxisXLE, m_xAxisX);
            Read(m_xAxisYLE, m_xAxisY);
            Read(m_yAxisXLE, m_yAxisX);
            Read(m_yAxisYLE, m_yAxisY);
            Read(m_originXLE, m_originX);
            Read(m_originYLE, m_originY);
        }
        Read(m_alphaLineEdit, m_alpha);
        return;
    }
    if (HasPlacementFields()) {
        Show(m_xAxisXLE, m_xAxisX);
        Show(m_xAxisYLE, m_xAxisY);
        Show(m_yAxisXLE, m_yAxisX);
        Show(m_yAxisYLE, m_yAxisY);
        Show(m_originXLE, m_originX);
        Show(m_originYLE, m_originY);
    }
    Show(m_alphaLineEdit, m_alpha);
}

bool FXUI_DropShadow::IsDataChanged(const char* fieldName)
{
    const QString name = QString::fromLatin1(fieldName);
    const struct {
        QLineEdit* field;
        GUT_Number* number;
    } numbers[] = {{m_xAxisXLE, &m_xAxisX}, {m_xAxisYLE, &m_xAxisY}, {m_yAxisXLE, &m_yAxisX}, {m_yAxisYLE, &m_yAxisY}};
    for (const auto& n : numbers)
        if (n.field && n.field->objectName() == name) {
            const double before = n.number->GetValue();
            Read(n.field, *n.number);
            return Differs(before, n.number->GetValue());
        }
    for (auto [field, coordinate] : {std::pair{m_originXLE, &m_originX}, std::pair{m_originYLE, &m_originY}})
        if (field && field->objectName() == name) {
            const double before = coordinate->GetValue(coordinate->GetUnit());
            Read(field, *coordinate);
            return Differs(before, coordinate->GetValue(coordinate->GetUnit()));
        }
    if (m_alphaLineEdit && m_alphaLineEdit->objectName() == name) {
        const int before = static_cast<int>(m_alpha.GetValue());
        Read(m_alphaLineEdit, m_alpha);
        // Limited first: 300 over a held 255 is no change, and shows 255.
        const int after = static_cast<int>(Limit(static_cast<int>(m_alpha.GetValue()), 0, 255));
        m_alpha.SetValue(after);
        return Differs(before, after);
    }
    return true;
}

QString FXUI_DropShadow::senderName() const
{
    const QObject* s = sender();
    return s ? s->objectName() : QString();
}

void FXUI_DropShadow::execute(int kind, const DS::DropShadowData& data)
{
    AS_EffectLevel* l = level();
    if (!l || !effect())
        return;
    DS command(GetProject(), l->GetLevelId(), static_cast<DS::enDSDataType>(kind), data, RememberedSceneId());
    Execute(command, Tr("Change Drop Shadow"));
}

void FXUI_DropShadow::OnSliderPressed()
{
    m_sliderPressed = true;
}

void FXUI_DropShadow::OnSliderMoved(int position)
{
    if (senderName() == QLatin1String("_alphaSlider")) {
        m_alpha.SetValue(position);
        // The dragged opacity is what a refresh keeps showing.
        m_lastAlpha = position;
    }
    if (GetProject())
        DC_SceneCommand::Notify(GetProject(), AS_DopeSheetUpdateData::EffectCategory,
                                AS_DopeSheetUpdateData::EffectChanged, level());
}

void FXUI_DropShadow::OnSliderChange(int position)
{
    if (m_sliderPressed)
        return;
    OnSliderMoved(position);
    if (!effect())
        return;
    if (senderName() == QLatin1String("_alphaSlider"))
        m_alpha.SetValue(position);
    UpdateData(false);
    DS::DropShadowData data;
    data.alpha = position;
    execute(DS::eDSAlpha, data);
}

void FXUI_DropShadow::OnSliderReleased()
{
    m_sliderPressed = false;
    if (m_alphaSlider)
        OnSliderChange(m_alphaSlider->value());
}

void FXUI_DropShadow::OnEditLostFocus()
{
    const QString name = EditSenderName();
    if (!IsDataChanged(name.toLatin1().constData())) {
        UpdateData(false);
        return;
    }
    DS::DropShadowData data;
    int kind = -1;
    if (name == QLatin1String("_xAxisXLE")) {
        kind = DS::eDSXAxisX;
        data.xAxisX = Limit(m_xAxisX.GetValue(), -9999, 9999);
    } else if (name == QLatin1String("_xAxisYLE")) {
        kind = DS::eDSXAxisY;
        data.xAxisY = Limit(m_xAxisY.GetValue(), -9999, 9999);
    } else if (name == QLatin1String("_yAxisXLE")) {
        kind = DS::eDSYAxisX;
        data.yAxisX = Limit(m_yAxisX.GetValue(), -9999, 9999);
    } else if (name == QLatin1String("_yAxisYLE")) {
        kind = DS::eDSYAxisY;
        data.yAxisY = Limit(m_yAxisY.GetValue(), -9999, 9999);
    } else if (name == QLatin1String("_originXLE")) {
        kind = DS::eDSOriginX;
        data.originX = m_originX.GetValue(UT_Coordinate::eWorldUnits);
    } else if (name == QLatin1String("_originYLE")) {
        kind = DS::eDSOriginY;
        data.originY = m_originY.GetValue(UT_Coordinate::eWorldUnits);
    } else if (name == QLatin1String("_alphaLineEdit")) {
        kind = DS::eDSAlpha;
        data.alpha = static_cast<int>(Limit(static_cast<int>(m_alpha.GetValue()), 0, 255));
    }
    if (kind < 0)
        return;
    execute(kind, data);
    // The command's notification refreshes a visible panel; a hidden one
    // still shows what it holds.
    Refresh();
}

void FXUI_DropShadow::OnHideElementsStateChanged(int state)
{
    DS::DropShadowData data;
    data.hideElements = state == Qt::Checked;
    execute(DS::eDSHideElements, data);
}

void FXUI_DropShadow::OnColorChanged(const QColor& color)
{
    DS::DropShadowData data;
    data.color = static_cast<int>(QColorToCOLORREF(color));
    execute(DS::eDSColor, data);
}

void FXUI_DropShadow::OnReset()
{
    FX_DropShadow* shadow = effect();
    if (!shadow)
        return;
    DS::DropShadowData data;
    data.originX = 0;
    data.originY = 0;
    data.xAxisX = 1.0;
    data.xAxisY = 0;
    data.yAxisX = 1.0;
    data.yAxisY = 1.0;
    data.alpha = ShownOpacity(shadow->m_opacity);
    data.color = static_cast<int>(shadow->m_color);
    data.hideElements = shadow->m_hideElements;
    execute(DS::eDSAll, data);
}
