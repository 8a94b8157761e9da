// Selected text objects and page elements moved, and page elements copied,
// under a matrix as undo steps of a real project: done, undone and redone to
// the same stored bytes, with their labels.

#include "views/DrawingEditSupport.h"

#include "../support/UndoRoundTrip.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A style whose frame is one rectangle.
void AddStyle(int id, double w, double h)
{
    // On success the repository keeps the pointer, so the style is freed here only when
    // AddStyleWithID refuses it, for instance because the caller's id can't be added.
    auto* style = new GR_PageElementStyle;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(0, 0), true);
    path.Append(GR_Point2d(w, 0), true);
    path.Append(GR_Point2d(w, h), true);
    path.Append(GR_Point2d(0, h), true);
    path.ClosePath();
    style->SetFrameCountour({path});
    if (!GR_PageElementStyleRepository::Instance().AddStyleWithID(style, UT_Id(id)))
        delete style;
}

GR_TextNode* TextNode(const char* text, double x, double y)
{
    // A new layer starts at the origin, so the translation is also its location: TextNode("two",
    // 40, 10) reports (40, 10).
    auto* layer = new GR_TextLayer;
    layer->insertString(UT_String(text));
    layer->translate(GR_Vector2d(x, y));
    return new GR_TextNode(layer);
}

GR_Matrix2x3 Move()
{
    // The product reads from left to right, like ta * m in the page element test: translate first,
    // then scale. The point (40, 10) goes to (56, 2) and then to (112, 1). Swapping the two
    // factors would give another matrix, because the scale also acts on the translation.
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(16, -8));
    m *= GR_Matrix2x3::CreateScale(GR_Vector2d(2, 0.5));
    return m;
}

std::vector<unsigned char> Bytes(const GR_PageObj& page)
{
    DB_MemFile file;
    {
        // The inner block ends the store's life before the buffer is read, so anything its
        // destructor still writes is part of the bytes.
        CPersistentStore store(&file, true);
        page.Store(store);
    }
    // The bytes are copied into the vector, since file and its buffer end with this function.
    return {file.GetBuffer(), file.GetBuffer() + file.GetLength()};
}

}  // namespace

class SelectionManipulatorCommands : public DrawingEditFixture {
public:
    void TearDown() override
    {
        // The style repository is a singleton that outlives the test. Emptying it lets a later
        // test add ids 601 and 602 again instead of meeting leftovers.
        GR_PageElementStyleRepository::Instance().RemoveAll();
        DrawingEditFixture::TearDown();
    }
    GR_PageObj* MakePage()
    {
        Goto(project.page, 0);
        // The iterator is given the global observable and no page, so the Goto above has to come
        // first to choose the cell. The dynamic_cast below gives null if the new drawing is not a
        // page, which the caller must check.
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
        EXPECT_NE(cell, nullptr);
        cell->CreateDrawing();
        return dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    }
    DT_SelectionManipulator manipulator;
};

TEST_F(SelectionManipulatorCommands, MovingTextObjectsIsOneMoveTextStepEachUndoneAndRedoneByteForByte)
{
    GR_VectorDrawingObj* drawing = MakeDrawing();
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *TextNode("one", 0, 0)));
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 1}, *TextNode("two", 40, 10)));
    ASSERT_TRUE(drawing->InsertTextNodeAt(UT_NodePosition{0, 2}, *TextNode("three", 80, 20)));
    // Looks the layer up in the tree at each call instead of holding a pointer, so the checks stay
    // valid if undo or redo puts another object in that place.
    auto layerAt = [&](unsigned i) {
        return dynamic_cast<GR_TextNode*>(drawing->GetTextNodeAt(UT_NodePosition{0, i}))->GetTextLayer();
    };
    const GR_Matrix2x3 m = Move();
    UndoRoundTrip trip(*project.project);

    // One object: the round trip of the one step.
    DT_DrawingSelection one;
    ASSERT_TRUE(one.AddToSelection(*layerAt(1)));
    // A copy taken before the move. Both the expected position, m applied to (40, 10), and the
    // check after undo depend on the old value.
    const GR_Point2d at = layerAt(1)->getLocation();
    std::vector<GR_TextLayer*> changed;
    UndoRoundTripHooks hooks;
    // Shared by do and redo, so both must reach the same place: (112, 1) for the middle object,
    // with the first still at the origin.
    auto moved = [&] {
        const GR_Point2d now = layerAt(1)->getLocation();
        EXPECT_DOUBLE_EQ(now.x, m.Transform(at).x);
        EXPECT_DOUBLE_EQ(now.y, m.Transform(at).y);
        EXPECT_EQ(layerAt(0)->getLocation(), GR_Point2d(0, 0)) << "the others stay";
    };
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Move Text"));
        moved();
    };
    hooks.afterUndo = [&] { EXPECT_EQ(layerAt(1)->getLocation(), at); };
    hooks.afterRedo = moved;
    const auto result = trip.Run([&] { manipulator.TransformTextLayers(one, m, *context, changed); }, hooks);
    EXPECT_TRUE(result.recorded);
    // Without this, a command that changed nothing would pass the comparisons of stored bytes.
    EXPECT_NE(result.done, result.before);
    ASSERT_EQ(changed.size(), 1u);

    // Two objects: two steps, the layers reported in selection order.
    const auto before = trip.Store();
    // Counts are compared with this base, because the round trip above has already used the undo
    // stack.
    const size_t steps = Undo().GetUndoCount();
    DT_DrawingSelection two;
    // Added against the tree order, 2 before 0, so a result sorted by position would not match the
    // expected list.
    ASSERT_TRUE(two.AddToSelection(*layerAt(2)));
    ASSERT_TRUE(two.AddToSelection(*layerAt(0)));
    // Emptied so that the comparison holds whether the call appends to the vector or replaces it.
    changed.clear();
    manipulator.TransformTextLayers(two, m, *context, changed);
    EXPECT_EQ(changed, (std::vector<GR_TextLayer*>{layerAt(2), layerAt(0)}));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2);
    const auto done = trip.Store();
    EXPECT_NE(done, before);
    // Each layer has its own step, so it takes two undos to get back to the bytes in before; after
    // one, a layer would still be moved.
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(trip.Store(), before);
    ASSERT_TRUE(Undo().Redo());
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(trip.Store(), done);
}

TEST_F(SelectionManipulatorCommands, PageElementsMoveOrCopyAsOneTransformPanelStep)
{
    AddStyle(601, 100, 50);
    AddStyle(602, 30, 30);
    GR_PageObj* page = MakePage();
    ASSERT_NE(page, nullptr);
    GR_PageElementObj* a = page->CreatePageElement(nullptr);
    a->SetStyleID(UT_Id(601), true);
    GR_PageElementObj* b = page->CreatePageElement(nullptr);
    b->SetStyleID(UT_Id(602), true);
    // The ids are kept because elements are looked up again after each undo and redo, when an old
    // pointer might no longer be the element on the page.
    const UT_Id ia = a->GetID(), ib = b->GetID();
    const GR_Matrix2x3 m = Move();
    UndoRoundTrip trip(*project.project);

    // Both passes use the same page and the same two elements, which works because each pass
    // undoes its step at the end.
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        DT_DrawingSelection selection;
        ASSERT_TRUE(selection.AddToSelection(page->GetPageElementByID(ia)));
        ASSERT_TRUE(selection.AddToSelection(page->GetPageElementByID(ib)));
        const auto pageBefore = Bytes(*page);
        const GR_Matrix2x3 ta = page->GetPageElementByID(ia)->GetTransformation();
        DT_DrawingSelection::PageElementContainer result;
        // Filled once in afterDo and read again after redo, so redo must bring the elements back
        // under the same ids, copies included.
        std::vector<UT_Id> resultIds;
        // An ASSERT in here leaves only this lambda, not the test. The count is 2 after a move and
        // 2 + 2 = 4 after a copy.
        auto check = [&] {
            EXPECT_EQ(page->GetElements().size(), copy ? 4u : 2u);
            for (const UT_Id& id : resultIds) {
                GR_PageElementObj* e = page->GetPageElementByID(id);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->GetOwner(), page);
            }
            // The moved (or new) elements carry the old placement, then m.
            const GR_Matrix2x3 expected = ta * m;
            GR_PageElementObj* first = page->GetPageElementByID(resultIds.front());
            EXPECT_DOUBLE_EQ(first->GetTransformation().e, expected.e);
            EXPECT_DOUBLE_EQ(first->GetTransformation().a, expected.a);
            // The inner comparison is true when the original has not moved, which must be so for a
            // copy and must not be so for a move.
            EXPECT_EQ(page->GetPageElementByID(ia)->GetTransformation() == ta, copy) << "originals stay when copying";
        };
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(Undo().GetUndoLabel(), UT_String("Transform Panel"));
            ASSERT_EQ(result.size(), 2u);
            for (const auto& [z, e] : result.byZOrder())
                resultIds.push_back(e->GetID());
            // A move returns the element itself, so the first id is ia; a copy has an id of its
            // own.
            EXPECT_EQ(resultIds.front() == ia, !copy);
            check();
        };
        hooks.afterUndo = [&] {
            EXPECT_EQ(Bytes(*page), pageBefore);
            EXPECT_EQ(page->GetElements().size(), 2u);
        };
        hooks.afterRedo = check;
        const auto run = trip.Run(
            [&] { manipulator.TransformPageElements(*context, selection, result, m, copy, true); }, hooks);
        EXPECT_TRUE(run.recorded);
        // The run leaves the step applied. Undoing it gives the next pass the unmoved pair, so
        // that ta and pageBefore are taken from the same start.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Bytes(*page), pageBefore);
    }

    // Nothing selected, nothing recorded.
    const size_t steps = Undo().GetUndoCount();
    // Asks for a copy, the case that would add elements if the empty selection were not caught.
    DT_DrawingSelection empty;
    DT_DrawingSelection::PageElementContainer result;
    manipulator.TransformPageElements(*context, empty, result, m, true, true);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_TRUE(result.empty());
}
