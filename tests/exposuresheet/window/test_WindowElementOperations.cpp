// The window's element operations over a shown exposure sheet: each menu
// slot or gesture, its result read back from the scene, its undo label, and
// undo and redo giving back the stored bytes of before and after.

#include "SheetOperationsFixture.h"

#include "exposuresheet/grid/DS_WebVorlGridUpdateData.h"

#include <QComboBox>

namespace {

// Warnings() compares this text with == against the whole recorded message, so the two literals
// have to join into the exact wording, including the space after "see and". One changed character
// makes the count 0.
const char* const kWarning = "The new element(s) you added cannot be seen or modified in Drawing Mode. To see and "
                             "modify these elements, you must switch to Sceneplanning Mode.";

class WindowElementOperations : public SheetOperationsTest {
protected:
    // Set in the constructor, because GoogleTest calls SetUp() only after construction and the
    // flag has to hold by then.
    WindowElementOperations() { liveOnly = true; }
    // Walks the composition order from index 0 and returns the first element with exactly this
    // name, skipping empty entries. It gives nullptr when no name matches, so callers assert on
    // the result before they read from it.
    AS_DopeSheetLevelObj* Named(const std::string& name) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i)
            if (AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i)))
                if (level->GetLevelName().utf8() == name)
                    return level;
        return nullptr;
    }
    // Adding and removing elements: undo and redo restore the scene's
    // elements, names, kinds and columns (the removed element's entry in the
    // composition order comes back from the order's snapshot, which differs
    // in bytes from the entry the creation made, so bytes are not compared).
    struct Shape {
        // Columns() leaves out hidden elements, while the second list is filled from the whole
        // composition order. Together they catch a change in either view.
        std::vector<std::string> columns;
        std::vector<std::pair<std::string, int>> elements;
        // The defaulted comparison goes through both vectors in order, so the same elements in
        // another order count as a different shape.
        bool operator==(const Shape&) const = default;
    };
    Shape Now() const
    {
        Shape shape{Columns(), {}};
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i) {
            AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
            shape.elements.emplace_back(level->GetLevelName().utf8(), level->GetLevelType().Get());
        }
        return shape;
    }
    // Runs the operation, then one undo and one redo. It ends in the redone state, so callers can
    // look up the added element afterwards, or find the deleted one gone. An ASSERT that fails in
    // here leaves only this helper and the calling test goes on, which is why callers assert again
    // on what they look up.
    void ElementTrip(const std::function<void()>& doIt, const std::string& label)
    {
        const Shape before = Now();
        const size_t undo = Undo().GetUndoCount();
        doIt();
        // Exactly one step must have been recorded. With none, the Undo() below would take back
        // some earlier operation and the comparisons would mean nothing.
        ASSERT_EQ(Undo().GetUndoCount(), undo + 1);
        EXPECT_EQ(UndoLabel(), label);
        const Shape after = Now();
        // Without this check an operation that changed nothing would pass, since before, after and
        // both later snapshots would all be equal.
        EXPECT_FALSE(after == before);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_TRUE(Now() == before) << "undo did not give back the elements";
        ASSERT_TRUE(Undo().Redo());
        EXPECT_TRUE(Now() == after) << "redo did not give back the elements";
    }
    // Counts only the messages that equal kWarning and ignores others. The recorder keeps adding
    // up, so a caller clears it before the operation it wants to measure.
    int Warnings() const
    {
        int n = 0;
        for (const RecordedMessage& m : recorder.messages)
            n += m.text == kWarning ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(WindowElementOperations, QuickAddNamesUniqueElementsAndWarnsAfterPegCameraEffect)
{
    struct Row {
        // A pointer to a member function, so that one loop can drive all the slots. It is called
        // on the window below with ->*, which needs the parentheses around it.
        void (CDopeSheetView::*slot)();
        const char* word;
        int kind;
        bool warns;
    };
    // "Drawing" stands here twice on purpose: the first one is still in the scene when the second
    // is added, so the second must get another name or the insert into the set fails.
    const Row rows[] = {
        {&CDopeSheetView::OnAddVectorElement, "Drawing", 0, false},
        {&CDopeSheetView::OnAddVectorElement, "Drawing", 0, false},
        {&CDopeSheetView::OnAddSoundElement, "Sound", 2, false},
        {&CDopeSheetView::OnAddPegElement, "Peg", 3, true},
        {&CDopeSheetView::OnAddCameraElement, "Camera", 4, true},
        {&CDopeSheetView::OnAddColorFxElement, "Effect", 7, true},
    };
    std::set<std::string> names;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        Current(a);
        recorder.messages.clear();
        // Asked before the add, because the new element then takes this name and a later call
        // would return a different one.
        const std::string name = scene->UniqLevelName(UT_String(row.word)).utf8();
        ElementTrip([&] { (window.get()->*row.slot)(); }, "Add an Element");
        AS_DopeSheetLevelObj* made = Named(name);
        ASSERT_NE(made, nullptr);
        if (row.kind != 7)
            EXPECT_EQ(made->GetLevelType().Get(), row.kind);
        EXPECT_TRUE(names.insert(name).second) << "a name given twice";
        // The warning comes once per add, after the element exists.
        EXPECT_EQ(Warnings(), row.warns ? 1 : 0);
    }
}

TEST_F(WindowElementOperations, AddThroughTheDialogAndMediaRefusedInTemplateEdit)
{
    Current(b);
    // The answer is prepared before the slot runs. ElementTrip() checks the undo count as soon as
    // the slot returns, so the dialog must have been filled in and closed by then.
    Answer([](QDialog* d) { Type(d, "m_nameEdit", "Walk"); });
    ElementTrip([&] { window->OnDopeSheetAddElement(); }, "Add an Element");
    AS_DopeSheetLevelObj* walk = Named("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetLevelType().Get(), AS_DopeSheetLevelType::kVectorDrawing);

    // A camera through the dialog's kind list warns.
    recorder.messages.clear();
    // The kind is picked by the item's data, not by its shown text or index. The first word of the
    // data is the kind number: "4 x" gives 4, and an item without data gives 0 and is passed over.
    Answer([](QDialog* d) {
        Type(d, "m_nameEdit", "Cam");
        auto* kinds = d->findChild<QComboBox*>("m_typeComboBox");
        ASSERT_NE(kinds, nullptr);
        for (int i = 0; i < kinds->count(); ++i)
            if (kinds->itemData(i).toString().split(' ').value(0).toInt() == 4)
                kinds->setCurrentIndex(i);
    });
    ElementTrip([&] { window->OnDopeSheetAddElement(); }, "Add an Element");
    ASSERT_NE(Named("Cam"), nullptr);
    EXPECT_EQ(Named("Cam")->GetLevelType().Get(), AS_DopeSheetLevelType::kCamera);
    // ElementTrip() has added, undone and redone the camera by now, so a count of 1 also shows
    // that redo does not repeat the warning.
    EXPECT_EQ(Warnings(), 1);

    // A cancelled dialog adds nothing.
    Answer([](QDialog*) {}, false);
    ExpectNothing([&] { window->OnDopeSheetAddElement(); });

    // Media in a template being edited: the warning only.
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::TemplateScene);
    recorder.messages.clear();
    ExpectNothing([&] { window->OnAddMediaElement(); });
    // An ASSERT, because the next line reads messages[0], which does not exist in an empty vector.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Not allowed in template edit mode.");
    // Back to the project scene, so that the fixture's teardown does not run in template mode.
    project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
}

TEST_F(WindowElementOperations, DeleteCloneAndTheRefusedDelete)
{
    Current(b);
    GUT_CmdUI record;
    window->OnUpdateDopeSheetDeleteElement(&record);
    EXPECT_TRUE(record.IsEnabled());
    ElementTrip([&] { window->OnDopeSheetDeleteElement(); }, "Delete Element");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"A"}));

    // The last drawing element is kept: refused without a word.
    Current(a);
    window->OnUpdateDopeSheetDeleteElement(&record);
    EXPECT_FALSE(record.IsEnabled());
    recorder.messages.clear();
    // Calling the slot directly goes round the disabled menu item, so the slot has to refuse by
    // itself.
    ExpectNothing([&] { window->OnDopeSheetDeleteElement(); });
    EXPECT_TRUE(recorder.messages.empty());

    // Clone: a second column sharing A's drawings.
    Current(a);
    ElementTrip([&] { window->OnCloneColumn(); }, "Clone Element");
    EXPECT_EQ(Columns().size(), 2u);
}

TEST_F(WindowElementOperations, RenameLabelByKindAndUnchangedNameRecordsNothing)
{
    Current(a);
    // The title is checked inside the answer because the dialog exists only while the slot is
    // running.
    Answer([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Rename Drawing Element");
        Type(d, "m_nameEdit", "Run");
    });
    RoundTrip([&] { window->OnDopeSheetRenameElement(); }, "Rename Drawing Element");
    EXPECT_EQ(a->GetLevelName().utf8(), "Run");

    // The dialog is accepted with its name field untouched, so the name stays "Run" and no undo
    // step may appear.
    Answer([](QDialog*) {});
    ExpectNothing([&] { window->OnDopeSheetRenameElement(); });

    // A peg has no label of its own: the rename is recorded under an empty one.
    Current(a);
    window->OnAddPegElement();
    AS_DopeSheetLevelObj* peg = Named(scene->UniqLevelName(UT_String("Peg")).utf8());
    (void)peg;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    AS_DopeSheetLevelObj* made = nullptr;
    for (int i = 0; i < order->GetSize(); ++i)
        if (order->GetLevelPtr(static_cast<unsigned>(i))->GetLevelType().Get() == AS_DopeSheetLevelType::kPeg)
            made = order->GetLevelPtr(static_cast<unsigned>(i));
    ASSERT_NE(made, nullptr);
    // RenameLevelLabel() takes no element, so the peg must first be made the current one through
    // the shared selection.
    AS_GlobalCellIteratorObservable.SetSelection(made);
    AS_GlobalCellIteratorObservable.SetCurrentPos(
        0, order->GetVisIdxFromLevelId(AS_COVisIdx::ColumnGroup, made->GetLevelId()));
    EXPECT_EQ(Impl()->RenameLevelLabel().utf8(), "");
}

TEST_F(WindowElementOperations, ReorderFromTheHeaderAndTheListCarryPositions)
{
    AS_VectorGraphicLevelObj* c = AddVector("C");
    // The visible order is rebuilt before the window is updated, so that the window's columns
    // include C.
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    // The topmost element is the first column.
    ASSERT_EQ(Columns(), (std::vector<std::string>{"C", "B", "A"}));
    // The header drag: grid event 0 with composition-order positions.
    RoundTrip([&] { Grid()->WVGGridReOrder(nullptr, Position(a), Position(c)); }, "Reorder Element");
    // A takes C's place on the left, and C and B each move one column to the right.
    EXPECT_EQ(Columns(), (std::vector<std::string>{"A", "C", "B"}));
    // The list's drop: grid event 5.
    RoundTrip([&] { Impl()->GetElementList()->WVListReOrder(nullptr, Position(a), Position(b)); },
              "Reorder Element");
    // From A, C, B the element A goes to B's place at the end. C and B close up, which restores
    // the starting order.
    EXPECT_EQ(Columns(), (std::vector<std::string>{"C", "B", "A"}));
    // Onto its own place: nothing recorded.
    ExpectNothing([&] { Impl()->GetElementList()->WVListReOrder(nullptr, Position(b), Position(b)); });
}

TEST_F(WindowElementOperations, FrontAndBackOnThreeElements)
{
    AS_VectorGraphicLevelObj* c = AddVector("C");
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    ASSERT_EQ(Columns(), (std::vector<std::string>{"C", "B", "A"}));
    GUT_CmdUI record;
    // The last column is the front.
    Current(c);
    // C is in the first column, which is the back, so only the move to the front is offered.
    window->OnUpdateElementSendToBack(&record);
    EXPECT_FALSE(record.IsEnabled());
    window->OnUpdateElementBringToFront(&record);
    EXPECT_TRUE(record.IsEnabled());
    RoundTrip([&] { window->OnElementBringToFront(); }, "Bring To Front");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"B", "A", "C"}));
    // C is made current again after each move, since its column has changed: here from the first
    // to the last.
    Current(c);
    window->OnUpdateElementBringToFront(&record);
    EXPECT_FALSE(record.IsEnabled());
    window->OnUpdateElementBringForward(&record);
    EXPECT_FALSE(record.IsEnabled());
    RoundTrip([&] { window->OnElementSendToBack(); }, "Send To Back");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"C", "B", "A"}));
    Current(c);
    RoundTrip([&] { window->OnElementBringForward(); }, "Bring Forward");
    // One step forward swaps C with its right neighbour B, where Bring To Front took it past both.
    EXPECT_EQ(Columns(), (std::vector<std::string>{"B", "C", "A"}));
    Current(c);
    RoundTrip([&] { window->OnElementSendBackward(); }, "Send Backward");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(WindowElementOperations, HideShowNeverTheLastVisibleAndSendBackwardPastAHiddenOne)
{
    AS_VectorGraphicLevelObj* c = AddVector("C");
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    ASSERT_EQ(Columns(), (std::vector<std::string>{"C", "B", "A"}));
    // Columns C, B, A: C hidden, then A hidden.
    Current(c);
    RoundTrip([&] { window->OnHideThisElement(); }, "Hide Element");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"B", "A"}));
    Current(a);
    RoundTrip([&] { window->OnHideThisElement(); }, "Hide Element");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"B"}));
    // One visible: both hide items are off and do nothing.
    Current(b);
    GUT_CmdUI record;
    window->OnUpdateHideThisElement(&record);
    EXPECT_FALSE(record.IsEnabled());
    window->OnUpdateHideAllOthers(&record);
    EXPECT_FALSE(record.IsEnabled());
    // The slots are called although their menu items are off, so each must keep the last visible
    // element itself.
    ExpectNothing([&] { window->OnHideThisElement(); });
    ExpectNothing([&] { window->OnHideAllOthers(); });
    // A shown again from the list; Send Backward on A moves it to B's place.
    RoundTrip([&] { Impl()->GetElementList()->WVLevelVisible(nullptr, Position(a)); }, "Show Element");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"B", "A"}));
    Current(a);
    RoundTrip([&] { window->OnElementSendBackward(); }, "Send Backward");
    // With C hidden, a single step carries A past B, its nearest visible neighbour.
    EXPECT_EQ(Columns(), (std::vector<std::string>{"A", "B"}));
    window->OnUpdateShowAllElements(&record);
    // The record was last left disabled by the hide checks above, so the true value has to come
    // from this handler.
    EXPECT_TRUE(record.IsEnabled());
    RoundTrip([&] { window->OnShowAllElements(); }, "Show Element");
    EXPECT_EQ(Columns().size(), 3u);
    // Nothing is hidden any more, so a second call must not record an empty step.
    ExpectNothing([&] { window->OnShowAllElements(); });
    Current(b);
    RoundTrip([&] { window->OnHideAllOthers(); }, "Hide All Others");
    // A and C are hidden together by one command under one undo label.
    EXPECT_EQ(Columns(), (std::vector<std::string>{"B"}));
    // The list's hide: event 6.
    RoundTrip([&] { window->OnShowAllElements(); }, "Show Element");
    RoundTrip([&] { Impl()->GetElementList()->WVLevelHide(nullptr, Position(b)); }, "Hide Element");
    EXPECT_EQ(Columns().size(), 2u);
}

TEST_F(WindowElementOperations, ElementNoteThroughTheDialog)
{
    Current(b);
    GUT_CmdUI record;
    window->OnUpdateInsertLevelAnnotation(&record);
    // The menu text follows the element's state: "Add" while it has no note, "Update" once one is
    // stored.
    EXPECT_EQ(record.GetText().utf8(), "Add Element &Note...");
    Answer([](QDialog* d) { Type(d, "m_annotationEdit", "walk cycle"); });
    RoundTrip([&] { window->OnInsertLevelAnnotation(); }, "Modify Element Note...");
    EXPECT_EQ(b->GetAnnotation().utf8(), "walk cycle");
    window->OnUpdateInsertLevelAnnotation(&record);
    EXPECT_EQ(record.GetText().utf8(), "Update Element &Note...");
    Answer([](QDialog*) {}, false);
    // The cancelled dialog must leave the stored note alone and record nothing.
    ExpectNothing([&] { window->OnInsertLevelAnnotation(); });
}


