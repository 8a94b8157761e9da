// The scene renderer and the level draw strategies on a recording canvas:
// depth regimes and the one depth clear, the held view camera, picking and
// locks, the current level's modes and matrix report, onion-skin washes, the
// selection highlight, media-link groups, flattened transforms, drop shadows
// and clips.

#include "SceneTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "render/CCanvas.h"
#include "render/scene/AS_ComposeStrategies.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "render/scene/AS_DrawStrategies.h"
#include "render/scene/SP_PickableLevelObjFactoryInterface.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace st;
using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

namespace {

// Gizmo calls, by level name.
struct RecordingGizmos : AS_DopeSheetRenderer::SPRendering {
    // Installs itself in the renderer's static gizmo hook and clears it on destruction. The last
    // test in this file needs the hook to be null, so a recorder must not outlive its test.
    RecordingGizmos() { AS_DopeSheetRenderer::m_spRendering = this; }
    ~RecordingGizmos() override { AS_DopeSheetRenderer::m_spRendering = nullptr; }
    void DrawPeg(AS_DopeSheetRenderer&, const LevelInfo& info) override { calls.push_back("peg " + NameOfLevel(info.m_level)); }
    void DrawCamera(AS_DopeSheetRenderer&, const LevelInfo& info) override
    {
        calls.push_back("camera " + NameOfLevel(info.m_level));
    }
    std::vector<std::string> calls;
};

struct Picked : GR_PickableObj {
    // Keeps the level it was made for as a plain pointer, so it is valid only as long as the scene
    // that owns the level.
    explicit Picked(AS_DopeSheetLevelObj* l) : level(l) {}
    AS_DopeSheetLevelObj* level;
};

struct PickFactory : SP_PickableLevelObjFactoryInterface {
    PickFactory() { _instance = this; }
    ~PickFactory() override { _instance = nullptr; }
    GR_PickableObj* GetPickableDSLevelObj(AS_DopeSheetLevelObj* level, bool) override
    {
        // The name is logged for each request, so a level asked for twice shows up twice. That
        // lets the tests check both which level stands for a hit and that it is asked for once.
        asked.push_back(NameOfLevel(level));
        return new Picked(level);
    }
    GR_PickableObj* GetPickableGhostSpline(AS_DopeSheetLevelObj*, AS_BaseLevelElement*) override { return nullptr; }
    GR_PickableObj* GetPickableSplinePointObj(AS_DopeSheetLevelObj*, int) override { return nullptr; }
    GR_PickableObj* GetPickableFramePointObj(AS_DopeSheetLevelObj*, int) override { return nullptr; }
    GR_PickableObj* GetPickableHandle(int, double) override { return nullptr; }
    std::vector<std::string> asked;
};

// A context that picks scene objects, with the factory of the pickables.
struct PickingContext : Context {
    // The factory and the transform are members, while the context they serve is in the base
    // class. The base outlives them, which is why the destructor takes the transform off before
    // the members are destroyed.
    PickingContext()
    {
        ops.SetColorTransform(&picking);
        ops.m_pickMode = CGraphicOps::PickSceneObjects;
    }
    ~PickingContext() { ops.SetColorTransform(nullptr); }
    PickFactory factory;
    GR_PickingColorTransform picking;
};

struct OverlayMark : CCanvasObj {
    // The log is held by reference, so it has to be declared before the canvas that holds these
    // marks and outlive its drawing.
    OverlayMark(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Draw(CGraphicOps&) override { m_log.push_back(m_name); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The onion-skin preferences for one test, put back afterwards.
struct OnionPrefs {
    // The preferences are one shared object, so values left behind would change the tests that run
    // later. The outline option is switched off in every case, since outlined onion skins would
    // take another drawing path than the washes being measured.
    OnionPrefs(bool shade, bool transparency)
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        saved = {p->m_enableOSShade, p->m_enableOSTransparency, p->m_outlineOnOnionSkin};
        p->m_enableOSShade = shade;
        p->m_enableOSTransparency = transparency;
        p->m_outlineOnOnionSkin = false;
    }
    ~OnionPrefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_enableOSShade = saved[0];
        p->m_enableOSTransparency = saved[1];
        p->m_outlineOnOnionSkin = saved[2];
    }
    std::array<bool, 3> saved{};
};

void Compose(AS_DopeSheetRenderData& data, SceneBuilder& s, int frame = 0, bool scenePlanning = true,
             AS_CameraLevelObj* camera = nullptr, bool includeSounds = false)
{
    // Runs one composition at one frame into the caller's data. Tests that need several frames
    // compose each into its own data and merge them afterwards.
    AS_DopeSheetCompositor c;
    c.m_includeSounds = includeSounds;
    c.Compose(&data, s.Order(), frame, DopeSheetLevelId(-1), camera, scenePlanning, true, false, true,
              VL_ViewType::CameraView);
}

long Index(const std::vector<std::string>& calls, const std::string& call, size_t from = 0)
{
    // Returns the first match at or after from, or -1. If an earlier search failed and its -1 is
    // passed on as from, the cast makes it a huge index, the loop does not run, and the result is
    // -1 again.
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i] == call)
            return long(i);
    return -1;
}

} // namespace

// ---- the renderer ----

TEST(SceneRenderer, OneDepthClearBeforeTheFirstNonBackgroundRecordAndTheTwoDepthTests)
{
    RecordingGizmos gizmos;
    SceneBuilder s;
    // The final argument 2 is what sets this level apart as background; the other drawings leave
    // it at the default. The background-only scene further down uses the same value.
    s.Drawing("bg", 0, 0, 0, 2);
    s.Drawing("a");
    s.Drawing("b", 10);
    s.Peg("peg");
    AS_DopeSheetRenderData data;
    Compose(data, s);
    Context c;
    AS_DopeSheetRenderer r;
    r.Draw(c.ops, data, nullptr);
    EXPECT_EQ(c.Names(s), (std::vector<std::string>{"bg", "a", "b"}));
    EXPECT_EQ(gizmos.calls, std::vector<std::string>{"peg peg"});
    const auto& calls = c.canvas.calls;
    EXPECT_EQ(c.canvas.CountPrefix("ClearDepthBuffer"), 1u);
    const long depthOn = Index(calls, "SetDepthMode 10");
    // The canvas logs calls in order, so the positions show the sequence: depth mode on, then a
    // test that always passes for the background, then the single clear, and only then the test
    // that compares depths.
    const long always = Index(calls, "SetDepthTestImpl 4");
    const long clear = Index(calls, "ClearDepthBuffer");
    // The search starts at the clear, so a depth comparison set up earlier cannot satisfy the
    // check.
    const long lessEqual = Index(calls, "SetDepthTestImpl 1", size_t(clear));
    EXPECT_GE(depthOn, 0) << "depth mode switched on without clipping";
    EXPECT_GT(always, depthOn) << "elements: the test always passes";
    EXPECT_GT(clear, always);
    EXPECT_GT(lessEqual, clear) << "the peg is drawn with clipping, less or equal";
    EXPECT_GE(Index(calls, "SetDepthMode 11"), 0);

    // Background only: never cleared; drawing mode: never cleared.
    SceneBuilder only;
    only.Drawing("bg", 0, 0, 0, 2);
    AS_DopeSheetRenderData bgData;
    Compose(bgData, only);
    Context c2;
    r.Draw(c2.ops, bgData, nullptr);
    EXPECT_EQ(c2.canvas.CountPrefix("ClearDepthBuffer"), 0u);
    Context c3;
    c3.ops.SetRenderMode(true);
    // The same data is drawn a second time: drawing does not use up the records. All three layers
    // still arrive in this mode, so the missing clear is not caused by an empty draw.
    r.Draw(c3.ops, data, nullptr);
    EXPECT_EQ(c3.canvas.CountPrefix("ClearDepthBuffer"), 0u);
    EXPECT_EQ(c3.adaptor.layers.size(), 3u);
}

TEST(SceneRenderer, TheViewCameraIsHeldAndLockedLevelsAreSkippedWhilePicking)
{
    RecordingGizmos gizmos;
    SceneBuilder s;
    auto* view = s.Camera("view");
    s.Camera("other");
    auto* locked = s.Drawing("locked");
    s.Drawing("free", 5);
    locked->SetScenePlanningLock(true);
    AS_DopeSheetRenderData data;
    Compose(data, s, 0, true, view);
    // The gizmo list is checked before the picking draw further down, because that draw uses the
    // same recorder and may add to it.
    Context c;
    AS_DopeSheetRenderer r;
    // The record of the view camera is set aside in the renderer and not sent to the gizmos. It is
    // still part of the composed list, where the loop below finds it to compare matrices.
    r.m_viewCamera = view;
    r.Draw(c.ops, data, nullptr);
    EXPECT_EQ(gizmos.calls, std::vector<std::string>{"camera other"});
    EXPECT_EQ(r.m_heldRecord.m_level, view);
    const LevelInfo* held = nullptr;
    for (const LevelInfo& x : data.GetRenderingList())
        if (x.m_level == view)
            held = &x;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(r.m_heldRecord.m_levelMatrix, held->m_levelMatrix);
    EXPECT_EQ(c.Names(s), (std::vector<std::string>{"locked", "free"})) << "locked levels draw normally";

    // Locking matters only here: the same data and the same renderer now leave out the locked
    // drawing. The camera gizmos are only logged by the recorder and create no pickables, so the
    // count of one belongs to the free drawing alone.
    PickingContext p;
    r.Draw(p.ops, data, nullptr);
    EXPECT_EQ(p.Names(s), std::vector<std::string>{"free"});
    EXPECT_EQ(p.factory.asked, std::vector<std::string>{"free"}) << "one pickable per element";
    EXPECT_EQ(p.picking.GetObjectCount(), 1u);
}

TEST(SceneRenderer, CurrentLevelModesAndTheMatrixReport)
{
    SceneBuilder s;
    auto* page = s.Drawing<AS_PageLevelObj>("page", 3, 4);
    auto* bitmap = s.Drawing<AS_BitmapLevelObj>("bitmap", 30);
    s.Drawing("other", 60);
    AS_DopeSheetRenderData data;
    Compose(data, s);
    std::vector<std::string> overlayLog;
    CCanvas overlay;
    overlay.AddCanvasObj(new OverlayMark(overlayLog, "below"));
    // Two marks are added so the test can show that only the later one is used when the overlay
    // stands in for the current level.
    overlay.AddCanvasObj(new OverlayMark(overlayLog, "tool"));
    struct Case {
        int mode;
        std::vector<std::string> drawn;
        std::vector<std::string> overlay;
    };
    // For a page as the current level, mode 1 draws it as usual, mode 2 replaces it by the
    // overlay, and mode 0 leaves it out with nothing in its place. The other levels are drawn in
    // each case.
    for (const Case& k : std::vector<Case>{{1, {"page", "bitmap", "other"}, {}},
                                           {2, {"bitmap", "other"}, {"tool"}},
                                           {0, {"bitmap", "other"}, {}}}) {
        Context c;
        AS_DopeSheetRenderer r;
        r.m_currentLevel = page;
        r.m_currentLevelMode = k.mode;
        r.m_overlay = &overlay;
        overlayLog.clear();
        // It starts as identity, so the 3 and 4 found below must have been written by the
        // renderer. They are expected in all three modes, including the two in which the page
        // itself is not drawn.
        VS_Matrix reported = VS_Matrix::CreateIdentity();
        r.Draw(c.ops, data, &reported);
        EXPECT_EQ(c.Names(s), k.drawn) << "mode " << k.mode;
        EXPECT_EQ(overlayLog, k.overlay) << "mode " << k.mode;
        EXPECT_NEAR(reported.m[12], 3, 1e-4) << "the current level's matrix";
        EXPECT_NEAR(reported.m[13], 4, 1e-4);
    }
    // A bitmap as the current level is drawn whatever the mode; with the
    // draw-current-when-reporting flag clear a reported level is skipped.
    Context c;
    AS_DopeSheetRenderer r;
    // Mode 2 replaced the page above, but a bitmap as the current level is still drawn in its own
    // place. No matrix is asked for in this draw, so the reporting flag plays no part yet.
    r.m_currentLevel = bitmap;
    r.m_currentLevelMode = 2;
    r.m_overlay = &overlay;
    r.Draw(c.ops, data, nullptr);
    EXPECT_EQ(c.Names(s), (std::vector<std::string>{"page", "bitmap", "other"}));
    Context c2;
    // The flag takes effect together with a matrix to fill: the bitmap is left out, yet its matrix
    // is still reported with x = 30.
    r.m_drawCurrentWhenReporting = false;
    VS_Matrix reported;
    r.Draw(c2.ops, data, &reported);
    EXPECT_EQ(c2.Names(s), (std::vector<std::string>{"page", "other"}));
    EXPECT_NEAR(reported.m[12], 30, 1e-4);
}

TEST(SceneRenderer, OnionSkinFramesAreWashedByTheirDistance)
{
    SceneBuilder s;
    auto* a = s.Drawing("a", 0, 0, 0, 0, CM_Rgba(10, 200, 30, 255));
    AS_DopeSheetRenderData data, back2, back4, ahead1;
    // Frame 5 is the current frame, so the others lie 2 and 4 frames back and 1 ahead.
    Compose(data, s, 5);
    Compose(back2, s, 3);
    Compose(back4, s, 1);
    Compose(ahead1, s, 6);
    // The number given to Merge tells the compositions apart and is separate from the frame: index
    // 1 is frame 3, index 2 is frame 1 and index 3 is frame 6.
    data.Merge(back2, 1);
    data.Merge(back4, 2);
    data.Merge(ahead1, 3);
    std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    AS_DopeSheetRenderer::RenderFrameInfo info3;
    info3.m_projection.Scale(0.5f, 0.5f, 1);
    // The key is a frame number, not a merge index. The check at the end of the test finds this
    // projection on the second layer drawn, which is frame 3 with index 1; index 3 is frame 6 and
    // is drawn first.
    frames[3] = info3;

    const unsigned long before = uint32_t(PR_Preferences::GetInstance()->m_onionSkinColorBefore);
    const unsigned long after = uint32_t(PR_Preferences::GetInstance()->m_onionSkinColorAfter);
    const VS_RGBA white = VS_RGBA(255, 255, 255, 255);
    struct Case {
        bool shade, transparency;
        std::function<GR_GraphicOpsColorTransform*(float l, float o, unsigned long colour)> make;
    };
    std::vector<std::unique_ptr<GR_GraphicOpsColorTransform>> keep;
    // The two preferences choose the transform. Both on gives a colour wash with fading,
    // transparency alone fades only, shade alone gives the colour wash at full opacity, and with
    // neither a plain wash remains. Each entry builds the transform the renderer is expected to
    // have used.
    const std::vector<Case> cases = {
        {true, true, [&](float l, float o, unsigned long col) { return new GR_GraphicOpsColorWashColorTransform(l, col, o); }},
        {false, true, [&](float, float o, unsigned long) { return new GR_GraphicOpsAplhaWashColorTransform(o); }},
        {true, false, [&](float l, float, unsigned long col) { return new GR_GraphicOpsColorWashColorTransform(l, col, 1.0f); }},
        {false, false, [&](float l, float, unsigned long) { return new GR_GraphicOpsWashColorTransform(l); }},
    };
    for (const Case& k : cases) {
        OnionPrefs prefs(k.shade, k.transparency);
        Context c;
        const VS_Matrix projection = c.ops.GetProjectionMatrix();
        AS_DopeSheetRenderer r;
        r.m_currentLevel = a;
        VS_Matrix reported;
        r.Draw(c.ops, data, frames, &reported);
        // Frame 1 is four frames away: faded out, not drawn.
        ASSERT_EQ(c.adaptor.layers.size(), 3u) << k.shade << k.transparency;
        // The numbers fit opacity 1 - d/4 and wash 0.6 + d/8 for a distance of d frames: d = 2
        // gives 0.5 and 0.85, d = 1 gives 0.75 and 0.725. At d = 4 the opacity reaches 0, which is
        // why frame 1 adds no layer.
        std::unique_ptr<GR_GraphicOpsColorTransform> two(k.make(0.85f, 0.5f, before));
        std::unique_ptr<GR_GraphicOpsColorTransform> one(k.make(0.725f, 0.75f, after));
        std::vector<VS_RGBA> whites;
        for (const auto& l : c.adaptor.layers)
            whites.push_back(l.white);
        // Drawn in set order: equal depths, reverse composition index.
        EXPECT_EQ(whites[0], one->GetColor(0xFFFFFF)) << "one frame ahead";
        EXPECT_EQ(whites[1], two->GetColor(0xFFFFFF)) << "two frames back";
        EXPECT_EQ(whites[2], white) << "the current frame unwashed";
        EXPECT_TRUE(c.adaptor.layers[1].outline == false);
        EXPECT_EQ(c.ops.GetColorTransform(), CGraphicOps::GetDefaultColorTransform());
        EXPECT_EQ(c.ops.GetProjectionMatrix(), projection) << "the caller's matrices back";
    }
    // Frame 3 was drawn under its own projection.
    OnionPrefs prefs(true, true);
    // Notes the projection in force at each layer and then lets the base class record it as usual.
    // It has to look during the draw, because the caller's projection is back in place afterwards.
    struct ProjectionSpy : RecordingAdaptor {
        void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override
        {
            projections.push_back(ops.GetProjectionMatrix());
            RecordingAdaptor::DrawVector(ops, layer);
        }
        std::vector<VS_Matrix> projections;
    };
    Context c;
    ProjectionSpy spy;
    CGraphicOpsRend::Of(c.ops)->m_adaptor = &spy;
    AS_DopeSheetRenderer r;
    r.Draw(c.ops, data, frames, nullptr);
    ASSERT_EQ(spy.projections.size(), 3u);
    EXPECT_EQ(spy.projections[1], info3.m_projection);
    // The spy is declared after the context and is destroyed first, so the context's own adaptor
    // goes back in before the scope ends.
    CGraphicOpsRend::Of(c.ops)->m_adaptor = &c.adaptor;
}

// ---- draw strategies ----

TEST(DrawStrategies, ContextFiltersAndOwners)
{
    UR_Factory& f = UR_Factory::GetInstance();
    AS_DopeSheetRenderer one, two;
    // The loop goes one step beyond both ends of the range 0 to 9, and 6 is a gap inside it. A
    // lookup for a kind without a strategy must answer null.
    for (int kind = -1; kind <= 10; ++kind) {
        const bool exists = kind >= 0 && kind <= 9 && kind != 6;
        EXPECT_EQ(f.DrawStrategy(kind, &one, -1) != nullptr, exists) << kind;
        EXPECT_EQ(f.ComposeStrategy(kind, nullptr) != nullptr, exists) << kind;
        // The last argument to the lookup is the kind of the enclosing group, or -1 for none.
        // Inside a media group (5) only kinds 0, 1 and 7 are drawn, while inside an effect (7)
        // everything is but 3 and 4.
        const bool inMedia = kind == 0 || kind == 1 || kind == 7;
        EXPECT_EQ(f.DrawStrategy(kind, &one, 5) != nullptr, inMedia) << kind;
        const bool inEffect = exists && kind != 3 && kind != 4;
        EXPECT_EQ(f.DrawStrategy(kind, &one, 7) != nullptr, inEffect) << kind;
    }
    AS_DSDrawLevelAbstract* s = f.DrawStrategy(0, &one, -1);
    // Because one object serves every renderer, it works for whoever looked it up last. A strategy
    // must be fetched again before use and not kept while another renderer asks for the same kind.
    EXPECT_EQ(s, f.DrawStrategy(0, &two, -1)) << "one shared object per kind";
    EXPECT_EQ(s->m_renderer, &two) << "the owner is rewritten at each lookup";
    AS_DopeSheetCompositor c;
    EXPECT_EQ(f.ComposeStrategy(3, &c)->m_compositor, &c);
}

TEST(DrawStrategies, TheSelectionHighlightOnlyUnderTheDefaultTransform)
{
    SceneBuilder s;
    auto* a = s.Drawing("a");
    AS_DopeSheetRenderData data;
    Compose(data, s);
    // The selection lives in a global object that must first be given this scene and its order. It
    // is cleared at the end of the test, so that it does not go on pointing at a scene that has
    // been destroyed.
    AS_GlobalCellIteratorObservable.Initialize(&s.Scene(), s.Order());
    AS_GlobalCellIteratorObservable.SetSelection(a);
    Context c;
    AS_DopeSheetRenderer r;
    r.Draw(c.ops, data, nullptr);
    EXPECT_EQ(c.adaptor.layers[0].transform, CGraphicOps::GetDefaultColorTransform()) << "highlight off by default";
    r.m_noSelectionHighlight = false;
    r.Draw(c.ops, data, nullptr);
    // The recorder keeps its layers across draws, so index 1 belongs to the second draw and index
    // 2 to the third.
    auto* hilite = dynamic_cast<const GR_GraphicOpsHiliteColorTransform*>(c.adaptor.layers[1].transform);
    ASSERT_NE(hilite, nullptr);
    EXPECT_FLOAT_EQ(hilite->GetFactor(), 0.6f);
    EXPECT_EQ(c.ops.GetColorTransform(), CGraphicOps::GetDefaultColorTransform()) << "put back";
    GR_GraphicOpsWashColorTransform wash(0.8f);
    c.ops.SetColorTransform(&wash);
    r.Draw(c.ops, data, nullptr);
    EXPECT_EQ(c.adaptor.layers[2].transform, &wash) << "no highlight over another transform";
    // The wash is a local that is destroyed before the context, so the context must drop it here.
    c.ops.SetColorTransform(nullptr);
    AS_GlobalCellIteratorObservable.resetSelection();
    AS_GlobalCellIteratorObservable.ResetCompOrder();
}

TEST(DrawStrategies, AMediaLinkSwapsPalettesAndDrawsOnlyItsVectorBitmapAndEffectRecords)
{
    MediaDrop drop;
    SceneBuilder s;
    const CM_PaletteList* mediaPalettes = nullptr;
    AS_MediaObj* media = drop.Media("clip", 2147483000, [&](SceneBuilder& m) {
        // The media's palette list is caught while its scene is being built; it is compared by
        // address with the list in use when the inner drawing is recorded.
        mediaPalettes = m.Palettes();
        m.Drawing("inner", 10, 0, 0, 0, CM_Rgba(0, 0, 200, 255));
        m.Drawing<AS_PageLevelObj>("innerPage");
        m.Sound("innerSound");
    });
    auto* fx = s.Effect("fx", new FX_ColorTransform); // a tint without a group of its own

    auto* link = s.Link("link", media, 10, 0, 100, 20);
    s.Parent(link, fx);
    AS_DopeSheetRenderData data;
    // Sounds are requested here, so the missing inner sound is not owed to the helper's default of
    // leaving them out.
    Compose(data, s, 0, false, nullptr, true);
    Context c;
    // The scene's palettes and its id 1 are attached beforehand, so that the checks after the draw
    // can tell a true restore from a context that had none.
    c.ops.AttachPalettes(s.Palettes(), 1);
    AS_DopeSheetRenderer r;
    VS_Matrix reported;
    r.m_currentLevel = link;
    r.Draw(c.ops, data, &reported);
    ASSERT_EQ(c.Names(drop.Builder(0)), std::vector<std::string>{"inner"}) << "no page, no sound";
    EXPECT_EQ(c.adaptor.layers[0].palettes, mediaPalettes) << "the media's palettes while its records draw";
    EXPECT_EQ(c.ops.GetPalettes(), s.Palettes()) << "and the scene's again afterwards";
    EXPECT_EQ(c.ops.GetSceneId(), 1);
    // Drawn under the link's matrix.
    const VS_Matrix& model = c.adaptor.layers[0].model;
    // The inner drawing sits at x = 10 in its media and the link at (100, 20), so the matrices
    // combine to (110, 20). The reported matrix is the link's alone and stays at 100.
    EXPECT_NEAR(model.m[12], 110, 1e-3);
    EXPECT_NEAR(model.m[13], 20, 1e-3);
    EXPECT_NEAR(reported.m[12], 100, 1e-3);
    EXPECT_FALSE(r.m_inMediaGroup);
}

TEST(DrawStrategies, MediaGroupColoursFoldIntoTheMembers)
{
    MediaDrop drop;
    SceneBuilder s;
    AS_MediaObj* media = drop.Media("clip", 2147483000, [&](SceneBuilder& m) { m.Drawing("inner"); });
    s.Link("link", media);
    AS_DopeSheetRenderData data;
    Compose(data, s);
    // The link's record carries its colours; members fold add = gm·a + ga.
    LevelInfo link = *data.GetRenderingList().begin();
    link.m_colorMult[0] = 0.5f;
    link.m_colorAdd[0] = 40;
    LevelInfo* member = const_cast<LevelInfo*>(&*link.m_nested->GetRenderingList().begin());
    member->m_colorMult[0] = 0.5f;
    member->m_colorAdd[0] = 10;
    Context c;
    AS_DopeSheetRenderer r;
    // The strategy is called directly and not through the renderer's Draw, so the context it draws
    // on has to be set by hand.
    r.m_ops = &c.ops;
    UR_Factory::GetInstance().DrawStrategy(5, &r, -1)->Draw(link, nullptr, false);
    ASSERT_EQ(c.adaptor.layers.size(), 1u);
    // The factors multiply, 0.5 · 0.5 = 0.25. The group is applied after the member, so the offset
    // is 0.5 · 10 + 40 = 45; the other order would give 0.5 · 40 + 10 = 30.
    EXPECT_FLOAT_EQ(c.adaptor.layers[0].mul[0], 0.25f);
    EXPECT_FLOAT_EQ(c.adaptor.layers[0].add[0], 45.0f);
    // The colours are folded into the default transform, which is a shared object. If it were not
    // reset, the tint would carry over into whatever is drawn next.
    const GR_GraphicOpsColorTransform* d = CGraphicOps::GetDefaultColorTransform();
    EXPECT_FLOAT_EQ(d->m_mul[0], 1.0f) << "reset after the element";
    EXPECT_FLOAT_EQ(d->m_add[0], 0.0f);
}

TEST(DrawStrategies, NestedFlattenedTransformsOpenTheCanvasFlattenOnce)
{
    SceneBuilder s;
    auto* outerT = new FX_ColorTransform;
    outerT->SetFlatten(true);
    auto* innerT = new FX_ColorTransform;
    innerT->SetFlatten(true);
    auto* outer = s.Effect("outer", outerT);
    auto* inner = s.Effect("inner", innerT);
    auto* x = s.Drawing("x");
    auto* y = s.Drawing("y", 5);
    auto* z = s.Drawing("z", 9);
    // The outer effect holds the inner effect and z, and the inner one holds x and y. Both ask for
    // flattening, but only the outermost opens it on the canvas, and everything beneath it is
    // drawn within that one pass.
    s.Parent(inner, outer);
    s.Parent(x, inner);
    s.Parent(y, inner);
    s.Parent(z, outer);
    AS_DopeSheetRenderData data;
    Compose(data, s);
    Context c;
    AS_DopeSheetRenderer r;
    r.Draw(c.ops, data, nullptr);
    EXPECT_EQ(c.adaptor.Count("BeginFlatten 0"), 1u);
    EXPECT_EQ(c.adaptor.Count("EndFlatten 0 0,0,0,0"), 1u);
    // Front to back while flattening: the reverse of the set order.
    EXPECT_EQ(c.Names(s), (std::vector<std::string>{"x", "y", "z"}));
    for (const auto& l : c.adaptor.layers)
        EXPECT_TRUE(l.flatten);
    // The depth counts the groups that are open; it must be back at 0, or a later draw would take
    // itself to be nested and not open a flatten of its own.
    EXPECT_EQ(r.m_flattenDepth, 0);
}

TEST(DrawStrategies, ADropShadowWithHideElementsDrawsOnlyTheShadowAndPicksAsTheEffect)
{
    SceneBuilder s;
    auto* shadow = new FX_DropShadow;
    shadow->m_hideElements = true;
    // The lowest byte of the colour goes into channel 0: 0x203040 gives 0x40 = 64, 0x30 = 48 and
    // 0x20 = 32. An opacity of 0.5 gives 127.5 of 255, which the flatten log shows as 127.
    shadow->m_color = 0x203040;
    shadow->m_opacity = 0.5f;
    shadow->m_origin[0] = 12;
    auto* fx = s.Effect("fx", shadow);
    auto* member = s.Drawing("member");
    s.Parent(member, fx);
    AS_DopeSheetRenderData data;
    Compose(data, s);
    Context c;
    AS_DopeSheetRenderer r;
    r.Draw(c.ops, data, nullptr);
    ASSERT_EQ(c.adaptor.layers.size(), 1u) << "the shadow only";
    const auto& l = c.adaptor.layers[0];
    // A factor of 0 removes the drawing's own colour, so only the added shadow colour is left in
    // its shape.
    EXPECT_EQ(l.mul[0], 0.0f);
    EXPECT_EQ(l.add[0], float(0x40));
    EXPECT_EQ(l.add[2], float(0x20));
    EXPECT_FLOAT_EQ(l.add[3], 127.5f);
    EXPECT_NEAR(l.model.m[12], 12, 1e-4) << "moved by the shadow matrix";
    EXPECT_EQ(c.adaptor.calls.front(), "BeginFlatten 1 shadow");
    EXPECT_EQ(c.adaptor.Count("EndFlatten 1 64,48,32,127"), 1u);
    EXPECT_FALSE(c.ops.m_drawingShadow);

    // The data is not composed again: the flag is read from the effect while drawing, so the
    // change acts on the next draw.
    shadow->m_hideElements = false;
    Context both;
    r.Draw(both.ops, data, nullptr);
    EXPECT_EQ(both.adaptor.layers.size(), 2u) << "shadow, then the element";
    EXPECT_EQ(both.adaptor.layers[1].mul[0], 1.0f);

    shadow->m_hideElements = true;
    // Picking follows the hidden-elements case. The one pickable is made for the effect, so a hit
    // on the shadow leads to it and not to the member, and the flatten is opened with 0 where the
    // normal draw has 1.
    PickingContext p;
    r.Draw(p.ops, data, nullptr);
    EXPECT_EQ(p.factory.asked, std::vector<std::string>{"fx"}) << "the member picks as the effect";
    EXPECT_EQ(p.adaptor.calls.front(), "BeginFlatten 0 shadow");
    (void)member;
}

TEST(DrawStrategies, ClipsDrawTheirMatteIntoTheStencilOrNothingOrUnclipped)
{
    // Builds a clip with two branches: the matte hangs below the parameter level, and the member
    // to be clipped directly below the clip. The arguments choose the matte's depth and whether it
    // is a vector or a bitmap level.
    auto build = [](SceneBuilder& s, double matteZ, bool vectorMatte) {
        auto* clip = s.Effect("clip", new FX_ClipEffect);
        auto* param = s.Param("param");
        // The two branches create different level types, so one is cast to the shared base class
        // to give the expression a single type.
        AS_DopeSheetLevelObj* matte = vectorMatte ? static_cast<AS_DopeSheetLevelObj*>(s.Drawing("matte", 0, 0, matteZ))
                                                  : s.Drawing<AS_BitmapLevelObj>("matte", 0, 0, matteZ);
        auto* member = s.Drawing("member", 4);
        s.Parent(param, clip);
        s.Parent(matte, param);
        s.Parent(member, clip);
        s.Order()->SetSceneVisible(s.Index(param), true);
    };
    {
        SceneBuilder s;
        build(s, 0, true);
        AS_DopeSheetRenderData data;
        Compose(data, s);
        Context c;
        AS_DopeSheetRenderer r;
        r.Draw(c.ops, data, nullptr);
        // The order is essential: the matte is drawn while the stencil is open, the member only
        // after it is closed, and the stencil is cleared last so that the clip does not affect
        // later levels.
        EXPECT_EQ(c.adaptor.calls,
                  (std::vector<std::string>{"BeginStencil 1", "draw", "EndStencil", "draw", "ClearStencil"}));
        EXPECT_EQ(c.Names(s), (std::vector<std::string>{"matte", "member"}));
        const auto& m = c.adaptor.layers[0];
        // With zero alpha and a depth test that never passes, the matte leaves neither colour nor
        // depth behind; the member then draws under the usual test.
        EXPECT_EQ(m.white.alpha, 0) << "the matte only marks the stencil";
        EXPECT_EQ(m.depthTest, VS_CanvasObjBuilder::DepthNever) << "and never passes the depth test";
        EXPECT_EQ(c.adaptor.layers[1].depthTest, VS_CanvasObjBuilder::DepthAlways);
    }
    {
        SceneBuilder s;
        build(s, 25000, true); // beyond the far plane of the test projection
        AS_DopeSheetRenderData data;
        Compose(data, s);
        Context c;
        AS_DopeSheetRenderer r;
        r.Draw(c.ops, data, nullptr);
        // Compare with the next case: a vector matte that cannot be seen clips everything away, so
        // the member is missing too, and the stencil is not even opened.
        EXPECT_TRUE(c.adaptor.calls.empty()) << "a matte outside the depth range: nothing at all";
    }
    {
        SceneBuilder s;
        build(s, 0, false);
        AS_DopeSheetRenderData data;
        Compose(data, s);
        Context c;
        AS_DopeSheetRenderer r;
        r.Draw(c.ops, data, nullptr);
        // Without a vector matte there is nothing to clip by, so the member is drawn whole. The
        // bitmap matte does not appear as a picture either.
        EXPECT_EQ(c.adaptor.calls, std::vector<std::string>{"draw"}) << "no vector matte: unclipped, no stencil";
        EXPECT_EQ(c.Names(s), std::vector<std::string>{"member"});
    }
}

TEST(SceneRenderer, OnionSkinReplacesTheCurrentLevelOfTheCurrentFrameWhateverItsKind)
{
    SceneBuilder s;
    auto* bitmap = s.Drawing<AS_BitmapLevelObj>("bitmap");
    s.Drawing("other", 30);
    AS_DopeSheetRenderData data, back;
    Compose(data, s, 5);
    Compose(back, s, 4);
    // The merged data holds frame 5 as the current frame and frame 4 as its onion skin, so each
    // level has two records.
    data.Merge(back, 2);
    std::vector<std::string> overlayLog;
    CCanvas overlay;
    overlay.AddCanvasObj(new OverlayMark(overlayLog, "below"));
    overlay.AddCanvasObj(new OverlayMark(overlayLog, "tool"));
    OnionPrefs prefs(true, true);
    Context c;
    AS_DopeSheetRenderer r;
    r.m_currentLevel = bitmap;
    // In the test of the modes above, the same mode 2 left a bitmap in place. Here, with the
    // onion-skin overload and a merged frame, the overlay takes the place of its current record,
    // while its record from frame 4 is still drawn.
    r.m_currentLevelMode = 2;
    r.m_overlay = &overlay;
    std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    r.Draw(c.ops, data, frames, nullptr);
    EXPECT_EQ(overlayLog, std::vector<std::string>{"tool"}) << "the bitmap of the current frame replaced";
    // The onion skin of the bitmap (frame 4) and both frames of the other level are drawn.
    EXPECT_EQ(c.Names(s), (std::vector<std::string>{"bitmap", "other", "other"}));
}

TEST(SceneRenderer, TheDefaultGizmosDrawPegsAndCamerasAndPutTheModelMatrixBack)
{
    // The default gizmos are used only when no recorder is installed, so this also checks that the
    // earlier tests have cleared the hook.
    ASSERT_EQ(AS_DopeSheetRenderer::m_spRendering, nullptr);
    SceneBuilder s;
    // The peg lies away from the origin, so drawing it needs a model matrix other than the
    // caller's, and the comparison at the end means something.
    s.Peg("peg", 40, 10);
    s.Camera("camera");
    AS_DopeSheetRenderData data;
    Compose(data, s);
    // Confirms that both levels were composed, so that the canvas marks and the empty adaptor
    // below are not judged on an empty scene.
    ASSERT_EQ(data.GetRenderingList().size(), 2u);
    Context c;
    const VS_Matrix model = c.ops.GetModelMatrix();
    AS_DopeSheetRenderer r;
    r.Draw(c.ops, data, nullptr);
    EXPECT_GT(c.canvas.drawn.size(), 0u) << "gizmo marks drawn";
    EXPECT_EQ(c.ops.GetModelMatrix(), model);
    EXPECT_TRUE(c.adaptor.layers.empty()) << "gizmos go to the canvas, not the adaptor";
}
