// The bound timeline inside the program: this test program starts the
// application the way the program's entry does, with every library it
// links (the timeline kind installed by the timeline library as it loads),
// lets the start action make a new project, and finds the timeline docked in
// the main window on the current scene. Closing the project disconnects the
// timeline, clears the handler's scene and deletes timeline, dock window and
// handler, in that order.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/kit/DUV_Localizer.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/document/TL_TimelineDockWindow.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"

#include <QDockWidget>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    DUV_Localizer::Register(new TUI_Localizer);
    VZSProjectServices::Install();
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    DS_InstallExposureSheet();
    SUI_FunctionEditorWnd::Install();
    auto* app = new VZSApplication(argc, argv);
    QCoreApplication::setOrganizationName("Vorl Zask Animation");
    QCoreApplication::setApplicationName("Vorl Zask Studio 5.0");
    return app;
}

namespace {

std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

// The real classes, each telling when the shell reaches it.
class TracedHandler : public TL_TimelineCommandHandlerQT {
public:
    ~TracedHandler() override { Trace().push_back("delete handler"); }
    void SetDopeSheet(CDopeSheetObj* scene) override
    {
        Trace().push_back(scene ? "handler scene" : "handler no scene");
        TL_TimelineCommandHandlerQT::SetDopeSheet(scene);
    }
};

class TracedTimeline : public TL_WebVorlTimeline {
public:
    using TL_WebVorlTimeline::TL_WebVorlTimeline;
    ~TracedTimeline() override { Trace().push_back("delete timeline"); }
    void ConnectToDataSet(CAnimationSetObj* project, AS_CellIteratorObservable* observable,
                          SPO_SettingsMgr* settings) override
    {
        Trace().push_back(project ? "connect" : "disconnect");
        TL_WebVorlTimeline::ConnectToDataSet(project, observable, settings);
    }
};

class TracedDock : public TL_TimelineDockWindow {
public:
    using TL_TimelineDockWindow::TL_TimelineDockWindow;
    ~TracedDock() override { Trace().push_back("delete dock"); }
};

VZSApplication* App() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

TEST(WindowTimelineInMainWindow, ANewProjectShowsTheTimelineDockedOnTheCurrentSceneAndClosingTearsItDownInOrder)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The timeline library installed its kind when it loaded.
    ASSERT_TRUE(factory.timeline.has_value());
    ASSERT_TRUE(factory.timeline->createCommandHandler && factory.timeline->createTimeline &&
                factory.timeline->createDockWindow);
    {
        std::unique_ptr<TL_TimelineCommandHandlerInterface> handler(factory.timeline->createCommandHandler());
        std::unique_ptr<TL_TimelineInterface> made(factory.timeline->createTimeline(handler.get()));
        EXPECT_NE(dynamic_cast<TL_TimelineCommandHandlerQT*>(handler.get()), nullptr);
        EXPECT_NE(dynamic_cast<TL_WebVorlTimeline*>(made.get()), nullptr);
    }
    // The same kinds, traced.
    factory.timeline = VZS_ComponentFactory::Timeline{
        []() -> TL_TimelineCommandHandlerInterface* { return new TracedHandler; },
        [](TL_TimelineCommandHandlerInterface* handler) -> TL_TimelineInterface* {
            return new TracedTimeline(new TL_SplitterWindowQT(dynamic_cast<QObject*>(handler)));
        },
        [](TL_TimelineCommandHandlerInterface* handler, QWidget* parent) -> TL_DockWindowInterface* {
            return new TracedDock(dynamic_cast<QObject*>(handler), parent);
        }};

    // A new default project as the start action; the canvases draw with QPainter.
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
    ASSERT_NE(timeline, nullptr);
    auto* handler = dynamic_cast<TL_TimelineCommandHandlerQT*>(App()->TimelineCommandHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetTimeline(), timeline);
    ASSERT_NE(App()->TimelineDockWindow(), nullptr);
    QWidget* dock = App()->TimelineDockWindow()->GetNativeWindow();
    ASSERT_NE(dock, nullptr);

    // Docked in the main window, shown.
    VZ_WAIT_TRUE(dock->isVisible());
    EXPECT_TRUE(window->isAncestorOf(dock));
    QWidget* up = dock->parentWidget();
    while (up && !qobject_cast<QDockWidget*>(up))
        up = up->parentWidget();
    ASSERT_NE(up, nullptr) << "the timeline is not in a dock widget";
    // The default workspace keeps the bottom area low: open it up as a user
    // drags its edge.
    window->resizeDocks({qobject_cast<QDockWidget*>(up)}, {300}, Qt::Vertical);

    // On the current scene of the new project.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    ASSERT_NE(project, nullptr);
    TL_WebVorlLayerList& list = timeline->GetWebVorlLayerList();
    EXPECT_EQ(list.GetAnimationSet(), project);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetDopeSheet(), project->GetCurrentDopeSheet());
    list.Update(true);
    EXPECT_EQ(list.GetNumberOfInternalLayers(),
              project->GetCurrentDopeSheet()->GetSPCompositionOrder()->GetSize());
    EXPECT_GT(list.GetNumberOfInternalLayers(), 0);
    QWidget* tracks = static_cast<QWidget*>(
        static_cast<TL_BasicWindowQT*>(timeline->GetTracksView().GetImplementation())->GetQTWindow());
    VZ_WAIT_TRUE(tracks->isVisible());
    EXPECT_GT(tracks->width(), 200);
    // The ruler and a few rows in sight.
    VZ_WAIT_TRUE(tracks->visibleRegion().boundingRect().height() >= 23 + 3 * 19);
    QTest::qWait(200);

    // The picture, for whoever looks at it.
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (!qEnvironmentVariableIsEmpty("VZ_TIMELINE_SHOT"))
        shot.save(qEnvironmentVariable("VZ_TIMELINE_SHOT"));
    // The tracks view paints: its picture is not one flat colour.
    const QImage tracksShot = tracks->grab().toImage();
    bool varied = false;
    for (int y = 0; y < tracksShot.height() && !varied; y += 3)
        for (int x = 0; x < tracksShot.width() && !varied; x += 3)
            varied = tracksShot.pixel(x, y) != tracksShot.pixel(0, 0);
    EXPECT_TRUE(varied);

    // Closing the project.
    Trace().clear();
    QMetaObject::invokeMethod(App(), "OnFileClose");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
    EXPECT_EQ(App()->Timeline(), nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"disconnect", "handler no scene", "delete timeline", "delete dock",
                                                  "delete handler"}));
}

} // namespace
