#include "swf/import/FL_FlashImportCharacter.h"

#include "core/geometry/VS_Matrix.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <cmath>
#include <vector>

namespace {
// The matrix's transform of (x, y, 0) written out, the same operations in the
// same order (the z term included: it is not zero for an infinite entry), so
// the edge loop need not call out for each point.
inline GR_Point2d TransformShapePoint(const VS_Matrix& matrix, const flaPoint& point)
{
    const float* m = matrix.m;
    const float z = 0.0f;
    const float x = point.x * m[0] + point.y * m[4] + z * m[8] + m[12];
    const float y = point.x * m[1] + point.y * m[5] + z * m[9] + m[13];
    const float w = point.x * m[3] + point.y * m[7] + z * m[11] + m[15];
    return GR_Point2d(double(x / w), double(y / w));
}
} // namespace

GR_Point2d ConvertPoint(const flaPoint& point, const VS_Matrix& matrix) { return TransformShapePoint(matrix, point); }

FL_ShapePointTransform::FL_ShapePointTransform(const VS_Matrix& matrix)
{
    for (int i = 0; i < 16; ++i)
        m_m[i] = matrix.m[i];
    const float z = 0.0f;
    m_z8 = z * m_m[8];
    m_z9 = z * m_m[9];
    m_z11 = z * m_m[11];
    // For finite x and y, w = x * 0 + y * 0 + z * m[11] + 1 is a sum of
    // zeros plus one: exactly 1, and a division by 1 changes nothing.
    m_affine = m_m[3] == 0.0f && m_m[7] == 0.0f && std::isfinite(m_m[11]) && m_m[15] == 1.0f;
}

GR_Point2d FL_ShapePointTransform::operator()(const flaPoint& point) const
{
    const float x = point.x * m_m[0] + point.y * m_m[4] + m_z8 + m_m[12];
    const float y = point.x * m_m[1] + point.y * m_m[5] + m_z9 + m_m[13];
    if (m_affine)
        return GR_Point2d(double(x), double(y));
    const float w = point.x * m_m[3] + point.y * m_m[7] + m_z11 + m_m[15];
    return GR_Point2d(double(x / w), double(y / w));
}

namespace {
// A path the drawing could not store (a point beyond the drawing area or not
// finite, as a movie of a tiny frame gives): such an edge is left out, so
// the drawing can be saved and the import undone.
bool Storable(const GR_BezierPath2d& path)
{
    // One pass: a coordinate that is not a number fails the comparison too.
    for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
        const GR_Point2d p = path.GetPoint(i);
        if (!(std::fabs(p.x) <= GR_BezierPath2d::kMaxStoredCoordinate &&
              std::fabs(p.y) <= GR_BezierPath2d::kMaxStoredCoordinate))
            return false;
    }
    return true;
}
} // namespace

bool FL_FlashImportCharacter::MakeEdgePath(std::span<const flaPoint> points, bool straight,
                                           const FL_ShapePointTransform& transform, GR_BezierPath2d& path)
{
    if (!straight) {
        path.Clear();
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            GR_Bezier2d curve(2, GR_Constants::Closed, GR_Constants::Closed);
            curve.SetPoint(0, transform(points[i]));
            curve.SetPoint(1, transform(points[i + 1]));
            curve.SetPoint(2, transform(points[i + 2]));
            path.Append(curve);
        }
    } else {
        // Compacted as it is made: the stroke takes a polyline of
        // uniform degree as it takes one listed point by point.
        path.AssignPolyline(points.size(), [&](size_t i) { return transform(points[i]); });
    }
    return Storable(path);
}

FL_ShapePaths::FL_ShapePaths(const flaGeometry& shape, const VS_Matrix& matrix)
{
    // Where it may differ from ConvertPoint (a coordinate that is not
    // finite) the edge cannot be stored either way, and is left out.
    const FL_ShapePointTransform transform(matrix);
    // Each prepared path is a copy of this one: its points are allocated once.
    GR_BezierPath2d edge;
    m_parts.resize(shape.GetSubGeometries().size());
    for (size_t p = 0; p < m_parts.size(); ++p) {
        const std::vector<flaSubGeometry::StrokeStyle>& edges = shape.GetSubGeometries()[p]->GetStrokes();
        Part& part = m_parts[p];
        part.paths.resize(edges.size());
        part.storable.resize(edges.size());
        for (size_t k = 0; k < edges.size(); ++k) {
            part.storable[k] = FL_FlashImportCharacter::MakeEdgePath(edges[k].stroke, edges[k].style.straight != 0,
                                                                     transform, edge);
            // Boxed here as well, so the drawing's thread never walks the points
            // to box a new entry.
            if (part.storable[k])
                part.paths[k] = GR_PreparedPath::Make(edge, true);
        }
    }
}

GR_DrawingObj* FL_FlashImportCharacter::CreateDrawing(const flaGeometry& shape, FL_FlashImportPalette& palette,
                                                      const VS_Matrix& matrix, FL_ShapePaths* paths)
{
    auto* drawing = new GR_VectorDrawingObj;
    GR_VectorDrawingObjFriend::SetImportedfileMergeFlag(drawing);
    palette.ImportShape(shape);
    const std::vector<flaSubGeometry*>& parts = shape.GetSubGeometries();
    // Paths made for another shape's parts are not these.
    if (paths && paths->GetParts().size() != parts.size())
        paths = nullptr;
    for (size_t p = 0; p < parts.size(); ++p)
        BuildLayer(drawing, *parts[p], palette, matrix, paths ? &paths->GetParts()[p] : nullptr);
    if (!GR_VectorDrawingObjFriend::IsDrawingColorCoherent(drawing)) {
        // The shape's fills disagree across its edges: the edit facade's
        // self-merge, run when a drawing flagged as imported becomes
        // current, settles each region on one colour.
        CGraphicOps ops;
        ops.AttachPalettes(&palette.GetPaletteList(), palette.GetSceneId());
        GR_DrawingAccess access(&ops);
        access.SetCurrentDrawing(drawing);
    }
    palette.ClearTemporaryMap();
    return drawing;
}

void FL_FlashImportCharacter::BuildLayer(GR_VectorDrawingObj* drawing, const flaSubGeometry& part,
                                         FL_FlashImportPalette& palette, const VS_Matrix& matrix,
                                         FL_ShapePaths::Part* paths)
{
    if (paths && paths->paths.size() != part.GetStrokes().size())
        paths = nullptr;
    auto* layer = new GR_Layer(drawing, static_cast<GR_Layer::LayerType>(kFL_ImportedShapeLayerType));
    auto* node = new GR_LayerNode(layer);
    const UT_NodePosition position{0u, unsigned(drawing->GetLayerCount())};
    if (!GR_VectorDrawingObjFriend::InsertNodeInVectorDrawing(drawing, position, *node)) {
        delete node;
        return;
    }
    const float scale = matrix.GetScaling().x;
    // Where it may differ from ConvertPoint (a coordinate that is not
    // finite) the edge cannot be stored either way, and is left out below.
    const FL_ShapePointTransform transform(matrix);
    std::vector<GR_VectorStroke*> strokes;
    strokes.reserve(part.GetStrokes().size());
    drawing->ReserveSharedPaths(part.GetStrokes().size());
    // All at once: the layer's joints are made in one pass. The strokes made
    // before a failure are the layer's all the same.
    const auto enter = [&] {
        std::vector<GR_VectorStroke*> refused;
        layer->InsertAll(strokes, refused);
        strokes.clear();
        for (GR_VectorStroke* stroke : refused)
            delete stroke;
    };
    // One edge buffer for the whole layer: each stroke copies the path it is
    // given, so the buffer's points need not be allocated again per edge.
    GR_StrokeData data;
    // The buffer keeps the last edge's colours and line. An edge naming the
    // same styles gets them as they are: each was converted (and is held in
    // the palette's per-shape map, so converting it again would give the same
    // reference), or is absent. A style that got no colour is converted again.
    struct {
        const flaColor* styles[3] = {nullptr, nullptr, nullptr};
        bool converted[3] = {false, false, false};
        bool Holds(const flaStyle& s) const
        {
            return s.fillStyle0 == styles[0] && s.fillStyle1 == styles[1] && s.lineStyle == styles[2] &&
                   converted[0] && converted[1] && converted[2];
        }
        void Take(const flaStyle& s)
        {
            styles[0] = s.fillStyle0;
            styles[1] = s.fillStyle1;
            styles[2] = s.lineStyle;
        }
    } styled;
    try {
        const std::vector<flaSubGeometry::StrokeStyle>& edges = part.GetStrokes();
        for (size_t k = 0; k < edges.size(); ++k) {
            const flaSubGeometry::StrokeStyle& edge = edges[k];
            // A path made ready ahead is taken as it is: data then gives the
            // stroke its attributes only.
            GR_PreparedPath* prepared = nullptr;
            if (paths) {
                if (!paths->storable[k])
                    continue;
                if (paths->paths[k].entry)
                    prepared = &paths->paths[k];
            }
            if (!prepared && !MakeEdgePath(edge.stroke, edge.style.straight != 0, transform, data.GetPath()))
                continue;
            if (!styled.Holds(edge.style)) {
                styled.Take(edge.style);
                UT_SharedPtr<GR_Color> left = palette.ConvertColor(edge.style.fillStyle0, matrix),
                                       right = palette.ConvertColor(edge.style.fillStyle1, matrix);
                styled.converted[0] = !edge.style.fillStyle0 || left;
                styled.converted[1] = !edge.style.fillStyle1 || right;
                data.SetColor(left, 0);
                data.SetColor(right, 1);

                GR_LineStyle line(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true);
                styled.converted[2] = true;
                if (const flaColor* lineColour = edge.style.lineStyle) {
                    // A line whose style got no palette colour stays no line: it
                    // has nothing to be drawn with.
                    const UT_SharedPtr<GR_Color> reference = palette.ConvertColor(lineColour, matrix);
                    styled.converted[2] = bool(reference);
                    if (reference) {
                        if (lineColour->IsHairLine())
                            line = GR_LineStyle(GR_LineStyle::Hairline, reference->GetColorID(), 1.0f, true);
                        else
                            line = GR_LineStyle(GR_LineStyle::ThickLine, reference->GetColorID(),
                                                scale * lineColour->width * 0.5f, true);
                    }
                }
                data.SetLineStyle(line);
            }
            // A degenerate stroke is refused by the layer and deleted there;
            // only an equal path, degenerate too, can share its entry meanwhile.
            strokes.push_back(prepared ? new GR_VectorStroke(data, layer, std::move(*prepared))
                                       : new GR_VectorStroke(data, layer));
        }
    } catch (...) {
        enter();
        throw;
    }
    enter();
}

FL_DrawingCharacterType::FL_DrawingCharacterType(const flaMovie& movie, FL_FlashImportPalette& palette,
                                                 const VS_Matrix& matrix)
    : m_palette(palette), m_matrix(matrix)
{
    for (int i = 0; i < movie.GetFrameCount(); ++i) {
        const flaFrame* frame = movie.GetFrame(i);
        if (!frame)
            continue;
        for (flaCharacterInfoIterator it(frame->CharacterBeginIter()); !it.End(); it.Next())
            if (const flaCharacter* character = it.GetCharacter())
                m_characters.insert(character);
    }
}

GR_DrawingObj* FL_DrawingCharacterType::CreateDrawing(const flaGeometry& shape, FL_ShapePaths* paths) const
{
    return FL_FlashImportCharacter::CreateDrawing(shape, m_palette, m_matrix, paths);
}

DopeSheetDrawingId FL_GeometryToDrawing::Find(const flaCharacterBase* character) const
{
    const auto found = m_map.find(character);
    return found == m_map.end() ? DopeSheetDrawingId(-1) : found->second;
}
