// Bar moves, durations and stretches of the timeline. A drag only clamps
// and lets the layers draw their ghosts; the drop sets the layer's track and
// writes the timing into the document as one undo step (an effect's start
// move is a step of its own): start moves by level kind, peg, camera and
// effect durations with the peg's children grown or shrunk, time stretches.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/media/AS_MediaName.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "scenetools/DC_EffectCommands.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/toolkit/TL_BasicWindow.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
using Kind = AS_DopeSheetLevelType::Kind;

bool isDrawingKind(int kind) { return kind == Kind::kVectorDrawing || kind == Kind::kBitmap || kind == Kind::kPage; }

// A camera's or an effect's new start and length as one step of its own; the
// camera and the effect take their start from different places of a stretch.
void retimeCameraOrEffect(CAnimationSetObj* project, UT_UndoRedoManager& undo, TL_Layer& layer,
                          const DopeSheetLevelId& level, int cameraStart, int effectStart, int length, bool keyFlag,
                          bool fromStart, const UT_String& label, const AS_DopeSheetId& scene)
{
    // The layer's class picks the command; layers of other classes leave without a step. Both
    // commands live on the stack and are passed by address: the code here keeps ownership of what
    // it gives to ExecuteCommand and destroys it afterwards.
    if (dynamic_cast<TL_CameraLayer*>(&layer)) {
        DC_UpdateCameraCommand::stCAMERA_DATA_t data;
        data.duration = length;
        data.startFrame = cameraStart;
        data.constantFOV = keyFlag;
        data.flag2 = fromStart;
        DC_UpdateCameraCommand command(project, level, DC_UpdateCameraCommand::eCameraStartAndDuration, data, scene);
        undo.ExecuteCommand(&command, label);
        return;
    }
    if (auto* effectLayer = dynamic_cast<TL_EffectLayer*>(&layer)) {
        DC_GeneralEffectCommand::stCTData_t data;
        data.startFrame = effectStart;
        data.range = length;
        data.functionDuration = effectLayer->GetEffectDuration();
        DC_GeneralEffectCommand command(project, level, DC_GeneralEffectCommand::eGeneralEffectRetime, data, scene);
        undo.ExecuteCommand(&command, label);
    }
}

// A cursor on one level over frames first..last, its current cell at (frame, level).
AS_CellIterator cursorOn(const AS_CellIterator& base, int index, int first, int last, int frame)
{
    // A copy is changed so that the user's cursor and selection stay where they are. Both ends of
    // the selection name the same column, and first and last are both included.
    AS_CellIterator copy = base;
    const AS_COVisIdx column(AS_COVisIdx::AllGroup, index);
    copy.SetSelection(first, column, last, column);
    copy.SetWholeLevelsSelection(false);
    copy.SetCurrentPos(frame, column);
    return copy;
}

// The drop mode that takes a drawing child's cells away beyond a new boundary.
DD_DropMode trimMode()
{
    DD_DropMode mode;
    mode.SetWriteMode(1);
    mode.SetVelocity(true);
    mode.SetMotion(false);
    mode.SetScaling(false);
    mode.SetRotation(false);
    mode.SetSkew(false);
    mode.SetPivotPath(false);
    mode.SetCreateKeyframe(true);
    return mode;
}

UT_String cellName(AS_NamedCellLevelInterface& level, int frame)
{
    AS_MediaName name;
    // The frame goes in as unsigned, so a negative one is raised to 0 first.
    level.GetCellName(static_cast<unsigned>(std::max(frame, 0)), name);
    return name.GetLabel(0);
}

} // namespace

// ---- spans ----

int TL_WebVorlLayerList::GetInternalChildsStartFrame(int index) const
{
    const TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return 0;
    // any marks whether a bar was found. Starting from 0 without it, the minimum would stay 0 for
    // bars at 10 and 14. A track without frames is passed over, and 0 is returned when all are
    // empty.
    bool any = false;
    int start = 0;
    auto take = [&](const TL_Layer* l) {
        if (l->GetTrack()->GetNumberOfFrames() <= 0)
            return;
        start = any ? std::min(start, l->GetTrack()->GetStartFrame()) : l->GetTrack()->GetStartFrame();
        any = true;
    };
    take(layer);
    // The rows below a layer that lie deeper are its descendants; the first row at the same depth
    // or above ends them. For depths 1, 2, 3, 1 the walk from the first row takes two more.
    for (int j = index + 1; j < GetNumberOfInternalLayers() && GetInternalLayer(j)->GetDepth() > layer->GetDepth(); ++j)
        take(GetInternalLayer(j));
    return start;
}

int TL_WebVorlLayerList::GetInternalChildsEndFrame(int index) const
{
    const TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return 0;
    // An empty track at frame 0 gives -1 here, so with the start of 0 the span has no frames; a
    // child with frames raises it. A bar at 10..19 with a child at 14..25 gives 25.
    int end = layer->GetTrack()->GetStartFrame() + layer->GetTrack()->GetNumberOfFrames() - 1;
    for (int j = index + 1; j < GetNumberOfInternalLayers() && GetInternalLayer(j)->GetDepth() > layer->GetDepth();
         ++j) {
        const TL_Track* track = GetInternalLayer(j)->GetTrack();
        if (track->GetNumberOfFrames() > 0)
            end = std::max(end, track->GetStartFrame() + track->GetNumberOfFrames() - 1);
    }
    return end;
}

int TL_WebVorlLayerList::GetChildsStartFrame(int row) const
{
    return row >= 0 && row < GetNumberOfLayers()
               ? GetInternalChildsStartFrame(GetVisibleLayerList()[static_cast<size_t>(row)])
               : 0;
}

int TL_WebVorlLayerList::GetChildsEndFrame(int row) const
{
    return row >= 0 && row < GetNumberOfLayers()
               ? GetInternalChildsEndFrame(GetVisibleLayerList()[static_cast<size_t>(row)])
               : 0;
}

// ---- moving bars ----

int TL_WebVorlLayerList::MoveSelectionBars(int grab, int frame, PL_Keyboard::Flags flags, bool drop)
{
    // The selection's new start is frame - grab, and the two tests keep its N frames between 0 and
    // the maximum. With grab 3, N 10 and a maximum of 100, frame 98 would end past the limit and
    // becomes 93, so the selection covers 90..99; frame 1 becomes 3 and the start is 0.
    const int S = GetSelectionStartFrame();
    const int N = GetSelectionNumberOfFrames();
    if (frame - grab < 0)
        frame = grab;
    if (frame - grab + N > GetMaxNumberOfFrames())
        frame = GetMaxNumberOfFrames() + grab - N;
    TL_Selection selection = GetInternalSelection();
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer()) {
        TL_Layer* layer = GetInternalLayer(i);
        if (!layer)
            continue;
        const TL_CellsSelection cells = selection.GetCells();
        // grab + S is the frame that was grabbed; the offset expresses it from this bar's own
        // start. With S 10, grab 3 and a start cell of 0, a bar at 10 gets 3 and one at 14 gets
        // -1.
        const int offset = grab + S - layer->GetTrack()->GetStartFrame() - cells.GetStartCell();
        if (drop)
            layer->DropBar(offset, frame, cells, flags);
        else
            layer->DragBar(offset, frame, cells, flags);
    }
    return frame;
}

void TL_WebVorlLayerList::DragSelectionBars(int grab, int frame, PL_Keyboard::Flags flags)
{
    MoveSelectionBars(grab, frame, flags, false);
}

void TL_WebVorlLayerList::DropSelectionBars(int grab, int frame, PL_Keyboard::Flags flags)
{
    // Taken before the layers drop their bars, because the shift below is measured from the old
    // start.
    const int S = GetSelectionStartFrame();
    TL_Selection selection = GetInternalSelection();
    frame = MoveSelectionBars(grab, frame, flags, true);
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (int i = selection.GetFirstLayer(); i != -1; i = selection.GetNextLayer()) {
        TL_Layer* layer = GetInternalLayer(i);
        const TL_CellsSelection cells = selection.GetCells();
        if (!layer || cells.IsCell())
            continue;
        TL_Track* track = layer->GetTrack();
        // With a start cell of 0 the selected bars move by the same distance, frame - grab - S.
        // With S 10, grab 3 and frame 18 that is 5: bars at 10 and 14 go to 15 and 19.
        track->SetStartFrame(cells.GetStartCell() + frame + track->GetStartFrame() - grab - S, true);
        UpdateInternalBarFirstFrame(i, complex.get());
    }
    // The commands were built unexecuted: the step runs them; nothing to run, no step.
    if (!complex->IsEmpty() && undoManager())
        undoManager()->ExecuteCommand(complex.get(), trText("Change the Start Frame"));
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::UpdateBarFirstFrame(int row, int)
{
    if (row >= 0 && row < GetNumberOfLayers())
        UpdateInternalBarFirstFrame(GetVisibleLayerList()[static_cast<size_t>(row)], nullptr);
}

// The track already carries the new start, while the level in the document still has the old one;
// the difference between them is the move. Callers therefore set the track first.
void TL_WebVorlLayerList::UpdateInternalBarFirstFrame(int index, UT_ComplexCommand* into)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    TL_Layer* layer = GetInternalLayer(index);
    AS_DopeSheetLevelObj* level = internalLevel(index);
    if (!cursor || !layer || !level || !undoManager())
        return;
    const int NS = layer->GetTrack()->GetStartFrame();
    const int kind = level->GetLevelType();
    const AS_DopeSheetId scene = currentSceneId();
    const UT_String label = trText("Change the Start Frame");
    // Ownership depends on the path: a collecting command takes the new command over, while on its
    // own it is run here and deleted here.
    auto record = [&](UT_Command* command) {
        if (into) {
            into->AddCommand(command);
        } else {
            undoManager()->ExecuteCommand(command, label);
            delete command;
        }
    };

    if (isDrawingKind(kind) || kind == Kind::kMediaLink) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        const int P = peg ? peg->GetPegDuration() : 0;
        const int PS = peg ? peg->GetStartFrame() : 0;
        const int E = static_cast<int>(level->Range());
        const int F = E > 0 ? static_cast<int>(level->FirstFrame()) : 0;
        // The bar begins at the earlier of motion and drawings. A peg from 8 and cells from 5 give
        // 5; with one of them missing the other decides, and with neither the start is 0.
        int oldStart = 0;
        if (P > 0 && E > 0)
            oldStart = std::min(PS, F);
        else if (P > 0)
            oldStart = PS;
        else if (E > 0)
            oldStart = F;
        const int delta = NS - oldStart;
        std::unique_ptr<UT_ComplexCommand> own;
        UT_ComplexCommand* target = into;
        if (!target) {
            own = std::make_unique<UT_ComplexCommand>();
            target = own.get();
        }
        // Drawings are moved by changing what lies before them. For a later start, delta cells are
        // created at frame 0; from 5 to 9 that is four.
        if (delta >= 1) {
            DD_DropMode mode;
            mode.SetWriteMode(1);
            mode.SetReadMode(1);
            target->AddCommand(new DC_CreateCellsCommand(GetAnimationSet(), true, static_cast<unsigned>(delta), false,
                                                         cursorOn(*cursor, index, 0, 0, 0), mode, scene));
        } else if (delta <= -1) {
            // For an earlier start the first -delta frames are removed: a delta of -4 takes 0..3,
            // and the drawing at 5 comes to 1.
            DD_DropMode mode;
            mode.SetWriteMode(1);
            mode.SetReadMode(0);
            mode.SetCreateKeyframe(true);
            target->AddCommand(new DC_RemoveCellsCommand(GetAnimationSet(), true,
                                                         cursorOn(*cursor, index, 0, -delta - 1, 0), mode, scene, -1));
        }
        if (peg && delta > 0) {
            DC_UpdatePegCommand::stPegData_t data;
            // The motion keeps its distance from the first drawing: with the motion at 8, the old
            // start 5 and the new start 9 it goes to 12.
            data.startFrame = NS + PS - oldStart;
            data.duration = P;
            target->AddCommand(new DC_UpdatePegCommand(GetAnimationSet(), level->GetLevelId(),
                                                       DC_UpdatePegCommand::ePegStartDuration, data, scene));
        }
        // A delta of 0 leaves the command empty, and then no step is made. With a collecting
        // command the caller runs it.
        if (own && !own->IsEmpty())
            undoManager()->ExecuteCommand(own.get(), label);
        return;
    }
    if (kind == Kind::kPeg) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        const int D = peg ? peg->GetPegDuration() : 0;
        if (D < 1)
            return;
        DC_UpdatePegCommand::stPegData_t data;
        // The total length must survive the move: a looping peg passes its loop value, one without
        // loops its duration, beside the duration of the motion itself.
        data.value = peg->GetLoopFlag() ? peg->GetLoopValue() : D;
        data.loopType = 2;
        data.duration = D;
        data.startFrame = NS;
        record(new DC_UpdatePegCommand(GetAnimationSet(), level->GetLevelId(), DC_UpdatePegCommand::ePegRetime, data,
                                       scene));
        return;
    }
    if (kind == Kind::kCamera) {
        DC_UpdateCameraCommand::stCAMERA_DATA_t data;
        data.duration = NS;
        record(new DC_UpdateCameraCommand(GetAnimationSet(), level->GetLevelId(),
                                          DC_UpdateCameraCommand::eCameraStartFrame, data, scene));
        return;
    }
    if (kind == Kind::kSound) {
        const long F = level->FirstFrame();
        const long L = level->LastFrame();
        // The shift is relative and covers the whole level, from first to last frame: a sound at
        // 12..40 moved to 20 is shifted by 8.
        record(new DC_ShiftSoundCommand(GetAnimationSet(), true,
                                        cursorOn(*cursor, index, static_cast<int>(F), static_cast<int>(L),
                                                 static_cast<int>(F)),
                                        NS - F, F, L, scene));
        return;
    }
    if (kind == Kind::kEffect) {
        auto* effect = dynamic_cast<AS_EffectLevel*>(level);
        DC_GeneralEffectCommand::stCTData_t data;
        data.startFrame = NS;
        data.range = layer->GetTrack()->GetNumberOfFrames();
        data.functionDuration = effect ? effect->GetFunctionDuration() : 0;
        // An effect's start is its own step, also inside a bar move.
        DC_GeneralEffectCommand command(GetAnimationSet(), level->GetLevelId(),
                                        DC_GeneralEffectCommand::eGeneralEffectRetime, data, scene);
        undoManager()->ExecuteCommand(&command, label);
    }
}

// ---- the duration handle ----

void TL_WebVorlLayerList::DragHandle(int frame, PL_Keyboard::Flags flags)
{
    TL_Selection selection = GetInternalSelection();
    TL_Layer* layer = GetInternalLayer(selection.GetFirstLayer());
    if (!layer)
        return;
    const int T = layer->GetTrack()->GetStartFrame();
    // f is the offset of the last frame from the bar's start. With a start at 10, a minimum of 1
    // and a maximum of 100, frame 5 gives 0 and frame 200 gives 89. The upper limit is applied
    // last and wins.
    const int f = std::min(std::max({frame - T, 0, layer->GetMinimumNumberOfFrames() - 1}),
                           GetMaxNumberOfFrames() - T - 1);
    layer->DragHandle(f, flags);
}

void TL_WebVorlLayerList::DropHandle(int frame, PL_Keyboard::Flags flags)
{
    TL_Selection selection = GetInternalSelection();
    const int index = selection.GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    const int T = layer->GetTrack()->GetStartFrame();
    const int f = std::min(std::max({frame - T, 0, layer->GetMinimumNumberOfFrames() - 1}),
                           GetMaxNumberOfFrames() - T - 1);
    // The limits are those of DragHandle, so the drop matches the drag. The layer takes the new
    // length first, since UpdateInternalBarDuration reads layer and track to build its commands.
    layer->DropHandle(f, flags);
    UpdateInternalBarDuration(index, true, false, false);
    MarkForUpdate(true);
}

// ---- stretches ----

namespace {
// The clamped start offset s of a stretch from the start (end + s is the new start).
int startOffset(int frame, int end, int minimum)
{
    // The steps need this order: not past the end, then at least minimum frames, then not before
    // frame 0, which wins over the others. With the end at 19 and a minimum of 2, frame 25 gives
    // -1, a start of 18; frame -5 gives -19, a start of 0.
    int s = frame - end;
    s = std::min(s, 0);
    s = std::min(s, 1 - minimum);
    s = std::max(s, -end);
    return s;
}
// The clamped end offset e of a stretch from the end (start + e is the new end).
int endOffset(int frame, int start, int minimum, int maxFrames)
{
    // The mirror of startOffset, with the last allowed frame winning. For a start at 10, a minimum
    // of 2 and a maximum of 100, frame 5 gives 1, an end of 11; frame 150 gives 89, an end of 99.
    int e = frame - start;
    e = std::max(e, 0);
    e = std::max(e, minimum - 1);
    e = std::min(e, maxFrames - start - 1);
    return e;
}
} // namespace

void TL_WebVorlLayerList::DragStretchSelectionFromStart(int frame, PL_Keyboard::Flags flags, bool childBar)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    // A child bar spans the layer together with its descendants, so start and length come from the
    // walk over them and not from the layer's own track. The end U + N - 1 stays fixed while the
    // start is dragged.
    const int U = childBar ? GetInternalChildsStartFrame(index) : layer->GetTrack()->GetStartFrame();
    const int N = childBar ? GetInternalChildsEndFrame(index) - U + 1 : layer->GetTrack()->GetNumberOfFrames();
    const int s = startOffset(frame, U + N - 1, layer->GetMinimumNumberOfFrames());
    layer->DragStretchBarFromStart(s, flags, U, N);
}

void TL_WebVorlLayerList::DragStretchSelectionFromEnd(int frame, PL_Keyboard::Flags flags, bool childBar)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    const int U = childBar ? GetInternalChildsStartFrame(index) : layer->GetTrack()->GetStartFrame();
    layer->DragStretchBarFromEnd(endOffset(frame, U, layer->GetMinimumNumberOfFrames(), GetMaxNumberOfFrames()),
                                 flags, U);
}

namespace {
// A duration change rather than a time stretch of the motion.
bool changesDuration(AS_DopeSheetLevelObj* level, PL_Keyboard::Flags flags, bool childBar)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    if (!peg)
        return true;
    // A peg whose range differs from its motion's duration, say 10 frames of motion over 25, has
    // its range changed. With both at 10 the motion is stretched, unless the loop drag mode is on.
    // A child bar of a peg is stretched in either case.
    return (peg->GetPegDuration() != peg->PegRange() || flags.DragLoopMode()) && !childBar;
}
} // namespace

void TL_WebVorlLayerList::DropStretchSelectionFromStart(int frame, PL_Keyboard::Flags flags, bool childBar)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    TL_Track* track = layer->GetTrack();
    const int minimum = layer->GetMinimumNumberOfFrames();
    if (changesDuration(internalLevel(index), flags, childBar)) {
        const int end = std::max(track->GetStartFrame() + track->GetNumberOfFrames() - 1, 0);
        const int s = startOffset(frame, end, minimum);
        layer->DropStretchBarFromStart(s, flags);
        track->SetStartFrame(end + s, true);
        // The end stays in place: with the end at 19 and s at -6 the bar starts at 13 and has 7
        // frames, 13..19. Both values must be in the track before the next call reads them.
        track->SetNumberOfFrames(std::abs(s) + 1, true);
        UpdateInternalBarDuration(index, flags.IsShiftPressed(), true, false);
    } else {
        layer->CancelGhostSelection();
        const int U = childBar ? GetInternalChildsStartFrame(index) : track->GetStartFrame();
        const int V = childBar ? GetInternalChildsEndFrame(index) : track->GetStartFrame() + track->GetNumberOfFrames() - 1;
        const int s = startOffset(frame, V, minimum);
        const int at = V + s;
        const int w = std::max(V - at, 1);
        // The ratio compares steps between frames, not frames. A bar 10..19 pulled to 13 keeps 6
        // of 9 steps, a ratio of 0.67. A bar of one frame has no steps to divide by, so w itself
        // is the ratio.
        const double ratio = V == U ? w : static_cast<double>(w) / (V - U);
        // With a ratio of 1 there is nothing to stretch, and no step is made. The example above
        // passes origin 10, offset 3, start 13 and length 7.
        if (ratio != 1.0)
            UpdateInternalBarDurationStretch(index, true, true, ratio, U, at - U, at, std::abs(s) + 1);
    }
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::DropStretchSelectionFromEnd(int frame, PL_Keyboard::Flags flags, bool childBar)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    TL_Track* track = layer->GetTrack();
    const int minimum = layer->GetMinimumNumberOfFrames();
    if (changesDuration(internalLevel(index), flags, childBar)) {
        const int U = track->GetStartFrame();
        const int e = endOffset(frame, U, minimum, GetMaxNumberOfFrames());
        layer->DropStretchBarFromEnd(e, flags);
        // e is an offset, so the length is one more: 6 gives 7 frames. The floor of 1 makes a bar
        // dropped here at least two frames long.
        track->SetNumberOfFrames(std::max(e, 1) + 1, true);
        UpdateInternalBarDuration(index, flags.IsShiftPressed(), false, false);
    } else {
        layer->CancelGhostSelection();
        const int U = childBar ? GetInternalChildsStartFrame(index) : track->GetStartFrame();
        const int V = childBar ? GetInternalChildsEndFrame(index) : track->GetStartFrame() + track->GetNumberOfFrames() - 1;
        const int w = std::max(endOffset(frame, U, minimum, GetMaxNumberOfFrames()), 1);
        // A bar 10..19 pulled to 28 has 18 steps in place of 9, a ratio of 2, and the new length
        // is w + 1 = 19. The offset is 0, as the start does not move.
        const double ratio = V == U ? w : static_cast<double>(w) / (V - U);
        if (ratio != 1.0)
            UpdateInternalBarDurationStretch(index, true, false, ratio, U, 0, U, w + 1);
    }
    MarkForUpdate(true);
}

// ---- writing durations ----

namespace {
struct ChildLevel {
    int index;
    AS_DopeSheetLevelObj* level;
};
} // namespace

// The new span is read from the track and the old one from the document, so the track must be set
// before this call. For a peg, one complex command holds its own retime and the changes that fit
// its children to the moved edge. Cameras and effects go to retimeCameraOrEffect.
void TL_WebVorlLayerList::UpdateInternalBarDuration(int index, bool keyFlag, bool fromStart, bool childrenOnly)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    TL_Layer* layer = GetInternalLayer(index);
    AS_DopeSheetLevelObj* level = internalLevel(index);
    if (!cursor || !layer || !level || !undoManager())
        return;
    const TL_Track* track = layer->GetTrack();
    const int n = track->GetNumberOfFrames();
    const int NS = track->GetStartFrame();
    const int NE = NS + n - 1;
    const AS_DopeSheetId scene = currentSceneId();
    const UT_String label = trText("Change Duration");

    if (auto* pegLayer = dynamic_cast<TL_PegLayer*>(layer)) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        if (!peg)
            return;
        const int Lp = pegLayer->GetPegDuration();
        const int R = peg->PegRange();
        if (peg->GetPegDuration() == Lp && R == n)
            return;
        auto complex = std::make_unique<UT_ComplexCommand>();
        if (!childrenOnly) {
            DC_UpdatePegCommand::stPegData_t data;
            // value is the bar's whole length and duration that of one pass of the motion; a
            // motion of 10 in a bar of 25 runs two and a half times.
            data.value = n;
            data.loopType = 2;
            data.duration = Lp;
            data.startFrame = NS;
            data.flag1 = keyFlag;
            data.flag2 = fromStart;
            complex->AddCommand(new DC_UpdatePegCommand(GetAnimationSet(), level->GetLevelId(),
                                                        DC_UpdatePegCommand::ePegRetime, data, scene));
        }
        AS_COVisIdxCol entries;
        GetSelectedLayerRange(entries, true, false, false, false);
        // The entries are taken from the selection and not from index, so index has to be the
        // first selected layer, as it is in the calls here. The count starts at 1 because entry 0
        // is that layer itself.
        for (size_t k = 1; k < entries.size(); ++k) {
            const int c = entries[k].GetIndex();
            AS_DopeSheetLevelObj* child = internalLevel(c);
            if (!child)
                continue;
            AS_CellIterator at = cursorOn(*cursor, c, NE, NE, NE);
            auto* childPeg = child->GetLevelType() == Kind::kPeg ? dynamic_cast<AS_PegLevelBase*>(child) : nullptr;
            AS_NamedCellLevelInterface* named = childPeg ? nullptr : at.GetNamedCellLevel();
            if (childPeg ? childPeg->GetPegDuration() == 0 : !(named && child->Range() > 0))
                continue;
            const int f2 = childPeg ? childPeg->FirstPegFrame() : static_cast<int>(child->FirstFrame());
            const int l2 = childPeg ? childPeg->LastPegFrameWithLoops() : static_cast<int>(child->LastFrame());
            const bool growing = R < n;
            // A child that needs no change is left alone. With NE at 19, growing passes over a
            // child that ends at 25, and shrinking passes over one that ends at 15 but cuts one
            // that ends at 30. From the start, NS decides in the same way.
            if (growing ? (fromStart ? f2 < NS : l2 > NE) : (fromStart ? f2 > NS : l2 < NE))
                continue;
            if (childPeg) {
                int s2 = childPeg->GetStartFrame();
                const int p2 = childPeg->GetPegDuration();
                int e2 = s2 + p2 - 1;
                int length = 0;
                const bool loops = childPeg->GetLoopFlag();
                if (!loops) {
                    // Without loops only the dragged edge moves, and the motion gets longer or
                    // shorter with it: a child at 5..14 with NE at 19 becomes 5..19, 15 frames.
                    if (fromStart)
                        s2 = NS;
                    else
                        e2 = NE;
                    length = e2 - s2 + 1;
                } else if (fromStart) {
                    // A looping child keeps its pass of p2 frames here; its whole length is what
                    // gets fitted to the parent's edge.
                    length = NE - NS + 1;
                    s2 = NS;
                    e2 = NS + p2 - 1;
                } else {
                    length = NE - s2 + 1;
                }
                if (!growing) {
                    // One pass may not be longer than the cut total: a pass of 10 in a length of 7
                    // is reduced to 7.
                    if (loops)
                        e2 = std::min(e2, s2 + length - 1);
                    // A cut that leaves less than two frames is widened to two, for the motion and
                    // for the total, so neither becomes zero or negative.
                    e2 = std::max(e2, s2 + 1);
                    length = std::max(length, 2);
                }
                DC_UpdatePegCommand::stPegData_t data;
                data.value = length;
                data.loopType = 2;
                data.duration = e2 - s2 + 1;
                data.startFrame = s2;
                data.flag1 = keyFlag;
                data.flag2 = fromStart;
                complex->AddCommand(new DC_UpdatePegCommand(GetAnimationSet(), child->GetLevelId(),
                                                            DC_UpdatePegCommand::ePegRetime, data, scene));
                continue;
            }
            if (growing) {
                // The first or last drawing is held up to the new boundary.
                if (fromStart && NS < f2)
                    complex->AddCommand(new DC_ReLabelCellCommand(GetAnimationSet(), true,
                                                                  cursorOn(*cursor, c, NS, f2, NS),
                                                                  cellName(*named, f2), scene, false));
                else if (!fromStart && l2 < NE)
                    complex->AddCommand(new DC_ReLabelCellCommand(GetAnimationSet(), true,
                                                                  cursorOn(*cursor, c, l2, NE, l2),
                                                                  cellName(*named, l2), scene, false));
            } else {
                // The frames beyond the new edge are removed. With NE at 19 and the last drawing
                // at 30 the range is 20..30; with NS at 10 and the first at 4 it is 4..9.
                const int L = static_cast<int>(child->LastFrame());
                const int a = fromStart ? std::min(NS - 1, f2) : std::min(L, NE + 1);
                const int b = fromStart ? std::max(f2, NS - 1) : std::max(L, NE + 1);
                complex->AddCommand(new DC_RemoveCellsCommand(GetAnimationSet(), true, cursorOn(*cursor, c, a, b, a),
                                                              trimMode(), scene, -1));
            }
        }
        if (!complex->IsEmpty())
            undoManager()->ExecuteCommand(complex.get(), label);
        return;
    }
    retimeCameraOrEffect(GetAnimationSet(), *undoManager(), *layer, level->GetLevelId(), NS, NS, n, keyFlag,
                         fromStart, label, scene);
}

// The new span comes from the parameters, because the callers leave the track as it was. The peg
// and its child pegs are stretched by ratio, while the drawings of other children are not scaled,
// just held longer or cut at the moved edge.
void TL_WebVorlLayerList::UpdateInternalBarDurationStretch(int index, bool keyFlag, bool fromStart, double ratio,
                                                           int origin, int offset, int newStart, int newLength)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    TL_Layer* layer = GetInternalLayer(index);
    AS_DopeSheetLevelObj* level = internalLevel(index);
    if (!cursor || !layer || !level || !undoManager())
        return;
    const AS_DopeSheetId scene = currentSceneId();
    const UT_String label = trText("Change Duration");

    if (auto* pegLayer = dynamic_cast<TL_PegLayer*>(layer)) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
        if (!peg)
            return;
        if (newLength == peg->PegRange() && (ratio == 1.0 || ratio <= 0))
            return;
        DC_UpdatePegCommand::stPegData_t data;
        // ratio, offset and origin belong together: origin 10, offset 3 and ratio 6/9 put the
        // first frame at 13 and leave the last one at 10 + 3 + 6 = 19.
        data.value = ratio;
        data.value2 = offset;
        data.loopType = 2;
        data.duration = pegLayer->GetPegDuration();
        data.startFrame = origin;
        data.flag1 = true;
        data.flag2 = fromStart;
        auto complex = std::make_unique<UT_ComplexCommand>();
        if (peg->GetPegDuration() > 0)
            complex->AddCommand(new DC_UpdatePegCommand(GetAnimationSet(), level->GetLevelId(),
                                                        DC_UpdatePegCommand::ePegStretch, data, scene));
        const int NE = newStart + newLength < 2 ? 0 : newStart + newLength - 1;
        AS_COVisIdxCol entries;
        GetSelectedLayerRange(entries, true, false, false, false);
        for (size_t k = 1; k < entries.size(); ++k) {
            const int c = entries[k].GetIndex();
            AS_DopeSheetLevelObj* child = internalLevel(c);
            if (!child)
                continue;
            if (child->GetLevelType() == Kind::kPeg) {
                if (dynamic_cast<AS_PegLevelBase*>(child))
                    complex->AddCommand(new DC_UpdatePegCommand(GetAnimationSet(), child->GetLevelId(),
                                                                DC_UpdatePegCommand::ePegStretch, data, scene));
                continue;
            }
            AS_CellIterator at = cursorOn(*cursor, c, NE, NE, NE);
            AS_NamedCellLevelInterface* named = at.GetNamedCellLevel();
            if (!named || child->Range() <= 0)
                continue;
            const int first = static_cast<int>(child->FirstFrame());
            const int last = static_cast<int>(child->LastFrame());
            // A longer span holds the nearest drawing up to the moved edge: a last drawing at 19
            // and NE at 28 relabel 19..28 with the name found at 19.
            if (ratio > 1.0) {
                if (fromStart && newStart < first)
                    complex->AddCommand(new DC_ReLabelCellCommand(GetAnimationSet(), true,
                                                                  cursorOn(*cursor, c, newStart, first, newStart),
                                                                  cellName(*named, first), scene, false));
                else if (!fromStart && last < NE)
                    complex->AddCommand(new DC_ReLabelCellCommand(GetAnimationSet(), true,
                                                                  cursorOn(*cursor, c, last, NE, last),
                                                                  cellName(*named, last), scene, false));
            } else if (ratio < 1.0) {
                const int a = fromStart ? std::min(newStart - 1, first) : std::min(last, NE + 1);
                const int b = fromStart ? std::max(first, newStart - 1) : std::max(last, NE + 1);
                complex->AddCommand(new DC_RemoveCellsCommand(GetAnimationSet(), true, cursorOn(*cursor, c, a, b, a),
                                                              trimMode(), scene, -1));
            }
        }
        if (!complex->IsEmpty())
            undoManager()->ExecuteCommand(complex.get(), label);
        return;
    }
    retimeCameraOrEffect(GetAnimationSet(), *undoManager(), *layer, level->GetLevelId(),
                         layer->GetTrack()->GetStartFrame(), newStart, newLength, keyFlag, fromStart, label, scene);
}

// ---- the prompts' values written directly (the prompts are in TL_WebVorlLayerList_Cells.cpp) ----

void TL_WebVorlLayerList::SetFirstSelectedBarStartFrame(int frame)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    TL_Track* track = layer->GetTrack();
    // The whole bar must fit: 30 frames of a maximum of 100 put 90 back to 70. The inner max keeps
    // the upper limit from falling below 0, which std::clamp does not allow.
    track->SetStartFrame(std::clamp(frame, 0, std::max(GetMaxNumberOfFrames() - track->GetNumberOfFrames(), 0)), true);
    UpdateInternalBarFirstFrame(index, nullptr);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::SetFirstSelectedBarDuration(int frames)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return;
    TL_Track* track = layer->GetTrack();
    const int n = std::clamp(frames, layer->GetMinimumNumberOfFrames(),
                             std::max(GetMaxNumberOfFrames() - track->GetStartFrame(), 1));
    // A peg keeps its own motion's duration: the new length loops it or cuts it.
    track->SetNumberOfFrames(n, true);
    // An effect's own duration may not exceed its bar. It is lowered before the write below, which
    // reads it from the layer.
    if (auto* effect = dynamic_cast<TL_EffectLayer*>(layer))
        effect->SetEffectDuration(std::min(effect->GetEffectDuration(), n));
    UpdateInternalBarDuration(index, false, false, false);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::SetFirstSelectedBarLoops(int loops)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer || loops < 1)
        return;
    int duration = 0;
    if (auto* peg = dynamic_cast<TL_PegLayer*>(layer))
        duration = peg->GetPegDuration();
    else if (auto* effect = dynamic_cast<TL_EffectLayer*>(layer))
        duration = effect->GetEffectDuration();
    if (duration < 1)
        return;
    TL_Track* track = layer->GetTrack();
    // The product is computed in 64 bits, as int could overflow for large counts, and is cut to
    // the room behind the start before it is narrowed. Duration 10 with 3 loops gives 30 frames;
    // from frame 85 of 100 it gives 15.
    const long long frames = static_cast<long long>(duration) * loops;
    track->SetNumberOfFrames(static_cast<int>(std::min<long long>(frames, GetMaxNumberOfFrames() - track->GetStartFrame())),
                             true);
    UpdateInternalBarDuration(index, false, false, false);
    MarkForUpdate(true);
}
