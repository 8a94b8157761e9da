/*
 * Answers the first and last frame of a scene by asking its scene-planning order, and keeps the
 * list of excluded element ids that the record loads and stores.
 */
#include "document/project/AS_BkgAutoExtention.h"

#include "core/store/CPersistentStore.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <algorithm>

AS_BkgAutoExtention* AS_BkgAutoExtention::m_instance = nullptr;

AS_BkgAutoExtention* AS_BkgAutoExtention::GetInstance()
{
    // Lives until the process ends.
    if (!m_instance)
        m_instance = new AS_BkgAutoExtention();
    return m_instance;
}

void AS_BkgAutoExtention::Store(CPersistentStore& store) const
{
    store << m_first << m_second << static_cast<uint32_t>(m_excluded.size());
    for (const DopeSheetLevelId& id : m_excluded)
        store << id;
}

void AS_BkgAutoExtention::Load(CPersistentStore& store)
{
    store >> m_first >> m_second;
    const uint32_t count = store.ReadCount(4);
    // The ids are read into a local list and swapped in at the end, so a read that throws leaves
    // the previous exclusions in place; the two flags are overwritten by then.
    std::vector<DopeSheetLevelId> ids(count);
    for (DopeSheetLevelId& id : ids)
        store >> id;
    m_excluded.swap(ids);
}

bool AS_BkgAutoExtention::frameRange(CDopeSheetObj* scene, int& first, int& last)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!scene)
        scene = project ? project->GetCurrentDopeSheet() : nullptr;
    // Recorded even when no range can be given, and null when neither the caller nor the project
    // supplies a scene.
    m_scene = scene;
    if (!project)
        return false;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return false;
    order->GetFrameRange(first, last);
    return true;
}

int AS_BkgAutoExtention::GetFirstFrame(CDopeSheetObj* scene)
{
    // Both ends start at -1, which is also the answer when frameRange fails.
    int first = -1, last = -1;
    return frameRange(scene, first, last) ? first : -1;
}

int AS_BkgAutoExtention::GetLastFrame(CDopeSheetObj* scene)
{
    int first = -1, last = -1;
    return frameRange(scene, first, last) ? last : -1;
}

bool AS_BkgAutoExtention::IsExcluded(const DopeSheetLevelId& id) const
{
    return std::find(m_excluded.begin(), m_excluded.end(), id) != m_excluded.end();
}
