#include "document/elements/AS_ClonableLevel.h"

#include "core/store/CPersistentStore.h"

AS_ClonableLevel::AS_ClonableLevel(AS_CommonLevel* common, const AS_DopeSheetLevelType& kind)
    : AS_DopeSheetLevelObj(kind), m_common(common)
{
    m_cloneNumber = GetNextCloneId();
}

AS_ClonableLevel::AS_ClonableLevel(AS_CommonLevel* common, const DopeSheetLevelId& id,
                                   const AS_DopeSheetLevelType& kind)
    : AS_DopeSheetLevelObj(id, kind), m_common(common)
{
    m_cloneNumber = GetNextCloneId();
}

AS_ClonableLevel::~AS_ClonableLevel() = default;

int32_t AS_ClonableLevel::GetNextCloneId() const
{
    return m_common ? m_common->NextCloneNumber() : 0;
}

void AS_ClonableLevel::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_DopeSheetLevelObj::Store(store);
    store << m_cloneNumber;
}

void AS_ClonableLevel::LoadWithoutCommon(CPersistentStore& store)
{
    AS_DopeSheetLevelObj::Load(store);
    store >> m_cloneNumber;
}

void AS_ClonableLevel::Store(CPersistentStore& store) const
{
    // This class's own form: kinds that extend the record override both
    // forms and add their fields after the whole clonable part.
    AS_ClonableLevel::StoreWithoutCommon(store);
    store.StoreRegisteredObj(m_common.get());
}

void AS_ClonableLevel::Load(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    const unsigned int before = store.GetRegisterList().LoadCount();
    CPersistentObjBase* object = store.LoadRegisteredObj();
    unsigned int index = 0;
    const bool isNew = object && store.GetRegisteredIdLoad(object, index) && index >= before;
    auto* common = dynamic_cast<AS_CommonLevel*>(object);
    // A common part read earlier may be shared only when clones already
    // share it. One that nobody holds through a shared pointer is owned
    // alone (an element's own peg): sharing it would free it twice.
    if (!common || (!isNew && common->GetRefCount() == 0)) {
        // A record read for the first time here belongs to nobody else: take
        // it out of the identity table before it is freed.
        if (isNew) {
            store.ReplaceRegisteredObject(index, nullptr);
            delete object;
        }
        store.ThrowUnexpected();
    }
    m_common = common;
    const int version = store.GetFileVersion();
    if (version == 30 || version == 31 || m_common->GetId().GetId() == -1)
        m_common->SetId(AS_CommonLevelId(GetLevelId().GetId()));
}

AS_CommonLevelId AS_ClonableLevel::GetCommonLevelId() const
{
    return m_common ? m_common->GetId() : AS_CommonLevelId();
}

UT_String AS_ClonableLevel::GetLevelName() const
{
    return m_common ? m_common->GetLevelName() : UT_String();
}

UT_String AS_ClonableLevel::GetDecoratedLevelName() const
{
    if (!m_common || m_common->GetRefCount() < 2)
        return GetLevelName();
    const UT_String name = m_common->GetLevelName();
    return UT_FormatMessage("%S(%d)", name.c_str(), static_cast<int>(m_cloneNumber));
}

void AS_ClonableLevel::SetLevelName(const UT_String& name)
{
    if (m_common)
        m_common->SetLevelName(name);
}

bool AS_ClonableLevel::IsLastClone() { return !m_common || m_common->GetRefCount() < 2; }

bool AS_ClonableLevel::IsCloneBrotherLevel(const AS_DopeSheetLevelObj* other) const
{
    return other && other->GetCommonLevelId() == GetCommonLevelId();
}

void AS_ClonableLevel::SetCloneBrother(AS_ClonableLevel* other)
{
    if (!m_common && other)
        m_common = other->m_common;
}

AS_ClonableLevel* AS_ClonableLevel::Duplicate(const UT_String&, DopeSheetLevelId, bool) { return nullptr; }
bool AS_ClonableLevel::IsDuplicatable() const { return false; }
AS_ClonableLevel* AS_ClonableLevel::Clone(const DopeSheetLevelId&, bool) { return nullptr; }
bool AS_ClonableLevel::IsClonable() const { return false; }
