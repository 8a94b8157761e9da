/*
 * Puts an image into a bitmap element as a new drawing and hands back the command that removes it
 * again. The import command gets its bitmap from memory or loads it from a file, inserts one cell,
 * and gives the bitmap to the drawing it creates for that cell. The scanner listener runs one such
 * import for each usable page and registers the inverses between an open and a closed undo mark,
 * so Start has to come before AddImage and End after it. The listener keeps references to the
 * caller's iterator and scene id, so both must outlive it.
 */
#include "sheetcommands/acquire/DC_ImportImageCommand.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <memory>

namespace {
const char* const kImportImageLabel = "Import Image";
}

DC_ImportImageCommand::DC_ImportImageCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             const PL_FileSpec& file, DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_file(file), m_bitmap(nullptr), m_iterator(iterator), m_mode(mode)
{
}

DC_ImportImageCommand::DC_ImportImageCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                                             BM_VZTBitmap* bitmap, DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(project, notify, scene), m_bitmap(bitmap), m_iterator(iterator), m_mode(mode)
{
}

// Frees a bitmap that was handed over but not used; once Execute has run the pointer is null and
// the delete does nothing.
DC_ImportImageCommand::~DC_ImportImageCommand() { delete m_bitmap; }

void DC_ImportImageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

UT_Command* DC_ImportImageCommand::Execute()
{
    // The bitmap is this run's: it goes to the drawing or is freed here.
    std::unique_ptr<BM_VZTBitmap> bitmap(m_bitmap);
    // Cleared at once, as the local pointer owns the bitmap from here and the destructor would
    // otherwise free it a second time.
    m_bitmap = nullptr;
    if (!bitmap) {
        bitmap = std::make_unique<BM_VZTBitmap>();
        bitmap->Load(m_file, false, false, UT_String());
        // A failed load is recognised by a width of zero; the element has not been touched at that
        // point.
        if (bitmap->GetWidth() == 0) {
            SetChangedNothing(true);
            return nullptr;
        }
    }
    // The cast gives null both for a missing element and for one of another kind, so one test
    // covers the two.
    auto* element = dynamic_cast<AS_BitmapLevelObj*>(m_iterator.GetCurrentLevelPtr());
    if (!element) {
        SetChangedNothing(true);
        return nullptr;
    }
    const int frame = m_iterator.GetCurrentFrame();
    if (frame < 0) {
        SetChangedNothing(true);
        return nullptr;
    }
    AS_CellIterator cell(m_iterator);
    // The copy is narrowed to the current cell, so a larger selection in the caller's iterator
    // affects neither the counts nor the removal built from it.
    cell.SetSelectionToCurrentPos();
    // Taken before the cell is inserted: the inverse needs the lengths from before the change.
    const DC_CellCounts counts = DC_TakeCellCounts(cell);

    element->CreateCells(frame, true, 1);
    const DopeSheetDrawingId id = element->CreateDrawing();
    DC_DrawingSelection drawings;
    // The drawing is recorded so that the inverse removes it as well as the cell.
    drawings.AddDrawing(cell, id);
    element->SetCellDrawingId(id, static_cast<unsigned>(frame), 1);
    AS_DopeSheetDrawingObj* drawing = element->GetDrawing(id);
    drawing->DeleteDrawing();
    // Ownership of the bitmap ends here: release hands it to the drawing object, and the local
    // pointer no longer frees it.
    drawing->SetDrawingObj(new GR_BitmapDrawingObj(bitmap.release()));

    if (AS_DopeSheetNotifProxy* proxy = Notifier()) {
        // The shared iterator gets the new selection before its observers are told, so that they
        // read the cell just filled.
        AS_GlobalCellIteratorObservable.CopySelection(cell);
        AS_CellIteratorObserverData moved(AS_CellIteratorObserverData::FrameMoved);
        moved.m_value = -1;
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, moved);
        proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, AS_CellIterator(m_iterator));
    }
    DD_DropMode reversed;
    m_mode.Reverse(reversed);
    // The inverse is created with notification on, whatever flag this import was given.
    return DC_CreateRemoveCellsAndDrawingsCommand(GetProject(), true, cell, reversed, drawings, GetSceneId(), counts);
}

// ---- scanner listener ----

DC_TWAINAcquireImageCommandCreator::DC_TWAINAcquireImageCommandCreator(CAnimationSetObj* project, bool notify,
                                                                       AS_CellIterator& iterator, DD_DropMode mode,
                                                                       const AS_DopeSheetId& scene)
    : m_project(project), m_notify(notify), m_iterator(iterator), m_mode(mode), m_scene(scene)
{
}

void DC_TWAINAcquireImageCommandCreator::Start()
{
    // Reset for each acquisition, so that pages of an earlier scan do not make End close an empty
    // mark.
    m_added = false;
    m_project->GetUndoRedoManager()->OpenUndoMark();
}

void DC_TWAINAcquireImageCommandCreator::AddImage(BM_UncompressedBitmap* image)
{
    std::unique_ptr<BM_Bitmap> page(image);
    if (!page)
        return;
    if (page->GetPixelFormat() != BM_PixelRgb24::kFormat) {
        auto rgb = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(page->GetWidth(), page->GetHeight());
        if (!BM_Util::Convert(*rgb, *page))
            return; // a page of a kind the conversions do not read is left out
        // The assignment frees the page as scanned; from here on only the 24-bit copy is used.
        page = std::move(rgb);
    }
    DC_ImportImageCommand import(m_project, m_notify, m_iterator, new BM_VZTBitmap(page.release()), m_mode, m_scene);
    UT_Command* inverse = import.Execute();
    if (!inverse)
        return;
    m_added = true;
    m_project->GetUndoRedoManager()->AddUndo(inverse, UT_String(kImportImageLabel));
    // Moves on after a successful import only, so a page left out makes no gap: from frame 4, with
    // the second of three pages unreadable, the others land on 4 and 5.
    m_iterator.NextFrameUnbounded();
}

void DC_TWAINAcquireImageCommandCreator::End()
{
    UT_UndoRedoManager* undo = m_project->GetUndoRedoManager();
    if (m_added)
        undo->CloseUndoMark(UT_String(kImportImageLabel), nullptr);
    else
        undo->CancelUndoMark();
}
