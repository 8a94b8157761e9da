#pragma once
// Shape characters: outlines of straight and quadratic edges grouped under
// fill and line styles, written as DefineShape3 tags and decoded from
// DefineShape, DefineShape2 and DefineShape3 tags read from a file.

#include "swf/flaMovie.h"
#include "swf/flaPalette.h"
#include "swf/flaTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class flaDump;
class flaRead;

struct flaPoint {
    float x = 0, y = 0;
};

struct flaRGBA {
    unsigned char red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const flaRGBA& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
};

class flaGradientSteps {
public:
    static constexpr int kMaxSteps = 8;
    bool operator==(const flaGradientSteps& other) const;
    bool operator!=(const flaGradientSteps& other) const { return !(*this == other); }
    void Add(unsigned char ratio, const flaRGBA& colour); // ignored beyond 8 entries

    flaRGBA colors[kMaxSteps];
    unsigned char ratios[kMaxSteps] = {};
    int32_t count = 0;
};

// One fill style or line style.
class flaColor {
public:
    enum ColorType { Solid = 0, Line = 1, LinearGradient = 2, RadialGradient = 3, Bitmap = 4 };

    // The key order of maps from styles to palette colours: colour ids first
    // (equal non-zero ids are equivalent), then kind and content; the matrix
    // never counts.
    struct LessIgnoreMatrix {
        bool operator()(const flaColor& a, const flaColor& b) const;
        bool operator()(const flaColor* a, const flaColor* b) const { return (*this)(*a, *b); }
    };

    bool IsCompatible(const flaColor& other) const;
    bool IsHairLine() const { return width == 0; }
    void DumpColorInFile(flaDump& dump) const;

    uint32_t flashKey = 0;
    int64_t colourId = 0;
    ColorType kind = Solid;
    flaMatrix matrix;
    flaGradientSteps gradient;
    flaRGBA colour;
    float width = 0;
    int32_t bitmapId = -1;
    bool repeat = false;
};

// Owns its styles.
class flaColorList : public std::vector<flaColor*> {
public:
    flaColorList() = default;
    ~flaColorList() { DeleteAllElements(); }
    flaColorList(const flaColorList&) = delete;
    flaColorList& operator=(const flaColorList&) = delete;
    void DeleteAllElements();
};

// Straight: a polyline. Curved: (start, control, anchor) triples, each
// starting at the previous anchor; a triple whose control equals its start
// is a straight edge.
class flaStroke : public std::vector<flaPoint> {
public:
    void AddPoint(float x, float y) { push_back({x, y}); }
    void Transform(const flaMatrix& m);
};

class flaStyle {
public:
    flaStyle() = default;
    flaStyle(int straight, flaColor* fill0, flaColor* fill1, flaColor* line)
        : straight(straight), fillStyle0(fill0), fillStyle1(fill1), lineStyle(line) {}
    int32_t straight = 1;
    flaColor* fillStyle0 = nullptr; // left of the edge direction
    flaColor* fillStyle1 = nullptr; // right of it
    flaColor* lineStyle = nullptr;
};

class flaGeometry;
class flaGeometryCurrentParserVariable;
class flaShapeBits;

// One new-styles segment: strokes sharing one fill list and one line list.
class flaSubGeometry {
public:
    struct StrokeStyle {
        StrokeStyle(flaStroke* stroke, flaStyle* style, int fill0, int fill1, int line);
        StrokeStyle(const StrokeStyle& other);
        // Moves hand the pair over: a growing stroke list must not copy
        // every edge it already holds.
        StrokeStyle(StrokeStyle&& other) noexcept;
        StrokeStyle& operator=(const StrokeStyle& other);
        StrokeStyle& operator=(StrokeStyle&& other) noexcept;
        ~StrokeStyle();
        flaStroke* stroke;
        flaStyle* style;
        int32_t fill0Index, fill1Index, lineIndex; // 1-based, 0 when absent
    };

    flaSubGeometry(flaGeometry* owner, int fillBase, int lineBase);
    ~flaSubGeometry();
    flaSubGeometry(const flaSubGeometry&) = delete;
    flaSubGeometry& operator=(const flaSubGeometry&) = delete;

    flaColor* CreateSolidColour(const flaRGBA& colour, long long colourId);
    flaColor* CreateLineColour(float width, const flaRGBA& colour, long long colourId);
    flaColor* CreateBitmapColour(bool repeat, int bitmapCharacterId, const flaMatrix& matrix, long long colourId);
    flaColor* CreateGradientColour(flaColor::ColorType kind, const flaMatrix& matrix, const flaGradientSteps& steps,
                                   long long colourId);

    // Takes ownership of both: the pair stays where it is, good as long as
    // the sub-geometry holds it.
    void AddStroke(flaStroke* stroke, flaStyle* style);
    // The same with the style's list positions already known (the decoder's,
    // which takes the owner's bounds once the shape is complete).
    void AddStroke(flaStroke* stroke, flaStyle* style, int fill0Index, int fill1Index, int lineIndex);
    void resetColor(const flaRGBA* colour);
    void copyStrokeData(const flaSubGeometry& other);
    float GetMaxLineWidth(float start) const;

    void ParseShapeStyle(bool hasAlpha, flaRead& reader, int characterId);
    // The new-styles record of every segment but the first.
    void Dump(flaDump& dump, int& fillBits, int& lineBits) const;
    void DumpFillStyleArray(flaDump& dump, int& fillBits, int& lineBits) const;
    void DumpStrokeList(flaDump& dump, int fillBits, int lineBits) const;

    const std::vector<StrokeStyle>& GetStrokes() const { return m_strokes; }
    const flaColorList& GetFills() const { return m_fills; }
    const flaColorList& GetLines() const { return m_lines; }
    int GetFillBase() const { return m_fillBase; }
    int GetLineBase() const { return m_lineBase; }

private:
    friend class flaGeometry;
    friend class flaGlyphGeometry;
    friend class flaGeometryCurrentParserVariable;
    flaColor* append(flaColorList& list, int base, bool isLine);

    std::vector<StrokeStyle> m_strokes;
    flaGeometry* m_owner;
    flaColorList m_fills;
    flaColorList m_lines;
    int32_t m_fillBase;
    int32_t m_lineBase;
};

int GetColourIndex(const flaColor* colour, const flaColorList& list);
// The count and every style; returns the bit count of an index into the list.
int DumpColorList(const flaColorList& list, flaDump& dump);
std::string intToString(int value);

class flaGeometry : public flaCharacterBase {
public:
    explicit flaGeometry(int characterId);
    // Keeps a copy of the rest of the tag; decoded by BuildBloated.
    flaGeometry(int characterId, flaRead& reader, bool hasAlpha);
    ~flaGeometry() override;

    void SetTransformation(const flaMatrix& matrix) override;
    void DumpCharacterInFile(flaDump& dump) const override;

    flaSubGeometry* AddChildGeometry();
    // Moves every point; the bounds become those of the moved points.
    void Transform(const flaMatrix& m);
    void UpdateBBox(const flaStroke* stroke);
    // The bounds of the points as they are, from nothing.
    void TakeBounds();
    float GetMaxLineWidth() const;

    // Decodes the kept tag; false (and nothing decoded) when the data is
    // damaged. Decoding again after DestroyBloated gives the same shape.
    bool BuildBloated();
    void DestroyBloated();
    bool IsDecoded() const { return m_decoded; }
    bool HasPendingData() const { return m_pending != nullptr; }

    const std::vector<flaSubGeometry*>& GetSubGeometries() const { return m_subGeometries; }
    const flaBoundingBox& GetBounds() const { return m_bounds; }
    bool HasAlpha() const { return m_alpha; }
    bool HasTransformation() const { return m_hasTransformation; }
    const flaMatrix& GetTransformation() const { return m_transformation; }

    // Decodes the shape records from the reader's position through the end
    // record, the pen starting at (0, 0) twips; the reader is left after
    // them. A damaged record fails with flaRead::formatError.
    void ParseShapeRecords(bool hasAlpha, flaRead& reader, flaGeometryCurrentParserVariable& state);

protected:
    // Returns true at the end record; x and y are the pen in twips.
    bool ParseShapeRecord(int& x, int& y, bool hasAlpha, flaShapeBits& bits, flaGeometryCurrentParserVariable& state);

    std::vector<flaSubGeometry*> m_subGeometries;
    flaRead* m_pending = nullptr;
    bool m_decoded = false;
    flaBoundingBox m_bounds;
    bool m_alpha = true;
    flaMatrix m_transformation;
    bool m_hasTransformation = false;
};

// The square that paints a frame's background colour (the colour comes from
// the placement's colour transform). It covers the frame about either origin
// whatever its aspect, and its outline is closed.
class flaGeometryBackground : public flaGeometry {
public:
    flaGeometryBackground(int characterId, double aspect);
};

class flaGeometryCurrentParserVariable {
public:
    flaGeometryCurrentParserVariable(flaGeometry* geometry, float scale, flaSubGeometry* sub);
    ~flaGeometryCurrentParserVariable();
    flaGeometryCurrentParserVariable(const flaGeometryCurrentParserVariable&) = delete;
    flaGeometryCurrentParserVariable& operator=(const flaGeometryCurrentParserVariable&) = delete;

    void NewStroke();
    void AddStrokeToGeometry();
    void AddPen(int x, int y) { stroke->AddPoint(float(x) * scale, float(y) * scale); }

    int fillBits = 0;
    int lineBits = 0;
    flaGeometry* geometry;
    flaSubGeometry* current;
    flaStroke* stroke = nullptr;
    float scale;
    int fill0 = 0, fill1 = 0, line = 0;
    int straight = 1;
};
