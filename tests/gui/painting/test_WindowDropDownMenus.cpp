// A drop-down menu opened for real: its catcher fills it at every opening and
// a chosen item reaches the handler with its id and the menu's kind.
#include "support/WaitFor.h"
#include "gui/commands/GUT_DropDownButtonHandler.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class CountingHandler : public GUT_DropDownButtonHandler {
public:
    int openings = 0;
    std::vector<std::pair<int, int>> chosen;
    // Each opening lists different items: the ids carry the opening number.
    void PopulateDropDownMenu(eDropDownType, QMenu* menu) override
    {
        ++openings;
        menu->clear();
        for (int i = 0; i < 3; ++i)
            menu->addAction(QString("Item %1.%2").arg(openings).arg(i))->setData(openings * 10 + i);
    }
    void OnDropDownMenuActivated(eDropDownType type, int id) override { chosen.emplace_back(type, id); }
};

TEST(WindowDropDownMenus, FilledAtEveryOpeningAndChoiceReportsKindAndId)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest gui_window)";
    CountingHandler handler;
    QMenu menu;
    handler.ConnectToDropDownMenu(GUT_DropDownButtonHandler::SceneDropDown, &menu);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        menu.popup(QPoint(200, 200));
        VZ_WAIT_TRUE(menu.isVisible());
        EXPECT_EQ(handler.openings, opening);
        ASSERT_EQ(menu.actions().size(), 3);
        EXPECT_EQ(menu.actions()[1]->text(), QString("Item %1.1").arg(opening));
        QAction* second = menu.actions()[1];
        QTest::mouseMove(&menu, menu.actionGeometry(second).center());
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(second).center());
        VZ_WAIT_TRUE(!menu.isVisible());
        ASSERT_EQ(handler.chosen.size(), size_t(opening));
        EXPECT_EQ(handler.chosen.back(), std::make_pair(int(GUT_DropDownButtonHandler::SceneDropDown), opening * 10 + 1));
    }
}

}  // namespace
