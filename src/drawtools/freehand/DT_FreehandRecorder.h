#pragma once
// One pressure stroke while the pointer is dragged: the pointer positions
// become a polyline in model coordinates and each sample's pressure is kept
// against the distance travelled. It draws the newest segments as the stroke
// grows, fits a bezier path and smooths the pressure profile once the stroke
// ends, and draws the whole stroke, pressure widths included, for the tools
// that turn it into outlines. It knows nothing of documents or undo.

#include "core/geometry/UT_Rect.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/CPenStyle.h"

class CGraphicOps;
class GR_BrushShape;

class DT_FreehandRecorder {
public:
    DT_FreehandRecorder() = default;
    DT_FreehandRecorder(const DT_FreehandRecorder&) = delete;
    DT_FreehandRecorder& operator=(const DT_FreehandRecorder&) = delete;

    // Before the first point. The shape is shared, not owned.
    void SetPenAttributes(int minimumWidth, int maximumWidth, GR_BrushShape* shape);
    void AddPoint(const CGraphicOps& ops, const UT_Point& devicePoint, float pressure);
    // The point alone; the pressure map is left as it is.
    void AddPoint(const CGraphicOps& ops, const UT_Point& devicePoint);
    // The newest segment and the one before it, in the canvas's current colour.
    void DrawLastSegment(CGraphicOps& ops);
    void Draw(CGraphicOps& ops) const;
    // Tolerance in device pixels.
    void FitBezierPath(const CGraphicOps& ops, double tolerance);
    void SmoothPressureMap(int passes, int radius);
    // What the drawn stroke can cover, in device pixels.
    UT_Rect GetDeviceBBox(const CGraphicOps& ops) const;

    // minimum + pressure x (maximum - minimum).
    double WidthAt(float position) const;
    double WidthAt(float position, int& hint) const;

    const CPressureMap& GetPressureMap() const { return m_pressures; }
    const GR_BezierPath2d& GetPath() const { return m_path; }
    double GetLength() const { return m_length; }
    int GetMinimumWidth() const { return m_minimumWidth; }
    int GetMaximumWidth() const { return m_maximumWidth; }
    GR_BrushShape* GetShape() const { return m_shape; }

private:
    CPressureMap m_pressures;
    GR_BezierPath2d m_path;
    double m_length = 0.0;
    int m_minimumWidth = 0;
    int m_maximumWidth = 0;
    GR_BrushShape* m_shape = nullptr;
};
