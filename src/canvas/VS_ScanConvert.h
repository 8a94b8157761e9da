#pragma once
// Integer scan conversion shared by the picking and vectorisation canvases:
// a three-slot edge table walked row by row with two active edges stepped by
// an integer error term, spans between them, and Bresenham lines.
//
// Pixel coordinates are clamped to +-kMaxCoordinate before they become
// integers, so geometry far outside the raster neither overflows nor makes
// the walks run long: rows and columns outside the raster are skipped in
// closed form, with exactly the pixels a full walk would give.

#include "core/geometry/VS_Matrix.h"

#include <cstdint>
#include <functional>

namespace VS_Scan {

constexpr int64_t kMaxCoordinate = int64_t(1) << 26;

// Distance to a whole pixel coordinate within which a coordinate counts as
// lying on it (float error of the world-to-pixel transform).
constexpr float kEdgeTolerance = 1.0f / 1024.0f;

// Truncates toward zero after clamping, a coordinate within kEdgeTolerance of
// a whole number first taken as that number; false for a coordinate that is
// not a number.
bool ToPixel(float value, int64_t& out);
// The point's pixel under m (with perspective division), truncated; false when
// the transform fails.
bool TransformToPixel(const VS_Matrix& m, const VS_Vector& v, int64_t& x, int64_t& y);

// step x round(value / step + 0.5)-style rounding: half up to a multiple of step.
float UT_Round(float value, float step);

struct Edge {
    int64_t endY = 0;   // upper end, exclusive
    int64_t x = 0;      // x at the start (current x when active)
    int64_t startY = 0; // start y (the error when active)
    int64_t dx = 0;
    int64_t dy = -1; // -1 marks an empty slot
    bool Empty() const { return dy == -1; }
};

// One step down the edge: the error grows by |dx| and, when it exceeds dy,
// x moves by error / dy toward the edge's end and keeps the remainder.
void NextScanLine(Edge& active);
// k steps at once, exactly as k calls of NextScanLine.
void Advance(Edge& active, int64_t k);

class EdgeTable {
public:
    EdgeTable() { Reset(); }
    void Reset();
    // clipAtZero: edges ending above row 0 are dropped and those starting
    // above it are cut at row 0 (the picking canvas).
    void InsertEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool clipAtZero);
    // Walks rows from max(lowest, from, 0) while below highest and height,
    // calling span(xa, xb, y) on every row with active edges: the rows from
    // `from` on are those of the whole walk, the edges begun above stepped
    // there in closed form.
    void Walk(int64_t height, const std::function<void(int64_t, int64_t, int64_t)>& span, int64_t from = 0) const;

    Edge edgeSlots[3];
    int64_t lowest = 0;
    int64_t highest = 0;
};

// Bresenham's line from (x0, y0) to (x1, y1), both ends plotted, starting at
// the end with the smaller y; only pixels with 0 <= x < width and
// 0 <= y < height reach plot.
void DrawLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t width, int64_t height,
              const std::function<void(int64_t, int64_t)>& plot);

} // namespace VS_Scan
