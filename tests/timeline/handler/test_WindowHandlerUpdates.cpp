// Every update slot of the timeline's command handler, as the command router
// asks it, over selections of the scene of every element kind: one table of
// (state, command, what the update gives). The states follow one another in
// the table's order; those that change the scene come last.

#include "timeline/drops/DropTestSupport.h"
#include "timeline/handler/HandlerFixture.h"

#include "timeline/layers/TL_LayerKinds.h"

namespace {

class WindowHandlerUpdates : public HandlerTest {
protected:
    // The timeline's sound switches, each toggled only when it is not as wanted.
    void SetSound(bool playback, bool scrubbing)
    {
        if (timeline->GetSoundPlayback() != playback)
            timeline->OnSoundPlayback();
        if (timeline->GetSoundScrubbing() != scrubbing)
            timeline->OnSoundScrubbing();
    }
    // A clip effect at the front of the order, selected.
    void AddClipEffect()
    {
        clip = AS_EffectLevel::BuildLevel(UT_String("X"), scene->scene->GetNextLevelId(), new FX_ClipEffect());
        scene->scene->AddLevel(clip, false);
        Select({clip});
    }
    AS_EffectLevel* clip = nullptr;
    void SetWaveforms(bool shown)
    {
        if (list().MustDrawSoundWaveforms() != shown)
            list().ShowSoundWaveform();
    }
};

} // namespace

TEST_F(WindowHandlerUpdates, EveryUpdateSlotOverTheFixtureSelections)
{
    SceneFixture& f = *scene;
    // Scene order: P[A B] S C M E[G] Pg.
    ASSERT_EQ(Tree(), "P[A B] S C M E[G] Pg");
    struct Row {
        const char* state;
        const char* slot;
        const char* expected;
    };
    const std::map<std::string, std::function<void()>> states = {
        {"nothing", [&] { Select(std::vector<int>{}, 0); }},
        {"P", [&] { Select({f.peg}); }},
        {"A", [&] { Select({f.vector}); }},
        {"B", [&] { Select({f.bitmap}); }},
        {"A B", [&] { Select({f.vector, f.bitmap}); }},
        {"S", [&] { Select({f.sound}); }},
        {"C", [&] { Select({f.camera}); }},
        {"E", [&] { Select({f.effect}); }},
        // A clip effect has a mask parameter.
        {"X", [&] { AddClipEffect(); }},
        {"X, parameters hidden", [&] { f.Order()->SetIncludeChildGroups(Index(clip), false); Select({clip}); }},
        {"G", [&] { Select({f.group}); }},
        {"Pg", [&] { Select({f.page}); }},
        {"A noted", [&] { f.vector->SetAnnotation(UT_String("look left")); Select({f.vector}); }},
        {"free range", [&] { Select(std::vector<int>{}, 0); timeline->GetTracksView().PlaybackRangeFree(); }},
        {"fitted range", [&] { timeline->GetTracksView().PlaybackRangeAutomaticFit(); }},
        {"sound off", [&] { SetSound(false, true); }},
        {"sound on", [&] { SetSound(true, true); }},
        {"scrubbing off", [&] { SetSound(true, false); }},
        {"scrubbing on", [&] { SetSound(true, true); }},
        {"waveforms hidden", [&] { SetWaveforms(false); }},
        {"waveforms shown", [&] { SetWaveforms(true); }},
        // Pg becomes E's second child, after the parameter group, which cannot move.
        {"Pg after G", [&] { f.Parent(f.page, f.effect); Select({f.page}); }},
        {"template scene", [&] { f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::TemplateScene); }},
        {"no current element",
         [&] {
             f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::ProjectScene);
             Select(std::vector<int>{}, 0);
             AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, -1));
         }},
        {"no timeline", [&] { handler->SetTimeline(nullptr); }},
    };
    const Row rows[] = {
        // Nothing selected: what needs a selection is off; select all and show all stay on.
        {"nothing", "OnDeselectAll", "disabled"},
        {"nothing", "OnHideAll", "disabled"},
        {"nothing", "OnChangeElementColor", "disabled"},
        {"nothing", "OnDefaultElementColor", "disabled"},
        {"nothing", "OnSelectAll", "enabled"},
        {"nothing", "OnShowAll", "enabled"},
        {"nothing", "OnChangeElementBkColor", "disabled"},
        {"nothing", "OnShowHide", "disabled"},
        {"nothing", "OnCollapseExpand", "disabled"},
        {"nothing", "OnDopeSheetDeleteElement", "disabled"},
        {"nothing", "OnDopeSheetRenameElement", "disabled"},
        {"nothing", "OnInsertLevelAnnotation", "disabled \"Add Element &Note...\""},
        {"nothing", "OnShowEffectParameters", "disabled"},
        {"nothing", "OnSelectChilds", "disabled"},
        {"nothing", "OnSelectChildren", "disabled"},
        {"nothing", "OnElementBringToFront", "disabled"},
        {"nothing", "OnElementSendToBack", "disabled"},
        {"nothing", "OnDopeSheetAddElement", "enabled"},
        {"nothing", "OnAddMediaElement", "enabled"},
        {"nothing", "OnAddExposureKeyframe", "enabled"},
        {"nothing", "OnRemoveExposureKeyframe", "enabled"},
        {"nothing", "OnEditSound", "enabled"},
        {"nothing", "OnLock", "enabled"},
        {"nothing", "OnShowAllEffectsParameters", "enabled"},
        {"nothing", "OnZoomIn", "enabled"},
        {"nothing", "OnZoomOut", "enabled"},
        // Import waits for a file importer; one is installed below.
        {"nothing", "OnFileImport", "disabled"},
        {"nothing", "OnFileCaptureDevice", "enabled"},
        // The update slots that leave the item as the router found it.
        {"nothing", "OnClearPeg", "enabled"},
        {"nothing", "OnUniformLeftKeyframe", "enabled"},
        {"nothing", "OnUniformRightKeyframe", "enabled"},
        // The peg: first of the top level, with children; the cursor on it.
        {"P", "OnDeselectAll", "enabled"},
        {"P", "OnHideAll", "enabled"},
        {"P", "OnChangeElementColor", "enabled"},
        {"P", "OnDefaultElementColor", "enabled"},
        {"P", "OnChangeElementBkColor", "enabled"},
        {"P", "OnShowHide", "enabled"},
        {"P", "OnElementBringToFront", "disabled"},
        {"P", "OnElementBringForward", "disabled"},
        {"P", "OnElementSendBackward", "enabled"},
        {"P", "OnElementSendToBack", "enabled"},
        {"P", "OnSelectChilds", "enabled"},
        {"P", "OnSelectChildren", "enabled"},
        {"P", "OnSelectParent", "disabled"},
        {"P", "OnSelectChild", "enabled"},
        {"P", "OnSelectNextChild", "enabled"},
        {"P", "OnSelectPreviousChild", "disabled"},
        {"P", "OnCenterSelectedLevel", "enabled"},
        {"P", "OnToggleConstantZ", "enabled"},
        {"P", "OnClearSelectedPegs", "enabled"},
        {"P", "OnSetConstantKeyframe", "enabled"},
        {"P", "OnDetachFromParent", "disabled"},
        {"P", "OnSetAsNoteLevel", "disabled"},
        {"P", "OnUnsetAsNoteLevel", "disabled"},
        {"P", "OnDopeSheetRenameElement", "enabled"},
        {"P", "OnInsertLevelAnnotation", "enabled \"Add Element &Note...\""},
        // The drawing: first child of the peg.
        {"A", "OnElementBringToFront", "disabled"},
        {"A", "OnElementSendBackward", "enabled"},
        {"A", "OnSelectParent", "enabled"},
        {"A", "OnSelectChild", "disabled"},
        {"A", "OnSelectNextChild", "enabled"},
        {"A", "OnSelectPreviousChild", "disabled"},
        {"A", "OnSelectChilds", "disabled"},
        {"A", "OnDetachFromParent", "enabled"},
        {"A", "OnSetAsNoteLevel", "enabled"},
        {"A", "OnUnsetAsNoteLevel", "enabled"},
        {"A", "OnToggleConstantZ", "disabled"},
        {"A", "OnAttachToNextObject", "enabled"},
        // The image: last child of the peg.
        {"B", "OnElementBringToFront", "enabled"},
        {"B", "OnElementBringForward", "enabled"},
        {"B", "OnElementSendBackward", "disabled"},
        {"B", "OnElementSendToBack", "disabled"},
        {"B", "OnSelectNextChild", "disabled"},
        {"B", "OnSelectPreviousChild", "enabled"},
        {"B", "OnSetAsNoteLevel", "disabled"},
        // Two layers: the one-layer commands are off.
        {"A B", "OnDeselectAll", "enabled"},
        {"A B", "OnHideAll", "enabled"},
        {"A B", "OnChangeElementColor", "disabled"},
        {"A B", "OnDefaultElementColor", "disabled"},
        {"A B", "OnElementBringToFront", "disabled"},
        {"A B", "OnInsertLevelAnnotation", "disabled \"Add Element &Note...\""},
        {"A B", "OnShowHide", "enabled"},
        {"S", "OnElementBringForward", "enabled"},
        {"S", "OnSelectPreviousChild", "enabled"},
        // The effect and its parameter group.
        // A colour transform has no parameters to show: the item is off, its text and check still follow.
        {"E", "OnShowEffectParameters", "disabled checked \"Hide &Effect Parameters\""},
        {"G", "OnShowEffectParameters", "disabled"},
        {"G", "OnDopeSheetRenameElement", "disabled"},
        {"G", "OnElementSendBackward", "disabled"},
        {"G", "OnDetachFromParent", "disabled"},
        {"Pg", "OnElementBringToFront", "enabled"},
        {"Pg", "OnSelectNextChild", "disabled"},
        // The note's two texts.
        {"A noted", "OnInsertLevelAnnotation", "enabled \"Update Element &Note...\""},
        // The playback range: its ends are the user's only while it is free.
        {"fitted range", "OnPlaybackRangeAutomaticFit", "enabled checked in menu"},
        {"fitted range", "OnPlaybackRangeFree", "enabled"},
        {"fitted range", "OnChangePlaybackStartFrame", "disabled"},
        {"fitted range", "OnChangePlaybackEndFrame", "disabled"},
        {"free range", "OnPlaybackRangeFree", "enabled checked in menu"},
        {"free range", "OnPlaybackRangeAutomaticFit", "enabled"},
        {"free range", "OnChangePlaybackStartFrame", "enabled"},
        {"free range", "OnChangePlaybackEndFrame", "enabled"},
        {"fitted range", "OnChangePlaybackStartFrame", "disabled"},
        // Sound playback and scrubbing.
        {"sound on", "OnSoundPlayback", "enabled checked \"Turn Off So&und Playback\""},
        {"sound on", "OnSoundScrubbing", "enabled checked \"Turn Off Sound Scru&bbing\""},
        {"sound off", "OnSoundPlayback", "enabled \"Turn On So&und Playback\""},
        {"sound off", "OnSoundScrubbing", "disabled checked \"Turn On Sound Scru&bbing\""},
        {"sound on", "OnSoundScrubbing", "enabled checked \"Turn Off Sound Scru&bbing\""},
        {"scrubbing off", "OnSoundScrubbing", "enabled \"Turn On Sound Scru&bbing\""},
        {"scrubbing on", "OnSoundScrubbing", "enabled checked \"Turn Off Sound Scru&bbing\""},
        // The waveforms.
        {"waveforms shown", "OnShowSoundWaveforms", "enabled checked \"Hide Sou&nd Waveforms\""},
        {"waveforms hidden", "OnShowSoundWaveforms", "enabled \"Show Sou&nd Waveforms\""},
        {"waveforms shown", "OnShowSoundWaveforms", "enabled checked \"Hide Sou&nd Waveforms\""},
        // Bring to Front after a sibling that cannot move.
        {"Pg after G", "OnElementBringToFront", "disabled"},
        {"Pg after G", "OnElementBringForward", "disabled"},
        {"Pg after G", "OnSelectPreviousChild", "enabled"},
        {"X", "OnShowEffectParameters", "enabled checked \"Hide &Effect Parameters\""},
        {"X, parameters hidden", "OnShowEffectParameters", "enabled \"Show &Effect Parameters\""},
        // Media elements only in the scenes of the project.
        {"template scene", "OnAddMediaElement", "disabled"},
        {"template scene", "OnDopeSheetAddElement", "enabled"},
        // Without a current element the moves from it are off.
        {"no current element", "OnSelectParent", "disabled"},
        {"no current element", "OnSelectChild", "disabled"},
        {"no current element", "OnSelectNextChild", "disabled"},
        {"no current element", "OnSelectPreviousChild", "disabled"},
        {"no current element", "OnCenterSelectedLevel", "disabled"},
        {"no current element", "OnToggleConstantZ", "disabled"},
        {"no current element", "OnClearSelectedPegs", "disabled"},
        // Without a timeline the zoom has nothing to act on.
        {"no timeline", "OnZoomIn", "disabled"},
        {"no timeline", "OnZoomOut", "disabled"},
        {"no timeline", "OnDeselectAll", "disabled"},
        {"no timeline", "OnChangePlaybackStartFrame", "disabled"},
    };
    std::string last;
    for (const Row& row : rows) {
        if (row.state != last) {
            ASSERT_TRUE(states.count(row.state)) << row.state;
            states.at(row.state)();
            last = row.state;
        }
        EXPECT_EQ(State(row.slot), row.expected) << row.state << ": " << row.slot;
    }
    handler->SetTimeline(timeline.get());
    states.at("nothing")();
    RecordingImporter importer;
    EXPECT_EQ(State("OnFileImport"), "enabled") << "with a file importer";
}

// The tracks view's own items show what the update slots give.
TEST_F(WindowHandlerUpdates, TheTracksViewsItemsShowTheUpdateSlotsStates)
{
    Select(std::vector<int>{}, 0);
    EXPECT_EQ(TracksViewItem("playbackrangeAutomaticfit", "Playback Range"), "enabled checked \"Automatic Fit\"");
    EXPECT_EQ(TracksViewItem("playbackrangeFree", "Playback Range"), "enabled \"Free\"");
    EXPECT_EQ(TracksViewItem("changeplaybackstartframe"), "disabled \"Change Playback Start Frame...\"");
    EXPECT_EQ(TracksViewItem("showsoundwaveforms"), "enabled \"Hide Sound Waveforms\"");
    timeline->OnSoundPlayback();
    EXPECT_EQ(TracksViewItem("SoundPlaybackSP"), "enabled \"Turn On Sound Playback\"");
    EXPECT_EQ(TracksViewItem("SoundScrubbingSP"), "disabled \"Turn On Sound Scrubbing\"");
    timeline->OnSoundPlayback();
    EXPECT_EQ(TracksViewItem("SoundScrubbingSP"), "enabled \"Turn Off Sound Scrubbing\"");
}
