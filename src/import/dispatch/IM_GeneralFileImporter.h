#pragma once
// The one general file importer of the program. It knows the extensions of
// every import kind (images of the bitmap system, sounds and movies of the
// media framework, SWF movies, the files of drawing importers, and layered
// images of bitmap importers), builds the import dialogs' filters, creates
// elements with undo, imports lists of files into the current scene through
// the commands of the exposure sheet, the SWF and media subsystems, scales
// bitmap elements to the camera and keeps one error text per failed file
// until the caller shows them (ShowError).
//
// One instance exists (stackInstance); it installs itself as
// DC_AbstractFileImporter::_instance when the library loads.
//
// The tables are built once, on first use. Kinds are bits of a mask
// (0x1 SWF, 0x10 images, 0x100 sounds, 0x1000 drawing importers, 0x10000
// movies); 50, the layered images of the bitmap importers, is a key of its
// own and compared by equality.

#include "sheetcommands/DC_AbstractFileImporter.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class AS_BitmapLevelObj;
#include "core/base/AS_DopeSheetId.h"

class IM_GeneralFileImporter : public DC_AbstractFileImporter {
public:
    using FilterMap = std::map<std::string, std::set<std::string>>;
    using FilterTable = std::map<int, FilterMap>;

    static constexpr int kLayered = 50;
    static constexpr int kAllKinds = 0x11111;
    // Larger sound files are imported only when the user says so.
    static constexpr unsigned long long kMaxSoundFileBytes = 30000000ull;
    // The element names of AddAndInsertIllustratorFile: at most this many
    // characters of the file's name.
    static constexpr size_t kElementNameLength = 16;

    IM_GeneralFileImporter();
    ~IM_GeneralFileImporter() override;

    static IM_GeneralFileImporter stackInstance;

    // ---- tables and filters ----
    bool IsFormatSupported(const UT_String& extension, int kind) override;
    bool IsFormatInSet(const UT_String& extension, int formatSet) override;
    UT_String GetAllDrawingImportersDialogFilter() override;
    // Forgets the tables: the next question builds them again (a provider
    // installed later, tests).
    void ResetTables();
    const FilterTable& GetFilterTable();
    const FilterTable& GetBitmapImporterTable();

    // ---- elements ----
    // Kinds 0 to 5 level kinds, 6 to 8 effect elements of that effect type,
    // anything else nothing. Executed at once; the inverse goes into command,
    // or without one to the project's history ("Add new Elements" / "Add an
    // Element"). Always true; the added-levels count becomes 1.
    bool AddElement(unsigned int count, const UT_String& name, const AS_DopeSheetLevelType& kind, bool note,
                    int creationParameter, const AS_CellIterator& it, bool notify, UT_ComplexCommand* command,
                    bool placement) override;
    bool AddVectorElement(unsigned int count, const UT_String& name, int creationParameter, const AS_CellIterator& it,
                          bool notify, UT_ComplexCommand* command, bool placement);

    // ---- bitmap element scaling ----
    // The bitmap's width over the camera's, for the cell at the iterator; 0
    // when the cell holds no bitmap of positive size.
    static double GetSceneBitmapRatio(const AS_CellIterator& it, const AS_BitmapLevelObj* level,
                                      const CAnimationSetObj* project);
    // Keep proportions off, horizontal scale, vertical scale: one complex
    // command of the three inverses in that order (already executed).
    static UT_ComplexCommand* ScaleBitmapLevel(const AS_BitmapLevelObj* level, CAnimationSetObj* project,
                                               const AS_DopeSheetId& scene, double scaleX, double scaleY);
    UT_ComplexCommand* ScaleBitmapLevelToSceneRes(const AS_CellIterator& it, CAnimationSetObj* project);
    UT_ComplexCommand* ScaleAndOffsetBitmapLevel(const AS_CellIterator& it, CAnimationSetObj* project, bool,
                                                 double offsetX, double offsetY, double scaleX,
                                                 double scaleY) override;

    // ---- file-list imports (IM_GeneralFileImporter_Lists.cpp) ----
    bool ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it, UT_ComplexCommand* command,
                         bool notify, UT_Progress* progress, bool scaleToScene) override;
    bool ImportSoundFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it, UT_ComplexCommand* command,
                         bool notify, UT_Progress* progress) override;
    bool ImportFlashFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it, UT_ComplexCommand* command,
                         bool flag, UT_Progress* progress) override;
    bool ImportMovieFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it, UT_ComplexCommand* command,
                         float alphaScale, UT_Progress* progress, bool flag1, bool flag2, bool flag3) override;
    // A captured frame: the bitmap is copied (the caller keeps its own) and
    // imported as its own undo step "Camera Capture Import". Always true.
    bool ImportImageFromBuffer(const BM_Bitmap& bitmap, AS_CellIterator& it, bool notify,
                               UT_Progress* progress) override;
    // Vector art through the vector import run; keepLayers: one drawing per layer.
    bool ImportIllustratorFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& it, bool notify,
                               bool keepLayers, UT_Progress* progress) override;
    // Layered images through the bitmap factory; true when no error text came.
    bool ImportPhotoshopFile(const std::vector<PL_FileSpec>& files, const AS_CellIterator& it, bool placement,
                             bool keepLayers, UT_ComplexCommand* command,
                             std::vector<PL_FileSpec>& unsupportedModeFiles, bool scaleToScene,
                             UT_Progress* progress);
    // Files of the set 0x1000 or 50 one by one, each (for 0x1000 always,
    // for 50 when elementPerFile) into a new element of its own named after
    // the file; a file that fails is rolled back whole. reparent is accepted
    // and has no effect (see the .cpp).
    bool AddAndInsertIllustratorFile(int kind, const std::vector<PL_FileSpec>& files, bool keepLayers,
                                     UT_ComplexCommand* command, AS_CellIterator& it, bool placement,
                                     UT_Progress* progress, bool clearErrors, bool reparent, bool elementPerFile,
                                     bool scaleToScene) override;

protected:
    // The filter table for the base's dialog filter.
    bool GetImportFilterTable(std::map<int, FilterMap>& table) override;

private:
    void BuildExtensionList();

    FilterTable m_filters;
    FilterTable m_bitmapImporters;
    bool m_built = false;
};
