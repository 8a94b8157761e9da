/*
 * Stores paths and line styles in a binary store and reads them back. The path writer checks the
 * whole path before its first byte goes out, so a rejected path leaves no partial record. Both
 * readers work on local values and assign to the caller's object last, so a damaged record leaves
 * that object as it was. The order of the stream operations is the format itself: each reader must
 * mirror its writer.
 */
#include "vector/geometry/GR_GeometryStore.h"

#include <cmath>
#include <vector>

CPersistentStore& operator<<(CPersistentStore& store, const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPoints();
    // The count is 16-bit: a longer path would be stored with a wrapped count.
    if (n > GR_BezierPath2d::kMaxPoints)
        throw DB_Exception("A path of more than 65535 points cannot be stored");
    if (!path.IsFinite())
        throw DB_Exception("A path with non-finite coordinates cannot be stored");
    // What could not be read back is not written.
    for (unsigned i = 0; i < n; ++i) {
        const GR_Point2d p = path.GetPoint(i);
        if (std::fabs(p.x) > GR_BezierPath2d::kMaxStoredCoordinate ||
            std::fabs(p.y) > GR_BezierPath2d::kMaxStoredCoordinate)
            throw DB_Exception("A path reaching beyond the drawing area cannot be stored");
    }
    store << static_cast<unsigned short>(n);
    // Bits collect in one byte that is flushed after each eighth point. With 10 points one byte
    // goes out at i = 7 and the tail write below adds the remaining 2 bits; with 8 points there is
    // no tail.
    unsigned char bits = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (path.IsOnCurve(int(i)))
            bits = static_cast<unsigned char>(bits | (1u << (i % 8)));
        if (i % 8 == 7) {
            store << bits;
            bits = 0;
        }
    }
    if (n % 8 != 0)
        store << bits;
    for (unsigned i = 0; i < n; ++i) {
        GR_Point2d p = path.GetPoint(i);
        store << float(p.x) << float(p.y);
    }
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, GR_BezierPath2d& path)
{
    unsigned short count = 0;
    store >> count;
    const unsigned n = count;
    const unsigned bitBytes = (n + 7) / 8;
    // Worked out from the count before anything is allocated: 10 points need 2 bytes of bits and
    // 80 of coordinates, 82 in all.
    store.CheckAvailable(static_cast<unsigned long long>(bitBytes) + 8ull * n);
    std::vector<unsigned char> bits(bitBytes);
    for (unsigned char& b : bits)
        store >> b;
    auto onCurve = [&](unsigned i) { return (bits[i / 8] >> (i % 8)) & 1u; };

    // The on-curve points must start and end the path and bound segments of
    // degree 1 to 3: anything else would hand out curves the geometry cannot hold.
    if (n > 0) {
        if (!onCurve(0) || !onCurve(n - 1))
            store.ThrowDamaged();
        unsigned last = 0;
        // With an on-curve point at 0, points 1 and 2 may be control points; if 3 is one too, i -
        // last is 3 and the record is refused.
        for (unsigned i = 1; i < n; ++i) {
            if (onCurve(i)) {
                last = i;
            } else if (i - last >= 3) {
                store.ThrowDamaged();
            }
        }
    }

    GR_BezierPath2d loaded;
    for (unsigned i = 0; i < n; ++i) {
        float x = 0.0f, y = 0.0f;
        store >> x >> y;
        // The finite test is needed beside the range test, because a NaN compares false with any
        // limit.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > GR_BezierPath2d::kMaxStoredCoordinate ||
            std::fabs(y) > GR_BezierPath2d::kMaxStoredCoordinate)
            store.ThrowDamaged();
        loaded.Append(GR_Point2d(x, y), onCurve(i) != 0);
    }
    path = std::move(loaded);
    return store;
}

CPersistentStore& operator<<(CPersistentStore& store, const GR_LineStyle& style)
{
    store << static_cast<unsigned char>(style.GetLineType());
    // The raw thickness is written, since GetThickness would give 0 for types other than ThickLine
    // and lose the value.
    store << style.GetRawThickness();
    store << style.GetLineFlag();
    store << style.GetColorID();
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, GR_LineStyle& style)
{
    unsigned char type = 0;
    store >> type;
    // Tested before the cast further down, so that no value outside the enum gets into a style.
    if (type > GR_LineStyle::ThickLine)
        store.ThrowDamaged();
    float thickness = 0.0f;
    bool flag = true;
    // Three layouts meet here: version 22 has a one-byte thickness, version 23 a float without a
    // flag, version 60 a float with one.
    if (store.GetFileVersion() >= 23) {
        store >> thickness;
        if (!std::isfinite(thickness))
            store.ThrowDamaged();
        if (store.GetFileVersion() >= 60)
            store >> flag;
    } else {
        unsigned char narrow = 0;
        store >> narrow;
        thickness = narrow;
    }
    CM_ColorId_t color(0);
    store >> color;
    GR_LineStyle::LineType lineType = static_cast<GR_LineStyle::LineType>(type);
    if (color == CM_ColorId_t(0) && lineType != GR_LineStyle::NoLine)
        color = CM_ColorId_t(-1);
    // The constructor applies the thickness rule as well, so a stored 0.3 arrives as a ThinLine of
    // thickness 0.
    style = GR_LineStyle(lineType, color, thickness, flag);
    return store;
}
