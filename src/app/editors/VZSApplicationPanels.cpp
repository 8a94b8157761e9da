// The product's panels of the working document and their workspace windows:
// creation order, deletion order, window registration and removal, the
// editor windows' ids following their environments, the titles of the
// timeline and exposure-sheet windows and which editor window is active.
#include "app/shell/VZSApplication.h"

#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "app/workspace/TUI_Window.h"
#include "core/base/UT_Logging.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "motion/SPO_Settings.h"

#include <QApplication>
#include <QWidget>

namespace {

// A step of the document's set-up, in start-up's category.
void Console(const char* line)
{
    // The text goes through "%s", so a percent sign in it is printed and not taken as a
    // placeholder.
    qCDebug(lcStartup, "%s", line);
}

// Follows the chain from working document to project to current scene, and gives null as soon as
// one link is missing.
CDopeSheetObj* CurrentScene()
{
    VZSDocument* doc = VZSWorkingDocument::Get();
    CAnimationSetObj* project = doc ? doc->GetAnimationSet() : nullptr;
    return project ? project->GetCurrentDopeSheet() : nullptr;
}

UT_String SceneName()
{
    CDopeSheetObj* scene = CurrentScene();
    return scene ? scene->GetName() : UT_String();
}

} // namespace

// ---------------------------------------------------------------- panels

void VZSApplication::CreateApplicationCrtl(DrawingToolsHandle& drawingTools, SceneToolsHandle& sceneTools)
{
    // An installed step replaces everything below with the base class's version. Creation,
    // deletion, window set-up and window removal each test their own step, so one can be replaced
    // without the others.
    if (DocumentStepInstalled(&VZS_ComponentFactory::DocumentSteps::createApplicationCrtl)) {
        MainApplication::CreateApplicationCrtl(drawingTools, sceneTools);
        return;
    }
    // The tool interfaces derive virtually from the handle's type, and a static cast cannot go
    // down from a virtual base. The result is null when the handle holds no scene-planning
    // manager.
    auto* sceneManager = dynamic_cast<SP_ScenePlanningToolManagerInterface*>(sceneTools.get());
    CreateTemplateBrowser(m_templateBrowser, false, UT_String(""), true, false);

    CreateFctEditor(m_fctEditor);
    if (m_fctEditor)
        if (CFunctionEditor2Interface* editor = m_fctEditor->editor())
            editor->AddObservers();

    CreateTimelineView(m_timelineHandler, m_timeline, m_timelineDock);
    if (m_timeline) {
        m_timeline->OnSceneModeSwitch();
        m_timeline->SetSPToolManager(sceneManager);
    }
    // The link needs both ends: the timeline can come up without a handler, and the cast above can
    // fail.
    if (m_timelineHandler && sceneManager)
        sceneManager->SetTimelineCommandHandler(m_timelineHandler);
    UpdateTimelineTitle();

    CDopeSheetViewInterface* sheet = DopeSheetView();
    CreateDopeSheetView(sheet);
    CreatePropertyTabsWindow(m_propertyTabs);
    CreatePropertiesWnd(m_propertyBar);
    CreateFontWnd(m_fontPanel);
    Console("Creating Colour Window");
    CreateColorWnd(m_colorPanel);
    Console("Creating ElementCell Window");
    CreateElementCellWnd(m_cellsPanel);
    Console("Creating Pen Window");
    CreatePenWnd(m_penPanel);
    Console("Creating SceneLis Window");
    CreateSceneListDlg(m_sceneList);
    Console("Creating ImageAcquisitionDlg Window");
    CreateImageAcquisitionDlg(m_imageAcquisition);
    Console("Done Application Ctrl");
}

void VZSApplication::DeleteApplicationCrtl()
{
    if (DocumentStepInstalled(&VZS_ComponentFactory::DocumentSteps::deleteApplicationCrtl)) {
        MainApplication::DeleteApplicationCrtl();
        return;
    }
    // The favourite colour panel is deleted here although CreateApplicationCrtl does not make it.
    // The art library is missing because ClearWindows deletes it, and the exposure sheet because
    // its widget goes with the document's tear-down.
    DeleteFctEditor(m_fctEditor);
    DeleteTemplateBrowser(m_templateBrowser);
    DeleteTimelineView(m_timelineHandler, m_timeline, m_timelineDock);
    DeletePropertyTabsWindow(m_propertyTabs);
    DeletePropertiesWnd(m_propertyBar);
    DeleteFontWnd(m_fontPanel);
    DeleteColorWnd(m_colorPanel);
    DeleteElementCellWnd(m_cellsPanel);
    DeletePenWnd(m_penPanel);
    DeleteSceneListDlg(m_sceneList);
    DeleteImageAcquisitionDlg(m_imageAcquisition);
    DeleteFavoriteColorWnd(m_favoriteColorPanel);
}

// ---------------------------------------------------------------- windows

namespace {

// The fixed identity of an editor window. The visible title is not part of it; that comes from the
// environment's own name.
struct EditorWindow {
    int id;
    const char* name;
};
constexpr EditorWindow kDrawingWindow{VZS_Window::kDrawingView, "DrawingViewWindow"};
constexpr EditorWindow kCameraWindow{VZS_Window::kCameraView, "CameraViewWindow"};
constexpr EditorWindow kTopWindow{VZS_Window::kTopView, "TopViewWindow"};
constexpr EditorWindow kSideWindow{VZS_Window::kSideView, "SideViewWindow"};

// Holds only while the four editor ids are consecutive, with the drawing view lowest and the side
// view highest. The loop at the end of UpdateEditorWindowID counts through the same range.
bool IsEditorWindowId(int id)
{
    return id >= VZS_Window::kDrawingView && id <= VZS_Window::kSideView;
}

} // namespace

void VZSApplication::CreateWindows()
{
    if (DocumentStepInstalled(&VZS_ComponentFactory::DocumentSteps::createWindows)) {
        MainApplication::CreateWindows();
        return;
    }
    TUI_LayoutManagerInterface* layout = LayoutManager();
    if (!layout)
        return;
    for (CScrollDrawViewInterface* canvasWindow : m_canvasWindows) {
        // The environment is tested for null in each comparison below, because the application's
        // own environments can be null too: two nulls would compare equal and make an empty canvas
        // window the drawing view.
        VZSEditorEnvironmentInterface* env = canvasWindow->GetEditorEnvironment();
        const EditorWindow* w = nullptr;
        if (env && env == DrawingEnvironment())
            w = &kDrawingWindow;
        else if (env && env == CameraEnvironment())
            w = &kCameraWindow;
        else if (env && env == TopEnvironment())
            w = &kTopWindow;
        else if (env && env == SideEnvironment())
            w = &kSideWindow;
        // A canvas window showing none of the four environments gets no wrapper, and so no entry
        // in the map or the layout.
        if (!w)
            continue;
        auto* wrapper = new VZS_Window(UT_String(w->name), env->GetName(), canvasWindow->widget(),
                                       w->id == VZS_Window::kDrawingView ? 1 : 0, VZS_Window::WindowID(w->id));
        // UpdateEditorWindowID goes back from a wrapper to its canvas window through this map, so
        // a wrapper left out here would keep its first id and name for good.
        m_canvasWindowMap[wrapper] = canvasWindow;
        layout->AddWindows(wrapper);
    }

    // A null widget is skipped without a word, so the calls below can pass null for a panel that
    // was not created and no empty window is registered.
    auto add = [layout](const char* name, const QString& title, QWidget* widget, VZS_Window::WindowID id) {
        if (widget)
            layout->AddWindows(new VZS_Window(UT_String(name), UT_String(title), widget, 0, id));
    };
    add("TimeLineWindow", tr("Timeline"), m_timelineDock ? m_timelineDock->GetNativeWindow() : nullptr,
        VZS_Window::kTimeline);
    // The configured, translated title is used when the settings object exists; the English
    // literal stands in for it otherwise.
    const UT_String sheetTitle =
        UT_Config<UT_ConfigStrings>::GetInstance()
            ? UT_Config<UT_ConfigStrings>::GetInstance()->GetTranslatedConfigString(UT_ConfigStrings::kExposureSheet)
            : UT_String("Exposure Sheet");
    add("DopeSheetWindow", sheetTitle.ToQString(), DopeSheetView() ? DopeSheetView()->widget() : nullptr,
        VZS_Window::kExposureSheet);
    add("FonctionEditorWindow", tr("Function Editor"), m_fctEditor ? m_fctEditor->widget() : nullptr,
        VZS_Window::kFunctionEditor);
    add("TemplateBrowserWindow", tr("Library"), m_templateBrowser ? m_templateBrowser->widget() : nullptr,
        VZS_Window::kTemplateLibrary);
    add("SceneListWindow", tr("Scene Manager"), m_sceneList ? m_sceneList->widget() : nullptr,
        VZS_Window::kSceneList);
    add("ElementPropertiesWindow", tr("Properties"), m_propertyBar, VZS_Window::kPropertyBar);
    add("FontWindow", tr("Text"), m_fontPanel, VZS_Window::kTextPanel);
    add("ColorWindow", tr("Colour Palette"), m_colorPanel, VZS_Window::kColorPalette);
    add("CellsWindow", tr("Cells"), m_cellsPanel, VZS_Window::kCellPanel);
    add("PenWindow", tr("Pen"), m_penPanel, VZS_Window::kPenPanel);
    // Same internal name and title as the property bar above; the window id is what tells the two
    // apart.
    add("ElementPropertiesWindow", tr("Properties"), m_propertyTabs ? m_propertyTabs->widget() : nullptr,
        VZS_Window::kPropertyTabs);
    // The panels asked for these titles before their windows existed: the
    // new windows name the scene and the frame from the start.
    UpdateTimelineTitle();
    UpdateExposureSheetTitle();
    // The art-library panel has no command of its own: it comes in a window
    // of its own only when asked for on the command line.
    if (arguments().contains(QStringLiteral("--art-library"))) {
        // This panel is shown directly and never handed to the layout manager, which is why
        // ClearWindows deletes it instead of calling RemoveWindow for it.
        CreateArtLibrary(m_artLibrary);
        if (QWidget* panel = m_artLibrary ? m_artLibrary->widget() : nullptr) {
            panel->setWindowTitle(tr("Art Library"));
            panel->resize(420, 360);
            panel->show();
        }
    }
}

void VZSApplication::ClearWindows()
{
    if (DocumentStepInstalled(&VZS_ComponentFactory::DocumentSteps::clearWindows)) {
        MainApplication::ClearWindows();
        return;
    }
    DeleteArtLibrary(m_artLibrary);
    // Several removals below depend on the panel pointers as they stand now: if one were reset
    // before this runs, its window would stay registered. Windows therefore have to go before the
    // panels do.
    RemoveWindow(VZS_Window::kTimeline, true);
    if (DopeSheetView())
        RemoveWindow(VZS_Window::kExposureSheet, true);
    RemoveWindow(VZS_Window::kFunctionEditor, true);
    if (m_templateBrowser)
        RemoveWindow(VZS_Window::kTemplateLibrary, true);
    RemoveWindow(VZS_Window::kSceneList, true);
    if (m_propertyBar)
        RemoveWindow(VZS_Window::kPropertyBar, true);
    if (m_fontPanel)
        RemoveWindow(VZS_Window::kTextPanel, true);
    if (m_colorPanel)
        RemoveWindow(VZS_Window::kColorPalette, true);
    if (m_cellsPanel)
        RemoveWindow(VZS_Window::kCellPanel, true);
    if (m_penPanel)
        RemoveWindow(VZS_Window::kPenPanel, true);
    if (m_propertyTabs)
        RemoveWindow(VZS_Window::kPropertyTabs, true);
}

// Works in four passes: collect the editor wrappers, unregister them as command targets, relabel
// them from their environments, then move the layout entries to match and register them again.
void VZSApplication::UpdateEditorWindowID()
{
    TUI_LayoutManagerInterface* layout = LayoutManager();
    if (!layout)
        return;
    GUT_ActionTargetList* targets = GUT_ActionTargetList::GetInstance();
    // The wrappers are copied out first because two passes use them. The id stored beside each is
    // the one at the time of collection and is not read again.
    std::vector<std::pair<int, TUI_Window*>> editors;
    for (auto it = layout->BeginWindow(); it != layout->EndWindow(); ++it)
        if (IsEditorWindowId(it->first))
            editors.emplace_back(it->first, it->second);

    // Their names are about to change.
    for (const auto& [id, wrapper] : editors)
        targets->UnregisterTarget(wrapper);

    // Each wrapper takes the id, name and title of the environment its canvas
    // window shows. The environment itself decides, not its translated name:
    // a name translated differently elsewhere must not move a view.
    for (const auto& [id, wrapper] : editors) {
        // A wrapper with no known canvas window, or one that now holds a different widget, keeps
        // its id, name and title. It was still unregistered above, so it depends on the last loop
        // to be registered again.
        const auto found = m_canvasWindowMap.find(wrapper);
        if (found == m_canvasWindowMap.end() || found->second->widget() != wrapper->internalWidget())
            continue;
        VZSEditorEnvironmentInterface* env = found->second->GetEditorEnvironment();
        const EditorWindow* w = nullptr;
        if (!env)
            continue;
        if (env == DrawingEnvironment())
            w = &kDrawingWindow;
        else if (env == CameraEnvironment())
            w = &kCameraWindow;
        else if (env == SideEnvironment())
            w = &kSideWindow;
        else if (env == TopEnvironment())
            w = &kTopWindow;
        if (!w)
            continue;
        // This changes only the id the wrapper carries. The layout still lists it under its old id
        // until the entries are swapped below.
        wrapper->SetWindowId(w->id);
        wrapper->SetInternalName(UT_String(w->name));
        wrapper->SetWindowTitle(env->GetName());
    }

    // One pass in id order puts each wrapper under its own id.
    for (int id = VZS_Window::kDrawingView; id <= VZS_Window::kSideView; ++id) {
        TUI_Window* wrapper = layout->GetWindow(id);
        if (!wrapper)
            continue;
        // Suppose the drawing and camera windows have exchanged environments. The entry for the
        // drawing id then holds a wrapper that carries the camera id; swapping the two entries
        // puts both right, and the step for the camera id finds nothing left to swap.
        if (wrapper->windowId() != id)
            layout->SwapWindowEntries(id, wrapper->windowId());
        // Looked up again because the swap may have put another wrapper under this id. Registering
        // comes after the renaming, so the target list sees the new name.
        if (TUI_Window* now = layout->GetWindow(id))
            targets->RegisterTarget(now);
    }
}

void VZSApplication::UpdateTimelineTitle()
{
    SP_ScenePlanningToolManagerInterface* sceneTools =
        CameraEnvironment() ? CameraEnvironment()->GetScenePlanningToolManager() : nullptr;
    // Without the dock there is no window to name, and without the scene manager there are no
    // settings to read a playback range from, so the old title stays.
    if (!m_timelineDock || !sceneTools)
        return;
    UT_String frameText;
    SPO_SettingsMgr* settings = sceneTools->GetSettingsMgr();
    if (InPlayback() && settings) {
        const UT_String format(tr("Playing frames %d to %d"));
        // Frames are counted from 0 inside and from 1 on screen: a range of 0 to 23 reads "Playing
        // frames 1 to 24".
        frameText = UT_FormatMessage(format.c_str(), settings->GetPlaybackStartFrame() + 1,
                                     settings->GetPlaybackEndFrame() + 1);
    } else {
        const UT_String format(tr("Frame %d"));
        // The same shift applies to a single frame, so the first one, index 0, reads "Frame 1".
        frameText = UT_FormatMessage(format.c_str(), AS_GlobalCellIteratorObservable.GetCurrentFrame() + 1);
    }
    // A scene named A at frame index 4 gives "Timeline [A] - [Frame 5]". The arguments are matched
    // to placeholders by position, so a translation must keep their number, kind and order.
    const UT_String format(tr("Timeline [%S] - [%S]"));
    const UT_String name = SceneName();
    const UT_String title = UT_FormatMessage(format.c_str(), name.c_str(), frameText.c_str());
    // Through the wrapper, which keeps the title for every outer window it
    // makes later (a workspace switch docks or floats the panel anew).
    if (TUI_LayoutManagerInterface* layout = LayoutManager())
        if (TUI_Window* window = layout->GetWindow(VZS_Window::kTimeline))
            window->SetWindowTitle(title);
}

void VZSApplication::UpdateExposureSheetTitle()
{
    const UT_String format(tr("Exposure Sheet [%S]"));
    const UT_String name = SceneName();
    const UT_String title = UT_FormatMessage(format.c_str(), name.c_str());
    // Without a layout manager or a registered window the title is dropped, not stored. That is
    // why CreateWindows calls this again once the windows exist.
    if (TUI_LayoutManagerInterface* layout = LayoutManager())
        if (TUI_Window* window = layout->GetWindow(VZS_Window::kExposureSheet))
            window->SetWindowTitle(title);
}

bool VZSApplication::XSheetInFocus() const
{
    // When there is a layout manager its answer is final, even if it is false; the widget is asked
    // only when there is none.
    if (TUI_LayoutManagerInterface* layout = LayoutManager())
        return layout->WindowIsActive(VZS_Window::kExposureSheet);
    // Qt's isActiveWindow is true for any widget inside the active top-level window, so this
    // fallback does not need the sheet itself to hold the keyboard focus.
    if (DopeSheetView() && DopeSheetView()->widget())
        return DopeSheetView()->widget()->isActiveWindow();
    return false;
}

bool VZSApplication::DrawingViewInFocus() const
{
    // Tested before the layout manager is asked: while no canvas window shows the drawing
    // environment, the answer is false whatever window is active.
    if (!DrawingEnvironment() || !DrawingEnvironment()->GetHost())
        return false;
    // Window 2 always wraps the canvas window of the drawing environment.
    if (TUI_LayoutManagerInterface* layout = LayoutManager())
        return layout->WindowIsActive(VZS_Window::kDrawingView);
    // Reached only without a layout manager. The host was checked above, but its widget may still
    // be null.
    QWidget* w = DrawingEnvironment()->GetHost()->widget();
    return w != nullptr && w->isActiveWindow();
}
