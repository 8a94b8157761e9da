/*
 * Holds the items of a template tree and moves their bytes between item files, the persistent
 * store and memory. A base node keeps the name, save path, id and modified flag, and finds its
 * file by climbing its parents to the root, which knows the template folder. The template node
 * adds a byte buffer that works as a cache: it is read on demand and dropped after use unless the
 * node is modified. A catalog save writes the bytes to a temporary file known to the save log,
 * then the record; SaveWasSuccessfull must follow before the buffer and the modified flag are
 * given up. The save path probe picks quick comparisons that must never contradict the collator.
 */
#include "document/templates/TB_TemplateNode.h"

#include <QCollator>
#include <QString>

#include <mutex>

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <QCoreApplication>

#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

long Now() { return static_cast<long>(std::time(nullptr)); }

// Gives -1 for an invalid file or a failed query, so the result must be checked before it is used
// as a time.
long ModificationTime(const PL_FileSpec& file)
{
    long change = 0;
    long modification = 0;
    if (!file.IsValid() || file.GetFileTime(change, modification) != 0)
        return -1;
    return modification;
}

// For a regular file that is no symbolic link, its modification time (what
// ModificationTime gives, no link being followed): one look at the file for
// the two questions. False for anything else.
bool PlainFileModificationTime(const PL_FileSpec& file, long& time)
{
    struct stat info {};
    if (::lstat(file.GetUTF8Path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    time = static_cast<long>(info.st_mtime);
    return true;
}

// Deep copy. No bytes gives an empty store, never null, so callers may use the result at once. The
// new array is handed to the store and is not freed here.
std::unique_ptr<DD_DragDataStore> CopyData(const DD_DragDataStore& data)
{
    const unsigned long length = data.GetStoreSize();
    if (length == 0 || !data.GetBuffer())
        return std::make_unique<DD_DragDataStore>();
    auto* bytes = new unsigned char[length];
    std::memcpy(bytes, data.GetBuffer(), length);
    return std::make_unique<DD_DragDataStore>(bytes, length);
}
} // namespace

// ---- TB_Node ----

TB_Node::TB_Node(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified)
    : m_parent(parent), m_name(name), m_type(type), m_modified(modified)
{
    SetFileExtension(name);
}

TB_Node::TB_Node(const UT_Id& id, const UT_String& name, TB_Node* parent)
    : m_parent(parent), m_name(name), m_id(id)
{
    SetFileExtension(name);
}

TB_Node::TB_Node() = default;

// The id may by now belong to another node in the manager, so the entry goes only if it still
// points at this one.
TB_Node::~TB_Node()
{
    // The project's media manager must not keep a node that is gone.
    if (AS_MediaManager* media = AS_MediaManager::GetInstance())
        if (media->GetTemplateNode(m_id) == this)
            media->RemoveTemplateNode(m_id);
}

void TB_Node::Load(CPersistentStore& store)
{
    const bool oneFile = store.IsStream1File();
    if (oneFile)
        store >> m_savedName;
    else
        m_savedName.clear();
    m_savedNameFromRename = false;
    uint32_t type = 0;
    store >> m_name >> m_id >> m_extension >> m_savePath >> type;
    // The save path was just overwritten, so the cached hash and sort key no longer belong to it.
    // Epoch 0 matches no usable key and forces a rebuild.
    m_savePathHashKnown = false;
    m_savePathKeyEpoch = 0;
    s_savePathChanges.fetch_add(1, std::memory_order_relaxed);
    // The class decides what the node is; a record naming another kind
    // keeps the class's own.
    if (m_type == kUnknown)
        m_type = static_cast<NodeType>(type);
    m_thumbnailPath.clear();
    if (store.GetFileVersion() > 60)
        store >> m_thumbnailPath;
    m_linkSource = UT_Id(0);
    if (store.GetFileVersion() > 10001)
        store >> m_linkSource;
    // Bytes read from a single-stream file may have no item file behind them. Counting the node as
    // modified keeps ReleaseIfNotModified from dropping them.
    m_modified = oneFile;
}

void TB_Node::Store(CPersistentStore& store) const
{
    if (store.IsStream1File())
        store << m_savedName;
    store << m_name << m_id << m_extension << m_savePath << static_cast<uint32_t>(m_type) << m_thumbnailPath;
}

DD_DragFileDescriptor* TB_Node::CreateDragFileDescriptor() const { return nullptr; }

DD_DragFile* TB_Node::ConvertToDragFile() const { return new DD_DragFile(m_id, m_name); }

UT_String TB_Node::GetArtistName() const { return UT_String(); }
UT_String TB_Node::GetCopyright() const { return UT_String(); }
unsigned long TB_Node::GetSize() const { return 0; }
TB_Node* TB_Node::DuplicateNode() const { return nullptr; }

const TB_CatalogRootNode* TB_Node::GetRoot() const
{
    // m_parent is not const, so without the cast the other overload would be called. A chain of
    // parents that ends without a root gives null.
    return m_parent ? static_cast<const TB_Node*>(m_parent)->GetRoot() : nullptr;
}

TB_CatalogRootNode* TB_Node::GetRoot() { return m_parent ? m_parent->GetRoot() : nullptr; }

// Builds the path from the top down: an item x.png in catalog A below a top node named Lib gives
// "Lib/A/x.png". RemoveFromOldPath splits this text again at the slashes.
UT_String TB_Node::GetFullDisplayName() const
{
    if (!m_parent)
        return m_name;
    UT_String name = m_parent->GetFullDisplayName();
    name += "/";
    name += m_name;
    return name;
}

bool TB_Node::IsSomethingModified() const { return m_modified; }

void TB_Node::SaveWasSuccessfull()
{
    // The saved name now equals the current one, so IsRename answers false until the next rename,
    // which is then measured from here.
    m_modified = false;
    m_savedName = m_name;
    m_savedNameFromRename = false;
}

void TB_Node::SetParentNode(TB_CatalogNode* parent) { m_parent = parent; }

void TB_Node::RemoveFromOldPath(const PL_FileSpec& folder)
{
    // The display path below the root: each part one folder level, each
    // part a plain name, so nothing outside folder can be reached.
    const UT_String full = GetFullDisplayName();
    std::vector<UT_String> parts;
    size_t start = 0;
    // The bound is inclusive so that text after the last slash is taken even when it is empty; the
    // step past the end then stops the loop.
    while (start <= full.size()) {
        size_t slash = full.find('/', start);
        if (slash == UT_String::npos)
            slash = full.size();
        parts.push_back(full.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.size() < 2 || !folder.IsValid())
        return;
    PL_FileSpec target(folder);
    // Part 0 is the top node, which folder itself stands for. "Lib/A/x.png" thus becomes A and
    // then x.png inside folder.
    for (size_t i = 1; i < parts.size(); ++i) {
        target = TB_SafeFileName::InFolder(target, parts[i]);
        if (!target.IsValid())
            return;
    }
    if (target.IsFile())
        target.Delete();
}

// Has three outcomes: an invalid spec without a root or template folder, the folder itself while
// there is no save path, and otherwise the item file. Callers must tell the second from the third,
// as storeInCatalogFile does by comparing with the folder.
PL_FileSpec TB_Node::GetFileName() const
{
    PL_FileSpec folder;
    const TB_CatalogRootNode* root = GetRoot();
    if (!root || !root->GetTemplateFolder(folder))
        return PL_FileSpec();
    if (m_savePath.empty())
        return folder;
    return TB_SafeFileName::InFolder(folder, TB_SafeFileName::Map(m_savePath));
}

// Unlike GetFileName, an empty save path gives an invalid spec here and not the folder.
PL_FileSpec TB_Node::GetNamedFile() const
{
    PL_FileSpec file;
    const TB_CatalogRootNode* root = GetRoot();
    if (!root || !root->GetTemplateFolder(file) || m_savePath.empty() ||
        file.AddToFolder(TB_SafeFileName::Map(m_savePath)) != 0)
        return PL_FileSpec();
    return file;
}

PL_FileSpec TB_Node::GetThumbnailFile() const
{
    if (m_thumbnailPath.empty())
        return PL_FileSpec();
    return PL_FileSpec(m_thumbnailPath);
}

DD_DragObject* TB_Node::ConvertToDragObject() const
{
    return new DD_DragObject(ConvertToDragFile(), CreateDragFileDescriptor(), nullptr, 0);
}

// True means that name does not clash with this node's own save path; the node answers for itself
// alone.
bool TB_Node::IsUniqueSavePath(const UT_String& name) const { return UT_CompareNoCase(name, m_savePath) != 0; }

bool TB_Node::IsUniqueSavePath(const QString& name, const QCollator& collator) const
{
    // The converted text is kept with the path it was made from, so a changed save path is noticed
    // by comparison and converted again.
    if (!m_savePathText || m_savePathTextOf != m_savePath) {
        m_savePathText = std::make_shared<const QString>(m_savePath.ToQString());
        m_savePathTextOf = m_savePath;
    }
    return collator.compare(name, *m_savePathText) != 0;
}

// Tries the cheap test first. A different hash or key proves the names differ and ends the matter;
// equal ones prove nothing, since hashes can collide, so the collator then decides.
bool TB_Node::IsUniqueSavePath(const TB_SavePathProbe& probe) const
{
    if (probe.folded) {
        if (GetFoldedSavePathHash() != probe.foldedHash)
            return true;
    } else if (probe.key) {
        if (GetSavePathKey(probe.collator, probe.keyEpoch).compare(*probe.key) != 0)
            return true;
    }
    return IsUniqueSavePath(probe.name, probe.collator);
}

void TB_Node::CollectSavePathNodes(std::vector<const TB_Node*>& nodes) const { nodes.push_back(this); }

// Computed once and kept. Code that assigns m_savePath must clear m_savePathHashKnown, as Load
// does, or a stale hash would report a clashing name as unique.
uint64_t TB_Node::GetFoldedSavePathHash() const
{
    if (!m_savePathHashKnown) {
        m_savePathHash = TB_SavePathProbe::FoldedHash(m_savePath.data(), m_savePath.size());
        m_savePathHashKnown = true;
    }
    return m_savePathHash;
}

// A key is comparable only with keys of the same collation, so the cached one is reused only while
// its epoch matches the caller's.
const QCollatorSortKey& TB_Node::GetSavePathKey(const QCollator& collator, uint64_t epoch) const
{
    if (m_savePathKeyEpoch != epoch || !m_savePathKey) {
        m_savePathKey = std::make_shared<const QCollatorSortKey>(collator.sortKey(m_savePath.ToQString()));
        m_savePathKeyEpoch = epoch;
    }
    return *m_savePathKey;
}

// Returns a number that stands for the current locale's sort keys, or 0 where keys must not be
// used. Only the last locale is remembered: going from one locale to a second and back gives 1, 2
// and 3, so keys made under 1 are rebuilt and not reused.
uint64_t TB_SavePathProbe::KeyEpoch(const QCollator& collator)
{
    if (collator.locale().language() == QLocale::C || collator.caseSensitivity() != Qt::CaseInsensitive ||
        collator.numericMode() || collator.ignorePunctuation())
        return 0;
    static std::mutex lock;
    static QLocale last;
    static uint64_t epoch = 0;
    static bool follows = false;
    const std::lock_guard<std::mutex> hold(lock);
    const QLocale locale = collator.locale();
    // Before the first call, last is just a default locale that could match by chance; the test
    // for epoch 0 makes sure the check below has run.
    if (epoch != 0 && locale == last)
        return follows ? epoch : 0;
    last = locale;
    ++epoch;
    // Wherever the collator finds two of these equal, their keys must be.
    static const char16_t* const kNames[] = {u"a",      u"A",      u"\u00e9", u"e\u0301", u"\u00c9",
                                              u"ss",     u"\u00df", u"a\u200b", u"i",       u"\u0130",
                                              u"\u0131", u"I",      u"\ufb01", u"fi",       u""};
    follows = true;
    for (const char16_t* a : kNames)
        for (const char16_t* b : kNames) {
            const QString x = QString::fromUtf16(a), y = QString::fromUtf16(b);
            // Only this direction matters. Unequal keys end the search in IsUniqueSavePath as
            // "unique", which would be wrong for names the collator joins; equal keys for
            // different names merely cost a further comparison.
            if (collator.compare(x, y) == 0 && collator.sortKey(x).compare(collator.sortKey(y)) != 0)
                follows = false;
        }
    return follows ? epoch : 0;
}

// Hashes the text as if its case were folded, without building a folded copy: "Ab" and "aB" both
// feed in 0x61 and 0x62. The result may stand in for a comparison only where FoldsPlainText or
// ComparesByFolding accepts the collator.
uint64_t TB_SavePathProbe::FoldedHash(const unsigned short* text, size_t length)
{
    // FNV-1a over the folded units: equal foldings give equal hashes.
    uint64_t hash = 14695981039346656037ull;
    char32_t last = 0;
    for (size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        char32_t folded;
        if (unit < 0x80) {
            // ASCII folds its capitals alone; the table need not be asked.
            folded = unit >= 'A' && unit <= 'Z' ? unit + 32 : unit;
        } else if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last)) {
            // A character outside the basic plane folds only as a whole pair. Its high half was
            // already hashed by itself in the previous round, so just the low half of the folded
            // pair is added now.
            const char32_t pair = QChar::toCaseFolded(QChar::surrogateToUcs4(last, unit));
            folded = QChar::requiresSurrogates(pair) ? QChar::lowSurrogate(pair) : pair;
        } else {
            folded = QChar::toCaseFolded(unit);
        }
        // Keeps the unfolded unit, because the next round may need it to put a surrogate pair
        // together.
        last = unit;
        hash = (hash ^ folded) * 1099511628211ull;
    }
    return hash;
}

// Accepts 0x20 to 0x7E, space to tilde. Empty text passes.
bool TB_SavePathProbe::IsPlainText(const unsigned short* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 0x20 || text[i] > 0x7E)
            return false;
    return true;
}

// Tells whether, for plain text, the collator joins exactly the names that case folding joins, so
// that unequal hashes can be trusted to mean different names.
bool TB_SavePathProbe::FoldsPlainText(const QCollator& collator)
{
    // English collates by the root order, which has no contraction and no
    // ignorable character among these: every one of them weighs at the
    // first level, and case is the only difference below it.
    if (collator.locale().language() != QLocale::English || collator.caseSensitivity() != Qt::CaseInsensitive ||
        collator.numericMode() || collator.ignorePunctuation())
        return false;
    // Names apart by folding that a collator with other rules would join.
    static const char* const kApart[][2] = {{"a", "b"},   {"co-op", "coop"}, {"a b", "ab"}, {"1", "01"},
                                            {"a.", "a"},  {"a'b", "ab"},     {"ss", "s"},   {"aa", "a"},
                                            {"ch", "c"}, {"x_", "x"}};
    // One pair found equal is enough to refuse: "co-op" and "coop" have different hashes, and a
    // collator that joins them would be contradicted.
    for (const auto& pair : kApart)
        if (collator.compare(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1])) == 0)
            return false;
    // The other direction: names that differ in case alone must be equal to the collator.
    return collator.compare(QStringLiteral("aZ"), QStringLiteral("Az")) == 0;
}

// The counterpart of FoldsPlainText for the C locale, where text beyond ASCII is tried too.
bool TB_SavePathProbe::ComparesByFolding(const QCollator& collator)
{
    if (collator.locale().language() != QLocale::C || collator.caseSensitivity() != Qt::CaseInsensitive ||
        collator.numericMode() || collator.ignorePunctuation())
        return false;
    // What folding alone says of these, the collator must say too.
    static const char16_t* const kPairs[][2] = {
        {u"a", u"A"}, {u"\u00e9", u"\u00c9"}, {u"\u00e9", u"e"}, {u"ss", u"\u00df"}, {u"a", u"a\u200b"}};
    for (const auto& pair : kPairs) {
        const QString a = QString::fromUtf16(pair[0]), b = QString::fromUtf16(pair[1]);
        const bool foldEqual = a.compare(b, Qt::CaseInsensitive) == 0;
        // Disagreement either way refuses the collator. The accented pair folds equal and must
        // compare equal; "ss" and the sharp s stay apart under simple folding and must stay apart
        // here.
        if ((collator.compare(a, b) == 0) != foldEqual)
            return false;
    }
    return true;
}

// A thumbnail counts only along with a save path; a node without one adds nothing.
void TB_Node::GetAllSavePath(std::set<UT_String>& paths) const
{
    if (m_savePath.empty())
        return;
    paths.insert(m_savePath);
    if (!m_thumbnailPath.empty())
        paths.insert(m_thumbnailPath);
}

TB_CatalogNode* TB_Node::GetParentCatalog() const { return dynamic_cast<TB_CatalogNode*>(m_parent); }

// A node that is not attached to a root counts as unlocked.
bool TB_Node::IsLocked() const
{
    const TB_CatalogRootNode* root = GetRoot();
    return root && root->IsLocked();
}

// Takes what follows the last dot, so "a.b.png" gives "png". A name without a dot leaves the
// earlier extension in place.
void TB_Node::SetFileExtension(const UT_String& name)
{
    const size_t dot = name.rfind('.');
    if (dot != UT_String::npos)
        m_extension = name.substr(dot + 1);
}

// A name typed without a dot gets the old extension back: "logo.png" renamed to "banner" becomes
// "banner.png". Catalogs take the name as given. Returns false, with nothing changed, when the
// result equals the present name without regard to case.
bool TB_Node::Rename(const UT_String& newName)
{
    UT_String result = newName;
    if (result.find('.') == UT_String::npos && !IsCatalog() && !dynamic_cast<TB_CatalogNode*>(this) &&
        !m_extension.empty()) {
        result += ".";
        result += m_extension;
    }
    if (UT_CompareNoCase(result, m_name) == 0)
        return false;
    // Only the first rename notes the old name. From a.png to b.png to c.png the saved name stays
    // a.png; going back to a.png clears it again, so IsRename is false, though the node remains
    // modified.
    if (m_savedName.empty()) {
        m_savedName = m_name;
        m_savedNameFromRename = true;
    }
    m_name = result;
    if (m_savedNameFromRename && m_name == m_savedName) {
        m_savedName.clear();
        m_savedNameFromRename = false;
    }
    m_modified = true;
    return true;
}

bool TB_Node::IsRename() const { return !m_savedName.empty() && m_savedName != m_name; }

UT_String TB_Node::GetFileTypeAsString() const { return GetFileTypeAsString(m_type); }

UT_String TB_Node::GetFileTypeAsString(NodeType type)
{
    switch (type) {
    case kImageFile:
        return Tr("Image File");
    case kSoundFile:
        return Tr("Sound File");
    case kTemplateFile:
        return Tr("Template File");
    case kMovieFile:
        return Tr("Movie File");
    case kCatalog:
        return Tr("Catalog");
    default:
        return UT_String();
    }
}

// The tests run in order and the first match wins, so the configured template extension takes
// precedence even if it is also a sound or image format. An unknown extension gives null and no
// node.
TB_Node* TB_Node::BuildNode(const PL_FileSpec& file, TB_CatalogNode* catalog)
{
    if (!catalog)
        return nullptr;
    const UT_String extension = file.GetExtension();
    const UT_String templateExtension = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString8_TemplateExtension);
    int kind = TB_CatalogNode::kUnknownKind;
    if (!extension.empty() && extension == templateExtension)
        kind = TB_CatalogNode::kTemplateKind;
    else if (!extension.empty() && DD_FileFormatSupport::IsSound(extension))
        kind = TB_CatalogNode::kSoundKind;
    else if (extension == "swf")
        kind = TB_CatalogNode::kMovieKind;
    else if (!extension.empty() && DD_FileFormatSupport::IsImage(extension))
        kind = TB_CatalogNode::kImageKind;
    if (kind == TB_CatalogNode::kUnknownKind)
        return nullptr;
    return catalog->CreateNodeFromFile(file, kind, UT_String());
}

// ---- TB_TemplateNode ----

TB_TemplateNode::TB_TemplateNode() = default;

TB_TemplateNode::TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified)
    : TB_Node(parent, name, type, modified), m_modifTime(Now())
{
}

TB_TemplateNode::TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type,
                                 const PL_FileSpec& file, bool modified)
    : TB_TemplateNode(parent, name, type, modified)
{
    // The result is not needed: if the file cannot be read the node simply has no bytes yet, while
    // m_origFile still records where they were sought. A successful load replaces the time set by
    // the delegated constructor with the file's own.
    TB_TemplateNode::LoadTemplateFromDisk(file);
}

TB_TemplateNode::TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type,
                                 const DD_DragDataStore* data, bool modified)
    : TB_TemplateNode(parent, name, type, modified)
{
    if (data) {
        m_data = CopyData(*data);
        m_size = static_cast<uint32_t>(m_data->GetStoreSize());
    }
}

TB_TemplateNode::TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type,
                                 const DD_DragFile* file, bool modified)
    : TB_TemplateNode(parent, name, type, modified)
{
    if (!file || !CAnimationSetObj::s_pAS)
        return;
    // The drag file carries only an id; the bytes come from the live node it names. If that node
    // is gone or is no template node, this one stays empty.
    auto* source = static_cast<TB_Node*>(CAnimationSetObj::s_pAS->FindTemplateNode(file->GetGuid()));
    if (auto* item = dynamic_cast<TB_TemplateNode*>(source))
        CopyFrom(*item);
}

TB_TemplateNode::~TB_TemplateNode() = default;

// The order matters: the source is loaded first, copied, and released last, since the release may
// free the very buffer being copied. Without source bytes the size it remembers is still taken
// over.
void TB_TemplateNode::CopyFrom(const TB_TemplateNode& source)
{
    source.AutoLoadFromFile();
    m_size = source.m_data ? static_cast<uint32_t>(source.m_data->GetStoreSize()) : source.m_size;
    if (source.m_data)
        m_data = CopyData(*source.m_data);
    m_versionId = source.m_versionId;
    m_versionIdSet = source.m_versionIdSet;
    SetLinkSrcId(source.GetId());
    source.ReleaseIfNotModified();
}

// Const because the buffer is a cache. Passing null drops the bytes but keeps the last known size.
void TB_TemplateNode::SetData(std::unique_ptr<DD_DragDataStore> data) const
{
    m_data = std::move(data);
    if (m_data)
        m_size = static_cast<uint32_t>(m_data->GetStoreSize());
}

// Reads the embedded bytes ahead of the base record, matching the order in which Store writes
// them.
void TB_TemplateNode::Load(CPersistentStore& store)
{
    m_data.reset();
    m_size = 0;
    if (store.IsStream1File()) {
        bool noData = true;
        store >> noData;
        if (!noData) {
            auto data = std::make_unique<DD_DragDataStore>();
            store.LoadObject(data.get());
            m_size = static_cast<uint32_t>(data->GetStoreSize());
            m_data = std::move(data);
        }
    }
    m_versionIdSet = false;
    if (store.GetFileVersion() >= 10002) {
        store >> m_versionId >> m_versionIdSet;
    }
    TB_Node::Load(store);
}

void TB_TemplateNode::storeInCatalogFile(CPersistentStore& store) const
{
    try {
        // A renamed item needs its bytes written under the new name. They must be fetched now,
        // while the save path still leads to the old file.
        if (IsRename() && !m_data)
            AutoLoadFromFile();
        PL_FileSpec written;
        // Where the new bytes are until the save renames them over the item
        // file: its time is the one the item file will have.
        PL_FileSpec writtenAt;
        if (m_data) {
            PL_FileSpec target = GetFileName();
            PL_FileSpec folder;
            const TB_CatalogRootNode* root = GetRoot();
            const bool hasFolder = root && root->GetTemplateFolder(folder);
            // A new item or a renamed one gets a fresh path made from its name; an item that keeps
            // its name keeps its file. Equality with the folder means there is no save path yet.
            if (hasFolder && (!target.IsValid() || target == folder || IsRename()))
                target = root->GetSavePath(TB_SafeFileName::Map(m_name));
            if (target.IsValid() && target != folder) {
                SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
                // The bytes go to a temporary file and the existing item file stays untouched for
                // now.
                const PL_FileSpec temporary = log->AddNewFileEntry(target);
                SaveTemplateToDisk(temporary);
                // Runs only after the write succeeded, because SaveTemplateToDisk throws on
                // failure; the node then keeps its former save path. It must also come before the
                // base Store below, which records the path.
                const_cast<TB_TemplateNode*>(this)->SetSavePath(target.GetName(true));
                if (root)
                    root->NoteSavePath(this);
                written = target;
                writtenAt = temporary;
            }
        }
        if (written.IsValid()) {
            // Not the target's time: until the renames that is the file being
            // replaced (or none), and the item would show its old date.
            long time = 0;
            if (PlainFileModificationTime(writtenAt, time))
                m_modifTime = time;
        } else {
            const PL_FileSpec file = GetFileName();
            if (!m_savePath.empty() && file.IsFile())
                m_modifTime = ModificationTime(file);
        }
    } catch (const DB_Exception& e) {
        // The failure is passed on through the two logs and not thrown further, so the record
        // below is still written to the store.
        CDatabaseManager::GetSaveLog()->SetFailed(true);
        CDatabaseManager::GetErrorLog()->AddErrorMessage(e);
    }
    TB_Node::Store(store);
    // A modified node keeps its bytes here and gives them up only in SaveWasSuccessfull, so a save
    // that fails later does not lose them.
    ReleaseIfNotModified();
}

void TB_TemplateNode::Store(CPersistentStore& store) const
{
    if (!store.IsStream1File()) {
        storeInCatalogFile(store);
        return;
    }
    try {
        AutoLoadFromFile();
    } catch (const DB_Exception&) {
        // An item that cannot be read is stored with the "no data" flag set, and the rest of the
        // save goes on.
        m_data.reset();
    }
    const bool noData = !m_data;
    store << noData;
    if (m_data)
        store.StoreObject(m_data.get());
    TB_Node::Store(store);
    ReleaseIfNotModified();
}

void TB_TemplateNode::SaveWasSuccessfull()
{
    TB_Node::SaveWasSuccessfull();
    // Dropped without looking at the modified flag, so this may be called only once the save is
    // complete.
    m_data.reset();
}

// The first call may read the whole file just to learn its length; m_size outlives the buffer, so
// later calls need no reading.
unsigned long TB_TemplateNode::GetSize() const
{
    AutoLoadProperties();
    return m_size;
}

void TB_TemplateNode::AutoLoadFromFile() const
{
    // A failed load is remembered so that each access does not try the disk again; UpdateDataStore
    // clears the mark.
    if (m_data || m_failedToLoad)
        return;
    // Loading fills the cache of the node's bytes; the node is not changed.
    auto* self = const_cast<TB_TemplateNode*>(this);
    if (self->LoadTemplateFromDisk(GetFileName())) {
        m_propertiesLoaded = true;
    } else {
        m_data.reset();
        m_failedToLoad = true;
    }
}

// The caller owns the copy and must delete it. Null means there are no bytes; the node's own
// buffer may be released before returning.
DD_DragDataStore* TB_TemplateNode::GetDataStore() const
{
    AutoLoadFromFile();
    DD_DragDataStore* copy = m_data ? CopyData(*m_data).release() : nullptr;
    ReleaseIfNotModified();
    return copy;
}

// Copies the data, or empties the node for null. The version id belonged to the former bytes and
// is reset with them. Marking the node modified is essential, as the next ReleaseIfNotModified
// would otherwise discard the new bytes.
void TB_TemplateNode::UpdateDataStore(const DD_DragDataStore* data)
{
    m_modifTime = Now();
    m_propertiesLoaded = false;
    m_failedToLoad = false;
    m_data = data ? CopyData(*data) : nullptr;
    m_size = m_data ? static_cast<uint32_t>(m_data->GetStoreSize()) : 0;
    m_versionId = UT_Id();
    m_versionIdSet = false;
    SetModif(true);
}

namespace {

// The whole of bytes into a new or emptied file: one open, the writes, one
// close (a stream would build its buffer and locale for each item).
bool writeWhole(const PL_FileSpec& file, const unsigned char* bytes, size_t length)
{
    const std::string path = file.IsValid() ? file.GetUTF8Path() : std::string();
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    // write may take only part: of 10 bytes it may accept 4, and the next round offers the other
    // 6. An interruption by a signal is retried; any other error or a zero result ends the loop as
    // a failure.
    while (ok && done < length) {
        const ssize_t n = ::write(fd, bytes + done, length - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            ok = false;
    }
    // close comes first in the condition so that the descriptor is closed even after a failed
    // write. An error reported by close also counts as failure.
    return ::close(fd) == 0 && ok;
}

} // namespace

// No bytes still creates an empty file. A failure warns the user, is noted in the save log and is
// thrown for storeInCatalogFile to handle.
void TB_TemplateNode::SaveTemplateToDisk(const PL_FileSpec& file) const
{
    const unsigned long length = m_data ? m_data->GetStoreSize() : 0;
    const bool ok = writeWhole(file, length > 0 ? m_data->GetBuffer() : nullptr, length);
    if (!ok) {
        const UT_String message = UT_FormatMessage(Tr("Unable to save template %S.").c_str(),
                                                   file.GetFilePath().c_str());
        UT_WarningMessage(message);
        DB_SaveLog::NoteWriteFailure(file);
        throw DB_Exception(message);
    }
}

bool TB_TemplateNode::LoadTemplateFromDisk(const PL_FileSpec& file)
{
    // With no file to read, bytes already in memory are left alone and count as success.
    if (!file.IsValid() || !file.IsFile()) {
        m_origFile = file;
        return m_data != nullptr;
    }
    return TB_TemplateNode::LoadTemplateFromDisk(file, file.GetFileLength());
}

// Reads the first length bytes of file. If it cannot be opened the present bytes stay, but an
// error while reading drops them, so no partial content remains. True means the node has a buffer,
// even an empty one.
bool TB_TemplateNode::LoadTemplateFromDisk(const PL_FileSpec& file, unsigned long length)
{
    m_origFile = file;
    std::ifstream in;
    if (!file.IsValid() || !file.IsFile() || !file.get_fstream(in, std::ios_base::in | std::ios_base::binary))
        return m_data != nullptr;
    try {
        // The length may be what the file's own header claims: a damaged one
        // must not get a block larger than the file itself.
        in.seekg(0, std::ios_base::end);
        const std::streamoff available = in.tellg();
        in.seekg(0, std::ios_base::beg);
        // A claimed length of 500 in a file of 200 bytes stops here, before anything is allocated.
        if (available < 0 || static_cast<unsigned long long>(available) < length)
            throw std::runtime_error("past the end of the file");
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[length > 0 ? length : 1]);
        if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(length)))
            throw std::runtime_error("short read");
        m_data = length > 0 ? std::make_unique<DD_DragDataStore>(bytes.release(), length)
                            : std::make_unique<DD_DragDataStore>();
        m_size = static_cast<uint32_t>(length);
        m_modifTime = ModificationTime(file);
    } catch (const std::exception&) {
        // Reached by the throws above and also by a failed allocation; size 0 and time -1 show
        // that nothing was read.
        m_data.reset();
        m_size = 0;
        m_modifTime = -1;
    }
    return m_data != nullptr;
}

void TB_TemplateNode::AutoLoadProperties() const
{
    if (m_propertiesLoaded)
        return;
    AutoLoadFromFile();
    ReleaseIfNotModified();
}

// The buffer of a modified node may be the only copy of its bytes. Methods that load for a single
// use call this last, once they are done with m_data.
void TB_TemplateNode::ReleaseIfNotModified() const
{
    if (!IsModif())
        m_data.reset();
}

// The caller owns the array and frees it with delete[]. Null is returned for an empty item as well
// as for one that could not be loaded.
unsigned char* TB_TemplateNode::CloneFileBuffer() const
{
    AutoLoadFromFile();
    unsigned char* copy = nullptr;
    if (m_data && m_data->GetStoreSize() > 0 && m_data->GetBuffer()) {
        copy = new unsigned char[m_data->GetStoreSize()];
        std::memcpy(copy, m_data->GetBuffer(), m_data->GetStoreSize());
    }
    ReleaseIfNotModified();
    return copy;
}

void TB_TemplateNode::SetVersionId(const UT_Id& id)
{
    m_versionId = id;
    m_versionIdSet = true;
}

// Resets the id as UpdateDataStore does but marks it as set, so the flag tells the two cases
// apart.
void TB_TemplateNode::UpdateVersionId()
{
    m_versionId = UT_Id();
    m_versionIdSet = true;
}

// Once there is a save path the item file counts; until then it is the file last given to
// LoadTemplateFromDisk.
PL_FileSpec TB_TemplateNode::GetOrigFile() const
{
    if (!m_savePath.empty())
        return GetFileName();
    return m_origFile;
}
