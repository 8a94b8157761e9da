/*
 * Turns glyph tables into vector letters drawn through a canvas builder. Three shared font objects
 * index their tables once, at construction, which also yields extents and advances in unscaled
 * world units. A caller picks a font, sets its scale directly or from a pixel size, and then
 * measures or draws text. The scale starts at 0 and belongs to the shared object, so a value set
 * by one user stays in force for the next.
 */
#include "canvas/VS_Font.h"

#include "canvas/VS_RenderContext.h"

#include <cmath>

namespace {
// Built at static initialisation in this order: outline, stroke, filled.
VS_Font g_outlineFont(VS_Font::OutlineFont);
VS_Font g_strokeFont(VS_Font::StrokeFont);
VS_Font g_filledFont(VS_Font::FilledFont);

constexpr double kPi = 3.14159265358979323846;
} // namespace

VS_Font::VS_Font(FontType type) : m_type(type)
{
    switch (type) {
    case StrokeFont:
        Build(VS_FontTables::kStroke, kStrokeUnit);
        break;
    case FilledFont:
        Build(VS_FontTables::kFilled, kOutlineUnit);
        break;
    default:
        Build(VS_FontTables::kOutline, kOutlineUnit);
        break;
    }
}

VS_Font& VS_Font::GetFont(int type)
{
    if (type == FilledFont)
        return g_filledFont;
    if (type == StrokeFont)
        return g_strokeFont;
    return g_outlineFont;
}

// Has to give the factor the constructor passes to Build for the same type, or drawn letters would
// no longer match the stored advances and extents.
float VS_Font::Unit() const
{
    return m_type == StrokeFont ? kStrokeUnit : kOutlineUnit;
}

// Indexes the records up to the one with code 256. The extents start at 0, so top is never
// negative and bottom never positive. In the stroke font a command (4, 8, 0) gives an advance of 8
// x 14.25 = 114; a glyph ended by op 0 keeps advance 0.
void VS_Font::Build(const VS_GlyphRecord* table, float unit)
{
    m_top = m_bottom = m_widest = 0.0f;
    for (const VS_GlyphRecord* record = table; record->code != 256; ++record) {
        if (record->code < 0 || record->code > 255)
            continue;
        m_glyphs[record->code] = record;
        m_advances[record->code] = 0.0f;
        for (const auto& command : record->commands) {
            const int op = command[0];
            if (op == 0)
                break;
            if (op >= 1 && op <= 3) {
                const float y = static_cast<float>(command[2]) * unit;
                if (y > m_top)
                    m_top = y;
                if (y < m_bottom)
                    m_bottom = y;
            } else if (op == 4) {
                m_advances[record->code] = static_cast<float>(command[1]) * unit;
                if (m_advances[record->code] > m_widest)
                    m_widest = m_advances[record->code];
                break;
            }
        }
    }
}

void VS_Font::GetStringWidth(const char* text, VS_Vector& size) const
{
    size = VS_Vector(0, 0, 0);
    if (!text || !*text)
        return;
    float width = 0.0f;
    // Characters index the table as unsigned char, because a plain char can be negative from code
    // 128 up.
    for (const char* c = text; *c; ++c)
        width += m_advances[static_cast<unsigned char>(*c)] * m_scale;
    size = VS_Vector(width, m_top * m_scale, 0);
}

void VS_Font::DrawText(VS_CanvasObjBuilder* builder, const VS_Vector& position, const char* text, float angle)
{
    if (!builder || !text)
        return;
    const double turn = std::fmod(static_cast<double>(angle), 360.0);
    VS_Matrix m;
    m.IdentityMatrix();
    m.RotateZ(static_cast<float>(-turn * kPi / 180.0));
    m.Scale(m_scale, m_scale, 1);
    m.Translate(position);
    // DrawLetter adds its pen move to the model matrix, so the push and pop keep those moves, and
    // m itself, from reaching later drawing.
    builder->PushMatrix();
    builder->AddModelMatrix(m);
    for (const char* c = text; *c; ++c) {
        const unsigned char code = static_cast<unsigned char>(*c);
        // A skipped character leaves the pen where it is.
        if (code < 128 && m_glyphs[code])
            DrawLetter(builder, m_glyphs[code]);
    }
    builder->PopMatrix();
}

void VS_Font::DrawLetter(VS_CanvasObjBuilder* builder, const VS_GlyphRecord* glyph)
{
    if (!builder || !glyph)
        return;
    const float unit = Unit();
    VS_Vector first(0, 0, 0);
    for (const auto& command : glyph->commands) {
        const int op = command[0];
        const VS_Vector point(static_cast<float>(command[1]) * unit, static_cast<float>(command[2]) * unit, 0);
        switch (op) {
        case 1:
            if (m_type == FilledFont)
                builder->BeginTriangleStrip();
            else
                builder->BeginPolyline();
            first = point;
            builder->AddVertice(point);
            break;
        case 2:
            builder->AddVertice(point);
            break;
        case 3:
            builder->AddVertice(point);
            // A polyline stays open by itself, so the outline repeats its first point to close the
            // contour.
            if (m_type == OutlineFont)
                builder->AddVertice(first);
            builder->EndObject();
            break;
        case 4: {
            VS_Matrix pen;
            pen.TranslateMatrix(point);
            builder->AddModelMatrix(pen);
            return;
        }
        default:
            return;
        }
    }
}

// The pixel offset follows the text's upward direction: size 12 gives (0, 12) at angle 0 and (12,
// 0) at angle 90. Its world length divided by top minus bottom is the scale; a font without height
// keeps the scale it had.
void VS_Font::ScaleForFixedSizeText(CGraphicOps& ops, VS_Vector& position, float size, float angle)
{
    const double theta = std::fmod(static_cast<double>(angle), 360.0) * kPi / 180.0;
    const int dx = static_cast<int>(std::trunc(size * std::sin(theta)));
    const int dy = static_cast<int>(std::trunc(size * std::cos(theta)));
    VS_Vector world;
    VU_RendUtils::ScreenSizeToWorld(ops, position, dx, dy, world);
    const float height = m_top - m_bottom;
    if (height > 0)
        m_scale = std::fabs(std::hypot(world.x, world.y) / height);
}
