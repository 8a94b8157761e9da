#pragma once
// The document channel: commands report changes of scenes, elements,
// drawings, timing, composition order, scene-planning objects, effects,
// project settings and preferences through one AS_DopeSheetObservable (the
// project's notification proxy). Also the observer interfaces and records of
// the cursor channel and of the exposure-sheet grid channel.

#include "document/drawings/AS_DrawingKey.h"
#include "document/elements/AS_LevelIds.h"
#include "document/project/OB_Observable.h"

#include <cstdint>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class CDopeSheetObj;

class AS_DopeSheetUpdateData {
public:
    enum enNotifKind : int32_t {
        SceneAdded = 0,
        SceneRemoving = 1,
        SceneRemoved = 2,
        SceneReordered = 4,
        CurrentSceneChanged = 5,
        CurrentSceneChanging = 6,
        SceneVisibilityChanged = 7,
        SceneRenamed = 8,
        LevelRemovedRefresh = 9,
        LevelDisplayChanged = 10,
        LevelRenamed = 11,
        LevelNoteChanged = 12,
        LevelLipSyncChanged = 13,
        LevelLockChanged = 14,
        LevelsAdded = 15,
        LevelsCreated = 16,
        LevelsRemoved = 17,
        DrawingRenamed = 18,
        DrawingCleared = 19,
        DrawingRemoved = 20,
        DrawingAdded = 21,
        DrawingRestored = 22,
        DrawingLockChanged = 23,
        DrawingRemoving = 24,
        TimingChanged = 25,
        CellsRemoved = 26,
        CellNoteChanged = 27,
        CompositionOrderChanged = 28,
        ElementMoved = 29,
        PegChanged = 30,
        CameraChanged = 31,
        CameraFOVChanged = 32,
        SplinePointChanged = 33,
        SplinePointRemoved = 35,
        CurrentCameraChanged = 36,
        ColorTransformChanged = 37,
        ColorTransformKeyRemoved = 38,
        EffectChanged = 39,
        NoKind = 40
    };
    enum Category : int32_t {
        SceneCategory = 0,
        LevelCategory = 1,
        DrawingLevelCategory = 2,
        TimingCategory = 3,
        CompositionOrderCategory = 4,
        ScenePlanningCategory = 5,
        AnimSettingsCategory = 6,
        PreferencesCategory = 7,
        EffectCategory = 8,
        NoCategory = 9
    };

    CDopeSheetObj* m_scene = nullptr;
    AS_DopeSheetLevelObj* m_level = nullptr;
    AS_DopeSheetDrawingObj* m_drawing = nullptr;
    AS_DrawingKey m_drawingKey;
    std::vector<DopeSheetLevelId> m_levelIds;
    std::vector<AS_CommonLevelId> m_commonLevelIds;
    // The cursor at which timing changed (timing records only); it points at
    // the notifier's own copy and is valid while the notification runs.
    const AS_CellIterator* m_cellIterator = nullptr;
    enNotifKind m_kind = NoKind;
    int32_t m_category = NoCategory;
};

class AS_DopeSheetObserverInterface {
public:
    virtual ~AS_DopeSheetObserverInterface() = default;
    virtual void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) = 0;
};

using AS_DopeSheetObservableBase =
    OB_Observable<AS_DopeSheetObserverInterface, const AS_DopeSheetUpdateData,
                  &AS_DopeSheetObserverInterface::OnUpdateDopeSheetObj>;

class AS_DopeSheetObservable : public AS_DopeSheetObservableBase {
public:
    using Kind = AS_DopeSheetUpdateData::enNotifKind;

    // Category 0. Kind 5 is preceded by kind 6 with the same scene and sender.
    void NotifyDopeSheet(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene);
    // Category 1 with the element.
    void NotifyLevel(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene,
                     AS_DopeSheetLevelObj* level);
    // Category 1 with the ids of the elements added or removed (level null).
    void NotifyLevelList(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene,
                         const std::vector<DopeSheetLevelId>& levelIds,
                         const std::vector<AS_CommonLevelId>& commonLevelIds);
    // Category 2.
    void NotifyDrawingLevel(AS_DopeSheetObserverInterface* sender, Kind kind, const AS_DrawingKey& key,
                            CDopeSheetObj& scene, AS_DopeSheetLevelObj* level, AS_DopeSheetDrawingObj* drawing);
    // Category 3: the cursor's scene and the cursor (level null). The cursor
    // class sends its own copy through this.
    void NotifyTimingAt(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene,
                        const AS_CellIterator* cursor);
    // Category 3 at a cursor passed by value: the record points at this
    // call's copy, and the scene is the cursor's.
    void NotifyTiming(AS_DopeSheetObserverInterface* sender, Kind kind, AS_CellIterator it);
    // Category 4.
    void NotifyCompositionOrder(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene);
    // Category 6 (project settings) and 7 (display preferences); kind 40.
    void NotifyAnimSettings(AS_DopeSheetObserverInterface* sender);
    void NotifyPreferences(AS_DopeSheetObserverInterface* sender);
};

// The cursor channel's observers.
class AS_CellIteratorObserverData {
public:
    enum State : int32_t {
        FrameMoved = 0,
        PageElementPicked = 1,
        SelectionChanged = 2,
        SceneReset = 3,
        PlaybackTick = 4,
        PlaybackStep = 5,
        PlaybackStopped = 6
    };
    AS_CellIteratorObserverData() = default;
    explicit AS_CellIteratorObserverData(State state) : m_state(state) {}
    State m_state = SelectionChanged;
    int32_t m_value = -1;
};

class AS_CellIteratorObserverInterface {
public:
    virtual ~AS_CellIteratorObserverInterface() = default;
    virtual void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) = 0;
};

using AS_CellIteratorObservableBase =
    OB_Observable<AS_CellIteratorObserverInterface, const AS_CellIteratorObserverData,
                  &AS_CellIteratorObserverInterface::OnUpdateCellIterator>;
