#pragma once
// AS_DrawingLevelObj: an element whose cells expose drawings. Cell n says
// which drawing is shown at frame n (and may carry a note); the cells may
// end before the scene does, frames past them are empty. The drawings live
// in the common drawing part, shared by clones, so clones have their own
// timing over one set of drawings. The kinds are in AS_DrawingLevelKinds.h.
//
// Record, after the element part and element peg: from version 32 the
// element property block, then the cells (uint32 count, then per cell its
// drawing id int32 and note string); versions 30 and 31 hold the cells
// first, then an int32 kind (ignored), then the property block.
//
// An exposure is a run of consecutive cells with the same drawing id.

#include "core/base/AS_DopeSheetId.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DrawingObjServices.h"
#include "document/media/AS_MediaName.h"

#include <vector>

class CM_PaletteList;
class DB_RegisterObjList;
class DD_DragBmpList;
class DD_DragDataStore;
class DD_DragFrame;
class DD_DragMode;
class DD_DragSequence;
class DD_DrawingUpdateInfoCol;
class DD_DropMode;
class DD_SharedCellsBank;
class DD_SharedCellsBankList;

class CDopeSheetCellObj {
public:
    CDopeSheetCellObj() = default;
    CDopeSheetCellObj(DopeSheetDrawingId id) : m_id(id) {}

    DopeSheetDrawingId GetDrawingId() const { return m_id; }
    void SetDrawingId(DopeSheetDrawingId id) { m_id = id; }
    const UT_String& GetAnnotation() const { return m_note; }
    void SetAnnotation(const UT_String& note) { m_note = note; }
    bool IsEmpty() const { return m_id.GetId() == -1; }
    bool operator==(const CDopeSheetCellObj&) const = default;

private:
    UT_String m_note;
    DopeSheetDrawingId m_id;
};

CPersistentStore& operator<<(CPersistentStore& store, const CDopeSheetCellObj& cell);
CPersistentStore& operator>>(CPersistentStore& store, CDopeSheetCellObj& cell);

// The order of drawing names: numbers by value when both are numbers above
// 0, otherwise by code unit ("2" before "10", "A" before "B" before "a").
struct DrawingNameSortPred {
    bool operator()(const UT_String& a, const UT_String& b) const;
};

// Where a drop placed the content.
struct AS_DropOffset {
    double x = 0, y = 0;
};

class AS_DrawingLevelObj : public AS_BaseLevelElement, public AS_NamedCellLevelInterface {
public:
    using Cells = std::vector<CDopeSheetCellObj>;

    explicit AS_DrawingLevelObj(const AS_DopeSheetLevelType& kind);
    AS_DrawingLevelObj(const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind, AS_CommonDrawingLevel* common);
    AS_DrawingLevelObj(const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind, AS_CommonDrawingLevel* common,
                       AS_CommonPegLevelBase* pegSource);
    ~AS_DrawingLevelObj() override;

    // Vector, bitmap and page levels are visited as drawing levels.
    void Accept(BaseVisitor& visitor) override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    void StoreWithoutCommon(CPersistentStore& store) const override;

    UT_String GetExtension() const override;
    UT_String GetSubDir() const override;
    void SetRootDir(const PL_FileSpec& folder) override;
    void SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    const AS_DopeSheetId& GetDopeSheetId() const { return m_sceneId; }
    AS_CommonDrawingLevel* GetCommon() const;

    void ClearModifiedFlag(bool clear) override;
    void DeleteAllFiles() override;
    void PurgeForDelete() override;
    void DeleteDrawing(const DopeSheetDrawingId& id);

    long Range() const override;
    long FirstFrame() const override;
    long LastFrame() const override;
    long LastDrawableFrame() const override;
    int ComputeMaxRange() const;
    // The cells the element keeps, trailing empty ones included (each is
    // stored).
    size_t GetCellCount() const { return m_cells.size(); }
    // Drops the trailing cells past count that show nothing and carry no
    // note: the padding an insertion past the last cell left behind.
    void TrimEmptyCells(size_t count);
    // No drawing exposed from first to last inclusive (compared unsigned).
    bool IsEmpty(long first, long last) override;

    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* data, bool replace) override;
    void CloneCore(AS_DrawingLevelObj* target);
    // Pivots and element type, then a copy of the cells.
    void CloneData(AS_DopeSheetLevelObj* target) const override;

    // ---- drawings ----
    AS_DopeSheetDrawingObj* GetDrawing(unsigned int frame) const;
    AS_DopeSheetDrawingObj* GetDrawing(DopeSheetDrawingId id) const;
    AS_DopeSheetDrawingObj* GetDrawing(const UT_String& name) const;
    bool CanCreateDrawing() override { return true; }
    DopeSheetDrawingId CreateDrawing() override;
    DopeSheetDrawingId CreateDrawing(const UT_String& name) override;
    DopeSheetDrawingId FindDrawing(const UT_String& name) override;
    UT_String GetNextDrawingName() const;
    void LockDrawing(const DopeSheetDrawingId& id, bool on);
    AS_DrawingBox GetBBox(int frame) const;
    void SetDropOffset(AS_DropOffset offset) { m_dropOffset = offset; }
    AS_DropOffset GetDropOffset() const { return m_dropOffset; }
    void SetDroppedVectorDrObj(CPersistentObjBase* drawing) { m_droppedDrawing = drawing; }
    CPersistentObjBase* GetDroppedVectorDrObj() const { return m_droppedDrawing; }
    // Vector elements give new drawings their rotation pivot.
    virtual void CopyPivotToDrawing(CPersistentObjBase* drawing);
    // Reads a drawing object from a payload's data store into the drawing.
    bool SetDrawingFromDataStore(DopeSheetDrawingId id, DD_DragDataStore* data, const AS_DopeSheetId& scene);

    // ---- cells ----
    const Cells& GetCells() const { return m_cells; }
    DopeSheetDrawingId GetCellDrawingId(unsigned frame) const;
    UT_String GetCellAnnotation(int frame) const;
    void SetCellAnnotation(int frame, const UT_String& note);
    void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame) override;
    void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame, unsigned count) override;
    void CreateCells(int frame, bool insert, int count) override;
    void DeleteCells(int frame, int count, const DD_DropMode& mode) override;
    void DeleteCells(int frame, int count, const DD_DropMode& mode, int limit) override;
    int ComputeDeleteCellsRange(int frame, int count, const DD_DropMode& mode, int limit) override;
    void EmptyCells(unsigned frame, unsigned count, bool pegs);
    void SetCellName(const UT_String& name, unsigned frame, unsigned count);
    void SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count) override;
    void GetCellName(unsigned frame, AS_MediaName& name) override;
    UT_String GetCellName(unsigned frame) const;
    void GetNameCol(std::vector<AS_MediaName>& names) override;
    void StoreCell(CPersistentStore& store, unsigned frame) const;
    void LoadCell(CPersistentStore& store, unsigned frame);
    int GetCurrentExposure(int& frame) override;
    void GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths) override;
    void SetTiming(unsigned frame, int n, int length, int& first, int& last) override;

    // ---- sequences: capture, drop and template update (AS_DrawingLevelSequences.cpp) ----
    // Cells first..first+count-1 as a DD_DragSequence the caller owns; the
    // offset records the peg start (or the undo marker for an undo capture).
    CPersistentObjBase* CreateSequence(long first, long count, DB_RegisterObjList& shared, const DD_DragMode& mode,
                                       const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps) override;
    // One frame for the drawing, or one per drawing (id order) for null.
    DD_DragSequence* CreateDrawingSequence(AS_DopeSheetDrawingObj* drawing, DB_RegisterObjList& shared,
                                           unsigned& count, const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps);
    void StoreDrawingIntoSequence(AS_DopeSheetDrawingObj* drawing, const UT_String& note, bool withContent,
                                  DD_DragSequence* sequence, DB_RegisterObjList& shared,
                                  const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps);
    // The drawing object as a shared object of the identity table, in a new
    // data store (the caller owns it).
    static DD_DragDataStore* StoreDrawingToDataStore(DB_RegisterObjList& shared, CPersistentObjBase* drawing,
                                                     CM_PaletteList* palettes, const AS_DopeSheetId& sceneId,
                                                     DD_DragBmpList* bitmaps);
    // The drawing object a frame carries, read through the identity table;
    // null when there is none or it cannot be read.
    static CPersistentObjBase* LoadDrawingFromDataStore(DD_DragFrame* frame, DB_RegisterObjList& shared,
                                                        CM_PaletteList* palettes, bool updateColors,
                                                        const AS_DopeSheetId& sceneId,
                                                        std::set<UT_String>& warnings);
    bool DropSequence(long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                      DD_SharedCellsBankList& banks, DB_RegisterObjList& shared, bool flag,
                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order, CAnimationSetObj* project,
                      UT_ComplexCommand* command, std::set<UT_String>& warnings) override;
    long ComputeDropSequenceRange(long frame, long count, const DD_DropMode& mode) override;
    AS_DopeSheetDrawingObj* AddToDrawingBank(const AS_DopeSheetId& sceneId, DD_DragFrame* frame,
                                             DB_RegisterObjList& shared, const DD_DropMode& mode,
                                             DD_SharedCellsBank* global, DD_SharedCellsBank* level,
                                             CPersistentObjBase* content, UT_String label);
    // One drawing (a library bitmap): a new drawing takes the object; with
    // write mode other than 3 it is exposed at frame.
    bool DropDrawing(CPersistentObjBase* drawing, unsigned frame, const DD_DropMode& mode,
                     DD_SharedCellsBankList& banks);
    void QueryUpdateDrawings(CPersistentObjBase& sequence, const DD_DropMode& mode, DD_DrawingUpdateInfoCol& col);
    bool UpdateDrawings(CPersistentObjBase& sequence, DD_SharedCellsBankList& banks, DB_RegisterObjList& shared,
                        const DD_DropMode& mode, const DD_DrawingUpdateInfoCol& col,
                        std::set<CPersistentObjBase*>& loaded, std::set<CPersistentObjBase*>& used,
                        const AS_DopeSheetId& sceneId);
    // This element's bank and the drop's global bank, created on first need.
    DD_SharedCellsBank* FindOrCreateLevelBank(DD_SharedCellsBankList& banks);
    static DD_SharedCellsBank* FindOrCreateGlobalBank(DD_SharedCellsBankList& banks);
    static const char* GlobalBankName() { return "<*GlobalBank*>"; }

    // Frames a..a+n-1 are deleted: the count plus the rest of the exposure
    // the last deleted frame belongs to, cut at the limit frame.
    int GetNumberFrameToRemove(int a, int n, int limit) const;

private:
    // The drawing of this element that holds the object, or null.
    AS_DopeSheetDrawingObj* findDrawingHolding(const CPersistentObjBase* content) const;
    void deleteCells(int frame, int count, const DD_DropMode& mode, bool pegs);
    void loadCells(CPersistentStore& store);
    void storeCells(CPersistentStore& store) const;
    void loadBody(CPersistentStore& store);
    int32_t idAt(long long frame) const;

    AS_DropOffset m_dropOffset;
    CPersistentObjBase* m_droppedDrawing = nullptr;
    CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId = -1;
    Cells m_cells;
};
