// The property bar (docking layout) and the properties window (floating
// layout) inside the program: this test program starts the application the
// way the program's entry does, with every library it links, opens a new
// project in each layout, adds one element of every kind to the current
// scene and selects them as a user does: by clicking their rows in the
// docked timeline (Command-click for a second row) and their path points in
// the camera view with the select tool. The page and the tab group follow
// the kind; reselecting within one kind touches neither; closing the
// project leaves nothing behind.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/document/VZSDocument.h"
#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_Layout.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "app/workspace/TUI_Window.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/commands/GUT_Action.h"
#include "gui/kit/DUV_Localizer.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/AS_PegLevelObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "motion/C3DFunction.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "panels/propertybar/CPropertyBar.h"
#include "panels/propertybar/CPropertyTabsWindow.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "support/WaitFor.h"
#include "render/VL_View.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/panel/TL_LayersView.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "views/scene/CSceneView.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <typeinfo>
#include <string>
#include <vector>

// The layout the program starts in comes from the preferences read as the
// application starts: docking, or floating with VZ_TEST_LAYOUT=floating.
bool FloatingRun() { return qEnvironmentVariable("VZ_TEST_LAYOUT") == "floating"; }

QApplication* VzMakeTestApplication(int& argc, char** argv)
{
    PR_Preferences::StoreUserPref(UT_String("General"), UT_String("LayoutMode"), FloatingRun() ? 1 : 0);
    PR_Preferences::GetInstance()->SetLayoutMode(FloatingRun() ? 1 : 0);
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

using Bar = CPropertyBar;
using Tabs = CPropertyTabsWindow;

VZSApplication* App() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

// The levels the test adds to the current scene.
struct Levels {
    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_VectorGraphicLevelObj* vector2 = nullptr;
    AS_BitmapLevelObj* bitmap = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_DopeSheetLevelObj* camera = nullptr;
    AS_SoundLevel* sound = nullptr;
    AS_MediaLinkLevelObj* media = nullptr;
    AS_EffectLevel* shadow = nullptr;
    AS_EffectLevel* colour = nullptr;
    AS_EffectLevel* clip = nullptr;
    AS_ParamGroupLevel* group = nullptr;

    AS_DopeSheetLevelObj* Named(const std::string& name) const
    {
        if (name == "vector") return vector;
        if (name == "vector2") return vector2;
        if (name == "bitmap") return bitmap;
        if (name == "peg") return peg;
        if (name == "camera") return camera;
        if (name == "sound") return sound;
        if (name == "media") return media;
        if (name == "shadow") return shadow;
        if (name == "colour") return colour;
        if (name == "clip") return clip;
        if (name == "group") return group;
        ADD_FAILURE() << "no level " << name;
        return nullptr;
    }
};

// A key on the path of a peg or element, away from where it rests.
void KeyPath(AS_PegLevelBase* level, const C3DPoint& at)
{
    C3DFunction* path = level->GetPegMotionPath();
    ASSERT_NE(path, nullptr);
    short n = 0;
    path->AddPoint(false, at, 5.0, n, false, false, 0);
    path->DiscretizeCurve(true);
}

Levels AddEveryKind(CDopeSheetObj* scene)
{
    Levels l;
    std::vector<AS_DopeSheetLevelObj*> added;
    auto add = [&](AS_DopeSheetLevelObj* level) { added.push_back(level); };
    l.vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), scene->GetNextLevelId());
    add(l.vector);
    // A drawing exposed on frames 0 to 11, so the element and its path show.
    const DopeSheetDrawingId drawing = l.vector->CreateDrawing();
    l.vector->GetDrawing(drawing)->SetDrawingObj(new GR_VectorDrawingObj);
    l.vector->SetCellDrawingId(drawing, 0, 12);
    l.vector2 = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Rock"), scene->GetNextLevelId());
    add(l.vector2);
    l.bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), scene->GetNextLevelId());
    add(l.bitmap);
    l.peg = AS_PegLevelObj::BuildPeg(UT_String("Slide"), scene->GetNextLevelId(), 12);
    add(l.peg);
    l.camera = AS_DopeSheetLevelObjFactory::_instance.CreateLevel(AS_DopeSheetLevelType::kCamera, UT_String("Far"),
                                                                   scene->GetNextLevelId(), 30, 640, 480);
    add(l.camera);
    l.sound = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
    add(l.sound);
    l.media = AS_MediaLinkLevelObj::BuildLevel(UT_String("Film"), scene->GetNextLevelId());
    add(l.media);
    l.media->CreateCells(0, false, 12);
    auto* dropShadow = new FX_DropShadow();
    dropShadow->m_opacity = 1.0f;
    l.shadow = AS_EffectLevel::BuildLevel(UT_String("Shadow"), scene->GetNextLevelId(), dropShadow);
    add(l.shadow);
    l.colour = AS_EffectLevel::BuildLevel(UT_String("Tint"), scene->GetNextLevelId(), new FX_ColorTransform());
    add(l.colour);
    l.clip = AS_EffectLevel::BuildLevel(UT_String("Mask"), scene->GetNextLevelId(), new FX_ClipEffect());
    add(l.clip);
    l.group = AS_ParamGroupLevel::BuildLevel(UT_String("Group"), scene->GetNextLevelId());
    add(l.group);
    // A new element goes to the front of the order: add them last first, so
    // the rows read in the order above.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        EXPECT_TRUE(scene->AddLevel(*it, false));
    // Paths with a key in sight of the camera, above and below its centre
    // (the docked camera view may be narrow).
    KeyPath(l.peg, C3DPoint(0, 2500, 0));
    KeyPath(l.vector, C3DPoint(0, -2500, 0));
    KeyPath(l.media, C3DPoint(0, 4000, 0));
    return l;
}

class MainWindowDriver {
public:
    // Opens a new project from the start action, as at the program's start,
    // in the layout the program started in; the canvases draw with QPainter.
    void Open()
    {
        PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
        App()->ManageStartup();
        VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
        window = App()->MainWindow();
        EXPECT_NE(window, nullptr);
        window->resize(1280, 1000);
        window->show();
        VZ_WAIT_TRUE(window->isVisible());
        project = CAnimationSetObj::s_pAS;
        EXPECT_NE(project, nullptr);
        scene = project->GetCurrentDopeSheet();
        levels = AddEveryKind(scene);

        timeline = dynamic_cast<TL_WebVorlTimeline*>(App()->Timeline());
        EXPECT_NE(timeline, nullptr);
        // The project tells its observers of the new levels, as an import does.
        AS_DopeSheetUpdateData added;
        added.m_scene = scene;
        added.m_category = AS_DopeSheetUpdateData::LevelCategory;
        added.m_kind = AS_DopeSheetUpdateData::LevelsAdded;
        project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, added);
        TL_WebVorlLayerList& list = timeline->GetWebVorlLayerList();
        list.MarkForUpdate(true);
        list.Update(true);
        EXPECT_EQ(list.GetNumberOfInternalLayers(), scene->GetSPCompositionOrder()->GetSize());
        QWidget* dock = App()->TimelineDockWindow()->GetNativeWindow();
        VZ_WAIT_TRUE(dock->isVisible());
        QWidget* up = dock->parentWidget();
        while (up && !qobject_cast<QDockWidget*>(up))
            up = up->parentWidget();
        if (auto* dockWidget = qobject_cast<QDockWidget*>(up))
            window->resizeDocks({dockWidget}, {360}, Qt::Vertical);
        layers = static_cast<QWidget*>(
            static_cast<TL_BasicWindowQT*>(timeline->GetLayersView().GetImplementation())->GetQTWindow());
        VZ_WAIT_TRUE(layers->isVisible());
        timeline->GetLayersView().Invalidate();
        QTest::qWait(100);
    }

    // Clicks the level's row in the timeline's layers view (Command-click
    // adds it to the selection).
    void ClickRow(AS_DopeSheetLevelObj* level, bool command = false)
    {
        ASSERT_NE(level, nullptr);
        TL_WebVorlLayerList& list = timeline->GetWebVorlLayerList();
        const int internal = scene->GetSPCompositionOrder()->GetIdxFromLevelId(level->GetLevelId());
        const int row = list.GetVisibleIndex(internal);
        ASSERT_GE(row, 0) << "no row for " << level->GetLevelName().utf8();
        TL_LayersView& view = timeline->GetLayersView();
        const int rowHeight = 19;
        // Bring the row into sight.
        int y = TL_LayersView::kHeaderHeight + rowHeight * row + 9 - view.GetYScrollPosition();
        // Rows along the bottom edge may lie under the view's scroll bar.
        if (y < TL_LayersView::kHeaderHeight || y > layers->height() - 2 * rowHeight) {
            view.SetYScrollPosition(std::max(0, rowHeight * row - rowHeight), true);
            view.Invalidate();
            QTest::qWait(50);
            y = TL_LayersView::kHeaderHeight + rowHeight * row + 9 - view.GetYScrollPosition();
        }
        ASSERT_LT(y, layers->height() - 4) << "the row lies below the layers view";
        // A short timeline clamps the scroll when it next lays out: a click
        // that found another row is made again where the row now is.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Never read as a double click of the previous one.
            QTest::qWait(QApplication::doubleClickInterval() + 30);
            y = TL_LayersView::kHeaderHeight + rowHeight * row + 9 - view.GetYScrollPosition();
            const QPoint at(std::min(150, layers->width() / 2), y);
            QTest::mouseClick(layers, Qt::LeftButton, command ? Qt::ControlModifier : Qt::NoModifier, at);
            QApplication::processEvents();
            if (command || AS_GlobalCellIteratorObservable.GetCurrentLevelPtr() == level)
                break;
        }
        ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr() != nullptr, true);
    }

    // Clicks a point of the level's path (a key, or the mark of a frame) in
    // the camera view with the select tool, the level selected first by its row.
    void ClickPathPoint(AS_DopeSheetLevelObj* level)
    {
        ClickRow(level);
        VZSEditorEnvironmentInterface* env = App()->CameraEnvironment();
        ASSERT_NE(env, nullptr);
        auto* view = dynamic_cast<CSceneView*>(env->GetCanvasView());
        ASSERT_NE(view, nullptr);
        if (TUI_Window* w = App()->LayoutManager()->GetWindow(VZS_Window::kCameraView))
            w->Show();
        QWidget* widget = view->GetWidget();
        VZ_WAIT_TRUE(widget->isVisible());
        auto* manager = dynamic_cast<SP_ScenePlanningToolManager*>(env->GetScenePlanningToolManager());
        ASSERT_NE(manager, nullptr);
        // The static transform tool holds the select tool off: leave it first.
        manager->SelectTool(SP_ScenePlanningToolManager::kSkew);
        manager->SelectTool(SP_ScenePlanningToolManager::kSelect);
        QTest::qWait(50);
        // The view drawn now, its picking set up as a press sets it up.
        view->InvalidateCanvas();
        view->Repaint();
        env->GetView()->SetupGraphicOps(*view->GetGrOps(), AS_GlobalCellIteratorObservable.GetCurrentFrame());
        std::optional<QPoint> at;
        const QSize size = widget->size();
        std::map<std::string, int> seen;
        for (int y = 4; y < size.height() - 4 && !at; y += 2)
            for (int x = 4; x < size.width() - 4 && !at; x += 2) {
                CScenePickableInterface* o = view->PerformPicking(UT_Point(x, y), false);
                if (o)
                    ++seen[typeid(*o).name()];
                if (auto* m = dynamic_cast<SP_PickableFramePointObj*>(o))
                    ++seen[std::string("mark of ") + (m->GetPeg() ? m->GetPeg()->GetLevelName().utf8() : "-") +
                           (m->GetElement() ? " with element" : "") + " " + std::to_string(m->GetFrame())];
                // A key, or the mark of another frame than the current one.
                auto* key = dynamic_cast<SP_PickableSplinePointObj*>(o);
                auto* mark = dynamic_cast<SP_PickableFramePointObj*>(o);
                if ((key && key->GetPeg() == level) ||
                    (mark && mark->GetPeg() == level && !mark->GetElement() &&
                     mark->GetFrame() != AS_CellIterator::CURRENT_FRAME && mark->GetFrame() > 0))
                    at = QPoint(x, y);
            }
        std::string picked;
        for (auto& [k, v] : seen)
            picked += k + "=" + std::to_string(v) + " ";
        ASSERT_TRUE(at) << "the path's key is not in the camera view; picked " << picked << " size " << size.width() << "x" << size.height();
        QTest::qWait(QApplication::doubleClickInterval() + 30);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, *at);
        QApplication::processEvents();
        const uint32_t type = AS_GlobalCellIteratorObservable.GetSelectionType();
        EXPECT_TRUE(type == AS_CellIterator::kSplinePoint || type == AS_CellIterator::kFramePoint) << type;
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), level);
    }

    // Selects the first key of the level's path through the scene's "Next
    // Point" command, the level selected first by its row.
    void NextPathPoint(AS_DopeSheetLevelObj* level)
    {
        ClickRow(level);
        GUT_Action* next = App()->GetAccelerators()->GetAction("navNextSplinePoint");
        ASSERT_NE(next, nullptr);
        next->activateAction();
        QApplication::processEvents();
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kSplinePoint));
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), level);
    }

    // "camera": its row; "point peg": a point of its path in the camera view; "next vector": the
    // first key of its path by the "Next Point" command; "cursor media": its
    // row, then its first key selected on the cell cursor (the scene's commands
    // step through the keys of pegs and drawings only); "several
    // vector+sound": the first row, then the second Command-clicked.
    void Apply(const std::string& step)
    {
        const size_t space = step.find(' ');
        if (space == std::string::npos)
            return ClickRow(levels.Named(step));
        const std::string verb = step.substr(0, space);
        const std::string rest = step.substr(space + 1);
        if (verb == "point")
            return ClickPathPoint(levels.Named(rest));
        if (verb == "next")
            return NextPathPoint(levels.Named(rest));
        if (verb == "cursor") {
            // The scene tools' own selection of a path point, told as they tell it.
            ClickRow(levels.Named(rest));
            AS_GlobalCellIteratorObservable.SelectSplinePoint(levels.Named(rest), 0);
            AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
            data.m_value = -1;
            AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
            EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kSplinePoint));
            return;
        }
        if (verb == "several") {
            const size_t plus = rest.find('+');
            ClickRow(levels.Named(rest.substr(0, plus)));
            ClickRow(levels.Named(rest.substr(plus + 1)), true);
            EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection().GetNumberOfLevels(), 2);
            return;
        }
        ADD_FAILURE() << "no step " << step;
    }

    void Close()
    {
        QMetaObject::invokeMethod(App(), "OnFileClose");
        VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
    }

    MainMainWindow* window = nullptr;
    CAnimationSetObj* project = nullptr;
    CDopeSheetObj* scene = nullptr;
    Levels levels;
    TL_WebVorlTimeline* timeline = nullptr;
    QWidget* layers = nullptr;
};

} // namespace

TEST(WindowPropertyHostsInMainWindow, DockingModeThePropertyBarShowsThePanelOfTheClickedKind)
{
    if (FloatingRun())
        GTEST_SKIP() << "the program started in the floating layout; run without VZ_TEST_LAYOUT";
    MainWindowDriver d;
    d.Open();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(App()->LayoutManager()->IsDockingMode(), true);
    EXPECT_EQ(App()->PropertyTabsWindow(), nullptr);
    auto* bar = dynamic_cast<Bar*>(App()->PropertyBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetWorkingDoc(), VZSWorkingDocument::Get());
    EXPECT_EQ(bar->Panel(Bar::kDropShadow)->GetWorkingDoc(), VZSWorkingDocument::Get());
    EXPECT_EQ(App()->LayoutManager()->GetWindow(VZS_Window::kPropertyBar)->internalWidget(), bar);
    App()->LayoutManager()->GetWindow(VZS_Window::kPropertyBar)->Show();
    VZ_WAIT_TRUE(bar->isVisible());

    const struct {
        const char* step;
        Bar::PanelType kind;
    } rows[] = {
        {"camera", Bar::kCamera},
        {"vector", Bar::kElement},
        {"bitmap", Bar::kElement},
        {"peg", Bar::kPeg},
        {"point peg", Bar::kSplinePoint},
        {"next vector", Bar::kSplinePoint},
        {"media", Bar::kElement},
        {"cursor media", Bar::kElement},
        {"sound", Bar::kBlank},
        {"shadow", Bar::kDropShadow},
        {"colour", Bar::kColorTransform},
        {"clip", Bar::kBlank},
        {"camera", Bar::kCamera},
        {"several peg+sound", Bar::kPeg},
        {"group", Bar::kBlank},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        d.Apply(row.step);
        EXPECT_EQ(bar->ShownKind(), row.kind);
        QWidget* page = row.kind == Bar::kBlank ? bar->BlankPage() : bar->Panel(row.kind);
        EXPECT_EQ(bar->PageStack()->currentWidget(), page);
        EXPECT_TRUE(page->isVisible());
    }

    // Reselecting a level of the same kind turns no page.
    d.Apply("vector");
    QSignalSpy stack(bar->PageStack(), &QStackedWidget::currentChanged);
    d.Apply("vector2");
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(bar->ShownKind(), Bar::kElement);
    d.Apply("peg");
    EXPECT_EQ(stack.count(), 1);

    // The drop-shadow panel shows the effect it is bound to read.
    d.Apply("shadow");
    auto* alpha = bar->Panel(Bar::kDropShadow)->findChild<QLineEdit*>("_alphaLineEdit");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->text(), "255");

    // Closing the project: the bar is told there is no document first and
    // shows the blank page.
    d.Apply("camera");
    QWidget* blank = bar->BlankPage();
    std::vector<bool> blankShown;
    QObject::connect(bar->PageStack(), &QStackedWidget::currentChanged, bar->PageStack(),
                     [&blankShown, blank, s = bar->PageStack()](int) { blankShown.push_back(s->currentWidget() == blank); });
    d.Close();
    EXPECT_EQ(App()->PropertyBar(), nullptr);
    ASSERT_FALSE(blankShown.empty());
    EXPECT_TRUE(blankShown.front());
}

TEST(WindowPropertyHostsInMainWindow, FloatingModeThePropertiesWindowShowsTheTabsOfTheClickedKind)
{
    if (!FloatingRun())
        GTEST_SKIP() << "the program started in the docking layout; run with VZ_TEST_LAYOUT=floating";
    MainWindowDriver d;
    d.Open();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(App()->LayoutManager()->IsDockingMode(), false);
    EXPECT_EQ(App()->PropertyBar(), nullptr);
    ASSERT_NE(App()->PropertyTabsWindow(), nullptr);
    auto* window = dynamic_cast<Tabs*>(App()->PropertyTabsWindow()->widget());
    ASSERT_NE(window, nullptr);
    Bar* bar = window->PropertyBar();
    EXPECT_EQ(bar->GetWorkingDoc(), VZSWorkingDocument::Get());
    App()->LayoutManager()->GetWindow(VZS_Window::kPropertyTabs)->Show();
    VZ_WAIT_TRUE(window->isVisible());

    const QStringList tail{"Pen", "Colour Palette"};
    const struct {
        const char* step;
        Tabs::TabGroup group;
        QStringList titles;
        Bar::PanelType barKind;
    } rows[] = {
        {"camera", Tabs::kCamera, QStringList{"Camera"} + tail, Bar::kCamera},
        {"vector", Tabs::kDrawing, QStringList{"Drawing", "Cells", "Text"} + tail, Bar::kElement},
        {"bitmap", Tabs::kBitmap, QStringList{"Image", "Cells"} + tail, Bar::kElement},
        {"peg", Tabs::kPeg, QStringList{"Peg"} + tail, Bar::kPeg},
        {"point peg", Tabs::kMotionPoint, QStringList{"Motion Point"} + tail, Bar::kSplinePoint},
        {"next vector", Tabs::kMotionPoint, QStringList{"Motion Point"} + tail, Bar::kSplinePoint},
        {"media", Tabs::kMediaLink, QStringList{"Media"} + tail, Bar::kElement},
        {"cursor media", Tabs::kMediaLink, QStringList{"Media"} + tail, Bar::kElement},
        {"sound", Tabs::kSound, tail, Bar::kBlank},
        {"shadow", Tabs::kDropShadow, QStringList{"Drop Shadow"} + tail, Bar::kDropShadow},
        {"colour", Tabs::kColorTransform, QStringList{"Colour Transform"} + tail, Bar::kColorTransform},
        {"clip", Tabs::kOtherEffect, tail, Bar::kBlank},
        {"camera", Tabs::kCamera, QStringList{"Camera"} + tail, Bar::kCamera},
        {"several camera+sound", Tabs::kCamera, QStringList{"Camera"} + tail, Bar::kCamera},
        {"group", Tabs::kParamGroup, QStringList{""}, Bar::kBlank},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        d.Apply(row.step);
        EXPECT_EQ(window->ShownGroup(), row.group);
        EXPECT_EQ(window->TabTitles(), row.titles);
        EXPECT_EQ(window->Tabs()->currentIndex(), 0);
        EXPECT_EQ(bar->ShownKind(), row.barKind);
        EXPECT_TRUE(window->Tabs()->widget(0)->isVisible());
    }

    // Reselecting a level of the same kind removes and adds no tab.
    d.Apply("vector");
    QSignalSpy tabs(window->Tabs(), &QTabWidget::currentChanged);
    QSignalSpy removed(window->Tabs()->findChild<QStackedWidget*>(), &QStackedWidget::widgetRemoved);
    QSignalSpy stack(bar->PageStack(), &QStackedWidget::currentChanged);
    d.Apply("vector2");
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(window->ShownGroup(), Tabs::kDrawing);
    d.Apply("peg");
    EXPECT_GT(tabs.count(), 0);
    EXPECT_GT(removed.count(), 0);

    // Closing the project: the window is told there is no document first
    // and shows one untitled tab holding the blank page.
    QPointer<Tabs> watched(window);
    QWidget* blank = window->BlankPage();
    std::vector<QStringList> seen;
    QObject::connect(window->Tabs(), &QTabWidget::currentChanged, window->Tabs(),
                     [&seen, blank, t = window->Tabs()](int index) {
                         if (index != 0)
                             return;
                         QStringList titles;
                         for (int i = 0; i < t->count(); ++i)
                             titles << t->tabText(i);
                         if (t->widget(0) == blank)
                             titles << "(blank)";
                         seen.push_back(titles);
                     });
    d.Close();
    EXPECT_NE(std::find(seen.begin(), seen.end(), QStringList{"", "(blank)"}), seen.end());
    EXPECT_EQ(App()->PropertyTabsWindow(), nullptr);
    EXPECT_TRUE(watched.isNull());
}
