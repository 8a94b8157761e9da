#pragma once
// Media link elements (element kind 5, stored type 12): an element whose
// exposure plays media objects. Each run shows consecutive frames of one
// media's scene; a media frame held over several frames is kept as
// consecutive one-frame runs with equal link offsets (never merged). Runs
// are sorted by start frame and never overlap; the cell column names, per
// element frame up to the last run's stop, the run covering the frame or,
// in a gap, the next run. The common part is a sound common part, so clones
// share name and common id as sound elements do.
//
// Element record: the transformable element record, then the property
// block: uint32 run count and the runs, then the element property block.
// Run record: uint32 start, uint32 stop (exclusive), uint32 link offset
// (the media frame shown at the start), the media as a shared object.
// Range payload (a DD_DragDataStore): int32 number of runs overlapping the
// range; per run the media body, then uint32 start and stop relative to the
// range's first frame and the link offset at the copied start; the offset
// object carries the peg start offset.

#include "core/base/UT_SharedPtr.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/media/AS_MediaObj.h"
#include "document/sound/AS_SoundLevel.h"

#include <vector>

class TB_TemplateNode;

class AS_MediaSequence {
public:
    AS_MediaSequence() = default;
    // A stop of -1 runs the media's whole length from the start.
    AS_MediaSequence(AS_MediaObj* media, int start, int stop, unsigned linkOffset);

    uint32_t GetStartFrame() const { return m_start; }
    uint32_t GetStopFrame() const { return m_stop; }
    uint32_t GetLinkOffset() const { return m_linkOffset; }
    void SetStartFrame(unsigned frame) { m_start = frame; }
    void SetStopFrame(unsigned frame) { m_stop = frame; }
    void SetLinkOffset(unsigned offset) { m_linkOffset = offset; }
    AS_MediaObj* GetMediaObj() const { return m_media.get(); }
    const UT_SharedPtr<AS_MediaObj>& GetMediaPtr() const { return m_media; }
    void SetMediaObj(AS_MediaObj* media) { m_media = media; }
    uint32_t GetLength() const { return m_stop - m_start; }

    // The media frame (0-based) shown at an element frame.
    int GetFrameInMediaObj(unsigned frame) const;
    bool ConvertLevelIndexToLinkIndex(int frame, int& mediaFrame) const;
    // Starts before frame + count and stops after frame.
    bool Overlapping(unsigned frame, unsigned count) const;
    bool Contains(long frame) const { return frame >= 0 && frame >= m_start && frame < m_stop; }
    UT_String GetName() const;
    // Same media, this run stops where other starts and other goes on with
    // the media frame that follows.
    bool IsAdjacentCompatible(const AS_MediaSequence& other) const;
    void MergeAdjacent(const AS_MediaSequence& other) { m_stop = other.m_stop; }
    bool operator<(const AS_MediaSequence& other) const { return m_start < other.m_start; }

    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);
    // The payload form: the media body and the three numbers relative to from.
    void CreateSequence(CPersistentStore& store, unsigned from, unsigned count, DB_RegisterObjList& shared,
                        DD_DragBmpList* bitmaps) const;
    // Reads the three numbers of a payload run played with media.
    void DropSequence(AS_MediaObj* media, unsigned from, CPersistentStore& store);
    void GetSoundBufferIds(AS_SoundCol& col, bool onlyEnabled) const;

private:
    uint32_t m_start = 0;
    uint32_t m_stop = 0;
    uint32_t m_linkOffset = 0;
    UT_SharedPtr<AS_MediaObj> m_media;
};

CPersistentStore& operator<<(CPersistentStore& store, const AS_MediaSequence& run);
CPersistentStore& operator>>(CPersistentStore& store, AS_MediaSequence& run);

class AS_MediaLinkLevelObj : public AS_BaseLevelElement, public AS_NamedCellLevelInterface, public AS_SoundLevelBase {
public:
    AS_MediaLinkLevelObj();
    AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common);
    // The element peg starts as a copy of pegSource's.
    AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common, AS_CommonPegLevelBase* pegSource);
    ~AS_MediaLinkLevelObj() override;

    static AS_MediaLinkLevelObj* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    void Accept(BaseVisitor& visitor) override;

    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withData) override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withData) override;
    void CloneData(AS_DopeSheetLevelObj* other) const override;
    bool IsClonable() const override { return true; }
    bool IsDuplicatable() const override { return true; }

    UT_String GetSubDir() const override { return UT_String("Sound"); }
    UT_String GetExtension() const override { return UT_String("med"); }
    AS_CommonSoundLevel* GetCommon() const;
    AS_SoundLevelBase* ToSoundLevelBase() override { return this; }
    void SetMediaManager(AS_MediaManager* manager) { m_mediaManager = manager; }
    AS_MediaManager* GetMediaManager() const { return m_mediaManager; }

    // ---- frames ----
    long FirstFrame() const override;
    long LastFrame() const override;
    long LastDrawableFrame() const override { return LastFrame(); }
    long Range() const override;
    // The run the column names at frame when it starts before frame + count.
    AS_MediaSequence* GetMediaSequenceUnderSeq(int frame, int count);
    // from and to inclusive.
    bool IsEmpty(long from, long to) override;
    // The 1-based media frame shown at frame.
    bool GetCellFrameSequence(int frame, int& mediaFrame);
    virtual void SetElementStartFrame(int frame) { SetFirstFrame(frame); }
    void SetFirstFrame(int frame);

    // ---- named cells ----
    bool CanCreateDrawing() override { return false; }
    DopeSheetDrawingId CreateDrawing() override { return DopeSheetDrawingId(-1); }
    DopeSheetDrawingId CreateDrawing(const UT_String&) override { return DopeSheetDrawingId(-1); }
    DopeSheetDrawingId FindDrawing(const UT_String&) override { return DopeSheetDrawingId(-1); }
    void SetCellDrawingId(DopeSheetDrawingId, unsigned) override {}
    void SetCellDrawingId(DopeSheetDrawingId, unsigned, unsigned) override {}
    bool GetCellName(int frame, UT_String& text);
    UT_String GetMediaAnnotation(int frame);
    void GetNameCol(std::vector<AS_MediaName>& names) override;
    void GetCellName(unsigned frame, AS_MediaName& name) override;
    void SetCellName(const AS_MediaName& name, int mediaFrame, unsigned frame, unsigned count) override;
    // Clears count frames from frame (later runs stay; peg keys are left
    // alone) and holds the media frame over them.
    void SetCellName(AS_MediaObj* media, int mediaFrame, int frame, int count);
    void CreateCells(int frame, bool shift, int count) override;
    void DeleteCells(int frame, int count, const DD_DropMode& mode) override;
    using AS_CellLevelInterface::DeleteCells;
    int GetCurrentExposure(int& frame) override;
    void GetRangeTiming(const int& from, const int& to, std::vector<int>& timings) override;
    void SetTiming(unsigned frame, int frames, int length, int& first, int& end) override;

    // ---- runs ----
    const std::vector<AS_MediaSequence>& GetSequences() const { return m_runs; }
    const std::vector<int32_t>& GetCellCol() const { return m_cellCol; }
    // Replaces the runs (sorted on the way in) and rebuilds the column.
    void SetSequences(const std::vector<AS_MediaSequence>& runs);
    void MoveAllMediaSequenceAfterFrame(int frame, int delta);
    bool ExtendSequenceUnderSeq(int frame, int count);
    void MergeAdjacentSequences();
    void BuildCellCol();

    // ---- sound ----
    void GetSoundBufferIds(AS_SoundCol& col, bool onlyEnabled) const;
    void CollectSound(AS_SoundCol& col, bool onlyEnabled, int frameOffset) override;

    // ---- drag and drop ----
    CPersistentObjBase* CreateSequence(long from, long count, DB_RegisterObjList& shared, const DD_DragMode& mode,
                                       const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps) override;
    bool DropSequence(long from, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                      DD_SharedCellsBankList& banks, DB_RegisterObjList& shared, bool flag,
                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order, CAnimationSetObj* project,
                      UT_ComplexCommand* command, std::set<UT_String>& warnings) override;
    bool DropMedia(const TB_TemplateNode& node, int frame, const DD_DropMode& mode, unsigned& length);
    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* data, bool take) override;

    void PurgeForDelete() override;

private:
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store);
    // The index of the run at or after frame (the end when none).
    size_t insertIndexFor(long frame) const;
    void insertSorted(const AS_MediaSequence& run);
    // Peg functions of a payload after its runs.
    bool dropPegFunctions(long from, long count, CPersistentObjBase* offset, const DD_DropMode& mode,
                          DB_RegisterObjList& shared, const AS_DopeSheetId& sceneId);

    std::vector<AS_MediaSequence> m_runs;
    std::vector<int32_t> m_cellCol;
    AS_MediaManager* m_mediaManager = nullptr; // not owned
};
