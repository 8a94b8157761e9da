#pragma once
// The disk cache of the running program: one file per cached object in a
// private folder of this instance, or one shared append-only file per cache
// type, with the paths each object's copy, project file and temporary file
// have. The folders live in the product's per-user temporary folder
// (UT_TempFolder), created 0700 and owned by the user; they last one run.
// Safe to call from several threads at once (frames drawn side by side swap
// their buffers out and back in): every call runs under one lock, which a
// thread may take again from inside an object's own write or read.

#include "core/store/DB_Exception.h"
#include "core/store/DB_File.h"
#include "core/cache/UT_CacheFiles.h"
#include "core/cache/UT_CacheablePtrInterface.h"
#include "core/strings/UT_String.h"

#include <QObject>

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

class UT_Cache : public QObject {
    Q_OBJECT
public:
    enum eType { eBitmapBuffer = 1, eShader = 2, ePlatformImage = 3 };

    struct UT_CachedObjInfo {
        unsigned writeResult = 0;
        UT_String cachedPath;
        UT_String projectPath;
        UT_String temporaryPath;
        std::time_t time = 0;
    };

    struct UT_SingleFileObj {
        std::unique_ptr<DB_File> file;
        UT_CachedObjInfo info;
    };

    static UT_Cache* Instance();
    // Whether the instance has been made (queries need not create it).
    static bool Exists() { return s_instance.load(std::memory_order_acquire) != nullptr; }

    static UT_String GetGeneralCacheFolder();
    UT_String GetPrivateCacheFolder() const;
    // A new file name in the private folder; empty when a folder cannot be made.
    UT_String GetNextCacheFileName();
    void ClearCache();

    // Frees the object's memory, writing it first when its disk copy is not
    // current. Throws DB_Exception when the write fails (or no file name can be
    // made); the object then keeps its memory and no entry claims a copy.
    void StoreInCache(UT_CacheablePtrInterface* obj);
    void WriteFileInCacheWithoutFreeing(UT_CacheablePtrInterface* obj, bool singleFile);
    void WriteUsingSingleFileInCacheWithoutFreeing(UT_CacheablePtrInterface* obj);
    void LoadFromCache(UT_CacheablePtrInterface* obj);
    void SetPathForCacheObject(UT_CacheablePtrInterface* obj, const UT_String& path, bool isTemporary);
    bool CachedFileExists(const UT_CacheablePtrInterface* obj) const;
    UT_String GetCachedFilePath(const UT_CacheablePtrInterface* obj) const;
    UT_String GetProjectFilePath(const UT_CacheablePtrInterface* obj) const;
    UT_String GetTemporaryFilePath(UT_CacheablePtrInterface* obj);
    bool MoveCacheObjectFile(UT_CacheablePtrInterface* obj, const UT_String& destination);
    void Removed(UT_CacheablePtrInterface* obj);
    UT_String GetDeletedEntryTempPath(const UT_String& path) const;
    bool ClearDeletedEntryTempPath(const UT_String& path);
    void RemoveSingleFile(eType type);

    // The shared file of a type (null when it has none). Used by one thread
    // at a time: the cache itself writes and reads it under its lock.
    DB_File* GetSingleFile(int type) const;
    bool HasEntry(int64_t id) const;

public slots:
    // Closes the shared files, clears the folders and deletes the instance.
    void OnAppClosing();

private:
    UT_Cache();
    ~UT_Cache() override;

    UT_String newEntryPath(UT_CacheablePtrInterface* obj);
    // The record of the object's disk copy: its type's shared file's when it uses one, else its own;
    // null when there is none.
    const UT_CachedObjInfo* findInfo(const UT_CacheablePtrInterface* obj) const;

    mutable std::recursive_mutex m_mutex;
    UT_String m_instanceFolder;
    std::map<int, UT_SingleFileObj> m_singleFiles;
    std::map<int64_t, UT_CachedObjInfo> m_entries;
    std::map<UT_String, UT_String> m_deletedEntries;

    static std::atomic<UT_Cache*> s_instance;
    static std::mutex s_instanceMutex;  // making the instance
};
