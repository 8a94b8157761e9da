#pragma once
// Helpers of the panel tests: the pinned fonts, the unit preferences set for
// one test, and the graph's world-to-device mapping written out from its
// definition (independent of the widget's matrices).

#include "core/settings/PR_Preferences.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "panels/curves/CViewArea.h"

#include <QRect>

#include <cstdlib>
#include <utility>
#include <vector>

namespace vz_test {
// Only the fonts of Debian's fonts-dejavu-core: fontconfig is pointed at our
// own configuration before anything in the process starts it.
inline const bool kPanelFontsPinned = [] {
    setenv("FONTCONFIG_FILE", VZ_TEST_DATA "/fonts.conf", 1);
    return true;
}();
} // namespace vz_test

// Sets the two unit preferences for its lifetime.
class UnitPrefs {
public:
    UnitPrefs(int angleUnit, int coordinateUnit)
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        m_angle = p->m_angleUnit;
        m_coordinate = p->m_coordinateUnit;
        p->m_angleUnit = angleUnit;
        p->m_coordinateUnit = coordinateUnit;
    }
    ~UnitPrefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_angleUnit = m_angle;
        p->m_coordinateUnit = m_coordinate;
    }

private:
    int m_angle, m_coordinate;
};

using KeyList = std::vector<std::pair<int, double>>;

inline void SetKeys(CFunctionBase* f, const KeyList& keys)
{
    f->clearAllPoints();
    for (auto [frame, value] : keys)
        f->AddPoint(false, false, frame, value, true);
}

inline void SetPathKeys(C3DFunction* path, const std::vector<std::pair<int, C3DPoint>>& keys)
{
    path->clearAllPoints();
    for (auto& [frame, position] : keys) {
        short index = 0;
        path->AddPoint(false, position, frame, index, true, false, 0);
    }
}

// The graph's world window and view, mapped to device pixels by the formula
// of its coordinate system:
//   x = ((wx - cx) * sx + W / 2) * (aw - 30) / W + left + 30
//   y = (H / 2 - (wy - cy) * sy) * (ah - 30) / H + top + 30
// with cx = X + W/2 - tx, cy = Y + H/2 - ty and the area the widget inset by 10.
struct GraphView {
    double X = 0, Y = 0, W = 1, H = 1;
    double sx = 1, sy = 1, tx = 0, ty = 0;
    QRect widget;

    QRect area() const { return widget.adjusted(10, 10, -10, -10); }
    double aw() const { return area().right() - area().left() + 1; }
    double ah() const { return area().bottom() - area().top() + 1; }
    double DeviceX(double wx) const
    {
        const double cx = X + W / 2 - tx;
        return ((wx - cx) * sx + W / 2) * (aw() - 30) / W + area().left() + 30;
    }
    double DeviceY(double wy) const
    {
        const double cy = Y + H / 2 - ty;
        return (H / 2 - (wy - cy) * sy) * (ah() - 30) / H + area().top() + 30;
    }
    double WorldX(double dx) const
    {
        const double cx = X + W / 2 - tx;
        return ((dx - area().left() - 30) * W / (aw() - 30) - W / 2) / sx + cx;
    }
    double WorldY(double dy) const
    {
        const double cy = Y + H / 2 - ty;
        return cy - ((dy - area().top() - 30) * H / (ah() - 30) - H / 2) / sy;
    }
};

// What the graph shows now.
inline GraphView ViewOf(const CViewArea& graph)
{
    GraphView v;
    graph.GetWindowPosition(v.X, v.Y, v.W, v.H);
    graph.GetScale(v.sx, v.sy);
    graph.GetTranslate(v.tx, v.ty);
    v.widget = graph.rect();
    return v;
}
