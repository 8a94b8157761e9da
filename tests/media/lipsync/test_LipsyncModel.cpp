// The model list, the float-token model reader with its checks and
// messages, and the bigram, on models made by the test writer.
#include "LipsyncReference.h"
#include "ModelWriter.h"

#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_HModel.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <sstream>

using namespace lipsync;
using namespace lipsynctest;

namespace {

// Carries the result of one read out of the scope in which its arena lived. The strings are
// copies, so they stay valid after the exception and the arena are gone.
struct Outcome
{
    // Stays 0 when the read throws no LipsyncException, so 0 here means the model was accepted.
    // The case table below uses 0 in another sense.
    int status = 0;
    std::string message;
    std::string console;
};

// Builds the HMMDef in place on arena memory, so it has no matching delete. A LipsyncMemoryManager
// has to be alive first; the callers here declare one above the call.
HMMDef* newHMM()
{
    return new (ArenaCalloc(1, sizeof(HMMDef))) HMMDef();
}

// Reads one model in its own run; the status and message of its refusal.
Outcome readModel(const std::string& bytes)
{
    // Declared before the arena, so it outlives the arena and can be returned after the read's
    // memory is released.
    Outcome out;
    LipsyncMemoryManager arena;
    // GoogleTest allows one stderr capture at a time. The matching GetCapturedStderr stands after
    // the catch block, so it runs for an accepted model and for a refused one.
    testing::internal::CaptureStderr();
    try {
        std::istringstream s(bytes);
        // The name given here turns up in the expected texts, as in "CheckHMM: bad: state 4 has
        // NULL info".
        ReadHMM("bad", s, newHMM());
    } catch (const LipsyncException& e) {
        out.status = e.Status();
        out.message = e.what();
    }
    out.console = testing::internal::GetCapturedStderr();
    return out;
}

// Reseeds with 7 on each call, so repeated calls give the same floats and a test case differs from
// the sound model only by its own edit. The spec, if asked for, is the one behind the returned
// floats: a case can damage it and serialise it again, or edit the float list directly.
std::vector<float> smallModel(ModelSpec* spec = nullptr)
{
    std::mt19937 rng(7);
    ModelSpec m = RandomModel(rng, {1}, 2, false);
    if (spec)
        *spec = m;
    return ModelFloats(m);
}

// One way to damage a model and the refusal it must cause. The maker runs inside the test loop,
// after SCOPED_TRACE has named the case.
struct BrokenCase
{
    const char* what;
    std::function<std::vector<float>()> make;
    // The exact status expected, or 0 for a case where only some positive status is required and
    // the message is not compared.
    int status;
    const char* message;  // the start of the message
};

TEST(LipsyncModel, BrokenModelsAreRefusedWithTheirMessages)
{
    const std::vector<BrokenCase> cases = {
        {"first float not 0", [] { auto f = smallModel(); f[0] = 2; return f; }, 10,
         "<BeginHMM> symbol expected"},
        {"five streams", [] { return std::vector<float>{0, 5, 5, 1, 1, 1, 1, 1}; }, 10, "Stream limit exceeded"},
        {"transition row adding up to 0.98",
         [] {
             ModelSpec m;
             smallModel(&m);
             // The row adds up to 0.5 + 0.48 = 0.98. The spec counts rows from 0 and the message
             // from 1, so trans[1] is reported as Row 2.
             m.trans[1] = {0, 0.5f, 0.48f, 0, 0};
             return ModelFloats(m);
         },
         10, "GetTransMat: Bad Trans Mat Sum in Row 2\n"},
        {"mixture weights adding up to 0.9",
         [] {
             ModelSpec m;
             smallModel(&m);
             // Scaling both weights by 0.9 brings their sum from 1 to about 0.9. The expected text
             // stops after "8.99", so the later digits of the float sum are not pinned.
             for (auto& mx : m.states[0].streams[0].mixes)
                 mx.weight *= 0.9f;
             return ModelFloats(m);
         },
         15, "CheckStream: bad: Mix weights sum 8.99"},
        {"a string symbol", [] { auto f = smallModel(); f.insert(f.begin() + 1, 1.0f); return f; }, 10,
         "GetString: String in a binary stream"},
        {"an unknown code", [] { auto f = smallModel(); f.insert(f.begin() + 1, 27.0f); return f; }, 1,
         "Str2SampKind: Unknown Sample Kind ???"},
        {"another symbol among the options", [] { auto f = smallModel(); f.insert(f.begin() + 1, 19.0f); return f; },
         10, "GetOption: Ilegal Option Symbol"},
        {"a missing state",
         [] {
             ModelSpec m;
             smallModel(&m);
             // The spec holds states 2 to 4 of the five-state model at indices 0 to 2. Dropping
             // the last one therefore leaves state 4 empty.
             m.states.pop_back();
             return ModelFloats(m);
         },
         15, "CheckHMM: bad: state 4 has NULL info"},
        {"a transition matrix of the wrong size",
         [] {
             ModelSpec m;
             smallModel(&m);
             // Only the matrix changes. The model still has five states, so a matrix made for four
             // no longer fits it.
             m.trans = LeftToRight(4, {0.5f});
             return ModelFloats(m);
         },
         15, "Trans Mat Dimensions not 5 x 5"},
        {"a duration without duration kind",
         [] {
             auto f = smallModel();
             // Before the second state: a duration vector.
             for (std::size_t i = 20; i < f.size(); ++i)
                 if (f[i] == 14.0f && f[i + 1] == 3.0f) {
                     f.insert(f.begin() + long(i), {24.0f, 1.0f, 1.0f});
                     // Needed for the loop to end: the insertion moves the matched pair three
                     // places on, where the search would find it again and insert once more,
                     // without limit.
                     break;
                 }
             return f;
         },
         10, "Duration found when NULLD"},
        {"a model cut short", [] { auto f = smallModel(); f.resize(f.size() / 2); return f; }, 0, ""},
        {"a count beyond any size", [] { return std::vector<float>{0, 6, 1e30f}; }, 10, "Vector size -1 out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is read in its own arena with its own stderr capture, so a refused model
        // leaves no memory or console text to the next case.
        const Outcome o = readModel(Bytes(c.make()));
        if (c.status == 0) {
            EXPECT_GT(o.status, 0);  // refused, whatever the point it ran out
            continue;
        }
        EXPECT_EQ(o.status, c.status);
        // rfind with position 0 can match only at the start, so this is a prefix test. It returns
        // 0 on a match and npos otherwise.
        EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << o.message;
    }
}

TEST(LipsyncModel, InputErrorPrintsItsContextBlockBeforeTheReport)
{
    auto f = smallModel();
    // Three floats stay in front of the inserted 1, so the reader has taken four floats, 16 bytes,
    // when it meets the symbol it refuses.
    f.insert(f.begin() + 3, 1.0f);  // a model name among the options
    const Outcome o = readModel(Bytes(f));
    const std::string dashes(40, '-');
    const std::string head = dashes + "\nHModel Input Error - File bad [CurSym 1]\n\n";
    // Fatal on failure, because the next checks measure their offsets from the end of this
    // heading.
    ASSERT_EQ(o.console.rfind(head, 0), 0u) << o.console;
    // The 16 bytes read so far, a newline, the message, the dashes.
    const std::string context = Bytes(std::vector<float>(f.begin(), f.begin() + 4));
    // The context is raw float bytes, and the leading float 0 alone gives four zero bytes. The
    // comparison therefore has to be by std::string length and not as a C string.
    EXPECT_EQ(o.console.substr(head.size(), 16), context);
    EXPECT_NE(o.console.find("\n\nGetString: String in a binary stream\n" + dashes + "\n"), std::string::npos);
    // The closing report carries the text "HMError:" instead of the detailed message, which stands
    // in the block above it. The number in brackets is the status, 10.
    EXPECT_NE(o.console.find("nul: ERROR HMError:\nABORTED [10]\n"), std::string::npos);
}

// The covariance is stored inverted, so ln|C| = -ln|inv C| and the constant becomes n ln 2 pi -
// ln|inv C|. With an identity matrix of order 3 it would be 3 ln 2 pi, about 5.514.
TEST(LipsyncModel, FullMixtureWithoutGConstGetsItFromTheLogDeterminant)
{
    std::mt19937 rng(11);
    ModelSpec m = RandomModel(rng, {3}, 1, true);
    LipsyncMemoryManager arena;
    std::istringstream s(Bytes(ModelFloats(m)));
    HMMDef* h = newHMM();
    ReadHMM("full", s, h);
    const auto& p = m.states[0].streams[0].mixes[0].inv;
    // The reference call gets a single row: the order 3 first, then the matrix rows laid end to
    // end.
    std::vector<double> row{3};
    for (const auto& r : p)
        row.insert(row.end(), r.begin(), r.end());
    const double logDet = RunReference("slogdet", {row}).at(0).at(0);
    const double expected = 3 * std::log(2 * M_PI) - logDet;
    // The spec counts from 0 and the model from 1, with state 2 the first that has densities, so
    // states[0] is svec[2]. The absolute part of the tolerance keeps the check usable when the
    // expected value is close to 0.
    EXPECT_NEAR(h->svec[2].info->pdf[1].spdf[1].mpdf->gConst, expected, 1e-4 * std::fabs(expected) + 1e-5);

    // Diagonal: n ln 2 pi + sum of ln variances.
    ModelSpec d = RandomModel(rng, {2}, 1, false);
    // The second model draws on from the same generator, so its values depend on the full model
    // having been drawn first.
    std::istringstream sd(Bytes(ModelFloats(d)));
    HMMDef* hd = newHMM();
    ReadHMM("diag", sd, hd);
    const auto& v = d.states[1].streams[0].mixes[0].var;
    // states[1] of the spec is svec[3] here. With two unit variances the logarithms vanish and 2
    // ln 2 pi, about 3.676, would remain.
    EXPECT_NEAR(hd->svec[3].info->pdf[1].spdf[1].mpdf->gConst,
                2 * std::log(2 * M_PI) + std::log(double(v[0])) + std::log(double(v[1])), 1e-5);
}

TEST(LipsyncModel, FullSizeModelReads)
{
    std::mt19937 rng(3);
    const ModelSpec m = FullSizeModel(rng);
    const std::string bytes = Bytes(ModelFloats(m));
    // 15292 bytes are 3823 floats. A change in the test writer's output stops the test here,
    // before it can look like a fault of the reader.
    ASSERT_EQ(bytes.size(), 15292u);
    LipsyncMemoryManager arena;
    std::istringstream s(bytes);
    HMMDef* h = newHMM();
    ReadHMM("A", s, h);
    EXPECT_EQ(h->numStates, 5);
    EXPECT_EQ(h->vecSize, 27);
    // Element 0 holds the number of streams and the widths follow from element 1, so swidth[4] is
    // the width of the fourth stream.
    EXPECT_EQ(h->swidth[0], 4);
    EXPECT_EQ(h->swidth[4], 3);
    EXPECT_EQ(h->ckind, FULLC);
    EXPECT_EQ(h->parmKind, MFCC_E_D_A);
    for (int i = 2; i <= 4; ++i)
        for (int st = 1; st <= 4; ++st) {
            // Fatal on failure, since the next line indexes mixture 7.
            ASSERT_EQ(h->svec[i].info->pdf[st].nMix, 7);
            // Compared exactly: a gConst present in the model is taken over as it stands and not
            // computed again. Mixture 7 of the model is index 6 of the spec.
            EXPECT_EQ(h->svec[i].info->pdf[st].spdf[7].mpdf->gConst,
                      m.states[std::size_t(i - 2)].streams[std::size_t(st - 1)].mixes[6].gConst);
        }
    // Transitions are natural logs; the last row and the missing ones log-zero.
    EXPECT_FLOAT_EQ((*h->transP)[1][2], 0.0f);
    EXPECT_FLOAT_EQ((*h->transP)[2][2], std::log(m.trans[1][1]));
    // An exact comparison, because a missing transition gets the constant LZERO and not a computed
    // logarithm.
    EXPECT_EQ((*h->transP)[1][3], float(LZERO));
    EXPECT_EQ((*h->transP)[5][5], float(LZERO));
}

// Clears the served texts when the test ends, including an early return from a failed ASSERT.
// Without it they would still be there for the next test. Declared first in a test, it is
// destroyed last.
struct Served
{
    ~Served() { LipSyncConfigAdaptor::ClearServed(); }
};

TEST(LipsyncModel, EntriesOfOneNameShareOneModel)
{
    Served served;
    std::mt19937 rng(5);
    // The list and the models are served under plain names. Each line of the list is later looked
    // up as the name of a model text.
    LipSyncConfigAdaptor::Serve("list", "A\nA\nB\n");
    LipSyncConfigAdaptor::Serve("A", Bytes(ModelFloats(RandomModel(rng, {1}, 1, false))));
    LipSyncConfigAdaptor::Serve("B", Bytes(ModelFloats(RandomModel(rng, {1}, 2, false))));
    LipsyncMemoryManager arena;
    LipSyncConfigAdaptor adaptor;
    HMMList* list = CreateHMMList("list", adaptor);
    LoadHMMDefs(list, adaptor, nullptr);
    // Entries count from 1, and the checks below index up to 3, so a shorter list has to stop the
    // test here.
    ASSERT_EQ(list->nLogical, 3);
    EXPECT_EQ(list->nPhysical, 2);
    EXPECT_EQ(list->entries[1].hmm, list->entries[2].hmm);
    // Both A entries point at one HMMDef, and its use count records the two of them. B has its
    // own, which gives two physical models for three logical entries.
    EXPECT_EQ(list->entries[1].hmm->nUse, 2);
    EXPECT_NE(list->entries[3].hmm, list->entries[1].hmm);
    EXPECT_STREQ(list->entries[2].logical->name, "A");
    // A line with a single name uses it for both the logical and the physical label. Labels are
    // interned, so comparing pointers is enough.
    EXPECT_EQ(list->entries[2].logical, list->entries[2].physical);
}

TEST(LipsyncModel, ModelsThatDisagreeAreRefused)
{
    Served served;
    std::mt19937 rng(9);
    const std::string first = Bytes(ModelFloats(RandomModel(rng, {1}, 1, false)));
    // Agrees with the first model in width and covariance kind, so the sample kind is the only
    // difference left to refuse.
    ModelSpec otherKind = RandomModel(rng, {1}, 1, false);
    otherKind.sampleKind = false;
    const struct
    {
        std::string second;
        const char* message;
    } cases[] = {
        {Bytes(ModelFloats(RandomModel(rng, {2}, 1, false))), "LoadHMM: HMMs have incompatible vecSizes"},
        {Bytes(ModelFloats(RandomModel(rng, {1}, 1, true))), "LoadHMM: HMMs have different covariance kinds"},
        {Bytes(ModelFloats(otherKind)), "LoadHMM: HMMs have different sample kinds"},
        {std::string(), "HOpen: Cannot open HMM def B"},
    };
    // Serving a name again replaces its text, so each pass loads the same A beside another B.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LipSyncConfigAdaptor::Serve("list", "A\nB\n");
        LipSyncConfigAdaptor::Serve("A", first);
        LipSyncConfigAdaptor::Serve("B", c.second);
        LipsyncMemoryManager arena;
        LipSyncConfigAdaptor adaptor;
        testing::internal::CaptureStderr();
        try {
            LoadHMMDefs(CreateHMMList("list", adaptor), adaptor, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const LipsyncException& e) {
            EXPECT_STREQ(e.what(), c.message);
            // An empty text counts as a model that cannot be opened and gives 3. A real
            // disagreement between models gives 17.
            EXPECT_EQ(e.Status(), c.second.empty() ? 3 : 17);
        }
        // The text is dropped, but the call is needed: it ends the capture before the next pass
        // starts another.
        testing::internal::GetCapturedStderr();
    }
}

// ------------------------------------------------------------ bigram

const std::vector<int> kCodes = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'X', -1, -2};

// Each row adds up to 1, as the bigram reader demands. For n = 10 each entry is 0.1.
std::vector<std::vector<float>> uniformRows(std::size_t n)
{
    return std::vector<std::vector<float>>(n, std::vector<float>(n, 1.0f / float(n)));
}

// LoadBigram refuses names it does not find among the labels, so these must exist first. The last
// two names belong to the codes -1 and -2 in kCodes.
void makeLabels()
{
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "X", "ENTER", "EXIT"})
        GetLabId(name, true);
}

TEST(LipsyncModel, BigramReadsWithItsIndices)
{
    Served served;
    auto rows = uniformRows(10);
    // Gives row A one zero and two halves. The row still adds up to 1, and the test sees both a
    // log-zero and an ordinary logarithm.
    rows[0] = {0.0f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0};
    const std::string bytes = BigramBytes(kCodes, rows);
    // 4 bytes of count and ten rows of 44 bytes, each a label code and ten floats: 4 + 10 * 44 =
    // 444.
    ASSERT_EQ(bytes.size(), 444u);
    LipSyncConfigAdaptor::Serve("bigram", bytes);
    LipsyncMemoryManager arena;
    makeLabels();
    LipSyncConfigAdaptor adaptor;
    Matrix* m = LoadBigram("bigram", adaptor);
    ASSERT_EQ(m->Rows(), 10);
    // Loading gives each label its row number, counted from 1, as its id. ENTER and EXIT come
    // last, as in kCodes, and get 9 and 10.
    EXPECT_EQ(GetLabId("A", false)->id, 1);
    EXPECT_EQ(GetLabId("X", false)->id, 8);
    EXPECT_EQ(GetLabId("ENTER", false)->id, 9);
    EXPECT_EQ(GetLabId("EXIT", false)->id, 10);
    EXPECT_EQ((*m)[1][1], float(LZERO));  // p = 0
    EXPECT_FLOAT_EQ((*m)[1][2], std::log(0.5f));
    EXPECT_FLOAT_EQ((*m)[4][7], std::log(0.1f));
}

TEST(LipsyncModel, BrokenBigramsAreRefusedWithTheirMessages)
{
    Served served;
    auto rows = uniformRows(10);
    auto negative = rows;
    // Lowering one entry by 0.2 and raising the next by 0.2 keeps the row sum at 1, so only the
    // sign check can refuse it. Index 3 is reported as entry 4.
    negative[2][3] = -0.1f;
    negative[2][4] = 0.3f;
    auto short98 = rows;
    // 0.08 in place of 0.1 takes row A down to 0.98.
    short98[0][0] = 0.08f;
    auto repeated = kCodes;
    repeated[3] = 'A';
    auto unknown = kCodes;
    // Q is not among the names that makeLabels creates.
    unknown[5] = 'Q';
    auto eleven = rows;
    eleven.push_back(rows[0]);
    const struct
    {
        const char* what;
        std::string bytes;
        int status;
        const char* message;
    } cases[] = {
        {"9 rows", BigramBytes(kCodes, uniformRows(10)).substr(0, 4 + 9 * 44), 350,
         "ReadBigram: More columns than rows in bigram bigram"},
        {"11 rows", BigramBytes(kCodes, eleven), 350, "ReadBigram: More rows than columns in bigram bigram"},
        {"a repeated label", BigramBytes(repeated, rows), 350, "ReadBigram: Duplicated name A in bigram bigram"},
        {"a negative entry", BigramBytes(kCodes, negative), 350,
         "ReadBigram: In bigram file (bigram), entry 4 for C is -ve (-1.000000e-01)"},
        {"a row adding up to 0.98", BigramBytes(kCodes, short98), 350,
         "ReadBigram: Row A of bigram bigram adds up to 0.980000"},
        {"an unknown label", BigramBytes(unknown, rows), 343,
         "ReadBigram: Label name Q in bigram file bigram is unknown"},
        {"no count", std::string(), 3, "ReadBigram: Cannot open bigram file bigram"},
        {"a count of 0", Bytes({0.0f}), 350, "NumPhn: No nb of bigram probs in bigram"},
        {"a count beyond the data", Bytes({100000.0f, 65.0f}), 350,
         "ReadBigram: More columns than rows in bigram bigram"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LipSyncConfigAdaptor::Serve("bigram", c.bytes);
        LipsyncMemoryManager arena;
        // The labels are made again on each pass, after that pass's arena, because the loader
        // needs them to exist.
        makeLabels();
        LipSyncConfigAdaptor adaptor;
        testing::internal::CaptureStderr();
        try {
            LoadBigram("bigram", adaptor);
            ADD_FAILURE() << "accepted";
        } catch (const LipsyncException& e) {
            EXPECT_EQ(e.Status(), c.status);
            EXPECT_STREQ(e.what(), c.message);
        }
        testing::internal::GetCapturedStderr();
    }
}

TEST(LipsyncModel, AdaptorServesTheCompiledInTextsByExactName)
{
    LipSyncConfigAdaptor adaptor;
    std::istringstream s;
    adaptor.get_stream("reclist", s);
    EXPECT_EQ(s.str(), "A\nB\nC\nD\nE\nF\nG\nX\n");
    // The stream is used again on purpose: the new text has to replace the old one and not follow
    // it.
    adaptor.get_stream("network", s);
    EXPECT_EQ(s.str(), "$vsm = A | B | C | D | E | F | G | X;\n(<$vsm>)\n");
    // The data objects hold the texts with their terminating zero.
    EXPECT_EQ(sizeof LipSyncData::fileNetwork, 48u);
    // Eight letters with a newline each make 16 bytes, and the terminating zero makes 17.
    EXPECT_EQ(sizeof LipSyncData::fileRecList, 17u);
    adaptor.get_stream("Network", s);
    EXPECT_TRUE(s.str().empty());
    float f;
    // An unknown name raises no error in the adaptor. It leaves an empty stream, and a loader
    // notices at its first read.
    EXPECT_FALSE(s.read(reinterpret_cast<char*>(&f), 4));
}

} // namespace
