#include "sheetcommands/acquire/UT_BitmapAccumulator.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"

#include <memory>

UT_BitmapAccumulator::~UT_BitmapAccumulator() { Clear(); }

void UT_BitmapAccumulator::Clear()
{
    for (BM_Bitmap* bitmap : m_bitmaps)
        delete bitmap;
    m_bitmaps.clear();
}

// The pages are the accumulator's own: a second acquisition into the same
// accumulator frees those of the first instead of losing them.
void UT_BitmapAccumulator::Start() { Clear(); }

void UT_BitmapAccumulator::AddImage(BM_UncompressedBitmap* image)
{
    std::unique_ptr<BM_UncompressedBitmap> page(image);
    if (!page)
        return;
    auto copy = std::make_unique<BM_PixelMap<BM_PixelBgra32>>(
        page->GetWidth(), page->GetHeight(), BM_PixelMap<BM_PixelBgra32>::OwnerPersData(true, false));
    BM_Util::Convert(*copy, *page);
    m_bitmaps.push_back(copy.release());
}
