// The recogniser's labels and its recognition network.
//
// Labels are interned names shared by the model list, the models, the
// network and the bigram: a table of 701 buckets (h = 31 h + c over the
// name's signed characters, reduced modulo 701 as unsigned), a new cell at
// the head of its bucket.
//
// The network is written in a small grammar notation:
//   network    = { "$" name "=" list ";" } "(" list ")"
//   list       = sequence { "|" sequence }
//   sequence   = factor { factor }
//   factor     = name [ "%" name | "%%" ] | "$" name | "(" list ")"
//              | "{" list "}" (zero or more) | "<" list ">" (one or more)
//              | "[" list "]" (optional) | "<<" list ">>" (context loop)
// with "/* ... */" comments and "\" taking the next character into a name.
// ParseNetwork compiles it into a graph between an "ENTER" and an "EXIT"
// node; dead nodes and the glue nodes of the construction are removed, so
// every other node left names a model. A syntax error prints the line, a
// caret under the error column and "*** Error n", then fails with status 22.
#pragma once

#include <istream>

namespace lipsync {

class LipSyncConfigAdaptor;

struct _NameCell
{
    char* name;        // own copy
    void* aux;         // what the name defines (subnetwork definition, ...)
    void* aux2;
    int id;            // the bigram index, 0 when none
    _NameCell* next;   // same bucket
};
using LabId = _NameCell*;

constexpr int kLabelBuckets = 701;

// Empties the label table.
void InitLabel();
// The cell of that exact name; when absent a new one if create is set,
// else null.
LabId GetLabId(const char* name, bool create);
// Labels in the table.
int LabelCount();
// Strips context in place: up to and including the first "-", and from the
// last "+" on.
void TriStrip(char* name);
// Up to 99 characters up to the end of the line (the rest of a longer line
// is skipped); true when something was read.
bool ReadLabel(std::istream& in, char* buffer);
void ResetLabelModule();

struct _Node;

struct LinkSet
{
    int nUse;          // nodes sharing the set
    short nLinks;
    short nFree;       // capacity
    _Node** links;     // [1 ... nLinks]
    LinkSet* next;     // free list
};

struct _Node
{
    LabId label;       // null for a glue node
    LabId extName;     // output name: the label, another name or null
    LinkSet* succ;
    LinkSet* pred;
    _Node* chain;      // next node of the network
    void* inst;        // the decoder's phone instance
};

struct Network
{
    _Node* enterNode = nullptr;
    _Node* exitNode = nullptr;
    _Node* chain = nullptr;
};

// Reads the named text through the adaptor and compiles it.
Network* ParseNetwork(const char* name, LipSyncConfigAdaptor& adaptor);
// Compiles a text directly (the same as a served text of that content).
Network* ParseNetworkText(const char* name, const char* text);

// Graph helpers. A capacity of 0 or less gives no set.
_Node* CreateNode(LabId label, _Node** chain, int succCapacity, int predCapacity);
void FreeNode(_Node* n);
LinkSet* CreateLinkSet(int capacity);
// Lowers the use count; the last user releases the set.
void FreeLinkSet(LinkSet* ls);
void ResizeLinkSet(LinkSet* ls, int capacity);
// Adds b to a's successors and a to b's predecessors, each only once.
void JoinNodes(_Node* a, _Node* b);
// Removes b from a's successors and a from b's predecessors.
void UnjoinNodes(_Node* a, _Node* b);
// Nodes of the network's chain (for tests and the decoder).
int NodeCount(const Network* net);

void ResetNetworkModule();

} // namespace lipsync
