#pragma once
// The strokes of a vector drawing: the attributes a stroke carries besides its
// path (GR_StrokeData), the access through which a stroke is seen from one of
// its ends (GR_StrokeAccess), and the stroke itself (GR_VectorStroke), which
// shares its path with every stroke of the drawing whose path is equal.
//
// Side 0 of a stroke lies left of its head-to-tail direction, side 1 right.
// Extremity 0 is the head (first point), 1 the tail (last point).
//
// Orders that would follow object addresses follow the stroke's serial
// number instead: one process-wide counter, drawn at construction.

#include "core/base/UT_SharedPtr.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/graphics/GR_Color.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/geometry/UT_List.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CPersistentStore;
class GR_Color;
class GR_Component;
class GR_Contour;
class GR_Layer;
class GR_VectorDrawingObj;
class GR_VectorStroke;

// A stroke's path and the attributes that travel with it.
class GR_StrokeData : public GR_BezierPath2d {
public:
    GR_StrokeData();
    GR_StrokeData(const GR_StrokeData& o);
    GR_StrokeData& operator=(const GR_StrokeData& o);
    ~GR_StrokeData() override;

    const GR_BezierPath2d& GetPath() const { return *this; }
    GR_BezierPath2d& GetPath() { return *this; }
    // Side 0 or side 1 (any non-zero side is side 1).
    const UT_SharedPtr<GR_Color>& GetColor(int side) const { return m_color[side ? 1 : 0]; }
    void SetColor(const UT_SharedPtr<GR_Color>& color, int side) { m_color[side ? 1 : 0] = color; }
    const GR_LineStyle& GetLineStyle() const { return m_lineStyle; }
    void SetLineStyle(const GR_LineStyle& style) { m_lineStyle = style; }
    const CPenStyle& GetPen() const { return m_pen; }
    // Takes the pen's maximum, smoothing and shape; its minimum when the pen
    // follows the pressure, else its maximum. Name, colour and pressure flag stay.
    void SetPenAttributes(const CPenStyle& pen);
    bool GetHeadCut() const { return m_headCut; }
    bool GetTailCut() const { return m_tailCut; }
    void SetHeadCut(bool cut) { m_headCut = cut; }
    void SetTailCut(bool cut) { m_tailCut = cut; }

    // The stroke-data record, with the path when withPath is true.
    void Store(CPersistentStore& store, bool withPath) const;
    void Load(CPersistentStore& store, bool withPath);

private:
    friend class GR_VectorStroke;
    // A stroke's own attributes from the other's: its colours, line and cut
    // ends, and its pen as SetPenAttributes takes it; no path.
    struct AttributesOf {};
    GR_StrokeData(AttributesOf, const GR_StrokeData& o);

    UT_SharedPtr<GR_Color> m_color[2];
    GR_LineStyle m_lineStyle;
    CPenStyle m_pen;
    bool m_headCut = false;
    bool m_tailCut = false;
};

// A stroke seen from one end. At a joint: the stroke leaving the joint from
// that end. In a contour: travelling along the stroke towards that end.
class GR_StrokeAccess {
public:
    enum StrokeExtremity : int { Head = 0, Tail = 1 };

    GR_StrokeAccess() = default;
    GR_StrokeAccess(GR_VectorStroke* stroke, int extremity)
        : m_stroke(stroke), m_extremity(extremity ? Tail : Head)
    {
    }

    bool operator==(const GR_StrokeAccess& o) const { return m_stroke == o.m_stroke && m_extremity == o.m_extremity; }
    bool operator!=(const GR_StrokeAccess& o) const { return !(*this == o); }
    bool IsNull() const { return m_stroke == nullptr; }

    GR_VectorStroke* GetStroke() const { return m_stroke; }
    StrokeExtremity GetExtremity() const { return m_extremity; }
    GR_StrokeAccess GetOpposite() const { return GR_StrokeAccess(m_stroke, 1 - m_extremity); }

    inline GR_Point2d GetJointPosition() const;
    GR_Vector2d GetTangent() const;
    inline GR_StrokeAccess GetRightTurn() const;
    void SetRightTurn(const GR_StrokeAccess& access) const;
    // The access whose right turn is this one.
    GR_StrokeAccess GetLeftTurn() const;
    int GetJointDegree() const;
    // The next access of a contour walk: the right turn taken at its other end.
    GR_StrokeAccess GetNextInContour() const { return GetRightTurn().GetOpposite(); }

    // The colour on the right of the direction of travel: side 1 for a tail
    // access, side 0 for a head access.
    inline const UT_SharedPtr<GR_Color>& GetInsideColor() const;
    inline const UT_SharedPtr<GR_Color>& GetOutsideColor() const;
    void SetInsideColor(const UT_SharedPtr<GR_Color>& color) const;
    void SetOutsideColor(const UT_SharedPtr<GR_Color>& color) const;

    inline bool IsMarked() const;
    inline void Mark() const;
    inline void Unmark() const;

    // Around a joint: by angle of the tangents in (−π, π]; aligned tangents
    // put heads before tails, heads by ascending serial, tails by descending.
    static bool StrokeAccessLessAngle(const GR_StrokeAccess& a, const GR_StrokeAccess& b);
    // False unless the tangents are aligned; then the tie-break above.
    static bool StrokeAccessLessColinearAngle(const GR_StrokeAccess& a, const GR_StrokeAccess& b);
    // Serial ascending, then head before tail.
    struct SerialLess {
        bool operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const;
    };

private:
    GR_VectorStroke* m_stroke = nullptr;
    StrokeExtremity m_extremity = Head;
};

// One distinct path of a drawing and the strokes that use it.
struct GR_SharedPath;
class GR_SharingStrokes;
struct GR_PreparedPath;

class GR_VectorStroke : public UT_List<GR_VectorStroke*>::Node {
public:
    enum StrokeSide : int { Left = 0, Right = 1 };
    enum Flags : uint16_t {
        NewStroke = 1,
        Visited = 2,
        HeadMark = 4,
        TailMark = 8,
        PaintVisited = 16,
        GapStroke = 32,
        // Set only while a batch's pass walks its strokes on several threads.
        InWalkedPass = 64
    };

    // An end tangent as two floats.
    struct Vector {
        float x = 0.0f;
        float y = 0.0f;
        Vector() = default;
        explicit Vector(const GR_Vector2d& v) : x(float(v.x)), y(float(v.y)) {}
        explicit Vector(const GR_Point2d& p) : x(float(p.x)), y(float(p.y)) {}
        GR_Vector2d Get() const { return {double(x), double(y)}; }
        GR_Point2d GetPoint() const { return {double(x), double(y)}; }
    };

    // The fixed total order of strokes: by serial number.
    struct SerialLess {
        bool operator()(const GR_VectorStroke* a, const GR_VectorStroke* b) const;
    };
    using StrokeSet = std::set<GR_VectorStroke*, SerialLess>;

    // A stroke for the layer (current and target), its path entered into the
    // layer's drawing rounded to the 2^-10 grid. In no list yet.
    GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer);
    // The same with its path made ready beforehand (GR_PreparedPath::Make, on
    // any thread); data gives the attributes only.
    GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer, GR_PreparedPath&& path);
    // A stroke made on any thread, from data's attributes and a path made
    // ready there: it has no serial and no path until Enter gives it both,
    // on the drawing's thread, in the order such strokes are to be ordered.
    // Until then it reads only its tangents (those of the ready path).
    struct Unentered {};
    GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer, const GR_PreparedPath& ready, Unentered);
    // Takes the serial and enters the ready path in the layer's drawing, as
    // the constructor taking a ready path does.
    void Enter(GR_PreparedPath&& ready, uint64_t serial);
    // Keeps the other stroke's layers and flags; shares its path.
    GR_VectorStroke(const GR_VectorStroke& o);
    // A copy for another drawing's layer, as a store and load would make it
    // (fresh flags), using that drawing's entry for the same path.
    GR_VectorStroke(const GR_VectorStroke& o, GR_Layer* layer, GR_SharedPath* entry);
    GR_VectorStroke& operator=(const GR_VectorStroke&) = delete;
    // The stroke must be in no list; it leaves its shared path.
    ~GR_VectorStroke() override;

    uint64_t GetSerial() const { return m_serial; }
    GR_Layer* GetLayer() const { return m_layer; }
    // The layer whose list holds the stroke hears of a change that makes the
    // stroke name another layer than it, or name it again.
    void SetLayer(GR_Layer* layer);
    // The layer whose list holds the stroke (null in none).
    GR_Layer* GetHolder() const { return m_holder; }
    GR_Layer* GetToLayer() const { return m_toLayer; }
    // Moves the path to the new layer's drawing first when it differs.
    void SetToLayer(GR_Layer* layer);
    GR_VectorDrawingObj* GetDrawing() const;

    inline const GR_BezierPath2d& GetPath() const;
    GR_SharedPath* GetSharedPath() const { return m_shared; }
    void GetStrokeData(GR_StrokeData& data) const;
    void CopyAttributes(GR_StrokeData& data) const;
    const GR_StrokeData& GetAttributes() const { return m_attributes; }

    const UT_SharedPtr<GR_Color>& GetColor(int side) const { return m_attributes.GetColor(side); }
    // The holding layer hears when the stroke gains its first colour or loses its last.
    void SetColor(const UT_SharedPtr<GR_Color>& color, int side);
    bool HasColor() const { return GetColor(0) || GetColor(1); }
    const GR_LineStyle& GetLineStyle() const { return m_attributes.GetLineStyle(); }
    // The holding layer hears when the stroke gains or loses a drawn line.
    void SetLineStyle(const GR_LineStyle& style);
    // No line or a cutting line: what a batch's clean-up weighs by colours.
    bool IsLineless() const { return IsLinelessStyle(GetLineStyle()); }
    static bool IsLinelessStyle(const GR_LineStyle& style)
    {
        return style.GetLineType() == GR_LineStyle::NoLine || style.GetLineType() == GR_LineStyle::CuttingLine;
    }

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    bool HasFlag(uint16_t f) const { return (m_flags & f) != 0; }
    void SetFlag(uint16_t f) { m_flags = uint16_t(m_flags | f); }
    void ClearFlag(uint16_t f) { m_flags = uint16_t(m_flags & ~f); }

    // The path's end points, kept with the tangents: joints read them for
    // every stroke they take or give back, and the path lies two loads away.
    GR_Point2d Head() const { return m_end[0].GetPoint(); }
    GR_Point2d Tail() const { return m_end[1].GetPoint(); }
    GR_Box2d GetBox() const;
    GR_Box2d GetInnerBox() const;
    GR_Vector2d GetTangent(int extremity) const;
    // Reads the end tangents and the end points (Head, Tail) from the path:
    // wherever the stroke takes a path, both are read again from it.
    void ComputeTangents();
    void ComputeTangents(const GR_BezierPath2d& p);
    bool IsDegenerate() const;
    bool GetClosestPoint(const GR_Point2d& p, double& distSq, double& t) const;

    // The strokes sharing this stroke's path, this one included, by serial.
    using SharingIterator = GR_VectorStroke* const*;
    SharingIterator GetSharingStrokesBegin() const;
    SharingIterator GetSharingStrokesEnd() const;
    void GetSharingStrokes(StrokeSet& out) const;

    const GR_StrokeAccess& GetRightTurnLink(int extremity) const { return m_rightTurn[extremity ? 1 : 0]; }
    void SetRightTurnLink(int extremity, const GR_StrokeAccess& a) { m_rightTurn[extremity ? 1 : 0] = a; }

    // Scratch stamp of a layer's topology build (never stored or copied): a
    // build stamps its own strokes with a fresh value and the ones it has
    // walked with the value after it, instead of keeping them in sets.
    uint64_t GetWalkStamp() const { return m_walkStamp; }
    void SetWalkStamp(uint64_t stamp) const { m_walkStamp = stamp; }

    // Scratch of colour resolution (never stored or copied): the contour an
    // end's access walks in, good only for the pass that left this stamp.
    void SetPassContour(int extremity, GR_Contour* contour, uint64_t stamp) const
    {
        m_passContour[extremity ? 1 : 0] = contour;
        m_passStamp[extremity ? 1 : 0] = stamp;
    }
    GR_Contour* GetPassContour(int extremity, uint64_t stamp) const
    {
        return m_passStamp[extremity ? 1 : 0] == stamp ? m_passContour[extremity ? 1 : 0] : nullptr;
    }

    // Scratch of a layer's topology (never stored or copied): the component
    // the stroke belongs to, good only while the owner is the id of the
    // layer's current topology; null with that owner while it waits to be
    // rebuilt.
    void SetTopologyComponent(GR_Component* component, uint64_t owner) const
    {
        m_topoComponent = component;
        m_topoOwner = owner;
    }
    GR_Component* GetTopologyComponent(uint64_t owner) const
    {
        return m_topoOwner == owner ? m_topoComponent : nullptr;
    }
    uint64_t GetTopologyOwner() const { return m_topoOwner; }
    // Loads the line of its serial, flags and shared path, to be written.
    void PrefetchSerial() const { __builtin_prefetch(&m_serial, 1); }
    // Loads every line of the object: entering or taking out a stroke reads
    // its links, ends, waiting place, attributes and topology alike.
    void PrefetchWhole() const
    {
        const char* at = reinterpret_cast<const char*>(this);
        for (std::size_t offset = 0; offset < sizeof(GR_VectorStroke); offset += 64)
            __builtin_prefetch(at + offset);
    }

    // The stroke record; Load returns a new stroke made for the layer, not inserted.
    void Store(CPersistentStore& store) const;
    static GR_VectorStroke* Load(CPersistentStore& store, GR_Layer* layer);

private:
    friend class GR_VectorDrawingObj;
    friend class GR_Layer;

    // What walks around joints and orders of strokes read, first and
    // together: the turns, the layers, the tangents, the path and the serial
    // lie in the object's first two cache lines, its attributes after them.
    GR_StrokeAccess m_rightTurn[2];
    GR_Layer* m_layer = nullptr;
    // Set and cleared by the layer as it links and unlinks the stroke.
    GR_Layer* m_holder = nullptr;
    GR_Layer* m_toLayer = nullptr;
    Vector m_tangent[2];
    // The path's points are floats: kept as they are.
    Vector m_end[2];
    GR_SharedPath* m_shared = nullptr;
    uint64_t m_serial;
    uint16_t m_flags = NewStroke;
    // Scratch of the layer holding the stroke: its place in the layer's list
    // of strokes waiting for their topology, good only where that list holds
    // the stroke at that place (the list is dropped whole without clearing it).
    mutable uint32_t m_waitingAt = UINT32_MAX;
    GR_StrokeData m_attributes;
    mutable uint64_t m_walkStamp = 0;
    mutable GR_Contour* m_passContour[2] = {nullptr, nullptr};
    mutable uint64_t m_passStamp[2] = {0, 0};
    mutable GR_Component* m_topoComponent = nullptr;
    mutable uint64_t m_topoOwner = 0;
    // Scratch of a layer's copy (never stored or copied): this stroke's copy,
    // good only while the copy that set it runs.
    mutable GR_VectorStroke* m_copy = nullptr;
};

// Every stroke map and set of a batch compares through this: kept inline.
inline bool GR_VectorStroke::SerialLess::operator()(const GR_VectorStroke* a, const GR_VectorStroke* b) const
{
    return a->GetSerial() < b->GetSerial();
}

// The strokes sharing one path, by serial ascending, each once. Most paths
// have one stroke: it is held in place, and only more take an array.
class GR_SharingStrokes {
public:
    using const_iterator = GR_VectorStroke* const*;

    GR_SharingStrokes() = default;
    GR_SharingStrokes(const GR_SharingStrokes&) = delete;
    GR_SharingStrokes& operator=(const GR_SharingStrokes&) = delete;

    const_iterator begin() const { return m_many.empty() ? &m_one : m_many.data(); }
    const_iterator end() const { return begin() + size(); }
    std::size_t size() const { return m_many.empty() ? (m_one ? 1 : 0) : m_many.size(); }
    bool empty() const { return m_many.empty() && !m_one; }
    // Nothing changes for a stroke already held.
    void insert(GR_VectorStroke* stroke);
    // Nothing changes for a stroke not held.
    void erase(GR_VectorStroke* stroke);

private:
    // The one stroke while there are fewer than two, else unused.
    GR_VectorStroke* m_one = nullptr;
    // Two or more.
    std::vector<GR_VectorStroke*> m_many;
};

struct GR_SharedPath {
    GR_BezierPath2d path;
    // Scratch of a drawing's copy (never stored or copied): the copy's entry
    // for this one, good only while the copy that set it runs.
    mutable GR_SharedPath* copy = nullptr;
    // The path's box, made with it: the path never changes while entered
    // (it is the registry's key), and strokes are boxed far more often than made.
    GR_Box2d box;
    // The path's hash, made as the drawing's registry took the entry.
    uint64_t hash = 0;
    GR_SharingStrokes strokes;
};

// A path made ready for a drawing's registry as a new stroke enters it:
// rounded to the 2^-10 grid, compacted, hashed, and boxed. Making one reads
// only the path given, so strokes made by the thousand (an import's) can
// have their paths made on other threads, and only the registry's lookup,
// the serial and the lists stay on the caller's.
struct GR_PreparedPath {
    std::unique_ptr<GR_SharedPath> entry;
    // Whether the entry's box is made (else the registry makes it when it
    // keeps the entry).
    bool boxed = false;

    // boxAlways: box a curve too (a polyline is boxed as it is rounded).
    static GR_PreparedPath Make(const GR_BezierPath2d& path, bool boxAlways);
    // The piece of a polyline from parameter a to b, its ends *from and *to
    // where given, made ready as Make would make the truncated copy ready;
    // no entry where AssignRoundedPolylinePiece takes no such piece.
    static GR_PreparedPath MakePolylinePiece(const GR_BezierPath2d& polyline, double a, double b,
                                             const GR_Point2d* from, const GR_Point2d* to);
};

// Walks of colour resolution and topology call these once per access of a
// dense layer: kept inline.
const GR_BezierPath2d& GR_VectorStroke::GetPath() const { return m_shared->path; }

GR_Point2d GR_StrokeAccess::GetJointPosition() const
{
    return m_extremity == Tail ? m_stroke->Tail() : m_stroke->Head();
}

GR_StrokeAccess GR_StrokeAccess::GetRightTurn() const { return m_stroke->GetRightTurnLink(m_extremity); }

const UT_SharedPtr<GR_Color>& GR_StrokeAccess::GetInsideColor() const
{
    return m_stroke->GetColor(m_extremity == Tail ? 1 : 0);
}

const UT_SharedPtr<GR_Color>& GR_StrokeAccess::GetOutsideColor() const
{
    return m_stroke->GetColor(m_extremity == Tail ? 0 : 1);
}

bool GR_StrokeAccess::IsMarked() const
{
    return m_stroke->HasFlag(m_extremity == Tail ? GR_VectorStroke::TailMark : GR_VectorStroke::HeadMark);
}

void GR_StrokeAccess::Mark() const
{
    m_stroke->SetFlag(m_extremity == Tail ? GR_VectorStroke::TailMark : GR_VectorStroke::HeadMark);
}

void GR_StrokeAccess::Unmark() const
{
    m_stroke->ClearFlag(m_extremity == Tail ? GR_VectorStroke::TailMark : GR_VectorStroke::HeadMark);
}
