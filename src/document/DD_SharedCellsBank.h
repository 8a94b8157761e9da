#pragma once
// The shared cells banks of one drop: while the cells of a payload are
// written into elements, a bank remembers what each dragged label became in
// the receiving element (a drawing name and id, or the name a dropped sound
// got in the project), with the content a replaced drawing had before. The
// banks of one drop are gathered in a DD_SharedCellsBankList, keyed by name.
// Neither is stored.

#include "core/UT_String.h"
#include "document/AS_LevelIds.h"

#include <map>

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

private:
    AS_CommonLevelId m_commonId;
    UT_String m_name;
    std::map<UT_String, CellElem> m_cells;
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

private:
    std::map<UT_String, DD_SharedCellsBank*> m_banks;
    std::map<DD_SharedCellsBank*, bool> m_owned;
};
