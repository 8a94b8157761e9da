#include "swf/export/FL_Info.h"

#include <cmath>
#include <limits>

namespace {

// Truncation towards zero; NaN gives 0 and what a short cannot hold is
// clamped (the plain conversion of such a float is undefined).
short ToShort(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<short>::min()))
        return std::numeric_limits<short>::min();
    if (t >= double(std::numeric_limits<short>::max()))
        return std::numeric_limits<short>::max();
    return short(t);
}

} // namespace

void FL_Info::LevelList::DeleteAllInfoPtrs()
{
    for (auto& entry : *this) {
        delete entry.second;
        entry.second = nullptr;
    }
    clear();
}

FL_Info::FL_Info()
{
    matrix.IdentityMatrix();
}

flaColorXForm FL_Info::GetFlaColorTransform() const
{
    return flaColorXForm(ToShort(256.0 * double(colourMultipliers[0])), ToShort(256.0 * double(colourMultipliers[1])),
                         ToShort(256.0 * double(colourMultipliers[2])), ToShort(256.0 * double(colourMultipliers[3])),
                         ToShort(colourOffsets[0]), ToShort(colourOffsets[1]), ToShort(colourOffsets[2]),
                         ToShort(colourOffsets[3]));
}
