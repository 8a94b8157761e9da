#pragma once
// Gradient stops and an affine screen matrix shared by the shader tests.

#include "canvas/software/SR_Colour.h"
#include "canvas/software/SR_Shader.h"

#include <vector>

using Stops = std::vector<SR_GradientShader::ColourPos>;

// A stop at pos of the colour r, g, b, a (not premultiplied).
inline SR_GradientShader::ColourPos Stop(float pos, float r, float g, float b, float a = 1.0f)
{
    SR_GradientShader::ColourPos s;
    s.colour = SR_ColourNonPreMul(b, g, r, a);
    s.position = pos;
    return s;
}

// A screen matrix that shears, scales and moves: a row's terms move every
// column's parameter.
inline SR_Matrix ShearedScreen()
{
    SR_Matrix m;
    m.m[0][0] = 0.75;
    m.m[1][0] = 0.3;
    m.m[0][1] = -0.2;
    m.m[1][1] = 1.25;
    m.m[3][0] = -13.5;
    m.m[3][1] = 7.25;
    return m;
}
