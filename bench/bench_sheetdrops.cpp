// The exposure sheet's hot path on a long scene: 50 vector columns of
// 10,000 frames showing 1,000 drawings in all (20 per column, 500 frames
// each), every column with rotation keys on its peg part. Each case does an
// edit and its undo and redo:
//   - 10 blank cells inserted at frame 0 in every column, removed again
//     (read mode 0) and put back;
//   - 10 blank frames added in all columns;
//   - a cycle of count 100 of the first 10 frames of every column;
//   - the exposure at frame 0 lengthened and shortened by one (peg keys move);
//   - the timing of one column restored;
//   - the whole selection stored as a payload and read back (MB/s);
//   - a run of 2,000 cells of one column dropped in insert mode at frame 0
//     of another (undone and redone: the redo is the same drop).
// Beside each, the plain peer in the same run: std::vector insert and erase
// of the same cells, QDataStream writing int32 records of the payload's size
// and memcpy of the payload's bytes. Counters "x_vector", "x_qdatastream"
// and "x_memcpy" are our time over the peer's.

#include "BenchSheetColumns.h"
#include "BenchStreams.h"

#include "core/commands/UT_Command.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/CFunctionBase.h"
#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 50;
constexpr int kFrames = 10000;
constexpr int kDrawingsPerColumn = 20; // 1,000 in all

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Scene {
    Scene()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Bench");
        scene = project->GetCurrentDopeSheet();
        for (int c = 0; c < kColumns; ++c)
            Build(c);
        order = scene->GetSPCompositionOrder();
        AS_GlobalCellIteratorObservable.Initialize(scene, order);
    }
    ~Scene()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    void Build(int index)
    {
        AS_VectorGraphicLevelObj* level = AddStrokeColumn(scene, index, kFrames, kDrawingsPerColumn);
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(static_cast<AS_DopeSheetLevelObj*>(level)))
            if (CFunctionBase* rotation = peg->GetPegRotationAngle())
                for (int k = 0; k < 20; ++k)
                    rotation->AddPoint(true, false, k * 500, std::sin(k * 0.3), true);
        levels.push_back(level);
    }

    AS_CellIterator All(int firstFrame, int lastFrame) const
    {
        AS_CellIterator it(scene, order);
        it.SetSelection(AS_COVisIdx::AllGroup, firstFrame, 0, lastFrame, kColumns - 1);
        it.SetCurrentPos(firstFrame, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        return it;
    }
    AS_CellIterator Column(int column, int frame) const
    {
        AS_CellIterator it(scene, order);
        it.SetSelection(AS_COVisIdx::AllGroup, frame, column, frame, column);
        it.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::AllGroup, column));
        return it;
    }
    AS_COVisIdxCol Columns() const
    {
        AS_COVisIdxCol columns;
        for (int c = 0; c < kColumns; ++c)
            columns.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, c));
        return columns;
    }
    AS_DopeSheetId Id() const { return scene->GetDopeSheetId(); }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_SPCompositionOrder* order = nullptr;
    std::vector<AS_VectorGraphicLevelObj*> levels;
};

// The same cells as plain vectors: one int per cell and column.
double VectorInsertErase(int count, int at)
{
    std::vector<std::vector<int>> columns(kColumns, std::vector<int>(kFrames));
    for (auto& c : columns)
        for (int f = 0; f < kFrames; ++f)
            c[static_cast<size_t>(f)] = f / (kFrames / kDrawingsPerColumn);
    const auto start = Clock::now();
    for (auto& c : columns) {
        c.insert(c.begin() + at, static_cast<size_t>(count), -1);
        c.erase(c.begin() + at, c.begin() + at + count);
        c.insert(c.begin() + at, static_cast<size_t>(count), -1);
    }
    benchmark::DoNotOptimize(columns.data());
    return Since(start);
}

double MemcpySeconds(size_t bytes)
{
    std::vector<char> source(bytes, 1), target(bytes);
    const auto start = Clock::now();
    std::memcpy(target.data(), source.data(), bytes);
    std::memcpy(source.data(), target.data(), bytes);
    benchmark::DoNotOptimize(source.data());
    return Since(start);
}

// Runs an edit, its undo and its redo per iteration; the peer's seconds
// per pass give the ratio.
void Timed(benchmark::State& state, const std::function<std::unique_ptr<UT_Command>()>& edit, double peerSeconds,
           const char* peerName)
{
    double seconds = 0;
    int passes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<UT_Command> undo = edit();
        std::unique_ptr<UT_Command> redo(undo ? undo->Execute() : nullptr);
        std::unique_ptr<UT_Command> again(redo ? redo->Execute() : nullptr);
        seconds += Since(start);
        ++passes;
        if (!undo)
            state.SkipWithError("the edit left nothing to undo");
    }
    if (passes > 0 && peerSeconds > 0)
        state.counters[peerName] = seconds / passes / peerSeconds;
}

void BM_InsertAndRemove10Cells(benchmark::State& state)
{
    Scene s;
    const double peer = VectorInsertErase(10, 0);
    Timed(state, [&] {
        DD_DropMode mode(DD_DropMode::kInsert);
        mode.SetReadMode(DD_DropMode::kRemove);
        DC_CreateCellsCommand create(s.project.get(), false, 10, false, s.All(0, 0), mode, s.Id());
        return std::unique_ptr<UT_Command>(create.Execute());
    }, peer, "x_vector");
}
BENCHMARK(BM_InsertAndRemove10Cells)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddFramesInAllColumns(benchmark::State& state)
{
    Scene s;
    const double peer = VectorInsertErase(10, 0);
    Timed(state, [&] {
        DC_AddFramesCommand add(s.project.get(), false, 10, 0, s.All(0, 0), false, DD_DropMode(DD_DropMode::kInsert),
                                s.Id());
        return std::unique_ptr<UT_Command>(add.Execute());
    }, peer, "x_vector");
}
BENCHMARK(BM_AddFramesInAllColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CycleOfCount100(benchmark::State& state)
{
    Scene s;
    const double peer = VectorInsertErase(900, 10);
    Timed(state, [&] {
        DC_CycleCommand cycle(s.project.get(), s.All(0, 9), s.Id(), 100);
        return std::unique_ptr<UT_Command>(cycle.Execute());
    }, peer, "x_vector");
}
BENCHMARK(BM_CycleOfCount100)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExposurePlusMinusOneWithPegKeys(benchmark::State& state)
{
    Scene s;
    const double peer = VectorInsertErase(1, 0) / kColumns;
    Timed(state, [&] {
        std::unique_ptr<UT_Command> longer(DC_AddRemoveExposure(s.project.get(), false, 1, s.Column(0, 0), s.Id()));
        std::unique_ptr<UT_Command> shorter(DC_AddRemoveExposure(s.project.get(), false, -1, s.Column(0, 0), s.Id()));
        benchmark::DoNotOptimize(longer.get());
        return shorter;
    }, peer, "x_vector");
}
BENCHMARK(BM_ExposurePlusMinusOneWithPegKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestoreTimingOfAColumn(benchmark::State& state)
{
    Scene s;
    const double peer = VectorInsertErase(1, 0) / kColumns;
    Timed(state, [&] {
        std::vector<int> lengths;
        DC_RestoreTimingCommand timing(s.project.get(), false, false, 2, lengths, kFrames, s.Column(0, 0), s.Id());
        return std::unique_ptr<UT_Command>(timing.Execute());
    }, peer, "x_vector");
}
BENCHMARK(BM_RestoreTimingOfAColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertDropOfALongRun(benchmark::State& state)
{
    constexpr int kRun = 2000;
    Scene s;
    const double peer = VectorInsertErase(kRun, 0) / kColumns;
    std::unique_ptr<DB_MemFile> run(DD_DragUtilCmd::StoreSelection(
        *s.scene, *s.order, AS_COVisIdxCol{AS_COVisIdx(AS_COVisIdx::AllGroup, 0)}, 0, kRun - 1, DD_DragMode(),
        DD_DropMode(DD_DropMode::kInsert)));
    Timed(state, [&] {
        run->Reset();
        CPersistentStore store(run.get(), true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        AS_CellIterator at = s.Column(1, 0);
        unsigned levels = 0, frames = 0;
        return std::unique_ptr<UT_Command>(DD_DragUtilCmd::LoadSelection(
            true, s.project.get(), at, store, DD_DropMode(DD_DropMode::kInsert), false, true, true, levels, frames));
    }, peer, "x_vector");
}
BENCHMARK(BM_InsertDropOfALongRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreAndLoadTheWholeSelection(benchmark::State& state)
{
    Scene s;
    size_t bytes = 0;
    double seconds = 0;
    int passes = 0;
    const DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<DB_MemFile> file(
            DD_DragUtilCmd::StoreSelection(*s.scene, *s.order, s.Columns(), 0, kFrames - 1, DD_DragMode(), mode));
        file->Reset();
        CPersistentStore store(file.get(), true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DropMode read = mode;
        std::unique_ptr<DD_DragObject> payload(DD_DragUtilCmd::GetDragObjectFromStore(store, read, false));
        seconds += Since(start);
        ++passes;
        bytes = file->GetLength();
        benchmark::DoNotOptimize(payload.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * passes);
    state.counters["payload_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["MB_per_s"] = static_cast<double>(bytes) * passes / seconds / 1e6;
    state.counters["x_qdatastream"] = seconds / passes / QDataStreamSeconds(bytes);
    state.counters["x_memcpy"] = seconds / passes / MemcpySeconds(bytes);
}
BENCHMARK(BM_StoreAndLoadTheWholeSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
