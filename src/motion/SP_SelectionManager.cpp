/*
 * Turns document notifications into selection changes on the global cell cursor. Initialize stores
 * the project, then InitializeForDopesheet fetches order and cursor through SP_SceneAccess and
 * registers this object with the cursor. OnUpdateDopeSheetObj acts on that cursor until Disconnect
 * drops it. Project, order and cursor are borrowed pointers, so none of them is deleted here.
 */
#include "motion/SP_SelectionManager.h"

#include "document/elements/AS_DopeSheetLevelObj.h"
#include "motion/SP_SceneAccess.h"

#include <algorithm>

SP_SelectionManager::SP_SelectionManager() = default;

SP_SelectionManager::~SP_SelectionManager()
{
    // At exit the cursor may be gone already: unregister only from the cursor
    // the document still reports.
    if (m_cursor && SP_SceneAccess::Get().GetGlobalCellIterator() == m_cursor)
        m_cursor->RemoveObserver(this);
}

void SP_SelectionManager::Initialize(CAnimationSetObj* project)
{
    m_project = project;
    InitializeForDopesheet(project ? SP_SceneAccess::Get().GetCurrentDopeSheet(project) : nullptr);
}

// A null scene still attaches to the cursor and clears its selection; only the order becomes null.
void SP_SelectionManager::InitializeForDopesheet(CDopeSheetObj* scene)
{
    SP_SceneAccess& access = SP_SceneAccess::Get();
    m_order = scene ? access.GetSPCompositionOrder(scene) : nullptr;
    // Leaving the old cursor first keeps a repeated call from registering this object twice, and
    // also covers a cursor that has been replaced.
    if (m_cursor)
        m_cursor->RemoveObserver(this);
    m_cursor = access.GetGlobalCellIterator();
    if (!m_cursor)
        return;
    m_cursor->AddObserver(this);
    m_cursor->SetEmptySelection();
}

void SP_SelectionManager::Disconnect()
{
    if (m_cursor)
        m_cursor->RemoveObserver(this);
    m_project = nullptr;
    m_order = nullptr;
    m_cursor = nullptr;
}

void SP_SelectionManager::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // The enable count starts at 1 and may go negative: after two Disable() calls it is -1, and
    // two Enable() calls are needed before notifications count again.
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging || m_enabled < 1 || !m_cursor)
        return;
    if (data.m_category == AS_DopeSheetUpdateData::ScenePlanningCategory &&
        data.m_kind == AS_DopeSheetUpdateData::SplinePointRemoved) {
        // Only an edit of the element the cursor is already on sets the selection again; edits
        // elsewhere must not move the cursor.
        if (data.m_level && data.m_level == m_cursor->GetCurrentLevelPtr())
            m_cursor->SetSelection(data.m_level);
        return;
    }
    if (data.m_category == AS_DopeSheetUpdateData::LevelCategory &&
        data.m_kind == AS_DopeSheetUpdateData::LevelsRemoved) {
        // The id is read from the current element itself, so that object must still exist when the
        // removal is announced.
        AS_DopeSheetLevelObj* current = m_cursor->GetCurrentLevelPtr();
        if (current && std::find(data.m_levelIds.begin(), data.m_levelIds.end(), current->GetLevelId()) !=
                           data.m_levelIds.end())
            m_cursor->SetEmptySelection();
        return;
    }
    if (data.m_category == AS_DopeSheetUpdateData::SceneCategory &&
        data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanged)
        m_cursor->SetEmptySelection();
}

SP_SelectionMgrObservable& SP_SelectionMgrObservable::Global()
{
    static SP_SelectionMgrObservable instance;
    return instance;
}
