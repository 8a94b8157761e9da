#include "document/drawings/AS_CommonDrawingLevel.h"

#include "core/store/CPersistentStore.h"
#include "document/project/AS_ProjectServices.h"

#include <QCollator>
#include <QString>

#include <algorithm>

AS_CommonDrawingLevel::AS_CommonDrawingLevel() = default;

AS_CommonDrawingLevel::AS_CommonDrawingLevel(const UT_String& name, const AS_CommonLevelId& id) : AS_CommonLevel(id)
{
    AS_CommonLevel::SetLevelName(name);
}

AS_CommonDrawingLevel::~AS_CommonDrawingLevel() = default;

void AS_CommonDrawingLevel::DrawingLoaded(CPersistentObjBase* drawing)
{
    if (!m_fontRenumber)
        return;
    AS_ProjectServices& services = AS_ProjectServices::Get();
    for (CPersistentObjBase* d : services.GetContentFontDrawings(drawing))
        services.SwapFonts(d, *m_fontRenumber);
}

void AS_CommonDrawingLevel::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    m_palettes = palettes;
    m_sceneId = scene;
}

AS_DopeSheetDrawingObj& AS_CommonDrawingLevel::InsertDrawing(const DopeSheetDrawingId& id)
{
    AS_DopeSheetDrawingObj& drawing = m_drawings[id];
    drawing.SetCreator(this);
    drawing.SetDrawingId(id);
    return drawing;
}

AS_DopeSheetDrawingObj& AS_CommonDrawingLevel::CreateDrawing()
{
    ++m_nextId;
    return InsertDrawing(DopeSheetDrawingId(m_nextId));
}

void AS_CommonDrawingLevel::DeleteDrawing(const DopeSheetDrawingId& id)
{
    m_drawings.erase(id);
    m_largestKnown = false;
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::GetDrawing(const DopeSheetDrawingId& id)
{
    auto it = m_drawings.find(id);
    return it == m_drawings.end() ? nullptr : &it->second;
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::GetDrawing(const UT_String& name)
{
    if (m_drawings.empty())
        return nullptr;
    // As UT_CompareNoCase compares, with one collator for the whole walk
    // (making one costs far more than a comparison).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString text = name.ToQString();
    for (auto& [id, drawing] : m_drawings)
        if (collator.compare(drawing.GetNameSuffix().ToQString(), text) == 0)
            return &drawing;
    return nullptr;
}

UT_String AS_CommonDrawingLevel::GetNextDrawingName() const
{
    const uint64_t generation = AS_DopeSheetDrawingObj::SuffixGeneration();
    if (!m_largestKnown || m_largestAt != generation) {
        int largest = 0;
        for (const auto& [id, drawing] : m_drawings)
            largest = std::max(largest, UT_W2Int(drawing.GetNameSuffix()));
        m_largest = largest;
        m_largestKnown = true;
        m_largestAt = generation;
    }
    return UT_FormatMessage("%d", m_largest + 1);
}

bool AS_CommonDrawingLevel::SuffixChanged(const AS_DopeSheetDrawingObj& drawing, const UT_String& before)
{
    // Only a drawing held here, under its own id, is known to count here.
    const auto it = m_drawings.find(drawing.GetDrawingId());
    if (it == m_drawings.end() || &it->second != &drawing)
        return false;
    if (!m_largestKnown || m_largestAt != AS_DopeSheetDrawingObj::SuffixGeneration())
        return true;
    const int now = UT_W2Int(drawing.GetNameSuffix());
    if (now >= m_largest)
        m_largest = now;
    else if (UT_W2Int(before) >= m_largest)
        m_largestKnown = false;
    return true;
}

void AS_CommonDrawingLevel::SetLevelName(const UT_String& name)
{
    if (name == GetLevelName())
        return;
    if (!m_renamed) {
        m_oldName = GetLevelName();
        m_renamed = true;
    }
    // Loaded and marked under the old name, so the save writes them anew.
    for (auto& [id, drawing] : m_drawings)
        drawing.Rename();
    AS_CommonLevel::SetLevelName(name);
}

void AS_CommonDrawingLevel::ClearModifiedFlag(bool)
{
    for (auto& [id, drawing] : m_drawings)
        drawing.ClearDrawingModifiedFlag();
}

void AS_CommonDrawingLevel::SetCreator()
{
    for (auto& [id, drawing] : m_drawings)
        drawing.SetCreator(this);
}

namespace {
// The number of the save in progress; 0 outside a save.
uint64_t s_saveNumber = 0;
uint64_t s_lastSaveNumber = 0;
int s_scopeDepth = 0;
}

AS_CommonDrawingLevel::FolderCheckScope::FolderCheckScope()
{
    if (s_scopeDepth++ == 0)
        s_saveNumber = ++s_lastSaveNumber;
}

AS_CommonDrawingLevel::FolderCheckScope::~FolderCheckScope()
{
    if (--s_scopeDepth == 0)
        s_saveNumber = 0;
}

bool AS_CommonDrawingLevel::GetFullFileSpec(const UT_String& name, PL_FileSpec& result) const
{
    PL_FileSpec spec = m_root;
    if (!spec.IsValid())
        return false;
    if (s_saveNumber != 0 && m_checkedIn == s_saveNumber && m_checkedRoot == m_root) {
        spec = m_checkedFolder;
    } else {
        if (!spec.IsFolder() || spec.Add(GetSubDir()) != 0)
            return false;
        if (!spec.IsFolder() && spec.CreateFolder() != 0)
            return false;
        m_checkedFolder = spec;
        m_checkedRoot = m_root;
        m_checkedIn = s_saveNumber;
    }
    // The name is checked as Add checks it: no separators, no over-long
    // names, so no element or drawing name can lead outside the sub-folder.
    if (spec.AddToFolder(name) != 0 || spec.AddExtension(GetExtension()) != 0)
        return false;
    result = spec;
    return true;
}

void AS_CommonDrawingLevel::DeleteAllDrawingFiles()
{
    for (auto& [id, drawing] : m_drawings) {
        const UT_String name = drawing.GetName();
        if (FileExists(name))
            DeleteDrawingFiles(name);
    }
}

void AS_CommonDrawingLevel::PurgeForDelete()
{
    for (auto& [id, drawing] : m_drawings)
        drawing.DeleteDrawing();
}

void AS_CommonDrawingLevel::CloneDrawings(AS_CommonDrawingLevel* source)
{
    if (!source)
        return;
    m_nextId = source->m_nextId;
    for (auto& [id, from] : source->m_drawings) {
        AS_DopeSheetDrawingObj& to = InsertDrawing(id);
        to.SetNameSuffix(from.GetNameSuffix());
        to.SetTemplateId(from.GetTemplateDrawingId(), from.GetTemplateId(), from.GetTemplateVersionId());
        if (CPersistentObjBase* object = from.GetDrawingObj())
            to.SetDrawingObj(DB_CopyObject(object, m_palettes, m_sceneId));
    }
}

DopeSheetDrawingId AS_CommonDrawingLevel::LoadDrawing(CPersistentStore& store)
{
    AS_DopeSheetDrawingObj drawing;
    drawing.Load(store);
    const DopeSheetDrawingId id = drawing.GetDrawingId();
    AS_DopeSheetDrawingObj& kept = m_drawings[id];
    kept = std::move(drawing);
    kept.SetCreator(this);
    return id;
}

void AS_CommonDrawingLevel::StoreDrawing(CPersistentStore& store, const DopeSheetDrawingId& id)
{
    AS_DopeSheetDrawingObj* drawing = GetDrawing(id);
    if (!drawing)
        throw DB_Exception("Unexpected drawing in a stored sequence");
    drawing->Store(store);
}

void AS_CommonDrawingLevel::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    if (!store.IsStream1File())
        m_renamed = false;
    store << static_cast<uint32_t>(m_nextId) << static_cast<uint32_t>(m_drawings.size());
    for (auto& [id, drawing] : m_drawings) {
        store << id;
        drawing.Store(store);
    }
}

void AS_CommonDrawingLevel::Load(CPersistentStore& store)
{
    m_palettes = store.GetPalettes();
    m_sceneId = store.GetDopeSheetId();
    AS_CommonLevel::Load(store);
    uint32_t next = 0;
    store >> next;
    m_nextId = static_cast<int32_t>(next);
    // id, suffix count, drawing id, locked, flag: at least 14 bytes each.
    const uint32_t count = store.ReadCount(14);
    for (uint32_t i = 0; i < count; ++i) {
        DopeSheetDrawingId id;
        store >> id;
        InsertDrawing(id).Load(store);
    }
    SetCreator();
}
