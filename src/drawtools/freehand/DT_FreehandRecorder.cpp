/*
 * Keeps each pressure under the distance travelled so far, so a width is looked up by position on
 * the stroke rather than by point index. AddPoint grows m_path and m_length together, and the
 * drawing methods turn those distances back into widths through WidthAt and hand them to the
 * shared brush shape. SetPenAttributes has to come first, since without a shape nothing is drawn.
 * After FitBezierPath has replaced the polyline, Draw follows the curve in short chords.
 */
#include "drawtools/freehand/DT_FreehandRecorder.h"

#include "render/brush/GR_ShapeBuilders.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/graphics/CGraphicOps.h"

void DT_FreehandRecorder::SetPenAttributes(int minimumWidth, int maximumWidth, GR_BrushShape* shape)
{
    m_minimumWidth = minimumWidth;
    m_maximumWidth = maximumWidth;
    m_shape = shape;
}

double DT_FreehandRecorder::WidthAt(float position, int& hint) const
{
    // Without samples the pressure counts as 0 and the width is the minimum. With a minimum of 2,
    // a maximum of 10 and a pressure of 0.5 the result is 2 + 0.5 x 8 = 6.
    const double pressure = m_pressures.IsEmpty() ? 0.0 : double(m_pressures.GetPressureAt(position, hint));
    return double(m_minimumWidth) + pressure * double(m_maximumWidth - m_minimumWidth);
}

double DT_FreehandRecorder::WidthAt(float position) const
{
    int hint = -1;
    return WidthAt(position, hint);
}

void DT_FreehandRecorder::AddPoint(const CGraphicOps& ops, const UT_Point& devicePoint)
{
    GR_Point2d p;
    ops.DeviceToModel(devicePoint, p);
    const unsigned n = m_path.GetNumPoints();
    if (n > 0) {
        const GR_Point2d last = m_path.GetPoint(n - 1);
        // A sample on the same spot adds neither a point nor length. The overload with pressure
        // still appends its pressure, at the unchanged distance.
        if (last.x == p.x && last.y == p.y)
            return;
    }
    m_path.Append(p, true);
    if (m_path.GetNumPoints() < 2)
        m_length = 0.0;
    else
        m_length += m_path.GetPoint(m_path.GetNumPoints() - 2).GetDistance(p);
}

void DT_FreehandRecorder::AddPoint(const CGraphicOps& ops, const UT_Point& devicePoint, float pressure)
{
    AddPoint(ops, devicePoint);
    m_pressures.Append(pressure, float(m_length));
}

void DT_FreehandRecorder::DrawLastSegment(CGraphicOps& ops)
{
    const unsigned n = m_path.GetNumPoints();
    if (n == 0 || !m_shape)
        return;
    const GR_Point2d to = m_path.GetPoint(n - 1);
    // A lone point is drawn in place as a dot. With points at distances 0, 10 and 16, a is 6 and b
    // is 10: the newest segment takes the widths at 10 and 16, the one before it those at 0 and
    // 10.
    const GR_Point2d from = n >= 2 ? m_path.GetPoint(n - 2) : to;
    const double a = from.GetDistance(to);
    m_shape->draw(ops, from, to, WidthAt(float(m_length - a)), WidthAt(float(m_length)));
    if (n >= 3) {
        // A later sample at the same position may have raised the joint's
        // pressure: the segment before is drawn again to show it.
        const GR_Point2d before = m_path.GetPoint(n - 3);
        const double b = before.GetDistance(from);
        m_shape->draw(ops, before, from, WidthAt(float(m_length - a - b)), WidthAt(float(m_length - a)));
    }
}

void DT_FreehandRecorder::Draw(CGraphicOps& ops) const
{
    if (!m_shape)
        return;
    const unsigned n = m_path.GetNumPoints();
    int hint = -1;
    if (!m_path.IsPolyline() && n >= 2) {
        GR_BezierPathDiscretizer walk(ops.ModelToDevice(1.0));
        walk.Init(m_path);
        GR_Point2d previous;
        if (!walk.GetNextPoint(previous))
            return;
        // The distance is summed again along the chords, because fitting leaves m_length at the
        // length of the polyline.
        double position = 0.0;
        double previousWidth = WidthAt(0.0f, hint);
        GR_Point2d next;
        while (walk.GetNextPoint(next)) {
            position += previous.GetDistance(next);
            const double width = WidthAt(float(position), hint);
            m_shape->draw(ops, previous, next, previousWidth, width);
            previous = next;
            previousWidth = width;
        }
        return;
    }
    if (n == 1) {
        const GR_Point2d p = m_path.GetPoint(0);
        const double width = WidthAt(0.0f, hint);
        m_shape->draw(ops, p, p, width, width);
        return;
    }
    double position = 0.0;
    for (unsigned i = 1; i < n; ++i) {
        const GR_Point2d from = m_path.GetPoint(i - 1);
        const GR_Point2d to = m_path.GetPoint(i);
        const double fromWidth = WidthAt(float(position), hint);
        position += from.GetDistance(to);
        m_shape->draw(ops, from, to, fromWidth, WidthAt(float(position), hint));
    }
}

void DT_FreehandRecorder::FitBezierPath(const CGraphicOps& ops, double tolerance)
{
    if (m_path.GetNumPointsOnCurve() < 2)
        return;
    // The division brings the tolerance from device pixels to path units: 2 pixels at a scale of
    // 0.5 become 4.
    GR_BezierPath2dFitter fitter(tolerance / ops.GetDiscretizationScale(), 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection, GR_BezierPath2dFitter::LinearResampling,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    fitter.Fit(m_path, m_path, false);
}

void DT_FreehandRecorder::SmoothPressureMap(int passes, int radius)
{
    m_pressures.Smooth(passes, radius);
}

UT_Rect DT_FreehandRecorder::GetDeviceBBox(const CGraphicOps& ops) const
{
    GR_Box2d box;
    for (unsigned i = 0; i < m_path.GetNumPoints(); ++i) {
        GR_Point2d device;
        ops.ModelToDevice(m_path.GetPoint(i), device);
        box.AddClosed(device);
    }
    if (box.IsEmpty())
        return UT_Rect();
    // The points alone leave out the stroke's thickness, so the box grows by the largest width in
    // pixels and 2 more.
    box.Enlarge(ops.ModelToDevice(double(m_maximumWidth)) + 2.0);
    return box.GetIntegerRect();
}
