#pragma once
// The start page, built from "forms/SU_ProjectWizard.ui": a new-project
// section (the new-project form with its Create button), the recent
// projects with "Browse...", the tutorials, two web buttons (e-learning and
// the user forum) and a don't-show-again box that edits the start-up
// behaviour. It never opens or creates anything itself.
//
// Required children: frames "m_NewProjectFrame", "m_RecentFileFrame" and
// group boxes "m_newProjectGpr", "m_OpenRecentGpr" (FinishCreate throws
// std::runtime_error without them); optional: frame "m_TutorialFileFrame",
// group box "m_OpenTutorialsGpr", check box "m_dontShowAgain".

#include "app/startup/SU_ProjectWizardInterface.h"

#include <QUrl>

#include <memory>

class QCheckBox;
class SU_FileListWidget;
class SU_NewProjectWidgetInterface;
class SU_WebButtonWidget;

class SU_ProjectWizard : public SU_ProjectWizardInterface {
    Q_OBJECT
public:
    explicit SU_ProjectWizard(QWidget* parent);
    ~SU_ProjectWizard() override;

    void FinishCreate() override;
    // May throw the new-project form's std::runtime_error (presets).
    void InitializeContents(const VZS_RecentFileList& recent) override;
    void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const override;
    bool GetSelectedFile(SU_Tutorial& out) override;

    // How many recent projects and tutorials are shown of recent and
    // tutorials (with or without a tutorials section).
    static void RowCounts(int& recent, int& tutorials, bool withTutorialList);

    SU_NewProjectWidgetInterface* NewProjectWidget() const { return m_newProjectWidget; }
    SU_FileListWidget* RecentList() const { return m_recentList; }
    SU_FileListWidget* TutorialList() const { return m_tutorialList; }
    QCheckBox* DontShowAgain() const { return m_dontShowAgain; }
    SU_WebButtonWidget* ELearningButton() const { return m_eLearningButton; }
    SU_WebButtonWidget* ForumButton() const { return m_forumButton; }

    static constexpr const char* kForm = "forms/SU_ProjectWizard.ui";
    static constexpr const char* kTutorialsFile = "vzs_tutorials.xml";

public slots:
    void OnBtnCreateClicked();
    void OnRecentFileSelected();
    void OnTutorialFileSelected();
    void OnHtmlAnchorClicked(QUrl link);
    void OnDontShowChkBoxClicked(int state);

private:
    void MakeWebButtons();
    void SetFontsAndPalette();

    SU_NewProjectWidgetInterface* m_newProjectWidget = nullptr;
    SU_FileListWidget* m_recentList = nullptr;
    SU_FileListWidget* m_tutorialList = nullptr;
    std::unique_ptr<SU_Tutorial> m_selection;
    QCheckBox* m_dontShowAgain = nullptr;
    SU_WebButtonWidget* m_eLearningButton = nullptr;
    SU_WebButtonWidget* m_forumButton = nullptr;
};
