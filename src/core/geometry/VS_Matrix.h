#pragma once
// Single-precision 4 x 4 matrices and 3-component vectors laid out the way
// OpenGL loads them: points are row vectors multiplied on the left,
// (x', y', z', w') = (x, y, z, 1) x M, element (r, c) at index 4r + c, and the
// translation in m[12], m[13], m[14]. A x B applies A first.

class VS_Vector {
public:
    VS_Vector() = default;
    VS_Vector(float px, float py, float pz) : x(px), y(py), z(pz) {}

    VS_Vector operator+(const VS_Vector& o) const { return VS_Vector(x + o.x, y + o.y, z + o.z); }
    VS_Vector operator-(const VS_Vector& o) const { return VS_Vector(x - o.x, y - o.y, z - o.z); }
    VS_Vector operator-() const { return VS_Vector(-x, -y, -z); }
    // A zero factor or divisor gives the zero vector.
    VS_Vector operator*(float s) const;
    VS_Vector operator/(float s) const;
    bool operator==(const VS_Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const VS_Vector& o) const { return !(*this == o); }

    float Magnitude() const;
    // Divides by the magnitude; the zero vector stays zero.
    VS_Vector& Normalize();

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

float DotProduct(const VS_Vector& a, const VS_Vector& b);
VS_Vector CrossProduct(const VS_Vector& a, const VS_Vector& b);

class VS_Matrix {
public:
    // The elements are left unset, as with a plain array.
    VS_Matrix() {}
    VS_Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
              float m9, float m10, float m11, float m12, float m13, float m14, float m15);
    explicit VS_Matrix(const float values[16]);
    VS_Matrix(const VS_Matrix& o);
    VS_Matrix& operator=(const VS_Matrix& o);
    // All 64 bytes equal.
    bool operator==(const VS_Matrix& o) const;
    bool operator!=(const VS_Matrix& o) const { return !(*this == o); }

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    float Get(int row, int col) const { return m[4 * row + col]; }

    // this = A x B. Either argument may be this matrix itself.
    void MatrixMult(const VS_Matrix& A, const VS_Matrix& B);
    // this x B.
    VS_Matrix operator*(const VS_Matrix& B) const;

    // In place: this = this x N.
    void Scale(float sx, float sy, float sz);
    void RotateZ(float angle);
    void SkewX(float angle);
    void SkewY(float angle);
    void Translate(const VS_Vector& v);
    void Translate(float x, float y, float z);

    // Builders; angles in radians.
    void IdentityMatrix();
    void ScaleMatrix(float sx, float sy, float sz);
    void ScaleMatrix(float s);
    void ScaleMatrix(const VS_Vector& s);
    void TranslateMatrix(float x, float y, float z);
    void TranslateMatrix(const VS_Vector& t);
    void RotateZMatrix(float angle);
    void SkewingXMatrix(float angle);
    void SkewingYMatrix(float angle);
    // Left, right, top, bottom, near, far.
    void OrthoMatrix(float a, float b, float c, float d, float n, float f);
    void FrustumMatrix(float a, float b, float c, float d, float n, float f);
    // Look from eye at target, up giving the vertical, then roll about the view axis.
    void ViewMatrix(const VS_Vector& eye, const VS_Vector& target, const VS_Vector& up, float roll);

    static VS_Matrix CreateIdentity();
    static VS_Matrix CreateTranslate(const VS_Vector& t);
    static VS_Matrix CreateScale(const VS_Vector& s);

    // Sets this to the inverse of m (LU decomposition with scaled partial
    // pivoting) and returns true; false, leaving this unchanged, when m is
    // singular. m may be this matrix itself.
    bool MatrixInverse(const VS_Matrix& m);

    // The point (x'/w', y'/w', z'/w'); callers test TransformVectorWouldFail first.
    VS_Vector TransformVector(const VS_Vector& v) const;
    bool TransformVectorWouldFail(const VS_Vector& v) const;
    void TransformVector2D(double x, double y, double* rx, double* ry) const;
    // A direction: the transformed point minus the transformed origin.
    VS_Vector TransformFloatingVector(const VS_Vector& v) const;
    void TransformFloatingVector2d(double x, double y, double* rx, double* ry) const;

    VS_Vector GetTranslation() const { return VS_Vector(m[12], m[13], m[14]); }
    VS_Vector GetScaling() const { return VS_Vector(m[0], m[5], m[10]); }
    void GetScalingAndRotation(VS_Vector& scale, float& angle) const;

    float m[16];
};
