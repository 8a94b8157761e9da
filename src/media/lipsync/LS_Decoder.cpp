/*
 * Finds the likeliest sequence of mouth shapes for a chunk of sound by passing scored tokens
 * through a network of hidden Markov models, one frame at a time. Initialise() builds the models,
 * network instances and bigram once; MatchData() then resets the search, steps each active model,
 * hands exit tokens to the following units and records the crossings. Those records form backward
 * chains that outputResults() turns into timed mouths. Everything works on the single static state
 * s, so only one chunk can be decoded at a time.
 */
#include "media/lipsync/LS_Decoder.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_RecState.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace lipsync {

namespace {

// The output log probabilities of a model's emitting states for the frame
// last computed.
struct XInfo
{
    // Frames count from 1, so 0 means nothing has been computed in this chunk.
    int frame;
    float* bjot;  // [2 ... N - 1]
};

// The arrays and records belong to the arena; this struct only points at them, so assigning a new
// one frees none of that memory.
struct DecoderState
{
    bool initialised = false;
    HMMList* hmmList = nullptr;
    int vecSize = 0;
    int nStreams = 0;
    short parmKind = 0;
    int maxStates = 0;
    Network* net = nullptr;
    LabId enterId = nullptr, exitId = nullptr, wdBeginId = nullptr, wdEndId = nullptr;
    int nInst = 0;                       // every instance (word boundaries too)
    _PhoneInstance** inst = nullptr;     // [0 ... nInst - 1]
    Matrix* bigram = nullptr;
    bool bgLoaded = false;
    std::string bigramName;
    // An instance enters at most once per chunk and stays until the next initModels(), so nInst
    // slots are enough.
    _PhoneInstance** active = nullptr;
    int nActive = 0;
    _PhoneInstance** wdBegin = nullptr;
    int nWdBegin = 0;
    _PhoneInstance** wdEnd = nullptr;
    int nWdEnd = 0;
    // Scratch room for stepModel(), sized for the model with the most states.
    Token* tokBuf = nullptr;
    Streams obs;
    // Each record is in exactly one of two lists, used or free, both linked through next; prev is
    // the separate link to earlier history.
    _PLR* used = nullptr;
    _PLR* free = nullptr;
    int newSince = 0;
    int inUse = 0;
    int maxInUse = 0;
    int allocated = 0;
    int collections = 0;
    int created = 0;
    int sampPeriod = 0;
};
DecoderState s;

// Collection is tested once per frame, so the count can pass this limit before records are
// reclaimed.
constexpr int kCollectEvery = 400;

// Scores are logarithms: LZERO stands for probability zero, and such a token carries no history.
const Token kDead{LZERO, nullptr, nullptr};

bool alive(const Token& t)
{
    return t.like > LSMALL;
}

int succCount(const _Node* n)
{
    return n->succ ? n->succ->nLinks : 0;
}

// Links count from 1. The network's enter and exit nodes get no instance from attachPhoneInsts(),
// so callers test for null wherever such a node can follow.
_PhoneInstance* succInst(const _Node* n, int k)
{
    return static_cast<_PhoneInstance*>(n->succ->links[k]->inst);
}

void activate(_PhoneInstance* pi)
{
    // A second call must leave the tokens alone, because a competing token may already have
    // arrived in this frame.
    if (pi->active)
        return;
    pi->active = 1;
    for (int i = 1; i <= pi->nStates; ++i)
        pi->tokens[i] = kDead;
    s.active[s.nActive++] = pi;
}

void joinList(_PhoneInstance** list, int& n, _PhoneInstance* pi)
{
    // Only the first joining in a frame clears the entry token; clearing it again would lose the
    // best score received so far.
    for (int i = 0; i < n; ++i)
        if (list[i] == pi)
            return;
    pi->tokens[1] = kDead;
    list[n++] = pi;
}

// ------------------------------------------------------------ set-up

void attachPhoneInsts()
{
    int count = 0;
    for (_Node* n = s.net->chain; n; n = n->chain)
        if (n != s.net->enterNode && n != s.net->exitNode)
            ++count;
    s.inst = static_cast<_PhoneInstance**>(ArenaCalloc(std::size_t(count) + 1, sizeof(_PhoneInstance*)));
    if (!s.inst)
        Error(2, "AttachPhoneInsts: Unable to create phone instance");
    // In the order the text names them (the chain runs newest first).
    int k = count;
    // Filling from the back undoes the chain's order: with 8 instances the newest node lands in
    // inst[7] and gets serial 8.
    for (_Node* n = s.net->chain; n; n = n->chain) {
        if (n == s.net->enterNode || n == s.net->exitNode)
            continue;
        auto* pi = static_cast<_PhoneInstance*>(ArenaCalloc(1, sizeof(_PhoneInstance)));
        if (!pi)
            Error(2, "AttachPhoneInsts: Unable to create phone instance");
        pi->node = n;
        n->inst = pi;
        // A word boundary has no model and a single state, so tokens[1] is both its entry and its
        // exit.
        if (n->label == s.wdBeginId || n->label == s.wdEndId) {
            pi->kind = n->label == s.wdBeginId ? PI_WDBEGIN : PI_WDEND;
            pi->nStates = 1;
        } else {
            // Labels are compared as pointers, and the first logical entry that matches supplies
            // the model; several instances may share it.
            HMMDef* hmm = nullptr;
            for (int i = 1; i <= s.hmmList->nLogical && !hmm; ++i)
                if (s.hmmList->entries[i].logical == n->label)
                    hmm = s.hmmList->entries[i].hmm;
            if (!hmm)
                Error(340, "AttachDefinition: Cannot find def %s to attach", n->label ? n->label->name : "");
            pi->hmm = hmm;
            pi->nStates = hmm->numStates;
        }
        pi->tokens = static_cast<Token*>(ArenaCalloc(std::size_t(pi->nStates) + 1, sizeof(Token)));
        if (!pi->tokens)
            Error(2, "AttachPhoneInsts: Unable to create state array for model %d", k);
        for (int i = 1; i <= pi->nStates; ++i)
            pi->tokens[i] = kDead;
        s.inst[--k] = pi;
    }
    for (int i = 0; i < count; ++i)
        s.inst[i]->serial = i + 1;
    s.nInst = count;
}

// Every node reached from a word's start before its end is inside the word
// (walked with a list of its own: a long word must not run off the stack).
void labelInternal(_PhoneInstance* begin)
{
    std::vector<_PhoneInstance*> todo{begin};
    while (!todo.empty()) {
        _PhoneInstance* pi = todo.back();
        todo.pop_back();
        for (int k = 1; k <= succCount(pi->node); ++k) {
            _PhoneInstance* next = succInst(pi->node, k);
            // A null successor is the network's exit node, so a word can neither leave the network
            // nor open another word before its own end.
            if (!next || next->kind == PI_WDBEGIN)
                Error(341, "LabelInternal: incorrect WD_BEGIN/WD_END node connection");
            // Skipping nodes already marked keeps loops inside a word from being walked forever.
            if (next->kind == PI_WDEND || next->kind == PI_WDINT)
                continue;
            next->kind = PI_WDINT;
            todo.push_back(next);
        }
    }
}

void labelPhoneInsts()
{
    int begins = 0, ends = 0;
    for (int i = 0; i < s.nInst; ++i) {
        begins += s.inst[i]->kind == PI_WDBEGIN;
        ends += s.inst[i]->kind == PI_WDEND;
    }
    if (begins != ends)
        Error(341, "LabelPhoneInsts: Different num WD_BEGIN (%d) & WD_END nodes (%d)", begins, ends);
    for (int i = 0; i < s.nInst; ++i)
        if (s.inst[i]->kind == PI_WDBEGIN)
            labelInternal(s.inst[i]);
    // This runs after the marking, so a word start linked straight to a word end is refused: each
    // successor must be a phone inside the word.
    for (int i = 0; i < s.nInst; ++i)
        if (s.inst[i]->kind == PI_WDBEGIN)
            for (int k = 1; k <= succCount(s.inst[i]->node); ++k)
                if (succInst(s.inst[i]->node, k)->kind != PI_WDINT)
                    Error(341, "LabelPhoneInsts: incorrect WD_BEGIN node connection");
    // What no word has claimed is a free-standing unit, which takes part in the bigram step
    // directly.
    for (int i = 0; i < s.nInst; ++i)
        if (s.inst[i]->kind == PI_UNASSIGNED)
            s.inst[i]->kind = PI_FREE;
}

void setBigramIndex()
{
    for (int i = 0; i < s.nInst; ++i) {
        _PhoneInstance* pi = s.inst[i];
        // Word starts and phones inside words keep index 0, which propExitTokensBG() reads as
        // having no bigram score.
        if (pi->kind != PI_FREE && pi->kind != PI_WDEND)
            continue;
        const _Node* n = pi->node;
        const LabId out = n->extName ? n->extName : n->label;
        std::string name = out ? out->name : "";
        // TriStrip() works on the characters in place, so the string is cut back to the new
        // terminating zero.
        if (decoderSettings.stripContext)
            TriStrip(name.data()), name.resize(std::strlen(name.c_str()));
        const LabId id = GetLabId(name.c_str(), false);
        // The label's id doubles as the bigram row and column, so an id of 0 or beyond the last
        // row counts as not found.
        const bool found = id && id->id > 0 && id->id <= s.bigram->Rows();
        if (pi->kind == PI_WDEND) {
            // A word's end takes its word's row when the bigram has one.
            pi->bgIndex = found ? id->id : 0;
            continue;
        }
        if (!found)
            Error(344, "SetBigramIndex: Label %s not found in bigram file %s", name.c_str(), s.bigramName.c_str());
        pi->bgIndex = id->id;
    }
}

// ------------------------------------------------------------ path records

_PLR* newPLR()
{
    // Recycled records come first and the arena is asked only when none is free. The like, inst,
    // prev and frame fields hold old values, and the caller must set them.
    _PLR* r = s.free;
    if (r) {
        s.free = r->next;
    } else {
        r = static_cast<_PLR*>(ArenaMalloc(sizeof(_PLR)));
        if (!r)
            Error(2, "CreatePLR: Cannot create PLR");
        ++s.allocated;
    }
    r->mark = 0;
    r->next = s.used;
    s.used = r;
    ++s.newSince;
    ++s.created;
    if (++s.inUse > s.maxInUse)
        s.maxInUse = s.inUse;
    return r;
}

void garbageCollectPLRs()
{
    // Mark and sweep: records reachable from a token of an active instance survive, the others
    // move to the free list. An instance's plr may then point at a recycled record, which is
    // harmless because recordDecisions() reads plr only if it was set in the current frame.
    for (_PLR* r = s.used; r; r = r->next)
        r->mark = 0;
    for (int a = 0; a < s.nActive; ++a) {
        const _PhoneInstance* pi = s.active[a];
        for (int i = 1; i <= pi->nStates; ++i)
            for (_PLR* r = pi->tokens[i].path; r && !r->mark; r = r->prev)
                r->mark = 1;
    }
    // link points at whichever pointer leads to the current record, so the head of the list needs
    // no special case.
    _PLR** link = &s.used;
    int inUse = 0;
    while (*link) {
        _PLR* r = *link;
        if (r->mark) {
            ++inUse;
            link = &r->next;
            continue;
        }
        *link = r->next;
        r->next = s.free;
        s.free = r;
    }
    s.inUse = inUse;
    s.newSince = 0;
    ++s.collections;
}

// ------------------------------------------------------------ per frame

void stepModel(_PhoneInstance* pi)
{
    // One Viterbi step. Each emitting state takes the best token among the entry and emitting
    // states, then adds the frame's output score; the exit state is fed last. With -10 in state 1
    // and a transition of -0.5, against -9 in state 2 and -2, state 1 wins at -10.5, and an output
    // score of -4 gives -14.5.
    const HMMDef* hmm = pi->hmm;
    const int N = hmm->numStates;
    const Matrix& a = *hmm->transP;
    const float* bjot = static_cast<XInfo*>(hmm->hook)->bjot;
    Token* tok = pi->tokens;
    Token* buf = s.tokBuf;
    for (int i = 2; i < N; ++i) {
        int src = 0;
        double best = LZERO;
        for (int j = 1; j < N; ++j) {
            const double aji = a[j][i];
            if (!alive(tok[j]) || aji <= LSMALL)
                continue;
            const double v = tok[j].like + aji;
            // The strict comparison keeps the lowest-numbered state on a tie.
            if (src == 0 || v > best) {
                best = v;
                src = j;
            }
        }
        if (src) {
            // Copying the whole token carries its path and instance along with the score. The
            // output score is the same for every predecessor, so it is added to the winner alone.
            buf[i] = tok[src];
            buf[i].like = best + double(bjot[i]);
        } else {
            buf[i] = kDead;
        }
    }
    // The new tokens are copied back only now, because every state had to read the scores of the
    // previous frame.
    for (int i = 2; i < N; ++i)
        tok[i] = buf[i];
    // The exit state emits nothing, so it takes this frame's updated tokens and adds only the
    // transition.
    int src = 0;
    double best = LZERO;
    for (int j = 2; j < N; ++j) {
        const double ajN = a[j][N];
        if (!alive(tok[j]) || ajN <= LSMALL)
            continue;
        const double v = tok[j].like + ajN;
        if (src == 0 || v > best) {
            best = v;
            src = j;
        }
    }
    if (src) {
        tok[N] = tok[src];
        tok[N].like = best;
    } else {
        tok[N] = kDead;
    }
}

void propExitTokensWdInternal()
{
    for (int a = 0; a < s.nActive; ++a) {
        _PhoneInstance* pi = s.active[a];
        if (pi->kind != PI_WDINT)
            continue;
        const Token& exit = pi->tokens[pi->nStates];
        const int n = succCount(pi->node);
        if (!alive(exit) || n == 0)
            continue;
        // Leaving splits the probability evenly among the followers: with 2 of them, -20 becomes
        // about -20.69.
        const double d = exit.like - std::log(double(n));
        for (int k = 1; k <= n; ++k) {
            _PhoneInstance* next = succInst(pi->node, k);
            if (!next)
                continue;
            // Activation has to come before the comparison, as it resets the tokens of an instance
            // not yet in use.
            activate(next);
            if (next->kind == PI_WDEND)
                joinList(s.wdEnd, s.nWdEnd, next);
            if (d > next->tokens[1].like) {
                next->tokens[1] = exit;
                next->tokens[1].like = d;
            }
        }
    }
    // The token that won a word end now names that end instead of the word's last phone, so the
    // record made after the crossing stands for the whole word. It must happen before
    // propExitTokensBG() passes the token on.
    for (int e = 0; e < s.nWdEnd; ++e)
        s.wdEnd[e]->tokens[1].inst = s.wdEnd[e];
}

void propExitTokensBG()
{
    for (int a = 0; a < s.nActive; ++a) {
        _PhoneInstance* pi = s.active[a];
        // Phones inside a word were handled by the pass before, and word starts follow in
        // propFromWdBegin().
        if (pi->kind != PI_FREE && pi->kind != PI_WDEND)
            continue;
        const Token exit = pi->kind == PI_WDEND ? pi->tokens[1] : pi->tokens[pi->nStates];
        if (!alive(exit))
            continue;
        double b = exit.like;
        // Added once for each unit left, so a negative penalty favours fewer, longer units. An
        // exit of -100 with penalty -5 and bigram score -1.2 arrives as -106.2.
        if (decoderSettings.fixedPenalty)
            b += decoderSettings.penalty;
        const int n = succCount(pi->node);
        for (int k = 1; k <= n; ++k) {
            _PhoneInstance* next = succInst(pi->node, k);
            if (!next)
                continue;  // the exit node
            activate(next);
            if (next->kind == PI_WDBEGIN)
                joinList(s.wdBegin, s.nWdBegin, next);
            double d;
            // Without a bigram the followers share the probability evenly; with one, a pair
            // lacking an index on either side passes at no cost.
            if (!s.bgLoaded)
                d = b - std::log(double(n));
            else if (pi->bgIndex > 0 && next->bgIndex > 0)
                d = b + double((*s.bigram)[pi->bgIndex][next->bgIndex]);
            else
                d = b;
            // The first test drops pairs that the bigram rules out, whose sum falls to LSMALL or
            // below.
            if (d > LSMALL && d > next->tokens[1].like)
                next->tokens[1] = Token{d, exit.inst, exit.path};
        }
    }
}

void propFromWdBegin()
{
    // Word starts consume no frame, so their token moves on at once. It keeps the instance it came
    // from, which lets the phone it reaches record that crossing.
    for (int w = 0; w < s.nWdBegin; ++w) {
        _PhoneInstance* pi = s.wdBegin[w];
        const Token tok = pi->tokens[1];
        const int n = succCount(pi->node);
        if (!alive(tok) || n == 0)
            continue;
        const double d = tok.like - std::log(double(n));
        for (int k = 1; k <= n; ++k) {
            _PhoneInstance* next = succInst(pi->node, k);
            if (!next)
                continue;
            activate(next);
            if (d > next->tokens[1].like)
                next->tokens[1] = Token{d, tok.inst, tok.path};
        }
    }
}

void propagateExitTokens()
{
    // The order of the three passes lets a token go from a word's last phone through its end,
    // across the bigram and into the next word's first phone within one frame. The boundary lists
    // are rebuilt for each frame.
    s.nWdBegin = 0;
    s.nWdEnd = 0;
    propExitTokensWdInternal();
    propExitTokensBG();
    propFromWdBegin();
}

void recordDecisions(int t)
{
    for (int a = 0; a < s.nActive; ++a) {
        _PhoneInstance* pi = s.active[a];
        Token& tok = pi->tokens[1];
        if (!alive(tok))
            continue;
        _PhoneInstance* p = tok.inst;
        // A token arriving from inside a word adds no record, so changes of phone within the word
        // do not split its segment.
        if (p && p->kind != PI_WDINT) {
            // Tokens that left the same instance in this frame share their history, so one record
            // serves them all: a unit with 8 followers needs one, not 8. Its like is that of the
            // first token met.
            if (p->plrFrame == t) {
                tok.path = p->plr;
            } else {
                _PLR* r = newPLR();
                r->like = tok.like;
                r->inst = p;
                r->prev = tok.path;
                r->frame = t;
                p->plr = r;
                p->plrFrame = t;
                tok.path = r;
            }
        }
        // From here the token belongs to this instance, and this is the name it carries when it
        // leaves. Setting it earlier would lose the instance just left.
        tok.inst = pi;
    }
}

char mouthOf(const _PhoneInstance* pi)
{
    // Only the first letter of the output name counts; a missing name or any letter outside A to G
    // gives X.
    const LabId out = pi ? pi->node->extName : nullptr;
    const char c = out && out->name ? out->name[0] : '\0';
    return (c >= 'A' && c <= 'G') || c == 'X' ? c : 'X';
}

void outSegment(std::vector<OneMouth>& mouths, int from, int to, const _PhoneInstance* pi)
{
    // Frames from and to are both included and count from 1. With a period of 10, frames 1 to 3
    // run from 0 to 30; aligned they run from 5 to 35, again 30 long. Only the length is stored,
    // so alignment matters just for odd periods, where halving rounds down: period 5 gives 14
    // instead of 15.
    long long start = (long long)(from - 1) * s.sampPeriod;
    long long end = (long long)to * s.sampPeriod;
    if (decoderSettings.align) {
        start = (long long)from * s.sampPeriod - s.sampPeriod / 2;
        end = (long long)to * s.sampPeriod + s.sampPeriod / 2;
    }
    mouths.push_back(OneMouth{mouthOf(pi), std::int32_t(end - start)});
}

void outputResults(int T, std::vector<OneMouth>& mouths)
{
    const _Node* exitNode = s.net->exitNode;
    const _PhoneInstance* bestInst = nullptr;
    Token best = kDead;
    // Only units linked to the network's exit may end the chunk, however well another token
    // scores.
    for (int k = 1; exitNode->pred && k <= exitNode->pred->nLinks; ++k) {
        const auto* pi = static_cast<const _PhoneInstance*>(exitNode->pred->links[k]->inst);
        if (!pi || !pi->active)
            continue;
        const Token& tok = pi->kind == PI_WDBEGIN || pi->kind == PI_WDEND ? pi->tokens[1] : pi->tokens[pi->nStates];
        if (alive(tok) && (!bestInst || tok.like > best.like)) {
            best = tok;
            bestInst = pi;
        }
    }
    // No mouths are added in this case, yet MatchData() still returns 0.
    if (!bestInst) {
        Error(-340, "No tokens survived to end of input for %s", "nil");
        return;
    }
    std::vector<const _PLR*> trace;
    // The chain runs from the latest crossing back to the first, so it is gathered here and read
    // in reverse below.
    for (const _PLR* r = best.path; r; r = r->prev)
        trace.push_back(r);
    int from = 1;
    // Each record closes a segment at its frame. Records at 12 and 30 with T = 50 give 1 to 12, 13
    // to 30 and 31 to 50; the last has no record and takes its mouth from bestInst. Equal
    // neighbours are not merged.
    for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
        outSegment(mouths, from, (*it)->frame, (*it)->inst);
        from = (*it)->frame + 1;
    }
    outSegment(mouths, from, T, bestInst);
}

void initModels()
{
    for (int i = 0; i < s.nInst; ++i) {
        _PhoneInstance* pi = s.inst[i];
        pi->active = 0;
        pi->plrFrame = 0;
        pi->plr = nullptr;
        for (int k = 1; k <= pi->nStates; ++k)
            pi->tokens[k] = kDead;
    }
    // A stamp left from the previous chunk would make MatchData() reuse that chunk's output scores
    // for the frame of the same number.
    for (int i = 1; i <= s.hmmList->nPhysical; ++i)
        static_cast<XInfo*>(s.hmmList->physical[i]->hook)->frame = 0;
    s.nActive = 0;
    s.nWdBegin = 0;
    s.nWdEnd = 0;
    const _Node* enter = s.net->enterNode;
    for (int k = 1; k <= succCount(enter); ++k) {
        _PhoneInstance* pi = succInst(enter, k);
        // The entry may lead neither straight to the exit node, which has no instance, nor to a
        // word end.
        if (!pi || pi->kind == PI_WDEND)
            Error(342, "InitModels: inappropriate unit connected to entry node in syn net");
        if (pi->kind == PI_WDBEGIN)
            joinList(s.wdBegin, s.nWdBegin, pi);
        else
            activate(pi);
        // All starting units are equally likely. The token is set after joining or activating,
        // since both clear it.
        pi->tokens[1] = Token{0.0, pi, nullptr};
    }
    // The first phones of words need their tokens before frame 1 is stepped.
    propFromWdBegin();
    // Every record is free for the chunk.
    while (s.used) {
        _PLR* r = s.used;
        s.used = r->next;
        r->next = s.free;
        s.free = r;
    }
    s.newSince = 0;
    s.inUse = 0;
    s.maxInUse = 0;
    s.created = 0;
    s.collections = 0;
}

} // namespace

void Initialise(const char* list, const char* network, const char* bigram, LipSyncConfigAdaptor& adaptor)
{
    // The order matters: instances look up their models and compare boundary labels, and the
    // bigram index needs both the instance kinds and the loaded bigram.
    s.hmmList = CreateHMMList(list, adaptor);
    LoadHMMDefs(s.hmmList, adaptor, decoderSettings.hmmExt.empty() ? nullptr : decoderSettings.hmmExt.c_str());
    // The first physical model sets the stream layout and parameter kind for the whole decoder.
    const HMMDef* first = s.hmmList->physical[1];
    s.vecSize = first->vecSize;
    s.nStreams = first->swidth[0];
    s.parmKind = first->parmKind;
    s.maxStates = 0;
    for (int i = 1; i <= s.hmmList->nPhysical; ++i) {
        HMMDef* hmm = s.hmmList->physical[i];
        if (hmm->numStates > s.maxStates)
            s.maxStates = hmm->numStates;
        // Scores hang on the physical model, so instances and logical names that share it also
        // share one computation per frame.
        auto* x = static_cast<XInfo*>(ArenaCalloc(1, sizeof(XInfo)));
        if (!x)
            Error(2, "AddXInfo: Cannot create XInfo");
        x->bjot = static_cast<float*>(ArenaCalloc(std::size_t(hmm->numStates) + 1, sizeof(float)));
        if (!x->bjot)
            Error(2, "AddXInfo: Cannot create bjot array");
        hmm->hook = x;
    }
    MakeStreams(&s.obs, first->swidth);

    s.exitId = GetLabId("EXIT", true);
    s.enterId = GetLabId("ENTER", true);
    s.wdBeginId = GetLabId("WD_BEGIN", true);
    s.wdEndId = GetLabId("WD_END", true);

    s.net = ParseNetwork(network, adaptor);
    attachPhoneInsts();
    labelPhoneInsts();

    s.bigramName = bigram;
    s.bigram = LoadBigram(bigram, adaptor);
    s.bgLoaded = true;
    setBigramIndex();

    const std::size_t cap = std::size_t(s.nInst) + 1;
    s.active = static_cast<_PhoneInstance**>(ArenaCalloc(cap, sizeof(_PhoneInstance*)));
    if (!s.active)
        Error(2, "CreateActiveLists: Cannot create active phone instance list");
    s.wdBegin = static_cast<_PhoneInstance**>(ArenaCalloc(cap, sizeof(_PhoneInstance*)));
    if (!s.wdBegin)
        Error(2, "CreateActiveLists: Cannot create beginActive array");
    s.wdEnd = static_cast<_PhoneInstance**>(ArenaCalloc(cap, sizeof(_PhoneInstance*)));
    if (!s.wdEnd)
        Error(2, "CreateActiveLists: Cannot create endActive array");
    s.tokBuf = static_cast<Token*>(ArenaCalloc(std::size_t(s.maxStates) + 1, sizeof(Token)));
    if (!s.tokBuf)
        Error(2, "Initialise: Cannot create token buffer");
    // Set last, so MatchData() refuses a set-up that did not run to its end.
    s.initialised = true;
}

void InitDecoder(LipSyncConfigAdaptor& adaptor)
{
    // The label table has to be ready before Initialise() looks up any name.
    InitLabel();
    Initialise("reclist", "network", "bigram", adaptor);
}

int MatchData(DataFile* data, std::vector<OneMouth>& mouths, DecodeProgress* progress)
{
    if (!s.initialised)
        Error(999, "MatchData: Decoder not initialised");
    // Returns 0 when the chunk was run through and -1 when progress stopped it. Data without
    // samples gives 0 and no mouths.
    SpOp(data);
    CheckData(data, "data");
    s.sampPeriod = data->sampPeriod;
    initModels();
    const int T = data->nSamples;
    if (progress)
        progress->SetMax(T);
    for (int t = 1; t <= T; ++t) {
        // Frames count from 1 here, samples from 0.
        GetStreams(data, t - 1, s.obs);
        for (int a = 0; a < s.nActive; ++a) {
            HMMDef* hmm = s.active[a]->hmm;
            if (!hmm)
                continue;
            auto* x = static_cast<XInfo*>(hmm->hook);
            // Another instance of the same model has already filled bjot for this frame.
            if (x->frame == t)
                continue;
            for (int i = 2; i < hmm->numStates; ++i)
                x->bjot[i] = OutP(s.obs, hmm, i);
            x->frame = t;
        }
        for (int a = 0; a < s.nActive; ++a)
            if (s.active[a]->hmm)
                stepModel(s.active[a]);
        // Entry tokens have been used by the step; left in place they would enter again in the
        // next frame and compete with the tokens about to arrive.
        for (int a = 0; a < s.nActive; ++a)
            s.active[a]->tokens[1] = kDead;
        propagateExitTokens();
        if (s.newSince >= kCollectEvery)
            garbageCollectPLRs();
        // The last frame makes no records: outputResults() closes the open segment itself.
        if (t == T)
            outputResults(T, mouths);
        else
            recordDecisions(t);
        if (progress && !progress->StepTo(t)) {
            // A cancelled chunk keeps nothing of its search.
            DisposePLR();
            return -1;
        }
    }
    return 0;
}

void DisposePLR()
{
    // Both lists go back to the arena, and each next is read before its record is freed. Tokens
    // and instances then drop their pointers, so no later walk meets freed memory. The peak,
    // creation and collection counts stay readable until the next chunk.
    for (_PLR* list : {s.used, s.free})
        while (list) {
            _PLR* next = list->next;
            ArenaFree(list);
            list = next;
        }
    s.used = nullptr;
    s.free = nullptr;
    s.inUse = 0;
    s.newSince = 0;
    s.allocated = 0;
    for (int i = 0; i < s.nInst; ++i) {
        s.inst[i]->plr = nullptr;
        s.inst[i]->plrFrame = 0;
        for (int k = 1; k <= s.inst[i]->nStates; ++k)
            s.inst[i]->tokens[k].path = nullptr;
    }
}

bool DecoderInitialised() { return s.initialised; }
HMMList* DecoderModels() { return s.hmmList; }
Network* DecoderNetwork() { return s.net; }
Matrix* DecoderBigram() { return s.bigram; }
int PLRsInUse() { return s.inUse; }
int PLRsMostInUse() { return s.maxInUse; }
// Counts records in both lists, used and free; it carries over between chunks until DisposePLR().
int PLRsAllocated() { return s.allocated; }
int GarbageCollections() { return s.collections; }
int PLRsCreated() { return s.created; }

std::vector<_PhoneInstance*> PhoneInstances()
{
    // The vector is the caller's own, but the instances in it belong to the arena.
    return std::vector<_PhoneInstance*>(s.inst, s.inst + s.nInst);
}

// Afterwards MatchData() refuses to run until Initialise() has built everything anew.
void ResetDecoderState()
{
    // Everything it points to is in the arena, freed after this.
    s = DecoderState();
}

} // namespace lipsync
