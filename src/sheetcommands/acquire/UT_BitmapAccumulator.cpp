#include "sheetcommands/acquire/UT_BitmapAccumulator.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"

#include <memory>

UT_BitmapAccumulator::~UT_BitmapAccumulator()
{
    for (BM_Bitmap* bitmap : m_bitmaps)
        delete bitmap;
}

void UT_BitmapAccumulator::Start() { m_bitmaps.clear(); }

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
