/*
 * Holds what the user has selected in a drawing, either art (contours and line strokes by layer,
 * plus texts) or page elements, and saves and restores it. Adding art inside a group adds the
 * whole top-level group, so the add, remove and count methods first compare a layer's or text's
 * own node with its primary node. A layer keeps its map entry only while it has a selected contour
 * or line stroke. Saving turns pointers into node positions, stroke paths and index sets, and
 * restoring finds the strokes again by equal path before rebuilding the selection from them.
 */
#include "edittools/selection/DT_DrawingSelection.h"

#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingKey.h"
#include "render/GR_DrawingDecorators.h"
#include "render/GR_LayerRenderer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_ToolContext.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// ---------------------------------------------------------------- positions

CPersistentStore& operator<<(CPersistentStore& store, const UT_NodePosition& position)
{
    // The depth goes first because the reader needs it to know how many indexes follow.
    store << uint32_t(position.Depth());
    for (unsigned index : position.Indexes())
        store << index;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, UT_NodePosition& position)
{
    // Append adds at the end, so a position that already held indexes would otherwise come out too
    // deep.
    position = UT_NodePosition();
    const uint32_t n = store.ReadCount(4);
    for (uint32_t i = 0; i < n; ++i) {
        unsigned index = 0;
        store >> index;
        position.Append(index);
    }
    return store;
}

namespace {

// A null stroke gives false, and so does a stroke whose style is not a line, which can then be
// selected only through the contours it bounds.
bool isLineStroke(const GR_VectorStroke* stroke) { return stroke && stroke->GetLineStyle().IsLine(); }

// The top-level node under the root that holds the node.
const UT_Node* primaryOf(const UT_Node* node)
{
    // A null node gives null, which callers must tell apart from a node that is its own primary.
    if (!node)
        return nullptr;
    // The walk stops at the node whose parent has no parent. With root > group > layer, the layer
    // moves up to the group and stops there; a layer directly under the root stays itself. So
    // "primary differs from own node" is the test for being grouped.
    while (node->GetParent() && node->GetParent()->GetParent())
        node = node->GetParent();
    return node;
}

// A hash of a path's points; equal paths hash equal.
struct PathHash {
    std::size_t operator()(const GR_BezierPath2d* path) const
    {
        std::size_t h = path->GetNumPoints();
        for (unsigned i = 0; i < path->GetNumPoints(); ++i) {
            const GR_Point2d p = path->GetPoint(i);
            // Two floats fill the 64 bits exactly. Points that differ by less than a float can
            // hold merely share a hash, and PathEqual then tells them apart.
            const float xy[2] = {float(p.x), float(p.y)};
            uint64_t bits = 0;
            std::memcpy(&bits, xy, sizeof bits);
            // The running hash is shifted into each step, so the same points in another order
            // generally give another hash.
            h ^= std::hash<uint64_t>()(bits) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return h;
    }
};
struct PathEqual {
    // The keys are pointers but are compared by content, so a path just read from a store can find
    // a layer's path at another address.
    bool operator()(const GR_BezierPath2d* a, const GR_BezierPath2d* b) const
    {
        return DT_DrawingSelection::CompareStrokePts(*a, *b);
    }
};

// The layer's strokes by path, built once and probed per stored path: the
// first stroke in layer order with an equal path.
class LayerPathIndex {
public:
    // The keys point at the strokes' own paths, so the index must not outlive the layer's strokes,
    // and their paths must not change while it is in use.
    explicit LayerPathIndex(const GR_Layer& layer)
    {
        m_first.reserve(layer.GetStrokeCount());
        for (const GR_VectorStroke* s : layer.GetStrokes())
            m_first.emplace(&s->GetPath(), s);
    }
    // The address of the caller's path serves only for this lookup and is not kept. Null means
    // that no stroke of the layer has an equal path.
    const GR_VectorStroke* Find(const GR_BezierPath2d& path) const
    {
        const auto it = m_first.find(&path);
        return it == m_first.end() ? nullptr : it->second;
    }

private:
    // emplace keeps the first stroke of equal paths.
    std::unordered_map<const GR_BezierPath2d*, const GR_VectorStroke*, PathHash, PathEqual> m_first;
};

// Null when the current drawing is absent or of another kind; callers use that as their test for
// having layers to work on.
const GR_VectorDrawingObj* vectorDrawingOf(DT_ToolContext& context)
{
    return dynamic_cast<const GR_VectorDrawingObj*>(context.GetDrawingObj());
}

// The current drawing is tried first, then the drawing behind the dope sheet object, so a page can
// be found even when the first is absent or no page. Null when neither is one.
GR_PageObj* pageOf(DT_ToolContext& context)
{
    if (auto* page = dynamic_cast<GR_PageObj*>(context.GetDrawingObj()))
        return page;
    if (AS_DopeSheetDrawingObj* exposure = context.GetDopeSheetDrawingObj())
        return dynamic_cast<GR_PageObj*>(exposure->GetDrawingObj());
    return nullptr;
}

// Shared body of both StoreStrokes overloads, with pathOf giving the path of their stroke type.
// The regions refer to strokes by index, so paths must be written in container order. The drawing
// key and layer count are written even for an empty map, so a reader can always rely on them; the
// result only tells whether there were layers.
template <class Container, class PathOf>
bool storeStrokes(DT_ToolContext& context, CPersistentStore& store, const std::map<UT_NodePosition, Container>& map,
                  PathOf pathOf)
{
    store << context.GetCurrentDrawingId();
    store << uint32_t(map.size());
    for (const auto& [position, container] : map) {
        store << position;
        store << uint32_t(container.strokes.size());
        for (const auto* stroke : container.strokes)
            store << pathOf(stroke);
        DT_DrawingSelection::StoreTopography(store, container.regions);
    }
    return !map.empty();
}

}  // namespace

// ---------------------------------------------------------------- page elements

void DT_DrawingSelection::PageElementContainer::insert(GR_PageElementObj* element, const GR_PageObj* page)
{
    // A null or already held element is ignored, so an element keeps the z it was first inserted
    // with.
    if (!element || m_elements.count(element))
        return;
    // With a page, its own z order is used. Without one the element goes on top of those held:
    // after z 2 and 5 it gets 6, and in an empty container 0.
    uint32_t z = 0;
    if (page)
        z = uint32_t(page->GetPageElementZOrder(element));
    else if (!m_zOrders.empty())
        z = m_zOrders.rbegin()->first + 1;
    m_zOrders[z] = element;
    m_elements[element] = z;
}

// Both maps must be updated together; false means the element was not held.
bool DT_DrawingSelection::PageElementContainer::remove(GR_PageElementObj* element)
{
    const auto it = m_elements.find(element);
    if (it == m_elements.end())
        return false;
    // The slot is erased only if it still belongs to this element, since another one inserted at
    // the same z may have taken it over.
    const auto z = m_zOrders.find(it->second);
    if (z != m_zOrders.end() && z->second == element)
        m_zOrders.erase(z);
    m_elements.erase(it);
    return true;
}

// Elements held by both sides keep the z they have here, because insert does not overwrite. The z
// map is then filled again from the merged elements.
void DT_DrawingSelection::PageElementContainer::add(const PageElementContainer& other)
{
    for (const auto& [element, z] : other.m_elements)
        m_elements.insert({element, z});
    for (const auto& [element, z] : m_elements)
        m_zOrders[z] = element;
}

void DT_DrawingSelection::PageElementContainer::clear()
{
    m_zOrders.clear();
    m_elements.clear();
}

// ---------------------------------------------------------------- listener

UT_NodePosition DT_DrawingSelection::ChangeListener::operator()(const UT_NodePosition& position) const
{
    return GetTranslatedLayerPosition(position);
}

// ---------------------------------------------------------------- terms

const UT_Node* DT_DrawingSelection::PrimaryNode(const GR_Layer& layer) { return primaryOf(layer.GetLayerNode()); }

const UT_Node* DT_DrawingSelection::PrimaryNode(const GR_TextLayer& text) { return primaryOf(text.GetTextNode()); }

// A null object gives false, since a dynamic_cast of null is null.
bool DT_DrawingSelection::IsSelectable(GR_ManipulableObj* object)
{
    return dynamic_cast<GR_SolidContourData*>(object) || dynamic_cast<GR_StyledStrokeData*>(object) ||
           dynamic_cast<GR_TextLayerData*>(object) || dynamic_cast<GR_PageElementData*>(object);
}

// A face needs an inside colour, and the outline of a component is not a face by itself;
// insertContour maps such an outline to its parent contour.
bool DT_DrawingSelection::IsSelectableContour(const GR_Contour* contour)
{
    return contour && contour->GetInsideColor() && !contour->IsOutlineContour();
}

// ---------------------------------------------------------------- queries

bool DT_DrawingSelection::HasContour() const
{
    // In a layer's entry, first holds the selected contours and second the selected line strokes.
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& e) { return !e.second.first.empty(); });
}

bool DT_DrawingSelection::HasLineStyle() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto& e) { return !e.second.second.empty(); });
}

// One layer lying deeper than the top level is enough. Selected texts are not looked at.
bool DT_DrawingSelection::DetermineIfHasGroups() const
{
    for (const auto& entry : m_layers)
        if (PrimaryNode(*entry.first) != entry.first->GetLayerNode())
            return true;
    return false;
}

// Loose contours and strokes count one by one, a group once. An ungrouped layer with 2 contours
// and 3 strokes plus two layers of one group give 5 + 1 = 6.
int DT_DrawingSelection::CountPrimaryObjects() const
{
    int count = 0;
    std::set<const UT_Node*> groups;
    for (const auto& [layer, sets] : m_layers) {
        const UT_Node* primary = PrimaryNode(*layer);
        if (primary == layer->GetLayerNode())
            count += int(sets.first.size() + sets.second.size());
        else if (groups.insert(primary).second)
            ++count;
    }
    return count;
}

// The text counterpart of CountPrimaryObjects. Each call has its own set of groups, so a group
// with both selected layers and selected texts is counted once by each of the two. Texts without a
// node are left out.
int DT_DrawingSelection::CountPrimaryTextObjects() const
{
    int count = 0;
    std::set<const UT_Node*> groups;
    for (const GR_TextLayer* text : m_texts) {
        const UT_Node* node = text->GetTextNode();
        if (!node)
            continue;
        const UT_Node* primary = primaryOf(node);
        if (primary == node)
            ++count;
        else if (groups.insert(primary).second)
            ++count;
    }
    return count;
}

// Layers and texts go into one set, so a group holding both appears once.
void DT_DrawingSelection::GetSelectedPrimaryNodes(std::set<const UT_Node*>& out) const
{
    for (const auto& entry : m_layers)
        if (const UT_Node* n = PrimaryNode(*entry.first))
            out.insert(n);
    for (const GR_TextLayer* text : m_texts)
        if (const UT_Node* n = PrimaryNode(*text))
            out.insert(n);
}

DT_DrawingSelection::LayerMap::const_iterator DT_DrawingSelection::FindLayer(const GR_Layer& layer) const
{
    // The cast only matches the map's key type; the layer is not changed.
    return m_layers.find(const_cast<GR_Layer*>(&layer));
}

DT_DrawingSelection::TextList::const_iterator DT_DrawingSelection::FindTextLayer(const GR_TextLayer& text) const
{
    return std::find(m_texts.begin(), m_texts.end(), &text);
}

// Looks for the very object by pointer, in the sets that fit its kind. A stroke counts here only
// if it is selected as a line; the stroke overload also accepts boundaries of selected contours.
bool DT_DrawingSelection::IsInSelection(GR_ManipulableObj* object) const
{
    if (auto* c = dynamic_cast<GR_SolidContourData*>(object)) {
        for (const auto& entry : m_layers)
            if (entry.second.first.count(c->m_contour))
                return true;
        return false;
    }
    if (auto* s = dynamic_cast<GR_StyledStrokeData*>(object)) {
        for (const auto& entry : m_layers)
            if (entry.second.second.count(s->m_stroke))
                return true;
        return false;
    }
    if (auto* t = dynamic_cast<GR_TextLayerData*>(object))
        return t->m_textLayer && FindTextLayer(*t->m_textLayer) != m_texts.end();
    if (auto* p = dynamic_cast<GR_PageElementData*>(object))
        return m_elements.contains(p->m_element);
    return false;
}

// A stroke is also in the selection when it bounds a selected contour or one of that contour's
// children, even if it has no line style of its own.
bool DT_DrawingSelection::IsInSelection(GR_VectorStroke* stroke) const
{
    for (const auto& [layer, sets] : m_layers) {
        if (sets.second.count(stroke))
            return true;
        for (const GR_Contour* contour : sets.first) {
            GR_VectorStroke::StrokeSet bounding;
            contour->GetContourAndChildrenStrokes(bounding);
            if (bounding.count(stroke))
                return true;
        }
    }
    return false;
}

// The first stroke of a known line type decides, not the widest. A thick line's thickness is cut
// to a whole number, so 2.7 gives 2 and a negative one gives 0. When no stroke qualifies, width is
// left untouched and the result is false.
bool DT_DrawingSelection::GetLineWidth(unsigned int& width) const
{
    for (const auto& entry : m_layers)
        for (const GR_VectorStroke* stroke : entry.second.second) {
            const GR_LineStyle& style = stroke->GetLineStyle();
            switch (style.GetLineType()) {
            case GR_LineStyle::ThickLine:
                width = unsigned(std::max(0.0f, style.GetThickness()));
                return true;
            case GR_LineStyle::ThinLine:
            case GR_LineStyle::Hairline:
                width = 0;
                return true;
            default:
                break;
            }
        }
    return false;
}

GR_Box2d DT_DrawingSelection::GetBoundingBox() const
{
    // An empty selection returns the box as constructed, with nothing added.
    GR_Box2d box;
    for (const auto& [layer, sets] : m_layers) {
        for (const GR_Contour* contour : sets.first)
            box.Add(contour->GetBox());
        for (const GR_VectorStroke* stroke : sets.second)
            box.Add(stroke->GetBox());
    }
    for (const GR_TextLayer* text : m_texts) {
        GR_Point2d corners[4];
        text->getTransfoBox(corners);
        for (const GR_Point2d& p : corners)
            box.AddClosed(p);
    }
    for (const auto& entry : m_elements.byZOrder())
        box.Add(entry.second->GetWorldBBox());
    return box;
}

// Fills out with each stroke once and with regions that name strokes by index, after dropping what
// it held. Neighbouring contours share entries: boundaries s1, s2 and s2, s3 give the strokes s1,
// s2, s3 and the regions {0, 1} and {1, 2}.
bool DT_DrawingSelection::GetSelection(const GR_Layer& layer, ConstStrokeDataContainer& out) const
{
    out.strokes.clear();
    out.regions.clear();
    const auto it = FindLayer(layer);
    if (it == m_layers.end())
        return false;
    // Returns the stroke's index and appends the stroke on first sight. Indexes already handed out
    // stay valid because strokes are only appended.
    auto indexOf = [&out](const GR_VectorStroke* stroke) {
        const auto found = std::find(out.strokes.begin(), out.strokes.end(), stroke);
        if (found != out.strokes.end())
            return uint32_t(found - out.strokes.begin());
        out.strokes.push_back(stroke);
        return uint32_t(out.strokes.size() - 1);
    };
    for (const GR_Contour* contour : it->second.first) {
        Region region;
        region.isLine = false;
        const GR_StrokeAccess first = contour->GetFirstAccess();
        GR_StrokeAccess access = first;
        // The body must run once before the test, since access starts out equal to first. The walk
        // ends back at the start or at a null access.
        do {
            region.indices.insert(indexOf(access.GetStroke()));
            access = access.GetNextInContour();
        } while (!access.IsNull() && access != first);
        out.regions.insert(region);
    }
    // Each line stroke becomes a region of its own. If it also bounds a selected contour, both
    // regions share its index, and isLine tells the two uses apart.
    for (const GR_VectorStroke* stroke : it->second.second) {
        Region region;
        region.isLine = true;
        region.indices.insert(indexOf(stroke));
        out.regions.insert(region);
    }
    return !out.strokes.empty();
}

// Keyed by node position instead of layer pointer, so the result can be stored and looked up later
// in the drawing.
void DT_DrawingSelection::GetSelection(ConstContainerMap& out) const
{
    for (const auto& entry : m_layers) {
        ConstStrokeDataContainer container;
        GetSelection(*entry.first, container);
        out[UT_NodePosition(entry.first->GetLayerNode())] = container;
    }
}

// ---------------------------------------------------------------- changes

void DT_DrawingSelection::Clear()
{
    m_layers.clear();
    m_texts.clear();
    m_elements.clear();
}

// Callers create a layer's entry before they know whether anything goes into it, and this drops it
// again if nothing did. Without it, tests such as m_layers.empty() would report a selection that
// is not there. The iterator must not be used afterwards, as its entry may be gone.
void DT_DrawingSelection::eraseEmpty(LayerMap::iterator it)
{
    if (it != m_layers.end() && it->second.first.empty() && it->second.second.empty())
        m_layers.erase(it);
}

// Takes whatever a contour lookup yields: null and uncoloured contours are passed over, so the
// entry may stay empty and the caller has to call eraseEmpty.
void DT_DrawingSelection::insertContour(LayerEntry& entry, GR_Contour* contour)
{
    if (!contour || !contour->GetInsideColor())
        return;
    if (contour->IsOutlineContour()) {
        // The outline of an inner component stands for the face around it.
        GR_Contour* parent = contour->GetComponent() ? contour->GetComponent()->GetParentContour() : nullptr;
        if (IsSelectableContour(parent))
            entry.first.insert(parent);
        return;
    }
    entry.first.insert(contour);
}

// Adds a single layer without looking at its group, which is what lets the group walk use it for
// each leaf.
void DT_DrawingSelection::addWholeLayer(const GR_Layer& constLayer)
{
    auto* layer = const_cast<GR_Layer*>(&constLayer);
    // An existing entry is kept, so earlier selected parts of the layer remain and the rest is
    // added to them.
    auto it = m_layers.try_emplace(layer).first;
    for (GR_VectorStroke* stroke : layer->GetStrokes())
        if (isLineStroke(stroke))
            it->second.second.insert(stroke);
    for (auto c = layer->GetContourBegin(); c != layer->GetContourEnd(); ++c)
        if (IsSelectableContour(*c))
            it->second.first.insert(*c);
    eraseEmpty(it);
}

// A layer inside a group brings in the whole group. For an ungrouped layer the result is true even
// if it had nothing to select.
bool DT_DrawingSelection::AddToSelection(const GR_Layer& layer)
{
    const UT_Node* primary = PrimaryNode(layer);
    if (primary && primary != layer.GetLayerNode())
        return AddToSelection(*primary);
    addWholeLayer(layer);
    return true;
}

bool DT_DrawingSelection::AddToSelection(const GR_TextLayer& text)
{
    const UT_Node* primary = PrimaryNode(text);
    if (primary && primary != text.GetTextNode())
        return AddToSelection(*primary);
    // The list is searched first so that a text never appears twice.
    if (FindTextLayer(text) == m_texts.end())
        m_texts.push_back(&text);
    return true;
}

bool DT_DrawingSelection::AddToSelection(const UT_Node& node)
{
    // Tells whether a layer or text was found under the node, not whether the selection grew.
    bool met = false;
    // Depth-first over the subtree's leaves.
    std::vector<const UT_Node*> stack{&node};
    while (!stack.empty()) {
        const UT_Node* n = stack.back();
        stack.pop_back();
        if (n->GetFirstChild()) {
            std::vector<const UT_Node*> children;
            for (const UT_Node* c = n->GetFirstChild(); c; c = c->GetNext())
                children.push_back(c);
            // Pushed in reverse so that the stack yields them in sibling order: A, B, C go on as
            // C, B, A and A comes off first. Texts thus enter the list in tree order.
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back(*c);
            continue;
        }
        if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(n)) {
            if (layerNode->GetLayer()) {
                // Calling AddToSelection with the layer here would go back up to its group and
                // recurse without end, so the layer is added directly; the texts below are handled
                // the same way.
                addWholeLayer(*layerNode->GetLayer());
                met = true;
            }
        } else if (auto* textNode = dynamic_cast<const GR_TextNode*>(n)) {
            if (const GR_TextLayer* text = textNode->GetTextLayer()) {
                if (FindTextLayer(*text) == m_texts.end())
                    m_texts.push_back(text);
                met = true;
            }
        }
    }
    return met;
}

bool DT_DrawingSelection::AddToSelection(GR_PageElementObj* element)
{
    // The owner page supplies the z order; an element without an owner goes on top of those held.
    // A null element changes nothing, yet the result is still true.
    m_elements.insert(element, element ? element->GetOwner() : nullptr);
    return true;
}

bool DT_DrawingSelection::AddToSelection(const PageElementContainer& elements)
{
    m_elements.add(elements);
    return true;
}

bool DT_DrawingSelection::AddToSelection(const GR_DrawingAccess&, GR_ManipulableObj* object)
{
    auto* text = dynamic_cast<GR_TextLayerData*>(object);
    auto* contour = dynamic_cast<GR_SolidContourData*>(object);
    auto* stroke = dynamic_cast<GR_StyledStrokeData*>(object);
    auto* element = dynamic_cast<GR_PageElementData*>(object);
    if (!text && !contour && !stroke && !element)
        return false;
    // Art and page elements are never mixed through this call: whichever kind is already selected
    // refuses the other, and the selection stays as it was.
    if (!element && HasPageElements())
        return false;
    if (element && (!m_layers.empty() || !m_texts.empty()))
        return false;
    // Only contours and strokes carry a layer, so texts and page elements take the branch below.
    GR_Layer* layer = contour ? contour->m_layer : stroke ? stroke->m_layer : nullptr;
    if (!layer) {
        if (text)
            return text->m_textLayer && AddToSelection(*text->m_textLayer);
        if (element)
            return AddToSelection(element->m_element);
        return false;
    }
    const UT_Node* primary = PrimaryNode(*layer);
    if (primary && primary != layer->GetLayerNode())
        return AddToSelection(*primary);
    LayerEntry& entry = m_layers[layer];
    if (contour) {
        entry.first.insert(contour->m_contour);
        return true;
    }
    entry.second.insert(stroke->m_stroke);
    // Line strokes connected to the picked one are selected with it, and RemoveFromSelection takes
    // them out together in the same way.
    GR_VectorStroke::StrokeSet connected;
    GR_DrawingAccess::FindConnectedLineStyles(stroke->m_stroke, connected);
    entry.second.insert(connected.begin(), connected.end());
    return true;
}

bool DT_DrawingSelection::RemoveFromSelection(const GR_DrawingAccess&, GR_ManipulableObj* object)
{
    auto* contour = dynamic_cast<GR_SolidContourData*>(object);
    auto* stroke = dynamic_cast<GR_StyledStrokeData*>(object);
    if (contour || stroke) {
        GR_Layer* layer = contour ? contour->m_layer : stroke->m_layer;
        auto it = layer ? m_layers.find(layer) : m_layers.end();
        if (it == m_layers.end())
            return false;
        // A grouped layer is selected as part of its group, so removing one piece drops all
        // selected layers under the same primary node.
        const UT_Node* primary = PrimaryNode(*layer);
        if (primary && primary != layer->GetLayerNode()) {
            bool removed = false;
            for (auto e = m_layers.begin(); e != m_layers.end();) {
                if (PrimaryNode(*e->first) == primary) {
                    e = m_layers.erase(e);
                    removed = true;
                } else {
                    ++e;
                }
            }
            return removed;
        }
        bool removed = false;
        if (contour) {
            removed = it->second.first.erase(contour->m_contour) > 0;
        } else {
            GR_VectorStroke::StrokeSet connected;
            GR_DrawingAccess::FindConnectedLineStyles(stroke->m_stroke, connected);
            // The erase must stand left of the or: with removed first, the short circuit would
            // skip the remaining strokes after the first hit.
            for (GR_VectorStroke* s : connected)
                removed = it->second.second.erase(s) > 0 || removed;
        }
        eraseEmpty(it);
        return removed;
    }
    if (auto* text = dynamic_cast<GR_TextLayerData*>(object))
        return text->m_textLayer && RemoveFromSelection(*text->m_textLayer);
    if (auto* element = dynamic_cast<GR_PageElementData*>(object))
        return m_elements.remove(element->m_element);
    return false;
}

bool DT_DrawingSelection::RemoveFromSelection(const GR_TextLayer& text)
{
    const auto it = std::find(m_texts.begin(), m_texts.end(), &text);
    if (it == m_texts.end())
        return false;
    m_texts.erase(it);
    return true;
}

// Adds the given strokes as lines where they have a line style, plus the faces next to them. Null
// strokes and strokes without a layer are skipped.
void DT_DrawingSelection::AddStrokesToSelection(const GR_DrawingAccess&, const std::set<GR_VectorStroke*>& strokes)
{
    std::vector<const UT_Node*> groups;
    for (GR_VectorStroke* stroke : strokes) {
        GR_Layer* layer = stroke ? stroke->GetLayer() : nullptr;
        if (!layer)
            continue;
        const UT_Node* primary = PrimaryNode(*layer);
        if (primary && primary != layer->GetLayerNode()) {
            // Groups are only noted here and expanded once after the loop, however many of their
            // strokes were given.
            if (std::find(groups.begin(), groups.end(), primary) == groups.end())
                groups.push_back(primary);
            continue;
        }
        auto it = m_layers.try_emplace(layer).first;
        if (isLineStroke(stroke)) {
            it->second.second.insert(stroke);
            GR_VectorStroke::StrokeSet connected;
            GR_DrawingAccess::FindConnectedLineStyles(stroke, connected);
            it->second.second.insert(connected.begin(), connected.end());
        }
        // The access at each extremity can lead to a different contour, so both are tried;
        // insertContour sorts out null, uncoloured and outline contours.
        for (int extremity : {0, 1})
            insertContour(it->second, layer->FindContour(GR_StrokeAccess(stroke, extremity)));
        eraseEmpty(it);
    }
    for (const UT_Node* group : groups)
        AddToSelection(*group);
}

// Rebuilds a selection from stored regions, as Restore and RestoreStrokes need it. It adds to what
// is selected and clears nothing. Positions without a layer in the current drawing are skipped.
void DT_DrawingSelection::AddStrokesToSelection(const GR_DrawingAccess& access, const ConstContainerMap& containers)
{
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    if (!drawing)
        return;
    std::vector<const UT_Node*> groups;
    for (const auto& [position, container] : containers) {
        GR_Layer* layer = drawing->GetLayerAt(position);
        if (!layer)
            continue;
        // One restored layer of a group is enough to select the whole group; its regions are then
        // not looked at.
        const UT_Node* primary = PrimaryNode(*layer);
        if (primary && primary != layer->GetLayerNode()) {
            if (std::find(groups.begin(), groups.end(), primary) == groups.end())
                groups.push_back(primary);
            continue;
        }
        // Contours by their boundary strokes; the first of equal sets counts.
        std::map<GR_VectorStroke::StrokeSet, GR_Contour*> byStrokes;
        for (auto c = layer->GetContourBegin(); c != layer->GetContourEnd(); ++c) {
            if (!IsSelectableContour(*c))
                continue;
            GR_VectorStroke::StrokeSet set;
            (*c)->GetContourStrokes(set);
            byStrokes.emplace(set, *c);
        }
        auto it = m_layers.try_emplace(layer).first;
        for (const Region& region : container.regions) {
            GR_VectorStroke::StrokeSet set;
            // An index beyond the stroke list or a null stroke is left out of the set instead of
            // being followed.
            for (uint32_t index : region.indices)
                if (index < container.strokes.size() && container.strokes[index])
                    set.insert(const_cast<GR_VectorStroke*>(container.strokes[index]));
            if (region.isLine) {
                // A stroke that no longer has a line style is not selected as a line.
                for (GR_VectorStroke* s : set)
                    if (isLineStroke(s))
                        it->second.second.insert(s);
            } else {
                // A face is found only if its boundary is exactly this set of strokes, whatever
                // their order. If the boundary has changed, the region selects nothing.
                const auto found = byStrokes.find(set);
                if (found != byStrokes.end())
                    it->second.first.insert(found->second);
            }
        }
        eraseEmpty(it);
    }
    for (const UT_Node* group : groups)
        AddToSelection(*group);
}

// Ungrouped layers lose their line strokes and keep their contours. A group cannot stay selected
// in part, so its layers are dropped entirely, contours included.
void DT_DrawingSelection::RemoveStyledStrokeFromSelection()
{
    std::set<const UT_Node*> groups;
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        const UT_Node* primary = PrimaryNode(*it->first);
        if (primary != it->first->GetLayerNode()) {
            groups.insert(primary);
            ++it;
            continue;
        }
        it->second.second.clear();
        if (it->second.first.empty())
            it = m_layers.erase(it);
        else
            ++it;
    }
    // Runs after all groups are known. An ungrouped layer's primary is its own node, which is
    // never in groups, so it survives this pass.
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (groups.count(PrimaryNode(*it->first)))
            it = m_layers.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------- records

bool DT_DrawingSelection::CompareStrokePts(const GR_BezierPath2d& a, const GR_BezierPath2d& b)
{
    // Unequal point counts end the comparison early and keep the loop below from reading past the
    // end of b.
    if (a.GetNumPoints() != b.GetNumPoints())
        return false;
    for (unsigned i = 0; i < a.GetNumPoints(); ++i) {
        const GR_Point2d p = a.GetPoint(i), q = b.GetPoint(i);
        if (p.x != q.x || p.y != q.y)
            return false;
    }
    // Coordinates match exactly here, with no tolerance; the path's own comparison has the last
    // word on whatever else a path holds.
    return a == b;
}

// Writes the region count, then for each region its line flag, its index count and its indexes.
// RestoreTopography reads in the same order, so the two must change together.
void DT_DrawingSelection::StoreTopography(CPersistentStore& store, const std::set<Region>& regions)
{
    store << uint32_t(regions.size());
    for (const Region& region : regions) {
        store << region.isLine;
        store << uint32_t(region.indices.size());
        for (uint32_t index : region.indices)
            store << index;
    }
}

void DT_DrawingSelection::RestoreTopography(CPersistentStore& store, std::set<Region>& regions)
{
    regions.clear();
    const uint32_t n = store.ReadCount(5);
    for (uint32_t r = 0; r < n; ++r) {
        Region region;
        store >> region.isLine;
        const uint32_t count = store.ReadCount(4);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            store >> index;
            region.indices.insert(index);
        }
        // An empty region is read in full, so the store stays in step, but is not kept.
        if (!region.indices.empty())
            regions.insert(region);
    }
}

// Closes the gaps left by strokes that were not found and renumbers the regions. Strokes a, null,
// c give the renumbering 0, -1, 1 and the list a, c; region {0, 2} becomes {0, 1}, while {0, 1} is
// dropped because it used the missing stroke.
void DT_DrawingSelection::RemoveUnrestoredStrokes(ConstStrokeDataContainer& container)
{
    // Signed 64 bits hold every 32-bit index and still leave -1 free to mean "not kept".
    std::vector<int64_t> renumber(container.strokes.size(), -1);
    std::vector<const GR_VectorStroke*> kept;
    for (std::size_t i = 0; i < container.strokes.size(); ++i)
        if (container.strokes[i]) {
            renumber[i] = int64_t(kept.size());
            kept.push_back(container.strokes[i]);
        }
    std::set<Region> regions;
    for (const Region& region : container.regions) {
        Region moved;
        moved.isLine = region.isLine;
        // A region that lost a stroke is dropped whole, since a face with part of its boundary
        // could not be matched again.
        bool whole = true;
        for (uint32_t index : region.indices) {
            if (index >= renumber.size() || renumber[index] < 0) {
                whole = false;
                break;
            }
            moved.indices.insert(uint32_t(renumber[index]));
        }
        if (whole)
            regions.insert(moved);
    }
    container.strokes.swap(kept);
    container.regions.swap(regions);
}

bool DT_DrawingSelection::StoreStrokes(DT_ToolContext& context, CPersistentStore& store, const ContainerMap& map)
{
    // The return type is spelled out because a lambda would otherwise return the path by value and
    // copy it.
    return storeStrokes(context, store, map, [](const GR_StrokeData* d) -> const GR_BezierPath2d& { return d->GetPath(); });
}

bool DT_DrawingSelection::StoreStrokes(DT_ToolContext& context, CPersistentStore& store,
                                       const ConstContainerMap& map)
{
    return storeStrokes(context, store, map,
                        [](const GR_VectorStroke* s) -> const GR_BezierPath2d& { return s->GetPath(); });
}

// Writes a leading zero, the drawing key and layer records, the text positions, then the page
// element IDs. All parts are written even when empty, because Restore reads them one after the
// other; the result only tells whether anything was selected.
bool DT_DrawingSelection::Store(DT_ToolContext& context, CPersistentStore& store) const
{
    store << int32_t(0);
    ConstContainerMap map;
    GetSelection(map);
    bool wrote = StoreStrokes(context, store, map);
    store << uint32_t(m_texts.size());
    for (const GR_TextLayer* text : m_texts)
        store << UT_NodePosition(text->GetTextNode());
    store << uint32_t(m_elements.size());
    // Elements are written as IDs, which Restore looks up on the page, in ascending z order.
    for (const auto& entry : m_elements.byZOrder())
        store << entry.second->GetID();
    return wrote || !m_texts.empty() || !m_elements.empty();
}

// Reads the layer records to their end whether or not they can be used, because the caller may
// have more to read behind them. The drawing key must have been read already; match says whether
// it named the current drawing.
void DT_DrawingSelection::readLayerRecords(CPersistentStore& store, const GR_VectorDrawingObj* drawing, bool match,
                                           const LayerTranslate* translate, ConstContainerMap& out)
{
    const uint32_t layers = store.ReadCount(12);
    for (uint32_t l = 0; l < layers; ++l) {
        UT_NodePosition position;
        store >> position;
        // Translated before the lookup, so out is keyed by the layer's present position, not the
        // stored one. An empty position finds no layer.
        if (translate)
            position = (*translate)(position);
        const GR_Layer* layer = drawing && match && !position.IsEmpty() ? drawing->GetLayerAt(position) : nullptr;
        ConstStrokeDataContainer container;
        const uint32_t strokes = store.ReadCount(4);
        std::unique_ptr<LayerPathIndex> index;
        // Hashing all the layer's paths pays off only when there are paths to find, so the index
        // is left out otherwise.
        if (layer && strokes)
            index = std::make_unique<LayerPathIndex>(*layer);
        for (uint32_t s = 0; s < strokes; ++s) {
            GR_BezierPath2d path;
            store >> path;
            // A path that is not found still takes a place as null, so the stored region indexes
            // keep pointing at the right strokes until RemoveUnrestoredStrokes renumbers them.
            container.strokes.push_back(index ? index->Find(path) : nullptr);
        }
        RestoreTopography(store, container.regions);
        RemoveUnrestoredStrokes(container);
        if (layer && !container.strokes.empty())
            out.emplace(position, container);
    }
}

bool DT_DrawingSelection::Restore(DT_ToolContext& context, CPersistentStore& store, const LayerTranslate* translate)
{
    const GR_VectorDrawingObj* drawing = vectorDrawingOf(context);
    GR_PageObj* page = pageOf(context);
    // Stores before version 64 have no leading value; reading it there would consume part of the
    // drawing key. The value itself is not used.
    if (store.GetFileVersion() >= 64) {
        int32_t marker = 0;
        store >> marker;
    }
    AS_DrawingKey key;
    store >> key;
    // Layers and texts are restored only into the drawing they were stored from. Page elements do
    // not depend on this and are looked up by ID.
    const bool match = key == context.GetCurrentDrawingId();
    ConstContainerMap containers;
    readLayerRecords(store, drawing, match, translate, containers);
    // With neither a drawing nor a page the old selection is kept, though the record is still read
    // to its end.
    if (drawing || page)
        Clear();
    if (drawing)
        AddStrokesToSelection(SafeCurrentDrawingAccess(context), containers);
    const uint32_t texts = store.ReadCount(4);
    for (uint32_t t = 0; t < texts; ++t) {
        UT_NodePosition position;
        store >> position;
        if (translate)
            position = (*translate)(position);
        // Tested after the position has been read, so a skipped text does not shift the reads that
        // follow.
        if (!drawing || !match || position.IsEmpty())
            continue;
        // The cast picks the node overload, which starts at this leaf and adds just this text; the
        // text layer overload would bring in its whole group.
        if (auto* node = dynamic_cast<const GR_TextNode*>(drawing->GetTextNodeAt(position)))
            AddToSelection(static_cast<const UT_Node&>(*node));
    }
    const uint32_t elements = store.ReadCount(8);
    for (uint32_t e = 0; e < elements; ++e) {
        UT_Id id(0);
        store >> id;
        if (page)
            if (GR_PageElementObj* element = page->GetPageElementByID(id))
                AddToSelection(element);
    }
    return drawing || page;
}

// Reads what StoreStrokes writes, so there is no leading value and no texts or page elements
// follow. Unlike Restore, it adds to the present selection instead of replacing it.
bool DT_DrawingSelection::RestoreStrokes(DT_ToolContext& context, CPersistentStore& store,
                                         const LayerTranslate* translate)
{
    const GR_VectorDrawingObj* drawing = vectorDrawingOf(context);
    AS_DrawingKey key;
    store >> key;
    ConstContainerMap containers;
    readLayerRecords(store, drawing, key == context.GetCurrentDrawingId(), translate, containers);
    // Checked only after reading, so the store stands behind the record even on failure.
    if (!drawing)
        return false;
    AddStrokesToSelection(SafeCurrentDrawingAccess(context), containers);
    return true;
}

// ---------------------------------------------------------------- drawing

void DT_DrawingSelection::Draw(CGraphicOps& ops)
{
    // Layers and texts share one outline colour; page elements get another.
    const VS_RGBA art(255, 128, 0, 255);
    const VS_RGBA element(128, 255, 0, 255);
    GR_LayerRenderer renderer;
    for (const auto& [layer, sets] : m_layers) {
        for (const GR_Contour* contour : sets.first)
            renderer.DrawContourOutline(ops, contour, art);
        for (const GR_VectorStroke* stroke : sets.second)
            renderer.DrawVectorStrokeCenterLine(ops, stroke, art, 1.0f);
    }
    for (const GR_TextLayer* text : m_texts)
        renderer.DrawTextLayerOutline(ops, const_cast<GR_TextLayer*>(text), art);
    // Drawn in ascending z order, so the outline of a higher element lies over a lower one. An
    // element without a decorator gets no outline.
    for (const auto& entry : m_elements.byZOrder())
        if (GR_PageElementDrawingDecorator* d = GR_DrawingObjDecoratorFactory::GetDecorator(entry.second))
            d->DrawOutline(ops, element);
}
