#pragma once
// One layer of a vector drawing: its strokes in insertion order, the joints
// at their ends (always current) and the topology derived from them on
// demand (contours, components, nesting; discarded on every insertion or
// erasure of a stroke).

#include "vector/geometry/GR_LineStyle.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/UT_List.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class GR_LayerNode;
class GR_VectorDrawingObj;

// Hears, while attached to a layer, every change of the layer's record: a
// stroke linked (after), a stroke about to be unlinked, a linked stroke's
// stored attributes about to change. The undo capture keeps with it what a
// change of a few strokes of a dense layer needs to be taken back.
class GR_LayerJournal {
public:
    virtual ~GR_LayerJournal() = default;
    virtual void Inserted(GR_VectorStroke* stroke) = 0;
    virtual void Erasing(GR_VectorStroke* stroke) = 0;
    virtual void Changing(GR_VectorStroke* stroke) = 0;
    // The layer is being destroyed: the journal is detached.
    virtual void LayerGone() = 0;
};

// The nodes of one layer's joints, cut from blocks the layer owns: a dense
// layer makes and drops joints by the thousand, each an allocation of its
// own otherwise. A freed node is kept for the next; the blocks go with the
// layer. One node size only: the first asked for.
class GR_JointNodePool {
public:
    GR_JointNodePool() = default;
    GR_JointNodePool(const GR_JointNodePool&) = delete;
    GR_JointNodePool& operator=(const GR_JointNodePool&) = delete;

    // Whether nodes of this size come from the pool.
    bool Takes(std::size_t size)
    {
        if (m_size == 0 && size >= sizeof(FreeNode))
            m_size = size;
        return size == m_size;
    }
    void* Allocate()
    {
        if (FreeNode* node = m_free) {
            m_free = node->next;
            return node;
        }
        if (m_at == m_end)
            AddBlock();
        void* node = m_at;
        m_at += m_size;
        return node;
    }
    void Free(void* node)
    {
        auto* freed = static_cast<FreeNode*>(node);
        freed->next = m_free;
        m_free = freed;
    }

private:
    struct FreeNode {
        FreeNode* next;
    };
    void AddBlock();

    std::size_t m_size = 0;
    FreeNode* m_free = nullptr;
    char* m_at = nullptr;
    char* m_end = nullptr;
    std::vector<std::unique_ptr<char[]>> m_blocks;
};

// Allocates a layer's joint nodes from its pool; anything else as usual.
template <class T>
struct GR_JointAllocator {
    using value_type = T;
    explicit GR_JointAllocator(GR_JointNodePool* p) : pool(p) {}
    template <class U>
    GR_JointAllocator(const GR_JointAllocator<U>& o) : pool(o.pool)
    {
    }
    T* allocate(std::size_t n)
    {
        if (n == 1 && pool->Takes(sizeof(T)))
            return static_cast<T*>(pool->Allocate());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        if (n == 1 && pool->Takes(sizeof(T)))
            pool->Free(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const GR_JointAllocator<U>& o) const
    {
        return pool == o.pool;
    }
    template <class U>
    bool operator!=(const GR_JointAllocator<U>& o) const
    {
        return pool != o.pool;
    }
    GR_JointNodePool* pool;
};

class GR_Layer {
public:
    // Which tool made the layer; the model treats all alike.
    enum LayerType : int {
        General = 0,
        PaintContours = 1,
        Brush = 2,
        Pencil = 3,
        Rectangle = 4,
        Ellipse = 5,
        Polyline = 6,
        StrokeTool = 7,
        GapClosing = 8,
        CentreLine = 9,
        Line = 10,
        ImportedArt = 101,
        VectorisedBitmap = 102
    };

    using StrokeList = UT_List<GR_VectorStroke*>;
    using ContourVector = std::vector<GR_Contour*>;
    using ComponentVector = std::vector<GR_Component*>;

    struct JointLessXY {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const { return GR_Point2d::PointLessXY(a, b); }
    };
    using JointMap =
        std::map<GR_Point2d, GR_Joint, JointLessXY, GR_JointAllocator<std::pair<const GR_Point2d, GR_Joint>>>;

    struct TopologyEvent {
        GR_Contour* contour = nullptr;
        GR_Component* component = nullptr;
    };
    // Contour serial, then component serial.
    struct TopologyEventLess {
        bool operator()(const TopologyEvent& a, const TopologyEvent& b) const;
    };

    GR_Layer(GR_VectorDrawingObj* drawing, LayerType type);
    GR_Layer(const GR_Layer&) = delete;
    GR_Layer& operator=(const GR_Layer&) = delete;
    ~GR_Layer();

    uint64_t GetSerial() const { return m_serial; }
    GR_VectorDrawingObj* GetDrawing() const { return m_drawing; }
    GR_LayerNode* GetLayerNode() const { return m_node; }
    void SetLayerNode(GR_LayerNode* node) { m_node = node; }
    LayerType GetType() const { return m_type; }
    void SetType(LayerType type) { m_type = type; }
    int GetCanvasObjId() const;

    const StrokeList& GetStrokes() const { return m_strokes; }
    // The strokes, to change their attributes; linking and unlinking go
    // through Insert and Erase, which keep the joints.
    StrokeList& GetStrokes() { return m_strokes; }
    std::size_t GetStrokeCount() const { return m_strokes.size(); }
    // Where the joints' tree would take a new joint at p, looked up ahead
    // of the insert that makes it: any threads may look while nothing
    // enters the joints or leaves the tree. An insert given the hint for
    // its tail starts there rather than at the tree's root, unless a joint
    // left the tree since; the joints are the same either way.
    struct JointHint {
        // The layer, also by serial: another may come to its address.
        const GR_Layer* layer = nullptr;
        uint64_t serial = 0;
        JointMap::iterator at;
        uint64_t erased = 0;
    };
    JointHint HintJoint(const GR_Point2d& p);
    // Starts loading the node a hint names, for an insert to come, while the hint holds.
    void PrefetchHint(const JointHint& hint) const;
    // Refuses a degenerate stroke (false, untouched); else appends it (links
    // it before the given stroke of this layer) and enters its ends into the
    // joints, the tail from its hint if given.
    bool Insert(GR_VectorStroke* stroke, GR_VectorStroke* before = nullptr, const JointHint* tailHint = nullptr);
    // Whether Insert takes the stroke (a degenerate one it refuses).
    static bool Takes(const GR_VectorStroke& stroke) { return !stroke.IsDegenerate(); }
    // Thousands of strokes entered as Insert enters them one by one, the
    // joints' part on several threads (see below).
    class ApartEntry;
    // A new stroke from the data; deleted again when refused.
    bool Insert(GR_StrokeData& data);
    // Appends the strokes in order as Insert would one by one (the refused
    // ones go to refused, untouched). On an empty layer with no journal the
    // joints are made in one pass from the sorted ends, each joint's circle
    // entered in the order the inserts would enter it, so ties of equal
    // angles close the same way.
    void InsertAll(const std::vector<GR_VectorStroke*>& strokes, std::vector<GR_VectorStroke*>& refused);
    // Unlinks (does not delete) the stroke and takes its ends out of the joints.
    void Erase(GR_VectorStroke* stroke);
    // From KeepEmptyJoints to DropEmptyJoints a joint that an erase empties
    // stays in the joints, empty, and the next end at its point fills it
    // again: a cut stroke's pieces come back to its ends, and the tree does
    // not drop thousands of joints only to make them again. Drop takes out
    // those still empty. Nothing between the two may read the joints but
    // Insert and Erase.
    void KeepEmptyJoints() { m_keepEmptyJoints = true; }
    bool KeepsEmptyJoints() const { return m_keepEmptyJoints; }
    void DropEmptyJoints();
    // Room for that many more strokes to wait for the topology's next local
    // rebuild: a batch entering thousands spares the list's regrowing.
    void ExpectInserts(std::size_t strokes);
    // Starts loading the joints' slots for the stroke's ends, for an Insert
    // or Erase of it to come (reads the ends).
    void PrefetchJoints(const GR_VectorStroke& stroke) const;
    void FreeStrokes();
    GR_VectorStroke* FindStroke(const GR_VectorStroke* stroke) const;
    // Kept as strokes come, go and change, so a batch's clean-up need not
    // walk the layer: the strokes of no line or a cutting line, and those
    // naming another layer (GetLayer) than this one; each by serial.
    std::vector<GR_VectorStroke*> GetLinelessStrokes() const;
    std::vector<GR_VectorStroke*> GetStrangerStrokes() const;
    // The top-level components, in the layer's order, whose nesting holds a
    // stroke with a colour on either side (builds the topology); all of them
    // when local rebuilds are off. Every face of the others is without colour.
    void GetColoredTopLevelComponents(ComponentVector& out) const;
    // The top-level component whose nesting holds the stroke, as listed now
    // (null while the topology is not current, or when it is in none listed).
    GR_Component* GetTopLevelComponent(const GR_VectorStroke* stroke) const;
    // The component's place in the top-level list as listed now, found by
    // its order there; npos when it is not listed.
    std::size_t GetTopLevelPlace(const GR_Component* component) const;
    // The strokes holding the colour object on either side, up to limit of
    // them: false when there are more.
    bool GetStrokesWithColor(const GR_Color* color, std::size_t limit, std::vector<GR_VectorStroke*>& out) const;
    // While a colour resolution or clean-up runs on the layer, the colours
    // it gives do not unsettle the components it walks (it settles them).
    void SetColorPassRunning(bool running) { m_colorPassRunning = running; }
    GR_Box2d GetBox() const;
    GR_Box2d GetLineStyleBox() const;
    CM_ColorId_t GetLineStyleColor() const;

    // At most one journal at a time (null detaches); not owned.
    void SetJournal(GR_LayerJournal* journal) { m_journal = journal; }
    GR_LayerJournal* GetJournal() const { return m_journal; }
    // The display lists kept for the layer are dropped (its content changed
    // in place where a tool's listener does not see it).
    void DropCanvasObjects() const;

    // ---- topology ----
    const JointMap& GetJoints() const { return m_joints; }
    // No joint sits at a point with a coordinate that is not a number: the
    // joints' points keep a strict order.
    bool JointsInStrictOrder() const { return m_nanJoints == 0; }
    const GR_Joint* FindJoint(const GR_Point2d& p) const;
    // FindJoint reads the joints' hash, not the tree: a lookup costs the
    // same in a layer of any size.
    bool FindsJointsHashed() const { return m_jointIndexCurrent; }
    // The joints two or more stroke ends meet at, in the joints' order.
    void GetJointsOfSeveral(std::vector<const GR_Joint*>& out) const;
    // A joint and its point.
    using PointedJoint = std::pair<GR_Point2d, const GR_Joint*>;
    // Only while FindsJointsHashed: those joints among the hash's slots
    // [from, to) of GetJointSlotCount(), added to out in no order. Reads
    // only: the slots can be shared out over threads, as telling a joint
    // apart reads its node and its first stroke, misses apiece in a dense layer.
    std::size_t GetJointSlotCount() const { return m_jointIndexCurrent ? m_jointIndex.SlotCount() : 0; }
    void GetJointsOfSeveral(std::size_t from, std::size_t to, std::vector<PointedJoint>& out) const;
    // In the joints' order, for joints of the hash (points that are numbers, each once).
    static void SortByPoint(std::vector<PointedJoint>& joints);
    void FixJoint(GR_VectorStroke* stroke);
    void UpdateTopology() const;
    void ResetTopology() const;
    // Built and current (an edit since leaves it to be brought up to date).
    bool IsTopologyBuilt() const { return m_built && !m_stale; }
    // Process-wide: an insertion or erasure takes apart only the components
    // whose joints it changes, and the next query rebuilds just those (on);
    // or it drops the whole topology (off). Both give the same topology,
    // serial order included.
    static void SetLocalRebuilds(bool on);
    static bool LocalRebuilds();
    // How many local rebuilds so far, process-wide, met strokes outside
    // what the edits took apart and rebuilt the whole layer instead.
    static uint64_t LocalRebuildsMadeWhole();
    // Process-wide: the fewest joints a layer keeps a hash of their points
    // for (a smaller layer's tree is searched about as fast); one keeps it
    // until it has fewer than half as many. Either way the joints are the same.
    static void SetHashedJointsFrom(std::size_t joints);
    static std::size_t HashedJointsFrom();
    // The joints whose strokes changed since they were last taken, in point
    // order; false when every joint is to be looked at (a layer never taken
    // from, too many changes, or local rebuilds off).
    bool TakeChangedJoints(std::vector<GR_Point2d>& out);

    ContourVector::const_iterator GetContourBegin() const;
    ContourVector::const_iterator GetContourEnd() const;
    ContourVector::const_reverse_iterator GetContourReverseBegin() const;
    ContourVector::const_reverse_iterator GetContourReverseEnd() const;
    int GetNumContours() const;
    ComponentVector::const_iterator GetComponentBegin() const;
    ComponentVector::const_iterator GetComponentEnd() const;
    ComponentVector::const_iterator GetTopLevelComponentBegin() const;
    ComponentVector::const_iterator GetTopLevelComponentEnd() const;
    // Does not build.
    ContourVector::const_iterator GetContourByNdx(int i) const;
    GR_Contour* FindContour(const GR_StrokeAccess& access) const;
    GR_Component* FindComponent(const GR_VectorStroke* stroke) const;
    GR_Contour* FindContainingContour(const GR_Point2d& p) const;
    GR_Box2d GetColoredContourBox() const;
    // Contours whose colour is not opaque as the render context resolves it.
    GR_Box2d GetSemiTransparentContourBox(CGraphicOps& ops) const;

    // A copy of the layer for another drawing, as a store and load would give
    // it: the strokes in list order with fresh serials, their joints, the
    // box. When the layer's topology is current and its strokes are in serial
    // order (the copy's serials then keep the same order), the topology and
    // the joints' state since the last clean-up are copied too, so the copy
    // is not built again from nothing. Each of this layer's shared paths
    // names the drawing's entry for it (GR_SharedPath::copy).
    GR_Layer* CloneInto(GR_VectorDrawingObj* drawing) const;

    // The layer record; Load hands the strokes it refused to the vector.
    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused);
    // The record of files older than version 32.
    void LoadLegacy(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused);

private:
    friend class GR_VectorStroke;
    // Insert's part after the stroke's ends are in their joints.
    void enterRest(GR_VectorStroke* stroke, const GR_Joint* walked, const GR_Point2d (&ends)[2],
                   const GR_Joint* (&joints)[2]);
    // The joints by point, each entry naming its node in the joints' map
    // (nodes stay put): an end landing on a joint already there is found
    // without the tree's descent, whose cache misses were most of an edit's
    // joint work. Points equal in the map's order are one entry (0 and -0
    // too); only points that are numbers go in.
    class JointIndex {
    public:
        // The point's hash, never 0, for the calls below (one per point).
        static uint64_t Hash(const GR_Point2d& p);
        // The joint at p; else null, and the slot a joint at p would take
        // (npos when there is none yet).
        const JointMap::iterator* Find(const GR_Point2d& p, uint64_t hash, std::size_t& free) const;
        // The joint, at a point of that hash, is not in yet; free is what
        // Find gave for its point, nothing added or removed since.
        void Add(JointMap::iterator joint, uint64_t hash, std::size_t free = npos);
        void Remove(JointMap::iterator joint, uint64_t hash);
        // Empty, with room for that many joints.
        void Reset(std::size_t joints);
        void Prefetch(uint64_t hash) const
        {
            if (!m_slots.empty())
                __builtin_prefetch(&m_slots[Home(hash)]);
        }
        std::size_t Size() const { return m_count; }
        // Each joint named in slots [from, to), in no order.
        template <class F>
        void ForEachJoint(std::size_t from, std::size_t to, F&& f) const
        {
            for (std::size_t i = from; i < std::min(to, m_slots.size()); ++i)
                if (m_slots[i].tag != 0)
                    f(m_slots[i].joint);
        }
        std::size_t SlotCount() const { return m_slots.size(); }

        static constexpr std::size_t npos = ~std::size_t(0);

    private:
        struct Slot {
            // The point's hash, never 0; 0 marks a free slot.
            uint64_t tag = 0;
            JointMap::iterator joint;
        };
        std::size_t Home(uint64_t tag) const { return std::size_t(tag >> m_shift); }
        void Place(const Slot& slot);
        std::vector<Slot> m_slots;
        std::size_t m_count = 0;
        int m_shift = 64;
    };
    // The source's current topology over this layer's copies of its strokes
    // (each source stroke names its copy).
    void CloneTopology(const GR_Layer& source) const;
    void BuildContoursAndComponents() const;
    void BuildTopology() const;
    void TraverseTopology() const;
    void Traverse(GR_Component* c) const;
    // Components and contours from the strokes given (by serial), in the
    // order a whole build makes them; false when a walk leaves them.
    bool WalkComponents(const std::vector<GR_VectorStroke*>& order, ComponentVector& made) const;
    void UpdateTopologyLocally() const;
    // The stroke's component is taken apart; the stroke waits for the rebuild.
    void Detach(GR_VectorStroke* stroke) const;
    void Dissolve(GR_Component* component) const;
    // The parent a sweep would give each of the components, among the inner
    // contours; false (out unset) when the tests would number more than budget.
    bool FindParentContours(const ComponentVector& components, ContourVector& out, std::size_t budget) const;
    void GatherInnerContours() const;
    // Built and current, with the lists in nesting order made (they are made
    // when first asked for after a build).
    void UpdateTraversal() const;
    void NoteChangedJoint(const GR_Point2d& p);
    // The same, with that many joints not empty.
    void NoteChangedJoint(const GR_Point2d& p, std::size_t liveJoints);
    // Enters the stroke's ends into the joints (FixJoint), giving each end's
    // point and the joint it is now in.
    void FixJoints(GR_VectorStroke* stroke, GR_Point2d (&ends)[2], const GR_Joint* (&joints)[2],
                   const JointHint* tailHint);
    // The joint whose circle holds the access at p, its point, while a point
    // that is not a number is among the joints or p (the search's answer
    // when none does).
    JointMap::iterator FindJointHolding(const GR_StrokeAccess& a, const GR_Point2d& p);
    // The index naming every joint, made now if need be; null while the
    // tree's own searches decide (too few joints, or a point not a number).
    JointIndex* IndexedJoints();
    JointIndex* MakeJointIndex();
    // The stroke enters or leaves the list; it changed its layer or its line.
    void Hold(GR_VectorStroke* stroke);
    void Release(GR_VectorStroke* stroke);
    void NoteStrokeLayer(GR_VectorStroke* stroke, const GR_Layer* layer);
    void NoteStrokeLine(GR_VectorStroke* stroke, bool lineless);
    void NoteStrokeColor(GR_VectorStroke* stroke, bool colored);
    // The stroke's colour object on the side changed from before; its layer changed.
    void NoteStrokeColorObject(GR_VectorStroke* stroke, const GR_Color* before, int side);
    void NoteStrokeLayerChange(GR_VectorStroke* stroke);
    // The top-level component holding the component is to be resolved again.
    void UnsettleColors(const GR_Component* component) const;
    void UnsettleColors(const GR_VectorStroke* stroke) const;
    void LoadStrokes(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused);

    GR_VectorDrawingObj* m_drawing;
    GR_LayerNode* m_node = nullptr;
    LayerType m_type;
    StrokeList m_strokes;
    std::unordered_set<GR_VectorStroke*> m_lineless;
    std::unordered_set<GR_VectorStroke*> m_strangers;
    std::unordered_set<GR_VectorStroke*> m_colored;
    // Every (colour object, stroke) pair of the held strokes' sides: the
    // strokes of one colour without a walk of the layer.
    std::set<std::pair<const GR_Color*, GR_VectorStroke*>> m_byColor;
    bool m_colorPassRunning = false;
    // Before the joints: it outlives them.
    GR_JointNodePool m_jointPool;
    JointMap m_joints;
    // How many joints sit at a point with a coordinate that is not a number:
    // only while there are none do the joints' points keep a strict order.
    std::size_t m_nanJoints = 0;
    // The joints an erase emptied while kept (a joint emptied twice is named
    // twice), and how many of the joints are empty now: the joints counted
    // are the others. Only a joint filled again can be emptied twice: none
    // was named again while no kept joint was filled before an erase.
    bool m_keepEmptyJoints = false;
    bool m_keptJointFilled = false;
    bool m_emptiedTwice = false;
    std::vector<JointMap::iterator> m_emptiedJoints;
    std::size_t m_emptyJoints = 0;
    std::size_t liveJointCount() const { return m_joints.size() - m_emptyJoints; }
    // How many joints ever left the tree: a hint holds while this stays.
    uint64_t m_jointsErased = 0;
    bool holds(const JointHint& hint) const;
    void eraseJoint(JointMap::iterator it, uint64_t hash);
    void eraseEmptiedJoints();
    // The index of the joints, when it names every joint (m_jointIndexCurrent;
    // made when first needed by a layer of HashedJointsFrom joints). Only
    // while no joint's point has been a number since the joints were last
    // none (m_jointsOrdered): a point that is not a number may leave the tree
    // out of order for good, and then its own searches decide, as ever.
    JointIndex m_jointIndex;
    bool m_jointIndexCurrent = false;
    bool m_jointsOrdered = true;
    // The joint the last stroke's tail was entered in (end() once erased).
    JointMap::iterator m_lastTail;
    // The joint whose circle the last Insert took apart from the topology
    // (every stroke in it waits), under which build and topology; null once
    // joints changed in any other way.
    const GR_Joint* m_walkedJoint = nullptr;
    uint64_t m_walkedBuild = 0;
    uint64_t m_walkedTopology = 0;
    mutable bool m_built = false;
    mutable ComponentVector m_topLevel;
    mutable ComponentVector m_components;
    mutable ContourVector m_contours;
    // Everything built, by key, owned here (each component its contours): a
    // component nested nowhere is in no other list.
    mutable ComponentVector m_ownedComponents;
    // The serials' build number: fresh at every build, local ones too.
    mutable uint64_t m_build = 0;
    // Whether m_components and m_contours are made for the current topology.
    mutable bool m_traversed = false;
    // The components' inner contours (the faces that can hold a component)
    // by key and rank, each with a copy of its box; current when
    // m_innerCurrent (a whole build leaves them to be gathered).
    struct InnerContour {
        GR_Box2d box;
        uint64_t key;
        uint32_t rank;
        GR_Contour* contour;
    };
    mutable std::vector<InnerContour> m_inner;
    mutable bool m_innerCurrent = false;
    mutable GR_Box2d m_box;
    // Whether m_box is the union of the strokes' boxes now.
    mutable bool m_boxCurrent = false;
    // The id strokes carry for their component in this topology, and what
    // edits since left to rebuild: the strokes of the components they took
    // apart and the new ones (each once, in no order: only ever read sorted
    // by serial). Each stroke knows its place in the list, so that a piece
    // entered or a stroke erased costs no hash lookup.
    mutable uint64_t m_topologyId = 0;
    mutable bool m_stale = false;
    mutable std::vector<GR_VectorStroke*> m_waiting;
    void wait(GR_VectorStroke* stroke) const;
    void stopWaiting(GR_VectorStroke* stroke) const;
    mutable ComponentVector m_dissolved;
    // Every component by the order of its event in the nesting sweep, and
    // beside it each one's inner box: the run of them a new face may hold is
    // read without a cache miss per component.
    mutable ComponentVector m_sweep;
    mutable std::vector<GR_Box2d> m_sweepBoxes;
    std::vector<GR_Point2d> m_changedJoints;
    // The points noted since the list was last taken, those not kept too: a
    // piece's head is noted just after the last piece's tail at the same
    // point, and only the first of a run of equal points is kept.
    std::size_t m_changedNotes = 0;
    bool m_allJointsChanged = true;
    mutable int m_canvasObjId = 0;
    GR_LayerJournal* m_journal = nullptr;
    uint64_t m_serial;
};

// Strokes entered in a layer in order, as Insert(stroke, nullptr) enters
// them one by one, and the layer ends the same: its joints, circles, list,
// accounts and topology. Most of an insert's time is its ends' joints:
// their hash slots, nodes and the strokes already at them, each a cache
// miss in a dense layer. Here the layer's box is cut into strips of x and
// each strip's joints are entered by one thread at a time, every joint
// lying in one strip, its ends taken in the strokes' order: the circles
// close as one thread closes them. The points with no joint yet are kept
// apart meanwhile, each strip's own, and one thread then enters them in
// the tree and the hash (whose order no reader sees) while the calling
// thread enters each stroke in order (the list, the accounts, the
// topology). Only for a layer whose joints are hashed, of points that are
// numbers, with no journal; the strokes all going to it, their ends numbers.
class GR_Layer::ApartEntry {
public:
    // Whether the layer can take strokes so.
    static bool Takes(const GR_Layer& layer);
    // For strokes of the layer, whose ends lie in over mostly, cut into
    // that many strips of it.
    ApartEntry(GR_Layer& layer, const std::vector<GR_VectorStroke*>& strokes, unsigned strips, const GR_Box2d& over);
    ApartEntry(const ApartEntry&) = delete;
    ApartEntry& operator=(const ApartEntry&) = delete;
    // Takes shares of the strokes' ends to sort into strips, while any is
    // left: reads the strokes only, on any thread, any time before Finish.
    void HelpGather();
    // The strokes [0, count) are to come in (a cancel may leave out the
    // rest), into the layer as it is now. Or Close: none are.
    void Open(std::size_t count);
    void Close();
    // Takes the strips' work while any is left: the ends gathered, then
    // (once all are, and every stroke may enter so) every strip's joints
    // entered, then the new joints made. Any thread, once the entry is
    // made; waits for Open or Close. Nothing else may read or change the
    // layer's joints from Open on.
    void Help();
    // The same without the new joints: strips only, none left to take.
    void HelpEnter();
    // On the thread that opened it, after the others were let help: enters
    // its share and waits for every strip. False when the strokes are to go
    // in by Insert instead: nothing was changed then.
    bool Finish();
    // After Finish gave true: the k-th stroke entered, k from 0 up, as
    // Insert(stroke) enters it; false when refused. Then Done, once the
    // last is in: the joints are then as the inserts leave them.
    bool Insert(std::size_t k);
    void Done();
    // After an error, once Insert is called no more: the ends not entered
    // by it leave the circles and joints they went into, as if they never came.
    void Undo();

private:
    struct End {
        GR_Point2d p;
        uint64_t hash = 0;
        uint32_t stroke = 0;
        uint32_t fresh = 0;
        // The strokes of the last build at its joint, where this end is
        // the first of a run at the joint (in a block of the strip's);
        // none where overflow, and the insert walks the circle itself.
        GR_VectorStroke* const* detach = nullptr;
        uint32_t detachCount = 0;
        bool overflow = false;
        JointMap::iterator joint;
        uint8_t extremity = 0;
        // Whether no joint was at the point and this one is fresh[fresh]
        // (its first end when first), and whether it filled a joint kept empty.
        bool isFresh = false;
        bool first = false;
        bool filledKept = false;
    };
    struct Fresh {
        GR_Point2d p;
        uint64_t hash = 0;
        GR_Joint joint;
        JointMap::iterator made;
        // Where it goes in the tree as it was before any new joint, looked
        // up by the strip's thread: made in the points' order, each goes
        // in at its place without a search.
        JointMap::iterator hint;
        bool inTree = false;
        // Whether Insert took its first end.
        bool taken = false;
    };
    struct Strip {
        std::vector<End> ends;
        std::vector<Fresh> fresh;
        // The fresh joints by point, once the strip is entered.
        std::vector<uint32_t> order;
        // Open addressing over fresh, by hash: index + 1, 0 when free.
        std::vector<uint32_t> table;
        // Blocks of the ends' detach lists, never moved once written.
        std::vector<std::unique_ptr<GR_VectorStroke*[]>> blocks;
        std::size_t blockUsed = 0;
        // The ends entered so far (told every few), and those taken by Insert.
        std::atomic<std::size_t> entered{0};
        std::atomic<bool> done{false};
        std::size_t taken = 0;
    };
    // The strokes' own part of their entry, written on the helpers' threads
    // in slices while the calling thread enters them in order: their links
    // in the layer's list (the chain appended once all are in), their holder
    // where it only names the layer, their topology waiting in a block of
    // the waiting list, and their boxes, joined in the slices' order.
    static constexpr std::size_t kDressSlice = 1024;
    struct Dressing {
        GR_Box2d box;
        bool finite = true;
    };
    void dress(std::size_t slice);
    // Takes a slice not yet taken and dresses it; false when none is left.
    bool dressNext();
    // Every slice dressed (by this thread where none took it yet).
    void waitDressed();
    // Once every slice is dressed: the accepted strokes before listed
    // appended to the list, put in their waiting block and their boxes
    // joined to the layer's.
    void dressUpTo(std::size_t listed);
    // The accepted strokes' count before the k-th.
    std::size_t acceptedBefore(std::size_t k) const;
    unsigned stripOf(const GR_Point2d& p) const;
    void gather(unsigned slice);
    void prepare();
    void enter(unsigned strip);
    // Takes a strip not yet taken and enters it; false when none is left.
    bool enterNext();
    // Waits until the strip's ends up to `end` are entered (entering
    // strips itself while any is left to take).
    void waitEntered(const Strip& st, std::size_t end);
    void make();
    // The new joints not made yet (all, at first).
    void makeRest();
    // The joints made, by a helper or by this thread.
    void waitMade();

    GR_Layer& m_layer;
    const std::vector<GR_VectorStroke*>& m_strokes;
    std::unique_ptr<Strip[]> m_strips;
    unsigned m_stripCount = 1;
    // Each slice's ends, by strip: a strip's, slice after slice, are in
    // the strokes' order.
    std::vector<std::vector<std::vector<End>>> m_gathered;
    // Each stroke's ends' strips, as gathered (kRefused: Insert refuses it).
    static constexpr uint8_t kRefused = 0xff;
    std::vector<uint8_t> m_endStrip;
    // Whether a stroke's holding only names the layer: no account lists it.
    std::vector<uint8_t> m_heldPlain;
    double m_x0 = 0.0;
    double m_perStrip = 0.0;
    std::size_t m_count = 0;
    // 0 until Open or Close, 1 open, 2 closed.
    std::atomic<int> m_state{0};
    std::atomic<unsigned> m_nextGather{0};
    std::atomic<unsigned> m_gatheredCount{0};
    // Every strip's room made (or refused) once all are gathered.
    std::atomic<bool> m_prepared{false};
    std::atomic<unsigned> m_nextEnter{0};
    std::atomic<unsigned> m_entered{0};
    std::atomic<bool> m_makeClaimed{false};
    std::atomic<bool> m_made{false};
    std::atomic<bool> m_refused{false};
    // Whether inserts take apart the components at their joints, and the
    // build whose strokes they take apart.
    bool m_takeApart = false;
    uint64_t m_build = 0;
    // Whether a listener rebuilt the topology between inserts: it is then
    // rebuilt whole once they are in.
    bool m_lostTopology = false;
    // No circle holds more accesses than this.
    std::size_t m_guard = 0;
    // The joints before the new ones, and the new ones Insert took so far.
    std::size_t m_jointsBefore = 0;
    std::size_t m_freshTaken = 0;
    // The last stroke Insert took, its tail's strip and end there.
    bool m_tookAny = false;
    unsigned m_lastStrip = 0;
    std::size_t m_lastEnd = 0;
    // The strokes' dressing: by slice of kDressSlice strokes, how many are
    // accepted before each (prepare), and each slice's boxes.
    std::vector<std::size_t> m_acceptedBefore;
    std::unique_ptr<Dressing[]> m_dressing;
    std::size_t m_dressSlices = 0;
    std::atomic<std::size_t> m_nextDress{0};
    std::atomic<std::size_t> m_dressed{0};
    // Whether the strokes wait for their topology in a block of the waiting
    // list from m_waitBase (placed by Finish), under the layer's topology of
    // Open; broken when that topology went meanwhile.
    bool m_dressTopology = false;
    uint64_t m_topologyId = 0;
    std::size_t m_waitBase = 0;
    std::size_t m_waitBlock = 0;
    bool m_blockPlaced = false;
    bool m_topologyBroken = false;
    // The strokes [0, m_listed) whose Insert began: in the list after an error.
    std::size_t m_listed = 0;
};

class GR_LayerFriend {
public:
    static bool InsertInLayer(GR_Layer* layer, GR_StrokeData& data) { return layer->Insert(data); }
};

// The next serial number of the vector model's objects (strokes, layers,
// contours, components, listeners): one process-wide counter.
uint64_t GR_NextSerial();
// The first of count serials in a row, as count calls of GR_NextSerial in
// a row would give them.
uint64_t GR_TakeSerials(std::size_t count);
