/*
 * Reads and edits a tree of typed atoms kept as one big-endian byte string. Each call parses the
 * whole string into Atom objects, and a call that changes something writes the whole string anew,
 * so the nested sizes are recomputed. Reading functions report a malformed container or a missing
 * atom with false, while the changing ones throw. The container is assigned last, so a throw
 * before that leaves it as it was.
 */
#include "document/sound/QT_AtomContainer.h"

#include "document/sound/QT_Exception.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kContainerHeader = 12;
// Size, type and id of 4 bytes each, 2 zero bytes, a 2-byte child count and 4 zero bytes.
constexpr size_t kAtomHeader = 20;
constexpr uint32_t kRootType = 0x7365616E; // 'sean'
constexpr int kMaxDepth = 16;

// Holds either data (leaf) or children. The id defaults to 1 because FindChild accepts no other,
// so new atoms can be found again.
struct Atom {
    uint32_t type = 0;
    uint32_t id = 1;
    bool leaf = true;
    std::string data;
    std::vector<Atom> children;
};

// The casts to uint8_t stop a signed char of 0x80 or more from spreading its sign into the higher
// bytes. The caller must have checked that four bytes are there.
uint32_t Read32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

uint16_t Read16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

void Put32(std::string& b, uint32_t v)
{
    b.push_back(char(v >> 24));
    b.push_back(char(v >> 16));
    b.push_back(char(v >> 8));
    b.push_back(char(v));
}

void Put16(std::string& b, uint16_t v)
{
    b.push_back(char(v >> 8));
    b.push_back(char(v));
}

// Reads the atom at [at, end); false on any size or count that does not fit.
bool ParseAtom(const std::string& b, size_t at, size_t end, int depth, Atom& atom, size_t& next)
{
    // The depth limit bounds the recursion on nested input. at never passes end, so the unsigned
    // difference cannot wrap; a count larger than the children present ends here with no bytes
    // left.
    if (depth > kMaxDepth || end - at < kAtomHeader)
        return false;
    const uint32_t size = Read32(b, at);
    // The size includes the atom's own header, so each accepted atom moves the position on by at
    // least 20 bytes.
    if (size < kAtomHeader || size > end - at)
        return false;
    atom.type = Read32(b, at + 4);
    atom.id = Read32(b, at + 8);
    const uint16_t count = Read16(b, at + 14);
    const size_t bodyEnd = at + size;
    size_t pos = at + kAtomHeader;
    // An atom without children cannot be told from an empty leaf, so an empty parent comes back as
    // a leaf with no data.
    atom.leaf = count == 0;
    if (atom.leaf) {
        atom.data.assign(b, pos, bodyEnd - pos);
    } else {
        for (unsigned i = 0; i < count; ++i) {
            Atom child;
            // pos is both the child's start, passed by value, and the output that moves to the
            // next sibling.
            if (!ParseAtom(b, pos, bodyEnd, depth + 1, child, pos))
                return false;
            atom.children.push_back(std::move(child));
        }
        // The children must fill the body exactly: an atom of size 52 with one child needs that
        // child to take 32 bytes.
        if (pos != bodyEnd)
            return false;
    }
    next = bodyEnd;
    return true;
}

bool Parse(const QT_AtomContainer& b, Atom& root)
{
    if (b.size() < kContainerHeader + kAtomHeader || b.size() > 0x7FFFFFFF)
        return false;
    for (size_t i = 0; i < 10; ++i)
        if (b[i] != 0)
            return false;
    size_t next = 0;
    if (!ParseAtom(b, kContainerHeader, b.size(), 0, root, next) || next != b.size())
        return false;
    // A leaf root is accepted when it has no data, since that is how an empty container reads.
    return root.type == kRootType && (!root.leaf || root.data.empty());
}

void WriteAtom(std::string& out, const Atom& atom)
{
    const size_t start = out.size();
    // Placeholder: the size is known once the body is written, and is then patched in by index,
    // because appending may move the string's memory. A leaf with 4 data bytes gets 24.
    Put32(out, 0);
    Put32(out, atom.type);
    Put32(out, atom.id);
    Put16(out, 0);
    Put16(out, uint16_t(atom.leaf ? 0 : atom.children.size()));
    Put32(out, 0);
    if (atom.leaf)
        out += atom.data;
    else
        for (const Atom& child : atom.children)
            WriteAtom(out, child);
    const uint32_t size = uint32_t(out.size() - start);
    for (int i = 0; i < 4; ++i)
        out[start + size_t(i)] = char(size >> (24 - 8 * i));
}

QT_AtomContainer Write(const Atom& root)
{
    QT_AtomContainer out(kContainerHeader, '\0');
    WriteAtom(out, root);
    return out;
}

// Returns the first match, and the pointer lasts until parent.children grows.
Atom* FindChild(Atom& parent, uint32_t type)
{
    if (parent.leaf)
        return nullptr;
    for (Atom& child : parent.children)
        if (child.type == type && child.id == 1)
            return &child;
    return nullptr;
}

// A parentType of 0 looks among the root's own children.
Atom* Find(Atom& root, unsigned long parentType, unsigned long childType)
{
    Atom* parent = parentType == 0 ? &root : FindChild(root, uint32_t(parentType));
    return parent ? FindChild(*parent, uint32_t(childType)) : nullptr;
}

} // namespace

bool QT_AtomContainerIsValid(const QT_AtomContainer& container)
{
    Atom root;
    return Parse(container, root);
}

// Gives 32 bytes: the 12-byte header and a root of size 20 with child count 0.
QT_AtomContainer QT_AtomContainerNew()
{
    Atom root;
    root.type = kRootType;
    root.leaf = false;
    return Write(root);
}

bool QT_AtomContainerGetParameter(const QT_AtomContainer& container, unsigned long parentType, unsigned long childType,
                                  unsigned long size, void* out)
{
    Atom root;
    if (!Parse(container, root))
        return false;
    const Atom* child = Find(root, parentType, childType);
    // Longer data is accepted and its first size bytes are copied as stored, with no change of
    // byte order; shorter data fails and leaves out untouched.
    if (!child || !child->leaf || child->data.size() < size)
        return false;
    if (size)
        std::memcpy(out, child->data.data(), size);
    return true;
}

bool QT_AtomContainerGetParameterData(const QT_AtomContainer& container, unsigned long parentType,
                                      unsigned long childType, std::string& out)
{
    Atom root;
    if (!Parse(container, root))
        return false;
    const Atom* child = Find(root, parentType, childType);
    if (!child || !child->leaf)
        return false;
    out = child->data;
    return true;
}

// True also for an atom that has children, which the two reading functions refuse.
bool QT_AtomContainerHasParameter(const QT_AtomContainer& container, unsigned long parentType,
                                  unsigned long childType)
{
    Atom root;
    return Parse(container, root) && Find(root, parentType, childType) != nullptr;
}

// Replaces the data of an existing leaf, whose length may change, and never creates an atom.
void QT_AtomContainerSetParameter(QT_AtomContainer& container, unsigned long parentType, unsigned long childType,
                                  unsigned long size, const void* data)
{
    Atom root;
    if (!Parse(container, root))
        throw QT_Exception(QT_Exception::kNilPointer);
    Atom* child = Find(root, parentType, childType);
    if (!child || !child->leaf)
        throw QT_Exception(QT_Exception::kNilPointer);
    child->data.assign(static_cast<const char*>(data), size);
    container = Write(root);
}

// Creates the parent and child where they are missing and otherwise overwrites the child. Putting
// 4 bytes under a new parent in an empty container gives sizes 24, 44 and 64, and a string of 76
// bytes.
void QT_AtomContainerInsertParameter(QT_AtomContainer& container, unsigned long parentType, unsigned long childType,
                                     unsigned long size, const void* data)
{
    Atom root;
    if (!Parse(container, root))
        throw QT_Exception(QT_Exception::kNilPointer);
    Atom* parent = &root;
    if (parentType != 0) {
        parent = FindChild(root, uint32_t(parentType));
        if (!parent) {
            Atom made;
            made.type = uint32_t(parentType);
            made.leaf = false;
            // An empty root was parsed as a leaf; left so, WriteAtom would write its empty data
            // and drop the new child.
            root.leaf = false;
            root.children.push_back(std::move(made));
            parent = &root.children.back();
        }
    }
    // An atom that holds data cannot take children, as its data would be lost on writing.
    if (parent->leaf && !parent->data.empty())
        throw QT_Exception(QT_Exception::kNilPointer);
    parent->leaf = false;
    Atom* child = FindChild(*parent, uint32_t(childType));
    if (!child) {
        Atom made;
        made.type = uint32_t(childType);
        parent->children.push_back(std::move(made));
        child = &parent->children.back();
    }
    child->leaf = true;
    // An existing child that had children becomes a leaf and loses them.
    child->children.clear();
    child->data.assign(static_cast<const char*>(data), size);
    container = Write(root);
}
