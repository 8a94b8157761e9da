#pragma once
// The general file importer as the exposure-sheet commands see it: which
// outside files it takes, the elements it makes for them and the imports
// themselves, each putting its undo commands into a complex command given
// by the caller. The import subsystem implements it and installs its
// importer in _instance (null until then: nothing can be inserted).
//
// Creating elements is common to every importer and done here, through the
// element creation command; the importer keeps the error messages of its
// imports and shows them together (ShowError).

#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class AS_CellIterator;
class BM_Bitmap;
class CAnimationSetObj;
class PL_FileSpec;
class UT_ComplexCommand;
class UT_Progress;

class DC_AbstractFileImporter {
public:
    // The kinds IsFormatSupported is asked about.
    enum Kind : int { kSwf = 0x1, kImage = 0x10, kSound = 0x100, kMovie = 0x10000 };

    virtual ~DC_AbstractFileImporter();

    // The installed importer (not owned), or null.
    static DC_AbstractFileImporter* _instance;

    // Whether files with this extension (without dot) are imported as kind.
    virtual bool IsFormatSupported(const UT_String& extension, int kind) = 0;

    // count bitmap elements named after name, beside the element at the
    // iterator's column (column 0 when its selection is empty), in front of
    // it when insertBefore. Executed at once; the inverse goes into command.
    // False when nothing was created.
    virtual bool AddBitmapElement(unsigned int count, const UT_String& name, int kindParameter,
                                  const AS_CellIterator& iterator, bool notify, UT_ComplexCommand* command,
                                  bool insertBefore);
    // The same for elements of any kind (annotation elements when annotation).
    virtual bool AddElement(unsigned int count, const UT_String& name, const AS_DopeSheetLevelType& kind,
                            bool annotation, int kindParameter, const AS_CellIterator& iterator, bool notify,
                            UT_ComplexCommand* command, bool insertBefore);

    // Import the listed files at the iterator, their undo commands going
    // into command; false on failure. A failed image import adds "Cannot
    // import file %S" with the file's name to the error list.
    virtual bool ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator,
                                 UT_ComplexCommand* command, bool notify, UT_Progress* progress,
                                 bool scaleImages) = 0;
    virtual bool ImportSoundFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator,
                                 UT_ComplexCommand* command, bool notify, UT_Progress* progress) = 0;
    virtual bool ImportFlashFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator,
                                 UT_ComplexCommand* command, bool flag, UT_Progress* progress) = 0;
    virtual bool ImportMovieFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator,
                                 UT_ComplexCommand* command, float alphaScale, UT_Progress* progress, bool flag1,
                                 bool flag2, bool flag3) = 0;

    // Sets of formats of the general importer, for IsFormatInSet and
    // AddAndInsertIllustratorFile: images the bitmap system reads, layered
    // bitmaps of the bitmap importers, files of the drawing importers.
    enum FormatSet : int { kSetImages = 16, kSetLayeredBitmaps = 50, kSetDrawingImporters = 4096 };

    // Whether files with this extension (without dot) belong to the set.
    // None does until an importer is installed.
    virtual bool IsFormatInSet(const UT_String& extension, int formatSet);
    // Imports layered files of the set at target (column exists: into it,
    // else beside the last column; after: behind it), each layer an element
    // when keepLayers, else one flattened element; the undo commands go into
    // command. False on failure, with the reasons in the error list.
    virtual bool AddAndInsertIllustratorFile(int formatSet, const std::vector<PL_FileSpec>& files, bool keepLayers,
                                             UT_ComplexCommand* command, AS_CellIterator& target, bool columnExists,
                                             UT_Progress* progress, bool notify, bool after, bool newElements,
                                             bool scaleImages);

    // Files of the drawing importers at the iterator, each its own element
    // and undo steps recorded on the project (inside the caller's mark);
    // false on failure, with the reasons in the error list. None is read
    // until an importer is installed.
    virtual bool ImportIllustratorFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, bool notify,
                                       bool flag, UT_Progress* progress);
    // The file-dialog filter of every drawing importer (empty: none).
    virtual UT_String GetAllDrawingImportersDialogFilter();
    // A 32-bit image in memory at the iterator as a new drawing, recorded on
    // the project's undo manager; the caller keeps the bitmap.
    virtual bool ImportImageFromBuffer(const BM_Bitmap& bitmap, AS_CellIterator& iterator, bool notify,
                                       UT_Progress* progress);

    // The elements the last operation added (1 after AddElement).
    virtual int NumberOfAddedLevels() const { return m_addedLevels; }

    // With messages collected: one warning of the heading followed by each
    // message as "\n%d- %S" numbered from 1; then the list is empty.
    virtual void ShowError(const UT_String& heading);
    void AddError(const UT_String& message) { m_errors.push_back(message); }
    // Forgets the collected messages without showing them.
    virtual void ClearError() { m_errors.clear(); }
    const std::vector<UT_String>& GetErrors() const { return m_errors; }
    // The warning ShowError gives for the heading and the messages.
    static UT_String FormatErrors(const UT_String& heading, const std::vector<UT_String>& messages);

    // ---- the timeline's import: filters and the vector-art and plug-in imports ----
    // Kinds beside those of Kind: vector art, and the formats of the importer plug-ins.
    static constexpr int kVectorArt = 0x1000;
    static constexpr int kPlugInFormats = 50;
    // The open-dialog filter of the kinds (bits of Kind and kVectorArt),
    // entries joined by ";;": "All Supported Files" with every pattern, then
    // a group entry for each kind of two or more labels, then one entry per
    // label; each pattern "*.ext " listed once, under the first label that
    // names it. Empty when the filter table has no entries.
    virtual void GetAllFilterForImport(UT_String& filter, int kinds);
    // The extensions (lower case, no dot) offered for a kind: those of a
    // list of common formats that IsFormatSupported takes (for images, also
    // those of the importer plug-ins).
    virtual std::vector<UT_String> GetExtensionsForImport(int kind);
    // Vector-art (kVectorArt) or plug-in (kPlugInFormats) files into the
    // current scene at the global cell iterator, recorded on the project's
    // undo manager (inside the caller's mark); false on failure, with the
    // reasons in the error list. stepsLogged: the progress is one that
    // shows the logged steps. The base runs AddAndInsertIllustratorFile.
    virtual bool AddAndInsertVectorArtFile(int kind, const std::vector<PL_FileSpec>& files, bool keepLayers,
                                           UT_Progress* progress, bool stepsLogged, bool newElements,
                                           bool scaleImages);

    // ---- the layered-image import: placing a layer's bitmap element ----
    // Scale and offset of the iterator's current bitmap element (the bool has
    // no effect) as one complex command, already executed, whose children
    // are the inverses; null when that element is not a bitmap element. The
    // caller owns the result. None until an importer is installed.
    virtual UT_ComplexCommand* ScaleAndOffsetBitmapLevel(const AS_CellIterator& iterator, CAnimationSetObj* project,
                                                         bool resolution, double offsetX, double offsetY,
                                                         double scaleX, double scaleY);

    // Label -> extensions (without dot), both ordered by their bytes.
    using ImportFilterMap = std::map<std::string, std::set<std::string>>;

protected:
    void SetNumberOfAddedLevels(int count) { m_addedLevels = count; }
    // Kind -> its labels and extensions, for the dialog filter. The base
    // offers the common formats of each kind that IsFormatSupported takes,
    // one label per kind. False: no table.
    virtual bool GetImportFilterTable(std::map<int, ImportFilterMap>& table);

private:
    std::vector<UT_String> m_errors;
    int m_addedLevels = 0;
};
