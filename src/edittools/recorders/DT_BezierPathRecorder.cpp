/*
 * Collects the device points of a drag and turns them into a path in drawing coordinates when
 * asked. A tool passes in the press, the moves and the release and calls Draw in between; the
 * rectangle rewrites its five points on each move, while the lasso keeps appending. Points stay in
 * device space until GetPath, so the view passed there decides where the shape lies.
 */
#include "edittools/recorders/DT_BezierPathRecorder.h"

#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/overlay/DT_OverlayWindow.h"

DT_BezierPathRecorder::~DT_BezierPathRecorder() = default;

void DT_BezierPathRecorder::OnLButtonDown(const UT_Point&) {}

void DT_BezierPathRecorder::OnMouseMove(const UT_Point*, unsigned int) {}

void DT_BezierPathRecorder::OnLButtonUp(const UT_Point&) {}

void DT_BezierPathRecorder::AddPoint(const UT_Point& point)
{
    // Only a repeat of the point just before is dropped; a loop may cross its own earlier points.
    if (!m_points.empty() && m_points.back() == point)
        return;
    m_points.push_back(point);
}

void DT_BezierPathRecorder::AddPoints(const UT_Point* points, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        AddPoint(points[i]);
}

void DT_BezierPathRecorder::SetRectPath(const UT_Point& a, const UT_Point& b)
{
    // The first point is repeated to close the shape. Opposite corners sit at indices 0 and 2,
    // which DT_RectRecorder::Draw relies on.
    m_points.assign({a, UT_Point(a.x, b.y), b, UT_Point(b.x, a.y), a});
}

void DT_BezierPathRecorder::GetPath(const CGraphicOps& ops, GR_BezierPath2d& path) const
{
    path.Clear();
    for (const UT_Point& point : m_points) {
        GR_Point2d model;
        ops.DeviceToModel(point, model);
        path.Append(model, true);
    }
}

void DT_BezierPathRecorder::GetFittedPath(const CGraphicOps& ops, double tolerance, GR_BezierPath2d& path) const
{
    GetPath(ops, path);
    // The tolerance goes from device pixels to drawing units: 2 pixels at a scale of 4 give 0.5.
    // The path serves as both input and result of the fit.
    GR_BezierPath2dFitter fitter(tolerance / ops.GetDiscretizationScale(), 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection, GR_BezierPath2dFitter::LinearResampling,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    fitter.Fit(path, path, false);
}

void DT_RectRecorder::OnLButtonDown(const UT_Point& point)
{
    m_anchor = point;
    m_points.clear();
    SetRectPath(m_anchor, point);
}

void DT_RectRecorder::OnMouseMove(const UT_Point* points, unsigned int count)
{
    if (count == 0)
        return;
    SetRectPath(m_anchor, points[count - 1]);
}

// The release point is not used; the rectangle ends at the last move.
void DT_RectRecorder::OnLButtonUp(const UT_Point&) {}

void DT_RectRecorder::Draw(const CGraphicOps& ops, DT_OverlayWindow& overlay)
{
    // What was really drawn is erased, since several moves may have replaced m_points since then.
    if (m_drawn.size() >= 3)
        overlay.EraseSelectRect(ops, m_drawn[0].x, m_drawn[0].y, m_drawn[2].x, m_drawn[2].y, false);
    if (m_points.size() >= 3)
        overlay.DrawSelectRect(ops, m_points[0].x, m_points[0].y, m_points[2].x, m_points[2].y, true);
    m_drawn = m_points;
}

void DT_LassoRecorder::OnLButtonDown(const UT_Point& point)
{
    m_anchor = point;
    m_points.clear();
    AddPoint(point);
    // The press point itself is not counted as pending.
    m_pending = 0;
}

void DT_LassoRecorder::OnMouseMove(const UT_Point* points, unsigned int count)
{
    AddPoints(points, count);
    m_pending += count;
}

void DT_LassoRecorder::OnLButtonUp(const UT_Point&)
{
    // Nothing is added if the pointer is already back at the press point.
    AddPoint(m_anchor);
}

void DT_LassoRecorder::Draw(const CGraphicOps& ops, DT_OverlayWindow& overlay)
{
    overlay.DrawLassoPath(ops, m_points, int(m_pending), true);
    m_pending = 0;
}
