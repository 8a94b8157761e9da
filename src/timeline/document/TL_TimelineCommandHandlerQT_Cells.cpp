// The command handler's cell, exposure and peg commands: each slot hands its
// command to the timeline's bound layer list, testing again, where the
// command is only possible in some states, what its update slot tests.

#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/panel/TL_LayersView.h"

namespace {

// Accepts a null cmdUI, so the update slots below can pass theirs on untested.
void enable(GUT_CmdUI* cmdUI, bool on)
{
    if (cmdUI)
        cmdUI->SetEnabled(on);
}

// The global cell iterator has a current peg-level base (drawings, images and media carry one too).
bool hasCurrentPegBase() { return AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr() != nullptr; }

} // namespace

// ---- cells ----

void TL_TimelineCommandHandlerQT::OnInsertBlankFrame()
{
    // The timeline test comes first and short-circuits, so the list is not reached while none is
    // bound. The slots below rely on the same order.
    if (m_timeline && m_timeline->GetWebVorlLayerList().IsInsertBlankFramePossible())
        m_timeline->GetWebVorlLayerList().InsertBlankFrame();
}

void TL_TimelineCommandHandlerQT::OnUpdateInsertBlankFrame(GUT_CmdUI* cmdUI)
{
    // A whole-column selection over several elements has no one place for the cell.
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // Three whole columns give true and not false, so spread is true and the command is disabled;
    // one whole column, or a selection of single cells, leaves it false.
    const bool spread = cursor.IsWholeLevelsSelection() && !cursor.IsOneLevelSelection();
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsInsertBlankFramePossible() && !spread);
}

// ---- exposure ----

namespace {
// Shared by the four exposure commands. The test is repeated here because a slot can be called
// without its update slot having run first.
void setExposure(TL_WebVorlTimeline* timeline, int exposure)
{
    if (timeline && timeline->GetWebVorlLayerList().IsEditExposurePossible())
        timeline->GetWebVorlLayerList().SetExposureTo(exposure);
}
// The same condition as in setExposure, so an enabled command is one that setExposure will pass
// on. Keep the two in step.
bool canSetExposure(TL_WebVorlTimeline* timeline)
{
    return timeline && timeline->GetWebVorlLayerList().IsEditExposurePossible();
}
} // namespace

void TL_TimelineCommandHandlerQT::OnSetExposureTo1() { setExposure(m_timeline, 1); }
void TL_TimelineCommandHandlerQT::OnSetExposureTo2() { setExposure(m_timeline, 2); }
void TL_TimelineCommandHandlerQT::OnSetExposureTo3() { setExposure(m_timeline, 3); }
// -1: the list asks for the exposure.
void TL_TimelineCommandHandlerQT::OnSetExposure() { setExposure(m_timeline, -1); }
void TL_TimelineCommandHandlerQT::OnUpdateSetExposureTo1(GUT_CmdUI* cmdUI) { enable(cmdUI, canSetExposure(m_timeline)); }
void TL_TimelineCommandHandlerQT::OnUpdateSetExposureTo2(GUT_CmdUI* cmdUI) { enable(cmdUI, canSetExposure(m_timeline)); }
void TL_TimelineCommandHandlerQT::OnUpdateSetExposureTo3(GUT_CmdUI* cmdUI) { enable(cmdUI, canSetExposure(m_timeline)); }
void TL_TimelineCommandHandlerQT::OnUpdateSetExposure(GUT_CmdUI* cmdUI) { enable(cmdUI, canSetExposure(m_timeline)); }

// Calls the list without testing IsExtendPossible; only the update slot asks that.
void TL_TimelineCommandHandlerQT::OnExtendExposure()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().ExtendLevel();
}

void TL_TimelineCommandHandlerQT::OnUpdateExtendExposure(GUT_CmdUI* cmdUI)
{
    // IsExtendPossible takes two flags as arguments; only its return value matters for enabling,
    // so they are not read afterwards.
    bool first = false;
    bool second = false;
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsExtendPossible(first, second));
}

void TL_TimelineCommandHandlerQT::OnCreateCycle()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().CreateCycle();
}

void TL_TimelineCommandHandlerQT::OnUpdateCreateCycle(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsCreateCyclePossible());
}

void TL_TimelineCommandHandlerQT::OnCreateAdvancedCycle()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().CreateAdvancedCycle();
}

// Uses the same test as the plain cycle command, so both are enabled and disabled together.
void TL_TimelineCommandHandlerQT::OnUpdateCreateAdvancedCycle(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsCreateCyclePossible());
}

// ---- bars: the layers view is the prompt's parent ----

void TL_TimelineCommandHandlerQT::OnChangeBarStartFrame()
{
    // The test runs before the prompt, so no frame is asked for when the bar cannot be changed.
    // The duration and loop commands below follow the same pattern with their own tests.
    if (m_timeline && m_timeline->GetWebVorlLayerList().IsChangeBarStartFramePossible())
        m_timeline->GetWebVorlLayerList().ChangeBarStartFrame(m_timeline->GetLayersView());
}

void TL_TimelineCommandHandlerQT::OnUpdateChangeBarStartFrame(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsChangeBarStartFramePossible());
}

void TL_TimelineCommandHandlerQT::OnChangeDuration()
{
    if (m_timeline && m_timeline->GetWebVorlLayerList().IsChangeDurationPossible())
        m_timeline->GetWebVorlLayerList().ChangeDuration(m_timeline->GetLayersView());
}

void TL_TimelineCommandHandlerQT::OnUpdateChangeDuration(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsChangeDurationPossible());
}

void TL_TimelineCommandHandlerQT::OnChangeNumberOfLoops()
{
    if (m_timeline && m_timeline->GetWebVorlLayerList().IsChangeNumberOfLoopsPossible())
        m_timeline->GetWebVorlLayerList().ChangeNumberOfLoops(m_timeline->GetLayersView());
}

void TL_TimelineCommandHandlerQT::OnUpdateChangeNumberOfLoops(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().IsChangeNumberOfLoopsPossible());
}

// ---- pegs ----

void TL_TimelineCommandHandlerQT::OnClearSelectedPegs()
{
    // Unlike the two keyframe slots below, this one does not repeat the peg test of its update
    // slot.
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().ClearSelectedPegs();
}

void TL_TimelineCommandHandlerQT::OnUpdateClearSelectedPegs(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && hasCurrentPegBase());
}

void TL_TimelineCommandHandlerQT::OnSetConstantKeyframe()
{
    // The constant and non-constant commands share one list call and differ only in its flag: true
    // here, false in OnSetNonConstantKeyframe. Both need a current peg-level base, as their update
    // slots do.
    if (m_timeline && hasCurrentPegBase())
        m_timeline->GetWebVorlLayerList().OnSetConstantKeyframe(true);
}

void TL_TimelineCommandHandlerQT::OnUpdateSetConstantKeyframe(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && hasCurrentPegBase());
}

void TL_TimelineCommandHandlerQT::OnSetNonConstantKeyframe()
{
    if (m_timeline && hasCurrentPegBase())
        m_timeline->GetWebVorlLayerList().OnSetConstantKeyframe(false);
}

void TL_TimelineCommandHandlerQT::OnUpdateSetNonConstantKeyframe(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && hasCurrentPegBase());
}

void TL_TimelineCommandHandlerQT::OnAddDefaultKeyframe()
{
    // Goes to the list without a test here; the update slot enables the command by
    // CanAddDefaultKeyframe.
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().AddDefaultKeyframe();
}

void TL_TimelineCommandHandlerQT::OnUpdateAddDefaultKeyframe(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().CanAddDefaultKeyframe());
}

// ---- drawings and sound ----

void TL_TimelineCommandHandlerQT::OnUpdateDrawingsFromTemplate()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().UpdateDrawingFromTemplate();
}

void TL_TimelineCommandHandlerQT::OnUpdateUpdateDrawingsFromTemplate(GUT_CmdUI* cmdUI)
{
    // One selected drawing is enough, whatever the number of frames; OnUpdateDuplicateDrawing
    // starts from this same test and narrows it.
    enable(cmdUI, m_timeline && m_timeline->GetWebVorlLayerList().HasAtLeastOneDrawingSelected());
}

void TL_TimelineCommandHandlerQT::OnDuplicateDrawing()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().DuplicateDrawing();
}

void TL_TimelineCommandHandlerQT::OnUpdateDuplicateDrawing(GUT_CmdUI* cmdUI)
{
    // Settles the cheap cases first, so the iterator is copied and walked only when a drawing is
    // selected.
    if (!m_timeline || !m_timeline->GetWebVorlLayerList().HasAtLeastOneDrawingSelected()) {
        enable(cmdUI, false);
        return;
    }
    // One frame of a drawing element, with a drawing in at least one selected element.
    AS_CellIterator cells = AS_GlobalCellIteratorObservable;
    // Read from a copy of the global iterator, because FirstLevel and NextLevel below move the
    // iterator they are called on and the shared one must stay where it is.
    const int top = cells.GetTopFrame();
    const int bottom = cells.GetBottomFrame();
    bool shown = false;
    // Frames 12 to 12 pass, frames 12 to 14 do not, and then shown stays false and the command is
    // disabled.
    if (cells.GetNamedCellLevel() && top == bottom) {
        // Stops at the first level with content. With an empty level A and a drawing in level B at
        // frame 12, A leaves shown false, B makes it true and the loop ends. A null level counts
        // as empty.
        for (bool more = cells.FirstLevel(); more && !shown; more = cells.NextLevel()) {
            AS_DopeSheetLevelObj* level = cells.GetCurrentLevelPtr();
            shown = level && !level->IsEmpty(top, bottom);
        }
    }
    enable(cmdUI, shown);
}

void TL_TimelineCommandHandlerQT::OnEditSound()
{
    // Opens whatever the selection holds through the list's general edit call; nothing here checks
    // that it is a sound.
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().EditSelection();
}
