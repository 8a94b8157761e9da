#pragma once
// AS_CompositionOrder: the ordered tree of a scene's elements. The nodes are
// kept flat in display order (index 0 first) with a depth each (1 for top
// level); a node's parent is the nearest earlier node with a smaller depth,
// its descendants the contiguous following nodes deeper than it.
//
// Views address elements by absolute index, by element id, or by a visible
// index within one of four visibility groups (AS_COVisIdx):
//   0 SceneGroup   every node (its flag is the scene-visible flag)
//   1 AllGroup     every node
//   2 DrawingGroup visible drawing elements, without background extensions
//   3 ColumnGroup  visible drawing, sound and media link elements
// The lists of groups 2 and 3 are rebuilt after every structural change.
//
// A scene owns one AS_SPCompositionOrder (type id 4); AS_DSCompositionOrder
// (type id 5) only reads scenes stored before version 53, which held two.

#include "core/store/CPersistentObjBase.h"
#include "document/elements/AS_LevelIds.h"

#include <cstdint>
#include <vector>

class AS_DopeSheetLevelObj;
class CPersistentStore;

// What the order needs of its scene; the scene implements it.
class AS_CompositionOrderScene {
public:
    // The scene's element with that id, or null.
    virtual AS_DopeSheetLevelObj* GetLevelPtr(const DopeSheetLevelId& id) const = 0;
    // True when the background auto-extension lists the element (such
    // elements are left out of the drawing group).
    virtual bool IsBackgroundExtensionLevel(const DopeSheetLevelId& id) const = 0;

protected:
    ~AS_CompositionOrderScene() = default;
};

class AS_COVisIdx {
public:
    enum eVisGroup : int32_t { SceneGroup = 0, AllGroup = 1, DrawingGroup = 2, ColumnGroup = 3 };

    AS_COVisIdx() = default;
    AS_COVisIdx(int32_t group, int32_t index) : m_group(static_cast<eVisGroup>(group)), m_index(index) {}

    eVisGroup GetGroup() const { return m_group; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    bool operator==(const AS_COVisIdx&) const = default;

    eVisGroup m_group = AllGroup;
    int32_t m_index = -1;
};

using AS_COVisIdxCol = std::vector<AS_COVisIdx>;

class AS_CompositionOrder : public CPersistentObjBase {
public:
    struct Node {
        DopeSheetLevelId m_levelId;
        bool m_visible = false;
        bool m_timelineVisible = false;
        int32_t m_depth = 0;
        bool m_collapsed = false;
        bool m_showChildElements = true;
        bool m_sceneVisible = false;
        bool m_considered = true;
        bool m_includeChildGroups = true;
        bool m_noteLevel = false;
        bool operator==(const Node&) const = default;
    };

    // Walks the children of one node (see GetNextChild).
    class ChildScannerBase {
    public:
        ChildScannerBase(const AS_CompositionOrder& order, int parent);
        virtual ~ChildScannerBase() = default;
        virtual bool ShouldScanInside(int index) = 0;
        virtual bool ShouldReturnChild() { return true; }

        void Reset();
        bool IsScanComplete() const { return m_complete; }
        int GetCurrentIdx() const { return m_current; }
        int GetParentIdx() const { return m_parent; }

    protected:
        friend class AS_CompositionOrder;
        const AS_CompositionOrder& m_order;
        bool m_complete = false;
        int m_parent = -1;
        int m_current = -1;
        int m_minDepth = 0;
    };
    // Every descendant.
    class AllChildScanner : public ChildScannerBase {
    public:
        using ChildScannerBase::ChildScannerBase;
        bool ShouldScanInside(int) override { return true; }
    };
    // Direct children only.
    class ImmediateChildScanner : public ChildScannerBase {
    public:
        using ChildScannerBase::ChildScannerBase;
        bool ShouldScanInside(int) override { return false; }
    };
    // Descendants, without the children of nested pegs and parameter groups.
    class NoPegRecursionChildScanner : public ChildScannerBase {
    public:
        using ChildScannerBase::ChildScannerBase;
        bool ShouldScanInside(int index) override;
    };

    // The tree-editing functors of the branch-moving engine.
    class BaseModifChilds {
    public:
        virtual ~BaseModifChilds() = default;
        // The target position in the list without the branch.
        virtual int operator()(int from, int to, int count, const std::vector<Node>& nodes);
        virtual void UpdateVect(std::vector<Node>& branch);
    };
    class ReparentFunc : public BaseModifChilds {
    public:
        int operator()(int from, int to, int count, const std::vector<Node>& nodes) override;
        void UpdateVect(std::vector<Node>& branch) override;

    private:
        int m_targetDepth = 0;
    };
    class DeleteFunc : public BaseModifChilds {
    public:
        explicit DeleteFunc(bool withDescendants) : m_withDescendants(withDescendants) {}
        int operator()(int from, int to, int count, const std::vector<Node>& nodes) override;
        void UpdateVect(std::vector<Node>& branch) override;

    private:
        bool m_withDescendants;
    };

    explicit AS_CompositionOrder(AS_CompositionOrderScene* scene = nullptr);
    AS_CompositionOrder(const AS_CompositionOrder&) = default;
    AS_CompositionOrder& operator=(const AS_CompositionOrder&) = default;
    ~AS_CompositionOrder() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    // Clears the nodes and loads again.
    void Update(CPersistentStore& store);
    // The order as a scene record holds it: before version 53 an int32
    // count of tagged orders of which the second (the scene-planning order)
    // is kept, from 53 on one tagged AS_SPCompositionOrder. Anything else
    // throws DB_Exception. The caller owns the result and sets its scene.
    static AS_CompositionOrder* LoadSceneOrder(CPersistentStore& store);

    // Inserts the element at the top (index 0) at depth 1.
    virtual void AddLevel(const DopeSheetLevelId& id, bool visible);

    // ---- sizes and conversions ----
    int GetSize() const { return static_cast<int>(m_nodes.size()); }
    int GetVisibleSize(AS_COVisIdx::eVisGroup group) const;
    bool checkVisibilityIndex(const AS_COVisIdx& index, bool strict) const;
    int GetIdxFromVisIdx(const AS_COVisIdx& index) const;
    int GetIdxFromVisIdx(AS_COVisIdx::eVisGroup group, int index) const;
    int GetVisIdxFromIdx(AS_COVisIdx::eVisGroup group, int absolute) const;
    AS_COVisIdx GetVisIdxFromLevelId(AS_COVisIdx::eVisGroup group, const DopeSheetLevelId& id) const;
    int GetIdxFromLevelId(const DopeSheetLevelId& id) const;
    DopeSheetLevelId GetLevelId(int absolute) const;
    DopeSheetLevelId GetVisibleLevelId(const AS_COVisIdx& index) const;
    DopeSheetLevelId GetVisibleLevelId(AS_COVisIdx::eVisGroup group, int index) const;
    AS_DopeSheetLevelObj* GetLevelPtr(unsigned int absolute) const;
    AS_DopeSheetLevelObj* GetLevelVisiblePtr(const AS_COVisIdx& index) const;
    AS_DopeSheetLevelObj* GetLevelVisiblePtr(AS_COVisIdx::eVisGroup group, int index) const;

    // ---- flags by absolute index (an index outside the list reads false
    // and changes nothing) ----
    bool IsLevelVisible(int i) const;
    void SetLevelVisible(int i, bool on);
    bool IsSceneVisible(int i) const;
    void SetSceneVisible(int i, bool on);
    bool IsTimelineVisible(int i) const;
    void SetTimelineVisible(int i, bool on);
    int GetLevelDepth(int i) const;
    bool IsCollapsed(int i) const;
    void SetCollapsed(int i, bool on);
    bool IsShowChildElements(int i) const;
    void SetShowChildElements(int i, bool on);
    bool IsConsidered(int i) const;
    void SetConsidered(int i, bool on);
    bool IncludeChildGroups(int i) const;
    void SetIncludeChildGroups(int i, bool on);
    bool IsNoteLevel(int i) const;
    void SetNoteLevel(int i, bool on);
    // By visible index.
    bool IsCollapsedVisible(const AS_COVisIdx& index) const;
    void SetCollapsedVisible(const AS_COVisIdx& index, bool on);
    bool IsVisibleSceneVisible(const AS_COVisIdx& index) const;
    bool IsNoteVisLevel(AS_COVisIdx::eVisGroup group, int index) const;
    // Group 0: the scene-visible flag; group 3: the visible flag (lists
    // rebuilt); others nothing.
    void SetVisible(AS_COVisIdx::eVisGroup group, int absolute, bool on);

    // ---- tree ----
    int GetParentIdx(int index) const;
    int GetParentIdx(const DopeSheetLevelId& id) const;
    bool IsParentOf(int parent, int child) const;
    bool IsAncestorOf(int ancestor, int descendant) const;
    bool IsAncestorOfVisible(const AS_COVisIdx& ancestor, const AS_COVisIdx& descendant) const;
    AS_DopeSheetLevelObj* GetParent(const AS_DopeSheetLevelObj* level) const;
    // The nearest ancestor that is a peg, or null.
    AS_DopeSheetLevelObj* GetNextPegParent(const DopeSheetLevelId& id) const;
    // The n-th (from 0) child of parent (-1: the root); -2 when none.
    int GetChildIndex(int parent, int n, bool immediateOnly) const;
    int GetChildIndex(const DopeSheetLevelId& parent, int n, bool immediateOnly) const;
    // The next index of a scan; a child only while the scan is not complete.
    int GetNextChild(ChildScannerBase& scanner) const;

    // ---- editing ----
    void ReorderLevel(int from, int to, bool before);
    void ReorderVisibleLevel(const AS_COVisIdx& from, int to, bool before);
    // The branch of child becomes the last child of newParent (-1: the last
    // top-level node). A parent inside the branch itself is refused (false).
    bool ChangeParent(int child, int newParent);
    bool ChangeVisibleParent(const AS_COVisIdx& child, const AS_COVisIdx& parent);
    void DeleteLevel(int index, bool withDescendants);
    // The node and its descendants; -1 when no node has the id, else 0.
    int DeleteLevel(const DopeSheetLevelId& id);

    // ---- scene and groups ----
    void SetDopeSheet(AS_CompositionOrderScene* scene);
    AS_CompositionOrderScene* GetDopeSheet() const { return m_scene; }
    void UpdateVisibleLevels();
    bool IsSupportVisible(AS_COVisIdx::eVisGroup group, const DopeSheetLevelId& id) const;
    uint32_t GetKindFilter(int group) const { return (group >= 0 && group < 4) ? m_filters[group] : 0; }

    // ---- frame range ----
    void GetFrameRange(int& first, int& last);
    void RecalculateFrameRange();
    void InvalidateFrameRange() { m_frameRangeDirty = true; }
    int CalculateCellRange() const;

    const std::vector<Node>& GetNodes() const { return m_nodes; }
    const std::vector<int>& GetColumnList() const { return m_columnList; }
    const std::vector<int>& GetDrawingList() const { return m_drawingList; }

protected:
    bool changeParent(int child, int newParent);

private:
    bool valid(int i) const { return i >= 0 && i < GetSize(); }
    const std::vector<int>* groupList(int group) const;
    int branchEnd(int index) const;
    // The one engine of reordering, re-parenting and deletion.
    void moveBranch(int source, int target, bool before, BaseModifChilds& functor, bool appendUnderTarget);

    AS_CompositionOrderScene* m_scene = nullptr;
    std::vector<Node> m_nodes;
    std::vector<int> m_columnList;
    std::vector<int> m_drawingList;
    uint32_t m_filters[4];
    bool m_frameRangeDirty = true;
    int m_firstFrame = -1;
    int m_lastFrame = -1;
};

class AS_SPCompositionOrder : public AS_CompositionOrder {
public:
    using AS_CompositionOrder::AS_CompositionOrder;
    virtual bool ChangeParent(int child, int newParent) { return changeParent(child, newParent); }
};

class AS_DSCompositionOrder : public AS_CompositionOrder {
public:
    using AS_CompositionOrder::AS_CompositionOrder;
};
