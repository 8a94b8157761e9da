// The onion skin and the automatic light table drawn on the QPainter canvas,
// with a fake application render gateway: tints and fades by distance, the
// order of drawing, outlines, playback, and the light table's order.

#include "render/overlays/GR_OnionSkin.h"

#include "SceneTestSupport.h"
#include "canvas/painter/VS_CanvasCG.h"
#include "core/settings/PR_Preferences.h"
#include "render/VZSAppRenderInterface.h"

#include <gtest/gtest.h>

#include <cmath>

using st::SceneBuilder;

namespace {

// The application's switches, installed for one test.
struct FakeApp : VZSAppRenderInterface {
    // SetInstance hands back the gateway that was installed before, and the destructor reinstalls
    // it. The switches start with playback off, no drawings asked for and the light table off, so
    // a test sets just what it needs.
    FakeApp() { previousApp = SetInstance(this); }
    ~FakeApp() override { SetInstance(previousApp); }
    bool InPlayback() const override { return playback; }
    int GetOnionSkinPreviousDrawing() const override { return before; }
    int GetOnionSkinNextDrawing() const override { return after; }
    bool AutoLightTableEnabled() const override { return lightTable; }
    bool playback = false;
    int before = 0, after = 0;
    bool lightTable = false;
    VZSAppRenderInterface* previousApp = nullptr;
};

struct Prefs {
    // The preferences are a process-wide singleton, so the values are saved before being
    // overwritten and put back on destruction. Objects of this type may nest as long as they end
    // in reverse order, as block scopes ensure.
    Prefs(bool shade, bool transparency, bool outline, bool altShade = true)
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        saved = *p;
        p->m_enableOSShade = shade;
        p->m_enableOSTransparency = transparency;
        p->m_outlineOnOnionSkin = outline;
        p->m_enableALTShade = altShade;
        // Two different tints, so that a mix-up of the drawings before and after the current one
        // shows in the pixels.
        p->m_onionSkinColorBefore = 0x0000FF;
        p->m_onionSkinColorAfter = 0x00FF00;
    }
    ~Prefs()
    {
        PR_Preferences* p = PR_Preferences::GetInstance();
        p->m_enableOSShade = saved.m_enableOSShade;
        p->m_enableOSTransparency = saved.m_enableOSTransparency;
        p->m_outlineOnOnionSkin = saved.m_outlineOnOnionSkin;
        p->m_enableALTShade = saved.m_enableALTShade;
        p->m_onionSkinColorBefore = saved.m_onionSkinColorBefore;
        p->m_onionSkinColorAfter = saved.m_onionSkinColorAfter;
    }
    struct {
        bool m_enableOSShade, m_enableOSTransparency, m_outlineOnOnionSkin, m_enableALTShade;
        int m_onionSkinColorBefore, m_onionSkinColorAfter;
        // Copies just the six fields that the constructor changes. A further preference set there
        // needs a field here and a line in the destructor too, or its value leaks into later
        // tests.
        void operator=(const PR_Preferences& p)
        {
            m_enableOSShade = p.m_enableOSShade;
            m_enableOSTransparency = p.m_enableOSTransparency;
            m_outlineOnOnionSkin = p.m_outlineOnOnionSkin;
            m_enableALTShade = p.m_enableALTShade;
            m_onionSkinColorBefore = p.m_onionSkinColorBefore;
            m_onionSkinColorAfter = p.m_onionSkinColorAfter;
        }
    } saved;
};

// The same colour in two types: the drawings are painted with the first and the expected pixels
// are computed from the second, so they must be changed together.
const CM_Rgba kInk(200, 40, 40, 255);
const VS_RGBA kInkRgba(200, 40, 40, 255);

// A filled square of side 2 half at (cx, cy), painted in colour.
GR_VectorDrawingObj* Square(double cx, double cy, double half, CM_Color* colour)
{
    auto* drawing = new GR_VectorDrawingObj;
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(drawing);
    GR_Layer* layer = rt::AddLayer(*drawing);
    const GR_LineStyle thin(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true);
    GR_StrokeData data;
    // The fifth point repeats the first to close the outline. Without it the stroke encloses no
    // area, and there is no face to paint.
    for (const GR_Point2d& p : std::vector<GR_Point2d>{{cx - half, cy - half},
                                                       {cx + half, cy - half},
                                                       {cx + half, cy + half},
                                                       {cx - half, cy + half},
                                                       {cx - half, cy - half}})
        data.Append(p, true);
    data.SetLineStyle(thin);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(data, layer);
    // The face is looked up after the operation has ended, because the fill operation is what
    // turns the inserted stroke into contours.
    access.EndOperations(true);
    if (const GR_Contour* face = rt::FaceAt(layer, GR_Point2d(cx, cy)))
    {
        // The paint refers to the colour by its id, not by its value, so the drawing shows the
        // right ink only with the scene's palettes attached to the graphic ops.
        UT_SharedPtr<GR_Color> paint = GR_Color::CreateWith(colour->GetColorId());
        access.SetContourColor(const_cast<GR_Contour*>(face), paint);
    }
    return drawing;
}

// One element whose frame f holds a square at x = Spot(f) (frames listed),
// the global cursor on it at frame current.
struct OnionScene {
    static constexpr unsigned W = 220, H = 40;
    // Frame 0 sits at x = 15, frame 3 at 90 and frame 7 at 190. With squares 12 wide and 25 apart,
    // neighbours never overlap, and the last one ends at 196, inside the canvas width of 220.
    static int Spot(int frame) { return 15 + 25 * frame; }

    OnionScene(const std::vector<int>& frames, int current, bool sameSpot = false)
    {
        // This first drawing is exposed at frame 0 for one frame. The loop below puts a new
        // drawing into each listed cell, and frame 0 is in every list used here, so this one gives
        // up its place.
        level = s.Drawing("A", 0, 0, 0, 0, kInk, 6, 1);
        CM_Color* colour = s.Colour(kInk);
        for (int f : frames) {
            const DopeSheetDrawingId id = level->CreateDrawing();
            level->GetDrawing(id)->SetDrawingObj(Square(sameSpot ? Spot(0) : Spot(f), 20, 6, colour));
            // One cell per drawing, so the distance in frames equals the distance in drawings,
            // which is how the tests count.
            level->SetCellDrawingId(id, static_cast<unsigned>(f), 1);
        }
        // The order has to be set before the position, because the position names the element by
        // its index in that order.
        AS_GlobalCellIteratorObservable.Initialize(&s.Scene(), s.Order());
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            current, AS_COVisIdx(AS_GlobalCellIteratorObservable.GetSelectionGroup(), s.Index(level)));
        canvas.Create(W, H, 32);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        // At scale 1 a scene unit is a pixel, so Spot(f) serves both as the drawing's x and as the
        // pixel column read back.
        rt::Place(ops, W, H, 1.0);
        ops.AttachPalettes(s.Palettes(), 0);
    }
    ~OnionScene()
    {
        // The iterator is global and was given this object's scene and order. The destructor body
        // runs before the members are destroyed, so the iterator is reset while they still exist.
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
    }
    template <class Control>
    void Draw()
    {
        Control control;
        // The canvas is attached just for the length of the draw. Afterwards the colour transform
        // must be the default again, or the last tint would colour whatever is drawn next with the
        // same ops.
        rt::Attach(ops, &canvas);
        ASSERT_TRUE(canvas.BeginDraw(true, true, false));
        control.Draw(ops);
        canvas.EndDraw(false);
        rt::Attach(ops, nullptr);
        EXPECT_EQ(ops.GetColorTransform(), CGraphicOps::GetDefaultColorTransform()) << "transform put back";
    }
    QRgb At(int x, int y) const { return canvas.GetImage().pixel(x, y); }
    QRgb AtFrame(int f) const { return At(Spot(f), 20); }

    SceneBuilder s;
    AS_VectorGraphicLevelObj* level = nullptr;
    VS_CanvasCG canvas{W, H, false};
    CGraphicOps ops;
};

// The ink under a transform, laid over white.
QRgb Over(QRgb below, VS_RGBA c)
{
    // Plain source-over blending with rounding. For example, a channel of 200 at alpha 128 over
    // 255 gives 200 * 0.502 + 255 * 0.498, about 227; alpha 255 returns the top colour, and alpha
    // 0 the one below.
    const double a = c.alpha / 255.0;
    auto mix = [&](int top, int under) { return int(std::lround(top * a + under * (1 - a))); };
    return qRgb(mix(c.red, qRed(below)), mix(c.green, qGreen(below)), mix(c.blue, qBlue(below)));
}

VS_RGBA Ink() { return kInkRgba; }

void ExpectNear(QRgb actual, QRgb expected, const char* what)
{
    // Each channel may differ by up to 3, which leaves room for the painter's rounding when it
    // blends. The first check prints both colours in full, so the other two print only the label.
    EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), 3)
        << what << ": " << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual) << " expected "
        << qRed(expected) << "," << qGreen(expected) << "," << qBlue(expected);
    EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), 3) << what;
    EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), 3) << what;
}

const QRgb kWhite = qRgb(255, 255, 255);

} // namespace

TEST(OnionSkin, FactorsStayWithinZeroAndOne)
{
    // The wash grows by 0.125 a step from 0.725 and is held at 1: distance 4 would give 1.1. The
    // alpha falls by 0.25 a step from 0.75 and is held at 0: distance 5 would give -0.25.
    const float wash[] = {0.725f, 0.85f, 0.975f, 1.0f, 1.0f, 1.0f};
    const float alpha[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_FLOAT_EQ(COnionSkinControl::WashFactor(n), wash[n - 1]) << n;
        EXPECT_FLOAT_EQ(COnionSkinControl::AlphaFactor(n), alpha[n - 1]) << n;
    }
}

TEST(OnionSkin, DrawingsBeforeAndAfterAreTintedAndFadedByDistance)
{
    Prefs prefs(true, true, false);
    FakeApp app;
    app.before = 3;
    app.after = 3;
    // With frame 3 current and three drawings asked for on each side, frames 2 and 4 are at
    // distance 1, 1 and 5 at distance 2, and 0 and 6 at distance 3. Matching rows differ only in
    // the tint.
    OnionScene scene({0, 1, 2, 3, 4, 5, 6}, 3);
    scene.Draw<COnionSkinControl>();
    const struct {
        int frame;
        float w, a;
        unsigned long tint;
    } rows[] = {{2, 0.725f, 0.75f, 0x0000FF}, {1, 0.85f, 0.5f, 0x0000FF}, {0, 0.975f, 0.25f, 0x0000FF},
                {4, 0.725f, 0.75f, 0x00FF00}, {5, 0.85f, 0.5f, 0x00FF00}, {6, 0.975f, 0.25f, 0x00FF00}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frame);
        GR_GraphicOpsColorWashColorTransform t(r.w, r.tint, r.a);
        ExpectNear(scene.AtFrame(r.frame), Over(kWhite, t.ApplyColorTransform(Ink())), "tinted");
        // The near check tolerates small differences, so this one separately rules out a square
        // that was not drawn.
        EXPECT_NE(scene.AtFrame(r.frame), kWhite);
    }
    EXPECT_EQ(scene.AtFrame(3), kWhite) << "the current drawing is not drawn here";

    // Shade only: full alpha; transparency only: the ink faded; neither: washed.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // Overrides the outer preferences for one pass and gives them back at its end. Modes 0 and
        // 1 switch on one preference each, and mode 2 none.
        Prefs other(mode == 0, mode == 1, false);
        // Frame 1 is two drawings before the current frame 3, so the factors are 0.85 for the wash
        // and 0.5 for the alpha. Each mode uses only the factors that its switches allow.
        OnionScene again({0, 1, 2, 3}, 3);
        again.Draw<COnionSkinControl>();
        std::unique_ptr<GR_GraphicOpsColorTransform> t;
        if (mode == 0)
            t = std::make_unique<GR_GraphicOpsColorWashColorTransform>(0.85f, 0x0000FF, 1.0f);
        else if (mode == 1)
            t = std::make_unique<GR_GraphicOpsAplhaWashColorTransform>(0.5f);
        else
            t = std::make_unique<GR_GraphicOpsWashColorTransform>(0.85f);
        ExpectNear(again.AtFrame(1), Over(kWhite, t->ApplyColorTransform(Ink())), "distance 2");
    }
}

TEST(OnionSkin, FarthestIsDrawnFirst)
{
    Prefs prefs(true, true, false);
    FakeApp app;
    app.before = 2;
    // Frames 0 and 1 hold squares on the same spot; the current is frame 2.
    OnionScene scene({0, 1, 2}, 2, true);
    scene.Draw<COnionSkinControl>();
    // Frame 1, at distance 1, gives the near ink; frame 0, at distance 2, the far one. Both are
    // translucent, so the order in which they are laid down changes the result.
    const VS_RGBA nearInk = GR_GraphicOpsColorWashColorTransform(0.725f, 0x0000FF, 0.75f).ApplyColorTransform(Ink());
    const VS_RGBA farInk = GR_GraphicOpsColorWashColorTransform(0.85f, 0x0000FF, 0.5f).ApplyColorTransform(Ink());
    const QRgb farFirst = Over(Over(kWhite, farInk), nearInk);
    const QRgb nearFirst = Over(Over(kWhite, nearInk), farInk);
    // The comparison below accepts 3 per channel, 9 in all. Requiring the two orders to differ by
    // more than 12 ensures that the wrong order cannot pass.
    ASSERT_GT(std::abs(qRed(farFirst) - qRed(nearFirst)) + std::abs(qGreen(farFirst) - qGreen(nearFirst)) +
                  std::abs(qBlue(farFirst) - qBlue(nearFirst)),
              12);
    ExpectNear(scene.AtFrame(0), farFirst, "nearer on top");
}

TEST(OnionSkin, TwoAskedOneExistingShowsOneAtDistanceOne)
{
    Prefs prefs(true, true, false);
    FakeApp app;
    app.before = 2;
    // Only frame 0 precedes the current frame. Distance is counted outwards from the current
    // drawing, so it gets the factors 0.725 and 0.75 of distance 1, not those of the second
    // drawing asked for.
    OnionScene scene({0, 1}, 1);
    scene.Draw<COnionSkinControl>();
    GR_GraphicOpsColorWashColorTransform t(0.725f, 0x0000FF, 0.75f);
    ExpectNear(scene.AtFrame(0), Over(kWhite, t.ApplyColorTransform(Ink())), "distance 1");
}

TEST(OnionSkin, OutlinesOnAndOff)
{
    FakeApp app;
    app.before = 1;
    {
        Prefs prefs(true, true, false);
        OnionScene scene({0, 1}, 1);
        scene.Draw<COnionSkinControl>();
        EXPECT_NE(scene.AtFrame(0), kWhite) << "filled with the tint";
    }
    {
        Prefs prefs(true, true, true);
        OnionScene scene({0, 1}, 1);
        scene.Draw<COnionSkinControl>();
        EXPECT_EQ(scene.AtFrame(0), kWhite) << "only the outline";
        // The outline's left edge at x = Spot(0) - 6, in the tint.
        bool tinted = false;
        // The edge is at x = 15 - 6 = 9, and columns 7 to 11 are searched because the exact column
        // a thin line lands on depends on rasterising. Row 20 is the square's middle, away from
        // its horizontal edges.
        for (int x = OnionScene::Spot(0) - 8; x <= OnionScene::Spot(0) - 4; ++x) {
            const QRgb c = scene.At(x, 20);
            tinted = tinted || (c != kWhite && qRed(c) > qGreen(c) && qRed(c) > qBlue(c));
        }
        EXPECT_TRUE(tinted);
    }
}

TEST(OnionSkin, BeyondFourDrawingsNothingInvalidIsDrawn)
{
    FakeApp app;
    app.before = 6;
    // Both settings are needed: with transparency off a drawing is painted at full alpha, so
    // distant drawings must vanish by their distance and not merely by being painted transparent.
    for (bool transparency : {true, false}) {
        SCOPED_TRACE(transparency);
        Prefs prefs(true, transparency, false);
        // Frame 7 is current, so frames 6, 5 and 4 are at distances 1 to 3 and still show. Frame 0
        // is at distance 7, one more than the six asked for.
        OnionScene scene({0, 1, 2, 3, 4, 5, 6, 7}, 7);
        scene.Draw<COnionSkinControl>();
        // Distances 4 to 6 (frames 3, 2, 1) have faded to nothing.
        for (int f : {1, 2, 3})
            EXPECT_EQ(scene.AtFrame(f), kWhite) << f;
        EXPECT_NE(scene.AtFrame(4), kWhite) << "distance 3 still shows";
        EXPECT_EQ(scene.AtFrame(0), kWhite) << "beyond the count";
    }
}

TEST(OnionSkin, NothingDuringPlaybackOrWithoutCountsOrGateway)
{
    Prefs prefs(true, true, false);
    {
        // This block has to stand before the FakeApp below, since it needs the state in which no
        // gateway has been installed by the test.
        OnionScene scene({0, 1}, 1);
        scene.Draw<COnionSkinControl>(); // no gateway installed
        EXPECT_EQ(scene.AtFrame(0), kWhite);
    }
    FakeApp app;
    app.before = 1;
    app.playback = true;
    OnionScene scene({0, 1}, 1);
    scene.Draw<COnionSkinControl>();
    EXPECT_EQ(scene.AtFrame(0), kWhite);
    // Playback is switched off again so that the count of 0 is the only thing left that can stop
    // the drawing.
    app.playback = false;
    app.before = 0;
    scene.Draw<COnionSkinControl>();
    EXPECT_EQ(scene.AtFrame(0), kWhite);
}

// ---- automatic light table ----

namespace {

// Three elements drawing one square each on the same spot; c is current.
struct TableScene {
    TableScene()
    {
        // The elements are created in reverse, C first, so that A ends up at index 0. The test of
        // the wash asserts this before relying on A being on top.
        c = s.Drawing("C", 0, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 10);
        b = s.Drawing("B", 0, 0, 0, 0, CM_Rgba(0, 160, 0, 255), 10);
        a = s.Drawing("A", 0, 0, 0, 0, kInk, 10); // index 0: first of the order
        AS_GlobalCellIteratorObservable.Initialize(&s.Scene(), s.Order());
        AS_GlobalCellIteratorObservable.BeginVisibleFullIteration(true);
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            2, AS_COVisIdx(AS_GlobalCellIteratorObservable.GetSelectionGroup(), s.Index(c)));
        canvas.Create(60, 60, 32);
        canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
        // Puts the scene's origin at pixel (30, 30). All three squares are centred on the origin,
        // so that single pixel tells which element was drawn last.
        rt::Place(ops, 60, 60, 1.0, 30, 30);
        ops.AttachPalettes(s.Palettes(), 0);
    }
    ~TableScene()
    {
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
    }
    // Returns the centre pixel. The inks are opaque, so it shows the topmost element alone, and
    // elements beneath it cannot be told from it.
    QRgb Draw()
    {
        CAutoLightTableControl control;
        rt::Attach(ops, &canvas);
        canvas.BeginDraw(true, true, false);
        control.Draw(ops);
        canvas.EndDraw(false);
        rt::Attach(ops, nullptr);
        EXPECT_EQ(ops.GetColorTransform(), CGraphicOps::GetDefaultColorTransform());
        return canvas.GetImage().pixel(30, 30);
    }
    SceneBuilder s;
    AS_VectorGraphicLevelObj *a = nullptr, *b = nullptr, *c = nullptr;
    VS_CanvasCG canvas{60, 60, false};
    CGraphicOps ops;
};

} // namespace

TEST(AutoLightTable, OtherElementsWashedFirstOnTop)
{
    Prefs prefs(true, true, false, true);
    FakeApp app;
    app.lightTable = true;
    TableScene scene;
    ASSERT_EQ(scene.s.Index(scene.a), 0);
    GR_GraphicOpsWashColorTransform wash(0.6f);
    // A comes first in the order and is painted last, over B. C is the current element and is left
    // to the normal drawing.
    ExpectNear(scene.Draw(), Over(kWhite, wash.ApplyColorTransform(Ink())), "A washed, on top");
    // Without the shade preference: unwashed.
    PR_Preferences::GetInstance()->m_enableALTShade = false;
    ExpectNear(scene.Draw(), Over(kWhite, Ink()), "A unwashed");
}

TEST(AutoLightTable, OffUnlessEnabledOrPlayingBack)
{
    Prefs prefs(true, true, false, true);
    // The scene is built before the gateway so that the first draw runs without one. The same
    // scene then serves for the switched-off and the playback case.
    TableScene scene;
    EXPECT_EQ(scene.Draw(), kWhite) << "no gateway";
    FakeApp app;
    EXPECT_EQ(scene.Draw(), kWhite) << "switched off";
    // Playback shows every other element unwashed even with the table off.
    app.playback = true;
    // The shade preference is still on here, so the unwashed ink shows that playback overrides it
    // as well as the light table switch.
    ExpectNear(scene.Draw(), Over(kWhite, Ink()), "playback");
}

TEST(AutoLightTable, TheCurrentElementIsLeftOut)
{
    // The light table's shade is off, so the expected pixel is B's plain colour with no transform
    // to compute.
    Prefs prefs(true, true, false, false);
    FakeApp app;
    app.lightTable = true;
    TableScene scene;
    // A is made current: B (next in the order) shows on top of C.
    AS_GlobalCellIteratorObservable.SetCurrentPos(
        2, AS_COVisIdx(AS_GlobalCellIteratorObservable.GetSelectionGroup(), scene.s.Index(scene.a)));
    // The pixel would be A's ink if the current element were drawn, and C's blue if the order were
    // reversed.
    ExpectNear(scene.Draw(), qRgb(0, 160, 0), "B");
}
