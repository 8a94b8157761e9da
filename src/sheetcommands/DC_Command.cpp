/*
 * Provides what the sheet commands have in common: finding their scene, rebinding kept iterators,
 * gating notification on the notify flag and opening stores on a snapshot's memory file. The scene
 * is looked up by id on each call, so a project without it gives null and callers have to check.
 */
#include "sheetcommands/DC_Command.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

DC_Command::DC_Command(CAnimationSetObj* project, bool notify, const AS_DopeSheetId& scene)
    : m_project(project), m_notify(notify), m_context(scene)
{
}

void DC_Command::RestoreContext() { m_context.Restore(); }

CDopeSheetObj* DC_Command::GetScene() const
{
    return m_project ? m_project->GetDopeSheet(m_context.GetSceneId()) : nullptr;
}

void DC_Command::InitCellIterator(AS_CellIterator& iterator) const
{
    // With the scene gone the iterator is left exactly as it was.
    if (CDopeSheetObj* scene = GetScene())
        iterator.InitializeOnlyCompOrder(scene, scene->GetSPCompositionOrder());
}

AS_DopeSheetNotifProxy* DC_Command::Notifier() const
{
    return m_notify && m_project ? m_project->GetDopeSheetNotifProxy() : nullptr;
}

void DC_Command::CopyToGlobalIterator(const AS_CellIterator& iterator) const
{
    if (m_notify)
        AS_GlobalCellIteratorObservable.CopySelection(iterator);
}

std::unique_ptr<CPersistentStore> DC_Snapshot::Writer()
{
    auto store = std::make_unique<CPersistentStore>(&m_file, true);
    store->SetFileVersion(CPersistentStore::kCurrentVersion);
    return store;
}

std::unique_ptr<CPersistentStore> DC_Snapshot::Reader()
{
    m_file.Reset();
    auto store = std::make_unique<CPersistentStore>(&m_file, true);
    // Must match the version set in Writer, or records would be read in another layout than they
    // were written in.
    store->SetFileVersion(CPersistentStore::kCurrentVersion);
    return store;
}
