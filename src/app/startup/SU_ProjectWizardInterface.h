#pragma once
// The start page as its host sees it: three signals telling what the user
// chose (a project file, a tutorial, a new project), and the choice handed
// over when the host asks. Escape and the close request never dismiss it:
// only the host hides or deletes the page.

#include "core/strings/UT_String.h"
#include "gui/dialogs/WM_NestedDialog.h"

class SU_Tutorial;
class VZS_RecentFileList;

class SU_ProjectWizardInterface : public WM_NestedDialog {
    Q_OBJECT
public:
    explicit SU_ProjectWizardInterface(QWidget* parent);
    ~SU_ProjectWizardInterface() override;

    virtual void FinishCreate();
    virtual void InitializeContents(const VZS_RecentFileList& recent);
    virtual void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const = 0;
    // The chosen entry, once; false when there is none.
    virtual bool GetSelectedFile(SU_Tutorial& out) = 0;

signals:
    void TutorialSelected();
    void ProjectFileSelected();
    void CreateNewProject();

protected slots:
    void reject() override;
};
