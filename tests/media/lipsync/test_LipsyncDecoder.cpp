// The token-passing decoder against a brute-force Viterbi search (numpy
// side, reference.py) on random small models, and its edge cases: short
// chunks, blocked and self transitions, bounded path records, cancelling,
// a full-size run that leaves nothing behind.
#include "LipsyncReference.h"
#include "ModelWriter.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_RecState.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace lipsync;
using namespace lipsynctest;

namespace {

constexpr int kPeriod = 100000;  // 10 ms in 100 ns units

// Guard for the served buffers. It is declared first in each test that uses it, so its destructor
// runs last, after the arena and adaptor built below it are gone. Without it one test's models
// would still be served to the next.
struct Served
{
    ~Served() { LipSyncConfigAdaptor::ClearServed(); }
};

// One decoded stretch: a model's letter with its first and last frame, counted from 1 and both
// inclusive, so a three-frame segment from the start is A[1,3].
struct Segment
{
    char label;
    int first, last;
    bool operator==(const Segment& o) const { return label == o.label && first == o.first && last == o.last; }
};

std::ostream& operator<<(std::ostream& os, const Segment& s)
{
    return os << s.label << "[" << s.first << "," << s.last << "]";
}

// A loop of models named A, B, ... through the bigram p (models x models;
// the ENTER and EXIT rows complete it).
void serveLoop(const std::vector<ModelSpec>& models, const std::vector<std::vector<float>>& p)
{
    // Model m is served under the single letter 'A' + m, and the same character code labels its
    // bigram row and column. The order of codes must therefore match the order of rows built
    // below.
    const std::size_t M = models.size();
    std::string list, alts;
    std::vector<int> codes;
    for (std::size_t m = 0; m < M; ++m) {
        const std::string name(1, char('A' + m));
        list += name + "\n";
        alts += (m ? " | " : "") + name;
        codes.push_back('A' + int(m));
        LipSyncConfigAdaptor::Serve(name, Bytes(ModelFloats(models[m])));
    }
    codes.push_back(-1);
    codes.push_back(-2);
    // Each row needs M + 2 columns, one per code. The two appended zeros give a model no
    // probability of moving to code -1 or -2.
    std::vector<std::vector<float>> rows;
    for (const auto& r : p) {
        auto row = r;
        row.push_back(0.0f);
        row.push_back(0.0f);
        rows.push_back(row);
    }
    rows.push_back(std::vector<float>(M + 2, 0.0f));
    // Entry is uniform, 0.5 each for two models. bruteForce sends no entry row to the reference,
    // so a biased start here would make the two searches solve different problems.
    for (std::size_t m = 0; m < M; ++m)
        rows.back()[m] = 1.0f / float(M);
    rows.push_back(std::vector<float>(M + 2, 0.0f));
    // The row for code -2 puts its whole mass on the column of code -1, so both added rows sum to
    // one.
    rows.back()[M] = 1.0f;
    LipSyncConfigAdaptor::Serve("reclist", list);
    // For two models the text is "$vsm = A | B;" and then "(<$vsm>)". The angle brackets make the
    // loop, which lets one model follow another until the chunk ends.
    LipSyncConfigAdaptor::Serve("network", "$vsm = " + alts + ";\n(<$vsm>)\n");
    LipSyncConfigAdaptor::Serve("bigram", BigramBytes(codes, rows));
}

// frames x vecSize values.
DataFile makeData(const std::vector<std::vector<float>>& frames)
{
    DataFile df;
    // The vector width comes from the first frame, so all frames must have the same length. With
    // no frames it falls back to one value.
    const int n = frames.empty() ? 1 : int(frames[0].size());
    // The sample size is in bytes, four per float. The parameter kind is the same whatever the
    // width, even for the one-value frames of the small models.
    SpCreate(kPeriod, 4 * n, MFCC_E_D_A, &df);
    for (std::size_t t = 0; t < frames.size(); ++t)
        PutSample(&df, int(t), frames[t].data());
    return df;
}

// Turns durations into frame ranges by keeping a running frame count. Durations of 1200000 and
// 1200000 become [1,12] and [13,24]. The remainder check comes first because the division would
// silently drop a part of a frame.
std::vector<Segment> segmentsOf(const std::vector<OneMouth>& mouths)
{
    std::vector<Segment> out;
    int frame = 0;
    for (const OneMouth& m : mouths) {
        EXPECT_EQ(m.duration % kPeriod, 0);
        const int n = m.duration / kPeriod;
        out.push_back({char(m.mouth), frame + 1, frame + n});
        frame += n;
    }
    return out;
}

// The brute-force best path over the same output probabilities.
std::vector<Segment> bruteForce(const DataFile& df)
{
    // Models and bigram are read back from the initialised decoder, and the scores below come from
    // its own OutP. The comparison thus tests the search alone, but it needs InitDecoder to have
    // run and the arena to be alive.
    HMMList* list = DecoderModels();
    const int M = list->nLogical;
    const int T = df.nSamples;
    const HMMDef* first = list->entries[1].hmm;
    // The state count of the first model stands for all of them, so the models of one test must
    // share it.
    const int N = first->numStates;
    // Row order is a contract with the reference: a header, M x N transition rows, M bigram rows,
    // then M x T score rows. Two five-state models over 24 frames give 1 + 10 + 2 + 48 = 61 rows.
    Rows in{{double(M), double(T), double(N)}};
    for (int m = 1; m <= M; ++m)
        for (int i = 1; i <= N; ++i) {
            std::vector<double> row;
            for (int j = 1; j <= N; ++j)
                row.push_back((*list->entries[m].hmm->transP)[i][j]);
            in.push_back(row);
        }
    const Matrix& bg = *DecoderBigram();
    for (int m = 1; m <= M; ++m) {
        // The bigram is indexed by label id, not by position in the model list, so both subscripts
        // go through the logical name's id.
        std::vector<double> row;
        for (int k = 1; k <= M; ++k)
            row.push_back(bg[list->entries[m].logical->id][list->entries[k].logical->id]);
        in.push_back(row);
    }
    Streams obs;
    MakeStreams(&obs, first->swidth);
    for (int m = 1; m <= M; ++m)
        for (int t = 0; t < T; ++t) {
            GetStreams(&df, t, obs);
            std::vector<double> row;
            // States 1 and N get no output score, which leaves N - 2 values in a row, three for a
            // five-state model.
            for (int i = 2; i < N; ++i)
                row.push_back(OutP(obs, list->entries[m].hmm, i));
            in.push_back(row);
        }
    FreeStreams(&obs);
    std::vector<Segment> out;
    // A reference row holds a model index from 0 and a frame range used as it stands: 1, 13, 24
    // becomes B[13,24].
    for (const auto& r : RunReference("viterbi", in))
        out.push_back({char('A' + int(r.at(0))), int(r.at(1)), int(r.at(2))});
    return out;
}

// Records what the decoder reports and can ask it to stop. A false return from StepTo is the stop
// request: with stopAt 25, frames 1 to 24 return true and frame 25 false, so steps ends at 25.
// Zero lets the decode run to the end.
class CountingProgress : public DecodeProgress
{
public:
    explicit CountingProgress(int stopAt = 0) : m_stopAt(stopAt) {}
    void SetMax(int frames) override { max = frames; }
    bool StepTo(int frame) override
    {
        ++steps;
        last = frame;
        return m_stopAt == 0 || frame < m_stopAt;
    }
    // The maximum starts at -1, a value no frame count can have, so a SetMax that was not called
    // shows up in the checks.
    int max = -1, steps = 0, last = 0;

private:
    int m_stopAt;
};

// Plain copies of what a decode produced, so that tests can look at them after the arena and the
// models are gone.
struct Decoded
{
    int result = 0;
    std::vector<Segment> segments;
    std::vector<Segment> reference;
    std::string console;
    long long total = 0;
};

// Runs one whole decode on a fresh arena. The order matters: models are served before InitDecoder
// loads them, the arena exists before anything is allocated, and the reference is computed while
// the models are still loaded.
Decoded decode(const std::vector<ModelSpec>& models, const std::vector<std::vector<float>>& bigram,
               const std::vector<std::vector<float>>& frames, bool withReference)
{
    Served served;
    serveLoop(models, bigram);
    Decoded d;
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    DataFile df = makeData(frames);
    std::vector<OneMouth> mouths;
    CountingProgress progress;
    // Standard output is captured around MatchData alone, so the console text holds the decoder's
    // own messages and nothing from setup or the reference run.
    testing::internal::CaptureStdout();
    d.result = MatchData(&df, mouths, &progress);
    d.console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(progress.max, int(frames.size()));
    // One StepTo call is expected per frame, even when no path survives to the end.
    EXPECT_EQ(progress.steps, int(frames.size()));
    d.segments = segmentsOf(mouths);
    for (const OneMouth& m : mouths)
        d.total += m.duration;
    if (withReference)
        d.reference = bruteForce(df);
    DisposePLR();
    return d;
}

std::vector<std::vector<float>> randomFrames(std::mt19937& rng, int T, int n)
{
    std::normal_distribution<float> g(0.0f, 1.5f);
    std::vector<std::vector<float>> f(static_cast<std::size_t>(T), std::vector<float>(static_cast<std::size_t>(n)));
    for (auto& fr : f)
        for (auto& v : fr)
            v = g(rng);
    return f;
}

// Builds M rows that each sum to one. With zeros set, an entry is blocked about one time in three,
// except the one for the next model (i + 1) % M. For two models, row 0 can lose A to A but keeps A
// to B.
std::vector<std::vector<float>> randomBigram(std::mt19937& rng, int M, bool zeros)
{
    std::uniform_real_distribution<float> u(0.05f, 1.0f);
    std::vector<std::vector<float>> p(static_cast<std::size_t>(M), std::vector<float>(static_cast<std::size_t>(M)));
    for (int i = 0; i < M; ++i) {
        float sum = 0;
        for (int j = 0; j < M; ++j) {
            // Some transitions blocked, never a whole row.
            p[std::size_t(i)][std::size_t(j)] = zeros && j != (i + 1) % M && rng() % 3 == 0 ? 0.0f : u(rng);
            sum += p[std::size_t(i)][std::size_t(j)];
        }
        // The entry that is never blocked is at least 0.05, so the sum cannot be zero here.
        for (auto& v : p[std::size_t(i)])
            v /= sum;
    }
    return p;
}

TEST(LipsyncDecoder, SegmentsEqualTheBruteForceBestPath)
{
    int multiSegment = 0;
    // The seed picks the model shape as well as the data. Seed 6, for instance, gives full
    // covariances, two streams of width 1, one mixture and a bigram with blocked transitions. A
    // failing seed can be rerun alone, since the generator restarts for each.
    for (unsigned seed = 1; seed <= 14; ++seed) {
        std::mt19937 rng(seed);
        // Between 3 and 60 frames, with two or three models.
        const int T = 3 + int(rng() % 58);
        const int M = 2 + int(rng() % 2);
        const bool full = seed % 2 == 0;
        const std::vector<int> widths = seed % 3 == 0 ? std::vector<int>{1, 1} : std::vector<int>{1};
        const int nMix = 1 + int(seed % 3);
        std::vector<ModelSpec> models;
        for (int m = 0; m < M; ++m)
            models.push_back(RandomModel(rng, widths, nMix, full));
        const auto bigram = randomBigram(rng, M, seed % 4 != 1);
        const auto frames = randomFrames(rng, T, int(widths.size()));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(T) + " frames");
        const Decoded d = decode(models, bigram, frames, true);
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.segments, d.reference);
        // A chunk on which no path survives has no segments on either side; the comparison above
        // covers that case, and there is no duration to add up.
        if (!d.segments.empty()) {
            EXPECT_EQ(d.total, (long long)T * kPeriod);
        }
        multiSegment += d.segments.size() > 1;
    }
    EXPECT_GE(multiSegment, 5);  // the cases do cross model boundaries
}

// Two sharply different one-dimensional models: A near -3, B near +3.
std::vector<ModelSpec> sharpPair(float stay)
{
    // Five states with three emitting ones, all with the same mean, so the data tell the two
    // models apart but not the states within one. The stay value sets how costly it is to linger.
    std::vector<ModelSpec> models;
    for (float centre : {-3.0f, 3.0f}) {
        ModelSpec m;
        for (int i = 0; i < 3; ++i) {
            MixSpec mx;
            mx.mean = {centre};
            mx.var = {0.5f};
            m.states.push_back(StateSpec{{StreamSpec{{mx}}}, {}});
        }
        m.trans = LeftToRight(5, {stay});
        models.push_back(m);
    }
    return models;
}

// Expands runs of a constant into one-value frames: {-3, 12} and {3, 12} give 24 frames, the first
// twelve at -3.
std::vector<std::vector<float>> steps(std::initializer_list<std::pair<float, int>> parts)
{
    std::vector<std::vector<float>> f;
    for (const auto& [v, n] : parts)
        for (int k = 0; k < n; ++k)
            f.push_back({v});
    return f;
}

TEST(LipsyncDecoder, BigramDecidesWhichModelsFollow)
{
    const auto aThenB = steps({{-3.0f, 12}, {3.0f, 12}});
    const auto aThenLongerB = steps({{-3.0f, 12}, {3.0f, 15}});
    const auto allA = steps({{-3.0f, 30}});
    // A low stay value favours short passes: one more frame in a state costs ln 0.05, about -3,
    // while moving on costs almost nothing. That is what pushes the two all-A cases to leave the
    // model and enter another, or the same one again.
    const struct
    {
        const char* what;
        float stay;
        std::vector<std::vector<float>> bigram;
        std::vector<std::vector<float>> frames;
        std::vector<Segment> expected;  // empty: checked by the rule below
        bool noAThenB;
        bool noRepeat;
    } cases[] = {
        {"A to B allowed", 0.5f, {{0.5f, 0.5f}, {0.5f, 0.5f}}, aThenB, {{'A', 1, 12}, {'B', 13, 24}}, false, false},
        {"A to B blocked", 0.6f, {{1.0f, 0.0f}, {0.5f, 0.5f}}, aThenLongerB, {}, true, false},
        {"A may follow itself", 0.05f, {{1.0f, 0.0f}, {0.5f, 0.5f}}, allA, {}, false, false},
        {"no model follows itself", 0.05f, {{0.0f, 1.0f}, {1.0f, 0.0f}}, allA, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(sharpPair(c.stay), c.bigram, c.frames, true);
        EXPECT_EQ(d.segments, d.reference);
        ASSERT_FALSE(d.segments.empty());
        EXPECT_EQ(d.total, (long long)c.frames.size() * kPeriod);
        if (!c.expected.empty()) {
            EXPECT_EQ(d.segments, c.expected);
        }
        // The rules look at neighbouring pairs, so the scan starts at the second segment and a
        // single segment passes.
        for (std::size_t i = 1; i < d.segments.size(); ++i) {
            if (c.noAThenB) {
                EXPECT_FALSE(d.segments[i - 1].label == 'A' && d.segments[i].label == 'B');
            }
            if (c.noRepeat) {
                EXPECT_NE(d.segments[i - 1].label, d.segments[i].label);
            }
        }
        // A pass takes at least three frames, one per emitting state, so 30 frames hold at most
        // ten segments. At least five are asked for. Merging neighbours with equal labels would
        // leave just one.
        if (std::string(c.what) == "A may follow itself") {
            // Each pass through A is its own segment.
            EXPECT_GE(d.segments.size(), 5u);
            for (const Segment& s : d.segments)
                EXPECT_EQ(s.label, 'A');
        }
    }
}

// The two models score exactly alike, so each comparison between them is a tie. The decoder must
// keep the first candidate on equal scores, as the reference does; replacing it on a tie would
// make B appear.
TEST(LipsyncDecoder, TiesGoToTheFirstModel)
{
    // Two identical models: every path through A has its twin through B.
    std::mt19937 rng(12);
    const ModelSpec twin = RandomModel(rng, {1}, 2, false);
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 data(seed);
        const auto frames = randomFrames(data, 20 + int(seed) * 7, 1);
        const Decoded d = decode({twin, twin}, {{0.5f, 0.5f}, {0.5f, 0.5f}}, frames, true);
        ASSERT_FALSE(d.segments.empty());
        EXPECT_EQ(d.segments, d.reference);
        for (const Segment& s : d.segments)
            EXPECT_EQ(s.label, 'A');
    }
}

// A path must spend at least one frame in each of the three emitting states before it can leave
// the model, so one or two frames cannot finish. That is not an error: the result is still 0, with
// no segments and a warning on standard output.
TEST(LipsyncDecoder, ChunksShorterThanAModelGiveNoSegment)
{
    for (int T : {1, 2, 3}) {
        SCOPED_TRACE(T);
        const Decoded d = decode(sharpPair(0.5f), {{0.5f, 0.5f}, {0.5f, 0.5f}}, steps({{-3.0f, T}}), false);
        EXPECT_EQ(d.result, 0);
        if (T < 3) {
            EXPECT_TRUE(d.segments.empty());
            EXPECT_EQ(d.console, "nul: WARNING No tokens survived to end of input for nil\n");
        } else {
            // Three frames are just enough: one per state, 3 x 100000 = 300000 units, and no
            // warning.
            EXPECT_EQ(d.segments, (std::vector<Segment>{{'A', 1, 3}}));
            EXPECT_EQ(d.total, 300000);
            EXPECT_TRUE(d.console.empty());
        }
    }
}

TEST(LipsyncDecoder, PathRecordsStayBoundedOverLongChunks)
{
    Served served;
    std::mt19937 rng(42);
    std::vector<ModelSpec> models;
    for (int m = 0; m < 3; ++m)
        models.push_back(RandomModel(rng, {1}, 2, false));
    serveLoop(models, randomBigram(rng, 3, false));
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    DataFile df = makeData(randomFrames(rng, 20000, 1));
    std::vector<OneMouth> mouths;
    // The progress object is optional; a null pointer is passed here.
    ASSERT_EQ(MatchData(&df, mouths, nullptr), 0);
    EXPECT_GT(mouths.size(), 100u);
    long long total = 0;
    for (const OneMouth& m : mouths)
        total += m.duration;
    // The sum is 2000000000, close to the limit of a 32-bit int, so it is kept in 64 bits.
    EXPECT_EQ(total, 20000LL * kPeriod);
    // Collected every 400 new records: what is held is the best path's
    // records plus at most one collection's worth, never all ever created.
    EXPECT_GT(PLRsCreated(), 5 * PLRsAllocated());
    // One collection per 400 records, less one for the last incomplete batch: 4000 records need at
    // least 9.
    EXPECT_GE(GarbageCollections(), PLRsCreated() / 400 - 1);
    EXPECT_LE(PLRsMostInUse(), int(mouths.size()) + 400 + 50);
    // The pool grows to its peak use and no further, which holds as long as collected records are
    // reused before new ones are allocated.
    EXPECT_EQ(PLRsAllocated(), PLRsMostInUse());
    const std::size_t before = arena.BlockCount();
    DisposePLR();
    EXPECT_EQ(PLRsAllocated(), 0);
    // DisposePLR must hand its blocks back to the arena at once, not leave them until the arena is
    // destroyed.
    EXPECT_LT(arena.BlockCount(), before);
}

TEST(LipsyncDecoder, CancelledChunkReturnsAtOnceAndFreesItsRecords)
{
    Served served;
    serveLoop(sharpPair(0.5f), {{0.5f, 0.5f}, {0.5f, 0.5f}});
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    InitDecoder(adaptor);
    DataFile df = makeData(steps({{-3.0f, 20}, {3.0f, 20}}));
    std::vector<OneMouth> mouths;
    for (int stopAt : {1, 25}) {
        SCOPED_TRACE(stopAt);
        CountingProgress progress(stopAt);
        EXPECT_EQ(MatchData(&df, mouths, &progress), -1);
        // Decoding ends on the very frame whose StepTo returned false, with no further calls.
        EXPECT_EQ(progress.steps, stopAt);
        EXPECT_TRUE(mouths.empty());
        // The cancelled call has to release its path records itself, as nothing here calls
        // DisposePLR in between.
        EXPECT_EQ(PLRsAllocated(), 0);
    }
    // The next chunk decodes as if nothing had happened.
    CountingProgress progress;
    // The same decoder and the same vector are used again without another InitDecoder, so token or
    // path state left over from the cancelled runs would change this result.
    EXPECT_EQ(MatchData(&df, mouths, &progress), 0);
    EXPECT_EQ(segmentsOf(mouths), (std::vector<Segment>{{'A', 1, 20}, {'B', 21, 40}}));
}

TEST(LipsyncDecoder, FullSizeRunLeavesNothingBehind)
{
    Served served;
    std::mt19937 rng(8);
    // Eight models under their own letters, unlike the consecutive ones of serveLoop. The record
    // list and the network are not served here.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X"})
        LipSyncConfigAdaptor::Serve(name, Bytes(ModelFloats(FullSizeModel(rng))));
    // Ten codes, eight models plus -1 and -2. Every row spreads its mass evenly over the models, 8
    // x 0.125 = 1, and leaves the last two columns at zero.
    std::vector<std::vector<float>> p(10, std::vector<float>(10, 0.0f));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 8; ++j)
            p[std::size_t(i)][std::size_t(j)] = 0.125f;
    LipSyncConfigAdaptor::Serve("bigram", BigramBytes({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'X', -1, -2}, p));
    {
        // The inner scope exists to destroy the adaptor and then the arena before the checks at
        // the end, which look at what remains after both.
        LipsyncMemoryManager arena;
        InitShell(1, std::vector<const char*>{"nul"}.data());
        LipSyncConfigAdaptor adaptor;
        InitDecoder(adaptor);
        const auto insts = PhoneInstances();
        ASSERT_EQ(insts.size(), 8u);
        for (const _PhoneInstance* pi : insts)
            EXPECT_EQ(pi->kind, PI_FREE);
        DataFile df = makeData(randomFrames(rng, 60, 27));
        std::vector<OneMouth> mouths;
        CountingProgress progress;
        ASSERT_EQ(MatchData(&df, mouths, &progress), 0);
        for (const _PhoneInstance* pi : insts)
            EXPECT_TRUE(pi->active);  // all eight from frame 1 on
        ASSERT_FALSE(mouths.empty());
        // The start value 0LL makes the addition 64-bit; 60 frames give 6000000 units.
        EXPECT_EQ(std::accumulate(mouths.begin(), mouths.end(), 0LL,
                                  [](long long s, const OneMouth& m) { return s + m.duration; }),
                  60LL * kPeriod);
        for (const OneMouth& m : mouths)
            EXPECT_NE(std::string("ABCDEFGX").find(char(m.mouth)), std::string::npos);
        DisposePLR();
        SpClose(&df);
    }
    // Module state back at its defaults; every block went with the arena.
    EXPECT_FALSE(DecoderInitialised());
    EXPECT_EQ(DecoderModels(), nullptr);
    EXPECT_EQ(DecoderNetwork(), nullptr);
    EXPECT_EQ(LabelCount(), 0);
    EXPECT_EQ(modelReader.vecSize, 0);
    EXPECT_EQ(tgtPK, ANON);
    EXPECT_STREQ(ProgramName(), "nul");
    // The instance pointer must be cleared as well, or it would go on pointing at a destroyed
    // manager.
    EXPECT_EQ(LipsyncMemoryManager::m_instance, nullptr);
}

} // namespace
