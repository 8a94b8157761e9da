#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/commands/UT_UndoStep.h"
#include "core/platform/PL_Clipboard.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"

#include <QCoreApplication>

#include <memory>
#include <new>

namespace {

UT_String tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

void refuseDamaged(const UT_String& reason)
{
    UT_ErrorMessage(tr("The clipboard holds data that could not be read; nothing was pasted.") + UT_String("\n") +
                    reason);
}

// A cells adapter lends the payload's parts for one paste and gives them back.
class BorrowedParts {
public:
    BorrowedParts(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps)
        : m_adapter(levels, descriptors, bitmaps)
    {
    }
    ~BorrowedParts()
    {
        m_adapter.ReleaseDragDataObject();
        m_adapter.ReleaseDragObjectDescriptor();
        m_adapter.ReleaseDragBmpList();
    }
    BorrowedParts(const BorrowedParts&) = delete;
    BorrowedParts& operator=(const BorrowedParts&) = delete;
    DD_CellItrDragAdapter& Get() { return m_adapter; }

private:
    DD_CellItrDragAdapter m_adapter;
};

// The compare strings hold one code per element of the scene's order: the
// columns, counted among the sheet's columns (which leave out pegs, cameras
// and effects), are looked up by their places among all elements.
AS_COVisIdxCol compareColumns(const AS_CompositionOrder& order, const AS_COVisIdxCol& columns)
{
    AS_COVisIdxCol all;
    all.reserve(columns.size());
    for (const AS_COVisIdx& column : columns)
        all.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, order.GetIdxFromVisIdx(column)));
    return all;
}

} // namespace

// ---- the clipboard item ----

UT_String DC_ClipBoardInfo::GetFormat() { return UT_String("VorlZask Technologies Dope Object (Animation)"); }

bool DC_ClipBoardInfo::IsClipboardDataAvailable() { return PL_Clipboard::IsDataAvailable(GetFormat()); }

bool DC_ClipBoardInfo::SetClipboardData(DB_MemFile& file) { return PL_Clipboard::SetData(file, GetFormat()); }

bool DC_ClipBoardInfo::GetClipboardData(DB_MemFile& file) { return PL_Clipboard::GetData(file, GetFormat()); }

bool DC_ClipBoardInfo::SetDragObjectToClipboard(const DD_DragObject& object, const DD_DropMode& mode)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        if (!DD_DragUtilCmd::StoreDragObjectToStore(store, object, mode))
            return false;
    }
    return SetClipboardData(file);
}

DD_DragObject* DC_ClipBoardInfo::ReadPayload(DB_MemFile& file, DD_DropMode& mode, bool keepOptions,
                                             UT_String& error) noexcept
{
    try {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DropMode read = mode;
        std::unique_ptr<DD_DragObject> object(DD_DragUtilCmd::GetDragObjectFromStore(store, read, keepOptions));
        if (!object)
            throw DB_Exception("The payload is empty");
        if (!DD_MimeWrapper::IsReadableVersion(object->GetDataVersion()))
            throw DB_Exception("The payload was written by an unknown version");
        if (!DD_MimeWrapper::IsPayloadDescriptor(object->GetDragObjectDescriptor()) ||
            !DD_MimeWrapper::IsPayloadData(object->GetDragDataObject()))
            throw DB_Exception("The payload holds an object that is not part of a payload");
        mode = read;
        return object.release();
    } catch (const DB_Exception& e) {
        error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        error = UT_String("Not enough memory to read the payload");
    } catch (const std::exception& e) {
        error = UT_String(e.what());
    }
    return nullptr;
}

DD_DragObject* DC_ClipBoardInfo::GetDragObjectFromClipboard(DD_DropMode& mode, bool keepOptions)
{
    DB_MemFile file;
    if (!GetClipboardData(file))
        return nullptr;
    UT_String error;
    DD_DragObject* object = ReadPayload(file, mode, keepOptions, error);
    if (!object)
        refuseDamaged(error);
    return object;
}

// ---- paste ----

bool DC_ClipBoardInfo::PasteFromClipboard(CAnimationSetObj* project, AS_CellIterator& iterator,
                                          const DD_DropMode& mode, bool keepOptions, unsigned& frames,
                                          unsigned& levels)
{
    frames = levels = 0;
    DB_MemFile file;
    if (!GetClipboardData(file))
        return false;
    DD_DropMode copy = mode;
    copy.SetCopy(true);
    if (file.Size() > 0) {
        // The whole item is read and checked before anything is dropped.
        DD_DropMode probe = copy;
        UT_String error;
        std::unique_ptr<DD_DragObject> checked(ReadPayload(file, probe, keepOptions, error));
        if (!checked) {
            refuseDamaged(error);
            return false;
        }
        file.Reset();
    }
    CPersistentStore store(&file, true);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    bool failed = false;
    unsigned int droppedLevels = 0, droppedFrames = 0;
    // Colours the loaded drawings bring back join the paste's step.
    UT_UndoStep step(project->GetUndoRedoManager(), tr("Paste"));
    UT_Command* command = DD_DragUtilCmd::SafeLoadSelection(false, project, iterator, store, copy, false, true,
                                                            keepOptions, droppedLevels, droppedFrames, failed);
    if (failed) {
        delete command;
        step.Abandon();
        return false;
    }
    if (command) {
        levels = droppedLevels;
        frames = droppedFrames;
        project->GetUndoRedoManager()->AddUndo(command, tr("Paste"));
        return true;
    }
    UT_WarningMessage(tr("Paste not allowed here."));
    return false;
}

bool DC_ClipBoardInfo::PasteFromClipboard(CAnimationSetObj* project, CDopeSheetObj* scene,
                                          AS_SPCompositionOrder* order, const AS_COVisIdxCol& columns, int frame,
                                          const DD_DropMode& mode, bool keepOptions)
{
    DB_MemFile file;
    if (!GetClipboardData(file))
        return false;
    DD_DropMode copy = mode;
    copy.SetCopy(true);
    UT_String error;
    std::unique_ptr<DD_DragObject> object(ReadPayload(file, copy, keepOptions, error));
    if (!object) {
        refuseDamaged(error);
        return false;
    }
    auto [levelDescriptors, levelList, outside, fileDescriptor, libraryFile, descriptors, data, bitmaps] = DD_DragUtil::GetDragParts(*object);

    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    const bool openedMark = undo && !undo->IsUndoMarkOpen();
    if (openedMark)
        undo->OpenUndoMark();

    UT_Command* command = nullptr;
    UT_String damage;
    if (levelList && levelDescriptors && scene && order) {
        try {
            // The columns are found in the target by their place in the scene: compare with the whole scene.
            const std::string target = DD_CellItrDragAdapter::CreateSceneCompareInfo(*order);
            const DD_DropMode dropMode = DD_CellItrDragAdapter::CanDrop(
                copy, levelDescriptors->GetDragCompareInfo(), target,
                compareColumns(*order, columns));
            if (dropMode.IsDrop()) {
                BorrowedParts adapter(levelList, levelDescriptors, bitmaps);
                command = adapter.Get().DropToDopsheetObject(project, *scene, *order, dropMode, columns, frame, false,
                                                             true);
            }
        } catch (const DB_Exception& e) {
            damage = e.GetMessage();
        }
    }
    if (command && undo) {
        undo->AddUndo(command, tr("Paste"));
        if (openedMark)
            undo->CloseUndoMark(tr("Paste"));
        return true;
    }
    delete command;
    // What the attempt recorded (colours its drawings brought back) is run
    // back: a refused paste leaves the project as it found it.
    if (openedMark)
        if (std::unique_ptr<UT_Command> gathered = undo->ReleaseUndoMark())
            delete gathered->Execute();
    if (!damage.empty())
        refuseDamaged(damage);
    else
        UT_WarningMessage(tr("Paste not allowed here."));
    return false;
}

// ---- copy and cut ----

DC_CopyCommand::DC_CopyCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                               const DD_DropMode& mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_iterator(iterator), m_mode(mode)
{
}

void DC_CopyCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

bool DC_CopyCommand::copy()
{
    std::unique_ptr<DB_MemFile> file(DD_DragUtilCmd::StoreSelection(m_iterator, DD_DragMode(false), m_mode));
    m_copied = file && DC_ClipBoardInfo::SetClipboardData(*file);
    return m_copied;
}

UT_Command* DC_CopyCommand::Execute()
{
    copy();
    // The project is untouched: the undo and redo history stay.
    SetChangedNothing(true);
    return nullptr;
}

UT_Command* DC_CutCommand::Execute()
{
    copy();
    SetChangedNothing(false);
    DD_DropMode mode = m_mode;
    if (mode.GetReadMode() != DD_DropMode::kRemove) {
        mode.SetCreateKeyframe(true);
        DC_RemoveCellsCommand remove(GetProject(), IsNotify(), m_iterator, mode, GetSceneId(), -1);
        UT_Command* inverse = remove.Execute();
        if (!inverse && remove.ChangedNothing())
            SetChangedNothing(true);
        return inverse;
    }
    DC_DrawingSelection drawings;
    if (AS_DrawingLevelObj* level = m_iterator.GetCurrentDrawingLevelPtr()) {
        const int frame = m_iterator.GetCurrentFrame();
        if (frame >= 0) {
            const DopeSheetDrawingId shown = level->GetCellDrawingId(static_cast<unsigned>(frame));
            if (level->GetDrawing(shown))
                drawings.AddDrawing(m_iterator, shown);
        }
    }
    std::unique_ptr<UT_Command> remove(
        DC_CreateRemoveCellsAndDrawingsCommand(GetProject(), IsNotify(), m_iterator, mode, drawings, GetSceneId()));
    UT_Command* inverse = remove ? remove->Execute() : nullptr;
    if (!inverse && remove && remove->ChangedNothing())
        SetChangedNothing(true);
    m_iterator.SetSelectionToCurrentPos();
    if (IsNotify()) {
        CopyToGlobalIterator(m_iterator);
        DC_BroadcastSelectionChanged();
        if (CAnimationSetObj* project = GetProject())
            project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged,
                                                            AS_CellIterator(AS_GlobalCellIteratorObservable));
    }
    return inverse;
}
