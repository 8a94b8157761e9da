// Restacking the selection of a real drawing: small node layouts before and
// after each move, every move one undo step whose undo and redo give back the
// project's stored bytes; text objects restack in their own tree; page
// elements selected with strokes restack alone.

#include "edittools/OperationsFixture.h"

#include "../support/UndoRoundTrip.h"
#include "edittools/operations/DT_SelectionUtil.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Op = void (*)(DT_VectorToolContext&, DT_Selection&);

// A layout lists layers from back to front, separated by spaces. Letters are strokes, letters
// written together share a layer, and brackets enclose a group. The tests compare these strings
// with what Layout() returns, so they must be spelled exactly as it writes them.
struct Row {
    const char* before;
    // May name fewer strokes than end up selected: choosing a in "[a b] c" gives "ab", as the
    // group is taken whole.
    const char* select;
    const char* after;
    const char* selected;  // the strokes selected afterwards
    // Equal before and after strings do not imply false. Sending b to the front of "a b" leaves
    // the layout alone but is still expected to record a step.
    bool step = true;      // false: nothing changes, no undo step
};

// One command with the undo label it must leave and the layouts it is run on.
struct Table {
    const char* name;
    Op op;
    const char* label;
    std::vector<Row> rows;
};

const std::vector<Table>& Tables()
{
    // For the one-layer moves, each run of neighbouring selected layers passes one unselected
    // neighbour. In "a b c d e" with a and d selected, a passes b and d passes e, giving "b a c e
    // d". A run already at the end has nothing to pass and stays, while the other runs still move.
    static const std::vector<Table> tables = {
        {"to the front", &DT_SelectionUtil::SendToFront, "Bring to Front",
         {
             {"ab c", "a", "b c a", "a"},             // part of a layer splits off to a new front layer
             {"[a b] c", "a", "c [a b]", "ab"},       // a group moves whole
             {"a b c d", "ac", "b d a c", "ac"},      // the moved keep their order
             {"a [b c] d e", "be", "a d [b c] e", "bce"},
             {"a b", "b", "a b", "b"},                // already in front
         }},
        {"to the back", &DT_SelectionUtil::SendToBack, "Send to Back",
         {
             {"a bc", "c", "c a b", "c"},
             {"a b [c d]", "c", "[c d] a b", "cd"},
             {"a b c d", "bd", "b d a c", "bd"},
             {"a b", "a", "a b", "a"},
         }},
        {"forward", &DT_SelectionUtil::UpOneLayer, "Bring Forward",
         {
             {"a b c", "a", "b a c", "a"},            // wholly selected, lands above the one over it
             {"[a b] c", "a", "[a b] c", "ab", false},  // a group stays: nothing to do
             {"a b c d", "ab", "c a b d", "ab"},      // a run moves together, in order
             {"a b c", "c", "a b c", "c"},            // the top stays on top
             {"ab c", "a", "b c a", "a"},             // part of a layer
             {"a b c d e", "ad", "b a c e d", "ad"},  // two runs
             {"a b c d", "bd", "a c b d", "bd"},      // the lower run steps, the top one stays
         }},
        {"backward", &DT_SelectionUtil::DownOneLayer, "Send Backward",
         {
             {"a b c", "c", "a c b", "c"},
             {"a b c d", "cd", "a c d b", "cd"},      // a run moves together, in order
             {"a b c", "a", "a b c", "a"},            // a run at the bottom stays
             {"a b c d", "ac", "a c b d", "ac"},      // the bottom run stays, the other steps
             {"a [b c] d", "d", "a d [b c]", "d"},
             {"a bc", "b", "b a c", "b"},             // part of a layer
         }},
    };
    return tables;
}

GR_TextNode* TextNode(const char* text, double x)
{
    // The x position doubles as the object's identity: TextOrder turns it back into a letter, so
    // callers must use multiples of 10.
    auto* layer = new GR_TextLayer;
    layer->insertString(UT_String(text));
    layer->translate(GR_Vector2d(x, 0));
    return new GR_TextNode(layer);
}

std::string TextOrder(const GR_VectorDrawingObj& drawing)
{
    // Letters follow the objects, not their places: x of 0, 10 and 20 become p, q and r. After p
    // is sent to the front the walk therefore reads "qrp". This relies on restacking leaving
    // locations alone.
    std::string out;
    const UT_Node* root = drawing.GetTextRootnode();
    // Walks the direct children of the root from the back; without a root the result is an empty
    // string.
    for (const UT_Node* n = root ? root->GetFirstChild() : nullptr; n; n = n->GetNext())
        if (const auto* t = dynamic_cast<const GR_TextNode*>(n))
            out += char('p' + int(t->GetTextLayer()->getLocation().x / 10.0));
    return out;
}

}  // namespace

class SelectionStacking : public OperationsFixture {};

TEST_F(SelectionStacking, LayoutTablesBeforeAndAfterEachOneUndoStep)
{
    UndoRoundTrip trip(*project.project);
    for (const Table& table : Tables()) {
        for (const Row& row : table.rows) {
            SCOPED_TRACE(std::string(table.name) + ": " + row.before + " / " + row.select);
            Build(row.before);
            Select(row.select);
            // Rows without a step are checked directly: the undo count and the stored bytes must
            // both be the same as before the call, which also catches a change made without
            // recording it.
            if (!row.step) {
                const size_t steps = Undo().GetUndoCount();
                const auto before = trip.Store();
                table.op(*context, Selection());
                EXPECT_EQ(Undo().GetUndoCount(), steps);
                EXPECT_EQ(trip.Store(), before);
                EXPECT_EQ(Layout(), row.after);
                EXPECT_EQ(Selected(), row.selected);
                continue;
            }
            UndoRoundTripHooks hooks;
            // The selection and label are checked after the first run; undo and redo are held to
            // the layout alone.
            hooks.afterDo = [&] {
                EXPECT_EQ(Layout(), row.after);
                EXPECT_EQ(Selected(), row.selected);
                EXPECT_EQ(Undo().GetUndoLabel(), UT_String(table.label));
            };
            hooks.afterUndo = [&] { EXPECT_EQ(Layout(), row.before); };
            hooks.afterRedo = [&] { EXPECT_EQ(Layout(), row.after); };
            const auto result = trip.Run([&] { table.op(*context, Selection()); }, hooks);
            EXPECT_TRUE(result.recorded);
        }
    }
}

TEST_F(SelectionStacking, NothingHappensWithoutASelectionOrOnALockedDrawing)
{
    for (const Table& table : Tables()) {
        SCOPED_TRACE(table.name);
        Build("a b c");
        // Taken after Build, so steps that building the layout may record are not counted against
        // the command.
        const size_t steps = Undo().GetUndoCount();
        table.op(*context, Selection());
        EXPECT_EQ(Layout(), "a b c");
        EXPECT_EQ(Undo().GetUndoCount(), steps) << "no undo step for an empty selection";

        // The count from above is still the base, so selecting a stroke must not record a step
        // either.
        Select("a");
        AS_DopeSheetDrawingObj* cell = manager->GetDopeSheetDrawingObj();
        ASSERT_NE(cell, nullptr);
        // The lock covers the command alone and is lifted before the next table builds its layout
        // in the project.
        cell->LockDrawing(true);
        table.op(*context, Selection());
        cell->LockDrawing(false);
        EXPECT_EQ(Layout(), "a b c");
        EXPECT_EQ(Undo().GetUndoCount(), steps) << "no undo step on a locked drawing";
    }
}

TEST_F(SelectionStacking, TextObjectsRestackInTheirOwnTreeUndoneAndRedone)
{
    struct TextRow {
        Op op;
        // Serves as the position in the tree before the move and, times 10, as the x of that
        // object.
        unsigned selected;
        const char* after;
    };
    // Text objects p, q, r from the back; the one selected moves.
    const std::vector<TextRow> rows = {
        {&DT_SelectionUtil::SendToFront, 0, "qrp"},
        {&DT_SelectionUtil::SendToBack, 2, "rpq"},
        {&DT_SelectionUtil::UpOneLayer, 0, "qpr"},
        {&DT_SelectionUtil::UpOneLayer, 2, "pqr"},
        {&DT_SelectionUtil::DownOneLayer, 2, "prq"},
        {&DT_SelectionUtil::DownOneLayer, 0, "pqr"},
    };
    UndoRoundTrip trip(*project.project);
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.after);
        // Each row starts from a fresh drawing with one stroke layer, since the row before has
        // left its text objects restacked.
        Build("a");
        for (unsigned i = 0; i < 3; ++i)
            ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, i}, *TextNode("t", 10.0 * i)));
        ASSERT_EQ(TextOrder(*drawing), "pqr");
        auto* node = dynamic_cast<GR_TextNode*>(drawing->GetTextNodeAt(UT_NodePosition{0, row.selected}));
        ASSERT_TRUE(Zones().AddToSelection(*node->GetTextLayer()));
        UndoRoundTripHooks hooks;
        // Location tells which object is selected: for the row ending in "qrp" it must still be
        // the one at x = 0, although that is now the last in the tree.
        hooks.afterDo = [&] {
            EXPECT_EQ(TextOrder(*drawing), row.after);
            EXPECT_EQ(Layout(), "a") << "the layers stay";
            ASSERT_EQ(Zones().GetTextLayers().size(), 1u);
            EXPECT_EQ(Zones().GetTextLayers()[0]->getLocation().x, 10.0 * row.selected) << "the moved one is selected";
        };
        hooks.afterUndo = [&] { EXPECT_EQ(TextOrder(*drawing), "pqr"); };
        hooks.afterRedo = [&] { EXPECT_EQ(TextOrder(*drawing), row.after); };
        const auto result = trip.Run([&] { row.op(*context, Selection()); }, hooks);
        // Holds for the two rows that end in "pqr" as well: an object already at its end of the
        // stack still gives a step.
        EXPECT_TRUE(result.recorded);
    }
}

TEST_F(SelectionStacking, PageElementsSelectedWithStrokesRestackAloneAndTheStrokesStay)
{
    auto* style = new GR_PageElementStyle;
    GR_BezierPath2d frame;
    frame.Append(GR_Point2d(0, 0), true);
    frame.Append(GR_Point2d(40, 0), true);
    frame.Append(GR_Point2d(40, 40), true);
    frame.Append(GR_Point2d(0, 40), true);
    frame.ClosePath();
    // From the successful AddStyleWithID on, the repository holds the style, and the elements
    // below refer to it by id 701.
    style->SetFrameCountour({frame});
    ASSERT_TRUE(GR_PageElementStyleRepository::Instance().AddStyleWithID(style, UT_Id(701)));

    Build("a b c");
    Goto(project.page, 0);
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
    ASSERT_NE(cell, nullptr);
    cell->CreateDrawing();
    auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    std::vector<UT_Id> ids;
    for (int i = 0; i < 3; ++i) {
        GR_PageElementObj* e = page->CreatePageElement(nullptr);
        e->SetStyleID(UT_Id(701), true);
        ids.push_back(e->GetID());
    }
    // A copy of the whole order, so that undo is checked for all three elements and not just for
    // the one that moved.
    const GR_PageObj::ZOrder before = page->GetZOrder();
    ASSERT_EQ(before.size(), 3u);
    // The element at the back goes to the front.
    GR_PageElementObj* back = nullptr;
    // Finds the back element by its z order of 0 instead of assuming that it was the first one
    // created.
    for (const UT_Id& id : ids)
        if (page->GetPageElementZOrder(page->GetPageElementByID(id)) == 0)
            back = page->GetPageElementByID(id);
    ASSERT_NE(back, nullptr);

    // The back layer is chosen because moving it would show: if the strokes went along, the layout
    // would become "b c a".
    GR_Layer* bottom = drawing->GetLayerAt(UT_NodePosition{0, 0});
    ASSERT_TRUE(Zones().AddToSelection(*bottom));
    ASSERT_TRUE(Zones().AddToSelection(back));

    UndoRoundTrip trip(*project.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        // Three elements have z orders 0 to 2, so 2 is the front.
        EXPECT_EQ(page->GetPageElementZOrder(back), 2) << "the element went to the front";
        EXPECT_EQ(Layout(), "a b c") << "the strokes selected with it stay";
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Bring to Front"));
    };
    hooks.afterUndo = [&] { EXPECT_EQ(page->GetZOrder(), before); };
    const auto result = trip.Run([&] { DT_SelectionUtil::SendToFront(*context, Selection()); }, hooks);
    EXPECT_TRUE(result.recorded);
    // Comes after the run, while which the elements still need style 701; the singleton would
    // otherwise carry the style into later tests.
    GR_PageElementStyleRepository::Instance().RemoveAll();
}
