#pragma once
// Values with a unit that can be read in another unit: angles, scene
// coordinates and plain numbers. The display unit is a preference of the
// editing field; it never changes the value held.

// Width of the world of a drawing and of a 24-field grid, in world units.
extern const float UT_COORDINATE_WORLD_SIZE;
extern const float UT_COORDINATE_24_FIELD_SIZE;

class UT_Angle {
public:
    enum Units : int { eDegrees = 0, eRadians = 1 };

    UT_Angle() = default;
    virtual ~UT_Angle() = default;

    // Keeps the value and the unit it is given in.
    void SetValue(double value, Units unit);
    // The value converted to unit; a unit outside the table reads the value as held.
    double GetValue(Units unit) const;
    void SetUnit(Units unit) { m_displayUnit = unit; }
    Units GetUnit() const { return m_displayUnit; }

private:
    double m_value = 0.0;
    Units m_displayUnit = eDegrees;
    Units m_heldUnit = eDegrees;
};

class UT_Coordinate {
public:
    enum Units : int {
        eCentimeters = 0,
        eInches = 1,
        eWorldUnits = 2,
        eEastWestFields = 3,
        eNorthSouthFields = 4,
        eForwardBackFields = 5,
    };
    static constexpr int kUnitCount = 6;

    UT_Coordinate();
    virtual ~UT_Coordinate() = default;

    void SetValue(double value, Units unit);
    double GetValue(Units unit) const;
    void SetUnit(Units unit) { m_displayUnit = unit; }
    Units GetUnit() const { return m_displayUnit; }

    // Field sizes computed by the constructor.
    double GetEastWestFieldInches() const { return m_ewFieldInches; }
    double GetNorthSouthFieldInches() const { return m_nsFieldInches; }
    double GetForwardBackFieldInches() const { return m_fbFieldInches; }
    double GetEastWestFieldWorld() const { return m_ewFieldWorld; }
    double GetNorthSouthFieldWorld() const { return m_nsFieldWorld; }
    double GetForwardBackFieldWorld() const { return m_fbFieldWorld; }
    // The factor from unit from to unit to.
    double GetConversion(Units from, Units to) const;

private:
    double m_value = 0.0;
    Units m_displayUnit = eInches;
    Units m_heldUnit = eInches;
    double m_ewFieldInches = 0, m_nsFieldInches = 0, m_fbFieldInches = 0;
    double m_ewFieldWorld = 0, m_nsFieldWorld = 0, m_fbFieldWorld = 0;
    double m_table[kUnitCount][kUnitCount] = {};
};

class UT_Number {
public:
    // 0: a whole number; any other value: a number with decimals.
    enum Units : int { eInteger = 0, eDecimal = 1 };

    UT_Number() = default;
    virtual ~UT_Number() = default;

    void SetValue(double value) { m_value = value; }
    double GetValue() const { return m_value; }
    void SetUnit(Units unit) { m_unit = unit; }
    Units GetUnit() const { return m_unit; }

private:
    double m_value = 0.0;
    Units m_unit = eInteger;
};
