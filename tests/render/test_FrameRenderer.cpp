// The frame renderer and the single-drawing and media helpers, with the
// software renderer on QImage canvases.

#include "render/SceneTestSupport.h"
#include "render/SoftwareTestSupport.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "render/VL_View.h"
#include "render/frame/VS_FrameRenderer.h"
#include "render/scene/AS_DopeSheetRenderData.h"

#include <gtest/gtest.h>

using namespace st;

namespace {

// Counts the images it frames.
struct CountingRenderer : SR_BitMapRenderer {
    CountingRenderer() : SR_BitMapRenderer(false, true, false, false, true, true, false) {}
    void StartNewImage() override
    {
        // Noted before the base class does the work. The base call stays, because the tests also
        // read the pixels of the finished image.
        calls.push_back("start");
        SR_BitMapRenderer::StartNewImage();
    }
    void FinishImage() override
    {
        calls.push_back("finish");
        SR_BitMapRenderer::FinishImage();
    }
    // Names rather than a number, so that a wrong order or a missing "finish" shows up as well as
    // a wrong count.
    std::vector<std::string> calls;
};

// Counts the frames begun and ended on it.
struct CountingCanvas : SR_BitMapCanvasQImage {
    bool BeginDraw(bool back, bool clear, bool copy) override
    {
        ++begins;
        return SR_BitMapCanvasQImage::BeginDraw(back, clear, copy);
    }
    void EndDraw(bool swap) override
    {
        ++ends;
        SR_BitMapCanvasQImage::EndDraw(swap);
    }
    // Counted apart, so that a frame begun but never ended is noticed. Both run on across several
    // renders of the same canvas.
    int begins = 0, ends = 0;
};

// The pixel checks spell these colours out again as qRgb values, so a change here has to be made
// there too.
const CM_Rgba kRed(220, 30, 30, 255);
const CM_Rgba kBlue(30, 30, 220, 255);

// Counts the pixels of one row that match the colour within a distance of 2. Blended pixels at an
// edge fall outside that, which is why callers allow a difference of 1 in the width.
int Covered(const QImage& image, int row, QRgb colour)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += sw::Distance(image.pixel(x, row), colour) <= 2;
    return n;
}

} // namespace

TEST(FrameRenderer, SetupSizesTheCanvasAndKeepsTheFirstAdaptor)
{
    VS_FrameRenderer fr;
    EXPECT_EQ(fr.GetCanvasSize(), std::make_pair(0u, 0u));
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer first(false, false, false, false, true, true, false);
    SR_BitMapRenderer second(false, false, false, false, true, true, false);
    fr.Setup(true, 64, 48, &canvas, nullptr, &first, 32);
    EXPECT_EQ(fr.GetCanvasSize(), std::make_pair(64u, 48u));
    ASSERT_NE(canvas.GetImage(), nullptr);
    EXPECT_EQ(canvas.GetImage()->size(), QSize(64, 48));
    CGraphicOps* ops = fr.GetGraphicOps();
    ASSERT_NE(ops, nullptr);
    CGraphicOpsRend* part = CGraphicOpsRend::Of(*ops);
    EXPECT_EQ(part->m_adaptor, &first);
    EXPECT_TRUE(part->m_frameRender);
    EXPECT_EQ(part->m_view, fr.GetView());
    EXPECT_FALSE(ops->IsInDrawingMode());
    EXPECT_EQ(ops->GetWindowCoord(), UT_Rect(0, 0, 64, 48));
    // The ratio is divided in float and then widened. Dividing 64.0 by 48.0 in double would differ
    // from it by about 4e-8, too much for this comparison.
    EXPECT_DOUBLE_EQ(fr.GetView()->GetAspectRatio(), double(64.0f / 48.0f));

    // A second setup takes the new size but not the new adaptor: the render context made by the
    // first call is kept, and with it the adaptor named there.
    fr.Setup(true, 32, 40, &canvas, nullptr, &second, 32);
    EXPECT_EQ(fr.GetGraphicOps(), ops) << "the first render context stays";
    EXPECT_EQ(part->m_adaptor, &first);
    EXPECT_EQ(fr.GetCanvasSize(), std::make_pair(32u, 40u));

    VS_FrameRenderer screen;
    SR_BitMapCanvasQImage other;
    // With no adaptor given, the render part falls back to the default renderer.
    screen.Setup(true, 8, 8, &other, nullptr, nullptr, 32);
    EXPECT_EQ(CGraphicOpsRend::Of(*screen.GetGraphicOps())->m_adaptor, CGraphicOpsRend::DefaultRenderer());
}

TEST(FrameRenderer, ViewsItMakesAreItsOwnAndCallersViewsAreNot)
{
    SR_BitMapCanvasQImage canvas;
    // Declared outside the inner block so that it is still there after the renderer has been
    // destroyed.
    VL_DrawingView mine;
    {
        VS_FrameRenderer fr;
        fr.Setup(true, 64, 32, &canvas, nullptr, nullptr, 32);
        ASSERT_TRUE(fr.OwnsView());
        auto* camera = dynamic_cast<VL_CameraView*>(fr.GetView());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->CurrentViewPoint().baseZoom, 1.0);
        EXPECT_EQ(camera->AlternateViewPoint().baseZoom, 1.0);

        // The made view is replaced (and deleted: the sanitizer sees leaks).
        fr.Setup(true, 64, 32, &canvas, &mine, nullptr, 32);
        EXPECT_EQ(fr.GetView(), &mine);
        EXPECT_FALSE(fr.OwnsView());
        EXPECT_DOUBLE_EQ(mine.GetAspectRatio(), 2.0);
        EXPECT_EQ(CGraphicOpsRend::Of(*fr.GetGraphicOps())->m_view, &mine);
        // Setting up again with the view already in use must leave it in place and not treat it as
        // one to be replaced.
        fr.Setup(true, 64, 32, &canvas, &mine, nullptr, 32);
        EXPECT_EQ(fr.GetView(), &mine);
    }
    // The caller's view outlives the renderer.
    mine.SetAspectRatio(3.0);
    EXPECT_DOUBLE_EQ(mine.GetAspectRatio(), 3.0);

    VS_FrameRenderer drawing;
    // Without camera mode the renderer makes a drawing view instead of a camera view, with a field
    // size of 5000.
    drawing.Setup(false, 10, 10, &canvas, nullptr, nullptr, 32);
    auto* view = dynamic_cast<VL_DrawingView*>(drawing.GetView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_fieldSize, 5000);
    EXPECT_TRUE(drawing.GetGraphicOps()->IsInDrawingMode());
}

TEST(FrameRenderer, SceneBackgroundIsTransparentAndEveryLevelConsidered)
{
    SceneBuilder s;
    auto* hidden = s.Drawing("hidden", 0, 0, 0, 0, kRed, 500);
    s.Scene().SetCurrentCamera(s.Camera("camera"));
    s.Scene().SetBackgroundColor(VS_RGBA(10, 20, 30, 255));
    // The level is switched off in the scene's own order. The frame renderer works on a copy in
    // which every level is switched on again, so the drawing must still appear.
    s.Order()->SetConsidered(s.Index(hidden), false);

    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(false, false, false, false, true, true, false);
    VS_FrameRenderer fr;
    fr.Setup(true, 64, 48, &canvas, nullptr, &renderer, 32);
    fr.SetRenderScene(&s.Scene());
    // The colour is taken over from the scene, but alpha 255 becomes 0.
    EXPECT_EQ(canvas.GetBackground(), VS_RGBA(10, 20, 30, 0));
    ASSERT_NE(fr.GetCompositionOrder(), nullptr);
    ASSERT_NE(fr.GetCompositionOrder(), s.Order());
    EXPECT_FALSE(s.Order()->IsConsidered(s.Index(hidden))) << "the scene's own order is untouched";
    for (int i = 0; i < fr.GetCompositionOrder()->GetSize(); ++i)
        EXPECT_TRUE(fr.GetCompositionOrder()->IsConsidered(i));

    // Composed from the scene's own order the level would not show.
    {
        AS_DopeSheetCompositor compositor;
        AS_DopeSheetRenderData data;
        // The counterpart to the render below: composed from the untouched order, the data names
        // at most the camera. The red pixel found later can therefore come only from the
        // renderer's copy.
        compositor.Compose(&data, s.Order(), 0, DopeSheetLevelId(-1),
                           dynamic_cast<AS_CameraLevelObj*>(s.Scene().GetCurrentCamera()), false, false, false, true,
                           VL_ViewType::CameraView);
        EXPECT_TRUE(Names(data).empty() || Names(data) == std::vector<std::string>{"camera"});
    }
    fr.Render(0);
    EXPECT_LE(sw::Distance(canvas.GetImage()->pixel(32, 24), qRgb(220, 30, 30)), 2);
    // The corner shows the background's colour although its alpha is 0, since the distance is
    // taken on the image's colour.
    EXPECT_LE(sw::Distance(canvas.GetImage()->pixel(1, 1), qRgb(10, 20, 30)), 2);

    // The same scene again changes nothing; null releases the copy.
    AS_SPCompositionOrder* copy = fr.GetCompositionOrder();
    fr.SetRenderScene(&s.Scene());
    EXPECT_EQ(fr.GetCompositionOrder(), copy);
    fr.SetRenderScene(nullptr);
    EXPECT_EQ(fr.GetCompositionOrder(), nullptr);
    EXPECT_EQ(fr.GetRenderScene(), nullptr);
}

// Without a scene a render is the empty frame: begun, framed, ended.
TEST(FrameRenderer, RenderWithoutSceneGivesTheEmptyFrame)
{
    for (bool cameraMode : {true, false}) {
        CountingCanvas canvas;
        CountingRenderer renderer;
        VS_FrameRenderer fr;
        fr.Setup(cameraMode, 16, 16, &canvas, nullptr, &renderer, 32);
        // Set after the setup; with no scene to supply a background, this colour must come out
        // unchanged.
        canvas.SetBackground(VS_RGBA(0, 128, 0, 255));
        fr.Render(3);
        EXPECT_EQ(canvas.begins, 1);
        EXPECT_EQ(canvas.ends, 1);
        EXPECT_EQ(renderer.calls, (std::vector<std::string>{"start", "finish"}));
        EXPECT_EQ(canvas.GetImage()->pixel(8, 8), qRgb(0, 128, 0));
        // An iterator that was never given a scene goes through the other overload and also yields
        // an empty frame. The counters go on from the first render, hence 2 frames and 4 calls.
        AS_CellIterator it;
        fr.Render(it);
        EXPECT_EQ(canvas.begins, 2);
        EXPECT_EQ(canvas.ends, 2);
        EXPECT_EQ(renderer.calls.size(), 4u);
    }
}

// A 100 x 100 software frame of the scene in drawing mode, one unit a pixel.
struct DrawingModeFrame {
    explicit DrawingModeFrame(SceneBuilder& s)
    {
        view.m_fieldSize = 100;
        // A base zoom of 1.0 removes the margin a drawing view otherwise leaves, so 100 field
        // units fall on exactly 100 pixels.
        view.CurrentViewPoint().baseZoom = 1.0;
        fr.Setup(false, 100, 100, &canvas, &view, &renderer, 32);
        fr.SetRenderScene(&s.Scene());
    }
    SR_BitMapCanvasQImage canvas;
    CountingRenderer renderer;
    VL_DrawingView view;
    // Declared last and so destroyed first, while the canvas, renderer and view it was given still
    // exist.
    VS_FrameRenderer fr;
};

TEST(FrameRenderer, DrawingModeDrawsTheVisibleLevels)
{
    SceneBuilder s;
    // Drawing mode ignores the elements' places: both drawings are centred.
    s.Drawing("small", 25, 0, 0, 0, kRed, 10);
    s.Drawing("large", -25, 0, 0, 0, kBlue, 30);
    DrawingModeFrame frame(s);
    // The names bind to the members in their order of declaration, so reordering or adding members
    // in the frame struct breaks this line.
    auto& [canvas, renderer, view, fr] = frame;
    EXPECT_EQ(fr.GetCompositionOrder(), nullptr) << "no copy in drawing mode";
    fr.Render(0);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"start", "finish"}));
    const QImage& image = *canvas.GetImage();
    // Entries first to last: the first added (the last entry) lies on top.
    EXPECT_LE(sw::Distance(image.pixel(50, 50), qRgb(220, 30, 30)), 2);
    // Around the centre at 50 the red square reaches 10 pixels and the blue one 30. Pixels 70 and
    // 28 lie 20 and 22 away, outside the red and inside the blue.
    EXPECT_LE(sw::Distance(image.pixel(70, 50), qRgb(30, 30, 220)), 2);
    EXPECT_LE(sw::Distance(image.pixel(28, 50), qRgb(30, 30, 220)), 2);
    const VS_RGBA bg = s.Scene().GetBackgroundColor();
    EXPECT_EQ(image.pixel(5, 5), qRgb(bg.red, bg.green, bg.blue)) << "the scene's background";
}

// Drawing mode, by cell iterator: the selected levels only, the first on top.
TEST(FrameRenderer, CellIteratorRendersItsSelectedLevels)
{
    SceneBuilder s;
    s.Drawing("unselected", 0, 0, 0, 0, kRed, 40);
    s.Drawing("second", 0, 0, 0, 0, kBlue, 30);
    s.Drawing("first", 0, 0, 0, 0, CM_Rgba(30, 160, 30, 255), 15);
    AS_CellIterator it(&s.Scene(), s.Order());
    // The selection covers levels 0 and 1. A drawing added later goes in front in the order, so
    // these are "first" and "second", and "unselected" is level 2.
    it.SetSelection(AS_COVisIdx::AllGroup, 0, 0, 0, 1);
    ASSERT_TRUE(it.FirstLevel());
    ASSERT_EQ(NameOfLevel(it.GetCurrentLevelPtr()), "first");

    DrawingModeFrame frame(s);
    auto& [canvas, renderer, view, fr] = frame;
    fr.Render(it);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"start", "finish"}));
    const QImage& image = *canvas.GetImage();
    EXPECT_LE(sw::Distance(image.pixel(50, 50), qRgb(30, 160, 30)), 2);
    EXPECT_LE(sw::Distance(image.pixel(75, 50), qRgb(30, 30, 220)), 2);
    // The unselected square would reach from 10 to 90 and the blue one ends at 80, so pixel 85
    // would be red if the selection were ignored.
    EXPECT_GT(sw::Distance(image.pixel(85, 50), qRgb(220, 30, 30)), 100) << "not selected";
    EXPECT_EQ(NameOfLevel(it.GetCurrentLevelPtr()), "first") << "the caller's iterator is not moved";
}

// ---- single drawings ----

TEST(RenderUtil, DrawingsAreFramedOnTheirBounds)
{
    rt::Palettes pal;
    sw::Art art;
    // The ring is 300 wide and 200 high, so the width decides the framing. The paint is then
    // placed at the origin, inside the ring.
    rt::AddRing(art.layer, {{-150, -100}, {150, -100}, {150, 100}, {-150, 100}});
    art.Paint(GR_Point2d(0, 0), GR_Color::CreateWith(pal.Add(kRed)->GetColorId()));
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), &pal.list);
    struct Case {
        bool enlarge, camera;
        int covered;
    };
    // The field spans the canvas inside the drawing view's margin (base zoom 0.94).
    for (const Case c : {Case{false, false, 282}, Case{false, true, 282}, Case{true, false, 169}}) {
        SR_BitMapCanvasQImage canvas;
        canvas.Create(300, 300, 32);
        canvas.SetWindowPos(0, 0, 300, 300);
        SR_BitMapRenderer renderer(false, false, false, false, false, true, false);
        VS_RenderUtil::RenderDrawing(&art.drawing, &scene, &canvas, VS_RGBA(255, 255, 255, 255), &renderer, c.camera,
                                     c.enlarge);
        EXPECT_NEAR(Covered(*canvas.GetImage(), 150, qRgb(220, 30, 30)), c.covered, 1) << "enlarge " << c.enlarge;
        EXPECT_EQ(canvas.GetBackground(), VS_RGBA(255, 255, 255, 255));
    }
}

TEST(RenderUtil, ANullDrawingOnlyBeginsAndEnds)
{
    CountingCanvas canvas;
    canvas.Create(10, 10, 32);
    canvas.SetBackground(VS_RGBA(1, 2, 3, 4));
    CountingRenderer renderer;
    // The cast selects the overload for plain drawings; the dope sheet overload follows below and
    // must behave the same.
    VS_RenderUtil::RenderDrawing(static_cast<GR_DrawingObj*>(nullptr), nullptr, &canvas,
                                 VS_RGBA(200, 200, 200, 255), &renderer, false, false);
    EXPECT_EQ(canvas.begins, 1);
    EXPECT_EQ(canvas.ends, 1);
    // Unlike a frame renderer without a scene, the helper does not even start an image here, and
    // the background passed in is not applied to the canvas.
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(canvas.GetBackground(), VS_RGBA(1, 2, 3, 4));
    VS_RenderUtil::RenderDrawing(static_cast<AS_DopeSheetDrawingObj*>(nullptr), nullptr, &canvas,
                                 VS_RGBA(200, 200, 200, 255), &renderer, false, false);
    EXPECT_EQ(canvas.begins, 2);
    EXPECT_EQ(canvas.ends, 2);
    EXPECT_TRUE(renderer.calls.empty());
}

// ---- media ----

struct MediaCase {
    // Builds a media clip with one or two levels, which decides whether the helper treats it as a
    // drawing or as a scene. Both squares have the same colour, so a single colour check serves
    // either case.
    MediaCase(int levels)
    {
        media = drop.Media("clip", 2147483000, [levels](SceneBuilder& m) {
            m.Drawing("one", 0, 0, 0, 0, CM_Rgba(120, 40, 200, 255), 400);
            if (levels == 2)
                m.Drawing("two", 100, 100, 0, 0, CM_Rgba(120, 40, 200, 255), 400);
        });
        link.reset(AS_MediaLinkLevelObj::BuildLevel(UT_String("link"), 99));
        link->SetSequences({AS_MediaSequence(media, 0, 10, 0)});
        canvas.Create(80, 80, 32);
        canvas.SetWindowPos(0, 0, 80, 80);
        fr.Setup(true, 80, 80, &canvas, nullptr, &renderer, 32);
    }
    MediaDrop drop;
    AS_MediaObj* media = nullptr;
    std::unique_ptr<AS_MediaLinkLevelObj> link;
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer{false, false, false, false, true, true, false};
    // Holds on to the canvas and renderer above, so it comes after them and is destroyed before
    // them.
    VS_FrameRenderer fr;
};

TEST(RenderUtil, MediaOfOneDrawingRendersAsThatDrawing)
{
    MediaCase m(1);
    EXPECT_TRUE(VS_RenderUtil::RenderMediaAsSceneOrDrawing(&m.canvas, VS_RGBA(255, 255, 255, 255), &m.renderer, m.fr,
                                                            m.media, 0, false, false));
    // Framed on its own bounds: the square fills the canvas.
    EXPECT_NEAR(Covered(*m.canvas.GetImage(), 40, qRgb(120, 40, 200)), 75, 1);
    EXPECT_LE(sw::Distance(m.canvas.GetImage()->pixel(4, 4), qRgb(120, 40, 200)), 2);
}

TEST(RenderUtil, MediaOfTwoLevelsRendersAsASceneAndRestoresTheCamera)
{
    MediaCase m(2);
    AS_CellIterator it;
    ASSERT_TRUE(m.media->GetCellIterator(it));
    CDopeSheetObj* scene = it.GetDopeSheet();
    ASSERT_NE(scene, nullptr);
    AS_CameraLevelObj* own = m.drop.Builder(0).Camera("own");
    // The scene gets a current camera of its own, so that a helper which switches to the default
    // camera and fails to switch back is caught.
    scene->SetCurrentCamera(own);

    EXPECT_TRUE(VS_RenderUtil::RenderMediaAsSceneOrDrawing(&m.canvas, VS_RGBA(255, 255, 255, 255), &m.renderer, m.fr,
                                                            m.media, 0, false, false));
    ASSERT_NE(scene->GetDefaultCamera(), nullptr);
    auto* def = dynamic_cast<AS_CameraLevelObj*>(scene->GetDefaultCamera());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(scene->GetCurrentCamera(), own) << "the scene's camera is current again";
    EXPECT_EQ(def->GetWidth(), 500.0);
    EXPECT_EQ(def->GetHeight(), 375.0);
    // The helper leaves no scene set in the frame renderer, so the renderer keeps no pointer to
    // the media's scene after the call.
    EXPECT_EQ(m.fr.GetRenderScene(), nullptr);
    // Through the default camera the squares are small in the middle.
    const QImage& image = *m.canvas.GetImage();
    EXPECT_LE(sw::Distance(image.pixel(40, 40), qRgb(120, 40, 200)), 2);
    EXPECT_GT(Covered(image, 40, qRgb(120, 40, 200)), 0);
    // Less than half the row, against about 75 pixels when a single drawing is framed on its
    // bounds. This tells the scene path from the drawing path.
    EXPECT_LT(Covered(image, 40, qRgb(120, 40, 200)), 40);
    EXPECT_GT(sw::Distance(image.pixel(2, 2), qRgb(120, 40, 200)), 50) << "corner";

    // Null media is reported by the return value.
    EXPECT_FALSE(VS_RenderUtil::RenderMedia(m.fr, nullptr, 0));
}
