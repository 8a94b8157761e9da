#pragma once

#include "canvas/software/SR_Colour.h"

class GR_Point2d;

// The colour of a filled area at a raster position (a pixel's top-left corner).
class SR_Shader {
public:
    virtual ~SR_Shader() = default;
    virtual void Shade(const GR_Point2d& p, SR_Colour& out) const = 0;
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual bool IsConstant() const { return false; }
    virtual void SetAdditiveColourTransform(float, float, float, float) {}
    virtual void SetMultiplicativeColourTransform(float, float, float, float) {}

    // The shader can return alpha below 1: its pixels take the translucent path.
    bool MayProduceAlpha() const { return m_mayProduceAlpha; }

protected:
    bool m_mayProduceAlpha = false;
};

class SR_ConstantShader : public SR_Shader {
public:
    explicit SR_ConstantShader(const SR_Colour& c) : m_colour(c) { m_mayProduceAlpha = c.alpha < 1.0f; }
    void Shade(const GR_Point2d&, SR_Colour& out) const override { out = m_colour; }
    bool IsConstant() const override { return true; }
    const SR_Colour& GetColour() const { return m_colour; }

private:
    SR_Colour m_colour;
};
