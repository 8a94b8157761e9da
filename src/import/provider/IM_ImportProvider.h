#pragma once
// The import services the lower layers reach through
// UT_ImportProviderAbstract::_instance: the movie-format test, SWF import
// from memory and as an undoable command, the movie-clip import command,
// and the bitmap vectorisers. One static instance installs itself (and the
// vectorisation driver's undo-manager source) when the library loads.

#include "document/payloads/UT_ImportProviderAbstract.h"

class IM_ImportProvider : public UT_ImportProviderAbstract {
public:
    IM_ImportProvider();
    ~IM_ImportProvider() override;

    // An owning handle over a new vectoriser of the bitmap element under the cursor.
    std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                                             eVectorizationType type, bool hiddenPalette) override;
    // The media framework's movie table, case ignored.
    bool IsMovieFormatSupported(const UT_String& extension) override;
    bool ImportFromBuffer(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress, char* bytes,
                          unsigned int size) override;
    UT_Command* ExecuteFlashImportCommand(const unsigned char* bytes, unsigned long size, const UT_String& name,
                                          CDopeSheetObj& scene, CAnimationSetObj* project,
                                          UT_Progress* progress) override;
    UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec& file, const UT_String& name, int frameRate, float value,
                                          CDopeSheetObj& scene, CAnimationSetObj* project,
                                          UT_Progress* progress) override;
    bool VectorizeBmp(const AS_CellIterator& cell, CAnimationSetObj* project, const std::vector<PL_FileSpec>& files,
                      UT_Progress* progress) override;
    IM_BmpVectorize* CreateBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                        eVectorizationType type, bool flag) override;
    IM_BmpVectorize* CreateFilesBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                             const std::vector<PL_FileSpec>& files, unsigned char threshold,
                                             unsigned int filter, eVectorizationType type) override;
    IM_BmpVectorize* CreateBitmapsBmpVectorize(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                               const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold,
                                               unsigned int filter, eVectorizationType type) override;
};
