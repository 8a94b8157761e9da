// The application's set-up around a new working document and its tear-down
// when the document closes: the steps in their order (console lines, step
// trace and the calls reaching component doubles), every member null
// afterwards, and no observer left behind that could be reached after its
// object was deleted (the sanitizer run catches a stale one on the final
// notification).
#include "app/shell/AppTestSupport.h"

#include "app/document/VZSDocument.h"
#include "app/shell/VZS_DocumentParts.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_DropDownButtonHandler.h"
#include "gui/toolbars/UI_DropDownMenu.h"
#include "support/LogCapture.h"
#include "vector/graphics/CPenStyle.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

// The trace belongs to the application, so its own numbered steps and the lines of the doubles
// below land in one list, and one comparison checks how they interleave.
QStringList& Trace() { return App()->DocumentTrace(); }

// Stands in for both the drawing and the scene-planning tool manager; the name tells their trace
// lines apart.
class ToolManagerDouble : public VZS_ToolManager {
public:
    explicit ToolManagerDouble(QString name) : m_name(std::move(name)) { Trace() << m_name + " made"; }
    ~ToolManagerDouble() override { Trace() << m_name + " deleted"; }
    void SetTwinToolManager(VZS_ToolManager* twin) override
    {
        // The downcast holds because both factory members in InstallDoubles make this class. A
        // null twin stays null and is logged as "none".
        m_twin = static_cast<ToolManagerDouble*>(twin);
        Trace() << m_name + " twin " + (m_twin ? m_twin->m_name : QStringLiteral("none"));
    }
    void SetCurrentToolManager(bool current) override
    {
        m_current = current;
        // Sets the twin's flag directly instead of calling its setter, so the twins cannot call
        // each other in a loop and only one line is traced. After the drawing manager is made
        // current, the trace gains "drawing current" alone, yet the scene manager now answers
        // false.
        if (m_twin)
            m_twin->m_current = !current;
        Trace() << m_name + (current ? " current" : " not current");
    }
    bool IsCurrentToolManager() const override { return m_current; }

private:
    QString m_name;
    ToolManagerDouble* m_twin = nullptr;
    bool m_current = false;
};

// Keeps its handles on the tool managers as members, so a manager lives at least as long as an
// environment that holds it.
class EnvironmentDouble : public VZS_EditorEnvironment {
public:
    EnvironmentDouble(QString name, VZS_ToolManagerPtr drawing, VZS_ToolManagerPtr scene)
        : m_name(std::move(name)), m_drawing(std::move(drawing)), m_scene(std::move(scene))
    {
    }
    ~EnvironmentDouble() override { Trace() << m_name + " environment deleted"; }
    UT_String GetName() const override { return UT_String(m_name); }

private:
    QString m_name;
    // The declaration order shows in the expected close trace. The destructor body logs first,
    // then members go in reverse order, so the last environment yields "side environment deleted",
    // "scene deleted", "drawing deleted".
    VZS_ToolManagerPtr m_drawing;
    VZS_ToolManagerPtr m_scene;
};

// A view or panel that follows both channels as long as it lives, like the
// canvas windows and panels do.
class ObservingWidget : public QWidget, public AS_CellIteratorObserverInterface, public AS_DopeSheetObserverInterface {
public:
    // The project is kept as a plain pointer and used again in the destructor, so it must outlive
    // the widget.
    ObservingWidget(QString name, CAnimationSetObj* project) : m_name(std::move(name)), m_project(project)
    {
        AS_GlobalCellIteratorObservable.AddObserver(this);
        m_project->GetDopeSheetNotifProxy()->AddObserver(this);
    }
    ~ObservingWidget() override
    {
        // Both registrations are undone here; a channel that kept the pointer would call into a
        // deleted widget at its next notification.
        AS_GlobalCellIteratorObservable.RemoveObserver(static_cast<AS_CellIteratorObserverInterface*>(this));
        m_project->GetDopeSheetNotifProxy()->RemoveObserver(this);
        Trace() << m_name + " deleted";
    }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        // The state is written as its number, then the value: in the expected trace "cursor 3 -1"
        // is content replaced and "cursor 2 -1" selection changed.
        Trace() << QStringLiteral("%1 cursor %2 %3").arg(m_name).arg(int(data.m_state)).arg(data.m_value);
    }
    // Left silent, so the expected traces hold notifications from the cursor channel only.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) override {}

private:
    QString m_name;
    CAnimationSetObj* m_project;
};

class HandlerDouble : public QObject, public GUT_DropDownButtonHandler {
public:
    // The menu becomes the QObject parent and deletes the handler along with itself, so "handler
    // deleted" in the trace also shows that the menu went.
    HandlerDouble(QObject* menu, QString name) : QObject(menu), m_name(std::move(name)) {}
    ~HandlerDouble() override { Trace() << m_name + " handler deleted"; }
    void PopulateDropDownMenu(eDropDownType, QMenu*) override {}
    void OnDropDownMenuActivated(eDropDownType, int) override {}

private:
    QString m_name;
};

class DocumentSetUp : public ShellTest {
protected:
    void SetUp() override
    {
        // The base fixture empties the component factory, so it has to run before anything is
        // installed for the test.
        ShellTest::SetUp();
        VZSWorkingDocument::Install();
        Trace().clear();
    }
    void TearDown() override
    {
        // Clears the working document even when a fatal assertion ended the test early, and does
        // so while the doubles are still installed, since the base TearDown empties the factory.
        VZSWorkingDocument::Set(nullptr);
        Trace().clear();
        ShellTest::TearDown();
    }

    // Every kind the set-up reaches, as recording doubles.
    void InstallDoubles()
    {
        VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
        f.recentFiles = VZS_ComponentFactory::RecentFiles{[] { Trace() << "recent write"; }, {}};
        f.colourPicker = VZS_ComponentFactory::ColourPicker{[] { Trace() << "picker hide"; }, {}};
        f.onionSkin = VZS_ComponentFactory::OnionSkin{[] { Trace() << "onion skin"; }};
        f.twinToolManagers = VZS_ComponentFactory::TwinToolManagers{
            [](CAnimationSetObj* project) -> VZS_ToolManager* {
                // Fails unless the document was made the working document before its tool managers
                // are requested, and unless the project handed over is that document's own.
                EXPECT_EQ(project, VZSWorkingDocument::Get()->GetAnimationSet());
                return new ToolManagerDouble("drawing");
            },
            [](CAnimationSetObj* project, SPO_SettingsMgr* settings) -> VZS_ToolManager* {
                EXPECT_EQ(project, VZSWorkingDocument::Get()->GetAnimationSet());
                EXPECT_EQ(settings, VZSWorkingDocument::Get()->GetSPOSettingMgr());
                return new ToolManagerDouble("scene");
            }};
        f.dropDownHandlers = VZS_ComponentFactory::DropDownHandlers{
            [](QObject* menu, CAnimationSetObj*) -> GUT_DropDownButtonHandler* {
                // Logging the menu's object name lets the trace show which menu each handler was
                // attached to.
                Trace() << "camera handler for " + menu->objectName();
                return new HandlerDouble(menu, "camera");
            },
            [](QObject* menu, CAnimationSetObj*) -> GUT_DropDownButtonHandler* {
                Trace() << "scene handler for " + menu->objectName();
                return new HandlerDouble(menu, "scene");
            }};

        VZS_ComponentFactory::DocumentSteps steps;
        // Several steps capture the fixture to reach m_windows and m_timeline. That holds because
        // the base TearDown empties the factory before the fixture is destroyed.
        steps.createCommonCtrl = [this](VZS_ToolManagerPtr& drawing, VZS_ToolManagerPtr& scene) {
            Trace() << "CreateCommonCtrl";
            VZS_DocumentParts& parts = App()->DocumentParts();
            CAnimationSetObj* project = VZSWorkingDocument::Get()->GetAnimationSet();
            parts.playbackControl = new QObject;
            // A plain QObject has no destructor to log from, so its destroyed signal writes the
            // trace line that the close test expects under step 10.
            QObject::connect(parts.playbackControl, &QObject::destroyed, [] { Trace() << "playback deleted"; });
            // The application itself joins both channels here, and the first test checks that
            // closing takes it off the cursor channel again.
            AS_GlobalCellIteratorObservable.AddObserver(App());
            project->GetDopeSheetNotifProxy()->AddObserver(App());
            // The drawing environment gets an empty scene handle; only the other three share the
            // scene manager.
            parts.drawingEnvironment = new EnvironmentDouble("drawing", drawing, VZS_ToolManagerPtr());
            parts.cameraEnvironment = new EnvironmentDouble("camera", drawing, scene);
            parts.topEnvironment = new EnvironmentDouble("top", drawing, scene);
            parts.sideEnvironment = new EnvironmentDouble("side", drawing, scene);
            // This order decides the order in which the windows register, and so the order of
            // their lines in the expected notifications: drawing, camera, top, side.
            for (VZS_EditorEnvironment* e : {parts.drawingEnvironment, parts.cameraEnvironment,
                                             parts.topEnvironment, parts.sideEnvironment}) {
                auto* window = new ObservingWidget(e->GetName().ToQString() + " window", project);
                parts.canvasWindows << window;
                // Remembers which window belongs to which environment, so that deleteEditorsView
                // can delete the right one.
                m_windows[e] = window;
            }
        };
        steps.createApplicationCrtl = [this](VZS_ToolManagerPtr& drawing, VZS_ToolManagerPtr& scene) {
            Trace() << "CreateApplicationCrtl";
            // The drawing manager has to be current by now: the twins are linked and switched in
            // step 8, and this runs in step 10.
            EXPECT_TRUE(drawing->IsCurrentToolManager());
            EXPECT_FALSE(scene->IsCurrentToolManager());
            CAnimationSetObj* project = VZSWorkingDocument::Get()->GetAnimationSet();
            // The sheet is handed to the application, whose close step 4 deletes it. The timeline
            // stays with the fixture and is deleted by deleteApplicationCrtl.
            App()->DocumentParts().dopeSheetView = new ObservingWidget("sheet", project);
            m_timeline = new ObservingWidget("timeline", project);
        };
        steps.createWindows = [] { Trace() << "CreateWindows"; };
        steps.clearWindows = [] { Trace() << "ClearWindows"; };
        steps.deleteEditorsView = [this](VZS_EditorEnvironment* environment) {
            Trace() << "DeleteEditorsView " + environment->GetName().ToQString();
            // at() throws for an environment that has no window or whose window was already
            // deleted, so a second call for the same environment cannot pass unnoticed.
            delete m_windows.at(environment);
            m_windows.erase(environment);
        };
        steps.deleteApplicationCrtl = [this] {
            Trace() << "DeleteApplicationCrtl";
            delete m_timeline;
            m_timeline = nullptr;
        };
        steps.clearStatusBar = [] { Trace() << "ClearStatusBar"; };
        steps.buildMenus = [] { Trace() << "BuildMenus"; };
        f.documentSteps = steps;
    }

    // A new untitled project as the working document, the way "OnFileNew()"
    // makes it; the steps it logged.
    std::string NewDocument()
    {
        LogCapture console(QStringLiteral("vz.startup.debug=true"));
        auto* document = new VZSDocument(App());
        // Set before InitDocument, because the doubles called during the set-up compare their
        // arguments with the working document.
        VZSWorkingDocument::Set(document);
        document->InitDocument();
        return console.Text();
    }

    std::map<VZS_EditorEnvironment*, QWidget*> m_windows;
    QWidget* m_timeline = nullptr;
};

// The lines of text in their order, ignoring others between them.
void ExpectInOrder(const std::string& console, const std::vector<std::string>& lines)
{
    // Position from which the next line is searched; it only moves forward, which is what enforces
    // the order.
    size_t at = 0;
    for (const std::string& line : lines) {
        // The newline ties the match to the end of a console line but not to its start, so a
        // prefix before the text is accepted.
        const size_t found = console.find(line + "\n", at);
        // A fatal failure leaves this helper only; the calling test carries on and can still
        // report its trace.
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << console;
        // Continues behind the newline, so one console line cannot satisfy two entries. "Set
        // Active doc" has 14 characters: found at 0, the next search starts at 15.
        at = found + line.size() + 1;
    }
}

TEST_F(DocumentSetUp, NewAndCloseRunTheirStepsInOrderAndLeaveEveryMemberNull)
{
    InstallDoubles();
    // Taken as a baseline, since observers from outside the document may already be registered;
    // closing has to bring the count back to this number.
    const size_t cursorObservers = AS_GlobalCellIteratorObservable.GetObserverCount();

    const std::string console = NewDocument();
    ExpectInOrder(console, {"Set Active doc", "Hide Wizard", "Create and init drawing tools",
                            "new DT_DrawingToolManager", "new SP_ScenePlanningToolManager",
                            "drawingToolManager->SetTwinToolManager", "spToolManager->SetTwinToolManager",
                            "drawingToolManager->SetCurrentToolManager", "CreateCommonCtrl", "CreateApplicationCrtl",
                            "Create Windows", "Setup observers", "Update Layout", "Build Menus",
                            "Done new document"});
    // The "new N" lines come from the application and the others from the doubles, so a double's
    // line also tells during which step it was called.
    const QStringList expectedNew = {
        "new 1 recent list", "recent write", "new 2 style cache", "new 3 active document", "new 4 hide start page",
        "new 5 pen styles", "new 6 drawing tool manager", "drawing made", "new 7 scene-planning tool manager",
        "scene made", "new 8 twins", "drawing twin scene", "scene twin drawing", "drawing current",
        "new 9 CreateCommonCtrl", "CreateCommonCtrl", "new 10 CreateApplicationCrtl", "CreateApplicationCrtl",
        "new 11 CreateWindows", "CreateWindows", "new 12 observers",
        // Content replaced, then selection changed, to every observer in
        // the order they registered.
        "drawing window cursor 3 -1", "camera window cursor 3 -1", "top window cursor 3 -1",
        "side window cursor 3 -1", "sheet cursor 3 -1", "timeline cursor 3 -1", "drawing window cursor 2 -1",
        "camera window cursor 2 -1", "top window cursor 2 -1", "side window cursor 2 -1", "sheet cursor 2 -1",
        "timeline cursor 2 -1", "new 13 drop-down menus", "camera handler for cameraDropDown",
        "scene handler for sceneDropDown", "new 14 onion skin", "onion skin", "new 15 UpdateLayout",
        "new 16 style sheet", "new 17 BuildMenus", "BuildMenus"};
    // Compared as one string with a line for each entry, so a failure shows which steps differ.
    EXPECT_EQ(Trace().join('\n').toStdString(), expectedNew.join('\n').toStdString());

    // What the document has while open.
    VZSDocument* document = VZSWorkingDocument::Get();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(GUT_NullTarget::GetActiveDocument(), document);
    const VZS_DocumentParts& parts = App()->DocumentParts();
    // One window for each of the four environments made in createCommonCtrl.
    EXPECT_EQ(parts.canvasWindows.size(), 4);
    // No colour panel chose a drawing colour: the pens draw in "DefaultColor".
    ASSERT_NE(GR_GlobalPenStyleObservable().m_penInForce, nullptr);
    EXPECT_EQ(GR_GlobalPenStyleObservable().m_penInForce->GetColorID(), kCM_DefaultColorId);
    // Fatal, because the lines below index the three menus.
    ASSERT_EQ(App()->DropDownMenus().size(), 3u);
    const char* names[] = {"cameraDropDown", "sceneDropDown", "workspaceDropDown"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(App()->DropDownMenus()[i]->objectName(), names[i]);
    // The menu may have other children too, so only those of the double's type are counted;
    // exactly one handler must be attached.
    const QObjectList children = App()->DropDownMenus()[0]->children();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](QObject* o) { return dynamic_cast<HandlerDouble*>(o) != nullptr; }),
              1);

    Trace().clear();
    EXPECT_TRUE(App()->CloseWorkingDoc(false));
    // Windows, sheet and timeline go in steps 4 to 6, before the environments in step 7 and the
    // working document in step 9. Their destructors still use the project's notification proxy, so
    // moving the document's end forward would break them.
    const QStringList expectedClose = {
        "close 1 colour picker", "picker hide", "close 2 ClosingApplication", "close 3 ClearWindows", "ClearWindows",
        "close 4 exposure sheet", "sheet deleted", "close 5 DeleteEditorsView", "DeleteEditorsView drawing",
        "drawing window deleted", "DeleteEditorsView camera", "camera window deleted", "DeleteEditorsView top",
        "top window deleted", "DeleteEditorsView side", "side window deleted", "close 6 DeleteApplicationCrtl",
        "DeleteApplicationCrtl", "timeline deleted", "ClearStatusBar", "close 7 environments",
        "drawing environment deleted", "camera environment deleted", "top environment deleted",
        // The last handles on the tool managers go with the last environment.
        "side environment deleted", "scene deleted", "drawing deleted", "close 8 observers",
        "close 9 working document", "close 10 playback control", "playback deleted", "close 11 drop-down menus",
        "camera handler deleted", "scene handler deleted"};
    EXPECT_EQ(Trace().join('\n').toStdString(), expectedClose.join('\n').toStdString());

    // Every member is null again, the command router has no document.
    EXPECT_TRUE(App()->DocumentParts().IsEmpty());
    EXPECT_TRUE(App()->DropDownMenus().empty());
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(App()->GetWorkingDoc(), nullptr);
    EXPECT_EQ(GUT_NullTarget::GetActiveDocument(), nullptr);
    // Shows that DeleteEditorsView ran for each environment that had a window.
    EXPECT_TRUE(m_windows.empty());
    // Nobody of the closed document is left on the cursor channel: a stale
    // entry would be reached here (the sanitizers stop on it).
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetObserverCount(), cursorObservers);
    const auto& observers = AS_GlobalCellIteratorObservable.GetObservers();
    // Checked apart from the count, which would also match if the application had stayed and some
    // earlier observer had gone. The cast gives the pointer type the list is searched for.
    EXPECT_EQ(std::count(observers.begin(), observers.end(), static_cast<AS_CellIteratorObserverInterface*>(App())),
              0);
    AS_CellIteratorObserverData moved(AS_CellIteratorObserverData::FrameMoved);
    Trace().clear();
    // With the trace just cleared, a widget still registered would either add a cursor line or be
    // called after its deletion.
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, moved);
    EXPECT_TRUE(Trace().isEmpty()) << Trace().join(", ").toStdString();
}

TEST_F(DocumentSetUp, WithNothingInstalledTheStepsStillRunAndCloseLeavesNothing)
{
    const size_t cursorObservers = AS_GlobalCellIteratorObservable.GetObserverCount();
    NewDocument();
    ASSERT_NE(VZSWorkingDocument::Get(), nullptr);
    // One line for each numbered step and none from a double: the steps are traced even when no
    // component answers them.
    EXPECT_EQ(Trace().size(), 17);
    EXPECT_EQ(Trace().front(), "new 1 recent list");
    EXPECT_EQ(Trace().back(), "new 17 BuildMenus");
    // The workspace menu is there without any component: the workspace
    // manager lists the windows.
    ASSERT_EQ(App()->DropDownMenus().size(), 3u);
    // The parts are empty although the document is open, because here no createCommonCtrl or
    // createApplicationCrtl step is installed to fill them.
    EXPECT_TRUE(App()->DocumentParts().IsEmpty());

    Trace().clear();
    EXPECT_TRUE(App()->CloseWorkingDoc(false));
    // Closing traces its 11 steps in the same way, even though there are no windows or
    // environments to delete.
    EXPECT_EQ(Trace().size(), 11);
    EXPECT_EQ(Trace().back(), "close 11 drop-down menus");
    EXPECT_TRUE(App()->DropDownMenus().empty());
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetObserverCount(), cursorObservers);
}

TEST_F(DocumentSetUp, WithoutAWorkingDocumentNothingIsBuiltOrTornDown)
{
    // The doubles are installed so that any call to a component would show up in the trace.
    InstallDoubles();
    // Both handlers are called directly with no working document set; the empty trace shows that
    // they return before their first numbered step.
    App()->OnNewDocument();
    App()->OnCloseDocument();
    EXPECT_TRUE(Trace().isEmpty()) << Trace().join(", ").toStdString();
    EXPECT_TRUE(App()->DropDownMenus().empty());
}

} // namespace
