// The size report: bits charged up the item tree, the cost-code override,
// the header text and the tree order of a sorted copy; and the colour
// transform of a composed level record.
#include "swf/export/FL_Info.h"
#include "swf/export/FL_SizeReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds small item trees and checks what FL_SizeReporter makes of them: the codes handed out, the
// bits charged, the header text and the order after sorting. A code returned by AddItem names the
// parent of later items and the target of ReportBits, so parents are added before their children.
// The two helpers flatten a reporter into plain vectors in iteration order, which lets one
// assertion compare a whole state. Copies are charged or sorted apart from their source. The last
// two tests turn to FL_Info: its colour transform and the ownership of nested level lists.
std::vector<unsigned> Bits(const FL_SizeReporter& r)
{
    std::vector<unsigned> bits;
    for (auto it = r.BeginItems(); it != r.EndItems(); ++it)
        bits.push_back(it->GetBitCount());
    return bits;
}

std::vector<std::string> Names(const FL_SizeReporter& r)
{
    std::vector<std::string> names;
    for (auto it = r.BeginItems(); it != r.EndItems(); ++it)
        names.push_back(it->GetName().utf8());
    return names;
}

} // namespace

TEST(SizeReporter, BitsCountForTheItemAndItsAncestorsButOtherOnlyForItself)
{
    FL_SizeReporter r(nullptr);
    // A new reporter already holds "Other" as item 0, which is why the first AddItem returns 1 and
    // a top-level item passes 0 as its parent.
    ASSERT_EQ(Names(r), std::vector<std::string>{"Other"});
    const unsigned scene = r.AddItem("Scene", 0);         // 1
    const unsigned frame = r.AddItem("Frame # 1", scene); // 2
    const unsigned level = r.AddItem("Level", scene);     // 3
    const unsigned drawing = r.AddItem("Drawing", level); // 4
    const unsigned second = r.AddItem("Scene 2", 0);      // 5
    // Codes follow the order of creation, so in an unsorted reporter a code is also the item's
    // offset from BeginItems(); the level checks below index that way.
    ASSERT_EQ(std::vector<unsigned>({scene, frame, level, drawing, second}),
              std::vector<unsigned>({1, 2, 3, 4, 5}));

    const struct {
        unsigned code, bits;
        std::vector<unsigned> expected; // Other, Scene, Frame, Level, Drawing, Scene 2
    } cases[] = {
        {frame, 8, {0, 8, 8, 0, 0, 0}},
        {drawing, 16, {0, 16, 0, 16, 16, 0}},
        {level, 3, {0, 3, 0, 3, 0, 0}},
        {0, 5, {5, 0, 0, 0, 0, 0}},
        {second, 7, {0, 0, 0, 0, 0, 7}},
        {99, 11, {11, 0, 0, 0, 0, 0}}, // no such item: charged to "Other"
    };
    // Copied before any bits are reported: each case starts from zero counts, while r itself
    // gathers all the charges.
    const FL_SizeReporter empty(r);
    unsigned total = 0;
    for (const auto& c : cases) {
        FL_SizeReporter one(empty);
        one.ReportBits(c.code, c.bits);
        EXPECT_EQ(Bits(one), c.expected) << "code " << c.code;
        EXPECT_EQ(one.GetTotalSize(), c.bits);
        r.ReportBits(c.code, c.bits);
        total += c.bits;
    }
    EXPECT_EQ(r.GetTotalSize(), total);
    // The columns of the table added up: "Other" 5 + 11 = 16, Scene 8 + 16 + 3 = 27, Level 16 + 3
    // = 19. The total of 50 is the sum of the top-level items alone, 16 + 27 + 7, since their
    // counts already include their descendants.
    EXPECT_EQ(Bits(r), (std::vector<unsigned>{16, 27, 8, 19, 16, 7}));

    // Levels start at 1. Scene is at level 1 like "Other", although its parent code is 0: a parent
    // of 0 means top level, not a child of "Other".
    EXPECT_EQ(r.GetItemLevel(r.BeginItems()), 1);
    EXPECT_EQ(r.GetItemLevel(r.BeginItems() + 1), 1);
    EXPECT_EQ(r.GetItemLevel(r.BeginItems() + 2), 2);
    EXPECT_EQ(r.GetItemLevel(r.BeginItems() + 4), 3);
}

TEST(SizeReporter, OverrideReturnsOneCodeAndAddsNoItem)
{
    FL_SizeReporter r(nullptr);
    const unsigned level = r.AddItem("Level", 0);
    const unsigned sprite = r.AddItem("Sequence", level);
    r.SetCostCodeOverride(sprite);
    // While the override is set, AddItem disregards both name and parent and returns the sprite's
    // code, so bits reported under these codes are charged to the sprite and its ancestors.
    for (const char* name : {"Drawing-1", "Text", "Sound"})
        EXPECT_EQ(r.AddItem(name, level), sprite) << name;
    EXPECT_EQ(r.GetItemCount(), 3u);
    r.ClearCostCodeOverride();
    // The overridden calls used up no codes: with "Other", Level and Sequence present, the next
    // one is 3.
    EXPECT_EQ(r.AddItem("After", level), 3u);
    EXPECT_EQ(r.GetItemCount(), 4u);
}

TEST(SizeReporter, HeaderLinesEndInCrLfAndNoHeaderWithoutAny)
{
    FL_SizeReporter r(nullptr);
    EXPECT_EQ(r.GetHeader().utf8(), "No Header");
    r.AddHeader("Movie Report");
    r.AddHeader("Frame rate: 24");
    // The placeholder gives way to the added lines; it does not stay in front of them.
    EXPECT_EQ(r.GetHeader().utf8(), "Movie Report\r\nFrame rate: 24\r\n");
}

// Items added in any order sort with "Other" first and every item right under
// its parent, siblings in their order of creation; bits follow their items.
TEST(SizeReporter, SortingGivesTreeOrderWhateverTheOrderOfAddition)
{
    struct Spec {
        std::string name, parent;
    };
    // In tree order, the order the sorted copy must show.
    const std::vector<Spec> tree = {
        {"A", ""}, {"A/Frame # 1", "A"}, {"A/L1", "A"}, {"A/L1/D1", "A/L1"}, {"A/L1/D2", "A/L1"},
        {"A/L2", "A"}, {"A/L2/T", "A/L2"}, {"B", ""}, {"B/Frame # 1", "B"}, {"B/L", "B"}, {"B/L/S", "B/L"},
    };
    // A fixed seed makes the twenty orders the same in each run, so a failing round can be
    // repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        // A random order in which every parent still comes before its children.
        std::vector<Spec> pending = tree, order;
        while (!pending.empty()) {
            std::vector<size_t> ready;
            for (size_t i = 0; i < pending.size(); ++i) {
                const bool parentAdded = pending[i].parent.empty() ||
                                         std::any_of(order.begin(), order.end(),
                                                     [&](const Spec& s) { return s.name == pending[i].parent; });
                if (parentAdded)
                    ready.push_back(i);
            }
            // The list is never empty here: every parent is itself in the tree, so some pending
            // item always has its parent added, and the modulo cannot be by zero.
            const size_t pick = ready[random() % ready.size()];
            order.push_back(pending[pick]);
            pending.erase(pending.begin() + long(pick));
        }
        FL_SizeReporter r(nullptr);
        std::map<std::string, unsigned> codes;
        for (const Spec& s : order)
            codes[s.name] = r.AddItem(UT_String(s.name), s.parent.empty() ? 0 : codes[s.parent]);
        // Each item's own bits: its position in the tree + 1, so the totals tell them apart.
        for (size_t i = 0; i < tree.size(); ++i)
            r.ReportBits(codes[tree[i].name], unsigned(1u << i));
        // The items were charged distinct powers of two, bits 0 to 10, so a sum tells exactly
        // which items are in it. Bit 20 is clear of them all and marks "Other".
        r.ReportBits(0, 1u << 20);

        FL_SizeReporter sorted(r);
        sorted.SortItems();
        EXPECT_TRUE(sorted.IsSorted());
        // Tree order: each parent, then its children in their order of creation.
        std::vector<std::string> expected = {"Other"};
        // Depth first through the order of addition, not through the tree table, because siblings
        // must keep their order of creation. The std::function gives the lambda a name by which it
        // can call itself.
        std::function<void(const std::string&)> visit = [&](const std::string& parent) {
            for (const Spec& s : order)
                if (s.parent == parent) {
                    expected.push_back(s.name);
                    visit(s.name);
                }
        };
        visit("");
        ASSERT_EQ(Names(sorted), expected) << "round " << round;
        // Every item sits right under its parent, at its parent's level + 1.
        for (auto it = sorted.BeginItems() + 1; it != sorted.EndItems(); ++it) {
            const std::string& name = it->GetName().utf8();
            const auto slash = name.rfind('/');
            const int level = sorted.GetItemLevel(it);
            EXPECT_EQ(level, int(std::count(name.begin(), name.end(), '/')) + 1) << name;
            if (slash == std::string::npos) {
                EXPECT_EQ(it->GetParent(), 0u) << name;
            } else {
                // After sorting, GetParent() is an offset into the sorted list, so SortItems must
                // renumber the parents as it moves the items; the old codes no longer fit.
                EXPECT_EQ((sorted.BeginItems() + it->GetParent())->GetName().utf8(), name.substr(0, slash)) << name;
            }
            // The bits of the item and of all its descendants.
            unsigned own = 0;
            // The slash in the prefix keeps "A/L1" from matching a name such as "A/L10". For
            // "A/L1", at index 2 with children at 3 and 4, the sum is 4 + 8 + 16 = 28.
            for (size_t i = 0; i < tree.size(); ++i)
                if (tree[i].name == name || tree[i].name.rfind(name + "/", 0) == 0)
                    own += 1u << i;
            EXPECT_EQ(it->GetBitCount(), own) << name;
        }
        EXPECT_EQ(sorted.BeginItems()->GetBitCount(), 1u << 20);
        EXPECT_FALSE(r.IsSorted()) << "the original keeps its order";
    }
}

TEST(LevelRecord, ColourTransformAsFixedPointMultipliersAndTruncatedOffsets)
{
    // Multipliers are in 1/256 units and lose their fraction: 0.999 * 256 = 255.74 gives 255, and
    // 0.7 * 256 = 179.2 gives 179. Offsets are cut towards zero, so -12.9 becomes -12 and -0.5
    // becomes 0. In the last row 200 * 256 = 51200 exceeds a short and stops at 32767.
    const struct {
        float mult[4], add[4];
        short expectMult[4], expectAdd[4];
        bool hasMult, hasAdd;
    } cases[] = {
        {{1, 1, 1, 1}, {0, 0, 0, 0}, {256, 256, 256, 256}, {0, 0, 0, 0}, false, false},
        {{0.5f, 0.25f, 2, 0}, {0, 0, 0, 0}, {128, 64, 512, 0}, {0, 0, 0, 0}, true, false},
        {{0.999f, 0.0039f, 1.5f, 0.7f}, {0, 0, 0, 0}, {255, 0, 384, 179}, {0, 0, 0, 0}, true, false},
        {{1, 1, 1, 1}, {12.9f, -12.9f, 255.5f, -0.5f}, {256, 256, 256, 256}, {12, -12, 255, 0}, false, true},
        {{-1, 1, 1, 1}, {1, 2, 3, 4}, {-256, 256, 256, 256}, {1, 2, 3, 4}, true, true},
        // Beyond the 16-bit terms: clamped, never wrapped.
        {{200, -200, 1, 1}, {40000, -40000, 0, 0}, {32767, -32768, 256, 256}, {32767, -32768, 0, 0}, true, true},
    };
    for (const auto& c : cases) {
        FL_Info info;
        std::copy(std::begin(c.mult), std::end(c.mult), info.colourMultipliers);
        std::copy(std::begin(c.add), std::end(c.add), info.colourOffsets);
        const flaColorXForm x = info.GetFlaColorTransform();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(x.mult[i], c.expectMult[i]) << "multiplier " << i << " of " << c.mult[i];
            EXPECT_EQ(x.add[i], c.expectAdd[i]) << "offset " << i << " of " << c.add[i];
        }
        EXPECT_EQ(x.hasMult, c.hasMult);
        EXPECT_EQ(x.hasAdd, c.hasAdd);
    }
}

TEST(LevelRecord, ListsOwnTheirEntriesAndEntriesTheirChildren)
{
    // The sanitizer's leak check sees anything left behind.
    auto* list = new FL_Info::LevelList;
    auto* group = new FL_Info;
    group->children = new FL_Info::LevelList;
    group->children->emplace_back(nullptr, new FL_Info);
    group->children->emplace_back(nullptr, new FL_Info);
    list->emplace_back(nullptr, group);
    list->emplace_back(nullptr, new FL_Info);
    EXPECT_EQ(list->size(), 2u);
    // The front entry is the group, whose matrix was never set: a new record starts with the
    // identity.
    EXPECT_EQ(list->front().second->matrix, VS_Matrix::CreateIdentity());
    // This one delete has to release the group, its child list and the two records in that, as
    // well as the second entry; deleting one of them separately would free it twice.
    delete list;
}
