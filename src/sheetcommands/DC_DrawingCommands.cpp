/*
 * Carries out clear, unclear, remove and unremove on whole drawings, each working from a stream
 * written in its constructor and read back in Execute. Because an inverse that holds content takes
 * its snapshot while being constructed, it has to be made before the model is touched. Streams are
 * purely sequential: reader and writer walk the same selection in the same order, and each record
 * must be consumed even when its target no longer exists. Scenes, levels and drawings are found
 * again by id on each run, and missing ones are mostly skipped.
 */
#include "sheetcommands/DC_DrawingCommands.h"

#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/CFunctionBase.h"

namespace {

using Kind = AS_DopeSheetUpdateData::enNotifKind;

// Resolves the common level id that drawing keys carry. The result is null for a missing scene, a
// missing level and a level that is not a drawing level, so callers need a single test.
AS_DrawingLevelObj* DrawingLevel(CDopeSheetObj* scene, const AS_CommonLevelId& common)
{
    return scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(common)) : nullptr;
}

// Cells name their element by its own level id, not by the common id in a drawing key, hence the
// separate lookup.
AS_DrawingLevelObj* CellLevel(CDopeSheetObj* scene, const DopeSheetLevelId& level)
{
    return scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(level)) : nullptr;
}

// Empties a cell in place: read mode "empty", no peg function touched but
// rotation.
void EmptyCell(CDopeSheetObj* scene, const DC_DrawingSelection::CellInfo& cell)
{
    AS_DrawingLevelObj* level = CellLevel(scene, cell.m_levelId);
    if (!level || cell.m_frame < 0)
        return;
    // Rotation is not switched off, so the rotation key at this frame is lost with the cell.
    // DC_UnRemoveDrawingCommand keeps copies of the rotation functions for that reason.
    DD_DropMode mode;
    mode.SetReadMode(DD_DropMode::kEmpty);
    mode.SetVelocity(false);
    mode.SetMotion(false);
    mode.SetScaling(false);
    mode.SetSkew(false);
    mode.SetPivotPath(false);
    level->DeleteCells(cell.m_frame, 1, mode);
}

// Accepts a null proxy, so callers can pass on the result of Notifier() unchecked when the command
// is silent.
void Notify(AS_DopeSheetNotifProxy* proxy, Kind kind, const AS_DrawingKey& key, CDopeSheetObj* scene,
            AS_DopeSheetLevelObj* level, AS_DopeSheetDrawingObj* drawing)
{
    if (proxy && scene)
        proxy->NotifyDrawingLevel(nullptr, kind, key, *scene, level, drawing);
}

DC_DrawingSelection ReadSelection(CPersistentStore& store)
{
    DC_DrawingSelection selection;
    store >> selection;
    return selection;
}

// Removes a drawing the way the remove command does: announced, deleted
// from its level (or given the entry's content), its cells emptied.
void TakeDrawingAway(AS_DopeSheetNotifProxy* proxy, CDopeSheetObj* scene, AS_DrawingLevelObj* level,
                     const DC_DrawingSelection::DrawingInfo& entry)
{
    const AS_DrawingKey& key = entry.GetKey();
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(key.GetDrawingId());
    // Both notices go out while the drawing still exists and can be inspected. The closing
    // DrawingRemoved passes null, since the object may be deleted by then.
    Notify(proxy, AS_DopeSheetUpdateData::DrawingRemoving, key, scene, level, drawing);
    Notify(proxy, AS_DopeSheetUpdateData::DrawingCleared, key, scene, level, drawing);
    // An entry with content keeps its drawing id and only has what is behind it replaced; its
    // cells are emptied below all the same.
    if (entry.GetContent())
        level->SetDrawingFromDataStore(key.GetDrawingId(), entry.GetContent(), scene->GetDopeSheetId());
    else
        level->DeleteDrawing(key.GetDrawingId());
    for (const DC_DrawingSelection::CellInfo& cell : entry.GetCells())
        EmptyCell(scene, cell);
    Notify(proxy, AS_DopeSheetUpdateData::DrawingRemoved, key, scene, level, nullptr);
}

} // namespace

// ---- clear ----

DC_ClearDrawingCommand::DC_ClearDrawingCommand(CAnimationSetObj* project, bool notify,
                                               const AS_CellIterator& iterator, AS_DopeSheetId scene)
    : DC_DrawingSnapshotCommand(project, notify, iterator, scene)
{
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(iterator, false);
    keep(selection);
}

DC_ClearDrawingCommand::DC_ClearDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection,
                                               bool notify, const AS_CellIterator& iterator, AS_DopeSheetId scene)
    : DC_DrawingSnapshotCommand(project, notify, iterator, scene)
{
    keep(selection);
}

void DC_ClearDrawingCommand::keep(const DC_DrawingSelection& selection)
{
    // Keys only: the clear never touches cells.
    DC_DrawingSelection keys;
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it)
        keys.AddDrawing(it->GetKey());
    *m_snapshot.Writer() << keys;
}

// The iterator is rebound after the base has restored the scene, so that Execute and the copy to
// the global iterator work with the live scene and not with one bound when the command was made.
void DC_DrawingSnapshotCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

// Works in two passes. The first only looks for a drawing that still exists, so that a command
// with nothing to do leaves before an inverse is made; the second does the clearing.
UT_Command* DC_ClearDrawingCommand::Execute()
{
    const DC_DrawingSelection selection = ReadSelection(*m_snapshot.Reader());
    CDopeSheetObj* scene = GetScene();
    bool any = false;
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        AS_DrawingLevelObj* level = DrawingLevel(scene, it->GetKey().GetCommonLevelId());
        any = any || (level && level->GetDrawing(it->GetKey().GetDrawingId()));
    }
    if (!any) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Must come before the loop below: the constructor writes the art into its snapshot, and after
    // DeleteDrawing there would be none left to store.
    auto* inverse = new DC_UnClearDrawingCommand(GetProject(), selection, IsNotify(), m_iterator, GetSceneId());
    AS_DopeSheetNotifProxy* proxy = Notifier();
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        AS_DrawingLevelObj* level = DrawingLevel(scene, it->GetKey().GetCommonLevelId());
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(it->GetKey().GetDrawingId()) : nullptr;
        // One existing drawing is enough to get here, so others may be missing. The inverse has
        // written a 0 for those, which keeps its stream in step with the selection.
        if (!drawing)
            continue;
        // Sent before the art goes, so observers still see the drawing as it was.
        Notify(proxy, AS_DopeSheetUpdateData::DrawingCleared, it->GetKey(), scene, level, drawing);
        drawing->DeleteDrawing();
    }
    if (proxy) {
        CopyToGlobalIterator(m_iterator);
        // Closes the batch with a default key and no level, after the notices for single drawings.
        Notify(proxy, AS_DopeSheetUpdateData::DrawingRemoved, AS_DrawingKey(), scene, nullptr, nullptr);
    }
    return inverse;
}

// ---- unclear ----

DC_UnClearDrawingCommand::DC_UnClearDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection,
                                                   bool notify, const AS_CellIterator& iterator,
                                                   const AS_DopeSheetId& scene)
    : DC_DrawingSnapshotCommand(project, notify, iterator, scene)
{
    // The selection is written first because it tells the reader how many presence flags follow.
    std::unique_ptr<CPersistentStore> store = m_snapshot.Writer();
    AS_DrawingLevelObj* current = iterator.GetCurrentDrawingLevelPtr();
    store->SetColorContext(current ? current->GetPalettes() : nullptr, scene);
    *store << selection;
    CDopeSheetObj* sceneObj = GetScene();
    // Each entry gets a flag, followed by art only if the flag is 1. Three drawings with the
    // second missing give: selection, 1, art, 0, 1, art.
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        AS_DrawingLevelObj* level = DrawingLevel(sceneObj, it->GetKey().GetCommonLevelId());
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(it->GetKey().GetDrawingId()) : nullptr;
        CPersistentObjBase* art = drawing ? drawing->GetDrawingObj() : nullptr;
        *store << static_cast<int32_t>(art ? 1 : 0);
        // Throwing here leaves the drawings intact when a clear is building its inverse, because
        // the clear has not deleted anything yet.
        if (art && !store->StoreObject(art))
            throw DB_Exception(UT_String("The drawing ") + drawing->GetName() + " cannot be stored.");
    }
}

UT_Command* DC_UnClearDrawingCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    std::unique_ptr<CPersistentStore> store = m_snapshot.Reader();
    store->SetColorContext(scene ? scene->GetPalList() : nullptr, GetSceneId());
    const DC_DrawingSelection selection = ReadSelection(*store);
    AS_DopeSheetNotifProxy* proxy = Notifier();
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        int32_t present = 0;
        *store >> present;
        // No object follows a 0, so the next read is already the next entry's flag.
        if (present == 0)
            continue;
        // Loaded before the drawing is looked up, so the stream moves past the object even when
        // its drawing is gone. In that case the unique_ptr frees the unused art.
        std::unique_ptr<CPersistentObjBase> art(store->LoadDynamic());
        AS_DrawingLevelObj* level = DrawingLevel(scene, it->GetKey().GetCommonLevelId());
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(it->GetKey().GetDrawingId()) : nullptr;
        if (!drawing)
            continue;
        drawing->SetDrawingObj(art.release());
        Notify(proxy, AS_DopeSheetUpdateData::DrawingAdded, it->GetKey(), scene, level, nullptr);
    }
    Notify(proxy, AS_DopeSheetUpdateData::DrawingRestored, AS_DrawingKey(), scene, nullptr, nullptr);
    // This inverse can be made after the change, unlike the others here, because a clear command
    // stores only keys and reads no art from the model.
    return new DC_ClearDrawingCommand(GetProject(), selection, IsNotify(), m_iterator, GetSceneId());
}

// ---- remove ----

DC_RemoveDrawingCommand::DC_RemoveDrawingCommand(CAnimationSetObj* project, bool notify,
                                                 const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_DrawingSnapshotCommand(project, notify, iterator, scene)
{
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(iterator, true);
    keep(selection);
}

DC_RemoveDrawingCommand::DC_RemoveDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection,
                                                 bool notify, const AS_CellIterator& iterator,
                                                 const AS_DopeSheetId& scene)
    : DC_DrawingSnapshotCommand(project, notify, iterator, scene)
{
    keep(selection);
}

// Execute reads in this same order: the selection first, then the data stores of its entries.
void DC_RemoveDrawingCommand::keep(const DC_DrawingSelection& selection)
{
    std::unique_ptr<CPersistentStore> store = m_snapshot.Writer();
    *store << selection;
    selection.StoreDrawings(*store);
}

UT_Command* DC_RemoveDrawingCommand::Execute()
{
    std::unique_ptr<CPersistentStore> store = m_snapshot.Reader();
    DC_DrawingSelection selection = ReadSelection(*store);
    // Continues on the stream that ReadSelection has just advanced, so the two calls cannot be
    // swapped.
    selection.LoadDrawings(*store);
    CAnimationSetObj* project = GetProject();
    bool any = false;
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        // The scene comes from the drawing's key, not from GetScene(), so an entry is looked up in
        // the scene it names even if that is not the command's own.
        CDopeSheetObj* scene = project ? project->GetDopeSheet(it->GetKey().GetDopeSheetId()) : nullptr;
        AS_DrawingLevelObj* level = DrawingLevel(scene, it->GetKey().GetCommonLevelId());
        any = any || (level && level->GetDrawing(it->GetKey().GetDrawingId()));
    }
    if (!any) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Snapshots drawings, cells and rotation functions, all of which the loop below alters, so it
    // has to be built first.
    auto* inverse = new DC_UnRemoveDrawingCommand(project, selection, IsNotify(), m_iterator, GetSceneId());
    AS_DopeSheetNotifProxy* proxy = Notifier();
    CopyToGlobalIterator(m_iterator);
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        CDopeSheetObj* scene = project->GetDopeSheet(it->GetKey().GetDopeSheetId());
        AS_DrawingLevelObj* level = DrawingLevel(scene, it->GetKey().GetCommonLevelId());
        // The earlier test proved only that at least one drawing exists. A second entry with the
        // same key is also skipped here once the first has deleted the drawing.
        if (!level || !level->GetDrawing(it->GetKey().GetDrawingId()))
            continue;
        TakeDrawingAway(proxy, scene, level, *it);
    }
    // Cell changes are announced once for the whole batch, after the last cell has been emptied.
    if (proxy)
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
    return inverse;
}

// ---- unremove ----

DC_UnRemoveDrawingCommand::DC_UnRemoveDrawingCommand(CAnimationSetObj* project,
                                                     const DC_DrawingSelection& selection, bool notify,
                                                     const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_DrawingSnapshotCommand(project, notify, iterator, scene)
{
    std::unique_ptr<CPersistentStore> store = m_snapshot.Writer();
    *store << selection;
    // Writes a marker per entry and then whatever that marker calls for. If the first drawing
    // exists and shows in two cells, and the second is absent from its level, the stream after the
    // selection is: 1, drawing, cell, cell, 2.
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        CDopeSheetObj* sceneObj = project ? project->GetDopeSheet(it->GetKey().GetDopeSheetId()) : nullptr;
        AS_DrawingLevelObj* level = DrawingLevel(sceneObj, it->GetKey().GetCommonLevelId());
        if (!level || !level->GetCommon()) {
            *store << static_cast<short>(0);
            continue;
        }
        // Absence is a state to return to as well. When a remove is undone, the inverse is built
        // while the drawing is still deleted, so it records 2, and running it as the redo deletes
        // the drawing again.
        if (!level->GetDrawing(it->GetKey().GetDrawingId())) {
            keepRotations(sceneObj, it->GetCells());
            *store << static_cast<short>(2);
            continue;
        }
        keepRotations(sceneObj, it->GetCells());
        *store << static_cast<short>(1);
        level->GetCommon()->StoreDrawing(*store, it->GetKey().GetDrawingId());
        for (const DC_DrawingSelection::CellInfo& cell : it->GetCells()) {
            // An element that is gone still gets an empty cell record, because the reader expects
            // exactly one per listed cell.
            if (AS_DrawingLevelObj* owner = CellLevel(sceneObj, cell.m_levelId))
                owner->StoreCell(*store, static_cast<unsigned>(cell.m_frame));
            else
                *store << CDopeSheetCellObj();
        }
    }
}

// Puts back the state recorded in the constructor, which can mean re-creating some drawings and
// deleting others. Its inverse is the same kind of command, taken from the state just before, so
// undo and redo can alternate without end.
UT_Command* DC_UnRemoveDrawingCommand::Execute()
{
    std::unique_ptr<CPersistentStore> store = m_snapshot.Reader();
    const DC_DrawingSelection selection = ReadSelection(*store);
    AS_DopeSheetNotifProxy* proxy = Notifier();
    CopyToGlobalIterator(m_iterator);
    CAnimationSetObj* project = GetProject();
    // Held in a unique_ptr so that it is freed on the failure path, where it is run once for the
    // rollback and then dropped.
    std::unique_ptr<DC_UnRemoveDrawingCommand> inverse(
        new DC_UnRemoveDrawingCommand(project, selection, IsNotify(), m_iterator, GetSceneId()));
    try {
        restoreFrom(*store, selection, proxy);
    } catch (const DB_Exception& error) {
        // The inverse snapshotted the drawings before anything changed: it
        // takes back what was restored before the damage.
        std::unique_ptr<UT_Command> discarded(inverse->Execute());
        UT_ErrorMessage(UT_String("The drawings could not be read back; nothing was changed.\n") +
                        error.GetMessage());
        SetChangedNothing(true);
        return nullptr;
    }
    // Has to follow restoreFrom: an entry with marker 2 empties cells there, which would strip
    // rotation keys from functions that had already been put back.
    restoreRotations();
    if (proxy) {
        CopyToGlobalIterator(m_iterator);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        data.m_value = -1;
        // Sent after the global iterator has received the selection, so observers that read it get
        // the restored one.
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, m_iterator);
    }
    return inverse.release();
}

// Keeps one copy per element and scene, however many cells refer to it: five cells of one element
// add a single entry. A null scene yields no element, so the loop moves on before scene is
// dereferenced.
void DC_UnRemoveDrawingCommand::keepRotations(CDopeSheetObj* scene, const std::vector<DC_DrawingSelection::CellInfo>& cells)
{
    for (const DC_DrawingSelection::CellInfo& cell : cells) {
        auto* peg = dynamic_cast<AS_PegLevelBase*>(CellLevel(scene, cell.m_levelId));
        CFunctionBase* rotation = peg ? peg->GetPegRotationAngle() : nullptr;
        if (!rotation)
            continue;
        bool kept = false;
        for (const KeptRotation& k : m_rotations)
            kept = kept || (k.scene == scene->GetDopeSheetId() && k.level == cell.m_levelId);
        // A duplicate is needed because the live function goes on changing after the snapshot.
        if (!kept)
            m_rotations.push_back({scene->GetDopeSheetId(), cell.m_levelId,
                                   std::shared_ptr<CFunctionBase>(rotation->Duplicate(true))});
    }
}

// Copies the kept values into the live function and leaves the kept one untouched, so the command
// can run again. Elements that are gone or have no rotation function are passed over.
void DC_UnRemoveDrawingCommand::restoreRotations() const
{
    CAnimationSetObj* project = GetProject();
    for (const KeptRotation& k : m_rotations) {
        CDopeSheetObj* scene = project ? project->GetDopeSheet(k.scene) : nullptr;
        auto* peg = dynamic_cast<AS_PegLevelBase*>(CellLevel(scene, k.level));
        if (CFunctionBase* rotation = peg ? peg->GetPegRotationAngle() : nullptr)
            rotation->MakeCopy(k.function.get(), true);
    }
}

// Reads the markers and records in the order the constructor wrote them. An exception may leave
// earlier entries already restored; Execute handles that by running the inverse.
void DC_UnRemoveDrawingCommand::restoreFrom(CPersistentStore& store, const DC_DrawingSelection& selection,
                                            AS_DopeSheetNotifProxy* proxy)
{
    CAnimationSetObj* project = GetProject();
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        short marker = 0;
        store >> marker;
        CDopeSheetObj* scene = project ? project->GetDopeSheet(it->GetKey().GetDopeSheetId()) : nullptr;
        AS_DrawingLevelObj* level = DrawingLevel(scene, it->GetKey().GetCommonLevelId());
        if (marker == 1) {
            // The record cannot be skipped, since it is the element's common level that reads it.
            // Without the element the stream position would be lost for the remaining entries, so
            // reading stops.
            if (!level || !level->GetCommon())
                throw DB_Exception("The drawing to restore no longer has its element");
            const DopeSheetDrawingId id = level->GetCommon()->LoadDrawing(store);
            for (const DC_DrawingSelection::CellInfo& cell : it->GetCells()) {
                AS_DrawingLevelObj* owner = CellLevel(scene, cell.m_levelId);
                if (owner && cell.m_frame >= 0) {
                    owner->LoadCell(store, static_cast<unsigned>(cell.m_frame));
                } else {
                    // Reads the record into a throwaway cell; otherwise the next marker would be
                    // taken from the middle of this one.
                    CDopeSheetCellObj skipped;
                    store >> skipped;
                }
            }
            Notify(proxy, AS_DopeSheetUpdateData::DrawingAdded, it->GetKey(), scene, level, level->GetDrawing(id));
        } else if (marker == 2) {
            // Deletes only what is there, so a drawing that is already absent needs no work.
            if (level && level->GetDrawing(it->GetKey().GetDrawingId())) {
                // Undo keeps no data store: the drawing is deleted, not replaced.
                DC_DrawingSelection::DrawingInfo plain(it->GetKey());
                plain.GetCells() = it->GetCells();
                TakeDrawingAway(proxy, scene, level, plain);
            }
        } else if (marker != 0) {
            // The constructor writes only 0, 1 and 2, so any other value means damage or a stream
            // out of step. A 0 has no records after it and needs no action.
            throw DB_Exception("Damaged data found while reading a drawing snapshot");
        }
    }
}
