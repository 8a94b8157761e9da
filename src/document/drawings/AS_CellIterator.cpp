/*
 * Keeps a cursor over a scene's level-by-frame grid: a selection of levels, each with its own
 * frame range, and a current position that walks it. AS_LevelsSelection holds the levels and
 * ranges, and AS_CellIterator adds the visibility group, the position and a type mask worked out
 * from the selected levels. Level indices have a meaning just within one group, so switching
 * groups goes through the composition order's absolute index. Bounded moves stay inside the
 * selection, while unbounded ones ignore it. Level lookups need a composition order to be set
 * first; without one they yield null, and the type mask comes out as 0.
 */
#include "document/drawings/AS_CellIterator.h"

#include "core/store/CPersistentStore.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/elements/AS_MotionFunctions.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/AS_DrawingObjServices.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"

#include <algorithm>
#include <climits>

const int AS_CellIterator::CURRENT_FRAME = -2;

// ---- frame and level selections ----

CPersistentStore& operator<<(CPersistentStore& store, const AS_FramesSelection& frames)
{
    return store << frames.m_first << frames.m_duration;
}

// Must read the fields in the order operator<< writes them, since the stream holds just the two
// values with nothing to tell them apart.
CPersistentStore& operator>>(CPersistentStore& store, AS_FramesSelection& frames)
{
    return store >> frames.m_first >> frames.m_duration;
}

// Returns a position in m_levels, or -1 when the level is absent. The same position is valid in
// m_frames, because the two vectors are filled and trimmed together.
int AS_LevelsSelection::getLevelIterator(int level) const
{
    auto it = std::find(m_levels.begin(), m_levels.end(), level);
    return it == m_levels.end() ? -1 : static_cast<int>(it - m_levels.begin());
}

// A level that is already present keeps its first frame range; the new one is ignored. Levels stay
// in the order they were added, which is also the order GotoNextLevel follows.
void AS_LevelsSelection::AddLevel(int level, const AS_FramesSelection& frames)
{
    if (IsLevelIncluded(level))
        return;
    m_levels.push_back(level);
    m_frames.push_back(frames);
}

void AS_LevelsSelection::RemoveLevel(int level)
{
    const int i = getLevelIterator(level);
    if (i == -1)
        return;
    m_levels.erase(m_levels.begin() + i);
    m_frames.erase(m_frames.begin() + i);
}

void AS_LevelsSelection::Clear()
{
    m_levels.clear();
    m_frames.clear();
    m_cursor = -1;
}

// Returns the range of the level under the cursor. A cursor of -1 (not started) reads as the first
// level, and a cursor past the end, or an empty selection, gives a default range.
AS_FramesSelection AS_LevelsSelection::GetFrames() const
{
    const int i = m_cursor == -1 ? 0 : m_cursor;
    if (i < 0 || i >= static_cast<int>(m_frames.size()))
        return AS_FramesSelection();
    return m_frames[static_cast<size_t>(i)];
}

// A level that isn't selected leaves the cursor where it was. AS_CellIterator::NextLevel relies on
// this to go on from the last known place.
bool AS_LevelsSelection::GotoLevel(int level)
{
    const int i = getLevelIterator(level);
    if (i == -1)
        return false;
    m_cursor = i;
    return true;
}

int AS_LevelsSelection::GotoFirstLevel()
{
    m_cursor = m_levels.empty() ? -1 : 0;
    return GetCurrentLevel();
}

// Steps in insertion order, not by level number. With three levels and the cursor at 2, it parks
// the cursor at 3 and returns -1, and a further call does the same. From -1 the first step lands
// on position 0.
int AS_LevelsSelection::GotoNextLevel()
{
    if (m_cursor + 1 >= static_cast<int>(m_levels.size())) {
        m_cursor = static_cast<int>(m_levels.size());
        return -1;
    }
    ++m_cursor;
    return m_levels[static_cast<size_t>(m_cursor)];
}

// Reads a cursor of -1 as the first level, so a fresh selection already has a current level. A
// cursor parked past the end gives -1.
int AS_LevelsSelection::GetCurrentLevel() const
{
    if (m_levels.empty())
        return -1;
    const int i = m_cursor == -1 ? 0 : m_cursor;
    return i < static_cast<int>(m_levels.size()) ? m_levels[static_cast<size_t>(i)] : -1;
}

int AS_LevelsSelection::GetMinLevel() const
{
    return m_levels.empty() ? -1 : *std::min_element(m_levels.begin(), m_levels.end());
}

int AS_LevelsSelection::GetMaxLevel() const
{
    return m_levels.empty() ? -1 : *std::max_element(m_levels.begin(), m_levels.end());
}

// Finds the smallest selected level above the given one, whatever the insertion order, and leaves
// the cursor alone. With levels 5, 2 and 9, asking after 2 gives 5 and asking after 9 gives -1.
int AS_LevelsSelection::GetNextLevel(int level) const
{
    int best = -1;
    for (int l : m_levels)
        if (l > level && (best == -1 || l < best))
            best = l;
    return best;
}

// Adds the durations up over the levels, so it counts cells and not distinct frames: two levels
// with frames 0 to 4 give 10. IsOneCellSelection depends on this.
int AS_LevelsSelection::GetRange() const
{
    int sum = 0;
    for (const AS_FramesSelection& f : m_frames)
        sum += f.m_duration;
    return sum;
}

// Returns -1 when nothing is selected; GetTopFrame turns that into frame 0.
int AS_LevelsSelection::GetMinFrame() const
{
    if (m_frames.empty())
        return -1;
    int v = INT_MAX;
    for (const AS_FramesSelection& f : m_frames)
        v = std::min(v, f.GetMinFrame());
    return v;
}

int AS_LevelsSelection::GetMaxFrame() const
{
    if (m_frames.empty())
        return -1;
    int v = INT_MIN;
    for (const AS_FramesSelection& f : m_frames)
        v = std::max(v, f.GetMaxFrame());
    return v;
}

// The cursor is left out, so two selections with the same levels and ranges are equal however far
// each has been walked. Insertion order does count.
bool AS_LevelsSelection::operator==(const AS_LevelsSelection& other) const
{
    return m_levels == other.m_levels && m_frames == other.m_frames;
}

// Each vector is written with its own count, and the cursor goes last. operator>> reads the same
// sequence, so both must change together.
CPersistentStore& operator<<(CPersistentStore& store, const AS_LevelsSelection& s)
{
    store << static_cast<uint32_t>(s.m_levels.size());
    for (int l : s.m_levels)
        store << static_cast<int32_t>(l);
    store << static_cast<uint32_t>(s.m_frames.size());
    for (const AS_FramesSelection& f : s.m_frames)
        store << f;
    return store << static_cast<int32_t>(s.m_cursor);
}

CPersistentStore& operator>>(CPersistentStore& store, AS_LevelsSelection& s)
{
    // Reading goes into a local that is moved into s at the very end, so an exception on the way
    // leaves the caller's selection as it was. A cursor equal to the level count passes the check
    // because that is where GotoNextLevel parks it.
    AS_LevelsSelection read;
    const uint32_t levels = store.ReadCount(4);
    read.m_levels.resize(levels);
    for (int& l : read.m_levels)
        store >> l;
    const uint32_t frames = store.ReadCount(8);
    read.m_frames.resize(frames);
    for (AS_FramesSelection& f : read.m_frames)
        store >> f;
    int32_t cursor = -1;
    store >> cursor;
    // The two vectors run in parallel: anything else is damage.
    if (levels != frames || cursor < -1 || cursor > static_cast<int32_t>(levels))
        store.ThrowDamaged();
    read.m_cursor = cursor;
    s = std::move(read);
    return store;
}

// ---- construction ----

AS_CellIterator::AS_CellIterator(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
{
    Initialize(scene, order);
}

AS_CellIterator::AS_CellIterator(CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& first,
                                 const CSelection& last)
{
    Initialize(scene, order, first, last, first);
}

AS_CellIterator::~AS_CellIterator() = default;

// The point index and type are copied as they are, without being worked out again. The closing
// validation matters when the target is the global cursor, whose selection and position must be
// expressed in AllGroup.
AS_CellIterator& AS_CellIterator::operator=(const AS_CellIterator& other)
{
    if (this != &other) {
        m_order = other.m_order;
        m_group = other.m_group;
        m_scene = other.m_scene;
        m_type = other.m_type;
        m_sel = other.m_sel;
        m_pos = other.m_pos;
        m_whole = other.m_whole;
        m_point = other.m_point;
    }
    ValidateGlobalCellIterator();
    return *this;
}

// The order and position are stored before SetSelection runs, because that call looks levels up
// through m_order and classifies page levels by the position's frame. The group is taken from the
// first corner and applied to both.
void AS_CellIterator::Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& first,
                                 const CSelection& last, const CSelection& position)
{
    m_scene = scene;
    m_order = order;
    m_pos = position;
    SetSelection(first.m_visIdx.GetGroup(), first.m_frame, first.m_visIdx.GetIndex(), last.m_frame,
                 last.m_visIdx.GetIndex());
}

void AS_CellIterator::Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
{
    Initialize(scene, order, CSelection(), CSelection(), CSelection());
}

// Swaps the scene and order while the selection, position and type stay as they are; nothing is
// looked up again here.
void AS_CellIterator::InitializeOnlyCompOrder(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
{
    m_scene = scene;
    m_order = order;
}

// Once the order is gone, levelAt returns null, so the element getters built on it return null
// too. The selected indices and the position survive.
void AS_CellIterator::ResetCompOrder()
{
    m_scene = nullptr;
    m_order = nullptr;
}

// ---- selection ----

void AS_CellIterator::resetSelection()
{
    // The starting state is whole levels with no frame limits, so setters that take a frame range
    // must clear m_whole after calling this. The position is not touched.
    m_whole = true;
    m_sel.Clear();
    m_group = AS_COVisIdx::AllGroup;
    m_type = 0;
    m_point = -1;
}

// Selects a rectangle of cells, with both ends included on both axes: frames 3 to 7 become a range
// starting at 3 with duration 5. If lastLevel is below firstLevel the loop adds nothing and the
// selection is empty. The position stays where it was.
void AS_CellIterator::SetSelection(AS_COVisIdx::eVisGroup group, int firstFrame, int firstLevel, int lastFrame,
                                   int lastLevel)
{
    resetSelection();
    m_whole = false;
    for (int level = firstLevel; level <= lastLevel; ++level)
        m_sel.AddLevel(level, AS_FramesSelection(firstFrame, lastFrame - firstFrame + 1));
    m_group = group;
    computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

void AS_CellIterator::SetSelection(int firstFrame, AS_COVisIdx first, int lastFrame, AS_COVisIdx last)
{
    SetSelection(first.GetGroup(), firstFrame, first.GetIndex(), lastFrame, last.GetIndex());
}

// All indices are taken to belong to the group of the first entry, since one selection holds one
// group. An empty list leaves an empty selection in AllGroup.
void AS_CellIterator::SetSelection(const AS_COVisIdxCol& levels, int firstFrame, int lastFrame)
{
    resetSelection();
    m_whole = false;
    if (!levels.empty())
        m_group = levels.front().GetGroup();
    for (const AS_COVisIdx& level : levels)
        m_sel.AddLevel(level.GetIndex(), AS_FramesSelection(firstFrame, lastFrame - firstFrame + 1));
    computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

// Gives no frame ranges and leaves m_whole true, so the top and bottom frames are later worked out
// from the elements themselves.
void AS_CellIterator::SetSelection(const AS_COVisIdxCol& levels)
{
    resetSelection();
    if (!levels.empty())
        m_group = levels.front().GetGroup();
    for (const AS_COVisIdx& level : levels)
        m_sel.AddLevel(level.GetIndex());
    computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

// Selects one whole level and moves the position onto it, keeping the current frame. The list and
// rectangle overloads don't move the position.
void AS_CellIterator::SetSelection(AS_COVisIdx level)
{
    resetSelection();
    m_group = level.GetGroup();
    m_sel.AddLevel(level.GetIndex());
    m_pos.m_visIdx = level;
    computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

// The level is looked up in the group of the current selection. Without an order or a level, the
// old selection stays as it is.
void AS_CellIterator::SetSelection(AS_DopeSheetLevelObj* level)
{
    if (!m_order || !level)
        return;
    SetSelection(m_order->GetVisIdxFromLevelId(m_group, level->GetLevelId()));
}

// Replaces just the levels and their ranges, then the type. The indices are therefore read in the
// group already set, and m_whole and the position keep their values.
void AS_CellIterator::SetAbsoluteSelection(const AS_LevelsSelection& selection)
{
    m_sel = selection;
    computeSelectionTypeFromLevelsSelection();
}

void AS_CellIterator::SetSelectionToCurrentPos()
{
    SetSelection(m_pos.m_frame, m_pos.m_visIdx, m_pos.m_frame, m_pos.m_visIdx);
}

// The type is worked out again from the levels and not copied, so a selected spline or frame point
// arrives as a plain level selection.
void AS_CellIterator::CopySelection(const AS_CellIterator& other)
{
    m_sel = other.m_sel;
    m_pos = other.m_pos;
    m_group = other.m_group;
    m_whole = other.m_whole;
    computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

void AS_CellIterator::AddToSelection(AS_COVisIdx level)
{
    // An empty selection has no group or position worth keeping, so the first level goes through
    // SetSelection, which sets both. Later levels join the existing group without moving the
    // position.
    if (IsEmptySelection()) {
        SetSelection(level);
        return;
    }
    m_sel.AddLevel(level.GetIndex());
    computeSelectionTypeFromLevelsSelection();
}

void AS_CellIterator::RemoveFromSelection(AS_COVisIdx level)
{
    if (IsEmptySelection())
        return;
    // Taking away the last level goes through a full reset, so that the group, the whole-level
    // flag and the point index return to their starting values as well.
    if (IsOneLevelSelection()) {
        if (m_sel.IsLevelIncluded(level.GetIndex()))
            resetSelection();
        return;
    }
    m_sel.RemoveLevel(level.GetIndex());
    computeSelectionTypeFromLevelsSelection();
    // If the position stood on the removed level it moves to the lowest level left, since
    // FirstFrame and NextFrame fail when the position is outside the selection.
    if (m_pos.m_visIdx.GetIndex() == level.GetIndex())
        m_pos.m_visIdx = AS_COVisIdx(m_group, m_sel.GetMinLevel());
}

void AS_CellIterator::SelectSplinePoint(AS_DopeSheetLevelObj* level, int point)
{
    const int32_t kind = level ? level->GetLevelType().Get() : -1;
    if (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
        kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPeg) {
        // SetSelection resets the point index and works out the type from the level, so both must
        // be set after it. The type is then exactly kSplinePoint, replacing the level's own bit,
        // and GetSelectedSplinePoint tests for that exact value.
        SetSelection(level);
        m_type = kSplinePoint;
        m_point = point;
    } else {
        resetSelection();
    }
}

// Lets SelectSplinePoint do the work and then changes the type, so the same level kinds qualify
// and any other kind still ends in a cleared selection.
void AS_CellIterator::SelectFramePoint(AS_DopeSheetLevelObj* level, int point)
{
    SelectSplinePoint(level, point);
    if (m_type == kSplinePoint)
        m_type = kFramePoint;
}

// ---- queries ----

AS_DopeSheetLevelObj* AS_CellIterator::levelAt(AS_COVisIdx::eVisGroup group, int index) const
{
    // Selected indices can outlive a change in the order, so each one is checked before it is
    // used. Callers must be ready for null.
    if (!m_order || !m_order->checkVisibilityIndex(AS_COVisIdx(group, index), true))
        return nullptr;
    return m_order->GetLevelVisiblePtr(group, index);
}

// A range sum of 1 on a single level means one cell. Whole-level selections are ruled out because
// their ranges don't describe the frames covered.
bool AS_CellIterator::IsOneCellSelection() const
{
    return IsOneLevelSelection() && !m_whole && m_sel.GetRange() == 1;
}

bool AS_CellIterator::IsLevelSelected(AS_COVisIdx level) const
{
    return level.GetGroup() == m_group && m_sel.IsLevelIncluded(level.GetIndex());
}

bool AS_CellIterator::IsLevelSelected(const DopeSheetLevelId& id) const
{
    return m_order && IsLevelSelected(m_order->GetVisIdxFromLevelId(m_group, id));
}

AS_COVisIdx AS_CellIterator::GetLeftIdx() const { return AS_COVisIdx(m_group, m_sel.GetMinLevel()); }
AS_COVisIdx AS_CellIterator::GetRightIdx() const { return AS_COVisIdx(m_group, m_sel.GetMaxLevel()); }

namespace {

// The frames an element spans as a whole: exposure and own peg span for the
// kinds that carry both, otherwise its first to last frame.
bool levelSpan(AS_DopeSheetLevelObj* level, long long& start, long long& end)
{
    const int32_t kind = level->GetLevelType().Get();
    bool counted = false;
    // Widens the span to take in another run of frames and ignores empty runs. For example, an
    // exposure from frame 3 of length 5 covers 3 to 7; joined with a peg span from 1 of length 10
    // it gives 1 to 10. The arithmetic is in long long so that start plus length can't overflow an
    // int.
    auto unite = [&](long long s, long long length) {
        if (length <= 0)
            return;
        start = counted ? std::min(start, s) : s;
        end = counted ? std::max(end, s + length - 1) : s + length - 1;
        counted = true;
    };
    if (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
        kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage) {
        unite(level->FirstFrame(), level->Range());
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
            unite(peg->GetStartFrame(), peg->GetPegDuration());
    } else if (level->Range() > 0) {
        unite(level->FirstFrame(), level->LastFrame() - level->FirstFrame() + 1);
    }
    // False means nothing was counted, in which case start and end still hold what the caller put
    // there and must not be used.
    return counted;
}

} // namespace

// With explicit ranges it is the earliest selected frame. For whole levels it is the earliest
// start among the selected elements, skipping those that can't be found or span nothing. Either
// way it is never below 0, and 0 also stands for an empty selection.
int AS_CellIterator::GetTopFrame() const
{
    if (!m_whole) {
        const int frame = m_sel.GetMinFrame();
        return std::max(frame, 0);
    }
    long long top = LLONG_MAX;
    for (int index : m_sel.GetLevels()) {
        AS_DopeSheetLevelObj* level = levelAt(m_group, index);
        long long s = 0, e = 0;
        if (level && levelSpan(level, s, e))
            top = std::min(top, s);
    }
    return top == LLONG_MAX ? 0 : static_cast<int>(std::max(top, 0LL));
}

int AS_CellIterator::GetBottomFrame() const
{
    if (!m_whole) {
        const int frame = m_sel.GetMaxFrame();
        return std::max(frame, 0);
    }
    long long bottom = LLONG_MIN;
    for (int index : m_sel.GetLevels()) {
        AS_DopeSheetLevelObj* level = levelAt(m_group, index);
        long long s = 0, e = 0;
        if (level && levelSpan(level, s, e))
            bottom = std::max(bottom, e);
    }
    // The bound is brought into the int range before the cast, because levelSpan works in long
    // long.
    return bottom == LLONG_MIN ? 0 : static_cast<int>(std::clamp<long long>(bottom, 0, INT_MAX));
}

CSelection AS_CellIterator::GetTopLeft() const { return CSelection(GetTopFrame(), GetLeftIdx()); }
CSelection AS_CellIterator::GetBottomRight() const { return CSelection(GetBottomFrame(), GetRightIdx()); }

bool AS_CellIterator::IsAtTopLeft() const
{
    return m_pos.m_frame == GetTopFrame() && m_pos.m_visIdx.GetIndex() == m_sel.GetMinLevel();
}

// Gives the position's level as an index in another group. The same level can have different
// visible indices in two groups, so the step through the absolute index is needed; -1 means the
// position matches no level.
int AS_CellIterator::GetCurrentLevelIdx(AS_COVisIdx::eVisGroup group) const
{
    if (!m_order)
        return -1;
    const int absolute = m_order->GetIdxFromVisIdx(m_pos.m_visIdx);
    return absolute == -1 ? -1 : m_order->GetVisIdxFromIdx(group, absolute);
}

DopeSheetLevelId AS_CellIterator::GetCurrentLevelId() const
{
    if (!m_order)
        return DopeSheetLevelId();
    return m_order->GetVisibleLevelId(m_pos.m_visIdx);
}

// Looks at every visible level of the selection's group, selected or not, and takes the furthest
// drawable frame, with 0 as the floor. The unbounded moves and BeginVisibleFullIteration use it as
// the end of the scene.
int AS_CellIterator::GetMaxVisibleRange() const
{
    if (!m_order)
        return 0;
    long best = 0;
    const int n = m_order->GetVisibleSize(m_group);
    for (int i = 0; i < n; ++i)
        if (AS_DopeSheetLevelObj* level = levelAt(m_group, i))
            best = std::max(best, level->LastDrawableFrame());
    return static_cast<int>(best);
}

// ---- the element under the position ----

AS_DopeSheetLevelObj* AS_CellIterator::GetCurrentLevelPtr() const
{
    return levelAt(m_pos.m_visIdx.GetGroup(), m_pos.m_visIdx.GetIndex());
}

AS_BaseLevelElement* AS_CellIterator::GetCurrentBaseLevelElementPtr() const
{
    return dynamic_cast<AS_BaseLevelElement*>(GetCurrentLevelPtr());
}

AS_PegLevelBase* AS_CellIterator::GetCurrentPegLevelBasePtr() const
{
    return dynamic_cast<AS_PegLevelBase*>(GetCurrentLevelPtr());
}

namespace {
// Filters by the stored level type, not by C++ class. Null goes in and comes out as null, so the
// getters below can chain it straight onto GetCurrentLevelPtr.
AS_DopeSheetLevelObj* ofKind(AS_DopeSheetLevelObj* level, int32_t kind)
{
    return level && level->GetLevelType().Get() == kind ? level : nullptr;
}
} // namespace

AS_DopeSheetLevelObj* AS_CellIterator::GetCurrentPegLevelPtr() const
{
    return ofKind(GetCurrentLevelPtr(), AS_DopeSheetLevelType::kPeg);
}

AS_DopeSheetLevelObj* AS_CellIterator::GetCurrentCameraLevelPtr() const
{
    return ofKind(GetCurrentLevelPtr(), AS_DopeSheetLevelType::kCamera);
}

AS_DopeSheetLevelObj* AS_CellIterator::GetCurrentMediaLinkLevelPtr() const
{
    return ofKind(GetCurrentLevelPtr(), AS_DopeSheetLevelType::kMediaLink);
}

AS_DrawingLevelObj* AS_CellIterator::GetCurrentBitmapLevelPtr() const
{
    return dynamic_cast<AS_DrawingLevelObj*>(ofKind(GetCurrentLevelPtr(), AS_DopeSheetLevelType::kBitmap));
}

AS_EffectLevel* AS_CellIterator::GetCurrentEffectLevelPtr() const
{
    return dynamic_cast<AS_EffectLevel*>(GetCurrentLevelPtr());
}

AS_DrawingLevelObj* AS_CellIterator::GetCurrentDrawingLevelPtr() const
{
    return dynamic_cast<AS_DrawingLevelObj*>(GetCurrentLevelPtr());
}

AS_CellLevelInterface* AS_CellIterator::GetCellLevel() const
{
    return dynamic_cast<AS_CellLevelInterface*>(GetCurrentLevelPtr());
}

AS_NamedCellLevelInterface* AS_CellIterator::GetNamedCellLevel() const
{
    return dynamic_cast<AS_NamedCellLevelInterface*>(GetCurrentLevelPtr());
}

AS_SoundLevelBase* AS_CellIterator::GetCurrentSoundLevelPtr() const
{
    // Configuration bool 56 (unset in this product) would pick the first
    // sound element of the order instead.
    if (UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool56_SoundEditing) && m_order) {
        for (int i = 0; i < m_order->GetSize(); ++i)
            if (AS_DopeSheetLevelObj* level = m_order->GetLevelPtr(static_cast<unsigned>(i)))
                if (level->GetLevelType().Get() == AS_DopeSheetLevelType::kSound)
                    return level->ToSoundLevelBase();
        return nullptr;
    }
    AS_DopeSheetLevelObj* level = ofKind(GetCurrentLevelPtr(), AS_DopeSheetLevelType::kSound);
    return level ? level->ToSoundLevelBase() : nullptr;
}

AS_CommonLevelId AS_CellIterator::GetCommonLevelId() const
{
    AS_DopeSheetLevelObj* level = GetCurrentLevelPtr();
    return level ? level->GetCommonLevelId() : AS_CommonLevelId();
}

UT_String AS_CellIterator::GetCurrentLevelName() const
{
    AS_DopeSheetLevelObj* level = GetCurrentLevelPtr();
    return level ? level->GetLevelName() : UT_LoadString(UT_String("NoLevel"), nullptr);
}

uint32_t AS_CellIterator::GetCurrentLevelSelectionType() const
{
    return convertLevelPtrToSelectionType(GetCurrentLevelPtr());
}

AS_DopeSheetDrawingObj* AS_CellIterator::GetDrawing() const
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    // The frame is tested first because a negative int cast to unsigned would become a huge cell
    // number.
    return level && m_pos.m_frame >= 0 ? level->GetDrawing(static_cast<unsigned>(m_pos.m_frame)) : nullptr;
}

AS_DopeSheetDrawingObj* AS_CellIterator::CreateDrawing(AS_DopeSheetObserverInterface*)
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_pos.m_frame < 0)
        return nullptr;
    // The level hands out the new id first, and the current cell is then pointed at it. The result
    // is fetched by id, not by frame.
    const DopeSheetDrawingId id = level->CreateDrawing();
    level->SetCellDrawingId(id, static_cast<unsigned>(m_pos.m_frame), 1);
    return level->GetDrawing(id);
}

CPersistentObjBase* AS_CellIterator::GetCurrentPageElement() const
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || level->GetLevelType().Get() != AS_DopeSheetLevelType::kPage || m_pos.m_frame < 0)
        return nullptr;
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(m_pos.m_frame));
    CPersistentObjBase* page = drawing ? drawing->GetDrawingObj() : nullptr;
    return page ? AS_DrawingObjServices::Get().GetCurrentPageElement(page) : nullptr;
}

// Fills point and frame just when it returns true; otherwise both keep their old values. A frame
// point selection has another type and fails at the first test.
bool AS_CellIterator::GetSelectedSplinePoint(VS_Vector& point, double& frame) const
{
    if (m_type != kSplinePoint)
        return false;
    AS_PegLevelBase* peg = GetCurrentPegLevelBasePtr();
    AS_CommonPegLevelBase* common = peg ? peg->GetCommonPegLevel() : nullptr;
    C3DFunction* path = common ? common->GetPegMotionPath() : nullptr;
    AS_MotionFunctions* functions = AS_MotionFunctions::GetInstance();
    // The index was stored when the point was picked and the path may have become shorter since,
    // so it is checked against the present count.
    if (!path || !functions || m_point < 0 || m_point >= functions->PathPointCount(path))
        return false;
    point = functions->PathPoint(path, m_point);
    frame = functions->PathPointFrame(path, m_point);
    return true;
}

uint32_t AS_CellIterator::convertLevelPtrToSelectionType(AS_DopeSheetLevelObj* level) const
{
    if (!level)
        return 0;
    const int32_t kind = level->GetLevelType().Get();
    // A page whose drawing has a current element at the position's frame counts as kPageElement;
    // otherwise it falls through to kDrawingLevel like other drawings. The answer therefore
    // depends on m_pos as well as on the level.
    if (kind == AS_DopeSheetLevelType::kPage && m_pos.m_frame >= 0) {
        auto* page = dynamic_cast<AS_DrawingLevelObj*>(level);
        AS_DopeSheetDrawingObj* drawing = page ? page->GetDrawing(static_cast<unsigned>(m_pos.m_frame)) : nullptr;
        CPersistentObjBase* object = drawing ? drawing->GetDrawingObj() : nullptr;
        if (object && AS_DrawingObjServices::Get().HasCurrentPageElement(object))
            return kPageElement;
    }
    switch (kind) {
    case AS_DopeSheetLevelType::kVectorDrawing:
    case AS_DopeSheetLevelType::kBitmap:
    case AS_DopeSheetLevelType::kPage:
        return kDrawingLevel;
    case AS_DopeSheetLevelType::kPeg: return kPegLevel;
    case AS_DopeSheetLevelType::kCamera: return kCameraLevel;
    case AS_DopeSheetLevelType::kSound: return kSoundLevel;
    case AS_DopeSheetLevelType::kMediaLink: return kMediaLinkLevel;
    case AS_DopeSheetLevelType::kEffect: return kEffectLevel;
    case AS_DopeSheetLevelType::kParamGroup: return kParamGroupLevel;
    default: return 0;
    }
}

// Joins one bit per kind of selected level, so a selection of a peg and a camera carries both
// kPegLevel and kCameraLevel. Levels that can't be found add nothing. Any change to m_sel or
// m_group has to be followed by this call, or m_type goes stale.
void AS_CellIterator::computeSelectionTypeFromLevelsSelection()
{
    std::vector<int> levels = m_sel.GetLevels();
    std::sort(levels.begin(), levels.end());
    uint32_t type = 0;
    for (int index : levels)
        type |= convertLevelPtrToSelectionType(levelAt(m_group, index));
    m_type = type;
}

// ---- bounded moves ----

bool AS_CellIterator::FirstFrame()
{
    // GetFrames reads the range under the selection's cursor, so the cursor must first be moved to
    // the position's level. This also makes the move fail when that level isn't selected.
    if (!m_sel.GotoLevel(m_pos.m_visIdx.GetIndex()))
        return false;
    const AS_FramesSelection frames = m_sel.GetFrames();
    // A level without a range of its own falls back to the top frame of the whole selection, which
    // may come from another level.
    m_pos.m_frame = frames.GetRangeDuration() > 0 ? frames.GetFirstRange() : GetTopFrame();
    return true;
}

bool AS_CellIterator::NextFrame()
{
    if (!m_sel.GotoLevel(m_pos.m_visIdx.GetIndex()))
        return false;
    const AS_FramesSelection frames = m_sel.GetFrames();
    // The last frame is included: with frames 3 to 7 the move from 6 to 7 succeeds, and the next
    // call returns false and leaves the position at 7.
    const int last = frames.GetRangeDuration() > 0 ? frames.GetMaxFrame() : GetBottomFrame();
    if (m_pos.m_frame + 1 > last)
        return false;
    ++m_pos.m_frame;
    return true;
}

// Goes to the level that was added first, which need not be the lowest index, and keeps the frame.
// TopLeft is the move that picks the lowest index and sets the frame too.
bool AS_CellIterator::FirstLevel()
{
    const int level = m_sel.GotoFirstLevel();
    if (level == -1)
        return false;
    m_pos.m_visIdx = AS_COVisIdx(m_group, level);
    return true;
}

bool AS_CellIterator::NextLevel()
{
    // Lines the selection's cursor up with the position, which other moves may have changed on
    // their own. If the position's level isn't selected, the cursor keeps its old place and the
    // step goes on from there.
    m_sel.GotoLevel(m_pos.m_visIdx.GetIndex());
    const int level = m_sel.GotoNextLevel();
    if (level == -1)
        return false;
    m_pos.m_visIdx = AS_COVisIdx(m_group, level);
    return true;
}

// Moves to the next selected level and back up to its first frame, which is the step for going
// through a selection level by level.
bool AS_CellIterator::NextTopLevel()
{
    if (!NextLevel())
        return false;
    FirstFrame();
    return true;
}

bool AS_CellIterator::TopLeft()
{
    if (IsEmptySelection())
        return false;
    m_pos = GetTopLeft();
    // Keeps the selection's cursor on the same level as the new position. An empty selection has
    // returned before this, so the position is then unchanged.
    m_sel.GotoLevel(m_pos.m_visIdx.GetIndex());
    return true;
}

bool AS_CellIterator::BottomRight()
{
    if (IsEmptySelection())
        return false;
    m_pos = GetBottomRight();
    m_sel.GotoLevel(m_pos.m_visIdx.GetIndex());
    return true;
}

// ---- unbounded moves ----

bool AS_CellIterator::NextFrameUnbounded()
{
    // Configuration bool 51 (unset in this product) stops at the last frame.
    if (UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool51_FrameNavigationBoundedByScene) && m_pos.m_frame == GetMaxVisibleRange())
        return true;
    // Doesn't look at the selection or at the end of the scene, so the frame can pass the last
    // drawable one.
    ++m_pos.m_frame;
    return true;
}

bool AS_CellIterator::PreviousFrameUnbounded()
{
    if (m_pos.m_frame <= 0)
        return false;
    --m_pos.m_frame;
    return true;
}

// Bounded by the number of visible levels in the position's own group, which can differ from the
// group of the selection. The selection doesn't change.
bool AS_CellIterator::NextLevelUnbounded()
{
    if (!m_order)
        return false;
    const int n = m_order->GetVisibleSize(m_pos.m_visIdx.GetGroup());
    if (m_pos.m_visIdx.GetIndex() + 1 >= n)
        return false;
    m_pos.m_visIdx.SetIndex(m_pos.m_visIdx.GetIndex() + 1);
    return true;
}

bool AS_CellIterator::PreviousLevelUnbounded()
{
    if (m_pos.m_visIdx.GetIndex() <= 0)
        return false;
    m_pos.m_visIdx.SetIndex(m_pos.m_visIdx.GetIndex() - 1);
    return true;
}

bool AS_CellIterator::FirstLevelUnBounded()
{
    m_pos.m_visIdx.SetIndex(0);
    return true;
}

void AS_CellIterator::SetCurrentPos(int frame, AS_COVisIdx level)
{
    m_pos = CSelection(frame, level);
    ValidateGlobalCellIterator();
}

// The result tells whether the position moved: it is false when the frame was already the last
// one, and also when no scene is set.
bool AS_CellIterator::LastDrawableFrame()
{
    if (!m_scene)
        return false;
    const int last = GetMaxVisibleRange();
    if (m_pos.m_frame == last)
        return false;
    m_pos.m_frame = last;
    return true;
}

bool AS_CellIterator::IsLastDrawableFrame() const { return m_pos.m_frame == GetMaxVisibleRange(); }

// ---- drawings ----

bool AS_CellIterator::nextDrawing(int limit)
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_pos.m_frame < 0)
        return false;
    const DopeSheetDrawingId current = level->GetCellDrawingId(static_cast<unsigned>(m_pos.m_frame));
    for (int f = m_pos.m_frame + 1; f <= limit; ++f) {
        const DopeSheetDrawingId id = level->GetCellDrawingId(static_cast<unsigned>(f));
        // Skips empty cells (id -1) and cells that still show the starting drawing. With cells A,
        // A, empty, B and the position at frame 0, it stops at frame 3. From an empty cell, the
        // first filled one is taken.
        if (id.GetId() != -1 && id != current) {
            m_pos.m_frame = f;
            return true;
        }
    }
    return false;
}

bool AS_CellIterator::previousDrawing(int limit)
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_pos.m_frame < 0)
        return false;
    const DopeSheetDrawingId current = level->GetCellDrawingId(static_cast<unsigned>(m_pos.m_frame));
    for (int f = m_pos.m_frame - 1; f >= limit && f >= 0; --f) {
        const DopeSheetDrawingId id = level->GetCellDrawingId(static_cast<unsigned>(f));
        if (id.GetId() != -1 && id != current) {
            // Searching backwards meets a drawing at the last frame of its run, so this walks on
            // to the run's first frame. With A on frames 0 to 2 and B on 3 to 5, starting at 4
            // finds A at 2 and ends at 0. The limit governs the search and not this walk, which
            // can go below it.
            while (f > 0 && level->GetCellDrawingId(static_cast<unsigned>(f - 1)) == id)
                --f;
            m_pos.m_frame = f;
            return true;
        }
    }
    return false;
}

bool AS_CellIterator::NextDrawing() { return nextDrawing(GetBottomFrame()); }
bool AS_CellIterator::PreviousDrawing() { return previousDrawing(GetTopFrame()); }

// Takes the level's own last frame as the limit, where NextDrawing stops at the bottom of the
// selection.
bool AS_CellIterator::NextDrawingUnbounded()
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    return level && nextDrawing(static_cast<int>(level->LastFrame()));
}

bool AS_CellIterator::PreviousDrawingUnbounded()
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    return level && previousDrawing(static_cast<int>(level->FirstFrame()));
}

// ---- whole-scene selections ----

void AS_CellIterator::BeginVisibleFullIteration(bool topLeft)
{
    // The level count, last frame and group are read before the reset, because resetSelection
    // switches m_group to AllGroup and the first two depend on it.
    const int n = m_order ? m_order->GetVisibleSize(m_group) : 0;
    const int last = GetMaxVisibleRange();
    const AS_COVisIdx::eVisGroup group = m_group;
    resetSelection();
    m_whole = false;
    m_group = group;
    // Frames are counted from 0, so a last frame of 9 needs a duration of 10.
    for (int i = 0; i < n; ++i)
        m_sel.AddLevel(i, AS_FramesSelection(0, last + 1));
    computeSelectionTypeFromLevelsSelection();
    topLeft ? TopLeft() : BottomRight();
}

void AS_CellIterator::BeginFullIteration(bool topLeft)
{
    const int n = m_order ? m_order->GetVisibleSize(m_group) : 0;
    long last = 0;
    for (int i = 0; i < n; ++i)
        if (AS_DopeSheetLevelObj* level = m_order->GetLevelPtr(static_cast<unsigned>(i)))
            last = std::max(last, level->LastFrame());
    SetSelection(m_group, 0, 0, static_cast<int>(last), n - 1);
    topLeft ? TopLeft() : BottomRight();
}

// ---- structure ----

bool AS_CellIterator::HasSelectedParent(AS_COVisIdx level) const
{
    if (!m_order)
        return false;
    int index = m_order->GetIdxFromVisIdx(level);
    // Climbs through all ancestors, not just the direct parent, until the order reports -1. The
    // step up sits in the loop condition, so continue moves to the next ancestor.
    while (index != -1 && (index = m_order->GetParentIdx(index)) != -1) {
        AS_DopeSheetLevelObj* parent = m_order->GetLevelPtr(static_cast<unsigned>(index));
        // Just pegs and effects of type 5 count as parents here; other ancestors are passed over,
        // but the climb goes on above them.
        bool counts = dynamic_cast<AS_PegLevelBase*>(parent) != nullptr;
        if (auto* effect = dynamic_cast<AS_EffectLevel*>(parent))
            counts = counts || (effect->GetEffect() && effect->GetEffect()->GetEffectType() == 5);
        if (!counts)
            continue;
        const int visible = m_order->GetVisIdxFromIdx(level.GetGroup(), index);
        if (visible != -1 && level.GetGroup() == m_group && m_sel.IsLevelIncluded(visible))
            return true;
    }
    return false;
}

// Returns whether a child of a drawing, bitmap, media link or peg kind exists. childSelected is
// written when such a child is met, so the caller should give it a value beforehand.
bool AS_CellIterator::HasChildren(AS_COVisIdx level, bool& childSelected, bool removeSelected)
{
    if (!m_order)
        return false;
    const int parent = m_order->GetIdxFromVisIdx(level);
    if (parent == -1)
        return false;
    bool found = false;
    AS_CompositionOrder::AllChildScanner scanner(*m_order, parent);
    for (int child = m_order->GetNextChild(scanner); !scanner.IsScanComplete(); child = m_order->GetNextChild(scanner)) {
        AS_DopeSheetLevelObj* element = m_order->GetLevelPtr(static_cast<unsigned>(child));
        const int32_t kind = element ? element->GetLevelType().Get() : -1;
        if (kind != AS_DopeSheetLevelType::kVectorDrawing && kind != AS_DopeSheetLevelType::kBitmap &&
            kind != AS_DopeSheetLevelType::kMediaLink && kind != AS_DopeSheetLevelType::kPeg)
            continue;
        found = true;
        const AS_COVisIdx visible(m_group, m_order->GetVisIdxFromIdx(m_group, child));
        childSelected = visible.GetIndex() != -1 && IsLevelSelected(visible);
        // The scan ends at the first selected child, so one call removes at most one from the
        // selection. A caller that wants them all out has to repeat the call until childSelected
        // comes back false.
        if (childSelected) {
            if (removeSelected)
                RemoveFromSelection(visible);
            break;
        }
    }
    return found;
}

// ---- the global cursor ----

void AS_CellIterator::ValidateGlobalCellIterator()
{
    // Iterators other than the global cursor may stay in whatever group they were given. The
    // pointer is cast to the base class so that both sides of the comparison have the same type.
    if (this != static_cast<AS_CellIterator*>(&AS_GlobalCellIteratorObservable) || !m_order)
        return;
    if (m_group != AS_COVisIdx::AllGroup) {
        // The new selection is built separately because levels and frames are references into
        // m_sel, which must not change while they are being read. Each level keeps its frame
        // range, and levels without an absolute index are dropped.
        AS_LevelsSelection rebuilt;
        const std::vector<int>& levels = m_sel.GetLevels();
        const std::vector<AS_FramesSelection>& frames = m_sel.GetAllFrames();
        for (size_t i = 0; i < levels.size(); ++i) {
            const int absolute = m_order->GetIdxFromVisIdx(AS_COVisIdx::ColumnGroup, levels[i]);
            if (absolute != -1)
                rebuilt.AddLevel(m_order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, absolute), frames[i]);
        }
        m_sel = rebuilt;
        // The group must change together with the indices and before the type is worked out, since
        // the level lookup reads each index within m_group.
        m_group = AS_COVisIdx::AllGroup;
        computeSelectionTypeFromLevelsSelection();
    }
    // The position carries its own group, which can differ from that of the selection, so it is
    // checked and translated separately.
    if (m_pos.m_visIdx.GetGroup() != AS_COVisIdx::AllGroup) {
        const int absolute = m_order->GetIdxFromVisIdx(m_pos.m_visIdx);
        m_pos.m_visIdx = AS_COVisIdx(AS_COVisIdx::AllGroup, m_order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, absolute));
    }
}

// ---- the exposure sheet's cursor ----

void AS_DopeSheetCellIterator::assign(const AS_CellIterator& other)
{
    // A source already in ColumnGroup needs no translation and is copied outright. The point index
    // is kept for a spline point selection and otherwise cleared to -1.
    if (other.GetSelectionGroup() == AS_COVisIdx::ColumnGroup) {
        static_cast<AS_CellIterator&>(*this) = other;
        m_point = other.GetSelectionType() == kSplinePoint ? other.GetSelectedSplinePointIndex() : -1;
        return;
    }
    m_order = other.GetCompositionOrder();
    m_scene = other.GetDopeSheet();
    m_whole = other.IsWholeLevelsSelection();
    m_sel.Clear();
    m_group = AS_COVisIdx::ColumnGroup;
    m_point = -1;
    // Goes from the source group through the absolute index to the column index, giving -1 for a
    // level with no match. It uses m_order, which is why the order is taken from the source
    // beforehand.
    auto toColumn = [&](AS_COVisIdx::eVisGroup group, int index) {
        if (!m_order)
            return -1;
        const int absolute = m_order->GetIdxFromVisIdx(group, index);
        return absolute == -1 ? -1 : m_order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, absolute);
    };
    const AS_LevelsSelection& source = other.GetAbsoluteSelection();
    for (size_t i = 0; i < source.GetLevels().size(); ++i) {
        const int column = toColumn(AS_COVisIdx::AllGroup, source.GetLevels()[i]);
        // Levels that have no column are left out, so the result can hold fewer levels than the
        // source, or none. The ones that stay keep their frame ranges and their order.
        if (column != -1)
            m_sel.AddLevel(column, source.GetAllFrames()[i]);
    }
    const CSelection& pos = other.GetCurrentPos();
    // The position is translated from its own group, not from the selection's. Its frame is kept
    // even when the level has no column and the index becomes -1.
    m_pos = CSelection(pos.m_frame,
                       AS_COVisIdx(AS_COVisIdx::ColumnGroup, toColumn(pos.m_visIdx.GetGroup(), pos.m_visIdx.GetIndex())));
    computeSelectionTypeFromLevelsSelection();
}

UT_String AS_DopeSheetCellIterator::GetCellName() const
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_pos.m_frame < 0)
        return UT_LoadString(UT_String("NoLevel"), nullptr);
    return level->GetCellName(static_cast<unsigned>(m_pos.m_frame));
}

bool AS_DopeSheetCellIterator::SelectionWithCells() const
{
    // Walks a copy so that the position and the selection's cursor of this iterator don't move.
    AS_CellIterator copy(*this);
    if (!copy.TopLeft())
        return false;
    // The frame bounds are taken once for the whole selection, so each level visited is tested
    // over the same rows, even if its own range is shorter. The walk stops at the first level that
    // isn't empty there.
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    do {
        if (AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr())
            if (!level->IsEmpty(top, bottom))
                return true;
    } while (copy.NextTopLevel());
    return false;
}
