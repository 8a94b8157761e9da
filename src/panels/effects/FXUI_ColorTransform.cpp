/*
 * Shows and edits the four multipliers and four offsets of a colour transform at the current
 * frame. A parameter index from 0 to 7 ties together a field, a slider, a number and a channel
 * function. Refresh carries model values to the controls; fields and sliders go the other way
 * through commitValue, which executes a command. The numbers stand between text and model, and the
 * last shown values let unchanged updates be skipped and refused entries be undone. Controls set
 * from code are wrapped in signal blockers so that they don't come back as edits.
 */
#include "panels/effects/FXUI_ColorTransform.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "gui/resource/RM_GuiResource.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_EffectCommands.h"
#include "scenetools/DC_SceneCommandSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>

#include <cmath>

namespace {

// The initialiser runs during static initialisation and registers the class by name, so forms can
// create the panel from a string. The returned true exists just to give the constant a value.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("FXUI_ColorTransform", [](QWidget* parent, const QString& name) -> QWidget* {
        return new FXUI_ColorTransform(parent, name.toUtf8().constData());
    });
    return true;
}();

// The order is a contract: 0 to 3 are the multipliers for red, green, blue and alpha, 4 to 7 the
// offsets. kSliders, FunctionOf and the cast in commitValue rely on the same indices.
const char* const kFields[FXUI_ColorTransform::kParamCount] = {"multRedEdit",   "multGreenEdit", "multBlueEdit",
                                                               "multAlphaEdit", "addRedEdit",    "addGreenEdit",
                                                               "addBlueEdit",   "addAlphaEdit"};
const char* const kSliders[FXUI_ColorTransform::kParamCount] = {"multRedSlider",   "multGreenSlider", "multBlueSlider",
                                                                "multAlphaSlider", "addRedSlider",    "addGreenSlider",
                                                                "addBlueSlider",   "addAlphaSlider"};

// Takes a decimal comma as the numbers read it, whatever the locale.
class CommaDoubleValidator : public QDoubleValidator {
public:
    CommaDoubleValidator(double bottom, double top, int decimals, QObject* parent)
        : QDoubleValidator(bottom, top, decimals, parent)
    {
        // Standard notation refuses exponents, and the C locale makes the dot the decimal sign.
        setNotation(QDoubleValidator::StandardNotation);
        setLocale(QLocale::c());
    }
    State validate(QString& input, int& pos) const override
    {
        // The check runs on a copy, so "0,5" is judged as "0.5" while the field keeps the comma
        // the user typed.
        QString text = input;
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        return QDoubleValidator::validate(text, pos);
    }
};

bool IsMult(int param)
{
    return param < 4;
}

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("FXUI_ColorTransform", text));
}

// The channel function of a parameter (multipliers first).
CFunctionBase* FunctionOf(FX_ColorTransform* ct, int param)
{
    // Parameter 5 gives channel 1 with the offset flag set, that is, green's offset. Callers test
    // the result for null.
    return ct->GetFunction(static_cast<FX_ColorTransform::Channel>(param % 4), !IsMult(param));
}

} // namespace

FXUI_ColorTransform::FXUI_ColorTransform(QWidget* parent, const char* name) : CScenePanelBase(parent, name)
{
    for (int i = 0; i < kParamCount; ++i) {
        // A factor of 1.0 and an offset of 0 leave a colour unchanged, so the panel starts out
        // neutral.
        m_numbers[i].SetUnit(IsMult(i) ? UT_Number::eDecimal : UT_Number::eInteger);
        m_numbers[i].SetValue(IsMult(i) ? 1.0 : 0.0);
    }
}

FXUI_ColorTransform::~FXUI_ColorTransform() = default;

const char* FXUI_ColorTransform::FieldName(int param)
{
    // An index out of range gives an empty string rather than null, so the result can be used as
    // text without a test.
    return param >= 0 && param < kParamCount ? kFields[param] : "";
}
const char* FXUI_ColorTransform::SliderName(int param)
{
    return param >= 0 && param < kParamCount ? kSliders[param] : "";
}

int FXUI_ColorTransform::ParamOfField(const QString& name)
{
    for (int i = 0; i < kParamCount; ++i)
        if (name == QLatin1String(kFields[i]))
            return i;
    // Callers take -1 to mean that the name belongs to none of the parameters, and must test it
    // before indexing an array.
    return -1;
}

int FXUI_ColorTransform::ParamOfSlider(const QString& name)
{
    for (int i = 0; i < kParamCount; ++i)
        if (name == QLatin1String(kSliders[i]))
            return i;
    return -1;
}

void FXUI_ColorTransform::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    // A form may lack any of these controls; the pointer then stays null, and later uses test it.
    m_addPoint = findChild<QAbstractButton*>(QStringLiteral("addPoint"));
    if (m_addPoint) {
        connect(m_addPoint, &QAbstractButton::clicked, this, &FXUI_ColorTransform::OnAddKeyFrame);
        m_addPoint->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/add.png"), 0));
    }
    m_removePoint = findChild<QAbstractButton*>(QStringLiteral("removePoint"));
    if (m_removePoint) {
        connect(m_removePoint, &QAbstractButton::clicked, this, &FXUI_ColorTransform::OnRemoveKeyFrame);
        m_removePoint->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/delete.png"), 0));
    }
    for (int i = 0; i < kParamCount; ++i) {
        m_fields[i] = findChild<QLineEdit*>(QLatin1String(kFields[i]));
        if (m_fields[i]) {
            if (IsMult(i)) {
                // The field owns its validator. Text such as "2.5" can still stand as intermediate
                // input, which is why OnEditLostFocus checks the range again.
                m_fields[i]->setValidator(new CommaDoubleValidator(0.0, 2.0, 3, m_fields[i]));
            } else {
                m_fields[i]->setValidator(new QIntValidator(-255, 255, m_fields[i]));
            }
            WatchField(m_fields[i]);
        }
    }
    for (int i = 0; i < kParamCount; ++i) {
        m_sliders[i] = findChild<QSlider*>(QLatin1String(kSliders[i]));
        if (QSlider* s = m_sliders[i]) {
            // valueChanged also fires during a drag, where m_sliderPressed makes OnSliderChange
            // ignore it. Outside a drag, as with the keyboard or the wheel, it is the signal that
            // leads to a commit.
            connect(s, &QSlider::valueChanged, this, &FXUI_ColorTransform::OnSliderChange);
            connect(s, &QSlider::sliderPressed, this, &FXUI_ColorTransform::OnSliderPressed);
            connect(s, &QSlider::sliderMoved, this, &FXUI_ColorTransform::OnSliderMoved);
            connect(s, &QSlider::sliderReleased, this, &FXUI_ColorTransform::OnSliderReleased);
        }
    }
    m_flatten = findChild<QCheckBox*>(QStringLiteral("flattenCB"));
    if (m_flatten)
        connect(m_flatten, &QCheckBox::stateChanged, this, &FXUI_ColorTransform::OnFlattenStateChanged);
    for (int i = 0; i < kParamCount; ++i) {
        m_numbers[i].SetUnit(IsMult(i) ? UT_Number::eDecimal : UT_Number::eInteger);
        m_numbers[i].SetValue(IsMult(i) ? 1.0 : 0.0);
    }
    UI_DialogController::CorrectCustomFont(this);
}

void FXUI_ColorTransform::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    CScenePanelBase::SetWorkingDoc(doc);
    // Without a document the stored level could outlive its project, so the pointer is dropped.
    if (!doc)
        m_effectLevel = nullptr;
}

AS_EffectLevel* FXUI_ColorTransform::level() const
{
    // The cast gives null both for no level and for a level of another kind, so callers have a
    // single case to test.
    return dynamic_cast<AS_EffectLevel*>(ResolveLevel());
}

FX_ColorTransform* FXUI_ColorTransform::effect() const
{
    AS_EffectLevel* l = level();
    return l ? dynamic_cast<FX_ColorTransform*>(l->GetEffect()) : nullptr;
}

void FXUI_ColorTransform::Refresh()
{
    AS_EffectLevel* current = AS_GlobalCellIteratorObservable.GetCurrentEffectLevelPtr();
    TUI_DocumentInterface* doc = GetWorkingDoc();
    if (!current || !doc || !GetProject())
        return;
    m_settings = doc->GetSPOSettingMgr();
    m_effectLevel = current;
    // The level is remembered before its effect is checked, so this happens for a level with
    // another effect too.
    RememberLevel(current);
    auto* ct = dynamic_cast<FX_ColorTransform*>(current->GetEffect());
    if (!ct)
        return;
    // The functions count frames from the level's start: current frame 15 on a level starting at
    // 10 is frame 5.
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame() - current->GetStartFrame();
    CFunctionBase* red = FunctionOf(ct, 0);
    // Red's multiplier speaks for the other channels: whether it has a key here decides if the
    // fields and sliders of all eight parameters can be edited.
    const bool key = red && red->IsKeyPoint(frame);
    if (m_flatten) {
        // Without the blocker, showing the model's state would run OnFlattenStateChanged and mark
        // the project as modified.
        signalBlockerHelper<QCheckBox> guard(m_flatten);
        guard->setChecked(ct->GetFlatten());
    }
    for (int i = 0; i < kParamCount; ++i) {
        if (m_fields[i])
            m_fields[i]->setEnabled(key);
        if (m_sliders[i])
            m_sliders[i]->setEnabled(key);
    }
    const int duration = red ? red->GetDuration() : 0;
    // The first and last frames are excluded, so their keys can be neither added nor removed with
    // the buttons. With a duration of 10, frames 1 to 8 qualify.
    const bool inner = 0 < frame && frame + 1 < duration;
    if (m_addPoint)
        m_addPoint->setEnabled(inner && !key);
    if (m_removePoint)
        m_removePoint->setEnabled(inner && key);
    // During a drag the model still holds the value from before it, and loading that would pull
    // the slider from under the mouse.
    if (!m_sliderPressed)
        for (int i = 0; i < kParamCount; ++i) {
            CFunctionBase* f = FunctionOf(ct, i);
            const double v = f ? f->ValueAt(frame) : (IsMult(i) ? 1.0 : 0.0);
            if (IsMult(i))
                setMult(i, v);
            else
                setAdd(i, static_cast<int>(v));
        }
    // setMult and setAdd return early when a value hasn't changed, so the fields are written once
    // more here to replace any leftover text.
    UpdateData(false);
}

double FXUI_ColorTransform::lastShown(int param) const
{
    return IsMult(param) ? m_lastMult[param] : m_lastAdd[param - 4];
}

void FXUI_ColorTransform::setLastShown(int param, double v)
{
    if (IsMult(param))
        m_lastMult[param] = v;
    else
        m_lastAdd[param - 4] = static_cast<int>(v);
}

void FXUI_ColorTransform::setMult(int param, double v)
{
    // m_lastMult is compared exactly, since it holds the very value shown last. An equal value
    // leaves slider and field untouched.
    if (v == m_lastMult[param])
        return;
    if (QSlider* s = m_sliders[param]) {
        signalBlockerHelper<QSlider> guard(s);
        // The range 0 to 2 maps to slider positions 0 to 1000, so 1.5 becomes 750. valueOfPosition
        // does the reverse.
        guard->setValue(static_cast<int>(v * 0.5 * 1000));
    }
    m_numbers[param].SetValue(v);
    m_lastMult[param] = v;
    UpdateData(false);
}

void FXUI_ColorTransform::setAdd(int param, int v)
{
    if (v == m_lastAdd[param - 4])
        return;
    if (QSlider* s = m_sliders[param]) {
        signalBlockerHelper<QSlider> guard(s);
        // Offsets need no scaling; the slider position is the value itself.
        guard->setValue(v);
    }
    m_numbers[param].SetValue(v);
    m_lastAdd[param - 4] = v;
    UpdateData(false);
}

void FXUI_ColorTransform::UpdateData(bool fromFields)
{
    for (int i = 0; i < kParamCount; ++i) {
        QLineEdit* field = m_fields[i];
        if (!field)
            continue;
        if (fromFields) {
            // Reading takes in the text of every field present, not just the one being edited.
            m_numbers[i].InputValue(UT_String(field->text()));
        } else {
            signalBlockerHelper<QLineEdit> guard(field);
            guard->setText(m_numbers[i].OutputValue().ToQString().trimmed());
        }
    }
}

double FXUI_ColorTransform::parsed(int param)
{
    // The fields are read afresh, so the result is what the text says now, not what was last
    // stored.
    UpdateData(true);
    return m_numbers[param].GetValue();
}

bool FXUI_ColorTransform::IsDataChanged(const char* fieldName)
{
    const int param = ParamOfField(QString::fromLatin1(fieldName));
    // An unknown name counts as changed; OnEditLostFocus then stops at its own index test.
    if (param < 0 || !m_fields[param])
        return true;
    const double before = m_numbers[param].GetValue();
    // The test has a side effect: the number now holds the typed text. A caller that refuses the
    // entry has to put the old value back.
    m_numbers[param].InputValue(UT_String(m_fields[param]->text()));
    const double after = m_numbers[param].GetValue();
    if (IsMult(param))
        return Differs(before, after);
    // Offsets are compared as whole numbers, so a difference in the fraction alone is no change.
    return static_cast<int>(before) != static_cast<int>(after);
}

bool FXUI_ColorTransform::IsValidEntry(double value, double min, double max)
{
    // Both bounds belong to the range, so 0 and 2 are accepted for a multiplier. A value outside
    // brings up one warning that names the bound it crossed.
    if (value >= min && value <= max)
        return true;
    const bool below = value < min;
    const UT_String bound(QString::number(below ? min : max, 'f', 2));
    const UT_String format = Tr(below ? "The minimum value is %s" : "The maximum value is %s");
    UT_WarningMessage(UT_FormatMessage(format.utf8().c_str(), bound.utf8().c_str()));
    return false;
}

QString FXUI_ColorTransform::senderName() const
{
    // sender() is set just while a slot runs in answer to a signal; in a call from elsewhere the
    // name is empty and matches no parameter.
    const QObject* s = sender();
    return s ? s->objectName() : QString();
}

double FXUI_ColorTransform::valueOfPosition(int param, int position)
{
    // Position 750 gives 1.5 for a multiplier, while an offset equals its position.
    return IsMult(param) ? position / 1000.0 * 2 : position;
}

void FXUI_ColorTransform::notifyPreview()
{
    // This tells observers to update and does not itself store a value in the effect.
    if (GetProject())
        DC_SceneCommand::Notify(GetProject(), AS_DopeSheetUpdateData::EffectCategory,
                                AS_DopeSheetUpdateData::ColorTransformChanged, level());
}

void FXUI_ColorTransform::OnSliderPressed()
{
    // While set, the flag holds back commits in OnSliderChange and model values in Refresh, so a
    // whole drag ends in a single command.
    m_sliderPressed = true;
}

void FXUI_ColorTransform::OnSliderMoved(int position)
{
    const int param = ParamOfSlider(senderName());
    if (param >= 0) {
        const double v = valueOfPosition(param, position);
        // The dragged value is recorded as shown although the model doesn't have it yet; the
        // commit follows on release.
        setLastShown(param, v);
        m_numbers[param].SetValue(v);
    }
    notifyPreview();
}

void FXUI_ColorTransform::OnSliderChange(int position)
{
    if (m_sliderPressed)
        return;
    // A step without a drag sends no sliderMoved, so the bookkeeping for the shown value is done
    // here first.
    OnSliderMoved(position);
    if (!effect())
        return;
    const int param = ParamOfSlider(senderName());
    if (param < 0)
        return;
    // Dividing by 500 is the same scale as in valueOfPosition: 750 gives 1.5.
    const double v = IsMult(param) ? position / 500.0 : position;
    m_numbers[param].SetValue(v);
    UpdateData(false);
    commitValue(param, v);
    notifyPreview();
}

void FXUI_ColorTransform::OnSliderReleased()
{
    // The flag must be cleared before the call below, or OnSliderChange would return at once and
    // the drag would not be committed. sender() is still the slider during that direct call, so
    // the parameter is found.
    m_sliderPressed = false;
    if (auto* s = qobject_cast<QSlider*>(sender()))
        OnSliderChange(s->value());
}

void FXUI_ColorTransform::commitValue(int param, double value)
{
    AS_EffectLevel* l = level();
    FX_ColorTransform* ct = effect();
    CFunctionBase* f = ct ? FunctionOf(ct, param) : nullptr;
    if (!l || !f)
        return;
    // The command receives the current frame as it is, not counted from the level's start as in
    // keyCommand.
    DC_UpdateColorTransformCommand::FunctionWithInfo info(AS_GlobalCellIteratorObservable.GetCurrentFrame(), value, *f);
    DC_UpdateColorTransformCommand command(GetProject(), l->GetLevelId(),
                                           static_cast<DC_UpdateColorTransformCommand::enCTDataType>(param), info,
                                           RememberedSceneId());
    Execute(command, Tr("Change Colour Transform"));
}

void FXUI_ColorTransform::OnEditLostFocus()
{
    const QString name = EditSenderName();
    // With no real change the field is rewritten in its normal format and no command is executed.
    if (!IsDataChanged(name.toLatin1().constData())) {
        UpdateData(false);
        return;
    }
    const int param = ParamOfField(name);
    if (param < 0)
        return;
    // An offset is cut to a whole number before its range is checked.
    const double typed = IsMult(param) ? parsed(param) : static_cast<int>(parsed(param));
    const bool valid = IsMult(param) ? IsValidEntry(typed, 0.0, 2.0) : IsValidEntry(typed, -255.0, 255.0);
    if (!valid) {
        // IsDataChanged has already stored the refused text in the number. If 1.2 was shown and
        // 2.5 typed, the warning appears and the number returns to 1.2.
        m_numbers[param].SetValue(lastShown(param));
    } else if (AS_EffectLevel* l = level()) {
        FX_ColorTransform* ct = effect();
        CFunctionBase* f = ct ? FunctionOf(ct, param) : nullptr;
        const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame() - l->GetStartFrame();
        // A value can be committed just where the function has a key; on another frame the last
        // shown value returns.
        if (f && f->IsKeyPoint(frame))
            commitValue(param, typed);
        else
            m_numbers[param].SetValue(lastShown(param));
    }
    // A refused or uncommitted entry gives way to the model's value.
    UpdateData(false);
    notifyPreview();
}

void FXUI_ColorTransform::keyCommand(bool add)
{
    AS_EffectLevel* l = level();
    if (!l || !effect())
        return;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    const int start = l->GetStartFrame();
    // The level covers its start up to start plus duration minus 1: from 10 with a duration of 5,
    // frames 10 to 14 pass.
    if (frame < start || frame > start + l->GetFunctionDuration() - 1)
        return;
    if (add) {
        // The point commands take the frame counted from the level's start, and the settings that
        // the last complete Refresh stored.
        DC_AddColorTransformPointCommand command(GetProject(), m_settings, l->GetLevelId(), frame - start,
                                                 RememberedSceneId());
        Execute(command, Tr("Add CT KeyFrame"));
    } else {
        DC_DeleteColorTransformPointCommand command(GetProject(), m_settings, l->GetLevelId(), frame - start,
                                                    RememberedSceneId());
        Execute(command, Tr("Remove CT KeyFrame"));
    }
}

void FXUI_ColorTransform::OnAddKeyFrame()
{
    keyCommand(true);
}

void FXUI_ColorTransform::OnRemoveKeyFrame()
{
    keyCommand(false);
}

void FXUI_ColorTransform::OnFlattenStateChanged(int state)
{
    FX_ColorTransform* ct = effect();
    if (!ct)
        return;
    // Written straight to the effect without a command. Refresh blocks the box's signals, so its
    // own updates don't arrive here.
    ct->SetFlatten(state == Qt::Checked);
    // Outside the history, yet a change of the project: saving keeps it and
    // closing asks to save.
    GetProject()->SetModified(true);
    notifyPreview();
}
