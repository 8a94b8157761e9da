#pragma once
// DD_OwnedList: the ordered entries of a payload container, each a raw
// pointer (null allowed) with an ownership flag. Owned entries die with the
// list. A receiver that keeps an entry clears its flag first.
//
// The list is move-only: a copy would leave two lists deleting the same
// entries (or, copied flag by flag, one list stealing the other's entries).

#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class DD_OwnedList {
public:
    DD_OwnedList() = default;
    DD_OwnedList(const DD_OwnedList&) = delete;
    DD_OwnedList& operator=(const DD_OwnedList&) = delete;
    DD_OwnedList(DD_OwnedList&& other) noexcept
        : m_items(std::move(other.m_items)), m_owned(std::move(other.m_owned))
    {
        other.m_items.clear();
        other.m_owned.clear();
    }
    DD_OwnedList& operator=(DD_OwnedList&& other) noexcept
    {
        if (this != &other) {
            Clear();
            m_items = std::move(other.m_items);
            m_owned = std::move(other.m_owned);
            other.m_items.clear();
            other.m_owned.clear();
        }
        return *this;
    }
    ~DD_OwnedList() { Clear(); }

    // A null entry is never owned.
    void Add(T* item, bool owned)
    {
        // Room for both first, so that neither push can throw; grown
        // geometrically, so that long payloads append in linear time.
        if (m_items.size() == m_items.capacity())
            m_items.reserve(m_items.size() < 8 ? 8 : m_items.size() * 2);
        if (m_owned.size() == m_owned.capacity())
            m_owned.reserve(m_owned.size() < 8 ? 8 : m_owned.size() * 2);
        m_items.push_back(item);
        m_owned.push_back(item != nullptr && owned);
    }
    unsigned int Count() const { return static_cast<unsigned int>(m_items.size()); }
    // Null past the end.
    T* Get(unsigned int index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    bool IsOwned(unsigned int index) const { return index < m_owned.size() && m_owned[index]; }
    // Sets the flag of a non-null entry; returns the entry (null past the end).
    T* ChangeOwnership(unsigned int index, bool owned)
    {
        if (index >= m_items.size())
            return nullptr;
        if (m_items[index])
            m_owned[index] = owned;
        return m_items[index];
    }
    // Deletes the owned entries and empties the list.
    void Clear()
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_owned[i])
                delete m_items[i];
        m_items.clear();
        m_owned.clear();
    }
    const std::vector<T*>& Items() const { return m_items; }

private:
    std::vector<T*> m_items;
    std::vector<bool> m_owned;
};
