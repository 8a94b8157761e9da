#pragma once
// The software renderer adaptor: between StartNewImage and FinishImage it only
// collects geometry (each vector layer as filled polygons and stroked
// polylines with their shaders, images as textured quads) in the software
// rasteriser's layer tree; FinishImage samples the tree row by row into the
// attached software canvas. Callers drive it exactly like the screen adaptor,
// so the same scene code renders on screen and in software.

#include "render/GR_RendererAdaptor.h"

#include "canvas/software/SR_Colour.h"

#include <cstdint>
#include <map>
#include <vector>

class GR_Contour;
class GR_VectorStroke;
class SR_BitMapCanvas;
class SR_LayerContainer;
class SR_Matrix;
class SR_Polygon;
class SR_TextureManager;
class VS_Matrix;
struct GR_Point2d;

// Where one stroke's flattened points lie in a layer's shared point list.
struct SR_DiscretizedVectorStrokeInfo {
    int first = 0;
    int count = 0;
};
using SR_StrokeInfoMap = std::map<const GR_VectorStroke*, SR_DiscretizedVectorStrokeInfo>;

class SR_BitMapRenderer : public GR_RendererAdaptor {
public:
    // Flags in order: texture smoothing, exact transparency, (passed to polygon
    // creation, no effect), (ignored: gradient and texture fills are always
    // allowed), anti-aliasing, edge coverage, keep alpha.
    SR_BitMapRenderer(bool textureSmoothing, bool exactTransparency, bool flag3, bool fills, bool antiAliasing,
                      bool edgeCoverage, bool keepAlpha);
    ~SR_BitMapRenderer() override;
    SR_BitMapRenderer(const SR_BitMapRenderer&) = delete;
    SR_BitMapRenderer& operator=(const SR_BitMapRenderer&) = delete;

    // Pushes the image's container; the texture budget is set when smoothing.
    void StartNewImage() override;
    // Samples the top container into the attached software canvas (nothing on
    // another canvas), then empties the stack.
    void FinishImage() override;
    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override;
    void DrawImage(CGraphicOps& ops, BM_VZTBitmap* bitmap) override;
    // Nothing in software.
    void DrawImageBoundingBox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA) override {}
    // Through the text drawer's glyph drawings, which come back as layers.
    void DrawText(CGraphicOps& ops, const GR_TextLayer* layer) override;
    // Groups on the stack; an end of the wrong kind is ignored. The arguments
    // are not used.
    void BeginStencil(bool maskOnly) override;
    void EndStencil() override;
    void ClearStencil() override;
    void BeginFlatten(CGraphicOps& ops, bool option) override;
    void EndFlatten(CGraphicOps& ops, bool option, const VS_RGBA& colour) override;

    // Drops every cached texture sample.
    void FreeTextureMemory();

    // The record handed to the canvas and the sampled objects.
    SR_Options GetOptions() const;
    // Textures are sampled smoothly: the texture budget is above 0.
    bool TexturesSmooth() const;
    bool IsExactTransparency() const { return m_exactTransparency; }
    bool IsAntiAliasing() const { return m_antiAliasing; }
    bool IsEdgeCoverage() const { return m_edgeCoverage; }
    bool IsKeepAlpha() const { return m_keepAlpha; }
    bool IsTextureSmoothing() const { return m_textureSmoothing; }
    bool GetFlag3() const { return m_flag3; }
    bool FillsAllowed() const { return m_fills; }
    const std::vector<SR_LayerContainer*>& GetStack() const { return m_stack; }
    SR_TextureManager* GetTextureManager() const { return m_textures; }

private:
    std::vector<SR_LayerContainer*> m_stack;  // owned; the image's container at the bottom
    bool m_exactTransparency;
    bool m_textureSmoothing;
    bool m_flag3;
    bool m_fills = true;
    bool m_edgeCoverage;
    bool m_antiAliasing;
    bool m_keepAlpha;
    // Owned. The texture colours' images it samples are kept beside it (see
    // the .cpp) until the textures are freed.
    SR_TextureManager* m_textures;
};

// The device matrix of the render context's model space on its software
// canvas: the camera chain without its perspective, scaled to the perspective
// size at the model origin. False when the origin lies beyond depth 1.
bool SetTransformation(const CGraphicOps& ops, const VS_Matrix& canvasMatrix, SR_Matrix& out);

// The filled polygon of a contour with its shader, or null for an outline
// contour, a contour without inside colour or with the invalid colour id, or
// one whose boundary has fewer than three distinct points.
SR_Polygon* CreatePolygon(CGraphicOps& ops, const GR_Contour* contour, const SR_StrokeInfoMap& strokes,
                          const std::vector<GR_Point2d>& points, const SR_Matrix& toDevice,
                          const SR_Matrix& fromDevice, bool texturesSmooth, SR_TextureManager* textures,
                          bool orientation, bool flag3, bool fillsAllowed);

// Adds the contour's boundary to the polygon as one outline, points mapped to
// the device; nothing for fewer than three distinct points.
void FeedContourPointsToPolygon(const GR_Contour* contour, const SR_StrokeInfoMap& strokes,
                                const std::vector<GR_Point2d>& points, SR_Polygon* polygon,
                                const SR_Matrix& toDevice);
