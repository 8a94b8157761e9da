#include "core/base/UT_Node.h"

UT_Node::~UT_Node()
{
    DetachFromGraph();
    DeleteChildren();
}

UT_Node* UT_Node::GetLastChild() const
{
    return m_firstChild ? m_firstChild->GetLastNext() : nullptr;
}

void UT_Node::AppendChild(UT_Node& node)
{
    node.m_parent = this;
    node.m_next = nullptr;
    if (UT_Node* last = GetLastChild()) {
        last->m_next = &node;
        node.m_previous = last;
    } else {
        m_firstChild = &node;
        node.m_previous = nullptr;
    }
    node.ReassignIndexes();
}

void UT_Node::PreAppendChild(UT_Node& node)
{
    node.m_parent = this;
    node.m_previous = nullptr;
    node.m_next = m_firstChild;
    if (m_firstChild)
        m_firstChild->m_previous = &node;
    m_firstChild = &node;
    node.ReassignIndexes();
}

void UT_Node::AddAfter(UT_Node& node)
{
    node.m_parent = m_parent;
    node.m_previous = this;
    node.m_next = m_next;
    if (m_next)
        m_next->m_previous = &node;
    m_next = &node;
    node.ReassignIndexes();
}

void UT_Node::AddBefore(UT_Node& node)
{
    node.m_parent = m_parent;
    node.m_next = this;
    node.m_previous = m_previous;
    if (m_previous)
        m_previous->m_next = &node;
    else if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = &node;
    m_previous = &node;
    node.ReassignIndexes();
}

void UT_Node::DetachFromGraph()
{
    UT_Node* following = m_next;
    if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_next;
    if (m_previous)
        m_previous->m_next = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_parent = nullptr;
    m_next = nullptr;
    m_previous = nullptr;
    m_index = 0;
    if (following)
        following->ReassignIndexes();
}

void UT_Node::DeleteChildren()
{
    while (m_firstChild)
        delete m_firstChild; // each child detaches itself as it dies
}

void UT_Node::ReassignIndexes()
{
    for (UT_Node* n = this; n; n = n->m_next)
        n->m_index = n->m_previous ? n->m_previous->m_index + 1 : 0;
}

const UT_Node* UT_Node::GetRootnode() const
{
    const UT_Node* n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n;
}

UT_Node* UT_Node::GetRootnode() { return const_cast<UT_Node*>(static_cast<const UT_Node*>(this)->GetRootnode()); }

const UT_Node* UT_Node::GetLastNext() const
{
    const UT_Node* n = this;
    while (n->m_next)
        n = n->m_next;
    return n;
}

UT_Node* UT_Node::GetLastNext() { return const_cast<UT_Node*>(static_cast<const UT_Node*>(this)->GetLastNext()); }

UT_Node* UT_Node::GetChildAt(unsigned i) const
{
    UT_Node* n = m_firstChild;
    while (n && i--)
        n = n->m_next;
    return n;
}

unsigned UT_Node::CountImmediateChildren() const
{
    unsigned count = 0;
    for (UT_Node* n = m_firstChild; n; n = n->m_next)
        ++count;
    return count;
}

const UT_Node* UT_Node::GetNextLeaf() const
{
    const UT_Node* n = this;
    if (!n->m_firstChild) {
        while (n && !n->m_next)
            n = n->m_parent;
        if (!n)
            return nullptr;
        n = n->m_next;
    }
    while (n->m_firstChild)
        n = n->m_firstChild;
    return n;
}

UT_Node* UT_Node::GetNextLeaf() { return const_cast<UT_Node*>(static_cast<const UT_Node*>(this)->GetNextLeaf()); }

const UT_Node* UT_Node::GetPreviousLeaf() const
{
    const UT_Node* n = this;
    if (!n->m_firstChild) {
        while (n && !n->m_previous)
            n = n->m_parent;
        if (!n)
            return nullptr;
        n = n->m_previous;
    }
    while (n->m_firstChild)
        n = n->GetLastChild();
    return n;
}

UT_Node* UT_Node::GetPreviousLeaf() { return const_cast<UT_Node*>(static_cast<const UT_Node*>(this)->GetPreviousLeaf()); }

UT_NodePosition::UT_NodePosition(const UT_Node* node)
{
    if (node)
        Set(*node);
}

void UT_NodePosition::Set(const UT_Node& node)
{
    std::size_t depth = 0;
    for (const UT_Node* n = node.GetParent(); n; n = n->GetParent())
        ++depth;
    m_indexes.assign(depth + 1, 0);
    const UT_Node* n = &node;
    for (std::size_t i = depth + 1; i-- > 0; n = n->GetParent())
        m_indexes[i] = n->GetIndex();
}

const UT_Node* UT_NodePosition::GetNode(const UT_Node* top) const
{
    if (m_indexes.empty() || !top)
        return nullptr;
    const UT_Node* n = top;
    for (unsigned k = m_indexes[0]; n && k; --k)
        n = n->GetNext();
    for (std::size_t level = 1; n && level < m_indexes.size(); ++level) {
        n = n->GetFirstChild();
        for (unsigned k = m_indexes[level]; n && k; --k)
            n = n->GetNext();
    }
    return n;
}

UT_Node* UT_NodePosition::GetNode(UT_Node* top) const
{
    return const_cast<UT_Node*>(GetNode(static_cast<const UT_Node*>(top)));
}

unsigned UT_NodePosition::EqualityLevel(const UT_NodePosition& other) const
{
    unsigned n = 0;
    while (n < m_indexes.size() && n < other.m_indexes.size() && m_indexes[n] == other.m_indexes[n])
        ++n;
    return n;
}
