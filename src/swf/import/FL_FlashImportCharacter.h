#pragma once
// Shapes of an imported movie as vector drawings: one layer per
// sub-geometry, one stroke per edge path with the shape's quadratic curves or
// straight lines, its two fills and its line. Also which characters a movie
// places at all, and the drawing already made for each shape.

#include "document/elements/AS_LevelIds.h"
#include "swf/import/FL_ShapeDecodeAhead.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstddef>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class FL_FlashImportPalette;
class GR_DrawingObj;
class GR_VectorDrawingObj;
class VS_Matrix;
class flaCharacter;
class flaCharacterBase;
class flaGeometry;
class flaMovie;
class flaSubGeometry;
struct flaPoint;

// The layer type of layers made from a shape's sub-geometries.
inline constexpr int kFL_ImportedShapeLayerType = 100;

// The point (x, y, 0) through the matrix.
GR_Point2d ConvertPoint(const flaPoint& point, const VS_Matrix& matrix);

// ConvertPoint for many points through one matrix, its entries read once.
// The point is ConvertPoint's, bit for bit, whenever the point's coordinates
// are finite. Through a matrix without a perspective row (its w is exactly 1
// for a finite point) the divide is left out, so a point with a coordinate
// that is not finite may come out otherwise, but then both results have a
// coordinate that is not finite and neither can be stored.
class FL_ShapePointTransform {
public:
    explicit FL_ShapePointTransform(const VS_Matrix& matrix);
    GR_Point2d operator()(const flaPoint& point) const;
    bool DividesByW() const { return !m_affine; }

private:
    float m_m[16];
    float m_z8, m_z9, m_z11; // the z terms: 0 times the entry, as the full transform makes them
    bool m_affine;
};

// The paths of a decoded shape's edges through a matrix, made ready for the
// drawing's registry as its strokes take them: they depend on the shape and
// the matrix alone, so they can be made on another thread ahead of the
// drawing, and the drawing's thread takes them without copying their points.
class FL_ShapePaths : public FL_ShapeWork {
public:
    struct Part {
        // One per edge, in the edges' order; a stroke takes its path away.
        std::vector<GR_PreparedPath> paths;
        std::vector<char> storable; // whether the drawing can store it
    };
    FL_ShapePaths(const flaGeometry& shape, const VS_Matrix& matrix);
    std::vector<Part>& GetParts() { return m_parts; }

private:
    std::vector<Part> m_parts; // one per sub-geometry
};

class FL_FlashImportCharacter {
public:
    // A new drawing owned by the caller, marked as imported; the palette
    // gets the shape's colours first. `paths`, when given, are the shape's
    // through the same matrix; the drawing's strokes take them.
    static GR_DrawingObj* CreateDrawing(const flaGeometry& shape, FL_FlashImportPalette& palette,
                                        const VS_Matrix& matrix, FL_ShapePaths* paths = nullptr);
    // Appends the sub-geometry's layer to the drawing; `paths`, when given,
    // are its edges' through the same matrix, and its strokes take them.
    static void BuildLayer(GR_VectorDrawingObj* drawing, const flaSubGeometry& part, FL_FlashImportPalette& palette,
                           const VS_Matrix& matrix, FL_ShapePaths::Part* paths = nullptr);
    // The edge's path through the transform; false when the drawing could
    // not store it.
    static bool MakeEdgePath(std::span<const flaPoint> points, bool straight,
                             const FL_ShapePointTransform& transform, GR_BezierPath2d& path);
};

// The characters some frame of the movie shows, looking into sprites (so
// never a sprite itself).
class FL_DrawingCharacterType {
public:
    FL_DrawingCharacterType(const flaMovie& movie, FL_FlashImportPalette& palette, const VS_Matrix& matrix);
    FL_DrawingCharacterType(const FL_DrawingCharacterType&) = delete;
    FL_DrawingCharacterType& operator=(const FL_DrawingCharacterType&) = delete;

    bool CanImport(const flaCharacter* character) const { return m_characters.count(character) != 0; }
    GR_DrawingObj* CreateDrawing(const flaGeometry& shape, FL_ShapePaths* paths = nullptr) const;
    size_t GetCount() const { return m_characters.size(); }
    const VS_Matrix& GetMatrix() const { return m_matrix; }

private:
    FL_FlashImportPalette& m_palette;
    const VS_Matrix& m_matrix;
    std::unordered_set<const flaCharacter*> m_characters; // looked up only, never walked
};

// The drawing made from each character over a whole import.
class FL_GeometryToDrawing {
public:
    // -1 when the character has no drawing yet.
    DopeSheetDrawingId Find(const flaCharacterBase* character) const;
    // Keeps the first drawing of a character.
    void Add(const flaCharacterBase* character, DopeSheetDrawingId id) { m_map.emplace(character, id); }
    size_t Size() const { return m_map.size(); }

private:
    std::unordered_map<const flaCharacterBase*, DopeSheetDrawingId> m_map; // looked up only, never walked
};
