// The recogniser's arena: block copies, module state put back and blocks
// freed at the close, reports that warn or throw, file-name helpers.
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_Maths.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_Network.h"
#include "media/lipsync/LS_ParmData.h"
#include "media/lipsync/LS_RecState.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lipsync;

namespace {

// Exercises the arena as the lifetime of one recogniser run. An open LipsyncMemoryManager
// publishes itself in m_instance, which is how objects such as Vector and Matrix find their
// storage, and its destructor frees what they left and puts the modules' globals back. The tests
// therefore open an arena in an inner scope, dirty the shared state, and look at the globals after
// the scope ends. The name in this array reaches the report code through InitShell and becomes the
// "nul: " in front of warnings and errors. The file-name and format helpers at the end run without
// an arena.
const char* const kNul[] = {"nul"};

TEST(LipsyncArena, ReallocKeepsTheSmallerOfOldAndNewSize)
{
    LipsyncMemoryManager arena;
    auto* p = static_cast<unsigned char*>(arena.malloc(20));
    for (int i = 0; i < 20; ++i)
        p[i] = static_cast<unsigned char>(i + 1);

    auto* q = static_cast<unsigned char*>(arena.realloc(p, 8));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(q[i], i + 1);
    EXPECT_EQ(arena.BlockCount(), 1u);  // p went back to the arena

    auto* r = static_cast<unsigned char*>(arena.malloc(20));
    std::memcpy(r, "abcdefghijklmnopqrst", 20);
    auto* s = static_cast<unsigned char*>(arena.realloc(r, 40));
    EXPECT_EQ(std::memcmp(s, "abcdefghijklmnopqrst", 20), 0);
    // The count is in bytes asked for: q's 8 and s's 40, with the 20 of p and of r already taken
    // off.
    EXPECT_EQ(arena.BytesHeld(), 8u + 40u);

    auto* z = static_cast<unsigned char*>(arena.calloc(5, 7));
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(z[i], 0);
    EXPECT_EQ(arena.calloc(~0ul / 2, 4), nullptr);  // overflow refused, no wrap
    arena.free(nullptr);
}

TEST(LipsyncArena, CloseRestoresModuleDefaultsAndFreesWhatIsLeft)
{
    // Holds only if no earlier test in the process left an arena open.
    EXPECT_EQ(LipsyncMemoryManager::m_instance, nullptr);
    {
        LipsyncMemoryManager arena;
        EXPECT_EQ(LipsyncMemoryManager::m_instance, &arena);
        InitShell(1, kNul);
        // A run that changes every module.
        pOrder = 24;
        nParms = 12;
        fDur = 32.0f;
        preEmp = 0.0f;
        escale = 0.5f;
        decoderSettings.pruning = true;
        decoderSettings.beam = 200.0f;
        decoderSettings.gramScale = 5.0f;
        decoderSettings.labExt = "lab";
        decoderSettings.stripContext = false;
        // True enters a missing label, while false just looks it up; the lookup of "A" after the
        // close relies on that to see an empty table.
        GetLabId("A", true);
        GetLabId("B", true);
        labelFormat = 7;
        labelStartTimes = true;
        modelReader.vecSize = 27;
        netParser.line = "(<$vsm>)";
        tgtPK = MFCC_E_D_A;
        GenHamWindow(200);
        std::vector<short> speech(400, 100);
        DataFile out;
        // The length is in bytes, so 400 samples are passed as 800.
        LipSyncEnc(speech.data(), int(speech.size() * 2), &out);
        // Shows that the front end really ran; without it the zero frame count after the close
        // would prove nothing.
        EXPECT_GT(frontEnd.nFrames, 0);
        // Left for the close: the data file, vectors and raw blocks.
        new Vector(50);
        arena.malloc(1000);
        EXPECT_GT(arena.BlockCount(), 5u);
    }
    EXPECT_EQ(LipsyncMemoryManager::m_instance, nullptr);
    EXPECT_EQ(pOrder, 30);
    EXPECT_EQ(nParms, 8);
    EXPECT_EQ(fDur, 25.0f);
    EXPECT_EQ(fPeriod, 10.0f);
    EXPECT_EQ(preEmp, 0.9375f);
    EXPECT_EQ(escale, 1.0f);
    EXPECT_EQ(frontEnd.nFrames, 0);
    EXPECT_EQ(frontEnd.fftN, 0);
    EXPECT_EQ(HammingLength(), 0);
    const DecoderSettings defaults;
    EXPECT_FALSE(decoderSettings.pruning);
    EXPECT_EQ(decoderSettings.beam, 0.0f);
    EXPECT_EQ(decoderSettings.penalty, 0.0f);
    EXPECT_FALSE(decoderSettings.fixedPenalty);
    EXPECT_EQ(decoderSettings.gramScale, 1.0f);
    EXPECT_EQ(decoderSettings.tmThresh, 10.0f);
    EXPECT_TRUE(decoderSettings.stripContext);
    EXPECT_FALSE(decoderSettings.align);
    EXPECT_EQ(decoderSettings.labExt, "rec");
    EXPECT_TRUE(decoderSettings.hmmExt.empty());
    EXPECT_TRUE(decoderSettings.labDir.empty());
    EXPECT_EQ(LabelCount(), 0);
    EXPECT_EQ(GetLabId("A", false), nullptr);
    EXPECT_EQ(labelFormat, 2);
    EXPECT_FALSE(labelStartTimes);
    EXPECT_EQ(modelReader.vecSize, 0);
    EXPECT_TRUE(netParser.line.empty());
    EXPECT_EQ(tgtPK, ANON);
    EXPECT_EQ(parmFormat, 2);
    // The next run starts from the defaults: one label is label 1 again.
    LipsyncMemoryManager again;
    EXPECT_EQ(LabelCount(), 0);
    // "A" and "B" took ids in the run before, so id 0 here shows that the numbering restarted
    // along with the table.
    EXPECT_EQ(GetLabId("X", true)->id, 0);
    EXPECT_EQ(LabelCount(), 1);
    EXPECT_EQ(GetLabId("X", true), GetLabId("X", false));
}

TEST(LipsyncArena, WarningPrintsOnStandardOutputAndReturns)
{
    LipsyncMemoryManager arena;
    InitShell(1, kNul);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A negative code makes the report a warning, so control comes back here. The unknown %q
    // prints nothing, which leaves the closing bracket right after 2.000000e+00.
    Error(-340, "Label %s at %d ignored (%f, %e%q)", "X", 3, 0.5, 2.0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "nul: WARNING Label X at 3 ignored (0.500000, 2.000000e+00)\n");
    EXPECT_EQ(err, "");
}

TEST(LipsyncArena, ErrorThrowsWithStatusAndLeavesTheArenaClosed)
{
    testing::internal::CaptureStderr();
    try {
        // Declared inside the try block so that unwinding destroys it before the handler runs; the
        // checks after the handler then see a closed arena and pOrder back at 30 from 12.
        LipsyncMemoryManager arena;
        InitShell(1, kNul);
        pOrder = 12;
        Matrix* m = new Matrix(2, 2);  // left for the close to free
        (*m)[1][1] = 1;
        (*m)[1][2] = 2;
        (*m)[2][1] = 2;
        (*m)[2][2] = 4;
        // Elements count from 1, and the determinant is 1 * 4 - 2 * 2 = 0, so the decomposition
        // fails with status 9.
        CovDet(*m);
        FAIL() << "a singular matrix went through";
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 9);
        EXPECT_STREQ(e.what(), "LUDecompose: Matrix is Singular");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "nul: ERROR LUDecompose: Matrix is Singular\nABORTED [9]\n");
    EXPECT_EQ(LipsyncMemoryManager::m_instance, nullptr);
    EXPECT_EQ(pOrder, 30);
}

TEST(LipsyncArena, OneRunAtATime)
{
    LipsyncMemoryManager arena;
    void* p = arena.malloc(16);
    testing::internal::CaptureStderr();
    try {
        // The constructor throws, so no destructor runs for second, and the first arena must stay
        // registered with its block intact.
        LipsyncMemoryManager second;
        ADD_FAILURE() << "two arenas open";
    } catch (const LipsyncException& e) {
        EXPECT_EQ(e.Status(), 999);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(LipsyncMemoryManager::m_instance, &arena);
    EXPECT_EQ(arena.BlockCount(), 1u);
    // A block that is not the arena's is never freed by it.
    alignas(16) unsigned char foreign[64] = {};
    // Pointing 16 bytes in keeps memory of the array on both sides, so a look at bytes just before
    // the pointer stays in bounds.
    arena.Dealloc(foreign + 16);
    EXPECT_EQ(arena.BlockCount(), 1u);
    arena.free(p);
    EXPECT_EQ(arena.BlockCount(), 0u);
}

TEST(LipsyncArena, ObjectsNeedAnOpenArena)
{
    testing::internal::CaptureStderr();
    // Creating an object without an arena throws, whereas the raw ArenaMalloc below returns null.
    EXPECT_THROW(new Vector(3), LipsyncException);
    testing::internal::GetCapturedStderr();
    ArenaFree(nullptr);
    EXPECT_EQ(ArenaMalloc(10), nullptr);
}

TEST(LipsyncArena, NameHelpers)
{
    struct Case
    {
        const char* file;
        // Null keeps the file's own folder; a given one replaces it, with a slash added when it
        // lacks one, so "x" and "out/" both join correctly.
        const char* folder;
        // Null keeps the extension, an empty string removes it together with its dot, and other
        // text replaces or adds it.
        const char* extension;
        const char* made;
    };
    const Case cases[] = {
        {"dir/a.b", nullptr, nullptr, "dir/a.b"},
        {"a", "x", "y", "x/a.y"},
        {"dir/a.b", "out/", nullptr, "out/a.b"},
        {"dir/a.b", nullptr, "rec", "dir/a.rec"},
        {"a.b", "", "", "a"},
        {"d.x/a", nullptr, "lab", "d.x/a.lab"},
        {"/abs/v.1.wav", "tmp", nullptr, "tmp/v.1.wav"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(MakeFN(c.file, c.folder, c.extension, out), c.made) << c.file;
    }
    struct Split
    {
        const char* path;
        const char* name;
        const char* base;
        const char* folder;
        const char* ext;
    };
    // Folder plus name gives the path back in every row. A dot counts only after the last slash,
    // so "d.x/a" has no extension, and the last dot wins, so "/v.1.wav" splits into "/v.1" and
    // "wav".
    const Split splits[] = {
        {"dir/sub/a.b", "a.b", "dir/sub/a", "dir/sub/", "b"},
        {"a", "a", "a", "", ""},
        {"d.x/a", "a", "d.x/a", "d.x/", ""},
        {"/v.1.wav", "v.1.wav", "/v.1", "/", "wav"},
        {"dir/", "", "dir/", "dir/", ""},
    };
    for (const Split& s : splits) {
        std::string out;
        EXPECT_EQ(NameOf(s.path, out), s.name) << s.path;
        EXPECT_EQ(BaseOf(s.path, out), s.base) << s.path;
        EXPECT_EQ(PathOf(s.path, out), s.folder) << s.path;
        EXPECT_EQ(ExtnOf(s.path, out), s.ext) << s.path;
    }
}

TEST(LipsyncArena, ReportFormats)
{
    EXPECT_EQ(FormatReport("grow to %ld bytes", 93636L), "grow to 93636 bytes");
    // The unknown %z is dropped without using up an argument, so 5 still reaches %d.
    EXPECT_EQ(FormatReport("%c%c %z%d", 'o', 'k', 5), "ok 5");
    EXPECT_EQ(FormatReport("100%% %s", "sure"), "100% sure");
}

} // namespace
