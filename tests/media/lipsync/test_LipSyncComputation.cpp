// The road from sound cells to mouth codes: the frame list of a time list,
// the chunked run over cells with a recording progress double and sounds
// made up here, its failures, and the committed speech fixture through the
// real sound path.
#include "core/settings/UT_MessageHandler.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBuffer.h"
#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_LipSincer.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_SoundConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Mouths = std::vector<LipSincer::OneMouth_t>;

constexpr std::int32_t kSecond = 10000000;  // 100 ns units

// ---- time lists to frames ----

TEST(LipSyncFrames, TimeListsBecomeOneCodePerFrame)
{
    // Codes 1 to 7 are A to G and 8 is X. A label covers its time multiplied by the rate, so a
    // quarter of a second at 12 fps gives 3 codes.
    const struct {
        const char* what;
        Mouths mouths;
        float rate;
        std::vector<int> prefix;  // already in the list, kept
        std::vector<int> expected;
    } cases[] = {
        {"A then X at 24 fps", {{'A', kSecond / 2}, {'X', kSecond / 4}}, 24.0f, {}, [] {
             std::vector<int> v(12, 1);
             v.insert(v.end(), 6, 8);
             return v;
         }()},
        {"two starting in one frame keep the later",
         {{'A', kSecond / 2}, {'B', kSecond / 100}, {'C', kSecond / 2}},
         24.0f,
         {},
         [] {
             // A ends at frame 12. B lasts only 0.24 of a frame, so C, starting at 0.51 s or frame
             // 12.24, falls into the same frame and takes it over. C ends at 24.24, which leaves
             // 12 codes of 3.
             std::vector<int> v(12, 1);
             v.insert(v.end(), 12, 3);
             return v;
         }()},
        {"labels outside A to G are X", {{'D', kSecond / 4}, {'Q', kSecond / 4}}, 12.0f, {}, {4, 4, 4, 8, 8, 8}},
        {"appended after what is there", {{'G', kSecond / 4}}, 12.0f, {5, 5}, {5, 5, 7, 7, 7}},
        {"empty list gives nothing", {}, 24.0f, {}, {}},
        {"empty list keeps the list", {}, 24.0f, {2}, {2}},
    };
    for (const auto& c : cases) {
        std::vector<int> frames = c.prefix;
        LipSincer::TimeList2FrameList(c.mouths, c.rate, frames);
        EXPECT_EQ(frames, c.expected) << c.what;
    }
}

// ---- the road with doubles ----

// Calls in order, as text, and a cancel at a chosen step.
class RecordingProgress : public SE_SoundConverterProgressIntrf {
public:
    void Show() override { calls.push_back("Show"); }
    void Hide() override { calls.push_back("Hide"); }
    void SetBuffNumber(int n) override { calls.push_back("SetBuffNumber " + std::to_string(n)); }
    // Each call opens a new chunk, counted across all cells of a run, so the first chunk is number
    // 1.
    void SetMax(int frames) override
    {
        calls.push_back("SetMax " + std::to_string(frames));
        ++chunks;
    }
    // Returning false asks the run to stop. The default cancelAtChunk of -1 never equals the
    // count, so nothing is cancelled; otherwise the stop comes at frame 10 exactly, and the chosen
    // chunk must report that frame. onStep is called first and may itself ask for another
    // computation.
    bool StepTo(int frame) override
    {
        ++steps;
        if (onStep)
            onStep(chunks, frame);
        return !(cancelAtChunk == chunks && frame == 10);
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        // Searching back from position 0 can match only at the start of the text, which makes this
        // a prefix test.
        for (const std::string& c : calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> calls;
    int chunks = 0;
    long steps = 0;
    int cancelAtChunk = -1;
    std::function<void(int, int)> onStep;
};

// Speech-like sound made up here: voiced bursts with pauses, at any rate.
class MadeUpIterator : public SE_SoundDataIteratorInterface {
public:
    MadeUpIterator(double seconds, bool throws) : m_seconds(seconds), m_throws(throws) {}
    // Starts again from the beginning and fixes the length for the rate asked for. Rounding rather
    // than truncating keeps a length that was given in samples exact after its trip through
    // seconds.
    bool Begin(unsigned long rate, int, int) override
    {
        m_rate = rate;
        m_total = static_cast<unsigned long>(std::lround(m_seconds * double(rate)));
        m_pos = 0;
        return true;
    }
    // On entry frames is the number wanted, on return the number delivered. The last buffer may be
    // short; after it the call returns false with frames at 0.
    bool FillNextBuffer(void* out, unsigned long& frames) override
    {
        // The first buffer still succeeds, so the failure strikes with part of the sound already
        // delivered.
        if (m_throws && m_pos > 0)
            throw std::runtime_error("damaged sound");
        const unsigned long n = std::min(frames, m_total - m_pos);
        auto* s = static_cast<short*>(out);
        for (unsigned long i = 0; i < n; ++i) {
            // Time runs from the start of the sound, not of the buffer, so the samples do not
            // depend on how the reader splits its requests.
            const double t = double(m_pos + i) / double(m_rate);
            // 0.45 s of full level, then 0.25 s at a fiftieth of it. The two sines together stay
            // within 6000 * 1.5 = 9000, which fits a short.
            const double envelope = std::fmod(t, 0.7) < 0.45 ? 1.0 : 0.02;
            const double pitch = 110.0 + 30.0 * std::sin(t * 3.0);
            s[i] = short(6000.0 * envelope * (std::sin(2 * M_PI * pitch * t) + 0.5 * std::sin(2 * M_PI * 3.1 * pitch * t)));
        }
        m_pos += n;
        frames = n;
        return n > 0;
    }
    unsigned long GetSampleCount() const override { return m_total; }

private:
    double m_seconds;
    bool m_throws;
    unsigned long m_rate = 0;
    unsigned long m_total = 0;
    unsigned long m_pos = 0;
};

class MadeUpBuffer : public SE_SoundBufferIntrf {
public:
    // A samples8k other than zero wins over seconds: 128359 samples become 16.044875 s, which
    // MadeUpIterator turns back into 128359 at a rate of 8000. The parameters hide the members of
    // the same name, so the body has to say this->seconds.
    MadeUpBuffer(double seconds, bool throws = false, unsigned long samples8k = 0)
        : SE_SoundBufferIntrf(UT_SharedPtr<SE_SoundData>()), seconds(samples8k ? samples8k / 8000.0 : seconds),
          throws(throws)
    {
        SE_SoundBufferDesc desc;
        desc.m_outTime = float(this->seconds);
        // Far beyond the 960 frames of the longest sound here, so that the length comes from the
        // out time.
        desc.m_stopFrame = 100000;
        SetProperties(desc);
    }
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
    double seconds;
    bool throws;
};

class MadeUpFactory : public SE_SoundBufferFactoryAbstract {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData>, const SE_SoundBufferDesc&) override { return nullptr; }
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData>, int) override { return nullptr; }
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf*) override { return nullptr; }
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf* buffer) override
    {
        // The cast is unchecked, so a buffer that reaches this factory must be a MadeUpBuffer.
        // Each call makes a new iterator, and the factory keeps no pointer to it.
        auto* b = static_cast<MadeUpBuffer*>(buffer);
        return new MadeUpIterator(b->seconds, b->throws);
    }
};

class CountingMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        // Only errors are kept; other messages are answered with the same 1 and leave no trace.
        if (type == kError)
            errors.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> errors;
};

// Puts MadeUpFactory in place of the process-wide sound factory and restores the earlier one in
// TearDown; m_factory dies with the fixture, so the static pointer would otherwise dangle. Served
// model data is cleared before and after, which keeps the damaged data of one test out of the
// next.
class LipSyncRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SE_SoundBufferFactoryAbstract::m_impl;
        SE_SoundBufferFactoryAbstract::m_impl = &m_factory;
        lipsync::LipSyncConfigAdaptor::ClearServed();
    }
    void TearDown() override
    {
        SE_SoundBufferFactoryAbstract::m_impl = m_previous;
        lipsync::LipSyncConfigAdaptor::ClearServed();
        EXPECT_EQ(lipsync::LipsyncMemoryManager::m_instance, nullptr) << "the run's arena stayed open";
        EXPECT_FALSE(LipSyncAlgorithm::IsRunning());
    }
    // A cell holding old codes, so that what a run leaves is visible.
    static AS_DopeSheetSoundCell CellOn(MadeUpBuffer* buffer)
    {
        AS_DopeSheetSoundCell cell(buffer);
        cell.SetLipSyncInfo(0, 6, false);
        cell.SetLipSyncInfo(1, 6, false);
        cell.ValidateLipSync();
        return cell;
    }
    static int Codes(const AS_DopeSheetSoundCell& cell) { return int(cell.GetMouths().size()); }
    // The two 6s from CellOn are the mark: a cell the run never reached still has both, while one
    // that was cleared and not filled has no codes at all.
    static bool Untouched(const AS_DopeSheetSoundCell& cell)
    {
        return cell.GetMouths() == std::vector<char>{6, 6};
    }
    void Run(std::vector<AS_DopeSheetSoundCell*> cells, RecordingProgress& progress, double rate = 24.0)
    {
        LipSyncAlgorithm algorithm;
        algorithm.CoreLipSyncCompute(cells, rate, &progress);
    }

    MadeUpFactory m_factory;
    SE_SoundBufferFactoryAbstract* m_previous = nullptr;
};

TEST_F(LipSyncRoad, AnEmptyListShowsNoWindow)
{
    RecordingProgress progress;
    Run({}, progress);
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(LipSyncRoad, ACellWithoutBufferEndsClearedWithItsFlagOff)
{
    AS_DopeSheetSoundCell cell;
    // The flag is raised beforehand, so finding it off shows that the run did it. The cell still
    // counts in SetBuffNumber, but no SetMax follows because it has no sound to cut into chunks.
    cell.SetLipSyncValidFlag(true);
    RecordingProgress progress;
    Run({&cell}, progress);
    EXPECT_EQ(Codes(cell), 0);
    EXPECT_FALSE(cell.GetLipSyncValidFlag());
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"SetBuffNumber 1", "Show", "Hide"}));
}

// 40 s: chunks of 16, 16 and 8 s (1598, 1598 and 798 analysis frames), the
// estimate 1 + 1 + 1; every chunk's codes start where its audio starts, so
// the cell holds 40 s worth and no half frames are lost at chunk ends.
TEST_F(LipSyncRoad, FortySecondsInThreeChunksStayInStep)
{
    MadeUpBuffer buffer(40.0);
    AS_DopeSheetSoundCell cell = CellOn(&buffer);
    RecordingProgress progress;
    Run({&cell}, progress);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"SetBuffNumber 3", "Show", "SetMax 1598", "SetMax 1598",
                                                        "SetMax 798", "Hide"}));
    // The chunks hold 1598 + 1598 + 798 = 3994 analysis frames, which at 10 ms each cover 39.94 s
    // or 958.56 codes. The 960 expected is 40 * 24, so codes must follow the audio's length and
    // not the count of analysis frames.
    EXPECT_EQ(Codes(cell), 960);
    EXPECT_TRUE(cell.GetLipSyncValidFlag());
    for (char c : cell.GetMouths())
        ASSERT_TRUE(c >= 1 && c <= 8) << int(c);
}

TEST_F(LipSyncRoad, ChunkEndsAndShortTails)
{
    // A full chunk is 16 s, or 128000 samples at 8 kHz, and gives 16 * 24 = 384 codes. The tail of
    // 359 samples holds two whole analysis windows and still adds nothing. The tail of 800 samples
    // ends at 16.1 s, or frame 386.4, which rounds to 386.
    const struct {
        const char* what;
        unsigned long samples;
        int codes;
    } cases[] = {
        {"32 s (two full chunks)", 256000, 768},
        {"one full chunk", 128000, 384},
        {"a final chunk of 359 samples adds no code", 128000 + 359, 384},
        {"a final chunk of 199 samples (no analysis frame)", 128000 + 199, 384},
        {"a final chunk of 800 samples does (to its rounded end)", 128000 + 800, 386},
    };
    for (const auto& c : cases) {
        // The 0.0 is ignored here, because every case gives a sample count above zero.
        MadeUpBuffer buffer(0.0, false, c.samples);
        AS_DopeSheetSoundCell cell = CellOn(&buffer);
        RecordingProgress progress;
        Run({&cell}, progress);
        EXPECT_EQ(Codes(cell), c.codes) << c.what;
    }
}

TEST_F(LipSyncRoad, CancellingInTheSecondOfThreeCells)
{
    MadeUpBuffer a(2.0), b(2.0), c(2.0);
    AS_DopeSheetSoundCell first = CellOn(&a), second = CellOn(&b), third = CellOn(&c);
    RecordingProgress progress;
    // Each 2 s cell fits in one chunk, so chunk 2 is the second cell. The first keeps its 2 * 24 =
    // 48 codes, the second was cleared and stays empty, and the third keeps its old codes; two
    // SetMax calls confirm that it was never begun.
    progress.cancelAtChunk = 2;
    Run({&first, &second, &third}, progress);
    EXPECT_EQ(Codes(first), 48);
    EXPECT_EQ(Codes(second), 0);
    EXPECT_TRUE(Untouched(third));
    EXPECT_EQ(progress.calls.back(), "Hide");
    EXPECT_EQ(progress.Count("SetMax"), 2);
}

TEST_F(LipSyncRoad, AnIteratorThatThrowsSkipsOnlyItsCell)
{
    // Only b throws. Its cell ends cleared, without the old codes or a partial result, and the run
    // goes on to give the third cell its 24.
    MadeUpBuffer a(1.0), b(1.0, true), c(1.0);
    AS_DopeSheetSoundCell first = CellOn(&a), second = CellOn(&b), third = CellOn(&c);
    RecordingProgress progress;
    Run({&first, &second, &third}, progress);
    EXPECT_EQ(Codes(first), 24);
    EXPECT_EQ(Codes(second), 0);
    EXPECT_EQ(Codes(third), 24);
}

// Damaged model data is a fatal recogniser error: the run ends there with
// one message, the cell being computed stays cleared, the later ones are
// not touched, and the arena is closed (checked in TearDown).
TEST_F(LipSyncRoad, AFatalRecogniserErrorEndsTheRunNotTheProgram)
{
    lipsync::LipSyncConfigAdaptor::Serve("A", std::string(64, '\x7f'));
    MadeUpBuffer a(1.0), b(1.0);
    AS_DopeSheetSoundCell first = CellOn(&a), second = CellOn(&b);
    // Declared before the setter, so the handler outlives the object that holds its address.
    CountingMessages messages;
    UT_MsgHandlerSetter setter(&messages);
    RecordingProgress progress;
    Run({&first, &second}, progress);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("Lip-sync"), std::string::npos) << messages.errors[0];
    EXPECT_EQ(Codes(first), 0);
    EXPECT_TRUE(Untouched(second));
    EXPECT_EQ(progress.calls.back(), "Hide");
}

// The progress window pumps events: a computation asked for from inside one
// (a key press reaching the sheet) is refused and changes nothing.
TEST_F(LipSyncRoad, ASecondComputationDuringOneIsRefused)
{
    MadeUpBuffer a(1.0), b(1.0);
    AS_DopeSheetSoundCell first = CellOn(&a), other = CellOn(&b);
    RecordingProgress inner;
    RecordingProgress progress;
    bool asked = false;
    progress.onStep = [&](int, int) {
        if (asked)
            return;
        // Set before the nested call so that it is tried only once, although onStep runs at every
        // step. The nested run gets its own progress, whose empty call list shows that the refusal
        // comes before any window; the outer run must still deliver its 24 codes.
        asked = true;
        LipSyncAlgorithm second;
        second.CoreLipSyncCompute(&other, 24.0, &inner);
    };
    Run({&first}, progress);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(inner.calls.empty());
    EXPECT_TRUE(Untouched(other));
    EXPECT_EQ(Codes(first), 24);
}

TEST(LipSyncConverter, TheRegisteredFactoryMakesTheRecogniser)
{
    // Uses the factory already registered in the program, without the fixture's doubles, so a null
    // instance here means that no converter was registered.
    ASSERT_NE(SE_SoundConverterFactory::_instance, nullptr);
    UT_SharedPtr<SE_SoundConverter> converter = SE_SoundConverterFactory::_instance->Converter();
    EXPECT_NE(dynamic_cast<LipSyncAlgorithm*>(converter.get()), nullptr);
    // A null cell does nothing, not even a window.
    RecordingProgress progress;
    // The cast picks the overload for a single cell.
    converter->CoreLipSyncCompute(static_cast<AS_DopeSheetSoundCell*>(nullptr), 24.0, &progress);
    EXPECT_TRUE(progress.calls.empty());
}

} // namespace
