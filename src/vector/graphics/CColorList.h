#pragma once
// A colour transform that carries numbers instead of colours: each distinct
// palette colour is painted in its own index colour (1, 2, ... as packed
// values), so that a bitmap rendered through it can be turned back into
// colour references.

#include "core/base/UT_SharedPtr.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <map>
#include <vector>

class CColorList : public GR_GraphicOpsColorTransform {
public:
    CColorList() = default;
    CColorList(const CColorList&) = delete;
    CColorList& operator=(const CColorList&) = delete;
    ~CColorList() override;

    // The index colour of the colour's id, entering it on first use.
    VS_RGBA GetColor(const CM_StylizedColor& colour) override;
    using GR_GraphicOpsColorTransform::GetColor;
    // Stroke references are drawn in one constant colour.
    virtual VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& ref, const CM_BaseColorObj* colour) const;
    virtual VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& ref, const CM_BaseColorObj* colour, float t) const;
    // As GetColor, a new entry taking the placement m.
    virtual VS_RGBA GetTexture(const CM_StylizedColor& colour, const GR_Matrix2x3& m);

    // The reference at a 1-based index; null for 0 or past the table.
    UT_SharedPtr<GR_Color> GetColorObj(unsigned int index) const;
    unsigned int Size() const { return static_cast<unsigned int>(m_colors.size()); }
    void clear();

private:
    VS_RGBA indexOf(const CM_StylizedColor& colour, const GR_Matrix2x3* m);

    std::vector<UT_SharedPtr<GR_Color>> m_colors;
    std::map<CM_ColorId_t, unsigned int> m_indexById;
};
