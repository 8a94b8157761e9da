#pragma once
// The element panel: name, first frame and duration of the current element,
// its element type, offsets, rotation and skew, the two pivots and the two
// scales with their proportional link. Every edit is one undoable
// DC_UpdateElementCommand; the panel never writes the element itself.

#include "core/geometry/GUT_NumericalData.h"
#include "gui/fields/GUT_Angle.h"
#include "gui/fields/GUT_Coordinate.h"
#include "panels/scene/CScenePanelBase.h"

class AS_BaseLevelElement;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CElementTabDlg : public CScenePanelBase {
    Q_OBJECT
public:
    CElementTabDlg(QWidget* parent, const char* name);
    ~CElementTabDlg() override;

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateFieldUnits();
    // true: fields into holders; false: holders into fields.
    void UpdateData(bool fromFields);
    bool IsDataChanged(const char* objectName);

    // The element the last refresh showed, if it is still there.
    AS_BaseLevelElement* GetElement() const;

public slots:
    void OnSelchangeElemType(int index);
    void OnPropScaling(bool on);

private:
    struct Field {
        const char* name;
        QLineEdit* edit;
        GUT_NumericalData* holder;
    };
    Field* fieldNamed(const QString& name);
    // The holder's value in its current unit (scales: as held).
    double heldValue(const Field& field) const;
    void enableForPivotLink(bool linked, bool proportional);

    GUT_Coordinate m_offsetNS, m_offsetEW, m_offsetFB;
    GUT_Coordinate m_rotPivotEW, m_rotPivotNS, m_scalePivotEW, m_scalePivotNS;
    GUT_Angle m_rotation, m_skew;
    GUT_Number m_scaleEW, m_scaleNS;

    QCheckBox* m_propScale = nullptr;
    QComboBox* m_elementType = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_startFrame = nullptr;
    QLabel* m_duration = nullptr;
    std::vector<Field> m_fieldList;
};
