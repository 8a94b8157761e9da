#include "canvas/software/SR_Layer.h"

#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Sampling.h"

#include <algorithm>

// --- containers of layers ---

SR_LayerContainer::~SR_LayerContainer()
{
    for (SR_Layer* l : m_layers)
        delete l;
}

void SR_LayerContainer::Add(SR_Layer* layer) { m_layers.push_back(layer); }

void SR_LayerContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    for (SR_Layer* l : m_layers)
        l->Prepare(canvas, options);
}

void SR_LayerContainer::Shade(SR_Sampling& s)
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        (*it)->Shade(s);
        if (s.Full())
            return;  // nothing behind a fully covered row can show
    }
}

void SR_LayerContainer::Shade(SR_MaskLine& m, SR_Sampling* s) const
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it)
        (*it)->Shade(m, s);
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
    for (const SR_PolyLine* l : m_polyLines)
        l->CalcCoverage(line, &s);
    if (!line.IsTouched())
        return;
    for (int c = line.GetFirst(); c <= line.GetLast(); ++c)
        if (line[c].HasNoBit())
            line[c].SetEmpty();
    if (s.HasMasks())
        for (int c = line.GetFirst(); c <= line.GetLast(); ++c)
            s.ClipWithClippingPlane(c, line[c]);
    if (!s.IsAntiAliasing())
        line.Threshold(0.5f);
    const bool translucent = m_colour.alpha < 1.0f;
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
}

void SR_DrawingLayer::Shade(SR_Sampling& s)
{
    for (auto& [key, group] : m_polyLines)
        group.Shade(s);
    m_polygons.Shade(s);
}

void SR_DrawingLayer::Shade(SR_MaskLine& m, SR_Sampling* s) const { m_polygons.Shade(m, s); }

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
    if (!m_line || m_line->GetWidth() != s.GetWidth())
        m_line = std::make_unique<SR_MaskLine>(s.GetWidth(), s.GetRow());
    SR_MaskLine& m = *m_line;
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
