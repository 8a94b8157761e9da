#pragma once
// What a journey asks of its screenshots: a colour at a point (or near it),
// the box of pixels that changed between two shots, equality.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

// True when a pixel within radius of p is within tolerance (per channel) of colour.
bool AcHasColour(const QImage& image, QPoint p, QColor colour, int radius = 0, int tolerance = 24);
// The bounding box of pixels that differ by more than tolerance on any
// channel; empty when none do. Both images have one size.
QRect AcChangedBox(const QImage& before, const QImage& after, int tolerance = 16);
// How many pixels differ by more than tolerance.
int AcChangedPixels(const QImage& before, const QImage& after, int tolerance = 16);
bool AcSameImage(const QImage& a, const QImage& b);
// How many pixels of the area are within tolerance of colour.
int AcColourCount(const QImage& image, QRect area, QColor colour, int tolerance = 24);
// The share (0..1) of pixels of the area within tolerance of colour.
double AcColourShare(const QImage& image, QRect area, QColor colour, int tolerance = 24);
