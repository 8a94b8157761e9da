#pragma once
// Intrusive reference counting for objects with several owners, and SmPtr, a
// handle onto a control block that tells owning from non-owning handles.

#include <atomic>
#include <cstdint>
#include <utility>

// The count is atomic: objects such as colours are shared by drawings that
// other threads copy, merge and free at the same time.
class UT_ShareBase {
public:
    UT_ShareBase() = default;
    // A copy is a new object: it starts unowned.
    UT_ShareBase(const UT_ShareBase&) : m_refCount(0) {}
    UT_ShareBase& operator=(const UT_ShareBase&) { return *this; }
    virtual ~UT_ShareBase() = default;

    int32_t GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

    std::atomic<int32_t> m_refCount{0};
};

// T needs a signed 32-bit member m_refCount (plain or atomic) and a virtual
// destructor.
template <class T>
class UT_SharedPtr {
public:
    UT_SharedPtr() = default;
    UT_SharedPtr(T* p) : m_p(p) { acquire(m_p); }
    UT_SharedPtr(const UT_SharedPtr& o) : m_p(o.m_p) { acquire(m_p); }
    UT_SharedPtr(UT_SharedPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U>
    UT_SharedPtr(const UT_SharedPtr<U>& o) : m_p(o.get()) { acquire(m_p); }
    ~UT_SharedPtr() { release(m_p); }

    UT_SharedPtr& operator=(T* p)
    {
        acquire(p); // raise first: assigning an object to itself is safe
        T* old = m_p;
        m_p = p;
        release(old);
        return *this;
    }
    UT_SharedPtr& operator=(const UT_SharedPtr& o) { return *this = o.m_p; }
    UT_SharedPtr& operator=(UT_SharedPtr&& o) noexcept
    {
        if (this != &o) {
            T* old = m_p;
            m_p = o.m_p;
            o.m_p = nullptr;
            release(old);
        }
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const UT_SharedPtr& o) const { return m_p == o.m_p; }
    bool operator!=(const UT_SharedPtr& o) const { return m_p != o.m_p; }
    bool operator==(const T* p) const { return m_p == p; }
    bool operator!=(const T* p) const { return m_p != p; }

private:
    // A new owner needs no ordering (it holds one already); the last
    // release must see every other owner's writes before it deletes.
    static void acquire(T* p)
    {
        if (p)
            raiseCount(p->m_refCount);
    }
    static void release(T* p)
    {
        if (p && dropCount(p->m_refCount))
            delete p;
    }
    static void raiseCount(std::atomic<int32_t>& c) { c.fetch_add(1, std::memory_order_relaxed); }
    static bool dropCount(std::atomic<int32_t>& c) { return c.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    static void raiseCount(int32_t& c) { ++c; }
    static bool dropCount(int32_t& c) { return --c == 0; }
    T* m_p = nullptr;
};

template <class T>
class SmPtr {
public:
    SmPtr() = default;
    explicit SmPtr(T* object)
    {
        if (object) {
            m_block = new Block{1, 1, object};
            m_owning = true;
        }
    }
    SmPtr(const SmPtr& o) : m_block(o.m_block), m_owning(o.m_owning) { raise(); }
    ~SmPtr() { Dec(); }

    SmPtr& operator=(const SmPtr& o)
    {
        if (m_block && m_block == o.m_block)
            return *this;
        Dec();
        m_block = o.m_block;
        m_owning = o.m_owning;
        raise();
        return *this;
    }

    // Like operator=, with the new handle's ownership given by owning.
    SmPtr& Assign(const SmPtr& o, bool owning)
    {
        if (m_block && m_block == o.m_block)
            return *this;
        Dec();
        m_block = o.m_block;
        m_owning = owning && o.m_block;
        raise();
        return *this;
    }

    void Dec()
    {
        if (!m_block)
            return;
        if (m_owning && m_block->owners-- == 1) {
            T* obj = m_block->object;
            m_block->object = nullptr;
            delete obj;
        }
        if (m_block->handles-- == 1)
            delete m_block;
        m_block = nullptr;
        m_owning = false;
    }

    T* get() const { return m_block ? m_block->object : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsOwning() const { return m_owning; }
    bool IsEmpty() const { return m_block == nullptr; }
    int32_t HandleCount() const { return m_block ? m_block->handles : 0; }
    int32_t OwnerCount() const { return m_block ? m_block->owners : 0; }

private:
    struct Block {
        int32_t handles;
        int32_t owners;
        T* object;
    };
    void raise()
    {
        if (!m_block)
            return;
        ++m_block->handles;
        if (m_owning)
            ++m_block->owners;
    }
    Block* m_block = nullptr;
    bool m_owning = false;
};
