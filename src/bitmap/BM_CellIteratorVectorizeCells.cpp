/*
 * Each query asks the stored cursor for its current bitmap level afresh, so no level is cached
 * between calls. Without a level the answers are neutral: no element, last frame 0, no drawing,
 * exposure 1.
 */
#include "bitmap/BM_CellIteratorVectorizeCells.h"

#include "document/drawings/AS_DrawingLevelObj.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

std::unique_ptr<BM_VectorizeCells> BM_CellIteratorVectorizeCells::Clone() const
{
    return std::make_unique<BM_CellIteratorVectorizeCells>(m_cursor);
}

bool BM_CellIteratorVectorizeCells::HasBitmapElement() const { return m_cursor.GetCurrentBitmapLevelPtr() != nullptr; }

int BM_CellIteratorVectorizeCells::LastFrame() const
{
    AS_DrawingLevelObj* level = m_cursor.GetCurrentBitmapLevelPtr();
    return level ? static_cast<int>(level->LastFrame()) : 0;
}

bool BM_CellIteratorVectorizeCells::GetBitmapDrawing(int frame, GR_BitmapDrawingObj*& drawing, DopeSheetDrawingId& id,
                                                     BM_VZTBitmap*& payload) const
{
    AS_DrawingLevelObj* level = m_cursor.GetCurrentBitmapLevelPtr();
    // A negative frame is refused before the cast, since -1 would turn into a huge unsigned frame
    // number.
    AS_DopeSheetDrawingObj* record = level && frame >= 0 ? level->GetDrawing(static_cast<unsigned>(frame)) : nullptr;
    auto* bitmap = record ? dynamic_cast<GR_BitmapDrawingObj*>(record->GetDrawingObj()) : nullptr;
    if (!bitmap || !bitmap->GetBitmap())
        return false;
    // The three outputs are written together and only on success; after false the caller's
    // variables still hold their old values.
    drawing = bitmap;
    id = record->GetDrawingId();
    payload = bitmap->GetBitmap();
    return true;
}

int BM_CellIteratorVectorizeCells::GetCurrentExposure(int& frame) const
{
    AS_DrawingLevelObj* level = m_cursor.GetCurrentBitmapLevelPtr();
    return level ? level->GetCurrentExposure(frame) : 1;
}
