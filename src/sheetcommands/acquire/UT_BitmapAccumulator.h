#pragma once
// The scanner listener that keeps a 32-bit copy of every page of one
// acquisition, in order, for a caller that uses them after the scan.

#include "sheetcommands/acquire/UT_TWAINListener.h"

#include <vector>

class BM_Bitmap;

class UT_BitmapAccumulator : public UT_TWAINListener {
public:
    UT_BitmapAccumulator() = default;
    UT_BitmapAccumulator(const UT_BitmapAccumulator&) = delete;
    UT_BitmapAccumulator& operator=(const UT_BitmapAccumulator&) = delete;
    ~UT_BitmapAccumulator() override;

    // A new acquisition: the pages of an earlier one are destroyed (they are
    // owned here; a caller keeps none past the next Start).
    void Start() override;
    // A BGRA copy of the page joins the list; the page is destroyed.
    void AddImage(BM_UncompressedBitmap* image) override;
    void End() override {}

    const std::vector<BM_Bitmap*>& GetBitmaps() const { return m_bitmaps; }

private:
    void Clear();
    std::vector<BM_Bitmap*> m_bitmaps;
};
