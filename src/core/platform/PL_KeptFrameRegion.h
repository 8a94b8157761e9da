#pragma once
// What a window adapter that keeps frames may also offer: showing again only
// a rectangle of the kept frame (in its pixels), the part a tool drew on
// between paints. Adapters without it show the whole frame.

#include <QRect>

class QWidget;

class PL_KeptFrameRegion {
public:
    virtual ~PL_KeptFrameRegion() = default;
    virtual void ShowKeptFrameRect(QWidget* widget, const QRect& drawn) const = 0;
};
