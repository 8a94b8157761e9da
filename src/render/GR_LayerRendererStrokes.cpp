// Stroke tessellation: thick lines as convex polygons (capsules with round
// joins, or mitred quads for plain ends) emitted as triangles, thin lines as
// polylines, and stroked paths on canvases that draw paths; the outlines and
// single paths the tools draw.

#include "render/GR_LayerRenderer.h"

#include "canvas/VS_Canvas.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_StrokeJoin.h"
#include "canvas/VS_VectorizationCanvas.h"
#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_Color.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/text/GR_TextLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives null when the operations object has no rendering part or the part has no builder.
// DrawStroke, DrawLayerStroke and the outline methods test for that and then draw nothing.
VS_CanvasObjBuilder* Builder(CGraphicOps& ops)
{
    VS_RendPart* part = VS_RendPart::Of(ops);
    return part ? part->GetVisualBuilder() : nullptr;
}

VS_Vector At(const GR_Point2d& p, float depth) { return VS_Vector(float(p.x), float(p.y), depth); }

// A zero-length or non-finite vector gives (0, 0) instead of a division by zero. The callers count
// on this for repeated points: the normal is then zero too, and in GetMitreCorner the cross
// product becomes 0, which selects the butt corner.
GR_Vector2d Unit(const GR_Vector2d& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0.0 && std::isfinite(len) ? GR_Vector2d(v.x / len, v.y / len) : GR_Vector2d(0.0, 0.0);
}

// Turns the vector a quarter turn counter-clockwise with y up: (1, 0) becomes (0, 1). The length
// is kept, so a unit direction gives a unit normal.
GR_Vector2d LeftNormal(const GR_Vector2d& d) { return GR_Vector2d(-d.y, d.x); }

// Collects one convex polygon and emits it as a fan of independent triangles.
class Polygon {
public:
    // Corners must be added in order round the outline, because a fan joins the first corner to
    // each later pair. A corner out of order would make triangles that overlap or leave the shape.
    Polygon(VS_CanvasObjBuilder* builder, float depth) : m_helper(builder, VS_TriangleListHelper::Fan), m_depth(depth)
    {
    }
    void Add(const GR_Point2d& p) { m_helper.AddVector(At(p, m_depth)); }

private:
    VS_TriangleListHelper m_helper;
    float m_depth;
};

// A missing preference counts as 1, so the stencil is on by default. DrawStrokeGroups asks once
// per build and not per stroke.
bool UseStencilForPencils()
{
    return PR_Preferences::LoadUserPref(UT_String("Renderer"), UT_String("useStencilForPencils"), 1) == 1;
}

} // namespace

// ---- circles ----

const std::vector<GR_Vector2d>& GR_LayerRenderer::GetCircle(int k)
{
    // Unit polygons with 3 to 27 corners, built on the first call and shared by later ones. Entry
    // k has k + 3 corners, begins at (1, 0) and runs counter-clockwise; the arc walks in the
    // segment methods need that order.
    static const std::vector<std::vector<GR_Vector2d>> table = [] {
        std::vector<std::vector<GR_Vector2d>> t(25);
        for (int j = 0; j < 25; ++j) {
            const int n = j + 3;
            for (int i = 0; i < n; ++i) {
                const double a = 2.0 * M_PI * i / n;
                t[size_t(j)].emplace_back(std::cos(a), std::sin(a));
            }
        }
        return t;
    }();
    // Out-of-range values are clamped, so very wide lines settle at 27 corners and the narrowest
    // at 3.
    return table[size_t(std::clamp(k, 0, 24))];
}

// ---- parameters and flattening ----

bool GR_LayerRenderer::GetStrokeRenderingParameter(CGraphicOps& ops, const GR_LineStyle& style, VS_RGBA& colour,
                                                   bool& hairline, float& halfWidth, bool& roundedEnds) const
{
    hairline = false;
    // The default half width is one device pixel in model units. It remains for hairlines and for
    // line types other than ThickLine.
    halfWidth = static_cast<float>(ops.DeviceToModel(1.0));
    bool visible = false;
    if (style.GetLineType() == GR_LineStyle::Hairline) {
        hairline = true;
        visible = true;
    } else if (style.GetLineType() == GR_LineStyle::ThickLine) {
        halfWidth = style.GetThickness();
        // roundedEnds is written in this branch and nowhere else in the method, so callers must
        // preset it before the call.
        roundedEnds = style.GetLineFlag();
        visible = true;
    }
    // This colour stays for line types that are not visible. It is what a ThinLine is drawn in,
    // since the callers draw those even though the method returns false.
    colour = VS_RGBA(64, 128, 255, 255);
    // While picking, the style's own colour is ignored and colour 0 goes through ApplyColor; the
    // visibility result is still that of the line type.
    if (ops.m_pickMode == CGraphicOps::PickToolPass) {
        colour = ops.ApplyColor(0ul);
        return visible;
    }
    if (!visible)
        return false;
    const CM_StylizedColor found = ops.GetColor(style.GetColorID());
    if (found.m_color && found.m_color->GetKindOfColor() != 0) {
        colour = ops.ApplyColor(0ul);
        // The cast of a null colour gives null, so a colour that was not found falls through to
        // the last branch and is resolved by its ID.
        colour.alpha = 255;
    } else if (auto* c = dynamic_cast<const CM_Color*>(found.m_color); c && c->GetColorType() != CM_Color::Solid) {
        const VS_RGBA at = c->GetColor(found.m_style, 0.0);
        // Red goes in the low byte, then green, then blue: red 255, green 128, blue 0 gives 255 +
        // 128 * 256 = 33023. There is no room for alpha, so it is put back after ApplyColor.
        const unsigned long packed = at.red | (unsigned long)(at.green) << 8 | (unsigned long)(at.blue) << 16;
        colour = ops.ApplyColor(packed);
        colour.alpha = at.alpha;
    } else {
        colour = ops.ApplyColor(style.GetColorID());
    }
    return true;
}

// Appends the flattened points to out and returns their number. Callers clamp a negative result to
// 0 before storing it in an unsigned count.
int GR_LayerRenderer::DiscretizeBezierPath(double scale, std::vector<GR_Point2d>& out, const GR_BezierPath2d& path)
{
    // The discretiser keeps its scale; a fresh one per scale costs nothing.
    GR_BezierPathDiscretizer discretizer(scale);
    return discretizer.Discretize(path, out);
}

// Looks in three places, cheapest first: the strokes already met in this build, the memo of the
// last build, and then a fresh flattening. The result is a range of indices into m_points and not
// a pointer, because m_points may reallocate as later strokes are added.
GR_LayerRenderer::DiscretizedVectorStrokeInfo GR_LayerRenderer::GetDiscretizedStrokeInfo(GR_VectorStroke* stroke)
{
    if (!stroke)
        return {};
    if (const DiscretizedVectorStrokeInfo* met = m_strokeMap.find(stroke))
        return *met;
    DiscretizedVectorStrokeInfo info;
    info.first = static_cast<uint32_t>(m_points.size());
    const StrokeMemo* kept = m_memo ? m_memo->Find(stroke->GetSerial()) : nullptr;
    // A matching serial is not enough; the path must also sit at the same address, otherwise the
    // stroke is flattened again.
    if (kept && kept->path == &stroke->GetPath()) {
        const GR_Point2d* from = m_memo->points.data() + kept->pointFirst;
        m_points.insert(m_points.end(), from, from + kept->pointCount);
        info.count = kept->pointCount;
        info.memo = static_cast<uint32_t>(m_memo->met.size());
        // The whole entry is copied, including its kept vertices, so DrawLayerStroke can replay
        // the shape. Entries that are not copied into met are dropped by EndLayerMemo.
        m_memo->met.push_back(*kept);
    } else {
        info.count = static_cast<uint32_t>(std::max(0, DiscretizeBezierPath(m_scale, m_points, stroke->GetPath())));
        // Counts real flattenings; strokes served from the map or the memo do not raise it.
        ++s_strokesMade;
        if (m_memo) {
            StrokeMemo made;
            made.serial = stroke->GetSerial();
            made.path = &stroke->GetPath();
            made.pointFirst = static_cast<uint32_t>(m_memo->points.size());
            made.pointCount = info.count;
            // The memo takes its own copy of the points, since m_points belongs to the running
            // build and is cleared by other drawing methods.
            m_memo->points.insert(m_memo->points.end(), m_points.begin() + info.first, m_points.end());
            info.memo = static_cast<uint32_t>(m_memo->met.size());
            m_memo->met.push_back(made);
        }
    }
    m_strokeMap.emplace(stroke, info);
    return info;
}

// ---- the strokes of a build ----

void GR_LayerRenderer::StrokeInfoTable::clear()
{
    // Clearing empties the slots but keeps their number, so a following build of similar size need
    // not grow the table again. An unused table is left alone.
    if (m_used == 0)
        return;
    std::fill(m_slots.begin(), m_slots.end(), std::make_pair(nullptr, DiscretizedVectorStrokeInfo()));
    m_used = 0;
}

// Returns the slot that holds the stroke, or the free slot where it would go. The mask needs a
// power-of-two size, and the probing ends because emplace keeps at least half the slots free. The
// table must not be empty: size 0 would turn the mask into all ones.
size_t GR_LayerRenderer::StrokeInfoTable::Slot(const GR_VectorStroke* stroke) const
{
    const size_t mask = m_slots.size() - 1;
    // The shift by 3 drops low address bits that alignment tends to leave equal; the
    // multiplication spreads the rest, and bits from the upper half pick the slot.
    size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(stroke)) >> 3) * 0x9e3779b97f4a7c15ull >> 32) & mask;
    while (m_slots[i].first && m_slots[i].first != stroke)
        i = (i + 1) & mask;
    return i;
}

// The pointer refers into the table and goes stale when emplace grows it, so
// GetDiscretizedStrokeInfo copies the value at once.
const GR_LayerRenderer::DiscretizedVectorStrokeInfo*
GR_LayerRenderer::StrokeInfoTable::find(const GR_VectorStroke* stroke) const
{
    if (m_used == 0)
        return nullptr;
    const auto& slot = m_slots[Slot(stroke)];
    return slot.first ? &slot.second : nullptr;
}

void GR_LayerRenderer::StrokeInfoTable::emplace(const GR_VectorStroke* stroke, const DiscretizedVectorStrokeInfo& info)
{
    // Grows before the table would be more than half full. With 64 slots, 32 entries fit; the 33rd
    // makes 2 * 33 = 66 > 64 and the table doubles to 128.
    if (2 * (m_used + 1) > m_slots.size()) {
        std::vector<std::pair<const GR_VectorStroke*, DiscretizedVectorStrokeInfo>> old(
            std::max<size_t>(64, 2 * m_slots.size()), std::make_pair(nullptr, DiscretizedVectorStrokeInfo()));
        // After the swap old holds the previous entries and m_slots the larger empty table. Every
        // entry has to be placed anew, as its slot depends on the table size; m_used does not
        // change.
        old.swap(m_slots);
        for (const auto& e : old)
            if (e.first)
                m_slots[Slot(e.first)] = e;
    }
    auto& slot = m_slots[Slot(stroke)];
    if (slot.first)
        return; // as the map's emplace: the first entry stays
    slot = std::make_pair(stroke, info);
    ++m_used;
}

// ---- the memo of the last build ----

namespace {
// The mask must be a power of two less one, which Index ensures by doubling from 16.
size_t SerialSlot(uint64_t serial, size_t mask) { return size_t((serial * 0x9e3779b97f4a7c15ull) >> 29) & mask; }
} // namespace

// Searches the strokes kept from the last build, not those gathered in met during the current one.
// The table holds positions plus one, so 0 marks a free slot and ends the search.
const GR_LayerRenderer::StrokeMemo* GR_LayerRenderer::LayerMemo::Find(uint64_t serial) const
{
    if (table.empty())
        return nullptr;
    const size_t mask = table.size() - 1;
    for (size_t i = SerialSlot(serial, mask);; i = (i + 1) & mask) {
        const uint32_t at = table[i];
        if (at == 0)
            return nullptr;
        if (strokes[at - 1].serial == serial)
            return &strokes[at - 1];
    }
}

// Must run after strokes has its final order, since the table stores positions. The size is a
// power of two of at least twice the stroke count, so free slots remain to stop Find: 100 strokes
// give 256 slots.
void GR_LayerRenderer::LayerMemo::Index()
{
    size_t size = 16;
    while (size < 2 * strokes.size())
        size *= 2;
    table.assign(size, 0u);
    const size_t mask = size - 1;
    for (size_t k = 0; k < strokes.size(); ++k) {
        size_t i = SerialSlot(strokes[k].serial, mask);
        // Equal serials are not merged. The earlier stroke takes the earlier slot on the probe
        // path, so Find returns that one.
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = static_cast<uint32_t>(k + 1);
    }
}

// Points and vertices of dropped or reshaped strokes stay in the arrays as gaps. This copies the
// live ranges together once either array has grown well past its live size.
void GR_LayerRenderer::LayerMemo::Pack()
{
    size_t livePoints = 0, liveVertices = 0;
    for (const StrokeMemo& e : strokes) {
        livePoints += e.pointCount;
        liveVertices += e.shaped ? e.vertexCount : 0;
    }
    // The factor and the allowance keep small or mostly live memos from being copied after each
    // build: with 10000 live points, copying starts above 24096.
    if (points.size() <= 2 * livePoints + 4096 && vertices.size() <= 2 * liveVertices + 4096)
        return;
    std::vector<GR_Point2d> packedPoints;
    std::vector<VS_Vector> packedVertices;
    packedPoints.reserve(livePoints);
    packedVertices.reserve(liveVertices);
    for (StrokeMemo& e : strokes) {
        const uint32_t pointFirst = static_cast<uint32_t>(packedPoints.size());
        packedPoints.insert(packedPoints.end(), points.begin() + e.pointFirst,
                            points.begin() + e.pointFirst + e.pointCount);
        // The new start may be stored only after the copy above, which still reads the old one.
        // The vertex range below follows the same order.
        e.pointFirst = pointFirst;
        // An entry without a kept shape has no valid vertex range, so its vertex fields are
        // neither counted nor moved.
        if (e.shaped) {
            const uint32_t vertexFirst = static_cast<uint32_t>(packedVertices.size());
            packedVertices.insert(packedVertices.end(), vertices.begin() + e.vertexFirst,
                                  vertices.begin() + e.vertexFirst + e.vertexCount);
            e.vertexFirst = vertexFirst;
        }
    }
    points.swap(packedPoints);
    vertices.swap(packedVertices);
}

// Selects or creates the memo for this layer at the current m_scale, which must be set beforehand.
// A null layer leaves the memo off, and strokes are then flattened and drawn without being kept.
// Calls are paired with EndLayerMemo, which makes the gathered entries available to the next
// build.
void GR_LayerRenderer::BeginLayerMemo(const GR_Layer* layer)
{
    m_memo = nullptr;
    if (!layer)
        return;
    auto found = std::find_if(m_layerMemos.begin(), m_layerMemos.end(), [&](const std::unique_ptr<LayerMemo>& m) {
        // The scale is part of the key because both the flattening and the choice of shape depend
        // on it. One layer shown at two scales therefore has two memos.
        return m->layer == layer && m->scale == m_scale;
    });
    std::unique_ptr<LayerMemo> memo;
    if (found != m_layerMemos.end()) {
        memo = std::move(*found);
        // A memo that is found is taken out here and put back at the end of the list. The front is
        // thus the one unused for longest, and the one evicted when the list is full.
        m_layerMemos.erase(found);
    } else {
        if (m_layerMemos.size() >= kLayerMemos)
            m_layerMemos.erase(m_layerMemos.begin());
        memo = std::make_unique<LayerMemo>();
        memo->layer = layer;
        memo->scale = m_scale;
    }
    memo->met.clear();
    memo->met.reserve(memo->strokes.size());
    // The raw pointer survives the move below, since moving a unique_ptr does not move the memo it
    // owns.
    m_memo = memo.get();
    m_layerMemos.push_back(std::move(memo));
}

void GR_LayerRenderer::EndLayerMemo()
{
    if (!m_memo)
        return;
    // Only what this build met is kept: a removed stroke leaves the memo.
    m_memo->strokes.swap(m_memo->met);
    // After the swap met holds the previous build's entries, which are discarded. Packing comes
    // after the swap so that it measures just the kept strokes, and indexing comes last.
    m_memo->met.clear();
    m_memo->Pack();
    m_memo->Index();
    m_memo = nullptr;
}

// ---- the build ----

void GR_LayerRenderer::DrawStrokeGroups(CGraphicOps& ops, VS_CanvasObjBuilder* builder, const GR_Layer* layer,
                                        unsigned& counter)
{
    std::vector<std::vector<GR_VectorStroke*>>& groups = m_groups;
    FillAndSortStrokeCol(groups, layer);

    // A canvas that strokes paths itself gets one flat object per group, with a subpath for each
    // stroke that has points. The style of the group's first stroke serves for the whole group.
    if (builder->SupportHighLevelContour()) {
        for (const auto& group : groups) {
            if (group.empty())
                continue;
            VS_RGBA colour;
            bool hairline = false, rounded = true;
            float halfWidth = 0;
            const GR_LineStyle& style = group.front()->GetLineStyle();
            // The return value is not used here: a ThinLine reports false but is still drawn,
            // marked by flag 2 below.
            GetStrokeRenderingParameter(ops, style, colour, hairline, halfWidth, rounded);
            const unsigned char flags = style.GetLineType() == GR_LineStyle::ThinLine ? 2 : 3;
            float width;
            if (hairline) {
                width = 1.0f;
                halfWidth = 1.0f;
            } else {
                // The width in scaled units: m_scale 2 and half width 1.5 give 6. The half width
                // itself stays in model units for the box.
                width = static_cast<float>(std::fabs(m_scale * halfWidth * 2.0));
            }
            std::vector<DiscretizedVectorStrokeInfo> pieces;
            GR_Box2d box;
            for (GR_VectorStroke* s : group) {
                const DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(s);
                // Strokes without points are left out before the loop below, so the first piece is
                // the one that opens the path.
                if (info.count == 0)
                    continue;
                pieces.push_back(info);
                for (uint32_t k = 0; k < info.count; ++k)
                    box.AddClosed(m_points[info.first + k]);
            }
            box.Enlarge(2.0 * halfWidth);
            ++counter;
            // A group without points gets a box collapsed to the origin instead of the corners of
            // an empty box.
            const VS_Vector lo = box.IsEmpty() ? VS_Vector(0, 0, 0) : At(box.GetMin(), 0);
            const VS_Vector hi = box.IsEmpty() ? VS_Vector(0, 0, 0) : At(box.GetMax(), 0);
            builder->BeginFlatObject(lo, hi, counter, flags);
            builder->AddColor(colour);
            builder->SetLineWidth(width);
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i == 0)
                    builder->BeginPath();
                else
                    builder->BeginSubPath();
                for (uint32_t k = 0; k < pieces[i].count; ++k)
                    builder->AddVertice(At(m_points[pieces[i].first + k], 0));
                builder->EndObject();
            }
            builder->SetStrokeColor(colour);
            builder->StrokePath();
            builder->EndFlatObject();
            // The width is put back to 1 so that it does not carry over to later drawing with this
            // builder.
            builder->SetLineWidth(1.0f);
        }
        return;
    }

    const bool stencil = UseStencilForPencils();
    // The mask is opened at the first visible thick line and stays open until all groups are done,
    // so builds without thick lines do not touch it.
    bool maskOpen = false;
    // The parameters depend on the style alone within one build: runs of
    // strokes of one style look them up once.
    struct StyleParameters {
        bool known = false;
        GR_LineStyle::LineType type{};
        CM_ColorId_t colourId{};
        float thickness = 0.0f;
        bool flag = false;
        VS_RGBA colour;
        bool hairline = false, rounded = true, visible = false;
        float halfWidth = 0.0f;
    } last;
    for (const auto& group : groups) {
        // The strokes of a group share one id. An empty group uses up an id here too.
        ++counter;
        for (GR_VectorStroke* s : group) {
            const GR_LineStyle& style = s->GetLineStyle();
            if (!last.known || last.type != style.GetLineType() || !(last.colourId == style.GetColorID()) ||
                last.thickness != style.GetThickness() || last.flag != style.GetLineFlag()) {
                last.known = true;
                last.type = style.GetLineType();
                last.colourId = style.GetColorID();
                last.thickness = style.GetThickness();
                last.flag = style.GetLineFlag();
                // These are reset because GetStrokeRenderingParameter leaves the rounded flag
                // untouched for lines that are not thick; a value from the previous style would
                // otherwise carry over.
                last.hairline = false;
                last.rounded = true;
                last.halfWidth = 0;
                last.visible =
                    GetStrokeRenderingParameter(ops, style, last.colour, last.hairline, last.halfWidth, last.rounded);
            }
            const VS_RGBA colour = last.colour;
            const bool hairline = last.hairline, rounded = last.rounded;
            const float halfWidth = last.halfWidth;
            if (last.visible) {
                if (stencil && style.GetLineType() == GR_LineStyle::ThickLine && !maskOpen) {
                    // Overlapping parts of translucent pencil lines then
                    // cover each pixel once.
                    builder->BeginClippingMask(false, 1);
                    maskOpen = true;
                }
                DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(s);
                // Flag 3 marks visible lines and flag 2 the ThinLine case below. Other line types
                // that are not visible produce nothing.
                DrawLayerStroke(ops, info, colour, hairline, halfWidth, rounded, counter, 3);
            } else if (style.GetLineType() == GR_LineStyle::ThinLine) {
                DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(s);
                DrawLayerStroke(ops, info, colour, hairline, halfWidth, rounded, counter, 2);
            }
        }
    }
    if (maskOpen) {
        // The mask must be closed before it is cleared. The cleared area is m_strokeBox, which
        // DrawStroke and DrawLayerStroke extend with each stroke they draw.
        builder->EndClippingMask(1);
        const VS_Vector lo = m_strokeBox.IsEmpty() ? VS_Vector(0, 0, 0) : At(m_strokeBox.GetMin(), 0);
        const VS_Vector hi = m_strokeBox.IsEmpty() ? VS_Vector(0, 0, 0) : At(m_strokeBox.GetMax(), 0);
        builder->ClearClippingMask(lo, hi, 1);
    }
}

void GR_LayerRenderer::DrawStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info, VS_RGBA colour,
                                  bool hairline, float t, bool rounded, unsigned id, unsigned flags) const
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    // The range is checked against m_points in size_t, so a large 32-bit start and count cannot
    // wrap round and pass.
    if (!builder || info.count == 0 || size_t(info.first) + info.count > m_points.size())
        return;
    float w;
    if (hairline) {
        t = 1.0f;
        w = 1.0f;
    } else {
        // Two measures are kept apart: t is the half width in model units and places the corners,
        // while w is the scaled full width and decides which shape is worth building.
        w = static_cast<float>(std::fabs(m_scale * t * 2.0));
    }
    const GR_Point2d* P = m_points.data() + info.first;
    const size_t n = info.count;

    GR_Box2d box;
    for (size_t i = 0; i < n; ++i)
        box.AddClosed(P[i]);
    // The points lie on the centre line, so the box is grown by twice the half width to take in
    // the body of the stroke.
    box.Enlarge(2.0 * t);
    m_strokeBox.Add(box);
    builder->BeginFlatObject(At(box.GetMin(), 0), At(box.GetMax(), 0), id, static_cast<unsigned char>(flags));
    builder->AddColor(colour);
    RecordStrokeShape(builder, P, n, t, w, rounded);
    builder->EndFlatObject();
}

// Replays the vertices kept for a stroke when its shape has not changed; otherwise it draws
// through DrawStroke and keeps what that added. Without a memo, a recording builder or a valid
// point range it just passes the call on.
void GR_LayerRenderer::DrawLayerStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info, VS_RGBA colour,
                                       bool hairline, float t, bool rounded, unsigned id, unsigned flags)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!m_memo || info.memo >= m_memo->met.size() || !builder || !builder->IsRecording() || info.count == 0 ||
        size_t(info.first) + info.count > m_points.size()) {
        DrawStroke(ops, info, colour, hairline, t, rounded, id, flags);
        return;
    }
    // The reference stays valid to the end of the method because nothing below adds to met.
    StrokeMemo& memo = m_memo->met[info.memo];
    // Colour, id and flags are not compared, since they are sent afresh with each replay. The
    // scale need not be compared because each memo belongs to one scale.
    if (memo.shaped && memo.hairline == hairline && memo.halfWidth == t && memo.rounded == rounded) {
        m_strokeBox.Add(memo.box);
        builder->BeginFlatObject(At(memo.box.GetMin(), 0), At(memo.box.GetMax(), 0), id,
                                 static_cast<unsigned char>(flags));
        builder->AddColor(colour);
        if (memo.kind == VS_CanvasObjBuilder::Polyline)
            builder->BeginPolyline();
        else
            builder->BeginTriangleList();
        builder->AppendVertices(m_memo->vertices.data() + memo.vertexFirst, memo.vertexCount);
        builder->EndObject();
        builder->EndFlatObject();
        return;
    }
    // Recorded as DrawStroke records it, keeping the box and vertices.
    const size_t before = builder->AddedVertices().size();
    // The collected box is set aside so that DrawStroke's addition leaves just this stroke's box
    // to store. Afterwards the old box is restored and the new one merged in.
    const GR_Box2d strokeBoxBefore = m_strokeBox;
    m_strokeBox = GR_Box2d();
    DrawStroke(ops, info, colour, hairline, t, rounded, id, flags);
    memo.box = m_strokeBox;
    m_strokeBox = strokeBoxBefore;
    m_strokeBox.Add(memo.box);
    const std::vector<VS_Vector>& added = builder->AddedVertices().Items();
    // If the builder's vertex list became shorter during the call, the start is cut to its end,
    // and the copied range is empty instead of negative.
    const size_t from = std::min(before, added.size());
    memo.vertexFirst = static_cast<uint32_t>(m_memo->vertices.size());
    memo.vertexCount = static_cast<uint32_t>(added.size() - from);
    m_memo->vertices.insert(m_memo->vertices.end(), added.begin() + static_cast<std::ptrdiff_t>(from), added.end());
    const float width = hairline ? 1.0f : static_cast<float>(std::fabs(m_scale * t * 2.0));
    // The same width rule and limit of 1.2 as in DrawStroke and RecordStrokeShape. They must
    // change together, or a replay would send triangle corners as a polyline or the reverse.
    memo.kind = width <= 1.2f ? VS_CanvasObjBuilder::Polyline : VS_CanvasObjBuilder::TriangleList;
    memo.hairline = hairline;
    memo.halfWidth = t;
    memo.rounded = rounded;
    memo.shaped = true;
}

// Picks the shape by width first and end style second: up to 1.2 a polyline, above that capsules
// for rounded lines and quads for plain ones. It needs at least one point, which DrawStroke has
// checked.
void GR_LayerRenderer::RecordStrokeShape(VS_CanvasObjBuilder* builder, const GR_Point2d* P, size_t n, float t,
                                         float w, bool rounded) const
{
    if (w <= 1.2f) {
        builder->BeginPolyline();
        for (size_t i = 0; i < n; ++i)
            builder->AddVertice(At(P[i], 0));
        builder->EndObject();
    } else if (rounded) {
        // Wider lines get rounder circles: a width of 10 gives index 2 and 5 corners, a width of
        // 96 or more gives 27.
        const std::vector<GR_Vector2d>& C = GetCircle(static_cast<int>(w * 0.25f));
        builder->BeginTriangleList();
        if (n == 1) {
            DrawStrokeSegment(builder, C, P[0], P[0], t, 0, false);
        } else {
            // The first piece has caps at both ends, each inner piece adds the join at its far
            // end, and the last has a cap at its end alone. With 4 points, these are 0-1, 1-2 and
            // 2-3. The starts of later pieces can stay flat because the piece before already
            // covers that joint.
            DrawStrokeSegment(builder, C, P[0], P[1], t, 0, false);
            for (size_t i = 2; i + 1 < n; ++i)
                DrawInnerStrokeSegment(builder, C, P[i - 1], P[i], P[i + 1], t, 0);
            if (n > 2)
                DrawStrokeSegment(builder, C, P[n - 2], P[n - 1], t, 0, true);
        }
        builder->EndObject();
    } else {
        builder->BeginTriangleList();
        if (n == 1) {
            DrawPlainStrokeSegment(builder, P[0], P[0], P[0], P[0], t, true, true, 0);
        } else if (n == 2) {
            // Two points make a single piece with both ends open, so the neighbours passed here do
            // not affect the corners.
            DrawPlainStrokeSegment(builder, P[0], P[0], P[1], P[1], t, true, true, 0);
        } else {
            // A line counts as closed when its last point equals its first exactly; the ends are
            // then mitred like any other joint.
            const bool closed = P[n - 1] == P[0];
            for (size_t j = 0; j + 1 < n; ++j) {
                // The neighbours wrap round past the duplicated closing point. For a closed square
                // with points 0 to 4, piece 0-1 has point 3 before it and piece 3-4 has point 1
                // after it. On an open line the wrapped neighbours are ignored, since the open
                // flags suppress the mitres.
                const GR_Point2d& before = j == 0 ? P[n - 2] : P[j - 1];
                const GR_Point2d& after = j + 2 < n ? P[j + 2] : P[1];
                const bool openStart = j == 0 && !closed;
                const bool openEnd = j + 2 == n && !closed;
                DrawPlainStrokeSegment(builder, before, P[j], P[j + 1], after, t, openStart, openEnd, 0);
            }
        }
        builder->EndObject();
    }
}

// ---- segment shapes ----

void GR_LayerRenderer::DrawStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& C,
                                         const GR_Point2d& a, const GR_Point2d& b, float halfWidth, float depth,
                                         bool noStartCap) const
{
    const double t = halfWidth;
    Polygon poly(builder, depth);
    // A piece without length has no direction, so it becomes the full circle polygon, whatever
    // noStartCap says.
    if (a == b) {
        for (const GR_Vector2d& c : C)
            poly.Add(b + c * t);
        return;
    }
    const GR_Vector2d d = Unit(b - a);
    const GR_Vector2d n = LeftNormal(d);
    const size_t count = C.size();
    // Marks the circle vectors that face b; the others face a. Each vector is then added round one
    // end only.
    std::vector<bool> forward(count);
    for (size_t i = 0; i < count; ++i)
        forward[i] = GR_Vector2d::VectorInBetweenAngle(-n, C[i], n);

    // Arcs around b (forward half) and a (backward half), each followed by its
    // two side points, starting with the half of C's first vector.
    auto place = [&](bool fwd, const GR_Vector2d& c) {
        if (fwd)
            poly.Add(b + c * t);
        else if (!noStartCap)
            poly.Add(a + c * t);
    };
    // The two corners that lead along one side to the other end. They are added even without a
    // start cap, which makes that end flat.
    auto sides = [&](bool fwd) {
        if (fwd) {
            poly.Add(b + n * t);
            poly.Add(a + n * t);
        } else {
            poly.Add(a - n * t);
            poly.Add(b - n * t);
        }
    };
    const bool first = count > 0 ? bool(forward[0]) : true;
    // The circle may start in the middle of a half, so that half is walked in two parts to keep
    // the corners in order. With direction (1, 0) and 5 corners, those at 0 and 72 degrees go
    // round b, then a side, 144 and 216 go round a, then the other side, and 288 closes round b.
    size_t i = 0;
    while (i < count && forward[i] == first)
        place(first, C[i++]);
    sides(first);
    while (i < count && forward[i] != first)
        place(!first, C[i++]);
    sides(!first);
    while (i < count)
        place(forward[i], C[i]), ++i;
}

void GR_LayerRenderer::DrawInnerStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& C,
                                              const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c,
                                              float halfWidth, float depth) const
{
    // A repeated point has no direction to join from, so a full circle is drawn there.
    if (a == b) {
        DrawStrokeSegment(builder, C, a, b, halfWidth, depth, false);
        return;
    }
    const double t = halfWidth;
    // The sign tells the turn at b. For a = (0, 0), b = (1, 0), c = (1, 1) it is -1, a left turn
    // with y up, and the outer side is then the right one.
    const double X = (a.x - b.x) * (c.y - b.y) - (a.y - b.y) * (c.x - b.x);
    const GR_Vector2d n = LeftNormal(Unit(b - a));
    if (X == 0.0) {
        if ((a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y) < 0.0) {
            DrawStrokeSegment(builder, C, a, b, halfWidth, depth, true);
        } else {
            Polygon poly(builder, depth);
            poly.Add(b - n * t);
            poly.Add(a - n * t);
            poly.Add(a + n * t);
            poly.Add(b + n * t);
        }
        return;
    }
    const GR_Vector2d n2 = LeftNormal(Unit(c - b));
    const double step = C.size() > 1 ? 2.0 * M_PI / double(C.size()) : 0.0;
    Polygon poly(builder, depth);
    // The round join on the outer side, in steps of the circle's angle.
    auto arc = [&](const GR_Vector2d& from, const GR_Vector2d& to) {
        // The end vectors themselves are added by the calling branches, so the arc supplies just
        // the steps between them. With a 5-corner circle the step is 72 degrees: a right-angled
        // turn gets one point, as 144 already lies past the end. The bound on k limits the walk to
        // one turn.
        for (size_t k = 1; k <= C.size() && step > 0.0; ++k) {
            const GR_Vector2d v = from.GetRotatedVector(step * double(k));
            if (!GR_Vector2d::VectorInBetweenAngle(from, v, to))
                break;
            poly.Add(b + v * t);
        }
    };
    // Both branches go round the outline counter-clockwise, so the arc has to start at the edge
    // that comes first in that direction: -n for a left turn, n2 for a right turn.
    if (X < 0.0) {
        poly.Add(b - n2 * t);
        poly.Add(b + n * t);
        poly.Add(a + n * t);
        poly.Add(a - n * t);
        poly.Add(b - n * t);
        arc(-n, -n2);
    } else {
        poly.Add(b + n * t);
        poly.Add(a + n * t);
        poly.Add(a - n * t);
        poly.Add(b - n * t);
        poly.Add(b + n2 * t);
        arc(n2, n);
    }
}

// Finds where the offset line of this piece meets that of its neighbour, so both pieces compute
// the same corner and meet without a gap. A side of 1 is the left edge and -1 the right. For
// parallel lines it returns the butt corner without setting bevelled.
GR_Point2d GR_LayerRenderer::GetMitreCorner(const GR_Point2d& p, const GR_Vector2d& dir,
                                            const GR_Vector2d& neighbourDir, double t, double side, bool& bevelled)
{
    bevelled = false;
    const GR_Vector2d n = LeftNormal(dir) * (side * t);
    const GR_Point2d butt = p + n;
    const double denominator = GR_Cross(dir, neighbourDir);
    // Parallel offset lines (straight on, reversing, a zero-length piece)
    // meet nowhere: the butt corner closes the quad.
    if (std::fabs(denominator) < 1e-12)
        return butt;
    const GR_Vector2d m = LeftNormal(neighbourDir) * (side * t);
    // p + n + λ·dir = p + m + μ·neighbourDir, solved for λ.
    const double lambda = GR_Cross(m - n, neighbourDir) / denominator;
    const GR_Point2d corner = butt + dir * lambda;
    const GR_Vector2d reach = corner - p;
    // Sharp turns push the corner far out, so beyond the limit times the half width the butt
    // corner is used and the caller is told to bevel. Squares are compared to avoid a root.
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y) ||
        reach.x * reach.x + reach.y * reach.y > kVS_MitreLimit * kVS_MitreLimit * t * t) {
        bevelled = true;
        return butt;
    }
    return corner;
}

// Emits one piece as a quad, with a fifth corner where its start is bevelled. The neighbouring
// points serve only to give the directions of the adjoining pieces.
void GR_LayerRenderer::DrawPlainStrokeSegment(VS_CanvasObjBuilder* builder, const GR_Point2d& before,
                                              const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& after,
                                              float halfWidth, bool openStart, bool openEnd, float depth) const
{
    const double t = halfWidth;
    const GR_Vector2d d = Unit(b - a);
    const GR_Vector2d n = LeftNormal(d);
    const GR_Vector2d dBefore = Unit(a - before);
    const GR_Vector2d dAfter = Unit(after - b);

    GR_Point2d startLeft = a + n * t, startRight = a - n * t;
    GR_Point2d endLeft = b + n * t, endRight = b - n * t;
    bool bevelLeft = false, bevelRight = false, unused = false;
    if (!openStart) {
        startLeft = GetMitreCorner(a, d, dBefore, t, 1.0, bevelLeft);
        startRight = GetMitreCorner(a, d, dBefore, t, -1.0, bevelRight);
    }
    if (!openEnd) {
        // The bevel result at the end is dropped on purpose: the next piece fills that joint from
        // its own start, so it is covered once.
        endLeft = GetMitreCorner(b, d, dAfter, t, 1.0, unused);
        endRight = GetMitreCorner(b, d, dAfter, t, -1.0, unused);
    }
    // A bevel closes the outer gap between the two butt corners at the start;
    // the outer side is the one the line turns away from.
    const double turn = GR_Cross(dBefore, d);
    const GR_Vector2d nBefore = LeftNormal(dBefore);

    // The bevel point lies behind the start's butt line, between the two
    // start corners in the walk round the quad.
    Polygon poly(builder, depth);
    poly.Add(endRight);
    poly.Add(startRight);
    // Past the mitre limit both sides can report a bevel, as the inner corner lies as far out as
    // the outer one; the turn picks the outer side. The added point is the butt corner at the end
    // of the previous piece.
    if (bevelRight && turn > 0.0)
        poly.Add(a - nBefore * t);
    else if (bevelLeft && turn < 0.0)
        poly.Add(a + nBefore * t);
    poly.Add(startLeft);
    poly.Add(endLeft);
}

// ---- single paths and outlines ----

void GR_LayerRenderer::DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, VS_RGBA colour, bool hairline,
                                      float halfWidth, float scaleFactor)
{
    // The map holds ranges into m_points, so both are cleared together; otherwise old ranges would
    // point at the new path's points.
    m_points.clear();
    m_strokeMap.clear();
    m_scale = GetDiscretizationScale(ops);
    DiscretizedVectorStrokeInfo info;
    // scaleFactor changes just the fineness of the flattening. DrawStroke still works out the
    // width from m_scale alone.
    info.count = static_cast<uint32_t>(std::max(0, DiscretizeBezierPath(m_scale * scaleFactor, m_points, path)));
    DrawStroke(ops, info, colour, hairline, halfWidth, true, 0, 1);
}

void GR_LayerRenderer::DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, const GR_LineStyle& style,
                                      float scaleFactor)
{
    VS_RGBA colour;
    bool hairline = false, rounded = true;
    float halfWidth = 0;
    // The result is not tested, so a style that is not visible is still drawn, in the default
    // colour and one device pixel of half width.
    GetStrokeRenderingParameter(ops, style, colour, hairline, halfWidth, rounded);
    // Translucent styles are drawn opaque here.
    colour.alpha = 255;
    m_points.clear();
    m_strokeMap.clear();
    m_scale = GetDiscretizationScale(ops);
    DiscretizedVectorStrokeInfo info;
    info.count = static_cast<uint32_t>(std::max(0, DiscretizeBezierPath(m_scale * scaleFactor, m_points, path)));
    DrawStroke(ops, info, colour, hairline, halfWidth, rounded, 0, 1);
}

void GR_LayerRenderer::DrawVectorStrokeCenterLine(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA colour,
                                                  float lineWidth)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || !stroke)
        return;
    builder->SetLineWidth(lineWidth);
    builder->AddColor(colour);
    m_scale = GetDiscretizationScale(ops);
    m_points.clear();
    m_strokeMap.clear();
    // The buffer was just cleared, so it holds this stroke alone and the returned count is not
    // needed.
    DiscretizeBezierPath(m_scale, m_points, stroke->GetPath());
    builder->BeginPolyline();
    for (const GR_Point2d& p : m_points)
        builder->AddVertice(At(p, 0));
    builder->EndObject();
}

void GR_LayerRenderer::DrawSingleContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || !contour)
        return;
    builder->SetLineWidth(1.0f);
    // Packs red into the low byte as ApplyColor takes it; the alpha of the given colour is not
    // passed on.
    unsigned long packed = colour.red | (unsigned long)(colour.green) << 8 | (unsigned long)(colour.blue) << 16;
    builder->AddColor(ops.ApplyColor(packed));
    m_scale = GetDiscretizationScale(ops);
    for (const GR_StrokeAccess& a : contour->GetWalk()) {
        // A local buffer is used, so the points and ranges of the shared m_points and m_strokeMap
        // are left as they were. Each stroke becomes its own polyline.
        std::vector<GR_Point2d> points;
        DiscretizeBezierPath(m_scale, points, a.GetStroke()->GetPath());
        builder->BeginPolyline();
        for (const GR_Point2d& p : points)
            builder->AddVertice(At(p, 0));
        builder->EndObject();
    }
}

void GR_LayerRenderer::DrawContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour)
{
    if (!contour)
        return;
    DrawSingleContourOutline(ops, contour, colour);
    // Adds the outlines of the direct children; components nested deeper are not visited. Children
    // without an outline are skipped.
    for (const GR_Component* child : contour->GetChildren())
        if (child && child->GetOutline())
            DrawSingleContourOutline(ops, child->GetOutline(), colour);
}

void GR_LayerRenderer::DrawTextLayerOutline(CGraphicOps& ops, GR_TextLayer* textLayer, VS_RGBA colour)
{
    VS_CanvasObjBuilder* builder = Builder(ops);
    if (!builder || !textLayer)
        return;
    // The layer's transform changes the shared model matrix, so the old one is kept to be restored
    // once the glyphs are drawn.
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.TransformModel(textLayer->getTransform());
    // The glyph drawing: every contour of every glyph layer with its holes.
    if (GR_VectorDrawingObj* glyphs = textLayer->getDrawing(&ops)) {
        for (GR_LayerNode* node = glyphs->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            const GR_Layer* layer = node->GetLayer();
            if (!layer)
                continue;
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
                if (!(*it)->IsOutlineContour())
                    DrawSingleContourOutline(ops, *it, colour);
        }
    }
    // Restored before the box is drawn, so its corners are placed by the caller's matrix and not
    // by the text transform as well.
    ops.SetModelMatrix(saved);
    GR_Point2d corners[4];
    textLayer->getTransfoBox(corners);
    builder->SetLineWidth(1.0f);
    // Width and colour are set again because DrawSingleContourOutline may have changed both.
    builder->AddColor(colour);
    builder->BeginPolyline();
    // Five vertices for four corners: index 4 wraps to corner 0 and closes the box.
    for (int i = 0; i <= 4; ++i)
        builder->AddVertice(At(corners[i % 4], 0));
    builder->EndObject();
}
