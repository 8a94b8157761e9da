/*
 * Builds a list of clickable areas from XML elements and finds the one under a point. addArea
 * checks an element completely before it appends to _areas, so test can rely on the kind and the
 * coordinates it finds there.
 */
#include "webmessages/WM_ImageMap.h"

#include "gui/base/WM_WebMessageNames.h"
#include "webmessages/WM_Check.h"

#include <QDomElement>
#include <QStringList>

WM_ImageMap::~WM_ImageMap() = default;

bool WM_ImageMap::addArea(const QDomElement& element)
{
    if (element.tagName() != WM_XML_tags::area)
        return false;
    const QString shape = element.attribute(WM_XML_tags::shape, QString());
    const QString href = element.attribute(WM_XML_tags::href, QString());
    const QString alt = element.attribute(WM_XML_tags::alt, QString());
    // Empty parts are dropped before counting, so "10,10,,120,40" still gives four values.
    const QStringList coords = element.text().split(QLatin1Char(','), Qt::SkipEmptyParts);

    if (!WM_ASSERT(shape == WM_XML_tags::rect || shape == WM_XML_tags::circle))
        return false;
    // A present but empty href is still a link (to nothing); only a missing one is refused.
    if (!WM_ASSERT_TEXT(element.hasAttribute(WM_XML_tags::href), "href != QString::null"))
        return false;
    // The count also bounds the loop below, which writes into an array of four.
    if (!WM_ASSERT((shape == WM_XML_tags::rect && coords.size() == 4) ||
                   (shape == WM_XML_tags::circle && coords.size() == 3)))
        return false;

    AreaInfo info;
    info.href = href;
    info.alt = alt;
    info.kind = shape == WM_XML_tags::rect ? Rect : Circle;
    for (qsizetype i = 0; i < coords.size(); ++i) {
        bool ok = false;
        info.coordinates[i] = coords.at(i).toInt(&ok, 10);
        if (!WM_ASSERT(ok))
            return false;
    }
    // Reached only when every coordinate was a number, so a refused element leaves the list
    // unchanged.
    _areas.append(info);
    return true;
}

bool WM_ImageMap::test(const QPoint& pt, QString& href, QString& alt) const
{
    // Reset first, so a miss does not leave the caller with the previous link.
    href = QString(QLatin1String(""));
    alt = QString(QLatin1String(""));
    // Coordinates come from the server: differences and squares are taken in
    // 128 bits so no value can overflow.
    const __int128 x = pt.x();
    const __int128 y = pt.y();
    for (const AreaInfo& area : _areas) {
        const int* c = area.coordinates;
        bool inside = false;
        if (area.kind == Rect) {
            inside = c[0] <= x && x <= c[2] && c[1] <= y && y <= c[3];
        } else if (area.kind == Circle) {
            const __int128 dx = x - c[0];
            const __int128 dy = y - c[1];
            const __int128 r = c[2];
            // Comparing squares avoids a root. For the circle 200,80,25 the point (215,100) gives
            // 225 + 400 = 625, equal to 25 * 25, so the edge counts as inside.
            inside = dx * dx + dy * dy <= r * r;
        } else {
            WM_ASSERT(0);
            continue;
        }
        if (inside) {
            href = area.href;
            alt = area.alt;
            return true;
        }
    }
    return false;
}
