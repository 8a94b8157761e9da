/*
 * Writes payloads to stores, reads them back and turns them into undoable commands. A snapshot
 * starts as a cells adapter built from a selection, which storeAdapter writes with
 * StoreDragObjectToStore; LoadSelection later reads that stream through GetDragObjectFromStore and
 * hands the payload to a DropObjectToDopeSheet form. Those forms split the payload into parts,
 * test acceptance with compare strings and pass the parts to the file drop handler or, through
 * BorrowedCells, to a cells adapter. The payload keeps owning its parts throughout, so it must
 * outlive the drop. The installed file drop handler is the only state this code keeps between
 * calls.
 */
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include "core/commands/UT_Command.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"

namespace {

// Not owned. The null is set before any dynamic initialization runs, so a handler installed by
// another file's static initializer is not overwritten afterwards.
DD_FileDropHandler* g_fileDropHandler = nullptr;

// Puts the store's version back however the reading or writing ends.
class VersionGuard {
public:
    // The version is taken at construction, so the guard has to be created before the first
    // SetFileVersion it is meant to undo.
    explicit VersionGuard(CPersistentStore& store) : m_store(store), m_version(store.GetFileVersion()) {}
    ~VersionGuard() { m_store.SetFileVersion(m_version); }
    VersionGuard(const VersionGuard&) = delete;
    VersionGuard& operator=(const VersionGuard&) = delete;

private:
    // Held by reference: the store must outlive the guard.
    CPersistentStore& m_store;
    int m_version;
};

// A cells adapter borrows the payload's parts for one drop and hands them
// back, whatever way the drop ends.
class BorrowedCells {
public:
    // The adapter takes ownership of whatever it is given, although the payload still owns the
    // same parts. Null bitmaps are passed on as they come.
    BorrowedCells(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps)
        : m_adapter(levels, descriptors, bitmaps)
    {
    }
    // This body runs before m_adapter is destroyed, so the adapter no longer holds the parts when
    // it dies. Without the three releases the parts would be deleted here and again by the
    // payload.
    ~BorrowedCells()
    {
        m_adapter.ReleaseDragDataObject();
        m_adapter.ReleaseDragObjectDescriptor();
        m_adapter.ReleaseDragBmpList();
    }
    BorrowedCells(const BorrowedCells&) = delete;
    BorrowedCells& operator=(const BorrowedCells&) = delete;
    DD_CellItrDragAdapter* operator->() { return &m_adapter; }

private:
    DD_CellItrDragAdapter m_adapter;
};

// Reports the size of a dropped block: levels is the number of descriptors, not the width of the
// rectangle, and frames is its height.
void countRectangle(const DD_DragLevelDescriptorList& descriptors, unsigned int& levels, unsigned int& frames)
{
    long firstColumn = 0, firstFrame = 0, lastColumn = 0, endFrame = 0;
    descriptors.GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
    levels = descriptors.CountObjectDescriptor();
    // The end frame is exclusive: first 5 and end 8 give 3 frames, and equal values give 0. The
    // clamp comes before the cast because a negative difference would wrap to a huge unsigned
    // count.
    frames = static_cast<unsigned int>(std::max(0L, endFrame - firstFrame));
}

// The compare strings hold one code per element of the scene's order: a
// column counted among the sheet's columns (which leave out pegs, cameras
// and effects) is looked up by its place among all elements.
AS_COVisIdx compareColumn(const AS_CompositionOrder& order, const AS_COVisIdx& column)
{
    // With the elements PEG, VEC, SND, sheet column 1 is the SND one; it becomes place 2 among all
    // elements, which matches the third code of the compare string.
    return AS_COVisIdx(AS_COVisIdx::AllGroup, order.GetIdxFromVisIdx(column));
}

// Keeps order and length, so entry i of the result still stands for entry i of the given columns.
AS_COVisIdxCol compareColumns(const AS_CompositionOrder& order, const AS_COVisIdxCol& columns)
{
    AS_COVisIdxCol all;
    all.reserve(columns.size());
    for (const AS_COVisIdx& column : columns)
        all.push_back(compareColumn(order, column));
    return all;
}

std::string targetInfo(AS_SPCompositionOrder& order)
{
    return DD_CellItrDragAdapter::CreateSceneCompareInfo(order);
}

// Does nothing without a project. Negative sizes are clamped to 0 before the cast, since -1 would
// otherwise turn into the largest unsigned value.
void refreshCamera(CDopeSheetObj& scene, CAnimationSetObj* project)
{
    if (project)
        scene.UpdateCameraSettings(static_cast<unsigned>(std::max(0, project->GetCameraWidth())),
                                   static_cast<unsigned>(std::max(0, project->GetCameraHeight())));
}

// The caller owns the returned file, which is never null. While the payload is being written the
// unique_ptr holds it, so an exception from the store does not leak it.
DB_MemFile* storeAdapter(const DD_CellItrDragAdapter& adapter, const DD_DropMode& mode)
{
    auto file = std::make_unique<DB_MemFile>();
    // An empty selection leaves the snapshot empty: it holds no payload.
    if (adapter.GetDragObjectDescriptor() && adapter.GetDragDataObject()) {
        // Works on a copy because the caller's mode must stay as it is. The 2 written here is what
        // a reader gets back when it takes the stored options, or when it keeps its own and its
        // drawing mode is 2.
        DD_DropMode copy = mode;
        copy.SetDrawingMode(2);
        CPersistentStore store(file.get(), true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DragUtilCmd::StoreDragObjectToStore(store, adapter, copy);
    }
    return file.release();
}

} // namespace

// ---- the file drop handler registration ----

DD_FileDropHandler::~DD_FileDropHandler() = default;

DD_FileDropHandler* DD_FileDropHandler::GetInstance() { return g_fileDropHandler; }

// Null uninstalls the current handler. Nothing is deleted here, so whoever installed the previous
// handler stays responsible for it, and can pass the returned pointer back in later to restore it.
DD_FileDropHandler* DD_FileDropHandler::Install(DD_FileDropHandler* handler)
{
    DD_FileDropHandler* previous = g_fileDropHandler;
    g_fileDropHandler = handler;
    return previous;
}

// ---- the payload stream ----

bool DD_DragUtilCmd::StoreDragObjectToStore(CPersistentStore& store, const DD_DragObject& object,
                                            const DD_DropMode& mode)
{
    // The mode and the data version go out under the store's own version, before the switch below.
    // The reader needs them before it can know which version the rest uses, so this order must
    // match GetDragObjectFromStore.
    store << mode;
    const int dataVersion = object.GetDataVersion();
    store << dataVersion;
    VersionGuard guard(store);
    if (dataVersion != 0)
        store.SetFileVersion(dataVersion);
    // Tests the version in force after the switch: a payload with data version 40 writes no bitmap
    // flag even into a newer store, and its bitmaps are dropped. The reader makes the same test,
    // and the two must change together or everything after this point is read out of step. The
    // unsigned cast makes a negative version count as newer than 57.
    if (static_cast<unsigned>(store.GetFileVersion()) > 57) {
        DD_DragBmpList* bitmaps = object.GetDragBmpList();
        store << (bitmaps != nullptr);
        if (bitmaps && !store.StoreObject(bitmaps))
            throw DB_Exception("Unable to store the bitmap list of a payload");
    }
    // By now the mode, the version and perhaps the bitmaps are already in the store, so a throw
    // here leaves a partial stream behind. storeAdapter tests both parts first for that reason.
    CPersistentObjBase* data = object.GetDragDataObject();
    if (!object.GetDragObjectDescriptor() || !data)
        throw DB_Exception("Unable to store an empty payload");
    if (!store.StoreObject(object.GetDragObjectDescriptor()) || !store.StoreObject(data))
        throw DB_Exception("Unable to store a payload of an unregistered class");
    return true;
}

// Reads in exactly the order StoreDragObjectToStore writes. The mode is changed before the rest is
// read, so a caller that catches the exception may find its mode already altered.
DD_DragObject* DD_DragUtilCmd::GetDragObjectFromStore(CPersistentStore& store, DD_DropMode& mode, bool keepOptions)
{
    DD_DropMode stored;
    store >> stored;
    if (keepOptions) {
        // Here the caller's 2 gives way to the stored drawing mode, and any other value stays:
        // caller 2 with stored 1 gives 1, caller 0 with stored 1 stays 0.
        if (mode.GetDrawingMode() == 2)
            mode.SetDrawingMode(stored.GetDrawingMode());
    } else {
        // Copy, move and link are not taken from the stream: what kind of drop this is remains the
        // caller's decision in both branches.
        mode.SetDrawingMode(stored.GetDrawingMode());
        mode.SetVelocity(stored.IsVelocity());
        mode.SetMotion(stored.IsMotion());
        mode.SetScaling(stored.IsScaling());
        mode.SetRotation(stored.IsRotation());
        mode.SetSkew(stored.IsSkew());
        mode.SetPivotPath(stored.IsPivotPath());
        mode.SetCreateKeyframe(stored.IsCreateKeyframe());
        mode.SetAutoExtendExposure(stored.IsAutoExtendExposure());
        mode.SetDrawingTiming(stored.IsDrawingTiming());
        mode.SetKeyFrameMode(stored.IsKeyFrameMode());
        mode.SetUpdateColors(stored.IsUpdateColors());
    }
    int dataVersion = 0;
    store >> dataVersion;
    VersionGuard guard(store);
    // A stored 0 means the payload was written under the store's own version, so that version is
    // recorded in the new payload instead of 0.
    if (dataVersion != 0)
        store.SetFileVersion(dataVersion);
    else
        dataVersion = store.GetFileVersion();

    // Each loaded part sits in a unique_ptr until the payload is built, so damage found in a later
    // part frees the earlier ones.
    std::unique_ptr<DD_DragBmpList> bitmaps;
    if (static_cast<unsigned>(store.GetFileVersion()) > 57) {
        bool hasBitmaps = false;
        store >> hasBitmaps;
        if (hasBitmaps) {
            std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
            // For a moment two pointers hold the same object. If the cast fails, bitmaps is null
            // and object still frees it on the throw; if it succeeds, object must let go before
            // the block ends, or the list would be deleted twice.
            bitmaps.reset(dynamic_cast<DD_DragBmpList*>(object.get()));
            if (!bitmaps)
                store.ThrowDamaged();
            object.release();
        }
    }
    std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
    // The same handover as for the bitmaps: read gives up the object only once the cast has proved
    // its type.
    std::unique_ptr<DD_DragObjectDescriptor> descriptor(dynamic_cast<DD_DragObjectDescriptor*>(read.get()));
    if (!descriptor)
        store.ThrowDamaged();
    read.release();
    // Only presence is checked, not the class. The dispatch forms find out what the data is by
    // testing the parts they get from it for null.
    std::unique_ptr<CPersistentObjBase> data(store.LoadDynamic());
    if (!data)
        store.ThrowDamaged();
    return new DD_DragObject(data.release(), descriptor.release(), bitmaps.release(), dataVersion);
}

// ---- cell snapshots ----

DB_MemFile* DD_DragUtilCmd::StoreSelection(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                                           const AS_COVisIdxCol& columns, int firstFrame, int lastFrame,
                                           const DD_DragMode& dragMode, const DD_DropMode& mode)
{
    // The adapter only has to live until the payload is written; the caller receives the file and
    // nothing that refers to the adapter.
    DD_CellItrDragAdapter adapter(scene, order, columns, firstFrame, lastFrame, dragMode);
    return storeAdapter(adapter, mode);
}

DB_MemFile* DD_DragUtilCmd::StoreSelection(const AS_CellIterator& iterator, const DD_DragMode& dragMode,
                                           const DD_DropMode& mode)
{
    DD_CellItrDragAdapter adapter(iterator, dragMode);
    return storeAdapter(adapter, mode);
}

// Gives null for an empty store as well as for a refused drop, so null alone is no sign of damage.
// When it returns before dispatching, levels and frames keep the values the caller put there.
UT_Command* DD_DragUtilCmd::LoadSelection(bool byIterator, CAnimationSetObj* project, AS_CellIterator& iterator,
                                          CPersistentStore& store, const DD_DropMode& mode, bool sequence, bool undo,
                                          bool keepOptions, unsigned int& levels, unsigned int& frames, bool notify)
{
    // The dispatch forms refuse a mode that is not a drop. A caller that passes only options
    // therefore gets a copy, while one that already chose a kind of drop keeps it.
    DD_DropMode copy = mode;
    if (!copy.IsDrop())
        copy.SetCopy(true);
    // A store at its end holds no payload.
    if (!store.GetStream() || store.GetStream()->Remaining() == 0)
        return nullptr;
    std::unique_ptr<DD_DragObject> object(GetDragObjectFromStore(store, copy, keepOptions));
    if (!object)
        return nullptr;
    // The payload is deleted when this function returns. The dispatch forms take it by reference
    // and leave its parts with it, so no release is needed here.
    if (byIterator)
        return DropObjectToDopeSheet(*object, copy, project, iterator, sequence, undo, levels, frames, notify);
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    if (!scene || !order)
        return nullptr;
    // Drops into existing columns (newElements false), so the acceptance test applies. There is no
    // progress or import dialog to hand on, and the column form takes no notify flag.
    return DropObjectToDopeSheet(*object, nullptr, nullptr, copy, project, *scene, *order, iterator.GetLeftIdx(),
                                 iterator.GetTopFrame(), false, false, sequence, undo, levels, frames);
}

UT_Command* DD_DragUtilCmd::SafeLoadSelection(bool byIterator, CAnimationSetObj* project, AS_CellIterator& iterator,
                                              CPersistentStore& store, const DD_DropMode& mode, bool sequence,
                                              bool undo, bool keepOptions, unsigned int& levels,
                                              unsigned int& frames, bool& failed, bool notify)
{
    // Cleared first so that a null result with failed still false means there was simply nothing
    // to drop.
    failed = false;
    try {
        return LoadSelection(byIterator, project, iterator, store, mode, sequence, undo, keepOptions, levels,
                             frames, notify);
    } catch (const DB_Exception& error) {
        // Only DB_Exception is handled here; any other exception passes through to the caller.
        failed = true;
        UT_ErrorMessage(UT_String("The cells could not be read back; nothing was changed.\n") + error.GetMessage());
        return nullptr;
    }
}

// ---- dispatch ----

UT_Command* DD_DragUtilCmd::DropObjectToDopeSheet(DD_DragObject& object, UT_Progress* progress,
                                                  UT_ImportOptionDlg* importOptions, const DD_DropMode& mode,
                                                  CAnimationSetObj* project, CDopeSheetObj& scene,
                                                  AS_SPCompositionOrder& order, const AS_COVisIdx& column, int frame,
                                                  bool newElements, bool after, bool sequence, bool undo,
                                                  unsigned int& levels, unsigned int& frames)
{
    // Set before anything can return, so a refused drop and a file drop both report 1 by 1. Only a
    // cells drop replaces these values.
    levels = frames = 1;
    auto [levelDescriptors, levelList, outside, fileDescriptor, file, descriptors, data, bitmaps] = DD_DragUtil::GetDragParts(object);
    // Taken once and used by both acceptance tests below, for files and for cells.
    const std::string target = targetInfo(order);
    UT_Command* command = nullptr;

    // Files first.
    if (((fileDescriptor && file) || outside) && DD_FileDropHandler::GetInstance()) {
        DD_FileDropHandler* handler = DD_FileDropHandler::GetInstance();
        DD_DropMode use = mode;
        // New elements skip the acceptance test, but the mode itself must still be a drop for the
        // check below to pass. Outside files win when the payload also has a library file, here
        // and when the parts are filled.
        if (!newElements)
            use = handler->CanDrop(mode, outside ? outside->GetDragCompareInfo() : fileDescriptor->GetDragCompareInfo(),
                                   target, compareColumn(order, column));
        if (use.IsDrop()) {
            DD_FileDropParts parts;
            if (outside) {
                parts.m_outsideFiles = outside;
                parts.m_importOptions = importOptions;
                parts.m_progress = progress;
            } else {
                parts.m_file = file;
                parts.m_fileDescriptor = fileDescriptor;
                parts.m_bitmaps = bitmaps;
            }
            // A null result, like a refusal above, lets the cells branch below try the same
            // payload.
            command = handler->DropToDopsheetObject(parts, scene, order, use, newElements, column, frame, after,
                                                    project, undo);
        }
    }

    // Cells and levels when no file was dropped.
    if (!command && levelList && levelDescriptors && !mode.IsLink()) {
        // Starts again from the caller's mode, so a refusal by the file handler does not carry
        // over to the cells.
        DD_DropMode use = mode;
        if (!newElements)
            use = DD_CellItrDragAdapter::CanDrop(mode, levelDescriptors->GetDragCompareInfo(), target,
                                                 compareColumn(order, column));
        if (use.IsDrop()) {
            BorrowedCells adapter(levelList, levelDescriptors, bitmaps);
            command = adapter->DropToDopsheetObject(scene, order, use, newElements, column, frame, after, project,
                                                    sequence, undo);
            // Counts the payload's own rectangle, even when the drop returned no command.
            countRectangle(*levelDescriptors, levels, frames);
        }
    }
    // Runs whether or not a command came back, and after the drop, so the new elements are already
    // in the scene.
    if (newElements)
        refreshCamera(scene, project);
    return command;
}

// File payloads give null here, as no handler is asked. The unnamed flag is ignored, and
// newElements does not create elements: it skips the acceptance test and refreshes the camera
// size, while the cells still go into the given columns.
UT_Command* DD_DragUtilCmd::DropObjectToDopeSheet(DD_DragObject& object, const DD_DropMode& mode,
                                                  CAnimationSetObj* project, CDopeSheetObj& scene,
                                                  AS_SPCompositionOrder& order, const AS_COVisIdxCol& columns,
                                                  int frame, bool newElements, bool, bool sequence, bool undo,
                                                  unsigned int& levels, unsigned int& frames)
{
    levels = frames = 1;
    auto [levelDescriptors, levelList, outside, fileDescriptor, file, descriptors, data, bitmaps] = DD_DragUtil::GetDragParts(object);
    UT_Command* command = nullptr;
    if (levelList && levelDescriptors && !mode.IsLink()) {
        DD_DropMode use = mode;
        if (!newElements)
            use = DD_CellItrDragAdapter::CanDrop(mode, levelDescriptors->GetDragCompareInfo(), targetInfo(order),
                                                 compareColumns(order, columns));
        if (use.IsDrop()) {
            BorrowedCells adapter(levelList, levelDescriptors, bitmaps);
            command = adapter->DropToDopsheetObject(project, scene, order, use, columns, frame, sequence, undo);
            countRectangle(*levelDescriptors, levels, frames);
        }
    }
    if (newElements)
        refreshCamera(scene, project);
    return command;
}

UT_Command* DD_DragUtilCmd::DropObjectToDopeSheet(DD_DragObject& object, const DD_DropMode& mode,
                                                  CAnimationSetObj* project, AS_CellIterator& iterator, bool sequence,
                                                  bool undo, unsigned int& levels, unsigned int& frames, bool notify)
{
    levels = frames = 1;
    auto [levelDescriptors, levelList, outside, fileDescriptor, file, descriptors, data, bitmaps] = DD_DragUtil::GetDragParts(object);
    if (!levelDescriptors || !levelList)
        return nullptr;
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    if (!order)
        return nullptr;
    // Compares against the iterator's own columns rather than the whole scene's string that the
    // other two forms use.
    const DD_DropMode use = DD_CellItrDragAdapter::CanDrop(mode, levelDescriptors->GetDragCompareInfo(),
                                                           DD_CellItrDragAdapter::CreateCellItrCompareInfo(iterator),
                                                           compareColumn(*order, iterator.GetLeftIdx()));
    if (!use.IsDrop())
        return nullptr;
    BorrowedCells adapter(levelList, levelDescriptors, bitmaps);
    UT_Command* command = adapter->DropToDopsheetObject(project, iterator, use, sequence, undo, notify);
    countRectangle(*levelDescriptors, levels, frames);
    return command;
}

// Looks only at the first frame of the first sequence of the first level; later cells are not
// examined. The descriptors are merely required to be present. Any missing link in that chain
// gives false.
bool DD_DragUtilCmd::ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                                              const DD_DragLevelDescriptorList* descriptors)
{
    if (!levels || !descriptors || levels->CountLevel() == 0)
        return false;
    const DD_DragLevel* level = levels->GetLevel(0);
    auto* sequence = level && level->CountSequences() > 0 ? dynamic_cast<DD_DragSequence*>(level->GetSequence(0))
                                                           : nullptr;
    auto* frame = sequence && sequence->CountFrames() > 0 ? dynamic_cast<DD_DragFrame*>(sequence->GetFrame(0))
                                                           : nullptr;
    auto* data = frame ? dynamic_cast<DD_DragDataStore*>(frame->GetDataFrame()) : nullptr;
    if (!data || !data->GetStore())
        return false;
    // This is the payload's own store, not a copy, so its read position moves even though the
    // lists are const. Each way out rewinds it, so the next reader starts at the beginning.
    CPersistentStore& inner = *data->GetStore();
    try {
        inner.Rewind();
        // From version 32 on a short precedes the type id and has to be skipped, or it would be
        // compared in place of the id. At version 31 the id is the first value read.
        if (inner.GetFileVersion() >= 32) {
            short marker = 0;
            inner >> marker;
        }
        unsigned short id = 0;
        inner >> id;
        inner.Rewind();
        return id == typeId;
    } catch (const DB_Exception&) {
        // A store too short or damaged to yield an id counts as no match instead of an error.
        inner.Rewind();
        return false;
    }
}
