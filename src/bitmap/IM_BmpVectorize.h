#pragma once
// The bitmap vectoriser as the windows see it: the conversion driver over a
// document cell cursor, plus a preview of the conversion of the current
// bitmap. The import subsystem implements it and hands out instances through
// the import provider (UT_ImportProviderAbstract); the windows never build
// one themselves.

#include "bitmap/BM_BmpVectorizeBase.h"
#include "bitmap/BM_CellIteratorVectorizeCells.h"
#include "core/geometry/UT_Rect.h"

class QPixmap;

class IM_BmpVectorize : public BM_BmpVectorizeBase {
public:
    // Pre-filter flags of the threshold conversion, one per filter.
    enum eFilterFlag : unsigned int {
        eNoFilter = 1,
        eMean5 = 2,
        eMean9 = 4,
        eHighPass = 32,
        eSharpening = 128,
    };

    // Over the bitmap element under the cursor.
    IM_BmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project, eVectorizationType type, bool flag);
    // Over image files (loaded in order) or bitmaps in memory (duplicated).
    IM_BmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project, const std::vector<PL_FileSpec>& files,
                    unsigned char threshold, unsigned int filter, eVectorizationType type);
    IM_BmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project, const std::vector<BM_Bitmap*>& bitmaps,
                    unsigned char threshold, unsigned int filter, eVectorizationType type);
    ~IM_BmpVectorize() override;

    // Vectorises the current bitmap (Init) in memory with the given
    // threshold, filter flags and palette (texture non-zero) and renders the
    // drawing on opaque white into out, sized as area; reports under the
    // caption "Preview". False when cancelled or when there is no bitmap.
    virtual bool GetPreview(QPixmap& out, UT_Rect area, unsigned char threshold, unsigned int filterFlags,
                            unsigned int texture, UT_Progress* progress) = 0;
};
