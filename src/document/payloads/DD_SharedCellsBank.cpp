#include "document/payloads/DD_SharedCellsBank.h"

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DragDataStore.h"

#include <algorithm>

DD_SharedCellsBank::DD_SharedCellsBank(const DopeSheetLevelId&, const UT_String& name,
                                       const AS_CommonLevelId& commonId)
    : m_commonId(commonId), m_name(name)
{
}

DD_SharedCellsBank::DD_SharedCellsBank(const UT_String& name) : m_name(name) {}

DD_SharedCellsBank::~DD_SharedCellsBank()
{
    for (auto& [label, cell] : m_cells)
        delete cell.m_savedContent;
    // A temporary that a drawing took later in the drop is the drawing's.
    for (CPersistentObjBase* object : m_temporaries)
        if (!IsDrawingRecorded(DrawingIdentity(object)))
            delete object;
}

void DD_SharedCellsBank::AdoptTemporary(CPersistentObjBase* object)
{
    if (object && std::find(m_temporaries.begin(), m_temporaries.end(), object) == m_temporaries.end())
        m_temporaries.push_back(object);
}

void DD_SharedCellsBank::AddCell(const UT_String& label, const UT_String& drawingName, const DopeSheetDrawingId& id,
                                 DD_DragDataStore* savedContent)
{
    CellElem& cell = m_cells[label];
    if (cell.m_savedContent != savedContent)
        delete cell.m_savedContent;
    cell.m_drawingName = drawingName;
    cell.m_drawingId = id;
    cell.m_savedContent = savedContent;
}

void DD_SharedCellsBank::AddCell(const UT_String& label, const UT_String& drawingName)
{
    AddCell(label, drawingName, DopeSheetDrawingId(), nullptr);
}

UT_String DD_SharedCellsBank::FindCell(const UT_String& label) const
{
    const auto it = m_cells.find(label);
    return it == m_cells.end() ? UT_String() : it->second.m_drawingName;
}

void DD_SharedCellsBank::AddDrawing(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId)
{
    m_drawings[drawingObject] = commonId;
}

int DD_SharedCellsBank::FindDrawingInOtherCommonLevel(std::uintptr_t drawingObject,
                                                      const AS_CommonLevelId& commonId) const
{
    const auto it = m_drawings.find(drawingObject);
    if (it == m_drawings.end())
        return 0;
    return it->second == commonId ? 2 : 1;
}

void DD_SharedCellsBank::AddCopy(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId, void* copy)
{
    m_copies[{drawingObject, commonId.GetId()}] = copy;
}

void* DD_SharedCellsBank::FindCopy(std::uintptr_t drawingObject, const AS_CommonLevelId& commonId) const
{
    const auto it = m_copies.find({drawingObject, commonId.GetId()});
    return it == m_copies.end() ? nullptr : it->second;
}

void DD_SharedCellsBank::BuildDrawingSelection(const AS_DopeSheetId& sceneId, DC_DrawingSelection& selection)
{
    for (auto& [label, cell] : m_cells) {
        if (cell.m_drawingId.GetId() == -1)
            continue;
        const AS_DrawingKey key(sceneId, m_commonId, cell.m_drawingId, UT_Id(-1));
        DD_DragDataStore* content = cell.m_savedContent;
        cell.m_savedContent = nullptr;
        selection.AddDrawing(key, content);
    }
}

DD_SharedCellsBankList::~DD_SharedCellsBankList()
{
    for (auto& [bank, owned] : m_owned)
        if (owned)
            delete bank;
}

void DD_SharedCellsBankList::AddBank(DD_SharedCellsBank* bank, bool owned)
{
    if (!bank)
        return;
    m_banks[bank->GetDropBankName()] = bank;
    m_owned[bank] = owned;
}

DD_SharedCellsBank* DD_SharedCellsBankList::FindBank(const UT_String& name) const
{
    const auto it = m_banks.find(name);
    return it == m_banks.end() ? nullptr : it->second;
}

void DD_SharedCellsBankList::BuildDrawingSelection(const AS_DopeSheetId& sceneId,
                                                   DC_DrawingSelection& selection) const
{
    for (const auto& [name, bank] : m_banks)
        bank->BuildDrawingSelection(sceneId, selection);
}
