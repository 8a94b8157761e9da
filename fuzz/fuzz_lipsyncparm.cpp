// The lip-sync recogniser's readers of outside bytes: parameter files (the
// feature tool's output, read back by the model tooling) and 8 kHz WAV
// speech (the feature tool's input). What is accepted is used: a parameter
// file is written back to the same bytes, converted to MFCC_E_D_A and split
// into streams frame by frame; speech is encoded, its loudest frame checked,
// converted and split the same way. Refusals are recogniser errors, never
// crashes, and the arena ends each input closed with its defaults back.
//
// Input: byte 0 (even: a parameter file; odd: a WAV file), then the bytes.
#include "FuzzSupport.h"

#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_ParmFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace lipsync;

namespace {

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "lip-sync readers: %s\n", what);
    std::abort();
}

void useFrames(DataFile& df)
{
    SpOp(&df);
    Streams s;
    const int n = df.sampSize / 4;
    if (df.parmKind == MFCC_E_D_A && n == 27) {
        const short widths[] = {4, 8, 8, 8, 3};
        MakeStreams(&s, widths);
    } else {
        const short widths[] = {1, short(n)};
        MakeStreams(&s, widths);
    }
    float sum = 0.0f;
    for (int t = 0; t < df.nSamples; ++t) {
        GetStreams(&df, t, s);
        for (int k = 1; k <= s.count; ++k)
            for (int i = 1; i <= s.vec[k]->Size(); ++i)
                sum += (*s.vec[k])[i];
    }
    (void)sum;
    FreeStreams(&s);
}

std::string parmFile(int frames, short kind, int comps)
{
    LipsyncMemoryManager arena;
    DataFile df;
    SpCreate(100000, comps * 4, kind, &df);
    std::vector<float> f(static_cast<std::size_t>(comps));
    for (int t = 0; t < frames; ++t) {
        for (int i = 0; i < comps; ++i)
            f[std::size_t(i)] = float((t * 7 + i * 3) % 23) - 11.0f;
        PutSample(&df, t, f.data());
    }
    return WriteParmFile(df);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<short> speech(1200);
    for (std::size_t i = 0; i < speech.size(); ++i)
        speech[i] = short((i * 37 % 200) * (i > 300 && i < 900 ? 60 : 1) - 100);
    return {
        std::string(1, '\0') + parmFile(12, MFCC_E, 9),
        std::string(1, '\0') + parmFile(2, MFCC_E, 9),
        std::string(1, '\0') + parmFile(0, MFCC_E, 9),
        std::string(1, '\0') + parmFile(5, MFCC_E_D_A, 27),
        std::string(1, '\0') + parmFile(4, short(FBANK | HASENERGY | HASDELTA), 10),
        std::string(1, '\1') + WriteWave8k(speech),
        std::string(1, '\1') + WriteWave8k({}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool wave = data[0] & 1;
    try {
        LipsyncMemoryManager arena;
        const char* const shell[] = {"nul"};
        InitShell(1, shell);
        if (!wave) {
            DataFile df;
            ReadParmFile(bytes, &df);
            const std::string again = WriteParmFile(df);
            if (again.size() > bytes.size() || std::memcmp(again.data(), bytes.data(), again.size()) != 0)
                fault("a parameter file read does not write back to its bytes");
            useFrames(df);
        } else {
            const std::vector<short> speech = ReadWave8k(bytes);
            if (speech.size() * 2 > bytes.size())
                fault("more samples than the file has bytes for");
            // Long files take their first ten seconds: the work grows with length.
            const int n = speech.size() > 80000 ? 80000 : int(speech.size());
            DataFile df;
            LipSyncEnc(speech.data(), n * 2, &df);
            const int expected = n < 200 ? 0 : (n - 200) / 80 + 1;
            if (df.nSamples != expected)
                fault("frame count differs from the window count");
            float top = -1e30f;
            for (int t = 0; t < df.nSamples; ++t)
                top = std::max(top, reinterpret_cast<const float*>(df.data + long(t) * df.sampSize)[8]);
            if (df.nSamples > 0 && top != 1.0f)
                fault("the loudest frame's energy is not 1");
            useFrames(df);
        }
    } catch (const LipsyncException&) {
    }
    if (LipsyncMemoryManager::m_instance || pOrder != 30 || tgtPK != ANON)
        fault("the arena stayed open or left module state behind");
    return 0;
}
