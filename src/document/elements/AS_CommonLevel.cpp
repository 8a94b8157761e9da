#include "document/elements/AS_CommonLevel.h"

#include "core/store/CPersistentStore.h"

AS_CommonLevel::AS_CommonLevel(const AS_CommonLevelId& id) : m_id(id) {}

AS_CommonLevel::~AS_CommonLevel() = default;

void AS_CommonLevel::Store(CPersistentStore& store) const { store << m_name << m_lastClone << m_id; }

void AS_CommonLevel::Load(CPersistentStore& store)
{
    store >> m_name >> m_lastClone;
    if (store.GetFileVersion() <= 31) {
        int unused = 0;
        store >> unused;
    } else {
        store >> m_id;
    }
}

void AS_CommonLevel::SetLevelName(const UT_String& name) { m_name = name; }
const UT_String& AS_CommonLevel::GetLevelName() const { return m_name; }
void AS_CommonLevel::ClearModifiedFlag(bool) {}

void AS_CommonLevel::LoadLevelProperties(CPersistentStore& store)
{
    AS_CommonLevel discarded;
    discarded.Load(store);
}
