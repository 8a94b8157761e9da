/*
 * Tests a tree of nodes linked by parent and sibling, the index paths that address nodes in it,
 * and the progress and cancellation hooks. A parent owns its children and deletes them, so tests
 * create children on the heap and delete by hand just those they have detached. Progress calls go
 * through one global logger slot that owns its logger, while a cancel subject merely refers to its
 * observers, which register on construction and leave on destruction. Counters and logs outside
 * the objects under test record deletions and callbacks.
 */
#include "core/base/UT_Node.h"
#include "core/base/UT_Progress.h"

#include <gtest/gtest.h>

namespace {

// Test node with an id for comparisons. If given a counter, it adds one on destruction, which
// makes deletions by the tree visible after the node is gone.
struct Node : UT_Node {
    explicit Node(int id, int* deaths = nullptr) : id(id), deaths(deaths) {}
    ~Node() override
    {
        if (deaths)
            ++*deaths;
    }
    int id;
    int* deaths;
};

// Gives -1 for null, so a failed lookup shows as a wrong id instead of a crash. The cast requires
// that every node in the tree is a Node.
int idOf(UT_Node* n) { return n ? static_cast<Node*>(n)->id : -1; }

TEST(UTNode, AppendDetachAndIndexes)
{
    Node root(0);
    Node* a = new Node(1);
    Node* b = new Node(2);
    Node* c = new Node(3);
    root.AppendChild(*a);
    root.AppendChild(*b);
    root.AppendChild(*c);
    EXPECT_EQ(a->GetIndex(), 0u);
    EXPECT_EQ(b->GetIndex(), 1u);
    EXPECT_EQ(c->GetIndex(), 2u);
    EXPECT_EQ(root.CountImmediateChildren(), 3u);

    // Detaching closes the gap: c moves from index 2 to 1. The removed node drops its links and
    // its index returns to 0, and from here on the test owns it and must delete it.
    b->DetachFromGraph();
    EXPECT_EQ(c->GetIndex(), 1u);
    EXPECT_EQ(b->GetIndex(), 0u);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(root.GetChildAt(1), c);
    EXPECT_EQ(root.GetChildAt(2), nullptr);
    delete b;

    // Detaching the first child moves the parent's first child on.
    a->DetachFromGraph();
    EXPECT_EQ(root.GetFirstChild(), c);
    EXPECT_EQ(c->GetIndex(), 0u);
    delete a;
}

TEST(UTNode, InsertBeforeAfterAndPreAppend)
{
    Node root(0);
    Node* a = new Node(1);
    Node* b = new Node(2);
    root.AppendChild(*a);
    a->AddBefore(*b); // b becomes the first child
    EXPECT_EQ(root.GetFirstChild(), b);
    EXPECT_EQ(b->GetIndex(), 0u);
    EXPECT_EQ(a->GetIndex(), 1u);

    Node* c = new Node(3);
    b->AddAfter(*c);
    Node* d = new Node(4);
    root.PreAppendChild(*d);
    // Each entry packs id * 10 + index, so order and numbering are checked together: 40, 21, 32,
    // 13 reads as ids 4, 2, 3, 1 at positions 0 to 3. An insertion that failed to renumber later
    // siblings would show in the last digit.
    std::vector<int> order;
    for (UT_Node* n = root.GetFirstChild(); n; n = n->GetNext())
        order.push_back(idOf(n) * 10 + static_cast<int>(n->GetIndex()));
    EXPECT_EQ(order, (std::vector<int>{40, 21, 32, 13}));
    // The last sibling returns itself, not null.
    EXPECT_EQ(a->GetLastNext(), a);
    EXPECT_EQ(d->GetLastNext(), a);
    EXPECT_EQ(a->GetRootnode(), &root);
}

TEST(UTNode, DeletingDeletesTheSubtree)
{
    int deaths = 0;
    Node* root = new Node(0, &deaths);
    Node* a = new Node(1, &deaths);
    root->AppendChild(*a);
    a->AppendChild(*new Node(2, &deaths));
    a->AppendChild(*new Node(3, &deaths));
    root->AppendChild(*new Node(4, &deaths));
    delete a; // detaches and takes its children along
    // Three deaths are a and its two children. The sibling left behind moves to index 0, and
    // deleting the root then accounts for the remaining two.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(root->CountImmediateChildren(), 1u);
    EXPECT_EQ(root->GetFirstChild()->GetIndex(), 0u);
    delete root;
    EXPECT_EQ(deaths, 5);
}

// root
//  +- 1 (a)
//  |   +- 11
//  |   +- 12
//  +- 2 (leaf)
//  +- 3
//      +- 31
struct Tree {
    // The member initialisers have created all nodes before this body links them. After that root
    // owns the heap nodes and deletes them along with itself, so the raw pointers need no cleanup.
    Tree()
    {
        root.AppendChild(*a);
        a->AppendChild(*a1);
        a->AppendChild(*a2);
        root.AppendChild(*b);
        root.AppendChild(*c);
        c->AppendChild(*c1);
    }
    Node root{0};
    Node* a = new Node(1);
    Node* a1 = new Node(11);
    Node* a2 = new Node(12);
    Node* b = new Node(2);
    Node* c = new Node(3);
    Node* c1 = new Node(31);
};

TEST(UTNode, LeafWalks)
{
    Tree t;
    // Started on an inner node, the walk goes down to its first leaf, or its last one when going
    // backwards. Started on a leaf, it climbs until a sibling branch exists and descends there: 12
    // leads to 2, and 2 skips over 3 to reach 31. Past either end it returns null.
    EXPECT_EQ(idOf(t.root.GetNextLeaf()), 11);
    EXPECT_EQ(idOf(t.a1->GetNextLeaf()), 12);
    EXPECT_EQ(idOf(t.a2->GetNextLeaf()), 2);
    EXPECT_EQ(idOf(t.b->GetNextLeaf()), 31);
    EXPECT_EQ(t.c1->GetNextLeaf(), nullptr);
    EXPECT_EQ(idOf(t.root.GetPreviousLeaf()), 31);
    EXPECT_EQ(idOf(t.c1->GetPreviousLeaf()), 2);
    EXPECT_EQ(idOf(t.b->GetPreviousLeaf()), 12);
    EXPECT_EQ(t.a1->GetPreviousLeaf(), nullptr);
    const UT_Node* cb = t.b;
    EXPECT_EQ(idOf(const_cast<UT_Node*>(cb->GetNextLeaf())), 31);
}

TEST(UTNodePosition, PathsAndLookup)
{
    Tree t;
    UT_NodePosition p(t.a2);
    // The path begins with the root's own index, 0, followed by the child index at each level: a
    // is child 0 and a2 is its child 1. GetNode therefore expects the root itself, not its first
    // child.
    EXPECT_EQ(p.Indexes(), (std::vector<unsigned>{0, 0, 1}));
    EXPECT_EQ(p.GetNode(&t.root), t.a2);
    EXPECT_EQ(UT_NodePosition(t.c1).GetNode(&t.root), t.c1);
    EXPECT_TRUE(UT_NodePosition(nullptr).IsEmpty());
    EXPECT_EQ(UT_NodePosition().GetNode(&t.root), nullptr);

    // The same path finds the node in another copy; a missing child gives null.
    Node other(0);
    Node* oa = new Node(1);
    other.AppendChild(*oa);
    oa->AppendChild(*new Node(11));
    // The path asks for the second child of the first branch, and this tree has just one there.
    EXPECT_EQ(p.GetNode(&other), nullptr);
    UT_NodePosition q({0, 0, 0});
    EXPECT_EQ(idOf(q.GetNode(&other)), 11);
    // Goes one level below a leaf, which must give null as well.
    q.Append(0);
    EXPECT_EQ(q.GetNode(&other), nullptr);
}

TEST(UTNodePosition, Ordering)
{
    // Paths compare entry by entry, and a path that is the beginning of another comes first, so a
    // parent sorts ahead of its descendants. EqualityLevel counts the leading entries both share:
    // {0, 1, 3} and {0, 1, 4} give 2.
    UT_NodePosition a({0, 1}), b({0, 1, 0}), c({0, 2});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_GT(c, a);
    EXPECT_EQ(UT_NodePosition({0, 1, 3}).EqualityLevel(UT_NodePosition({0, 1, 4})), 2u);
    EXPECT_EQ(a.EqualityLevel(b), 2u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, UT_NodePosition({0, 1}));
}

// Writes each hook call into a log owned by the test, so the order of calls can be compared as
// plain strings. Both pointers must stay valid until the logger is deleted, since the destructor
// writes through deaths.
struct RecordingLogger : UT_ProgressLogger {
    RecordingLogger(std::vector<std::string>* log, int* deaths, bool cancel)
        : log(log), deaths(deaths), cancel(cancel) {}
    ~RecordingLogger() override { ++*deaths; }
    void ProcessLogStep(eStepType t, const UT_String& text) override
    {
        log->push_back(std::to_string(t) + ":" + text.utf8());
    }
    bool ProcessIsCanceled() override
    {
        log->push_back("asked");
        return cancel;
    }
    void ProcessUpdate() override { log->push_back("update"); }
    std::vector<std::string>* log;
    int* deaths;
    bool cancel;
};

TEST(ProgressLogger, GatewayForwardsToTheInstalledLogger)
{
    // Clears the slot first, because a logger left over from elsewhere would receive the calls
    // meant to go nowhere. With none installed, steps are dropped and nothing counts as cancelled.
    UT_ProgressLogger::SetImpl(nullptr);
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eMainStep, UT_String("ignored"));
    EXPECT_FALSE(UT_ProgressLogger::Canceled());

    std::vector<std::string> log;
    int deaths = 0;
    UT_ProgressLogger::SetImpl(new RecordingLogger(&log, &deaths, false));
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep, UT_String("Moving file"));
    EXPECT_FALSE(UT_ProgressLogger::Canceled());
    // One LogStep produces two hook calls, the step and then an update. The leading 1 is the
    // numeric value of eDetailStep.
    EXPECT_EQ(log, (std::vector<std::string>{"1:Moving file", "update", "asked"}));

    UT_ProgressLogger::SetImpl(new RecordingLogger(&log, &deaths, true)); // deletes the first
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(UT_ProgressLogger::Canceled());
    // Also needed for cleanup: the installed logger points at log and deaths, which vanish when
    // this test returns.
    UT_ProgressLogger::SetImpl(nullptr);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(UT_ProgressLogger::GetImpl(), nullptr);
}

struct Observer : UT_CancelObserver {
    using UT_CancelObserver::UT_CancelObserver;
    void CancelCallBack() override { ++calls; }
    int calls = 0;
};

TEST(Cancellation, ObserversAreCalledOnceInOrder)
{
    // Declared before its observers and so destroyed after them, which lets each one unregister
    // from a subject that still exists.
    UT_CancellerSubject subject;
    Observer a(&subject);
    subject.AddObserver(&a); // already registered
    EXPECT_EQ(subject.Observers().size(), 1u);
    {
        Observer b(&subject);
        EXPECT_EQ(subject.Observers().size(), 2u);
        subject.UpdateObserverForCancel();
        EXPECT_EQ(a.calls, 1);
        EXPECT_EQ(b.calls, 1);
    }
    EXPECT_EQ(subject.Observers().size(), 1u); // b unregistered itself

    // An observer may exist without a subject. It is then in no list, and removing it must leave
    // the others in place.
    Observer lone(nullptr);
    EXPECT_EQ(lone.GetSubject(), nullptr);
    subject.RemoveObserver(&lone); // not registered: nothing happens
    EXPECT_EQ(subject.Observers().size(), 1u);
}

// During cancellation this removes victim, not itself, from the subject's list. It needs a subject
// of its own, as the callback uses GetSubject without checking for null.
struct SelfRemoving : UT_CancelObserver {
    SelfRemoving(UT_CancellerSubject* s, Observer* victim) : UT_CancelObserver(s), victim(victim) {}
    void CancelCallBack() override { GetSubject()->RemoveObserver(victim); }
    Observer* victim;
};

TEST(Cancellation, ObserverRemovedDuringCancelIsNotCalled)
{
    UT_CancellerSubject subject;
    // Created without a subject so that it can be added behind first. The order matters: if later
    // were called before first, its count would be 1 before the removal took place.
    Observer later(nullptr);
    SelfRemoving first(&subject, &later);
    subject.AddObserver(&later);
    subject.UpdateObserverForCancel();
    EXPECT_EQ(later.calls, 0);
}

} // namespace
