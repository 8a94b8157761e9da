#include "swf/flaTypes.h"

#include <cstring>

void flaMatrix::Multiply(const flaMatrix& m, const flaMatrix& n)
{
    const flaMatrix r(m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,
                      m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d,
                      m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty);
    *this = r;
}

bool flaMatrix::operator==(const flaMatrix& other) const
{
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
