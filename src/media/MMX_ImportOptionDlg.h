#pragma once
// The import options asked before files come into the project: a movie's
// overridden opacity, whether vector-art files and layered images keep their
// layers as separate elements, and whether images keep their own size. The
// caller enables the groups that apply (bits of UT_ImportOptionDlg::Kind:
// 1 movie, 2 vector art, 4 layered images, 8 images); the others stay hidden
// and keep their remembered answer. The choices are remembered in the
// preferences, group "Import": "checkedItems" (the checked bits, 8 at
// first) and "alphaScale" (percent, 50 at first).

#include "document/payloads/UT_ImportOptionDlg.h"
#include "gui/forms/UI_DialogController.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QWidget;

class MMX_ImportOptionDlg : public UI_DialogController, public UT_ImportOptionDlg {
    Q_OBJECT
public:
    MMX_ImportOptionDlg(int enabled, QWidget* parent);
    ~MMX_ImportOptionDlg() override;

    bool ExecOverriden() override;
    void SetEnabled(int mask) override;
    int GetEnabled() const { return m_enabled; }
    int GetChecked() const { return m_checked; }
    // The opacity text as a number limited to 0..100 with the override box
    // checked; 100 without.
    float GetAlphaScale() const override;
    bool GetIllustratorLayerPreserve() const override;
    bool GetPsdLayerPreserve() const override;
    // True when the box is enabled and checked: images keep their own size,
    // shown at the project's resolution.
    bool GetIfImageScaled() const override;
    float GetImageScaleFactor() const { return 1.0f; }

    QCheckBox* AlphaBox() const { return m_alphaBox; }
    QLineEdit* AlphaEdit() const { return m_alphaEdit; }
    QCheckBox* IllustratorBox() const { return m_illustratorBox; }
    QCheckBox* PsdBox() const { return m_psdBox; }
    QCheckBox* ScaleBox() const { return m_scaleBox; }

public slots:
    // Remembers the choices of the enabled boxes, then closes as accepted.
    void Accept() override;

private slots:
    // With true each puts its box back to the remembered choice.
    void setAlphaEnabled(bool isEnabled);
    void setIllustrLayersEnabled(bool isEnabled);
    void setPsdLayersEnabled(bool isEnabled);
    void setScaleImageToPrgResEnabled(bool isEnabled);

private:
    QGroupBox* group(const char* name) const;

    int m_enabled = 0;
    int m_checked = 8;
    QCheckBox* m_alphaBox = nullptr;
    QLineEdit* m_alphaEdit = nullptr;
    QCheckBox* m_illustratorBox = nullptr;
    QCheckBox* m_psdBox = nullptr;
    QCheckBox* m_scaleBox = nullptr;
};
