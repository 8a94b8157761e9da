#include "core/UT_Cache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

UT_Cache* UT_Cache::s_instance = nullptr;

namespace {

UT_String& temporaryFolderOverride()
{
    static UT_String folder;
    return folder;
}

std::function<bool()>& otherInstanceTest()
{
    static std::function<bool()> test;
    return test;
}

UT_String withSlash(UT_String s)
{
    if (s.empty() || s.back() != '/')
        s += static_cast<unsigned short>('/');
    return s;
}

// Removes a folder with its contents; links are removed, never followed.
void removeTree(const UT_String& folder)
{
    if (folder.empty())
        return;
    std::error_code ec;
    fs::remove_all(fs::path(folder.utf8()), ec);
    if (ec)
        qDebug() << "UT_Cache: cannot clear" << folder.ToQString() << ec.message().c_str();
}

// Copies a file and checks that the copy holds every byte; a partial copy is
// removed.
bool copyFileChecked(const UT_String& from, const UT_String& to)
{
    long long length = UT_CacheFiles::Length(from);
    if (length < 0)
        return false;
    std::error_code ec;
    fs::copy_file(fs::path(from.utf8()), fs::path(to.utf8()), fs::copy_options::none, ec);
    if (ec || UT_CacheFiles::Length(to) != length) {
        fs::remove(fs::path(to.utf8()), ec);
        return false;
    }
    return true;
}

UT_String absolutePath(const UT_String& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path.utf8()), ec);
    if (ec)
        return path;
    return UT_String(p.lexically_normal().string());
}

} // namespace

void UT_Cache::SetTemporaryFolder(const UT_String& folder)
{
    temporaryFolderOverride() = folder.empty() ? UT_String() : withSlash(folder);
}

namespace {
std::function<void(const UT_String&)>& warningHandler()
{
    static std::function<void(const UT_String&)> handler;
    return handler;
}
} // namespace

void UT_Cache::SetWarningHandler(std::function<void(const UT_String&)> handler)
{
    warningHandler() = std::move(handler);
}

void UT_Cache::Warn(const UT_String& text)
{
    if (warningHandler())
        warningHandler()(text);
    else
        qWarning("%s", text.utf8().c_str());
}

void UT_Cache::SetOtherInstanceTest(std::function<bool()> test) { otherInstanceTest() = std::move(test); }

UT_String UT_Cache::GetTemporaryFolder()
{
    if (!temporaryFolderOverride().empty())
        return temporaryFolderOverride();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.cache";
    return withSlash(UT_String(base)) + "Vorl Zask Studio/";
}

UT_String UT_Cache::GetGeneralCacheFolder() { return GetTemporaryFolder() + "CurrentProjectCache/"; }

UT_String UT_Cache::GetPrivateCacheFolder() const { return GetGeneralCacheFolder() + m_instanceFolder + "/"; }

bool UT_Cache::MakePrivateFolder(const UT_String& folder)
{
    if (folder.empty())
        return false;
    std::string path = folder.utf8();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        // Parents that are missing are made private too.
        fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && parent != fs::path(path) && ::lstat(parent.c_str(), &st) != 0 &&
            !MakePrivateFolder(UT_String(parent.string())))
            return false;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(path.c_str(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

UT_Cache::UT_Cache()
    : m_instanceFolder(UT_String(QUuid::createUuid().toString()))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UT_Cache::OnAppClosing);
    ClearCache();
}

UT_Cache::~UT_Cache()
{
    if (s_instance == this)
        s_instance = nullptr;
}

UT_Cache* UT_Cache::Instance()
{
    if (!s_instance)
        s_instance = new UT_Cache;
    return s_instance;
}

void UT_Cache::OnAppClosing()
{
    m_singleFiles.clear();
    ClearCache();
    delete this;
}

void UT_Cache::ClearCache()
{
    // Without a way to see other running copies, assume one may be using the
    // general folder and clear only this instance's folder.
    bool others = otherInstanceTest() ? otherInstanceTest()() : true;
    if (others)
        removeTree(GetPrivateCacheFolder());
    else
        removeTree(GetGeneralCacheFolder());
}

UT_String UT_Cache::GetNextCacheFileName()
{
    if (!MakePrivateFolder(GetTemporaryFolder()) || !MakePrivateFolder(GetGeneralCacheFolder()) ||
        !MakePrivateFolder(GetPrivateCacheFolder()))
        return UT_String();
    return GetPrivateCacheFolder() + UT_String(QUuid::createUuid().toString()) + ".cc";
}

UT_String UT_Cache::newEntryPath(UT_CacheablePtrInterface* obj)
{
    UT_String name = GetNextCacheFileName();
    if (name.empty())
        throw UT_CacheError(UT_FormatMessage("Cannot create the cache folder %s.",
                                             GetPrivateCacheFolder().utf8().c_str()));
    UT_String path = obj->GetFilePath(name);
    if (path.empty())
        throw UT_CacheError(UT_String("No cache file name for this object."));
    return path;
}

UT_CacheFile* UT_Cache::GetSingleFile(int type) const
{
    auto it = m_singleFiles.find(type);
    return it == m_singleFiles.end() ? nullptr : it->second.file.get();
}

void UT_Cache::StoreInCache(UT_CacheablePtrInterface* obj)
{
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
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

    unsigned result = obj->StoreToCache(path);
    UT_CachedObjInfo& info = m_entries[obj->Id()];
    info.writeResult = result;
    info.cachedPath = path;
    if (!temporary.empty())
        info.temporaryPath = temporary;
    info.time = std::time(nullptr);
}

void UT_Cache::WriteFileInCacheWithoutFreeing(UT_CacheablePtrInterface* obj, bool singleFile)
{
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
    UT_SingleFileObj& single = m_singleFiles[obj->Type()];
    if (!single.file || !UT_CacheFiles::IsReadable(single.file->GetPath())) {
        UT_String name = GetNextCacheFileName();
        UT_String path = name.empty() ? UT_String() : UT_CacheFiles::WithExtension(obj->GetFilePath(name), "rdc");
        auto file = std::make_unique<UT_CacheFile>();
        if (path.empty() || !file->OpenForAppend(path)) {
            if (!single.file)
                m_singleFiles.erase(obj->Type());
            UT_String format = UT_LoadString(UT_String("Unable to save in single file %S."), nullptr);
            UT_String fileName = UT_CacheFiles::FileName(path);
            throw UT_CacheError(UT_FormatMessage(format.c_str(), fileName.c_str()));
        }
        single.file = std::move(file);
    }
    unsigned result = obj->WriteUsingSingleFileWithoutFreeing(single.file.get());
    single.info.writeResult = result;
    single.info.cachedPath = single.file->GetPath();
    single.info.temporaryPath.clear();
    single.info.time = std::time(nullptr);
}

void UT_Cache::LoadFromCache(UT_CacheablePtrInterface* obj)
{
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        if (it == m_singleFiles.end() || !it->second.file) {
            qDebug() << "No single file for this type";
            return;
        }
        obj->LoadSingleFileFromCache(it->second.file.get());
        return;
    }
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end()) {
        qDebug() << "Id not found";
        return;
    }
    obj->LoadFromCache(it->second.cachedPath, it->second.writeResult);
}

void UT_Cache::SetPathForCacheObject(UT_CacheablePtrInterface* obj, const UT_String& path, bool isTemporary)
{
    if (obj->IsUsingSingleFile())
        return;
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end()) {
        UT_CachedObjInfo info;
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
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        return it != m_singleFiles.end() && it->second.file &&
               UT_CacheFiles::IsReadable(it->second.info.cachedPath);
    }
    auto it = m_entries.find(obj->Id());
    return it != m_entries.end() && UT_CacheFiles::IsReadable(it->second.cachedPath);
}

UT_String UT_Cache::GetCachedFilePath(const UT_CacheablePtrInterface* obj) const
{
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        return it == m_singleFiles.end() ? UT_String() : it->second.info.cachedPath;
    }
    auto it = m_entries.find(obj->Id());
    return it == m_entries.end() ? UT_String() : it->second.cachedPath;
}

UT_String UT_Cache::GetProjectFilePath(const UT_CacheablePtrInterface* obj) const
{
    if (obj->IsUsingSingleFile()) {
        auto it = m_singleFiles.find(obj->Type());
        return it == m_singleFiles.end() ? UT_String() : it->second.info.projectPath;
    }
    auto it = m_entries.find(obj->Id());
    return it == m_entries.end() ? UT_String() : it->second.projectPath;
}

UT_String UT_Cache::GetTemporaryFilePath(UT_CacheablePtrInterface* obj)
{
    if (obj->IsUsingSingleFile())
        return UT_String();
    auto it = m_entries.find(obj->Id());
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
    if (obj->IsUsingSingleFile())
        return;
    auto it = m_entries.find(obj->Id());
    if (it == m_entries.end())
        return;
    UT_CachedObjInfo info = it->second;
    m_deletedEntries[info.cachedPath] = info.temporaryPath;
    m_entries.erase(it);
    obj->RemovedFromCache(info.cachedPath);
}

UT_String UT_Cache::GetDeletedEntryTempPath(const UT_String& path) const
{
    auto it = m_deletedEntries.find(path);
    return it == m_deletedEntries.end() ? path : it->second;
}

bool UT_Cache::ClearDeletedEntryTempPath(const UT_String& path) { return m_deletedEntries.erase(path) != 0; }

void UT_Cache::RemoveSingleFile(eType type)
{
    auto it = m_singleFiles.find(type);
    if (it == m_singleFiles.end())
        return;
    UT_String path;
    if (it->second.file) {
        path = it->second.file->GetPath();
        it->second.file->Close();
    }
    m_singleFiles.erase(it);
    if (!path.empty()) {
        std::error_code ec;
        fs::remove(fs::path(path.utf8()), ec);
    }
}
