#pragma once
// The panel of a colour-transform effect element: the eight channel values
// (red, green, blue, alpha multipliers 0 to 2, offsets -255 to 255) at the
// current frame, editable on the effect's key frames by slider or by typing,
// keys added and removed at the current frame, and the flatten flag. A slider
// drag previews through the document channel and commits once on release.

#include "panels/scene/CScenePanelBase.h"

#include "core/geometry/GUT_NumericalData.h"

class AS_EffectLevel;
class FX_ColorTransform;
class QAbstractButton;
class QCheckBox;
class QSlider;
class SPO_SettingsMgr;

class FXUI_ColorTransform : public CScenePanelBase {
    Q_OBJECT
public:
    static constexpr int kParamCount = 8;

    FXUI_ColorTransform(QWidget* parent, const char* name);
    ~FXUI_ColorTransform() override;

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;
    void SetWorkingDoc(TUI_DocumentInterface* doc) override;

    // Show one value: the slider moves (signals blocked), the fields are
    // rewritten; nothing when it is the value shown last.
    void SetRedMult(double v) { setMult(0, v); }
    void SetGreenMult(double v) { setMult(1, v); }
    void SetBlueMult(double v) { setMult(2, v); }
    void SetAlphaMult(double v) { setMult(3, v); }
    void SetRedAdd(int v) { setAdd(4, v); }
    void SetGreenAdd(int v) { setAdd(5, v); }
    void SetBlueAdd(int v) { setAdd(6, v); }
    void SetAlphaAdd(int v) { setAdd(7, v); }

    // The fields' values, all fields parsed first.
    double GetRedMult() { return parsed(0); }
    double GetGreenMult() { return parsed(1); }
    double GetBlueMult() { return parsed(2); }
    double GetAlphaMult() { return parsed(3); }
    int GetRedAdd() { return static_cast<int>(parsed(4)); }
    int GetGreenAdd() { return static_cast<int>(parsed(5)); }
    int GetBlueAdd() { return static_cast<int>(parsed(6)); }
    int GetAlphaAdd() { return static_cast<int>(parsed(7)); }

    // true: the fields' texts into the numbers; false: the numbers' texts
    // into the fields, signals blocked.
    void UpdateData(bool fromFields);
    // The named field's text differs from its number beyond 0.001 (offsets
    // as whole numbers); an unknown name counts as changed.
    bool IsDataChanged(const char* fieldName);
    // min <= value <= max, else a warning naming the bound.
    bool IsValidEntry(double value, double min, double max);

    // The parameter of a field or slider name; -1 for none.
    static int ParamOfField(const QString& name);
    static int ParamOfSlider(const QString& name);
    static const char* FieldName(int param);
    static const char* SliderName(int param);

public slots:
    void OnAddKeyFrame();
    void OnRemoveKeyFrame();
    void OnSliderChange(int position);
    void OnSliderPressed();
    void OnSliderMoved(int position);
    void OnSliderReleased();
    void OnFlattenStateChanged(int state);

private:
    void setMult(int param, double v);
    void setAdd(int param, int v);
    double parsed(int param);
    double lastShown(int param) const;
    void setLastShown(int param, double v);
    static double valueOfPosition(int param, int position);
    // The stored effect level found again, and its colour transform.
    AS_EffectLevel* level() const;
    FX_ColorTransform* effect() const;
    // A category-8 update carrying the effect level, no sender.
    void notifyPreview();
    void commitValue(int param, double value);
    void keyCommand(bool add);
    QString senderName() const;

    bool m_sliderPressed = false;
    SPO_SettingsMgr* m_settings = nullptr;
    AS_EffectLevel* m_effectLevel = nullptr;
    GUT_Number m_numbers[kParamCount];
    double m_lastMult[4] = {-3.0, -3.0, -3.0, -3.0};
    int m_lastAdd[4] = {-300, -300, -300, -300};
    QLineEdit* m_fields[kParamCount] = {};
    QSlider* m_sliders[kParamCount] = {};
    QAbstractButton* m_addPoint = nullptr;
    QAbstractButton* m_removePoint = nullptr;
    QCheckBox* m_flatten = nullptr;
};
