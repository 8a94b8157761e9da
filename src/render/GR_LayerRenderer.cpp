// The display-list life cycle of a layer: the cache key, the build order and
// the numbering of contours and stroke groups shared with recolouring and
// picking.

#include "render/GR_LayerRenderer.h"

#include "render/GR_LayerRendererAdapters.h"
#include "render/GR_PickRegion.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

GR_LayerRenderer::GR_LayerRenderer() = default;
GR_LayerRenderer::~GR_LayerRenderer() = default;

float GR_LayerRenderer::GetDiscretizationScale(CGraphicOps& ops) const
{
    float s = static_cast<float>(ops.GetDiscretizationScale());
    if (!ops.IsInDrawingMode())
        s *= 0.8f;
    // Keep sign and exponent only: the largest power of two not above s, so
    // the cache key holds still while the zoom changes within one octave.
    uint32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    bits &= 0xFF800000u;
    std::memcpy(&s, &bits, sizeof s);
    return s;
}

void GR_LayerRenderer::Init(CGraphicOps& ops)
{
    m_triangulation.GetPoints().Clear();
    m_triangulation.m_triangles.clear();
    m_triangulation.m_addedPoints = 0;
    m_points.clear();
    m_strokeMap.clear();
    m_indexMap.clear();
    m_scale = GetDiscretizationScale(ops);
}

void GR_LayerRenderer::GetSortedDrawableContours(const GR_Layer* layer, ContourCol& list, unsigned& counter)
{
    list.clear();
    if (!layer)
        return;
    list.reserve(static_cast<size_t>(std::max(0, layer->GetNumContours())));
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        const GR_Contour* contour = *it;
        if (!contour || contour->IsOutlineContour() || !contour->GetInsideColor())
            continue;
        list.push_back(ContourElem{contour, ++counter});
    }
    // Ids stay with their contours; only the drawing order follows the colours.
    std::sort(list.begin(), list.end(), [](const ContourElem& a, const ContourElem& b) {
        return a.contour->GetInsideColor()->GetColorID().Value() < b.contour->GetInsideColor()->GetColorID().Value();
    });
}

void FillAndSortStrokeCol(std::vector<std::vector<GR_VectorStroke*>>& groups, const GR_Layer* layer)
{
    // The groups already in the list are reused as they are filled again:
    // a renderer passing the same list on every build allocates nothing.
    size_t made = 0;
    struct Trim {
        std::vector<std::vector<GR_VectorStroke*>>& groups;
        size_t& made;
        ~Trim() { groups.resize(made); }
    } trim{groups, made};
    if (!layer)
        return;
    std::vector<GR_VectorStroke*> pending;
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        const int type = s->GetLineStyle().GetLineType();
        if (type == 2 || type == 3 || type == 4)
            pending.push_back(const_cast<GR_VectorStroke*>(s));
    }
    // The walk of GR_DrawingAccess::FindConnectedLineStyles, run on every
    // draw of a layer: a hash map instead of an ordered set per group, each
    // group sorted by serial at the end (the set's order). A cut end stops
    // the walk from one side only, so a stroke may join more than one group:
    // the map holds the last group that met it, and any entry means taken.
    // Open addressing by address (no node per stroke): the group that met
    // each stroke last; grown at half full (a walk may meet strokes beyond
    // the layer's).
    struct Met {
        std::vector<std::pair<const GR_VectorStroke*, unsigned>> table;
        size_t used = 0;
        explicit Met(size_t expected)
        {
            size_t size = 16;
            while (size < 2 * expected)
                size *= 2;
            table.assign(size, {nullptr, 0u});
        }
        std::pair<const GR_VectorStroke*, unsigned>& Slot(const GR_VectorStroke* s)
        {
            const size_t mask = table.size() - 1;
            size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(s)) >> 3) * 0x9e3779b97f4a7c15ull >> 32) & mask;
            while (table[i].first && table[i].first != s)
                i = (i + 1) & mask;
            return table[i];
        }
        // The stroke's entry, made (with number 0) where there was none.
        std::pair<const GR_VectorStroke*, unsigned>& Entry(const GR_VectorStroke* s, bool& added)
        {
            if (2 * (used + 1) > table.size()) {
                std::vector<std::pair<const GR_VectorStroke*, unsigned>> old(2 * table.size(), {nullptr, 0u});
                old.swap(table);
                for (const auto& e : old)
                    if (e.first)
                        Slot(e.first) = e;
            }
            auto& e = Slot(s);
            added = !e.first;
            if (added) {
                e = {s, 0u};
                ++used;
            }
            return e;
        }
    } met(pending.size());
    std::vector<GR_VectorStroke*> todo, next;
    unsigned number = 0;
    for (GR_VectorStroke* first : pending) {
        if (met.Slot(first).first)
            continue;
        ++number;
        if (made == groups.size())
            groups.emplace_back();
        std::vector<GR_VectorStroke*>& group = groups[made++];
        group.clear();
        todo.assign(1, first);
        while (!todo.empty()) {
            GR_VectorStroke* s = todo.back();
            todo.pop_back();
            if (!s)
                continue;
            bool added = false;
            auto& at = met.Entry(s, added);
            if (!added && at.second == number)
                continue;
            at.second = number;
            group.push_back(s);
            next.clear();
            for (int e = 0; e < 2; ++e) {
                if (e == 0 ? s->GetAttributes().GetHeadCut() : s->GetAttributes().GetTailCut())
                    continue;
                const GR_StrokeAccess start(s, e);
                for (GR_StrokeAccess a = start.GetRightTurn(); !a.IsNull() && a != start; a = a.GetRightTurn())
                    if (a.GetStroke() != s && a.GetStroke()->GetLineStyle() == s->GetLineStyle())
                        next.push_back(a.GetStroke());
            }
            todo.insert(todo.end(), next.rbegin(), next.rend());
        }
        std::sort(group.begin(), group.end(), GR_VectorStroke::SerialLess());
    }
}

void GR_LayerRenderer::Draw(CGraphicOps& ops, const GR_Layer* layer)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || !layer)
        return;
    const double z = canvas->GetZProjected();
    if (z < -1.0 || z > 1.0)
        return;
    if (ops.GetDrawMode() == 4 && layer->GetType() == 3)
        return;

    const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(layer->GetCanvasObjId());
    const float scale = GetDiscretizationScale(ops);
    const float factor = ops.IsInDrawingMode() ? 1.0f : 3.0f;
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    SmPtr<VS_Shader> list = cache.GetCanvasObj(id, scale, factor);
    if (list && list->IsDirty()) {
        cache.DestroyAllCanvasObj(id);
        list = SmPtr<VS_Shader>();
    }
    if (!list) {
        VS_CanvasObj* built = BuildCanvasObj(ops, layer, true, true, 2.0);
        if (!built)
            return;
        list = SmPtr<VS_Shader>(built);
        cache.AddCanvasObj(id, list, scale);
    }

    if (list->IsColorDirty()) {
        GR_GraphicNormalColorTransform normal;
        GR_ColorTransformAutoSetter setter(ops);
        setter.Set(&normal);
        const CGraphicOps::PickMode mode = ops.m_pickMode;
        ops.m_pickMode = CGraphicOps::NoPicking;
        UpdateColors(ops, layer, list.get());
        ops.m_pickMode = mode;
    }

    const VS_Vector none(0, 0, 0);
    // A pass picking a few pixels replays only the shapes that can reach them.
    VS_Vector pickMin = none, pickMax = none;
    const bool cull = ops.m_pickMode != CGraphicOps::NoPicking && GR_PickRegion::ModelBox(*canvas, pickMin, pickMax);
    switch (ops.m_pickMode) {
    case CGraphicOps::PickToolPass:
        ApplyDrawingPicking(ops, layer, list.get());
        list->SetColorDirty(true);
        list->Draw(ops, nullptr, cull, pickMin, pickMax, 2);
        return;
    case CGraphicOps::PickSceneObjects:
        ApplySPPicking(ops, layer, list.get());
        list->SetColorDirty(true);
        list->Draw(ops, nullptr, cull, pickMin, pickMax, 2);
        return;
    default:
        break;
    }
    const unsigned char base = (ops.m_drawingShadow || ops.GetDrawMode() == 4) ? 0 : 16;
    GR_GraphicOpsColorTransform* transform = ops.GetColorTransform();
    if (!transform || transform->IsIdentityColorTransform()) {
        list->Draw(ops, nullptr, false, none, none, static_cast<unsigned char>(base | 1));
    } else if (transform->NeedColorId()) {
        GR_LayerRendererColorRefData data;
        InitColorRefDataForLayer(ops, data, layer);
        ColorTransformWithColorId adapter(data, transform);
        list->Draw(ops, &adapter, false, none, none, static_cast<unsigned char>(base | 5));
    } else {
        ColorTransform adapter(transform);
        list->Draw(ops, &adapter, false, none, none, static_cast<unsigned char>(base | 5));
    }
}

VS_CanvasObj* GR_LayerRenderer::BuildCanvasObj(CGraphicOps& ops, const GR_Layer* layer, bool fills, bool strokes,
                                               double minimumArea)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    VS_CanvasObjBuilder* builder = part ? part->GetVisualBuilder() : nullptr;
    if (!builder || !layer)
        return nullptr;

    GR_GraphicNormalColorTransform normal;
    GR_ColorTransformAutoSetter setter(ops);
    setter.Set(&normal);
    const CGraphicOps::PickMode mode = ops.m_pickMode;
    ops.m_pickMode = CGraphicOps::NoPicking;

    builder->Begin(false);
    Init(ops);
    BeginLayerMemo(layer);
    unsigned counter = 0;
    ContourCol contours;
    GetSortedDrawableContours(layer, contours, counter);

    if (fills) {
        builder->SetBlendMode(VS_CanvasObjBuilder::BlendNormal);
        if (builder->SupportHighLevelContour()) {
            for (const ContourElem& e : contours)
                DrawHighLevelContour(ops, e.contour, e.id, false, minimumArea);
        } else {
            builder->BeginGroupOfIndexedPrimitives();
            for (const ContourElem& e : contours)
                DrawContour(ops, e.contour, e.id, false, minimumArea);
            if (!m_points.empty())
                builder->AddVertices(m_points.data(), static_cast<int>(m_points.size()));
            builder->EndGroupOfIndexedPrimitives();
        }
    }
    if (strokes) {
        m_strokeBox = GR_Box2d();
        DrawStrokeGroups(ops, builder, layer, counter);
    }

    EndLayerMemo();
    ops.m_pickMode = mode;
    return builder->End();
}
