/*
 * Converts the two SWF transforms between floats or shorts in memory and the bit-packed records of
 * a file, and does their arithmetic. Each group of terms is written with one bit width taken from
 * its largest magnitude, so the whole group must be known before its first bit goes out. A group
 * that equals the identity can be left out behind a flag bit. The matrix writer ends on a byte
 * boundary; the colour writer leaves the bit position open for its caller.
 */
#include "swf/flaTypes.h"

#include "swf/flaDump.h"
#include "swf/flaRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int32_t fixed(double v)
{
    const double t = std::trunc(v);
    // Only a NaN differs from itself. It would pass through the clamp, and casting it to an
    // integer is undefined.
    if (!(t == t))
        return 0;
    // A magnitude below 2^30 needs at most 31 signed bits, the largest width a 5-bit field can
    // state.
    return static_cast<int32_t>(std::clamp(t, -1073741823.0, 1073741823.0));
}

void pair(flaDump& dump, int32_t first, int32_t second)
{
    const int n = flaDump::GetSignedBitNumber(std::max(std::fabs(double(first)), std::fabs(double(second))));
    dump.UnsignedBits(static_cast<uint32_t>(n), 5);
    dump.SignedBits(first, n);
    dump.SignedBits(second, n);
}

} // namespace

void flaMatrix::ReadFromFile(flaRead& reader)
{
    MATRIX m;
    reader.GetMatrix(&m);
    a = float(m.scaleX / 65536.0);
    d = float(m.scaleY / 65536.0);
    b = float(m.rotateSkew0 / 65536.0);
    c = float(m.rotateSkew1 / 65536.0);
    tx = float(m.translateX) * reader.GetScale();
    ty = float(m.translateY) * reader.GetScale();
}

void flaMatrix::DumpInFile(flaDump& dump) const
{
    const int32_t sa = fixed(double(a) * 65536.0), sd = fixed(double(d) * 65536.0);
    // Compared after conversion, so a scale of 1.000001 truncates to 65536 and counts as none.
    const bool scale = sa != 65536 || sd != 65536;
    dump.Bit(scale);
    if (scale)
        pair(dump, sa, sd);
    const int32_t rb = fixed(double(b) * 65536.0), rc = fixed(double(c) * 65536.0);
    const bool rotate = rb != 0 || rc != 0;
    dump.Bit(rotate);
    if (rotate)
        pair(dump, rb, rc);
    // Twenty twips to a pixel: with a scale of 550, a tx of 0.5 becomes 5500.
    const double k = 20.0 * double(dump.GetScale());
    pair(dump, fixed(double(tx) * k), fixed(double(ty) * k));
    dump.WriteZeroToAlignBlock();
}

void flaColorXForm::ReadFromFile(flaRead& reader, bool withAlpha)
{
    CXFORM x;
    reader.GetCxform(&x, withAlpha, hasMult, hasAdd);
    for (int i = 0; i < 4; ++i) {
        mult[i] = static_cast<short>(x.mult[i]);
        add[i] = static_cast<short>(x.add[i]);
    }
}

void flaColorXForm::DumpInFile(flaDump& dump) const
{
    const auto term = [](short v) { return std::clamp<int32_t>(v, -16383, 16383); };
    // Only present groups widen the field; Reset clears the flags but leaves old numbers in the
    // arrays.
    double largest = 0;
    for (int i = 0; i < 4; ++i) {
        if (hasMult)
            largest = std::max(largest, std::fabs(double(term(mult[i]))));
        if (hasAdd)
            largest = std::max(largest, std::fabs(double(term(add[i]))));
    }
    const int n = flaDump::GetSignedBitNumber(largest);
    // The flags go add first, while the terms below go multiply first.
    dump.Bit(hasAdd);
    dump.Bit(hasMult);
    dump.UnsignedBits(static_cast<uint32_t>(n), 4);
    if (hasMult)
        for (short v : mult)
            dump.SignedBits(term(v), n);
    if (hasAdd)
        for (short v : add)
            dump.SignedBits(term(v), n);
}

void flaMatrix::Multiply(const flaMatrix& m, const flaMatrix& n)
{
    const flaMatrix r(m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,
                      m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d,
                      m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty);
    *this = r;
}

bool flaMatrix::operator==(const flaMatrix& other) const
{
    // Comparing bytes also makes a NaN equal to itself, which float comparison would not.
    const float mine[6] = {a, b, c, d, tx, ty};
    const float theirs[6] = {other.a, other.b, other.c, other.d, other.tx, other.ty};
    return std::memcmp(mine, theirs, sizeof mine) == 0;
}

flaColorXForm::flaColorXForm(short redMult, short greenMult, short blueMult, short alphaMult,
                             short redAdd, short greenAdd, short blueAdd, short alphaAdd)
    : mult{redMult, greenMult, blueMult, alphaMult}, add{redAdd, greenAdd, blueAdd, alphaAdd}
{
    for (int i = 0; i < 4; ++i) {
        hasMult = hasMult || mult[i] != 256;
        hasAdd = hasAdd || add[i] != 0;
    }
}

bool flaColorXForm::Equal(const flaColorXForm& other) const
{
    // A present group of identity terms still differs from an absent one.
    if (hasMult != other.hasMult || hasAdd != other.hasAdd)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (hasMult && mult[i] != other.mult[i])
            return false;
        if (hasAdd && add[i] != other.add[i])
            return false;
    }
    return true;
}

void flaColorXForm::Compose(const flaColorXForm& inner)
{
    // Add terms first: they scale by this transform's multiply terms as they
    // are before the multiply terms change. ÷ 256 truncates toward zero.
    if (inner.hasAdd) {
        for (int i = 0; i < 4; ++i) {
            // With outer multiply 128 and add 10, an inner add of 50 gives 10 + 128 × 50 ÷ 256 =
            // 35. An absent group's stored numbers must not count, so hasAdd is raised only after
            // the loop.
            const int outerAdd = hasAdd ? add[i] : 0;
            const int scaled = hasMult ? int(mult[i]) * int(inner.add[i]) / 256 : int(inner.add[i]);
            add[i] = static_cast<short>(outerAdd + scaled);
        }
        hasAdd = true;
    }
    if (inner.hasMult) {
        for (int i = 0; i < 4; ++i)
            mult[i] = hasMult ? static_cast<short>(int(mult[i]) * int(inner.mult[i]) / 256) : inner.mult[i];
        hasMult = true;
    }
}
