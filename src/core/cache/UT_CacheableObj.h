#pragma once
// The interface of an object that a cacheable pointer can park in the disk
// cache: write itself to a file (and free its memory), read itself back.

#include "core/store/DB_Exception.h"
#include "core/store/DB_File.h"
#include "core/cache/UT_CacheFiles.h"
#include "core/strings/UT_String.h"

class UT_CacheableObj {
public:
    virtual ~UT_CacheableObj() = default;
    // Writes to path (which the object may change) and frees the memory once
    // the copy is known to be complete. Throws DB_Exception on failure.
    virtual unsigned FreeMemoryToFile(UT_String& path) = 0;
    virtual unsigned WriteFile(UT_String& path) = 0;
    virtual unsigned WriteUsingSingleFile(DB_File* file) = 0;
    virtual unsigned Size() const = 0;
    virtual void FreeMemory() = 0;
    virtual void Load(const UT_String& path, unsigned value) = 0;
    virtual void LoadUsingSingleFile(DB_File* file) = 0;
    virtual bool NeedsRestore() const = 0;
    virtual void RemovedFromCache(const UT_String& path) const = 0;
    virtual UT_String GetFilePath(const UT_String& name) const { return name; }
};
