#pragma once
// Parameter group elements (kind 8): a named grouping row of a scene with no
// cells, frames or files, holding other elements under it in the
// composition order. Its name is fixed at creation. Records are exactly the
// common level record (AS_CommonParamGroupLevel, 21) and the clonable
// element record (AS_ParamGroupLevel, 20).

#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_CommonLevel.h"

class DD_DragDataStore;

class AS_CommonParamGroupLevel : public AS_CommonLevel {
public:
    AS_CommonParamGroupLevel() = default;
    AS_CommonParamGroupLevel(const UT_String& name, const AS_CommonLevelId& id);
    ~AS_CommonParamGroupLevel() override;

    void CreateLevelProperties(DD_DragDataStore* store) const;
    void DropLevelProperties(DD_DragDataStore* store);
};

class AS_ParamGroupLevel : public AS_ClonableLevel {
public:
    AS_ParamGroupLevel();
    AS_ParamGroupLevel(AS_CommonParamGroupLevel* common, const DopeSheetLevelId& id);
    ~AS_ParamGroupLevel() override;

    static AS_ParamGroupLevel* BuildLevel(const UT_String& name, const DopeSheetLevelId& id);

    void Load(CPersistentStore& store) override;

    UT_String GetLevelName() const override;
    UT_String GetDecoratedLevelName() const override;
    // The name is fixed at creation.
    void SetLevelName(const UT_String& name) override;
    void ClearModifiedFlag(bool) override {}
    long Range() const override { return 0; }
    long FirstFrame() const override { return 0; }
    long LastFrame() const override { return 0; }
    UT_String GetExtension() const override { return UT_String(); }
    UT_String GetSubDir() const override { return UT_String(); }
    AS_ClonableLevel* Clone(const DopeSheetLevelId&, bool) override { return nullptr; }
    bool IsClonable() const override { return false; }

    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* store, bool replace) override;
};
