// The names new pens get: a taken name counts on from its last number, or
// gets " 2", " 3" when its last word is 0 or not a number; case is ignored.
#include "panels/pens/CPenStyleEditorDlg.h"
#include "vector/graphics/CPenStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NameRow {
    std::vector<const char*> taken;
    const char* wanted;
    const char* expected;
};

TEST(PenStyleNames, ANewPensNameIsMadeUniqueInTheList)
{
    const std::vector<NameRow> rows = {
        {{}, "Pen 1", "Pen 1"},
        {{"Pen 1", "Pen 2"}, "Pen 1", "Pen 3"},
        {{"pen 1"}, "Pen 1", "Pen 2"},
        {{"Pen 1", "PEN 2", "Pen 4"}, "Pen 1", "Pen 3"},
        {{"Ink 0"}, "Ink 0", "Ink 0 2"},
        {{"Ink 0", "Ink 0 2"}, "Ink 0", "Ink 0 3"},
        {{"Ink x"}, "Ink x", "Ink x 2"},
        {{"Ink x", "ink X 2"}, "Ink x", "Ink x 3"},
        {{"Ink"}, "Ink", "Ink 2"},
        {{"1", "2"}, "1", "3"},
        {{"Pen 9"}, "Pen 9", "Pen 10"},
    };
    for (const NameRow& row : rows) {
        CPenStyleList list;
        for (const char* name : row.taken)
            list.AddPen(CPenStyle(3, 12, 2, 0, UT_String(name)), list.Size());
        EXPECT_EQ(CPenStyleEditorDlg::UniqueName(list, UT_String(row.wanted)).utf8(), row.expected)
            << row.wanted << " among " << row.taken.size();
    }
}

} // namespace
