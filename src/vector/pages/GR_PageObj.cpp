/*
 * Implements pages and the elements placed on them. An element carries a content drawing, a
 * transformation from its style's frame space to the page, and a background and border generated
 * from that style and dropped whenever style, placement or pen calls for new ones. The page owns
 * its elements in a map by id and keeps their stacking in a separate list of ids, frontmost first.
 * Elements report joining and leaving through Notify, and a flag silences the leaving reports
 * while the page itself deletes. In a page record styles precede elements and elements precede the
 * stacking, because each part is resolved against the one before.
 */
#include "vector/pages/GR_PageObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "core/settings/PR_Preferences.h"
#include "core/base/UT_Node.h"
#include "core/base/VS_CanvasObjRegisterIntrf.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_SnapData.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <cmath>
#include <set>
#include <algorithm>
#include <memory>

VZ_PERSISTENT_TYPE(GR_PageObj, 206, "GR_PageObj");
VZ_PERSISTENT_TYPE(GR_PageElementObj, 207, "GR_PageElementObj");

namespace {

// Bit of m_notifyFlags. While it is set, Left events are ignored and RemovePageElement leaves the
// element's owner as it is.
constexpr uint32_t kIgnoreRemovals = 2;

// Scale of one axis of a box onto another; a flat source keeps its size.
double ratio(double to, double from) { return from != 0.0 ? to / from : 1.0; }

// Translate by -centre of from, scale onto to, translate back, then move the
// centre of from onto the centre of to.
GR_Matrix2x3 boxOntoBox(const GR_Box2d& from, const GR_Box2d& to)
{
    const GR_Point2d cf = from.GetCenter();
    const GR_Point2d ct = to.GetCenter();
    // Factors apply from left to right. With from (0,0)-(10,10) and to (20,0)-(40,10), the corner
    // (10,10) goes to (5,5), is scaled by 2 and 1 to (10,5), returns to (15,10) and moves by
    // (25,0) to (40,10).
    GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-cf.x, -cf.y));
    m *= GR_Matrix2x3::CreateScale(
        GR_Vector2d(ratio(to.GetWidth(), from.GetWidth()), ratio(to.GetHeight(), from.GetHeight())));
    m *= GR_Matrix2x3::CreateTranslate(GR_Vector2d(cf.x, cf.y));
    m *= GR_Matrix2x3::CreateTranslate(ct - cf);
    return m;
}

// Generated drawings and transformed contents resolve colour ids through
// the open project's current scene.
void attachCurrentPalettes(CGraphicOps& ops)
{
    // With no project open the context stays without palettes. A project without a current scene
    // attaches its palettes under scene id -1.
    const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project)
        return;
    const CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    ops.AttachPalettes(project->GetCurrentPaletteList(), scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1));
}

// The strokes the layer holds now; replacing them does not disturb the walk.
std::vector<GR_VectorStroke*> snapshot(const GR_Layer& layer)
{
    std::vector<GR_VectorStroke*> out;
    for (const GR_VectorStroke* s : layer.GetStrokes())
        out.push_back(const_cast<GR_VectorStroke*>(s));
    return out;
}

// Stops NaN and infinity at the file, since each box and hit test of the element is computed
// through these six numbers.
void readFinite(CPersistentStore& store, double& v)
{
    store >> v;
    if (!std::isfinite(v))
        throw DB_Exception("GR_PageElementObj: transformation is not a number");
}

}  // namespace

// ---------------------------------------------------------------- element

GR_PageElementObj::GR_PageElementObj(GR_PageObj* page, GR_VectorDrawingObj* content)
    : m_content(content ? content : new GR_VectorDrawingObj())
{
    // With a page given, this announces the element, so it is in the page's map and at the front
    // of the stacking when the constructor returns.
    SetOwner(page, true);
}

// The Left event makes the page forget the id and call SetOwner back on this object, which touches
// m_content. When the page deletes the element itself, kIgnoreRemovals is set and the event has no
// effect.
GR_PageElementObj::~GR_PageElementObj()
{
    // Tell the page first, while the content still exists.
    if (m_owner)
        m_owner->Notify(GR_PageObj::EventData{GR_PageObj::Left, this});
    delete m_background;
    delete m_border;
    delete m_content;
}

void GR_PageElementObj::SetOwner(GR_PageObj* page, bool notify)
{
    // The old page answers by removing the element and clearing m_owner, so the new owner must be
    // assigned after this call.
    if (notify && m_owner)
        m_owner->Notify(GR_PageObj::EventData{GR_PageObj::Left, this});
    m_owner = page;
    if (m_content) {
        if (page)
            m_content->setParentModifCounter(page->GetModifCounterForChildren());
        else
            m_content->resetModifCounter();
    }
    // m_owner is already set here, so AddPageElement finds itself as the owner and does not call
    // SetOwner again.
    if (notify && page)
        page->Notify(GR_PageObj::EventData{GR_PageObj::Joined, this});
}

// Pointers obtained earlier from GetBackground or GetBorder are invalid after this. Without
// regenerate, the drawings are rebuilt by the next call of those getters.
void GR_PageElementObj::SetDirty(bool regenerate)
{
    delete m_background;
    m_background = nullptr;
    delete m_border;
    m_border = nullptr;
    if (regenerate && GetStyle()) {
        CGraphicOps ops;
        attachCurrentPalettes(ops);
        generateAll(ops);
    }
}

void GR_PageElementObj::generateAll(CGraphicOps& ops)
{
    GR_DrawingAccess access(&ops);
    if (!m_background)
        m_background = dynamic_cast<GR_VectorDrawingObj*>(GenerateBackground(access));
    if (!m_border)
        m_border = dynamic_cast<GR_VectorDrawingObj*>(GenerateBorder(access));
}

GR_VectorDrawingObj* GR_PageElementObj::GetBackground(CGraphicOps& ops)
{
    // Built on first request and kept until SetDirty. Without a style the result is null, and the
    // next call tries again. The element keeps ownership of the drawing.
    if (!m_background) {
        GR_DrawingAccess access(&ops);
        m_background = dynamic_cast<GR_VectorDrawingObj*>(GenerateBackground(access));
    }
    return m_background;
}

GR_VectorDrawingObj* GR_PageElementObj::GetBorder(CGraphicOps& ops)
{
    if (!m_border) {
        GR_DrawingAccess access(&ops);
        m_border = dynamic_cast<GR_VectorDrawingObj*>(GenerateBorder(access));
    }
    return m_border;
}

// Makes a new drawing from the style's frame, filled for the background or stroked for the border.
// The caller owns it; null means that the repository has no style to offer.
GR_VectorDrawingObj* GR_PageElementObj::generate(GR_DrawingAccess& access, bool border) const
{
    const GR_PageElementStyle* style = GetStyle();
    if (!style)
        return nullptr;
    auto* d = new GR_VectorDrawingObj();
    if (m_owner)
        d->setParentModifCounter(m_owner->GetModifCounterForChildren());
    // One batch: crossing frame contours are cut and the faces coloured.
    access.SetCurrentDrawing(d);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_Layer* layer = access.CreateLayerAbove(border ? GR_Layer::Pencil : GR_Layer::General,
                                              static_cast<const UT_Node*>(nullptr));
    // Colour id 2 is a placeholder: the renderer draws through a constant
    // transform of the style's background or the element pen's colour.
    UT_SharedPtr<GR_Color> placeholder = GR_Color::CreateWith(kCM_DefaultColorId);
    for (const GR_BezierPath2d& contour : style->GetFrameCountour()) {
        GR_StrokeData data;
        // The style's frame is shared by all elements bound to it, so it is placed by this
        // element's own transformation on a copy.
        data.GetPath() = contour * m_transformation;
        // The pen's width is built into the stroke here, so another width shows only once SetDirty
        // has dropped the old border.
        if (border)
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(4), kCM_DefaultColorId,
                                           float(m_elementPen.GetWidth()), false));
        else
            data.SetColor(placeholder, 0);
        access.Insert(data, layer);
    }
    access.EndOperations(true);
    return d;
}

GR_DrawingObj* GR_PageElementObj::GenerateBackground(GR_DrawingAccess& access) { return generate(access, false); }
GR_DrawingObj* GR_PageElementObj::GenerateBorder(GR_DrawingAccess& access) { return generate(access, true); }

void GR_PageElementObj::OnStyleChanged(const UT_Id& oldStyleId, bool adapt)
{
    auto& repo = GR_PageElementStyleRepository::Instance();
    const GR_PageElementStyle* now = GetStyle();
    // GetStyle would answer a missing old id with some other style, and the element would then be
    // fitted to a frame it never had; hence the IsStyleExists test.
    if (adapt && repo.IsStyleExists(oldStyleId) && now) {
        const GR_Box2d A = repo.GetStyle(oldStyleId)->GetFrameBox();
        const GR_Box2d B = now->GetFrameBox();
        // The new frame is first fitted onto the old one and then placed as before. With an old
        // frame 100 wide, a new one 200 wide and a placement scaling by 3, the factors 0.5 and 3
        // keep the element 300 wide.
        if (!A.IsEmpty() && !B.IsEmpty())
            m_transformation = boxOntoBox(B, A) * m_transformation;
    }
    SetDirty(true);
}

void GR_PageElementObj::SetBBox(const GR_Box2d& box)
{
    const GR_PageElementStyle* style = GetStyle();
    const GR_Box2d F = style ? style->GetFrameBox() : GR_Box2d();
    // Replaces the whole transformation, so an earlier rotation or skew is gone. If either box is
    // empty, the former placement stays.
    if (!F.IsEmpty() && !box.IsEmpty())
        m_transformation = boxOntoBox(F, box);
    SetDirty(true);
}

void GR_PageElementObj::AddTransformation(const GR_Matrix2x3& m, bool applyToContent)
{
    // m acts after the present placement, that is, in page coordinates.
    m_transformation = m_transformation * m;
    if (applyToContent && m_content) {
        CGraphicOps ops;
        attachCurrentPalettes(ops);
        GR_DrawingAccess access(&ops);
        access.SetCurrentDrawing(m_content);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // The layers are gathered before any is edited, so the walk along the nodes does not
        // depend on what the edits do to them.
        std::vector<GR_Layer*> layers;
        for (GR_LayerNode* n = m_content->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            if (n->GetLayer())
                layers.push_back(n->GetLayer());
        for (GR_Layer* layer : layers) {
            if (layer->GetType() == GR_Layer::LayerType(102)) {
                // Textures of vectorised bitmaps follow the art: each filled
                // contour gets its colour placed by m. A contour already
                // recoloured as the child of another keeps that colour, so no
                // texture is moved twice.
                std::set<const GR_Color*> placed;
                const std::vector<GR_Contour*> contours(layer->GetContourBegin(), layer->GetContourEnd());
                for (GR_Contour* contour : contours) {
                    const UT_SharedPtr<GR_Color>& inside = contour->GetInsideColor();
                    // The set holds the colours made in this loop. A child contour that has
                    // received its parent's moved colour is recognised by that colour's address
                    // and passed over.
                    if (!inside || placed.count(inside.get()))
                        continue;
                    UT_SharedPtr<GR_Color> moved = GR_Color::CreateWith(inside->GetColorID(), inside->GetMatrix() * m);
                    placed.insert(moved.get());
                    access.SetContourAndChildrenColor(contour, moved);
                }
            }
            // Each stroke is replaced by a moved copy in the same layer. A walk over the live
            // strokes could come upon the new copies and move them again.
            for (GR_VectorStroke* s : snapshot(*layer)) {
                GR_StrokeData data;
                s->GetStrokeData(data);
                data.GetPath() *= m;
                access.Insert(data, layer);
                access.Erase(s);
            }
            if (VS_CanvasObjRegisterIntrf::_instance)
                VS_CanvasObjRegisterIntrf::_instance->DestroyAllCanvasObj(
                    VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId()));
        }
        // Text layers are transformed in place, unlike the strokes, which are inserted anew.
        for (GR_TextNode* t = m_content->GetBottomTextNode(); t; t = t->GetNextTextNode())
            if (GR_TextLayer* text = t->GetTextLayer())
                text->applyTransform(m);
        access.EndOperations(true);
        m_content->UpdateModificationFlags();
    }
    // Needed even if the content was left alone: the frame has moved, and the generated drawings
    // contain the old placement.
    SetDirty(true);
}

// Each contour is transformed before its box is taken, so a rotated frame gets the box of its
// rotated points and not that of a rotated box.
GR_Box2d GR_PageElementObj::GetWorldBBox() const
{
    GR_Box2d box;
    if (const GR_PageElementStyle* style = GetStyle())
        for (const GR_BezierPath2d& contour : style->GetFrameCountour())
            box.Add((contour * m_transformation).GetBox());
    return box;
}

GR_Box2d GR_PageElementObj::GetDeviceBBox(CGraphicOps& ops) const
{
    const GR_Box2d world = GetWorldBBox();
    GR_Box2d device;
    if (!world.IsEmpty())
        ops.WorldToDevice(world, device);
    return device;
}

// Tests the point in the frame's own space by moving it back through the inverse transformation,
// first against the interior and then against a small square around it.
bool GR_PageElementObj::IsIntersecting(const GR_Point2d& p, double tolerance) const
{
    const GR_PageElementStyle* style = GetStyle();
    if (!style)
        return false;
    for (const GR_BezierPath2d& contour : style->GetFrameCountour()) {
        GR_BezierPath2d closed(contour);
        // The copy is closed so that an open contour has an interior to hit.
        closed.ClosePath();
        GR_Matrix2x3 inverse;
        // A placement that cannot be inverted, such as one scaled flat, is never hit.
        if (!inverse.MatrixInverse(m_transformation))
            continue;
        const GR_Point2d q = inverse.Transform(p);
        if (closed.IsContaining(q, GR_Constants::NonZero))
            return true;
        // The square catches points just outside the outline. Its half side is counted in frame
        // units: with a placement scaling by 2, a tolerance of 3 reaches 6 units on the page.
        GR_BezierPath2d square;
        square.Append(GR_Point2d(q.x - tolerance, q.y - tolerance), true);
        square.Append(GR_Point2d(q.x + tolerance, q.y - tolerance), true);
        square.Append(GR_Point2d(q.x + tolerance, q.y + tolerance), true);
        square.Append(GR_Point2d(q.x - tolerance, q.y + tolerance), true);
        square.ClosePath();
        if (closed.IsIntersecting(square, false))
            return true;
    }
    return false;
}

bool GR_PageElementObj::IsIntersecting(const GR_BezierPath2d& path) const
{
    const GR_PageElementStyle* style = GetStyle();
    if (!style)
        return false;
    for (const GR_BezierPath2d& contour : style->GetFrameCountour()) {
        const GR_BezierPath2d placed = contour * m_transformation;
        // Here the frame is brought to the page, so no inverse is needed. The crossing test alone
        // would miss outlines that do not touch although one encloses the other.
        if (placed.IsIntersecting(path, false) || placed.IsInside(path, GR_Constants::NonZero))
            return true;
    }
    return false;
}

// The copy has no page and belongs to the caller until one takes it. It does not take over this
// element's id, its style flag starts false, and its background and border are made on demand.
GR_PageElementObj* GR_PageElementObj::Dupliate() const
{
    auto* copy = new GR_PageElementObj(nullptr, nullptr);
    copy->m_styleId = m_styleId;
    copy->m_styleFlag = false;
    copy->m_transformation = m_transformation;
    copy->m_elementPen = m_elementPen;
    if (!m_content) {
        // The constructor turned the null content into an empty drawing; removing it keeps an
        // element without content a faithful copy.
        delete copy->m_content;
        copy->m_content = nullptr;
        return copy;
    }
    // No render context: the copy is pasted as it stands.
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(copy->m_content);
    access.Paste(m_content);
    // Text layers are carried over singly: one is created after the source's model and then
    // assigned the source's state. A layer that could not be created is skipped.
    for (const GR_TextNode* t = m_content->GetBottomTextNode(); t; t = t->GetNextTextNode())
        if (const GR_TextLayer* source = t->GetTextLayer())
            if (GR_TextLayer* text = access.CreateTextLayerAboveNoUndo(source))
                *text = *source;
    return copy;
}

void GR_PageElementObj::Store(CPersistentStore& store) const
{
    // The two false values say that no background and no border follow; Load tests them in this
    // place before the content flag.
    store << m_id << false << false << (m_content != nullptr);
    if (m_content) {
        CPersistentStore sub(store);
        sub.StoreObject(m_content);
        // The content is written through a store of its own, so the bitmap paths gathered there
        // are handed on to the outer store.
        store.AddBitmapPathToList(sub.GetBitmapPathList());
    }
    const GR_Matrix2x3& t = m_transformation;
    store << t.a << t.b << t.c << t.d << t.e << t.f;
    StoreStyle(store);
}

void GR_PageElementObj::Load(CPersistentStore& store)
{
    // Generated drawings of old records are read past and rebuilt.
    auto dropDrawing = [&store] {
        // The object must be loaded to move the store past it; it is deleted at once.
        CPersistentStore sub(store);
        delete sub.LoadDynamic();
    };
    bool background = false, border = false, content = false;
    store >> m_id >> background;
    if (background)
        dropDrawing();
    store >> border;
    if (border)
        dropDrawing();
    store >> content;
    GR_VectorDrawingObj* loaded = nullptr;
    if (content) {
        CPersistentStore sub(store);
        loaded = sub.LoadDynamicAs<GR_VectorDrawingObj>();
        if (!loaded)
            throw DB_Exception("GR_PageElementObj: the content is not a vector drawing");
    }
    // The old content goes only after the new one has proved to be a vector drawing, so a bad
    // record throws with the old content intact.
    delete m_content;
    m_content = loaded;
    if (m_content && m_owner)
        m_content->setParentModifCounter(m_owner->GetModifCounterForChildren());
    // Read into a local matrix, so a number that is not finite leaves the element's placement
    // untouched.
    GR_Matrix2x3 t;
    readFinite(store, t.a);
    readFinite(store, t.b);
    readFinite(store, t.c);
    readFinite(store, t.d);
    readFinite(store, t.e);
    readFinite(store, t.f);
    m_transformation = t;
    LoadStyle(store);
    // Comes last because the frame is generated from the style id and transformation just read.
    // The style must already be in the repository, which is why a page loads its styles before its
    // elements.
    SetDirty(true);
}

// ---------------------------------------------------------------- page

GR_PageObj::GR_PageObj() : m_frame(nullptr, nullptr)
{
    // The last page style of the preferred format and orientation, or an id
    // naming no style.
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int format = prefs ? prefs->m_pageFormat : 1;
    const int orientation = prefs ? prefs->m_pageOrientation : 0;
    UT_Id chosen;
    // The loop does not stop at a match, so among several fitting styles the one with the largest
    // id wins.
    for (const auto& entry : GR_PageElementStyleRepository::Instance().GetStyleList()) {
        const auto* page = dynamic_cast<const GR_PageStyle*>(entry.second);
        if (page && page->pageFormat().format() == format && page->pageFormat().orientation() == orientation)
            chosen = entry.first;
    }
    SetStyleID(chosen, true);
    m_frame.SetElementPen(GR_PageElmPenStyle(VS_RGBA(0, 0, 0, 255), 5));
    // SetElementPen just stores the pen, so the border has to be generated again to get its width
    // of 5.
    m_frame.SetDirty(true);
    UpdateModificationFlags();
}

GR_PageObj::~GR_PageObj()
{
    // Each element's destructor still reports to this page. The flag makes Notify ignore that, and
    // the map is emptied first, so nothing changes it during the loop.
    m_notifyFlags |= kIgnoreRemovals;
    ElementMap elements;
    elements.swap(m_elements);
    m_zOrder.clear();
    for (auto& entry : elements)
        delete entry.second;
}

// The frame is an element without an owner; it follows the page's style and adapts its own
// placement.
void GR_PageObj::OnStyleChanged(const UT_Id&, bool adapt) { m_frame.SetStyleID(GetStyleID(), adapt); }

GR_PageElementObj* GR_PageObj::CreatePageElement(GR_VectorDrawingObj* content)
{
    UpdateModificationFlags();
    // The constructor enters the element in the map and the stacking. The page owns it from then
    // on, and the caller must not add it a second time.
    return new GR_PageElementObj(this, content);
}

void GR_PageObj::AddPageElement(GR_PageElementObj* element, bool toFront)
{
    if (!element)
        return;
    // The id is not looked for first, so an element added to the front must not be stacked
    // already. Without toFront the element is mapped but has no place in the stacking.
    if (toFront)
        m_zOrder.push_front(element->GetID());
    m_elements[element->GetID()] = element;
    if (element->GetOwner() != this)
        element->SetOwner(this, false);
    UpdateModificationFlags();
}

// Takes the element out without deleting it; once its owner is cleared, the caller is responsible
// for it. The result is false if the id was not mapped, and true for null.
bool GR_PageObj::RemovePageElement(GR_PageElementObj* element)
{
    if (!element)
        return true;
    const UT_Id id = element->GetID();
    if (m_currentElementId == id)
        m_currentElementId = UT_Id(0);
    m_zOrder.remove(id);
    const bool mapped = m_elements.erase(id) > 0;
    // A removed element no longer restamps or notifies this page.
    if (element->GetOwner() == this && !(m_notifyFlags & kIgnoreRemovals))
        element->SetOwner(nullptr, false);
    UpdateModificationFlags();
    return mapped;
}

bool GR_PageObj::DeletePageElement(GR_PageElementObj* element)
{
    const uint32_t saved = m_notifyFlags;
    // The element keeps its owner through the removal, so its destructor reports to the page
    // again; the flag makes that report harmless. An element that was not mapped is not deleted.
    m_notifyFlags |= kIgnoreRemovals;
    const bool removed = RemovePageElement(element);
    if (element && removed)
        delete element;
    // The earlier flags are put back rather than the bit cleared, so an outer operation that had
    // set it still finds it set.
    m_notifyFlags = saved;
    UpdateModificationFlags();
    return removed;
}

GR_PageElementObj* GR_PageObj::GetPageElementByID(const UT_Id& id) const
{
    auto it = m_elements.find(id);
    return it == m_elements.end() ? nullptr : it->second;
}

bool GR_PageObj::SetCurrentPageElement(const GR_PageElementObj* element)
{
    if (!element) {
        m_currentElementId = UT_Id(0);
        return true;
    }
    auto it = m_elements.find(element->GetID());
    // The pointer is compared as well as the id, so another object with the same id cannot become
    // current.
    if (it == m_elements.end() || it->second != element)
        return false;
    m_currentElementId = element->GetID();
    return true;
}

bool GR_PageObj::SetCurrentPageElementByID(const UT_Id& id)
{
    // Id 0 stands for no current element.
    if (id == UT_Id(0)) {
        m_currentElementId = UT_Id(0);
        return true;
    }
    if (!m_elements.count(id))
        return false;
    m_currentElementId = id;
    return true;
}

GR_PageObj::ZOrder::iterator GR_PageObj::FindInOrderList(GR_PageElementObj* element)
{
    if (!element)
        return m_zOrder.end();
    return std::find(m_zOrder.begin(), m_zOrder.end(), element->GetID());
}

GR_PageObj::ZOrder::const_iterator GR_PageObj::FindInOrderList(GR_PageElementObj* element) const
{
    if (!element)
        return m_zOrder.end();
    return std::find(m_zOrder.begin(), m_zOrder.end(), element->GetID());
}

void GR_PageObj::BringToFront(GR_PageElementObj* element)
{
    auto it = FindInOrderList(element);
    // The end iterator covers both null and an element that is not stacked. Splicing only relinks
    // the node, so no id is copied or lost.
    if (it == m_zOrder.end() || it == m_zOrder.begin())
        return;
    m_zOrder.splice(m_zOrder.begin(), m_zOrder, it);
    UpdateModificationFlags();
}

void GR_PageObj::SendToBack(GR_PageElementObj* element)
{
    auto it = FindInOrderList(element);
    // The test for the end must come first, because std::next may not be applied to it.
    if (it == m_zOrder.end() || std::next(it) == m_zOrder.end())
        return;
    m_zOrder.splice(m_zOrder.end(), m_zOrder, it);
    UpdateModificationFlags();
}

void GR_PageObj::BringForward(GR_PageElementObj* element)
{
    auto it = FindInOrderList(element);
    if (it == m_zOrder.end() || it == m_zOrder.begin())
        return;
    // Moves the id before its predecessor: in A, B, C, bringing C forward gives A, C, B.
    m_zOrder.splice(std::prev(it), m_zOrder, it);
    UpdateModificationFlags();
}

void GR_PageObj::SendBackward(GR_PageElementObj* element)
{
    auto it = FindInOrderList(element);
    if (it == m_zOrder.end() || std::next(it) == m_zOrder.end())
        return;
    // Splice inserts before the given position, so stepping behind one neighbour needs the
    // position two further on: in A, B, C, sending A backward inserts it before C and gives B, A,
    // C. The test above guarantees that this position exists.
    m_zOrder.splice(std::next(it, 2), m_zOrder, it);
    UpdateModificationFlags();
}

// Counts from the back, which is 0; in a stacking of three the front element gets 3 - 1 = 2. An
// element not stacked gets the number of mapped elements.
int GR_PageObj::GetPageElementZOrder(GR_PageElementObj* element) const
{
    auto it = FindInOrderList(element);
    if (it == m_zOrder.end())
        return int(m_elements.size());
    return int(std::distance(it, m_zOrder.end())) - 1;
}

void GR_PageObj::StoreOrderList(CPersistentStore& store) const
{
    store << uint32_t(m_zOrder.size());
    for (const UT_Id& id : m_zOrder)
        store << id;
}

void GR_PageObj::LoadOrderList(CPersistentStore& store)
{
    const uint32_t n = store.ReadCount(8);
    // The ids collect in a local list, so an unknown one throws before the stacking has changed.
    // The elements must therefore be in the map before this is called.
    ZOrder read;
    for (uint32_t i = 0; i < n; ++i) {
        UT_Id id(0);
        store >> id;
        // Every stacked id names an element of the page.
        if (!m_elements.count(id))
            throw DB_Exception("GR_PageObj: the stacking names an unknown element");
        read.push_back(id);
    }
    // Appends to whatever is stacked already, which is why UpdateOrderList clears the list first.
    m_zOrder.splice(m_zOrder.end(), read);
    UpdateModificationFlags();
}

void GR_PageObj::UpdateOrderList(CPersistentStore& store)
{
    m_zOrder.clear();
    LoadOrderList(store);
}

bool GR_PageObj::ContainsDrawing(const GR_VectorDrawingObj* drawing) const
{
    for (const UT_Id& id : m_zOrder) {
        const GR_PageElementObj* e = GetPageElementByID(id);
        if (e && e->GetContent() == drawing)
            return true;
    }
    return false;
}

void GR_PageObj::GetIntersectingPageElements(const GR_BezierPath2d& path, std::list<GR_PageElementObj*>& out)
{
    // The hits come out frontmost first and are appended; out is not cleared.
    for (const UT_Id& id : m_zOrder)
        if (GR_PageElementObj* e = GetPageElementByID(id); e && e->IsIntersecting(path))
            out.push_back(e);
}

// Joined puts the element at the front. The calls made from here change owners without notifying,
// so an event does not lead to another one.
void GR_PageObj::Notify(const EventData& event)
{
    if (event.kind == Joined)
        AddPageElement(event.element, true);
    else if (event.kind == Left && !(m_notifyFlags & kIgnoreRemovals))
        RemovePageElement(event.element);
}

GR_Box2d GR_PageObj::GetWorldBBox() const
{
    // Covers the stacked elements; the page's own frame is not part of it.
    GR_Box2d box;
    for (const UT_Id& id : m_zOrder)
        if (const GR_PageElementObj* e = GetPageElementByID(id))
            box.Add(e->GetWorldBBox());
    return box;
}

GR_Box2d GR_PageObj::GetDeviceBBox(CGraphicOps& ops) const
{
    GR_Box2d box;
    for (const UT_Id& id : m_zOrder)
        if (const GR_PageElementObj* e = GetPageElementByID(id))
            box.Add(e->GetDeviceBBox(ops));
    return box;
}

bool GR_PageObj::IsDrawingModified() const
{
    if (GR_DrawingObj::IsDrawingModified())
        return true;
    // A content drawing may have been changed without the page's own flag being set, so each
    // stacked element's content is asked too.
    for (const UT_Id& id : m_zOrder) {
        const GR_PageElementObj* e = GetPageElementByID(id);
        if (e && e->GetContent() && e->GetContent()->IsDrawingModified())
            return true;
    }
    return false;
}

void GR_PageObj::GetSnapData(GR_SnapData& data) const
{
    data.Clear();
    for (const auto& entry : m_elements) {
        const GR_Box2d b = entry.second->GetWorldBBox();
        if (!b.IsEmpty())
            data.Add(b);
    }
    const GR_Box2d f = m_frame.GetWorldBBox();
    if (f.IsEmpty())
        return;
    const double x0 = f.GetMin().x, y0 = f.GetMin().y, x1 = f.GetMax().x, y1 = f.GetMax().y;
    // The frame is offered as four separate edges, each a box without thickness: the two vertical
    // ones first, then the two horizontal ones.
    const GR_Point2d edges[4][2] = {{{x0, y0}, {x0, y1}}, {{x1, y0}, {x1, y1}}, {{x0, y1}, {x1, y1}}, {{x0, y0}, {x1, y0}}};
    for (const auto& e : edges) {
        GR_Box2d b;
        b.SetPoints(e[0], e[1]);
        data.Add(b);
    }
}

void GR_PageObj::Store(CPersistentStore& store) const
{
    // Each bound style once, by id.
    std::map<UT_Id, const GR_PageElementStyle*> styles;
    auto& repo = GR_PageElementStyleRepository::Instance();
    // Ids without a style are left out. GetStyle would supply a substitute for them, which would
    // then be saved under the wrong id.
    auto collect = [&](const UT_Id& id) {
        if (repo.IsStyleExists(id))
            styles[id] = repo.GetStyle(id);
    };
    for (const auto& entry : m_elements)
        collect(entry.second->GetStyleID());
    // The frame follows the page's style id through OnStyleChanged, so its id brings in the page
    // style.
    collect(m_frame.GetStyleID());
    store << uint32_t(styles.size());
    for (const auto& entry : styles) {
        store << entry.first;
        store.StoreObject(entry.second);
    }
    store << uint32_t(m_elements.size());
    for (const auto& entry : m_elements)
        store.StoreObject(entry.second);
    // Written after the elements, because LoadOrderList checks each id against the elements
    // already loaded.
    StoreOrderList(store);
    m_frame.Store(store);
    StoreStyle(store);
    store << m_currentElementId;
}

void GR_PageObj::Load(CPersistentStore& store)
{
    auto& repo = GR_PageElementStyleRepository::Instance();
    const uint32_t styleCount = store.ReadCount(8 + 2);
    for (uint32_t i = 0; i < styleCount; ++i) {
        UT_Id id(0);
        store >> id;
        // The pointer keeps the style until the repository accepts it; a style whose id is already
        // taken, or an entry of another class, is deleted here.
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* style = dynamic_cast<GR_PageElementStyle*>(object.get());
        if (!style)
            throw DB_Exception("GR_PageObj: a style entry is not a style");
        // The repository's own style of that id stays in use.
        if (repo.AddStyleWithID(style, id))
            object.release();
    }
    const uint32_t elementCount = store.ReadCount(2);
    for (uint32_t i = 0; i < elementCount; ++i) {
        std::unique_ptr<GR_PageElementObj> e(store.LoadDynamicAs<GR_PageElementObj>());
        if (!e)
            throw DB_Exception("GR_PageObj: an element entry is not a page element");
        // Checked before the owner is set. The refused element is destroyed by the exception, and
        // with an owner its destructor would make the page drop the element already holding that
        // id.
        if (m_elements.count(e->GetID()))
            throw DB_Exception("GR_PageObj: two elements with one id");
        // Joins without a notification, since a Joined event would stack the element in loading
        // order and the stored stacking would then add its id again.
        e->SetOwner(this, false);
        const UT_Id id = e->GetID();
        m_elements[id] = e.release();
    }
    LoadOrderList(store);
    m_frame.Load(store);
    // Restores the page's binding without OnStyleChanged, so the frame keeps the placement and
    // style id just loaded for it.
    LoadStyle(store);
    UT_Id current(0);
    store >> current;
    // A stored id that names no element of the page becomes 0, so the current element is either
    // present or none.
    m_currentElementId = m_elements.count(current) ? current : UT_Id(0);
    UpdateModificationFlags();
}
