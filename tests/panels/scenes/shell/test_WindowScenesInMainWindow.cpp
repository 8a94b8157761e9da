// The scene manager and the camera and scene drop-downs inside the program:
// this test program starts the application the way the program's entry
// does, with every library it links (the panels library installs the scene
// list and the drop-down handlers as it loads), lets the start action make a
// new project, and uses the Scene Manager window of the main window and the
// document's drop-down menus as a user would.

#include "app/VZSCoreConfig.h"
#include "app/VZSGUIConfig.h"
#include "app/VZSProjectServices.h"
#include "app/document/VZSDocument.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/window/DS_ExposureSheetComponent.h"
#include "gui/commands/GUT_Action.h"
#include "gui/kit/DUV_Localizer.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_DropDownMenu.h"
#include "gui/widgets/UI_DragListBox.h"
#include "motion/AS_CameraLevelObj.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "panels/scenes/GTL_DropDownHandlers.h"
#include "panels/scenes/SQ_SceneListDlg.h"
#include "panels/scenes/SQ_SceneListItem.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_TimelineDockWindow.h"
#include "timeline/document/TL_WebVorlTimeline.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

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

VZSApplication* App() { return static_cast<VZSApplication*>(MainApplication::Instance()); }

// Message boxes answered with their default; closing a changed project is
// answered "do not save" (the handler's base answer).
class QuietMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        return 1;
    }
};

UI_DropDownMenu* DropDown(const char* name)
{
    for (UI_DropDownMenu* menu : App()->DropDownMenus())
        if (menu->objectName() == name)
            return menu;
    return nullptr;
}

QAction* ItemWithId(QMenu& menu, int id)
{
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id)
            return a;
    return nullptr;
}

TEST(WindowScenesInMainWindow, TheSceneManagerAndTheDropDownsDriveTheOpenProject)
{
    QuietMessages quiet;
    UT_MsgHandlerSetter messages(&quiet);
    PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 4);
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
    App()->ManageStartup();
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() != nullptr);
    MainMainWindow* window = App()->MainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1200, 800);
    window->show();
    VZ_WAIT_TRUE(window->isVisible());
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    ASSERT_NE(project, nullptr);
    UT_UndoRedoManager& undo = *project->GetUndoRedoManager();

    // The shell made the library's scene manager and bound it to the project.
    auto* manager = dynamic_cast<SQ_SceneListDlg*>(App()->SceneListDialog());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetAnimationSet(), project);
    if (!manager->isVisible())
        App()->GetAccelerators()->GetAction("SceneListWindowShowHide")->activateAction();
    VZ_WAIT_TRUE(manager->isVisible());
    EXPECT_EQ(manager->window(), window) << "the Scene Manager is not in the main window";
    UI_DragListBox* list = manager->SceneList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Scene-1");
    VZ_WAIT_TRUE(list->visualItemRect(list->item(0)).height() > 0);

    // Its add button appends Scene-2 as one step.
    QTest::mouseClick(manager->AddButton(), Qt::LeftButton);
    ASSERT_EQ(project->GetDopeSheetOrder().size(), 2u);
    CDopeSheetObj* second = project->GetDopeSheetOrder()[1];
    EXPECT_EQ(second->GetName().utf8(), "Scene-2");
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Add Scene");
    EXPECT_EQ(list->count(), 2);
    // Scene-2 gets a camera element of its own, so that its elements differ.
    AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(UT_String("Wide"), second->GetNextLevelId(), 20, 500, 375);
    ASSERT_TRUE(second->AddLevel(camera, false));

    // A double click on it makes it current with no step; the timeline's
    // layers follow it.
    auto* timeline = dynamic_cast<TL_WebVorlTimeline*>(App()->Timeline());
    ASSERT_NE(timeline, nullptr);
    TL_WebVorlLayerList& layers = timeline->GetWebVorlLayerList();
    const size_t steps = undo.GetUndoCount();
    const QRect row = list->visualItemRect(list->item(1));
    ASSERT_TRUE(list->viewport()->rect().contains(row.center())) << "row " << row.y() << "+" << row.height();
    // A user's double click, through the X server's pointer.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QPoint at = list->viewport()->mapToGlobal(row.center());
    QProcess xdo;
    xdo.start("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click",
                          "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(xdo.waitForStarted(5000));
    VZ_WAIT_TRUE(xdo.state() == QProcess::NotRunning);
    EXPECT_EQ(xdo.exitCode(), 0);
    VZ_WAIT_TRUE(project->GetCurrentDopeSheet() == second);
    EXPECT_EQ(undo.GetUndoCount(), steps);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetDopeSheet(), second);
    VZ_WAIT_EQ(layers.GetNumberOfInternalLayers(), second->GetSPCompositionOrder()->GetSize());
    // The picture, for whoever looks at it: the Scene Manager in the main
    // window, its rows painted (not one flat colour).
    QTest::qWait(200);
    const QImage rows = list->viewport()->grab().toImage();
    bool varied = false;
    for (int y = 0; y < rows.height() && !varied; y += 2)
        for (int x = 0; x < rows.width() && !varied; x += 2)
            varied = rows.pixel(x, y) != rows.pixel(0, 0);
    EXPECT_TRUE(varied);
    if (!qEnvironmentVariableIsEmpty("VZ_SCENES_SHOT"))
        window->grab().save(qEnvironmentVariable("VZ_SCENES_SHOT"));

    // The document's drop-downs carry the library's handlers.
    UI_DropDownMenu* sceneMenu = DropDown("sceneDropDown");
    UI_DropDownMenu* cameraMenu = DropDown("cameraDropDown");
    ASSERT_NE(sceneMenu, nullptr);
    ASSERT_NE(cameraMenu, nullptr);
    EXPECT_NE(sceneMenu->findChild<GTL_SceneDropDownhandler*>(), nullptr);
    EXPECT_NE(cameraMenu->findChild<GTL_CameraDropDownhandler*>(), nullptr);

    // The camera menu of Scene-2: its default camera as id 0, then its
    // camera elements (the new scene's own camera and Wide), the current one
    // ticked, then the add-camera command.
    AS_DopeSheetLevelObj* before = second->GetCurrentCamera();
    ASSERT_NE(before, nullptr);
    auto* cameras = cameraMenu->findChild<GTL_CameraDropDownhandler*>();
    ASSERT_NE(cameras, nullptr);
    emit cameraMenu->aboutToShow();
    ASSERT_NE(ItemWithId(*cameraMenu, 0), nullptr);
    EXPECT_EQ(ItemWithId(*cameraMenu, 0)->text().toStdString(), second->GetDefaultCamera()->GetDecoratedLevelName().utf8());
    EXPECT_EQ(cameras->ItemMap().at(0), second->GetDefaultCamera());
    int wide = -1;
    for (const auto& [id, level] : cameras->ItemMap()) {
        ASSERT_NE(ItemWithId(*cameraMenu, id), nullptr);
        EXPECT_EQ(ItemWithId(*cameraMenu, id)->isChecked(), level == before) << id;
        if (level == camera)
            wide = id;
    }
    ASSERT_GE(wide, 1);
    EXPECT_EQ(cameraMenu->actions().back(), App()->GetAccelerators()->GetAction("addCameraElementDropDown")->GetQAction());
    ItemWithId(*cameraMenu, wide)->trigger();
    EXPECT_EQ(second->GetCurrentCamera(), camera);
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Camera Change");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(second->GetCurrentCamera(), before);

    // The scene menu: both scenes, Scene-2 ticked; choosing Scene-1 makes it
    // current, and the timeline's layer list is updated about 55 ms later
    // (its window hidden, so that no paint rebuilds it first).
    emit sceneMenu->aboutToShow();
    ASSERT_NE(ItemWithId(*sceneMenu, 1), nullptr);
    EXPECT_TRUE(ItemWithId(*sceneMenu, 1)->isChecked());
    EXPECT_FALSE(ItemWithId(*sceneMenu, 0)->isChecked());
    EXPECT_EQ(sceneMenu->actions().back(), App()->GetAccelerators()->GetAction("ndNewscene")->GetQAction());
    QWidget* dock = App()->TimelineDockWindow()->GetNativeWindow();
    dock->hide();
    QTest::qWait(100);
    // Scene-1, then Scene-1 again (already current): each time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            emit sceneMenu->aboutToShow();
        QElapsedTimer clock;
        clock.start();
        ItemWithId(*sceneMenu, 0)->trigger();
        EXPECT_EQ(project->GetCurrentDopeSheet(), project->GetDopeSheetOrder()[0]);
        EXPECT_EQ(layers.GetNumberOfInternalLayers(),
                  project->GetDopeSheetOrder()[0]->GetSPCompositionOrder()->GetSize());
        layers.MarkForUpdate(true);
        const int rebuilds = layers.GetRebuildCount();
        VZ_WAIT_TRUE(layers.GetRebuildCount() > rebuilds);
        EXPECT_GE(clock.elapsed(), 45);
        EXPECT_EQ(undo.GetUndoCount(), steps);
    }
    dock->show();

    // The scene menu's new-scene command reaches the Scene Manager.
    emit sceneMenu->aboutToShow();
    sceneMenu->actions().back()->trigger();
    EXPECT_EQ(project->GetDopeSheetOrder().size(), 3u);
    EXPECT_EQ(project->GetDopeSheetOrder().back()->GetName().utf8(), "Scene-3");
    EXPECT_EQ(list->count(), 3);

    QMetaObject::invokeMethod(App(), "OnFileClose");
    VZ_WAIT_TRUE(VZSWorkingDocument::Get() == nullptr);
}

} // namespace
