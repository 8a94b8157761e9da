// The exposure-sheet panel of the program: the grid follows the open
// project's current scene through the document channel, the grid's
// selection reaches the shared cursor, and the next and previous element
// commands move the cursor and the grid together.

#include "sheetcommands/SheetTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/grid/DS_GridPanel.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"

#include <gtest/gtest.h>

namespace {

// Two vector columns, A exposed over 30 frames and B left empty, on top of the project and scene
// that SheetProject supplies. Each test declares it before the panel, so the panel is destroyed
// first, while the scene it follows still exists.
struct PanelScene : SheetProject {
    PanelScene()
    {
        a = AddVector("A");
        // Start 0 and length 30 cover frames 0 to 29, which is where the 30 in the row count
        // checked below comes from.
        Expose(a, AddDrawing(a, 1, 0), 0, 30);
        b = AddVector("B");
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    }
    // The cursor is a global that outlives the fixture. This body runs before the SheetProject
    // base is torn down, so the cursor lets go of the scene while the scene is still there.
    ~PanelScene() { AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr); }
    // Goes from the level's id to its index in the composition order, then to its position among
    // the visible columns. Tests ask for the column this way rather than assume that A comes
    // first.
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
};

TEST(GridPanel, FollowsTheCurrentSceneAndItsChanges)
{
    PanelScene s;
    DS_GridPanel panel;
    DS_DopeSheetGrid* grid = panel.GetGrid();
    EXPECT_EQ(panel.objectName(), QStringLiteral("DopeSheetView"));
    EXPECT_EQ(panel.widget(), &panel);
    EXPECT_EQ(panel.GetScene(), s.scene);
    EXPECT_EQ(grid->numLevels(), 2);
    EXPECT_EQ(grid->numFrames(), 30 + DS_GridPanel::kExtraRows) << "frames 0-29, then the extra rows";
    EXPECT_EQ(grid->GetThumbnailDrawingManager(), panel.GetThumbnails());
    EXPECT_EQ(grid->HeaderLabel(s.Column(s.a)), QStringLiteral("A"));

    // An element added and announced on the document channel becomes a column.
    s.AddVector("C");
    // The level was put straight into the scene, so the test sends the announcement itself; the
    // column count is read after it.
    s.project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *s.scene);
    EXPECT_EQ(grid->numLevels(), 3);

    // Another scene made current: the grid shows it, thumbnails are forgotten.
    CDopeSheetObj* other = s.AddScene("Other");
    SheetProject::AddVector(other, "Z");
    // The project is switched before the announcement goes out, so a listener that asks for the
    // current scene while handling it already gets the new one.
    s.project->SetCurrentDopeSheet(other->GetDopeSheetId());
    s.project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged,
                                                         *other);
    EXPECT_EQ(panel.GetScene(), other);
    EXPECT_EQ(grid->numLevels(), 1);
    // Z has no exposure, yet the scene still counts as one frame long, hence one row plus the
    // extra ones.
    EXPECT_EQ(grid->numFrames(), DS_GridPanel::kExtraRows + 1);
    EXPECT_EQ(panel.GetThumbnails()->CachedCount(), 0u);
}

TEST(GridPanel, TheGridsSelectionReachesTheSharedCursor)
{
    PanelScene s;
    DS_GridPanel panel;
    NotificationSpy& spy = s.spy;
    // Drops the states sent while the cursor and the panel were being set up, so what remains
    // comes from the grid's selection.
    spy.Clear();
    const int col = s.Column(s.a);
    panel.GetGrid()->setCurrentCell(4, col);
    panel.GetGrid()->selectCells(4, col, 6, col);
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    EXPECT_EQ(cursor.GetTopFrame(), 4);
    EXPECT_EQ(cursor.GetBottomFrame(), 6);
    EXPECT_EQ(cursor.GetCurrentFrame(), 4);
    EXPECT_EQ(cursor.GetCurrentLevelPtr(), s.a);
    // Guards the back() call below, which must not run on an empty list. The last state alone is
    // compared, so the two grid calls may send several.
    ASSERT_FALSE(spy.cursorStates.empty());
    EXPECT_EQ(spy.cursorStates.back(), AS_CellIteratorObserverData::SelectionChanged);
}

TEST(GridPanel, NextAndPreviousElementMoveTheCursorAndTheGrid)
{
    PanelScene s;
    DS_GridPanel panel;
    // The lower of the two columns, whichever level holds it, so that first + 1 is sure to be the
    // other column.
    const int first = s.Column(s.a) < s.Column(s.b) ? s.Column(s.a) : s.Column(s.b);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, first));
    panel.NextLevel();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), first + 1);
    EXPECT_EQ(panel.GetGrid()->currentLevel(), first + 1);
    EXPECT_TRUE(panel.GetGrid()->isLevelSelected(first + 1, true));
    // Cleared after the successful move, so the empty list checked below shows that a step past
    // the last column sends no notification at all, not just that the position stays.
    s.spy.Clear();
    panel.NextLevel(); // already the last: nothing
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), first + 1);
    EXPECT_TRUE(s.spy.cursorStates.empty());
    panel.PreviousLevel();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), first);
    EXPECT_EQ(panel.GetGrid()->currentLevel(), first);
}

TEST(GridPanel, InstallMakesThePanelTheProgramsExposureSheet)
{
    PanelScene s;
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The factory is one shared instance, so the entry Install() replaces is kept here and put
    // back on the last line.
    const auto saved = factory.exposureSheet;
    DS_GridPanel::Install();
    ASSERT_TRUE(factory.exposureSheet && factory.exposureSheet->createView);
    // widget() returns the panel itself, as the first test checks, so owning the widget is enough
    // to destroy the whole view.
    std::unique_ptr<QWidget> made(factory.exposureSheet->createView(nullptr)->widget());
    EXPECT_NE(dynamic_cast<DS_GridPanel*>(made.get()), nullptr);
    EXPECT_NE(dynamic_cast<CDopeSheetViewInterface*>(made.get()), nullptr);
    factory.exposureSheet = saved;
}

} // namespace
