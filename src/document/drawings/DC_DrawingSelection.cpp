/*
 * Collects drawings by key together with the cells that show them, and passes the set to and from
 * a store in two steps. The build functions scan an iterator or a scene's level list and append
 * entries; the stream operators carry keys and cells, while StoreDrawings and LoadDrawings carry
 * the content objects. That second step writes no count, so the entries must already be in place,
 * in their stored order, before LoadDrawings runs. The DC_Level helpers at the end work on a
 * scene's elements and do not use the selection.
 */
#include "document/drawings/DC_DrawingSelection.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The empty cell range of selections that do not hold exactly one entry.
const DC_DrawingSelection::CellVector s_noCells;

} // namespace

// ---- entries ----

DC_DrawingSelection::DrawingInfo::DrawingInfo(const AS_DrawingKey& key, DD_DragDataStore* content)
    : m_key(key), m_content(content)
{
}

// The move out of a const source works because m_content is mutable. The class has no move
// constructor, so a growing vector copies its entries through here, and the content follows its
// entry instead of being lost. Copying a whole selection likewise leaves the source entries
// without content.
DC_DrawingSelection::DrawingInfo::DrawingInfo(const DrawingInfo& other)
    : m_key(other.m_key), m_cells(other.m_cells), m_content(std::move(other.m_content))
{
}

DC_DrawingSelection::DrawingInfo& DC_DrawingSelection::DrawingInfo::operator=(const DrawingInfo& other)
{
    // Without this test a self-assignment would go through moving the content onto itself.
    if (this != &other) {
        m_key = other.m_key;
        m_cells = other.m_cells;
        m_content = std::move(other.m_content);
    }
    return *this;
}

// Defined here because the header only forward-declares DD_DragDataStore, and unique_ptr needs the
// complete type to delete it.
DC_DrawingSelection::DrawingInfo::~DrawingInfo() = default;

// Do not pass the pointer already held: reset would delete it and then keep the dangling address.
void DC_DrawingSelection::DrawingInfo::SetContent(DD_DragDataStore* content) { m_content.reset(content); }

CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection::CellInfo& cell)
{
    // Two int32 values, 8 bytes, which is the figure DB_MinStoredSize gives for a cell. Change
    // both together, along with the reading operator.
    return store << static_cast<int32_t>(cell.m_levelId.GetId()) << cell.m_frame;
}

CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection::CellInfo& cell)
{
    // The id is read into a plain integer first and then wrapped, mirroring the cast made on
    // writing.
    int32_t id = -1;
    store >> id >> cell.m_frame;
    cell.m_levelId = DopeSheetLevelId(id);
    return store;
}

CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection::DrawingInfo& info)
{
    // The content is left out on purpose; it travels through StoreDrawings.
    return store << info.m_key << info.m_cells;
}

CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection::DrawingInfo& info)
{
    // Leaves m_content as it was; LoadDrawings sets it afterwards.
    return store >> info.m_key >> info.m_cells;
}

CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection& selection)
{
    return store << selection.m_drawings;
}

CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection& selection)
{
    return store >> selection.m_drawings;
}

// ---- building ----

void DC_DrawingSelection::AddDrawing(const AS_DrawingKey& key) { m_drawings.emplace_back(key); }

void DC_DrawingSelection::AddDrawing(const AS_CellIterator& it, DopeSheetDrawingId drawing)
{
    // An iterator without a scene still yields an entry, with -1 as its scene id.
    const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    AddDrawing(AS_DrawingKey(scene, it.GetCommonLevelId(), drawing, UT_Id(-1)));
}

void DC_DrawingSelection::AddDrawing(const AS_DrawingKey& key, DD_DragDataStore* content)
{
    m_drawings.emplace_back(key, content);
}

void DC_DrawingSelection::BuildSelectionFromIterator(const AS_CellIterator& source, bool withCells)
{
    // Works on a copy, so the caller's iterator keeps its position.
    AS_CellIterator it(source);
    CDopeSheetObj* scene = it.GetDopeSheet();
    if (!scene || !it.TopLeft())
        return;
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    do {
        do {
            const AS_DopeSheetDrawingObj* drawing = it.GetDrawing();
            // In a do-while loop, continue jumps to the condition, so NextFrame still advances
            // past an empty cell.
            if (!drawing)
                continue;
            const AS_DrawingKey key(sceneId, it.GetCommonLevelId(), drawing->GetDrawingId(), UT_Id(-1));
            // A linear search over the entries, including those present before this call. A
            // drawing held for five frames therefore gives one entry, and an entry found here does
            // not get its cells collected again.
            const bool known = std::any_of(m_drawings.begin(), m_drawings.end(),
                                           [&key](const DrawingInfo& info) { return info.GetKey() == key; });
            if (known)
                continue;
            m_drawings.emplace_back(key);
            // The reference to the last entry stays valid because the callee adds cells to it but
            // never grows m_drawings.
            if (withCells)
                BuildSelectionFromDrawing(scene, m_drawings.back());
        } while (it.NextFrame());
    } while (it.NextTopLevel());
}

// Appends to the cells without clearing them, so a second call on the same entry would list its
// cells twice. True means the key's element was found and is a drawing element, even if no cell
// matched.
bool DC_DrawingSelection::BuildSelectionFromDrawing(CDopeSheetObj* scene, DrawingInfo& info)
{
    if (!scene)
        return false;
    const AS_DrawingKey& key = info.GetKey();
    auto* owner = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(key.GetCommonLevelId()));
    if (!owner)
        return false;
    for (const auto& entry : scene->GetLevelList()) {
        // A drawing can be exposed by several elements that are clones of one another, so the scan
        // covers the owner's clone brothers and not just the level the key led to.
        if (entry.m_deleted || !owner->IsCloneBrotherLevel(entry.m_level))
            continue;
        const auto* level = dynamic_cast<const AS_DrawingLevelObj*>(entry.m_level);
        if (!level)
            continue;
        // The last frame is included and frames count from 0: a last frame of 4 tests frames 0 to
        // 4, five cells, and a negative one tests none.
        const long last = level->LastFrame();
        for (long frame = 0; frame <= last; ++frame)
            if (level->GetCellDrawingId(static_cast<unsigned>(frame)) == key.GetDrawingId())
                info.GetCells().emplace_back(level->GetLevelId(), static_cast<int32_t>(frame));
    }
    return true;
}

bool DC_DrawingSelection::BuildSelectionFromDrawing(CAnimationSetObj* project, const AS_DrawingKey& key)
{
    CDopeSheetObj* scene = project ? project->GetDopeSheet(key.GetDopeSheetId()) : nullptr;
    if (!scene)
        return false;
    // The entry is added before its cells are searched, so it remains in the selection even when
    // the search returns false.
    m_drawings.emplace_back(key);
    return BuildSelectionFromDrawing(scene, m_drawings.back());
}

DC_DrawingSelection::CellVector::const_iterator DC_DrawingSelection::BeginCell() const
{
    // BeginCell and EndCell must choose by the same condition, so that both iterators come from
    // the same vector and can be compared.
    return m_drawings.size() == 1 ? m_drawings.front().BeginCell() : s_noCells.begin();
}

DC_DrawingSelection::CellVector::const_iterator DC_DrawingSelection::EndCell() const
{
    return m_drawings.size() == 1 ? m_drawings.front().EndCell() : s_noCells.end();
}

// ---- contents ----

void DC_DrawingSelection::StoreDrawings(CPersistentStore& store) const
{
    for (const DrawingInfo& info : m_drawings)
        store.StoreRegisteredObj(info.GetContent());
}

void DC_DrawingSelection::LoadDrawings(CPersistentStore& store)
{
    for (DrawingInfo& info : m_drawings) {
        // The load count before and after the read shows whether this reference created an object
        // or pointed back to an earlier one. With 7 before and 8 after, the new object is at index
        // 7.
        const unsigned int before = store.GetRegisterList().LoadCount();
        CPersistentObjBase* object = store.LoadRegisteredObj();
        auto* content = dynamic_cast<DD_DragDataStore*>(object);
        const unsigned int after = store.GetRegisterList().LoadCount();
        const bool fresh = object && after > before && store.GetRegisteredObj(after - 1) == object;
        // Only a newly read content is taken. One that was registered earlier may already have an
        // owner, and taking it again would delete it twice.
        if (content && fresh) {
            info.SetContent(content);
            continue;
        }
        // Something other than a content read here belongs to nobody.
        if (object && fresh && !content) {
            // The register entry is cleared before the delete, so a later reference cannot resolve
            // to freed memory.
            store.ReplaceRegisteredObject(after - 1, nullptr);
            delete object;
        }
        info.SetContent(nullptr);
    }
}

// ---- element helpers ----

AS_DopeSheetLevelObj* DC_Level::DC_CreateLevel(CDopeSheetObj* scene, unsigned int count, const UT_String& name,
                                               const AS_DopeSheetLevelType& kind, int arg,
                                               std::vector<DopeSheetLevelId>& ids,
                                               std::vector<AS_CommonLevelId>& commonIds)
{
    if (!scene)
        return nullptr;
    // Both lists are appended to, and keep what the caller already had in them.
    ids.reserve(ids.size() + count);
    commonIds.reserve(commonIds.size() + count);
    int width = 0;
    int height = 0;
    // Only camera elements get a size; other kinds pass 0 by 0 to the factory.
    if (kind.Get() == AS_DopeSheetLevelType::kCamera && CAnimationSetObj::s_pAS) {
        width = CAnimationSetObj::s_pAS->GetCameraWidth();
        height = CAnimationSetObj::s_pAS->GetCameraHeight();
    }
    AS_DopeSheetLevelObj* first = nullptr;
    for (unsigned int i = 0; i < count; ++i) {
        // The name is requested anew on each pass, after the previous element has joined the
        // scene. A null return here or below leaves the ids of the earlier elements in both lists.
        const UT_String unique = scene->UniqLevelName(name);
        if (unique.empty()) {
            UT_ErrorMessage(UT_String(
                QCoreApplication::translate("DC_Level", "Unable to create the level(s) using the given name.")));
            return nullptr;
        }
        const DopeSheetLevelId id = scene->GetNextLevelId();
        AS_DopeSheetLevelObj* level =
            AS_DopeSheetLevelObjFactory::_instance.CreateLevel(kind, unique, id, arg, width, height);
        if (!level)
            return nullptr;
        ids.push_back(level->GetLevelId());
        commonIds.push_back(level->GetCommonLevelId());
        scene->AddLevel(level, false);
        // New pegs are switched off in the scene's composition order. This has to follow AddLevel,
        // since the lookup needs the element to be in the order; a negative index means it has no
        // entry there.
        if (kind.Get() == AS_DopeSheetLevelType::kPeg)
            if (AS_SPCompositionOrder* order = scene->GetSPCompositionOrder()) {
                const int index = order->GetIdxFromLevelId(level->GetLevelId());
                if (index >= 0)
                    order->SetSceneVisible(index, false);
            }
        if (!first)
            first = level;
    }
    return first;
}

bool DC_Level::DC_CloneLevel(CDopeSheetObj* scene, const DopeSheetLevelId& source, DopeSheetLevelId& newId,
                             bool withFiles)
{
    if (!scene)
        return false;
    // An id of -1 marks failure and is what newId then holds; without a scene newId is not
    // touched.
    newId = scene->CloneLevel(source, DopeSheetLevelId(-1), withFiles);
    return newId.GetId() != -1;
}

void DC_Level::DC_BuildCommonLevelIds(CDopeSheetObj& scene, std::vector<DopeSheetLevelId> ids,
                                      std::vector<AS_CommonLevelId>& commonIds)
{
    for (const DopeSheetLevelId& id : ids) {
        const AS_DopeSheetLevelObj* level = scene.GetLevelPtr(id);
        if (!level)
            continue;
        const AS_CommonLevelId common = level->GetCommonLevelId();
        // Clones share a common id, so it is added once, in order of first appearance: elements
        // with common ids 5, 5 and 7 give 5, 7. Ids already in the list count as present too.
        if (std::find(commonIds.begin(), commonIds.end(), common) == commonIds.end())
            commonIds.push_back(common);
    }
}
