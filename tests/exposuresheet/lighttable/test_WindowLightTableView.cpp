// The static light table as the drawing view draws it: the exposure sheet's
// control, made by its installed maker, draws its underlay before the edited
// drawing and its overlay after it. The view's picture is compared with the
// same drawings rendered alone by the software rasteriser through the view's
// own transform: washed by 0.7 with "enableSLTShade" on, in their own colours
// with it off, a drawing of another scene in that scene's palette colours.

#include "exposuresheet/lighttable/LightTableFixture.h"
#include "views/ToolTestSupport.h"
#include "views/gl/CanvasTestSupport.h"

#include "canvas/VS_RenderContext.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/settings/PR_Preferences.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_DrawingDecorators.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "views/canvas/CDrawingView.h"
#include "views/canvas/CStaticLightTableInterface.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The edited drawing's tool draws nothing: the picture is the light table's.
class QuietTool : public RecordingTool {
public:
    using RecordingTool::RecordingTool;
    bool DrawCurrentDrawing(CGraphicOps&) override { return true; }
    void Draw(CGraphicOps&) override {}
};

class QuietToolTable {
public:
    QuietToolTable()
    {
        DT_ToolTable& table = DT_ToolTable::Instance();
        table.Clear();
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25})
            table.AddRow(1, id, [id](DT_ToolContext& context) -> CDrawTool* {
                return new QuietTool(&context, id, MaskOfTool(id), true);
            });
    }
    ~QuietToolTable() { DT_ToolTable::Instance().Clear(); }
};

class Manager : public DT_DrawingToolManager {
public:
    using DT_DrawingToolManager::DT_DrawingToolManager;
};

// The exposure sheet's maker installed for the test's lifetime.
class ExposureSheetMaker {
public:
    ExposureSheetMaker() { DS_InstallStaticLightTable(); }
    ~ExposureSheetMaker() { CStaticLightTableInterface::InstallMaker({}); }
};

class WindowLightTableView : public ::testing::Test, public LightTableProject {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest exposuresheet_window)";
        savedShade = PR_Preferences::GetInstance()->m_enableSLTShade;
        manager = new Manager(project.get());
        manager->SetTwinToolManager(static_cast<VZS_ToolManager*>(&twin));
        twin.SetTwinToolManager(static_cast<VZS_ToolManager*>(manager));
        manager->SetCurrentToolManager(true);
        view = new CDrawingView(project.get(), "DrawingView");
        // A field of 240 units across: the squares fill a good part of the view.
        auto* field = new VL_DrawingView;
        field->m_fieldSize = 240;
        field->m_centerX = 0;
        field->m_centerY = 0;
        environment = std::make_unique<VZSEditorEnvironment>(
            UT_String(QCoreApplication::translate("MainApplication", "Drawing View")),
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(manager)), field, view);
        view->SetEnvironment(environment.get());
        manager->SetDrawingView(view);
        top = std::make_unique<QWidget>();
        top->resize(kW, kH);
        auto* layout = new QVBoxLayout(top.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The raster canvas widget: the view paints with the software rasteriser.
        canvas = new VZSCanvasWidget(top.get());
        layout->addWidget(canvas);
        canvas->delegate = view;
        paper.Create(kW, kH, 32);
        view->SetVisualCanvas(&paper);
        view->SetCanvasWidget(canvas);
        view->OnInitialUpdate();
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        VZ_WAIT_TRUE(view->HasPainted());
        // The current element is "B" at an empty frame: no edited drawing.
        SelectCells(b, 5, 5);
    }
    void TearDown() override
    {
        PR_Preferences::GetInstance()->m_enableSLTShade = savedShade;
        manager->SetCurrentDrawing(nullptr);
        environment.reset();
        top.reset();
    }
    DS_StaticLightTableControl* Control() const { return view->GetStaticLightTableControl(); }

    // What the view paints now, its renderer the software rasteriser on
    // its raster canvas.
    QImage ViewPicture()
    {
        if (CGraphicOpsRend* part = CGraphicOpsRend::Of(*view->GetGrOps()))
            part->m_adaptor = &software;
        software.StartNewImage();
        view->Draw(*view->GetGrOps());
        software.FinishImage();
        return paper.GetImage()->copy();
    }
    // The drawings alone, in order, through the view's transform on a
    // canvas of the same size and background.
    QImage Alone(const std::vector<std::pair<AS_DrawingLevelObj*, std::pair<DopeSheetDrawingId, CDopeSheetObj*>>>& list,
                 bool washed)
    {
        SR_BitMapCanvasQImage alone;
        alone.Create(kW, kH, 32);
        alone.SetBackground(paper.GetBackground());
        alone.SetSmoothing(PR_Preferences::GetInstance()->m_smoothDrawings);
        alone.SetTransparency(true);
        CGraphicOps ops(*view->GetGrOps());
        if (CGraphicOpsRend* rend = CGraphicOpsRend::Of(ops))
            rend->m_adaptor = &software;
        auto* part = dynamic_cast<VS_RendPart*>(ops.RendPart());
        if (!part)
            return {};
        part->SetVisualCanvas(&alone);
        if (!alone.BeginDraw(true, true, false))
            return {};
        software.StartNewImage();
        GR_GraphicOpsWashColorTransform wash(0.7f);
        GR_GraphicOpsColorTransform* previous = washed ? ops.SetColorTransform(&wash) : nullptr;
        for (const auto& [level, which] : list) {
            ops.AttachPalettes(which.second->GetPalList(), which.second->GetDopeSheetId());
            auto* art = dynamic_cast<GR_DrawingObj*>(level->GetDrawing(which.first)->GetDrawingObj());
            GR_DrawingObjDecoratorFactory::GetDecorator(art)->Draw(ops);
        }
        if (washed)
            ops.SetColorTransform(previous);
        software.FinishImage();
        alone.EndDraw(true);
        part->SetVisualCanvas(nullptr);
        return alone.GetImage()->copy();
    }
    // Pixels whose colours differ by more than 3 in a channel.
    static int Differing(const QImage& p, const QImage& q)
    {
        if (p.size() != q.size())
            return p.width() * p.height();
        int n = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                n += ChannelGap(p.pixel(x, y), q.pixel(x, y)) > 3 ? 1 : 0;
        return n;
    }

    static constexpr int kW = 240;
    static constexpr int kH = 200;
    ExposureSheetMaker maker;
    GatewayDouble gateway;
    QuietToolTable table;
    PlainManager twin{"ScenePlanningToolManager"};
    SR_BitMapCanvasQImage paper;
    SR_BitMapRenderer software{false, false, false, false, true, true, false};
    Manager* manager = nullptr;
    CDrawingView* view = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
    std::unique_ptr<QWidget> top;
    VZSCanvasWidget* canvas = nullptr;
    bool savedShade = true;
};

TEST_F(WindowLightTableView, TheViewDrawsTheUnderlayAndOverlayWashedOrInTheirOwnColours)
{
    DS_StaticLightTableControl* control = Control();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetCanvas(), nullptr);
    EXPECT_EQ(control->GetCanvas(), view->GetCanvas());
    const QImage empty = ViewPicture();

    // "1" (red, large) under; "x" (blue, smaller) over.
    control->Add_Element(Key(a, one), 0xFFFFFF);
    control->Add_Element(Key(b, x), 0xFFFFFF)->m_layer = DS_StaticLightTableElement::kOverlay;
    for (bool shade : {true, false}) {
        SCOPED_TRACE(shade ? "shade on" : "shade off");
        PR_Preferences::GetInstance()->m_enableSLTShade = shade;
        const QImage shown = ViewPicture();
        EXPECT_GT(Differing(shown, empty), 1000);
        const QImage alone = Alone({{a, {one, scene}}, {b, {x, scene}}}, shade);
        EXPECT_LE(Differing(shown, alone), kW * kH / 200) << "view and software rasteriser";
        // The blue overlay covers the red underlay in the middle.
        const VS_RGBA expect = shade ? GR_GraphicOpsWashColorTransform(0.7f).ApplyColorTransform(VS_RGBA(30, 40, 210, 255))
                                     : VS_RGBA(30, 40, 210, 255);
        EXPECT_LE(ChannelGap(CentreOf(shown), qRgb(expect.red, expect.green, expect.blue)), 3);
    }
    // Hidden entries are not drawn: back to the empty picture.
    control->ShowHideAll(false);
    EXPECT_LE(Differing(ViewPicture(), empty), 0);
}

TEST_F(WindowLightTableView, ADrawingOfAnotherSceneIsDrawnInItsOwnPalettesColours)
{
    DS_StaticLightTableControl* control = Control();
    ASSERT_NE(control, nullptr);
    control->Add_Element(Key(other, c, cc), 0xFFFFFF)->m_layer = DS_StaticLightTableElement::kOverlay;
    PR_Preferences::GetInstance()->m_enableSLTShade = false;
    const QImage shown = ViewPicture();
    EXPECT_LE(Differing(shown, Alone({{c, {cc, other}}}, false)), kW * kH / 200);
    // Yellow, the other scene's style, not the edited scene's red.
    EXPECT_LE(ChannelGap(CentreOf(shown), qRgb(230, 210, 20)), 3);
    PR_Preferences::GetInstance()->m_enableSLTShade = true;
    const VS_RGBA washed = GR_GraphicOpsWashColorTransform(0.7f).ApplyColorTransform(VS_RGBA(230, 210, 20, 255));
    EXPECT_LE(ChannelGap(CentreOf(ViewPicture()), qRgb(washed.red, washed.green, washed.blue)), 3);
}

} // namespace
