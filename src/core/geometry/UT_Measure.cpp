/*
 * Converts angles and scene coordinates by multiplying the held number with a factor from a table
 * indexed by the held unit and the requested unit. Setting a value stores it as given together
 * with its unit, and the conversion happens at each read, so reading in several units adds no
 * rounding to what is held. The angle table is constant; each coordinate object fills its own
 * table in its constructor.
 */
#include "core/geometry/UT_Measure.h"

#include <cmath>

const float UT_COORDINATE_WORLD_SIZE = 5000.0f;
const float UT_COORDINATE_24_FIELD_SIZE = 5000.0f;

namespace {

const double kAngleTable[2][2] = {
    {1.0, 0.0174532925199433},
    {57.29577951308232, 1.0},
};

} // namespace

void UT_Angle::SetValue(double value, Units unit)
{
    m_value = value;
    m_heldUnit = unit;
}

double UT_Angle::GetValue(Units unit) const
{
    if (m_heldUnit < 0 || m_heldUnit > 1 || unit < 0 || unit > 1)
        return m_value;
    return m_value * kAngleTable[m_heldUnit][unit];
}

UT_Coordinate::UT_Coordinate()
{
    // The world is 5000 units wide and 12 inches wide at 24 fields; single
    // precision as the world size itself is a float.
    const float W = 5000.0f;
    const float Ff = W / 24.0f;
    const double F = Ff;
    const double t = std::tan(0.261903);

    m_ewFieldInches = 0.5;
    m_nsFieldInches = 0.375;
    m_fbFieldInches = 2500.0 / t / 12.0 / (2.0 * F);
    m_ewFieldWorld = F;
    m_nsFieldWorld = 0.75 * F;
    m_fbFieldWorld = 2.0 * (2500.0 / t * F / 12.0 / (2.0 * F));

    const double fbIn = m_fbFieldInches;
    const double fbWu = m_fbFieldWorld;
    // Rows and columns follow the order of the Units enum, so both must change together. The zeros
    // between field units are filled in below: east-west to north-south becomes 0.5 * 2.6667 =
    // 1.3333.
    const double table[kUnitCount][kUnitCount] = {
        {1.0, 0.39370078740157477, F / 1.27, 0.7874015748031495, 1.0498687664041995, 1.0 / (fbIn * 2.54)},
        {2.54, 1.0, 2.0 * F, 2.0, 2.6666666666666665, 1.0 / fbIn},
        {2.54 / (2.0 * F), 1.0 / (2.0 * F), 1.0, 1.0 / F, 1.0 / (0.75 * F), 1.0 / fbWu},
        {1.27, 0.5, F, 1.0, 0.0, 0.0},
        {0.9525, 0.375, 0.75 * F, 0.0, 1.0, 0.0},
        {fbIn * 2.54, fbIn, fbWu, 0.0, 0.0, 1.0},
    };
    for (int r = 0; r < kUnitCount; ++r)
        for (int c = 0; c < kUnitCount; ++c)
            m_table[r][c] = table[r][c];
    // Between two different field units there is no direct factor: go through
    // inches, which every field unit converts to and from.
    for (int r = eEastWestFields; r <= eForwardBackFields; ++r)
        for (int c = eEastWestFields; c <= eForwardBackFields; ++c)
            if (r != c)
                m_table[r][c] = m_table[r][eInches] * m_table[eInches][c];
}

void UT_Coordinate::SetValue(double value, Units unit)
{
    m_value = value;
    m_heldUnit = unit;
}

double UT_Coordinate::GetConversion(Units from, Units to) const
{
    // A factor of 1 makes GetValue return the held number unchanged.
    if (from < 0 || from >= kUnitCount || to < 0 || to >= kUnitCount)
        return 1.0;
    return m_table[from][to];
}

double UT_Coordinate::GetValue(Units unit) const
{
    return m_value * GetConversion(m_heldUnit, unit);
}
