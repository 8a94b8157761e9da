// The render context's renderer part, its factory, the canvas scope guard and
// the renderer adaptors, on recording canvases.

#include "render/CGraphicOpsRend.h"

#include "canvas/TraceCanvas.h"
#include "render/GR_ImageRenderer.h"
#include "render/GR_LayerRenderer.h"
#include "render/GR_RendererAdaptor.h"
#include "render/VL_View.h"
#include "render/VZSAppRenderInterface.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Identity scaled by a, b and c, with a + b as the translation in m[12]. The translation makes
// products depend on their order: for Diagonal(1, 5, 2) and Diagonal(2, 3, 1) one order gives 6·2
// + 5 = 17 there and the other 5·1 + 6 = 11, so a swapped multiplication cannot pass.
VS_Matrix Diagonal(float a, float b, float c)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.m[0] = a;
    m.m[5] = b;
    m.m[10] = c;
    m.m[12] = a + b;
    return m;
}

CGraphicOpsRend& Part(const CGraphicOps& ops)
{
    CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
    EXPECT_NE(part, nullptr);
    return *part;
}

// An adaptor that only counts draws: a render context's own choice.
struct CountingAdaptor : GR_RendererAdaptor {
    void DrawVector(CGraphicOps&, const GR_Layer*) override { ++draws; }
    void DrawImage(CGraphicOps&, BM_VZTBitmap*) override { ++draws; }
    void DrawImageBoundingBox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA) override { ++draws; }
    void DrawText(CGraphicOps&, const GR_TextLayer*) override { ++draws; }
    int draws = 0;
};

} // namespace

TEST(RendererPart, ContextsMadeAfterLoadCarryTheFullPart)
{
    // Fatal, because a context gets its part from the installed factory and everything below
    // dereferences that part.
    ASSERT_NE(dynamic_cast<GraphicOpsRendFactory*>(GraphicOpsAbstrFactory::m_instance), nullptr);
    CGraphicOps a, b;
    CGraphicOpsRend& pa = Part(a);
    CGraphicOpsRend& pb = Part(b);
    EXPECT_EQ(pa.GetGraphicOps(), &a);
    EXPECT_EQ(pa.m_adaptor, CGraphicOpsRend::DefaultRenderer());
    EXPECT_EQ(pa.m_view, nullptr);
    EXPECT_EQ(pa.GetVisualCanvas(), nullptr);
    EXPECT_EQ(pa.GetVisualBuilder(), nullptr);
    EXPECT_FALSE(pa.m_frameRender);
    EXPECT_EQ(pa.CurrentViewType(), VL_ViewType::NoView);

    // One shared screen adaptor over one layer and one image renderer.
    EXPECT_EQ(pb.m_adaptor, pa.m_adaptor);
    using Screen = GR_RendererAdaptorObj<GR_LayerRenderer, GR_ImageRenderer>;
    // The cast succeeds only for this exact pair of template arguments, so it also fixes which
    // renderers the default adaptor is built from.
    auto* screen = dynamic_cast<Screen*>(pa.m_adaptor);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->GetLayerRenderer(), nullptr);
    EXPECT_NE(screen->GetImageRenderer(), nullptr);
    EXPECT_EQ(CGraphicOpsRend::DefaultRenderer(), pa.m_adaptor);
}

TEST(RendererPart, TheSharedAdaptorFollowsTheCanvasMadeVisualLast)
{
    CGraphicOps a, b;
    TraceCanvas first, second;
    GR_RendererAdaptor* shared = CGraphicOpsRend::DefaultRenderer();
    // SetVisualCanvas stores the canvas in the part and also hands it to the part's adaptor. Both
    // contexts use the shared adaptor here, so the call made last decides its canvas.
    Part(a).SetVisualCanvas(&first);
    EXPECT_EQ(shared->GetCanvas(), &first);
    Part(b).SetVisualCanvas(&second);
    EXPECT_EQ(shared->GetCanvas(), &second);
    EXPECT_EQ(Part(a).GetVisualCanvas(), &first) << "each context keeps its own canvas";
    // Part a already holds this canvas, yet the call must not be skipped as a change to the same
    // value: the shared adaptor still points at second and has to be switched back.
    Part(a).SetVisualCanvas(&first);
    EXPECT_EQ(shared->GetCanvas(), &first);

    // A context with its own adaptor leaves the shared one alone.
    CountingAdaptor own;
    Part(b).m_adaptor = &own;
    Part(b).SetVisualCanvas(&second);
    EXPECT_EQ(own.GetCanvas(), &second);
    EXPECT_EQ(shared->GetCanvas(), &first);
    // The shared adaptor outlives this test while the canvases are locals, so it has to let go of
    // them here or it would keep a dangling pointer.
    Part(a).SetVisualCanvas(nullptr);
    Part(b).SetVisualCanvas(nullptr);
}

TEST(RendererPart, SettingACanvasSendsTheOwnersMatricesAndNullSendsNone)
{
    CGraphicOps ops;
    const VS_Matrix P = Diagonal(2, 3, 1), V = Diagonal(1, 5, 2), M = Diagonal(4, 1, 1);
    ops.SetProjectionMatrix(P);
    ops.SetViewMatrix(V);
    ops.SetModelMatrix(M);
    TraceCanvas canvas;
    // The matrices were set while there was no canvas, so attaching has to send them itself. The
    // return value is the canvas that was set before, null on the first call.
    EXPECT_EQ(Part(ops).SetVisualCanvas(&canvas), nullptr);
    EXPECT_EQ(canvas.Projection(), V * P) << "view x projection";
    EXPECT_EQ(canvas.Model(), M);
    EXPECT_EQ(Part(ops).GetVisualBuilder(), &canvas);

    // Later changes reach the canvas; the part answers the owner's matrices.
    const VS_Matrix V2 = Diagonal(7, 1, 1);
    // The canvas takes view and projection as one matrix, so a new view alone makes the owner send
    // the whole product again.
    ops.SetViewMatrix(V2);
    EXPECT_EQ(canvas.Projection(), V2 * P);
    EXPECT_EQ(Part(ops).GetViewMatrix(), V2);
    EXPECT_EQ(Part(ops).GetProjectionMatrix(), P);
    EXPECT_EQ(Part(ops).GetModelMatrix(), M);

    canvas.calls.clear();
    EXPECT_EQ(Part(ops).SetVisualCanvas(nullptr), &canvas);
    EXPECT_TRUE(canvas.calls.empty()) << "no matrices are sent to anybody";
    EXPECT_EQ(Part(ops).m_adaptor->GetCanvas(), nullptr);
    ops.SetModelMatrix(P);
    EXPECT_TRUE(canvas.calls.empty()) << "without a canvas the setters do nothing";
}

TEST(RendererPart, CopyAndAssignmentKeepEachPartsOwner)
{
    CGraphicOps a;
    TraceCanvas canvas;
    CountingAdaptor adaptor;
    VL_TopView view;
    // Set before the canvas, so that the canvas goes to this local adaptor and the shared one
    // never learns of it. The test can therefore end without detaching.
    Part(a).m_adaptor = &adaptor;
    Part(a).SetVisualCanvas(&canvas);
    Part(a).m_view = &view;
    Part(a).m_frameRender = true;

    CGraphicOps copy(a);
    ASSERT_NE(&Part(copy), &Part(a));
    // The owner pointer is not copied along: it must name the new context, whose matrices the part
    // answers.
    EXPECT_EQ(Part(copy).GetGraphicOps(), &copy);
    EXPECT_EQ(Part(copy).m_adaptor, &adaptor);
    EXPECT_EQ(Part(copy).m_view, &view);
    EXPECT_EQ(Part(copy).GetVisualCanvas(), &canvas);
    EXPECT_TRUE(Part(copy).m_frameRender);
    EXPECT_EQ(Part(copy).CurrentViewType(), VL_ViewType::TopView);

    CGraphicOps assigned;
    // Remembered to show that assignment copies into the existing part rather than replacing it,
    // so pointers to the part stay valid.
    CGraphicOpsRend* before = &Part(assigned);
    assigned = a;
    EXPECT_EQ(&Part(assigned), before) << "assignment keeps the part";
    EXPECT_EQ(Part(assigned).GetGraphicOps(), &assigned);
    EXPECT_EQ(Part(assigned).m_adaptor, &adaptor);
    EXPECT_EQ(Part(assigned).m_view, &view);
    EXPECT_EQ(Part(assigned).GetVisualCanvas(), &canvas);
    EXPECT_TRUE(Part(assigned).m_frameRender);

    // The part's own assignment copies the owner too, and ignores itself.
    CGraphicOps other;
    Part(other) = Part(a);
    EXPECT_EQ(Part(other).GetGraphicOps(), &a);
    // Puts the owner back after the direct part assignment; until then the part of other would
    // answer with the matrices of a.
    Part(other).SetGraphicOps(&other);
    CGraphicOpsRend& self = Part(a);
    self = *&self;
    EXPECT_EQ(self.GetGraphicOps(), &a);
    EXPECT_EQ(self.m_view, &view);
}

TEST(RendererPart, GrabberAndViewTypeComeFromTheView)
{
    CGraphicOps ops;
    EXPECT_EQ(Part(ops).GetGrabberMatrix(), VS_Matrix::CreateIdentity()) << "no view: nothing grabbed";
    VL_DrawingView view;
    // Offset and zoom move the grabber matrix off identity, so the comparison below cannot pass on
    // a default matrix.
    view.SetViewOffset(0.25, -0.5);
    view.ZoomIn();
    view.SetupGraphicOps(ops, 0);
    EXPECT_EQ(Part(ops).m_view, &view);
    EXPECT_EQ(Part(ops).CurrentViewType(), VL_ViewType::DrawingView);
    EXPECT_EQ(Part(ops).GetGrabberMatrix(), view.GetGrabberMatrix());
    EXPECT_NE(view.GetGrabberMatrix(), VS_Matrix::CreateIdentity());
}

TEST(RendererPart, FactoryInstallsItselfAndIgnoresNull)
{
    // The factory's constructor overwrites m_instance and its destructor leaves null instead of
    // the predecessor, so the old pointer is kept here and put back at the end. Otherwise contexts
    // made by later tests would find no factory.
    GraphicOpsAbstrFactory* installed = GraphicOpsAbstrFactory::m_instance;
    {
        GraphicOpsRendFactory local;
        EXPECT_EQ(GraphicOpsAbstrFactory::m_instance, &local);
        local.DeleteGraphicOpsRend(nullptr);
        // Declared after local, so it is destroyed first, while the factory that made its part is
        // still installed.
        CGraphicOps ops;
        EXPECT_NE(CGraphicOpsRend::Of(ops), nullptr);
    }
    EXPECT_EQ(GraphicOpsAbstrFactory::m_instance, nullptr) << "uninstalled with its destruction";
    GraphicOpsAbstrFactory::m_instance = installed;
}

TEST(RendererPart, CanvasGuardsNestAndRestore)
{
    CGraphicOps ops;
    TraceCanvas base, outer, inner, ignored;
    Part(ops).SetVisualCanvas(&base);
    {
        // The guard remembers the canvas it finds, here base, and sets its own. A guard knows just
        // its predecessor, so nested guards have to end in reverse order of their start, which
        // scopes ensure.
        GR_GraphicOpsCanvas g1(ops, &outer);
        EXPECT_EQ(Part(ops).GetVisualCanvas(), &outer);
        {
            GR_GraphicOpsCanvas g2(ops, &inner);
            EXPECT_EQ(Part(ops).GetVisualCanvas(), &inner);
            EXPECT_EQ(Part(ops).m_adaptor->GetCanvas(), &inner);
            // g2 is already bound. If this call took effect it would save inner as the canvas to
            // return to, and outer would not come back at the end of the scope.
            g2.Attach(ops, &ignored);
            EXPECT_EQ(Part(ops).GetVisualCanvas(), &inner) << "a second Attach is ignored";
        }
        EXPECT_EQ(Part(ops).GetVisualCanvas(), &outer);
        // Detaching early restores base and unbinds the guard, so a further Detach has nothing
        // left to restore.
        g1.Detach();
        EXPECT_EQ(Part(ops).GetVisualCanvas(), &base);
        g1.Detach();
        EXPECT_EQ(Part(ops).GetVisualCanvas(), &base) << "a second Detach does nothing";
        g1.Attach(ops, &inner);
        EXPECT_EQ(Part(ops).GetVisualCanvas(), &inner) << "a detached guard binds again";
    }
    EXPECT_EQ(Part(ops).GetVisualCanvas(), &base);
    GR_GraphicOpsCanvas unbound;
    unbound.Detach();
    EXPECT_EQ(Part(ops).GetVisualCanvas(), &base);
    // base is a local and ops uses the shared adaptor, so the canvas is taken off before it goes
    // out of scope.
    Part(ops).SetVisualCanvas(nullptr);
}

// ---- adaptors -------------------------------------------------------------------

namespace {

struct FlattenCanvas : TraceCanvas {
    void BeginFlatten(CGraphicOps& ops, bool option) override
    {
        Log(std::string("BeginFlatten ") + (option ? "1" : "0"));
        flattenOps = &ops;
    }
    void EndFlatten(CGraphicOps& ops, bool option, const VS_RGBA& colour) override
    {
        Log(std::string("EndFlatten ") + (option ? "1 " : "0 ") + Str(colour));
        flattenOps = &ops;
    }
    CGraphicOps* flattenOps = nullptr;
};

struct Trace {
    std::vector<std::string> calls;
};

// Has no base class: the adaptor template only needs a type with a matching Draw. The trace is
// held by reference and must outlive it.
struct TestLayers {
    explicit TestLayers(Trace& t) : trace(t) {}
    void Draw(CGraphicOps&, const GR_Layer* layer) { trace.calls.push_back(layer ? "layer" : "layer null"); }
    Trace& trace;
};

struct TestImages {
    explicit TestImages(Trace& t) : trace(t) {}
    void Draw(CGraphicOps&, BM_VZTBitmap*) { trace.calls.push_back("image"); }
    // The template calls the method by this exact spelling, so the name has to stay in step with
    // the real image renderer.
    void DrawBoundingDox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA c) { trace.calls.push_back("box " + Str(c)); }
    Trace& trace;
};

struct TestTextDrawer : GR_TextLayerDrawerIntrf {
    // Install returns the drawer it replaces. The destructor puts that one back, so these objects
    // must be destroyed in reverse order of creation.
    explicit TestTextDrawer(Trace& t) : trace(t) { previous = Install(this); }
    ~TestTextDrawer() override { Install(previous); }
    void Draw(const GR_TextLayer*, CGraphicOps& ops) override
    {
        trace.calls.push_back("text");
        seenOps = &ops;
    }
    Trace& trace;
    GR_TextLayerDrawerIntrf* previous = nullptr;
    CGraphicOps* seenOps = nullptr;
};

} // namespace

TEST(RendererAdaptor, StencilAndFlattenReachTheCanvas)
{
    FlattenCanvas canvas;
    CGraphicOps ops;
    GR_RendererAdaptor* adaptor = CGraphicOpsRend::DefaultRenderer();
    Part(ops).SetVisualCanvas(&canvas);
    canvas.calls.clear();
    adaptor->StartNewImage();
    adaptor->BeginStencil(true);
    adaptor->EndStencil();
    adaptor->ClearStencil();
    adaptor->BeginStencil(false);
    adaptor->BeginFlatten(ops, true);
    adaptor->EndFlatten(ops, false, VS_RGBA(1, 2, 3, 4));
    adaptor->FinishImage();
    // StartNewImage and FinishImage appear nowhere in this list: they are calls on the adaptor
    // that log nothing on the canvas.
    const std::vector<std::string> expected = {"BeginStencil 1 none 0,0,0 0,0,0", "EndStencil", "ClearStencil",
                                               "BeginStencil 0 none 0,0,0 0,0,0", "BeginFlatten 1",
                                               "EndFlatten 0 1,2,3,4"};
    EXPECT_EQ(canvas.calls, expected);
    EXPECT_EQ(canvas.flattenOps, &ops);

    // Detached: nothing reaches any canvas, nothing breaks.
    Part(ops).SetVisualCanvas(nullptr);
    canvas.calls.clear();
    adaptor->BeginStencil(true);
    adaptor->EndFlatten(ops, true, VS_RGBA());
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(RendererAdaptor, TheTemplateRoutesEachDrawToItsRenderer)
{
    Trace trace;
    TestLayers layers(trace);
    TestImages images(trace);
    GR_RendererAdaptorObj<TestLayers, TestImages> adaptor(&layers, &images);
    EXPECT_EQ(adaptor.GetCanvas(), nullptr);
    CGraphicOps ops;
    adaptor.DrawVector(ops, nullptr);
    adaptor.DrawImage(ops, nullptr);
    adaptor.DrawImageBoundingBox(ops, nullptr, VS_RGBA(9, 8, 7, 6));
    // Takes out the library's text drawer to test the case without one, and keeps it, since the
    // slot is global and has to be refilled.
    GR_TextLayerDrawerIntrf* installed = GR_TextLayerDrawerIntrf::Install(nullptr);
    adaptor.DrawText(ops, nullptr);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"layer null", "image", "box 9,8,7,6"}))
        << "text without a text drawer draws nothing, and never goes to the layer renderer";
    trace.calls.clear();
    {
        // The slot is empty at this point, so when text goes out of scope it restores null, not
        // the library's drawer.
        TestTextDrawer text(trace);
        adaptor.DrawText(ops, nullptr);
        EXPECT_EQ(text.seenOps, &ops);
    }
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"text"}));
    EXPECT_EQ(GR_TextLayerDrawerIntrf::Installed(), nullptr);
    GR_TextLayerDrawerIntrf::Install(installed);
    EXPECT_NE(installed, nullptr) << "the library installs its text drawer";
}

// ---- the application's render interface ---------------------------------------------

namespace {
struct App : VZSAppRenderInterface {
    bool InPlayback() const override { return true; }
    int GetOnionSkinPreviousDrawing() const override { return 2; }
    int GetOnionSkinNextDrawing() const override { return 1; }
    bool AutoLightTableEnabled() const override { return false; }
};
} // namespace

TEST(AppRenderInterface, InstalledUntilRemovedOrDestroyed)
{
    EXPECT_EQ(VZSAppRenderInterface::GetInstance(), nullptr) << "none until the application installs one";
    {
        App app;
        EXPECT_EQ(VZSAppRenderInterface::SetInstance(&app), nullptr);
        ASSERT_EQ(VZSAppRenderInterface::GetInstance(), &app);
        EXPECT_TRUE(VZSAppRenderInterface::GetInstance()->InPlayback());
        EXPECT_EQ(VZSAppRenderInterface::GetInstance()->GetOnionSkinPreviousDrawing(), 2);
        App other;
        EXPECT_EQ(VZSAppRenderInterface::SetInstance(&other), &app);
        // app is installed again before the scope ends. other, declared later, is destroyed first
        // and is then not the installed one; app is, and its destructor clears the slot.
        EXPECT_EQ(VZSAppRenderInterface::SetInstance(&app), &other);
    }
    EXPECT_EQ(VZSAppRenderInterface::GetInstance(), nullptr) << "a destroyed instance uninstalls itself";
}
