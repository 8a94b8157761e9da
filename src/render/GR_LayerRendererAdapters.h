#pragma once
// The two colour transforms through which a layer's display list is replayed
// when the render context's transform is not the identity: one hands every
// colour to the context's transform as is, the other first tells it the
// palette colour id the colour was built from (the flat object being drawn
// announces its reference id, looked up in the layer's colour-reference data).

#include "canvas/VS_Shader.h"
#include "document/colour/CM_ColorDefs.h"

#include <vector>

class GR_GraphicOpsColorTransform;
class GR_LayerRendererColorRefData;

class ColorTransform : public VS_ColorTransform {
public:
    explicit ColorTransform(GR_GraphicOpsColorTransform* transform) : m_transform(transform) {}

    bool ShadeTexture() const override;
    bool DrawTexture() const;
    void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) override;
    VS_RGBA ApplyColorTransform(const VS_RGBA& colour) override;
    bool NeedReference() override { return false; }
    void SetReference(unsigned) override {}
    int GetColorId() override { return 0; }

private:
    GR_GraphicOpsColorTransform* m_transform; // not owned
};

class ColorTransformWithColorId : public VS_ColorTransform {
public:
    ColorTransformWithColorId(GR_LayerRendererColorRefData& data, GR_GraphicOpsColorTransform* transform);

    bool ShadeTexture() const override;
    bool DrawTexture() const;
    void ApplyColorTransform(const_iterator begin, const_iterator end, iterator out) override;
    VS_RGBA ApplyColorTransform(const VS_RGBA& colour) override;
    bool NeedReference() override { return true; }
    // The colour id and canvas-object id of the reference; an empty colour id
    // and 0 when the reference is not in the lists.
    void SetReference(unsigned id) override;
    int GetColorId() override { return static_cast<int>(m_canvasObjId); }

    const CM_ColorId_t& GetCurrentColorId() const { return m_colorId; }

private:
    const std::vector<CM_ColorId_t>& m_colorIds;
    const std::vector<VS_CanvasObjId>& m_canvasObjIds;
    const VS_ArrayType<unsigned>& m_refIds;
    CM_ColorId_t m_colorId = kCM_NoColorId;
    unsigned m_canvasObjId = 0;
    GR_GraphicOpsColorTransform* m_transform; // not owned
};
