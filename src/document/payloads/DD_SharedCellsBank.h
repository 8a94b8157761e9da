#pragma once
// The shared cells banks of one drop: while the cells of a payload are
// written into elements, a bank remembers what each dragged label became in
// the receiving element (a drawing name and id, or the name a dropped sound
// got in the project), with the content a replaced drawing had before, and
// which common element took each drawing object read from the payload. The
// banks of one drop are gathered in a DD_SharedCellsBankList, keyed by name.
// Neither is stored.
//
// Drawing objects are recorded by their full identity (the pointer value,
// never truncated), so two live objects can never be taken for one; the
// value only serves look-ups, never an order anything depends on.

#include "core/base/AS_DopeSheetId.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <cstdint>
#include <map>
#include <vector>

class CPersistentObjBase;
class DC_DrawingSelection;
class DD_DragDataStore;

class DD_SharedCellsBank {
public:
    struct CellElem {
        UT_String m_drawingName;
        DopeSheetDrawingId m_drawingId;
        DD_DragDataStore* m_savedContent = nullptr; // owned
    };

    // The element's id, the bank's name and the element's common id.
    DD_SharedCellsBank(const DopeSheetLevelId& levelId, const UT_String& name, const AS_CommonLevelId& commonId);
    explicit DD_SharedCellsBank(const UT_String& name);
    DD_SharedCellsBank(const DD_SharedCellsBank&) = delete;
    DD_SharedCellsBank& operator=(const DD_SharedCellsBank&) = delete;
    // Deletes every saved content still held.
    virtual ~DD_SharedCellsBank();

    const UT_String& GetDropBankName() const { return m_name; }
    const AS_CommonLevelId& GetCommonLevelId() const { return m_commonId; }

    // Sets the label's entry (a previous one is replaced); takes the saved content.
    void AddCell(const UT_String& label, const UT_String& drawingName, const DopeSheetDrawingId& id,
                 DD_DragDataStore* savedContent);
    void AddCell(const UT_String& label, const UT_String& drawingName);
    // The name recorded for the label, or the empty text.
    UT_String FindCell(const UT_String& label) const;
    const std::map<UT_String, CellElem>& GetCells() const { return m_cells; }

    // The identity a drawing object is recorded under.
    static std::uintptr_t DrawingIdentity(const void* drawingObject)
    {
        return reinterpret_cast<std::uintptr_t>(drawingObject);
    }
    // Records (or overwrites) the common element that took the drawing object.
    void AddDrawing(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId);
    // 0: not recorded; 2: recorded for this common element; 1: for another.
    int FindDrawingInOtherCommonLevel(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId) const;
    // Whether some common element took the drawing object.
    bool IsDrawingRecorded(std::uintptr_t drawingObject) const { return m_drawings.count(drawingObject) != 0; }
    // The copy made of a drawing object for a common element, or 0: each
    // receiving element copies a shared object once, not once per cell.
    void AddCopy(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId, void* copy);
    void* FindCopy(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId) const;
    // The object a payload data store was read into earlier in this drop
    // (so that a store read again gives the same object), or null.
    void AddReadContent(const void* dataStore, void* object) { m_read[dataStore] = object; }
    void* FindReadContent(const void* dataStore) const
    {
        const auto it = m_read.find(dataStore);
        return it == m_read.end() ? nullptr : it->second;
    }

    // Keeps an object read from the payload that no drawing took (content
    // merged into another drawing) until the drop ends; the bank frees it.
    void AdoptTemporary(CPersistentObjBase* object);

    // Each entry (label order) with a drawing id becomes a drawing of the
    // selection with the bank's common element, keyed in the scene; its
    // saved content passes to the selection.
    void BuildDrawingSelection(const AS_DopeSheetId& sceneId, DC_DrawingSelection& selection);

private:
    AS_CommonLevelId m_commonId;
    UT_String m_name;
    std::map<UT_String, CellElem> m_cells;
    std::map<std::uintptr_t, AS_CommonLevelId> m_drawings;
    std::map<std::pair<std::uintptr_t, int32_t>, void*> m_copies;
    std::map<const void*, void*> m_read;
    std::vector<CPersistentObjBase*> m_temporaries;
};

class DD_SharedCellsBankList {
public:
    DD_SharedCellsBankList() = default;
    DD_SharedCellsBankList(const DD_SharedCellsBankList&) = delete;
    DD_SharedCellsBankList& operator=(const DD_SharedCellsBankList&) = delete;
    // Deletes the banks it owns.
    virtual ~DD_SharedCellsBankList();

    // Files the bank under its name (replacing that entry).
    void AddBank(DD_SharedCellsBank* bank, bool owned);
    DD_SharedCellsBank* FindBank(const UT_String& name) const;
    // Every bank's drawings, in name order.
    void BuildDrawingSelection(const AS_DopeSheetId& sceneId, DC_DrawingSelection& selection) const;

private:
    std::map<UT_String, DD_SharedCellsBank*> m_banks;
    std::map<DD_SharedCellsBank*, bool> m_owned;
};
