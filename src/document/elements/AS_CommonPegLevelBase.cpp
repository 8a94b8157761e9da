#include "document/elements/AS_CommonPegLevelBase.h"

#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"

#include <memory>

namespace {

constexpr unsigned short kCommonPegLevelTypeId = 10;

AS_CommonPegLevelBase* createStored()
{
    CPersistentTypeBase* type = CTypeInfoRepository::FindType(kCommonPegLevelTypeId);
    if (!type)
        return nullptr;
    std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
    auto* peg = dynamic_cast<AS_CommonPegLevelBase*>(object.get());
    if (peg)
        object.release();
    return peg;
}

AS_CommonPegLevelBase::Factory s_factory = nullptr;

} // namespace

AS_CommonPegLevelBase::~AS_CommonPegLevelBase() = default;

AS_CommonPegLevelBase* AS_CommonPegLevelBase::Create(const UT_String& name, const AS_CommonLevelId& id)
{
    AS_CommonPegLevelBase* peg = s_factory ? s_factory() : createStored();
    if (!peg)
        throw DB_Exception("No common peg part is available");
    peg->SetLevelName(name);
    peg->SetId(id);
    return peg;
}

AS_CommonPegLevelBase::Factory AS_CommonPegLevelBase::SetFactory(Factory factory)
{
    Factory previous = s_factory;
    s_factory = factory;
    return previous;
}
