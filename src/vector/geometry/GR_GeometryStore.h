#pragma once
// Stored forms of paths and line styles, as they appear inside drawing records.
//
// Path record: uint16 point count N (control points included, at most 65535),
// ceil(N / 8) bytes of on-curve bits (bit i mod 8 of byte i div 8, least
// significant first), then N times float x, float y.
// Line-style record: uint8 line type; float thickness (a uint8 up to version
// 22); bool line flag (version 60 on; earlier records read true); 8-byte colour id.
//
// Reading checks everything against the stream: non-finite coordinates or
// thickness, unknown line types, and paths whose on-curve points do not start
// and end the path or lie more than three points apart raise DB_Exception.
// Writing a path of more than 65535 points, or one with non-finite
// coordinates, raises DB_Exception instead of storing a record nobody can read.

#include "core/store/CPersistentStore.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

CPersistentStore& operator<<(CPersistentStore& store, const GR_BezierPath2d& path);
CPersistentStore& operator>>(CPersistentStore& store, GR_BezierPath2d& path);
CPersistentStore& operator<<(CPersistentStore& store, const GR_LineStyle& style);
CPersistentStore& operator>>(CPersistentStore& store, GR_LineStyle& style);
