// The scene compositor and its render data: the drawing order of records,
// flattening of embedded media, merging, bounding cubes, drawing-mode
// composition, and what each level kind's compose strategy contributes.

#include "SceneTestSupport.h"

#include "document/elements/AS_MotionFunctions.h"
#include "render/scene/AS_ComposeStrategies.h"
#include "render/scene/AS_DrawStrategies.h"
#include "motion/C3DFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace st;
using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

namespace {

// Builds a record by hand, without composing: z goes into the translation m[14], narrowed to
// float, and key into the group key. m_primeOrder is left at its default, so a record ranks by its
// level unless a test sets the prime order itself.
LevelInfo Record(AS_DopeSheetLevelObj* level, int index, double z = 0, int key = 0)
{
    LevelInfo r;
    r.m_level = level;
    r.m_compositionIndex = index;
    r.m_levelMatrix.m[14] = float(z);
    r.m_groupKey = key;
    return r;
}

// Builds a transform whose factors do not change over the frames: each of the eight functions gets
// the same value v throughout. mul and add hold red, green, blue and alpha in that order. The
// tests pass the new object to SceneBuilder::Effect and do not delete it.
FX_ColorTransform* Tint(const float mul[4], const float add[4])
{
    auto* t = new FX_ColorTransform;
    AS_MotionFunctions* f = AS_MotionFunctions::GetInstance();
    auto lin = [&](float v) { return f->CreateLinearFunction(v, 0, v, 19, v); };
    t->UpdateRedMultiplicative(lin(mul[0]));
    t->UpdateGreenMultiplicative(lin(mul[1]));
    t->UpdateBlueMultiplicative(lin(mul[2]));
    t->UpdateAlphaMultiplicative(lin(mul[3]));
    t->UpdateRedAdditive(lin(add[0]));
    t->UpdateGreenAdditive(lin(add[1]));
    t->UpdateBlueAdditive(lin(add[2]));
    t->UpdateAlphaAdditive(lin(add[3]));
    return t;
}

// Composes for the camera view, with defaults that leave the special modes off; a requested id of
// -1 stands for no level. Tests call it repeatedly on the same data, which works because Compose
// replaces the earlier records instead of adding to them.
void Compose(AS_DopeSheetCompositor& c, AS_DopeSheetRenderData& data, SceneBuilder& s, int frame = 0,
             bool scenePlanning = false, bool allPegs = false, bool effectsDisabled = false,
             DopeSheetLevelId requested = DopeSheetLevelId(-1))
{
    c.Compose(&data, s.Order(), frame, requested, nullptr, scenePlanning, allPegs, effectsDisabled, true,
              VL_ViewType::CameraView);
}

// Searches this list only, not nested data, and gives the first match in drawing order or null.
// The pointer refers into the list, so it must not be kept across another Compose on the same
// data.
const LevelInfo* Find(const AS_DopeSheetRenderData& data, const AS_DopeSheetLevelObj* level)
{
    for (const LevelInfo& r : data.GetRenderingList())
        if (r.m_level == level)
            return &r;
    return nullptr;
}

} // namespace

// ---- the drawing order ----

TEST(SceneCompositor, SortTable)
{
    SceneBuilder s;
    auto* normal = s.Drawing("normal");
    // The last argument is the element type: 2 is background, 1 foreground and 0 normal.
    auto* back = s.Drawing("back", 0, 0, 0, 2);
    auto* front = s.Drawing("front", 0, 0, 0, 1);
    auto* bitmap = s.Drawing<AS_BitmapLevelObj>("bitmap");
    auto* page = s.Drawing<AS_PageLevelObj>("page", 0, 0, 0, 1);
    auto* link = s.Link("link", nullptr);
    auto* peg = s.Peg("peg");
    auto* camera = s.Camera("camera");
    auto* sound = s.Sound("sound");
    auto* param = s.Param("param");
    auto* effect = s.Effect("fx", new FX_ClipEffect);

    struct Case {
        const char* what;
        LevelInfo a, b;
        bool aFirst;
    };
    // Effect groups rank by the prime order stored in the record, so the two copies differ in just
    // that value. 4 places the group like a foreground element, 0 ahead of the normal ones.
    LevelInfo effect4 = Record(effect, 3);
    effect4.m_primeOrder = 4;
    LevelInfo effect0 = Record(effect, 3);
    effect0.m_primeOrder = 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rules in order of weight: records with a raised group key come first, by key and then by
    // rising index. Records with key 0 go by prime order, then, only where it is 1 (the normal
    // elements), by depth, and last by falling index. Two pegs at z -9 and 9 thus ignore their
    // depths, and the one with index 2 draws first.
    const std::vector<Case> cases = {
        {"a raised key before key 0", Record(normal, 1, 0, 1), Record(back, 2), true},
        {"keys ascending", Record(normal, 9, 0, 1), Record(normal, 1, 0, 2), true},
        {"equal raised keys: index ascending", Record(normal, 1, 5, 2), Record(back, 2, -5, 2), true},
        {"background (type 2) before normal", Record(back, 1, 50), Record(normal, 2, -50), true},
        {"normal before peg", Record(normal, 1, 50), Record(peg, 2), true},
        {"peg before camera", Record(peg, 1), Record(camera, 2), true},
        {"camera before foreground", Record(camera, 1), Record(front, 2, -50), true},
        {"foreground before sound", Record(front, 1), Record(sound, 2), true},
        {"parameter group sorts as background", Record(param, 1), Record(normal, 2), true},
        {"a foreground page with the foreground", Record(page, 1), Record(sound, 2), true},
        {"a bitmap by depth with the normal ones", Record(bitmap, 1, -1), Record(normal, 2, 1), true},
        {"a media link by depth too", Record(normal, 1, -1), Record(link, 2, 1), true},
        {"an effect group by its own prime order", effect4, Record(sound, 1), true},
        {"an effect group of prime order 0", effect0, Record(normal, 1), true},
        {"normal by depth: lower z first", Record(normal, 1, -3), Record(bitmap, 2, 3), true},
        {"0.0001 and 0.0003 are one depth: reverse index", Record(normal, 1, 0.0003), Record(bitmap, 2, 0.0001), false},
        {"0.0003 and 0.0007 are ordered by depth", Record(normal, 1, 0.0003), Record(bitmap, 2, 0.0007), true},
        {"equal prime orders other than 1: reverse index", Record(peg, 1, -9), Record(peg, 2, 9), false},
        {"a NaN depth ranks as 0: reverse index", Record(normal, 1, nan), Record(bitmap, 2, 0.0), false},
        {"a NaN depth before a deeper record", Record(normal, 1, nan), Record(bitmap, 2, 5.0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.aFirst) << c.what;
        EXPECT_EQ(c.b < c.a, !c.aFirst) << c.what;
    }

    // Equal records collapse: the later one is dropped.
    AS_DopeSheetRenderData::RenderingList list;
    // Same class, same index, and 0.0001 and 0.0002 count as one depth, so neither record is less
    // than the other and the set takes them for duplicates. Records of one list therefore need
    // distinct indices.
    LevelInfo first = Record(normal, 4, 0.0001);
    LevelInfo second = Record(bitmap, 4, 0.0002);
    list.insert(first);
    EXPECT_FALSE(list.insert(second).second);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.begin()->m_level, normal);
}

TEST(SceneCompositor, OrderIsAStrictWeakOrderingWithNaNDepths)
{
    SceneBuilder s;
    auto* a = s.Drawing("a");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<LevelInfo> r;
    // With a plain < a NaN would be equivalent to every depth: 1.0 and 5.0 would both equal NaN
    // while 1.0 < 5.0, which is not an order a set can work with. Ranked as 0, both NaNs join 0.0
    // and 0.0002 in one depth, and the index separates them.
    const double depths[] = {nan, 0.0, 0.0002, 1.0, -1.0, nan, 5.0};
    for (int i = 0; i < 7; ++i)
        r.push_back(Record(a, i, depths[i]));
    auto equiv = [](const LevelInfo& x, const LevelInfo& y) { return !(x < y) && !(y < x); };
    for (const LevelInfo& x : r) {
        EXPECT_FALSE(x < x);
        for (const LevelInfo& y : r)
            for (const LevelInfo& z : r) {
                if (x < y && y < z)
                    EXPECT_TRUE(x < z) << x.m_compositionIndex << y.m_compositionIndex << z.m_compositionIndex;
                if (equiv(x, y) && equiv(y, z))
                    EXPECT_TRUE(equiv(x, z));
            }
    }
    AS_DopeSheetRenderData::RenderingList list(r.begin(), r.end());
    EXPECT_EQ(list.size(), r.size()) << "no record lost";
}

TEST(SceneCompositor, BackgroundNormalForegroundWhateverTheDepths)
{
    SceneBuilder s;
    // The depths work against the classes: sorted by z alone, fg at -500 would come first and bg
    // at 800 last.
    auto* fg = s.Drawing("fg", 0, 0, -500, 1);
    auto* normal = s.Drawing("normal", 0, 0, 0, 0);
    auto* bg = s.Drawing("bg", 0, 0, 800, 2);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s);
    EXPECT_EQ(Names(data), (std::vector<std::string>{"bg", "normal", "fg"}));
    EXPECT_EQ(data.GetFrame(), 0);
    EXPECT_EQ(data.GetRenderingList().begin()->m_level, bg);
    EXPECT_EQ(data.GetRenderingList().rbegin()->m_level, fg);
    (void)normal;
}

// ---- render data ----

TEST(SceneCompositor, FlatteningScalesOntoThePictureAndDropsWhatIsBehindTheCamera)
{
    // Flattening scales a record at depth z by d / (d - z) and sets z to 0. At z = 1000 that is
    // 9330.127 / 8330.127, about 1.12, so the x translation of 10 becomes about 11.2. At z = d the
    // divisor is 0, and such a record is removed.
    const float d = AS_DopeSheetCompositor::CameraDistance();
    EXPECT_NEAR(d, 9330.127f, 0.01f);
    SceneBuilder s;
    auto* atCamera = s.Drawing("at");
    auto* inFront = s.Drawing("front");
    auto* near = s.Drawing("near");
    AS_DopeSheetRenderData data;
    AS_DopeSheetRenderData* nested = data.CreateNestedRenderData();
    LevelInfo a = Record(atCamera, 1, d);
    LevelInfo b = Record(inFront, 2, d - 1.0);
    LevelInfo c = Record(near, 3, 1000);
    c.m_levelMatrix.m[12] = 10;
    c.m_nested = nested;
    nested->GetRenderingList().insert(Record(near, 7, 2000));
    for (const LevelInfo& r : {a, b, c})
        data.GetRenderingList().insert(r);
    AS_DopeSheetCompositor().FlattenAndClipMediaList(&data);
    auto records = Records(data);
    ASSERT_EQ(records.size(), 2u) << "the record at the camera distance is gone";
    // With every z now 0 the index decides, and the higher one draws first: near with 1 stays
    // ahead of inFront with 0, as 1000 was ahead of d - 1 before.
    EXPECT_EQ(records[0]->m_level, near);
    EXPECT_EQ(records[1]->m_level, inFront);
    const float s1000 = d / (d - 1000.0f);
    EXPECT_FLOAT_EQ(records[0]->m_levelMatrix.m[0], s1000);
    EXPECT_FLOAT_EQ(records[0]->m_levelMatrix.m[12], 10 * s1000);
    EXPECT_EQ(records[0]->m_levelMatrix.m[14], 0.0f);
    EXPECT_NEAR(records[1]->m_levelMatrix.m[0], d, 1.0) << "just in front: kept, hugely enlarged";
    // The last in the old order got index 0: the old order survives equal depths.
    EXPECT_EQ(records[1]->m_compositionIndex, 0);
    EXPECT_EQ(records[0]->m_compositionIndex, 1);
    const LevelInfo& inner = *nested->GetRenderingList().begin();
    EXPECT_FLOAT_EQ(inner.m_levelMatrix.m[0], d / (d - 2000.0f)) << "nested data flattened too";
    EXPECT_EQ(inner.m_levelMatrix.m[14], 0.0f);
}

TEST(SceneCompositor, MergeKeepsTheCubeAndTakesTheNestedData)
{
    SceneBuilder s;
    auto* a = s.Drawing("a");
    auto* b = s.Drawing("b");
    AS_DopeSheetRenderData target, other;
    target.UpdateBoundingCube(VS_Vector(1, 2, 3), VS_Vector(4, 5, 6));
    other.UpdateBoundingCube(VS_Vector(-100, -100, -100), VS_Vector(100, 100, 100));
    target.GetRenderingList().insert(Record(a, 1));
    LevelInfo r = Record(b, 1);
    r.m_frame = 3;
    // other owns the nested data and the record only points to it. Merge must hand over the
    // ownership together with the record, or the pointer would die with other.
    r.m_nested = other.CreateNestedRenderData();
    other.GetRenderingList().insert(r);
    // The offset 10 is added to each merged index, 1 becoming 11. Without it a and b would have
    // the same index and depth and compare as equal, and b would be dropped.
    target.Merge(other, 10);
    SP_Cube cube;
    target.GetBoundingCube(cube);
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    EXPECT_EQ(lo.x, 1.0f);
    EXPECT_EQ(hi.z, 6.0f);
    ASSERT_EQ(target.GetRenderingList().size(), 2u);
    const LevelInfo* merged = Find(target, b);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->m_compositionIndex, 11);
    EXPECT_EQ(target.GetNestedRenderData().size(), 1u);
    EXPECT_EQ(merged->m_nested, target.GetNestedRenderData()[0]);
    EXPECT_TRUE(other.GetRenderingList().empty());
    EXPECT_TRUE(other.GetNestedRenderData().empty());
}

TEST(SceneCompositor, AResetCubeExtendsTheBoundsToTheOrigin)
{
    AS_DopeSheetRenderData data;
    data.UpdateBoundingCube(VS_Vector(10, 10, 10), VS_Vector(20, 20, 20));
    // A default cube still counts with its corners at the origin, so the bounds 10 to 20 become 0
    // to 20. Code that has nothing to add must leave the call out rather than pass an empty cube.
    data.UpdateBoundingCube(SP_Cube());
    SP_Cube cube;
    data.GetBoundingCube(cube);
    VS_Vector lo;
    cube.GetMinCorner(lo);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(lo.z, 0.0f);
    AS_DopeSheetRenderData* nested = data.CreateNestedRenderData();
    data.SetFrame(4);
    EXPECT_EQ(nested->GetSceneId(), data.GetSceneId());
    data.Clear();
    data.GetBoundingCube(cube);
    EXPECT_TRUE(cube.IsEmpty());
    EXPECT_TRUE(data.GetNestedRenderData().empty());
}

TEST(SceneCompositor, ComposeDMTakesTheSelectionWithoutPegsCamerasOrEffects)
{
    SceneBuilder s;
    auto* fg = s.Drawing("fg", 0, 0, 0, 1);
    auto* peg = s.Peg("peg");
    auto* a = s.Drawing("a", 0, 0, 50);
    auto* b = s.Drawing("b", 0, 0, -50);
    auto* sound = s.Sound("sound");
    auto* fx = s.Effect("fx", new FX_ClipEffect);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    // A record put in beforehand, so that the null call can be seen to leave the list alone
    // instead of clearing it.
    data.GetRenderingList().insert(Record(a, 1));
    c.ComposeDM(&data, nullptr, 3);
    EXPECT_EQ(data.GetRenderingList().size(), 1u) << "a null iterator changes nothing";
    EXPECT_EQ(data.GetFrame(), 0);

    AS_CellIterator it(&s.Scene(), s.Order());
    it.BeginFullIteration(true);
    c.ComposeDM(&data, &it, 3);
    EXPECT_EQ(data.GetFrame(), 3);
    // Identity matrices: by element type, then reverse selection order.
    EXPECT_EQ(Names(data), (std::vector<std::string>{"a", "b", "fg", "sound"}));
    for (const LevelInfo& r : data.GetRenderingList())
        EXPECT_EQ(r.m_levelMatrix, VS_Matrix::CreateIdentity());
    (void)fg, (void)peg, (void)sound, (void)fx;
}

// ---- compose strategies ----

TEST(ComposeStrategies, AHiddenPegStillMovesItsChildrenAndShowsOnlyWhenAsked)
{
    SceneBuilder s;
    auto* peg = s.Peg("peg", 30, 40);
    auto* child = s.Drawing("child", 5, 0);
    s.Parent(child, peg);
    s.Hide(peg);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s, 0, true);
    ASSERT_EQ(Names(data), std::vector<std::string>{"child"}) << "no gizmo for a hidden peg";
    VS_Matrix expected;
    VS_Matrix pm, cm;
    peg->GetMatrix(pm, 0);
    child->GetMatrix(cm, 0);
    // The child's matrix is applied first and the peg's second, so the x offsets add up to 5 + 30
    // = 35.
    expected.MatrixMult(cm, pm);
    EXPECT_EQ(Find(data, child)->m_levelMatrix, expected);
    EXPECT_NEAR(Find(data, child)->m_levelMatrix.m[12], 35, 1e-4);

    Compose(c, data, s, 0, true, true);
    EXPECT_NE(Find(data, peg), nullptr) << "all pegs";
    EXPECT_NEAR(Find(data, peg)->m_placementMatrix.m[12], 30, 1e-4);
    Compose(c, data, s, 0, true, false, false, peg->GetLevelId());
    EXPECT_NE(Find(data, peg), nullptr) << "the requested level";
    Compose(c, data, s, 0, false, true);
    EXPECT_EQ(Find(data, peg), nullptr) << "pegs only in scene planning";
}

TEST(ComposeStrategies, AHiddenElementDoesNotExtendTheCube)
{
    SceneBuilder s;
    auto* far = s.Drawing("far", 5000, 5000);
    auto* hidden = s.Drawing("hidden", 0, 0);
    // The hidden element's peg reaches far to the left along its path.
    ASSERT_NE(hidden->GetPegMotionPath(), nullptr);
    hidden->SetPegDuration(10);
    C3DFunction* path = hidden->GetPegMotionPath();
    short number = 0;
    // The point at x = -9000 pulls the path far to the left while the element itself is placed at
    // 0, so bounds reaching beyond -4000 can only come from the path.
    path->AddPoint(false, C3DPoint(-9000, 0, 0), 5, number, false, false, 0.0);
    path->DiscretizeCurve(true);
    // Each call uses a new compositor and new data, so the bounds of the first measurement cannot
    // carry over into the second.
    auto minX = [&] {
        AS_DopeSheetCompositor c;
        AS_DopeSheetRenderData data;
        Compose(c, data, s);
        SP_Cube cube;
        data.GetBoundingCube(cube);
        VS_Vector lo;
        cube.GetMinCorner(lo);
        return lo.x;
    };
    EXPECT_LT(minX(), -4000) << "shown, its path extends the cube";
    s.Hide(hidden);
    EXPECT_GT(minX(), -1) << "hidden, it adds nothing (nor under the last recorded placement)";
    (void)far;
}

TEST(ComposeStrategies, ColourTransformsFoldAndTintWithoutAGroupWhenNotFlattened)
{
    SceneBuilder s;
    const float m1[4] = {0.5f, 1, 1, 1}, a1[4] = {10, 0, 0, 0};
    const float m2[4] = {0.25f, 1, 1, 0.5f}, a2[4] = {4, 0, 0, 20};
    auto* outer = s.Effect("outer", Tint(m1, a1));
    auto* inner = s.Effect("inner", Tint(m2, a2));
    auto* leaf = s.Drawing("leaf");
    // The nesting order matters for the additive part. The parent's transform is folded in first
    // and the inner one then scales it, which gives 6.5 for red; with the two swapped it would be
    // 4·0.5 + 10 = 12.
    s.Parent(inner, outer);
    s.Parent(leaf, inner);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s);
    ASSERT_EQ(Names(data), std::vector<std::string>{"leaf"}) << "no group without flatten";
    const LevelInfo& r = *Find(data, leaf);
    // add = add·m + a: outer gives (10, 0, 0, 0); inner: 10·0.25 + 4.
    EXPECT_FLOAT_EQ(r.m_colorAdd[0], 6.5f);
    // For alpha the same rule gives 0·0.5 + 20 = 20. The multipliers are simply multiplied:
    // 0.5·0.25 = 0.125 for red and 1·0.5 = 0.5 for alpha.
    EXPECT_FLOAT_EQ(r.m_colorAdd[3], 20.0f);
    EXPECT_FLOAT_EQ(r.m_colorMult[0], 0.125f);
    EXPECT_FLOAT_EQ(r.m_colorMult[3], 0.5f);

    Compose(c, data, s, 0, false, false, true);
    EXPECT_FLOAT_EQ(Find(data, leaf)->m_colorMult[0], 1.0f) << "effects disabled";
}

TEST(ComposeStrategies, AFlattenedTransformGroupsItsChildrenAtTheirDrawingPlace)
{
    SceneBuilder s;
    const float m[4] = {1, 1, 1, 0.5f}, a[4] = {0, 0, 0, 0};
    FX_ColorTransform* tint = Tint(m, a);
    tint->SetFlatten(true);
    auto* fx = s.Effect("fx", tint);
    auto* x = s.Drawing("x", 0, 0, 0, 1);
    auto* y = s.Drawing("y", 7, 0, 0, 1);
    auto* other = s.Drawing("other");
    s.Parent(x, fx);
    s.Parent(y, fx);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s);
    const LevelInfo* group = Find(data, fx);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_primeOrder, 4) << "placed by its first vector child, a foreground element";
    EXPECT_EQ(Names(data), (std::vector<std::string>{"other", "fx"}));
    ASSERT_NE(group->m_nested, nullptr);
    EXPECT_EQ(Names(*group->m_nested), (std::vector<std::string>{"y", "x"}));
    // The tint sits on the members and not on the group, so it is applied once; on both it would
    // come to 0.5·0.5 = 0.25 of the alpha.
    EXPECT_FLOAT_EQ(Find(*group->m_nested, x)->m_colorMult[3], 0.5f);
    EXPECT_FLOAT_EQ(group->m_colorMult[3], 1.0f) << "the group record keeps its parent's colours";

    // Hidden, the effect groups only when requested, even with effects disabled.
    s.Hide(fx);
    Compose(c, data, s);
    EXPECT_EQ(Find(data, fx), nullptr);
    EXPECT_NE(Find(data, x), nullptr);
    Compose(c, data, s, 0, false, false, true, fx->GetLevelId());
    ASSERT_NE(Find(data, fx), nullptr) << "a requested hidden effect is composed with effects disabled";
    EXPECT_EQ(Find(data, x), nullptr);
}

TEST(ComposeStrategies, AClipsParameterGroupsTakeKeyOneAndComeFirst)
{
    SceneBuilder s;
    auto* clip = s.Effect("clip", new FX_ClipEffect);
    auto* member = s.Drawing("member");
    auto* param = s.Param("param");
    auto* matte = s.Drawing("matte");
    s.Parent(param, clip);
    s.Parent(matte, param);
    s.Parent(member, clip);
    s.Order()->SetSceneVisible(s.Index(param), true);
    AS_DopeSheetCompositor c;
    c.m_plainDisplay = false;
    AS_DopeSheetRenderData data;
    Compose(c, data, s);
    const LevelInfo* group = Find(data, clip);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->m_showMatte) << "a composable parameter group shows the matte off the plain display";
    // Key 1 sorts ahead of key 0 whatever the depth or index, so the matte is drawn before the
    // member.
    ASSERT_EQ(Names(*group->m_nested), (std::vector<std::string>{"matte", "member"}));
    EXPECT_EQ(Find(*group->m_nested, matte)->m_groupKey, 1);
    EXPECT_EQ(Find(*group->m_nested, member)->m_groupKey, 0);
    s.Hide(param);
    Compose(c, data, s);
    EXPECT_FALSE(Find(data, clip)->m_showMatte) << "a hidden parameter group hides the matte";
    c.m_plainDisplay = true;
    s.Order()->SetSceneVisible(s.Index(param), true);
    Compose(c, data, s);
    EXPECT_FALSE(Find(data, clip)->m_showMatte) << "never on the plain display";
    // Outside an effect a parameter group raises nothing.
    s.Order()->ChangeParent(s.Index(param), -1);
    Compose(c, data, s);
    ASSERT_NE(Find(data, matte), nullptr);
    EXPECT_EQ(Find(data, matte)->m_groupKey, 0);
}

TEST(ComposeStrategies, ADropShadowMatrixIsSInverseTimesShadowTimesS)
{
    SceneBuilder s;
    auto* peg = s.Peg("peg", 100, 50);
    auto* shadow = new FX_DropShadow;
    shadow->m_origin[0] = 8;
    shadow->m_origin[1] = -6;
    auto* fx = s.Effect("fx", shadow);
    auto* member = s.Drawing("member");
    s.Parent(fx, peg);
    s.Parent(member, fx);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s);
    const LevelInfo* group = Find(data, fx);
    ASSERT_NE(group, nullptr);
    // S is the matrix the effect inherits, here just that of its peg. Read from the left, the
    // product takes a point out of the peg's placement, applies the shadow there and puts the
    // placement back, so the shadow is measured in the effect's own space and follows the peg.
    VS_Matrix S, inverse, inner, expected;
    peg->GetMatrix(S, 0);
    ASSERT_TRUE(inverse.MatrixInverse(S));
    inner.MatrixMult(shadow->GetMatrix(), S);
    expected.MatrixMult(inverse, inner);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(group->m_shadowMatrix.m[i], expected.m[i], 1e-4) << i;
    EXPECT_EQ(Find(*group->m_nested, member)->m_shadowMatrix, group->m_shadowMatrix)
        << "members carry the shadow matrix";
    shadow->m_first = false;
    Compose(c, data, s);
    EXPECT_EQ(Find(data, fx), nullptr) << "a disabled shadow makes no group";
    EXPECT_NE(Find(data, member), nullptr);
}

TEST(ComposeStrategies, KeepEmptyMediaSquareAndIncludeSounds)
{
    SceneBuilder s;
    auto* link = s.Link("link", nullptr, 10, 0, 1000, 0);
    auto* sound = s.Sound("sound");
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s);
    // By default an empty link and a sound leave no record; the two flags set next bring them in.
    EXPECT_TRUE(data.GetRenderingList().empty());
    c.m_keepEmptyMedia = true;
    c.m_includeSounds = true;
    Compose(c, data, s);
    ASSERT_NE(Find(data, link), nullptr);
    EXPECT_EQ(Find(data, link)->m_nested, nullptr);
    ASSERT_NE(Find(data, sound), nullptr);
    EXPECT_EQ(Names(data).back(), "sound") << "sounds last";
    SP_Cube cube;
    data.GetBoundingCube(cube);
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    // An empty link counts in the bounds as a square reaching 100 beyond its position: 1000 + 100
    // in x and 0 + 100 in y.
    EXPECT_NEAR(hi.x, 1100, 1e-3);
    EXPECT_NEAR(hi.y, 100, 1e-3);
    s.Hide(sound);
    Compose(c, data, s);
    EXPECT_EQ(Find(data, sound), nullptr);
}

namespace {

// How many media deep the render data of a link record goes.
int MediaDepth(const LevelInfo* r)
{
    // A null record or one without nested data gives 0. At each level the walk follows the last
    // media link that has nested data, so with several links in one scene it measures just that
    // branch.
    int depth = 0;
    for (const AS_DopeSheetRenderData* d = r ? r->m_nested : nullptr; d; ++depth) {
        const AS_DopeSheetRenderData* next = nullptr;
        for (const LevelInfo& inner : d->GetRenderingList())
            if (inner.m_level && inner.m_level->GetLevelType() == AS_DopeSheetLevelType::kMediaLink && inner.m_nested)
                next = inner.m_nested;
        d = next;
    }
    return depth;
}

} // namespace

TEST(ComposeStrategies, MediaAreComposedFlattenedAndAMediaReachingItselfEnds)
{
    MediaDrop drop;
    SceneBuilder s;
    AS_MediaObj* self = nullptr;
    // The builder dereferences self, which is null until Media returns, so it may run only later,
    // when the media's scene is needed. The inner link gets a copy of the media object, so the
    // loop has to be recognised by the scene and not by the object's address.
    self = drop.Media("self", 2147483000, [&](SceneBuilder& m) {
        m.Drawing("inner", 10, 0, 500);
        m.Link("again", new AS_MediaObj(*self)); // the same media scene again
    });
    auto* link = s.Link("link", self, 10, 0, 100, 0, 0);
    AS_DopeSheetCompositor c;
    AS_DopeSheetRenderData data;
    Compose(c, data, s, 2);
    const LevelInfo* r = Find(data, link);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->m_nested, nullptr);
    EXPECT_EQ(r->m_nested->GetSceneId(), 2147483000);
    EXPECT_NE(r->m_nested->GetPaletteList(), nullptr);
    EXPECT_EQ(r->m_nested->GetFrame(), 2);
    EXPECT_EQ(MediaDepth(r), 1) << "the link back to the media on the path is skipped";
    // A media scene entered during composing must be left again, or later compositions would start
    // closer to the nesting cap.
    EXPECT_EQ(AS_MediaNestingGuard::Depth(), 0);
    // Flattened: the inner element sits on the picture plane, enlarged.
    const AS_DopeSheetRenderData::LevelInfo* inner = nullptr;
    for (const LevelInfo& x : r->m_nested->GetRenderingList())
        if (x.m_level && x.m_level->GetLevelType() == AS_DopeSheetLevelType::kVectorDrawing)
            inner = &x;
    ASSERT_NE(inner, nullptr);
    const float d = AS_DopeSheetCompositor::CameraDistance();
    EXPECT_EQ(inner->m_levelMatrix.m[14], 0.0f);
    // 10·9330.127 / 8830.127 is about 10.57. The link's own placement has no share in it: nested
    // records are placed within the media's own scene.
    EXPECT_NEAR(inner->m_levelMatrix.m[12], 10 * d / (d - 500), 1e-3);

    // A chain of ever new media ends at the nesting cap.
    int next = 2147483100;
    // A std::function rather than auto, since the lambda refers to itself by name. It is captured
    // by reference and must live until the composition that builds the scenes is over.
    std::function<void(SceneBuilder&)> chain = [&](SceneBuilder& m) {
        m.Drawing("inner");
        m.Link("deeper", drop.Media("chain", --next, chain));
    };
    auto* deep = s.Link("deep", drop.Media("chain", next, chain));
    Compose(c, data, s, 0);
    EXPECT_EQ(MediaDepth(Find(data, deep)), AS_MediaNestingGuard::kMaxDepth);

    // Media without scene ids are told apart by their scenes.
    AS_MediaObj* innerMedia = drop.Media("inner", -1, [](SceneBuilder& m) { m.Drawing("x"); });
    AS_MediaObj* outer = drop.Media("outer", -1, [&](SceneBuilder& m) { m.Link("in", innerMedia); });
    auto* both = s.Link("both", outer);
    Compose(c, data, s, 0);
    EXPECT_EQ(MediaDepth(Find(data, both)), 2);
}
