#pragma once
// Small builders shared by the motion tests.

#include "motion/CFunctionBase.h"
#include "motion/CInterpolation.h"
#include "motion/CSpline.h"

#include <initializer_list>
#include <utility>
#include <vector>

// A linear function with the given (frame, value) keys.
inline CInterpolation* MakeLinear(std::initializer_list<std::pair<double, double>> keys, float def = 0.0f)
{
    auto* f = new CInterpolation();
    f->setDefaultValue(def);
    for (auto [frame, value] : keys)
        f->AddPoint(true, false, frame, value, false);
    return f;
}

// A spline whose keys have both handles on the key (straight segments).
inline CSpline* MakeStraightSpline(std::initializer_list<std::pair<double, double>> keys)
{
    auto* f = new CSpline();
    for (auto [frame, value] : keys)
        f->AddPoint(true, false, frame, value, false);
    return f;
}

inline std::vector<double> Frames(const CFunctionBase& f)
{
    std::vector<double> out;
    for (const CFunctionPoint* p : f.GetPointList())
        out.push_back(p->GetFrame());
    return out;
}

inline std::vector<double> Values(const CFunctionBase& f)
{
    std::vector<double> out;
    for (const CFunctionPoint* p : f.GetPointList())
        out.push_back(p->GetValue());
    return out;
}

inline std::vector<short> Numbers(const CFunctionBase& f)
{
    std::vector<short> out;
    for (const CFunctionPoint* p : f.GetPointList())
        out.push_back(p->GetPointNumber());
    return out;
}
