#include "canvas/software/SR_Layer.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Sampling.h"
#include "core/platform/PL_WorkerPool.h"

#include <algorithm>
#include <atomic>

// --- containers of layers ---

SR_LayerContainer::~SR_LayerContainer()
{
    for (SR_Layer* l : m_layers)
        delete l;
}

void SR_LayerContainer::Add(SR_Layer* layer)
{
    m_layers.push_back(layer);
    m_indexed = false;
}

namespace {
// Set on the threads preparing the layers of a container side by side, so
// that containers within prepare theirs on the thread they are on.
thread_local bool t_preparingInParallel = false;
constexpr size_t kLayersPerPrepareThread = 16;
} // namespace

void SR_LayerContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    // Layers prepare only their own objects (scan lines of their polygons and
    // strokes): many of them are prepared on several threads at once.
    const size_t threads = t_preparingInParallel
                               ? 1
                               : std::min(static_cast<size_t>(SR_GetThreadCount()),
                                          m_layers.size() / kLayersPerPrepareThread);
    if (threads > 1) {
        std::atomic<size_t> next{0};
        auto work = [&] {
            t_preparingInParallel = true;
            for (size_t i = next.fetch_add(1); i < m_layers.size(); i = next.fetch_add(1))
                m_layers[i]->Prepare(canvas, options);
            t_preparingInParallel = false;
        };
        PL_WorkerPool::Run(static_cast<int>(threads), work);
    } else {
        for (SR_Layer* l : m_layers)
            l->Prepare(canvas, options);
    }
    int h = 0, w = 0;
    SR_GetCanvasSize(canvas, h, w);
    BuildRowIndex(h);
}

void SR_LayerContainer::BuildRowIndex(int height)
{
    m_rows.resize(m_layers.size());
    m_only.resize(m_layers.size());
    m_firstRow = INT_MAX;
    m_lastRow = INT_MIN;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        m_layers[i]->GetRowRange(m_rows[i].first, m_rows[i].second);
        m_only[i] = m_layers[i]->GetOnlyPolygon();
        m_firstRow = std::min(m_firstRow, m_rows[i].first);
        m_lastRow = std::max(m_lastRow, m_rows[i].second);
    }
    m_indexHeight = std::max(height, 0);
    const size_t blocks = static_cast<size_t>((m_indexHeight + kBlockRows - 1) / kBlockRows);
    m_blockStart.assign(blocks + 1, 0);
    // The blocks a layer reaches; none when b0 > b1.
    auto blockRange = [&](size_t i, size_t& b0, size_t& b1) {
        const int f = std::max(m_rows[i].first, 0);
        const int l = std::min(m_rows[i].second, m_indexHeight - 1);
        if (f > l) {
            b0 = 1;
            b1 = 0;
            return;
        }
        b0 = static_cast<size_t>(f / kBlockRows);
        b1 = static_cast<size_t>(l / kBlockRows);
    };
    for (size_t i = 0; i < m_layers.size(); ++i) {
        size_t b0, b1;
        blockRange(i, b0, b1);
        for (size_t b = b0; b <= b1 && b0 <= b1; ++b)
            ++m_blockStart[b + 1];
    }
    for (size_t b = 0; b < blocks; ++b)
        m_blockStart[b + 1] += m_blockStart[b];
    m_blockLayers.resize(m_blockStart[blocks]);
    std::vector<uint32_t> fill(m_blockStart.begin(), m_blockStart.end() - 1);
    for (size_t i = 0; i < m_layers.size(); ++i) {
        size_t b0, b1;
        blockRange(i, b0, b1);
        for (size_t b = b0; b <= b1 && b0 <= b1; ++b)
            m_blockLayers[fill[b]++] = static_cast<uint32_t>(i);
    }
    m_indexed = true;
}

// Calls shade(layer) for the layers from front to back that may draw in row;
// stops when shade returns false.
template <class F> void SR_LayerContainer::ForRow(int row, F&& shade) const
{
    if (!m_indexed || row < 0 || row >= m_indexHeight) {
        for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it)
            if (!shade(*it))
                return;
        return;
    }
    const size_t b = static_cast<size_t>(row / kBlockRows);
    const uint32_t k0 = m_blockStart[b];
    for (uint32_t k = m_blockStart[b + 1]; k > k0; --k) {
        // Each layer is a few dependent reads far apart in memory: the
        // layers a few steps ahead, and what they read first, are asked for
        // while this one is shaded.
        if (k > k0 + 4)
            __builtin_prefetch(m_layers[m_blockLayers[k - 5]]);
        if (k > k0 + 2)
            __builtin_prefetch(m_layers[m_blockLayers[k - 3]]->GetRowHint());
        const uint32_t i = m_blockLayers[k - 1];
        if (row < m_rows[i].first || row > m_rows[i].second)
            continue;
        if (!shade(m_layers[i]))
            return;
    }
}

// The layers from front to back that may draw in row, as ForRow visits them,
// with the layers' only polygons (or none): shade(layer, polygon) returns
// false to stop. Each layer is a few dependent reads far apart in memory:
// those of the layers a few steps ahead are asked for while this one is
// shaded.
template <class F> void SR_LayerContainer::ForRowIndexed(int row, F&& shade) const
{
    const size_t b = static_cast<size_t>(row / kBlockRows);
    const uint32_t k0 = m_blockStart[b];
    SR_Layer* const* layers = m_layers.data();
    SR_Polygon* const* only = m_only.data();
    for (uint32_t k = m_blockStart[b + 1]; k > k0; --k) {
        if (k > k0 + 5) {
            const uint32_t j = m_blockLayers[k - 6];
            if (only[j])
                __builtin_prefetch(only[j]);
            else
                __builtin_prefetch(layers[j]);
        }
        if (k > k0 + 3) {
            const uint32_t j = m_blockLayers[k - 4];
            if (const SR_Polygon* p = only[j])
                __builtin_prefetch(p->GetScanLines());
            else
                __builtin_prefetch(layers[j]->GetRowHint());
        }
        const uint32_t i = m_blockLayers[k - 1];
        if (row < m_rows[i].first || row > m_rows[i].second)
            continue;
        if (!shade(layers[i], only[i]))
            return;
    }
}

void SR_LayerContainer::Shade(SR_Sampling& s)
{
    const int row = s.GetRow();
    if (!m_indexed || row < 0 || row >= m_indexHeight) {
        ForRow(row, [&](SR_Layer* l) {
            l->Shade(s);
            return !s.Full();  // nothing behind a fully covered row can show
        });
        return;
    }
    ForRowIndexed(row, [&](SR_Layer* l, SR_Polygon* only) {
        if (!only)
            l->Shade(s);
        else if (!only->ShadeRow(s))
            return true;  // nothing added: the row is as it was
        return !s.Full();
    });
}

void SR_LayerContainer::Shade(SR_MaskLine& m, SR_Sampling* s) const
{
    ForRow(m.GetRow(), [&](const SR_Layer* l) {
        l->Shade(m, s);
        return true;
    });
}

// --- polygons ---

SR_PolygonContainer::~SR_PolygonContainer() { clear(); }

void SR_PolygonContainer::clear()
{
    for (SR_Polygon* p : m_polygons)
        delete p;
    m_polygons.clear();
}

void SR_PolygonContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    int h = 0, w = 0;
    SR_GetCanvasSize(canvas, h, w);
    Prepare(h, w, options);
}

void SR_PolygonContainer::Prepare(int height, int width, const SR_Options& options)
{
    m_prepared = true;
    for (SR_Polygon* p : m_polygons) {
        p->Prepare(height, width, options);
        m_firstRow = std::min(m_firstRow, p->GetFirstRow());
        m_lastRow = std::max(m_lastRow, p->GetLastRow());
    }
}

void SR_PolygonContainer::Shade(SR_Sampling& s)
{
    const int row = s.GetRow();
    if (row < m_firstRow || row > m_lastRow)
        return;
    for (SR_Polygon* p : m_polygons)
        if (row >= p->GetFirstRow() && row <= p->GetLastRow())
            p->Shade(s);
}

void SR_PolygonContainer::Shade(SR_MaskLine& m, SR_Sampling* s) const
{
    const int row = m.GetRow();
    if (row < m_firstRow || row > m_lastRow)
        return;
    for (const SR_Polygon* p : m_polygons)
        if (row >= p->GetFirstRow() && row <= p->GetLastRow())
            p->Shade(m, s);
}

// --- strokes of one colour ---

SR_PolyLineContainer::~SR_PolyLineContainer()
{
    for (SR_PolyLine* l : m_polyLines)
        delete l;
}

void SR_PolyLineContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    int h = 0, w = 0;
    SR_GetCanvasSize(canvas, h, w);
    Prepare(h, w, options);
}

void SR_PolyLineContainer::Prepare(int height, int width, const SR_Options& options)
{
    for (SR_PolyLine* l : m_polyLines) {
        l->Prepare(height, width, options);
        m_firstRow = std::min(m_firstRow, l->GetFirstRow());
        m_lastRow = std::max(m_lastRow, l->GetLastRow());
    }
}

void SR_PolyLineContainer::Shade(SR_Sampling& s)
{
    const int row = s.GetRow();
    if (row < m_firstRow || row > m_lastRow)
        return;
    SR_MaskLine& line = s.GetMaskLine2();
    line.Reset(row);
    // A stroke's pieces in one row often lie far apart: the line keeps where
    // they reach, and only there is it visited (and emptied for the next row).
    line.KeepReaches();
    for (const SR_PolyLine* l : m_polyLines)
        l->CalcCoverage(line, &s);
    if (!line.IsTouched())
        return;
    const bool translucent = m_colour.alpha < 1.0f;
    if (!translucent && !s.HasMasks() && s.IsAntiAliasing()) {
        // Nothing changes the coverage any more, and opaque adds to distinct
        // pixels do not depend on one another: each range of written masks
        // is added and emptied at once (the line's reset has nothing left).
        SR_SamplingMask* const masks = &line[0];
        const int first = std::max(line.GetFirst(), 0), last = std::min(line.GetLast(), s.GetWidth() - 1);
        if (const std::vector<std::pair<int, int>>* reaches = line.MergedReaches()) {
            s.AddMaskRangesNoAlpha(masks, reaches->data(), reaches->size(), first, last, m_colour);
        } else {
            s.AddMasksNoAlpha(masks, first, last, m_colour);
        }
        line.ForgetEmptied();
        return;
    }
    if (!s.HasMasks() && s.IsAntiAliasing()) {
        // Nothing changes the coverage any more: only pixels still open and
        // masks with samples take part, left to right. The colour and the
        // line's masks are held here, not read again after every add.
        const SR_Colour colour = m_colour;
        SR_SamplingMask* const masks = &line[0];
        const std::vector<std::pair<int, int>>* reaches = line.MergedReaches();
        auto addAll = [&](auto&& addOne) {
            if (!reaches) {
                s.ForOpen(line.GetFirst(), line.GetLast(), [&](int c) {
                    SR_SamplingMask& m = masks[c];
                    if (!m.IsEmpty() && !m.HasNoBit())
                        addOne(c, m);
                });
                return;
            }
            // The ranges hold every mask written: each is emptied for the
            // next row as its adds go, while its masks are at hand (the
            // columns of full pixels, passed over, in between), and the
            // line's reset has nothing left to do.
            const int first = std::max(line.GetFirst(), 0), last = std::min(line.GetLast(), s.GetWidth() - 1);
            for (const std::pair<int, int>& r : *reaches) {
                int next = std::max(r.first, first);
                const int end = std::min(r.second, last);
                s.ForOpen(next, end, [&](int c) {
                    for (; next < c; ++next)
                        masks[next].SetEmpty();
                    SR_SamplingMask& m = masks[c];
                    if (!m.IsEmpty() && !m.HasNoBit())
                        addOne(c, m);
                    m.SetEmpty();
                    next = c + 1;
                });
                for (; next <= end; ++next)
                    masks[next].SetEmpty();
            }
            line.ForgetEmptied();
        };
        if (translucent)
            addAll([&](int c, SR_SamplingMask& m) { s.AddWithAlpha(c, m, colour); });
        else
            addAll([&](int c, SR_SamplingMask& m) { s.AddNoAlpha(c, m, colour); });
        return;
    }
    for (int c = line.GetFirst(); c <= line.GetLast(); ++c)
        if (line[c].HasNoBit())
            line[c].SetEmpty();
    if (s.HasMasks())
        for (int c = line.GetFirst(); c <= line.GetLast(); ++c)
            s.ClipWithClippingPlane(c, line[c]);
    if (!s.IsAntiAliasing())
        line.Threshold(0.5f);
    for (int c = line.GetFirst(); c <= line.GetLast(); ++c) {
        if (translucent)
            s.AddWithAlpha(c, line[c], m_colour);
        else
            s.AddNoAlpha(c, line[c], m_colour);
    }
}

// --- drawing layers ---

SR_DrawingLayer::~SR_DrawingLayer() = default;

SR_PolyLineContainer& SR_DrawingLayer::GetPolyLineContainer(unsigned colourKey)
{
    return m_polyLines.try_emplace(colourKey).first->second;
}

void SR_DrawingLayer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    int h = 0, w = 0;
    SR_GetCanvasSize(canvas, h, w);
    m_polygons.Prepare(h, w, options);
    for (auto& [key, group] : m_polyLines)
        group.Prepare(h, w, options);
    const std::vector<SR_Polygon*>& polygons = m_polygons.GetPolygons();
    m_rowHint = polygons.empty() ? nullptr : polygons.front();
    m_onlyPolygon = m_polyLines.empty() && polygons.size() == 1 ? polygons.front() : nullptr;
}

void SR_DrawingLayer::Shade(SR_Sampling& s)
{
    for (auto& [key, group] : m_polyLines)
        group.Shade(s);
    m_polygons.Shade(s);
}

void SR_DrawingLayer::Shade(SR_MaskLine& m, SR_Sampling* s) const { m_polygons.Shade(m, s); }

void SR_DrawingLayer::GetRowRange(int& first, int& last) const
{
    first = m_polygons.GetFirstRow();
    last = m_polygons.GetLastRow();
    for (const auto& [key, group] : m_polyLines) {
        first = std::min(first, group.GetFirstRow());
        last = std::max(last, group.GetLastRow());
    }
}

// --- stencils ---

SR_StencilLayer::SR_StencilLayer() = default;
SR_StencilLayer::~SR_StencilLayer() = default;

void SR_StencilLayer::Add(SR_Layer* layer)
{
    if (m_buildingMask)
        m_mask.Add(layer);
    else
        SR_LayerContainer::Add(layer);
}

void SR_StencilLayer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    m_mask.Prepare(canvas, options);
    SR_LayerContainer::Prepare(canvas, options);
}

void SR_StencilLayer::Shade(SR_MaskLine&, SR_Sampling*) const {}

void SR_StencilLayer::Shade(SR_Sampling& s)
{
    SR_MaskLine& m = s.GetStencilLine();
    m.Reset(s.GetRow());
    m_mask.Shade(m, &s);
    if (!m.NormaliseTouched())
        return;  // the shape does not reach this row
    if (s.HasMasks())
        for (int c = m.GetFirst(); c <= m.GetLast(); ++c)
            s.ClipWithClippingPlane(c, m[c]);
    m.InvertTouched();  // now marks where drawing is forbidden
    if (!s.IsAntiAliasing())
        m.Threshold(0.5f);
    s.PushMask(m);
    SR_LayerContainer::Shade(s);
    s.PopMask();
}

// --- flatten groups ---

void SR_FlattenLayer::Add(SR_Layer* layer) { SR_LayerContainer::Add(layer); }

void SR_FlattenLayer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    SR_LayerContainer::Prepare(canvas, options);
}

void SR_FlattenLayer::Shade(SR_MaskLine&, SR_Sampling*) const {}

void SR_FlattenLayer::Shade(SR_Sampling& s)
{
    s.SetFlattenActive(true);
    SR_LayerContainer::Shade(s);
    s.SetFlattenActive(false);
}
