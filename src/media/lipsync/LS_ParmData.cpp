/*
 * Holds parameter frames in one arena block and brings them to the form the decoder reads. Frames
 * come in through SpCreate and PutSample; SpOp then swaps the block for one with room for the
 * final width, and ConvertHMMData drops and appends columns in place. CheckData can then compare
 * the result with the loaded models, and GetStreams copies a frame out and splits it over the
 * vectors MakeStreams allocated. Frame width and parmKind must agree throughout, because the
 * positions of energy, deltas and accelerations are worked out from those two alone.
 */
#include "media/lipsync/LS_ParmData.h"

#include "media/lipsync/LS_RecState.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace lipsync {

short parmFormat = 2;
// While this is ANON, a conversion to it leaves the data unchanged. SpOp sets it anew on each
// call.
short tgtPK = ANON;

void ResetParmDataModule()
{
    parmFormat = 2;
    tgtPK = ANON;
}

namespace {

// Indexed by the base code, so the order must stay that of ParmKindCode; both name conversions
// rely on it.
const char* const kBaseNames[] = {"WAVEFORM", "LPC", "LPREFC", "LPCEPSTRA", "LPDELCEP",
                                  "IREFC", "MFCC", "FBANK", "MELSPEC", "ANON"};

constexpr long kGrowStep = 10000;

float* frameAt(const DataFile* df, int index)
{
    return reinterpret_cast<float*>(df->data + long(index) * df->sampSize);
}

// Grows the block to at least n bytes, keeping what it holds.
void ensureBytes(DataFile* df, long n, const char* who)
{
    // Growing can move the block, so pointers into it must be taken again after this call.
    if (n <= df->dataSize)
        return;
    if (n > 0x7fffffffL)
        Error(2, "%s: Unable to grow data file to %ld bytes", who, n);
    auto* p = static_cast<unsigned char*>(LipsyncMemoryManager::m_instance
                                              ? LipsyncMemoryManager::m_instance->realloc(df->data, n)
                                              : nullptr);
    // The lines below use p at once, so they rely on Error not returning.
    if (!p)
        Error(2, "%s: Unable to grow data file to %ld bytes", who, n);
    std::memset(p + df->dataSize, 0, std::size_t(n - df->dataSize));
    df->data = p;
    df->dataSize = std::int32_t(n);
}

} // namespace

void SpCreate(int samplePeriod, int sampleSize, short kind, DataFile* df)
{
    df->nSamples = 0;
    df->sampPeriod = samplePeriod;
    df->sampSize = std::int16_t(sampleSize);
    df->hdrSize = 12;
    df->format = 2;
    df->parmKind = kind;
    df->dataSize = 10000;
    df->data = static_cast<unsigned char*>(ArenaCalloc(10000, 1));
    if (!df->data)
        Error(2, "SpCreate: Cannot allocate memory for file data");
}

void PutSample(DataFile* df, int index, const void* frame)
{
    const long needed = (long(index) + 1) * df->sampSize;
    if (index < 0 || df->sampSize <= 0)
        Error(2, "PutSample: Unable to grow data file to %ld bytes", needed);
    // With 36-byte frames the first 10000 bytes hold 277 frames. Index 277 needs 278 * 36 = 10008
    // bytes, so the block grows to 20000.
    if (needed > df->dataSize) {
        const long grown = long(df->dataSize) + kGrowStep;
        ensureBytes(df, needed > grown ? needed : grown, "PutSample");
    }
    std::memcpy(df->data + long(index) * df->sampSize, frame, std::size_t(df->sampSize));
    // Writing past the end also brings the skipped positions into range; rewriting an earlier
    // frame leaves the count alone.
    if (df->nSamples < index + 1)
        df->nSamples = index + 1;
}

void GetSample(const DataFile* df, int index, void* frame)
{
    if (index < 0 || index >= df->nSamples)
        Error(999, "GetSample: Frame %d outside the data (%d frames)", index, df->nSamples);
    std::memcpy(frame, df->data + long(index) * df->sampSize, std::size_t(df->sampSize));
}

void SpClose(DataFile* df)
{
    ArenaFree(df->data);
    df->data = nullptr;
    df->dataSize = 0;
}

int SampNComp(short sampSize, short kind)
{
    return (kind & BASEMASK) == IREFC || (kind & BASEMASK) == WAVEFORM ? sampSize / 2 : sampSize / 4;
}

int SampBComp(int nComp, short kind)
{
    // Counts the removed static energy back in so that the blocks divide evenly: 26 values with
    // _E_D_N_A become 27, and 27 / 3 gives 9.
    if (kind & HASNULLE)
        ++nComp;
    // Tested before the deltas, because a kind with both bits has three blocks, not two.
    if (kind & HASACCS)
        return nComp / 3;
    if (kind & HASDELTA)
        return nComp / 2;
    return nComp;
}

int SampDimen(int nBComp, short kind)
{
    return kind & HASENERGY ? nBComp - 1 : nBComp;
}

void SpOp(DataFile* df)
{
    parmFormat = 2;
    df->format = 2;
    // The loaded models' kind (the compiled-in models' kind until then).
    tgtPK = modelReader.parmKind > 0 ? modelReader.parmKind : MFCC_E_D_A;
    // A negative kind or a base above 8, ANON included, is refused. The longest period is 1000000
    // * 100 ns = 0.1 s.
    if (df->sampSize <= 0 || df->nSamples < 0 || (df->parmKind & 0x8000) || (df->parmKind & BASEMASK) > 8 ||
        df->sampPeriod <= 0 || df->sampPeriod > 1000000)
        Error(19, "GetHMMHeaderInfo: Bad Numbers in HMM format header");
    const short kind = df->parmKind;
    if ((kind & BASEMASK) == WAVEFORM)
        return;
    // Room for the frames at their final width, then the conversion.
    const int nComp = SampNComp(df->sampSize, kind);
    // For 100 frames of MFCC_E a block is 100 * 9 * 4 = 3600 bytes; deltas double it to 7200 and
    // accelerations bring it to 10800. DoRegression then finds enough room and need not grow the
    // data.
    const long block = long(df->nSamples) * SampBComp(nComp, kind) * 4;
    long size = block;
    if ((kind | tgtPK) & HASDELTA)
        size *= 2;
    if ((kind | tgtPK) & HASACCS)
        size += block;
    const long held = long(df->nSamples) * df->sampSize;
    if (size < held)
        size = held;
    if (size > 0x7fffffffL)
        Error(2, "LoadData: Cannot allocate memory for file data");
    // Without frames one byte is still requested, so that null can only mean failure.
    auto* p = static_cast<unsigned char*>(ArenaCalloc(size > 0 ? size : 1, 1));
    if (!p)
        Error(2, "LoadData: Cannot allocate memory for file data");
    if (held > 0)
        std::memcpy(p, df->data, std::size_t(held));
    ArenaFree(df->data);
    df->data = p;
    df->dataSize = std::int32_t(size);
    ConvertHMMData(df, tgtPK);
}

void DeleteComponents(DataFile* df, int first, int last)
{
    const int nComp = df->sampSize / 4;
    if (first < 0 || last < first || last >= nComp)
        Error(999, "DeleteComponents: Components %d to %d outside the frame", first, last);
    const int gone = last - first + 1;
    const int newComp = nComp - gone;
    for (int t = 0; t < df->nSamples; ++t) {
        // Frames are packed closer as well as narrowed: from 9 components to 8, frame 2 moves from
        // value 18 to value 16. sampSize therefore keeps the old width until the loop is done.
        const float* src = reinterpret_cast<const float*>(df->data + long(t) * nComp * 4);
        float* dst = reinterpret_cast<float*>(df->data + long(t) * newComp * 4);
        // Front to back: every destination lies at or before its source.
        for (int i = 0, o = 0; i < nComp; ++i)
            if (i < first || i > last)
                std::memmove(dst + o++, src + i, 4);
    }
    df->sampSize = std::int16_t(newComp * 4);
}

void DoRegression(DataFile* df, int first, int last, int w)
{
    const int nComp = df->sampSize / 4;
    if (first < 0 || last < first || last >= nComp || w < 1)
        Error(999, "DoRegression: Components %d to %d outside the frame", first, last);
    const int width = last - first + 1;
    const int newComp = nComp + width;
    // sampSize is a signed 16-bit byte count, which limits a frame to 8191 floats.
    if (newComp * 4 > 0x7fff)
        Error(999, "DoRegression: Frame of %d components too wide", newComp);
    const int T = df->nSamples;
    // Room must exist before the frames spread out. From 18 to 27 values, frame 1 overlaps its own
    // new place, hence memmove.
    ensureBytes(df, long(T) * newComp * 4, "DoRegression");
    // Widen every frame in place, the last first.
    for (int t = T - 1; t >= 0; --t)
        std::memmove(df->data + long(t) * newComp * 4, df->data + long(t) * nComp * 4, std::size_t(nComp) * 4);
    // frameAt steps by sampSize, so the new width must be set after the move and before the loop
    // below.
    df->sampSize = std::int16_t(newComp * 4);

    // For w = 2 the divisor is 2 * (1 + 4) = 10. The values 1 to 5 give (4 - 2) + 2 * (5 - 1) = 10
    // at the middle frame, hence a slope of 1.
    float sigmaT2 = 0.0f;
    for (int th = 1; th <= w; ++th)
        sigmaT2 += float(th * th);
    sigmaT2 *= 2.0f;
    for (int t = 0; t < T; ++t) {
        // The new columns start behind the old ones, and the sources all lie below nComp, so no
        // coefficient is computed from another one of this call.
        float* out = frameAt(df, t) + nComp;
        for (int c = 0; c < width; ++c) {
            auto x = [&](int s) { return frameAt(df, s)[first + c]; };
            float d;
            if (t >= T - w) {
                // Backward difference (kept where both ends meet); a lone
                // first frame has no neighbour behind it.
                d = t >= 1 ? x(t) - x(t - 1) : (t + 1 < T ? x(t + 1) - x(t) : 0.0f);
            } else if (t < w) {
                // Here t < T - w, so frame t + 1 exists. With 3 frames and w = 2 just frame 0
                // comes here; frames 1 and 2 take the backward difference.
                d = x(t + 1) - x(t);
            } else {
                float sum = 0.0f;
                for (int th = 1; th <= w; ++th)
                    sum += float(th) * (x(t + th) - x(t - th));
                d = sum / sigmaT2;
            }
            out[c] = d;
        }
    }
}

void ConvertHMMData(DataFile* df, short tgt)
{
    short kind = df->parmKind;
    if ((tgt & BASEMASK) == ANON || (kind & BASEMASK) == WAVEFORM)
        return;
    if ((tgt & HASNULLE) && !((tgt & HASENERGY) && (tgt & HASDELTA)))
        Error(18, "ConvertHMMData: Null E only possible when _E_D set");
    if ((tgt & HASACCS) && !(tgt & HASDELTA))
        Error(18, "ConvertHMMData: Accs _A only possible when _D set");
    // Energy is not computed from the other columns, so the source must carry it, whereas deltas
    // and accelerations can be appended below.
    if ((tgt & HASENERGY) && !(kind & HASENERGY))
        Error(18, "ConvertHMMData: Cannot create energy data");
    if (kind == tgt)
        return;
    // Conversion changes qualifiers, not the base kind. Two strings are needed because both names
    // are in use in the same call.
    if ((kind & BASEMASK) != (tgt & BASEMASK)) {
        std::string from, to;
        if ((kind | tgt) & HASNULLE)
            Error(20, "XformParms: Auto Transform with _N not implemented");
        Error(20, "XformParms: Auto Transform from %s to %s not possible", ParmKind2Str(kind, from).c_str(),
              ParmKind2Str(tgt, to).c_str());
    }
    if ((df->sampSize % 4) != 0)
        Error(18, "ConvertHMMData: Frames of %d bytes are not floats", int(df->sampSize));

    auto nComp = [&] { return df->sampSize / 4; };
    const int b = SampBComp(nComp(), kind);
    // The width must be a whole number of blocks: 26 values marked _E_D_A give b = 8, and 8 * 3 =
    // 24 does not match.
    if (b <= 0 || SampNComp(df->sampSize, kind) != b * ((kind & HASACCS) ? 3 : (kind & HASDELTA) ? 2 : 1) -
                                                           ((kind & HASNULLE) ? 1 : 0))
        Error(999, "ConvertHMMData: Frames of %d values do not fit kind %d", nComp(), int(kind));

    // Qualifiers the target lacks go first: accelerations, deltas, energy.
    if ((kind & HASACCS) && !(tgt & HASACCS)) {
        // Accelerations are the last block, columns 18 to 26 of 27. Once they are gone the deltas
        // are last, so the next step can cut the same way.
        DeleteComponents(df, nComp() - b, nComp() - 1);
        kind &= short(~HASACCS);
    }
    if ((kind & HASDELTA) && !(tgt & HASDELTA)) {
        DeleteComponents(df, nComp() - b, nComp() - 1);
        kind &= short(~HASDELTA);
    }
    if ((kind & HASENERGY) && !(tgt & HASENERGY)) {
        // The energy of every block: static (unless already removed), then
        // the dynamic ones, from the back.
        const int blocks = (kind & HASACCS) ? 3 : (kind & HASDELTA) ? 2 : 1;
        const int stat = (kind & HASNULLE) ? b - 1 : b;
        // Working from the back keeps the lower positions valid: with three blocks of 9, columns
        // 26, 17 and 8 go. With the static energy already absent, 25 and 16 go.
        for (int k = blocks - 1; k >= 1; --k)
            DeleteComponents(df, stat + k * b - 1, stat + k * b - 1);
        if (!(kind & HASNULLE))
            DeleteComponents(df, b - 1, b - 1);
        kind &= short(~(HASENERGY | HASNULLE));
    } else if ((kind & HASNULLE) && !(tgt & HASNULLE)) {
        Error(18, "ConvertHMMData: Cannot create energy data");
    }
    df->parmKind = kind;

    // Computed again because losing the energy shortens a block, for example from 9 to 8.
    const int base = SampBComp(nComp(), kind);
    if ((tgt & HASDELTA) && !(kind & HASDELTA)) {
        DoRegression(df, 0, base - 1, 2);
        kind |= HASDELTA;
    }
    if ((tgt & HASACCS) && !(kind & HASACCS)) {
        // The source is the delta block, which must therefore exist by now: columns 9 to 17 give
        // 18 to 26.
        DoRegression(df, base, 2 * base - 1, 2);
        kind |= HASACCS;
    }
    if ((tgt & HASNULLE) && !(kind & HASNULLE)) {
        // Comes last because the energy's own delta is computed from this column.
        DeleteComponents(df, base - 1, base - 1);
        kind |= HASNULLE;
    }
    df->parmKind = kind;
}

void CheckData(const DataFile* df, const char* name)
{
    if (SampNComp(df->sampSize, df->parmKind) != modelReader.vecSize)
        Error(24, "CheckData: Incompatible Vec Size in file %s", name);
    if (df->parmKind != modelReader.parmKind)
        Error(24, "CheckData: Incompatible Sample Kind in file %s", name);
}

void MakeStreams(Streams* s, const short* widths)
{
    const int n = widths[0];
    if (n < 1 || n > 4)
        Error(1000, "MakeStreams: %d streams requested (Max is %d)", n, 4);
    // Slot 0 stays unused. The slots are overwritten, so a set already in use goes through
    // FreeStreams first.
    for (int i = 1; i <= n; ++i)
        s->vec[i] = new Vector(widths[i]);
    s->count = n;
}

void FreeStreams(Streams* s)
{
    for (int i = 1; i <= s->count; ++i) {
        delete s->vec[i];
        s->vec[i] = nullptr;
    }
    s->count = 0;
}

void EShift(Vector& v, int from, int to)
{
    // Positions count from 1, and one out of range leaves v unchanged. Moving 2 to 4 turns a b c d
    // into a c d b.
    if (from < 1 || to < 1 || from > v.Size() || to > v.Size())
        return;
    const float moved = v[from];
    if (from < to)
        for (int i = from; i < to; ++i)
            v[i] = v[i + 1];
    else
        for (int i = from; i > to; --i)
            v[i] = v[i - 1];
    v[to] = moved;
}

void V2Streams(Vector& v, Streams& s, short kind)
{
    const int n = v.Size();
    int total = 0;
    for (int i = 1; i <= s.count; ++i)
        total += s.vec[i]->Size();
    if (total != n)
        Error(999, "Vec2Streams: vec size=%d, total stream size=%d", n, total);
    if ((s.count == 4 || (s.count == 3 && !(kind & HASACCS))) && (kind & HASENERGY)) {
        const int b = SampBComp(n, kind);
        // For 27 values b is 9: delta energy goes from 18 to 26, beside the acceleration energy at
        // 27. Moving the static energy first would shift it away from 18.
        if (kind & HASACCS)
            EShift(v, n - b, n - 1);
        // Static energy then goes from 9 to 25, or from 9 to 17 when 18 values hold deltas only.
        if (!(kind & HASNULLE))
            EShift(v, b, (kind & HASACCS) ? n - 2 : n - 1);
    }
    int k = 1;
    for (int i = 1; i <= s.count; ++i) {
        Vector& sv = *s.vec[i];
        for (int j = 1; j <= sv.Size(); ++j)
            sv[j] = v[k++];
    }
}

void GetStreams(const DataFile* df, int index, Streams& s)
{
    if ((df->sampSize % 4) != 0 || (df->parmKind & BASEMASK) == WAVEFORM || (df->parmKind & BASEMASK) == IREFC)
        Error(999, "Vec2Streams: vec size=%d, total stream size=%d", int(df->sampSize / 4), -1);
    // A separate copy, since V2Streams reorders the vector it is given.
    std::unique_ptr<Vector> v(new Vector(df->sampSize / 4));
    GetSample(df, index, v->Data());
    V2Streams(*v, s, df->parmKind);
}

short Str2SampKind(const char* name)
{
    std::string s = name ? name : "";
    short qualifiers = 0;
    // Qualifiers come off the end in whatever order they stand: MFCC_E_D_A loses A, D and E, and
    // MFCC with the three bits gives 0x346.
    while (s.size() > 2 && s[s.size() - 2] == '_' && std::isalpha(static_cast<unsigned char>(s.back()))) {
        switch (s.back()) {
        case 'A': qualifiers |= HASACCS; break;
        case 'D': qualifiers |= HASDELTA; break;
        case 'E': qualifiers |= HASENERGY; break;
        case 'N': qualifiers |= HASNULLE; break;
        default:
            Error(18, "Str2SampKind: unknown sampkind qualifier %s", name);
        }
        s.resize(s.size() - 2);
    }
    for (short k = 0; k <= ANON; ++k)
        if (s == kBaseNames[k]) {
            if (k == ANON)
                return ANON;
            // Has no code of its own in the result: it becomes LPCEPSTRA with the delta bit, which
            // ParmKind2Str writes as LPCEPSTRA_D.
            if (k == LPDELCEP)
                return short(LPCEPSTRA | HASDELTA | qualifiers);
            return short(k | qualifiers);
        }
    Error(1, "Str2SampKind: Unknown Sample Kind %s", name);
    return ANON;
}

std::string& ParmKind2Str(short kind, std::string& out)
{
    const int base = kind & BASEMASK;
    out = base <= ANON ? kBaseNames[base] : "???";
    if (kind & HASENERGY) out += "_E";
    if (kind & HASDELTA) out += "_D";
    if (kind & HASNULLE) out += "_N";
    if (kind & HASACCS) out += "_A";
    return out;
}

} // namespace lipsync
