#pragma once
// The feather-edges dialog: the feather width and the number of steps of the
// feather-edges command, each 1 to 100. More than 30 steps are allowed only
// after the user confirms, since every step adds a ring of art to draw.

#include "app/editors/VZS_EditorInterfaces.h"
#include "gui/forms/UI_DialogController.h"

class QSpinBox;
class QWidget;

class DT_SoftenEdgeDlg : public UI_DialogController, public DT_SoftenEdgeDlgInterface {
    Q_OBJECT
public:
    // The largest step count accepted without asking.
    static constexpr int kRecommendedSteps = 30;

    explicit DT_SoftenEdgeDlg(QWidget* parent);
    ~DT_SoftenEdgeDlg() override;

    // Sets the width box and selects its text.
    void SetWidth(int width) override;
    void SetNum(int steps) override;
    int GetWidth() const override;
    int GetNum() const override;
    int Exec() override { return UI_DialogController::Exec(); }

    QSpinBox* WidthBox() const { return m_width; }
    QSpinBox* StepsBox() const { return m_steps; }

public slots:
    // Closes the dialog, after a question when the steps exceed the
    // recommended count; a refusal keeps it open on the steps box.
    void Accept() override;

private:
    QSpinBox* m_width = nullptr;
    QSpinBox* m_steps = nullptr;
};
