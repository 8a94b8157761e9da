#pragma once
// Shape characters: outlines of straight and quadratic edges grouped under
// fill and line styles, written as DefineShape3 tags and decoded from
// DefineShape, DefineShape2 and DefineShape3 tags read from a file.

#include "swf/flaMovie.h"
#include "swf/flaPalette.h"
#include "swf/flaTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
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

// Moves every point through the matrix.
void flaTransformPoints(std::span<flaPoint> points, const flaMatrix& m);

// The points of a geometry's edges, in blocks that never move: an edge's
// points stay where they were put until the geometry lets them all go. A
// shape's edges then cost no allocation each.
class flaPointStore {
public:
    flaPointStore() = default;
    ~flaPointStore() { Clear(); }
    flaPointStore(const flaPointStore&) = delete;
    flaPointStore& operator=(const flaPointStore&) = delete;

    // Room for count points together, kept.
    flaPoint* Take(size_t count);
    // Where the next points go, and the end of the room there: the decoder
    // writes a run in place and keeps it (Keep) once it is complete.
    flaPoint* Next() const { return m_next; }
    flaPoint* Limit() const { return m_end; }
    void Keep(flaPoint* end) { m_next = end; }
    // The run of count points at Next(), moved to a block with room for at
    // least one more; returns where it now starts.
    flaPoint* Grow(size_t count);
    // The first block's size in points, when none is held yet (at most the
    // largest block's: a damaged tag's length promises nothing).
    void Expect(size_t count) { m_nextSize = std::max(m_nextSize, std::min(count, kLargestBlock)); }
    void Clear();

private:
    void addBlock(size_t atLeast);

    std::vector<std::pair<flaPoint*, size_t>> m_blocks;
    flaPoint* m_next = nullptr;
    flaPoint* m_end = nullptr;
    size_t m_nextSize = kFirstBlock;
    static constexpr size_t kFirstBlock = 256;
    static constexpr size_t kLargestBlock = size_t(1) << 16;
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
        // The edge's points: in the owner's point store, or those of the
        // stroke handed to AddStroke.
        std::span<flaPoint> stroke;
        flaStyle style;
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
    // the sub-geometry holds it, and the edge's points are the stroke's own
    // (so the stroke keeps its size from then on).
    void AddStroke(flaStroke* stroke, flaStyle* style);
    // Points already in the owner's store, with the style's list positions
    // known (the decoder's, which takes the owner's bounds once the shape is
    // complete).
    void AddStroke(std::span<flaPoint> points, const flaStyle& style, int fill0Index, int fill1Index,
                   int lineIndex);
    // Room for count edges, so a segment built edge by edge does not move
    // its list as it grows.
    void ReserveStrokes(size_t count) { m_strokes.reserve(count); }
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
    // The strokes and styles handed over by AddStroke.
    std::vector<std::unique_ptr<flaStroke>> m_givenStrokes;
    std::vector<std::unique_ptr<flaStyle>> m_givenStyles;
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
    void UpdateBBox(std::span<const flaPoint> stroke);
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

    flaPointStore& GetPointStore() { return m_points; }

protected:
    // Returns true at the end record; x and y are the pen in twips.
    bool ParseShapeRecord(int& x, int& y, bool hasAlpha, flaShapeBits& bits, flaGeometryCurrentParserVariable& state);

    std::vector<flaSubGeometry*> m_subGeometries;
    flaPointStore m_points;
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

// The decoder's state. The run of edges being read is written straight into
// the geometry's point store, where it stays once handed over.
class flaGeometryCurrentParserVariable {
public:
    flaGeometryCurrentParserVariable(flaGeometry* geometry, float scale, flaSubGeometry* sub);
    flaGeometryCurrentParserVariable(const flaGeometryCurrentParserVariable&) = delete;
    flaGeometryCurrentParserVariable& operator=(const flaGeometryCurrentParserVariable&) = delete;

    // Hands the run over when it has an edge, and starts an empty one.
    void AddStrokeToGeometry();
    void AddPen(int x, int y)
    {
        if (runEnd == limit)
            grow();
        *runEnd++ = flaPoint{float(x) * scale, float(y) * scale};
    }
    void ClearRun() { runEnd = runBegin; }
    size_t RunSize() const { return size_t(runEnd - runBegin); }

    int fillBits = 0;
    int lineBits = 0;
    flaGeometry* geometry;
    flaSubGeometry* current;
    flaPointStore* store;
    flaPoint* runBegin;
    flaPoint* runEnd;
    flaPoint* limit;
    float scale;
    int fill0 = 0, fill1 = 0, line = 0;
    int straight = 1;

private:
    void grow();
};
