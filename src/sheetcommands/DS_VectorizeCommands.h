#pragma once
// Runs the bitmap vectoriser as one undoable step. DS_VectorizeBmpCmd
// vectorises the bitmaps the vectoriser holds where it was made to write;
// DS_VectorizeBmpLevelCmd turns the bitmap element under the iterator into a
// new vector element in front of it, with the bitmap element's static scale
// and position and its drawings' timing. The bitmap element is left as it
// is. A vectoriser without bitmaps: changed nothing.

#include "sheetcommands/DC_Command.h"

#include "core/strings/UT_String.h"

class AS_CellIterator;
class BM_BmpVectorizeBase;
class UT_Progress;

class DS_VectorizeBmpCmd : public DC_Command {
public:
    DS_VectorizeBmpCmd(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene, AS_CellIterator& iterator,
                       BM_BmpVectorizeBase* vectorizer, UT_Progress* progress);
    // A complex command, even when the vectoriser gave no step of its own.
    UT_Command* Execute() override;

private:
    BM_BmpVectorizeBase* m_vectorizer;
    AS_CellIterator& m_iterator;
    UT_Progress* m_progress;
};

class DS_VectorizeBmpLevelCmd : public DC_Command {
public:
    // An empty name names the element "Drawing" (made unique in the scene).
    DS_VectorizeBmpLevelCmd(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene,
                            AS_CellIterator& iterator, BM_BmpVectorizeBase* vectorizer, UT_String name,
                            UT_Progress* progress);
    UT_Command* Execute() override;

private:
    BM_BmpVectorizeBase* m_vectorizer;
    AS_CellIterator& m_iterator;
    UT_Progress* m_progress;
    UT_String m_name;
};
