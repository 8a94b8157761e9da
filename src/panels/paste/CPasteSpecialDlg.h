#pragma once
// The paste-special question for a copied motion point: which of its
// properties go onto the selected point (position per axis, tension,
// continuity, bias and, on a point locked in time, the peg's rotation, pivot
// and scales there). The choices are remembered for the rest of the run,
// whether the dialog was accepted or cancelled.

#include "gui/forms/UI_DialogController.h"
#include "views/canvas/CPasteSpecialDlgIntr.h"

class QCheckBox;
class UI_OKCancelButtons;

class CPasteSpecialDlg : public UI_DialogController, public CPasteSpecialDlgIntr {
    Q_OBJECT
public:
    explicit CPasteSpecialDlg(QWidget* parent);
    ~CPasteSpecialDlg() override;

    void SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase* peg, bool keyFrame) override;
    int Exec() override;
    int Result() const { return UI_DialogController::Result(); }
    void Show() { UI_DialogController::Show(); }
    void Hide() { UI_DialogController::Hide(); }
    bool IsVisible() const { return UI_DialogController::IsVisible(); }

    // At least one box ticked (a disabled box counts with its tick).
    bool IsDataValid() const;
    QCheckBox* Box(const char* name) const;

    // The remembered choices, for the run of the program.
    static bool m_shouldPasteMotionX, m_shouldPasteMotionY, m_shouldPasteMotionZ;
    static bool m_shouldPasteTension, m_shouldPasteContinuity, m_shouldPasteBias;
    static bool m_shouldPastePivotPoint, m_shouldPasteRotation, m_shouldPasteScaleX, m_shouldPasteScaleY;
    // Back to the choices of a fresh run.
    static void ResetRememberedChoices();

    // Installs the maker the canvas views' Paste Special uses.
    static void Install();

public slots:
    void onChClicked();
    void Accept() override;
    void Reject() override;

private:
    void Init();
    void SetIsKeyFrame(bool keyFrame);
    void AdjustControls();
    void saveIntoStatic();
    bool pivotAppliesToScaling() const;

    QCheckBox *m_motionEW = nullptr, *m_motionNS = nullptr, *m_motionFB = nullptr;
    QCheckBox *m_tension = nullptr, *m_continuity = nullptr, *m_bias = nullptr;
    QCheckBox *m_rotationAngle = nullptr, *m_rotationPivot = nullptr, *m_scaleNS = nullptr, *m_scaleEW = nullptr,
              *m_scalePivot = nullptr;
    UI_OKCancelButtons* m_buttons = nullptr;
};
