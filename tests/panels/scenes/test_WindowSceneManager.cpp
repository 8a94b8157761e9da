// The scene manager in a real window under a window manager, driven by the
// X server's own pointer (xdotool): an item dragged below the last one moves
// that scene to the end as one "Reorder Scene" step; a click in an item's
// check box toggles the scene, a click on its name does not; a double click
// makes a scene current with no step; a right click pops the context menu.
#include "ScenesTestSupport.h"

#include "gui/widgets/UI_DragListBox.h"
#include "panels/scenes/SQ_SceneListDlg.h"
#include "panels/scenes/SQ_SceneListItem.h"

#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>

namespace {

// Runs xdotool with the arguments while the event loop keeps running, so a
// drag the toolkit runs in its own loop sees every event.
bool Xdo(const QStringList& args, int ms = 20000)
{
    QProcess xdo;
    xdo.start("xdotool", args);
    if (!xdo.waitForStarted(5000))
        return false;
    const bool ended = QTest::qWaitFor([&] { return xdo.state() == QProcess::NotRunning; }, ms);
    if (!ended)
        xdo.kill();
    return ended && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

// A pointer move and a short rest (a synchronous move never ends when the
// pointer is already there).
QStringList MoveTo(const QPoint& p)
{
    return {"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep", "0.1"};
}

class WindowSceneManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest panels_window)";
        p = std::make_unique<ScenesProject>(std::vector<const char*>{"A", "B", "C"});
        panel = std::make_unique<SQ_SceneListDlg>(nullptr);
        panel->FinishCreate();
        panel->SetAnimationSet(p->project.get());
        panel->resize(260, 320);
        panel->move(120, 120);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        QTest::qWait(150);
        list = panel->SceneList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        Xdo({"mouseup", "1"});
        if (panel)
            panel->SetAnimationSet(nullptr);
        panel.reset();
        p.reset();
    }
    QPoint Global(int row, QPoint inItem) const
    {
        const QRect r = list->visualItemRect(list->item(row));
        return list->viewport()->mapToGlobal(r.topLeft() + inItem);
    }
    QPoint Name(int row) const
    {
        const QRect r = list->visualItemRect(list->item(row));
        return Global(row, QPoint(r.width() / 2 + 20, r.height() / 2));
    }
    QPoint Box(int row) const { return Global(row, SQ_SceneListItem::ms_pVisibilityRect->center()); }

    std::unique_ptr<ScenesProject> p;
    std::unique_ptr<SQ_SceneListDlg> panel;
    UI_DragListBox* list = nullptr;
};

TEST_F(WindowSceneManager, DraggingTheFirstSceneBelowTheLastMovesItToTheEnd)
{
    const QPoint from = Name(0);
    const QRect last = list->visualItemRect(list->item(2));
    ASSERT_LT(last.bottom() + 40, list->viewport()->height());
    const QPoint below = list->viewport()->mapToGlobal(QPoint(last.center().x(), last.bottom() + 30));
    const size_t steps = p->Undo().GetUndoCount();
    QStringList drag = MoveTo(from);
    drag << "sleep" << "0.2" << "mousedown" << "1" << "sleep" << "0.1";
    for (int dy : {4, 8, 12, 16, 24})
        drag << MoveTo(from + QPoint(2, dy)) << "sleep" << "0.05";
    drag << MoveTo(below + QPoint(1, 1)) << "sleep" << "0.2" << MoveTo(below) << "sleep" << "0.3" << "mouseup" << "1";
    ASSERT_TRUE(Xdo(drag));
    VZ_WAIT_TRUE(!list->IsDragging());
    VZ_WAIT_EQ(p->Names(), std::string("B,C,A"));
    EXPECT_EQ(p->Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(p->Undo().GetUndoLabel().utf8(), "Reorder Scene");
    // The list follows, the moved scene still selected.
    EXPECT_EQ(list->item(2)->text(), "A");
    EXPECT_EQ(list->count(), 3);
    ASSERT_TRUE(p->Undo().Undo());
    EXPECT_EQ(p->Names(), "A,B,C");
    EXPECT_EQ(list->item(0)->text(), "A");
}

TEST_F(WindowSceneManager, AClickInTheCheckBoxTogglesTheSceneAndOneOnItsNameDoesNot)
{
    ASSERT_NE(SQ_SceneListItem::ms_pVisibilityRect, nullptr);
    CDopeSheetObj* b = p->Scene(1);
    const size_t steps = p->Undo().GetUndoCount();
    // The name of B: selected, not toggled.
    ASSERT_TRUE(Xdo(MoveTo(Name(1)) << "click" << "1"));
    VZ_WAIT_EQ(panel->SelectedIndex(), 1);
    QTest::qWait(100);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(p->Undo().GetUndoCount(), steps);
    // The box of C, not selected: hidden.
    ASSERT_TRUE(Xdo(MoveTo(Box(2)) << "click" << "1"));
    VZ_WAIT_TRUE(!p->Scene(2)->IsVisible());
    EXPECT_EQ(p->Undo().GetUndoLabel().utf8(), "Hide Scene");
    // Again: shown.
    ASSERT_TRUE(Xdo(MoveTo(Box(2)) << "sleep" << "0.6" << "click" << "1"));
    VZ_WAIT_TRUE(p->Scene(2)->IsVisible());
    EXPECT_EQ(p->Undo().GetUndoLabel().utf8(), "Show Scene");
    EXPECT_EQ(p->Undo().GetUndoCount(), steps + 2);
}

TEST_F(WindowSceneManager, ADoubleClickMakesASceneCurrentWithNoStep)
{
    const size_t steps = p->Undo().GetUndoCount();
    p->spy.heard.clear();
    ASSERT_TRUE(Xdo(MoveTo(Name(2)) << "click" << "--repeat" << "2" << "--delay" << "80" << "1"));
    VZ_WAIT_TRUE(p->Current() == p->Scene(2));
    EXPECT_EQ(p->Undo().GetUndoCount(), steps);
    bool five = false;
    for (const ChannelSpy::Heard& h : p->spy.heard)
        five |= h.kind == AS_DopeSheetUpdateData::CurrentSceneChanged && h.scene == p->Scene(2);
    EXPECT_TRUE(five);
}

TEST_F(WindowSceneManager, ARightClickOnASceneOpensTheContextMenu)
{
    QMenu* menu = panel->ContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(Xdo(MoveTo(Name(0)) << "click" << "3"));
    VZ_WAIT_TRUE(menu->isVisible());
    EXPECT_EQ(panel->SelectedIndex(), 0);
    QAction* makeCurrent = menu->actions().front();
    EXPECT_EQ(makeCurrent->text(), "Make Current");
    EXPECT_FALSE(makeCurrent->isEnabled()); // A is the current scene
    menu->hide();
    VZ_WAIT_TRUE(!menu->isVisible());
    ASSERT_TRUE(Xdo(MoveTo(Name(1)) << "click" << "3"));
    VZ_WAIT_TRUE(menu->isVisible());
    EXPECT_EQ(panel->SelectedIndex(), 1);
    EXPECT_TRUE(menu->actions().front()->isEnabled());
    menu->hide();
}

} // namespace
