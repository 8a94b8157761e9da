#pragma once
// One-bit images to closed outlines: every boundary between set and clear
// pixels becomes one stroke whose path runs through the middles of the pixel
// edges (pixel centres on whole numbers, y down), closed, its points on
// multiples of 1/1024; its inside colour (side 0) is the colour list's entry
// for the value of the pixel on the starting edge's upper side, its outside
// colour (side 1) the entry for the other one; clear pixels get no colour.
// The last step of every raster-to-vector path (brush strokes, feathered
// edges, pencil-to-brush, bitmap import).
//
// A two-pixel frame inside the converted rectangle is cleared in the
// caller's image first, so that every outline closes inside it. Set pixels
// touching at a corner belong to one outline; clear ones do not.
//
// Mark map: two bits a pixel (bit 0: right edge traced, bit 1: lower edge).

#include "bitmap/BM_Pixel.h"
#include "bitmap/BM_PixelMap.h"
#include "core/geometry/UT_Rect.h"

#include <vector>

class CColorList;
class GR_BezierPath2d;
class GR_StrokeData;

template <class P>
class GR_Bitmap2Vector;

template <>
class GR_Bitmap2Vector<BM_Pixel1> {
public:
    // The whole image, with a mark map of its own.
    explicit GR_Bitmap2Vector(BM_PixelMap<BM_Pixel1>& source);
    // A region (left, top, right, bottom inclusive) with the caller's mark map,
    // which Vectorize clears (or rebuilds at the image's size).
    GR_Bitmap2Vector(BM_PixelMap<BM_Pixel1>& source, BM_PixelMap<BM_Pixel2>& marks, const UT_Rect& region);
    virtual ~GR_Bitmap2Vector();
    GR_Bitmap2Vector(const GR_Bitmap2Vector&) = delete;
    GR_Bitmap2Vector& operator=(const GR_Bitmap2Vector&) = delete;

    // Appends the outlines (the caller owns them). With rectangleOnly, any
    // boundary gives one stroke around the whole iteration rectangle instead.
    // Throws DB_Exception for an outline longer than a path can hold.
    void Vectorize(std::vector<GR_StrokeData*>& out, const CColorList& colours, bool rectangleOnly);

    // ---- pixel access (outside the image: 0, writes ignored) ----
    int GetData(int x, int y) const;
    void SetData(int x, int y, int value);
    // The two mark bits of a pixel.
    int GetDataFlag(int x, int y) const;
    // The pixel's four edges: 1 right, 2 lower, 4 left, 8 upper.
    int GetFlag(int x, int y) const;
    // Marks edge direction (0 left, 1 down, 2 right, 3 up) of the pixel.
    void AddFlag(int x, int y, int direction);
    void GetIterationRect(UT_Rect& rect);

    // Traces the outline through the edge between (x, y) and its neighbour
    // in the direction.
    void Walk(std::vector<GR_StrokeData*>& out, int x, int y, int direction, const CColorList& colours);
    // Traces into the path from inner pixel (x, y) with the outer pixel in
    // the direction; points appended (forward) or prepended.
    void WalkOneDirection(GR_BezierPath2d& path, int x, int y, int direction, bool forward);

private:
    void bind();
    void prepareMarks(const UT_Rect& r);
    void clearFrame(const UT_Rect& r);
    void searchEdges(std::vector<GR_StrokeData*>& out, const UT_Rect& r, const CColorList& colours,
                     bool rectangleOnly);
    bool edgeMarked(int x, int y, int direction) const;

    BM_PixelMap<BM_Pixel1>* m_source;
    BM_PixelMap<BM_Pixel2>* m_marks;
    bool m_ownsMarks;
    bool m_useRect;
    UT_Rect m_rect;

    // Bound while converting.
    BM_BufferRef m_sourceRef;
    BM_BufferRef m_marksRef;
    unsigned char* m_bits = nullptr;
    unsigned char* m_markBits = nullptr;
    int m_width = 0;
    int m_height = 0;
    unsigned m_stride = 0;
    unsigned m_markStride = 0;
    std::vector<int> m_scratch; // twice the midpoints of one outline
};
