#pragma once
// The vectorisation driver's view of a document cell cursor: the bitmap
// drawings exposed by the cursor's current element.

#include "bitmap/BM_BmpVectorizeBase.h"
#include "document/drawings/AS_CellIterator.h"

class BM_CellIteratorVectorizeCells : public BM_VectorizeCells {
public:
    explicit BM_CellIteratorVectorizeCells(const AS_CellIterator& cursor) : m_cursor(cursor) {}

    std::unique_ptr<BM_VectorizeCells> Clone() const override;
    bool HasBitmapElement() const override;
    int LastFrame() const override;
    bool GetBitmapDrawing(int frame, GR_BitmapDrawingObj*& drawing, DopeSheetDrawingId& id,
                          BM_VZTBitmap*& payload) const override;
    int GetCurrentExposure(int& frame) const override;

private:
    AS_CellIterator m_cursor;
};
