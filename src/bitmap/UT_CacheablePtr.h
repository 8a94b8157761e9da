#pragma once
// A pointer to a large object (a bitmap buffer, a shader texture, a platform
// image) that writes the object to the disk cache and frees its memory when no
// reference is left, and brings it back when it is touched again.
//
// T implements UT_CacheableObj and names its cache type in kDefaultCacheType.

#include "bitmap/UT_CacheableObj.h"
#include "core/base/UT_Logging.h"
#include "core/cache/UT_Cache.h"
#include "core/cache/UT_CacheablePtrInterface.h"
#include "core/base/UT_Id.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/cache/UT_SimpleCacheMgr.h"

#include <QDebug>

#include <atomic>
#include <ctime>
#include <exception>

class UT_ReferencedPtrBase {
public:
    virtual ~UT_ReferencedPtrBase() = default;
    virtual const void* p() const = 0;
    virtual void* p() = 0;
    virtual void BeingModified() const = 0;
    virtual void BeingUsed() const = 0;
    virtual void NoMoreRef() const = 0;

    int32_t RefCount() const { return m_refCount.load(); }

protected:
    template <class T>
    friend class UT_CacheablePtrRef;
    // References are made and dropped by the threads that draw frames.
    mutable std::atomic<int32_t> m_refCount{0};
};

// Keeps the referenced object in memory while it lives.
template <class T>
class UT_CacheablePtrRef : public UT_CacheablePtrRefBase {
public:
    UT_CacheablePtrRef() = default;
    explicit UT_CacheablePtrRef(UT_ReferencedPtrBase* referenced) : m_referenced(referenced)
    {
        if (m_referenced)
            ++m_referenced->m_refCount;
    }
    UT_CacheablePtrRef(const UT_CacheablePtrRef& other) : UT_CacheablePtrRef(other.m_referenced) {}
    UT_CacheablePtrRef& operator=(const UT_CacheablePtrRef& other)
    {
        Refer(other.m_referenced);
        return *this;
    }
    ~UT_CacheablePtrRef() override { release(); }

    void Refer(UT_ReferencedPtrBase* referenced)
    {
        if (referenced == m_referenced)
            return;
        release();
        m_referenced = referenced;
        if (m_referenced)
            ++m_referenced->m_refCount;
    }

    // The object, restored first; opening it this way marks it changed.
    T* get() const
    {
        if (!m_referenced)
            return nullptr;
        m_referenced->BeingUsed();
        m_referenced->BeingModified();
        return static_cast<T*>(m_referenced->p());
    }
    T* operator->() const { return get(); }
    // Read-only access: restores the object without marking it changed.
    const T* cget() const
    {
        if (!m_referenced)
            return nullptr;
        const UT_ReferencedPtrBase* r = m_referenced;
        return static_cast<const T*>(r->p());
    }
    bool empty() const { return m_referenced == nullptr; }

private:
    void release()
    {
        UT_ReferencedPtrBase* r = m_referenced;
        m_referenced = nullptr;
        if (r && r->m_refCount-- == 1)
            r->NoMoreRef();
    }
    UT_ReferencedPtrBase* m_referenced = nullptr;
};

template <class T>
class UT_CacheablePtr : public UT_ReferencedPtrBase, public UT_CacheablePtrInterface {
public:
    static int s_type;

    UT_CacheablePtr(T* object = nullptr, unsigned size = 0, bool owner = true, bool persistent = false)
        : m_persistent(owner ? persistent : true), m_owner(owner), m_object(object), m_size(size),
          m_timestamp(std::time(nullptr))
    {
    }
    UT_CacheablePtr(const UT_CacheablePtr&) = delete;
    UT_CacheablePtr& operator=(const UT_CacheablePtr&) = delete;

    ~UT_CacheablePtr() override
    {
        Reset();
        m_object = nullptr;
        m_size = 0;
        m_timestamp = std::time(nullptr);
    }

    void Assign(T* object, unsigned size, bool owner, bool persistent)
    {
        Reset();
        m_object = object;
        m_size = size;
        m_owner = owner;
        m_persistent = owner ? persistent : true;
        m_timestamp = std::time(nullptr);
    }

    // Forgets the object in both caches and deletes it when owned. No copy is
    // written on the way: the object is gone.
    void Reset() override
    {
        bool wasResetting = m_resetting;
        m_resetting = true;
        // Forgetting cannot fail in a way that matters to the object; nothing
        // may escape, since destruction comes through here.
        try {
            if (m_object && UT_Cache::Exists())
                UT_Cache::Instance()->Removed(this);
            UT_SimpleCacheMgr::Instance()->Removed(m_id);
        } catch (...) {
        }
        m_resetting = wasResetting;
        if (m_owner)
            delete m_object;
        m_object = nullptr;
        m_size = 0;
        m_usingSingleFile = false;
        m_modified = false;
        m_timestamp = std::time(nullptr);
    }

    const void* p() const override
    {
        if (m_object && m_object->NeedsRestore())
            Restore();
        BeingUsed();
        return m_object;
    }
    void* p() override
    {
        if (m_object && m_object->NeedsRestore())
            Restore();
        BeingUsed();
        BeingModified();
        return m_object;
    }
    T* Object() { return static_cast<T*>(p()); }
    const T* Object() const { return static_cast<const T*>(p()); }
    // The object as it is, never restored (null when there is none).
    T* Raw() const { return m_object; }

    void BeingModified() const override { m_modified = true; }
    void BeingUsed() const override {}

    void NoMoreRef() const override
    {
        if (!m_persistent && !m_resetting && m_object)
            ReleaseMemory();
    }

    void GetRef(UT_CacheablePtrRef<T>& ref, bool use)
    {
        if (m_object && m_object->NeedsRestore())
            Restore();
        ref.Refer(this);
        if (use && !m_persistent)
            UT_SimpleCacheMgr::Instance()->ReferenceIsUsed(Type(), this);
    }

    UT_CacheablePtrRefBase* CreateRef() const override
    {
        if (m_object && m_object->NeedsRestore())
            Restore();
        return new UT_CacheablePtrRef<T>(const_cast<UT_CacheablePtr*>(this));
    }

    // Swaps the object out. A failed write leaves it in memory for good: the
    // pointer becomes persistent and the user is told once.
    void ReleaseMemory() const
    {
        if (m_persistent)
            return;
        try {
            UT_Cache::Instance()->StoreInCache(const_cast<UT_CacheablePtr*>(this));
        } catch (const std::exception& e) {
            KeepAfterFailedWrite(e.what());
        } catch (...) {
            KeepAfterFailedWrite("unknown error");
        }
    }

    void Restore() const
    {
        if (m_persistent || !m_object || !m_object->NeedsRestore())
            return;
        UT_Cache::Instance()->LoadFromCache(const_cast<UT_CacheablePtr*>(this));
    }

    // The object's bytes were replaced: the cached copy is stale and the
    // recorded size follows the new bytes.
    void Touch(unsigned size)
    {
        m_size = size;
        m_modified = true;
        m_usingSingleFile = false;
        m_timestamp = std::time(nullptr);
    }

    // Writes a copy to the disk cache and keeps the object in memory. A failed
    // write makes the pointer persistent (the object can then never be lost)
    // and tells the user once; the result says whether a copy was written.
    bool WriteCopyToCache(bool singleFile)
    {
        if (m_persistent || !m_object)
            return false;
        try {
            UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(this, singleFile);
            return true;
        } catch (const std::exception& e) {
            KeepAfterFailedWrite(e.what());
        } catch (...) {
            KeepAfterFailedWrite("unknown error");
        }
        return false;
    }

    // First half of a store: the object is about to be written to path.
    void MarkPendingStore(const UT_String& path)
    {
        m_pendingStore = true;
        m_path = path;
    }

    unsigned StoreToCache(UT_String& path) override
    {
        MarkPendingStore(path);
        unsigned result = DeferredStoreToCache();
        path = m_path;
        return result;
    }

    unsigned DeferredStoreToCache() override
    {
        bool pending = m_pendingStore;
        m_pendingStore = false;
        if (!pending) {
            qCDebug(lcCache) << "No need to delete, object was reloaded";
            return 0;
        }
        PersistentScope scope(this);
        qCDebug(lcCache) << "DeferredStoreToCache: Starting free" << static_cast<const void*>(this);
        unsigned result = 0;
        if (m_object && !m_path.empty()) {
            result = m_object->FreeMemoryToFile(m_path);
            m_modified = false;
            s_warned = false;
        }
        qCDebug(lcCache) << "DeferredStoreToCache: Done free";
        return result;
    }

    void LoadFromCache(const UT_String& path, unsigned value) override
    {
        loadUnlessPending([&] { m_object->Load(path, value); });
    }

    void LoadSingleFileFromCache(DB_File* file) override
    {
        if (!m_usingSingleFile)
            return;
        loadUnlessPending([&] { m_object->LoadUsingSingleFile(file); });
    }

    unsigned WriteFileWithoutFreeing(UT_String& path) override
    {
        if (!m_object || path.empty())
            return 0;
        unsigned result = m_object->WriteFile(path);
        m_modified = false;
        return result;
    }

    unsigned WriteUsingSingleFileWithoutFreeing(DB_File* file) override
    {
        if (!m_object || !file || !UT_CacheFiles::IsReadable(file->GetStreamSpec().GetFilePath()))
            return 0;
        unsigned result = m_object->WriteUsingSingleFile(file);
        m_usingSingleFile = true;
        m_modified = false;
        return result;
    }

    void RemovedFromCache(const UT_String& path) override
    {
        if (m_object)
            m_object->RemovedFromCache(path);
    }

    void SetCacheFilePath(const UT_String& path, bool isTemporary) override
    {
        if (m_persistent)
            return;
        UT_Cache::Instance()->SetPathForCacheObject(this, path, isTemporary);
    }

    bool MoveCachedFile(const UT_String& path) override
    {
        if (m_persistent)
            return false;
        return UT_Cache::Instance()->MoveCacheObjectFile(this, path);
    }

    bool IsCachedInFile() const override { return UT_Cache::Exists() && UT_Cache::Instance()->CachedFileExists(this); }
    UT_String GetCachedFilePath() const override
    {
        return UT_Cache::Exists() ? UT_Cache::Instance()->GetCachedFilePath(this) : UT_String();
    }
    UT_String GetProjectFilePath() const override
    {
        return UT_Cache::Exists() ? UT_Cache::Instance()->GetProjectFilePath(this) : UT_String();
    }
    UT_String GetTemporaryFilePath() const override
    {
        return UT_Cache::Instance()->GetTemporaryFilePath(const_cast<UT_CacheablePtr*>(this));
    }

    void FreeUpRAM() const override
    {
        if (!m_persistent && m_object)
            m_object->FreeMemory();
    }

    UT_String GetFilePath(const UT_String& name) const override
    {
        return m_object ? m_object->GetFilePath(name) : UT_String();
    }

    bool IsModifiedSinceWrite() const override { return m_modified; }
    void SetPersistent(bool persistent) override { m_persistent = persistent; }
    bool IsPersistent() const { return m_persistent; }
    bool IsOwner() const { return m_owner; }
    int64_t Id() const override { return m_id.Value(); }
    std::time_t timestamp() const override { return m_timestamp; }
    int Type() const override { return s_type; }
    unsigned Size() const override { return m_size; }
    bool IsUsingSingleFile() const override { return m_usingSingleFile; }
    bool IsPendingStore() const { return m_pendingStore; }

    // Whether a failed write has been reported since the last good one.
    static bool WarnedAboutFailedWrite() { return s_warned; }

private:
    // A store still pending is cancelled (the object never left memory); otherwise the object is
    // loaded back through load.
    template <class Load>
    void loadUnlessPending(Load load)
    {
        bool pending = m_pendingStore;
        m_pendingStore = false;
        m_path.clear();
        if (pending) {
            qCDebug(lcCache) << "LoadFromCache: Cancel deletion";
            return;
        }
        PersistentScope scope(this);
        qCDebug(lcCache) << "LoadFromCache: Loading from disk";
        if (m_object)
            load();
        qCDebug(lcCache) << "LoadFromCache: Done load";
    }

    // Nothing re-enters the cache while the object is written or read.
    struct PersistentScope {
        explicit PersistentScope(const UT_CacheablePtr* ptr) : m_ptr(ptr), m_saved(ptr->m_persistent)
        {
            m_ptr->m_persistent = true;
        }
        ~PersistentScope() { m_ptr->m_persistent = m_saved; }
        const UT_CacheablePtr* m_ptr;
        bool m_saved;
    };

    void KeepAfterFailedWrite(const char* reason) const noexcept
    {
        try {
            m_persistent = true;
            if (!s_warned) {
                s_warned = true;
                UT_WarningMessage(UT_FormatMessage(
                    "An image could not be written to the disk cache (%s). It is kept in memory.", reason));
            }
        } catch (...) {
        }
    }

    mutable bool m_persistent;
    bool m_owner;
    bool m_usingSingleFile = false;
    T* m_object;
    unsigned m_size;
    std::time_t m_timestamp;
    UT_Id m_id;
    bool m_pendingStore = false;
    UT_String m_path;
    mutable bool m_modified = false;
    bool m_resetting = false;

    static inline bool s_warned = false;
};

template <class T>
int UT_CacheablePtr<T>::s_type = T::kDefaultCacheType;
