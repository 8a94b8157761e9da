// The pen-style panel's commands: rename and edit one pen, add a pen to the
// project's list and remove one, each undone and redone through the undo
// manager with the list and the pen in force stored byte for byte.
#include "drawtools/pens/CPenStyleEditorIntr.h"
#include "drawtools/pens/PenStyleCommand.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "vector/graphics/CPenStyle.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One notification as PenObserver keeps it; status holds the value1 field of the update data.
struct Told {
    int32_t kind;
    int32_t status;
};

// Registers with the global observable for as long as it lives. Since it is a fixture member, each
// test hears just the updates sent during its own run, and the observable keeps no pointer to it
// afterwards.
class PenObserver : public GR_PenStyleObserverInterface {
public:
    PenObserver() { GR_GlobalPenStyleObservable().AddObserver(this); }
    ~PenObserver() override { GR_GlobalPenStyleObservable().RemoveObserver(this); }
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override
    {
        told.push_back({data.kind, data.value1});
    }
    std::vector<Told> told;
};

// Stands in for the panel's editor and turns each callback into a short string such as "add Tiny
// 3" or "delete 1", so a test can compare both the order of the calls and the index passed with
// them.
class EditorRecorder : public CPenStyleEditorIntr {
public:
    void OnAddCommandExecute(const CPenStyle& style, int index) override
    {
        calls.push_back("add " + style.GetName().utf8() + " " + std::to_string(index));
    }
    void OnDeleteCommandExecute(int index) override { calls.push_back("delete " + std::to_string(index)); }
    std::vector<std::string> calls;
};

// Argument order is minimum size, maximum size, smoothing, shape, name; the Shape strings list the
// values in the same order.
CPenStyle Pen(unsigned minimum, unsigned maximum, unsigned smoothing, int shape, const char* name)
{
    return CPenStyle(minimum, maximum, smoothing, shape, UT_String(name));
}

std::vector<std::string> Names(const CPenStyleList& list)
{
    std::vector<std::string> names;
    for (auto it = list.Begin(); it != list.End(); ++it)
        names.push_back((*it)->GetName().utf8());
    return names;
}

// Gives for example "3/12 s2 t1 Medium". The pressure flag has no part of its own in the string;
// it shows through the minimum size, which the tests expect to equal the maximum when pressure is
// off.
std::string Shape(const CPenStyle& p)
{
    return std::to_string(p.GetMinSize()) + "/" + std::to_string(p.GetMaxSize()) + " s" +
           std::to_string(p.GetSmoothing()) + " t" + std::to_string(p.GetShape()) + " " + p.GetName().utf8();
}

class PenStyleCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.AddPen(Pen(2, 8, 1, 0, "Fine"), 0);
        list.AddPen(Pen(3, 12, 2, 1, "Medium"), 1);
        list.AddPen(Pen(6, 30, 4, 3, "Broad"), 2);
        // A copy of "Medium", not a pointer into the list, so entry 1 and the pen in force can
        // change independently and the tests can tell which of them a command touched.
        current = *list.At(1);
        m_previous = GR_GlobalPenStyleObservable().m_penInForce;
        // The observable holds a bare pointer to a fixture member, so TearDown has to put the
        // previous pointer back before the fixture is destroyed.
        GR_GlobalPenStyleObservable().m_penInForce = &current;
    }
    void TearDown() override { GR_GlobalPenStyleObservable().m_penInForce = m_previous; }

    // The list and the pen in force, as stored.
    QByteArray Stored() const
    {
        DB_MemFile file;
        {
            // The inner scope ends the store's life before the buffer is read, so whatever it
            // still writes on destruction is included.
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            list.Store(store);
            current.Store(store);
        }
        // This constructor copies the bytes, so the result outlives the local memory file.
        return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), int(file.GetLength()));
    }

    // Members are destroyed in reverse order: the undo manager goes before the list and the pen
    // that its commands work on.
    CPenStyleList list;
    CPenStyle current;
    UT_UndoRedoManager undo;
    PenObserver observer;
    EditorRecorder editor;

private:
    CPenStyle* m_previous = nullptr;
};

// Runs each command through do, undo, redo, undo, comparing readable values as well as stored
// bytes. Every case ends undone, so the next one starts from the same list and pen.
TEST_F(PenStyleCommands, RenameAndEditChangeTheEntryAndThePenInForceAndUndoGivesBoth)
{
    struct Case {
        const char* what;
        PenStyleCommand::enCommandPenType kind;
        int index;
        CPenStyle style;
        std::string entryAfter;    // list entry 1 after the command
        std::string currentAfter;  // the pen in force after the command
        int32_t kindTold;
    };
    CPenStyle noPressure = Pen(4, 20, 5, 2, "Ink");
    noPressure.SetPressure(false);
    // Index 1 changes both the list entry and the pen in force, while -1 leaves the list alone. A
    // rename takes just the name: Pen(1, 1, 1, 1, "Ink") turns 3/12 s2 t1 Medium into 3/12 s2 t1
    // Ink. An edit takes the sizes, smoothing and shape, but the list entry keeps the name
    // "Medium" whereas the pen in force becomes "Ink". With pressure off, 4/20 reads back as
    // 20/20. Observers are told kind 5 for a rename and 0 for an edit.
    const std::vector<Case> cases = {
        {"rename", PenStyleCommand::kRename, 1, Pen(3, 12, 2, 1, "Ink"), "3/12 s2 t1 Ink", "3/12 s2 t1 Ink", 5},
        {"edit", PenStyleCommand::kEdit, 1, Pen(4, 20, 5, 2, "Ink"), "4/20 s5 t2 Medium", "4/20 s5 t2 Ink", 0},
        {"edit without pressure", PenStyleCommand::kEdit, 1, noPressure, "20/20 s5 t2 Medium", "20/20 s5 t2 Ink", 0},
        {"edit of the pen in force", PenStyleCommand::kEdit, -1, Pen(4, 20, 5, 2, "Ink"), "3/12 s2 t1 Medium",
         "4/20 s5 t2 Ink", 0},
        {"rename of the pen in force", PenStyleCommand::kRename, -1, Pen(1, 1, 1, 1, "Ink"), "3/12 s2 t1 Medium",
         "3/12 s2 t1 Ink", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string entryBefore = Shape(*list.At(1));
        const std::string currentBefore = Shape(current);
        observer.told.clear();
        // The final 7 is an arbitrary marker: observers should receive it as the status when the
        // command is done, and 0 when it is undone.
        PenStyleCommand command(c.style, &list, c.kind, c.index, 0, 7);
        const QByteArray before = Stored();
        ASSERT_TRUE(undo.ExecuteCommand(&command, UT_String(c.what)));
        EXPECT_EQ(Shape(*list.At(1)), c.entryAfter);
        EXPECT_EQ(Shape(current), c.currentAfter);
        EXPECT_EQ(Shape(*list.At(0)), "2/8 s1 t0 Fine");
        ASSERT_EQ(observer.told.size(), 1u);
        EXPECT_EQ(observer.told[0].kind, c.kindTold);
        EXPECT_EQ(observer.told[0].status, 7);
        const QByteArray after = Stored();

        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Shape(*list.At(1)), entryBefore);
        EXPECT_EQ(Shape(current), currentBefore);
        EXPECT_EQ(Stored(), before);
        // The count is asserted rather than expected because told[1] is read next; the undo must
        // add exactly one notification to the one from execution.
        ASSERT_EQ(observer.told.size(), 2u);
        EXPECT_EQ(observer.told[1].kind, c.kindTold);
        EXPECT_EQ(observer.told[1].status, 0);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Stored(), after);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Stored(), before);
    }
}

TEST_F(PenStyleCommands, AddAndRemoveKeepTheirIndexThroughUndoAndTellTheEditor)
{
    struct Case {
        const char* what;
        EditPenListCommand::enCommandListType kind;
        CPenStyle style;
        int index;
        std::vector<std::string> after;
        std::vector<std::string> told;  // doing, undoing
    };
    // For an add, -1 appends, so "Tiny" lands at 3, and other values are the insertion position. A
    // remove finds its pen by style and disregards the index: "remove the first" passes 2, yet
    // entry 0 goes. The editor is told the position really used, and the undo reports that same
    // position.
    const std::vector<Case> cases = {
        {"add at the end", EditPenListCommand::kAdd, Pen(1, 4, 0, 0, "Tiny"), -1,
         {"Fine", "Medium", "Broad", "Tiny"}, {"add Tiny 3", "delete 3"}},
        {"add in the middle", EditPenListCommand::kAdd, Pen(1, 4, 0, 0, "Tiny"), 1,
         {"Fine", "Tiny", "Medium", "Broad"}, {"add Tiny 1", "delete 1"}},
        {"add at the front", EditPenListCommand::kAdd, Pen(1, 4, 0, 0, "Tiny"), 0,
         {"Tiny", "Fine", "Medium", "Broad"}, {"add Tiny 0", "delete 0"}},
        {"remove from the middle", EditPenListCommand::kRemove, Pen(3, 12, 2, 1, "Medium"), -1,
         {"Fine", "Broad"}, {"delete 1", "add Medium 1"}},
        {"remove the first", EditPenListCommand::kRemove, Pen(2, 8, 1, 0, "Fine"), 2, {"Medium", "Broad"},
         {"delete 0", "add Fine 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.calls.clear();
        EditPenListCommand command(c.style, &list, &editor, c.kind, c.index, 0);
        const auto trip = RunCommandRoundTrip(undo, command, [&] { return Stored(); }, c.what);
        (void)trip;
        // The round trip leaves the command done, so this undo brings back the three starting
        // pens.
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Names(list), (std::vector<std::string>{"Fine", "Medium", "Broad"}));
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Names(list), c.after);
        ASSERT_TRUE(undo.Undo());
        // The round trip did, undid, redid, undid, redid; then one more undo,
        // redo and undo here.
        ASSERT_GE(editor.calls.size(), 2u);
        // Calls 0 and 1 come from the first do and the first undo of the round trip; later calls
        // are not compared.
        EXPECT_EQ(editor.calls[0], c.told[0]);
        EXPECT_EQ(editor.calls[1], c.told[1]);
        // The entry restored by an undone remove is the one that left.
        EXPECT_EQ(Shape(*list.At(0)), "2/8 s1 t0 Fine");
        EXPECT_EQ(Shape(*list.At(1)), "3/12 s2 t1 Medium");
        EXPECT_EQ(Shape(*list.At(2)), "6/30 s4 t3 Broad");
    }
}

TEST_F(PenStyleCommands, RemovingAPenThatIsNotInTheListChangesNothingAndLeavesNoStep)
{
    // Index 1 is a valid position holding "Medium", which must survive: an unmatched style may not
    // fall back on the index.
    EditPenListCommand command(Pen(9, 9, 9, 9, "Missing"), &list, &editor, EditPenListCommand::kRemove, 1, 0);
    const QByteArray before = Stored();
    // A null result means nothing was done; the undo manager then returns false and records no
    // step.
    EXPECT_EQ(command.Execute(), nullptr);
    EXPECT_FALSE(undo.ExecuteCommand(&command, UT_String("Remove")));
    EXPECT_EQ(undo.GetUndoCount(), 0u);
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(editor.calls.empty());
    // A kind that is neither add nor remove does nothing either.
    EditPenListCommand odd(Pen(2, 8, 1, 0, "Fine"), &list, &editor, EditPenListCommand::enCommandListType(5), 0, 0);
    EXPECT_EQ(odd.Execute(), nullptr);
    // The pen command gets the same check with kind 3: a null result and unchanged bytes.
    PenStyleCommand oddPen(Pen(2, 8, 1, 0, "X"), &list, PenStyleCommand::enCommandPenType(3), 0, 0, 1);
    EXPECT_EQ(oddPen.Execute(), nullptr);
    EXPECT_EQ(Stored(), before);
}

// When the removed pen equals the brush style, the brush takes over the eraser's style, and the
// reverse holds for the eraser.
TEST_F(PenStyleCommands, RemovingTheBrushOrEraserStyleCopiesTheOther)
{
    GR_PenStyleManager& manager = GR_GlobalPenStyleManager();
    // The manager is global, so its two styles are saved by value and written back at the end for
    // the tests that follow.
    const CPenStyle savedBrush = manager.GetBrushPen();
    const CPenStyle savedEraser = manager.GetEraserPen();
    CPenStyle* savedInForce = GR_GlobalPenStyleObservable().m_penInForce;

    manager.GetBrushPen() = *list.At(0);  // "Fine"
    manager.GetEraserPen() = *list.At(2); // "Broad"
    // The brush equals "Fine", so removing that entry gives it the eraser's 6/30 s4 t3 Broad. The
    // list is then Medium, Broad.
    EditPenListCommand removeBrush(*list.At(0), &list, &editor, EditPenListCommand::kRemove, -1, 0);
    ASSERT_TRUE(undo.ExecuteCommand(&removeBrush, UT_String("Remove")));
    EXPECT_EQ(Shape(manager.GetBrushPen()), "6/30 s4 t3 Broad");
    EXPECT_EQ(Shape(manager.GetEraserPen()), "6/30 s4 t3 Broad");

    manager.GetBrushPen() = *list.At(0);  // "Medium" now
    // Entry 1 is now "Broad", which the eraser still equals, so the eraser takes "Medium" from the
    // brush set just above.
    EditPenListCommand removeEraser(*list.At(1), &list, &editor, EditPenListCommand::kRemove, -1, 0);
    ASSERT_TRUE(undo.ExecuteCommand(&removeEraser, UT_String("Remove")));
    EXPECT_EQ(Shape(manager.GetEraserPen()), "3/12 s2 t1 Medium");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Medium"}));

    manager.GetBrushPen() = savedBrush;
    manager.GetEraserPen() = savedEraser;
    GR_GlobalPenStyleObservable().m_penInForce = savedInForce;
}

} // namespace
