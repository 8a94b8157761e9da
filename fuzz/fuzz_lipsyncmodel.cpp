// The lip-sync recogniser's readers of model data: the float-token model
// reader, the bigram reader and the network grammar. What is accepted is
// used: a model's every state is scored on observations and the model is
// decoded in a loop of itself over a few frames (segments covering every
// frame, or none); a bigram's rows add up to one again from their logs; a
// network's links are symmetric, without glue or dead nodes. Refusals are
// recogniser errors, never crashes, and each input ends with the arena
// closed and the defaults back.
//
// Input: byte 0 (0 mod 3: a model; 1: a bigram; 2: a network text), then
// the bytes.
#include "FuzzSupport.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_HModel.h"
#include "media/lipsync/LS_Network.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_RecState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace lipsync;

namespace {

// Turns each input into one of three kinds of model data, has the recogniser read it and then
// checks the result by using it; a broken rule ends in fault, which aborts. The first byte picks
// useModel, useBigram or useNetwork, all of which need the arena opened by the entry point. Files
// that the recogniser would open by name are handed to it from memory through Serve. Because
// labels, decoder and served data are module state shared between inputs, the entry point verifies
// after each one that it was reset.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "lip-sync model readers: %s\n", what);
    std::abort();
}

// Writes each float as its four bytes, lowest first, whatever the host's order: 1.0f is 0x3f800000
// and becomes 00 00 80 3f.
std::string floats(const std::vector<float>& v)
{
    std::string out;
    for (float f : v) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int k = 0; k < 4; ++k)
            out += char((u >> (8 * k)) & 0xff);
    }
    return out;
}

// A model with one stream per width, one or two mixtures, left to right.
std::string model(const std::vector<int>& widths, bool full, int mixes)
{
    int vec = 0;
    for (int w : widths)
        vec += w;
    std::vector<float> f{0, 4, 5, 5, float(widths.size())};
    for (int w : widths)
        f.push_back(float(w));
    f.insert(f.end(), {6, float(vec), float(full ? 12 : 11), 500});
    for (int st = 2; st <= 4; ++st) {
        f.insert(f.end(), {14, float(st), 3});
        for (std::size_t s = 0; s < widths.size(); ++s)
            f.push_back(float(mixes));
        for (std::size_t s = 0; s < widths.size(); ++s) {
            const int w = widths[s];
            f.insert(f.end(), {17, float(s + 1)});
            for (int m = 1; m <= mixes; ++m) {
                // Equal weights that add up to one: 1.0 for a single mixture, 0.5 each for two.
                f.insert(f.end(), {16, float(m), 1.0f / float(mixes), 19, float(w)});
                for (int i = 0; i < w; ++i)
                    f.push_back(float(st + m) * 0.5f - float(i));
                if (full) {
                    // Only the upper triangle is written, row by row: width 2 gives 2, 0.25, 2, so
                    // w * (w + 1) / 2 values. The diagonal is the largest entry in each row.
                    f.insert(f.end(), {21, float(w)});
                    for (int r = 0; r < w; ++r)
                        for (int c = r; c < w; ++c)
                            f.push_back(r == c ? 2.0f : 0.25f);
                } else {
                    f.insert(f.end(), {20, float(w)});
                    for (int i = 0; i < w; ++i)
                        f.push_back(0.5f + float(i));
                }
            }
        }
    }
    // Five rows of five transition probabilities. State 1 goes straight to 2; states 2 to 4 stay
    // or move one on, as in 0.6 and 0.4, each row adding up to one. State 5 has no way out, so its
    // row is zero.
    f.insert(f.end(), {26, 5, 0, 1, 0, 0, 0, 0, 0.6f, 0.4f, 0, 0, 0, 0, 0.7f, 0.3f, 0, 0, 0, 0, 0.5f, 0.5f,
                       0, 0, 0, 0, 0, 2, 29});
    return floats(f);
}

void useModel(const std::string& bytes)
{
    // Placed in arena memory, so it is not deleted here; it must not be used after the arena
    // closes.
    HMMDef* hmm = new (ArenaCalloc(1, sizeof(HMMDef))) HMMDef();
    std::istringstream in(bytes);
    ReadHMM("A", in, hmm);

    Streams obs;
    MakeStreams(&obs, hmm->swidth);
    for (int k = 0; k < 3; ++k) {
        // Streams and their elements count from 1. The factor k - 1 gives negative, zero and
        // positive observations; the scoring below leaves out the first and last states.
        for (int s = 1; s <= obs.count; ++s)
            for (int i = 1; i <= obs.vec[s]->Size(); ++i)
                (*obs.vec[s])[i] = float(k - 1) * float(i);
        for (int st = 2; st < hmm->numStates; ++st)
            (void)OutP(obs, hmm, st);
    }
    FreeStreams(&obs);

    // Decoded as a loop of itself.
    LipSyncConfigAdaptor::Serve("reclist", "A\n");
    LipSyncConfigAdaptor::Serve("network", "(<A>)");
    LipSyncConfigAdaptor::Serve("A", bytes);
    // A size of 3, then three rows, each a label and three probabilities that add up to one: 1 0
    // 0, 1 0 0 and 0 0 1.
    LipSyncConfigAdaptor::Serve("bigram", floats({3, 'A', 1, 0, 0, -1, 1, 0, 0, -2, 0, 0, 1}));
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    DataFile df;
    SpCreate(100000, hmm->vecSize * 4, hmm->parmKind, &df);
    const int frames = 12;
    std::vector<float> frame(std::size_t(hmm->vecSize));
    for (int t = 0; t < frames; ++t) {
        // Fixed values from -3 to 3 keep a finding repeatable: t = 2, i = 1 gives 13 % 7 - 3 = 3.
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = float((t * 5 + int(i) * 3) % 7) - 3.0f;
        PutSample(&df, t, frame.data());
    }
    std::vector<OneMouth> mouths;
    if (MatchData(&df, mouths, nullptr) != 0)
        fault("a decode without progress object was cancelled");
    long long total = 0;
    for (const OneMouth& m : mouths) {
        if (m.mouth != 'A' || m.duration <= 0 || m.duration % 100000 != 0)
            fault("a segment that is not a whole number of frames of A");
        total += m.duration;
    }
    // No segments at all is accepted; otherwise the durations must add up to 12 * 100000 =
    // 1,200,000, with no frame lost or counted twice.
    if (!mouths.empty() && total != frames * 100000LL)
        fault("segments do not cover the chunk");
    DisposePLR();
}

void useBigram(const std::string& bytes)
{
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X", "ENTER", "EXIT"})
        GetLabId(name, true);
    LipSyncConfigAdaptor::Serve("bigram", bytes);
    LipSyncConfigAdaptor adaptor;
    Matrix* m = LoadBigram("bigram", adaptor);
    for (int i = 1; i <= m->Rows(); ++i) {
        double sum = 0.0;
        // Entries at or below LSMALL stand for no probability and are left out. The others are
        // logs, so 0.25 and 0.75 come back through exp and add up to one, within about one
        // percent.
        for (int j = 1; j <= m->Columns(); ++j)
            if ((*m)[i][j] > LSMALL)
                sum += std::exp(double((*m)[i][j]));
        if (sum < 0.989 || sum > 1.011)
            fault("a bigram row does not add up to one");
    }
}

bool linked(const LinkSet* ls, const _Node* n)
{
    for (int i = 1; ls && i <= ls->nLinks; ++i)
        if (ls->links[i] == n)
            return true;
    return false;
}

void useNetwork(const std::string& bytes)
{
    // Passed as a C string, so the text ends at the first zero byte of the input.
    Network* net = ParseNetworkText("net", bytes.c_str());
    for (const _Node* n = net->chain; n; n = n->chain) {
        if (!n->label)
            fault("a glue node left in the network");
        const bool end = n == net->enterNode || n == net->exitNode;
        // The enter and exit nodes are exempt, since each may lack links on one side.
        if (!end && (!n->pred || !n->succ || n->pred->nLinks == 0 || n->succ->nLinks == 0))
            fault("a dead node left in the network");
        // Both directions are tested: this loop finds a missing back link, the next one a missing
        // forward link.
        for (int i = 1; n->succ && i <= n->succ->nLinks; ++i)
            if (!linked(n->succ->links[i]->pred, n))
                fault("a successor without its predecessor link");
        for (int i = 1; n->pred && i <= n->pred->nLinks; ++i)
            if (!linked(n->pred->links[i]->succ, n))
                fault("a predecessor without its successor link");
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<float> bigram{3, 'A', 0.5f, 0.5f, 0, 'B', 0.25f, 0.75f, 0, -1, 1, 0, 0};
    // The leading byte selects the reader. It is built by count because a "\0" literal would turn
    // into an empty string.
    return {
        std::string(1, '\0') + model({1}, false, 1),
        std::string(1, '\0') + model({2, 1}, true, 2),
        std::string(1, '\0') + model({3}, true, 1),
        std::string(1, '\1') + floats(bigram),
        std::string(1, '\2') + "$vsm = A | B | C | D | E | F | G | X;\n(<$vsm>)\n",
        std::string(1, '\2') + "/* loops */ $x = a [b] {c} <d>;\n(<<l-m+r m-r+l>> $x | e %f g %% \\)h)\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        // Declared inside the try, so it is destroyed on a refusal as well, before the checks
        // below look for a leftover instance.
        LipsyncMemoryManager arena;
        const char* const shell[] = {"nul"};
        InitShell(1, shell);
        switch (data[0] % 3) {
        case 0: useModel(bytes); break;
        case 1: useBigram(bytes); break;
        default: useNetwork(bytes); break;
        }
    } catch (const LipsyncException&) {
    }
    // Served data outlives the arena, so it is cleared on both the accepted and the refused path;
    // otherwise the next input could read it.
    LipSyncConfigAdaptor::ClearServed();
    if (LipsyncMemoryManager::m_instance || DecoderInitialised() || LabelCount() != 0 || tgtPK != ANON)
        fault("the arena stayed open or left module state behind");
    return 0;
}
