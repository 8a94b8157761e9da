// The twin rule of the two tool managers and the base's edit slots.
#include "gui/commands/GUT_CmdUI.h"
#include "views/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

// A new manager starts as current without any call. Tests that need another starting state have to
// set it themselves.
TEST(TwinToolManagers, ConstructionNamesTheManagerAndMakesItCurrentAlone)
{
    PlainManager a("DrawingToolManager");
    EXPECT_EQ(a.objectName(), "DrawingToolManager");
    EXPECT_TRUE(a.IsCurrentToolManager());
    EXPECT_EQ(a.GetTwinToolManager(), nullptr);
}

// The rule behind the rows: a call sets the flag of the manager called, and the manager it links
// to gets the opposite value. Only the link held by the called manager counts, so a link in the
// other direction has no effect.
TEST(TwinToolManagers, TheRuleAsOneTable)
{
    enum Link { Both, None, AToBOnly, BToAOnly };
    struct Case {
        const char* name;
        Link link;
        bool aBefore, bBefore;     // flags before the call
        char on;                   // which manager is called
        bool value;
        bool aAfter, bAfter;
    } cases[] = {
        {"pair, A current, B set true", Both, true, false, 'B', true, false, true},
        {"pair, A current, B set false", Both, false, true, 'B', false, true, false},
        {"pair, A set true again", Both, true, false, 'A', true, true, false},
        {"pair, A set false", Both, true, false, 'A', false, false, true},
        {"no twin: only its own flag", None, true, true, 'A', false, false, true},
        {"no twin, set true", None, false, false, 'A', true, true, false},
        {"one-sided link flips the twin", AToBOnly, false, true, 'A', true, true, false},
        {"the twin's call does not reach back", AToBOnly, true, false, 'B', true, true, true},
        {"one-sided, the other way", BToAOnly, true, false, 'B', true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainManager a("A"), b("B");
        // The setter has overloads for VZS_ToolManager* and DT_ToolManager*; the cast picks the
        // first here, and the relinking below uses the second.
        if (c.link == Both || c.link == AToBOnly)
            a.SetTwinToolManager(static_cast<VZS_ToolManager*>(&b));
        if (c.link == Both || c.link == BToAOnly)
            b.SetTwinToolManager(static_cast<VZS_ToolManager*>(&a));
        // Set the starting flags without the rule: unlink, set, relink.
        DT_ToolManager* aTwin = a.GetTwinToolManager();
        // Either saved pointer may be null, and setting it back then keeps the row's link
        // one-sided or absent.
        DT_ToolManager* bTwin = b.GetTwinToolManager();
        // The cast is required, since a bare nullptr would fit both overloads.
        a.SetTwinToolManager(static_cast<DT_ToolManager*>(nullptr));
        b.SetTwinToolManager(static_cast<DT_ToolManager*>(nullptr));
        a.SetCurrentToolManager(c.aBefore);
        b.SetCurrentToolManager(c.bBefore);
        a.SetTwinToolManager(aTwin);
        b.SetTwinToolManager(bTwin);

        (c.on == 'A' ? a : b).SetCurrentToolManager(c.value);
        // In the first row B is set true and its link turns A off. In "the twin's call does not
        // reach back" B has no link, so A keeps its true and both end up current.
        EXPECT_EQ(a.IsCurrentToolManager(), c.aAfter);
        EXPECT_EQ(b.IsCurrentToolManager(), c.bAfter);
    }
}

// Links both ways, then destroys the current one. The survivor must become current and must also
// drop its pointer, which would otherwise point at a destroyed manager.
TEST(TwinToolManagers, DestroyingTheCurrentManagerLeavesTheSurvivorCurrentAndUnlinked)
{
    auto a = std::make_unique<PlainManager>("A");
    PlainManager b("B");
    a->SetTwinToolManager(static_cast<VZS_ToolManager*>(&b));
    b.SetTwinToolManager(static_cast<VZS_ToolManager*>(a.get()));
    // Both start as current; this call is what turns b off, so the true after the reset comes from
    // the destruction.
    a->SetCurrentToolManager(true);
    ASSERT_FALSE(b.IsCurrentToolManager());
    a.reset();
    EXPECT_TRUE(b.IsCurrentToolManager());
    EXPECT_EQ(b.GetTwinToolManager(), nullptr);
    // Alone now: its calls change only itself.
    b.SetCurrentToolManager(false);
    EXPECT_FALSE(b.IsCurrentToolManager());
}

// Here b is turned off through a's link but holds none itself. Destroying a must then not make b
// current, in contrast to the mutual pair above.
TEST(TwinToolManagers, DestroyingAManagerTheTwinDoesNotLinkBackLeavesTheTwinAlone)
{
    PlainManager b("B");
    {
        PlainManager a("A");
        a.SetTwinToolManager(static_cast<VZS_ToolManager*>(&b));
        a.SetCurrentToolManager(true);
        ASSERT_FALSE(b.IsCurrentToolManager());
    }
    EXPECT_FALSE(b.IsCurrentToolManager());
}

// Three links in a ring cannot alternate: a true would give b false, c true and then a false. That
// a stays true shows the call ends before it comes round to a again.
TEST(TwinToolManagers, AOneSidedRingOfLinksEnds)
{
    PlainManager a("A"), b("B"), c("C");
    a.SetTwinToolManager(&b);
    b.SetTwinToolManager(&c);
    c.SetTwinToolManager(&a);
    a.SetCurrentToolManager(true);
    EXPECT_TRUE(a.IsCurrentToolManager());
    EXPECT_FALSE(b.IsCurrentToolManager());
    EXPECT_TRUE(c.IsCurrentToolManager());
}

TEST(TwinToolManagers, TheBaseEditSlotsGreyTheirItems)
{
    PlainManager a("A");
    using Update = void (DT_ToolManager::*)(GUT_CmdUI*);
    const Update updates[] = {&DT_ToolManager::updateCut,       &DT_ToolManager::updateCopy,
                              &DT_ToolManager::updatePaste,     &DT_ToolManager::OnUpdateEditPasteSpecial,
                              &DT_ToolManager::OnUpdateClear,   &DT_ToolManager::updateSelectAll,
                              &DT_ToolManager::updateDeselect};
    for (Update u : updates) {
        GUT_CmdUI cmd;
        // Enabled first, so the false below is the work of the update slot.
        cmd.SetEnabled(true);
        (a.*u)(&cmd);
        EXPECT_FALSE(cmd.IsEnabled());
    }
    // The fourteen slots are reachable by name, in their order.
    const char* slotNames[] = {"cut()",        "updateCut(GUT_CmdUI*)",         "copy()",
                           "updateCopy(GUT_CmdUI*)", "paste()",              "updatePaste(GUT_CmdUI*)",
                           "OnEditPasteSpecial(UT_Dialog*)", "OnUpdateEditPasteSpecial(GUT_CmdUI*)", "OnClear()",
                           "OnUpdateClear(GUT_CmdUI*)", "selectAll()", "updateSelectAll(GUT_CmdUI*)", "deselect()",
                           "updateDeselect(GUT_CmdUI*)"};
    // indexOfSlot gives -1 for an unknown signature, so starting from -1 makes a missing slot
    // fail, and the strictly rising index checks the order. The indices count inherited slots too,
    // so the first need not be 0.
    int previous = -1;
    for (const char* s : slotNames) {
        const int index = a.metaObject()->indexOfSlot(s);
        EXPECT_GT(index, previous) << s;
        previous = index;
    }
    EXPECT_GE(a.metaObject()->indexOfSignal("ToolSelected()"), 0);
}

} // namespace
