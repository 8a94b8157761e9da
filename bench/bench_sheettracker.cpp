// The exposure sheet's thumbnail tracker and the sound shift command.
//
// BM_TrackerFullRefresh: 200 columns x 2,000 frames recorded unsettled, then
// MakeAllunSynchCurrent and RemoveCurrent of the front until the queue is
// empty; beside a std::deque plus std::unordered_set queue doing the same
// bookkeeping (queue every unsettled cell once, pop and mark done). Counter
// "vs_deque_set" is the tracker's time over the peer's, in the same run.
//
// BM_ShiftAndUndo500Sounds: a sound element with 500 cells over 10,000
// frames, every cell shifted by 5 frames and the shift undone; beside the
// same moves on a plain vector of (start, stop) pairs. Counter "vs_vector".

#include "core/commands/UT_Command.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "sheetcommands/DC_SoundCommands.h"
#include "sheetcommands/DS_RefreshThumbSys.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// 200 columns by 2,000 frames make 400,000 cells.
constexpr int kColumns = 200;
constexpr int kFrames = 2000;

using Clock = std::chrono::steady_clock;

// The set keeps a cell from being queued twice, and erasing from it marks the cell done. Building
// both containers is timed; destroying them is not, because the clock is read before they go out
// of scope.
double PeerRefreshSeconds(const std::vector<ColRow>& unsettled)
{
    const auto start = Clock::now();
    std::deque<ColRow> queue;
    std::unordered_set<ColRow, ColRowHash> queued;
    for (const ColRow& cell : unsettled)
        if (queued.insert(cell).second)
            queue.push_back(cell);
    size_t done = 0;
    while (!queue.empty()) {
        const ColRow cell = queue.front();
        queue.pop_front();
        if (queued.erase(cell))
            ++done;
    }
    // Makes the count observable, so the compiler may not drop the work that produced it.
    benchmark::DoNotOptimize(done);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TrackerFullRefresh(benchmark::State& state)
{
    std::vector<ColRow> cells;
    for (int c = 0; c < kColumns; ++c)
        for (int f = 0; f < kFrames; ++f)
            cells.emplace_back(f, DopeSheetLevelId(2001 + c));
    double seconds = 0, peer = 0;
    for (auto _ : state) {
        // The loop below empties the tracker, so each iteration needs a new one, filled again.
        DS_RefreshThumbSys tracker;
        for (const ColRow& cell : cells)
            tracker.UpdateGlobal(cell.m_level, cell.m_frame, false);
        // The clock starts after the recording, which is therefore missing from the counter. The
        // time the library itself reports includes the recording and the peer's run.
        const auto start = Clock::now();
        tracker.MakeAllunSynchCurrent();
        ColRow front;
        size_t done = 0;
        while (tracker.GetCurrent(&front)) {
            // GetCurrent hands out the front cell and this call removes it by level and frame; the
            // loop ends when GetCurrent returns false.
            tracker.RemoveCurrent(front.m_level, front.m_frame);
            ++done;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        peer += PeerRefreshSeconds(cells);
        // Compares the number of removals with the number of recorded cells, so a lost or repeated
        // cell fails the run and not just the ratio.
        if (done != cells.size())
            state.SkipWithError("the tracker did not renew every cell once");
    }
    state.counters["cells"] = static_cast<double>(cells.size());
    // Both sums cover the same iterations, so no division by their number is needed: 0.5 means
    // half the peer's time.
    state.counters["vs_deque_set"] = seconds / peer;
}
BENCHMARK(BM_TrackerFullRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);

// Buffers that only hold their placement.
class PlainBuffer : public SE_SoundBufferIntrf {
public:
    using SE_SoundBufferIntrf::SE_SoundBufferIntrf;
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    // Reports that there is no waveform and leaves the output arguments untouched.
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 60; }
};

class PlainBuffers : public SE_SoundBufferFactoryAbstract {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) override
    {
        auto* buffer = new PlainBuffer(data);
        buffer->SetProperties(desc);
        return buffer;
    }
    // The integer is ignored and the buffer starts with a default description.
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int) override { return Create(data, SE_SoundBufferDesc()); }
    // The copy shares the sound data of the original and takes over its properties.
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* buffer) override { return Create(buffer->GetSoundData(), buffer->GetProperties()); }
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf*) override { return new SE_SoundDataIteratorInterface; }
};

// The cells come by value, so every call starts from unshifted pairs, and the copy is made before
// the clock starts.
double PeerShiftSeconds(std::vector<std::pair<int, int>> cells)
{
    const auto start = Clock::now();
    // The second pass undoes the first, with its range moved along by 5: the pair (20, 30) becomes
    // (25, 35), passes the test for 5 to 10,005 and returns to (20, 30).
    for (int delta : {5, -5})
        for (auto& [from, to] : cells)
            if (from >= (delta > 0 ? 0 : 5) && from <= (delta > 0 ? 10000 : 10005)) {
                from += delta;
                to += delta;
            }
    benchmark::DoNotOptimize(cells.data());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ShiftAndUndo500Sounds(benchmark::State& state)
{
    PlainBuffers buffers;
    // A static pointer to a local object, set before the first import and cleared at the end of
    // this function, before the object goes away.
    SE_SoundBufferFactoryAbstract::m_impl = &buffers;
    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    project->InitializeEmptyAnim("Scene");
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_SoundLevel* voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
    scene->AddLevel(voice, false);
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData);
    std::vector<std::pair<int, int>> plain;
    for (int i = 0; i < 500; ++i) {
        SE_SoundBufferDesc desc;
        // Clip 3 runs from 60 to 70 and clip 4 starts at 80. The 10-frame gaps are wider than the
        // 5-frame shift.
        desc.m_startFrame = static_cast<uint32_t>(i * 20);
        desc.m_stopFrame = desc.m_startFrame + 10;
        desc.m_outTime = 10.0f / 24.0f;
        voice->Import(sound, desc);
        plain.emplace_back(i * 20, i * 20 + 10);
    }
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    AS_CellIterator it(scene, order);
    // The command takes its column from this iterator, so it is placed on the sound element's
    // visible index first.
    it.SetCurrentPos(0, order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, voice->GetLevelId()));
    double seconds = 0, peer = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        DC_ShiftSoundCommand shift(project.get(), false, it, 5, 0, 10000, scene->GetDopeSheetId());
        // Execute returns the command that reverses it. Running that one undoes the shift and
        // returns the redo, which is held only so that it gets freed, after the clock has been
        // read.
        std::unique_ptr<UT_Command> undo(shift.Execute());
        std::unique_ptr<UT_Command> redo(undo->Execute());
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        peer += PeerShiftSeconds(plain);
    }
    // The size is tested first, so front() is not called on an empty list.
    if (voice->GetCells().size() != 500 || voice->GetCells().front().GetStartFrame() != 0)
        state.SkipWithError("the shift was not undone");
    state.counters["vs_vector"] = seconds / peer;
    // The order matters: the open-project pointer is cleared, then the project is freed, and the
    // factory is detached last, so it is still in place while the project is being destroyed.
    CAnimationSetObj::SetOpenProject(nullptr);
    project.reset();
    SE_SoundBufferFactoryAbstract::m_impl = nullptr;
}
BENCHMARK(BM_ShiftAndUndo500Sounds)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
