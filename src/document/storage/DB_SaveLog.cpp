#include "document/storage/DB_SaveLog.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_File.h"
#include "core/store/DB_MemFile.h"
#include "core/cache/UT_CacheablePtrInterface.h"
#include "document/storage/DB_FileOperations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Entry = DB_SaveLog::Entries::Entry;

const char kJournalSignature[] = "VZSaveJournal";
const int kJournalVersion = 1;

PL_FileSpec withExtension(const PL_FileSpec& file, const char* ext)
{
    PL_FileSpec out(file);
    out.AddExtension(UT_String(ext));
    return out;
}

PL_FileSpec parentOf(const PL_FileSpec& item)
{
    PL_FileSpec parent(item);
    if (parent.Up() != 0)
        return PL_FileSpec();
    return parent;
}

PL_FileSpec child(const PL_FileSpec& folder, const UT_String& name)
{
    return PL_FileSpec(folder.GetFilePath() + "/" + name);
}

// Whether anything (file, folder or link) is at the path.
bool exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool exists(const PL_FileSpec& item) { return exists(item.GetUTF8Path()); }

// The names in a folder with their kind as the listing gives it (DT_UNKNOWN
// where the file system does not say); false when it cannot be read whole.
bool listFolder(const std::string& folder, std::unordered_map<std::string, unsigned char>& names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d)
            break;
        names.emplace(d->d_name, d->d_type);
    }
    const bool whole = errno == 0;
    ::closedir(dir);
    if (!whole)
        names.clear();
    return whole;
}

// A folder (links not followed) holding nothing; st gets its status.
bool isEmptyFolder(const std::string& folder, struct stat& st)
{
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool empty = true;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) {
            empty = empty && errno == 0;
            break;
        }
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Nothing at all is at the path.
bool absent(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// path names something strictly inside root, without "." or ".." on the way
// (both as given: a journal names its files by their path below root).
bool below(const std::string& root, const std::string& path)
{
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return false;
    const std::string rest = path.substr(root.size());
    return rest.find("/./") == std::string::npos && rest.find("/../") == std::string::npos &&
           rest.compare(rest.size() - 2, 2, "/.") != 0 && (rest.size() < 3 || rest.compare(rest.size() - 3, 3, "/..") != 0);
}

// A save looks names up one by one in a folder until it asks about this
// many there; then it lists the folder once.
constexpr size_t kListFrom = 8;

// Splits a path at its last slash; false for a bare name or a root.
bool splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return false;
    folder.assign(path, 0, slash);
    name.assign(path, slash + 1, std::string::npos);
    return true;
}

// True when the two paths name the same file, or files of the same bytes.
// Anything that cannot be read counts as different.
bool sameContent(const PL_FileSpec& a, const PL_FileSpec& b)
{
    const std::string pa = a.GetUTF8Path(), pb = b.GetUTF8Path();
    struct stat sa, sb;
    if (pa.empty() || pb.empty() || ::stat(pa.c_str(), &sa) != 0 || ::stat(pb.c_str(), &sb) != 0)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::ifstream fa(pa, std::ios::binary), fb(pb, std::ios::binary);
    if (!fa || !fb)
        return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        const std::streamsize na = fa.gcount(), nb = fb.gcount();
        if (na != nb || std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0)
            return false;
        if (na == 0)
            return !fa.bad() && !fb.bad();
    }
}

// A plain file (links not followed) is at the path.
bool isFile(const PL_FileSpec& item)
{
    const std::string path = item.GetUTF8Path();
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether names in the folder may be added, removed and renamed by us: a
// folder we may write in, on a volume that is not read-only.
bool namesCanChangeIn(const PL_FileSpec& folder)
{
    const std::string path = folder.GetUTF8Path();
    struct stat st;
    struct statvfs vfs;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
           ::statvfs(path.c_str(), &vfs) == 0 && !(vfs.f_flag & ST_RDONLY);
}

UT_String format2(const char* text, const UT_String& a, const UT_String& b)
{
    return UT_FormatMessage(DB_Translate(text).c_str(), a.c_str(), b.c_str());
}

UT_String format1(const char* text, const UT_String& a)
{
    return UT_FormatMessage(DB_Translate(text).c_str(), a.c_str());
}

// Only parks, deletions and un-creations get another second file when
// resolved; every other entry is performed as it is.
bool changesWhenResolved(Entry::Operation op)
{
    return op == Entry::kPark || op == Entry::kDeleteFile || op == Entry::kDeleteDirectory || op == Entry::kUncreate;
}

// The inverse of an entry of operation op, resolved as r.
Entry inverseOf(Entry::Operation op, const Entry& r, UT_CacheablePtrInterface* cacheable)
{
    Entry::Operation inverse = Entry::kRename;
    switch (op) {
    case Entry::kNewFile:
    case Entry::kRenameTemporary: inverse = Entry::kUncreate; break;
    case Entry::kRenameFile: inverse = Entry::kRenameFile; break;
    case Entry::kRestoreParked: inverse = Entry::kPark; break;
    case Entry::kPark:
    case Entry::kDeleteFile:
    case Entry::kDeleteDirectory: inverse = Entry::kRestoreParked; break;
    case Entry::kUncreate: inverse = Entry::kRenameTemporary; break;
    case Entry::kMoveCachedFile: inverse = Entry::kDeleteCachedFile; break;
    case Entry::kDeleteCachedFile: inverse = Entry::kMoveCachedFile; break;
    default: inverse = Entry::kRename; break;
    }
    return Entry(inverse, r.m_second, r.m_first, cacheable);
}

// The folders an entry touches, to flush after renames. Entries come in
// runs of one folder: last (when given) is the folder added before, which
// needs no look-up in the set again.
void collectFolders(const Entry& e, std::set<PL_FileSpec>& folders, PL_FileSpec* last = nullptr)
{
    const bool resolves = changesWhenResolved(e.m_operation);
    const Entry resolved = resolves ? e.Resolved() : Entry();
    const Entry& r = resolves ? resolved : e;
    for (const PL_FileSpec* f : {&r.m_first, &r.m_second}) {
        // The folder before the last "/" (none for a bare name or a name at
        // the root), matched against last where it lies.
        const UT_String& path = f->GetFilePath();
        const size_t slash = path.rfind(static_cast<unsigned short>('/'));
        if (slash == UT_String::npos || slash == 0)
            continue;
        if (last && last->GetFilePath().size() == slash && path.compare(0, slash, last->GetFilePath()) == 0)
            continue;
        PL_FileSpec p = parentOf(*f);
        folders.insert(p);
        if (last)
            *last = std::move(p);
    }
}

void syncFolders(const std::set<PL_FileSpec>& folders)
{
    for (const auto& f : folders)
        DB_FileOperations::Current().Sync(f);
}

// The journal names the folder it was written for; paths inside it are kept
// relative to it, so a folder moved or copied after a crash is still
// completed in its new place.
std::string serializeJournal(const PL_FileSpec& folder, const std::vector<const Entry*>& order)
{
    const UT_String base = folder.GetFilePath() + "/";
    auto relative = [&](const PL_FileSpec& f) {
        const UT_String& p = f.GetFilePath();
        return p.compare(0, base.size(), base) == 0 ? p.substr(base.size()) : p;
    };
    DB_MemFile file;
    CPersistentStore store(&file, true);
    store.WriteStringNull(kJournalSignature);
    store << kJournalVersion << folder.GetFilePath() << static_cast<uint32_t>(order.size());
    for (const Entry* e : order)
        store << static_cast<int>(e->m_operation) << relative(e->m_first) << relative(e->m_second);
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

// A path component "." or ".." could lead anywhere.
bool hasDotComponent(const UT_String& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(static_cast<unsigned short>('/'), start);
        if (end == UT_String::npos)
            end = path.size();
        const UT_String part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The folder's path with every link resolved; empty when it cannot be.
std::string realPath(const PL_FileSpec& item)
{
    const std::string path = item.GetUTF8Path();
    if (path.empty())
        return std::string();
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// True when item lies in root, its folder reached without leaving root
// through a link (the item itself may be a link: it is renamed or removed,
// never followed).
bool within(const std::string& realRoot, const PL_FileSpec& item)
{
    if (realRoot.empty())
        return false;
    PL_FileSpec parent(item);
    if (parent.Up() != 0)
        return false;
    const std::string realParent = realPath(parent);
    return !realParent.empty() &&
           (realParent == realRoot || realParent.compare(0, realRoot.size() + 1, realRoot + "/") == 0);
}

// One entry of a journal; outside is set when the entry names a cache file
// that cannot be used here (journals of earlier versions named the cache;
// the folder was moved or copied since, or the cache was cleared).
struct JournalEntry {
    Entry entry;
    bool outside = false;
};

// The journal's entries, with every path checked: a journal is read from a
// project folder that may come from anywhere, so it may only touch files in
// that folder, or in this user's private cache when the folder is where the
// journal was written. Throws DB_Exception for a damaged, incomplete or
// foreign journal.
std::vector<JournalEntry> readJournal(const PL_FileSpec& folder, const PL_FileSpec& journal)
{
    DB_File file;
    if (!file.OpenForInput(journal))
        throw DB_Exception(DB_Translate("Error reading from file"));
    CPersistentStore store(&file);
    char signature[sizeof(kJournalSignature)] = {};
    if (!store.ReadStringNull(signature, sizeof(signature)) || std::strcmp(signature, kJournalSignature) != 0)
        store.ThrowUnexpected();
    int version = 0;
    UT_String writtenFor;
    store >> version;
    if (version != kJournalVersion)
        store.ThrowUnexpected();
    store >> writtenFor;
    const bool samePlace = writtenFor == folder.GetFilePath();
    const PL_FileSpec cacheRoot = PL_FileSpec::PrivateCacheRoot();
    const std::string realFolder = realPath(folder);
    const std::string realCache = realPath(cacheRoot);
    // cached: the path may name a cache file (the source of a cache copy,
    // the destination of a move out); outside is set when it cannot be used.
    auto place = [&](const UT_String& stored, bool cached, bool& outside) {
        if (stored.empty())
            return PL_FileSpec();
        if (hasDotComponent(stored))
            store.ThrowUnexpected();
        if (stored[0] != '/') {
            PL_FileSpec inside(folder.GetFilePath() + "/" + stored);
            if (!within(realFolder, inside))
                store.ThrowUnexpected();
            return inside;
        }
        if (!cached)
            store.ThrowUnexpected();
        PL_FileSpec path(stored);
        if (!samePlace || !within(realCache, path))
            outside = true;
        return path;
    };
    const uint32_t count = store.ReadCount(12);
    std::vector<JournalEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        int op = 0;
        UT_String first, second;
        store >> op >> first >> second;
        if (op < 0 || op > Entry::kDeleteCachedFile || first.empty())
            store.ThrowDamaged();
        JournalEntry je;
        const PL_FileSpec a = place(first, op == Entry::kMoveCachedFile, je.outside);
        const PL_FileSpec b = place(second, op == Entry::kDeleteCachedFile, je.outside);
        je.entry = Entry(static_cast<Entry::Operation>(op), a, b);
        entries.push_back(je);
    }
    if (file.Remaining() != 0)
        store.ThrowDamaged();
    return entries;
}

// The kind of an item, links not followed.
enum class ItemKind { None, File, Folder, Other };
ItemKind kindOf(const PL_FileSpec& item)
{
    const std::string path = item.GetUTF8Path();
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return ItemKind::None;
    if (S_ISREG(st.st_mode))
        return ItemKind::File;
    if (S_ISDIR(st.st_mode))
        return ItemKind::Folder;
    return ItemKind::Other;
}

// Parked files get their names back and stray temporaries go, in the whole
// tree under folder (links are never followed).
void clearStrays(const PL_FileSpec& folder)
{
    std::vector<PL_FileSpec> items;
    for (const auto& item : folder)
        items.push_back(item);
    std::sort(items.begin(), items.end());
    auto& ops = DB_FileOperations::Current();
    for (const auto& item : items) {
        const UT_String ext = item.GetExtension();
        const ItemKind kind = kindOf(item);
        if (ext == "deleted" && (kind == ItemKind::File || kind == ItemKind::Folder)) {
            const UT_String& path = item.GetFilePath();
            const PL_FileSpec former(UT_String(path, 0, path.size() - 8)); // without ".deleted"
            if (!exists(former))
                ops.Rename(item, former.GetName(true));
        } else if (ext == "new" && (kind == ItemKind::File || kind == ItemKind::Folder)) {
            ops.Delete(item);
        } else if (kind == ItemKind::Folder) {
            clearStrays(item);
        }
    }
    ops.Sync(folder);
}

SmPtr<DB_SaveLog>& sharedHandle()
{
    static SmPtr<DB_SaveLog> handle;
    return handle;
}

// Without a journal nothing was renamed yet: a parked main file gets its
// name back and its temporary goes; nothing else in the folder is touched.
void clearOwnStrays(const PL_FileSpec& mainFile)
{
    auto& ops = DB_FileOperations::Current();
    const PL_FileSpec parked = withExtension(mainFile, "deleted");
    const PL_FileSpec temporary = withExtension(mainFile, "new");
    if (!exists(mainFile) && kindOf(parked) == ItemKind::File)
        ops.Rename(parked, mainFile.GetName(true));
    if (kindOf(temporary) == ItemKind::File)
        ops.Delete(temporary);
    ops.Sync(parentOf(mainFile));
}

} // namespace

// ---- Entry ----

Entry::Entry(Operation op, const PL_FileSpec& first, const PL_FileSpec& second, UT_CacheablePtrInterface* cacheable)
    : m_operation(op), m_first(first), m_second(second), m_cacheable(cacheable)
{
}

bool Entry::operator==(const Entry& o) const
{
    return m_operation == o.m_operation && m_first == o.m_first && m_second == o.m_second &&
           m_cacheable == o.m_cacheable;
}

Entry Entry::Resolved() const
{
    Entry r(*this);
    switch (m_operation) {
    case kPark:
    case kDeleteFile:
    case kDeleteDirectory: r.m_second = withExtension(m_first, "deleted"); break;
    case kUncreate: r.m_second = withExtension(m_first, "new"); break;
    default: break;
    }
    return r;
}

Entry Entry::Inverse() const { return inverseOf(m_operation, Resolved(), m_cacheable); }

bool Entry::HoldsTemporary() const
{
    return m_operation == kNewFile || m_operation == kRestoreParked || m_operation == kRenameTemporary;
}

bool Entry::Execute(Entry& inverse, bool& performed, UT_String& message) const
{
    // A save performs tens of thousands of entries: most need no copy.
    const bool resolves = changesWhenResolved(m_operation);
    const Entry resolved = resolves ? Resolved() : Entry();
    const Entry& r = resolves ? resolved : *this;
    auto& ops = DB_FileOperations::Current();
    performed = true;
    int err = 0;
    switch (m_operation) {
    case kMoveCachedFile:
        if (exists(r.m_second))
            performed = false; // the project file is there already: nothing to undo
        else
            err = ops.Copy(r.m_first, r.m_second);
        break;
    case kDeleteCachedFile: err = ops.Move(r.m_first, r.m_second); break;
    default: err = ops.Rename(r.m_first, r.m_second.GetName(true)); break;
    }
    if (err == 0) {
        if (m_cacheable)
            m_cacheable->SetCacheFilePath(r.m_second.GetFilePath(), m_operation == kDeleteCachedFile);
        inverse = inverseOf(m_operation, r, m_cacheable);
        return true;
    }
    if (m_operation == kDeleteDirectory) {
        // A folder that cannot be parked stays; the save goes on, and undoing
        // it must not park it after all.
        performed = false;
        return true;
    }
    message = format2("Unable to rename %1$S to %2$S ", r.m_first.GetName(true), r.m_second.GetName(true));
    return false;
}

// ---- Entries ----

bool DB_SaveLog::Entries::Execute(Entries& undo, std::vector<bool>& done, UT_String& message) const
{
    std::vector<std::pair<size_t, const Entry*>> order;
    size_t i = 0;
    for (const auto& e : m_list) {
        if (e.m_operation == Entry::kDeleteCachedFile)
            order.emplace_back(i, &e);
        ++i;
    }
    i = 0;
    for (const auto& e : m_list) {
        if (e.m_operation != Entry::kDeleteCachedFile)
            order.emplace_back(i, &e);
        ++i;
    }
    done.assign(m_list.size(), false);
    for (const auto& [index, e] : order) {
        Entry inverse;
        bool performed = false;
        if (!e->Execute(inverse, performed, message))
            return false;
        done[index] = true;
        if (performed)
            undo.m_list.push_front(std::move(inverse));
    }
    return true;
}

void DB_SaveLog::Entries::DeleteTemporaryFile(size_t n) const
{
    size_t i = 0;
    for (const auto& e : m_list) {
        if (i++ < n)
            continue;
        if (e.HoldsTemporary())
            DB_FileOperations::Current().Delete(e.m_first);
    }
}

// ---- DB_SaveLog ----

DB_SaveLog::DB_SaveLog() = default;

DB_SaveLog::~DB_SaveLog()
{
    if (m_entries.m_list.empty()) {
        joinWriteBack();
        return;
    }
    try {
        Execute();
    } catch (...) {
        // Nothing may leave a destructor; the temporaries stay for the next open.
    }
    joinWriteBack();
}

void DB_SaveLog::startWriteBack(const PL_FileSpec& folder)
{
    // One at a time; while one runs, the files written meanwhile wait for
    // the next (or for the barrier), and the writer never waits here.
    if (m_writeBackRunning.load())
        return;
    joinWriteBack();
    const std::string path = folder.GetUTF8Path();
    if (path.empty())
        return;
    // Only a head start: the flush that counts is the barrier in Execute.
    m_writeBackRunning = true;
    m_writeBack = std::thread([path, running = &m_writeBackRunning] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
        *running = false;
    });
}

void DB_SaveLog::joinWriteBack()
{
    if (m_writeBack.joinable())
        m_writeBack.join();
}

bool DB_SaveLog::targetExists(const PL_FileSpec&, const std::string& path)
{
    std::string folder, name;
    if (!splitPath(path, folder, name))
        return exists(path);
    TargetFolder& f = m_targetFolders[folder];
    if (!f.listed) {
        if (++f.asked < kListFrom)
            return exists(path);
        f.listed = true;
        f.readable = listFolder(folder, f.names);
    }
    if (!f.readable)
        return exists(path);
    // A listed name is looked at again (it may be gone). One the listing
    // lacks is taken as absent: a save adds only temporaries, and Execute
    // lists the folders again before anything is renamed.
    return f.names.count(name) != 0 && exists(path);
}

const PL_FileSpec& DB_SaveLog::AddNewFileEntry(const PL_FileSpec& target)
{
    // The temporaries queued before this one are written by now.
    constexpr size_t kWriteBackEvery = 128;
    if (++m_newFiles % kWriteBackEvery == 0)
        startWriteBack(parentOf(target));
    // The target's path is converted once for the lookups below.
    const std::string path = target.GetUTF8Path();
    if (const PL_FileSpec* inNewFolder = newFolderFile(target, path))
        return *inNewFolder;
    if (targetExists(target, path))
        AddDeleteFileEntry(target);
    m_entries.m_list.emplace_back(Entry::kNewFile, withExtension(target, "new"), target);
    return m_entries.m_list.back().m_first;
}

const PL_FileSpec* DB_SaveLog::newFolderFile(const PL_FileSpec& target, const std::string& utf8Path)
{
    std::string folder, name;
    if (!splitPath(utf8Path, folder, name))
        return nullptr;
    auto [route, added] = m_folderRoute.try_emplace(folder, -1);
    if (added)
        route->second = startNewFolder(folder, target);
    if (route->second < 0)
        return nullptr;
    NewFolder& nf = m_newFolders[static_cast<size_t>(route->second)];
    if (!nf.active)
        return nullptr;
    const UT_String& path = target.GetFilePath();
    const size_t slash = path.rfind(static_cast<unsigned short>('/'));
    nf.names.append(path, slash + 1, UT_String::npos);
    nf.ends.push_back(nf.names.size());
    m_handedOut = PL_FileSpec(nf.temporary.GetFilePath() + path.substr(slash));
    return &m_handedOut;
}

UT_String DB_SaveLog::NewFolder::Name(size_t i) const
{
    const size_t start = i == 0 ? 0 : ends[i - 1];
    return names.substr(start, ends[i] - start);
}

PL_FileSpec DB_SaveLog::NewFolder::File(size_t i, bool inFolder) const
{
    UT_String path = (inFolder ? folder : temporary).GetFilePath();
    path += static_cast<unsigned short>('/');
    path += Name(i);
    return PL_FileSpec(path);
}

long DB_SaveLog::startNewFolder(const std::string& folder, const PL_FileSpec& target)
{
    // The journal names the folder by its path inside the journal's folder,
    // which is never replaced itself.
    struct stat st;
    if (m_failed || !below(GetJournalFolder().GetUTF8Path(), folder) || !isEmptyFolder(folder, st))
        return -1;
    NewFolder nf;
    nf.folder = parentOf(target);
    nf.temporary = withExtension(nf.folder, "new");
    const std::string temporary = nf.temporary.GetUTF8Path();
    if (nf.folder.GetUTF8Path() != folder || temporary != folder + ".new" || !absent(temporary) ||
        !absent(folder + ".deleted"))
        return -1;
    // The folder that takes the empty one's place keeps its permissions.
    if (::mkdir(temporary.c_str(), 0700) != 0)
        return -1;
    if (::chmod(temporary.c_str(), st.st_mode & 07777) != 0) {
        ::rmdir(temporary.c_str());
        return -1;
    }
    const long index = static_cast<long>(m_newFolders.size());
    m_newFolderTemps.emplace(temporary, static_cast<size_t>(index));
    // The empty folder is parked (given back by a rollback), then the
    // filled one takes its name.
    if (m_queuedDeletions.emplace(Entry::kDeleteFile, nf.folder).second)
        m_entries.m_list.emplace_back(Entry::kDeleteFile, nf.folder, PL_FileSpec());
    m_entries.m_list.emplace_back(Entry::kNewFile, nf.temporary, nf.folder);
    m_newFolders.push_back(std::move(nf));
    return index;
}

const DB_SaveLog::NewFolder* DB_SaveLog::activeNewFolderAt(const std::string& temporaryPath) const
{
    const auto found = m_newFolderTemps.find(temporaryPath);
    if (found == m_newFolderTemps.end())
        return nullptr;
    const NewFolder& nf = m_newFolders[found->second];
    return nf.active ? &nf : nullptr;
}

bool DB_SaveLog::settleNewFolders()
{
    if (m_newFolders.empty())
        return true;
    // The folders another entry names a file in: parking the folder would
    // take that file along.
    std::unordered_map<std::string, size_t> byPath;
    for (size_t i = 0; i < m_newFolders.size(); ++i)
        if (m_newFolders[i].active)
            byPath.emplace(m_newFolders[i].folder.GetUTF8Path(), i);
    std::vector<bool> named(m_newFolders.size(), false);
    for (const auto& e : m_entries.m_list) {
        for (const PL_FileSpec* f : {&e.m_first, &e.m_second}) {
            const std::string path = f->GetUTF8Path();
            for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
                const auto found = byPath.find(path.substr(0, slash));
                if (found != byPath.end())
                    named[found->second] = true;
            }
        }
    }
    // The journal's folder may have been set since the folder was chosen.
    const std::string root = GetJournalFolder().GetUTF8Path();
    for (size_t i = 0; i < m_newFolders.size(); ++i) {
        NewFolder& nf = m_newFolders[i];
        if (!nf.active)
            continue;
        const std::string path = nf.folder.GetUTF8Path();
        struct stat st;
        if ((named[i] || !below(root, path) || !isEmptyFolder(path, st)) && !unfoldNewFolder(nf))
            return false;
    }
    return true;
}

bool DB_SaveLog::unfoldNewFolder(NewFolder& nf)
{
    auto& ops = DB_FileOperations::Current();
    auto& list = m_entries.m_list;
    nf.active = false;
    m_newFolderTemps.erase(nf.temporary.GetUTF8Path());
    const auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) {
        return e.m_operation == Entry::kNewFile && e.m_first == nf.temporary;
    });
    // Each file goes beside its target and is queued as any other new file
    // (where a refusal finds it to delete it); a target there now is parked.
    std::set<PL_FileSpec> seen;
    for (size_t i = 0; i < nf.Count(); ++i) {
        const PL_FileSpec file = nf.File(i);
        if (!seen.insert(file).second)
            continue;
        const PL_FileSpec target = nf.File(i, true);
        const PL_FileSpec temporary = withExtension(target, "new");
        if (ops.Move(file, temporary) != 0) {
            m_message = format1("Unable to access file %1$S.", target.GetName(true));
            return false;
        }
        if (exists(target) && m_queuedDeletions.emplace(Entry::kDeleteFile, target).second)
            list.insert(at, Entry(Entry::kDeleteFile, target, PL_FileSpec()));
        list.insert(at, Entry(Entry::kNewFile, temporary, target));
    }
    if (at != list.end())
        list.erase(at);
    const Entry park(Entry::kDeleteFile, nf.folder, PL_FileSpec());
    const auto parked = std::find(list.begin(), list.end(), park);
    if (parked != list.end()) {
        list.erase(parked);
        m_queuedDeletions.erase({Entry::kDeleteFile, nf.folder});
    }
    ops.Delete(nf.temporary);
    return true;
}

bool DB_SaveLog::newFolderComplete(const NewFolder& nf) const
{
    std::unordered_map<std::string, unsigned char> names;
    if (!namesCanChangeIn(parentOf(nf.folder)) || !listFolder(nf.temporary.GetUTF8Path(), names))
        return false;
    for (size_t i = 0; i < nf.Count(); ++i) {
        const auto kind = names.find(nf.Name(i).utf8());
        if (kind == names.end() || (kind->second != DT_REG && (kind->second != DT_UNKNOWN || !isFile(nf.File(i)))))
            return false;
    }
    return true;
}

void DB_SaveLog::clearNewFolders()
{
    m_newFolders.clear();
    m_folderRoute.clear();
    m_newFolderTemps.clear();
}

int DB_SaveLog::AddRenameFileEntry(const PL_FileSpec& file, const PL_FileSpec& newName)
{
    // A file already holding the new name is parked before the rename (as
    // for a new file): parked after it, it would be the renamed file.
    const bool taken = exists(newName);
    if (taken)
        AddDeleteFileEntry(newName);
    m_entries.m_list.emplace_back(Entry::kRenameFile, file, newName);
    return taken ? 0 : newName.TestAccess(false);
}

void DB_SaveLog::AddDeleteFileEntry(const PL_FileSpec& file)
{
    // A save replacing thousands of files queues as many deletions: they
    // are looked up in a set, not in the list.
    if (m_queuedDeletions.emplace(Entry::kDeleteFile, file).second)
        m_entries.m_list.emplace_back(Entry::kDeleteFile, file, PL_FileSpec());
}

void DB_SaveLog::AddDeleteDirectoryEntry(const PL_FileSpec& folder)
{
    if (m_queuedDeletions.emplace(Entry::kDeleteDirectory, folder).second)
        m_entries.m_list.emplace_back(Entry::kDeleteDirectory, folder, PL_FileSpec());
}

void DB_SaveLog::AddMoveCachedFileEntry(const PL_FileSpec& cacheFile, const PL_FileSpec& projectFile,
                                        UT_CacheablePtrInterface* cacheable)
{
    // The copy leaves an existing project file alone, so a changed image
    // would never reach it: a project file of other bytes is parked first
    // (given back when the save rolls back, deleted when it succeeds).
    if (exists(projectFile) && !sameContent(cacheFile, projectFile))
        AddDeleteFileEntry(projectFile);
    m_entries.m_list.emplace_back(Entry::kMoveCachedFile, cacheFile, projectFile, cacheable);
}

void DB_SaveLog::AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    m_entries.m_list.emplace_back(Entry::kDeleteCachedFile, from, to);
}

bool DB_SaveLog::IsTemporary(const PL_FileSpec& file) const
{
    std::string folder, name;
    if (!m_newFolderTemps.empty() && splitPath(file.GetUTF8Path(), folder, name) && activeNewFolderAt(folder))
        return true;
    return std::any_of(m_entries.m_list.begin(), m_entries.m_list.end(), [&](const Entry& e) {
        return e.m_operation == Entry::kNewFile && e.m_first == file;
    });
}

PL_FileSpec DB_SaveLog::GetJournalFolder() const
{
    if (m_journalFolder.IsValid())
        return m_journalFolder;
    for (const auto& e : m_entries.m_list)
        if (e.m_operation == Entry::kNewFile)
            return parentOf(e.m_second);
    return PL_FileSpec();
}

void DB_SaveLog::failAndClear()
{
    for (const auto& e : m_entries.m_list)
        if (e.m_operation == Entry::kNewFile)
            DB_FileOperations::Current().Delete(e.m_first);
    m_entries.m_list.clear();
    m_queuedDeletions.clear();
    m_targetFolders.clear();
    clearNewFolders();
}

bool DB_SaveLog::Execute()
{
    m_message.clear();
    joinWriteBack();
    m_newFiles = 0;
    m_targetFolders.clear();
    if (m_entries.m_list.empty())
        return true;
    bool refused = m_failed || !settleNewFolders();
    if (!refused) {
        // A temporary was made by this save: it only has to be a file, in a
        // folder where names may change (asked once per folder). A folder
        // of many temporaries is listed once instead of looking up each; the
        // listing also finds a target that appeared after its new file was
        // queued, which is parked first.
        struct Listed {
            size_t asked = 0;
            bool listed = false;
            bool readable = false;
            bool writable = false;
            std::unordered_map<std::string, unsigned char> names;
        };
        std::unordered_map<std::string, Listed> listed;
        std::string folder, name;
        auto checkNew = [&](Entries::List::iterator it) {
            const Entry& e = *it;
            if (!splitPath(e.m_first.GetUTF8Path(), folder, name))
                return isFile(e.m_first) && namesCanChangeIn(parentOf(e.m_first));
            auto [found, added] = listed.try_emplace(folder);
            Listed& l = found->second;
            if (added)
                l.writable = namesCanChangeIn(parentOf(e.m_first));
            if (!l.writable)
                return false;
            if (!l.listed && ++l.asked >= kListFrom) {
                l.listed = true;
                l.readable = listFolder(folder, l.names);
            }
            if (!l.readable)
                return isFile(e.m_first);
            const auto kind = l.names.find(name);
            if (kind == l.names.end())
                return false;
            if (kind->second != DT_REG && (kind->second != DT_UNKNOWN || !isFile(e.m_first)))
                return false;
            // The target of "<target>.new" is in the same folder.
            const UT_String& temp = e.m_first.GetFilePath();
            const UT_String& target = e.m_second.GetFilePath();
            const bool besideTarget = temp.size() == target.size() + 4 && name.size() > 4 &&
                                      temp.compare(0, target.size(), target) == 0 &&
                                      temp.compare(target.size(), 4, UT_String(".new")) == 0;
            if (besideTarget && l.names.count(name.substr(0, name.size() - 4)) && exists(e.m_second) &&
                m_queuedDeletions.emplace(Entry::kDeleteFile, e.m_second).second) {
                m_entries.m_list.insert(it, Entry(Entry::kDeleteFile, e.m_second, PL_FileSpec()));
                if (!CanDeleteFile(e.m_second, true, nullptr)) {
                    m_message = format1("Unable to access file %1$S.", e.m_second.GetName(true));
                    return false;
                }
            }
            return true;
        };
        for (auto it = m_entries.m_list.begin(); it != m_entries.m_list.end(); ++it) {
            const NewFolder* nf = it->m_operation == Entry::kNewFile && !m_newFolderTemps.empty()
                                      ? activeNewFolderAt(it->m_first.GetUTF8Path())
                                      : nullptr;
            const bool ok = nf ? newFolderComplete(*nf)
                               : it->m_operation == Entry::kNewFile ? checkNew(it)
                                                                    : CanDeleteFile(it->m_first, true, nullptr);
            if (!ok) {
                if (m_message.empty())
                    m_message = format1("Unable to access file %1$S.", it->m_first.GetName(true));
                refused = true;
                break;
            }
        }
    }
    // The journal's folder is fixed before staging adds temporaries that
    // could change it.
    const PL_FileSpec chosenFolder = m_journalFolder;
    std::vector<std::pair<UT_CacheablePtrInterface*, PL_FileSpec>> adopted;
    std::vector<PL_FileSpec> copiedOut;
    if (!refused) {
        m_journalFolder = GetJournalFolder();
        refused = !stageOutsideFiles(adopted, copiedOut);
    }
    if (refused) {
        failAndClear();
        for (const auto& f : copiedOut)
            DB_FileOperations::Current().Delete(f);
        m_journalFolder = chosenFolder;
        return false;
    }
    const bool ok = performAll();
    if (ok) {
        for (const auto& [cacheable, file] : adopted)
            cacheable->SetCacheFilePath(file.GetFilePath(), false);
    } else if (!exists(child(GetJournalFolder(), UT_String(JournalName())))) {
        // Refused or rolled back: the project keeps the files copied out.
        for (const auto& f : copiedOut)
            DB_FileOperations::Current().Delete(f);
    }
    m_entries.m_list.clear();
    m_queuedDeletions.clear();
    m_targetFolders.clear();
    clearNewFolders();
    m_journalFolder = chosenFolder;
    return ok;
}

bool DB_SaveLog::stageOutsideFiles(std::vector<std::pair<UT_CacheablePtrInterface*, PL_FileSpec>>& adopted,
                                   std::vector<PL_FileSpec>& copiedOut)
{
    // Without a journal there is nothing to recover from.
    const PL_FileSpec folder = GetJournalFolder();
    if (!folder.IsValid())
        return true;
    const UT_String base = folder.GetFilePath() + "/";
    auto inside = [&](const PL_FileSpec& f) { return f.GetFilePath().compare(0, base.size(), base) == 0; };
    auto& ops = DB_FileOperations::Current();
    auto& list = m_entries.m_list;

    // Project files that leave their place during the save; a cache file
    // copied onto one of them is a replacement.
    std::set<PL_FileSpec> leaving;
    for (const auto& e : list)
        if (e.m_operation == Entry::kDeleteFile || e.m_operation == Entry::kPark ||
            e.m_operation == Entry::kDeleteCachedFile)
            leaving.insert(e.m_first);

    Entries::List first; // the moves out: they ran before everything else
    for (auto it = list.begin(); it != list.end();) {
        const Entry e = *it;
        if (e.m_operation == Entry::kDeleteCachedFile && !inside(e.m_second) && e.m_first != e.m_second) {
            // Copied out now (across file systems too); the project file is
            // parked, so a rollback or a recovery finds it in the folder.
            int err = ops.Copy(e.m_first, e.m_second);
            if (err == 0)
                copiedOut.push_back(e.m_second);
            if (err == 0)
                err = ops.Sync(e.m_second);
            if (err != 0) {
                m_message = format2("Unable to copy %1$S to %2$S ", e.m_first.GetName(true), e.m_second.GetName(true));
                return false;
            }
            first.emplace_back(Entry::kDeleteFile, e.m_first, PL_FileSpec());
            it = list.erase(it);
            continue;
        }
        if (e.m_operation == Entry::kMoveCachedFile) {
            if (exists(e.m_second) && !leaving.count(e.m_second)) {
                // The project file holds these bytes already.
                if (e.m_cacheable)
                    adopted.emplace_back(e.m_cacheable, e.m_second);
                it = list.erase(it);
                continue;
            }
            const PL_FileSpec temporary = withExtension(e.m_second, "new");
            if (ops.Copy(e.m_first, temporary) != 0) {
                ops.Delete(temporary);
                m_message = format2("Unable to copy %1$S to %2$S ", e.m_first.GetName(true), e.m_second.GetName(true));
                return false;
            }
            if (e.m_cacheable)
                adopted.emplace_back(e.m_cacheable, e.m_second);
            *it = Entry(Entry::kNewFile, temporary, e.m_second); // flushed with the other new files
        }
        ++it;
    }
    list.splice(list.begin(), first);
    return true;
}

bool DB_SaveLog::performAll()
{
    auto& ops = DB_FileOperations::Current();

    // Nothing is renamed before every new file and its folder entry are on
    // the disk: a crash can then never leave a renamed but empty file. The
    // temporaries are flushed together, as one barrier.
    std::vector<PL_FileSpec> temporaries;
    std::set<PL_FileSpec> tempFolders;
    const PL_FileSpec* lastTempFolder = nullptr; // entries come in runs of one folder
    for (const auto& e : m_entries.m_list) {
        if (e.m_operation != Entry::kNewFile)
            continue;
        const UT_String& path = e.m_first.GetFilePath();
        const size_t slash = path.rfind(static_cast<unsigned short>('/'));
        if (!lastTempFolder || lastTempFolder->GetFilePath().size() != slash ||
            path.compare(0, slash, lastTempFolder->GetFilePath()) != 0)
            lastTempFolder = &*tempFolders.insert(parentOf(e.m_first)).first;
        // A filled folder: its files and its own entries.
        if (const NewFolder* nf = m_newFolderTemps.empty() ? nullptr : activeNewFolderAt(e.m_first.GetUTF8Path())) {
            for (size_t i = 0; i < nf->Count(); ++i)
                temporaries.push_back(nf->File(i));
            tempFolders.insert(nf->temporary);
        } else {
            temporaries.push_back(e.m_first);
        }
    }
    PL_FileSpec unflushed;
    if (ops.SyncAll(temporaries, std::vector<PL_FileSpec>(tempFolders.begin(), tempFolders.end()), &unflushed) != 0) {
        m_message = format1("Unable to write %1$S to disk.", unflushed.GetName(true));
        failAndClear();
        return false;
    }

    // The journals, in the order the entries are performed, are the point of
    // no return: from here an interrupted save is completed on the next open.
    // An inner folder's journal exists only while the outer one's does (it
    // is written after it and deleted before it), so a recovery of the
    // outer folder that finds no journal never sweeps an inner one's files.
    std::vector<JournalGroup> journals = journalGroups();
    auto deleteJournals = [&] {
        for (auto it = journals.rbegin(); it != journals.rend(); ++it)
            if (it->journal.IsValid()) {
                ops.Delete(it->journal);
                ops.Sync(it->folder);
            }
    };
    for (auto& group : journals) {
        const PL_FileSpec journal = child(group.folder, UT_String(JournalName()));
        if (ops.WriteFile(journal, serializeJournal(group.folder, group.order)) != 0 || ops.Sync(group.folder) != 0) {
            ops.Delete(journal);
            deleteJournals();
            m_message = format1("Unable to write %1$S to disk.", journal.GetName(true));
            failAndClear();
            return false;
        }
        group.journal = journal;
    }

    std::set<PL_FileSpec> folders;
    PL_FileSpec lastFolder;
    for (const auto& e : m_entries.m_list)
        collectFolders(e, folders, &lastFolder);

    Entries undo;
    std::vector<bool> done;
    if (m_entries.Execute(undo, done, m_message)) {
        // One barrier after the last rename: the copies and every folder
        // touched. A failure here changes nothing: the save is complete.
        std::vector<PL_FileSpec> copies;
        for (const auto& e : m_entries.m_list)
            if (e.m_operation == Entry::kMoveCachedFile)
                copies.push_back(e.m_second);
        ops.SyncAll(copies, std::vector<PL_FileSpec>(folders.begin(), folders.end()), nullptr);
        undo.DeleteTemporaryFile(0); // the parked old files
        deleteJournals();
        return true;
    }

    // Rollback.
    const UT_String failure = m_message;
    Entries redo;
    std::vector<bool> redoDone;
    if (!undo.Execute(redo, redoDone, m_message)) {
        // Everything stays as it is, journal included: the next open of the
        // folder completes or undoes the save.
        return false;
    }
    redo.DeleteTemporaryFile(0); // the new files this save had put in place
    size_t i = 0;
    for (const auto& e : m_entries.m_list)
        if (!done[i++] && e.m_operation == Entry::kNewFile)
            ops.Delete(e.m_first);
    syncFolders(folders);
    deleteJournals();
    m_message = failure;
    return false;
}

void DB_SaveLog::AddJournalFolder(const PL_FileSpec& folder)
{
    if (folder.IsValid() && std::find(m_journalFolders.begin(), m_journalFolders.end(), folder) == m_journalFolders.end())
        m_journalFolders.push_back(folder);
}

std::vector<DB_SaveLog::JournalGroup> DB_SaveLog::journalGroups() const
{
    std::vector<JournalGroup> groups;
    const PL_FileSpec main = GetJournalFolder();
    if (!main.IsValid())
        return groups;
    std::vector<std::pair<std::string, PL_FileSpec>> roots{{main.GetUTF8Path(), main}};
    for (const auto& f : m_journalFolders)
        roots.emplace_back(f.GetUTF8Path(), f);
    std::map<std::string, size_t> index;
    auto groupOf = [&](const std::string& key, const PL_FileSpec& folder) -> JournalGroup& {
        auto [it, added] = index.try_emplace(key, groups.size());
        if (added) {
            groups.emplace_back();
            groups.back().folder = folder;
        }
        return groups[it->second];
    };
    groupOf(roots.front().first, main);
    auto inside = [](const std::string& root, const std::string& path) {
        return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
    };
    auto place = [&](const Entry& e) {
        // The files of the folders saved: a cache file lies elsewhere.
        std::string files[2];
        size_t count = 0;
        if (e.m_operation != Entry::kMoveCachedFile)
            files[count++] = e.m_first.GetUTF8Path();
        if (e.m_operation != Entry::kDeleteCachedFile && e.m_second.IsValid())
            files[count++] = e.m_second.GetUTF8Path();
        auto holdsAll = [&](const std::string& root) {
            for (size_t i = 0; i < count; ++i)
                if (!inside(root, files[i]))
                    return false;
            return true;
        };
        const std::pair<std::string, PL_FileSpec>* best = nullptr;
        for (const auto& root : roots)
            if ((!best || root.first.size() > best->first.size()) && holdsAll(root.first))
                best = &root;
        if (best) {
            groupOf(best->first, best->second).order.push_back(&e);
            return;
        }
        // Outside every folder named: in the folder of its file, when both
        // of its files are there.
        std::string folder, name;
        if (count > 0 && splitPath(files[0], folder, name) && holdsAll(folder)) {
            const PL_FileSpec& file = e.m_operation == Entry::kMoveCachedFile ? e.m_second : e.m_first;
            groupOf(folder, parentOf(file)).order.push_back(&e);
            return;
        }
        groupOf(roots.front().first, main).order.push_back(&e);
    };
    for (const auto& e : m_entries.m_list)
        if (e.m_operation == Entry::kDeleteCachedFile)
            place(e);
    for (const auto& e : m_entries.m_list)
        if (e.m_operation != Entry::kDeleteCachedFile)
            place(e);
    // Only folders with something to journal; outer folders first.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const JournalGroup& g) { return g.order.empty(); }),
                 groups.end());
    std::stable_sort(groups.begin(), groups.end(), [](const JournalGroup& a, const JournalGroup& b) {
        return a.folder.GetFilePath().size() < b.folder.GetFilePath().size();
    });
    return groups;
}

bool DB_SaveLog::Interrupted(const PL_FileSpec& folder, const PL_FileSpec& mainFile)
{
    return exists(child(folder, UT_String(JournalName()))) ||
           (mainFile.IsValid() && (exists(withExtension(mainFile, "new")) || exists(withExtension(mainFile, "deleted"))));
}

bool DB_SaveLog::Recover(const PL_FileSpec& folder, const PL_FileSpec& mainFile, UT_String* message, bool wholeTree)
{
    auto& ops = DB_FileOperations::Current();
    const PL_FileSpec journal = child(folder, UT_String(JournalName()));
    std::vector<JournalEntry> read;
    bool haveJournal = false;
    if (exists(journal)) {
        try {
            read = readJournal(folder, journal);
            haveJournal = true;
        } catch (const DB_Exception&) {
            // Torn while it was written: no rename had started.
            ops.Delete(journal);
        }
    }
    if (!haveJournal) {
        if (mainFile.IsValid() &&
            (!exists(mainFile) || exists(withExtension(mainFile, "new")) || exists(withExtension(mainFile, "deleted")))) {
            if (wholeTree)
                clearStrays(folder);
            else
                clearOwnStrays(mainFile);
        }
        return true;
    }
    std::vector<Entry> list;
    for (const auto& je : read)
        list.push_back(je.entry);

    // Entries run in journal order, each removing its first file; the last
    // entry whose first file is gone was the last one performed. A copy
    // leaves its source and tells nothing.
    // A project file parked to make room for a cache copy is there again
    // once the copy was made: its parked name tells that the park was done.
    auto replacedByCopy = [&](size_t i) {
        const Entry& e = list[i];
        if (e.m_operation != Entry::kDeleteFile && e.m_operation != Entry::kPark)
            return false;
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j].m_operation == Entry::kMoveCachedFile && list[j].m_second == e.m_first)
                return true;
        return false;
    };
    long last = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].m_operation != Entry::kMoveCachedFile &&
            (!exists(list[i].m_first) || (replacedByCopy(i) && exists(withExtension(list[i].m_first, "deleted")))))
            last = static_cast<long>(i);

    // Journals of earlier versions named cache files: a copy still to make
    // needs its source, and undoing a move out needs the file moved. One that
    // cannot be used here or is gone blocks finishing or undoing (copies made
    // are not undone: they need nothing).
    bool canFinish = true, canUndo = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        const bool performed = static_cast<long>(i) <= last;
        if (e.m_operation == Entry::kMoveCachedFile && !performed && (read[i].outside || !exists(e.m_first)))
            canFinish = false;
        else if (e.m_operation == Entry::kDeleteCachedFile && !performed && read[i].outside)
            canFinish = false;
        else if (e.m_operation == Entry::kDeleteCachedFile && performed && (read[i].outside || !exists(e.m_second)))
            canUndo = false;
    }
    if (!canFinish && !canUndo) {
        // Left exactly as found, journal included: the files may come back.
        if (message)
            *message = format1("Files it needs outside %1$S are gone; the folder was left as it is.",
                               folder.GetName(true));
        return false;
    }

    Entries undo;
    std::set<PL_FileSpec> folders;
    for (size_t i = 0; i < list.size(); ++i) {
        collectFolders(list[i], folders);
        if (static_cast<long>(i) > last || list[i].m_operation == Entry::kMoveCachedFile)
            continue;
        if (list[i].m_operation == Entry::kDeleteDirectory && exists(list[i].m_first))
            continue; // refused at the time: nothing to undo
        undo.m_list.push_front(list[i].Inverse());
    }
    Entries rest;
    for (size_t i = static_cast<size_t>(last + 1); i < list.size(); ++i)
        rest.m_list.push_back(list[i]);

    UT_String text;
    Entries forward;
    std::vector<bool> done(rest.m_list.size(), false);
    bool finished = false;
    if (canFinish) {
        // A copy cut short by the crash is made again. A project file still
        // to be parked for its copy is the old file and stays; where it was
        // parked already, the file there now can only be the copy, so any
        // difference from the cache file means it is torn.
        std::set<PL_FileSpec> toPark;
        for (const auto& e : rest.m_list)
            if (e.m_operation == Entry::kDeleteFile || e.m_operation == Entry::kPark)
                toPark.insert(e.m_first);
        for (const auto& e : rest.m_list) {
            if (e.m_operation != Entry::kMoveCachedFile || !exists(e.m_second) || toPark.count(e.m_second))
                continue;
            const bool parked = exists(withExtension(e.m_second, "deleted"));
            if (parked ? !sameContent(e.m_first, e.m_second)
                       : e.m_second.GetFileLength() != e.m_first.GetFileLength())
                ops.Delete(e.m_second);
        }
        finished = rest.Execute(forward, done, text);
    } else {
        text = format1("Files the last save of %1$S needs outside it are gone; the save was undone.",
                       folder.GetName(true));
    }

    if (finished) {
        syncFolders(folders);
        forward.DeleteTemporaryFile(0);
        undo.DeleteTemporaryFile(0);
    } else {
        // The save cannot be finished: back to the state before it, from
        // what the folder holds.
        Entries all;
        all.m_list = forward.m_list;
        all.m_list.insert(all.m_list.end(), undo.m_list.begin(), undo.m_list.end());
        Entries redo;
        std::vector<bool> redoDone;
        if (!all.Execute(redo, redoDone, text)) {
            if (message)
                *message = text;
            return false;
        }
        redo.DeleteTemporaryFile(0);
        size_t i = 0;
        for (const auto& e : rest.m_list)
            if (!done[i++] && e.m_operation == Entry::kNewFile)
                ops.Delete(e.m_first);
    }
    syncFolders(folders);
    ops.Delete(journal);
    ops.Sync(folder);
    if (message)
        *message = text;
    return true;
}

SmPtr<DB_SaveLog> DB_SaveLog::GetShared()
{
    SmPtr<DB_SaveLog>& shared = sharedHandle();
    SmPtr<DB_SaveLog> handle;
    if (shared.get()) {
        handle.Assign(shared, true);
        return handle;
    }
    handle = SmPtr<DB_SaveLog>(new DB_SaveLog());
    shared.Assign(handle, false);
    return handle;
}

DB_SaveLog* DB_SaveLog::GetLive() { return sharedHandle().get(); }

void DB_SaveLog::NoteWriteFailure(const PL_FileSpec& file)
{
    if (DB_SaveLog* log = GetLive())
        if (log->IsTemporary(file))
            log->SetFailed(true);
}
