/*
 * Checks that the shared vector objects can be used from a static object's constructor, and that
 * code running later gets the same ones. EarlyUser takes their addresses before main runs the
 * tests, and the first test compares those with fresh calls. The second test covers a short-lived
 * manager's registration.
 */
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <gtest/gtest.h>

namespace {

// Contexts and pen objects made during static initialisation, before or after
// the library's own statics: the process-wide objects are built on first use.
struct EarlyUser {
    EarlyUser()
    {
        // The pointer is tested first, so a missing transform leaves the flag false and fails the
        // test rather than crashing during start-up.
        defaultIsNormal = ops.GetColorTransform() && ops.GetColorTransform()->IsNormalColorTransform();
        manager = &GR_GlobalPenStyleManager();
        observable = &GR_GlobalPenStyleObservable();
    }
    CGraphicOps ops;
    bool defaultIsNormal = false;
    GR_PenStyleManager* manager = nullptr;
    GR_PenStyleObservable* observable = nullptr;
};

EarlyUser g_early;

TEST(VectorGlobals, BuiltOnFirstUse)
{
    EXPECT_TRUE(g_early.defaultIsNormal);
    EXPECT_TRUE(g_early.ops.IsDefaultColorTransform());
    EXPECT_EQ(g_early.ops.GetColorTransform(), CGraphicOps::GetDefaultColorTransform());
    EXPECT_TRUE(CGraphicOps::GetDefaultColorTransform()->IsIdentityColorTransform());
    EXPECT_EQ(g_early.manager, &GR_GlobalPenStyleManager());
    EXPECT_EQ(g_early.observable, &GR_GlobalPenStyleObservable());
    EXPECT_NE(g_early.ops.RendPart(), nullptr);
}

TEST(VectorGlobals, ManagerUnregistersOnDestruction)
{
    GR_PenStyleObservable& obs = GR_GlobalPenStyleObservable();
    CPenStyle* previous = obs.m_penInForce;
    // Counts are compared with this starting value because other managers, such as the global one,
    // may already be registered.
    const size_t before = obs.GetObserverCount();
    {
        GR_PenStyleManager local;
        local.InitPenStyles();
        EXPECT_EQ(obs.GetObserverCount(), before + 1);
        EXPECT_EQ(obs.m_penInForce, &local.GetBrushPen());
    }
    EXPECT_EQ(obs.GetObserverCount(), before);
    EXPECT_EQ(obs.m_penInForce, nullptr);
    // The observable outlives this test, so the pen saved at the start is put back.
    obs.m_penInForce = previous;
}

} // namespace
