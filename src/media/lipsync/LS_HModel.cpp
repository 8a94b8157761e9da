/*
 * Loads the recogniser's hidden Markov models and bigram from streams supplied by the config
 * adaptor and checks them before use. Model and bigram data are little-endian 32-bit floats
 * throughout, symbols and counts included. CreateHMMList builds the name list; LoadHMMDefs then
 * sends each distinct name through HOpen and ReadHMM, where Reader parses and checkHMM tests the
 * result. Transition and bigram probabilities become logs while loading, with LZERO for those too
 * small. The labels must be in the label table before LoadBigram runs. The empty densities in
 * s_emptyPDF and the reference values in modelReader are shared between models.
 */
#include "media/lipsync/LS_HModel.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_RecState.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace lipsync {

namespace {

// Symbol codes of the float-token format.
enum : int {
    // The duration codes from S_NULLD and the covariance codes from S_DIAGC must stay consecutive
    // and in the order of DurKind and CovKind, because getOptions subtracts the first code to get
    // the enum value. GetSym accepts the range 0 to S_TRANSP as a whole, so a new code inside it
    // is accepted without further change.
    S_BEGINHMM = 0, S_MODELNAME = 1, S_ENDHMM = 2, S_NUMMIXES = 3, S_NUMSTATES = 4, S_STREAMINFO = 5,
    S_VECSIZE = 6, S_NULLD = 7, S_POISSOND = 8, S_GAMMAD = 9, S_GEND = 10, S_DIAGC = 11, S_FULLC = 12,
    S_XFORMC = 13, S_STATE = 14, S_TMIX = 15, S_MIXTURE = 16, S_STREAM = 17, S_SWEIGHTS = 18, S_MEAN = 19,
    S_VARIANCE = 20, S_INVCOVAR = 21, S_XFORM = 22, S_GCONST = 23, S_DURATION = 24, S_STATENAME = 25,
    S_TRANSP = 26, S_EOFSYM = 29, S_SAMPKIND = 500
};

// Bounds that keep a damaged model from asking for absurd amounts of
// memory before its values are even read.
constexpr int kMaxVecSize = 1024;
// Values within these bounds also fit the short fields that getOptions casts them to.
constexpr int kMaxStates = 1024;
constexpr int kMaxMixes = 1024;

// The shared empty density of each stream index.
MixPDF* s_emptyPDF[SMAX] = {};

const double kLog2Pi = std::log(2.0 * 3.14159265358979323846);

// Parser for one model stream, with one symbol of look-ahead. getOptions starts and ends with that
// symbol in m_sym, while getMixPDF and getStateInfo return it. A caller must use the symbol it is
// handed and not call GetSym again, or one is lost.
class Reader
{
public:
    Reader(const char* name, std::istream& in) : m_name(name ? name : ""), m_in(in)
    {
        // Measures the stream by seeking to its end and back, so that Remaining can refuse counts
        // the data cannot hold. A stream that cannot tell its size counts as empty.
        const auto here = in.tellg();
        in.seekg(0, std::ios::end);
        m_size = long(in.tellg());
        in.seekg(here);
        if (m_size < 0) {
            in.clear();
            m_size = 0;
        }
    }

    void Read(HMMDef* hmm);

    [[noreturn]] void HMError(const std::string& message);
    int GetSym();
    float GetFloat();
    int GetInt();
    long Remaining();

private:
    int lengthOf(const char* what, int most);
    SVector* readVector(int n);
    void getOptions(HMMDef* hmm);
    int getStateInfo(HMMDef* hmm, int state);
    int getMixPDF(HMMDef* hmm, int sym, MixPDF** out);
    void getTransMat(HMMDef* hmm);
    MixPDF* emptyMixPDF(HMMDef* hmm, int width, int stream);

    std::string m_name;
    std::istream& m_in;
    long m_size = 0;
    int m_sym = 0;
};

// Whole floats left from the current position; a tail of one to three bytes does not count. With
// 4000 bytes in all and the position at 3600, the result is 100.
long Reader::Remaining()
{
    const auto here = m_in.tellg();
    if (here < 0) {
        m_in.clear();
        return 0;
    }
    return (m_size - long(here)) / 4;
}

// Prints up to 120 bytes that precede the current position, as context for the message, then
// throws code 10.
void Reader::HMError(const std::string& message)
{
    std::fflush(stdout);
    const std::string dashes(40, '-');
    std::fprintf(stderr, "%s", dashes.c_str());
    std::fprintf(stderr, "\nHModel Input Error - File %s [CurSym %d]\n\n", m_name.c_str(), m_sym);
    // A failed read leaves error bits set, and tellg would return -1 until they are cleared.
    m_in.clear();
    long pos = long(m_in.tellg());
    if (pos < 0)
        pos = m_size;
    const long from = pos > 120 ? pos - 120 : 0;
    std::string context(std::size_t(pos - from), '\0');
    m_in.seekg(from);
    m_in.read(context.data(), std::streamsize(context.size()));
    std::fwrite(context.data(), 1, std::size_t(m_in.gcount()), stderr);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "\n%s\n", message.c_str());
    std::fprintf(stderr, "%s\n", dashes.c_str());
    std::fflush(stderr);
    // The exception from Error carries only the fixed text, so it is replaced by one with the real
    // message. The throw after the block keeps the noreturn promise should Error come back.
    try {
        Error(10, "HMError:");
    } catch (const LipsyncException&) {
        throw LipsyncException(10, message);
    }
    throw LipsyncException(10, message);
}

float Reader::GetFloat()
{
    unsigned char b[4];
    if (!m_in.read(reinterpret_cast<char*>(b), 4))
        HMError("GetFloat: Float Expected");
    // Built byte by byte, so the result does not depend on the host's byte order. memcpy then
    // takes the bits over as a float without breaking the aliasing rules.
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A count or index: the value truncated (a value beyond any count reads as
// -1, which every range check refuses).
int GetIntOf(float f)
{
    // The test is negated so that NaN, which fails both comparisons, also gives -1. 5.9 gives 5.
    if (!(f > -1.0e9f && f < 1.0e9f))
        return -1;
    return int(f);
}

int Reader::GetInt()
{
    return GetIntOf(GetFloat());
}

int Reader::GetSym()
{
    const float f = GetFloat();
    // Truncated, then cut to a signed 16-bit value: 14.0 gives S_STATE. NaN and values beyond the
    // limits become -1, which is no symbol.
    const int whole = (f > -2.0e9f && f < 2.0e9f) ? int(f) : -1;
    m_sym = int(std::int16_t(std::uint16_t(unsigned(whole) & 0xffffu)));
    switch (m_sym) {
    case S_MODELNAME:
    case S_TMIX:
    case S_STATENAME:
        // Each would be followed by a name, which this format cannot hold.
        HMError("GetString: String in a binary stream");
    default:
        break;
    }
    if ((m_sym >= 0 && m_sym <= S_TRANSP) || m_sym == S_EOFSYM || m_sym == S_SAMPKIND)
        return m_sym;
    // Any other code would name a sample kind, and none is named "???".
    Str2SampKind("???");
    return m_sym;
}

// A vector length that the stream can hold.
int Reader::lengthOf(const char* what, int most)
{
    const int n = GetInt();
    if (n < 1 || n > most)
        HMError(FormatReport("%s size %d out of range", what, n));
    // Tested before the vector is allocated. The number reported is the first missing component:
    // with 39 asked for and 10 left it is 11.
    if (n > Remaining())
        Error(8, "ReadVector: Reading vector component %d", int(Remaining()) + 1);
    return n;
}

SVector* Reader::readVector(int n)
{
    auto* v = new SVector(n);
    v->Read(m_in);
    return v;
}

// Expects the first option in m_sym and returns at the first S_STATE, which stays in m_sym for
// Read. Options not given keep the defaults set by Read, and a repeated one overwrites the earlier
// value.
void Reader::getOptions(HMMDef* hmm)
{
    for (;;) {
        switch (m_sym) {
        case S_NUMSTATES: {
            const int n = GetInt();
            // The smallest model has an entry state, one emitting state and an exit state.
            if (n < 3 || n > kMaxStates)
                HMError(FormatReport("Number of states %d out of range", n));
            hmm->numStates = short(n);
            break;
        }
        case S_STREAMINFO: {
            const int s = GetInt();
            if (s < 1 || s > SMAX - 1)
                HMError("Stream limit exceeded");
            // Element 0 holds the number of streams; the widths follow from index 1.
            hmm->swidth[0] = short(s);
            for (int i = 1; i <= s; ++i) {
                const int w = GetInt();
                if (w < 1 || w > kMaxVecSize)
                    HMError(FormatReport("Stream width %d out of range", w));
                hmm->swidth[i] = short(w);
            }
            break;
        }
        case S_VECSIZE: {
            const int n = GetInt();
            if (n < 1 || n > kMaxVecSize)
                HMError(FormatReport("Vector size %d out of range", n));
            hmm->vecSize = short(n);
            // With a single stream the width follows the vector size. A model that gives only a
            // vector size of 39 gets width 39 in place of the default 12, and the sum check at
            // S_STATE holds.
            if (hmm->swidth[0] == 1)
                hmm->swidth[1] = short(n);
            break;
        }
        case S_NULLD: case S_POISSOND: case S_GAMMAD: case S_GEND:
            hmm->dkind = DurKind(m_sym - S_NULLD);
            break;
        case S_DIAGC: case S_FULLC: case S_XFORMC:
            hmm->ckind = CovKind(m_sym - S_DIAGC);
            break;
        case S_SAMPKIND:
            hmm->parmKind = MFCC_E_D_A;
            break;
        case S_STATE: {
            int sum = 0;
            // Checked only here, once all options are in, because the stream widths and the vector
            // size may come in either order. Widths 13, 13 and 13 go with a size of 39.
            for (int i = 1; i <= hmm->swidth[0]; ++i)
                sum += hmm->swidth[i];
            if (sum != hmm->vecSize)
                Error(10, "LoadOptions: Sum of Stream widths %d != vecSize %d", sum, int(hmm->vecSize));
            return;
        }
        default:
            HMError("GetOption: Ilegal Option Symbol");
        }
        GetSym();
    }
}

// Supplies the density for mixtures that a model declares but does not define. One per stream
// index is made on first need and then shared, so its first user fixes the width and a different
// width later is an error.
MixPDF* Reader::emptyMixPDF(HMMDef* hmm, int width, int stream)
{
    if (MixPDF* mp = s_emptyPDF[stream]) {
        if (mp->mean->Size() != width)
            Error(999, "EmptyMixPDF: Size mismatch %d vs %d in EmptyMixPDF", width, mp->mean->Size());
        return mp;
    }
    auto* mp = new (ArenaCalloc(1, sizeof(MixPDF))) MixPDF();
    if (!mp)
        Error(2, "EmptyMixPDF: Cannot Create Empty Mixture PDF");
    mp->mean = new SVector(width);
    switch (hmm->ckind) {
    case DIAGC:
        mp->var = new SVector(width);
        // Unit variances have a log of 0, so FixGConst gets just n log 2 pi for this density.
        for (int i = 1; i <= width; ++i)
            (*mp->var)[i] = 1.0f;
        break;
    case FULLC:
        mp->inv = new SMatrix(width, width);
        for (int i = 1; i <= width; ++i)
            (*mp->inv)[i][i] = 1.0f;
        break;
    case XFORMC:
        Error(1000, "EmptyMixPDF: Empty transform component");
    }
    mp->nUse = 1;
    s_emptyPDF[stream] = mp;
    return mp;
}

// Takes the symbol already read, which must be S_MEAN, and returns the one after the density. The
// expected covariance form follows from ckind, so any other form is an error. Sizes are only
// bounded here; checkMix compares them with the stream width.
int Reader::getMixPDF(HMMDef* hmm, int sym, MixPDF** out)
{
    auto* mp = new (ArenaCalloc(1, sizeof(MixPDF))) MixPDF();
    if (!mp)
        Error(2, "GetMixPDF: Cannot Allocate MixPDF");
    if (sym != S_MEAN)
        HMError("<Mean> symbol expected in GetMean");
    mp->mean = readVector(lengthOf("Mean", kMaxVecSize));
    sym = GetSym();
    switch (hmm->ckind) {
    case DIAGC:
        if (sym != S_VARIANCE)
            HMError("<Variance> symbol expected in GetVariance");
        mp->var = readVector(lengthOf("Variance", kMaxVecSize));
        break;
    case FULLC: {
        if (sym != S_INVCOVAR)
            HMError("<InvCovar> symbol expected in GetInvcovar");
        const int n = GetInt();
        if (n < 1 || n > kMaxVecSize)
            HMError(FormatReport("InvCovar size %d out of range", n));
        // Only one triangle of a symmetric matrix is stored: 39 rows need 39 * 40 / 2 = 780
        // floats.
        if (long(n) * (n + 1) / 2 > Remaining())
            Error(8, "ReadSymMatrix: Reading component %d of row %d", n, n);
        mp->inv = new SMatrix(n, n);
        mp->inv->ReadSymMatrix(m_in);
        break;
    }
    case XFORMC: {
        if (sym != S_XFORM)
            HMError("<XFORMVZT> symbol expected in GetTransform");
        const int r = GetInt();
        const int c = GetInt();
        if (r < 1 || c < 1 || r > kMaxVecSize || c > kMaxVecSize)
            HMError(FormatReport("Transform size %d x %d out of range", r, c));
        if (long(r) * c > Remaining())
            Error(8, "ReadVector: Reading vector component %d", int(Remaining()) + 1);
        mp->xform = new SMatrix(r, c);
        mp->xform->Read(m_in);
        break;
    }
    }
    sym = GetSym();
    // The constant is optional in the stream; FixGConst works it out later if it is still LZERO.
    if (sym == S_GCONST) {
        mp->gConst = GetFloat();
        sym = GetSym();
    }
    mp->nUse = 1;
    *out = mp;
    return sym;
}

int Reader::getStateInfo(HMMDef* hmm, int state)
{
    auto* si = new (ArenaCalloc(1, sizeof(StateInfo))) StateInfo();
    if (!si)
        Error(2, "GetStateInfo: Cannot Allocate StateInfo");
    hmm->svec[state].info = si;
    si->nUse = 1;
    const int S = hmm->swidth[0];
    // One mixture per stream unless S_NUMMIXES gives other counts. Index 0 is unused, as streams
    // count from 1.
    int counts[SMAX] = {0, 1, 1, 1, 1};
    int sym = GetSym();
    if (sym == S_NUMMIXES) {
        for (int s = 1; s <= S; ++s) {
            counts[s] = GetInt();
            if (counts[s] < 1 || counts[s] > kMaxMixes)
                HMError(FormatReport("Mixture count %d out of range", counts[s]));
        }
        sym = GetSym();
    }
    if (sym == S_SWEIGHTS) {
        if (GetInt() != S)
            HMError("Incorrect number of stream weights");
        si->weights = readVector(S);
        sym = GetSym();
    } else if (S > 1) {
        // Without weights in the model all streams count equally. A single stream is left without
        // a weight vector, which checkHMM accepts only in that case.
        si->weights = new SVector(S);
        for (int s = 1; s <= S; ++s)
            (*si->weights)[s] = 1.0f;
    }
    si->pdf = static_cast<StreamElem*>(ArenaCalloc(std::size_t(S) + 1, sizeof(StreamElem)));
    if (!si->pdf)
        Error(2, "CreateSE: Cannot Allocate Stream Elem array");
    for (int s = 1; s <= S; ++s) {
        si->pdf[s].nMix = counts[s];
        si->pdf[s].spdf = static_cast<MixtureElem*>(ArenaCalloc(std::size_t(counts[s]) + 1, sizeof(MixtureElem)));
        if (!si->pdf[s].spdf)
            Error(2, "CreateME: Cannot Allocate Mixture Elem array");
    }
    // Records which streams got a density. The mixture arrays are allocated for all streams
    // beforehand, so their presence says nothing.
    bool given[SMAX] = {};
    do {
        // Both headings may be left out: a density without S_STREAM belongs to stream 1, and one
        // without S_MIXTURE is mixture 1 with weight 1.0.
        int s = 1;
        if (sym == S_STREAM) {
            s = GetInt();
            if (s < 1 || s > S)
                HMError("Stream index out of range");
            sym = GetSym();
        }
        given[s] = true;
        do {
            int m = 1;
            float w = 1.0f;
            if (sym == S_MIXTURE) {
                m = GetInt();
                if (m < 1 || m > si->pdf[s].nMix)
                    HMError("Mixture index out of range");
                w = GetFloat();
                sym = GetSym();
            }
            MixPDF* mp = nullptr;
            sym = getMixPDF(hmm, sym, &mp);
            si->pdf[s].spdf[m].weight = w;
            si->pdf[s].spdf[m].mpdf = mp;
        } while (sym == S_MIXTURE);
    } while (sym == S_STREAM);
    // A duration vector has to be there when the model has a duration kind, and must not be there
    // when it has none.
    if (hmm->dkind != NULLD) {
        if (sym != S_DURATION)
            HMError("<Duration> symbol expected in GetDuration");
        si->dur = readVector(lengthOf("Duration", kMaxStates));
        sym = GetSym();
    } else if (sym == S_DURATION) {
        HMError("Duration found when NULLD");
    }
    for (int s = 1; s <= S; ++s) {
        if (!given[s]) {
            // Checked later: the stream is missing.
            ArenaFree(si->pdf[s].spdf);
            // The null array is what checkHMM reports as a missing stream.
            si->pdf[s].spdf = nullptr;
            continue;
        }
        for (int m = 1; m <= si->pdf[s].nMix; ++m)
            if (!si->pdf[s].spdf[m].mpdf) {
                // If 3 mixtures are declared and only 1 and 3 are given, mixture 2 gets the shared
                // empty density with weight 0. The given weights must then add up to 1 by
                // themselves to pass checkHMM.
                si->pdf[s].spdf[m].mpdf = emptyMixPDF(hmm, hmm->swidth[s], s);
                si->pdf[s].spdf[m].weight = 0.0f;
            }
    }
    return sym;
}

// Reads the N x N transition probabilities and stores their logs in transP. The size must equal
// the number of states, so the options have to be read first.
void Reader::getTransMat(HMMDef* hmm)
{
    const int N = hmm->numStates;
    const int n = GetInt();
    if (n != N)
        Error(15, "Trans Mat Dimensions not %d x %d", N, N);
    if (long(n) * n > Remaining())
        Error(8, "ReadVector: Reading vector component %d", int(Remaining()) + 1);
    auto* m = new SMatrix(n, n);
    m->Read(m_in);
    Matrix& a = *m;
    // A tee transition from entry to exit: the entry row's other entries are
    // renormalised.
    if (a[1][n] > 0.0f) {
        double sum = 0.0;
        for (int j = 1; j < n; ++j)
            sum += a[1][j];
        if (sum > 0.0)
            for (int j = 1; j < n; ++j)
                a[1][j] = float(a[1][j] / sum);
    }
    // Each row is summed over plain probabilities while its entries are replaced by logs. The
    // range test is negated, so a NaN sum fails too. A row of 0.6 and 0.4 passes and becomes about
    // -0.51 and -0.92.
    for (int i = 1; i < n; ++i) {
        double sum = 0.0;
        bool negative = false;
        for (int j = 1; j <= n; ++j) {
            const float x = a[i][j];
            negative = negative || x < 0.0f;
            sum += x;
            a[i][j] = x < MINLARG ? float(LZERO) : float(std::log(x));
        }
        // A negative probability has no logarithm: it fails like a bad sum.
        if (negative || !(sum >= 0.99 && sum <= 1.01))
            Error(10, "GetTransMat: Bad Trans Mat Sum in Row %d\n", i);
    }
    // Nothing leaves the exit state, so its row is overwritten whatever the model holds, and its
    // sum is not checked.
    for (int j = 1; j <= n; ++j)
        a[n][j] = float(LZERO);
    m->IncUse();
    hmm->transP = m;
}

void Reader::Read(HMMDef* hmm)
{
    // Defaults for models that leave options out. They must be set before getOptions, which
    // overwrites them and compares the widths with the vector size.
    hmm->numStates = 5;
    hmm->vecSize = 12;
    hmm->parmKind = MFCC;
    hmm->dkind = NULLD;
    hmm->ckind = DIAGC;
    hmm->swidth[0] = 1;
    hmm->swidth[1] = 12;
    if (GetSym() != S_BEGINHMM)
        HMError("<BeginHMM> symbol expected");
    GetSym();
    getOptions(hmm);
    const int N = hmm->numStates;
    // States count from 1, hence the extra element. Only states 2 to N - 1 can be given; one that
    // is left out keeps the null info of the zeroed block, and checkHMM reports it.
    hmm->svec = static_cast<StateElem*>(ArenaCalloc(std::size_t(N) + 1, sizeof(StateElem)));
    if (!hmm->svec)
        Error(2, "MakeStateArray: Cannot allocate state array for %s", m_name.c_str());
    int sym = m_sym;
    while (sym == S_STATE) {
        const int i = GetInt();
        if (i < 2 || i > N - 1)
            HMError("State number out of range");
        sym = getStateInfo(hmm, i);
    }
    if (sym != S_TRANSP)
        HMError("Transition Matrix Missing");
    getTransMat(hmm);
    if (GetSym() != S_ENDHMM)
        HMError("<EndHMM> symbol expected");
    if (GetSym() != S_EOFSYM)
        HMError("Garbage at end of macro file");
}

// Compares the sizes of a density with the width of its stream. FixGConst comes last because it
// uses the covariance that was just found to be present.
void checkMix(const char* name, HMMDef* hmm, int state, int s, int m, MixPDF* mp)
{
    const int w = hmm->swidth[s];
    if (!mp->mean)
        Error(15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL mean", name, s, state, m);
    if (mp->mean->Size() != w)
        Error(15, "CheckMix: %s: mean for stream %d state %d mix %d has bad vecSize", name, s, state, m);
    switch (hmm->ckind) {
    case DIAGC:
        if (!mp->var)
            Error(15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL covariance", name, s, state, m);
        if (mp->var->Size() != w)
            Error(15, "CheckMix: %s: var for stream %d state %d mix %d has bad vecSize", name, s, state, m);
        break;
    case FULLC:
        if (!mp->inv)
            Error(15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL covariance", name, s, state, m);
        if (mp->inv->Rows() != w || mp->inv->Columns() != w)
            Error(15, "CheckMix: %s: inv for stream %d state %d mix %d has bad dimensions", name, s, state, m);
        break;
    case XFORMC:
        if (!mp->xform)
            Error(15, "CheckMix: %s: pdf for stream %d state %d mix %d has NULL covariance", name, s, state, m);
        if (mp->xform->Columns() != w)
            Error(15, "CheckMix: %s: xform for stream %d state %d mix %d has bad dimensions", name, s, state,
                  m);
        break;
    }
    FixGConst(hmm, mp);
}

// Tests what the parser could not decide while reading: states or streams left out, sizes against
// widths, and sums of weights. The entry and exit states emit nothing and are skipped.
void checkHMM(const char* name, HMMDef* hmm)
{
    const int S = hmm->swidth[0];
    for (int i = 2; i < hmm->numStates; ++i) {
        StateInfo* si = hmm->svec[i].info;
        if (!si)
            Error(15, "CheckHMM: %s: state %d has NULL info", name, i);
        if (!si->pdf)
            Error(15, "CheckState: %s: state %d has no pdf", name, i);
        for (int s = 1; s <= S; ++s) {
            const StreamElem& se = si->pdf[s];
            if (!se.spdf)
                Error(15, "CheckState: %s: Stream %d missing in state %d", name, s, i);
            double sum = 0.0;
            for (int m = 1; m <= se.nMix; ++m) {
                const MixtureElem& me = se.spdf[m];
                sum += me.weight;
                // A mixture with a weight of MINMIX or less is not checked unless it is the only
                // one. Its constant is still fixed if its mean fits the stream, which is how the
                // shared empty density gets its own.
                if (me.weight > MINMIX || se.nMix == 1) {
                    if (!me.mpdf)
                        Error(15, "CheckStream: %s: MixDef %d missing in stream %d of state %d", name, m, s, i);
                    checkMix(name, hmm, i, s, m, me.mpdf);
                } else if (me.mpdf && me.mpdf->mean && me.mpdf->mean->Size() == hmm->swidth[s]) {
                    FixGConst(hmm, me.mpdf);
                }
            }
            // Negated so that a NaN weight fails as well. Weights of 0.5, 0.3 and 0.2 pass; 0.5
            // and 0.3 alone do not.
            if (!(sum >= 0.99 && sum <= 1.01))
                Error(15, "CheckStream: %s: Mix weights sum %e in stream %d state %d", name, sum, s, i);
        }
        if (S > 1 && !si->weights)
            Error(15, "CheckState: %s: Stream weights missing in state %d", name, i);
        if (hmm->dkind != NULLD && !si->dur)
            Error(15, "CheckState: %s: duration vector missing in state %d", name, i);
    }
    int sum = 0;
    for (int s = 1; s <= S; ++s)
        sum += hmm->swidth[s];
    if (sum != hmm->vecSize)
        Error(15, "CheckHMM: %s: hmm swidth sum %d != vecSize %d", name, sum, int(hmm->vecSize));
}

} // namespace

// Fills in the part of the Gaussian that does not depend on the input: n log 2 pi plus the log
// determinant of the covariance. It is worked out once while loading.
void FixGConst(const HMMDef* hmm, MixPDF* mp)
{
    // LZERO marks a constant that is not set yet; one read from the model or fixed earlier is
    // kept. The cast rounds LZERO the same way as a stored float, so the comparison is exact.
    if (mp->gConst != float(LZERO))
        return;
    switch (hmm->ckind) {
    case DIAGC: {
        const int n = mp->var->Size();
        // Two variances of 1.0 give 2 * 1.8379, or about 3.676, as their logs add nothing.
        double z = n * kLog2Pi;
        // log reports a zero or negative variance through errno, so a value left by an earlier
        // call must be cleared or it would count as an error here.
        errno = 0;
        for (int i = 1; i <= n; ++i) {
            z += std::log(double((*mp->var)[i]));
            if (errno) {
                std::perror("FixDiagGConst");
                Error(9, "FixDiagGConst: Numeric Error in log op");
            }
        }
        mp->gConst = float(z);
        break;
    }
    case FULLC:
        // The matrix held is the inverse covariance, so its term is subtracted where the diagonal
        // case adds log variances.
        mp->gConst = float(mp->inv->Rows() * kLog2Pi - CovDet(*mp->inv));
        break;
    case XFORMC:
        // A transform model has to bring its own constant in the stream.
        Error(15, "CheckMix: No GConst set for xformc covariance matrix");
    }
}

void ReadHMM(const char* name, std::istream& in, HMMDef* hmm)
{
    Reader r(name, in);
    r.Read(hmm);
    checkHMM(name, hmm);
}

void HOpen(const char* name, LipSyncConfigAdaptor& adaptor, HMMDef* hmm, bool noMacros)
{
    (void)noMacros;  // no macro can exist in this format
    std::istringstream s;
    adaptor.get_stream(name, s);
    // An empty stream is treated as one that could not be opened.
    if (s.str().empty())
        Error(3, "HOpen: Cannot open HMM def %s", name);
    modelReader.currentName = name;
    ReadHMM(name, s, hmm);
}

HMMList* CreateHMMList(const char* name, LipSyncConfigAdaptor& adaptor)
{
    std::istringstream s;
    adaptor.get_stream(name, s);
    if (s.str().empty())
        Error(3, "CreateHMMList: Cannot open HMM List file %s", name);
    // Entries are counted by newlines, so the last name needs one too. The upper limit is the
    // largest value the short nLogical can hold.
    long count = 0;
    for (char c : s.str())
        count += c == '\n';
    if (count < 1 || count > 0x7fff)
        Error(3, "CreateHMMList: Cannot create HMM Entry list of %d items", int(count));
    auto* list = new (ArenaCalloc(1, sizeof(HMMList))) HMMList();
    if (!list)
        Error(3, "CreateHMMList: Cannot create HMM Entry list of %d items", int(count));
    list->entries = static_cast<HMMEntry*>(ArenaCalloc(std::size_t(count) + 1, sizeof(HMMEntry)));
    if (!list->entries)
        Error(3, "CreateHMMList: Cannot create HMM Entry list of %d items", int(count));
    list->nLogical = short(count);
    char buf[100];
    for (int i = 1; i <= count; ++i) {
        if (!ReadLabel(s, buf))
            Error(16, "CreateHMMList: Unable to find the %d'th HMM logical name", i);
        list->entries[i].logical = GetLabId(buf, true);
        // The list has no separate physical names: each entry names its own model, and entries
        // with the same name share one in LoadHMMDefs.
        list->entries[i].physical = list->entries[i].logical;
        if (!list->entries[i].physical)
            Error(16, "CreateHMMList: Expected a physical name for %d'th HMM", i);
    }
    return list;
}

void LoadHMMDefs(HMMList* list, LipSyncConfigAdaptor& adaptor, const char* extension)
{
    int physical = 0;
    for (int i = 1; i <= list->nLogical; ++i) {
        HMMEntry& e = list->entries[i];
        // A name met before reuses that model and adds a use; earlier entries already have their
        // hmm, since loading goes in list order. The names A, B, A load two models, and A's nUse
        // ends at 2.
        for (int j = 1; j < i; ++j)
            if (list->entries[j].physical == e.physical) {
                e.hmm = list->entries[j].hmm;
                ++e.hmm->nUse;
                break;
            }
        if (e.hmm)
            continue;
        void* p = ArenaCalloc(1, sizeof(HMMDef));
        if (!p)
            Error(2, "LoadHMMDefs: Unable to create HMM definition in HMM List");
        e.hmm = new (p) HMMDef();
        std::string fname = e.physical->name;
        // The extension is added with a dot, and only when there is one.
        if (extension && *extension)
            fname += std::string(".") + extension;
        HOpen(fname.c_str(), adaptor, e.hmm, true);
        e.hmm->nUse = 1;
        ++physical;
        // The first model loaded becomes the reference in modelReader. Each later one must match
        // its vector size, covariance kind and sample kind.
        if (physical == 1) {
            modelReader.vecSize = e.hmm->vecSize;
            modelReader.parmKind = e.hmm->parmKind;
            modelReader.ckind = e.hmm->ckind;
            for (int s = 0; s < SMAX; ++s)
                modelReader.swidth[s] = e.hmm->swidth[s];
        } else {
            if (e.hmm->vecSize != modelReader.vecSize)
                Error(17, "LoadHMM: HMMs have incompatible vecSizes");
            if (e.hmm->ckind != modelReader.ckind)
                Error(17, "LoadHMM: HMMs have different covariance kinds");
            if (e.hmm->parmKind != modelReader.parmKind)
                Error(17, "LoadHMM: HMMs have different sample kinds");
        }
    }
    list->physical = static_cast<HMMDef**>(ArenaCalloc(std::size_t(physical) + 1, sizeof(HMMDef*)));
    if (!list->physical)
        Error(2, "LoadHMMDefs: Cannot create pList");
    // Collects the distinct models from index 1, in order of first appearance. Their number must
    // match the models loaded above.
    int k = 0;
    for (int i = 1; i <= list->nLogical; ++i) {
        bool seen = false;
        for (int j = 1; j <= k; ++j)
            seen = seen || list->physical[j] == list->entries[i].hmm;
        if (!seen)
            list->physical[++k] = list->entries[i].hmm;
    }
    if (k != physical)
        Error(999, "LoadHMMDefs: physical model count wrong");
    list->nPhysical = short(k);
}

// Accepts only a stream that starts with S_EOFSYM, so nothing is ever loaded from it; any other
// first symbol ends in an error.
void LoadMacros2(const char* name, LipSyncConfigAdaptor& adaptor)
{
    std::istringstream s;
    adaptor.get_stream(name, s);
    if (s.str().empty())
        Error(3, "LoadMacros2: Cannot open macro file %s", name);
    Reader r(name, s);
    // A macro starts with its type and name: the name cannot be read here.
    const int sym = r.GetSym();
    if (sym != S_EOFSYM)
        r.HMError("Macro sym expected");
}

bool HasMacros()
{
    return false;
}

int GetHSKind()
{
    return 0;
}

// The stream holds a count n, then n rows, each a label code followed by n probabilities. The
// result is an n x n matrix of log probabilities. gramScale is applied here, so changing the
// setting later does not affect a loaded matrix.
Matrix* LoadBigram(const char* name, LipSyncConfigAdaptor& adaptor)
{
    std::istringstream s;
    adaptor.get_stream(name, s);
    if (s.str().empty())
        Error(3, "ReadBigram: Cannot open bigram file %s", name);
    auto readFloat = [&](float& f) {
        unsigned char b[4];
        if (!s.read(reinterpret_cast<char*>(b), 4))
            return false;
        const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                std::uint32_t(b[3]) << 24;
        std::memcpy(&f, &u, 4);
        return true;
    };
    float f;
    int n = readFloat(f) ? GetIntOf(f) : 0;
    if (n <= 0)
        Error(350, "NumPhn: No nb of bigram probs in %s", name);
    // Rows are kept until all are read: a count the data cannot hold fails
    // as missing rows, before anything of that size is allocated.
    std::vector<std::vector<float>> rows;
    const double scale = decoderSettings.gramScale;
    for (int r = 1; r <= n; ++r) {
        if (!readFloat(f))
            Error(350, "ReadBigram: More columns than rows in bigram %s", name);
        const int code = GetIntOf(f);
        // Codes 1 to 255 are characters, so 65 gives the label A. Other codes get a name with a
        // number sign, which then appears in the error if the label is unknown.
        std::string label;
        if (code == -1)
            label = "ENTER";
        else if (code == -2)
            label = "EXIT";
        else if (code >= 1 && code <= 255)
            label = std::string(1, char(code));
        else
            label = "#" + std::to_string(code);
        LabId id = GetLabId(label.c_str(), false);
        if (!id)
            Error(343, "ReadBigram: Label name %s in bigram file %s is unknown", label.c_str(), name);
        // The label's id serves as its row number, and 0 means not seen yet. Loading a second
        // bigram over the same label table therefore fails as a duplicate unless the ids are
        // cleared first.
        if (id->id != 0)
            Error(350, "ReadBigram: Duplicated name %s in bigram %s", label.c_str(), name);
        id->id = r;
        // Element 0 is a filler, so that columns count from 1 as in the matrix.
        std::vector<float> row(1);
        double sum = 0.0;
        for (int j = 1; j <= n; ++j) {
            if (!readFloat(f))
                Error(350, "ReadBigram: More columns than rows in bigram %s", name);
            // Negated so that NaN is refused along with negative values.
            if (!(f >= 0.0f))
                Error(350, "ReadBigram: In bigram file (%s), entry %d for %s is -ve (%e)", name, j, label.c_str(),
                      double(f));
            // The sum is taken over the plain probabilities, before log and scale. With a
            // gramScale of 2, 0.5 is stored as about -1.386, while LZERO is stored unscaled.
            sum += f;
            row.push_back(f < MINLARG ? float(LZERO) : float(std::log(double(f)) * scale));
        }
        if (!(sum >= 0.99 && sum <= 1.01))
            Error(350, "ReadBigram: Row %s of bigram %s adds up to %f", label.c_str(), name, sum);
        rows.push_back(std::move(row));
    }
    // A further float after the last row means that the count does not fit the data.
    if (readFloat(f))
        Error(350, "ReadBigram: More rows than columns in bigram %s", name);
    auto* m = new Matrix(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            (*m)[i][j] = rows[std::size_t(i - 1)][std::size_t(j)];
    return m;
}

// The shared densities are arena blocks, so the pointers are dropped without freeing. This has to
// go with closing the arena, or emptyMixPDF would hand out released memory.
void ResetModelModule()
{
    for (auto& p : s_emptyPDF)
        p = nullptr;
}

} // namespace lipsync
