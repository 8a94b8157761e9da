/*
 * Keeps the elements of a scene as a flat list of nodes in tree order, where a node's branch is
 * the node and the deeper nodes that directly follow it. Parents, children and branch ends are
 * found by comparing depths, not through links. Absolute indices address this list; the column and
 * drawing groups have lists of absolute indices, which UpdateVisibleLevels must rebuild once nodes
 * have moved. Reordering, reparenting and deleting share moveBranch, which cuts a branch out, lets
 * a functor choose the position and alter the branch, and puts back what is left. Element data
 * comes through the attached scene.
 */
#include "document/project/AS_CompositionOrder.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/elements/AS_DopeSheetLevelObj.h"

#include <algorithm>
#include <climits>
#include <memory>

VZ_PERSISTENT_TYPE(AS_SPCompositionOrder, 4, "AS_SPCompositionOrder");
VZ_PERSISTENT_TYPE(AS_DSCompositionOrder, 5, "AS_DSCompositionOrder");

namespace {

// Depths beyond this are damage (no scene nests that deep).
constexpr int32_t kMaxStoredDepth = 100000;

// Gives the filter bit of a kind that is not a drawing. Drawing kinds yield 0 here because
// IsSupportVisible tests them separately against bit 0x01.
uint32_t kindBit(int32_t kind)
{
    switch (kind) {
    case AS_DopeSheetLevelType::kCamera: return 0x04;
    case AS_DopeSheetLevelType::kPeg: return 0x08;
    case AS_DopeSheetLevelType::kSound: return 0x10;
    case AS_DopeSheetLevelType::kMediaLink: return 0x20;
    case AS_DopeSheetLevelType::kEffect: return 0x40;
    case AS_DopeSheetLevelType::kParamGroup: return 0x80;
    default: return 0;
    }
}

} // namespace

// ---- scanners ----

AS_CompositionOrder::ChildScannerBase::ChildScannerBase(const AS_CompositionOrder& order, int parent)
    : m_order(order), m_parent(parent)
{
    Reset();
}

void AS_CompositionOrder::ChildScannerBase::Reset()
{
    // An index that is not in the list must not scan the whole scene as -1 does. The depth of 9999
    // makes the first node look shallower than the subtree, so the scan ends on its first step.
    if (m_parent != -1 && !m_order.valid(m_parent)) {
        m_parent = -1;
        m_minDepth = 9999;
    } else {
        m_minDepth = m_parent == -1 ? 0 : m_order.m_nodes[m_parent].m_depth + 1;
    }
    // GetNextChild advances before it looks, so the scan begins at the node after the parent, or
    // at node 0 for parent -1.
    m_current = m_parent;
    m_complete = false;
}

// Keeps a scan from entering pegs and parameter groups: they can be returned themselves, but their
// descendants are skipped. A node without an element object is entered.
bool AS_CompositionOrder::NoPegRecursionChildScanner::ShouldScanInside(int index)
{
    AS_DopeSheetLevelObj* level = m_order.GetLevelPtr(static_cast<unsigned int>(index));
    if (!level)
        return true;
    const int32_t kind = level->GetLevelType().Get();
    return kind != AS_DopeSheetLevelType::kPeg && kind != AS_DopeSheetLevelType::kParamGroup;
}

// Advances the scanner to its next accepted node. The return value alone does not tell a child
// from the end: a finished scan gives -1 at the end of the list, or the index of the first node
// outside the subtree. Callers must ask IsScanComplete before using it.
int AS_CompositionOrder::GetNextChild(ChildScannerBase& s) const
{
    const int size = GetSize();
    do {
        if (s.m_complete)
            return s.m_current;
        ++s.m_current;
        if (s.m_current >= size) {
            s.m_complete = true;
            s.m_current = -1;
            return -1;
        }
        const int cur = s.m_current;
        // A node deeper than the one before it is that node's first child, which is the moment to
        // ask whether the branch may be entered. With depths 1, 2, 3, 3, 2 and a scan below node
        // 0, node 2 raises the question for node 1; a refusal moves the scan on to node 4. Direct
        // children of the scanned parent are not deeper than m_minDepth, so the parent itself is
        // never asked about.
        if (cur > 0 && m_nodes[cur].m_depth > s.m_minDepth && m_nodes[cur - 1].m_depth < m_nodes[cur].m_depth &&
            !s.ShouldScanInside(cur - 1)) {
            const int prevDepth = m_nodes[cur - 1].m_depth;
            while (s.m_current < size && m_nodes[s.m_current].m_depth > prevDepth)
                ++s.m_current;
            if (s.m_current >= size) {
                s.m_complete = true;
                s.m_current = -1;
                return -1;
            }
        }
        if (m_nodes[s.m_current].m_depth < s.m_minDepth) {
            // Left the subtree: report where the scan stopped.
            s.m_complete = true;
            return s.m_current;
        }
    } while (!s.ShouldReturnChild());
    return s.m_current;
}

// ---- functors ----

int AS_CompositionOrder::BaseModifChilds::operator()(int from, int to, int count, const std::vector<Node>&)
{
    if (to == -1)
        return 0;
    // The branch is already cut out when this runs, so a target behind it has moved forward by the
    // branch length: with from 1, count 2 and to 5, the target is now at 3.
    return from < to ? to - count : to;
}

void AS_CompositionOrder::BaseModifChilds::UpdateVect(std::vector<Node>&) {}

int AS_CompositionOrder::ReparentFunc::operator()(int from, int to, int count, const std::vector<Node>& nodes)
{
    const int p = BaseModifChilds::operator()(from, to, count, nodes);
    // The nodes passed in no longer hold the branch, so the depth has to be read at the translated
    // position p. Without a target the depth is 0, which puts the branch head at depth 1.
    m_targetDepth = (to != -1 && p >= 0 && p < static_cast<int>(nodes.size())) ? nodes[p].m_depth : 0;
    return p;
}

void AS_CompositionOrder::ReparentFunc::UpdateVect(std::vector<Node>& branch)
{
    if (branch.empty())
        return;
    // One shift for the whole branch keeps its inner shape. Under a target of depth 2, a branch
    // with depths 4, 5 gets k = 2 - 4 + 1 = -1 and becomes 3, 4.
    const int32_t k = m_targetDepth - branch.front().m_depth + 1;
    for (auto& n : branch)
        n.m_depth += k;
}

int AS_CompositionOrder::DeleteFunc::operator()(int from, int, int, const std::vector<Node>&) { return from; }

void AS_CompositionOrder::DeleteFunc::UpdateVect(std::vector<Node>& branch)
{
    // An emptied branch means that moveBranch puts nothing back.
    if (m_withDescendants || branch.empty()) {
        branch.clear();
        return;
    }
    // Only the head goes; its descendants rise one level and so pass to the head's former parent.
    // Depths 2, 3, 4 leave 2, 3.
    branch.erase(branch.begin());
    for (auto& n : branch)
        --n.m_depth;
}

// ---- construction and records ----

AS_CompositionOrder::AS_CompositionOrder(AS_CompositionOrderScene* scene) : m_scene(scene)
{
    // The masks are indexed by group number. 0xFD holds the drawing bit and every bit kindBit can
    // return, while 0x01 admits drawings alone.
    m_filters[0] = 0xFD;
    m_filters[1] = 0xFD;
    m_filters[2] = 0x01;
    // 0x31 admits sounds (0x10) and media links (0x20) beside the drawings; the setting reduces
    // this group to drawings.
    m_filters[3] = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool44) ? 0x01 : 0x31;
}

AS_CompositionOrder::~AS_CompositionOrder() = default;

// Field order and version limits must stay in step with Load. The timeline, considered and
// child-group flags of a node are not written, so they do not survive a save.
void AS_CompositionOrder::Store(CPersistentStore& store) const
{
    const int version = store.GetFileVersion();
    store << static_cast<int>(m_nodes.size());
    for (const auto& n : m_nodes) {
        store << n.m_levelId << n.m_visible << static_cast<int>(n.m_depth) << n.m_collapsed;
        if (version >= 53)
            store << n.m_showChildElements;
        store << n.m_sceneVisible;
        if (version >= 63)
            store << n.m_noteLevel;
    }
}

void AS_CompositionOrder::Load(CPersistentStore& store)
{
    const int version = store.GetFileVersion();
    // Bytes of one stored node: id 4, visible 1, depth 4, collapsed 1 and scene-visible 1 make 11,
    // and each later flag adds one, giving 13 from version 63 on. A new stored field has to be
    // counted here as well.
    const unsigned int nodeBytes = 11 + (version >= 53 ? 1 : 0) + (version >= 63 ? 1 : 0);
    const uint32_t count = store.ReadCount(nodeBytes);
    for (uint32_t i = 0; i < count; ++i) {
        Node n;
        int depth = 0;
        store >> n.m_levelId >> n.m_visible >> depth >> n.m_collapsed;
        if (depth < 0 || depth > kMaxStoredDepth)
            store.ThrowDamaged();
        n.m_depth = depth;
        if (version >= 53)
            store >> n.m_showChildElements;
        store >> n.m_sceneVisible;
        if (version >= 63)
            store >> n.m_noteLevel;
        // Nodes are appended to whatever the list holds, which is why Update clears it first.
        m_nodes.push_back(n);
    }
    // The group lists depend on element kinds, which only the scene can supply. An order loaded
    // before it has a scene gets its lists from SetDopeSheet.
    if (m_scene)
        UpdateVisibleLevels();
    m_frameRangeDirty = true;
}

void AS_CompositionOrder::Update(CPersistentStore& store)
{
    m_nodes.clear();
    Load(store);
}

// Reads the one order a scene keeps and hands its ownership to the caller. From version 53 on a
// single object is stored; before that there is a counted list, of which the second entry is kept.
AS_CompositionOrder* AS_CompositionOrder::LoadSceneOrder(CPersistentStore& store)
{
    if (store.GetFileVersion() >= 53) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* order = dynamic_cast<AS_SPCompositionOrder*>(object.get());
        if (!order)
            store.ThrowUnexpected();
        object.release();
        return order;
    }
    int count = 0;
    store >> count;
    // The second entry must exist, so fewer than two is damage. The upper limit allows six bytes
    // for each object: with 60 bytes remaining, a count above 10 is refused before anything is
    // loaded.
    if (count < 2 || static_cast<unsigned long>(count) > store.GetStream()->Remaining() / 6)
        store.ThrowDamaged();
    std::unique_ptr<CPersistentObjBase> kept;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        if (!dynamic_cast<AS_CompositionOrder*>(object.get()))
            store.ThrowUnexpected();
        // The other orders still have to be loaded to move the stream past them; they are
        // destroyed at the end of each pass.
        if (i == 1)
            kept = std::move(object);
    }
    return static_cast<AS_CompositionOrder*>(kept.release());
}

void AS_CompositionOrder::AddLevel(const DopeSheetLevelId& id, bool visible)
{
    Node n;
    n.m_levelId = id;
    n.m_visible = visible;
    n.m_depth = 1;
    n.m_sceneVisible = true;
    // Inserting at the front raises every existing absolute index by one, so the group lists are
    // stale until they are rebuilt below.
    m_nodes.insert(m_nodes.begin(), n);
    UpdateVisibleLevels();
    m_frameRangeDirty = true;
}

// ---- sizes and conversions ----

const std::vector<int>* AS_CompositionOrder::groupList(int group) const
{
    if (group == AS_COVisIdx::DrawingGroup)
        return &m_drawingList;
    if (group == AS_COVisIdx::ColumnGroup)
        return &m_columnList;
    return nullptr;
}

int AS_CompositionOrder::GetVisibleSize(AS_COVisIdx::eVisGroup group) const
{
    if (group == AS_COVisIdx::SceneGroup || group == AS_COVisIdx::AllGroup)
        return GetSize();
    if (const auto* list = groupList(group))
        return static_cast<int>(list->size());
    return 0;
}

// Strict asks for an index that names a visible element; otherwise -1 is accepted too, as no
// element.
bool AS_CompositionOrder::checkVisibilityIndex(const AS_COVisIdx& vi, bool strict) const
{
    const int group = vi.m_group;
    if (group < 0 || group > 3)
        return false;
    if (vi.m_index < (strict ? 0 : -1))
        return false;
    return vi.m_index < GetVisibleSize(vi.m_group);
}

// Turns a position within a group into an absolute index, or -1. With a column list of 0, 2, 5,
// position 2 gives 5; in the scene and all groups the two numberings are the same.
int AS_CompositionOrder::GetIdxFromVisIdx(const AS_COVisIdx& vi) const
{
    if (!checkVisibilityIndex(vi, true))
        return -1;
    if (const auto* list = groupList(vi.m_group))
        return (*list)[vi.m_index];
    return vi.m_index;
}

int AS_CompositionOrder::GetIdxFromVisIdx(AS_COVisIdx::eVisGroup group, int index) const
{
    return GetIdxFromVisIdx(AS_COVisIdx(group, index));
}

int AS_CompositionOrder::GetVisIdxFromIdx(AS_COVisIdx::eVisGroup group, int absolute) const
{
    if (group == AS_COVisIdx::SceneGroup || group == AS_COVisIdx::AllGroup)
        return absolute;
    if (const auto* list = groupList(group)) {
        // Binary search relies on UpdateVisibleLevels adding indices in ascending order. In a list
        // of 0, 2, 5, absolute 5 gives position 2 and absolute 3 gives -1.
        auto it = std::lower_bound(list->begin(), list->end(), absolute);
        return (it != list->end() && *it == absolute) ? static_cast<int>(it - list->begin()) : -1;
    }
    return 0;
}

AS_COVisIdx AS_CompositionOrder::GetVisIdxFromLevelId(AS_COVisIdx::eVisGroup group, const DopeSheetLevelId& id) const
{
    const int absolute = GetIdxFromLevelId(id);
    // The answer for the scene group is labelled AllGroup too, so callers should not expect their
    // own group back.
    if (group == AS_COVisIdx::SceneGroup || group == AS_COVisIdx::AllGroup)
        return AS_COVisIdx(AS_COVisIdx::AllGroup, absolute);
    if (const auto* list = groupList(group)) {
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] == absolute && absolute != -1)
                return AS_COVisIdx(group, static_cast<int>(i));
        return AS_COVisIdx(group, -1);
    }
    return AS_COVisIdx(group, -1);
}

// Linear search; the first node with the id wins, and -1 means that there is none.
int AS_CompositionOrder::GetIdxFromLevelId(const DopeSheetLevelId& id) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].m_levelId == id)
            return static_cast<int>(i);
    return -1;
}

DopeSheetLevelId AS_CompositionOrder::GetLevelId(int i) const
{
    return valid(i) ? m_nodes[i].m_levelId : DopeSheetLevelId();
}

DopeSheetLevelId AS_CompositionOrder::GetVisibleLevelId(const AS_COVisIdx& vi) const
{
    return GetLevelId(GetIdxFromVisIdx(vi));
}

DopeSheetLevelId AS_CompositionOrder::GetVisibleLevelId(AS_COVisIdx::eVisGroup group, int index) const
{
    return GetVisibleLevelId(AS_COVisIdx(group, index));
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelPtr(unsigned int absolute) const
{
    // The unsigned index lets one comparison reject negative values as well, since a converted -1
    // is larger than any list size.
    if (!m_scene || absolute >= m_nodes.size())
        return nullptr;
    return m_scene->GetLevelPtr(m_nodes[absolute].m_levelId);
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelVisiblePtr(const AS_COVisIdx& vi) const
{
    const int absolute = GetIdxFromVisIdx(vi);
    return absolute < 0 ? nullptr : GetLevelPtr(static_cast<unsigned int>(absolute));
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetLevelVisiblePtr(AS_COVisIdx::eVisGroup group, int index) const
{
    return GetLevelVisiblePtr(AS_COVisIdx(group, index));
}

// ---- flags ----

bool AS_CompositionOrder::IsLevelVisible(int i) const { return valid(i) && m_nodes[i].m_visible; }
void AS_CompositionOrder::SetLevelVisible(int i, bool on)
{
    if (!valid(i))
        return;
    m_nodes[i].m_visible = on;
    // m_visible decides membership of the column and drawing lists, so this setter has to rebuild
    // them; the other flags play no part in that.
    UpdateVisibleLevels();
}
bool AS_CompositionOrder::IsSceneVisible(int i) const { return valid(i) && m_nodes[i].m_sceneVisible; }
void AS_CompositionOrder::SetSceneVisible(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_sceneVisible = on;
}
bool AS_CompositionOrder::IsTimelineVisible(int i) const { return valid(i) && m_nodes[i].m_timelineVisible; }
void AS_CompositionOrder::SetTimelineVisible(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_timelineVisible = on;
}
int AS_CompositionOrder::GetLevelDepth(int i) const { return valid(i) ? m_nodes[i].m_depth : 0; }
bool AS_CompositionOrder::IsCollapsed(int i) const { return valid(i) && m_nodes[i].m_collapsed; }
void AS_CompositionOrder::SetCollapsed(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_collapsed = on;
}
bool AS_CompositionOrder::IsShowChildElements(int i) const { return valid(i) && m_nodes[i].m_showChildElements; }
void AS_CompositionOrder::SetShowChildElements(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_showChildElements = on;
}
bool AS_CompositionOrder::IsConsidered(int i) const { return valid(i) && m_nodes[i].m_considered; }
void AS_CompositionOrder::SetConsidered(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_considered = on;
}
bool AS_CompositionOrder::IncludeChildGroups(int i) const { return valid(i) && m_nodes[i].m_includeChildGroups; }
void AS_CompositionOrder::SetIncludeChildGroups(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_includeChildGroups = on;
}
bool AS_CompositionOrder::IsNoteLevel(int i) const { return valid(i) && m_nodes[i].m_noteLevel; }
void AS_CompositionOrder::SetNoteLevel(int i, bool on)
{
    if (valid(i))
        m_nodes[i].m_noteLevel = on;
}
bool AS_CompositionOrder::IsCollapsedVisible(const AS_COVisIdx& vi) const { return IsCollapsed(GetIdxFromVisIdx(vi)); }
void AS_CompositionOrder::SetCollapsedVisible(const AS_COVisIdx& vi, bool on) { SetCollapsed(GetIdxFromVisIdx(vi), on); }
bool AS_CompositionOrder::IsVisibleSceneVisible(const AS_COVisIdx& vi) const
{
    return IsSceneVisible(GetIdxFromVisIdx(vi));
}
bool AS_CompositionOrder::IsNoteVisLevel(AS_COVisIdx::eVisGroup group, int index) const
{
    return IsNoteLevel(GetIdxFromVisIdx(group, index));
}

// The index is absolute although a group is named: the group only selects which flag is set.
// Groups other than scene and column are ignored.
void AS_CompositionOrder::SetVisible(AS_COVisIdx::eVisGroup group, int absolute, bool on)
{
    if (group == AS_COVisIdx::SceneGroup)
        SetSceneVisible(absolute, on);
    else if (group == AS_COVisIdx::ColumnGroup)
        SetLevelVisible(absolute, on);
}

// ---- tree ----

int AS_CompositionOrder::GetParentIdx(int index) const
{
    if (!valid(index))
        return -1;
    const int32_t depth = m_nodes[index].m_depth;
    // The parent is the nearest earlier node with a smaller depth. With depths 1, 2, 3, 2, node 3
    // passes over nodes 2 and 1 and finds node 0. A node with nothing shallower before it has
    // parent -1.
    for (int i = index - 1; i >= 0; --i)
        if (m_nodes[i].m_depth < depth)
            return i;
    return -1;
}

int AS_CompositionOrder::GetParentIdx(const DopeSheetLevelId& id) const { return GetParentIdx(GetIdxFromLevelId(id)); }

bool AS_CompositionOrder::IsParentOf(int parent, int child) const
{
    // GetParentIdx also answers -1 for an invalid child, which would match a parent of -1 without
    // the first test.
    return valid(child) && GetParentIdx(child) == parent;
}

// A node counts as its own ancestor, and -1, the top of the tree, counts as an ancestor of
// everything.
bool AS_CompositionOrder::IsAncestorOf(int a, int b) const
{
    if (a == -1)
        return true;
    if (b == -1 || !valid(b))
        return false;
    for (int i = b; i != -1; i = GetParentIdx(i))
        if (i == a)
            return true;
    return false;
}

bool AS_CompositionOrder::IsAncestorOfVisible(const AS_COVisIdx& a, const AS_COVisIdx& b) const
{
    return IsAncestorOf(GetIdxFromVisIdx(a), GetIdxFromVisIdx(b));
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetParent(const AS_DopeSheetLevelObj* level) const
{
    if (!level)
        return nullptr;
    const int parent = GetParentIdx(level->GetLevelId());
    return parent < 0 ? nullptr : GetLevelPtr(static_cast<unsigned int>(parent));
}

AS_DopeSheetLevelObj* AS_CompositionOrder::GetNextPegParent(const DopeSheetLevelId& id) const
{
    // The search starts at the parent, so a peg is not returned for itself. Other kinds and nodes
    // without an element are passed over on the way up.
    for (int i = GetParentIdx(id); i != -1; i = GetParentIdx(i)) {
        AS_DopeSheetLevelObj* level = GetLevelPtr(static_cast<unsigned int>(i));
        if (level && level->GetLevelType().Get() == AS_DopeSheetLevelType::kPeg)
            return level;
    }
    return nullptr;
}

// Finds the nth child, counted from 0, by running a fresh scan from the start on each call, so
// visiting all children this way repeats the work. The answer is -2 when there are too few.
int AS_CompositionOrder::GetChildIndex(int parent, int n, bool immediateOnly) const
{
    AllChildScanner all(*this, parent);
    ImmediateChildScanner immediate(*this, parent);
    ChildScannerBase& scanner = immediateOnly ? static_cast<ChildScannerBase&>(immediate) : all;
    for (int count = 0;; ++count) {
        const int index = GetNextChild(scanner);
        // Tested before the count, because the scan may have stopped on a node outside the subtree
        // whose index looks like a child's.
        if (scanner.IsScanComplete())
            return -2;
        if (count == n)
            return index;
    }
}

int AS_CompositionOrder::GetChildIndex(const DopeSheetLevelId& parent, int n, bool immediateOnly) const
{
    // An id that is not in the list converts to -1, which addresses the top of the tree.
    return GetChildIndex(GetIdxFromLevelId(parent), n, immediateOnly);
}

// ---- editing ----

int AS_CompositionOrder::branchEnd(int index) const
{
    // The result is one past the last descendant. With depths 1, 2, 3, 2, 1 the branch of node 1
    // ends at 3.
    int end = index + 1;
    while (end < GetSize() && m_nodes[end].m_depth > m_nodes[index].m_depth)
        ++end;
    return end;
}

// Moves or removes the branch at s; t is given in the numbering before the cut. The group lists
// are left stale, so each caller follows with UpdateVisibleLevels.
void AS_CompositionOrder::moveBranch(int s, int t, bool before, BaseModifChilds& functor, bool appendUnderTarget)
{
    if (!valid(s))
        return;
    const int end = branchEnd(s);
    const int count = end - s;
    std::vector<Node> branch(m_nodes.begin() + s, m_nodes.begin() + end);
    m_nodes.erase(m_nodes.begin() + s, m_nodes.begin() + end);

    const int size = GetSize();
    // The position must be asked for before UpdateVect runs, since ReparentFunc notes the target
    // depth in this call and uses it in the next.
    int p = functor(s, t, count, m_nodes);
    p = std::clamp(p, 0, size);
    functor.UpdateVect(branch);

    int at = 0;
    if (appendUnderTarget) {
        // Also keeps the scan below from reading m_nodes[p] past the end, for instance when the
        // branch was the whole list.
        if (p == size) {
            at = p;
        } else if (t == -1) {
            at = size;
        } else {
            // Goes behind the target's last descendant, which makes the branch its last child.
            at = p + 1;
            while (at < size && m_nodes[at].m_depth > m_nodes[p].m_depth)
                ++at;
        }
    } else {
        at = (before || t == -1) ? p : std::min(p + 1, size);
    }
    m_nodes.insert(m_nodes.begin() + at, branch.begin(), branch.end());
    m_frameRangeDirty = true;
}

// Moves a branch next to another node without changing depths, so the parent afterwards follows
// from where the branch lands. A target of -1 moves it to the front.
void AS_CompositionOrder::ReorderLevel(int from, int to, bool before)
{
    if (!valid(from) || (to != -1 && !valid(to)))
        return;
    const int end = branchEnd(from);
    if (to >= from && to < end)
        return; // into its own branch
    // Placing after a node means placing behind its deeper followers, so the request becomes a
    // move before the next node that is not deeper than the moved one. With depths 1, 1, 2, 2, 1,
    // node 0 moved after node 1 goes before node 4, not between node 1 and its children.
    if (!before && to != -1) {
        int i = to + 1;
        while (i < GetSize() && m_nodes[i].m_depth > m_nodes[from].m_depth)
            ++i;
        if (i >= GetSize()) {
            to = GetSize() - 1;
            before = false;
        } else {
            to = i;
            before = true;
        }
        // The translated target can be the moved branch itself, as when it already follows the
        // requested node; nothing has to move then.
        if (to >= from && to < end)
            return;
    }
    BaseModifChilds functor;
    moveBranch(from, to, before, functor, false);
    UpdateVisibleLevels();
}

void AS_CompositionOrder::ReorderVisibleLevel(const AS_COVisIdx& from, int to, bool before)
{
    ReorderLevel(GetIdxFromVisIdx(from), GetIdxFromVisIdx(AS_COVisIdx(from.m_group, to)), before);
}

bool AS_CompositionOrder::ChangeParent(int child, int newParent) { return changeParent(child, newParent); }

bool AS_CompositionOrder::changeParent(int child, int newParent)
{
    if (!valid(child) || (newParent != -1 && !valid(newParent)))
        return false;
    if (newParent >= child && newParent < branchEnd(child))
        return false; // under itself or its own descendant
    ReparentFunc functor;
    // The branch becomes the last child of the new parent, or goes to the end of the list at depth
    // 1 when the parent is -1.
    moveBranch(child, newParent, false, functor, true);
    UpdateVisibleLevels();
    return true;
}

bool AS_CompositionOrder::ChangeVisibleParent(const AS_COVisIdx& child, const AS_COVisIdx& parent)
{
    if (child.m_group != AS_COVisIdx::AllGroup)
        return false;
    return changeParent(GetIdxFromVisIdx(child), GetIdxFromVisIdx(parent));
}

// Removes the list entry, not the element object. Without withDescendants the children stay in
// place, one level higher.
void AS_CompositionOrder::DeleteLevel(int index, bool withDescendants)
{
    if (!valid(index))
        return;
    DeleteFunc functor(withDescendants);
    moveBranch(index, index, true, functor, false);
    UpdateVisibleLevels();
}

int AS_CompositionOrder::DeleteLevel(const DopeSheetLevelId& id)
{
    const int index = GetIdxFromLevelId(id);
    if (index == -1)
        return -1;
    DeleteLevel(index, true);
    return 0;
}

// ---- scene and groups ----

void AS_CompositionOrder::SetDopeSheet(AS_CompositionOrderScene* scene)
{
    // A null scene empties both group lists, because IsSupportVisible then refuses every element.
    m_scene = scene;
    UpdateVisibleLevels();
    m_frameRangeDirty = true;
}

bool AS_CompositionOrder::IsSupportVisible(AS_COVisIdx::eVisGroup group, const DopeSheetLevelId& id) const
{
    const int g = group;
    if (g < 0 || g > 3 || !m_scene)
        return false;
    AS_DopeSheetLevelObj* level = m_scene->GetLevelPtr(id);
    if (!level)
        return false;
    const uint32_t mask = m_filters[g];
    const int32_t kind = level->GetLevelType().Get();
    // Drawings pass on bit 0x01, other kinds on their own bit: a sound (0x10) passes mask 0x31 but
    // not 0x01. A kind that is neither a drawing nor known to kindBit is refused by every group.
    const bool accepted = ((mask & 0x01) && AS_IsDrawingLevelKind(kind)) || (mask & kindBit(kind));
    if (!accepted)
        return false;
    // The drawing group also leaves out the elements that the scene reports as background
    // extension.
    if (g == AS_COVisIdx::DrawingGroup && m_scene->IsBackgroundExtensionLevel(id))
        return false;
    return true;
}

void AS_CompositionOrder::UpdateVisibleLevels()
{
    m_columnList.clear();
    m_drawingList.clear();
    for (int i = 0; i < GetSize(); ++i) {
        const Node& n = m_nodes[i];
        if (!n.m_visible)
            continue;
        if (IsSupportVisible(AS_COVisIdx::ColumnGroup, n.m_levelId))
            m_columnList.push_back(i);
        if (IsSupportVisible(AS_COVisIdx::DrawingGroup, n.m_levelId))
            m_drawingList.push_back(i);
    }
}

// ---- frame range ----

void AS_CompositionOrder::GetFrameRange(int& first, int& last)
{
    // The range is worked out on demand, so a series of edits costs one pass at the next query.
    if (m_frameRangeDirty) {
        RecalculateFrameRange();
        m_frameRangeDirty = false;
    }
    first = m_firstFrame;
    last = m_lastFrame;
}

void AS_CompositionOrder::RecalculateFrameRange()
{
    long first = LONG_MAX;
    long last = -1;
    bool counted = false;
    for (unsigned int i = 0; i < m_nodes.size(); ++i) {
        if (!m_nodes[i].m_sceneVisible)
            continue;
        AS_DopeSheetLevelObj* level = GetLevelPtr(i);
        // Elements without frames or without a drawable frame would distort the range, so they are
        // left out. Two that span 3 to 10 and 5 to 20 give 3 and 20.
        if (!level || level->Range() <= 0 || level->LastDrawableFrame() == -1)
            continue;
        first = std::min(first, level->FirstFrame());
        last = std::max(last, level->LastFrame());
        counted = true;
    }
    // With nothing counted, first still holds LONG_MAX, so both ends are reported as -1 instead.
    m_firstFrame = counted ? static_cast<int>(first) : -1;
    m_lastFrame = counted ? static_cast<int>(last) : -1;
}

// Highest last frame among scene-visible elements, computed afresh on each call and 0 when there
// is none. Unlike RecalculateFrameRange it does not ask for a drawable frame, so the two can
// differ.
int AS_CompositionOrder::CalculateCellRange() const
{
    long range = 0;
    for (unsigned int i = 0; i < m_nodes.size(); ++i) {
        if (!m_nodes[i].m_sceneVisible)
            continue;
        AS_DopeSheetLevelObj* level = GetLevelPtr(i);
        if (level && level->LastFrame() != -1)
            range = std::max(range, level->LastFrame());
    }
    return static_cast<int>(range);
}
