/*
 * Turns a text of variable definitions and one bracketed expression into a graph of linked nodes
 * between an ENTER and an EXIT node. Names become shared label cells through a hash table, so
 * equal names can be compared by pointer. Parser looks one symbol ahead, builds a SubNet for each
 * construct with unlabelled glue nodes at the joints, copies a definition where its variable is
 * used, and finally removes dead and glue nodes. Cells, nodes and link sets are arena blocks, so
 * ResetLabelModule and ResetNetworkModule must drop the module's pointers to them between runs.
 */
#include "media/lipsync/LS_Network.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_RecState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace lipsync {

// ---------------------------------------------------------------- labels

namespace {
_NameCell* s_hashTab[kLabelBuckets] = {};
int s_labelCount = 0;

unsigned hashName(const char* name)
{
    unsigned h = 0;
    // The running value times 31 plus the character: "ab" gives 31 * 97 + 98 = 3105 before the
    // remainder. The cast gives bytes above 127 the same value whether plain char is signed or
    // not.
    for (const char* p = name; *p; ++p)
        h = 31u * h + unsigned(int(static_cast<signed char>(*p)));
    return h % unsigned(kLabelBuckets);
}
} // namespace

void InitLabel()
{
    // The cells are arena blocks: the arena releases them.
    for (auto& b : s_hashTab)
        b = nullptr;
    s_labelCount = 0;
}

// Searches the name's bucket and, with create set, adds a cell at its head when there is none.
// Since a name has one cell, the parser can hang a definition on it through aux and find it again
// by name. Without create an unknown name gives null; with it, a failed allocation throws.
LabId GetLabId(const char* name, bool create)
{
    if (!name)
        return nullptr;
    const unsigned h = hashName(name);
    for (_NameCell* c = s_hashTab[h]; c; c = c->next)
        if (std::strcmp(c->name, name) == 0)
            return c;
    if (!create)
        return nullptr;
    auto* c = static_cast<_NameCell*>(ArenaCalloc(1, sizeof(_NameCell)));
    if (!c)
        Error(2, "NewCell: Cannot allocate space for NameCell");
    const std::size_t n = std::strlen(name);
    c->name = static_cast<char*>(ArenaMalloc(n + 1));
    if (!c->name)
        Error(2, "NewCell: Cannot allocate space for Label Name");
    std::memcpy(c->name, name, n + 1);
    c->next = s_hashTab[h];
    s_hashTab[h] = c;
    ++s_labelCount;
    return c;
}

int LabelCount()
{
    return s_labelCount;
}

// Works in place, the last "+" first and then the first "-": "a-b+c" becomes "a-b" and then "b". A
// name with neither mark stays as it is.
void TriStrip(char* name)
{
    if (!name)
        return;
    if (char* plus = std::strrchr(name, '+'))
        *plus = '\0';
    // The two ranges overlap, hence memmove; the added 1 brings the terminator along.
    if (char* minus = std::strchr(name, '-'))
        std::memmove(name, minus + 1, std::strlen(minus + 1) + 1);
}

// The buffer needs 100 bytes, for up to 99 characters and the terminator. The rest of a longer
// line is read and dropped, so the next call starts on a new line. An empty line gives false just
// as the end of the input does.
bool ReadLabel(std::istream& in, char* buffer)
{
    int n = 0;
    int c;
    while ((c = in.get()) != EOF && c != '\n') {
        if (n < 99)
            buffer[n++] = char(c);
    }
    buffer[n] = '\0';
    return n > 0;
}

void ResetLabelModule()
{
    InitLabel();
    labelFormat = 2;
    labelStartTimes = false;
}

// ---------------------------------------------------------------- graph

namespace {
// Released sets of capacity 10, chained by next and kept with their arrays for CreateLinkSet to
// hand out again.
LinkSet* s_freeSets = nullptr;
// Nodes created since the last reset. FreeNode does not lower it, so copies and nodes removed
// later count towards the limit too.
int s_nodesMade = 0;
constexpr int kMaxNodes = 200000;
constexpr int kMaxNesting = 200;
} // namespace

// A request of zero or less means 10, the size addLink starts with and the one that is pooled.
// nFree holds the whole capacity, not the room left. Links are counted from 1, so the array has
// one element more than the capacity.
LinkSet* CreateLinkSet(int capacity)
{
    if (capacity <= 0)
        capacity = 10;
    if (capacity == 10 && s_freeSets) {
        LinkSet* ls = s_freeSets;
        s_freeSets = ls->next;
        ls->nUse = 1;
        ls->nLinks = 0;
        ls->next = nullptr;
        return ls;
    }
    // The capacity is kept in a short, which ends at 32767.
    if (capacity > 0x7fff)
        Error(2, "CreateLinkSet: Cannot allocate Link Array[%d]", capacity);
    auto* ls = static_cast<LinkSet*>(ArenaCalloc(1, sizeof(LinkSet)));
    if (!ls)
        Error(2, "CreateLinkSet: Cannot allocate LinkSet[%d]", capacity);
    ls->links = static_cast<_Node**>(ArenaCalloc(std::size_t(capacity) + 1, sizeof(_Node*)));
    if (!ls->links)
        Error(2, "CreateLinkSet: Cannot allocate Link Array[%d]", capacity);
    ls->nUse = 1;
    ls->nFree = short(capacity);
    return ls;
}

// Drops one use and releases the set with the last one. A pooled set keeps its old link count
// until CreateLinkSet clears it on reuse.
void FreeLinkSet(LinkSet* ls)
{
    if (!ls || --ls->nUse > 0)
        return;
    if (ls->nFree == 10) {
        ls->next = s_freeSets;
        s_freeSets = ls;
        return;
    }
    ArenaFree(ls->links);
    ArenaFree(ls);
}

// Moves the links to an array of the new size, larger or smaller, and refuses one that could not
// hold them. The LinkSet stays where it is, so pointers to it remain good, while pointers into its
// old array do not.
void ResizeLinkSet(LinkSet* ls, int capacity)
{
    if (capacity < ls->nLinks || capacity > 0x7fff)
        Error(2, "ResizeLinkSet: Cannot resize LinkSet from %d to %d", int(ls->nFree), capacity);
    auto* links = static_cast<_Node**>(ArenaCalloc(std::size_t(capacity) + 1, sizeof(_Node*)));
    if (!links)
        Error(2, "ResizeLinkSet: Cannot resize LinkSet from %d to %d", int(ls->nFree), capacity);
    for (int i = 1; i <= ls->nLinks; ++i)
        links[i] = ls->links[i];
    ArenaFree(ls->links);
    ls->links = links;
    ls->nFree = short(capacity);
}

// Puts the node at the head of the chain when one is given, so a chain runs from newest to oldest.
// A capacity of 0 leaves that set null, and addLink creates it with the first link.
_Node* CreateNode(LabId label, _Node** chain, int succCapacity, int predCapacity)
{
    // A text whose variables copy each other can ask for more nodes than
    // any memory holds: a network past this size is refused as one that
    // could not be allocated.
    if (++s_nodesMade > kMaxNodes)
        Error(2, "CreateNode: Cannot allocate Node %s", label ? label->name : "");
    auto* n = static_cast<_Node*>(ArenaCalloc(1, sizeof(_Node)));
    if (!n)
        Error(2, "CreateNode: Cannot allocate Node %s", label ? label->name : "");
    n->label = label;
    n->extName = label;
    if (succCapacity > 0)
        n->succ = CreateLinkSet(succCapacity);
    if (predCapacity > 0)
        n->pred = CreateLinkSet(predCapacity);
    if (chain) {
        n->chain = *chain;
        *chain = n;
    }
    return n;
}

// Leaves the neighbours' links and the chain alone: the caller must have taken the node out of
// both, or they point to freed memory.
void FreeNode(_Node* n)
{
    if (!n)
        return;
    FreeLinkSet(n->succ);
    FreeLinkSet(n->pred);
    ArenaFree(n);
}

namespace {

bool hasLink(const LinkSet* ls, const _Node* n)
{
    if (!ls)
        return false;
    for (int i = 1; i <= ls->nLinks; ++i)
        if (ls->links[i] == n)
            return true;
    return false;
}

// Adding a link that is already there changes nothing, so a set holds no duplicates. A full set
// grows by 10: the eleventh link takes it from 10 to 20.
void addLink(LinkSet*& ls, _Node* n)
{
    if (!ls)
        ls = CreateLinkSet(10);
    if (hasLink(ls, n))
        return;
    if (ls->nLinks >= ls->nFree)
        ResizeLinkSet(ls, ls->nFree + 10);
    ls->links[++ls->nLinks] = n;
}

// Later links move down to close the gap, which keeps their order. Loops that take links[1] until
// the count is zero depend on this shift.
void removeLink(LinkSet* ls, const _Node* n)
{
    if (!ls)
        return;
    int k = 1;
    for (int i = 1; i <= ls->nLinks; ++i)
        if (ls->links[i] != n)
            ls->links[k++] = ls->links[i];
    ls->nLinks = short(k - 1);
}

int links(const LinkSet* ls)
{
    return ls ? ls->nLinks : 0;
}

} // namespace

// Records the link at both ends, in a's succ and b's pred. The clean-up passes walk from either
// side, so the two must agree.
void JoinNodes(_Node* a, _Node* b)
{
    addLink(a->succ, b);
    addLink(b->pred, a);
}

void UnjoinNodes(_Node* a, _Node* b)
{
    removeLink(a->succ, b);
    removeLink(b->pred, a);
}

int NodeCount(const Network* net)
{
    int n = 0;
    for (const _Node* p = net ? net->chain : nullptr; p; p = p->chain)
        ++n;
    return n;
}

// Forgets the pool without freeing it, as its sets are arena blocks. If the pointer survived the
// arena, CreateLinkSet would hand out freed memory in the next run.
void ResetNetworkModule()
{
    s_freeSets = nullptr;
    s_nodesMade = 0;
}

// ---------------------------------------------------------------- parser

namespace {

enum Sym {
    S_NAME, S_VAR, S_LPAR, S_RPAR, S_LBRACE, S_RBRACE, S_LANGLE, S_RANGLE, S_LLANGLE, S_RRANGLE,
    S_LBRAK, S_RBRAK, S_EQ, S_SEMI, S_BAR, S_PERCENT, S_EOF
};

// A piece of network: its first and last node (the same node for a name).
struct SubNet
{
    _Node* start;
    _Node* end;
};

// A parsed definition, reached through its label's aux. Its nodes are a pattern to copy and do not
// enter the network themselves.
struct SubNetDef
{
    SubNet net;
    LabId id;
    std::vector<_Node*>* nodes;  // every node of the definition
};

// A recursive-descent parser. The grammar methods are entered with m_sym at their first symbol and
// leave it just past their last, so a caller can test at once what follows.
class Parser
{
public:
    explicit Parser(const std::string& text) : m_in(text) {}

    Network* Parse();

private:
    // Scanner.
    bool nextLine();
    int getCh();
    int peekCh();
    void getSym();
    [[noreturn]] void fail(int number);

    // Grammar.
    SubNet pList();
    SubNet pSequence();
    bool factorStart() const;
    SubNet pFactor();
    SubNet pVariable();
    SubNet pTriLoop();
    void pDefinition();
    void expect(Sym s, int number);

    _Node* node(LabId label) { return CreateNode(label, &m_chain, 0, 0); }
    SubNet cloneDef(const SubNetDef* def);
    void removeDead();
    void removeGlue();

    std::istringstream m_in;
    std::string m_line;
    std::size_t m_pos = 0;
    bool m_eof = false;
    // Tells a text not yet begun from one whose current line is empty.
    bool m_haveLine = false;
    Sym m_sym = S_EOF;
    std::size_t m_symCol = 0;
    std::string m_symName;
    // Newest node first. A method that saves the head before reading a list can later find that
    // list's nodes between the new head and the saved one.
    _Node* m_chain = nullptr;
    int m_depth = 0;
    std::vector<SubNetDef*> m_defs;
    std::deque<std::vector<_Node*>> m_defNodes;  // stable while growing
};

bool Parser::nextLine()
{
    if (!std::getline(m_in, m_line)) {
        m_eof = true;
        m_line.clear();
        m_pos = 0;
        return false;
    }
    // A carriage return before the line feed is dropped, so both kinds of line end read alike.
    if (!m_line.empty() && m_line.back() == '\r')
        m_line.pop_back();
    m_pos = 0;
    m_haveLine = true;
    return true;
}

// The next character; the end of a line reads as a space, the end of the
// text as EOF.
int Parser::getCh()
{
    if (m_eof)
        return EOF;
    if (!m_haveLine && !nextLine())
        return EOF;
    if (m_pos < m_line.size())
        return static_cast<unsigned char>(m_line[m_pos++]);
    // A position equal to the length means the line's end has not been reported yet; one past it
    // means the space was given and the next line is due. An empty line thus gives one space too.
    if (m_pos == m_line.size()) {
        ++m_pos;
        return ' ';
    }
    if (!nextLine())
        return EOF;
    return getCh();
}

// Does not go on to the next line, so "<<", ">>" and the opening of a comment must each stand on
// one line.
int Parser::peekCh()
{
    if (m_eof)
        return EOF;
    if (m_pos < m_line.size())
        return static_cast<unsigned char>(m_line[m_pos]);
    return ' ';
}

// strchr also matches its terminator, so a null character ends a name too. A "$" is not in the
// set: "a$b" is one name.
bool isNameEnd(int c)
{
    return c == EOF || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' ||
           std::strchr("%()/;<=>[]|{}", c) != nullptr;
}

void Parser::getSym()
{
    int c = getCh();
    for (;;) {
        while (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
            c = getCh();
        if (c == '/' && peekCh() == '*') {
            getCh();
            int prev = 0;
            for (c = getCh(); c != EOF && !(prev == '*' && c == '/'); c = getCh())
                prev = c;
            // A comment left open swallows the rest of the text, which then reads as S_EOF.
            if (c == EOF)
                break;
            c = getCh();
            continue;
        }
        break;
    }
    m_symCol = m_pos > 0 ? m_pos - 1 : 0;
    m_symName.clear();
    // A backslash takes the next character as it is, so a\(b is the single name a(b. Characters
    // past the 80th are read but dropped, so names that agree in their first 80 share one label.
    auto readName = [&](int ch) {
        for (;;) {
            if (ch == '\\') {
                ch = getCh();
                if (ch == EOF)
                    break;
            }
            if (m_symName.size() < 80)
                m_symName += char(ch);
            // The end of the line ends a name, as a space does.
            if (m_pos >= m_line.size() || isNameEnd(peekCh()))
                break;
            ch = getCh();
        }
    };
    switch (c) {
    case EOF: m_sym = S_EOF; return;
    case '(': m_sym = S_LPAR; return;
    case ')': m_sym = S_RPAR; return;
    case '{': m_sym = S_LBRACE; return;
    case '}': m_sym = S_RBRACE; return;
    case '[': m_sym = S_LBRAK; return;
    case ']': m_sym = S_RBRAK; return;
    case '=': m_sym = S_EQ; return;
    case ';': m_sym = S_SEMI; return;
    case '|': m_sym = S_BAR; return;
    case '%': m_sym = S_PERCENT; return;
    case '<':
        if (peekCh() == '<') {
            getCh();
            m_sym = S_LLANGLE;
        } else {
            m_sym = S_LANGLE;
        }
        return;
    case '>':
        if (peekCh() == '>') {
            getCh();
            m_sym = S_RRANGLE;
        } else {
            m_sym = S_RANGLE;
        }
        return;
    case '$': {
        m_sym = S_VAR;
        const int next = peekCh();
        if (isNameEnd(next) || m_pos >= m_line.size())
            return;  // no name: the grammar reports it
        readName(getCh());
        return;
    }
    default:
        // A "/" not starting a comment starts a name.
        m_sym = S_NAME;
        readName(c);
        return;
    }
}

const char* parseErrorText(int number)
{
    switch (number) {
    case 1: return "ParseError: Unexpected EOF";
    case 2: return "ParseError: Garbage at end of file";
    case 3: return "ParseError: Factor expected";
    case 4: return "ParseError: variable expected";
    case 5: return "ParseError: = expected";
    case 6: return "ParseError: ; expected";
    case 7: return "ParseError: ) expected";
    case 8: return "ParseError: ] expected";
    case 9: return "ParseError: } expected";
    case 10: return "ParseError: > expected";
    case 11: return "ParseError: >> expected";
    case 12: return "ParseError: External name expected";
    default: return "ParseError: Unknown error number!!!";
    }
}

// Shows the current line with a caret under the column of the last symbol, then raises status 22.
// At the end of the text the line has been cleared, so the caret stands in the first column under
// an empty line.
void Parser::fail(int number)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", m_line.c_str());
    std::string spaces(m_symCol, ' ');
    std::fprintf(stderr, "%s^  *** Error %d\n", spaces.c_str(), number);
    std::fflush(stderr);
    Error(22, "%s", parseErrorText(number));
    throw LipsyncException(22, parseErrorText(number));  // not reached
}

// Text that runs out is reported as error 1, whichever symbol was awaited.
void Parser::expect(Sym s, int number)
{
    if (m_sym != s)
        fail(m_sym == S_EOF ? 1 : number);
    getSym();
}

bool Parser::factorStart() const
{
    return m_sym == S_NAME || m_sym == S_VAR || m_sym == S_LPAR || m_sym == S_LBRACE || m_sym == S_LANGLE ||
           m_sym == S_LBRAK || m_sym == S_LLANGLE;
}

// Sets the alternatives side by side between two glue nodes: for "a | b c" the start leads to a
// and b, while a and c lead to the end. The caller thus gets one entry and one exit for any number
// of alternatives.
SubNet Parser::pList()
{
    _Node* start = node(nullptr);
    _Node* end = node(nullptr);
    for (;;) {
        const SubNet seq = pSequence();
        JoinNodes(start, seq.start);
        JoinNodes(seq.end, end);
        if (m_sym != S_BAR)
            break;
        getSym();
    }
    return {start, end};
}

SubNet Parser::pSequence()
{
    // A sequence needs at least one factor, so empty brackets or a trailing "|" are refused here.
    if (!factorStart())
        fail(m_sym == S_EOF ? 1 : 3);
    SubNet seq = pFactor();
    while (factorStart()) {
        const SubNet f = pFactor();
        JoinNodes(seq.end, f.start);
        seq.end = f.end;
    }
    return seq;
}

SubNet Parser::pFactor()
{
    // Brackets nest by recursion: a bound keeps a hostile text off the end
    // of the stack.
    struct Depth
    {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(m_depth);
    // With a limit of 200 the 201st open level is refused. Depth's destructor lowers the count
    // again on every way out, exceptions included.
    if (m_depth > kMaxNesting)
        Error(22, "ParseError: Brackets nested deeper than %d", kMaxNesting);
    switch (m_sym) {
    case S_NAME: {
        _Node* n = node(GetLabId(m_symName.c_str(), true));
        getSym();
        // A name alone keeps the external name CreateNode gave it, its own label. "a%b" replaces
        // it with b, and "a%%" clears it to null.
        if (m_sym == S_PERCENT) {
            getSym();
            if (m_sym == S_PERCENT) {
                n->extName = nullptr;
                getSym();
            } else if (m_sym == S_NAME) {
                n->extName = GetLabId(m_symName.c_str(), true);
                getSym();
            } else {
                fail(m_sym == S_EOF ? 1 : 12);
            }
        }
        return {n, n};
    }
    case S_VAR:
        return pVariable();
    case S_LPAR: {
        getSym();
        const SubNet l = pList();
        expect(S_RPAR, 7);
        return l;
    }
    case S_LBRACE: {
        getSym();
        const SubNet l = pList();
        expect(S_RBRACE, 9);
        // Zero or more: one glue node leads into the list and takes its end.
        _Node* glue = node(nullptr);
        JoinNodes(glue, l.start);
        JoinNodes(l.end, glue);
        return {glue, glue};
    }
    case S_LANGLE: {
        getSym();
        const SubNet l = pList();
        expect(S_RANGLE, 10);
        // One or more: the end leads back to the start, and with no way round the list it is
        // passed at least once.
        JoinNodes(l.end, l.start);
        return l;
    }
    case S_LBRAK: {
        getSym();
        const SubNet l = pList();
        expect(S_RBRAK, 8);
        _Node* end = node(nullptr);
        // Optional: this link leads straight past the list, the next one leaves it in the usual
        // way.
        JoinNodes(l.start, end);
        JoinNodes(l.end, end);
        return {l.start, end};
    }
    case S_LLANGLE:
        return pTriLoop();
    default:
        fail(m_sym == S_EOF ? 1 : 3);
    }
}

SubNet Parser::pVariable()
{
    if (m_symName.empty())
        fail(4);
    LabId id = GetLabId(m_symName.c_str(), true);
    // The definition is found through the label, so it must stand earlier in the text than its
    // use.
    const auto* def = static_cast<const SubNetDef*>(id->aux);
    if (!def)
        Error(23, "PVariable: Variable %s is undefined", m_symName.c_str());
    getSym();
    return cloneDef(def);
}

// Copies a definition's nodes with their links among themselves.
SubNet Parser::cloneDef(const SubNetDef* def)
{
    std::vector<_Node*>& nodes = *def->nodes;
    // Sized once, because inst points at elements of this vector and growing would move them.
    // Links wait for a second pass, as one may lead to a node further on that has no copy yet.
    std::vector<_Node*> copy(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Copies join the current chain, so a definition that uses another owns them and passes
        // them on. Sizes add up: "$a = x y;" has 4 nodes with its two glue nodes, "$b = $a $a;"
        // has 10 and "$c = $b $b;" has 22.
        copy[i] = node(nodes[i]->label);
        copy[i]->extName = nodes[i]->extName;
        nodes[i]->inst = &copy[i];  // the copy of each node, while cloning
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int k = 1; k <= links(nodes[i]->succ); ++k) {
            _Node* to = nodes[i]->succ->links[k];
            JoinNodes(copy[i], *static_cast<_Node**>(to->inst));
        }
    SubNet out{*static_cast<_Node**>(def->net.start->inst), *static_cast<_Node**>(def->net.end->inst)};
    // The pointers lead into copy, which is gone after the return.
    for (_Node* n : nodes)
        n->inst = nullptr;
    return out;
}

// A loop of context-dependent names l-b+r: every name may start and end it,
// and a follows b when a's base is b's left context and a's right context
// b's base.
SubNet Parser::pTriLoop()
{
    getSym();
    _Node* before = m_chain;
    const SubNet l = pList();
    expect(S_RRANGLE, 11);
    std::vector<_Node*> models;
    std::vector<_Node*> glue;
    // Walks back from the newest node to the head saved before the list; a label marks a model,
    // its absence a glue node.
    for (_Node* n = m_chain; n && n != before; n = n->chain)
        (n->label ? models : glue).push_back(n);
    (void)l;
    struct Parts
    {
        std::string left, base, right;
    };
    std::vector<Parts> parts;
    for (_Node* n : models) {
        const std::string s = n->label->name;
        const auto minus = s.find('-');
        const auto plus = s.rfind('+');
        // The last test demands a base of at least one character: in "a-+c" the plus is at 2,
        // which is not beyond 1 + 1, so the name is refused.
        if (minus == std::string::npos || plus == std::string::npos || plus <= minus + 1)
            Error(22, "MakeTriLoop: Incorrectly formed tri-loop detected");
        parts.push_back({s.substr(0, minus), s.substr(minus + 1, plus - minus - 1), s.substr(plus + 1)});
    }
    // The list's own links go; the loop is rebuilt from the names.
    for (_Node* n : models) {
        // Zeroing the counts is enough without UnjoinNodes, since the links made by pList run
        // between nodes of this list and both ends are cleared.
        if (n->succ) n->succ->nLinks = 0;
        if (n->pred) n->pred->nLinks = 0;
    }
    // These nodes stay in the chain without links, and removeDead later drops them or their
    // copies.
    for (_Node* g : glue) {
        if (g->succ) g->succ->nLinks = 0;
        if (g->pred) g->pred->nLinks = 0;
    }
    _Node* start = node(nullptr);
    _Node* end = node(nullptr);
    for (std::size_t i = 0; i < models.size(); ++i) {
        JoinNodes(start, models[i]);
        JoinNodes(models[i], end);
        // Pairs are tried in both directions and with themselves: "a-b+c" leads to "b-c+d", and
        // "a-a+a" leads to itself.
        for (std::size_t j = 0; j < models.size(); ++j)
            if (parts[i].base == parts[j].left && parts[i].right == parts[j].base)
                JoinNodes(models[i], models[j]);
    }
    return {start, end};
}

void Parser::pDefinition()
{
    // At "$".
    if (m_symName.empty())
        fail(4);
    LabId id = GetLabId(m_symName.c_str(), true);
    getSym();
    expect(S_EQ, 5);
    _Node* before = m_chain;
    const SubNet l = pList();
    if (m_sym != S_SEMI)
        fail(m_sym == S_EOF ? 1 : 6);
    // The definition's nodes leave the network's chain.
    auto* def = static_cast<SubNetDef*>(ArenaCalloc(1, sizeof(SubNetDef)));
    if (!def)
        Error(2, "DefineSubNet: Unable to allocate space for subnet def");
    def->net = l;
    def->id = id;
    m_defNodes.emplace_back();
    def->nodes = &m_defNodes.back();
    // Oldest first, so that copies link in the order of the text.
    for (_Node* n = m_chain; n && n != before; n = n->chain)
        def->nodes->push_back(n);
    std::reverse(def->nodes->begin(), def->nodes->end());
    m_chain = before;
    // Set after the list has been read, so a definition that uses its own name copies an earlier
    // one of that name, or is refused as undefined when there is none.
    id->aux = def;
    m_defs.push_back(def);
    getSym();
}

// Drops nodes that lack a predecessor or a successor and starts over until a pass removes nothing,
// because unlinking one node can leave its neighbour dead. The marked ENTER and EXIT nodes are
// spared, as they are linked on one side only by design.
void Parser::removeDead()
{
    bool removed = true;
    while (removed) {
        removed = false;
        _Node** link = &m_chain;
        while (*link) {
            _Node* n = *link;
            const bool keep = n->label && (std::strcmp(n->label->name, "ENTER") == 0 ||
                                           std::strcmp(n->label->name, "EXIT") == 0) &&
                              (n->label->aux2 == n);
            if (!keep && (links(n->pred) == 0 || links(n->succ) == 0)) {
                // Both sides are unlinked before FreeNode, or the neighbours would keep pointers
                // to freed memory.
                while (links(n->pred) > 0)
                    UnjoinNodes(n->pred->links[1], n);
                while (links(n->succ) > 0)
                    UnjoinNodes(n, n->succ->links[1]);
                *link = n->chain;
                FreeNode(n);
                removed = true;
                continue;
            }
            link = &n->chain;
        }
    }
}

void Parser::removeGlue()
{
    // Oldest first: the links that replace a glue node keep the order in
    // which the text names the nodes, which decides ties in the decoder.
    std::vector<_Node*> glue;
    for (_Node* n = m_chain; n; n = n->chain)
        if (!n->label)
            glue.push_back(n);
    std::reverse(glue.begin(), glue.end());
    for (_Node* g : glue) {
        // Its predecessors lead to its successors instead; a link of the
        // glue node to itself leads nowhere.
        UnjoinNodes(g, g);
        // With the link to itself gone, these joins do not touch the glue node's own sets, so the
        // counts hold during the loops. Three predecessors and two successors give up to 6 links,
        // fewer where some exist already.
        for (int i = 1; i <= links(g->pred); ++i)
            for (int j = 1; j <= links(g->succ); ++j)
                JoinNodes(g->pred->links[i], g->succ->links[j]);
        // Each neighbour's link to the glue node gives way to the new links
        // (removed last, so they sit where the glue node sat).
        while (links(g->pred) > 0)
            UnjoinNodes(g->pred->links[1], g);
        while (links(g->succ) > 0)
            UnjoinNodes(g, g->succ->links[1]);
    }
    _Node** link = &m_chain;
    while (*link) {
        _Node* g = *link;
        if (g->label) {
            link = &g->chain;
            continue;
        }
        *link = g->chain;
        FreeNode(g);
    }
}

Network* Parser::Parse()
{
    getSym();
    while (m_sym == S_VAR)
        pDefinition();
    if (m_sym != S_LPAR)
        fail(m_sym == S_EOF ? 1 : 3);
    getSym();
    const SubNet main = pList();
    expect(S_RPAR, 7);
    if (m_sym != S_EOF)
        fail(2);

    auto* net = static_cast<Network*>(ArenaCalloc(1, sizeof(Network)));
    if (!net)
        Error(2, "CreateNode: Cannot allocate Node %s", "ENTER");
    LabId enterId = GetLabId("ENTER", true);
    LabId exitId = GetLabId("EXIT", true);
    // Created after the text has been read, so these two are the newest nodes and EXIT heads the
    // chain.
    net->enterNode = CreateNode(enterId, &m_chain, 10, 1);
    net->exitNode = CreateNode(exitId, &m_chain, 1, 10);
    // Marks the two end nodes (a name "ENTER" in the text is a model).
    enterId->aux2 = net->enterNode;
    exitId->aux2 = net->exitNode;
    JoinNodes(net->enterNode, main.start);
    JoinNodes(main.end, net->exitNode);

    // The definitions go first: their copies are in the network.
    for (SubNetDef* d : m_defs) {
        for (_Node* n : *d->nodes) {
            // The neighbours are being freed as well, some of them already, so the links are
            // dropped by count; UnjoinNodes would reach into freed nodes.
            n->succ && (n->succ->nLinks = 0);
            n->pred && (n->pred->nLinks = 0);
            FreeNode(n);
        }
        d->nodes = nullptr;
        // Label cells outlive the parse, and a pointer left here would lead a later text to a
        // freed definition. For a name defined twice, aux belongs to the later definition and is
        // cleared with that one.
        if (d->id->aux == d)
            d->id->aux = nullptr;
    }
    for (SubNetDef* d : m_defs)
        ArenaFree(d);
    m_defs.clear();
    removeDead();
    removeGlue();
    // A second pass, for nodes that lost their last link on one side along with the glue.
    removeDead();
    // The marks served removeDead and are cleared because the cells are shared with later parses.
    enterId->aux2 = nullptr;
    exitId->aux2 = nullptr;
    // Sets trimmed to their links; the free list of sets goes.
    for (_Node* n = m_chain; n; n = n->chain) {
        // A set with 3 links and room for 10 shrinks to 3; one without links is left as it is.
        if (n->succ && n->succ->nLinks > 0 && n->succ->nLinks < n->succ->nFree)
            ResizeLinkSet(n->succ, n->succ->nLinks);
        if (n->pred && n->pred->nLinks > 0 && n->pred->nLinks < n->pred->nFree)
            ResizeLinkSet(n->pred, n->pred->nLinks);
    }
    // The pool holds sets from the freed definitions and removed nodes; they go back to the arena
    // now instead of staying until the run ends.
    for (LinkSet* ls = s_freeSets; ls;) {
        LinkSet* next = ls->next;
        ArenaFree(ls->links);
        ArenaFree(ls);
        ls = next;
    }
    s_freeSets = nullptr;
    net->chain = m_chain;
    return net;
}

} // namespace

// Null text counts as empty, which the parser refuses as an unexpected end with status 22. The
// network returned lives in the arena and must not be used after the run.
Network* ParseNetworkText(const char* name, const char* text)
{
    (void)name;  // the scanner reports by line and column
    Parser p(text ? text : "");
    return p.Parse();
}

Network* ParseNetwork(const char* name, LipSyncConfigAdaptor& adaptor)
{
    std::istringstream s;
    adaptor.get_stream(name, s);
    // Empty content is treated as a definition that could not be opened, with status 3, before the
    // parser could report an unexpected end.
    if (s.str().empty())
        Error(3, "InitScan: Cannot open Network Defn file %s", name);
    return ParseNetworkText(name, s.str().c_str());
}

} // namespace lipsync
