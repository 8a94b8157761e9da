// The binding's cell, exposure and peg edits without a window: blank and
// numbered cells, frames in every element, exposures, the bar prompts as
// tables (what each prompt offers and what each answer stores), cleared pegs,
// duplicated drawings and the sound element editor's absence. Each edit is
// one undo step compared by the project's stored bytes; an edit with nothing
// to do, or a cancelled prompt, leaves the history as it was.

#include "timeline/cells/CellsSupport.h"
#include "timeline/edits/EditFixture.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/CFunctionBase.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "timeline/layers/TL_Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The fixture with the drawing-id counter of A and B among the round trip's counters.
struct CellsFixture : EditFixture {
    int A() const { return Index(vector); }
    std::string Cells(int count = 10) const { return CellsOf(vector, drawings, 0, count); }
    std::vector<UndoIdCounter> Counters()
    {
        std::vector<UndoIdCounter> counters = LevelIdCounter();
        for (AS_DrawingLevelObj* level : {static_cast<AS_DrawingLevelObj*>(vector),
                                          static_cast<AS_DrawingLevelObj*>(bitmap)})
            counters.push_back({"drawing ids",
                                [level] { return static_cast<long long>(level->GetCommon()->GetNextDrawingId()); },
                                [level](long long v) {
                                    level->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v));
                                }});
        return counters;
    }
    // One cell of A selected, the cursor on it.
    void SelectCell(int frame) { Select({A()}, frame, TL_CellsSelection(frame, 1)); }
    // A copy of the cursor on one cell of A.
    AS_CellIterator CellOfA(int frame) const
    {
        AS_CellIterator at = AS_GlobalCellIteratorObservable;
        const AS_COVisIdx row(AS_COVisIdx::AllGroup, A());
        at.SetSelection(frame, row, frame, row);
        at.SetCurrentPos(frame, row);
        return at;
    }
};

// A step to undo, so that both histories hold something before an edit that must keep them.
void PrepareHistory(CellsFixture& f)
{
    // The bitmap element's own motion: no other test here looks at it.
    dynamic_cast<AS_PegLevelBase*>(f.bitmap)->SetOffsetEW(2.0);
    f.binding.ClearPeg(f.bitmap->GetLevelId(), nullptr);
    f.binding.ClearPeg(f.bitmap->GetLevelId(), nullptr);
    ASSERT_TRUE(f.Undo().Undo());
    ASSERT_GE(f.Undo().GetUndoCount(), 1u);
    ASSERT_EQ(f.Undo().GetRedoCount(), 1u);
}

void ExpectHistoryKept(CellsFixture& f, size_t undo, size_t redo)
{
    EXPECT_EQ(f.Undo().GetUndoCount(), undo);
    EXPECT_EQ(f.Undo().GetRedoCount(), redo);
}

} // namespace

// ---- blank cells ----

TEST(TimelineCellEdits, InsertBlankCellAtTheSelectionOrTheCurrentPosition)
{
    struct Case {
        const char* what;
        bool drawings;     // the configuration's switch
        bool emptySelection;
        int frame;
        const char* after;
    };
    const Case cases[] = {
        {"blank at the selected cell", false, false, 2, "00-1222-3-"},
        {"a new drawing where configured", true, false, 2, "00n1222-3-"},
        {"at the current position without a selection", false, true, 4, "0012-22-3-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellsFixture f;
        BlankCellDrawings config(c.drawings);
        ASSERT_EQ(f.Cells(), "001222-3--");
        if (c.emptySelection) {
            f.Select({}, c.frame);
            AS_GlobalCellIteratorObservable.SetEmptySelection();
            AS_GlobalCellIteratorObservable.SetCurrentPos(c.frame, AS_COVisIdx(AS_COVisIdx::AllGroup, f.A()));
        } else {
            f.SelectCell(c.frame);
        }
        f.Step([&] { f.binding.InsertBlankFrame(); }, "Insert Blank Cell", f.Counters());
        EXPECT_EQ(f.Cells(), c.after);
    }
}

// Numbered and blank cells before a one-frame selection start on it, after it on the next frame.
TEST(TimelineCellEdits, NumberedAndBlankCellsBeforeAndAfterOneFrame)
{
    struct Case {
        bool named, before;
        unsigned count;
        const char* label;
        const char* after;
    };
    const Case cases[] = {
        {false, true, 1, "Insert Blank Cell", "001-222-3-"},
        {false, false, 1, "Insert Blank Cell", "0012-22-3-"},
        {false, false, 2, "Insert Blank Cell", "0012--22-3"},
        {true, true, 1, "Create Numbered Cell", "001n222-3-"},
        {true, false, 1, "Create Numbered Cell", "0012n22-3-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named ? "numbered " : "blank ") + (c.before ? "before" : "after"));
        CellsFixture f;
        f.SelectCell(3);
        AS_CellIterator at = f.CellOfA(3);
        DD_DropMode mode;
        mode.SetWriteMode(DD_DropMode::kInsert);
        const size_t drawingsBefore = f.vector->GetCommon()->GetDrawingCount();
        f.Step(
            [&] {
                if (c.named)
                    f.binding.CreateNamedCell(at, mode, c.count, c.before);
                else
                    f.binding.AddEmptyCell(at, mode, c.count, c.before);
            },
            c.label, f.Counters());
        EXPECT_EQ(f.Cells(), c.after);
        EXPECT_EQ(f.vector->GetCommon()->GetDrawingCount(), drawingsBefore + (c.named ? c.count : 0));
    }
}

// Frames in all elements: at the current frame, or after it.
TEST(TimelineCellEdits, FramesInAllElementsAtOrAfterTheCurrentFrame)
{
    for (int where : {0, 1}) {
        SCOPED_TRACE(where);
        CellsFixture f;
        f.SelectCell(3);
        AS_CellIterator at = f.CellOfA(3);
        f.Step([&] { f.binding.AddFrame(at, 2, where); }, "Insert Blank Cell", f.Counters());
        EXPECT_EQ(f.Cells(), where == 1 ? "0012--22-3" : "001--222-3");
        EXPECT_EQ(f.vector->Range(), 10);
    }
}

// ---- exposure ----

TEST(TimelineCellEdits, SetExposureToOneTwoThreeOverTheSelectedCells)
{
    struct Case {
        int exposure;
        const char* after;
    };
    // The runs after the selection keep their lengths and follow.
    const Case cases[] = {{1, "012-3-------"}, {2, "001122-3----"}, {3, "000111222-3-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exposure);
        CellsFixture f;
        f.Select({f.A()}, 0, TL_CellsSelection(0, 6));
        f.Step([&] { f.binding.SetExposureTo(c.exposure); }, "Change Exposure", f.Counters());
        EXPECT_EQ(f.Cells(12), c.after);
    }
}

// No drawing element under the selection, or nothing timed in it: nothing recorded, histories kept.
TEST(TimelineCellEdits, ExposureWithoutADrawingElementRecordsNothing)
{
    CellsFixture f;
    PrepareHistory(f);
    const size_t undo = f.Undo().GetUndoCount();
    f.Select({f.Index(f.sound)}, 2);
    f.NoStep([&] { f.binding.SetExposureTo(2); });
    ExpectHistoryKept(f, undo, 1);
}

// ---- the bar prompts ----

namespace {

struct BarCase {
    const char* what;
    std::function<void(CellsFixture&)> prepare;
    std::function<AS_DopeSheetLevelObj*(CellsFixture&)> level;
    int operation; // 0 start frame, 1 duration, 2 loops
    Prompt offered;
    int answer;
    std::function<void(CellsFixture&)> check;
};

bool RunPrompt(CellsFixture& f, int operation, PromptWindow& window)
{
    switch (operation) {
    case 0: return f.binding.ChangeBarStartFrame(window);
    case 1: return f.binding.ChangeDuration(window);
    default: return f.binding.ChangeNumberOfLoops(window);
    }
}

const char* const kLabels[] = {"Change the Start Frame", "Change Duration", "Change Duration"};

void LoopingPeg(CellsFixture& f, int duration, int frames)
{
    f.peg->SetPegDuration(duration);
    f.peg->SetLoopFlag(true);
    f.peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
    f.peg->SetLoopValue(frames);
    f.Rebuild();
}

void TimedEffect(CellsFixture& f, int duration, int frames, int start = 0)
{
    f.effect->SetStartFrame(start);
    f.effect->SetFunctionDuration(duration);
    f.effect->SetRange(frames);
    f.Rebuild();
}

} // namespace

TEST(TimelineCellEdits, TheBarPromptsOfferTheirRangesAndStoreTheAnswers)
{
    using F = CellsFixture;
    auto nothing = [](F&) {};
    auto peg = [](F& f) -> AS_DopeSheetLevelObj* { return f.peg; };
    auto effect = [](F& f) -> AS_DopeSheetLevelObj* { return f.effect; };
    const BarCase cases[] = {
        // Start frames one-based from 1 to 16000 - length + 1, stored one lower.
        {"peg start", nothing, peg, 0,
         {"Change the Start Frame", "Enter the New Start Frame:", 1, 16000 - 12 + 1, 1}, 5,
         [](F& f) { EXPECT_EQ(f.peg->GetStartFrame(), 4); }},
        {"peg start past the end is kept inside", nothing, peg, 0,
         {"Change the Start Frame", "Enter the New Start Frame:", 1, 15989, 1}, 99999,
         [](F& f) { EXPECT_EQ(f.peg->GetStartFrame(), 15988); }},
        {"effect start", [](F& f) { TimedEffect(f, 4, 12, 3); }, effect, 0,
         {"Change the Start Frame", "Enter the New Start Frame:", 1, 16000 - 12 + 1, 4}, 1,
         [](F& f) { EXPECT_EQ(f.effect->GetStartFrame(), 0); }},
        // Durations from 2 to 16000 - start.
        {"peg duration follows a motion as long as its bar", nothing,
         peg, 1,
         {"Change Duration", "Enter the New Duration:", 2, 16000, 12}, 8,
         [](F& f) {
             EXPECT_EQ(f.peg->PegRange(), 8);
             EXPECT_EQ(f.peg->GetPegDuration(), 8);
         }},
        {"a motion longer than its bar keeps at most the new duration", [](F& f) { LoopingPeg(f, 12, 6); },
         peg, 1,
         {"Change Duration", "Enter the New Duration:", 2, 16000, 6}, 4,
         [](F& f) {
             EXPECT_EQ(f.peg->PegRange(), 4);
             EXPECT_EQ(f.peg->GetPegDuration(), 4);
         }},
        {"a motion shorter than its bar is kept", [](F& f) { LoopingPeg(f, 3, 9); },
         peg, 1,
         {"Change Duration", "Enter the New Duration:", 2, 16000, 9}, 11,
         [](F& f) {
             EXPECT_EQ(f.peg->PegRange(), 11);
             EXPECT_EQ(f.peg->GetPegDuration(), 3);
         }},
        {"a duration below two is two", nothing, peg, 1,
         {"Change Duration", "Enter the New Duration:", 2, 16000, 12}, 1,
         [](F& f) { EXPECT_EQ(f.peg->PegRange(), 2); }},
        {"effect duration from a later start", [](F& f) { TimedEffect(f, 6, 6, 100); }, effect, 1,
         {"Change Duration", "Enter the New Duration:", 2, 15900, 6}, 9,
         [](F& f) {
             EXPECT_EQ(f.effect->Range(), 9);
             EXPECT_EQ(f.effect->GetFunctionDuration(), 9);
         }},
        // Loops: a peg of 5 frames and peg duration 3 shows 2; an effect of 4 over 12 shows 3.
        {"three peg loops give 7 frames", [](F& f) { LoopingPeg(f, 3, 5); },
         peg, 2,
         {"Change Loops", "Enter the Number of Loops:", 0, 8000, 2}, 3,
         [](F& f) { EXPECT_EQ(f.peg->PegRange(), 7); }},
        {"no loops is one loop of 3 frames", [](F& f) { LoopingPeg(f, 3, 5); },
         peg, 2,
         {"Change Loops", "Enter the Number of Loops:", 0, 8000, 2}, 0,
         [](F& f) { EXPECT_EQ(f.peg->PegRange(), 3); }},
        {"five effect loops give 20 frames", [](F& f) { TimedEffect(f, 4, 12); }, effect, 2,
         {"Change Loops", "Enter the Number of Loops:", 0, 4000, 3}, 5,
         [](F& f) { EXPECT_EQ(f.effect->Range(), 20); }},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.what);
        CellsFixture f;
        c.prepare(f);
        AS_DopeSheetLevelObj* level = c.level(f);
        f.Select({f.Index(level)}, 0);
        PromptWindow window;
        window.impl->answer = c.answer;
        f.Step([&] { EXPECT_TRUE(RunPrompt(f, c.operation, window)); }, kLabels[c.operation], f.Counters());
        ASSERT_EQ(window.impl->asked.size(), 1u);
        const Prompt& p = window.impl->asked.front();
        EXPECT_EQ(p.title, c.offered.title);
        EXPECT_EQ(p.label, c.offered.label);
        EXPECT_EQ(p.minimum, c.offered.minimum);
        EXPECT_EQ(p.maximum, c.offered.maximum);
        EXPECT_EQ(p.value, c.offered.value);
        c.check(f);
    }
}

// A loop of no frames, or a bar without room for two frames: the command is off and no prompt opens;
// a cancelled prompt changes nothing. The histories stay as they were.
TEST(TimelineCellEdits, ImpossibleOrCancelledBarPromptsRecordNothing)
{
    using F = CellsFixture;
    struct Case {
        const char* what;
        std::function<void(F&)> prepare;
        bool pegLayer;
        int operation;
        bool possible;
        bool asked;
    };
    const Case cases[] = {
        {"peg duration 1 has no loops", [](F& f) { f.peg->SetPegDuration(1); f.peg->SetLoopFlag(true);
                                                    f.peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
                                                    f.peg->SetLoopValue(6); f.Rebuild(); },
         true, 2, false, false},
        {"effect duration 0 has no loops", [](F& f) { TimedEffect(f, 0, 12); }, false, 2, false, false},
        {"a bar starting at 15999 has no room", [](F& f) { TimedEffect(f, 1, 1, 15999); }, false, 1, false, false},
        {"a bar starting at 15998 takes two frames", [](F& f) { TimedEffect(f, 2, 2, 15998); }, false, 1, true,
         true},
        {"cancelled loops", [](F& f) { LoopingPeg(f, 3, 5); }, true, 2, true, true},
        {"cancelled start", [](F&) {}, true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F f;
        PrepareHistory(f);
        const size_t undo = f.Undo().GetUndoCount();
        c.prepare(f);
        f.Select({c.pegLayer ? f.Index(f.peg) : f.Index(f.effect)}, 0);
        const bool possible = c.operation == 2 ? f.binding.IsChangeNumberOfLoopsPossible()
                              : c.operation == 1 ? f.binding.IsChangeDurationPossible()
                                                 : f.binding.IsChangeBarStartFramePossible();
        EXPECT_EQ(possible, c.possible);
        PromptWindow window; // answers nothing: cancelled
        f.NoStep([&] { EXPECT_FALSE(RunPrompt(f, c.operation, window)); });
        EXPECT_EQ(window.impl->asked.size(), c.asked ? 1u : 0u);
        ExpectHistoryKept(f, undo, 1);
    }
}

// ---- pegs ----

TEST(TimelineCellEdits, ClearPegClearsEverySelectedMotionAsOneStep)
{
    CellsFixture f;
    f.peg->GetPegRotationAngle()->MakeKeyPoint(5, 40.0, false, 0, false);
    auto* motion = dynamic_cast<AS_PegLevelBase*>(f.vector);
    ASSERT_NE(motion, nullptr);
    motion->SetPegDuration(8);
    motion->SetOffsetEW(3.0);
    f.Select({f.Index(f.peg), f.A(), f.Index(f.sound)}, 0);
    f.Step([&] { f.binding.ClearSelectedPegs(); }, "Clear Peg", f.Counters());
    EXPECT_FALSE(f.peg->GetPegRotationAngle()->IsKeyPoint(5));
    EXPECT_EQ(motion->GetOffsetEW(), 0.0);
    // One clear per peg-carrying element; the sound has none.
    auto* step = dynamic_cast<const UT_ComplexCommand*>(f.Undo().GetUndoCommand());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetCount(), 2u);

    // Alone, a clear is a step of its own.
    f.Step([&] { f.binding.ClearPeg(f.peg->GetLevelId(), nullptr); }, "Clear Peg", f.Counters());
}

TEST(TimelineCellEdits, ClearPegWithNothingToClearKeepsTheHistories)
{
    CellsFixture f;
    PrepareHistory(f);
    const size_t undo = f.Undo().GetUndoCount();
    f.Select({f.Index(f.sound), f.Index(f.camera)}, 0);
    f.NoStep([&] { f.binding.ClearSelectedPegs(); });
    ExpectHistoryKept(f, undo, 1);
    // A level that is no peg, or none at all, adds nothing to a complex command.
    UT_ComplexCommand complex;
    f.binding.ClearPeg(f.sound->GetLevelId(), &complex);
    f.binding.ClearPeg(DopeSheetLevelId(), &complex);
    EXPECT_TRUE(complex.IsEmpty());
}

// ---- drawings ----

// Frame 3 (one-based) of a drawing exposed on frames 1 to 6: frames 3 to 6 hold a new drawing with the same
// record but for its id and name, frames 1 and 2 keep the old one.
TEST(TimelineCellEdits, DuplicateDrawingGivesTheRestOfTheExposureACopy)
{
    CellsFixture f;
    const DopeSheetDrawingId old = f.drawings[0];
    f.vector->SetCellDrawingId(old, 0, 6);
    GiveArt(f.vector, old, 3, 12.0);
    const QByteArray art = ArtBytes(f.vector, old);
    ASSERT_FALSE(art.isEmpty());
    f.SelectCell(2);
    ASSERT_EQ(f.Cells(8), "000000-3");
    const size_t count = f.vector->GetCommon()->GetDrawingCount();
    const UndoRoundTrip::Result r =
        f.Step([&] { f.binding.DuplicateDrawing(); }, "Duplicate Drawing Exposure", f.Counters());
    EXPECT_TRUE(r.recorded);
    EXPECT_EQ(f.Cells(8), "00nnnn-3");
    ASSERT_EQ(f.vector->GetCommon()->GetDrawingCount(), count + 1);
    AS_DopeSheetDrawingObj* fresh = f.vector->GetDrawing(2u);
    ASSERT_NE(fresh, nullptr);
    const DopeSheetDrawingId freshId = fresh->GetDrawingId();
    EXPECT_NE(freshId, old);
    for (unsigned frame = 3; frame < 6; ++frame)
        EXPECT_EQ(f.vector->GetCellDrawingId(frame), freshId) << frame;
    EXPECT_EQ(ArtBytes(f.vector, freshId), art);
    // The record, with the new drawing's id and name given back the old ones, is the old record.
    AS_DopeSheetDrawingObj* original = f.vector->GetDrawing(old);
    const UT_String freshName = fresh->GetNameSuffix();
    fresh->SetDrawingId(old);
    fresh->SetNameSuffix(original->GetNameSuffix());
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        fresh->Store(store);
    }
    const QByteArray freshRecord(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
    fresh->SetDrawingId(freshId);
    fresh->SetNameSuffix(freshName);
    EXPECT_EQ(freshRecord, RecordBytes(f.vector, old));
}

// The current frame shows no drawing in any selected element: nothing, histories kept.
TEST(TimelineCellEdits, DuplicateDrawingOnAnEmptyCellRecordsNothing)
{
    CellsFixture f;
    PrepareHistory(f);
    const size_t undo = f.Undo().GetUndoCount();
    f.SelectCell(6);
    f.NoStep([&] { f.binding.DuplicateDrawing(); });
    f.Select({f.Index(f.sound)}, 2);
    f.NoStep([&] { f.binding.DuplicateDrawing(); });
    ExpectHistoryKept(f, undo, 1);
}

// ---- sound ----

// Without the media subsystem's editor, editing a sound element does nothing.
TEST(TimelineCellEdits, EditSoundElementWithoutAnEditorDoesNothing)
{
    CellsFixture f;
    ASSERT_EQ(SE_SoundLevelEditing::GetInstance(), nullptr);
    PrepareHistory(f);
    const size_t undo = f.Undo().GetUndoCount();
    f.Select({f.Index(f.sound)}, 0);
    f.NoStep([&] { f.binding.EditSelection(); });
    ExpectHistoryKept(f, undo, 1);
    // An editor goes away with its object.
    {
        SoundEditorDouble editor;
        EXPECT_EQ(SE_SoundLevelEditing::GetInstance(), &editor);
    }
    EXPECT_EQ(SE_SoundLevelEditing::GetInstance(), nullptr);
}
