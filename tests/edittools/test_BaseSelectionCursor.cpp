// The selection tools' resize cursor for a handle direction: a half turn in
// 15-degree sectors centred on the multiples of 15, boundaries belonging to
// the sector above them, opposite directions sharing a cursor.
#include "edittools/base/DT_BaseSelectionTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(BaseSelectionCursor, AngleTable)
{
    using C = RM_CursorManagerInterface;
    const struct {
        double degrees;
        int cursor;
    } cases[] = {
        {82.5, C::kResize90},        {-7.5, C::kResize0},          {7.5, C::kResize15},
        {0.0, C::kResize0},          {7.4999, C::kResize0},        {-7.5001, C::kResizeMinus15},
        {22.5, C::kResize30},        {22.4999, C::kResize15},      {37.5, C::kResize45},
        {45.0, C::kResize45},        {52.5, C::kResize60},         {67.5, C::kResize75},
        {82.4999, C::kResize75},     {89.9, C::kResize90},         {90.0, C::kResize90},
        {-82.5, C::kResizeMinus75},  {-82.5001, C::kResize90},     {-90.0, C::kResize90},
        {-22.5, C::kResizeMinus15},  {-22.5001, C::kResizeMinus30}, {-37.5, C::kResizeMinus30},
        {-45.0, C::kResizeMinus45},  {-52.5, C::kResizeMinus45},   {-52.5001, C::kResizeMinus60},
        {-67.5, C::kResizeMinus60},  {-67.5001, C::kResizeMinus75},
        // The opposite direction and whole turns give the same cursor.
        {187.5, C::kResize15},       {-172.5, C::kResize15},       {352.5, C::kResize0},
        {-135.0, C::kResize45},      {135.0, C::kResizeMinus45},   {270.0, C::kResize90},
        {720.0 + 30.0, C::kResize30}, {-180.0 * 5555555 + 30.0, C::kResize30},
        // Not a number, or no direction at all: the arrow.
        {std::numeric_limits<double>::quiet_NaN(), C::kArrow},
        {std::numeric_limits<double>::infinity(), C::kArrow},
        {-std::numeric_limits<double>::infinity(), C::kArrow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(DT_BaseSelectionTool::GetCursorFromAngle(c.degrees)), c.cursor) << c.degrees << " degrees";
}
