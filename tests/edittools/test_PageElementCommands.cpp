// The page-element commands on a real page of a real project: each done,
// undone and redone through the project's undo manager with the stored bytes
// compared; the placement cascade of new elements; keys of deleted elements.

#include "views/ToolTestSupport.h"

#include "../support/UndoRoundTrip.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "edittools/pages/DT_PageElementCommands.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using KeyList = DT_PageElementCommand::KeyList;
using ElementList = DT_PageElementCommand::ElementList;

// A style whose frame is one rectangle (or one vertical line when w is 0).
void AddStyle(int id, double x0, double y0, double w, double h)
{
    // Builds the style by hand and offers it to the repository under the given id. The path runs
    // through the corners (x0, y0), (x0 + w, y0), (x0 + w, y0 + h) and (x0, y0 + h), so style 501
    // with (0, -100, 200, 100) covers x 0 to 200 and y -100 to 0.
    auto* style = new GR_PageElementStyle;
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x0, y0), true);
    // With no width the four corners would fall together in pairs, so the path stays open with
    // just two points. Its bounding box then has height but no width, the degenerate input for the
    // code that sizes new elements.
    if (w == 0.0) {
        path.Append(GR_Point2d(x0, y0 + h), true);
    } else {
        path.Append(GR_Point2d(x0 + w, y0), true);
        path.Append(GR_Point2d(x0 + w, y0 + h), true);
        path.Append(GR_Point2d(x0, y0 + h), true);
        path.ClosePath();
    }
    style->SetFrameCountour({path});
    // The repository keeps the style when it answers true. When it answers false the pointer is
    // still ours and has to be deleted here.
    if (!GR_PageElementStyleRepository::Instance().AddStyleWithID(style, UT_Id(id)))
        delete style;
}

}  // namespace

// Holds a project with two pages on one page level, pageA at frame 0 and pageB at frame 1, and a
// tool manager looking through a view double. Elements made by Element() go straight onto a page
// and past the undo history; commands get the manager and the scene id from here.
class PageElementCommands : public ::testing::Test {
public:
    // The styles come first because elements and commands name them by id. Making a page moves the
    // global cell iterator, so the last Goto brings it back from frame 1 to frame 0, where pageA
    // lies.
    void SetUp() override
    {
        AddStyle(501, 0, -100, 200, 100);
        AddStyle(502, 0, 0, 100, 100);
        AddStyle(503, 0, 0, 50, 150);
        AddStyle(504, 0, 0, 300, 30);
        AddStyle(505, 0, 0, 0, 100);
        manager = std::make_unique<DT_DrawingToolManager>(project.project.get());
        view.ops = &ops;
        manager->SetDrawingView(&view);
        SetVisibleRadius(4000);
        pageA = MakePage(0);
        pageB = MakePage(1);
        Goto(0);
        // The cascade offset is static and outlives a test. Left alone, the place reached by an
        // earlier test would shift the first element created in this one.
        DT_CreatePageElementCommand::_offset = {};
    }
    void TearDown() override
    {
        // The view is detached before the manager goes, and the manager goes before the styles.
        // The repository is a singleton, so it is emptied here for the next SetUp to add the ids
        // 501 to 505 again.
        manager->SetDrawingView(nullptr);
        manager.reset();
        GR_PageElementStyleRepository::Instance().RemoveAll();
    }
    // The view shows the square of half-width r around the origin.
    void SetVisibleRadius(double r)
    {
        // The window is 200 pixels square and the scale 1/r takes -r..r to -1..1. A radius of 100
        // therefore gives one pixel per unit, and 4000 gives one pixel for 20 units.
        ops.SetWindowCoord(UT_Rect(0, 0, 200, 200));
        VS_Matrix m = VS_Matrix::CreateIdentity();
        m.m[0] = float(1.0 / r);
        m.m[5] = float(1.0 / r);
        ops.SetProjectionMatrix(m);
    }
    void Goto(int frame)
    {
        AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
        // The column is looked up on each call from the page's level id, since the iterator counts
        // in visible columns and not in levels.
        const AS_COVisIdx column = project.scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(
            it.GetSelectionGroup(), project.page->GetLevelId());
        // Selection and current position are set to the same single cell, so code that reads
        // either of them finds the same frame and column.
        it.SetSelection(frame, column, frame, column);
        it.SetCurrentPos(frame, column);
    }
    GR_PageObj* MakePage(int frame)
    {
        // Leaves the global iterator on the given frame; a caller that needs another cell has to
        // call Goto afterwards.
        Goto(frame);
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
        EXPECT_NE(cell, nullptr);
        // The cell and its drawing object are made in two steps. The cast after them checks that a
        // cell on the page level really gets a page and not some other kind of drawing.
        cell->CreateDrawing();
        auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
        EXPECT_NE(page, nullptr);
        return page;
    }
    GR_PageElementObj* Element(GR_PageObj* page, int style)
    {
        // Goes directly to the page, with no command and no undo step, so the tests can set up
        // elements without adding to the history they are about to check.
        GR_PageElementObj* e = page->CreatePageElement(nullptr);
        e->SetStyleID(UT_Id(style), true);
        return e;
    }
    std::unique_ptr<DT_CreatePageElementCommand> Create(GR_PageObj* page, int style = 501)
    {
        // Only builds the command; the page gets its element when the command is executed. The
        // caller owns the command and can ask it for the created element afterwards.
        return std::make_unique<DT_CreatePageElementCommand>(project.scene->GetDopeSheetId(), UT_Id(style), page,
                                                             nullptr, *manager);
    }
    AS_DopeSheetId Scene() const { return project.scene->GetDopeSheetId(); }
    static std::vector<unsigned char> Bytes(const GR_PageObj& page)
    {
        // Two states of a page count as equal when these bytes are equal, which also covers stored
        // fields that no single check in a test names.
        DB_MemFile file;
        {
            // The store lives in its own scope and is gone before the buffer is read. The bytes
            // are then copied out, because the buffer belongs to the local file.
            CPersistentStore store(&file, true);
            page.Store(store);
        }
        return {file.GetBuffer(), file.GetBuffer() + file.GetLength()};
    }
    UT_UndoRedoManager& Undo() { return *project.project->GetUndoRedoManager(); }
    KeyList Keys(const ElementList& elements)
    {
        // Borrows the key building of the remove command. The probe is never executed, so nothing
        // is removed; the keys are taken while the elements still exist and can be kept after one
        // of them is deleted.
        DT_RemovePageElementCommand probe(Scene(), elements, *manager);
        return probe.GetKeys();
    }

    ToolProject project;
    RecordingToolTable table;
    // Declared before ops and view, so by itself it would be destroyed after them. TearDown
    // therefore detaches the view and resets the manager while both are still alive.
    std::unique_ptr<DT_DrawingToolManager> manager;
    CGraphicOps ops;
    ViewDouble view;
    GR_PageObj* pageA = nullptr;
    GR_PageObj* pageB = nullptr;
};

TEST_F(PageElementCommands, EachCommandUndoesAndRedoesToTheSameBytes)
{
    // Undo may bring elements back as new objects: they are named by id.
    const UT_Id ia = Element(pageA, 502)->GetID();
    const UT_Id ib = Element(pageA, 503)->GetID();
    const UT_Id ic = Element(pageA, 504)->GetID();
    // Looks the element up anew on each use; a pointer held across an undo could name an object
    // that is gone.
    auto E = [&](const UT_Id& id) { return pageA->GetPageElementByID(id); };
    // All the factors are powers of two, so the inverse (scale 0.5 and 2) is exact in floating
    // point. With a factor such as 3 the undone matrix could differ in its last bit and the byte
    // comparison would fail.
    GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(GR_Vector2d(16, -8));
    move *= GR_Matrix2x3::CreateScale(GR_Vector2d(2, 0.5));

    struct Case {
        const char* name;
        // The command is built when its turn comes and not with the table, because its elements
        // and keys have to be those of the page as the previous case left it.
        std::function<std::unique_ptr<UT_Command>()> make;
        std::function<void()> checkDone;
        std::function<void()> checkUndone;
    };
    const Case cases[] = {
        {"create", [&] { return std::unique_ptr<UT_Command>(Create(pageA)); },
         [&] {
             // Three elements stand on the page before each case, so one creation gives four. The
             // id 0 stands for no current element.
             EXPECT_EQ(pageA->GetElements().size(), 4u);
             EXPECT_NE(pageA->GetCurrentPageElementID(), UT_Id(0));
         },
         [&] { EXPECT_EQ(pageA->GetElements().size(), 3u); }},
        {"insert",
         [&] {
             // The element starts without a page; the command is what puts it on one.
             auto* loose = new GR_PageElementObj(nullptr, nullptr);
             loose->SetStyleID(UT_Id(502), true);
             return std::unique_ptr<UT_Command>(
                 new DT_InsertPageElementCommand(Scene(), ElementList{loose}, pageA, *manager));
         },
         [&] {
             EXPECT_EQ(pageA->GetElements().size(), 4u);
             // The stacking order is a list of its own beside the elements, so an insertion has to
             // show in both.
             EXPECT_EQ(pageA->GetZOrder().size(), 4u);
         },
         [&] { EXPECT_EQ(pageA->GetElements().size(), 3u); }},
        {"remove and restore",
         [&] {
             // Making ib current belongs to the setup, before the bytes are recorded. Removing it
             // must then drop the current id to 0, and undo must bring back the selection as well
             // as the element.
             EXPECT_TRUE(pageA->SetCurrentPageElement(E(ib)));
             return std::unique_ptr<UT_Command>(
                 new DT_RemovePageElementCommand(Scene(), ElementList{E(ia), E(ib)}, *manager));
         },
         [&] {
             EXPECT_EQ(pageA->GetElements().size(), 1u);
             EXPECT_EQ(pageA->GetCurrentPageElementID(), UT_Id(0));
         },
         [&] {
             EXPECT_EQ(pageA->GetElements().size(), 3u);
             EXPECT_EQ(pageA->GetCurrentPageElementID(), ib);
         }},
        {"transform",
         [&] {
             // Both elements start with the identity, so after the command the translation part of
             // ia is that of the matrix itself. The change to ic is covered by the byte
             // comparison.
             return std::unique_ptr<UT_Command>(
                 new DT_TransformPageElementCommand(Scene(), ElementList{E(ia), E(ic)}, move, *manager, false));
         },
         [&] { EXPECT_EQ(E(ia)->GetTransformation().e, move.e); },
         [&] { EXPECT_EQ(E(ia)->GetTransformation().e, 0.0); }},
        {"change style",
         [&] {
             // One id for three keys gives all three elements the same style. They start with
             // three different ones, so the inverse has to remember a style for each element.
             return std::unique_ptr<UT_Command>(
                 new DT_ChangePageElementStyleCommand(UT_Id(501), Keys({E(ia), E(ib), E(ic)}), Scene(), *manager));
         },
         [&] {
             for (const UT_Id& id : {ia, ib, ic})
                 EXPECT_EQ(E(id)->GetStyleID(), UT_Id(501));
         },
         [&] {
             EXPECT_EQ(E(ia)->GetStyleID(), UT_Id(502));
             EXPECT_EQ(E(ib)->GetStyleID(), UT_Id(503));
             EXPECT_EQ(E(ic)->GetStyleID(), UT_Id(504));
         }},
        {"pen style",
         [&] {
             // Pens go to elements by position: ia gets width 7 and ic width 3. Undo has to return
             // to 20, the width a new element starts with.
             return std::unique_ptr<UT_Command>(new DT_ChangePageElemPenStyleCommand(
                 Scene(), ElementList{E(ia), E(ic)}, *manager,
                 {GR_PageElmPenStyle(VS_RGBA(255, 0, 0, 255), 7), GR_PageElmPenStyle(VS_RGBA(0, 0, 255, 255), 3)}));
         },
         [&] {
             EXPECT_EQ(E(ia)->GetElementPen().GetWidth(), 7u);
             EXPECT_EQ(E(ic)->GetElementPen().GetWidth(), 3u);
         },
         [&] { EXPECT_EQ(E(ia)->GetElementPen().GetWidth(), 20u); }},
        {"stacking order",
         [&] {
             // The front of the stack is the first entry of the list. ia was made first of the
             // three and does not stand there yet, so the command has something to change.
             return std::unique_ptr<UT_Command>(new DT_ChangePageElementZOrderCommand(
                 Scene(), ElementList{E(ia)}, *manager, DT_ChangePageElementZOrderCommand::BringToFront));
         },
         [&] { EXPECT_EQ(pageA->GetZOrder().front(), ia); }, [&] { EXPECT_NE(pageA->GetZOrder().front(), ia); }},
        {"stacking order restored",
         [&] {
             // Runs the other way round from the other cases: SendToBack is the starting state,
             // doing the command lifts ic from the back, and undoing it puts ic there again. The
             // final undo therefore leaves ic at the back and not in the order the earlier cases
             // started from, which matters to a case added below this one.
             auto* restore = new DT_RestorePageElementZOrderCommand(Scene(), Keys({E(ic)}), *manager,
                                                                   DT_ChangePageElementZOrderCommand::SendToBack);
             // The record is taken before the action it undoes.
             pageA->SendToBack(E(ic));
             return std::unique_ptr<UT_Command>(restore);
         },
         [&] { EXPECT_NE(pageA->GetZOrder().back(), ic); }, [&] { EXPECT_EQ(pageA->GetZOrder().back(), ic); }},
    };
    UndoRoundTrip trip(*project.project);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the bytes are recorded, since two of the cases change the page while
        // building their command. Those changes belong to the starting state.
        std::unique_ptr<UT_Command> command = c.make();
        const std::vector<unsigned char> before = Bytes(*pageA);
        // Filled after the first run and compared after the redo. The hooks hold it by reference,
        // so it has to live until RunCommand returns.
        std::vector<unsigned char> done;
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            done = Bytes(*pageA);
            // Without this a command that does nothing would pass the byte comparisons, since all
            // states would be equal.
            EXPECT_NE(done, before);
            c.checkDone();
        };
        hooks.afterUndo = [&] {
            EXPECT_EQ(Bytes(*pageA), before);
            c.checkUndone();
        };
        hooks.afterRedo = [&] {
            EXPECT_EQ(Bytes(*pageA), done);
            c.checkDone();
        };
        const auto result = trip.RunCommand(std::move(command), UT_String(c.name), hooks);
        EXPECT_TRUE(result.recorded);
        // The round trip ends with the command done, so one more undo returns the page to its
        // start. This is an assertion because a failed undo would spoil the start of each later
        // case.
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Bytes(*pageA), before);
        ASSERT_TRUE(E(ia) && E(ib) && E(ic));
        // Undo can leave an element current, as the remove case does with ib. It is cleared so
        // that the next case begins with none.
        pageA->SetCurrentPageElement(nullptr);
    }
}

TEST_F(PageElementCommands, TheInverseOfATransformHasTheInverseMatrixAndTheSameFlag)
{
    GR_PageElementObj* e = Element(pageA, 502);
    for (bool pre : {false, true}) {
        // The inverse of a translation by (4, 8) is (-4, -8), exact in floating point, so the
        // comparisons need no tolerance.
        const GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(4, 8));
        DT_TransformPageElementCommand command(Scene(), ElementList{e}, m, *manager, pre);
        // Execute hands back the inverse as a raw pointer, and the unique_ptr takes it over.
        std::unique_ptr<UT_Command> inverse(command.Execute());
        auto* back = dynamic_cast<DT_TransformPageElementCommand*>(inverse.get());
        ASSERT_NE(back, nullptr);
        // A matrix applied on one side is undone only on that same side. Translations alone give
        // the same result on either side, so the final position could not reveal a lost flag and
        // it is checked by itself.
        EXPECT_EQ(back->GetPreMultiply(), pre);
        EXPECT_EQ(back->GetMatrix().e, -4.0);
        EXPECT_EQ(back->GetMatrix().f, -8.0);
        // Running the inverse puts the element back at the identity, which is also what the second
        // pass of the loop starts from.
        std::unique_ptr<UT_Command> again(back->Execute());
        EXPECT_EQ(e->GetTransformation().e, 0.0);
        EXPECT_EQ(e->GetTransformation().f, 0.0);
    }
}

TEST_F(PageElementCommands, CreationCascadesRestartsAndResets)
{
    // dx and dy are measured from the first element of the run, not from the previous step. A step
    // that is not moved expects the very place of the first element.
    struct Step {
        GR_PageObj** page;
        bool moved;
        double dx, dy;
    };
    // Executes the creations directly and drops the inverses unused, so elements pile up on the
    // pages. That does no harm to the places expected here: they follow the static offset, which
    // is cleared at the start of each run.
    auto run = [&](double radius, const std::vector<Step>& steps) {
        SetVisibleRadius(radius);
        DT_CreatePageElementCommand::_offset = {};
        GR_Box2d firstBox;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            auto command = Create(*steps[i].page);
            std::unique_ptr<UT_Command> inverse(command->Execute());
            ASSERT_NE(inverse, nullptr);
            GR_PageElementObj* e = command->GetCreated();
            EXPECT_EQ((*steps[i].page)->GetCurrentPageElement(), e);
            const GR_Box2d box = e->GetWorldBBox();
            if (firstBox.IsEmpty())
                firstBox = box;
            // Each element of a run has style 501 and the same view, so its size stays the same
            // and the lower left corner moves by the cascade alone.
            const double dx = box.GetMin().x - firstBox.GetMin().x, dy = box.GetMin().y - firstBox.GetMin().y;
            EXPECT_NEAR(dx, steps[i].moved ? steps[i].dx : 0.0, 1e-6);
            EXPECT_NEAR(dy, steps[i].moved ? steps[i].dy : 0.0, 1e-6);
        }
    };
    {
        SCOPED_TRACE("a wide view: a column of three, another page resets");
        // The cascade belongs to the page used last and not to each page. Going to pageB starts at
        // 0 again, and so does coming back to pageA, although three elements already stand there.
        run(4000, {{&pageA, false, 0, 0}, {&pageA, true, 30, -30}, {&pageA, true, 60, -60}, {&pageB, false, 0, 0},
                   {&pageA, false, 0, 0}, {&pageA, true, 30, -30}});
    }
    {
        // The corner is (0, 0); the view holds x in [-100, 70], y in [-70, 100].
        SCOPED_TRACE("a narrow view: the column restarts lower, then everything resets");
        // After (60, -60) the next place would be (90, -90), past 70 and -70, so a new column
        // starts one step lower at (0, -30). From (30, -60) the next would be (60, -90), so the
        // column after it starts at (0, -60). From there (30, -90) is too low as well, and all
        // begins again at (0, 0). Each restarted place is used twice before the cascade moves on.
        run(100, {{&pageA, false, 0, 0},
                  {&pageA, true, 30, -30},
                  {&pageA, true, 60, -60},
                  {&pageA, true, 0, -30},
                  {&pageA, true, 0, -30},
                  {&pageA, true, 30, -60},
                  {&pageA, true, 0, -60},
                  {&pageA, true, 0, -60},
                  {&pageA, false, 0, 0},
                  {&pageA, false, 0, 0},
                  {&pageA, true, 30, -30}});
    }
}

TEST_F(PageElementCommands, TheFrameOfANewElement)
{
    struct Case {
        int style;
        double width, height;
    } cases[] = {{501, 2000, 1000}, {502, 2000, 2000}, {505, 2000, 2000}};
    // The longer side becomes 2000 and the shape is kept: 200 by 100 grows tenfold to 2000 by
    // 1000, and 100 by 100 twentyfold to 2000 by 2000. The top edge stays at 1000, so the lower
    // edge is at 0 for style 501 and at -1000 for the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Without the reset the second and third elements would cascade and miss the top edge of
        // 1000.
        DT_CreatePageElementCommand::_offset = {};
        auto command = Create(pageB, c.style);
        std::unique_ptr<UT_Command> inverse(command->Execute());
        const GR_Box2d box = command->GetCreated()->GetWorldBBox();
        ASSERT_FALSE(box.IsEmpty());
        // Style 505 has no width, so a scale computed by dividing by it would not be finite. Its
        // width is left out of the comparison below for the same reason.
        EXPECT_TRUE(std::isfinite(box.GetMin().x) && std::isfinite(box.GetMin().y));
        if (c.style != 505)
            EXPECT_NEAR(box.GetWidth(), c.width, 1e-6);
        EXPECT_NEAR(box.GetHeight(), c.height, 1e-6);
        EXPECT_NEAR(box.GetMax().y, 1000.0, 1e-6);
    }
}

TEST_F(PageElementCommands, DeletedElementsAreSkippedAndNothingDoneGivesNoInverse)
{
    GR_PageElementObj* kept = Element(pageA, 502);
    GR_PageElementObj* gone = Element(pageA, 503);
    const UT_Id keptId = kept->GetID();
    // Both key lists are made while the second element still exists, and the deletion comes after
    // them. The keys then name an element the page no longer has.
    const KeyList both = Keys({kept, gone});
    const KeyList onlyGone = Keys({gone});
    pageA->DeletePageElement(gone);
    const std::vector<unsigned char> before = Bytes(*pageA);

    struct Case {
        const char* name;
        std::function<UT_Command*(const KeyList&)> make;
    } cases[] = {
        {"remove", [&](const KeyList& k) { return new DT_RemovePageElementCommand(Scene(), k, *manager); }},
        {"transform",
         [&](const KeyList& k) {
             return new DT_TransformPageElementCommand(Scene(), k, GR_Matrix2x3::CreateTranslate(GR_Vector2d(2, 2)),
                                                       *manager, false);
         }},
        {"change style",
         [&](const KeyList& k) { return new DT_ChangePageElementStyleCommand(UT_Id(504), k, Scene(), *manager); }},
        {"pen style",
         [&](const KeyList& k) {
             return new DT_ChangePageElemPenStyleCommand(Scene(), k, *manager,
                                                         {GR_PageElmPenStyle(VS_RGBA(1, 2, 3, 255), 9),
                                                          GR_PageElmPenStyle(VS_RGBA(1, 2, 3, 255), 9)});
         }},
        {"stacking order",
         [&](const KeyList& k) {
             return new DT_ChangePageElementZOrderCommand(Scene(), k, *manager,
                                                          DT_ChangePageElementZOrderCommand::SendToBack);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only deleted elements: no inverse, nothing changed, the history kept.
        std::unique_ptr<UT_Command> none(c.make(onlyGone));
        // The command is passed as a plain pointer and stays with the test, so it can still be
        // asked whether it changed anything after the manager has refused it.
        EXPECT_FALSE(Undo().ExecuteCommand(none.get(), UT_String(c.name)));
        EXPECT_TRUE(none->ChangedNothing());
        EXPECT_EQ(Bytes(*pageA), before);
        // A deleted element among others: the others change, undo gives the bytes back.
        std::unique_ptr<UT_Command> some(c.make(both));
        CommandRoundTrip trip = RunCommandRoundTrip(Undo(), *some, [&] {
            // The bytes can contain zeros, so the length is passed along. QByteArray copies them,
            // which is needed because the vector ends with the lambda.
            const auto b = Bytes(*pageA);
            return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
        }, c.name);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Bytes(*pageA), before);
        // Looked up by id, since undoing a removal may have replaced the object behind the old
        // pointer.
        ASSERT_NE(pageA->GetPageElementByID(keptId), nullptr);
    }
}

TEST_F(PageElementCommands, AStyleListThatDoesNotMatchTheKeysChangesNothing)
{
    GR_PageElementObj* a = Element(pageA, 502);
    GR_PageElementObj* b = Element(pageA, 503);
    const std::vector<unsigned char> before = Bytes(*pageA);
    // One style for two keys, given as a list, is a mismatch and is refused as a whole, even for
    // the first element. The constructor taking a single id, by contrast, gives that style to each
    // key.
    DT_ChangePageElementStyleCommand command(DT_ChangePageElementStyleCommand::StyleList{UT_Id(504)}, Keys({a, b}),
                                             Scene(), *manager);
    EXPECT_EQ(command.Execute(), nullptr);
    EXPECT_EQ(Bytes(*pageA), before);
    // A matching list gives each element its own.
    DT_ChangePageElementStyleCommand matching(DT_ChangePageElementStyleCommand::StyleList{UT_Id(504), UT_Id(501)},
                                              Keys({a, b}), Scene(), *manager);
    std::unique_ptr<UT_Command> inverse(matching.Execute());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(a->GetStyleID(), UT_Id(504));
    EXPECT_EQ(b->GetStyleID(), UT_Id(501));
    // Running the inverse is the undo, and what it returns would be the redo. Each element must
    // get back its own former style.
    std::unique_ptr<UT_Command> redo(inverse->Execute());
    EXPECT_EQ(a->GetStyleID(), UT_Id(502));
    EXPECT_EQ(b->GetStyleID(), UT_Id(503));
}

TEST_F(PageElementCommands, SizesAndKeys)
{
    GR_PageElementObj* a = Element(pageA, 502);
    const KeyList keys = Keys({a});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front().GetUId(), a->GetID());
    // pageA is the drawing at frame 0, the first of its level. A key thus names the element, its
    // drawing and the level, and all three have to agree.
    EXPECT_EQ(keys.front().GetDrawingId(), dynamic_cast<AS_DrawingLevelObj*>(project.page)->GetDrawing(0u)->GetDrawingId());
    EXPECT_EQ(keys.front().GetCommonLevelId(), project.page->GetCommonLevelId());
    // An element on no exposed page has the empty key.
    GR_PageObj loosePage;
    GR_PageElementObj* stray = loosePage.CreatePageElement(nullptr);
    EXPECT_TRUE(Keys({stray}).front().IsEmpty());

    // The sizes are fixed numbers that the commands report without being executed. Repeating the
    // same element or key is enough to get a list of two.
    EXPECT_EQ(Create(pageA)->GetSize(), 20u);
    EXPECT_EQ(DT_InsertPageElementCommand(Scene(), ElementList{a, a}, pageA, *manager).GetSize(), 16u);
    EXPECT_EQ(DT_RemovePageElementCommand(Scene(), KeyList{keys.front(), keys.front()}, *manager).GetSize(), 44u);
    EXPECT_EQ(DT_TransformPageElementCommand(Scene(), keys, GR_Matrix2x3(), *manager, false).GetSize(), 72u);
    EXPECT_EQ(DT_ChangePageElementStyleCommand(UT_Id(1), keys, Scene(), *manager).GetSize(), 0u);
}
