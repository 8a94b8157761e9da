#pragma once
// Receives the outlines the text layout draws: one call per glyph with its
// contours (closed Bezier paths in the target space, the glyph's inside on
// the right of each) and the fill colour the glyph takes: the colour id
// with the placement matrix of text colours.

#include "vector/geometry/GR_BezierPath2d.h"

#include <vector>

class GR_GlyphContourSink {
public:
    virtual ~GR_GlyphContourSink() = default;
    virtual void InsertGlyph(const std::vector<GR_BezierPath2d>& contours, long long colourId,
                             const GR_Matrix2x3& placement) = 0;
};

// Keeps every contour; used by exporters and tests.
class GR_GlyphContourCollector : public GR_GlyphContourSink {
public:
    struct Glyph {
        std::vector<GR_BezierPath2d> contours;
        long long colourId = 0;
        GR_Matrix2x3 placement;
    };
    void InsertGlyph(const std::vector<GR_BezierPath2d>& contours, long long colourId,
                     const GR_Matrix2x3& placement) override
    {
        glyphs.push_back({contours, colourId, placement});
    }
    std::vector<Glyph> glyphs;
};
