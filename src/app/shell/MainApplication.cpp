#include "app/shell/MainApplication.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "app/startup/SU_ProjectWizardInterface.h"

#include "app/about/SU_AboutDlg.h"
#include "app/preferences/PR_AnimationSettingsUI.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "app/preferences/PR_PreferencesDlg.h"

#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSMacMenuTranslator.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "bitmap/BM_CacheableBitmapBuffer.h"
#include "bitmap/BM_System.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_Shader.h"
#include "core/base/UT_Logging.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "core/geometry/UT_TimeUnits.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/UT_SkinsManager.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/docking/VZS_DockingLayer.h"
#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/skins/UI_StyleSheet.h"
#include "gui/skins/UI_StyleSheetEditor.h"
#include "vector/bitmaps/GR_CacheableCGImageRef.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <chrono>
#include <stdexcept>

namespace {

// A start-up step for whoever turned the category on.
void Print(const char* text)
{
    qCDebug(lcStartup, "%s", text);
}

QPointer<QWidget> g_cachedFocusOwner;

// Sheets are the window-modal dialogs; the latest shown or activated is the
// frontmost.
QList<QPointer<QWidget>> g_sheetOrder;

bool IsSheet(const QWidget* w)
{
    return w && w->isWindow() && qobject_cast<const QDialog*>(w) && w->windowModality() == Qt::WindowModal;
}

QWidget* SheetOwner(const QWidget* sheet)
{
    return sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
}

void BringSheetToFront(QWidget* sheet)
{
    g_sheetOrder.removeIf([sheet](const QPointer<QWidget>& s) { return s.isNull() || s == sheet; });
    g_sheetOrder.prepend(sheet);
}

// Visible sheets, front to back.
QList<QWidget*> VisibleSheets()
{
    QList<QWidget*> sheets;
    for (const QPointer<QWidget>& s : g_sheetOrder)
        if (s && s->isVisible() && IsSheet(s))
            sheets << s;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsSheet(w) && w->isVisible() && !sheets.contains(w))
            sheets << w;
    return sheets;
}

bool ModalOrPopupActive()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

} // namespace

MainApplication::MainApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Command line: only the first argument after the program name, exactly.
    const QStringList args = arguments();
    switch (EditModeOf(args)) {
    case EditMode::Layout:
        m_layoutEditing = true;
        break;
    case EditMode::Style:
        m_styleEditing = true;
        break;
    case EditMode::None:
        break;
    }
    UI_Accelerators::SetInstance(&m_accelerators);

    SetUpLocalisation();

    // A document named on the command line arrives like one the system
    // hands over while the program launches: it is only recorded.
    Print("start processEvents()");
    if (const QString file = HandedOverFileOf(args); !file.isEmpty())
        HandOverDocument(file);
    processEvents();
    Print("done processEvents()");

    // The locale named by the preferred localisation's description.
    UT_LocaleManager::LocaleFileInfo info;
    const UT_String localeFile = RM_CoreResource::RM_GetResourcePath(UT_String("localeInfo.xml"));
    UT_String shortName;
    if (!localeFile.empty() && UT_LocaleManager::LoadLocaleInfo(localeFile, info)) {
        shortName = info.shortName;
        UT_LocaleManager::GetInstance()->SetCurrentLocale(shortName);
    }

    // The program's texts, then the toolkit's: the toolkit searches the one
    // installed last first.
    m_programTranslator = new QTranslator(this);
    const UT_String programFile =
        RM_CoreResource::RM_GetResourcePath(UT_String("consumerTrans_") + shortName + UT_String(".qm"));
    if (!programFile.empty()) {
        QString path = programFile.ToQString();
        path.chop(3);
        (void)m_programTranslator->load(path);
    }
    installTranslator(m_programTranslator);
    m_toolkitTranslator = new QTranslator(this);
    if (!shortName.empty())
        (void)m_toolkitTranslator->load("qt_" + shortName.ToQString(),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    installTranslator(m_toolkitTranslator);
}

void MainApplication::SetUpLocalisation()
{
    // The bundle's localisations are its "<lang>.lproj" folders; the first of
    // the user's languages (QLocale::uiLanguages) among them is the language.
    const QDir resources(RM_CoreResource::RM_GetResourceFolderPath().ToQString());
    for (const std::string& lang : PL_Bundle::PreferredLocalizations()) {
        const QString name = QString::fromStdString(lang);
        if (resources.exists(name + ".lproj")) {
            m_language = UT_String(name);
            break;
        }
    }
    if (!m_language.empty() && m_language != "en" && m_language != "English") {
        m_menuTranslator = new VZSMacMenuTranslator(this);
        installTranslator(m_menuTranslator);
    }
}

MainApplication* MainApplication::Instance()
{
    return qobject_cast<MainApplication*>(QCoreApplication::instance());
}

MainApplication::EditMode MainApplication::EditModeOf(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return EditMode::None;
    if (arguments.at(1) == QLatin1String("layout"))
        return EditMode::Layout;
    if (arguments.at(1) == QLatin1String("style"))
        return EditMode::Style;
    return EditMode::None;
}

QString MainApplication::HandedOverFileOf(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (i == 1 && (a == QLatin1String("layout") || a == QLatin1String("style")))
            continue;
        if (a.startsWith('-') || a.isEmpty())
            continue; // toolkit options left over
        // A path that is not there is handed over too: opening it tells the
        // user so, where skipping it would start as if nothing was asked.
        return QFileInfo(a).absoluteFilePath();
    }
    return QString();
}

const char* MainApplication::StartActionSlot(bool documentHandedOver, int preferredStartup)
{
    if (documentHandedOver)
        return "OnFileOpenRegistered()";
    switch (preferredStartup) {
    case 0:
        return "OnOpenProjectWizard()";
    case 1:
        return "OpenLastDocuement()";
    case 2:
        return "OnFileOpen()";
    case 3:
        return "OnStartingFileNewWizard()";
    case 4:
        return "OnFileNew()";
    default:
        return nullptr;
    }
}

void MainApplication::Trace(const char* step)
{
    m_trace << QString::fromLatin1(step);
    // For the start-up benchmark: each step as it starts, unbuffered.
    if (StartupTimingWanted())
        PrintStartupMark(QByteArray("step ") + step);
}

void MainApplication::PrintStartupMark(const QByteArray& what)
{
    // The steady clock is the system's monotonic one: a launcher compares
    // it with its own launch time.
    const long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    qCInfo(lcStartupTiming, "startup %lld %s", ns, what.constData());
}

bool MainApplication::StartupTimingWanted()
{
    // Asked each time: rules may change while the program runs.
    return lcStartupTiming().isInfoEnabled();
}

void MainApplication::FailMediaCheck(const QString& message)
{
    if (m_splash)
        m_splash->hide();
    UT_MessageBox(UT_MessageHandler::kError, UT_String(), UT_String(message), UT_String(), UT_String(), UT_String());
    throw std::runtime_error("media framework missing");
}

void MainApplication::ManageStartup()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    PR_Preferences* prefs = PR_Preferences::GetInstance();

    // Nothing starts without the resources beside the program.
    const QString resources = QString::fromStdString(PL_Bundle::ResourceFolder());
    if (!QFileInfo(resources).isDir())
        throw std::runtime_error("Resource folder not found: " + resources.toStdString());

    // 1. The splash, shaped by its image's mask.
    Trace("1 splash");
    const QImage splashImage = RM_RenderResource::RM_LoadImage(UT_String("vzs_splash_kelt.png"));
    if (!splashImage.isNull()) {
        const QPixmap pixmap = QPixmap::fromImage(splashImage);
        m_splash = new QSplashScreen(pixmap, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
        if (splashImage.hasAlphaChannel())
            m_splash->setMask(pixmap.mask());
        m_splash->show();
        m_splash->repaint();
    }

    // 2. The preference sets.
    Trace("2 preferences");
    Print("Start ManageStartup");
    prefs->LoadAllPreferences();
    if (factory.guiPreferences && factory.guiPreferences->load)
        factory.guiPreferences->load();
    PR_PrefsRend::GetInstance()->LoadAllPreferences();
    // The skin's own pictures (its icons) stand in for the resources' from
    // the first one loaded.
    RM_RenderResource::RM_SetSkin(prefs->m_skin);
    Print("Loaded preferences");

    // 3, 4. The media framework: there, complete, and the bitmap system up.
    Trace("3 media framework");
    Print("Check for media framework");
    const QString appName = UT_Config<UT_ConfigCore>::GetInstance()->BuildProductNameTextForDisplay().ToQString();
    if (factory.mediaCheck && factory.mediaCheck->initialise && factory.mediaCheck->initialise() != 0) {
        const QString what = factory.mediaCheck->missing ? factory.mediaCheck->missing() : QString();
        FailMediaCheck(tr("The media framework is not installed on this machine (%1). You must install it to run %2.")
                           .arg(what, appName));
    }
    Trace("4 media components");
    const bool complete = !factory.mediaCheck || !factory.mediaCheck->installedCheck ||
                          factory.mediaCheck->installedCheck();
    if (!complete || !BM_System::GetInstance()->Initialize()) {
        QString what = complete ? tr("an image codec") : QString();
        if (!complete && factory.mediaCheck->missing)
            what = factory.mediaCheck->missing();
        FailMediaCheck(tr("%1 cannot run: %2 is missing. Install it and start %1 again.").arg(appName, what));
    }

    // 5. Layout editing.
    Trace("5 layout editing");
    prefs->SetEditLayoutMode(m_layoutEditing);

    // 6. The fonts beside the style sheets.
    Trace("6 fonts");
    {
        QDir fonts(RM_CoreResource::RM_StyleSheetPath().ToQString());
        if (fonts.cdUp() && fonts.cd("Fonts"))
            for (const QString& f : fonts.entryList(QStringList{"*.ttf"}, QDir::Files))
                QFontDatabase::addApplicationFont(fonts.absoluteFilePath(f));
    }

    // 7. Where help texts find their images.
    Trace("7 help path");
    Print("Start Init application");
    const UT_String help = RM_CoreResource::RM_GetResourcePath(UT_String("help/context-sensitive"));
    if (!help.empty()) {
        m_helpSearchPaths << help.ToQString();
        QDir::addSearchPath("help", help.ToQString());
    }

    // 8. The windows.
    Trace("8 windows");
    InitMacApplication();
    Print("Finish init application");

    // 9. The canvas back end.
    Trace("9 canvas back end");
    SetUpCanvasBackEnd(prefs->RendererType());

    // 10. Exposure numbering.
    Trace("10 time units");
    UT_TimeUnits::GetInstance()->SetNumberingSystem(prefs->m_timeMeasurementUnit == UT_TimeUnits::eFeetAndFrames
                                                        ? UT_TimeUnits::eFeetAndFrames
                                                        : UT_TimeUnits::eFrames);

    // 11. Commands and the user's shortcuts; this object sees every event.
    Trace("11 actions");
    Print("Load Actions");
    LoadActions(UT_String("actions.xml"));
    m_accelerators.LoadSettings();
    m_shortcutsLoaded = true;
    installEventFilter(this);

    // 12. The widget kit's builders with the actions they may show.
    Trace("12 widget builders");
    {
        DUV_BuilderFactory::ActionMap actions;
        for (const auto& [id, action] : m_accelerators.GetSimpleActionMap())
            actions.insert(id, action);
        DUV_BuilderFactory::setActions(actions);
        DUV_BuilderFactory::registerBuilders();
    }
    // The menus of the program without a document, and the status bar.
    BuildMenus();

    // 13. From now on a handed-over document opens at once.
    Trace("13 start-up done");
    m_startupDone = true;

    // 14.
    Trace("14 quit connection");
    connect(this, &QCoreApplication::aboutToQuit, this, &MainApplication::OnQuit);
    m_quitConnected = true;

    // 15. The style sheet and its editor.
    Trace("15 style sheet");
    m_styleEditor = new UI_StyleSheetEditor(nullptr);
    Print("Apply style sheet");
    ApplyStyleSheet(prefs->CurrentStyleSheetFile());
    if (m_styleEditing)
        m_styleEditor->Show();

    // 16. The three caches and the user's memory budget.
    Trace("16 caches");
    SetUpCaches(prefs->GetMaximumBitmapMemory());

    // 17.
    Trace("17 refresh timer");
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &MainApplication::RefreshAllEditorsDelayed);

    // 18. The first thing the user sees after the window.
    Trace("18 start action");
    if (const char* slot = StartActionSlot(!m_handedOver.isEmpty(), prefs->PreferredStartup())) {
        m_startAction = QString::fromLatin1(slot);
        QTimer::singleShot(0, this, [this, slot] {
            const QByteArray signature(slot);
            QMetaObject::invokeMethod(this, signature.left(signature.indexOf('(')).constData());
        });
    }

    // 19. The splash closes when the main window shows.
    Trace("19 splash finish");
    // Without waiting for the window system here: that would run the start
    // action before start-up is over.
    if (m_splash && m_mainWindow && m_mainWindow->isVisible())
        m_splash->close();

    // 20.
    Trace("20 web messages");
    if (factory.webMessages && factory.webMessages->init)
        factory.webMessages->init(this, prefs->ShowWebMessage());

    // 21.
    Trace("21 restore state");
    if (m_mainWindow)
        m_mainWindow->RestoreState();
}

void MainApplication::InitMacApplication()
{
    GUT_NullTarget::Init();
    m_mainWindow = CreateMainWindow();
    // No global menu bar: the menu bar is the main window's own.
    m_mainWindow->menuBar();
    GUT_MainWindow::Set(static_cast<QWidget*>(m_mainWindow));
    m_statusBar = m_mainWindow->statusBar();
    SetupMainWindowTitle();
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, SLOT(RefreshTitleChangedState()));
    // A change of the history (an import, a tool's step, a save) refreshes
    // the title's changed mark and the enabled items once the change is over,
    // without waiting for the user's next event to arm a pass.
    UT_UndoRedoManager::SetChangeListener([this] {
        if (m_historyRefreshPending)
            return;
        m_historyRefreshPending = true;
        QTimer::singleShot(0, this, [this] {
            m_historyRefreshPending = false;
            GUT_IdleTimeValidator::GetInstance()->OnValidate();
        });
    });
    m_layoutManager = TUI_CreateWorkspaceManager(m_mainWindow);
    SetupStatusBar();

    if (m_layoutManager)
        connect(m_layoutManager, &TUI_LayoutManagerInterface::windowActivated, this,
                &MainApplication::TopLevelWindowActivated);
    m_statusBar->show();
    m_mainWindow->show();
    // Closing the main window quits through the quit command; the toolkit
    // never quits on its own when a window closes.
    setQuitOnLastWindowClosed(false);
    connect(this, &QGuiApplication::lastWindowClosed, this, &MainApplication::OnLastWindowClosed);
    m_lastClosed = nullptr;
}

MainMainWindow* MainApplication::CreateMainWindow()
{
    return new MainMainWindow;
}

bool MainApplication::SetUpCanvasBackEnd(int rendererType)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    bool made = false;
    if (rendererType == 13 || rendererType == 15) {
        m_useOpenGL = false;
        if (factory.canvasWindows && factory.canvasWindows->setUseOpenGL)
            factory.canvasWindows->setUseOpenGL(false);
        made = rendererType == 13 ? VS_Framework::CreateCoreGraphicsFramework() : VS_Framework::CreateAGGFramework();
    }
    if (!made) {
        VS_Framework::CreateOpenGLFramework();
        m_useOpenGL = true;
        if (factory.canvasWindows && factory.canvasWindows->setUseOpenGL)
            factory.canvasWindows->setUseOpenGL(true);
        if (factory.sharedGLContext && factory.sharedGLContext->create)
            m_sharedContextMade = factory.sharedGLContext->create();
    }
    return m_useOpenGL;
}

void MainApplication::SetUpCaches(long long totalBytes)
{
    UT_SimpleCacheMgr* caches = UT_SimpleCacheMgr::Instance();
    caches->SetMaximumMemoryUsage(BM_CacheableBitmapBuffer::kDefaultCacheType, 1000);
    caches->SetMaximumMemoryUsage(VS_Shader::kDefaultCacheType, 1000);
    caches->SetMaximumMemoryUsage(GR_CacheableCGImageRef::kDefaultCacheType, 1000);
    caches->SetMaximumTotalMemoryUsage(static_cast<long>(totalBytes));
}

const UI_StyleSheet* MainApplication::ChooseStyleSheet(const std::list<UI_StyleSheet>& sheets, const UT_String& path)
{
    const UI_StyleSheet* chosen = nullptr;
    const UI_StyleSheet* fallback = nullptr;
    // The preferences build the path from the styles folder (which ends
    // with "/") and a "/": compared as clean paths.
    const QString wanted = QDir::cleanPath(path.ToQString());
    for (const UI_StyleSheet& s : sheets) {
        if (QDir::cleanPath(s.path(true).ToQString()) == wanted) {
            chosen = &s;
            break;
        }
        if (s.name() == "Default_mac")
            fallback = &s;
    }
    if (chosen && chosen->IsValid())
        return chosen;
    if (fallback && fallback->IsValid())
        return fallback;
    if (!sheets.empty())
        return &sheets.front();
    return nullptr;
}

void MainApplication::ApplyStyleSheet(const UT_String& path)
{
    if (path.empty())
        return;
    std::list<UI_StyleSheet> sheets;
    UI_StyleSheetEditor::GetStyleSheetList(sheets);
    if (const UI_StyleSheet* sheet = ChooseStyleSheet(sheets, path))
        sheet->applyOn(this);
    else
        setStyleSheet(QString());
}

void MainApplication::GetStyleList(std::list<UT_String>& names)
{
    std::list<UI_StyleSheet> sheets;
    UI_StyleSheetEditor::GetStyleSheetList(sheets);
    for (const UI_StyleSheet& s : sheets)
        names.push_back(s.name());
}

// ---------------------------------------------------------------- events

void MainApplication::SetCachedFocusOwner(QWidget* widget)
{
    g_cachedFocusOwner = widget;
}

bool MainApplication::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    // 1. What's This ended: the focus goes back where it was.
    if (type == QEvent::Hide && object->inherits("QWhatsThat")) {
        if (QWidget* owner = g_cachedFocusOwner) {
            owner->clearFocus();
            owner->setFocus();
            g_cachedFocusOwner = nullptr;
        }
        return true;
    }
    // 2. The system's quit request goes through the quit command.
    if (type == QEvent::Close && object == this) {
        if (m_mainWindow) {
            static_cast<QWidget*>(m_mainWindow)->show();
            static_cast<QWidget*>(m_mainWindow)->raise();
        }
        QTimer::singleShot(1, this, &MainApplication::OnQuit);
        event->ignore();
        return true;
    }
    auto* widget = object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
    // 2b. The last menu closed. A focus-in that arrived while it was open (the
    // window manager handing the focus back after a dialog, late on a busy
    // machine) gave the toolkit its focus window but no active window, and
    // nothing would mend that until the focus moved again: shortcuts and the
    // window's active look stay off. Once the menu has gone, the window that
    // has the focus is made active.
    if (type == QEvent::Hide && widget && widget->windowType() == Qt::Popup)
        QTimer::singleShot(0, this, [this] {
            if (activePopupWidget() || activeWindow())
                return;
            if (QWindow* focused = focusWindow())
                if (QWidget* owner = QWidget::find(focused->winId()); owner && owner->isVisible())
                    setActiveWindow(owner->window());
        });
    // 3. The last closed window.
    if (type == QEvent::Close && widget && widget->isWindow())
        m_lastClosed = widget;
    // 4. A window going away takes its sheets with it.
    if ((type == QEvent::Hide || type == QEvent::Close) && widget)
        HideWidgetSheets(widget);
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && IsSheet(widget))
        BringSheetToFront(widget);
    // 5. Floating tools go into modal mode while the main window is blocked.
    if (widget && widget == static_cast<QWidget*>(m_mainWindow)) {
        if (type == QEvent::Paint && StartupTimingWanted() && !m_painted) {
            m_painted = true;
            PrintStartupMark("first paint");
        }
        if (type == QEvent::Show && m_splash && m_splash->isVisible())
            m_splash->close();
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        const bool layout = factory.layoutManager && factory.layoutManager->enterModalMode;
        if (type == QEvent::WindowBlocked && ShouldHideFloatingWindow() && layout)
            factory.layoutManager->enterModalMode(true);
        else if (type == QEvent::WindowUnblocked && layout)
            factory.layoutManager->enterModalMode(false);
    }
    return false;
}

bool MainApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        HandOverDocument(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

bool MainApplication::GetPreventShortcuts() const
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.toolManagers && factory.toolManagers->drawingToolGrabsKeyboard &&
        factory.toolManagers->drawingToolGrabsKeyboard())
        return true;
    if (QWidget* focus = focusWidget())
        if (focus->inherits("QLineEdit") || focus->inherits("QSpinBox") || focus->inherits("QTextEdit"))
            return true;
    if (m_mainWindow)
        if (VZS_DockingLayer* layer = VZS_DockingLayer::Find(static_cast<QWidget*>(m_mainWindow));
            layer && layer->IsDragging())
            return true;
    if (activeModalWidget())
        return true;
    if (GUT_FileDialog::g_inFileDialog)
        return true;
    return activePopupWidget() != nullptr;
}

void MainApplication::HandOverDocument(const QString& path)
{
    if (ModalOrPopupActive() || path.isEmpty())
        return;
    InitFor(path);
    m_handedOver = path;
    if (m_startupDone)
        QTimer::singleShot(0, this, &MainApplication::OnFileOpenRegistered);
}

void MainApplication::InitFor(const QString&) {}

bool MainApplication::CloseWorkingDoc(bool quitting)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.workingDocument || !factory.workingDocument->isOpen || !factory.workingDocument->isOpen())
        return true;
    // Libraries saved with the project whenever it closes, where the product
    // wants that.
    if (UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool27_SaveLibrariesOnClose))
        if (TB_TemplateMgr* templates = TB_TemplateMgr::GetInstance()) {
            templates->SaveTemplates(false, false);
            templates->SaveTemplates(false, false);
            templates->SaveWasSuccessfull(true);
        }
    if (factory.workingDocument->canClose && !factory.workingDocument->canClose(quitting))
        return false;
    if (factory.workingDocument->destroy)
        factory.workingDocument->destroy();
    if (m_mainWindow)
        m_mainWindow->SetupTitle();
    return true;
}

void MainApplication::OnPreferencesChanged(const QString& previousGlobalTemplateFolder)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    const QString current = PR_Preferences::GetInstance()->m_globalTemplatePath.GetFilePath().ToQString();
    if (QDir::cleanPath(previousGlobalTemplateFolder) != QDir::cleanPath(current) && factory.templateLibrary &&
        factory.templateLibrary->keepOutOfStoredLocations)
        factory.templateLibrary->keepOutOfStoredLocations(previousGlobalTemplateFolder);
    UpdateOnionSkinSettings();
}

void MainApplication::OnQuit()
{
    if (ModalOrPopupActive())
        return;
    if (!CloseWorkingDoc(true))
        return;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.layoutManager && factory.layoutManager->setFullScreen)
        factory.layoutManager->setFullScreen(false);
    if (m_quitConnected) {
        disconnect(this, &QCoreApplication::aboutToQuit, this, &MainApplication::OnQuit);
        m_quitConnected = false;
    }
    if (factory.webMessages) {
        if (factory.webMessages->isSupportedContext && factory.webMessages->isSupportedContext(2) &&
            factory.webMessages->runDialog)
            factory.webMessages->runDialog(2, static_cast<QWidget*>(m_mainWindow));
        if (factory.webMessages->close)
            factory.webMessages->close();
    }
    quit();
}

void MainApplication::OnLastWindowClosed()
{
    QWidget* startPage = StartPage();
    QWidget* last = m_lastClosed;
    const bool lastIsStartPage = last != nullptr && last == startPage;
    if (CloseWorkingDoc(false)) {
        if (lastIsStartPage)
            QTimer::singleShot(0, this, &MainApplication::OnQuit);
        else
            QTimer::singleShot(0, this, &MainApplication::OnOpenProjectWizard);
    } else if (last && !lastIsStartPage) {
        last->show();
    }
}

// ---------------------------------------------------------------- windows

void MainApplication::ShowHide(QWidget* window)
{
    if (!window)
        return;
    if (!window->isVisible()) {
        window->show();
        window->raise();
    } else if (window->isMinimized()) {
        window->showNormal();
        window->raise();
    } else {
        window->hide();
    }
}

void MainApplication::CloseActiveWindow()
{
    if (QWidget* focus = focusWidget())
        focus->window()->close();
}

void MainApplication::OnMinimizeWindow()
{
    if (QWidget* active = activeWindow(); active && !activePopupWidget())
        active->showMinimized();
}

void MainApplication::OnUpdateMinimizeWindow(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(activeWindow() != nullptr && activePopupWidget() == nullptr);
}

void MainApplication::OnBringAllToFront()
{
    // Every visible top-level window comes forward; the main window last but
    // one so the active window stays on top.
    QWidget* active = activeWindow();
    for (QWidget* w : topLevelWidgets())
        if (w->isVisible() && w != active && !w->isMinimized())
            w->raise();
    if (active) {
        active->raise();
        active->activateWindow();
    }
}

void MainApplication::OnUpdateBringAllToFront(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // Only another window of ours can come forward: with the main window
    // alone (every panel docked) the command has nothing to do.
    QWidget* active = activeWindow();
    bool others = false;
    for (QWidget* w : topLevelWidgets()) {
        if (w == active || !w->isVisible() || w->isMinimized() || qobject_cast<QMenu*>(w))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) {
            others = true;
            break;
        }
    }
    cmd->SetEnabled(others);
}

void MainApplication::HideWidgetSheets(QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return;
    for (QWidget* sheet : VisibleSheets())
        if (SheetOwner(sheet) == widget)
            sheet->hide();
}

bool MainApplication::DoesWidgetHaveSheets(const QWidget* widget) const
{
    if (!widget || !widget->isWindow())
        return false;
    const QList<QWidget*> sheets = VisibleSheets();
    return !sheets.isEmpty() && SheetOwner(sheets.front()) == widget;
}

bool MainApplication::ShouldHideFloatingWindow() const
{
    QWidget* modal = activeModalWidget();
    return modal != nullptr && modal->objectName() != QLatin1String("CUI_OffsetTintDlg");
}

bool MainApplication::DoScrollDrawViewHaveToolBar() const
{
    if (UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool28_CanvasWindowToolBar))
        return false;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    return factory.layoutManager && factory.layoutManager->isDockingMode && !factory.layoutManager->isDockingMode();
}

// ---------------------------------------------------------------- commands

bool MainApplication::RunDocumentCommand(const char* slot)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.documentCommands || !factory.documentCommands->run)
        return false;
    factory.documentCommands->run(QString::fromLatin1(slot), m_handedOver);
    return true;
}

// ---------------------------------------------------------------- shutdown

MainApplication::~MainApplication()
{
    UT_UndoRedoManager::SetChangeListener({});
    delete m_uploadClient; // the last full export's upload client
    delete m_startPageDialog;
    delete m_welcomeScreen;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // 1. The help search path.
    for (const QString& p : m_helpSearchPaths) {
        QStringList paths = QDir::searchPaths("help");
        paths.removeAll(p);
        QDir::setSearchPaths("help", paths);
    }
    // 2. The preference sets; each stores only what it loaded, so a start-up
    // that failed early leaves the stored values as they were.
    PR_Preferences::GetInstance()->StoreAllPreferences();
    if (factory.guiPreferences && factory.guiPreferences->store)
        factory.guiPreferences->store();
    PR_PrefsRend::GetInstance()->StoreAllPreferences();
    // 3. Shortcuts, only when the stored ones were read (else the defaults
    // would replace them).
    if (m_shortcutsLoaded)
        m_accelerators.SaveSettings();
    // 4. Recent files.
    if (factory.recentFiles && factory.recentFiles->writeList)
        factory.recentFiles->writeList();
    // 5. The colour picker.
    if (factory.colourPicker && factory.colourPicker->destroy)
        factory.colourPicker->destroy();
    // 6 to 9. Panels, canvas windows, editor environments, the start page.
    if (factory.panels && factory.panels->destroyAll)
        factory.panels->destroyAll();
    // 10. The workspace manager.
    if (factory.layoutManager && factory.layoutManager->saveMainWindowState)
        factory.layoutManager->saveMainWindowState();
    TUI_DestroyWorkspaceManager(m_layoutManager);
    m_layoutManager = nullptr;
    // 11.
    if (m_mainWindow)
        m_mainWindow->SaveState();
    // 12.
    delete m_splash;
    m_splash = nullptr;
    // 13.
    if (m_sharedContextMade && factory.sharedGLContext && factory.sharedGLContext->destroy)
        factory.sharedGLContext->destroy();
    // 14.
    GUT_MainWindow::Set(nullptr);
    delete static_cast<QWidget*>(m_mainWindow);
    m_mainWindow = nullptr;
    // 15. The remaining members.
    delete m_styleEditor;
    m_styleEditor = nullptr;
    if (UI_Accelerators::GetInstance() == &m_accelerators)
        UI_Accelerators::SetInstance(nullptr);
}
