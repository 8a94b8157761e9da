#pragma once
// The product's application class: what this product answers the web
// messages (identity, version, language, folders) and how it opens a web
// page. Everything else is MainApplication's.

#include "app/shell/MainApplication.h"
#include "app/shell/VZS_ComponentFactory.h"

class VZSDocument;

class VZSApplication : public MainApplication {
    Q_OBJECT
public:
    VZSApplication(int& argc, char** argv);

    QString getWebAppID() const override;
    QString getAppVersion() const override;
    QString getAppBuildNumber() const override;
    // The short name of the locale made current at start-up.
    QString getLanguage() const override;
    // The "wmessage" resource folder, empty when there is none.
    QString getWMResourcesFolder() const override;
    // "vzs-" and the language.
    QString getWMResourcesSubFolder() const override;
    // The per-user data folder, a separator and the sub-folder.
    QString getPersistentPrefFolder() const override;
    // Opens http and https addresses in the user's browser; others are refused.
    void openWebSite(const QString& url) const override;

    // The panels of the working document in their fixed order, and their
    // deletion in the order the product keeps.
    // The playback control, the four editor environments and their canvas
    // windows.
    void CreateCommonCtrl(DrawingToolsHandle& drawingTools, SceneToolsHandle& sceneTools) override;
    void CreateApplicationCrtl(DrawingToolsHandle& drawingTools, SceneToolsHandle& sceneTools) override;
    void DeleteApplicationCrtl() override;
    // The workspace windows of the editors and panels: registered in a fixed
    // order, removed in another.
    void CreateWindows() override;
    void ClearWindows() override;
    // Removes and deletes the canvas window showing the environment.
    void DeleteEditorsView(VZS_EditorEnvironment* environment) override;
    // Window ids 2 to 5, their names and titles follow the environment each
    // canvas window shows; environments are told apart by identity.
    void UpdateEditorWindowID() override;
    void UpdateExposureSheetTitle() override;
    void UpdateTimelineTitle() override;
    bool XSheetInFocus() const override;
    bool DrawingViewInFocus() const override;

public slots:
    // The function editor shows the velocity curve (a peg must be current).
    void OnEditVelocity();
    void OnUpdateEditVelocity(GUT_CmdUI* cmd);

public:

    // Each of the steps above defers to the factory's document step of the
    // same name when one is installed (the document tested alone).
    template <class Step>
    static bool DocumentStepInstalled(Step VZS_ComponentFactory::DocumentSteps::*step)
    {
        const auto& steps = VZS_ComponentFactory::Instance().documentSteps;
        return steps && static_cast<bool>((*steps).*step);
    }

    // The application's factory of working documents: a new one with no
    // project, no folder, not converted.
    static VZSDocument* CreateDocument(QObject* parent);

    // ---- application commands of the product ----
    // The export dialog a full export runs, from the export library; null
    // when none is installed. The caller owns it.
    virtual EX_ExportDialogInterface* CreateExportDialog(const std::vector<EX_ExporterBase*>& exporters,
                                                         CAnimationSetObj* project, QWidget* parent);

    // Whether openWebSite would open the address.
    static bool IsOpenableWebAddress(const QString& url);
    // The web messages' lookup of a resource with these answers: the
    // sub-folder first, then the folder itself; empty when neither has it.
    // Names stay inside those folders (absolute names and ".." find nothing).
    static QString FindWebMessageResource(const WM_AppContext& context, const QString& fileName);
};
