// How the program builds and takes down the timeline of an open project,
// recorded through the timeline kind of the component factory: the command
// handler, the splitter implementation over it, the timeline on that
// splitter (its views taking their implementations from it), the handler
// told its timeline, the dock implementation without a parent and the dock
// window over it, the dock told the timeline, created (the dock's main window
// first, the splitter inside it), then bound to the document; the workspace
// takes the dock's native window last. Closing unbinds, deletes the timeline,
// the dock and the handler, and no event reaches a timeline widget between
// the deletion of the timeline and that of the dock.

#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/document/TL_TimelineDockWindow.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"

#include <QApplication>
#include <QDockWidget>
#include <QMetaEnum>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}
void Note(const std::string& what) { Trace().push_back(what); }

// Widgets of the dock window seen between the deletion of the timeline and
// that of the dock: what reached them.
struct Between {
    QPointer<QWidget> dock;
    bool open = false;
    std::vector<std::string> events;
};
Between& Gap()
{
    static Between gap;
    return gap;
}

class GapWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Between& gap = Gap();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (gap.open && widget && gap.dock && (widget == gap.dock || gap.dock->isAncestorOf(widget)))
            gap.events.push_back(std::string(widget->metaObject()->className()) + " " +
                                 QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()));
        return false;
    }
};

// The real classes, each telling when the shell reaches it.
class TracedHandler : public TL_TimelineCommandHandlerQT {
public:
    TracedHandler() { Note("handler"); }
    ~TracedHandler() override { Note("delete handler"); }
    void SetTimeline(TL_TimelineInterface* timeline) override
    {
        Note(timeline ? "handler told the timeline" : "handler told no timeline");
        TL_TimelineCommandHandlerQT::SetTimeline(timeline);
    }
    void SetDopeSheet(CDopeSheetObj* scene) override
    {
        Note(scene ? "handler scene" : "handler no scene");
        TL_TimelineCommandHandlerQT::SetDopeSheet(scene);
    }
};

class TracedSplitter : public TL_SplitterWindowQT {
public:
    explicit TracedSplitter(QObject* handler) : TL_SplitterWindowQT(handler) { Note("splitter implementation"); }
    TL_BasicWindowImplementation* CreateBasicWindowImplementation() override
    {
        Note("view implementation");
        return TL_SplitterWindowQT::CreateBasicWindowImplementation();
    }
    void SetParentNativeWindow(void* parent) override
    {
        parentGiven = static_cast<QWidget*>(parent);
        Note("splitter given its parent");
        TL_SplitterWindowQT::SetParentNativeWindow(parent);
    }
    void CreateNativeWindow() override
    {
        Note("splitter native window");
        TL_SplitterWindowQT::CreateNativeWindow();
    }
    QWidget* parentGiven = nullptr;
};

class TracedTimeline : public TL_WebVorlTimeline {
public:
    explicit TracedTimeline(TracedSplitter* splitter) : TL_WebVorlTimeline(splitter), splitter(splitter)
    {
        Note("timeline");
    }
    ~TracedTimeline() override
    {
        Note("delete timeline");
        // From here the timeline's own parts go; the dock's widgets wait.
        Gap().open = true;
    }
    void ConnectToDataSet(CAnimationSetObj* project, AS_CellIteratorObservable* observable,
                          SPO_SettingsMgr* settings) override
    {
        Note(project ? "connect" : "disconnect");
        TL_WebVorlTimeline::ConnectToDataSet(project, observable, settings);
    }
    TracedSplitter* splitter;
};

class TracedDockImplementation : public TL_DockWindowQT {
public:
    TracedDockImplementation(QObject* handler, QWidget* parent) : TL_DockWindowQT(handler, parent)
    {
        Note(parent ? "dock implementation with a parent" : "dock implementation");
    }
    void SetReference(TL_WindowImplementation* docked) override
    {
        reference = docked;
        Note("dock reference");
        TL_DockWindowQT::SetReference(docked);
    }
    void CreateNativeWindow() override
    {
        Note("dock native window");
        TL_DockWindowQT::CreateNativeWindow();
        auto* made = static_cast<QWidget*>(GetNativeWindow());
        Note(made && !made->parentWidget() ? "dock native window made, top-level" : "dock native window made");
    }
    TL_WindowImplementation* reference = nullptr;
};

class TracedDock : public TL_TimelineDockWindow {
public:
    explicit TracedDock(TracedDockImplementation* implementation)
        : TL_TimelineDockWindow(implementation), implementation(implementation)
    {
        Note("dock window");
    }
    ~TracedDock() override
    {
        Gap().open = false;
        Note("delete dock");
    }
    void SetReference(TL_TimelineInterface* timeline) override
    {
        Note("dock told the timeline");
        TL_TimelineDockWindow::SetReference(timeline);
    }
    void Create() override
    {
        Note("create");
        TL_TimelineDockWindow::Create();
        Note("created");
    }
    QWidget* GetNativeWindow() override
    {
        if (!taken) {
            taken = true;
            Note("native window taken");
        }
        return TL_TimelineDockWindow::GetNativeWindow();
    }
    TracedDockImplementation* implementation;
    bool taken = false;
};

VZSApplication* App() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

void CloseAnyProject()
{
    if (!VZSWorkingDocument::Get())
        return;
    QMetaObject::invokeMethod(App(), "OnFileClose");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
}

TEST(WindowTimelineWiring, TheProgramBuildsTheTimelineInOrderAndTakesItDownInOrder)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_app)";
    CloseAnyProject();
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.timeline.has_value()) << "the timeline library installs its kind as it loads";
    const VZS_ComponentFactory::Timeline installed = *factory.timeline;

    // The same kinds, traced; the dock's parent is what the shell passes.
    factory.timeline = VZS_ComponentFactory::Timeline{
        []() -> TL_TimelineCommandHandlerInterface* { return new TracedHandler; },
        [](TL_TimelineCommandHandlerInterface* handler) -> TL_TimelineInterface* {
            return new TracedTimeline(new TracedSplitter(dynamic_cast<QObject*>(handler)));
        },
        [](TL_TimelineCommandHandlerInterface* handler, QWidget* parent) -> TL_DockWindowInterface* {
            return new TracedDock(new TracedDockImplementation(dynamic_cast<QObject*>(handler), parent));
        }};
    Trace().clear();

    // A new project as the start action makes it; the canvases draw with QPainter.
    PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
    App()->ManageStartup();
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1200, 800);
    window->show();
    VZ_WAIT_TRUE(window->isVisible());

    auto* timeline = dynamic_cast<TracedTimeline*>(App()->Timeline());
    auto* handler = dynamic_cast<TracedHandler*>(App()->TimelineCommandHandler());
    auto* dock = dynamic_cast<TracedDock*>(App()->TimelineDockWindow());
    ASSERT_TRUE(timeline && handler && dock);

    // The construction, in order; the views' implementations come from the
    // splitter while the timeline is being built.
    std::vector<std::string> built = Trace();
    const auto views = std::count(built.begin(), built.end(), std::string("view implementation"));
    EXPECT_EQ(views, 3) << "layers view, tracks view and the second tracks view";
    built.erase(std::remove(built.begin(), built.end(), std::string("view implementation")), built.end());
    const std::vector<std::string> expected{"handler",
                                            "splitter implementation",
                                            "timeline",
                                            "handler told the timeline",
                                            "dock implementation",
                                            "dock window",
                                            "dock told the timeline",
                                            "dock reference",
                                            "create",
                                            "dock native window",
                                            "splitter given its parent",
                                            "splitter native window",
                                            "dock native window made, top-level",
                                            "created",
                                            "connect",
                                            "handler scene",
                                            "native window taken"};
    ASSERT_GE(built.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(built.begin(), built.begin() + expected.size()), expected);
    // The views were made between the splitter and the timeline.
    const auto firstView = std::find(Trace().begin(), Trace().end(), std::string("view implementation"));
    ASSERT_NE(firstView, Trace().end());
    EXPECT_EQ(*(firstView - 1), "splitter implementation");
    EXPECT_EQ(*(firstView + views), "timeline");

    // The pieces know one another.
    EXPECT_EQ(handler->GetTimeline(), timeline);
    EXPECT_EQ(dock->implementation->reference, timeline->GetImplementation());
    auto* dockWindow = static_cast<QWidget*>(dock->implementation->GetNativeWindow());
    ASSERT_NE(dockWindow, nullptr);
    EXPECT_EQ(dockWindow->objectName(), "timeline");
    EXPECT_EQ(timeline->splitter->parentGiven, dockWindow);
    auto* splitter = static_cast<QWidget*>(timeline->splitter->GetNativeWindow());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(qobject_cast<QMainWindow*>(dockWindow)->centralWidget(), splitter);
    auto* layers = static_cast<QWidget*>(
        static_cast<TL_BasicWindowQT*>(timeline->GetLayersView().GetImplementation())->GetQTWindow());
    EXPECT_TRUE(splitter->isAncestorOf(layers));
    EXPECT_EQ(timeline->GetWebVorlLayerList().GetAnimationSet(), CAnimationSetObj::s_pAS);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetDopeSheet(), CAnimationSetObj::s_pAS->GetCurrentDopeSheet());

    // The workspace docked the native window in the main window.
    VZ_WAIT_TRUE(dockWindow->isVisible());
    QWidget* up = dockWindow->parentWidget();
    while (up && !qobject_cast<QDockWidget*>(up))
        up = up->parentWidget();
    ASSERT_NE(up, nullptr) << "the timeline is not in a dock widget";
    EXPECT_EQ(up->objectName(), "TimeLineWindow");
    EXPECT_TRUE(window->isAncestorOf(dockWindow));

    // Closing: unbound, then the timeline, the dock and the handler; nothing
    // reaches the dock's widgets while the timeline is gone and the dock is not.
    GapWatch watch;
    Gap() = Between{};
    Gap().dock = dockWindow;
    qApp->installEventFilter(&watch);
    Trace().clear();
    QMetaObject::invokeMethod(App(), "OnFileClose");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(App()->Timeline(), nullptr);
    EXPECT_EQ(App()->TimelineDockWindow(), nullptr);
    EXPECT_EQ(App()->TimelineCommandHandler(), nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"disconnect", "handler no scene", "delete timeline", "delete dock",
                                                  "delete handler"}));
    EXPECT_TRUE(Gap().events.empty()) << Gap().events.size() << " events, first " << Gap().events.front();
    EXPECT_TRUE(Gap().dock.isNull()) << "the dock took its widgets with it";

    factory.timeline = installed;
}

} // namespace
