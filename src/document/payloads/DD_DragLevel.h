#pragma once
// The data half of a payload of exposure-sheet cells: one DD_DragLevel per
// dragged element, in the order of the level descriptor list, each holding
// the element's properties (a data store its kind wrote) and one sequence
// object per frame range.
//
// DD_DragLevel record (type 62): no-properties (bool); the properties
//   (tagged) when present; uint32 sequence count; per sequence null (bool)
//   and the sequence (tagged).
// DD_DragLevelList record (type 66): uint32 level count; per level null
//   (bool) and the level (tagged); the name (string; above version 44 only);
//   the scene id (int32; above version 50 only). Anything but a DD_DragLevel
//   where a level is expected reads as a null entry.
//
// Both are move-only: they own the entries whose flag is set.

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "document/payloads/DD_OwnedList.h"

class CPersistentStore;

class DD_DragLevel : public CPersistentObjBase {
public:
    DD_DragLevel() = default;
    DD_DragLevel(const DD_DragLevel&) = delete;
    DD_DragLevel& operator=(const DD_DragLevel&) = delete;
    DD_DragLevel(DD_DragLevel&& other) noexcept;
    DD_DragLevel& operator=(DD_DragLevel&& other) noexcept;
    ~DD_DragLevel() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // A previous owned properties object is deleted, an unowned one let go.
    void SetProperties(CPersistentObjBase* properties, bool owned);
    CPersistentObjBase* GetProperties() const { return m_properties; }
    bool OwnsProperties() const { return m_ownsProperties; }

    // The frame is not kept; a null sequence is recorded as not owned.
    void AddSequence(long frame, CPersistentObjBase* sequence, bool owned);
    unsigned int CountSequences() const;
    CPersistentObjBase* GetSequence(unsigned int index) const;
    CPersistentObjBase* ChangeSequenceOwnership(unsigned int index, bool owned);

    // The element identity at the start of a properties data store: element
    // id, name and (above version 40) the common element id; at version 40
    // and below a second string follows the name and the common id is the
    // element id.
    static void ReadLevelIdentity(CPersistentStore& store, DopeSheetLevelId& id, UT_String& name,
                                  AS_CommonLevelId& commonId);

private:
    DD_OwnedList<CPersistentObjBase> m_sequences;
    CPersistentObjBase* m_properties = nullptr;
    bool m_ownsProperties = false;
};

class DD_DragLevelList : public CPersistentObjBase {
public:
    DD_DragLevelList() = default;
    DD_DragLevelList(const UT_String& name, const AS_DopeSheetId& sceneId);
    DD_DragLevelList(const DD_DragLevelList&) = delete;
    DD_DragLevelList& operator=(const DD_DragLevelList&) = delete;
    DD_DragLevelList(DD_DragLevelList&&) noexcept = default;
    DD_DragLevelList& operator=(DD_DragLevelList&&) noexcept = default;
    ~DD_DragLevelList() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void AddLevel(DD_DragLevel* level, bool owned);
    virtual unsigned int CountLevel() const;
    virtual DD_DragLevel* GetLevel(unsigned int index) const;
    virtual DD_DragLevel* ChangeOwnership(unsigned int index, bool owned);

    const UT_String& GetName() const { return m_name; }
    const AS_DopeSheetId& GetSceneId() const { return m_sceneId; }

private:
    DD_OwnedList<DD_DragLevel> m_levels;
    UT_String m_name;
    AS_DopeSheetId m_sceneId = -1;
};
