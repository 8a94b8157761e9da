/*
 * Checks how the position of a node changes when a drawing tree is edited, in both directions of
 * time. A position is a path of child indices, and an event shifts the index at the level where it
 * happens while deeper indices ride along. An empty position means that the node does not exist on
 * the other side of the event. The listeners build on this: they record events as they are
 * notified, and a position is carried through them one by one, so notifications must come in the
 * order of the edits.
 */
#include "DrawingHelpers.h"
#include "vector/edit/GR_DrawingAccess.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

using Event = GR_DrawingAccess::Event;
using P = UT_NodePosition;

P Fwd(const Event& e, P p) { return GR_Utilities::TransformForwardWithEvent(e, p); }
P Back(const Event& e, P p) { return GR_Utilities::TransformBackwardWithEvent(e, p); }

TEST(ChangeEvents, ForwardErase)
{
    // Siblings behind the erased node move down by one, so {0, 3} becomes {0, 2}, and a child
    // index below them stays: {0, 3, 7} becomes {0, 2, 7}. The erased node and all below it become
    // empty, while its parent is untouched.
    Event e(Event::Erase, P{0, 2});
    EXPECT_EQ(Fwd(e, P{0, 1}), (P{0, 1}));
    EXPECT_EQ(Fwd(e, P{0, 3}), (P{0, 2}));
    EXPECT_TRUE(Fwd(e, P{0, 2}).IsEmpty());
    EXPECT_TRUE(Fwd(e, P{0, 2, 0}).IsEmpty());
    EXPECT_EQ(Fwd(e, P{0}), (P{0}));
    EXPECT_EQ(Fwd(e, P{0, 3, 7}), (P{0, 2, 7}));
}

TEST(ChangeEvents, ForwardInsertAndModify)
{
    // The node that held the insert position is pushed up with everything below it; an index lower
    // than the insert position stays.
    Event e(Event::Insert, P{0, 2});
    EXPECT_EQ(Fwd(e, P{0, 2}), (P{0, 3}));
    EXPECT_EQ(Fwd(e, P{0, 2, 5}), (P{0, 3, 5}));
    EXPECT_EQ(Fwd(e, P{0, 1}), (P{0, 1}));
    EXPECT_EQ(Fwd(Event(Event::Modify, P{0, 0}), P{0, 4}), (P{0, 4}));
}

TEST(ChangeEvents, ForwardMove)
{
    // The target index counts after the node has been taken out. {0, 4} first drops to 3, then
    // rises to 4 again as the node goes in at 3; {0, 2} drops to 1 and stays there.
    Event e(Event::Move, P{0, 1}, P{0, 3});
    EXPECT_EQ(Fwd(e, P{0, 1, 4}), (P{0, 3, 4}));
    EXPECT_EQ(Fwd(e, P{0, 2}), (P{0, 1}));
    EXPECT_EQ(Fwd(e, P{0, 4}), (P{0, 4}));
}

TEST(ChangeEvents, Backward)
{
    // Backwards, the inserted node itself keeps its position, but a child of it has none from
    // before the insert.
    Event ins(Event::Insert, P{0, 2});
    EXPECT_EQ(Back(ins, P{0, 2}), (P{0, 2}));
    EXPECT_TRUE(Back(ins, P{0, 2, 1}).IsEmpty());
    EXPECT_EQ(Back(ins, P{0, 5}), (P{0, 4}));
    Event mv(Event::Move, P{0, 1}, P{0, 2});
    EXPECT_EQ(Back(mv, P{0, 2, 0}), (P{0, 1, 0}));
    // Undoing the move takes the node out at 2, which leaves index 1 alone, and puts it back at 1,
    // which pushes this one up to 2.
    EXPECT_EQ(Back(mv, P{0, 1}), (P{0, 2}));
    Event er(Event::Erase, P{0, 1});
    EXPECT_EQ(Back(er, P{0, 1}), (P{0, 2}));
    EXPECT_EQ(Back(er, P{0, 0}), (P{0, 0}));
}

// Forward then backward is the identity for every node that survives.
TEST(ChangeEvents, ForwardAndBackwardAreInverse)
{
    // Includes moves between levels, where taking out and putting in shift different lists of
    // siblings.
    const std::vector<Event> events = {
        Event(Event::Insert, P{0, 1}),     Event(Event::Insert, P{0, 2, 0}), Event(Event::Erase, P{0, 1}),
        Event(Event::Move, P{0, 0}, P{0, 2}), Event(Event::Move, P{0, 3}, P{0, 1, 1}),
        Event(Event::Move, P{0, 1, 0}, P{0, 0})};
    for (const Event& e : events) {
        for (unsigned a = 0; a < 5; ++a) {
            for (unsigned b = 0; b < 4; ++b) {
                for (const P& p : {P{0, a}, P{0, a, b}}) {
                    const P f = Fwd(e, p);
                    if (!f.IsEmpty()) {
                        EXPECT_EQ(Back(e, f), p);
                    }
                }
            }
        }
    }
}

// Positions carried through real tree edits land on the same nodes.
TEST(ChangeEvents, TransformsFollowTheTree)
{
    GR_VectorDrawingObj d;
    std::vector<GR_Layer*> layers;
    for (int i = 0; i < 5; ++i)
        layers.push_back(AddLayer(d));
    GR_DrawingAccess::GR_ChangeListener listener;
    // Erase [0, 1], insert a group at [0, 0], move [0, 3] to [0, 0, 0].
    listener.Notify(d, *d.GetNodeAt(P{0, 1}), Event(Event::Erase, P{0, 1}));
    d.Erase(d.GetNodeAt(P{0, 1}));
    auto* group = new UT_Node();
    d.InsertNodeAt(P{0, 0}, *group);
    listener.Notify(d, *group, Event(Event::Insert, P{0, 0}));
    // After the erase and the insert the children are the group and then layers 0, 2, 3 and 4, so
    // index 3 is layer 3. Its position goes from {0, 3} to {0, 2}, back to {0, 3}, then to {0, 0,
    // 0}.
    UT_Node* moving = d.GetNodeAt(P{0, 3});
    moving->DetachFromGraph();
    d.InsertNodeAt(P{0, 0, 0}, *moving);
    listener.Notify(d, *moving, Event(Event::Move, P{0, 3}, P{0, 0, 0}));
    for (int i = 0; i < 5; ++i) {
        const P now = listener.GetTranslatedLayerPosition(P{0, unsigned(i)});
        if (i == 1) {
            EXPECT_TRUE(now.IsEmpty());
            continue;
        }
        EXPECT_EQ(d.GetLayerAt(now), layers[size_t(i)]) << i;
    }
    std::set<P> added;
    listener.GetAllNewLayerPosition(added);
    EXPECT_EQ(added, (std::set<P>{P{0, 0}}));
    std::vector<GR_Layer*> newLayers;
    listener.GetAllNewLayers(d, newLayers);
    // The group is a new node but not a layer, so its entry is null rather than left out.
    EXPECT_EQ(newLayers, std::vector<GR_Layer*>{nullptr});
    bool gone = false;
    GR_DrawingAccess::GR_ChangeListener::WalkPosition(P{0, 1}, listener.GetEvents().begin(),
                                                      listener.GetEvents().end(), &gone);
    EXPECT_TRUE(gone);
}

TEST(ChangeEvents, ChangeListenerRecordsAllButModify)
{
    GR_VectorDrawingObj d;
    GR_Layer* l = AddLayer(d);
    GR_DrawingAccess::GR_ChangeListener c;
    // The events are made up and the tree is not edited; one node stands in for them all.
    const UT_Node& n = *l->GetLayerNode();
    c.Notify(d, n, Event(Event::Insert, P{0, 1}));
    c.Notify(d, n, Event(Event::Modify, P{0, 1}));
    c.Notify(d, n, Event(Event::Insert, P{0, 1}));
    c.Notify(d, n, Event(Event::Move, P{0, 0}, P{0, 2}));
    c.Notify(d, n, Event(Event::Erase, P{0, 5}));
    // Five were sent; the Modify is dropped since it shifts no position.
    ASSERT_EQ(c.GetEvents().size(), 4u);
    std::set<P> added;
    c.GetAllNewLayerPosition(added);
    // Two inserts at one place: the first ends one higher; then the move.
    EXPECT_EQ(added, (std::set<P>{P{0, 0}, P{0, 1}}));
    // Inserted then erased: no position.
    GR_DrawingAccess::GR_ChangeListener c2;
    c2.Notify(d, n, Event(Event::Insert, P{0, 3}));
    c2.Notify(d, n, Event(Event::Erase, P{0, 3}));
    added.clear();
    c2.GetAllNewLayerPosition(added);
    EXPECT_TRUE(added.empty());
    // A recorded position before two inserts at one place rises by two.
    GR_DrawingAccess::GR_ChangeListener c3;
    c3.Notify(d, n, Event(Event::Insert, P{0, 1}));
    c3.Notify(d, n, Event(Event::Insert, P{0, 1}));
    EXPECT_EQ(c3.GetTranslatedLayerPosition(P{0, 1}), (P{0, 3}));
}

TEST(ChangeEvents, LayerListenerFollowsItsLayer)
{
    // A layer listener starts out with Insert, ignores events of other nodes and keeps the latest
    // event of its own layer.
    GR_VectorDrawingObj d;
    GR_Layer* a = AddLayer(d);
    GR_Layer* b = AddLayer(d);
    GR_DrawingAccess::GR_LayerListener follow(*a);
    EXPECT_EQ(follow.GetEvent().GetType(), Event::Insert);
    follow.Notify(d, *b->GetLayerNode(), Event(Event::Erase, P{0, 1}));
    EXPECT_EQ(follow.GetEvent().GetType(), Event::Insert);
    follow.Notify(d, *a->GetLayerNode(), Event(Event::Move, P{0, 0}, P{0, 1}));
    EXPECT_EQ(follow.GetEvent().GetType(), Event::Move);
    EXPECT_EQ(follow.GetEvent().GetSecondPosition(), (P{0, 1}));
    follow.Notify(d, *a->GetLayerNode(), Event(Event::Erase, P{0, 1}));
    EXPECT_EQ(follow.GetEvent().GetType(), Event::Erase);
    EXPECT_EQ(follow.GetLayer(), a);
    GR_DrawingAccess::GR_ChangeListener later;
    // Serials grow with each listener created, which tells the older from the newer.
    EXPECT_LT(follow.GetSerial(), later.GetSerial());
}

} // namespace
