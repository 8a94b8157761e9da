/*
 * Keeps the positions taken by collected boxes, sorted per side, and tells how far a tested box
 * must move to meet one of them. A caller sets the threshold, the distance and the modes, calls
 * Add for each standing box, then calls Test and reads the shifts and marked sides from GetResult.
 * Clear drops the boxes and the result but keeps the settings.
 */
#pragma once
// Snapping of a moving box onto the sides and centres of collected boxes
// (alignment) or to a fixed spacing from a neighbour (spacing).

#include "vector/geometry/GR_Geometry.h"

#include <list>
#include <map>

class GR_SnapData {
public:
    // Single bits, so that several sides can go to Test as one mask, such as MinX | MaxX = 5.
    enum Side : int {
        MinX = 1,
        CenterX = 2,
        MaxX = 4,
        MinY = 8,
        CenterY = 16,
        MaxY = 32,
        AllSides = 63
    };
    enum Mode : int { Alignment = 1, Spacing = 2 };

    using BoxList = std::list<GR_Box2d>;
    using PositionMap = std::map<double, BoxList>;

    class Result {
    public:
        Result();
        Result(const Result&) = default;
        Result& operator=(const Result&) = default;
        virtual ~Result() = default;

        bool bHasSnap();
        bool bHasHorizontalSnap();
        bool bHasVerticalSnap();

        std::map<Side, int> kinds;  // bit 1 aligned, bit 2 spaced
        std::map<Side, BoxList> alignedBoxes;
        std::map<Side, BoxList> spacedBoxes;
        double xCorrection = 0.0;
        double yCorrection = 0.0;
    };

    GR_SnapData();
    virtual ~GR_SnapData() = default;

    void SetThreshold(int threshold);
    int GetThreshold() const { return m_threshold; }
    void SetDistanceBetween(int distance);
    int GetDistanceBetween() const { return m_distanceBetween; }
    void SetSnappingModes(int modes) { m_modes = modes; }
    int GetSnappingModes() const { return m_modes; }
    void Clear();
    void Add(const GR_Box2d& box);
    bool Test(const GR_Box2d& box, int alignSides, int spacingSides);
    // A reference to the one stored result, which the next Test or Clear writes over.
    const Result& GetResult() const { return m_result; }
    const std::map<Side, PositionMap>& GetPositions() const { return m_positions; }

    static double GetSidePos(Side side, const GR_Box2d& box);
    static BoxList GetBoxLstIntersected(const GR_Box2d& box, const BoxList& list, bool alongX);
    static bool IsBoxIntersected(const GR_Box2d& box, const BoxList& list, bool alongX);
    static void Add_priv(const GR_Box2d& box, double position, PositionMap& map);
    double MinDist(Side side, const GR_Box2d& box, double offset, bool useBoxes, const PositionMap& map,
                   BoxList& out) const;
    void ComputeRes(const std::map<Side, double>& aligned, const std::map<Side, double>& spaced,
                    Result& res) const;

    // A distance as a whole number of units: |d| truncated toward zero.
    static int IntDistance(double d);

private:
    int m_threshold = 60;
    int m_distanceBetween = 150;
    // No mode is set at first, so Test reports no snap until SetSnappingModes is called.
    int m_modes = 0;
    std::map<Side, PositionMap> m_positions;
    Result m_result;
};
