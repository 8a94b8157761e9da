/*
 * Builds, places, compares and stores references to palette colours. A reference pairs a colour id
 * with a matrix, and a flag tells whether the matrix was really given. Moving a reference makes a
 * new object, since existing ones are shared. Matrix products here apply the left factor first, so
 * scale, rotate and translate read in the order they act.
 */
#include "vector/graphics/GR_Color.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/colour/CM_Texture.h"
#include "vector/graphics/CGraphicOps.h"

#include <QImage>

#include <cmath>

VZ_PERSISTENT_TYPE(GR_Color, 205, "GR_Color");

GR_Color::GR_Color() : m_id(kCM_NoColorId) {}

GR_Color::GR_Color(const CM_ColorId_t& id) : m_id(id) {}

GR_Color::GR_Color(const CM_ColorId_t& id, const GR_Matrix2x3& matrix)
    : m_id(id), m_matrix(matrix), m_matrixInitialized(true)
{
}

GR_Color::GR_Color(const CM_BaseColorObj* colour) : m_id(kCM_NoColorId)
{
    // A null colour leaves "NoColor" with no placement. Only kind 1 goes on to get a matrix, and
    // only if its first style has an image: 64 by 32 pixels give a scale of 640 by 320.
    if (!colour)
        return;
    m_id = colour->GetColorId();
    if (colour->GetKindOfColor() != 1)
        return;
    const CM_Texture* texture = dynamic_cast<const CM_Texture*>(colour);
    const QImage* image = texture ? texture->GetBitmap(texture->GetFirstStyle()) : nullptr;
    if (!image)
        return;
    m_matrix = GR_Matrix2x3::CreateScale(GR_Vector2d(10.0 * image->width(), 10.0 * image->height()));
    m_matrixInitialized = true;
}

GR_Color::GR_Color(const CM_BaseColorObj* colour, const GR_Matrix2x3& matrix) : m_id(kCM_NoColorId)
{
    // With a null colour the matrix is dropped as well.
    if (!colour)
        return;
    m_id = colour->GetColorId();
    m_matrix = matrix;
    m_matrixInitialized = true;
}

GR_Color::~GR_Color() = default;

UT_SharedPtr<GR_Color> GR_Color::CreateWith(const CM_ColorId_t& id) { return UT_SharedPtr<GR_Color>(new GR_Color(id)); }

UT_SharedPtr<GR_Color> GR_Color::CreateWith(const CM_ColorId_t& id, const GR_Matrix2x3& matrix)
{
    return UT_SharedPtr<GR_Color>(new GR_Color(id, matrix));
}

// The result counts as initialised even if c had no placement of its own, because m has now been
// applied to it.
UT_SharedPtr<GR_Color> GR_Color::CopyMovedVersion(const GR_Color* c, const GR_Matrix2x3& m)
{
    if (!c)
        return CreateWith(kCM_NoColorId, m);
    return CreateWith(c->m_id, c->m_matrix * m);
}

// For p1 (1, 2) and p2 (4, 6) the length is 5: the unit point (1, 0) scales to (5, 0), rotates to
// (3, 4) and moves to (4, 6), while the origin lands on p1. Equal points give scale 0, which
// collapses everything onto p1.
GR_Matrix2x3 GR_Color::CalculateMatrixFrom2Point(const GR_Point2d& p1, const GR_Point2d& p2)
{
    const GR_Vector2d v = p2 - p1;
    const double length = v.GetLength();
    return GR_Matrix2x3::CreateScale(GR_Vector2d(length, length)) * GR_Matrix2x3::CreateRotate(v.GetRadian()) *
           GR_Matrix2x3::CreateTranslate(GR_Vector2d(p1.x, p1.y));
}

GR_Matrix2x3 GR_Color::GetDefaultMatrix(const GR_Box2d& box, const CM_Color::enColorType& type)
{
    const GR_Point2d& lo = box.GetMin();
    const GR_Point2d& hi = box.GetMax();
    // In a box from (0, 0) to (10, 4) the unit circle becomes the ellipse that touches all four
    // sides: scale (5, 2) about the centre (5, 2).
    if (type == CM_Color::RadialGradient)
        return GR_Matrix2x3::CreateScale(GR_Vector2d((hi.x - lo.x) * 0.5, (hi.y - lo.y) * 0.5)) *
               GR_Matrix2x3::CreateTranslate(GR_Vector2d((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5));
    // Other types scale both axes by the width, so in the same box the unit x axis runs from (0,
    // 2) to (10, 2), along the middle.
    const double w = hi.x - lo.x;
    return GR_Matrix2x3::CreateScale(GR_Vector2d(w, w)) *
           GR_Matrix2x3::CreateTranslate(GR_Vector2d(lo.x, (lo.y + hi.y) * 0.5));
}

bool GR_Color::LookTheSame(const GR_Color& other, const CGraphicOps& ops) const
{
    if (m_id != other.m_id)
        return false;
    const CM_BaseColorObj* a = ops.GetColor(m_id).m_color;
    const CM_BaseColorObj* b = ops.GetColor(other.m_id).m_color;
    // Without palettes to look in, the same id paints the same only with the
    // same placement.
    if (!a || !b)
        return !a && !b && m_matrix == other.m_matrix;
    if (a->GetKindOfColor() != b->GetKindOfColor())
        return false;
    switch (a->GetKindOfColor()) {
    case 0: {
        const CM_Color* ca = dynamic_cast<const CM_Color*>(a);
        const CM_Color* cb = dynamic_cast<const CM_Color*>(b);
        if (!ca || !cb || ca->GetColorType() != cb->GetColorType())
            return false;
        // A solid colour looks the same wherever it is placed, so its matrix does not matter.
        // Other colour types and textures need equal matrices.
        if (ca->GetColorType() == CM_Color::Solid)
            return true;
        return m_matrix == other.m_matrix;
    }
    case 1:
        return m_matrix == other.m_matrix;
    default:
        return false;
    }
}

void GR_Color::Store(CPersistentStore& s) const
{
    s << m_matrixInitialized << m_matrix.a << m_matrix.b << m_matrix.c << m_matrix.d << m_matrix.e << m_matrix.f
      << m_id;
}

void GR_Color::Load(CPersistentStore& s)
{
    GR_Matrix2x3 m;
    bool initialised = false;
    if (s.GetFileVersion() >= 32) {
        s >> initialised >> m.a >> m.b >> m.c >> m.d >> m.e >> m.f;
    } else {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        s >> x1 >> y1 >> x2 >> y2;
        for (double v : {x1, y1, x2, y2})
            if (!std::isfinite(v))
                s.ThrowDamaged();
        // Finite end points can still overflow here: x from -1e308 to 1e308 gives an infinite
        // length. That is why the matrix is checked again below. An axis of four zeros means that
        // no placement was stored.
        m = CalculateMatrixFrom2Point(GR_Point2d(x1, y1), GR_Point2d(x2, y2));
        initialised = !(x1 == 0.0 && y1 == 0.0 && x2 == 0.0 && y2 == 0.0);
    }
    CM_ColorId_t id;
    s >> id;
    // A placement that is not finite would poison every fill drawn with it.
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        if (!std::isfinite(v))
            s.ThrowDamaged();
    // Members are assigned only after all reads and checks, so a load that throws leaves the
    // object unchanged.
    m_matrix = m;
    m_matrixInitialized = initialised;
    m_id = id;
}
