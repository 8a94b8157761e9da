// The application's side of the working document: setting up everything
// that depends on it once it is new or open, and tearing that down, in
// reverse, while the project still exists.
#include "app/shell/MainApplication.h"

#include "app/commands/VZS_FileOpen.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/base/UT_Logging.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/kit/DUV_StyleFactory.h"
#include "gui/toolbars/UI_DropDownMenu.h"
#include "vector/graphics/CPenStyle.h"


#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A set-up step, in start-up's category.
void Print(const char* text)
{
    // The text goes in as an argument of "%s", so a percent sign inside a step's text is printed
    // as it stands and not read as a conversion.
    qCDebug(lcStartup, "%s", text);
}

// Null when no document steps were registered. The pointer refers to the factory's own object, so
// callers must not delete it, and they still have to test the single function they want.
VZS_ComponentFactory::DocumentSteps* Steps()
{
    auto& steps = VZS_ComponentFactory::Instance().documentSteps;
    return steps ? &*steps : nullptr;
}

} // namespace

// Keeps each step's label in m_documentTrace in the order the steps ran, whether or not timing is
// wanted. With timing, a mark is printed as well: "new 1 recent list" becomes "document new 1
// recent list".
void MainApplication::DocumentStep(const char* step)
{
    m_documentTrace << QString::fromLatin1(step);
    if (StartupTimingWanted())
        PrintStartupMark(QByteArray("document ") + step);
}

// Asked afresh on each call and not cached here, so callers see a change of document at once. They
// must expect null.
VZSDocument* MainApplication::GetWorkingDoc() const
{
    return VZSWorkingDocument::Get();
}

VZS_RecentFileList* MainApplication::GetRecentFileList() const
{
    return VZS_RecentFileList::Application();
}

// A registered startPage function decides alone: if it returns null, there is no page, and
// m_startPageDialog is not tried in its place.
QWidget* MainApplication::StartPage() const
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.documentCommands && factory.documentCommands->startPage)
        return factory.documentCommands->startPage();
    return m_startPageDialog.data();
}

// Hides the page without deleting it, so it can be shown again. With detach it also loses its
// parent, and is then no longer destroyed along with the widget that held it.
void MainApplication::CloseStartPage(bool detach)
{
    QWidget* page = StartPage();
    if (!page)
        return;
    // The page's choice about web messages is stored before the page is hidden. The second source
    // applies just to the application's own dialog, since its function is handed m_startPageDialog
    // and could say nothing about a page supplied by the factory.
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.documentCommands && factory.documentCommands->startPageShowsWebMessages)
        PR_Preferences::GetInstance()->SetShowWebMessage(factory.documentCommands->startPageShowsWebMessages());
    else if (page == m_startPageDialog && factory.sideWebMessageDialog && factory.sideWebMessageDialog->showsWebMessages)
        PR_Preferences::GetInstance()->SetShowWebMessage(factory.sideWebMessageDialog->showsWebMessages(m_startPageDialog));
    page->hide();
    if (detach)
        page->setParent(nullptr);
}

// ---------------------------------------------------------------- the steps later parts fill

void MainApplication::CreateCommonCtrl(VZS_ToolManagerPtr& drawingTools, VZS_ToolManagerPtr& sceneTools)
{
    // Two tests are needed: the whole set of steps may be absent, or this one function in it may
    // be empty. Either way the step does nothing and set-up goes on. The other five wrappers below
    // follow the same pattern.
    if (auto* steps = Steps(); steps && steps->createCommonCtrl)
        steps->createCommonCtrl(drawingTools, sceneTools);
}

void MainApplication::CreateApplicationCrtl(VZS_ToolManagerPtr& drawingTools, VZS_ToolManagerPtr& sceneTools)
{
    if (auto* steps = Steps(); steps && steps->createApplicationCrtl)
        steps->createApplicationCrtl(drawingTools, sceneTools);
}

void MainApplication::CreateWindows()
{
    if (auto* steps = Steps(); steps && steps->createWindows)
        steps->createWindows();
}

void MainApplication::ClearWindows()
{
    if (auto* steps = Steps(); steps && steps->clearWindows)
        steps->clearWindows();
}

void MainApplication::DeleteEditorsView(VZS_EditorEnvironment* environment)
{
    if (auto* steps = Steps(); steps && steps->deleteEditorsView)
        steps->deleteEditorsView(environment);
}

void MainApplication::DeleteApplicationCrtl()
{
    if (auto* steps = Steps(); steps && steps->deleteApplicationCrtl)
        steps->deleteApplicationCrtl();
}

// ---------------------------------------------------------------- set-up

void MainApplication::OnNewDocument()
{
    // The document must already be the working one and own a project. Otherwise this returns
    // before the first step, leaving no trace entry and changing nothing.
    VZSDocument* document = GetWorkingDoc();
    CAnimationSetObj* project = document ? document->GetAnimationSet() : nullptr;
    if (!project)
        return;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();

    // 1. The list names the document now, whatever happens next.
    DocumentStep("new 1 recent list");
    if (factory.recentFiles && factory.recentFiles->writeList)
        factory.recentFiles->writeList();
    // 2.
    DocumentStep("new 2 style cache");
    DUV_StyleFactory::Reset();
    // 3.
    DocumentStep("new 3 active document");
    Print("Set Active doc");
    GUT_NullTarget::SetActiveDocument(document);
    SetupMainWindowTitle();
    // 4.
    DocumentStep("new 4 hide start page");
    Print("Hide Wizard");
    CloseStartPage(true);
    // 5.
    DocumentStep("new 5 pen styles");
    GR_GlobalPenStyleManager().InitPenStyles();
    GiveDrawingColourIfNone();
    // 6, 7. The twin tool managers; the handles here are released at the end,
    // the environments keep the managers alive.
    DocumentStep("new 6 drawing tool manager");
    Print("Create and init drawing tools");
    Print("new DT_DrawingToolManager");
    // Stays empty when no maker is registered. The two managers are independent, so one may exist
    // without the other, and the later steps test each on its own.
    VZS_ToolManagerPtr drawingTools;
    if (factory.twinToolManagers && factory.twinToolManagers->newDrawing)
        drawingTools = VZS_ToolManagerPtr(factory.twinToolManagers->newDrawing(project));
    DocumentStep("new 7 scene-planning tool manager");
    Print("new SP_ScenePlanningToolManager");
    VZS_ToolManagerPtr sceneTools;
    if (factory.twinToolManagers && factory.twinToolManagers->newScenePlanning)
        sceneTools = VZS_ToolManagerPtr(factory.twinToolManagers->newScenePlanning(project, document->GetSPOSettingMgr()));
    // 8. Twins, the drawing one current.
    DocumentStep("new 8 twins");
    Print("drawingToolManager->SetTwinToolManager");
    // Twins refer to each other, so both must have been made before either is linked. With no
    // scene manager, get() passes null and the drawing manager is told it has no twin.
    if (drawingTools)
        drawingTools->SetTwinToolManager(sceneTools.get());
    Print("spToolManager->SetTwinToolManager");
    if (sceneTools)
        sceneTools->SetTwinToolManager(drawingTools.get());
    Print("drawingToolManager->SetCurrentToolManager");
    if (drawingTools)
        drawingTools->SetCurrentToolManager(true);
    // 9.
    DocumentStep("new 9 CreateCommonCtrl");
    Print("CreateCommonCtrl");
    // The common controls come before the application's, and both before the windows. Both calls
    // receive the same two handles by reference, either of which may be empty.
    CreateCommonCtrl(drawingTools, sceneTools);
    // 10.
    DocumentStep("new 10 CreateApplicationCrtl");
    Print("CreateApplicationCrtl");
    CreateApplicationCrtl(drawingTools, sceneTools);
    // 11.
    DocumentStep("new 11 CreateWindows");
    Print("Create Windows");
    CreateWindows();
    // Tool bars are loaded after the windows step has run; the matching DeleteToolBars is in step
    // 6 of OnCloseDocument.
    if (m_layoutManager)
        m_layoutManager->LoadToolBars();
    // 12. Every observer starts from a valid cursor: content replaced, then
    // selection changed.
    DocumentStep("new 12 observers");
    Print("Setup observers");
    project->ValidateIterator(AS_GlobalCellIteratorObservable, false);
    {
        AS_CellIteratorObserverData replaced(AS_CellIteratorObserverData::SceneReset);
        replaced.m_value = -1;
        AS_GlobalCellIteratorObservable.UpdateAllObserver(this, replaced);
        AS_CellIteratorObserverData selection(AS_CellIteratorObserverData::SelectionChanged);
        selection.m_value = -1;
        AS_GlobalCellIteratorObservable.UpdateAllObserver(this, selection);
    }
    // 13. The drop-down menus of the document.
    DocumentStep("new 13 drop-down menus");
    {
        // Each menu is made and recorded in m_dropDownMenus even if no handler can be supplied for
        // it. That list is what OnCloseDocument uses to delete them, so a menu left out of it
        // would be missed there.
        QWidget* parent = static_cast<QWidget*>(m_mainWindow);
        auto* camera = new UI_DropDownMenu(parent, QStringLiteral("cameraDropDown"));
        if (factory.dropDownHandlers && factory.dropDownHandlers->newCamera)
            camera->SetHandler(GUT_DropDownButtonHandler::CameraDropDown,
                               factory.dropDownHandlers->newCamera(camera, project));
        m_dropDownMenus.push_back(camera);
        auto* scene = new UI_DropDownMenu(parent, QStringLiteral("sceneDropDown"));
        if (factory.dropDownHandlers && factory.dropDownHandlers->newScene)
            scene->SetHandler(GUT_DropDownButtonHandler::SceneDropDown,
                              factory.dropDownHandlers->newScene(scene, project));
        m_dropDownMenus.push_back(scene);
        auto* workspace = new UI_DropDownMenu(parent, QStringLiteral("workspaceDropDown"));
        // The layout manager itself serves as the handler here, whereas the camera and scene menus
        // get new handlers bound to this project.
        workspace->SetHandler(GUT_DropDownButtonHandler::WorkspaceDropDown, m_layoutManager);
        m_dropDownMenus.push_back(workspace);
    }
    // 14.
    DocumentStep("new 14 onion skin");
    UpdateOnionSkinSettings();
    // 15.
    DocumentStep("new 15 UpdateLayout");
    Print("Update Layout");
    // The layout is updated once the windows, tool bars and drop-down menus of the earlier steps
    // are there to be arranged.
    if (m_layoutManager)
        m_layoutManager->UpdateLayout();
    // 16.
    DocumentStep("new 16 style sheet");
    ApplyStyleSheet(PR_Preferences::GetInstance()->CurrentStyleSheetFile());
    // 17.
    DocumentStep("new 17 BuildMenus");
    Print("Build Menus");
    BuildMenus();
    Print("Done new document");
    if (StartupTimingWanted())
        PrintStartupMark("document done");
}

// ---------------------------------------------------------------- tear-down

void MainApplication::OnCloseDocument()
{
    // Without a working document there is nothing to tear down. The pointer is kept in a local
    // because step 8 still needs the project behind it.
    VZSDocument* document = GetWorkingDoc();
    if (!document)
        return;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();

    // 1.
    DocumentStep("close 1 colour picker");
    if (factory.colourPicker && factory.colourPicker->hide)
        factory.colourPicker->hide();
    // 2.
    DocumentStep("close 2 ClosingApplication");
    if (m_layoutManager)
        m_layoutManager->ClosingApplication();
    // 3. The workspace windows let go of the views before these go.
    DocumentStep("close 3 ClearWindows");
    ClearWindows();
    // 4.
    DocumentStep("close 4 exposure sheet");
    // Deleting null does nothing, so a view that was not created needs no test. Clearing the
    // member keeps later code from following a dangling pointer.
    delete m_parts.dopeSheetView;
    m_parts.dopeSheetView = nullptr;
    // 5. The canvas windows of the four environments.
    DocumentStep("close 5 DeleteEditorsView");
    // This list holds copies of the pointers, which is enough here: the environments stay alive
    // and are passed on, null ones included. They are deleted in step 7, after the views and
    // controls that belong to them.
    for (VZS_EditorEnvironment* environment : {m_parts.drawingEnvironment, m_parts.cameraEnvironment,
                                                m_parts.topEnvironment, m_parts.sideEnvironment})
        DeleteEditorsView(environment);
    m_parts.canvasWindows.clear();
    // 6.
    DocumentStep("close 6 DeleteApplicationCrtl");
    DeleteApplicationCrtl();
    ClearStatusBar();
    if (m_layoutManager)
        m_layoutManager->DeleteToolBars();
    // 7. The environments release the tool managers with them.
    DocumentStep("close 7 environments");
    // The list holds the addresses of the members, so the assignment in the loop clears the
    // members themselves. With copies, as in step 5, just the copy would become null and m_parts
    // would keep pointers to deleted environments.
    for (VZS_EditorEnvironment** environment : {&m_parts.drawingEnvironment, &m_parts.cameraEnvironment,
                                                 &m_parts.topEnvironment, &m_parts.sideEnvironment}) {
        delete *environment;
        *environment = nullptr;
    }
    // 8. Nothing reaches the application about this project any more.
    DocumentStep("close 8 observers");
    // Two registrations are undone: one with the global cell iterator observable, one with the
    // project's own channel. The second is reached through the project, so this must come while
    // the document still has it.
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
    if (CAnimationSetObj* project = document->GetAnimationSet())
        if (AS_DopeSheetObservable* channel = project->GetDopeSheetNotifProxy())
            channel->RemoveObserver(this);
    // 9. The document is on its way out (its destructor runs this).
    DocumentStep("close 9 working document");
    // From here on the local document pointer is not used again. Clearing the active document
    // undoes step 3 of OnNewDocument, so that GUT_NullTarget does not keep a document that is
    // going away.
    VZSWorkingDocument::Release();
    GUT_NullTarget::SetActiveDocument(nullptr);
    // 10.
    DocumentStep("close 10 playback control");
    delete m_parts.playbackControl;
    m_parts.playbackControl = nullptr;
    // 11.
    DocumentStep("close 11 drop-down menus");
    // The pointers are moved to a local list first. While the menus are being destroyed,
    // m_dropDownMenus is already empty, so code that runs from a destructor cannot find a
    // half-deleted menu in it.
    const std::vector<UI_DropDownMenu*> menus = std::move(m_dropDownMenus);
    m_dropDownMenus.clear();
    for (UI_DropDownMenu* menu : menus)
        delete menu;
}

// ---------------------------------------------------------------- opening

void MainApplication::fileOpen(const PL_FileSpec& file)
{
    // Closing the current document is handed over as a function, whose result tells whether it did
    // close. Its place in the opening sequence is thus left to VZS_FileOpen.
    VZS_FileOpen(file, [this] { return CloseWorkingDoc(false); }, GetRecentFileList());
    // The arrow comes back however the opening went; this undoes the wait cursor set before the
    // file was handed over.
    if (m_mainWindow)
        static_cast<QWidget*>(m_mainWindow)->setCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- document commands

void MainApplication::SetWaitCursor(bool wait)
{
    // The cursor is set on the main window and calls are not counted: after several calls with
    // true, a single false brings the arrow back.
    if (m_mainWindow)
        static_cast<QWidget*>(m_mainWindow)->setCursor(wait ? Qt::WaitCursor : Qt::ArrowCursor);
}

// False means cancelled, but also that no dialog is registered; callers treat both alike. The
// parameters are to be used just after a true result.
bool MainApplication::AskNewProjectParams(QWidget* parent, bool show, VZS_NewProjectParams& params)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    return factory.newProjectDialog && factory.newProjectDialog->run &&
           factory.newProjectDialog->run(parent, show, params);
}

void MainApplication::OnFileNew()
{
    // True means the command was dealt with elsewhere, and the built-in handling is skipped. The
    // other commands that call RunDocumentCommand follow the same rule.
    if (RunDocumentCommand("OnFileNew()"))
        return;
    // A zero timer runs the work from the event loop, after the menu or button handler that sent
    // the command has returned. Closing a document destroys menus and windows, which must not
    // happen beneath their own handler.
    QTimer::singleShot(0, this, &MainApplication::OnFileNewIndirect);
}

void MainApplication::OnFileNewIndirect()
{
    // Closing can be refused. Nothing has been changed by then, so the old document and the start
    // page stay as they are.
    if (!CloseWorkingDoc(false))
        return;
    // The new project shows in place of the start page, as from its Create.
    CloseStartPage(true);
    auto* document = new VZSDocument(this);
    // The document becomes the working one before it is initialised, because OnNewDocument finds
    // it through GetWorkingDoc and would return without setting anything up if there were none.
    VZSWorkingDocument::Set(document);
    document->InitDocument();
}

void MainApplication::OnFileNewWizard()
{
    QTimer::singleShot(0, this, &MainApplication::OnFileNewWizardIndirect);
}

// Unlike OnFileNewWizard, this first offers the command to RunDocumentCommand and then builds the
// menus. Step 17 of OnNewDocument builds them too, but a cancelled dialog does not get that far.
void MainApplication::OnStartingFileNewWizard()
{
    if (RunDocumentCommand("OnStartingFileNewWizard()"))
        return;
    BuildMenus();
    QTimer::singleShot(0, this, &MainApplication::OnFileNewWizardIndirect);
}

void MainApplication::OnFileNewWizardIndirect()
{
    // With a modal window or popup already showing, the request is dropped, not postponed, so a
    // second dialog cannot open on top of the first.
    if (activeModalWidget() || activePopupWidget())
        return;
    // Cancelled (or no dialog): the open document stays as it is.
    VZS_NewProjectParams params;
    // The setting is passed on to the dialog's function and does not skip the call: params are
    // filled in there either way, and a false result still ends the command.
    const bool show = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::NewProjectDialog);
    if (!AskNewProjectParams(static_cast<QWidget*>(m_mainWindow), show, params))
        return;
    if (!CloseWorkingDoc(false))
        return;
    CloseStartPage(true);
    // The returns all lie above this line, so once the wait cursor is on, the function runs
    // through to the call that takes it off.
    SetWaitCursor(true);
    auto* document = new VZSDocument(this);
    VZSWorkingDocument::Set(document);
    document->InitDocument();
    // The chosen values can be applied only now, since the project comes with the initialised
    // document. The title is then set again because step 3 of set-up ran before the name was
    // known.
    if (CAnimationSetObj* project = document->GetAnimationSet()) {
        project->SettingsChanged(params.frameRate, params.width, params.height);
        project->Set_AnimationSet_Name(params.name);
    }
    SetupMainWindowTitle();
    SetWaitCursor(false);
}

void MainApplication::OnFileOpen()
{
    if (RunDocumentCommand("OnFileOpen()"))
        return;
    QTimer::singleShot(0, this, &MainApplication::OnFileOpenIndirect);
}

void MainApplication::OnFileOpenIndirect()
{
    // The filter text is taken translated when a configuration instance exists, and otherwise read
    // directly. The product name is then inserted into it, so the text must be a format with a
    // place for that name.
    const UT_String format = UT_Config<UT_ConfigStrings>::GetInstance()
                                 ? UT_Config<UT_ConfigStrings>::GetInstance()->GetTranslatedConfigString(
                                       UT_ConfigStrings::kOpenDocumentFilter)
                                 : UT_Config<UT_ConfigStrings>::GetConfig(UT_ConfigStrings::kOpenDocumentFilter);
    const UT_String product = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString10_ProductName);
    const UT_String filter = UT_FormatMessage(format.c_str(), product.c_str());
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const std::vector<PL_FileSpec> chosen = GUT_FileDialog::GetOpenFileName(
        false, documents, filter, static_cast<QWidget*>(m_mainWindow), "OpenSaveDoc", UT_String());
    // An empty list means the dialog was cancelled. Nothing has been touched yet, so the open
    // document remains.
    if (chosen.empty() || !chosen.front().IsValid())
        return;
    const QString path = chosen.front().GetFilePath().ToQString();
    InitFor(path);
    // The timer's slot takes no argument, so the path travels in this member. The current document
    // is not closed here; fileOpen passes on the function that does it.
    m_handedOver = path;
    CloseStartPage(true);
    SetWaitCursor(true);
    QTimer::singleShot(0, this, &MainApplication::OnFileOpenRegistered);
}

void MainApplication::OnFileOpenRegistered()
{
    if (RunDocumentCommand("OnFileOpenRegistered()")) {
        // The command took the file: no later command may be handed it again.
        m_handedOver.clear();
        return;
    }
    CloseStartPage(false);
    // The path is copied and the member cleared before opening starts. Each path is therefore used
    // once, even if opening lets further events run.
    const QString handed = m_handedOver;
    m_handedOver.clear();
    if (!handed.isEmpty())
        fileOpen(PL_FileSpec(UT_String(handed)));
    SetWaitCursor(false);
}

void MainApplication::OpenRecent(int position)
{
    VZS_RecentFileList* list = GetRecentFileList();
    // Positions count from 0, the entry OpenLastDocuement asks for. A negative one must be stopped
    // before the cast to unsigned, where -1 would turn into the largest unsigned long.
    if (!list || position < 0)
        return;
    const PL_FileSpec file = list->GetFileSpec(static_cast<unsigned long>(position));
    // A file gone since the list was shown: nothing (the menu drops it).
    if (!file.IsValid() || file.TestAccess(false) != 0)
        return;
    // The document is closed after the file has been found accessible, so picking an entry whose
    // file is gone does not cost the user the open project.
    if (!CloseWorkingDoc(false))
        return;
    m_handedOver = file.GetFilePath().ToQString();
    CloseStartPage(true);
    SetWaitCursor(true);
    QTimer::singleShot(0, this, &MainApplication::OnFileOpenRegistered);
}

void MainApplication::OpenLastDocuement()
{
    if (RunDocumentCommand("OpenLastDocuement()"))
        return;
    OpenRecent(0);
}

void MainApplication::OnFileClose()
{
    // The start page follows only if there was a document and it really closed. It is put off to
    // the event loop, like the other commands, so that this handler can return first.
    if (GetWorkingDoc() && CloseWorkingDoc(false))
        QTimer::singleShot(0, this, &MainApplication::OnOpenProjectWizard);
}

void MainApplication::OnUpdateFileClose(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr);
}

// Places the start page in one of three ways: over the main window when a project holds the
// centre, inside a holder widget when docking with a free centre, or in the middle of the screen
// when floating. It does not show the page, which matters because Qt's setParent hides a widget.
void MainApplication::LayoutProjectWizard()
{
    QWidget* page = StartPage();
    if (!page)
        return;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The registered function has the first word, then the layout manager. With neither, the
    // answer is false and the page is placed as a floating one.
    const bool docking = factory.layoutManager && factory.layoutManager->isDockingMode
                             ? factory.layoutManager->isDockingMode()
                             : m_layoutManager && m_layoutManager->IsDockingMode();
    if (docking && m_mainWindow) {
        // Between two stretches, in the middle of the central area, while
        // the centre is empty or the page's own holder.
        QWidget* central = m_mainWindow->centralWidget();
        // A property that was not set reads as false, so a central widget without the marker
        // counts as belonging to a project and is left alone.
        if (central && !central->property(TUI_LayoutManagerInterface::kStartPageHolder).toBool()) {
            // A project's drawing view holds the centre (its own layout must
            // stay): the page comes over the main window as a window of its
            // own, in the middle of it.
            page->setParent(m_mainWindow, Qt::Dialog);
            // The size is settled first because the centring below depends on it. For a frame at x
            // 100 that is 1200 wide and a page 600 wide, the page lands at 100 + 600 / 2 = 400.
            page->adjustSize();
            const QRect frame = m_mainWindow->geometry();
            page->move(frame.x() + (frame.width() - page->width()) / 2,
                       frame.y() + (frame.height() - page->height()) / 2);
            return;
        }
        if (!central) {
            central = new QWidget;
            // The marker lets the next call recognise this widget as the page's own holder and use
            // it again. The main window owns it once it is set as the central widget.
            central->setProperty(TUI_LayoutManagerInterface::kStartPageHolder, true);
            m_mainWindow->setCentralWidget(central);
        }
        // A widget can have one layout, and Qt refuses a second, so the one from an earlier call
        // goes first. Deleting a layout does not delete the widgets in it, and a new holder simply
        // has null here.
        delete central->layout();
        page->setParent(central);
        auto* box = new QVBoxLayout(central);
        // The stretches above and below take equal shares of the spare height, while the alignment
        // keeps the page at its own size instead of filling the holder.
        box->addStretch();
        box->addWidget(page, 0, Qt::AlignHCenter | Qt::AlignVCenter);
        box->addStretch();
        return;
    }
    // Floating: the middle of the primary screen's free area (without
    // panels and docks), rounded towards zero.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = page->size();
    // The area's origin is added because it need not be at 0, for instance with a panel on the
    // left. Width 1920 and a page of 801 give 1119 / 2 = 559. A page one pixel too wide gives -1 /
    // 2 = 0 and stays at the edge.
    page->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void MainApplication::OnProjectWizardDone()
{
    // Goes on only for a start page that is a QDialog with result 0, the value of
    // QDialog::Rejected. A page of another widget type makes the cast null and ends here.
    auto* page = qobject_cast<QDialog*>(StartPage());
    if (!page || page->result() != 0)
        return;
    // The working document closes as at any close: asked about its changes,
    // then deleted, its destructor tearing the set-up down. Tearing only the
    // set-up down would let the document go without ever freeing it.
    if (!CloseWorkingDoc(false))
        return;
    OnOpenProjectWizard();
}

void MainApplication::OnSaveGlobalTemplates()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    const bool browser = factory.templateLibrary && factory.templateLibrary->browserExists &&
                         factory.templateLibrary->browserExists();
    // The save goes through the working document, so both a template browser and an open document
    // are required; otherwise the command does nothing.
    if (browser && GetWorkingDoc())
        GetWorkingDoc()->DoFileSave(true, false);
}

void MainApplication::OnUpdateSaveGlobalTemplates(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    const bool browser = factory.templateLibrary && factory.templateLibrary->browserExists &&
                         factory.templateLibrary->browserExists();
    TB_TemplateMgr* templates = TB_TemplateMgr::GetInstance();
    // The tests run from left to right, so the template manager is asked about changes only once
    // it is known to exist.
    cmd->SetEnabled(browser && templates && templates->AreGlobalsTemplateModified());
}

void MainApplication::OnReloadVZSTemplates()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    const bool browser = factory.templateLibrary && factory.templateLibrary->browserExists &&
                         factory.templateLibrary->browserExists();
    // A true browser flag already implies that templateLibrary is present, so just the reload
    // function needs its own test.
    if (browser && factory.templateLibrary->reloadTemplates)
        factory.templateLibrary->reloadTemplates();
}

// Deliberately without effect here: the command can be called, but it changes nothing.
void MainApplication::OnSwitchFileFormat() {}
