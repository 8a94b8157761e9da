#pragma once
// AS_ClonableLevel: an element whose name and content live in a common part
// (AS_CommonLevel) shared by all its clones. Each clone has its own clone
// number, given out by the common part and never reused; renaming any clone
// renames them all.
//
// Stored record, after the element part: clone number int32, then the common
// part as a shared object (its tagged record the first time a store meets it,
// its index afterwards), so clones stored together carry one common record.
// A record whose reference is null, is not a common part, or names an
// object read earlier that no clone shares (an element peg, owned by its
// element alone) throws DB_Exception "Unexpected data found while reading ...".

#include "core/base/UT_SharedPtr.h"
#include "document/elements/AS_CommonLevel.h"
#include "document/elements/AS_DopeSheetLevelObj.h"

class AS_ClonableLevel : public AS_DopeSheetLevelObj {
public:
    // Takes a reference to common (which may be null); with one, the clone
    // number is the common part's next number.
    AS_ClonableLevel(AS_CommonLevel* common, const AS_DopeSheetLevelType& kind);
    AS_ClonableLevel(AS_CommonLevel* common, const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind);
    ~AS_ClonableLevel() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    AS_CommonLevelId GetCommonLevelId() const override;
    UT_String GetLevelName() const override;
    // The name alone while no other clone shares the common part, else
    // "name(clone number)".
    UT_String GetDecoratedLevelName() const override;
    void SetLevelName(const UT_String& name) override;

    // True when no other element or record holds the common part.
    virtual bool IsLastClone();
    // The element part and the clone number only (undo records keep the
    // common part alive themselves).
    virtual void StoreWithoutCommon(CPersistentStore& store) const;
    virtual void LoadWithoutCommon(CPersistentStore& store);
    virtual bool IsCloneBrotherLevel(const AS_DopeSheetLevelObj* other) const;
    // Takes other's common part when this element has none.
    virtual void SetCloneBrother(AS_ClonableLevel* other);
    virtual AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withFiles);
    virtual bool IsDuplicatable() const;
    virtual AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withFiles);
    virtual bool IsClonable() const;

    AS_CommonLevel* GetCommon() const { return m_common.get(); }
    const UT_SharedPtr<AS_CommonLevel>& GetCommonPtr() const { return m_common; }
    // 0 without a common part (nothing changes); otherwise the common part's
    // next clone number.
    int32_t GetNextCloneId() const;
    int32_t GetCloneNumber() const { return m_cloneNumber; }
    void SetCloneNumber(int32_t n) { m_cloneNumber = n; }

protected:
    void SetCommon(AS_CommonLevel* common) { m_common = common; }

private:
    int32_t m_cloneNumber = 0;
    UT_SharedPtr<AS_CommonLevel> m_common;
};
