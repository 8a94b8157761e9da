#pragma once
// The camera panel: name and frame size of the current camera, its offsets
// and its field of view, static or animated. Every edit is one undoable
// DC_UpdateCameraCommand; after each the panel shows what the camera holds
// (a field of view the camera clipped, for one).

#include "gui/fields/GUT_Angle.h"
#include "gui/fields/GUT_Coordinate.h"
#include "panels/scene/CScenePanelBase.h"

class AS_CameraLevelObj;
class QButtonGroup;
class QLabel;
class QLineEdit;

class CCameraTabDlg : public CScenePanelBase {
    Q_OBJECT
public:
    CCameraTabDlg(QWidget* parent, const char* name);
    ~CCameraTabDlg() override;

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    void UpdateFieldUnits();
    void UpdateData(bool fromFields);
    bool IsDataChanged(const char* objectName);

    void SetName(const UT_String& name);
    void SetResolution(int width, int height);
    // World units in, world units out; each setter rewrites all fields and
    // each getter reads them all first.
    void SetOffsetNS(double v);
    void SetOffsetEW(double v);
    void SetOffsetFB(double v);
    double GetOffsetNS();
    double GetOffsetEW();
    double GetOffsetFB();
    // Degrees.
    void SetStaticAngle(double degrees);
    double GetStaticAngle();

    AS_CameraLevelObj* GetCamera() const;

public slots:
    void OnChangeFOVType(int id);

private:
    GUT_Coordinate m_offsetEW, m_offsetNS, m_offsetFB;
    GUT_Angle m_fov;
    QButtonGroup* m_modes = nullptr;
    QLineEdit* m_editNS = nullptr;
    QLineEdit* m_editEW = nullptr;
    QLineEdit* m_editFB = nullptr;
    QLineEdit* m_editFOV = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_resolution = nullptr;
};
