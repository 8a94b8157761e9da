#pragma once
// The new-project form of a printed page: a page format (Letter or A4) and
// an orientation. The project it describes is "Untitled", runs at 1 frame
// per second and has the camera size of the page chosen. The choice lives in
// the preferences' page format and orientation, changed by Create only.

#include "app/startup/SU_NewProjectWidgetInterface.h"

class QButtonGroup;
class QComboBox;

class SU_PageFormatDlg : public SU_NewProjectWidgetInterface {
    Q_OBJECT
public:
    explicit SU_PageFormatDlg(QWidget* parent);
    ~SU_PageFormatDlg() override;

    // Every child is optional: "_Portrait" and "_Landscape" (both, or no
    // orientation choice), "_PageFormat", "Create", "Cancel", "spacing".
    void FinishCreate(bool withCreate, bool withCancel) override;
    void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const override;

    QButtonGroup* OrientationGroup() const { return m_orientation; }

public slots:
    void OnCreateClicked(bool);
    void OnCancelClicked(bool);

private:
    QButtonGroup* m_orientation = nullptr;
    QComboBox* m_pageFormat = nullptr;
    bool m_withCreate = false;
};
