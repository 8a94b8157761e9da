// The model records the output probabilities read: hidden Markov models with
// their states, streams, mixtures and Gaussian densities (indices from 1).
// Everything is allocated in the recogniser arena.
#pragma once

#include "media/lipsync/LS_Maths.h"

namespace lipsync {

constexpr int SMAX = 5;  // at most 4 streams, index 0 holds the count

enum CovKind : short { DIAGC = 0, FULLC = 1, XFORMC = 2 };
enum DurKind : short { NULLD = 0, POISSOND = 1, GAMMAD = 2, GEND = 3 };

// One Gaussian: mean, and by covariance kind the variances, the inverse
// covariance or the transform; gConst is LZERO until given or computed.
struct MixPDF
{
    void* hook = nullptr;
    int nUse = 0;
    SVector* mean = nullptr;
    SVector* var = nullptr;
    SMatrix* inv = nullptr;
    SMatrix* xform = nullptr;
    float gConst = float(LZERO);
};

struct MixtureElem
{
    float weight = 0;
    MixPDF* mpdf = nullptr;
};

struct StreamElem
{
    int nMix = 0;
    MixtureElem* spdf = nullptr;  // [1 ... nMix]
};

struct StateInfo
{
    void* hook = nullptr;
    int nUse = 0;
    SVector* weights = nullptr;  // stream weights, may be absent with one stream
    StreamElem* pdf = nullptr;   // [1 ... streams]
    SVector* dur = nullptr;
};

struct StateElem
{
    StateInfo* info = nullptr;
};

struct HMMDef
{
    short numStates = 0;            // states 1 and N do not emit
    short vecSize = 0;
    short swidth[SMAX] = {};        // [0] streams, [1 ...] widths
    short parmKind = 0;
    CovKind ckind = DIAGC;
    DurKind dkind = NULLD;
    StateElem* svec = nullptr;      // indexed by state number, 2 ... N - 1
    SMatrix* transP = nullptr;
    int nUse = 0;
    void* hook = nullptr;           // the decoder's per-frame output probabilities
};

} // namespace lipsync
