// The undoable change of a text object: every kind with its inverse, byte
// for byte through undo and redo, missing nodes, the exposure-sheet and tool
// selections it brings back, the font panel refresh and its errors.
#include "views/gl/TextToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "drawtools/text/DT_SwapTextLayerCommand.h"
#include "views/fonts/FUI_FontProperties.h"
#include "views/undo/DT_VectorDrawingCommand.h"

#include <gtest/gtest.h>

#include <vector>

using namespace text_test;

namespace {

// Builds swap commands by hand or through the text access, executes them, and compares the stored
// record of the drawing before and after. Executing a command changes the drawing and returns the
// inverse command, which a test either holds itself or hands to the undo stack; a null inverse
// means that nothing was done. Two recording observers, registered for as long as they live, catch
// the notifications sent to the font panel and the exposure sheet. Most tests start from the same
// three text objects at indices 0 to 2.
class FontObserver : public FUI_FontPropObserverInterface {
public:
    FontObserver() { FUI_GlobalFontPropObservableInstance().AddObserver(this); }
    ~FontObserver() override { FUI_GlobalFontPropObservableInstance().RemoveObserver(this); }
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override { updates.push_back(data); }
    std::vector<OB_FontPropUpdateData> updates;
};

// Collects sheet notifications from construction to destruction. A test that wants to leave out
// its own changes to the selection must declare it after making them.
class CellObserver : public AS_CellIteratorObserverInterface {
public:
    CellObserver() { AS_GlobalCellIteratorObservable.AddObserver(this); }
    ~CellObserver() override { AS_GlobalCellIteratorObservable.RemoveObserver(this); }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override { states.push_back(data); }
    std::vector<AS_CellIteratorObserverData> states;
};

// Puts "one", "two" and "three" at indices 0 to 2, spaced 300 units apart. It returns void because
// ASSERT_TRUE needs that.
void AddThreeTexts(GR_VectorDrawingObj& drawing)
{
    const char* texts[] = {"one", "two", "three"};
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_TRUE(drawing.InsertTextNodeAt(UT_NodePosition{0, i}, *MakeTextNode(texts[i], 300.0 * i, 0.0)));
}

// One command and the texts expected after it, lowest index first. The from position matters for a
// reorder; the other kinds leave it empty.
struct KindRow {
    const char* name;
    DT_SwapTextLayerCommand::Type kind;
    UT_NodePosition position;
    UT_NodePosition from;
    QString sourceText;  // the node the command is made with
    std::vector<QString> after;
};

}  // namespace

TEST(TextSwapCommand, EveryKindAndItsInverseGiveBackTheDrawingRecordByteForByte)
{
    // In a reorder, position is the target and from the source: moving index 0 to index 2 turns
    // one, two, three into two, three, one. A move does not change the order; it puts the given
    // node in place of the one at that index, as "tres" shows.
    const std::vector<KindRow> rows = {
        {"remove", DT_SwapTextLayerCommand::kRemove, {0, 1}, {}, "", {"one", "three"}},
        {"insert", DT_SwapTextLayerCommand::kInsert, {0, 3}, {}, "four", {"one", "two", "three", "four"}},
        {"insert below", DT_SwapTextLayerCommand::kInsert, {0, 0}, {}, "zero", {"zero", "one", "two", "three"}},
        {"replace", DT_SwapTextLayerCommand::kReplace, {0, 0}, {}, "uno", {"uno", "two", "three"}},
        {"move", DT_SwapTextLayerCommand::kMove, {0, 2}, {}, "tres", {"one", "two", "tres"}},
        {"reorder up", DT_SwapTextLayerCommand::kReorder, {0, 2}, {0, 0}, "", {"two", "three", "one"}},
        {"reorder down", DT_SwapTextLayerCommand::kReorder, {0, 0}, {0, 2}, "", {"three", "one", "two"}},
    };
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.name);
        TextEditor t;
        GR_VectorDrawingObj& drawing = *t.drawing;
        AddThreeTexts(drawing);
        UndoRoundTrip trip(*t.editor->Project());
        const auto before = StoredDrawingRecord(drawing);
        // Declared outside the first lambda because the check after the redo compares against what
        // the first run stored.
        std::vector<unsigned char> done;
        // The first lambda makes the change. Of the three checks that follow, the first is empty,
        // the second expects the record from before the change, as after an undo, and the third
        // the changed record, as after a redo.
        const auto result = trip.Run([&] {
            std::unique_ptr<GR_TextNode> source(MakeTextNode(row.sourceText, 40.0, 70.0));
            // A remove or reorder is made with the node already in the drawing, taken from
            // position or from respectively. The other kinds bring a new node, which lives until
            // the end of the lambda, after the command has run.
            const UT_Node& node = row.kind == DT_SwapTextLayerCommand::kRemove ||
                                          row.kind == DT_SwapTextLayerCommand::kReorder
                                      ? *drawing.GetTextNodeAt(row.kind == DT_SwapTextLayerCommand::kReorder
                                                                   ? row.from
                                                                   : row.position)
                                      : *source;
            DT_SwapTextLayerCommand command(node, row.position, drawing, row.kind, nullptr, row.from);
            EXPECT_FALSE(command.GetKey().IsEmpty());
            UT_Command* inverse = command.Execute();
            ASSERT_NE(inverse, nullptr);
            // The inverse is handed over as a raw pointer and is not deleted here, unlike in the
            // tests below that keep it in a unique_ptr.
            t.Undo().AddUndo(inverse, UT_String(QStringLiteral("Typing")));
            done = StoredDrawingRecord(drawing);
        }, {[&] {}, [&] { EXPECT_EQ(StoredDrawingRecord(drawing), before); },
            [&] { EXPECT_EQ(StoredDrawingRecord(drawing), done); }});
        EXPECT_TRUE(result.recorded);
        // Without this check a command that did nothing would pass, since undo and redo would then
        // compare equal records.
        EXPECT_NE(done, before);
        ASSERT_EQ(drawing.GetTextLayerCount(), int(row.after.size()));
        for (unsigned i = 0; i < row.after.size(); ++i)
            EXPECT_EQ(TextAt(drawing, i), row.after[i]) << i;
    }
}

TEST(TextSwapCommand, AMissingNodeReturnsNoInverseAndChangesNothing)
{
    TextEditor t;
    GR_VectorDrawingObj& drawing = *t.drawing;
    AddThreeTexts(drawing);
    std::unique_ptr<GR_TextNode> source(MakeTextNode("x"));
    // Insert is left out because it needs no node at its position; the kinds listed here all work
    // on an existing one.
    for (auto kind : {DT_SwapTextLayerCommand::kRemove, DT_SwapTextLayerCommand::kReplace,
                      DT_SwapTextLayerCommand::kMove, DT_SwapTextLayerCommand::kReorder}) {
        SCOPED_TRACE(int(kind));
        const auto before = StoredDrawingRecord(drawing);
        // With three objects the valid indices are 0 to 2, so neither 7 nor 9 names a node. A
        // reorder thus finds neither its source nor its target.
        DT_SwapTextLayerCommand command(*source, UT_NodePosition{0, 7}, drawing, kind, nullptr,
                                        UT_NodePosition{0, 9});
        std::unique_ptr<UT_Command> inverse(command.Execute());
        EXPECT_EQ(inverse, nullptr);
        EXPECT_EQ(StoredDrawingRecord(drawing), before);
    }
}

TEST(TextSwapCommand, AnInsertWithoutAStoredNodeBringsBackAnEmptyObject)
{
    TextEditor t;
    GR_VectorDrawingObj& drawing = *t.drawing;
    AddThreeTexts(drawing);
    DT_SwapTextLayerCommand remove(*drawing.GetTextNodeAt(UT_NodePosition{0, 1}), UT_NodePosition{0, 3}, drawing,
                                   DT_SwapTextLayerCommand::kRemove, nullptr);
    // The remove command is only constructed, not executed. It shows that a command of this kind
    // keeps no node of its own to insert.
    EXPECT_EQ(remove.GetStoredNode(), nullptr);
    // Run as an insert: the same record, made as kind 1 by hand.
    std::unique_ptr<GR_TextNode> empty(new GR_TextNode(new GR_TextLayer));
    DT_SwapTextLayerCommand insert(*empty, UT_NodePosition{0, 3}, drawing, DT_SwapTextLayerCommand::kInsert, nullptr);
    std::unique_ptr<UT_Command> inverse(insert.Execute());
    ASSERT_NE(inverse, nullptr);
    // Three objects plus the new one make four. It stands at index 3 with empty text, and the
    // inverse must be a remove.
    EXPECT_EQ(drawing.GetTextLayerCount(), 4);
    EXPECT_EQ(TextAt(drawing, 3), QString());
    EXPECT_EQ(dynamic_cast<DT_SwapTextLayerCommand*>(inverse.get())->GetType(), DT_SwapTextLayerCommand::kRemove);
}

TEST(TextSwapCommand, AReplaceTellsTheFontObserversToRefresh)
{
    TextEditor t;
    GR_VectorDrawingObj& drawing = *t.drawing;
    AddThreeTexts(drawing);
    FontObserver observer;
    OB_FontProperties global = FUI_GlobalFontPropObservableInstance().GetFontProperties();
    // An unusual size, so that a refresh which overwrote the shared properties would show in the
    // check further down.
    global.m_size = 77.0f;
    FUI_GlobalFontPropObservableInstance().SetFontProperties(global);
    std::unique_ptr<GR_TextNode> source(MakeTextNode("uno"));
    DT_SwapTextLayerCommand command(*source, UT_NodePosition{0, 0}, drawing, DT_SwapTextLayerCommand::kReplace,
                                    nullptr);
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_FALSE(observer.updates.empty());
    EXPECT_EQ(observer.updates.front().m_kind, OB_FontPropUpdateData::kRefresh);
    // A refresh carries no properties: the panel's stay.
    EXPECT_EQ(FUI_GlobalFontPropObservableInstance().GetFontProperties().m_size, 77.0f);
    // Cleared so that the next check sees just what the inverse sends. Undoing a replace has to
    // refresh the panel as well.
    observer.updates.clear();
    std::unique_ptr<UT_Command> again(inverse->Execute());
    ASSERT_FALSE(observer.updates.empty());
    EXPECT_EQ(observer.updates.front().m_kind, OB_FontPropUpdateData::kRefresh);
}

TEST(TextSwapCommand, UndoRestoresTheToolSelectionAndTheSheetSelectionWithANotification)
{
    TextEditor t;
    GR_VectorDrawingObj& drawing = *t.drawing;
    AddThreeTexts(drawing);
    // Editing the second object when the change is recorded.
    t.Access().SetCurrentPosition(UT_NodePosition{0, 1});
    t.Access().UpdateCurrentTextLayer(true);
    t.Tool().StartTyping();
    // The edit goes between BeginUndo and EndUndo, on the layer that BeginUndo returns. EndUndo
    // then records the change as a replace.
    GR_TextLayer* edited = t.Access().BeginUndo();
    edited->insertString(UT_String(QStringLiteral("!")));
    t.Access().EndUndo(edited, UT_String(QStringLiteral("Typing")), DT_SwapTextLayerCommand::kReplace);
    EXPECT_EQ(TextAt(drawing, 1), "two!");
    const AS_LevelsSelection recorded = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();

    // Then the tool stops editing and the sheet selection changes.
    t.Tool().ResetTool();
    EXPECT_EQ(t.Tool().GetMode(), DT_TextTool::kIdle);
    AS_GlobalCellIteratorObservable.SetAbsoluteSelection(AS_LevelsSelection());
    // Makes sure that the selection really differs now. If it were equal, the undo would have
    // nothing to restore and the checks below would prove nothing.
    ASSERT_NE(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), recorded);

    // Created after the selection was changed by hand, so the notification found below comes from
    // the undo and not from the test.
    CellObserver cells;
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(TextAt(drawing, 1), "two");
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), recorded);
    bool notified = false;
    for (const auto& s : cells.states)
        notified |= s.m_state == AS_CellIteratorObserverData::SelectionChanged && s.m_value == -1;
    // Other notifications may arrive too, so the loop looks for at least one selection change with
    // value -1 and does not insist on an exact list.
    EXPECT_TRUE(notified);
    EXPECT_EQ(t.Tool().GetMode(), DT_TextTool::kTyping);
    EXPECT_EQ(t.Access().GetCurrentPosition(), (UT_NodePosition{0, 1}));
    // Compares pointers: the tool must edit the layer that is in the drawing after the undo, not
    // one that the replace has taken out.
    EXPECT_EQ(t.Layer(), dynamic_cast<GR_TextNode*>(drawing.GetTextNodeAt(UT_NodePosition{0, 1}))->GetTextLayer());

    // With the same sheet selection, nothing is told.
    cells.states.clear();
    // The undo has already restored the recorded sheet selection, so the redo finds it in place
    // and must not announce a change.
    ASSERT_TRUE(t.Undo().Redo());
    EXPECT_EQ(TextAt(drawing, 1), "two!");
    for (const auto& s : cells.states)
        EXPECT_NE(s.m_state, AS_CellIteratorObserverData::SelectionChanged);
}

TEST(TextSwapCommand, AKeyNamingNoDrawingRaisesATypedErrorAndChangesNothing)
{
    TextEditor t;
    GR_VectorDrawingObj& drawing = *t.drawing;
    AddThreeTexts(drawing);
    // A drawing of no cell has the empty key.
    GR_VectorDrawingObj stray;
    std::unique_ptr<GR_TextNode> source(MakeTextNode("x"));
    // Constructing the command with an empty key succeeds. The error comes from Execute, when the
    // key has to be turned back into a drawing.
    DT_SwapTextLayerCommand command(*source, UT_NodePosition{0, 0}, stray, DT_SwapTextLayerCommand::kReplace, nullptr);
    EXPECT_TRUE(command.GetKey().IsEmpty());
    const auto before = StoredDrawingRecord(drawing);
    const AS_LevelsSelection selection = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    try {
        std::unique_ptr<UT_Command> inverse(command.Execute());
        FAIL() << "no exception";
    } catch (const DT_DrawingCommandError& e) {
        // The type and the exact text are both checked. An exception of another type would not be
        // caught here and would make the test fail.
        EXPECT_STREQ(e.what(), "DT_VectorDrawingCommand::GetDrawingWithInfo invalid level");
    }
    // The error has to come before any change: neither the real drawing nor the sheet selection
    // may differ afterwards.
    EXPECT_EQ(StoredDrawingRecord(drawing), before);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), selection);
}
