#pragma once
// BM_BmpVectorizeBase: gathers the bitmaps to turn into vector drawings, holds
// the conversion settings and runs the conversion as one undoable step,
// "Bitmap Vectorization Import". The bitmaps come from image files, from
// bitmaps the caller hands over, or from the bitmap drawings exposed in the
// current element of a scene. The conversion itself (filters, threshold,
// palettes, tracing, drawing creation) belongs to the import subsystem's
// derived class, which implements the two pure operations.
//
// The driver reads the scene through BM_VectorizeCells (the cell cursor as
// the driver sees it) and reaches the project's undo manager through the
// source the document installs (SetUndoManagerSource).

#include "document/elements/AS_LevelIds.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class BM_Bitmap;
class BM_VZTBitmap;
class CAnimationSetObj;
class GR_BitmapDrawingObj;
class UT_Command;
class UT_Progress;
class UT_UndoRedoManager;

// The cell cursor (scene, element, frame, selection) as the driver reads it.
class BM_VectorizeCells {
public:
    virtual ~BM_VectorizeCells() = default;
    // An independent copy of the cursor.
    virtual std::unique_ptr<BM_VectorizeCells> Clone() const = 0;
    // Whether the cursor's current element is a bitmap element.
    virtual bool HasBitmapElement() const = 0;
    // The last frame whose cell holds a drawing; 0 when none.
    virtual int LastFrame() const = 0;
    // True when the cell at frame holds a bitmap drawing that has a payload;
    // drawing, id and payload are then set.
    virtual bool GetBitmapDrawing(int frame, GR_BitmapDrawingObj*& drawing, DopeSheetDrawingId& id,
                                  BM_VZTBitmap*& payload) const = 0;
    // Moves frame back to the first frame of the run of cells showing the
    // same drawing and returns the run's length (1 beyond the last cell).
    virtual int GetCurrentExposure(int& frame) const = 0;
};

class BM_BmpVectorizeBase {
public:
    enum eVectorizationType { eBlackAndWhite = 0, eWithTexture = 1 };

    struct BitmapStruct {
        BM_Bitmap* bitmap = nullptr; // owned by the driver
        GR_BitmapDrawingObj* drawing = nullptr;
        DopeSheetDrawingId drawingId = -1;
        int exposure = 1;
    };

    static constexpr unsigned char kDefaultThreshold = 127;
    static constexpr unsigned char kTextureThreshold = 254;

    BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project);
    BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project, eVectorizationType type);
    // Loads every file in order; files that do not load are skipped and
    // reported together in one warning. loaded is false when none loaded.
    BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project,
                        const std::vector<PL_FileSpec>& files, unsigned char threshold, unsigned int filterSetting,
                        eVectorizationType type);
    // Duplicates each bitmap (the caller keeps its own).
    BM_BmpVectorizeBase(const BM_VectorizeCells& cells, CAnimationSetObj* project,
                        const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold, unsigned int filterSetting,
                        eVectorizationType type);
    BM_BmpVectorizeBase(const BM_BmpVectorizeBase&) = delete;
    BM_BmpVectorizeBase& operator=(const BM_BmpVectorizeBase&) = delete;
    virtual ~BM_BmpVectorizeBase();

    // The undoable conversion of the collected bitmaps; null when nothing
    // was converted or the progress was cancelled.
    virtual UT_Command* VectorizeBmpCommand(UT_Progress* progress, bool flag) = 0;
    virtual void VectorizeBitmapDrawingObj(GR_BitmapDrawingObj* drawing) = 0;

    // The current bitmap becomes a duplicate of bitmap; null clears it.
    void Init(const BM_Bitmap* bitmap);
    // Collects the bitmap drawings of the cursor's current element.
    void AddSelection(const BM_VectorizeCells& cells);
    // Runs the conversion as one undo step (inside an open mark when there
    // is one). Always true.
    bool VectorizeBmp(UT_Progress* progress, bool flag);
    void ClearBitmapList();

    BM_Bitmap* GetCurrentBitmap() const { return m_currentBitmap; }
    bool HasBitmap() const { return m_hasBitmap; }
    bool IsLoaded() const { return m_loaded; }
    // The files of the list constructor that did not load, in list order.
    const std::vector<PL_FileSpec>& GetFailedFiles() const { return m_failedFiles; }
    const std::vector<BitmapStruct>& GetBitmapList() const { return m_bitmaps; }
    std::map<DopeSheetDrawingId, DopeSheetDrawingId>& GetDrawingMap() { return m_drawingMap; }
    const std::map<int, int>& GetFramesWithoutBitmap() const { return m_framesWithoutBitmap; }
    CAnimationSetObj* GetProject() const { return m_project; }
    const BM_VectorizeCells* GetCells() const { return m_cells.get(); }
    unsigned int GetFilterSetting() const { return m_filterSetting; }
    unsigned char GetThreshold() const { return m_threshold; }
    eVectorizationType GetVectorizationType() const { return m_type; }
    bool GetConverterFlag() const { return m_converterFlag; }
    void SetConverterFlag(bool on) { m_converterFlag = on; }
    const UT_String& GetStepName() const { return m_stepName; }

    // How the driver finds a project's undo manager; the document installs it.
    using UndoManagerSource = std::function<UT_UndoRedoManager*(CAnimationSetObj*)>;
    static void SetUndoManagerSource(UndoManagerSource source);

protected:
    BM_Bitmap* m_currentBitmap = nullptr;
    bool m_loaded = true;
    std::vector<BitmapStruct> m_bitmaps;
    std::map<DopeSheetDrawingId, DopeSheetDrawingId> m_drawingMap;
    std::map<int, int> m_framesWithoutBitmap;
    bool m_hasBitmap = false;
    CAnimationSetObj* m_project;
    std::unique_ptr<BM_VectorizeCells> m_cells;
    unsigned int m_filterSetting = 0;
    unsigned char m_threshold = kDefaultThreshold;
    eVectorizationType m_type = eBlackAndWhite;
    bool m_converterFlag = false;
    UT_String m_stepName;
    std::vector<PL_FileSpec> m_failedFiles;

private:
    void setCurrentFromFirst();
};
