#pragma once

#include "canvas/software/SR_Colour.h"

#include <mutex>

class GR_Point2d;

// The colour of a filled area at a raster position (a pixel's top-left corner).
class SR_Shader {
public:
    virtual ~SR_Shader() = default;
    virtual void Shade(const GR_Point2d& p, SR_Colour& out) const = 0;
    // The colours of the pixels at columns[0] to columns[n - 1] of one row,
    // each as Shade gives it: shaders whose colour costs more than the call
    // take a row's pixels together.
    virtual void ShadeColumns(const int* columns, int n, double row, SR_Colour* out) const;
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual bool IsConstant() const { return false; }
    virtual void SetAdditiveColourTransform(float, float, float, float) {}
    virtual void SetMultiplicativeColourTransform(float, float, float, float) {}

    // The shader can return alpha below 1: its pixels take the translucent path.
    bool MayProduceAlpha() const { return m_mayProduceAlpha; }

    // Whether rows may be shaded with this shader on several threads at once;
    // shaders that are not are used under SerialMutex (Lock to Unlock).
    virtual bool IsThreadSafe() const { return true; }
    static std::mutex& SerialMutex();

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

#include "vector/geometry/GR_Geometry.h"

#include <memory>
#include <vector>

class VS_Matrix;

struct SR_Vector3D {
    double x = 0.0, y = 0.0, z = 0.0;
    SR_Vector3D() = default;
    SR_Vector3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
    static SR_Vector3D CrossProduct(const SR_Vector3D& a, const SR_Vector3D& b)
    {
        return SR_Vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
};

// A 4 x 4 double matrix for row vectors: p maps to (p, 1) x M divided by the fourth coordinate.
class SR_Matrix {
public:
    enum MODE { eScale = 0, eTranslation = 1 };

    SR_Matrix();  // identity
    SR_Matrix(MODE mode, double a, double b, double c);

    void MatrixMult(const SR_Matrix& A, const SR_Matrix& B);
    void MatrixMult(const VS_Matrix& A, const SR_Matrix& B);
    void MatrixMult(const VS_Matrix& A, const VS_Matrix& B);  // single precision products
    bool MatrixInverse(const SR_Matrix& m);
    void Translate(const SR_Vector3D& t);
    SR_Vector3D Transform(const SR_Vector3D& p) const;
    SR_Vector3D TransformFloatingVector(const SR_Vector3D& v) const;
    GR_Point2d Transform2D(double x, double y) const
    {
        // Transform of (x, y, 0) without its z; shaders call this for every
        // pixel, and an affine matrix (w exactly 1) needs no division.
        const double z = 0.0;
        const double tx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        const double ty = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        const double w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        if (w == 1.0)
            return GR_Point2d(tx, ty);
        return GR_Point2d(tx / w, ty / w);
    }
    GR_Point2d Transform2D(const GR_Vector2d& v) const;
    GR_Point2d TransformOrigin() const;

    double m[4][4];
};

// Straight-colour interpolation a + (b - a) x t.
void Mix(const SR_ColourNonPreMul& a, const SR_ColourNonPreMul& b, float t, SR_ColourNonPreMul& out);

// A shader evaluated in the fill's own space, with an optional colour transform.
class SR_TextureSpaceDependentShader : public SR_Shader {
public:
    SR_TextureSpaceDependentShader(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix)
        : m_screen(screenMatrix), m_texture(textureMatrix)
    {
    }
    void SetAdditiveColourTransform(float red, float green, float blue, float alpha) override;
    void SetMultiplicativeColourTransform(float red, float green, float blue, float alpha) override;

    GR_Point2d ScreenSpaceToTextureSpace(const GR_Point2d& p) const
    {
        const GR_Point2d s = m_screen.Transform2D(p.x, p.y);
        const GR_Matrix2x3& t = m_texture;
        return GR_Point2d(t.a * s.x + t.c * s.y + t.e, t.b * s.x + t.d * s.y + t.f);
    }
    void Transform(const SR_ColourNonPreMul& c, SR_Colour& out) const;
    bool IsColourTransformActive() const { return m_transformActive; }

protected:
    SR_Matrix m_screen;
    GR_Matrix2x3 m_texture;
    bool m_transformActive = false;
    float m_add[4] = {0, 0, 0, 0};   // red, green, blue (0..255), alpha (0..1)
    float m_mult[4] = {1, 1, 1, 1};  // red, green, blue, alpha
};

// Gives a shader a render context's colour transform: factors and terms in the
// order red, green, blue, alpha; the alpha term in units of 0..255.
void SetShaderColourTransform(const float factors[4], const float terms[4], SR_Shader& shader);

class SR_GradientShader : public SR_TextureSpaceDependentShader {
public:
    struct ColourPos {
        SR_ColourNonPreMul colour;
        float position = 0.0f;
    };
    SR_GradientShader(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix,
                      const std::vector<ColourPos>& stops, bool radial);

protected:
    // Inline: gradients call it for every pixel.
    float Parameter(const GR_Point2d& p) const
    {
        const GR_Point2d t = ScreenSpaceToTextureSpace(p);
        return static_cast<float>(m_radial ? t.GetDistance() : t.x);
    }
    // Parameter of the pixels at the given columns of one row, each the
    // same value Parameter gives.
    void Parameters(const int* columns, int n, double row, float* out) const;
    // Whether the screen matrix is affine and the row finite: Parameters
    // then takes the row's terms once.
    bool LinearAlongRows(double row) const;
    bool m_radial;
};

class SR_GradientShaderDual : public SR_GradientShader {
public:
    SR_GradientShaderDual(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix,
                          const std::vector<ColourPos>& stops, bool radial);
    void Shade(const GR_Point2d& p, SR_Colour& out) const override;
    void ShadeColumns(const int* columns, int n, double row, SR_Colour* out) const override;

private:
    void ColourAt(float x, SR_Colour& out) const;
    int ColoursAt(const float* x, int n, SR_Colour* out) const;
    void ColoursAlongRow(const int* columns, int n, double row, SR_Colour* out) const;

    float m_first = 0.0f, m_last = 0.0f, m_range = 0.0f;
    SR_ColourNonPreMul m_c0{0, 0, 0, 1}, m_c1{0, 0, 0, 1};
    // Kept from the stops: the channels' differences and both ends premultiplied.
    SR_ColourNonPreMul m_step{0, 0, 0, 0};
    SR_Colour m_p0, m_p1;
};

class SR_GradientShaderMultiple : public SR_GradientShader {
public:
    struct ColourTree {
        SR_ColourNonPreMul colour;
        float position = 0.0f;
        ColourTree* successor = nullptr;
        ColourTree* predecessor = nullptr;
        std::unique_ptr<ColourTree> left, right;

        void Search(float x, SR_ColourNonPreMul& out) const;
    };

    SR_GradientShaderMultiple(const GR_Matrix2x3& textureMatrix, const SR_Matrix& screenMatrix,
                              const std::vector<ColourPos>& stops, bool radial);
    ~SR_GradientShaderMultiple() override;
    void Shade(const GR_Point2d& p, SR_Colour& out) const override;
    void ShadeColumns(const int* columns, int n, double row, SR_Colour* out) const override;
    const ColourTree* GetTree() const { return m_tree.get(); }

private:
    void ColourAt(float x, SR_Colour& out) const;

    std::unique_ptr<ColourTree> m_tree;
};
