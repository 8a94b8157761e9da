#pragma once
// The panel of a selected motion-path point: its frame, its position (the path
// point plus the peg's static offsets), the peg's pivot, scales and rotation at
// that frame, the point's tension, continuity and bias as fields and sliders,
// its time lock and constant flag, and buttons that add, remove and step
// through points. Every edit is one undoable path command; a slider drag only
// previews (no history) until it is released.

#include "core/geometry/GUT_NumericalData.h"
#include "core/strings/UT_String.h"
#include "gui/fields/GUT_Angle.h"
#include "gui/fields/GUT_Coordinate.h"
#include "panels/scene/CScenePanelBase.h"
#include "scenetools/DC_MotionPathCommands.h"

#include <vector>

class AS_PegLevelBase;
class C3DFunction;
class C3DFunctionPoint;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class CSplineTabDlg : public CScenePanelBase {
    Q_OBJECT
public:
    using PointCommand = DC_UpdateSplinePointCommand;
    using PointKind = DC_UpdateSplinePointCommand::enSplinePointDataType;

    CSplineTabDlg(QWidget* parent, const char* name);
    ~CSplineTabDlg() override;

    void FinishCreate() override;
    void Refresh() override;
    void OnEditLostFocus() override;

    // Values in world units, degrees and factors; every getter reads the
    // fields first, every setter rewrites them.
    double GetOffsetNS();
    double GetOffsetEW();
    double GetOffsetFB();
    double GetPivPntNS();
    double GetPivPntEW();
    double GetScaleNS();
    double GetScaleEW();
    double GetRotationAngle();
    float GetTension();
    float GetContinuity();
    float GetBias();
    // The frame field: a scene frame counted from 1 (a comma is a decimal point).
    double GetFrame();
    UT_String GetFrameStr();
    void SetOffsetNS(double v);
    void SetOffsetEW(double v);
    void SetOffsetFB(double v);
    void SetPivPntNS(double v);
    void SetPivPntEW(double v);
    void SetScaleNS(double v);
    void SetScaleEW(double v);
    void SetRotationAngle(double v);
    void SetTension(float v);
    void SetContinuity(float v);
    void SetBias(float v);
    void SetFrame(double frame);
    void SetName(const UT_String& name);
    void SetLockInTime(bool on);
    void SetConstantKeyframe(bool on);

    void UpdateData(bool read);
    void UpdateFieldUnits();
    bool IsDataChanged(const char* fieldName);
    // Warns and answers false outside minimum..maximum.
    bool IsValidEntry(float value, float minimum, float maximum);
    // Selects the point nearest frame (a scene frame counted from 0).
    void SetNewFrame(double frame);
    void LockInTime(short pointNumber, double frame, bool lock);
    // Adds a point at frame (scene, from 0) where the path passes now; the
    // new point's number, -1 when the path refused it.
    short AddControlPoint(C3DPoint& position, double frame, bool lockedInTime);

    // Slider positions 0..1000 stand for -1..1.
    static int SliderPosition(float value);
    static float SliderValue(int position);

    // The values the sliders and fields show, and those the running gesture
    // started from.
    float CurrentValue(PointKind kind) const;
    float ReferenceValue(PointKind kind) const;
    bool IsMultiPointMode() const { return m_multiPoint; }

public slots:
    void OnTensionSliderChange(int position);
    void OnTensionSliderPressed();
    void OnTensionSliderMoved(int position);
    void OnTensionSliderReleased();
    void OnContinuitySliderChange(int position);
    void OnContinuitySliderPressed();
    void OnContinuitySliderMoved(int position);
    void OnContinuitySliderReleased();
    void OnBiasSliderChange(int position);
    void OnBiasSliderPressed();
    void OnBiasSliderMoved(int position);
    void OnBiasSliderReleased();
    void OnAddControlPoint();
    void OnRemoveControlPoint();
    void OnNextControlPoint();
    void OnPreviousControlPoint();
    void OnLockInTime(bool on);
    void OnConstantKeyFrame(bool on);

private:
    // The peg part of the level the panel shows, found again by its ids.
    AS_PegLevelBase* GetPeg() const;
    C3DFunction* GetPath() const;
    // The cursor's selected point of that path.
    C3DFunctionPoint* GetSelectedPoint() const;
    int SelectedIndex() const;
    void NotifyPreview();
    void NotifySelection();
    void RunAction(const char* id);

    // Slider steps shared by the three sliders.
    float& Current(PointKind kind);
    float& Reference(PointKind kind);
    GUT_Number& Holder(PointKind kind);
    QSlider* Slider(PointKind kind) const;
    void SliderMoved(PointKind kind, int position);
    void SliderChanged(PointKind kind, int position);
    void SliderReleased(PointKind kind);
    void SliderPressed();
    void CheckForMultiPointSlider(PointKind kind);
    void OnReleaseSlider(PointKind& kind, PointCommand::splinePointData_t& data);
    void ExecutePointCommand(PointKind kind, bool allPoints, const PointCommand::splinePointData_t& data);
    void ExecuteSplineCommand(DC_UpdateSplineCommand::enSplineDataType kind,
                              const DC_UpdateSplineCommand::unSplineData_t& data);

    GUT_Coordinate m_offsetEW, m_offsetFB, m_offsetNS, m_pivotNS, m_pivotEW;
    GUT_Angle m_rotation;
    GUT_Number m_scaleEW, m_scaleNS, m_tension, m_continuity, m_bias;
    UT_String m_frameText;
    float m_currentTension = -2.0f, m_currentContinuity = -2.0f, m_currentBias = -2.0f;
    float m_refTension = -2.0f, m_refContinuity = -2.0f, m_refBias = -2.0f;
    bool m_multiPoint = false;
    std::vector<PointCommand::singleSplinePointData_t> m_savedPoints;
    bool m_sliderHeld = false;
    // From a drag's press, or the start of a click or key step, to its commit.
    bool m_gesture = false;

    QLineEdit *m_editOffsetNS = nullptr, *m_editOffsetEW = nullptr, *m_editOffsetFB = nullptr;
    QLineEdit *m_editPivotNS = nullptr, *m_editPivotEW = nullptr;
    QLineEdit *m_editScaleNS = nullptr, *m_editScaleEW = nullptr, *m_editRotation = nullptr;
    QLineEdit *m_editTension = nullptr, *m_editContinuity = nullptr, *m_editBias = nullptr;
    QLineEdit* m_editFrame = nullptr;
    QPushButton *m_addPoint = nullptr, *m_removePoint = nullptr, *m_nextPoint = nullptr, *m_previousPoint = nullptr;
    QCheckBox *m_lockInTime = nullptr, *m_constantKeyFrame = nullptr;
    QSlider *m_tensionSlider = nullptr, *m_continuitySlider = nullptr, *m_biasSlider = nullptr;
    QLabel* m_name = nullptr;
};
