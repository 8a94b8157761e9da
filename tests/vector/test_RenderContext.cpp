/*
 * Checks how CGraphicOps carries points, vectors, boxes and transforms between model, world and
 * device space, and how it holds its colour transform, palettes and renderer part. A point runs
 * through model, view, projection and viewport in that order, and the derived matrices are
 * computed lazily, tracked by a mask of dirty bits. Renderer parts come from the factory in the
 * static GraphicOpsAbstrFactory::m_instance, which outlives a single test, so a test that installs
 * one has to take it out again. Expected values are worked by hand from simple scales and shifts.
 */
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The z factor stays 1 so that the matrix can be inverted, which the device to model calls need; s
// must not be zero for the same reason.
VS_Matrix Scale(float s)
{
    VS_Matrix m;
    m.ScaleMatrix(s, s, 1.0f);
    return m;
}

VS_Matrix Translate(float x, float y)
{
    VS_Matrix m;
    m.TranslateMatrix(x, y, 0.0f);
    return m;
}

TEST(RenderContext, DefaultWindowMapsWorldToDevice)
{
    CGraphicOps ops;
    // A new object has all eight bits set: nothing derived is computed until a conversion asks for
    // it.
    EXPECT_EQ(ops.GetDirtyMask(), 0xFF);
    EXPECT_EQ(ops.GetWindowCoord(), UT_Rect(-100, -100, 100, 100));
    EXPECT_TRUE(ops.IsDefaultColorTransform());
    EXPECT_EQ(ops.GetSceneId(), -1);
    EXPECT_EQ(ops.GetPalettes(), nullptr);
    EXPECT_TRUE(ops.IsInDrawingMode());
    EXPECT_TRUE(ops.m_shadedFills);
    EXPECT_FALSE(ops.m_drawOutlines || ops.m_flattening || ops.m_drawingShadow);
    GR_Point2d d;
    ops.WorldToDevice(GR_Point2d(0, 0), d);
    EXPECT_EQ(d, GR_Point2d(0, 0));
    // World -1 to 1 spans the 200 pixel window, so one world unit is 100 pixels. Device y grows
    // downwards, hence (1, 1) lands on (100, -100).
    ops.WorldToDevice(GR_Point2d(1, 1), d);
    EXPECT_EQ(d, GR_Point2d(100, -100));
    // The overloads taking one number convert lengths: no offset and no sign flip, just 1 / 100.
    EXPECT_NEAR(ops.DeviceToWorld(1.0), 0.01, 1e-7);
    EXPECT_NEAR(ops.DeviceToModel(1.0), 0.01, 1e-7);
    EXPECT_NEAR(ops.ModelToDevice(1.0), 100.0, 1e-4);
}

TEST(RenderContext, WindowRoundTrip)
{
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 640, 480);
    GR_Point2d d;
    // World (-1, 1) is the top left corner of the window and (1, -1) the bottom right one,
    // whatever the aspect ratio.
    ops.WorldToDevice(GR_Point2d(-1, 1), d);
    EXPECT_EQ(d, GR_Point2d(0, 0));
    ops.WorldToDevice(GR_Point2d(1, -1), d);
    EXPECT_EQ(d, GR_Point2d(640, 480));
    GR_Point2d w;
    ops.DeviceToWorld(UT_Point(0, 0), w);
    EXPECT_EQ(w, GR_Point2d(-1, 1));
    ops.DeviceToWorld(UT_Point(640, 480), w);
    EXPECT_EQ(w, GR_Point2d(1, -1));
    VS_Vector v3;
    ops.DeviceToWorld(VS_Vector(320, 240, 0), v3);
    EXPECT_EQ(v3, VS_Vector(0, 0, 0));
    GR_Vector2d dv;
    // A vector takes the scale but not the offset: 320 of 640 pixels is half of the world width 2,
    // so 1. As a point, x = 320 would give 0.
    ops.DeviceToWorld(GR_Vector2d(320, 0), dv);
    EXPECT_EQ(dv, GR_Vector2d(1, 0));
}

TEST(RenderContext, DirtyMasks)
{
    CGraphicOps ops;
    GR_Point2d p;
    ops.DeviceToModel(UT_Point(1, 1), p);  // computes everything
    // The scale has a bit of its own that the conversion above leaves set; both calls are needed
    // to bring the mask to zero, so that the masks below show just what one setter dirties.
    ops.GetDiscretizationScale();
    EXPECT_EQ(ops.GetDirtyMask(), 0x00);
    ops.SetModelMatrix(Scale(2));
    // 0xE4 is 0x80 + 0x40 + 0x20 + 0x04, the values that depend on the model matrix. The queries
    // below clear them step by step: ModelToDevice takes 0x20, DeviceToModel takes 0x40 and 0x04,
    // the discretization scale takes 0x80.
    EXPECT_EQ(ops.GetDirtyMask(), 0xE4);
    ops.GetMatrix();  // world to device is untouched by the model
    EXPECT_EQ(ops.GetDirtyMask(), 0xE4);
    ops.ModelToDevice(GR_Point2d(1, 0), p);
    EXPECT_EQ(ops.GetDirtyMask(), 0xC4);
    ops.DeviceToModel(UT_Point(0, 0), p);
    EXPECT_EQ(ops.GetDirtyMask(), 0x80);
    ops.GetDiscretizationScale();
    EXPECT_EQ(ops.GetDirtyMask(), 0x00);
    ops.SetWindowCoord(UT_Rect(0, 0, 10, 10));
    // A new window dirties everything but 0x04, which depends on the model matrix alone.
    EXPECT_EQ(ops.GetDirtyMask(), 0xFB);
    ops.DeviceToModel(UT_Point(0, 0), p);
    ops.GetDiscretizationScale();
    ops.SetProjectionMatrix(Scale(2));
    // The camera leaves the low three bits clean: 0x01 and 0x02 follow the window and 0x04 the
    // model. View and projection dirty the same set.
    EXPECT_EQ(ops.GetDirtyMask(), 0xF8);
    ops.DeviceToModel(UT_Point(0, 0), p);
    ops.GetDiscretizationScale();
    ops.SetViewMatrix(Scale(2));
    EXPECT_EQ(ops.GetDirtyMask(), 0xF8);
}

TEST(RenderContext, CameraChainAndModel)
{
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 200, 200);
    ops.SetViewMatrix(Translate(0.5f, 0));
    ops.SetProjectionMatrix(Scale(0.5f));
    // (x + 0.5) × 0.5, then the viewport.
    GR_Point2d d;
    ops.WorldToDevice(GR_Point2d(1.5, 0), d);
    EXPECT_EQ(d, GR_Point2d(200, 100));
    // The renderer part receives view × projection, never the view alone.
    VS_Matrix expect = Translate(0.5f, 0) * Scale(0.5f);
    EXPECT_EQ(ops.RendPart()->GetProjectionMatrix(), expect);
    EXPECT_EQ(ops.RendPart()->GetViewMatrix(), VS_Matrix::CreateIdentity());

    ops.SetModelMatrix(Scale(2));
    EXPECT_EQ(ops.RendPart()->GetModelMatrix(), Scale(2));
    ops.ModelToDevice(GR_Point2d(0.5, 0), d);  // model 0.5 → world 1 → (1 + 0.5) × 0.5
    EXPECT_EQ(d, GR_Point2d(175, 100));
    UT_Point ip;
    // The integer overload rounds to the nearest pixel: x is 175.1 and y is 99.9, so cutting off
    // the fraction would give y = 99.
    ops.ModelToDevice(GR_Point2d(0.501, 0.001), ip);
    EXPECT_EQ(ip, UT_Point(175, 100));
    GR_Point2d m;
    ops.DeviceToModel(UT_Point(175, 100), m);
    EXPECT_NEAR(m.x, 0.5, 1e-6);
    EXPECT_NEAR(m.y, 0.0, 1e-6);
    GR_Vector2d mv;
    // The view's shift does not touch a vector: 100 pixels are 1 after the viewport, 2 before the
    // projection's 0.5 and 1 before the model's 2.
    ops.DeviceToModel(GR_Vector2d(100, 0), mv);
    EXPECT_NEAR(mv.x, 1.0, 1e-6);

    // A 2D transform applies in model space before the model matrix.
    ops.TransformModel(GR_Matrix2x3::CreateTranslate(GR_Vector2d(1, 0)));
    ops.ModelToDevice(GR_Point2d(0, 0), d);  // model (1,0) → world (2,0)
    EXPECT_EQ(d, GR_Point2d(225, 100));

    VS_Matrix worldShift = Translate(1, 0), inModel;
    // The shift added by TransformModel drops out: x goes to 2x + 2, the world shift makes it 2x +
    // 3, and the inverse model gives x + 0.5. Elements 12 and 13 hold the translation.
    ops.WorldToModel(worldShift, inModel);
    // model × shift × model⁻¹ is a shift by 0.5 in model units.
    EXPECT_FLOAT_EQ(inModel.m[12], 0.5f);
    EXPECT_FLOAT_EQ(inModel.m[13], 0.0f);
}

TEST(RenderContext, DeviceTransformInModelSpace)
{
    CGraphicOps ops;
    ops.SetModelMatrix(Scale(2));
    // A shift of 100 device pixels right is a shift of 0.5 model units.
    GR_Matrix2x3 m;
    // The whole transform is carried over, not just its offset: 100 pixels are 1 world unit and
    // 0.5 model units, while the linear part stays the identity because the scales cancel.
    ops.DeviceToModel(GR_Matrix2x3::CreateTranslate(GR_Vector2d(100, 0)), m);
    EXPECT_NEAR(m.e, 0.5, 1e-6);
    EXPECT_NEAR(m.f, 0.0, 1e-6);
    EXPECT_NEAR(m.a, 1.0, 1e-6);
    EXPECT_NEAR(m.d, 1.0, 1e-6);
}

TEST(RenderContext, BoxesUseAllFourCorners)
{
    CGraphicOps ops;
    VS_Matrix rot;
    rot.RotateZMatrix(float(M_PI / 4));
    ops.SetViewMatrix(rot);
    GR_Box2d box;
    box.AddClosed(GR_Point2d(0, 0));
    box.AddClosed(GR_Point2d(1, 1));
    GR_Box2d out;
    ops.WorldToDevice(box, out);
    // The corners (1,0) and (0,1) give the horizontal extent, not the two
    // extreme corners (0,0) and (1,1), which both lie on x = 0.
    EXPECT_NEAR(out.GetWidth(), 100 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(out.GetHeight(), 100 * std::sqrt(2.0), 1e-3);
    GR_Box2d modelOut;
    // The model matrix is still the identity, so both routes must give the same box.
    ops.ModelToDevice(box, modelOut);
    EXPECT_NEAR(modelOut.GetWidth(), out.GetWidth(), 1e-9);
}

TEST(RenderContext, DiscretisationScale)
{
    // The default window gives 100 pixels per world unit. Scale 0.01 makes that 1 pixel per model
    // unit and 1.25 as the result, 0.001 gives a tenth of it, while at scale 10 the result is 4
    // and no longer proportional.
    struct Case {
        float scale;
        double expected;
    } cases[] = {{10.0f, 4.0}, {0.01f, 1.25}, {0.001f, 0.125}};
    for (const Case& c : cases) {
        CGraphicOps ops;
        ops.SetModelMatrix(Scale(c.scale));
        EXPECT_NEAR(ops.GetDiscretizationScale(), c.expected, 1e-6) << c.scale;
    }
}

TEST(RenderContext, UnzoomedNormalisedDevice)
{
    CGraphicOps ops;
    ops.SetWindowCoord(0, 0, 200, 100);
    GR_Point2d n;
    // The result runs from -1 to 1 with y up: x = 2 * 200 / 200 - 1 = 1 and y = 1 - 2 * 0 / 100 =
    // 1.
    ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(200, 0), n);
    EXPECT_EQ(n, GR_Point2d(1, 1));
    ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(100, 50), n);
    EXPECT_EQ(n, GR_Point2d(0, 0));
}

TEST(RenderContext, CopiesAreIndependent)
{
    CGraphicOps a;
    a.SetWindowCoord(0, 0, 50, 50);
    a.SetModelMatrix(Scale(3));
    a.m_pickMode = CGraphicOps::PickToolPass;
    a.m_drawContext = 4;
    a.SetRenderMode(false);
    GR_GraphicOpsWashColorTransform wash(0.5f);
    a.SetColorTransform(&wash);
    CGraphicOps b(a);
    // Each object has its own renderer part, and the part points back at its owner. A shared part
    // would carry b's matrices into a's drawing.
    EXPECT_NE(b.RendPart(), a.RendPart());
    EXPECT_EQ(b.RendPart()->GetGraphicOps(), &b);
    EXPECT_EQ(b.RendPart()->GetModelMatrix(), Scale(3));
    EXPECT_EQ(b.GetWindowCoord(), a.GetWindowCoord());
    // The colour transform is shared by pointer, not cloned, so it must outlive the objects that
    // use it.
    EXPECT_EQ(b.GetColorTransform(), &wash);
    EXPECT_EQ(b.m_pickMode, CGraphicOps::PickToolPass);
    EXPECT_EQ(b.m_drawContext, 4);
    EXPECT_FALSE(b.IsInDrawingMode());
    b.SetModelMatrix(Scale(1));
    EXPECT_EQ(a.GetModelMatrix(), Scale(3));

    CGraphicOps c;
    CGraphicOpsInteractIntrf* own = c.RendPart();
    // Assignment takes over the state but keeps the part c already had, so pointers to that part
    // stay valid.
    c = a;
    EXPECT_EQ(c.RendPart(), own);
    EXPECT_EQ(own->GetGraphicOps(), &c);
    EXPECT_EQ(c.GetModelMatrix(), Scale(3));
    CGraphicOps& self = c;
    // Self-assignment must neither drop the part nor lose the matrix.
    c = self;
    EXPECT_EQ(c.RendPart(), own);
    EXPECT_EQ(c.GetModelMatrix(), Scale(3));
}

// A factory that counts its parts, standing for the renderers' own.
struct CountingFactory : GR_NullGraphicOpsFactory {
    // A copied part counts as made, just like a created one, so made and deleted balance once the
    // objects are gone.
    int made = 0, deleted = 0;
    CGraphicOpsInteractIntrf* CreateGraphicOpsRend(CGraphicOps* ops) override
    {
        ++made;
        return GR_NullGraphicOpsFactory::CreateGraphicOpsRend(ops);
    }
    CGraphicOpsInteractIntrf* CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* o) override
    {
        ++made;
        return GR_NullGraphicOpsFactory::CopyGraphicOpsRend(ops, o);
    }
    void DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) override
    {
        // A null part is passed on to the base but not counted.
        if (part)
            ++deleted;
        GR_NullGraphicOpsFactory::DeleteGraphicOpsRend(part);
    }
};

TEST(RenderContext, InstalledFactoryMakesEveryPart)
{
    CountingFactory factory;
    GraphicOpsAbstrFactory::m_instance = &factory;
    {
        // The inner block destroys both objects while the factory is still installed, so their
        // deletions are counted before the checks.
        CGraphicOps a;
        CGraphicOps b(a);
        EXPECT_EQ(a.RendPart()->GetGraphicOps(), &a);
    }
    GraphicOpsAbstrFactory::m_instance = nullptr;
    EXPECT_EQ(factory.made, 2);
    EXPECT_EQ(factory.deleted, 2);
}

TEST(RenderContext, ADestroyedFactoryDoesNotStayInstalled)
{
    // Kept so that the last line can put back what was installed before this test.
    GraphicOpsAbstrFactory* installed = GraphicOpsAbstrFactory::m_instance;
    CountingFactory other;
    {
        CountingFactory factory;
        GraphicOpsAbstrFactory::m_instance = &factory;
    }
    EXPECT_EQ(GraphicOpsAbstrFactory::m_instance, nullptr);
    CGraphicOps ops;
    EXPECT_NE(ops.RendPart(), nullptr) << "the matrix-keeping parts stand in";
    GraphicOpsAbstrFactory::m_instance = &other;
    {
        CountingFactory notInstalled;
    }
    EXPECT_EQ(GraphicOpsAbstrFactory::m_instance, &other) << "only the installed one uninstalls";
    GraphicOpsAbstrFactory::m_instance = installed;
}

TEST(RenderContext, TransformsAndPicking)
{
    CGraphicOps ops;
    const VS_RGBA red = ops.ApplyColor(255ul);
    EXPECT_EQ(red, VS_RGBA(255, 0, 0, 255));

    GR_PickingColorTransform pick;
    GR_GraphicOpsColorTransform* previous = ops.SetColorTransform(&pick);
    EXPECT_EQ(previous, CGraphicOps::GetDefaultColorTransform());
    EXPECT_EQ(ops.GetPickingTransform(), &pick);
    EXPECT_FALSE(ops.IsDefaultColorTransform());
    for (int i = 0; i < 5; ++i)
        pick.BeginPickableObj(new GR_TextLayerData(nullptr));
    ops.m_pickMode = CGraphicOps::PickSceneObjects;
    // While picking, the colour passed in is ignored and the current object's number goes out
    // instead: five objects were begun, so red is 5.
    EXPECT_EQ(ops.ApplyColor(0xFFFFFFul), VS_RGBA(5, 0, 0, 255));
    ops.m_pickMode = CGraphicOps::NoPicking;
    EXPECT_EQ(ops.ApplyColor(0x00FF00ul), VS_RGBA(0, 255, 0, 255));

    // A pick mode without a picking transform answers the background colour,
    // which names no object.
    GR_GraphicOpsWashColorTransform wash(0.5f);
    ops.SetColorTransform(&wash);
    EXPECT_EQ(ops.GetPickingTransform(), nullptr);
    ops.m_pickMode = CGraphicOps::PickToolPassAlt;
    // The low byte is red, so this colour would pass through as (255, 0, 0, 255) if picking were
    // off.
    EXPECT_EQ(ops.ApplyColor(0x0000FFul), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(pick.At(ops.ApplyColor(0x0000FFul)), nullptr);
}

TEST(RenderContext, AutoSetterRestores)
{
    CGraphicOps ops;
    GR_GraphicOpsWashColorTransform one(0.1f), two(0.2f);
    {
        // A guard on which Set was never called has nothing to restore and leaves the transform
        // alone.
        GR_ColorTransformAutoSetter guard(ops);
    }
    EXPECT_TRUE(ops.IsDefaultColorTransform());
    {
        GR_ColorTransformAutoSetter guard(ops);
        guard.Set(&one);
        EXPECT_EQ(ops.GetColorTransform(), &one);
    }
    EXPECT_TRUE(ops.IsDefaultColorTransform());
    {
        GR_ColorTransformAutoSetter guard(ops);
        guard.Set(&one);
        // The second Set replaces the saved default with one, so leaving the block brings back
        // one, not the default.
        guard.Set(&two);
        EXPECT_EQ(ops.GetColorTransform(), &two);
    }
    // Each Set saves what is active at that moment.
    EXPECT_EQ(ops.GetColorTransform(), &one);
}

TEST(RenderContext, AttachPalettesReturnsPrevious)
{
    CGraphicOps ops;
    // Just a non-null address to compare with; the test never reads through it.
    const auto* first = reinterpret_cast<const CM_PaletteList*>(&ops);
    EXPECT_EQ(ops.AttachPalettes(first, 7), nullptr);
    EXPECT_EQ(ops.GetSceneId(), 7);
    // The scene id is replaced even when the palette list is null.
    EXPECT_EQ(ops.AttachPalettes(nullptr, 3), first);
    EXPECT_EQ(ops.GetSceneId(), 3);
}

} // namespace
