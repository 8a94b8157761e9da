// Colour references of a layer's display list: palette colours after an edit,
// picking colours, and the colour ids a colour transform needs. All walk the
// layer in the numbering of the build: sorted contours, then stroke groups.

#include "render/GR_LayerRenderer.h"
#include "render/GR_LayerRendererAdapters.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Texture.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include <algorithm>

// ---- adapters ----

bool ColorTransform::ShadeTexture() const { return m_transform->ShadeTextures(); }
bool ColorTransform::DrawTexture() const { return m_transform->DrawTextures(); }

// Passes the whole range on in one call, since no colour here depends on which reference is being
// drawn.
void ColorTransform::ApplyColorTransform(const_iterator begin, const_iterator end, iterator out)
{
    m_transform->ApplyColorTransform(begin, end, out);
}

VS_RGBA ColorTransform::ApplyColorTransform(const VS_RGBA& colour) { return m_transform->ApplyColorTransform(colour); }

// Binds references to the three lists in data and copies none of them, so data must outlive this
// object. Entries added to data later are seen by the next SetReference.
ColorTransformWithColorId::ColorTransformWithColorId(GR_LayerRendererColorRefData& data,
                                                     GR_GraphicOpsColorTransform* transform)
    : m_colorIds(data.m_colorIds), m_canvasObjIds(data.m_canvasObjIds), m_refIds(data.m_refIds),
      m_transform(transform)
{
}

bool ColorTransformWithColorId::ShadeTexture() const { return m_transform->ShadeTextures(); }
bool ColorTransformWithColorId::DrawTexture() const { return m_transform->DrawTextures(); }

// The whole range is transformed under the colour id left by the last SetReference, so the
// reference has to be set before its colours arrive. Until then the id is kCM_NoColorId.
void ColorTransformWithColorId::ApplyColorTransform(const_iterator begin, const_iterator end, iterator out)
{
    for (; begin != end; ++begin, ++out)
        *out = m_transform->ApplyColorTransform(m_colorId, *begin);
}

VS_RGBA ColorTransformWithColorId::ApplyColorTransform(const VS_RGBA& colour)
{
    return m_transform->ApplyColorTransform(m_colorId, colour);
}

void ColorTransformWithColorId::SetReference(unsigned id)
{
    const auto& ids = m_refIds.Items();
    // A group adds one entry per stroke, so an id can occur several times. The first hit is
    // enough, because the strokes of a group share one line style and so one colour id. With
    // reference ids 1, 2, 3, 3, 3, reference 3 gives index 2.
    const auto it = std::find(ids.begin(), ids.end(), id);
    const size_t i = static_cast<size_t>(it - ids.begin());
    // The size tests keep i valid in all three lists. Both members are reset so that an unknown
    // reference does not inherit the colour of the one before it.
    if (it == ids.end() || i >= m_colorIds.size() || i >= m_canvasObjIds.size()) {
        m_colorId = kCM_NoColorId;
        m_canvasObjId = 0;
        return;
    }
    m_colorId = m_colorIds[i];
    m_canvasObjId = static_cast<unsigned>(VS_CanvasObjIdFriend::GetId(m_canvasObjIds[i]));
}

// ---- the walk ----

namespace {

// The reference of a contour's palette colour: its solid colour (opaque black
// for a texture) and the canvas-object id of its gradient or texture.
void ContourColour(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA& colour, VS_CanvasObjId& shader)
{
    // These defaults stay when the palette does not resolve the colour id. A texture replaces only
    // the shader and keeps the black.
    colour = VS_RGBA(0, 0, 0, 255);
    shader = VS_CanvasObjIdFriend::CreateCanvasObjId(0);
    // The contour must have an inside colour, as the contours from GetSortedDrawableContours do.
    const CM_StylizedColor found = ops.GetColor(contour->GetInsideColor()->GetColorID());
    if (!found.m_color)
        return;
    if (found.m_color->GetKindOfColor() == 1) {
        if (auto* texture = dynamic_cast<const CM_Texture*>(found.m_color))
            shader = texture->GetCanvasObjId(found.m_style);
    } else if (auto* c = dynamic_cast<const CM_Color*>(found.m_color)) {
        colour = c->GetColor(found.m_style);
        if (c->GetColorType() != CM_Color::Solid)
            shader = c->GetCanvasObjId();
    }
}

// A null list fails the cast as well, so one test covers both cases. Callers need it before
// Change, whose static_cast checks nothing.
bool IsList(VS_Shader* list) { return dynamic_cast<VS_CanvasObj*>(list) != nullptr; }

void Change(CGraphicOps& ops, VS_Shader* list, VS_ArrayType<VS_ColorRef>& refs)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    VS_CanvasObjBuilder* builder = part ? part->GetVisualBuilder() : nullptr;
    if (builder)
        builder->ChangeColors(static_cast<VS_CanvasObj*>(list), refs);
}

VS_ColorRef Ref(unsigned id, const VS_RGBA& colour, const VS_CanvasObjId& shader)
{
    VS_ColorRef r(id);
    r.colour = colour;
    r.colourObjId = shader;
    return r;
}

} // namespace

// Decides by line style alone, so the strokes of one group take part together or not at all.
bool GR_LayerRenderer::StrokeTakesPart(CGraphicOps& ops, const GR_VectorStroke* stroke) const
{
    VS_RGBA colour;
    bool hairline = false, rounded = true;
    float halfWidth = 0;
    if (GetStrokeRenderingParameter(ops, stroke->GetLineStyle(), colour, hairline, halfWidth, rounded))
        return true;
    // Thin lines of the zero colour are recorded for picking.
    static const GR_LineStyle thin(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
    return stroke->GetLineStyle() == thin;
}

// Callers get contours with their own id and strokes with their group's id, once per stroke. The
// body lies in this source file, so only code here can instantiate it.
template <class OnContour, class OnStroke>
void GR_LayerRenderer::ForEachColorRef(CGraphicOps& ops, const GR_Layer* layer, OnContour&& onContour,
                                       OnStroke&& onStroke)
{
    unsigned counter = 0;
    ContourCol contours;
    GetSortedDrawableContours(layer, contours, counter);
    for (const ContourElem& e : contours)
        onContour(e);
    std::vector<std::vector<GR_VectorStroke*>> groups;
    FillAndSortStrokeCol(groups, layer);
    for (const auto& group : groups) {
        // Counted before the strokes are tested, so a group in which no stroke takes part still
        // uses up its id. With 4 contours and 3 groups the groups are 5, 6 and 7, and the third
        // stays 7 even if the second is skipped. Counting only the groups that take part would
        // give later strokes the wrong id.
        ++counter;
        for (GR_VectorStroke* s : group)
            if (StrokeTakesPart(ops, s))
                onStroke(counter, s);
    }
}

void GR_LayerRenderer::UpdateColors(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* list)
{
    if (!IsList(list) || !layer)
        return;
    VS_ArrayType<VS_ColorRef> refs;
    const VS_CanvasObjId none = VS_CanvasObjIdFriend::CreateCanvasObjId(0);
    ForEachColorRef(
        ops, layer,
        [&](const ContourElem& e) {
            VS_RGBA colour;
            VS_CanvasObjId shader;
            ContourColour(ops, e.contour, colour, shader);
            refs.Add(Ref(e.id, colour, shader));
        },
        [&](unsigned id, GR_VectorStroke* s) {
            VS_RGBA colour;
            bool hairline = false, rounded = true;
            float halfWidth = 0;
            // The result is ignored on purpose of the walk: StrokeTakesPart has already chosen the
            // stroke, and it also admits thin lines for which this call returns false.
            GetStrokeRenderingParameter(ops, s->GetLineStyle(), colour, hairline, halfWidth, rounded);
            refs.Add(Ref(id, colour, none));
        });
    Change(ops, list, refs);
    list->SetColorDirty(false);
}

void GR_LayerRenderer::ApplyDrawingPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* list)
{
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    if (!IsList(list) || !layer || !picking)
        return;
    GR_Layer* owner = const_cast<GR_Layer*>(layer);
    const VS_CanvasObjId none = VS_CanvasObjIdFriend::CreateCanvasObjId(0);
    VS_ArrayType<VS_ColorRef> refs;
    ForEachColorRef(
        ops, layer,
        [&](const ContourElem& e) {
            // The colour must be fetched between BeginPickableObj and EndPickableObj, while this
            // contour is the current pickable object. Outside that pair it would not stand for the
            // contour.
            GR_PickingColorTransform::Context context =
                picking->BeginPickableObj(new GR_SolidContourData(const_cast<GR_Contour*>(e.contour), owner));
            // Shader id 0 replaces any gradient or texture, so that the picking colour is what the
            // reference carries.
            refs.Add(Ref(e.id, ops.ApplyColor(0ul), none));
            picking->EndPickableObj(context);
        },
        [&](unsigned id, GR_VectorStroke* s) {
            GR_PickingColorTransform::Context context = picking->BeginPickableObj(new GR_StyledStrokeData(s, owner));
            refs.Add(Ref(id, ops.ApplyColor(0ul), none));
            picking->EndPickableObj(context);
        });
    Change(ops, list, refs);
}

void GR_LayerRenderer::ApplySPPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* list)
{
    if (!IsList(list) || !layer)
        return;
    const VS_CanvasObjId none = VS_CanvasObjIdFriend::CreateCanvasObjId(0);
    // Fetched once, before the walk, because no pickable object is begun here: whatever object is
    // current on entry stands for the whole layer.
    const VS_RGBA colour = ops.ApplyColor(0ul);
    VS_ArrayType<VS_ColorRef> refs;
    ForEachColorRef(
        ops, layer, [&](const ContourElem& e) { refs.Add(Ref(e.id, colour, none)); },
        [&](unsigned id, GR_VectorStroke*) { refs.Add(Ref(id, colour, none)); });
    Change(ops, list, refs);
}

void GR_LayerRenderer::InitColorRefDataForLayer(CGraphicOps& ops, GR_LayerRendererColorRefData& data,
                                                const GR_Layer* layer)
{
    if (!layer)
        return;
    ForEachColorRef(
        ops, layer,
        [&](const ContourElem& e) {
            VS_RGBA colour;
            VS_CanvasObjId shader;
            ContourColour(ops, e.contour, colour, shader);
            // The three lists must grow in step, since SetReference uses one index for all of
            // them. Entries are appended without clearing, so data should come in empty; otherwise
            // an older entry with the same id would be found first.
            data.m_refIds.Add(e.id);
            data.m_colorIds.push_back(e.contour->GetInsideColor()->GetColorID());
            data.m_canvasObjIds.push_back(shader);
        },
        [&](unsigned id, GR_VectorStroke* s) {
            data.m_refIds.Add(id);
            data.m_colorIds.push_back(s->GetLineStyle().GetColorID());
            data.m_canvasObjIds.push_back(VS_CanvasObjIdFriend::CreateCanvasObjId(0));
        });
}
