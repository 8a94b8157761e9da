// Text outlines as vector drawings: each glyph contour becomes one stroke
// whose right side carries the glyph's fill colour.

#include "core/base/UT_Node.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/text/GR_GlyphContourSink.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"

namespace {

class LayerSink : public GR_GlyphContourSink {
public:
    explicit LayerSink(GR_Layer* layer) : m_layer(layer) {}

    void InsertGlyph(const std::vector<GR_BezierPath2d>& contours, long long colourId,
                     const GR_Matrix2x3& placement) override
    {
        // All contours of one character share its colour reference.
        UT_SharedPtr<GR_Color> colour(new GR_Color(CM_ColorId_t::FromInt64(colourId), placement));
        GR_StrokeData data;
        for (const GR_BezierPath2d& contour : contours) {
            data.GetPath() = contour;
            data.SetColor(UT_SharedPtr<GR_Color>(), 0);
            data.SetColor(colour, 1);
            GR_LayerFriend::InsertInLayer(m_layer, data);
        }
    }

private:
    GR_Layer* m_layer;
};

GR_Layer* addTopLayer(GR_VectorDrawingObj& d)
{
    auto* layer = new GR_Layer(&d, GR_Layer::General);
    auto* node = new GR_LayerNode(layer);
    const unsigned count = unsigned(d.GetLayerCount());
    d.InsertNodeAt(UT_NodePosition{0, count}, *node);
    return layer;
}

// Overlapping contours get consistent fills: an edit facade on the given
// context merges the drawing with itself as it becomes the facade's drawing.
void mergeColours(GR_VectorDrawingObj& d, CGraphicOps* ops)
{
    if (!ops || d.IsColorCoherent())
        return;
    GR_DrawingAccess access(ops);
    d.SetSelfMergeMode(GR_VectorDrawingObj::LegacyMerge);
    access.SetCurrentDrawing(&d);
}

}  // namespace

GR_VectorDrawingObj* GR_TextLayer::createDrawing(CGraphicOps* ops) const
{
    auto* d = new GR_VectorDrawingObj();
    LayerSink sink(addTopLayer(*d));
    buildOutlines(&sink);
    mergeColours(*d, ops);
    return d;
}

GR_VectorDrawingObj* GR_TextLayer::getDrawing(CGraphicOps* ops)
{
    if (!m_drawing)
        m_drawing.reset(createDrawing(ops));
    return static_cast<GR_VectorDrawingObj*>(m_drawing.get());
}

GR_VectorDrawingObj* GR_TextLayer::getTransfoDrawing() const
{
    CGraphicOps ops;
    ops.TransformModel(m_transform);
    return createDrawing(&ops);
}

GR_VectorDrawingObj* GR_TextLayer::createSelectionDrawing(std::vector<GR_Box2d>* boxes, CGraphicOps* ops) const
{
    auto* d = new GR_VectorDrawingObj();
    GR_Layer* layer = addTopLayer(*d);
    LayerSink sink(layer);
    buildSelectionOutlines(&sink, boxes);
    if (layer->GetStrokeCount() == 0) {
        delete d;
        return nullptr;
    }
    mergeColours(*d, ops);
    return d;
}
