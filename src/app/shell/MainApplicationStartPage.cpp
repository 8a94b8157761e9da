// The start page as the application hosts it: built afresh each time from
// its form, nested in the side web-message dialog (a plain dialog without
// the web-message service), placed in the main window or on the screen,
// and the choices it hands over: a project, a tutorial, a new project.
#include "app/shell/MainApplication.h"

#include "app/commands/VZS_ExternFile.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/startup/SU_ProjectWizard.h"
#include "app/startup/SU_Tutorial.h"
#include "app/startup/VZS_StartPageDialog.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

// The start page's web-message context.
constexpr int kStartPageContext = 1;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("MainApplication", text)); }

} // namespace

bool MainApplication::ShowURL(const UT_String& address, bool isFile)
{
    if (isFile)
        return VZS_ExternFile::OpenExternFile(address);
    const QString text = address.ToQString();
    if (text.isEmpty())
        return false;
    // Anything but an http or https address (a goodies file's local page,
    // say) is a local file, opened by the rules that never run a program.
    if (!VZSApplication::IsOpenableWebAddress(text))
        return VZS_ExternFile::OpenExternFile(UT_String(QFileInfo(text).absoluteFilePath()));
    if (QDesktopServices::openUrl(QUrl(text, QUrl::StrictMode)))
        return true;
    // The desktop found no browser to start: the user hears which page stayed closed.
    UT_ErrorMessage(UT_String(QCoreApplication::translate("MainApplication", "No web browser could be started to open %1.")
                                  .arg(text)));
    return false;
}

void MainApplication::DeleteStartPage()
{
    // Later: the page may be the one whose signal led here.
    if (m_startPageDialog) {
        m_startPageDialog->hide();
        m_startPageDialog->deleteLater();
    }
    if (m_welcomeScreen) {
        m_welcomeScreen->hide();
        m_welcomeScreen->deleteLater();
    }
    m_startPageDialog = nullptr;
    m_welcomeScreen = nullptr;
}

SU_ProjectWizardInterface* MainApplication::CreateWelcomeScreen(QWidget*)
{
    QFile form(RM_CoreResource::RM_GetResourcePath(UT_String(SU_ProjectWizard::kForm)).ToQString());
    if (!form.open(QIODevice::ReadOnly)) {
        UT_ErrorMessage(Tr("The start page's form \"forms/SU_ProjectWizard.ui\" could not be read."));
        return nullptr;
    }
    UI_WidgetFactory factory;
    QWidget* root = factory.load(&form, nullptr);
    auto* page = qobject_cast<SU_ProjectWizardInterface*>(root);
    if (page == nullptr) {
        delete root;
        UT_ErrorMessage(Tr("The start page's form \"forms/SU_ProjectWizard.ui\" holds no start page."));
    }
    return page;
}

void MainApplication::BuildWelcomeScreen()
{
    SU_ProjectWizardInterface* page = CreateWelcomeScreen(static_cast<QWidget*>(m_mainWindow));
    if (page == nullptr)
        return;
    try {
        page->FinishCreate();
    } catch (const std::exception& e) {
        delete page;
        UT_ErrorMessage(UT_String(QString::fromUtf8(e.what())));
        return;
    }
    m_welcomeScreen = page;
    connect(page, &SU_ProjectWizardInterface::ProjectFileSelected, this,
            qOverload<>(&MainApplication::OnOpenProjectFile));
    connect(page, &SU_ProjectWizardInterface::TutorialSelected, this, &MainApplication::OnOpenExistingFile);
    connect(page, &SU_ProjectWizardInterface::CreateNewProject, this, &MainApplication::OnCreateNewProject);
    page->setAutoFillBackground(true);
    page->hide();
}

void MainApplication::OnOpenProjectWizard()
{
    if (RunDocumentCommand("OnOpenProjectWizard()"))
        return;
    // 1.
    DeleteStartPage();
    // 2.
    BuildMenus();
    // 3.
    BuildWelcomeScreen();
    // 4.
    QPointer<QWidget> focus;
    if (m_welcomeScreen) {
        m_welcomeScreen->hide();
        if (VZS_RecentFileList* recent = GetRecentFileList()) {
            try {
                m_welcomeScreen->InitializeContents(*recent);
            } catch (const std::exception& e) {
                // The page still shows, its lists empty.
                UT_ErrorMessage(UT_String(QString::fromUtf8(e.what())));
            }
        }
        focus = m_welcomeScreen->focusWidget();
        // 5. Nested in the side web-message dialog when the service has
        // the start page's context.
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        QWidget* parent = static_cast<QWidget*>(m_mainWindow);
        if (factory.sideWebMessageDialog && factory.sideWebMessageDialog->create) {
            const bool supported = factory.webMessages && factory.webMessages->isSupportedContext &&
                                   factory.webMessages->isSupportedContext(kStartPageContext);
            const QPixmap left = supported ? RM_RenderResource::RM_LoadPixmap(UT_String("icons/leftArrow.png")) : QPixmap();
            const QPixmap right = supported ? RM_RenderResource::RM_LoadPixmap(UT_String("icons/rightArrow.png")) : QPixmap();
            m_startPageDialog = factory.sideWebMessageDialog->create(m_welcomeScreen, kStartPageContext, left, right,
                                                                     supported, parent);
        }
        if (!m_startPageDialog)
            m_startPageDialog = new VZS_StartPageDialog(m_welcomeScreen, parent);
        m_startPageDialog->setWindowTitle(Tr("Welcome").ToQString());
        // The dialog takes the page's size only while the page is not hidden.
        m_welcomeScreen->setVisible(true);
        m_startPageDialog->adjustSize();
    }
    // 6.
    LayoutProjectWizard();
    if (m_welcomeScreen)
        m_welcomeScreen->show();
    if (QWidget* page = StartPage())
        page->show();
    // The field the page chose while it was hidden takes the keys now
    // (nesting and placing the page forgot it).
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    // 7.
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    if (StartupTimingWanted())
        PrintStartupMark("start page done");
}

void MainApplication::OnOpenProjectFile()
{
    SU_Tutorial entry;
    if (m_welcomeScreen && m_welcomeScreen->GetSelectedFile(entry))
        OnOpenProjectFile(entry);
}

bool MainApplication::OnOpenProjectFile(const SU_Tutorial& entry)
{
    if (!entry.isTargetAppFile()) {
        UT_ErrorMessage(Tr("File not compatible."));
        return false;
    }
    m_handedOver = entry.target().ToQString();
    if (m_startupDone) {
        CloseStartPage(true);
        SetWaitCursor(true);
        QTimer::singleShot(0, this, &MainApplication::OnFileOpenRegistered);
    }
    return true;
}

void MainApplication::OnOpenExistingFile()
{
    SU_Tutorial entry;
    if (!m_welcomeScreen || !m_welcomeScreen->GetSelectedFile(entry))
        return;
    if (entry.isTargetURL()) {
        const UT_String target = entry.target();
        ShowURL(target, !target.ToQString().startsWith(QLatin1String("http")));
        return;
    }
    if (!OnOpenProjectFile(entry))
        VZS_ExternFile::OpenExternFile(entry.target());
}

void MainApplication::OnCreateNewProject()
{
    if (!m_welcomeScreen)
        return;
    // The values first: closing the document may take the page with it.
    VZS_NewProjectParams params;
    m_welcomeScreen->GetNewProjectParams(params.name, params.frameRate, params.width, params.height);
    if (!CloseWorkingDoc(false))
        return;
    CloseStartPage(true);
    SetWaitCursor(true);
    auto* document = new VZSDocument(this);
    VZSWorkingDocument::Set(document);
    document->InitDocument();
    if (CAnimationSetObj* project = document->GetAnimationSet()) {
        project->SettingsChanged(params.frameRate, params.width, params.height);
        project->Set_AnimationSet_Name(params.name);
    }
    SetupMainWindowTitle();
    SetWaitCursor(false);
}
