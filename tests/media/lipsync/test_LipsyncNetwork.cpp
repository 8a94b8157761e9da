// Labels and the recognition network: the grammar compiled into a graph
// between ENTER and EXIT, syntax errors with their caret, glue and dead
// nodes removed.
#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_Network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <set>
#include <string>

using namespace lipsync;

namespace {

// Links count from 1. A null link set gives an empty set of names, and several links to nodes of
// one name fold into one entry.
std::set<std::string> names(const LinkSet* ls)
{
    std::set<std::string> out;
    for (int i = 1; ls && i <= ls->nLinks; ++i)
        out.insert(ls->links[i]->label->name);
    return out;
}

// Returns the first match in chain order and skips the two end nodes, which are reached through
// the network itself. When a name occurs more than once in a graph, the later nodes cannot be
// reached this way.
const _Node* find(const Network* net, const char* name)
{
    for (const _Node* n = net->chain; n; n = n->chain)
        if (n->label && std::string(n->label->name) == name && n != net->enterNode && n != net->exitNode)
            return n;
    return nullptr;
}

// A node without a label is glue. An inner node lacking a predecessor or a successor is a dead
// end. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectNoGlue(const Network* net)
{
    for (const _Node* n = net->chain; n; n = n->chain) {
        ASSERT_NE(n->label, nullptr);
        if (n != net->enterNode && n != net->exitNode) {
            EXPECT_GT(n->pred ? n->pred->nLinks : 0, 0) << n->label->name;
            EXPECT_GT(n->succ ? n->succ->nLinks : 0, 0) << n->label->name;
        }
    }
}

TEST(LipsyncNetwork, CompiledInTextLeadsFromEnterToEveryModelAndBack)
{
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    Network* net = ParseNetwork("network", adaptor);
    // Eight models plus ENTER and EXIT.
    EXPECT_EQ(NodeCount(net), 10);
    expectNoGlue(net);
    const std::set<std::string> models{"A", "B", "C", "D", "E", "F", "G", "X"};
    EXPECT_EQ(names(net->enterNode->succ), models);
    EXPECT_EQ(names(net->exitNode->pred), models);
    // The angle brackets repeat the choice, so a model may be followed by any model, itself
    // included, or by EXIT. The predecessors mirror this with ENTER.
    std::set<std::string> withExit = models;
    withExit.insert("EXIT");
    for (const auto& m : models) {
        const _Node* n = find(net, m.c_str());
        ASSERT_NE(n, nullptr) << m;
        EXPECT_EQ(names(n->succ), withExit) << m;
        std::set<std::string> preds = models;
        preds.insert("ENTER");
        EXPECT_EQ(names(n->pred), preds) << m;
        // With no % in the text, the output name is the label itself, the same pointer and not a
        // copy.
        EXPECT_EQ(n->extName, n->label);
    }
}

TEST(LipsyncNetwork, SequencesOptionsAndRepetitions)
{
    const struct
    {
        const char* text;
        int nodes;
        // Lists only the nodes to check. In the case with $x used twice, A and B occur twice among
        // the 7 nodes, so only ENTER and C, which are unambiguous, are listed.
        std::vector<std::pair<const char*, std::set<std::string>>> succ;
    } cases[] = {
        {"(A B)", 4, {{"ENTER", {"A"}}, {"A", {"B"}}, {"B", {"EXIT"}}}},
        {"([A] B)", 4, {{"ENTER", {"A", "B"}}, {"A", {"B"}}, {"B", {"EXIT"}}}},
        {"(A | B C)", 5, {{"ENTER", {"A", "B"}}, {"A", {"EXIT"}}, {"B", {"C"}}, {"C", {"EXIT"}}}},
        {"(A {B} C)", 5, {{"ENTER", {"A"}}, {"A", {"B", "C"}}, {"B", {"B", "C"}}, {"C", {"EXIT"}}}},
        {"(<A> /* a comment\n across lines */ B)", 4, {{"ENTER", {"A"}}, {"A", {"A", "B"}}, {"B", {"EXIT"}}}},
        {"$x = A | B;\n$y = ($x) C;\n($y $x)", 7, {{"ENTER", {"A", "B"}}, {"C", {"A", "B"}}}},
        {"(<<a-b+c b-c+a>>)", 4, {{"ENTER", {"a-b+c", "b-c+a"}}, {"a-b+c", {"b-c+a", "EXIT"}}, {"b-c+a", {"EXIT"}}}},
        {"(sil\\|x A)", 4, {{"ENTER", {"sil|x"}}, {"sil|x", {"A"}}}},
    };
    // The bracket kinds differ in what may be skipped. [A] lets ENTER reach B directly. {B} may
    // run zero times, so A also leads to C. <A> must run once, so ENTER leads only to A. In << >>
    // a link needs matching contexts: a-b+c may go on to b-c+a, but not the reverse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LipsyncMemoryManager arena;
        Network* net = ParseNetworkText("net", c.text);
        EXPECT_EQ(NodeCount(net), c.nodes);
        expectNoGlue(net);
        for (const auto& [from, to] : c.succ) {
            // find skips the end nodes, so ENTER has to come from the network.
            const _Node* n = std::string(from) == "ENTER" ? net->enterNode : find(net, from);
            ASSERT_NE(n, nullptr) << from;
            EXPECT_EQ(names(n->succ), to) << from;
        }
    }
}

// A double % suppresses the output name and leaves a null pointer, % Y sets Y, and a word without
// either keeps its own label.
TEST(LipsyncNetwork, OutputNames)
{
    LipsyncMemoryManager arena;
    Network* net = ParseNetworkText("net", "(A %% B % Y C)");
    EXPECT_EQ(find(net, "A")->extName, nullptr);
    ASSERT_NE(find(net, "B")->extName, nullptr);
    EXPECT_STREQ(find(net, "B")->extName->name, "Y");
    EXPECT_EQ(find(net, "C")->extName, find(net, "C")->label);
}

TEST(LipsyncNetwork, SyntaxErrorsPrintTheLineAndCaret)
{
    const struct
    {
        const char* text;
        int number;
        const char* message;
        // The source line and the caret beneath it, or null where only the caret's error number is
        // checked. For "(A ]" the caret stands under column 3, counted from 0, where the wrong
        // bracket is.
        const char* caretLine;
    } cases[] = {
        {"(A", 1, "ParseError: Unexpected EOF", nullptr},
        {"(A) B", 2, "ParseError: Garbage at end of file", "(A) B\n    ^  *** Error 2\n"},
        {"(| A)", 3, "ParseError: Factor expected", "(| A)\n ^  *** Error 3\n"},
        {"$ = A; (A)", 4, "ParseError: variable expected", nullptr},
        {"$x A; (A)", 5, "ParseError: = expected", "$x A; (A)\n   ^  *** Error 5\n"},
        {"$x = A) (A)", 6, "ParseError: ; expected", "$x = A) (A)\n      ^  *** Error 6\n"},
        {"(A ]", 7, "ParseError: ) expected", "(A ]\n   ^  *** Error 7\n"},
        {"([A )", 8, "ParseError: ] expected", "([A )\n    ^  *** Error 8\n"},
        {"({A )", 9, "ParseError: } expected", nullptr},
        {"(<A )", 10, "ParseError: > expected", nullptr},
        {"(<<a-b+c )", 11, "ParseError: >> expected", nullptr},
        {"(A % | B)", 12, "ParseError: External name expected", "(A % | B)\n     ^  *** Error 12\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LipsyncMemoryManager arena;
        testing::internal::CaptureStderr();
        try {
            ParseNetworkText("net", c.text);
            ADD_FAILURE() << "accepted";
        } catch (const LipsyncException& e) {
            // All syntax errors share status 22. What tells them apart is the number printed
            // beside the caret and the message.
            EXPECT_EQ(e.Status(), 22);
            EXPECT_STREQ(e.what(), c.message);
        }
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("^  *** Error " + std::to_string(c.number) + "\n"), std::string::npos) << console;
        if (c.caretLine) {
            // Position 0 requires the source line to be the very first thing printed, ahead of the
            // error report.
            EXPECT_EQ(console.rfind(c.caretLine, 0), 0u) << console;
        }
        EXPECT_NE(console.find("nul: ERROR " + std::string(c.message) + "\nABORTED [22]\n"), std::string::npos);
    }
}

TEST(LipsyncNetwork, UndefinedVariableAndMissingText)
{
    LipsyncMemoryManager arena;
    testing::internal::CaptureStderr();
    try {
        // The definition comes after the use. Variables are looked up as the text is read, so the
        // later line does not help.
        ParseNetworkText("net", "($x)\n$x = A;");
        ADD_FAILURE();
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 23);
        EXPECT_STREQ(e.what(), "PVariable: Variable x is undefined");
    }
    LipSyncConfigAdaptor adaptor;
    try {
        // No text has this name, which gives the status for a failed open, 3, and not a syntax
        // error.
        ParseNetwork("nothing", adaptor);
        ADD_FAILURE();
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 3);
        EXPECT_STREQ(e.what(), "InitScan: Cannot open Network Defn file nothing");
    }
    testing::internal::GetCapturedStderr();
}

TEST(LipsyncNetwork, HostileTextsAreRefusedBeforeTheyExhaustTheMachine)
{
    std::string doubling;
    // Each variable is the one before it written twice: $v1 has 2 words, $v2 has 4, and $v20 has 2
    // to the power 20, or 1048576. A short text thus asks for over a million nodes and has to stop
    // at the node limit.
    for (int i = 1; i <= 20; ++i)
        doubling += "$v" + std::to_string(i) + " = " +
                    (i == 1 ? std::string("a b") : "$v" + std::to_string(i - 1) + " $v" + std::to_string(i - 1)) + ";\n";
    const struct
    {
        std::string text;
        int status;
        const char* message;
    } cases[] = {
        {std::string(300, '(') + "A" + std::string(300, ')'), 22, "ParseError: Brackets nested deeper than 200"},
        {doubling + "($v20)", 2, "CreateNode: Cannot allocate Node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LipsyncMemoryManager arena;
        testing::internal::CaptureStderr();
        try {
            ParseNetworkText("net", c.text.c_str());
            ADD_FAILURE() << "accepted";
        } catch (const LipsyncException& e) {
            EXPECT_EQ(e.Status(), c.status);
            // A prefix test, so a message may carry more text after the part given in the table.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        testing::internal::GetCapturedStderr();
    }
}

TEST(LipsyncNetwork, LabelsAreInternedAndContextStripped)
{
    LipsyncMemoryManager arena;
    LabId a = GetLabId("sil", true);
    EXPECT_EQ(GetLabId("sil", false), a);
    EXPECT_EQ(GetLabId("sim", false), nullptr);
    // Still 1: the lookup of "sim" without the create flag returned null and added nothing.
    EXPECT_EQ(LabelCount(), 1);
    // Names in one bucket stay apart: 31 h + c collides for "Aa" and "BB".
    LabId x = GetLabId("Aa", true);
    LabId y = GetLabId("BB", true);
    // Both names hash to 2112: 65 * 31 + 97 for "Aa" and 66 * 31 + 66 for "BB". Only a comparison
    // of the full names can separate them.
    EXPECT_NE(x, y);
    EXPECT_EQ(GetLabId("Aa", false), x);
    EXPECT_EQ(x->id, 0);
    const struct
    {
        const char* in;
        const char* out;
    } strips[] = {{"a-b+c", "b"}, {"a-b", "b"}, {"b+c", "b"}, {"b", "b"}, {"a-b-c+d+e", "b-c+d"}};
    // The cut on the left is at the first minus and the cut on the right at the last plus, so
    // "a-b-c+d+e" keeps "b-c+d". A name without either sign is unchanged.
    for (const auto& s : strips) {
        char buf[100];
        // TriStrip edits its argument in place, so it needs a writable copy of the literal.
        std::strcpy(buf, s.in);
        TriStrip(buf);
        EXPECT_STREQ(buf, s.out) << s.in;
    }
    std::istringstream in("first line\n" + std::string(150, 'z') + "\n\nlast");
    char buf[100];
    EXPECT_TRUE(ReadLabel(in, buf));
    EXPECT_STREQ(buf, "first line");
    EXPECT_TRUE(ReadLabel(in, buf));
    // The buffer has 100 bytes, one of them for the terminating zero, so 99 characters remain. The
    // other 51 are skipped, since the next read meets the empty line.
    EXPECT_EQ(std::string(buf), std::string(99, 'z'));
    // An empty line returns false although a label still follows, so false does not by itself mean
    // the end of the input.
    EXPECT_FALSE(ReadLabel(in, buf));
    // The last line has no newline and still counts as a label.
    EXPECT_TRUE(ReadLabel(in, buf));
    EXPECT_STREQ(buf, "last");
}

} // namespace
