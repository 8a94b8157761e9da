#pragma once
// The planar graph a layer's strokes form: joints (stroke ends at one exact
// point, kept in a circle sorted by angle), contours (the boundary cycles of
// the faces, each walked with its face on the right) and components (strokes
// connected through joints), with the nesting of components in faces.
// Orders that would follow addresses follow serial numbers.

#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_Constants.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CGraphicOps;
class GR_Component;
class GR_Layer;

// The serial of a contour or component: the layer's build that made or last
// rebuilt it, then its place in the order a whole build of the layer makes
// them (its component's key, then a contour's place among its component's
// walks; a component comes before its contours). Every build of a layer, a
// local one too, takes a fresh build number: the serials compare as fresh
// serial numbers handed out in a whole build's order would, and no object
// keeps its serial across a rebuild, yet a local rebuild renumbers nothing.
struct GR_TopologySerial {
    uint64_t build = 0;
    uint64_t key = 0;
    uint32_t rank = 0;

    // Build, then key, then rank.
    friend auto operator<=>(const GR_TopologySerial&, const GR_TopologySerial&) = default;
};

// The accesses leaving one point, linked in a circle through their right turns.
class GR_Joint {
public:
    GR_Joint() = default;
    // Sets first without linking.
    GR_Joint(GR_VectorStroke* stroke, int extremity) : m_first(stroke, extremity) {}

    const GR_StrokeAccess& GetFirst() const { return m_first; }
    bool IsEmpty() const { return m_first.IsNull(); }
    GR_Point2d GetPosition() const { return m_first.GetJointPosition(); }
    void InsertStroke(GR_VectorStroke* stroke, int extremity);
    void RemoveStroke(GR_VectorStroke* stroke, int extremity);
    int GetJointDegree() const;

private:
    GR_StrokeAccess m_first;
};

// A closed walk of accesses; its box is the union of its strokes' boxes.
class GR_Contour : public GR_Box2d {
public:
    explicit GR_Contour(const GR_StrokeAccess& first);
    // The walk already taken from its first access (the layer's build has it).
    explicit GR_Contour(std::vector<GR_StrokeAccess>&& walk);
    // A copy's walk over the same paths as the source's: its boxes are the source's.
    GR_Contour(std::vector<GR_StrokeAccess>&& walk, const GR_Contour& source);

    GR_TopologySerial GetSerial() const;
    // Its place among its component's walks, from 1 in the order walked.
    uint32_t GetRank() const { return m_rank; }
    void SetRank(uint32_t rank) { m_rank = rank; }
    const GR_StrokeAccess& GetFirstAccess() const { return m_first; }
    GR_Component* GetComponent() const { return m_component; }
    void SetComponent(GR_Component* c) { m_component = c; }
    const std::vector<GR_Component*>& GetChildren() const { return m_children; }
    void AddChild(GR_Component* c) { m_children.push_back(c); }
    void ClearChildren() { m_children.clear(); }
    // The children, kept in the order of the nesting sweep.
    std::vector<GR_Component*>& Children() { return m_children; }
    const GR_Box2d& GetInnerBox() const { return m_innerBox; }
    const GR_Box2d& GetBox() const { return *this; }

    // The accesses of the walk, from the first access. Kept from the build:
    // the links it follows change only by inserting or erasing a stroke,
    // which drops the layer's topology and this contour with it.
    const std::vector<GR_StrokeAccess>& GetWalk() const { return m_walk; }
    bool ContainsAccess(const GR_StrokeAccess& a) const;

    const UT_SharedPtr<GR_Color>& GetInsideColor() const { return m_first.GetInsideColor(); }
    void SetContourColor(const UT_SharedPtr<GR_Color>& color) const;
    void SetContourAndChildrenColor(const UT_SharedPtr<GR_Color>& color) const;
    bool IsOutlineContour() const;
    void GetContourStrokes(GR_VectorStroke::StrokeSet& out) const;
    void GetContourAndChildrenStrokes(GR_VectorStroke::StrokeSet& out) const;
    int GetIntersections(const GR_Segment2d& segment, GR_BezierPath2d::IntersectionVector& out) const;
    // A point on the boundary is not inside. x, when given, gets the x of the
    // nearest crossing to the right of the point.
    bool IsContaining(const GR_Point2d& p, GR_Constants::FillType fill, double* x = nullptr) const;
    // For a run of inside tests on several threads: CountAskedInRun, on one
    // thread, counts a test of this contour to come (true for the first of a
    // long walk); PrepareInsideTests then makes what those tests would make as
    // they go; IsContainingAsPrepared answers as IsContaining, reading only,
    // so that threads may ask at once.
    bool CountAskedInRun() const;
    void PrepareInsideTests() const;
    bool IsContainingAsPrepared(const GR_Point2d& p, GR_Constants::FillType fill, double* x) const;
    bool IsOutside(const GR_BezierPath2d& path, GR_Constants::FillType fill) const;
    bool IsContaining(const GR_BezierPath2d& path, GR_Constants::FillType fill) const;
    // A line that crosses the contour and meets no anchor point.
    bool GetLineThrough(GR_Segment2d& segment, bool& vertical) const;
    // Process-wide: a long walk's inside tests visit only the pieces at the
    // point's level (on), or the whole walk (off); the answers are the same.
    static void SetBandedTests(bool on);
    static bool BandedTests();

private:
    void AddWalkBoxes();
    // The walk's places by level band, made at the first inside test of a
    // long walk (the walk never changes): a level ray from a point meets only
    // pieces whose points reach its level, and a cut line of hundreds of
    // pieces is then not walked whole for every point asked.
    struct Bands {
        bool usable = false;
        double y0 = 0.0;
        double scale = 0.0;
        std::vector<uint32_t> start;
        std::vector<uint32_t> places;
        // By place, its points' lowest and highest level and rightmost
        // abscissa: what a test needs to pass a piece, without reading it.
        struct Extent {
            double lo, hi, right;
        };
        std::vector<Extent> extents;
        std::size_t Band(double y) const;
    };
    const Bands& GetBands() const;
    // The halvings of the walk's pieces that inside tests have met, made as
    // they meet them, up to a cap (past it the pieces are halved as asked).
    struct Rays {
        struct Span {
            uint32_t first = UINT32_MAX, count = 0; // its nodes
            GR_Box2d box;                           // its path's
        };
        std::vector<Span> span; // by place
        std::vector<GR_Bezier2d::RayNode> nodes;
        std::vector<GR_Bezier2d> whole;
    };
    // The place's halvings, made now if they may be (none: past the cap).
    const Rays::Span* KeepRays(std::size_t place) const;
    // The count of directed crossings of the place's piece with a ray; with
    // keep, its halvings are made if they were not.
    int CountDirectedIntersections(std::size_t place, const GR_Segment2d& ray, bool& touched, double& nearest,
                                   bool keep) const;
    bool IsContaining(const GR_Point2d& p, GR_Constants::FillType fill, double* x, bool keep) const;

    GR_StrokeAccess m_first;
    std::vector<GR_StrokeAccess> m_walk;
    GR_Component* m_component = nullptr;
    std::vector<GR_Component*> m_children;
    GR_Box2d m_innerBox;
    uint32_t m_rank = 0;
    mutable std::unique_ptr<Bands> m_bands;
    mutable std::unique_ptr<Rays> m_rays;
    mutable std::size_t m_askedInRun = 0;
};

class GR_Component {
public:
    GR_Component() = default;

    GR_TopologySerial GetSerial() const { return {m_build ? *m_build : 0, m_key, 0}; }
    // The build number of the layer that holds it (read at every GetSerial).
    void SetBuild(const uint64_t* build) { m_build = build; }
    const std::vector<GR_Contour*>& GetContours() const { return m_contours; }
    GR_Contour* GetOutline() const { return m_outline; }
    GR_Contour* GetParentContour() const { return m_parent; }
    void SetParentContour(GR_Contour* c) { m_parent = c; }
    // The lowest serial of its strokes: the order in which a whole build of
    // the layer makes its components.
    uint64_t GetKey() const { return m_key; }
    void SetKey(uint64_t key) { m_key = key; }
    // Taken apart by an edit of its layer, to be rebuilt with its neighbours.
    bool IsDissolved() const { return m_dissolved; }
    void SetDissolved() { m_dissolved = true; }
    // Whether it has a point to be placed by (GetPointOnComponent), as found
    // when it was made.
    bool IsPlaceable() const { return m_placeable; }
    void SetPlaceable(bool placeable) { m_placeable = placeable; }
    // Of a top-level component: its faces, with those nested in it, hold the
    // colours the last colour resolution and clean-up gave them, and nothing
    // that resolution reads (their strokes' colours and layers, its shape,
    // its nesting) changed since; resolving and cleaning it again would
    // change nothing. The pass is the resolution that walked it last.
    bool IsColorSettled() const { return m_colorSettled; }
    void SetColorSettled(bool settled) { m_colorSettled = settled; }
    uint64_t GetColorPass() const { return m_colorPass; }
    void SetColorPass(uint64_t pass) { m_colorPass = pass; }
    const GR_Box2d& GetBox() const { return m_box; }
    const GR_Box2d& GetInnerBox() const { return m_innerBox; }

    void InsertContour(GR_Contour* c);
    // The other component's shape over copies of its contours (the outline
    // among them, or null), for a copy of its layer; its key stays to be set.
    void CopyShape(const GR_Component& o, std::vector<GR_Contour*>&& contours, GR_Contour* outline);
    void FindOutlineContour();
    void GetComponentStrokes(GR_VectorStroke::StrokeSet& out) const;
    bool GetPointOnComponent(GR_Point2d& p) const;
    bool GetLineThrough(GR_Segment2d& segment, bool& vertical) const;

private:
    std::vector<GR_Contour*> m_contours;
    GR_Contour* m_outline = nullptr;
    GR_Contour* m_parent = nullptr;
    GR_Box2d m_box;
    GR_Box2d m_innerBox;
    const uint64_t* m_build = nullptr;
    uint64_t m_key = 0;
    uint64_t m_colorPass = 0;
    bool m_dissolved = false;
    bool m_placeable = false;
    bool m_colorSettled = false;
};

// One Bezier piece of a stroke seen from one of its ends.
class GR_BezierAccess {
public:
    GR_BezierAccess() = default;
    // Tail: the last piece; head: piece 0.
    explicit GR_BezierAccess(const GR_StrokeAccess& a);
    GR_BezierAccess(const GR_StrokeAccess& a, unsigned index) : m_access(a), m_index(index) {}
    GR_BezierAccess(const GR_BezierAccess&) = default;
    GR_BezierAccess& operator=(const GR_BezierAccess&) = default;
    virtual ~GR_BezierAccess() = default;

    bool operator!=(const GR_BezierAccess& o) const { return m_index != o.m_index || m_access != o.m_access; }
    bool operator==(const GR_BezierAccess& o) const { return !(*this != o); }
    // As BezierLess, then head before tail.
    bool operator<(const GR_BezierAccess& o) const;

    const GR_StrokeAccess& GetStrokeAccess() const { return m_access; }
    GR_StrokeAccess::StrokeExtremity GetStrokeExtremity() const { return m_access.GetExtremity(); }
    unsigned GetBezierIndex() const { return m_index; }
    GR_VectorStroke* GetStrokePointer() const { return m_access.GetStroke(); }
    GR_Layer* GetLayer() const;
    unsigned GetNumBezier() const;
    bool IsSameBezier(const GR_BezierAccess& o) const;
    bool HaveSameStroke(const GR_BezierAccess& o) const;
    bool IsStrokeExtremity() const;
    GR_Point2d GetJointPosition() const;
    unsigned GetDegree() const;
    void GetBezier(GR_Bezier2d& curve) const;
    GR_Point2d GetControlPoint() const;
    GR_BezierAccess GetRightTurn() const;
    GR_BezierAccess GetOtherExtremity() const;

    // Layer serial, stroke serial, piece index; the extremity is ignored.
    static bool BezierLess(const GR_BezierAccess& a, const GR_BezierAccess& b);

private:
    GR_StrokeAccess m_access;
    unsigned m_index = 0;
};
