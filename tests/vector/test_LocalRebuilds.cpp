// Local rebuilds: after an edit a layer rebuilds only the components it
// touched, and a clean-up looks only at the joints that changed. The results
// must be those of the whole rebuild: the same topology (walks, nesting,
// order of contours and components, order of their serials) and, through the
// edit facade, the same drawing records.

#include "EditHelpers.h"
#include "StoreHelpers.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/drawing/GR_SortedEdit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace et;

namespace {

// Switches local rebuilds for a scope.
struct LocalRebuilds {
    explicit LocalRebuilds(bool on) : before(GR_Layer::LocalRebuilds()) { GR_Layer::SetLocalRebuilds(on); }
    ~LocalRebuilds() { GR_Layer::SetLocalRebuilds(before); }
    bool before;
};

// The layer's topology without addresses: contours in the layer's order with
// their walks (stroke by its place in the stroke list), outline flag, parent
// face and children; the top-level components; and the ranks of the contours
// and components by serial.
// A box to the last bit.
std::string Exact(const GR_Box2d& b)
{
    if (b.IsEmpty())
        return " empty";
    char text[128];
    std::snprintf(text, sizeof text, " %a %a %a %a", b.GetMin().x, b.GetMin().y, b.GetMax().x, b.GetMax().y);
    return text;
}

std::string Describe(const GR_Layer* l)
{
    std::map<const GR_VectorStroke*, int> strokeIndex;
    int n = 0;
    for (const GR_VectorStroke* s : l->GetStrokes())
        strokeIndex[s] = n++;
    std::vector<const GR_Contour*> contours(l->GetContourBegin(), l->GetContourEnd());
    std::vector<const GR_Component*> components(l->GetComponentBegin(), l->GetComponentEnd());
    std::map<const GR_Contour*, int> contourIndex;
    for (std::size_t i = 0; i < contours.size(); ++i)
        contourIndex[contours[i]] = int(i);
    std::map<const GR_Component*, int> componentIndex;
    for (std::size_t i = 0; i < components.size(); ++i)
        componentIndex[components[i]] = int(i);
    auto contourName = [&](const GR_Contour* c) { return c ? std::to_string(contourIndex.at(c)) : std::string("-"); };
    std::string out;
    for (const GR_Contour* c : contours) {
        out += "c" + contourName(c) + (c->IsOutlineContour() ? " outline" : " face") + " of k" +
               std::to_string(componentIndex.at(c->GetComponent())) + ":";
        for (const GR_StrokeAccess& a : c->GetWalk())
            out += " " + std::to_string(strokeIndex.at(a.GetStroke())) + (a.GetExtremity() ? "t" : "h");
        out += " box" + Exact(c->GetBox()) + " inner" + Exact(c->GetInnerBox());
        out += " children";
        for (const GR_Component* k : c->GetChildren())
            out += " k" + std::to_string(componentIndex.at(k));
        out += "\n";
    }
    for (const GR_Component* k : components)
        out += "k" + std::to_string(componentIndex.at(k)) + " in " + contourName(k->GetParentContour()) + "\n";
    out += "top";
    for (auto it = l->GetTopLevelComponentBegin(); it != l->GetTopLevelComponentEnd(); ++it)
        out += " k" + std::to_string(componentIndex.at(*it));
    std::sort(contours.begin(), contours.end(),
              [](const GR_Contour* a, const GR_Contour* b) { return a->GetSerial() < b->GetSerial(); });
    std::sort(components.begin(), components.end(),
              [](const GR_Component* a, const GR_Component* b) { return a->GetSerial() < b->GetSerial(); });
    out += "\nby serial";
    for (const GR_Contour* c : contours)
        out += " c" + contourName(c);
    for (const GR_Component* k : components)
        out += " k" + std::to_string(componentIndex.at(k));
    return out;
}

GR_VectorStroke* AddPath(GR_Layer* l, const GR_BezierPath2d& path)
{
    GR_StrokeData data;
    data.GetPath() = path;
    auto* s = new GR_VectorStroke(data, l);
    if (!l->Insert(s)) {
        delete s;
        return nullptr;
    }
    return s;
}

TEST(LocalRebuilds, TopologyEqualsTheWholeRebuildAfterEveryEdit)
{
    const LocalRebuilds on(true);
    std::mt19937 rng(9);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    std::vector<GR_VectorStroke*> strokes;
    // Nested closed squares and fans of segments on a coarse grid, so that
    // edits merge, split and re-nest components; some rounds erase.
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Now and then a batch big enough that placing the new components
        // one by one would cost more than the layer's sweep.
        const int adds = round % 20 == 19 ? 600 : pick(1, 6);
        for (int i = 0; i < adds; ++i) {
            GR_VectorStroke* s = nullptr;
            if (pick(0, 2) == 0) {
                const int size = 8 * pick(1, 8);
                s = AddPath(l, Square(8.0 * pick(0, 10), 8.0 * pick(0, 10), size, pick(0, 1) != 0));
            } else {
                const int x0 = pick(0, 16), y0 = pick(0, 16), x1 = pick(0, 16), y1 = pick(0, 16);
                if (x0 != x1 || y0 != y1)
                    s = vt::AddSegment(l, x0 * 5.0, y0 * 5.0, x1 * 5.0, y1 * 5.0);
            }
            if (s)
                strokes.push_back(s);
        }
        const int erases = round > 5 ? pick(0, 4) : 0;
        for (int i = 0; i < erases && !strokes.empty(); ++i) {
            const std::size_t k = std::size_t(pick(0, int(strokes.size()) - 1));
            GR_VectorStroke* s = strokes[k];
            strokes.erase(strokes.begin() + long(k));
            l->Erase(s);
            delete s;
        }
        // Asked once (built locally after the first round), then rebuilt whole.
        EXPECT_FALSE(l->IsTopologyBuilt());
        const std::string local = Describe(l);
        EXPECT_TRUE(l->IsTopologyBuilt());
        l->ResetTopology();
        const std::string whole = Describe(l);
        ASSERT_EQ(local, whole);
    }
    EXPECT_GT(l->GetNumContours(), 40);
}

// Hundreds of components placed by one local rebuild: each is tested only
// against the faces whose box reaches its lower corner's cell (or that are
// wide), and must get the parent and place a whole sweep gives. Layouts that
// spread the corners or line them up on one axis,
// nest the new shapes in old faces, in new faces, in each other, or make new
// faces around many old shapes.
struct NestCase {
    const char* name;
    std::function<void(GR_Layer*)> before;
    std::function<void(GR_Layer*)> batch;
};

TEST(LocalRebuilds, ManyComponentsNestedAtOnceEqualTheWholeRebuild)
{
    const LocalRebuilds on(true);
    auto squares = [](GR_Layer* l, int n, double pitch, double size, double x0, double y0) {
        const int side = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i)
            AddPath(l, Square(x0 + (i % side) * pitch, y0 + (i / side) * pitch, size, i % 3 != 0));
    };
    const NestCase cases[] = {
        {"small squares into old frames and between them", [&](GR_Layer* l) { squares(l, 25, 100, 80, 0, 0); },
         [&](GR_Layer* l) { squares(l, 625, 20, 6, 3, 3); }},
        {"a column of squares in one tall old frame", [](GR_Layer* l) { AddPath(l, Square(-5, -5, 7000)); },
         [](GR_Layer* l) {
             for (int i = 0; i < 600; ++i)
                 AddPath(l, Square(0, 11.0 * i, 5 + (i % 4)));
         }},
        {"a row of squares under one wide new frame", [&](GR_Layer* l) { squares(l, 16, 30, 10, 10000, 0); },
         [](GR_Layer* l) {
             AddPath(l, Square(-5, -5, 7000, false));
             for (int i = 0; i < 600; ++i)
                 AddPath(l, Square(11.0 * i, 0, 5 + (i % 4)));
         }},
        {"new rings nested in each other", [](GR_Layer* l) { AddPath(l, Square(-2000, -2000, 4000)); },
         [](GR_Layer* l) {
             for (int i = 1; i <= 600; ++i)
                 AddPath(l, Square(-1.5 * i, -1.5 * i, 3.0 * i, i % 2 == 0));
         }},
        {"new frames around many old squares", [&](GR_Layer* l) { squares(l, 900, 10, 6, 0, 0); },
         [](GR_Layer* l) {
             for (int i = 0; i < 36; ++i)
                 AddPath(l, Square(-2 + (i % 6) * 50.0, -2 + (i / 6) * 50.0, 49));
             for (int i = 0; i < 600; ++i)
                 AddPath(l, Square(400 + (i % 25) * 10.0, (i / 25) * 10.0, 6));
         }},
        // A frame of 400 pieces, whose inside tests go by bands and kept
        // halvings, round more squares than one thread tests.
        {"squares in an old frame of many pieces",
         [](GR_Layer* l) {
             const double side = 4000.0, step = side / 100.0;
             for (int i = 0; i < 100; ++i) {
                 vt::AddSegment(l, i * step, 0, (i + 1) * step, 0);
                 vt::AddSegment(l, side, i * step, side, (i + 1) * step);
                 vt::AddSegment(l, side - i * step, side, side - (i + 1) * step, side);
                 vt::AddSegment(l, 0, side - i * step, 0, side - (i + 1) * step);
             }
         },
         [&](GR_Layer* l) { squares(l, 1600, 97, 6, 11, 13); }},
        {"a row of squares across old frames", [&](GR_Layer* l) { squares(l, 9, 700, 650, -20, -20); },
         [](GR_Layer* l) {
             for (int i = 0; i < 600; ++i)
                 AddPath(l, Square(11.0 * i, 0, 5 + (i % 4), i % 2 == 0));
         }},
    };
    for (const NestCase& c : cases) {
        SCOPED_TRACE(c.name);
        GR_VectorDrawingObj d;
        GR_Layer* l = vt::AddLayer(d);
        c.before(l);
        const std::string first = Describe(l);
        l->ResetTopology();
        ASSERT_EQ(first, Describe(l));
        c.batch(l);
        EXPECT_FALSE(l->IsTopologyBuilt());
        const std::string local = Describe(l);
        l->ResetTopology();
        const std::string whole = Describe(l);
        ASSERT_EQ(local, whole);
        EXPECT_NE(whole.find(" children k"), std::string::npos);
        // Each point against the whole walk of each face.
        GR_Contour::SetBandedTests(false);
        l->ResetTopology();
        const std::string unbanded = Describe(l);
        GR_Contour::SetBandedTests(true);
        ASSERT_EQ(whole, unbanded);
    }
}

// The clean-up's joints: only those changed since they were last taken, in
// point order, without repeats; all of them at first and when switched off.
TEST(LocalRebuilds, ChangedJointsAreTakenOnce)
{
    const LocalRebuilds on(true);
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    vt::AddSegment(l, 0, 0, 10, 0);
    std::vector<GR_Point2d> joints;
    EXPECT_FALSE(l->TakeChangedJoints(joints));
    EXPECT_TRUE(l->TakeChangedJoints(joints));
    EXPECT_TRUE(joints.empty());
    GR_VectorStroke* a = vt::AddSegment(l, 10, 0, 10, 10);
    vt::AddSegment(l, 10, 10, 0, 0);
    l->Erase(a);
    delete a;
    ASSERT_TRUE(l->TakeChangedJoints(joints));
    ASSERT_EQ(joints.size(), 3u);
    EXPECT_EQ(joints[0].x, 0.0);
    EXPECT_EQ(joints[1].x, 10.0);
    EXPECT_EQ(joints[1].y, 0.0);
    EXPECT_EQ(joints[2].y, 10.0);
    EXPECT_TRUE(l->TakeChangedJoints(joints));
    EXPECT_TRUE(joints.empty());
    vt::AddSegment(l, 20, 0, 30, 0);
    GR_Layer::SetLocalRebuilds(false);
    EXPECT_FALSE(l->TakeChangedJoints(joints));
}

// A sequence of facade batches: coloured lines crossing the art, filled
// squares, eraser bands and brush layers, on topological and heuristic fills;
// between them, colours and lines of the art's strokes changed.
void Edit(GR_VectorDrawingObj& drawing, unsigned seed, std::vector<vt::Bytes>& records)
{
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto at = [&pick] { return std::round(pick(0, 400) * 64.0 / 3.0) / 64.0; };
    for (int batch = 0; batch < 30; ++batch) {
        // The bottom layer takes the art (an eraser may have emptied and removed it).
        GR_LayerNode* bottom = drawing.GetBottomLayerNode();
        GR_Layer* art = bottom ? bottom->GetLayer() : vt::AddLayer(drawing);
        // Now and then, between batches, a stroke of the art given a colour
        // or none on one side, or its line taken off or given back, as tools
        // do through the facade outside a batch.
        if (art->GetStrokeCount() > 0 && pick(0, 2) == 0) {
            auto it = art->GetStrokes().begin();
            std::advance(it, pick(0, int(art->GetStrokeCount()) - 1));
            GR_VectorStroke* s = *it;
            switch (pick(0, 2)) {
            case 0: {
                UT_SharedPtr<GR_Color> c = pick(0, 1) ? Colour(130 + pick(0, 1)) : UT_SharedPtr<GR_Color>();
                access.SetColor(s, c, pick(0, 1) ? GR_VectorStroke::Right : GR_VectorStroke::Left);
                break;
            }
            case 1:
                access.SetLineStyle(s, GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
                break;
            default:
                access.SetLineStyle(s, GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(4), 1.0f, true));
                break;
            }
        }
        const int kind = pick(0, 9);
        if (kind <= 4) {
            access.BeginOperations(kind == 4 ? GR_DrawingAccess::HeuristicFill : GR_DrawingAccess::TopologicalFill);
            for (int k = pick(1, 4); k > 0; --k) {
                GR_StrokeData d;
                for (int i = pick(2, 4); i > 0; --i)
                    d.GetPath().Append(GR_Point2d(at(), at()), true);
                d.SetLineStyle(GR_LineStyle(pick(0, 3) ? GR_LineStyle::ThinLine : GR_LineStyle::NoLine,
                                            CM_ColorId_t(4), 1.0f, true));
                if (pick(0, 2) == 0)
                    d.SetColor(Colour(100 + pick(0, 3)), pick(0, 1));
                access.Insert(d, art);
            }
            access.EndOperations(true);
        } else if (kind <= 6) {
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            Square(access, art, at(), at(), 10.0 * pick(2, 12), Colour(110 + pick(0, 3)), pick(0, 1) ? 2 : 0);
            access.EndOperations(true);
        } else {
            // A closed band, as the tracer makes of an eraser or brush stroke.
            const double x = at(), y = at(), w = 10.0 * pick(3, 20), h = 4.0 * pick(1, 5);
            std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
            for (const GR_Point2d& p :
                 {GR_Point2d(x, y), GR_Point2d(x + w, y + 3), GR_Point2d(x + w, y + h), GR_Point2d(x, y + h - 3),
                  GR_Point2d(x, y)})
                band[0]->Append(p, true);
            band[0]->SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(1), 1.0f, false));
            if (kind <= 8) {
                access.Erase(band);
            } else {
                band[0]->SetColor(Colour(120), 0);
                access.CreateLayerAbove(band, GR_Layer::Brush, nullptr);
            }
        }
        records.push_back(vt::Encode([&](CPersistentStore& s) { drawing.Store(s); }));
    }
}

TEST(LocalRebuilds, FacadeRecordsEqualThoseOfWholeRebuilds)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::vector<vt::Bytes> whole, local;
        GR_VectorDrawingObj a, b;
        {
            const LocalRebuilds off(false);
            Edit(a, seed, whole);
        }
        {
            const LocalRebuilds on(true);
            Edit(b, seed, local);
        }
        ASSERT_EQ(whole.size(), local.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(whole[i], local[i]) << "after batch " << i;
        EXPECT_GT(whole.back().size(), 2000u);
    }
}

// What a batch's clean-up weighs by colours, and the layer each stroke must
// name after it, come from the layer's own account of its strokes (kept as
// strokes come, go and change) once it looks only at changed joints. Changes
// made between batches, away from the joints the next batch changes, must
// reach that clean-up as a walk over the whole layer finds them.
enum class Between {
    Nothing,
    NoLine,
    CuttingLine,
    CuttingLineNoColours,
    LineBack,
    NamesLayerBelow,
    ErasedAndBack,
    NestedGivenColour,
    NestedColourTakenAway
};

struct BetweenCase {
    const char* name;
    Between change;
    int strokesGone;      // from the art layer in the last batch
    int lineTypeAfter;    // of the changed stroke, when it stays
};

// A filled square (its bottom edge is the one changed) and a lone segment
// inside a square without fill on the art layer above another layer; a batch far away from both after the
// change. The records after each batch, and the art's strokes' layers.
std::vector<vt::Bytes> EditBetween(const BetweenCase& c, int& gone, int& lineType, bool& namesItsLayer)
{
    std::vector<vt::Bytes> records;
    GR_VectorDrawingObj drawing;
    GR_Layer* below = vt::AddLayer(drawing);
    GR_Layer* art = vt::AddLayer(drawing);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    auto farBatch = [&](GR_Layer* layer, double x) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_StrokeData d = Line({{x, 500}, {x + 10, 500}}, GR_LineStyle::ThinLine);
        access.Insert(d, layer);
        access.EndOperations(true);
        records.push_back(vt::Encode([&](CPersistentStore& s) { drawing.Store(s); }));
    };
    farBatch(below, 0);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    Square(access, art, 0, 0, 40, Colour(100),
           c.change == Between::LineBack ? GR_LineStyle::NoLine : GR_LineStyle::ThinLine);
    GR_StrokeData lone = Line({{100, 0}, {140, 0}}, GR_LineStyle::ThinLine);
    access.Insert(lone, art);
    Square(access, art, 90, -20, 60, UT_SharedPtr<GR_Color>(), GR_LineStyle::ThinLine);
    access.EndOperations(true);
    records.push_back(vt::Encode([&](CPersistentStore& s) { drawing.Store(s); }));
    // A batch elsewhere on the art: from here on a local clean-up looks at
    // changed joints only.
    farBatch(art, 200);

    GR_VectorStroke* edge = nullptr;
    for (GR_VectorStroke* s : art->GetStrokes())
        if (s->Head().y == 0 && s->Tail().y == 0 && s->Tail().x <= 40 && s->Head().x <= 40)
            edge = s;
    EXPECT_TRUE(edge);
    if (!edge)
        return records;
    GR_VectorStroke* loneStroke = nullptr;
    for (GR_VectorStroke* s : art->GetStrokes())
        if (s->Head().x >= 100 && s->Head().x <= 140 && s->Head().y == 0)
            loneStroke = s;
    const auto style = [](GR_LineStyle::LineType t) { return GR_LineStyle(t, CM_ColorId_t(0), 1.0f, true); };
    GR_VectorStroke* changed = edge;
    switch (c.change) {
    case Between::Nothing:
        break;
    case Between::NoLine:
        // Both sides alike once the batch resolves the lone stroke's colours.
        changed = loneStroke;
        access.SetLineStyle(loneStroke, style(GR_LineStyle::NoLine));
        break;
    case Between::CuttingLine:
        access.SetLineStyle(edge, style(GR_LineStyle::CuttingLine));
        break;
    case Between::CuttingLineNoColours:
        changed = loneStroke;
        access.SetLineStyle(loneStroke, style(GR_LineStyle::CuttingLine));
        break;
    case Between::LineBack:
        access.SetLineStyle(edge, style(GR_LineStyle::ThinLine));
        break;
    case Between::NamesLayerBelow:
        edge->SetLayer(below);
        break;
    case Between::ErasedAndBack: {
        // Out of the layer as a stranger without a line, back as neither.
        loneStroke->SetLayer(below);
        access.SetLineStyle(loneStroke, style(GR_LineStyle::NoLine));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_StrokeData d;
        loneStroke->GetStrokeData(d);
        access.Erase(loneStroke);
        access.EndOperations(true);
        records.push_back(vt::Encode([&](CPersistentStore& s) { drawing.Store(s); }));
        d.SetLineStyle(style(GR_LineStyle::ThinLine));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.Insert(d, art);
        access.EndOperations(true);
        changed = nullptr;
        break;
    }
    case Between::NestedGivenColour: {
        // Its face, and so its sides, are without colour: the batch takes it away.
        UT_SharedPtr<GR_Color> red = Colour(120);
        access.SetColor(loneStroke, red, GR_VectorStroke::Left);
        changed = loneStroke;
        break;
    }
    case Between::NestedColourTakenAway: {
        // The square's fill taken off one side of its edge only.
        UT_SharedPtr<GR_Color> none;
        access.SetColor(edge, none, GR_VectorStroke::Left);
        break;
    }
    }
    const std::size_t before = art->GetStrokeCount();
    const uint64_t serial = changed ? changed->GetSerial() : 0;
    farBatch(art, 300);
    gone = int(before) + 1 - int(art->GetStrokeCount());
    lineType = -1;
    for (GR_VectorStroke* s : art->GetStrokes())
        if (s->GetSerial() == serial)
            lineType = int(s->GetLineStyle().GetLineType());
    namesItsLayer = true;
    for (GR_VectorStroke* s : art->GetStrokes())
        namesItsLayer = namesItsLayer && s->GetLayer() == art;
    return records;
}

TEST(LocalRebuilds, CleanUpSeesChangesMadeBetweenBatches)
{
    const int kGoneTo = -1;
    for (const BetweenCase& c : {
             BetweenCase{"nothing", Between::Nothing, 0, GR_LineStyle::ThinLine},
             BetweenCase{"no line, colours alike", Between::NoLine, 1, kGoneTo},
             BetweenCase{"cutting line between fill and none", Between::CuttingLine, 0, GR_LineStyle::NoLine},
             BetweenCase{"cutting line, no colours", Between::CuttingLineNoColours, 1, kGoneTo},
             BetweenCase{"no line given a line back", Between::LineBack, 0, GR_LineStyle::ThinLine},
             BetweenCase{"names the layer below", Between::NamesLayerBelow, 0, GR_LineStyle::NoLine},
             BetweenCase{"erased and inserted again", Between::ErasedAndBack, 0, -1},
             BetweenCase{"nested stroke given a colour", Between::NestedGivenColour, 0, GR_LineStyle::ThinLine},
             BetweenCase{"fill taken off an edge", Between::NestedColourTakenAway, 0, GR_LineStyle::ThinLine},
         }) {
        SCOPED_TRACE(c.name);
        int goneWhole = 0, goneLocal = 0, typeWhole = 0, typeLocal = 0;
        bool namesWhole = false, namesLocal = false;
        std::vector<vt::Bytes> whole, local;
        {
            const LocalRebuilds off(false);
            whole = EditBetween(c, goneWhole, typeWhole, namesWhole);
        }
        {
            const LocalRebuilds on(true);
            local = EditBetween(c, goneLocal, typeLocal, namesLocal);
        }
        ASSERT_EQ(whole.size(), local.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(whole[i], local[i]) << "after batch " << i;
        EXPECT_EQ(goneWhole, c.strokesGone);
        EXPECT_EQ(goneLocal, c.strokesGone);
        EXPECT_EQ(typeWhole, c.lineTypeAfter);
        EXPECT_EQ(typeLocal, c.lineTypeAfter);
        EXPECT_TRUE(namesWhole);
        EXPECT_TRUE(namesLocal);
    }
}

// A direct copy of a drawing must equal its store-and-load copy in every
// respect an edit can see: the stored bytes, each layer's topology (walks,
// nesting, serial order) and the records of the same edits made after; and
// it keeps a current topology, so the next edit does not build it again.
struct CloneCase {
    const char* name;
    unsigned seed;
    bool listOutOfSerialOrder;
};

TEST(LocalRebuilds, ADirectCopyEqualsTheStoredAndLoadedOne)
{
    const LocalRebuilds on(true);
    for (const CloneCase& c :
         {CloneCase{"edits 1", 1, false}, CloneCase{"edits 2", 2, false}, CloneCase{"list out of serial order", 4, true}}) {
        SCOPED_TRACE(c.name);
        GR_VectorDrawingObj source;
        std::vector<vt::Bytes> ignored;
        Edit(source, c.seed, ignored);
        if (c.listOutOfSerialOrder) {
            // A square whose strokes join the list last made first.
            GR_Layer* l = vt::AddLayer(source);
            const GR_Point2d p[5] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
            std::vector<GR_VectorStroke*> made;
            for (int k = 0; k < 4; ++k) {
                GR_StrokeData d;
                d.GetPath().Append(p[k], true);
                d.GetPath().Append(p[k + 1], true);
                d.SetColor(Colour(7), 0);
                made.push_back(new GR_VectorStroke(d, l));
            }
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                ASSERT_TRUE(l->Insert(*it));
        }
        // Every layer's topology current, as a shown drawing's is.
        for (GR_LayerNode* n = source.GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            n->GetLayer()->UpdateTopology();
        ASSERT_GE(source.GetLayerCount(), 2);

        const vt::Bytes bytes = vt::Encode([&](CPersistentStore& s) { source.Store(s); });
        GR_VectorDrawingObj loaded;
        {
            vt::Reader r(bytes);
            loaded.Load(r.store);
        }
        std::unique_ptr<GR_VectorDrawingObj> clone = source.CloneContent();
        ASSERT_TRUE(clone);
        EXPECT_EQ(vt::Encode([&](CPersistentStore& s) { clone->Store(s); }), bytes);
        ASSERT_EQ(clone->GetLayerCount(), loaded.GetLayerCount());
        for (int i = 0; i < loaded.GetLayerCount(); ++i) {
            SCOPED_TRACE(i);
            const GR_Layer* from = source.GetLayerAt(unsigned(i));
            const GR_Layer* copy = clone->GetLayerAt(unsigned(i));
            std::vector<const GR_VectorStroke*> list(from->GetStrokes().begin(), from->GetStrokes().end());
            const bool inOrder = std::is_sorted(list.begin(), list.end(), GR_VectorStroke::SerialLess());
            EXPECT_EQ(copy->IsTopologyBuilt(), inOrder);
            EXPECT_EQ(Describe(copy), Describe(loaded.GetLayerAt(unsigned(i))));
        }
        std::vector<vt::Bytes> afterLoad, afterClone;
        Edit(loaded, c.seed + 10, afterLoad);
        Edit(*clone, c.seed + 10, afterClone);
        ASSERT_EQ(afterLoad.size(), afterClone.size());
        for (std::size_t i = 0; i < afterLoad.size(); ++i)
            ASSERT_EQ(afterLoad[i], afterClone[i]) << "after batch " << i;
    }
}

// What only a load reproduces is not copied directly.
TEST(LocalRebuilds, NoDirectCopyOfAPendingSelfMerge)
{
    GR_VectorDrawingObj d;
    vt::AddSegment(vt::AddLayer(d), 0, 0, 10, 0);
    EXPECT_TRUE(d.CloneContent());
    d.SetSelfMergeMode(GR_VectorDrawingObj::ImportMerge);
    EXPECT_FALSE(d.CloneContent());
}

// Colour resolution walks only the components an edit or a change between
// batches unsettled; every other keeps what the last one gave it. Filled
// triangles on a grid (each a closed stroke of its own), eraser bands cut
// out of them one after another, and between two of them a change far from
// the bands. The records after each batch must be those of resolving the
// whole layer each time, and the fills those the bands leave.
enum class Settle {
    Erases,
    ColourGiven,
    ColourTakenAway,
    SharedColour,
    CornersOfSharedColour,
    NamesLayerBelow,
    NestedInNewFill,
    NestingFillErased,
    HeuristicBatch,
    ManyPlacedInOneBatch
};

struct SettleCase {
    const char* name;
    Settle change;
};

constexpr int kGrid = 8;
constexpr double kPitch = 40.0;
constexpr int kBands = 12;

// The k-th band: 6 units high, 200 wide, over row k % 6, low or high in it
// or just above the triangle's apex (meeting it not).
GR_Box2d BandBox(int k)
{
    const double offsets[3] = {2.0, 12.0, 26.0};
    const double x0 = -10.0 + kPitch * (k % 4), y0 = kPitch * (k % 6) + offsets[k % 3];
    GR_Box2d b;
    b.AddClosed(GR_Point2d(x0, y0)).AddClosed(GR_Point2d(x0 + 200.0, y0 + 6.0));
    return b;
}

int TriangleFill(const SettleCase& c, int i)
{
    if ((c.change == Settle::SharedColour || c.change == Settle::CornersOfSharedColour) && i % 2)
        return 105;
    return 100 + i % 3;
}

std::vector<vt::Bytes> EraseOverFills(const SettleCase& c, std::vector<int>& fills, int& settled)
{
    std::vector<vt::Bytes> records;
    GR_VectorDrawingObj drawing;
    GR_Layer* below = vt::AddLayer(drawing);
    GR_Layer* art = vt::AddLayer(drawing);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    auto record = [&] { records.push_back(vt::Encode([&](CPersistentStore& s) { drawing.Store(s); })); };
    // One colour object held by every other triangle, its matrix set, so no
    // clean-up replaces it: the components share it.
    const UT_SharedPtr<GR_Color> shared = GR_Color::CreateWith(CM_ColorId_t(105), GR_Matrix2x3(1, 0, 0, 1, 0, 0));
    const UT_SharedPtr<GR_Color> eraser = GR_Color::CreateWith(kCM_EraserColorId);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < kGrid * kGrid; ++i) {
        const double x = kPitch * (i % kGrid), y = kPitch * (i / kGrid);
        const int id = TriangleFill(c, i);
        GR_StrokeData d = Line({{x, y}, {x + 24, y}, {x + 12, y + 20}, {x, y}}, GR_LineStyle::ThinLine,
                               id == 105 ? shared : Colour(id));
        access.Insert(d, art);
    }
    access.EndOperations(true);
    record();
    // The stroke of the triangle in row 7, column 6: no band reaches it.
    auto far = [&]() -> GR_VectorStroke* {
        for (GR_VectorStroke* s : art->GetStrokes())
            if (s->GetBox().IsContaining(GR_Point2d(kPitch * 6 + 12, kPitch * 7 + 10)))
                return s;
        return nullptr;
    };
    for (int k = 0; k < kBands; ++k) {
        if (k == 5) {
            GR_VectorStroke* s = far();
            EXPECT_TRUE(s);
            UT_SharedPtr<GR_Color> none, given = Colour(130);
            switch (c.change) {
            case Settle::ColourGiven:
                access.SetColor(s, given, GR_VectorStroke::Left);
                break;
            case Settle::ColourTakenAway:
                access.SetColor(s, none, GR_VectorStroke::Left);
                break;
            case Settle::NamesLayerBelow:
                s->SetLayer(below);
                break;
            case Settle::NestedInNewFill:
            case Settle::NestingFillErased:
                // A filled square round the triangles of row 7, columns 5 to 7.
                access.BeginOperations(GR_DrawingAccess::TopologicalFill);
                Square(access, art, kPitch * 5 - 6, kPitch * 7 - 6, 3 * kPitch, Colour(140), GR_LineStyle::ThinLine);
                access.EndOperations(true);
                record();
                break;
            case Settle::CornersOfSharedColour: {
                // Small filled bands of the art's own over the corners of
                // the shared colour's triangles in row 7, each in a batch of
                // its own: the band's colour and the shared one meet in a
                // face (the later met wins), in either order of the walk.
                const UT_SharedPtr<GR_Color> patch = Colour(150);
                for (int col = 1; col < kGrid; col += 2) {
                    const double x = kPitch * col, y = kPitch * 7;
                    const GR_Point2d corners[3] = {{x - 5, y}, {x + 29, y}, {x + 12, y + 20}};
                    for (const GR_Point2d& o : corners) {
                        GR_StrokeData d;
                        for (const GR_Point2d& p : {GR_Point2d(o.x - 6, o.y - 3), GR_Point2d(o.x + 6, o.y - 3),
                                                    GR_Point2d(o.x + 6, o.y + 3), GR_Point2d(o.x - 6, o.y + 3),
                                                    GR_Point2d(o.x - 6, o.y - 3)})
                            d.Append(p, true);
                        d.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
                        d.SetColor(patch, 0);
                        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
                        access.Insert(d, art);
                        access.EndOperations(true);
                        record();
                    }
                }
                break;
            }
            case Settle::HeuristicBatch: {
                access.BeginOperations(GR_DrawingAccess::HeuristicFill);
                GR_StrokeData d = Line({{0, 330}, {300, 330}}, GR_LineStyle::ThinLine);
                access.Insert(d, art);
                access.EndOperations(true);
                record();
                break;
            }
            default:
                break;
            }
        }
        if (k == 5 && c.change == Settle::ManyPlacedInOneBatch) {
            // In one batch, small fills inside the triangles of rows 6 and 7
            // (each nested in its triangle's face) and one outside them all.
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            for (int col = 0; col < kGrid; col += 2)
                for (int row = 6; row < 8; ++row)
                    Square(access, art, kPitch * col + 9, kPitch * row + 7, 4, Colour(160 + row), GR_LineStyle::ThinLine);
            Square(access, art, kPitch * kGrid + 10, 0, 8, Colour(170), GR_LineStyle::ThinLine);
            access.EndOperations(true);
            record();
        }
        if (k == 8 && c.change == Settle::ManyPlacedInOneBatch) {
            // A band through the triangles of row 6 under the small fills:
            // their faces go, the small fills are placed again in the pieces.
            std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
            const double y = kPitch * 6 + 2;
            for (const GR_Point2d& p : {GR_Point2d(-10, y), GR_Point2d(kPitch * kGrid, y),
                                        GR_Point2d(kPitch * kGrid, y + 3), GR_Point2d(-10, y + 3), GR_Point2d(-10, y)})
                band[0]->Append(p, true);
            band[0]->SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
            band[0]->SetColor(eraser, 0);
            access.Erase(band);
            record();
        }
        if (k == 8 && c.change == Settle::NestingFillErased) {
            // The square's bottom edge goes: the triangles are top level again.
            std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
            for (const GR_Point2d& p : {GR_Point2d(kPitch * 5, kPitch * 7 - 8), GR_Point2d(kPitch * 7, kPitch * 7 - 8),
                                        GR_Point2d(kPitch * 7, kPitch * 7 - 4), GR_Point2d(kPitch * 5, kPitch * 7 - 4),
                                        GR_Point2d(kPitch * 5, kPitch * 7 - 8)})
                band[0]->Append(p, true);
            band[0]->SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(1), 1.0f, false));
            access.Erase(band);
            record();
        }
        const GR_Box2d b = BandBox(k);
        std::vector<GR_StrokeData*> band(1, new GR_StrokeData);
        for (const GR_Point2d& p : {b.GetMin(), GR_Point2d(b.GetMax().x, b.GetMin().y), b.GetMax(),
                                    GR_Point2d(b.GetMin().x, b.GetMax().y), b.GetMin()})
            band[0]->Append(p, true);
        // As the eraser's tracing gives it: no line, the eraser inside.
        band[0]->SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
        band[0]->SetColor(eraser, 0);
        access.Erase(band);
        record();
    }
    // Low and high inside each triangle.
    fills.clear();
    for (int i = 0; i < kGrid * kGrid; ++i)
        for (double dy : {5.0, 15.0})
            fills.push_back(FillIdAt(art, kPitch * (i % kGrid) + 12, kPitch * (i / kGrid) + dy));
    settled = 0;
    for (auto it = art->GetTopLevelComponentBegin(); it != art->GetTopLevelComponentEnd(); ++it)
        settled += (*it)->IsColorSettled() ? 1 : 0;
    return records;
}

TEST(LocalRebuilds, SettledColoursEqualAWholeResolution)
{
    for (const SettleCase& c : {
             SettleCase{"erases only", Settle::Erases},
             SettleCase{"a far fill given another colour", Settle::ColourGiven},
             SettleCase{"a far fill taken away", Settle::ColourTakenAway},
             SettleCase{"one colour object shared by components", Settle::SharedColour},
             SettleCase{"corners of the shared colour's fills erased", Settle::CornersOfSharedColour},
             SettleCase{"a far stroke names the layer below", Settle::NamesLayerBelow},
             SettleCase{"far fills nested in a new fill", Settle::NestedInNewFill},
             SettleCase{"the nesting fill erased again", Settle::NestingFillErased},
             SettleCase{"a heuristic batch between", Settle::HeuristicBatch},
             SettleCase{"many fills placed in one batch, then their faces cut", Settle::ManyPlacedInOneBatch},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<int> fillsWhole, fillsLocal;
        int settledWhole = 0, settledLocal = 0;
        std::vector<vt::Bytes> whole, local;
        {
            const LocalRebuilds off(false);
            whole = EraseOverFills(c, fillsWhole, settledWhole);
        }
        {
            const LocalRebuilds on(true);
            local = EraseOverFills(c, fillsLocal, settledLocal);
        }
        ASSERT_EQ(whole.size(), local.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(whole[i], local[i]) << "after batch " << i;
        EXPECT_EQ(fillsWhole, fillsLocal);
        // Whole resolutions settle nothing; the local ones leave most settled.
        EXPECT_EQ(settledWhole, 0);
        EXPECT_GT(settledLocal, kGrid * kGrid / 2);
        // By hand: a probe in a band so far is erased, any other keeps its
        // triangle's fill (the far triangle aside, which the change may take).
        for (int i = 0; i < kGrid * kGrid; ++i) {
            const bool nested = c.change == Settle::NestedInNewFill || c.change == Settle::NestingFillErased;
            if (i == 7 * kGrid + 6 || (nested && i >= 7 * kGrid + 5) ||
                (c.change == Settle::ManyPlacedInOneBatch && i >= 6 * kGrid))
                continue;
            for (int j = 0; j < 2; ++j) {
                const GR_Point2d probe(kPitch * (i % kGrid) + 12, kPitch * (i / kGrid) + (j ? 15.0 : 5.0));
                bool erased = false;
                for (int k = 0; k < kBands; ++k)
                    erased = erased || BandBox(k).IsContaining(probe);
                EXPECT_EQ(fillsLocal[std::size_t(2 * i + j)], erased ? 0 : TriangleFill(c, i))
                    << "triangle " << i << (j ? " high" : " low");
            }
        }
    }
}

// The layer's strokes by colour object, kept as strokes come, go and change
// colour: what a walk of the layer finds, and a limit reached says so.
TEST(LocalRebuilds, StrokesByColourObjectFollowTheEdits)
{
    struct Step {
        const char* name;
        std::function<void(std::vector<GR_VectorStroke*>&, GR_Layer*, const UT_SharedPtr<GR_Color>*)> edit;
        // The strokes holding each of the three objects after it.
        std::size_t held[3];
    };
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    const UT_SharedPtr<GR_Color> colours[3] = {Colour(100), Colour(101), Colour(100)};
    std::vector<GR_VectorStroke*> strokes;
    for (int i = 0; i < 6; ++i)
        strokes.push_back(vt::AddSegment(l, 10.0 * i, 0, 10.0 * i, 10));
    for (const Step& step : {
             Step{"nothing coloured", [](auto&, GR_Layer*, auto*) {}, {0, 0, 0}},
             Step{"left sides given the first",
                  [](auto& s, GR_Layer*, auto* c) {
                      for (int i = 0; i < 4; ++i)
                          s[std::size_t(i)]->SetColor(c[0], 0);
                  }, {4, 0, 0}},
             Step{"both sides of one the first",
                  [](auto& s, GR_Layer*, auto* c) { s[0]->SetColor(c[0], 1); }, {4, 0, 0}},
             Step{"one side of it the second", [](auto& s, GR_Layer*, auto* c) { s[0]->SetColor(c[1], 0); }, {4, 1, 0}},
             Step{"an equal colour, another object", [](auto& s, GR_Layer*, auto* c) { s[1]->SetColor(c[2], 0); }, {3, 1, 1}},
             Step{"a side taken off", [](auto& s, GR_Layer*, auto*) { s[2]->SetColor({}, 0); }, {2, 1, 1}},
             Step{"a coloured stroke erased",
                  [](auto& s, GR_Layer* l, auto*) {
                      l->Erase(s[3]);
                      delete s[3];
                      s.erase(s.begin() + 3);
                  }, {1, 1, 1}},
             Step{"a coloured stroke inserted",
                  [](auto& s, GR_Layer* l, auto* c) {
                      GR_StrokeData data = Line({{100, 0}, {100, 10}}, GR_LineStyle::ThinLine, c[1], c[1]);
                      auto* n = new GR_VectorStroke(data, l);
                      ASSERT_TRUE(l->Insert(n));
                      s.push_back(n);
                  }, {1, 2, 1}},
         }) {
        SCOPED_TRACE(step.name);
        step.edit(strokes, l, colours);
        for (int k = 0; k < 3; ++k) {
            const UT_SharedPtr<GR_Color>& c = colours[k];
            std::vector<GR_VectorStroke*> walked;
            for (GR_VectorStroke* s : l->GetStrokes())
                if (s->GetColor(0) == c || s->GetColor(1) == c)
                    walked.push_back(s);
            std::vector<GR_VectorStroke*> listed;
            EXPECT_TRUE(l->GetStrokesWithColor(c.get(), walked.size(), listed));
            std::sort(walked.begin(), walked.end());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, walked);
            EXPECT_EQ(listed.size(), step.held[k]) << "colour " << k;
            if (!walked.empty())
                EXPECT_FALSE(l->GetStrokesWithColor(c.get(), walked.size() - 1, listed));
        }
    }
}

// The same at random: triangles whose fills are a few colour objects shared
// between components (kept by every clean-up), patches of those colours and
// eraser bands laid over them in batches, and fills changed between.
std::vector<vt::Bytes> PatchesOverSharedFills(unsigned seed, int& settled)
{
    std::vector<vt::Bytes> records;
    GR_VectorDrawingObj drawing;
    GR_Layer* art = vt::AddLayer(drawing);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&drawing);
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<UT_SharedPtr<GR_Color>> pool;
    for (int i = 0; i < 4; ++i)
        pool.push_back(GR_Color::CreateWith(CM_ColorId_t(100 + i), GR_Matrix2x3(1, 0, 0, 1, 0, 0)));
    const UT_SharedPtr<GR_Color> eraser = GR_Color::CreateWith(kCM_EraserColorId);
    auto record = [&] { records.push_back(vt::Encode([&](CPersistentStore& s) { drawing.Store(s); })); };
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < 36; ++i) {
        const double x = 40.0 * (i % 6), y = 40.0 * (i / 6);
        GR_StrokeData d = Line({{x, y}, {x + 24, y}, {x + 12, y + 20}, {x, y}}, GR_LineStyle::ThinLine,
                               pool[std::size_t(pick(0, 3))]);
        access.Insert(d, art);
    }
    access.EndOperations(true);
    record();
    for (int batch = 0; batch < 30; ++batch) {
        if (pick(0, 3) == 0 && art->GetStrokeCount() > 0) {
            auto it = art->GetStrokes().begin();
            std::advance(it, pick(0, int(art->GetStrokeCount()) - 1));
            UT_SharedPtr<GR_Color> c = pool[std::size_t(pick(0, 3))];
            access.SetColor(*it, c, pick(0, 1) ? GR_VectorStroke::Right : GR_VectorStroke::Left);
        }
        const double x = pick(-10, 230), y = pick(-10, 230), w = pick(4, 60), h = pick(4, 12);
        GR_StrokeData* d = new GR_StrokeData;
        for (const GR_Point2d& p : {GR_Point2d(x, y), GR_Point2d(x + w, y), GR_Point2d(x + w, y + h),
                                    GR_Point2d(x, y + h), GR_Point2d(x, y)})
            d->Append(p, true);
        d->SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
        if (pick(0, 1)) {
            d->SetColor(eraser, 0);
            std::vector<GR_StrokeData*> band(1, d);
            access.Erase(band);
        } else {
            d->SetColor(pool[std::size_t(pick(0, 3))], 0);
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            access.Insert(*d, art);
            access.EndOperations(true);
            delete d;
        }
        record();
    }
    settled = 0;
    for (auto it = art->GetTopLevelComponentBegin(); it != art->GetTopLevelComponentEnd(); ++it)
        settled += (*it)->IsColorSettled() ? 1 : 0;
    return records;
}

TEST(LocalRebuilds, SettledSharedFillsEqualAWholeResolution)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        int settledWhole = 0, settledLocal = 0;
        std::vector<vt::Bytes> whole, local;
        {
            const LocalRebuilds off(false);
            whole = PatchesOverSharedFills(seed, settledWhole);
        }
        {
            const LocalRebuilds on(true);
            local = PatchesOverSharedFills(seed, settledLocal);
        }
        ASSERT_EQ(whole.size(), local.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(whole[i], local[i]) << "after batch " << i;
        EXPECT_GT(settledLocal, 10);
    }
}

// The last record of each seed's patches, pinned: a batch cuts again the
// pieces its first cuts made (a piece can meet, at one of its own points, a
// stroke its whole stroke's search did not stop at), and a batch that kept
// its first pieces uncut would give other records.
TEST(LocalRebuilds, SharedFillPatchesGiveThePinnedRecords)
{
    const char* const kPinned[] = {"11026:597aa005c3ebacdd", "13206:a8739719e5a75099", "10892:96b79f6287980d53",
                                   "13002:b01b08c3a53113f8"};
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        int settled = 0;
        const std::vector<vt::Bytes> records = PatchesOverSharedFills(seed, settled);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(vz_vec_test::Digest(records.back()), kPinned[seed - 1]) << "seed " << seed;
    }
}

} // namespace

// ---- one layer rebuilt locally edit after edit ----
//
// A layer edited step after step and only ever rebuilt locally (its lists
// asked for now and then, or only its top-level components), beside a twin
// given the same strokes in the same order and rebuilt whole before every
// look: the nesting lists a local rebuild edits in place (the components by
// key, the sweep, the top level, each face's children, the faces that can
// hold a component) must stay those of a whole build however many rebuilds
// follow one another without the contours being listed.

namespace {

struct TopologyStep {
    enum Op { Square, Segment, Erase, Colour, Look, Peek } op;
    double x = 0.0, y = 0.0, size = 0.0;
    // Erase, Colour: the stroke by its place among those added and not erased.
    int index = 0;
};

TopologyStep Sq(double x, double y, double s) { return {TopologyStep::Square, x, y, s, 0}; }
TopologyStep Seg(double x, double y, double l) { return {TopologyStep::Segment, x, y, l, 0}; }
TopologyStep Er(int i) { return {TopologyStep::Erase, 0, 0, 0, i}; }
TopologyStep Co(int i) { return {TopologyStep::Colour, 0, 0, 0, i}; }
TopologyStep Look() { return {TopologyStep::Look}; }
TopologyStep Peek() { return {TopologyStep::Peek}; }

// A component by the place of its first stroke in the layer's list.
int FirstStroke(const GR_Layer* l, const GR_Component* c)
{
    GR_VectorStroke::StrokeSet strokes;
    c->GetComponentStrokes(strokes);
    int n = 0;
    for (const GR_VectorStroke* s : l->GetStrokes()) {
        if (strokes.count(const_cast<GR_VectorStroke*>(s)))
            return n;
        ++n;
    }
    return -1;
}

bool HoldsColour(const GR_Component* c)
{
    GR_VectorStroke::StrokeSet strokes;
    c->GetComponentStrokes(strokes);
    for (const GR_VectorStroke* s : strokes)
        if (s->GetColor(0) || s->GetColor(1))
            return true;
    auto faces = c->GetContours();
    for (const GR_Contour* f : faces)
        for (const GR_Component* child : f->GetChildren())
            if (HoldsColour(child))
                return true;
    return false;
}

// The top level, then the coloured top level, by first strokes; the twin's
// coloured list is the top level filtered, the layer's is what it answers.
std::string TopLevels(const GR_Layer* l, bool answered)
{
    std::string out = "top";
    for (auto it = l->GetTopLevelComponentBegin(); it != l->GetTopLevelComponentEnd(); ++it)
        out += " " + std::to_string(FirstStroke(l, *it));
    out += "\ncoloured";
    if (answered) {
        GR_Layer::ComponentVector coloured;
        l->GetColoredTopLevelComponents(coloured);
        for (const GR_Component* c : coloured)
            out += " " + std::to_string(FirstStroke(l, c));
    } else {
        // With colours on most components the answer is the whole list.
        std::size_t colouredStrokes = 0;
        for (const GR_VectorStroke* s : l->GetStrokes())
            colouredStrokes += s->GetColor(0) || s->GetColor(1);
        const bool all = 2 * colouredStrokes > std::size_t(l->GetTopLevelComponentEnd() - l->GetTopLevelComponentBegin());
        for (auto it = l->GetTopLevelComponentBegin(); it != l->GetTopLevelComponentEnd(); ++it)
            if (all || HoldsColour(*it))
                out += " " + std::to_string(FirstStroke(l, *it));
    }
    return out;
}

// Each top-level component is found at its place in the list, and each
// stroke's top-level component is the listed one whose nesting holds it.
void ExpectTopLevelPlaces(const GR_Layer* l)
{
    std::map<const GR_VectorStroke*, const GR_Component*> top;
    std::size_t i = 0;
    for (auto it = l->GetTopLevelComponentBegin(); it != l->GetTopLevelComponentEnd(); ++it, ++i) {
        EXPECT_EQ(l->GetTopLevelPlace(*it), i);
        std::vector<const GR_Component*> todo(1, *it);
        while (!todo.empty()) {
            const GR_Component* c = todo.back();
            todo.pop_back();
            GR_VectorStroke::StrokeSet strokes;
            c->GetComponentStrokes(strokes);
            for (const GR_VectorStroke* s : strokes)
                top[s] = *it;
            for (const GR_Contour* f : c->GetContours())
                todo.insert(todo.end(), f->GetChildren().begin(), f->GetChildren().end());
        }
    }
    for (const GR_VectorStroke* s : l->GetStrokes()) {
        const auto found = top.find(s);
        EXPECT_EQ(l->GetTopLevelComponent(s), found == top.end() ? nullptr : found->second);
    }
}

struct TopologyCase {
    const char* name;
    std::vector<TopologyStep> steps;
};

void RunTopologyCase(const TopologyCase& c)
{
    SCOPED_TRACE(c.name);
    const LocalRebuilds on(true);
    GR_VectorDrawingObj da, db;
    GR_Layer* la = vt::AddLayer(da);
    GR_Layer* lb = vt::AddLayer(db);
    std::vector<std::pair<GR_VectorStroke*, GR_VectorStroke*>> strokes;
    const UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(CM_ColorId_t(3));
    int step = 0;
    for (const TopologyStep& s : c.steps) {
        SCOPED_TRACE(step++);
        switch (s.op) {
        case TopologyStep::Square:
        case TopologyStep::Segment: {
            const GR_BezierPath2d path = s.op == TopologyStep::Square ? Square(s.x, s.y, s.size, step % 2 == 0)
                                                                      : MakePath({{s.x, s.y}, {s.x + s.size, s.y}});
            GR_VectorStroke* a = AddPath(la, path);
            GR_VectorStroke* b = AddPath(lb, path);
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a)
                strokes.emplace_back(a, b);
            break;
        }
        case TopologyStep::Erase: {
            ASSERT_LT(std::size_t(s.index), strokes.size());
            auto [a, b] = strokes[std::size_t(s.index)];
            strokes.erase(strokes.begin() + s.index);
            la->Erase(a);
            lb->Erase(b);
            delete a;
            delete b;
            break;
        }
        case TopologyStep::Colour:
            ASSERT_LT(std::size_t(s.index), strokes.size());
            strokes[std::size_t(s.index)].first->SetColor(red, 0);
            strokes[std::size_t(s.index)].second->SetColor(red, 0);
            break;
        case TopologyStep::Look:
            lb->ResetTopology();
            EXPECT_EQ(Describe(la), Describe(lb));
            EXPECT_EQ(TopLevels(la, true), TopLevels(lb, false));
            ExpectTopLevelPlaces(la);
            break;
        case TopologyStep::Peek:
            lb->ResetTopology();
            EXPECT_EQ(TopLevels(la, true), TopLevels(lb, false));
            ExpectTopLevelPlaces(la);
            break;
        }
    }
    lb->ResetTopology();
    EXPECT_EQ(Describe(la), Describe(lb));
}

std::vector<TopologyCase> TopologyCases()
{
    std::vector<TopologyCase> cases = {
        {"a face drawn around lone strokes takes them in",
         {Seg(10, 10, 5), Seg(30, 30, 5), Seg(50, 10, 5), Seg(200, 10, 5), Co(1), Look(), Sq(0, 0, 80), Peek(), Look()}},
        {"a face erased lets its children out",
         {Sq(0, 0, 80), Seg(10, 10, 5), Seg(40, 40, 5), Co(2), Peek(), Er(0), Peek(), Look()}},
        {"faces three deep, the middle one erased and drawn again",
         {Sq(0, 0, 120), Sq(10, 10, 100), Sq(20, 20, 80), Seg(40, 40, 5), Co(3), Look(), Er(1), Peek(), Look(),
          Sq(10, 10, 100), Peek(), Sq(15, 15, 2), Look()}},
        {"children come one by one in no order and some go",
         {Sq(0, 0, 200), Seg(150, 20, 5), Peek(), Seg(20, 150, 5), Peek(), Seg(90, 90, 5), Seg(20, 20, 5), Co(2),
          Peek(), Seg(150, 150, 5), Er(1), Peek(), Er(3), Seg(100, 30, 5), Look()}},
        {"a stroke joins two faces' components into one",
         {Sq(0, 0, 40), Sq(100, 0, 40), Seg(10, 10, 5), Seg(110, 10, 5), Peek(), Seg(40, 0, 60), Peek(), Look(),
          Er(4), Look()}},
        {"faces side by side and overlapping, colours coming and going",
         {Sq(0, 0, 50), Sq(60, 0, 50), Sq(25, 25, 50), Seg(5, 5, 3), Seg(65, 5, 3), Seg(30, 40, 3), Co(4),
          Peek(), Co(0), Peek(), Er(4), Peek(), Look()}},
    };
    // Many faces, then a batch too big to place one by one (the sweep places
    // it), then small edits over the sweep's lists.
    {
        TopologyCase big{"a big batch over many faces, then small edits", {}};
        for (int i = 0; i < 200; ++i)
            big.steps.push_back(Sq(30.0 * (i % 20), 30.0 * (i / 20), 20));
        big.steps.push_back(Peek());
        for (int i = 0; i < 150; ++i)
            big.steps.push_back(Seg(30.0 * (i % 20) + 5, 30.0 * (i / 20) + 10, 3));
        big.steps.push_back(Peek());
        big.steps.push_back(Sq(-5, -5, 100));
        big.steps.push_back(Co(300));
        big.steps.push_back(Peek());
        big.steps.push_back(Er(2));
        big.steps.push_back(Peek());
        big.steps.push_back(Look());
        cases.push_back(big);
    }
    // Random edits with only the top level asked between them.
    for (unsigned seed : {3u, 11u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        TopologyCase run{seed == 3u ? "random edits, seed 3" : "random edits, seed 11", {}};
        int alive = 0;
        for (int i = 0; i < 120; ++i) {
            const int r = pick(0, 9);
            if (r < 3) {
                run.steps.push_back(Sq(8.0 * pick(0, 12), 8.0 * pick(0, 12), 8.0 * pick(1, 8)));
                ++alive;
            } else if (r < 6) {
                run.steps.push_back(Seg(4.0 * pick(0, 25), 4.0 * pick(0, 25), 4.0 * pick(1, 4)));
                ++alive;
            } else if (r < 8 && alive > 0) {
                run.steps.push_back(Er(pick(0, alive - 1)));
                --alive;
            } else if (alive > 0) {
                run.steps.push_back(Co(pick(0, alive - 1)));
            }
            run.steps.push_back(i % 10 == 9 ? Look() : Peek());
        }
        cases.push_back(run);
    }
    return cases;
}

} // namespace

TEST(LocalRebuilds, ListsEditedInPlaceEqualAWholeBuildsOverManyRebuilds)
{
    for (const TopologyCase& c : TopologyCases())
        RunTopologyCase(c);
}

// Every build of a layer, a local one too, gives each contour and component
// a serial it never had, all above every serial before, in the order a
// whole build gives; a layer built later numbers above one built earlier.
TEST(LocalRebuilds, EveryRebuildGivesFreshSerialsInTheWholeBuildsOrder)
{
    const LocalRebuilds on(true);
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    GR_Layer* other = vt::AddLayer(d);
    for (int i = 0; i < 6; ++i)
        AddPath(l, Square(40.0 * i, 0, 20 + i));
    vt::AddSegment(other, 0, 0, 5, 5);
    auto serials = [](const GR_Layer* layer) {
        std::map<const GR_Contour*, GR_TopologySerial> out;
        for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
            out[*it] = (*it)->GetSerial();
        return out;
    };
    auto before = serials(l);
    ASSERT_EQ(before.size(), 12u);
    const GR_TopologySerial otherFirst = (*other->GetContourBegin())->GetSerial();
    for (const auto& [c, s] : before)
        EXPECT_LT(s, otherFirst);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A lone stroke far off: every other component stays as it was.
        vt::AddSegment(l, 1000.0 + 10 * round, 0, 1005.0 + 10 * round, 0);
        const auto after = serials(l);
        EXPECT_EQ(after.size(), before.size() + 1);
        GR_TopologySerial highestBefore;
        for (const auto& [c, s] : before)
            highestBefore = std::max(highestBefore, s);
        int kept = 0;
        for (const auto& [c, s] : after) {
            EXPECT_GT(s, highestBefore);
            EXPECT_GT(s, otherFirst);
            if (before.count(c)) {
                ++kept;
                EXPECT_NE(s, before.at(c));
            }
        }
        EXPECT_EQ(kept, 12 + round) << "the components the edit did not touch were kept";
        // Those kept keep their order among themselves.
        for (const auto& [c, s] : before)
            for (const auto& [c2, s2] : before)
                if (after.count(c) && after.count(c2))
                    EXPECT_EQ(s < s2, after.at(c) < after.at(c2));
        before = after;
    }
}

// An insert into a built layer takes apart the components meeting the new
// stroke's ends. Ends with a coordinate that is not a number give the joints
// no strict order; whatever joint each end then lands in, and whatever the
// rebuilds make of it, stays as it is (pinned), with finite strokes before,
// among and after them, and after the odd ends are erased again. Each
// stroke keeps the path it was given, such coordinates included. The states
// of the layer holding no stroke given an x that is not a number are pinned
// apart: they do not hang on where such a path's search in the registry
// lands.
TEST(LocalRebuilds, NotANumberEndsTakeApartWhatTheyDidBefore)
{
    const LocalRebuilds on(true);
    const double nan = std::nan("");
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    // A lattice of squares: faces, and joints of degree 2 to 4.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j < 4; ++j) {
            vt::AddSegment(l, 10.0 * i, 10.0 * j, 10.0 * i, 10.0 * (j + 1));
            vt::AddSegment(l, 10.0 * j, 10.0 * i, 10.0 * (j + 1), 10.0 * i);
        }
    std::string record = Describe(l);
    struct Step {
        double x0, y0, x1, y1;
        int erase; // >= 0: erase the stroke the step of that number made instead
    };
    const Step steps[] = {
        {5, 5, 10, 10, -1},     {15, 15, 20, 20, -1},    {nan, 3, 20, 20, -1},   {3, nan, 10, 10, -1},
        {25, 25, 30, 30, -1},   {nan, nan, 30, 30, -1},  {nan, 7, 40, 40, -1},   {35, 35, 40, 40, -1},
        {0, 0, nan, 1, -1},     {30, 0, 40, 10, -1},     {0, 0, 0, 0, 2},        {0, 0, 0, 0, 3},
        {12, 2, 20, 0, -1},     {0, 0, 0, 0, 5},         {0, 0, 0, 0, 6},        {0, 0, 0, 0, 8},
        {22, 2, 30, 0, -1},     {nan, 9, 22, 2, -1},     {0, 0, 0, 0, 17},       {2, 38, 0, 40, -1},
        // The other end opens a joint before every other one.
        {nan, 4, -10, -10, -1}, {-10, -10, -20, -5, -1}, {0, 0, 0, 0, 20},       {1, nan, -30, -30, -1},
        {nan, 6, -40, -40, -1}, {-40, -40, -30, -30, -1},
    };
    // Bitwise, so a coordinate that is not a number equals itself.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::string kept = record;
    std::vector<GR_VectorStroke*> made;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step& s = steps[k];
        if (s.erase >= 0) {
            GR_VectorStroke* gone = made[std::size_t(s.erase)];
            made.push_back(nullptr);
            ASSERT_NE(gone, nullptr) << k;
            l->Erase(gone);
            delete gone;
            made[std::size_t(s.erase)] = nullptr;
        } else {
            made.push_back(AddPath(l, MakePath({{s.x0, s.y0}, {s.x1, s.y1}})));
            ASSERT_NE(made.back(), nullptr) << k;
            const GR_BezierPath2d& path = made.back()->GetPath();
            ASSERT_EQ(path.GetNumPoints(), 2u) << k;
            EXPECT_TRUE(same(path.GetPoint(0).x, s.x0) && same(path.GetPoint(0).y, s.y0) &&
                        same(path.GetPoint(1).x, s.x1) && same(path.GetPoint(1).y, s.y1))
                << "step " << k << " took another path";
        }
        std::string state = "\nstep " + std::to_string(k) + "\n" + Describe(l);
        for (const auto& [point, joint] : l->GetJoints())
            state += " j" + std::to_string(joint.GetJointDegree());
        record += state;
        bool oddX = false;
        for (std::size_t m = 0; m < made.size(); ++m)
            oddX = oddX || (made[m] && (std::isnan(steps[m].x0) || std::isnan(steps[m].x1)));
        if (!oddX)
            kept += state;
    }
    // FNV-1a of the records.
    const auto fnv = [](const std::string& text) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        return h;
    };
    EXPECT_EQ(fnv(kept), 17471839914061815216ull) << kept.size();
    EXPECT_EQ(fnv(record), 2795032763506023764ull) << record.size();
}

// An insert takes apart the components at both of its stroke's joints, and
// only those: a square far off keeps its component (and its settled
// colours) through the local rebuild, which a walk leaving the strokes taken
// apart would turn into a whole one. The pieces of a chain come one after
// another, each head in the joint the last tail went into: that joint was
// taken apart by the last insert, unless the layer was rebuilt or another
// stroke came in between.
TEST(LocalRebuilds, AnInsertTakesApartTheComponentsAtBothItsJoints)
{
    struct Case {
        const char* name;
        // Segments entered one by one; a rebuild after those marked.
        std::vector<std::array<double, 4>> segments;
        std::vector<bool> rebuildAfter;
    };
    // A segment from (0, 0) to (10, 0) is there before each case.
    const std::vector<Case> cases = {
        {"a stroke at a joint after one elsewhere", {{50, 50, 60, 60}, {10, 0, 20, 10}}, {false, false}},
        {"the next piece after a rebuild", {{30, 30, 40, 40}, {40, 40, 50, 30}}, {true, false}},
        {"the next pieces of a chain", {{10, 0, 20, 10}, {20, 10, 30, 0}, {30, 0, 40, 10}}, {false, false, false}},
        {"a chain rebuilt midway", {{10, 0, 20, 10}, {20, 10, 30, 0}, {30, 0, 40, 10}}, {false, true, false}},
        {"a chain back to its start", {{10, 0, 20, 10}, {20, 10, 0, 0}}, {false, false}},
    };
    const LocalRebuilds on(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_VectorDrawingObj d;
        GR_Layer* l = vt::AddLayer(d);
        GR_VectorStroke* far = AddPath(l, Square(1000, 1000, 8));
        ASSERT_NE(far, nullptr);
        ASSERT_NE(vt::AddSegment(l, 0, 0, 10, 0), nullptr);
        auto settleFar = [&] {
            GR_Component* k = l->GetTopLevelComponent(far);
            ASSERT_NE(k, nullptr);
            k->SetColorSettled(true);
        };
        Describe(l);
        settleFar();
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            const auto& s = c.segments[i];
            ASSERT_NE(vt::AddSegment(l, s[0], s[1], s[2], s[3]), nullptr) << i;
            if (c.rebuildAfter[i]) {
                Describe(l);
                ASSERT_TRUE(l->GetTopLevelComponent(far)->IsColorSettled()) << i;
            }
        }
        const std::string local = Describe(l);
        ASSERT_NE(l->GetTopLevelComponent(far), nullptr);
        EXPECT_TRUE(l->GetTopLevelComponent(far)->IsColorSettled()) << "rebuilt whole";
        l->ResetTopology();
        EXPECT_EQ(local, Describe(l));
    }
}

// A clean-up that looks at every joint (a layer never cleaned up before)
// meets them in point order and copies the overlapping pairs it finds in
// that order; ends with a coordinate that is not a number give that order
// no strict sense, and what the clean-up then makes is pinned. A stroke it
// takes out leaves the layer's list before it is freed, whatever its ends.
TEST(LocalRebuilds, AWholeCleanUpWithEndsThatAreNotNumbersIsPinned)
{
    const LocalRebuilds on(true);
    const double nan = std::nan("");
    GR_VectorDrawingObj d;
    GR_Layer* l = vt::AddLayer(d);
    const std::vector<std::array<double, 4>> segments = {
        {0, 0, 10, 0},   {10, 0, 20, 5},  {10, 0, 20, 5},  {20, 5, 30, 0},  {nan, 2, 20, 5},  {30, 0, 40, 8},
        {30, 0, 40, 8},  {5, 20, 0, 0},   {5, 20, 0, 0},   {nan, 9, 40, 8}, {40, 8, 50, 0},   {1, nan, 5, 20},
        {50, 0, 60, 3},  {50, 0, 60, 3},  {60, 3, 5, 20},  {nan, 4, 60, 3}, {-5, -5, 0, 0},   {-5, -5, 0, 0},
    };
    for (const auto& s : segments)
        ASSERT_NE(vt::AddStyledStroke(l, MakePath({{s[0], s[1]}, {s[2], s[3]}}), GR_LineStyle::ThinLine), nullptr);
    // Strokes of no line between faces of no colour go; so do these, though
    // the search for their joint misses some.
    for (const auto& s : std::vector<std::array<double, 4>>{{nan, 1, 10, 0}, {2, nan, 30, 0}, {0, 0, nan, 3}})
        ASSERT_NE(AddPath(l, MakePath({{s[0], s[1]}, {s[2], s[3]}})), nullptr);
    // The same strokes, all of no line, in a layer of their own: all go.
    GR_Layer* lineless = vt::AddLayer(d);
    for (const auto& s : segments)
        ASSERT_NE(AddPath(lineless, MakePath({{s[0], s[1]}, {s[2], s[3]}})), nullptr);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    access.CleanUpStrokes(lineless, true);
    EXPECT_EQ(lineless->GetStrokeCount(), 0u);
    EXPECT_TRUE(lineless->GetJoints().empty());
    access.CleanUpStrokes(l, true);
    std::string record = Describe(l);
    for (const GR_VectorStroke* s : l->GetStrokes()) {
        char text[160];
        const GR_BezierPath2d& p = s->GetPath();
        std::snprintf(text, sizeof text, "\n%a %a %a %a", p.GetPoint(0).x, p.GetPoint(0).y,
                      p.GetPoint(p.GetNumPoints() - 1).x, p.GetPoint(p.GetNumPoints() - 1).y);
        record += text;
    }
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : record)
        h = (h ^ c) * 1099511628211ull;
    EXPECT_EQ(l->GetStrokeCount(), 13u) << record;
    EXPECT_EQ(h, 15487501094098673845ull) << record.size();
}

// The in-place edit of a sorted list against a plain one: the gone taken
// out, then each come put after every element not greater. Keys repeat, so
// equal elements keep their order; a list beside it (each element's name)
// takes the same edit.
TEST(SortedEdits, InPlaceEditsMatchAPlainOne)
{
    struct E {
        int key;
        int name;
    };
    const auto less = [](const E& a, const E& b) { return a.key < b.key; };
    const auto same = [](const E& a, const E& b) { return a.name == b.name; };
    struct Case {
        std::size_t size;
        int keys;          // keys drawn from [0, keys)
        std::size_t gone;  // how many go, drawn without repeats
        std::size_t come;
    };
    const Case cases[] = {
        {0, 4, 0, 3},    {5, 3, 5, 0},    {5, 3, 5, 4},     {1, 1, 1, 1},     {40, 4, 3, 30},
        {40, 40, 30, 3}, {200, 10, 20, 20}, {200, 200, 0, 50}, {200, 5, 120, 7}, {1000, 1000, 9, 9},
    };
    std::mt19937 rng(5);
    int names = 0;
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << c.size << " elements, " << c.gone << " gone, " << c.come
                                            << " come, round " << round);
            std::uniform_int_distribution<int> key(0, c.keys - 1);
            std::vector<E> v;
            for (std::size_t i = 0; i < c.size; ++i)
                v.push_back({key(rng), names++});
            std::stable_sort(v.begin(), v.end(), less);
            std::vector<E> shuffled = v, gone, come;
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            gone.assign(shuffled.begin(), shuffled.begin() + long(std::min(c.gone, c.size)));
            std::stable_sort(gone.begin(), gone.end(), less);
            for (std::size_t i = 0; i < c.come; ++i)
                come.push_back({key(rng), names++});
            std::stable_sort(come.begin(), come.end(), less);

            std::vector<E> expected;
            for (const E& x : v)
                if (std::none_of(gone.begin(), gone.end(), [&](const E& g) { return same(g, x); }))
                    expected.push_back(x);
            for (const E& x : come)
                expected.insert(std::upper_bound(expected.begin(), expected.end(), x, less), x);

            std::vector<int> beside;
            for (const E& x : v)
                beside.push_back(x.name);
            std::vector<int> comeNames;
            for (const E& x : come)
                comeNames.push_back(x.name);
            const GR_SortedEdit::Plan plan = GR_SortedEdit::Make(v, gone, come, less, same);
            GR_SortedEdit::Apply(v, plan, come);
            GR_SortedEdit::Apply(beside, plan, comeNames);
            ASSERT_EQ(v.size(), expected.size());
            ASSERT_EQ(beside.size(), expected.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                EXPECT_EQ(v[i].name, expected[i].name) << "at " << i;
                EXPECT_EQ(beside[i], expected[i].name) << "at " << i;
            }
        }
    }
}
