// Element edits through the binding: adds up to the level limit, deletes
// with children, detach, note elements, clone and duplicate, cell deletion;
// each one undo step by the stored bytes.

#include "timeline/edits/EditFixture.h"

#include "document/drawings/AS_DrawingLevelKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Levels(EditFixture& f) { return f.Order()->GetSize(); }

int FindByName(EditFixture& f, const std::string& name)
{
    for (int i = 0; i < f.Order()->GetSize(); ++i) {
        if (f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == name)
            return i;
    }
    return -1;
}

// Each quick add makes one element of its kind with its default name.
TEST(TimelineElementEdits, QuickAddsMakeOneElementOfTheirKind)
{
    struct Case {
        const char* what;
        void (TL_WebVorlLayerList::*add)();
        const char* name;
        int kind;
        const char* label; // the general importer's: elements, or one effect element
    };
    const Case cases[] = {
        {"image", &TL_WebVorlLayerList::AddImageElement, "Image", AS_DopeSheetLevelType::kBitmap, "Add new Elements"},
        {"sound", &TL_WebVorlLayerList::AddSoundElement, "Sound", AS_DopeSheetLevelType::kSound, "Add new Elements"},
        {"peg", &TL_WebVorlLayerList::AddPegElement, "Peg", AS_DopeSheetLevelType::kPeg, "Add new Elements"},
        {"camera", &TL_WebVorlLayerList::AddCameraElement, "Camera", AS_DopeSheetLevelType::kCamera,
         "Add new Elements"},
        {"media", &TL_WebVorlLayerList::AddMediaElement, "Media", AS_DopeSheetLevelType::kMediaLink,
         "Add new Elements"},
        {"colour effect", &TL_WebVorlLayerList::AddColorFxElement, "Effect", AS_DopeSheetLevelType::kEffect,
         "Add an Element"},
        {"clip effect", &TL_WebVorlLayerList::AddClipFxElement, "Effect", AS_DopeSheetLevelType::kEffect,
         "Add an Element"},
        {"drop shadow", &TL_WebVorlLayerList::AddDropShadowFxElement, "Effect", AS_DopeSheetLevelType::kEffect,
         "Add an Element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        f.Select({f.Index(f.sound)}, 0);
        const int before = Levels(f);
        f.Step([&] { (f.binding.*c.add)(); }, c.label, f.LevelIdCounter());
        // The clip effect brings its parameter group.
        ASSERT_EQ(Levels(f), before + (c.add == &TL_WebVorlLayerList::AddClipFxElement ? 2 : 1));
        const int made = FindByName(f, c.name);
        ASSERT_NE(made, -1);
        EXPECT_EQ(static_cast<int>(f.Order()->GetLevelPtr(static_cast<unsigned>(made))->GetLevelType()), c.kind);
        EXPECT_EQ(f.binding.GetNumberOfInternalLayers(), Levels(f));
    }
}

// A note element is numbered: "1", then made unique in the scene.
TEST(TimelineElementEdits, ANoteElementIsNamedOne)
{
    EditFixture f;
    f.Select({0}, 0);
    f.Step([&] { f.binding.AddVectorElement(true); }, "Add new Elements", f.LevelIdCounter());
    const int first = FindByName(f, "1");
    ASSERT_NE(first, -1);
    EXPECT_TRUE(f.Order()->IsNoteLevel(first));
    f.Step([&] { f.binding.AddVectorElement(true); }, "Add new Elements", f.LevelIdCounter());
    EXPECT_EQ(Levels(f), 11);
    // The second one cannot be "1" again.
    int ones = 0;
    for (int i = 0; i < Levels(f); ++i)
        ones += f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == "1";
    EXPECT_EQ(ones, 1);

    // A plain vector element is a translated "Drawing", not a note.
    f.Step([&] { f.binding.AddVectorElement(false); }, "Add new Elements", f.LevelIdCounter());
    const int drawing = FindByName(f, "Drawing");
    ASSERT_NE(drawing, -1);
    EXPECT_FALSE(f.Order()->IsNoteLevel(drawing));
}

// The scene holds at most 10000 levels: with 9999, adding 5 adds 1; at
// 10000 nothing is added and nothing recorded.
TEST(TimelineElementEdits, AddingStopsAtTheLevelLimit)
{
    EditFixture f;
    while (Levels(f) < 9999) {
        f.scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("F") + UT_String(std::to_string(Levels(f))),
                                                               f.scene->GetNextLevelId()),
                          false);
    }
    f.Select({0}, 0);
    const size_t steps = f.Undo().GetUndoCount();
    EXPECT_TRUE(f.binding.AddElement(5, UT_String("More"), 0, false, 10));
    EXPECT_EQ(Levels(f), 10000);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(f.UndoLabel(), "Add new Elements");
    EXPECT_FALSE(f.binding.AddElement(5, UT_String("More"), 0, false, 10));
    EXPECT_EQ(Levels(f), 10000);
    EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Levels(f), 9999);
}

// Several elements at once are one step labelled for many.
TEST(TimelineElementEdits, SeveralElementsAreOneStep)
{
    EditFixture f;
    f.Select({f.Index(f.camera)}, 0);
    f.Step([&] { EXPECT_TRUE(f.binding.AddElement(3, UT_String("Walk"), 0, false, 10)); }, "Add new Elements",
           f.LevelIdCounter());
    EXPECT_EQ(Levels(f), 12);
}

// Deleting a peg deletes the elements under it, as one step.
TEST(TimelineElementEdits, DeletingAPegDeletesItsChildren)
{
    EditFixture f;
    f.Select({f.Index(f.peg)}, 0);
    f.Step([&] { f.binding.DeleteSelection(); }, "Delete Element");
    EXPECT_EQ(Levels(f), 6);
    EXPECT_EQ(FindByName(f, "P"), -1);
    EXPECT_EQ(FindByName(f, "A"), -1);
    EXPECT_EQ(FindByName(f, "B"), -1);
    EXPECT_NE(FindByName(f, "S"), -1);
}

// Detaching an element and its own child detaches the parent only: the
// child stays under it.
TEST(TimelineElementEdits, DetachSkipsSelectedDescendants)
{
    EditFixture f;
    f.Parent(f.bitmap, f.vector); // P > A > B
    f.Select({f.Index(f.vector), f.Index(f.bitmap)}, 0);
    ASSERT_EQ(f.Order()->GetLevelDepth(f.Index(f.bitmap)), 3);
    f.Step([&] { f.binding.DetachSelection(); }, "Detach");
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.vector)), -1);
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.bitmap)), f.Index(f.vector));
    EXPECT_EQ(f.binding.GetInternalLayer(f.Index(f.vector))->GetDepth(), 1);
    EXPECT_EQ(f.binding.GetInternalLayer(f.Index(f.bitmap))->GetDepth(), 2);
}

// A new peg over each top-most selected level, named after it.
TEST(TimelineElementEdits, APegIsAddedAboveEachTopMostSelectedLevel)
{
    EditFixture f;
    f.Select({f.Index(f.peg), f.Index(f.vector), f.Index(f.media)}, 0);
    f.Step([&] { f.binding.AddPegReparent(); }, "Add new Elements", f.LevelIdCounter());
    EXPECT_EQ(Levels(f), 11);
    const int overPeg = FindByName(f, "P-P");
    const int overMedia = FindByName(f, "M-P");
    ASSERT_NE(overPeg, -1);
    ASSERT_NE(overMedia, -1);
    EXPECT_EQ(FindByName(f, "A-P"), -1);
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.peg)), overPeg);
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.media)), overMedia);
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.vector)), f.Index(f.peg));
}

// Clone and duplicate add one element beside the current one, one step
// each, taken away by undo and made again by redo. (The source's common part
// keeps a mark of having had a clone after the undo, so the stored bytes are
// not compared here.)
TEST(TimelineElementEdits, CloneAndDuplicateTheCurrentElement)
{
    struct Case {
        void (TL_WebVorlLayerList::*edit)();
        const char* label;
    };
    for (const Case& c : {Case{&TL_WebVorlLayerList::CloneSelection, "Clone Element"},
                          Case{&TL_WebVorlLayerList::DuplicateSelection, "Duplicate Element"}}) {
        SCOPED_TRACE(c.label);
        EditFixture f;
        f.Select({f.Index(f.vector)}, 0);
        const size_t steps = f.Undo().GetUndoCount();
        (f.binding.*c.edit)();
        EXPECT_EQ(f.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(f.UndoLabel(), c.label);
        ASSERT_EQ(Levels(f), 10);
        int copies = 0;
        for (int i = 0; i < Levels(f); ++i) {
            auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(f.Order()->GetLevelPtr(static_cast<unsigned>(i)));
            if (level && level != f.vector && level->Range() == f.vector->Range()) {
                ++copies;
                for (unsigned frame = 0; frame < 8; ++frame)
                    EXPECT_EQ(level->GetCellDrawingId(frame).GetId() == -1,
                              f.vector->GetCellDrawingId(frame).GetId() == -1);
            }
        }
        EXPECT_EQ(copies, 1);
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(Levels(f), 9);
        ASSERT_TRUE(f.Undo().Redo());
        EXPECT_EQ(Levels(f), 10);
    }
}

// The selected cells go, closing the gap (read mode 0) or left empty
// (read mode 1, after a drag moved them away).
TEST(TimelineElementEdits, DeletingCellsClosesOrEmptiesTheRange)
{
    for (bool special : {true, false}) {
        SCOPED_TRACE(special);
        EditFixture f;
        f.Select({f.Index(f.vector)}, 2, TL_CellsSelection(2, 3));
        f.Step([&] { f.binding.DeleteSelectionContent(special); }, "Delete Cells");
        if (special) {
            EXPECT_EQ(f.vector->Range(), 5);
            EXPECT_EQ(f.vector->GetCellDrawingId(2u), f.drawings[2]);
        } else {
            // The gap stays: the cells were emptied, not removed.
            EXPECT_EQ(f.vector->Range(), 8);
            EXPECT_NE(f.vector->GetCellDrawingId(2u), f.drawings[1]);
            EXPECT_EQ(f.vector->GetCellDrawingId(7u), f.drawings[3]);
        }
    }
}

TEST(TimelineElementEdits, RenameTitlesFollowTheKind)
{
    using T = AS_DopeSheetLevelType;
    const std::pair<int, const char*> titles[] = {
        {T::kVectorDrawing, "Rename Drawing Element"}, {T::kBitmap, "Rename Image Element"},
        {T::kSound, "Rename Sound Element"},           {T::kPeg, "Rename Peg Element"},
        {T::kCamera, "Rename Camera Element"},         {T::kMediaLink, "Rename Media Element"},
        {T::kEffect, "Rename Effect Element"},         {T::kPage, ""},
        {T::kParamGroup, ""}};
    for (const auto& [kind, title] : titles)
        EXPECT_EQ(TL_WebVorlLayerList::RenameTitleForKind(kind).utf8(), title) << kind;
}

} // namespace

namespace {

// A binding without a project takes every edit and does nothing.
TEST(TimelineElementEdits, EditsWithoutAProjectDoNothing)
{
    EditBinding binding;
    const PL_Keyboard::Flags none(0);
    binding.AddKeyframe();
    binding.RemoveKeyframe();
    binding.UniformKeyframe(true, false);
    binding.OnSetConstantKeyframe(true);
    binding.OnSetConstantZ(true);
    binding.AddDefaultKeyframe();
    binding.AddExposure();
    binding.RemoveExposure();
    binding.RemoveBlankFrame();
    binding.CreateAdvancedCycle();
    binding.DragSelectionBars(0, 5, none);
    binding.DropSelectionBars(0, 5, none);
    binding.DragHandle(5, none);
    binding.DropHandle(5, none);
    binding.DropStretchSelectionFromStart(2, none, false);
    binding.DropStretchSelectionFromEnd(9, none, true);
    binding.UpdateInternalBarFirstFrame(0, nullptr);
    binding.UpdateInternalBarDuration(0, false, false, false);
    binding.MoveSelectionOnLayer(0, false, false);
    EXPECT_TRUE(binding.TestMoveSelectionOnLayer(0, false, false));
    EXPECT_EQ(binding.CreateSelectionDragObject(true, false), nullptr);
    binding.DropExtFile();
    EXPECT_FALSE(binding.AddElement(3, UT_String("X"), 0, false, 10));
    binding.AddVectorElement(true);
    binding.AddPegReparent();
    binding.DeleteSelection();
    binding.RenameSelection();
    binding.CloneSelection();
    binding.DuplicateSelection();
    binding.DetachSelection();
    binding.InsertSelectionAnnotation();
    binding.DeleteSelectionContent(true);
    EXPECT_EQ(binding.GetNumberOfInternalLayers(), 0);
}

} // namespace
