/*
 * Passes each way of starting a conversion on to the shared base, wrapping the document cursor in
 * the cell iterator it works through. The preview stays pure virtual, so objects are built through
 * a derived class.
 */
#include "bitmap/IM_BmpVectorize.h"

IM_BmpVectorize::IM_BmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project, eVectorizationType type,
                                 bool flag)
    : BM_BmpVectorizeBase(BM_CellIteratorVectorizeCells(cursor), project, type)
{
    // Set in the body because the base is built without the flag; the other two constructors leave
    // it as the base has it.
    SetConverterFlag(flag);
}

IM_BmpVectorize::IM_BmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                 const std::vector<PL_FileSpec>& files, unsigned char threshold, unsigned int filter,
                                 eVectorizationType type)
    : BM_BmpVectorizeBase(BM_CellIteratorVectorizeCells(cursor), project, files, threshold, filter, type)
{
}

IM_BmpVectorize::IM_BmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                 const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold, unsigned int filter,
                                 eVectorizationType type)
    : BM_BmpVectorizeBase(BM_CellIteratorVectorizeCells(cursor), project, bitmaps, threshold, filter, type)
{
}

IM_BmpVectorize::~IM_BmpVectorize() = default;
