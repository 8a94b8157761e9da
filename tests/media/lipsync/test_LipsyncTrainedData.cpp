// The compiled-in mouth models and bigram as the model tooling wrote them
// (tools/lipsync): the files' sizes and token layout walked independently of
// the reader, the embedded bytes equal to the files, everything loaded
// through the reader and the decoder's set-up, and a recording of a
// human voice the models never heard recognised against its mouth track.
#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_ParmFile.h"

#include "LipsyncReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace lipsync;

namespace {

const std::string kDataDir = std::string(VZ_SOURCE_ROOT) + "/src/media/lipsync/data/";
const std::string kHuman = std::string(VZ_SOURCE_ROOT) + "/tests/media/data/lipsync-human-cards";
// How far above the best silence detector the models must score on the
// human fixture.
constexpr double kLeadOverSilenceDetector = 0.10;

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<float> floatsOf(const std::string& bytes)
{
    std::vector<float> out(bytes.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k)
            u |= std::uint32_t(static_cast<unsigned char>(bytes[4 * i + std::size_t(k)])) << (8 * k);
        std::memcpy(&out[i], &u, 4);
    }
    return out;
}

// Walks the float tokens of one model, expecting exactly the compiled-in
// shape, and checks its numbers.
class ModelWalk
{
public:
    explicit ModelWalk(std::vector<float> f) : m_f(std::move(f)) {}

    void expectSym(int code)
    {
        ASSERT_LT(m_at, m_f.size());
        EXPECT_EQ(int(m_f[m_at]), code) << "at float " << m_at;
        ++m_at;
    }
    float next()
    {
        return m_at < m_f.size() ? m_f[m_at++] : NAN;
    }
    bool done() const { return m_at == m_f.size(); }

    void walk()
    {
        const int widths[] = {8, 8, 8, 3};
        expectSym(0);
        expectSym(4);
        EXPECT_EQ(next(), 5.0f);
        expectSym(5);
        EXPECT_EQ(next(), 4.0f);
        for (int w : widths)
            EXPECT_EQ(next(), float(w));
        expectSym(6);
        EXPECT_EQ(next(), 27.0f);
        expectSym(12);   // full covariance
        expectSym(500);  // MFCC_E_D_A
        expectSym(7);    // no duration model
        for (int state = 2; state <= 4; ++state) {
            expectSym(14);
        EXPECT_EQ(next(), float(state));
            expectSym(3);
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(next(), 7.0f);
            expectSym(18);
        EXPECT_EQ(next(), 4.0f);
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(next(), 1.0f);
            for (int s = 0; s < 4; ++s) {
                expectSym(17);
        EXPECT_EQ(next(), float(s + 1));
                double weights = 0.0;
                for (int m = 1; m <= 7; ++m) {
                    expectSym(16);
        EXPECT_EQ(next(), float(m));
                    const float w = next();
                    EXPECT_GE(w, 0.0f);
                    weights += w;
                    const int n = widths[s];
                    expectSym(19);
        EXPECT_EQ(next(), float(n));
                    for (int i = 0; i < n; ++i)
                        EXPECT_TRUE(std::isfinite(next()));
                    expectSym(21);
        EXPECT_EQ(next(), float(n));
                    std::vector<double> p(std::size_t(n * n));
                    for (int r = 0; r < n; ++r)
                        for (int c = r; c < n; ++c)
                            p[std::size_t(r * n + c)] = p[std::size_t(c * n + r)] = next();
                    expectSym(23);
                    const float g = next();
                    // GConst = n ln 2 pi - ln |P|, |P| by Cholesky (P must be
                    // positive definite for the density to be one).
                    double logDet = 0.0;
                    ASSERT_TRUE(cholesky(p, n, logDet)) << "state " << state << " stream " << s + 1 << " mix " << m;
                    EXPECT_NEAR(g, n * std::log(2 * M_PI) - logDet, 1e-3 * (1.0 + std::fabs(g)));
                }
                EXPECT_GE(weights, 0.99);
                EXPECT_LE(weights, 1.01);
            }
        }
        expectSym(26);
        EXPECT_EQ(next(), 5.0f);
        float t[5][5];
        for (auto& row : t)
            for (float& v : row)
                v = next();
        EXPECT_EQ(t[0][1], 1.0f);
        for (int i = 0; i < 4; ++i) {
            double sum = 0.0;
            for (int j = 0; j < 5; ++j) {
                sum += t[i][j];
                const bool allowed = i == 0 ? j == 1 : (j == i || j == i + 1);  // left to right, no skips
                if (!allowed) {
                    EXPECT_EQ(t[i][j], 0.0f) << i << "," << j;
                }
            }
            EXPECT_GE(sum, 0.99) << "row " << i;
            EXPECT_LE(sum, 1.01) << "row " << i;
        }
        EXPECT_GT(t[1][2], 0.0f);
        EXPECT_GT(t[2][3], 0.0f);
        EXPECT_GT(t[3][4], 0.0f);
        expectSym(2);
        expectSym(29);
    }

private:
    static bool cholesky(std::vector<double> a, int n, double& logDet)
    {
        logDet = 0.0;
        for (int j = 0; j < n; ++j) {
            double d = a[std::size_t(j * n + j)];
            for (int k = 0; k < j; ++k)
                d -= a[std::size_t(j * n + k)] * a[std::size_t(j * n + k)];
            if (!(d > 0.0))
                return false;
            const double l = std::sqrt(d);
            a[std::size_t(j * n + j)] = l;
            logDet += 2.0 * std::log(l);
            for (int i = j + 1; i < n; ++i) {
                double s = a[std::size_t(i * n + j)];
                for (int k = 0; k < j; ++k)
                    s -= a[std::size_t(i * n + k)] * a[std::size_t(j * n + k)];
                a[std::size_t(i * n + j)] = s / l;
            }
        }
        return true;
    }

    std::vector<float> m_f;
    std::size_t m_at = 0;
};

const char* const kModels[] = {"A", "B", "C", "D", "E", "F", "G", "X"};

const LipSyncDataObject& embedded(const std::string& name)
{
    static const std::pair<const char*, const LipSyncDataObject*> table[] = {
        {"A", &LipSyncData::fileA}, {"B", &LipSyncData::fileB}, {"C", &LipSyncData::fileC},
        {"D", &LipSyncData::fileD}, {"E", &LipSyncData::fileE}, {"F", &LipSyncData::fileF},
        {"G", &LipSyncData::fileG}, {"X", &LipSyncData::fileX}, {"bigram", &LipSyncData::fileBigram}};
    for (const auto& [n, obj] : table)
        if (name == n)
            return *obj;
    static const LipSyncDataObject none{nullptr, 0};
    return none;
}

TEST(LipsyncTrainedData, FilesHaveTheCompiledInShapeAndAreEmbedded)
{
    struct Case
    {
        std::string name;
        std::size_t bytes;
    };
    std::vector<Case> cases{{"bigram", 444}};
    for (const char* m : kModels)
        cases.push_back({m, 15292});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readFile(kDataDir + c.name + ".bin");
        ASSERT_EQ(bytes.size(), c.bytes);
        const LipSyncDataObject& obj = embedded(c.name);
        ASSERT_EQ(obj.size, bytes.size());
        EXPECT_EQ(std::memcmp(obj.bytes, bytes.data(), bytes.size()), 0);
        if (c.name != "bigram") {
            ModelWalk walk(floatsOf(bytes));
            walk.walk();
            EXPECT_TRUE(walk.done());
        }
    }
}

TEST(LipsyncTrainedData, BigramRowsAreDistributionsInTheMouthOrder)
{
    const std::vector<float> f = floatsOf(readFile(kDataDir + "bigram.bin"));
    ASSERT_EQ(f.size(), 111u);
    EXPECT_EQ(f[0], 10.0f);
    const float codes[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'X', -1, -2};
    for (int r = 0; r < 10; ++r) {
        const float* row = &f[std::size_t(1 + r * 11)];
        EXPECT_EQ(row[0], codes[r]);
        double sum = 0.0;
        for (int c = 1; c <= 10; ++c) {
            EXPECT_GE(row[c], 0.0f);
            sum += row[c];
        }
        EXPECT_GE(sum, 0.99) << "row " << r;
        EXPECT_LE(sum, 1.01) << "row " << r;
        if (r < 8) {
            for (int c = 1; c <= 8; ++c)
                EXPECT_GT(row[c], 0.0f) << "every mouth may follow every mouth (smoothed)";
        }
    }
}

TEST(LipsyncTrainedData, LoadsThroughTheReaderAndTheDecoderSetUp)
{
    LipSyncConfigAdaptor::ClearServed();
    LipsyncMemoryManager arena;
    InitShell(1, std::vector<const char*>{"nul"}.data());
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    ASSERT_TRUE(DecoderInitialised());
    const HMMList* list = DecoderModels();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->nLogical, 8);
    ASSERT_EQ(list->nPhysical, 8);
    for (int i = 1; i <= 8; ++i) {
        const HMMDef* h = list->physical[i];
        EXPECT_EQ(h->numStates, 5);
        EXPECT_EQ(h->vecSize, 27);
        EXPECT_EQ(h->ckind, FULLC);
        EXPECT_EQ(h->swidth[0], 4);
        for (int s = 2; s <= 4; ++s)
            for (int k = 1; k <= 4; ++k)
                for (int m = 1; m <= 7; ++m)
                    EXPECT_TRUE(std::isfinite(h->svec[s].info->pdf[k].spdf[m].mpdf->gConst));
    }
    const auto insts = PhoneInstances();
    ASSERT_EQ(insts.size(), 8u);
    for (const _PhoneInstance* pi : insts)
        EXPECT_EQ(pi->kind, PI_FREE);
    ASSERT_NE(DecoderBigram(), nullptr);
    EXPECT_EQ(DecoderBigram()->Rows(), 10);
}

// The fixture is human speech the models never heard: "eight of spades,
// four of clubs, seven of hearts" read by a man (CMU's recording in
// pocketsphinx-testdata, BSD-licensed; cards/005.wav brought to 8 kHz), with
// the mouths of a forced phone alignment by pocketsphinx's acoustic model,
// made by tools/lipsync. It holds every mouth.
std::string Recognise(const std::vector<short>& speech)
{
    std::string got;
    LipsyncMemoryManager arena;
    InitShell(1, std::vector<const char*>{"nul"}.data());
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    DataFile frames;
    LipSyncEnc(speech.data(), int(speech.size() * 2), &frames);
    std::vector<OneMouth> mouths;
    EXPECT_EQ(MatchData(&frames, mouths, nullptr), 0);
    for (const OneMouth& m : mouths) {
        EXPECT_EQ(m.duration % 100000, 0);
        got.append(std::size_t(m.duration / 100000), char(m.mouth));
    }
    EXPECT_EQ(std::size_t(frames.nSamples), got.size());
    DisposePLR();
    SpClose(&frames);
    return got;
}

struct HumanFixture {
    std::vector<short> speech;
    std::string track, got;
};

const HumanFixture& Human()
{
    static const HumanFixture f = [] {
        LipSyncConfigAdaptor::ClearServed();
        HumanFixture h;
        h.speech = ReadWave8k(readFile(kHuman + ".wav"));
        h.track = readFile(kHuman + ".mouths");
        while (!h.track.empty() && h.track.back() == '\n')
            h.track.pop_back();
        h.got = Recognise(h.speech);
        return h;
    }();
    return f;
}

// A silence detector (the rest mouth below an energy level, B above) at the
// level that suits this very recording best is the bar: the models must
// beat it clearly, which only a recogniser that tells the mouths of speech
// apart can.
TEST(LipsyncTrainedData, HumanSpeechBeatsTheBestSilenceDetector)
{
    const HumanFixture& h = Human();
    ASSERT_GT(h.speech.size(), 8000u);
    ASSERT_LE(h.speech.size(), 128000u);  // one chunk, as the program decodes it
    ASSERT_EQ(h.got.size(), h.track.size());
    std::size_t right = 0;
    for (std::size_t i = 0; i < h.track.size(); ++i)
        right += h.got[i] == h.track[i];
    const double accuracy = double(right) / double(h.track.size());
    const double energy = lipsynctest::TunedEnergyAccuracy(lipsynctest::FrameEnergiesDb(h.speech), h.track);
    RecordProperty("accuracy", std::to_string(accuracy));
    RecordProperty("energy_baseline", std::to_string(energy));
    EXPECT_GE(accuracy, energy + kLeadOverSilenceDetector) << "energy baseline " << energy << "\n" << h.got;
}

// The vowel and lip mouths are recognised in speech that holds them, each
// somewhere the track has it.
TEST(LipsyncTrainedData, VowelAndLipMouthsAppearInSpeechThatHoldsThem)
{
    const HumanFixture& h = Human();
    ASSERT_EQ(h.got.size(), h.track.size());
    for (char mouth : std::string("CEFG")) {
        SCOPED_TRACE(std::string(1, mouth));
        std::size_t held = 0, found = 0;
        for (std::size_t i = 0; i < h.track.size(); ++i) {
            held += h.track[i] == mouth;
            found += h.track[i] == mouth && h.got[i] == mouth;
        }
        ASSERT_GE(held, 4u);
        EXPECT_GT(found, 0u) << h.got;
    }
}

} // namespace
