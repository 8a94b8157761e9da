#pragma once
// How a drawing refers to a palette colour: the colour's id and, for gradients
// and textures, a placement matrix that maps the colour's unit space onto the
// drawing. Stroke sides share these through UT_SharedPtr<GR_Color>, and fills
// are compared by object identity; apart from Load nothing changes an object
// once it is built.
//
// Record (type 205 "GR_Color"): from version 32, bool matrix-initialised and
// the six doubles of the matrix; before it, four doubles x1, y1, x2, y2 of a
// gradient axis; then the 8-byte colour id.

#include "core/store/CPersistentObjBase.h"
#include "core/base/UT_SharedPtr.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/geometry/GR_Geometry.h"

class CGraphicOps;
class CM_BaseColorObj;

class GR_Color : public CPersistentObjBase, public UT_ShareBase {
public:
    // "NoColor", identity matrix, not initialised.
    GR_Color();
    explicit GR_Color(const CM_ColorId_t& id);
    GR_Color(const CM_ColorId_t& id, const GR_Matrix2x3& matrix);
    // A texture takes a scale by ten times its first style's image size.
    explicit GR_Color(const CM_BaseColorObj* colour);
    GR_Color(const CM_BaseColorObj* colour, const GR_Matrix2x3& matrix);
    GR_Color(const GR_Color&) = delete;
    GR_Color& operator=(const GR_Color&) = delete;
    ~GR_Color() override;

    const CM_ColorId_t& GetColorID() const { return m_id; }
    const GR_Matrix2x3& GetMatrix() const { return m_matrix; }
    bool IsMatrixInitialized() const { return m_matrixInitialized; }

    // Whether two references paint the same way in the context's palettes.
    bool LookTheSame(const GR_Color& other, const CGraphicOps& ops) const;

    static UT_SharedPtr<GR_Color> CreateWith(const CM_ColorId_t& id);
    static UT_SharedPtr<GR_Color> CreateWith(const CM_ColorId_t& id, const GR_Matrix2x3& matrix);
    // c's placement followed by m, initialised; a null c gives "NoColor" with m.
    static UT_SharedPtr<GR_Color> CopyMovedVersion(const GR_Color* c, const GR_Matrix2x3& m);
    // The unit x vector onto p1 → p2.
    static GR_Matrix2x3 CalculateMatrixFrom2Point(const GR_Point2d& p1, const GR_Point2d& p2);
    // The placement of a new gradient or texture fill in a box.
    static GR_Matrix2x3 GetDefaultMatrix(const GR_Box2d& box, const CM_Color::enColorType& type);

    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;

private:
    CM_ColorId_t m_id;
    GR_Matrix2x3 m_matrix;
    bool m_matrixInitialized = false;
};
