// The speech front end: frame counts, energies, the real FFT and the
// filterbank, MFCC_E of a speech fixture against an independent numpy
// implementation, and the feature tool writing the same frames.
#include "LipsyncReference.h"

#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_ParmFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

using namespace lipsync;
using lipsynctest::Rows;

namespace {

// The path starts from a root given by the build, so the fixture is found from whatever directory
// the tests run in.
const std::string kSpeech = std::string(VZ_SOURCE_ROOT) + "/tests/media/data/lipsync-speech.wav";

class LipsyncFrontEnd : public testing::Test
{
protected:
    LipsyncMemoryManager arena;

    // Copies all frames out as floats. The sample size is in bytes, so 36 bytes give nine values
    // and 108 give 27.
    static std::vector<std::vector<float>> frames(const DataFile& df)
    {
        std::vector<std::vector<float>> out;
        for (int t = 0; t < df.nSamples; ++t) {
            std::vector<float> f(std::size_t(df.sampSize / 4));
            GetSample(&df, t, f.data());
            out.push_back(f);
        }
        return out;
    }
    // Repeatable noise for a given seed. The amplitude has to fit a 16-bit sample, since the drawn
    // value is narrowed to short.
    static std::vector<short> noise(int n, int amplitude, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> u(-amplitude, amplitude);
        std::vector<short> s(static_cast<std::size_t>(n));
        for (short& v : s)
            v = short(u(rng));
        return s;
    }
};

TEST_F(LipsyncFrontEnd, FrameCounts)
{
    struct Case
    {
        int samples, frames;
    };
    // The window is 200 samples and the step 80, so n samples give (n - 200) / 80 + 1 frames,
    // rounded down: 128000 gives 1597 + 1 = 1598. With 279 samples a second window does not fit,
    // with 280 it just does, and below 200 there is none.
    const Case cases[] = {{128000, 1598}, {200, 1}, {279, 1}, {280, 2}, {199, 0}, {120, 0}, {0, 0}};
    for (const Case& c : cases) {
        const std::vector<short> s = noise(c.samples, 1000, 5);
        DataFile out;
        // The length argument is in bytes, two per sample. The return value is the frame size, 9 x
        // 4 = 36, even when no frame came out.
        EXPECT_EQ(LipSyncEnc(s.data(), c.samples * 2, &out), 36);
        EXPECT_EQ(out.nSamples, c.frames) << c.samples;
        EXPECT_EQ(frontEnd.nFrames, c.frames);
        EXPECT_EQ(out.sampPeriod, 100000);
        EXPECT_EQ(out.parmKind, MFCC_E);
        EXPECT_EQ(out.sampSize, 36);
        SpClose(&out);
    }
    EXPECT_EQ(frontEnd.frSize, 200);
    EXPECT_EQ(frontEnd.frRate, 80);
    EXPECT_EQ(frontEnd.nComps, 9);
}

TEST_F(LipsyncFrontEnd, SilenceHasEnergyThreeAndTheLoudestFrameOne)
{
    // Silence, then a burst, then silence again: frames 0-2 are silent.
    std::vector<short> s(1000, 0);
    const std::vector<short> burst = noise(300, 8000, 9);
    // The burst fills samples 400 to 699. Frame 2 ends at sample 359 and frame 3 covers 240 to
    // 439, so frame 3 is the first to hear it.
    std::copy(burst.begin(), burst.end(), s.begin() + 400);
    DataFile in;
    // The wave is described by hand and shares the vector's memory, so the vector must outlive it.
    // A period of 1250 units of 100 ns is 8 kHz.
    in.nSamples = int(s.size());
    in.sampPeriod = 1250;
    in.sampSize = 2;
    in.data = reinterpret_cast<unsigned char*>(s.data());
    // CvtInit derives the frame and transform sizes from the wave's description, so it comes
    // before the conversion.
    CvtInit(&in);
    DataFile raw;
    SpCreate(100000, 36, MFCC_E, &raw);
    // Converting directly gives the energies before LipSyncEnc scales them; the second half of the
    // test compares the two.
    MFconvert(&in, &raw);
    const auto before = frames(raw);
    ASSERT_EQ(before.size(), 11u);
    EXPECT_EQ(before[0][8], 3.0f);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(before[0][c], 0.0f);  // every channel below 1.0 gives a log of 0

    DataFile out;
    LipSyncEnc(s.data(), int(s.size() * 2), &out);
    const auto after = frames(out);
    float top = -1e30f;
    for (const auto& f : after)
        top = std::max(top, f[8]);
    EXPECT_EQ(top, 1.0f);
    // Energies are shifted so that the loudest frame gets 1: e - max + 1. If the loudest raw value
    // were 20, a silent frame's 3 would become -16.
    for (std::size_t t = 0; t < after.size(); ++t)
        EXPECT_FLOAT_EQ(after[t][8], before[t][8] - std::max_element(before.begin(), before.end(),
                                                                      [](auto& a, auto& b) { return a[8] < b[8]; })->at(8) + 1.0f);
    EXPECT_LT(after[0][8], 1.0f);  // no silence floor
}

TEST_F(LipsyncFrontEnd, RealTransformMatchesNumpyInEveryBin)
{
    Rows in;
    std::vector<std::vector<float>> ours;
    std::mt19937 rng(256);
    std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
    for (int n : {8, 16, 256}) {
        Vector v(n);
        std::vector<double> row;
        for (int i = 1; i <= n; ++i) {
            v[i] = u(rng);
            // The stored float is pushed, not the drawn value, so both transforms start from
            // identical numbers.
            row.push_back(v[i]);
        }
        in.push_back(row);
        Realft(v);
        // The transform works in place. Its n values are n / 2 bins as real and imaginary pairs,
        // so index 2k is the real part of bin k and 2k + 1 its imaginary part.
        ours.emplace_back(v.Data(), v.Data() + n);
    }
    const Rows ref = lipsynctest::RunReference("rfft", in);
    ASSERT_EQ(ref.size(), ours.size());
    for (std::size_t c = 0; c < ours.size(); ++c) {
        const int n = int(ours[c].size());
        double scale = 0;
        for (double v : ref[c])
            scale = std::max(scale, std::fabs(v));
        for (int i = 0; i < n; ++i) {
            if (i == 1)
                continue;  // bin 0's imaginary part: 0 here, numpy's is 0 too
            // The tolerance follows the largest value and the number of stages: for 256 points it
            // is 1.6e-5 of that value. A small bin gets the same absolute allowance as a large
            // one.
            EXPECT_NEAR(ours[c][i], ref[c][i], 2e-6 * scale * std::log2(n))
                << "N=" << n << " bin " << i / 2 << (i % 2 ? " im" : " re");
        }
        EXPECT_EQ(ours[c][1], 0.0f);
    }
}

TEST_F(LipsyncFrontEnd, TransformSizeAndFilterbankAtEightKilohertz)
{
    // Zeros are enough, because this test reads the tables that CvtInit sets up and converts
    // nothing.
    std::vector<short> s(400, 0);
    DataFile in;
    in.nSamples = 400;
    in.sampPeriod = 1250;
    in.sampSize = 2;
    in.data = reinterpret_cast<unsigned char*>(s.data());
    CvtInit(&in);
    // A window of 200 samples is rounded up to the next power of two, 256.
    EXPECT_EQ(frontEnd.fftN, 256);
    // The bin spacing of 31.25 Hz divided by the 700 Hz of the mel formula, about 0.0446.
    EXPECT_NEAR(frontEnd.fres, 1e7 / (256.0 * 1250 * 700), 1e-7);
    // Bin k lies at k x 31.25 Hz; the last centre is the Nyquist frequency.
    const double melNyquist = 1127.0 * std::log(1.0 + 4000.0 / 700.0);
    EXPECT_NEAR(CentreFreq(31), melNyquist, 1e-3);
    EXPECT_EQ(CentreFreq(0), 0.0f);
    // Centres are evenly spaced in mel: 2146.1 / 31 is about 69.2 apart.
    for (int i = 1; i <= 31; ++i)
        EXPECT_NEAR(CentreFreq(i), i * melNyquist / 31.0, 1e-3) << i;
    EXPECT_EQ(LowerChannel(0), 0);
    EXPECT_EQ(LowerChannel(127), 30);
    // Each bin must lie between the centres of its lower channel and the next, and its weight
    // falls linearly from 1 at the lower centre to 0 at the upper. Bin 1 lies at 49.2 mel between
    // 0 and 69.2, so its weight is 20.0 / 69.2 = 0.289.
    for (int k = 1; k < 128; ++k) {
        const double mel = 1127.0 * std::log(1.0 + k * 31.25 / 700.0);
        const int c = LowerChannel(k);
        EXPECT_GE(c, LowerChannel(k - 1));
        EXPECT_LT(CentreFreq(c), mel + 1e-3);
        EXPECT_GE(CentreFreq(c + 1), mel - 1e-3);
        EXPECT_NEAR(LowerWeight(k), (CentreFreq(c + 1) - mel) / (CentreFreq(c + 1) - CentreFreq(c)), 1e-4);
    }
    // Shorter or longer windows take the next power of two.
    fDur = 12.0f;
    // The sizes are worked out again only by another CvtInit. At 8 kHz a window of 12 ms has 96
    // samples, which need 128 points.
    CvtInit(&in);
    EXPECT_EQ(frontEnd.fftN, 128);
}

TEST_F(LipsyncFrontEnd, SpeechAgreesWithAnIndependentNumpyFrontEnd)
{
    const std::vector<short> speech = ReadWave8k(lipsynctest::ReadFileBytes(kSpeech));
    ASSERT_GT(speech.size(), 8000u);
    DataFile out;
    LipSyncEnc(speech.data(), int(speech.size() * 2), &out);
    const auto ours = frames(out);
    Rows in{std::vector<double>(speech.begin(), speech.end())};
    const Rows ref = lipsynctest::RunReference("mfcc", in);
    ASSERT_EQ(ref.size(), ours.size());
    ASSERT_EQ(ours.size(), std::size_t((speech.size() - 200) / 80 + 1));
    double worst = 0;
    for (std::size_t t = 0; t < ours.size(); ++t)
        for (int i = 0; i < 9; ++i) {
            const double d = std::fabs(ours[t][i] - ref[t][i]);
            worst = std::max(worst, d);
            EXPECT_NEAR(ours[t][i], ref[t][i], 2e-4) << "frame " << t << " value " << i;
        }
    // Stored with the test result, so a slow drift towards the tolerance can be seen while the
    // test still passes.
    RecordProperty("largest_difference", std::to_string(worst));
}

TEST_F(LipsyncFrontEnd, TheFeatureToolWritesTheSameFrames)
{
    const std::vector<short> speech = ReadWave8k(lipsynctest::ReadFileBytes(kSpeech));
    DataFile direct;
    LipSyncEnc(speech.data(), int(speech.size() * 2), &direct);
    const std::string e = lipsynctest::TempDir() + "/speech.mfcc_e";
    const std::string eda = lipsynctest::TempDir() + "/speech.mfcc_e_d_a";
    // Each path is quoted so that spaces in it survive the shell. The tool takes the wave, then
    // the file for MFCC_E, then the one for MFCC_E_D_A.
    const std::string cmd = std::string("'") + VZ_LIPSYNC_TOOL + "' '" + kSpeech + "' '" + e + "' '" + eda + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    DataFile fileE;
    ReadParmFile(lipsynctest::ReadFileBytes(e), &fileE);
    EXPECT_EQ(fileE.parmKind, MFCC_E);
    // Compared exactly: writing and reading the file must not change a single value.
    EXPECT_EQ(frames(fileE), frames(direct));

    // SpOp changes the frames in place, from 9 values to 27, so the MFCC_E comparison has to come
    // before it.
    SpOp(&direct);
    DataFile fileEDA;
    ReadParmFile(lipsynctest::ReadFileBytes(eda), &fileEDA);
    EXPECT_EQ(fileEDA.parmKind, MFCC_E_D_A);
    EXPECT_EQ(fileEDA.sampSize, 108);
    EXPECT_EQ(frames(fileEDA), frames(direct));

    // A file that is not 8 kHz speech: a message and a failing status.
    const std::string bad = lipsynctest::TempDir() + "/bad.wav";
    {
        std::ofstream f(bad, std::ios::binary);
        f << "not a wave";
    }
    const std::string badCmd = std::string("'") + VZ_LIPSYNC_TOOL + "' '" + bad + "' '" + e + "' '" + eda +
                               "' 2>/dev/null";
    EXPECT_NE(std::system(badCmd.c_str()), 0);
}

} // namespace
