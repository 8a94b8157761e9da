/*
 * Keeps a vector drawing as two node trees, one for layers and one for text layers, plus a hash
 * table holding each distinct stroke path once. Nodes own their layers, the drawing owns both
 * roots, and layer lookups walk the leaves of a tree in order, bottom to top or back. A stroke
 * enters the table through Insert, Copy or Move, which find or add an entry, list the stroke in it
 * and point the stroke at it; LeaveEntry undoes this and frees an entry whose last stroke has
 * gone. Hashes are made after a path takes its final form, because an entry is searched and
 * removed by its stored hash. Teardown empties the table before the trees, and cloning copies the
 * table before the trees.
 */
#include "vector/drawing/GR_VectorDrawingObj.h"

#include "vector/graphics/GR_Color.h"
#include "vector/text/GR_TextLayer.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

// ---- GR_LayerNode ----

GR_LayerNode::GR_LayerNode(GR_Layer* layer) : m_layer(layer)
{
    if (m_layer)
        m_layer->SetLayerNode(this);
}

// Passing null differs from any held layer, so this deletes the layer along with its node.
GR_LayerNode::~GR_LayerNode() { SetLayer(nullptr); }

void GR_LayerNode::SetLayer(GR_Layer* layer)
{
    // The back pointer is cleared only if it still names this node, since the layer may have been
    // given to another node meanwhile. It is done while the old layer still exists, before the
    // delete below.
    if (m_layer && m_layer->GetLayerNode() == this)
        m_layer->SetLayerNode(nullptr);
    // Setting the layer already held keeps it alive; the back pointer just cleared is then
    // restored below.
    if (layer != m_layer)
        delete m_layer;
    m_layer = layer;
    if (m_layer)
        m_layer->SetLayerNode(this);
}

namespace {
// Walks the leaves after the given node and returns the first of kind N, passing over plain nodes
// without children and leaves of other kinds. The start node itself is not a candidate, so a root
// can be passed to get the first match of its whole tree. Null gives null.
template <class N, class Base>
N* nextOfKind(Base* from)
{
    for (Base* n = from ? from->GetNextLeaf() : nullptr; n; n = n->GetNextLeaf()) {
        if (auto* k = dynamic_cast<N*>(n))
            return k;
    }
    return nullptr;
}

// The mirror of nextOfKind: started at a root, it yields the last match of the tree, which is how
// the top layer is found.
template <class N, class Base>
N* previousOfKind(Base* from)
{
    for (Base* n = from ? from->GetPreviousLeaf() : nullptr; n; n = n->GetPreviousLeaf()) {
        if (auto* k = dynamic_cast<N*>(n))
            return k;
    }
    return nullptr;
}
} // namespace

GR_LayerNode* GR_LayerNode::GetNextLayerNode() { return nextOfKind<GR_LayerNode, UT_Node>(this); }
const GR_LayerNode* GR_LayerNode::GetNextLayerNode() const
{
    return nextOfKind<const GR_LayerNode, const UT_Node>(this);
}
GR_LayerNode* GR_LayerNode::GetPreviousLayerNode() { return previousOfKind<GR_LayerNode, UT_Node>(this); }
const GR_LayerNode* GR_LayerNode::GetPreviousLayerNode() const
{
    return previousOfKind<const GR_LayerNode, const UT_Node>(this);
}

// ---- GR_TextNode ----

GR_TextNode::GR_TextNode(GR_TextLayer* layer) : m_layer(layer)
{
    if (m_layer)
        m_layer->SetTextNode(this);
}

GR_TextNode::~GR_TextNode() { SetTextLayer(nullptr); }

// Same ownership rule as GR_LayerNode::SetLayer: the node owns the text layer, and a different one
// replaces and deletes it.
void GR_TextNode::SetTextLayer(GR_TextLayer* layer)
{
    if (m_layer && m_layer->GetTextNode() == this)
        m_layer->SetTextNode(nullptr);
    if (layer != m_layer)
        delete m_layer;
    m_layer = layer;
    if (m_layer)
        m_layer->SetTextNode(this);
}

GR_TextNode* GR_TextNode::GetNextTextNode() { return nextOfKind<GR_TextNode, UT_Node>(this); }
const GR_TextNode* GR_TextNode::GetNextTextNode() const { return nextOfKind<const GR_TextNode, const UT_Node>(this); }
GR_TextNode* GR_TextNode::GetPreviousTextNode() { return previousOfKind<GR_TextNode, UT_Node>(this); }

// ---- GR_VectorDrawingObj ----

// ---- shared-path registry table ----
// Linear probing in a power-of-two table at most half full; a removal moves
// later slots of the run back, so no slot is ever marked as freed.

GR_VectorDrawingObj::SharedPathRegistry::SharedPathRegistry() = default;

// Frees the entries without touching the strokes that name them; DeleteSharedBezierPaths resets
// those pointers before it lets a registry go.
GR_VectorDrawingObj::SharedPathRegistry::~SharedPathRegistry()
{
    for (const Slot& slot : m_slots)
        delete slot.entry;
}

// The loop has no bound of its own: it ends because a table at most half full has a free slot in
// any run. The hash is compared first, so the costlier path comparison runs just for likely
// matches.
GR_SharedPath* GR_VectorDrawingObj::SharedPathRegistry::FindHashed(const GR_BezierPath2d& path, uint64_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    // With a power-of-two size the mask replaces a modulo: in 16 slots the mask is 15, so hash 35
    // starts at slot 3, and slot 15 is followed by slot 0.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        // A free slot proves the path absent, because Place fills the first free slot from the
        // home slot and Unplace closes the holes it makes.
        if (!slot.entry)
            return nullptr;
        if (slot.hash == hash && GR_BezierPath2d::EquivalentXY(slot.entry->path, path))
            return slot.entry;
    }
}

GR_SharedPath* GR_VectorDrawingObj::SharedPathRegistry::Find(const GR_BezierPath2d& path) const
{
    return FindHashed(path, path.HashXY());
}

// Hands the hash back even when nothing is found, so that EnterPath can store it in the new entry
// without hashing the path again.
GR_SharedPath* GR_VectorDrawingObj::SharedPathRegistry::Search(const GR_BezierPath2d& path, uint64_t& hash)
{
    hash = path.HashXY();
    return FindHashed(path, hash);
}


// Takes the total number of entries, not the number to add. For 100 entries the size doubles from
// 16 to 256, the first power of two that holds twice as many slots. A table already large enough
// is left as it is and does not shrink.
void GR_VectorDrawingObj::SharedPathRegistry::Reserve(std::size_t entries)
{
    std::size_t size = m_slots.empty() ? 16 : m_slots.size();
    while (entries * 2 > size)
        size *= 2;
    if (size != m_slots.size())
        Rehash(size);
}

// No search for an equal path is made here, so the caller must have done one, as EnterPath and
// EnterEntry do; otherwise two entries could hold the same path. The registry owns the entry from
// here on, and the returned pointer is for use without ownership.
GR_SharedPath* GR_VectorDrawingObj::SharedPathRegistry::Add(std::unique_ptr<GR_SharedPath> entry)
{
    GR_SharedPath* raw = entry.release();
    Place({raw->hash, raw});
    return raw;
}

void GR_VectorDrawingObj::SharedPathRegistry::Place(const Slot& slot)
{
    // Grows before the mask is taken, since the home slot depends on the size. In 16 slots the
    // eighth entry still fits (8 * 2 = 16), while the ninth (18 > 16) first doubles the table to
    // 32.
    if ((m_size + 1) * 2 > m_slots.size())
        Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::size_t(slot.hash) & mask;
    while (m_slots[i].entry)
        i = (i + 1) & mask;
    m_slots[i] = slot;
    ++m_size;
}

// Matches by address, not by path, and starts from the stored hash, so an entry's hash must not
// change while it is in the table. On success the entry is deleted and the caller's pointer is
// dead.
bool GR_VectorDrawingObj::SharedPathRegistry::Remove(const GR_SharedPath* entry)
{
    if (m_slots.empty())
        return false;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(entry->hash) & mask; m_slots[i].entry; i = (i + 1) & mask)
        if (m_slots[i].entry == entry) {
            Unplace(i);
            delete entry;
            return true;
        }
    return false;
}

// Empties slot i without breaking searches that used to pass through it. The entry itself is not
// freed here; Remove does that.
void GR_VectorDrawingObj::SharedPathRegistry::Unplace(std::size_t i)
{
    const std::size_t mask = m_slots.size() - 1;
    --m_size;
    // Each later slot of the run moves into the hole unless its home lies
    // cyclically after the hole and up to the slot itself.
    for (std::size_t j = (i + 1) & mask; m_slots[j].entry; j = (j + 1) & mask) {
        // The home is the slot a search for this entry starts from. Moving the entry to a place
        // before its home would hide it from that search.
        const std::size_t home = std::size_t(m_slots[j].hash) & mask;
        // The second form serves a run that wraps round the end. With the hole at 5, an entry at 7
        // with home 4 moves to 5, while one at 6 with home 6 stays. With the hole at 15, an entry
        // at 0 with home 15 moves back, while one with home 0 stays.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays)
            continue;
        // The moved entry leaves a new hole at its old slot, which the rest of the run is then
        // tested against.
        m_slots[i] = m_slots[j];
        i = j;
    }
    // Only the last hole is cleared; the earlier ones were overwritten by the entries moved into
    // them.
    m_slots[i] = Slot();
}

// Changes just the slots: entries keep their addresses, so pointers held by strokes stay valid.
// Homes depend on the mask, so each entry is placed anew. Place is not used because it would count
// the entries a second time in m_size.
void GR_VectorDrawingObj::SharedPathRegistry::Rehash(std::size_t size)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(size);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.entry)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_slots[i].entry)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void GR_VectorDrawingObj::SharedPathRegistry::swap(SharedPathRegistry& o) noexcept
{
    m_slots.swap(o.m_slots);
    std::swap(m_size, o.m_size);
}

GR_VectorDrawingObj::GR_VectorDrawingObj() = default;

GR_VectorDrawingObj::~GR_VectorDrawingObj() { ClearContent(); }

UT_Node* GR_VectorDrawingObj::GetNodeAt(const UT_NodePosition& pos) { return m_root ? pos.GetNode(m_root) : nullptr; }

const UT_Node* GR_VectorDrawingObj::GetNodeAt(const UT_NodePosition& pos) const
{
    return m_root ? pos.GetNode(static_cast<const UT_Node*>(m_root)) : nullptr;
}

UT_Node* GR_VectorDrawingObj::GetTextNodeAt(const UT_NodePosition& pos)
{
    return m_textRoot ? pos.GetNode(m_textRoot) : nullptr;
}

const UT_Node* GR_VectorDrawingObj::GetTextNodeAt(const UT_NodePosition& pos) const
{
    return m_textRoot ? pos.GetNode(static_cast<const UT_Node*>(m_textRoot)) : nullptr;
}

// A position that names a plain group node gives null, as does one that names nothing.
GR_Layer* GR_VectorDrawingObj::GetLayerAt(const UT_NodePosition& pos)
{
    auto* n = dynamic_cast<GR_LayerNode*>(GetNodeAt(pos));
    return n ? n->GetLayer() : nullptr;
}

const GR_Layer* GR_VectorDrawingObj::GetLayerAt(const UT_NodePosition& pos) const
{
    auto* n = dynamic_cast<const GR_LayerNode*>(GetNodeAt(pos));
    return n ? n->GetLayer() : nullptr;
}

// Index 0 is the bottom layer. The walk is linear, and an index past the top gives null: with
// three layers, index 3 runs off the last node just as the count reaches 0.
GR_Layer* GR_VectorDrawingObj::GetLayerAt(unsigned index) const
{
    const GR_LayerNode* n = GetBottomLayerNode();
    for (; n && index; --index)
        n = n->GetNextLayerNode();
    return n ? n->GetLayer() : nullptr;
}

GR_TextLayer* GR_VectorDrawingObj::GetTextLayerAt(unsigned index) const
{
    const GR_TextNode* n = GetBottomTextNode();
    for (; n && index; --index)
        n = n->GetNextTextNode();
    return n ? n->GetTextLayer() : nullptr;
}

int GR_VectorDrawingObj::GetLayerCount() const
{
    int count = 0;
    for (const GR_LayerNode* n = GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        ++count;
    return count;
}

int GR_VectorDrawingObj::GetTextLayerCount() const
{
    int count = 0;
    for (const GR_TextNode* n = GetBottomTextNode(); n; n = n->GetNextTextNode())
        ++count;
    return count;
}

GR_LayerNode* GR_VectorDrawingObj::GetBottomLayerNode()
{
    return m_root ? nextOfKind<GR_LayerNode, UT_Node>(m_root) : nullptr;
}

const GR_LayerNode* GR_VectorDrawingObj::GetBottomLayerNode() const
{
    return m_root ? nextOfKind<const GR_LayerNode, const UT_Node>(m_root) : nullptr;
}

GR_LayerNode* GR_VectorDrawingObj::GetTopLayerNode()
{
    return m_root ? previousOfKind<GR_LayerNode, UT_Node>(m_root) : nullptr;
}

const GR_LayerNode* GR_VectorDrawingObj::GetTopLayerNode() const
{
    return m_root ? previousOfKind<const GR_LayerNode, const UT_Node>(m_root) : nullptr;
}

GR_TextNode* GR_VectorDrawingObj::GetBottomTextNode()
{
    return m_textRoot ? nextOfKind<GR_TextNode, UT_Node>(m_textRoot) : nullptr;
}

const GR_TextNode* GR_VectorDrawingObj::GetBottomTextNode() const
{
    return m_textRoot ? nextOfKind<const GR_TextNode, const UT_Node>(m_textRoot) : nullptr;
}

GR_TextNode* GR_VectorDrawingObj::GetTopTextNode()
{
    return m_textRoot ? previousOfKind<GR_TextNode, UT_Node>(m_textRoot) : nullptr;
}

GR_Layer* GR_VectorDrawingObj::GetBottomLayer()
{
    GR_LayerNode* n = GetBottomLayerNode();
    return n ? n->GetLayer() : nullptr;
}

GR_Layer* GR_VectorDrawingObj::GetTopLayer()
{
    GR_LayerNode* n = GetTopLayerNode();
    return n ? n->GetLayer() : nullptr;
}

// A tree holding nothing but group nodes counts as having no layer.
bool GR_VectorDrawingObj::HasAnyLayer() const { return GetBottomLayerNode() || GetBottomTextNode(); }

// The first index is not read, the middle ones descend through children, and the last is the place
// among siblings: {0, 2, 1} goes into the root's child 2, right after that node's child 0. On
// success the tree owns the node, which must come from new because Erase deletes it; on false it
// stays with the caller.
bool GR_VectorDrawingObj::InsertInTree(UT_Node*& root, const UT_NodePosition& pos, UT_Node& node)
{
    const auto& idx = pos.Indexes();
    if (idx.size() < 2)
        return false;
    // The first place directly under the root is the one position that can start a tree; any other
    // needs a root to exist.
    if (idx.size() == 2 && idx[1] == 0) {
        if (!root)
            root = new UT_Node();
        root->PreAppendChild(node);
        UpdateModificationFlags();
        return true;
    }
    if (!root)
        return false;
    UT_Node* parent = root;
    // Stops before the last index, and ends early with a null parent when a child on the way does
    // not exist.
    for (std::size_t i = 1; parent && i + 1 < idx.size(); ++i)
        parent = parent->GetChildAt(idx[i]);
    if (!parent)
        return false;
    const unsigned k = idx.back();
    if (k == 0) {
        parent->PreAppendChild(node);
    } else {
        // The place may be at most one past the last child: with two children, 2 appends after
        // child 1, while 3 finds no child 2 and fails.
        UT_Node* before = parent->GetChildAt(k - 1);
        if (!before)
            return false;
        before->AddAfter(node);
    }
    UpdateModificationFlags();
    return true;
}

bool GR_VectorDrawingObj::InsertNodeAt(const UT_NodePosition& pos, UT_Node& node)
{
    return InsertInTree(m_root, pos, node);
}

bool GR_VectorDrawingObj::InsertTextNodeAt(const UT_NodePosition& pos, UT_Node& node)
{
    return InsertInTree(m_textRoot, pos, node);
}

// The node's topmost ancestor tells which of the two trees it belongs to; a node of another
// drawing or a detached one is left alone and gives false.
bool GR_VectorDrawingObj::Erase(UT_Node* node)
{
    if (!node)
        return false;
    UT_Node* top = node->GetRootnode();
    for (UT_Node** root : {&m_root, &m_textRoot}) {
        if (!*root || top != *root)
            continue;
        UpdateModificationFlags();
        // The root pointer is cleared before the delete, so the check for an emptied root below
        // does not read a freed node.
        if (node == *root)
            *root = nullptr;
        delete node;
        // Only the root is pruned. A group that loses its last child stays in the tree.
        if (*root && !(*root)->GetFirstChild()) {
            delete *root;
            *root = nullptr;
        }
        return true;
    }
    return false;
}

// ---- queries ----

GR_Box2d GR_VectorDrawingObj::GetBox() const
{
    GR_Box2d box;
    // Layer nodes must hold a layer here, whereas text nodes may be empty and are skipped below.
    for (const GR_LayerNode* n = GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        box.Add(n->GetLayer()->GetBox());
    for (const GR_TextNode* t = GetBottomTextNode(); t; t = t->GetNextTextNode()) {
        if (!t->GetTextLayer())
            continue;
        GR_Point2d corners[4];
        t->GetTextLayer()->getTransfoBox(corners);
        // Adding each corner of the placed box keeps a rotated text within the result.
        for (const GR_Point2d& c : corners)
            box.AddClosed(c);
    }
    return box;
}

bool GR_VectorDrawingObj::IsIntersecting(const GR_BezierPath2d& path) const
{
    // Any entry meeting the path answers: the order of the entries cannot
    // change the answer.
    for (const GR_SharedPath* entry : m_sharedPaths) {
        // Either test is enough, because a path can lie inside another without crossing it.
        if (entry->path.IsInside(path, GR_Constants::NonZero) || entry->path.IsIntersecting(path, true))
            return true;
    }
    // No stroke was met by this point, so the path crosses no face boundary and its first point
    // can answer for all of it. The count guards against an empty path, which has no first point.
    if (path.GetNumPointsOnCurve() > 0 && FindContainingContour(path.GetFromPoint()))
        return true;
    // A text layer is hit through the outline of its placed box.
    for (const GR_TextNode* t = GetBottomTextNode(); t; t = t->GetNextTextNode()) {
        if (!t->GetTextLayer())
            continue;
        GR_Point2d corners[4];
        t->GetTextLayer()->getTransfoBox(corners);
        GR_BezierPath2d outline;
        for (const GR_Point2d& c : corners)
            outline.Append(c, true);
        if (outline.IsInside(path, GR_Constants::NonZero) || outline.IsIntersecting(path, true))
            return true;
    }
    return false;
}

// Searches from the top layer down, so the uppermost coloured contour wins. An uncoloured contour
// at the point lets the search go on to the layer below.
GR_Contour* GR_VectorDrawingObj::FindContainingContour(const GR_Point2d& p) const
{
    for (const GR_LayerNode* n = GetTopLayerNode(); n; n = n->GetPreviousLayerNode()) {
        GR_Contour* c = n->GetLayer()->FindContainingContour(p);
        if (c && c->GetInsideColor())
            return c;
    }
    return nullptr;
}

// Checks that neighbouring pieces of topology agree on colour, layer by layer, and stops at the
// first mismatch. A drawing without layers or colours is coherent.
bool GR_VectorDrawingObj::IsColorCoherent() const
{
    for (const GR_LayerNode* n = GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        const GR_Layer* layer = n->GetLayer();
        // Colours come from the strokes: where none holds one, every face
        // and side is without, and the layer's topology need not be built.
        bool coloured = false;
        for (const GR_VectorStroke* s : layer->GetStrokes())
            if (s->HasColor()) {
                coloured = true;
                break;
            }
        if (!coloured)
            continue;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            const GR_Contour* contour = *it;
            // Colours are compared by object here, so two separate objects with the same ID count
            // as different; IsColorUsed compares IDs instead.
            const GR_Color* c = contour->GetInsideColor().get();
            if (contour->IsOutlineContour()) {
                const GR_Contour* parent = contour->GetComponent()->GetParentContour();
                // An outline must have the colour of the contour around its component. With no
                // contour around it, it must have none.
                if (parent ? parent->GetInsideColor().get() != c : c != nullptr)
                    return false;
            }
            for (const GR_Component* child : contour->GetChildren()) {
                // The same relation seen from the enclosing contour: the outline of a component
                // lying in it must carry its colour.
                if (child->GetOutline() && child->GetOutline()->GetInsideColor().get() != c)
                    return false;
            }
            for (const GR_StrokeAccess& a : contour->GetWalk()) {
                // Each stroke side walked along the contour must hold the very colour the contour
                // reports.
                if (a.GetInsideColor().get() != c)
                    return false;
            }
        }
    }
    return true;
}

// Looks at the colours of contours, so one held by strokes but filling no contour is not reported.
bool GR_VectorDrawingObj::IsColorUsed(const CM_ColorId_t& id) const
{
    for (const GR_LayerNode* n = GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        const GR_Layer* layer = n->GetLayer();
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            const GR_Color* c = (*it)->GetInsideColor().get();
            if (c && c->GetColorID() == id)
                return true;
        }
    }
    return false;
}

void GR_VectorDrawingObj::GetAllDataStrokes(std::vector<GR_StrokeData*>& out) const
{
    // Drops old pointers without deleting them, so data from an earlier call must be freed before
    // the vector is passed in again.
    out.clear();
    for (const GR_LayerNode* n = GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            auto* data = new GR_StrokeData();
            s->GetStrokeData(*data);
            out.push_back(data);
        }
    }
}

// ---- content ----

namespace {
// The layer tree under node, copied into drawing; false at a text node.
bool cloneTree(const UT_Node& node, GR_VectorDrawingObj& drawing, std::unique_ptr<UT_Node>& out)
{
    // One text node abandons the whole clone; the unique pointers free whatever part of the tree
    // was already built.
    if (dynamic_cast<const GR_TextNode*>(&node))
        return false;
    if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node))
        out = std::make_unique<GR_LayerNode>(layerNode->GetLayer()->CloneInto(&drawing));
    else
        out = std::make_unique<UT_Node>();
    for (const UT_Node* c = node.GetFirstChild(); c; c = c->GetNext()) {
        std::unique_ptr<UT_Node> child;
        if (!cloneTree(*c, drawing, child))
            return false;
        // The parent takes ownership of the finished child, so deleting the top of the copy frees
        // everything below it.
        out->AppendChild(*child.release());
    }
    return true;
}
} // namespace

std::unique_ptr<GR_VectorDrawingObj> GR_VectorDrawingObj::CloneContent() const
{
    // A drawing whose text tree exists or whose self-merge is pending is refused before any work
    // is done.
    if (m_textRoot || m_selfMerge != NoMerge)
        return nullptr;
    auto copy = std::make_unique<GR_VectorDrawingObj>();
    // Each entry the layers' strokes use names its copy while the copy runs;
    // a mark first tells the entries used from the others (a sorted list or
    // a set of ten thousand entries costs more than the copy).
    static GR_SharedPath s_used;
    // The copy field of an entry goes from null to the mark to the real copy. This destructor sets
    // it back to null on every way out, including the early null returns, so the next clone starts
    // clean. Since the field lives in the source's entries, two clones of one drawing must not run
    // at the same time.
    struct Scratch {
        std::vector<const GR_SharedPath*> marked;
        ~Scratch()
        {
            for (const GR_SharedPath* entry : marked)
                entry->copy = nullptr;
        }
    } scratch;
    for (const GR_LayerNode* n = GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            const GR_SharedPath* entry = s->GetSharedPath();
            if (!entry || s->GetDrawing() != this)
                return nullptr;
            // Strokes can share an entry, so it is listed just the first time; the list then
            // counts distinct entries, as the comparison with the copied count needs.
            if (!entry->copy) {
                entry->copy = &s_used;
                scratch.marked.push_back(entry);
            }
        }
    // CopyInto replaces each mark with the address of the copy. If five entries were marked but
    // four lie in this registry, 4 differs from 5 and the clone is given up.
    const std::size_t copied =
        m_sharedPaths.CopyInto(copy->m_sharedPaths, [](const GR_SharedPath* entry) { return entry->copy == &s_used; });
    // A stroke naming an entry of another registry: no direct copy.
    if (copied != scratch.marked.size())
        return nullptr;
    // The tree comes after the registry because by now each used entry names its copy.
    if (m_root) {
        std::unique_ptr<UT_Node> root;
        if (!cloneTree(*m_root, *copy, root))
            return nullptr;
        copy->m_root = root.release();
    }
    return copy;
}

// Leaves the drawing empty but usable again; the pivot is kept.
void GR_VectorDrawingObj::ClearContent()
{
    UpdateModificationFlags();
    // The registry goes as a whole before the graph: the strokes freed with
    // their layers then have no entry to leave one by one (a search of the
    // registry each).
    DeleteSharedBezierPaths();
    DeleteGraph();
    DeleteSharedBezierPaths();
    m_selfMerge = NoMerge;
}

void GR_VectorDrawingObj::DeleteGraph()
{
    UT_Node* root = m_root;
    // The member is cleared before the delete, so anything run by the node destructors finds no
    // root instead of a half-destroyed tree.
    m_root = nullptr;
    delete root;
    UT_Node* textRoot = m_textRoot;
    m_textRoot = nullptr;
    delete textRoot;
}

void GR_VectorDrawingObj::DeleteSharedBezierPaths()
{
    SharedPathRegistry paths;
    // After the swap the drawing's registry is empty at once, while the entries live until the
    // local one goes out of scope, past the loop that reads them. A stroke erased later has a null
    // entry, and LeaveEntry returns early.
    paths.swap(m_sharedPaths);
    // Strokes still naming an entry (owned by someone else) forget it.
    for (GR_SharedPath* entry : paths) {
        for (GR_VectorStroke* s : entry->strokes)
            s->m_shared = nullptr;
    }
}

// ---- shared-path registry ----

GR_SharedPath* GR_VectorDrawingObj::EnterPath(const GR_BezierPath2d& path)
{
    // The path is taken as it is, without rounding, since Copy and Move pass the path of an
    // existing stroke. The caller must then list its stroke in the entry, because an entry is
    // removed when its last stroke leaves.
    uint64_t hash = 0;
    if (GR_SharedPath* found = m_sharedPaths.Search(path, hash))
        return found;
    auto entry = std::make_unique<GR_SharedPath>();
    entry->path = path;
    entry->box = entry->path.GetBox();
    entry->hash = hash;
    return m_sharedPaths.Add(std::move(entry));
}

GR_SharedPath* GR_VectorDrawingObj::EnterEntry(std::unique_ptr<GR_SharedPath> entry, bool boxed)
{
    // When an equal path is already held, the new entry is freed on return, so callers must go on
    // with the returned pointer.
    if (GR_SharedPath* found = m_sharedPaths.Find(entry->path, entry->hash))
        return found;
    // Making the box this late spares the work for a path that turns out to be shared.
    if (!boxed)
        entry->box = entry->path.GetBox();
    return m_sharedPaths.Add(std::move(entry));
}

void GR_VectorDrawingObj::LeaveEntry(GR_VectorStroke* stroke)
{
    GR_SharedPath* entry = stroke->m_shared;
    stroke->m_shared = nullptr;
    if (!entry)
        return;
    entry->strokes.erase(stroke);
    // The last stroke to leave deletes the entry and its path with it, so references to that path
    // end here.
    if (entry->strokes.empty())
        m_sharedPaths.Remove(entry);
}

namespace {
// Makes the path ready in the entry it will have when new, so it is copied
// once; whether the entry's box is made.
inline bool PrepareEntry(GR_SharedPath& fresh, const GR_BezierPath2d& source, bool boxAlways)
{
    GR_BezierPath2d& path = fresh.path;
    // A polyline is copied, rounded, compacted and boxed in one pass.
    if (path.AssignRoundedPolyline(source, GR_ROUND_STEP, fresh.box, fresh.hash))
        return true;
    path = source;
    // Rounding comes before hashing so that paths differing by less than the rounding can meet in
    // one entry.
    path.Round(GR_ROUND_STEP);
    // Only a curve of degree two or more can fall to a line: a polyline's
    // segments are lines already.
    if (!path.IsPolyline())
        path.Straighten();
    path.OptimizeMemory();
    // The hash must follow the last change to the path, or a search for the same content would
    // start elsewhere and miss it.
    fresh.hash = path.HashXY();
    if (!boxAlways)
        return false;
    fresh.box = path.GetBox();
    return true;
}
} // namespace

// Needs no drawing: the entry belongs to the result until Insert hands it to a registry.
GR_PreparedPath GR_PreparedPath::Make(const GR_BezierPath2d& source, bool boxAlways)
{
    GR_PreparedPath out;
    out.entry = std::make_unique<GR_SharedPath>();
    out.boxed = PrepareEntry(*out.entry, source, boxAlways);
    return out;
}

GR_PreparedPath GR_PreparedPath::MakePolylinePiece(const GR_BezierPath2d& polyline, double a, double b,
                                                   const GR_Point2d* from, const GR_Point2d* to)
{
    GR_PreparedPath out;
    auto entry = std::make_unique<GR_SharedPath>();
    // A refused piece returns with a null entry, which the caller must check for, because Insert
    // passes the entry on to code that reads it.
    if (!entry->path.AssignRoundedPolylinePiece(polyline, a, b, from, to, GR_ROUND_STEP, entry->box, entry->hash))
        return out;
    out.entry = std::move(entry);
    out.boxed = true;
    return out;
}

// The stroke must not hold an entry already: its pointer is overwritten, and the old entry would
// go on listing it.
void GR_VectorDrawingObj::Insert(GR_VectorStroke* stroke, const GR_StrokeData& data)
{
    auto fresh = std::make_unique<GR_SharedPath>();
    const bool boxed = PrepareEntry(*fresh, data.GetPath(), false);
    GR_SharedPath* entry = EnterEntry(std::move(fresh), boxed);
    entry->strokes.insert(stroke);
    stroke->m_shared = entry;
}

void GR_VectorDrawingObj::Insert(GR_VectorStroke* stroke, GR_PreparedPath&& path)
{
    GR_SharedPath* entry = EnterEntry(std::move(path.entry), path.boxed);
    entry->strokes.insert(stroke);
    stroke->m_shared = entry;
}

void GR_VectorDrawingObj::Copy(GR_VectorStroke* stroke, const GR_VectorStroke* source)
{
    GR_SharedPath* entry = nullptr;
    // Within one drawing the entry is shared directly, with no hashing or search; a source from
    // elsewhere has its path looked up here.
    if (source->GetDrawing() == this && source->m_shared)
        entry = source->m_shared;
    else
        entry = EnterPath(source->GetPath());
    entry->strokes.insert(stroke);
    stroke->m_shared = entry;
}

void GR_VectorDrawingObj::Move(GR_VectorStroke* stroke)
{
    GR_VectorDrawingObj* old = stroke->GetDrawing();
    if (old == this)
        return;
    // The new entry is made before the old one is left, since the path read here may belong to an
    // entry that LeaveEntry deletes.
    GR_SharedPath* entry = EnterPath(stroke->GetPath());
    entry->strokes.insert(stroke);
    if (old)
        old->LeaveEntry(stroke);
    // Set last because LeaveEntry clears this pointer.
    stroke->m_shared = entry;
}

// Takes the stroke out of the registry; the stroke object itself is not deleted.
void GR_VectorDrawingObj::Erase(GR_VectorStroke* stroke) { LeaveEntry(stroke); }

const GR_BezierPath2d* GR_VectorDrawingObj::GetLoadedPath(unsigned index) const
{
    // The map exists just while a load runs, so at other times every index gives null, as an
    // unregistered one does during a load.
    if (!m_loadedPaths)
        return nullptr;
    auto it = m_loadedPaths->find(index);
    return it == m_loadedPaths->end() ? nullptr : it->second;
}
