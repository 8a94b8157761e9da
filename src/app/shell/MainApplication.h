#pragma once
// The one application object: command line, localisation and translations
// while it is made; the fixed start-up sequence (ManageStartup); the
// application-wide event filter, handed-over documents, quitting and the
// last-window rules; the window helpers of the main window; and the
// destructor, which stores preferences, shortcuts and recent files before it
// tears everything down. Parts above the shell are reached only through
// VZS_ComponentFactory; a kind nobody installed is skipped.

#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/VZS_DocumentParts.h"
#include "app/startup/SU_ProjectWizardInterface.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "app/commands/VZS_RecentFileList.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "gui/dialogs/WM_AppContext.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QStringList>

#include <list>
#include <map>
#include <vector>

class TB_ArtLibraryInterface;

class GUT_BasePanelDlg;
class GUT_CmdUI;
class GUT_LanguageMenuHandler;
class GUT_PageFormatMenuHandler;
class GUT_SkinMenuHandler;
class GUT_TutorialsMenuHandler;
class QLabel;
class QMenuBar;

class GUT_PropertyPanel;
class UI_DropDownMenu;
class VZS_AcceleratorHandler;
class VZSDocument;
class VZS_RecentFileList;
class MainMainWindow;
class TUI_LayoutManagerInterface;
class QSplashScreen;
class QStatusBar;
class QTimer;
class QTranslator;
class TUI_Window;
class UI_StyleSheet;
class UT_Progress;
class UI_StyleSheetEditor;
class QDialog;
class SU_Tutorial;
class AS_SceneExportIterator;
struct CM_Rgba;
class EX_WebExporterInterface;

class MainApplication : public QApplication,
                        public AS_CellIteratorObserverInterface,
                        public AS_DopeSheetObserverInterface,
                        public WM_AppContext {
    Q_OBJECT
public:
    MainApplication(int& argc, char** argv);
    ~MainApplication() override;

    static MainApplication* Instance();

    // ---- start-up ----
    virtual void ManageStartup();
    void InitMacApplication();
    // The first slot of the start-action table, or null for none.
    static const char* StartActionSlot(bool documentHandedOver, int preferredStartup);
    // The command-line rule: which editing mode the arguments ask for.
    enum class EditMode { None, Layout, Style };
    static EditMode EditModeOf(const QStringList& arguments);
    // The first argument after the program name, other than the editing
    // word, that names an existing file; empty when none does.
    static QString HandedOverFileOf(const QStringList& arguments);

    void ApplyStyleSheet(const UT_String& path);
    // Which sheet ApplyStyleSheet chooses from a list: the one at path, else a
    // valid "Default_mac" passed before it, else the first; null for none.
    // path must not be empty.
    static const UI_StyleSheet* ChooseStyleSheet(const std::list<UI_StyleSheet>& sheets, const UT_String& path);
    static void GetStyleList(std::list<UT_String>& names);

    // The three caches of the cache manager and their shared budget.
    static void SetUpCaches(long long totalBytes);
    // The canvas back end for a renderer preference: true when the canvas
    // windows use OpenGL.
    bool SetUpCanvasBackEnd(int rendererType);

    // ---- events, quit, documents ----
    bool eventFilter(QObject* object, QEvent* event) override;
    bool event(QEvent* event) override;
    bool GetPreventShortcuts() const;
    // A document handed over by the system (the command line or a file-open
    // event). Ignored while a modal or popup window is active.
    void HandOverDocument(const QString& path);
    virtual void InitFor(const QString& path);
    virtual bool CloseWorkingDoc(bool quitting);

    // ---- the working document's set-up and tear-down ----
    // Builds everything that depends on the working document, in a fixed
    // order (tools, views, panels, windows, observers, drop-down menus,
    // layout, style sheet, menus); nothing without a working document.
    virtual void OnNewDocument();
    // Tears down what OnNewDocument built while the project still exists
    // (the document's destructor calls it); nothing without a working
    // document. Afterwards every member of DocumentParts is null.
    virtual void OnCloseDocument();
    // The working document or null.
    VZSDocument* GetWorkingDoc() const;
    VZS_RecentFileList* GetRecentFileList() const;
    // Opens a project as the working document (the open one closes first);
    // the arrow cursor comes back afterwards.
    void fileOpen(const PL_FileSpec& file);
    // The steps the later parts fill. Each runs the factory's document step
    // of the same name when one is installed, else does nothing.
    virtual void CreateCommonCtrl(VZS_ToolManagerPtr& drawingTools, VZS_ToolManagerPtr& sceneTools);
    virtual void CreateApplicationCrtl(VZS_ToolManagerPtr& drawingTools, VZS_ToolManagerPtr& sceneTools);
    virtual void CreateWindows();
    virtual void ClearWindows();
    virtual void DeleteEditorsView(VZS_EditorEnvironment* environment);
    virtual void DeleteApplicationCrtl();
    virtual void UpdateOnionSkinSettings();
    // Closing the start page: it is hidden (and detached from its parent
    // when asked, so it leaves the main window's layout).
    virtual void CloseStartPage(bool detach);
    // The start page when one exists (the document commands' kind).
    QWidget* StartPage() const;
    // Places the start page: in docking mode centred in the main window's
    // central widget, otherwise centred on the primary screen's available
    // area at its own size.
    void LayoutProjectWizard();
    // The new-project dialog: run it (show false: only its initial values)
    // and fill params; false when it was cancelled or there is none. The
    // factory's new-project dialog kind answers when installed.
    virtual bool AskNewProjectParams(QWidget* parent, bool show, VZS_NewProjectParams& params);

    // The start page's content from "forms/SU_ProjectWizard.ui" (null and a
    // message when the form cannot be built), finished and connected.
    virtual SU_ProjectWizardInterface* CreateWelcomeScreen(QWidget* parent);
    void BuildWelcomeScreen();
    SU_ProjectWizardInterface* WelcomeScreen() const { return m_welcomeScreen; }
    // A chosen start-page entry: a project of the program is opened (true),
    // anything else gets "File not compatible." (false).
    bool OnOpenProjectFile(const SU_Tutorial& entry);
    // Opens an http or https address in the browser; anything else, or any
    // address with isFile set, is a local file handed to the desktop by
    // OpenExternFile's rules. False when refused.
    static bool ShowURL(const UT_String& address, bool isFile);
    // Opens the SWF player's page (a web address, or a file's path) in the
    // user's browser. When no browser can be started the user is told what
    // failed through the message gateway; false then.
    static bool OpenPlayerPage(const UT_String& page);
    // What the set-up built; null and empty while no document is open.
    VZS_DocumentParts& DocumentParts() { return m_parts; }
    const std::vector<UI_DropDownMenu*>& DropDownMenus() const { return m_dropDownMenus; }
    // The steps OnNewDocument and OnCloseDocument ran, in order
    // ("new 1 recent list", ..., "close 11 drop-down menus"); other
    // components may add their own lines between them.
    QStringList& DocumentTrace() { return m_documentTrace; }
    virtual void OnPreferencesChanged(const QString& previousGlobalTemplateFolder);
    // What's This: the widget that had the focus before the mode started.
    static void SetCachedFocusOwner(QWidget* widget);

    // ---- windows ----
    virtual MainMainWindow* CreateMainWindow();
    void ShowHide(QWidget* window);
    void HideWidgetSheets(QWidget* widget);
    bool DoesWidgetHaveSheets(const QWidget* widget) const;
    bool ShouldHideFloatingWindow() const;
    bool DoScrollDrawViewHaveToolBar() const;

    // ---- accessors ----
    UI_Accelerators& Accelerators() { return m_accelerators; }
    MainMainWindow* MainWindow() const { return m_mainWindow; }
    TUI_LayoutManagerInterface* LayoutManager() const { return m_layoutManager; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    UI_StyleSheetEditor* StyleSheetEditor() const { return m_styleEditor; }
    QSplashScreen* Splash() const { return m_splash; }
    const UT_String& Language() const { return m_language; }
    const QString& HandedOverDocument() const { return m_handedOver; }
    bool StartupDone() const { return m_startupDone; }
    bool LayoutEditing() const { return m_layoutEditing; }
    bool StyleEditing() const { return m_styleEditing; }
    bool UsesOpenGL() const { return m_useOpenGL; }
    QWidget* LastClosedWindow() const { return m_lastClosed; }
    const QString& StartAction() const { return m_startAction; }
    // The steps start-up ran, in order ("1 splash", ..., "21 restore state").
    const QStringList& StartupTrace() const { return m_trace; }
    // The menu translator when the preferred localisation is not English.
    QTranslator* MenuTranslator() const { return m_menuTranslator; }
    QTranslator* ProgramTranslator() const { return m_programTranslator; }
    QTranslator* ToolkitTranslator() const { return m_toolkitTranslator; }
    QStringList HelpSearchPaths() const { return m_helpSearchPaths; }

    // ---- menu bar (app/menus/MainApplication_Menus.cpp) ----
    // The menu bar is the main window's own; null before the main window.
    QMenuBar* GlobalMenuBar() const;
    void LoadActions(const UT_String& fileName);
    // Rebuilds the menu bar from the menu file, in the fixed order of the
    // top-level menus, and equips the menus the program fills itself.
    virtual void BuildMenus();
    // The top-level menus of the last build by translated title.
    const std::map<UT_String, RM_GuiResource::tMenuBarElem>& MenuMap() const { return m_menuMap; }
    VZS_AcceleratorHandler* AcceleratorHandler() const { return m_acceleratorHandler; }
    VZS_RecentFileList* RecentFileList() const { return m_recentFiles.data(); }
    GUT_TutorialsMenuHandler* TutorialsMenuHandler() const { return m_tutorialsHandler; }
    GUT_LanguageMenuHandler* LanguageMenuHandler() const { return m_languageHandler; }
    GUT_SkinMenuHandler* SkinMenuHandler() const { return m_skinHandler; }
    GUT_PageFormatMenuHandler* PageFormatMenuHandler() const { return m_pageFormatHandler; }
    // The page format chosen in the menu: nothing here.
    virtual void resetPageFormat() {}

    // ---- status bar and titles (app/menus/MainApplication_Status.cpp) ----
    void SetupStatusBar();
    void SetStatusBarLongMessage(const UT_String& text);
    void SetStatusBarFirstShortMessage(const UT_String& text);
    void SetStatusBarSecondShortMessage(const UT_String& text);
    void SetStatusBarFrameRateMessage(const UT_String& text);
    virtual void ClearStatusBar();
    void RefreshStatusBar();
    void GetSplinePointPos(UT_String& text, const UT_String& elementName) const;
    UT_String GetTitle() const;
    void SetupMainWindowTitle();
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    // The four fields, null before SetupStatusBar.
    QLabel* StatusLongMessage() const { return m_longMessage; }
    QLabel* StatusFirstShortMessage() const { return m_shortMessage1; }
    QLabel* StatusSecondShortMessage() const { return m_shortMessage2; }
    QLabel* StatusFrameRate() const { return m_frameRateMessage; }

public slots:
    // After each user action: the titles follow the project's changed state.
    void RefreshTitleChangedState();
    void OnShowStatusBar();
    void OnUpdateShowStatusBar(GUT_CmdUI* cmd);
    void OnQuit();
    void OnLastWindowClosed();
    void CloseActiveWindow();
    void OnMinimizeWindow();
    void OnUpdateMinimizeWindow(GUT_CmdUI* cmd);
    void OnBringAllToFront();
    void OnUpdateBringAllToFront(GUT_CmdUI* cmd);
    void RefreshAllEditorsDelayed();
    // A workspace window became active; nothing in this product.
    virtual void TopLevelWindowActivated(int windowId);
    // The document commands. A document-commands kind installed with a run
    // member stands in for them (tests, another product's start page).
    // Those that close the open document or leave a dialog run their work on
    // the next event-loop turn, after every menu closed.
    void OnFileOpenRegistered();
    void OnOpenProjectWizard();
    void OpenLastDocuement();
    void OnFileOpen();
    void OnFileOpenIndirect();
    void OnStartingFileNewWizard();
    void OnFileNew();
    void OnFileNewIndirect();
    void OnFileNewWizard();
    void OnFileNewWizardIndirect();
    void OpenRecent(int position);
    void OnFileClose();
    void OnUpdateFileClose(GUT_CmdUI* cmd);
    // A start page dismissed without a result: the set-up goes and a new
    // start page is built. Nothing in the program calls it.
    void OnProjectWizardDone();
    // The global template libraries: saved with the document's save of
    // globals only, enabled while the library browser exists and a global
    // library changed; reloaded by the browser.
    void OnSaveGlobalTemplates();
    void OnUpdateSaveGlobalTemplates(GUT_CmdUI* cmd);
    void OnReloadVZSTemplates();
    void OnSwitchFileFormat();
    // The start page's choices: a project file, a tutorial entry (a web
    // page, a project or another file), a new project with its values.
    void OnOpenProjectFile();
    void OnOpenExistingFile();
    void OnCreateNewProject();
    // The settings dialogs and the about box.
    void OnShowPreferences();
    void OnShowAnimProperties();
    void OnUpdateShowAnimProperties(GUT_CmdUI* cmd);
    void OnAppAbout();

    // ---- application commands (app/commands/MainApplication_*.cpp) ----
    // Moving the global cursor: frames, drawings, elements.
    void OnGlobalNextFrame();
    void OnUpdateGlobalNextFrame(GUT_CmdUI* cmd);
    void OnGlobalPrevFrame();
    void OnUpdateGlobalPrevFrame(GUT_CmdUI* cmd);
    void OnGlobalNextDrawing();
    void OnUpdateGlobalNextDrawing(GUT_CmdUI* cmd);
    void OnGlobalPrevDrawing();
    void OnUpdateGlobalPrevDrawing(GUT_CmdUI* cmd);
    void OnFirstFrame();
    void OnUpdateFirstFrame(GUT_CmdUI* cmd);
    void OnLastFrame();
    void OnUpdateLastFrame(GUT_CmdUI* cmd);
    void OnNextFrameBigStep();
    void OnUpdateNextFrameBigStep(GUT_CmdUI* cmd);
    void OnPreviousFrameBigStep();
    void OnUpdatePreviousFrameBigStep(GUT_CmdUI* cmd);
    void OnGlobalNextLevel();
    void OnUpdateGlobalNextLevel(GUT_CmdUI* cmd);
    void OnGlobalPrevLevel();
    void OnUpdateGlobalPrevLevel(GUT_CmdUI* cmd);
    void OnGlobalNextDopeSheetLevel();
    void OnUpdateGlobalNextDopeSheetLevel(GUT_CmdUI* cmd);
    void OnGlobalPrevDopeSheetLevel();
    void OnUpdateGlobalPrevDopeSheetLevel(GUT_CmdUI* cmd);
    // Onion skin, automatic light table, outlines and key-frame snapping.
    void OnTurnOnOffOnion();
    void OnUpdateTurnOnOffOnion(GUT_CmdUI* cmd);
    void OnTurnOnOffOnionMenu();
    void OnUpdateTurnOnOffOnionMenu(GUT_CmdUI* cmd);
    void OnAutoLightTable();
    void OnUpdateAutoLightTable(GUT_CmdUI* cmd);
    void OnAutoLightTableMenu();
    void OnUpdateAutoLightTableMenu(GUT_CmdUI* cmd);
    void OnPreviousDrawingNone();
    void OnUpdatePreviousDrawingNone(GUT_CmdUI* cmd);
    void OnPreviousDrawingOne();
    void OnUpdatePreviousDrawingOne(GUT_CmdUI* cmd);
    void OnPreviousDrawingTwo();
    void OnUpdatePreviousDrawingTwo(GUT_CmdUI* cmd);
    void OnPreviousDrawingThree();
    void OnUpdatePreviousDrawingThree(GUT_CmdUI* cmd);
    void OnNextDrawingNone();
    void OnUpdateNextDrawingNone(GUT_CmdUI* cmd);
    void OnNextDrawingOne();
    void OnUpdateNextDrawingOne(GUT_CmdUI* cmd);
    void OnNextDrawingTwo();
    void OnUpdateNextDrawingTwo(GUT_CmdUI* cmd);
    void OnNextDrawingThree();
    void OnUpdateNextDrawingThree(GUT_CmdUI* cmd);
    void OnPreviousDrawingCycle();
    void OnUpdatePreviousDrawingCycle(GUT_CmdUI* cmd);
    void OnNextDrawingCycle();
    void OnUpdateNextDrawingCycle(GUT_CmdUI* cmd);
    void OnShowOutlineOnSelection();
    void OnUpdateShowOutlineOnSelection(GUT_CmdUI* cmd);
    void OnShowOutlineOnOnionSkin();
    void OnUpdateShowOutlineOnOnionSkin(GUT_CmdUI* cmd);
    void OnSnapLastKeyFrame();
    void OnUpdateSnapLastKeyFrame(GUT_CmdUI* cmd);
    // Previews, exports, interactive playback and capture.
    void OnPlayMovie();
    void OnUpdatePlayMovie(GUT_CmdUI* cmd);
    void OnDMPlaySceneAll();
    void OnUpdateDMPlaySceneAll(GUT_CmdUI* cmd);
    void OnDMPlaySceneSelection();
    void OnUpdateDMPlaySceneSelection(GUT_CmdUI* cmd);
    void OnSPPlayScene();
    void OnUpdateSPPlayScene(GUT_CmdUI* cmd);
    void OnQuickFlashExport();
    void OnUpdateQuickFlashExport(GUT_CmdUI* cmd);
    void OnFlipLoopPlayStop();
    void OnUpdateFlipLoopPlayStop(GUT_CmdUI* cmd);
    void OnAppExport();
    void OnUpdateAppExport(GUT_CmdUI* cmd);
    void OnJpgExport();
    void OnUpdateJpgExport(GUT_CmdUI* cmd);
    void OnSnapshotExport();
    void OnUpdateSnapshotExport(GUT_CmdUI* cmd);
    void OnPdfDrawingExport();
    void OnUpdatePdfDrawingExport(GUT_CmdUI* cmd);
    void OnPrinterExport();
    void OnUpdatePrinterExport(GUT_CmdUI* cmd);
    void OnPrintCurrentFrame();
    void OnUpdatePrintCurrentFrame(GUT_CmdUI* cmd);
    void OnStartImageAcquisition();
    void OnMenuStartImageAcquisition();
    void OnUpdateMenuStartImageAcquisition(GUT_CmdUI* cmd);
    // The favourite-colour panel with its spectrum, a floating window made on
    // first showing (Window > Favourite Colours).
    void OnShowFavoriteColors();
    void OnUpdateShowFavoriteColors(GUT_CmdUI* cmd);
    // Help documents and pages, context help, the twin view tools.
    void OnHelp();
    void OnHelpPDF();
    void OnGettingStarted();
    void ShowQuickStartVideo();
    void OnMoreClipArtPage();
    // Each help document's command is there while its document is shipped.
    void OnUpdateHelp(GUT_CmdUI* cmd);
    void OnUpdateHelpPDF(GUT_CmdUI* cmd);
    void OnUpdateGettingStarted(GUT_CmdUI* cmd);
    void UpdateShowQuickStartVideo(GUT_CmdUI* cmd);
    void OnUpdateMoreClipArtPage(GUT_CmdUI* cmd);
    void OnProductHomePage();
    void OnContextHelp();
    void OnZoomTool();
    void OnUpdateZoomTool(GUT_CmdUI* cmd);
    void OnGrabberTool();
    void OnUpdateGrabberTool(GUT_CmdUI* cmd);
    void OnCycleZoom();
    // The scene's rotate tool.
    void OnSceneRotateTool();
    void OnUpdateSceneRotateTool(GUT_CmdUI* cmd);
    // The scene's select and skew tools.
    void OnSceneSelectTool();
    void OnUpdateSceneSelectTool(GUT_CmdUI* cmd);
    void OnSceneSkewTool();
    void OnUpdateSceneSkewTool(GUT_CmdUI* cmd);


    // ---- editors and panels of the working document ----
    // Every member below is null while no document is open; the factories
    // make them in a fixed order and the deleters take them away in reverse.
    virtual bool LibraryIsVisible() const { return false; }
    // Each factory fills the member it is given; one whose panel does not
    // exist in the current layout mode leaves it null. A deleter does
    // nothing on null and leaves null.
    virtual void CreateDopeSheetView(CDopeSheetViewInterface*& view);
    virtual void CreateFctEditor(SUI_FunctionEditorWndInterface*& window);
    virtual void CreateTimelineView(TL_TimelineCommandHandlerInterface*& handler, TL_TimelineInterface*& timeline,
                                    TL_DockWindowInterface*& dock);
    virtual void CreateTemplateBrowser(TB_FrameInterface*& browser, bool compact, const UT_String& text,
                                       bool preview, bool listFlag);
    virtual void CreateSceneListDlg(SQ_SceneListDlgInterface*& dialog);
    virtual void CreatePropertyTabsWindow(CPropertyTabsWindowInterface*& window);
    virtual void CreatePropertiesWnd(GUT_PropertyPanel*& bar);
    virtual void CreateFontWnd(GUT_BasePanelDlg*& panel);
    virtual void CreateColorWnd(GUT_PropertyPanel*& panel);
    virtual void CreateElementCellWnd(GUT_PropertyPanel*& panel);
    virtual void CreatePenWnd(GUT_PropertyPanel*& panel);
    virtual void CreateImageAcquisitionDlg(IA_ImageAcquisitionDialogInterface*& dialog);
    virtual void DeleteImageAcquisitionDlg(IA_ImageAcquisitionDialogInterface*& dialog);
    virtual void CreateFavoriteColorWnd(GUT_PropertyPanel*& panel);
    virtual void DeleteFavoriteColorWnd(GUT_PropertyPanel*& panel);
    void DeleteTemplateBrowser(TB_FrameInterface*& browser);
    // The art-library panel over the document's drawing tool manager,
    // without parent, connected to the project; nothing here makes one
    // unless the program was started with "--art-library".
    void CreateArtLibrary(TB_ArtLibraryInterface*& panel);
    void DeleteArtLibrary(TB_ArtLibraryInterface*& panel);
    void DeleteFctEditor(SUI_FunctionEditorWndInterface*& window);
    void DeleteTimelineView(TL_TimelineCommandHandlerInterface*& handler, TL_TimelineInterface*& timeline,
                            TL_DockWindowInterface*& dock);
    void DeletePropertyTabsWindow(CPropertyTabsWindowInterface*& window);
    void DeletePropertiesWnd(GUT_PropertyPanel*& bar);
    void DeleteFontWnd(GUT_BasePanelDlg*& panel);
    void DeleteColorWnd(GUT_PropertyPanel*& panel);
    void DeleteElementCellWnd(GUT_PropertyPanel*& panel);
    void DeletePenWnd(GUT_PropertyPanel*& panel);
    void DeleteSceneListDlg(SQ_SceneListDlgInterface*& dialog);

    // The tool manager keyboard and menu commands address; null without a
    // document.
    DT_ToolManagerInterface* GetCurrentToolManager() const;
    DT_DrawingToolManagerInterface* GetDrawingToolManager() const;
    TB_FrameInterface* GetTemplateBrowserPtr() const { return m_templateBrowser; }
    UI_Accelerators* GetAccelerators() const { return const_cast<UI_Accelerators*>(&m_accelerators); }
    // A view asks the other shown views to repaint 1000 ms after the last
    // such request (null: every view).
    void RefreshAllEditors(CCanvasViewInterface* view);
    bool RefreshPending() const;
    CCanvasViewInterface* RefreshExclusion() const { return m_refreshExclusion; }
    // True while the playback control exists and plays.
    bool InPlayback() const;
    // Runs the soften-edges dialog; a hidden modal progress window owned by
    // the caller when accepted, else null.
    UT_Progress* GetSoftenEdgesPars(int& steps, int& width, bool& accepted);
    virtual void TextToolBrushSizeToolSwapper(bool) {}
    // The onion skin and automatic light table the renderers read.
    int GetOnionSkinPreviousDrawing() const { return m_onionSkinOn ? m_onionPrevious : 0; }
    int GetOnionSkinNextDrawing() const { return m_onionSkinOn ? m_onionNext : 0; }
    bool AutoLightTableEnabled() const { return m_autoLightTable; }
    void SetOnionSkinState(bool on, int previous, int next)
    {
        m_onionSkinOn = on;
        m_onionPrevious = previous;
        m_onionNext = next;
    }
    void SetAutoLightTable(bool on) { m_autoLightTable = on; }
    // ---- application commands: playback, export, colour ----
    // Interactive playback started or stopped in the views (the playback
    // control calls these).
    virtual void OnInteractivePlaybackStart();
    virtual void OnInteractivePlaybackStop();
    // Renders the iterator's frames to a temporary movie and plays it; the
    // movie is gone afterwards, whatever happened.
    void PlayWithQuickTime(const AS_SceneExportIterator& iterator);
    // Shows a rendered file: an SWF in the browser, anything else in the
    // movie playback dialog.
    void ShowPlayback(const PL_FileSpec& file, const UT_String* report);
    // True while a preview export runs (a second request is then ignored).
    bool ExportInProgress() const { return m_exportInProgress; }
    // The colour picker's colour becomes the current pen style's colour.
    virtual void ChangeCurrentColor(const CM_Rgba& colour);
    // A pen in force still of "NoColor" (no colour panel chose a colour yet)
    // takes "DefaultColor", and the pen observers are told.
    static void GiveDrawingColourIfNone();

    // ---- editor and panel windows ----
    virtual void CreateEditorsView(VZSEditorEnvironmentInterface* environment);
    virtual void RemoveWindow(int windowId, bool deleteIt);
    virtual void OnSwitchToEditor(CScrollDrawViewInterface* canvasWindow, VZSEditorEnvironmentInterface* environment);
    void switchToDrawing(CScrollDrawViewInterface* canvasWindow);
    void switchToCamera(CScrollDrawViewInterface* canvasWindow);
    void switchToTop(CScrollDrawViewInterface* canvasWindow);
    void switchToSide(CScrollDrawViewInterface* canvasWindow);
    virtual void UpdateEditorWindowID() {}
    virtual void UpdateExposureSheetTitle() {}
    virtual void UpdateTimelineTitle() {}
    virtual bool XSheetInFocus() const { return false; }
    virtual bool DrawingViewInFocus() const { return false; }

    // ---- members, for the product class and tests ----
    // The environments, the playback control and the exposure-sheet view
    // are held in DocumentParts(); these read them as what the shell made.
    VZSEditorEnvironmentInterface* DrawingEnvironment() const;
    VZSEditorEnvironmentInterface* CameraEnvironment() const;
    VZSEditorEnvironmentInterface* TopEnvironment() const;
    VZSEditorEnvironmentInterface* SideEnvironment() const;
    CInteractivePlaybackControlInterface* PlaybackControl() const;
    TL_TimelineCommandHandlerInterface* TimelineCommandHandler() const { return m_timelineHandler; }
    TL_TimelineInterface* Timeline() const { return m_timeline; }
    TL_DockWindowInterface* TimelineDockWindow() const { return m_timelineDock; }
    SUI_FunctionEditorWndInterface* FunctionEditorWindow() const { return m_fctEditor; }
    CDopeSheetViewInterface* DopeSheetView() const;
    SQ_SceneListDlgInterface* SceneListDialog() const { return m_sceneList; }
    CPropertyTabsWindowInterface* PropertyTabsWindow() const { return m_propertyTabs; }
    GUT_PropertyPanel* PropertyBar() const { return m_propertyBar; }
    GUT_BasePanelDlg* TextPanel() const { return m_fontPanel; }
    GUT_PropertyPanel* ColourPanel() const { return m_colorPanel; }
    GUT_PropertyPanel* CellsPanel() const { return m_cellsPanel; }
    GUT_PropertyPanel* PenPanel() const { return m_penPanel; }
    IA_ImageAcquisitionDialogInterface* ImageAcquisitionDialog() const { return m_imageAcquisition; }
    const std::list<CScrollDrawViewInterface*>& CanvasWindows() const { return m_canvasWindows; }
    const std::map<TUI_Window*, CScrollDrawViewInterface*>& CanvasWindowMap() const { return m_canvasWindowMap; }

protected:
    // The docking layout mode holds now.
    bool IsDockingMode() const;
    // A panel made from a form: null (with a console line) when the form
    // cannot be loaded or does not make a panel.
    template <class Panel>
    Panel* LoadFormPanel(const char* form);

    TL_TimelineCommandHandlerInterface* m_timelineHandler = nullptr;
    TL_TimelineInterface* m_timeline = nullptr;
    TL_DockWindowInterface* m_timelineDock = nullptr;
    SUI_FunctionEditorWndInterface* m_fctEditor = nullptr;
    TB_FrameInterface* m_templateBrowser = nullptr;
    TB_ArtLibraryInterface* m_artLibrary = nullptr;
    SQ_SceneListDlgInterface* m_sceneList = nullptr;
    CPropertyTabsWindowInterface* m_propertyTabs = nullptr;
    GUT_PropertyPanel* m_propertyBar = nullptr;
    GUT_BasePanelDlg* m_fontPanel = nullptr;
    GUT_PropertyPanel* m_colorPanel = nullptr;
    GUT_PropertyPanel* m_favoriteColorPanel = nullptr;
    GUT_PropertyPanel* m_cellsPanel = nullptr;
    GUT_PropertyPanel* m_penPanel = nullptr;
    IA_ImageAcquisitionDialogInterface* m_imageAcquisition = nullptr;
    CCanvasViewInterface* m_refreshExclusion = nullptr;
    std::list<CScrollDrawViewInterface*> m_canvasWindows;
    std::map<TUI_Window*, CScrollDrawViewInterface*> m_canvasWindowMap;
    bool m_onionSkinOn = false;
    int m_onionPrevious = 1;
    int m_onionNext = 1;
    bool m_autoLightTable = false;
    // Application commands: the preview guard and the upload client the
    // last full export left (deleted at the next one).
    bool m_exportInProgress = false;
    EX_WebExporterInterface* m_uploadClient = nullptr;

protected:
    // Loads the localisation, the program's and the toolkit's translations.
    void SetUpLocalisation();

private:
    void Trace(const char* step);
    void DocumentStep(const char* step);
    // With vz.startup.timing's info on: start-up steps and the main window's
    // first paint are logged with the clock as they happen.
    static bool StartupTimingWanted();
    static void PrintStartupMark(const QByteArray& what);
    // True when an installed document-commands kind ran the slot instead.
    bool RunDocumentCommand(const char* slot);
    void SetWaitCursor(bool wait);
    [[noreturn]] void FailMediaCheck(const QString& message);

    UT_String m_language;
    UI_Accelerators m_accelerators;
    QString m_handedOver;
    bool m_startupDone = false;
    bool m_layoutEditing = false;
    bool m_styleEditing = false;
    bool m_useOpenGL = true;
    bool m_shortcutsLoaded = false;
    bool m_sharedContextMade = false;
    bool m_quitConnected = false;
    MainMainWindow* m_mainWindow = nullptr;
    TUI_LayoutManagerInterface* m_layoutManager = nullptr; // the workspace manager
    QStatusBar* m_statusBar = nullptr;
    QSplashScreen* m_splash = nullptr;
    UI_StyleSheetEditor* m_styleEditor = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QPointer<QWidget> m_lastClosed;
    QTranslator* m_menuTranslator = nullptr;
    QTranslator* m_programTranslator = nullptr;
    QTranslator* m_toolkitTranslator = nullptr;
    QString m_startAction;
    QStringList m_trace;
    QStringList m_helpSearchPaths;
    VZS_DocumentParts m_parts;
    std::vector<UI_DropDownMenu*> m_dropDownMenus;
    QStringList m_documentTrace;
    bool m_painted = false;
    bool m_historyRefreshPending = false;

    std::map<UT_String, RM_GuiResource::tMenuBarElem> m_menuMap;
    VZS_AcceleratorHandler* m_acceleratorHandler = nullptr;
    QPointer<VZS_RecentFileList> m_recentFiles;
    GUT_TutorialsMenuHandler* m_tutorialsHandler = nullptr;
    GUT_LanguageMenuHandler* m_languageHandler = nullptr;
    GUT_SkinMenuHandler* m_skinHandler = nullptr;
    GUT_PageFormatMenuHandler* m_pageFormatHandler = nullptr;
    bool m_firstMenuBuild = true;
    QLabel* m_longMessage = nullptr;
    QLabel* m_shortMessage1 = nullptr;
    QLabel* m_shortMessage2 = nullptr;
    QLabel* m_frameRateMessage = nullptr;

    // The start page the shell built: the dialog and the page nested in it.
    QPointer<QDialog> m_startPageDialog;
    QPointer<SU_ProjectWizardInterface> m_welcomeScreen;
    void DeleteStartPage();
};
