// Stored records come from files and other programs: random bytes must end
// in a clean DB_Exception or a loaded object, never in a crash. And random
// edits of a composition order keep it a well-formed tree.
#include "DocumentTestSupport.h"

#include "document/project/AS_CompositionOrder.h"
#include "document/storage/DB_FileIO.h"
#include "document/storage/DB_SaveLog.h"
#include "document/payloads/DD_DropMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

namespace {

// The length may be 0. About 78 percent of the bytes (200 of 256) are reduced to 0..3, since
// uniformly random counts and flags would mostly be refused at the first field.
Bytes RandomBytes(std::mt19937& rng, size_t maxLength)
{
    std::uniform_int_distribution<size_t> len(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes b(len(rng));
    for (auto& c : b)
        c = static_cast<unsigned char>(byte(rng) < 200 ? byte(rng) % 4 : byte(rng)); // many small values
    return b;
}

template <class F>
void FeedRandom(unsigned seed, int rounds, size_t maxLength, F&& read)
{
    // The fixed seed repeats the same inputs on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(seed);
    for (int i = 0; i < rounds; ++i) {
        const Bytes bytes = RandomBytes(rng, maxLength);
        DB_MemFile f;
        // An empty vector may have a null data pointer, so nothing is written for it.
        if (!bytes.empty())
            f.Write(bytes.data(), bytes.size());
        f.Reset();
        CPersistentStore in(&f, true);
        for (int version : {64, 52}) {
            f.Reset();
            // The store is reused for both versions, so entries registered by the previous read
            // have to go before the same bytes are read again from the start.
            in.GetRegisterList().Clear();
            in.SetFileVersion(version);
            try {
                // Only DB_Exception is an accepted refusal; another exception type escapes and
                // fails the test. The callback frees whatever it loads.
                read(in);
            } catch (const DB_Exception&) {
            }
        }
    }
}

TEST(DamagedInput, RandomRecordsNeverCrash)
{
    FeedRandom(1, 3000, 80, [](CPersistentStore& in) {
        AS_SPCompositionOrder order;
        order.Load(in);
    });
    FeedRandom(2, 3000, 80, [](CPersistentStore& in) { delete AS_CompositionOrder::LoadSceneOrder(in); });
    FeedRandom(3, 3000, 80, [](CPersistentStore& in) { delete in.LoadDynamic(); });
    FeedRandom(4, 3000, 80, [](CPersistentStore& in) {
        TestLevel level;
        level.Load(in);
    });
    FeedRandom(5, 1000, 60, [](CPersistentStore& in) {
        DD_DropMode mode;
        in >> mode;
    });
    FeedRandom(6, 3000, 40, [](CPersistentStore& in) { DB_FileIO::ParseHeader(in, DB_FileIO::kProjectFile); });
}

TEST(DamagedInput, RandomJournalsNeverCrash)
{
    TestTempDir dir;
    const std::string project = dir.file("P.vzpd");
    QDir().mkpath(QString::fromStdString(project));
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        // Even rounds use these bytes as the entire journal, odd rounds put an 18-byte start in
        // front of them.
        Bytes bytes = RandomBytes(rng, 120);
        // Half of them with a valid start, so the paths get read.
        if (i % 2) {
            const std::string head("VZSaveJournal");
            Bytes start(head.begin(), head.end());
            start.insert(start.end(), {0, 1, 0, 0, 0});
            bytes.insert(bytes.begin(), start.begin(), start.end());
        }
        // Both files are written anew each round, so no round depends on what the previous
        // recovery left behind.
        WriteText(project + "/P.vzp", "main");
        WriteText(project + "/SaveLog.journal", std::string(bytes.begin(), bytes.end()));
        // There is no catch here: recovery has to cope with a damaged journal without letting an
        // exception out.
        DB_SaveLog::Recover(PL_FileSpec(UT_String(project.c_str())), PL_FileSpec(UT_String((project + "/P.vzp").c_str())));
    }
    EXPECT_EQ(ReadText(project + "/P.vzp"), "main");
}

// A random well-formed tree of n nodes (ids 1..n).
AS_SPCompositionOrder RandomTree(std::mt19937& rng, int n)
{
    DB_MemFile f;
    CPersistentStore out(&f, true);
    out << n;
    int depth = 0;
    for (int id = 1; id <= n; ++id) {
        // A node may go at most one level deeper than the one before it. After depth 2 the choice
        // is 1 to 3, and the first node always gets 1 because the count starts from 0.
        depth = std::uniform_int_distribution<int>(1, depth + 1)(rng);
        out << id << true << depth << false << true << true << false;
    }
    CPersistentStore in(&f, true);
    AS_SPCompositionOrder order;
    order.Load(in);
    return order;
}

// Depths start at 1 and rise by at most one per step, while they may fall by any amount: 1, 2, 3,
// 1 passes, 1, 3 does not. An empty order passes.
bool WellFormed(const AS_CompositionOrder& order)
{
    int previous = 0;
    for (const auto& node : order.GetNodes()) {
        if (node.m_depth < 1 || node.m_depth > previous + 1)
            return false;
        previous = node.m_depth;
    }
    return true;
}

// Position and depth are ignored, so the sets match before and after a move that neither loses nor
// adds a level.
std::set<int> Ids(const AS_CompositionOrder& order)
{
    std::set<int> ids;
    for (const auto& node : order.GetNodes())
        ids.insert(node.m_levelId.GetId());
    return ids;
}

TEST(CompositionOrderRandom, EditsKeepAWellFormedTree)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        const int n = std::uniform_int_distribution<int>(1, 12)(rng);
        AS_SPCompositionOrder order = RandomTree(rng, n);
        ASSERT_TRUE(WellFormed(order));
        for (int step = 0; step < 8 && order.GetSize() > 0; ++step) {
            const int size = order.GetSize();
            const int a = std::uniform_int_distribution<int>(0, size - 1)(rng);
            // The target may be -1, which stands for the root.
            const int b = std::uniform_int_distribution<int>(-1, size - 1)(rng);
            const std::set<int> before = Ids(order);
            // Indices shift with each edit, so the levels are remembered by id and looked up again
            // afterwards.
            const DopeSheetLevelId moving = order.GetLevelId(a);
            const DopeSheetLevelId target = order.GetLevelId(b);
            // Has to be worked out before the edit changes the tree. It includes a == b, since a
            // node is its own ancestor, and the root is never refused.
            const bool refused = b != -1 && order.IsAncestorOf(a, b);
            const int op = std::uniform_int_distribution<int>(0, 3)(rng);
            // Records the tree as it was before the edit, so a failure message shows the input
            // that caused it.
            std::string shape;
            for (const auto& node : order.GetNodes())
                shape += std::to_string(node.m_levelId.GetId()) + ":" + std::to_string(node.m_depth) + " ";
            SCOPED_TRACE(testing::Message() << "op " << op << " a " << a << " b " << b << " on " << shape);
            switch (op) {
            case 0: {
                const bool ok = order.ChangeParent(a, b);
                EXPECT_EQ(ok, !refused);
                if (ok) {
                    const int at = order.GetIdxFromLevelId(moving);
                    EXPECT_EQ(order.GetParentIdx(at), b == -1 ? -1 : order.GetIdxFromLevelId(target));
                }
                EXPECT_EQ(Ids(order), before);
                break;
            }
            // A nested node keeps its depth when reordered, so placing one at the front would
            // start the list at depth 2 and break the tree.
            case 1:
                // Reordering keeps depths: it moves top-level branches among
                // top-level nodes.
                if (order.GetLevelDepth(a) == 1 && (b == -1 || order.GetLevelDepth(b) == 1))
                    order.ReorderLevel(a, b, rng() % 2 == 0);
                EXPECT_EQ(Ids(order), before);
                break;
            case 2: {
                const bool withDescendants = rng() % 2 == 0;
                // Descendants are counted first, because after the deletion index a belongs to
                // another node or to none.
                AS_CompositionOrder::AllChildScanner scan(order, a);
                int descendants = 0;
                for (order.GetNextChild(scan); !scan.IsScanComplete(); order.GetNextChild(scan))
                    ++descendants;
                order.DeleteLevel(a, withDescendants);
                // With 7 nodes and 3 descendants, 3 remain when the branch goes and 6 when only
                // the node does.
                EXPECT_EQ(order.GetSize(), size - 1 - (withDescendants ? descendants : 0));
                EXPECT_EQ(order.GetIdxFromLevelId(moving), -1);
                break;
            }
            default: {
                // The scans agree with the parent relation.
                AS_CompositionOrder::ImmediateChildScanner scan(order, b);
                // This case changes nothing. With b at -1 it checks that the top-level nodes
                // report -1 as their parent.
                for (int i = order.GetNextChild(scan); !scan.IsScanComplete(); i = order.GetNextChild(scan))
                    EXPECT_EQ(order.GetParentIdx(i), b);
                break;
            }
            }
            // Stops the test at the first broken tree, since the following steps build on this
            // one.
            ASSERT_TRUE(WellFormed(order)) << "round " << round << " step " << step;
        }
    }
}

} // namespace
