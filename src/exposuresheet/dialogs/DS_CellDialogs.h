#pragma once
// The dialogs that ask for the numbers and names of cell operations: create
// cells, set exposure, extend exposure, create cycle and rename a cell's
// drawing. They change nothing in the document.

#include "core/strings/UT_String.h"
#include "gui/forms/UI_DialogController.h"
#include "sheetcommands/cells/DS_ExtendExposureDlgInterface.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CCreateCellDialog : public UI_DialogController {
    Q_OBJECT
public:
    // namedAllowed: the current element can hold named (new) drawings.
    CCreateCellDialog(bool namedAllowed, QWidget* parent);

    void SetBefore(bool before);
    bool GetBefore() const;
    void SetNumber(int count);
    int GetNumber() const;
    void SetNamed(bool named);
    bool GetNamed() const;
    bool GetInAllElements() const;

public slots:
    // Cells in all elements are always blank: the named box is off and
    // disabled while it is on, and comes back as it was when it goes off.
    void OnInAllElementsToggled();

private:
    QSpinBox* m_numberEdit = nullptr;
    QCheckBox* m_namedCheckBox = nullptr;
    QCheckBox* m_inAllElementsCheckBox = nullptr;
    QRadioButton* m_beforeButton = nullptr;
    QRadioButton* m_afterButton = nullptr;
    QButtonGroup* m_placement = nullptr;
    bool m_inAllActive = false;
    bool m_rememberedNamed;
    bool m_namedAllowed;
};

class CExposureDialog : public UI_DialogController {
    Q_OBJECT
public:
    explicit CExposureDialog(QWidget* parent);
    void SetFrames(int frames);
    int GetFrames() const;

private:
    QSpinBox* m_framesEdit = nullptr;
};

class DS_ExtendExposureDlg : public UI_DialogController, public DS_ExtendExposureDlgInterface {
    Q_OBJECT
public:
    static constexpr unsigned uiMinFrames = 1;
    static constexpr unsigned uiMaxFrames = 16000;

    // startFrame: the 0-based first frame of the exposure being extended.
    DS_ExtendExposureDlg(int startFrame, QWidget* parent);

    int Exec() override { return UI_DialogController::Exec(); }
    int GetFrame() const override;
    void SetFrame(int frame) override;
    void setFirstFrame(int startFrame) override { m_firstFrame = startFrame + 1; }
    // 0 becomes 1, anything above 16000 becomes 16000.
    void setMaxValue(unsigned int maximum) override;
    int GetFirstFrame() const { return m_firstFrame; }

public slots:
    void Accept() override;

private:
    QSpinBox* m_frameEdit = nullptr;
    int m_firstFrame;
};

class DS_CreateCycleDlg : public UI_DialogController {
    Q_OBJECT
public:
    explicit DS_CreateCycleDlg(QWidget* parent);
    int GetCycle() const;

private:
    QSpinBox* m_cycleEdit = nullptr;
};

class CRenameCellDlg : public UI_DialogController {
    Q_OBJECT
public:
    // drawingElement false (images and pages) names it an image.
    CRenameCellDlg(bool drawingElement, QWidget* parent);
    void SetName(const UT_String& name);
    UT_String GetName() const;

public slots:
    void Accept() override;

private:
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};
