#pragma once
// The animation settings of the open project: frame rate and camera size,
// with a button that makes them the defaults of new projects. The caller
// fills it, runs it and reads the values back when it was accepted.

#include "gui/forms/UI_DialogController.h"

#include <QValidator>

class PR_Preferences;
class QLineEdit;
class QPushButton;
class UI_OKCancelButtons;

// Whole numbers bottom..top; a number above the top cannot even be typed
// (the toolkit's own integer validator lets "3000" into a 1-2048 field).
class PR_RangeIntValidator : public QValidator {
    Q_OBJECT
public:
    PR_RangeIntValidator(int bottom, int top, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int m_bottom;
    int m_top;
};

class PR_AnimationSettingsUI : public UI_DialogController {
    Q_OBJECT
public:
    PR_AnimationSettingsUI(PR_Preferences* preferences, QWidget* parent);
    ~PR_AnimationSettingsUI() override;

    void SetFrameRate(int rate);
    void SetCameraWidth(int width);
    void SetCameraHeight(int height);
    // The edit's number; 1 for anything that is not a positive number.
    int GetFrameRate() const;
    int GetCameraWidth() const;
    int GetCameraHeight() const;
    bool CheckValidity() const;

public slots:
    void UpdateOKButton(const QString&);
    void OnSetAsDefault();

private:
    PR_Preferences* m_prefs;
    QLineEdit* m_frameRate = nullptr;
    QLineEdit* m_cameraWidth = nullptr;
    QLineEdit* m_cameraHeight = nullptr;
    QPushButton* m_setAsDefault = nullptr;
    UI_OKCancelButtons* m_buttons = nullptr;
};
