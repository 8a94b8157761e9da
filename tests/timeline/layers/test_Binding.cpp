// The document binding over fixture scenes: the rebuild, the visible list,
// symbols and boxes, notifications, the selection in both directions and the
// frame extents.

#include "timeline/layers/BindingFixture.h"

#include "timeline/toolkit/TL_BitmapQT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The fixture is declared before the binding, so the scene is complete when SetUp connects and the
// binding is destroyed first.
class Binding : public ::testing::Test {
protected:
    void SetUp() override { binding.ConnectToDataSet(fixture.project.get(), &AS_GlobalCellIteratorObservable, nullptr); }
    // Disconnects while project and cursor still exist; the cursor is global and would otherwise
    // outlive a binding that observes it.
    void TearDown() override { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }

    SceneFixture fixture;
    ExposeBinding binding;
};

// Nothing is marked or updated before the checks, so connecting alone has to build the layers.
TEST_F(Binding, OneLayerPerLevelOfEveryKind)
{
    // Raw level type values in table order, from 3 for the peg to 9 for the page. Renumbering the
    // types breaks this line even if the layers stay right.
    EXPECT_EQ(fixture.Kinds(), std::vector<int>({3, 0, 1, 2, 4, 5, 7, 8, 9}));
    ASSERT_EQ(binding.GetNumberOfInternalLayers(), 9);
    std::vector<std::string> kinds;
    for (int i = 0; i < binding.GetNumberOfInternalLayers(); ++i)
        kinds.push_back(KindOf(binding.GetInternalLayer(i)));
    EXPECT_EQ(kinds, std::vector<std::string>({"peg", "element", "bitmap", "sound", "camera", "media", "effect",
                                               "parameter", "element"}));
}

// Compares each layer with the level at the same index, then checks lookups by id, child state,
// neighbours, track and limits on the freshly connected binding.
TEST_F(Binding, LayersCarryTheLevelsNamesDepthsFlagsAndBars)
{
    const std::vector<std::string> names = {"P", "A", "B", "S", "C", "M", "E", "G", "Pg"};
    // One depth per index of the fixture table: A, B and G sit at 2 under their parents.
    const std::vector<int> depths = {1, 2, 2, 1, 1, 1, 1, 2, 1};
    std::set<int> ids;
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        TL_Layer* layer = binding.GetInternalLayer(i);
        AS_DopeSheetLevelObj* level = fixture.Order()->GetLevelPtr(static_cast<unsigned>(i));
        EXPECT_EQ(layer->GetName(), level->GetDecoratedLevelName());
        EXPECT_EQ(layer->GetDepth(), depths[static_cast<size_t>(i)]);
        EXPECT_EQ(binding.GetLevelIds()[static_cast<size_t>(i)], level->GetLevelId());
        EXPECT_EQ(binding.FindInternalLayerIndexFromLevelId(level->GetLevelId()), i);
        ids.insert(level->GetLevelId().GetId());
    }
    EXPECT_EQ(binding.GetInternalLayer(0)->GetName(), UT_String("P"));
    // The set drops duplicates, so nine entries mean nine distinct level ids.
    EXPECT_EQ(ids.size(), 9u);
    // Nine layers occupy 0..8. An index on either side gives null, and an unknown level id gives
    // -1.
    EXPECT_EQ(binding.GetInternalLayer(9), nullptr);
    EXPECT_EQ(binding.GetInternalLayer(-1), nullptr);
    EXPECT_EQ(binding.FindInternalLayerIndexFromLevelId(DopeSheetLevelId(999)), -1);
    // The peg has children, elements among them; the effect has a child that is no element.
    EXPECT_TRUE(binding.GetInternalLayer(0)->HasChild());
    EXPECT_EQ(binding.GetInternalLayer(0)->GetCollapseControl().GetShowChildState(),
              TL_CollapseExpandControl::kChildElementsShown);
    EXPECT_TRUE(binding.GetInternalLayer(6)->HasChild());
    EXPECT_EQ(binding.GetInternalLayer(6)->GetCollapseControl().GetShowChildState(),
              TL_CollapseExpandControl::kNoChildElements);
    EXPECT_FALSE(binding.GetInternalLayer(8)->HasChild());
    // Same-depth neighbours stop at a shallower layer.
    EXPECT_EQ(binding.FindInternalSameLevelNextLayerIndex(1), 2);
    EXPECT_EQ(binding.FindInternalSameLevelNextLayerIndex(2), -1);
    // B steps back to A because both are at depth 2. From A the next entry back is P at depth 1,
    // which ends the search with -1.
    EXPECT_EQ(binding.FindInternalSameLevelPreviousLayerIndex(2), 1);
    EXPECT_EQ(binding.FindInternalSameLevelPreviousLayerIndex(1), -1);
    // Deeper entries are skipped: from P at 0 the search passes A and B and stops at S, index 3,
    // and the way back from S ends at P.
    EXPECT_EQ(binding.FindInternalSameLevelNextLayerIndex(0), 3);
    EXPECT_EQ(binding.FindInternalSameLevelPreviousLayerIndex(3), 0);
    // The element's bar is its exposure; its cells name the tool tip.
    const TL_Track* track = binding.GetInternalLayer(1)->GetTrack();
    EXPECT_EQ(track->GetStartFrame(), 0);
    EXPECT_EQ(track->GetNumberOfFrames(), 8);
    UT_String tip;
    EXPECT_TRUE(binding.GetInternalLayer(1)->GetToolTip(3, tip));
    EXPECT_EQ(tip, fixture.vector->GetCellName(3));
    EXPECT_FALSE(binding.GetInternalLayer(1)->GetToolTip(6, tip)); // the empty cell
    EXPECT_EQ(binding.GetMaxNumberOfFrames(), 16000);
    EXPECT_EQ(binding.GetMaxNumberOfLayers(), 10000);
    EXPECT_TRUE(binding.MustDrawSoundWaveforms());
    EXPECT_FALSE(binding.IsInSoloMode());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(binding.GetRememberedDropMode(i), DD_DropMode::GetSPDefault());
}

// Hides layers in two ways, by collapsing a parent and by switching off an effect's child groups,
// and checks the mapping between internal indices and visible rows in both directions.
TEST_F(Binding, VisibleListHidesChildrenOfCollapsedLayersAndParameterGroupsWithTheirEffect)
{
    EXPECT_EQ(binding.GetVisibleLayerList(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    TL_Layer* a = binding.GetInternalLayer(1);
    TL_Layer* b = binding.GetInternalLayer(2);

    // Collapsing P takes out 1 and 2, and the switch on E takes out 7, which leaves 0, 3, 4, 5, 6
    // and 8 as rows 0..5.
    fixture.Order()->SetCollapsed(0, true);
    fixture.Order()->SetIncludeChildGroups(6, false);
    // Marking only records that a rebuild is due; Update carries it out. The visible list is read
    // after both.
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_EQ(binding.GetVisibleLayerList(), std::vector<int>({0, 3, 4, 5, 6, 8}));
    EXPECT_EQ(binding.GetNumberOfLayers(), 6);
    // Row 1 is now internal layer 3. Row 6 is one past the end and gives null.
    EXPECT_EQ(binding.GetLayer(1), binding.GetInternalLayer(3));
    EXPECT_EQ(binding.GetLayer(6), nullptr);
    EXPECT_TRUE(binding.GetInternalLayer(0)->IsCollapsed());
    EXPECT_FALSE(fixture.Order()->IsTimelineVisible(1));
    EXPECT_FALSE(fixture.Order()->IsTimelineVisible(7));
    EXPECT_TRUE(fixture.Order()->IsTimelineVisible(8));
    EXPECT_FALSE(static_cast<TL_EffectLayer*>(binding.GetInternalLayer(6))->IncludeChildGroups());
    // The reverse lookup: a hidden layer has no row and gives -1, while internal 8 is the sixth
    // row, 5.
    EXPECT_EQ(binding.GetVisibleIndex(1), -1);
    EXPECT_EQ(binding.GetVisibleIndex(8), 5);

    // Expanded again: the same layer objects come back.
    fixture.Order()->SetCollapsed(0, false);
    fixture.Order()->SetIncludeChildGroups(6, true);
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_EQ(binding.GetVisibleLayerList(), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Compared by pointer: a hidden level keeps its layer object, so expanding does not replace
    // it.
    EXPECT_EQ(binding.GetInternalLayer(1), a);
    EXPECT_EQ(binding.GetInternalLayer(2), b);
}

// A symbol depends on whether the neighbouring frames hold the same drawing. Frame 0 matches only
// the next one and is first, frame 1 matches only the previous one and is last, frame 2 matches
// neither and is single, and frame 4 matches both and is inside.
TEST_F(Binding, ExposureSymbolsAndBackgroundBoxes)
{
    using E = TL_ExposureSymbol;
    const TL_Track* track = binding.GetInternalLayer(1)->GetTrack();
    // Drawings 0 0 1 2 2 2 - 3: a held drawing 2 then 3; single frames 4; the empty cell 0.
    const std::vector<int> expected = {E::kFirst, E::kLast, E::kSingle, E::kFirst, E::kInside, E::kLast, E::kNone,
                                       E::kSingle};
    std::vector<int> types;
    // A null symbol is recorded as -1 instead of being dereferenced. The empty cell at frame 6
    // does have a symbol object, of type kNone.
    for (int i = 0; i < track->GetNumberOfFrames(); ++i)
        types.push_back(track->GetExposureSymbol(i) ? track->GetExposureSymbol(i)->GetType() : -1);
    EXPECT_EQ(types, expected);
    // Each pair is a start frame and a length, one per run of the same drawing. Frame 6 has no
    // drawing and gets no box.
    EXPECT_EQ(track->GetBackgroundBoxes(),
              (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}, {3, 3}, {7, 1}}));
    // Compared by address: tracks hand out the shared symbol of a type, not a copy.
    EXPECT_EQ(track->GetExposureSymbol(0), TL_ElementLayer::GetExposureSymbol(E::kFirst));
}

// With a peg part the bar and the exposure differ: the bar runs over 1..12 and the exposure over
// 3..7. Symbols are asked for by slot from the bar start, so frame f is slot f - 1.
TEST_F(Binding, AnElementWithAPegPartGetsABarFromThePegStart)
{
    // Exposure from 3 (cells 0..2 emptied), the element's own peg from 1 for 12 frames.
    fixture.vector->SetCellDrawingId(DopeSheetDrawingId(-1), 0, 3);
    fixture.vector->SetPegDuration(12);
    fixture.vector->SetStartFrame(1);
    // The numbers below hold only if the exposure still begins at 3 after the peg part has been
    // set, so the test stops here otherwise.
    ASSERT_EQ(fixture.vector->FirstFrame(), 3);
    binding.MarkForUpdate(true);
    binding.Update(true);
    const TL_Track* track = binding.GetInternalLayer(1)->GetTrack();
    EXPECT_EQ(track->GetStartFrame(), 1);
    EXPECT_EQ(track->GetNumberOfFrames(), 12); // 1 .. 12 covers the exposure 3 .. 7
    EXPECT_EQ(track->GetExposureStartFrame(), 3);
    EXPECT_EQ(track->GetExposureNumberOfFrames(), 5);
    // Exposure symbols sit at their frames relative to the bar start (frame 3 is slot 2).
    using E = TL_ExposureSymbol;
    // Slot 0 is frame 1, before the exposure, and has no symbol at all. Slot 5 is frame 6, an
    // empty cell inside the exposure, and has one of type kNone.
    EXPECT_EQ(track->GetExposureSymbol(0), nullptr);
    EXPECT_EQ(track->GetExposureSymbol(2)->GetType(), E::kFirst);
    EXPECT_EQ(track->GetExposureSymbol(4)->GetType(), E::kLast);
    EXPECT_EQ(track->GetExposureSymbol(5)->GetType(), E::kNone);
    EXPECT_EQ(track->GetExposureSymbol(6)->GetType(), E::kSingle);
    // Boxes are in scene frames, not slots: the run of drawing 2 is at 3, although its first
    // symbol is in slot 2.
    EXPECT_EQ(track->GetBackgroundBoxes(), (std::vector<std::pair<int, int>>{{3, 3}, {7, 1}}));
    // Peg key symbols fill the bar from the peg start.
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(track->GetFrameSymbol(i), nullptr) << i;
}

// Empties every channel of the peg, adds keys to skew and vertical scale only, and compares each
// frame of the bar with the symbol for that combination.
TEST_F(Binding, PegKeySymbolsCombineTheChannelsAndTheChildPegs)
{
    using F = TL_PegSymbol::FrameType;
    AS_PegLevelObj* peg = fixture.peg;
    for (C3DFunctionPoint* p : peg->GetPegMotionPath()->GetPointList())
        delete p;
    // The list holds raw pointers and clearing it frees nothing, which is why the loop deletes the
    // points first.
    peg->GetPegMotionPath()->GetPointList().clear();
    for (CFunctionBase* f : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                             peg->GetPegScaleNS()})
        f->clearAllPoints();
    // Appends a point at the end of the channel's list without sorting, so the calls below give
    // the frames of each channel in ascending order.
    auto key = [](CFunctionBase* f, double frame, bool constant) {
        CFunctionPoint* p = f->MakeNewPointObject();
        p->SetFrame(frame);
        p->SetConstantKeyFrame(constant);
        f->GetPointList().push_back(p);
    };
    key(peg->GetPegSkewingAngle(), 2, false);   // the rotation channel takes the larger of rotation and skew
    key(peg->GetPegSkewingAngle(), 5, false);
    key(peg->GetPegScaleNS(), 4, true);         // constant: nothing after it
    key(peg->GetPegScaleNS(), 8, false);
    binding.MarkForUpdate(true);
    binding.Update(true);
    const TL_Track* track = binding.GetInternalLayer(0)->GetTrack();
    ASSERT_EQ(track->GetNumberOfFrames(), 12);
    const F n = F::kNothing, b = F::kInBetween, k = F::kKeyFrame;
    // Skew keys at 2 and 5 make 3 and 4 in-betweens. Nothing is shown before the first key or
    // after the last.
    const F rotation[12] = {n, n, k, b, b, k, n, n, n, n, n, n};
    // The key at 4 is constant, so 5..7 stay empty up to the next key at 8.
    const F scale[12] = {n, n, n, n, k, n, n, n, k, n, n, n};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(track->GetFrameSymbol(i), TL_PegLayer::GetKeyFrameSymbol(n, rotation[i], scale[i], n)) << i;
    // The cast relies on index 0 being the peg in the fixture order.
    EXPECT_EQ(static_cast<TL_PegLayer*>(binding.GetInternalLayer(0))->GetPegDuration(), 12);
}

// The note flag is set in the order by index and the level is not renamed here, so the
// "Annotation-" prefix and the note icon both have to come from the rebuild.
TEST_F(Binding, NoteLevelsAreNamedAsAnnotations)
{
    fixture.Order()->SetNoteLevel(1, true);
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_EQ(binding.GetInternalLayer(1)->GetName(), UT_String("Annotation-A"));
    EXPECT_TRUE(binding.GetInternalLayer(1)->IsNoteLevel());
    EXPECT_STREQ(TL_BitmapQT::GetResourceName(binding.GetInternalLayer(1)->GetLayerImageId()),
                 "icons/element/vector_note_element.png");
}

TEST_F(Binding, AnEmptySceneHasNoLayersAndNoFrames)
{
    // Handed to the project through AddDopeSheet, as in the fixture, and not deleted here.
    CDopeSheetObj* empty = new CDopeSheetObj();
    empty->Initialize(fixture.project->GetNextDopeSheetId(), UT_String("Empty"),
                      fixture.project->GetMainPaletteList());
    fixture.project->AddDopeSheet(empty, -1);
    fixture.project->GetMainPaletteList()->AddNewScene(empty->GetDopeSheetId());
    // Only the cursor is moved to the empty scene; the project's current scene is not set here.
    AS_GlobalCellIteratorObservable.Initialize(empty, empty->GetSPCompositionOrder());
    binding.ClearInternalLayers();
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_EQ(binding.GetNumberOfLayers(), 0);
    EXPECT_EQ(binding.GetNumberOfInternalLayers(), 0);
    EXPECT_EQ(binding.GetNumberOfFrames(false), 0);
    EXPECT_EQ(binding.GetNumberOfFrames(true), 0);
    // With no layers each range reads as start 0 and length 0, not as a negative marker.
    EXPECT_EQ(binding.GetEffectiveStartFrame(), 0);
    EXPECT_EQ(binding.GetEffectiveNumberOfFrames(false), 0);
    EXPECT_EQ(binding.GetEffectiveExposureStartFrame(), 0);
    EXPECT_EQ(binding.GetEffectiveExposureNumberOfFrames(false), 0);
    EXPECT_EQ(binding.GetSelectionNumberOfFrames(), 0);
    EXPECT_FALSE(binding.TestHidedLayer());
}

// Two measures are compared: the total over all layers, hidden ones included, and the effective
// range, which leaves some layers out. Ghosts from a drag count in either only on request.
TEST_F(Binding, FrameExtents)
{
    // The colour effect runs 0..19, the element 0..7, the peg 0..11; the rest has no frames.
    for (int i = 0; i < fixture.Order()->GetSize(); ++i)
        fixture.Order()->SetSceneVisible(i, true);
    binding.MarkForUpdate(true);
    binding.Update(true);
    // The effect ends last, at frame 19, which gives 20 frames.
    EXPECT_EQ(binding.GetNumberOfFrames(false), 20);
    EXPECT_EQ(binding.GetEffectiveStartFrame(), 0);
    EXPECT_EQ(binding.GetEffectiveNumberOfFrames(false), 20);
    EXPECT_FALSE(binding.TestHidedLayer());
    // Hidden layers do not count toward the effective range; pegs, cameras and sounds never do.
    fixture.Order()->SetSceneVisible(6, false);
    // Emptying frames 0 and 1 moves the start of the element to 2.
    fixture.vector->SetCellDrawingId(DopeSheetDrawingId(-1), 0, 2);
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_TRUE(binding.TestHidedLayer());
    // The hidden effect still counts toward the total, so this stays 20.
    EXPECT_EQ(binding.GetNumberOfFrames(false), 20);
    // Only the element is left to count: 2..7, six frames. The peg is visible and starts at 0 but
    // does not pull the start back.
    EXPECT_EQ(binding.GetEffectiveStartFrame(), 2);
    EXPECT_EQ(binding.GetEffectiveNumberOfFrames(false), 6);
    EXPECT_EQ(binding.GetEffectiveExposureStartFrame(), 2);
    EXPECT_EQ(binding.GetEffectiveExposureNumberOfFrames(false), 6);
    // A ghost past the end counts only when asked for.
    binding.GetInternalLayer(1)->DragOverwrite(5, 20);
    // The ghost covers 5..24. From the effective start at 2 that makes 23 frames, and the total,
    // counted from 0, becomes 25.
    EXPECT_EQ(binding.GetEffectiveNumberOfFrames(true), 23);
    EXPECT_EQ(binding.GetEffectiveNumberOfFrames(false), 6);
    EXPECT_EQ(binding.GetNumberOfFrames(true), 25);
    // A hidden peg is not a hidden layer.
    fixture.Order()->SetSceneVisible(6, true);
    fixture.Order()->SetSceneVisible(0, false);
    binding.MarkForUpdate(true);
    binding.Update(true);
    EXPECT_FALSE(binding.TestHidedLayer());
}

} // namespace
