// The application's editors and panels of the working document: the
// playback control and the four editor environments, the panel factories
// and deleters, the current tool manager and the delayed refresh.
#include "app/shell/MainApplication.h"
#include "app/shell/VZSApplication.h"

#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/base/UT_Logging.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/VL_View.h"

#include <QFile>
#include <QTimer>

#include <memory>

namespace {

// The document is looked up anew on each call and no pointer is kept, so these helpers follow a
// change of document. Project and Settings pass a missing document on as null, and their callers
// hand that null to the panels.
TUI_DocumentInterface* WorkingDoc()
{
    return VZSWorkingDocument::Get();
}

CAnimationSetObj* Project()
{
    TUI_DocumentInterface* doc = WorkingDoc();
    return doc ? doc->GetAnimationSet() : nullptr;
}

SPO_SettingsMgr* Settings()
{
    TUI_DocumentInterface* doc = WorkingDoc();
    return doc ? doc->GetSPOSettingMgr() : nullptr;
}

// Takes the pointer by reference so that the caller's own variable becomes null. Deleting null
// does nothing, so it may be called on a panel that was never created, and calling it twice is
// harmless.
template <class T>
void DeleteAndNull(T*& object)
{
    delete object;
    object = nullptr;
}

} // namespace

// A missing layout manager counts as floating mode: the docking-only panels are then not created,
// while the property tabs window may be.
bool MainApplication::IsDockingMode() const
{
    return m_layoutManager != nullptr && m_layoutManager->IsDockingMode();
}

// ---------------------------------------------------------------- environments

void VZSApplication::CreateCommonCtrl(DrawingToolsHandle& drawingTools, SceneToolsHandle& sceneTools)
{
    // An installed document step replaces everything below: the base class version runs and none
    // of the numbered steps is carried out here.
    if (DocumentStepInstalled(&VZS_ComponentFactory::DocumentSteps::createCommonCtrl)) {
        MainApplication::CreateCommonCtrl(drawingTools, sceneTools);
        return;
    }
    TUI_DocumentInterface* doc = WorkingDoc();
    if (!doc)
        return;
    // A document may exist without a project, so each later use of project is guarded or passes
    // the null on.
    CAnimationSetObj* project = doc->GetAnimationSet();
    SPO_SettingsMgr* settings = doc->GetSPOSettingMgr();
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();

    VZS_DocumentParts& parts = DocumentParts();
    // Either cast may give null, for an empty handle or a manager of another type. The steps that
    // set canvas views on the managers are then skipped, while the environments still receive the
    // handles.
    auto* sceneManager = dynamic_cast<SP_ScenePlanningToolManagerInterface*>(sceneTools.get());
    auto* drawingManager = dynamic_cast<DT_DrawingToolManagerInterface*>(drawingTools.get());

    // 1. The playback control, a child object of the application.
    if (factory.playbackControl && factory.playbackControl->create) {
        // The parts keep the control as a QObject. One that is not a QObject cannot be stored
        // there, so it is deleted at once instead of being lost.
        CInteractivePlaybackControlInterface* control = factory.playbackControl->create(this, settings);
        parts.playbackControl = dynamic_cast<QObject*>(control);
        if (!parts.playbackControl)
            delete control;
    }

    // 2. The application hears about the project and the cursor (the
    // document's tear-down stops that).
    if (AS_DopeSheetObservable* channel = project ? project->GetDopeSheetNotifProxy() : nullptr)
        channel->AddObserver(this);
    AS_GlobalCellIteratorObservable.AddObserver(this);

    // 3 to 6. The four environments. A view transform and canvas view that no
    // environment takes are not kept.
    const auto* views = factory.canvasViews ? &*factory.canvasViews : nullptr;
    // Turns the optional into a plain pointer that is null when no environments are provided. In
    // that case no drawing environment is made, and its view and canvas are deleted again.
    const auto* envs = factory.editorEnvironments ? &*factory.editorEnvironments : nullptr;

    // The view and the canvas come first because the environment is created from them. Whether
    // they stay depends on whether an environment comes back.
    auto* drawingView = new VL_DrawingView;
    CDrawingViewInterface* drawingCanvas =
        views && views->createDrawingView ? views->createDrawingView(project, "DrawingView") : nullptr;
    VZSEditorEnvironmentInterface* drawingEnv = nullptr;
    if (envs && envs->createDrawing)
        drawingEnv = envs->createDrawing(UT_String(MainApplication::tr("Drawing View")), drawingTools, drawingView,
                                         drawingCanvas);
    parts.drawingEnvironment = drawingEnv;
    // Setting both pointers to null after the delete matters: the later steps test them to decide
    // whether there is a drawing view to set up.
    if (!drawingEnv) {
        delete drawingCanvas;
        delete drawingView;
        drawingCanvas = nullptr;
        drawingView = nullptr;
    }

    // One row for each scene environment. The member field is a reference into the document parts,
    // so assigning s.member in the loop stores the environment there directly, without a copying
    // step afterwards.
    struct SceneEnv {
        VZS_EditorEnvironment*& member;
        QString name;
        VL_View* view;
        bool camera;
        const char* canvasName;
        CSceneViewInterface* canvas = nullptr;
    };
    // The order of the rows is relied on below, where index 0 is used as the camera view, 1 as the
    // top view and 2 as the side view.
    SceneEnv scenes[] = {
        {parts.cameraEnvironment, MainApplication::tr("Camera View"), new VL_CameraView, true, "CameraView"},
        {parts.topEnvironment, MainApplication::tr("Top View"), new VL_TopView, false, "TopView"},
        {parts.sideEnvironment, MainApplication::tr("Side View"), new VL_SideView, false, "SideView"},
    };
    for (SceneEnv& s : scenes) {
        // The camera row uses its own creator and the other two share one. Without canvas view
        // factories, make is empty and the canvas stays null, yet the environment is still
        // requested with that null canvas.
        const auto& make = s.camera ? (views ? views->createMainSceneView : nullptr)
                                    : (views ? views->createSceneView : nullptr);
        s.canvas = make ? make(project, settings, s.camera, s.canvasName) : nullptr;
        if (envs && envs->createScene)
            s.member = envs->createScene(UT_String(s.name), drawingTools, sceneTools, s.view, s.canvas);
        // Same ownership rule as for the drawing view: without an environment nobody takes the two
        // objects, so they are deleted and nulled, and the loops below pass over this row.
        if (!s.member) {
            delete s.canvas;
            delete s.view;
            s.canvas = nullptr;
            s.view = nullptr;
        }
    }

    // 7. The current scene's camera is the scene views' camera.
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    // No project, no current scene or a current camera of another type all end as a null camera,
    // which is still handed to the views that exist.
    auto* camera = scene ? dynamic_cast<AS_CameraLevelObj*>(scene->GetCurrentCamera()) : nullptr;
    for (SceneEnv& s : scenes)
        if (s.view)
            s.view->SetCamera(camera);

    // 8. The scene tools work in the three scene views.
    if (sceneManager) {
        // A canvas that was dropped above arrives here as null, so the manager is told that this
        // view is absent.
        sceneManager->SetCameraView(scenes[0].canvas);
        sceneManager->SetTopView(scenes[1].canvas);
        sceneManager->SetSideView(scenes[2].canvas);
    }

    // 9. Each canvas view learns its environment.
    if (drawingCanvas)
        drawingCanvas->SetEnvironment(drawingEnv);
    // The canvases were made before their environments, so this link back can only be set once
    // both exist.
    for (SceneEnv& s : scenes)
        if (s.canvas)
            s.canvas->SetEnvironment(dynamic_cast<VZSEditorEnvironmentInterface*>(s.member));

    // 10. The coordinate world of the drawing view.
    if (drawingView)
        drawingView->m_fieldSize = 5000;

    // 11. The drawing view receives commands by name; the drawing tools draw
    // in it.
    if (drawingCanvas) {
        // The static_cast picks the canvas interface as the starting point, and the dynamic_cast
        // then crosses to the QObject side of the same object. A canvas that is not a QObject is
        // simply not registered as a command target.
        if (auto* target = dynamic_cast<QObject*>(static_cast<CCanvasViewInterface*>(drawingCanvas)))
            GUT_ActionTargetList::GetInstance()->RegisterTarget(target);
        if (drawingManager)
            drawingManager->SetDrawingView(drawingCanvas);
    }

    // 12. Thumbnails in the exposure sheet as the product says; a document
    // just opened is not changed by that.
    if (PR_UserColorSettings* display = project ? project->GetTimelineSettings() : nullptr) {
        display->SetShowThumbnail(UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool16_DopeSheetThumbnails));
        display->SetModified(false);
    }

    // 13. The canvas windows.
    CreateEditorsView(DrawingEnvironment());
    // The windows come last because CreateEditorsView recognises an environment by comparing it
    // with the stored four, and a window made earlier would get an environment whose canvas was
    // not yet linked. A missing environment arrives as null and gets no window.
    CreateEditorsView(CameraEnvironment());
    CreateEditorsView(TopEnvironment());
    CreateEditorsView(SideEnvironment());
}

// The parts hold the environment under another type, so this accessor and the three after it cast
// on every call. The result is null when the environment was not created, and callers must test
// for that.
VZSEditorEnvironmentInterface* MainApplication::DrawingEnvironment() const
{
    return dynamic_cast<VZSEditorEnvironmentInterface*>(m_parts.drawingEnvironment);
}

VZSEditorEnvironmentInterface* MainApplication::CameraEnvironment() const
{
    return dynamic_cast<VZSEditorEnvironmentInterface*>(m_parts.cameraEnvironment);
}

VZSEditorEnvironmentInterface* MainApplication::TopEnvironment() const
{
    return dynamic_cast<VZSEditorEnvironmentInterface*>(m_parts.topEnvironment);
}

VZSEditorEnvironmentInterface* MainApplication::SideEnvironment() const
{
    return dynamic_cast<VZSEditorEnvironmentInterface*>(m_parts.sideEnvironment);
}

// Null when there is no control; InPlayback relies on this to answer false.
CInteractivePlaybackControlInterface* MainApplication::PlaybackControl() const
{
    return dynamic_cast<CInteractivePlaybackControlInterface*>(m_parts.playbackControl);
}

CDopeSheetViewInterface* MainApplication::DopeSheetView() const
{
    return dynamic_cast<CDopeSheetViewInterface*>(m_parts.dopeSheetView);
}

// ---------------------------------------------------------------- panels

template <class Panel>
Panel* MainApplication::LoadFormPanel(const char* form)
{
    // An empty path means the resource was not found, so the file is not opened and the code falls
    // through to the common failure branch below.
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(form));
    QFile file(path.ToQString());
    QWidget* widget = nullptr;
    if (!path.empty() && file.open(QIODevice::ReadOnly)) {
        UI_WidgetFactory loader;
        widget = loader.load(&file, nullptr);
    }
    // The cast fails for a form that did not load and for a form whose root is not a Panel. The
    // widget is deleted in both cases, which does nothing when it is null.
    auto* panel = dynamic_cast<Panel*>(widget);
    if (!panel) {
        // The window steps skip an absent panel; the program goes on without it.
        delete widget;
        qCWarning(lcPanels, "Unable to load the panel form %s", form);
        return nullptr;
    }
    // The panel is returned hidden and without a document; the callers that have a property panel
    // call Initialize on it themselves.
    panel->FinishCreate();
    panel->hide();
    return panel;
}

// Any earlier browser is deleted first, so when no factory is available the caller's pointer ends
// as null and not as a browser of the previous project.
void MainApplication::CreateTemplateBrowser(TB_FrameInterface*& browser, bool compact, const UT_String& text,
                                            bool preview, bool listFlag)
{
    DeleteTemplateBrowser(browser);
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.templateLibrary || !factory.templateLibrary->createBrowser)
        return;
    browser = factory.templateLibrary->createBrowser(nullptr, compact, text, preview, listFlag);
    if (!browser)
        return;
    browser->setCaption(tr("Library"));
    browser->ConnectToAnimationSet(Project());
    // On a first run the templates are reloaded in the m_templateBrowser member, which need not be
    // the browser just created through the argument.
    if (PR_Preferences::CheckForFirstRun() && m_templateBrowser)
        m_templateBrowser->ReloadVZSTemplates();
}

void MainApplication::DeleteTemplateBrowser(TB_FrameInterface*& browser)
{
    if (!browser)
        return;
    // The browser is detached from the project before it is deleted, so it goes away with no
    // project attached. The other delete methods that hand over null first follow the same order.
    browser->ConnectToAnimationSet(nullptr);
    DeleteAndNull(browser);
}

void MainApplication::CreateArtLibrary(TB_ArtLibraryInterface*& panel)
{
    // As with the template browser, the old panel goes first, and a missing factory therefore
    // leaves null behind.
    DeleteArtLibrary(panel);
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.artLibrary || !factory.artLibrary->create)
        return;
    panel = factory.artLibrary->create(GetDrawingToolManager(), nullptr);
    if (panel)
        panel->ConnectToAnimationSet(Project());
}

void MainApplication::DeleteArtLibrary(TB_ArtLibraryInterface*& panel)
{
    if (!panel)
        return;
    panel->ConnectToAnimationSet(nullptr);
    DeleteAndNull(panel);
}

// An existing window is kept as it is, and the project and settings are passed only on creation.
// To move the editor to another project, DeleteFctEditor has to run first.
void MainApplication::CreateFctEditor(SUI_FunctionEditorWndInterface*& window)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!window && factory.functionEditor && factory.functionEditor->createWindow)
        window = factory.functionEditor->createWindow(Project(), Settings(), nullptr);
}

void MainApplication::DeleteFctEditor(SUI_FunctionEditorWndInterface*& window)
{
    if (!window)
        return;
    // The observers are removed while the window and its editor still exist; after the delete
    // there would be no editor left to ask.
    if (CFunctionEditor2Interface* editor = window->editor())
        editor->RemoveObservers();
    DeleteAndNull(window);
}

// Builds three linked objects in order of need: the handler first, then the timeline and the dock,
// which are both created from it. Without a handler neither of them is made, and all three
// arguments end as null.
void MainApplication::CreateTimelineView(TL_TimelineCommandHandlerInterface*& handler, TL_TimelineInterface*& timeline,
                                         TL_DockWindowInterface*& dock)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    const auto* kind = factory.timeline ? &*factory.timeline : nullptr;
    DeleteAndNull(handler);
    if (kind && kind->createCommandHandler)
        handler = kind->createCommandHandler();
    DeleteAndNull(timeline);
    if (kind && kind->createTimeline && handler)
        timeline = kind->createTimeline(handler);
    // The handler is told about the timeline even when that is null, so it is never left without
    // an answer from this step.
    if (handler)
        handler->SetTimeline(timeline);
    DeleteAndNull(dock);
    if (kind && kind->createDockWindow && handler)
        dock = kind->createDockWindow(handler, nullptr);
    if (dock) {
        dock->SetReference(timeline);
        dock->Create();
    }
    CAnimationSetObj* project = Project();
    // The data is connected only after all three objects know each other. The project and the
    // settings may be null here.
    if (timeline)
        timeline->ConnectToDataSet(project, &AS_GlobalCellIteratorObservable, Settings());
    if (handler)
        handler->SetDopeSheet(project ? project->GetCurrentDopeSheet() : nullptr);
}

// Undoes the links before any deletion. The timeline and the dock are deleted ahead of the handler
// because both were created with a pointer to it.
void MainApplication::DeleteTimelineView(TL_TimelineCommandHandlerInterface*& handler, TL_TimelineInterface*& timeline,
                                         TL_DockWindowInterface*& dock)
{
    if (timeline)
        timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
    if (handler)
        handler->SetDopeSheet(nullptr);
    DeleteAndNull(timeline);
    DeleteAndNull(dock);
    DeleteAndNull(handler);
}

void MainApplication::CreateDopeSheetView(CDopeSheetViewInterface*& view)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // An existing view is left alone, so a repeated call changes nothing, not even the light table
    // control or the title.
    if (view || !factory.exposureSheet || !factory.exposureSheet->createView)
        return;
    view = factory.exposureSheet->createView(nullptr);
    if (!view)
        return;
    // The document's tear-down deletes the view as a widget.
    m_parts.dopeSheetView = view->widget();
    // The light table control comes from the drawing canvas, so the environments must have been
    // created before this call. With no drawing canvas the sheet is given null.
    VZSEditorEnvironmentInterface* env = DrawingEnvironment();
    auto* drawing = env ? dynamic_cast<CDrawingViewInterface*>(env->GetCanvasView()) : nullptr;
    view->SetLightTableCtrl(drawing ? drawing->GetStaticLightTableControl() : nullptr);
    UpdateExposureSheetTitle();
}

void MainApplication::CreatePropertyTabsWindow(CPropertyTabsWindowInterface*& window)
{
    // Floating mode only; made fresh after the previous document's went.
    DeletePropertyTabsWindow(window);
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The old window has already been deleted, so a call in docking mode leaves the pointer null.
    // CreatePropertiesWnd tests the opposite condition, which means the two never both create a
    // window in the same mode.
    if (IsDockingMode() || !factory.propertyTabs || !factory.propertyTabs->create)
        return;
    window = factory.propertyTabs->create(static_cast<QWidget*>(m_mainWindow), nullptr);
    if (window)
        window->SetWorkingDoc(WorkingDoc());
}

void MainApplication::DeletePropertyTabsWindow(CPropertyTabsWindowInterface*& window)
{
    if (!window)
        return;
    window->SetWorkingDoc(nullptr);
    DeleteAndNull(window);
}

void MainApplication::CreatePropertiesWnd(GUT_PropertyPanel*& bar)
{
    // Docking mode only.
    DeletePropertiesWnd(bar);
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The mode is tested after the delete, so a bar left from docking mode disappears when this is
    // called in floating mode.
    if (!IsDockingMode() || !factory.propertyBar || !factory.propertyBar->create)
        return;
    bar = factory.propertyBar->create(static_cast<QWidget*>(m_mainWindow), nullptr);
    if (bar)
        bar->Initialize(WorkingDoc());
}

void MainApplication::DeletePropertiesWnd(GUT_PropertyPanel*& bar)
{
    if (!bar)
        return;
    bar->Initialize(nullptr);
    DeleteAndNull(bar);
}

void MainApplication::CreateFontWnd(GUT_BasePanelDlg*& panel)
{
    // The font panel is never given a document here, which is why DeleteFontWnd deletes it without
    // an Initialize(nullptr) first.
    DeleteFontWnd(panel);
    if (IsDockingMode())
        panel = LoadFormPanel<GUT_BasePanelDlg>("forms/FUI_FontDlgForm.ui");
}

void MainApplication::DeleteFontWnd(GUT_BasePanelDlg*& panel)
{
    DeleteAndNull(panel);
}

void MainApplication::CreateColorWnd(GUT_PropertyPanel*& panel)
{
    DeleteColorWnd(panel);
    // The assignment inside the condition is intended. In floating mode the left side is false,
    // nothing is loaded and panel keeps the null from the delete above; in docking mode a form
    // that fails to load also gives null and skips Initialize.
    if (IsDockingMode() && (panel = LoadFormPanel<GUT_PropertyPanel>("forms/CUI_PaletteEditor.ui")))
        panel->Initialize(WorkingDoc());
}

void MainApplication::DeleteColorWnd(GUT_PropertyPanel*& panel)
{
    if (!panel)
        return;
    panel->Initialize(nullptr);
    DeleteAndNull(panel);
}

void MainApplication::CreateElementCellWnd(GUT_PropertyPanel*& panel)
{
    DeleteElementCellWnd(panel);
    if (IsDockingMode() && (panel = LoadFormPanel<GUT_PropertyPanel>("forms/DS_ElementInfoTabDlg.ui")))
        panel->Initialize(WorkingDoc());
}

void MainApplication::DeleteElementCellWnd(GUT_PropertyPanel*& panel)
{
    // Nothing in DeleteColorWnd is specific to colours: it detaches the document, deletes the
    // panel and nulls the pointer. A change made there therefore also affects this panel and the
    // pen panel.
    DeleteColorWnd(panel);
}

void MainApplication::CreatePenWnd(GUT_PropertyPanel*& panel)
{
    DeletePenWnd(panel);
    if (IsDockingMode() && (panel = LoadFormPanel<GUT_PropertyPanel>("forms/DUI_PenStyleEditor.ui")))
        panel->Initialize(WorkingDoc());
}

void MainApplication::DeletePenWnd(GUT_PropertyPanel*& panel)
{
    DeleteColorWnd(panel);
}

void MainApplication::CreateSceneListDlg(SQ_SceneListDlgInterface*& dialog)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // Unlike the panels that are made anew, an existing dialog is reused. FinishCreate runs just
    // once, right after creation.
    if (!dialog && factory.sceneList && factory.sceneList->createDialog) {
        dialog = factory.sceneList->createDialog(static_cast<QWidget*>(m_mainWindow));
        if (dialog)
            dialog->FinishCreate();
    }
    // Outside the creation branch on purpose: a reused dialog must also be moved to the current
    // project.
    if (dialog)
        dialog->SetAnimationSet(Project());
}

void MainApplication::DeleteSceneListDlg(SQ_SceneListDlgInterface*& dialog)
{
    if (!dialog)
        return;
    dialog->SetAnimationSet(nullptr);
    DeleteAndNull(dialog);
}

void MainApplication::CreateFavoriteColorWnd(GUT_PropertyPanel*& panel)
{
    DeleteFavoriteColorWnd(panel);
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // There is no test of the docking mode, so this panel is created in both modes.
    if (!factory.favoriteColor || !factory.favoriteColor->createPanel)
        return;
    panel = factory.favoriteColor->createPanel(static_cast<QWidget*>(m_mainWindow));
    if (!panel)
        return;
    // A floating window of its own over the main window.
    panel->setWindowFlags(Qt::Tool);
    panel->setWindowTitle(tr("Favourite Colours"));
    panel->setAccessibleName(tr("Favourite Colours"));
    panel->Initialize(WorkingDoc());
}

void MainApplication::DeleteFavoriteColorWnd(GUT_PropertyPanel*& panel)
{
    if (!panel)
        return;
    panel->Initialize(nullptr);
    DeleteAndNull(panel);
}

void MainApplication::CreateImageAcquisitionDlg(IA_ImageAcquisitionDialogInterface*& dialog)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // An existing dialog is kept. Either way its widget is hidden afterwards, so calling this
    // while the dialog is open closes it from view.
    if (!dialog && factory.imageAcquisition && factory.imageAcquisition->createDialog)
        dialog = factory.imageAcquisition->createDialog(QString(), static_cast<QWidget*>(m_mainWindow));
    if (dialog && dialog->widget())
        dialog->widget()->hide();
}

void MainApplication::DeleteImageAcquisitionDlg(IA_ImageAcquisitionDialogInterface*& dialog)
{
    DeleteAndNull(dialog);
}

// ---------------------------------------------------------------- services

DT_ToolManagerInterface* MainApplication::GetCurrentToolManager() const
{
    // Chooses which tools receive commands. A focused drawing view decides first; otherwise the
    // camera environment stands for the scene views, and without one the answer is null.
    VZSEditorEnvironmentInterface* camera = CameraEnvironment();
    if (DrawingViewInFocus())
        return GetDrawingToolManager();
    if (!camera)
        return nullptr;
    DT_DrawingToolManagerInterface* drawing = camera->GetDrawingToolManager();
    // A drawing tool the user chose in a scene view keeps the commands until
    // the scene tools become current again.
    if (drawing && drawing->IsCurrentToolManager() && drawing->GetDrawingToolID() != 0)
        return drawing;
    // Reached when no drawing tool is active in a scene view, for example when the drawing manager
    // is current but its tool ID is 0.
    return camera->GetScenePlanningToolManager();
}

DT_DrawingToolManagerInterface* MainApplication::GetDrawingToolManager() const
{
    VZSEditorEnvironmentInterface* env = DrawingEnvironment();
    return env ? env->GetDrawingToolManager() : nullptr;
}

bool MainApplication::InPlayback() const
{
    CInteractivePlaybackControlInterface* control = PlaybackControl();
    return control != nullptr && control->InPlayback();
}

// Gathers requests into one refresh that runs 1000 ms after the last of them. With calls at 0 ms
// and 400 ms the timer restarts and fires at about 1400 ms, so a steady stream of calls keeps
// putting the refresh off.
void MainApplication::RefreshAllEditors(CCanvasViewInterface* view)
{
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, &MainApplication::RefreshAllEditorsDelayed);
    }
    // A first request remembers its view as the one to leave out. If view A asks and then A again,
    // A stays excluded; if B asks in between, the exclusion becomes null and stays null until the
    // refresh has run.
    if (!m_refreshTimer->isActive())
        m_refreshExclusion = view;
    else if (view != m_refreshExclusion)
        m_refreshExclusion = nullptr; // a second view asked: all of them follow
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setTimerType(Qt::PreciseTimer); // never before the 1000 ms
    m_refreshTimer->start(1000);
}

bool MainApplication::RefreshPending() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void MainApplication::RefreshAllEditorsDelayed()
{
    for (VZSEditorEnvironmentInterface* env :
         {DrawingEnvironment(), CameraEnvironment(), TopEnvironment(), SideEnvironment()}) {
        // An environment without a host is in no canvas window, so there is nothing to redraw.
        if (!env || !env->GetHost())
            continue;
        CCanvasViewInterface* view = env->GetCanvasView();
        if (view && view != m_refreshExclusion)
            view->InvalidateCanvas();
    }
    // Cleared only after the loop, which still compares against it, so the next round starts with
    // no view excluded. Stopping the timer also cancels a pending refresh when this method is
    // called directly.
    m_refreshExclusion = nullptr;
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

// A null result means no dialog, or that the user cancelled; accepted is false in both cases.
// Without a dialog steps and width are not written, but after a cancel they hold whatever the
// dialog last contained.
UT_Progress* MainApplication::GetSoftenEdgesPars(int& steps, int& width, bool& accepted)
{
    accepted = false;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.softenEdges || !factory.softenEdges->createDialog)
        return nullptr;
    std::unique_ptr<DT_SoftenEdgeDlgInterface> dialog(
        factory.softenEdges->createDialog(static_cast<QWidget*>(m_mainWindow)));
    if (!dialog)
        return nullptr;
    // The dialog opens with 10 steps and a width of 5, whatever the caller passed in, because
    // steps and width serve as outputs only.
    dialog->SetNum(10);
    dialog->SetWidth(5);
    accepted = dialog->Exec() == 1;
    steps = dialog->GetNum();
    width = dialog->GetWidth();
    // The values have been read by now, so the dialog can be destroyed before the progress window
    // is created over the same main window.
    dialog.reset();
    if (!accepted)
        return nullptr;
    // Returned hidden, as a plain pointer; it is up to the caller to show it.
    auto* progress = new GUT_ProgressWnd(static_cast<QWidget*>(m_mainWindow), nullptr, true);
    progress->hide();
    return progress;
}
