#include "document/templates/TB_CatalogRootNode.h"

#include <QCollator>
#include <QLocale>

#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace {
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

// A file name's limit is 255 bytes; the save log writes beside each file
// under the name with ".new" or ".deleted" added, which must fit too.
constexpr size_t kMaxNameBytes = 240;

bool BadUnit(unsigned short unit) { return unit < 0x20 || unit == '/' || unit == '\\' || unit == 0x7F; }

// The folder can be read, or (being set) created.
bool FolderUsable(const PL_FileSpec& folder)
{
    if (!folder.IsValid())
        return false;
    if (folder.IsFolder() && folder.TestAccess(false) == 0)
        return true;
    return folder.CreateFolder() == 0 && folder.IsFolder();
}
} // namespace

// ---- TB_SafeFileName ----

bool TB_SafeFileName::IsSafe(const UT_String& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    for (unsigned short unit : name)
        if (BadUnit(unit))
            return false;
    // No unit takes more than three bytes (a pair takes four for two).
    return name.size() * 3 <= kMaxNameBytes || name.utf8().size() <= kMaxNameBytes;
}

UT_String TB_SafeFileName::Map(const UT_String& name)
{
    if (IsSafe(name))
        return name;
    UT_String mapped;
    for (unsigned short unit : name)
        mapped += BadUnit(unit) ? static_cast<unsigned short>('_') : unit;
    if (mapped.empty())
        mapped = UT_String("_");
    if (mapped[0] == '.')
        mapped[0] = '_';
    if (mapped.utf8().size() > kMaxNameBytes) {
        const size_t dot = mapped.rfind('.');
        UT_String extension;
        if (dot != UT_String::npos && mapped.size() - dot <= 16)
            extension = mapped.substr(dot);
        UT_String stem = mapped.substr(0, dot == UT_String::npos || extension.empty() ? mapped.size() : dot);
        while (!stem.empty() && (stem + extension).utf8().size() > kMaxNameBytes)
            stem.pop_back();
        // A surrogate half left at the end would not encode.
        if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF)
            stem.pop_back();
        mapped = stem + extension;
        if (mapped.empty() || mapped[0] == '.')
            mapped.insert(mapped.begin(), static_cast<unsigned short>('_'));
    }
    return mapped;
}

namespace {

PL_FileSpec safeInFolder(const PL_FileSpec& folder, const UT_String& name, bool checkFolder)
{
    if (!folder.IsValid() || !TB_SafeFileName::IsSafe(name))
        return PL_FileSpec();
    PL_FileSpec file(folder);
    if ((checkFolder ? file.Add(name) : file.AddToFolder(name)) != 0)
        return PL_FileSpec();
    struct stat info {};
    if (::lstat(file.GetUTF8Path().c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return PL_FileSpec();
    return file;
}

} // namespace

PL_FileSpec TB_SafeFileName::InFolder(const PL_FileSpec& folder, const UT_String& name)
{
    return safeInFolder(folder, name, true);
}

PL_FileSpec TB_SafeFileName::InCheckedFolder(const PL_FileSpec& folder, const UT_String& name)
{
    return safeInFolder(folder, name, false);
}

// ---- TB_CatalogRootNode ----

TB_CatalogRootNode::TB_CatalogRootNode(const UT_String& name) : TB_CatalogNode(nullptr, name, false) {}

TB_CatalogRootNode::TB_CatalogRootNode() = default;

TB_CatalogRootNode::~TB_CatalogRootNode() { m_lockFile.Unlock(); }

void TB_CatalogRootNode::Load(CPersistentStore& store)
{
    TB_CatalogNode::Load(store);
    for (TB_Node* child : m_children)
        child->SetParentNode(this);
    SetModif(false);
    m_parent = nullptr;
    m_storedVersion = store.GetFileVersion();
}

void TB_CatalogRootNode::Store(CPersistentStore& store) const
{
    if (store.IsStream1File()) {
        TB_CatalogNode::Store(store);
        return;
    }
    if (!m_folder.IsValid() || !FolderUsable(m_folder)) {
        UT_String message = UT_FormatMessage(
            Tr(m_global ? "The global library path doesn't exist %1$S" : "The local library path doesn't exist %1$S")
                .c_str(),
            m_folder.GetFilePath().c_str());
        if (m_global && !m_folder.IsValid()) {
            message += "\n";
            message += Tr("(In this case, you can go change the global library path in the preferences\nand it will "
                          "take effect immediately.)");
        }
        CDatabaseManager::GetErrorLog()->AddErrorMessage(message);
    }
    std::set<UT_String> before;
    GetAllSavePath(before);
    {
        // The items' save path searches share one index for this store.
        struct Indexing {
            const TB_CatalogRootNode& root;
            explicit Indexing(const TB_CatalogRootNode& r) : root(r) { root.m_indexSavePaths = true; }
            ~Indexing()
            {
                root.m_indexSavePaths = false;
                root.m_savePathIndex.reset();
                root.m_folderChecked = false;
            }
        } indexing(*this);
        TB_CatalogNode::Store(store);
    }
    DeleteObsoleteFiles(before);
}

TB_Node* TB_CatalogRootNode::DuplicateNode() const { return new TB_CatalogRootNode(GetName()); }

void TB_CatalogRootNode::SaveWasSuccessfull()
{
    TB_CatalogNode::SaveWasSuccessfull();
    m_deleteList.clear();
    m_storedVersion = kCurrentVersion;
}

PL_FileSpec TB_CatalogRootNode::GetLockFileSpec() const
{
    if (!m_global || !m_folder.IsValid())
        return PL_FileSpec();
    UT_String name = TB_SafeFileName::Map(GetName());
    name += ".lock";
    return TB_SafeFileName::InFolder(m_folder, TB_SafeFileName::Map(name));
}

bool TB_CatalogRootNode::Lock(bool locked)
{
    if (locked == m_locked)
        return true;
    if (m_global && FolderUsable(m_folder)) {
        const PL_FileSpec lock = GetLockFileSpec();
        if (locked) {
            m_lockFile.Unlock();
        } else if (!(m_lockFile.IsLocked() && m_lockFile.GetFileSpec() == lock && lock.IsFile())) {
            if (!lock.IsValid())
                return false;
            // A copy of the program that ended without releasing the library
            // does not keep it for ever: its lock is taken over (and when the
            // holder let it go meanwhile, it is free to take).
            if (!m_lockFile.Lock(lock) && !m_lockFile.TakeOverStale(lock) && !m_lockFile.Lock(lock))
                return false;
        }
    }
    m_locked = locked;
    return true;
}

bool TB_CatalogRootNode::GetTemplateFolder(PL_FileSpec& folder) const
{
    folder = m_folder;
    return m_folder.IsValid();
}

void TB_CatalogRootNode::AddToDelList(const UT_String& name)
{
    if (!name.empty())
        m_deleteList.insert(name);
}

void TB_CatalogRootNode::DeleteObsoleteFiles(const std::set<UT_String>& before) const
{
    std::set<UT_String> candidates(before);
    candidates.insert(m_deleteList.begin(), m_deleteList.end());
    // A library saved for the first time has no file to delete: its paths
    // in use need not be gathered.
    if (candidates.empty())
        return;
    std::set<UT_String> inUse;
    GetAllSavePath(inUse);
    for (const UT_String& name : candidates) {
        if (inUse.count(name))
            continue;
        // Only a plain name inside the folder is ever deleted.
        const PL_FileSpec file = TB_SafeFileName::InFolder(m_folder, name);
        if (file.IsValid() && file.IsFile())
            CDatabaseManager::GetSaveLog()->AddDeleteFileEntry(file);
    }
}

// The save paths in use, by the folded hash (C locale) or the collator's
// sort key (other locales) of each node's path when it was entered; in
// English, a path of printable ASCII by its folded hash, keyed too only
// once a name of other characters is searched (making a sort key costs more
// than the rest of the search). An entry only narrows the search: each node
// found is asked as the walk asks it, about its path as it is now, so an
// entry left from an older path is harmless. A path set without
// NoteSavePath makes the index stale, which the count of save path changes
// shows.
struct TB_CatalogRootNode::SavePathIndex {
    struct KeyLess {
        bool operator()(const QCollatorSortKey& a, const QCollatorSortKey& b) const { return a.compare(b) < 0; }
    };

    QLocale locale;
    QCollator collator;
    bool folded = false;
    uint64_t epoch = 0;
    // English: plain paths go to byHash; byKey holds the other paths, and
    // the plain ones too once plainKeyed.
    bool plainFolded = false;
    bool plainKeyed = false;
    uint64_t changes = 0;
    std::unordered_multimap<uint64_t, const TB_Node*> byHash;
    std::multimap<QCollatorSortKey, const TB_Node*, KeyLess> byKey;
    // The paths of byKey that are not plain: a plain name is asked about
    // these alone by key.
    size_t otherKeys = 0;
    // The last name found free and its sort key: the item that asked takes
    // it next, and its key need not be made twice.
    UT_String lastFree;
    std::unique_ptr<QCollatorSortKey> lastFreeKey;

    bool Usable() const { return folded || epoch != 0; }
    static bool Plain(const UT_String& path) { return TB_SavePathProbe::IsPlainText(path.data(), path.size()); }
    void AddKey(const TB_Node* node)
    {
        if (lastFreeKey && node->GetSavePath() == lastFree)
            byKey.emplace(*lastFreeKey, node);
        else
            byKey.emplace(node->GetSavePathKey(collator, epoch), node);
    }
    void Add(const TB_Node* node)
    {
        if (folded) {
            byHash.emplace(node->GetFoldedSavePathHash(), node);
        } else if (epoch != 0) {
            const bool plain = plainFolded && Plain(node->GetSavePath());
            if (plain)
                byHash.emplace(node->GetFoldedSavePathHash(), node);
            else
                ++otherKeys;
            if (!plain || !plainFolded || plainKeyed)
                AddKey(node);
        }
    }
    // Keys every plain path entered so far, for a search of another name.
    void KeyPlainPaths()
    {
        if (plainKeyed)
            return;
        plainKeyed = true;
        for (const auto& entry : byHash)
            AddKey(entry.second);
    }
};

bool TB_CatalogRootNode::IsFreeSavePath(const UT_String& candidate) const
{
    const QString text = candidate.ToQString();
    SavePathIndex* index = m_savePathIndex.get();
    if (index && index->Usable()) {
        const bool plain = index->folded || (index->plainFolded && SavePathIndex::Plain(candidate));
        const TB_SavePathProbe probe{text,
                                     index->collator,
                                     plain,
                                     plain ? TB_SavePathProbe::FoldedHash(candidate.data(), candidate.size()) : 0,
                                     nullptr,
                                     index->epoch};
        if (plain) {
            const auto [first, last] = index->byHash.equal_range(probe.foldedHash);
            if (!std::all_of(first, last, [&](const auto& entry) { return entry.second->IsUniqueSavePath(probe); }))
                return false;
            // Only a path of other characters may still be equal to it.
            if (index->folded || index->otherKeys == 0)
                return true;
        } else if (index->plainFolded) {
            index->KeyPlainPaths();
        }
        const QCollatorSortKey key = index->collator.sortKey(text);
        TB_SavePathProbe keyed = probe;
        keyed.folded = false;
        keyed.key = &key;
        const auto [first, last] = index->byKey.equal_range(key);
        if (!std::all_of(first, last, [&](const auto& entry) { return entry.second->IsUniqueSavePath(keyed); }))
            return false;
        index->lastFree = candidate;
        index->lastFreeKey = std::make_unique<QCollatorSortKey>(key);
        return true;
    }
    // As UT_CompareNoCase compares, with one collator for every node.
    QCollator local;
    const QCollator* collator = index ? &index->collator : &local;
    if (!index) {
        local.setCaseSensitivity(Qt::CaseInsensitive);
        const bool folded = TB_SavePathProbe::ComparesByFolding(local);
        const uint64_t epoch = folded ? 0 : TB_SavePathProbe::KeyEpoch(local);
        const QCollatorSortKey key = local.sortKey(epoch != 0 ? text : QString());
        const TB_SavePathProbe probe{text,
                                     local,
                                     folded,
                                     folded ? TB_SavePathProbe::FoldedHash(candidate.data(), candidate.size()) : 0,
                                     epoch != 0 ? &key : nullptr,
                                     epoch};
        return IsUniqueSavePath(probe);
    }
    // A collator that neither folds nor keys: every node is asked.
    const TB_SavePathProbe probe{text, *collator, false, 0, nullptr, 0};
    return IsUniqueSavePath(probe);
}

PL_FileSpec TB_CatalogRootNode::GetSavePath(const UT_String& name) const
{
    if (m_indexSavePaths) {
        const QLocale locale;
        if (!m_savePathIndex || m_savePathIndex->locale != locale ||
            m_savePathIndex->changes != TB_Node::SavePathChanges()) {
            auto index = std::make_unique<SavePathIndex>();
            index->locale = locale;
            index->collator = QCollator(locale);
            index->collator.setCaseSensitivity(Qt::CaseInsensitive);
            index->folded = TB_SavePathProbe::ComparesByFolding(index->collator);
            index->epoch = index->folded ? 0 : TB_SavePathProbe::KeyEpoch(index->collator);
            index->plainFolded = index->epoch != 0 && TB_SavePathProbe::FoldsPlainText(index->collator);
            if (index->Usable()) {
                std::vector<const TB_Node*> nodes;
                CollectSavePathNodes(nodes);
                for (const TB_Node* node : nodes)
                    index->Add(node);
            }
            index->changes = TB_Node::SavePathChanges();
            m_savePathIndex = std::move(index);
        }
    }
    UT_String candidate = TB_SafeFileName::Map(name);
    while (!IsFreeSavePath(candidate)) {
        const size_t dot = candidate.rfind('.');
        // A name without "." grows at its end.
        candidate.insert(dot == UT_String::npos ? candidate.size() : dot, 1, static_cast<unsigned short>('1'));
    }
    if (m_indexSavePaths && !m_folderChecked)
        m_folderChecked = m_folder.IsValid() && m_folder.IsFolder();
    return m_folderChecked ? TB_SafeFileName::InCheckedFolder(m_folder, candidate)
                           : TB_SafeFileName::InFolder(m_folder, candidate);
}

void TB_CatalogRootNode::NoteSavePath(const TB_Node* node) const
{
    SavePathIndex* index = m_savePathIndex.get();
    if (!index)
        return;
    // Only the change just made may be new to the index; any other one
    // since leaves it stale, to be made again.
    if (index->changes + 1 != TB_Node::SavePathChanges()) {
        m_savePathIndex.reset();
        return;
    }
    index->Add(node);
    index->changes = TB_Node::SavePathChanges();
}

bool TB_CatalogRootNode::UpgradeWantedOrNotNeeded(bool ask)
{
    if (m_storedVersion > 63)
        return true;
    if (!ask)
        return false;
    const UT_String text = UT_FormatMessage(
        Tr("Saving the library \"%S\" will convert it to version 5.0 of Vorl Zask Studio.\nOnce converted, you will "
           "not be able to open this library in a previous version of Vorl Zask Studio.\nDo you want to continue?")
            .c_str(),
        GetName().c_str());
    return UT_MessageBox(UT_MessageHandler::kInformation, UT_String(), text, Tr("Yes"), Tr("No"), UT_String()) == 1;
}

TB_Node* TB_CatalogRootNode::GetThumbnailSource() const
{
    if (m_thumbnailSource == UT_Id(0))
        return nullptr;
    for (auto it = Begin(); it != End(); ++it)
        if ((*it)->GetId() == m_thumbnailSource)
            return *it;
    return nullptr;
}

void TB_CatalogRootNode::SetThumbnailSource(TB_Node* node)
{
    m_thumbnailSource = node && node->GetParent() == this ? node->GetId() : UT_Id(0);
}
