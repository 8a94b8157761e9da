#pragma once
// The small modal dialog choosing what a cut special, a drag and drop with
// the special key, a paste special or an added default keyframe carries:
// which peg functions, keyframes, drawings or only their timing, exposure
// extension and colour updates. It shows and returns a DD_DropMode; the
// configuration decides which boxes may change.

#include "gui/forms/UI_DialogController.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"

class QCheckBox;

class TL_PasteSpecialDlg : public UI_DialogController, public TL_PasteSpecialDlgIntr {
    Q_OBJECT
public:
    // Loads "forms/TL_PasteSpecialDlg.ui" (modal) with the configuration's title.
    TL_PasteSpecialDlg(TL_PasteSpecialDlgIntr::Config config, QWidget* parent);
    ~TL_PasteSpecialDlg() override;

    int Exec() override { return UI_DialogController::Exec(); }
    int Result() const override { return UI_DialogController::Result(); }
    void Show() override { UI_DialogController::Show(); }
    void Hide() override { UI_DialogController::Hide(); }
    bool IsVisible() const override { return UI_DialogController::IsVisible(); }
    void SetDropMode(const DD_DropMode& mode) override;
    // A default mode with the twelve boxes' fields (drawing: 1 checked, 2 not).
    DD_DropMode GetDropMode() const override;

    TL_PasteSpecialDlgIntr::Config GetConfig() const { return m_config; }
    // The box of a form object name ("m_chMotion" ...); null for others.
    QCheckBox* GetCheckBox(const char* objectName) const;

    // Installs the dialog as the canvas views' paste-special maker (done
    // when the timeline library loads).
    static void InstallPasteSpecialMaker();

public slots:
    // Enables and checks the boxes that depend on others.
    void EnabledCheckboxes();

private:
    QCheckBox* m_motion = nullptr;
    QCheckBox* m_rotation = nullptr;
    QCheckBox* m_scaling = nullptr;
    QCheckBox* m_pivotPath = nullptr;
    QCheckBox* m_velocity = nullptr;
    QCheckBox* m_skew = nullptr;
    QCheckBox* m_createKeyframe = nullptr;
    QCheckBox* m_drawingTiming = nullptr;
    QCheckBox* m_drawing = nullptr;
    QCheckBox* m_autoExtendExposure = nullptr;
    QCheckBox* m_keyFrameMode = nullptr;
    QCheckBox* m_updateColors = nullptr;
    TL_PasteSpecialDlgIntr::Config m_config;
};
