#pragma once
// What the document needs of the import subsystem, which sits above it: a
// bitmap vectoriser for bitmaps dropped into vector elements, the movie
// imports of library drops, and the factory of the import subsystem's
// bitmap vectoriser (IM_BmpVectorize, declared by the bitmap library) for the
// windows that vectorise files, scans and bitmap elements. The import subsystem installs its provider at
// start-up; without one no bitmap is vectorised and no movie imported.

#include "core/strings/UT_String.h"
#include "document/payloads/UT_ImportOptionDlg.h"

#include <memory>
#include <vector>

class AS_CellIterator;
class BM_Bitmap;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentObjBase;
class IM_BmpVectorize;
class PL_FileSpec;
class UT_Command;
class UT_Progress;

class AS_BitmapVectorizer {
public:
    virtual ~AS_BitmapVectorizer();
    // A new vector drawing object made from the bitmap drawing (the caller
    // owns it and still deletes the bitmap drawing), or null.
    virtual CPersistentObjBase* VectorizeBitmapDrawingObj(CPersistentObjBase* bitmapDrawing) = 0;
};

class UT_ImportProviderAbstract {
public:
    // Conversion kinds of the vectoriser (the bitmap layer's numbering).
    enum eVectorizationType { eBlackAndWhite = 0, eWithTexture = 1 };

    virtual ~UT_ImportProviderAbstract();

    virtual std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator& cursor,
                                                                     CAnimationSetObj* project,
                                                                     eVectorizationType type, bool flag) = 0;
    virtual bool IsMovieFormatSupported(const UT_String& extension) = 0;
    // Imports an SWF movie held in memory as new elements of the scene; the
    // caller keeps the bytes. Nothing to undo: a media scene is built this way.
    virtual bool ImportFromBuffer(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress,
                                  char* bytes, unsigned int size) = 0;
    // The two imports of a library drop: the movie becomes new elements of
    // the scene, and the command that undoes it is returned (the caller owns
    // it; null when nothing was imported). The caller keeps the bytes.
    virtual UT_Command* ExecuteFlashImportCommand(const unsigned char* bytes, unsigned long size,
                                                  const UT_String& name, CDopeSheetObj& scene,
                                                  CAnimationSetObj* project, UT_Progress* progress) = 0;
    // value: the alpha scale of the movie's frames, in percent.
    virtual UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec& file, const UT_String& name, int frameRate,
                                                  float value, CDopeSheetObj& scene, CAnimationSetObj* project,
                                                  UT_Progress* progress) = 0;

    // Vectorises the image files into the current page element of the
    // drawing in the cell's element (an image dropped on a page element of
    // the canvas); true when something was vectorised. Its changes are
    // recorded on the project's undo manager. The base vectorises nothing.
    virtual bool VectorizeBmp(const AS_CellIterator& cell, CAnimationSetObj* project,
                              const std::vector<PL_FileSpec>& files, UT_Progress* progress);

    // New vectorisers, owned by the caller; null from a provider that has
    // none. Over the bitmap element under the cursor (flag: the vectoriser's
    // converter option):
    virtual IM_BmpVectorize* CreateBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                                eVectorizationType type, bool flag);
    // Over image files, loaded in order; threshold 0-255, filter flags (1
    // none, 2 mean 5, 4 mean 9, 32 high-pass, 128 sharpening).
    virtual IM_BmpVectorize* CreateFilesBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                                     const std::vector<PL_FileSpec>& files, unsigned char threshold,
                                                     unsigned int filter, eVectorizationType type);
    // Over bitmaps in memory (duplicated; the caller keeps its own).
    virtual IM_BmpVectorize* CreateBitmapsBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                                       const std::vector<BM_Bitmap*>& bitmaps,
                                                       unsigned char threshold, unsigned int filter,
                                                       eVectorizationType type);

    // The installed provider (not owned), or null.
    static UT_ImportProviderAbstract* _instance;
};

