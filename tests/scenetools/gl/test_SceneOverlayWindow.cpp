// The scene overlay in real views (OpenGL under Xvfb) against the same
// overlay drawn offscreen on the software rasteriser's canvas: a scene with
// two pegs and their paths, a second camera and a selected element agrees
// by PSNR in the camera, top and side views; so does the camera view with
// an onion skin of 2 before and 2 after, which composes the neighbouring
// frames (none below 0); during playback neither highlights nor tool
// handles are drawn; with no current element only the zoom and transform
// tools still draw.
#include "SceneWindowsFixture.h"

#include "document/project/PR_UserColorSettings.h"
#include "render/VZSAppRenderInterface.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "scenetools/viewtools/SP_CanvasViewTools.h"
#include "support/ImagePSNR.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The application's playback and onion-skin answers.
class AppDouble : public VZSAppRenderInterface {
public:
    // Installs itself as the current instance and keeps the one it displaced. m_previous is
    // declared last, so playback, before and after already hold their defaults when SetInstance
    // runs.
    AppDouble() : m_previous(SetInstance(this)) {}
    // Puts the displaced instance back, so one test's answers don't reach the next.
    ~AppDouble() override { SetInstance(m_previous); }
    bool InPlayback() const override { return playback; }
    int GetOnionSkinPreviousDrawing() const override { return before; }
    int GetOnionSkinNextDrawing() const override { return after; }
    bool AutoLightTableEnabled() const override { return false; }
    // Tests change these public fields between grabs; the overrides above read them at each call,
    // so a new value holds from the next query on.
    bool playback = false;
    int before = 0, after = 0;

private:
    VZSAppRenderInterface* m_previous;
};

// Counts its draws.
class DrawCountingTool : public SP_CanvasTool {
public:
    void OnLButtonDown(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&, float) override {}
    void OnLButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnMouseMove(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) override {}
    void OnLButtonDblClk(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    void OnRButtonUp(SP_ToolContext&, PL_Keyboard::Flags, const UT_Point&) override {}
    bool OnKeyDown(SP_ToolContext&, PL_Keyboard::Key, bool) override { return false; }
    bool InInteractiveMode() override { return false; }
    void ResetTool(SP_ToolContext&) override {}
    // Paints nothing, so a grab's pixels are the same whether or not this tool is asked to draw;
    // only the count tells.
    void Draw(CGraphicOps&) override { ++draws; }
    bool GetDrawMotionPoints() override { return true; }
    int draws = 0;
};

// Swaps counting tools into the shared tool table for its own lifetime. Construct it before the
// SceneWindows whose manager is to use them; being destroyed in reverse order, the windows are
// then gone before the saved rows return.
class CountingRows {
public:
    CountingRows() : m_saved(SP_ToolTable::Instance().GetRows())
    {
        // The zoom tool keeps its real row, which the last test relies on when it casts to
        // SP_CanvasZoomTool.
        for (int n : {1, 3, 4})
            SP_ToolTable::Instance().AddRow(n, [] { return new DrawCountingTool; });
    }
    ~CountingRows() { SP_ToolTable::Instance().SetRows(m_saved); }

private:
    SP_ToolTable::Rows m_saved;
};

// Pixels that differ from the background colour.
int Drawn(const QImage& image)
{
    // The top left pixel stands for the background, so nothing of the scene may cover that corner,
    // or the count turns into its opposite.
    const QRgb background = image.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

// With 8-bit channels, 22 dB allows a root mean square error of about 255 / 10^1.1, or 20 levels.
constexpr double kAgreement = 22.0; // dB: OpenGL smooths lines, the raster engine does not

} // namespace

TEST(SceneOverlayWindow, EachViewAgreesWithTheSoftwareRasterisersOverlay)
{
    SceneWindows w;
    for (CSceneView* view : {w.camera, w.top, w.side}) {
        const QImage shown = SceneWindows::Grab(view);
        const QImage reference = w.Reference(view);
        // A pixel comparison means nothing across different sizes, so a mismatch ends the test
        // here.
        ASSERT_EQ(shown.size(), reference.size());
        const std::string name = view->objectName().toStdString();
        // Two blank images would agree perfectly; this rules out a pass on an empty scene.
        EXPECT_GT(Drawn(reference), 300) << name << ": the reference shows the scene";
        EXPECT_GE(PSNR(shown, reference), kAgreement) << name;
        // Any value of the variable, even an empty one, keeps the images for inspection.
        if (std::getenv("VZ_KEEP_IMAGES")) {
            shown.save(QString("/tmp/overlay_%1_shown.png").arg(name.c_str()));
            reference.save(QString("/tmp/overlay_%1_reference.png").arg(name.c_str()));
        }
    }
}

TEST(SceneOverlayWindow, TheSelectedElementIsDrawnOnceHighlightedInTheTopAndSideViews)
{
    SceneWindows w;
    // Both elements show edge-on in their column colour; the selected one
    // through the 0.6 highlight.
    const PR_UserColorSettings::ColumnSettings column =
        w.s.project->GetTimelineSettings()->GetSettingForLevelObj(*w.red);
    const VS_RGBA plain(column.m_red, column.m_green, column.m_blue, 255);
    const GR_GraphicOpsHiliteColorTransform hilite(SP_SceneCanvasAdapter::kSelectedHilite);
    const VS_RGBA lit = hilite.ApplyColorTransform(plain);
    // If the highlight left the colour unchanged, the pixel sets below could not tell the selected
    // element from the other.
    ASSERT_FALSE(lit == plain);
    // Matches the colour exactly, so blended pixels at smoothed edges don't count. Returns
    // positions, not a number, so that two grabs can be compared place by place.
    auto pixels = [](const QImage& image, const VS_RGBA& c) {
        std::set<std::pair<int, int>> at;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(c.red, c.green, c.blue))
                    at.insert({x, y});
        return at;
    };
    for (CSceneView* view : {w.top, w.side}) {
        const std::string name = view->objectName().toStdString();
        w.s.Select(w.red);
        const QImage redSelected = SceneWindows::Grab(view);
        w.s.Select(w.blue);
        const QImage blueSelected = SceneWindows::Grab(view);
        // The suffix names the element selected in that grab, not the owner of the pixels:
        // plainRed holds the unhighlighted pixels while red is selected.
        const auto litRed = pixels(redSelected, lit), plainRed = pixels(redSelected, plain);
        const auto litBlue = pixels(blueSelected, lit), plainBlue = pixels(blueSelected, plain);
        EXPECT_GT(litRed.size(), 20u) << name;
        EXPECT_GT(plainRed.size(), 20u) << name;
        EXPECT_GT(litBlue.size(), 20u) << name;
        EXPECT_GT(plainBlue.size(), 20u) << name;
        // The highlighted line moves with the selection.
        size_t shared = 0;
        for (const auto& p : litRed)
            shared += litBlue.count(p);
        // Some overlap is tolerated where the two lines cross or touch: of 100 lit pixels, at most
        // 24 may stay lit in the other grab.
        EXPECT_LT(shared, litRed.size() / 4) << name;
    }
}

TEST(SceneOverlayWindow, AnOnionSkinOfTwoAndTwoComposesTheNeighbouringFramesNoneBelowZero)
{
    AppDouble app;
    SceneWindows w;
    AS_GlobalCellIteratorObservable.SetCurrentFrame(5);
    // Taken while before and after are still 0, as the baseline without an onion skin.
    const QImage plain = SceneWindows::Grab(w.camera);
    app.before = 2;
    app.after = 2;
    const QImage onion = SceneWindows::Grab(w.camera);
    EXPECT_GT(Drawn(onion), Drawn(plain) + 200) << "the neighbouring frames show";
    // The reference is rendered with the same 2 and 2 still in force.
    EXPECT_GE(PSNR(onion, w.Reference(w.camera)), kAgreement);

    // What the adapter composes: frames 3 to 7 around 5, 0 to 3 around 1.
    SP_SceneCanvasAdapter adapter(w.manager, nullptr, w.settings.get(), w.cameraParams,
                                  w.camera->GetOnionSkinControl());
    // Each case is the current frame, then the first and last frame expected. For frame 1, 1 - 2 =
    // -1 is cut to 0 and 1 + 2 = 3, giving 0 to 3.
    for (const auto& [frame, first, last] : {std::tuple{5, 3, 7}, std::tuple{1, 0, 3}, std::tuple{0, 0, 2}}) {
        CGraphicOps ops;
        ops.SetWindowCoord(0, 0, 300, 200);
        AS_DopeSheetRenderData data;
        std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo> frames;
        adapter.MatrixSetup(ops, frame, DopeSheetLevelId(-1), data, frames);
        // Sets, because several rendering entries may share a frame; only which frames occur
        // matters.
        std::set<int> composed, mapped;
        for (const auto& entry : data.GetRenderingList())
            composed.insert(entry.m_frame);
        for (const auto& [f, info] : frames)
            mapped.insert(int(f));
        std::set<int> expected;
        for (int f = first; f <= last; ++f)
            expected.insert(f);
        EXPECT_EQ(composed, expected) << frame;
        EXPECT_EQ(mapped, expected) << frame;
    }
    // One frame in all: no frame map.
    app.before = 3;
    // At frame 0 the three earlier frames fall below 0 and none follow, so frame 0 alone remains.
    // The same adapter is used again and has to take up the changed counts.
    app.after = 0;
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 300, 200);
    AS_DopeSheetRenderData data;
    std::map<unsigned int, AS_DopeSheetRenderer::RenderFrameInfo> frames;
    adapter.MatrixSetup(ops, 0, DopeSheetLevelId(-1), data, frames);
    EXPECT_TRUE(frames.empty());
}

TEST(SceneOverlayWindow, DuringPlaybackNeitherHighlightsNorToolHandlesAreDrawn)
{
    CountingRows rows;
    AppDouble app;
    SceneWindows w;
    auto* tool = dynamic_cast<DrawCountingTool*>(w.manager->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    SceneWindows::Grab(w.top);
    EXPECT_GT(tool->draws, 0);
    // The picture with highlights, kept to compare with the one during playback.
    const QImage highlighted = SceneWindows::Grab(w.top);

    app.playback = true;
    // Read after the last grab outside playback, so any later increase comes from drawing during
    // playback.
    const int draws = tool->draws;
    const QImage playing = SceneWindows::Grab(w.top);
    EXPECT_EQ(tool->draws, draws);
    // The counting tool paints nothing, so this difference can't come from tool handles.
    EXPECT_NE(playing, highlighted);
    EXPECT_GE(PSNR(playing, w.Reference(w.top)), kAgreement);
    SceneWindows::Grab(w.camera);
    EXPECT_EQ(tool->draws, draws);
}

TEST(SceneOverlayWindow, WithNoCurrentElementOnlyTheZoomAndTransformToolsDraw)
{
    CountingRows rows;
    SceneWindows w;
    AS_GlobalCellIteratorObservable.resetSelection();
    // The cursor past the last column: no element to draw handles for.
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_GlobalCellIteratorObservable.GetSelectionGroup(), 999));
    // The rest of the test depends on there being no current element, so it stops here if the
    // cursor still finds one.
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), nullptr);
    w.manager->SelectTool(SP_ScenePlanningToolManager::kRotate);
    auto* rotate = dynamic_cast<DrawCountingTool*>(w.manager->GetCurrentTool());
    ASSERT_NE(rotate, nullptr);
    SceneWindows::Grab(w.camera);
    EXPECT_EQ(rotate->draws, 0);
    // The counter-check: the same tool does draw once an element is current, so the zero above
    // isn't a tool that never gets asked.
    w.s.Select(w.red);
    SceneWindows::Grab(w.camera);
    EXPECT_GT(rotate->draws, 0);
    AS_GlobalCellIteratorObservable.resetSelection();
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_GlobalCellIteratorObservable.GetSelectionGroup(), 999));

    // The zoom tool draws its rectangle all the same.
    w.manager->SelectTool(SP_ScenePlanningToolManager::kZoom);
    auto* zoom = dynamic_cast<SP_CanvasZoomTool*>(w.manager->GetCurrentTool());
    ASSERT_NE(zoom, nullptr);
    QWidget* widget = w.camera->GetWidget();
    // The button stays down through the grab, since the rectangle belongs to the drag in progress.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(widget, QPoint(120, 110));
    VZ_WAIT_TRUE(zoom->IsPressed());
    const QImage during = SceneWindows::Grab(w.camera);
    bool black = false;
    // The drag runs from (40, 40) to (120, 110), so x = 80 is the middle of the top edge. Rows 39
    // to 41 are tried, allowing the line to land one pixel off.
    for (int dy = -1; dy <= 1; ++dy)
        black = black || during.pixel(80, 40 + dy) == qRgb(0, 0, 0);
    EXPECT_TRUE(black) << "the zoom rectangle's top edge";
    // Ends the drag before the windows are destroyed.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(120, 110));
}
