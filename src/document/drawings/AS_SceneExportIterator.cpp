/*
 * Turns an export request into a series of cell iterators, one per scene, each clipped to the
 * frames that can be drawn. One of the InitIterator overloads records the request, then
 * GetNextIterator is called until it returns false, and GetExportRange can reduce each result to
 * its key frames or exposure starts. The request fields double as the walk's progress: m_first is
 * a frame number while m_scene is set, and an index among visible scenes when it is null.
 */
#include "document/drawings/AS_SceneExportIterator.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_MotionFunctions.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <algorithm>

// Leaves m_scene, the frame range and the current-element flag as they stand. With m_scene null,
// GetNextIterator goes through the project's visible scenes starting at index m_first.
void AS_SceneExportIterator::InitIterator(CAnimationSetObj* project, DataType type)
{
    m_project = project;
    m_dataType = type;
    m_keyFramesOnly = type != kNoData;
}

void AS_SceneExportIterator::InitIterator(CAnimationSetObj* project, bool inScenePlanning, int first, int last)
{
    InitIterator(project, inScenePlanning, kNoData, first, last);
}

// Frames count from 1 here. A first of -1 asks for the whole scene, and outside scene planning 0
// keeps the selection the user has made.
void AS_SceneExportIterator::InitIterator(CAnimationSetObj* project, bool inScenePlanning, DataType type, int first,
                                          int last)
{
    m_project = project;
    m_scene = project ? project->GetCurrentDopeSheet() : nullptr;
    m_inScenePlanning = inScenePlanning;
    m_first = first;
    m_last = last;
    m_dataType = type;
    m_keyFramesOnly = type != kNoData;
    m_useCurrentElement = false;
}

// The flag is set after the call because the overload above resets it to false.
void AS_SceneExportIterator::InitIterator(CAnimationSetObj* project, DataType type, bool useCurrentElement, int first,
                                          int last)
{
    InitIterator(project, false, type, first, last);
    m_useCurrentElement = useCurrentElement;
}

// The iterator is given a pointer to m_order, a member that the next scene overwrites, so finish
// with one result before asking for another and keep this object alive meanwhile. A scene without
// a composition order leaves the iterator untouched.
void AS_SceneExportIterator::InitIteratorForScenePlanning(AS_CellIterator& it, CDopeSheetObj* scene, bool whole)
{
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    if (!order)
        return;
    order->InvalidateFrameRange();
    m_order = *order;
    m_order.InvalidateFrameRange();
    // Elements hidden in the scene are not exported.
    for (int i = 0; i < m_order.GetSize(); ++i) {
        m_order.SetConsidered(i, true);
        m_order.SetLevelVisible(i, m_order.IsSceneVisible(i));
    }
    m_order.UpdateVisibleLevels();
    it.Initialize(scene, &m_order);
    it.BeginVisibleFullIteration(true);
    if (!whole) {
        // Converts to frames counted from 0, so 5 to 10 becomes 4 to 9, across the full width that
        // the iteration just begun has selected.
        it.SetSelection(m_first - 1, it.GetLeftIdx(), m_last - 1, it.GetRightIdx());
        it.TopLeft();
    }
}

// Cuts the bottom of the selection to the latest drawable frame among its levels and never extends
// it. With frames 10 to 50 selected and 30 as the latest, 10 to 30 remains; with 5 as the latest,
// nothing from the top on can be drawn and the selection is zeroed.
void AS_SceneExportIterator::ClipToMaxVisible(AS_CellIterator& it) const
{
    if (it.IsEmptySelection())
        return;
    long last = 0;
    AS_SPCompositionOrder* order = it.GetCompositionOrder();
    for (int index : it.GetAbsoluteSelection().GetLevels())
        if (AS_DopeSheetLevelObj* level = order ? order->GetLevelVisiblePtr(it.GetSelectionGroup(), index) : nullptr)
            last = std::max(last, level->LastDrawableFrame());
    const int bottom = it.GetBottomFrame();
    if (last < bottom) {
        const int top = it.GetTopFrame();
        if (last < top)
            it.SetSelection(it.GetSelectionGroup(), 0, 0, 0, 0);
        else
            it.SetSelection(top, it.GetLeftIdx(), static_cast<int>(last), it.GetRightIdx());
    }
    it.TopLeft();
}

bool AS_SceneExportIterator::GetNextIterator(AS_CellIterator& it)
{
    if (!m_project)
        return false;
    if (!m_scene) {
        if (m_first < 0)
            return false;
        // Each call recounts from the start, and null or hidden scenes take no index. With A
        // visible, B hidden and C visible, index 1 finds C and m_first becomes 2. The order and
        // visibility of scenes must therefore stay the same during a walk.
        int count = 0;
        for (CDopeSheetObj* scene : m_project->GetDopeSheetOrder()) {
            if (!scene || !scene->IsVisible())
                continue;
            if (count == m_first) {
                m_first = count + 1;
                InitIteratorForScenePlanning(it, scene, true);
                ClipToMaxVisible(it);
                return true;
            }
            ++count;
        }
        m_first = -1;
        return false;
    }
    if (m_inScenePlanning) {
        InitIteratorForScenePlanning(it, m_scene, m_first == -1);
    } else {
        it = AS_DopeSheetCellIterator(AS_GlobalCellIteratorObservable);
        // The global selection may belong to another scene, in which case the iterator is set up
        // again for this one.
        if (it.GetCompositionOrder() != m_scene->GetSPCompositionOrder())
            it.Initialize(m_scene, m_scene->GetSPCompositionOrder());
        // Read before any SetSelection below, so the column comes from the user's position.
        const AS_COVisIdx current = it.GetCurrentPos().m_visIdx;
        if (m_useCurrentElement) {
            if (m_first == -1) {
                it.SetSelection(current);
            } else if (m_first > 0) {
                it.SetSelection(m_first - 1, current, m_last - 1, current);
                it.TopLeft();
            } else if (it.IsEmptySelection()) {
                it.SetSelection(current);
            } else {
                // Keeps the selected frames but narrows them to the current column.
                const int top = it.GetTopFrame();
                const int bottom = it.GetBottomFrame();
                it.SetSelection(top, current, bottom, current);
                it.TopLeft();
            }
        } else {
            if (m_first == -1) {
                it.BeginVisibleFullIteration(true);
            } else if (m_first > 0) {
                it.BeginVisibleFullIteration(true);
                it.SetSelection(m_first - 1, it.GetLeftIdx(), m_last - 1, it.GetRightIdx());
                it.TopLeft();
            } else if (it.IsEmptySelection()) {
                it.BeginVisibleFullIteration(true);
            } else {
                it.TopLeft();
            }
        }
    }
    ClipToMaxVisible(it);
    // A null scene with a first of -1 makes the next call return false, so a single scene is
    // delivered once.
    m_scene = nullptr;
    m_first = -1;
    return true;
}

namespace {

bool hasPegKey(AS_DopeSheetLevelObj* level, int frame)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
    AS_CommonPegLevelBase* common = peg ? peg->GetCommonPegLevel() : nullptr;
    AS_MotionFunctions* functions = AS_MotionFunctions::GetInstance();
    if (!common || !functions)
        return false;
    // Keys are looked up relative to the peg's start: frame 14 of a peg starting at 10 is tested
    // at 4.
    const double at = frame - peg->GetStartFrame();
    for (CFunctionBase* f : {common->GetPegVelocity(), common->GetPegRotationAngle(), common->GetPegScaleNS(),
                             common->GetPegScaleEW(), common->GetPegSkewingAngle()})
        if (f && functions->IsKeyPoint(f, at))
            return true;
    for (C3DFunction* path : {common->GetPegMotionPath(), common->GetPegPivotPoint()})
        if (path && functions->PathIsKeyPoint(path, at))
            return true;
    return false;
}

} // namespace

// Returns the frames to export in ascending order. For kNoData the list is empty, which means no
// filtering rather than no frames, so callers must then use the iterator's own range.
std::vector<int> AS_SceneExportIterator::GetExportRange(AS_CellIterator& it) const
{
    std::vector<int> frames;
    if (m_dataType == kNoData)
        return frames;
    // Stepping through levels moves the iterator, so a copy keeps the caller's position.
    AS_CellIterator copy(it);
    const bool keys = (m_dataType & kPegKeys) != 0;
    // Exposure starts count only when the export is limited to the current element.
    const bool starts = (m_dataType & kExposureStarts) != 0 && m_useCurrentElement;
    int recordedStart = -1;
    const int top = copy.GetTopFrame();
    const int bottom = copy.GetBottomFrame();
    for (int i = top; i <= bottom; ++i) {
        int exposureStart = -1;
        int c = -1;
        for (bool more = copy.FirstLevel(); more && c == -1; more = copy.NextLevel()) {
            AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
            if (!level)
                continue;
            if (keys && hasPegKey(level, i))
                c = i;
            auto* named = dynamic_cast<AS_NamedCellLevelInterface*>(level);
            if (!starts || !named)
                continue;
            // Goes in as the frame and is then read as the first frame of the exposure covering
            // it.
            int e = i;
            named->GetCurrentExposure(e);
            if (keys) {
                if (c == -1)
                    continue;
                // With both filters on, a key is dropped if its exposure gave the last exported
                // frame. For an exposure starting at 4 with keys at 5 and 7, 5 is exported and
                // records 4, then 7 finds 4 again and is skipped. An exposure start without a key
                // is not exported.
                if (e == recordedStart) {
                    c = -1;
                    continue;
                }
                exposureStart = e;
            } else if (e == i) {
                c = i;
            }
        }
        if (c != -1) {
            frames.push_back(i);
            if (keys && starts)
                recordedStart = exposureStart;
        }
    }
    return frames;
}

// Walks a copy, so the count does not advance this object. It covers only what is still to be
// delivered, so it must be taken before the first GetNextIterator to give the full total.
int AS_SceneExportIterator::GetTotalNbOfFrames() const
{
    AS_SceneExportIterator walk(*this);
    AS_CellIterator it;
    int total = 0;
    // Without a filter both ends of the range count, so frames 4 to 9 add 6.
    while (walk.GetNextIterator(it))
        total += m_dataType != kNoData ? static_cast<int>(walk.GetExportRange(it).size())
                                       : it.GetBottomFrame() - it.GetTopFrame() + 1;
    return total;
}
