#pragma once
// Three small vector fonts compiled into the program, for labels drawn on the
// canvas itself (field-grid numbers and other overlays). Letters are drawn
// with ordinary canvas primitives in the builder's current colour, so they
// work on every back end and inside display lists.
//
// The stroke font draws open polylines, the outline font closed polylines
// around each letter's strokes, the filled font triangle strips. Codes 32 to
// 126 exist in all three; the stroke font also has symbols at codes 1 to 29.

#include "canvas/VS_Canvas.h"

#include <cstdint>

class CGraphicOps;

// One glyph: its code and up to 256 commands (op, x, y). Ops: 0 end, 1 start
// a contour, 2 continue it, 3 end it at the point, 4 advance the pen by (x, y)
// and end the glyph. A record with code 256 ends a table.
struct VS_GlyphRecord {
    int32_t code;
    int32_t commands[256][3];
};

namespace VS_FontTables {
extern const VS_GlyphRecord kStroke[];
extern const VS_GlyphRecord kOutline[];
extern const VS_GlyphRecord kFilled[];
} // namespace VS_FontTables

class VS_Font {
public:
    enum FontType { StrokeFont = 0, OutlineFont = 1, FilledFont = 2 };

    // Clears the tables, then builds them from the type's glyph table.
    explicit VS_Font(FontType type);
    virtual ~VS_Font() = default;
    VS_Font(const VS_Font&) = delete;
    VS_Font& operator=(const VS_Font&) = delete;

    // 2 the filled font, 0 the stroke font, any other value the outline font.
    static VS_Font& GetFont(int type);

    // Draws text with its baseline origin at position, turned by angle degrees
    // (taken modulo 360), at the current scale.
    virtual void DrawText(VS_CanvasObjBuilder* builder, const VS_Vector& position, const char* text, float angle);
    // Sets the scale so that the font's full height covers size pixels on
    // screen at position, along the text's upward direction.
    virtual void ScaleForFixedSizeText(CGraphicOps& ops, VS_Vector& position, float size, float angle);

    // x: the advances of the characters times the scale (codes from 128 count
    // 0); y: top times the scale; z: 0. (0, 0, 0) for a null or empty text.
    void GetStringWidth(const char* text, VS_Vector& size) const;
    // Draws one glyph and moves the pen; nothing for a null glyph.
    void DrawLetter(VS_CanvasObjBuilder* builder, const VS_GlyphRecord* glyph);

    float GetScale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }
    float GetTop() const { return m_top; }
    float GetBottom() const { return m_bottom; }
    float GetWidestAdvance() const { return m_widest; }
    float GetAdvance(unsigned char code) const { return m_advances[code]; }
    const VS_GlyphRecord* GetGlyph(unsigned char code) const { return m_glyphs[code]; }
    FontType GetType() const { return m_type; }
    // World units per table unit before scaling.
    float Unit() const;

    static constexpr float kStrokeUnit = 14.25f;
    static constexpr float kOutlineUnit = 0.19166666f;

private:
    void Build(const VS_GlyphRecord* table, float unit);

    float m_scale = 0.0f;
    const VS_GlyphRecord* m_glyphs[256] = {};
    float m_advances[256] = {};
    float m_top = 0.0f;
    float m_bottom = 0.0f;
    float m_widest = 0.0f;
    FontType m_type;
};
