#pragma once
// AS_CommonLevel: the heavy part of an element (its name, and in subclasses
// its drawings, functions or effect) that every clone of the element shares
// through a UT_SharedPtr. Subclasses register their own stored type and
// write their fields after this part's record:
//   level name string, last clone number int32, common level id int32
//   (files of version 31 or lower hold an unused int32 there).

#include "core/store/CPersistentObjBase.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

class AS_CommonLevel : public CPersistentObjBase, public UT_ShareBase {
public:
    explicit AS_CommonLevel(const AS_CommonLevelId& id = AS_CommonLevelId());
    ~AS_CommonLevel() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void SetLevelName(const UT_String& name);
    virtual const UT_String& GetLevelName() const;
    // Nothing at this level.
    virtual void ClearModifiedFlag(bool clear);

    void SetId(const AS_CommonLevelId& id) { m_id = id; }
    const AS_CommonLevelId& GetId() const { return m_id; }
    int32_t GetLastCloneNumber() const { return m_lastClone; }
    // Gives out the next clone number (never reused).
    int32_t NextCloneNumber() { return ++m_lastClone; }

    // This part's record alone (subclasses' fields excluded), the one that
    // LoadLevelProperties reads back.
    void StoreLevelProperties(CPersistentStore& store) const { AS_CommonLevel::Store(store); }
    // Reads a common-part record and discards it.
    void LoadLevelProperties(CPersistentStore& store);

protected:
    AS_CommonLevel(const AS_CommonLevel&) = default;

private:
    UT_String m_name;
    int32_t m_lastClone = -1;
    AS_CommonLevelId m_id;
};
