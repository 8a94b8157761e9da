// Media decorators behind the level visitors: a media link drawn, measured and
// hit as a single level shows the frame inside its media, flattened onto the
// picture plane; levels behind the camera distance take no part; media nested
// in media are drawn but not measured; a media reaching itself ends.

#include "SceneTestSupport.h"

#include "render/scene/AS_DopeSheetRenderer.h"
#include "render/scene/AS_LevelVisitors.h"
#include "render/scene/AS_MediaDecorators.h"

#include <gtest/gtest.h>

using namespace st;

namespace {

// The visitor carries the frame in and the box out, so each measurement needs a fresh one. Accept
// sends a media link the same way as any other level, which is what puts the decorators under test
// here.
GR_Box2d BoxAt(AS_DopeSheetLevelObj* level, int frame)
{
    AS_BaseLevelElementGetBBoxVisitor v(frame);
    level->Accept(v);
    return v.GetBox();
}

bool HitAt(AS_DopeSheetLevelObj* level, int frame, const GR_BezierPath2d& path)
{
    AS_BaseLevelElementIsIntersectingVisitor v(frame, path);
    level->Accept(v);
    return v.GetResult();
}

// Names are looked up in the one builder passed in, so a layer that belongs to another scene comes
// back as "?". The caller therefore has to pass the builder of the media's own scene to get real
// names.
std::vector<std::string> DrawnAt(AS_DopeSheetLevelObj* level, int frame, const SceneBuilder& inside)
{
    Context c;
    AS_DopeSheetLevelDrawVisitor v(c.ops, frame);
    level->Accept(v);
    return c.Names(inside);
}

} // namespace

TEST(MediaDecorators, DrawnMeasuredAndHitAtTheFrameInsideTheMedia)
{
    ASSERT_NE(AS_MediaLinkVisitHook::_instance, nullptr) << "installed when the library loads";
    MediaDrop drop;
    SceneBuilder s;
    const CM_PaletteList* mediaPalettes = nullptr;
    // The lambda fills the scene when the media is first needed, not during this call, so
    // mediaPalettes stays null until a visit or Load has run it.
    AS_MediaObj* media = drop.Media("clip", 2147483000, [&](SceneBuilder& m) {
        mediaPalettes = m.Palettes();
        m.Drawing("early", 10, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 20, 2); // media frames 0 and 1
    });
    // The link plays the media from its frame 4: link frame 5 shows media frame 1.
    AS_MediaLinkLevelObj* link = AS_MediaLinkLevelObj::BuildLevel(UT_String("link"), 99);
    // Link frame 8 becomes media frame 8 - 4 = 4, past the drawing's two exposed frames, while
    // link frame 2 lies before the sequence starts. These are two different reasons for showing
    // nothing, and both are checked below.
    link->SetSequences({AS_MediaSequence(media, 4, 10, 0)});
    // Declared after drop, so the link is destroyed before the media support it refers to.
    std::unique_ptr<AS_MediaLinkLevelObj> owner(link);

    // This draw has to come first: it makes the media fill its scene, and drop.Builder(0) in the
    // next line is evaluated before DrawnAt runs. The builder s does not know the media's layer,
    // hence "?".
    ASSERT_EQ(DrawnAt(link, 5, s), std::vector<std::string>{"?"}) << "something drawn";
    EXPECT_EQ(DrawnAt(link, 5, drop.Builder(0)), std::vector<std::string>{"early"});
    EXPECT_TRUE(DrawnAt(link, 8, drop.Builder(0)).empty()) << "media frame 4 is empty";
    EXPECT_TRUE(DrawnAt(link, 2, drop.Builder(0)).empty()) << "no sequence before frame 4";
    {
        Context c;
        const CM_PaletteList* own = s.Palettes();
        // The caller's palettes differ from the media's, so the check can tell that the layer was
        // drawn with the media's palettes and that the caller's were attached again afterwards.
        c.ops.AttachPalettes(own, 1);
        AS_DopeSheetLevelDrawVisitor v(c.ops, 5);
        link->Accept(v);
        ASSERT_EQ(c.adaptor.layers.size(), 1u);
        EXPECT_EQ(c.adaptor.layers[0].palettes, mediaPalettes);
        EXPECT_EQ(c.ops.GetPalettes(), own) << "palettes put back";
    }

    // The drawing is centred at x = 10 and reaches 20 to each side, giving -10 to 30 in x and a
    // top of 20.
    const GR_Box2d box = BoxAt(link, 5);
    EXPECT_NEAR(box.GetMin().x, -10, 0.5);
    EXPECT_NEAR(box.GetMax().x, 30, 0.5);
    EXPECT_NEAR(box.GetMax().y, 20, 0.5);
    const GR_Box2d empty = BoxAt(link, 8);
    EXPECT_EQ(empty.GetMin().x, 0.0);
    EXPECT_EQ(empty.GetMax().x, 0.0) << "nothing exposed: the origin";

    // The first path runs along y = 0 through the square's -10 to 30; the second stands at x =
    // 200, well right of it.
    const GR_BezierPath2d across = rt::Polyline({{-50, 0}, {50, 0}});
    const GR_BezierPath2d beside = rt::Polyline({{200, -50}, {200, 50}});
    EXPECT_TRUE(HitAt(link, 5, across));
    EXPECT_FALSE(HitAt(link, 8, across)) << "not at another frame of the sequence";
    EXPECT_FALSE(HitAt(link, 5, beside));
    EXPECT_FALSE(HitAt(link, 2, across)) << "no sequence";
}

TEST(MediaDecorators, LevelsBehindTheCameraDistanceAreSkipped)
{
    MediaDrop drop;
    const float d = AS_DopeSheetCompositor::CameraDistance();
    AS_MediaObj* media = drop.Media("clip", 2147483000, [&](SceneBuilder& m) {
        // Ten units beyond the camera distance. It is centred on x = 0, so that if it were
        // measured or hit, the lower corner and the path near the origin would show it.
        m.Drawing("behind", 0, 0, d + 10);
        m.Drawing("near", 100, 0, 1000);
    });
    std::unique_ptr<AS_MediaLinkLevelObj> link(AS_MediaLinkLevelObj::BuildLevel(UT_String("link"), 99));
    link->SetSequences({AS_MediaSequence(media, 0, 10, 0)});
    ASSERT_TRUE(media->Load());
    EXPECT_EQ(DrawnAt(link.get(), 0, drop.Builder(0)), std::vector<std::string>{"near"});
    SP_Cube cube;
    AS_MediaLinkLevelObjDecorator(link.get()).GetBoundingCube(0, cube);
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    // Perspective factor for depth 1000: distance over remaining distance. The near drawing spans
    // 80 to 120 before flattening, so both edges are multiplied by s and z becomes 0.
    const double s = d / (d - 1000.0);
    EXPECT_NEAR(lo.x, 80 * s, 0.01) << "flattened; the level behind adds nothing";
    EXPECT_NEAR(hi.x, 120 * s, 0.01);
    EXPECT_EQ(hi.z, 0.0f);
    EXPECT_FALSE(HitAt(link.get(), 0, rt::Polyline({{-5, -5}, {5, 5}}))) << "the level behind is not hit";
    EXPECT_TRUE(HitAt(link.get(), 0, rt::Polyline({{100 * s, -5}, {100 * s, 5}})));

    // The cube grows from what the caller gave.
    SP_Cube given;
    // A point at x = -500 lies left of everything in the media, so the minimum survives only if
    // the call extends the cube instead of resetting it.
    given.ExtendToInclude(VS_Vector(-500, 0, 0));
    AS_MediaLinkLevelObjDecorator(link.get()).GetBoundingCube(0, given);
    given.GetMinCorner(lo);
    EXPECT_EQ(lo.x, -500.0f);
}

TEST(MediaDecorators, NestedMediaAreDrawnButNotMeasuredOrHit)
{
    MediaDrop drop;
    // Centred at x = 500, far from the outer media's own drawing near the origin, so a box or hit
    // that included it could not be mistaken for the outer one.
    AS_MediaObj* inner = drop.Media("inner", 2147483001, [&](SceneBuilder& m) { m.Drawing("deep", 500, 0); });
    AS_MediaObj* outer = drop.Media("outer", 2147483000, [&](SceneBuilder& m) {
        m.Drawing("own");
        m.Link("nested", inner);
    });
    std::unique_ptr<AS_MediaLinkLevelObj> link(AS_MediaLinkLevelObj::BuildLevel(UT_String("link"), 99));
    link->SetSequences({AS_MediaSequence(outer, 0, 10, 0)});
    Context c;
    AS_DopeSheetLevelDrawVisitor v(c.ops, 0);
    link->Accept(v);
    // Both scenes must have been filled by the draw, since the loop below asks for both builders.
    // Each layer is known to just one of them, and the other answers "?".
    ASSERT_EQ(drop.Filled(), 2u);
    std::vector<std::string> names;
    for (const auto& l : c.adaptor.layers) {
        const std::string a = drop.Builder(0).NameOf(l.layer), b = drop.Builder(1).NameOf(l.layer);
        names.push_back(a != "?" ? a : b);
    }
    // Sorted because this test is about which drawings appear, not about their order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"deep", "own"}));
    const GR_Box2d box = BoxAt(link.get(), 0);
    EXPECT_LT(box.GetMax().x, 100) << "the nested media's drawing is not measured";
    EXPECT_FALSE(HitAt(link.get(), 0, rt::Polyline({{500, -5}, {500, 5}}))) << "nor hit";
    EXPECT_TRUE(HitAt(link.get(), 0, rt::Polyline({{0, -5}, {0, 5}})));
}

TEST(MediaDecorators, AMediaWithoutSceneOrReachingItselfEnds)
{
    AS_MediaObj bare;
    SP_Cube cube;
    // A media without a scene must leave the caller's cube as it was, so the cube starts with a
    // known point instead of being empty.
    cube.ExtendToInclude(VS_Vector(1, 2, 3));
    Context c;
    AS_MediaObjRendDecorator(&bare).Draw(c.ops, 0);
    AS_MediaObjRendDecorator(&bare).GetBoundingCube(0, cube);
    EXPECT_TRUE(c.adaptor.calls.empty());
    VS_Vector lo;
    cube.GetMinCorner(lo);
    EXPECT_EQ(lo.x, 1.0f) << "cube unchanged";
    EXPECT_FALSE(AS_MediaObjRendDecorator(&bare).IsIntersecting(0, rt::Polyline({{-5, 0}, {5, 0}})));

    MediaDrop drop;
    AS_MediaObj* self = nullptr;
    self = drop.Media("self", 2147483000, [&](SceneBuilder& m) {
        m.Drawing("own");
        // self is still null while Media is being called; the lambda captures it by reference and
        // reads it later, when the scene is filled. The inner link gets a copy, a different object
        // from self, and must still be recognised as the same media.
        m.Link("again", new AS_MediaObj(*self));
    });
    std::unique_ptr<AS_MediaLinkLevelObj> link(AS_MediaLinkLevelObj::BuildLevel(UT_String("link"), 99));
    link->SetSequences({AS_MediaSequence(self, 0, 10, 0)});
    Context d;
    AS_DopeSheetLevelDrawVisitor v(d.ops, 0);
    link->Accept(v);
    EXPECT_EQ(d.adaptor.layers.size(), 1u) << "drawn once, the link back skipped";
    EXPECT_TRUE(HitAt(link.get(), 0, rt::Polyline({{0, -5}, {0, 5}})));
    EXPECT_FALSE(BoxAt(link.get(), 0).IsEmpty());
    // Drawing, hitting and measuring must each leave the nesting they entered. The depth is read
    // without an object, so a leftover level would carry over into later visits.
    EXPECT_EQ(AS_MediaNestingGuard::Depth(), 0);
}
