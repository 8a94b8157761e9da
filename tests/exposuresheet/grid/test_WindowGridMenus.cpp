// The grid's context menus from the menu file with the program's actions: a
// right click shows the menu of the element's kind at the pointer, on cells,
// outside them and on both headers.

#include "exposuresheet/grid/GridSceneFixture.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// RightClick sends a context menu event to a widget and reads back from the grid which menu
// opened.
class WindowGridMenus : public GridScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry must be filled before CreateMenus, which builds the menus from its actions.
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        grid = std::make_unique<DS_DopeSheetGrid>(30, 4);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->CreateMenus(registry);
        grid->resize(600, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    // A popup still open is closed while the grid, its parent, exists, so it does not reach into
    // the next test.
    void TearDown() override
    {
        if (grid->LastShownMenu())
            grid->LastShownMenu()->close();
    }
    // Right click at p of w; the title of the menu shown (empty for none).
    QString RightClick(QWidget* w, QPoint p)
    {
        if (QMenu* open = grid->LastShownMenu())
            open->close();
        // Remembered after closing: one menu object can be shown again, so the pointer alone does
        // not tell an old menu from a reopened one.
        QMenu* before = grid->LastShownMenu();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
        QMenu* shown = grid->LastShownMenu();
        // No menu so far, or the same one still closed, means that the click showed nothing.
        if (!shown || (shown == before && !shown->isVisible()))
            return {};
        EXPECT_TRUE(shown->isVisible());
        // Screen coordinates, to be compared with a mapToGlobal result.
        lastPos = shown->pos();
        return shown->title();
    }
    QPoint Cell(int frame, AS_DopeSheetLevelObj* level)
    {
        // Contents coordinates turned into viewport coordinates, as the event is sent to the
        // viewport.
        return grid->frameCellGeometry(frame, Column(level)).center() - grid->contentsOffset();
    }

    // Declared first and so destroyed last, after the registry and the grid.
    QObject owner;
    UI_Accelerators registry;
    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    QPoint lastPos;
};

TEST_F(WindowGridMenus, EveryMenuIsLoadedWithItsActions)
{
    for (const char* name :
         {"element", "elementTop", "soundTop", "lipsyncTop", "drawing", "image", "media", "sound", "lipsync"}) {
        QMenu* menu = grid->GetMenu(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->parentWidget(), grid.get()) << name;
        EXPECT_GE(menu->actions().size(), 5) << name;
    }
    // A name without a menu gives null, not an empty menu.
    EXPECT_EQ(grid->GetMenu(QStringLiteral("peg")), nullptr);
    EXPECT_EQ(grid->GetElementMenu(), grid->GetMenu(QStringLiteral("element")));
    // The drawing menu's items are the registry's actions, with their texts.
    QStringList texts;
    for (QAction* a : grid->GetMenu(QStringLiteral("drawing"))->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy Cell"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Lock Drawing")));
}

TEST_F(WindowGridMenus, RightClicksShowTheMenuOfTheKindAtThePointer)
{
    // Drops the fourth column of the setup, leaving the three kinds and free space to their right
    // for the click outside the cells.
    grid->setNumLevels(3);
    EXPECT_EQ(RightClick(grid->viewport(), Cell(2, vector)), QStringLiteral("drawing"));
    // Allows two pixels in all, horizontal and vertical distance added.
    EXPECT_LE((lastPos - grid->viewport()->mapToGlobal(Cell(2, vector))).manhattanLength(), 2);
    EXPECT_EQ(RightClick(grid->viewport(), Cell(2, bitmap)), QStringLiteral("image"));
    EXPECT_EQ(RightClick(grid->viewport(), Cell(2, page)), QStringLiteral("drawing"));
    EXPECT_EQ(RightClick(grid->viewport(), QPoint(grid->contentsWidth() + 20, 30)), QStringLiteral("element"));
    EXPECT_EQ(RightClick(grid->elementHeader(), QPoint(grid->columnPos(Column(bitmap)) + 30, 10)),
              QStringLiteral("elementTop"));
    EXPECT_EQ(RightClick(grid->frameHeader(), QPoint(5, 30)), QStringLiteral("element"));
}

TEST_F(WindowGridMenus, AMenuMissingFromTheFileIsNotShown)
{
    // A registry without the file's actions loads no menu: nothing is shown.
    UI_Accelerators empty;
    // Called a second time on a grid whose menus are loaded; the ones from the setup must be gone
    // afterwards.
    grid->CreateMenus(empty);
    EXPECT_EQ(grid->GetMenu(QStringLiteral("drawing")), nullptr);
    grid->setNumLevels(3);
    EXPECT_EQ(RightClick(grid->viewport(), Cell(2, vector)), QString());
    // Each test has its own grid and this one has shown nothing before, so null proves that no
    // menu opened.
    EXPECT_EQ(grid->LastShownMenu(), nullptr);
}

} // namespace
