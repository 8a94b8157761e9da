// Cell, exposure and peg edits of the timeline: blank and numbered cells,
// frames across all elements, exposures, cycles, the start, duration and
// loops of a bar, extended exposures, the sound element editor, cleared pegs,
// updates from templates and duplicated drawings. Each is one undo step on the
// project's undo manager under its own label; a cancelled dialog, or an edit
// that finds nothing to change, records nothing and keeps the history.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/dialogs/DS_CellDialogs.h"
#include "exposuresheet/dialogs/DS_ValidateDrawingsDlg.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_ReplaceCellsCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/sound/SE_SoundLevelEditing.h"
#include "sheetcommands/templates/DC_UpdateFromTemplate.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/layers/TL_Track.h"
#include "timeline/toolkit/TL_BasicWindow.h"

#include <QApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Kind = AS_DopeSheetLevelType::Kind;

// The parent of the edits' dialogs: the application's window in front.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// The kinds whose motion the peg and interval edits reach.
bool isMotionKind(int kind)
{
    return kind == Kind::kVectorDrawing || kind == Kind::kBitmap || kind == Kind::kPeg || kind == Kind::kMediaLink;
}

} // namespace

// ---- blank and numbered cells, frames ----

namespace {
// The cells go in at the current frame and their undo takes them out from the selection's top: the two
// must be one frame, or the undo would remove other cells.
void atTopFrame(AS_CellIterator& copy)
{
    if (!copy.IsEmptySelection())
        copy.SetCurrentPos(copy.GetTopFrame(), copy.GetCurrentPos().m_visIdx);
}
} // namespace

void TL_WebVorlLayerList::InsertBlankFrame()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !GetAnimationSet() || !undoManager())
        return;
    AS_CellIterator copy = *cursor;
    // A whole element selected stands for its cell at the current position, as for the blank cell's removal.
    if (copy.IsEmptySelection() || copy.IsWholeLevelsSelection())
        copy.SetSelectionToCurrentPos();
    atTopFrame(copy);
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kEmpty);
    const bool drawings = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::InsertBlankCellFlag);
    DC_CreateCellsCommand command(GetAnimationSet(), true, 1, drawings, copy, mode, currentSceneId());
    undoManager()->ExecuteCommand(&command, trText("Insert Blank Cell"));
}

namespace {
// The iterator's selection moved one frame down, for cells that go after it.
void moveBelow(AS_CellIterator& copy)
{
    const CSelection current = copy.GetCurrentPos();
    copy.SetSelection(copy.GetTopFrame() + 1, copy.GetLeftIdx(), copy.GetBottomFrame() + 1, copy.GetRightIdx());
    copy.SetCurrentPos(current.m_frame, current.m_visIdx);
}
} // namespace

void TL_WebVorlLayerList::createCells(AS_CellIterator& cells, DD_DropMode mode, unsigned count, bool before,
                                      bool numbered, const char* label)
{
    if (!GetAnimationSet() || !undoManager())
        return;
    AS_CellIterator copy = cells;
    if (!before)
        moveBelow(copy);
    atTopFrame(copy);
    DC_CreateCellsCommand command(GetAnimationSet(), true, count, numbered, copy, mode, currentSceneId());
    undoManager()->ExecuteCommand(&command, trText(label));
}

void TL_WebVorlLayerList::CreateNamedCell(AS_CellIterator& cells, DD_DropMode mode, unsigned count, bool before)
{
    createCells(cells, mode, count, before, true, "Create Numbered Cell");
}

void TL_WebVorlLayerList::AddEmptyCell(AS_CellIterator& cells, DD_DropMode mode, unsigned count, bool before)
{
    createCells(cells, mode, count, before, false, "Insert Blank Cell");
}

void TL_WebVorlLayerList::AddFrame(AS_CellIterator& cells, int count, int where)
{
    if (count <= 0)
        return;
    const int current = cells.GetCurrentFrame();
    if (where != 1)
        AddFrameImpl(cells, static_cast<unsigned>(count), current, false);
    else
        AddFrameImpl(cells, static_cast<unsigned>(count), current + 1, true);
}

void TL_WebVorlLayerList::AddFrameImpl(AS_CellIterator& cells, unsigned count, int frame, bool after)
{
    const int rows = GetNumberOfInternalLayers();
    if (!GetAnimationSet() || !undoManager() || rows == 0 || frame < 0)
        return;
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    AS_CellIterator copy = cells;
    copy.SetSelection(AS_COVisIdx::AllGroup, frame, 0, frame, rows - 1);
    copy.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
    DC_AddFramesCommand command(GetAnimationSet(), true, count, static_cast<unsigned>(frame), copy, after, mode,
                                currentSceneId());
    undoManager()->ExecuteCommand(&command, trText("Insert Blank Cell"));
}

// ---- exposure and cycles ----

void TL_WebVorlLayerList::SetExposureTo(int exposure)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !GetAnimationSet() || !undoManager())
        return;
    AS_CellIterator copy = *cursor;
    AS_NamedCellLevelInterface* level = copy.GetNamedCellLevel();
    if (!level)
        return;
    if (copy.IsEmptySelection())
        copy.SetSelectionToCurrentPos();
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    int blockStart = top;
    const int current = level->GetCurrentExposure(blockStart);
    if (exposure < 0) {
        CExposureDialog dialog(dialogParent());
        dialog.SetFrames(current);
        if (dialog.Exec() != 1)
            return;
        exposure = dialog.GetFrames();
    }
    std::vector<int> timing;
    level->GetRangeTiming(top, bottom, timing);
    if (timing.empty())
        return;
    DC_RestoreTimingCommand command(GetAnimationSet(), true, false, exposure, timing, bottom - top + 1, copy,
                                    currentSceneId());
    undoManager()->ExecuteCommand(&command, trText("Change Exposure"));
}

void TL_WebVorlLayerList::CreateCycle()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !GetAnimationSet() || !undoManager())
        return;
    DS_CreateCycleDlg dialog(dialogParent());
    if (dialog.Exec() != 1)
        return;
    DC_CycleCommand command(GetAnimationSet(), *cursor, currentSceneId(), dialog.GetCycle());
    undoManager()->ExecuteCommand(&command, trText("Create Cycle"));
}

void TL_WebVorlLayerList::ExtendLevel()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol levels;
    if (!cursor || !GetAnimationSet() || !undoManager() || !GetSelectedLayerRange(levels, true, true, false, true) ||
        levels.empty())
        return;
    DC_ExtendLevels extend(GetAnimationSet(), levels, *cursor);
    DS_ExtendExposureDlg dialog(cursor->GetTopFrame(), dialogParent());
    extend.setDialog(&dialog);
    if (UT_Command* inverse = extend.Execute())
        undoManager()->AddUndo(inverse, trText("Change Exposure"));
}

// ---- the bar prompts ----

int TL_WebVorlLayerList::GetLoopUnit(const TL_Layer* layer)
{
    if (const auto* peg = dynamic_cast<const TL_PegLayer*>(layer))
        return std::max(peg->GetPegDuration() - 1, 0);
    if (const auto* effect = dynamic_cast<const TL_EffectLayer*>(layer))
        return std::max(effect->GetEffectDuration(), 0);
    return 0;
}

int TL_WebVorlLayerList::GetLoopCount(const TL_Layer* layer)
{
    const int unit = GetLoopUnit(layer);
    if (unit <= 0)
        return 0;
    const int frames = layer->GetTrack()->GetNumberOfFrames();
    // A peg's loops share their boundary frames: n loops of unit frames take unit * n + 1.
    return dynamic_cast<const TL_PegLayer*>(layer) ? (frames - 1) / unit : frames / unit;
}

namespace {
// The prompt's answer kept inside what it offered: a value typed past the
// validator's range never reaches the scene.
int withinPrompt(int value, int minimum, int maximum) { return std::clamp(value, minimum, maximum); }
} // namespace

bool TL_WebVorlLayerList::ChangeBarStartFrame(TL_BasicWindow& window)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return false;
    TL_Track* track = layer->GetTrack();
    // Frames are shown one-based; the bar must still end inside the scene.
    const int minimum = 1;
    const int maximum = GetMaxNumberOfFrames() - track->GetNumberOfFrames() + 1;
    if (maximum < minimum)
        return false;
    int value = track->GetStartFrame() + 1;
    if (!window.ShowIntegerInputDialog(trText("Change the Start Frame"), trText("Enter the New Start Frame:"), minimum,
                                       maximum, value))
        return false;
    value = withinPrompt(value, minimum, maximum);
    track->SetStartFrame(value - 1, true);
    UpdateInternalBarFirstFrame(index, nullptr);
    MarkForUpdate(true);
    return true;
}

bool TL_WebVorlLayerList::ChangeDuration(TL_BasicWindow& window)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    if (!layer)
        return false;
    TL_Track* track = layer->GetTrack();
    const int minimum = 2;
    const int maximum = GetMaxNumberOfFrames() - track->GetStartFrame();
    // A bar starting past the last frame but one has no room for two frames: no prompt.
    if (maximum < minimum)
        return false;
    const int frames = track->GetNumberOfFrames();
    int value = frames;
    if (!window.ShowIntegerInputDialog(trText("Change Duration"), trText("Enter the New Duration:"), minimum, maximum,
                                       value))
        return false;
    value = withinPrompt(value, minimum, maximum);
    // A motion as long as its bar follows the bar; a longer one is cut to it, a shorter one kept.
    if (auto* peg = dynamic_cast<TL_PegLayer*>(layer))
        peg->SetPegDuration(peg->GetPegDuration() == frames ? value : std::min(value, peg->GetPegDuration()));
    else if (auto* effect = dynamic_cast<TL_EffectLayer*>(layer))
        effect->SetEffectDuration(effect->GetEffectDuration() == frames ? value
                                                                         : std::min(value, effect->GetEffectDuration()));
    track->SetNumberOfFrames(value, true);
    UpdateInternalBarDuration(index, false, false, false);
    MarkForUpdate(true);
    return true;
}

bool TL_WebVorlLayerList::ChangeNumberOfLoops(TL_BasicWindow& window)
{
    const int index = GetInternalSelection().GetFirstLayer();
    TL_Layer* layer = GetInternalLayer(index);
    const int unit = GetLoopUnit(layer);
    // A loop of no frames cannot be counted: no prompt, nothing divided by it.
    if (!layer || unit <= 0)
        return false;
    TL_Track* track = layer->GetTrack();
    const int minimum = 0;
    const int maximum = (GetMaxNumberOfFrames() - track->GetStartFrame()) / unit;
    int value = GetLoopCount(layer);
    if (!window.ShowIntegerInputDialog(trText("Change Loops"), trText("Enter the Number of Loops:"), minimum, maximum,
                                       value))
        return false;
    const int loops = std::max(withinPrompt(value, minimum, maximum), 1);
    const int frames = dynamic_cast<TL_PegLayer*>(layer) ? unit * loops + 1 : unit * loops;
    track->SetNumberOfFrames(frames, true);
    UpdateInternalBarDuration(index, false, false, false);
    MarkForUpdate(true);
    return true;
}

// ---- sound ----

void TL_WebVorlLayerList::EditSelection()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    SE_SoundLevelEditing* editing = SE_SoundLevelEditing::GetInstance();
    // Without the media subsystem's editor there is nothing to edit with.
    if (!editing || !cursor || !GetAnimationSet() || !undoManager())
        return;
    GUT_ProgressWnd progress(dialogParent(), "EditSoundElement", false);
    std::unique_ptr<SE_SoundLevelEditorDlg> dialog = editing->CreateEditorDialog(dialogParent());
    std::unique_ptr<SE_EditSoundLevelCmd> command =
        editing->CreateEditCommand(GetAnimationSet(), *cursor, currentSceneId());
    if (!dialog || !command)
        return;
    command->setProgressWnd(&progress);
    command->setDialog(dialog.get());
    const TL_Layer* layer = GetInternalLayer(GetInternalSelection().GetFirstLayer());
    const unsigned long colour = layer ? layer->GetTrack()->GetBarColor() : 0;
    if (command->EditProperties(colour))
        undoManager()->ExecuteCommand(command.get(), trText("Edit Sound Element"));
}

// ---- pegs ----

void TL_WebVorlLayerList::ClearPeg(const DopeSheetLevelId& level, UT_ComplexCommand* into)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !GetAnimationSet())
        return;
    const int index = order->GetIdxFromLevelId(level);
    if (index < 0 || !dynamic_cast<AS_PegLevelBase*>(internalLevel(index)))
        return;
    auto command = std::make_unique<DC_UpdatePegCommand>(GetAnimationSet(), level, DC_UpdatePegCommand::ePegClear,
                                                         DC_UpdatePegCommand::stPegData_t(), currentSceneId());
    if (into) {
        into->AddCommand(command.release());
        return;
    }
    if (undoManager())
        undoManager()->ExecuteCommand(command.get(), trText("Clear Peg"));
}

void TL_WebVorlLayerList::ClearSelectedPegs()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !undoManager())
        return;
    const TL_Selection remembered = GetSelection();
    UT_ComplexCommand complex;
    AS_COVisIdxCol levels;
    GetSelectedLayerRange(levels, true, true, false, false);
    for (const AS_COVisIdx& entry : levels) {
        AS_DopeSheetLevelObj* level = internalLevel(order->GetIdxFromVisIdx(entry));
        if (level && isMotionKind(level->GetLevelType()))
            ClearPeg(level->GetLevelId(), &complex);
    }
    // Nothing to clear keeps the history as it is: no empty step.
    if (!complex.IsEmpty())
        undoManager()->ExecuteCommand(&complex, trText("Clear Peg"));
    SetSelection(remembered);
    MarkForUpdate(true);
}

// ---- drawings ----

void TL_WebVorlLayerList::UpdateDrawingFromTemplate()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol levels;
    if (!cursor || !GetAnimationSet() || !undoManager() || !GetSelectedLayerRange(levels, true, true, false, false) ||
        levels.empty())
        return;
    const TL_Selection remembered = GetSelection();
    DC_UpdateFromTemplate update(GetAnimationSet(), *cursor, levels);
    DD_DrawingUpdateInfoCol records;
    update.CheckChangedDrawings(records);
    DS_ValidateDrawingsDlg dialog(records, dialogParent());
    if (dialog.Exec() == 1) {
        if (UT_ComplexCommand* inverse = update.Update(records, dialog.GetUpdateColor()))
            undoManager()->AddUndo(inverse, trText("Update Drawings"));
    }
    SetSelection(remembered);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::DuplicateDrawing()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_CompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    AS_COVisIdxCol levels;
    if (!order || !GetAnimationSet() || !undoManager() || !GetSelectedLayerRange(levels, true, true, false, false) ||
        levels.empty())
        return;
    const TL_Selection remembered = GetSelection();
    const int frame = cursor->GetCurrentFrame();
    // The drawing elements showing a drawing at the current frame.
    AS_COVisIdxCol drawings;
    for (const AS_COVisIdx& entry : levels) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(internalLevel(order->GetIdxFromVisIdx(entry)));
        if (level && frame >= 0 && level->GetDrawing(static_cast<unsigned>(frame)))
            drawings.push_back(entry);
    }
    if (!drawings.empty()) {
        // Each block from the current frame on gets the new drawing; undoing takes the new drawings
        // away and puts the blocks' cells back as they were.
        DC_DuplicateDrawingCmd duplicate(GetAnimationSet(), true, *cursor, currentSceneId(), drawings);
        if (UT_Command* inverse = duplicate.Execute())
            undoManager()->AddUndo(inverse, trText("Duplicate Drawing Exposure"));
    }
    SetSelection(remembered);
    MarkForUpdate(true);
}
