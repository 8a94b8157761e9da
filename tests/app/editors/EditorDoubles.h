#pragma once
// Recording doubles for every editor and panel kind the shell makes around
// a working document, installed in the component factory; each writes what
// it is asked into one call log. The fixture opens a new project as the
// working document (the whole set-up runs), in a chosen layout mode, with
// the panel forms in a resource folder of its own.

#include "app/shell/AppTestSupport.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "app/editors/VZS_EditorInterfaces.h"
#include "gui/panels/GUT_BasePanelDlg.h"
#include "gui/panels/GUT_PropertyPanel.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>

// Every call the doubles saw, in order.
QStringList& EditorLog();
// The log lines that start with one of the prefixes, in order.
QStringList LogLinesStarting(const QStringList& prefixes);

class DrawingToolsDouble : public DT_DrawingToolManagerInterface {
public:
    ~DrawingToolsDouble() override;
    void SetTwinToolManager(VZS_ToolManager* twin) override { m_twin = twin; }
    void SetCurrentToolManager(bool current) override;
    bool IsCurrentToolManager() const override { return m_current; }
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
    int GetDrawingToolID() const override { return toolId; }
    bool isGrabbingKeyBoard() const override { return false; }
    bool ToolInUse() const override { return false; }
    void OnCycleZoom() override {}
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&) override {}
    void OnUpdateZoomTool(GUT_CmdUI*) override {}
    void OnUpdateGrabberTool(GUT_CmdUI*) override {}
    void OnZoomTool() override {}
    void OnGrabberTool() override {}
    void SetDrawingView(CCanvasViewInterface* view) override;
    CCanvasViewInterface* GetDrawingView() const override { return m_view; }

    bool m_current = false;
    int toolId = 0;

private:
    VZS_ToolManager* m_twin = nullptr;
    CCanvasViewInterface* m_view = nullptr;
};

class SceneToolsDouble : public SP_ScenePlanningToolManagerInterface {
public:
    explicit SceneToolsDouble(SPO_SettingsMgr* settings) : m_settings(settings) {}
    ~SceneToolsDouble() override;
    void SetTwinToolManager(VZS_ToolManager* twin) override { m_twin = twin; }
    void SetCurrentToolManager(bool current) override;
    bool IsCurrentToolManager() const override { return m_current; }
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
    int GetCurrentToolID() const override { return 0; }
    void OnSceneZoomTool() override {}
    void OnSceneGrabberTool() override {}
    void OnUpdateSceneZoomTool(GUT_CmdUI*) override {}
    void OnUpdateSceneGrabberTool(GUT_CmdUI*) override {}
    void SetCameraView(CSceneViewInterface* view) override;
    void SetTopView(CSceneViewInterface* view) override;
    void SetSideView(CSceneViewInterface* view) override;
    void SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface* handler) override;
    SPO_SettingsMgr* GetSettingsMgr() const override { return m_settings; }

    bool m_current = false;

private:
    VZS_ToolManager* m_twin = nullptr;
    SPO_SettingsMgr* m_settings;
};

// The canvas views of the four environments.
template <class Base>
class ViewDouble : public QObject, public Base {
public:
    explicit ViewDouble(const char* name)
    {
        setObjectName(QString::fromLatin1(name));
        EditorLog() << "canvas view " + objectName();
    }
    ~ViewDouble() override { EditorLog() << objectName() + " deleted"; }
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override
    {
        ++invalidations;
        EditorLog() << objectName() + " invalidated";
    }
    void SetEnvironment(VZSEditorEnvironmentInterface* environment) override
    {
        EditorLog() << objectName() + " environment " +
                           (environment ? environment->GetName().ToQString() : QStringLiteral("none"));
    }

    int invalidations = 0;
};

class DrawingViewDouble : public ViewDouble<CDrawingViewInterface> {
public:
    using ViewDouble::ViewDouble;
    DS_StaticLightTableControl* GetStaticLightTableControl() override;
    void UpdateStatusBar(const UT_Point&) override {}
};
class SceneViewDouble : public ViewDouble<CSceneViewInterface> {
public:
    using ViewDouble::ViewDouble;
    bool BuildPickingCanvas() override { return false; }
    CScenePickableInterface* PerformPicking(const UT_Point&, bool) override { return nullptr; }
    void SetDrawSelectionAndDecorationNow(bool) override {}
    void ValidatePosition() override {}
    void Repaint() override {}
};

// Whichever double a canvas view is.
QObject* AsObject(CCanvasViewInterface* view);
int Invalidations(CCanvasViewInterface* view);

class EnvironmentDouble : public VZSEditorEnvironmentInterface {
public:
    EnvironmentDouble(const UT_String& name, VZS_ToolManagerPtr drawing, VZS_ToolManagerPtr scene, VL_View* view,
                      CCanvasViewInterface* canvas);
    ~EnvironmentDouble() override;
    UT_String GetName() const override { return m_name; }
    DT_DrawingToolManagerInterface* GetDrawingToolManager() const override;
    SP_ScenePlanningToolManagerInterface* GetScenePlanningToolManager() const override;
    VL_View* GetView() const override { return m_view; }
    CCanvasViewInterface* GetCanvasView() const override { return m_canvas; }
    CScrollDrawViewInterface* GetHost() const override { return m_host; }
    void SetHost(CScrollDrawViewInterface* host) override { m_host = host; }

private:
    UT_String m_name;
    VZS_ToolManagerPtr m_drawing;
    VZS_ToolManagerPtr m_scene;
    VL_View* m_view;
    CCanvasViewInterface* m_canvas;
    CScrollDrawViewInterface* m_host = nullptr;
};

// The focusable canvas widget inside a canvas window.
class CanvasWidgetDouble : public QWidget, public VZSCanvasImplementationInterface {
public:
    explicit CanvasWidgetDouble(QWidget* parent);
    CCanvasViewInterface* GetCanvasView() const override;
};

class CanvasWindowDouble : public QWidget, public CScrollDrawViewInterface {
public:
    explicit CanvasWindowDouble(const char* name);
    ~CanvasWindowDouble() override;
    QWidget* widget() override { return this; }
    VZSEditorEnvironmentInterface* GetEditorEnvironment() const override { return m_env; }
    void SetEditorEnvironment(VZSEditorEnvironmentInterface* environment) override;
    void OnShowHideToolbar() override {}
    void OnCustomizeToolbar() override {}
    void OnUpdateShowHideToolbar(GUT_CmdUI*) override {}
    void OnUpdateCustomizeToolbar(GUT_CmdUI*) override {}

    CanvasWidgetDouble* canvas;

private:
    QString m_name;
    VZSEditorEnvironmentInterface* m_env = nullptr;
};

class PlaybackDouble : public QObject, public CInteractivePlaybackControlInterface {
public:
    explicit PlaybackDouble(QObject* parent);
    ~PlaybackDouble() override;
    void OnPlayStop() override { playing = !playing; }
    void OnUpdatePlayStop(GUT_CmdUI*) override {}
    bool InPlayback() const override { return playing; }
    float MeasuredFrameRate() const override { return 0.f; }

    bool playing = false;
};

// A property panel of any kind: the property bar and the form-built ones.
class PropertyPanelDouble : public GUT_PropertyPanel {
public:
    PropertyPanelDouble(QWidget* parent, const QString& name);
    ~PropertyPanelDouble() override;
    void FinishCreate() override;
    void Refresh() override {}
    void SetWorkingDoc(TUI_DocumentInterface*) override {}
};

class TextPanelDouble : public GUT_BasePanelDlg {
public:
    TextPanelDouble(QWidget* parent, const QString& name);
    ~TextPanelDouble() override;
    void FinishCreate() override;
    void Refresh() override {}
};

class SoftenEdgesDouble : public DT_SoftenEdgeDlgInterface {
public:
    ~SoftenEdgesDouble() override;
    void SetNum(int steps) override;
    void SetWidth(int width) override;
    int GetNum() const override { return m_steps; }
    int GetWidth() const override { return m_width; }
    int Exec() override;

    // What the user does when the dialog runs.
    static inline int userSteps = 7;
    static inline int userWidth = 3;
    static inline int answer = 0;

private:
    int m_steps = 0;
    int m_width = 0;
};

// Installs every kind (and the form classes) with the doubles above.
void InstallEditorDoubles();

class EditorTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new project as the working document in the given layout mode
    // (TUI_Layout::kDocking or kFloating); the lines its set-up logged.
    std::string NewDocument(int layoutMode);
    // Closes it (the whole tear-down runs).
    void CloseDocument();

    // The forms the panels load; a form left out or damaged here fails.
    void WriteForm(const QString& file, const QString& rootClass);
    void WriteDamagedForm(const QString& file);

    QTemporaryDir resources;

private:
    int m_previousMode = 0;
};
