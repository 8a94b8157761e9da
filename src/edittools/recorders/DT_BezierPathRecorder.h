#pragma once
// The device points of a rubber band while the pointer is dragged: a
// rectangle (DT_RectRecorder) or a free-hand lasso (DT_LassoRecorder). The
// tools that select by an area, fill one or zoom to one feed the recorder
// the press, the moves and the release, let it draw its shape on the view's
// overlay window, and take the shape as a path in drawing coordinates at the
// end. A recorder knows nothing of drawings or undo.

#include "core/geometry/UT_Rect.h"

#include <vector>

class CGraphicOps;
class DT_OverlayWindow;
class GR_BezierPath2d;

class DT_BezierPathRecorder {
public:
    DT_BezierPathRecorder() = default;
    DT_BezierPathRecorder(const DT_BezierPathRecorder&) = delete;
    DT_BezierPathRecorder& operator=(const DT_BezierPathRecorder&) = delete;
    virtual ~DT_BezierPathRecorder();

    // Shows the shape recorded so far on the overlay.
    virtual void Draw(const CGraphicOps& ops, DT_OverlayWindow& overlay) = 0;
    // The base records nothing on its own.
    virtual void OnLButtonDown(const UT_Point& point);
    virtual void OnMouseMove(const UT_Point* points, unsigned int count);
    virtual void OnLButtonUp(const UT_Point& point);

    // Appends the point unless it repeats the last recorded one.
    void AddPoint(const UT_Point& point);
    void AddPoints(const UT_Point* points, unsigned int count);
    // The closed rectangle a, (a.x, b.y), b, (b.x, a.y), a in place of the points.
    void SetRectPath(const UT_Point& a, const UT_Point& b);

    // The recorded points in drawing coordinates, each a corner (on-curve) point.
    void GetPath(const CGraphicOps& ops, GR_BezierPath2d& path) const;
    // GetPath, then fitted to curves within tolerance device pixels.
    void GetFittedPath(const CGraphicOps& ops, double tolerance, GR_BezierPath2d& path) const;

    const UT_Point& GetAnchorPoint() const { return m_anchor; }
    const std::vector<UT_Point>& GetPoints() const { return m_points; }

protected:
    UT_Point m_anchor;
    std::vector<UT_Point> m_points;
};

// A rectangle from the press point to the pointer.
class DT_RectRecorder : public DT_BezierPathRecorder {
public:
    DT_RectRecorder() = default;

    // Erases the rectangle drawn last and draws the current one.
    void Draw(const CGraphicOps& ops, DT_OverlayWindow& overlay) override;
    void OnLButtonDown(const UT_Point& point) override;
    // Follows the last of the points; no points change nothing.
    void OnMouseMove(const UT_Point* points, unsigned int count) override;
    void OnLButtonUp(const UT_Point& point) override;

    const std::vector<UT_Point>& GetDrawnPoints() const { return m_drawn; }

private:
    std::vector<UT_Point> m_drawn;
};

// A free-hand loop; the release closes it back to the press point.
class DT_LassoRecorder : public DT_BezierPathRecorder {
public:
    DT_LassoRecorder() = default;

    // Draws the part received since the last draw.
    void Draw(const CGraphicOps& ops, DT_OverlayWindow& overlay) override;
    void OnLButtonDown(const UT_Point& point) override;
    void OnMouseMove(const UT_Point* points, unsigned int count) override;
    void OnLButtonUp(const UT_Point& point) override;

    // Points received since the last draw (repeats included).
    unsigned int GetPendingCount() const { return m_pending; }

private:
    unsigned int m_pending = 0;
};
