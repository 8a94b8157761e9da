/*
 * Handles single strokes: their attributes, the path entry they share with other strokes, and the
 * turns that link stroke ends around a joint. A stroke holds its colours, line style, cuts and pen
 * itself, while the path lives in an entry managed by the drawing, which also lists the strokes
 * using it. Entering the drawing comes before reading the path, because end points and tangents
 * are computed from the entry and then cached. Setters tell the holding layer and its journal
 * about a change before or after writing it, so that order matters. Joint code sorts stroke ends
 * by those cached tangents, with serials settling ties.
 */
#include "vector/drawing/GR_VectorStroke.h"

#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <algorithm>

// ---- GR_StrokeData ----

GR_StrokeData::GR_StrokeData() : m_lineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true) {}

GR_StrokeData::GR_StrokeData(const GR_StrokeData& o) = default;

// Takes over everything except the path, which stays empty here; a stroke built from the result
// gets its path through its drawing instead.
GR_StrokeData::GR_StrokeData(AttributesOf, const GR_StrokeData& o)
    : m_color{o.m_color[0], o.m_color[1]}, m_lineStyle(o.m_lineStyle), m_headCut(o.m_headCut), m_tailCut(o.m_tailCut)
{
    SetPenAttributes(o.m_pen);
}

GR_StrokeData& GR_StrokeData::operator=(const GR_StrokeData& o) = default;

GR_StrokeData::~GR_StrokeData() = default;

void GR_StrokeData::SetPenAttributes(const CPenStyle& pen)
{
    m_pen.SetMaxSize(pen.GetMaxSize());
    m_pen.SetSmoothing(pen.GetSmoothing());
    m_pen.SetShape(pen.GetShape());
    // With pressure off the pen draws at one width, so the minimum is raised to the maximum: sizes
    // 2 and 8 become 8 and 8. The pressure switch itself is not copied, so the sizes have to carry
    // its effect.
    m_pen.SetMinSize(pen.GetPressure() ? pen.GetMinSize() : pen.GetMaxSize());
}

// ---- GR_StrokeAccess ----

GR_Vector2d GR_StrokeAccess::GetTangent() const { return m_stroke->GetTangent(m_extremity); }

void GR_StrokeAccess::SetRightTurn(const GR_StrokeAccess& access) const
{
    m_stroke->SetRightTurnLink(m_extremity, access);
}

// Links run only rightwards, so the left neighbour is found by going round until the next right
// turn is this access. In a circle A, B, C starting at A, the walk stops at C. An access linked to
// itself returns itself, and a null link anywhere on the way gives a null access.
GR_StrokeAccess GR_StrokeAccess::GetLeftTurn() const
{
    GR_StrokeAccess a = *this;
    // A circle never holds more accesses than its strokes have ends; the
    // bound keeps a broken circle from looping.
    for (std::size_t guard = 0; guard < (std::size_t(1) << 32); ++guard) {
        GR_StrokeAccess r = a.GetRightTurn();
        if (r.IsNull() || r == *this)
            return r.IsNull() ? GR_StrokeAccess() : a;
        a = r;
    }
    return GR_StrokeAccess();
}

// Counts this access and then each right turn until the circle closes or a link is null; an
// unlinked end therefore has degree 1. The circle has to lead back to this access for the count to
// end.
int GR_StrokeAccess::GetJointDegree() const
{
    int n = 1;
    for (GR_StrokeAccess a = GetRightTurn(); !a.IsNull() && a != *this; a = a.GetRightTurn())
        ++n;
    return n;
}

// Inside and outside depend on the end one looks from: side 1 is inside for a Tail and outside for
// the other end. The two setters must stay mirror images of each other.
void GR_StrokeAccess::SetInsideColor(const UT_SharedPtr<GR_Color>& color) const
{
    m_stroke->SetColor(color, m_extremity == Tail ? 1 : 0);
}

void GR_StrokeAccess::SetOutsideColor(const UT_SharedPtr<GR_Color>& color) const
{
    m_stroke->SetColor(color, m_extremity == Tail ? 0 : 1);
}

namespace {
// True for vectors on one line that do not point opposite ways: (1,0) and (2,0) match, (1,0) and
// (-1,0) do not. The test is exact, without tolerance, and a zero vector matches any finite one.
bool aligned(const GR_Vector2d& u, const GR_Vector2d& v) { return GR_Cross(u, v) == 0.0 && GR_Dot(u, v) >= 0.0; }

// Orders ends that leave in the same direction: heads come first by rising serial, then tails by
// falling serial. Strokes 3 and 7 give head 3, head 7, tail 7, tail 3. An access compared with
// itself gives false, as a strict ordering needs.
bool alignedTieBreak(const GR_StrokeAccess& a, const GR_StrokeAccess& b)
{
    if (a.GetExtremity() != b.GetExtremity())
        return a.GetExtremity() == GR_StrokeAccess::Head;
    const uint64_t sa = a.GetStroke()->GetSerial();
    const uint64_t sb = b.GetStroke()->GetSerial();
    return a.GetExtremity() == GR_StrokeAccess::Head ? sa < sb : sa > sb;
}
} // namespace

bool GR_StrokeAccess::StrokeAccessLessAngle(const GR_StrokeAccess& a, const GR_StrokeAccess& b)
{
    const GR_Vector2d ta = a.GetTangent();
    const GR_Vector2d tb = b.GetTangent();
    if (!aligned(ta, tb))
        return GR_Vector2d::VectorLessSignedAngle(ta, tb);
    return alignedTieBreak(a, b);
}

// Orders only ends with the same direction; for all other pairs it returns false both ways, which
// here means unrelated, not equal in angle.
bool GR_StrokeAccess::StrokeAccessLessColinearAngle(const GR_StrokeAccess& a, const GR_StrokeAccess& b)
{
    if (!aligned(a.GetTangent(), b.GetTangent()))
        return false;
    return alignedTieBreak(a, b);
}

// Sorting by serial instead of by address keeps the order independent of where strokes were
// allocated. A null stroke counts as serial 0.
bool GR_StrokeAccess::SerialLess::operator()(const GR_StrokeAccess& a, const GR_StrokeAccess& b) const
{
    const uint64_t sa = a.GetStroke() ? a.GetStroke()->GetSerial() : 0;
    const uint64_t sb = b.GetStroke() ? b.GetStroke()->GetSerial() : 0;
    if (sa != sb)
        return sa < sb;
    return a.GetExtremity() < b.GetExtremity();
}

// ---- GR_VectorStroke ----

GR_VectorStroke::GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer)
    : m_layer(layer),
      m_toLayer(layer),
      m_serial(GR_NextSerial()),
      m_attributes(GR_StrokeData::AttributesOf(), data)
{
    // The attributes were copied without the path, so the drawing must supply it from the data
    // before the tangents can be read.
    m_toLayer->GetDrawing()->Insert(this, data);
    ComputeTangents();
}

GR_VectorStroke::GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer, GR_PreparedPath&& path)
    : m_layer(layer),
      m_toLayer(layer),
      m_serial(GR_NextSerial()),
      m_attributes(GR_StrokeData::AttributesOf(), data)
{
    m_toLayer->GetDrawing()->Insert(this, std::move(path));
    ComputeTangents();
}

// Builds a stroke that its drawing does not know yet: serial 0 and no entry taken, with tangents
// read straight from the prepared path. Enter must follow to give it both a serial and an entry.
GR_VectorStroke::GR_VectorStroke(const GR_StrokeData& data, GR_Layer* layer, const GR_PreparedPath& ready, Unentered)
    : m_layer(layer),
      m_toLayer(layer),
      m_serial(0),
      m_attributes(GR_StrokeData::AttributesOf(), data)
{
    ComputeTangents(ready.entry->path);
}

void GR_VectorStroke::Enter(GR_PreparedPath&& ready, uint64_t serial)
{
    // Remembered before the move below, which may empty the prepared path.
    const GR_SharedPath* fresh = ready.entry.get();
    // Set before the insertion, since the strokes sharing a path are kept sorted by serial.
    m_serial = serial;
    m_toLayer->GetDrawing()->Insert(this, std::move(ready));
    // A path found already entered may differ from the ready one where a
    // coordinate is not a number: the tangents are the entry's.
    if (m_shared != fresh)
        ComputeTangents();
}

GR_VectorStroke::GR_VectorStroke(const GR_VectorStroke& o)
    : UT_List<GR_VectorStroke*>::Node(o),
      m_layer(o.m_layer),
      m_toLayer(o.m_toLayer),
      m_serial(GR_NextSerial()),
      m_flags(o.m_flags),
      m_attributes(GR_StrokeData::AttributesOf(), o.m_attributes)
{
    m_toLayer->GetDrawing()->Copy(this, &o);
    ComputeTangents();
}

// Joins an entry the caller has already found, without asking the drawing. The entry must hold the
// same path as the source stroke and belong to the drawing of the new layer, because the cached
// ends and tangents are copied unchecked.
GR_VectorStroke::GR_VectorStroke(const GR_VectorStroke& o, GR_Layer* layer, GR_SharedPath* entry)
    : m_layer(layer),
      m_toLayer(layer),
      m_serial(GR_NextSerial()),
      m_attributes(GR_StrokeData::AttributesOf(), o.m_attributes)
{
    entry->strokes.insert(this);
    m_shared = entry;
    // The same path: the same tangents and ends.
    m_tangent[0] = o.m_tangent[0];
    m_tangent[1] = o.m_tangent[1];
    m_end[0] = o.m_end[0];
    m_end[1] = o.m_end[1];
}

GR_VectorStroke::~GR_VectorStroke()
{
    // Leaving the entry goes through the layer, so the layer and its drawing must outlive the
    // stroke.
    if (m_toLayer && m_shared)
        m_toLayer->GetDrawing()->Erase(this);
}

void GR_VectorStroke::SetToLayer(GR_Layer* layer)
{
    // The new drawing takes the path over while the stroke still names its old layer.
    if (layer && m_toLayer && layer->GetDrawing() != m_toLayer->GetDrawing())
        layer->GetDrawing()->Move(this);
    m_toLayer = layer;
}

void GR_VectorStroke::SetLayer(GR_Layer* layer)
{
    // True only when the stroke starts or stops belonging to the holder itself. Going from the
    // holder to layer A reports it; going from A to B does not. Both notices are sent while the
    // old layer is still set.
    if (m_holder && (m_layer == m_holder) != (layer == m_holder))
        m_holder->NoteStrokeLayer(this, layer);
    // Colour resolution tells the strokes of one layer from another's.
    if (m_holder && layer != m_layer)
        m_holder->NoteStrokeLayerChange(this);
    m_layer = layer;
}

void GR_VectorStroke::SetColor(const UT_SharedPtr<GR_Color>& color, int side)
{
    const bool had = HasColor();
    const GR_Color* before = GetColor(side).get();
    // The journal has to hear of the change while the old colour is still in place.
    if (m_holder && m_holder->m_journal)
        m_holder->m_journal->Changing(this);
    m_attributes.SetColor(color, side);
    if (!m_holder)
        return;
    // Reported only when the answer of HasColor flips, so the negated old value is the new state.
    // Swapping one colour for another is left to the check below.
    if (had != HasColor())
        m_holder->NoteStrokeColor(this, !had);
    if (before != GetColor(side).get())
        m_holder->NoteStrokeColorObject(this, before, side);
}

void GR_VectorStroke::SetLineStyle(const GR_LineStyle& style)
{
    if (m_holder && m_holder->m_journal)
        m_holder->m_journal->Changing(this);
    // Compared before the style is written, as afterwards the old state could no longer be told
    // from the new.
    if (m_holder && IsLineless() != IsLinelessStyle(style))
        m_holder->NoteStrokeLine(this, IsLinelessStyle(style));
    m_attributes.SetLineStyle(style);
}

GR_VectorDrawingObj* GR_VectorStroke::GetDrawing() const { return m_toLayer ? m_toLayer->GetDrawing() : nullptr; }


void GR_VectorStroke::GetStrokeData(GR_StrokeData& data) const
{
    data.GetPath() = GetPath();
    CopyAttributes(data);
}

// Leaves the path of the target alone, so callers that need it copy it themselves. The same target
// can be refilled for stroke after stroke.
void GR_VectorStroke::CopyAttributes(GR_StrokeData& data) const
{
    data.SetColor(GetColor(0), 0);
    data.SetColor(GetColor(1), 1);
    data.SetLineStyle(GetLineStyle());
    data.SetHeadCut(m_attributes.GetHeadCut());
    data.SetTailCut(m_attributes.GetTailCut());
    data.SetPenAttributes(m_attributes.GetPen());
}

GR_Box2d GR_VectorStroke::GetBox() const { return m_shared->box; }

GR_Box2d GR_VectorStroke::GetInnerBox() const { return GetPath().GetInnerBox(); }

GR_Vector2d GR_VectorStroke::GetTangent(int extremity) const { return m_tangent[extremity ? 1 : 0].Get(); }

void GR_VectorStroke::ComputeTangents() { ComputeTangents(GetPath()); }

// Caches both ends and both tangents, each tangent pointing from its end into the stroke, hence
// the negated one at the far end. Points (0,0), (0,0), (3,0), (3,4) give (3,0) at the start, past
// the zero chord, and (0,-4) at the end. If all points coincide both tangents are zero, and
// IsDegenerate reports the stroke.
void GR_VectorStroke::ComputeTangents(const GR_BezierPath2d& p)
{
    if (p.GetNumPoints() != 0) {
        m_end[0] = Vector(p.GetFromPoint());
        m_end[1] = Vector(p.GetToPoint());
    } else {
        m_end[0] = m_end[1] = Vector();
    }
    if (p.GetUniformDegree() == 1 && p.GetNumPoints() >= 2) {
        // A compacted polyline: each end's tangent is its first chord that is
        // not zero, read from the points as the path's tangents read them.
        const unsigned n = p.GetNumPoints();
        GR_Vector2d from, to;
        for (unsigned k = 0; k + 1 < n; ++k) {
            const GR_Point2d a = p.GetPoint(k), b = p.GetPoint(k + 1);
            const GR_Vector2d v(b.x - a.x, b.y - a.y);
            if (v.x != 0.0 || v.y != 0.0) {
                from = v;
                break;
            }
        }
        // Starts at the last chord, index n - 2, because the test lowers k before the body runs.
        for (unsigned k = n - 1; k-- > 0;) {
            const GR_Point2d a = p.GetPoint(k), b = p.GetPoint(k + 1);
            const GR_Vector2d v(b.x - a.x, b.y - a.y);
            if (v.x != 0.0 || v.y != 0.0) {
                to = v;
                break;
            }
        }
        m_tangent[0] = Vector(from);
        m_tangent[1] = Vector(-to);
        return;
    }
    if (p.GetNumPointsOnCurve() < 2) {
        m_tangent[0] = Vector();
        m_tangent[1] = Vector();
        return;
    }
    m_tangent[0] = Vector(p.GetFromTangent());
    m_tangent[1] = Vector(-p.GetToTangent());
}

bool GR_VectorStroke::IsDegenerate() const
{
    if (GetPath().GetNumPointsOnCurve() < 2)
        return true;
    return GetTangent(0).IsZero() || GetTangent(1).IsZero();
}

bool GR_VectorStroke::GetClosestPoint(const GR_Point2d& p, double& distSq, double& t) const
{
    return GetPath().GetClosestPoint(p, distSq, t);
}

GR_VectorStroke::SharingIterator GR_VectorStroke::GetSharingStrokesBegin() const { return m_shared->strokes.begin(); }

GR_VectorStroke::SharingIterator GR_VectorStroke::GetSharingStrokesEnd() const { return m_shared->strokes.end(); }

// ---- GR_SharingStrokes ----

void GR_SharingStrokes::insert(GR_VectorStroke* stroke)
{
    // A single stroke sits in m_one without any allocation; from two on they all move to m_many,
    // sorted by serial. Only one of the two is in use at a time.
    if (m_many.empty()) {
        if (!m_one) {
            m_one = stroke;
            return;
        }
        if (m_one == stroke)
            return;
        m_many.reserve(4);
        m_many.push_back(m_one);
        m_one = nullptr;
    }
    // A new stroke's serial is the greatest yet: most go at the end.
    const uint64_t serial = stroke->GetSerial();
    if (m_many.back()->GetSerial() < serial) {
        m_many.push_back(stroke);
        return;
    }
    auto at = std::lower_bound(m_many.begin(), m_many.end(), serial,
                               [](const GR_VectorStroke* s, uint64_t v) { return s->GetSerial() < v; });
    if (at != m_many.end() && *at == stroke)
        return;
    m_many.insert(at, stroke);
}

void GR_SharingStrokes::erase(GR_VectorStroke* stroke)
{
    if (m_many.empty()) {
        if (m_one == stroke)
            m_one = nullptr;
        return;
    }
    // The search relies on the serial the stroke was inserted with, so it must not change while
    // the stroke is listed.
    const uint64_t serial = stroke->GetSerial();
    auto at = std::lower_bound(m_many.begin(), m_many.end(), serial,
                               [](const GR_VectorStroke* s, uint64_t v) { return s->GetSerial() < v; });
    if (at == m_many.end() || *at != stroke)
        return;
    m_many.erase(at);
    // Back to the single form: erasing 3 from {3, 7} leaves 7 in m_one. The swap also gives up the
    // storage, which clearing alone would keep.
    if (m_many.size() == 1) {
        m_one = m_many.front();
        std::vector<GR_VectorStroke*>().swap(m_many);
    }
}

// Adds to the set passed in without emptying it, so results of several strokes can be gathered;
// this stroke is among them.
void GR_VectorStroke::GetSharingStrokes(StrokeSet& out) const
{
    out.insert(m_shared->strokes.begin(), m_shared->strokes.end());
}
