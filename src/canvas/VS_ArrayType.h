#pragma once
// A growable array of one element type, the form in which primitive data
// travels between the canvas front, display lists and back ends.

#include <cstddef>
#include <vector>

template <class T>
class VS_ArrayType {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    VS_ArrayType() = default;

    void Add(const T& value) { m_items.push_back(value); }
    void Reserve(std::size_t n) { m_items.reserve(n); }
    void Resize(std::size_t n) { m_items.resize(n); }
    void Clear() { m_items.clear(); }
    // Empties the array and gives its memory back.
    void Free() { std::vector<T>().swap(m_items); }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    // Null when the array is empty.
    T* Data() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* Data() const { return m_items.empty() ? nullptr : m_items.data(); }
    // The element at i, null when i is at or past the end.
    T* At(std::size_t i) { return i < m_items.size() ? m_items.data() + i : nullptr; }
    const T* At(std::size_t i) const { return i < m_items.size() ? m_items.data() + i : nullptr; }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    std::vector<T>& Items() { return m_items; }
    const std::vector<T>& Items() const { return m_items; }

private:
    std::vector<T> m_items;
};
