#pragma once
// The stroke outlines the edit benchmarks commit one after another.
#include "vector/drawing/GR_VectorStroke.h"

#include <cmath>
#include <vector>

// The outline of the k-th stroke of a sequence, as the brush's tracing gives
// it: a closed band 22 units wide around a zigzag of 66 steps of 8 units
// (about 530 units long, 48 units up and down every 8 steps), its inside
// (side 0) in the colour given. Started at one of a spread of points within
// 600 units of the origin, or that far beyond the art (the local stroke,
// meeting nothing).
inline GR_StrokeData* Band(int k, bool local, const UT_SharedPtr<GR_Color>& inside)
{
    const double x0 = -600.0 + double((k * 7919) % 700) + (local ? 1e5 : 0.0);
    const double y0 = -600.0 + double((k * 104729) % 1100);
    std::vector<GR_Point2d> centre;
    for (int i = 0; i <= 66; ++i) {
        const int phase = i % 16;
        centre.emplace_back(x0 + 8.0 * i, y0 + 6.0 * (phase < 8 ? phase : 16 - phase));
    }
    const double half = 11.0;
    std::vector<GR_Point2d> left, right;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        const GR_Point2d& a = centre[i == 0 ? 0 : i - 1];
        const GR_Point2d& b = centre[i + 1 == centre.size() ? i : i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
        left.emplace_back(centre[i].x - dy / n * half, centre[i].y + dx / n * half);
        right.emplace_back(centre[i].x + dy / n * half, centre[i].y - dx / n * half);
    }
    auto* band = new GR_StrokeData;
    for (const GR_Point2d& p : right)
        band->Append(p, true);
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        band->Append(*it, true);
    band->Append(right.front(), true);
    band->SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
    band->SetColor(inside, 0);
    return band;
}
