/*
 * Keeps the drawings of a level in a map ordered by id, and finds them by name suffix or by held
 * object through two indexes built on demand. Each index, like the cached largest number, carries
 * the generation count it was built at; when that count has moved on, the next lookup rebuilds it.
 * Insertions, deletions and the SuffixChanged and HeldObjectChanged notices patch this state in
 * place, which avoids a full pass over the drawings. The remaining code resolves file paths,
 * renames and clones the level, and stores and loads it.
 */
#include "document/drawings/AS_CommonDrawingLevel.h"

#include "core/store/CPersistentStore.h"
#include "document/project/AS_ProjectServices.h"
#include "document/templates/TB_TemplateNode.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>

// The names of the drawings under a key that collator-equal names share:
// in the C locale (equality is case folding) the hash of the folded name,
// elsewhere the collator's sort key. A key only narrows the search; the
// answer is still the collator's, first drawing in id order.
struct AS_CommonDrawingLevel::NameIndex {
    // Names the collator treats as equal are neither less nor greater here, so they share one
    // equal_range in byKey.
    struct KeyLess {
        bool operator()(const QCollatorSortKey& a, const QCollatorSortKey& b) const { return a.compare(b) < 0; }
    };

    NameIndex() { collator.setCaseSensitivity(Qt::CaseInsensitive); }

    // False when neither key is known to follow the collator: lookups walk.
    bool Keyed() const { return folded || epoch != 0; }
    // Following: no suffix change went unnoted since it was built (the keys
    // are of its own collator). Current: also still the default locale's.
    bool Following(uint64_t generation) const { return at == generation; }
    // The locale member took the default locale when the index was constructed, so a later change
    // of the default makes this false and leads to a rebuild.
    bool Current(uint64_t generation) const { return Following(generation) && QLocale() == locale; }

    uint64_t Hash(const QString& text) const
    {
        return TB_SavePathProbe::FoldedHash(reinterpret_cast<const unsigned short*>(text.utf16()),
                                            static_cast<size_t>(text.size()));
    }

    void Add(const UT_String& name, const DopeSheetDrawingId& id)
    {
        const QString text = name.ToQString();
        if (folded)
            byHash.emplace(Hash(text), id);
        else
            byKey.emplace(collator.sortKey(text), id);
    }

    // The name must be the one the entry was added under, since it selects the range to search.
    // Several drawings can share a name, so only the entry with this id goes; a missing entry is
    // ignored.
    void Remove(const UT_String& name, const DopeSheetDrawingId& id)
    {
        const QString text = name.ToQString();
        if (folded) {
            auto [from, to] = byHash.equal_range(Hash(text));
            for (auto it = from; it != to; ++it)
                if (it->second == id) {
                    byHash.erase(it);
                    return;
                }
        } else {
            auto [from, to] = byKey.equal_range(collator.sortKey(text));
            for (auto it = from; it != to; ++it)
                if (it->second == id) {
                    byKey.erase(it);
                    return;
                }
        }
    }

    // Visits ids in no promised order, and the hashed range can include names that merely collide.
    // Callers have to compare the names again and pick the lowest id themselves.
    template <class Visit>
    void Candidates(const QString& text, Visit&& visit) const
    {
        if (folded) {
            auto [from, to] = byHash.equal_range(Hash(text));
            for (auto it = from; it != to; ++it)
                visit(it->second);
        } else {
            auto [from, to] = byKey.equal_range(collator.sortKey(text));
            for (auto it = from; it != to; ++it)
                visit(it->second);
        }
    }

    QCollator collator;
    QLocale locale;
    bool folded = false;
    // Stays 0 when folding is used, because the hash then needs no sort keys.
    uint64_t epoch = 0;
    // The suffix generation at the time of building. It is not advanced afterwards, so the index
    // serves only while the global count stands still.
    uint64_t at = 0;
    // Only one of the two maps is filled, chosen by folded; when Keyed is false both stay empty.
    std::unordered_multimap<uint64_t, DopeSheetDrawingId> byHash;
    std::multimap<QCollatorSortKey, DopeSheetDrawingId, KeyLess> byKey;
};

AS_CommonDrawingLevel::AS_CommonDrawingLevel() = default;

AS_CommonDrawingLevel::AS_CommonDrawingLevel(const UT_String& name, const AS_CommonLevelId& id) : AS_CommonLevel(id)
{
    AS_CommonLevel::SetLevelName(name);
}

AS_CommonDrawingLevel::~AS_CommonDrawingLevel() = default;

// Applies the level's font renumbering to the content of one drawing; a level without a
// renumbering leaves the drawing as it was loaded.
void AS_CommonDrawingLevel::DrawingLoaded(CPersistentObjBase* drawing)
{
    if (!m_fontRenumber)
        return;
    AS_ProjectServices& services = AS_ProjectServices::Get();
    for (CPersistentObjBase* d : services.GetContentFontDrawings(drawing))
        services.SwapFonts(d, *m_fontRenumber);
}

// CloneDrawings passes these two values to each object copy, so they have to be set before
// cloning.
void AS_CommonDrawingLevel::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    m_palettes = palettes;
    m_sceneId = scene;
}

// An id already present returns the existing drawing with its contents kept; only its creator and
// id are set again.
AS_DopeSheetDrawingObj& AS_CommonDrawingLevel::InsertDrawing(const DopeSheetDrawingId& id)
{
    auto [it, inserted] = m_drawings.try_emplace(id);
    AS_DopeSheetDrawingObj& drawing = it->second;
    drawing.SetCreator(this);
    drawing.SetDrawingId(id);
    // A new drawing has an empty suffix and no object.
    if (inserted && m_names && m_names->Keyed())
        m_names->Add(drawing.GetNameSuffix(), id);
    return drawing;
}

AS_DopeSheetDrawingObj& AS_CommonDrawingLevel::CreateDrawing()
{
    // Raised before use, so m_nextId is the last id handed out: from 7, the new drawing gets 8 and
    // m_nextId stays 8. DeleteDrawing does not lower it, so a deleted id is not handed out again.
    ++m_nextId;
    return InsertDrawing(DopeSheetDrawingId(m_nextId));
}

void AS_CommonDrawingLevel::DeleteDrawing(const DopeSheetDrawingId& id)
{
    const auto it = m_drawings.find(id);
    // The index entries are found through the drawing's suffix and held object, so they must go
    // before the drawing itself is erased.
    if (it != m_drawings.end())
        forgetInIndexes(id, it->second);
    m_drawings.erase(id);
    // The deleted drawing may have carried the largest number. After deleting 5 from 1, 2 and 5,
    // the recount makes the next name 3.
    m_largestKnown = false;
}

void AS_CommonDrawingLevel::forgetInIndexes(const DopeSheetDrawingId& id, const AS_DopeSheetDrawingObj& drawing)
{
    if (m_names && m_names->Keyed())
        m_names->Remove(drawing.GetNameSuffix(), id);
    if (CPersistentObjBase* object = drawing.GetLoadedDrawingObj()) {
        auto [from, to] = m_byObject.equal_range(object);
        for (auto entry = from; entry != to; ++entry)
            if (entry->second == id) {
                m_byObject.erase(entry);
                break;
            }
    }
}

// Compares the address as well as the id, so a separate object that carries an id in use here is
// refused and cannot alter the indexes.
const AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::heldHere(const AS_DopeSheetDrawingObj& drawing) const
{
    const auto it = m_drawings.find(drawing.GetDrawingId());
    return it != m_drawings.end() && &it->second == &drawing ? &drawing : nullptr;
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::GetDrawing(const DopeSheetDrawingId& id)
{
    auto it = m_drawings.find(id);
    return it == m_drawings.end() ? nullptr : &it->second;
}

AS_CommonDrawingLevel::NameIndex* AS_CommonDrawingLevel::currentNameIndex()
{
    const uint64_t generation = AS_DopeSheetDrawingObj::SuffixGeneration();
    if (m_names && m_names->Current(generation))
        return m_names.get();
    // As UT_CompareNoCase compares: a case-insensitive collator of the
    // default locale, made once for every lookup until the locale changes.
    auto index = std::make_unique<NameIndex>();
    index->at = generation;
    // There are three outcomes: folding gives hashed lookups, a nonzero epoch gives sort-key
    // lookups, and with neither the index holds just the collator and GetDrawing walks all names.
    index->folded = TB_SavePathProbe::ComparesByFolding(index->collator);
    index->epoch = index->folded ? 0 : TB_SavePathProbe::KeyEpoch(index->collator);
    if (index->Keyed())
        for (const auto& [id, drawing] : m_drawings)
            index->Add(drawing.GetNameSuffix(), id);
    m_names = std::move(index);
    return m_names.get();
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::GetDrawing(const UT_String& name)
{
    if (m_drawings.empty())
        return nullptr;
    NameIndex& index = *currentNameIndex();
    const QString text = name.ToQString();
    if (!index.Keyed()) {
        // The map runs in id order, so the first match has the lowest id, the same answer as the
        // keyed search below.
        for (auto& [id, drawing] : m_drawings)
            if (index.collator.compare(drawing.GetNameSuffix().ToQString(), text) == 0)
                return &drawing;
        return nullptr;
    }
    AS_DopeSheetDrawingObj* first = nullptr;
    index.Candidates(text, [&](const DopeSheetDrawingId& id) {
        // An id above the best match so far cannot win, so its name is not compared. If 9, 4 and 6
        // all match, 9 is taken, 4 replaces it and 6 is skipped.
        if (first && !m_drawings.key_comp()(id, first->GetDrawingId()))
            return;
        const auto it = m_drawings.find(id);
        if (it != m_drawings.end() && index.collator.compare(it->second.GetNameSuffix().ToQString(), text) == 0)
            first = &it->second;
    });
    return first;
}

// The flag covers the time before the first build, when the stored generation means nothing and
// could match by chance.
bool AS_CommonDrawingLevel::objectIndexCurrent() const
{
    return m_byObjectKnown && m_byObjectAt == AS_DopeSheetDrawingObj::HeldObjectGeneration();
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::FindDrawingHolding(const CPersistentObjBase* object)
{
    // The index lists loaded objects only, so a null request walks the drawings and returns the
    // first one with no object loaded.
    if (!object) {
        for (auto& [id, drawing] : m_drawings)
            if (!drawing.GetLoadedDrawingObj())
                return &drawing;
        return nullptr;
    }
    if (!objectIndexCurrent()) {
        m_byObject.clear();
        // Two drawings holding the same object get an entry each; the search below then returns
        // the one with the lower id.
        for (const auto& [id, drawing] : m_drawings)
            if (CPersistentObjBase* held = drawing.GetLoadedDrawingObj())
                m_byObject.emplace(held, id);
        m_byObjectKnown = true;
        m_byObjectAt = AS_DopeSheetDrawingObj::HeldObjectGeneration();
    }
    AS_DopeSheetDrawingObj* first = nullptr;
    auto [from, to] = m_byObject.equal_range(object);
    for (auto entry = from; entry != to; ++entry) {
        if (first && !m_drawings.key_comp()(entry->second, first->GetDrawingId()))
            continue;
        const auto it = m_drawings.find(entry->second);
        if (it != m_drawings.end() && it->second.GetLoadedDrawingObj() == object)
            first = &it->second;
    }
    return first;
}

// Call this after the change: the new object is read from the drawing, while before serves only as
// a lookup key and is not dereferenced. False means the drawing is not held here.
bool AS_CommonDrawingLevel::HeldObjectChanged(const AS_DopeSheetDrawingObj& drawing, const CPersistentObjBase* before)
{
    if (!heldHere(drawing))
        return false;
    // A stale index is not patched, because the next FindDrawingHolding rebuilds it from all
    // drawings.
    if (!objectIndexCurrent())
        return true;
    const DopeSheetDrawingId id = drawing.GetDrawingId();
    if (before) {
        auto [from, to] = m_byObject.equal_range(before);
        for (auto entry = from; entry != to; ++entry)
            if (entry->second == id) {
                m_byObject.erase(entry);
                break;
            }
    }
    if (CPersistentObjBase* now = drawing.GetLoadedDrawingObj())
        m_byObject.emplace(now, id);
    return true;
}

// Gaps are not filled: suffixes 1, 3 and 7 give "8", and a level without drawings gives "1". The
// count is cached, so repeated calls need no new pass until something invalidates it.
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
    if (!heldHere(drawing))
        return false;
    // Following is enough here, even after a change of the default locale: the index's own
    // collator still finds the old entry, and the next lookup replaces the index.
    if (m_names && m_names->Keyed() && m_names->Following(AS_DopeSheetDrawingObj::SuffixGeneration())) {
        m_names->Remove(before, drawing.GetDrawingId());
        m_names->Add(drawing.GetNameSuffix(), drawing.GetDrawingId());
    }
    if (!m_largestKnown || m_largestAt != AS_DopeSheetDrawingObj::SuffixGeneration())
        return true;
    // With a largest of 5, renaming 3 to 9 raises it to 9, and 3 to 2 leaves it. Renaming 5 to 2
    // forces a recount, since another drawing may or may not still have 5.
    const int now = UT_W2Int(drawing.GetNameSuffix());
    if (now >= m_largest)
        m_largest = now;
    else if (UT_W2Int(before) >= m_largest)
        m_largestKnown = false;
    return true;
}

void AS_CommonDrawingLevel::SetLevelName(const UT_String& name)
{
    // An unchanged name returns early, which spares loading and marking every drawing.
    if (name == GetLevelName())
        return;
    // Only the first rename records the old name: going from A to B to C leaves m_oldName at A
    // until Store resets the flag.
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
// Keeps counting while s_saveNumber drops back to 0, so a later save cannot match a folder check
// remembered from an earlier one.
uint64_t s_lastSaveNumber = 0;
// Nested scopes share the number of the outermost one: the first save and its inner scopes use 1,
// the next save uses 2.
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

// Builds the path from root, sub-folder, name and extension, creating the sub-folder if it is
// absent. The result is written only on success, so on false the caller's value is unchanged.
bool AS_CommonDrawingLevel::GetFullFileSpec(const UT_String& name, PL_FileSpec& result) const
{
    PL_FileSpec spec = m_root;
    if (!spec.IsValid())
        return false;
    // Within one save the sub-folder is checked on disk once and then reused. Comparing the root
    // catches a root that changed during the save.
    if (s_saveNumber != 0 && m_checkedIn == s_saveNumber && m_checkedRoot == m_root) {
        spec = m_checkedFolder;
    } else {
        if (!spec.IsFolder() || spec.Add(GetSubDir()) != 0)
            return false;
        if (!spec.IsFolder() && spec.CreateFolder() != 0)
            return false;
        m_checkedFolder = spec;
        m_checkedRoot = m_root;
        // Outside a save this stores 0, which the test above rejects, so the next call checks the
        // disk again.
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
    // Only files are removed; the drawings stay in the map.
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
    // The drawings keep their source ids, so the counter comes along too; otherwise CreateDrawing
    // could return a cloned drawing instead of a new one.
    m_nextId = source->m_nextId;
    for (auto& [id, from] : source->m_drawings) {
        AS_DopeSheetDrawingObj& to = InsertDrawing(id);
        to.SetNameSuffix(from.GetNameSuffix());
        to.SetTemplateId(from.GetTemplateDrawingId(), from.GetTemplateId(), from.GetTemplateVersionId());
        // The object is copied, not shared, so that the two levels can be edited apart. A source
        // drawing that yields no object sets none here.
        if (CPersistentObjBase* object = from.GetDrawingObj())
            to.SetDrawingObj(DB_CopyObject(object, m_palettes, m_sceneId));
    }
}

DopeSheetDrawingId AS_CommonDrawingLevel::LoadDrawing(CPersistentStore& store)
{
    // Read into a temporary because the id that selects the map entry is known only after loading.
    // A drawing already held under that id is replaced.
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
    // An id that is not in this level throws, before anything is written for it.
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
    // Load reads in this same order: the base level, the last id, the count, then each id followed
    // by its drawing.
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
        // The id comes first in each record so that the entry exists, with its creator set, before
        // its contents are read. A repeated id loads into the same entry again.
        InsertDrawing(id).Load(store);
    }
    SetCreator();
}
