#pragma once
// A vector drawing: a tree of layers (plain nodes group them, GR_LayerNode
// leaves hold them) and a tree of rich-text layers, plus the registry of the
// distinct stroke paths it holds, each kept once and shared by the strokes
// whose paths are equal.
//
// Layer order is the depth-first order of the leaves that are layer nodes:
// the first is the bottom layer, the last the top layer.

#include "core/base/UT_Node.h"
#include "document/colour/CM_ColorRecoveryInfo.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/drawing/GR_Layer.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

class GR_TextLayer;
class GR_Contour;

class GR_LayerNode : public UT_Node {
public:
    // Holds the layer (not null) and points it back at this node.
    explicit GR_LayerNode(GR_Layer* layer);
    ~GR_LayerNode() override;

    GR_Layer* GetLayer() const { return m_layer; }
    // Deletes the held layer when it differs from the new one.
    void SetLayer(GR_Layer* layer);
    GR_LayerNode* GetNextLayerNode();
    const GR_LayerNode* GetNextLayerNode() const;
    GR_LayerNode* GetPreviousLayerNode();
    const GR_LayerNode* GetPreviousLayerNode() const;

private:
    GR_Layer* m_layer = nullptr;
};

class GR_TextNode : public UT_Node {
public:
    explicit GR_TextNode(GR_TextLayer* layer);
    ~GR_TextNode() override;

    GR_TextLayer* GetTextLayer() const { return m_layer; }
    void SetTextLayer(GR_TextLayer* layer);
    GR_TextNode* GetNextTextNode();
    const GR_TextNode* GetNextTextNode() const;
    GR_TextNode* GetPreviousTextNode();

private:
    GR_TextLayer* m_layer = nullptr;
};

class GR_VectorDrawingObj : public GR_DrawingObj {
public:
    // The registry: each distinct path once, found by a hash of its content
    // and told from others with the path order's own equivalence. Nothing
    // reads the entries in an order, so they are kept in an open table of
    // slots instead of tree nodes. Owns its entries.
    //
    // A path with a coordinate that is not a number finds only an entry of
    // the same hash, so one with the same coordinates: it never takes the
    // path of another stroke.
    class SharedPathRegistry {
    public:
        struct Slot {
            uint64_t hash = 0;
            GR_SharedPath* entry = nullptr;
        };
        // The entries in no particular order.
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = GR_SharedPath*;
            using difference_type = std::ptrdiff_t;
            using pointer = GR_SharedPath* const*;
            using reference = GR_SharedPath* const&;
            const_iterator() = default;
            const_iterator(const Slot* at, const Slot* end) : m_at(at), m_end(end) { Skip(); }
            reference operator*() const { return m_at->entry; }
            const_iterator& operator++()
            {
                ++m_at;
                Skip();
                return *this;
            }
            bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
            bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

        private:
            void Skip()
            {
                while (m_at != m_end && !m_at->entry)
                    ++m_at;
            }
            const Slot* m_at = nullptr;
            const Slot* m_end = nullptr;
        };

        SharedPathRegistry();
        SharedPathRegistry(const SharedPathRegistry&) = delete;
        SharedPathRegistry& operator=(const SharedPathRegistry&) = delete;
        ~SharedPathRegistry();

        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        // The table's slots by number, for reading shares of them apart:
        // the entry in a slot, null where it is free.
        std::size_t SlotCount() const { return m_slots.size(); }
        GR_SharedPath* EntryAt(std::size_t slot) const { return m_slots[slot].entry; }
        const_iterator begin() const { return {m_slots.data(), m_slots.data() + m_slots.size()}; }
        const_iterator end() const { return {m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()}; }
        // The entry a stroke of this path would share; null if none.
        GR_SharedPath* Find(const GR_BezierPath2d& path) const;
        // The same for a path whose hash is made.
        GR_SharedPath* Find(const GR_BezierPath2d& path, uint64_t hash) const { return FindHashed(path, hash); }
        // The same, also giving the path's hash for Add.
        GR_SharedPath* Search(const GR_BezierPath2d& path, uint64_t& hash);
        // Room for this many entries without growing.
        void Reserve(std::size_t entries);
        // Loads the slot a path of this hash is searched from.
        void Prefetch(uint64_t hash) const
        {
            if (!m_slots.empty())
                __builtin_prefetch(&m_slots[std::size_t(hash) & (m_slots.size() - 1)]);
        }
        // Takes an entry whose path found none, its hash set.
        GR_SharedPath* Add(std::unique_ptr<GR_SharedPath> entry);
        // Deletes the entry when its search finds it (false if not).
        bool Remove(const GR_SharedPath* entry);
        // This registry's entries copied into the other (empty) one, those
        // the filter takes; each copy is named in its original's copy field.
        template <class Filter>
        std::size_t CopyInto(SharedPathRegistry& to, Filter&& take) const;
        void swap(SharedPathRegistry& o) noexcept;

    private:
        GR_SharedPath* FindHashed(const GR_BezierPath2d& path, uint64_t hash) const;
        void Place(const Slot& slot);
        void Unplace(std::size_t slot);
        // To a table of this many slots (a power of two, room for all).
        void Rehash(std::size_t size);

        std::vector<Slot> m_slots;
        std::size_t m_size = 0;
    };

    enum SelfMergeMode : uint8_t { NoMerge = 0, LegacyMerge = 1, ImportMerge = 2 };

    GR_VectorDrawingObj();
    ~GR_VectorDrawingObj() override;

    // ---- trees ----
    UT_Node* GetRootnode() const { return m_root; }
    const UT_Node* GetConstRootnode() const { return m_root; }
    UT_Node* GetTextRootnode() const { return m_textRoot; }
    UT_Node* GetNodeAt(const UT_NodePosition& pos);
    const UT_Node* GetNodeAt(const UT_NodePosition& pos) const;
    UT_Node* GetTextNodeAt(const UT_NodePosition& pos);
    const UT_Node* GetTextNodeAt(const UT_NodePosition& pos) const;
    GR_Layer* GetLayerAt(const UT_NodePosition& pos);
    const GR_Layer* GetLayerAt(const UT_NodePosition& pos) const;
    GR_Layer* GetLayerAt(unsigned index) const;
    GR_TextLayer* GetTextLayerAt(unsigned index) const;
    int GetLayerCount() const;
    int GetTextLayerCount() const;
    GR_LayerNode* GetBottomLayerNode();
    const GR_LayerNode* GetBottomLayerNode() const;
    GR_LayerNode* GetTopLayerNode();
    const GR_LayerNode* GetTopLayerNode() const;
    GR_TextNode* GetBottomTextNode();
    const GR_TextNode* GetBottomTextNode() const;
    GR_TextNode* GetTopTextNode();
    const GR_LayerNode* LayerBegin() const { return GetBottomLayerNode(); }
    const GR_TextNode* TextLayerBegin() const { return GetBottomTextNode(); }
    GR_Layer* GetBottomLayer();
    GR_Layer* GetTopLayer();
    bool HasAnyLayer() const;
    // The position needs at least two indexes; false when the sibling before
    // the place does not exist (nothing changes).
    bool InsertNodeAt(const UT_NodePosition& pos, UT_Node& node);
    bool InsertTextNodeAt(const UT_NodePosition& pos, UT_Node& node);
    // Deletes the node with its subtree; a root left without children goes too.
    bool Erase(UT_Node* node);

    // ---- queries ----
    GR_Box2d GetBox() const;
    GR_Box2d GetWorldBBox() const override { return GetBox(); }
    GR_Box2d GetDeviceBBox(CGraphicOps&) const override { return GR_Box2d(); }
    void GetSnapData(GR_SnapData&) const override {}
    bool IsIntersecting(const GR_BezierPath2d& path) const override;
    GR_Contour* FindContainingContour(const GR_Point2d& p) const;
    bool IsColorCoherent() const;
    bool IsColorUsed(const CM_ColorId_t& id) const;
    // New stroke data (the caller owns it) per stroke, in layer and list order.
    void GetAllDataStrokes(std::vector<GR_StrokeData*>& out) const;

    // ---- content ----
    void ClearContent();
    void DeleteGraph();
    void DeleteSharedBezierPaths();
    const SharedPathRegistry& GetSharedPaths() const { return m_sharedPaths; }
    // Room in the registry for this many more paths: a builder about to
    // make that many strokes spares it the growing.
    void ReserveSharedPaths(std::size_t more) { m_sharedPaths.Reserve(m_sharedPaths.size() + more); }
    void PrefetchSharedPath(uint64_t hash) const { m_sharedPaths.Prefetch(hash); }
    uint8_t GetSelfMergeMode() const { return m_selfMerge; }
    void SetSelfMergeMode(uint8_t mode) { m_selfMerge = mode; }
    bool HasPivot() const { return m_pivotSet; }
    GR_Point2d GetPivot() const { return {m_pivotX, m_pivotY}; }
    // Sets the pivot and marks it set (a vector element hands new drawings its own).
    void SetPivot(double x, double y)
    {
        m_pivotX = x;
        m_pivotY = y;
        m_pivotSet = true;
    }

    // A copy of the content made directly, as a store and load in the same
    // scene would give it (no pivot, the same colour objects shared): layers
    // with their strokes, joints and current topology. Null for what only a
    // load reproduces: text layers, or a self-merge still pending.
    std::unique_ptr<GR_VectorDrawingObj> CloneContent() const;

    // ---- shared-path registry (used by GR_VectorStroke) ----
    void Insert(GR_VectorStroke* stroke, const GR_StrokeData& data);
    void Insert(GR_VectorStroke* stroke, GR_PreparedPath&& path);
    void Copy(GR_VectorStroke* stroke, const GR_VectorStroke* source);
    void Move(GR_VectorStroke* stroke);
    void Erase(GR_VectorStroke* stroke);

    // ---- record ----
    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;
    void StoreGraph(CPersistentStore& store) const;
    void LoadGraph(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused);
    void StoreNode(CPersistentStore& store, const UT_Node& node) const;
    UT_Node* LoadNode(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused, unsigned depth = 0);

    // The colour-recovery records of the colours the drawing uses, as the
    // store's palette list resolves them (empty without a palette list).
    void BuildColorRecoveryMap(CPersistentStore& store, CM_ColorRecoveryMap& map) const;

    // The paths this drawing's load registered in the store, by index:
    // a shared-path reference may name only these.
    const GR_BezierPath2d* GetLoadedPath(unsigned index) const;
    void RegisterLoadedPath(CPersistentStore& store, const GR_BezierPath2d* path);

    // Whether the current project is of the sibling product; the loader sets
    // the store's flag from it. Installed by the document layer.
    static inline bool (*s_isSiblingProduct)() = nullptr;
    // Cuts the strokes of a drawing flagged for self-merge against each other
    // and clears the flag; installed by the edit facade. The loader runs it at
    // once when the drawing is not colour-coherent and the store has palettes.
    static inline void (*s_selfMergeHook)(GR_VectorDrawingObj&, CM_PaletteList*, const AS_DopeSheetId&) = nullptr;

private:
    friend class GR_VectorDrawingObjFriend;
    GR_SharedPath* EnterPath(const GR_BezierPath2d& path);
    // The same for an entry made ready by the caller, its hash set: kept
    // when its path is new, else dropped for the equal entry already held.
    // Boxed: the caller made the entry's box with its path.
    GR_SharedPath* EnterEntry(std::unique_ptr<GR_SharedPath> entry, bool boxed);
    void LeaveEntry(GR_VectorStroke* stroke);
    bool InsertInTree(UT_Node*& root, const UT_NodePosition& pos, UT_Node& node);

    bool m_pivotSet = false;
    double m_pivotX = 0.0;
    double m_pivotY = 0.0;
    UT_Node* m_root = nullptr;
    UT_Node* m_textRoot = nullptr;
    SharedPathRegistry m_sharedPaths;
    uint8_t m_selfMerge = NoMerge;
    // Only while a load runs.
    std::map<unsigned, const GR_BezierPath2d*>* m_loadedPaths = nullptr;
};

template <class Filter>
std::size_t GR_VectorDrawingObj::SharedPathRegistry::CopyInto(SharedPathRegistry& to, Filter&& take) const
{
    std::size_t copied = 0;
    const auto copyOne = [&](const GR_SharedPath* entry) {
        auto fresh = std::make_unique<GR_SharedPath>();
        fresh->path = entry->path;
        fresh->box = entry->box;
        fresh->hash = entry->hash;
        GR_SharedPath* raw = fresh.get();
        to.Place({raw->hash, raw});
        fresh.release();
        entry->copy = raw;
        ++copied;
        return raw;
    };
    // The entries are distinct: so are their copies.
    for (const GR_SharedPath* entry : *this)
        if (take(entry))
            copyOne(entry);
    return copied;
}

// Records of the pieces of a drawing.
CPersistentStore& operator<<(CPersistentStore& store, const UT_SharedPtr<GR_Color>& color);
// A colour reference: null, an object read here (one not a colour gives
// null) or an index naming a colour read before in this store.
CPersistentStore& operator>>(CPersistentStore& store, UT_SharedPtr<GR_Color>& color);
CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryMap& map);
// The caller owns the colour objects of the records read.
CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryMap& map);

class GR_VectorDrawingObjFriend {
public:
    static bool InsertNodeInVectorDrawing(GR_VectorDrawingObj* d, const UT_NodePosition& pos, UT_Node& node)
    {
        return d->InsertNodeAt(pos, node);
    }
    static void SetImportedfileMergeFlag(GR_VectorDrawingObj* d) { d->m_selfMerge = GR_VectorDrawingObj::ImportMerge; }
    static bool IsDrawingColorCoherent(GR_VectorDrawingObj* d) { return d->IsColorCoherent(); }
};
