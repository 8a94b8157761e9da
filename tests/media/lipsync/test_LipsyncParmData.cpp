// Parameter data: growth, kind names, the conversion to MFCC_E_D_A against
// numpy, the stream split, and parameter files written and read back.
#include "LipsyncReference.h"

#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_ParmFile.h"
#include "media/lipsync/LS_RecState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace lipsync;
using lipsynctest::Rows;

namespace {

// GoogleTest builds a new fixture object for each test, so the tests share no arena memory.
class LipsyncParmData : public testing::Test
{
protected:
    LipsyncMemoryManager arena;

    // T frames of MFCC_E (9 values) from a seeded generator.
    DataFile mfccE(int T, Rows* rows = nullptr)
    {
        // The seed depends only on T, so two calls with the same length give identical frames.
        std::mt19937 rng(T * 7 + 1);
        std::uniform_real_distribution<float> u(-20.0f, 20.0f);
        DataFile df;
        // 36 bytes are 9 floats. The frame length passed here has to match the array filled below.
        SpCreate(100000, 36, MFCC_E, &df);
        for (int t = 0; t < T; ++t) {
            float f[9];
            for (float& v : f)
                v = u(rng);
            PutSample(&df, t, f);
            // Keeps the same values as doubles, for comparison with results worked out outside the
            // library.
            if (rows)
                rows->emplace_back(f, f + 9);
        }
        return df;
    }

    // Takes the length from the current sampSize, so the same call returns 9 values before the
    // conversion to MFCC_E_D_A and 27 after it.
    static std::vector<float> frame(const DataFile& df, int t)
    {
        std::vector<float> f(std::size_t(df.sampSize / 4));
        GetSample(&df, t, f.data());
        return f;
    }
};

TEST_F(LipsyncParmData, CreateAndGrowInOneStep)
{
    DataFile df;
    SpCreate(100000, 36, MFCC_E, &df);
    EXPECT_EQ(df.nSamples, 0);
    EXPECT_EQ(df.dataSize, 10000);
    EXPECT_EQ(df.hdrSize, 12);
    EXPECT_EQ(df.format, 2);
    float f[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Writing far past the end has to make room for all the frames up to it: 2601 * 36 = 93636
    // bytes, more than one ordinary step of 10000 would give. The frames in between read as zeros.
    PutSample(&df, 2600, f);
    EXPECT_EQ(df.dataSize, 93636);
    EXPECT_EQ(df.nSamples, 2601);
    EXPECT_EQ(frame(df, 2600), std::vector<float>(f, f + 9));
    EXPECT_EQ(frame(df, 0), std::vector<float>(9, 0.0f));

    // Small steps grow by 10000 bytes at a time.
    DataFile small;
    SpCreate(100000, 36, MFCC_E, &small);
    for (int t = 0; t < 300; ++t)
        PutSample(&small, t, f);
    // 300 frames need 10800 bytes. The first 10000 hold 277 frames, so a single step of growth is
    // enough.
    EXPECT_EQ(small.dataSize, 20000);
    SpClose(&small);
    EXPECT_EQ(small.data, nullptr);
}

TEST_F(LipsyncParmData, KindNames)
{
    struct Case
    {
        const char* name;
        int kind;
    };
    // The qualifiers are bits added to a base kind: _E is 0x40, _N 0x80, _D 0x100 and _A 0x200.
    // MFCC is 6, so MFCC_E_D_A is 0x200 + 0x100 + 0x40 + 6 = 0x346. Their order in the name does
    // not matter. ANON loses its qualifiers and stays 9, and LPDELCEP is LPCEPSTRA with the delta
    // bit.
    const Case cases[] = {
        {"MFCC_E_D_A", 0x346}, {"MFCC_E", 70},    {"MFCC", 6},           {"WAVEFORM", 0},
        {"LPC_D", 0x101},      {"ANON", 9},       {"ANON_E_D", 9},       {"LPDELCEP", 3 | 0x100},
        {"FBANK_N_E_D", 0x1c7}, {"MELSPEC", 8},   {"IREFC", 5},          {"LPCEPSTRA_A_D", 0x303},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str2SampKind(c.name), c.kind) << c.name;

    struct Bad
    {
        const char* name;
        int status;
        const char* message;
    };
    // A letter that is no qualifier gives status 18. A digit after the underscore is not split
    // off, so the whole of "MFCC_1" is looked up as a base name and gives status 1.
    const Bad bad[] = {
        {"MFCC_E_X", 18, "Str2SampKind: unknown sampkind qualifier MFCC_E_X"},
        {"MFCC_Q", 18, "Str2SampKind: unknown sampkind qualifier MFCC_Q"},
        {"PLP_E", 1, "Str2SampKind: Unknown Sample Kind PLP_E"},
        {"", 1, "Str2SampKind: Unknown Sample Kind "},
        {"MFCC_1", 1, "Str2SampKind: Unknown Sample Kind MFCC_1"},
    };
    testing::internal::CaptureStderr();
    for (const Bad& b : bad) {
        try {
            Str2SampKind(b.name);
            ADD_FAILURE() << b.name;
        } catch (const LipsyncException& e) {
            EXPECT_EQ(e.Status(), b.status) << b.name;
            EXPECT_STREQ(e.what(), b.message);
        }
    }
    testing::internal::GetCapturedStderr();
    std::string s;
    EXPECT_EQ(ParmKind2Str(MFCC_E_D_A, s), "MFCC_E_D_A");
    // 108 bytes are 27 floats. These are three blocks of 9, and without the energy a block has 8
    // values.
    EXPECT_EQ(SampNComp(108, MFCC_E_D_A), 27);
    EXPECT_EQ(SampBComp(27, MFCC_E_D_A), 9);
    EXPECT_EQ(SampDimen(9, MFCC_E_D_A), 8);
    // With _N the absolute energy is left out, so 26 values stand for 27 and the block size is
    // still 9.
    EXPECT_EQ(SampBComp(26, short(MFCC_E_D_A | HASNULLE)), 9);
}

TEST_F(LipsyncParmData, TenFramesGainDeltasAndAccelerationsAsNumpyDoes)
{
    Rows in;
    DataFile df = mfccE(10, &in);
    // Converts the data in place to the target kind. The input rows were saved beforehand, because
    // the frames in df change their size here.
    SpOp(&df);
    EXPECT_EQ(tgtPK, MFCC_E_D_A);
    EXPECT_EQ(df.parmKind, MFCC_E_D_A);
    EXPECT_EQ(df.sampSize, 108);
    ASSERT_EQ(df.nSamples, 10);
    // The buffer ends up exactly as large as the frames, without the spare room left by growing.
    EXPECT_EQ(df.dataSize, 10 * 108);
    // Gets the 9-value input rows and returns rows of 27, the layout the converted frames should
    // have.
    const Rows ref = lipsynctest::RunReference("deltas", in);
    ASSERT_EQ(ref.size(), 10u);
    for (int t = 0; t < 10; ++t) {
        const auto f = frame(df, t);
        ASSERT_EQ(ref[t].size(), 27u);
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(f[i], ref[t][i], 1e-5 * std::max(1.0, std::fabs(ref[t][i]))) << t << "," << i;
    }
    // Forward differences first, backward last.
    EXPECT_FLOAT_EQ(frame(df, 0)[9], in[1][0] - in[0][0]);
    EXPECT_FLOAT_EQ(frame(df, 1)[9], in[2][0] - in[1][0]);
    EXPECT_FLOAT_EQ(frame(df, 9)[17], in[9][8] - in[8][8]);
    EXPECT_FLOAT_EQ(frame(df, 8)[17], in[8][8] - in[7][8]);
}

TEST_F(LipsyncParmData, ShortChunksStayInsideTheirFrames)
{
    // ASan watches the reads; the values are differences inside the chunk.
    for (int T : {0, 1, 2, 3}) {
        Rows in;
        DataFile df = mfccE(T, &in);
        SpOp(&df);
        EXPECT_EQ(df.nSamples, T);
        EXPECT_EQ(df.sampSize, 108);
        EXPECT_EQ(df.parmKind, MFCC_E_D_A);
        // A single frame has no neighbour to differ from, so its delta is zero.
        if (T == 1) {
            EXPECT_EQ(frame(df, 0)[9], 0.0f);
        }
        if (T >= 2) {
            EXPECT_FLOAT_EQ(frame(df, 0)[9], in[1][0] - in[0][0]);
            EXPECT_FLOAT_EQ(frame(df, T - 1)[9], in[T - 1][0] - in[T - 2][0]);
        }
        if (T == 3) {  // both ends meet in the middle: backward kept
            EXPECT_FLOAT_EQ(frame(df, 1)[9], in[1][0] - in[0][0]);
        }
    }
}

TEST_F(LipsyncParmData, StreamsTakeCepstraDeltasAccelerationsThenEnergies)
{
    DataFile df;
    SpCreate(100000, 108, MFCC_E_D_A, &df);
    float f[27];
    for (int i = 0; i < 27; ++i)
        f[i] = float(i + 1);  // c1-c8 = 1-8, E = 9, deltas 10-18, accelerations 19-27
    PutSample(&df, 0, f);
    Streams s;
    // Element 0 is the number of streams and the widths follow. 8 + 8 + 8 + 3 = 27 covers the
    // frame exactly.
    const short widths[] = {4, 8, 8, 8, 3};
    MakeStreams(&s, widths);
    GetStreams(&df, 0, s);
    const std::vector<std::vector<float>> want = {
        {1, 2, 3, 4, 5, 6, 7, 8},
        {10, 11, 12, 13, 14, 15, 16, 17},
        {19, 20, 21, 22, 23, 24, 25, 26},
        {9, 18, 27},
    };
    // Streams count from 1 and the table from 0. The energies are taken out of their three blocks
    // and gathered in the fourth stream.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(std::vector<float>(s.vec[k]->Data(), s.vec[k]->Data() + s.vec[k]->Size()), want[k - 1]);

    // Widths that do not add up to the frame are refused.
    Streams wrong;
    // Two streams of 8 cover only 16 of the 27 values. Making them succeeds, and the mismatch
    // shows only when a frame is split.
    const short bad[] = {2, 8, 8};
    MakeStreams(&wrong, bad);
    testing::internal::CaptureStderr();
    try {
        GetStreams(&df, 0, wrong);
        ADD_FAILURE();
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 999);
        EXPECT_STREQ(e.what(), "Vec2Streams: vec size=27, total stream size=16");
    }
    // Five streams are refused when they are made, before a frame is involved. Nothing is freed
    // for this object below.
    const short five[] = {5, 1, 1, 1, 1, 1};
    Streams many;
    EXPECT_THROW(MakeStreams(&many, five), LipsyncException);
    testing::internal::GetCapturedStderr();
    FreeStreams(&s);
    FreeStreams(&wrong);
}

TEST_F(LipsyncParmData, ZeroFramesOpen)
{
    DataFile df = mfccE(0);
    SpOp(&df);
    EXPECT_EQ(df.nSamples, 0);
    EXPECT_EQ(df.parmKind, MFCC_E_D_A);
    const std::string bytes = WriteParmFile(df);
    // Only the 12-byte header is written. It still carries the frame size and kind, which is how
    // an empty file reads back with 108 bytes per frame.
    EXPECT_EQ(bytes.size(), 12u);
    DataFile back;
    ReadParmFile(bytes, &back);
    EXPECT_EQ(back.nSamples, 0);
    EXPECT_EQ(back.sampSize, 108);
}

TEST_F(LipsyncParmData, ConversionErrors)
{
    struct Case
    {
        short from, to;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {MFCC_E, short(MFCC | HASNULLE | HASDELTA), 18, "ConvertHMMData: Null E only possible when _E_D set"},
        {MFCC_E, short(MFCC_E | HASACCS), 18, "ConvertHMMData: Accs _A only possible when _D set"},
        {MFCC, MFCC_E, 18, "ConvertHMMData: Cannot create energy data"},
        {short(FBANK | HASENERGY), MFCC_E_D_A, 20, "XformParms: Auto Transform from FBANK_E to MFCC_E_D_A not possible"},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        DataFile df = mfccE(4);
        // Only the label changes, and the data stay 9 floats per frame. The refusals here depend
        // on the kinds and not on the values.
        df.parmKind = c.from;
        try {
            ConvertHMMData(&df, c.to);
            ADD_FAILURE() << c.message;
        } catch (const LipsyncException& e) {
            EXPECT_EQ(e.Status(), c.status);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    DataFile bad = mfccE(2);
    // A sample period of 0 makes opening fail, although the frames themselves are in order.
    bad.sampPeriod = 0;
    EXPECT_THROW(SpOp(&bad), LipsyncException);
    testing::internal::GetCapturedStderr();

    // Removing what the target lacks: MFCC_E_D_A back to MFCC_E_D, and
    // then to MFCC_D without the energies.
    DataFile df = mfccE(5);
    SpOp(&df);
    // Copied before the conversions, which work in place and drop the values the later checks
    // need.
    const auto full = frame(df, 2);
    ConvertHMMData(&df, short(MFCC_E | HASDELTA));
    // 72 bytes are 18 floats: the accelerations are gone, and cepstra, energy and their deltas
    // remain.
    EXPECT_EQ(df.sampSize, 72);
    EXPECT_EQ(frame(df, 2), std::vector<float>(full.begin(), full.begin() + 18));
    ConvertHMMData(&df, short(MFCC | HASDELTA));
    auto want = std::vector<float>(full.begin(), full.begin() + 8);
    // The energy at index 8 and its delta at index 17 drop out. What is left is 0 to 7 followed by
    // 9 to 16.
    want.insert(want.end(), full.begin() + 9, full.begin() + 17);
    EXPECT_EQ(frame(df, 2), want);
}

TEST_F(LipsyncParmData, ModelCheck)
{
    DataFile df = mfccE(3);
    SpOp(&df);
    // modelReader is shared by the whole program and keeps these values after the test. Code that
    // relies on it has to set both fields itself.
    modelReader.vecSize = 27;
    modelReader.parmKind = MFCC_E_D_A;
    // Passes by returning: size and kind both agree, and an exception here would fail the test.
    CheckData(&df, "chunk");
    modelReader.vecSize = 39;
    testing::internal::CaptureStderr();
    try {
        CheckData(&df, "chunk");
        ADD_FAILURE();
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 24);
        EXPECT_STREQ(e.what(), "CheckData: Incompatible Vec Size in file chunk");
    }
    // The size is put right again, so that the kind is the only remaining mismatch.
    modelReader.vecSize = 27;
    modelReader.parmKind = MFCC_E;
    EXPECT_THROW(CheckData(&df, "chunk"), LipsyncException);
    testing::internal::GetCapturedStderr();
}

TEST_F(LipsyncParmData, ParameterFilesRoundTrip)
{
    DataFile df = mfccE(7);
    const std::string bytes = WriteParmFile(df);
    // 12 header bytes and 7 * 36 = 252 bytes of data, 264 in all. The header takes four bytes for
    // the frame count, four for the period, two for the frame size and two for the kind.
    ASSERT_EQ(bytes.size(), 12u + 7 * 36);
    // Big-endian header: 7 frames, 100000, 36 bytes, kind 0x0046.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\0\0\0\x07\0\x01\x86\xa0\0\x24\0\x46", 12));
    DataFile back;
    ReadParmFile(bytes, &back);
    EXPECT_EQ(back.nSamples, 7);
    EXPECT_EQ(back.sampPeriod, 100000);
    EXPECT_EQ(back.sampSize, 36);
    EXPECT_EQ(back.parmKind, MFCC_E);
    // df is read after it was written, so this also shows that writing leaves the values in memory
    // in their own byte order.
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ(frame(back, t), frame(df, t));
    EXPECT_EQ(WriteParmFile(back), bytes);

    // Waveform files hold 16-bit values, swapped as 16-bit values.
    std::vector<short> pcm = {1, -2, 300, -32768};
    DataFile wave;
    wave.nSamples = 4;
    wave.sampPeriod = 1250;
    wave.sampSize = 2;
    wave.parmKind = WAVEFORM;
    // Points into the vector without taking it over, so pcm has to outlive each use of wave.
    wave.data = reinterpret_cast<unsigned char*>(pcm.data());
    const std::string waveBytes = WriteParmFile(wave);
    // In big-endian order -2 is ff fe, 300 is 01 2c and -32768 is 80 00. The length is given
    // because the literal contains zero bytes.
    EXPECT_EQ(waveBytes.substr(12), std::string("\0\x01\xff\xfe\x01\x2c\x80\0", 8));
    DataFile waveBack;
    ReadParmFile(waveBytes, &waveBack);
    EXPECT_EQ(std::memcmp(waveBack.data, pcm.data(), 8), 0);
    SpOp(&waveBack);  // nothing to convert
    EXPECT_EQ(waveBack.parmKind, WAVEFORM);

    struct Damage
    {
        const char* what;
        std::string bytes;
    };
    std::string shortData = bytes.substr(0, bytes.size() - 1);
    std::string zeroSize = bytes;
    // Bytes 8 and 9 are the frame size, high byte first.
    zeroSize[8] = zeroSize[9] = 0;
    std::string oddSize = bytes;
    // 35 bytes cannot be divided into 4-byte floats.
    oddSize[9] = 35;
    std::string highKind = bytes;
    highKind[10] = char(0x80);
    std::string badBase = bytes;
    badBase[11] = 9;
    std::string hugeCount = bytes;
    // The top byte 0x7f makes the count 0x7f000007, about 2.1 billion frames, for a file holding
    // 7.
    hugeCount[0] = 0x7f;
    std::string negative = bytes;
    // Sets the sign bit, so the count reads as a negative number.
    negative[0] = char(0xff);
    const Damage damaged[] = {
        {"header cut", bytes.substr(0, 11)}, {"data cut", shortData}, {"zero frame size", zeroSize},
        {"frame size not floats", oddSize},  {"kind bit 15", highKind}, {"base kind 9", badBase},
        {"count past the data", hugeCount},  {"negative count", negative},
    };
    testing::internal::CaptureStderr();
    for (const Damage& d : damaged) {
        DataFile out;
        EXPECT_THROW(ReadParmFile(d.bytes, &out), LipsyncException) << d.what;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(LipsyncParmData, WaveFilesOfEightKilohertzSpeech)
{
    // Includes both ends of the 16-bit range. The six samples take 12 bytes, so cutting 3 bytes
    // off the end leaves 9, which is four whole samples and an odd byte that is dropped.
    const std::vector<short> samples = {0, 1, -1, 32767, -32768, 1234};
    const std::string wav = WriteWave8k(samples);
    EXPECT_EQ(ReadWave8k(wav), samples);
    std::string stereo = wav;
    // Byte 22 of the header is the low byte of the channel count.
    stereo[22] = 2;
    std::string rate = wav;
    // Byte 24 is the low byte of the sample rate, stored low byte first. 8000 is 0x1f40, so the
    // header now says 0x1f44, or 8004.
    rate[24] = 0x44;  // 44100 would need more bytes; any other rate is refused
    const std::string damaged[] = {wav.substr(0, 30), stereo, rate, std::string("RIFF\0\0\0\0WAVE", 12), std::string(100, 'x')};
    testing::internal::CaptureStderr();
    for (const std::string& d : damaged)
        EXPECT_THROW(ReadWave8k(d), LipsyncException);
    testing::internal::GetCapturedStderr();
    // A data chunk cut short gives what is there.
    EXPECT_EQ(ReadWave8k(wav.substr(0, wav.size() - 3)).size(), samples.size() - 2);
}

} // namespace
