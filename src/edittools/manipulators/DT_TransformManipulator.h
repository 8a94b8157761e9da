#pragma once
// The handle sets over a fill placement: the matrix that maps a texture's or
// gradient's own unit space into the drawing. A manipulator draws its handles
// and guide lines at a fixed screen size, tells which handle lies under a
// device point and computes the placement that dragging a handle from one
// model point to another gives. A result that is singular (or not finite) is
// refused: the manipulator's own matrix comes back unchanged. A determinant
// that is only rounding noise against the starting placement's counts as 0.
//
// Handles (unit-space positions for textures and radial gradients; the
// linear gradient has only move at (0.5, 0), rotate and scale at (1, 0)):
//   1 move (0, 0)            2 rotate, 15 pixels beyond (1, 0)
//   3 scale first (1, 0)     4 scale second (0, 1)     5 scale both (1, 1)
//   6 skew second (0.5, 1)   7 skew first (1, 0.5)

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_RGBA.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/GR_PickableObj.h"

#include <memory>

class CGraphicOps;

class DT_TransformManipulator {
public:
    using Id = int;
    enum : Id {
        kNone = 0,
        kMove = 1,
        kRotate = 2,
        kScaleFirst = 3,
        kScaleSecond = 4,
        kScaleBoth = 5,
        kSkewSecond = 6,
        kSkewFirst = 7,
    };

    // The handle a picking pass names.
    class Pickable : public GR_ManipulableObj {
    public:
        explicit Pickable(Id id = kMove) : m_id(id) {}
        Id GetId() const { return m_id; }
        void SetId(Id id) { m_id = id; }

    private:
        Id m_id;
    };

    static constexpr double kHandleSize = 6.0;
    static constexpr double kPickHandleSize = 7.0;
    // A handle is hit within this many pixels in x and in y.
    static constexpr int kHitDistance = 3;
    // How far the rotate handle lies beyond the end of the first axis.
    static constexpr double kRotateOffset = 15.0;
    static constexpr double kRadiansToDegrees = 57.29577951308232;
    // A drag result whose determinant is at most this part of the starting
    // placement's is taken for singular (rounding keeps it off 0).
    static constexpr double kSingularRatio = 1e-12;
    static const VS_RGBA kBlue;
    static const VS_RGBA kWhite;

    explicit DT_TransformManipulator(const GR_Matrix2x3& matrix) : m_matrix(matrix) {}
    DT_TransformManipulator(const DT_TransformManipulator&) = default;
    DT_TransformManipulator& operator=(const DT_TransformManipulator&) = default;
    // Held through base pointers by the tool, so deleted through them.
    virtual ~DT_TransformManipulator() = default;

    virtual void Draw(CGraphicOps& ops) = 0;
    // The placement after dragging the handle; Shift (held now) constrains.
    virtual GR_Matrix2x3 MoveManipulator(const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to) = 0;
    virtual Id IsOverManipulator(const UT_Point& point, const CGraphicOps& ops) const = 0;
    // The same drag with the constraint given instead of read from the keyboard.
    virtual GR_Matrix2x3 Drag(Id handle, const GR_Point2d& from, const GR_Point2d& to, bool constrain) const = 0;

    const GR_Matrix2x3& GetMatrix() const { return m_matrix; }
    void SetMatrix(const GR_Matrix2x3& matrix) { m_matrix = matrix; }

    // The on-screen angle of a scale handle's direction, in degrees, for the
    // resize cursor (0 for the other handles).
    double GetAngleInDegreeForManipulator(Id handle, const CGraphicOps& ops) const;

    // One handle, a square or a circle; in a picking pass a pickable anchor
    // of the handle's id.
    static void DrawControlPoint(CGraphicOps& ops, bool square, const GR_Point2d& position, Id handle);
    // The point kRotateOffset device pixels beyond b on the line from a.
    static GR_Point2d AddedDeltaPoint(const GR_Point2d& a, const GR_Point2d& b, const CGraphicOps& ops);
    // Finite, with a determinant other than 0: a placement that may reach a drawing.
    static bool IsUsablePlacement(const GR_Matrix2x3& matrix);
    // The rotation from a's direction to b's about centre, rounded to
    // 15 degrees when constrained.
    static double DragAngle(const GR_Point2d& centre, const GR_Point2d& from, const GR_Point2d& to, bool constrain);

protected:
    // result when usable, else the manipulator's own matrix.
    GR_Matrix2x3 Checked(const GR_Matrix2x3& result) const;
    static bool IsPickingPass(const CGraphicOps& ops);
    void DrawLineList(CGraphicOps& ops, const GR_Point2d* ends, int count) const;

    GR_Matrix2x3 m_matrix;
};

// Textures: the unit square's corners and edge middles.
class DT_TextureManipulator : public DT_TransformManipulator {
public:
    using DT_TransformManipulator::DT_TransformManipulator;

    void Draw(CGraphicOps& ops) override;
    GR_Matrix2x3 MoveManipulator(const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to) override;
    Id IsOverManipulator(const UT_Point& point, const CGraphicOps& ops) const override;
    GR_Matrix2x3 Drag(Id handle, const GR_Point2d& from, const GR_Point2d& to, bool constrain) const override;

protected:
    void DrawHandles(CGraphicOps& ops);
};

// Radial gradients: the texture's handles and the gradient's circle.
class DT_RadialGradientManipulator : public DT_TextureManipulator {
public:
    using DT_TextureManipulator::DT_TextureManipulator;

    // The control-point distance of a quarter circle drawn as one cubic arc.
    static constexpr double kKappa = 0.5522847498308;

    void Draw(CGraphicOps& ops) override;
};

// Linear gradients: a centre, an end and the rotate handle on the axis.
class DT_LinearGradientManipulator : public DT_TransformManipulator {
public:
    using DT_TransformManipulator::DT_TransformManipulator;

    void Draw(CGraphicOps& ops) override;
    GR_Matrix2x3 MoveManipulator(const Pickable& handle, const GR_Point2d& from, const GR_Point2d& to) override;
    Id IsOverManipulator(const UT_Point& point, const CGraphicOps& ops) const override;
    GR_Matrix2x3 Drag(Id handle, const GR_Point2d& from, const GR_Point2d& to, bool constrain) const override;
};
