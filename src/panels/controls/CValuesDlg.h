#pragma once
// The value fields beside the curve editor's graph: frame and value of the
// selected key and, for curves with handles, the length and angle of the left
// and right handle. The editor fills them; a field the user commits (Return,
// or leaving it changed) is cut to four decimals and sent by ValuesChanged.

#include "gui/widgets/UI_MultipleDirectionWidgetInterface.h"

class CValueFields;
class GUT_LineEdit;
class QBoxLayout;
class QLabel;
class QLineEdit;

class C1DValuesDlg : public UI_MultipleDirectionWidgetInterface {
    Q_OBJECT
public:
    enum enFields_t { eFrame = 0, eValue = 1 };
    Q_ENUM(enFields_t)
    static const int _iDecimals = 4;

    explicit C1DValuesDlg(QWidget* parent);

    void SetField(enFields_t field, double value, bool noValue);
    double GetField(enFields_t field) const;
    void EnableField(enFields_t field, bool enable);
    GUT_LineEdit* GetLineEdit(int field) const;
    void UpdateLayout() override {} // fixed at construction

signals:
    void ValuesChanged(C1DValuesDlg::enFields_t pField, double pValue);

public slots:
    void OnFrameReturnPressed();
    void OnValueReturnPressed();
    void OnFrameLostFocus();
    void OnValueLostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CValueFields* m_fields;
};

class CValuesDlg : public UI_MultipleDirectionWidgetInterface {
    Q_OBJECT
public:
    enum enFields_t { eFrame = 0, eValue = 1, eDist1 = 2, eAngle1 = 3, eDist2 = 4, eAngle2 = 5 };
    Q_ENUM(enFields_t)

    explicit CValuesDlg(QWidget* parent);

    void SetField(enFields_t field, double value, bool noValue);
    double GetField(enFields_t field) const;
    void EnableField(enFields_t field, bool enable);
    GUT_LineEdit* GetLineEdit(int field) const;
    void EnableBezierFields(bool enable);
    void AdjustEditBoxSelection(QLineEdit* edit, bool select);
    void UpdateLayout() override;

signals:
    void ValuesChanged(CValuesDlg::enFields_t pField, double pValue);

public slots:
    void OnFrameReturnPressed();
    void OnValueReturnPressed();
    void OnDist1ReturnPressed();
    void OnAngle1ReturnPressed();
    void OnDist2ReturnPressed();
    void OnAngle2ReturnPressed();
    void OnFrameLostFocus();
    void OnValueLostFocus();
    void OnDist1LostFocus();
    void OnAngle1LostFocus();
    void OnDist2LostFocus();
    void OnAngle2LostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CValueFields* m_fields;
    QLabel* m_titles[3];
    QLabel* m_pictures[6];
    QBoxLayout* m_box = nullptr;
};
