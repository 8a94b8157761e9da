// The floating tool palette on a real display: its column of cells, the
// close box that only hides, the saved position, group buttons that show
// their checked tool, menu commands, activation at once, and a screenshot of
// a group button against a reference drawn from the same icon.

#include "WindowToolsTest.h"
#include "support/WaitFor.h"

#include "gui/toolbars/UI_CarbonFloatingToolBar.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class WindowPalette : public WindowToolsTest {
protected:
    void PutResources() override { res.PutImage("tools/toggleBG.png", QColor(70, 70, 70), QSize(32, 32)); }
    void SetUp() override
    {
        WindowToolsTest::SetUp();
        if (HasFatalFailure())
            return;
        palette = std::make_unique<UI_CarbonFloatingToolBar>("drawingTools");
    }
    void TearDown() override
    {
        palette.reset();
        WindowToolsTest::TearDown();
    }

    void Show()
    {
        palette->RestoreState(200, 150, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->GetWindow()));
    }

    static qint64 Key(const char* icon, bool toggle)
    {
        return UI_CarbonToolBar::LoadIconRef(UT_String(icon), toggle).cacheKey();
    }

    std::unique_ptr<UI_CarbonFloatingToolBar> palette;
};

} // namespace

TEST_F(WindowPalette, ButtonsStackTopToBottomInCellsOf40)
{
    QWidget* window = palette->GetWindow();
    EXPECT_EQ(window->size(), QSize(40, 20));
    palette->AddActions({});
    EXPECT_TRUE(palette->GetButtons().empty());
    palette->AddAction(acts.push);
    EXPECT_EQ(window->height(), 40);
    palette->AddActions({acts.a, acts.b, acts.c});
    EXPECT_EQ(window->height(), 80);
    palette->AddActions({acts.flag}); // one action: a single-action button
    EXPECT_EQ(window->height(), 120);
    palette->AddAction(nullptr);
    EXPECT_EQ(window->height(), 120);

    const auto& buttons = palette->GetButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->geometry(), QRect(0, 40 * i, 40, 40)) << i;
    EXPECT_FALSE(buttons[0]->IsGroup());
    EXPECT_TRUE(buttons[1]->IsGroup());
    EXPECT_FALSE(buttons[2]->IsGroup());
    EXPECT_EQ(buttons[1]->GetMenuValue(), 1);
    EXPECT_EQ(buttons[1]->toolTip(), acts.a->toolTip());

    // A button needs an action.
    EXPECT_THROW(UI_BevelToolButton(nullptr, window, QRect()), int);
    EXPECT_THROW(UI_BevelToolButton(std::vector<GUT_Action*>{}, window, QRect()), int);
}

TEST_F(WindowPalette, ClosingHidesAndTheShowCommandFollows)
{
    palette->AddAction(acts.push);
    EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->IsRegistred(palette.get()));
    GUT_CmdUI hidden;
    palette->OnUpdateShowToolBar(&hidden);
    EXPECT_TRUE(hidden.IsEnabled());
    EXPECT_FALSE(hidden.IsChecked());
    EXPECT_EQ(hidden.GetText(), "Show drawingTools");

    // An action naming the palette reaches its show slot.
    GUT_Action show(QString("Palette"), QKeySequence(), nullptr, "ShowPalette");
    show.Connect(GUT_ActionTarget("drawingTools"), "1OnShowToolBar()");
    show.activateAction();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette->GetWindow()));
    EXPECT_TRUE(palette->IsVisible());
    GUT_CmdUI shown;
    palette->OnUpdateShowToolBar(&shown);
    EXPECT_TRUE(shown.IsChecked());
    EXPECT_FALSE(shown.IsCheckedInMenu());
    EXPECT_EQ(shown.GetText(), "Hide drawingTools");

    // The close box hides; the palette and its buttons stay.
    palette->GetWindow()->close();
    VZ_WAIT_TRUE(!palette->IsVisible());
    ASSERT_EQ(palette->GetButtons().size(), 1u);
    palette->OnShowToolBar();
    VZ_WAIT_TRUE(palette->IsVisible());
    palette->OnShowToolBar();
    VZ_WAIT_TRUE(!palette->IsVisible());
}

TEST_F(WindowPalette, RestoreStateMovesAndNeverHides)
{
    palette->AddAction(acts.push);
    Show();
    int x = 0, y = 0;
    bool visible = false;
    VZ_WAIT_TRUE((palette->GetState(x, y, visible), x == 200 && y == 150));
    EXPECT_TRUE(visible);

    palette->RestoreState(320, 260, false);
    VZ_WAIT_TRUE((palette->GetState(x, y, visible), x == 320 && y == 260));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(palette->IsVisible());
}

TEST_F(WindowPalette, GroupButtonShowsItsCheckedToolInTheToggleLook)
{
    palette->AddActions({acts.a, acts.b, acts.c});
    UI_BevelToolButton* group = palette->GetButtons().front();
    palette->validate();
    EXPECT_FALSE(group->GetIsOn());
    EXPECT_EQ(group->GetContent().cacheKey(), Key("icons/a.png", false));

    box.current = 2;
    palette->validate();
    EXPECT_TRUE(group->GetIsOn());
    EXPECT_EQ(group->GetCurrentAction(), acts.c);
    EXPECT_EQ(group->GetContent().cacheKey(), Key("icons/c.png", true));
    EXPECT_EQ(group->GetMenuValue(), 3);
    EXPECT_EQ(group->toolTip(), acts.c->toolTip());

    // None checked: the last tool stays, in the plain look.
    box.current = 3;
    palette->validate();
    EXPECT_FALSE(group->GetIsOn());
    EXPECT_EQ(group->GetCurrentAction(), acts.c);
    EXPECT_EQ(group->GetContent().cacheKey(), Key("icons/c.png", false));

    // All disabled: the button is disabled.
    box.enabled[0] = box.enabled[1] = box.enabled[2] = false;
    palette->validate();
    EXPECT_FALSE(group->isEnabled());
    box.enabled[1] = true;
    palette->validate();
    EXPECT_TRUE(group->isEnabled());
}

TEST_F(WindowPalette, SingleButtonsShowTheirStateAndPopupsDisableThem)
{
    palette->AddAction(acts.flag);
    UI_BevelToolButton* flag = palette->GetButtons().front();
    Show();
    palette->validate();
    EXPECT_FALSE(flag->GetValue());
    // A click runs the action at once and validates right after.
    QTest::mouseClick(flag, Qt::LeftButton, {}, flag->rect().center());
    EXPECT_EQ(box.runs, std::vector<std::string>{"flag"});
    EXPECT_TRUE(flag->GetValue());
    EXPECT_EQ(flag->GetContent().cacheKey(), Key("icons/flag.png", true));

    QMenu menu;
    menu.addAction("x");
    menu.popup(QPoint(500, 500));
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == &menu);
    palette->validate();
    EXPECT_FALSE(flag->isEnabled());
    menu.hide();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);
    palette->validate();
    EXPECT_TRUE(flag->isEnabled());
}

TEST_F(WindowPalette, MenuCommandsRunAtOnceAndOutOfRangeIdsDoNothing)
{
    palette->AddActions({acts.a, acts.b, acts.c});
    palette->AddAction(acts.push);
    UI_BevelToolButton* group = palette->GetButtons()[0];
    UI_BevelToolButton* push = palette->GetButtons()[1];
    for (int id : {0, 4, -2, 99})
        group->HandleCommand(id);
    push->HandleCommand(1); // a single-action button has no menu
    EXPECT_TRUE(box.runs.empty());

    group->HandleCommand(2);
    // At once: no event was processed in between; validated right after.
    EXPECT_EQ(box.runs, std::vector<std::string>{"B"});
    EXPECT_EQ(group->GetCurrentAction(), acts.b);
    EXPECT_EQ(group->GetMenuValue(), 2);
    group->HandleCommand(-1);
    EXPECT_EQ(box.runs, (std::vector<std::string>{"B", "B"}));

    // Through the menu itself.
    group->GetButtonMenu()->actions().at(2)->trigger();
    EXPECT_EQ(box.runs.back(), "C");
}

TEST_F(WindowPalette, GroupButtonScreenshotMatchesItsIconAndTriangle)
{
    palette->AddActions({acts.a, acts.b, acts.c});
    UI_BevelToolButton* group = palette->GetButtons().front();
    box.current = 2;
    Show();
    palette->validate();
    const QImage shot = group->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), QSize(40, 40));

    // The reference: the toggle-look icon with the triangle at its lower right.
    QImage reference = UI_CarbonToolBar::LoadIconRef(UT_String("icons/c.png"), true)
                           .pixmap(QSize(32, 32))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath mark;
        mark.moveTo(30.5, 30.5);
        mark.lineTo(24.5, 30.5);
        mark.lineTo(30.5, 24.5);
        mark.closeSubpath();
        p.fillPath(mark, Qt::black);
    }
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    const QRect icon = group->IconRect();
    EXPECT_EQ(icon, QRect(4, 4, 32, 32));
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb a = shot.pixel(icon.x() + x, icon.y() + y);
            const QRgb b = reference.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
    // The triangle is really there: black inside it, the icon's colour above it.
    EXPECT_EQ(QColor(shot.pixel(icon.x() + 29, icon.y() + 29)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(icon.x() + 10, icon.y() + 10)), ToolIcons::Colour(2));

    // Disabled: the triangle turns grey.
    box.enabled[0] = box.enabled[1] = box.enabled[2] = false;
    palette->validate();
    const QImage grey = group->grab().toImage();
    EXPECT_EQ(QColor(grey.pixel(icon.x() + 29, icon.y() + 29)), QColor::fromRgbF(0.4f, 0.4f, 0.4f));
}

TEST_F(WindowPalette, AHeldGroupButtonOpensItsMenuToTheRight)
{
    palette->AddActions({acts.a, acts.b, acts.c});
    UI_BevelToolButton* group = palette->GetButtons().front();
    Show();
    palette->validate();
    QPoint menuAt(-1, -1);
    bool shown = false;
    // The menu runs its own loop while open: look at it from inside, then close it.
    QTimer::singleShot(1500, [&] {
        QMenu* menu = group->GetButtonMenu();
        shown = menu->isVisible();
        menuAt = menu->geometry().topLeft();
        menu->hide();
    });
    QTest::mousePress(group, Qt::LeftButton, {}, group->rect().center());
    QTest::qWait(1800);
    QTest::mouseRelease(group, Qt::LeftButton, {}, group->rect().center());
    EXPECT_TRUE(shown);
    EXPECT_EQ(menuAt, group->mapToGlobal(QPoint(group->width(), 0)));
    // Held to open the menu, not clicked: nothing ran.
    EXPECT_TRUE(box.runs.empty());
}
