#pragma once
// The handle frame the selection tools draw around a selection and drag: a
// frame with eight square resize handles, a round rotation handle on a stem
// right of the frame, rotation zones just outside the corners and a movable
// pivot. A press on a handle (or on the selected art) picks a drag mode; each
// pointer move becomes one affine matrix (translation, scaling about a fixed
// point, rotation about the pivot), optionally snapped against other page
// elements; the owning tool previews the art through the matrix and applies
// it at release under GetUndoString().
//
// Outside page-element mode the frame follows the screen: its geometry is in
// device pixels (y down) so handles keep their size at every zoom and
// rotation. In page-element mode it follows the model axes (y up), so the
// handle numbers of the top and bottom rows swap.

#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_RGBA.h"
#include "core/platform/PL_Keyboard.h"
#include "core/strings/UT_String.h"
#include "edittools/manipulators/DT_SelectionManipulator.h"
#include "render/CCanvas.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/geometry/GR_SnapData.h"

class CCanvas;
class CGraphicOps;

class DT_SelectableObjectManipulator : public DT_SelectionManipulator {
public:
    enum Mode : unsigned {
        kIdle = 0,
        kMove = 1,
        kCopy = 2,
        kScaleHorizontal = 3,
        kScaleVertical = 4,
        kScaleBoth = 5,
        kRotate = 6,
        kMovePivot = 7,
        kRubberBand = 8  // set by the owning tool; the manipulator does nothing in it
    };

    // Parts of the frame, numbered by their place on an unrotated view,
    // column by column from the left.
    enum Handle : unsigned {
        kNoHandle = 0,
        kTopLeft = 1,
        kMiddleLeft = 2,
        kBottomLeft = 3,
        kTopMiddle = 4,
        kBottomMiddle = 5,
        kTopRight = 6,
        kMiddleRight = 7,
        kBottomRight = 8,
        kRotationHandle = 9,
        kPivotHandle = 10
    };

    // Sizes in device pixels.
    static constexpr double kHandleHalfSize = 4.0;     // hit half-size of handles and pivot
    static constexpr double kCornerReach = 32.0;       // corner rotation zones reach this far out
    static constexpr double kRotationStem = 20.0;      // rotation handle distance from the right edge
    static constexpr double kHandleSide = 6.0;         // drawn square handles
    static constexpr double kCircleDiameter = 8.0;     // drawn rotation handle and pivot
    static constexpr double kSnapThreshold = 8.0;      // snapping distance the tools configure

    static const VS_RGBA kFrameBlue;         // (64, 128, 255, 255)
    static const VS_RGBA kFrameWhite;        // (255, 255, 255, 255)
    static const VS_RGBA kGuideGrey;         // (200, 200, 200, 120)
    static const VS_RGBA kGuideBlue;         // (64, 128, 255, 120)
    static const VS_RGBA kMarkerFill;        // (255, 255, 255, 120)
    static const VS_RGBA kMarkerOutline;     // (255, 0, 0, 120)

    // The frame drawn around a selection box (or, pivot only, the pivot alone).
    class ContourCanvasObj : public CCanvasObj {
    public:
        ContourCanvasObj(const GR_Box2d& box, const GR_Vector2d& pivotOffset, bool pivotOnly, bool inverted,
                         bool pageMode);
        void Draw(CGraphicOps& ops) override;
        // The frame's outline alone; nothing when pivot only.
        void DrawOnlyBox(CGraphicOps& ops, const VS_RGBA& colour, int width);
        // The frame rectangle: device pixels outside page-element mode, model
        // units in it.
        void ComputeBox(GR_Box2d& out, const CGraphicOps& ops) const;
        // The frame's four corners in model coordinates, in drawing order
        // (min x min y, max x min y, max x max y, min x max y of the frame's
        // own space).
        void ComputeCorners(GR_Point2d corners[4], const CGraphicOps& ops) const;

    private:
        GR_Box2d m_box;
        GR_Vector2d m_pivotOffset;
        bool m_pivotOnly;
        bool m_inverted;
        bool m_pageMode;
    };

    // A straight segment between two model points.
    class LineCanvasObj : public CCanvasObj {
    public:
        LineCanvasObj(const GR_Point2d& from, const GR_Point2d& to) : m_from(from), m_to(to) {}
        // Opaque frame blue, 1 pixel wide.
        void Draw(CGraphicOps& ops) override;
        void Draw(CGraphicOps& ops, const VS_RGBA& colour, int width);

    private:
        GR_Point2d m_from;
        GR_Point2d m_to;
    };

    DT_SelectableObjectManipulator();
    ~DT_SelectableObjectManipulator() override;

    // The current matrix applied to the point.
    GR_Point2d TransformPoint(const GR_Point2d& p) const override;
    // The frame with its handles and pivot; nothing while a drag is in
    // progress or in a picking pass.
    virtual void Draw(CGraphicOps& ops, const GR_Box2d& selectionBox, bool inverted);

    // ---- press, drag, release ----
    // Hit-tests the frame at a press; on a hit enters the handle's mode.
    bool GeometricPicking(const UT_Point& point, CGraphicOps& ops, const GR_Box2d& selectionBox);
    // The part of the frame under a device point (0 none, 1-8 handles, 9
    // rotation, 10 pivot) and the cursor angle (radians) for it.
    static unsigned AnalyzePoint(const UT_Point& point, CGraphicOps& ops, const GR_Box2d& selectionBox,
                                 const GR_Point2d& pivot, bool pageMode, float& cursorAngle);
    // A press on the selected art: in mode 0 starts a move. Returns the flag.
    bool OnButtonDown(const UT_Point& point, CCanvas& canvas, const CGraphicOps& ops, bool selectionEmpty);
    // Recomputes the matrix and applies it to preview (a copy of view).
    void OnMouseMove(const UT_Point& point, CCanvas& canvas, const CGraphicOps& view, const GR_Box2d& selectionBox,
                     const GR_Rect2d& clientRect, CGraphicOps& preview);
    void OnButtonUp(const GR_Box2d& newSelectionBox);
    // "Move Object", "Copy Object", "Scale Object", "Rotate Object" or empty.
    UT_String GetUndoString() const;
    // Matrix to identity, pivot offset to zero.
    void ResetManipulator();

    // ---- the steps of a drag ----
    void CalculatePivot(const CGraphicOps& ops, const GR_Box2d& selectionBox);
    void ComputeTranslation(const GR_Point2d& pointer, const GR_Box2d& selectionBox, const GR_Rect2d& clientRect,
                            CGraphicOps& preview);
    void ComputeScaling(const CGraphicOps& view, const GR_Point2d& pointer, const GR_Box2d& selectionBox,
                        CGraphicOps& preview);
    void ComputeRotation(const GR_Point2d& pointer, CGraphicOps& preview);
    void DragPivotPoint(CGraphicOps& preview, const GR_Point2d& pointer);
    GR_Matrix2x3 GetScalingTransformation(const CGraphicOps& ops, const GR_Point2d& from, const GR_Point2d& to) const;

    // ---- drawing ----
    // The pivot circle alone (while the pivot is dragged).
    void DrawPivotPoint(CGraphicOps& ops, const GR_Box2d& selectionBox) const;
    // Rotation draws no path.
    void DrawRotatePath(CGraphicOps& ops, const GR_Box2d& selectionBox) const;
    // Guides of the last snap result around the previewed box (model coordinates).
    void DrawSnapDecoration(CGraphicOps& ops, const GR_Box2d& previewBox);
    void DrawSnappingPts(CGraphicOps& ops, const GR_Point2d& p);
    void DrawSpacingSnappingPts(CGraphicOps& ops, const GR_Point2d& p, bool vertical);
    // The frame rectangle of a selection box (see ContourCanvasObj::ComputeBox).
    static void GetSelectionRect(const GR_Box2d& selectionBox, CGraphicOps& ops, GR_Box2d& out, bool pageMode);
    // The view's rotation on screen (radians, clockwise as seen): the angle of
    // the model x axis in device space.
    static double GetViewRotation(const CGraphicOps& ops);

    // ---- state the tools read and set ----
    unsigned GetMode() const { return m_mode; }
    void SetMode(unsigned mode) { m_mode = mode; }
    unsigned GetHandle() const { return m_handle; }
    const GR_Point2d& GetPressPoint() const { return m_pressPoint; }
    const GR_Point2d& GetPressCenter() const { return m_pressCenter; }
    const GR_Vector2d& GetPivotOffset() const { return m_pivotOffset; }
    void SetPivotOffset(const GR_Vector2d& offset) { m_pivotOffset = offset; }
    const GR_Point2d& GetFixedPoint() const { return m_fixedPoint; }
    const GR_Matrix2x3& GetMatrix() const { return m_matrix; }
    void SetMatrix(const GR_Matrix2x3& m) { m_matrix = m; }
    bool GetConstrain() const { return m_constrain; }
    void SetConstrain(bool on) { m_constrain = on; }
    bool GetClamp() const { return m_clamp; }
    void SetClamp(bool on) { m_clamp = on; }
    bool GetSnapping() const { return m_snapping; }
    void SetSnapping(bool on) { m_snapping = on; }
    GR_SnapData& GetSnapData() { return m_snapData; }
    const GR_SnapData& GetSnapData() const { return m_snapData; }
    // The result of the last snapping test of a drag (cleared when a move
    // does not snap).
    const GR_SnapData::Result& GetLastSnapResult() const { return m_snapResult; }
    bool GetPageElementMode() const { return m_pageMode; }
    void SetPageElementMode(bool on) { m_pageMode = on; }
    bool IsDragging() const { return m_mode != kIdle; }

protected:
    // The modifier keys held now (Shift for proportional scaling, Alt for
    // the pivot as fixed point); read at the moment each step runs.
    virtual PL_Keyboard::Flags CurrentKeys() const;

private:
    void applyMatrix(CGraphicOps& preview, const GR_Matrix2x3& m);

    unsigned m_mode = kIdle;
    unsigned m_handle = kNoHandle;
    GR_Point2d m_pressPoint;
    GR_Point2d m_pressCenter;
    GR_Vector2d m_pivotOffset;
    GR_Point2d m_fixedPoint;
    GR_Matrix2x3 m_matrix;
    bool m_constrain = false;
    bool m_clamp = false;
    bool m_snapping = false;
    GR_SnapData m_snapData;
    GR_SnapData::Result m_snapResult;
    bool m_pageMode = false;
};
