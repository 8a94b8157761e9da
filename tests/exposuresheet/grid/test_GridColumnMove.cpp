// The column move rule over a composition order with pegs, and header drags
// in a real window: an allowed move sends one GridReOrder and selects the
// moved column; a refused one changes nothing.

#include "sheetcommands/CellTestSupport.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/grid/GridRecorder.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Order [P, A, B, C, Q, E, D]: pegs P (children A, B) and Q (child E);
// columns A 0, B 1, C 2, E 3, D 4.
class PegScene : public CellScene {
public:
    PegScene()
    {
        D = AddVector("D");
        E = AddVector("E");
        Q = AddPeg("Q");
        C = AddVector("C");
        B = AddVector("B");
        A = AddVector("A");
        P = AddPeg("P");
        order = scene->GetSPCompositionOrder();
        order->ChangeParent(Idx(A), Idx(P));
        order->ChangeParent(Idx(B), Idx(P));
        order->ChangeParent(Idx(E), Idx(Q));
    }
    int Idx(AS_DopeSheetLevelObj* level) const { return order->GetIdxFromLevelId(level->GetLevelId()); }
    AS_SPCompositionOrder* order = nullptr;
    AS_DopeSheetLevelObj *A, *B, *C, *D, *E, *P, *Q;
};

class GridColumnMove : public PegScene, public ::testing::Test {};

TEST_F(GridColumnMove, TheTreeIsAsBuilt)
{
    std::vector<int> idx = {Idx(P), Idx(A), Idx(B), Idx(C), Idx(Q), Idx(E), Idx(D)};
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(order->GetParentIdx(Idx(A)), Idx(P));
    EXPECT_EQ(order->GetParentIdx(Idx(B)), Idx(P));
    EXPECT_EQ(order->GetParentIdx(Idx(E)), Idx(Q));
    EXPECT_EQ(order->GetParentIdx(Idx(C)), -1);
    EXPECT_EQ(order->GetVisibleSize(AS_COVisIdx::ColumnGroup), 5);
    EXPECT_EQ(order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, 3), E);
}

TEST_F(GridColumnMove, MoveRule)
{
    struct Case {
        const char* what;
        int from, to;
        bool allowed;
        int a, t;
    };
    const Case cases[] = {
        {"A after B, inside its peg", 0, 2, true, 1, 2},
        {"A out of its peg, between C and E", 0, 3, false, 0, 0},
        {"C to the front", 2, 0, true, 3, 0},
        {"D to the front", 4, 0, true, 6, 0},
        {"B past the last column (D is not its sibling)", 1, 5, false, 0, 0},
        {"C past the last column", 2, 5, true, 3, 6},
        {"D between A and B, into a peg", 4, 1, false, 0, 0},
        {"D before the peg Q", 4, 3, true, 6, 4},
        {"E out of Q between B and C", 3, 2, false, 0, 0},
        {"a column that does not exist", 9, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int from = c.from, to = c.to;
        const bool allowed = DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(*order, from, to);
        EXPECT_EQ(allowed, c.allowed);
        if (c.allowed) {
            EXPECT_EQ(from, c.a);
            EXPECT_EQ(to, c.t);
        }
    }
    // A column that does not exist leaves both as they were.
    int from = 9, to = 1;
    DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(*order, from, to);
    EXPECT_EQ(from, 9);
    EXPECT_EQ(to, 1);
}

class WindowGridColumnMove : public PegScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<DS_DopeSheetGrid>(10, 5);
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->AddObserver(&rec);
        grid->resize(700, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        rec.records.clear();
    }
    // Drags the header section of column from and releases at header x.
    void Drag(int from, int x)
    {
        QWidget* header = grid->elementHeader();
        const QPoint start(grid->columnPos(from) + 50, 10);
        QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p(start.x() + (x - start.x()) * step / 4, 10);
            QMouseEvent move(QEvent::MouseMove, p, header->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(header, &move);
        }
        QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    }
    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    GridRecorder rec;
};

TEST_F(WindowGridColumnMove, AllowedAndRefusedDrags)
{
    // C (column 2) dropped on the left edge of column 0: to the front.
    Drag(2, 10);
    auto moves = rec.OfKind(DS_WebVorlGridUpdateData::GridReOrder);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].firstIndex, 3);
    EXPECT_EQ(moves[0].secondIndex, 0);
    EXPECT_TRUE(grid->isLevelSelected(0, true));
    EXPECT_EQ(grid->currentLevel(), 0);
    EXPECT_EQ(grid->currentFrame(), 0);

    // A (column 0) dragged out of its peg to between C and E: refused, the
    // selection of the press stays and nothing is sent.
    rec.records.clear();
    Drag(0, 300);
    EXPECT_TRUE(rec.OfKind(DS_WebVorlGridUpdateData::GridReOrder).empty());
    EXPECT_TRUE(grid->isLevelSelected(0, true));
    EXPECT_FALSE(grid->isLevelSelected(2, false));
}

} // namespace
