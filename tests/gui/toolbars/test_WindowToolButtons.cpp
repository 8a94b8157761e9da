// The drawing tool button in a docked toolbar and the drop-down menu, on a
// real display: a tool chosen by its key shows on the button after the next
// idle pass, another group's tool unchecks it, the disabled look comes and
// goes, one click runs the shown tool once; a later menu of a live name
// becomes the target of the commands, which open it at the pointer.

#include "WindowToolsTest.h"
#include "support/WaitFor.h"

#include "gui/commands/GUT_DropDownButtonHandler.h"
#include "gui/commands/GUT_ToolBar.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/toolbars/UI_DrawingToolButton.h"
#include "gui/toolbars/UI_DropDownMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QShortcut>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kFile = "<toolbar-def><toolbar id='drawing'>"
                          " <group_tool id='shapes' exclusive='true'>"
                          "  <element action='ToolA'/><element action='ToolB'/><element action='ToolC'/>"
                          " </group_tool>"
                          " <group_tool id='other'><element action='ToolD'/></group_tool>"
                          "</toolbar></toolbar-def>";

class WindowToolButtons : public WindowToolsTest {
protected:
    void PutResources() override { PutText(res, "bars/drawing.xml", kFile); }
    void SetUp() override
    {
        WindowToolsTest::SetUp();
        if (HasFatalFailure())
            return;
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(480, 240);
        toolbar = RM_GuiResource::RM_LoadNotFloatingToolBar(window.get(), reg, UT_String("bars/drawing.xml"));
        ASSERT_NE(toolbar, nullptr);
        shapes = qobject_cast<UI_DrawingToolButton*>(toolbar->widgetForAction(toolbar->actions().at(0)));
        other = qobject_cast<UI_DrawingToolButton*>(toolbar->widgetForAction(toolbar->actions().at(1)));
        ASSERT_TRUE(shapes && other);
        // The shortcut of tool C, as the application's key handler would run it.
        auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_3), window.get());
        QObject::connect(key, &QShortcut::activated, acts.c, &GUT_Action::activateAction);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SettleValidators();
    }
    void TearDown() override
    {
        window.reset();
        WindowToolsTest::TearDown();
    }

    std::unique_ptr<QMainWindow> window;
    GUT_ToolBar* toolbar = nullptr;
    UI_DrawingToolButton* shapes = nullptr;
    UI_DrawingToolButton* other = nullptr;
};

class ListHandler : public GUT_DropDownButtonHandler {
public:
    int fills = 0;
    std::vector<int> chosen;
    void PopulateDropDownMenu(eDropDownType, QMenu* menu) override
    {
        ++fills;
        menu->clear();
        for (int i = 0; i < 3; ++i)
            menu->addAction(QString("Scene %1").arg(i + 1))->setData(i + 10);
    }
    void OnDropDownMenuActivated(eDropDownType, int id) override { chosen.push_back(id); }
};

} // namespace

TEST_F(WindowToolButtons, GroupButtonStartsWithItsFirstTool)
{
    EXPECT_EQ(shapes->GetCurrentAction(), acts.a);
    EXPECT_EQ(shapes->icon().cacheKey(), acts.a->iconSet().cacheKey());
    EXPECT_EQ(shapes->toolTip(), acts.a->toolTip());
    EXPECT_TRUE(shapes->isCheckable());
    EXPECT_FALSE(other->isCheckable());
    const int size = shapes->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, shapes);
    EXPECT_EQ(shapes->iconSize(), QSize(size, size));
    EXPECT_EQ(shapes->menu()->actions().size(), 3);
}

TEST_F(WindowToolButtons, AToolChosenByItsKeyShowsAfterTheNextIdlePass)
{
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(box.current, 2);
    // The key arms the idle validator; its pass brings the button up to date.
    VZ_WAIT_TRUE(shapes->GetCurrentAction() == acts.c);
    EXPECT_EQ(shapes->icon().cacheKey(), acts.c->iconSet().cacheKey());
    EXPECT_EQ(shapes->toolTip(), acts.c->toolTip());
    VZ_WAIT_TRUE(shapes->isChecked());

    // A tool of another group: unchecked, still showing tool C.
    box.current = 3;
    shapes->validateToolAction();
    EXPECT_FALSE(shapes->isChecked());
    EXPECT_EQ(shapes->GetCurrentAction(), acts.c);
    EXPECT_EQ(shapes->icon().cacheKey(), acts.c->iconSet().cacheKey());
}

TEST_F(WindowToolButtons, DisabledPixmapAndBack)
{
    shapes->validateToolAction();
    box.enabled[0] = false;
    shapes->validateToolAction();
    const QImage expected =
        acts.a->iconSet().pixmap(shapes->iconSize(), QIcon::Disabled, QIcon::Off).toImage();
    EXPECT_EQ(ImageDifference(shapes->icon().pixmap(shapes->iconSize()).toImage(), expected), "");
    EXPECT_NE(shapes->icon().cacheKey(), acts.a->iconSet().cacheKey());
    box.enabled[0] = true;
    shapes->validateToolAction();
    EXPECT_EQ(shapes->icon().cacheKey(), acts.a->iconSet().cacheKey());
}

TEST_F(WindowToolButtons, OneClickOnTheMainPartActivatesOnce)
{
    box.current = 1;
    shapes->validateToolAction();
    ASSERT_EQ(shapes->GetCurrentAction(), acts.b);
    box.runs.clear();
    // Left of the arrow part.
    QTest::mouseClick(shapes, Qt::LeftButton, {}, QPoint(6, shapes->height() / 2));
    QTest::qWait(50);
    EXPECT_EQ(box.runs, std::vector<std::string>{"B"});
}

TEST_F(WindowToolButtons, ADestroyedToolLeavesTheGroup)
{
    delete acts.a;
    EXPECT_EQ(shapes->GetActions(), (std::vector<GUT_Action*>{acts.b, acts.c}));
    EXPECT_EQ(shapes->GetCurrentAction(), nullptr);
    shapes->buttonActivated(); // nothing to run
    EXPECT_TRUE(box.runs.empty());
    box.current = 2;
    shapes->validateToolAction();
    EXPECT_EQ(shapes->GetCurrentAction(), acts.c);

    // An empty group only unchecks itself.
    UI_DrawingToolButton empty(window.get(), true);
    empty.setChecked(true);
    empty.validateToolAction();
    EXPECT_FALSE(empty.isChecked());
    EXPECT_EQ(empty.GetCurrentAction(), nullptr);
}

TEST_F(WindowToolButtons, DropDownMenuOfALiveNameTakesOverAndOpensAtThePointer)
{
    ListHandler handler;
    auto first = std::make_unique<UI_DropDownMenu>(window.get(), "sceneDropDown");
    auto second = std::make_unique<UI_DropDownMenu>(window.get(), "sceneDropDown");
    second->SetHandler(GUT_DropDownButtonHandler::SceneDropDown, &handler);

    GUT_Action open(QString("Scenes"), QKeySequence(), nullptr, "SceneDropDown");
    open.Connect(GUT_ActionTarget("sceneDropDown"), "1OnDropDown()");
    const QPoint pointer = window->mapToGlobal(QPoint(200, 120));
    QCursor::setPos(pointer);
    VZ_WAIT_TRUE(QCursor::pos() == pointer);

    open.activateAction();
    VZ_WAIT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(handler.fills, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), second.get());
    // Empty when it was asked to open (its handler fills it as it shows):
    // its corner is at the pointer.
    VZ_WAIT_TRUE(second->geometry().topLeft() == pointer);

    second->actions().at(1)->trigger();
    EXPECT_EQ(handler.chosen, std::vector<int>{11});
    second->hide();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);

    // A menu that has items opens with its first item under the pointer.
    first->addAction("Camera 1");
    first->addAction("Camera 2");
    first->OnDropDown();
    VZ_WAIT_TRUE(first->isVisible());
    const QRect item = first->actionGeometry(first->actions().at(0));
    VZ_WAIT_TRUE(QRect(first->mapToGlobal(item.topLeft()), item.size()).contains(pointer));
    first->hide();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);

    // Gone: the name has no target, the command does nothing.
    second.reset();
    GUT_ActionTarget target("sceneDropDown");
    EXPECT_FALSE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    open.activateAction();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
