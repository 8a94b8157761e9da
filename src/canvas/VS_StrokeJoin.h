#pragma once
// The join rule that every wide polyline shares, on screen (the layer
// tessellation of the renderers) and in export (the software rasteriser), so
// that both give a line the same look.
//
// A mitre corner lies on the bisector of two neighbouring segments at
// t / cos(turn / 2) from their common point, t being the half width; nearly
// reversing lines would put it far across the drawing. Beyond this many half
// widths the corner is bevelled instead: each segment keeps its butt corner
// and the outer gap between the two butt corners is closed by a triangle.

constexpr double kVS_MitreLimit = 4.0;
