#pragma once
// The panel of a drop-shadow effect element: the shadow's placement (x-axis,
// y-axis and origin), its opacity by field or slider (0 to 255), its colour
// and the hide-elements flag, and a button that puts the placement back.
// A form without the placement fields still edits the rest.

#include "panels/scene/CScenePanelBase.h"

#include "core/geometry/GUT_NumericalData.h"
#include "gui/fields/GUT_Coordinate.h"
#include "scenetools/DC_EffectCommands.h"

class AS_EffectLevel;
class FX_DropShadow;
class QCheckBox;
class QPushButton;
class QSlider;
class UI_ColorLabel;

class FXUI_DropShadow : public CScenePanelBase {
    Q_OBJECT
public:
    FXUI_DropShadow(QWidget* parent, const char* name);
    ~FXUI_DropShadow() override;

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;
    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    // The origin fields' units from the "UIUnits" preferences.
    void UpdateFieldUnits();

    // Shows an opacity; nothing when it is the one shown last.
    void SetAlpha(int opacity);
    void UpdateData(bool fromFields);
    // The named field's text differs from its value beyond 0.001; an unknown
    // name counts as changed.
    bool IsDataChanged(const char* fieldName);

    // The opacity the panel shows for a model opacity (0 to 1).
    static int ShownOpacity(float opacity);
    bool HasPlacementFields() const { return m_xAxisXLE != nullptr; }

public slots:
    void OnSliderChange(int position);
    void OnSliderPressed();
    void OnSliderMoved(int position);
    void OnSliderReleased();
    void OnHideElementsStateChanged(int state);
    void OnColorChanged(const QColor& color);
    void OnReset();

private:
    AS_EffectLevel* level() const;
    FX_DropShadow* effect() const;
    void execute(int kind, const FX_UpdateDropShadowCommand::DropShadowData& data);
    QString senderName() const;

    AS_EffectLevel* m_effectLevel = nullptr;
    GUT_Number m_xAxisY, m_xAxisX, m_yAxisY, m_yAxisX;
    GUT_Coordinate m_originY, m_originX;
    GUT_Number m_alpha;

    QLineEdit* m_xAxisXLE = nullptr;
    QLineEdit* m_xAxisYLE = nullptr;
    QLineEdit* m_yAxisXLE = nullptr;
    QLineEdit* m_yAxisYLE = nullptr;
    QLineEdit* m_originXLE = nullptr;
    QLineEdit* m_originYLE = nullptr;
    QLineEdit* m_alphaLineEdit = nullptr;
    QSlider* m_alphaSlider = nullptr;
    QCheckBox* m_hideElements = nullptr;
    UI_ColorLabel* m_colorLabel = nullptr;
    QPushButton* m_resetB = nullptr;

    int m_lastAlpha = -1;
    bool m_sliderPressed = false;
};
