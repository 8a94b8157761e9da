#pragma once
// What the disk cache and the memory cache see of an object whose data can be
// parked on disk: bitmap buffers, shaders and platform images implement it
// through their cacheable pointer.

#include "core/strings/UT_String.h"

#include <cstdint>
#include <ctime>

class DB_File;

// A reference that keeps a cacheable object in memory while it lives; the
// memory cache owns references of any object type through this base.
class UT_CacheablePtrRefBase {
public:
    virtual ~UT_CacheablePtrRefBase() = default;
};

class UT_CacheablePtrInterface {
public:
    virtual UT_CacheablePtrRefBase* CreateRef() const = 0;
    virtual int64_t Id() const = 0;
    virtual std::time_t timestamp() const = 0;
    virtual int Type() const = 0;
    virtual void Reset() = 0;
    virtual unsigned Size() const = 0;
    // Writes the object to path (the writer may change the path) and frees its
    // memory; returns the write result. Throws when the write fails, in which
    // case the object keeps its memory.
    virtual unsigned StoreToCache(UT_String& path) = 0;
    virtual unsigned DeferredStoreToCache() = 0;
    virtual void LoadFromCache(const UT_String& path, unsigned writeResult) = 0;
    virtual void LoadSingleFileFromCache(DB_File* file) = 0;
    virtual unsigned WriteFileWithoutFreeing(UT_String& path) = 0;
    virtual unsigned WriteUsingSingleFileWithoutFreeing(DB_File* file) = 0;
    virtual void RemovedFromCache(const UT_String& path) = 0;
    virtual void SetCacheFilePath(const UT_String& path, bool isTemporary) = 0;
    virtual bool MoveCachedFile(const UT_String& path) = 0;
    virtual bool IsCachedInFile() const = 0;
    virtual bool IsUsingSingleFile() const = 0;
    virtual UT_String GetCachedFilePath() const = 0;
    virtual UT_String GetProjectFilePath() const = 0;
    virtual UT_String GetTemporaryFilePath() const = 0;
    virtual void SetPersistent(bool persistent) = 0;
    virtual void FreeUpRAM() const = 0;
    virtual UT_String GetFilePath(const UT_String& suggestedName) const = 0;
    // True when the object was opened for writing after its last write to the
    // cache: its disk copy may be stale even if it is newer than the timestamp.
    virtual bool IsModifiedSinceWrite() const = 0;

protected:
    ~UT_CacheablePtrInterface() = default;
};
