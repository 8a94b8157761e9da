#pragma once
// Helpers for edit-facade tests: strokes through a batch, squares of four
// strokes with a fill on their inside, and the planarity check of a layer.

#include "DrawingHelpers.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_GeometricHashTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace et {

inline UT_SharedPtr<GR_Color> Colour(int id) { return GR_Color::CreateWith(CM_ColorId_t(id)); }

// A polyline through the points, every one on the curve.
inline GR_StrokeData Polyline(const std::vector<GR_Point2d>& points, GR_LineStyle::LineType type, int lineColour)
{
    GR_StrokeData d;
    for (const GR_Point2d& p : points)
        d.GetPath().Append(p, true);
    d.SetLineStyle(GR_LineStyle(type, CM_ColorId_t(lineColour), 1.0f, true));
    return d;
}

inline GR_StrokeData Line(std::initializer_list<TestPoint> pts, int lineType = 0, const UT_SharedPtr<GR_Color>& left = {},
                          const UT_SharedPtr<GR_Color>& right = {})
{
    GR_StrokeData d = vt::Data(MakePath(pts), left, right);
    d.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(lineType >= 2 ? 7 : 0), 1.0f, true));
    return d;
}

// Four strokes, counterclockwise, the fill on their left (inside).
inline void Square(GR_DrawingAccess& a, GR_Layer* layer, double x, double y, double s,
                   const UT_SharedPtr<GR_Color>& fill, int lineType = 2, bool wrongSide = false)
{
    const TestPoint p[5] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
    for (int i = 0; i < 4; ++i) {
        GR_StrokeData d = wrongSide ? Line({p[i], p[i + 1]}, lineType, {}, fill) : Line({p[i], p[i + 1]}, lineType, fill);
        a.Insert(d, layer);
    }
}

inline UT_SharedPtr<GR_Color> FillAt(const GR_Layer* layer, double x, double y)
{
    GR_Contour* c = layer->FindContainingContour(GR_Point2d(x, y));
    return c ? c->GetInsideColor() : UT_SharedPtr<GR_Color>();
}

inline int FillIdAt(const GR_Layer* layer, double x, double y)
{
    UT_SharedPtr<GR_Color> c = FillAt(layer, x, y);
    return c ? int(c->GetColorID().Value()) : 0;
}

// No two strokes of the layer meet except at shared end points, and none crosses itself.
inline ::testing::AssertionResult IsPlanar(const GR_Layer* layer)
{
    std::vector<const GR_VectorStroke*> strokes(layer->GetStrokes().begin(), layer->GetStrokes().end());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        GR_BezierPath2d::IntersectionVector self;
        strokes[i]->GetPath().GetIntersections(false, self);
        for (const auto& r : self) {
            const double last = strokes[i]->GetPath().GetNumPointsOnCurve() - 1.0;
            for (double t : {r.first.ratio, r.second.ratio})
                if (t != 0.0 && t != last)
                    return ::testing::AssertionFailure() << "stroke " << i << " crosses itself at " << t;
        }
        for (std::size_t j = i + 1; j < strokes.size(); ++j) {
            GR_BezierPath2d::IntersectionVector out;
            strokes[i]->GetPath().GetIntersections(strokes[j]->GetPath(), false, out);
            if (!out.empty())
                return ::testing::AssertionFailure()
                       << "strokes " << i << " and " << j << " cross at (" << out[0].first.point.x << ", "
                       << out[0].first.point.y << ") t=" << out[0].first.ratio << "/" << out[0].second.ratio;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace et
