// Colour references of cached layer lists over random drawings: recolouring,
// object and scene picking, and the colour-id transform all address exactly
// the flat objects the build made, each with the colour it was built from.

#include "RenderHelpers.h"

#include "render/GR_LayerRendererAdapters.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

using namespace rt;

// Random drawings are built into canvas objects, whose vertex colours are then read back,
// repainted and compared. RandomDrawing makes a layer of rings and lines from a seed, and
// ColoursById collects a list's colours by flat object id. Ids up to the contour counter belong to
// contours, and those above it to stroke groups in the order FillAndSortStrokeCol returns them.
// The transform and pick mode set on ops steer every repaint, so a test sets them before the call
// and puts the defaults back afterwards. Further tests check the grouping against a small layer
// and the edit walk, and the colour-id adapter against made-up data.
struct RandomDrawing {
    explicit RandomDrawing(unsigned seed) : rng(seed)
    {
        for (int i = 0; i < 6; ++i) {
            // Red runs 10, 50, ... 210 and green the opposite way, so no two palette entries are
            // equal and a mixed-up colour shows.
            const uint8_t v = uint8_t(40 * i + 10);
            colours.push_back(pal.Add(CM_Rgba(v, uint8_t(255 - v), uint8_t(i * 7), 255)));
        }
        ops.AttachPalettes(&pal.list, 0);
        Attach(ops, &canvas);
        Place(ops, 400, 400, 1.1);
        layer = AddLayer(drawing);

        // Rings (some with holes and islands) on a grid in the upper half.
        std::uniform_int_distribution<int> coin(0, 3), pick(0, int(colours.size()));
        for (int cell = 0; cell < 12; ++cell) {
            // Four cells a row, 60 apart, with rings at most 50 wide, so rings of different cells
            // never touch. Cell 6 starts at (120, 60).
            const double x = (cell % 4) * 60.0, y = (cell / 4) * 60.0;
            if (coin(rng) == 0)
                continue;
            AddRing(layer, {{x, y}, {x + 50, y}, {x + 50, y + 45}, {x, y + 45}});
            // 0 and 1 leave the ring whole, 2 puts a square into it, and 3 adds a triangle inside
            // that square.
            const int inner = coin(rng);
            if (inner >= 2)
                AddRing(layer, {{x + 10, y + 10}, {x + 30, y + 10}, {x + 30, y + 30}, {x + 10, y + 30}});
            if (inner == 3)
                AddRing(layer, {{x + 15, y + 15}, {x + 25, y + 15}, {x + 20, y + 25}});
        }
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
            const int c = pick(rng);
            if ((*it)->IsOutlineContour() || coin(rng) == 0)
                continue;
            // pick includes its upper bound, so with six colours a 6 stands for an explicit "no
            // colour". Contours skipped above keep whatever colour they had.
            const CM_ColorId_t id = c == int(colours.size()) ? kCM_NoColorId : colours[size_t(c)]->GetColorId();
            (*it)->SetContourColor(GR_Color::CreateWith(id));
        }

        // Lines below: chains of a few strokes of one style, touching chains
        // of other styles.
        std::uniform_real_distribution<double> u(0, 1);
        for (int chain = 0; chain < 10; ++chain) {
            // 0 is a thin line with colour id 0, 1 a hairline, 2 a thick line with the last flag
            // set and 3 a thick line without it.
            const int kind = coin(rng);
            GR_LineStyle style;
            // The remainder folds pick's extra value 6 back to 0, so this id is always that of a
            // real colour.
            const CM_ColorId_t id = colours[size_t(pick(rng) % int(colours.size()))]->GetColorId();
            if (kind == 0)
                style = GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
            else if (kind == 1)
                style = GR_LineStyle(GR_LineStyle::Hairline, id, 0, true);
            else
                style = GR_LineStyle(GR_LineStyle::ThickLine, id, float(1 + 4 * u(rng)), kind == 2);
            GR_Point2d p(20 + 30 * (chain % 8), 250 + 15 * (chain / 8));
            // The limit is drawn again on every pass. The first always runs, and a fifth can't, as
            // the limit is at most 4: a chain has one to four strokes.
            for (int k = 0; k < 1 + coin(rng); ++k) {
                const GR_Point2d q(p.x + 10 * u(rng) + 1, p.y + 40 * u(rng) - 20);
                AddStroke(layer, Polyline({p, GR_Point2d((p.x + q.x) / 2, q.y + 3), q}), style);
                // The next stroke starts at exactly this end point, which is what connects the
                // chain.
                p = q;
            }
        }
    }
    ~RandomDrawing() { Attach(ops, nullptr); }

    std::mt19937 rng;
    Palettes pal;
    std::vector<CM_Color*> colours;
    CGraphicOps ops;
    DepthCanvas canvas;
    GR_VectorDrawingObj drawing;
    GR_Layer* layer;
    GR_LayerRenderer renderer;
};

std::map<unsigned, std::vector<VS_RGBA>> ColoursById(const VS_CanvasObj& list)
{
    std::map<unsigned, std::vector<VS_RGBA>> out;
    for (const FlatObject& o : Read(list).objects) {
        // Made even for an object without colours, so its id still appears in the map. Objects
        // sharing an id have their colours joined in reading order.
        auto& c = out[o.id];
        c.insert(c.end(), o.colours.begin(), o.colours.end());
    }
    return out;
}

TEST(ColorReferences, RandomDrawingsAreAddressedExactly)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        RandomDrawing d(seed);
        // The one list is repainted in place by all the steps below, so their order matters.
        std::unique_ptr<VS_CanvasObj> list(d.renderer.BuildCanvasObj(d.ops, d.layer, true, true, 2.0));
        ASSERT_TRUE(list);
        const ListView view = Read(*list);
        // A copy taken before any repaint; the recolouring further down has to arrive at exactly
        // these values.
        const std::map<unsigned, std::vector<VS_RGBA>> built = ColoursById(*list);
        std::set<unsigned> flatIds;
        for (const FlatObject& o : view.objects)
            flatIds.insert(o.id);

        // The colour-id data: one entry per flat object id (several for a
        // stroke group), each naming the colour the object was built from.
        GR_LayerRendererColorRefData data;
        d.renderer.InitColorRefDataForLayer(d.ops, data, d.layer);
        // The three arrays run in parallel: entry i of each describes the same reference.
        ASSERT_EQ(data.m_refIds.size(), data.m_colorIds.size());
        ASSERT_EQ(data.m_refIds.size(), data.m_canvasObjIds.size());
        const std::set<unsigned> refIds(data.m_refIds.begin(), data.m_refIds.end());
        EXPECT_EQ(refIds, flatIds) << "seed " << seed;
        for (size_t i = 0; i < data.m_refIds.size(); ++i) {
            const unsigned id = data.m_refIds[i];
            const CM_StylizedColor c = d.ops.GetColor(data.m_colorIds[i]);
            if (data.m_colorIds[i] == CM_ColorId_t(0) || !c.m_color)
                continue; // thin lines draw in the fixed colour
            // An entry of another kind has no single colour to compare with and is passed over.
            const auto* colour = dynamic_cast<const CM_Color*>(c.m_color);
            if (!colour)
                continue;
            const VS_RGBA expected = colour->GetColor(c.m_style);
            for (const VS_RGBA& got : built.at(id))
                EXPECT_EQ(got, expected) << "seed " << seed << " id " << id;
        }

        // Scene picking paints everything in the one current colour ...
        GR_PickingColorTransform picking;
        d.ops.SetColorTransform(&picking);
        d.ops.m_pickMode = CGraphicOps::PickSceneObjects;
        // Whatever is painted between Begin and End gets the level's colour, read here before the
        // repaint. The returned context goes back to EndPickableObj.
        GR_PickingColorTransform::Context level = picking.BeginPickableObj(new GR_TextLayerData(nullptr));
        const VS_RGBA levelColour = picking.GetCurrentColor();
        d.renderer.ApplySPPicking(d.ops, d.layer, list.get());
        for (const auto& [id, colours] : ColoursById(*list))
            for (const VS_RGBA& c : colours)
                EXPECT_EQ(c, levelColour) << "seed " << seed << " id " << id;
        picking.EndPickableObj(level);

        // ... and recolouring restores every object's own colour.
        d.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
        d.ops.m_pickMode = CGraphicOps::NoPicking;
        d.renderer.UpdateColors(d.ops, d.layer, list.get());
        // Compares ids, number of colours and their order, so a colour written to the wrong vertex
        // fails too.
        EXPECT_EQ(ColoursById(*list), built) << "seed " << seed;
        EXPECT_FALSE(list->IsColorDirty());

        // Object picking: every contour its own object, every stroke group
        // painted in the colour of one of its strokes.
        GR_LayerRenderer::ContourCol contours;
        // Ends up as the highest contour id, with the stroke groups numbered on from there. If it
        // is 5, id 5 is still a contour and id 6 is groups[0].
        unsigned counter = 0;
        d.renderer.GetSortedDrawableContours(d.layer, contours, counter);
        std::vector<std::vector<GR_VectorStroke*>> groups;
        FillAndSortStrokeCol(groups, d.layer);
        // Clears what the scene pass registered, so the lookups below concern this pass.
        picking.ClearPickingObjCol();
        d.ops.SetColorTransform(&picking);
        d.ops.m_pickMode = CGraphicOps::PickToolPass;
        d.renderer.ApplyDrawingPicking(d.ops, d.layer, list.get());
        std::set<GR_PickableObj*> seen;
        for (const auto& [id, colours] : ColoursById(*list)) {
            ASSERT_FALSE(colours.empty());
            // Turns a painted colour back into its object. The first vertex is enough, since the
            // loop below requires the others to match it.
            GR_PickableObj* object = picking.At(colours.front());
            ASSERT_NE(object, nullptr) << "seed " << seed << " id " << id;
            for (const VS_RGBA& c : colours)
                EXPECT_EQ(c, colours.front()) << "one object per flat object";
            // insert reports false for a pointer already present, so two flat objects leading to
            // the same pickable fail here.
            EXPECT_TRUE(seen.insert(object).second) << "each flat object its own pickable";
            if (id <= counter) {
                auto* contour = dynamic_cast<GR_SolidContourData*>(object);
                ASSERT_NE(contour, nullptr) << "seed " << seed << " id " << id;
                EXPECT_EQ(contour->m_layer, d.layer);
                bool found = false;
                // Id and contour must match in the same entry; the right contour under another's
                // number isn't accepted.
                for (const auto& e : contours)
                    found |= e.id == id && e.contour == contour->m_contour;
                EXPECT_TRUE(found) << "seed " << seed << " id " << id;
            } else {
                auto* stroke = dynamic_cast<GR_StyledStrokeData*>(object);
                ASSERT_NE(stroke, nullptr) << "seed " << seed << " id " << id;
                const auto& group = groups.at(id - counter - 1);
                // A group is painted as one object under one of its strokes, and the test doesn't
                // fix which, so membership is enough.
                EXPECT_NE(std::find(group.begin(), group.end(), stroke->m_stroke), group.end());
            }
        }
        // picking ends with this pass of the loop, so ops has to let go of it first.
        d.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
        d.ops.m_pickMode = CGraphicOps::NoPicking;
    }
}

// Groups are expected in the order of their first strokes. s2 joins s0 although s1 was added
// between them, while s5 has the style of s0 but touches just s3, so it stands alone. s4 draws no
// line and appears in no group, which leaves four.
TEST(ColorReferences, StrokeGroupsAreConnectedStrokesOfOneStyle)
{
    Palettes pal;
    CM_Color* a = pal.Add(CM_Rgba(1, 1, 1, 255));
    CM_Color* b = pal.Add(CM_Rgba(2, 2, 2, 255));
    GR_VectorDrawingObj drawing;
    GR_Layer* layer = AddLayer(drawing);
    const GR_LineStyle pa(GR_LineStyle::ThickLine, a->GetColorId(), 2, true);
    const GR_LineStyle pb(GR_LineStyle::ThickLine, b->GetColorId(), 2, true);
    GR_VectorStroke* s0 = AddStroke(layer, Polyline({{0, 0}, {10, 0}}), pa);
    GR_VectorStroke* s1 = AddStroke(layer, Polyline({{50, 0}, {60, 0}}), pa);      // apart
    GR_VectorStroke* s2 = AddStroke(layer, Polyline({{10, 0}, {20, 5}}), pa);      // joins s0
    GR_VectorStroke* s3 = AddStroke(layer, Polyline({{20, 5}, {30, 0}}), pb);      // joins s2, other style
    GR_VectorStroke* s4 = AddStroke(layer, Polyline({{0, 40}, {9, 40}}), GR_LineStyle()); // no line
    GR_VectorStroke* s5 = AddStroke(layer, Polyline({{30, 0}, {40, 9}}), pa);      // joins s3 only
    ASSERT_TRUE(s0 && s1 && s2 && s3 && s4 && s5);
    std::vector<std::vector<GR_VectorStroke*>> groups;
    FillAndSortStrokeCol(groups, layer);
    ASSERT_EQ(groups.size(), 4u);
    // Compared as sets, as the order within the group isn't the point here.
    EXPECT_EQ(std::set<GR_VectorStroke*>(groups[0].begin(), groups[0].end()), (std::set<GR_VectorStroke*>{s0, s2}));
    EXPECT_EQ(groups[1], std::vector<GR_VectorStroke*>{s1});
    EXPECT_EQ(groups[2], std::vector<GR_VectorStroke*>{s3});
    EXPECT_EQ(groups[3], std::vector<GR_VectorStroke*>{s5});
}

// The groups as the edit facade's walk makes them, one ordered set a group.
std::vector<std::vector<GR_VectorStroke*>> ReferenceGroups(GR_Layer* layer)
{
    std::vector<std::vector<GR_VectorStroke*>> out;
    std::set<const GR_VectorStroke*> taken;
    for (GR_VectorStroke* s : layer->GetStrokes()) {
        const int type = s->GetLineStyle().GetLineType();
        // A stroke starts a group if its line type is 2, 3 or 4 and no earlier walk has reached
        // it. Groups therefore come in the order of their first strokes.
        if ((type != 2 && type != 3 && type != 4) || taken.count(s))
            continue;
        GR_VectorStroke::StrokeSet connected;
        GR_DrawingAccess::FindConnectedLineStyles(s, connected);
        out.emplace_back(connected.begin(), connected.end());
        taken.insert(connected.begin(), connected.end());
    }
    return out;
}

TEST(ColorReferences, StrokeGroupsMatchTheConnectedWalkOnRandomStarsWithCutEnds)
{
    Palettes pal;
    const CM_ColorId_t ids[2] = {pal.Add(CM_Rgba(1, 1, 1, 255))->GetColorId(),
                                 pal.Add(CM_Rgba(2, 2, 2, 255))->GetColorId()};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> coin(0, 3);
        GR_VectorDrawingObj drawing;
        GR_Layer* layer = AddLayer(drawing);
        // Stars of strokes meeting at shared points on a small lattice, two
        // styles and invisible lines mixed, some ends cut (walked from the
        // other stroke only).
        for (int k = 0; k < 60; ++k) {
            const GR_Point2d a(10.0 * coin(rng), 10.0 * coin(rng));
            // The offsets keep the end points off the start lattice, so no stroke closes on
            // itself. Sixty strokes share 16 possible starts and 16 ends, so many must meet.
            const GR_Point2d b(10.0 * coin(rng) + 5, 10.0 * coin(rng) + 3);
            // 3 gives an invisible line. Of the others, 0 and 2 take the first colour through kind
            // & 1, and 1 takes the second.
            const int kind = coin(rng);
            const GR_LineStyle style = kind == 3 ? GR_LineStyle()
                                                 : GR_LineStyle(GR_LineStyle::ThickLine, ids[kind & 1], 2, true);
            GR_StrokeData data;
            data.GetPath() = Polyline({a, GR_Point2d((a.x + b.x) / 2, (a.y + b.y) / 2 + 1), b});
            data.SetLineStyle(style);
            data.SetHeadCut(coin(rng) == 0);
            data.SetTailCut(coin(rng) == 0);
            auto* stroke = new GR_VectorStroke(data, layer);
            // A refused stroke still belongs to the caller and is deleted here.
            if (!layer->Insert(stroke))
                delete stroke;
        }
        std::vector<std::vector<GR_VectorStroke*>> groups;
        FillAndSortStrokeCol(groups, layer);
        const auto want = ReferenceGroups(layer);
        // Order counts as well, both of the groups and of the strokes in each.
        EXPECT_EQ(groups, want) << "seed " << seed;
        size_t members = 0, strokes = 0;
        for (const auto& g : want)
            members += g.size();
        for (GR_VectorStroke* s : layer->GetStrokes())
            strokes += s->GetLineStyle().GetLineType() >= 2;
        // Not an equality: with cut ends a later walk may reach a stroke that an earlier group
        // already holds, and it is then counted in both.
        EXPECT_GE(members, strokes) << "every visible stroke in a group";
        // If every stroke stood alone the two numbers would be equal, so this shows that the
        // drawing really tests the grouping.
        EXPECT_LT(want.size(), strokes) << "seed " << seed << ": some strokes share a group";
    }
}

// A transform that needs colour ids and records the ones it is asked with.
struct RecordingTransform : GR_GraphicOpsColorTransform {
    // Halves the first channel alone, so a colour that went through the transform can be told from
    // one that didn't.
    RecordingTransform() { m_mul[0] = 0.5f; }
    bool NeedColorId() const override { return true; }
    VS_RGBA ApplyColorTransform(CM_ColorId_t& id, VS_RGBA c) override
    {
        ids.insert(id.Value());
        // Goes on to the overload without an id, so recording doesn't replace the colour change
        // itself.
        return GR_GraphicOpsColorTransform::ApplyColorTransform(c);
    }
    using GR_GraphicOpsColorTransform::ApplyColorTransform;
    std::set<int64_t> ids;
};

TEST(ColorReferences, ColourIdAdapterNamesTheColourOfEachFlatObject)
{
    GR_LayerRendererColorRefData data;
    // Deliberately unsorted. Position links the three arrays: reference 3 goes with colour 30 and
    // canvas id 0, reference 7 with 70 and 77.
    for (unsigned i : {3u, 1u, 7u})
        data.m_refIds.Add(i);
    data.m_colorIds = {CM_ColorId_t(30), CM_ColorId_t(10), CM_ColorId_t(70)};
    data.m_canvasObjIds = {VS_CanvasObjIdFriend::CreateCanvasObjId(0), VS_CanvasObjIdFriend::CreateCanvasObjId(11),
                           VS_CanvasObjIdFriend::CreateCanvasObjId(77)};
    RecordingTransform t;
    ColorTransformWithColorId adapter(data, &t);
    struct Case {
        unsigned ref;
        int64_t colourId;
        int canvasId;
    };
    // 5 and 0 aren't among the references and must give colour id -1 and canvas id 0. Reference 3
    // also has canvas id 0, so the colour id is what tells a miss from a hit.
    const Case cases[] = {{3, 30, 0}, {1, 10, 11}, {7, 70, 77}, {5, -1, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        // The getters answer for the reference set last, so this call comes first in each case.
        adapter.SetReference(c.ref);
        EXPECT_EQ(adapter.GetCurrentColorId().Value(), c.colourId) << c.ref;
        EXPECT_EQ(adapter.GetColorId(), c.canvasId) << c.ref;
    }
    EXPECT_TRUE(adapter.NeedReference());
    ColorTransform plain(&t);
    EXPECT_FALSE(plain.NeedReference());
    EXPECT_EQ(plain.GetColorId(), 0);
    // 200 is halved to 100; the other channels pass unchanged.
    EXPECT_EQ(plain.ApplyColorTransform(VS_RGBA(200, 100, 50, 255)), VS_RGBA(100, 100, 50, 255));

    // Drawn through the context's transform, every colour id of the layer is asked for.
    RandomDrawing d(99);
    // Drawn first with the default transform, so the second call has to respond to the change of
    // transform on a layer already drawn.
    d.renderer.Draw(d.ops, d.layer);
    d.ops.SetColorTransform(&t);
    d.renderer.Draw(d.ops, d.layer);
    // Detached before the expected ids are gathered, so that gathering them can't add to t.ids and
    // make the check pass by itself.
    d.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
    GR_LayerRendererColorRefData layerData;
    d.renderer.InitColorRefDataForLayer(d.ops, layerData, d.layer);
    std::set<int64_t> expected;
    for (const CM_ColorId_t& id : layerData.m_colorIds)
        expected.insert(id.Value());
    // (Looking colours up for the lists' data asks the transform too, so the
    // recorded ids may hold more.)
    for (int64_t id : expected)
        EXPECT_EQ(t.ids.count(id), 1u) << id;
}

} // namespace
