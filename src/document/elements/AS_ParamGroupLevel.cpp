/*
 * Builds, loads and exchanges the properties of a grouping row made of two objects: the element
 * and a common part that takes the name. BuildLevel creates both together, and Load accepts a
 * record only when its common part has the matching class. Drag stores are filled with the
 * element's properties first and the common part's second, and they are read back in that order.
 */
#include "document/elements/AS_ParamGroupLevel.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/payloads/DD_DragDataStore.h"

#include <memory>

VZ_PERSISTENT_TYPE(AS_ParamGroupLevel, 20, "AS_ParamGroupLevel");
VZ_PERSISTENT_TYPE(AS_CommonParamGroupLevel, 21, "AS_CommonParamGroupLevel");

AS_CommonParamGroupLevel::AS_CommonParamGroupLevel(const UT_String& name, const AS_CommonLevelId& id)
    : AS_CommonLevel(id)
{
    AS_CommonLevel::SetLevelName(name);
}

AS_CommonParamGroupLevel::~AS_CommonParamGroupLevel() = default;

void AS_CommonParamGroupLevel::CreateLevelProperties(DD_DragDataStore* store) const
{
    if (store)
        StoreLevelProperties(*store->GetStore());
}

void AS_CommonParamGroupLevel::DropLevelProperties(DD_DragDataStore* store)
{
    if (store)
        LoadLevelProperties(*store->GetStore());
}

AS_ParamGroupLevel::AS_ParamGroupLevel() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType::kParamGroup) {}

AS_ParamGroupLevel::AS_ParamGroupLevel(AS_CommonParamGroupLevel* common, const DopeSheetLevelId& id)
    : AS_ClonableLevel(common, id, AS_DopeSheetLevelType::kParamGroup)
{
}

AS_ParamGroupLevel::~AS_ParamGroupLevel() = default;

AS_ParamGroupLevel* AS_ParamGroupLevel::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return new AS_ParamGroupLevel(new AS_CommonParamGroupLevel(name, AS_CommonLevelId(id.GetId())), id);
}

void AS_ParamGroupLevel::Load(CPersistentStore& store)
{
    // The base load runs first so that GetCommon can be checked afterwards. A null common part
    // fails the cast as well.
    AS_ClonableLevel::Load(store);
    // The common part of a parameter group is its own class.
    if (!dynamic_cast<AS_CommonParamGroupLevel*>(GetCommon()))
        store.ThrowUnexpected();
}

UT_String AS_ParamGroupLevel::GetLevelName() const { return AS_ClonableLevel::GetLevelName(); }

UT_String AS_ParamGroupLevel::GetDecoratedLevelName() const { return AS_ClonableLevel::GetLevelName(); }

// Ignores the name, so a rename through the element has no effect.
void AS_ParamGroupLevel::SetLevelName(const UT_String&) {}

DD_DragDataStore* AS_ParamGroupLevel::CreateLevelProperties()
{
    auto store = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(store.get());
    if (auto* common = dynamic_cast<AS_CommonParamGroupLevel*>(GetCommon()))
        common->CreateLevelProperties(store.get());
    // The caller owns the returned store; until this release the unique_ptr frees it if a step
    // throws.
    return store.release();
}

void AS_ParamGroupLevel::DropProperties(DD_DragDataStore* store, bool)
{
    if (!store)
        return;
    // The bool argument is ignored: the base class is given false in every case.
    AS_ClonableLevel::DropProperties(store, false);
    if (auto* common = dynamic_cast<AS_CommonParamGroupLevel*>(GetCommon()))
        common->DropLevelProperties(store);
}
