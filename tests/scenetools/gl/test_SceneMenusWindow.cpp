// The scene commands as users reach them: a main window whose menus,
// shortcuts and scene palette are loaded from the program's own action,
// menu and toolbar files, in front of the real camera, top and side views
// (OpenGL under Xvfb). Items are chosen by clicks and keys through QTest;
// each item's state, check mark and text are read from its QAction after
// the menu's or the idle validator's pass.
#include "TransformWindowSupport.h"

#include "app/menus/VZS_AcceleratorHandler.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <memory>

namespace {

// The drawing view holding the focus.
class FocusedDrawing : public CCanvasViewInterface {
public:
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override {}
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    VL_View* GetViewParameters() override { return &view; }
    VL_DrawingView view;
};

// The program's actions, menu bar, shortcut dispatcher and scene palette
// around the scene views of the transform fixture.
class SceneMenusWindow : public TransformWindowTest {
protected:
    void SetUp() override
    {
        TransformWindowTest::SetUp();
        m_previous = UI_Accelerators::GetInstance();
        UI_Accelerators::SetInstance(&registry);
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        main = std::make_unique<QMainWindow>();
        main->setObjectName("SceneMenusMainWindow");
        RM_GuiResource::RM_LoadMenus(UT_String("default_menu_bar.xml"), registry, main->menuBar(), &menus);
        palette.reset(RM_GuiResource::RM_LoadFloatingToolBar(main.get(), registry, UT_String("scene_tool_bar.xml")));
        ASSERT_NE(palette, nullptr);
        keys = std::make_unique<VZS_AcceleratorHandler>(main.get(), qApp);
        main->resize(700, 60);
        main->move(40, 330);
        main->show();
        palette->RestoreState(760, 40, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        w->manager->SetCurrentToolManager(true);
    }
    void TearDown() override
    {
        keys.reset();
        palette.reset();
        main.reset();
        UI_Accelerators::SetInstance(m_previous);
        TransformWindowTest::TearDown();
    }

    QMenu* Top(const QString& title)
    {
        for (QAction* a : main->menuBar()->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    // Opens a top-level menu by clicking its title, then the sub-menus.
    QMenu* Open(const QString& title, const QString& sub = QString())
    {
        QMenu* menu = Top(title);
        if (!menu)
            return nullptr;
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) {
            ADD_FAILURE() << title.toStdString() << " did not open";
            return nullptr;
        }
        if (sub.isEmpty())
            return menu;
        QAction* entry = Item(menu, sub);
        if (!entry || !entry->menu())
            return nullptr;
        QMenu* inner = entry->menu();
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        if (!QTest::qWaitFor([inner] { return inner->isVisible(); }, 5000)) {
            ADD_FAILURE() << sub.toStdString() << " did not open";
            return nullptr;
        }
        return inner;
    }
    // The item shown with this text (its shortcut label aside).
    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text().section('\t', 0, 0) == text)
                return a;
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << a->text().section('\t', 0, 0);
        ADD_FAILURE() << "no item " << text.toStdString() << " in " << shown.join("|").toStdString();
        return nullptr;
    }
    // Clicks an item of an open menu; the menus close.
    void Choose(QMenu* menu, QAction* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        VZ_WAIT_TRUE(!QApplication::activePopupWidget());
        QCoreApplication::processEvents();
    }
    void CloseMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::processEvents();
    }
    QAction* ActionOf(const char* id) const { return registry.GetAction(id)->GetQAction(); }
    UI_BevelToolButton* Button(const char* id) const
    {
        for (UI_BevelToolButton* b : palette->GetButtons())
            if (b->GetCurrentAction() == registry.GetAction(id))
                return b;
        return nullptr;
    }
    // A key press as the window system delivers it, to the camera view.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        CameraWidget()->setFocus();
        QTest::keyClick(CameraWidget(), key, modifiers);
        QCoreApplication::processEvents();
    }

    UI_Accelerators registry;
    QObject owner;
    std::unique_ptr<QMainWindow> main;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    std::unique_ptr<UI_CarbonFloatingToolBar> palette;
    std::unique_ptr<VZS_AcceleratorHandler> keys;

private:
    UI_Accelerators* m_previous = nullptr;
};

} // namespace

TEST_F(SceneMenusWindow, TheToolsMenuAndTheKeysChooseSceneToolsAndCheckTheirItems)
{
    // The static transform tool is current: its item bears the check.
    QMenu* tools = Open("&Tools", "Scene Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(Item(tools, "Static Transform Tool")->isChecked());
    EXPECT_FALSE(Item(tools, "Transform Tool")->isChecked());
    EXPECT_TRUE(Item(tools, "Transform Tool")->isEnabled());
    Choose(tools, Item(tools, "Transform Tool"));
    EXPECT_EQ(w->manager->GetCurrentToolID(), M::kTransform);

    tools = Open("&Tools", "Scene Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(Item(tools, "Transform Tool")->isChecked());
    EXPECT_FALSE(Item(tools, "Static Transform Tool")->isChecked());
    CloseMenus();

    // Shortcuts, dispatched by the one key handler.
    Key(Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->manager->GetCurrentToolID(), M::kMotionPoints);
    Key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(w->manager->GetCurrentToolID(), M::kRotate);
    Key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(w->manager->GetCurrentToolID(), M::kSkew);

    // The palette's buttons follow after the idle validator's pass.
    UI_BevelToolButton* skew = Button("OnSceneSkewTool");
    UI_BevelToolButton* transform = Button("OnTransformTool");
    ASSERT_NE(skew, nullptr);
    ASSERT_NE(transform, nullptr);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_TRUE(skew->GetValue());
    EXPECT_FALSE(transform->GetValue());
    // A click on a palette button selects its tool.
    QTest::mouseClick(transform, Qt::LeftButton, {}, transform->rect().center());
    VZ_WAIT_TRUE(w->manager->GetCurrentToolID() == M::kTransform);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_TRUE(transform->GetValue());
    EXPECT_FALSE(skew->GetValue());

    // With the drawing view focused the scene tool items are off.
    FocusedDrawing drawing;
    gateway.focusView = &drawing;
    tools = Open("&Tools", "Scene Tools");
    ASSERT_NE(tools, nullptr);
    for (const char* text : {"Transform Tool", "Scale Tool", "Rotate Tool", "Motion Point Tool"}) {
        EXPECT_FALSE(Item(tools, text)->isEnabled()) << text;
        EXPECT_FALSE(Item(tools, text)->isChecked()) << text;
    }
    CloseMenus();
    gateway.focusView = w->camera;
}

TEST_F(SceneMenusWindow, DisplaySwitchesShowTheirTextsInMenusAndTheirChecksOnThePalette)
{
    QMenu* scene = Open("&View", "Scene");
    ASSERT_NE(scene, nullptr);
    QAction* ghosts = Item(scene, "Show Peg Ghosts");
    ASSERT_NE(ghosts, nullptr);
    EXPECT_FALSE(ghosts->isChecked());
    EXPECT_NE(Item(scene, "Hide Frame Markers"), nullptr);
    EXPECT_NE(Item(scene, "Disable All Effects"), nullptr);
    EXPECT_NE(Item(scene, "Turn On Peg-Only Mode"), nullptr);
    Choose(scene, ghosts);
    EXPECT_TRUE(w->settings->DisplayPegGhosts());

    scene = Open("&View", "Scene");
    ASSERT_NE(scene, nullptr);
    ghosts = Item(scene, "Hide Peg Ghosts");
    ASSERT_NE(ghosts, nullptr);
    EXPECT_FALSE(ghosts->isChecked()) << "the menu item shows its text, no check mark";
    Choose(scene, Item(scene, "Turn On Peg-Only Mode"));
    EXPECT_TRUE(w->settings->IsPegOnlyMode());
    scene = Open("&View", "Scene");
    ASSERT_NE(scene, nullptr);
    QAction* pegOnly = Item(scene, "Turn Off Peg-Only Mode");
    ASSERT_NE(pegOnly, nullptr);
    EXPECT_FALSE(pegOnly->isChecked());
    CloseMenus();

    // The palette's twins: a check on the button.
    UI_BevelToolButton* button = Button("OnShowPegGhosts");
    ASSERT_NE(button, nullptr);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_TRUE(button->GetValue());
    EXPECT_TRUE(ActionOf("OnShowPegGhosts")->isChecked());
    EXPECT_EQ(ActionOf("OnShowPegGhosts")->iconText(), "Hide Peg Ghosts");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    VZ_WAIT_TRUE(!w->settings->DisplayPegGhosts());
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_FALSE(button->GetValue());
    EXPECT_EQ(ActionOf("OnShowPegGhosts")->iconText(), "Show Peg Ghosts");

    // Peg-only mode by its key, back off.
    Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(w->settings->IsPegOnlyMode());
}

TEST_F(SceneMenusWindow, TheElementMenuSelectsTheCameraNavigatesAndDeletesMotionPoints)
{
    // The current camera is the default one: nothing to select.
    QMenu* element = Open("E&lement");
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(Item(element, "Select Current Camera")->isEnabled());
    CloseMenus();
    w->s.scene->SetCurrentCamera(w->camera2);
    element = Open("E&lement");
    ASSERT_NE(element, nullptr);
    Choose(element, Item(element, "Select Current Camera"));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), w->camera2);

    // Three points on peg1's path; Next Motion Point from the peg takes the first.
    C3DFunction* path = w->peg1->GetPegMotionPath();
    path->clearAllPoints();
    short n = 0;
    path->AddPoint(false, C3DPoint(0, 0, 0), 0, n, true, false, 0);
    path->AddPoint(false, C3DPoint(300, 100, 0), 4, n, true, false, 0);
    path->AddPoint(false, C3DPoint(600, 0, 0), 9, n, true, false, 0);
    path->DiscretizeCurve(true);
    Select({w->peg1});
    element = Open("E&lement");
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(Item(element, "Previous Motion Point")->isEnabled());
    Choose(element, Item(element, "Next Motion Point"));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), 0);
    element = Open("E&lement");
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(Item(element, "Previous Motion Point")->isEnabled());
    EXPECT_TRUE(Item(element, "Next Motion Point")->isEnabled());
    CloseMenus();
    Key(Qt::Key_BracketRight, Qt::AltModifier);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), 1);

    // The first point cannot go: the scene's delete item says so.
    ASSERT_TRUE(w->manager->IsMotionPointSelected());
    AS_GlobalCellIteratorObservable.SelectSplinePoint(w->peg1, 0);
    ActionOf("OnSceneClear")->setEnabled(true);
    registry.GetAction("OnSceneClear")->validateAction();
    EXPECT_FALSE(ActionOf("OnSceneClear")->isEnabled());
    EXPECT_EQ(ActionOf("OnSceneClear")->iconText(), "Delete");
    // The middle point goes, one undo step, by the menu item.
    AS_GlobalCellIteratorObservable.SelectSplinePoint(w->peg1, 1);
    registry.GetAction("OnSceneClear")->validateAction();
    EXPECT_TRUE(ActionOf("OnSceneClear")->isEnabled());
    EXPECT_EQ(ActionOf("OnSceneClear")->iconText(), "Delete Point");
    const auto trip = UndoRoundTrip(*w->s.project).Run([&] {
        QMenu* menu = Open("E&lement");
        ASSERT_NE(menu, nullptr);
        Choose(menu, Item(menu, "Delete Motion Point"));
    });
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(w->peg1->GetPegMotionPath()->GetPointCount(), 2);
}

TEST_F(SceneMenusWindow, FlipVerticalWithTheTransformToolFlipsItsSelectionAsOneStep)
{
    UseTool(M::kTransform);
    Select({w->red});
    ASSERT_NE(Tool(), nullptr);
    const double before = w->red->GetPegStaticScaleNS() * w->red->GetPegScaleNSValueAt(Frame());
    QMenu* element = Open("E&lement");
    ASSERT_NE(element, nullptr);
    QAction* flip = Item(element, "Flip Vertical");
    ASSERT_NE(flip, nullptr);
    EXPECT_TRUE(flip->isEnabled());
    CloseMenus();

    // A drawing element flips through its own update command.
    const auto trip = UndoRoundTrip(*w->s.project).Run([&] {
        QMenu* menu = Open("E&lement");
        ASSERT_NE(menu, nullptr);
        Choose(menu, Item(menu, "Flip Vertical"));
    });
    ASSERT_TRUE(trip.recorded);
    EXPECT_EQ(Undo()->GetUndoLabel().utf8(), "Flip Vertical");
    EXPECT_DOUBLE_EQ(w->red->GetPegStaticScaleNS() * w->red->GetPegScaleNSValueAt(Frame()), -before);

    // A peg with tool 2 and a valid selection: the transform tool flips it.
    Select({w->peg1});
    const size_t steps = Steps();
    const auto pegBefore = UndoRoundTrip(*w->s.project).Store();
    const double scale = w->peg1->GetPegScaleNSValueAt(Frame()) * w->peg1->GetPegStaticScaleNS();
    Key(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(UndoRoundTrip(*w->s.project).Store(), pegBefore);
    EXPECT_NEAR(w->peg1->GetPegScaleNSValueAt(Frame()) * w->peg1->GetPegStaticScaleNS(), -scale, 1e-6);
    ASSERT_TRUE(Undo()->Undo());
    EXPECT_EQ(UndoRoundTrip(*w->s.project).Store(), pegBefore);
}
