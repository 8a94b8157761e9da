/*
 * Swaps objects between memory and disk, and records where each one's copy lies. Objects with a
 * file of their own are tracked by id in m_entries, while those using a single file share one
 * DB_File per type in m_singleFiles. Storing writes a copy if the recorded one is out of date, and
 * loading hands the recorded path and write result back to the object. Removed moves an entry's
 * paths to m_deletedEntries, where they can still be looked up. The instance is made on first use
 * and deletes itself when the application quits.
 */
#include "core/cache/UT_Cache.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/cache/UT_InstanceFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUuid>

#include <filesystem>

namespace fs = std::filesystem;

std::atomic<UT_Cache*> UT_Cache::s_instance{nullptr};
std::mutex UT_Cache::s_instanceMutex;

namespace {

// Removes a folder with its contents; links are removed, never followed.
void removeTree(const UT_String& folder)
{
    if (folder.empty())
        return;
    // With an error code the call reports failure instead of throwing, so a folder that cannot be
    // cleared costs a warning and the caller goes on. A folder that does not exist is no error.
    std::error_code ec;
    fs::remove_all(fs::path(folder.utf8()), ec);
    if (ec)
        qCWarning(lcCache) << "UT_Cache: cannot clear" << folder.ToQString() << ec.message().c_str();
}

// Copies a file and checks that the copy holds every byte; a partial copy is
// removed.
bool copyFileChecked(const UT_String& from, const UT_String& to)
{
    // A negative length means the source cannot be measured; the target is then left untouched.
    long long length = UT_CacheFiles::Length(from);
    if (length < 0)
        return false;
    if (PL_FileSpec(from).Copy(PL_FileSpec(to)) != 0 || UT_CacheFiles::Length(to) != length) {
        std::error_code ec;
        fs::remove(fs::path(to.utf8()), ec);
        return false;
    }
    return true;
}

// Gives two spellings of a path one form for comparison: /a/./b and /a/c/../b both become /a/b.
// This works on the text alone, so links are not resolved, and a path that cannot be made absolute
// comes back unchanged.
UT_String absolutePath(const UT_String& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path.utf8()), ec);
    if (ec)
        return path;
    return UT_String(p.lexically_normal().string());
}

} // namespace

// Both folder names end in a slash, so callers append file names directly. No separator is added
// after the configured folder, which must therefore bring its own.
UT_String UT_Cache::GetGeneralCacheFolder() { return UT_TempFolder::GetConfigured() + "CurrentProjectCache/"; }

UT_String UT_Cache::GetPrivateCacheFolder() const { return GetGeneralCacheFolder() + m_instanceFolder + "/"; }

UT_Cache::UT_Cache()
    : m_instanceFolder(UT_String(QUuid::createUuid().toString()))
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Made on a drawing thread, it still hears the application quit.
        if (thread() != app->thread())
            moveToThread(app->thread());
        connect(app, &QCoreApplication::aboutToQuit, this, &UT_Cache::OnAppClosing);
    }
    // Clears what earlier runs left behind. Instance() calls this constructor holding
    // s_instanceMutex, so nothing reached from here may call Instance(): that mutex is not
    // recursive.
    ClearCache();
}

UT_Cache::~UT_Cache()
{
    UT_Cache* self = this;
    // Clears the pointer if it still names this object, so a different instance would not be
    // unhooked.
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

UT_Cache* UT_Cache::Instance()
{
    // The usual path takes no lock. The acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the finished object.
    if (UT_Cache* cache = s_instance.load(std::memory_order_acquire))
        return cache;
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Looked up again under the lock, since another thread may have made the instance while this
    // one waited.
    UT_Cache* cache = s_instance.load(std::memory_order_acquire);
    if (!cache) {
        cache = new UT_Cache;
        s_instance.store(cache, std::memory_order_release);
    }
    return cache;
}

void UT_Cache::OnAppClosing()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The DB_File objects go before the folders, so that no shared file is still held when its
        // path is removed.
        m_singleFiles.clear();
        ClearCache();
    }
    // The inner block has ended by now: the mutex is a member and must be unlocked before it is
    // destroyed. Pointers obtained from Instance() dangle from here on.
    delete this;
}

bool UT_Cache::HasEntry(int64_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entries.count(id) != 0;
}

// Removes files but leaves the entry maps alone, so recorded paths may name files that are gone.
// The IsReadable checks elsewhere notice this.
void UT_Cache::ClearCache()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Another live copy shares the general folder: only this one's goes.
    if (UT_MultipleInstancesUtil::Instance()->IsThereOtherInstance())
        removeTree(GetPrivateCacheFolder());
    else
        removeTree(GetGeneralCacheFolder());
}

UT_String UT_Cache::GetNextCacheFileName()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The private folder lies inside the general one, so the general one is made first. Names have
    // the form general/instance/unique.cc.
    if (UT_TempFolder::Get().empty() || !UT_TempFolder::MakePrivate(GetGeneralCacheFolder()) ||
        !UT_TempFolder::MakePrivate(GetPrivateCacheFolder()))
        return UT_String();
    return GetPrivateCacheFolder() + UT_String(QUuid::createUuid().toString()) + ".cc";
}

// Turns a fresh name into the path the object wants for it, and throws rather than return an empty
// path. Callers do this before touching m_entries, so a failure adds no entry.
UT_String UT_Cache::newEntryPath(UT_CacheablePtrInterface* obj)
{
    UT_String name = GetNextCacheFileName();
    if (name.empty())
        throw DB_Exception(UT_FormatMessage("Cannot create the cache folder %s.",
                                            GetPrivateCacheFolder().utf8().c_str()));
    UT_String path = obj->GetFilePath(name);
    if (path.empty())
        throw DB_Exception("No cache file name for this object.");
    return path;
}

// The cache keeps ownership. The pointer is good until the type's file is replaced, removed or
// dropped at application exit.
DB_File* UT_Cache::GetSingleFile(int type) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_singleFiles.find(type);
    return it == m_singleFiles.end() ? nullptr : it->second.file.get();
}

void UT_Cache::StoreInCache(UT_CacheablePtrInterface* obj)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        // With no shared file there is no copy to read back, so the object keeps its memory.
        if (it == m_singleFiles.end() || !it->second.file)
            return;
        // Bytes changed since they were appended go to the end of the file
        // again before the memory is dropped.
        if (obj->IsModifiedSinceWrite())
            WriteUsingSingleFileInCacheWithoutFreeing(obj);
        obj->FreeUpRAM();
        return;
    }

    auto it = m_entries.find(obj->Id());
    UT_String path;
    UT_String temporary;
    if (it != m_entries.end()) {
        const UT_CachedObjInfo& info = it->second;
        // The copy counts as current if it is no older than the object, the object has no
        // unwritten change and the file can be read. Written at 100 with an object timestamp of
        // 90, it is reused; with a timestamp of 120 it is written again.
        if (info.time >= obj->timestamp() && !obj->IsModifiedSinceWrite() &&
            UT_CacheFiles::IsReadable(info.cachedPath)) {
            obj->FreeUpRAM();
            return;
        }
        // A stale copy is rewritten in the cache's own file, never over a file
        // of the project.
        path = info.temporaryPath.empty() ? info.cachedPath : info.temporaryPath;
        if (path.empty())
            path = temporary = newEntryPath(obj);
    } else {
        path = newEntryPath(obj);
        temporary = path;
    }

    // The entry is touched after the write returns, so an exception from the object leaves
    // m_entries as it was.
    unsigned result = obj->StoreToCache(path);
    UT_CachedObjInfo& info = m_entries[obj->Id()];
    info.writeResult = result;
    info.cachedPath = path;
    // Set when a name was made in this call; otherwise the recorded temporary path stays.
    if (!temporary.empty())
        info.temporaryPath = temporary;
    info.time = std::time(nullptr);
}

void UT_Cache::WriteFileInCacheWithoutFreeing(UT_CacheablePtrInterface* obj, bool singleFile)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (singleFile) {
        WriteUsingSingleFileInCacheWithoutFreeing(obj);
        return;
    }
    auto it = m_entries.find(obj->Id());
    UT_String path;
    UT_String temporary;
    if (it == m_entries.end()) {
        path = newEntryPath(obj);
        temporary = path;
    } else {
        // Timestamps are not compared here, unlike in StoreInCache: a readable copy of an
        // unmodified object is enough.
        if (UT_CacheFiles::IsReadable(it->second.cachedPath) && !obj->IsModifiedSinceWrite())
            return;
        path = it->second.temporaryPath.empty() ? it->second.cachedPath : it->second.temporaryPath;
        if (path.empty())
            path = temporary = newEntryPath(obj);
    }
    unsigned result = obj->WriteFileWithoutFreeing(path);
    UT_CachedObjInfo& info = m_entries[obj->Id()];
    info.writeResult = result;
    info.cachedPath = path;
    if (!temporary.empty())
        info.temporaryPath = temporary;
    info.time = std::time(nullptr);
}

void UT_Cache::WriteUsingSingleFileInCacheWithoutFreeing(UT_CacheablePtrInterface* obj)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Adds an empty record for a type seen for the first time; the failure path below takes it out
    // again.
    UT_SingleFileObj& single = m_singleFiles[obj->Type()];
    // Also reopens under a new name when the current file has become unreadable. The old DB_File
    // is replaced once the new one is open, so a failed open leaves it in place.
    if (!single.file || !UT_CacheFiles::IsReadable(single.file->GetStreamSpec().GetFilePath())) {
        UT_String name = GetNextCacheFileName();
        UT_String path = name.empty() ? UT_String() : UT_CacheFiles::WithExtension(obj->GetFilePath(name), "rdc");
        auto file = std::make_unique<DB_File>();
        if (path.empty() || !file->OpenForAppend(PL_FileSpec(path))) {
            if (!single.file)
                m_singleFiles.erase(obj->Type());
            UT_String format = UT_LoadString(UT_String("Unable to save in single file %S."), nullptr);
            // Nothing may use single after the erase above, as the reference may be dangling; the
            // message is built from path.
            UT_String fileName = UT_CacheFiles::FileName(path);
            throw DB_Exception(UT_FormatMessage(format.c_str(), fileName.c_str()));
        }
        single.file = std::move(file);
    }
    unsigned result = obj->WriteUsingSingleFileWithoutFreeing(single.file.get());
    single.info.writeResult = result;
    single.info.cachedPath = single.file->GetStreamSpec().GetFilePath();
    single.info.temporaryPath.clear();
    single.info.time = std::time(nullptr);
}

void UT_Cache::LoadFromCache(UT_CacheablePtrInterface* obj)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        if (it == m_singleFiles.end() || !it->second.file) {
            qCWarning(lcCache) << "No single file for this type";
            return;
        }
        obj->LoadSingleFileFromCache(it->second.file.get());
        return;
    }
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end()) {
        qCWarning(lcCache) << "Id not found";
        return;
    }
    // The write result goes back to the object with the path, as it was returned when the copy was
    // written.
    obj->LoadFromCache(it->second.cachedPath, it->second.writeResult);
}

void UT_Cache::SetPathForCacheObject(UT_CacheablePtrInterface* obj, const UT_String& path, bool isTemporary)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile())
        return;
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end()) {
        UT_CachedObjInfo info;
        // A project file becomes the cached copy, but a temporary path is set aside as well, so
        // that later writes have a place other than the project's file. The new entry's time stays
        // 0, so a store with a timestamp above 0 writes a fresh copy.
        if (!isTemporary) {
            UT_String name = GetNextCacheFileName();
            info.temporaryPath = name.empty() ? UT_String() : obj->GetFilePath(name);
        }
        it = m_entries.emplace(obj->Id(), info).first;
    }
    it->second.cachedPath = path;
    if (isTemporary)
        it->second.temporaryPath = path;
    else
        it->second.projectPath = path;
}

bool UT_Cache::CachedFileExists(const UT_CacheablePtrInterface* obj) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        // For a shared file this answers for the type as a whole, not for whether this object's
        // bytes were ever appended.
        return it != m_singleFiles.end() && it->second.file &&
               UT_CacheFiles::IsReadable(it->second.info.cachedPath);
    }
    auto it = m_entries.find(obj->Id());
    return it != m_entries.end() && UT_CacheFiles::IsReadable(it->second.cachedPath);
}

// Takes no lock itself: callers hold m_mutex and copy what they need before letting go, as the
// pointer leads into the maps.
const UT_Cache::UT_CachedObjInfo* UT_Cache::findInfo(const UT_CacheablePtrInterface* obj) const
{
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        return it == m_singleFiles.end() ? nullptr : &it->second.info;
    }
    auto it = m_entries.find(obj->Id());
    return it == m_entries.end() ? nullptr : &it->second;
}

UT_String UT_Cache::GetCachedFilePath(const UT_CacheablePtrInterface* obj) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const UT_CachedObjInfo* info = findInfo(obj);
    return info ? info->cachedPath : UT_String();
}

UT_String UT_Cache::GetProjectFilePath(const UT_CacheablePtrInterface* obj) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const UT_CachedObjInfo* info = findInfo(obj);
    // Empty for objects in a shared file, whose record never gets a project path.
    return info ? info->projectPath : UT_String();
}

UT_String UT_Cache::GetTemporaryFilePath(UT_CacheablePtrInterface* obj)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile())
        return UT_String();
    auto it = m_entries.find(obj->Id());
    // Asking for an unknown object creates its entry, with a temporary path and an empty cached
    // path. HasEntry is then true although no copy has been written.
    if (it == m_entries.end()) {
        UT_CachedObjInfo info;
        UT_String name = GetNextCacheFileName();
        info.temporaryPath = name.empty() ? UT_String() : obj->GetFilePath(name);
        it = m_entries.emplace(obj->Id(), info).first;
    }
    return it->second.temporaryPath;
}

bool UT_Cache::MoveCacheObjectFile(UT_CacheablePtrInterface* obj, const UT_String& destination)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile())
        return false;
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end() || !UT_CacheFiles::IsReadable(it->second.cachedPath))
        return false;
    UT_CachedObjInfo& info = it->second;
    UT_String target = absolutePath(destination);
    UT_String source = absolutePath(info.cachedPath);
    if (target != source) {
        bool destinationTaken = UT_CacheFiles::Length(target) >= 0;
        // Going to the object's own temporary path is a real move and the source disappears. Any
        // other destination gets a copy and the source stays.
        if (destination == info.temporaryPath || target == absolutePath(info.temporaryPath)) {
            std::error_code ec;
            if (!destinationTaken) {
                fs::rename(fs::path(source.utf8()), fs::path(target.utf8()), ec);
                // Across file systems a rename fails: copy, then drop the source.
                if (ec) {
                    if (!copyFileChecked(source, target))
                        return false;
                    fs::remove(fs::path(source.utf8()), ec);
                }
            } else if (!fs::remove(fs::path(source.utf8()), ec) || ec) {
                return false;
            }
        } else if (!destinationTaken && !copyFileChecked(source, target)) {
            return false;
        }
    }
    info.cachedPath = target;
    return true;
}

void UT_Cache::Removed(UT_CacheablePtrInterface* obj)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (obj->IsUsingSingleFile())
        return;
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end())
        return;
    // Copied, because erasing the entry destroys the original while the paths are still needed for
    // the callback.
    UT_CachedObjInfo info = it->second;
    m_deletedEntries[info.cachedPath] = info.temporaryPath;
    m_entries.erase(it);
    // Called last, so an object that queries the cache from here finds its entry gone and its
    // temporary path under the deleted ones. No file is deleted by this method itself.
    obj->RemovedFromCache(info.cachedPath);
}

UT_String UT_Cache::GetDeletedEntryTempPath(const UT_String& path) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_deletedEntries.find(path);
    // A path with no deleted entry is returned unchanged, so an unchanged result can mean that
    // nothing was recorded.
    return it == m_deletedEntries.end() ? path : it->second;
}

bool UT_Cache::ClearDeletedEntryTempPath(const UT_String& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_deletedEntries.erase(path) != 0;
}

void UT_Cache::RemoveSingleFile(eType type)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_singleFiles.find(type);
    if (it == m_singleFiles.end())
        return;
    UT_String path;
    if (it->second.file) {
        // The path is read while the file object still exists, and the file is closed before it is
        // removed from disk. A later write for this type opens a new file.
        path = it->second.file->GetStreamSpec().GetFilePath();
        it->second.file->Close();
    }
    m_singleFiles.erase(it);
    if (!path.empty()) {
        std::error_code ec;
        fs::remove(fs::path(path.utf8()), ec);
    }
}
