#pragma once
// The peg panel: name, first frame, duration and loop state of the current
// peg, its static rotation, skewing and scales, proportional scaling, the
// pivot's part in scaling, constant Z and rotation along the path. Every
// change is one undoable DC_UpdatePegCommand.

#include "core/geometry/GUT_NumericalData.h"
#include "gui/fields/GUT_Angle.h"
#include "panels/scene/CScenePanelBase.h"

class AS_PegLevelBase;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

class CPegTabDlg : public CScenePanelBase {
    Q_OBJECT
public:
    CPegTabDlg(QWidget* parent, const char* name);
    ~CPegTabDlg() override;

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateFieldUnits();
    void UpdateData(bool fromFields);
    bool IsDataChanged(const char* objectName);

    AS_PegLevelBase* GetPeg() const;
    int ShownStartFrame() const { return m_startFrame; }
    int ShownDuration() const { return m_duration; }

public slots:
    void OnPropScaling(bool on);
    void OnGroupOnExport(bool on);
    void OnAddCompositeForGroup(bool on);
    void OnChangeScaleNS(const QString& text);
    void OnTogglePivotAppliesToScaling(int id);
    void OnConstantZ();
    void OnRotationOrientedToPath();

private:
    // Builds and runs the command of kind with value and flag.
    void send(int kind, double value, bool flag);

    GUT_Angle m_rotation, m_skewing;
    GUT_Number m_scaleEW, m_scaleNS;
    QButtonGroup* m_pivotModes = nullptr;
    int m_startFrame = 0;
    int m_duration = 0;

    QLineEdit* m_editScaleNS = nullptr;
    QLineEdit* m_editScaleEW = nullptr;
    QLineEdit* m_editRotation = nullptr;
    QLineEdit* m_editSkewing = nullptr;
    QCheckBox* m_propScale = nullptr;
    QCheckBox* m_constantZ = nullptr;
    QCheckBox* m_orientRotation = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_start = nullptr;
    QLabel* m_durationLabel = nullptr;
    QLabel* m_looped = nullptr;
};
