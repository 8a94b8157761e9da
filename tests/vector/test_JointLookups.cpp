// A layer's joints found by point: one joint per point as the joints' order
// has it (0 and -0 are one point), every end in the circle of the joint at
// its point, none left at a point no end holds, whatever the history: ends
// meeting and parting again at the same point, strokes entered before
// others, the layer copied and the copy edited on, a layer filled at once.
#include "DrawingHelpers.h"
#include "vector/edit/GR_CrossingSearch.h"
#include "vector/edit/GR_DrawingAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace vt;

namespace {

using JointPoint = std::pair<double, double>;

// The point as the joints' order sees it: -0 is 0.
JointPoint Unsigned(const GR_Point2d& p) { return {p.x == 0.0 ? 0.0 : p.x, p.y == 0.0 ? 0.0 : p.y}; }

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Checks the joints against the strokes' ends and folds the joints (points
// bit for bit, each circle in its order, strokes by their names) into the
// digest.
void CheckJoints(const GR_Layer* layer, const std::map<const GR_VectorStroke*, int>& names, uint64_t& digest)
{
    const auto fold = [&digest](uint64_t v) {
        for (int i = 0; i < 8; ++i)
            digest = (digest ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    std::map<JointPoint, std::set<std::pair<const GR_VectorStroke*, int>>> ends;
    for (const GR_VectorStroke* s : layer->GetStrokes())
        for (int e = 0; e < 2; ++e)
            ends[Unsigned(GR_StrokeAccess(const_cast<GR_VectorStroke*>(s), e).GetJointPosition())].emplace(s, e);
    std::size_t joints = 0;
    for (const auto& [point, joint] : layer->GetJoints()) {
        ++joints;
        fold(Bits(point.x));
        fold(Bits(point.y));
        ASSERT_FALSE(joint.IsEmpty()) << "an empty joint was kept at " << point.x << ", " << point.y;
        std::set<std::pair<const GR_VectorStroke*, int>> circle;
        const GR_StrokeAccess first = joint.GetFirst();
        GR_StrokeAccess a = first;
        std::size_t steps = 0;
        do {
            circle.emplace(a.GetStroke(), a.GetExtremity());
            ASSERT_TRUE(names.count(a.GetStroke())) << "a joint holds a stroke the layer does not";
            fold(uint64_t(names.at(a.GetStroke())) * 2 + uint64_t(a.GetExtremity()));
            a = a.GetRightTurn();
        } while (!a.IsNull() && a != first && ++steps <= 2 * layer->GetStrokeCount());
        auto at = ends.find(Unsigned(point));
        ASSERT_NE(at, ends.end()) << "a joint at " << point.x << ", " << point.y << " holds no end there";
        EXPECT_EQ(circle, at->second) << "the circle at " << point.x << ", " << point.y;
        // Found again by its point, whichever sign its zeros have.
        EXPECT_EQ(layer->FindJoint(point), &joint);
        EXPECT_EQ(layer->FindJoint(GR_Point2d(point.x == 0.0 ? -point.x : point.x, point.y == 0.0 ? -point.y : point.y)),
                  &joint);
    }
    EXPECT_EQ(joints, ends.size()) << "one joint per point the ends meet at";
    fold(joints);
}

// Segments between points of a small grid with signed zeros, so ends meet
// often: entered (at the end or before another stroke), erased, the topology
// built now and then, the layer copied and the copy edited on.
uint64_t RunEdits(unsigned seed, int steps)
{
    const double coords[] = {-0.0, 0.0, 1.0, -1.0, 2.5};
    std::mt19937 rng(seed);
    auto drawing = std::make_unique<GR_VectorDrawingObj>();
    GR_Layer* layer = AddLayer(*drawing);
    std::map<const GR_VectorStroke*, int> names;
    int named = 0;
    uint64_t digest = 1469598103934665603ull;
    const auto failures = [] { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
    const int failed = failures();
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        const unsigned op = rng() % 20;
        if (op < 11 || layer->GetStrokeCount() == 0) {
            const double x0 = coords[rng() % 5], y0 = coords[rng() % 5];
            const double x1 = coords[rng() % 5], y1 = coords[rng() % 5];
            GR_VectorStroke* before = nullptr;
            if (op % 4 == 0 && layer->GetStrokeCount() > 0) {
                auto it = layer->GetStrokes().begin();
                for (unsigned k = rng() % unsigned(layer->GetStrokeCount()); k > 0; --k)
                    ++it;
                before = *it;
            }
            auto* s = new GR_VectorStroke(Data(MakePath({{x0, y0}, {x1, y1}})), layer);
            if (layer->Insert(s, before))
                names[s] = named++;
            else
                delete s;
        } else if (op < 18) {
            auto it = layer->GetStrokes().begin();
            for (unsigned k = rng() % unsigned(layer->GetStrokeCount()); k > 0; --k)
                ++it;
            GR_VectorStroke* gone = *it;
            layer->Erase(gone);
            names.erase(gone);
            delete gone;
        } else if (op == 18) {
            layer->UpdateTopology();
        } else {
            auto copy = drawing->CloneContent();
            if (!copy)
                ADD_FAILURE() << "no copy";
            GR_Layer* copied = copy->GetBottomLayerNode()->GetLayer();
            // The copy lists its strokes in the source's order.
            std::map<const GR_VectorStroke*, int> copiedNames;
            auto from = layer->GetStrokes().begin();
            for (const GR_VectorStroke* s : copied->GetStrokes())
                copiedNames[s] = names.at(*from++);
            drawing = std::move(copy);
            layer = copied;
            names = std::move(copiedNames);
        }
        CheckJoints(layer, names, digest);
        // Edits on joints found wrong may never end.
        if (failures() != failed)
            return digest;
    }
    return digest;
}

TEST(JointLookups, EditsKeepOneJointPerPoint)
{
    // Digests of the joints after every step, pinned.
    const struct {
        unsigned seed;
        uint64_t digest;
    } cases[] = {{1, 17692218113211836187ull},
                 {2, 5122739263224196467ull},
                 {3, 2304902288608463372ull},
                 {4, 17976052413478779596ull}};
    // Hashed from the first joint, from a few (made and dropped as the
    // layer grows and shrinks past them) and never: the same joints.
    for (std::size_t from : {std::size_t(0), std::size_t(6), std::size_t(12), GR_Layer::HashedJointsFrom()}) {
        const HashedJointsFrom hashed(from);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "seed " << c.seed << ", hashed from " << from);
            EXPECT_EQ(RunEdits(c.seed, 600), c.digest);
        }
    }
}

// Each joint as the joints' order sees it: its point (-0 as 0) and its
// circle, strokes by their names, in the circle's order from its first.
using JointShape = std::vector<std::pair<JointPoint, std::vector<std::pair<int, int>>>>;

JointShape ShapeOf(const GR_Layer* layer, const std::map<const GR_VectorStroke*, int>& names)
{
    JointShape shape;
    for (const auto& [point, joint] : layer->GetJoints()) {
        std::vector<std::pair<int, int>> circle;
        if (!joint.IsEmpty()) {
            const GR_StrokeAccess first = joint.GetFirst();
            GR_StrokeAccess a = first;
            std::size_t steps = 0;
            do {
                circle.emplace_back(names.at(a.GetStroke()), a.GetExtremity());
                a = a.GetRightTurn();
            } while (!a.IsNull() && a != first && ++steps <= 2 * layer->GetStrokeCount());
        }
        shape.emplace_back(Unsigned(point), std::move(circle));
    }
    return shape;
}

// Every end of the layer is in the circle of the joint found at its point.
void CheckEndsFound(const GR_Layer* layer)
{
    for (const GR_VectorStroke* s : layer->GetStrokes())
        for (int e = 0; e < 2; ++e) {
            const GR_StrokeAccess end(const_cast<GR_VectorStroke*>(s), e);
            const GR_Joint* joint = layer->FindJoint(end.GetJointPosition());
            ASSERT_NE(joint, nullptr);
            ASSERT_FALSE(joint->IsEmpty());
            GR_StrokeAccess a = joint->GetFirst();
            std::size_t steps = 0;
            while (a != end && ++steps <= 2 * layer->GetStrokeCount())
                a = a.GetRightTurn();
            EXPECT_EQ(a, end) << "an end missing from the joint at its point";
        }
}

// The same edits on two layers, the second keeping the joints its erases
// empty from one random moment to another, as a batch does while the
// strokes it cut give way to their pieces. The second's inserts are given
// hints for their tails, as a batch looks them up ahead: made just before,
// or steps before (joints entered and left since), or for another point.
void RunKeptEdits(unsigned seed, int steps)
{
    const double coords[] = {-0.0, 0.0, 1.0, -1.0, 2.5};
    std::mt19937 rng(seed);
    GR_VectorDrawingObj plainDrawing, keptDrawing;
    GR_Layer* plain = AddLayer(plainDrawing);
    GR_Layer* kept = AddLayer(keptDrawing);
    // The i-th stroke of each is one stroke, named i.
    std::vector<GR_VectorStroke*> plainStrokes, keptStrokes;
    std::map<const GR_VectorStroke*, int> plainNames, keptNames;
    int named = 0;
    int drops = 0;
    GR_Layer::JointHint held = kept->HintJoint({coords[0], coords[0]});
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
        SCOPED_TRACE(step);
        const unsigned op = rng() % 20;
        if (op < 10 || plainStrokes.empty()) {
            const GR_BezierPath2d path =
                MakePath({{coords[rng() % 5], coords[rng() % 5]}, {coords[rng() % 5], coords[rng() % 5]}});
            auto* p = new GR_VectorStroke(Data(path), plain);
            auto* k = new GR_VectorStroke(Data(path), kept);
            const bool in = plain->Insert(p);
            const unsigned hinted = rng() % 3;
            const GR_Layer::JointHint fresh = kept->HintJoint(path.GetToPoint());
            ASSERT_EQ(kept->Insert(k, nullptr, hinted == 0 ? &fresh : hinted == 1 ? &held : nullptr), in);
            if (rng() % 4 == 0)
                held = kept->HintJoint({coords[rng() % 5], coords[rng() % 5]});
            if (in) {
                plainStrokes.push_back(p);
                keptStrokes.push_back(k);
                plainNames[p] = keptNames[k] = named++;
            } else {
                delete p;
                delete k;
            }
        } else if (op < 18) {
            const std::size_t i = rng() % plainStrokes.size();
            for (auto [layer, strokes, names] :
                 {std::tie(plain, plainStrokes, plainNames), std::tie(kept, keptStrokes, keptNames)}) {
                layer->Erase(strokes[i]);
                names.erase(strokes[i]);
                delete strokes[i];
                strokes.erase(strokes.begin() + std::ptrdiff_t(i));
            }
        } else if (kept->KeepsEmptyJoints()) {
            kept->DropEmptyJoints();
            ++drops;
        } else {
            kept->KeepEmptyJoints();
        }
        CheckEndsFound(kept);
        if (!kept->KeepsEmptyJoints()) {
            uint64_t digest = 0;
            CheckJoints(kept, keptNames, digest);
            ASSERT_EQ(ShapeOf(kept, keptNames), ShapeOf(plain, plainNames)) << "joints unlike those never kept";
        }
    }
    EXPECT_GT(drops, 10);
}

TEST(JointLookups, JointsKeptEmptyEndAsThoseNeverKept)
{
    for (std::size_t from : {std::size_t(0), std::size_t(6), GR_Layer::HashedJointsFrom()}) {
        const HashedJointsFrom hashed(from);
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", hashed from " << from);
            RunKeptEdits(seed, 600);
        }
    }
}

// Batches of segments on a small grid through the facade, many of them lying
// on others (the same ends, or a piece of a longer one), with fills on either
// side: the clean-up after each batch takes the overlaps apart at joints it
// finds by point. Batches of many segments change more ends than the layer
// has joints, and their clean-ups look at every joint. The stored drawing
// after each batch; whether the layer found its joints through their hash
// at the end.
std::vector<Bytes> CleanedUpBatches(unsigned seed, int perBatch, bool& hashedAtEnd)
{
    const double coords[] = {-0.0, 0.0, 1.0, 2.0, 3.0};
    std::mt19937 rng(seed);
    GR_VectorDrawingObj d;
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(&d);
    GR_Layer* layer = AddLayer(d);
    std::vector<Bytes> stored;
    for (int batch = 0; batch < 40; ++batch) {
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (int k = 0; k < perBatch; ++k) {
            // Level, upright and slanted segments of one or two units.
            const double x0 = coords[rng() % 5], y0 = coords[rng() % 5];
            const int dir = int(rng() % 3), len = 1 + int(rng() % 2);
            const double x1 = dir == 1 ? x0 : x0 + len, y1 = dir == 0 ? y0 : y0 + len;
            const int fill = int(rng() % 4);
            GR_StrokeData data =
                Data(MakePath({{x0, y0}, {x1, y1}}), fill == 1 ? GR_Color::CreateWith(CM_ColorId_t(31)) : nullptr,
                     fill == 2 ? GR_Color::CreateWith(CM_ColorId_t(32)) : nullptr);
            data.SetLineStyle(GR_LineStyle(rng() % 5 == 0 ? GR_LineStyle::NoLine : GR_LineStyle::ThinLine,
                                           CM_ColorId_t(0), 1.0f, true));
            access.Insert(data, layer);
        }
        access.EndOperations(true);
        stored.push_back(Encode([&](CPersistentStore& s) { d.Store(s); }));
    }
    // Two strokes on the same unit segment after a clean-up: one was left.
    std::map<std::pair<JointPoint, JointPoint>, int> onSegment;
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        JointPoint a = Unsigned(s->GetPath().GetFromPoint()), b = Unsigned(s->GetPath().GetToPoint());
        if (b < a)
            std::swap(a, b);
        ++onSegment[{a, b}];
    }
    for (const auto& [segment, count] : onSegment)
        EXPECT_EQ(count, 1) << "strokes lie on one another from " << segment.first.first << ", "
                            << segment.first.second << " after the clean-up";
    hashedAtEnd = layer->FindsJointsHashed();
    return stored;
}

// The searches shared out over threads from that much work, for a scope.
struct ParallelFrom {
    explicit ParallelFrom(std::size_t work) : before(GR_CrossingSearch::ParallelFrom())
    {
        GR_CrossingSearch::SetParallelFrom(work);
    }
    ~ParallelFrom() { GR_CrossingSearch::SetParallelFrom(before); }
    std::size_t before;
};

// Hashed, the joints a clean-up of every joint looks at are also found on
// several threads (from any work at all here, so that the small layer's
// hash is shared out in several turns): the same drawings come of it.
TEST(JointLookups, CleanUpFindsTheSameJointsHashedOrNot)
{
    for (const auto& [seed, perBatch] : {std::pair{1u, 6}, {2u, 6}, {3u, 6}, {4u, 60}, {5u, 60}}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << perBatch << " a batch");
        bool hashedFound = false, apartFound = false, treeFound = true;
        std::vector<Bytes> hashed, apart, tree;
        {
            const HashedJointsFrom from(0);
            hashed = CleanedUpBatches(seed, perBatch, hashedFound);
            const ParallelFrom threads(1);
            const uint64_t before = GR_CrossingSearch::ApartCleanUps();
            apart = CleanedUpBatches(seed, perBatch, apartFound);
            if (std::thread::hardware_concurrency() > 1 && perBatch > 6)
                EXPECT_GT(GR_CrossingSearch::ApartCleanUps(), before) << "no clean-up looked at the joints on threads";
        }
        {
            const HashedJointsFrom from(std::numeric_limits<std::size_t>::max());
            tree = CleanedUpBatches(seed, perBatch, treeFound);
        }
        EXPECT_TRUE(hashedFound);
        EXPECT_TRUE(apartFound);
        EXPECT_FALSE(treeFound);
        ASSERT_EQ(hashed.size(), tree.size());
        ASSERT_EQ(apart.size(), tree.size());
        for (std::size_t i = 0; i < hashed.size(); ++i) {
            ASSERT_EQ(hashed[i], tree[i]) << "after batch " << i;
            ASSERT_EQ(apart[i], tree[i]) << "after batch " << i << ", the joints found on several threads";
        }
    }
}

// A joint kept empty goes before an end that is not a number comes: from
// then on the tree's own search decides, as it always did.
TEST(JointLookups, AJointKeptEmptyGoesBeforeAPointThatIsNoNumber)
{
    const HashedJointsFrom hashed(0);
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_VectorStroke* a = AddSegment(l, 0.0, 0.0, 1.0, 0.0);
    AddSegment(l, 5.0, 5.0, 6.0, 5.0);
    l->KeepEmptyJoints();
    l->Erase(a);
    delete a;
    EXPECT_EQ(l->GetJoints().size(), 4u) << "the emptied joints are kept";
    const double nan = std::nan("");
    GR_VectorStroke* odd = AddSegment(l, nan, 2.0, 3.0, 3.0);
    ASSERT_NE(odd, nullptr);
    // Its tail may join its head's joint: no order holds a point that is
    // not a number.
    for (const auto& [point, joint] : l->GetJoints())
        EXPECT_FALSE(joint.IsEmpty()) << "a joint kept empty outlived the point that is not a number";
    l->Erase(odd);
    delete odd;
    l->DropEmptyJoints();
    EXPECT_EQ(l->GetJoints().size(), 2u);
}

// Ends at 0 and -0 on either axis, all at the origin: one joint holds them
// all until the last one leaves, and a joint made again there is found.
TEST(JointLookups, SignedZerosMeetInOneJoint)
{
    const HashedJointsFrom hashed(0);
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    const double z[][2] = {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}};
    std::vector<GR_VectorStroke*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(AddSegment(l, z[i][0], z[i][1], 3.0 * (i + 1), 1.0 + i));
    std::map<const GR_VectorStroke*, int> names;
    for (int i = 0; i < 4; ++i)
        names[made[std::size_t(i)]] = i;
    uint64_t digest = 0;
    CheckJoints(l, names, digest);
    ASSERT_NE(l->FindJoint(GR_Point2d(-0.0, -0.0)), nullptr);
    EXPECT_EQ(l->FindJoint(GR_Point2d(-0.0, -0.0))->GetJointDegree(), 4);
    // Erased from the first in, the joint stays until the last end goes.
    for (int i = 0; i < 4; ++i) {
        l->Erase(made[std::size_t(i)]);
        names.erase(made[std::size_t(i)]);
        delete made[std::size_t(i)];
        CheckJoints(l, names, digest);
        const GR_Joint* j = l->FindJoint(GR_Point2d(0.0, 0.0));
        if (i < 3) {
            ASSERT_NE(j, nullptr);
            EXPECT_EQ(j->GetJointDegree(), 3 - i);
        } else {
            EXPECT_EQ(j, nullptr);
        }
    }
    // Made again by an end at -0, found by 0.
    GR_VectorStroke* again = AddSegment(l, -0.0, -0.0, 0.0, 7.0);
    names[again] = 9;
    CheckJoints(l, names, digest);
    ASSERT_NE(l->FindJoint(GR_Point2d(0.0, 0.0)), nullptr);
    EXPECT_EQ(l->FindJoint(GR_Point2d(0.0, 0.0))->GetFirst().GetStroke(), again);
}

// A layer filled at once, then edited: ends land on its joints, leave them
// and make them again.
TEST(JointLookups, LayerFilledAtOnceIsEditedOn)
{
    const HashedJointsFrom hashed(0);
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied);
        auto d = std::make_unique<GR_VectorDrawingObj>();
        GR_Layer* l = AddLayer(*d);
        std::vector<GR_VectorStroke*> strokes, refused;
        std::map<const GR_VectorStroke*, int> names;
        for (int i = 0; i < 40; ++i) {
            const double x = (i % 4) - 1, y = (i / 4) % 3;
            auto* s = new GR_VectorStroke(Data(MakePath({{x == 0.0 ? -0.0 : x, y}, {x + 1.0, -0.0}})), l);
            names[s] = i;
            strokes.push_back(s);
        }
        l->InsertAll(strokes, refused);
        ASSERT_TRUE(refused.empty());
        if (copied) {
            auto copy = d->CloneContent();
            ASSERT_TRUE(copy);
            GR_Layer* c = copy->GetBottomLayerNode()->GetLayer();
            std::map<const GR_VectorStroke*, int> copiedNames;
            auto from = l->GetStrokes().begin();
            for (const GR_VectorStroke* s : c->GetStrokes())
                copiedNames[s] = names.at(*from++);
            d = std::move(copy);
            l = c;
            names = std::move(copiedNames);
        }
        uint64_t digest = 0;
        CheckJoints(l, names, digest);
        // Every other stroke goes, then comes back as a new stroke.
        std::vector<GR_VectorStroke*> listed(l->GetStrokes().begin(), l->GetStrokes().end());
        for (std::size_t i = 0; i < listed.size(); i += 2) {
            GR_BezierPath2d path = listed[i]->GetPath();
            l->Erase(listed[i]);
            names.erase(listed[i]);
            delete listed[i];
            CheckJoints(l, names, digest);
            GR_VectorStroke* back = AddStroke(l, path);
            ASSERT_NE(back, nullptr);
            names[back] = 100 + int(i);
            CheckJoints(l, names, digest);
        }
    }
}

} // namespace
