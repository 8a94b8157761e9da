#pragma once
// The contour editor (tool 3): reshapes the strokes of the current vector
// drawing point by point. The user selects connected pieces of art
// (components); the tool then shows their anchors (the points where Bezier
// segments meet) and, for selected anchors, the handles of the curved
// segments meeting there. This file holds the working set (components,
// anchor records, selected anchors), how gestures select, what a press grabs,
// how the working set is drawn (also into picking passes), the drags and the
// one commit path, and the anchor edits (insert, delete, smooth).
//
// Cursor mode: 0 none, 1 recording a lasso, 2 recording a rectangle,
// 3 dragging, 4 spreading handles.

#include "render/CCanvas.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/tools/CDrawTool.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class DT_BezierPathRecorder;
class GR_Component;
class GR_Contour;
class GR_StrokeData;
class GR_Layer;
class GR_PickableObj;
class GR_VectorDrawingObj;
class GR_VectorStroke;

class DT_ContourEditingTool : public CDrawTool {
public:
    struct PointLess {
        bool operator()(const GR_Point2d& a, const GR_Point2d& b) const { return GR_Point2d::PointLessXY(a, b); }
    };

    // The segment ends meeting at one anchor of the selected components.
    class AnchorPointsCanvasObj : public CCanvasObj {
    public:
        // Handle visible, handle position (the working value handle drags change).
        using Entry = std::pair<bool, GR_Point2d>;
        using SegmentEnds = std::map<GR_BezierAccess, Entry>;
        // Direction of a handle from its anchor, and the anchor position.
        using OrderedControlPoint = std::pair<GR_Vector2d, GR_Point2d>;
        // Groups by direction alone, exactly: no tolerance.
        struct ControlPointOrdering {
            bool operator()(const OrderedControlPoint& a, const OrderedControlPoint& b) const
            {
                return GR_Vector2d::VectorLessSignedAngle(a.first, b.first);
            }
        };
        using DirectionGroups = std::map<OrderedControlPoint, std::vector<GR_BezierAccess>, ControlPointOrdering>;
        using PositionGroups = std::map<GR_Point2d, std::vector<GR_BezierAccess>, PointLess>;

        AnchorPointsCanvasObj() = default;
        AnchorPointsCanvasObj(const AnchorPointsCanvasObj&) = default;
        AnchorPointsCanvasObj& operator=(const AnchorPointsCanvasObj&) = default;
        ~AnchorPointsCanvasObj() override = default;

        void Draw(CGraphicOps& ops) override;
        void DrawControlPoints(CGraphicOps& ops);

        // The joint of the first segment end, (0, 0) when there is none.
        GR_Point2d GetPoint() const;
        // The handle next to the anchor; for a straight segment the joint of its other end.
        GR_Point2d GetControlPoint(const GR_BezierAccess& access) const;
        // (control point - joint, or other end's joint - joint when that is zero; anchor position).
        OrderedControlPoint GetOrderedControlPoint(const GR_BezierAccess& access) const;
        void GetControlPoints(PositionGroups& out) const;
        void GetControlPoints(DirectionGroups& out) const;
        // For every visible segment end: its index in map order and its control point.
        void BuildListOfControlPointToDraw(std::vector<std::pair<int, GR_Point2d>>& out) const;
        bool operator<(const AnchorPointsCanvasObj& o) const { return GR_Point2d::PointLessXY(GetPoint(), o.GetPoint()); }

        // Segments rebuilt from working values: one entry per segment (the
        // side is ignored), with the map key of the anchor it was built from.
        struct SegmentLess {
            bool operator()(const GR_BezierAccess& a, const GR_BezierAccess& b) const
            {
                return GR_BezierAccess::BezierLess(a, b);
            }
        };
        using RebuiltSegments = std::map<GR_BezierAccess, std::pair<GR_Point2d, GR_Bezier2d>, SegmentLess>;
        // Every segment meeting at the anchors of the set, rebuilt from the
        // working positions and handle positions of both its anchors; curved
        // ones (all of them when spread) as cubics, straight ones as lines.
        static void BuildChangedBezier(const std::map<GR_Point2d, AnchorPointsCanvasObj, PointLess>& anchors,
                                       const std::set<GR_Point2d, PointLess>& set, RebuiltSegments& out, bool spread);

        SegmentEnds m_ends;
        bool m_selected = false;
        GR_Point2d m_position;
    };

    class SelectedComponentCanvasObj : public CCanvasObj {
    public:
        SelectedComponentCanvasObj(GR_Layer* layer, GR_Component* component);
        SelectedComponentCanvasObj(const SelectedComponentCanvasObj&) = default;
        SelectedComponentCanvasObj& operator=(const SelectedComponentCanvasObj&) = default;
        ~SelectedComponentCanvasObj() override
        {
            m_layer = nullptr;
            m_component = nullptr;
        }
        void Draw(CGraphicOps& ops) override;
        bool operator<(const SelectedComponentCanvasObj& o) const;
        bool operator==(const SelectedComponentCanvasObj& o) const
        {
            return m_layer == o.m_layer && m_component == o.m_component;
        }

        GR_Layer* m_layer;
        GR_Component* m_component;
        // Taken while both are alive: the order and the liveness check never
        // read an object an edit may have freed.
        uint64_t m_layerSerial = 0;
        GR_TopologySerial m_componentSerial;
    };

    // One anchor of a stored selection: its position rounded to 1/1024 and its selected flag.
    struct SelectionItem {
        GR_Point2d point;
        bool selected = false;
        bool operator<(const SelectionItem& o) const
        {
            if (GR_Point2d::PointLessXY(point, o.point))
                return true;
            if (GR_Point2d::PointLessXY(o.point, point))
                return false;
            return selected < o.selected;
        }
    };

    // Answers whether a stroke's (or stroke data's) path is the reverse of the given path.
    template <class T>
    class SearchReverseBezier {
    public:
        explicit SearchReverseBezier(const GR_BezierPath2d& path) { path.GetReverse(m_reversed); }
        bool operator()(const T* item) const { return item && pathOf(*item) == m_reversed; }

    private:
        static const GR_BezierPath2d& pathOf(const T& item) { return item.GetPath(); }
        GR_BezierPath2d m_reversed;
    };

    // (layer, stroke) ordered by the serial numbers of both, never by address.
    struct StrokeRefLess {
        bool operator()(const std::pair<GR_Layer*, GR_VectorStroke*>& a,
                        const std::pair<GR_Layer*, GR_VectorStroke*>& b) const;
    };
    using StrokesToErase = std::set<std::pair<GR_Layer*, GR_VectorStroke*>, StrokeRefLess>;
    // New stroke data by layer, in the order they were made; the commit owns them.
    using NewStroke = std::pair<GR_Layer*, std::unique_ptr<GR_StrokeData>>;
    using NewStrokes = std::vector<NewStroke>;
    // Segments to erase, one per segment (the two ends count as one).
    using SegmentsToErase = std::set<GR_BezierAccess, AnchorPointsCanvasObj::SegmentLess>;

    using AnchorMap = std::map<GR_Point2d, AnchorPointsCanvasObj, PointLess>;
    using AnchorSet = std::set<GR_Point2d, PointLess>;
    using ComponentSet = std::set<SelectedComponentCanvasObj>;
    using Handle = std::pair<GR_Point2d, GR_Point2d>;
    using ComponentRef = std::pair<GR_Layer*, GR_Component*>;

    enum CursorMode : int { kNone = 0, kLasso = 1, kRectangle = 2, kDragging = 3, kSpreading = 4 };
    enum TransformationMode : int { kTranslate = 0, kRotate = 1, kScale = 2 };

    // Fractions of a segment's parameter range next to its ends where a press
    // grabs the anchor instead of bending the segment.
    static constexpr double kAnchorParameterMargin = 0.025;
    static constexpr int kPickTolerancePixels = 7;
    static constexpr int kStrokeTolerancePixels = 10;
    static constexpr double kAnchorSquare = 5.0;
    static constexpr double kAnchorSquarePicking = 6.0;
    static constexpr double kHandleCircle = 6.0;
    static constexpr double kHandleCirclePicking = 7.0;
    static constexpr double kPivotSquare = 5.0;

    explicit DT_ContourEditingTool(DT_ToolContext* context);
    ~DT_ContourEditingTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    void Draw(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;
    bool SelectionExist() const override;
    void SetEmptySelection() override;
    bool SelectAll() override;
    bool IsSupportingFeature(Feature feature) const override;
    // Count, then per anchor its rounded working position (x, y) and its flag.
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    virtual void StoreSelection(std::set<SelectionItem>& items) const;
    // Reselects the components around the stored points (a point on no
    // stroke is skipped) and selects exactly the stored selected anchors.
    virtual void RestoreSelection(const std::set<SelectionItem>& items);

    void DrawToolControls(CGraphicOps& ops);

    GR_Point2d Snap(const UT_Point& point);
    // What lies under the device point: an anchor, a handle, a component, or null.
    virtual std::unique_ptr<GR_PickableObj> PickGeometricalyAt(const UT_Point& point);

    void FlushSelection(bool components, bool anchors, bool handle, bool grabbedAnchor);
    void ClearSelection();
    void DeselectAll();
    void AddSelectedComponent(GR_Layer* layer, GR_Component* component, bool replace);
    void RemoveSelectedComponent(GR_Layer* layer, GR_Component* component);
    bool ComponentIsSelected(GR_Layer* layer, GR_Component* component) const;
    void SelectComponentFromStrokes(const std::set<GR_VectorStroke*>& strokes, const GR_BezierPath2d& shape);
    void SelectAllComponentsContainingThisPoint(const GR_Point2d& point);
    void SetSelectionStatusOfAnchor(AnchorMap::iterator it, bool selected);
    static void BuildListOfAnchorPointsForComponent(const GR_Component& component, AnchorMap& out);
    void BuildListOfSelectedAnchors(AnchorSet& out) const;
    // The selected anchors plus, with a handle, the anchors at the far ends of
    // the segments meeting at the handle's anchor.
    void AddAnchorsBoundToControlHandleToSelection(AnchorSet& anchors, Handle* handle) const;

    // ---- drags and the commit ----
    // Mode 2 with scale, else 1 with rotate, else 0; a change of mode keeps
    // what was done so far and starts the new one from the pointer.
    void UpdateCurrentTransformation(bool rotate, bool scale);
    // point minus the press point in drawing units.
    GR_Vector2d ComputeTranslation(CGraphicOps& ops, const GR_Point2d& point) const;
    void MovePickedControlPointsTo(const GR_Point2d& point);
    void SynchronizeMovedControlPoints();
    void TranslateAllSelectedComponent(const GR_Vector2d& offset);
    // The one path by which the tool changes a drawing: one undo step
    // "Contour Editing". Empties the working set.
    void UpdateEachLayer(const StrokesToErase& erase, NewStrokes& add);

    // ---- inserting, deleting and smoothing anchors ----
    void AddAnAnchorPoint(GR_VectorStroke* stroke, double parameter);
    void DeleteSelection(const UT_String& label) override;
    void SmoothSelection() override;
    void EraseSelectedPointInContour(const GR_Contour& contour, const AnchorSet& selected, NewStrokes& newStrokes,
                                     SegmentsToErase& erased) const;
    // The segment replacing a run of deleted anchors: e1 leaves the kept
    // anchor before the run, e2 arrives at the kept anchor after it.
    static std::unique_ptr<GR_StrokeData> MakeNewStroke(const GR_BezierAccess& e1, const GR_BezierAccess& e2);
    static std::unique_ptr<GR_StrokeData> MakeNewStrokeForErasedOne(const GR_BezierAccess& e1,
                                                                    const GR_BezierAccess& e2, bool outline,
                                                                    bool junction);
    static void UpdateListOfStrokes(StrokesToErase& erase, NewStrokes& newStrokes, const SegmentsToErase& erased);
    static void AddNewStrokeThatStayAfterRemoval(NewStrokes& newStrokes, const GR_BezierAccess& end,
                                                 const std::set<unsigned>& removed);

    // ---- the working set, read by tests and the drag code ----
    const AnchorMap& GetAnchors() const { return m_anchors; }
    const AnchorSet& GetSelectedAnchors() const { return m_selectedAnchors; }
    const ComponentSet& GetSelectedComponents() const { return m_components; }
    const Handle* GetPickedHandle() const { return m_pickedHandle.get(); }
    const GR_Point2d* GetGrabbedAnchor() const { return m_grabbedAnchor.get(); }
    bool IsSpreadingHandles() const { return m_spreadHandles; }
    bool IsMovingComponents() const { return m_moveComponents; }
    bool IsBending() const { return m_bending; }
    GR_VectorStroke* GetBendStroke() const { return m_bendStroke; }
    double GetBendParameter() const { return m_bendParameter; }
    int GetCursorMode() const { return m_cursorMode; }
    int GetTransformationMode() const { return m_transformationMode; }
    const GR_Point2d& GetPivot() const { return m_pivot; }
    const DT_BezierPathRecorder* GetRecorder() const { return m_recorder.get(); }
    bool IsDragging() const { return m_dragging; }
    const GR_Matrix2x3& GetCurrentTransformation() const { return m_currentTransformation; }
    const GR_Bezier2d* GetBentSegment() const { return m_hasBentSegment ? &m_bentSegment : nullptr; }
    void SetPivot(const GR_Point2d& pivot) { m_pivot = pivot; }

protected:
    unsigned FeatureMask() const override { return kContourEditingToolMask; }

private:
    GR_VectorDrawingObj* currentDrawing() const;
    GR_Point2d toModel(const UT_Point& point) const;
    double worldSize(double pixels) const;
    // PickGeometricalyAt, with a component pick that names no component
    // turned into nothing.
    std::unique_ptr<GR_PickableObj> pickUnderPointer(const UT_Point& point);
    // Selection by a point; when the point meets no stroke, flushes the
    // selection or, with keep, leaves it as it is.
    void selectByPoint(const GR_Point2d& point, bool keep);
    void markAnchor(const GR_Point2d& point, bool selected);
    void pressOnComponent(PL_Keyboard::Flags flags, GR_Layer* layer, GR_Component* component);
    void pressOnAnchor(PL_Keyboard::Flags flags, const GR_Point2d& anchor);
    void pressOnHandle(const Handle& handle);
    // Whether every selected component is still a component of a layer of
    // the current drawing (an edit rebuilds the topology of the layers it touches).
    bool workingSetIsLive() const;
    // Empties the working set without reading its records.
    void dropWorkingSet();
    // A stale working set is selected again by its anchor positions.
    void refreshWorkingSet();
    void dropIfStale();
    void drawRecorder();
    void redraw();
    void drawAsOverlay();
    GR_Vector2d computeTranslation() const;
    // During an anchor drag: working positions and handles of the selected
    // anchors from the current transformation.
    void applyTransformationToSelectedAnchors();
    void moveBend(const UT_Point& point);
    void commitBend();
    // Stores the selection, commits, restores the selection.
    void commitKeepingSelection(const StrokesToErase& erase, NewStrokes& add);

    UT_Point m_pressPoint;
    bool m_dragging = false;
    UT_Point m_currentPoint;
    GR_Point2d m_snappedPoint;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    GR_VectorStroke* m_bendStroke = nullptr;
    double m_bendParameter = 0.0;
    bool m_bending = false;
    GR_Bezier2d m_bentSegment{3};
    bool m_hasBentSegment = false;
    ComponentSet m_components;
    AnchorMap m_anchors;
    AnchorSet m_selectedAnchors;
    std::unique_ptr<Handle> m_pickedHandle;
    bool m_spreadHandles = false;
    std::unique_ptr<GR_Point2d> m_grabbedAnchor;
    bool m_moveComponents = false;
    int m_snapDistance = 10;
    int m_cursorMode = kNone;
    GR_Matrix2x3 m_baseTransformation;
    GR_Matrix2x3 m_currentTransformation;
    GR_Point2d m_pivot{0.0, 0.0};
    int m_transformationMode = kTranslate;
    CCanvasObjAdapter<DT_ContourEditingTool> m_adapter{this};
};

// Puts the row of the contour editor (3) into the tool table of vector
// elements. Done when the library loads; call it again after something
// emptied the table.
void DT_AddContourEditingToolRow();
