/*
 * Drives the undo manager with small commands whose effects can be read back from a document
 * object. Execute does the work and returns the inverse command, and the manager files that
 * inverse on the opposite list; a null result means either a refusal or an edit that cannot be
 * undone, and the tests pin down the difference. The document's journal shows what ran in which
 * order, and its count of living commands shows whether the manager freed what it owned. The last
 * part snapshots persistent objects into command buffers, which needs their types registered
 * first.
 */
#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "core/commands/UT_StreamCommand.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/commands/UT_UndoStep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A tiny document: a name and a journal of what ran, in order.
struct Doc {
    std::string name = "doc";
    std::vector<std::string> journal;
    // Raised by the constructor of TagCommand and lowered by its destructor; the other commands
    // are not counted. Commands keep a reference to the document, so it has to be declared before
    // the manager that owns them.
    int alive = 0; // commands currently alive
};

// Appends its tag to the journal; the inverse appends "undo <tag>", whose
// inverse appends the tag again.
class TagCommand : public UT_Command {
public:
    // The size is only what GetSize reports. Nothing of that length is allocated, so a test can
    // reach the byte limit with a 25,000,000 byte entry at no cost.
    TagCommand(Doc& doc, std::string tag, size_t size = 500, bool inverse = false)
        : m_doc(doc), m_tag(std::move(tag)), m_size(size), m_inverse(inverse)
    {
        ++m_doc.alive;
    }
    ~TagCommand() override { --m_doc.alive; }
    // Running tag "A" logs "A" and returns a command that logs "undo A", whose own inverse logs
    // "A" again. The caller owns the returned command.
    UT_Command* Execute() override
    {
        m_doc.journal.push_back(m_inverse ? "undo " + m_tag : m_tag);
        return new TagCommand(m_doc, m_tag, m_size, !m_inverse);
    }
    size_t GetSize() const override { return m_size; }
    // Logs the bare tag in both directions, so "ctx A" comes before "A" as well as before "undo
    // A".
    void RestoreContext() override { m_doc.journal.push_back("ctx " + m_tag); }

private:
    Doc& m_doc;
    std::string m_tag;
    size_t m_size;
    bool m_inverse;
};

// Renames the document; refuses (changing nothing) an empty or equal name.
class RenameCommand : public UT_Command {
public:
    RenameCommand(Doc& doc, std::string name) : m_doc(doc), m_name(std::move(name)) {}
    UT_Command* Execute() override
    {
        // A null result alone would mean that the edit cannot be undone and would cost the
        // history; the flag marks it as a refusal, which leaves the history as it is.
        if (m_name.empty() || m_name == m_doc.name) {
            SetChangedNothing(true);
            return nullptr;
        }
        // Built before the assignment because it has to capture the old name.
        auto* inverse = new RenameCommand(m_doc, m_doc.name);
        m_doc.name = m_name;
        return inverse;
    }

private:
    Doc& m_doc;
    std::string m_name;
};

// Changes the document but cannot be undone.
class IrreversibleCommand : public UT_Command {
public:
    explicit IrreversibleCommand(Doc& doc) : m_doc(doc) {}
    // Returns null without calling SetChangedNothing: the document did change and there is no way
    // back.
    UT_Command* Execute() override
    {
        m_doc.journal.push_back("irreversible");
        return nullptr;
    }

private:
    Doc& m_doc;
};

// Puts commands straight on the undo list without running them. They are not created as inverses,
// so undoing logs "t0" and redoing logs "undo t0". The manager owns them from here on.
void addTags(UT_UndoRedoManager& m, Doc& doc, int n, size_t size = 500)
{
    for (int i = 0; i < n; ++i)
        m.AddUndoToList(new TagCommand(doc, "t" + std::to_string(i), size), UT_String("tag"));
}

TEST(UndoRedo, ExecuteUndoRedoKeepLabels)
{
    Doc doc;
    {
        UT_UndoRedoManager m;
        // Commands given to ExecuteCommand live on the stack here, so the manager must not delete
        // them; what it keeps is the inverse they return.
        RenameCommand rename(doc, "first");
        EXPECT_TRUE(m.ExecuteCommand(&rename, UT_String("Rename")));
        RenameCommand again(doc, "second");
        EXPECT_TRUE(m.ExecuteCommand(&again, UT_String("Rename 2")));
        EXPECT_EQ(doc.name, "second");
        EXPECT_EQ(m.GetUndoLabel(), "Rename 2");
        EXPECT_EQ(m.GetRedoLabel(), UT_String());

        EXPECT_TRUE(m.Undo());
        EXPECT_EQ(doc.name, "first");
        EXPECT_EQ(m.GetRedoLabel(), "Rename 2");
        EXPECT_TRUE(m.Undo());
        EXPECT_EQ(doc.name, "doc");
        // Two renames, two undos: the list is empty and a third undo reports false.
        EXPECT_FALSE(m.Undo());
        EXPECT_TRUE(m.Redo());
        EXPECT_EQ(doc.name, "first");
        EXPECT_EQ(m.GetUndoLabel(), "Rename");
        // Two entries had been undone and one of them redone, so one is left.
        EXPECT_EQ(m.GetRedoCount(), 1u);

        // A new entry discards the redo list.
        RenameCommand third(doc, "third");
        m.ExecuteCommand(&third, UT_String("Rename 3"));
        EXPECT_TRUE(m.IsRedoListEmpty());
        EXPECT_FALSE(m.Redo());
    }
}

TEST(UndoRedo, AStepGathersWhatItsEditRecordsAndJoinsAnOpenOne)
{
    Doc doc;
    UT_UndoRedoManager m;
    {
        // The step collects what is added during its life and records it as one entry, under its
        // own label, when it goes out of scope.
        UT_UndoStep step(&m, UT_String("Paste"));
        // Created as inverses, as a real edit would leave them, so undoing logs "undo ...".
        m.AddUndo(new TagCommand(doc, "colours", 500, true), UT_String("Colour Recovery"));
        m.AddUndo(new TagCommand(doc, "cells", 500, true), UT_String("Paste"));
    }
    ASSERT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetUndoLabel(), "Paste");
    ASSERT_TRUE(m.Undo());
    // The edit's own inverse runs before the side effect's.
    std::vector<std::string> ran;
    // Keeps the lines that start with "undo " and drops the "ctx ..." lines between them; only the
    // order of execution is of interest here.
    for (const std::string& line : doc.journal)
        if (line.rfind("undo ", 0) == 0)
            ran.push_back(line);
    EXPECT_EQ(ran, (std::vector<std::string>{"undo cells", "undo colours"}));

    {
        UT_UndoStep nothing(&m, UT_String("Paste")); // gathers nothing: no step
    }
    EXPECT_EQ(m.GetUndoCount(), 0u);
    // The undone paste can still be redone: a step that gathered nothing must not discard the redo
    // list.
    EXPECT_EQ(m.GetRedoCount(), 1u);

    // With a mark already open, the inner step adds its command to that mark and its destructor
    // does not close it. "inner" and "outer" therefore end up in a single entry, labelled by the
    // final CloseUndoMark.
    m.OpenUndoMark();
    {
        UT_UndoStep inner(&m, UT_String("Inner"));
        m.AddUndo(new TagCommand(doc, "inner"), UT_String("Inner"));
    }
    EXPECT_TRUE(m.IsUndoMarkOpen()); // the outer mark is left open
    m.AddUndo(new TagCommand(doc, "outer"), UT_String("Outer"));
    m.CloseUndoMark(UT_String("Outer"));
    EXPECT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetUndoLabel(), "Outer");

    // An edit that fails half way runs back what it gathered and records nothing.
    doc.journal.clear();
    {
        UT_UndoStep failed(&m, UT_String("Paste"));
        m.AddUndo(new TagCommand(doc, "half", 500, true), UT_String("Paste"));
        failed.Abandon();
    }
    // Abandon restores the context and runs the gathered inverse at once, and closes the mark. The
    // count below stays at 1, the entry from before.
    EXPECT_EQ(doc.journal, (std::vector<std::string>{"ctx half", "undo half"}));
    EXPECT_FALSE(m.IsUndoMarkOpen());
    EXPECT_EQ(m.GetUndoCount(), 1u);

    UT_UndoStep none(nullptr, UT_String("Paste")); // no manager: harmless
    none.Abandon();
}

TEST(UndoRedo, RefusedCommandKeepsTheHistory)
{
    Doc doc;
    UT_UndoRedoManager m;
    RenameCommand a(doc, "a"), b(doc, "b");
    m.ExecuteCommand(&a, UT_String("A"));
    m.ExecuteCommand(&b, UT_String("B"));
    m.Undo();
    // After two renames and one undo the name is "a", with one entry on either list, so the marker
    // is set to 1.
    m.SetAnimationSetUnmodifiedMarker();

    RenameCommand same(doc, "a"); // the name it already has
    EXPECT_FALSE(m.ExecuteCommand(&same, UT_String("Rename")));
    RenameCommand empty(doc, "");
    EXPECT_FALSE(m.ExecuteCommand(&empty, UT_String("Rename")));
    EXPECT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetRedoCount(), 1u);
    EXPECT_EQ(m.GetAnimationSetUnmodifiedMarker(), 1);

    // The same command object, run again with a real change, is not stuck
    // with the refusal.
    doc.name = "z";
    // same still carries the refused flag from its first run, and RenameCommand never clears it
    // itself. The document is now called "z", so renaming it to "a" is a real change and must be
    // recorded.
    EXPECT_TRUE(m.ExecuteCommand(&same, UT_String("Rename")));
    EXPECT_EQ(m.GetUndoCount(), 2u);
}

TEST(UndoRedo, IrreversibleCommandDropsHistoryAndMarkers)
{
    Doc doc;
    UT_UndoRedoManager m;
    addTags(m, doc, 3);
    // Leaves two entries to undo and one to redo, so that both lists have something to lose.
    m.Undo();
    m.SetAnimationSetUnmodifiedMarker();
    m.SetGlobalTemplatesUnmodifiedMarker();
    IrreversibleCommand c(doc);
    EXPECT_FALSE(m.ExecuteCommand(&c, UT_String("x")));
    EXPECT_TRUE(m.IsUndoListEmpty());
    EXPECT_TRUE(m.IsRedoListEmpty());
    // -1 stands for a saved state that can no longer be reached by undo or redo. That is why
    // IsModified is true below although the undo list is empty.
    EXPECT_EQ(m.GetAnimationSetUnmodifiedMarker(), -1);
    EXPECT_EQ(m.GetGlobalTemplatesUnmodifiedMarker(), -1);
    EXPECT_EQ(m.GetTotalSize(), 0u);
    EXPECT_TRUE(m.IsModified(false));
    EXPECT_EQ(doc.alive, 0);
}

TEST(UndoRedo, EntryLimitClipsTheOldestFifth)
{
    Doc doc;
    UT_UndoRedoManager m;
    // 1001 entries of 500 make 500,500 bytes, far under the byte limit, so only the number of
    // entries matters in this test. This many are still kept.
    addTags(m, doc, 1001);
    EXPECT_EQ(m.GetUndoCount(), 1001u);
    EXPECT_EQ(m.GetTotalSize(), 1001u * 500);
    m.SetAnimationSetUnmodifiedMarker(); // 1001
    addTags(m, doc, 1);
    // The next entry pushes out the oldest fifth, 1001 / 5 = 200, which leaves 1001 - 200 + 1 =
    // 802.
    EXPECT_EQ(m.GetUndoCount(), 802u);
    EXPECT_EQ(m.GetTotalSize(), 802u * 500);
    // Markers count entries from the oldest end, so they go down with the entries removed below
    // them: 1001 - 200 = 801.
    EXPECT_EQ(m.GetAnimationSetUnmodifiedMarker(), 801); // lowered by 200
    // Clipped commands are deleted, not just unlinked.
    EXPECT_EQ(doc.alive, 802);
    // The oldest went: the next to undo is the last added, the oldest left is t200.
    while (m.GetUndoCount() > 1)
        m.Undo();
    // Empties the journal so that it shows the very last undo alone; t0 to t199 have been clipped.
    doc.journal.clear();
    m.Undo();
    EXPECT_EQ(doc.journal, (std::vector<std::string>{"ctx t200", "t200"}));
}

TEST(UndoRedo, ByteLimitDropsOldestEntriesPastAFifth)
{
    struct Case {
        const char* name;
        std::vector<size_t> existing;
        size_t added;
        // Entries expected afterwards, counting the new one.
        size_t remaining;
    };
    const Case cases[] = {
        {"one huge entry goes", {25000000}, 100, 1},
        {"entries until the sum passes 4,000,000", {3000000, 2000000, 9000000, 6000000}, 1000, 3},
        {"exactly the limit stays", {10000000, 10000000}, 0, 3},
        {"whole list when the sum never passes", {1000, 1000}, 30000000, 1},
    };
    // A total of 20,000,000 is still allowed. In the second case the total is 20,001,000: dropping
    // 3,000,000 is not yet past 4,000,000, dropping 2,000,000 more is, so two go and two stay
    // beside the new one. In the last case the two old entries come to 2000 together, so both go,
    // and the new entry stays although it is over the limit by itself.
    for (const auto& c : cases) {
        Doc doc;
        UT_UndoRedoManager m;
        for (size_t s : c.existing)
            m.AddUndoToList(new TagCommand(doc, "e", s), UT_String("e"));
        m.AddUndoToList(new TagCommand(doc, "new", c.added), UT_String("new"));
        EXPECT_EQ(m.GetUndoCount(), c.remaining) << c.name;
        EXPECT_EQ(m.GetUndoLabel(), "new") << c.name;
    }
    // The total is recomputed and includes the new entry.
    Doc doc;
    UT_UndoRedoManager m;
    m.AddUndoToList(new TagCommand(doc, "big", 25000000), UT_String("big"));
    m.AddUndoToList(new TagCommand(doc, "small", 700), UT_String("small"));
    EXPECT_EQ(m.GetUndoCount(), 1u);
    // The dropped 25,000,000 no longer count, or the next small entry would clip the list again.
    EXPECT_EQ(m.GetTotalSize(), 700u);
}

TEST(UndoRedo, SavedStateMarkers)
{
    Doc doc;
    UT_UndoRedoManager m;
    // A new manager counts as saved at position 0, with both markers there.
    EXPECT_FALSE(m.IsModified(false));
    addTags(m, doc, 5);
    EXPECT_TRUE(m.IsModified(false));
    m.SetAnimationSetUnmodifiedMarker();
    EXPECT_TRUE(m.IsModified(false)); // the templates marker still says 0
    m.SetGlobalTemplatesUnmodifiedMarker();
    // With false as argument both markers must equal the number of undo entries, here 5.
    EXPECT_FALSE(m.IsModified(false));
    EXPECT_FALSE(m.IsModified(true));

    m.Undo();
    EXPECT_TRUE(m.IsModified(false));
    EXPECT_TRUE(m.IsModified(true));
    m.Redo();
    EXPECT_FALSE(m.IsModified(false));

    // Only the document saved: the templates still count as saved at 5.
    m.Undo();
    m.Undo();
    m.SetGlobalTemplatesUnmodifiedMarker(); // 3
    m.Redo();
    m.Redo();
    // Back at 5 entries the animation set marker matches but the templates marker says 3, so
    // passing true still takes the templates marker into account.
    EXPECT_TRUE(m.IsModified(true));
}

TEST(UndoRedo, SavedStateLostOnTheDiscardedRedoList)
{
    Doc doc;
    UT_UndoRedoManager m;
    addTags(m, doc, 5);
    m.SetAnimationSetUnmodifiedMarker();
    m.SetGlobalTemplatesUnmodifiedMarker();
    m.Undo();
    m.Undo();
    // Both markers stood at 5; two undos go back to 3 and the new entry makes 4. The state at 5
    // was on the discarded redo list, so the markers become invalid. Left at 5, they would wrongly
    // match the next entry added.
    addTags(m, doc, 1);
    EXPECT_EQ(m.GetAnimationSetUnmodifiedMarker(), -1);
    EXPECT_EQ(m.GetGlobalTemplatesUnmodifiedMarker(), -1);
    // Walks from 4 entries down to 0 and up again: none of the positions looked at may pass for
    // saved.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(m.IsModified(false));
        m.Undo();
    }
    for (int i = 0; i < 4; ++i) {
        m.Redo();
        EXPECT_TRUE(m.IsModified(false));
    }
    m.SetAnimationSetUnmodifiedMarker();
    m.SetGlobalTemplatesUnmodifiedMarker();
    EXPECT_FALSE(m.IsModified(false));
}

TEST(UndoRedo, MarksGroupCommandsIntoOneStep)
{
    Doc doc;
    UT_UndoRedoManager m;
    m.OpenUndoMark();
    m.AddUndo(new TagCommand(doc, "A"), UT_String("ignored"));
    // AddUndo also accepts a unique_ptr; both forms hand the command over to the manager.
    m.AddUndo(std::make_unique<TagCommand>(doc, "B"), UT_String("ignored"));
    m.AddUndo(new TagCommand(doc, "C"), UT_String("ignored"));
    // While the mark is open the commands are held back from the undo list.
    EXPECT_TRUE(m.IsUndoListEmpty());
    m.CloseUndoMark(UT_String("Group"), new TagCommand(doc, "U"));
    EXPECT_FALSE(m.IsUndoMarkOpen());
    ASSERT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetUndoLabel(), "Group");
    // Four commands of 500 each, the update command included.
    EXPECT_EQ(m.GetTotalSize(), 2000u);

    doc.journal.clear();
    m.Undo();
    // The group runs backwards, C to A, restoring the context before each command. The update
    // command comes last and without a context line.
    EXPECT_EQ(doc.journal, (std::vector<std::string>{"ctx C", "C", "ctx B", "B", "ctx A", "A", "U"}));
    doc.journal.clear();
    m.Redo();
    // The inverse of the group runs forwards again, A to C, but the update command still comes
    // last instead of moving to the front.
    EXPECT_EQ(doc.journal,
              (std::vector<std::string>{"ctx A", "undo A", "ctx B", "undo B", "ctx C", "undo C", "undo U"}));
    EXPECT_EQ(m.GetUndoLabel(), "Group");
}

TEST(UndoRedo, MarksThatGatherNothingRecordNothing)
{
    Doc doc;
    UT_UndoRedoManager m;
    addTags(m, doc, 2);
    m.Undo();
    // Two commands: one on the undo list, one on the redo list. It is the number to return to
    // whenever a mark is thrown away.
    const int before = doc.alive;

    // Opening twice discards what the first gathered.
    m.OpenUndoMark();
    m.AddUndo(new TagCommand(doc, "lost"), UT_String());
    m.OpenUndoMark();
    EXPECT_EQ(doc.alive, before);
    // An empty mark records nothing, keeps the redo list and deletes the update.
    m.CloseUndoMark(UT_String("nothing"), new TagCommand(doc, "update"));
    EXPECT_EQ(doc.alive, before);
    EXPECT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetRedoCount(), 1u);
    // So is an update passed with no mark open.
    m.CloseUndoMark(UT_String("none"), new TagCommand(doc, "update"));
    EXPECT_EQ(doc.alive, before);

    m.OpenUndoMark();
    m.AddUndo(new TagCommand(doc, "x"), UT_String());
    // Cancelling deletes what was gathered without running it, and leaves both lists as they were.
    m.CancelUndoMark();
    EXPECT_EQ(doc.alive, before);
    EXPECT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetRedoCount(), 1u);
}

TEST(UndoRedo, ComplexCommandAlone)
{
    Doc doc;
    UT_ComplexCommand c;
    EXPECT_TRUE(c.IsEmpty());
    c.AddCommand(nullptr);
    EXPECT_TRUE(c.IsEmpty());
    c.SetUpdateCommand(new TagCommand(doc, "u1", 7));
    c.SetUpdateCommand(new TagCommand(doc, "u2", 9)); // replaces and deletes u1
    EXPECT_EQ(doc.alive, 1);
    // An update command alone does not make the group non-empty, though its size is counted: 9
    // here, and 9 + 10 = 19 once "a" is added.
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.GetSize(), 9u);
    c.AddCommand(new TagCommand(doc, "a", 10));
    EXPECT_EQ(c.GetSize(), 19u);
    std::unique_ptr<UT_Command> inverse(c.Execute());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(doc.journal, (std::vector<std::string>{"ctx a", "a", "u2"}));

    UT_ComplexCommand empty;
    std::unique_ptr<UT_Command> emptyInverse(empty.Execute());
    // Even an empty group returns an inverse, itself an empty group; a null would be taken for an
    // edit that cannot be undone.
    ASSERT_NE(emptyInverse, nullptr);
    EXPECT_TRUE(static_cast<UT_ComplexCommand*>(emptyInverse.get())->IsEmpty());
    EXPECT_EQ(static_cast<UT_ComplexCommand*>(emptyInverse.get())->GetUpdateCommand(), nullptr);
}

TEST(UndoRedo, NullStepDropsTheTargetList)
{
    Doc doc;
    UT_UndoRedoManager m;
    // An entry whose undo cannot be redone.
    m.AddUndoToList(new IrreversibleCommand(doc), UT_String("one way"));
    addTags(m, doc, 1);
    m.Undo();
    EXPECT_EQ(m.GetRedoCount(), 1u);
    // Undo reports true because the entry did run. It returned no inverse, so the redo entry from
    // the step before no longer fits the document and goes too.
    EXPECT_TRUE(m.Undo()); // the irreversible one: redo list dropped
    EXPECT_TRUE(m.IsRedoListEmpty());
    EXPECT_TRUE(m.IsUndoListEmpty());
    EXPECT_EQ(m.GetTotalSize(), 0u);
    EXPECT_EQ(doc.journal.back(), "irreversible");
}

TEST(UndoRedo, ClipAndClear)
{
    Doc doc;
    UT_UndoRedoManager m;
    addTags(m, doc, 4, 10);
    m.SetAnimationSetUnmodifiedMarker();
    // Removes the three oldest of four entries; the marker moves from 4 to 4 - 3 = 1.
    m.ClipUndo(3);
    EXPECT_EQ(m.GetUndoCount(), 1u);
    EXPECT_EQ(m.GetTotalSize(), 10u);
    EXPECT_EQ(m.GetAnimationSetUnmodifiedMarker(), 1);
    // A count larger than the list empties it.
    m.ClipUndo(99);
    EXPECT_TRUE(m.IsUndoListEmpty());
    addTags(m, doc, 2);
    m.Undo();
    m.ClearAll();
    EXPECT_TRUE(m.IsUndoListEmpty());
    EXPECT_TRUE(m.IsRedoListEmpty());
    EXPECT_EQ(m.GetAnimationSetUnmodifiedMarker(), -1);
    // Covers a command on either list, as one of the two had been undone before ClearAll.
    EXPECT_EQ(doc.alive, 0);
}

// Whoever shows the history (the undo items, a title's changed mark) hears
// of every change to it as it happens; a refused command is no change.
TEST(UndoRedo, EveryChangeOfTheHistoryIsHeard)
{
    Doc doc;
    int heard = 0;
    // The listener is set on the class, not on one manager, and captures a local variable by
    // reference. It has to be taken off again before the test ends, or managers in later tests
    // would call into a dead variable.
    UT_UndoRedoManager::SetChangeListener([&heard] { ++heard; });
    UT_UndoRedoManager undo;
    struct Step {
        const char* what;
        std::function<void()> run;
        bool change;
    };
    TagCommand tag(doc, "a");
    RenameCommand same(doc, "doc");
    // The steps run in this order on one manager and build on each other: undo needs the executed
    // command and redo needs the undone one. The refused rename asks for the name the document
    // already has.
    const std::vector<Step> steps{
        {"execute", [&] { undo.ExecuteCommand(&tag, UT_String("Tag")); }, true},
        {"refused", [&] { undo.ExecuteCommand(&same, UT_String("Rename")); }, false},
        {"undo", [&] { undo.Undo(); }, true},
        {"redo", [&] { undo.Redo(); }, true},
        {"saved", [&] { undo.SetAnimationSetUnmodifiedMarker(); }, true},
        {"libraries saved", [&] { undo.SetGlobalTemplatesUnmodifiedMarker(); }, true},
        {"marked step", [&] {
             undo.OpenUndoMark();
             undo.AddUndo(new TagCommand(doc, "b"), UT_String());
             undo.CloseUndoMark(UT_String("B"));
         }, true},
        {"cleared", [&] { undo.ClearAll(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = heard;
        step.run();
        if (step.change)
            EXPECT_GT(heard, before);
        else
            EXPECT_EQ(heard, before);
    }
    UT_UndoRedoManager::SetChangeListener({});
}

// A save changes the markers before its last files are written: changes
// made while a hold lives are told once, when the last hold ends.
TEST(UndoRedo, ChangesDuringAHoldAreToldOnceWhenItEnds)
{
    Doc doc;
    int heard = 0;
    UT_UndoRedoManager::SetChangeListener([&heard] { ++heard; });
    UT_UndoRedoManager undo;
    TagCommand tag(doc, "a");
    {
        // A hold is created without naming a manager. Holds nest: when the inner one ends nothing
        // is told, since the outer one still lives.
        const UT_UndoRedoManager::ChangeHold outer;
        {
            const UT_UndoRedoManager::ChangeHold inner;
            undo.ExecuteCommand(&tag, UT_String("Tag"));
            undo.SetAnimationSetUnmodifiedMarker();
        }
        EXPECT_EQ(heard, 0) << "told while a hold still lives";
        undo.SetGlobalTemplatesUnmodifiedMarker();
    }
    // Three changes were made under the holds, and they are told as a single call.
    EXPECT_EQ(heard, 1);
    {
        const UT_UndoRedoManager::ChangeHold quiet;
    }
    EXPECT_EQ(heard, 1) << "a hold without changes tells nothing";
    undo.Undo();
    // With no hold alive the change is told at once.
    EXPECT_EQ(heard, 2);
    UT_UndoRedoManager::SetChangeListener({});
}

TEST(UndoRedo, DestructorReleasesEverything)
{
    Doc doc;
    {
        UT_UndoRedoManager m;
        addTags(m, doc, 3);
        m.Undo();
        m.OpenUndoMark();
        // Four commands are alive at this point: two to undo, one to redo and one in the open
        // mark, which the destructor has to free as well.
        m.AddUndo(new TagCommand(doc, "pending"), UT_String());
    }
    EXPECT_EQ(doc.alive, 0);
}

// ---- stream commands ----

class Shape : public CPersistentObjBase {
public:
    UT_String name;
    std::vector<int> points;
    // Store and Load must name the fields in the same order, because the buffer holds bare values
    // one after another.
    void Store(CPersistentStore& s) const override { s << name << points; }
    void Load(CPersistentStore& s) override { s >> name >> points; }
};

// Holds no data; it serves as a target of the wrong class for a Shape snapshot.
class Other : public CPersistentObjBase {
public:
    void Store(CPersistentStore&) const override {}
    void Load(CPersistentStore&) override {}
};

// Restores a shape from its snapshot; its inverse snapshots the current state.
class ShapeSnapshotCommand : public UT_StreamCommand {
public:
    explicit ShapeSnapshotCommand(Shape& target) : UT_StreamCommand(7, nullptr), m_target(target)
    {
        // The snapshot is taken on construction, so the command must be created before the edit it
        // is meant to undo.
        StreamIn(&m_target);
    }
    UT_Command* Execute() override
    {
        // The current state has to be captured before StreamOut overwrites the target; afterwards
        // there would be nothing left to redo.
        auto* inverse = new ShapeSnapshotCommand(m_target);
        if (!StreamOut(&m_target)) {
            // A failed read leaves no use for the inverse, and nothing else owns it. The flag
            // turns the null result into a refusal, so the manager keeps its history.
            delete inverse;
            SetChangedNothing(true);
            return nullptr;
        }
        return inverse;
    }

private:
    Shape& m_target;
};

} // namespace

// The registration ties the class to the id written at the front of a snapshot, from which
// StreamOut without a target creates an object of the right class.
VZ_PERSISTENT_TYPE(Shape, 60020, "test.Shape");
VZ_PERSISTENT_TYPE(Other, 60021, "test.Other");

namespace {

TEST(StreamCommand, SnapshotsReadAnyNumberOfTimes)
{
    Shape shape;
    shape.name = "circle";
    shape.points = {1, 2, 3};

    UT_UndoRedoManager m;
    m.AddUndoToList(new ShapeSnapshotCommand(shape), UT_String("Edit"));
    shape.name = "square";
    shape.points = {9};

    for (int round = 0; round < 3; ++round) {
        // Undo restores "circle" and puts a new snapshot of "square" on the redo list; Redo does
        // the reverse. Repeating the round shows that nothing is lost or used up on the way.
        ASSERT_TRUE(m.Undo());
        EXPECT_EQ(shape.name, "circle");
        EXPECT_EQ(shape.points, (std::vector<int>{1, 2, 3}));
        ASSERT_TRUE(m.Redo());
        EXPECT_EQ(shape.name, "square");
        EXPECT_EQ(shape.points, (std::vector<int>{9}));
    }
}

TEST(StreamCommand, StreamOutForms)
{
    Shape shape;
    shape.name = "s";
    ShapeSnapshotCommand c(shape);
    // id (2) + string (4 + 2) + vector count (4)
    EXPECT_EQ(c.GetBuffer()->GetLength(), 12u);
    EXPECT_EQ(c.GetSize(), 36u);
    // The buffer is back at its start after being filled, ready for the first read.
    EXPECT_EQ(c.GetBuffer()->GetPos(), 0u);
    EXPECT_EQ(c.GetDopeSheetId(), 7);

    Other other;
    EXPECT_FALSE(c.StreamOut(&other)); // wrong class: false, and rewound
    EXPECT_EQ(c.GetBuffer()->GetPos(), 0u);

    // Reads twice, because the first read must leave the buffer rewound for the second. The caller
    // owns the object returned.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CPersistentObjBase> copy(c.StreamOut());
        auto* s = dynamic_cast<Shape*>(copy.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, "s");
    }
    Shape into;
    EXPECT_TRUE(c.StreamOut(&into));
    EXPECT_EQ(into.name, "s");
}

TEST(StreamCommand, DamagedSnapshotRefusesWithoutTouchingHistory)
{
    Shape shape;
    shape.name = "keep";
    auto* c = new ShapeSnapshotCommand(shape);
    // Corrupt the stored string's count.
    c->GetBuffer()->GetBuffer()[2] = 0xFF;
    c->GetBuffer()->GetBuffer()[5] = 0x7F;
    std::unique_ptr<CPersistentObjBase> none;
    // Without a target StreamOut throws on damaged data, while the form with a target, used in
    // Execute, returns false. The position must be rewound even after the throw.
    EXPECT_THROW(none.reset(c->StreamOut()), DB_Exception);
    EXPECT_EQ(c->GetBuffer()->GetPos(), 0u);

    Doc doc;
    UT_UndoRedoManager m;
    // The manager owns the damaged command from here on. The tag added and undone next provides a
    // redo entry that could be lost.
    m.AddUndoToList(c, UT_String("broken"));
    addTags(m, doc, 1);
    m.Undo();
    EXPECT_EQ(m.GetRedoCount(), 1u);
    EXPECT_TRUE(m.Undo()); // the damaged snapshot refuses: nothing changed
    EXPECT_EQ(shape.name, "keep");
    // An irreversible entry would have dropped the redo list here. A refusing one is taken off the
    // undo list, but the redo list stays.
    EXPECT_EQ(m.GetRedoCount(), 1u);
    EXPECT_TRUE(m.IsUndoListEmpty());
}

} // namespace
