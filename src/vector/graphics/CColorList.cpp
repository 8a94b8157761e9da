/*
 * Keeps a vector of colour references and a map from colour id to position in step, so GetColor
 * and GetTexture both resolve through indexOf, and GetColorObj can reverse the result until clear
 * restarts the numbering.
 */
#include "vector/graphics/CColorList.h"

#include "document/colour/CM_ColorVersion.h"

CColorList::~CColorList() = default;

VS_RGBA CColorList::indexOf(const CM_StylizedColor& colour, const GR_Matrix2x3* m)
{
    // Colours without a colour object all share one entry.
    const CM_ColorId_t id = colour.m_color ? colour.m_color->GetColorId() : kCM_NoColorId;
    auto it = m_indexById.find(id);
    unsigned int index;
    if (it != m_indexById.end()) {
        // A known id keeps its first reference, so a later call with another matrix returns the
        // same index and leaves the placement unchanged.
        index = it->second;
    } else {
        // Indices start at 1, leaving 0 for no entry: the first colour gets 1 and sits at
        // m_colors[0].
        index = static_cast<unsigned int>(m_colors.size()) + 1;
        GR_Color* ref = nullptr;
        if (!colour.m_color)
            ref = m ? new GR_Color(id, *m) : new GR_Color(id);
        else
            ref = m ? new GR_Color(colour.m_color, *m) : new GR_Color(id);
        m_colors.push_back(UT_SharedPtr<GR_Color>(ref));
        m_indexById[id] = index;
    }
    return VS_RGBA(static_cast<unsigned long>(index & 0xFFFFFFu));
}

VS_RGBA CColorList::GetColor(const CM_StylizedColor& colour) { return indexOf(colour, nullptr); }

VS_RGBA CColorList::GetTexture(const CM_StylizedColor& colour, const GR_Matrix2x3& m) { return indexOf(colour, &m); }

VS_RGBA CColorList::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*) const
{
    return VS_RGBA(0, 255, 255, 255);
}

VS_RGBA CColorList::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*, float) const
{
    return VS_RGBA(0, 255, 255, 255);
}

UT_SharedPtr<GR_Color> CColorList::GetColorObj(unsigned int index) const
{
    if (index == 0 || index > m_colors.size())
        return UT_SharedPtr<GR_Color>();
    return m_colors[index - 1];
}

void CColorList::clear()
{
    m_colors.clear();
    m_indexById.clear();
}
