#pragma once
// What the document needs of the import subsystem, which sits above it: a
// bitmap vectoriser for bitmaps dropped into vector elements and the movie
// imports of library drops. The import subsystem installs its provider at
// start-up; without one no bitmap is vectorised and no movie imported.

#include "core/strings/UT_String.h"
#include "document/payloads/UT_ImportOptionDlg.h"

#include <memory>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentObjBase;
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

    // The installed provider (not owned), or null.
    static UT_ImportProviderAbstract* _instance;
};

