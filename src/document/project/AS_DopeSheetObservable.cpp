/*
 * Turns each kind of document change into one AS_DopeSheetUpdateData record and passes it to every
 * observer through UpdateAllObserver. A method builds a fresh record on its stack, sets the
 * category and the fields that go with it, and leaves the rest at their defaults. Observers
 * therefore have to read the category first, since it tells which pointers and lists were filled
 * in.
 */
#include "document/project/AS_DopeSheetObservable.h"

using Data = AS_DopeSheetUpdateData;

void AS_DopeSheetObservable::NotifyDopeSheet(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene)
{
    // The nested call passes kind 6, which fails this test, so the recursion stops after one
    // level. A call with kind 5 thus delivers two complete records, 6 and then 5.
    if (kind == Data::CurrentSceneChanged)
        NotifyDopeSheet(sender, Data::CurrentSceneChanging, scene);
    Data data;
    data.m_category = Data::SceneCategory;
    data.m_scene = &scene;
    data.m_kind = kind;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyLevel(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene,
                                         AS_DopeSheetLevelObj* level)
{
    Data data;
    data.m_category = Data::LevelCategory;
    data.m_scene = &scene;
    data.m_level = level;
    data.m_kind = kind;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyLevelList(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj& scene,
                                             const std::vector<DopeSheetLevelId>& levelIds,
                                             const std::vector<AS_CommonLevelId>& commonLevelIds)
{
    // m_level stays null here, which is how an observer tells a list record from a NotifyLevel
    // record of the same category. Both id lists are copied into the record.
    Data data;
    data.m_category = Data::LevelCategory;
    data.m_scene = &scene;
    data.m_levelIds = levelIds;
    data.m_commonLevelIds = commonLevelIds;
    data.m_kind = kind;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyDrawingLevel(AS_DopeSheetObserverInterface* sender, Kind kind,
                                                const AS_DrawingKey& key, CDopeSheetObj& scene,
                                                AS_DopeSheetLevelObj* level, AS_DopeSheetDrawingObj* drawing)
{
    Data data;
    data.m_category = Data::DrawingLevelCategory;
    data.m_scene = &scene;
    data.m_level = level;
    data.m_drawing = drawing;
    data.m_drawingKey = key;
    data.m_kind = kind;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyTimingAt(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene,
                                            const AS_CellIterator* cursor)
{
    // The cursor is stored by address, so it has to stay alive until UpdateAllObserver returns.
    // Scene is a pointer here and goes into the record unchecked.
    Data data;
    data.m_category = Data::TimingCategory;
    data.m_scene = scene;
    data.m_cellIterator = cursor;
    data.m_kind = kind;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyCompositionOrder(AS_DopeSheetObserverInterface* sender, Kind kind,
                                                    CDopeSheetObj& scene)
{
    Data data;
    data.m_category = Data::CompositionOrderCategory;
    data.m_scene = &scene;
    data.m_kind = kind;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyAnimSettings(AS_DopeSheetObserverInterface* sender)
{
    // No kind or scene is set, so observers receive NoKind and a null m_scene.
    Data data;
    data.m_category = Data::AnimSettingsCategory;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyPreferences(AS_DopeSheetObserverInterface* sender)
{
    Data data;
    data.m_category = Data::PreferencesCategory;
    UpdateAllObserver(sender, data);
}
