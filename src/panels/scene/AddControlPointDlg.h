#pragma once
// The question of the motion-path panel's "add point" button: the frame of
// the new point (counted from 1) and its kind, 0 a control point that may sit
// between frames, 1 a key frame locked in time at a whole frame.

#include "gui/forms/UI_DialogController.h"

class QComboBox;
class QLineEdit;

class AddControlPointDlg : public UI_DialogController {
    Q_OBJECT
public:
    AddControlPointDlg(QWidget* parent, double frame);
    ~AddControlPointDlg() override;

    double GetFrame() const { return m_frame; }
    int GetType() const { return m_type; }
    QLineEdit* FrameField() const { return m_frameField; }
    QComboBox* TypeList() const { return m_typeList; }

public slots:
    void Accept() override;

private:
    QLineEdit* m_frameField = nullptr;
    QComboBox* m_typeList = nullptr;
    double m_frame;
    int m_type = 0;
};
