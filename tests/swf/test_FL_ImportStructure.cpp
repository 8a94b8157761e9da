// The structure of imported movies: which drawing element each placed
// object goes to, the cells and drawings of those elements, the pegs built
// from the placement matrices and the colour-transform effects, checked
// against swf-parser's reading of the same fixture movies.
#include "SwfImportTestSupport.h"
#include "SwfExportTestSupport.h"
#include "render/SceneTestSupport.h"

#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "swf/flaSprite.h"
#include "swf/import/FL_FlashImportPalette.h"
#include "swf/import/FL_FrameDepth.h"
#include "swf/import/FL_ImportColourTrans.h"
#include "swf/import/FL_ImportLevelDrawing.h"
#include "swf/import/FL_ImportPeg.h"

#include <QJsonArray>

#include <cmath>
#include <map>
#include <random>

using namespace swfimport;
using st::SceneBuilder;

namespace {

constexpr float kScale = 5000.0f;

// A character the drawing importer can neither draw nor skip: it is placed.
class OtherCharacter : public flaCharacter {
public:
    using flaCharacter::flaCharacter;
    void SetTransformation(const flaMatrix&) override {}
    void DumpCharacterInFile(flaDump&) const override {}
};

// Every placed character of a frame, in walk order.
class AllObjects : public FL_FrameDepthObjects {
public:
    void ListObjects(std::vector<ObjectDepthTag>& tags, const flaFrame& frame) const override
    {
        for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next())
            tags.push_back({it.GetCharacter()->GetId(), unsigned(it.GetIndex())});
    }
    int ObjectCount(const flaFrame& frame) const override
    {
        std::vector<ObjectDepthTag> tags;
        ListObjects(tags, frame);
        return int(tags.size());
    }
};

// A movie built in memory: frames listing character ids bottom to top.
std::unique_ptr<flaMovie> MemoryMovie(const std::vector<std::vector<int>>& frames, bool others = false)
{
    auto movie = std::make_unique<flaMovie>();
    movie->SetFrameSize(500, 400);
    std::map<int, flaCharacter*> made;
    movie->CreateFrames(int(frames.size()));
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t k = 0; k < frames[f].size(); ++k) {
            const int id = frames[f][k];
            flaCharacter*& c = made[id];
            if (!c) {
                c = others ? static_cast<flaCharacter*>(new OtherCharacter(id)) : new flaGeometry(id);
                movie->AddNewCharacter(c);
            }
            movie->GetFrame(int(f))->PlaceNewCharacterInFrame(flaCharacterInfo(c, int(k + 1)));
        }
    return movie;
}

// One import through the structure builders, frame by frame as the import
// command drives them.
struct Import {
    SceneBuilder s;
    std::unique_ptr<flaMovie> movie;
    std::unique_ptr<FL_FlashImportPalette> palette;
    VS_Matrix matrix = ImportMatrix(kScale);
    std::unique_ptr<FL_ImportLevelDrawing> importer;
    FL_GeometryToDrawing drawings;
    bool pegsMade = true;

    void Run(std::unique_ptr<flaMovie> m, const char* name = "intro")
    {
        movie = std::move(m);
        ASSERT_TRUE(movie);
        palette = std::make_unique<FL_FlashImportPalette>(*movie, *s.Palettes(), UT_String(name),
                                                          s.Scene().GetDopeSheetId());
        importer = std::make_unique<FL_ImportLevelDrawing>(s.Scene(), UT_String(name), *movie, *palette, matrix);
        const unsigned count = unsigned(movie->GetFrameCount());
        for (unsigned i = 0; i < count; ++i) {
            FL_ValueCompactor compactor;
            importer->ImportFrame(*movie->GetFrame(int(i)), i, count, compactor, matrix, drawings);
            compactor.Compact();
        }
        pegsMade = importer->UpdatePegs();
        importer->UpdateColourTransforms();
    }
    void Run(const QTemporaryDir& folder, const char* stem, const QByteArray& description, const char* name = "intro")
    {
        Run(ReadMovie(WriteFixture(folder, stem, description)), name);
    }

    AS_DrawingLevelObj* Element(size_t k)
    {
        return dynamic_cast<AS_DrawingLevelObj*>(s.Scene().GetLevelPtr(importer->GetLevels().at(k)));
    }
    AS_DopeSheetLevelObj* Parent(const DopeSheetLevelId& id)
    {
        AS_SPCompositionOrder* order = s.Scene().GetSPCompositionOrder();
        const int parent = order->GetParentIdx(order->GetIdxFromLevelId(id));
        return parent < 0 ? nullptr : s.Scene().GetLevelPtr(order->GetLevelId(parent));
    }
    // The drawing ids the element shows, -1 for an empty cell.
    std::vector<int> Cells(size_t k, int frames)
    {
        std::vector<int> ids;
        for (int f = 0; f < frames; ++f) {
            const AS_DopeSheetDrawingObj* d = Element(k)->GetDrawing(unsigned(f));
            ids.push_back(d ? d->GetDrawingId().GetId() : -1);
        }
        return ids;
    }
};

const char* kSquares = R"("shapes": [
 {"id": 1, "fills": [{"type": "solid", "rgba": [200, 0, 0, 255]}],
  "records": [{"move": [0, 0], "fill1": 1}, {"edge": [400, 0]}, {"edge": [0, 400]}, {"edge": [-400, 0]}, {"edge": [0, -400]}]},
 {"id": 2, "fills": [{"type": "solid", "rgba": [0, 200, 0, 255]}],
  "records": [{"move": [0, 0], "fill1": 1}, {"edge": [300, 0]}, {"edge": [0, 300]}, {"edge": [-300, 0]}, {"edge": [0, -300]}]},
 {"id": 3, "fills": [{"type": "solid", "rgba": [0, 0, 200, 255]}],
  "records": [{"move": [0, 0], "fill1": 1}, {"edge": [200, 0]}, {"edge": [0, 200]}, {"edge": [-200, 0]}, {"edge": [0, -200]}]}])";

QByteArray Description(const QString& rest) { return (QString("{\"width\": 500, \"height\": 400, ") + kSquares + ", " + rest + "}").toUtf8(); }

// ---- swf-parser's reading, played frame by frame ----

struct Xform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // tx, ty in twips
    double mult[4] = {1, 1, 1, 1}, add[4] = {0, 0, 0, 0};
};

// The inner placement seen through the outer one.
Xform Compose(const Xform& in, const Xform& out)
{
    Xform r;
    r.a = out.a * in.a + out.c * in.b;
    r.b = out.b * in.a + out.d * in.b;
    r.c = out.a * in.c + out.c * in.d;
    r.d = out.b * in.c + out.d * in.d;
    r.tx = out.a * in.tx + out.c * in.ty + out.tx;
    r.ty = out.b * in.tx + out.d * in.ty + out.ty;
    for (int k = 0; k < 4; ++k) {
        r.mult[k] = in.mult[k] * out.mult[k];
        r.add[k] = in.add[k] * out.mult[k] + out.add[k];
    }
    return r;
}

struct Entry {
    int id = 0;
    int age = 0;
    Xform x;
};
using List = std::map<int, Entry>;

void Apply(const QJsonObject& t, List& list)
{
    const int depth = t["depth"].toInt();
    if (t["tagName"].toString() == "RemoveObject") {
        list.erase(depth);
        return;
    }
    Entry& e = list[depth];
    if (!t["isUpdate"].toBool())
        e = Entry{};
    if (t.contains("characterId"))
        e.id = t["characterId"].toInt();
    if (t.contains("matrix")) {
        const QJsonObject m = t["matrix"].toObject();
        auto fx = [&](const char* k) { return m[k].toObject()["epsilons"].toDouble() / 65536.0; };
        e.x.a = fx("scaleX"), e.x.b = fx("rotateSkew0"), e.x.c = fx("rotateSkew1"), e.x.d = fx("scaleY");
        e.x.tx = m["translateX"].toDouble(), e.x.ty = m["translateY"].toDouble();
    }
    if (t.contains("colorTransform")) {
        const QJsonObject c = t["colorTransform"].toObject();
        const char* mult[] = {"redMult", "greenMult", "blueMult", "alphaMult"};
        const char* add[] = {"redAdd", "greenAdd", "blueAdd", "alphaAdd"};
        for (int k = 0; k < 4; ++k) {
            e.x.mult[k] = c[mult[k]].toObject()["epsilons"].toDouble() / 256.0;
            e.x.add[k] = c[add[k]].toDouble();
        }
    }
}

// Display lists of a timeline, one a frame.
std::vector<List> Play(const QJsonArray& tags)
{
    std::vector<List> frames;
    List list;
    for (const QJsonValue& v : tags) {
        const QJsonObject t = v.toObject();
        const QString name = t["tagName"].toString();
        if (name == "PlaceObject" || name == "RemoveObject")
            Apply(t, list);
        else if (name == "ShowFrame") {
            frames.push_back(list);
            for (auto& [depth, e] : list)
                ++e.age;
        }
    }
    return frames;
}

// The composed placement of every object of every root frame, in depth order
// with sprite contents in place of the sprite.
std::vector<std::vector<Xform>> Objects(const QJsonObject& parsed)
{
    std::map<int, std::vector<List>> sprites;
    for (const QJsonValue& v : parsed["tags"].toArray())
        if (v.toObject()["tagName"].toString() == "DefineSprite")
            sprites[v.toObject()["id"].toInt()] = Play(v.toObject()["tags"].toArray());
    std::vector<std::vector<Xform>> out;
    for (const List& frame : Play(parsed["tags"].toArray())) {
        std::vector<Xform> objects;
        for (const auto& [depth, e] : frame) {
            const auto sprite = sprites.find(e.id);
            if (sprite == sprites.end()) {
                objects.push_back(e.x);
                continue;
            }
            const List& inner = sprite->second[size_t(e.age) % sprite->second.size()];
            for (const auto& [d, child] : inner)
                objects.push_back(Compose(child.x, e.x));
        }
        out.push_back(objects);
    }
    return out;
}

} // namespace

// ---- depths ----

TEST(FlashImportStructure, FrameDepthsKeepObjectsOnTheirElements)
{
    const struct {
        const char* what;
        std::vector<std::vector<int>> frames;
        size_t elements;
        std::vector<unsigned> master;
        std::vector<std::vector<int>> indices; // per frame, per object in depth order
    } cases[] = {
        {"a missing middle object leaves its element empty", {{1, 2, 3}, {1, 3}, {1, 2, 3}}, 3, {1, 2, 3},
         {{0, 1, 2}, {0, 2}, {0, 1, 2}}},
        {"equally scored candidates: the earliest wins", {{1, 2}, {2, 1}}, 2, {1, 2}, {{0, 1}, {0, 1}}},
        {"the most agreeing busiest frame is the model", {{4, 2, 3}, {1, 2, 3}, {1, 2, 3}, {3}}, 3, {1, 2, 3},
         {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {2}}},
        {"pushing up stops when no element is spare", {{1, 2, 3, 4}, {3, 4, 1}}, 4, {1, 2, 3, 4},
         {{0, 1, 2, 3}, {1, 2, 3}}},
        {"objects beyond the last element are left unmapped", {{1, 2, 3}}, 2, {}, {{0, 1, -1}}},
    };
    const AllObjects objects;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto movie = MemoryMovie(c.frames);
        std::vector<DopeSheetLevelId> elements;
        for (size_t k = 0; k < c.elements; ++k)
            elements.emplace_back(int32_t(10 + k));
        FL_FrameDepth depth(elements);
        depth.BuildMasterDepth(*movie, &objects);
        EXPECT_EQ(depth.GetMasterDepth(), c.master);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            depth.PrepareFrameDepth(*movie->GetFrame(int(f)), &objects);
            std::vector<int> indices;
            for (unsigned ordinal = 0; ordinal < c.frames[f].size(); ++ordinal) {
                const int index = depth.FindLevelIndex(ordinal);
                indices.push_back(index);
                EXPECT_EQ(depth.FindDepthLevel(ordinal), index < 0 ? DopeSheetLevelId() : elements[size_t(index)]);
            }
            EXPECT_EQ(indices, c.indices[f]) << "frame " << f;
        }
    }
}

// The model frame is chosen by counting agreements per position; it must be
// the one the pairwise comparison of every candidate with every other picks.
TEST(FlashImportStructure, MasterDepthIsThePairwiseBest)
{
    std::mt19937 random(11);
    const AllObjects objects;
    for (int round = 0; round < 200; ++round) {
        const size_t length = 1 + random() % 4;
        std::vector<std::vector<int>> frames(2 + random() % 8);
        for (auto& frame : frames) {
            const size_t n = random() % 3 == 0 ? random() % length + 0 : length;
            for (size_t k = 0; k < n; ++k)
                frame.push_back(1 + int(random() % 3));
        }
        frames.push_back(std::vector<int>(length, 1)); // at least one busiest frame
        const auto movie = MemoryMovie(frames);
        std::vector<DopeSheetLevelId> elements(length, DopeSheetLevelId(1));
        FL_FrameDepth depth(elements);
        depth.BuildMasterDepth(*movie, &objects);

        std::vector<std::vector<unsigned>> candidates;
        for (const auto& frame : frames)
            if (frame.size() == length)
                candidates.emplace_back(frame.begin(), frame.end());
        size_t best = 0, bestScore = 0;
        for (size_t k = 0; k < candidates.size(); ++k) {
            BestDepth score(candidates[k]);
            for (const auto& other : candidates)
                score(other);
            if (k == 0 || score.Count() > bestScore)
                best = k, bestScore = score.Count();
        }
        ASSERT_EQ(depth.GetMasterDepth(), candidates[best]) << "round " << round;
    }
}

// ---- elements and cells ----

TEST(FlashImportStructure, ElementsCellsAndDrawings)
{
    QTemporaryDir folder;
    // Frames 0-5: shape 1 everywhere; shape 2 from frame 3 (gone at 4);
    // shape 3 twice in frame 5 beside shape 1.
    Import i;
    i.Run(folder, "cells", Description(R"("timeline": [
        [{"place": 1, "depth": 1}], [], [],
        [{"place": 2, "depth": 2}], [{"remove": 2}],
        [{"place": 3, "depth": 2}, {"place": 3, "depth": 3, "matrix": [1, 0, 0, 1, 2000, 0]}]])"));
    ASSERT_EQ(i.importer->GetLevels().size(), 3u);
    // The main element named after the movie, the others its clones sharing
    // its drawings.
    EXPECT_EQ(i.Element(0)->GetLevelName().utf8(), "intro");
    for (size_t k = 1; k < 3; ++k)
        EXPECT_EQ(i.Element(k)->GetCommon(), i.Element(0)->GetCommon());
    const std::vector<int> shape1 = i.Cells(0, 6);
    for (int id : shape1)
        EXPECT_EQ(id, shape1[0]) << "a shape shown in every frame is one drawing";
    EXPECT_NE(shape1[0], -1);
    const std::vector<int> second = i.Cells(1, 6), third = i.Cells(2, 6);
    EXPECT_EQ((std::vector<int>{-1, -1, -1, second[3], -1, second[5]}), second);
    EXPECT_NE(second[3], -1);
    EXPECT_NE(second[5], second[3]);
    // One shape placed twice in a frame: two elements, one drawing.
    EXPECT_EQ(third[5], second[5]);
    EXPECT_EQ(i.drawings.Size(), 3u);
    EXPECT_EQ(i.Element(0)->GetCommon()->GetDrawingCount(), 3u);
    // Shape 1 never moves: its element takes the placement itself. The
    // other two elements change placement (shape 3 is placed at two
    // places), so each gets a peg above it, named after the movie.
    std::vector<DopeSheetLevelId> created;
    i.importer->GetCreatedLevels(created);
    ASSERT_EQ(created.size(), 5u);
    EXPECT_EQ(std::vector<DopeSheetLevelId>(created.begin(), created.begin() + 3), i.importer->GetLevels());
    EXPECT_EQ(i.Parent(created[0]), nullptr);
    const char* names[] = {"introPeg", "introPeg 2"};
    for (size_t k = 1; k < 3; ++k) {
        AS_DopeSheetLevelObj* peg = i.Parent(created[k]);
        ASSERT_NE(dynamic_cast<AS_PegLevelObj*>(peg), nullptr);
        EXPECT_EQ(peg->GetLevelId(), created[2 + k]);
        EXPECT_EQ(peg->GetLevelName().utf8(), names[k - 1]);
        EXPECT_EQ(dynamic_cast<AS_PegLevelObj*>(peg)->GetPegDuration(), 6);
    }
    // Where its object is gone the element keeps its last placement.
    C3DFunction* path = dynamic_cast<AS_PegLevelObj*>(i.Parent(created[1]))->GetPegMotionPath();
    EXPECT_EQ(path->ValueAt(4), path->ValueAt(3));
    EXPECT_EQ(path->ValueAt(0).x, 0.0f);
    EXPECT_NE(path->ValueAt(5).x, path->ValueAt(3).x);
    EXPECT_TRUE(i.pegsMade);
}

TEST(FlashImportStructure, OtherCharactersTakeASlotButFillNoCell)
{
    // Character 9 is no shape: it counts among the frame's objects, so the
    // shape above it lands on the second element.
    QTemporaryDir folder;
    auto mixed = ReadMovie(WriteFixture(folder, "other", Description(R"("timeline": [[{"place": 1, "depth": 1}], []])")));
    ASSERT_EQ(mixed->GetFrameCount(), 2);
    auto* foreign = new OtherCharacter(9);
    mixed->AddNewCharacter(foreign);
    for (int f = 0; f < 2; ++f)
        mixed->GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(foreign, 0));
    Import i;
    i.Run(std::move(mixed));
    ASSERT_EQ(i.importer->GetLevels().size(), 2u);
    EXPECT_EQ(i.Cells(0, 2), (std::vector<int>{-1, -1}));
    const std::vector<int> top = i.Cells(1, 2);
    EXPECT_NE(top[0], -1);
    EXPECT_EQ(top[1], top[0]);
}

TEST(FlashImportStructure, MovieWithoutObjectsMakesNothing)
{
    Import i;
    i.Run(MemoryMovie({{}, {}}));
    std::vector<DopeSheetLevelId> created;
    i.importer->GetCreatedLevels(created);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(i.importer->GetPegs(), nullptr);
    EXPECT_EQ(i.importer->GetColourTransforms(), nullptr);
    EXPECT_TRUE(i.pegsMade);
}

// ---- pegs ----

namespace {

// Shape 1 moves, scales, turns and mirrors; sprite 5 turns, and its shape
// alternates between two placements inside it; sprite 6 holds shape 3 still.
QByteArray MotionSpec()
{
    return Description(R"(
 "sprites": [{"id": 5, "timeline": [[{"place": 2, "depth": 1, "matrix": [1, 0, 0, 1, 100, 0]}],
                                     [{"move": 1, "matrix": [2, 0, 0, 2, 200, 100]}]]},
             {"id": 6, "timeline": [[{"place": 3, "depth": 1}]]}],
 "timeline": [
  [{"place": 1, "depth": 1}, {"place": 5, "depth": 2, "matrix": [1, 0, 0, 1, 1000, 1000]},
   {"place": 6, "depth": 3, "matrix": [2, 0, 0, 2, 1000, 1000]}],
  [{"move": 1, "matrix": [1.5, 0, 0, 0.5, 800, -400]}, {"move": 2, "matrix": [0.9396, 0.3420, -0.3420, 0.9396, 1100, 1000]}],
  [{"move": 1, "matrix": [0.866, 0.5, -0.5, 0.866, 1600, 200]}, {"move": 2, "matrix": [0.7660, 0.6428, -0.6428, 0.7660, 1200, 1000]}],
  [{"move": 1, "matrix": [-1, 0, 0, 1, 2400, 600]}, {"move": 2, "matrix": [-0.5, 0.866, -0.866, -0.5, 1300, 1000]}],
  [{"move": 1, "matrix": [0, 1, 1, 0, 3000, 100]}, {"move": 2, "matrix": [0, -1, 1, 0, 1400, 1000]}]])");
}

struct Channels {
    double ew, ns, fb, scaleEW, scaleNS, angle;
};

// What a peg should carry for a placement read by swf-parser: the reader
// measures translations from the frame's centre in frame widths, the import
// scales them to drawing units with y up.
Channels Expected(const Xform& x, double fb)
{
    const double width = 500 * 20.0, aspect = 500.0 / 400.0;
    const bool mirrored = x.a * x.d - x.b * x.c < 0; // no skew in these movies
    return {(x.tx / width - 0.5) * kScale,
            -(x.ty / width - 0.5 / aspect) * kScale,
            fb,
            (mirrored ? -1 : 1) * std::hypot(x.a, x.b),
            std::hypot(x.c, x.d),
            std::atan2(x.c, x.d) * -180.0 / M_PI};
}

} // namespace

TEST(FlashImportStructure, PegsFollowTheMovieFrameByFrame)
{
    QTemporaryDir folder;
    const QString path = WriteFixture(folder, "motion", MotionSpec());
    const std::vector<std::vector<Xform>> objects = Objects(swfexport::NodeRead(path));
    ASSERT_EQ(objects.size(), 5u);
    Import i;
    i.Run(ReadMovie(path));
    ASSERT_TRUE(i.pegsMade);
    ASSERT_EQ(i.importer->GetLevels().size(), 3u);

    // The two moving objects: a peg each, evaluated at every frame.
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "the moving shape" : "the shape in the turning sprite");
        auto* peg = dynamic_cast<AS_PegLevelObj*>(i.Parent(i.importer->GetLevels()[k]));
        ASSERT_NE(peg, nullptr);
        EXPECT_EQ(peg->GetLevelName().utf8(), k == 0 ? "introPeg" : "introPeg 2");
        for (size_t f = 0; f < objects.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            ASSERT_EQ(objects[f].size(), 3u);
            const Channels want = Expected(objects[f][k], double(k) / 256.0);
            const C3DPoint at = peg->GetPegMotionPath()->ValueAt(double(f));
            EXPECT_NEAR(at.x, want.ew, 0.5);
            EXPECT_NEAR(at.y, want.ns, 0.5);
            EXPECT_NEAR(at.z, want.fb, 1e-6);
            EXPECT_NEAR(peg->GetPegScaleEW()->ValueAt(double(f)), want.scaleEW, 1e-3);
            EXPECT_NEAR(peg->GetPegScaleNS()->ValueAt(double(f)), want.scaleNS, 1e-3);
            EXPECT_NEAR(peg->GetPegRotationAngle()->ValueAt(double(f)), want.angle, 0.05);
        }
    }
    // The still sprite: no peg; its element holds the placement itself. The
    // reader folds the still shape's own placement into its outline, so the
    // element carries the sprite's: scale 2 at (1000, 1000) twips, seen
    // through the sprite's centre.
    auto* still = dynamic_cast<AS_BaseLevelElement*>(i.Element(2));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(i.Parent(still->GetLevelId()), nullptr);
    EXPECT_NEAR(still->GetOffsetEW(), (2 * 0.5 + 0.1 - 0.5) * kScale, 0.5);
    EXPECT_NEAR(still->GetOffsetNS(), -(2 * 0.4 + 0.1 - 0.4) * kScale, 0.5);
    EXPECT_NEAR(still->GetOffsetFB(), 2.0 / 256, 1e-9);
    EXPECT_NEAR(still->GetPegStaticScaleEW(), 2, 1e-6);
    EXPECT_NEAR(still->GetPegStaticScaleNS(), 2, 1e-6);
    std::vector<DopeSheetLevelId> created;
    i.importer->GetCreatedLevels(created);
    EXPECT_EQ(created.size(), 5u) << "three elements, two pegs and no effect";
}

// Without pegs (the peg maker is gone) the moving elements stay as they were,
// the still one is still placed, and the import learns of the failure.
TEST(FlashImportStructure, PegThatCannotBeMadeLeavesTheElementStill)
{
    QTemporaryDir folder;
    AS_MotionLevelMaker* maker = AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(nullptr);
    Import i;
    i.Run(folder, "motion", MotionSpec());
    AS_DopeSheetLevelObjFactory::SetMotionLevelMaker(maker);
    EXPECT_FALSE(i.pegsMade);
    std::vector<DopeSheetLevelId> created;
    i.importer->GetCreatedLevels(created);
    EXPECT_EQ(created, i.importer->GetLevels());
    for (size_t k = 0; k < 2; ++k) {
        auto* moving = dynamic_cast<AS_BaseLevelElement*>(i.Element(k));
        EXPECT_EQ(moving->GetOffsetEW(), 0.0);
        EXPECT_EQ(moving->GetOffsetFB(), 0.0);
        EXPECT_EQ(moving->GetPegStaticScaleEW(), 1.0);
    }
    EXPECT_NEAR(dynamic_cast<AS_BaseLevelElement*>(i.Element(2))->GetPegStaticScaleEW(), 2, 1e-6);
}

TEST(FlashImportStructure, MatrixDecomposition)
{
    const struct {
        float a, b, c, d;
        double scaleEW, scaleNS, angle;
    } cases[] = {
        {1, 0, 0, 1, 1, 1, 0},
        {-1, 0, 0, 1, -1, 1, 0},                        // mirrored left to right
        {1, 0, 0, -1, -1, 1, -180},                      // upside down: a mirror turned half round
        {-1, 0, 0, -1, 1, 1, -180},                      // half a turn
        {0, 1, -1, 0, 1, 1, 90},                         // a quarter turn
        {0, -1, 1, 0, 1, 1, -90},
        {0, 1, 1, 0, -1, 1, -90},                        // a mirror across the diagonal
        {0, -1, -1, 0, -1, 1, 90},
        {0.5f, 0, 0.3f, 0, 0.5, 0.3, -90},               // d is 0, b is 0: no mirror
        {1, 2, 3, 1, std::sqrt(5.0), std::sqrt(10.0), std::atan2(3.0, 1.0) * -180 / M_PI}, // skew is not kept
    };
    const auto movie = MemoryMovie({{1}});
    const std::vector<DopeSheetLevelId> elements{DopeSheetLevelId(1)};
    FL_FrameDepth depth(elements);
    const AllObjects objects;
    depth.PrepareFrameDepth(*movie->GetFrame(0), &objects);
    SceneBuilder s;
    FL_ImportPeg pegs(s.Scene(), UT_String("m"), *movie, elements, depth);
    const VS_Matrix matrix = ImportMatrix(kScale);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << ' ' << c.b << ' ' << c.c << ' ' << c.d);
        pegs.ApplyMatrix(flaMatrix(c.a, c.b, c.c, c.d, 0.25f, -0.125f), 0, 0, matrix);
        EXPECT_NEAR(pegs.Values(FL_ImportPeg::kScaleEW, 0)[0], c.scaleEW, 1e-6);
        EXPECT_NEAR(pegs.Values(FL_ImportPeg::kScaleNS, 0)[0], c.scaleNS, 1e-6);
        EXPECT_NEAR(pegs.Values(FL_ImportPeg::kRotation, 0)[0], c.angle, 1e-4);
        EXPECT_EQ(pegs.Values(FL_ImportPeg::kOffsetEW, 0)[0], 1250.0);
        EXPECT_EQ(pegs.Values(FL_ImportPeg::kOffsetNS, 0)[0], 625.0);
    }
}

TEST(FlashImportStructure, FrontBackCompactionAndMotionTest)
{
    double values[] = {5, 0, 2};
    FL_ValueCompactor compactor;
    compactor.ReserveMore(3);
    for (double& v : values)
        compactor.AddValue(&v);
    compactor.Compact();
    EXPECT_EQ(values[0], 2.0 / 256);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 1.0 / 256);

    const struct {
        FL_ImportPeg::ListValue values;
        bool motion;
    } lists[] = {
        {{}, false},
        {{0.1}, false},
        {{0.1, 0.1 + 1e-12, 0.1}, false}, // beyond single precision
        {{0.1, 0.1, 0.1001}, true},
        {{-0.0, 0.0}, false},
    };
    for (const auto& l : lists)
        EXPECT_EQ(l.values.ContainsMotion(), l.motion) << l.values.size();
}

// A movie too short for a path still gets pegs two frames long.
TEST(FlashImportStructure, ShortMoviesGetTwoFramePegs)
{
    QTemporaryDir folder;
    const struct {
        const char* timeline;
        bool moves;
    } cases[] = {
        {R"([[{"place": 1, "depth": 1, "matrix": [1, 0, 0, 1, 100, 0]}]])", false},
        {R"([[{"place": 1, "depth": 1, "matrix": [1, 0, 0, 1, 100, 0]}], [{"move": 1, "matrix": [1, 0, 0, 1, 300, 0]}]])", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeline);
        Import i;
        i.Run(folder, ("short" + std::to_string(n++)).c_str(),
              Description(QString("\"timeline\": ") + c.timeline));
        std::vector<DopeSheetLevelId> created;
        i.importer->GetCreatedLevels(created);
        ASSERT_EQ(created.size(), c.moves ? 2u : 1u);
        // A still one-frame movie: the peg made on request is as long.
        const DopeSheetLevelId id = c.moves ? created[1] : i.importer->GetPegs()->CreatePegLevels(0);
        auto* peg = dynamic_cast<AS_PegLevelObj*>(i.s.Scene().GetLevelPtr(id));
        ASSERT_NE(peg, nullptr);
        EXPECT_EQ(peg->GetPegDuration(), 2);
        if (c.moves) {
            EXPECT_NEAR(peg->GetPegMotionPath()->ValueAt(0).x, (100 / 10000.0 - 0.5) * kScale, 0.01);
            EXPECT_NEAR(peg->GetPegMotionPath()->ValueAt(1).x, (300 / 10000.0 - 0.5) * kScale, 0.01);
        }
    }
}

// ---- colour transforms ----

namespace {

FX_ColorTransform* EffectOf(AS_DopeSheetLevelObj* level)
{
    auto* effect = dynamic_cast<AS_EffectLevel*>(level);
    return effect ? dynamic_cast<FX_ColorTransform*>(effect->GetEffect()) : nullptr;
}

// The eight terms of the effect at a frame beside the composed transform
// swf-parser read.
void ExpectTerms(FX_ColorTransform* effect, const Xform& want, int frame)
{
    for (int k = 0; k < 4; ++k) {
        const auto channel = FX_ColorTransform::Channel(k);
        EXPECT_NEAR(effect->GetFunction(channel, false)->ValueAt(frame), want.mult[k], 1.0 / 256)
            << "multiply " << k << " at " << frame;
        EXPECT_NEAR(effect->GetFunction(channel, true)->ValueAt(frame), want.add[k], 1.0)
            << "add " << k << " at " << frame;
    }
}

} // namespace

// A shape moving over 30 frames fades in over frames 10 to 19, tinted red,
// and is shown untransformed afterwards.
TEST(FlashImportStructure, FadeBecomesOneEffectBetweenPegAndElement)
{
    QString frames;
    for (int f = 0; f < 30; ++f) {
        QString op = QString(R"({"%1": 1, %2"matrix": [1, 0, 0, 1, %3, 0])")
                         .arg(f == 0 ? "place" : "move", f == 0 ? "\"depth\": 1, " : "")
                         .arg(100 * f);
        if (f >= 10 && f < 20)
            op += QString(R"(, "cxform": [256, 256, 256, %1, %2, 0, 0, 0])").arg((f - 10) * 25).arg(20 - f);
        else if (f == 20)
            op += R"(, "cxform": [256, 256, 256, 256, 0, 0, 0, 0])";
        frames += QString(f ? ", " : "") + "[" + op + "}]";
    }
    QTemporaryDir folder;
    const QString path = WriteFixture(folder, "fade", Description("\"timeline\": [" + frames + "]"));
    const std::vector<std::vector<Xform>> objects = Objects(swfexport::NodeRead(path));
    ASSERT_EQ(objects.size(), 30u);
    Import i;
    i.Run(ReadMovie(path));

    std::vector<DopeSheetLevelId> created;
    i.importer->GetCreatedLevels(created);
    ASSERT_EQ(created.size(), 3u) << "the element, its peg, one effect";
    AS_DopeSheetLevelObj* effectLevel = i.s.Scene().GetLevelPtr(created[2]);
    FX_ColorTransform* effect = EffectOf(effectLevel);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effectLevel->GetLevelName().utf8(), "Prefix");
    // Peg, then the effect, then the element.
    EXPECT_EQ(i.Parent(created[0]), effectLevel);
    EXPECT_EQ(i.Parent(created[2]), i.s.Scene().GetLevelPtr(created[1]));
    EXPECT_NE(dynamic_cast<AS_PegLevelObj*>(i.Parent(created[2])), nullptr);

    for (int f = 0; f < 30; ++f)
        ExpectTerms(effect, objects[size_t(f)][0], f);
    // Nothing is carried over: the ramp, and 1.0 on both sides of it.
    const CFunctionBase* alpha = effect->GetFunction(FX_ColorTransform::kAlpha, false);
    EXPECT_EQ(const_cast<CFunctionBase*>(alpha)->ValueAt(9), 1.0);
    EXPECT_EQ(const_cast<CFunctionBase*>(alpha)->ValueAt(10), 0.0);
    EXPECT_NEAR(const_cast<CFunctionBase*>(alpha)->ValueAt(19), 225.0 / 256, 1e-9);
    EXPECT_EQ(const_cast<CFunctionBase*>(alpha)->ValueAt(20), 1.0);
    EXPECT_EQ(alpha->GetPointCount(), 30);
}

// One frame: a tint composed through a sprite becomes functions with keys at
// frames 0 and 1.
TEST(FlashImportStructure, TintedOneFrameMovie)
{
    QTemporaryDir folder;
    const QString path = WriteFixture(folder, "tint", Description(R"(
 "sprites": [{"id": 5, "timeline": [[{"place": 1, "depth": 1, "cxform": [128, 256, 256, 256, 0, 0, 30, 0]}]]}],
 "timeline": [[{"place": 5, "depth": 1, "cxform": [256, 200, 256, 100, 10, 0, 0, -5]}]])"));
    const std::vector<std::vector<Xform>> objects = Objects(swfexport::NodeRead(path));
    ASSERT_EQ(objects.size(), 1u);
    Import i;
    i.Run(ReadMovie(path));
    std::vector<DopeSheetLevelId> created;
    i.importer->GetCreatedLevels(created);
    ASSERT_EQ(created.size(), 2u) << "the element and one effect";
    FX_ColorTransform* effect = EffectOf(i.s.Scene().GetLevelPtr(created[1]));
    ASSERT_NE(effect, nullptr);
    ExpectTerms(effect, objects[0][0], 0);
    ExpectTerms(effect, objects[0][0], 1);
    for (int k = 0; k < 8; ++k) {
        const CFunctionBase* function = effect->GetFunction(FX_ColorTransform::Channel(k % 4), k >= 4);
        ASSERT_EQ(function->GetPointCount(), 2) << k;
        EXPECT_EQ(function->GetPointList().front()->GetFrame(), 0.0);
        EXPECT_EQ(function->GetPointList().back()->GetFrame(), 1.0);
    }
}

// When fewer elements could be made than the busiest frame needs, the
// objects beyond the last element carry nothing anywhere.
TEST(FlashImportStructure, ObjectsBeyondTheElementsAreSkipped)
{
    const auto movie = MemoryMovie({{1, 2, 3}});
    const std::vector<DopeSheetLevelId> elements{DopeSheetLevelId(1), DopeSheetLevelId(2)};
    FL_FrameDepth depth(elements);
    const AllObjects objects;
    depth.BuildMasterDepth(*movie, &objects);
    depth.PrepareFrameDepth(*movie->GetFrame(0), &objects);
    SceneBuilder s;
    FL_ImportColourTrans colours(s.Scene(), UT_String("m"), *movie, 3, elements, depth);
    ASSERT_EQ(colours.Transforms().size(), 2u);
    FL_ImportColourTrans::ObjectTag tint;
    tint.mult[0] = 0.5;
    for (int ordinal : {2, 1}) {
        tint.ordinal = ordinal;
        colours.ImportFrame({tint}, 0);
    }
    EXPECT_TRUE(colours.Transforms()[0].values[0].empty());
    EXPECT_EQ(colours.Transforms()[1].values[0], std::vector<double>{0.5});

    FL_ImportPeg pegs(s.Scene(), UT_String("m"), *movie, elements, depth);
    FL_ValueCompactor compactor;
    pegs.ImportFrame({{flaMatrix(2, 0, 0, 2, 0, 0), 2}, {flaMatrix(3, 0, 0, 3, 0, 0), 1}}, 0, compactor,
                     ImportMatrix(kScale));
    EXPECT_EQ(pegs.Values(FL_ImportPeg::kScaleNS, 0)[0], 0.0);
    EXPECT_EQ(pegs.Values(FL_ImportPeg::kScaleNS, 1)[0], 3.0);
}
