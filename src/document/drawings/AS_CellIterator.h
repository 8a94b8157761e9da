#pragma once
// AS_CellIterator: a cursor over a scene: the current cell (frame and
// element) and a selection of elements and frames. Elements are addressed
// by visible index in one visibility group of the scene-planning order;
// frame ranges are kept per selected element. Views, tools, commands and
// exporters carry iterators by value; the global cursor is one
// (AS_CellIteratorObservable.h).
//
// Stream forms: AS_FramesSelection int32 first frame, int32 duration;
// AS_LevelsSelection levels (uint32 count, int32 each), frames (uint32
// count, two int32 each), cursor int32.

#include "core/strings/UT_String.h"
#include "core/geometry/VS_Matrix.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_LevelIds.h"
#include "document/project/CDopeSheetObj.h"

#include <cstdint>
#include <vector>

class AS_BaseLevelElement;
class AS_CellLevelInterface;
class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class AS_DopeSheetObserverInterface;
class AS_DrawingLevelObj;
class AS_EffectLevel;
class AS_NamedCellLevelInterface;
class AS_PegLevelBase;
class AS_SoundLevelBase;
class CPersistentStore;

// One frame range: first frame and duration (0 selects no frame).
class AS_FramesSelection {
public:
    AS_FramesSelection() = default;
    AS_FramesSelection(int32_t first, int32_t duration) : m_first(first), m_duration(duration) {}

    int GetFirstRange() const { return m_duration == 0 ? -1 : m_first; }
    int GetNextRange() const { return -1; }
    int GetRangeDuration() const { return m_duration; }
    int GetRangePos() const { return m_first; }
    int GetMinFrame() const { return m_first; }
    int GetMaxFrame() const { return m_first + m_duration - 1; }
    int GotoRangeIncludingFrame(int frame) const
    {
        return frame >= m_first && frame < m_first + m_duration ? m_first : -1;
    }
    bool operator==(const AS_FramesSelection&) const = default;

    int32_t m_first = 0;
    int32_t m_duration = 0;
};

CPersistentStore& operator<<(CPersistentStore& store, const AS_FramesSelection& frames);
CPersistentStore& operator>>(CPersistentStore& store, AS_FramesSelection& frames);

// Selected visible indexes in insertion order, each with its frame range,
// and a cursor into them.
class AS_LevelsSelection {
public:
    // The position of a level in the vectors, or -1.
    int getLevelIterator(int level) const;
    void AddLevel(int level) { AddLevel(level, AS_FramesSelection()); }
    void AddLevel(int level, const AS_FramesSelection& frames);
    // The cursor stays at its position, so it then designates the next
    // level (or lies past the end).
    void RemoveLevel(int level);
    void Clear();
    bool IsLevelIncluded(int level) const { return getLevelIterator(level) != -1; }
    int GetNumberOfLevels() const { return static_cast<int>(m_levels.size()); }
    // The range at the cursor; no range when the cursor designates no level.
    AS_FramesSelection GetFrames() const;
    bool GotoLevel(int level);
    int GotoFirstLevel();
    // The next level in insertion order, -1 at the end.
    int GotoNextLevel();
    // The level at the cursor; the first with the cursor at -1; -1 when
    // empty or past the end.
    int GetCurrentLevel() const;
    int GetMinLevel() const;
    int GetMaxLevel() const;
    // The smallest selected index above level, -1 when none.
    int GetNextLevel(int level) const;
    int GetRange() const;
    int GetMinFrame() const;
    int GetMaxFrame() const;
    int GetCursor() const { return m_cursor; }
    const std::vector<int>& GetLevels() const { return m_levels; }
    const std::vector<AS_FramesSelection>& GetAllFrames() const { return m_frames; }
    bool operator==(const AS_LevelsSelection& other) const;
    bool operator!=(const AS_LevelsSelection& other) const { return !(*this == other); }

private:
    friend CPersistentStore& operator<<(CPersistentStore&, const AS_LevelsSelection&);
    friend CPersistentStore& operator>>(CPersistentStore&, AS_LevelsSelection&);
    std::vector<int> m_levels;
    std::vector<AS_FramesSelection> m_frames;
    int m_cursor = -1;
};

CPersistentStore& operator<<(CPersistentStore& store, const AS_LevelsSelection& selection);
CPersistentStore& operator>>(CPersistentStore& store, AS_LevelsSelection& selection);

class AS_CellIterator {
public:
    // The selection type bits, derived from the selected elements.
    enum SelectionType : uint32_t {
        kDrawingLevel = 1,
        kPegLevel = 2,
        kCameraLevel = 4,
        kSoundLevel = 8,
        kMediaLinkLevel = 16,
        kEffectLevel = 32,
        kParamGroupLevel = 64,
        kSplinePoint = 128,
        kFramePoint = 256,
        kPageElement = 512
    };
    // Passed where a frame number means the iterator's current frame.
    static const int CURRENT_FRAME;

    AS_CellIterator() = default;
    AS_CellIterator(CDopeSheetObj* scene, AS_SPCompositionOrder* order);
    AS_CellIterator(CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& first, const CSelection& last);
    AS_CellIterator(const AS_CellIterator& other) = default;
    // Assignment into the global cursor keeps it in group 1.
    AS_CellIterator& operator=(const AS_CellIterator& other);
    virtual ~AS_CellIterator();

    void Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& first, const CSelection& last,
                    const CSelection& position);
    void Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order);
    void InitializeOnlyCompOrder(CDopeSheetObj* scene, AS_SPCompositionOrder* order);
    void ResetCompOrder();

    // ---- selection ----
    void resetSelection();
    void SetEmptySelection() { resetSelection(); }
    void SetSelection(AS_COVisIdx::eVisGroup group, int firstFrame, int firstLevel, int lastFrame, int lastLevel);
    void SetSelection(int firstFrame, AS_COVisIdx first, int lastFrame, AS_COVisIdx last);
    void SetSelection(const AS_COVisIdxCol& levels, int firstFrame, int lastFrame);
    void SetSelection(const AS_COVisIdxCol& levels);
    void SetSelection(AS_COVisIdx level);
    void SetSelection(AS_DopeSheetLevelObj* level);
    void SetAbsoluteSelection(const AS_LevelsSelection& selection);
    void SetSelectionToCurrentPos();
    void CopySelection(const AS_CellIterator& other);
    void AddToSelection(AS_COVisIdx level);
    void RemoveFromSelection(AS_COVisIdx level);
    void SelectSplinePoint(AS_DopeSheetLevelObj* level, int point);
    void SelectFramePoint(AS_DopeSheetLevelObj* level, int point);
    int GetSelectedSplinePointIndex() const { return m_type == kSplinePoint ? m_point : -1; }
    int GetSelectedFramePoint() const { return m_type == kFramePoint ? m_point : -1; }
    // With a motion-path point selected: that key of the motion path of the
    // peg behaviour under the position (its position and frame); false
    // otherwise.
    bool GetSelectedSplinePoint(VS_Vector& point, double& frame) const;

    // ---- queries ----
    const AS_LevelsSelection& GetAbsoluteSelection() const { return m_sel; }
    bool IsEmptySelection() const { return m_sel.GetNumberOfLevels() == 0; }
    bool IsOneLevelSelection() const { return m_sel.GetNumberOfLevels() == 1; }
    bool IsOneCellSelection() const;
    bool IsLevelSelected(AS_COVisIdx level) const;
    bool IsLevelSelected(const DopeSheetLevelId& id) const;
    AS_COVisIdx GetLeftIdx() const;
    AS_COVisIdx GetRightIdx() const;
    int GetTopFrame() const;
    int GetBottomFrame() const;
    CSelection GetTopLeft() const;
    CSelection GetBottomRight() const;
    bool IsAtTopLeft() const;
    int GetCurrentLevelIdx(AS_COVisIdx::eVisGroup group) const;
    DopeSheetLevelId GetCurrentLevelId() const;
    CDopeSheetObj* GetDopeSheet() const { return m_scene; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_order; }
    AS_COVisIdx::eVisGroup GetSelectionGroup() const { return m_group; }
    uint32_t GetSelectionType() const { return m_type; }
    bool IsWholeLevelsSelection() const { return m_whole; }
    // Whole elements (no frame range) or the frames of the selection.
    void SetWholeLevelsSelection(bool whole) { m_whole = whole; }
    const CSelection& GetCurrentPos() const { return m_pos; }
    int GetCurrentFrame() const { return m_pos.m_frame; }
    int GetMaxVisibleRange() const;

    // ---- the element under the position (null when there is none) ----
    AS_DopeSheetLevelObj* GetCurrentLevelPtr() const;
    AS_BaseLevelElement* GetCurrentBaseLevelElementPtr() const;
    AS_PegLevelBase* GetCurrentPegLevelBasePtr() const;
    // Elements of the kinds peg, camera, media link, bitmap and effect.
    AS_DopeSheetLevelObj* GetCurrentPegLevelPtr() const;
    AS_DopeSheetLevelObj* GetCurrentCameraLevelPtr() const;
    AS_DopeSheetLevelObj* GetCurrentMediaLinkLevelPtr() const;
    AS_DrawingLevelObj* GetCurrentBitmapLevelPtr() const;
    AS_EffectLevel* GetCurrentEffectLevelPtr() const;
    AS_DrawingLevelObj* GetCurrentDrawingLevelPtr() const;
    AS_CellLevelInterface* GetCellLevel() const;
    AS_NamedCellLevelInterface* GetNamedCellLevel() const;
    AS_SoundLevelBase* GetCurrentSoundLevelPtr() const;
    AS_CommonLevelId GetCommonLevelId() const;
    UT_String GetCurrentLevelName() const;
    uint32_t GetCurrentLevelSelectionType() const;
    AS_DopeSheetDrawingObj* GetDrawing() const;
    AS_DopeSheetDrawingObj* CreateDrawing(AS_DopeSheetObserverInterface* observer);
    // For a page element: the current page element of its page at the
    // position's frame (owned by the page), or null.
    CPersistentObjBase* GetCurrentPageElement() const;

    // ---- bounded moves (inside the selection) ----
    bool FirstFrame();
    bool NextFrame();
    bool FirstLevel();
    bool NextLevel();
    bool NextTopLevel();
    bool TopLeft();
    bool BottomRight();

    // ---- unbounded moves ----
    bool NextFrameUnbounded();
    bool PreviousFrameUnbounded();
    bool NextLevelUnbounded();
    bool PreviousLevelUnbounded();
    bool FirstLevelUnBounded();
    void SetCurrentFrame(int frame) { m_pos.m_frame = frame; }
    void SetCurrentPos(int frame, AS_COVisIdx level);
    bool LastDrawableFrame();
    bool IsLastDrawableFrame() const;

    // ---- drawings (the element under the position must expose drawings) ----
    bool NextDrawing();
    bool PreviousDrawing();
    bool NextDrawingUnbounded();
    bool PreviousDrawingUnbounded();

    // ---- whole-scene selections ----
    void BeginFullIteration(bool topLeft);
    void BeginVisibleFullIteration(bool topLeft);

    // ---- structure ----
    bool HasSelectedParent(AS_COVisIdx level) const;
    bool HasChildren(AS_COVisIdx level, bool& childSelected, bool removeSelected);

    // Keeps the global cursor's selection and position in group 1; nothing
    // on any other iterator.
    void ValidateGlobalCellIterator();

protected:
    // The bits of one element (position's frame for pages).
    uint32_t convertLevelPtrToSelectionType(AS_DopeSheetLevelObj* level) const;
    void computeSelectionTypeFromLevelsSelection();
    AS_DopeSheetLevelObj* levelAt(AS_COVisIdx::eVisGroup group, int index) const;
    bool nextDrawing(int limit);
    bool previousDrawing(int limit);

    AS_SPCompositionOrder* m_order = nullptr;
    AS_COVisIdx::eVisGroup m_group = AS_COVisIdx::AllGroup;
    CDopeSheetObj* m_scene = nullptr;
    uint32_t m_type = 0;
    AS_LevelsSelection m_sel;
    CSelection m_pos;
    bool m_whole = false;
    int m_point = -1;
};

// The exposure sheet's view of a cursor: always in exposure columns
// (group 3). Built from another iterator, indexes are converted through
// their absolute index; elements without a column are dropped.
class AS_DopeSheetCellIterator : public AS_CellIterator {
public:
    AS_DopeSheetCellIterator() { m_group = AS_COVisIdx::ColumnGroup; }
    AS_DopeSheetCellIterator(const AS_CellIterator& other) { assign(other); }
    AS_DopeSheetCellIterator& operator=(const AS_CellIterator& other)
    {
        assign(other);
        return *this;
    }

    // The name of the drawing cell under the position, or "NoLevel".
    UT_String GetCellName() const;
    // Whether any selected element exposes something in the selection.
    bool SelectionWithCells() const;

private:
    void assign(const AS_CellIterator& other);
};
