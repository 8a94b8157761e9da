/*
 * Replaces the editors, panels and tool managers of the application with objects that append short
 * text lines to a shared list, and supplies the fixture that runs them. SetUp puts factory
 * functions into VZS_ComponentFactory and UI_WidgetFactory and points the resource folder at a
 * temporary copy made of links. NewDocument then makes a document the working one and initialises
 * it, and whatever asks the factories for a component gets a double. Tests compare the order and
 * wording of the list returned by EditorLog, so changing a message or the place where it is logged
 * changes what they see. TearDown undoes the document, layout, resource folder and form classes
 * before the base fixture goes.
 */
#include "app/editors/EditorDoubles.h"

#include "app/document/VZSDocument.h"
#include "app/workspace/TUI_Layout.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "render/VL_View.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>

namespace {

// A canvas view interface is not itself a QObject, so this casts across to the QObject side of the
// concrete view. A null view, or one that is no QObject, gives "none".
QString Name(const CCanvasViewInterface* view)
{
    const QObject* o = view ? dynamic_cast<const QObject*>(view) : nullptr;
    return o ? o->objectName() : QStringLiteral("none");
}

// Tells the working document's project apart from a foreign one by address. With no working
// document set, a non-null project comes out as "other project", so a document has to be made the
// working one before its project is handed to the doubles.
QString ProjectName(CAnimationSetObj* project)
{
    if (!project)
        return QStringLiteral("null");
    VZSDocument* doc = VZSWorkingDocument::Get();
    return doc && doc->GetAnimationSet() == project ? QStringLiteral("project") : QStringLiteral("other project");
}

// The light table controller is only handed along; any distinct address.
int g_lightTableTag = 0;

class LayerListDouble : public TL_WebVorlLayerListInterface {
public:
    void NextLevel() override { EditorLog() << "layers next"; }
    void PreviousLevel() override { EditorLog() << "layers previous"; }
    // Stepping is allowed in both directions, so the answer never depends on the real contents of
    // a layer list.
    bool CanStepLevel(bool) const override { return true; }
};

class TimelineDouble : public TL_TimelineInterface {
public:
    ~TimelineDouble() override { EditorLog() << "timeline deleted"; }
    // The layer list is a member, so the pointer is valid only as long as this timeline lives.
    TL_WebVorlLayerListInterface* GetLayerList() override { return &m_layers; }
    void OnPlayForward() override {}
    void OnStopPlayback() override {}
    void ConnectToDataSet(CAnimationSetObj* project, AS_CellIteratorObservable* iterator,
                          SPO_SettingsMgr* settings) override
    {
        // The iterator is recognised by its address: the global one is logged as "cursor", while
        // null or any other iterator is logged as "no cursor".
        const bool global = iterator == &AS_GlobalCellIteratorObservable;
        EditorLog() << "timeline connected " + ProjectName(project) + (global ? " cursor" : " no cursor") +
                           (settings ? " settings" : " no settings");
    }
    void OnSceneModeSwitch() override { EditorLog() << "timeline scene mode switch"; }
    void SetSPToolManager(SP_ScenePlanningToolManagerInterface* tools) override
    {
        EditorLog() << QStringLiteral("timeline scene tools %1").arg(tools ? "set" : "none");
    }

private:
    LayerListDouble m_layers;
};

class HandlerDouble : public TL_TimelineCommandHandlerInterface {
public:
    HandlerDouble() { EditorLog() << "timeline handler made"; }
    ~HandlerDouble() override { EditorLog() << "timeline handler deleted"; }
    void SetTimeline(TL_TimelineInterface* timeline) override
    {
        EditorLog() << QStringLiteral("handler timeline %1").arg(timeline ? "set" : "none");
    }
    void SetDopeSheet(CDopeSheetObj* scene) override
    {
        EditorLog() << QStringLiteral("handler scene %1").arg(scene ? "set" : "none");
    }
};

class DockDouble : public TL_DockWindowInterface {
public:
    DockDouble() : m_native(new QWidget) { m_native->setObjectName("timeline native window"); }
    ~DockDouble() override
    {
        // m_native is a QPointer, which turns null if a Qt parent has already deleted the widget.
        // The delete then does nothing instead of freeing the window twice.
        delete m_native;
        EditorLog() << "timeline dock deleted";
    }
    void SetReference(TL_TimelineInterface* timeline) override
    {
        EditorLog() << QStringLiteral("dock reference %1").arg(timeline ? "set" : "none");
    }
    void Create() override { EditorLog() << "dock create"; }
    QWidget* GetNativeWindow() override { return m_native; }

private:
    QPointer<QWidget> m_native;
};

// Being both the widget and the interface, the object can be deleted from either side: by a Qt
// parent or by the holder of the interface.
class DopeSheetDouble : public QWidget, public CDopeSheetViewInterface {
public:
    DopeSheetDouble() { EditorLog() << "exposure sheet made"; }
    ~DopeSheetDouble() override { EditorLog() << "exposure sheet deleted"; }
    QWidget* widget() override { return this; }
    void NextLevel() override { EditorLog() << "exposure sheet next"; }
    void PreviousLevel() override { EditorLog() << "exposure sheet previous"; }
    void SetLightTableCtrl(DS_StaticLightTableControl* control) override
    {
        // The pointer is compared and never followed. It equals the tag exactly when it came from
        // DrawingViewDouble::GetStaticLightTableControl; null and any other address both log
        // "none".
        EditorLog() << QStringLiteral("exposure sheet light table %1")
                           .arg(static_cast<void*>(control) == &g_lightTableTag ? "of the drawing view" : "none");
    }
};

class FunctionEditorDouble : public CFunctionEditor2Interface {
public:
    void AddObservers() override { EditorLog() << "curve editor observers added"; }
    void RemoveObservers() override { EditorLog() << "curve editor observers removed"; }
    void OnCurveChanged(int type) override { EditorLog() << QStringLiteral("curve editor shows curve %1").arg(type); }
};

class FunctionEditorWindowDouble : public QWidget, public SUI_FunctionEditorWndInterface {
public:
    FunctionEditorWindowDouble() { EditorLog() << "curve editor window made"; }
    ~FunctionEditorWindowDouble() override { EditorLog() << "curve editor window deleted"; }
    QWidget* widget() override { return this; }
    CFunctionEditor2Interface* editor() override { return &m_editor; }

private:
    // Held by value, so the curve editor goes with its window and a pointer from editor() must not
    // be kept beyond it.
    FunctionEditorDouble m_editor;
};

class BrowserDouble : public QWidget, public TB_FrameInterface {
public:
    BrowserDouble() { EditorLog() << "library made"; }
    ~BrowserDouble() override { EditorLog() << "library deleted"; }
    QWidget* widget() override { return this; }
    void ConnectToAnimationSet(CAnimationSetObj* project) override
    {
        EditorLog() << "library connected " + ProjectName(project);
    }
    void ReloadVZSTemplates() override { EditorLog() << "library loads the product catalog"; }
    void setCaption(const QString& caption) override { EditorLog() << "library caption " + caption; }
};

class SceneListDouble : public QWidget, public SQ_SceneListDlgInterface {
public:
    // Qt::Window keeps the list a top-level window even when it has a parent. The parent still
    // owns it and deletes it with its other children.
    explicit SceneListDouble(QWidget* parent) : QWidget(parent, Qt::Window)
    {
        EditorLog() << QStringLiteral("scene list made %1").arg(parent ? "on the main window" : "without parent");
    }
    ~SceneListDouble() override { EditorLog() << "scene list deleted"; }
    QWidget* widget() override { return this; }
    void FinishCreate() override { EditorLog() << "scene list finished"; }
    void SetAnimationSet(CAnimationSetObj* project) override { EditorLog() << "scene list " + ProjectName(project); }
};

class PropertyTabsDouble : public QWidget, public CPropertyTabsWindowInterface {
public:
    explicit PropertyTabsDouble(QWidget* parent) : QWidget(parent, Qt::Window)
    {
        EditorLog() << QStringLiteral("property tabs made %1").arg(parent ? "on the main window" : "without parent");
    }
    ~PropertyTabsDouble() override { EditorLog() << "property tabs deleted"; }
    QWidget* widget() override { return this; }
    void SetWorkingDoc(TUI_DocumentInterface* document) override
    {
        EditorLog() << QStringLiteral("property tabs document %1").arg(document ? "set" : "none");
    }
};

class CaptureDouble : public QWidget, public IA_ImageAcquisitionDialogInterface {
public:
    explicit CaptureDouble(QWidget* parent) : QWidget(parent, Qt::Window)
    {
        EditorLog() << QStringLiteral("capture made %1").arg(parent ? "on the main window" : "without parent");
    }
    ~CaptureDouble() override { EditorLog() << "capture deleted"; }
    QWidget* widget() override { return this; }
    bool ShowDialog(bool fromMenu) override
    {
        // No event loop is started, so the caller gets its answer at once and a test never waits
        // for input.
        EditorLog() << QStringLiteral("capture runs %1").arg(fromMenu ? "from the menu" : "from the button");
        return false;
    }
};

} // namespace

QStringList& EditorLog()
{
    // Created on first use and shared by all doubles. The reference is to the live list, so a test
    // that wants to compare before and after must take a copy or clear it.
    static QStringList log;
    return log;
}

QStringList LogLinesStarting(const QStringList& prefixes)
{
    QStringList lines;
    for (const QString& line : EditorLog())
        for (const QString& p : prefixes)
            if (line.startsWith(p)) {
                lines << line;
                // Stops after the first matching prefix so that a line is listed once. With the
                // prefixes "scene" and "scene list", the line "scene list finished" matches both
                // but is added a single time.
                break;
            }
    return lines;
}

// Null when the view is null or its concrete type has no QObject base.
QObject* AsObject(CCanvasViewInterface* view)
{
    return dynamic_cast<QObject*>(view);
}

int Invalidations(CCanvasViewInterface* view)
{
    if (auto* d = dynamic_cast<DrawingViewDouble*>(view))
        return d->invalidations;
    if (auto* s = dynamic_cast<SceneViewDouble*>(view))
        return s->invalidations;
    // Neither kind of double, or null. The value -1 keeps this apart from a double that was never
    // invalidated, which gives 0.
    return -1;
}

// ---------------------------------------------------------------- tools

DrawingToolsDouble::~DrawingToolsDouble()
{
    EditorLog() << "drawing tools deleted";
}

// Keeps the pair exclusive: making one manager current makes its twin not current, and the
// reverse. The twin's flag is written directly, because calling its SetCurrentToolManager would
// call back here without end. Without a twin, or with one of another type, only the own flag
// changes. The twin is not owned and must still exist when this runs.
void DrawingToolsDouble::SetCurrentToolManager(bool current)
{
    m_current = current;
    if (auto* twin = dynamic_cast<SceneToolsDouble*>(m_twin))
        twin->m_current = !current;
}

void DrawingToolsDouble::SetDrawingView(CCanvasViewInterface* view)
{
    // Remembered without taking ownership; GetDrawingView returns this same pointer.
    m_view = view;
    EditorLog() << "drawing tools draw in " + Name(view);
}

SceneToolsDouble::~SceneToolsDouble()
{
    EditorLog() << "scene tools deleted";
}

// Mirror image of the drawing side. After SetCurrentToolManager(true) here, m_current is true and
// the drawing twin's is false; with false the two values swap.
void SceneToolsDouble::SetCurrentToolManager(bool current)
{
    m_current = current;
    if (auto* twin = dynamic_cast<DrawingToolsDouble*>(m_twin))
        twin->m_current = !current;
}

void SceneToolsDouble::SetCameraView(CSceneViewInterface* view)
{
    EditorLog() << "scene tools camera view " + Name(view);
}

void SceneToolsDouble::SetTopView(CSceneViewInterface* view)
{
    EditorLog() << "scene tools top view " + Name(view);
}

void SceneToolsDouble::SetSideView(CSceneViewInterface* view)
{
    EditorLog() << "scene tools side view " + Name(view);
}

void SceneToolsDouble::SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface* handler)
{
    EditorLog() << QStringLiteral("scene tools timeline handler %1").arg(handler ? "set" : "none");
}

// ---------------------------------------------------------------- views and environments

DS_StaticLightTableControl* DrawingViewDouble::GetStaticLightTableControl()
{
    // The address serves as an identity and must not be dereferenced, since no control object lies
    // behind it. Every drawing view returns the same one, so the log cannot tell two drawing views
    // apart by it.
    return reinterpret_cast<DS_StaticLightTableControl*>(&g_lightTableTag);
}

EnvironmentDouble::EnvironmentDouble(const UT_String& name, VZS_ToolManagerPtr drawing, VZS_ToolManagerPtr scene,
                                     VL_View* view, CCanvasViewInterface* canvas)
    : m_name(name), m_drawing(std::move(drawing)), m_scene(std::move(scene)), m_view(view), m_canvas(canvas)
{
    // Reads m_drawing and m_scene, because the parameters have already been moved from. With both
    // handles filled the line reads "environment X with drawing tools and scene tools in Y"; an
    // empty scene handle just drops the middle part.
    EditorLog() << QStringLiteral("environment %1 with %2%3 in %4")
                       .arg(name.ToQString(), m_drawing.get() ? "drawing tools" : "no drawing tools",
                            m_scene.get() ? " and scene tools" : "", Name(canvas));
}

// The environment owns its canvas and its view. Its own line is logged first, then the canvas logs
// its deletion, then the view is freed. The tool manager handles are released after the body,
// scene before drawing, since members are destroyed in reverse order of declaration.
EnvironmentDouble::~EnvironmentDouble()
{
    EditorLog() << "environment " + m_name.ToQString() + " deleted";
    // The canvas is deleted through its QObject side, whose virtual destructor reaches the whole
    // view.
    delete dynamic_cast<QObject*>(m_canvas);
    delete m_view;
}

DT_DrawingToolManagerInterface* EnvironmentDouble::GetDrawingToolManager() const
{
    return dynamic_cast<DT_DrawingToolManagerInterface*>(m_drawing.get());
}

SP_ScenePlanningToolManagerInterface* EnvironmentDouble::GetScenePlanningToolManager() const
{
    // An environment made without scene tools holds an empty handle, and the cast of null gives
    // null, so callers have to expect that.
    return dynamic_cast<SP_ScenePlanningToolManagerInterface*>(m_scene.get());
}

CanvasWidgetDouble::CanvasWidgetDouble(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(40, 40);
}

// Looks the view up through the parent window on every call instead of storing it, so the answer
// follows SetEditorEnvironment at once. It is null while the window shows no environment or when
// the parent is not a CanvasWindowDouble.
CCanvasViewInterface* CanvasWidgetDouble::GetCanvasView() const
{
    auto* window = dynamic_cast<CanvasWindowDouble*>(parentWidget());
    VZSEditorEnvironmentInterface* env = window ? window->GetEditorEnvironment() : nullptr;
    return env ? env->GetCanvasView() : nullptr;
}

// The canvas widget is a Qt child of the window and is deleted with it. Passing this is fine here
// because the QWidget base is complete before the members are initialised.
CanvasWindowDouble::CanvasWindowDouble(const char* name) : canvas(new CanvasWidgetDouble(this)), m_name(name)
{
    EditorLog() << "canvas window " + m_name;
    resize(200, 150);
}

CanvasWindowDouble::~CanvasWindowDouble()
{
    EditorLog() << "canvas window " + m_name + " deleted";
}

// The host check matters when two windows swap. Say A shows E1 and B shows E2. A takes E2: E1
// loses its host and E2 gets A. B then takes E1: its old E2 is already hosted by A and is left
// alone, and E1 gets B. Without the check, that second step would clear A from E2. The former
// environment is still used here, so it must outlive the call or be replaced before it is deleted.
void CanvasWindowDouble::SetEditorEnvironment(VZSEditorEnvironmentInterface* environment)
{
    // The environment's host is this window from now on; one this window
    // showed before is left without one until another window takes it.
    if (m_env && m_env->GetHost() == this)
        m_env->SetHost(nullptr);
    m_env = environment;
    if (m_env) {
        m_env->SetHost(this);
        // The title changes only with a new environment; passing null leaves the former title
        // standing.
        setWindowTitle(m_env->GetName().ToQString());
    }
    EditorLog() << m_name + " shows " + (m_env ? m_env->GetName().ToQString() : QStringLiteral("nothing"));
}

PlaybackDouble::PlaybackDouble(QObject* parent) : QObject(parent)
{
    setObjectName("InteractivePlaybackControl");
    EditorLog() << "playback control made";
}

PlaybackDouble::~PlaybackDouble()
{
    EditorLog() << "playback control deleted";
}

// ---------------------------------------------------------------- panels

PropertyPanelDouble::PropertyPanelDouble(QWidget* parent, const QString& name)
    : GUT_PropertyPanel(parent, name.toLatin1().constData())
{
    EditorLog() << QStringLiteral("%1 made %2").arg(name, parent ? "on the main window" : "without parent");
}

PropertyPanelDouble::~PropertyPanelDouble()
{
    // The ending records whether a working document was still set on the panel when it was
    // destroyed, which shows the order of detaching and deleting.
    EditorLog() << QStringLiteral("%1 deleted %2").arg(objectName(), GetWorkingDoc() ? "attached" : "detached");
}

void PropertyPanelDouble::FinishCreate()
{
    EditorLog() << objectName() + " finished";
}

TextPanelDouble::TextPanelDouble(QWidget* parent, const QString& name) : GUT_BasePanelDlg(parent, "")
{
    // The name has to be set here, since FinishCreate and the destructor build their lines from
    // objectName().
    setObjectName(name);
    EditorLog() << name + " made";
}

TextPanelDouble::~TextPanelDouble()
{
    EditorLog() << objectName() + " deleted";
}

void TextPanelDouble::FinishCreate()
{
    EditorLog() << objectName() + " finished";
}

SoftenEdgesDouble::~SoftenEdgesDouble()
{
    EditorLog() << "soften edges deleted";
}

void SoftenEdgesDouble::SetNum(int steps)
{
    m_steps = steps;
    EditorLog() << QStringLiteral("soften edges steps %1").arg(steps);
}

void SoftenEdgesDouble::SetWidth(int width)
{
    m_width = width;
    EditorLog() << QStringLiteral("soften edges width %1").arg(width);
}

// Plays the user without opening anything: the values set through SetNum and SetWidth are
// overwritten by userSteps and userWidth. With the defaults, SetNum(5) followed by Exec makes
// GetNum return 7, and this happens whatever the answer is. The three inputs are static, so a test
// can set them before the dialog exists, and they keep their values until set again.
int SoftenEdgesDouble::Exec()
{
    EditorLog() << "soften edges runs";
    m_steps = userSteps;
    m_width = userWidth;
    return answer;
}

// ---------------------------------------------------------------- installing

void InstallEditorDoubles()
{
    // Each factory function returns a newly made object and keeps no pointer to it, so ownership
    // passes to the caller. The EXPECT checks inside them report a wrong argument but still let
    // the object be made; ASSERT macros cannot be used in functions that return a value.
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    f.twinToolManagers = VZS_ComponentFactory::TwinToolManagers{
        [](CAnimationSetObj*) -> VZS_ToolManager* { return new DrawingToolsDouble; },
        [](CAnimationSetObj*, SPO_SettingsMgr* settings) -> VZS_ToolManager* {
            return new SceneToolsDouble(settings);
        }};
    f.playbackControl = VZS_ComponentFactory::PlaybackControl{
        [](MainApplication* app, SPO_SettingsMgr*) -> CInteractivePlaybackControlInterface* {
            return new PlaybackDouble(app);
        }};
    // The functions are matched to the members by position. The two scene view functions have the
    // same signature, so the compiler would accept them swapped; the checks on the camera flag are
    // what would reveal it.
    f.canvasViews = VZS_ComponentFactory::CanvasViews{
        [](CAnimationSetObj*, const char* name) -> CDrawingViewInterface* { return new DrawingViewDouble(name); },
        [](CAnimationSetObj*, SPO_SettingsMgr*, bool camera, const char* name) -> CSceneViewInterface* {
            EXPECT_TRUE(camera) << name;
            return new SceneViewDouble(name);
        },
        [](CAnimationSetObj*, SPO_SettingsMgr*, bool camera, const char* name) -> CSceneViewInterface* {
            EXPECT_FALSE(camera) << name;
            return new SceneViewDouble(name);
        }};
    f.editorEnvironments = VZS_ComponentFactory::EditorEnvironments{
        [](const UT_String& name, DrawingToolsHandle drawing, VL_View* view,
           CDrawingViewInterface* canvas) -> VZSEditorEnvironmentInterface* {
            // The empty handle marks an environment without scene tools, for which
            // GetScenePlanningToolManager returns null.
            return new EnvironmentDouble(name, drawing, VZS_ToolManagerPtr(), view, canvas);
        },
        [](const UT_String& name, DrawingToolsHandle drawing, SceneToolsHandle scene, VL_View* view,
           CSceneViewInterface* canvas) -> VZSEditorEnvironmentInterface* {
            return new EnvironmentDouble(name, drawing, scene, view, canvas);
        }};
    VZS_ComponentFactory::CanvasWindows windows;
    windows.create = [](QWidget* parent, const char* name) -> CScrollDrawViewInterface* {
        EXPECT_EQ(parent, nullptr);
        return new CanvasWindowDouble(name);
    };
    f.canvasWindows = windows;
    f.timeline = VZS_ComponentFactory::Timeline{
        []() -> TL_TimelineCommandHandlerInterface* { return new HandlerDouble; },
        [](TL_TimelineCommandHandlerInterface* handler) -> TL_TimelineInterface* {
            // Logged here and not in a constructor, because TimelineDouble is never given the
            // handler.
            EditorLog() << QStringLiteral("timeline made %1").arg(handler ? "on the handler" : "alone");
            return new TimelineDouble;
        },
        [](TL_TimelineCommandHandlerInterface* handler, QWidget* parent) -> TL_DockWindowInterface* {
            EditorLog() << QStringLiteral("timeline dock made %1%2")
                               .arg(handler ? "on the handler" : "alone", parent ? " with parent" : "");
            return new DockDouble;
        }};
    f.exposureSheet = VZS_ComponentFactory::ExposureSheet{[](QWidget* parent) -> CDopeSheetViewInterface* {
        EXPECT_EQ(parent, nullptr);
        return new DopeSheetDouble;
    }};
    f.functionEditor = VZS_ComponentFactory::FunctionEditor{
        [](CAnimationSetObj* project, SPO_SettingsMgr* settings, QWidget* parent) -> SUI_FunctionEditorWndInterface* {
            // Holds only if the project belongs to the document that is the working one at the
            // moment the curve editor is created.
            EXPECT_EQ(ProjectName(project), "project");
            EXPECT_NE(settings, nullptr);
            EXPECT_EQ(parent, nullptr);
            return new FunctionEditorWindowDouble;
        }};
    f.sceneList = VZS_ComponentFactory::SceneList{
        [](QWidget* parent) -> SQ_SceneListDlgInterface* { return new SceneListDouble(parent); }};
    f.propertyBar = VZS_ComponentFactory::PropertyBar{[](QWidget* parent, const char* name) -> GUT_PropertyPanel* {
        EXPECT_EQ(name, nullptr);
        return new PropertyPanelDouble(parent, "property bar");
    }};
    f.propertyTabs = VZS_ComponentFactory::PropertyTabs{
        [](QWidget* parent, const char* name) -> CPropertyTabsWindowInterface* {
            EXPECT_EQ(name, nullptr);
            return new PropertyTabsDouble(parent);
        }};
    f.imageAcquisition = VZS_ComponentFactory::ImageAcquisition{
        [](const QString& name, QWidget* parent) -> IA_ImageAcquisitionDialogInterface* {
            EXPECT_TRUE(name.isEmpty());
            return new CaptureDouble(parent);
        }};
    f.softenEdges = VZS_ComponentFactory::SoftenEdges{[](QWidget* parent) -> DT_SoftenEdgeDlgInterface* {
        EditorLog() << QStringLiteral("soften edges made %1").arg(parent ? "on the main window" : "without parent");
        return new SoftenEdgesDouble;
    }};
    VZS_ComponentFactory::TemplateLibrary library;
    // The checks pin down the arguments with which the shell has to ask for its library browser;
    // the double itself uses none of them.
    library.createBrowser = [](QWidget* parent, bool compact, const UT_String& text, bool preview,
                               bool listFlag) -> TB_FrameInterface* {
        EXPECT_EQ(parent, nullptr);
        EXPECT_FALSE(compact);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(preview);
        EXPECT_FALSE(listFlag);
        return new BrowserDouble;
    };
    f.templateLibrary = library;

    // The form-built panels: their root classes.
    for (const char* cls : {"CUI_ColorDlg", "DS_ElementInfoTabDlg", "CPenStyleEditorDlg"})
        UI_WidgetFactory::RegisterClass(cls, [cls](QWidget* parent, const QString&) -> QWidget* {
            // The lambda holds cls by value. The pointer refers to a string literal, so it stays
            // valid long after the loop has ended.
            return new PropertyPanelDouble(parent, QString::fromLatin1(cls));
        });
    // Registered apart from the loop because this class is built on GUT_BasePanelDlg and not on
    // GUT_PropertyPanel.
    UI_WidgetFactory::RegisterClass("FUI_FontDlg", [](QWidget* parent, const QString&) -> QWidget* {
        return new TextPanelDouble(parent, "FUI_FontDlg");
    });
}

// ---------------------------------------------------------------- fixture

void EditorTest::SetUp()
{
    ShellTest::SetUp();
    VZSWorkingDocument::Install();
    // Cleared after the base set-up, so a test starts without lines left from before it.
    EditorLog().clear();
    InstallEditorDoubles();
    // Taken before a test can switch layouts; TearDown goes back to the default layout of this
    // mode.
    m_previousMode = App()->LayoutManager()->currentLayout().GetLayoutMode();
    // A new library browser asks for the product catalog on the first run
    // only; the tests of the first run say so themselves.
    PR_Preferences::GetInstance()->m_firstRun = false;
    PR_Preferences::GetInstance()->StoreFirstRunSettings();

    // The program's resources, with a forms folder of this test's own.
    const QDir real(QString::fromStdString(PL_Bundle::ResourceFolder()));
    // A failed ASSERT leaves SetUp at once, before the resource folder is redirected.
    ASSERT_TRUE(resources.isValid());
    for (const QFileInfo& entry : real.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.fileName() != "forms")
            ASSERT_TRUE(QFile::link(entry.absoluteFilePath(), resources.filePath(entry.fileName())));
    // A real folder and not a link, so that files can be replaced in it without touching the
    // program's own forms.
    QDir(resources.path()).mkdir("forms");
    for (const QFileInfo& form : QDir(real.filePath("forms")).entryInfoList(QDir::Files))
        QFile::link(form.absoluteFilePath(), resources.filePath("forms/" + form.fileName()));
    // The real folder was read into a local above; from here on, panels look for their forms in
    // the temporary one.
    PL_Bundle::SetResourceFolder(resources.path().toStdString());
    // These four come after the linking, because they replace links of the same name. The root
    // class in each must be one registered by InstallEditorDoubles, as that is how loading a form
    // ends in a double.
    WriteForm("FUI_FontDlgForm.ui", "FUI_FontDlg");
    WriteForm("CUI_PaletteEditor.ui", "CUI_ColorDlg");
    WriteForm("DS_ElementInfoTabDlg.ui", "DS_ElementInfoTabDlg");
    WriteForm("DUI_PenStyleEditor.ui", "CPenStyleEditorDlg");
}

void EditorTest::TearDown()
{
    // Comes before the title is set up again, so that the title is built with no working document.
    VZSWorkingDocument::Set(nullptr);
    // A document left open named the main window; the next test meets the
    // title of no document.
    App()->MainWindow()->SetupTitle();
    PL_Bundle::SetResourceFolder(std::string());
    // Takes the doubles' functions out of the widget factory, which is shared by the whole
    // process. A class added to InstallEditorDoubles has to be listed here too.
    for (const char* cls : {"CUI_ColorDlg", "DS_ElementInfoTabDlg", "CPenStyleEditorDlg", "FUI_FontDlg"})
        UI_WidgetFactory::RegisterClass(cls, {});
    App()->LayoutManager()->SetCurrentLayout(TUI_Layout::DefaultLayout(m_previousMode), false);
    App()->SetOnionSkinState(false, 1, 1);
    App()->SetAutoLightTable(false);
    EditorLog().clear();
    // Last, because the steps above still use App() and its windows.
    ShellTest::TearDown();
}

void EditorTest::WriteForm(const QString& file, const QString& rootClass)
{
    // The form may be a link to the program's own: replace the link, never
    // write through it.
    QFile::remove(resources.filePath("forms/" + file));
    QFile out(resources.filePath("forms/" + file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The root class fills all three places, since arg replaces every %1: for "CUI_ColorDlg" the
    // form's class, the widget's class and its object name are all CUI_ColorDlg. The file is
    // flushed and closed when out goes out of scope, so the form is complete once the method
    // returns.
    out.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<ui version=\"4.0\">\n <class>%1</class>\n"
                             " <widget class=\"%1\" name=\"%1\">\n"
                             "  <widget class=\"QLabel\" name=\"label\"/>\n"
                             " </widget>\n</ui>\n")
                  .arg(rootClass)
                  .toUtf8());
}

void EditorTest::WriteDamagedForm(const QString& file)
{
    // The form may be a link to the program's own: replace the link, never
    // write through it.
    QFile::remove(resources.filePath("forms/" + file));
    QFile out(resources.filePath("forms/" + file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Ends in the middle of the opening widget tag, so the XML is not well formed and cannot be
    // parsed to the end. The text is the same for any file name.
    out.write("<?xml version=\"1.0\"?>\n<ui version=\"4.0\"><widget class=\"CUI_ColorDlg\"");
}

// The order counts: the layout is chosen first so that the set-up runs in that mode, and the
// capture starts before the document is constructed so that its lines are included. The document
// is made the working one before InitDocument, because the doubles created meanwhile compare
// projects with the working document.
std::string EditorTest::NewDocument(int layoutMode)
{
    App()->LayoutManager()->SetCurrentLayout(TUI_Layout::DefaultLayout(layoutMode), false);
    LogCapture console(QStringLiteral("vz.startup.debug=true"));
    auto* document = new VZSDocument(App());
    VZSWorkingDocument::Set(document);
    document->InitDocument();
    return console.Text();
}

void EditorTest::CloseDocument()
{
    // The argument is false and the close is expected to succeed; a refusal is reported without
    // ending the test, so the checks after it still run.
    EXPECT_TRUE(App()->CloseWorkingDoc(false));
}
