// Drops on the timeline: a payload dropped on the layers side becomes new
// elements there (outside files are imported on the next pass of the event
// loop), a payload dropped on a track becomes cells at the frame under it,
// whole bars dragged along their tracks move their starts. Each drop is one
// undo step: "Insert Files" when it opened the undo mark itself, or a part
// of the step of the timeline's own drag that is in progress.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "timeline/dialogs/TL_PasteSpecialDlg.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_Track.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const char* const kInsertErrors = "Following errors occurred during insertion:";

// The context is spelled out because these free functions have no class of their own to translate
// under. Changing it would lose the existing translations.
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("TL_WebVorlLayerList", text)); }

// A drop on the layers side: its command recorded, and the mark it opened
// closed as "Insert Files", or cancelled when the drop made nothing.
void recordLayerDrop(UT_UndoRedoManager& undo, std::unique_ptr<UT_Command> command, bool opened)
{
    // AddUndo takes over the released command, and must come before the mark is closed so that the
    // command falls inside the step. When opened is false the mark belongs to someone else and is
    // neither closed nor cancelled here.
    if (command) {
        undo.AddUndo(command.release(), UT_String("internal timeline drop (left part)"));
        if (opened)
            undo.CloseUndoMark(Tr("Insert Files"));
    } else if (opened) {
        undo.CancelUndoMark();
    }
}

// The payload's parts go back to the drag object, which owns them, before
// the adapter that borrowed them is destroyed.
struct GiveBack {
    DD_DragObject& adapter;
    // Being a destructor, it also runs when the drop throws. Declare the guard after its adapter:
    // locals are destroyed in reverse order, so the parts are released while the adapter still
    // exists.
    ~GiveBack()
    {
        adapter.ReleaseDragDataObject();
        adapter.ReleaseDragObjectDescriptor();
        adapter.ReleaseDragBmpList();
    }
};

void UpdateCameraSettings(CDopeSheetObj& scene, CAnimationSetObj* project)
{
    // Sizes are held at 0 or more before the cast, since a width of -1 would turn into 4294967295.
    // Without a project the scene is left alone.
    if (project)
        scene.UpdateCameraSettings(static_cast<unsigned>(std::max(0, project->GetCameraWidth())),
                                   static_cast<unsigned>(std::max(0, project->GetCameraHeight())));
}

// Collected import errors are never dropped unseen: shown under the
// insertion heading, which empties the list.
void ShowImportErrors()
{
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    if (importer && !importer->GetErrors().empty())
        importer->ShowError(Tr(kInsertErrors));
}

} // namespace

// ---- outside files ----

std::vector<UT_String> TL_WebVorlLayerList::ScreenDroppedFiles(const std::vector<UT_String>& paths,
                                                               std::vector<UT_String>& refused)
{
    std::vector<UT_String> readable;
    for (const UT_String& path : paths) {
        const QFileInfo info(path.ToQString());
        // isFile turns folders away. Each path goes to exactly one of the two lists, in its
        // original order; refused is added to, not cleared first.
        if (!path.empty() && info.isFile() && info.isReadable())
            readable.push_back(path);
        else
            refused.push_back(path);
    }
    return readable;
}

void TL_WebVorlLayerList::DropExtFile()
{
    // The pending drop is taken and reset before anything else, so a further timer shot finds
    // nothing to do and cannot import the same files twice.
    ExtFileDrop drop = m_extDrop;
    m_extDrop = ExtFileDrop();
    if (!drop.pending)
        return;
    UT_UndoRedoManager* undo = undoManager();
    AS_CellIteratorObservable* cursor = GetCellIterator();
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    // The pending drop is already gone at this point, so without a scene or an undo manager it is
    // given up, not tried again.
    if (!undo || !scene || !order)
        return;
    // The drop's own step is opened here, not at the drop: whatever the
    // user did since the drop stays a step of its own.
    const bool opened = drop.openedUndoMark && !undo->IsUndoMarkOpen();
    if (opened)
        undo->OpenUndoMark();

    // The element the files were dropped at, wherever it is now.
    int target = drop.target;
    // The row may have shifted since the drop, so it is looked up by level id. If the level has
    // moved from 3 to 5, the target is 5, or 6 when dropped below it. If the level is no longer
    // found, the row noted at the drop stands.
    if (drop.targetLevel.IsValid()) {
        const int now = order->GetIdxFromLevelId(drop.targetLevel);
        if (now != -1)
            target = now + (drop.below ? 1 : 0);
    }
    // A target equal to the size is kept, as the place after the last row; one beyond it becomes
    // -1.
    if (target > order->GetSize())
        target = -1;

    // Only readable files are imported; each other one is named in the errors.
    std::vector<UT_String> refused;
    const std::vector<UT_String> paths = ScreenDroppedFiles(drop.paths, refused);
    DC_AbstractFileImporter* importer = DC_AbstractFileImporter::_instance;
    for (const UT_String& path : refused) {
        const UT_String message = UT_FormatMessage(Tr("Cannot import file %S").c_str(), path.c_str());
        if (importer)
            importer->AddError(message);
        else
            UT_WarningMessage(message);
    }

    std::unique_ptr<UT_Command> command;
    // With no readable file command stays null, and recordLayerDrop then cancels a mark opened
    // above.
    if (!paths.empty()) {
        try {
            // The adapter borrows the progress window and the options, so both are declared before
            // it and outlive it.
            GUT_ProgressWnd progress(nullptr, "DropExtFile", false);
            std::unique_ptr<UT_ImportOptionDlg> options = UT_ImportOptionDlg::Make(0, GUT_MainWindow::Get());
            // Created here for the adapter, unlike the parts of a drag payload, so no GiveBack
            // takes it away again.
            auto* descriptor = new DD_DragExternalFileDescriptor();
            descriptor->m_paths = paths;
            DD_FileDragAdapter adapter(new DD_DragObjectDataList, descriptor, options.get(), &progress);
            DD_DropMode mode = drop.mode;
            // The write mode for inserting, set on a copy so the other choices of the drop carry
            // over.
            mode.SetWriteMode(1);
            command.reset(adapter.DropToDopsheetObject(*scene, *order, mode, true,
                                                       AS_COVisIdx(AS_COVisIdx::AllGroup, target), 0, drop.flag,
                                                       GetAnimationSet(), true));
            UpdateCameraSettings(*scene, GetAnimationSet());
        } catch (const std::exception& e) {
            // Dropping the command makes recordLayerDrop take the path of a drop that made
            // nothing.
            command.reset();
            UT_ErrorMessage(UT_String(e.what()));
        }
    }
    ShowImportErrors();

    recordLayerDrop(*undo, std::move(command), opened);
    // Selections hold row numbers, which new elements may shift, so the selection is emptied
    // before listeners are told.
    SetInternalSelection(TL_Selection());
    NotifySelectionListeners();
    MarkForUpdate(true);
    NotifyListeners(0);
}

// ---- the layers side ----

void TL_WebVorlLayerList::ExternalMoveOnLayer(TL_DragObject& drag, DD_DropMode& mode, int row, PL_Keyboard::Flags,
                                              bool asChild, bool below)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    UT_UndoRedoManager* undo = undoManager();
    auto* dd = dynamic_cast<TL_DDDragObject*>(&drag);
    DD_DragObject* payload = dd ? dd->GetNativeDragObject() : nullptr;
    // A null payload is let through here, because outside files can arrive with only a descriptor.
    // The check after the parts are read turns away drops that have neither.
    if (!scene || !order || !undo || !dd)
        return;

    DD_DragParts parts;
    const DD_DragExternalFileDescriptor* outside = nullptr;
    try {
        if (payload) {
            parts = DD_DragUtil::GetDragParts(*payload);
            outside = parts.externalFiles;
        } else if (dd->GetDescriptor()) {
            // Outside files travel whole in the descriptor.
            const DD_DragLevelDescriptorList* levels = nullptr;
            const DD_DragFileDescriptor* file = nullptr;
            const DD_DragObjectDescriptorList* list = nullptr;
            DD_DragUtil::GetDragDescriptorInfo(*dd->GetDescriptor(), levels, outside, file, list);
        }
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
        return;
    }
    if (!payload && !outside)
        return;
    // Turns the row on screen into the layer's internal index. Anything outside the visible rows,
    // such as the empty space under them, becomes -1.
    const int mapped = row >= 0 && row < GetNumberOfLayers() ? GetVisibleLayerList()[static_cast<size_t>(row)] : -1;

    if (outside) {
        // Imported after the drop event has returned, by DropExtFile.
        ExtFileDrop pending;
        // The paths are copied, as the drag object need not outlive the event while the import
        // runs later.
        pending.paths = outside->m_paths;
        // Indices name the slot to insert at: dropping below index 3 gives 4, above it 3. The
        // value -1 is passed on without the shift.
        pending.target = mapped == -1 ? -1 : mapped + (below ? 1 : 0);
        pending.flag = asChild;
        pending.mode = mode;
        pending.openedUndoMark = !undo->IsUndoMarkOpen();
        // Kept beside the index so that DropExtFile can find the same element again after rows
        // have moved.
        pending.targetLevel = mapped == -1 ? DopeSheetLevelId() : GetLevelIds()[static_cast<size_t>(mapped)];
        pending.below = below;
        SetPendingExtFileDrop(pending);
        // The slot is found by its name at run time, so DropExtFile must remain a Qt slot with no
        // parameters. With this as the receiver, the call is dropped if the list is destroyed
        // first.
        QTimer::singleShot(1, this, SLOT(DropExtFile()));
        return;
    }

    // Remembers who opened the mark. During the timeline's own drag one is already open, and
    // closing it here would cut that step short.
    const bool opened = !undo->IsUndoMarkOpen();
    if (opened)
        undo->OpenUndoMark();
    std::unique_ptr<UT_Command> command;
    try {
        // File parts are tried first, then levels. A payload with neither, or levels dropped as a
        // link, leaves command null, so nothing is recorded.
        if (parts.file && parts.fileDescriptor) {
            const int index = mapped == -1 ? -1 : mapped + (below ? 1 : 0);
            GUT_ProgressWnd progress(nullptr, "ExternalMoveOnLayer", false);
            std::unique_ptr<UT_ImportOptionDlg> options = UT_ImportOptionDlg::Make(0, GUT_MainWindow::Get());
            DD_FileDragAdapter adapter(parts.file, parts.fileDescriptor, parts.bitmaps, options.get(), &progress);
            GiveBack giveBack{adapter};
            // mode is a reference to the caller's object, so the write mode is changed on a copy.
            DD_DropMode fileMode = mode;
            fileMode.SetWriteMode(1);
            command.reset(adapter.DropToDopsheetObject(*scene, *order, fileMode, true,
                                                       AS_COVisIdx(AS_COVisIdx::AllGroup, index), 0, asChild,
                                                       GetAnimationSet(), true));
            UpdateCameraSettings(*scene, GetAnimationSet());
        } else if (parts.levels && parts.levelDescriptors && !mode.IsLink()) {
            DD_CellItrDragAdapter adapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
            GiveBack giveBack{adapter};
            DD_DropMode levelMode = mode;
            levelMode.SetWriteMode(1);
            command.reset(adapter.DropToDopsheetObject(GetAnimationSet(), *scene, *order, levelMode, true,
                                                       AS_COVisIdx(AS_COVisIdx::AllGroup, mapped), 0, asChild));
            UpdateCameraSettings(*scene, GetAnimationSet());
        }
    } catch (const std::exception& e) {
        // The command is destroyed unrecorded, and a mark opened above is cancelled in
        // recordLayerDrop.
        command.reset();
        UT_ErrorMessage(UT_String(e.what()));
    }
    recordLayerDrop(*undo, std::move(command), opened);
    SetInternalSelection(TL_Selection());
    NotifySelectionListeners();
    MarkForUpdate(true);
    if (MustDrawSoundWaveforms())
        RecomputeWaveforms();
    NotifyListeners(0);
}

// ---- the tracks side ----

void TL_WebVorlLayerList::ExternalMoveOnTrack(TL_DragObject& drag, DD_DropMode& mode, int row,
                                              PL_Keyboard::Flags keys, int frame, int delta, bool internal)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    UT_UndoRedoManager* undo = undoManager();
    if (!scene || !order || !undo)
        return;

    // Whole bars of the timeline's own selection: their starts move.
    if (internal && !GetSelection().HasCellSelected()) {
        AS_COVisIdxCol layers;
        GetSelectedLayerRange(layers, true, false, false, false);
        for (const AS_COVisIdx& layer : layers) {
            TL_Layer* moved = GetInternalLayer(layer.GetIndex());
            // Layers without frames have no bar to move and are skipped. A bar starting at 5 with
            // delta -2 goes to 3.
            if (moved && moved->GetTrack()->GetNumberOfFrames() >= 1)
                moved->GetTrack()->SetStartFrame(moved->GetTrack()->GetStartFrame() + delta, true);
        }
        // A second pass, so the bars are updated only once the starts of the whole selection have
        // been moved.
        for (const AS_COVisIdx& layer : layers)
            UpdateInternalBarFirstFrame(layer.GetIndex(), nullptr);
        return;
    }

    auto* dd = dynamic_cast<TL_DDDragObject*>(&drag);
    DD_DragObject* payload = dd ? dd->GetNativeDragObject() : nullptr;
    if (!payload)
        return;
    DD_DragParts parts;
    try {
        parts = DD_DragUtil::GetDragParts(*payload);
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
        return;
    }

    if (keys.IsDragDropSpecialKeyPressed()) {
        std::unique_ptr<TL_PasteSpecialDlg> made;
        TL_PasteSpecialDlgIntr* dialog = m_pasteSpecial;
        // A dialog already set in m_pasteSpecial is used and stays with its owner. Otherwise a
        // temporary one is made, which made destroys at the end of this block.
        if (!dialog) {
            made = std::make_unique<TL_PasteSpecialDlg>(TL_PasteSpecialDlgIntr::kDragAndDrop, nullptr);
            dialog = made.get();
        }
        dialog->SetDropMode(m_dropModes[1]);
        // Nothing has been changed yet, so cancelling leaves the cells, the history and the
        // remembered mode as they were.
        if (dialog->Exec() != 1)
            return;
        // Stored in the list, so later drops without the special key start from this choice as
        // well.
        m_dropModes[1] = dialog->GetDropMode();
    }

    const int mapped = row >= 0 && row < GetNumberOfLayers() ? GetVisibleLayerList()[static_cast<size_t>(row)] : -1;
    // A looping peg under the drop keeps its loop settings.
    AS_PegLevelBase* peg = nullptr;
    bool loopFlag = false;
    AS_PegLevelBase::enPegLoopTypes_t loopType = AS_PegLevelBase::LoopCycles;
    int loopValue = 0;
    int pegStart = 0;
    DopeSheetLevelId pegLevel;
    // The loop settings are copied as plain values, together with the level id, because the drop
    // may replace or remove the peg object. Afterwards peg serves only as a sign that there was
    // one; the object is fetched again by id.
    if (mapped >= 0 && mapped < order->GetSize()) {
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(mapped));
        peg = dynamic_cast<AS_PegLevelBase*>(level);
        if (peg) {
            loopFlag = peg->GetLoopFlag();
            loopType = peg->GetLoopType();
            loopValue = peg->GetLoopValue();
            pegStart = peg->GetStartFrame();
            pegLevel = level->GetLevelId();
        }
    }

    DD_DropMode work = m_dropModes[1];
    // Shift picks write 1 and read 0, the insert pair that insertMode in the clipboard code also
    // uses. Both modes are set in either branch, so those remembered from the dialog never reach
    // the drop.
    if (keys.IsShiftPressed()) {
        work.SetWriteMode(1);
        work.SetReadMode(0);
    } else {
        work.SetWriteMode(2);
        work.SetReadMode(1);
    }
    if (parts.file) {
        const UT_Id id = parts.file->GetGuid();
        // The template is looked up to pass on its version as well. If the project has no such
        // node, the version id is 0.
        const auto* node = GetAnimationSet() ? dynamic_cast<const TB_TemplateNode*>(
                                                   static_cast<TB_Node*>(GetAnimationSet()->FindTemplateNode(id)))
                                             : nullptr;
        work.SetTemplateSource(id, node ? node->GetVersionId() : UT_Id(0));
        work.SetCreateKeyframe(false);
    }
    // Whether this is a copy, a move or a link comes from the current drag and replaces what the
    // dialog left in the mode.
    work.SetCopy(mode.IsCopy());
    work.SetMove(mode.IsMove());
    work.SetLink(mode.IsLink());
    // A remembered drawing mode of 1 is kept; any other gives way to the one of this drag.
    if (m_dropModes[1].GetDrawingMode() != 1)
        work.SetDrawingMode(mode.GetDrawingMode());

    // A move takes the dragged cells from where they were first.
    if (internal && !keys.IsDragCopyKeyPressed()) {
        // The selection is set on a copy of the cursor, so the timeline's cursor keeps its
        // position.
        AS_CellIterator source = *cursor;
        SetSelectionOnIterator(GetInternalSelection(), source, true, false, false);
        DC_RemoveCellsCommand remove(GetAnimationSet(), true, source, m_dropModes[1], currentSceneId(), frame);
        undo->ExecuteCommand(&remove, Tr("Delete Cells"));
    }

    const bool opened = !undo->IsUndoMarkOpen();
    if (opened)
        undo->OpenUndoMark();
    std::unique_ptr<UT_Command> command;
    unsigned levels = 0, frames = 0;
    try {
        // A payload from elsewhere lands on the one row under the pointer. The timeline's own
        // cells go back to the selected layers, whatever row they were dropped on.
        if (!internal) {
            GUT_ProgressWnd progress(nullptr, "ExternalMoveOnTrack", false);
            command.reset(DD_DragUtilCmd::DropObjectToDopeSheet(*payload, &progress, nullptr, work,
                                                                GetAnimationSet(), *scene, *order,
                                                                AS_COVisIdx(AS_COVisIdx::AllGroup, mapped), frame,
                                                                false, false, false, true, levels, frames));
        } else {
            AS_COVisIdxCol layers;
            // Without a selected range command stays null, and the drop counts as having made
            // nothing.
            if (GetSelectedLayerRange(layers, false, false, false, false))
                command.reset(DD_DragUtilCmd::DropObjectToDopeSheet(*payload, work, GetAnimationSet(), *scene,
                                                                    *order, layers, frame, false, false, false, true,
                                                                    levels, frames));
        }
    } catch (const std::exception& e) {
        command.reset();
        UT_ErrorMessage(UT_String(e.what()));
    }
    // Noted now, because release() below empties command and later steps still need to know.
    const bool dropped = command != nullptr;
    if (command)
        undo->AddUndo(command.release(), UT_String("internal timeline drop"));
    MarkForUpdate(false);
    if (MustDrawSoundWaveforms())
        RecomputeWaveforms();

    // The peg commands run before the mark is closed, so one undo takes back both the drop and the
    // restored loop.
    if (peg && dropped) {
        AS_DopeSheetLevelObj* now = scene->GetLevelPtr(pegLevel);
        auto* still = dynamic_cast<AS_PegLevelBase*>(now);
        // Restores the loop when the drop fell inside it or left the peg shorter than the loop
        // value. With start 10 and value 8, frames 10 to 16 count as inside: 16 + 1 is below 18,
        // while 17 + 1 is not. A peg that is gone after the drop is skipped.
        if (still && ((frame >= pegStart && frame + 1 < pegStart + loopValue) || still->GetPegDuration() < loopValue)) {
            DC_UpdatePegCommand::stPegData_t data;
            data.value = loopValue;
            data.loopType = loopType;
            data.flag1 = loopFlag;
            // Each command writes just the setting named by its kind, so three are run from the
            // same data to restore flag, type and value.
            for (auto kind : {DC_UpdatePegCommand::ePegLoopFlag, DC_UpdatePegCommand::ePegLoopType,
                              DC_UpdatePegCommand::ePegLoopValue}) {
                DC_UpdatePegCommand restore(GetAnimationSet(), pegLevel, kind, data, currentSceneId());
                undo->ExecuteCommand(&restore, UT_String("setLoopFlag"));
            }
        }
    }
    // A mark that was already open is left for its owner to close, which keeps the drop inside the
    // running drag's step.
    if (opened) {
        if (dropped)
            undo->CloseUndoMark(Tr("Insert Files"));
        else
            undo->CancelUndoMark();
    }
    NotifyListeners(0);
}
