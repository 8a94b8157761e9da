#pragma once
// How the application shell reaches the libraries above it (views, tools,
// panels, media, web messages, ...) without linking them: one registration
// per component kind, filled by the library that provides it when it loads.
// A kind nobody installed is an empty member; every start-up, event and
// shutdown step that needs it is skipped, so the shell runs with no editor.
//
// A library installs its kind from a static object of its own, e.g.
//   VZS_ComponentFactory::Instance().webMessages = VZS_ComponentFactory::WebMessages{...};
// Installing again replaces the kind as a whole.

#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/VZS_DocumentParts.h"
#include "app/commands/VZS_ExportInterfaces.h"
#include "core/platform/PL_FileSpecs.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class GUT_PropertyPanel;
class CAnimationSetObj;
class GUT_DropDownButtonHandler;
class QDialog;
class QObject;
class CGraphicOps;

class QPixmap;
class QWidget;
class SPO_SettingsMgr;
class WM_AppContext;
class PL_FileSpec;
class UT_Command;
class VL_View;

// The art-library panel the shell can make (subsystem 19).
class TB_ArtLibraryInterface {
public:
    virtual ~TB_ArtLibraryInterface() = default;
    virtual QWidget* widget() = 0;
    // Null detaches.
    virtual void ConnectToAnimationSet(CAnimationSetObj* project) = 0;
};

class VZS_ComponentFactory {
public:
    // The media framework's start-up check (subsystem 23). initialise is
    // called once and answers 0 when the framework is there; installedCheck
    // tells whether its image components are complete. missing names what is
    // not there, for the user's message.
    struct MediaCheck {
        std::function<int()> initialise;
        std::function<bool()> installedCheck;
        std::function<QString()> missing;
    };
    // The OpenGL context every canvas shares (subsystem 10).
    struct SharedGLContext {
        std::function<bool()> create;
        std::function<void()> destroy;
    };
    // The canvas windows' choice of canvas widget: true OpenGL, false raster.
    struct CanvasWindows {
        std::function<void(bool)> setUseOpenGL;
        // A canvas window without parent under an object name.
        std::function<CScrollDrawViewInterface*(QWidget* parent, const char* name)> create;
    };
    // The web messages (subsystem 25).
    struct WebMessages {
        std::function<void(const WM_AppContext*, bool fetch)> init;
        std::function<void()> close;
        std::function<bool(int context)> isSupportedContext;
        // Runs the message of a context in a modal dialog.
        std::function<void(int context, QWidget* parent)> runDialog;
    };
    // The colour picker (subsystem 18); its kit builders register themselves
    // when the library loads.
    struct ColourPicker {
        std::function<void()> hide;
        std::function<void()> destroy;
    };
    // A page of the preferences dialog from a higher subsystem: made with
    // the dialog's tab widget as parent, titled, and saved on OK (false
    // keeps the dialog open: the page has said why).
    struct PreferencePage {
        QString title;
        std::function<QWidget*(QWidget* parent)> create;
        std::function<bool(QWidget* page)> save;
    };
    // The favourite-colour panel (subsystem 18), made with a parent; no step
    // of the shell makes it.
    struct FavoriteColor {
        std::function<GUT_PropertyPanel*(QWidget* parent)> createPanel;
    };
    // The GUI preference set, loaded and stored beside the core ones.
    struct GuiPreferences {
        std::function<void()> load;
        std::function<void()> store;
    };
    // The one working document: whether one is open, whether it may close
    // (it asks the save question; quitting tells the question the program
    // ends) and deleting it.
    struct WorkingDocument {
        std::function<bool()> isOpen;
        std::function<bool(bool quitting)> canClose;
        std::function<void()> destroy;
    };
    // The document commands the start action and handed-over documents run,
    // by slot name ("OnFileOpenRegistered()", "OnOpenProjectWizard()",
    // "OpenLastDocuement()", "OnFileOpen()", "OnStartingFileNewWizard()",
    // "OnFileNew()"); handed tells the file of "OnFileOpenRegistered()".
    struct DocumentCommands {
        std::function<void(const QString& slot, const QString& handed)> run;
        // The start page, when it is open (null otherwise).
        std::function<QWidget*()> startPage;
        // Its "show web messages" setting, kept when it closes.
        std::function<bool()> startPageShowsWebMessages;
    };
    // The recent-file list, written out at exit.
    struct RecentFiles {
        std::function<void()> writeList;
        // A saved project's main file goes first in the list.
        std::function<void(const QString& mainFile)> addFile;
    };
    // The drawing tool manager, when it is the current one and holds the
    // keyboard (text typing): shortcuts must not fire.
    struct ToolManagers {
        std::function<bool()> drawingToolGrabsKeyboard;
    };
    // The workspace manager of the main window.
    struct LayoutManager {
        std::function<void(bool modal)> enterModalMode;
        std::function<void(bool on)> setFullScreen;
        std::function<void()> saveMainWindowState;
        std::function<bool()> isDockingMode;
    };
    // The template library: after the global template folder changed, the
    // global library left in the previous folder (given) stays out of the
    // additional global-library locations it stores.
    struct TemplateLibrary {
        std::function<void(const QString& previousFolder)> keepOutOfStoredLocations;
        // Whether the library browser panel exists (saves then save only
        // changed libraries).
        std::function<bool()> browserExists;
        // The library browser: compact leaves out the tree, preview adds the
        // preview pane, listFlag goes to its item list.
        std::function<TB_FrameInterface*(QWidget* parent, bool compact, const UT_String& text, bool preview,
                                         bool listFlag)>
            createBrowser;
        // The browser reloads the product's own libraries.
        std::function<void()> reloadTemplates;
    };
    // The art-library panel, made over the document's drawing tool manager
    // with a parent; no step of the shell makes it by itself.
    struct ArtLibrary {
        std::function<TB_ArtLibraryInterface*(DT_DrawingToolManagerInterface* drawingTools, QWidget* parent)>
            create;
    };
    // The onion-skin state, reloaded after the preferences changed.
    struct OnionSkin {
        std::function<void()> update;
    };
    // Panels and windows the application deletes at exit, in that order.
    struct Panels {
        std::function<void()> destroyAll;
    };

    // The open project's settings (the document library): its frame rate
    // and camera size (false without a project), their undoable change under
    // a label, and the notice that makes every view re-read the preferences.
    struct ProjectSettings {
        std::function<bool(int& frameRate, int& width, int& height)> animationProperties;
        std::function<void(int frameRate, int width, int height, const QString& label)> changeAnimationProperties;
        std::function<void()> notifyPreferences;
    };

    // What the application builds around a document: its tools, panels and
    // menus once a project is new or open, torn down while it still exists.
    // Installed, it stands in for the application's own OnNewDocument and
    // OnCloseDocument (tests of the document alone).
    struct DocumentViews {
        std::function<void()> onNewDocument;
        std::function<void()> onCloseDocument;
    };

    // ---- the editors and panels of an open document ----
    // The canvas views of the four editor environments (subsystem 10): the
    // drawing view, the camera view (camera true) and the top and side views.
    struct CanvasViews {
        std::function<CDrawingViewInterface*(CAnimationSetObj* project, const char* name)> createDrawingView;
        std::function<CSceneViewInterface*(CAnimationSetObj* project, SPO_SettingsMgr* settings, bool camera,
                                           const char* name)>
            createMainSceneView;
        std::function<CSceneViewInterface*(CAnimationSetObj* project, SPO_SettingsMgr* settings, bool camera,
                                           const char* name)>
            createSceneView;
    };
    // The editor environments (subsystem 10); each takes ownership of its
    // view transform and canvas view.
    struct EditorEnvironments {
        std::function<VZSEditorEnvironmentInterface*(const UT_String& name, DrawingToolsHandle drawingTools,
                                                     VL_View* view, CDrawingViewInterface* canvasView)>
            createDrawing;
        std::function<VZSEditorEnvironmentInterface*(const UT_String& name, DrawingToolsHandle drawingTools,
                                                     SceneToolsHandle sceneTools, VL_View* view,
                                                     CSceneViewInterface* canvasView)>
            createScene;
    };
    // The interactive playback control (subsystem 10).
    struct PlaybackControl {
        std::function<CInteractivePlaybackControlInterface*(MainApplication* application, SPO_SettingsMgr* settings)>
            create;
    };
    // The timeline (subsystem 16): its command handler, the timeline on a
    // splitter window of that handler, and the window hosting it.
    struct Timeline {
        std::function<TL_TimelineCommandHandlerInterface*()> createCommandHandler;
        std::function<TL_TimelineInterface*(TL_TimelineCommandHandlerInterface* handler)> createTimeline;
        std::function<TL_DockWindowInterface*(TL_TimelineCommandHandlerInterface* handler, QWidget* parent)>
            createDockWindow;
    };
    struct ExposureSheet { // subsystem 15
        std::function<CDopeSheetViewInterface*(QWidget* parent)> createView;
    };
    struct FunctionEditor { // subsystem 17
        std::function<SUI_FunctionEditorWndInterface*(CAnimationSetObj* project, SPO_SettingsMgr* settings,
                                                      QWidget* parent)>
            createWindow;
    };
    struct SceneList { // subsystem 17
        std::function<SQ_SceneListDlgInterface*(QWidget* parent)> createDialog;
    };
    struct PropertyBar { // subsystem 17
        std::function<GUT_PropertyPanel*(QWidget* parent, const char* name)> create;
    };
    struct PropertyTabs { // subsystem 17
        std::function<CPropertyTabsWindowInterface*(QWidget* parent, const char* name)> create;
    };
    struct ImageAcquisition { // subsystem 24
        std::function<IA_ImageAcquisitionDialogInterface*(const QString& name, QWidget* parent)> createDialog;
    };
    struct SoftenEdges { // subsystem 10
        std::function<DT_SoftenEdgeDlgInterface*(QWidget* parent)> createDialog;
    };

    // The twin tool managers every open document gets: the drawing one for
    // the project (subsystem 10) and the scene-planning one for the project
    // and its scene-planning settings (subsystem 13). The caller owns them.
    struct TwinToolManagers {
        std::function<VZS_ToolManager*(CAnimationSetObj* project)> newDrawing;
        std::function<VZS_ToolManager*(CAnimationSetObj* project, SPO_SettingsMgr* settings)> newScenePlanning;
    };
    // The camera and scene drop-down handlers of an open document
    // (subsystem 17): made with their menu as parent, which owns them; they
    // list and switch the project's cameras and scenes.
    struct DropDownHandlers {
        std::function<GUT_DropDownButtonHandler*(QObject* menu, CAnimationSetObj* project)> newCamera;
        std::function<GUT_DropDownButtonHandler*(QObject* menu, CAnimationSetObj* project)> newScene;
    };
    // The steps of a document's set-up and tear-down that the libraries
    // above fill: the application's virtual operations of the same names run
    // these when installed (the members they fill are the application's
    // DocumentParts()). An empty step does nothing.
    struct DocumentSteps {
        std::function<void(VZS_ToolManagerPtr& drawing, VZS_ToolManagerPtr& scenePlanning)> createCommonCtrl;
        std::function<void(VZS_ToolManagerPtr& drawing, VZS_ToolManagerPtr& scenePlanning)> createApplicationCrtl;
        std::function<void()> createWindows;
        std::function<void()> clearWindows;
        std::function<void(VZS_EditorEnvironment* environment)> deleteEditorsView;
        std::function<void()> deleteApplicationCrtl;
        std::function<void()> clearStatusBar;
        std::function<void()> buildMenus;
    };

    // The new-project dialog: run with a parent (show false: not shown, its
    // initial values answer); false when cancelled.
    struct NewProjectDialog {
        std::function<bool(QWidget* parent, bool show, VZS_NewProjectParams& params)> run;
    };

    // What the status bar and the window titles read of the editors: the
    // interactive playback (playing, measured frame rate), the canvas windows
    // showing the drawing and camera environments (null when none), the
    // drawing view's render context, and the timeline and exposure-sheet
    // titles.
    struct EditorStatus {
        std::function<bool()> isPlaying;
        std::function<float()> frameRate;
        std::function<QWidget*()> drawingWindow;
        std::function<QWidget*()> cameraWindow;
        std::function<CGraphicOps*()> drawingRenderContext;
        std::function<void()> updateTimelineTitle;
        std::function<bool()> exposureSheetExists;
        std::function<void()> updateExposureSheetTitle;
    };

    // The side web-message dialog (subsystem 25) the start page is nested
    // in: made around the page for a web-message context with the pictures
    // of its show and hide buttons (used when arrows is true); whether its
    // web messages are shown. Without it the page sits in a plain dialog.
    struct SideWebMessageDialog {
        std::function<QDialog*(QDialog* nested, int context, const QPixmap& left, const QPixmap& right,
                               bool arrows, QWidget* parent)>
            create;
        std::function<bool(QDialog* dialog)> showsWebMessages;
    };

    // ---- application commands: previews, exports, playback dialogs ----
    // The exporters (subsystem 22): the two preview exporters (new, owned by
    // the caller), the full export with its dialog and the one-step exports.
    // The full export fills file (the written file), playAfter (the user
    // asked to play it), report, and upload (the client of a web target,
    // owned by the caller from then on).
    struct Exporters {
        std::function<EX_PreviewExporterInterface*()> newMovieExporter;
        std::function<EX_PreviewExporterInterface*()> newFlashExporter;
        std::function<void(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& playAfter,
                           UT_String& report, QWidget* parent, EX_WebExporterInterface*& upload)>
            userExport;
        std::function<void(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, QWidget* parent)> jpgExport;
        std::function<void(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, UT_String& report,
                           QWidget* parent)>
            snapshotExport;
        std::function<void(CAnimationSetObj* project, VL_View* view, PL_FileSpec& file, bool& flag,
                           UT_String& report, QWidget* parent)>
            pdfExport;
        std::function<void(CAnimationSetObj* project, VL_View* view, UT_String& report, QWidget* parent)>
            printerExport;
        // The export dialog the full export runs (VZSApplication::CreateExportDialog).
        std::function<EX_ExportDialogInterface*(const std::vector<EX_ExporterBase*>& exporters,
                                                CAnimationSetObj* project, QWidget* parent)>
            createExportDialog;
    };
    // The playback dialogs (subsystem 23): the modal movie player (it may
    // throw a std::exception), the SWF player page made for a movie (its web
    // address on the playback server, or its path when there is no server;
    // empty when there is no page), the SWF preview file, and the media
    // framework's sticky error.
    struct PlaybackDialogs {
        std::function<void(const PL_FileSpec& file, bool controls, bool loop, const UT_String* report,
                           QWidget* parent)>
            playMovie;
        std::function<UT_String(const PL_FileSpec& swf, const UT_String* report)> swfPlayerPage;
        std::function<PL_FileSpec()> swfPreviewFile;
        std::function<int()> stickyError;
        std::function<void()> clearStickyError;
    };
    // The undoable change of the project's frame rate and camera size
    // (subsystem 14): a new command the caller executes and deletes.
    struct AnimationPropertiesCommand {
        std::function<UT_Command*(CAnimationSetObj* project, int frameRate, int width, int height)> create;
    };
    std::optional<Exporters> exporters;
    std::optional<PlaybackDialogs> playbackDialogs;
    std::optional<AnimationPropertiesCommand> animationPropertiesCommand;
    // The shell's own editor status (playback, canvas windows, render
    // context, titles), read from the application; installed unless one is.
    void InstallEditorStatus();

    static VZS_ComponentFactory& Instance();
    // Empties every kind (tests).
    void Reset();

    std::optional<MediaCheck> mediaCheck;
    std::optional<SharedGLContext> sharedGLContext;
    std::optional<CanvasWindows> canvasWindows;
    std::optional<WebMessages> webMessages;
    std::optional<ColourPicker> colourPicker;
    std::optional<FavoriteColor> favoriteColor;
    std::vector<PreferencePage> preferencePages;
    std::optional<GuiPreferences> guiPreferences;
    std::optional<WorkingDocument> workingDocument;
    std::optional<DocumentCommands> documentCommands;
    std::optional<RecentFiles> recentFiles;
    std::optional<ToolManagers> toolManagers;
    std::optional<LayoutManager> layoutManager;
    std::optional<TemplateLibrary> templateLibrary;
    std::optional<ArtLibrary> artLibrary;
    std::optional<OnionSkin> onionSkin;
    std::optional<Panels> panels;
    std::optional<ProjectSettings> projectSettings;
    std::optional<DocumentViews> documentViews;
    std::optional<CanvasViews> canvasViews;
    std::optional<EditorEnvironments> editorEnvironments;
    std::optional<PlaybackControl> playbackControl;
    std::optional<Timeline> timeline;
    std::optional<ExposureSheet> exposureSheet;
    std::optional<FunctionEditor> functionEditor;
    std::optional<SceneList> sceneList;
    std::optional<PropertyBar> propertyBar;
    std::optional<PropertyTabs> propertyTabs;
    std::optional<ImageAcquisition> imageAcquisition;
    std::optional<SoftenEdges> softenEdges;
    std::optional<TwinToolManagers> twinToolManagers;
    std::optional<DropDownHandlers> dropDownHandlers;
    std::optional<DocumentSteps> documentSteps;
    std::optional<NewProjectDialog> newProjectDialog;
    std::optional<EditorStatus> editorStatus;
    std::optional<SideWebMessageDialog> sideWebMessageDialog;

    // The registrations the shell brings itself, used until a library
    // installs its own: the image-codec check as the media check, the canvas
    // library's shared context, the GUI preference set (PR_PrefsGUI), the
    // working document (VZSWorkingDocument), the new-project dialog
    // (VZS_NewProjectDlg), the project settings (without an open project,
    // the frame rate and camera size new projects start with). Reset does
    // not reinstall them.
    void InstallShellDefaults();
};
