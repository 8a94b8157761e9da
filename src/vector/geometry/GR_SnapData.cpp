/*
 * Finds how far a moving box must shift in x and y so that a side or centre line meets a position
 * collected from other boxes, or keeps a set distance from one. Add files each box under its six
 * positions, in sorted maps that merge nearly equal keys. Test lets MinDist search one side at a
 * time, for alignment and for spacing; ComputeRes then picks the smallest shift on each axis and
 * marks the sides that agree with it. Distances are compared in whole units, as IntDistance gives
 * them.
 */
#include "vector/geometry/GR_SnapData.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const GR_SnapData::Side kSides[] = {GR_SnapData::MinX, GR_SnapData::CenterX, GR_SnapData::MaxX,
                                    GR_SnapData::MinY, GR_SnapData::CenterY, GR_SnapData::MaxY};

bool IsVertical(GR_SnapData::Side side)
{
    return side == GR_SnapData::MinY || side == GR_SnapData::CenterY || side == GR_SnapData::MaxY;
}

int AbsInt(int v) { return v == INT_MIN ? INT_MAX : std::abs(v); }

}  // namespace

int GR_SnapData::IntDistance(double d)
{
    // Saturated: a distance beyond the int range (or not a number) is "very far".
    double a = std::fabs(d);
    if (!(a < 2147483647.0))
        return INT_MAX;
    return int(a);
}

// ---- Result ----------------------------------------------------------------

GR_SnapData::Result::Result()
{
    for (Side s : kSides) {
        kinds[s] = 0;
        alignedBoxes[s];
        spacedBoxes[s];
    }
}

bool GR_SnapData::Result::bHasSnap() { return bHasHorizontalSnap() || bHasVerticalSnap(); }

bool GR_SnapData::Result::bHasHorizontalSnap()
{
    return kinds[MinX] != 0 || kinds[CenterX] != 0 || kinds[MaxX] != 0;
}

bool GR_SnapData::Result::bHasVerticalSnap()
{
    return kinds[MinY] != 0 || kinds[CenterY] != 0 || kinds[MaxY] != 0;
}

// ---- GR_SnapData -------------------------------------------------------------

GR_SnapData::GR_SnapData()
{
    for (Side s : kSides)
        m_positions[s];
}

void GR_SnapData::SetThreshold(int threshold) { m_threshold = AbsInt(threshold); }
void GR_SnapData::SetDistanceBetween(int distance) { m_distanceBetween = AbsInt(distance); }

void GR_SnapData::Clear()
{
    // Only the inner maps are emptied. The six side keys must stay, because Add walks the existing
    // entries and would file nothing without them.
    for (auto& entry : m_positions)
        entry.second.clear();
    m_result = Result();
}

void GR_SnapData::Add(const GR_Box2d& box)
{
    for (auto& entry : m_positions)
        Add_priv(box, GetSidePos(entry.first, box), entry.second);
}

double GR_SnapData::GetSidePos(Side side, const GR_Box2d& box)
{
    switch (side) {
    case MinX:
        return box.GetMin().x;
    case CenterX:
        return box.GetCenter().x;
    case MaxX:
        return box.GetMax().x;
    case MinY:
        return box.GetMin().y;
    case CenterY:
        return box.GetCenter().y;
    case MaxY:
        return box.GetMax().y;
    default:
        return 0.0;
    }
}

GR_SnapData::BoxList GR_SnapData::GetBoxLstIntersected(const GR_Box2d& box, const BoxList& list, bool alongX)
{
    BoxList out;
    for (const GR_Box2d& c : list) {
        bool overlap = alongX ? (c.GetMin().x < box.GetMax().x && c.GetMax().x > box.GetMin().x)
                              : (c.GetMin().y < box.GetMax().y && c.GetMax().y > box.GetMin().y);
        if (overlap)
            out.push_back(c);
    }
    return out;
}

bool GR_SnapData::IsBoxIntersected(const GR_Box2d& box, const BoxList& list, bool alongX)
{
    return !GetBoxLstIntersected(box, list, alongX).empty();
}

void GR_SnapData::Add_priv(const GR_Box2d& box, double p, PositionMap& M)
{
    double key = p;
    // With no exact key, p joins the nearest key whose truncated distance is at most 2, which
    // admits anything under 3. With keys 100 and 105, a position of 102.9 is 2 from both after
    // truncation, and the tie goes to the lower key, 100.
    if (M.find(p) == M.end()) {
        auto u = M.upper_bound(p);
        if (u == M.end()) {
            if (!M.empty()) {
                double last = M.rbegin()->first;
                if (IntDistance(last - p) <= 2)
                    key = last;
            }
        } else if (u == M.begin()) {
            if (IntDistance(u->first - p) <= 2)
                key = u->first;
        } else {
            auto v = std::prev(u);
            int du = IntDistance(u->first - p);
            int dv = IntDistance(v->first - p);
            if (du < dv) {
                if (du <= 2)
                    key = u->first;
            } else if (dv <= 2) {
                key = v->first;
            }
        }
    }
    M[key].push_back(box);
}

double GR_SnapData::MinDist(Side side, const GR_Box2d& box, double offset, bool useBoxes, const PositionMap& M,
                            BoxList& out) const
{
    // The returned shift is the found key minus K. For spacing, a box with its minimum x at 400
    // and an offset of -150 gives K = 250; a neighbour ending at 240 gives -10, which moves the
    // box to 390, 150 away.
    const double K = GetSidePos(side, box) + offset;
    // R stands for "nothing found": at ten times the threshold, ComputeRes cannot mark it as a
    // snap.
    const double R = 10.0 * double(m_threshold);
    const bool alongX = IsVertical(side);
    // Spacing counts only a neighbour that faces the box, so an x position needs an overlap in y,
    // and a y position an overlap in x.
    auto suitable = [&](PositionMap::const_iterator it) {
        return !useBoxes || IsBoxIntersected(box, it->second, alongX);
    };
    if (M.empty())
        return R;
    auto exact = M.find(K);
    if (exact != M.end() && suitable(exact))
        return R;  // a side already on a position does not snap

    auto u = M.upper_bound(K);
    if (useBoxes)
        while (u != M.end() && !suitable(u))
            ++u;

    PositionMap::const_iterator answer;
    if (u == M.end()) {
        auto it = std::prev(M.end());
        if (useBoxes) {
            while (!suitable(it) && it != M.begin())
                --it;
            if (!suitable(it))
                return R;
        }
        answer = it;
    } else if (u == M.begin()) {
        if (!suitable(u))
            return R;
        answer = u;
    } else {
        // K lies between two keys: the nearer one wins, and on a tie the lower. v can stop at the
        // first key without being suitable, and then u is taken.
        auto v = std::prev(u);
        if (useBoxes)
            while (!suitable(v) && v != M.begin())
                --v;
        if (!suitable(v))
            answer = u;
        else
            answer = IntDistance(u->first - K) < IntDistance(v->first - K) ? u : v;
    }
    out = useBoxes ? GetBoxLstIntersected(box, answer->second, alongX) : answer->second;
    return answer->first - K;
}

void GR_SnapData::ComputeRes(const std::map<Side, double>& A, const std::map<Side, double>& S, Result& res) const
{
    const double far = 10.0 * double(m_threshold);
    res.xCorrection = far;
    res.yCorrection = far;
    for (const auto& [side, a] : A) {
        double v = a;
        auto s = S.find(side);
        if (s != S.end() && IntDistance(s->second) < IntDistance(v))
            v = s->second;
        double& c = IsVertical(side) ? res.yCorrection : res.xCorrection;
        if (IntDistance(v) < IntDistance(c))
            c = v;
    }
    for (const auto& [side, a] : A) {
        int kind = 0;
        const double c = IsVertical(side) ? res.yCorrection : res.xCorrection;
        const int ic = IntDistance(c);
        // Sides within 4 units of the chosen shift are marked along with it. With a threshold of
        // 60 and a shift of 12, a side at 15 is marked too, while a smallest shift of 60 marks
        // nothing on its axis.
        if (std::abs(IntDistance(a) - ic) <= 4 && ic < m_threshold)
            kind |= 1;
        auto s = S.find(side);
        if (s != S.end() && std::abs(IntDistance(s->second) - ic) <= 4 && ic < m_threshold)
            kind |= 2;
        res.kinds[side] = kind;
    }
}

bool GR_SnapData::Test(const GR_Box2d& box, int alignSides, int spacingSides)
{
    alignSides &= AllSides;
    spacingSides &= AllSides;
    // Add fills all six maps together, so they are empty together, and a side's own map also
    // answers for the opposite map that spacing searches.
    for (const auto& [side, map] : m_positions) {
        if (map.empty()) {
            alignSides &= ~int(side);
            spacingSides &= ~int(side);
        }
    }
    // An unsearched side stands at twice the threshold. Without a snap the correction can still
    // hold such a value, 120 for a threshold of 60, so it counts only where kinds has a mark on
    // that axis.
    const double twice = 2.0 * double(m_threshold);
    const double D = double(m_distanceBetween);
    std::map<Side, double> A;
    for (Side side : kSides) {
        if ((alignSides & side) && (m_modes & Alignment))
            A[side] = MinDist(side, box, 0.0, false, m_positions[side], m_result.alignedBoxes[side]);
        else
            A[side] = twice;
    }
    struct SpacingSearch {
        Side side;
        double offset;
        Side against;
    };
    // A gap lies between facing sides, so MinX is tested against the MaxX of neighbours and the
    // reverse; centres have no spacing.
    const SpacingSearch spacing[] = {{MinX, -D, MaxX}, {MaxX, D, MinX}, {MinY, -D, MaxY}, {MaxY, D, MinY}};
    std::map<Side, double> S;
    for (const SpacingSearch& sp : spacing) {
        if ((spacingSides & sp.side) && (m_modes & Spacing))
            S[sp.side] = MinDist(sp.side, box, sp.offset, true, m_positions[sp.against],
                                 m_result.spacedBoxes[sp.side]);
        else
            S[sp.side] = twice;
    }
    ComputeRes(A, S, m_result);
    return m_result.bHasSnap();
}
