#pragma once
// Sound elements (element kind 2, stored type 11) and their common part
// (stored type 15, shared with media link elements): an element holds sound
// cells sorted by start frame, at most one cell per frame, and owns every
// cell's buffer.
//
// Element record: the clonable element record, then uint32 count + cells
// and bool enabled (absent up to version 36: such elements load disabled).
//
// Range payload (CreateSequence, a DD_DragDataStore): uint32 number of cells
// with a frame in the range; per cell the sound name, the description made
// relative to the range, bool has-mouths (then bool valid, bool mode and per
// copied frame int32 mouth + string name), and the sound bytes (uint32 size
// + bytes; 0 when this payload carries them already).
//
// AS_SoundCol gathers the sounds that elements hand to playback and export.

#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_CommonLevel.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundData.h"

#include <vector>

class AS_CellIterator;
class SE_SoundBufferIntrf;
class SE_SoundConverterProgressIntrf;

class AS_CommonSoundLevel : public AS_CommonLevel {
public:
    explicit AS_CommonSoundLevel(const AS_CommonLevelId& id = AS_CommonLevelId()) : AS_CommonLevel(id) {}
};

class AS_SoundColElem {
public:
    // Offset 0, skip 0, start and end frame from the buffer's description.
    explicit AS_SoundColElem(SE_SoundBufferIntrf* buffer);
    // A cell of a media scene played by a media link run from element frame
    // runStart to runStop, the run showing media frame linkOffset at runStart.
    AS_SoundColElem(SE_SoundBufferIntrf* buffer, int linkOffset, int runStart, int runStop);

    int32_t m_frameOffset = 0;
    int32_t m_skip = 0;
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    SE_SoundBufferIntrf* m_buffer = nullptr; // not owned

private:
    void Init(SE_SoundBufferIntrf* buffer);
};

class AS_SoundCol : public std::vector<AS_SoundColElem> {
public:
    void Merge(const AS_SoundCol& other);
    void AddOffset(int offset);
    // The largest frame offset + end frame, at least 0.
    int GetLastFrame() const;
};

class AS_SoundUtil {
public:
    // From the iterator's current element through each next one: every
    // element shown in the scene that makes sound (media link elements only
    // with withMediaLinks) adds its sounds, moved by frameOffset. Nothing
    // without a composition order.
    static void AS_CollectSound(AS_CellIterator& it, bool onlyEnabled, bool withMediaLinks, AS_SoundCol& col,
                                int frameOffset);
};

// The sound facet of an element (sound and media link elements).
class AS_SoundLevelBase {
public:
    virtual ~AS_SoundLevelBase();
    virtual void CollectSound(AS_SoundCol& col, bool onlyEnabled, int frameOffset) = 0;
};

class AS_SoundLevel : public AS_ClonableLevel, public AS_CellLevelInterface, public AS_SoundLevelBase {
public:
    AS_SoundLevel();
    AS_SoundLevel(const DopeSheetLevelId& id, AS_CommonSoundLevel* common);
    AS_SoundLevel(const AS_SoundLevel&) = delete;
    AS_SoundLevel& operator=(const AS_SoundLevel&) = delete;
    // Deletes every cell's buffer.
    ~AS_SoundLevel() override;

    // A new common part named name whose common id is the element id's
    // number, and an element on it.
    static AS_SoundLevel* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    // The open project's frame rate (1 when not positive; 24 without a
    // project). Tools and tests may install another source.
    static int GetFrameRate();
    using FrameRateSource = int (*)();
    static void SetFrameRateSource(FrameRateSource source);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;

    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withCells) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withCells) override;
    // The base data, then a clone of every cell appended to other.
    void CloneData(AS_DopeSheetLevelObj* other) const override;
    bool IsClonable() const override { return true; }
    bool IsDuplicatable() const override { return true; }
    void ClearModifiedFlag(bool clear) override;
    AS_SoundLevelBase* ToSoundLevelBase() override { return this; }

    // ---- frames ----
    long FirstFrame() const override;
    long LastFrame() const override;
    long Range() const override;
    long ComputeMaxRange() const;
    // from and to inclusive.
    bool IsEmpty(long from, long to) override;
    bool IsEditable(long from, long to) override;

    // ---- cells by frame (the cell with start <= f < stop) ----
    AS_DopeSheetSoundCell* GetSoundCellAt(int frame);
    const AS_DopeSheetSoundCell* GetSoundCellAt(int frame) const;
    SE_SoundBufferIntrf* GetBufferAt(int frame) const;
    UT_SharedPtr<SE_SoundData> GetSoundData(int frame) const;
    bool GetSoundDesc(long frame, SE_SoundBufferDesc* desc) const;
    bool SetSoundDesc(long frame, SE_SoundBufferDesc* desc);
    int FindSoundStartFrame(int frame) const;
    bool GetSoundRangeAt(long frame, long& first, long& last) const;
    bool GetCellName(int frame, UT_String& name) const;
    // 2 without cell, 0 in lip-sync mode, 1 otherwise.
    int GetSoundCellType(int frame) const;

    // ---- lip-sync by frame ----
    bool InLipSyncMode(int frame) const;
    bool IsLipSyncValid(int frame) const;
    void ValidateLipSync(int frame);
    int GetLipSyncInfo(int frame) const;
    bool GetLipSyncName(int frame, UT_String& name) const;
    void SetLipSyncInfo(int frame, int mouth);
    void SetLipSyncName(int frame, const UT_String& name);
    bool ContainLipSync() const;
    void ComputeLipSync(int frame, SE_SoundConverterProgressIntrf* progress);
    void SetActiveLipSync(int frame, SE_SoundConverterProgressIntrf* progress);

    // ---- cell lists ----
    void GetBuffers(std::vector<SE_SoundBufferIntrf*>& buffers) const;
    // Clones of the cells (each with its own buffer, owned by the caller).
    void GetSoundCellList(std::vector<AS_DopeSheetSoundCell>& cells) const;
    // Deletes the current buffers and takes the cells with theirs.
    void SetSoundCellList(const std::vector<AS_DopeSheetSoundCell>& cells);
    // Deletes the cell's buffer and removes the cell (a cell of this element).
    void Remove(AS_DopeSheetSoundCell* cell);
    void Remove(int frame);
    void PurgeForDelete() override;
    const std::vector<AS_DopeSheetSoundCell>& GetCells() const { return m_cells; }

    // ---- editing ----
    void ShiftSoundCell(AS_DopeSheetSoundCell* cell, int delta);
    // Shifts every cell whose start frame lies in [first, last].
    void MoveAllSoundCellAfterFrame(int first, int last, int delta);
    void SplitSoundCell(AS_DopeSheetSoundCell* cell, long frame);
    void MergeSoundCells();
    void CreateCells(int frame, bool shift, int count) override;
    void EmptyCells(int frame, int count);
    void DeleteCells(int frame, int count, const DD_DropMode& mode) override;
    using AS_CellLevelInterface::DeleteCells;

    // ---- sounds in ----
    // The new cell's length in frames; 0 when nothing was placed.
    long Import(const PL_FileSpec& file, long frame);
    long Import(UT_SharedPtr<SE_SoundData> sound, long frame);
    long Import(UT_SharedPtr<SE_SoundData> sound, SE_SoundBufferDesc& desc);
    bool DropSound(const unsigned char* bytes, unsigned int size, const UT_String& name, unsigned int frame,
                   const DD_DropMode& mode, unsigned int& length);
    // count frames from frame; the second argument of the range is a count.
    CPersistentObjBase* CreateSequence(long from, long count, DB_RegisterObjList& shared, const DD_DragMode& mode,
                                       const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps) override;
    bool DropSequence(long from, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                      DD_SharedCellsBankList& banks, DB_RegisterObjList& shared, bool flag,
                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order, CAnimationSetObj* project,
                      UT_ComplexCommand* command, std::set<UT_String>& warnings) override;
    void CollectSound(AS_SoundCol& col, bool onlyEnabled, int frameOffset) override;

    // ---- display ----
    // 1500 pairs per second of timeline over frames from..to inclusive.
    void GetWaveFormAmplitude(int from, int to, SE_WaveForm& pairs, bool& stereo) const;
    bool GetInfoForWaveCell(int frame, double& begin, double& end, double& clippedEnd) const;

    // ---- drag properties ----
    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* data, bool take) override;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // The bank that all sound elements of one drop share.
    static const char* SoundBankName() { return "%%%%%AllSoundLevelsInTheSameCellBanks%%%"; }

private:
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store);
    int indexAt(long frame) const;
    void insertSorted(const AS_DopeSheetSoundCell& cell);

    std::vector<AS_DopeSheetSoundCell> m_cells;
    bool m_enabled = true;
};
