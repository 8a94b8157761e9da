#pragma once
// The clickable areas of a web message: rectangles (x1, y1, x2, y2) and
// circles (centre x, centre y, radius) in image pixels (x right, y down
// from the top-left corner), each with a link and a tooltip.
//
//   <map>
//     <area shape="rect" href="https://..." alt="tooltip">10,10,120,40</area>
//     <area shape="circle" href="https://...">200,80,25</area>
//   </map>
//
// The hit test walks the areas in the order they were added: the first that
// contains the point wins, edges included.

#include <QList>
#include <QPoint>
#include <QString>

class QDomElement;

class WM_ImageMap {
public:
    struct AreaInfo {
        QString href;
        QString alt;
        // 0 rectangle, 1 circle.
        int kind = 0;
        // Rectangle: x1, y1, x2, y2; circle: x, y, radius, 0.
        int coordinates[4] = {0, 0, 0, 0};
    };
    enum { Rect = 0, Circle = 1 };

    WM_ImageMap() = default;
    WM_ImageMap(const WM_ImageMap&) = default;
    WM_ImageMap& operator=(const WM_ImageMap&) = default;
    virtual ~WM_ImageMap();

    // Appends the area an "area" element describes; false (after a check
    // line) for another shape, a missing href, the wrong number of
    // coordinates or one that is not an integer.
    bool addArea(const QDomElement& element);
    // Sets href and alt to the first area containing pt (empty otherwise).
    bool test(const QPoint& pt, QString& href, QString& alt) const;

    void clear() { _areas.clear(); }
    const QList<AreaInfo>& areas() const { return _areas; }

private:
    QList<AreaInfo> _areas;
};
