// Each imported edge carries the colours and line its own styles convert to,
// whatever edge came before it: one shape of many edges in runs of the same
// styles and in changes between them (solid fills and a gradient on either
// side, thick lines and hairlines, a fill and a line of a kind that gets no
// palette colour, sides left empty), against the styles of each edge
// converted on their own; and which edges the drawing cannot store.
#include "SwfImportTestSupport.h"

#include "swf/import/FL_FlashImportCharacter.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/graphics/GR_Color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

// Named: the test programs are built in unity batches.
namespace importedgestyles {

struct Edge {
    int fill0, fill1, line; // indices into the style tables, -1 for none
};

void ExpectSameColour(const UT_SharedPtr<GR_Color>& got, const UT_SharedPtr<GR_Color>& expected)
{
    ASSERT_EQ(bool(got), bool(expected));
    if (!got)
        return;
    EXPECT_EQ(got->GetColorID(), expected->GetColorID());
    const GR_Matrix2x3 &a = got->GetMatrix(), &b = expected->GetMatrix();
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.e, b.e);
    EXPECT_EQ(a.f, b.f);
}

} // namespace importedgestyles

TEST(FlashImportEdgeStyles, EveryEdgeGetsWhatItsOwnStylesConvertTo)
{
    flaMovie movie;
    movie.SetFrameSize(500, 400);
    const VS_Matrix matrix = swfimport::ImportMatrix();
    flaGeometry shape(1);
    flaSubGeometry* part = shape.AddChildGeometry();
    flaRGBA red, blue, black;
    red.red = 255;
    blue.blue = 255;
    flaGradientSteps steps;
    steps.Add(0, red);
    steps.Add(255, blue);
    const flaMatrix placement(0.5f, 0.0f, 0.0f, 0.25f, 0.1f, 0.0f);
    std::vector<flaColor*> fills = {part->CreateSolidColour(red, 0), part->CreateSolidColour(blue, 0),
                                    part->CreateGradientColour(flaColor::LinearGradient, placement, steps, 0),
                                    part->CreateSolidColour(black, 0)};
    fills[3]->kind = static_cast<flaColor::ColorType>(7); // gets no palette colour
    std::vector<flaColor*> lines = {part->CreateLineColour(40.0f / (500 * 20), black, 0),
                                    part->CreateLineColour(0.0f, red, 0),
                                    part->CreateLineColour(20.0f / (500 * 20), blue, 0)};
    lines[2]->kind = static_cast<flaColor::ColorType>(7);

    // Runs of one style set, then changes; every kind of side and line.
    std::mt19937 rng(11);
    std::vector<importedgestyles::Edge> edges;
    while (edges.size() < 120) {
        const importedgestyles::Edge e{int(rng() % 5) - 1, int(rng() % 5) - 1, int(rng() % 4) - 1};
        const unsigned run = 1 + rng() % 4;
        for (unsigned k = 0; k < run; ++k)
            edges.push_back(e);
    }
    const auto colour = [](const std::vector<flaColor*>& table, int i) { return i < 0 ? nullptr : table[size_t(i)]; };
    // Each edge starts at its own point, so its stroke can be found again.
    for (size_t i = 0; i < edges.size(); ++i) {
        auto* stroke = new flaStroke;
        const float x = 0.01f * float(i % 30), y = 0.02f * float(i / 30);
        stroke->AddPoint(x, y);
        stroke->AddPoint(x + 0.004f, y + 0.007f);
        part->AddStroke(stroke, new flaStyle(1, colour(fills, edges[i].fill0), colour(fills, edges[i].fill1),
                                             colour(lines, edges[i].line)));
    }

    CM_PaletteList list;
    FL_FlashImportPalette palette(movie, list, UT_String("Movie"), 0);
    // The layer alone: a whole drawing whose fills disagree would be merged.
    palette.ImportShape(shape);
    GR_VectorDrawingObj drawing;
    FL_FlashImportCharacter::BuildLayer(&drawing, *part, palette, matrix);
    palette.ClearTemporaryMap();
    std::vector<GR_StrokeData*> raw;
    drawing.GetAllDataStrokes(raw);
    std::vector<std::unique_ptr<GR_StrokeData>> strokes(raw.begin(), raw.end());
    ASSERT_EQ(strokes.size(), edges.size());
    std::map<std::pair<double, double>, const GR_StrokeData*> byStart;
    for (const auto& s : strokes)
        byStart[{s->GetPath().GetPoint(0).x, s->GetPath().GetPoint(0).y}] = s.get();

    const float scale = matrix.GetScaling().x;
    for (size_t i = 0; i < edges.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "edge " << i);
        const flaSubGeometry::StrokeStyle& edge = part->GetStrokes()[i];
        GR_BezierPath2d start;
        start.Append(ConvertPoint(edge.stroke.front(), matrix), true);
        start.Round(1.0 / 1024.0);
        const auto found = byStart.find({start.GetPoint(0).x, start.GetPoint(0).y});
        ASSERT_NE(found, byStart.end());
        const GR_StrokeData& s = *found->second;
        // The edge's styles on their own, as the first edge of a shape.
        palette.ClearTemporaryMap();
        importedgestyles::ExpectSameColour(s.GetColor(0), palette.ConvertColor(edge.style.fillStyle0, matrix));
        importedgestyles::ExpectSameColour(s.GetColor(1), palette.ConvertColor(edge.style.fillStyle1, matrix));
        const UT_SharedPtr<GR_Color> line =
            edge.style.lineStyle ? palette.ConvertColor(edge.style.lineStyle, matrix) : UT_SharedPtr<GR_Color>();
        if (!line) {
            EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::NoLine);
            continue;
        }
        EXPECT_EQ(s.GetLineStyle().GetColorID(), line->GetColorID());
        if (edge.style.lineStyle->IsHairLine()) {
            EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::Hairline);
        } else {
            EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
            EXPECT_EQ(s.GetLineStyle().GetRawThickness(),
                      GR_LineStyle(GR_LineStyle::ThickLine, line->GetColorID(),
                                   scale * edge.style.lineStyle->width * 0.5f, true)
                          .GetRawThickness());
        }
    }
}

// An edge with a point the drawing could not store (not a number, infinite,
// beyond the stored range) is left out; one within the range, its bounds
// included, is kept. The rows are judged by the two rules themselves: every
// point finite, and every coordinate within the range.
TEST(FlashImportEdgeStyles, EdgesTheDrawingCannotStoreAreLeftOut)
{
    flaMovie movie;
    movie.SetFrameSize(500, 400);
    VS_Matrix identity;
    identity.IdentityMatrix();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float limit = float(GR_BezierPath2d::kMaxStoredCoordinate);
    const std::vector<flaPoint> far = {{0.0f, 0.0f},
                                       {limit, -limit},
                                       {-limit, limit},
                                       {std::nextafter(limit, inf), 0.0f},
                                       {0.0f, -std::nextafter(limit, inf)},
                                       {nan, 1.0f},
                                       {1.0f, nan},
                                       {inf, 1.0f},
                                       {1.0f, -inf},
                                       {3e38f, 3e38f},
                                       {-0.0f, 1e-42f}};
    for (size_t i = 0; i < far.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        flaGeometry shape(1);
        flaSubGeometry* part = shape.AddChildGeometry();
        auto* stroke = new flaStroke;
        stroke->AddPoint(10.0f, 20.0f);
        stroke->AddPoint(far[i].x, far[i].y);
        stroke->AddPoint(30.0f, 5.0f);
        part->AddStroke(stroke, new flaStyle(1, nullptr, nullptr, nullptr));
        GR_BezierPath2d reference;
        for (const flaPoint& p : *stroke)
            reference.Append(ConvertPoint(p, identity), true);
        bool storable = reference.IsFinite();
        for (unsigned k = 0; k < reference.GetNumPoints(); ++k)
            storable = storable && std::fabs(reference.GetPoint(k).x) <= GR_BezierPath2d::kMaxStoredCoordinate &&
                       std::fabs(reference.GetPoint(k).y) <= GR_BezierPath2d::kMaxStoredCoordinate;

        CM_PaletteList list;
        FL_FlashImportPalette palette(movie, list, UT_String("Movie"), 0);
        palette.ImportShape(shape);
        GR_VectorDrawingObj drawing;
        FL_FlashImportCharacter::BuildLayer(&drawing, *part, palette, identity);
        palette.ClearTemporaryMap();
        std::vector<GR_StrokeData*> raw;
        drawing.GetAllDataStrokes(raw);
        std::vector<std::unique_ptr<GR_StrokeData>> strokes(raw.begin(), raw.end());
        EXPECT_EQ(strokes.size(), storable ? 1u : 0u);
    }
}

// Edges of equal paths share one registry entry, in one layer and across the
// drawing's layers: each path has one entry, held by exactly the strokes of
// its edges, and every stroke's ends are its path's.
TEST(FlashImportEdgeStyles, EqualEdgesShareOneEntry)
{
    flaMovie movie;
    movie.SetFrameSize(500, 400);
    const VS_Matrix matrix = swfimport::ImportMatrix();
    const std::vector<std::vector<flaPoint>> paths = {{{0.0f, 0.0f}, {0.1f, 0.0f}, {0.1f, 0.1f}},
                                                      {{0.05f, 0.05f}, {0.2f, 0.05f}},
                                                      {{0.1f, 0.1f}, {0.1f, 0.0f}, {0.0f, 0.0f}},
                                                      {{0.01f, 0.01f}, {0.02f, 0.02f}, {0.03f, 0.01f}},
                                                      {{0.3f, 0.3f}, {0.3f, 0.2f}}};
    // Which path each edge takes, part by part: repeats within a part, and
    // the second part's edges repeating the first's.
    const std::vector<std::vector<int>> parts = {{0, 1, 0, 2, 1, 0, 3}, {1, 3, 4, 1, 4}};
    flaGeometry shape(1);
    flaRGBA red;
    red.red = 255;
    for (const std::vector<int>& edges : parts) {
        flaSubGeometry* part = shape.AddChildGeometry();
        flaColor* fill = part->CreateSolidColour(red, 0);
        for (int k : edges) {
            auto* stroke = new flaStroke;
            for (const flaPoint& p : paths[size_t(k)])
                stroke->AddPoint(p.x, p.y);
            part->AddStroke(stroke, new flaStyle(1, nullptr, fill, nullptr));
        }
    }
    CM_PaletteList list;
    FL_FlashImportPalette palette(movie, list, UT_String("Movie"), 0);
    palette.ImportShape(shape);
    GR_VectorDrawingObj drawing;
    for (const flaSubGeometry* part : shape.GetSubGeometries())
        FL_FlashImportCharacter::BuildLayer(&drawing, *part, palette, matrix);
    palette.ClearTemporaryMap();

    // The strokes in the order they were made, with the path each took.
    std::vector<std::pair<const GR_VectorStroke*, int>> made;
    for (size_t l = 0; l < parts.size(); ++l) {
        const GR_Layer* layer = drawing.GetLayerAt(unsigned(l));
        ASSERT_NE(layer, nullptr);
        std::vector<const GR_VectorStroke*> strokes(layer->GetStrokes().begin(), layer->GetStrokes().end());
        std::sort(strokes.begin(), strokes.end(),
                  [](const GR_VectorStroke* a, const GR_VectorStroke* b) { return a->GetSerial() < b->GetSerial(); });
        ASSERT_EQ(strokes.size(), parts[l].size());
        for (size_t i = 0; i < strokes.size(); ++i)
            made.emplace_back(strokes[i], parts[l][i]);
    }
    ASSERT_EQ(drawing.GetSharedPaths().size(), paths.size());
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stroke " << i);
        const GR_VectorStroke* stroke = made[i].first;
        const GR_SharedPath* entry = stroke->GetSharedPath();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(&stroke->GetPath(), &entry->path);
        // Held by the strokes of the same path, and by them alone, in the
        // order they were made.
        std::vector<const GR_VectorStroke*> sharing;
        for (const auto& [other, k] : made)
            if (k == made[i].second)
                sharing.push_back(other);
        EXPECT_EQ(std::vector<const GR_VectorStroke*>(entry->strokes.begin(), entry->strokes.end()), sharing);
        EXPECT_EQ(drawing.GetSharedPaths().Find(entry->path), entry);
        // The ends' tangents are the path's own.
        const GR_BezierPath2d& p = entry->path;
        const GR_Point2d a = p.GetPoint(0), b = p.GetPoint(1);
        const GR_Point2d y = p.GetPoint(p.GetNumPoints() - 2), z = p.GetPoint(p.GetNumPoints() - 1);
        EXPECT_EQ(stroke->GetTangent(0).x, double(float(b.x - a.x)));
        EXPECT_EQ(stroke->GetTangent(0).y, double(float(b.y - a.y)));
        EXPECT_EQ(stroke->GetTangent(1).x, double(float(y.x - z.x)));
        EXPECT_EQ(stroke->GetTangent(1).y, double(float(y.y - z.y)));
    }
}
