#pragma once
// An intrusive, circular, doubly linked list: the elements derive from the
// list's Node, so linking and unlinking allocate nothing. The list holds a
// sentinel node and a count; an unlinked node points to itself both ways.
// An element is in at most one list at a time.

#include <cstddef>
#include <iterator>
#include <type_traits>

template <class T>
class UT_List {
public:
    using Element = std::remove_pointer_t<T>;

    class Node {
    public:
        Node() = default;
        // A copy is a new element: it belongs to no list.
        Node(const Node&) : m_previous(this), m_next(this) {}
        Node& operator=(const Node&) { return *this; }
        virtual ~Node() = default;

        bool IsLinked() const { return m_next != this; }
        Node* GetPreviousNode() const { return m_previous; }
        Node* GetNextNode() const { return m_next; }

    private:
        friend class UT_List;
        Node* m_previous = this;
        Node* m_next = this;
    };

    template <class N, class E>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Element*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Element*;

        Iterator() = default;
        explicit Iterator(N* node) : m_node(node) {}
        E* operator*() const { return static_cast<E*>(m_node); }
        Iterator& operator++()
        {
            m_node = m_node->GetNextNode();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        Iterator& operator--()
        {
            m_node = m_node->GetPreviousNode();
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_node == o.m_node; }
        bool operator!=(const Iterator& o) const { return m_node != o.m_node; }

    private:
        N* m_node = nullptr;
    };
    using iterator = Iterator<Node, Element>;
    using const_iterator = Iterator<const Node, const Element>;

    UT_List() = default;
    UT_List(const UT_List&) = delete;
    UT_List& operator=(const UT_List&) = delete;
    // Unlinks what is left; the elements are not deleted.
    ~UT_List()
    {
        while (!empty())
            erase(front());
    }

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    Element* front() const { return static_cast<Element*>(m_sentinel.m_next); }
    Element* back() const { return static_cast<Element*>(m_sentinel.m_previous); }
    iterator begin() { return iterator(m_sentinel.m_next); }
    iterator end() { return iterator(&m_sentinel); }
    const_iterator begin() const { return const_iterator(m_sentinel.m_next); }
    const_iterator end() const { return const_iterator(&m_sentinel); }

    // Links the element before the sentinel. An element already linked is left alone.
    void push_back(Element* element)
    {
        Node* n = element;
        if (n->IsLinked())
            return;
        n->m_previous = m_sentinel.m_previous;
        n->m_next = &m_sentinel;
        m_sentinel.m_previous->m_next = n;
        m_sentinel.m_previous = n;
        ++m_count;
    }

    // Links the element before another of this list (at the end when that is
    // null). An element already linked is left alone.
    void insert(Element* element, Element* before)
    {
        if (!before) {
            push_back(element);
            return;
        }
        Node* n = element;
        if (n->IsLinked())
            return;
        Node* at = before;
        n->m_previous = at->m_previous;
        n->m_next = at;
        at->m_previous->m_next = n;
        at->m_previous = n;
        ++m_count;
    }

    // A chain of elements not linked yet, linked on several threads at once:
    // each element's links to its neighbours in the chain first (a null
    // side is left for AppendChain), then the chain's ends at the end of
    // this list, as push_back of each in the chain's order would link them.
    static void SetChainLinks(Element* element, Element* previous, Element* next)
    {
        Node* n = element;
        if (previous)
            n->m_previous = previous;
        if (next)
            n->m_next = next;
    }
    void AppendChain(Element* first, Element* last, std::size_t count)
    {
        Node* f = first;
        Node* l = last;
        f->m_previous = m_sentinel.m_previous;
        l->m_next = &m_sentinel;
        m_sentinel.m_previous->m_next = f;
        m_sentinel.m_previous = l;
        m_count += count;
    }
    // An element of a chain that is not to be appended: unlinked again.
    static void Unchain(Element* element)
    {
        Node* n = element;
        n->m_previous = n;
        n->m_next = n;
    }

    // Unlinks an element of this list; it then points to itself.
    void erase(Element* element)
    {
        Node* n = element;
        if (!n->IsLinked())
            return;
        n->m_previous->m_next = n->m_next;
        n->m_next->m_previous = n->m_previous;
        n->m_previous = n;
        n->m_next = n;
        --m_count;
    }

private:
    Node m_sentinel;
    std::size_t m_count = 0;
};
