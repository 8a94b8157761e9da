// The timeline's selection, mapper and action target.

#include "gui/commands/GUT_CommandRouter.h"
#include "timeline/base/TL_CommandHandlerQT.h"
#include "timeline/base/TL_Selection.h"
#include "timeline/base/TL_TimelineMapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(TimelineSelection, LayersCellsAndIteration)
{
    TL_Selection s;
    // With nothing selected, the layer queries answer -1 but the smallest layer is the largest
    // int, so a caller has to rule out an empty selection before using it.
    EXPECT_EQ(s.GetCurrentSelectedLayer(), -1);
    EXPECT_EQ(s.GetFirstLayer(), -1);
    EXPECT_EQ(s.GetMinLayer(), 2147483647);
    // A layer added without cells counts as selected over its whole length. With
    // TL_CellsSelection(10, 4) the cells are 10 to 13. Adding 5 again neither duplicates it nor
    // moves it in the order.
    s.AddLayer(5);
    s.AddLayer(2, TL_CellsSelection(10, 4));
    s.AddLayer(5); // already there
    s.AddLayer(7);
    EXPECT_EQ(s.GetNumberOfLayers(), 3);
    std::vector<int> order;
    for (int l = s.GetFirstLayer(); l != -1; l = s.GetNextLayer())
        order.push_back(l);
    EXPECT_EQ(order, (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(s.GetNextLayer(), -1);
    EXPECT_TRUE(s.IsCellIncluded(5, 9999)); // whole layer
    EXPECT_TRUE(s.IsCellIncluded(2, 13));
    EXPECT_FALSE(s.IsCellIncluded(2, 14));
    EXPECT_FALSE(s.IsCellIncluded(2, 9));
    EXPECT_FALSE(s.IsCellIncluded(3, 0));
    EXPECT_TRUE(s.HasCellSelected());
    EXPECT_EQ(s.GetMinLayer(), 2);
    // GotoLayer sets the position that GetCells reads, so its result has to be checked first.
    ASSERT_TRUE(s.GotoLayer(2));
    EXPECT_EQ(s.GetCells().GetStartCell(), 10);
    EXPECT_EQ(s.GetCells().GetNumberOfCells(), 4);
    EXPECT_FALSE(s.GotoLayer(4));

    s.SetCurrentSelectedLayer(7);
    TL_Selection copy(s);
    // Sorting moves the cells along with their layer and keeps the current layer. The changes to
    // the copy don't reach the source.
    copy.AscendOrder();
    order.clear();
    for (int l = copy.GetFirstLayer(); l != -1; l = copy.GetNextLayer())
        order.push_back(l);
    EXPECT_EQ(order, (std::vector<int>{2, 5, 7}));
    ASSERT_TRUE(copy.GotoLayer(2));
    EXPECT_TRUE(copy.GetCells().IsCell());
    EXPECT_EQ(copy.GetCurrentSelectedLayer(), 7);
    copy.RemoveLayer(2);
    EXPECT_FALSE(copy.HasCellSelected());
    EXPECT_EQ(s.GetNumberOfLayers(), 3);

    // Constructing with a layer selects it without making it current. The assignment below
    // replaces the content, so 4 is gone afterwards.
    TL_Selection one(4);
    EXPECT_TRUE(one.IsLayerIncluded(4));
    EXPECT_EQ(one.GetCurrentSelectedLayer(), -1);
    one = s;
    EXPECT_EQ(one.GetNumberOfLayers(), 3);
    EXPECT_FALSE(one.IsLayerIncluded(4));
}

TEST(TimelineMapper, FramesToCells)
{
    TL_TimelineMapper m;
    EXPECT_EQ(m.GetMappedIndex(7), 7);
    EXPECT_EQ(m.GetMappedFrame(7), 7);
    m.SetFramesPerCell(3);
    struct Case {
        // Three frames share a cell. Frame 4 is in cell 4 / 3 = 1, while the rounded-up index is
        // 2; on a multiple such as 9 both give 3.
        int frame, index, ceil;
    } cases[] = {{0, 0, 0}, {2, 0, 1}, {3, 1, 1}, {4, 1, 2}, {9, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(m.GetMappedIndex(c.frame), c.index) << c.frame;
        EXPECT_EQ(m.GetMappedIndexCeil(c.frame), c.ceil) << c.frame;
    }
    // The two ways back differ: cell 2 covers frames 6 to 8, and the first call gives its first
    // frame, the second its last.
    EXPECT_EQ(m.GetReverseMappedIndex(2), 6);
    EXPECT_EQ(m.GetMappedFrame(2), 8);
}

TEST(TimelineCommandHandler, IsTheTimeLineTarget)
{
    // Construction alone names the handler and registers it, so the target can be found by name
    // below.
    auto handler = std::make_unique<TL_CommandHandlerQT>();
    EXPECT_EQ(handler->objectName(), QString("TimeLine"));
    EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->IsRegistred(handler.get()));
    GUT_ActionTarget target("TimeLine");
    ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
    EXPECT_EQ(target.GetObject(), handler.get());
    handler.reset();
}
