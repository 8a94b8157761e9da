#include "document/payloads/DD_DragLevel.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"

VZ_PERSISTENT_TYPE(DD_DragLevel, 62, "DragLevel");
VZ_PERSISTENT_TYPE(DD_DragLevelList, 66, "DragLevelList");

// ---- DD_DragLevel ----

DD_DragLevel::DD_DragLevel(DD_DragLevel&& other) noexcept
    : m_sequences(std::move(other.m_sequences)),
      m_properties(other.m_properties),
      m_ownsProperties(other.m_ownsProperties)
{
    other.m_properties = nullptr;
    other.m_ownsProperties = false;
}

DD_DragLevel& DD_DragLevel::operator=(DD_DragLevel&& other) noexcept
{
    if (this != &other) {
        SetProperties(nullptr, false);
        m_sequences = std::move(other.m_sequences);
        m_properties = other.m_properties;
        m_ownsProperties = other.m_ownsProperties;
        other.m_properties = nullptr;
        other.m_ownsProperties = false;
    }
    return *this;
}

DD_DragLevel::~DD_DragLevel() { SetProperties(nullptr, false); }

void DD_DragLevel::SetProperties(CPersistentObjBase* properties, bool owned)
{
    if (m_ownsProperties && m_properties != properties)
        delete m_properties;
    m_properties = properties;
    m_ownsProperties = owned && properties;
}

void DD_DragLevel::AddSequence(long, CPersistentObjBase* sequence, bool owned)
{
    m_sequences.Add(sequence, owned);
}

unsigned int DD_DragLevel::CountSequences() const { return m_sequences.Count(); }

CPersistentObjBase* DD_DragLevel::GetSequence(unsigned int index) const { return m_sequences.Get(index); }

CPersistentObjBase* DD_DragLevel::ChangeSequenceOwnership(unsigned int index, bool owned)
{
    return m_sequences.ChangeOwnership(index, owned);
}

void DD_DragLevel::Store(CPersistentStore& store) const
{
    store << (m_properties == nullptr);
    if (m_properties)
        store.StoreObject(m_properties);
    store << m_sequences.Count();
    for (CPersistentObjBase* sequence : m_sequences.Items()) {
        store << (sequence == nullptr);
        if (sequence)
            store.StoreObject(sequence);
    }
}

void DD_DragLevel::Load(CPersistentStore& store)
{
    SetProperties(nullptr, false);
    m_sequences.Clear();
    bool noProperties = true;
    store >> noProperties;
    if (!noProperties)
        SetProperties(store.LoadDynamic(), true);
    const uint32_t count = store.ReadCount(1);
    for (uint32_t i = 0; i < count; ++i) {
        bool isNull = true;
        store >> isNull;
        m_sequences.Add(isNull ? nullptr : store.LoadDynamic(), true);
    }
}

void DD_DragLevel::ReadLevelIdentity(CPersistentStore& store, DopeSheetLevelId& id, UT_String& name,
                                     AS_CommonLevelId& commonId)
{
    store >> id >> name;
    if (store.GetFileVersion() > 40) {
        store >> commonId;
    } else {
        UT_String unused;
        store >> unused;
        commonId = AS_CommonLevelId(id.GetId());
    }
}

// ---- DD_DragLevelList ----

DD_DragLevelList::DD_DragLevelList(const UT_String& name, const AS_DopeSheetId& sceneId)
    : m_name(name), m_sceneId(sceneId)
{
}

DD_DragLevelList::~DD_DragLevelList() = default;

void DD_DragLevelList::Store(CPersistentStore& store) const
{
    store << m_levels.Count();
    for (DD_DragLevel* level : m_levels.Items()) {
        store << (level == nullptr);
        if (level)
            store.StoreObject(level);
    }
    // Older payloads end before the name (44 and below) or the scene id
    // (50 and below): a payload stored at such a version holds what it holds.
    if (store.GetFileVersion() > 44)
        store << m_name;
    if (store.GetFileVersion() > 50)
        store << m_sceneId;
}

void DD_DragLevelList::Load(CPersistentStore& store)
{
    m_levels.Clear();
    m_name.clear();
    m_sceneId = -1;
    const uint32_t count = store.ReadCount(1);
    for (uint32_t i = 0; i < count; ++i) {
        bool isNull = true;
        store >> isNull;
        m_levels.Add(isNull ? nullptr : store.LoadDynamicAs<DD_DragLevel>(), true);
    }
    if (store.GetFileVersion() > 44)
        store >> m_name;
    if (store.GetFileVersion() > 50)
        store >> m_sceneId;
}

void DD_DragLevelList::AddLevel(DD_DragLevel* level, bool owned) { m_levels.Add(level, owned); }

unsigned int DD_DragLevelList::CountLevel() const { return m_levels.Count(); }

DD_DragLevel* DD_DragLevelList::GetLevel(unsigned int index) const { return m_levels.Get(index); }

DD_DragLevel* DD_DragLevelList::ChangeOwnership(unsigned int index, bool owned)
{
    return m_levels.ChangeOwnership(index, owned);
}
