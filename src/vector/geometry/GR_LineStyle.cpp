/*
 * Keeps a line style's thickness finite and either 0 or at least 1. The constructor and
 * SetThickness both store the value first and then let NormalizeThickness correct the members in
 * place, which can change the line type too. SetLineType bypasses this rule and leaves the
 * thickness alone.
 */
#include "vector/geometry/GR_LineStyle.h"

#include <cmath>

GR_LineStyle::GR_LineStyle() = default;

GR_LineStyle::GR_LineStyle(LineType type, const CM_ColorId_t& colorId, float thickness, bool lineFlag)
    : m_type(type), m_thickness(thickness), m_colorId(colorId), m_lineFlag(lineFlag)
{
    NormalizeThickness(m_type, m_thickness);
}

void GR_LineStyle::NormalizeThickness(LineType& type, float& thickness)
{
    // A non-finite thickness is never kept: it would poison every width computed from it.
    if (!std::isfinite(thickness) || thickness < 0.0f)
        thickness = 0.0f;
    // 0.6 becomes 1, while 0.5 becomes 0 and replaces the type, whatever it was. A thickness of
    // exactly 0 skips this block and keeps the type.
    if (thickness > 0.0f && thickness < 1.0f) {
        if (thickness > 0.5f) {
            thickness = 1.0f;
        } else {
            thickness = 0.0f;
            type = ThinLine;
        }
    }
}

float GR_LineStyle::GetThickness() const { return m_type == ThickLine ? m_thickness : 0.0f; }

void GR_LineStyle::SetThickness(float thickness)
{
    m_thickness = thickness;
    NormalizeThickness(m_type, m_thickness);
}

bool GR_LineStyle::IsLine() const { return m_type == ThinLine || m_type == Hairline || m_type == ThickLine; }

bool GR_LineStyle::operator==(const GR_LineStyle& o) const
{
    if (m_type != o.m_type)
        return false;
    if (m_type == ThinLine)
        return m_colorId == o.m_colorId;
    // Thickness and flag count for thick lines only; two thin lines that differ just there are
    // equal.
    if (m_type == ThickLine)
        return m_colorId == o.m_colorId && m_thickness == o.m_thickness && m_lineFlag == o.m_lineFlag;
    return true;
}
