#pragma once
// AS_SceneExportIterator: hands exporters and playback one cell iterator
// per exported scene (every visible scene of the project in order, or one
// scene), selecting the elements and frames to render; with a data type it
// also lists the frames that carry peg keys or start exposures.

#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"

#include <vector>

class CAnimationSetObj;
class CDopeSheetObj;

class AS_SceneExportIterator {
public:
    enum DataType : int32_t { kNoData = 0, kPegKeys = 1, kExposureStarts = 2, kPegKeysAndExposureStarts = 3 };

    AS_SceneExportIterator() = default;

    // Every visible scene of the project.
    void InitIterator(CAnimationSetObj* project, DataType type);
    // The current scene, frames first..last (1-based; 0 the current
    // selection, -1 the whole scene).
    void InitIterator(CAnimationSetObj* project, bool inScenePlanning, int first, int last);
    void InitIterator(CAnimationSetObj* project, bool inScenePlanning, DataType type, int first, int last);
    void InitIterator(CAnimationSetObj* project, DataType type, bool useCurrentElement, int first, int last);

    bool InScenePlanning() const { return m_inScenePlanning; }
    bool ExportFullAnimation() const { return m_scene == nullptr; }
    CAnimationSetObj* GetAnimationSet() const { return m_project; }

    // Fills it with the next scene to export; false when none is left.
    bool GetNextIterator(AS_CellIterator& it);
    // The frames to export for one iterator when a data type is set.
    std::vector<int> GetExportRange(AS_CellIterator& it) const;
    int GetTotalNbOfFrames() const;

    void InitIteratorForScenePlanning(AS_CellIterator& it, CDopeSheetObj* scene, bool whole);
    void ClipToMaxVisible(AS_CellIterator& it) const;

private:
    CAnimationSetObj* m_project = nullptr;
    CDopeSheetObj* m_scene = nullptr;
    AS_SPCompositionOrder m_order;
    bool m_inScenePlanning = true;
    bool m_useCurrentElement = true;
    int m_first = 0;
    int m_last = 0;
    int m_dataType = kNoData;
    bool m_keyFramesOnly = false;
};
